// The control over a provider: events show where they belong in every view, drags ask the page's
// permission before the provider is handed the change, refused or failed changes leave the
// appointment where it was, and the notifications carry what the page needs.
#include "TestProvider.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "support/TestSupport.h"
#include "base/Clock.h"
#include "base/Cede.h"
#include "base/Operacion.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace calendartest;

namespace {

// Drives CalendarControl with synthetic mouse and key events over a TestProvider that logs the
// calls it gets. A test usually stores events with p.put, calls show to load a view, finds an
// event with item and its box with itemRect, then acts on that box. The handler set up by the
// fixture notes each requested edit and may refuse it before the provider is written to. Tests
// then compare three things: the operation codes, the provider's log and stored events, and what
// the view shows. Days are counted from this Monday, so day 1 is Tuesday 11 March 2025.
const QDate kMonday(2025, 3, 10);

// at(3, 16, 30) is Thursday 13 March 2025 at 16:30.
QDateTime at(int day, int h, int m = 0) { return QDateTime(kMonday.addDays(day), QTime(h, m)); }

// Follows Qt's convention: a move names no button as its cause but lists the one held, and a
// release lists none as still held. sendEvent delivers before it returns, so results can be
// checked on the next line.
void mouse(QWidget* w, QEvent::Type type, const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier,
           Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                  mods);
    QCoreApplication::sendEvent(w, &e);
}

// The halfway move lets the drag get under way before the pointer reaches its target.
void drag(QWidget* w, const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(w, QEvent::MouseButtonPress, from, mods);
    mouse(w, QEvent::MouseMove, from + (to - from) / 2, mods);
    mouse(w, QEvent::MouseMove, to, mods);
    mouse(w, QEvent::MouseButtonRelease, to, mods);
}

// Sends the press only. The text matters where typing opens the in-place editor, which takes it as
// its first content.
void key(QWidget* w, int k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(w, &e);
}

class ControlTest : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        // Fixes the present at Tuesday 08:00, so nothing depends on the day the tests run.
        base::Clock::setWorkstationNow(at(1, 8, 0));
        c = std::make_unique<CalendarControl>();
        c->resize(1000, 700);
        c->setCustomProvider(&p);
        c->dataProvider()->setConnectionString(QStringLiteral("Provider=Custom;DSN=empresa"));
        // The provider and its connection string must be in place before the source is opened.
        ASSERT_TRUE(c->dataProvider()->open());
        connect();
    }
    void connect() {
        // Runs while the control is still waiting for an answer, so it can note how many writes
        // the provider has had so far. Setting *cancel refuses the edit.
        QObject::connect(c.get(), &CalendarControl::editOperationRequested, c.get(),
                         [this](const EditOperation& op, bool* cancel) {
                             ops << op.code;
                             writesBeforePermission = int(p.writes().size());
                             opEvents = op.events;
                             // Taken now because the state may change once the edit goes ahead: a
                             // dragged occurrence becomes an exception.
                             opFirstState = op.events.isEmpty() ? -1 : op.events.first()->recurrenceState();
                             if (refuse) *cancel = true;
                         });
    }
    // p.put goes straight to the provider, so the explicit populate is what makes the control load
    // events added since the last view.
    void show(int view, const QDate& day) {
        c->activeView().showDay(day);
        c->setViewType(view);
        c->populate();
    }
    // Returns the first match in the model, or null if there is none. For a series that is just
    // one of its occurrences, and where two events share a subject it is whichever is listed
    // first.
    EventPtr item(const QString& subject) const {
        for (const EventPtr& e : c->model().items(0))
            if (e->subject() == subject) return e;
        return nullptr;
    }
    // Declared before the control so that it is destroyed after it; the control holds a pointer to
    // it.
    TestProvider p;
    std::unique_ptr<CalendarControl> c;
    QList<int> ops;
    EventList opEvents;
    int opFirstState = -1;
    int writesBeforePermission = -1; // what the provider had been handed when the page was asked
    bool refuse = false;
};

} // namespace

