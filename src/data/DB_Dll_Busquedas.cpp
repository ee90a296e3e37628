// Single-value look-ups: does a row exist, one column of a row, the highest or lowest value.
// The searched value always reaches the server as a literal of its type (a quoted text with its
// apostrophes doubled, a parsed number, a date literal), never as raw text.
#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/DB_DllUtil.h"
#include "data/SqlTexto.h"
#include <QRegularExpression>
#include <optional>

namespace data {

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

// Decides which literal helper writes the searched value, and for texts also whether blanks around
// the column are trimmed.
enum class Clase { Texto, Fecha, Numero, Otro };

// Accepts whatever converts to an integer, so the text "8" works like the number 8. An empty
// variant, a text that is no number or an unlisted code falls to Otro, where the value itself
// decides its form.
Clase claseDe(const QVariant& tipodato) {
    bool ok = false;
    const int t = tipodato.toInt(&ok);
    if (!ok) return Clase::Otro;
    switch (t) {
    case 8: return Clase::Texto;
    case 7: return Clase::Fecha;
    case 3:
    case 4:
    case 5: return Clase::Numero;
    default: return Clase::Otro;
    }
}

// A date the caller wrote (bare, between "#" or between apostrophes) as a date literal the server
// reads; a text that is no date still goes quoted, and the server rejects it.
QString literalFecha(const QString& valor) {
    QString v = valor.trimmed();
    // The length test keeps a lone "#" or apostrophe from being taken as both the opening and the
    // closing mark.
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('#')) && v.endsWith(QLatin1Char('#'))) ||
                          (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\''))))) {
        v = v.mid(1, v.size() - 2);
    }
    if (base::IsDate(v)) {
        const QDateTime d = base::CDate(v);
        // Midnight counts as "no time given": 5 March 2024 gives '05/03/2024', and with 14:30 it
        // gives '05/03/2024 14:30:00'. The day comes first, so the session has to read dates in
        // that order.
        const QString patron =
            d.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss");
        return QLatin1Char('\'') + d.toString(patron) + QLatin1Char('\'');
    }
    return LiteralTexto(v);
}

// Goes through a double, so leading zeros are lost: "0012" is sent as 12, and "12,5" as 12.5.
QString literalNumero(const QString& valor) { return util::numeroSQL(util::numeroBuscado(valor)); }

// Other value types: a plain number stays a number, anything else becomes a quoted text.
QString literalOtro(const QString& valor) {
    // Allows one decimal mark at most: "0012" and "12,5" are sent as numbers, while "1.234,5" or
    // "A12" is sent as quoted text. A code whose leading zeros matter therefore needs type 8.
    static const QRegularExpression numero(QStringLiteral("^\\s*[+-]?[0-9]+([.,][0-9]+)?\\s*$"));
    if (numero.match(valor).hasMatch()) return literalNumero(valor);
    return LiteralTexto(valor);
}

// The number read back from an aggregate: a numeric value as it is (decimals kept), a text by its
// leading number.
double numeroLeido(const QVariant& v) {
    // MAX or MIN over no rows still answers one row holding NULL; this is where it becomes 0.
    if (base::IsNullOrEmpty(v)) return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::Long: return v.toDouble();
    default: return base::Val(util::valorCampo(v));
    }
}

