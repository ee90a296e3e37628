// An embedded database file of an earlier version of the program brought up to date when it is
// opened: the scripts it lacks, in one transaction, after a copy of it is kept beside it.
#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include "base/ArchivoSeguro.h"
#include "base/VbError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A size for the operator: "2,0 GB", "350 MB", "12 kB", with the program's marks. A room needed is
// rounded up and a room free down, so that freeing the difference as read is enough.
enum class Round { Nearest, Up, Down };
QString roomText(qint64 bytes, Round round = Round::Nearest) {
    const QLocale ar(QLocale::Spanish, QLocale::Argentina);
    const auto in = [&](qint64 unit, int decimals) {
        double v = double(bytes) / double(unit);
        const double scale = decimals ? 10.0 : 1.0;
        if (round == Round::Up) v = std::ceil(v * scale - 1e-9) / scale;
        if (round == Round::Down) v = std::floor(v * scale + 1e-9) / scale;
        return ar.toString(v, 'f', decimals);
    };
    if (bytes >= qint64(1) << 30) return in(qint64(1) << 30, 1) + QStringLiteral(" GB");
    if (bytes >= qint64(1) << 20) return in(qint64(1) << 20, 0) + QStringLiteral(" MB");
    if (round == Round::Up) return ar.toString(std::max<qint64>(1, (bytes + 1023) / 1024)) + QStringLiteral(" kB");
    return ar.toString(std::max<qint64>(round == Round::Down ? 0 : 1, bytes / 1024)) + QStringLiteral(" kB");
}

// The room left for this user on the disk that holds `path`'s folder (-1: unknown).
qint64 freeRoom(const QString& path) {
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &s) != 0) return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

bool readOnlyDisk(const QString& path) {
    struct statvfs s {};
    return ::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &s) == 0 && (s.f_flag & ST_RDONLY);
}

// A cause the engine met, with the room left when it is a full disk.
QString withRoom(const QString& cause, const QString& path) {
    if (!cause.startsWith(QStringLiteral("el disco está lleno"))) return cause;
    const qint64 room = freeRoom(path);
    return room < 0 ? cause
                    : cause + QStringLiteral(" (en %1 quedan %2 libres)")
                                  .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), roomText(room));
}

// The mark of an upgrade under way: a file beside the database file, locked by the workstation that
// upgrades it for as long as it writes the file (the copy, the scripts, the commit and the engine's
// rewrite of the file from its log), and removed when that ends. Another workstation reads from it
// that the file is being upgraded; a kill leaves it unlocked, and the next upgrade takes it over.
// The lock is the system's own (an open file description's), gone with the process that held it.
QString markName(const QString& path) { return path + QStringLiteral(".actualizando"); }

// Another workstation (or another process of this one) holds the mark now.
bool markHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(markName(path)).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// What the mark holds: written when it is taken, and overwritten in place (no room is needed for it
// on a full disk) when the upgrade is committed but the engine could not rewrite the file from its
// log: the next start then finishes that rewrite and says so.
constexpr char kMarkWriting[] = "actualizando            \n";
constexpr char kMarkPending[] = "reescritura pendiente   \n";
static_assert(sizeof kMarkWriting == sizeof kMarkPending);