TEST_F(ControlTest, ProviderEventsShowAtTheirPlaceInEveryView) {
    p.put(QStringLiteral("Reunión"), at(1, 10), at(1, 11));
    // The end is exclusive: midnight at the start of Friday means the last day covered is
    // Thursday, hence columns 2 and 3 below.
    p.put(QStringLiteral("Feria"), at(2, 0), at(4, 0), 6, true);
    p.put(QStringLiteral("Viaje"), at(3, 18), at(5, 9)); // a timed item over three days

    show(DayView, kMonday.addDays(1));
    EXPECT_EQ(c->activeView().dayCount(), 1);
    const QRect r = c->itemRect(item(QStringLiteral("Reunión")));
    ASSERT_FALSE(r.isNull());
    const DayViewLayout& L = c->dayLayout();
    // Layout positions are measured from the top of the scrolled content. Adding the viewport's
    // top and subtracting the scroll turns them into widget coordinates, which itemRect returns.
    EXPECT_EQ(r.top(), L.viewport.top() + L.contentYOf(QTime(10, 0)) - c->dayViewScroll());
    // A slot is half an hour, so the one-hour visit takes two, give or take the border pixels.
    EXPECT_NEAR(r.height(), 2 * L.slotHeight, 2);
    EXPECT_EQ(c->activeView().hitTest(r.center()).event->subject(), QStringLiteral("Reunión"));

    show(WorkWeekView, kMonday.addDays(1));
    ASSERT_EQ(c->activeView().dayCount(), 5);
    EXPECT_EQ(c->activeView().day(0), kMonday);
    const DayViewLayout& W = c->dayLayout();
    const QRect feria = c->itemRect(item(QStringLiteral("Feria")));
    EXPECT_TRUE(W.allDayArea.contains(feria.center()));
    // The points lie three pixels inside the bar, so a margin at its edge cannot put them in the
    // neighbouring column.
    EXPECT_EQ(W.columnAt(feria.left() + 3), 2); // Wednesday to Thursday
    EXPECT_EQ(W.columnAt(feria.right() - 3), 3);
    const QRect viaje = c->itemRect(item(QStringLiteral("Viaje")));
    EXPECT_TRUE(W.allDayArea.contains(viaje.center())); // longer than a day: in the all-day area
    EXPECT_EQ(W.columnAt(viaje.left() + 3), 3);
    // The trip ends on Saturday, which this view lacks, so its bar stops in Friday's column.
    EXPECT_EQ(W.columnAt(viaje.right() - 3), 4);

    show(WeekView, kMonday.addDays(1));
    EXPECT_EQ(c->activeView().dayCount(), 7);
    const QRect wr = c->itemRect(item(QStringLiteral("Reunión")));
    EXPECT_EQ(c->weekLayout().cellAt(wr.center()), 1);

    show(MonthView, kMonday.addDays(1));
    // 1 March 2025 is a Saturday, so the grid begins on the Monday before it, 24 February, and
    // runs for six weeks of seven days.
    EXPECT_EQ(c->activeView().day(0), QDate(2025, 2, 24));
    EXPECT_EQ(c->activeView().dayCount(), 42);
    const MonthViewLayout& M = c->monthLayout();
    EXPECT_EQ(M.cells[M.cellAt(c->itemRect(item(QStringLiteral("Reunión"))).center())].date, kMonday.addDays(1));
    EXPECT_EQ(c->activeView().hitTest(c->itemRect(item(QStringLiteral("Viaje"))).center()).event->subject(),
              QStringLiteral("Viaje"));
    // The multi-day bar spans Wednesday and Thursday in one piece.
    int bars = 0;
    for (const ItemBox& b : M.items)
        if (b.event->subject() == QStringLiteral("Feria")) {
            ++bars;
            EXPECT_EQ(M.cells[M.cellAt(b.rect.topLeft() + QPoint(3, 3))].date, kMonday.addDays(2));
            EXPECT_EQ(M.cells[M.cellAt(b.rect.topRight() + QPoint(-3, 3))].date, kMonday.addDays(3));
        }
    EXPECT_EQ(bars, 1);

    // The timeline puts an item where its start falls on the week's time axis.
    show(TimelineView, kMonday.addDays(1));
    const TimelineLayout& T = c->timelineLayout();
    for (const char* s : {"Reunión", "Viaje"}) {
        const EventPtr e = item(QString::fromUtf8(s));
        const QRect tr = c->itemRect(e);
        ASSERT_FALSE(tr.isNull()) << s;
        // A week has 10080 minutes, so across about 1000 pixels each pixel is worth some ten
        // minutes. The quarter of an hour allows for that rounding.
        EXPECT_LE(qAbs(T.timeAt(tr.left()).secsTo(e->startTime())), 15 * 60) << s;
        EXPECT_EQ(c->activeView().hitTest(tr.center()).event, e) << s;
    }
    // Its hour row carries written hours in every day.
    const QImage img = c->grab().toImage();
    // Counts dark pixels in the hour row under each day header. A day whose hours were not drawn
    // would leave next to none.
    for (const QRect& h : T.dayHeaders) {
        int ink = 0;
        for (int x = h.left() + 1; x < h.right(); ++x)
            for (int y = T.hourScale.top() + 1; y < T.hourScale.bottom(); ++y) ink += qGray(img.pixel(x, y)) < 140;
        EXPECT_GT(ink, 20) << h.left();
    }
}

