// An embedded database file of an earlier version of the program brought up to date when it is
// opened: the scripts it lacks, in one transaction, after a copy of it is kept beside it.
#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include "base/ArchivoSeguro.h"
#include "base/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcEsquema, "agenda.schema")

namespace schema {

namespace {

int versionOf(const QString& script) {
    static const QRegularExpression re(QStringLiteral("/(\\d+)_"));
    const auto m = re.match(script);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

bool contains(const QStringList& list, const QString& name) { return list.contains(name, Qt::CaseInsensitive); }

// The handle closed whatever way the upgrade leaves.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite::close(db); }
};

void rollback(sqlite3* db) {
    if (db && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The copy of the file as it was before an upgrade from `version`: one per version. A copy of that
// name is what an attempt that did not end left (the file is still of that version), and is
// replaced.
QString copyName(const QString& path, int version) {
    return path + QStringLiteral(".copia-v") + QString::number(version);
}

// The extra copies that earlier versions of the program made beside the file for every attempt
// that a kill cut ("<copy>-2", "<copy>-3"...): once the upgrade is done, the copy kept is the one.
void removeExtraCopies(const QString& copy) {
    const QFileInfo info(copy);
    const QRegularExpression extra(QStringLiteral("^") + QRegularExpression::escape(info.fileName()) +
                                   QStringLiteral("-\\d+$"));
    QDir dir = info.absoluteDir();
    for (const QString& n : dir.entryList({info.fileName() + QStringLiteral("-*")}, QDir::Files))
        if (extra.match(n).hasMatch()) QFile::remove(dir.filePath(n));
}

// Copies the file as the other workstations see it now (the caller holds the write lock, so that
// is also what the upgrade starts from) into `copy`, through the safe writer: on the disk whole, or
// not at all. Answers an empty text, or why it could not be made.
QString keepCopy(const QString& path, const QString& copy) {
    base::ArchivoSeguro out(copy);
    if (!out.abre()) return out.error();
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    QString why;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(QFile::encodeName(out.rutaTemporal()).constData(), &target, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(target ? target : source));
    } else {
        sqlite3_busy_timeout(source, 30000);
        // The temporary file is thrown away whole when anything fails, and brought to the disk by
        // the writer: the engine keeps no journal of its own beside it (a kill would leave one).
        sqlite3_exec(target, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(target, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        sqlite3_backup* b = sqlite3_backup_init(target, "main", source, "main");
        if (!b) {
            why = QString::fromUtf8(sqlite3_errmsg(target));
        } else {
            const int rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE) why = QString::fromUtf8(sqlite3_errstr(rc));
            else if (sqlite3_errcode(target) != SQLITE_OK && sqlite3_errcode(target) != SQLITE_DONE)
                why = QString::fromUtf8(sqlite3_errmsg(target));
        }
    }
    sqlite3_close_v2(source);
    sqlite3_close_v2(target);
    if (!why.isEmpty()) {
        out.descarta();
        return why;
    }
    if (!out.confirma()) return out.error();
    // Whoever may not read the company file may not read its copy either.
    QFile::setPermissions(copy, QFile::permissions(path));
    return QString();
}

QString userName(uid_t uid) {
    passwd pw{}, *found = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found) return QString::fromLocal8Bit(pw.pw_name);
    return QString::number(uid);
}

bool writable(const QString& path) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// Why this user cannot write the file, its engine's companions beside it or their folder, in words
// for the operator; empty when he can.
QString whyNotWritable(const QString& path) {
    const QString me = userName(::geteuid());
    const auto owner = [](const QString& f) {
        struct stat st {};
        return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? userName(st.st_uid) : QString();
    };
    if (!writable(path))
        return QStringLiteral("este usuario (%1) no tiene permiso para escribir el archivo %2, que es del usuario %3")
            .arg(me, QDir::toNativeSeparators(path), owner(path));
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !writable(companion))
            return QStringLiteral("el archivo %1, que el motor de la base de datos lleva junto a ella, es del usuario "
                                  "%2 y este usuario (%3) no puede escribirlo: lo dejó un inicio del programa de ese "
                                  "usuario. Mientras nadie use la base de datos, quien pueda puede borrarlo")
                .arg(QDir::toNativeSeparators(companion), owner(companion), me);
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("este usuario (%1) no tiene permiso para escribir en la carpeta %2, donde el motor de la "
                              "base de datos lleva sus archivos de trabajo")
            .arg(me, QDir::toNativeSeparators(folder));
    return QString();
}

// The file opened to be read only, as it is on the disk, leaving nothing beside it (a user who may
// not write it would otherwise leave the engine's companion files, his, in the way of those who
// may).
sqlite3* openUntouched(const QString& path) {
    const QByteArray uri =
        "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?mode=ro&immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw base::VbError(base::err::Unspecified, QStringLiteral("no se pudo leer"), QStringLiteral("schema"));
    }
    return db;
}

int lastVersion(const QStringList& scripts) {
    int version = 0;
    for (const QString& s : scripts) version = std::max(version, versionOf(s));
    return version;
}

// A file with the company's tables but no record of its scripts (no SCHEMA_VERSION, or one without
// a row): none of the program's upgrades can tell what it lacks.
bool companyTablesWithoutRecord(sqlite3* db) {
    try {
        return AppliedScripts(db).isEmpty() &&
               sqlite::tableExists(db, QStringLiteral("V_MV_CPTE")) &&
               sqlite::tableExists(db, QStringLiteral("V_MV_STATUS")) &&
               sqlite::tableExists(db, QStringLiteral("TA_CONFIGURACION"));
    } catch (const base::VbError&) {
        return false;
    }
}

} // namespace

