#pragma once
// The wait for a database another workstation holds busy. A statement that needs a lock someone
// else holds waits in short steps, at most the connection's command time-out; at every step the
// engine asks the installed watcher whether to go on. The window layer installs one that shows the
// wait (a busy cursor, then a message with "Cancelar") and runs the window's events during each
// step; giving up makes the statement fail with the lock time-out error, so the caller's scoped
// transaction is undone and nothing is written.
//
// While the watcher of a connection's wait runs, anything else asked of that connection (a timer
// or another event handled during the step) fails at once with the lock error's number and its
// own text, without touching the engine, and leaves the waiting statement's errors as they were.
#include <QString>
#include <QtGlobal>

namespace ado {

class BusyWatcher {
public:
    virtual ~BusyWatcher() = default;
    // The wait goes on: `waitedMs` so far, of at most `limitMs` (0: no limit). False gives up.
    virtual bool waiting(qint64 waitedMs, qint64 limitMs) {
        (void)waitedMs;
        (void)limitMs;
        return true;
    }
    // The wait is over: the lock was obtained (`obtained`), or the time-out passed or the wait
    // was given up.
    virtual void ended(bool obtained) { (void)obtained; }
    // Lets one step of the wait pass (by default a sleep of `ms`).
    virtual void pause(int ms);
    // A steady clock in milliseconds the wait is measured with.
    virtual qint64 now();
    // A server that waits for its locks itself (SQL Server) gave a statement up at its lock
    // time-out: the operation that sent it is over, as after a wait that ended without the lock.
    virtual void lockTimedOut() {}
    // A wait of the running operation ended without the lock: its next statements give up at once
    // where they meet a lock instead of waiting again.
    virtual bool givenUp() const { return false; }
};

// The watcher every connection asks (the default one, a plain sleep, when none is installed).
BusyWatcher& busyWatcher();
// Installs a watcher (null restores the default); the caller keeps it alive while installed.
void setBusyWatcher(BusyWatcher* watcher);

// The operator's texts of a wait that ended without the lock: the time-out (with its seconds) and
// a wait given up. Both say that nothing was stored, which holds for a statement in a transaction
// its caller undoes on the error.
QString busyTimeoutText(int seconds);
QString busyCancelledText();
// A lock refused without a wait (the engine saw the wait could not succeed).
QString busyText();
// What a statement asked while the same connection waits hears.
QString busyInUseText();

// The lock time-out's native number, as SQL Server's (1222).
constexpr long kLockTimeoutNative = 1222;

// The lock time-out a server that waits for locks itself is given (ms), for a command time-out (s;
// 0 none: -1, no limit): a third of it, at least half a second, so that a batch whose statements
// meet the lock one after the other still ends with the lock error before the command time-out.
constexpr int lockTimeoutFor(int commandTimeoutSeconds) {
    return commandTimeoutSeconds > 0 ? (commandTimeoutSeconds * 1000 / 3 > 500 ? commandTimeoutSeconds * 1000 / 3 : 500)
                                     : -1;
}

} // namespace ado
