#pragma once
// Ends a freeze: while armed, every few seconds it runs `rescate` on the event loop (a call posted to
// an object of its own, which the gate lets through as it does a window the operation shows) and
// marks the case frozen. A rescue closes what waits for the
// operator (the modal windows, a busy wait), so a test that would wait for ever fails instead.
//
//   testsupport::Vigilante vigilante([] { testsupport::Vigilante::CierraModales(); });
//   ... what should end by itself ...
//   EXPECT_FALSE(vigilante.congelado);
#include "base/Cede.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

class Vigilante {
public:
    explicit Vigilante(std::function<void()> rescate, std::chrono::milliseconds cada = std::chrono::seconds(15))
        : m_admitido(&m_receptor), m_hilo([this, cada, rescate = std::move(rescate)] {
              std::unique_lock<std::mutex> l(m_m);
              while (!m_fin) {
                  if (m_cv.wait_for(l, cada, [this] { return m_fin; })) break;
                  congelado = true;
                  QMetaObject::invokeMethod(&m_receptor, rescate, Qt::QueuedConnection);
              }
          }) {}
    ~Vigilante() {
        {
            std::lock_guard<std::mutex> l(m_m);
            m_fin = true;
        }
        m_cv.notify_all();
        m_hilo.join();
    }
    Vigilante(const Vigilante&) = delete;
    Vigilante& operator=(const Vigilante&) = delete;

    // The rescue most cases need: every modal window shown is closed.
    static void CierraModales() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isModal() && d->isVisible()) d->reject();
    }

    std::atomic<bool> congelado{false};

private:
    QObject m_receptor;
    base::Compuerta::Admite m_admitido;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_fin = false;
    std::thread m_hilo;
};

} // namespace testsupport
