/*
 * Turns driver diagnostics, driver types, connection strings and SQL batches into the forms the
 * ADO layer works with, without opening a connection. A diagnostic enters at toAdoError, which
 * cleans its text and then picks one ADO number through a chain of tests whose order matters.
 * Connection strings are cut by parsePairs; reading a key and replacing the login both rest on it,
 * so the brace rules there, in unbrace and in braceIfNeeded belong together. The Oracle checks
 * read the same strings and turn to the driver manager last. Calls share no changing state, so
 * they need no particular order.
 */
#include "platform/ado/odbc/OdbcSupport.h"
#include "platform/ado/BusyWait.h"
#include "base/Secretos.h"
#include <QFile>
#include <QRegularExpression>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <climits>

namespace ado::odbc {

namespace {

// The inner cast to int makes the number negative, -2147217871, also where long has 64 bits.
// Without it such a platform would hold 2147749425, which does not equal the 32-bit error number.
constexpr long kQueryTimeout = static_cast<long>(static_cast<int>(0x80040E31));

// Splits "key=value;key={va;lue};" into its pairs, keeping braces around values as written.
struct Pair {
    QString key; // as written
    QString value; // as written (braces kept)
    bool hasValue = true;
};

// Reads the text once, gathering characters in cur and closing a pair at each ";" outside braces.
// Order and duplicates are kept, so callers decide which of two equal keys counts.
QList<Pair> parsePairs(const QString& s) {
    QList<Pair> out;
    QString cur;
    // Blank segments, such as the one after a final ";", give no pair. The first "=" parts key
    // from value, so "PWD=a=b" yields the value "a=b". A segment without "=" is kept with hasValue
    // false, which lets connectionStringWithLogin write it back as it was.
    auto flush = [&] {
        const QString seg = cur;
        cur.clear();
        if (seg.trimmed().isEmpty()) return;
        const int eq = seg.indexOf(QLatin1Char('='));
        if (eq < 0) {
            out.push_back({seg.trimmed(), QString(), false});
        } else {
            out.push_back({seg.left(eq).trimmed(), seg.mid(eq + 1).trimmed(), true});
        }
    };
    bool braced = false; // inside "{...}", where ";" and "{" are plain text and "}}" is one "}"
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!braced && c == QLatin1Char('{')) {
            braced = true;
        } else if (braced && c == QLatin1Char('}')) {
            // Both braces of the pair reach cur: one here, the other through the common append
            // below, while i steps over the second. "{a}}b;c}" therefore stays one value, which
            // unbrace later turns into "a}b;c".
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('}')) {
                cur += c;
                ++i;
            } else {
                braced = false;
            }
        } else if (c == QLatin1Char(';') && !braced) {
            flush();
            continue;
        }
        cur += c;
    }
    // The last pair needs no closing ";". A brace that is never closed takes the rest of the text
    // into that pair.
    flush();
    return out;
}

// Gives keys one spelling for comparison: "User ID" and "userid" both become "userid". Inner
// blanks go too, not just those at the ends.
QString normalKey(const QString& key) {
    QString k = key.toLower();
    k.remove(QLatin1Char(' '));
    return k;
}

// Undoes the standard quoting: "{a}}b}" becomes "a}b". A value not enclosed on both sides comes
// back untouched, its "}}" included.
QString unbrace(const QString& v) {
    if (v.size() >= 2 && v.startsWith(QLatin1Char('{')) && v.endsWith(QLatin1Char('}'))) {
        QString inner = v.mid(1, v.size() - 2);
        inner.replace(QStringLiteral("}}"), QStringLiteral("}"));
        return inner;
    }
    return v;
}

