/*
 * Gives SQLite failures the shape of SQL Server errors, so that the layer above sees the same
 * numbers, states and texts on either engine. mapSqliteError picks a native number and message
 * from the result code, or from SQLite's text where the code says too little; serverError then
 * adds the ADO number and state found by infoFor, and sometimes a second entry. failedWriteCause
 * looks for the reason the system would refuse a write, in errno values that mapSqliteError can
 * tell apart. Nothing is kept between calls.
 */
#include "platform/ado/sqlite/ErrorMap.h"
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ado::sqlite {

// The same text as kSourceSqlServer on the ODBC side, so an error's Source does not show which
// engine ran.
const char* const kProviderSource = "Microsoft OLE DB Provider for SQL Server";

namespace {

struct NativeInfo {
    long number; // ADO error number
    const char* state;
    bool terminated; // the server adds "The statement has been terminated."
};

// Numbers not listed, 0 among them, fall to the default: a statement error with state 42000 and no
// second entry. A new native number needs a line here only when it differs from that.
NativeInfo infoFor(long native) {
    switch (native) {
    case 2627:
    case 2601:
    case 547:
    case 515: return {errnum::IntegrityViolation, "23000", true};
    case 8152: return {errnum::StatementError, "22001", true};
    // As with the other HRESULT casts, going through int keeps the value negative, here
    // -2147217913, where long has 64 bits.
    case 241: return {static_cast<long>(static_cast<int>(0x80040E07)), "22007", true};
    case 242: return {static_cast<long>(static_cast<int>(0x80040E07)), "22008", true};
    case 245:
    case 248:
    case 8114:
    case 8115: return {static_cast<long>(static_cast<int>(0x80040E07)), "22018", true};
    case 517: return {static_cast<long>(static_cast<int>(0x80040E07)), "22008", true};
    case 208: return {errnum::MissingObject, "42S02", false};
    case 207: return {errnum::StatementError, "42S22", false};
    // The one entry with a class "08" state. Callers that reconnect on a lost link act on this
    // form, so other failures should not borrow the number.
    case 11: return {errnum::Unspecified, "08S01", false};
    case 1105:
    case 3906: return {errnum::StatementError, "42000", true};
    case 3902:
    case 3903: return {errnum::StatementError, "25000", false};
    // a statement error, as the server's: the link is sound and must not be opened again
    case 1222: return {errnum::StatementError, "HYT00", false};
    case 4060: return {errnum::Unspecified, "42000", false};
    default: return {errnum::StatementError, "42000", false};
    }
}

// The pattern must have a capture group. No match and an empty capture both give an empty string,
// which mapSqliteError reads as "try the next pattern".
QString firstMatch(const QString& text, const char* pattern) {
    const QRegularExpression re(QString::fromLatin1(pattern));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// Probes the file system for what would stop a write and gives the matching errno value, or 0 when
// it finds nothing or the database lives in memory. It reads the state at the time of the call, so
// it is of use right after the failure. The broad causes come first: mount, free space,
// permissions, then the size limit.
int failedWriteCause(const QString& path) {
    if (path.isEmpty() || path.startsWith(QLatin1String(":memory:")) || path.contains(QLatin1String("mode=memory")))
        return 0;
    // Reduces a URI to its path: "file:/data/a.db?mode=rw" becomes "/data/a.db".
    const QString file = path.startsWith(QLatin1String("file:")) ? path.mid(5).section(u'?', 0, 0) : path;
    const QByteArray name = QFile::encodeName(file);
    // The folder is asked rather than the file, since the database file may not exist yet.
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    struct statvfs fs {};
    if (::statvfs(folder.constData(), &fs) == 0) {
        // Has to precede the permission test, which also fails on a read-only mount and would
        // report EACCES instead.
        if (fs.f_flag & ST_RDONLY) return EROFS;
        if (fs.f_bavail == 0) return ENOSPC;
    }
    // The write-ahead log and the journal count too, because SQLite writes to them as well as to
    // the main file. They exist only at times, hence ENOENT is no failure. AT_EACCESS checks the
    // effective user, the one real writes run under.
    for (const QByteArray& f : {name, name + "-wal", name + "-journal"})
        if (::faccessat(AT_FDCWD, f.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return EACCES;
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        for (const QByteArray& f : {name, name + "-wal", name + "-journal"}) {
            struct stat st {};
            // A file already at the process's limit cannot grow: with a limit of 1048576 bytes, a
            // file of exactly that size gives EFBIG.
            if (::stat(f.constData(), &st) == 0 && rlim_t(st.st_size) >= limit.rlim_cur) return EFBIG;
        }
    }
    return 0;
}

// For errors the layer raises itself: no native number or state is set, and the Source differs
// from that of server errors.
Error layerError(long number, const QString& description) {
    Error e;
    e.Number = number;
    e.Description = description;
    e.Source = QStringLiteral("ADODB.Connection");
    return e;
}

// The main entry comes first. Where infoFor says the statement was terminated, a second entry with
// the same ADO number and state 01000 follows, so 2627 gives two entries and 208 gives one.
QList<Error> serverError(long native, const QString& message) {
    const NativeInfo info = infoFor(native);
    QList<Error> out;
    Error e;
    e.Number = info.number;
    e.Description = message;
    e.NativeError = native;
    e.SQLState = QString::fromLatin1(info.state);
    e.Source = QString::fromLatin1(kProviderSource);
    out << e;
    if (info.terminated) {
        Error t;
        t.Number = info.number;
        t.Description = QStringLiteral("The statement has been terminated.");
        t.NativeError = native::StatementTerminated;
        t.SQLState = QStringLiteral("01000");
        t.Source = e.Source;
        out << t;
    }
    return out;
}

// Tests run from the surest evidence to the weakest: a number carried in the message, then the
// result code, then the wording of SQLite's text. Each step returns, so a later one sees only what
// the earlier ones left.
QList<Error> mapSqliteError(int code, const QString& msg, const QString& verbIn, const QString& tableIn,
                            const QString& database, int systemErrno) {
    const QString verb = verbIn.isEmpty() ? QStringLiteral("INSERT") : verbIn.toUpper();
    QString table = tableIn;
    // Messages our own functions raise: "#<native>#<text>"
    if (msg.startsWith(u'#')) {
        const qsizetype end = msg.indexOf(u'#', 1);
        // At least one character must stand between the marks. "#8152#Too long" gives native 8152
        // with the text "Too long"; if the part between is no number, the message goes on through
        // the ordinary tests.
        if (end > 1) {
            bool ok = false;
            const long native = msg.mid(1, end - 1).toLong(&ok);
            if (ok) return serverError(native, msg.mid(end + 1));
        }
    }
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
    const int primary = code & 0xFF;
    if (primary == SQLITE_CONSTRAINT) {
        // "UNIQUE constraint failed: T.c" / "NOT NULL constraint failed: T.c"
        const QString qualified = firstMatch(msg, "failed: ([^,\\s]+)");
        // The caller's table name has priority. For "T.a, T.b" the pattern stops at the comma, so
        // the table becomes T and the column a.
        if (table.isEmpty() && qualified.contains(u'.')) table = qualified.section(u'.', 0, 0);
        const QString column = qualified.contains(u'.') ? qualified.section(u'.', 1) : qualified;
        // Needs the extended code; a plain SQLITE_CONSTRAINT ends in the default branch.
        switch (code) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return serverError(
                native::DuplicateKey,
                QStringLiteral(
                    "Violation of PRIMARY KEY constraint 'PK_%1'. Cannot insert duplicate key in object 'dbo.%1'.")
                    .arg(table));
        case SQLITE_CONSTRAINT_UNIQUE:
            return serverError(
                native::DuplicateKey,
                QStringLiteral("Violation of UNIQUE KEY constraint 'UQ_%1'. Cannot insert duplicate key in object 'dbo.%1'.")
                    .arg(table));
        case SQLITE_CONSTRAINT_NOTNULL:
            // All names go into one arg call, so a "%1" inside a name is not taken for a place to
            // fill.
            return serverError(
                native::NullNotAllowed,
                QStringLiteral(
                    "Cannot insert the value NULL into column '%1', table '%2.dbo.%3'; column does not allow nulls. %4 fails.")
                    .arg(column, database, table, verb));
        // SQLite's foreign key message names no table, so the one shown is what the caller passed
        // in.
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return serverError(
                native::ReferenceConflict,
                QStringLiteral(
                    "The %1 statement conflicted with the %2 constraint. The conflict occurred in database \"%3\", table \"dbo.%4\".")
                    .arg(verb, verb == "DELETE" ? QStringLiteral("REFERENCE") : QStringLiteral("FOREIGN KEY"), database,
                         table));
        case SQLITE_CONSTRAINT_CHECK: {
            // SQLite's message carries the constraint's name or its expression. A length check is
            // recognised by "length(" or "_len" in it; one without either mark is reported as a
            // conflict, not as truncation.
            if (msg.contains(QLatin1String("length("), Qt::CaseInsensitive) ||
                msg.contains(QLatin1String("_len"), Qt::CaseInsensitive))
                return serverError(native::Truncation, QStringLiteral("String or binary data would be truncated."));
            const QString name = firstMatch(msg, "failed: (.*)$");
            return serverError(
                native::ReferenceConflict,
                QStringLiteral(
                    "The %1 statement conflicted with the CHECK constraint \"%2\". The conflict occurred in database \"%3\", table \"dbo.%4\".")
                    .arg(verb, name, database, table));
        }
        default:
            return serverError(native::ReferenceConflict,
                               QStringLiteral("The %1 statement conflicted with a constraint (%2).").arg(verb, msg));
        }
    }
    // The primary code covers the extended forms: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is
    // 5, SQLITE_BUSY.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return serverError(1222, QStringLiteral("Lock request time out period exceeded."));
    // The file could not be written (a full disk, a file without write permission): said as such,
    // not as a lost link (there is nothing to reconnect to), with the server's numbers for a full
    // file group and a read-only database. Other I/O errors stay the lost link of a failing share.
    const auto noEscrita = [&](long native, const char* causa) {
        return serverError(native, QStringLiteral("No se pudo escribir en la base de datos %1: %2. No se guardó nada.")
                                       .arg(database, QString::fromUtf8(causa)));
    };
    if (primary == SQLITE_FULL) return noEscrita(1105, "el disco está lleno");
    if (primary == SQLITE_READONLY) return noEscrita(3906, "el archivo no admite escritura");
    // A write or an open that the system refused: the file or its disk became read-only while the
    // program ran (rights taken away, the disk remounted read-only), or the disk filled up under a
    // write the engine reports as failed I/O (a file-size limit, a quota).
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) {
        switch (systemErrno) {
        case EROFS:
        case EACCES:
        case EPERM: return noEscrita(3906, "el archivo no admite escritura");
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return noEscrita(1105, "el disco está lleno");
        // With 0 or another errno no cause is known, and the failure goes on to the lost-link test
        // below.
        default: break;
        }
    }
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ||
        primary == SQLITE_MISUSE)
        return serverError(native::LinkLost, QStringLiteral("General network error. Check your network documentation."));
    if (primary == SQLITE_INTERRUPT) return serverError(0, QStringLiteral("Query timeout expired"));
    QString name;
    // The optional group drops a schema prefix: "no such table: main.Clientes" gives "Clientes".
    // The assignment inside the condition leaves name holding whichever pattern matched.
    if (!(name = firstMatch(msg, "^no such table: (?:\\w+\\.)?(.+)$")).isEmpty() ||
        !(name = firstMatch(msg, "^no such view: (?:\\w+\\.)?(.+)$")).isEmpty())
        return serverError(native::MissingObject, QStringLiteral("Invalid object name '%1'.").arg(name));
    if (!(name = firstMatch(msg, "^no such column: (?:.+\\.)?(.+)$")).isEmpty())
        return serverError(native::InvalidColumn, QStringLiteral("Invalid column name '%1'.").arg(name));
    // The first capture, the table, only shows that the message has this form; the column comes
    // from the second pattern.
    if (!(name = firstMatch(msg, "^table (.+?) has no column named (.+)$")).isEmpty())
        return serverError(native::InvalidColumn,
                           QStringLiteral("Invalid column name '%1'.").arg(firstMatch(msg, "has no column named (.+)$")));
    if (!(name = firstMatch(msg, "^ambiguous column name: (.+)$")).isEmpty())
        return serverError(209, QStringLiteral("Ambiguous column name '%1'.").arg(name));
    if (!(name = firstMatch(msg, "^no such function: (.+)$")).isEmpty())
        return serverError(195, QStringLiteral("'%1' is not a recognized built-in function name.").arg(name));
    if (!(name = firstMatch(msg, "^(?:table|view|index|trigger) (.+) already exists$")).isEmpty())
        return serverError(2714, QStringLiteral("There is already an object named '%1' in the database.").arg(name));
    if (!(name = firstMatch(msg, "^duplicate column name: (.+)$")).isEmpty())
        return serverError(
            2705,
            QStringLiteral(
                "Column names in each table must be unique. Column name '%1' in table '%2' is specified more than once.")
                .arg(name, table));
    if (!(name = firstMatch(msg, "^near \"(.*)\": syntax error$")).isEmpty())
        return serverError(native::SyntaxError, QStringLiteral("Incorrect syntax near '%1'.").arg(name));
    // Also catches a syntax error near an empty token, whose empty capture makes the test above
    // fail.
    if (msg.contains(QLatin1String("syntax error")) || msg.startsWith(QLatin1String("incomplete input")) ||
        msg.startsWith(QLatin1String("unrecognized token")))
        return serverError(native::SyntaxError, QStringLiteral("Incorrect syntax near the end of the statement."));
    // Unrecognised text is passed on unchanged, with native 0 and the default statement error.
    return serverError(0, msg);
}

} // namespace ado::sqlite
