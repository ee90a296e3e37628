/*
 * Runs a modal pick list: the first show and each later search turn the mode, condition and search
 * texts into one statement, and its records into rows of the table model. The column layout, the
 * filling of the cells and the reading of the accepted row each branch on the same voucher type,
 * so a cell moved in one must be moved in the other two. The window can paint while a load runs,
 * so a second load is refused and a close waits for the end. Results are copied to the public
 * fields before the rows are cleared.
 */
#include "vouchers/FrmConsComprobantes.h"
#include "base/Operacion.h"
#include "base/Cede.h"

#include "base/Dialogs.h"
#include "base/Reentrada.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModFechas.h"
#include "data/Twips.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <numeric>
#include <utility>

namespace vouchers {

namespace {

constexpr auto CI = Qt::CaseInsensitive;

inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

int px(double twips) { return data::TwipsAPixeles(twips); }

// Whole-word match without regard to case. Nothing is trimmed here, so callers pass a type already
// trimmed.
bool en(const QString& tipo, std::initializer_list<const char*> lista) {
    for (const char* t : lista)
        if (tipo.compare(QLatin1String(t), CI) == 0) return true;
    return false;
}

// A small picture for a tag: a coloured tile with a short mark.
QIcon dibujo(const QColor& fondo, const QString& marca) {
    QPixmap p(16, 16);
    // A new pixmap has undefined content; without this fill the corners outside the rounded tile
    // would show garbage.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(fondo);
    g.setPen(fondo.darker(140));
    // The half-pixel offset puts the one-pixel outline on pixel centres: from 0.5 to 15.5, inside
    // the 16 pixels.
    g.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = g.font();
    // A three-letter mark such as "OCG" needs the smaller letter to fit the tile; one or two
    // letters take 8 pixels.
    f.setPixelSize(marca.size() > 2 ? 6 : 8);
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, marca);
    return QIcon(p);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ModeloComprobantes

void ModeloComprobantes::columnas(const QStringList& titulos) {
    // The old rows go with the old titles, because their cells are placed by position and would
    // land under the wrong headings. A reset is used since rows and columns change together.
    beginResetModel();
    m_titulos = titulos;
    m_filas.clear();
    endResetModel();
}

// Only the rows go; the titles and the tick-box setting stay for the next load.
void ModeloComprobantes::limpia() {
    beginResetModel();
    m_filas.clear();
    endResetModel();
}

void ModeloComprobantes::agrega(Fila fila) {
    const int n = int(m_filas.size());
    // The view must hear of the new row's position before the vector grows; n is the position just
    // past the last row.
    beginInsertRows(QModelIndex(), n, n);
    m_filas.push_back(std::move(fila));
    endInsertRows();
}

void ModeloComprobantes::agrega(std::vector<Fila>& filas) {
    // An empty batch has to stop here: the range announced below would end before it starts.
    if (filas.empty()) return;
    const int n = int(m_filas.size());
    // One announcement covers the whole batch. With 400 rows present and 200 to add, it names rows
    // 400 to 599.
    beginInsertRows(QModelIndex(), n, n + int(filas.size()) - 1);
    for (Fila& f : filas) m_filas.push_back(std::move(f));
    endInsertRows();
    // The rows were moved from, so the batch is emptied and the caller can fill it again from
    // zero.
    filas.clear();
}

void ModeloComprobantes::conMarcas(bool si) {
    // The tick box alters what the first column shows and allows in each row, hence a reset
    // instead of a change notice per cell.
    beginResetModel();
    m_marcas = si;
    endResetModel();
}

// Classifies the column, works out one key per row, sorts row positions instead of the rows
// themselves, then rebuilds the vector and moves the persistent indexes by the same permutation.
void ModeloComprobantes::ordena(int columna, Qt::SortOrder orden) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // A row with fewer cells than the column number counts as having an empty cell there.
    auto celda = [&](const Fila& f) { return columna < f.celdas.size() ? f.celdas[columna].trimmed() : QString(); };
    // A column whose every filled cell is a date ("dd/mm/yyyy", with or without its time) sorts by
    // date, one whose every filled cell is an amount ("10.000,00") by value; any other by its text.
    // Read as text, "10.000,00" would come before "9.000,00" and 02/01/2025 before 31/12/2024.
    // Empty cells come first, as the empty text does.
    enum class Clase { Fecha, Numero, Texto };
    Clase clase = Clase::Fecha;
    bool hayValor = false;
    for (const Fila& f : m_filas) {
        const QString t = celda(f);
        if (t.isEmpty()) continue;
        hayValor = true;
        // The two tests run one after the other on purpose: the cell that rules out dates is tried
        // as a number at once, and if that fails too the column is text and the scan can stop.
        if (clase == Clase::Fecha && !base::IsDate(t)) clase = Clase::Numero;
        if (clase == Clase::Numero && !base::IsNumeric(t)) {
            clase = Clase::Texto;
            break;
        }
    }
    // With no filled cell nothing has contradicted the date class, so it is replaced here by plain
    // text comparison.
    if (!hayValor) clase = Clase::Texto;
    // The keys are computed once per row, under the row's present position, so the comparison
    // below does not parse texts again at each call.
    std::vector<double> valores(m_filas.size(), 0.0);
    std::vector<char> vacias(m_filas.size(), 0);
    if (clase != Clase::Texto) {
        for (size_t i = 0; i < m_filas.size(); ++i) {
            const QString t = celda(m_filas[i]);
            if (t.isEmpty()) vacias[i] = 1;
            else valores[i] = clase == Clase::Fecha ? base::ToDateSerial(base::CDate(t)) : base::CDbl(t);
        }
    }
    // Starts as 0, 1, 2 ...; after the sort, entry k holds the old row that belongs in new row k.
    std::vector<size_t> posiciones(m_filas.size());
    std::iota(posiciones.begin(), posiciones.end(), size_t(0));
    // Stable, so rows with equal keys keep their present order: sorting by name and then by date
    // leaves the names ordered within a date, apart from the direction chosen for each.
    std::stable_sort(posiciones.begin(), posiciones.end(), [&](size_t i, size_t j) {
        int c;
        if (clase == Clase::Texto) {
            const Fila& a = m_filas[i];
            const Fila& b = m_filas[j];
            c = QString::compare(columna < a.celdas.size() ? a.celdas[columna] : QString(),
                                 columna < b.celdas.size() ? b.celdas[columna] : QString(), CI);
        } else if (vacias[i] != vacias[j]) {
            // An empty cell has the key 0.0, which could pass for a real amount, so emptiness is
            // compared before the values. In descending order the empty cells therefore come last.
            c = vacias[i] ? -1 : 1;
        } else {
            c = valores[i] < valores[j] ? -1 : valores[j] < valores[i] ? 1 : 0;
        }
        // Descending tests c > 0 and does not negate the ascending result; negating would make
        // equal rows "less" than each other, which the sort does not allow.
        return orden == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<Fila> ordenadas;
    ordenadas.reserve(m_filas.size());
    // The inverse of posiciones, from old row to new row. For the values 30, 10, 20 ascending,
    // posiciones is 1, 2, 0 and nuevaFila becomes 2, 0, 1.
    std::vector<int> nuevaFila(m_filas.size());
    for (size_t k = 0; k < posiciones.size(); ++k) {
        nuevaFila[posiciones[k]] = int(k);
        // Each position occurs once, so each row is moved once. This has to wait until the sort is
        // over, since the comparison reads the rows in place.
        ordenadas.push_back(std::move(m_filas[posiciones[k]]));
    }
    m_filas = std::move(ordenadas);
    // The selection and the current row follow their voucher, not the row number.
    MuevePersistentes(nuevaFila);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The list is flat: a valid parent has no children. Without that test the tree view would find the
// whole list again under each row.
int ModeloComprobantes::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_filas.size()); }
int ModeloComprobantes::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_titulos.size()); }

