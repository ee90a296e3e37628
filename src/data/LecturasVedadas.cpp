#include "data/LecturasVedadas.h"
#include "data/SqlTexto.h"

namespace data::vedadas {

namespace {

// The tables that hold secrets: the users (their login and mail passwords) and the settings (one
// row per key, the mail, fallback mail and tax-agency credentials among them; a column cannot tell
// those rows from the others).
const char* const kTablasSecretas[] = {"TA_USUARIOS", "TA_CONFIGURACION"};
// Names of secret columns, whatever table a server may keep them in.
const char* const kColumnasSecretas[] = {"PASSWORD", "EMAIL_PASSWORD"};
// The server's own logins and password functions, and its readers of other servers and files.
const char* const kDelServidor[] = {"SQL_LOGINS",  "SYSLOGINS", "SYSXLOGINS",     "LINKED_LOGINS", "SYSREMOTELOGINS",
                                    "PWDENCRYPT",  "PWDCOMPARE", "OPENROWSET",    "OPENDATASOURCE", "OPENQUERY"};
// The embedded engine's own schema, pages, pragmas and internal functions.
const char* const kDelMotor[] = {"DBSTAT", "FTS3_TOKENIZER", "LOAD_EXTENSION"};
const char* const kPrefijosDelMotor[] = {"SQLITE_", "PRAGMA_"};

bool esUna(const QString& u, const auto& lista) {
    for (const char* n : lista)
        if (u == QLatin1String(n)) return true;
    return false;
}

} // namespace

const QStringList& ColumnasSecretas() {
    static const QStringList c = {"TA_USUARIOS.PASSWORD", "TA_USUARIOS.EMAIL_PASSWORD", "TA_CONFIGURACION.VALOR",
                                  "TA_CONFIGURACION.VALORAUX"};
    return c;
}

const QStringList& Copias() {
    static const QStringList c = {
        // The account's name as an administrator sees it, kept on each news row to sort the list.
        "MV_AGENDANOVEDADES.ORDEN_CUENTA",
        // The account statements' work tables: the ledger lines, balances and account codes of the
        // last statement each workstation printed (an administrator's take in confidential ones).
        "AUX_MAYORES", "AUX_TMP"};
    return c;
}

QHash<QString, QString> Guarda(const QHash<QString, QString>& protegidas, bool administrador) {
    QHash<QString, QString> g;
    if (!administrador) {
        for (auto it = protegidas.cbegin(); it != protegidas.cend(); ++it) g.insert(it.key().toUpper(), it.value().toUpper());
        // A table kept whole has no restricted view: no view's name is empty.
        for (const QString& c : Copias()) g.insert(c, QString());
    }
    for (const QString& c : ColumnasSecretas()) g.insert(c, QString());
    return g;
}

QString MotivoLecturaVedada(const QString& sql, bool administrador) {
    QString motivo;
    sqltexto::RecorrePalabras(sql, [&](const QString& w) {
        if (!motivo.isEmpty()) return;
        const QString u = w.trimmed().toUpper();
        if (esUna(u, kTablasSecretas) || esUna(u, kColumnasSecretas)) {
            motivo = QStringLiteral("La consulta nombra %1, que guarda claves").arg(u);
            return;
        }
        if (!administrador)
            for (const QString& c : Copias())
                if (u == QStringView(c).mid(c.indexOf(QLatin1Char('.')) + 1)) {
                    motivo = QStringLiteral("La consulta nombra %1, una copia de datos que los derechos no dejan ver").arg(u);
                    return;
                }
        bool delMotor = esUna(u, kDelServidor) || esUna(u, kDelMotor);
        for (const char* p : kPrefijosDelMotor) delMotor = delMotor || u.startsWith(QLatin1String(p));
        if (delMotor) motivo = QStringLiteral("La consulta usa %1, que es del motor de la base de datos").arg(u);
    });
    return motivo.isEmpty() ? motivo : motivo + QStringLiteral(": el usuario no tiene permiso para eso.");
}

} // namespace data::vedadas
