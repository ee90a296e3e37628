// The AGENDA page's date picker after the work-order page's commands: with "OTAgendar" on, the
// group agenda shown on March, "Cambiar Fechas" puts an order's visit on the 12th and "Finalizar
// Orden" takes it away; back on the AGENDA page the picker bolds the 12th, then no longer, as the
// calendar's tables hold it.
#include "ProgramaFixture.h"

#include "base/Clock.h"
#include "calendar/PaginaCalendario.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/DatePicker.h"
#include "workorders/FrmFechas.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

constexpr auto kOrdenConVisita = "000100000001X";

class AgendaSigueOrdenes : public programatest::ProgramaFixture {
protected:
    void SetUp() override {
        ProgramaFixture::SetUp();
        base::Clock::setServerNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        sql("DELETE FROM TA_CONFIGURACION WHERE Clave = 'OTAgendar'");
        sql("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'OTAgendar', 'SI')");
        sql("DELETE FROM CalendarEvents");
    }
    void sql(const char* s, const QVariantList& p = {}) { dbs->exec(dbs->company(), QString::fromUtf8(s), p); }
    qint64 visitas() {
        return dbs->count(dbs->company(), QStringLiteral("CalendarEvents"),
                          QStringLiteral("StartDateTime LIKE '2026-03-12%' AND NombreAgenda = 'QUORVEL'"));
    }
    static void entrega() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    // The work-order page listing every order, with kOrdenConVisita selected; its row.
    static int eligeOrden(app::frmMain& w, workorders::PaginaOrdenesTrabajo*& pagina) {
        w.Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
        workorders::PaginaOrdenesTrabajo& p = *workorders::PaginaOrdenesDe(w);
        pagina = &p;
        p.OptOrdenes[2]->setChecked(true);
        p.CargarListV();
        for (int f = 0; f < p.Modelo()->rowCount(); ++f)
            if (!p.Modelo()->Fila(f).cabecera && p.Modelo()->Clave(f).mid(4, 13) == QLatin1String(kOrdenConVisita)) {
                p.lvwDB->selectRow(f);
                return f;
            }
        return -1;
    }
};

TEST_F(AgendaSigueOrdenes, LosDiasEnNegritaSiguenALaVisitaDeLaOrden) {
    auto w = abreVentanaPrincipal(app::pagina::Agenda);
    auto* vista = w->findChild<calendar::PaginaCalendario*>();
    ASSERT_TRUE(vista);
    vista->cboAgendas->setCurrentIndex(0); // "Agenda Grupal"
    vista->Command1->click(); // "Cambiar Agenda"
    vista->CalendarControl->activeView().showDay(QDate(2026, 3, 5));
    entrega();
    const QDate doce(2026, 3, 12);
    const auto negrita = [&] { return vista->wndDatePicker->busyDays().contains(doce); };
    ASSERT_EQ(vista->wndDatePicker->monthShown(), 3);
    ASSERT_FALSE(negrita());

    // "Cambiar Fechas" of the order page: the visit on the 12th.
    workorders::PaginaOrdenesTrabajo* p = nullptr;
    ASSERT_GE(eligeOrden(*w, p), 0);
    bool visto = false;
    QTimer reloj;
    reloj.setInterval(0);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* d = qobject_cast<workorders::FrmFechas*>(QApplication::activeModalWidget());
        if (!d || visto) return;
        visto = true;
        d->txtFields[0]->setText(QStringLiteral("12/03/2026"));
        d->txtFields[1]->setText(QStringLiteral("10:00"));
        d->CmdAceptar_Click();
    });
    reloj.start();
    p->EjecutaAccion(QStringLiteral("CambiarFechas"));
    reloj.stop();
    ASSERT_TRUE(visto);
    ASSERT_EQ(visitas(), 1) << dlg->questions().value(0).prompt.toStdString();
    entrega();
    w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
    entrega();
    EXPECT_TRUE(negrita());

    // "Finalizar Orden" of the order page, the order ticked: the visit goes.
    const int fila = eligeOrden(*w, p);
    ASSERT_GE(fila, 0);
    p->Modelo()->setMarcada(fila, true);
    dlg->clear();
    dlg->queueAnswer(base::vb::Yes);
    p->EjecutaAccion(QStringLiteral("FinalizarOrden"));
    ASSERT_EQ(visitas(), 0) << dlg->questions().value(0).prompt.toStdString();
    entrega();
    w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
    entrega();
    EXPECT_FALSE(negrita());
    w->close();
}

} // namespace