QVariant ModeloComprobantes::data(const QModelIndex& index, int role) const {
    // Row bounds are checked here; a row with too few cells is handled below by giving an empty
    // text.
    if (!index.isValid() || index.row() >= int(m_filas.size())) return {};
    const Fila& f = m_filas[size_t(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return c < f.celdas.size() ? f.celdas[c] : QString();
    case Qt::DecorationRole:
        // The picture number is 1-based, so 0 means none and number n reads entry n - 1. The
        // pointer may be null, as it is while the dialog is being destroyed.
        if (c == 0 && f.imagen > 0 && m_imagenes && size_t(f.imagen) <= m_imagenes->size())
            return (*m_imagenes)[size_t(f.imagen - 1)];
        return {};
    case Qt::CheckStateRole:
        if (c == 0 && m_marcas) return f.marcada ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole:
        // Column 4 is the reference in the layout used by the types that set resaltada; moving
        // that column means changing this number and the one for the colour.
        if (c == 4 && f.resaltada) {
            QFont b;
            b.setBold(true);
            return b;
        }
        return {};
    case Qt::ForegroundRole:
        if (c == 4 && f.resaltada) return QColor(255, 128, 0);
        return {};
    default: return {};
    }
}

bool ModeloComprobantes::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Ticking is the only edit accepted. An invalid index has column -1 and is turned away by the
    // column test.
    if (role != Qt::CheckStateRole || !m_marcas || index.column() != 0 || index.row() >= int(m_filas.size())) return false;
    m_filas[size_t(index.row())].marcada = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ModeloComprobantes::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable; // never editable: texts cannot be changed
    // Must agree with data(), which offers a check state under the same two conditions; without
    // the flag the box would be drawn but could not be clicked.
    if (m_marcas && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModeloComprobantes::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_titulos.size()) return m_titulos[section];
    return {};
}

