/*
 * Runs the task list's page: it builds the filters, the list, the summary grid and the toolbar,
 * and turns clicks into loads, edits, prints and exports. Filtro takes a picture of the controls,
 * CargarListTareas fills the model from it, and the remaining worked hours and the summary follow
 * on later turns of the event loop. Change notices enter through alCambiar, which reads again the
 * named rows or the whole list. Cargas numbers the loads, so that queued work of an older one is
 * dropped, and m_filtroCarga keeps the filter the rows belong to. The frame reaches the page
 * through the callbacks stored in its PaginaTareas record.
 */
#include "tasks/PaginaTareasLista.h"
#include "base/Operacion.h"
#include "base/Avisos.h"
#include "data/Cambios.h"

#include "app/PaginasMain.h"
#include "app/Vecinos.h"
#include "app/frmMain.h"
#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Paths.h"
#include "base/Reentrada.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "data/ColumnasLista.h"
#include "data/ConfigForm.h"
#include "data/ModArchivos.h"
#include "data/ModFechas.h"
#include "data/Twips.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "tasks/FrmCargaTareas.h"
#include "ui/Dll_Display.h"
#include "ui/FhOcx.h"
#include "ui/FrmMenus.h"
#include "ui/Iconos.h"
#include "ui/ModExportarExcel.h"
#include "ui/Pintura.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmStatusChange.h"
#include "workorders/FrmVerHistorialEstados.h"
#include "workorders/frmDescAdicional.h"
#include "workorders/frmTareaAdd.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tasks {

namespace {

// The filter boxes share one object name and are told apart by their DataField. A maximo of 0
// leaves QLineEdit's own limit.
QLineEdit* caja(QWidget* padre, const QString& dataField, int maximo) {
    auto* t = new QLineEdit(padre);
    t->setObjectName(QStringLiteral("txtFields"));
    t->setProperty("DataField", dataField);
    if (maximo > 0) t->setMaxLength(maximo);
    return t;
}

// The folder below which the waybill's files lie: the data folder when it holds them, else the
// program folder.
QString carpetaCPorte() {
    for (const QString& d : {base::dataDir(), base::programDir()})
        if (!d.isEmpty() &&
            !base::findFileNoCase(QDir(d).filePath(QStringLiteral("rpts_personalizados")), QStringLiteral("CPORTESERV.SQL"))
                 .isEmpty())
            return d;
    // Neither folder holds the file: with the program folder, EscribeParametrosCPorte names in its
    // message the path where the file is expected.
    return base::programDir();
}

} // namespace

// The new object belongs to pagina, its Qt parent, and is destroyed with it. That is why the
// pointer isn't kept; De looks it up when it is needed.
void PaginaTareasLista::Construye(app::frmMain& f, QWidget* pagina, app::PaginaTareas& c) {
    new PaginaTareasLista(f, pagina, c);
}

// Null until Construye has run for that window, so callers have to test the answer.
PaginaTareasLista* PaginaTareasLista::De(app::frmMain& f) { return f.findChild<PaginaTareasLista*>(); }

PaginaTareasLista::PaginaTareasLista(app::frmMain& f, QWidget* pagina, app::PaginaTareas& c)
    : QObject(pagina), m_f(f), m_c(c) {
    setObjectName(QStringLiteral("PaginaTareasLista"));
    // The widgets come first: the callbacks below use the list and the model that construye makes.
    construye(pagina);
    // The callbacks are stored in the frame's record, which doesn't belong to this object. The
    // QPointer turns null when the page goes, and a late call then does nothing.
    const QPointer<PaginaTareasLista> vivo(this);
    c.InicializaListTareas = [vivo] {
        if (vivo) vivo->InicializaListTareas();
    };
    c.CargarListTareas = [vivo] {
        if (vivo) vivo->CargarListTareas();
    };
    c.ListaRealizadas = [vivo] { return vivo && vivo->Realizadas(); };
    c.RecargaLista = [vivo] {
        if (!vivo) return;
        if (vivo->LvwDiario->isVisible()) {
            vivo->CargarListTareas();
            return;
        }
        // Nobody sees the list (the panel's full-page view): the ticks go now, as the load clears
        // them, and the list loads once, when it is shown again.
        for (int i : vivo->m_modelo->Marcadas()) vivo->m_modelo->setMarcada(i, false);
        // Makes the next Show event run a plain load instead of Relee, which would also put the
        // selection and scroll back.
        vivo->m_cargaAlMostrarse = true;
        vivo->m_oculta.Marca();
    };
    c.VaciarLista = [vivo] {
        if (!vivo) return;
        vivo->m_modelo->Limpia();
        vivo->Resumen.clear();
        vivo->muestraResumen();
    };
    // What any command stored of task lines, worked hours, orders or their states shows here: the
    // list reads again the rows named (the whole list for a change in bulk), keeping the operator's
    // ticks, selection and scroll, and its summary follows.
    connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron, this, [this](const base::Cambios& c) { alCambiar(c); });
}

PaginaTareasLista::~PaginaTareasLista() = default;

// Filters a notice before anything is read. Hasta and m_leidoHasta are on the same running count:
// if the last load began at 12, a notice up to 12 is passed over and one that reaches 13 is
// handled.
void PaginaTareasLista::alCambiar(const base::Cambios& c) {
    namespace k = data::cambio;
    if (!c.Toca(k::Tarea) && !c.Toca(k::Diario) && !c.Toca(k::Orden) && !c.Toca(k::Estado) && !c.Toca(k::Cuenta)) return;
    // A list never loaded has nothing to bring up to date: its first load reads it all; one loaded
    // after these changes were stored shows them already.
    if (Cargas == 0 || c.Hasta() <= m_leidoHasta) return;
    // A list nobody sees reads nothing now: it reads once, when it is shown again.
    if (!LvwDiario->isVisible()) {
        // This only leaves a mark. The reading is done from eventFilter, when the list's Show
        // event arrives.
        m_oculta.Marca();
        return;
    }
    Actualiza(c);
}

