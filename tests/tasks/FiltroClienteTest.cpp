// The task list filtered by a customer, as the operator reaches it from the summary's "RESUMEN
// PENDIENTES P/CLIENTE" on the demo company: the list shows as many pending lines of that customer
// as the summary counts, whichever way the filter is set (typed, or by a double click on the
// summary's row), with the period of the page.
#include "TareasFixture.h"

#include "app/PaginasMain.h"
#include "data/DB_Dll.h"
#include "tasks/ListaTareas.h"
#include "tasks/PaginaTareasLista.h"
#include "tools/demodb/DemoGenerator.h"
#include "ui/FhOcx.h"

#include <QApplication>
#include <QDir>

using namespace tareastest;

namespace {

class FiltroCliente : public TareasFixture {
protected:
    void SetUp() override {
        TareasFixture::SetUp();
        // The task-time report's page holds a range control of its own, as the program builds it.
        app::setConstructorPaginaInforme([](QWidget* p, app::PaginaInforme&) { new ui::FhOcx(p); });
    }
    void TearDown() override {
        app::setConstructorListaTareas(nullptr);
        app::setConstructorPaginaInforme(nullptr);
        TareasFixture::TearDown();
    }
    // A value read from the demo company the window works on.
    static QVariant demo(const QString& sql, const QVariantList& valores = {}) {
        auto rs = data::gBaseDatos().AbreRecordset(sql, valores);
        return rs && !rs->Eof() ? rs->Fields().Item(0).Value() : QVariant();
    }
    // The next start of the program on the same demo company, at `ahora`, on the "Tareas" page.
    std::unique_ptr<app::frmMain> reinicia(const QDateTime& ahora) {
        base::Clock::setWorkstationNow(ahora);
        base::Clock::setServerNow(ahora);
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        auto w = std::make_unique<app::frmMain>();
        w->Form_Load();
        w->resize(1280, 800);
        w->show();
        w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
        QApplication::processEvents();
        return w;
    }
    static int lineas(tasks::PaginaTareasLista* l) {
        int n = 0;
        for (int f = 0; f < l->Modelo()->rowCount(); ++f)
            if (tasks::TipoDeFila(l->Modelo()->index(f, 0)) == tasks::TipoFila::Tarea) ++n;
        return n;
    }
    // The pending lines the range the page shows and its customer box select.
    qint64 pendientesQueMuestra(app::frmMain& w, tasks::PaginaTareasLista* l) {
        const QDate desde = QDate::fromString(w.Tareas().FhOcx1->txtFechas(0)->text(), QStringLiteral("dd/MM/yyyy"));
        const QDate hasta = QDate::fromString(w.Tareas().FhOcx1->txtFechas(1)->text(), QStringLiteral("dd/MM/yyyy"));
        EXPECT_TRUE(desde.isValid() && hasta.isValid()) << "the range shows no dates";
        const QString cliente = l->TxtCliente->text().trimmed();
        return demo(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTETAREAS T JOIN V_MV_CPTE C ON C.TC = T.TC AND "
                                   "C.IDCOMPROBANTE = T.IDCOMPROBANTE AND C.IDCOMPLEMENTO = T.IDCOMPLEMENTO WHERE "
                                   "T.TC = 'OT' AND C.ANULADA = 0 AND T.FECHAREALFIN IS NULL AND "
                                   "T.FECHAESTINICIO >= ? AND T.FECHAESTINICIO <= ? AND (? = '' OR C.CUENTA = ?)"),
                    {QDateTime(desde, QTime(0, 0)), QDateTime(hasta, QTime(23, 59, 59)), cliente, cliente})
            .toLongLong();
    }
};