TEST_F(ControlTest, DragMoveAsksPermissionThenHandsTheProviderTheChangedEvent) {
    const int id = p.put(QStringLiteral("Visita"), at(1, 10), at(1, 11));
    show(DayView, kMonday.addDays(1));
    c->scrollDayViewTo(QTime(8, 0));
    const QRect r = c->itemRect(item(QStringLiteral("Visita")));
    // Four slots of half an hour.
    const int twoHours = 4 * c->dayLayout().slotHeight;
    // Drops the calls made while loading, so the log holds only what the drag causes.
    p.log.clear();
    drag(c.get(), r.center(), r.center() + QPoint(0, twoHours));
    EXPECT_EQ(ops, QList<int>{EditDragMove});
    EXPECT_EQ(writesBeforePermission, 0); // asked first, handed after
    ASSERT_EQ(opEvents.size(), 1);
    EXPECT_EQ(opEvents.first()->id(), id);
    EXPECT_EQ(p.writes(), QStringList{QStringLiteral("update event %1").arg(id)});
    EXPECT_EQ(p.storedEvent(id)->startTime(), at(1, 12));
    EXPECT_EQ(p.storedEvent(id)->endTime(), at(1, 13));
    // The view shows it at its new place.
    EXPECT_EQ(c->itemRect(item(QStringLiteral("Visita"))).top(), r.top() + twoHours);
}

TEST_F(ControlTest, RefusedPermissionLeavesTheEventWhereItWas) {
    const int id = p.put(QStringLiteral("Visita"), at(1, 10), at(1, 11));
    show(DayView, kMonday.addDays(1));
    const QRect r = c->itemRect(item(QStringLiteral("Visita")));
    refuse = true;
    p.log.clear();
    drag(c.get(), r.center(), r.center() + QPoint(0, 4 * c->dayLayout().slotHeight));
    EXPECT_EQ(ops, QList<int>{EditDragMove});
    EXPECT_TRUE(p.writes().isEmpty());
    EXPECT_EQ(p.storedEvent(id)->startTime(), at(1, 10));
    // The whole box is compared, so neither its position nor its size may keep a trace of the
    // abandoned drag.
    EXPECT_EQ(c->itemRect(item(QStringLiteral("Visita"))), r);
    EXPECT_EQ(item(QStringLiteral("Visita"))->startTime(), at(1, 10));
}

TEST_F(ControlTest, ResizeCopyAndMoveToAnotherDayUseTheirOperationCodes) {
    const int id = p.put(QStringLiteral("Visita"), at(1, 10), at(1, 11));
    show(WorkWeekView, kMonday.addDays(1));
    c->scrollDayViewTo(QTime(8, 0));
    const int slot = c->dayLayout().slotHeight;
    // Where the press lands decides the edit: near the bottom edge it resizes, at the centre it
    // moves, or copies with Ctrl. The box is read again after the resize because its centre has
    // changed.
    QRect r = c->itemRect(item(QStringLiteral("Visita")));
    // Resize the end by one hour.
    drag(c.get(), QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), r.bottom() - 1 + 2 * slot));
    EXPECT_EQ(ops.last(), EditResizeEnd);
    EXPECT_EQ(p.storedEvent(id)->endTime(), at(1, 12));
    EXPECT_EQ(p.storedEvent(id)->startTime(), at(1, 10));
    // Copy with Ctrl to Thursday: a new event, the original stays.
    r = c->itemRect(item(QStringLiteral("Visita")));
    // The distance between the Tuesday and Thursday columns, so the drag changes the day and keeps
    // the hour.
    const int dx = c->dayLayout().columns[3].x - c->dayLayout().columns[1].x;
    p.log.clear();
    drag(c.get(), r.center(), r.center() + QPoint(dx, 0), Qt::ControlModifier);
    EXPECT_EQ(ops.last(), EditDragCopy);
    EXPECT_EQ(p.writes(), QStringList{QStringLiteral("create event")});
    EXPECT_EQ(p.eventCount(), 2);
    EXPECT_EQ(p.storedEvent(id)->startTime(), at(1, 10));
    bool copied = false;
    // The copy runs from 10 to 12, not to 11, because it takes the length left by the resize.
    for (const EventPtr& e : p.storedEvents())
        if (e->id() != id)
            copied = e->startTime() == at(3, 10) && e->endTime() == at(3, 12) && e->subject() == QStringLiteral("Visita");
    EXPECT_TRUE(copied);
}

