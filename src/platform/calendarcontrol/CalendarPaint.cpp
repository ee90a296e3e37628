// Painting of the control's views from their layouts.
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "base/Clock.h"
#include <QLinearGradient>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <cmath>

namespace calendarcontrol {

namespace {

// The locale is built on the first call and shared afterwards. Day and month names of the views
// come from it, so they are Spanish whatever locale the workstation runs in.
const QLocale& spanish() {
    static const QLocale l(QLocale::Spanish, QLocale::Argentina);
    return l;
}

// Qt gives Spanish day and month names in lower case, so "lunes 5" becomes "Lunes 5". The string
// is taken by value, which leaves the caller's text alone, and an empty one is returned as it is
// because it has no first letter to index.
QString capitalized(QString s) {
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

// The day highlighted as today comes from the same clock as the current-time mark, so the two
// agree.
QDate today() { return base::Clock::workstationNow().date(); }

// Small glyphs drawn with lines, so they do not depend on the fonts installed.
void drawBell(QPainter& p, const QRect& r, const QColor& c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1));
    p.setBrush(c);
    // The 3 pixels left free at the bottom hold the clapper: a circle of radius 1.5 centred 1.5
    // below the bell ends exactly at the lower edge of `r`.
    const QRectF b = QRectF(r).adjusted(2, 1, -2, -3);
    QPainterPath path;
    path.moveTo(b.left(), b.bottom());
    path.quadTo(b.left() + b.width() * 0.15, b.top() + b.height() * 0.2, b.center().x(), b.top());
    path.quadTo(b.right() - b.width() * 0.15, b.top() + b.height() * 0.2, b.right(), b.bottom());
    path.closeSubpath();
    p.drawPath(path);
    p.drawEllipse(QPointF(b.center().x(), b.bottom() + 1.5), 1.5, 1.5);
    p.restore();
}

void drawRecurrence(QPainter& p, const QRect& r, const QColor& c, bool exception) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1.4));
    p.setBrush(Qt::NoBrush);
    const QRectF b = QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arcs
    // run from 30 to 180 and from 210 to 360 degrees, which leaves a 30-degree gap on the right
    // and another on the left.
    p.drawArc(b, 30 * 16, 150 * 16);
    p.drawArc(b, 210 * 16, 150 * 16);
    p.drawLine(QPointF(b.right() - 2, b.top() + 1), QPointF(b.right() + 0.5, b.top() + 3.5));
    p.drawLine(QPointF(b.left() + 2, b.bottom() - 1), QPointF(b.left() - 0.5, b.bottom() - 3.5));
    // The diagonal stroke tells a changed occurrence from a regular one of its series.
    if (exception) p.drawLine(QPointF(b.left(), b.bottom()), QPointF(b.right(), b.top()));
    p.restore();
}

void drawLock(QPainter& p, const QRect& r, const QColor& c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1.2));
    const QRectF b = QRectF(r).adjusted(3, 1, -3, -1);
    // The shackle is the upper half of an ellipse 0.8 of the box high, so its ends stop at 0.4 of
    // the height, just above the body that starts at 0.45.
    p.drawArc(QRectF(b.left() + 1.5, b.top(), b.width() - 3, b.height() * 0.8), 0, 180 * 16);
    p.setBrush(c);
    p.drawRect(QRectF(b.left(), b.top() + b.height() * 0.45, b.width(), b.height() * 0.55));
    p.restore();
}

// A clock face showing a time of day (the "time as clock" options of the week and month views).
void drawClock(QPainter& p, const QRect& r, const QTime& t, const QColor& c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(c, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(b);
    const QPointF ctr = b.center();
    const double rad = b.width() / 2;
    // Angles grow clockwise because y points down, and the 90 subtracted moves zero from three
    // o'clock to twelve. At 15:30 the hour hand is at (3 + 0.5) * 30 - 90 = 15 degrees, a little
    // past three, and the minute hand at 30 * 6 - 90 = 90, straight down.
    const double hourAngle = (t.hour() % 12 + t.minute() / 60.0) * 30.0 - 90.0;
    const double minAngle = t.minute() * 6.0 - 90.0;
    auto hand = [&](double deg, double len) {
        const double a = deg * 3.14159265358979 / 180.0;
        p.drawLine(ctr, ctr + QPointF(std::cos(a) * len, std::sin(a) * len));
    };
    hand(hourAngle, rad * 0.55);
    hand(minAngle, rad * 0.85);
    p.restore();
}

void drawTriangle(QPainter& p, const QRect& r, bool left, const QColor& c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QRectF b = QRectF(r).adjusted(2, 3, -2, -3);
    QPolygonF t;
    if (left) t << QPointF(b.left(), b.center().y()) << QPointF(b.right(), b.top()) << QPointF(b.right(), b.bottom());
    else t << QPointF(b.right(), b.center().y()) << QPointF(b.left(), b.top()) << QPointF(b.left(), b.bottom());
    p.drawPolygon(t);
    p.restore();
}

} // namespace

// Label 0 and an id missing from the label list both fall through to the theme's colour. paintDay
// also asks for this colour to decide whether an item hides the ones under it, so it must stay the
// same colour that paintItem fills with.
QColor CalendarControl::labelColor(const EventPtr& e) const {
    if (e->labelId() != 0)
        if (const CalendarLabel* l = m_data->labels().find(e->labelId())) return l->color;
    if (m_paintTheme == ThemeOffice2007) return QColor(221, 235, 252);
    return m_theme.eventBackground;
}