// Quotes a login value so that it stays one value inside the string. By the standard rule "a;b}c"
// becomes "{a;b}}c}", while for FreeTDS "a}b" becomes "{a}b}" with its brace left single. Blanks
// at either end also call for braces, since parsers such as parsePairs trim bare values.
QString braceIfNeeded(const QString& v, bool freeTds) {
    const bool needs = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) || v.contains(QLatin1Char('}')) ||
                       v != v.trimmed() || v.startsWith(QLatin1Char('"')) || v.startsWith(QLatin1Char('\''));
    if (!needs) return v;
    QString inner = v;
    // FreeTDS reads a braced value up to the "}" that ends the pair and keeps "}}" as two.
    if (!freeTds || v.contains(QStringLiteral("};"))) inner.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

// Expects a key that has been through normalKey; "User ID" as written would not match.
bool isUserKey(const QString& k) {
    return k == QLatin1String("uid") || k == QLatin1String("userid") || k == QLatin1String("user");
}
bool isPasswordKey(const QString& k) { return k == QLatin1String("pwd") || k == QLatin1String("password"); }

} // namespace

bool isFreeTdsLinkFailure(long native) {
    // FreeTDS's own numbers for a link that broke under a call: read failed (20004), write failed
    // (20006), unexpected end of the data from the server (20017).
    return native == 20004 || native == 20006 || native == 20017;
}

// The parameter shares its name with the scope that holds LinkLost. Before "::" the language looks
// only for scopes and types, so native::LinkLost still finds the constant.
bool isLinkLost(const QString& sqlState, long native) {
    return sqlState.startsWith(QLatin1String("08")) || native == native::LinkLost || isFreeTdsLinkFailure(native);
}

Error asLostLink(Error e) {
    e.Number = errnum::Unspecified;
    e.NativeError = native::LinkLost;
    return e;
}

// Takes off one bracket group per turn: "[FreeTDS][SQL Server]Login failed" leaves "Login failed"
// and puts "FreeTDS" into *vendor. A text with no leading group leaves *vendor as the caller set
// it.
QString stripDriverPrefix(const QString& text, QString* vendor) {
    QString t = text;
    bool first = true;
    while (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        // An opening bracket without its partner belongs to the message, so the text is kept from
        // there on.
        if (close < 0) break;
        if (first && vendor) *vendor = t.mid(1, close - 1);
        first = false;
        t = t.mid(close + 1);
    }
    return t.trimmed();
}

QString stripSecrets(const QString& text, const QString& password) {
    QString out = base::OcultaClaves(text);
    // A password long enough not to be an ordinary word is hidden wherever a driver echoes it.
    if (password.size() >= 4) out.replace(password, QStringLiteral("****"));
    return out;
}

// The first test that holds decides the number, so the special cases stand before the general
// ones. State, native number and description are filled in beforehand, and a branch changes only
// what differs for its case.
Error toAdoError(const Diagnostic& d, const QString& source, bool connecting, const QString& password) {
    Error e;
    e.SQLState = d.sqlState;
    e.NativeError = d.native;
    e.Description = stripSecrets(stripDriverPrefix(d.text), password);
    e.Source = source;
    if (connecting) {
        // Whatever the driver adds after a refused login ("08001 Unable to connect"), a connection
        // that never opened was not lost: the entries keep their own numbers.
        e.Number = errnum::Unspecified;
    } else if (isLinkLost(d.sqlState, d.native)) {
        // Tested before the object and integrity cases, so a broken link gets the same number and
        // native 11 whichever driver reported it. The driver's state and cleaned description
        // survive.
        e = asLostLink(e);
    } else if (d.native == native::MissingObject || d.sqlState == QLatin1String("42S02")) {
        e.Number = errnum::MissingObject;
    } else if (d.sqlState.startsWith(QLatin1String("23"))) {
        e.Number = errnum::IntegrityViolation;
    } else if (d.native == kLockTimeoutNative) {
        // the lock another workstation holds was not given within the time-out
        e.Number = errnum::StatementError;
        // The driver's text gives way to the layer's own busy message. The branch has to stay
        // ahead of the HYT00 test: a lock time-out carrying that state would otherwise be reported
        // as a query time-out.
        e.Description = busyText();
    } else if (d.sqlState == QLatin1String("HYT00")) {
        e.Number = kQueryTimeout;
    } else {
        e.Number = errnum::StatementError;
    }
    return e;
}

