// The room the scripts of an upgrade take on a given file: each script's measure, kept beside the
// scripts (lugar-de-los-scripts.txt), scaled by the rows of the table it was measured against in
// this file; and the engine's temporary folder, where its sorts and statement journals go.
#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include "base/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace schema {

namespace {

// A file system layer over the engine's own that counts, for the measure, the most its temporary
// files hold at once (sorts that do not fit in memory, statement journals, temporary tables).
struct Counted {
    sqlite3_file base; // our methods
    bool temporary;
    qint64 size;
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

std::mutex g_countMutex;
qint64 g_tempLive = 0, g_tempPeak = 0;

sqlite3_vfs* innerVfs() { return sqlite3_vfs_find(nullptr); }

void grow(Counted* f, qint64 to) {
    if (!f->temporary || to <= f->size) return;
    std::lock_guard<std::mutex> l(g_countMutex);
    g_tempLive += to - f->size;
    f->size = to;
    g_tempPeak = std::max(g_tempPeak, g_tempLive);
}

Counted* counted(sqlite3_file* f) { return reinterpret_cast<Counted*>(f); }
sqlite3_file* in(sqlite3_file* f) { return counted(f)->inner(); }

int cClose(sqlite3_file* f) {
    Counted* c = counted(f);
    if (c->temporary) {
        std::lock_guard<std::mutex> l(g_countMutex);
        g_tempLive -= c->size;
    }
    return in(f)->pMethods ? in(f)->pMethods->xClose(in(f)) : SQLITE_OK;
}
int cRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return in(f)->pMethods->xRead(in(f), b, n, o); }
int cWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    const int rc = in(f)->pMethods->xWrite(in(f), b, n, o);
    if (rc == SQLITE_OK) grow(counted(f), o + n);
    return rc;
}
int cTruncate(sqlite3_file* f, sqlite3_int64 size) {
    Counted* c = counted(f);
    if (c->temporary && size < c->size) {
        std::lock_guard<std::mutex> l(g_countMutex);
        g_tempLive -= c->size - size;
        c->size = size;
    }
    return in(f)->pMethods->xTruncate(in(f), size);
}
int cSync(sqlite3_file* f, int flags) { return in(f)->pMethods->xSync(in(f), flags); }
int cFileSize(sqlite3_file* f, sqlite3_int64* s) { return in(f)->pMethods->xFileSize(in(f), s); }
int cLock(sqlite3_file* f, int l) { return in(f)->pMethods->xLock(in(f), l); }
int cUnlock(sqlite3_file* f, int l) { return in(f)->pMethods->xUnlock(in(f), l); }
int cCheckReserved(sqlite3_file* f, int* r) { return in(f)->pMethods->xCheckReservedLock(in(f), r); }
int cFileControl(sqlite3_file* f, int op, void* a) { return in(f)->pMethods->xFileControl(in(f), op, a); }
int cSectorSize(sqlite3_file* f) { return in(f)->pMethods->xSectorSize(in(f)); }
int cDeviceCharacteristics(sqlite3_file* f) { return in(f)->pMethods->xDeviceCharacteristics(in(f)); }
int cShmMap(sqlite3_file* f, int p, int s, int e, void volatile** m) {
    return in(f)->pMethods->xShmMap(in(f), p, s, e, m);
}
int cShmLock(sqlite3_file* f, int o, int n, int fl) { return in(f)->pMethods->xShmLock(in(f), o, n, fl); }
void cShmBarrier(sqlite3_file* f) { in(f)->pMethods->xShmBarrier(in(f)); }
int cShmUnmap(sqlite3_file* f, int d) { return in(f)->pMethods->xShmUnmap(in(f), d); }
int cFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return in(f)->pMethods->xFetch(in(f), o, n, p); }
int cUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return in(f)->pMethods->xUnfetch(in(f), o, p); }