// The forms go from longest to shortest and the first that fits wins, with 8 pixels to spare for
// the margins paintHeader leaves. At a width of 100 a text of 95 is refused, since it needs 103.
// `text` starts as the bare day number, which therefore stands even when nothing fits. `kind`
// tells itemText which header the text is for.
QString CalendarControl::dayHeaderText(const QDate& d, int width, const QFontMetrics& fm, int kind) const {
    const QLocale& es = spanish();
    const QStringList forms{capitalized(es.toString(d, QStringLiteral("dddd, d 'de' MMMM"))),
                            capitalized(es.toString(d, QStringLiteral("dddd d"))),
                            capitalized(es.toString(d, QStringLiteral("ddd d MMM"))).remove(QLatin1Char('.')),
                            QString::number(d.day())};
    QString text = forms.last();
    for (const QString& f : forms)
        if (fm.horizontalAdvance(f) + 8 <= width) {
            text = f;
            break;
        }
    return itemText(kind, text, nullptr, d, 0);
}

void CalendarControl::paintHeader(QPainter& p, const QRect& r, const QString& text, bool isToday) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, isToday ? m_theme.todayHeaderTop : m_theme.headerTop);
    g.setColorAt(1, isToday ? m_theme.todayHeaderBottom : m_theme.headerBottom);
    p.fillRect(r, g);
    p.setPen(m_theme.headerBorder);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the frame is
    // shrunk to stay inside `r`.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(m_theme.headerText);
    QFont f = p.font();
    f.setBold(isToday);
    p.save();
    p.setFont(f);
    // The metrics are read after the bold font is set. Today's header can come out wider than the
    // normal font dayHeaderText measured with, and is then cut here by its real width.
    p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text, Qt::ElideRight, r.width() - 8));
    p.restore();
}

// `textRect` is both input and result: its left edge moves past each icon drawn, and paintItem
// takes the distance moved as the indent of the text.
void CalendarControl::paintIcons(QPainter& p, const EventPtr& e, QRect& textRect) {
    const int s = qMin(textRect.height(), p.fontMetrics().height());
    auto next = [&]() {
        // The square is centred in a line up to 2 pixels higher than itself: with a font height of
        // 14 and a line of 16 it starts (16 - 14) / 2 = 1 pixel down.
        QRect r(textRect.left(), textRect.top() + (qMin(textRect.height(), s + 2) - s) / 2, s, s);
        textRect.setLeft(textRect.left() + s + 1);
        return r;
    };
    // With less room than three icon squares no icon is drawn, and the whole line is left to the
    // text.
    if (textRect.width() < 3 * s) return;
    for (int id : e->customIcons().ids()) {
        auto it = m_icons.constFind(id);
        // An id without a picture takes no room, because the left edge moves only when next() is
        // called.
        if (it == m_icons.constEnd()) continue;
        p.drawPixmap(next(), *it);
    }
    const QColor ink = m_theme.eventText;
    if (e->isReminder()) drawBell(p, next(), ink);
    // Masters are not tested for, since CalendarModel::load puts the occurrences of a series in
    // their place.
    if (e->recurrenceState() == RecurrenceOccurrence || e->recurrenceState() == RecurrenceException)
        drawRecurrence(p, next(), ink, e->recurrenceState() == RecurrenceException);
    if (e->isPrivate()) drawLock(p, next(), ink);
}