// Takes the cheapest of three ways: the state of the listed lines when nothing but states changed,
// the named rows when the keys are known, or Relee for the whole list. The first two rest on the
// rows still belonging to m_filtroCarga and on the last load having ended whole, which is what the
// first test checks.
void PaginaTareasLista::Actualiza(const base::Cambios& c) {
    namespace k = data::cambio;
    // A change in bulk (no keys), a customer's, or a filter changed on the page since the last load
    // (a reload would show that filter's rows): the whole list, as the program's own reload.
    bool todo = c.Toca(k::Cuenta) || !(Filtro() == m_filtroCarga) || !m_cargada;
    // An empty key within a kind stands for a change in bulk, so one of them is enough to ask for
    // the whole list.
    for (const char* tipo : {k::Tarea, k::Diario, k::Orden, k::Estado})
        if (c.Claves(QString::fromLatin1(tipo)).contains(QString())) todo = true;
    if (todo) {
        Relee();
        return;
    }
    if (OmitirRecarga() || m_cargando) return;
    // States recorded and nothing else: the lines, their hours and the orders are as listed, and
    // the summary counts no state. The listed lines of those orders show their new state.
    // (The notice's keys come trimmed and in capitals, as the rows' orders.)
    const QSet<QString> estados = c.Claves(QString::fromLatin1(k::Estado));
    if (!estados.isEmpty() && !c.Toca(k::Tarea) && !c.Toca(k::Diario) && !c.Toca(k::Orden)) {
        // RunSteps handles the error itself, so a failure doesn't show as an exception here. The
        // flag, set after the read, tells whether it got to its end.
        bool leidos = false;
        base::RunSteps({[&] {
                           m_modelo->ReleeEstados(estados);
                           leidos = true;
                       }},
                       [](const base::VbError& e, int) { return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e)); });
        if (!leidos) return;
        ++Relecturas;
        QHeaderView* h = LvwDiario->horizontalHeader();
        // New states can upset the order only if the list is sorted by the state column; under
        // another column the rows stay where they are.
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == CT_Estado) {
            completaHoras();
            m_modelo->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
        }
        return;
    }
    // States are told by order, like the orders themselves, so both sets of keys go into the same
    // list.
    FilasNombradas n;
    n.tareas = c.Claves(QString::fromLatin1(k::Tarea)).values();
    n.diarios = c.Claves(QString::fromLatin1(k::Diario)).values();
    n.ordenes = c.Claves(QString::fromLatin1(k::Orden)).values() + c.Claves(QString::fromLatin1(k::Estado)).values();
    // These are declared outside the step because they are used after it: r decides what follows,
    // and ahora goes on to the summary so that it is worked out for the same moment as the rows.
    Relectura r;
    QDateTime ahora;
    bool leida = false;
    base::RunSteps(
        {[&] {
            ahora = ModGlobal::FechaServidor();
            r = m_modelo->ReleeFilas(m_filtroCarga, ahora, n, m_horas.get());
            leida = true;
        }},
        [](const base::VbError& e, int) { return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e)); });
    if (!leida) return;
    // The model couldn't bring its rows up to date by key, so the whole list is loaded instead.
    if (!r.hecha) {
        Relee();
        return;
    }
    ++Relecturas;
    QHeaderView* h = LvwDiario->horizontalHeader();
    // Rows read again may now belong elsewhere in the sorted order. The pending hours go in first,
    // so that the sort works on complete rows.
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0) {
        completaHoras();
        m_modelo->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
    }
    // The summary counts again only when what it counts of the rows changed.
    if (!r.resumenIgual) pideResumen(m_filtroCarga, ahora);
}

// Loads the whole list while keeping what the operator had: ticks, selected row, sort and scroll.
// They are saved before the load because it replaces the rows. They go back in a fixed order: sort
// first, then ticks and selection by key, and the scroll at the end. A ticked row that is no
// longer listed loses its tick.
void PaginaTareasLista::Relee() {
    // The rows by key and kind: the same row after the load, wherever it lands.
    const auto clave = [this](int fila) {
        // The kind is part of the key, "...|D" or "...|T", because a task and a worked-hours line
        // can carry the same clave.
        const FilaTarea& f = m_modelo->Fila(fila);
        return f.clave + (f.tipo == TipoFila::Diario ? QStringLiteral("|D") : QStringLiteral("|T"));
    };
    QSet<QString> marcadas;
    for (int i : m_modelo->Marcadas()) marcadas.insert(clave(i));
    const int seleccionada = FilaSeleccionada();
    const QString elegida = seleccionada >= 0 ? clave(seleccionada) : QString();
    const int desplazamiento = LvwDiario->verticalScrollBar()->value();
    QHeaderView* h = LvwDiario->horizontalHeader();
    // The header's sort is read before the load, together with the rest of what has to survive it.
    const bool ordenada = h->isSortIndicatorShown();
    const int columna = h->sortIndicatorSection();
    const Qt::SortOrder orden = h->sortIndicatorOrder();
    CargarListTareas();
    if (ordenada && columna >= 0) {
        // Completing the hours here also uses up the pending work, so the turn that
        // CargarListTareas queued for it finds nothing left to do.
        completaHoras();
        m_modelo->sort(columna, orden);
    }
    for (int i = 0; i < m_modelo->rowCount(); ++i) {
        const QString k = clave(i);
        if (marcadas.contains(k)) m_modelo->setMarcada(i, true);
        if (!elegida.isEmpty() && k == elegida) LvwDiario->selectRow(i);
    }
    // Comes last because selectRow may scroll the list to the row. A value beyond the new range is
    // brought within it by the scroll bar.
    LvwDiario->verticalScrollBar()->setValue(desplazamiento);
}

