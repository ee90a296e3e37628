/*
 * Finds out whether a row exists, in a table the caller names or in the accounts table, and can
 * hand the opened recordset back. Both searches are lists of steps run by base::RunSteps, and an
 * error in a step goes to a handler whose answer is returned to RunSteps. A row counts as found
 * when the freshly opened recordset is not at Bof, which in ADO means it is not empty. Names
 * supplied by a caller are tested before they are joined to a statement, because only values can
 * be bound.
 */
#include "lookups/ModGlobalCuentas.h"
#include "base/Secretos.h"

#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModGlobalErrores.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace ModGlobal {

namespace {
// Keeps up to 15 significant digits and writes a decimal point whatever the locale (1234.5 gives
// "1234.5"); a decimal comma would break the statement the text is joined to.
QString numeroSQL(double v) { return QString::number(v, 'g', 15); }

void exigeNombre(const QString& nombre) {
    if (!EsNombreSQL(nombre))
        throw base::VbError(base::err::InvalidProcedureCall,
                            QStringLiteral("Nombre de tabla o campo no válido: \"%1\"").arg(nombre));
}
} // namespace

// Works from a list of allowed characters, so a blank, quote, semicolon or hyphen inside the name
// rejects it: "dbo.[MA_CUENTAS]" passes and "[Mi Tabla]" does not. Blanks around the name are
// ignored, and the rest may have 128 characters at most.
bool EsNombreSQL(const QString& nombre) {
    const QString n = nombre.trimmed();
    if (n.isEmpty() || n.size() > 128) return false;
    for (QChar c : n)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#') ||
              c == QLatin1Char('.') || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('@')))
            return false;
    return true;
}

bool BuscaRegistro(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                   std::shared_ptr<ado::Recordset>* Lrcs, const QVariant& Tipodato, const QString& Condicion,
                   bool SoloLectura) {
    auto& db = data::gBaseDatos();
    bool resultado = false;
    QString sql;
    QVariantList valores;
    const QString tipo = base::ToText(Tipodato).trimmed();
    const std::vector<base::Step> pasos = {
        [&] {
            exigeNombre(Tabla);
            // Emptied first, so that running this step again cannot leave two values for the
            // single placeholder.
            valores.clear();
            if (!Condicion.isEmpty()) {
                sql = QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" with(nolock)  ") +
                      (Condicion.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive) ? QStringLiteral(" ")
                                                                                         : QStringLiteral(" WHERE ")) +
                      Condicion;
                // On this path Campo, ValorBuscado and Tipodato play no part, and the statement
                // has no bound values.
                return;
            }
            exigeNombre(Campo);
            const QString cabeza = QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral("  with(nolock)  WHERE ");
            if (tipo == QLatin1String("8")) {
                // A quoted literal, not a bound value: the embedded engine gives a function's result
                // the server's case-insensitive comparison only against a literal.
                sql = cabeza + QStringLiteral("LTRIM(RTRIM(") + Campo + QStringLiteral(")) =") +
                      data::LiteralTexto(ValorBuscado);
            } else if (tipo == QLatin1String("7")) {
                // A date is written as a date literal, never as the text it came in.
                sql = cabeza + Campo + QStringLiteral(" = ") +
                      inhouse::gUtil().FechaSQL(base::CDate(ValorBuscado.trimmed())) + QStringLiteral(" ");
            } else if (tipo == QLatin1String("3") || tipo == QLatin1String("5") || tipo == QLatin1String("4")) {
                sql = cabeza + Campo + QStringLiteral(" = ") + numeroSQL(base::Val(ValorBuscado));
            } else {
                sql = cabeza + Campo + QStringLiteral(" = ?");
                valores << ValorBuscado;
            }
        },
        // Through the data layer: the row-security rewrite, and a lost link re-opened.
        [&] {
            if (Lrcs) {
                // The caller may pass a pointer to an empty shared_ptr and gets a new recordset in
                // it; an existing one is reused, so the cursor and lock types set on it beforehand
                // count unless SoloLectura is true.
                if (!*Lrcs) *Lrcs = std::make_shared<ado::Recordset>();
                const int cursor = SoloLectura ? int(ado::adOpenForwardOnly) : (*Lrcs)->CursorType();
                const int bloqueo = SoloLectura ? int(ado::adLockReadOnly) : (*Lrcs)->LockType();
                db.AbreRecordset(sql, valores, *Lrcs, cursor, bloqueo);
                resultado = !(*Lrcs)->Bof();
                return;
            }
            // Without Lrcs nobody else sees the recordset, so the lightest cursor is enough and it
            // is closed here.
            const auto rs = db.AbreRecordset(sql, valores, ado::adOpenForwardOnly, ado::adLockReadOnly);
            resultado = !rs->Bof();
            db.CierraRecordset(rs);
        },
    };
    // The description passes through OcultaClaves before it is shown. An open that fails leaves
    // resultado false, so the caller cannot tell it from a row that was not found.
    base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(base::MsgBox(base::OcultaClaves(e.Description()),
                                             base::vb::AbortRetryIgnore | base::vb::Critical,
                                             QStringLiteral("Aviso al Operador")));
    });
    return resultado;
}