// The two flags name the place of the item. `timed` is a box of the day view's time grid, with a
// busy strip and wrapped text when it is high enough. `compact` is a row of the month, week or
// timeline view. With both false it is a bar of the day view's all-day area, whose text is
// centred.
void CalendarControl::paintItem(QPainter& p, const ItemBox& box, bool timed, bool compact) {
    const EventPtr& e = box.event;
    const QRect r = box.rect;
    // Kept so that the location can go back to it after the subject was written in bold.
    const QFont normal = p.font();
    const bool selected = isSelected(e);
    const QColor fill = labelColor(e);
    // A short item within one day and without a label is written as bare text in the compact
    // views, and gets a box only while selected. The second taken off the end keeps an event from
    // 22:00 to 00:00 on its own day, as it then ends at 23:59:59.
    const bool plainLine = compact && !e->isAllDayEvent() && !CalendarModel::isLongItem(*e) &&
                           e->startTime().date() == e->endTime().addSecs(-1).date() && e->labelId() == 0;
    p.save();
    if (!plainLine || selected) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, fill.lighter(108));
        g.setColorAt(1, fill);
        p.fillRect(r, g);
        p.setPen(QPen(selected ? m_theme.eventSelectedBorder : m_theme.eventBorder, selected ? 2 : 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    QRect text = r.adjusted(3, 1, -3, -1);
    if (timed && r.width() > 12) {
        // The busy-status strip on the left.
        const QRect strip(r.left() + 1, r.top() + 1, 5, r.height() - 2);
        switch (e->busyStatus()) {
        case BusyFree: p.fillRect(strip, m_theme.busyFree); break;
        case BusyTentative: p.fillRect(strip, QBrush(m_theme.busyTentative, Qt::BDiagPattern)); break;
        case BusyOutOfOffice: p.fillRect(strip, m_theme.busyOutOfOffice); break;
        // A status other than the three above is painted as busy.
        default: p.fillRect(strip, m_theme.busyBusy); break;
        }
        p.setPen(m_theme.eventBorder);
        p.drawLine(strip.right() + 1, r.top(), strip.right() + 1, r.bottom());
        text.setLeft(strip.right() + 4);
    }
    // The triangles that show an item going on beyond its box are at most 10 pixels, and smaller
    // in a lower row. Each one takes its width and a small gap from the text. Boxes of the time
    // grid get none.
    const int tri = qMin(10, r.height());
    if (box.continuesBefore && !timed) {
        drawTriangle(p, QRect(text.left(), r.top() + (r.height() - tri) / 2, tri, tri), true, m_theme.eventBorder);
        text.setLeft(text.left() + tri + 2);
    }
    if (box.continuesAfter && !timed) {
        drawTriangle(p, QRect(r.right() - tri - 2, r.top() + (r.height() - tri) / 2, tri, tri), false, m_theme.eventBorder);
        text.setRight(r.right() - tri - 4);
    }
    if (text.width() <= 0 || text.height() <= 0) {
        // A box too narrow for a letter (thousands of entries side by side at one time): nothing of
        // its texts or icons would show, so none is asked for or laid out.
        p.restore();
        return;
    }
    QRect firstLine = text;
    // Icons and single-line text stay on the top row, however high the box is.
    firstLine.setHeight(qMin(text.height(), p.fontMetrics().height() + 2));
    // A copy, because paintIcons moves its left edge; `firstLine` stays put as the origin the
    // indent is measured from.
    QRect iconLine = firstLine;
    paintIcons(p, e, iconLine);

    QString subject = itemText(ItemText::EventSubject, e->subject(), e, e->startTime().date(), 0);
    QString location = itemText(ItemText::EventLocation, e->location(), e, e->startTime().date(), 0);
    QString line = subject;
    if (!location.isEmpty()) line += QStringLiteral(" (") + location + QLatin1Char(')');
    if (compact && !e->isAllDayEvent() && m_viewType != TimelineView) {
        // Month and week items carry their times (the timeline shows them by position).
        const bool month = m_viewType == MonthView;
        const bool showStart = true;
        // Either the option or the display flag of the view is enough. With the default options
        // the week view shows the end time and the month view does not.
        const bool showEnd =
            month ? (m_options.monthViewShowEndTime || m_options.displayFlags.isSet(DisplayFlags::MonthViewEndTimeAlways))
                  : (m_options.weekViewShowEndTime || m_options.displayFlags.isSet(DisplayFlags::WeekViewEndTimeAlways));
        const bool asClock = month ? m_options.monthViewShowTimeAsClock : m_options.weekViewShowTimeAsClock;
        if (asClock) {
            const int s = qMin(firstLine.height(), p.fontMetrics().height());
            // Each clock moves the same left edge as the icons, so the text indent below covers
            // both.
            auto clock = [&](const QTime& t) {
                drawClock(p, QRect(iconLine.left(), firstLine.top() + (firstLine.height() - s) / 2, s, s), t,
                          m_theme.eventBorder);
                iconLine.setLeft(iconLine.left() + s + 1);
            };
            // A clock is drawn only where more than four of its squares remain, which keeps room
            // for the subject. With squares of 14 and 60 pixels left, the start clock fits, 45
            // pixels remain, and the end clock is left out because it needs more than 56.
            if (showStart && !box.continuesBefore && iconLine.width() > 4 * s) clock(e->startTime().time());
            if (showEnd && !box.continuesAfter && iconLine.width() > 4 * s) clock(e->endTime().time());
        } else {
            QString times;
            // A time is written only in the box where the event really starts or ends. A meeting
            // in a single box reads "09:00 10:30 Visita (Sala 2)"; a box that continues from
            // before carries just the end time, without a leading space.
            if (showStart && !box.continuesBefore)
                times = itemText(ItemText::EventStartTime, e->startTime().toString(QStringLiteral("HH:mm")), e,
                                 e->startTime().date(), 0);
            if (showEnd && !box.continuesAfter)
                times += (times.isEmpty() ? QString() : QStringLiteral(" ")) +
                         itemText(ItemText::EventEndTime, e->endTime().toString(QStringLiteral("HH:mm")), e,
                                  e->endTime().date(), 0);
            if (!times.isEmpty()) line = times + QLatin1Char(' ') + line;
        }
    }
    // The room taken by icons and clocks together, 0 when none was drawn.
    const int iconShift = iconLine.left() - firstLine.left();
    p.setPen(m_theme.eventText);
    // Only a box of the time grid higher than two lines wraps its text and puts the location below
    // the subject. Any other takes the single line built above, cut with an ellipsis.
    if (timed && text.height() > 2 * p.fontMetrics().height()) {
        QRect t = text;
        t.setLeft(t.left() + iconShift);
        QFont bold = p.font();
        bold.setBold(true);
        p.setFont(bold);
        // Measured with the bold font and the same flags as the drawing below, since the bottom
        // found here is where the location begins. Measuring before the font change would let the
        // two texts overlap.
        const QRect sr = p.boundingRect(t, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, subject);
        p.drawText(t, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, subject);
        p.setFont(normal);
        if (!location.isEmpty()) {
            QRect l = text;
            // The location uses the full text width, without the icons' indent. When the subject
            // fills the box, the limit keeps the top of the location from going below it.
            l.setTop(qMin(t.bottom(), sr.bottom() + 1));
            p.drawText(l, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, location);
        }
    } else {
        QRect t = firstLine;
        t.setLeft(t.left() + iconShift);
        const Qt::Alignment al = (compact || timed) ? Qt::AlignLeft : Qt::AlignHCenter;
        p.drawText(t, al | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(line, Qt::ElideRight, qMax(0, t.width())));
    }
    p.restore();
}

void CalendarControl::paintCaption(QPainter& p, const QRect& r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, m_theme.captionBar.lighter(106));
    g.setColorAt(1, m_theme.captionBar);
    p.fillRect(r, g);
    p.setPen(m_theme.headerBorder);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    const int s = r.height();
    // Both buttons are squares 6 pixels lower than the bar. In a bar 26 high that starts at x 0,
    // the first covers 4 to 23 and the second starts at 29.
    const QRect prev(r.left() + 4, r.top() + 3, s - 6, s - 6);
    const QRect next(prev.right() + 6, prev.top(), prev.width(), prev.height());
    for (const QRect& b : {prev, next}) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_theme.headerBorder);
        p.setBrush(m_theme.headerTop);
        p.drawEllipse(b);
        p.restore();
    }
    // The unequal margins move each arrow half a pixel towards the side it points to.
    drawTriangle(p, prev.adjusted(3, 2, -4, -2), true, m_theme.headerText);
    drawTriangle(p, next.adjusted(4, 2, -3, -2), false, m_theme.headerText);
    const QLocale& es = spanish();
    QString text;
    if (!m_days.isEmpty()) {
        const QDate a = m_days.first(), b = m_days.last();
        if (m_viewType == MonthView) {
            // The first days shown can belong to the month before, so the middle day names the
            // month. For 35 days from 29 June, the day 17 later is 16 July, and the caption says
            // July.
            const QDate mid = a.addDays(m_days.size() / 2);
            text = capitalized(es.toString(mid, QStringLiteral("MMMM 'de' yyyy")));
        } else if (a == b) {
            text = capitalized(es.toString(a, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy")));
        } else if (a.month() == b.month()) {
            // The month and year are written once, after the last day, as in "3 - 7 de marzo de
            // 2025".
            text = QStringLiteral("%1 - %2").arg(a.day()).arg(es.toString(b, QStringLiteral("d 'de' MMMM 'de' yyyy")));
        } else if (a.year() == b.year()) {
            // Two months of one year share the year, as in "30 de marzo - 5 de abril de 2025".
            text = QStringLiteral("%1 - %2").arg(es.toString(a, QStringLiteral("d 'de' MMMM")),
                                                 es.toString(b, QStringLiteral("d 'de' MMMM 'de' yyyy")));
        } else {
            text = QStringLiteral("%1 - %2").arg(es.toString(a, QStringLiteral("d 'de' MMMM 'de' yyyy")),
                                                 es.toString(b, QStringLiteral("d 'de' MMMM 'de' yyyy")));
        }
    }
    QFont f = p.font();
    f.setBold(true);
    // A font sized in points answers -1 for its pixel size, and one sized in pixels answers -1 for
    // its point size. So only one of these two steps enlarges it: by 15 percent in points, or by 2
    // pixels.
    f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() * 1.15 : f.pointSizeF());
    if (f.pixelSize() > 0) f.setPixelSize(f.pixelSize() + 2);
    p.save();
    p.setFont(f);
    p.setPen(m_theme.captionText);
    p.drawText(QRect(next.right() + 12, r.top(), r.width() - next.right() - 16, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, text);
    p.restore();
}

// Paints from back to front: headers and all-day area, grid cells, timed items, current-time mark,
// the outline of a drag, and last the time scales. `scrollY` is the height of day content hidden
// above the viewport. When printing, the selected cells and the drag are left out, as they belong
// to the screen.
void CalendarControl::paintDay(QPainter& p, const DayViewLayout& L, int scrollY, bool printing) {
    const QFontMetrics fm = p.fontMetrics();
    const QDate now = today();
    // Corner above the time scale.
    const QRect corner(qMin(L.timeScale.left(), L.timeScale2.isNull() ? L.timeScale.left() : L.timeScale2.left()),
                       L.area.top(), L.timeScale.width() * (L.timeScale2.isNull() ? 1 : 2), L.viewport.top() - L.area.top());
    p.fillRect(corner, m_theme.timeScaleBackground);
    p.setPen(m_theme.timeScaleText);
    if (!m_options.timeScaleLabel.isEmpty() || !m_options.timeScale2Label.isEmpty()) {
        const QRect lab(corner.left(), corner.bottom() - fm.height() - 2, corner.width(), fm.height() + 2);
        if (!L.timeScale2.isNull())
            p.drawText(QRect(L.timeScale2.left(), lab.top(), L.timeScale2.width(), lab.height()), Qt::AlignCenter,
                       fm.elidedText(m_options.timeScale2Label, Qt::ElideRight, L.timeScale2.width() - 2));
        p.drawText(QRect(L.timeScale.left(), lab.top(), L.timeScale.width(), lab.height()), Qt::AlignCenter,
                   fm.elidedText(m_options.timeScaleLabel, Qt::ElideRight, L.timeScale.width() - 2));
    }
    // Resource and day headers.
    const QList<ResourceView> res = effectiveResources(false);
    // value() answers an empty resource for an index past the list, so a layout with more headers
    // than resources gets a blank header instead of reading out of range.
    for (int r = 0; r < L.resourceHeaderRects.size(); ++r)
        paintHeader(p, L.resourceHeaderRects[r], res.value(r).name, false);
    for (const DayColumn& c : L.columns)
        paintHeader(p, c.header, dayHeaderText(c.date, c.header.width(), fm, ItemText::DayViewDayHeader), c.date == now);

    // All-day area.
    for (const DayColumn& c : L.columns) {
        QColor bg = m_theme.allDayBackground;
        // The end date is exclusive: a selection from the 3rd to the 5th marks the 3rd and the
        // 4th. Only columns of the selection's own schedule are marked.
        const bool sel = !printing && m_selection.isValid() && m_selection.allDay && c.date >= m_selection.begin.date() &&
                         c.date < m_selection.end.date() && scheduleOfResource(c.resource) == m_selection.scheduleId;
        p.fillRect(c.allDay, sel ? m_theme.selection : bg);
        p.setPen(m_theme.headerBorder);
        p.drawLine(c.allDay.topRight(), c.allDay.bottomRight());
    }
    p.setPen(m_theme.headerBorder);
    p.drawLine(L.allDayArea.bottomLeft(), L.allDayArea.bottomRight());
    for (const ItemBox& b : L.allDayItems) paintItem(p, b, false, false);

    // The time grid.
    p.save();
    // Holds the cells and items scrolled partly out of view off the headers above. It lasts until
    // the restore before the time scales, which set a clip of their own.
    p.setClipRect(L.viewport);
    // Only slots in view are painted, including those cut at an edge. With slots of 20 pixels, a
    // scroll of 130 and a viewport 400 high, they run from 130 / 20 = 6 to 530 / 20 = 26. The
    // divisor is at least 1, so a slot height of 0 does not divide by zero.
    const int firstSlot = qMax(0, scrollY / qMax(1, L.slotHeight));
    const int lastSlot = qMin(L.slotCount - 1, (scrollY + L.viewport.height()) / qMax(1, L.slotHeight));
    const int workStart = m_options.workDayStartTime.hour() * 60 + m_options.workDayStartTime.minute();
    const int workEnd = m_options.workDayEndTime.hour() * 60 + m_options.workDayEndTime.minute();
    for (const DayColumn& c : L.columns) {
        const bool workDay = m_options.isWorkDay(c.date.dayOfWeek());
        for (int s = firstSlot; s <= lastSlot; ++s) {
            const int minute = s * L.slotMinutes;
            const QRect cell(c.x, L.viewport.top() + s * L.slotHeight - scrollY, c.width, L.slotHeight);
            DayViewCell info;
            info.beginTime = QDateTime(c.date, QTime(minute / 60, minute % 60));
            info.resource = c.resource;
            // The end of the working day is exclusive: with hours from 8:00 to 17:00 and half-hour
            // slots, 16:30 is the last working slot.
            info.background = (workDay && minute >= workStart && minute < workEnd) ? m_theme.workCell : m_theme.freeCell;
            // A handler can change the background before the cell is filled, though a selected
            // cell ignores it. This runs for every visible slot of every column at each painting,
            // and `info` lives only for this turn of the loop, so a handler must be quick and must
            // not keep the pointer.
            emit beforeDrawDayViewCell(&info);
            const bool sel = !printing && m_selection.isValid() && !m_selection.allDay &&
                             info.beginTime >= m_selection.begin && info.beginTime < m_selection.end &&
                             scheduleOfResource(c.resource) == m_selection.scheduleId;
            p.fillRect(cell, sel ? m_theme.selection : info.background);
            p.setPen(minute % 60 == 0 ? m_theme.gridLine : m_theme.gridHalfLine);
            p.drawLine(cell.left(), cell.top(), cell.right(), cell.top());
        }
        p.setPen(m_theme.headerBorder);
        p.drawLine(c.x + c.width - 1, L.viewport.top(), c.x + c.width - 1, L.viewport.bottom());
    }
    // Thousands of entries at one time share boxes a pixel wide or less. An item is painted over whole
    // by a later one of the same box with an opaque fill (its frame, strip, texts and icons all lie
    // inside its box), unless it is selected (its thicker frame reaches past the box): it is left out.
    std::vector<bool> covered;
    if (m_skipCovered && !printing && L.timedItems.size() > 1) {
        covered.assign(size_t(L.timedItems.size()), false);
        QHash<quint64, QList<QRect>> later;
        // Goes from the last painted item to the first, so `later` holds the boxes that will be
        // painted over the current one.
        for (qsizetype i = L.timedItems.size() - 1; i >= 0; --i) {
            const ItemBox& b = L.timedItems[i];
            // The corner packed into one number, left in the high half and top in the low, narrows
            // the search to boxes that start at the same point. The casts to 32 bits keep the sign
            // of a negative top from spilling into the half that holds the left. The whole
            // rectangle is still compared below.
            const quint64 k = (quint64(quint32(b.rect.left())) << 32) | quint32(b.rect.top());
            auto it = later.find(k);
            if (it != later.end() && it->contains(b.rect) && !isSelected(b.event)) {
                covered[size_t(i)] = true;
                continue;
            }
            // A translucent label colour lets the items beneath show through, so such a box hides
            // nothing. A covered item need not be added either, as an equal box is already listed.
            if (labelColor(b.event).alpha() == 255) later[k] << b.rect;
        }
    }
    for (qsizetype i = 0; i < L.timedItems.size(); ++i) {
        // The list stays empty when the shortcut does not apply, so that is tested before indexing
        // it.
        if (!covered.empty() && covered[size_t(i)]) continue;
        const ItemBox& b = L.timedItems[i];
        // Layout boxes count from the top of the day's content. A box at 400 with the viewport at
        // 60 and a scroll of 130 is painted at 330. The layout itself is left unchanged, hence the
        // copy below.
        const QRect r = b.rect.translated(0, L.viewport.top() - scrollY);
        if (!r.intersects(L.viewport)) continue;
        ItemBox moved = b;
        moved.rect = r;
        paintItem(p, moved, true, false);
    }
    // The current-time mark.
    const int mark = m_options.currentTimeMark;
    // Either bit turns the mark on, and on paper the Print bit is needed as well. With Always the
    // line crosses every shown column, with Today alone just the column of the current date.
    if ((mark & (TimeMark::Today | TimeMark::Always)) && (!printing || (mark & TimeMark::Print))) {
        const QDateTime n = base::Clock::workstationNow();
        const int y = L.viewport.top() + L.contentYOf(n.time()) - scrollY;
        p.setPen(QPen(m_theme.currentTimeMark, 2));
        for (const DayColumn& c : L.columns)
            if ((mark & TimeMark::Always) || c.date == n.date()) p.drawLine(c.x, y, c.x + c.width - 2, y);
    }
    // The item being dragged, where it would go.
    if (m_drag && m_drag->started && m_drag->kind != Drag::Select && !printing) {
        const Drag& d = *m_drag;
        p.setPen(QPen(m_theme.eventSelectedBorder, 2, Qt::DashLine));
        p.setBrush(QColor(255, 255, 255, 120));
        for (const DayColumn& c : L.columns) {
            // The second taken off keeps a drag that ends at midnight out of the following day's
            // column.
            if (c.resource != d.newResource || c.date < d.newStart.date() || c.date > d.newEnd.addSecs(-1).date()) continue;
            if (CalendarModel::isLongItem(*d.event)) continue;
            // Each column shows its own part of the span. From 22:00 to 02:00 the first column is
            // outlined from 22:00 to the bottom and the next from the top to 02:00; a day in
            // between is outlined whole. The outline is never based on less than one slot, so a
            // very short event stays visible.
            const int y1 = c.date == d.newStart.date() ? L.contentYOf(d.newStart.time()) : 0;
            const int y2 = c.date == d.newEnd.date() ? L.contentYOf(d.newEnd.time()) : L.contentHeight;
            p.drawRect(QRect(c.x + 2, L.viewport.top() + y1 - scrollY, c.width - 10, qMax(L.slotHeight, y2 - y1) - 1));
        }
    }
    p.restore();

    // Time scales.
    const QFont normalFont = p.font();
    // Draws one scale. `shiftMinutes` changes only the hours written, not where the lines fall, so
    // both scales stay level with the grid.
    auto paintScale = [&](const QRect& sc, int shiftMinutes) {
        p.save();
        p.setClipRect(sc);
        p.fillRect(sc, m_theme.timeScaleBackground);
        QFont big = p.font();
        // Fonts sized in points and in pixels are scaled apart, by the same factors: 1.6 is 8 / 5
        // and 0.85 is 17 / 20.
        if (big.pointSizeF() > 0) big.setPointSizeF(big.pointSizeF() * 1.6);
        else big.setPixelSize(big.pixelSize() * 8 / 5);
        QFont small = p.font();
        if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.85);
        else small.setPixelSize(qMax(6, small.pixelSize() * 17 / 20));
        const int slotsPerHour = qMax(1, 60 / L.slotMinutes);
        for (int s = firstSlot; s <= lastSlot + slotsPerHour; ++s) {
            const int minute = s * L.slotMinutes;
            // The loop runs an hour past the last visible slot, which can pass midnight; the day
            // ends here.
            if (minute >= 1440) break;
            const int y = sc.top() + s * L.slotHeight - scrollY;
            p.setPen(m_theme.timeScaleLine);
            if (minute % 60 == 0) {
                p.drawLine(sc.left() + 4, y, sc.right() - 4, y);
                // The remainder of a negative number is negative in C++, so a day is added before
                // the second remainder. At 01:00 with a shift of -180 the sum is -120, which
                // becomes 1320, written as 22:00.
                const int shown = ((minute + shiftMinutes) % 1440 + 1440) % 1440;
                const QString hour = QString::number(shown / 60).rightJustified(2, QLatin1Char('0'));
                // Not always "00": with a shift of 330 minutes, the line at midnight reads 05:30.
                const QString mins = QString::number(shown % 60).rightJustified(2, QLatin1Char('0'));
                p.setPen(m_theme.timeScaleText);
                // Large hour digits with small minutes beside them need the option set and an hour
                // high enough for the large font; otherwise both go into one text of normal size.
                if (m_options.timeScaleShowMinutes && L.slotHeight * slotsPerHour >= QFontMetrics(big).height()) {
                    p.setFont(big);
                    const int hw = p.fontMetrics().horizontalAdvance(hour);
                    // Centres the large digits near the middle of the scale, 2 pixels to the left.
                    // In a scale 60 wide with digits 20 wide, the rectangle is 30 + 10 - 2 = 38
                    // wide and the digits end at its right edge, where the minutes follow.
                    const QRect hr(sc.left(), y + 1, sc.width() / 2 + hw / 2 - 2, p.fontMetrics().height());
                    p.drawText(hr, Qt::AlignRight | Qt::AlignTop, hour);
                    p.setFont(small);
                    p.drawText(QRect(hr.right() + 2, y + 2, sc.right() - hr.right() - 2, p.fontMetrics().height()),
                               Qt::AlignLeft | Qt::AlignTop, mins);
                } else {
                    p.setFont(normalFont);
                    p.drawText(QRect(sc.left(), y + 1, sc.width() - 6, L.slotHeight), Qt::AlignRight | Qt::AlignTop,
                               hour + QLatin1Char(':') + mins);
                }
            } else {
                p.drawLine(sc.right() - sc.width() / 3, y, sc.right() - 4, y);
            }
        }
        p.setPen(m_theme.headerBorder);
        p.drawLine(sc.right(), sc.top(), sc.right(), sc.bottom());
        p.restore();
    };
    paintScale(L.timeScale, 0);
    if (!L.timeScale2.isNull()) {
        // The offset is worked out for the first shown day, or today when there is none, and
        // serves the whole scale. A view in which one zone changes its clocks midway keeps the
        // offset of its first day.
        paintScale(L.timeScale2, timeScale2Offset(m_days.value(0, now)));
    }
}

