// The "Ordenes de Trabajo" and "Notas de Pedido" pages in the main window on the demo company:
// saved layouts and filter choices coming back at the next start, the amounts right, a second load
// request during a load, the pop-up's bulk action with its closing message, the exports read back
// (the workbook with openpyxl, the HTML page in Qt's text browser) and the pictures of both pages.
#include "Captura.h"
#include "ListasFixture.h"
#include "support/TestSupport.h"
#include "support/Instantanea.h"
#include "support/OtroPuesto.h"

#include "base/ScriptedDialogs.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "workorders/AccionesOrdenes.h"
#include "workorders/ExportarListas.h"
#include "ui/Dll_Display.h"
#include "workorders/FrmStatusChange.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace workorders;

namespace listastest {
namespace {

// Shares one set-up among the page tests: files the program asks the desktop to open are recorded
// instead of launched, and exported workbooks are read back from the test's own data folder. Each
// test opens the main window with abre(), drives the page through its public widgets and handlers,
// and then checks the model, the recorded messages or the database.
class PaginaOrdenesTest : public ListasFixture {
protected:
    void SetUp() override {
        ListasFixture::SetUp();
        // The hook is global to EstacionTrabajo and the lambda holds this, so it is valid just
        // while the fixture object lives. Returning true tells the caller that the file was
        // opened, which keeps the export on its success path.
        inhouse::EstacionTrabajo::setAbridor([this](const QUrl& u) {
            abiertos << u.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        // The opener goes first. GoogleTest builds a new fixture object for each test, so a hook
        // left behind would point to a destroyed one.
        inhouse::EstacionTrabajo::setAbridor(nullptr);
        ListasFixture::TearDown();
    }
    // The header row of the one workbook exported, read with openpyxl.
    QString encabezadoLibro() {
        // With no workbook, or more than one, the count is returned as text, such as "libros: 0".
        // The caller's comparison then fails and shows the reason, instead of reading an arbitrary
        // file.
        const QStringList libros = QDir(datos.filePath(QStringLiteral("export"))).entryList({QStringLiteral("*.xlsx")});
        if (libros.size() != 1) return QStringLiteral("libros: %1").arg(libros.size());
        QProcess py;
        // The script prints the first row of the first sheet joined by "|", dropping cells that
        // are empty or blank. An unused column between two titles therefore does not show in the
        // result.
        py.start(QStringLiteral("/usr/bin/python3"), // the system Python has openpyxl
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import openpyxl,sys\n"
                      "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                      "print('|'.join(str(v) for v in next(ws.iter_rows(values_only=True)) if str(v or '').strip()))\n"),
                  QDir(datos.filePath(QStringLiteral("export"))).filePath(libros.first())});
        // A script that breaks before printing leaves standard output empty, so the caller sees an
        // empty header and its comparison fails.
        py.waitForFinished(30000);
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
    }
    // Chooses the widest of the list's options, the one the HTML export titles "(Todas)", and
    // loads explicitly, so that finished orders are listed too and the caller can use the model
    // right away.
    static void todas(PaginaOrdenesTrabajo& p) {
        p.OptOrdenes[2]->setChecked(true);
        p.CargarListV();
    }
    // Local paths in the order in which they were asked for. Tests compare the whole list, so a
    // file opened twice fails as well as one not opened.
    QStringList abiertos;
};

// Runs two sessions on the same database. The first changes widths, column order, sorting and
// filters and unloads; the second must show all of it without being told. The last part checks the
// loaded rows against the database, so a filter that is merely displayed but not applied would
// fail.
TEST_F(PaginaOrdenesTest, AnchosOrdenYFiltrosVuelvenAlProximoInicio) {
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    QHeaderView* h = p.lvwDB->horizontalHeader();
    w->Ordenes().ChkVerTodas->setCheckState(Qt::Unchecked);
    // Three entries give the chosen one, index 1, a neighbour on each side. A restore that falls
    // back to the first or last entry is then told apart from a correct one.
    ASSERT_GE(w->Ordenes().LstTecnicos->count(), 3);
    w->Ordenes().LstTecnicos->clearSelection();
    w->Ordenes().LstTecnicos->item(1)->setSelected(true);
    // The task page's list holds the same entries and is written last at shutdown.
    w->Tareas().LstTec->clearSelection();
    w->Tareas().LstTec->item(1)->setSelected(true);
    p.ChkAgruparCliente->setChecked(false);
    p.lvwDB_ColumnClick(OT_FhInicio); // orders by the planned start, in the statement
    // Dragged on screen, then stored by the refresh button (a load alone rebuilds the stored layout).
    h->resizeSection(OT_Cliente, 333);
    // moveSection works on visual positions while OT_Cliente is a logical column, so its present
    // position is looked up first. After the move the logical index stays the same and the visual
    // one is 0.
    h->moveSection(h->visualIndex(OT_Cliente), 0);
    p.cmdRefresh_Click();
    EXPECT_EQ(h->sectionSize(OT_Cliente), 333);
    EXPECT_EQ(h->visualIndex(OT_Cliente), 0);
    // Unloading has to succeed before the window is destroyed, because the second session has
    // nothing but the stored values to go by.
    ASSERT_TRUE(w->Form_Unload());
    w.reset();

    auto w2 = abre();
    PaginaOrdenesTrabajo& p2 = ordenes(*w2);
    QHeaderView* h2 = p2.lvwDB->horizontalHeader();
    EXPECT_EQ(h2->sectionSize(OT_Cliente), 333);
    EXPECT_EQ(h2->visualIndex(OT_Cliente), 0);
    EXPECT_EQ(w2->Ordenes().ChkVerTodas->checkState(), Qt::Unchecked);
    EXPECT_TRUE(w2->Ordenes().LstTecnicos->isEnabled());
    for (int i = 0; i < w2->Ordenes().LstTecnicos->count(); ++i)
        EXPECT_EQ(w2->Ordenes().LstTecnicos->item(i)->isSelected(), i == 1) << i;
    p2.CargarListV();
    EXPECT_EQ(p2.CampoOrden(), QStringLiteral("V_MV_CPTE.FECHAESTINICIO"));
    // The technician's code is the last four characters of the entry, padding included. It is not
    // trimmed, since both the IDTECNICO column and the quoted filter below are compared with the
    // padded form.
    const QString tecnico = w2->Ordenes().LstTecnicos->item(1)->text().right(4);
    ASSERT_GT(p2.Modelo()->rowCount(), 0);
    // Starts as an invalid date, which Qt orders before all valid ones, so the first row passes
    // the comparison. From then on each row is compared with the one above it, and equal starts
    // are allowed.
    QDateTime anterior;
    for (int f = 0; f < p2.Modelo()->rowCount(); ++f) {
        // A row's key is four characters of document type followed by thirteen of number. With "
        // OT" in front, positions 0 to 3 are skipped and the thirteen from position 4 are what
        // IDCOMPROBANTE holds. The same cut is used throughout these tests.
        const QString id = p2.Modelo()->Clave(f).mid(4, 13);
        EXPECT_EQ(valor("SELECT IDTECNICO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toString(), tecnico);
        const QDateTime inicio =
            valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toDateTime();
        EXPECT_LE(anterior, inicio);
        anterior = inicio;
    }
    // The filter of this load is kept for "Cargar Tarea"; the user's own technician code is not touched.
    EXPECT_EQ(w2->FiltroTecnicosVentana, QLatin1Char('\'') + tecnico + QLatin1Char('\''));
}

// What a start that misread the stored numbers left: the list's main columns at width 0. No operator
// hides the order's number: the stored layout is set aside and the list shows its design layout,
// which the next store replaces the rows with.
TEST_F(PaginaOrdenesTest, UnaDisposicionConLaOrdenEnAnchoCeroNoSeAplica) {
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    QHeaderView* h = p.lvwDB->horizontalHeader();
    // Both widths are taken before this test stores a layout. They are the reference for the
    // second session, so no pixel values need to be written into the test.
    const int disenioOrden = h->sectionSize(OT_Orden), disenioAsunto = h->sectionSize(OT_Asunto);
    // The refresh writes the layout rows that the UPDATE below changes. Without stored rows it
    // would touch nothing and the second session would prove nothing.
    p.cmdRefresh_Click();
    ASSERT_TRUE(w->Form_Unload());
    w.reset();
    ejecuta(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '0' WHERE NOMBRE = 'lvwDB' AND PROPIEDAD = 'ColWidth' AND "
                           "DATAFIELD IN ('Orden Trabajo', 'Asunto')"));
    // The count does not name the columns, so exactly 2 shows two things: both rows existed and
    // were changed, and no other column of the list was stored with width 0.
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIG_FORM WHERE NOMBRE = 'lvwDB' AND VALOR = '0' AND "
                                   "PROPIEDAD = 'ColWidth'"))
                  .toInt(),
              2);