// Puts together the page from widgets the frame already has (the filter frame, the technicians'
// list, the fold button) and from new ones made here. The list and grid pointers in m_c are
// replaced on the way, and the signals are connected near the end, after the starting values are
// set.
void PaginaTareasLista::construye(QWidget* pagina) {
    // The filters.
    QGroupBox* marco = m_c.FrmTareas;
    marco->setParent(pagina);
    auto* g = new QGridLayout(marco);
    g->setContentsMargins(6, 2, 6, 2);

    auto* prioridades = new QGroupBox(QStringLiteral("Prioridad"), marco);
    auto* vp = new QVBoxLayout(prioridades);
    vp->setContentsMargins(4, 0, 4, 0);
    const QStringList pri = {QStringLiteral("Alta"), QStringLiteral("Intermedia"), QStringLiteral("Baja"),
                             QStringLiteral("Otras")};
    const QStringList nombres = {QStringLiteral("chkPri_Alta"), QStringLiteral("chkPri_Intermedia"),
                                 QStringLiteral("chkPri_Baja"), QStringLiteral("chkPri_Finalizada")};
    // The position in this array is what Filtro reads: 0 for Alta, 1 for Intermedia, 2 for Baja
    // and 3 for Otras. Changing the order here means changing it there.
    for (int i = 0; i < 4; ++i) {
        chkPri[size_t(i)] = new QCheckBox(pri.at(i), prioridades);
        chkPri[size_t(i)]->setObjectName(nombres.at(i));
        vp->addWidget(chkPri[size_t(i)]);
    }
    g->addWidget(prioridades, 0, 0, 3, 1);

    auto* vistas = new QGroupBox(marco);
    auto* vv = new QGridLayout(vistas);
    vv->setContentsMargins(4, 0, 4, 0);
    const QStringList opciones = {QStringLiteral("&Pendientes"), QStringLiteral("&Finalizadas"),
                                  QStringLiteral("&Tareas Realizadas"), QStringLiteral("&Pendientes")};
    // The index is the view itself: 0 pending, 1 finished, 2 done, 3 pending and finished. Filtro
    // copies it into Opcion, so the order of the captions can't change alone. Sharing a parent
    // makes the four buttons exclusive.
    for (int i = 0; i < 4; ++i) {
        OptTareas[size_t(i)] = new QRadioButton(opciones.at(i), vistas);
        OptTareas[size_t(i)]->setObjectName(QStringLiteral("OptTareas"));
        OptTareas[size_t(i)]->setProperty("index", i);
        vv->addWidget(OptTareas[size_t(i)], i, 0);
    }
    // Two buttons carry the caption "Pendientes". The red one is the combined view, and the label
    // beside it completes its text.
    OptTareas[3]->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    vv->addWidget(new QLabel(QStringLiteral("y Finalizadas"), vistas), 3, 1);
    OptTareas[0]->setChecked(true);
    g->addWidget(vistas, 0, 1, 3, 1);

    auto* tec = new QWidget(marco);
    auto* vt = new QVBoxLayout(tec);
    vt->setContentsMargins(0, 0, 0, 0);
    m_c.LstTec->setParent(tec);
    m_c.LstTec->setMaximumHeight(78);
    m_c.LstTec->setMinimumWidth(180);
    m_c.LstTec->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vt->addWidget(m_c.LstTec);
    ChkTodos = new QCheckBox(QStringLiteral("&Todos los tecnicos"), tec);
    ChkTodos->setObjectName(QStringLiteral("ChkTodos"));
    ChkTodos->setChecked(true);
    // Set by hand to match the ticked box above, since the toggled signal that keeps the two in
    // step is connected further down.
    m_c.LstTec->setEnabled(false);
    vt->addWidget(ChkTodos);
    g->addWidget(tec, 0, 2, 3, 1);

    // The tags name the look-up F5 opens in each filter.
    TxtCliente = caja(marco, QStringLiteral("Cliente"), 15);
    TxtCliente->setProperty("Tag", QStringLiteral("Cuentas"));
    TxtCliente->setToolTip(QStringLiteral("Codigo de Cliente"));
    TxtTareaS = caja(marco, QStringLiteral("TareaS"), 4);
    TxtTareaS->setProperty("Tag", QStringLiteral("Tareas"));
    TxtTareaS->setToolTip(QStringLiteral("Codigo de Tarea"));
    TxtMatri = caja(marco, QStringLiteral("Matri"), 1000);
    TxtMatri->setProperty("Tag", QStringLiteral("MATRICULA"));
    TxtMatri->setToolTip(QStringLiteral("Matricula"));
    // These two boxes stay hidden and aren't read by Filtro; CargarListTareas writes into them the
    // period it loaded, with its hours.
    TxtFechaDesde = caja(marco, QStringLiteral("FechaDesde"), 0);
    TxtFechaHasta = caja(marco, QStringLiteral("FechaHasta"), 0);
    for (QLineEdit* f : {TxtFechaDesde, TxtFechaHasta}) f->setProperty("Tag", QStringLiteral("fecha"));
    TxtFechaDesde->setVisible(false);
    TxtFechaHasta->setVisible(false);
    g->addWidget(new QLabel(QStringLiteral("Cliente"), marco), 0, 3);
    g->addWidget(TxtCliente, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("Tarea"), marco), 1, 3);
    g->addWidget(TxtTareaS, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Matricula"), marco), 2, 3);
    g->addWidget(TxtMatri, 2, 4);
    for (QLineEdit* t : {TxtCliente, TxtTareaS, TxtMatri}) t->setMaximumWidth(120);

    TbarToolsTareas = new QToolBar(marco);
    TbarToolsTareas->setObjectName(QStringLiteral("TbarToolsTareas"));
    TbarToolsTareas->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TbarToolsTareas->setIconSize(QSize(16, 16));
    QAction* refrescar = TbarToolsTareas->addAction(ui::Icono(QStringLiteral("view-refresh")), QStringLiteral("Actualizar"));
    refrescar->setObjectName(QStringLiteral("Refresh"));
    refrescar->setToolTip(QStringLiteral("Vuelve a cargar la lista de tareas"));
    connect(refrescar, &QAction::triggered, this, [this] { TbarToolsTareas_ButtonClick(QStringLiteral("Refresh")); });
    MenuImprimir = new QMenu(TbarToolsTareas);
    struct Item {
        const char* texto;
        const char* clave;
    };
    for (const Item& it :
         {Item{"Imprimir Detalle", "Detalle"}, Item{"Exportar Excel", "Todos"}, Item{"Imprimir Seleccion", "Seleccion"},
          Item{"Imprimir C.Porte Interna", "Cporte"}, Item{"Exportar Tareas al OutLook", "Outlook"}}) {
        QAction* a = MenuImprimir->addAction(QString::fromUtf8(it.texto));
        const QString clave = QString::fromLatin1(it.clave);
        a->setObjectName(clave);
        // The key is captured by value because the loop's item is gone by the time the entry is
        // clicked. The same key is the action's object name and the word
        // TbarToolsTareas_ButtonMenuClick compares.
        connect(a, &QAction::triggered, this, [this, clave] { TbarToolsTareas_ButtonMenuClick(clave); });
    }
    auto* imprimir = new QToolButton(TbarToolsTareas);
    imprimir->setObjectName(QStringLiteral("Imprimir"));
    imprimir->setText(QStringLiteral("Imprimir "));
    imprimir->setIcon(ui::Icono(QStringLiteral("document-print")));
    imprimir->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    imprimir->setToolTip(QStringLiteral("Opciones de Impresion"));
    // The button's face prints the detail through its clicked signal, and the arrow beside it
    // opens the menu.
    imprimir->setPopupMode(QToolButton::MenuButtonPopup);
    imprimir->setMenu(MenuImprimir);
    connect(imprimir, &QToolButton::clicked, this, [this] { TbarToolsTareas_ButtonClick(QStringLiteral("Imprimir")); });
    TbarToolsTareas->addWidget(imprimir);
    g->addWidget(TbarToolsTareas, 0, 5, 1, 2);
    CmdContraer = m_c.CmdContraer;
    CmdContraer->setParent(marco);
    // Drops what was connected to the frame's button before, so that a click runs just the handler
    // connected below. Without it a click could fold the grid twice.
    CmdContraer->disconnect();
    CmdContraer->setToolTip(QStringLiteral("Contraer"));
    CmdContraer->setFixedSize(data::TwipsAPixeles(375) + 8, data::TwipsAPixeles(255) + 6);
    connect(CmdContraer, &QPushButton::clicked, this, [this] { CmdContraer_Click(); });
    g->addWidget(CmdContraer, 2, 6, Qt::AlignRight | Qt::AlignBottom);
    g->setColumnStretch(5, 1);

    // The list and the summary grid replace the frame's placeholders.
    delete m_c.LvwDiario;
    delete m_c.MsfgTarea;
    m_modelo = new ModeloListaTareas(this);
    LvwDiario = new QTableView(pagina);
    LvwDiario->setObjectName(QStringLiteral("LvwDiario"));
    LvwDiario->setModel(m_modelo);
    LvwDiario->setSelectionBehavior(QAbstractItemView::SelectRows);
    LvwDiario->setSelectionMode(QAbstractItemView::SingleSelection);
    LvwDiario->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LvwDiario->setWordWrap(false);
    LvwDiario->setShowGrid(false);
    LvwDiario->verticalHeader()->setVisible(false);
    // Fixed rows sized from the font spare the header from measuring the contents of a long list.
    LvwDiario->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LvwDiario->verticalHeader()->setDefaultSectionSize(LvwDiario->fontMetrics().height() + 6);
    LvwDiario->horizontalHeader()->setSectionsMovable(true);
    LvwDiario->horizontalHeader()->setHighlightSections(false);
    LvwDiario->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LvwDiario->setProperty("Checkboxes", true);
    // The two filters serve different events: mouse releases arrive at the viewport, while Show
    // and FocusOut arrive at the table itself.
    LvwDiario->viewport()->installEventFilter(this);
    LvwDiario->installEventFilter(this);
    MsfgTarea = new QTableWidget(0, 3, pagina);
    MsfgTarea->setObjectName(QStringLiteral("MsfgTarea"));
    MsfgTarea->horizontalHeader()->setVisible(false);
    MsfgTarea->verticalHeader()->setVisible(false);
    MsfgTarea->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MsfgTarea->setWordWrap(false);
    MsfgTarea->setSelectionBehavior(QAbstractItemView::SelectRows);
    MsfgTarea->verticalHeader()->setDefaultSectionSize(MsfgTarea->fontMetrics().height() + 4);
    // The frame's pointers have been dangling since the two deletes above. They get the new
    // widgets here, and nothing in between may use them.
    m_c.LvwDiario = LvwDiario;
    m_c.MsfgTarea = MsfgTarea;
    // Without the task-entry panel (which docks them in its splitter) the list and the grid sit
    // below the filters.
    auto* zona = new QWidget(pagina);
    auto* hz = new QHBoxLayout(zona);
    hz->setContentsMargins(0, 0, 0, 0);
    hz->addWidget(LvwDiario, 1);
    hz->addWidget(MsfgTarea);
    // The page must already have a vertical box layout; the cast doesn't check it.
    auto* lay = static_cast<QVBoxLayout*>(pagina->layout());
    // The filters and the list go in just above the entry panel, or at the end without one. With
    // the panel at 2, the filters take 2, the list's zone 3, and the panel moves to 4. A panel
    // outside this layout gives -1, which max turns into 0.
    const int donde = m_c.FrmCargaTareas ? lay->indexOf(m_c.FrmCargaTareas) : lay->count();
    lay->insertWidget(std::max(0, donde), marco);
    lay->insertWidget(std::max(0, donde) + 1, zona, 1);
    // Once the panel has docked the list and the grid in its splitter the zone is left empty.
    base::Operacion::AlTerminar(
        [zona] {
            // The test waits until the running operation is over, because the panel may take both
            // widgets out of the zone after this method ends. Having zona as the context drops the
            // call if the zone is destroyed first.
            if (zona->layout()->count() == 0) zona->hide();
        },
        zona);

    connect(ChkTodos, &QCheckBox::toggled, m_c.LstTec, [this](bool on) { m_c.LstTec->setEnabled(!on); });
    // clicked comes from the operator and not from setChecked, so code that changes the view has
    // to call OptTareas_Click itself, as MsfgTarea_DblClick does.
    for (size_t i = 0; i < 4; ++i)
        connect(OptTareas[i], &QRadioButton::clicked, this, [this, i] { OptTareas_Click(int(i)); });
    connect(LvwDiario->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { LvwDiario_ColumnClick(c); });
    // The way back from a layout that makes the list unreadable, in the columns' own menu.
    auto* restablece = new QAction(QStringLiteral("Restablecer anchos de columna"), LvwDiario->horizontalHeader());
    restablece->setObjectName(QStringLiteral("RestableceAnchosColumna"));
    connect(restablece, &QAction::triggered, this, [this] { RestableceAnchosColumna(); });
    LvwDiario->horizontalHeader()->addAction(restablece);
    LvwDiario->horizontalHeader()->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(LvwDiario, &QTableView::clicked, this, [this](const QModelIndex& ix) {
        if (ix.isValid()) LvwDiario_ItemClick(ix.row());
    });
    connect(LvwDiario, &QTableView::doubleClicked, this, [this] { LvwDiario_DblClick(); });
    connect(MsfgTarea, &QTableWidget::cellDoubleClicked, this, [this](int fila, int) { MsfgTarea_DblClick(fila); });
    // Runs at the end because it needs the view buttons, the model and the header that were made
    // above.
    InicializaListTareas();
}

