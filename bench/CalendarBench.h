#pragma once
// The made-up appointments both calendar benchmarks load: the same spread over the six weeks of a
// month view, so that their figures compare.
#include <QDateTime>

#include <random>

namespace bench {

struct Appointment {
    QDateTime start;
    QDateTime end;
    int allDay = 0;
};

// The i-th appointment drawn from rng within the 42 days from `first`: half an hour to three hours
// in office hours, every 40th one a whole-day event of one to three days.
inline Appointment randomAppointment(std::mt19937& rng, const QDate& first, int i) {
    const QDate d = first.addDays(rng() % 42);
    QDateTime s(d, QTime(7 + rng() % 12, (rng() % 4) * 15));
    QDateTime e = s.addSecs(60 * (30 + (rng() % 6) * 30));
    int allDay = 0;
    if (i % 40 == 0) {
        s = QDateTime(d, QTime(0, 0));
        e = s.addDays(1 + rng() % 3);
        allDay = 1;
    }
    return {s, e, allDay};
}

} // namespace bench
