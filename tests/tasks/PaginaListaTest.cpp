// The "Tareas" page of the demo company with its task list, summary grid and task-entry panel: the
// list loads on the page switch, the filters and the summary's double-click reload it, a header
// click sorts, and a pop-up action on a worked-hours row writes worked hours only. A picture of the
// page when AGENDA_CAPTURAS names a folder.
#include "TareasFixture.h"
#include "base/Cede.h"
#include "base/Operacion.h"

#include "data/ModFechas.h"
#include "tasks/ListaTareas.h"
#include "tasks/PaginaTareasLista.h"
#include "tools/demodb/DemoGenerator.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/office/Desktop.h"
#include "ui/ModExportarExcel.h"

using namespace tareastest;

namespace {

class PaginaLista : public TareasFixture {
protected:
    std::unique_ptr<app::frmMain> abreDemo(int tareas = 80) { return TareasFixture::abreDemo(tareas, QSize(1400, 900), true); }
    void TearDown() override {
        app::setConstructorListaTareas(nullptr);
        TareasFixture::TearDown();
    }
    static void captura(QWidget& w, const QString& nombre) {
        const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QApplication::processEvents();
        w.grab().save(QDir(dir).filePath(nombre));
    }
    static QVariant valorDemo(const QString& sql, const QString& id) {
        auto rs = data::gBaseDatos().AbreRecordset(sql, {id.toLongLong()});
        return rs && !rs->Eof() ? rs->Fields().Item(0).Value() : QVariant();
    }
    static int filasDeTipo(const tasks::ModeloListaTareas& m, tasks::TipoFila t) {
        int n = 0;
        for (const auto& f : m.Filas()) n += f.tipo == t;
        return n;
    }
};

TEST_F(PaginaLista, TheDemoCompanysTasksListFilterSortAndActByKind) {
    auto w = abreDemo();
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(w->Tareas().LvwDiario, l->LvwDiario);
    tasks::ModeloListaTareas& m = *l->Modelo();
    // The page switch loaded the pending planned tasks with their orders' worked hours.
    ASSERT_GT(filasDeTipo(m, tasks::TipoFila::Tarea), 0);
    EXPECT_EQ(m.Columnas().value(tasks::CT_Inicio), "Fh.Est.Inicio");
    EXPECT_EQ(m.Columnas().value(tasks::CT_Atraso), "Atraso");
    EXPECT_EQ(l->LvwDiario->horizontalHeader()->visualIndex(tasks::CT_Atraso), 18); // before "Factura"
    for (const auto& f : m.Filas())
        if (f.tipo == tasks::TipoFila::Tarea) EXPECT_TRUE(f.Celda(tasks::CT_Fin).isEmpty()) << f.clave.toStdString();
    ASSERT_FALSE(l->Resumen.empty());
    EXPECT_TRUE(l->Resumen.front().c0.startsWith(QStringLiteral("TRABAJADO HOY ")));
    EXPECT_EQ(l->MsfgTarea->rowCount(), int(l->Resumen.size()));
    captura(*w, QStringLiteral("tareas-lista.png"));

    // The worked-hours view: every row is worked hours, on cyan.
    l->OptTareas[2]->setChecked(true);
    l->OptTareas_Click(2);
    ASSERT_GT(m.rowCount(), 0);
    EXPECT_EQ(filasDeTipo(m, tasks::TipoFila::Diario), m.rowCount());
    EXPECT_EQ(m.index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
    captura(*w, QStringLiteral("tareas-realizadas.png"));

    // Changing the technician of a worked-hours row writes that record only.
    l->LvwDiario->selectRow(0);
    const tasks::FilaElegida e = l->Elegida(0);
    const QVariant tarea = valorDemo(QStringLiteral("SELECT IDTECNICO FROM V_MV_CPTETAREAS WHERE ID = ?"), e.id);
    eligeEnLista(QStringLiteral("5"));
    l->EjecutaAccion(QStringLiteral("CambiaTecnico"));
    EXPECT_EQ(valorDemo(QStringLiteral("SELECT IDTECNICO FROM V_MV_DIARIOS WHERE ID = ?"), e.id).toString().trimmed(), "5");
    EXPECT_EQ(valorDemo(QStringLiteral("SELECT IDTECNICO FROM V_MV_CPTETAREAS WHERE ID = ?"), e.id), tarea);

    // A customer row of the summary filters the list by that customer.
    l->OptTareas[0]->setChecked(true);
    l->OptTareas_Click(0);
    QApplication::processEvents(); // the summary fills after the list is shown
    int cliente = -1;
    for (size_t i = 0; i < l->Resumen.size() && cliente < 0; ++i)
        if (tasks::InterpretaResumen(l->Resumen[i]).tipo == tasks::PedidoResumen::Cliente) cliente = int(i);
    ASSERT_GE(cliente, 0);
    const QString nombre = l->Resumen[size_t(cliente)].c0, cuenta = l->Resumen[size_t(cliente)].c2;
    const int cargas = l->Cargas;
    l->MsfgTarea_DblClick(cliente);
    EXPECT_GT(l->Cargas, cargas);
    EXPECT_EQ(l->TxtCliente->text(), cuenta);
    ASSERT_GT(filasDeTipo(m, tasks::TipoFila::Tarea), 0);
    for (const auto& f : m.Filas())
        if (f.tipo == tasks::TipoFila::Tarea) EXPECT_EQ(f.Celda(tasks::CT_Cliente), nombre);
    // A header row filters nothing and loads nothing.
    const int antes = l->Cargas;
    l->MsfgTarea_DblClick(0);
    EXPECT_EQ(l->Cargas, antes);

    // A header click on "Tarea" sorts the rows on screen without a load; "Fh.Est.Inicio" loads in
    // the server's order.
    l->TxtCliente->clear();
    l->CargarListTareas();
    const int c = l->Cargas;
    l->LvwDiario_ColumnClick(tasks::CT_Tarea);
    EXPECT_EQ(l->Cargas, c);
    EXPECT_EQ(w->property("CampoOrden").toString(), "");
    for (int i = 1; i < m.rowCount(); ++i)
        EXPECT_GE(m.Texto(i - 1, tasks::CT_Tarea).compare(m.Texto(i, tasks::CT_Tarea), Qt::CaseInsensitive), 0);
    l->LvwDiario_ColumnClick(tasks::CT_Inicio);
    EXPECT_EQ(l->Cargas, c + 1);
    EXPECT_EQ(w->property("CampoOrden").toString(), "V_MV_CPTETAREAS.FECHAESTINICIO");

    // The progress sign lets events run: a request that comes while a load runs is ignored.
    const int n = l->Cargas;
    int pedidas = 0;
    QTimer::singleShot(0, testsupport::ManoDelOperador(), [&] {
        ++pedidas;
        l->CargarListTareas();
    });
    l->CargarListTareas();
    QApplication::processEvents();
    EXPECT_EQ(pedidas, 1);
    EXPECT_EQ(l->Cargas, n + 1);
}

// The summary's texts, one line per row.
QStringList textosResumen(const std::vector<tasks::FilaResumen>& r) {
    QStringList t;
    for (const auto& f : r) t << f.c0 + QLatin1Char('|') + f.c1 + QLatin1Char('|') + f.c2;
    return t;
}

// The summary grid is filled on the turn after a load, never before the list's rows are in; a load
// that comes before that turn drops the summary of the load before it, and the grid shows only its own.
TEST_F(PaginaLista, TheSummaryFillsAfterTheListAndOnlyForTheLastLoad) {
    auto w = abreDemo();
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);
    QApplication::processEvents();
    ASSERT_FALSE(l->Resumen.empty());
    const QDateTime ahora = ModGlobal::FechaServidor();

    // One technician: the states' counts are his.
    QListWidget* tecnicos = w->Tareas().LstTec;
    ASSERT_GT(tecnicos->count(), 1);
    l->ChkTodos->setChecked(false);
    tecnicos->item(0)->setSelected(true);
    const tasks::FiltroTareas uno = l->Filtro();
    l->CargarListTareas();
    EXPECT_GT(l->Modelo()->rowCount(), 0) << "the rows are in when the load returns";
    EXPECT_TRUE(l->Resumen.empty()) << "the summary waits for the next turn";
    EXPECT_EQ(l->MsfgTarea->rowCount(), 0) << "the grid shows no summary of the load before";

    // Every technician, before the first load's summary was built.
    l->ChkTodos->setChecked(true);
    tecnicos->clearSelection();
    const tasks::FiltroTareas todos = l->Filtro();
    const QStringList esperado = textosResumen(tasks::ArmaResumen(todos, ahora));
    ASSERT_NE(textosResumen(tasks::ArmaResumen(uno, ahora)), esperado) << "the two loads' summaries differ";
    l->CargarListTareas();
    EXPECT_EQ(l->MsfgTarea->rowCount(), 0);
    QApplication::processEvents();
    EXPECT_EQ(textosResumen(l->Resumen), esperado);
    ASSERT_EQ(l->MsfgTarea->rowCount(), int(esperado.size()));
    for (int i = 0; i < l->MsfgTarea->rowCount(); ++i)
        EXPECT_EQ(l->MsfgTarea->item(i, 0)->text(), esperado.at(i).section(QLatin1Char('|'), 0, 0));
    // Nothing more comes later from the first load.
    QApplication::processEvents();
    EXPECT_EQ(textosResumen(l->Resumen), esperado);
}

// A load run inside an operation that goes on and lets the window system paint: what the list
// leaves for the next turn (the summary, the worked hours of the orders further down) is read once
// the operation has ended, never inside it.
TEST_F(PaginaLista, WhatTheListLeavesForTheNextTurnWaitsForTheRunningOperation) {
    auto w = abreDemo(900); // rows beyond the first view, whose orders' hours come after the paint
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);
    QApplication::processEvents();
    const auto horas = [&] { return filasDeTipo(*l->Modelo(), tasks::TipoFila::Diario); };
    int horasDeLaCarga = 0;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        l->CargarListTareas();
        horasDeLaCarga = horas();
        base::CedeAlSistema();
        base::CedeAlSistema();
        EXPECT_TRUE(l->Resumen.empty()) << "the summary was read inside the operation";
        EXPECT_EQ(horas(), horasDeLaCarga) << "the hours further down were read inside the operation";
    }
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(l->Resumen.empty());
    EXPECT_GT(horas(), horasDeLaCarga);
}

