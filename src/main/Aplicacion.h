#pragma once
// The program's application object. Every handler deals with its own errors; one that still lets
// an error out of an event (a fault of ours) is told to the operator and written to the error log
// here, and the program goes on, instead of the run time ending the program and losing the
// operator's work. main() runs on it; the whole program's tests run on it too.
#include "base/Cede.h"
#include "base/Dialogs.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModGlobalErrores.h"

#include <QApplication>
#include <deque>
#include <exception>

namespace agenda_main {

class Aplicacion : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receptor, QEvent* evento) override {
        try {
            return QApplication::notify(receptor, evento);
        } catch (const base::VbError& e) {
            avisa(base::VbError(e.Number(), data::OcultaClaves(e.Description()), e.Source()));
        } catch (const std::exception& e) {
            avisa(base::VbError(440, data::OcultaClaves(QString::fromUtf8(e.what()))));
        } catch (...) {
            avisa(base::VbError(440, QStringLiteral("Error desconocido")));
        }
        return false;
    }

private:
    // The failure is told once the work that failed has stopped (its error left the event that
    // ran it). While its box is open the gate stays closed: the work queued behind the failure
    // (the rest of the deferred tasks, the held timers, a window's close put off) runs after the
    // box, never inside it, where a window that deletes itself on close could take the box with
    // it. A failure that comes while a box is open waits for it: each gets its own box and its own
    // line in the error log.
    void avisa(const base::VbError& e) {
        m_porAvisar.push_back(e);
        if (m_avisando) return;
        m_avisando = true;
        while (!m_porAvisar.empty()) {
            const base::VbError falla = m_porAvisar.front();
            m_porAvisar.pop_front();
            try {
                const base::Compuerta::Cierre cierre;
                ModGlobal::AvisoError(falla, base::vb::OKOnly | base::vb::Critical, QStringLiteral("agenda"));
            } catch (...) {
            }
        }
        m_avisando = false;
    }

    std::deque<base::VbError> m_porAvisar;
    bool m_avisando = false;
};

} // namespace agenda_main
