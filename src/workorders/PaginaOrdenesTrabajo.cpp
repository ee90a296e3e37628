/*
 * Runs two list pages of the main window: work orders and notas de pedido. On both, a load reads
 * the controls into a filter, hands it to a loader and puts the returned rows in a list model,
 * with a progress sign up and a guard that drops a second request. The work-order page also
 * listens to change notices and reads again either the whole list or only the rows whose state
 * changed. Menu commands act on the clicked row's key or on the ticked rows. The main form's
 * properties hold both page objects and the sort field the two lists share.
 */
#include "workorders/PaginaOrdenesTrabajo.h"
#include "base/Avisos.h"
#include "data/Cambios.h"

#include <QHash>
#include <QScrollBar>
#include "workorders/AccionesOrdenes.h"
#include "workorders/ExportarListas.h"
#include "workorders/FrmFechas.h"
#include "workorders/FrmOTCronoAuto.h"
#include "workorders/FrmOTCronograma.h"
#include "workorders/FrmOTOrigen.h"
#include "workorders/FrmStatusChange.h"
#include "workorders/FrmVerHistorialEstados.h"
#include "workorders/Ordenes.h"
#include "workorders/Registro.h"

#include "app/MenuExes.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Operacion.h"
#include "base/Reentrada.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "data/ColumnasLista.h"
#include "data/ConfigForm.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/ModArchivos.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "data/Twips.h"
#include "lookups/ConsultaEtiqueta.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/ArchivoIni.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/AccionVentana.h"
#include "ui/ConsultarTabla.h"
#include "ui/Dll_Display.h"
#include "ui/FrmBuscar.h"
#include "ui/FrmMenus.h"
#include "ui/Iconos.h"
#include "ui/ModExportarExcel.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace workorders {

// Names handed to app::MenuExes together with a parameter string. The editor's name serves both a
// new order and an existing one; the parameter tells them apart.
const char* const kProgramaEditorOT = "shell:kv000ot";
const char* const kProgramaTareasDiarias = "shell:kv000dt";
const char* const kProgramaVentas = "shell:kv000vt";

namespace {

// Settings file of both lists. Filters, ticks and the sort field go to the section of the station;
// column widths and positions go to sections of fixed name.
const QString kIni = QStringLiteral("KV000lm.INI");

// Holds the function given to setCargaTareaDeOrden. A static inside the function is built at its
// first use, so the hook can be set whatever the initialisation order of other globals. It starts
// empty, and EjecutaAccion tests it before calling.
CargaTareaDeOrden& cargaTarea() {
    static CargaTareaDeOrden c;
    return c;
}

QString estacion() { return data::sesion().gSeccionEstacion; }
// Written as 0 unticked, 1 ticked, 2 partial. Qt numbers the last two the other way round (partial
// 1, checked 2), so storing the raw state would swap them.
QString valorCheck(const QCheckBox* c) {
    return QString::number(c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0);
}
// The ticks of the list entries are kept as these words, while check boxes are kept as the digits
// of valorCheck; the two forms must not be mixed under one key.
QString logico(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// A list load's refused read goes to the operator's Reintentar/Omitir/Anular question. The progress
// sign closes first and stays closed for the rest of the load.
base::ErrorHandler AvisoDeCarga(ui::Dll_Display& cartel) {
    // The handler keeps a reference to the sign, so it may be used only while the sign exists;
    // both loads pass it straight to the loader and keep no copy.
    return [&cartel](const base::VbError& e, int) {
        cartel.CartelCerrar();
        return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e));
    };
}

// The codes of the ticked entries of a filter list: the last four characters of each entry.
QStringList codigosMarcados(const QListWidget* lst) {
    QStringList r;
    // A list that was not built gives no codes. An entry shorter than four characters would come
    // back whole, because right(4) returns what there is.
    if (!lst) return r;
    for (int i = 0; i < lst->count(); ++i)
        if (lst->item(i)->isSelected()) r << lst->item(i)->text().right(4);
    return r;
}

// The IN-list text of the ticked entries, the last ticked first: '0007','0001'.
QString listaIn(const QListWidget* lst) {
    QString t;
    if (!lst) return t;
    for (int i = 0; i < lst->count(); ++i)
        if (lst->item(i)->isSelected()) t = QLatin1Char('\'') + lst->item(i)->text().right(4) + QStringLiteral("',") + t;
    // Each code is put in front together with its own comma. With 0001 and 0007 selected, the text
    // grows from '0001', to '0007','0001', and the one comma left at the end is cut. With nothing
    // selected the text stays empty, without quotes.
    if (!t.trimmed().isEmpty() && t.endsWith(QStringLiteral("',"))) t.chop(1);
    return t;
}

QTableView* nuevaVista(QWidget* padre, const QString& nombre, QAbstractItemModel* modelo) {
    auto* v = new QTableView(padre);
    // The name is more than a label: aplicaLayout passes it on when it reads the saved column
    // positions, so renaming a view loses the layout stored under the old name.
    v->setObjectName(nombre);
    v->setModel(modelo);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setWordWrap(false);
    v->setShowGrid(false);
    v->setAlternatingRowColors(true);
    v->verticalHeader()->setVisible(false);
    // The rows share one height, the font's plus 6 pixels, so a long list needs no measuring row
    // by row. Word wrap is off above for the same reason: a second line of text would have no
    // room.
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    v->horizontalHeader()->setSectionsMovable(true);
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    v->setToolTip(QStringLiteral("Boton derecho para acceder a un menú POP-UP"));
    // The view opens no menu of its own. The pages open theirs from eventFilter when the right
    // button is released, and a second path here could show two menus for one click.
    v->setContextMenuPolicy(Qt::NoContextMenu);
    v->viewport()->setProperty("Checkboxes", true);
    v->setProperty("Checkboxes", true);
    return v;
}

// Widths and display order of a list's columns from the user's saved layout.
void aplicaLayout(QWidget* ventana, QTableView* v, const QStringList& captions, const QList<int>& anchos,
                  const std::function<int(int)>& anchoFijo) {
    QHeaderView* h = v->horizontalHeader();
    // The smaller of the two counts bounds the loops, so neither a caption without a section nor a
    // section without a caption is touched.
    const int n = std::min<int>(int(captions.size()), h->count());
    // A stored layout with the list's key column at width 0 is no operator's: the design one applies.
    ModGlobal::DescartaDisposicionImposible(ventana, v, captions.mid(0, n), {0});
    // Back to creation order first: the saved positions are applied from there.
    for (int i = 0; i < n; ++i) {
        // One pass from left to right is enough: when section i is handled, sections 0 to i-1 are
        // already home, so it can only stand at place i or further right.
        const int vis = h->visualIndex(i);
        if (vis != i) h->moveSection(vis, i);
    }
    for (int i = 0; i < n; ++i) {
        // The answer of anchoFijo has three meanings: -1 leaves the width to the saved or design
        // value, 0 hides the column, and a positive number of twips forces that width over
        // whatever was saved. With no function given, each column takes the first.
        const int fijo = anchoFijo ? anchoFijo(i) : -1;
        const long tw = fijo >= 0 ? fijo : ModGlobal::AplicaAnchoColumna(ventana, v, i, captions.at(i), anchos.value(i));
        // Set both ways on purpose: a column hidden under the previous layout or user comes back
        // here when its width is positive again.
        v->setColumnHidden(i, tw <= 0);
        // The amounts' design width widened for the list's font, as the others'; the spacer as it is.
        if (fijo > 0)
            h->resizeSection(i, int(std::lround(data::TwipsAPixeles(double(fijo)) * (fijo > 100 ? ModGlobal::EscalaFuente(v) : 1.0))));
    }
    for (int i = 0; i < n; ++i) {
        if (captions.at(i).trimmed().isEmpty()) continue; // the spacer stays at the right end
        // Saved positions count from 1, and a column without one takes its creation place. The
        // clamp keeps a stale or edited value inside the header: with n = 15, a saved 20 becomes
        // index 14 and a saved 0 becomes index 0.
        const long pos = ModGlobal::LeePosicionColumnas(ventana, v->objectName(), captions.at(i), i + 1);
        const int destino = std::clamp(int(pos) - 1, 0, n - 1);
        h->moveSection(h->visualIndex(i), destino);
    }
}

QString captionElegida(const std::array<QRadioButton*, 4>& opciones) {
    // Null buttons are passed over. The text comes back with its shortcut mark, "&Pendientes" for
    // instance, and is empty when no option is checked.
    for (QRadioButton* o : opciones)
        if (o && o->isChecked()) return o->text();
    return QString();
}

} // namespace

// Replaces the hook as a whole. An empty function puts the daily-task command back on the external
// program.
void setCargaTareaDeOrden(CargaTareaDeOrden c) { cargaTarea() = std::move(c); }

// Shared by the exports of both pages. The callback does the writing and tells the operator of its
// own failures; the file is opened only when it answers true. An empty answer means that no name
// was chosen. A name in the answer does not prove that the file was written, since it is returned
// after a failed write too.
QString GuardaPaginaHtml(const QString& filtro, const QString& extension,
                         const std::function<bool(const QString& archivo)>& escribe) {
    QString nombre = base::dialogs().GetSaveFileName(QStringLiteral("Exportar"), filtro);
    if (nombre.trimmed().isEmpty()) return QString();
    nombre = CompletaNombreExportacion(nombre, extension);
    if (escribe(nombre)) ModGlobal::AbrirArchivo(nombre, true);
    return nombre;
}

// =============================================================================================
// "Ordenes de Trabajo"