TEST_F(ControlTest, DraggingAnOccurrenceStoresAnExceptionAndLeavesTheSeries) {
    EventPtr m = CalendarEvent::create();
    m->setSubject(QStringLiteral("Diaria"));
    m->setStartTime(at(0, 9));
    m->setEndTime(at(0, 10));
    PatternPtr pat = m->makeRecurring();
    pat->setRecurrenceType(RecurrenceDaily);
    pat->setEndMethod(EndAfterOccurrences);
    // Five daily occurrences from Monday fill the work week exactly, so each column shows one.
    pat->setEndAfterOccurrences(5);
    m->updateRecurrence(pat);
    ASSERT_TRUE(c->dataProvider()->addEvent(m));
    // The order matters: the pattern is created before the master event, and is updated once the
    // master has been stored.
    EXPECT_EQ(p.writes(), (QStringList{QStringLiteral("create pattern"), QStringLiteral("create event"),
                                       QStringLiteral("update pattern 1")}));
    show(WorkWeekView, kMonday);
    c->scrollDayViewTo(QTime(8, 0));
    int shown = 0;
    for (const ItemBox& b : c->dayLayout().timedItems)
        if (b.event->subject() == QStringLiteral("Diaria")) ++shown;
    EXPECT_EQ(shown, 5);
    // Move Wednesday's occurrence one hour later.
    QRect r;
    // Boxes in timedItems use content coordinates, while the mouse needs widget ones, so the
    // scroll is taken off and the viewport's top added.
    for (const ItemBox& b : c->dayLayout().timedItems)
        if (b.event->startTime() == at(2, 9)) r = b.rect.translated(0, c->dayLayout().viewport.top() - c->dayViewScroll());
    ASSERT_FALSE(r.isNull());
    p.log.clear();
    drag(c.get(), r.center(), r.center() + QPoint(0, 2 * c->dayLayout().slotHeight));
    EXPECT_EQ(ops.last(), EditDragMove);
    // The page is asked about the occurrence itself; the exception is made only after it agrees.
    EXPECT_EQ(opFirstState, RecurrenceOccurrence);
    // One new event is the only write, so neither the master nor the pattern is touched.
    EXPECT_EQ(p.writes(), QStringList{QStringLiteral("create event")});
    EventPtr exc;
    for (const EventPtr& e : p.storedEvents())
        if (e->recurrenceState() == RecurrenceException) exc = e;
    ASSERT_TRUE(exc);
    EXPECT_EQ(exc->recurrencePatternId(), m->recurrencePatternId());
    // The original start tells which occurrence the exception replaces. Without it the series
    // would still show 9:00 on Wednesday beside the moved item.
    EXPECT_EQ(exc->exceptionStartOrig(), at(2, 9));
    EXPECT_EQ(exc->startTime(), at(2, 10));
    QList<QDateTime> starts;
    for (const ItemBox& b : c->dayLayout().timedItems) starts << b.event->startTime();
    std::sort(starts.begin(), starts.end());
    // Wednesday appears once, at 10, and the other four days keep their 9:00 start.
    EXPECT_EQ(starts, (QList<QDateTime>{at(0, 9), at(1, 9), at(2, 10), at(3, 9), at(4, 9)}));

    // Deleting the series sends the master, its exception and the pattern away.
    p.log.clear();
    // Any occurrence leads to the master, so it does not matter which one item returns.
    ASSERT_TRUE(c->dataProvider()->deleteEvent(item(QStringLiteral("Diaria"))->masterEvent()));
    // The events go first and the pattern they refer to goes last.
    EXPECT_EQ(p.writes(),
              (QStringList{QStringLiteral("delete event %1").arg(m->id()), QStringLiteral("delete event %1").arg(exc->id()),
                           QStringLiteral("delete pattern %1").arg(m->recurrencePatternId())}));
    EXPECT_EQ(p.eventCount(), 0);
    EXPECT_EQ(p.patternCount(), 0);
}

TEST_F(ControlTest, AChangeTheProviderRefusesIsReportedAndUndone) {
    const int id = p.put(QStringLiteral("Visita"), at(1, 10), at(1, 11));
    show(DayView, kMonday.addDays(1));
    const QRect r = c->itemRect(item(QStringLiteral("Visita")));
    // The page still gives its permission here; it is the write after it that fails.
    p.refuseWrites = true;
    int failures = 0;
    QObject::connect(c.get(), &CalendarControl::providerRequestFailed, c.get(), [&] { ++failures; });
    drag(c.get(), r.center(), r.center() + QPoint(0, 4 * c->dayLayout().slotHeight));
    EXPECT_EQ(failures, 1);
    // The user gets one message for the failed drag, and the signal above fires once as well.
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions().first().prompt.startsWith(QStringLiteral("No se pudo guardar")));
    // The store, the event in the model and the drawn box are checked separately, since the
    // control could restore one and leave another changed.
    EXPECT_EQ(p.storedEvent(id)->startTime(), at(1, 10));
    EXPECT_EQ(item(QStringLiteral("Visita"))->startTime(), at(1, 10));
    EXPECT_EQ(c->itemRect(item(QStringLiteral("Visita"))), r);
}

TEST_F(ControlTest, AProviderThatThrowsGivesAnEmptyViewNotACrash) {
    p.put(QStringLiteral("Visita"), at(1, 10), at(1, 11));
    p.throwOnDay = true;
    show(MonthView, kMonday);
    EXPECT_TRUE(c->model().items(0).isEmpty());
    // Grabbing forces a paint, so drawing is tried as well with the days that could not be read.
    EXPECT_FALSE(c->grab().isNull());
    p.throwOnDay = false;
    // Once the provider answers again, an ordinary populate must bring the event back; the failed
    // read may not be kept as an empty day.
    c->populate();
    EXPECT_EQ(c->model().items(0).size(), 1);
}

