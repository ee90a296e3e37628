#pragma once
// What the operator sees while the database is busy: a statement waits for a lock another
// workstation holds. The busy cursor shows at once; after a few seconds a message says so, with
// "Cancelar", which gives the wait up (the statement fails, its transaction is undone and the
// operation says that nothing was saved). The wait never lasts longer than the command time-out.
// Meanwhile the window system runs under the gate (base/Cede.h), so the windows paint; the program's
// timers and deferred work wait for the operation's end, and what a paint asks of the waiting
// connection is refused at once by the data layer. Nothing the operator does reaches the program
// during the wait: before the message shows, keys and clicks stay queued; while it shows, only the
// message (and a box the operation opens) takes them. A window the operator closes meanwhile is
// closed once the operation is over, and the message says so.
//
// A wait that ended without the lock (given up or timed out) also ends the operation's next ones:
// until the operation is over (base::Operacion; for work outside one, until the window's events
// run again), a statement that meets the lock gives up at once, so an operation of several
// statements is not waited for once per statement, not even after a message it shows meanwhile.
#include "base/Cede.h"
#include "platform/ado/BusyWait.h"

#include <QPointer>
#include <QString>
#include <memory>

class QDialog;
class QEvent;
class QLabel;
class QObject;
class QWidget;

namespace app {

class EsperaBaseOcupada : public ado::BusyWatcher {
public:
    EsperaBaseOcupada();
    ~EsperaBaseOcupada() override;
    EsperaBaseOcupada(const EsperaBaseOcupada&) = delete;
    EsperaBaseOcupada& operator=(const EsperaBaseOcupada&) = delete;

    bool waiting(qint64 esperadoMs, qint64 limiteMs) override;
    void ended(bool obtenido) override;
    void pause(int ms) override;
    // SQL Server waits for its locks itself: its lock time-out ends the operation as a wait here does.
    void lockTimedOut() override;
    bool givenUp() const override { return m_rendida; }

    // After how long the message shows (3 s).
    static constexpr qint64 kDemoraAviso = 3000;
    static QString TextoAviso() { return QStringLiteral("La base de datos está ocupada por otro puesto. Esperando..."); }

    // The message while it shows (null otherwise), and "Cancelar" pressed on it.
    QDialog* Aviso() const { return m_aviso; }
    void Cancelar() { m_cancelado = true; }
    // A wait ended without the lock and its operation is not over yet.
    bool Rendida() const { return m_rendida; }
    // The line the message adds once the operator asked to close a window during the wait.
    static QString TextoCierre() { return QStringLiteral("La ventana se cerrará cuando termine la operación."); }

protected:
    // Runs the window system for `ms` under the gate (user input only once the message shows, and
    // for it alone: before, a click would start another operation on the waiting window).
    virtual void atiendeEventos(int ms);

private:
    void muestraAviso(qint64 esperadoMs, qint64 limiteMs);
    static QString textoDetalle(qint64 esperadoMs, qint64 limiteMs);
    void cierraAviso();
    void rendida();

    bool m_enCurso = false;
    bool m_enPaso = false;
    bool m_cancelado = false;
    bool m_rendida = false; // a wait ended without the lock; cleared when the operation is over
    std::unique_ptr<QObject> m_contexto; // of the clearing, so it dies with the watcher
    int m_anidadas = 0; // waits of other connections begun during a step: given up at once
    QPointer<QDialog> m_aviso;
    QPointer<QLabel> m_detalle;
    std::unique_ptr<base::Compuerta::Admite> m_admitido; // the message, while it shows
};

} // namespace app
