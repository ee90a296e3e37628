/*
 * Measures work time as a banked total of finished stretches plus the monotonic time since the
 * current stretch began, and writes the caption from that sum. Play opens the first stretch, Pausa
 * banks it or opens another, Stop banks the last one and fixes the caption, and Tick only redraws.
 * The time-of-day clock supplies nothing but the start and end texts, so changing it cannot alter
 * the count.
 */
#include "news/Cronometro.h"
#include "base/Clock.h"
#include <QElapsedTimer>
#include <memory>

namespace news {

namespace {
const QString kCero = QStringLiteral("00:00:00");
}

Cronometro::Cronometro() {
    setRelojes(nullptr, nullptr);
    Reinicia();
}

void Cronometro::setRelojes(RelojMonotono monotono, RelojHora hora) {
    // The shared pointer makes copies of the function read one and the same started timer, and
    // keeps it alive as long as they exist.
    if (!monotono) {
        auto reloj = std::make_shared<QElapsedTimer>();
        reloj->start();
        monotono = [reloj] { return reloj->elapsed(); };
    }
    if (!hora) hora = [] { return base::Clock::workstationNow().time(); };
    m_monotono = std::move(monotono);
    m_hora = std::move(hora);
}

void Cronometro::Reinicia() {
    m_activo = m_pausado = false;
    m_inicio = m_fin = m_tiempo = kCero;
    m_textoCronometro.clear();
    m_acumulado = 0;
}

void Cronometro::Muestra(const QString& inicio, const QString& fin, const QString& tiempo) {
    Reinicia();
    m_inicio = inicio;
    m_fin = fin;
    m_tiempo = tiempo;
}

void Cronometro::Play() {
    m_inicio = m_hora().toString(QStringLiteral("HH:mm:ss"));
    m_fin = QStringLiteral("...");
    m_activo = true;
    m_pausado = false;
    m_tiempo = kCero;
    m_textoCronometro.clear();
    m_acumulado = 0;
    m_desde = m_monotono();
}

void Cronometro::Stop() {
    if (m_activo) {
        // Transcurrido() looks at both flags, so the total is taken before they are cleared below.
        m_acumulado = Transcurrido();
        // The time worked stays shown, also when the pause ended the blink in its blank phase.
        m_tiempo = Texto(m_acumulado);
    } else if (m_tiempo.isEmpty()) {
        m_tiempo = m_textoCronometro;
    }
    m_fin = m_hora().toString(QStringLiteral("HH:mm:ss"));
    m_activo = m_pausado = false;
}

void Cronometro::Pausa() {
    if (!m_activo) {
        m_pausado = !m_pausado;
        return;
    }
    if (!m_pausado) {
        m_acumulado = Transcurrido();
        m_pausado = true;
    } else {
        m_pausado = false;
        m_desde = m_monotono();
    }
}

void Cronometro::Tick() {
    if (m_pausado) {
        if (!m_tiempo.isEmpty()) {
            m_textoCronometro = m_tiempo;
            m_tiempo.clear();
        } else {
            m_tiempo = m_textoCronometro;
        }
        return;
    }
    if (m_activo) m_tiempo = Texto(Transcurrido());
}

qint64 Cronometro::Transcurrido() const {
    if (!m_activo || m_pausado) return m_acumulado;
    return m_acumulado + (m_monotono() - m_desde);
}

QString Cronometro::Texto(qint64 ms) {
    // Whole seconds, rounded down: 3725999 ms gives 3725 s and "01:02:05". The width of 2 is a
    // minimum, so 100 hours shows as "100:00:00".
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace news
