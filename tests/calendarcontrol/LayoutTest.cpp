// Layouts on their own: overlapping items share a column, a full month cell counts what it hides,
// the weekend shares a column, and a right-to-left control mirrors the day view.
#include "TestProvider.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/Layout.h"
#include <gtest/gtest.h>

using namespace calendartest;

namespace {

struct Fixture {
    TestProvider p;
    DataProvider data;
    CalendarModel model;
    CalendarOptions options;
    Fixture() {
        data.setCustomProvider(&p);
        data.setConnectionString(QStringLiteral("Provider=Custom;"));
        data.open();
    }
    void load(const QList<QDate>& days) { model.load(days, {ResourceView{QString(), &data, {}}}); }
};

QDateTime at(int day, int h, int m = 0) { return QDateTime(QDate(2025, 3, 10).addDays(day), QTime(h, m)); }

} // namespace

TEST(Layout, OverlappingItemsShareTheColumnAndOthersTakeItWhole) {
    Fixture f;
    f.p.put(QStringLiteral("A"), at(0, 9), at(0, 11));
    f.p.put(QStringLiteral("B"), at(0, 10), at(0, 12));
    f.p.put(QStringLiteral("C"), at(0, 11), at(0, 12)); // overlaps B only: lane of A
    f.p.put(QStringLiteral("D"), at(0, 14), at(0, 15));
    f.load({QDate(2025, 3, 10)});
    const DayViewLayout L =
        DayViewLayout::compute(QRect(0, 0, 600, 800), {QDate(2025, 3, 10)}, {}, f.model, f.options, 30, LayoutMetrics());
    QHash<QString, QRect> r;
    for (const ItemBox& b : L.timedItems) r.insert(b.event->subject(), b.rect);
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[QStringLiteral("A")].left(), r[QStringLiteral("C")].left());
    EXPECT_LT(r[QStringLiteral("A")].right(), r[QStringLiteral("B")].left());
    EXPECT_NEAR(r[QStringLiteral("A")].width(), r[QStringLiteral("B")].width(), 2);
    EXPECT_GT(r[QStringLiteral("D")].width(), 2 * r[QStringLiteral("A")].width() - 4);
    EXPECT_EQ(r[QStringLiteral("A")].top(), L.contentYOf(QTime(9, 0)));
    EXPECT_EQ(r[QStringLiteral("B")].bottom() + 2, L.contentYOf(QTime(12, 0))); // a pixel apart from the next slot
    EXPECT_EQ(L.timeAtContentY(L.contentYOf(QTime(14, 30)) + 3), QTime(14, 30));

    // Right to left: the hours column moves to the right and the same items mirror.
    const DayViewLayout R = DayViewLayout::compute(QRect(0, 0, 600, 800), {QDate(2025, 3, 10)}, {}, f.model, f.options, 30,
                                                   LayoutMetrics(), true);
    EXPECT_GT(R.timeScale.left(), R.viewport.left());
    for (const ItemBox& b : R.timedItems) EXPECT_EQ(b.rect.right(), 599 - r[b.event->subject()].left());
}

TEST(Layout, AFullMonthCellCountsWhatItHides) {
    Fixture f;
    for (int i = 0; i < 30; ++i)
        f.p.put(QStringLiteral("Tarea %1").arg(i), at(2, 8).addSecs(i * 600), at(2, 8).addSecs(i * 600 + 300));
    f.p.put(QStringLiteral("Congreso"), at(1, 0), at(4, 0), 0, true);
    const QDate first(2025, 2, 24);
    QList<QDate> days;
    for (int i = 0; i < 42; ++i) days << first.addDays(i);
    f.load(days);
    const LayoutMetrics m;
    const MonthViewLayout L = MonthViewLayout::compute(QRect(0, 0, 980, 700), first, 6, f.model, f.options, m);
    EXPECT_EQ(L.weekdayHeaders.size(), 6); // Saturday and Sunday share a column
    EXPECT_EQ(L.weekdayOfHeader.last(), 67);
    const int wed = int(first.daysTo(QDate(2025, 3, 12)));
    const MonthCell& cell = L.cells[wed];
    const int capacity = (cell.rect.bottom() - cell.header.bottom() - 2) / m.barHeight;
    int shown = 0;
    for (const ItemBox& b : L.items)
        if (cell.rect.contains(b.rect.center()) ||
            (b.event->subject() == QStringLiteral("Congreso") && b.rect.intersects(cell.rect)))
            ++shown;
    EXPECT_EQ(shown, capacity);
    EXPECT_EQ(cell.hidden, 31 - capacity);
    EXPECT_FALSE(cell.more.isNull());
    for (const ItemBox& b : L.items) EXPECT_TRUE(L.area.contains(b.rect)) << b.event->subject().toStdString();
    // The weekend cells are half the height of the others.
    const MonthCell& sat = L.cells[5];
    const MonthCell& sun = L.cells[6];
    EXPECT_EQ(sat.rect.left(), sun.rect.left());
    EXPECT_NEAR(sat.rect.height() * 2, L.cells[0].rect.height(), 2);
}

TEST(Layout, TimelineWritesTheDaysHoursUnderTheirHeaders) {
    Fixture f;
    f.p.put(QStringLiteral("Visita"), at(1, 14), at(1, 16));
    QList<QDate> week;
    for (int i = 0; i < 7; ++i) week << QDate(2025, 3, 10).addDays(i);
    f.load(week);
    const LayoutMetrics m;
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        const TimelineLayout L = TimelineLayout::compute(QRect(0, 30, 1008, 600), week, f.model, m, rtl);
        // The hour row lies between the day headers and the items, across the whole width.
        EXPECT_EQ(L.hourScale.top(), L.dayHeaders.first().bottom() + 1);
        EXPECT_EQ(L.hourScale.width(), 1008);
        EXPECT_GE(L.hourScale.height(), m.lineHeight);
        EXPECT_EQ(L.body.top(), L.hourScale.bottom() + 1);
        EXPECT_EQ(L.body.bottom(), 629);
        ASSERT_EQ(L.items.size(), 1);
        EXPECT_GT(L.items.first().rect.top(), L.hourScale.bottom());
        // An hour of the scale falls inside its own day's header, and the item starts at its hour.
        for (int d = 0; d < 7; ++d) {
            const int noon = L.xOf(QDateTime(week[d], QTime(12, 0)));
            EXPECT_TRUE(L.dayHeaders[d].contains(QPoint(noon, L.dayHeaders[d].center().y()))) << d;
        }
        const QRect visita = L.items.first().rect;
        EXPECT_NEAR(L.xOf(at(1, 14)), rtl ? visita.right() : visita.left(), 1);
        EXPECT_EQ(L.xOf(at(9, 0)), -1); // not a shown day
    }
    // Labels every hour when there is room, else every 2, 3, 4, 6 or 12 hours, the same in every day.
    const TimelineLayout L = TimelineLayout::compute(QRect(0, 0, 1008, 600), week, f.model, m); // 6 px an hour
    EXPECT_EQ(L.hourStep(6), 1);
    EXPECT_EQ(L.hourStep(7), 2);
    EXPECT_EQ(L.hourStep(20), 4);
    EXPECT_EQ(L.hourStep(40), 12);
    EXPECT_EQ(L.hourStep(100), 24);
    EXPECT_EQ(TimelineLayout::compute(QRect(0, 0, 7 * 24 * 40, 600), week, f.model, m).hourStep(40), 1);
}
