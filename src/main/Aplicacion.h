#pragma once
// The program's application object. Every handler deals with its own errors; one that still lets
// an error out of an event (a fault of ours) is told to the operator and written to the error log
// here, and the program goes on, instead of the run time ending the program and losing the
// operator's work. main() runs on it; the whole program's tests run on it too.
#include "base/Cede.h"
#include "base/Clock.h"
#include "base/Paths.h"
#include "base/Reloj.h"
#include "base/Dialogs.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModGlobalErrores.h"

#include <QApplication>
#include <QElapsedTimer>
#include <deque>
#include <optional>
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
    // line in the error log. The same failure again soon after its box (a timer that fails at each
    // tick) opens no box of its own: it is counted until it stops, and the error log says how many
    // times it came.
    void avisa(const base::VbError& e) {
        if (m_ultima && igual(*m_ultima, e) && (m_mostrando || m_desde.elapsed() < kRepeticion)) {
            ++m_repeticiones;
            m_desde.start();
            if (!m_mostrando) cuentaHastaQuePare();
            return;
        }
        m_porAvisar.push_back(e);
        if (m_avisando) return;
        m_avisando = true;
        while (!m_porAvisar.empty()) {
            const base::VbError falla = m_porAvisar.front();
            m_porAvisar.pop_front();
            anotaRepeticiones();
            m_ultima = falla;
            m_mostrando = true;
            try {
                const base::Compuerta::Cierre cierre;
                ModGlobal::AvisoError(falla, base::vb::OKOnly | base::vb::Critical, QStringLiteral("agenda"));
            } catch (...) {
            }
            m_mostrando = false;
            m_desde.start();
            if (m_repeticiones > 0) cuentaHastaQuePare();
        }
        m_avisando = false;
    }

    static bool igual(const base::VbError& a, const base::VbError& b) {
        return a.Number() == b.Number() && a.Description() == b.Description() && a.Source() == b.Source();
    }

    // The repetitions stop once the failure has not come for a while: the error log gets one line
    // with their count.
    void cuentaHastaQuePare() {
        if (!m_pausa) {
            m_pausa = new base::Reloj(this);
            m_pausa->setSingleShot(true);
            QObject::connect(m_pausa, &base::Reloj::timeout, this, [this] { anotaRepeticiones(); });
        }
        m_pausa->start(kRepeticion);
    }

    void anotaRepeticiones() {
        if (m_pausa) m_pausa->stop();
        if (m_repeticiones == 0 || !m_ultima) return;
        const QString mensaje = data::errlog::MensajeError(*m_ultima) + QStringLiteral(" (se repitió ") +
                                QString::number(m_repeticiones) + QStringLiteral(" veces más)");
        m_repeticiones = 0;
        data::errlog::AnexaLinea(base::findFileNoCase(base::dataDir(), QStringLiteral("QZERR.LOG")),
                                 data::errlog::LineaLog(base::Clock::workstationNow(), QString(), mensaje, 0));
    }

    static constexpr int kRepeticion = 2000; // ms without the failure: it has stopped

    std::deque<base::VbError> m_porAvisar;
    bool m_avisando = false;
    std::optional<base::VbError> m_ultima; // the failure last told
    bool m_mostrando = false; // its box is open
    QElapsedTimer m_desde; // since it was answered or last came again
    int m_repeticiones = 0;
    base::Reloj* m_pausa = nullptr;
};

} // namespace agenda_main
