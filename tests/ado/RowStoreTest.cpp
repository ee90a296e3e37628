// Packed rows of big results: results built one after another, side by side, copied and moved keep
// every value, whatever room their buffers grew into or took over.
#include "platform/ado/RowStore.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using ado::RowStore;

QByteArray textoDe(int fila, int ronda) { return "CUENTA-" + QByteArray::number(fila * 7 + ronda) + "-X"; }

void llena(RowStore& s, int filas, int ronda) {
    for (int i = 0; i < filas; ++i) {
        const QByteArray t = textoDe(i, ronda);
        s.pushText(t.constData(), size_t(t.size()));
        s.pushInt(qint64(i) * 1000 + ronda);
        if (i % 5 == 0) s.pushNull();
        else s.pushDouble(i + 0.25 * ronda);
        ado::datetext::Parts p;
        p.year = 2025 + ronda;
        p.month = 1 + i % 12;
        p.day = 1 + i % 28;
        p.hour = i % 24;
        p.hasTime = true;
        s.pushDate(p);
    }
}

// The first mismatch, or nothing.
std::optional<std::string> revisa(const RowStore& s, int filas, int ronda) {
    if (s.size() != size_t(filas) * 4) return "size " + std::to_string(s.size());
    for (int i = 0; i < filas; ++i) {
        const size_t c = size_t(i) * 4;
        const QByteArray t = textoDe(i, ronda);
        if (s.text(c) != std::string_view(t.constData(), size_t(t.size()))) return "text of row " + std::to_string(i);
        if (s.value(c + 1).toLongLong() != qint64(i) * 1000 + ronda) return "int of row " + std::to_string(i);
        if (i % 5 == 0 ? s.kind(c + 2) != RowStore::Null : s.value(c + 2).toDouble() != i + 0.25 * ronda)
            return "double of row " + std::to_string(i);
        const QDateTime d = s.value(c + 3).toDateTime();
        if (d.date() != QDate(2025 + ronda, 1 + i % 12, 1 + i % 28) || d.time().hour() != i % 24)
            return "date of row " + std::to_string(i);
    }
    return std::nullopt;
}

TEST(RowStore, BigResultsOneAfterAnotherSideBySideAndCopied) {
    // sizes that grow past a buffer left behind, fall short of it and match it
    const int tamanos[] = {60000, 15000, 90000, 90000, 300, 60000};
    for (int r = 0; r < int(std::size(tamanos)); ++r) {
        RowStore s;
        llena(s, tamanos[r], r);
        s.shrink();
        EXPECT_EQ(revisa(s, tamanos[r], r), std::nullopt) << "round " << r;
    }

    std::optional<RowStore> primero(std::in_place);
    llena(*primero, 70000, 1);
    primero->shrink();
    RowStore segundo; // built while the first is alive
    llena(segundo, 80000, 2);
    RowStore copia = *primero;
    primero.reset(); // its buffers left behind, the copy keeps its own
    RowStore tercero;
    llena(tercero, 75000, 3);
    RowStore movido = std::move(segundo);
    EXPECT_EQ(revisa(copia, 70000, 1), std::nullopt);
    EXPECT_EQ(revisa(movido, 80000, 2), std::nullopt);
    EXPECT_EQ(revisa(tercero, 75000, 3), std::nullopt);
    EXPECT_TRUE(segundo.empty());

    tercero.clear();
    llena(tercero, 20, 4);
    EXPECT_EQ(revisa(tercero, 20, 4), std::nullopt);
}

} // namespace