// ---- columns ----

void PaginaTareasLista::InicializaListTareas(bool disenio) {
    // The column set has two forms: views 0 and 1 use one, 2 and 3 the other. This isn't the same
    // test as Realizadas(), which is true for view 2 alone.
    const bool realizadas = !(OptTareas[0]->isChecked() || OptTareas[1]->isChecked());
    // The plate column takes its title from the page's label, so it can differ between
    // installations. The same title goes into the keys of the stored layout below.
    const QString plate = m_c.LblMatricula ? m_c.LblMatricula->text().trimmed() : QStringLiteral("Matricula:");
    m_modelo->setColumnas(ColumnasTareas(realizadas, plate));
    QHeaderView* h = LvwDiario->horizontalHeader();
    // Puts the columns back in their natural order, because the saved positions are applied as
    // moves from there. By turn i the places before it are already right, so one pass is enough.
    for (int i = 0; i < h->count(); ++i)
        if (h->visualIndex(i) != i) h->moveSection(h->visualIndex(i), i);
    const QString lista = QStringLiteral("LvwDiario");
    // A stored layout no operator could have made (the description at width 0, every column but
    // one at one narrow width) is set aside: the design layout applies.
    if (disenio) {
        // Asked for the design layout, the list passes over the stored widths and positions in the
        // calls that follow.
        ModGlobal::IgnoraDisposicionGuardada(LvwDiario, true);
    } else {
        QStringList titulos;
        for (int i = 0; i < CT_Columnas; ++i) titulos << ClaveColumnaTareas(i, plate);
        ModGlobal::DescartaDisposicionImposible(&m_f, LvwDiario, titulos, {CT_Descripcion});
    }
    for (int i = 0; i < CT_Columnas; ++i) {
        const long tw = ModGlobal::AplicaAnchoColumna(&m_f, LvwDiario, i, ClaveColumnaTareas(i, plate),
                                                      AnchoColumnaTareas(i, realizadas), ColumnaEnNegrita(i));
        // A width of 0 or less becomes one pixel instead of a hidden column, so the section stays
        // in the header and can be dragged wider.
        if (tw <= 0) h->resizeSection(i, 1);
    }
    // The saved positions, in the order that gives the default layout "Atraso" before "Factura".
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
        // Stored positions count from 1 and Qt's from 0: a stored 5 becomes place 4, and a 0 is
        // clamped to the first place. Each move shifts the columns around it, so the order of the
        // loop is part of the result. A new column has to be added to the loop's list by hand.
        const long pos = ModGlobal::LeePosicionColumnas(&m_f, lista, ClaveColumnaTareas(i, plate), PosicionColumnaTareas(i));
        h->moveSection(h->visualIndex(i), std::clamp(int(pos) - 1, 0, CT_Columnas - 1));
    }
}