    auto w2 = abre();
    PaginaOrdenesTrabajo& p2 = ordenes(*w2);
    QHeaderView* h2 = p2.lvwDB->horizontalHeader();
    EXPECT_FALSE(p2.lvwDB->isColumnHidden(OT_Orden));
    EXPECT_FALSE(p2.lvwDB->isColumnHidden(OT_Asunto));
    EXPECT_EQ(h2->sectionSize(OT_Orden), disenioOrden);
    EXPECT_EQ(h2->sectionSize(OT_Asunto), disenioAsunto);
    // Showing the design layout is half of the rule. This refresh stores it, and the query that
    // follows finds neither of the two columns at 0, so a later start is no longer affected.
    p2.cmdRefresh_Click();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIG_FORM WHERE NOMBRE = 'lvwDB' AND VALOR = '0' AND "
                                   "PROPIEDAD = 'ColWidth' AND DATAFIELD IN ('Orden Trabajo', 'Asunto')"))
                  .toInt(),
              0);
}

// A user without the right to amounts must not meet them anywhere: not in the total, the cells,
// the restored layout, the HTML page or the workbook. Each way out is checked separately, because
// hiding a column on screen does not by itself keep its figures out of an export.
TEST_F(PaginaOrdenesTest, SinElDerechoALosImportesNiLaVistaNiLasExportacionesLosMuestran) {
    auto w = abre(QStringLiteral("JPEREZ"), QStringLiteral("juan"));
    PaginaOrdenesTrabajo& p = ordenes(*w);
    todas(p);
    ASSERT_GT(p.Modelo()->rowCount(), 0);
    EXPECT_TRUE(w->Ordenes().LblTotal->text().isEmpty());
    // Relies on the amount columns being consecutive in the column enumeration. Besides being
    // hidden, their cells must be empty in the model, so making a column visible again would
    // reveal nothing.
    for (int c = OT_Importe; c <= OT_ImportePRV; ++c) {
        EXPECT_TRUE(p.lvwDB->isColumnHidden(c));
        for (int f = 0; f < p.Modelo()->rowCount(); ++f) EXPECT_TRUE(p.Modelo()->Texto(f, c).isEmpty());
    }
    // Restoring the layout must not bring the amount columns back. The customer column is checked
    // along with them, so a restore that hid everything would not pass.
    p.CmdRestaurar_Click();
    for (int c = OT_Importe; c <= OT_ImportePRV; ++c) EXPECT_TRUE(p.lvwDB->isColumnHidden(c));
    EXPECT_FALSE(p.lvwDB->isColumnHidden(OT_Cliente));
    const QString html = datos.filePath(QStringLiteral("lista.htm"));
    ASSERT_TRUE(p.ExportarOTHtml(html));
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The exported page is written in Latin-1. Reading it as UTF-8 would spoil accented letters in
    // the searches.
    const QString pagina = QString::fromLatin1(f.readAll());
    EXPECT_FALSE(pagina.contains(QStringLiteral("Importe")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("PR.Costo")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Cliente")));
    p.Toolbar1_ButtonClick(QStringLiteral("excel"));
    // Comparing the complete header, rather than searching for "Importe", also catches an amount
    // column exported under another title and any change in the order of the columns.
    EXPECT_EQ(encabezadoLibro(), QStringLiteral("Orden Trabajo|Asunto|Cliente|Nro de Máquina|Descripción de Máquina|"
                                                "Fh.Carga|Fh.Inicio|Fh. Fin|Responsable|Estado|Codigo Estado|Serie|"
                                                "Domicilio|Origen|Repeticion|Usuario"));
}

TEST_F(PaginaOrdenesTest, UnaSegundaCargaDuranteLaCargaSeIgnora) {
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    w->show();
    const int antes = p.Cargas;
    int pedidas = 0;
    // A zero timer runs when events are next processed, so the click queued here arrives while the
    // load below handles events, as an impatient operator's would.
    QTimer::singleShot(0, testsupport::ManoDelOperador(), [&] {
        ++pedidas;
        p.cmdRefresh->click();
    });
    todas(p);
    QApplication::processEvents();
    // The click must be shown to have happened. If the timer had not fired, a single load would be
    // counted as well and the test would pass without having tried a second request.
    EXPECT_EQ(pedidas, 1);
    EXPECT_EQ(p.Cargas, antes + 1);
    EXPECT_GT(p.Modelo()->rowCount(), 0);
}

// A load blanks the total while it reads and shows it again after: no filter beside it moves, and
// the page is not laid out again (and painted whole) twice a load for it.
TEST_F(PaginaOrdenesTest, UnaCargaNoMueveLosFiltros) {
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    // This first load lets the page settle with a total on show. Moves and resizes that belong to
    // the first display are thus over before the recording starts.
    p.cmdRefresh_Click();
    QApplication::processEvents();
    ASSERT_TRUE(w->Ordenes().LblTotal->isVisible());
    ASSERT_FALSE(w->Ordenes().LblTotal->text().isEmpty());
    // Records the name of each widget inside marco that receives a move or resize event. It is
    // installed on the application, so it sees the events of all objects: the type check makes the
    // cast valid and the ancestor check limits it to the total's neighbours, leaving out marco
    // itself. Returning false lets the events go on as usual.
    struct Testigo : QObject {
        QWidget* marco = nullptr;
        QStringList movidos;
        bool eventFilter(QObject* o, QEvent* e) override {
            if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && o->isWidgetType() &&
                marco->isAncestorOf(static_cast<QWidget*>(o)))
                movidos << o->objectName();
            return false;
        }
    } testigo;
    testigo.marco = w->Ordenes().LblTotal->parentWidget();
    qApp->installEventFilter(&testigo);
    p.cmdRefresh_Click();
    // Events handled in the first round can post further layout requests, so a second round picks
    // those up before the recording ends.
    QApplication::processEvents();
    QApplication::processEvents();
    // Recording stops here because the longer total loaded further down may well need the widgets
    // to move.
    qApp->removeEventFilter(&testigo);
    EXPECT_FALSE(w->Ordenes().LblTotal->text().isEmpty());
    EXPECT_TRUE(testigo.movidos.isEmpty()) << testigo.movidos.join(QLatin1Char(' ')).toStdString();

    // A total longer than the figures the label was sized for shows whole.
    ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET IMPORTE = 98765432109.5 WHERE TC = 'OT' AND IDCOMPROBANTE = "
                           "(SELECT MIN(IDCOMPROBANTE) FROM V_MV_CPTE WHERE TC = 'OT')"));
    p.cmdRefresh_Click();
    QApplication::processEvents();
    QLabel* total = w->Ordenes().LblTotal;
    // The amount set above is shown with dots between thousands, so the text begins 98.7 as in
    // 98.765.432.109. This confirms that the large order is part of the total before its width is
    // judged.
    ASSERT_TRUE(total->text().contains(QStringLiteral("98.7"))) << total->text().toStdString();
    // A label narrower than its size hint would cut the text, so the width must reach at least
    // what the present text asks for.
    EXPECT_GE(total->width(), total->sizeHint().width());
}

