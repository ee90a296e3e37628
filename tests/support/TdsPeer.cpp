/*
 * Runs the test peer as a child process and finds out by connecting when it is ready. start()
 * picks a port, launches the script with the options as arguments and polls that port. stop() ends
 * the process but leaves the log, so log() can still be read afterwards; the destructor removes
 * it. File names carry the process id and the object's address, which keeps peers alive at the
 * same time on separate files.
 */
#include "support/TdsPeer.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A loopback port nobody listens on right now.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname() then tells which one it gave.
    a.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    // Still 0 if any call failed. The socket is already closed, so another process may take the
    // port before the peer binds it.
    return port;
}

bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // A completed connection is the whole check: nothing is sent, and the socket is closed at
    // once.
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

} // namespace

TdsPeer::TdsPeer() : TdsPeer(Options()) {}
TdsPeer::TdsPeer(Options options) : m_options(std::move(options)) {}
TdsPeer::~TdsPeer() {
    // The process goes first, so that it is not still writing the log when the file is removed.
    stop();
    if (!m_logFile.isEmpty()) QFile::remove(m_logFile);
}

bool TdsPeer::start() {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString script = QStringLiteral(AGENDA_SOURCE_DIR "/tests/support/tdsfake.py");
    if (python.isEmpty() || !QFile::exists(script)) {
        m_why = QStringLiteral("python3 or the TDS test peer is missing");
        return false;
    }
    const QString dir = QDir::tempPath();
    const QString tag = QStringLiteral("agenda_tdspeer_%1_%2").arg(::getpid()).arg(quintptr(this));
    m_logFile = dir + u'/' + tag + QStringLiteral(".log");
    QStringList args{script,
                     QStringLiteral("--user"),
                     m_options.user,
                     QStringLiteral("--password"),
                     m_options.password,
                     QStringLiteral("--database"),
                     m_options.database,
                     QStringLiteral("--lifetime"),
                     QStringLiteral("120"),
                     QStringLiteral("--log"),
                     m_logFile};
    if (!m_options.init.isEmpty()) {
        m_initFile = dir + u'/' + tag + QStringLiteral(".sql");
        QFile f(m_initFile);
        if (f.open(QIODevice::WriteOnly)) f.write(m_options.init.toUtf8());
        args << QStringLiteral("--init") << m_initFile;
    }
    if (m_options.unorderedReversed) args << QStringLiteral("--unordered-reversed");
    if (m_options.denyAlter) args << QStringLiteral("--deny-alter");
    // Each attempt asks for a new port, since the last one may have been taken between freePort()
    // and the peer's own bind.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        m_process.start(python, QStringList(args) << QStringLiteral("--port") << QString::number(m_port));
        // A failure to launch the interpreter has nothing to do with the port, so no other is
        // tried.
        if (!m_process.waitForStarted(5000)) break;
        QElapsedTimer t;
        t.start();
        // a loaded machine may take several seconds to start the interpreter
        while (t.elapsed() < 15000 && m_process.state() == QProcess::Running) {
            if (accepts(m_port)) return true;
            QThread::msleep(20);
        }
        stop(); // the port was taken meanwhile, or the peer did not come up: try another
    }
    m_why = QStringLiteral("the TDS test peer did not start");
    return false;
}

void TdsPeer::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        const qint64 pid = m_process.processId();
        // A pid of 0 must not reach kill(), which would signal this program's whole process group.
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
        // Reaps the child, so that m_process can be started again by the next attempt.
        m_process.waitForFinished(3000);
    }
    if (!m_initFile.isEmpty()) QFile::remove(m_initFile);
}

// Reads the file anew on each call; a log that cannot be opened gives an empty string.
QString TdsPeer::log() const {
    QFile f(m_logFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace testsupport