// The argument true makes the columns take their design widths and positions whatever is stored,
// and the save then replaces the stored ones with them.
void PaginaTareasLista::RestableceAnchosColumna() {
    InicializaListTareas(true);
    // Stored at once, so that no later start (or change of the list's kind) reads the old rows.
    ModGlobal::GrabaConfigForm(&m_f, QString(), QStringLiteral("LvwDiario"), false);
}

// ---- load ----

bool PaginaTareasLista::Realizadas() const { return OptTareas[2]->isChecked(); }

// Copies the page's controls into a value and changes nothing, so Actualiza can call it to compare
// the page with the filter of the last load. Without that comparison, a partial read could mix the
// rows of two filters.
FiltroTareas PaginaTareasLista::Filtro() const {
    FiltroTareas f;
    f.Alta = chkPri[0]->checkState() != Qt::Unchecked;
    f.Intermedia = chkPri[1]->checkState() != Qt::Unchecked;
    f.Baja = chkPri[2]->checkState() != Qt::Unchecked;
    f.Otras = chkPri[3]->checkState() != Qt::Unchecked;
    // The done view is the starting value and the loop looks for the other three, so view 2 is
    // what remains when none of them is checked.
    f.Opcion = VT_Realizadas;
    for (int i : {0, 1, 3})
        if (OptTareas[size_t(i)]->isChecked()) {
            f.Opcion = i;
            break;
        }
    f.TodosTecnicos = ChkTodos->checkState() != Qt::Unchecked;
    // A technician's code is the last four characters of the item's text, so the list has to be
    // filled with texts that end that way. The chosen ones are gathered even when the box for
    // showing them all is ticked.
    for (int i = 0; i < m_c.LstTec->count(); ++i)
        if (m_c.LstTec->item(i)->isSelected()) f.Tecnicos << m_c.LstTec->item(i)->text().right(4);
    // The period control may be missing; the dates then stay empty.
    if (m_c.FhOcx1) {
        f.FechaDesde = m_c.FhOcx1->Fh_Desde;
        f.FechaHasta = m_c.FhOcx1->Fh_Hasta;
    }
    f.Cliente = TxtCliente->text();
    f.Tarea = TxtTareaS->text();
    f.Matricula = TxtMatri->text();
    if (m_f.Ordenes().TxtTop) f.Top = m_f.Ordenes().TxtTop->text();
    // Set by LvwDiario_ColumnClick when a date column is clicked, and emptied when another column
    // is.
    f.CampoOrden = m_f.property("CampoOrden").toString();
    return f;
}

// Loads the list for the page's present filter. It saves the columns, shows the progress sign,
// clears the old rows and summary, and runs the reading steps under RunSteps. The slower parts,
// the remaining hours and the summary, are queued for later turns. The rows arrive in the
// statement's order, so a caller that wants the header's sort applies it afterwards, as Relee
// does.
void PaginaTareasLista::CargarListTareas() {
    // Comes before the test below, so the columns are saved even when the reload itself is
    // skipped.
    app::vecinos::GrabaColumnas(m_f);
    if (OmitirRecarga()) return;
    // The progress sign lets window events run: a second request while a load runs is ignored.
    base::Reentrada guarda(m_cargando);
    // The guard frees m_cargando when the method ends, by whichever way it leaves.
    if (!guarda) return;
    // This load does what the mark asked for, so the next Show event needn't repeat it.
    m_cargaAlMostrarse = false;
    ui::Dll_Display& cartel = ui::gCartel();
    cartel.CartelInicio(QStringLiteral("Cargando Datos"), true);
    bool cancelado = false;
    cartel.CartelMostrar(cancelado, QString(), QStringLiteral("Espere por Favor..."));
    const FiltroTareas f = Filtro();
    // The hidden period boxes keep the period of the load.
    const auto conHora = [](const QString& t, const char* hora) {
        // The period covers whole days: the first gets " 00:00:00" and the last " 23:59:59". An
        // empty date stays empty, since an hour alone would look like a limit.
        return t.trimmed().isEmpty() ? t : t + QLatin1Char(' ') + QLatin1String(hora);
    };
    TxtFechaDesde->setText(conHora(f.FechaDesde, "00:00:00"));
    TxtFechaHasta->setText(conHora(f.FechaHasta, "23:59:59"));
    // Builds a quoted list: codes 0012 and 0034 give '0012','0034'. It goes to the main window
    // just when the technicians are filtered; otherwise the window keeps the list it had.
    QString tecnicos;
    for (const QString& t : f.Tecnicos)
        tecnicos += (tecnicos.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1Char('\'') + t + QLatin1Char('\'');
    if (!f.TodosTecnicos) m_f.FiltroTecnicosVentana = tecnicos;
    // From here on, hours or summaries queued by an earlier load see a different number and drop
    // themselves.
    ++Cargas;
    // Every change told so far is committed: this load shows it.
    m_leidoHasta = base::Avisos::Publicados();
    // The filter is kept as it was at the start. The operator may change the controls later, and
    // partial reads must go on using the one the rows came from.
    m_filtroCarga = f;
    // Stays false while the rows are being replaced, so that a load which doesn't finish isn't
    // taken for a whole one.
    m_cargada = false;
    // The pending hours belong to the rows that the next line removes, so they are dropped with
    // them.
    m_horas.reset();
    m_modelo->Carga({}, f.Opcion == VT_Realizadas);
    // The summary of the load before never stands beside this load's rows.
    Resumen.clear();
    muestraResumen();
    ui::ProgresoCarga progreso;
    QDateTime ahora;
    bool cortada = false, resumen = false;
    std::shared_ptr<HorasPorLeer> horas;
    // The steps share the locals above by reference and count on their order: the server's time is
    // read first because both reads need it, and the last step looks at whether the first read was
    // cut short.
    const std::vector<base::Step> pasos = {
        [&] { ahora = ModGlobal::FechaServidor(); },
        [&] {
            // Only the first rows get their hours here; the rest comes back in horasPorLeer for
            // pideHoras. Carga replaces the model's rows, so repeating the step after an error
            // doesn't list them twice.
            ResultadoTareas r = CargaTareas(f, ahora, progreso, kFilasPrimeraVista);
            m_modelo->Carga(std::move(r.filas), f.Opcion == VT_Realizadas);
            cortada = r.cancelado;
            horas = std::move(r.horasPorLeer);
        },
        [&] { resumen = !cortada; },
        [&] {
            if (cortada || f.Opcion != VT_FinalizadasYPendientes) return;
            // In the combined view the first read doesn't bring the pending tasks. They are read
            // here and added below the rows already in the model.
            ResultadoTareas p = CargaPendientes(f, ahora, progreso);
            m_modelo->Agrega(std::move(p.filas));
        },
    };
    // A failure closes the sign and asks the operator: retry the step, go on with the next, or leave.
    base::RunSteps(pasos, [&](const base::VbError& e, int) {
        cartel.CartelCerrar();
        return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e));
    });
    cartel.CartelCerrar();
    // A load the operator cut short or that failed shows part of its rows: a change is then shown
    // by a whole load, never by reading rows into a part.
    m_cargada = resumen;
    if (horas) pideHoras(std::move(horas));
    if (resumen) pideResumen(f, ahora);
}

