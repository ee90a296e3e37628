/*
 * Runs slow work on a second thread while the calling thread keeps a waiting sign up to date.
 * There are two kinds of wait. One can be cancelled or run out of time and then leaves its thread
 * running, so that work must own everything it touches; the other always waits for the end and may
 * borrow the caller's variables. The connection functions use the first kind: the thread leaves
 * its outcome in a shared, locked result, which the caller reads only when the work has finished.
 */
#include "app/ConexionEspera.h"
#include "app/ModBases.h"
#include "app/Registro.h"
#include "data/CausaConexion.h"
#include "base/Operacion.h"
#include "ui/Dll_Display.h"
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace app {

namespace {

// The outcome of an attempt, owned jointly by the thread and the waiting caller, so a thread left
// behind can still write to it after the caller has returned. `ok` starts false: work that ends
// without reporting counts as a failure.
struct Resultado {
    std::mutex m;
    std::optional<base::VbError> error;
    QList<ado::Error> errores;
    bool ok = false;
};

// An error raised here and not by the driver. Its number is the unspecified one, so the SQL state
// is what tells a cancelled attempt from an expired one.
ado::Error errorPropio(const QString& estado, const QString& texto) {
    ado::Error e;
    e.Number = ado::errnum::Unspecified;
    e.SQLState = estado;
    e.Description = texto;
    e.Source = QStringLiteral("agenda");
    return e;
}

QString lineaServidor(const QString& servidor) { return QStringLiteral("Conectando con el servidor ") + servidor.trimmed(); }

// The work reports its own outcome; an exception must not leave its thread, so one that escapes it is
// logged here.
void correEnHilo(const std::function<void()>& trabajo, const char* que) {
    // Both callers mark the work as done after this returns, so logging the exception and
    // returning normally also lets their waiting loops end.
    try {
        trabajo();
    } catch (const std::exception& e) {
        qCWarning(lcApp) << que << "en segundo plano terminó con un error:" << e.what();
    } catch (...) {
        qCWarning(lcApp) << que << "en segundo plano terminó con un error desconocido";
    }
}

} // namespace

// Seconds allowed for a connection, from the environment: " 30 " gives 30, while an unset,
// non-numeric, zero or negative value gives 15.
int TiempoConexion() {
    bool ok = false;
    const int v = qEnvironmentVariable("AGENDA_TIEMPO_CONEXION").trimmed().toInt(&ok);
    return ok && v > 0 ? v : 15;
}

// Tells how the wait ended, not whether the work succeeded: `Hecho` also covers work that ended
// with an exception. After `Cancelado` or `Vencido` the work may still be running.
FinEspera EsperaConCartel(std::function<void()> trabajo, const QString& titulo, const QString& linea1, const QString& linea2,
                          int segundos) {
    auto hecho = std::make_shared<std::atomic<bool>>(false);
    // Detached because nobody waits for it after a cancel or a time-out. The flag is shared by
    // value for the same reason: a reference to a local would dangle once this function returns.
    std::thread([trabajo = std::move(trabajo), hecho] {
        correEnHilo(trabajo, "la conexión");
        hecho->store(true);
    }).detach();

    ui::Dll_Display& cartel = ui::gCartel();
    // The sign is one for the whole program, so its state is noted before it is taken over, to be
    // restored at the end.
    const bool estabaAbierto = cartel.Ventana() != nullptr;
    const QString tituloAnterior = estabaAbierto ? cartel.Ventana()->windowTitle() : QString();
    cartel.CartelInicio(titulo, true);
    QElapsedTimer reloj;
    reloj.start();
    // A short margin over the driver's own time-out, which ends the attempt itself.
    const qint64 limite = segundos > 0 ? qint64(segundos) * 1000 + 2000 : -1;
    FinEspera fin = FinEspera::Hecho;
    while (!hecho->load()) {
        bool cancelado = false;
        const qint64 pasados = reloj.elapsed() / 1000;
        const QString espera = segundos > 0 ? QStringLiteral("Espere por favor... (%1 de %2 s)").arg(pasados).arg(segundos)
                                            : QStringLiteral("Espere por favor...");
        cartel.CartelMostrar(cancelado, QVariant(linea1), QVariant(linea2), QVariant(espera));
        if (cancelado) {
            fin = FinEspera::Cancelado;
            break;
        }
        // With 15 seconds the wait is given up after 17000 ms; with 0 or fewer seconds the limit
        // is -1 and only the work's end or a cancel stops the loop.
        if (limite > 0 && reloj.elapsed() > limite) {
            fin = FinEspera::Vencido;
            break;
        }
        QThread::msleep(30);
    }
    // The cancelled state lasts until the sign closes: it is closed, and opened again as it was.
    cartel.CartelCerrar();
    // Only the earlier title is carried over, not the lines that were showing.
    if (estabaAbierto) cartel.CartelInicio(tituloAnterior, false);
    return fin;
}

// Returns only when the work has ended. `lineas` is called on this thread while `trabajo` runs on
// the other, so whatever both touch needs its own synchronisation.
void TrabajoConAvance(std::function<void()> trabajo, const QString& titulo, std::function<std::array<QString, 3>()> lineas) {
    // One operation for its whole length: nothing of the operator's reaches the program meanwhile.
    base::Operacion operacion;
    // The wait ends the moment the work does: a check of a file that is up to date (every open of
    // an embedded database goes through one) costs what the check costs, not a step of the sign.
    std::mutex m;
    std::condition_variable fin;
    bool hecho = false;
    // Capturing by reference is possible because the thread is joined below, before these locals
    // go away.
    std::thread hilo([&] {
        correEnHilo(trabajo, "el trabajo");
        // Set under the lock, so the change cannot fall between the waiter's test of `hecho` and
        // its going to sleep, where the wake-up would be missed.
        std::lock_guard<std::mutex> l(m);
        hecho = true;
        fin.notify_all();
    });
    // True as soon as the work is done, false when `ms` have passed first. The condition is tested
    // again on each wake-up, so a spurious one does not end the wait.
    const auto espera = [&](int ms) {
        std::unique_lock<std::mutex> l(m);
        return fin.wait_for(l, std::chrono::milliseconds(ms), [&] { return hecho; });
    };
    ui::Dll_Display& cartel = ui::gCartel();
    const bool estabaAbierto = cartel.Ventana() != nullptr;
    const QString tituloAnterior = estabaAbierto ? cartel.Ventana()->windowTitle() : QString();
    QElapsedTimer reloj;
    reloj.start();
    bool mostrado = false;
    // A check that ends at once shows nothing; the sign comes after a short moment.
    constexpr qint64 kAntesDelCartel = 250;
    // The time is looked at once per step, so the sign first shows at the step that reaches 250
    // ms, at about 280 ms.
    constexpr int kPaso = 40;
    for (;;) {
        if (espera(kPaso)) break;
        if (reloj.elapsed() < kAntesDelCartel) continue;
        if (!mostrado) {
            cartel.CartelInicio(titulo, false);
            mostrado = true;
        }
        const std::array<QString, 3> l = lineas();
        // Required by the call but not looked at afterwards: this work cannot be cancelled.
        bool cancelado = false;
        cartel.CartelMostrar(cancelado, QVariant(l[0]), QVariant(l[1]), QVariant(l[2]));
    }
    hilo.join();
    // Work that ended before the sign was due leaves a sign opened by someone else untouched.
    if (mostrado) {
        cartel.CartelCerrar();
        if (estabaAbierto) cartel.CartelInicio(tituloAnterior, false);
    }
}

// Opens `cn` or throws VbError. For ODBC a throwaway connection tries the server on the second
// thread first, and `cn` itself is opened on the calling thread only after that succeeds.
void AbreConexionConEspera(ado::Connection& cn, const QString& cadena) {
    const ado::ConnectionTarget destino = ado::Connection::ParseConnectionString(cadena);
    cn.setConnectionTimeout(TiempoConexion());
    // Other kinds of target open directly, with no sign and no way to cancel.
    if (destino.kind != ado::ConnectionTarget::Odbc) {
        cn.Open(cadena, QString(), QString(), -1);
        return;
    }
    const int segundos = cn.ConnectionTimeout();
    auto r = std::make_shared<Resultado>();
    const FinEspera fin = EsperaConCartel(
        [r, cadena, segundos] {
            // The thread works on a connection of its own, so an abandoned attempt never touches
            // `cn`. It is declared outside the try block because the handler still reads its error
            // list.
            ado::Connection prueba;
            prueba.setConnectionTimeout(segundos);
            try {
                prueba.Open(cadena, QString(), QString(), -1);
                prueba.Close();
                std::lock_guard<std::mutex> l(r->m);
                r->ok = true;
            } catch (const base::VbError& e) {
                std::lock_guard<std::mutex> l(r->m);
                r->error = e;
                // Copied out because the trial connection is destroyed when this work ends.
                r->errores = prueba.Errors().all();
            }
        },
        QStringLiteral("Conectando Base de Datos"), lineaServidor(destino.server),
        QStringLiteral("Base de datos ") + destino.database, segundos);
    // Leaves the same error in the connection's list and in the exception, so callers may look at
    // either.
    auto falla = [&cn](const ado::Error& e) {
        cn.Errors().Clear();
        cn.Errors().Add(e);
        throw base::VbError(e.Number, e.Description, e.Source);
    };
    // In these two cases `r` is not read: the thread may still be running, and its late outcome is
    // dropped.
    if (fin == FinEspera::Cancelado)
        falla(errorPropio(data::EstadoCancelada(), QStringLiteral("Conexión cancelada por el operador.")));
    if (fin == FinEspera::Vencido)
        falla(errorPropio(data::EstadoTiempoAgotado(),
                          QStringLiteral("El servidor no respondió en %1 segundos.").arg(segundos)));
    std::lock_guard<std::mutex> l(r->m);
    if (!r->ok) {
        cn.Errors().Clear();
        for (const ado::Error& e : r->errores) cn.Errors().Add(e);
        if (r->error) throw *r->error;
        // Reached when the trial ended with an exception other than VbError, which was logged on
        // its thread and left no error here.
        throw base::VbError(ado::errnum::Unspecified, QStringLiteral("No se pudo conectar con la base de datos."),
                            QStringLiteral("agenda"));
    }
    // The server answered a moment ago: the connection the program keeps opens here.
    cn.Open(cadena, QString(), QString(), -1);
}

bool PruebaConexionConEspera(const QString& servidor, const QString& base, const QString& login, const QString& clave,
                             const QString& proveedor, const QString& puerto, QList<ado::Error>* errores, bool* cancelado) {
    // Set first, so it has a value on every return, including the direct one for an embedded
    // server.
    if (cancelado) *cancelado = false;
    if (data::EsServidorEmbebido(servidor))
        return ExisteBaseDeDatos(servidor, base, login, clave, proveedor, puerto, errores);
    auto r = std::make_shared<Resultado>();
    // The texts are captured by value: the parameters are references that may be gone while an
    // abandoned thread still uses them.
    const FinEspera fin = EsperaConCartel(
        [r, servidor, base, login, clave, proveedor, puerto] {
            // Collected in a local list, so the lock is held only for the copy and not during the
            // slow attempt.
            QList<ado::Error> e;
            const bool ok = ExisteBaseDeDatos(servidor, base, login, clave, proveedor, puerto, &e);
            std::lock_guard<std::mutex> l(r->m);
            r->ok = ok;
            r->errores = e;
        },
        QStringLiteral("Probando la conexión"), lineaServidor(servidor), QStringLiteral("Base de datos ") + base,
        TiempoConexion());
    if (fin != FinEspera::Hecho) {
        // Stays false after a time-out, which lets the caller tell it from the operator's cancel;
        // the list then holds just the one error made here.
        if (cancelado) *cancelado = fin == FinEspera::Cancelado;
        if (errores)
            *errores = {fin == FinEspera::Cancelado
                            ? errorPropio(data::EstadoCancelada(), QStringLiteral("Conexión cancelada por el operador."))
                            : errorPropio(data::EstadoTiempoAgotado(), QStringLiteral("El servidor no respondió."))};
        return false;
    }
    std::lock_guard<std::mutex> l(r->m);
    // Handed over on success too, so the return value, not an empty list, says whether the test
    // passed.
    if (errores) *errores = r->errores;
    return r->ok;
}

} // namespace app