QString Upgrade::notice(const QString& path) const {
    const QString name = QFileInfo(path).fileName();
    if (outcome == Outcome::Upgraded)
        return QStringLiteral("La base de datos %1 era de una versión anterior del programa (versión %2) y se actualizó "
                              "a la de esta versión (versión %3). Se guardó una copia de ella tal como estaba en %4.")
            .arg(name)
            .arg(from)
            .arg(to)
            .arg(QDir::toNativeSeparators(copy));
    if (outcome == Outcome::NotRecorded)
        return QStringLiteral("La base de datos %1 no tiene el registro de su versión (la tabla SCHEMA_VERSION): no se "
                              "sabe qué le falta y no se actualiza. Se abre como está; lo que esta versión del programa "
                              "agregó a la base de datos puede faltarle.")
            .arg(name);
    return QString();
}

Upgrade UpgradeFile(const QString& path) {
    Upgrade r;
    const QString name = QFileInfo(path).fileName();
    // A user who may not write the file (or the engine's files beside it) reads what it lacks
    // without the engine leaving anything beside it; he cannot upgrade it anyway.
    const QString notWritable = whyNotWritable(path);
    const bool mayWrite = notWritable.isEmpty();
    Handle h;
    try {
        h.db = mayWrite ? sqlite::open(path, false) : openUntouched(path);
        EnsureExtensions(h.db);
    } catch (const base::VbError&) {
        return r; // whoever opens it says what is wrong with it
    }

    // Which database it is, and what it lacks, read under the write lock: another workstation may
    // be upgrading it at the same moment.
    Database which = Database::Company;
    QStringList missing;
    auto read = [&]() -> bool {
        QStringList applied;
        try {
            if (!sqlite::tableExists(h.db, QStringLiteral("SCHEMA_VERSION"))) return false;
            applied = AppliedScripts(h.db);
        } catch (const base::VbError&) {
            return false;
        }
        const bool company = std::any_of(applied.begin(), applied.end(), [](const QString& s) {
            return s.startsWith(QLatin1String("company/"), Qt::CaseInsensitive);
        });
        const bool statistics = std::any_of(applied.begin(), applied.end(), [](const QString& s) {
            return s.startsWith(QLatin1String("statistics/"), Qt::CaseInsensitive);
        });
        if (company == statistics) return false;
        which = company ? Database::Company : Database::Statistics;
        const QStringList known = Scripts(which);
        const QString folder = which == Database::Company ? QStringLiteral("company/") : QStringLiteral("statistics/");
        for (const QString& s : applied) {
            if (!s.startsWith(folder, Qt::CaseInsensitive) || contains(known, s)) continue;
            r.outcome = Upgrade::Outcome::Newer;
            r.message = QStringLiteral("La base de datos %1 es de una versión más nueva del programa: tiene %2, que esta "
                                       "versión no conoce. No se abre ni se modifica; actualice el programa en este "
                                       "equipo para usarla.")
                            .arg(name, s);
            return true;
        }
        missing.clear();
        for (const QString& s : known)
            if (!contains(applied, s)) missing << s;
        r.from = lastVersion(applied);
        r.to = lastVersion(known);
        r.copy = copyName(path, r.from);
        r.outcome = missing.isEmpty() ? Upgrade::Outcome::UpToDate : Upgrade::Outcome::Upgraded;
        return true;
    };
    if (!read()) {
        Upgrade n;
        // A file the engine could not read (a full disk leaves no room for its companion files):
        // what it is cannot be told, and whoever opens it next would say something untrue.
        const int code = sqlite3_errcode(h.db) & 0xff;
        if (code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_READONLY) {
            const int err = sqlite3_system_errno(h.db);
            n.outcome = Upgrade::Outcome::Failed;
            n.message = QStringLiteral("No se pudo abrir la base de datos %1 para ver si es de una versión anterior del "
                                       "programa: %2 La base de datos quedó como estaba.")
                            .arg(name, err ? base::MensajeEscritura(path + QStringLiteral("-shm"), err)
                                           : QString::fromUtf8(sqlite3_errmsg(h.db)) + QLatin1Char('.'));
            return n;
        }
        if (companyTablesWithoutRecord(h.db)) n.outcome = Upgrade::Outcome::NotRecorded;
        return n;
    }
    if (r.outcome != Upgrade::Outcome::Upgraded) {
        r.copy.clear();
        // A file already up to date is no different: the engine would leave its companion files,
        // his and with the file's rights, beside it, and lock out those who may write it.
        if (!mayWrite && r.outcome == Upgrade::Outcome::UpToDate) {
            Upgrade f;
            f.outcome = Upgrade::Outcome::Failed;
            f.message = QStringLiteral("No se puede abrir la base de datos %1: %2. Pida permiso de escritura; la base de "
                                       "datos quedó como estaba.")
                            .arg(name, notWritable);
            return f;
        }
        return r;
    }

    const auto fail = [&](const QString& why, bool kept) {
        rollback(h.db);
        if (kept) QFile::remove(r.copy);
        Upgrade f;
        f.outcome = Upgrade::Outcome::Failed;
        f.message = QStringLiteral("No se pudo actualizar la base de datos %1 a esta versión del programa: %2 La base de "
                                   "datos quedó como estaba.")
                        .arg(name, why);
        qCWarning(lcEsquema) << "base no actualizada:" << path << why;
        return f;
    };
    if (!mayWrite)
        return fail(QStringLiteral("%1. Ábrala primero un usuario que pueda escribirla, o pida permiso de escritura.")
                        .arg(notWritable),
                    false);
    if (sqlite3_exec(h.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(h.db) & 0xff;
        const QString engine = QString::fromUtf8(sqlite3_errmsg(h.db));
        if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM) {
            const QString why = whyNotWritable(path);
            return fail((why.isEmpty() ? QStringLiteral("no se pudo escribir en ella (%1)").arg(engine) : why) +
                            QLatin1Char('.'),
                        false);
        }
        return fail(QStringLiteral("está en uso por otro programa (%1).").arg(engine), false);
    }
    r = Upgrade{};
    if (!read() || r.outcome != Upgrade::Outcome::Upgraded) {
        rollback(h.db);
        if (r.outcome == Upgrade::Outcome::UpToDate) r.copy.clear();
        return r;
    }
    if (const QString why = keepCopy(path, r.copy); !why.isEmpty())
        return fail(QStringLiteral("no se pudo guardar antes una copia de ella en %1 (%2).").arg(r.copy, why), false);
    try {
        r.applied = which == Database::Company ? InstallCompany(h.db) : InstallStatistics(h.db);
        sqlite::exec(h.db, "COMMIT");
    } catch (const base::VbError& e) {
        QString why = e.Description().trimmed();
        if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
        return fail(why, true);
    }
    removeExtraCopies(r.copy);
    qCInfo(lcEsquema) << "base actualizada:" << path << r.applied << "copia:" << r.copy;
    return r;
}

bool ActualizaAntesDeAbrir(const QString& archivo, QString& motivo, QString& aviso) {
    const Upgrade u = UpgradeFile(archivo);
    motivo = u.message;
    aviso = u.notice(archivo);
    return u.usable();
}

} // namespace schema