TEST_F(ControlTest, NotificationsCarryWhatThePageNeeds) {
    p.put(QStringLiteral("Visita"), at(1, 10), at(1, 11));
    show(DayView, kMonday.addDays(1));
    c->scrollDayViewTo(QTime(8, 0));
    const DayViewLayout& L = c->dayLayout();
    // The hours column answers the time-scale hit code; a cell its time.
    const QPoint scale(L.timeScale.center().x(), L.viewport.top() + 5);
    EXPECT_EQ(c->activeView().hitTest(scale).hitCode, Hit::DayViewTimeScale);
    // Pins the number as well as the name, so renumbering the hit codes fails here.
    EXPECT_EQ(Hit::DayViewTimeScale, 4096);
    // Three pixels below the line of 15:00. The hit must answer with the start of the slot, not
    // with the minute under the pointer.
    const QPoint cell(L.columns[0].x + 20, L.viewport.top() + L.contentYOf(QTime(15, 0)) - c->dayViewScroll() + 3);
    const HitTestInfo h = c->activeView().hitTest(cell);
    EXPECT_EQ(h.hitCode, Hit::DayViewCell);
    EXPECT_EQ(h.time, at(1, 15));
    EXPECT_FALSE(h.event);

    int dbl = 0, ctx = 0, sel = 0;
    QList<int> downs;
    QObject::connect(c.get(), &CalendarControl::dblClick, c.get(), [&] { ++dbl; });
    QObject::connect(c.get(), &CalendarControl::contextMenuRequested, c.get(), [&](int, int) { ++ctx; });
    QObject::connect(c.get(), &CalendarControl::selectionChanged, c.get(), [&](int) { ++sel; });
    QObject::connect(c.get(), &CalendarControl::mouseDown, c.get(), [&](int b, int, int, int) { downs << b; });
    mouse(c.get(), QEvent::MouseButtonPress, cell);
    mouse(c.get(), QEvent::MouseButtonRelease, cell);
    EXPECT_EQ(c->activeView().selection().begin, at(1, 15));
    // A plain click selects the one slot it falls in, half an hour long.
    EXPECT_EQ(c->activeView().selection().end, at(1, 15, 30));
    mouse(c.get(), QEvent::MouseButtonDblClick, cell);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(c->activeView().hitTest().time, at(1, 15)); // the last mouse position
    // The menu event is sent by hand, because synthetic button events do not make the window
    // system produce one.
    QContextMenuEvent cm(QContextMenuEvent::Mouse, cell, c->mapToGlobal(cell));
    QCoreApplication::sendEvent(c.get(), &cm);
    EXPECT_EQ(ctx, 1);
    EXPECT_GE(sel, 1);
    // 1 is Qt's value for the left button. value(0) yields 0 on an empty list, so a missing signal
    // fails the check instead of crashing.
    EXPECT_EQ(downs.value(0), 1);

    // Shown days change with the view; the page gets each day's items before they are placed.
    int changed = 0;
    QList<QDate> placed;
    QObject::connect(c.get(), &CalendarControl::viewChanged, c.get(), [&] { ++changed; });
    QObject::connect(c.get(), &CalendarControl::prePopulateDay, c.get(), [&](const QDate& d, EventList* l) {
        placed << d;
        for (const EventPtr& e : *l) {
            // Clearing first keeps the icon from piling up when the same event is offered again.
            // The list holds shared pointers, so the change reaches the event that item finds
            // later.
            e->customIcons().removeAll();
            e->customIcons().add(-1);
        }
    });
    c->setViewType(WeekView);
    EXPECT_GE(changed, 1);
    // Changing the view is enough to offer each of the seven days once, with no populate call from
    // the test.
    EXPECT_EQ(placed.size(), 7);
    EXPECT_EQ(item(QStringLiteral("Visita"))->customIcons().ids(), QList<int>{-1});

    // Day-view cells: the page can change their colour (the lunch hour, say).
    c->setViewType(DayView);
    QList<QDateTime> asked;
    QObject::connect(c.get(), &CalendarControl::beforeDrawDayViewCell, c.get(), [&](DayViewCell* cellInfo) {
        asked << cellInfo->beginTime;
        // The handler edits the cell description before the cell is painted, so the colour shows
        // in the same grab.
        if (cellInfo->beginTime.time() == QTime(13, 0)) cellInfo->background = QColor(198, 198, 198);
    });
    const QImage img = c->grab().toImage();
    EXPECT_TRUE(asked.contains(at(1, 13)));
    // Half a slot below the line of 13:00 and close to the column's right edge, clear of the grid
    // lines and of the visit at 10.
    const int y13 = L.viewport.top() + L.contentYOf(QTime(13, 0)) - c->dayViewScroll() + L.slotHeight / 2;
    EXPECT_EQ(QColor(img.pixel(L.columns[0].x + L.columns[0].width - 4, y13)), QColor(198, 198, 198));
}