void CalendarControl::paintMonth(QPainter& p, const MonthViewLayout& L) {
    const QFontMetrics fm = p.fontMetrics();
    const QLocale& es = spanish();
    const QDate now = today();
    for (int i = 0; i < L.weekdayHeaders.size(); ++i) {
        const int dow = L.weekdayOfHeader[i];
        QString text;
        // 67 stands for the column that Saturday (6) and Sunday (7) share, headed by both short
        // names.
        if (dow == 67)
            text = capitalized(es.dayName(6, QLocale::ShortFormat)).remove(QLatin1Char('.')) + QLatin1Char('/') +
                   capitalized(es.dayName(7, QLocale::ShortFormat)).remove(QLatin1Char('.'));
        else {
            text = capitalized(es.dayName(dow, QLocale::LongFormat));
            if (fm.horizontalAdvance(text) + 8 > L.weekdayHeaders[i].width())
                text = capitalized(es.dayName(dow, QLocale::ShortFormat)).remove(QLatin1Char('.'));
        }
        // Turns Qt's weekday, Monday 1 to Sunday 7, into Sunday 1 to Saturday 7: Monday gives 1 %
        // 7 + 1 = 2 and Sunday 7 % 7 + 1 = 1. The shared weekend column goes by Saturday, 7.
        text = itemText(ItemText::MonthViewWeekDayHeader, text, nullptr, QDate(), dow == 67 ? 7 : (dow % 7) + 1);
        paintHeader(p, L.weekdayHeaders[i], text, false);
    }
    // The middle day decides which month the view is about: 21 days on for six weeks, 17 for five.
    // Days of other months get their own cell colour and a paler number.
    const QDate mid = L.firstDate.addDays(L.weeks * 7 / 2);
    for (const MonthCell& c : L.cells) {
        QColor bg = c.date.month() == mid.month() ? m_theme.monthCell : m_theme.monthOtherMonthCell;
        if (c.date == now) bg = m_theme.monthTodayCell;
        // The days are marked only while no event is selected, so a view shows one kind of
        // selection at a time.
        const bool sel = m_selection.isValid() && m_selection.allDay && c.date >= m_selection.begin.date() &&
                         c.date < m_selection.end.date() && m_selected.isEmpty();
        p.fillRect(c.rect, bg);
        QRect h = c.header;
        if (c.date == now) {
            QLinearGradient g(h.topLeft(), h.bottomLeft());
            g.setColorAt(0, m_theme.todayHeaderTop);
            g.setColorAt(1, m_theme.todayHeaderBottom);
            p.fillRect(h, g);
        } else if (sel) {
            p.fillRect(h, m_theme.selection.lighter(250));
        }
        // An alpha of 40 out of 255 tints the cell below its header, so the colours of today and
        // of other months can still be told apart.
        if (sel)
            p.fillRect(c.rect.adjusted(0, h.height(), 0, 0),
                       QColor(m_theme.selection.red(), m_theme.selection.green(), m_theme.selection.blue(), 40));
        p.setPen(m_theme.headerBorder);
        p.drawRect(c.rect.adjusted(0, 0, -1, -1));
        // The first shown cell and the first of a month name the month, so the reader knows where
        // one begins. If that does not fit, the number alone is used.
        QString label = c.date.day() == 1 || c.date == L.firstDate ? es.toString(c.date, QStringLiteral("d 'de' MMMM"))
                                                                   : QString::number(c.date.day());
        if (fm.horizontalAdvance(label) + 8 > h.width()) label = QString::number(c.date.day());
        label = itemText(ItemText::MonthViewDayHeader, label, nullptr, c.date, 0);
        QFont f = p.font();
        f.setBold(c.date == now || c.date.day() == 1);
        p.save();
        p.setFont(f);
        p.setPen(c.date.month() == mid.month() ? m_theme.headerText : m_theme.headerText.lighter(160));
        p.drawText(h.adjusted(4, 0, -4, 0), (m_rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, label);
        p.restore();
    }
    // Painted after every cell, because a bar across several days would otherwise be covered by
    // the background of the next cell.
    for (const ItemBox& b : L.items) paintItem(p, b, false, true);
    for (const MonthCell& c : L.cells)
        if (c.hidden > 0) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(m_theme.headerBorder);
            p.setBrush(m_theme.headerTop);
            p.drawRoundedRect(c.more, 2, 2);
            p.setPen(m_theme.headerText);
            p.drawText(c.more, Qt::AlignCenter, QStringLiteral("+%1").arg(c.hidden));
            p.restore();
        }
    // Only a move is marked, not a resize, and only on the day the event would start, even if it
    // lasts longer. The insets keep the 2-pixel outline inside the cell.
    if (m_drag && m_drag->started && m_drag->kind == Drag::Move) {
        const QDate target = m_drag->newStart.date();
        for (const MonthCell& c : L.cells)
            if (c.date == target) {
                p.setPen(QPen(m_theme.eventSelectedBorder, 2, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(c.rect.adjusted(1, 1, -2, -2));
            }
    }
}

void CalendarControl::paintWeek(QPainter& p, const WeekViewLayout& L) {
    const QFontMetrics fm = p.fontMetrics();
    const QLocale& es = spanish();
    const QDate now = today();
    for (const MonthCell& c : L.cells) {
        const bool sel = m_selection.isValid() && m_selection.allDay && c.date >= m_selection.begin.date() &&
                         c.date < m_selection.end.date() && m_selected.isEmpty();
        p.fillRect(c.rect, c.date == now ? m_theme.monthTodayCell : m_theme.monthCell);
        // The tint goes on before the header, which then covers its own part of it.
        if (sel)
            p.fillRect(c.rect, QColor(m_theme.selection.red(), m_theme.selection.green(), m_theme.selection.blue(), 40));
        QString label = capitalized(es.toString(c.date, QStringLiteral("dddd, d 'de' MMMM")));
        if (fm.horizontalAdvance(label) + 10 > c.header.width())
            label = capitalized(es.toString(c.date, QStringLiteral("ddd d MMM"))).remove(QLatin1Char('.'));
        label = itemText(ItemText::WeekViewDayHeader, label, nullptr, c.date, 0);
        paintHeader(p, c.header, label, c.date == now);
        p.setPen(m_theme.headerBorder);
        p.drawRect(c.rect.adjusted(0, 0, -1, -1));
    }
    // After all the cells, so that no cell background covers an item.
    for (const ItemBox& b : L.items) paintItem(p, b, false, true);
    for (const MonthCell& c : L.cells)
        if (c.hidden > 0) {
            p.setPen(m_theme.headerText);
            p.drawText(c.more, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("+%1").arg(c.hidden));
        }
}

void CalendarControl::paintTimeline(QPainter& p, const TimelineLayout& L, bool printing) {
    const QFontMetrics fm = p.fontMetrics();
    const QDate now = today();
    // The hours are written as the day view writes them ("08:00"), or by the hour alone ("08")
    // when the days are too narrow; they are written every so many hours, the same in every day.
    const int fullWidth = fm.horizontalAdvance(QStringLiteral("00:00")) + 8;
    const int shortWidth = fm.horizontalAdvance(QStringLiteral("00")) + 6;
    int step = L.hourStep(fullWidth);
    bool full = true;
    // The long form is kept while it can be written at least every 6 hours. Beyond that the short
    // one is tried, and taken only if it allows more labels: with steps of 12 and 6, the scale
    // reads 00, 06, 12 and 18.
    if (step > 6 && L.hourStep(shortWidth) < step) {
        step = L.hourStep(shortWidth);
        full = false;
    }
    // Both limits are seconds from midnight. A time that is not valid falls back to 8:00 for the
    // start and 17:00 for the end.
    const int workStart =
        m_options.workDayStartTime.isValid() ? m_options.workDayStartTime.msecsSinceStartOfDay() / 1000 : 8 * 3600;
    const int workEnd =
        m_options.workDayEndTime.isValid() ? m_options.workDayEndTime.msecsSinceStartOfDay() / 1000 : 17 * 3600;
    // Time can run from right to left, so the two positions are put in order first. The right edge
    // stops a pixel short, so that neighbouring stretches meet without overlapping: positions 100
    // and 160 give 100 to 159.
    auto span = [&L](const QDateTime& a, const QDateTime& b, const QRect& band) {
        const int x1 = L.xOf(a), x2 = L.xOf(b);
        return QRect(QPoint(qMin(x1, x2), band.top()), QPoint(qMax(x1, x2) - 1, band.bottom()));
    };

    p.fillRect(L.hourScale, m_theme.timeScaleBackground);
    for (int i = 0; i < L.dayHeaders.size(); ++i) {
        const QDate d = L.days[i];
        paintHeader(p, L.dayHeaders[i], dayHeaderText(d, L.dayHeaders[i].width(), fm, ItemText::DayViewDayHeader), d == now);
        const QRect col(L.dayHeaders[i].left(), L.body.top(), L.dayHeaders[i].width(), L.body.height());
        // Working hours of working days on the working colour, as in the day view.
        p.fillRect(col, m_theme.freeCell);
        // The hours must be in order here, because span() sorts its ends and would colour a
        // stretch even for an end before the start.
        if (m_options.isWorkDay(d.dayOfWeek()) && workEnd > workStart) {
            const QDateTime start = CalendarModel::dayStart(d);
            p.fillRect(span(start.addSecs(workStart), start.addSecs(workEnd), col), m_theme.workCell);
        }
        for (int h = 0; h < 24; ++h) {
            const int x = L.xOf(QDateTime(d, QTime(h, 0)));
            // A negative position means the time has no place on the scale.
            if (x < 0) continue;
            const bool labelled = h % step == 0;
            if (h > 0 && labelled) {
                p.setPen(m_theme.gridHalfLine);
                p.drawLine(x, col.top(), x, col.bottom());
            }
            p.setPen(m_theme.timeScaleLine);
            // Labelled hours get the longer tick: on a scale 24 high it is 16 pixels, against 6
            // for the others. Midnight gets none, as the line at the edge of the day already marks
            // it.
            const int tick = labelled ? L.hourScale.height() * 2 / 3 : L.hourScale.height() / 4;
            if (h > 0) p.drawLine(x, L.hourScale.bottom() - tick, x, L.hourScale.bottom());
            if (!labelled) continue;
            const QString text =
                QString::number(h).rightJustified(2, QLatin1Char('0')) + (full ? QStringLiteral(":00") : QString());
            const int w = (full ? fullWidth : shortWidth) - 2;
            // The label stands on the side its hour extends to: left of the line when time runs
            // from right to left, otherwise right of it.
            const QRect box = m_rtl ? QRect(x - w - 1, L.hourScale.top(), w, L.hourScale.height())
                                    : QRect(x + 3, L.hourScale.top(), w, L.hourScale.height());
            p.setPen(m_theme.timeScaleText);
            p.drawText(box, (m_rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        p.setPen(m_theme.headerBorder);
        // The side where the day ends, which is the left one when time runs from right to left.
        const int edge = m_rtl ? col.left() : col.right();
        p.drawLine(edge, L.hourScale.top(), edge, col.bottom());
    }
    p.setPen(m_theme.headerBorder);
    p.drawLine(L.hourScale.left(), L.hourScale.bottom(), L.hourScale.right(), L.hourScale.bottom());
    // Painted as compact rows, but paintItem leaves the times out in this view, since the position
    // already tells them.
    for (const ItemBox& b : L.items) paintItem(p, b, false, true);
    // The current-time mark, across the hours and the items.
    const int mark = m_options.currentTimeMark;
    // Unlike in the day view, Today and Always come to the same here: a single line where the
    // present moment falls, and none when it lies outside the shown days.
    if ((mark & (TimeMark::Today | TimeMark::Always)) && (!printing || (mark & TimeMark::Print))) {
        const int x = L.xOf(base::Clock::workstationNow());
        if (x >= 0) {
            p.setPen(QPen(m_theme.currentTimeMark, 2));
            p.drawLine(x, L.hourScale.top(), x, L.body.bottom());
        }
    }
}

// Nothing is laid out here: the painting uses the layouts as last computed, so they must be
// brought up to date before a repaint is asked for. The caption goes first, then the one view in
// use; any type not named in the switch is painted as a day view, with its scroll position and as
// screen output.
void CalendarControl::paintEvent(QPaintEvent* pe) {
    QPainter p(this);
    p.fillRect(pe->rect(), m_theme.background);
    if (m_captionBar) paintCaption(p, captionRect());
    switch (m_viewType) {
    case MonthView: paintMonth(p, m_monthLayout); break;
    case WeekView: paintWeek(p, m_weekLayout); break;
    case TimelineView: paintTimeline(p, m_timelineLayout); break;
    default: paintDay(p, m_dayLayout, dayViewScroll(), false); break;
    }
}

} // namespace calendarcontrol