class Mark {
public:
    enum class Take { Taken, Held, Failed };
    ~Mark() { release(); }
    // The mark was there, held by nobody, when it was taken: a kill or an unfinished rewrite left it.
    bool found() const { return m_found; }
    // An earlier upgrade left the rewrite of the file from its log unfinished.
    bool pending() const { return m_pending; }
    // Takes the mark of `path` (made with the file's rights when missing) without waiting.
    Take take(const QString& path, int& err) {
        m_name = QFile::encodeName(markName(path));
        struct stat file {};
        const mode_t mode = ::stat(QFile::encodeName(path).constData(), &file) == 0 ? (file.st_mode & 0666) : 0600;
        for (int attempt = 0; attempt < 5; ++attempt) {
            struct stat before {};
            const bool existed = ::lstat(m_name.constData(), &before) == 0;
            m_fd = ::open(m_name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
            if (m_fd < 0) {
                err = errno;
                return Take::Failed;
            }
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
                err = errno;
                ::close(m_fd);
                m_fd = -1;
                return err == EAGAIN || err == EACCES ? Take::Held : Take::Failed;
            }
            // The one under that name still (a holder that ended removed the one this opened).
            struct stat mine {
            }, named{};
            if (::fstat(m_fd, &mine) == 0 && ::stat(m_name.constData(), &named) == 0 && mine.st_ino == named.st_ino &&
                mine.st_dev == named.st_dev) {
                ::fchmod(m_fd, mode); // the group that may use the file reads that it is being upgraded
                m_found = existed && before.st_ino == mine.st_ino;
                char text[sizeof kMarkPending] = {};
                m_pending = m_found && ::pread(m_fd, text, sizeof text - 1, 0) == ssize_t(sizeof text - 1) &&
                            std::memcmp(text, kMarkPending, sizeof text - 1) == 0;
                if (!m_pending &&
                    ::pwrite(m_fd, kMarkWriting, sizeof kMarkWriting - 1, 0) == ssize_t(sizeof kMarkWriting - 1))
                    ::ftruncate(m_fd, sizeof kMarkWriting - 1);
                return Take::Taken;
            }
            ::close(m_fd);
            m_fd = -1;
        }
        err = EAGAIN;
        return Take::Held;
    }
    void release() {
        if (m_fd < 0) return;
        ::unlink(m_name.constData());
        ::close(m_fd);
        m_fd = -1;
    }
    // Let go, the mark left beside the file saying that the rewrite is still to be finished.
    void leavePending() {
        if (m_fd < 0) return;
        ::pwrite(m_fd, kMarkPending, sizeof kMarkPending - 1, 0);
        ::fdatasync(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    bool m_found = false, m_pending = false;
};

std::atomic<int> g_rewriteWait{30000};

// The engine writes what its log holds back into the file, and empties the log: then the file on
// its own is the database (a backup that copies the file alone copies it whole). Answers an empty
// text, or why the rewrite could not finish (the database is then whole in the file and its log).
QString rewrite(sqlite3* db, const QString& path) {
    sqlite3_busy_timeout(db, g_rewriteWait.load());
    int log = -1, done = -1;
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &done);
    const int code = sqlite3_extended_errcode(db), system = sqlite3_system_errno(db);
    sqlite3_busy_timeout(db, 30000);
    if (rc == SQLITE_OK && log == done) return QString();
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return QStringLiteral("otro puesto la estuvo leyendo todo el tiempo, y mientras lee no se puede escribir");
    QString cause = EnvironmentCause(rc == SQLITE_OK ? code : rc, system);
    if (cause.isEmpty()) cause = QString::fromUtf8(sqlite3_errstr(rc));
    return withRoom(cause, path);
}

// Copies the file as the other workstations see it now (the caller holds the write lock, so that
// is also what the upgrade starts from) into `copy`, through the safe writer: on the disk whole, or
// not at all. `whole` says the file alone holds the database (no log beside it with pages of its
// own): then its bytes are copied as the system copies a file; else the engine reads it page by
// page. Answers an empty text, or why it could not be made.
QString keepCopy(const QString& path, base::ArchivoSeguro& out, bool whole, bool onItsOwnThread,
                 const std::function<void(qint64, qint64)>& howFar) {
    const QString copy = out.ruta();
    if (!out.abre()) return out.error();
    QString why;
    if (whole) {
        const int source = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const int target = ::open(QFile::encodeName(out.rutaTemporal()).constData(), O_WRONLY | O_CLOEXEC);
        struct stat st {};
        if (source < 0 || target < 0 || ::fstat(source, &st) != 0) {
            why = base::MensajeEscritura(copy, errno);
        } else {
            const qint64 total = st.st_size;
            qint64 done = 0;
            qint64 written = 0; // how much of the copy is on the disk already
            // Pieces small enough for the thread to come back from the system often: the window that
            // shows the progress shares the processor with it.
            constexpr size_t kChunk = size_t(8) << 20;
            bool plain = false; // the system cannot copy between these two files by itself
            std::vector<char> buffer;
            while (done < total && why.isEmpty()) {
                ssize_t n = -1;
                if (!plain) {
                    n = ::copy_file_range(source, nullptr, target, nullptr, kChunk, 0);
                    if (n < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP) &&
                        done == 0) {
                        plain = true;
                        continue;
                    }
                } else {
                    if (buffer.empty()) buffer.resize(size_t(4) << 20);
                    n = ::read(source, buffer.data(), buffer.size());
                    for (ssize_t w = 0; n > 0 && w < n;) {
                        const ssize_t k = ::write(target, buffer.data() + w, size_t(n - w));
                        if (k < 0 && errno == EINTR) continue;
                        if (k <= 0) {
                            if (k == 0) errno = ENOSPC;
                            n = -1;
                            break;
                        }
                        w += k;
                    }
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) why = base::MensajeEscritura(copy, errno);
                else if (n == 0) break;
                else done += n;
                // Alongside the scripts, the copy goes to the disk as it is made and leaves the
                // memory: gigabytes of it waiting to be written would have the system hold back every
                // writer, the scripts' log among them.
                if (onItsOwnThread && n > 0) {
                    ::sync_file_range(target, done - n, n, SYNC_FILE_RANGE_WRITE);
                    const qint64 settled = done - qint64(4 * kChunk);
                    if (settled > written) {
                        if (::sync_file_range(target, written, settled - written,
                                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                  SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
                            why = base::MensajeEscritura(copy, errno);
                            break;
                        }
                        ::posix_fadvise(target, written, settled - written, POSIX_FADV_DONTNEED);
                        written = settled;
                    }
                }
                if (howFar) howFar(done, total);
            }
        }
        if (source >= 0) ::close(source);
        // The system starts writing the copy to the disk now, while the scripts run; its confirmation
        // waits only for what is left. A copy on a thread of its own waits for the disk there.
        if (target >= 0 && why.isEmpty()) {
            if (!onItsOwnThread) ::sync_file_range(target, 0, 0, SYNC_FILE_RANGE_WRITE);
            else if (::fdatasync(target) != 0) why = base::MensajeEscritura(copy, errno);
        }
        if (target >= 0) ::close(target);
    } else {
        sqlite3* source = nullptr;
        sqlite3* target = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_open_v2(QFile::encodeName(out.rutaTemporal()).constData(), &target, SQLITE_OPEN_READWRITE, nullptr) !=
                SQLITE_OK) {
            sqlite3* failed = target ? target : source;
            why = EnvironmentCause(sqlite3_extended_errcode(failed), sqlite3_system_errno(failed));
            if (why.isEmpty()) why = QString::fromUtf8(sqlite3_errmsg(failed));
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
                int rc = SQLITE_OK;
                while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                    rc = sqlite3_backup_step(b, 4096);
                    if (howFar) {
                        const qint64 all = sqlite3_backup_pagecount(b);
                        howFar(all - sqlite3_backup_remaining(b), all);
                    }
                    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
                }
                const int system = sqlite3_system_errno(target);
                sqlite3_backup_finish(b);
                if (rc != SQLITE_DONE) {
                    why = EnvironmentCause(rc, system);
                    if (why.isEmpty()) why = QString::fromUtf8(sqlite3_errstr(rc));
                }
            }
        }
        sqlite3_close_v2(source);
        sqlite3_close_v2(target);
    }
    if (!why.isEmpty()) out.descarta();
    return why;
}

