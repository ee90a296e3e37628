// The task list filtered by a customer, as the operator reaches it from the summary's "RESUMEN
// PENDIENTES P/CLIENTE" on the demo company: the list shows as many pending lines of that customer
// as the summary counts, whichever way the filter is set (typed, or by a double click on the
// summary's row), with the period of the page.
#include "TareasFixture.h"

#include "tasks/ListaTareas.h"
#include "tasks/PaginaTareasLista.h"
#include "tools/demodb/DemoGenerator.h"
#include "ui/FhOcx.h"

#include <QApplication>

using namespace tareastest;

namespace {

class FiltroCliente : public TareasFixture {
protected:
    void TearDown() override {
        app::setConstructorListaTareas(nullptr);
        TareasFixture::TearDown();
    }
};

TEST_F(FiltroCliente, TheCustomersPendingLinesAreListedAsTheSummaryCountsThem) {
    const QDateTime ahora(QDate(2026, 12, 16), QTime(10, 0));
    base::Clock::setWorkstationNow(ahora);
    base::Clock::setServerNow(ahora);
    auto w = abreDemo(0, QSize(1280, 800), true, ahora.date());
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_TRUE(l);
    w->Tareas().FhOcx1->CargarPeriodo(QString(), QStringLiteral("01/12/2026"), QStringLiteral("31/12/2026"));
    l->CargarListTareas();
    QApplication::processEvents();
    QApplication::processEvents();
    int pendientes = 0;
    auto lineas = [&] {
        int n = 0;
        for (int f = 0; f < l->Modelo()->rowCount(); ++f)
            if (tasks::TipoDeFila(l->Modelo()->index(f, 0)) == tasks::TipoFila::Tarea) ++n;
        return n;
    };
    for (size_t i = 0; i < l->Resumen.size(); ++i) {
        const tasks::FilaResumen& r = l->Resumen[i];
        if (r.cabecera || !r.conClave || r.c2.contains(QString(20, QLatin1Char(' '))) || r.c2.trimmed().isEmpty()) continue;
        SCOPED_TRACE(r.c2.toStdString());
        const QString cuenta = r.c2.trimmed();
        const int cuenta_resumen = r.c1.trimmed().toInt();
        ASSERT_GT(cuenta_resumen, 0);
        l->MsfgTarea_DblClick(int(i));
        QApplication::processEvents();
        EXPECT_EQ(l->TxtCliente->text(), cuenta);
        EXPECT_EQ(lineas(), cuenta_resumen);
        ++pendientes;
        // Typed by hand, the same rows.
        l->TxtCliente->setText(cuenta);
        l->CargarListTareas();
        EXPECT_EQ(lineas(), cuenta_resumen);
        break; // the first customer of the summary; its rows were listed again after the summary was read
    }
    EXPECT_EQ(pendientes, 1);
}

} // namespace
