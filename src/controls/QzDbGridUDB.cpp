/*
 * Shows the rows of a host's SELECT one page at a time in a table view, with search, ordering,
 * column choice and keys that turn pages. LoadQzDBGrid opens the connection, learns the field
 * names and types from a probe and hands over to CargarPaginas, which counts the rows and fills
 * the page list. From there loading runs through that list: MostrarPagina moves its index, the
 * index signal calls cboPagSelect_Click, and that calls CargarGrid to run the page statement and
 * fill ModeloPagina. The search, the ordering and the column choice live in members from which the
 * next statement is built.
 */
#include "controls/QzDbGridUDB.h"
#include "base/Cede.h"

#include "base/Paths.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "controls/FrmCampos.h"
#include "data/DB_Dll.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/ModExportarExcel.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcGrilla, "agenda.controls.grilla")

namespace controls {

namespace {
const QString kTitulo = QStringLiteral("Aviso al Usuario");
// Tints the cells found by a search of the current page; the two colours below tint the header of
// the sort column, by direction.
const QColor kMarcaBusqueda(192, 232, 232);
const QColor kOrdenAsc(217, 246, 210);
const QColor kOrdenDesc(238, 214, 238);

// Gives the text a cell shows, which is also the text a search of the current page compares. Null
// and empty values give "". Floating values get two decimals, a decimal comma and no thousands
// separator, so 1234.5 reads "1234,50" and a page search for "1.234" does not find it. Date-times
// are cut to the minute.
QString textoCelda(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QString();
    static const QLocale ar(QLocale::Spanish, QLocale::Argentina);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return ar.toString(v.toDouble(), 'f', 2).remove(ar.groupSeparator());
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default: return v.toString();
    }
}

void cede() { base::CedeAlSistema(); }
} // namespace

// ---------------------------------------------------------------------------------------------
// The page model

void ModeloPagina::setFilas(std::shared_ptr<ado::Recordset> rs, qint64 primero) {
    beginResetModel();
    m_rs = std::move(rs);
    m_campos.clear();
    for (const auto& c : m_rs->data().columns) m_campos << c.name;
    m_primero = primero;
    m_vacia = false;
    m_marcas.clear();
    endResetModel();
}

// Puts the grid in its no-data state: the headers stay and rowCount answers one blank row under
// them. With an empty list there are neither columns nor rows, which is how limpia clears the
// grid.
void ModeloPagina::setVacia(const QStringList& campos) {
    beginResetModel();
    m_rs.reset();
    m_campos = campos;
    m_vacia = true;
    m_marcas.clear();
    endResetModel();
}

void ModeloPagina::limpia() { setVacia({}); }

void ModeloPagina::marca(int fila, int columna, const QColor& color) {
    // Row and column are packed into one key, the row in the upper 32 bits: row 2, column 3 gives
    // 2 * 4294967296 + 3 = 8589934595. The row -1 stands for the header, and headerData looks its
    // marks up with the same packing, so the three places that build this key must change
    // together.
    m_marcas.insert((qint64(fila) << 32) | quint32(columna), color);
    const QModelIndex i = index(fila, columna);
    emit dataChanged(i, i, {Qt::BackgroundRole});
}

// Counts real rows, unlike rowCount, which answers 1 for the blank row of an empty page. Code that
// reads cell values should loop to this count.
int ModeloPagina::filasDatos() const { return m_vacia || !m_rs ? 0 : int(m_rs->data().rowCount()); }

int ModeloPagina::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (m_vacia) return m_campos.isEmpty() ? 0 : 1;
    return filasDatos();
}

int ModeloPagina::columnCount(const QModelIndex& parent) const {
    // One column more than the fields, because column 0 holds the row number. Field i of the
    // recordset is therefore column i + 1 of the view.
    return parent.isValid() || m_campos.isEmpty() ? 0 : int(m_campos.size()) + 1;
}

QString ModeloPagina::texto(int fila, int columna) const {
    // The number runs on across pages: with 20 rows a page, page 3 gets m_primero = 41, so its
    // first row shows 41 and its last 60.
    if (columna == 0) return m_vacia ? QString() : QString::number(m_primero + fila);
    if (m_vacia || !m_rs) return QString();
    return textoCelda(m_rs->data().cell(size_t(fila), size_t(columna - 1)));
}

