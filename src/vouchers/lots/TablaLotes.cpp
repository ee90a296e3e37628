/*
 * Holds the grid of the lot windows as a Qt table model, together with the helpers that read, show
 * and compare quantities. What the operator types comes in through setData, which asks the valida
 * callback, stores the value with setTexto and then calls editada. Program code writes with
 * setTexto and setNumero directly, which skip both callbacks but still notify the views. define
 * has to come before rows are added, because it sets the column count and discards the rows.
 */
#include "vouchers/lots/TablaLotes.h"

#include "base/Runtime.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QRegularExpression>
#include <cmath>

namespace vouchers::lotes {

double LeeCantidad(const QString& texto) { return inhouse::gUtil().ValorDoble(texto.trimmed()); }

bool EsCantidad(const QString& texto) {
    // Tests the shape only: a digit must come first after the optional minus. "-3" and "1.234,5"
    // pass, while ",5" and "5 u" do not.
    static const QRegularExpression re(QStringLiteral("^\\s*-?\\s*[0-9][0-9.,]*\\s*$"));
    return texto.trimmed().isEmpty() || re.match(texto).hasMatch();
}

// Rounding first keeps binary remainders out of the text, so 0.1 + 0.2 shows as three tenths.
QString TextoCantidad(double valor) { return base::CStr(double(Fijo4(valor)) / 10000.0); }

qint64 Fijo4(double valor) { return std::llround(valor * 10000.0); }

TablaLotes::TablaLotes(QObject* parent) : QAbstractTableModel(parent) {}

void TablaLotes::define(const QStringList& titulos, QList<bool> numericas) {
    beginResetModel();
    m_titulos = titulos;
    while (numericas.size() < titulos.size()) numericas << false;
    m_numericas = numericas;
    m_celdas.clear();
    endResetModel();
}

void TablaLotes::limpia() {
    beginResetModel();
    m_celdas.clear();
    endResetModel();
}

void TablaLotes::setTitulo(int c, const QString& t) {
    if (c < 0 || c >= m_titulos.size()) return;
    m_titulos[c] = t;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

int TablaLotes::agregaFila() {
    const int f = filas();
    beginInsertRows({}, f, f);
    QList<QVariant> fila;
    // Cells start as invalid variants, which texto shows as empty.
    for (int c = 0; c < columnas(); ++c) fila << QVariant();
    m_celdas << fila;
    endInsertRows();
    return f;
}

QString TablaLotes::texto(int f, int c) const {
    if (f < 0 || f >= filas() || c < 0 || c >= columnas()) return {};
    const QVariant& v = m_celdas[f][c];
    if (v.typeId() == QMetaType::Double) return TextoCantidad(v.toDouble());
    return v.toString();
}

double TablaLotes::numero(int f, int c) const {
    if (f < 0 || f >= filas() || c < 0 || c >= columnas()) return 0;
    const QVariant& v = m_celdas[f][c];
    return v.typeId() == QMetaType::Double ? v.toDouble() : LeeCantidad(v.toString());
}

void TablaLotes::setTexto(int f, int c, const QString& t) {
    if (f < 0 || f >= filas() || c < 0 || c >= columnas()) return;
    // An empty text stays a text even in a numeric column, so vacia can tell a blank cell from one
    // holding 0.
    if (m_numericas.value(c) && !t.trimmed().isEmpty()) m_celdas[f][c] = LeeCantidad(t);
    else m_celdas[f][c] = t;
    emit dataChanged(index(f, c), index(f, c));
}

void TablaLotes::setNumero(int f, int c, double v) {
    if (f < 0 || f >= filas() || c < 0 || c >= columnas()) return;
    m_celdas[f][c] = v;
    emit dataChanged(index(f, c), index(f, c));
}

int TablaLotes::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : filas(); }
int TablaLotes::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnas(); }

QVariant TablaLotes::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The editor receives the same text the cell shows, so an unchanged edit is read back through
    // the same number reader.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return texto(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && m_numericas.value(index.column()))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool TablaLotes::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !editables.contains(index.column())) return false;
    const QString t = value.toString();
    // The check runs before anything is stored, and editada runs after, so it already finds the
    // new value in the table. A column that is not editable is refused earlier and leaves
    // ultimoRechazo untouched.
    ultimoRechazo = valida ? valida(index.row(), index.column(), t) : QString();
    if (!ultimoRechazo.isEmpty()) return false;
    setTexto(index.row(), index.column(), t.trimmed());
    if (editada) editada(index.row(), index.column());
    return true;
}

Qt::ItemFlags TablaLotes::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editables.contains(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

QVariant TablaLotes::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) return m_titulos.value(section);
    return section + 1;
}

Destino TeclaArriba(int fila, int col) { return {fila > 0 ? fila - 1 : fila, col}; }

Destino TeclaAbajo(int fila, int col, int filas) {
    if (fila + 1 < filas) return {fila + 1, 0};
    return {fila, col};
}

} // namespace vouchers::lotes