// The copy put in its place, whole on the disk, before the upgrade is committed.
QString confirmCopy(const QString& path, base::ArchivoSeguro& out) {
    if (!out.confirma()) return out.error();
    // Whoever may not read the company file may not read its copy either.
    QFile::setPermissions(out.ruta(), QFile::permissions(path));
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
    // No permission would help there.
    if (readOnlyDisk(path))
        return QStringLiteral("el disco donde está (la carpeta %1) no admite escritura: está montado solo para lectura")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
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

// A number read from a file of the system ("max" and anything else unread: -1).
qint64 numberIn(const std::string& file) {
    std::ifstream in(file);
    std::string word;
    if (!(in >> word)) return -1;
    qint64 v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    return ec == std::errc() && end == word.data() + word.size() ? v : -1;
}

// The control groups' memory limit on this process and what the group holding it uses: the
// strictest of its own group's and of every group above it (a slice limits the scopes inside it),
// in either version of the control groups (-1: none). Where each hierarchy is mounted is read from
// the system's table of mounts: a group's folder is its mount point and its path below the mount's
// own root. The first version also says the limit of the groups above it that this process cannot
// see (a container's) in its memory.stat.
std::pair<qint64, qint64> groupMemory() {
    const auto whole = [](const char* f) {
        std::ifstream in(f);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    return GroupMemoryFrom(whole("/proc/self/mountinfo"), whole("/proc/self/cgroup"), std::string());
}

} // namespace

std::pair<qint64, qint64> GroupMemoryFrom(const std::string& mountinfo, const std::string& cgroup,
                                          const std::string& prefix) {
    struct Mount {
        std::string root, point;
        bool unified = false, memory = false;
    };
    std::vector<Mount> mounts;
    {
        std::istringstream in(mountinfo);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string x; words >> x;) w.push_back(x);
            const auto dash = std::find(w.begin(), w.end(), std::string("-"));
            if (w.size() < 5 || dash == w.end() || dash + 1 == w.end()) continue;
            const std::string type = *(dash + 1);
            const std::string options = dash + 3 < w.end() ? *(dash + 3) : std::string();
            Mount m{w[3], w[4]};
            m.unified = type == "cgroup2";
            m.memory = type == "cgroup" && ("," + options + ",").find(",memory,") != std::string::npos;
            if (m.unified || m.memory) mounts.push_back(m);
        }
    }
    qint64 limit = -1, used = 0;
    // A limit binds when what it still allows is the least.
    const auto consider = [&](qint64 l, qint64 u) {
        if (l < 0 || l >= (qint64(1) << 60)) return; // "max", or the first version's "no limit"
        u = std::max<qint64>(0, u);
        if (limit < 0 || l - u < limit - used) {
            limit = l;
            used = u;
        }
    };
    std::istringstream in(cgroup);
    std::string line;
    while (std::getline(in, line)) {
        // "id:controllers:path"
        const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        const bool unified = line.compare(0, a, "0") == 0 && controllers.empty();
        const bool memory = ("," + controllers + ",").find(",memory,") != std::string::npos;
        if (!unified && !memory) continue;
        for (const Mount& m : mounts) {
            if (m.unified != unified || (!unified && !m.memory)) continue;
            // The group's path below the mount's own root (a mount of a part of the hierarchy).
            std::string below = path;
            if (m.root != "/") {
                if (path.compare(0, m.root.size(), m.root) != 0) continue;
                below = path.substr(m.root.size());
            }
            while (below.size() > 1 && below.back() == '/') below.pop_back();
            if (below == "/") below.clear();
            const std::string top = prefix + m.point;
            std::string dir = top + below;
            for (;;) {
                if (unified) {
                    consider(numberIn(dir + "/memory.max"), numberIn(dir + "/memory.current"));
                } else {
                    consider(numberIn(dir + "/memory.limit_in_bytes"), numberIn(dir + "/memory.usage_in_bytes"));
                    // The groups above, as the kernel sums them up, seen or not.
                    std::ifstream stat(dir + "/memory.stat");
                    std::string key, value;
                    while (stat >> key >> value)
                        if (key == "hierarchical_memory_limit") {
                            qint64 v = -1;
                            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
                            if (ec == std::errc() && end == value.data() + value.size())
                                consider(v, numberIn(dir + "/memory.usage_in_bytes"));
                        }
                }
                if (dir.size() <= top.size()) break;
                dir = dir.substr(0, dir.rfind('/'));
                if (dir.size() < top.size()) break;
            }
        }
    }
    return {limit, used};
}

void SetRewriteWait(int milliseconds) { g_rewriteWait = std::max(0, milliseconds); }

UpgradeMemory UpgradeMemoryFor(qint64 machine, qint64 addressLimit, qint64 addressUsed, qint64 groupLimit,
                               qint64 groupUsed) {
    qint64 usable = machine > 0 ? machine : qint64(1) << 30;
    if (addressLimit >= 0) usable = std::min(usable, std::max<qint64>(0, addressLimit - addressUsed));
    if (groupLimit >= 0) usable = std::min(usable, std::max<qint64>(0, groupLimit - groupUsed));
    UpgradeMemory m;
    m.usable = usable;
    // A quarter of it for the pages the scripts rewrite, up to 1 GB (a script that rewrites a big
    // table then writes each page once instead of writing and reading it back as the cache fills),
    // and never less than the engine's own default.
    m.cacheKiB = std::clamp<qint64>(usable / 4, qint64(2) << 20, qint64(1) << 30) / 1024;
    // The sort of a new index of a big table takes hundreds of megabytes when it is made in memory;
    // with less to spare it goes to the engine's temporary files.
    m.sortsInMemory = usable >= qint64(4) << 30;
    return m;
}

UpgradeMemory CurrentUpgradeMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
    const qint64 machine = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : -1;
    qint64 addressLimit = -1, addressUsed = 0;
    if (rlimit l{}; ::getrlimit(RLIMIT_AS, &l) == 0 && l.rlim_cur != RLIM_INFINITY) {
        addressLimit = qint64(l.rlim_cur);
        // What the process has mapped already counts against it (the first number of statm, in pages).
        addressUsed = std::max<qint64>(0, numberIn("/proc/self/statm")) * std::max<long>(pageSize, 1);
    }
    const auto [groupLimit, groupUsed] = groupMemory();
    return UpgradeMemoryFor(machine, addressLimit, addressUsed, groupLimit, groupUsed);
}

