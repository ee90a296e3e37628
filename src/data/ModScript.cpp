#include "data/ModScript.h"
#include "data/Registro.h"
#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "data/DB_Dll.h"
#include "data/ModAuditoria.h"
#include "data/ModGlobalErrores.h"
#include "platform/ado/Backend.h"
#include "platform/ado/Transaction.h"
#include <optional>

namespace ModGlobal {

namespace {
// The statements that go: the blank ones are left out.
QStringList NoVacias(const QStringList& Sentencias) {
    QStringList out;
    out.reserve(Sentencias.size());
    for (const QString& s : Sentencias)
        if (!s.trimmed().isEmpty()) out << s;
    return out;
}

QString CabeceraLote() { return QStringLiteral("BEGIN TRANSACTION \r\r"); }
} // namespace

QString ArmaLote(const QStringList& Sentencias) {
    const QStringList envio = NoVacias(Sentencias);
    return envio.isEmpty() ? QString() : CabeceraLote() + ado::Backend::joinBatch(envio);
}

bool EjecutaSentencia(data::DB_Dll& Base, const QString& Sentencia, long* Afectadas) {
    return EjecutaSentencia(Base, Sentencia, QVariantList(), Afectadas);
}

bool EjecutaSentencia(data::DB_Dll& Base, const QString& Sentencia, const QVariantList& Valores, long* Afectadas) {
    QString s = Sentencia;
    long n = 0;
    bool ok = false;
    try {
        ok = (Valores.isEmpty() ? Base.EjecutaConsultaSQL(s, n) : Base.EjecutaConsultaSQL(s, Valores, n)) &&
             Base.Errores().Count() == 0;
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "sentencia del script fallida:" << e.what();
        ok = false;
    }
    if (Afectadas) *Afectadas = n;
    return ok;
}

bool GActualizarDatoScript(const QStringList& Sentencias, bool& Fallo, long& ErrorNativo, bool SilencioDuplicado,
                           bool SilencioReferencia, QString* TextoLote, QString* TextoError, bool Mostrar) {
    Fallo = false;
    // The statements go to the layer as a list; the batch's text is made only where it is shown
    // or kept: a long batch is neither joined nor split again for nothing.
    const QStringList envio = NoVacias(Sentencias);
    if (envio.isEmpty()) return true;
    auto lote = [&] { return CabeceraLote() + ado::Backend::joinBatch(envio); };

    auto& db = data::gBaseDatos();
    // The transaction is opened by the layer before anything of the batch is sent: when it cannot
    // start (another workstation holds the lock past the time-out, the link is gone) nothing of the
    // batch runs, and that failure is what is reported. The text sent is the batch after its
    // "BEGIN TRANSACTION" line; the whole batch text is what the error row keeps.
    std::optional<ado::Transaction> tx;
    bool fallo = false;
    long nativo = 0;
    QString textoError;
    QList<ado::Error> errores;
    auto anota = [&](const base::VbError& e) {
        errores = db.gCnn ? db.gCnn->Errors().all() : QList<ado::Error>();
        if (errores.isEmpty()) errores << ado::Error{e.Number(), e.Description(), {}, 0, e.Source()};
    };

    const std::vector<base::Step> pasos = {
        [&] {
            if (TextoLote) *TextoLote = lote();
            try {
                tx.emplace(db.gCnn);
            } catch (const base::VbError& e) {
                anota(e);
            }
        },
        [&] {
            if (!errores.isEmpty()) return;
            long n = 0;
            const bool ok = db.EjecutaLote(envio, n);
            errores = db.gCnn->Errors().all();
            if (!ok && errores.isEmpty())
                errores << ado::Error{0, QStringLiteral("No se pudo enviar el lote de sentencias."), {}, 0, {}};
        },
        [&] {
            if (!errores.isEmpty()) return;
            // A commit the server refuses is a failure as well: the batch must not look stored.
            try {
                tx->commit();
            } catch (const base::VbError& e) {
                anota(e);
            }
        },
        [&] {
            if (errores.isEmpty()) return;
            fallo = true;
            Fallo = true;
            nativo = errores.first().NativeError;
            const int listar = errores.size() == 1 ? 1 : int(errores.size()) - 1;
            for (int i = 0; i < listar; ++i)
                textoError += QString::number(errores[i].NativeError) + QStringLiteral(" : ") + errores[i].Description +
                              QStringLiteral("\r\n");
            textoError = data::OcultaClaves(textoError);
            if (TextoError) *TextoError = textoError;
            if ((SilencioDuplicado && nativo == ado::native::DuplicateKey) ||
                (SilencioReferencia && nativo == ado::native::ReferenceConflict)) {
                if (TextoError) *TextoError = data::OcultaClaves(errores.first().Description);
                textoError.clear();
            }
            if (db.gCnn) db.gCnn->Errors().Clear();
        },
        [&] {
            if (!fallo) return;
            if (tx) {
                try {
                    tx->rollback();
                } catch (const base::VbError&) {
                }
            }
            // Written after the rollback, so the row survives it.
            GrabaErrorAux(lote(), nativo, textoError);
            if (!textoError.trimmed().isEmpty() && Mostrar)
                base::dialogs().MsgBox(textoError, base::vb::Critical, QStringLiteral("Aviso al Operador!"));
        },
        [&] {
            Fallo = fallo;
            ErrorNativo = fallo ? nativo : 0;
        },
    };

    const bool completo = base::RunSteps(pasos, [&](const base::VbError& e, int) {
        return base::FromAnswer(AvisoError(e, {}, QStringLiteral("GActualizarDatoScript")));
    });
    if (tx && tx->active()) {
        // Left between the batch and its commit or rollback: nothing of the batch may stay open.
        tx.reset();
        Fallo = true;
        return false;
    }
    return completo && !fallo;
}

} // namespace ModGlobal