QVariant ModeloPagina::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return texto(index.row(), index.column());
    if (role == Qt::BackgroundRole) {
        const auto it = m_marcas.constFind((qint64(index.row()) << 32) | quint32(index.column()));
        // A search mark is looked up before the banding, so a found cell keeps its colour on a
        // shaded row too. Banding shades the odd indexes, that is the second, fourth and following
        // rows, and leaves the number column alone.
        if (it != m_marcas.constEnd()) return *it;
        if (m_intercalado && index.column() > 0 && index.row() % 2 == 1)
            return QApplication::palette().color(QPalette::Button);
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == 0) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ModeloPagina::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return section == 0 ? QString() : m_campos.value(section - 1);
    if (role == Qt::BackgroundRole) {
        // Header marks are stored under row -1; AjustarSelectores sets them for the sort column.
        const auto it = m_marcas.constFind((qint64(-1) << 32) | quint32(section));
        if (it != m_marcas.constEnd()) return *it;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The control

QzDbGridUDB::QzDbGridUDB(QWidget* parent) : QWidget(parent) {
    construye();
    MsFlexGrid = MsFlexGrid1;
    TxtEdit = txtEdit1;
    CboRegistros->setEditText(QString());
    setEnabled(false);
}

QzDbGridUDB::~QzDbGridUDB() = default;

void QzDbGridUDB::construye() {
    // The font is a static inside the lambda, so the pointer stays valid after the lambda has
    // returned.
    auto* negrita = [] {
        static QFont f;
        f.setBold(true);
        return &f;
    }();

    FrmFiltros = new QFrame(this);
    auto* filtros = new QHBoxLayout(FrmFiltros);
    filtros->setContentsMargins(4, 2, 4, 2);
    auto* Label1 = new QLabel(QStringLiteral("Registros:"), FrmFiltros);
    Label1->setFont(*negrita);
    CboRegistros = new QComboBox(FrmFiltros);
    CboRegistros->setEditable(true);
    CboRegistros->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
                            QStringLiteral("25"), QStringLiteral("30"), QStringLiteral("35"), QStringLiteral("40"),
                            QStringLiteral("45"), QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("500"),
                            QStringLiteral("1000"), QStringLiteral("2000")});
    // Admits digits or nothing and sets no range; the limits of 1 and 2000 are applied in
    // CboRegistros_Enter. A typed size is used but not added to the list, because of the insert
    // policy below.
    CboRegistros->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), CboRegistros));
    CboRegistros->setInsertPolicy(QComboBox::NoInsert);
    CboRegistros->setMinimumWidth(70);
    auto* Label2 = new QLabel(QStringLiteral("Buscar por:"), FrmFiltros);
    Label2->setFont(*negrita);
    CboFiltroCampo = new QComboBox(FrmFiltros);
    CboFiltroCampo->setMinimumWidth(140);
    Toolbar1 = new QToolBar(FrmFiltros);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menuBuscar = new QMenu(Toolbar1);
    MnuBuscarActual = menuBuscar->addAction(QStringLiteral("  Buscar en Página Actual"));
    MnuBuscarTodas = menuBuscar->addAction(QStringLiteral("  Buscar en todas las Páginas"));
    BtnBuscar =
        Toolbar1->addAction(QStringLiteral("Buscar"), this, [this] { Toolbar1_ButtonClick(QStringLiteral("BUSCAR")); });
    // The button keeps its own click, which searches at once, and the menu only chooses where to
    // search. The Orden action further down has no handler of its own, so its button is set to
    // open the menu directly.
    BtnBuscar->setMenu(menuBuscar);
    Toolbar1->addAction(QStringLiteral("Actualizar"), this, [this] { Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR")); });
    Toolbar1->addAction(QStringLiteral("Ajustar Columnas"), this,
                        [this] { Toolbar1_ButtonClick(QStringLiteral("AJUSTACOL")); });
    Toolbar1->addAction(QStringLiteral("Exportar a Excel"), this, [this] { Toolbar1_ButtonClick(QStringLiteral("Excel")); });
    txtBuscar = new QLineEdit(FrmFiltros);
    filtros->addWidget(Label1);
    filtros->addWidget(CboRegistros);
    filtros->addWidget(Label2);
    filtros->addWidget(CboFiltroCampo);
    filtros->addWidget(Toolbar1);
    filtros->addWidget(txtBuscar, 1);

    MsFlexGrid1 = new QTableView(this);
    m_modelo = new ModeloPagina(this);
    MsFlexGrid1->setModel(m_modelo);
    MsFlexGrid1->verticalHeader()->hide();
    MsFlexGrid1->verticalHeader()->setDefaultSectionSize(MsFlexGrid1->fontMetrics().height() + 6);
    MsFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MsFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Two filters are needed: key and focus events go to the table view itself, mouse presses to
    // its viewport.
    MsFlexGrid1->installEventFilter(this);
    MsFlexGrid1->viewport()->installEventFilter(this);
    // Being a child of the viewport, the edit box shares its coordinates with the cell rectangles
    // of the view, so it can be laid over a cell without conversion.
    txtEdit1 = new QLineEdit(MsFlexGrid1->viewport());
    txtEdit1->setFrame(false);
    txtEdit1->hide();
    txtEdit1->installEventFilter(this);
    // Without tracking, Qt sends move events only while a button is held, and the MouseMove case
    // of eventFilter would miss plain movement.
    txtEdit1->setMouseTracking(true);

    FrmComandos = new QFrame(this);
    auto* comandos = new QHBoxLayout(FrmComandos);
    comandos->setContentsMargins(4, 2, 4, 2);
    auto boton = [this](const QString& texto, const QString& tip) {
        auto* b = new QToolButton(FrmComandos);
        b->setText(texto);
        b->setToolTip(tip);
        b->setMinimumSize(32, 28);
        return b;
    };
    cmdPrimero = boton(QStringLiteral("|◀"), QStringLiteral("Primer Página"));
    cmdAnterior = boton(QStringLiteral("◀"), QStringLiteral("Página Anterior"));
    lblPaginas = new QLabel(QStringLiteral("        Página        1 de 2"), FrmComandos);
    lblPaginas->setFont(*negrita);
    lblPaginas->setAlignment(Qt::AlignCenter);
    lblPaginas->setFrameShape(QFrame::Box);
    lblPaginas->setLineWidth(2);
    lblPaginas->setAutoFillBackground(true);
    lblPaginas->setStyleSheet(QStringLiteral("background: white;"));
    lblPaginas->setMinimumWidth(170);
    cmdSiguiente = boton(QStringLiteral("▶"), QStringLiteral("Página Siguiente"));
    cmdUltimo = boton(QStringLiteral("▶|"), QStringLiteral("Última Página"));
    auto* lblPagSelect = new QLabel(QStringLiteral("Página:"), FrmComandos);
    cboPagSelect = new QComboBox(FrmComandos);
    cboPagSelect->setMinimumWidth(80);
    Toolbar2 = new QToolBar(FrmComandos);
    auto* menuOrden = new QMenu(Toolbar2);
    MnuOrdenIndividual = menuOrden->addAction(QStringLiteral("  Ordemaniento Individual"));
    MnuOrdenMultiple = menuOrden->addAction(QStringLiteral("  Ordenamiento Múltiple"));
    auto* orden = Toolbar2->addAction(QStringLiteral("Orden"));
    orden->setToolTip(QStringLiteral("Opciones de Ordenamiento"));
    orden->setMenu(menuOrden);
    if (auto* b = qobject_cast<QToolButton*>(Toolbar2->widgetForAction(orden))) b->setPopupMode(QToolButton::InstantPopup);
    ImgOrdenAsc = boton(QStringLiteral("▲"), QStringLiteral("Orden Ascendente"));
    ImgOrdenDesc = boton(QStringLiteral("▼"), QStringLiteral("Orden Descendente"));
    ImgOrdenN = boton(QStringLiteral("≡"), QStringLiteral("Orden Natural"));
    cmdColumnas = new QPushButton(QStringLiteral("Columnas"), FrmComandos);
    cmdColumnas->hide();
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmdPrimero, cmdAnterior, lblPaginas, cmdSiguiente, cmdUltimo, lblPagSelect,
                                         cboPagSelect, Toolbar2, ImgOrdenAsc, ImgOrdenDesc, ImgOrdenN, cmdColumnas})
        comandos->addWidget(w);
    comandos->addStretch(1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    CmdCancel = new QPushButton(QStringLiteral("Cancelar carga..."), StatusBar1);
    CmdCancel->hide();
    Pbar = new QProgressBar(StatusBar1);
    Pbar->setRange(0, 100);
    Pbar->setMaximumWidth(120);
    Pbar->setTextVisible(false);
    StatusBar1->addPermanentWidget(CmdCancel);
    StatusBar1->addPermanentWidget(Pbar);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    aplicaAlineacion();

    connect(cmdPrimero, &QToolButton::clicked, this, &QzDbGridUDB::cmdPrimero_Click);
    connect(cmdAnterior, &QToolButton::clicked, this, &QzDbGridUDB::cmdAnterior_Click);
    connect(cmdSiguiente, &QToolButton::clicked, this, &QzDbGridUDB::cmdSiguiente_Click);
    connect(cmdUltimo, &QToolButton::clicked, this, &QzDbGridUDB::cmdUltimo_Click);
    // This connection is what loads pages: a change of index, by the operator or by MostrarPagina,
    // ends in CargarGrid. The index -1, which means no selection, is left out because it names no
    // page.
    connect(cboPagSelect, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboPagSelect_Click();
    });
    // activated is raised by the operator's choice and not by setCurrentIndex, which is why
    // AjustarSelectores calls CboRegistros_Click itself after setting the index.
    connect(CboRegistros, &QComboBox::activated, this, [this](int) { CboRegistros_Click(); });
    connect(CboRegistros->lineEdit(), &QLineEdit::returnPressed, this, &QzDbGridUDB::CboRegistros_Enter);
    connect(txtBuscar, &QLineEdit::returnPressed, this, &QzDbGridUDB::BuscarEnGrilla);
    // The entry that carries the mark is the one in force, so picking it again does nothing. The
    // other menu actions follow the same rule.
    connect(MnuBuscarActual, &QAction::triggered, this, [this] {
        if (!MnuBuscarActual->text().contains(u'»')) setFind(1);
    });
    connect(MnuBuscarTodas, &QAction::triggered, this, [this] {
        if (!MnuBuscarTodas->text().contains(u'»')) setFind(2);
    });
    connect(MnuOrdenIndividual, &QAction::triggered, this, [this] {
        if (!MnuOrdenIndividual->text().contains(u'»')) setOrder(1);
    });
    connect(MnuOrdenMultiple, &QAction::triggered, this, [this] {
        if (!MnuOrdenMultiple->text().contains(u'»')) setOrder(2);
    });
    connect(ImgOrdenAsc, &QToolButton::clicked, this, &QzDbGridUDB::ImgOrdenAsc_Click);
    connect(ImgOrdenDesc, &QToolButton::clicked, this, &QzDbGridUDB::ImgOrdenDesc_Click);
    connect(ImgOrdenN, &QToolButton::clicked, this, &QzDbGridUDB::ImgOrdenN_Click);
    connect(cmdColumnas, &QPushButton::clicked, this, &QzDbGridUDB::cmdColumnas_Click);
    // Only sets a flag; CargarPaginas reads it after letting pending events run. Each entry point
    // that starts a new load sets it back to false first, or a past cancel would stop that load as
    // well.
    connect(CmdCancel, &QPushButton::clicked, this, [this] { m_cargaCancelada = true; });

    connect(MsFlexGrid1, &QTableView::clicked, this, [this] { emit MsFlexGridClick(); });
    connect(MsFlexGrid1, &QTableView::doubleClicked, this, [this] { emit MsFlexGridDblClick(); });
    // This has to come after setModel, which gives the view a new selection model; a connection
    // made to the earlier one would stay silent.
    connect(MsFlexGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        emit MSFlexGridLeaveCell();
        emit MsFlexGridEnterCell();
        emit MSFlexGridRowColChange();
    });
    connect(txtEdit1, &QLineEdit::textChanged, this, [this] { emit txtEditChange(); });
}