// The conversion must succeed as well as give 7. The comparison runs before ok is read, so the
// order of the operands matters.
bool esTipo7(const QVariant& tipo) {
    bool ok = false;
    return tipo.isValid() && tipo.toInt(&ok) == 7 && ok;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Aggregates: no error handler of their own; errors go to the caller.

QVariant DB_Dll::agregado(const QString& sql, const QString& campo) {
    // Opens the recordset directly instead of through abrir, so a lost connection is not re-opened
    // here and the table is read without the row-security rewrite. The value is copied out before
    // the recordset closes.
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(sqltexto::QuitaMarcasAdmin(sql), gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
    if (rs->Bof()) {
        rs->Close();
        return QVariant();
    }
    rs->MoveFirst();
    const QVariant v = rs->Fields()(campo).Value();
    rs->Close();
    return numeroLeido(v);
}

// Asks for the maximum and, for the article view, may ask a second time with a narrower condition.
// The other two aggregate look-ups ask once, through agregado.
QVariant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo, QString* Condicion) {
    QString propia;
    bool reglaAplicada = false;
    // Runs twice at most. If the first maximum of V_MA_ARTICULOS is "0950" and the condition is
    // "activo=1", the second pass asks with "activo=1 and substring(ltrim(idarticulo),1,1)<>'0'".
    for (;;) {
        QString sql = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
        // A blank condition adds no WHERE (the statement would end in "WHERE" and fail).
        if (Condicion && !Condicion->trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + Condicion->trimmed();
        auto rs = std::make_shared<ado::Recordset>();
        // No row-security rewrite here, but the marker never reaches the server.
        rs->Open(sqltexto::QuitaMarcasAdmin(sql), gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
        if (rs->Bof()) return QVariant();
        rs->MoveFirst();
        const QVariant mayor = rs->Fields()(QStringLiteral("MAYOR")).Value();
        // Article codes that begin with "0" never count as the highest one.
        if (!reglaAplicada && QueTabla.compare(QLatin1String("V_MA_ARTICULOS"), CI) == 0 &&
            util::valorCampo(mayor).trimmed().startsWith(QLatin1Char('0'))) {
            // Set before the repeat, so the second answer is accepted as it comes and the loop
            // ends. When no other code is left the maximum is NULL, answered as 0, or as an empty
            // text for Tipo 7.
            reglaAplicada = true;
            const QString extra = QStringLiteral("substring(ltrim(idarticulo),1,1)<>'0'");
            // propia is declared outside the loop, so the pointer is still good in the second
            // pass. With a condition of the caller's own, the added rule stays in that string
            // after the return.
            if (!Condicion) Condicion = &propia;
            if (Condicion->isEmpty()) *Condicion = QLatin1Char(' ') + extra;
            else *Condicion += QStringLiteral(" and ") + extra;
            rs->Close();
            continue;
        }
        rs->Close();
        if (esTipo7(Tipo)) return base::IsNullOrEmpty(mayor) ? QVariant(QString()) : mayor;
        return numeroLeido(mayor);
    }
}

// The result passes through numeroLeido whatever the type asked for, so a text minimum of "0012"
// comes back as 12. The nolock hint reads without waiting for other users' locks and may see rows
// not yet committed.
QVariant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant&, QString* Condicion) {
    QString sql = QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ") + QueTabla +
                  QStringLiteral("  with(nolock) ");
    if (Condicion && !Condicion->trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + Condicion->trimmed();
    return agregado(sql, QStringLiteral("MENOR"));
}

// The server picks the highest value before it is converted, so a text column is ordered as text:
// "0012" beats "0009" and is answered as 12.
QVariant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QVariant&,
                                   const QString& Condicion) {
    QString sql = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    if (!Condicion.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + Condicion;
    return agregado(sql, QStringLiteral("MAYOR"));
}

// ---------------------------------------------------------------------------------------------
// Existence tests

bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                           std::shared_ptr<ado::Recordset>* Lrcs, const QVariant& Tipodato, const QString& Condicion,
                           bool SoloLectura) {
    return existe(false, Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion, SoloLectura);
}

// Differs from ExisteEnTabla in three ways: it skips the row-security rewrite, reads through the
// company connection, and compares a text key without trimming either side.
bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                             std::shared_ptr<ado::Recordset>* Lrcs, const QVariant& Tipodato, const QString& Condicion,
                             bool SoloLectura) {
    return existe(true, Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion, SoloLectura);
}

// Works in two steps, building the text and then opening it, with one error handler for both. The
// text, the result and the counter live outside the steps, so they keep their values when the
// handler asks for a retry.
bool DB_Dll::existe(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                    std::shared_ptr<ado::Recordset>* Lrcs, const QVariant& Tipodato, const QString& Condicion,
                    bool SoloLectura) {
    bool resultado = false;
    int contador = 0;
    QString sql;
    // The unrestricted twin works on the company connection.
    const std::shared_ptr<ado::Connection> conexion = st ? gBaseDatos().gCnn : gCnn;

    const std::vector<base::Step> pasos = {
        [&] {
            const QString cabeza = st ? QStringLiteral("SELECT * FROM ") : QStringLiteral("SELECT TOP 1 * FROM ");
            // A condition replaces the key comparison altogether: Campo, ValorBuscado and Tipodato
            // are not used. WHERE is added unless the condition already holds that word with a
            // blank on each side, even inside a sub-query, so one that brings its own must start
            // with a blank, as in " WHERE a=1".
            if (!Condicion.isEmpty()) {
                sql = cabeza + Tabla + (st ? QStringLiteral(" with(nolock)  ") : QStringLiteral(" with(nolock) ")) +
                      (Condicion.contains(QLatin1String(" WHERE "), CI) ? QStringLiteral(" ") : QStringLiteral(" WHERE ")) +
                      Condicion;
            } else {
                const QString hint = st ? QStringLiteral(" with(nolock)   WHERE ") : QStringLiteral(" with(nolock)  WHERE ");
                switch (claseDe(Tipodato)) {
                case Clase::Texto:
                    if (st) {
                        sql = cabeza + Tabla + hint + Campo + QStringLiteral(" =") + LiteralTexto(ValorBuscado);
                    } else {
                        // Trims both sides, so a search for " A1 " finds a column padded with
                        // blanks. The twin above compares the value exactly as given.
                        sql = QStringLiteral("SELECT TOP 1  * FROM ") + Tabla + hint + QStringLiteral("LTRIM(RTRIM(") +
                              Campo + QStringLiteral(")) =") + LiteralTexto(ValorBuscado.trimmed());
                    }
                    break;
                case Clase::Fecha:
                    sql = cabeza + Tabla + hint + Campo + QStringLiteral(" = ") + literalFecha(ValorBuscado) +
                          QStringLiteral(" ");
                    break;
                case Clase::Numero:
                    sql = cabeza + Tabla + hint + Campo + QStringLiteral(" = ") + literalNumero(ValorBuscado);
                    break;
                case Clase::Otro:
                    sql = cabeza + Tabla + hint + Campo + QStringLiteral(" = ") + literalOtro(ValorBuscado);
                    break;
                }
            }
            // The last thing done to the text, so the rewrite sees the complete statement,
            // condition included. The twin only has its markers removed.
            sql = st ? sqltexto::QuitaMarcasAdmin(sql) : SS_TSinonimos(sql);
        },
        [&] {
            // A caller that passes a recordset gets it back open, to read the row and close it.
            // One that is already open is closed first, because an open ADO recordset cannot be
            // opened again.
            if (Lrcs) {
                if (!*Lrcs) *Lrcs = std::make_shared<ado::Recordset>();
                auto& rs = **Lrcs;
                if (rs.State() != ado::adStateClosed) rs.Close();
                if (SoloLectura) rs.Open(sql, conexion, ado::adOpenForwardOnly, ado::adLockReadOnly);
                else rs.Open(sql, conexion, rs.CursorType(), rs.LockType());
                // Right after opening, Bof is true only when there are no rows.
                resultado = !rs.Bof();
                return;
            }
            // Nobody will read the row here, so the recordset is private and is closed as soon as
            // the answer is known.
            auto rs = std::make_shared<ado::Recordset>();
            rs->Open(st ? sql : ORACLE_Dicc(sql), conexion, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
            resultado = !rs->Bof();
            rs->Close();
        },
    };

    base::RunSteps(pasos, [&](const base::VbError& e, int) -> base::OnError {
        const auto& errores = gCnn->Errors();
        // Only a lost link is repaired here; other errors go straight to the message below.
        if (errores.Count() > 0 && errores.Item(0).NativeError == ado::native::LinkLost) {
            ReintentaConectar();
            if (!gOpenFlag) {
                ReintentaConectar();
                // Two attempts are made without a word; from then on the operator is asked before
                // each new one. A refusal leaves with the result still false.
                while (!gOpenFlag) {
                    if (!preguntaConexionPerdida()) return base::OnError::Leave;
                    ReintentaConectar();
                }
            }
            // Limits the repeats when the link keeps dropping: the first and second recoveries
            // retry, the third shows the message instead.
            if (++contador < 3) return base::OnError::Retry;
        }
        return base::FromAnswer(
            base::dialogs().MsgBox(OcultaClaves(e.Description()), 18, QStringLiteral("Aviso al Operador")));
    });
    // False means "no row", but also "could not be checked" when the open failed and the steps
    // were left.
    return resultado;
}

// ---------------------------------------------------------------------------------------------
// One column of the first row whose key equals the value

QVariant DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                            const QString& Campo, const QVariant& TipodatoDado, const QString& Condicion, bool UsaTrim,
                            bool IgnoraError) {
    QVariant Tipodato = TipodatoDado;
    // Without this the quote mark would fall to Otro, and a code such as "0012" would be compared
    // as the number 12 instead of as text.
    if (Tipodato.typeId() == QMetaType::QString && Tipodato.toString() == QLatin1String("'")) Tipodato = 8;

    QVariant resultado;
    // Kept apart from the result, so that a missing connection is not answered as a row that was
    // not found.
    bool sinConexion = false;
    int contador = 0;
    QString sql;
    std::shared_ptr<ado::Recordset> rs = std::make_shared<ado::Recordset>();

    const std::vector<base::Step> pasos = {
        [&] {
            const QString cabeza = QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ");
            switch (claseDe(Tipodato)) {
            case Clase::Texto:
                if (UsaTrim)
                    sql = cabeza + QStringLiteral("LTRIM(RTRIM(") + Campo + QStringLiteral(")) =") +
                          LiteralTexto(ValorBuscado.trimmed()) + QStringLiteral(" ");
                else sql = cabeza + Campo + QStringLiteral(" =") + LiteralTexto(ValorBuscado) + QStringLiteral(" ");
                break;
            case Clase::Fecha:
                sql = cabeza + Campo + QStringLiteral(" = ") + literalFecha(ValorBuscado) + QStringLiteral(" ");
                break;
            case Clase::Numero: sql = cabeza + Campo + QStringLiteral(" = ") + literalNumero(ValorBuscado); break;
            case Clase::Otro: sql = cabeza + Campo + QStringLiteral(" = ") + literalOtro(ValorBuscado); break;
            }
            // Unlike in existe, the condition narrows the key comparison instead of replacing it,
            // so it must not bring its own WHERE.
            if (!Condicion.trimmed().isEmpty()) sql += QStringLiteral(" AND ");
            sql += Condicion;
        },
        [&] { abrir(sql, nullptr, rs, gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true, IgnoraError); },
        [&] {
            // Read straight after the open, which may itself have tried to restore the link; false
            // means there is still no connection and the next step must not touch the recordset.
            if (!gOpenFlag) sinConexion = true;
        },
        [&] {
            if (sinConexion) return;
            // An empty text stands for "no row" and equally for a row whose column is NULL; use
            // ExisteEnTabla where the difference matters.
            if (rs->Bof()) resultado = QString();
            else resultado = util::valorCampo(rs->Fields()(CampoDevuelto).Value());
        },
        [&] { CierraRecordset(rs); },
    };

    base::RunSteps(pasos, [&](const base::VbError& e, int) -> base::OnError {
        // Checked before anything else, so with IgnoraError no re-open is tried and no message
        // appears from here; a failure looks the same as no row.
        if (IgnoraError) {
            resultado = QString();
            return base::OnError::Leave;
        }
        const auto& errores = gCnn->Errors();
        if (errores.Count() > 0 && errores.Item(0).NativeError == ado::native::LinkLost) {
            ReintentaConectar();
            if (gOpenFlag) {
                if (++contador < 3) return base::OnError::Retry;
            } else {
                // The counter is shared with the recoveries above. If two had already been
                // counted, the next failed attempt brings it to 3 and the operator is asked at
                // once.
                return reabreHastaConectar(contador) ? base::OnError::Retry : base::OnError::Leave;
            }
        }
        return base::FromAnswer(
            base::dialogs().MsgBox(OcultaClaves(e.Description()), 18, QStringLiteral("Aviso al Operador")));
    });
    // An invalid variant tells the caller that nothing could be read, as opposed to the empty text
    // of a row not found. It also comes back when the steps are left before a value was set.
    if (sinConexion) return QVariant();
    return resultado;
}

} // namespace data