// The rows a load places are on screen before the statements it leaves for the next turn run, and
// are painted once: a reload whose rows the close of its action painted ("Finalizar Seleccionadas")
// is painted again only for the worked hours the next turn places, not before each statement.
TEST_F(PaginaLista, TheRowsOfAReloadArePaintedBeforeItsSummaryAndOnce) {
    auto w = abreDemo(900); // rows beyond the first view, whose orders' hours come after the paint
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);
    QApplication::processEvents();
    QApplication::processEvents();
    struct Pinturas : QObject {
        const tasks::PaginaTareasLista* lista = nullptr;
        std::vector<bool> conResumen; // one per paint of the rows: whether the summary was read by then
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) conResumen.push_back(!lista->Resumen.empty());
            return false;
        }
    } pinturas;
    pinturas.lista = l;
    l->LvwDiario->viewport()->installEventFilter(&pinturas);

    // "Refrescar": the first rows are painted before the summary is read.
    l->TbarToolsTareas_ButtonClick(QStringLiteral("Refresh"));
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_FALSE(l->Resumen.empty());
    ASSERT_FALSE(pinturas.conResumen.empty());
    EXPECT_FALSE(pinturas.conResumen.front());

    // Two pending lines finished from the panel: the action reloads the list and its close paints it.
    pinturas.conResumen.clear();
    int marcadas = 0;
    for (int f = 0; f < l->Modelo()->rowCount() && marcadas < 2; ++f)
        if (l->Modelo()->Fila(f).tipo == tasks::TipoFila::Tarea && !l->Modelo()->Fila(f).horasOrden) {
            l->Modelo()->setMarcada(f, true);
            ++marcadas;
        }
    ASSERT_EQ(marcadas, 2);
    const int cargas = l->Cargas;
    for (int k = 0; k < 4; ++k) dlg->queueAnswer(base::vb::Yes);
    panel(*w)->TBarTareas_ButtonClick(QStringLiteral("Finalizar Seleccionadas"));
    ASSERT_EQ(l->Cargas, cargas + 1);
    const size_t alCerrar = pinturas.conResumen.size();
    ASSERT_GE(alCerrar, 1u) << "the action's close paints the reloaded rows";
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_FALSE(l->Resumen.empty());
    EXPECT_LE(pinturas.conResumen.size() - alCerrar, 1u) << "the rows on screen are painted again before a statement";
    l->LvwDiario->viewport()->removeEventFilter(&pinturas);
}

