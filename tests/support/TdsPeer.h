#pragma once
// The test peer that speaks SQL Server's protocol (tests/support/tdsfake.py, Python standard
// library only), started on a free loopback port for the SQL Server path's tests through FreeTDS,
// and stopped by its pid when the object goes (it also stops by itself after its lifetime).
//
//   testsupport::TdsPeer peer;
//   if (!peer.start()) GTEST_SKIP() << peer.why();
//   ... "Driver={FreeTDS};Server=127.0.0.1;Port=" + peer.port() ...
//
// Statements for fault tests: "EXEC fake_drop_after" answers and then drops the link (a link
// dropped while idle); "EXEC fake_drop_now" drops it without answering; a statement holding the
// word fake_drop_once (in a comment) drops the link the first time and runs when sent again.
// "EXEC fake_lock 'T1,T2'" makes the session that sends it hold the tables, as another
// workstation's open transaction would: any other session's statement naming one of them (without a
// NOLOCK hint) fails with the lock time-out (1222) after its session's LOCK_TIMEOUT, which the peer
// logs ("LOCK WAIT T1 <ms>") instead of sleeping; "EXEC fake_unlock" (or the session's end) lets
// them go. "EXEC fake_before_begin 'UPDATE T1 ...'" (quotes doubled) runs the statement for the
// session that sends it just before the next transaction another session begins, as another
// workstation acting after that one's checks and before its write lock ("BEFORE BEGIN" is logged).
#include <QProcess>
#include <QString>

namespace testsupport {

class TdsPeer {
public:
    struct Options {
        QString user = QStringLiteral("sa");
        QString password = QStringLiteral("secret");
        QString database = QStringLiteral("EMPRESA");
        QString init; // SQL run on the peer's database at start (SQLite dialect)
        // A SELECT without ORDER BY answers its rows in the reverse of the order the tables hold
        // them, as a server free to read in any order may: a TOP without ORDER BY takes other rows.
        bool unorderedReversed = false;
        // The login may not alter tables: ALTER TABLE is refused with error 1088.
        bool denyAlter = false;
    };
    TdsPeer();
    explicit TdsPeer(Options options);
    ~TdsPeer();
    TdsPeer(const TdsPeer&) = delete;
    TdsPeer& operator=(const TdsPeer&) = delete;

    // Starts it and waits (a few seconds at most) until it accepts; false (with why()) when it
    // cannot run here.
    bool start();
    void stop();
    QString port() const { return QString::number(m_port); }
    const Options& options() const { return m_options; }
    QString why() const { return m_why; }
    // What the peer logged so far (logins, batches, dropped links).
    QString log() const;

private:
    Options m_options;
    QProcess m_process;
    QString m_logFile;
    QString m_initFile;
    QString m_why;
    int m_port = 0;
};

} // namespace testsupport