// Takes over the pending hours and queues their placing. If a sort or a re-read needs them sooner
// it calls completaHoras directly, and the queued turn then finds m_horas empty.
void PaginaTareasLista::pideHoras(std::shared_ptr<HorasPorLeer> horas) {
    // The worked hours of the orders beyond the first rows are placed on the event loop's next turn,
    // after the first rows are on screen, and only for the last load.
    m_horas = std::move(horas);
    // A copy of the load's number: if 7 was queued and the page is at 8 when the turn comes, the
    // hours are of rows that are gone.
    const int carga = Cargas;
    base::Operacion::AlTerminar(
        [this, carga] {
            if (carga != Cargas || m_cargando) return;
            // Paints what is waiting first, because the read that follows holds the window until
            // it ends.
            ui::PintaPendiente(LvwDiario);
            completaHoras();
        },
        this);
}

void PaginaTareasLista::completaHoras() {
    // The pointer is taken out before the work, so the hours are placed once even if several
    // callers ask for them. Those that come later find null and return.
    const std::shared_ptr<HorasPorLeer> horas = std::exchange(m_horas, nullptr);
    if (!horas) return;
    base::RunSteps({[&] { m_modelo->CompletaHoras(*horas); }},
                   [](const base::VbError& e, int) { return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e)); });
}

void PaginaTareasLista::pideResumen(const FiltroTareas& f, const QDateTime& ahora) {
    // The summary's statements run on the event loop's next turn, after the list's first rows are
    // on screen; a later load (or one running then) drops this one's summary and asks for its own.
    const int carga = Cargas;
    // The filter and the time are captured by value, so the summary counts for the same conditions
    // as the rows, whatever the controls show by then.
    base::Operacion::AlTerminar(
        [this, f, ahora, carga] {
            if (carga != Cargas || m_cargando) return;
            ui::PintaPendiente(LvwDiario);
            base::RunSteps(
                {[&] {
                    Resumen = ArmaResumen(f, ahora);
                    muestraResumen();
                }},
                [](const base::VbError& e, int) { return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e)); });
        },
        this);
}

// Redraws the grid from Resumen and reads nothing from the database. With Resumen empty it leaves
// a grid without rows, which is how a load and VaciarLista clear it.
void PaginaTareasLista::muestraResumen() {
    MsfgTarea->clearContents();
    MsfgTarea->setColumnCount(3);
    MsfgTarea->setRowCount(int(Resumen.size()));
    // If 3540 twips come to 236 pixels, the second column takes a fifth, 47, and the first gets
    // the other 189 less the 13 that 200 twips come to: 176. The margin is left out when the first
    // column would be too narrow to spare it.
    const int w = data::TwipsAPixeles(3540);
    const int w1 = int(std::lround(w / 5.0));
    MsfgTarea->setColumnWidth(1, w1);
    MsfgTarea->setColumnWidth(0, w - w1 > data::TwipsAPixeles(250) ? w - w1 - data::TwipsAPixeles(200) : w - w1);
    for (int i = 0; i < int(Resumen.size()); ++i) {
        const FilaResumen& r = Resumen[size_t(i)];
        const QString textos[3] = {r.c0, r.c1, r.c2};
        for (int c = 0; c < 3; ++c) {
            // The grid owns its items: setItem takes this one over, and clearContents above
            // deleted those of the previous summary.
            auto* it = new QTableWidgetItem(textos[c]);
            it->setBackground(r.fondo);
            it->setForeground(r.cabecera ? QColor(255, 255, 255) : QColor(0, 0, 0));
            if (r.cabecera) {
                QFont fuente = it->font();
                fuente.setBold(true);
                it->setFont(fuente);
            }
            it->setTextAlignment(Qt::AlignLeft | (r.cabecera || c == 0 ? Qt::AlignTop : Qt::AlignVCenter));
            MsfgTarea->setItem(i, c, it);
        }
    }
}

// ---- page controls ----

void PaginaTareasLista::OptTareas_Click(int) {
    // A load that throws must not keep the code below from enabling the panel's save button. The
    // view's number isn't used, since the load reads the buttons through Filtro.
    try {
        CargarListTareas();
    } catch (...) {
    }
    if (FrmCargaTareas* p = Panel())
        if (QAction* a = p->Boton(QStringLiteral("Guardar"))) a->setEnabled(true);
}