// Kind and key of every row, as the list shows them.
QStringList claves(const std::vector<tasks::FilaTarea>& filas) {
    QStringList r;
    for (const tasks::FilaTarea& f : filas)
        r << (f.tipo == tasks::TipoFila::Diario ? QStringLiteral("D") : QStringLiteral("T")) + f.clave;
    return r;
}

// A long list shows its first rows before the worked hours of the orders further down are read;
// they are placed on the next turn, below each order's first task, where a whole load puts them.
// What the operator did meanwhile stays: a mark, the selected row, a state already read. A second
// load before that turn places only its own hours, once.
TEST_F(PaginaLista, TheHoursOfTheOrdersFurtherDownArePlacedAfterThePaintWhereAWholeLoadPutsThem) {
    auto w = abreDemo(900);
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);
    QApplication::processEvents();
    tasks::ModeloListaTareas* m = l->Modelo();
    const QDateTime ahora = ModGlobal::FechaServidor();
    const QStringList todas = claves(tasks::CargaTareas(l->Filtro(), ahora).filas);
    ASSERT_EQ(claves(m->Filas()), todas);
    int horasAbajo = 0;
    for (int i = tasks::kFilasPrimeraVista; i < todas.size(); ++i) horasAbajo += todas.at(i).startsWith(QLatin1Char('D'));
    ASSERT_GT(horasAbajo, 10) << "the demo company lists worked hours beyond the first rows";

    l->CargarListTareas();
    const QStringList primeras = claves(m->Filas());
    ASSERT_LT(primeras.size(), todas.size());
    EXPECT_EQ(primeras.mid(0, tasks::kFilasPrimeraVista), todas.mid(0, tasks::kFilasPrimeraVista));
    // The operator ticks the last row and selects one further down before the hours come in.
    const int ultima = m->rowCount() - 1;
    m->setMarcada(ultima, true);
    const int elegida = ultima - 3;
    l->LvwDiario->setCurrentIndex(m->index(elegida, tasks::CT_Descripcion));
    const QString claveElegida = primeras.at(elegida), claveMarcada = primeras.at(ultima);
    const QString estadoPrimera = m->Fila(0).Celda(tasks::CT_Estado);
    ASSERT_EQ(l->LvwDiario->currentIndex().row(), elegida);
    QApplication::processEvents();
    ASSERT_TRUE(l->LvwDiario->currentIndex().isValid());
    ASSERT_EQ(claves(m->Filas()), todas);
    EXPECT_EQ(claves(m->Filas()).at(l->LvwDiario->currentIndex().row()), claveElegida);
    EXPECT_EQ(l->LvwDiario->currentIndex().column(), tasks::CT_Descripcion);
    QStringList marcadas;
    for (int i : m->Marcadas()) marcadas << todas.at(i);
    EXPECT_EQ(marcadas, QStringList{claveMarcada});
    EXPECT_EQ(m->Fila(0).Celda(tasks::CT_Estado), estadoPrimera);
    // Every worked-hours row shows its order's customer, as in a whole load.
    const auto entera = tasks::CargaTareas(l->Filtro(), ahora).filas;
    for (int i = 0; i < m->rowCount(); ++i)
        ASSERT_EQ(m->Fila(i).Celda(tasks::CT_Cliente), entera[size_t(i)].Celda(tasks::CT_Cliente)) << i;

    // Two loads before the next turn: the hours come once, for the last one.
    l->CargarListTareas();
    l->CargarListTareas();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(claves(m->Filas()), todas);

    // A header click that sorts the rows on the client before the hours came sorts the whole list.
    tasks::ModeloListaTareas ordenado;
    ordenado.Carga(tasks::CargaTareas(l->Filtro(), ahora).filas, false);
    ordenado.sort(tasks::CT_Tarea, Qt::AscendingOrder);
    l->CargarListTareas();
    l->setProperty("orden", int(Qt::DescendingOrder));
    l->LvwDiario_ColumnClick(tasks::CT_Tarea);
    EXPECT_EQ(claves(m->Filas()), claves(ordenado.Filas()));
    QApplication::processEvents();
    EXPECT_EQ(claves(m->Filas()), claves(ordenado.Filas())) << "nothing is placed after the sort";
}