// Rebuilds the vertical order of the bars; taking the items out of the layout leaves the widgets
// alive. Only command value 1 and filter value 2 move a bar, and other values mean commands below
// and filters above. With 2 and 1 the order is filters, grid, commands, status bar; with 1 and 2
// it is commands, grid, filters, status bar.
void QzDbGridUDB::aplicaAlineacion() {
    while (m_layout->count() > 0) m_layout->takeAt(0);
    const bool comandosArriba = m_alignCommand == 1;
    const bool filtrosAbajo = m_alignFilter == 2;
    if (!filtrosAbajo) m_layout->addWidget(FrmFiltros);
    if (comandosArriba) m_layout->addWidget(FrmComandos);
    m_layout->addWidget(MsFlexGrid1, 1);
    if (!comandosArriba) m_layout->addWidget(FrmComandos);
    if (filtrosAbajo) m_layout->addWidget(FrmFiltros);
    m_layout->addWidget(StatusBar1);
}

// A value outside 0 to 4 is still stored, and so is returned by GuardaPropiedades, but the bars
// are not laid out again for it. setAlignFilterBar does the same.
void QzDbGridUDB::setAlignCommandBar(long v) {
    m_alignCommand = v;
    if (v >= 0 && v <= 4) aplicaAlineacion();
}

void QzDbGridUDB::setAlignFilterBar(long v) {
    m_alignFilter = v;
    if (v >= 0 && v <= 4) aplicaAlineacion();
}

// Both texts are stripped before the mark is put on, so repeated calls do not pile up marks. The
// handlers of the menu actions look for this mark to know the entry in force; changing its
// character means changing those tests.
void QzDbGridUDB::marcaMenu(QAction* elegida, QAction* otra) {
    auto limpio = [](QAction* a) { return a->text().trimmed().remove(QStringLiteral("» "), Qt::CaseInsensitive); };
    elegida->setText(QStringLiteral("» ") + limpio(elegida));
    otra->setText(limpio(otra));
}

// 1 searches the rows on screen and 2 puts the term in the statement. BuscarEnGrilla tests only
// for 1, so any other value searches all pages, though no menu entry is marked for it.
void QzDbGridUDB::setFind(int v) {
    m_find = v;
    if (v == 1) marcaMenu(MnuBuscarActual, MnuBuscarTodas);
    else if (v == 2) marcaMenu(MnuBuscarTodas, MnuBuscarActual);
}

// 1 replaces the ordering with each new key and 2 adds the key to those already there.
// OrdenarGrilla tests only for 1, so other values behave as 2.
void QzDbGridUDB::setOrder(int v) {
    m_order = v;
    if (v == 1) marcaMenu(MnuOrdenIndividual, MnuOrdenMultiple);
    else if (v == 2) marcaMenu(MnuOrdenMultiple, MnuOrdenIndividual);
}

