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
// What must wait for the running action to be over (a window the operator asked to close
// meanwhile) is handed to AlTerminar: it runs once no action is running any more, outside it.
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
    // Runs `f` once no action is running: from the event loop after the running one ends (never
    // inside a later one), or from the event loop at once when none runs. `contexto`, when given,
    // drops the call if that object is gone by then.
    static void AlTerminar(std::function<void()> f, QObject* contexto = nullptr);

private:
    bool m_tomada;
};

} // namespace base