// Hours a load left for later belong to that load's rows only. Once the list shows other loads,
// placing them changes nothing: not even below rows of a later load of the same tasks in another
// order, which its rows' numbers in the statement would point to wrongly.
TEST_F(PaginaLista, HoursLeftByALoadNoLongerShownArePlacedNowhere) {
    auto w = abreDemo(900);
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);
    QApplication::processEvents();
    const QDateTime ahora = ModGlobal::FechaServidor();
    tasks::FiltroTareas porInicio = l->Filtro(), porFin = l->Filtro();
    porInicio.CampoOrden = QStringLiteral("V_MV_CPTETAREAS.FECHAESTINICIO");
    porFin.CampoOrden = QStringLiteral("V_MV_CPTETAREAS.FECHAESTFIN");

    tasks::ModeloListaTareas m;
    tasks::ResultadoTareas a = tasks::CargaTareas(porInicio, ahora, {}, tasks::kFilasPrimeraVista);
    ASSERT_TRUE(a.horasPorLeer);
    const std::shared_ptr<tasks::HorasPorLeer> horasDeA = a.horasPorLeer;
    m.Carga(std::move(a.filas), false);
    // Other loads take the list's place, and the first one's rows are let go; then the same tasks
    // come again in another order, with their own hours left for later.
    for (int i = 0; i < 3; ++i) {
        m.Carga(tasks::CargaTareas(porFin, ahora, {}, tasks::kFilasPrimeraVista).filas, false);
        QApplication::processEvents();
    }
    tasks::ResultadoTareas c = tasks::CargaTareas(porFin, ahora, {}, tasks::kFilasPrimeraVista);
    m.Carga(std::move(c.filas), false);
    const QStringList antes = claves(m.Filas());
    ASSERT_NE(antes, claves(tasks::CargaTareas(porInicio, ahora, {}, tasks::kFilasPrimeraVista).filas));

    m.CompletaHoras(*horasDeA);
    EXPECT_EQ(claves(m.Filas()), antes);
    // The load on screen still places its own.
    m.CompletaHoras(*c.horasPorLeer);
    EXPECT_EQ(claves(m.Filas()), claves(tasks::CargaTareas(porFin, ahora).filas));
}