// Built by hand because a closed handle has no diagnostic to read. Both the state, class "08", and
// the native number satisfy isLinkLost, so callers can treat it like a link that broke during a
// call.
Error closedLinkError(const QString& source) {
    Error e;
    e.Number = errnum::Unspecified;
    e.NativeError = native::LinkLost;
    e.SQLState = QStringLiteral("08003");
    e.Description = QStringLiteral("No hay conexión con la base de datos: el enlace está cerrado.");
    e.Source = source;
    return e;
}

// Works in two steps: the SQL type code gives a first answer, then the declared name may replace
// it. Codes not listed start as adVarChar and so also get the lookup by name; an unknown code
// named "bit" ends as adBoolean.
int adoTypeFor(int sqlType, const QString& typeName) {
    int t = adVarChar;
    switch (sqlType) {
    case SQL_CHAR: t = adChar; break;
    case SQL_VARCHAR: t = adVarChar; break;
    case SQL_LONGVARCHAR: t = adLongVarChar; break;
    case SQL_WCHAR: t = adWChar; break;
    case SQL_WVARCHAR: t = adVarWChar; break;
    case SQL_WLONGVARCHAR: t = adLongVarWChar; break;
    case SQL_INTEGER: t = adInteger; break;
    case SQL_SMALLINT: t = adSmallInt; break;
    case SQL_TINYINT: t = adUnsignedTinyInt; break;
    case SQL_BIGINT: t = adBigInt; break;
    case SQL_BIT: t = adBoolean; break;
    case SQL_DECIMAL:
    case SQL_NUMERIC: t = adNumeric; break;
    case SQL_FLOAT:
    case SQL_DOUBLE: t = adDouble; break;
    case SQL_REAL: t = adSingle; break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: t = adDBTimeStamp; break;
    case SQL_TYPE_DATE:
    case SQL_DATE: t = adDBDate; break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case -154: t = adDBTime; break; // SQL Server time
    case -155: t = adDBTimeStamp; break; // SQL Server datetimeoffset
    case -152: t = adLongVarWChar; break; // SQL Server xml
    case SQL_GUID: t = adGUID; break;
    case SQL_BINARY: t = adBinary; break;
    case SQL_VARBINARY: t = adVarBinary; break;
    case SQL_LONGVARBINARY: t = adLongVarBinary; break;
    default: t = adVarChar; break;
    }

    QString name = typeName.trimmed().toLower();
    // Cuts off length and attributes so that the bare name can be compared: "decimal(10,2)"
    // becomes "decimal" and "int identity" becomes "int".
    const int cut = name.indexOf(QRegularExpression(QStringLiteral("[\\s(]")));
    if (cut > 0) name = name.left(cut);
    // Money is decided by name whatever the code says, since a driver may report it as a plain
    // decimal, which would end as adNumeric.
    if (name == QLatin1String("money") || name == QLatin1String("smallmoney")) return adCurrency;

    // Drivers that keep the declared type as text report many types as characters; the declared
    // name tells what the column holds.
    if (t == adChar || t == adVarChar || t == adLongVarChar) {
        static const QHash<QString, int> byName = {
            {QStringLiteral("decimal"), adNumeric},
            {QStringLiteral("numeric"), adNumeric},
            {QStringLiteral("uniqueidentifier"), adGUID},
            {QStringLiteral("nvarchar"), adVarWChar},
            {QStringLiteral("nchar"), adWChar},
            {QStringLiteral("char"), adChar},
            {QStringLiteral("ntext"), adLongVarWChar},
            {QStringLiteral("datetime"), adDBTimeStamp},
            {QStringLiteral("smalldatetime"), adDBTimeStamp},
            {QStringLiteral("datetime2"), adDBTimeStamp},
            {QStringLiteral("date"), adDBDate},
            {QStringLiteral("int"), adInteger},
            {QStringLiteral("integer"), adInteger},
            {QStringLiteral("smallint"), adSmallInt},
            {QStringLiteral("tinyint"), adUnsignedTinyInt},
            {QStringLiteral("bigint"), adBigInt},
            {QStringLiteral("bit"), adBoolean},
            {QStringLiteral("float"), adDouble},
            {QStringLiteral("real"), adSingle},
        };
        // A name missing from the table, "varchar" for instance, keeps the type found from the
        // code.
        const auto it = byName.constFind(name);
        if (it != byName.constEnd()) return it.value();
    }
    return t;
}

