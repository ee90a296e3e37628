#pragma once
// Scripted operator dialogs where the operator takes a while over one question: when the program
// asks it (a message box whose title or text holds `pieza`), `alPreguntar` runs once and the box's
// own event loop goes on for `ms`, as a real box's would while the operator reads it; then the
// question is answered from the script as usual.
//
//   auto* p = new testsupport::PreguntaLeida(QStringLiteral("Cambiar Usuario"), 1500);
//   auto previas = base::setDialogs(std::unique_ptr<base::Dialogs>(p));
//   ... the action that asks ...
//   base::setDialogs(std::move(previas));
#include "base/ScriptedDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <utility>

namespace testsupport {

// The event loop runs for `ms`, as it does while a modal box waits for the operator.
inline void BombeaUnRato(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class PreguntaLeida : public base::ScriptedDialogs {
public:
    PreguntaLeida(QString pieza, int ms) : m_pieza(std::move(pieza)), m_ms(ms) {}

    std::function<void()> alPreguntar;
    int leidas = 0;

    int MsgBox(const QString& texto, int flags, const QString& titulo) override {
        if (titulo.contains(m_pieza) || texto.contains(m_pieza)) {
            ++leidas;
            if (auto f = std::exchange(alPreguntar, nullptr)) f();
            BombeaUnRato(m_ms);
        }
        return ScriptedDialogs::MsgBox(texto, flags, titulo);
    }

private:
    QString m_pieza;
    int m_ms;
};

} // namespace testsupport