// Two kinds of sorting meet here. The two date columns are sorted by the database: their field
// goes into CampoOrden, Filtro picks it up and the list is loaded again. The other columns are
// sorted in the model without a new read, and CampoOrden is emptied so that the next load doesn't
// keep the date's order.
void PaginaTareasLista::LvwDiario_ColumnClick(int columna) {
    const QString caption = m_modelo->headerData(columna, Qt::Horizontal).toString().trimmed();
    QHeaderView* h = LvwDiario->horizontalHeader();
    if (caption.compare(QLatin1String("Fh.Est.Inicio"), Qt::CaseInsensitive) == 0 ||
        caption.compare(QLatin1String("Fecha Fin"), Qt::CaseInsensitive) == 0) {
        m_f.setProperty("CampoOrden", caption.startsWith(QLatin1String("Fh"), Qt::CaseInsensitive)
                                          ? QStringLiteral("V_MV_CPTETAREAS.FECHAESTINICIO")
                                          : QStringLiteral("V_MV_CPTETAREAS.FechaRealFin"));
        setProperty("orden", int(Qt::AscendingOrder));
        // The rows now follow the statement, so the header shows no arrow. Relee and Actualiza
        // look at that arrow to decide whether to sort again.
        h->setSortIndicatorShown(false);
        CargarListTareas();
        return;
    }
    m_f.setProperty("CampoOrden", QString());
    // Turns the direction around from the last one used, on whatever column that was. Before the
    // first click the property is missing and reads as 0, which is ascending, so the first sort is
    // descending.
    const Qt::SortOrder orden =
        property("orden").toInt() == int(Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    setProperty("orden", int(orden));
    h->setSortIndicatorShown(true);
    h->setSortIndicator(columna, orden);
    // The rows sorted are the whole list's, worked hours included.
    completaHoras();
    m_modelo->sort(columna, orden);
}

// Null when the page has no entry panel or the panel isn't built yet. Callers test it and do
// without the panel's commands.
FrmCargaTareas* PaginaTareasLista::Panel() const {
    return m_c.FrmCargaTareas ? m_c.FrmCargaTareas->findChild<FrmCargaTareas*>() : nullptr;
}

int PaginaTareasLista::FilaSeleccionada() const {
    const QModelIndexList s = LvwDiario->selectionModel() ? LvwDiario->selectionModel()->selectedRows() : QModelIndexList();
    return s.isEmpty() ? -1 : s.first().row();
}

// Copies the row's data out of the model, so the commands can go on using it while a window is
// open and the list is read again underneath. A row out of range gives an empty FilaElegida.
FilaElegida PaginaTareasLista::Elegida(int fila) const {
    FilaElegida e;
    if (fila < 0 || fila >= m_modelo->rowCount()) return e;
    const FilaTarea& f = m_modelo->Fila(fila);
    e.clave = f.clave;
    e.tipo = f.tipo;
    e.id = f.Celda(CT_ID).trimmed();
    e.tarea = f.Celda(CT_Tarea);
    e.descripcion = f.Celda(CT_Descripcion);
    e.adicional = f.Celda(CT_Adicional);
    return e;
}

// Loads the clicked row into the entry panel, if there is one. The ID goes with the row's kind
// because tasks and worked hours are numbered in different tables.
void PaginaTareasLista::LvwDiario_ItemClick(int fila) {
    FrmCargaTareas* p = Panel();
    if (!p || fila < 0 || fila >= m_modelo->rowCount()) return;
    const FilaTarea& f = m_modelo->Fila(fila);
    CargaFilaLista(p->Modelo(), f.Celda(CT_ID), f.tipo);
}

// In the done view a double click edits the row's additional text; in the others it switches the
// panel's full-page view.
void PaginaTareasLista::LvwDiario_DblClick() {
    if (!Realizadas()) {
        if (FrmCargaTareas* p = Panel()) p->CmdPantComp_Click();
        return;
    }
    EjecutaAccion(QStringLiteral("Editar"));
}

// The menu answers the word of the chosen command, which goes straight to EjecutaAccion; an empty
// answer does nothing there.
void PaginaTareasLista::LvwDiario_MouseUp(Qt::MouseButton boton, const QPoint& posicion) {
    if (FilaSeleccionada() < 0 || boton != Qt::RightButton) return;
    EjecutaAccion(ui::gFrmMenus().MostrarMenu(QStringLiteral("mnu_emergenteXXXIII"), posicion));
}

// Runs a row command by its word, compared without regard to case; an unknown word does nothing.
// The row is copied once at the start, and the commands work on that copy. A VbError from a
// command is shown here, while other exceptions go on to the caller.
void PaginaTareasLista::EjecutaAccion(const QString& palabra) {
    const int fila = FilaSeleccionada();
    if (fila < 0 || palabra.isEmpty()) return;
    const FilaElegida e = Elegida(fila);
    const auto es = [&](const char* w) { return palabra.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
    FrmCargaTareas* panel = Panel();
    try {
        if (es("FinalizarTarea")) {
            // One operation: another action asked for meanwhile (a key, a timer's work) waits for
            // this one, which writes the line, its hours and its movement together.
            base::Operacion operacion;
            if (!operacion) {
                base::MsgBox(base::Operacion::TextoEnCurso(), base::vb::Information, QStringLiteral("Atencion"));
                return;
            }
            const QString pregunta = QStringLiteral("Confirmar la Finalizacion de la Tarea: ") + QStringLiteral("\r\n") +
                                     e.descripcion + QStringLiteral("\r\n\r\n") + QStringLiteral(" Fecha Finalizacion: ");
            const auto r = base::InputBox(pregunta, QStringLiteral("Finalizar Tarea"),
                                          base::Format(ModGlobal::FechaServidor(), ModGlobal::FmtFechaHora()));
            // A cancelled box arrives as an empty text, the same as a date the operator erased.
            FinalizarTareaFila(e, r.value_or(QString()));
        } else if (es("CargarTareasDiarias")) {
            if (panel) LlamarTareasDiarias(panel->Modelo(), true);
        } else if (es("CambiaTecnico")) {
            auto& cc = inhouse::gConsultaCodigos();
            cc.CampoClave = QStringLiteral("IdTecnico");
            inhouse::ConsultaCodigos::Pedido pedido;
            pedido.Sentencia = QStringLiteral("SELECT * FROM V_TA_TECNICOS");
            // Leaving the look-up without choosing gives an empty code, and CambiaTecnicoFila then
            // changes nothing.
            const QString codigo = cc.MuestraConsulta(pedido) ? cc.CodigoSeleccionado() : QString();
            CambiaTecnicoFila(e, codigo);
        } else if (es("Imprimir")) {
            if (panel) ImprimirTarea(panel->Modelo(), e.clave);
        } else if (es("Editar")) {
            frmDescAdicional d(&m_f);
            // The table and the ID together name the stored line. The ID alone wouldn't do, since
            // it may exist in both tables.
            d.Tabla = TablaAdicional(e.tipo);
            d.ID = e.id;
            d.txtAdic->setPlainText(e.adicional);
            // Stored, the row shows the text (and the notice the window publishes brings it to every
            // other window); left with Esc or "Cancelar", the row keeps what is stored.
            if (d.exec() == QDialog::Accepted && !d.Cancelado)
                m_modelo->setData(m_modelo->index(fila, CT_Adicional), d.txtAdic->toPlainText(), Qt::DisplayRole);
        } else if (es("Insertar")) {
            // Asked before the window opens, so the operator doesn't fill in a line for an order
            // that can't take it.
            if (!OrdenAdmiteTareas(e)) return;
            frmTareaAdd d(&m_f);
            const auto pon = [&](const char* df, const QString& v) {
                // A field that the window doesn't have, or that isn't a line edit, is passed over.
                if (auto* c = qobject_cast<QLineEdit*>(d.Campo(QString::fromLatin1(df)))) c->setText(v);
            };
            // Cuts the key at the same places as ImprimirOrdenFila: branch from 4, number from 8,
            // letter at 16.
            pon("SUCURSAL", e.clave.mid(4, 4));
            pon("NUMERO", e.clave.mid(8, 8));
            pon("LETRA", e.clave.mid(16, 1));
            pon("IDCOMPLEMENTO", QStringLiteral("0"));
            // Plays an Enter key (13) into the window, as if the operator had typed the order. It
            // must come after the four fields are filled.
            d.TxtFields_KeyDown(2, 13, 0);
            // The window stores its line and says so: the list reads it again.
            d.exec();
        } else if (es("CambiarEstado")) {
            FrmStatusChange d(&m_f);
            d.pOT = e.Orden();
            d.pTarea = e.tarea;
            d.pIdLinea = e.id;
            d.pLineaDiario = e.tipo == TipoFila::Diario;
            // The change belongs to the row's own line, read and recorded with its sequence.
            if (e.tipo == TipoFila::Tarea) {
                const float secuencia = ABM_Varios::SecuenciaDeLinea(e.id);
                // An answer of 0 or less leaves the window's own starting value in place.
                if (secuencia > 0) d.pSecuencia = secuencia;
            }
            // A finishing state finishes every line of the order, not only this row's: the list
            // reads them all again when the change is told.
            d.exec();
        } else if (es("HistorialEstados")) {
            FrmVerHistorialEstados d(&m_f);
            d.pOT = e.Orden();
            d.pTarea = e.tarea;
            d.exec();
        }
    } catch (const base::VbError& err) {
        base::MsgBox(err.Description(), base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
    }
}

// Turns a summary row into a filter and loads the list with it. A customer's row changes the
// customer box and keeps the other filters; a task's or a technician's row first clears the three
// boxes, so that it isn't narrowed by what was typed before.
void PaginaTareasLista::MsfgTarea_DblClick(int fila) {
    if (fila < 0 || size_t(fila) >= Resumen.size()) return;
    // Worked out before any load, because a load empties Resumen and the row would no longer be
    // there.
    const PedidoResumen p = InterpretaResumen(Resumen[size_t(fila)]);
    if (p.tipo == PedidoResumen::Nada) return;
    if (p.tipo == PedidoResumen::Cliente) {
        TxtCliente->setText(p.valor);
    } else {
        TxtCliente->clear();
        TxtTareaS->clear();
        TxtMatri->clear();
        if (p.tipo == PedidoResumen::Tarea) {
            TxtTareaS->setText(p.valor);
        } else {
            for (int i = 0; i < m_c.LstTec->count(); ++i) {
                QListWidgetItem* it = m_c.LstTec->item(i);
                // Selects the technician whose code matches and deselects the others, by the same
                // last four characters that Filtro reads.
                it->setSelected(it->text().right(4).trimmed().compare(p.valor, Qt::CaseInsensitive) == 0);
            }
            // The mark picks the view: P gives 0 (pending), F gives 1 (finished), and another mark
            // gives -1, which leaves the view as it is.
            const int opcion = p.marca == QLatin1Char('P') ? 0 : p.marca == QLatin1Char('F') ? 1 : -1;
            if (opcion >= 0 && !OptTareas[size_t(opcion)]->isChecked()) {
                OptTareas[size_t(opcion)]->setChecked(true);
                OptTareas_Click(opcion);
            }
        }
    }
    CargarListTareas();
}

// The button's caption is the state: ">>" means the grid is open and "<<" that it is folded. Code
// that changes the caption elsewhere would turn this switch around.
void PaginaTareasLista::CmdContraer_Click() {
    if (CmdContraer->text() == QLatin1String(">>")) {
        // Equal minimum and maximum widths hold the grid at a sliver, so a splitter can't open it
        // while it is folded.
        MsfgTarea->setMinimumWidth(data::TwipsAPixeles(10));
        MsfgTarea->setMaximumWidth(data::TwipsAPixeles(10));
        CmdContraer->setToolTip(QStringLiteral("Mostrar"));
        CmdContraer->setText(QStringLiteral("<<"));
    } else {
        // With the minimum back at 0 and just a maximum set, the grid can again be sized up to its
        // full width.
        MsfgTarea->setMinimumWidth(0);
        MsfgTarea->setMaximumWidth(data::TwipsAPixeles(3540));
        CmdContraer->setToolTip(QStringLiteral("Contraer"));
        CmdContraer->setText(QStringLiteral(">>"));
    }
}

// ---- toolbar ----

void PaginaTareasLista::TbarToolsTareas_ButtonClick(const QString& key) {
    // The print button has no work of its own: it stands for the menu's "Detalle" entry.
    if (key.compare(QLatin1String("Refresh"), Qt::CaseInsensitive) == 0) CargarListTareas();
    else if (key.compare(QLatin1String("Imprimir"), Qt::CaseInsensitive) == 0)
        TbarToolsTareas_ButtonMenuClick(QStringLiteral("Detalle"));
}

// Runs the print and export commands by their key. "Detalle" works on the selected row, "Cporte"
// and "Outlook" on the ticked ones, and the two Excel entries hand the view to the exporter.
void PaginaTareasLista::TbarToolsTareas_ButtonMenuClick(const QString& key) {
    const auto es = [&](const char* w) { return key.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
    if (es("Detalle")) {
        const int fila = FilaSeleccionada();
        if (fila < 0) return;
        const FilaElegida e = Elegida(fila);
        ImprimirOrdenFila(e.clave, e.tarea);
    } else if (es("Todos") || es("Seleccion")) {
        // The states are completed in the model first, because the export takes its cells from the
        // list.
        m_modelo->CompletaEstados();
        const auto r = ui::ModExportarExcel::ExportarListView(LvwDiario, true, es("Seleccion"), -1, -1, -1);
        if (!r.error.isEmpty()) base::MsgBox(r.error, base::vb::Exclamation);
    } else if (es("Cporte")) {
        // Only planned tasks: the workbook reads task IDs.
        QStringList ids;
        for (int i : m_modelo->Marcadas())
            if (m_modelo->Fila(i).tipo == TipoFila::Tarea) ids << m_modelo->Fila(i).Celda(CT_ID);
        const QString carpeta = carpetaCPorte();
        // The workbook is opened only after its IDs were written; otherwise it would work with
        // those of an earlier run.
        if (EscribeParametrosCPorte(carpeta, ids))
            ModGlobal::AbrirArchivo(QDir(carpeta).filePath(QStringLiteral("rpts_personalizados/CPORTESERV.xls")), true);
    } else if (es("Outlook")) {
        ui::Dll_Display& cartel = ui::gCartel();
        cartel.CartelInicio(QStringLiteral("Exportando Tareas a OutLook"), true);
        // Each call refreshes the progress sign and brings back whether the operator asked to
        // stop, so the export can be cut between two rows.
        const auto cancelado = [&cartel] {
            bool c = false;
            cartel.CartelMostrar(c, QString(), QStringLiteral("Espere por Favor..."));
            return c;
        };
        // The file has the same name each time, so the exports don't pile up in the temporary
        // folder.
        const QString archivo = QDir(base::tempDir()).filePath(QStringLiteral("TareasAgenda.ics"));
        ExportarTareasOutlook(*m_modelo, archivo, cancelado);
        cartel.CartelCerrar();
    }
}

// Watches the list and its viewport without consuming their events: the call at the end hands the
// base class's answer back, so the table still does its own work.
bool PaginaTareasLista::eventFilter(QObject* o, QEvent* e) {
    if (o == LvwDiario->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        LvwDiario_MouseUp(me->button(), me->globalPosition().toPoint());
    } else if (o == LvwDiario && e->type() == QEvent::Show) {
        // If the list changed while it was hidden, the read left pending is done now.
        // m_cargaAlMostrarse picks a plain load when the frame asked for one, and Relee when
        // change notices did. The second condition keeps it from starting inside another load or
        // after the list was hidden again.
        m_oculta.AlMostrarse(
            this, [this] { return Cargas; }, [this] { return !m_cargando && LvwDiario->isVisible(); },
            [this] { m_cargaAlMostrarse ? CargarListTareas() : Relee(); });
    } else if (o == LvwDiario && e->type() == QEvent::FocusOut) {
        // The layout the user leaves is saved for the user.
        ModGlobal::GrabaConfigForm(&m_f, QString(), QStringLiteral("LvwDiario"), false);
    }
    return QObject::eventFilter(o, e);
}

} // namespace tasks