// A state recorded on a listed order ("Cambiar Estado" of the page) re-reads that order's row
// through the list's statement, not the list: the row shows the new state and keeps its tick and
// place, the others stay as read. A list filtered by the state, which the order may leave, is read
// again whole; the order that left is gone from it.
TEST_F(PaginaOrdenesTest, UnEstadoGrabadoRecargaSoloLaFilaDeSuOrden) {
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    p.cmdRefresh_Click();
    QApplication::processEvents();
    // Row 1 is the order that changes and row 2 the witness that must stay as it was, with a row
    // above them, so a re-read of the wrong position shows up.
    ASSERT_GE(p.Modelo()->rowCount(), 3);
    const int fila = 1;
    const QString clave = p.Modelo()->Clave(fila), otra = p.Modelo()->Clave(2);
    const QString id = PartesClave(clave).IdComprobante;
    const QString otraCelda = p.Modelo()->Texto(2, OT_CodigoEstado);
    p.Modelo()->setMarcada(fila, true);
    p.lvwDB->selectRow(fila);
    // Cargas counts whole loads and Relecturas single-row re-reads. Comparing both afterwards
    // tells which way the page took, which the cell contents alone would not show.
    const int cargas = p.Cargas, relecturas = p.Relecturas, filas = p.Modelo()->rowCount();
    // Records a state as an operator would. The timer is queued before the action because the
    // dialog is modal and EjecutaAccion does not return until it closes; the timer fires in the
    // dialog's own event loop, fills in the code, saves and closes it. If no such dialog is
    // active, the assertion leaves just the timer's function.
    const auto graba = [&](const QString& codigo) {
        QTimer::singleShot(0, testsupport::ManoDelOperador(), [&, codigo] {
            auto* d = qobject_cast<FrmStatusChange*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            d->txtIdStatus->setText(codigo);
            d->cmdGuardar_Click();
            d->reject();
        });
        p.EjecutaAccion(QStringLiteral("CambiarEstado"));
        QApplication::processEvents();
        QApplication::processEvents();
    };
    graba(QStringLiteral("3"));
    ASSERT_TRUE(mensajes().contains(QStringLiteral("Estado grabado con éxito!!!"))) << mensajes().join(" | ").toStdString();
    EXPECT_EQ(p.Cargas, cargas);
    EXPECT_EQ(p.Relecturas, relecturas + 1);
    ASSERT_EQ(p.Modelo()->rowCount(), filas);
    EXPECT_EQ(p.Modelo()->Clave(fila), clave);
    EXPECT_EQ(p.Modelo()->Texto(fila, OT_CodigoEstado).trimmed(), QStringLiteral("3 EN CURSO"));
    EXPECT_TRUE(p.Modelo()->Fila(fila).marcada);
    EXPECT_EQ(p.Modelo()->Clave(2), otra);
    EXPECT_EQ(p.Modelo()->Texto(2, OT_CodigoEstado), otraCelda);
    EXPECT_EQ(p.ClaveSeleccionada(), clave);

    // Filtered by the other order's state: "EN CURSO" takes that order out of the list.
    const QString estado = otraCelda.trimmed().section(QLatin1Char(' '), 0, 0);
    ASSERT_FALSE(estado.isEmpty());
    ASSERT_NE(estado, QStringLiteral("3"));
    p.TXTSTATUS->setText(estado);
    p.cmdRefresh_Click();
    QApplication::processEvents();
    // The filtered list is a new load with fewer or differently placed rows, so the order is
    // looked up by key and not by its former row number.
    int aqui = -1;
    for (int f = 0; f < p.Modelo()->rowCount(); ++f)
        if (p.Modelo()->Clave(f) == otra) aqui = f;
    ASSERT_GE(aqui, 0);
    p.lvwDB->selectRow(aqui);
    const int antes = p.Cargas;
    // The success message of the first recording is still in the log. Unless it is cleared, the
    // check below would pass even if the second recording failed.
    dlg->clear();
    graba(QStringLiteral("3"));
    ASSERT_TRUE(mensajes().contains(QStringLiteral("Estado grabado con éxito!!!"))) << mensajes().join(" | ").toStdString();
    EXPECT_EQ(p.Cargas, antes + 1);
    for (int f = 0; f < p.Modelo()->rowCount(); ++f) EXPECT_NE(p.Modelo()->Clave(f), otra);
    (void)id;
}