// Builds the statement from parts: table T, columns A and B and the condition X=1 give "SELECT
// [A], [B] FROM T WHERE X=1". No columns gives "*", and a blank condition leaves the WHERE out.
// Only the column names are bracketed; the table and the condition go in as SQL text and must
// arrive in that form, the condition without its WHERE.
void QzDbGridUDB::setOrigen(const QString& tabla, const QStringList& columnas, const QString& condicion) {
    QStringList cols;
    for (const QString& c : columnas) cols << PaginadoSql::Corchetes(c);
    QString sql = QStringLiteral("SELECT ") + (cols.isEmpty() ? QStringLiteral("*") : cols.join(QStringLiteral(", "))) +
                  QStringLiteral(" FROM ") + tabla;
    if (!condicion.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + condicion.trimmed();
    setSql(sql);
}

// The four choices Find, Order, AlignCommandBar and AlignFilterBar are left out of the map when
// they hold their defaults. LeePropiedades supplies the same defaults (2, 1, 2, 1) for missing
// keys, so a default must be changed in both methods or stored maps will be read back differently.
QVariantMap QzDbGridUDB::GuardaPropiedades() const {
    QVariantMap m;
    m.insert(QStringLiteral("SQL"), m_sql);
    m.insert(QStringLiteral("PrimaryKey"), m_primaryKey);
    if (m_find != 2) m.insert(QStringLiteral("Find"), m_find);
    if (m_order != 1) m.insert(QStringLiteral("Order"), m_order);
    if (m_alignCommand != 2) m.insert(QStringLiteral("AlignCommandBar"), qlonglong(m_alignCommand));
    if (m_alignFilter != 1) m.insert(QStringLiteral("AlignFilterBar"), qlonglong(m_alignFilter));
    m.insert(QStringLiteral("PageSize"), m_pageSize);
    m.insert(QStringLiteral("AnchoColFijo"), m_anchoColFijo);
    m.insert(QStringLiteral("CamposSel"), m_camposSel);
    m.insert(QStringLiteral("Campos"), m_campos);
    m.insert(QStringLiteral("OrdinalSel"), m_ordinalSel);
    m.insert(QStringLiteral("Columnas"), m_columnas);
    m.insert(QStringLiteral("OcultarOrdenar"), m_ocultarOrdenar);
    m.insert(QStringLiteral("OrderBy"), m_orderBy);
    m.insert(QStringLiteral("OrdenSent"), m_ordenSent);
    m.insert(QStringLiteral("FormatDate"), m_formatDate);
    return m;
}

// Four values go through their setters, because the menu marks and the bar layout have to follow
// them; the rest are written straight to the members. Nothing is queried here: the values take
// effect with the next LoadQzDBGrid.
void QzDbGridUDB::LeePropiedades(const QVariantMap& v) {
    m_sql = v.value(QStringLiteral("SQL")).toString();
    m_primaryKey = v.value(QStringLiteral("PrimaryKey"), QStringLiteral("ID")).toString();
    setFind(v.value(QStringLiteral("Find"), 2).toInt());
    setOrder(v.value(QStringLiteral("Order"), 1).toInt());
    setAlignCommandBar(long(v.value(QStringLiteral("AlignCommandBar"), 2).toLongLong()));
    setAlignFilterBar(long(v.value(QStringLiteral("AlignFilterBar"), 1).toLongLong()));
    m_pageSize = v.value(QStringLiteral("PageSize"), 5).toLongLong();
    m_anchoColFijo = v.value(QStringLiteral("AnchoColFijo"), true).toBool();
    m_camposSel = v.value(QStringLiteral("CamposSel")).toString();
    m_campos = v.value(QStringLiteral("Campos")).toString();
    m_ordinalSel = v.value(QStringLiteral("OrdinalSel")).toString();
    m_columnas = v.value(QStringLiteral("Columnas"), false).toBool();
    m_ocultarOrdenar = v.value(QStringLiteral("OcultarOrdenar"), false).toBool();
    m_orderBy = v.value(QStringLiteral("OrderBy")).toString();
    m_ordenSent = v.value(QStringLiteral("OrdenSent"), 0).toInt();
    m_formatDate = v.value(QStringLiteral("FormatDate"), 103).toInt();
}

// ---- connection

void QzDbGridUDB::abreConexion(const QString& cadena) {
    if (!m_db) m_db = std::make_unique<data::DB_Dll>();
    // One connection for the grid's life: a later load or ConString reuses it.
    if (m_db->gOpenFlag && m_db->Conectada()) return;
    m_db->OpenServerADODB(false, ado::adUseClient, cadena, true, true);
}

void QzDbGridUDB::setConString(const QString& valor) { abreConexion(valor); }

// Chooses the dialect of the page statement. Oracle is recognised by its name in the provider or
// in the connection string, then the embedded engine by the target of the live connection.
// Everything else, including the time before any connection exists, counts as SQL Server.
Motor QzDbGridUDB::MotorPaginado() const {
    if (!m_db) return Motor::SqlServer;
    if (m_db->gProveedor.contains(QStringLiteral("ORACLE"), Qt::CaseInsensitive) ||
        m_db->gConnString.indexOf(QStringLiteral("ORACLE"), 1, Qt::CaseInsensitive) > 0)
        return Motor::Oracle;
    if (m_db->Conectada() && m_db->Conexion()->target().kind == ado::ConnectionTarget::Embedded) return Motor::Embebido;
    return Motor::SqlServer;
}

// Runs a statement and reduces every kind of failure to a null result, so callers test one thing:
// a false answer, no recordset, or a recordset that is not open. m_db must already exist;
// LoadQzDBGrid creates it before the first query.
std::shared_ptr<ado::Recordset> QzDbGridUDB::abre(const Sentencia& s) {
    std::shared_ptr<ado::Recordset> rs;
    QString sql = s.sql;
    const bool ok = s.params.isEmpty() ? m_db->AbrirRecordset(sql, rs) : m_db->AbrirRecordset(sql, s.params, rs);
    if (!ok || !rs || rs->State() != ado::adStateOpen) return nullptr;
    return rs;
}

// ---- loading

void QzDbGridUDB::LoadQzDBGrid() {
    abreConexion(pConnString);
    const QString mensaje = PaginadoSql::MensajeNoAdmitida(m_sql);
    if (!mensaje.isEmpty()) {
        base::MsgBox(mensaje, base::vb::Information | base::vb::OKOnly, kTitulo);
        return;
    }
    m_equivalencias = PaginadoSql::CargarEquivalencias(m_sql);
    setEnabled(true);
    cmdColumnas->setVisible(m_columnas);
    for (QWidget* w : std::initializer_list<QWidget*>{ImgOrdenN, ImgOrdenDesc, ImgOrdenAsc, Toolbar2})
        w->setVisible(!m_ocultarOrdenar);
    m_sql = QLatin1Char(' ') + m_sql;
    m_tablaOrigen = PaginadoSql::TablaOrigen(m_sql);
    m_condicion = PaginadoSql::CondicionPropia(m_sql);
    m_totalRegistros = 0;
    m_paginaActual = 1;
    m_ultimaPagina = 0;
    m_filtro = Filtro{};
    m_colOrden = 0;
    m_columnasFecha.clear();
    // This has to run before LeerCampos, which keeps from the saved choice only what matches the
    // field names gathered here, and before CargarPaginas, which shows those names as headers when
    // there are no rows.
    CargarCampos();
    m_cargaCancelada = false;
    if (cmdColumnas->isVisible() || m_columnas) LeerCampos();
    CargarPaginas();
}

QString QzDbGridUDB::EquiCampo(const QString& Campo, bool Equivalencia) const {
    return PaginadoSql::EquiCampo(m_equivalencias, Campo, Equivalencia);
}

void QzDbGridUDB::Inicializa() {
    m_modelo->limpia();
    setEnabled(false);
    txtEdit1->clear();
    txtEdit1->hide();
    // OrdenarGrilla acts on 0, 1 and 2; with 3 it leaves m_orderBy as it stands.
    m_ordenSent = 3;
}

// The gate for names that come from headers, from the search list or from the column chooser: they
// become part of a statement only if the probe returned them. The list holds bare names, so
// brackets must be removed before asking.
bool QzDbGridUDB::esCampo(const QString& nombre) const { return m_nombresCampos.contains(nombre, Qt::CaseInsensitive); }
// The type comes from the probe, since the page itself delivers dates already converted to text
// and their column could not be told from any other.
bool QzDbGridUDB::esFecha(const QString& nombre) const { return m_camposFecha.contains(nombre, Qt::CaseInsensitive); }

void QzDbGridUDB::CargarCampos() {
    m_camposTodos.clear();
    CboFiltroCampo->clear();
    CboFiltroCampo->addItem(QStringLiteral("Todos"));
    // The probe reads one row: enough for the names and types of the fields.
    QString probe = PaginadoSql::SinOrden(m_sql);
    // A SELECT gets "TOP 1" unless it has a TOP of its own: "SELECT A, B FROM T" becomes "SELECT
    // TOP 1 A, B FROM T". A statement with "exec " has no place for it and runs as written.
    if (!probe.contains(QStringLiteral("exec "), Qt::CaseInsensitive)) {
        const int s = int(probe.indexOf(QStringLiteral("SELECT"), 0, Qt::CaseInsensitive));
        if (s >= 0 && !probe.mid(s + 6).trimmed().startsWith(QStringLiteral("TOP "), Qt::CaseInsensitive))
            probe.replace(s, 6, QStringLiteral("SELECT TOP 1"));
    } else {
        probe = m_sql;
    }
    auto rs = abre(Sentencia{probe, {}});
    const bool conEleccion = !m_camposSel.trimmed().isEmpty();
    m_campos.clear();
    m_nombresCampos.clear();
    m_camposFecha.clear();
    const QString pk = m_primaryKey.isEmpty() ? QStringLiteral("ID") : m_primaryKey;
    if (rs) {
        const auto& cols = rs->data().columns;
        int i = 0;
        for (const auto& c : cols) {
            // Long text and binary columns stay out of m_nombresCampos, so they can be neither
            // searched, sorted nor chosen. The counter still advances, to remain the position of
            // the column in the recordset.
            if (c.type == ado::adLongVarWChar || c.type == ado::adLongVarBinary) {
                ++i;
                continue;
            }
            m_nombresCampos << c.name;
            // The key goes last, once.
            if (c.name.compare(pk, Qt::CaseInsensitive) == 0 ||
                PaginadoSql::Corchetes(c.name).compare(pk, Qt::CaseInsensitive) == 0) {
                ++i;
                continue;
            }
            const QString n = PaginadoSql::Corchetes(c.name);
            // One test serves both lists, because m_camposTodos and m_campos grow together.
            const bool primero = m_camposTodos.isEmpty();
            if (data::DB_Dll::adodate(c.type)) {
                m_camposFecha << c.name;
                if (!conEleccion) m_columnasFecha += QStringLiteral("|%1|").arg(i);
                m_camposTodos += (primero ? QString() : QStringLiteral(",")) + n;
                // A date is fetched as text in the style m_formatDate and keeps its own name as
                // alias: " CONVERT(NVARCHAR,[Alta],103) AS [Alta]", where 103 is SQL Server's
                // dd/mm/yyyy. Keeping the name matters, because headers are matched against
                // m_nombresCampos for search and ordering.
                m_campos += (primero ? QStringLiteral(" CONVERT(NVARCHAR,") : QStringLiteral(", CONVERT(NVARCHAR,")) + n +
                            QStringLiteral(",%1) AS ").arg(m_formatDate) + n;
            } else {
                m_camposTodos += (primero ? QString() : QStringLiteral(", ")) + n;
                m_campos += (primero ? QString() : QStringLiteral(", ")) + n;
            }
            if (!conEleccion) CboFiltroCampo->addItem(c.name);
            ++i;
        }
    }
    m_camposTodos += (m_camposTodos.isEmpty() ? QString() : QStringLiteral(", ")) + pk;
    m_campos += (m_campos.isEmpty() ? QString() : QStringLiteral(", ")) + pk;
    if (conEleccion) {
        QStringList nombres = m_nombresSel.split(QStringLiteral(", "), Qt::SkipEmptyParts);
        for (QString n : nombres) CboFiltroCampo->addItem(n.remove(QLatin1Char('[')).remove(QLatin1Char(']')));
        if (CboFiltroCampo->count() > 1) CboFiltroCampo->removeItem(CboFiltroCampo->count() - 1);
    }
}

// Counts the rows if needed, rebuilds the page list and shows the current page. A total of 0 means
// "not counted": a search, a refresh or a new load sets it to 0, while a new page size leaves it
// and only divides the rows again.
void QzDbGridUDB::CargarPaginas() {
    Pbar->setValue(30);
    CmdCancel->show();
    cede();
    // The flag is read after cede(), because the click on the cancel button can only be handled
    // once events have had a turn. A cancelled load ends before any query and leaves the rows on
    // screen.
    if (m_cargaCancelada) return;
    if (m_totalRegistros == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // An "exec " statement cannot be wrapped in a COUNT, so it is run and its rows counted
        // here. Otherwise the first cell of the COUNT is the answer. A failed query counts as 0.
        auto cuenta = [this](const Filtro& f) -> qint64 {
            if (m_sql.contains(QStringLiteral("exec "), Qt::CaseInsensitive)) {
                auto rs = abre(Sentencia{m_sql, {}});
                return rs ? rs->data().rowCount() : 0;
            }
            auto rs = abre(PaginadoSql::SentenciaCuenta(m_tablaOrigen, m_condicion, f));
            return rs && rs->data().rowCount() > 0 ? rs->data().cell(0, 0).toLongLong() : 0;
        };
        m_totalRegistros = cuenta(m_filtro);
        // A search that leaves no row drops the search; the pages are then those of all rows.
        if (m_totalRegistros == 0 && !m_filtro.vacio()) {
            m_filtro = Filtro{};
            m_totalRegistros = cuenta(m_filtro);
        }
        QApplication::restoreOverrideCursor();
        if (m_totalRegistros == 0) {
            m_filtro = Filtro{};
            // Without any field name a list with one empty name is passed, since an empty list
            // would give a grid with no column and no blank row.
            m_modelo->setVacia(m_nombresCampos.isEmpty() ? QStringList{QString()} : m_nombresCampos);
        }
    }
    Pbar->setValue(70);
    // Rounds up, so that a last page that is not full still counts: 23 rows at 5 a page give 27 /
    // 5 = 5 pages. A page size of 0 gives no pages instead of a division by zero.
    const qint64 paginas = m_pageSize > 0 ? (m_totalRegistros + m_pageSize - 1) / m_pageSize : 0;
    {
        // Signals are blocked while the list is rebuilt, because clearing and filling it would
        // change the index and load a page halfway. The index is left at -1 on purpose: the
        // setCurrentIndex in MostrarPagina is then a real change, even for page 1, and starts the
        // load. Left at 0, page 1 would raise no signal and the grid would keep its old rows.
        QSignalBlocker bloqueo(cboPagSelect);
        cboPagSelect->clear();
        QStringList items;
        items.reserve(int(std::min<qint64>(paginas, 1 << 24)));
        for (qint64 p = 1; p <= paginas; ++p) items << QString::number(p);
        if (items.isEmpty()) items << QStringLiteral("1");
        cboPagSelect->addItems(items);
        cboPagSelect->setCurrentIndex(-1);
    }
    Pbar->setValue(90);
    // After a search or with a larger page size the current page may lie past the end and becomes
    // the last one: on page 8 with 5 pages left, 5 is shown. With no pages it becomes 0, which
    // MostrarPagina raises to 1.
    if (paginas < m_paginaActual) m_paginaActual = paginas;
    m_ultimaPagina = paginas;
    Pbar->setValue(100);
    MostrarPagina();
    CmdCancel->hide();
    Pbar->setValue(0);
}

qint64 QzDbGridUDB::paginaElegida() const { return cboPagSelect->currentText().toLongLong(); }

// Builds and runs the statement of the page chosen in the list and fills the model. It neither
// counts rows nor touches the page list, so it fits changes of order or columns, which leave the
// number of rows alone. Whoever changes the search or the page size has to go through
// CargarPaginas.
void QzDbGridUDB::CargarGrid() {
    if (!m_db) return;
    Pbar->setValue(10);
    // Must come before the statement is built, because it writes m_orderBy, and before the model
    // is refilled, because it reads the current column and its header from the page still on
    // screen.
    OrdenarGrilla();
    Pbar->setValue(30);
    if (m_primaryKey.isEmpty()) m_primaryKey = QStringLiteral("ID");
    const QString lista = PaginadoSql::AplicarEquivalencias(m_equivalencias, m_camposSel.isEmpty() ? m_campos : m_camposSel);
    PaginadoSql::Pagina p;
    p.motor = MotorPaginado();
    p.lista = lista;
    p.tabla = m_tablaOrigen;
    p.clave = m_primaryKey;
    p.filas = std::max<qint64>(m_pageSize, 0);
    // The rows before the page: page 3 with 20 rows skips 20 * 3 - 20 = 40, and the numbering
    // passed to setFilas then begins at 41.
    p.salto = m_pageSize * paginaElegida() - m_pageSize;
    p.condicion = m_condicion;
    p.filtro = m_filtro;
    p.orden = m_orderBy;
    Pbar->setValue(50);
    m_ultima = m_sql.contains(QStringLiteral("exec "), Qt::CaseInsensitive) ? Sentencia{m_sql, {}}
                                                                            : PaginadoSql::SentenciaPagina(p);
    auto rs = abre(m_ultima);
    Pbar->setValue(60);
    if (!rs) {
        const auto errores = m_db->ErroresConexion();
        // 207 is SQL Server's number for an invalid column name. The second attempt runs the
        // host's statement itself instead of the page statement, without the chosen columns, the
        // search or the paging.
        if (!errores.isEmpty() && errores.first().NativeError == 207) {
            // A saved column choice that names a column the statement no longer has.
            m_db->LimpiaErroresConexion();
            m_ultima = Sentencia{m_sql, {}};
            rs = abre(m_ultima);
        }
    }
    // An empty page also drops the search and the count, so the next CargarPaginas counts all rows
    // again. The headers come from the recordset when there is one, otherwise from the probe.
    if (!rs || rs->data().rowCount() == 0) {
        m_filtro = Filtro{};
        m_totalRegistros = 0;
        QStringList campos;
        if (rs)
            for (const auto& c : rs->data().columns) campos << c.name;
        m_modelo->setVacia(campos.isEmpty() ? m_nombresCampos : campos);
    } else {
        m_modelo->setFilas(rs, (m_paginaActual - 1) * m_pageSize + 1);
    }
    Pbar->setValue(70);
    // Refilling the model loses the current cell. Going back to the column that OrdenarGrilla
    // saved lets AsignarOrdinal keep it, and the next sort acts on the same column.
    if (m_colOrden > 0 && m_colOrden < m_modelo->columnCount()) MsFlexGrid1->setCurrentIndex(m_modelo->index(0, m_colOrden));
    if (!m_anchoColFijo) AjustarColumnas();
    Pbar->setValue(80);
    AjustarSelectores();
    Pbar->setValue(90);
    AsignarOrdinal();
    Pbar->setValue(100);
    m_cargaCancelada = false;
    qint64 pagina = m_paginaActual;
    emit PaginaCargada(pagina);
    Pbar->setValue(0);
}

// Sizes the columns by their longest text, header included, counted in characters and capped at
// 60. If an X were 8 pixels wide, 10 characters would give 80 + 33 = 113 and 25 would give 200 -
// 40 = 160; anything of 60 or more gives 480 - 40 = 440. Column 0 is left out, since
// AsignarOrdinal sets its width.
void QzDbGridUDB::AjustarColumnas() {
    const QFontMetrics fm = MsFlexGrid1->fontMetrics();
    const int filas = m_modelo->rowCount();
    for (int c = 1; c < m_modelo->columnCount(); ++c) {
        int m = int(m_modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().size());
        for (int r = 0; r < filas; ++r) m = std::max(m, int(m_modelo->texto(r, c).size()));
        const int ancho = fm.horizontalAdvance(QString(std::min(m, 60), QLatin1Char('X')));
        MsFlexGrid1->setColumnWidth(c, m < 20 ? ancho + 33 : std::max(40, ancho - 40));
    }
}

void QzDbGridUDB::AjustarSelectores() {
    if (CboRegistros->currentText().isEmpty() && m_pageSize == 0) {
        // Takes the first size of the list when none was set. CboRegistros_Click runs
        // CargarPaginas, whose index change would call CargarGrid again from inside this one; the
        // flag makes cboPagSelect_Click stop before that call.
        m_sinRecarga = true;
        CboRegistros->setCurrentIndex(0);
        CboRegistros_Click();
        m_sinRecarga = false;
    } else {
        CboRegistros->setEditText(QString::number(m_pageSize));
    }
    if (cboPagSelect->currentIndex() < 0 && cboPagSelect->count() > 0) {
        // The page list is only brought in line with the page already loaded, so the signal that
        // would load it again is blocked.
        QSignalBlocker b(cboPagSelect);
        const qint64 e = m_ultimaPagina < m_paginaActual ? m_ultimaPagina : m_paginaActual;
        cboPagSelect->setCurrentIndex(int(std::clamp<qint64>(e - 1, 0, cboPagSelect->count() - 1)));
    }
    if (CboFiltroCampo->currentIndex() < 0 && CboFiltroCampo->count() > 0) CboFiltroCampo->setCurrentIndex(0);
    // Each refill of the model clears the marks, so the header of the sort column is coloured
    // again after every load.
    if (m_colOrden < m_modelo->columnCount() && (m_ordenSent == 1 || m_ordenSent == 2))
        m_modelo->marca(-1, m_colOrden, m_ordenSent == 1 ? kOrdenAsc : kOrdenDesc);
}

void QzDbGridUDB::AsignarOrdinal() {
    m_modelo->setIntercalado(pColorIntercalado);
    // The highest row number on the page sets the width of the number column: 20 rows on page 3
    // give 20 + 40 = 60, two digits, and one more X is added as margin.
    const qint64 ultimo = qint64(m_modelo->rowCount()) + (m_paginaActual - 1) * m_pageSize;
    MsFlexGrid1->setColumnWidth(
        0, MsFlexGrid1->fontMetrics().horizontalAdvance(QString(int(QString::number(ultimo).size()) + 1, QLatin1Char('X'))));
    if (m_modelo->rowCount() > 0) {
        const QModelIndex actual = MsFlexGrid1->currentIndex();
        // With no current cell the first data column is chosen, or column 0 when there is no
        // other. The row goes back to the first, so the Down key crosses the new page from its
        // top.
        const int col = actual.isValid() ? actual.column() : std::min(1, m_modelo->columnCount() - 1);
        MsFlexGrid1->setCurrentIndex(m_modelo->index(0, std::max(col, 0)));
    }
    if (isVisible()) MsFlexGrid1->setFocus();
}

// Brings the label and the page list to m_paginaActual, with both numbers held at 1 or more. If
// the list stands elsewhere, moving it raises the signal that loads the page, and
// cboPagSelect_Click calls back here; the index then matches and the recursion ends. If it already
// stands on the page, nothing is loaded.
void QzDbGridUDB::MostrarPagina() {
    if (m_paginaActual <= 0) m_paginaActual = 1;
    if (m_ultimaPagina <= 0) m_ultimaPagina = 1;
    lblPaginas->setText(QStringLiteral("        Página        %1 de %2").arg(m_paginaActual).arg(m_ultimaPagina));
    const int i = int(std::min<qint64>(m_paginaActual, cboPagSelect->count())) - 1;
    if (i >= 0 && cboPagSelect->currentIndex() != i) cboPagSelect->setCurrentIndex(i);
}

// Lets the host jump to a page. Numbers outside 1 to the last page are ignored and the grid stays
// where it is.
void QzDbGridUDB::CargarPagina(qint64 Cual) {
    if (Cual > m_ultimaPagina || Cual < 1) return;
    m_paginaActual = Cual;
    MostrarPagina();
}

// ---- navigation, search and ordering

void QzDbGridUDB::cmdPrimero_Click() {
    if (m_paginaActual > 1) {
        m_paginaActual = 1;
        MostrarPagina();
    }
}
void QzDbGridUDB::cmdAnterior_Click() {
    if (m_paginaActual > 1) {
        --m_paginaActual;
        MostrarPagina();
    }
}
void QzDbGridUDB::cmdSiguiente_Click() {
    if (m_paginaActual < m_ultimaPagina) {
        ++m_paginaActual;
        MostrarPagina();
    }
}
void QzDbGridUDB::cmdUltimo_Click() {
    if (m_paginaActual < m_ultimaPagina) {
        m_paginaActual = m_ultimaPagina;
        MostrarPagina();
    }
}

void QzDbGridUDB::cboPagSelect_Click() {
    m_paginaActual = paginaElegida();
    MostrarPagina();
    if (!m_sinRecarga) CargarGrid();
}

// The sizes in the list run from 5 to 2000, so there is no range check here as there is for a
// typed one. The row count is kept and only the pages are worked out again.
void QzDbGridUDB::CboRegistros_Click() {
    m_pageSize = CboRegistros->currentText().toLongLong();
    m_cargaCancelada = false;
    CargarPaginas();
}

// A typed size is brought into 1 to 2000 with a notice: 5000 becomes 2000, and an empty box reads
// as 0 and becomes 1. AjustarSelectores writes the size in use back to the box after the load.
void QzDbGridUDB::CboRegistros_Enter() {
    const qint64 v = CboRegistros->currentText().toLongLong();
    if (v < 1) {
        base::MsgBox(QStringLiteral("El tamaño de la página en registos no puede ser menor a 1 por página."),
                     base::vb::Information, kTitulo);
        m_pageSize = 1;
    } else if (v > 2000) {
        base::MsgBox(QStringLiteral("El tamaño de la página en registros no puede superar los 2000 por página."),
                     base::vb::Information, kTitulo);
        m_pageSize = 2000;
    } else {
        m_pageSize = v;
    }
    m_cargaCancelada = false;
    CargarPaginas();
    MsFlexGrid1->setFocus();
}

void QzDbGridUDB::Toolbar1_ButtonClick(const QString& clave) {
    if (clave.compare(QStringLiteral("BUSCAR"), Qt::CaseInsensitive) == 0) {
        BuscarEnGrilla();
    } else if (clave.compare(QStringLiteral("ACTUALIZAR"), Qt::CaseInsensitive) == 0) {
        // A refresh drops the search and forces a new count. Ordering, page size and page number
        // stay, the last cut to the new number of pages.
        m_filtro = Filtro{};
        m_totalRegistros = 0;
        m_cargaCancelada = false;
        CargarPaginas();
    } else if (clave.compare(QStringLiteral("AJUSTACOL"), Qt::CaseInsensitive) == 0) {
        AjustarColumnas();
        emit ColumnasAjustadas();
    } else if (clave.compare(QStringLiteral("Excel"), Qt::CaseInsensitive) == 0) {
        const auto r = ui::ModExportarExcel::ExportaExcelHFlexGrid(MsFlexGrid1, true, QString(), QString(), -1, -1, -1);
        if (!r.error.isEmpty()) qCWarning(lcGrilla) << "exportación:" << r.error;
    }
}

void QzDbGridUDB::ImgOrdenAsc_Click() {
    m_ordenSent = 1;
    CargarGrid();
}
void QzDbGridUDB::ImgOrdenDesc_Click() {
    m_ordenSent = 2;
    CargarGrid();
}
void QzDbGridUDB::ImgOrdenN_Click() {
    m_ordenSent = 0;
    CargarGrid();
}

// Works out m_orderBy from m_ordenSent: 0 takes the ordering of the host's statement, 1 and 2 sort
// by the current column, ascending or descending. Any other value, or a header that is no field,
// leaves the text unchanged. If no cell is current, the column remembered from before is used.
void QzDbGridUDB::OrdenarGrilla() {
    const QModelIndex actual = MsFlexGrid1->currentIndex();
    if (actual.isValid()) m_colOrden = actual.column();
    const QString cabecera = m_modelo->headerData(m_colOrden, Qt::Horizontal, Qt::DisplayRole).toString();
    if (m_ordenSent == 0) {
        m_orderBy = PaginadoSql::OrdenPropio(m_sql);
    } else if ((m_ordenSent == 1 || m_ordenSent == 2) && esCampo(cabecera)) {
        // Only a field of the statement becomes a key (the row-number column is none).
        const QString k = EquiCampo(PaginadoSql::Corchetes(cabecera), false);
        const QString d = m_ordenSent == 1 ? QStringLiteral(" Asc ") : QStringLiteral(" Desc ");
        if (m_order == 1 || m_orderBy.trimmed().isEmpty() ||
            !m_orderBy.contains(QStringLiteral("Order by"), Qt::CaseInsensitive)) {
            m_orderBy = QStringLiteral(" Order by ") + k + d;
        } else {
            // Removes the key wherever it stands, in either direction, before it is appended, so
            // that it does not appear twice. Picking [A] Desc on " Order by [A] Asc , [B] Desc "
            // leaves [B] first and [A] Desc last. The forms with a comma come before the bare
            // ones, because removing " [A] Asc " first would leave its comma behind.
            for (const QString& quita :
                 {k + QStringLiteral(" Asc ,"), QStringLiteral(", ") + k + QStringLiteral(" Asc "),
                  QStringLiteral(", ") + k + QStringLiteral(" Asc"), QStringLiteral(" ") + k + QStringLiteral(" Asc "),
                  QStringLiteral(" ") + k + QStringLiteral(" Asc"), k + QStringLiteral(" Desc ,"),
                  QStringLiteral(", ") + k + QStringLiteral(" Desc "), QStringLiteral(", ") + k + QStringLiteral(" Desc"),
                  QStringLiteral(" ") + k + QStringLiteral(" Desc "), QStringLiteral(" ") + k + QStringLiteral(" Desc")})
                m_orderBy.replace(quita, QString(), Qt::CaseInsensitive);
            // If the removed key was the only one, just "Order by" is left and the new key follows
            // after a blank instead of a comma.
            m_orderBy +=
                (m_orderBy.trimmed().compare(QStringLiteral("Order by"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" ")
                                                                                                   : QStringLiteral(", ")) +
                k + d;
        }
    }
    StatusBar1->showMessage(QStringLiteral(" Orden: ") + m_orderBy);
}

void QzDbGridUDB::BuscarEnGrilla() {
    QString texto = txtBuscar->text().trimmed();
    if (texto.isEmpty()) {
        // The prompt appears when the box is empty; cancelling it gives an empty text.
        texto = base::InputBox(QStringLiteral("Campo seleccionado: ") + CboFiltroCampo->currentText() +
                               QStringLiteral("\r\nIngrese el texto que desea buscar para el campo seleccionado: "))
                    .value_or(QString());
    }
    const QString campo = CboFiltroCampo->currentText();
    const bool todos = campo.compare(QStringLiteral("Todos"), Qt::CaseInsensitive) == 0;
    if (m_find == 1) {
        // Counts real rows, so the blank line of an empty page is not searched, and the columns
        // begin at 1 to pass over the row number.
        const int filas = m_modelo->filasDatos();
        int desde = 1, hasta = m_modelo->columnCount() - 1;
        if (!todos) {
            // The search list may offer a field that is not among the columns on screen. Then
            // nothing matches, desde stays at -1 and the search ends there.
            desde = -1;
            for (int c = 1; c < m_modelo->columnCount(); ++c)
                if (m_modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                        .toString()
                        .compare(campo, Qt::CaseInsensitive) == 0) {
                    desde = hasta = c;
                    break;
                }
            if (desde < 0) {
                txtBuscar->clear();
                return;
            }
        }
        for (int r = 0; r < filas; ++r)
            for (int c = desde; c <= hasta; ++c)
                if (m_modelo->texto(r, c).contains(texto, Qt::CaseInsensitive)) {
                    // Every match is marked, and the current cell follows along and ends on the
                    // last one, going row by row. The marks stay until the model is refilled, so a
                    // second search adds its own to them.
                    m_modelo->marca(r, c, kMarcaBusqueda);
                    MsFlexGrid1->setCurrentIndex(m_modelo->index(r, c));
                }
        txtBuscar->clear();
        return;
    }
    if (!texto.trimmed().isEmpty()) {
        Filtro termino;
        if (!todos) {
            // The field must be one of the statement's own.
            if (!esCampo(campo)) {
                txtBuscar->clear();
                return;
            }
            // A WHERE cannot refer to a select-list alias, so the condition is written on the
            // expression behind it.
            const QString expr = EquiCampo(PaginadoSql::Corchetes(campo), false);
            if (esFecha(campo)) {
                if (!PaginadoSql::TerminoFecha(expr, texto, termino)) {
                    base::MsgBox(QStringLiteral("Debe Ingresar un Formato de Fecha Válido."), base::vb::Information,
                                 kTitulo);
                    return;
                }
            } else {
                PaginadoSql::TerminoTexto(expr, texto, termino);
            }
        } else {
            // Searching all fields builds one term per column shown. A text that is no date raises
            // no message here, unlike the search on a single date field, because the other columns
            // can still match.
            Filtro partes;
            for (int c = 1; c < m_modelo->columnCount(); ++c) {
                const QString cab = m_modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                if (!esCampo(cab)) continue;
                const QString expr = EquiCampo(PaginadoSql::Corchetes(cab), false);
                if (esFecha(cab)) PaginadoSql::TerminoFecha(expr, texto, partes);
                else PaginadoSql::TerminoTexto(expr, texto, partes);
            }
            if (!partes.vacio()) {
                // The parts become a single term in brackets. Filtro joins its terms with " and ",
                // and without the brackets an earlier search would bind to the first " or " part
                // alone.
                termino.terminos << QStringLiteral(" (") + partes.terminos.join(QStringLiteral(" or ")) +
                                        QStringLiteral(") ");
                termino.params = partes.params;
            }
        }
        // Each search narrows the previous one: a term on A and then one on B ask for rows that
        // meet both. Terms and values must be appended in the same order, because the "?" marks
        // are filled by position. The search ends with a refresh or when no row is left.
        m_filtro.terminos << termino.terminos;
        m_filtro.params << termino.params;
    }
    m_totalRegistros = 0;
    m_cargaCancelada = false;
    CargarPaginas();
    txtBuscar->clear();
}

// ---- keys and events of the grid and the edit box

void QzDbGridUDB::teclaGrilla(int tecla) {
    const int fila = MsFlexGrid1->currentIndex().row() + 1; // rows counted under the header
    const int filas = m_modelo->rowCount();
    switch (tecla) {
    case Qt::Key_PageDown: cmdSiguiente_Click(); break;
    case Qt::Key_PageUp: cmdAnterior_Click(); break;
    case Qt::Key_Down:
        m_cuentaArriba = 0;
        if (fila == filas) {
            if (m_cuentaAbajo == 1) {
                cmdSiguiente_Click();
                m_cuentaAbajo = 0;
            } else {
                ++m_cuentaAbajo;
            }
        }
        break;
    case Qt::Key_Up:
        m_cuentaAbajo = 0;
        if (fila == 1) {
            if (m_cuentaArriba == 1) {
                cmdAnterior_Click();
                m_cuentaArriba = 0;
            } else {
                ++m_cuentaArriba;
            }
        }
        break;
    default: break;
    }
}

namespace {
// Gives the host the Windows virtual-key numbers for the paging and arrow keys, so Up goes out as
// 38; other keys keep Qt's number. The cases mirror those of teclaQt, so a key added to one needs
// its line in the other.
int codigoVb(int qtKey) {
    switch (qtKey) {
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    default: return qtKey;
    }
}
int teclaQt(int vb) {
    switch (vb) {
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 38: return Qt::Key_Up;
    case 40: return Qt::Key_Down;
    default: return vb;
    }
}
// Packs the modifiers as bits: Shift 1, Ctrl 2, Alt 4, so Ctrl+Shift gives 3.
int shiftVb(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}
} // namespace

// Passes the events of the grid and of the edit box on to the host as signals. Most go on to the
// widget afterwards; returning true keeps a key from it.
bool QzDbGridUDB::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == MsFlexGrid1) {
        switch (evento->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(evento);
            int codigo = codigoVb(k->key());
            int shift = shiftVb(k->modifiers());
            emit MSFlexGridKeyDown(codigo, shift);
            // A code of 0 after the signal consumes the key: neither teclaGrilla nor the view gets
            // it, and no key-press signal follows.
            if (codigo == 0) return true;
            if (!k->text().isEmpty()) {
                int ascii = k->text().at(0).unicode();
                emit MSFlexGridKeyPress(ascii);
            }
            const int tecla = teclaQt(codigo);
            teclaGrilla(tecla);
            // The paging keys have already changed the page, so the view must not scroll for them
            // as well. The arrows go on to it, because it is the view that moves the current cell.
            return tecla == Qt::Key_PageDown || tecla == Qt::Key_PageUp;
        }
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(evento);
            int codigo = codigoVb(k->key());
            int shift = shiftVb(k->modifiers());
            emit MSFlexGridKeyUp(codigo, shift);
            break;
        }
        case QEvent::FocusIn: emit MsFlexGridGotFocus(); break;
        case QEvent::FocusOut: emit MsFlexGridLostFocus(); break;
        default: break;
        }
    } else if (objeto == MsFlexGrid1->viewport() && evento->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(evento);
        // The numbers are bit values, 2 for right and 4 for middle; every other button is reported
        // as 1.
        int boton = m->button() == Qt::RightButton ? 2 : m->button() == Qt::MiddleButton ? 4 : 1;
        int shift = shiftVb(m->modifiers());
        float x = float(m->position().x()), y = float(m->position().y());
        emit MSFlexGridMouseDown(boton, shift, x, y);
    } else if (objeto == txtEdit1) {
        switch (evento->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(evento);
            int codigo = codigoVb(k->key());
            int shift = shiftVb(k->modifiers());
            emit txtEditKeyDown(codigo, shift);
            if (!k->text().isEmpty()) {
                int ascii = k->text().at(0).unicode();
                emit txtEditKeyPress(ascii);
            }
            break;
        }
        case QEvent::MouseButtonRelease: emit txtEditClick(); break;
        case QEvent::MouseButtonDblClick: emit txtEditDblClick(); break;
        case QEvent::FocusIn: emit txtEditGotFocus(); break;
        case QEvent::FocusOut: emit txtEditLostFocus(); break;
        case QEvent::MouseMove: {
            // raised on movement over the box, as the host expects
            auto* m = static_cast<QMouseEvent*>(evento);
            int boton = 0;
            int shift = shiftVb(m->modifiers());
            float x = float(m->position().x()), y = float(m->position().y());
            emit txtEditMouseDown(boton, shift, x, y);
            break;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---- the column chooser and the saved column set

QString QzDbGridUDB::ClaveFormulario() const {
    const QString programa = base::programName();
    return inhouse::gUtil().AlineaIzquierda(programa + QLatin1Char(':') + m_tablaOrigen, 100);
}

// Replaces m_camposSel with the saved choice of this user. It needs m_nombresCampos, so
// CargarCampos must have run. The padded values have to be built with the same widths as in
// GrabaCampos, or the row will not be found.
void QzDbGridUDB::LeerCampos() {
    if (!m_db) return;
    const QString usuario = inhouse::gUtil().AlineaIzquierda(m_db->gUsuario, 50);
    const QString nombre = inhouse::gUtil().AlineaIzquierda(QStringLiteral("@QZDBGRID"), 50);
    auto rs = abre(Sentencia{QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE FORMULARIO = ? AND USUARIO = ? "
                                            "AND NOMBRE = ? AND PROPIEDAD = 'CamposSel'"),
                             {ClaveFormulario(), usuario, nombre}});
    QString valor;
    if (rs && rs->data().rowCount() > 0) valor = inhouse::gUtil().ValorCampo(rs->data().cell(0, 0));
    // The row is shared and stored: only the statement's own fields come back from it.
    const QString pk = m_primaryKey.isEmpty() ? QStringLiteral("ID") : m_primaryKey;
    m_camposSel = PaginadoSql::ColumnasValidas(valor.replace(QLatin1Char('|'), QLatin1Char(',')), m_nombresCampos, pk);
}

void QzDbGridUDB::GrabaCampos() {
    if (!m_db || !m_db->Conexion()) return;
    auto& u = inhouse::gUtil();
    const QString formulario = ClaveFormulario();
    const QString usuario = u.AlineaIzquierda(m_db->gUsuario, 50);
    const QString nombre = u.AlineaIzquierda(QStringLiteral("@QZDBGRID"), 50);
    QString valor = m_camposSel;
    // The list is stored with "|" for commas and without blanks: " CONVERT(NVARCHAR,[Alta],103) AS
    // [Alta], ID" becomes "CONVERT(NVARCHAR|[Alta]|103)AS[Alta]|ID". LeerCampos puts the commas
    // back and ColumnasValidas rebuilds the rest.
    valor.replace(QLatin1Char(','), QLatin1Char('|')).remove(QLatin1Char(' '));
    try {
        // The row is replaced as a whole: both statements or neither.
        ado::Transaction tx(m_db->Conexion());
        // The && keeps the INSERT from running after a failed DELETE. A failure is only logged:
        // the choice stays in m_camposSel and holds for the grid as it is, but is not there for
        // the next load.
        const bool ok =
            m_db->EjecutaConsultaSQL(QStringLiteral("DELETE FROM TA_CONFIG_FORM WHERE FORMULARIO = ? AND USUARIO = ? "
                                                    "AND NOMBRE = ? AND PROPIEDAD = 'CamposSel'"),
                                     {formulario, usuario, nombre}) &&
            m_db->EjecutaConsultaSQL(
                QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,VALOR) "
                               "VALUES (?,?,?,?,?,?,?)"),
                {formulario, usuario, u.AlineaIzquierda(QStringLiteral("@QzDbGrid"), 50), nombre,
                 u.AlineaIzquierda(QStringLiteral("CamposSel"), 50), u.AlineaIzquierda(QStringLiteral("@QzDbGrid"), 50),
                 valor});
        if (ok) tx.commit();
        else qCWarning(lcGrilla) << "la elección de columnas no se guardó";
    } catch (const base::VbError& e) {
        qCWarning(lcGrilla) << "la elección de columnas no se guardó:" << e.Description();
    }
}