QString Upgrade::notice(const QString& path) const {
    const QString name = QFileInfo(path).fileName();
    const QString log = QDir::toNativeSeparators(path + QStringLiteral("-wal"));
    if (outcome == Outcome::InLog && from > 0)
        return QStringLiteral("La base de datos %1 era de una versión anterior del programa (versión %2). Sus cambios a "
                              "la de esta versión (versión %3) quedaron grabados, pero el archivo %1 todavía no los "
                              "tiene todos: %4. La base de datos está entera en ese archivo junto con su registro %5, "
                              "que debe quedar junto a él: no lo borre, y no copie el archivo solo (una copia del "
                              "archivo solo no sirve) hasta que el programa termine de escribirlo, lo que hará al "
                              "iniciar cuando pueda. Se guardó una copia de ella tal como estaba en %6, que ocupa %7.")
            .arg(name)
            .arg(from)
            .arg(to)
            .arg(unfinished, log, QDir::toNativeSeparators(copy), roomText(copyBytes));
    if (outcome == Outcome::InLog)
        return QStringLiteral("La base de datos %1 todavía no está entera en su archivo: el programa no pudo terminar "
                              "de escribir en él lo que quedó en su registro %2 al actualizarla, porque %3. La base de "
                              "datos está entera en el archivo junto con ese registro, que debe quedar junto a él: no "
                              "lo borre, y no copie el archivo solo hasta que el programa termine de escribirlo, lo que "
                              "hará al iniciar cuando pueda.")
            .arg(name, log, unfinished);
    if (outcome == Outcome::Rewritten)
        return QStringLiteral("La base de datos %1 terminó de escribirse en su archivo: ya está entera en él, y su "
                              "registro %2 ya no hace falta.")
            .arg(name, log);
    if (outcome == Outcome::Upgraded)
        return QStringLiteral("La base de datos %1 era de una versión anterior del programa (versión %2) y se actualizó "
                              "a la de esta versión (versión %3). Se guardó una copia de ella tal como estaba en %4, "
                              "que ocupa %5; puede borrarla cuando ya no la necesite.")
            .arg(name)
            .arg(from)
            .arg(to)
            .arg(QDir::toNativeSeparators(copy), roomText(copyBytes));
    if (outcome == Outcome::NotRecorded)
        return QStringLiteral("La base de datos %1 no tiene el registro de su versión (la tabla SCHEMA_VERSION): no se "
                              "sabe qué le falta y no se actualiza. Se abre como está; lo que esta versión del programa "
                              "agregó a la base de datos puede faltarle.")
            .arg(name);
    return QString();
}