const sqlite3_io_methods kCountedMethods = {
    3,        cClose,     cRead,      cWrite,       cTruncate,    cSync,     cFileSize,
    cLock,    cUnlock,    cCheckReserved, cFileControl, cSectorSize, cDeviceCharacteristics,
    cShmMap,  cShmLock,   cShmBarrier, cShmUnmap,   cFetch,       cUnfetch,
};

int cOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    Counted* c = counted(f);
    c->base.pMethods = nullptr;
    c->temporary = !name || (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
                                      SQLITE_OPEN_TRANSIENT_DB));
    c->size = 0;
    std::memset(c->inner(), 0, size_t(innerVfs()->szOsFile));
    const int rc = innerVfs()->xOpen(innerVfs(), name, c->inner(), flags, outFlags);
    if (c->inner()->pMethods) c->base.pMethods = &kCountedMethods;
    return rc;
}

sqlite3_vfs* countingVfs() {
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v = *innerVfs();
        v.szOsFile = int(sizeof(Counted)) + innerVfs()->szOsFile;
        v.zName = "agenda-medida";
        v.pNext = nullptr;
        v.xOpen = cOpen;
        return v;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    Q_UNUSED(registered);
    return &vfs;
}

struct Measure {
    QString table; // "-": bytes, not per row
    double beside = 0, temporary = 0;
};

QHash<QString, Measure> measures() {
    static const QHash<QString, Measure> all = [] {
        QHash<QString, Measure> r;
        QFile f(QStringLiteral(":/schema/lugar-de-los-scripts.txt"));
        if (!f.open(QIODevice::ReadOnly)) return r;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
            const QList<QByteArray> p = line.simplified().split(' ');
            if (p.size() != 4) continue;
            // The figures are written and read by the engine's rules, whatever the locale.
            r.insert(QString::fromUtf8(p[0]).toLower(), Measure{QString::fromUtf8(p[1]), p[2].toDouble(), p[3].toDouble()});
        }
        return r;
    }();
    return all;
}

qint64 rowsOf(sqlite3* db, const QString& table) {
    if (table == QLatin1String("-")) return 1;
    if (sqlite::scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {table})
            .toLongLong() == 0)
        return 0;
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return sqlite::scalar(db, "SELECT COUNT(*) FROM \"" + quoted.toUtf8() + "\"").toLongLong();
}

// The tables a statement names, as the engine reads them when it prepares it.
int touched(void* arg, int action, const char* a, const char* b, const char*, const char*) {
    auto* names = static_cast<QSet<QString>*>(arg);
    const char* table = nullptr;
    switch (action) {
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: table = a; break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_ALTER_TABLE: table = b; break;
    default: break;
    }
    // The engine's own tables and the record of the scripts are no measure of a company's size.
    if (table && std::strncmp(table, "sqlite_", 7) != 0 && sqlite3_stricmp(table, "SCHEMA_VERSION") != 0)
        names->insert(QString::fromUtf8(table));
    return SQLITE_OK;
}

} // namespace

// What every script's measure does not hold: the pages of the schema it changes.
constexpr qint64 kPerScript = qint64(64) << 10;

ScriptsRoom RoomOfScripts(sqlite3* db, const QStringList& scripts, qint64 fileBytes) {
    ScriptsRoom r;
    const QHash<QString, Measure> all = measures();
    QHash<QString, qint64> rows;
    double beside = 0, temporary = 0;
    bool unmeasured = false;
    for (const QString& s : scripts) {
        const auto m = all.constFind(s.toLower());
        if (m == all.cend()) {
            // Scripts older than the measures (files of the program's first versions, small ones):
            // together they may rewrite the whole file once more.
            r.each << (unmeasured ? 0 : fileBytes * 9 / 8);
            if (!unmeasured) beside += double(fileBytes);
            temporary = std::max(temporary, double(fileBytes));
            unmeasured = true;
            r.unmeasured << s;
            continue;
        }
        const QString key = m->table.toLower();
        if (!rows.contains(key)) rows.insert(key, rowsOf(db, m->table));
        const double n = double(rows.value(key));
        const double one = m->beside * n + double(kPerScript);
        r.each << qint64(one * 9 / 8);
        beside += one;
        temporary = std::max(temporary, m->temporary * n);
    }
    // An eighth more than measured: a company's rows are not the measured company's.
    r.beside = qint64(beside * 9 / 8);
    r.temporary = qint64(temporary * 9 / 8) + (temporary > 0 ? qint64(1) << 20 : 0);
    return r;
}