PaginaOrdenesTrabajo::PaginaOrdenesTrabajo(app::frmMain& f, QWidget* pagina, app::PaginaOrdenes& c)
    : QObject(pagina), m_f(f), m_c(c) {
    setObjectName(QStringLiteral("PaginaOrdenesTrabajo"));
    // The controls must exist before the subscription below, whose handler uses the list and the
    // filters. The page widget is the parent of this object, so both the object and the
    // subscription end with the page.
    construye(pagina);
    // What any command stored of orders, their lines, states or schedules shows here: the list
    // reads again, keeping the operator's ticks, selection and scroll.
    connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron, this, [this](const base::Cambios& c) {
        namespace k = data::cambio;
        if (!c.Toca(k::Orden) && !c.Toca(k::Tarea) && !c.Toca(k::Estado) && !c.Toca(k::Cuenta) && !c.Toca(k::Cronograma))
            return;
        // Never loaded, or loaded after these changes were stored: nothing to bring up to date.
        if (Cargas == 0 || c.Hasta() <= m_leidoHasta) return;
        // A list nobody sees reads nothing now: it reads once, when it is shown again.
        if (!lvwDB->isVisible()) {
            // Only a mark is left here; the Show event of the list, caught in eventFilter, does
            // the reading. Several changes made while the page is hidden thus cost one read.
            m_oculta.Marca();
            return;
        }
        // A state recorded changes what the orders' rows show, never which orders the list holds
        // nor their places (unless the list is filtered or sorted by state): those rows are read
        // again, not the list.
        if (c.Tipos() == QStringList{QString::fromLatin1(k::Estado)} && ReleeEstados(c.Claves(k::Estado))) return;
        // Also the way out when ReleeEstados answers false, that is, when the changed rows could
        // not be brought up to date one by one.
        Relee();
    });
}

// Reads again only the listed rows of the given orders and swaps them in place. True means the
// list is up to date and the caller has nothing left to do; false means the model was not touched
// and a full reload is needed.
bool PaginaOrdenesTrabajo::ReleeEstados(const QSet<QString>& ordenes) {
    // An empty key among the orders names none in particular, so the rows to read cannot be told
    // and the whole list has to be read.
    if (m_cargando || ordenes.isEmpty() || ordenes.contains(QString())) return false;
    FiltroOrdenes f = filtro();
    // A grouped list, or one filtered or sorted by the current state, may gain, lose or move rows.
    if (f.Agrupar || !f.CodigoEstado.trimmed().isEmpty()) return false;
    if (m_modelo->Columna(f.CampoOrden) == OT_CodigoEstado) return false;
    // The listed rows of the orders named.
    QHash<QString, int> filas;
    // Maps each affected row key to its present row number, so nothing may sort or reload the
    // model between here and Reemplaza. Keys are looked up trimmed and in upper case, which is the
    // form the given set must have.
    for (int i = 0; i < m_modelo->rowCount(); ++i) {
        const ClaveOrden k = PartesClave(m_modelo->Clave(i));
        if (k.valida && ordenes.contains(k.IdComprobante.trimmed().toUpper())) filas.insert(m_modelo->Clave(i), i);
    }
    if (filas.isEmpty()) return true; // none of them is listed
    // The rest of the filter stays as it is, so the rows come back under the same conditions as in
    // a full load. Several rows can carry one IdComprobante with different complements, hence the
    // removal of duplicates.
    for (const QString& clave : filas.keys()) f.Solo << PartesClave(clave).IdComprobante;
    f.Solo.removeDuplicates();
    ResultadoLista r;
    try {
        r = CargaOrdenes(f);
    } catch (const ordenes::FalloSql& e) {
        // Logged and not shown: the false answer leads to a full load, which puts its own failures
        // to the operator through AvisoDeCarga.
        qCWarning(lcOrdenes) << "relectura de estados:" << e.descripcion;
        return false;
    }
    // Each listed order comes back as it is listed; one that does not (deleted meanwhile) brings
    // the list to a reload.
    QHash<QString, FilaLista*> leidas;
    // The map points into r.filas, so that list must not grow or shrink until the rows have been
    // moved out below.
    for (FilaLista& x : r.filas) leidas.insert(x.clave, &x);
    for (auto it = filas.cbegin(); it != filas.cend(); ++it)
        if (!leidas.contains(it.key())) return false;
    ++Relecturas;
    // From here on nothing can fail: each row was found before the first one is replaced, so the
    // list is never left half updated. The maximum keeps the mark from going backwards.
    m_leidoHasta = std::max(m_leidoHasta, base::Avisos::Publicados());
    for (auto it = filas.cbegin(); it != filas.cend(); ++it)
        m_modelo->Reemplaza(it.value(), std::move(*leidas.value(it.key())));
    return true;
}

// Reloads the list and puts back what the operator had. Ticks and selection are remembered by key
// and not by row number, because the reload may add, drop or move rows; a key that is no longer
// listed just loses its tick or selection.
void PaginaOrdenesTrabajo::Relee() {
    const QStringList marcadas = ClavesMarcadas();
    const QString elegida = ClaveSeleccionada();
    const int desplazamiento = lvwDB->verticalScrollBar()->value();
    CargarListV(false);
    for (int i = 0; i < m_modelo->rowCount(); ++i) {
        const QString k = m_modelo->Clave(i);
        if (marcadas.contains(k)) m_modelo->setMarcada(i, true);
        if (!elegida.isEmpty() && k == elegida) lvwDB->selectRow(i);
    }
    // Last on purpose: selectRow can scroll the view to the chosen row, which would undo a scroll
    // position set earlier.
    lvwDB->verticalScrollBar()->setValue(desplazamiento);
}

