// "Cambiar Usuario" on the whole program: nothing read for the user who leaves (rows, amounts,
// customer names) stays on any page for the one who arrives. Each page either shows what a load
// for the new user shows, or nothing until it is loaded for them.
#include "ProgramaFixture.h"

#include "base/Clock.h"
#include "data/Sesion.h"
#include "news/PaginaNovedades.h"
#include "reports/QzInformeTareas.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QAbstractItemModel>
#include <QTabWidget>

namespace {

class CambioUsuarioPaginas : public programatest::ProgramaFixture {
protected:
    std::unique_ptr<app::frmMain> abre() {
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        return abreVentanaPrincipal();
    }
    static void muestra(app::frmMain& w, int pagina) {
        w.Pestanas()->setCurrentIndex(pagina);
        QApplication::processEvents();
    }
    // Every cell of a list, row by row.
    static QStringList celdas(const QAbstractItemModel* m) {
        QStringList r;
        for (int f = 0; m && f < m->rowCount(); ++f) {
            QStringList fila;
            for (int c = 0; c < m->columnCount(); ++c) fila << m->index(f, c).data().toString();
            r << fila.join(QLatin1Char('|'));
        }
        return r;
    }
    // The IDs of the news rows listed (their last column).
    static QStringList idsNovedades(app::frmMain& w) {
        news::PaginaNovedades* p = news::PaginaDeNovedades(w);
        QStringList r;
        for (int f = 0; p && f < p->Modelo->rowCount(); ++f) r << p->Modelo->texto(f, p->Modelo->columnCount() - 1);
        r.sort();
        return r;
    }
    static reports::QzInformeTareas* informe(app::frmMain& w) {
        QWidget* p = w.Pagina(app::pagina::InformeDeTareas);
        return p ? p->findChild<reports::QzInformeTareas*>() : nullptr;
    }
    // What the task-time report shows: its grid, its detail, its pie's legend and customer.
    static QStringList informeMostrado(reports::QzInformeTareas& i) {
        QStringList r = celdas(i.MSFlexGrid1->model()) + celdas(i.MSFlexGrid2->model());
        r.removeAll(QStringLiteral("|||||"));
        for (const auto& ref : i.referencias->referencias()) r << ref.texto;
        if (!i.Txtfields0->text().isEmpty()) r << i.Txtfields0->text();
        if (!i.lbldesc->text().isEmpty()) r << i.lbldesc->text();
        return r;
    }
    static QStringList importesYClientes(workorders::PaginaOrdenesTrabajo& p) {
        QStringList r;
        const auto* m = p.Modelo();
        for (int f = 0; f < m->rowCount(); ++f)
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString t = m->index(f, c).data().toString().trimmed();
                if (!t.isEmpty() && t != QLatin1String("...") &&
                    (workorders::EsColumnaImporte(c) || c == workorders::OT_Cliente))
                    r << t;
            }
        return r;
    }
};

