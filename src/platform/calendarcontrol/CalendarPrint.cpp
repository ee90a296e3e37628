// Printing of the active view: page header, the view laid out for the page, page footer.
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/MoreMarks.h"
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace calendarcontrol {

// Draws whichever view is active onto one page. It scales the painter, takes the header and footer
// off the area, then lays the view out afresh for what is left and hands that layout to the
// matching paint method. The painter state and the selection members are changed on the way and
// put back at the end, so an early return in between would leave both altered.
void CalendarControl::renderPrintPage(QPainter& p, const QRect& page) {
    p.save();
    // Work in 96-dpi units whatever the device, with a font sized in those units.
    const qreal scale = p.device() ? p.device()->logicalDpiY() / 96.0 : 1.0;
    // On a 1200-dpi device the scale is 12.5, so a page 9900 dots wide becomes an area 792 units
    // wide. Everything below, font included, is measured in these units.
    p.scale(scale, scale);
    const QRect area(qRound(page.left() / scale), qRound(page.top() / scale), qRound(page.width() / scale),
                     qRound(page.height() / scale));
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    const QFontMetrics fm(f);
    p.fillRect(area, Qt::white);

    // Header and footer: three texts each, left, centre and right.
    auto block = [&](const QRect& r, const QString& l, const QString& c, const QString& rt, bool top) {
        const int flags = Qt::TextWordWrap | (top ? Qt::AlignTop : Qt::AlignBottom);
        p.setPen(Qt::black);
        p.drawText(r, flags | Qt::AlignLeft, l);
        p.drawText(r, flags | Qt::AlignHCenter, c);
        p.drawText(r, flags | Qt::AlignRight, rt);
    };
    // Gives the height of the tallest of the three texts, each wrapped to a third of the width. It
    // gives 0 when all are empty, and then neither space nor a rule is reserved.
    auto heightOf = [&](const QString& a, const QString& b, const QString& c) {
        int h = 0;
        for (const QString& s : {a, b, c})
            if (!s.isEmpty())
                h = qMax(h, fm.boundingRect(QRect(0, 0, area.width() / 3, 1000), Qt::TextWordWrap, s).height());
        return h;
    };
    const int hh = heightOf(m_print.headerLeft, m_print.headerCenter, m_print.headerRight);
    const int fh = heightOf(m_print.footerLeft, m_print.footerCenter, m_print.footerRight);
    QRect view = area;
    if (hh > 0) {
        block(QRect(area.left(), area.top(), area.width(), hh), m_print.headerLeft, m_print.headerCenter,
              m_print.headerRight, true);
        view.setTop(area.top() + hh + 8);
        p.drawLine(area.left(), area.top() + hh + 3, area.right(), area.top() + hh + 3);
    }
    if (fh > 0) {
        // QRect::bottom() is the last row inside the rectangle, so starting fh above it with a
        // height of fh + 1 ends exactly on the bottom of the area.
        block(QRect(area.left(), area.bottom() - fh, area.width(), fh + 1), m_print.footerLeft, m_print.footerCenter,
              m_print.footerRight, false);
        view.setBottom(area.bottom() - fh - 8);
        p.drawLine(area.left(), area.bottom() - fh - 4, area.right(), area.bottom() - fh - 4);
    }

    // The view, laid out for the page and without the selection.
    const Selection sel = m_selection;
    const EventList selected = m_selected;
    // The paint methods are not passed a selection, so the members themselves are emptied while
    // they run.
    m_selection = Selection();
    m_selected.clear();
    LayoutMetrics m;
    m.lineHeight = fm.height() + 4;
    m.headerHeight = fm.height() + 8;
    m.slotHeight = fm.height() + 6;
    m.barHeight = fm.height() + 5;
    m.timeScaleWidth = 56;
    switch (m_viewType) {
    case MonthView: {
        MonthViewLayout L = MonthViewLayout::compute(view, m_days.value(0), int(m_days.size() / 7), m_model, m_options, m, m_rtl);
        fitMoreMarks(L.cells, fm, m_rtl);
        paintMonth(p, L);
        break;
    }
    case WeekView: {
        WeekViewLayout L = WeekViewLayout::compute(view, m_days.value(0), m_model, m_options, m, m_rtl);
        fitMoreMarks(L.cells, fm, m_rtl);
        paintWeek(p, L);
        break;
    }
    case TimelineView: paintTimeline(p, TimelineLayout::compute(view, m_days, m_model, m, m_rtl), true); break;
    default: {
        const QStringList names = resourceHeaderNames();
        // This first layout only supplies measurements: the viewport height, the minutes per slot
        // and the appointment boxes. The one painted is computed again below.
        DayViewLayout L = DayViewLayout::compute(view, m_days, names, m_model, m_options, m_timeScale, m, m_rtl);
        // The working hours (or the whole day) fill the page, widened to every appointment of the
        // days printed: an appointment before or after the working hours is printed too.
        int desde = 0, hasta = 24 * 60;
        // When the working day is empty or reversed, the full 0 to 1440 minutes stay in force.
        if (m_print.printWorkHoursOnly && m_options.workDayStartTime < m_options.workDayEndTime) {
            desde = m_options.workDayStartTime.msecsSinceStartOfDay() / 60000;
            hasta = m_options.workDayEndTime.msecsSinceStartOfDay() / 60000;
            for (const ItemBox& it : L.timedItems) {
                const int alto = qMax(1, L.slotHeight);
                // Turns box edges back into minutes, rounding out to whole slots. With 30-minute
                // slots 20 high, a box from 340 to 359 gives 17 * 30 = 510 (8:30) and 18 * 30 =
                // 540 (9:00).
                desde = qMin(desde, it.rect.top() / alto * L.slotMinutes);
                hasta = qMax(hasta, (it.rect.bottom() + alto) / alto * L.slotMinutes);
            }
            desde = qBound(0, desde, 24 * 60);
            hasta = qBound(desde + 1, hasta, 24 * 60);
        }
        // The scale is made coarser while its rows would be too low to read, and the rows never
        // grow past the page: the last hour printed is on the page.
        int escala = L.slotMinutes;
        const int altoMinimo = fm.height() + 2;
        // Steps must ascend, since each test uses the scale chosen so far. With a viewport of 900,
        // a minimum of 17 and a full day, 15 minutes gives 96 rows of 9, so 30 is taken; its 48
        // rows of 18 fit and 60 is refused.
        for (int e : {10, 15, 30, 60})
            if (escala < e && L.viewport.height() / qMax(1, (hasta - desde + escala - 1) / escala) < altoMinimo) escala = e;
        // The start moves back to a slot boundary and the count rounds up, so partial slots at
        // either end are printed whole: 510 to 1080 at 60 minutes becomes 480 and 10 rows.
        desde = desde / escala * escala;
        const int slotCount = qMax(1, (hasta - desde + escala - 1) / escala);
        m.slotHeight = qMax(1, L.viewport.height() / slotCount);
        L = DayViewLayout::compute(view, m_days, names, m_model, m_options, escala, m, m_rtl);
        // The offset brings the first printed slot to the top. desde stays below 1440 here, which
        // keeps the QTime valid.
        paintDay(p, L, L.contentYOf(QTime(desde / 60, desde % 60)), true);
        break;
    }
    }
    m_selection = sel;
    m_selected = selected;
    p.restore();
}

// Renders one page covering the device's width and height. The result is false for a null device
// or when painting cannot begin or end properly.
bool CalendarControl::printTo(QPagedPaintDevice* device) {
    if (!device) return false;
    QPainter p;
    if (!p.begin(device)) return false;
    QRect page(0, 0, device->width(), device->height());
    renderPrintPage(p, page);
    return p.end();
}

bool CalendarControl::printCalendar(int flags) {
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Set on every call, before the dialog opens, so it replaces an orientation chosen earlier on
    // the shared printer.
    m_printer->setPageOrientation(m_viewType == MonthView || m_viewType == TimelineView ? QPageLayout::Landscape
                                                                                        : QPageLayout::Portrait);
    // Bit 0 of flags prints without asking. Cancelling the dialog returns false and nothing is
    // drawn.
    if (!(flags & 1)) {
        QPrintDialog dlg(m_printer.get(), this);
        if (dlg.exec() != QDialog::Accepted) return false;
    }
    return printTo(m_printer.get());
}

void CalendarControl::printPreview(bool modal, int x, int y, int width, int height) {
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Allocated on the heap because show() returns at once; the delete-on-close attribute then
    // frees it.
    auto* dlg = new QPrintPreviewDialog(m_printer.get(), this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(m_previewTitle.isEmpty() ? QStringLiteral("Vista preliminar") : m_previewTitle);
    dlg->setGeometry(x, y, width, height);
    // The dialog emits this each time it needs the pages again, so a modeless preview draws the
    // view as it is at that moment.
    connect(dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { printTo(printer); });
    if (modal) dlg->exec();
    else dlg->show();
}

void CalendarControl::pageSetup() {
    // The printer is created on first use and kept, so settings accepted here reach later previews
    // and print runs.
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dlg(m_printer.get(), this);
    dlg.exec();
}

} // namespace calendarcontrol