// "Imprimir" > "Exportar Excel" on the task list ends in the print preview of the list. Printed to a
// PDF, the page holds every cell the screen's columns hold, whole: no text cut short, none left out.
TEST_F(PaginaLista, ThePrintedListHoldsEveryCellWhole) {
    auto w = abreDemo(40);
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);
    ASSERT_GT(l->Modelo()->rowCount(), 5);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    struct Ganchos {
        ~Ganchos() {
            ui::ModExportarExcel::setVistaPrevia(nullptr);
            ui::ModExportarExcel::setCarpetaExportacion(QString());
            office::SetDesktopOpener(nullptr);
        }
    } ganchos;
    ui::ModExportarExcel::setCarpetaExportacion(dir.path());
    office::SetDesktopOpener([](const QUrl&) { return true; });
    QStringList celdas;
    int paginas = 0, columnas = 0;
    ui::ModExportarExcel::setVistaPrevia([&](const QAbstractItemModel& m, const office::XlsxExportOptions& o) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setOutputFileName(pdf);
        paginas = ui::ModExportarExcel::ImprimirTabla(&printer, m, o);
        columnas = int(o.columns.size());
        for (int c : o.columns) celdas << m.headerData(c, Qt::Horizontal).toString().trimmed();
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c : o.columns) celdas << m.index(r, c).data().toString().trimmed();
    });
    l->TbarToolsTareas_ButtonMenuClick(QStringLiteral("Todos"));
    ASSERT_GT(paginas, 0);
    EXPECT_GT(columnas, 12) << "the screen's columns, as they are shown";
    if (const QString capturas = qEnvironmentVariable("AGENDA_CAPTURAS"); !capturas.isEmpty()) {
        QDir().mkpath(capturas);
        QFile::remove(QDir(capturas).filePath(QStringLiteral("tareas-impresion.pdf")));
        QFile::copy(pdf, QDir(capturas).filePath(QStringLiteral("tareas-impresion.pdf")));
    }
    QProcess pt;
    pt.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pt.waitForFinished(30000));
    const QString texto = QString::fromUtf8(pt.readAllStandardOutput());
    EXPECT_FALSE(texto.contains(QChar(0x2026))) << "a text cut short";
    // Each cell is drawn whole in its turn; lines a long one took are read back joined.
    const auto sinBlancos = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s+"))); };
    const QString impreso = sinBlancos(texto);
    int faltan = 0;
    for (const QString& c : celdas)
        if (!c.isEmpty() && !impreso.contains(sinBlancos(c)) && ++faltan <= 5) ADD_FAILURE() << "not printed whole: " << c.toStdString();
    EXPECT_EQ(faltan, 0);
}