void PaginaOrdenesTrabajo::construye(QWidget* pagina) {
    auto* marco = new QGroupBox(pagina);
    marco->setObjectName(QStringLiteral("FrmOT"));
    auto* g = new QGridLayout(marco);
    g->setContentsMargins(6, 4, 6, 4);

    // Technicians.
    auto* tec = new QWidget(marco);
    auto* vt = new QVBoxLayout(tec);
    vt->setContentsMargins(0, 0, 0, 0);
    vt->addWidget(new QLabel(QStringLiteral("   Tecnico/Operador"), tec));
    m_c.LstTecnicos = new QListWidget(tec);
    m_c.LstTecnicos->setObjectName(QStringLiteral("LstTecnicos"));
    m_c.LstTecnicos->setSelectionMode(QAbstractItemView::MultiSelection);
    m_c.LstTecnicos->setMaximumHeight(92);
    m_c.LstTecnicos->setMinimumWidth(170);
    m_c.LstTecnicos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vt->addWidget(m_c.LstTecnicos);
    m_c.ChkVerTodas = new QCheckBox(QStringLiteral("&Todos los tecnicos"), tec);
    m_c.ChkVerTodas->setObjectName(QStringLiteral("ChkVerTodas"));
    vt->addWidget(m_c.ChkVerTodas);
    g->addWidget(tec, 0, 0, 4, 1);

    // Builds one filter box. They share an object name and differ by index. The tag decides what
    // F5 offers in ConsultarCampo: "fecha" asks for a date, other tags open a lookup, and no tag
    // means no lookup. A maximo of 0 leaves Qt's own length limit.
    auto campo = [&](int indice, const QString& dataField, const QString& tag, int maximo) {
        auto* t = new QLineEdit(marco);
        t->setObjectName(QStringLiteral("txtFields"));
        t->setProperty("index", indice);
        t->setProperty("DataField", dataField);
        if (!tag.isEmpty()) t->setProperty("Tag", tag);
        if (maximo > 0) t->setMaxLength(maximo);
        return t;
    };
    FechaDesdeot = campo(20, QStringLiteral("FechaDesdeot"), QStringLiteral("fecha"), 10);
    FechaHastaot = campo(21, QStringLiteral("FechaHastaot"), QStringLiteral("fecha"), 10);
    Clienteot = campo(22, QStringLiteral("Clienteot"), QStringLiteral("Cuentas"), 15);
    Contenidoot = campo(23, QStringLiteral("Contenidoot"), QStringLiteral("Cuentas"), 15);
    Contenidoot->setToolTip(
        QStringLiteral("Busca en: Nombre,comentarios,observaciones,Articulos,Servicios,Otros conceptos"));
    // Built without a tag and left out of the event filter, so F5 and Enter get no special
    // handling in this box. Its text is checked when a load starts.
    m_c.TxtTop = campo(27, QStringLiteral("TOP"), QString(), 0);
    m_c.TxtTop->setToolTip(QStringLiteral("Cantidad de registros a mostrar por pantalla"));
    m_c.TxtTop->setMaximumWidth(70);
    for (QLineEdit* t : {FechaDesdeot, FechaHastaot}) t->setMaximumWidth(95);
    g->addWidget(new QLabel(QStringLiteral("Fecha Inicio desde"), marco), 0, 1);
    g->addWidget(FechaDesdeot, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Hasta"), marco), 0, 3);
    g->addWidget(FechaHastaot, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("Codigo cliente"), marco), 1, 1);
    g->addWidget(Clienteot, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Top"), marco), 1, 3);
    g->addWidget(m_c.TxtTop, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Contiene el texto"), marco), 2, 1);
    g->addWidget(Contenidoot, 2, 2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Codigo Estado "), marco), 3, 1);
    TXTSTATUS = new QLineEdit(marco);
    TXTSTATUS->setObjectName(QStringLiteral("TXTSTATUS"));
    TXTSTATUS->setProperty("DataField", QStringLiteral("CodigoEstado"));
    TXTSTATUS->setProperty("Tag", QStringLiteral("V_TA_STATUS"));
    TXTSTATUS->setMaxLength(4);
    TXTSTATUS->setMaximumWidth(60);
    g->addWidget(TXTSTATUS, 3, 2);
    LBLCodStatus = new QLabel(QStringLiteral("........................"), marco);
    LBLCodStatus->setObjectName(QStringLiteral("LBLCodStatus"));
    g->addWidget(LBLCodStatus, 3, 3, 1, 2);

    // States, grouping, buttons.
    auto* estados = new QGroupBox(marco);
    auto* ve = new QVBoxLayout(estados);
    ve->setContentsMargins(6, 2, 6, 2);
    const QStringList captions = {QStringLiteral("&Pendientes"), QStringLiteral("&Finalizadas"), QStringLiteral("&Todas"),
                                  QStringLiteral("Facturada&s")};
    // The layout order is 0, 1, 3, 2: "Todas" is shown last but keeps index 2, the value filtro()
    // falls back to. Renumbering the buttons to match the screen would change which orders are
    // asked for.
    for (int i : {0, 1, 3, 2}) {
        OptOrdenes[size_t(i)] = new QRadioButton(captions.at(i), estados);
        OptOrdenes[size_t(i)]->setObjectName(QStringLiteral("OptOrdenes"));
        OptOrdenes[size_t(i)]->setProperty("index", i);
        ve->addWidget(OptOrdenes[size_t(i)]);
    }
    // Starts no load: the options are wired to clicked, which setChecked does not raise.
    OptOrdenes[0]->setChecked(true);
    g->addWidget(estados, 0, 5, 4, 1);

    auto* col = new QWidget(marco);
    auto* vc = new QVBoxLayout(col);
    vc->setContentsMargins(0, 0, 0, 0);
    ChkAgruparCliente = new QCheckBox(QStringLiteral("&Agrupar por Cliente / OT Origen / Fecha Inicio"), col);
    ChkAgruparCliente->setObjectName(QStringLiteral("ChkAgruparCliente"));
    m_c.ChkMostrar = new QCheckBox(QStringLiteral("&Mostrar al Inicio"), col);
    m_c.ChkMostrar->setObjectName(QStringLiteral("ChkMostrar"));
    vc->addWidget(ChkAgruparCliente);
    vc->addWidget(m_c.ChkMostrar);
    auto* botones = new QWidget(col);
    auto* hb = new QHBoxLayout(botones);
    hb->setContentsMargins(0, 0, 0, 0);
    cmdRefresh = new QPushButton(ui::Icono(QStringLiteral("view-refresh")), QStringLiteral("&Actualizar/Ver OT"), botones);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    CmdRestaurar = new QPushButton(QStringLiteral("&Restaurar Columnas"), botones);
    CmdRestaurar->setObjectName(QStringLiteral("CmdRestaurar"));
    hb->addWidget(cmdRefresh);
    hb->addWidget(CmdRestaurar);
    vc->addWidget(botones);
    auto* botones2 = new QWidget(col);
    auto* hb2 = new QHBoxLayout(botones2);
    hb2->setContentsMargins(0, 0, 0, 0);
    CmdCronograma = new QPushButton(QStringLiteral("&Generar Cronograma"), botones2);
    CmdCronograma->setObjectName(QStringLiteral("CmdCronograma"));
    CmdImprimirSelOT =
        new QPushButton(ui::Icono(QStringLiteral("document-print")), QStringLiteral("Imprimir Seleccionadas"), botones2);
    CmdImprimirSelOT->setObjectName(QStringLiteral("CmdImprimirSelOT"));
    hb2->addWidget(CmdCronograma);
    hb2->addWidget(CmdImprimirSelOT);
    vc->addWidget(botones2);
    Toolbar1 = new QToolBar(col);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolTip(QStringLiteral("Exportar"));
    Toolbar1->setIconSize(QSize(20, 20));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    struct B {
        const char* clave;
        const char* icono;
        const char* tip;
    };
    for (const B& b : {B{"EXCEL", "x-office-spreadsheet", "Exportar a EXCEL"},
                       B{"HTM", "x-office-document", "Exportar a HTML"}, B{"BUSCAR", "edit-find", "Buscar texto"}}) {
        QAction* a = Toolbar1->addAction(ui::Icono(QString::fromLatin1(b.icono)), QString::fromLatin1(b.tip));
        a->setObjectName(QString::fromLatin1(b.clave));
        a->setToolTip(QString::fromLatin1(b.tip));
        // A copy of its own for the lambda, which is called long after the loop's table is gone.
        // The key is the action's object name too, and Toolbar1_ButtonClick compares it without
        // regard to case.
        const QString clave = QString::fromLatin1(b.clave);
        connect(a, &QAction::triggered, this, [this, clave] { Toolbar1_ButtonClick(clave); });
    }
    vc->addWidget(Toolbar1);
    g->addWidget(col, 0, 6, 4, 1);

    m_c.LblTotal = new QLabel(TextoTotal(0), marco);
    m_c.LblTotal->setObjectName(QStringLiteral("LblTotal"));
    m_c.LblTotal->setStyleSheet(QStringLiteral("color: rgb(0,255,0); background-color: black; padding: 2px 6px;"
                                               "font-family: monospace; font-weight: bold;"));
    // The size of its figure, blank or not (a fixed-width amount, widened for a longer one): a load
    // blanks it while it reads, and a label whose size follows its text would lay the whole page
    // out, and repaint it, twice a load.
    m_c.LblTotal->ensurePolished();
    m_c.LblTotal->setFixedSize(m_c.LblTotal->sizeHint());
    g->addWidget(m_c.LblTotal, 0, 7, 1, 1, Qt::AlignTop | Qt::AlignRight);
    g->setColumnStretch(7, 1);
    pagina->layout()->addWidget(marco);

    m_modelo = new ModeloListaV(ColumnasOrdenes(), this);
    lvwDB = nuevaVista(pagina, QStringLiteral("lvwDB"), m_modelo);
    // Both objects are watched because they receive different events: mouse releases arrive at the
    // viewport, while the Show event arrives at the view itself.
    lvwDB->viewport()->installEventFilter(this);
    lvwDB->installEventFilter(this);
    pagina->layout()->addWidget(lvwDB);
    // The page must arrive with a QVBoxLayout: the cast takes that for granted. The stretch gives
    // the list the height the filter box leaves over.
    static_cast<QVBoxLayout*>(pagina->layout())->setStretchFactor(lvwDB, 1);
    m_c.lvwDB = lvwDB;
    InicializaListV();

    // The main form works the page through these functions. They capture this object, so they may
    // be called only while the page exists.
    m_c.InicializaListV = [this] { InicializaListV(); };
    m_c.GrabaColumnas = [this] { GrabaColumnas(); };
    m_c.CargarListV = [this] { CargarListV(false); };
    // A change of user: the rows, amounts and names read for the user who left go; the columns
    // follow the new user's right to the amounts.
    m_c.Vaciar = [this] {
        m_modelo->Limpia();
        m_c.LblTotal->setText(QString());
        InicializaListV();
    };
    QListWidget* tecnicos = m_c.LstTecnicos;
    connect(m_c.ChkVerTodas, &QCheckBox::stateChanged, tecnicos,
            [tecnicos](int v) { tecnicos->setEnabled(v == Qt::Unchecked); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(CmdRestaurar, &QPushButton::clicked, this, [this] { CmdRestaurar_Click(); });
    connect(CmdCronograma, &QPushButton::clicked, this, [this] { CmdCronograma_Click(); });
    connect(CmdImprimirSelOT, &QPushButton::clicked, this, [this] { CmdImprimirSelOT_Click(); });
    // Wired to clicked and not to toggled: a change of option toggles two buttons, the old and the
    // new, and would load the list twice.
    for (size_t i = 0; i < 4; ++i)
        connect(OptOrdenes[i], &QRadioButton::clicked, this, [this, i] { OptOrdenes_Click(int(i)); });
    connect(lvwDB->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { lvwDB_ColumnClick(c); });
    for (QLineEdit* c : {TXTSTATUS, FechaDesdeot, FechaHastaot, Clienteot, Contenidoot}) c->installEventFilter(this);
}

// The sort field lives on the main form, where the notas de pedido page reads it too. It holds
// either a column caption, such as "Asunto", or a database field for the dates, such as
// "V_MV_CPTE.FECHA"; the code that uses it has to allow for both.
QString PaginaOrdenesTrabajo::CampoOrden() const { return m_f.property("CampoOrden").toString(); }
void PaginaOrdenesTrabajo::setCampoOrden(const QString& c) { m_f.setProperty("CampoOrden", c); }

// Whether the user may see amounts. The property on the total's label decides when it is set;
// otherwise the label's own visibility does, measured against its parent so that the answer does
// not change when the page is behind another tab.
bool PaginaOrdenesTrabajo::MuestraImportes() const {
    const QVariant v = m_c.LblTotal->property("visibleSegunUsuario");
    return v.isValid() ? v.toBool() : m_c.LblTotal->isVisibleTo(m_c.LblTotal->parentWidget());
}

// Takes the controls as they stand and checks nothing; CargarListV tests the Top text before it
// gets here, while ReleeEstados uses the filter as it comes.
FiltroOrdenes PaginaOrdenesTrabajo::filtro() const {
    FiltroOrdenes f;
    f.Top = m_c.TxtTop->text();
    f.FechaDesde = FechaDesdeot->text();
    f.FechaHasta = FechaHastaot->text();
    f.Cliente = Clienteot->text();
    f.Contenido = Contenidoot->text();
    f.CodigoEstado = TXTSTATUS->text();
    f.TodosTecnicos = m_c.ChkVerTodas->checkState() != Qt::Unchecked;
    f.Tecnicos = codigosMarcados(m_c.LstTecnicos);
    // Starts at "Todas" and looks only at the other three, so a state with no button checked also
    // asks for all the orders.
    f.Opcion = 2;
    for (int i : {0, 1, 3})
        if (OptOrdenes[size_t(i)]->isChecked()) {
            f.Opcion = i;
            break;
        }
    f.Agrupar = ChkAgruparCliente->isChecked();
    f.CampoOrden = CampoOrden();
    f.MuestraImportes = MuestraImportes();
    f.OcultaCliente = m_f.OcultarClienteUsuario;
    return f;
}

// Applies the saved layout with the amounts under the user's right: 1100 twips each with it,
// hidden without it, whatever width was stored. The spacer gets 100, and -1 leaves the remaining
// columns to their saved or design width. It runs again at each load, so a changed right shows at
// the next one.
void PaginaOrdenesTrabajo::InicializaListV() {
    const bool importes = MuestraImportes();
    aplicaLayout(&m_f, lvwDB, ColumnasOrdenes(), AnchosOrdenes(), [importes](int i) {
        if (EsColumnaImporte(i)) return importes ? 1100 : 0;
        if (i == OT_Espaciador) return 100;
        return -1;
    });
}

void PaginaOrdenesTrabajo::CargarListV(bool) {
    // Without the work-order module the page stays as it is: no rows are read and no sign is
    // shown.
    if (!data::configuracion().gModuloOT) return;
    // The progress sign lets window events run: a second request while a load runs is ignored.
    base::Reentrada guarda(m_cargando);
    if (!guarda) return;
    m_c.LblTotal->setText(QString());
    // The stored sort field is used only while the form has none, normally at the first load; a
    // column chosen since then wins over the file.
    if (CampoOrden().isEmpty())
        setCampoOrden(inhouse::gIni().LeeIni(kIni, estacion(), QStringLiteral("ColumnOrder"), QString()));
    // A negative answer stands for a text that is no valid quantity. The test comes before the
    // sign opens, so this return has nothing to close; the earlier rows remain and only the total
    // is blank.
    const int top = TopDeTexto(m_c.TxtTop->text());
    if (top < 0) {
        base::MsgBox(QStringLiteral("La cantidad de registros a mostrar (Top) debe ser un número entero positivo."),
                     base::vb::Exclamation, QStringLiteral("Atencion"));
        return;
    }
    FiltroOrdenes f = filtro();
    // Kept on the form as quoted codes, because the daily-task command needs them later when the
    // user has no technician code of his own.
    if (!f.TodosTecnicos) m_f.FiltroTecnicosVentana = listaIn(m_c.LstTecnicos);
    ui::Dll_Display& cartel = ui::gCartel();
    cartel.CartelInicio(QStringLiteral("Cargando Datos"), true);
    bool cancelado = false;
    cartel.CartelMostrar(cancelado, QString(), QStringLiteral("Espere por Favor..."));
    // The saved layout is applied again at this point, so widths dragged since the last
    // GrabaColumnas are replaced; cmdRefresh_Click saves them first for that reason.
    InicializaListV();
    // Counts the loads that reached the reading. While it is 0 the change handler does nothing, as
    // there is no list to bring up to date.
    ++Cargas;
    // Every change told so far is committed: this load shows it.
    m_leidoHasta = base::Avisos::Publicados();
    ui::ProgresoCarga progreso;
    ResultadoLista r = CargaOrdenes(f, progreso, AvisoDeCarga(cartel));
    m_modelo->Carga(std::move(r.filas));
    // Grouped rows keep the loader's order, since a sort would part the group headers from their
    // orders. Date fields keep it as well: they name a database field and not a caption. For the
    // rest, a caption the model does not know gives -1 and no sort.
    if (!f.Agrupar && !EsCampoOrdenFecha(f.CampoOrden)) {
        const int c = m_modelo->Columna(f.CampoOrden);
        if (c >= 0) m_modelo->sort(c, Qt::AscendingOrder);
    }
    cartel.CartelCerrar();
    // The rows that came back before the cancellation stay listed, but the total remains blank:
    // the sum of a part would read as the sum of the whole.
    if (r.cancelado) return;
    if (f.MuestraImportes && m_c.LblTotal->isVisibleTo(m_c.LblTotal->parentWidget())) {
        m_c.LblTotal->setText(TextoTotal(r.total));
        // A total past the figures the label was sized for (or a larger font since) widens it, once.
        const QSize necesita = m_c.LblTotal->sizeHint();
        if (necesita.width() > m_c.LblTotal->width() || necesita.height() > m_c.LblTotal->height())
            m_c.LblTotal->setFixedSize(necesita.expandedTo(m_c.LblTotal->size()));
    }
}

void PaginaOrdenesTrabajo::cmdRefresh_Click() {
    // Must come before the load, which lays the columns out again from what is saved; in the other
    // order the widths and positions just dragged by the operator would be lost.
    GrabaColumnas();
    // The form's configuration is stored only with a live connection; the column layout above goes
    // to the ini file and does not depend on it.
    if (data::gBaseDatos().Conectada()) ModGlobal::GrabaConfigForm(&m_f, QString(), QString(), false);
    CargarListV(false);
}

// The index is not needed: filtro() reads the buttons, and by the time of the click they already
// show the new choice.
void PaginaOrdenesTrabajo::OptOrdenes_Click(int) { CargarListV(false); }

// Three cases. The captions of enLista sort the loaded rows in memory, ascending at each click.
// The date columns set a database field as the sort field and read the list again, so the loader
// does the ordering. Any other column leaves the sort field alone and just reads again.
void PaginaOrdenesTrabajo::lvwDB_ColumnClick(int columna) {
    const QString caption = ColumnasOrdenes().value(columna);
    static const QStringList enLista = {QStringLiteral("Orden Trabajo"),
                                        QStringLiteral("Asunto"),
                                        QStringLiteral("Cliente"),
                                        QStringLiteral("Nro de Máquina"),
                                        QStringLiteral("Descripción de Máquina"),
                                        QStringLiteral("Responsable"),
                                        QStringLiteral("Estado")};
    for (const QString& c : enLista)
        if (caption.compare(c, Qt::CaseInsensitive) == 0) {
            setCampoOrden(caption);
            m_modelo->sort(columna, Qt::AscendingOrder);
            return;
        }
    // Compared letter by letter with the captions, so "Fh. Fin" needs its space although
    // "Fh.Inicio" has none. A caption changed in ColumnasOrdenes must be changed here and in
    // GrabaColumnas too.
    if (caption == QLatin1String("Fh.Carga")) setCampoOrden(QStringLiteral("V_MV_CPTE.FECHA"));
    else if (caption == QLatin1String("Fh.Inicio")) setCampoOrden(QStringLiteral("V_MV_CPTE.FECHAESTINICIO"));
    else if (caption == QLatin1String("Fh. Fin")) setCampoOrden(QStringLiteral("V_MV_CPTE.FECHAESTFIN"));
    CargarListV(false);
}

// Brings back hidden columns at one common width: 1695 twips, a little under 1.2 inches at 1440
// twips to the inch. Nothing is saved here, so the next load returns to the stored layout unless
// GrabaColumnas runs first.
void PaginaOrdenesTrabajo::CmdRestaurar_Click() {
    const bool importes = MuestraImportes();
    for (int i = 0; i < m_modelo->columnCount(); ++i) {
        // Without the right to amounts their columns stay out of sight.
        if (EsColumnaImporte(i) && !importes) continue;
        lvwDB->setColumnHidden(i, false);
        lvwDB->horizontalHeader()->resizeSection(i, data::TwipsAPixeles(1695));
    }
}

// Stores the filters, the window state and the layout of both lists. Each early return leaves out
// what follows it, so a new setting belongs above the return whose condition it does not depend
// on.
void PaginaOrdenesTrabajo::GrabaColumnas() {
    inhouse::GrabacionIni ini; // the operator is told once, whatever could not be kept
    const std::vector<std::pair<QString, QString>> claves = {
        {QStringLiteral("MostrarOrdenesDeTrabajoUsuario"), valorCheck(m_c.ChkMostrar)},
        {QStringLiteral("MostrarOrdenesDeTrabajoTodas"), valorCheck(m_c.ChkVerTodas)},
    };
    for (const auto& [k, v] : claves) ini.Graba(kIni, estacion(), k, v);
    const QStringList opciones = {QStringLiteral("Clientes"), QStringLiteral("Proveedores"), QStringLiteral("Tecnicos"),
                                  QStringLiteral("Contactos")};
    for (int i = 0; i < 4; ++i)
        if (QCheckBox* c = m_f.Contactos().ChkOpciones[size_t(i)]) ini.Graba(kIni, estacion(), opciones.at(i), valorCheck(c));
    // 0 is normal, 1 minimised, 2 maximised. Minimised is tested first because Qt can report both
    // states at once: a maximised window sent to the taskbar is stored as 1.
    const int estado = m_f.isMinimized() ? 1 : m_f.isMaximized() ? 2 : 0;
    ini.Graba(kIni, estacion(), QStringLiteral("ConsInforme_WindState"), QString::number(estado));
    QHeaderView* h = lvwDB->horizontalHeader();
    if (h->count() == 0) return;
    static const QStringList trece = {QStringLiteral("Orden Trabajo"),  QStringLiteral("Asunto"),
                                      QStringLiteral("Cliente"),        QStringLiteral("Fh.Carga"),
                                      QStringLiteral("Fh.Inicio"),      QStringLiteral("Fh. Fin"),
                                      QStringLiteral("Responsable"),    QStringLiteral("Estado"),
                                      QStringLiteral("Nro de Máquina"), QStringLiteral("Descripción de Máquina"),
                                      QStringLiteral("Domicilio"),      QStringLiteral("Origen"),
                                      QStringLiteral("Repeticion")};
    // Saved by caption and not by number, so adding or moving a column in the design does not mix
    // up the stored widths. The amounts and the spacer are not in the list because InicializaListV
    // fixes their widths.
    for (const QString& c : trece) {
        const int i = m_modelo->Columna(c);
        if (i < 0) continue;
        // A hidden section has size 0 in Qt, so a hidden column is stored with width 0, the value
        // that aplicaLayout turns back into a hidden column.
        ini.Graba(kIni, QStringLiteral("LongDiario"), c, QString::number(data::PixelesATwips(h->sectionSize(i))));
        // Stored counting from 1: the leftmost column, visual index 0, is written as 1, and
        // aplicaLayout takes the 1 off again.
        ini.Graba(kIni, QStringLiteral("PosDiario"), c, QString::number(h->visualIndex(i) + 1));
    }
    // The whole text of the entry is the key, so a technician whose entry text changes loses the
    // stored tick.
    for (int i = 0; i < m_c.LstTecnicos->count(); ++i)
        ini.Graba(kIni, estacion(), m_c.LstTecnicos->item(i)->text(), logico(m_c.LstTecnicos->item(i)->isSelected()));
    ini.Graba(kIni, estacion(), QStringLiteral("ColumnOrder"), CampoOrden());
    // Null when the other page was not built or is already gone; its settings are then left as
    // they were in the file.
    PaginaNotasPedidoLista* np = NotasPedido.data();
    if (!np) return;
    ini.Graba(kIni, estacion(), QStringLiteral("MostrarNPTodas"), valorCheck(np->chkTodas));
    // The columns of that list are laid out only at its first load. Saving before it would write
    // Qt's default widths over the ones the operator had stored.
    if (!np->TieneColumnas()) return;
    QHeaderView* hn = np->LvwNP->horizontalHeader();
    const QStringList ocho = {QStringLiteral("Notas de Pedido"), QStringLiteral("Asunto"),    QStringLiteral("Cliente"),
                              QStringLiteral("Fh.Carga"),        QStringLiteral("Fh.Inicio"), QStringLiteral("Fh. Fin"),
                              QStringLiteral("Responsable"),     QStringLiteral("Estado")};
    for (int k = 0; k < ocho.size(); ++k) {
        // The first caption is tied to column 0 directly, whatever the model calls that column;
        // the other seven are looked up, and one that is not found is skipped.
        const int i = k == 0 ? 0 : np->Modelo()->Columna(ocho.at(k));
        if (i < 0) continue;
        ini.Graba(kIni, QStringLiteral("NPLongDiario"), ocho.at(k), QString::number(data::PixelesATwips(hn->sectionSize(i))));
        ini.Graba(kIni, QStringLiteral("NPPosDiario"), ocho.at(k), QString::number(hn->visualIndex(i) + 1));
    }
    QListWidget* ven = np->Controles().LstVen;
    for (int i = 0; i < ven->count(); ++i) ini.Graba(kIni, estacion(), ven->item(i)->text(), logico(ven->item(i)->isSelected()));
    ini.Graba(kIni, estacion(), QStringLiteral("NPColumnOrder"), CampoOrden());
    ini.Avisa(QStringLiteral("la configuración de la lista de órdenes"));
}

// Refreshes the description beside the state code. It runs when the box loses the focus; text set
// from code raises no such event, so ConsultarCampo calls it after a pick.
void PaginaOrdenesTrabajo::TXTSTATUS_Descripcion() {
    LBLCodStatus->setText(inhouse::gUtil().ValorCampo(
        data::gBaseDatos().DatosTabla(QStringLiteral("v_ta_status"), TXTSTATUS->text(), QStringLiteral("Descripcion"),
                                      QStringLiteral("CodigoEstado"), 8, QString(), true, false)));
}

namespace {
// A filter taken as Enter takes it: accepted as typed, and the focus moves to the next field.
void PasaAlSiguiente(QLineEdit* campo) {
    // Moves on only if the box still holds the window's focus; when a lookup or the operator has
    // already moved it, a second step would jump over a field. 13 is the Enter key's code.
    if (campo->window()->focusWidget() == campo) inhouse::gCampos().SiguienteCampo(13);
}
} // namespace

// The F5 help of a filter box. Three ways, chosen by the box and its tag: the state list, the date
// question, or the account lookup. The last two end by moving to the next field; the state list
// and a failed lookup leave the focus where it is.
void PaginaOrdenesTrabajo::ConsultarCampo(QLineEdit* campo) {
    if (!campo) return;
    const QString tag = campo->property("Tag").toString().trimmed();
    if (tag.isEmpty()) return;
    if (campo == TXTSTATUS) {
        // The states by their description; the box's own key handling goes on after the pick.
        QString tabla = tag, descripcion = QStringLiteral("descripcion"), clave = QStringLiteral("codigoestado"), extra;
        try {
            ui::ConsultarTabla(tabla, descripcion, clave, extra, true, QStringLiteral(" order by descripcion"));
        } catch (const base::VbError& e) {
            base::MsgBox(e.Description(), base::vb::Critical, QStringLiteral("Aviso al operador!!!"));
            return;
        }
        // The variable goes in with the name of the key column and comes back with the chosen key.
        // A blank one means no choice, and the filter keeps its text.
        if (clave.trimmed().isEmpty()) return;
        campo->setText(clave.trimmed());
        TXTSTATUS_Descripcion();
        return;
    }
    if (tag.compare(QLatin1String("fecha"), Qt::CaseInsensitive) == 0) {
        // Asked on a copy, so a blank answer leaves the box as it was. The focus moves on either
        // way.
        QString fecha = campo->text();
        inhouse::gUtil().PideFecha(fecha);
        if (!fecha.trimmed().isEmpty()) campo->setText(fecha);
    } else {
        // The customer filters list the customer and supplier accounts; the answer is written as
        // the list gives it, the empty one of a list closed without a choice too.
        std::optional<QString> elegido;
        try {
            elegido = ModGlobal::ConsultaPorEtiqueta(tag);
        } catch (const base::VbError& e) {
            base::MsgBox(e.Description(), base::vb::Critical, QStringLiteral("Aviso al operador!!!"));
            return;
        }
        // No value leaves the box untouched, while a value that is an empty text clears it; the
        // two must be kept apart.
        if (elegido) campo->setText(*elegido);
    }
    PasaAlSiguiente(campo);
}

bool PaginaOrdenesTrabajo::eventFilter(QObject* o, QEvent* e) {
    // Settles the read that the change handler put off while the list was hidden. The second
    // function tells whether the list can be read now, and the third does the reading. There is no
    // return here, so the view still gets its Show event.
    if (o == lvwDB && e->type() == QEvent::Show)
        m_oculta.AlMostrarse(
            this, [this] { return Cargas; }, [this] { return !m_cargando && lvwDB->isVisible(); }, [this] { Relee(); });
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5) {
        for (QLineEdit* c : {TXTSTATUS, FechaDesdeot, FechaHastaot, Clienteot, Contenidoot})
            if (o == c) {
                ConsultarCampo(c);
                // Consumed, so the key does not reach the box or any parent that also listens for
                // F5.
                return true;
            }
    }
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // The state box is missing from this loop on purpose: its Enter goes to the refresh
        // button, in the branch below, and not to the next field.
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            for (QLineEdit* c : {FechaDesdeot, FechaHastaot, Clienteot, Contenidoot})
                if (o == c) {
                    PasaAlSiguiente(c);
                    return true;
                }
    }
    if (o == TXTSTATUS) {
        // Not consumed: the box needs its own FocusOut to leave the editing state.
        if (e->type() == QEvent::FocusOut) TXTSTATUS_Descripcion();
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                cmdRefresh->setFocus();
                return true;
            }
        }
    } else if (o == lvwDB->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            const QModelIndex ix = lvwDB->indexAt(m->position().toPoint());
            // The row under the pointer is selected before the menu opens, because the command
            // takes its order from the selection. The menu itself is placed by screen position,
            // hence the global point.
            if (ix.isValid()) lvwDB->selectRow(ix.row());
            lvwDB_MouseUp(m->button(), m->globalPosition().toPoint());
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

// The selected row wins; with none selected, the row of the current cell serves. The result is
// empty when there is neither, or when the row number lies outside the model.
QString PaginaOrdenesTrabajo::ClaveSeleccionada() const {
    const QModelIndex ix = lvwDB->selectionModel() ? lvwDB->selectionModel()->currentIndex() : QModelIndex();
    const QModelIndexList filas = lvwDB->selectionModel() ? lvwDB->selectionModel()->selectedRows() : QModelIndexList();
    const int fila = !filas.isEmpty() ? filas.first().row() : ix.isValid() ? ix.row() : -1;
    return fila >= 0 && fila < m_modelo->rowCount() ? m_modelo->Clave(fila) : QString();
}

QStringList PaginaOrdenesTrabajo::ClavesMarcadas() const {
    QStringList r;
    for (int f : m_modelo->Marcadas()) r << m_modelo->Clave(f);
    return r;
}

void PaginaOrdenesTrabajo::lvwDB_MouseUp(Qt::MouseButton boton, const QPoint& posicion) {
    const QString clave = ClaveSeleccionada();
    if (clave.isEmpty() || boton != Qt::RightButton) return;
    // The key is fixed before the menu opens. The call waits for the operator's choice, and a
    // reload in that time could move the selection to another order.
    m_claveMenu = clave;
    const QString palabra = ui::gFrmMenus().MostrarMenu(QStringLiteral("MNU_EmergenteXII"), posicion);
    EjecutaAccion(palabra);
}

// Carries out one menu word; an empty word means that nothing was chosen. The commands on ticked
// orders, the marking and the new order come first because they need no single valid order, and a
// test of the key ahead of them would block them on a group header.
void PaginaOrdenesTrabajo::EjecutaAccion(const QString& palabra) {
    auto es = [&](const char* w) { return palabra.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
    if (palabra.isEmpty()) return;
    if (es("FinalizarOrden") || es("CambiarOrigen") || es("EliminarOrdenes")) return bulk(palabra);
    if (es("SeleccionarTodas")) return m_modelo->InvierteMarcas();
    if (es("NuevaOrden")) {
        QString p = ParametroNuevaOrden();
        app::MenuExes(QString::fromLatin1(kProgramaEditorOT), p);
        return;
    }
    // The key kept by the menu goes before the selection and is cleared once taken, so a later
    // call from elsewhere works on the row selected at that time.
    const QString clave = m_claveMenu.isEmpty() ? ClaveSeleccionada() : m_claveMenu;
    m_claveMenu.clear();
    const ClaveOrden k = PartesClave(clave);
    // A group header names no order: the single-order actions pass it over.
    if (!k.valida) return;
    if (es("EditarOrden")) {
        QString p = ParametroEditarOrden(clave);
        app::MenuExes(QString::fromLatin1(kProgramaEditorOT), p);
    } else if (es("CargarTareasDiarias")) {
        // The user's own technician code goes before the codes the list was filtered by. The
        // latter carry quotes for the IN list, and removing them turns '0007','0001' into
        // 0007,0001.
        QString tecnicos = m_f.IdTecnicoUsuario.trimmed().isEmpty() ? m_f.FiltroTecnicosVentana : m_f.IdTecnicoUsuario;
        tecnicos.remove(QLatin1Char('\''));
        // The hook may take the command over by answering true. If there is none, or it answers
        // false, the external program is started with a parameter made from the original, still
        // quoted codes.
        if (cargaTarea() && cargaTarea()(m_f, k.IdComprobante, k.IdComplemento, tecnicos.trimmed())) return;
        QString p = ParametroCargarTarea(clave, m_f.IdTecnicoUsuario, m_f.FiltroTecnicosVentana);
        app::MenuExes(QString::fromLatin1(kProgramaTareasDiarias), p);
    } else if (es("CambiarFechas")) {
        // F and H go both ways: they fill the dialog and bring back what was typed. Only the
        // returned value tells whether the operator accepted, so the texts must not be used when
        // it is false.
        const bool cambiadas = CambiarFechas(clave, [this](QString& F, QString& H) {
            FrmFechas dlg(&m_f);
            dlg.FhFecha = F;
            dlg.FhHora = H;
            dlg.exec();
            F = dlg.FhFecha;
            H = dlg.FhHora;
            return dlg.Aceptar;
        });
        // Stored: the change is told to every page that shows the order, this one too.
        (void)cambiadas;
    } else if (es("CambiarCronograma")) {
        // The window loads the order's schedule as it opens. The orders its save generates (and
        // their task lines) show on every page that lists them.
        FrmOTCronograma dlg(&m_f);
        dlg.nroOt = k.IdComprobante;
        dlg.exec();
    } else if (es("CambiarEstado")) {
        FrmStatusChange dlg(&m_f);
        dlg.pOT = k.IdComprobante;
        dlg.pTarea.clear();
        dlg.pCuenta.clear();
        // The order's colour follows its latest movement, and a finishing state finishes it: the
        // movement is told to every page that shows the order.
        dlg.exec();
    } else if (es("HistorialEstados")) {
        // Created on the heap because show() returns at once and the window outlives this call. It
        // deletes itself on closing, and the main form is its parent if it is still open at the
        // end. The order must be set before it is shown.
        auto* h = new FrmVerHistorialEstados(&m_f);
        h->setAttribute(Qt::WA_DeleteOnClose, true);
        h->pOT = k.IdComprobante;
        h->pTarea.clear();
        h->setModal(false);
        h->show();
    }
}

// The actions on ticked orders follow one path: at least one real order ticked, a confirmation,
// the work itself, a closing message and a refresh. Refusing the confirmation leaves before
// anything is written.
void PaginaOrdenesTrabajo::bulk(const QString& palabra) {
    // The marked orders are finished, deleted or given an origin in one operation: a second
    // command asked for while the first one asks or writes does not run inside it.
    ui::AccionVentana accion(lvwDB);
    if (!accion) return;
    auto es = [&](const char* w) { return palabra.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
    // The clicked order is only used to propose an origin; the orders changed are the ticked ones,
    // whether or not the clicked one is among them.
    const QString seleccionada = m_claveMenu.isEmpty() ? ClaveSeleccionada() : m_claveMenu;
    m_claveMenu.clear();
    // These actions act on the ticked orders only: with none ticked nothing would be done, and the
    // closing "Proceso Finalizado" would read as if the clicked order had been.
    bool hayMarcadas = false;
    // A ticked group header has a key that is not valid as an order, so headers alone count as
    // nothing ticked.
    for (const QString& c : ClavesMarcadas()) hayMarcadas = hayMarcadas || PartesClave(c).valida;
    if (!hayMarcadas) {
        base::MsgBox(QString::fromUtf8(kSinOrdenesMarcadas), base::vb::Information, QStringLiteral("Aviso al operador!"));
        return;
    }
    ResultadoMasivo r;
    if (es("FinalizarOrden")) {
        if (!ConfirmaAccion(QString::fromUtf8(kConfirmaFinalizar), false)) return;
        // An order of thousands of lines takes seconds to finish: the sign tells which order of the
        // ticked ones is being finished.
        ui::Dll_Display& cartel = ui::gCartel();
        cartel.CartelInicio(QStringLiteral("Finalizar Orden"), false);
        r = FinalizarOrdenes(ClavesMarcadas(), [&cartel](int hechas, int total) {
            // The cancel answer is dropped: the callback returns nothing, so a confirmed run
            // cannot be stopped from the sign. The count passed is of orders already done, so the
            // first of five calls with 0 and shows "Orden 1 de 5".
            bool cancelado = false;
            cartel.CartelMostrar(cancelado, QStringLiteral("Orden %1 de %2").arg(hechas + 1).arg(total),
                                 QStringLiteral("Espere por Favor..."));
        });
        cartel.CartelCerrar();
    } else if (es("EliminarOrdenes")) {
        if (!ConfirmaAccion(QString::fromUtf8(kConfirmaEliminar), true)) return;
        r = EliminarOrdenes(ClavesMarcadas());
    } else {
        if (!ConfirmaAccion(QString::fromUtf8(kConfirmaOrigen), true)) return;
        FrmOTOrigen dlg(&m_f);
        // A proposal only: the fields are filled when one is found and stay editable. Their
        // indices are 0 branch, 1 number, 2 letter and 3 account.
        const PropuestaOrigen p = ProponerOrigen(seleccionada);
        if (p.hay) {
            dlg.txtFields[3]->setText(p.Cuenta);
            dlg.lbldesc->setText(p.Descripcion);
            dlg.txtFields[0]->setText(p.Sucursal);
            dlg.txtFields[1]->setText(p.Numero);
            dlg.txtFields[2]->setText(p.Letra);
        }
        dlg.exec();
        if (dlg.Aceptar) {
            // The parts are joined as typed, with no padding: "0001", "00001234" and "a" give
            // "000100001234A". Only the letter is changed, to upper case.
            const QString origen = dlg.txtFields[0]->text() + dlg.txtFields[1]->text() + dlg.txtFields[2]->text().toUpper();
            r = CambiarOrigenOrdenes(ClavesMarcadas(), origen, dlg.txtFields[3]->text());
        }
    }
    // One failed or skipped order is enough to turn the closing message into a warning, even if
    // the others went through.
    base::MsgBox(TextoCierre(r), r.fallidas > 0 || !r.omitidas.isEmpty() ? base::vb::Exclamation : base::vb::OKOnly);
    // Goes through the button's handler and not straight to CargarListV, so the present column
    // layout is saved before the reload applies the stored one.
    cmdRefresh_Click();
}

void PaginaOrdenesTrabajo::CmdCronograma_Click() {
    FrmOTCronoAuto dlg(&m_f);
    // This dialog has to be loaded by hand before exec(), unlike FrmOTCronograma, which loads as
    // it opens.
    dlg.Form_Load();
    dlg.exec();
}

void PaginaOrdenesTrabajo::CmdImprimirSelOT_Click() {
    // The same export as the EXCEL button, except for the third argument, which is true here and
    // false there.
    ui::ModExportarExcel::ExportarListView(lvwDB, true, true, -1, -1, -1);
}

// An unknown key does nothing. Of the three actions only the HTML one asks for a file name here;
// the other two hand the view over to shared code.
void PaginaOrdenesTrabajo::Toolbar1_ButtonClick(const QString& clave) {
    if (clave.compare(QLatin1String("excel"), Qt::CaseInsensitive) == 0) {
        ui::ModExportarExcel::ExportarListView(lvwDB, true, false, -1, -1, -1);
    } else if (clave.compare(QLatin1String("Buscar"), Qt::CaseInsensitive) == 0) {
        ui::FrmBuscar::Mostrar(lvwDB, &m_f);
    } else if (clave.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0) {
        GuardaPaginaHtml(QStringLiteral("Páginas Web (*.htm)|*.htm|"), QStringLiteral(".htm"),
                         [this](const QString& a) { return ExportarOTHtml(a); });
    }
}

bool PaginaOrdenesTrabajo::ExportarOTHtml(const QString& Archivo) {
    QList<int> columnas;
    const bool importes = MuestraImportes();
    // Hiding the columns on screen is not enough for an export: without the right to amounts they
    // are left out of the file altogether.
    for (int i = 0; i < m_modelo->columnCount(); ++i)
        if (importes || !EsColumnaImporte(i)) columnas << i;
    // The title names the first chosen option in index order.
    QString opcion;
    for (QRadioButton* o : OptOrdenes)
        if (o->isChecked()) {
            opcion = o->text();
            break;
        }
    QString error;
    // The title stays empty when no option is checked. A failed write fills the error text, which
    // is shown here, so GuardaPaginaHtml only needs the true or false.
    const bool ok = EscribePaginaHtml(
        Archivo, PaginaHtmlLista(opcion.isEmpty() ? QString() : TituloOrdenesHtml(opcion), *m_modelo, columnas), &error);
    if (!ok) base::MsgBox(error, base::vb::Exclamation, QStringLiteral("Atencion"));
    return ok;
}

// =============================================================================================
// "Notas de Pedido"

PaginaNotasPedidoLista::PaginaNotasPedidoLista(app::frmMain& f, QWidget* pagina, app::PaginaNotasPedido& c)
    : QObject(pagina), m_f(f), m_c(c) {
    setObjectName(QStringLiteral("PaginaNotasPedidoLista"));
    // No change notices are followed on this page: its rows are read again only by a load, asked
    // for by a button, an option, the main form or a note just finished.
    construye(pagina);
}

void PaginaNotasPedidoLista::construye(QWidget* pagina) {
    auto* marco = new QGroupBox(pagina);
    marco->setObjectName(QStringLiteral("FrmNP"));
    auto* h = new QHBoxLayout(marco);
    h->setContentsMargins(6, 4, 6, 4);
    auto* ven = new QWidget(marco);
    auto* vv = new QVBoxLayout(ven);
    vv->setContentsMargins(0, 0, 0, 0);
    vv->addWidget(new QLabel(QStringLiteral("   Vendedor"), ven));
    m_c.LstVen = new QListWidget(ven);
    m_c.LstVen->setObjectName(QStringLiteral("LstVen"));
    m_c.LstVen->setSelectionMode(QAbstractItemView::MultiSelection);
    m_c.LstVen->setMaximumHeight(92);
    m_c.LstVen->setMinimumWidth(170);
    m_c.LstVen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vv->addWidget(m_c.LstVen);
    chkTodas = new QCheckBox(QStringLiteral("&Todos los vendedores"), ven);
    chkTodas->setObjectName(QStringLiteral("chkTodas"));
    vv->addWidget(chkTodas);
    h->addWidget(ven);
    auto* estados = new QGroupBox(marco);
    auto* ve = new QVBoxLayout(estados);
    ve->setContentsMargins(6, 2, 6, 2);
    const QStringList captions = {QStringLiteral("&Pendientes"), QStringLiteral("&Finalizadas"),
                                  QStringLiteral("Facturada&s"), QStringLiteral("&Todas")};
    // Here the index matches the order on screen and "Todas" is 3, while the work-order page gives
    // it 2. The option numbers of the two pages cannot be exchanged.
    for (int i = 0; i < 4; ++i) {
        OptOrdenesNP[size_t(i)] = new QRadioButton(captions.at(i), estados);
        OptOrdenesNP[size_t(i)]->setObjectName(QStringLiteral("OptOrdenesNP"));
        OptOrdenesNP[size_t(i)]->setProperty("index", i);
        ve->addWidget(OptOrdenesNP[size_t(i)]);
    }
    OptOrdenesNP[0]->setChecked(true);
    h->addWidget(estados);
    auto* botones = new QWidget(marco);
    auto* vb = new QVBoxLayout(botones);
    vb->setContentsMargins(0, 0, 0, 0);
    cmdRefreshNP = new QPushButton(ui::Icono(QStringLiteral("view-refresh")), QStringLiteral("&Actualizar"), botones);
    cmdRefreshNP->setObjectName(QStringLiteral("cmdRefreshNP"));
    cmdRestaurarNP = new QPushButton(QStringLiteral("&Restaurar Columnas"), botones);
    cmdRestaurarNP->setObjectName(QStringLiteral("cmdRestaurarNP"));
    Toolbar2 = new QToolBar(botones);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setToolTip(QStringLiteral("Exportar"));
    Toolbar2->setIconSize(QSize(20, 20));
    Toolbar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const auto& [clave, icono, tip] : {std::tuple{"HTM", "x-office-document", "Exportar a HTML"},
                                            std::tuple{"EXCEL", "x-office-spreadsheet", "Exportar a Excel"}}) {
        QAction* a = Toolbar2->addAction(ui::Icono(QString::fromLatin1(icono)), QString::fromLatin1(tip));
        a->setObjectName(QString::fromLatin1(clave));
        a->setToolTip(QString::fromLatin1(tip));
        const QString k = QString::fromLatin1(clave);
        connect(a, &QAction::triggered, this, [this, k] { Toolbar2_ButtonClick(k); });
    }
    vb->addWidget(cmdRefreshNP);
    vb->addWidget(cmdRestaurarNP);
    vb->addWidget(Toolbar2);
    vb->addStretch(1);
    h->addWidget(botones);
    h->addStretch(1);
    pagina->layout()->addWidget(marco);

    m_modelo = new ModeloListaV(ColumnasNotasPedido(), this);
    // No layout is applied yet; the first load does it. Until then m_columnas is false, and both
    // saving and restoring columns are held back.
    LvwNP = nuevaVista(pagina, QStringLiteral("LvwNP"), m_modelo);
    LvwNP->viewport()->installEventFilter(this);
    pagina->layout()->addWidget(LvwNP);
    static_cast<QVBoxLayout*>(pagina->layout())->setStretchFactor(LvwNP, 1);
    m_c.LvwNP = LvwNP;
    m_c.CargarNP = [this] { CargarNP(); };
    // Only the rows go; unlike the work-order page there is no total to blank, and the columns do
    // not depend on the user's right to amounts.
    m_c.Vaciar = [this] { m_modelo->Limpia(); };
    QListWidget* lst = m_c.LstVen;
    connect(chkTodas, &QCheckBox::stateChanged, lst, [lst](int v) { lst->setEnabled(v == Qt::Unchecked); });
    connect(cmdRefreshNP, &QPushButton::clicked, this, [this] { CargarNP(); });
    connect(cmdRestaurarNP, &QPushButton::clicked, this, [this] { cmdRestaurarNP_Click(); });
    // One load per choice, as clicked is raised only by the button the operator presses.
    for (QRadioButton* o : OptOrdenesNP) connect(o, &QRadioButton::clicked, this, [this] { CargarNP(); });
    connect(LvwNP->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { LvwNP_ColumnClick(c); });
}

// No fixed widths are given, so each column follows its saved or design width. The flag set
// afterwards tells GrabaColumnas that the widths on screen are worth storing.
void PaginaNotasPedidoLista::InicializaNP() {
    aplicaLayout(&m_f, LvwNP, ColumnasNotasPedido(), AnchosNotasPedido(), {});
    m_columnas = true;
}

void PaginaNotasPedidoLista::CargarNP() {
    // Released when the function ends, by whatever way. A request that arrives while the sign lets
    // events run finds it taken and is dropped, not queued.
    base::Reentrada guarda(m_cargando);
    if (!guarda) return;
    ui::Dll_Display& cartel = ui::gCartel();
    cartel.CartelInicio(QStringLiteral("Cargando Datos"), true);
    bool cancelado = false;
    cartel.CartelMostrar(cancelado, QString(), QStringLiteral("Espere por Favor..."));
    InicializaNP();
    FiltroNotasPedido f;
    f.TodosVendedores = chkTodas->checkState() != Qt::Unchecked;
    f.Vendedores = codigosMarcados(m_c.LstVen);
    // "Todas" is the value when none of the first three is checked, the same fallback as in the
    // other list but with its own number.
    f.Opcion = 3;
    for (int i = 0; i < 3; ++i)
        if (OptOrdenesNP[size_t(i)]->isChecked()) {
            f.Opcion = i;
            break;
        }
    // The sort field is the one the work-order list uses. A caption this list does not have gives
    // column -1 below, and the rows stay in the loader's order.
    f.CampoOrden = m_f.property("CampoOrden").toString();
    ++Cargas;
    ui::ProgresoCarga progreso;
    ResultadoLista r = CargaNotasPedido(f, progreso, AvisoDeCarga(cartel));
    m_modelo->Carga(std::move(r.filas));
    if (!EsCampoOrdenFecha(f.CampoOrden)) {
        const int c = m_modelo->Columna(f.CampoOrden);
        if (c >= 0) m_modelo->sort(c, Qt::AscendingOrder);
    }
    cartel.CartelCerrar();
}

// Sorts the loaded rows only and leaves the shared sort field alone, so the next load returns to
// the order that field gives.
void PaginaNotasPedidoLista::LvwNP_ColumnClick(int columna) { m_modelo->sort(columna, Qt::AscendingOrder); }

void PaginaNotasPedidoLista::cmdRestaurarNP_Click() {
    // Before the first load there is no layout to restore, and that load would lay the columns out
    // anyway.
    if (!m_columnas) return;
    for (int i = 0; i < m_modelo->columnCount(); ++i) {
        LvwNP->setColumnHidden(i, false);
        LvwNP->horizontalHeader()->resizeSection(i, data::TwipsAPixeles(1695));
    }
}

// Only a selected row counts; unlike the work-order page, the current cell is no substitute for
// it.
QString PaginaNotasPedidoLista::ClaveSeleccionada() const {
    const QModelIndexList filas = LvwNP->selectionModel() ? LvwNP->selectionModel()->selectedRows() : QModelIndexList();
    return filas.isEmpty() ? QString() : m_modelo->Clave(filas.first().row());
}

bool PaginaNotasPedidoLista::eventFilter(QObject* o, QEvent* e) {
    if (o == LvwNP->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            const QModelIndex ix = LvwNP->indexAt(m->position().toPoint());
            // Selected first, because both the test in LvwNP_MouseUp and the command read the
            // selection when they run.
            if (ix.isValid()) LvwNP->selectRow(ix.row());
            LvwNP_MouseUp(m->button(), m->globalPosition().toPoint());
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

void PaginaNotasPedidoLista::LvwNP_MouseUp(Qt::MouseButton boton, const QPoint& posicion) {
    if (ClaveSeleccionada().isEmpty() || boton != Qt::RightButton) return;
    EjecutaAccion(ui::gFrmMenus().MostrarMenu(QStringLiteral("mnu_emergenteXXXII"), posicion));
}

// Needs a selected row for either command, a new note included. An empty word from a menu closed
// without a choice matches neither branch.
void PaginaNotasPedidoLista::EjecutaAccion(const QString& palabra) {
    const QString clave = ClaveSeleccionada();
    if (clave.isEmpty()) return;
    if (palabra.compare(QLatin1String("NP_Nueva"), Qt::CaseInsensitive) == 0) {
        QString p = QStringLiteral("NP");
        app::MenuExes(QString::fromLatin1(kProgramaVentas), p);
    } else if (palabra.compare(QLatin1String("NP_Finalizar"), Qt::CaseInsensitive) == 0) {
        // Takes the 13 characters after the first four: from "  NP000100001234X" come "0001",
        // "00001234" and "X", joined as "000100001234X". This is the form FinalizarNP compares
        // with IDCOMPROBANTE.
        const QString nota = clave.mid(4, 4) + clave.mid(8, 8) + clave.mid(16, 1);
        if (base::MsgBox(QStringLiteral("Confirma la Finalizacion de la NP ") + nota + QStringLiteral(" ?..."),
                         base::vb::YesNo + base::vb::Information, QStringLiteral("Atención")) != base::vb::Yes)
            return;
        QString mensaje;
        // The list is read again only after a stored change; otherwise the reason that came back
        // in the message is shown and the rows stay.
        if (FinalizarNP(nota, mensaje)) CargarNP();
        else base::MsgBox(mensaje, base::vb::OKOnly + base::vb::Information, QStringLiteral("Atención"));
    }
}

// Marks one note as finished. True is answered only after the commit; each false answer leaves the
// reason in Mensaje and the database unchanged.
bool PaginaNotasPedidoLista::FinalizarNP(const QString& IdComprobante, QString& Mensaje) {
    // The note is judged on its row read again inside the write's own transaction, held until it
    // ends: another workstation that finishes or voids it meanwhile either comes first (and is seen
    // here) or waits. A write that changed no row is said, never passed as done.
    try {
        // Every return before the commit lets this object go out of scope, which undoes the
        // transaction and frees the row. The catch blocks lie outside its scope, so the undoing is
        // done before they build their message.
        ado::Transaction tx(data::gBaseDatos().Conexion());
        auto rs = ordenes::Lee(QStringLiteral("SELECT ANULADA, FINALIZADA FROM V_MV_CPTE WITH (UPDLOCK, HOLDLOCK) WHERE "
                                              "TC IN ('NP', '  NP') AND IDCOMPROBANTE = ?"),
                               {IdComprobante});
        if (!rs || rs->Eof()) {
            Mensaje = QStringLiteral("La nota de pedido seleccionada no existe.\r\nImposible Finalizar.");
            return false;
        }
        const QVariant anulada = rs->Fields().Item(QStringLiteral("ANULADA")).Value();
        if (!base::IsNullOrEmpty(anulada) && base::CBool(anulada)) {
            Mensaje = QStringLiteral("La nota de pedido seleccionada fue previamente anulada.\r\nImposible Finalizar.");
            return false;
        }
        const QVariant finalizada = rs->Fields().Item(QStringLiteral("FINALIZADA")).Value();
        // A Null or empty value counts as finished here. That agrees with the UPDATE, whose
        // FINALIZADA=0 no Null satisfies.
        if (base::IsNullOrEmpty(finalizada) || base::CBool(finalizada)) {
            Mensaje = QStringLiteral("La nota de pedido seleccionada ya está finalizada.\r\nImposible volver a finalizar.");
            return false;
        }
        // The result is let go before the UPDATE runs on the same connection. The lock on the row
        // is not lost with it, since it belongs to the transaction.
        rs.reset();
        // The finishing time is the workstation's, to the minute ("dd/mm/yy hh:mm").
        const QDateTime ahora = base::Clock::workstationNow();
        // Built from hour and minute alone, so the seconds and milliseconds become zero: 14:37:52
        // is stored as 14:37:00.
        const QDateTime minuto(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute()));
        // The conditions on ANULADA and FINALIZADA repeat the checks above inside the statement
        // itself, so the write alone can never finish a voided note or move the time of one
        // already finished.
        const long n = ordenes::Ejecuta(
            QStringLiteral("UPDATE V_MV_CPTE SET FINALIZADA = 1,FechaFinalizacion = ? WHERE TC IN ('NP', '  NP') AND "
                           "IDCOMPROBANTE = ? AND ANULADA=0 AND FINALIZADA=0"),
            {minuto, IdComprobante});
        if (n == 0) {
            Mensaje = QStringLiteral("La nota de pedido no se finalizó: otro puesto la modificó mientras tanto.");
            return false;
        }
        tx.commit();
    } catch (const ordenes::FalloSql& f) {
        Mensaje = f.descripcion.isEmpty() ? QStringLiteral("No se pudo finalizar la nota de pedido.")
                                          : data::OcultaClaves(f.descripcion);
        return false;
    } catch (const base::VbError& e) {
        Mensaje = e.Description().isEmpty() ? QStringLiteral("No se pudo finalizar la nota de pedido.")
                                            : data::OcultaClaves(e.Description());
        return false;
    }
    return true;
}

// Both buttons write the same HTML page through ExportarNPHtml; the Excel one differs only in the
// file filter and in the .xls extension. On the work-order page the Excel button uses the shared
// list export.
void PaginaNotasPedidoLista::Toolbar2_ButtonClick(const QString& clave) {
    if (clave.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0)
        GuardaPaginaHtml(QStringLiteral("Páginas Web (*.htm)|*.htm|"), QStringLiteral(".htm"),
                         [this](const QString& a) { return ExportarNPHtml(a); });
    else if (clave.compare(QLatin1String("excel"), Qt::CaseInsensitive) == 0)
        GuardaPaginaHtml(QStringLiteral("Documento de Excel(*.xls)|*.xls|"), QStringLiteral(".xls"),
                         [this](const QString& a) { return ExportarNPHtml(a); });
}

bool PaginaNotasPedidoLista::ExportarNPHtml(const QString& Archivo) {
    QList<int> columnas;
    // All the columns go out: this list has no amounts that depend on the user.
    for (int i = 0; i < m_modelo->columnCount(); ++i) columnas << i;
    const QString opcion = captionElegida(OptOrdenesNP);
    QString error;
    const bool ok = EscribePaginaHtml(
        Archivo, PaginaHtmlLista(opcion.isEmpty() ? QString() : TituloNotasPedidoHtml(opcion), *m_modelo, columnas), &error);
    if (!ok) base::MsgBox(error, base::vb::Exclamation, QStringLiteral("Atencion"));
    return ok;
}

// =============================================================================================

void ConstruyePaginaOrdenes(app::frmMain& f, QWidget* pagina, app::PaginaOrdenes& c) {
    // The page widget owns the object. The form's property is how PaginaOrdenesDe finds it, so the
    // page has to live for as long as it may be looked up.
    auto* p = new PaginaOrdenesTrabajo(f, pagina, c);
    f.setProperty("PaginaOrdenesTrabajo", QVariant::fromValue<QObject*>(p));
    // The two pages can be built in either order: the one built second finds the first and makes
    // the link, here or in ConstruyePaginaNotasPedido. GrabaColumnas depends on it to store the
    // settings of the other list.
    if (auto* np = PaginaNotasPedidoDe(f)) p->NotasPedido = np;
}

void ConstruyePaginaNotasPedido(app::frmMain& f, QWidget* pagina, app::PaginaNotasPedido& c) {
    auto* p = new PaginaNotasPedidoLista(f, pagina, c);
    f.setProperty("PaginaNotasPedidoLista", QVariant::fromValue<QObject*>(p));
    if (auto* ot = PaginaOrdenesDe(f)) ot->NotasPedido = p;
}

PaginaOrdenesTrabajo* PaginaOrdenesDe(app::frmMain& f) {
    // Before the page is built the property is missing, which gives a null pointer, and the cast
    // passes null through; callers must test the answer.
    return qobject_cast<PaginaOrdenesTrabajo*>(f.property("PaginaOrdenesTrabajo").value<QObject*>());
}

PaginaNotasPedidoLista* PaginaNotasPedidoDe(app::frmMain& f) {
    return qobject_cast<PaginaNotasPedidoLista*>(f.property("PaginaNotasPedidoLista").value<QObject*>());
}

} // namespace workorders
