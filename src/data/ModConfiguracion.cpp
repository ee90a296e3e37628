/*
 * Keeps settings as key and value rows in two databases, with one shared routine for reading and
 * one for writing. The public functions choose the connection, the table and the trimming, and the
 * reads of Valor then apply the default for THEME. Reads run as steps whose errors are put to
 * AvisoError, while writes report only through their bool and the log. The company table's name is
 * shared state settled by tablaCompania on use; the statistics side works with the fixed name.
 */
#include "data/ModConfiguracion.h"
#include "base/Unica.h"
#include "data/Registro.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModGlobalErrores.h"
#include "data/ModScript.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace ModGlobal {

namespace {

const QString kTablaFija = QStringLiteral("TA_CONFIGURACION");

QString tablaCompania() {
    QString& t = gTablaConfiguracion();
    // The default is stored back in the shared name, not just returned, so a write through
    // GrabaDfg settles it for later readers too.
    if (t.trimmed().isEmpty()) t = kTablaFija;
    return t;
}

// Reads one key: the common body of Cfg, CfgAux and CfgQZ. `valor` restricts the row (CfgAux);
// `soloAux` answers ValorAux instead of Valor.
QString leeClave(data::DB_Dll& db, const QString& tabla, const QString& clave, QString* aux, const QString& valor,
                 bool soloAux, const QString& rutina, bool* leido = nullptr) {
    QString resultado;
    QString sql;
    QVariantList valores;
    std::shared_ptr<ado::Recordset> rs;
    bool abierto = false;
    const auto& util = inhouse::gUtil();

    // The steps share the locals above by reference and depend on their order: build, open, read,
    // close. If the open step raises an error and the operator goes on, abierto is still false and
    // the read step ends the run.
    const std::vector<base::Step> pasos = {
        [&] {
            // A table name cannot be a bound parameter, so it is joined to the text while the key
            // is bound. The nolock hint reads without waiting for writers, so a value not yet
            // committed can be seen.
            sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE CLAVE = ?");
            valores = {clave.trimmed()};
            if (!valor.isEmpty()) {
                sql += QStringLiteral(" AND VALOR = ?");
                valores << valor;
            }
            // The date-range keys are read with the whole statement, values included, in capitals.
            const QString k = clave.trimmed();
            if (k.compare(QLatin1String("[FECHA DESDE]"), Qt::CaseInsensitive) == 0 ||
                k.compare(QLatin1String("[FECHA HASTA]"), Qt::CaseInsensitive) == 0) {
                sql = sql.toUpper();
                for (QVariant& v : valores) v = v.toString().toUpper();
            }
        },
        [&] { abierto = db.AbrirRecordset(sql, valores, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); },
        [&] {
            // The recordset opener has already told the operator why it could not open.
            if (!abierto) throw base::VbError(0, QString());
            // Both ends at once means the recordset has no rows. Here aux is cleared, whereas a
            // read that fails earlier leaves the caller's aux as it was.
            if (rs->Eof() && rs->Bof()) {
                resultado = QStringLiteral(" ");
                if (aux) aux->clear();
            } else if (soloAux) {
                resultado = util.ValorCampo(rs->Fields()(QStringLiteral("valoraux")).Value());
            } else {
                resultado = util.ValorCampo(rs->Fields()(QStringLiteral("VALOR")).Value());
                if (aux) *aux = util.ValorCampo(rs->Fields()(QStringLiteral("valoraux")).Value());
            }
        },
        [&] { db.CierraRecordset(rs); },
    };

    if (leido) *leido = false;
    const bool completo = base::RunSteps(pasos, [&](const base::VbError& e, int) {
        // Number 0 marks a failure the operator has already been told about, so the run ends
        // without a second message.
        if (e.Number() == 0) return base::OnError::Leave;
        return AvisoError(e, {}, rutina) == 5 ? base::OnError::Next : base::OnError::Leave;
    });
    // A run that was left may have skipped the closing step, so the recordset is closed here. An
    // error while closing is only logged, because the answer is already decided.
    if (!completo) {
        if (rs && rs->State() != ado::adStateClosed) {
            try {
                rs->Close();
            } catch (const std::exception& e) {
                qCWarning(data::lcData) << "cierre del recordset de configuración:" << e.what();
            }
        }
        return QString();
    }
    if (leido) *leido = true;
    return resultado;
}

// A read that was left after an error answers its empty text as it is.
QString reglaTema(const QString& clave, const QString& resultado, bool leido) {
    // Trimming treats a missing row (" ") and a stored blank alike, so both give "1".
    if (leido && clave.compare(QLatin1String("THEME"), Qt::CaseInsensitive) == 0 && resultado.trimmed().isEmpty())
        return QStringLiteral("1");
    return resultado;
}

// Insert or update of one key. The row is found by the key it is stored under (trimmed), so a key
// written with blanks around it updates its row instead of adding a second one.
bool grabaClave(data::DB_Dll& db, const QString& tabla, const QString& Clave, const QVariant& Valor, const QString& Aux,
                bool Politica, const QString& Grupo, bool Recortar, bool recortaAux, bool Borrar) {
    try {
        if (!db.Conectada()) return false;
        const auto& util = inhouse::gUtil();
        const QString clave = Clave.trimmed().toUpper();
        const QString donde = QStringLiteral(" WHERE CLAVE = ?");
        // Deletion returns before value, group, policy and auxiliary value are looked at, so those
        // arguments have no effect with Borrar.
        if (Borrar) return EjecutaSentencia(db, QStringLiteral("DELETE FROM ") + tabla + donde, QVariantList{clave});

        QString valor = util.ValorCampo(Valor);
        if (Recortar) valor = valor.trimmed();
        // The test uses Aux before trimming. An Aux of two blanks therefore still writes ValorAux,
        // as "" when recortaAux is set, which is how a stored auxiliary value can be emptied.
        const bool conAux = !Aux.isEmpty();
        const QString aux = recortaAux ? Aux.trimmed() : Aux;
        const int politica = Politica ? 1 : 0;

        QString update =
            QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Grupo = ?, Clave = ?, Valor = ?, PoliticaNegocio = ?");
        QVariantList valoresUpdate{Grupo, clave, valor, politica};
        if (conAux) {
            update += QStringLiteral(", ValorAux = ?");
            valoresUpdate << aux;
        }
        update += donde;
        // The key is bound a second time, and last, because the WHERE follows the optional
        // ValorAux. Adding it earlier would shift the values against their question marks.
        valoresUpdate << clave;

        // The count of updated rows decides what follows: above zero the key existed, zero means
        // it must be inserted. A failed update returns at once and is not tried as an insert.
        long n = 0;
        if (!EjecutaSentencia(db, update, valoresUpdate, &n)) return false;
        if (n > 0) return true;

        const QString insert =
            QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (Grupo, Clave, Valor, PoliticaNegocio") +
            (conAux ? QStringLiteral(", ValorAux) VALUES (?, ?, ?, ?, ?)") : QStringLiteral(") VALUES (?, ?, ?, ?)"));
        QVariantList valoresInsert{Grupo, clave, valor, politica};
        if (conAux) valoresInsert << aux;
        if (EjecutaSentencia(db, insert, valoresInsert)) return true;
        // Another workstation added the key between the update and the insert: update its row.
        const auto& errores = db.Errores();
        if (errores.Count() > 0 && errores.Item(0).NativeError == ado::native::DuplicateKey) {
            // The insert's error is cleared so it does not linger beside the repeated update. That
            // update must touch a row: if the key has vanished again, the answer is false.
            db.Errores().Clear();
            return EjecutaSentencia(db, update, valoresUpdate, &n) && n > 0;
        }
        return false;
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "clave de configuración no grabada:" << e.what();
        return false;
    }
}

} // namespace

QString& gTablaConfiguracion() { return base::Unica<QString, struct TablaConfiguracion>::Obtener(); }

QString Cfg(const QString& Clave, QString& Aux) {
    auto& db = data::gBaseDatos();
    if (!db.gOpenFlag) return QString();
    bool leido = false;
    const QString r = leeClave(db, tablaCompania(), Clave, &Aux, QString(), false, QStringLiteral("Cfg"), &leido);
    return reglaTema(Clave, r, leido);
}

QString Cfg(const QString& Clave) {
    QString aux;
    return Cfg(Clave, aux);
}

// Goes straight to the read: there is no test of the open flag as in Cfg, and the THEME default is
// not applied.
QString CfgAux(const QString& Clave, const QString& Valor) {
    return leeClave(data::gBaseDatos(), tablaCompania(), Clave, nullptr, Valor, true, QStringLiteral("CfgAux"));
}

bool GrabaDfg(const QString& Clave, const QVariant& Valor, const QString& Aux, bool Politica, const QString& Grupo,
              bool Recortar, bool Borrar) {
    // Recortar is passed twice, once for the value and once for the auxiliary value.
    return grabaClave(data::gBaseDatos(), tablaCompania(), Clave, Valor, Aux, Politica, Grupo, Recortar, Recortar, Borrar);
}

QString CfgQZ(const QString& Clave, QString& Aux) {
    bool leido = false;
    const QString r =
        leeClave(data::gBaseEstadisticas(), kTablaFija, Clave, &Aux, QString(), false, QStringLiteral("CfgQZ"), &leido);
    return reglaTema(Clave, r, leido);
}

QString CfgQZ(const QString& Clave) {
    QString aux;
    return CfgQZ(Clave, aux);
}

bool GrabaCfgQZ(const QString& Clave, const QVariant& Valor, const QString& Aux, bool Politica, const QString& Grupo,
                bool Recortar) {
    return grabaClave(data::gBaseEstadisticas(), kTablaFija, Clave, Valor, Aux, Politica, Grupo, Recortar, true, false);
}

} // namespace ModGlobal