// Runs the chooser, rebuilds the select list from what it returns, saves it and reloads the page.
// The earlier choice is cleared only after the cancel test, so closing the dialog with cancel
// changes nothing.
void QzDbGridUDB::cmdColumnas_Click() {
    FrmCampos frm(this);
    QString campos = m_camposTodos;
    // The field list separates dates with a bare comma and other fields with a comma and a blank.
    // The longer form is replaced first, otherwise a blank would be left at the start of names.
    campos.replace(QStringLiteral(", "), QStringLiteral("|")).replace(QStringLiteral(","), QStringLiteral("|"));
    frm.gCampos = campos + QLatin1Char('|');
    frm.gOrdinalSel = m_ordinalSel;
    frm.gCamposSel = m_nombresSel;
    frm.Form_Load();
    frm.exec();
    if (frm.cancelar) return;
    m_camposSel.clear();
    m_nombresSel.clear();
    QString elegidos = frm.gCamposSel.isEmpty() ? QStringLiteral("*") : frm.gCamposSel;
    // Only names of the statement's own fields go into the probe.
    if (elegidos != QLatin1String("*")) {
        QStringList validos;
        for (QString n : elegidos.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            const QString limpio = n.remove(QLatin1Char('[')).remove(QLatin1Char(']')).trimmed();
            if (esCampo(limpio) || limpio.compare(m_primaryKey, Qt::CaseInsensitive) == 0)
                validos << PaginadoSql::Corchetes(limpio);
        }
        elegidos = validos.isEmpty() ? QStringLiteral("*") : validos.join(QStringLiteral(", "));
    }
    const QString expandida = PaginadoSql::AplicarEquivalencias(m_equivalencias, elegidos);
    // One row of the chosen columns is enough to learn which of them are dates, and those need the
    // CONVERT form.
    auto rs = abre(Sentencia{QStringLiteral("SELECT TOP 1 ") + expandida + QStringLiteral(" FROM ") + m_tablaOrigen, {}});
    if (rs) {
        const auto& cols = rs->data().columns;
        // Leaves out the last column; the key is appended after the loop. The test is written as i
        // + 1 < size because the size is unsigned, and size - 1 would wrap round on an empty list.
        for (size_t i = 0; i + 1 < cols.size(); ++i) {
            const QString n = PaginadoSql::Corchetes(cols[i].name);
            if (data::DB_Dll::adodate(cols[i].type)) {
                m_nombresSel += (m_nombresSel.isEmpty() ? QString() : QStringLiteral(",")) + n;
                m_camposSel +=
                    (m_camposSel.isEmpty() ? QStringLiteral(" CONVERT(NVARCHAR,") : QStringLiteral(", CONVERT(NVARCHAR,")) +
                    n + QStringLiteral(",%1) AS ").arg(m_formatDate) + n;
            } else {
                m_nombresSel += (m_nombresSel.isEmpty() ? QString() : QStringLiteral(", ")) + n;
                m_camposSel += (m_camposSel.isEmpty() ? QString() : QStringLiteral(", ")) + n;
            }
        }
    }
    const QString pk = m_primaryKey.isEmpty() ? QStringLiteral("ID") : m_primaryKey;
    m_camposSel += (m_camposSel.isEmpty() ? QString() : QStringLiteral(", ")) + pk;
    m_nombresSel += (m_nombresSel.isEmpty() ? QString() : QStringLiteral(", ")) + pk;
    m_ordinalSel = frm.gOrdinalSel;
    m_campos = frm.gCamposOrden;
    // Run after the new choice is in place, because with m_camposSel filled it offers the chosen
    // names in the search list instead of all fields.
    CargarCampos();
    if (cmdColumnas->isVisible() || m_columnas) GrabaCampos();
    // Goes back to the statement's own ordering, so the reload does not depend on a sort column
    // that may no longer be shown. The row count is unaffected by the columns, so CargarGrid is
    // enough.
    m_ordenSent = 0;
    CargarGrid();
}

} // namespace controls
