/*
 * Holds the texts, widths, alignments and cell colours of a voucher grid and serves them to a Qt
 * table view. Grid row 0 holds the captions, so grid row n is model row n - 1 and the captions go
 * out as the horizontal header. Text changes signal the view at once, whereas widths and font size
 * are only stored until Refresh or a model reset makes the view read them again. Colours are set
 * at the current cell, so setRow and setCol come before them.
 */
#include "vouchers/grids/GrillaCpte.h"
#include "data/Configuracion.h"

#include "base/VbError.h"
#include "data/Twips.h"

#include <QColor>
#include <QHeaderView>
#include <QTableView>

namespace vouchers {

namespace {

constexpr double kAnchoInicial = 1000; // twips of a column the layout never set

// Packs a cell into one key with the row in the upper 32 bits, so that shifting right by 32 gives
// the row back: row 2, column 5 is 8589934597. The unsigned cast keeps the column's bits out of
// the row half.
qint64 clave(qint32 fila, qint32 columna) { return (qint64(fila) << 32) | quint32(columna); }

Qt::Alignment alineacionQt(int a) {
    // The flex grid's column alignments: 0-2 left, 3-5 centre, 6-8 right (top, centre, bottom).
    Qt::Alignment h = a >= 6 && a <= 8 ? Qt::AlignRight : (a >= 3 && a <= 5 ? Qt::AlignHCenter : Qt::AlignLeft);
    return h | Qt::AlignVCenter;
}

} // namespace

GrillaCpte::GrillaCpte(QObject* parent) : QAbstractTableModel(parent) {
    // Columns come first because setRows fills each new row to the current column count.
    setCols(2);
    setRows(2);
}

// Guards the cell and column accessors, throwing the Visual Basic subscript error instead of
// reading past a list. The column methods pass row 0, which exists in every grid because setRows
// keeps at least one row.
void GrillaCpte::exige(qint32 fila, qint32 columna) const {
    if (fila < 0 || fila >= Rows() || columna < 0 || columna >= m_cols)
        throw base::VbError(base::err::SubscriptOutOfRange, QStringLiteral("Subíndice fuera del intervalo"),
                            QStringLiteral("GrillaCpte"));
}

void GrillaCpte::setRows(qint32 filas) {
    // The caption row cannot be removed: setRows(0) leaves one row, and the view then shows no
    // data rows.
    filas = qMax(filas, 1);
    beginResetModel();
    while (m_texto.size() > filas) m_texto.removeLast();
    // Removed rows take their cell colours with them: a row added later starts plain.
    for (auto* colores : {&m_colores, &m_coloresLetra})
        colores->removeIf([filas](const QHash<qint64, qint32>::iterator& it) { return (it.key() >> 32) >= filas; });
    while (m_texto.size() < filas) {
        QStringList fila;
        for (int c = 0; c < m_cols; ++c) fila << QString();
        m_texto << fila;
    }
    // The current cell is pulled back into the grid, so a colour set next does not land on a
    // removed row.
    m_fila = qMin(m_fila, filas - 1);
    endResetModel();
}

// Surviving columns keep their text, width and alignment. The rows and both column lists must all
// end up as long as m_cols, since data() reads them without a range check.
void GrillaCpte::setCols(qint32 columnas) {
    columnas = qMax(columnas, 1);
    beginResetModel();
    for (auto& fila : m_texto) {
        while (fila.size() > columnas) fila.removeLast();
        while (fila.size() < columnas) fila << QString();
    }
    while (m_anchos.size() > columnas) m_anchos.removeLast();
    while (m_anchos.size() < columnas) m_anchos << kAnchoInicial;
    while (m_alineaciones.size() > columnas) m_alineaciones.removeLast();
    while (m_alineaciones.size() < columnas) m_alineaciones << 0;
    m_cols = columnas;
    m_col = qMin(m_col, columnas - 1);
    endResetModel();
}

QString GrillaCpte::TextMatrix(qint32 fila, qint32 columna) const {
    exige(fila, columna);
    return m_texto[fila][columna];
}

void GrillaCpte::setTextMatrix(qint32 fila, qint32 columna, const QString& texto) {
    exige(fila, columna);
    m_texto[fila][columna] = texto;
    // Row 0 is not a model row, so a caption change has to be announced as a header change; an
    // index for it would have row -1.
    if (fila == 0) emit headerDataChanged(Qt::Horizontal, columna, columna);
    else emit dataChanged(index(fila - 1, columna), index(fila - 1, columna));
}

// Captions are emptied along with the data, so a layout has to write them again. Row and column
// counts, widths and alignments stay.
void GrillaCpte::Clear() {
    beginResetModel();
    for (auto& fila : m_texto)
        for (auto& t : fila) t.clear();
    endResetModel();
}

double GrillaCpte::ColWidth(qint32 columna) const {
    exige(0, columna);
    return m_anchos[columna];
}

void GrillaCpte::setColWidth(qint32 columna, double twips) {
    exige(0, columna);
    // A negative width becomes 0, which a bound view treats as hidden.
    m_anchos[columna] = qMax(0.0, twips);
}

int GrillaCpte::ColAlignment(qint32 columna) const {
    exige(0, columna);
    return m_alineaciones[columna];
}

void GrillaCpte::setColAlignment(qint32 columna, int alineacion) {
    exige(0, columna);
    m_alineaciones[columna] = alineacion;
}

void GrillaCpte::setRow(qint32 fila) {
    exige(fila, 0);
    m_fila = fila;
}

void GrillaCpte::setCol(qint32 columna) {
    exige(0, columna);
    m_col = columna;
}

void GrillaCpte::setCellBackColor(qint32 color) {
    // The mask keeps 24 bits, so a stored colour is never negative and -1 stays free to mean "no
    // colour". Row 0 can hold a colour too, but it has no model index to signal.
    m_colores.insert(clave(m_fila, m_col), color & 0xFFFFFF);
    if (m_fila > 0) emit dataChanged(index(m_fila - 1, m_col), index(m_fila - 1, m_col), {Qt::BackgroundRole});
}

qint32 GrillaCpte::ColorCelda(qint32 fila, qint32 columna) const { return m_colores.value(clave(fila, columna), -1); }

void GrillaCpte::setCellForeColor(qint32 color) {
    m_coloresLetra.insert(clave(m_fila, m_col), color & 0xFFFFFF);
    if (m_fila > 0) emit dataChanged(index(m_fila - 1, m_col), index(m_fila - 1, m_col), {Qt::ForegroundRole});
}

qint32 GrillaCpte::ColorLetraCelda(qint32 fila, qint32 columna) const {
    return m_coloresLetra.value(clave(fila, columna), -1);
}

void GrillaCpte::LimpiaColoresFila(qint32 fila) {
    bool hubo = false;
    // The |= does not short-circuit, so the second map is cleaned even when the first one had
    // entries. The view is told only if something was removed and the row is one it shows.
    for (auto* colores : {&m_colores, &m_coloresLetra})
        hubo |= colores->removeIf([fila](const QHash<qint64, qint32>::iterator& it) { return (it.key() >> 32) == fila; }) > 0;
    if (hubo && fila > 0 && fila < Rows())
        emit dataChanged(index(fila - 1, 0), index(fila - 1, m_cols - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void GrillaCpte::setFontSize(double puntos) { m_tamanoFuente = puntos; }

void GrillaCpte::Refresh() { emit disposicionCambiada(); }

// One less than the grid's rows because of the captions. A valid parent gets 0, as a table has no
// child rows.
int GrillaCpte::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows() - 1; }
int GrillaCpte::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant GrillaCpte::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int fila = index.row() + 1, col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return m_texto[fila][col];
    case Qt::BackgroundRole: {
        const qint32 c = ColorCelda(fila, col);
        // An empty variant leaves the view to paint with its own palette.
        return c < 0 ? QVariant() : QVariant(data::ColorWindows(c));
    }
    case Qt::ForegroundRole: {
        const qint32 c = ColorLetraCelda(fila, col);
        return c < 0 ? QVariant() : QVariant(data::ColorWindows(c));
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(alineacionQt(m_alineaciones[col]));
    default: return {};
    }
}

bool GrillaCpte::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // Goes through setTextMatrix, so an edit coming from a view sends the same change signal as
    // one made in code.
    setTextMatrix(index.row() + 1, index.column(), value.toString());
    return true;
}

Qt::ItemFlags GrillaCpte::flags(const QModelIndex& index) const {
    // Cells are not marked editable, so the view opens no editor of its own over them.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant GrillaCpte::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) return section >= 0 && section < m_cols ? m_texto[0][section] : QVariant();
    // The row label equals the grid row number, because the first data row is model row 0 and grid
    // row 1.
    return section + 1;
}

void EnlazaVista(QTableView* vista, GrillaCpte* grilla) {
    vista->setModel(grilla);
    // A column of zero width is hidden rather than narrowed, and one that gets a width again is
    // shown before it is sized. Widths are converted from twips to pixels only here.
    auto aplica = [vista, grilla] {
        QFont f = vista->font();
        f.setPointSizeF(grilla->FontSize());
        vista->setFont(f);
        for (int c = 0; c < grilla->Cols(); ++c) {
            const double w = grilla->ColWidth(c);
            vista->setColumnHidden(c, w <= 0);
            if (w > 0) vista->setColumnWidth(c, data::TwipsAPixeles(w));
        }
    };
    // The view is the context object, so the connections end with it and the lambda cannot run on
    // a deleted view.
    QObject::connect(grilla, &GrillaCpte::disposicionCambiada, vista, aplica);
    QObject::connect(grilla, &QAbstractItemModel::modelReset, vista, aplica);
    // Applied once now, since the grid may have been laid out before the view was bound and no
    // signal would follow.
    aplica();
}

} // namespace vouchers
