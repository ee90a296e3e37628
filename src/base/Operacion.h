#pragma once
// One operator action at a time, program-wide. An action that writes (a save, a delete, a
// posting) takes the operation for its whole length; while it runs, another action refuses to
// start instead of running inside it (a key or a click delivered while the first one yields, a
// timer's work):
//
//   void Ventana::Guardar() {
//       base::Operacion op;
//       if (!op) return;            // another action is running
//       ...
//   }
//
// While it runs, the gate (base/Cede.h) holds the operator's input, the program's timers and its
// deferred work.
//
// AlTerminar is the program's one way to defer work to a later turn of the event loop (a list's
// states read after the paint, a window closed once the action is over, an editor's commit after
// its focus moved): the work runs once no action runs and the gate is open, never inside one.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace base {

class Operacion {
public:
    Operacion();
    ~Operacion();
    Operacion(const Operacion&) = delete;
    Operacion& operator=(const Operacion&) = delete;

    // True for the action that runs; false for one asked for while another was running.
    explicit operator bool() const { return m_tomada; }

    // An action is running.
    static bool EnCurso();
    // What an action refused for that reason tells the operator.
    static QString TextoEnCurso() { return QStringLiteral("Hay una operación en curso: espere a que termine."); }
    // Runs `f` on a later turn of the event loop, once the gate is open: after the running action
    // ends (never inside a later one), or on the next turn when none runs. `contexto`, when
    // given, drops the call if that object is gone by then.
    static void AlTerminar(std::function<void()> f, QObject* contexto = nullptr);

private:
    bool m_tomada;
};

} // namespace base