TEST_F(ControlTest, TooltipTextComesFromThePageWhenAsked) {
    p.put(QStringLiteral("Visita"), at(1, 10), at(1, 11));
    show(DayView, kMonday.addDays(1));
    const EventPtr e = item(QStringLiteral("Visita"));
    EXPECT_TRUE(c->eventToolTip(e).contains(QStringLiteral("Visita")));
    QObject::connect(c.get(), &CalendarControl::itemTextRequested, c.get(),
                     [](int kind, QString* text, const ItemTextContext& ctx, int) {
                         if (kind == ItemText::EventToolTip) *text = QStringLiteral("ID = [%1]").arg(ctx.event->id());
                     });
    // The handler is already connected, yet the default text stays: the page is asked only for the
    // kinds whose flag is set.
    EXPECT_FALSE(c->eventToolTip(e).startsWith(QStringLiteral("ID = ["))); // not asked for
    c->setAskItemTextFlag(ItemText::EventToolTip, true);
    EXPECT_EQ(c->eventToolTip(e), QStringLiteral("ID = [%1]").arg(e->id()));
}

TEST_F(ControlTest, InPlaceCreationAsksFirstAndStoresTheTypedSubject) {
    show(DayView, kMonday.addDays(1));
    // The last argument is the schedule, which the new event must carry as its scheduleId.
    c->activeView().setSelection(at(1, 14), at(1, 15), false, 3);
    refuse = true;
    key(c.get(), Qt::Key_R, QStringLiteral("R"));
    EXPECT_EQ(ops, QList<int>{EditInPlaceCreate});
    // After a refusal no editor may open, so the typed letter has nowhere to go.
    EXPECT_FALSE(c->findChild<QLineEdit*>());
    refuse = false;
    // The same key now opens the editor, and the letter that opened it is kept as its first text.
    key(c.get(), Qt::Key_R, QStringLiteral("R"));
    QLineEdit* ed = c->findChild<QLineEdit*>();
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->text(), QStringLiteral("R"));
    ed->setText(QStringLiteral("Revisar presupuesto"));
    // Emits the signal of the Enter key directly, which commits the text.
    emit ed->returnPressed();
    ASSERT_EQ(p.eventCount(), 1);
    const EventPtr e = p.storedEvents().first();
    EXPECT_EQ(e->subject(), QStringLiteral("Revisar presupuesto"));
    EXPECT_EQ(e->startTime(), at(1, 14));
    EXPECT_EQ(e->endTime(), at(1, 15));
    EXPECT_EQ(e->scheduleId(), 3);
    EXPECT_EQ(e->busyStatus(), BusyBusy);
    // The new event is left selected, ready for a further command.
    ASSERT_EQ(c->activeView().selectedEvents().size(), 1);
}