// Fixed-size types ignore columnSize; only the default branch, for texts and binaries of declared
// length, uses it.
long definedSizeFor(int adoType, qulonglong columnSize) {
    switch (adoType) {
    case adSmallInt: return 2;
    case adInteger: return 4;
    case adSingle: return 4;
    case adDouble: return 8;
    case adCurrency: return 8;
    case adBoolean: return 2;
    case adUnsignedTinyInt:
    case adTinyInt: return 1;
    case adBigInt: return 8;
    case adNumeric: return 19;
    case adDBDate: return 6;
    case adDBTime: return 6;
    case adDBTimeStamp: return 16;
    case adGUID: return 16;
    case adLongVarChar:
    case adLongVarWChar:
    case adLongVarBinary: return INT_MAX;
    default:
        // A size of 0 or one above INT_MAX stands for no usable limit and is reported as INT_MAX,
        // like the long types. A declared length of 50 comes back as 50.
        if (columnSize == 0 || columnSize > static_cast<qulonglong>(INT_MAX)) return INT_MAX;
        return static_cast<long>(columnSize);
    }
}

// A small state machine: a semicolon cuts only in Normal, and every other state waits for its own
// closing mark. Quotes and comments stay in the statement, so "SELECT ';'; SELECT 2" gives "SELECT
// ';'" and "SELECT 2".
QStringList splitOnSemicolons(const QString& sql) {
    static const QRegularExpression trigger(QStringLiteral(R"(^\s*CREATE\s+(TEMP\w*\s+)?TRIGGER\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (trigger.match(sql).hasMatch()) return {sql};

    QStringList out;
    QString cur;
    enum { Normal, Single, Double, Bracket, Line, Block } st = Normal;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        switch (st) {
        case Normal:
            if (c == QLatin1Char(';')) {
                if (!cur.trimmed().isEmpty()) out << cur.trimmed();
                cur.clear();
                continue;
            }
            if (c == QLatin1Char('\'')) st = Single;
            else if (c == QLatin1Char('"')) st = Double;
            else if (c == QLatin1Char('[')) st = Bracket;
            else if (c == QLatin1Char('-') && next == QLatin1Char('-')) st = Line;
            else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                st = Block;
                cur += c;
                cur += next;
                ++i;
                continue;
            }
            break;
        case Single:
            if (c == QLatin1Char('\'')) st = Normal; // a doubled quote re-enters at once
            break;
        case Double:
            if (c == QLatin1Char('"')) st = Normal;
            break;
        case Bracket:
            if (c == QLatin1Char(']')) st = Normal;
            break;
        case Line:
            // Either line ending closes the comment, and the character itself is still appended
            // below, so the following SQL does not become part of the comment.
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) st = Normal;
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                st = Normal;
                cur += c;
                cur += next;
                ++i;
                continue;
            }
            break;
        }
        cur += c;
    }
    // The last statement needs no semicolon after it.
    if (!cur.trimmed().isEmpty()) out << cur.trimmed();
    return out;
}

// The first matching key wins, and its value comes back without braces. A missing key and an empty
// value both give an empty string.
QString connectionStringValue(const QString& connectionString, const QString& key) {
    const QString want = normalKey(key);
    for (const Pair& p : parsePairs(connectionString))
        if (normalKey(p.key) == want) return unbrace(p.value);
    return QString();
}

