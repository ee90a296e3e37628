/*
 * Keeps the one watcher that lock waits consult, with a sleeping default behind it, and words the
 * messages of waits that end without the lock.
 */
#include "platform/ado/BusyWait.h"

#include <QElapsedTimer>
#include <QThread>

namespace ado {

namespace {

// Borrowed, never deleted here; null selects the default.
BusyWatcher* g_installed = nullptr;

} // namespace

// A negative step becomes 0, since the unsigned cast would turn it into an enormous sleep.
void BusyWatcher::pause(int ms) { QThread::msleep(static_cast<unsigned long>(std::max(ms, 0))); }

qint64 BusyWatcher::now() {
    // Started once, by the first call, so only the difference between two readings means anything.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

BusyWatcher& busyWatcher() {
    static BusyWatcher plain;
    return g_installed ? *g_installed : plain;
}

void setBusyWatcher(BusyWatcher* watcher) { g_installed = watcher; }

QString busyTimeoutText(int seconds) {
    return QStringLiteral("Se superó el tiempo de espera del bloqueo (%1 segundos): la base de datos está ocupada por "
                          "otro puesto. No se guardó nada; intente de nuevo en unos momentos.")
        .arg(seconds);
}

QString busyCancelledText() {
    return QStringLiteral("Se canceló la espera: la base de datos está ocupada por otro puesto. No se guardó nada.");
}

QString busyText() {
    return QStringLiteral("La base de datos está ocupada por otro puesto. No se guardó nada; intente de nuevo en unos "
                          "momentos.");
}

QString busyInUseText() {
    return QStringLiteral("La base de datos está ocupada por otro puesto: esta conexión espera su turno.");
}

} // namespace ado
