// An embedded database file of an earlier version of the program brought up to date when it is
// opened: the scripts it lacks, in one transaction, after a copy of it is kept beside it.
#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include "base/ArchivoSeguro.h"
#include "base/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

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

// A name beside the file that nothing holds yet: "<file>.copia-v<version>", then "-2", "-3"...
QString copyName(const QString& path, int version) {
    const QString base = path + QStringLiteral(".copia-v") + QString::number(version);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n) name = base + QLatin1Char('-') + QString::number(n);
    return name;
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

} // namespace

Upgrade UpgradeFile(const QString& path) {
    Upgrade r;
    const QString name = QFileInfo(path).fileName();
    Handle h;
    try {
        h.db = sqlite::open(path, false);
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
        int version = 0;
        for (const QString& s : applied) version = std::max(version, versionOf(s));
        r.copy = copyName(path, version);
        r.outcome = missing.isEmpty() ? Upgrade::Outcome::UpToDate : Upgrade::Outcome::Upgraded;
        return true;
    };
    if (!read()) return Upgrade{};
    if (r.outcome != Upgrade::Outcome::Upgraded) {
        r.copy.clear();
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
    if (sqlite3_exec(h.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("está en uso por otro programa (%1).").arg(QString::fromUtf8(sqlite3_errmsg(h.db))),
                    false);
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
    qCInfo(lcEsquema) << "base actualizada:" << path << r.applied << "copia:" << r.copy;
    return r;
}

bool ActualizaAntesDeAbrir(const QString& archivo, QString& motivo) {
    const Upgrade u = UpgradeFile(archivo);
    motivo = u.message;
    return u.usable();
}

} // namespace schema