// Only the part that is given gets replaced. With user "c" and no password,
// "Driver={X};UID=a;PWD=b" becomes "Driver={X};PWD=b;UID=c;". The other pairs are written back
// with their braces as parsed, so they must not be quoted again.
QString connectionStringWithLogin(const QString& odbcConnectionString, const QString& user, const QString& password) {
    if (user.isEmpty() && password.isEmpty()) return odbcConnectionString;
    QStringList parts;
    for (const Pair& p : parsePairs(odbcConnectionString)) {
        const QString k = normalKey(p.key);
        if (!user.isEmpty() && isUserKey(k)) continue;
        if (!password.isEmpty() && isPasswordKey(k)) continue;
        parts << (p.hasValue ? p.key + QLatin1Char('=') + p.value : p.key);
    }
    // The driver named in the string itself decides which brace rule the new login values follow.
    const bool freeTds = isFreeTdsDriver(connectionStringValue(odbcConnectionString, QStringLiteral("Driver")));
    if (!user.isEmpty()) parts << QStringLiteral("UID=") + braceIfNeeded(user, freeTds);
    if (!password.isEmpty()) parts << QStringLiteral("PWD=") + braceIfNeeded(password, freeTds);
    return parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

bool isFreeTdsDriver(const QString& driver) {
    const QString d = driver.toLower();
    return d.contains(QLatin1String("freetds")) || d.contains(QLatin1String("libtdsodbc"));
}

// Both tests run on the lower-case name: "OraOLEDB.Oracle" matches by the first, "MSDAORA.1" by
// the second.
bool isOracleTarget(const ConnectionTarget& target) {
    const QString p = target.provider.toLower();
    return p.contains(QLatin1String("oracle")) || p.startsWith(QLatin1String("msdaora"));
}

// An empty name is never installed. A name with "/" is taken as a library path and checked on
// disk; other names are compared, ignoring case, with the driver manager's list. Failure to get an
// environment counts as not installed.
bool odbcDriverInstalled(const QString& driver) {
    const QString name = driver.trimmed();
    if (name.isEmpty()) return false;
    if (name.contains(QLatin1Char('/'))) return QFile::exists(name);
    SQLHENV env = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
    // ODBC expects an application to declare its version before it uses the environment for
    // further calls.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    bool found = false;
    SQLCHAR desc[512];
    SQLCHAR attrs[2048];
    SQLSMALLINT dl = 0, al = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The first call asks for the start of the list and later ones for the next entry. The loop
    // leaves only through its condition, so the environment is freed below in either outcome.
    while (!found && SQL_SUCCEEDED(SQLDrivers(env, direction, desc, sizeof desc, &dl, attrs, sizeof attrs, &al))) {
        direction = SQL_FETCH_NEXT;
        found = QString::fromUtf8(reinterpret_cast<const char*>(desc)).compare(name, Qt::CaseInsensitive) == 0;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return found;
}

// Goes from the most explicit choice to the weakest. A DSN is accepted as it stands, because the
// driver behind it is named in the driver manager's own configuration.
bool oracleDriverConfigured(const ConnectionTarget& target) {
    // The setting names the driver: whatever it names is the operator's choice.
    if (!qEnvironmentVariable("AGENDA_ODBC_DRIVER_ORACLE").trimmed().isEmpty()) return true;
    if (!connectionStringValue(target.odbcConnectionString, QStringLiteral("DSN")).trimmed().isEmpty()) return true;
    // Without the setting, a driver named by default counts only when it is really installed.
    return odbcDriverInstalled(connectionStringValue(target.odbcConnectionString, QStringLiteral("Driver")));
}

QString oracleNotConfiguredMessage() {
    return QStringLiteral("No hay un controlador ODBC configurado para Oracle. Indique el controlador en la "
                          "variable de entorno AGENDA_ODBC_DRIVER_ORACLE (por ejemplo, el nombre con que está "
                          "registrado en odbcinst.ini) y vuelva a conectarse.");
}

} // namespace ado::odbc