// ---------------------------------------------------------------------------------------------
// FrmConsComprobantes

FrmConsComprobantes::FrmConsComprobantes(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConsComprobantes"));
    setWindowTitle(QStringLiteral("Consulta de Comprobantes"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // A 9090 x 5220 twips window: its client area holds the buttons' bottom edge with a small margin.
    setFixedSize(px(9090), px(4680 + 495 + 90));

    TxtNombre = new QLineEdit(TextoBuscarNombre(), this);
    TxtNombre->setObjectName(QStringLiteral("TxtNombre"));
    TxtNombre->setToolTip(QStringLiteral("Ingrese parte del nombre buscado"));
    TxtNombre->setGeometry(px(120), px(120), px(3615), px(285));
    TxtNumero = new QLineEdit(TextoBuscarNumero(), this);
    TxtNumero->setObjectName(QStringLiteral("TxtNumero"));
    TxtNumero->setToolTip(QStringLiteral("Ingrese parte del numero buscado"));
    TxtNumero->setGeometry(px(3840), px(120), px(3495), px(285));
    CmdBuscar = new QPushButton(QStringLiteral("&Buscar"), this);
    CmdBuscar->setObjectName(QStringLiteral("CmdBuscar"));
    CmdBuscar->setGeometry(px(7440), px(120), px(1575), px(285));
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(0, px(480), px(9015), px(4095));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setStretchLastSection(false);
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setGeometry(px(2198), px(4680), px(2055), px(495));
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdCancelar->setGeometry(px(4838), px(4680), px(2055), px(495));
    // Push buttons in a dialog are auto-default, so Enter in a text box would press one of them.
    // It is switched off because eventFilter gives Enter its own meaning in each control.
    for (QPushButton* b : {CmdBuscar, CmdAceptar, CmdCancelar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(CmdAceptar, CmdCancelar);
    setTabOrder(CmdCancelar, TxtNombre);
    setTabOrder(TxtNombre, TxtNumero);
    setTabOrder(TxtNumero, CmdBuscar);

    // Runs parallel to m_imagenes: a tag's position here is its picture's position there. Both
    // have eleven entries in the same order, so an addition must go into both at the same place.
    m_etiquetas = {QStringLiteral("PR"), QStringLiteral("Anulado"), QStringLiteral("Aprobado"), QStringLiteral("FC"),
                   QStringLiteral("NC"), QStringLiteral("ND"),      QStringLiteral("OT"),       QStringLiteral("Generico"),
                   QStringLiteral("T3"), QStringLiteral("OC"),      QStringLiteral("OCG")};
    m_imagenes = {
        dibujo(QColor(0x6a, 0x1b, 0x9a), QStringLiteral("PR")), dibujo(QColor(0xc6, 0x28, 0x28), QStringLiteral("X")),
        dibujo(QColor(0x2e, 0x7d, 0x32), QStringLiteral("✓")),  dibujo(QColor(0x15, 0x65, 0xc0), QStringLiteral("FC")),
        dibujo(QColor(0x00, 0x83, 0x8f), QStringLiteral("NC")), dibujo(QColor(0xef, 0x6c, 0x00), QStringLiteral("ND")),
        dibujo(QColor(0x45, 0x5a, 0x64), QStringLiteral("OT")), dibujo(QColor(0x9e, 0x9e, 0x9e), QStringLiteral("·")),
        dibujo(QColor(0x5d, 0x40, 0x37), QStringLiteral("T3")), dibujo(QColor(0x28, 0x35, 0x93), QStringLiteral("OC")),
        dibujo(QColor(0xad, 0x14, 0x57), QStringLiteral("OCG"))};

    m_modelo = new ModeloComprobantes(this);
    // The model keeps only a pointer to this vector, which belongs to the dialog; the destructor
    // takes it back before the vector goes.
    m_modelo->setImagenes(&m_imagenes);
    ListView1->setModel(m_modelo);

    connect(CmdBuscar, &QPushButton::clicked, this, &FrmConsComprobantes::CmdBuscar_Click);
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmConsComprobantes::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmConsComprobantes::CmdCancelar_Click);
    connect(ListView1, &QTreeView::doubleClicked, this, [this](const QModelIndex&) { CmdAceptar_Click(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &FrmConsComprobantes::ListView1_ColumnClick);
    // The filter picks up Enter in these three controls, and the arrival of the focus in the two
    // text boxes.
    TxtNombre->installEventFilter(this);
    TxtNumero->installEventFilter(this);
    ListView1->installEventFilter(this);
}

FrmConsComprobantes::~FrmConsComprobantes() {
    // The pictures go before the base class hides the list, which still paints its rows.
    m_modelo->setImagenes(nullptr);
}

int FrmConsComprobantes::ObtieneIndiceImagen(const QString& nombre) const {
    for (int i = 0; i < m_etiquetas.size(); ++i)
        if (m_etiquetas[i].trimmed().compare(nombre.trimmed(), CI) == 0) return i + 1;
    // "Generico" is at index 7, so a name without a tag, such as "RM", gets 8. The result is never
    // 0 as long as that tag stays in the list.
    return int(m_etiquetas.indexOf(QStringLiteral("Generico"))) + 1;
}

// The order of the columns is a contract with the cells built in ConsultaCptes and with the column
// numbers read in CmdAceptar_Click. Widths are given in characters.
void FrmConsComprobantes::Encolumnar(const QString& tipo) {
    struct Col {
        const char* titulo;
        int ancho;
    };
    std::vector<Col> cols;
    if (tipo.compare(QLatin1String("RM-T"), CI) == 0)
        cols = {{"ID", 5}, {"COMPROBANTE", 15}, {"COMPLEMENTO", 6}, {"FECHA", 20}, {"CUENTA", 13}};
    else if (en(tipo, {"OT", "FC", "RM", "ND", "NC", "NCFP", "OP", "NP", "FP", "GF"}))
        cols = {{"FECHA", 20}, {"COMPROBANTE", 15}, {"ID", 5}, {"NOMBRE", 21}, {"Referencia", 15}, {"IMPORTE", 10}};
    else if (en(tipo, {"FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "RMC", "NCPE", "NDPR"}))
        cols = {{"FECHA", 13}, {"COMPROBANTE", 15}, {"PROVEEDOR", 15}, {"NOMBRE", 21}, {"CONCEPTO", 21}, {"IMPORTE", 10}};
    else if (tipo.compare(QLatin1String("PR"), CI) == 0)
        cols = {{"FECHA", 13}, {"COMPROBANTE", 15}, {"NOMBRE", 21}, {"ID", 5}, {"Referencia", 21}, {"IMPORTE", 10}};
    else if (tipo.compare(QLatin1String("T3"), CI) == 0)
        cols = {{"Nº Int.", 7}, {"FECHA", 13}, {"COMPROBANTE", 15}, {"ID", 4}, {"FH Envio", 10}, {"FH Recep", 10}};
    else if (tipo.compare(QLatin1String("OC"), CI) == 0)
        cols = {{"FECHA", 13},  {"PROVEEDOR", 13},   {"COMPROBANTE", 17},
                {"IMPORTE", 9}, {"COMENTARIOS", 15}, {"Inf. Recepción", 15}};
    else cols = {{"FECHA", 13}, {"COMPROBANTE", 15}, {"CUENTA", 15}, {"NOMBRE", 21}, {"CONCEPTO", 21}, {"IMPORTE", 10}};
    QStringList titulos;
    // The titles are UTF-8 literals; "Nº Int." and "Inf. Recepción" would be garbled if read as
    // Latin-1.
    for (const Col& c : cols) titulos << QString::fromUtf8(c.titulo);
    // This also drops the rows, so the layout has to be set before any are added, and before the
    // widths, since a width needs its column to exist.
    m_modelo->columnas(titulos);
    const QFontMetrics fm(font());
    for (int i = 0; i < int(cols.size()); ++i)
        ListView1->setColumnWidth(i, fm.horizontalAdvance(QString(cols[size_t(i)].ancho, QLatin1Char('X'))));
}

// Empties the list, settles mode and layout, runs the statement and adds the rows in batches. If
// the statement fails or finds nothing, the list is left empty under its titles.
void FrmConsComprobantes::ConsultaCptes() {
    // One load at a time: a "Buscar" while the list fills would add its rows to this one's.
    base::Reentrada guarda(m_consultando);
    if (!guarda) return;
    // A close asked for during the load closes the window once the load is over.
    struct AlTerminar {
        FrmConsComprobantes* f;
        ~AlTerminar() {
            // Reads and clears the request in one step, so a close asked for once is not repeated
            // after a later load.
            if (!std::exchange(f->m_cerrarAlTerminar, false)) return;
            // The close is handed over and not made here: this object is destroyed before guarda,
            // while the load still counts as running, and closeEvent would only put it off again.
            base::Operacion::AlTerminar([g = f] { g->close(); }, f);
        }
    } alTerminar{this};
    m_modelo->limpia();
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_modelo->conMarcas(false);

    // Decoded once per dialog because TC is overwritten with the plain type just below. After
    // "OT/PENDIENTES" a second search would decode "OT" and lose the pending flag.
    if (!m_decodificado) {
        m_modo = DecodificaModo(TC);
        m_decodificado = true;
    }
    TC = m_modo.tipo;
    const QString tipo = TC.trimmed();
    // Only purchase orders can be ticked, several at a time; the other types are chosen by the
    // selected row.
    m_modelo->conMarcas(tipo.compare(QLatin1String("OC"), CI) == 0);
    // The transport mode needs its own layout name, because the plain type does not tell it apart.
    Encolumnar(m_modo.transporte ? QStringLiteral("RM-T") : tipo);
    // The common set-up and look of the suite's windows (the program's icon comes from the
    // application itself).
    util().ConfiguraFormulario(this, false);
    inhouse::gEstacion().AjustaFormulario(this);

    // The texts of the boxes go in as they are, placeholder included. Filtro is passed by
    // reference and may come back changed, so the next search starts from the changed text.
    m_sentencia = ArmaConsultaCptes(m_modo, Filtro, TxtNombre->text(), TxtNumero->text());
    auto& db = data::gBaseDatos();
    ado::RecordsetPtr rs;
    QString sql = m_sentencia.sql;
    if (!db.AbrirRecordset(sql, m_sentencia.parametros, rs) || !rs || rs->Eof()) {
        // A recordset that opened but has no records must still be closed before leaving.
        if (rs && rs->State() == ado::adStateOpen) db.CierraRecordset(rs);
        return;
    }

    // A field the statement does not return leaves its cell empty.
    auto valor = [&](const QString& n) -> QVariant {
        const int i = rs->Fields().indexOf(n);
        return i < 0 ? QVariant() : rs->Fields().Item(i).Value();
    };
    auto texto = [&](const QString& n) { return util().ValorCampo(valor(n)); };
    // An amount as the program's lists show amounts ("1.234,50", never "1234,5"); a value that is
    // no number stays as it came.
    auto importe = [&](const QString& n) {
        const QVariant v = valor(n);
        // Decides by the type of the value, not by its look: a number that arrives as text is
        // shown as it came.
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong: return base::FormatGrouped(v.toDouble(), 2);
        default: return util().ValorCampo(v);
        }
    };
    auto fecha = [&](const QString& n) {
        const QVariant v = valor(n);
        // A missing or blank date gives an empty cell. The formatting below is only for real
        // content, and a value it refuses is shown as raw text.
        if (v.isNull() || !v.isValid() || util().ValorCampo(v).trimmed().isEmpty()) return QString();
        try {
            return base::Format(v, ModGlobal::FmtFecha());
        } catch (const base::VbError&) {
            return util().ValorCampo(v);
        }
    };
    auto marca = [&](const QString& n) {
        // A missing field, a null and a blank text all count as not set, so a type whose statement
        // lacks the field simply never shows that mark.
        const QVariant v = valor(n);
        if (v.isNull() || !v.isValid()) return false;
        const QString t = util().ValorCampo(v).trimmed();
        return !t.isEmpty() && ModGlobal::ValorLogico(t, false);
    };
    const bool compras = en(tipo, {"FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "RMC"});
    const bool asientos = en(tipo, {"NCPE", "NDPR"});
    const int anulado = ObtieneIndiceImagen(QStringLiteral("Anulado"));
    const int aprobado = ObtieneIndiceImagen(QStringLiteral("Aprobado"));

    std::vector<ModeloComprobantes::Fila> lote;
    while (!rs->Eof()) {
        ModeloComprobantes::Fila f;
        try {
            // Tested before the type, since the transport layout replaces the one the plain type
            // would get.
            if (m_modo.transporte) {
                f.celdas = {QString(), texto("IdComprobante"), texto("IdComplemento"), fecha("fecha"),
                            texto("CuentaProveedor")};
            } else if (tipo.compare(QLatin1String("T3"), CI) == 0) {
                // No picture is set, so imagen stays 0. The first cell is the ID, and that is what
                // CmdAceptar_Click returns for this type.
                f.celdas = {texto("ID"),           fecha("fecha"),        texto("IdComprobante"), texto("IdComplemento"),
                            texto("FECHAENVIADO"), texto("FECHARECIBIDO")};
            } else if (compras) {
                // None of these types has a tag of its own, so a row that is not cancelled shows
                // the generic picture.
                f.imagen = marca("anulada") ? anulado : ObtieneIndiceImagen(tipo);
                f.celdas = {fecha("fecha"), texto("IdComprobante"), texto("Cuenta"), texto("Nombre"),
                            QString(),      importe("Importe")};
            } else if (asientos) {
                f.imagen = ObtieneIndiceImagen(tipo);
                // The supplier's name takes a separate look-up for each row, made while the main
                // recordset is still open.
                const QString proveedor =
                    util().ValorCampo(db.DatosTabla(QStringLiteral("VT_PROVEEDORES"), texto("Cuenta").trimmed(),
                                                    QStringLiteral("RAZON_SOCIAL"), QStringLiteral("Codigo"), 8));
                // The voucher number is joined from three fields, without separators, into the
                // second cell.
                f.celdas = {fecha("fecha"),   texto("Sucursal") + texto("Numero") + texto("Letra"),
                            texto("Cuenta"),  proveedor,
                            texto("Detalle"), importe("Importe")};
            } else if (tipo.compare(QLatin1String("PR"), CI) == 0) {
                f.imagen = marca("anulada") ? anulado : ObtieneIndiceImagen(QStringLiteral("PR"));
                f.celdas = {fecha("fecha"), texto("IdComprobante"), texto("Nombre"),
                            QString(),      texto("COMENTARIOS"),   importe("Importe")};
            } else if (tipo.compare(QLatin1String("OC"), CI) == 0) {
                f.imagen = ObtieneIndiceImagen(QStringLiteral("OC"));
                // The last assignment that applies wins: a cancelled order with a guarantee shows
                // the cancelled picture, not "OCG".
                if (marca("Garantia")) f.imagen = ObtieneIndiceImagen(QStringLiteral("OCG"));
                if (marca("anulada")) f.imagen = anulado;
                const QString id = texto("IdComprobante");
                // One more query per row, for the receipt that came from this order. The order's
                // number goes into the condition through LiteralTexto, which makes it an SQL text
                // literal.
                const QString recepcion = util().ValorCampo(db.DatosTabla(
                    QStringLiteral("v_mv_stock"), QStringLiteral("OC"), QStringLiteral("idcomprobante"),
                    QStringLiteral("TC_origen"), 8,
                    QStringLiteral(" TC IN ('IR', '  IR') AND TC_ORIGEN IN ('OC', '  OC') AND IDCOMPROBANTE_ORIGEN =") + data::LiteralTexto(id)));
                // The number sits in the third cell, unlike the other layouts with a voucher
                // number; both the ticked and the selected orders are read from there.
                f.celdas = {fecha("fecha"),
                            texto("Cuenta") + QStringLiteral(" ") + texto("Nombre"),
                            id,
                            importe("Importe"),
                            texto("COMENTARIOS"),
                            recepcion};
            } else {
                f.imagen = ObtieneIndiceImagen(tipo);
                if (marca("anulada")) f.imagen = anulado;
                // Here approval is applied after cancellation, so a row with both marks shows the
                // approved picture.
                if (marca("APROBADO")) f.imagen = aprobado;
                // In the pending list a NP that already has a preparation date also gets the
                // approved picture, whatever its other marks.
                if (m_modo.pendientes && tipo.compare(QLatin1String("NP"), CI) == 0 &&
                    texto("TC").trimmed().compare(QLatin1String("NP"), CI) == 0 && !valor("FechaPreparacion").isNull() &&
                    valor("FechaPreparacion").isValid())
                    f.imagen = aprobado;
                const QVariant grabacion = valor("FechaHora_Grabacion");
                QString primera;
                // The recording time is preferred to the plain date. Its format takes 19
                // characters, which the 20 of this layout's first column can hold.
                if (grabacion.isValid() && !grabacion.isNull() && !util().ValorCampo(grabacion).trimmed().isEmpty())
                    primera = base::Format(grabacion, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
                else primera = fecha("fecha");
                // For the other types of this branch the cell stays empty, and so does the
                // IdComplemento returned on accepting.
                const bool conComplemento = en(tipo, {"OT", "FC", "NP"});
                QString referencia;
                if (en(tipo, {"NP", "FC", "RM"})) {
                    referencia = texto("COMENTARIOS");
                    if (referencia.isEmpty()) referencia = texto("Observaciones");
                    // NP and FC get the highlighted reference; RM takes the same text in the
                    // normal look.
                    f.resaltada = !tipo.startsWith(QLatin1String("RM"), CI);
                }
                f.celdas = {
                    primera,    texto("IdComprobante"), conComplemento ? texto("IdComplemento") : QString(), texto("Nombre"),
                    referencia, importe("Importe")};
            }
        } catch (const base::VbError& e) {
            // A value the list refuses leaves the row with what it has; anything else is the
            // operator's to answer.
            const int r = db.TratamientoErrores(e, {}, QStringLiteral("ConsultarCptes"));
            // Both Retry and Ignore keep the row as far as it got and go on to the next record.
            // Any other answer leaves the loop before the row is added, but the rows already read
            // are still shown and the recordset is closed below.
            if (r != base::vb::Retry && r != base::vb::Ignore) break;
        }
        lote.push_back(std::move(f));
        rs->MoveNext();
        // Adding the batch empties it, so the count starts again. With 450 records, two batches of
        // 200 go in here and the last 50 after the loop.
        if (lote.size() == 200) {
            // The list paints while it fills, a batch of rows at a time.
            m_modelo->agrega(lote);
            // Painted, but the operator's keys and clicks wait for the end of the load.
            base::CedeAlSistema();
        }
    }
    m_modelo->agrega(lote);
    db.CierraRecordset(rs);
}

void FrmConsComprobantes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loads on the first show only, so TC and Filtro must be set before the dialog is shown.
    // Showing it again keeps what it has.
    if (!m_cargado) {
        m_cargado = true;
        ConsultaCptes();
    }
}

void FrmConsComprobantes::closeEvent(QCloseEvent* event) {
    // The load is still on the stack and using this window, so the close is refused and only
    // noted; the end of ConsultaCptes makes it.
    if (m_consultando) {
        m_cerrarAlTerminar = true;
        event->ignore();
        return;
    }
    m_modelo->limpia();
    QDialog::closeEvent(event);
}

void FrmConsComprobantes::CmdBuscar_Click() { ConsultaCptes(); }

void FrmConsComprobantes::CmdAceptar_Click() {
    const QModelIndexList sel =
        ListView1->selectionModel() ? ListView1->selectionModel()->selectedRows() : QModelIndexList();
    const auto& filas = m_modelo->filas();
    if (sel.isEmpty() || sel.first().row() >= int(filas.size())) {
        // Only the number is cleared, since that is what tells the caller nothing was chosen; the
        // other two fields keep their values.
        NroComprobante.clear();
    } else {
        // A reference into the model's rows: the result fields must be filled before limpia()
        // below destroys them.
        const QStringList& c = filas[size_t(sel.first().row())].celdas;
        // Columns count from 1 here: celda(2) reads c[1]. A row cut short by an error gives an
        // empty text.
        auto celda = [&](int i) { return i - 1 < c.size() ? c[i - 1] : QString(); };
        const QString tipo = TC.trimmed();
        // The transport layout also has the number in column 2 and the complement in column 3, so
        // it can share this reading with "RM".
        if (en(tipo, {"OT", "NP", "FC", "RM", "ND", "NC", "NCFP", "OP", "FP", "GF"})) {
            NroComprobante = celda(2);
            IdComplemento = celda(3);
        } else if (en(tipo, {"FCC", "NCC", "LNCC", "NCPE", "NDPR", "NCCP", "NDC", "LNDC", "RMC"})) {
            NroComprobante = celda(2);
            Proveedor = celda(3);
        } else if (tipo.compare(QLatin1String("PR"), CI) == 0) {
            NroComprobante = celda(2);
            IdComplemento = QStringLiteral("0");
        } else if (tipo.compare(QLatin1String("T3"), CI) == 0) {
            NroComprobante = celda(1);
            IdComplemento = QStringLiteral("0");
        } else if (tipo.compare(QLatin1String("OC"), CI) == 0) {
            // Ticked orders take precedence over the selected one and are joined in the list's
            // present order: "A1" and "B2" give "A1,B2". With no tick, the selected row's third
            // column is used.
            QStringList marcadas;
            for (const auto& f : filas)
                if (f.marcada) marcadas << (f.celdas.size() > 2 ? f.celdas[2] : QString());
            NroComprobante = marcadas.isEmpty() ? celda(3) : marcadas.join(QLatin1Char(','));
            IdComplemento = QStringLiteral("0");
        } else {
            NroComprobante = celda(2);
        }
    }
    m_modelo->limpia();
    accept();
}

void FrmConsComprobantes::CmdCancelar_Click() {
    // NroComprobante is left alone, so the caller sees "nothing chosen" only because it cleared
    // the field beforehand.
    m_modelo->limpia();
    reject();
}

void FrmConsComprobantes::ListView1_ColumnClick(int columna) {
    // The first column, which carries the picture and the tick box, does not sort.
    if (columna <= 0) return;
    // The direction is shared by the columns and flips at each click, whichever column is clicked.
    // It starts as ascending, so the first click sorts descending.
    m_orden = m_orden == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_modelo->ordena(columna, m_orden);
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->header()->setSortIndicator(columna, m_orden);
}

void FrmConsComprobantes::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject the dialog on Esc; returning without calling it prevents that.
    if (event->key() == Qt::Key_Escape) return; // Esc does not close this list
    QDialog::keyPressEvent(event);
}

bool FrmConsComprobantes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == TxtNombre || watched == TxtNumero)) {
        auto* caja = static_cast<QLineEdit*>(watched);
        // The selection waits until the focus event has been dealt with, because the box's own
        // handling of focus and mouse would undo it. With the text selected, typing replaces the
        // placeholder.
        base::Operacion::AlTerminar([caja] { caja->setSelection(0, int(caja->text().trimmed().size())); }, caja);
    } else if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Enter walks from the name to the number and on to the search button, and in the list it
        // accepts. Returning true keeps the key from reaching the control and the dialog.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (watched == TxtNombre) {
                TxtNumero->setFocus();
                return true;
            }
            if (watched == TxtNumero) {
                CmdBuscar->setFocus();
                return true;
            }
            if (watched == ListView1) {
                CmdAceptar_Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vouchers