// The range and the customer the page was closed with come back at the next start as the page
// shows them, and the list holds what they select: a day chosen as "Fecha" is today's day the next
// morning, explicit dates show in the boxes, and the customer box shows the customer it filters by.
TEST_F(FiltroCliente, TheRestoredRangeAndCustomerShowWhatTheListHolds) {
    const QDateTime ayer(QDate(2026, 12, 16), QTime(17, 0));
    base::Clock::setWorkstationNow(ayer);
    base::Clock::setServerNow(ayer);
    auto w = abreDemo(0, QSize(1280, 800), true, ayer.date());
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_TRUE(l);
    w->Tareas().FhOcx1->setComboText(QStringLiteral("Fecha"));
    l->CargarListTareas();
    ASSERT_TRUE(w->Form_Unload());
    w.reset();

    const QDateTime hoy(QDate(2026, 12, 17), QTime(8, 30));
    w = reinicia(hoy);
    l = tasks::PaginaTareasLista::De(*w);
    ASSERT_TRUE(l);
    ui::FhOcx* fh = w->Tareas().FhOcx1;
    EXPECT_EQ(fh->PeriodoSeleccionado, QStringLiteral("Fecha"));
    EXPECT_EQ(fh->CmbComboFH()->currentText(), QStringLiteral("Fecha"));
    EXPECT_EQ(fh->txtFechas(0)->text(), QStringLiteral("17/12/2026"));
    EXPECT_EQ(fh->txtFechas(1)->text(), QStringLiteral("17/12/2026"));
    EXPECT_EQ(fh->Fh_Desde, fh->txtFechas(0)->text());
    EXPECT_EQ(fh->Fh_Hasta, fh->txtFechas(1)->text());
    l->CargarListTareas();
    EXPECT_EQ(lineas(l), pendientesQueMuestra(*w, l));

    // Explicit dates of a named period and a customer typed in the filter.
    const QString cliente =
        demo(QStringLiteral("SELECT C.CUENTA FROM V_MV_CPTETAREAS T JOIN V_MV_CPTE C ON C.IDCOMPROBANTE = T.IDCOMPROBANTE "
                            "WHERE T.FECHAREALFIN IS NULL AND C.ANULADA = 0 AND T.FECHAESTINICIO >= '01/12/2026' AND "
                            "T.FECHAESTINICIO < '16/12/2026' GROUP BY C.CUENTA ORDER BY COUNT(*) DESC, C.CUENTA"))
            .toString();
    ASSERT_FALSE(cliente.isEmpty());
    fh->CargarPeriodo(QStringLiteral("Mes Actual"), QStringLiteral("01/12/2026"), QStringLiteral("15/12/2026"));
    l->TxtCliente->setText(cliente);
    l->CargarListTareas();
    const int antes = lineas(l);
    ASSERT_GT(antes, 0);
    ASSERT_TRUE(w->Form_Unload());
    w.reset();

    w = reinicia(hoy.addDays(1));
    l = tasks::PaginaTareasLista::De(*w);
    fh = w->Tareas().FhOcx1;
    EXPECT_EQ(fh->CmbComboFH()->currentText(), QStringLiteral("Mes Actual"));
    EXPECT_EQ(fh->txtFechas(0)->text(), QStringLiteral("01/12/2026"));
    EXPECT_EQ(fh->txtFechas(1)->text(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(fh->Fh_Desde, fh->txtFechas(0)->text());
    EXPECT_EQ(fh->Fh_Hasta, fh->txtFechas(1)->text());
    EXPECT_EQ(l->TxtCliente->text().trimmed(), cliente);
    l->CargarListTareas();
    // A picture of the page to look at, when AGENDA_CAPTURAS names a folder.
    if (const QString carpeta = qEnvironmentVariable("AGENDA_CAPTURAS"); !carpeta.isEmpty()) {
        QDir().mkpath(carpeta);
        QApplication::processEvents();
        w->grab().save(QDir(carpeta).filePath(QStringLiteral("tareas_rango_restaurado.png")));
    }
    EXPECT_EQ(lineas(l), antes);
    EXPECT_EQ(lineas(l), pendientesQueMuestra(*w, l));
}

TEST_F(FiltroCliente, ARangeLeftWithoutDatesComesBackWithoutDates) {
    const QDateTime ayer(QDate(2026, 12, 16), QTime(17, 0));
    base::Clock::setWorkstationNow(ayer);
    base::Clock::setServerNow(ayer);
    auto w = abreDemo(0, QSize(1280, 800), true, ayer.date());
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_TRUE(l);
    ASSERT_TRUE(w->Tareas().FhOcx1->txtFechas(0)->text().isEmpty());
    l->CargarListTareas();
    const int antes = lineas(l);
    ASSERT_GT(antes, 0);
    ASSERT_TRUE(w->Form_Unload());
    w.reset();

    w = reinicia(QDateTime(QDate(2026, 12, 17), QTime(8, 30)));
    l = tasks::PaginaTareasLista::De(*w);
    ASSERT_TRUE(l);
    ui::FhOcx* fh = w->Tareas().FhOcx1;
    EXPECT_TRUE(fh->txtFechas(0)->text().isEmpty());
    EXPECT_TRUE(fh->txtFechas(1)->text().isEmpty());
    EXPECT_TRUE(fh->Fh_Desde.isEmpty());
    EXPECT_TRUE(fh->Fh_Hasta.isEmpty());
    l->CargarListTareas();
    EXPECT_EQ(lineas(l), antes); // every date, as before the close
}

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
