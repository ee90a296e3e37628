#pragma once
// Another workstation holds the company file's write lock for a while, as one saving on it would:
// taken on its own connection before the constructor returns, and let go from another thread
// after `rato`, whatever the program is doing on this one then (waiting for it, its busy message).
//
//   testsupport::CerrojoUnRato otro(dbs->company(), std::chrono::milliseconds(1500));
//   editor->GrabaNovedad();   // waits for the lock, then saves
//   otro.suelta();            // before the test uses that connection again
#include <chrono>
#include <future>
#include <sqlite3.h>
#include <thread>

namespace testsupport {

class CerrojoUnRato {
public:
    // `otra` is a connection the test does not use until suelta(): the other thread uses it.
    CerrojoUnRato(sqlite3* otra, std::chrono::milliseconds rato) {
        std::promise<bool> tomado;
        auto listo = tomado.get_future();
        m_hilo = std::thread([otra, rato, &tomado] {
            const bool ok = sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            tomado.set_value(ok);
            if (!ok) return;
            std::this_thread::sleep_for(rato);
            sqlite3_exec(otra, "COMMIT", nullptr, nullptr, nullptr);
        });
        m_tomado = listo.get();
    }
    ~CerrojoUnRato() { suelta(); }
    CerrojoUnRato(const CerrojoUnRato&) = delete;
    CerrojoUnRato& operator=(const CerrojoUnRato&) = delete;

    bool tomado() const { return m_tomado; }
    // Waits until the lock is let go.
    void suelta() {
        if (m_hilo.joinable()) m_hilo.join();
    }

private:
    std::thread m_hilo;
    bool m_tomado = false;
};

} // namespace testsupport