// Marks a customer header and a finished order and asks for both to be deleted. Neither may
// disappear: the operator is asked once, told about the refusal and given a closing count, and the
// reload brings back the same rows without marks.
TEST_F(PaginaOrdenesTest, EliminarDesdeElMenuInformaLasRechazadasYRecarga) {
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    p.ChkAgruparCliente->setChecked(true);
    todas(p);
    int cabecera = -1, finalizada = -1;
    for (int f = 0; f < p.Modelo()->rowCount(); ++f) {
        if (p.Modelo()->Fila(f).cabecera && cabecera < 0) cabecera = f;
        // Takes the first order whose icon is 3, the icon of a finished one, as the refusal text
        // further down confirms. Header rows are excluded first because they are not orders.
        if (!p.Modelo()->Fila(f).cabecera && p.Modelo()->Fila(f).icono == 3 && finalizada < 0) finalizada = f;
    }
    ASSERT_GE(cabecera, 0);
    ASSERT_GE(finalizada, 0);
    const int filas = p.Modelo()->rowCount();
    p.Modelo()->setMarcada(cabecera, true);
    p.Modelo()->setMarcada(finalizada, true);
    p.lvwDB->selectRow(cabecera);
    // The answer has to be queued before the action, which asks for confirmation while it runs.
    dlg->queueAnswer(base::vb::Yes);
    p.EjecutaAccion(QStringLiteral("EliminarOrdenes"));
    const QStringList m = mensajes();
    ASSERT_EQ(m.size(), 3) << m.join(" | ").toStdString();
    EXPECT_TRUE(m.at(0).startsWith(QString::fromUtf8(kConfirmaEliminar)));
    EXPECT_TRUE(m.at(1).endsWith(QStringLiteral(" esta finalizada, no se puede eliminar!")));
    // Two rows were marked but one is counted as not processed: the header is skipped without
    // counting as a refused order.
    EXPECT_EQ(m.at(2), QStringLiteral("Proceso Finalizado\r\n1 órdenes no se pudieron procesar"));
    EXPECT_EQ(p.Modelo()->rowCount(), filas);
    EXPECT_TRUE(p.Modelo()->Marcadas().isEmpty());

    // "Seleccionar Todas" inverts every mark; a header row's single-order action does nothing.
    p.Modelo()->setMarcada(0, true);
    p.EjecutaAccion(QStringLiteral("SeleccionarTodas"));
    // Row 0 was the single mark, so inverting leaves it clear and marks all the others. With 10
    // rows the result would be 9, header rows counted among them.
    EXPECT_EQ(p.Modelo()->Marcadas().size(), filas - 1);
    dlg->clear();
    p.lvwDB->selectRow(cabecera);
    p.EjecutaAccion(QStringLiteral("CambiarFechas"));
    EXPECT_TRUE(mensajes().isEmpty());
}

