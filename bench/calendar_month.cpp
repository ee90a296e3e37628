// bench-deps: agenda_calendar agenda_schema agenda_calendarcontrol agenda_ado
// The month view of the program's agenda with 20,000 appointments in its six weeks (and as many of
// another agenda the filter leaves out), through the program's own calendar provider on the
// embedded company database, against the same work without the calendar, in the same run (medians
// of 5, the two sides timed in turns):
//  - load: the view's round trip (the days read through the provider, series expanded, model and
//    layout) against the plain engine stepping through the provider's own statement, prepared once
//    and bound with the same values, every value read and dropped;
//  - paint: a repaint of the view (layout kept) against a bare painter drawing the same texts in the
//    same boxes (day headers, cells, the items' bars and their lines, the "+n" marks) into the same
//    picture.
// The same two for the week view follow. The two ratios of the month view are printed first.
//
//   bench_calendar_month [--events N]
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "CalendarBench.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/Layout.h"
#include "platform/ado/sqlite/Extensions.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <memory>

using namespace calendarcontrol;

namespace {

// The provider's own statement for the days, as the engine runs it, prepared once.
struct ConsultaProveedor {
    sqlite3_stmt* st = nullptr;
    QVariantList valores;
    ConsultaProveedor(sqlite3* db, const QDate& first, const QDate& last) {
        calendar::SQLDataHelper h;
        h.FiltroAgenda = bench::kFiltroAgenda;
        const QString sql = h.MakeRetrieveRangeEventsSQL(first, last, valores);
        st = bench::prepara(db, bench::traducida(sql));
    }
    ~ConsultaProveedor() { sqlite3_finalize(st); }
    qint64 lee() {
        bench::enlaza(st, valores);
        return bench::recorreFilas(st);
    }
};

// The line a bar shows: its start (unless it continues from before), subject and location.
QString lineaDe(const ItemBox& b) {
    const EventPtr& e = b.event;
    QString line = e->subject();
    if (!e->location().isEmpty()) line += QStringLiteral(" (") + e->location() + QLatin1Char(')');
    if (!e->isAllDayEvent() && !b.continuesBefore)
        line = e->startTime().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + line;
    return line;
}

// The bars with their lines of text and the marks of hidden items, as both views draw them.
void pintaBarras(QPainter& p, const QFontMetrics& fm, const QVector<ItemBox>& items, const QVector<MonthCell>& cells) {
    for (const ItemBox& b : items) {
        p.fillRect(b.rect, QColor(200, 220, 255));
        p.drawRect(b.rect.adjusted(0, 0, -1, -1));
        const QRect t = b.rect.adjusted(3, 1, -3, -1);
        p.drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(lineaDe(b), Qt::ElideRight, qMax(0, t.width())));
    }
    for (const MonthCell& c : cells)
        if (c.hidden > 0) {
            p.drawRect(c.more);
            p.drawText(c.more, Qt::AlignCenter, QStringLiteral("+%1").arg(c.hidden));
        }
}

// A bare painter drawing what the month view shows, from its layout: the weekday headers, each
// cell with its day, each bar with its line of text, the marks of hidden items.
void pintorDesnudoMes(QImage& img, const MonthViewLayout& L, const QFont& font) {
    QPainter p(&img);
    p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();
    p.fillRect(img.rect(), Qt::white);
    p.setPen(Qt::black);
    for (int i = 0; i < L.weekdayHeaders.size(); ++i) {
        p.fillRect(L.weekdayHeaders[i], QColor(230, 230, 230));
        p.drawText(L.weekdayHeaders[i], Qt::AlignCenter, QStringLiteral("Miércoles"));
    }
    for (const MonthCell& c : L.cells) {
        p.fillRect(c.rect, QColor(255, 255, 240));
        p.drawRect(c.rect.adjusted(0, 0, -1, -1));
        p.drawText(c.header.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(c.date.day()));
    }
    pintaBarras(p, fm, L.items, L.cells);
}

void pintorDesnudoSemana(QImage& img, const WeekViewLayout& L, const QFont& font) {
    QPainter p(&img);
    p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();
    p.fillRect(img.rect(), Qt::white);
    p.setPen(Qt::black);
    for (const MonthCell& c : L.cells) {
        p.fillRect(c.rect, QColor(255, 255, 240));
        p.drawRect(c.rect.adjusted(0, 0, -1, -1));
        p.fillRect(c.header, QColor(230, 230, 230));
        p.drawText(c.header.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                   c.date.toString(QStringLiteral("dddd d 'de' MMMM")));
    }
    pintaBarras(p, fm, L.items, L.cells);
}

struct Medidas {
    double carga = 0, consulta = 0, pintura = 0, pintor = 0;
    qint64 filas = 0;
    int barras = 0;
};

Medidas mide(int vista, const QDate& dia, const QDate& first, const QDate& last) {
    CalendarControl c;
    c.resize(1280, 800);
    auto proveedor = bench::proveedorCalendario(c.dataProvider());
    c.activeView().showDay(dia);
    c.setViewType(vista);
    c.populate();
    QCoreApplication::processEvents(); // the reminders' first check, queued by the opening
    Medidas m;
    ConsultaProveedor q(ado::sqlite::nativeHandle(*data::gBaseDatos().gCnn), first, last);
    const bench::Medianas carga = bench::medianasAlternas([&] { c.populate(); }, [&] { m.filas = q.lee(); });
    m.carga = carga.a;
    m.consulta = carga.b;
    QImage img(c.size(), QImage::Format_ARGB32_Premultiplied);
    QImage bare(c.size(), QImage::Format_ARGB32_Premultiplied);
    const bench::Medianas pintura = bench::medianasAlternas([&] { c.render(&img); }, [&] {
        if (vista == MonthView) pintorDesnudoMes(bare, c.monthLayout(), c.font());
        else pintorDesnudoSemana(bare, c.weekLayout(), c.font());
    });
    m.pintura = pintura.a;
    m.pintor = pintura.b;
    m.barras = int(vista == MonthView ? c.monthLayout().items.size() : c.weekLayout().items.size());
    return m;
}

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    int eventos = 20000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--events")) eventos = args[i + 1].toInt();
    bench::baseCalendario(eventos);

    const Medidas mes = mide(MonthView, QDate(2025, 3, 12), bench::kMesPrimero, bench::kMesUltimo);
    std::printf("ratio month load / the provider's prepared query: %.2f (%.1f ms / %.1f ms, %lld rows)\n",
                mes.carga / mes.consulta, mes.carga, mes.consulta, mes.filas);
    std::printf("ratio month repaint / bare painter of the same texts: %.2f (%.1f ms / %.1f ms, %d bars)\n",
                mes.pintura / mes.pintor, mes.pintura, mes.pintor, mes.barras);
    const Medidas semana = mide(WeekView, QDate(2025, 3, 12), QDate(2025, 3, 10), QDate(2025, 3, 16));
    std::printf("ratio week load / the provider's prepared query: %.2f (%.1f ms / %.1f ms, %lld rows)\n",
                semana.carga / semana.consulta, semana.carga, semana.consulta, semana.filas);
    std::printf("ratio week repaint / bare painter of the same texts: %.2f (%.1f ms / %.1f ms, %d bars)\n",
                semana.pintura / semana.pintor, semana.pintura, semana.pintor, semana.barras);
    return 0;
}
