// The program's connection strings and where they lead.
#include "platform/ado/Ado.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include "base/Paths.h"
#include <QDir>
#include <QHash>
#include <QRegularExpression>

namespace ado {

namespace {

// key (lower case, single blanks) -> value; values may be written {like;this}.
QHash<QString, QString> pairs(const QString& s) {
    // One pass from left to right, one pair per turn; i stands where the next key begins.
    // "Server=a;Pwd={x;y}" gives server -> a and pwd -> x;y.
    QHash<QString, QString> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const qsizetype eq = s.indexOf(u'=', i);
        // Trailing text without "=" is dropped.
        if (eq < 0) break;
        // Collapsing blanks lets "Data  Source" match "data source", and the "Database =" that
        // BuildConnectionString writes match "database".
        QString key = s.mid(i, eq - i).simplified().toLower();
        // An empty pair, as in "a=1;;pwd=2", leaves its ";" at the head of the next key.
        if (key.startsWith(u';')) key = key.mid(1).trimmed();
        qsizetype j = eq + 1;
        while (j < n && s.at(j) == u' ') ++j;
        QString value;
        if (j < n && (s.at(j) == u'"' || s.at(j) == u'\'')) {
            // OLE DB's quoting: the value between quotes, the quote doubled inside it
            const QChar q = s.at(j++);
            while (j < n) {
                // A doubled quote is one literal quote and a single one closes the value: 'it''s'
                // reads as it's.
                if (s.at(j) == q) {
                    if (j + 1 < n && s.at(j + 1) == q) {
                        value += q;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += s.at(j++);
            }
            // Whatever stands between the closing quote and the next ";" is skipped.
            const qsizetype semi = s.indexOf(u';', j);
            i = semi < 0 ? n : semi + 1;
        } else if (j < n && s.at(j) == u'{') {
            ++j;
            while (j < n) {
                // The same rule for braces, the reverse of what odbcValue writes: {a}}b} reads as
                // a}b.
                if (s.at(j) == u'}') {
                    if (j + 1 < n && s.at(j + 1) == u'}') {
                        value += u'}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += s.at(j++);
            }
            const qsizetype semi = s.indexOf(u';', j);
            i = semi < 0 ? n : semi + 1;
        } else {
            // A bare value has no escapes: it ends at the first ";" or at the end of the text, and
            // loses its outer blanks.
            const qsizetype semi = s.indexOf(u';', j);
            value = s.mid(j, (semi < 0 ? n : semi) - j).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        // The first of two equal keys wins: "Server=a;Server=b" keeps a.
        if (!key.isEmpty() && !out.contains(key)) out.insert(key, value);
    }
    return out;
}

// The order of the keys is their priority. A key that is present but empty still wins and hides
// the aliases after it.
QString first(const QHash<QString, QString>& p, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        auto it = p.constFind(QString::fromLatin1(k));
        if (it != p.constEnd()) return it.value();
    }
    return QString();
}

// A value as ODBC reads it: in braces with "}" doubled when it holds anything that would end it
// early or be read as quoting. FreeTDS reads a braced value up to a "}" that ends the pair and does
// not undo the doubling, so its values keep "}" single (a value holding "};" cannot be written
// for it; it goes doubled, as the standard says, and such a login is refused by the server).
QString odbcValue(const QString& v, bool freeTds = false) {
    // Outer blanks and a leading quote count too, because pairs() would trim the blanks and take
    // the quote for quoting.
    if (v.contains(u';') || v.contains(u'{') || v.contains(u'}') || v.startsWith(u' ') || v.endsWith(u' ') ||
        v.startsWith(u'"') || v.startsWith(u'\'')) {
        QString q = v;
        // "a}b" becomes {a}}b}, or {a}b} for FreeTDS.
        if (!freeTds || v.contains(QLatin1String("};"))) q.replace(u'}', QLatin1String("}}"));
        return u'{' + q + u'}';
    }
    return v;
}

// A variable that is unset or holds only blanks gives the fallback.
QString driverSetting(const char* env, const char* fallback) {
    const QString v = qEnvironmentVariable(env).trimmed();
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

// An empty value writes no key at all, so a login without a user has no "UID=" in the string.
void add(QString& s, const char* key, const QString& value, bool freeTds = false) {
    if (value.isEmpty()) return;
    s += QString::fromLatin1(key) + u'=' + odbcValue(value, freeTds) + u';';
}

// "host,port", "host:port", "proto/host:port", "tcp:host,port" -> host and port
void splitServer(QString server, QString& host, QString& port) {
    server = server.trimmed();
    const qsizetype slash = server.indexOf(u'/');
    // Drops a protocol prefix written with a slash; the "tcp:" form goes next, before its colon
    // could be taken for the port separator.
    if (slash >= 0) server = server.mid(slash + 1);
    if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) server = server.mid(4);
    // A comma is preferred to a colon, and the last one counts: "tcp:db1,1433" gives db1 and 1433.
    qsizetype sep = server.lastIndexOf(u',');
    if (sep < 0) sep = server.lastIndexOf(u':');
    if (sep > 0) {
        bool ok = false;
        server.mid(sep + 1).trimmed().toInt(&ok);
        // Text after the separator that is not a number belongs to the name, so the whole server
        // text becomes the host and the port stays empty.
        if (ok) {
            host = server.left(sep).trimmed();
            port = server.mid(sep + 1).trimmed();
            return;
        }
    }
    host = server;
    port.clear();
}

// A port as the drivers take it: a number from 1 to 65535 ("" when not one).
QString validPort(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Rewriting the number normalises it: " 01433" gives "1433", while "0" and "70000" give "".
    return ok && n > 0 && n <= 65535 ? QString::number(n) : QString();
}

bool isTrue(const QString& v) {
    const QString t = v.trimmed().toLower();
    return t == "true" || t == "yes" || t == "1" || t == "si" || t == "sí";
}

} // namespace

// Splits the text into fields once, then decides in this order: a custom provider, a ready-made
// ODBC string, the embedded engine, and last an ODBC string built for the provider's driver. A
// non-empty override replaces the login found in the text before any of these is tried.
ConnectionTarget Connection::ParseConnectionString(const QString& connectionString, const QString& userOverride,
                                                   const QString& passwordOverride) {
    ConnectionTarget t;
    const QString cs = connectionString.trimmed();
    const auto p = pairs(cs);
    t.provider = first(p, {"provider"});
    t.server = first(p, {"server", "data source", "address", "addr", "network address"});
    t.database = first(p, {"database", "initial catalog", "dbq"});
    t.user = first(p, {"uid", "user id", "user", "username"});
    t.password = first(p, {"pwd", "password"});
    if (!userOverride.isEmpty()) t.user = userOverride;
    if (!passwordOverride.isEmpty()) t.password = passwordOverride;
    const QString provider = t.provider.toLower();

    if (provider == "custom") {
        t.kind = ConnectionTarget::Custom;
        // Read again with "dsn" first: "Provider=custom;DSN=x;Database=y" gives x here, where the
        // general rule above gave y.
        t.database = first(p, {"dsn", "data source", "database"});
        return t;
    }

    // A string written for ODBC goes to it as it is (with the explicit login put in).
    if (provider.isEmpty() && (cs.startsWith(QLatin1String("driver="), Qt::CaseInsensitive) ||
                               cs.startsWith(QLatin1String("dsn="), Qt::CaseInsensitive))) {
        t.kind = ConnectionTarget::Odbc;
        QString s = cs;
        // Without the closing ";" a key added below would run into the last value.
        if (!s.endsWith(u';')) s += u';';
        if (!userOverride.isEmpty()) add(s, "UID", userOverride);
        if (!passwordOverride.isEmpty()) add(s, "PWD", passwordOverride);
        t.odbcConnectionString = s;
        // The data source name stands in for the database name when the string has none.
        if (t.database.isEmpty()) t.database = first(p, {"dsn"});
        return t;
    }

    // No provider at all counts as SQL Server. The prefixes also accept names with a version at
    // the end, such as "sqlncli11".
    const bool sqlServer = provider.isEmpty() || provider.startsWith("sqloledb") || provider.startsWith("sqlncli") ||
                           provider.startsWith("msoledbsql") || provider == "sql server";
    // The server name "sqlite", in any case, is what selects the embedded engine; the provider
    // still reads as a SQL Server one.
    if (sqlServer && t.server.trimmed().compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0) {
        t.kind = ConnectionTarget::Embedded;
        if (t.provider.isEmpty()) t.provider = QStringLiteral("SQLOLEDB");
        const QString name = t.database.trimmed();
        const QString lower = name.toLower();
        // These are SQLite's own names, not paths, so they are kept out of the folder lookups
        // below.
        if (name == QLatin1String(":memory:") || lower.startsWith(QLatin1String("file:"))) {
            t.database = name;
            t.createIfMissing = true;
        } else if (QDir::isAbsolutePath(name)) {
            t.database = name;
            t.createIfMissing = true;
        } else if (lower.endsWith(QLatin1String(".db")) || lower.endsWith(QLatin1String(".sqlite")) ||
                   lower.endsWith(QLatin1String(".sqlite3"))) {
            // a relative file name is a file of the data folder, never of the working folder
            t.database = base::findFileNoCase(base::dataDir(), name);
            t.createIfMissing = true;
        } else if (!name.isEmpty()) {
            // A bare name such as "ventas" means ventas.db in the data folder. Unlike the forms
            // above, it asks for creation only when the string says so, as in "Create=yes".
            t.database = base::findFileNoCase(base::dataDir(), name + QStringLiteral(".db"));
            t.createIfMissing = isTrue(first(p, {"create"}));
        }
        return t;
    }

    t.kind = ConnectionTarget::Odbc;
    // Used only when the server text carries no port of its own; an invalid number counts as none.
    const QString portKey = validPort(first(p, {"port"}));
    QString s;
    if (provider.startsWith("oraoledb") || provider.startsWith("msdaora")) {
        const QString driver = driverSetting("AGENDA_ODBC_DRIVER_ORACLE", "Oracle");
        s = QStringLiteral("Driver={%1};").arg(driver);
        // The server field names the Oracle service; the database field serves when there is no
        // server.
        add(s, "DBQ", t.server.isEmpty() ? t.database : t.server);
        if (t.database.isEmpty()) t.database = t.server;
        add(s, "UID", t.user);
        add(s, "PWD", t.password);
    } else if (provider.startsWith("microsoft.jet") || provider.startsWith("microsoft.ace")) {
        const QString driver = driverSetting("AGENDA_ODBC_DRIVER_JET", "MDBTools");
        s = QStringLiteral("Driver={%1};").arg(driver);
        // Jet strings usually give the file as "Data Source", which was read above as the server.
        // It is copied to the database field so that the file is found there either way.
        const QString file = t.database.isEmpty() ? t.server : t.database;
        t.database = file;
        add(s, "DBQ", file);
        add(s, "UID", t.user);
        add(s, "PWD", t.password);
    } else if (provider.contains("mysql") || provider.contains("maria")) {
        const QString driver = driverSetting("AGENDA_ODBC_DRIVER_MYSQL", "MariaDB Unicode");
        s = QStringLiteral("Driver={%1};").arg(driver);
        QString host, port;
        splitServer(t.server, host, port);
        // The port in the server text wins: "Server=db1:3307;Port=3306" connects to 3307.
        if (port.isEmpty()) port = portKey;
        add(s, "Server", host);
        add(s, "Port", port);
        add(s, "Database", t.database);
        add(s, "UID", t.user);
        add(s, "PWD", t.password);
    } else {
        // Providers not recognised above end here too. The driver must be known before any value
        // is added, because FreeTDS needs its own quoting.
        const QString driver = driverSetting("AGENDA_ODBC_DRIVER_SQLOLEDB", "FreeTDS");
        const bool freeTds = odbc::isFreeTdsDriver(driver);
        s = QStringLiteral("Driver={%1};").arg(driver);
        QString host, port;
        splitServer(t.server, host, port);
        if (port.isEmpty()) port = portKey;
        add(s, "Server", host, freeTds);
        add(s, "Port", port);
        add(s, "Database", t.database, freeTds);
        add(s, "UID", t.user, freeTds);
        add(s, "PWD", t.password, freeTds);
        if (freeTds) {
            // The protocol version is a setting; "auto" lets FreeTDS agree on it with the server.
            add(s, "TDS_Version", driverSetting("AGENDA_TDS_VERSION", "auto"));
            // Like TDS_Version, a FreeTDS key, so other drivers do not get it; it sets the client
            // side's text encoding.
            s += QStringLiteral("ClientCharset=UTF-8;");
        }
    }
    t.odbcConnectionString = s;
    return t;
}

// Uses the standard doubling, which is the form pairs() undoes when the string is parsed.
QString Connection::QuoteValue(const QString& value) { return odbcValue(value); }

bool Connection::IsPlainDatabaseName(const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return false;
    // Both memory forms contain ":", so they have to be accepted before the character test below
    // refuses it.
    if (n == QLatin1String(":memory:")) return true;
    // A memory database shared by the connections of one process reaches no file at all.
    static const QRegularExpression memory(QStringLiteral("^file:[A-Za-z0-9_]+\\?mode=memory&cache=shared$"));
    if (memory.match(n).hasMatch()) return true;
    // Refusing separators and ":" rules out folders, drive letters and "file:" names; "?" would
    // begin the options of such a name.
    for (const QChar c : n)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'?' || c == u'*' || c.category() == QChar::Other_Control)
            return false;
    // A leading dot is refused as well, which covers "." and "..".
    return !n.startsWith(u'.');
}

QString Connection::BuildConnectionString(const QString& provider, const QString& server, const QString& database,
                                          const QString& user, const QString& password, const QString& port) {
    // Only the embedded engine turns this name into a file, so other servers' names pass
    // unchecked. An empty name is refused too.
    if (server.trimmed().compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0 && !IsPlainDatabaseName(database)) {
        throw base::VbError(3001,
                            QStringLiteral("El nombre de la base de datos \"%1\" no es válido: indique solo el nombre de "
                                           "la base, sin carpetas ni opciones.")
                                .arg(database.trimmed()),
                            QStringLiteral("ADODB.Connection"));
    }
    // Quoting each value keeps it inside its own pair: the password "a;Server=x" is written
    // {a;Server=x} and cannot add a second server.
    QString s = QStringLiteral("PROVIDER=") + QuoteValue(provider) + QStringLiteral(";Server=") + QuoteValue(server) +
                QStringLiteral(";Database =") + QuoteValue(database) + QStringLiteral(";UId=") + QuoteValue(user) +
                QStringLiteral(";Pwd=") + QuoteValue(password) + u';';
    const QString p = validPort(port);
    // An invalid port is left out without an error; a valid one is plain digits and needs no
    // quoting.
    if (!p.isEmpty()) s += QStringLiteral("Port=") + p + u';';
    return s;
}

} // namespace ado