// Puts a customer name full of markup and accents into one order and follows it through both
// exports. The HTML must show it as plain text, and the workbook must keep it readable with
// numbers in the right formats.
TEST_F(PaginaOrdenesTest, ExportacionesLeidasConOpenpyxlYConElNavegadorDeTexto) {
    const QString nombre = QStringLiteral("<b>Pérez & Hijos</b> <script>alert(1)</script>");
    const QString id = columna("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'OT' AND ANULADA = 0").value(1);
    ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET NOMBRE = ? WHERE TC = 'OT' AND IDCOMPROBANTE = ?"), {nombre, id});
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    todas(p);
    const int filas = p.Modelo()->rowCount();
    ASSERT_GT(filas, 0);

    // HTML: the name completed with ".htm", every text escaped, the page opened.
    dlg->queuePath(datos.filePath(QStringLiteral("lista")));
    p.Toolbar1_ButtonClick(QStringLiteral("htm"));
    const QString html = datos.filePath(QStringLiteral("lista.htm"));
    ASSERT_EQ(abiertos, QStringList{html});
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(pagina.contains(QStringLiteral("<H1 ALIGN = CENTER>Ordenes de Trabajo (Todas)</H1>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("&lt;b&gt;Pérez &amp; Hijos&lt;/b&gt; &lt;script&gt;")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("<script>")));
    // The search text includes the blank after the tag, the form in which the order rows are
    // written. The count is therefore one per order, with the title row left out.
    EXPECT_EQ(pagina.count(QStringLiteral("<TR> ")), filas);
    QTextBrowser navegador;
    navegador.setHtml(pagina);
    const QString texto = navegador.toPlainText();
    // Looking for the original name in the rendered text checks the other side of the escaping:
    // text escaped twice would come out with visible entities and fail here.
    EXPECT_TRUE(texto.contains(nombre));
    EXPECT_TRUE(texto.contains(QStringLiteral("Orden Trabajo")));
    EXPECT_TRUE(texto.contains(p.Modelo()->Texto(0, OT_Orden).trimmed()));

    // A name already ending in ".xls" stays as chosen; cancelling writes nothing.
    EXPECT_EQ(CompletaNombreExportacion(QStringLiteral("a.HTM"), QStringLiteral(".htm")), QStringLiteral("a.HTM"));
    EXPECT_EQ(CompletaNombreExportacion(QStringLiteral("a.html"), QStringLiteral(".htm")), QStringLiteral("a.html.htm"));
    EXPECT_EQ(CompletaNombreExportacion(QStringLiteral("a"), QStringLiteral(".xls")), QStringLiteral("a.xls"));
    abiertos.clear();
    // The one queued path has been used, so this time the save dialog counts as cancelled. The
    // list was emptied just before, so any opened file would show.
    p.Toolbar1_ButtonClick(QStringLiteral("htm"));
    EXPECT_TRUE(abiertos.isEmpty());

    // The workbook: the header and one row per order, read back with openpyxl.
    p.Toolbar1_ButtonClick(QStringLiteral("excel"));
    const QStringList libros = QDir(datos.filePath(QStringLiteral("export"))).entryList({QStringLiteral("*.xlsx")});
    ASSERT_EQ(libros.size(), 1);
    const QString python = QStringLiteral("/usr/bin/python3"); // the system Python has openpyxl
    QProcess py;
    // The script prints four lines: the number of rows below the header, the titles, whether the
    // accented name is found, and the number formats used under each title. The accented letter is
    // passed as a Python escape, so finding it does not depend on how the command line is encoded.
    // Formats are collected from numeric cells alone.
    py.start(python, {QStringLiteral("-c"),
                      QStringLiteral("import openpyxl,sys\n"
                                     "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                     "rows=[r for r in ws.iter_rows(values_only=True) if any(v is not None for v in r)]\n"
                                     "print(len(rows)-1)\n"
                                     "print('|'.join(str(v) for v in rows[0] if v is not None))\n"
                                     "print(any(str(v).find('P\\u00e9rez & Hijos')>=0 for r in rows for v in r if v))\n"
                                     "h=[c.value for c in next(ws.iter_rows())]\n"
                                     "f={}\n"
                                     "for r in ws.iter_rows(min_row=2):\n"
                                     "  for i,c in enumerate(r):\n"
                                     "    if isinstance(c.value,(int,float)) and i<len(h) and h[i]:\n"
                                     "      f.setdefault(h[i],set()).add(c.number_format)\n"
                                     "print(';'.join(k+'='+','.join(sorted(v)) for k,v in sorted(f.items())))\n"),
                      QDir(datos.filePath(QStringLiteral("export"))).filePath(libros.first())});
    ASSERT_TRUE(py.waitForFinished(30000));
    const QStringList salida = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(salida.size(), 3) << py.readAllStandardError().toStdString();
    EXPECT_EQ(salida.at(0).toInt(), filas);
    EXPECT_TRUE(salida.at(1).startsWith(QStringLiteral("Orden Trabajo|Asunto|Cliente"))) << salida.at(1).toStdString();
    EXPECT_TRUE(salida.at(1).contains(QStringLiteral("Importe")));
    EXPECT_EQ(salida.at(2), QStringLiteral("True"));
    // Amounts carry the money format; the orders' bare numbers and codes never do.
    ASSERT_GE(salida.size(), 4);
    int importes = 0;
    // Each item reads as a title, an equals sign and the formats found under it, for example
    // "Importe=#,##0.00". The comparison works both ways: an amount without the money format
    // fails, and so does any other number that has it.
    for (const QString& columna : salida.at(3).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString titulo = columna.section(QLatin1Char('='), 0, 0);
        const bool moneda = columna.section(QLatin1Char('='), 1).contains(QStringLiteral("#,##0.00"));
        const bool importe = titulo.startsWith(QStringLiteral("Importe"));
        importes += importe ? 1 : 0;
        EXPECT_EQ(moneda, importe) << columna.toStdString();
    }
    // With no amount column in the output the loop would have nothing to object to, so at least
    // one must have been seen.
    EXPECT_GT(importes, 0) << salida.at(3).toStdString();
}

// The operator selects an order of a grouped list, ticks another and sorts by text, amount and state
// columns: the selection, the current row and the tick stay on their orders, and every order stays
// under its own customer's header.
TEST_F(PaginaOrdenesTest, AlOrdenarLaSeleccionSigueASuOrdenYCadaOrdenASuCliente) {
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    p.ChkAgruparCliente->setChecked(true);
    todas(p);
    ModeloListaV& m = *p.Modelo();
    // An order in the middle of a group of several, and the last order of the list.
    int elegida = -1;
    // Starting at 2 leaves room for a header at row 0 and an order at row 1. Rows f-1, f and f+1
    // must all be orders, so the chosen one has neighbours in its group with which a sort can
    // exchange it.
    for (int f = 2; f + 1 < m.rowCount() && elegida < 0; ++f)
        if (!m.Fila(f).cabecera && !m.Fila(f - 1).cabecera && !m.Fila(f + 1).cabecera) elegida = f;
    ASSERT_GE(elegida, 0);
    // Keys are kept rather than row numbers, because the sorts below change the rows and the
    // question is whether selection and tick follow their orders.
    const QString clave = m.Clave(elegida), tildada = m.Clave(m.rowCount() - 1);
    p.lvwDB->selectRow(elegida);
    m.setMarcada(m.rowCount() - 1, true);
    // The account and branch of every listed order, read once.
    QHash<QString, QString> cuentas;
    for (int f = 0; f < m.rowCount(); ++f)
        if (!m.Fila(f).cabecera)
            cuentas.insert(m.Clave(f), valor("SELECT LTRIM(RTRIM(ISNULL(CUENTA, ''))) + '/' + LTRIM(RTRIM(ISNULL(SUCURSALCUENTA, ''))) "
                                             "FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?",
                                             {m.Clave(f).mid(4, 13)})
                                           .toString());
    const auto cuentaDe = [&](const QString& k) { return cuentas.value(k); };
    for (const int columna : {int(OT_Asunto), int(OT_Importe), int(OT_CodigoEstado), int(OT_Cliente), int(OT_Orden)}) {
        m.sort(columna, Qt::AscendingOrder);
        EXPECT_EQ(p.ClaveSeleccionada(), clave) << columna;
        EXPECT_EQ(m.Clave(p.lvwDB->currentIndex().row()), clave) << columna;
        ASSERT_EQ(m.Marcadas().size(), 1);
        EXPECT_EQ(m.Clave(m.Marcadas().first()), tildada);
        QString grupo;
        for (int f = 0; f < m.rowCount(); ++f) {
            const FilaLista& fila = m.Fila(f);
            if (fila.cabecera) {
                // The header's text loses its first and last character, and the first two parts
                // between slashes are account and branch. A header such as "[100 / 1 / X]" would
                // give "100" and "1", compared with the order's "100/1". The group stays in force
                // until the next header row.
                grupo = fila.Celda(OT_Orden).mid(1).chopped(1).trimmed();
                continue;
            }
            const QStringList partes = grupo.split('/');
            EXPECT_EQ(cuentaDe(fila.clave), partes.value(0).trimmed() + '/' + partes.value(1).trimmed())
                << "columna " << columna << ", fila " << f;
        }
    }
}

// "Finalizar Orden" right-clicked on an order that is not ticked: the operator is told that nothing
// is ticked, no "Proceso Finalizado", nothing written. Ticked, the order is finished, and the lines
// finished before are told in one notice, spelled right.
TEST_F(PaginaOrdenesTest, FinalizarOrdenSinMarcarNoDiceFinalizado) {
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    p.ChkAgruparCliente->setChecked(false);
    todas(p);
    int fila = -1;
    QString id;
    // Looks for an unfinished order with at least two task lines. With a single line, one notice
    // for all lines could not be told from one notice per line.
    for (int f = 0; f < p.Modelo()->rowCount() && fila < 0; ++f) {
        const QString k = p.Modelo()->Clave(f);
        if (p.Modelo()->Fila(f).cabecera || k.left(4).trimmed() != "OT") continue;
        const QString candidata = k.mid(4, 13);
        if (valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {candidata}).toInt() == 0 &&
            valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {candidata}).toInt() >= 2)
            fila = f, id = candidata;
    }
    ASSERT_GE(fila, 0);
    // Two of its lines were finished before.
    ejecuta("UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-03-01 10:00:00' WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id});
    const QString archivo = datos.filePath(QStringLiteral("DEMO.db"));
    const QStringList tablas = {"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_DIARIOS", "V_MV_STATUS"};
    // The snapshot covers each table in which finishing an order could leave a trace, so the
    // comparison after the refused action shows any write and not just a change of the finished
    // flag.
    const auto antes = testsupport::Instantanea::tomaArchivo(archivo, tablas);
    p.lvwDB->selectRow(fila);
    p.EjecutaAccion(QStringLiteral("FinalizarOrden"));
    EXPECT_EQ(mensajes(), QStringList{QString::fromUtf8(kSinOrdenesMarcadas)});
    auto d = antes.cambiosHasta(testsupport::Instantanea::tomaArchivo(archivo, tablas));
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();

    dlg->clear();
    // The row is used again only if it still holds the same order after the first action.
    // Otherwise the result is -1 and the test stops rather than marking another order.
    const int marcada = p.Modelo()->rowCount() > fila && p.Modelo()->Clave(fila).mid(4, 13) == id ? fila : -1;
    ASSERT_GE(marcada, 0);
    p.Modelo()->setMarcada(marcada, true);
    p.lvwDB->selectRow(marcada);
    // An answer is queued for this second run alone. The first one stops before the confirmation,
    // as its single message shows.
    dlg->queueAnswer(base::vb::Yes);
    p.EjecutaAccion(QStringLiteral("FinalizarOrden"));
    // The sign that told the order being finished is gone once the command ends.
    EXPECT_EQ(ui::gCartel().Ventana(), nullptr);
    const QStringList m = mensajes();
    ASSERT_EQ(m.size(), 3) << m.join(" | ").toStdString();
    EXPECT_TRUE(m.at(0).contains(QString::fromUtf8(kConfirmaFinalizar)));
    // Counting inside one message shows that the lines already finished are gathered in a single
    // notice. The total of three messages above rules out one window per line.
    EXPECT_EQ(m.at(1).count("La tarea ya se encuentra finalizada, fecha de finalizacion:"),
              valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toInt())
        << m.at(1).toStdString();
    EXPECT_FALSE(m.join('\n').contains("encuenta"));
    EXPECT_TRUE(m.at(2).endsWith("Proceso Finalizado")) << m.at(2).toStdString();
    EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toInt(), 1);
}

// The order-note list: the note selected before a sort is the one finished after it, and nothing
// of another note is written.
TEST_F(PaginaOrdenesTest, LaNotaElegidaEsLaQueSeFinalizaTrasOrdenar) {
    auto w = abre();
    PaginaNotasPedidoLista& n = notas(*w);
    w->MuestraPagina(app::pagina::NotasDePedido, true);
    w->Pestanas()->setCurrentIndex(app::pagina::NotasDePedido);
    ASSERT_GE(n.Modelo()->rowCount(), 2);
    const QString clave = n.Modelo()->Clave(0);
    n.LvwNP->selectRow(0);
    // Three sorts in a row give the selected note several chances to change its row. The key was
    // noted before them, and it decides below which note should have been written.
    for (const int columna : {int(NP_Asunto), int(NP_FhCarga), int(NP_Cliente)}) n.LvwNP_ColumnClick(columna);
    const QString archivo = datos.filePath(QStringLiteral("DEMO.db"));
    const auto antes = testsupport::Instantanea::tomaArchivo(archivo, {"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_STATUS"});
    dlg->queueAnswer(base::vb::Yes);
    n.EjecutaAccion(QStringLiteral("NP_Finalizar"));
    const auto d = antes.cambiosHasta(testsupport::Instantanea::tomaArchivo(archivo, antes.tablas()));
    // The three checks narrow the result down: a single table changed, a single row in it, and
    // that row carries the number of the note chosen before sorting.
    EXPECT_EQ(d.tablas(), QStringList{"V_MV_CPTE"}) << d.texto().toStdString();
    ASSERT_EQ(d.cambiadas("V_MV_CPTE"), 1) << d.texto().toStdString();
    EXPECT_TRUE(d.porTabla.value("V_MV_CPTE").cambiadas.first().second.contains("IDCOMPROBANTE=" + clave.mid(4, 13)))
        << d.texto().toStdString();
}

// "Finalizar" on a note that another workstation finishes or voids just as this one starts
// its write: the page says why nothing was done, and the file stays as the other workstation left it.
TEST_F(PaginaOrdenesTest, FinalizarNotaJuzgaLaNotaDentroDeSuGrabacion) {
    struct Caso {
        const char* nombre;
        const char* otro; // the other workstation's statement on the note
        const char* mensaje;
    } const casos[] = {
        {"finished",
         "UPDATE V_MV_CPTE SET FINALIZADA = 1, FechaFinalizacion = '2026-03-04 09:00:00' WHERE TC IN ('NP', '  NP') "
         "AND IDCOMPROBANTE = ?",
         "La nota de pedido seleccionada ya está finalizada.\r\nImposible volver a finalizar."},
        {"voided", "UPDATE V_MV_CPTE SET ANULADA = 1 WHERE TC IN ('NP', '  NP') AND IDCOMPROBANTE = ?",
         "La nota de pedido seleccionada fue previamente anulada.\r\nImposible Finalizar."},
    };
    auto w = abre();
    PaginaNotasPedidoLista& n = notas(*w);
    w->MuestraPagina(app::pagina::NotasDePedido, true);
    w->Pestanas()->setCurrentIndex(app::pagina::NotasDePedido);
    ASSERT_GE(n.Modelo()->rowCount(), int(std::size(casos)));
    const QString archivo = datos.filePath(QStringLiteral("DEMO.db"));
    const QStringList tablas{"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_STATUS"};
    // Each case takes the key from its own row at the moment it runs, so a note finished or voided
    // by one case is not meant for the next.
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.nombre);
        const QString id = n.Modelo()->Clave(i).mid(4, 13);
        n.LvwNP->selectRow(i);
        const auto antes = testsupport::Instantanea::tomaArchivo(archivo, tablas);
        // Stays empty until the other workstation's write has been made. The assertions inside the
        // lambda leave just the lambda, so this value tells the test body whether it ran to its
        // end.
        std::optional<testsupport::Instantanea> suyo;
        // The function runs when this workstation issues its BEGIN. By then the page has shown the
        // note and asked its question, so a decision based on the earlier reading would be out of
        // date.
        testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open_v2(archivo.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            ado::sqlite::installExtensions(db); // the engine's collations, as another workstation has them
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, c.otro, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            const QByteArray clave = id.toUtf8();
            // SQLite is told to make its own copy of the text. The statement accepts the type both
            // bare and padded, so one row is found whichever way it is stored.
            sqlite3_bind_text(st, 1, clave.constData(), int(clave.size()), SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
            sqlite3_finalize(st);
            sqlite3_close(db);
            // Taken after the other write and before this workstation goes on. It is the state
            // that the refused action must leave untouched.
            suyo = testsupport::Instantanea::tomaArchivo(archivo, tablas);
        });
        dlg->queueAnswer(base::vb::Yes);
        const int preguntas = int(mensajes().size());
        n.EjecutaAccion(QStringLiteral("NP_Finalizar"));
        ASSERT_TRUE(otro.actuo());
        ASSERT_TRUE(suyo.has_value());
        EXPECT_EQ(antes.cambiosHasta(*suyo).tablas(), QStringList{"V_MV_CPTE"});
        const auto d = suyo->cambiosHasta(testsupport::Instantanea::tomaArchivo(archivo, tablas));
        EXPECT_TRUE(d.tablas().isEmpty()) << d.texto().toStdString();
        // Two more messages are expected: the confirmation and the reason for the refusal. A
        // success notice, or a refusal without the question, would change the count.
        ASSERT_EQ(int(mensajes().size()), preguntas + 2);
        EXPECT_EQ(mensajes().last(), QString::fromUtf8(c.mensaje));
    }
}