bool ExisteCuenta(QString& Codigo, std::shared_ptr<ado::Recordset>& Rs, bool SoloLectura, bool& PorCodigoOpcional) {
    auto& db = data::gBaseDatos();
    const int cursor = SoloLectura ? ado::adOpenForwardOnly : ado::adOpenDynamic;
    const int bloqueo = SoloLectura ? ado::adLockReadOnly : ado::adLockOptimistic;
    const QString porOpcional = QStringLiteral("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE CodigoOpcional =  ?");
    const QString porCodigo = QStringLiteral("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE Codigo =  ?");
    // Taken before Codigo can be overwritten, so both searches look for the value the caller
    // passed.
    const QVariantList codigo{Codigo};
    std::shared_ptr<ado::Recordset> rs = Rs ? Rs : std::make_shared<ado::Recordset>();
    bool resultado = false;
    bool seguir = true;
    auto abre = [&](const QString& sql) {
        db.AbrirRecordset(sql, codigo, rs, nullptr, cursor, bloqueo);
        // A recordset left closed is turned into an error here, so it reaches the handler instead
        // of being read as "no such account".
        if (!rs || rs->State() == ado::adStateClosed)
            throw base::VbError(ado::errnum::ObjectClosed,
                                QStringLiteral("No se permite realizar la operación si el objeto está cerrado"));
        return !rs->Bof();
    };
    const std::vector<base::Step> pasos = {
        [&] {
            if (abre(PorCodigoOpcional ? porOpcional : porCodigo)) {
                resultado = true;
                Codigo = inhouse::gUtil().ValorCampo((*rs)(QStringLiteral("Codigo")));
                seguir = false;
            }
        },
        [&] {
            // Runs the opposite search only when the first found nothing. For example, "A1" with
            // PorCodigoOpcional false matches no Codigo but matches the CodigoOpcional of account
            // "1101": the flag becomes true and Codigo becomes "1101".
            if (!seguir) return;
            if (PorCodigoOpcional) {
                resultado = abre(porCodigo);
            } else if (abre(porOpcional)) {
                resultado = true;
                PorCodigoOpcional = true;
                Codigo = inhouse::gUtil().ValorCampo((*rs)(QStringLiteral("Codigo")));
            }
        },
    };
    const bool completo = base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(AvisoError(e, {}, QStringLiteral("ExisteCuenta")));
    });
    Rs = rs;
    // Steps that RunSteps reports as not completed count as not found, even if resultado was
    // already set.
    return completo && resultado;
}

void ProcesoFormularioVacio(QObject*, const QString&) {}

} // namespace ModGlobal