QString EngineTemporaryFolder() {
    // The engine's own order: its temporary directory when the program set one, then SQLITE_TMPDIR,
    // TMPDIR, /var/tmp, /usr/tmp, /tmp and the current folder; the first that is a folder this user
    // may write in.
    QList<QByteArray> candidates;
    if (sqlite3_temp_directory) candidates << QByteArray(sqlite3_temp_directory);
    candidates << qgetenv("SQLITE_TMPDIR") << qgetenv("TMPDIR") << "/var/tmp" << "/usr/tmp" << "/tmp" << ".";
    for (const QByteArray& c : candidates) {
        struct stat st {};
        if (!c.isEmpty() && ::stat(c.constData(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(c.constData(), W_OK | X_OK) == 0)
            return QFileInfo(QFile::decodeName(c)).absoluteFilePath();
    }
    return QString();
}

QString MeasureScriptsRoom(const QString& path, Database which) {
    countingVfs();
    const QByteArray uri =
        "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?vfs=agenda-medida";
    sqlite3* db = sqlite::open(QString::fromUtf8(uri), false);
    EnsureExtensions(db);
    // The least memory an upgrade gives the engine: its sorts then go to files as far as they can.
    sqlite::exec(db, "PRAGMA journal_mode = WAL; PRAGMA cache_size = -2048; PRAGMA temp_store = FILE");
    QSet<QString> names;
    sqlite3_set_authorizer(db, touched, &names);
    QString out;
    QString current;
    qint64 pagesBefore = 0;
    const qint64 pageSize = sqlite::scalar(db, "PRAGMA page_size").toLongLong();
    const auto settle = [&] {
        sqlite3_set_authorizer(db, nullptr, nullptr);
        if (!current.isEmpty()) {
            struct stat wal {};
            const qint64 log =
                ::stat(QFile::encodeName(path + QStringLiteral("-wal")).constData(), &wal) == 0 ? qint64(wal.st_size) : 0;
            const qint64 growth =
                std::max<qint64>(0, sqlite::scalar(db, "PRAGMA page_count").toLongLong() - pagesBefore) * pageSize;
            QString largest = QStringLiteral("-");
            qint64 most = 0;
            for (const QString& t : names) {
                const qint64 n = rowsOf(db, t);
                if (n > most) {
                    most = n;
                    largest = t;
                }
            }
            qint64 peak;
            {
                std::lock_guard<std::mutex> l(g_countMutex);
                peak = g_tempPeak;
            }
            const double per = most > 0 ? double(most) : 1.0;
            out += QStringLiteral("%1  %2  %3  %4\n")
                       .arg(current, largest, QString::number(double(log + growth) / per, 'f', 2),
                            QString::number(double(peak) / per, 'f', 2));
        }
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        pagesBefore = sqlite::scalar(db, "PRAGMA page_count").toLongLong();
        names.clear();
        {
            std::lock_guard<std::mutex> l(g_countMutex);
            g_tempPeak = g_tempLive;
        }
        sqlite3_set_authorizer(db, touched, &names);
    };
    try {
        settle();
        InstallScripts(db, which, [&](const QString& script, int, int) {
            settle();
            current = script;
        });
        settle();
    } catch (...) {
        sqlite::close(db);
        throw;
    }
    sqlite::close(db);
    return out;
}

} // namespace schema