// Follows one note through the page: confirmed and finished, dated, gone from the current list,
// and refused a second time. The list is then widened to all notes, finished ones included, and
// exported.
TEST_F(PaginaOrdenesTest, LaPaginaDeNotasDePedidoFinalizaYExporta) {
    auto w = abre();
    PaginaNotasPedidoLista& n = notas(*w);
    w->MuestraPagina(app::pagina::NotasDePedido, true);
    w->Pestanas()->setCurrentIndex(app::pagina::NotasDePedido); // the first visit loads the list
    ASSERT_TRUE(n.TieneColumnas());
    ASSERT_GT(n.Modelo()->rowCount(), 0);
    EXPECT_GT(w->NotasPedido().LstVen->count(), 0);
    const QString clave0 = n.Modelo()->Clave(0);
    const QString id = clave0.mid(4, 13);
    n.LvwNP->selectRow(0);
    dlg->queueAnswer(base::vb::Yes);
    n.EjecutaAccion(QStringLiteral("NP_Finalizar"));
    EXPECT_EQ(mensajes().value(0), QStringLiteral("Confirma la Finalizacion de la NP ") + id + QStringLiteral(" ?..."));
    EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE TC = 'NP' AND IDCOMPROBANTE = ?", {id}).toInt(), 1);
    // The stored moment is compared exactly, down to the minute, so the test depends on the
    // program's clock being fixed and not on the real time.
    EXPECT_EQ(valor("SELECT FechaFinalizacion FROM V_MV_CPTE WHERE TC = 'NP' AND IDCOMPROBANTE = ?", {id}).toDateTime(),
              QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
    for (int f = 0; f < n.Modelo()->rowCount(); ++f) EXPECT_NE(n.Modelo()->Clave(f), clave0);
    QString motivo;
    // Called directly and not through the menu: no question is asked, and the reason for the
    // refusal comes back in motivo with a false result.
    EXPECT_FALSE(n.FinalizarNP(id, motivo));
    EXPECT_EQ(motivo, QStringLiteral("La nota de pedido seleccionada ya está finalizada.\r\nImposible volver a finalizar."));

    // The fourth option lifts the filter that had just dropped the finished note. The title
    // "(Todas)" and the row count of the export then refer to the same full list.
    n.OptOrdenesNP[3]->setChecked(true);
    n.CargarNP();
    dlg->queuePath(datos.filePath(QStringLiteral("notas")));
    n.Toolbar2_ButtonClick(QStringLiteral("EXCEL"));
    // The chosen name had no extension and comes back with ".xls". The contents are an HTML table
    // under that name, which is why the file is read as text and its row tags are counted.
    ASSERT_EQ(abiertos, QStringList{datos.filePath(QStringLiteral("notas.xls"))});
    QFile f(abiertos.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(pagina.contains(QStringLiteral("<H1 ALIGN = CENTER>Notas de Pedido(Todas)</H1>")));
    EXPECT_EQ(pagina.count(QStringLiteral("<TR> ")), n.Modelo()->rowCount());
}

TEST_F(PaginaOrdenesTest, CodigoEstadoConF5YCargarTareaSinTocarElTecnicoDelUsuario) {
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    // The code lookup gets its rows through this function, here connected to the open database so
    // that the states offered are the stored ones.
    inhouse::gConsultaCodigos().setLector(
        [](const QString& sql, const QVariantList& valores) { return data::gBaseDatos().AbreRecordset(sql, valores); });
    QString elegido;
    // Takes the place of the selection window: it returns the first row that has a cell equal to
    // "3" after trimming, or -1 when there is none. All columns are searched, so the test does not
    // depend on where the query puts the code.
    inhouse::ConsultaCodigos::setSelector([&](const ado::Recordset& filas, const QString&) -> long {
        for (long f = 0; f < filas.RecordCount(); ++f)
            for (int c = 0; c < int(filas.data().columns.size()); ++c)
                if (filas.value(f, c).toString().trimmed() == QLatin1String("3")) return f;
        return -1;
    });
    p.ConsultarCampo(p.TXTSTATUS);
    // Both hooks outlive this test because they are shared by the whole program, so they are
    // removed as soon as the lookup is done.
    inhouse::ConsultaCodigos::setSelector(nullptr);
    inhouse::gConsultaCodigos().setLector(nullptr);
    EXPECT_EQ(p.TXTSTATUS->text(), QStringLiteral("3"));
    EXPECT_EQ(p.LBLCodStatus->text(), QStringLiteral("EN CURSO"));
    todas(p);
    // The blank after the 3 is part of the check: a state whose code is 30 would begin with "3"
    // but not with "3 ".
    for (int f = 0; f < p.Modelo()->rowCount(); ++f)
        EXPECT_TRUE(p.Modelo()->Texto(f, OT_CodigoEstado).startsWith(QStringLiteral("3 "))) << f;

    // "Cargar Tarea" by a user who is no technician, after a load filtered on two technicians.
    w->IdTecnicoUsuario.clear();
    w->FiltroTecnicosVentana = QStringLiteral("'   1','   3'");
    QStringList recibidas;
    workorders::setCargaTareaDeOrden([&](app::frmMain&, const QString& id, const QString& compl_, const QString& tecnicos) {
        recibidas << id << compl_ << tecnicos;
        return true;
    });
    ASSERT_GT(p.Modelo()->rowCount(), 0);
    p.lvwDB->selectRow(0);
    p.EjecutaAccion(QStringLiteral("CargarTareasDiarias"));
    // The window's filter arrives without quotes and trimmed at its ends: "'   1','   3'" becomes
    // "   1,   3" and then "1,   3". The padding inside stays, so the second code keeps its three
    // blanks.
    EXPECT_EQ(recibidas, (QStringList{p.Modelo()->Clave(0).mid(4, 13), QStringLiteral("0"), QStringLiteral("1,   3")}));
    EXPECT_TRUE(w->IdTecnicoUsuario.isEmpty());
}

TEST_F(PaginaOrdenesTest, CapturasDeAmbasPaginas) {
    auto w = abre();
    w->show();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    p.ChkAgruparCliente->setChecked(true);
    todas(p);
    // Pending layout and paint events are handled first, so the picture shows the loaded list and
    // not a half-drawn window.
    QApplication::processEvents();
    ordenestest::Captura(w.get(), QStringLiteral("pagina-ordenes"));
    w->MuestraPagina(app::pagina::NotasDePedido, true);
    w->Pestanas()->setCurrentIndex(app::pagina::NotasDePedido);
    QApplication::processEvents();
    ordenestest::Captura(w.get(), QStringLiteral("pagina-notas-pedido"));
    // The pictures themselves are not compared here. The row counts make sure that neither shows
    // an empty list.
    EXPECT_GT(p.Modelo()->rowCount(), 0);
    EXPECT_GT(notas(*w).Modelo()->rowCount(), 0);
}

} // namespace
} // namespace listastest