Upgrade UpgradeFile(const QString& path, UpgradeProgress* progress) {
    Upgrade r;
    const QString name = QFileInfo(path).fileName();
    // What each step took, for the log: an upgrade of a big file is measured by whoever waits for it.
    QElapsedTimer clock;
    clock.start();
    QStringList took;
    QString lastStep;
    qint64 stepStart = 0;
    const auto lap = [&](const QString& next) {
        const qint64 now = clock.elapsed();
        if (!lastStep.isEmpty()) took << QStringLiteral("%1: %2 ms").arg(lastStep).arg(now - stepStart);
        lastStep = next;
        stepStart = now;
    };
    const auto tell = [&](const QString& step, const QString& detail, qint64 done = 0, qint64 total = 0) {
        if (progress) progress->report(step, detail, done, total);
    };
    tell(QStringLiteral("Revisando la versión de la base de datos %1").arg(name), QString());
    lap(QStringLiteral("revisión"));
    // A user who may not write the file (or the engine's files beside it) reads what it lacks
    // without the engine leaving anything beside it; he cannot upgrade it anyway.
    const QString notWritable = whyNotWritable(path);
    const bool mayWrite = notWritable.isEmpty();
    const QString askFor = readOnlyDisk(path) ? QString() : QStringLiteral(" Pida permiso de escritura.");
    // Another workstation's upgrade seen before or after this one's read: what was read may be a
    // file half rewritten, and the engine's files of this user would lock the upgrader out.
    const bool upgradingBefore = !mayWrite && markHeld(path);
    Handle h;
    bool opened = false;
    try {
        h.db = mayWrite ? sqlite::open(path, false) : openUntouched(path);
        EnsureExtensions(h.db);
        opened = true;
    } catch (const base::VbError&) {
        if (mayWrite) return r; // whoever opens it says what is wrong with it
    }

    // Which database it is, and what it lacks, read under the write lock: another workstation may
    // be upgrading it at the same moment.
    Database which = Database::Company;
    QStringList missing;
    int readCode = SQLITE_OK, readErrno = 0;
    auto read = [&]() -> bool {
        QStringList applied;
        QHash<QString, QString> sums;
        try {
            if (!sqlite::tableExists(h.db, QStringLiteral("SCHEMA_VERSION"))) return false;
            applied = AppliedScripts(h.db);
            // Read with the names: a reader may meet the file while another workstation rewrites
            // it, and what it meets then is said as the names' read failing is.
            sums = RecordedSums(h.db);
        } catch (const base::VbError&) {
            readCode = sqlite3_extended_errcode(h.db);
            readErrno = sqlite3_system_errno(h.db);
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
        // A script the file recorded with another text than this program's: the file never got
        // this program's text, or this program lacks a change the file has. Said, and not guessed.
        QStringList differ;
        for (const QString& s : applied) {
            const QString recorded = sums.value(s.toLower());
            if (!recorded.isEmpty() && contains(known, s) && recorded != ScriptSum(s)) differ << s;
        }
        if (!differ.isEmpty()) {
            r.outcome = Upgrade::Outcome::Failed;
            r.message = QStringLiteral("La base de datos %1 se hizo con un texto de %2 distinto del que lleva esta versión "
                                       "del programa: %3 no sabe qué le falta a la base de datos ni qué tiene de más, y "
                                       "no la abre ni la modifica. Úsela con el programa que la actualizó, y avise a "
                                       "quien instala el programa en este equipo.")
                            .arg(name, differ.join(QStringLiteral(", ")),
                                 differ.size() == 1 ? QStringLiteral("con ese script distinto, este programa")
                                                    : QStringLiteral("con esos scripts distintos, este programa"));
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
    const auto refused = [&](const QString& message) {
        Upgrade f;
        f.outcome = Upgrade::Outcome::Failed;
        f.message = message;
        return f;
    };

    if (!mayWrite) {
        // Refused at every moment: whatever the read found, the engine would leave this user's files
        // beside it. What is said is what is true.
        const bool readWell = opened && read();
        if (upgradingBefore || markHeld(path))
            return refused(QStringLiteral("No se puede abrir la base de datos %1: otro puesto la está actualizando a "
                                          "una versión nueva del programa en este momento; además, %2.%3 La base de "
                                          "datos quedó como estaba.")
                               .arg(name, notWritable, askFor));
        if (readWell && (r.outcome == Upgrade::Outcome::Newer || r.outcome == Upgrade::Outcome::Failed)) return r;
        if (readWell && r.outcome == Upgrade::Outcome::Upgraded && !askFor.isEmpty())
            return refused(QStringLiteral("No se pudo actualizar la base de datos %1 a esta versión del programa: %2. "
                                          "Ábrala primero un usuario que pueda escribirla, o pida permiso de escritura. "
                                          "La base de datos quedó como estaba.")
                               .arg(name, notWritable));
        if (!readWell && opened && readCode == SQLITE_OK) {
            // Read whole and found none of the program's records: not the program's to upgrade.
            Upgrade n;
            if (companyTablesWithoutRecord(h.db)) n.outcome = Upgrade::Outcome::NotRecorded;
            if (n.outcome == Upgrade::Outcome::NotOurs) return n;
        }
        return refused(QStringLiteral("No se puede abrir la base de datos %1: %2.%3 La base de datos quedó como estaba.")
                           .arg(name, notWritable, askFor));
    }

    if (!read()) {
        Upgrade n;
        // A file the engine could not read (a full disk leaves no room for its companion files):
        // what it is cannot be told, and whoever opens it next would say something untrue.
        const int code = readCode & 0xff;
        if (code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_READONLY) {
            QString cause = EnvironmentCause(readCode, readErrno);
            if (cause.isEmpty()) cause = QString::fromUtf8(sqlite3_errstr(readCode));
            n.outcome = Upgrade::Outcome::Failed;
            n.message = QStringLiteral("No se pudo abrir la base de datos %1 para ver si es de una versión anterior del "
                                       "programa: %2. La base de datos quedó como estaba.")
                            .arg(name, withRoom(cause, path));
            return n;
        }
        if (companyTablesWithoutRecord(h.db)) n.outcome = Upgrade::Outcome::NotRecorded;
        return n;
    }
    // A file up to date whose mark an earlier start left (a kill, or a rewrite of the file from its
    // log that could not finish): the rewrite is finished now, under the mark.
    const auto finishLeft = [&](Mark& m) {
        const bool pending = m.pending();
        if (const QString why = rewrite(h.db, path); !why.isEmpty()) {
            r.outcome = Upgrade::Outcome::InLog;
            r.unfinished = why;
            r.from = r.to = 0;
            m.leavePending();
            qCWarning(lcEsquema) << "base sin reescribir todavía:" << path << why;
            return;
        }
        m.release();
        if (pending) r.outcome = Upgrade::Outcome::Rewritten;
    };
    if (r.outcome != Upgrade::Outcome::Upgraded) {
        r.copy.clear();
        // The mark a killed upgrade left, once it is nobody's.
        if (QFileInfo::exists(markName(path)) && !markHeld(path) && r.outcome == Upgrade::Outcome::UpToDate) {
            int err = 0;
            Mark stale;
            if (stale.take(path, err) == Mark::Take::Taken) finishLeft(stale);
        }
        return r;
    }

    Mark mark;
    const auto fail = [&](const QString& why, bool kept) {
        rollback(h.db);
        if (kept) QFile::remove(r.copy);
        mark.release();
        Upgrade f;
        f.outcome = Upgrade::Outcome::Failed;
        f.message = QStringLiteral("No se pudo actualizar la base de datos %1 a esta versión del programa: %2 La base de "
                                   "datos quedó como estaba.")
                        .arg(name, why);
        qCWarning(lcEsquema) << "base no actualizada:" << path << why;
        return f;
    };
    // One sentence: the cause ends with one period, whatever it ended with.
    const auto sentence = [](QString why) {
        why = why.trimmed();
        while (why.endsWith(QLatin1Char('.'))) why.chop(1);
        return why + QLatin1Char('.');
    };
    // One workstation upgrades; another that may write it waits, told so, and finds it done.
    for (;;) {
        int err = 0;
        const Mark::Take t = mark.take(path, err);
        if (t == Mark::Take::Taken) break;
        if (t == Mark::Take::Failed)
            return fail(QStringLiteral("no se pudo dejar junto a ella la marca de que se está actualizando (%1).")
                            .arg(withRoom(EnvironmentCause(0, err).isEmpty() ? base::MensajeEscritura(markName(path), err)
                                                                             : EnvironmentCause(0, err),
                                          path)),
                        false);
        tell(QStringLiteral("Otro puesto está actualizando la base de datos %1 a una versión nueva del programa").arg(name),
             QStringLiteral("Espere: se abrirá cuando termine."));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The log folded back into the file first, so that the file alone holds the database and its
    // copy is the system's copy of a file.
    sqlite3_exec(h.db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    // The engine's memory for this one run, bounded by what this process may really use (the
    // machine's memory, its address-space limit, its control group's limit): the pages the scripts
    // rewrite kept until the commit, and the sorts of the new indexes made in memory when there is
    // room for them. The engine takes the memory only as pages are read, so a small file costs
    // nothing more.
    const UpgradeMemory memory = CurrentUpgradeMemory();
    sqlite3_exec(h.db,
                 QByteArray("PRAGMA cache_size = -" + QByteArray::number(memory.cacheKiB) + "; PRAGMA temp_store = " +
                            (memory.sortsInMemory ? "MEMORY" : "DEFAULT"))
                     .constData(),
                 nullptr, nullptr, nullptr);
    took << QStringLiteral("memoria: %1 MB utilizables, caché de %2 MB, orden en %3")
                .arg(memory.usable >> 20)
                .arg(memory.cacheKiB >> 10)
                .arg(memory.sortsInMemory ? QStringLiteral("memoria") : QStringLiteral("archivos"));
    if (sqlite3_exec(h.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(h.db);
        const QString cause = EnvironmentCause(code, sqlite3_system_errno(h.db));
        const QString engine = QString::fromUtf8(sqlite3_errmsg(h.db));
        if ((code & 0xff) == SQLITE_READONLY || (code & 0xff) == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_PERM) {
            const QString why = whyNotWritable(path);
            return fail(sentence(why.isEmpty()
                                     ? (cause.isEmpty() ? QStringLiteral("no se pudo escribir en ella (%1)").arg(engine) : cause)
                                     : why),
                        false);
        }
        if ((code & 0xff) == SQLITE_BUSY)
            return fail(QStringLiteral("otro puesto está grabando en ella y no la liberó en 30 segundos; vuelva a "
                                       "intentarlo en un momento."),
                        false);
        return fail(sentence(cause.isEmpty() ? engine : withRoom(cause, path)), false);
    }
    r = Upgrade{};
    if (!read() || r.outcome != Upgrade::Outcome::Upgraded) {
        rollback(h.db);
        if (r.outcome == Upgrade::Outcome::UpToDate) {
            r.copy.clear();
            // Upgraded by the workstation this one waited for, which may have left the rewrite.
            if (mark.found()) finishLeft(mark);
        }
        return r;
    }
    bool whole = false, logMode = false;
    {
        const QString mode = sqlite::scalar(h.db, "PRAGMA journal_mode").toString();
        logMode = mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        struct stat wal {};
        whole = !logMode || ::stat(QFile::encodeName(path + QStringLiteral("-wal")).constData(), &wal) != 0 ||
                wal.st_size == 0;
    }
    // The whole upgrade's room (its copy, the engine's log of the scripts and the file's growth) is
    // asked before anything is written; a refusal for room names it, and what is free once the
    // attempt has given back what it took, so that freeing the difference is enough.
    const qint64 size = QFileInfo(path).size();
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // What the scripts to run take on this file, beside it and in the engine's temporary folder
    // (where its sorts go when they are not made in memory). On one disk, the two add up.
    ScriptsRoom scriptsRoom;
    try {
        scriptsRoom = RoomOfScripts(h.db, missing, size);
    } catch (const base::VbError& e) {
        return fail(sentence(e.Description()), false);
    }
    const QString temporaryFolder = EngineTemporaryFolder();
    qint64 temporaryNeed = memory.sortsInMemory ? 0 : scriptsRoom.temporary;
    bool temporaryApart = false;
    if (temporaryNeed > 0) {
        struct stat a {}, b {};
        temporaryApart = temporaryFolder.isEmpty() ||
                         (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &a) == 0 &&
                          ::stat(QFile::encodeName(temporaryFolder).constData(), &b) == 0 && a.st_dev != b.st_dev);
    }
    // The copy, what the engine writes beside the file, and its small files (the mark, its index of
    // the log).
    qint64 needed = size + scriptsRoom.beside + (qint64(4) << 20) + (temporaryApart ? 0 : temporaryNeed);
    const qint64 foreseen = needed;
    took << QStringLiteral("lugar previsto: %1 junto a la base, %2 en la carpeta temporal %3%4")
                .arg(needed)
                .arg(temporaryNeed)
                .arg(temporaryFolder,
                     scriptsRoom.unmeasured.isEmpty()
                         ? QString()
                         : QStringLiteral(" (sin medida: %1)").arg(scriptsRoom.unmeasured.join(QLatin1Char(' '))));
    // Where that folder comes from, for whoever must give it room.
    const auto whoNames = [](const QString& f) {
        for (const char* variable : {"SQLITE_TMPDIR", "TMPDIR"}) {
            const QByteArray v = qgetenv(variable);
            if (!v.isEmpty() && QFileInfo(QFile::decodeName(v)).absoluteFilePath() == f)
                return QStringLiteral("la indica la variable %1").arg(QLatin1String(variable));
        }
        return QStringLiteral("la del sistema, si no la indica la variable SQLITE_TMPDIR");
    };
    const auto temporaryRoom = [&] {
        if (temporaryFolder.isEmpty()) return qint64(0);
        struct statvfs v {};
        return ::statvfs(QFile::encodeName(temporaryFolder).constData(), &v) == 0 ? qint64(v.f_bavail) * qint64(v.f_frsize)
                                                                                  : qint64(-1);
    };
    base::ArchivoSeguro copy(r.copy);
    // Names each place that falls short (both, when neither does now: the disk filled meanwhile and
    // was freed), so that freeing what it names is enough.
    const auto roomRefusal = [&](qint64 need, bool kept) {
        needed = std::max(needed, need);
        rollback(h.db);
        copy.descarta();
        if (kept) QFile::remove(r.copy);
        sqlite::close(h.db);
        h.db = nullptr;
        const qint64 room = freeRoom(path);
        const qint64 temporary = temporaryApart ? temporaryRoom() : -1;
        const bool besideShort = room >= 0 && room < needed;
        const bool temporaryShort = temporaryApart && temporary >= 0 && temporary < temporaryNeed;
        QStringList parts;
        if (besideShort || !temporaryShort)
            parts << QStringLiteral("necesita %1 libres en %2 (una copia de ella tal como está, de %3, y lo que el motor "
                                    "de la base de datos escribe al actualizarla%4), y quedan %5 libres")
                         .arg(roomText(needed, Round::Up), folder, roomText(size),
                              temporaryApart || temporaryNeed == 0 ? QString()
                                                                   : QStringLiteral(", con sus archivos temporales"),
                              roomText(std::max<qint64>(room, 0), Round::Down));
        if (temporaryShort || (temporaryApart && !besideShort))
            parts << QStringLiteral("necesita %1 libres en la carpeta temporal del motor de la base de datos, %2 (donde "
                                    "ordena lo que no le cabe en memoria; %3), y quedan %4 libres")
                         .arg(roomText(temporaryNeed, Round::Up),
                              temporaryFolder.isEmpty() ? QStringLiteral("que no existe o no se puede escribir")
                                                        : QDir::toNativeSeparators(temporaryFolder),
                              whoNames(temporaryFolder), roomText(std::max<qint64>(temporary, 0), Round::Down));
        return fail(QStringLiteral("el disco está lleno: la actualización %1.").arg(parts.join(QStringLiteral("; y "))),
                    false);
    };
    // What the attempt holds on the disk so far (its copy, the engine's log or journal, the file's
    // growth), with what it still needs: the whole upgrade's need, whatever else fills the disk.
    const auto measured = [&](qint64 still) {
        const auto bytes = [](const QString& f) {
            struct stat st {};
            return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? std::max<qint64>(st.st_size, st.st_blocks * 512)
                                                                      : qint64(0);
        };
        qint64 held = bytes(path + QStringLiteral("-wal")) + bytes(path + QStringLiteral("-journal")) +
                      std::max<qint64>(0, bytes(path) - size);
        held += copy.rutaTemporal().isEmpty() || !QFileInfo::exists(copy.rutaTemporal()) ? bytes(r.copy)
                                                                                        : bytes(copy.rutaTemporal());
        return held + still;
    };
    const auto fullDisk = [](const QString& why) { return why.contains(QStringLiteral("el disco está lleno")); };
    if (const qint64 room = freeRoom(path); room >= 0 && room < needed) return roomRefusal(needed, false);
    if (temporaryApart) {
        if (const qint64 room = temporaryRoom(); room < temporaryNeed) return roomRefusal(needed, false);
    }
    // A disk that fills while the scripts run: what the attempt held then, with what the scripts
    // not yet run take, when that is more than foreseen.
    const auto stillToRun = [&](int place) {
        qint64 rest = 0;
        for (int k = std::max(place, 1) - 1; k < scriptsRoom.each.size(); ++k) rest += scriptsRoom.each.at(k);
        return rest + (qint64(4) << 20);
    };
    const QString copyStep = QStringLiteral("Guardando una copia de la base de datos %1 tal como está").arg(name);
    const QString scriptStep =
        QStringLiteral("Actualizando la base de datos %1 de la versión %2 a la %3").arg(name).arg(r.from).arg(r.to);
    const auto copyFailed = [&](const QString& why) {
        if (fullDisk(why)) return roomRefusal(needed, false);
        // The folder's rights taken away meanwhile: said as the folder's, not as a file's.
        const QString dir = QFileInfo(path).absolutePath();
        if (::faccessat(AT_FDCWD, QFile::encodeName(dir).constData(), W_OK | X_OK, AT_EACCESS) != 0 && !readOnlyDisk(path))
            return fail(QStringLiteral("no se pudo guardar antes una copia de ella en %1: este usuario (%2) no tiene "
                                       "permiso para escribir en la carpeta %3.")
                            .arg(QDir::toNativeSeparators(r.copy), userName(::geteuid()), folder),
                        false);
        return fail(QStringLiteral("no se pudo guardar antes una copia de ella en %1: %2")
                        .arg(QDir::toNativeSeparators(r.copy), sentence(withRoom(why, path))),
                    false);
    };
    // In the engine's log mode, with the log folded back, the file itself is not written until the
    // upgrade is committed (the scripts' changes go to the log): its copy is made on a thread of its
    // own while the scripts run, and must be whole on the disk before the commit. Otherwise the copy
    // comes first.
    const bool alongside = whole && logMode;
    std::mutex shownMutex;
    QString scriptShown, copyShown;
    int scriptPlace = 0, scriptCount = 0;
    const auto show = [&]() {
        std::lock_guard<std::mutex> l(shownMutex);
        if (scriptShown.isEmpty()) {
            tell(copyStep, copyShown);
            return;
        }
        const QString detail = copyShown.isEmpty()
                                   ? scriptShown
                                   : QStringLiteral("%1 (copia: %2)").arg(scriptShown, copyShown);
        tell(scriptStep, detail, scriptPlace - 1, scriptCount);
    };
    const auto copyProgress = [&](qint64 done, qint64 total) {
        if (!progress) return;
        const qint64 unit = whole ? 1 : sqlite::scalar(h.db, "PRAGMA page_size").toLongLong();
        {
            std::lock_guard<std::mutex> l(shownMutex);
            copyShown = QStringLiteral("%1 de %2").arg(roomText(done * unit), roomText(total * unit));
        }
        show();
    };
    QString copyWhy;
    std::thread copier;
    qint64 copyTook = -1;
    // Whatever way this ends, the copy's thread has ended before its file is kept or thrown away.
    struct Joins {
        std::thread& t;
        ~Joins() {
            if (t.joinable()) t.join();
        }
    } joins{copier};
    // Said before the copy's file is made, whichever way it is made.
    tell(copyStep, QString());
    bool ownThread = alongside;
    if (ownThread) {
        try {
            copier = std::thread([&] {
            // Work in the background: the window that shows the progress comes first.
            ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
            QElapsedTimer t;
            t.start();
            copyWhy = keepCopy(path, copy, true, true, copyProgress);
            copyTook = t.elapsed();
            // The scripts need not go on for an upgrade that cannot be kept.
            if (!copyWhy.isEmpty()) sqlite3_interrupt(h.db);
            });
        } catch (const std::system_error&) {
            // No thread to be had (a process short of memory): the copy comes first instead.
            ownThread = false;
        }
    }
    if (!ownThread) {
        show();
        lap(QStringLiteral("copia"));
        if (const QString why = keepCopy(path, copy, whole, false, copyProgress); !why.isEmpty()) return copyFailed(why);
    }
    try {
        r.applied = InstallScripts(h.db, which, [&](const QString& script, int place, int count) {
            lap(script);
            {
                std::lock_guard<std::mutex> l(shownMutex);
                scriptShown = QStringLiteral("Paso %1 de %2: %3").arg(place).arg(count).arg(script);
                scriptPlace = place;
                scriptCount = count;
            }
            show();
        });
    } catch (const base::VbError& e) {
        if (copier.joinable()) copier.join();
        if (!copyWhy.isEmpty()) return copyFailed(copyWhy);
        const QString why = e.Description().trimmed();
        if (e.Source() == QLatin1String(kEnvironmentError) && fullDisk(why))
            return roomRefusal(measured(stillToRun(scriptPlace)), true);
        if (e.Source() == QLatin1String(kEnvironmentError) && why.contains(QStringLiteral("memoria")))
            return fail(sentence(QStringLiteral("%1 (este programa puede usar unos %2 en este equipo)")
                                     .arg(why, roomText(memory.usable))),
                        true);
        return fail(sentence(why), true);
    } catch (const std::bad_alloc&) {
        if (copier.joinable()) copier.join();
        return fail(sentence(QStringLiteral("%1 (este programa puede usar unos %2 en este equipo)")
                                 .arg(EnvironmentCause(SQLITE_NOMEM, ENOMEM), roomText(memory.usable))),
                    true);
    }
    if (copier.joinable()) {
        lap(QStringLiteral("fin de la copia"));
        copier.join();
        took << QStringLiteral("copia junto a los scripts: %1 ms").arg(copyTook);
        if (!copyWhy.isEmpty()) return copyFailed(copyWhy);
    }
    r.copyBytes = QFileInfo(copy.rutaTemporal()).size();
    tell(scriptStep, QStringLiteral("Guardando los cambios en el disco"), r.applied.size(), r.applied.size());
    lap(QStringLiteral("copia confirmada en el disco"));
    if (const QString why = confirmCopy(path, copy); !why.isEmpty()) return copyFailed(why);
    // Before the commit: the scripts' changes written to the engine's log, and room left for the
    // file's growth when the log is written back into it. Said now, the file is still as it was.
    // (The flush answers its failure itself: the handle's own last error is not set by it.)
    if (const int flushed = sqlite3_db_cacheflush(h.db); flushed != SQLITE_OK) {
        const QString why = EnvironmentCause(flushed, sqlite3_system_errno(h.db));
        if (fullDisk(why)) return roomRefusal(measured(stillToRun(int(scriptsRoom.each.size()) + 1)), true);
        return fail(sentence(why.isEmpty() ? QStringLiteral("no se pudieron guardar los cambios (%1)")
                                                 .arg(QString::fromUtf8(sqlite3_errstr(flushed)))
                                           : why),
                    true);
    }
    if (logMode) {
        const qint64 pageSize = sqlite::scalar(h.db, "PRAGMA page_size").toLongLong();
        const qint64 growth =
            std::max<qint64>(0, sqlite::scalar(h.db, "PRAGMA page_count").toLongLong() * pageSize - QFileInfo(path).size());
        // The commit's own last page of the log and the engine's index of it.
        const qint64 still = growth + 4 * pageSize + (qint64(64) << 10);
        const qint64 whole = measured(still);
        took << QStringLiteral("lugar: %1 de %2 (%3 %)").arg(whole).arg(size).arg(size > 0 ? whole * 100 / size : 0);
        r.roomTaken = whole;
        r.roomForeseen = foreseen;
        if (const qint64 room = freeRoom(path); room >= 0 && room < still) return roomRefusal(whole, true);
    }
    lap(QStringLiteral("cambios grabados"));
    if (sqlite3_exec(h.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(h.db);
        QString why = EnvironmentCause(code, sqlite3_system_errno(h.db));
        why = why.isEmpty()
                  ? QStringLiteral("no se pudieron guardar los cambios (%1)").arg(QString::fromUtf8(sqlite3_errmsg(h.db)))
                  : withRoom(why, path);
        if (fullDisk(why)) return roomRefusal(measured(stillToRun(int(scriptsRoom.each.size()) + 1)), true);
        return fail(sentence(why), true);
    }
    lap(QStringLiteral("reescritura"));
    // The engine writes what the log holds back into the file: part of the upgrade, under its mark.
    // Only then is the file on its own the new database; a rewrite that cannot finish is said as
    // such, and its mark stays for the next start to finish it.
    tell(scriptStep, QStringLiteral("Escribiendo la base de datos actualizada"), r.applied.size(), r.applied.size());
    r.unfinished = rewrite(h.db, path);
    sqlite::close(h.db);
    h.db = nullptr;
    if (r.unfinished.isEmpty()) {
        mark.release();
    } else {
        r.outcome = Upgrade::Outcome::InLog;
        mark.leavePending();
        qCWarning(lcEsquema) << "base actualizada sin reescribir:" << path << r.unfinished;
    }
    removeExtraCopies(r.copy);
    lap(QString());
    qCInfo(lcEsquema) << "base actualizada:" << path << r.applied << "copia:" << r.copy << "en" << clock.elapsed() << "ms;"
                      << took.join(QStringLiteral(", "));
    return r;
}

bool ActualizaAntesDeAbrir(const QString& archivo, QString& motivo, QString& aviso) {
    const Upgrade u = UpgradeFile(archivo);
    motivo = u.message;
    aviso = u.notice(archivo);
    return u.usable();
}

} // namespace schema