// The in-place editor loses its focus while an operation runs (a save that lets the window system
// paint): its commit, a write, waits for the operation's end and is made once then.
TEST_F(ControlTest, TheEditorsCommitOnFocusLossWaitsForTheRunningOperation) {
    show(DayView, kMonday.addDays(1));
    c->activeView().setSelection(at(1, 14), at(1, 15), false, 3);
    key(c.get(), Qt::Key_R, QStringLiteral("R"));
    QLineEdit* ed = c->findChild<QLineEdit*>();
    ASSERT_TRUE(ed);
    ed->setText(QStringLiteral("Llamar al cliente"));
    p.log.clear();
    {
        // The operation lasts as long as this object, so the closing brace is what lets the
        // waiting commit go on.
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        QFocusEvent salida(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(ed, &salida);
        // Yields twice, to give a commit that was merely posted to the event queue the chance to
        // run too early and be caught.
        base::CedeAlSistema();
        base::CedeAlSistema();
        EXPECT_FALSE(p.log.contains(QStringLiteral("create event"))) << "the editor's commit ran inside the operation";
        EXPECT_EQ(p.eventCount(), 0);
    }
    QApplication::processEvents();
    QApplication::processEvents();
    // Exactly one: the commit is neither lost when the operation ends nor made twice.
    EXPECT_EQ(p.log.count(QStringLiteral("create event")), 1);
    ASSERT_EQ(p.eventCount(), 1);
    EXPECT_EQ(p.storedEvents().first()->subject(), QStringLiteral("Llamar al cliente"));
}

TEST_F(ControlTest, CutCopyAndPaste) {
    const int id = p.put(QStringLiteral("Visita"), at(1, 10), at(1, 11, 30));
    show(WorkWeekView, kMonday.addDays(1));
    c->activeView().unselectAll();
    EXPECT_FALSE(c->activeView().canCopy());
    c->activeView().selectEvent(item(QStringLiteral("Visita")));
    EXPECT_TRUE(c->activeView().canCut());
    c->activeView().copy();
    EXPECT_EQ(ops.last(), EditCopy);
    // The selection gives only the start. The pasted event keeps its own ninety minutes and ends
    // at 17:30, though the selected slot ends at 16:30.
    c->activeView().setSelection(at(3, 16), at(3, 16, 30), false);
    ASSERT_TRUE(c->activeView().canPaste());
    c->activeView().paste();
    EXPECT_EQ(ops.last(), EditPaste);
    ASSERT_EQ(p.eventCount(), 2);
    for (const EventPtr& e : p.storedEvents())
        if (e->id() != id) {
            EXPECT_EQ(e->startTime(), at(3, 16));
            EXPECT_EQ(e->endTime(), at(3, 17, 30));
        }
    c->activeView().selectEvent(item(QStringLiteral("Visita")));
    // Two events now share the subject and either may be the one cut, so its start is kept for the
    // month check instead of a fixed hour.
    const EventPtr first = c->activeView().selectedEvents().first();
    c->activeView().cut();
    EXPECT_EQ(ops.last(), EditCut);
    EXPECT_EQ(p.eventCount(), 1);
    // The cut event must leave the selection too, or a second cut would act on something already
    // gone.
    EXPECT_FALSE(c->activeView().canCut());
    // In the month view a day is selected; the paste keeps the item's time of day.
    show(MonthView, kMonday);
    // The selection covers the whole of 18 March, from midnight to midnight. It carries no useful
    // hour, so the paste takes the day from here and the time from the cut event.
    c->activeView().setSelection(QDateTime(kMonday.addDays(8), QTime(0, 0)), QDateTime(kMonday.addDays(9), QTime(0, 0)),
                                 true);
    c->activeView().paste();
    bool onWednesday = false;
    for (const EventPtr& e : p.storedEvents())
        onWednesday = onWednesday || e->startTime() == QDateTime(kMonday.addDays(8), first->startTime().time());
    EXPECT_TRUE(onWednesday);
}

TEST_F(ControlTest, DeleteKeyAsksAndDeletesOnlyTheOccurrenceOfASeries) {
    EventPtr m = CalendarEvent::create();
    m->setSubject(QStringLiteral("Semanal"));
    m->setStartTime(at(0, 9));
    m->setEndTime(at(0, 10));
    // The pattern is left as makeRecurring sets it; it must give occurrences on days 7 and 14 for
    // the checks below.
    m->makeRecurring();
    ASSERT_TRUE(c->dataProvider()->addEvent(m));
    show(MonthView, kMonday);
    EventPtr occ;
    for (const EventPtr& e : c->model().items(0))
        if (e->startTime() == at(7, 9)) occ = e;
    // Without the occurrence of 17 March there would be nothing to select, so the test stops here.
    ASSERT_TRUE(occ);
    c->activeView().selectEvent(occ);
    key(c.get(), Qt::Key_Delete);
    EXPECT_EQ(ops.last(), EditDeleteSelected);
    // Looks for both the deleted occurrence and a later one, since losing the whole series would
    // also make the first vanish.
    bool gone = true, others = false;
    for (const EventPtr& e : c->model().items(0)) {
        if (e->startTime() == at(7, 9)) gone = false;
        if (e->startTime() == at(14, 9)) others = true;
    }
    EXPECT_TRUE(gone);
    EXPECT_TRUE(others);
    EventPtr exc;
    for (const EventPtr& e : p.storedEvents())
        if (e->recurrenceState() == RecurrenceException) exc = e;
    ASSERT_TRUE(exc);
    // The deletion is stored as an exception marked deleted, not as a removed row. That mark is
    // what makes the series skip this date when it is loaded again.
    EXPECT_TRUE(exc->isExceptionDeleted());
}

TEST_F(ControlTest, PrintsHeaderViewAndFooterToAPdf) {
    p.put(QStringLiteral("Visita a Tornillos SRL"), at(1, 10), at(1, 11));
    show(WeekView, kMonday);
    c->printOptions().headerLeft = QStringLiteral("Agenda de prueba");
    c->printOptions().footerRight = QStringLiteral("Hora: 10:15");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("agenda.pdf"));
    {
        // The writer completes the file when it is destroyed, so the block must end before the
        // size and text are read.
        QPdfWriter pdf(file);
        pdf.setResolution(150);
        ASSERT_TRUE(c->printTo(&pdf));
    }
    ASSERT_GT(QFileInfo(file).size(), 1000);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // The text checks need an external tool. Without it the test is skipped at this point, after
    // printing and the file size have already been checked.
    if (!pdftotext.waitForFinished(10000) || pdftotext.exitCode() != 0) GTEST_SKIP() << "pdftotext not available";
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Agenda de prueba")));
    EXPECT_TRUE(text.contains(QStringLiteral("Hora: 10:15")));
    EXPECT_TRUE(text.contains(QStringLiteral("Tornillos SRL")));
    // The heading is the date of day 1, so the printed week must be the one on screen.
    EXPECT_TRUE(text.contains(QStringLiteral("Martes, 11 de marzo")));
}

