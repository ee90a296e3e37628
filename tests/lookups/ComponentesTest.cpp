// The look-up list dialog and the code-search control.
#include "LookupsFixture.h"
#include "lookups/FrmCliEventual.h"
#include "lookups/ModGlobalConsultas.h"
#include "platform/inhouse/BusquedaCodigo.h"
#include "platform/inhouse/ConsultaCodigos.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <gtest/gtest.h>

namespace lookupstest {
namespace {

class ComponentesTest : public LookupsFixture {
protected:
    void SetUp() override {
        LookupsFixture::SetUp();
        cuentaCliente("1120100010", "D'Angelo Hermanos S.R.L.", "30712345671");
    }
    // 1234 rows, codes 100000 on, more than two pages of the look-up list.
    void listaPrueba() {
        auto cn = db().gCnn;
        cn->Execute("CREATE TABLE LISTA_PRUEBA (CODIGO VARCHAR(10), NOMBRE VARCHAR(50), ALTA DATETIME)");
        cn->BeginTrans();
        for (int i = 0; i < 1234; ++i)
            cn->Execute("INSERT INTO LISTA_PRUEBA VALUES (?, ?, ?)",
                        {QString::number(100000 + i), i == 777 ? QString("Ñandú 50%_off") : QString("Cliente %1").arg(i),
                         QDateTime(QDate(2025, 1, 1).addDays(i % 300), QTime(9, 0))});
        cn->CommitTrans();
    }
};

TEST_F(ComponentesTest, LookUpListTakesItsFurtherColumnsPerShowing) {
    auto& cc = inhouse::gConsultaCodigos();
    cc.setConexion(db().gCnn);
    eligeFila([](const ado::Recordset&) { return 0L; });
    cc.CampoClave = "CODIGO";
    cc.CamposAdicionales = {"LOCALIDAD"};
    ASSERT_TRUE(cc.MuestraConsulta(
        {"SELECT CODIGO, RAZON_SOCIAL, LOCALIDAD FROM VT_CLIENTES WHERE RAZON_SOCIAL LIKE ?", {"D'Angelo%"}, "CLIENTES"}));
    EXPECT_EQ(cc.CodigoSeleccionado(), QStringLiteral("1120100010"));
    EXPECT_EQ(cc.Seleccionados(), QStringList{"CABALLITO"});
    EXPECT_TRUE(cc.CamposAdicionales.isEmpty());
    // The next showing asks for no further column and gets none.
    ASSERT_TRUE(cc.MuestraConsulta({"SELECT CODIGO, LOCALIDAD FROM VT_CLIENTES", {}, ""}));
    EXPECT_TRUE(cc.Seleccionados().isEmpty());
    // A cancel hands back nothing.
    eligeFila([](const ado::Recordset&) { return -1L; });
    EXPECT_FALSE(cc.MuestraConsulta({"SELECT CODIGO FROM VT_CLIENTES", {}, ""}));
    EXPECT_EQ(cc.CodigoSeleccionado(), QString());
}

TEST_F(ComponentesTest, LookUpListWindowFiltersAndChoosesWithEnter) {
    auto rs = db().gCnn->Execute("SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES ORDER BY CODIGO");
    inhouse::FrmConsultaCodigos frm(*rs, "CLIENTES");
    frm.show();
    frm.TxtBuscar()->setText("angelo");
    EXPECT_EQ(frm.LvwConsulta()->model()->rowCount(), 1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(frm.TxtBuscar(), &enter);
    ASSERT_GE(frm.FilaElegida(), 0);
    EXPECT_EQ(rs->value(frm.FilaElegida(), 0).toString(), QStringLiteral("1120100010"));
}

// The list reads a page at a time and lets the database filter and sort: the rows it shows are
// those of the statement, however they are reached.
TEST_F(ComponentesTest, PagedLookUpListFiltersSortsAndReadsMoreInTheDatabase) {
    auto cn = db().gCnn;
    listaPrueba();
    const QString sentencia = "SELECT top 2000 CODIGO, NOMBRE, ALTA FROM LISTA_PRUEBA with(nolock) WHERE NOMBRE LIKE ?";

    inhouse::ListaPaginada lista(cn, sentencia, {"%"});
    lista.Abre();
    ASSERT_TRUE(lista.Paginada());
    EXPECT_EQ(lista.Total(), 1234);
    EXPECT_EQ(lista.Filas().RecordCount(), inhouse::ListaPaginada::kPagina);
    QSet<QString> codigos;
    while (lista.HayMas()) lista.MasFilas();
    for (long r = 0; r < lista.Filas().RecordCount(); ++r) codigos.insert(lista.Filas().value(r, 0).toString());
    EXPECT_EQ(codigos.size(), 1234);

    struct Caso {
        const char* texto;
        long total;
        const char* primero;
    } casos[] = {{"ñANDÚ", 1, "100777"},
                 {"50%_", 1, "100777"},
                 {"%", 1, "100777"},
                 {"_", 1, "100777"},
                 {"cliente 12", 1 + 10 + 34, "100012"},
                 {"sin esto", 0, nullptr},
                 {"", 1234, nullptr}};
    for (const Caso& c : casos) {
        lista.Filtra(c.texto);
        EXPECT_EQ(lista.Total(), c.total) << c.texto;
        EXPECT_EQ(lista.Filas().RecordCount(), std::min(c.total, inhouse::ListaPaginada::kPagina)) << c.texto;
        if (c.primero) EXPECT_EQ(lista.Filas().value(0, 0).toString(), QString(c.primero)) << c.texto;
    }
    lista.Ordena(0, Qt::DescendingOrder);
    EXPECT_EQ(lista.Filas().value(0, 0).toString(), QStringLiteral("101233"));
    lista.Ordena(2, Qt::AscendingOrder);
    EXPECT_EQ(lista.Filas().value(0, 2).toDateTime(), QDateTime(QDate(2025, 1, 1), QTime(9, 0)));

    // A statement the list cannot read as a derived table is read whole; a wrong one raises.
    inhouse::ListaPaginada entera(cn, "SELECT CODIGO, NOMBRE FROM LISTA_PRUEBA;", {});
    entera.Abre();
    EXPECT_FALSE(entera.Paginada());
    EXPECT_EQ(entera.Filas().RecordCount(), 1234);
    inhouse::ListaPaginada mala(cn, "SELECT NO_EXISTE FROM LISTA_PRUEBA", {});
    EXPECT_THROW(mala.Abre(), base::VbError);

    // The window over the paged rows: typing filters, Enter chooses a row of the rows read.
    inhouse::ListaPaginada paginas(cn, sentencia, {"%"});
    paginas.Abre();
    inhouse::FrmConsultaCodigos frm(paginas, "CLIENTES");
    frm.show();
    EXPECT_EQ(frm.LblCantidad()->text(), QStringLiteral("1234 registros"));
    frm.TxtBuscar()->setText("ñandú");
    EXPECT_EQ(frm.LvwConsulta()->model()->rowCount(), 1);
    EXPECT_EQ(frm.LblCantidad()->text(), QStringLiteral("1 registro"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(frm.TxtBuscar(), &enter);
    ASSERT_EQ(frm.FilaElegida(), 0);
    EXPECT_EQ(paginas.Filas().value(0, 0).toString(), QStringLiteral("100777"));

    // The code search shows the first 50 rows in the database's order and reads on at the end.
    inhouse::BusquedaCodigo::RegistraBusqueda("LISTA_PRUEBA", "CODIGO", "NOMBRE");
    inhouse::BusquedaCodigo b;
    b.setConexion(cn);
    b.Tabla = "LISTA_PRUEBA";
    b.Buscar = "cliente 1";
    b.Busqueda();
    EXPECT_EQ(b.CantidadFilas(), 50);
    b.MasFilas();
    b.MasFilas();
    ASSERT_EQ(b.CantidadFilas(), 150);
    auto* modelo = b.LstCodigos()->model();
    QStringList nombres;
    for (int r = 0; r < modelo->rowCount(); ++r) nombres << modelo->index(r, 1).data().toString();
    QStringList ordenados = nombres;
    std::sort(ordenados.begin(), ordenados.end());
    EXPECT_EQ(nombres, ordenados);
    EXPECT_EQ(QSet<QString>(nombres.begin(), nombres.end()).size(), 150);
    b.Buscar = "cliente 12";
    b.Busqueda();
    EXPECT_EQ(b.CantidadFilas(), 45);
    b.MasFilas();
    EXPECT_EQ(b.CantidadFilas(), 45);
}

// A look-up that ends in its own order is still read a page at a time (the order goes outside the
// derived table, where SQL Server takes it) and comes in that order, filtered or not.
TEST_F(ComponentesTest, PagedLookUpListKeepsTheLookUpsOwnOrder) {
    auto cn = db().gCnn;
    listaPrueba();
    inhouse::ListaPaginada lista(
        cn, "SELECT L.CODIGO, L.NOMBRE FROM LISTA_PRUEBA L WHERE L.NOMBRE LIKE ? ORDER BY L.CODIGO DESC", {"%"});
    lista.Abre();
    ASSERT_TRUE(lista.Paginada());
    EXPECT_EQ(lista.Total(), 1234);
    EXPECT_EQ(lista.Filas().value(0L, 0).toString(), QStringLiteral("101233"));
    lista.Filtra("cliente 11");
    EXPECT_EQ(lista.Total(), 1 + 10 + 100);
    EXPECT_EQ(lista.Filas().value(0L, 0).toString(), QStringLiteral("101199"));
    // A chosen column comes first; the look-up's own order still decides among equal values.
    lista.Filtra("");
    lista.Ordena(1, Qt::AscendingOrder);
    EXPECT_EQ(lista.Filas().value(0L, 1).toString(), QStringLiteral("Cliente 0"));
}

// Highlight a record, sort by a header, press Enter: the record chosen is the one highlighted, in
// the paged list (the database sorts and the rows are read anew) and in one read whole.
TEST_F(ComponentesTest, LookUpListKeepsTheHighlightedRecordThroughASort) {
    auto cn = db().gCnn;
    listaPrueba();
    struct Caso {
        const char* sentencia;
        bool paginada;
    } casos[] = {{"SELECT CODIGO, NOMBRE, ALTA FROM LISTA_PRUEBA", true},
                 {"SELECT CODIGO, NOMBRE, ALTA FROM LISTA_PRUEBA;", false}};
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sentencia);
        inhouse::ListaPaginada lista(cn, c.sentencia, {});
        lista.Abre();
        ASSERT_EQ(lista.Paginada(), c.paginada);
        inhouse::FrmConsultaCodigos frm(lista, "CLIENTES");
        frm.show();
        QTableView* v = frm.LvwConsulta();
        auto codigo = [&](int fila) { return v->model()->index(fila, 0).data().toString(); };
        auto elegido = [&] {
            const long f = frm.FilaElegida();
            return f < 0 ? QString() : lista.Filas().value(f, 0).toString();
        };

        v->selectRow(5);
        ASSERT_EQ(codigo(5), QStringLiteral("100005"));
        v->sortByColumn(0, Qt::DescendingOrder);
        EXPECT_EQ(codigo(0), QStringLiteral("101233"));
        // Descending, 100005 is the 1229th row: past the first pages of the paged list.
        const QModelIndexList resaltadas = v->selectionModel()->selectedRows();
        ASSERT_EQ(resaltadas.size(), 1);
        EXPECT_EQ(codigo(resaltadas.first().row()), QStringLiteral("100005"));
        // Ascending again, by another column: still the same record.
        v->sortByColumn(1, Qt::AscendingOrder);
        v->sortByColumn(0, Qt::AscendingOrder);
        ASSERT_EQ(v->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(codigo(v->selectionModel()->selectedRows().first().row()), QStringLiteral("100005"));
        QApplication::sendEvent(v, &enter);
        EXPECT_EQ(elegido(), QStringLiteral("100005"));
    }

    // Nothing highlighted: Enter chooses nothing (never the first row).
    inhouse::ListaPaginada lista(cn, "SELECT CODIGO, NOMBRE FROM LISTA_PRUEBA", {});
    lista.Abre();
    inhouse::FrmConsultaCodigos frm(lista, "CLIENTES");
    frm.show();
    frm.LvwConsulta()->clearSelection();
    frm.LvwConsulta()->sortByColumn(0, Qt::DescendingOrder);
    QApplication::sendEvent(frm.LvwConsulta(), &enter);
    EXPECT_EQ(frm.FilaElegida(), -1);
    EXPECT_TRUE(frm.isVisible());
}

TEST_F(ComponentesTest, CodeSearchFindsByCodeOrDescriptionAndReportsTheChoice) {
    inhouse::BusquedaCodigo b;
    b.setConexion(db().gCnn);
    EXPECT_TRUE(b.BusquedaDisponible("vt_clientes"));
    EXPECT_FALSE(b.BusquedaDisponible("TA_CODIGOSPOSTALES"));
    b.Tabla = "VT_CLIENTES";
    b.Buscar = "D'Ang";
    b.Busqueda();
    EXPECT_EQ(b.CodigoAnt(), QStringLiteral("D'Ang"));
    EXPECT_EQ(b.CantidadFilas(), 1);
    int elegido = 0;
    QObject::connect(&b, &inhouse::BusquedaCodigo::CodigoElegido, [&elegido] { ++elegido; });
    b.EligeFila(0);
    EXPECT_EQ(elegido, 1);
    EXPECT_EQ(b.Codigo(), QStringLiteral("1120100010"));
    b.Buscar = "11201000";
    b.Busqueda();
    EXPECT_GE(b.CantidadFilas(), 4);
    b.Buscar = "%";
    b.Busqueda();
    EXPECT_EQ(b.CantidadFilas(), 0);
}

// Without a connection of its own the control reads through the data layer: a failing statement
// leaves the list empty without asking the operator, and a search asked for while the rows are
// being read (the reader yields to the event loop) is ignored instead of filling the list twice.
TEST_F(ComponentesTest, CodeSearchReadsThroughTheDataLayer) {
    ModGlobal::ConectaConsultaCodigos();
    inhouse::BusquedaCodigo b;
    b.Tabla = "VT_CLIENTES";
    b.Buscar = "D'Ang";
    b.Busqueda();
    EXPECT_EQ(b.CantidadFilas(), 1);

    inhouse::BusquedaCodigo::RegistraBusqueda("TABLA_QUE_NO_EXISTE", "Codigo", "Descripcion");
    b.Tabla = "TABLA_QUE_NO_EXISTE";
    b.Busqueda();
    EXPECT_EQ(b.CantidadFilas(), 0);
    EXPECT_TRUE(dlg->questions().isEmpty());

    int lecturas = 0;
    inhouse::BusquedaCodigo::setLector([&](const QString& sql, const QVariantList& valores) {
        if (++lecturas == 1) {
            b.Buscar = "11201000";
            b.Busqueda();
        }
        return db().AbreRecordset(sql, valores);
    });
    b.Tabla = "VT_CLIENTES";
    b.Buscar = "D'Ang";
    b.Busqueda();
    EXPECT_EQ(lecturas, 1);
    EXPECT_EQ(b.CantidadFilas(), 1);
}

TEST_F(ComponentesTest, TypingInACodedFieldDropsTheCodeSearchExceptForPostalCodes) {
    lookups::FrmCliEventual frm;
    frm.esCliente = true;
    frm.show();
    frm.activateWindow();
    QApplication::processEvents();
    auto teclea = [](QLineEdit* c, int key, const QString& t) {
        c->setFocus();
        QApplication::processEvents();
        QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, t);
        QApplication::sendEvent(c, &p);
        QKeyEvent r(QEvent::KeyRelease, key, Qt::NoModifier, t);
        QApplication::sendEvent(c, &r);
        QApplication::processEvents();
    };
    teclea(frm.Campo("CPOSTAL"), Qt::Key_1, "1");
    EXPECT_FALSE(frm.BusquedaCodigo1->isVisible());
    frm.Campo("PROVINCIA")->clear();
    teclea(frm.Campo("PROVINCIA"), Qt::Key_B, "b");
    ASSERT_TRUE(frm.BusquedaCodigo1->isVisible());
    EXPECT_GT(frm.BusquedaCodigo1->CantidadFilas(), 0);
    // Choosing in the list writes the code into the field and validates it.
    frm.BusquedaCodigo1->EligeFila(0);
    EXPECT_FALSE(frm.BusquedaCodigo1->isVisible());
    EXPECT_FALSE(frm.Campo("PROVINCIA")->text().isEmpty());
    EXPECT_NE(frm.lblDetalle[1]->text(), QStringLiteral("..."));
}

} // namespace
} // namespace lookupstest

namespace lookupstest {
namespace {

// A task code's estimated time is kept in minutes and shows in its look-up list as the panel shows
// it, "hh:mm"; other columns and empty values show as they are. The list filters by what it shows.
TEST_F(ComponentesTest, TaskCodeListShowsTheEstimatedTimeAsHoursAndMinutes) {
    struct Caso {
        const char* columna;
        QVariant valor;
        std::optional<QString> texto;
    } const casos[] = {
        {"HorasEstimadas", 90, QStringLiteral("01:30")},
        {"HORASESTIMADAS", 600.0, QStringLiteral("10:00")},
        {"HorasEstimadas", QVariant::fromValue(nullptr), std::nullopt},
        {"Descripcion", 90, std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ModGlobal::TextoCeldaConsulta(QString::fromLatin1(c.columna), c.valor), c.texto) << c.columna;

    ModGlobal::ConectaConsultaCodigos();
    auto rs = db().gCnn->Execute("SELECT IDTAREA, DESCRIPCION, HorasEstimadas FROM V_TA_TAREAS ORDER BY IDTAREA");
    inhouse::FrmConsultaCodigos frm(*rs, "V_TA_TAREAS");
    frm.show();
    const QAbstractItemModel* m = frm.LvwConsulta()->model();
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Horas estimadas"));
    QStringList tiempos;
    for (int r = 0; r < m->rowCount(); ++r) tiempos << m->index(r, 2).data().toString();
    EXPECT_TRUE(tiempos.contains(QStringLiteral("01:30"))) << tiempos.join(QLatin1Char(' ')).toStdString();
    for (const QString& t : tiempos) EXPECT_TRUE(t.isEmpty() || t.contains(QLatin1Char(':'))) << t.toStdString();
    frm.TxtBuscar()->setText(QStringLiteral("01:30"));
    EXPECT_GE(m->rowCount(), 1);
    inhouse::ConsultaCodigos::setFormateador(nullptr);
    inhouse::ConsultaCodigos::setRotulador(nullptr);
}

} // namespace
} // namespace lookupstest