// At 1280x800, with the design's widths, the planned start's date reads whole in every row (the
// cell shows it in bold, which its width must allow for); the hour after it may be cut.
TEST_F(PaginaLista, TheStartDateReadsWholeAtTheDesignWidth) {
    auto w = TareasFixture::abreDemo(40, QSize(1280, 800), true);
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);
    const tasks::ModeloListaTareas& m = *l->Modelo();
    ASSERT_GT(m.rowCount(), 0);
    QTableView* v = l->LvwDiario;
    const int margen = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
    const int ancho = v->horizontalHeader()->sectionSize(tasks::CT_Inicio);
    int necesario = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex ix = m.index(r, tasks::CT_Inicio);
        const QVariant fuente = ix.data(Qt::FontRole);
        const QFont f = fuente.isValid() ? fuente.value<QFont>().resolve(v->font()) : v->font();
        const QString texto = ix.data().toString();
        ASSERT_GE(texto.size(), 10);
        const QString visto = texto.size() > 10 ? texto.left(10) + QChar(0x2026) : texto;
        necesario = std::max(necesario, QFontMetrics(f).horizontalAdvance(visto) + margen);
    }
    EXPECT_GE(ancho, necesario) << m.index(0, tasks::CT_Inicio).data().toString().toStdString();
    captura(*w, QStringLiteral("tareas-lista-1280x800.png"));
}

} // namespace