// A day with two thousand entries at one time (boxes a pixel wide or less, ending at three times, of
// every label and a translucent one, one of those painted over selected) and a few wide ones: the day
// view shows the same pixels whether it paints every item or leaves out those a later one paints over.
TEST_F(ControlTest, ADayOfThousandsOfEntriesShowsTheSameLeavingOutTheItemsPaintedOver) {
    // An alpha of 90 out of 255 lets what lies beneath show through, so an item with this label
    // may not count as covering another.
    c->dataProvider()->labels().add(40, QStringLiteral("Translúcida"), QColor(200, 40, 40, 90));
    for (int i = 0; i < 2000; ++i)
        p.put(QStringLiteral("Orden %1").arg(i), at(1, 8), at(1, 8, 30 + 30 * (i % 3)), i % 7 == 0 ? 40 : i % 11);
    // The long entry spans the crowd, and the two at 10 share the same hours, so wide boxes are
    // compared along with the narrow ones.
    p.put(QStringLiteral("Larga"), at(1, 7), at(1, 12), 3);
    p.put(QStringLiteral("Diez"), at(1, 10), at(1, 11), 2);
    p.put(QStringLiteral("Diez también"), at(1, 10), at(1, 11));
    show(DayView, kMonday.addDays(1));
    c->scrollDayViewTo(QTime(7, 0));
    // An entry that a later one of the same box paints over is selected.
    const QList<ItemBox>& cajas = c->dayLayout().timedItems;
    EventPtr tapada;
    // Finds the first box that a later one with the same rectangle and an opaque label paints
    // over. Both loops stop at the first hit, as tapada is then set.
    for (qsizetype i = 0; i < cajas.size() && !tapada; ++i)
        for (qsizetype j = i + 1; j < cajas.size() && !tapada; ++j)
            if (cajas[j].rect == cajas[i].rect && cajas[j].event->labelId() != 40) tapada = cajas[i].event;
    ASSERT_TRUE(tapada);
    // A selected item may be drawn differently, so leaving it out must be just as invisible when
    // it is covered.
    c->activeView().selectEvent(tapada);
    // A second width moves the boxes to other pixel positions, where rounding may make different
    // ones coincide.
    for (int ancho : {1000, 1280}) {
        c->resize(ancho, 700);
        QApplication::processEvents();
        // Only this switch changes between the two grabs, so a differing pixel must come from an
        // item wrongly left out.
        c->setSkipCoveredItems(true);
        const QImage menos = c->grab().toImage();
        c->setSkipCoveredItems(false);
        const QImage todos = c->grab().toImage();
        ASSERT_FALSE(todos.isNull());
        EXPECT_TRUE(menos == todos) << ancho;
    }
}

// A full day of the month and of the week view, on a window of 1280 x 800: the "+NN" of what
// does not fit stands whole inside its cell, in the font the control draws it with, and a click
// on it opens the day.
TEST_F(ControlTest, TheCountOfAFullCellFitsInsideTheCell) {
    c->resize(1280, 800);
    // One entry every five minutes, each four minutes long: the last starts at 18:35, so all 140
    // stay on Wednesday and none overlap.
    for (int i = 0; i < 140; ++i)
        p.put(QStringLiteral("Orden %1").arg(i), at(2, 7).addSecs(i * 300), at(2, 7).addSecs(i * 300 + 240));
    for (const int vista : {MonthView, WeekView}) {
        SCOPED_TRACE(vista == MonthView ? "month" : "week");
        show(vista, kMonday);
        const QVector<MonthCell>& celdas = vista == MonthView ? c->monthLayout().cells : c->weekLayout().cells;
        int llenas = 0;
        for (const MonthCell& celda : celdas) {
            if (celda.hidden == 0) continue;
            ++llenas;
            // At least a hundred hidden makes the mark four characters long, such as "+100", a
            // harder fit than two digits.
            EXPECT_GE(celda.hidden, 100);
            const QString marca = QStringLiteral("+%1").arg(celda.hidden);
            EXPECT_TRUE(celda.rect.contains(celda.more)) << marca.toStdString();
            // Containment alone would accept a rectangle too narrow for its text, so the width is
            // also measured in the control's font.
            EXPECT_GE(celda.more.width(), c->fontMetrics().horizontalAdvance(marca)) << marca.toStdString();
            EXPECT_TRUE(c->activeView().hitTest(celda.more.center()).hitCode & Hit::MoreEvents);
        }
        // Only Wednesday overflows. This also makes the test fail if the loop skipped every cell
        // and checked nothing.
        EXPECT_EQ(llenas, 1);
        // Pictures are saved only when the variable names a folder; an ordinary run writes none.
        if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS"); !dir.isEmpty())
            c->grab().save(dir + (vista == MonthView ? QStringLiteral("/mes-lleno.png") : QStringLiteral("/semana-llena.png")));
    }
}