// ADMIN lists the work orders (with amounts and customers), the tasks and the news; MGOMEZ comes:
// every list shows what a load for MGOMEZ shows, or is empty; JPEREZ comes (no amounts, his
// technician hides customers): no amount and no customer name is left, and the pages he may not
// see hold nothing.
TEST_F(CambioUsuarioPaginas, NadaDelUsuarioAnteriorQuedaEnNingunaPagina) {
    dbs->exec(dbs->company(),
              QStringLiteral("UPDATE V_TA_TECNICOS SET OcultarCliente = 1 WHERE USUARIOASOCIADO = 'JPEREZ'"));
    // A news record of ADMIN's for ADMIN alone.
    const QString ahora = base::Clock::workstationNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dbs->exec(dbs->company(),
              QStringLiteral("INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, "
                             "DETALLE, PRIORIDAD, CodigoEstado) VALUES (9901, '   1', ?, 'ADMIN', 'ADMIN', '1120100001', "
                             "'   1', 'Solo para ADMIN', 2, '   1')"),
              {ahora});
    const QString soloAdmin =
        dbs->scalar(dbs->company(), QStringLiteral("SELECT ID FROM MV_AGENDANOVEDADES WHERE NUMERO = 9901")).toString();

    // The workstation lists every order at start ("Mostrar al Inicio", "Todas"), as chosen the
    // session before.
    {
        auto w = abre();
        w->Ordenes().ChkMostrar->setChecked(true);
        workorders::PaginaOrdenesDe(*w)->OptOrdenes[2]->setChecked(true);
        ASSERT_TRUE(w->Form_Unload());
    }
    auto w = abre();
    workorders::PaginaOrdenesTrabajo* ordenes = workorders::PaginaOrdenesDe(*w);
    ASSERT_NE(ordenes, nullptr);
    ASSERT_TRUE(w->Ordenes().ChkMostrar->isChecked());
    ASSERT_FALSE(importesYClientes(*ordenes).isEmpty());
    w->Tareas().FhOcx1->CargarPeriodo(QString(), QStringLiteral("01/01/1980"), QStringLiteral("31/12/2220"));
    muestra(*w, app::pagina::Tareas);
    ASSERT_GT(w->Tareas().LvwDiario->model()->rowCount(), 0);
    // ADMIN's task-time report of every technician, with a row's detail.
    muestra(*w, app::pagina::InformeDeTareas);
    reports::QzInformeTareas* inf = informe(*w);
    ASSERT_NE(inf, nullptr);
    inf->FhOcx1->CargarPeriodo(QString(), QStringLiteral("01/01/1980"), QStringLiteral("31/12/2220"));
    inf->OptTipo[1]->setChecked(true);
    inf->ChkAllTecnicos->setChecked(true);
    inf->ChkAllTecnicos_Click();
    inf->CmdBuscar_Click();
    ASSERT_FALSE(inf->referencias->referencias().empty());
    for (int f = 0; f < inf->MSFlexGrid1->model()->rowCount(); ++f)
        if (inf->informe().grilla().filas()[size_t(f)].tipo == reports::ModeloInforme::Detalle) {
            inf->MSFlexGrid1_DblClick(inf->MSFlexGrid1->model()->index(f, 1));
            break;
        }
    ASSERT_GT(inf->MSFlexGrid2->model()->rowCount(), 0);
    muestra(*w, app::pagina::Novedades);
    ASSERT_TRUE(idsNovedades(*w).contains(soloAdmin));

    cambiaUsuario(*w, QStringLiteral("MGOMEZ"));
    ASSERT_EQ(w->Pestanas()->currentIndex(), app::pagina::Novedades);
    // The news page on screen lists MGOMEZ's news: what her own query lists.
    const QStringList novedades = idsNovedades(*w);
    EXPECT_FALSE(novedades.contains(soloAdmin));
    news::PaginaDeNovedades(*w)->cmdEjecutarNov_Click();
    EXPECT_EQ(novedades, idsNovedades(*w));
    // The orders listed are those a load for her lists.
    const QStringList listadas = celdas(ordenes->Modelo());
    EXPECT_FALSE(listadas.isEmpty());
    ordenes->CargarListV();
    EXPECT_EQ(listadas, celdas(ordenes->Modelo()));
    // Nothing of ADMIN's report is left on its page, shown or not.
    EXPECT_EQ(informeMostrado(*inf).join(QLatin1Char('\n')).toStdString(), "");
    muestra(*w, app::pagina::InformeDeTareas);
    EXPECT_EQ(informeMostrado(*inf).join(QLatin1Char('\n')).toStdString(), "");
    muestra(*w, app::pagina::Novedades);
    // The task list, not on screen, is read for her when she shows it.
    EXPECT_EQ(w->Tareas().LvwDiario->model()->rowCount(), 0);
    muestra(*w, app::pagina::Tareas);
    const QStringList tareas = celdas(w->Tareas().LvwDiario->model());
    w->Tareas().CargarListTareas();
    QApplication::processEvents();
    EXPECT_EQ(tareas, celdas(w->Tareas().LvwDiario->model()));
    muestra(*w, app::pagina::Novedades);

    // She lists the orders, with their amounts and customers.
    ordenes->OptOrdenes[2]->setChecked(true);
    ordenes->CargarListV();
    ASSERT_FALSE(importesYClientes(*ordenes).isEmpty());

    cambiaUsuario(*w, QStringLiteral("JPEREZ"));
    // Listed again for him: no amount, no customer's name.
    EXPECT_GT(ordenes->Modelo()->rowCount(), 0);
    EXPECT_EQ(importesYClientes(*ordenes), QStringList());
    EXPECT_TRUE(w->Ordenes().LblTotal->text().isEmpty());
    // Pages he may not see keep nothing of the others'.
    EXPECT_FALSE(w->PaginaVisible(app::pagina::Novedades));
    EXPECT_EQ(idsNovedades(*w), QStringList());
    EXPECT_FALSE(w->PaginaVisible(app::pagina::Tareas));
    EXPECT_EQ(w->Tareas().LvwDiario->model()->rowCount(), 0);
    EXPECT_EQ(w->Tareas().MsfgTarea->model()->rowCount(), 0);
}

} // namespace
