#pragma once
// The work stopwatch of the news editor: when the work began and ended and how long it took, with
// a pause. The three captions are what the record stores (INICIO, FIN, TIEMPO).
//
// The elapsed time is measured on a monotonic clock (paused stretches left out), not counted in
// ticks: a tick only refreshes the caption (and makes it blink while paused), so a late or missed
// tick never loses time. The clocks are injectable for tests.
#include <QString>
#include <QTime>
#include <functional>

namespace news {

class Cronometro {
public:
    using RelojMonotono = std::function<qint64()>; // milliseconds, never going back
    using RelojHora = std::function<QTime()>; // the workstation's time of day

    Cronometro();
    void setRelojes(RelojMonotono monotono, RelojHora hora);

    // Idle: both flags false, the three captions "00:00:00".
    void Reinicia();
    // Shows a stored record's captions (idle).
    void Muestra(const QString& inicio, const QString& fin, const QString& tiempo);

    // "Play": the start time, "..." as the end, and the count from "00:00:00".
    void Play();
    // "Stop": the end time; the elapsed time stays shown.
    void Stop();
    // "Pausa": pauses or resumes the count.
    void Pausa();
    // The one-second tick: refreshes the count, or blinks while paused.
    void Tick();

    bool Activo() const { return m_activo; }
    bool Pausado() const { return m_pausado; }
    QString Inicio() const { return m_inicio; }
    QString Fin() const { return m_fin; }
    QString Tiempo() const { return m_tiempo; } // the caption as shown (empty in a blink's blank phase)
    // The elapsed time, measured.
    qint64 Transcurrido() const;

    // "hh:mm:ss" of a span; hours go on past 24.
    static QString Texto(qint64 ms);

private:
    RelojMonotono m_monotono;
    RelojHora m_hora;
    bool m_activo = false, m_pausado = false;
    QString m_inicio, m_fin, m_tiempo;
    QString m_textoCronometro; // the caption kept while it blinks
    qint64 m_acumulado = 0; // measured before the current running stretch
    qint64 m_desde = 0; // the start of the current running stretch
};

} // namespace news
