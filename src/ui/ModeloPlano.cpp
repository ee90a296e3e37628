/*
 * Presents a list or a tree as one flat table by forwarding each cell request to the source model.
 * reconstruye decides between two modes: a flat source is addressed directly by row number, while
 * a tree is first walked into m_filas and m_niveles, two vectors that run in parallel. Structural
 * changes in the source rebuild this state inside a model reset.
 */
#include "ui/ModeloPlano.h"

namespace ui {

ModeloPlano::ModeloPlano(QAbstractItemModel* fuente, QObject* parent) : QAbstractTableModel(parent), m_fuente(fuente) {
    reconstruye();
    if (fuente) {
        // The rebuild must sit between the begin and end calls, so that views drop their old
        // indexes before the rows change. A reset also clears a view's selection.
        auto rehacer = [this] {
            beginResetModel();
            reconstruye();
            endResetModel();
        };
        connect(fuente, &QAbstractItemModel::modelReset, this, rehacer);
        connect(fuente, &QAbstractItemModel::rowsInserted, this, rehacer);
        connect(fuente, &QAbstractItemModel::rowsRemoved, this, rehacer);
        connect(fuente, &QAbstractItemModel::rowsMoved, this, rehacer);
        connect(fuente, &QAbstractItemModel::layoutChanged, this, rehacer);
        connect(fuente, &QAbstractItemModel::columnsInserted, this, rehacer);
        connect(fuente, &QAbstractItemModel::columnsRemoved, this, rehacer);
        connect(fuente, &QAbstractItemModel::dataChanged, this,
                [this] { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); });
    }
}

void ModeloPlano::reconstruye() {
    m_filas.clear();
    m_niveles.clear();
    m_plano = true;
    if (!m_fuente) return;
    // A flat source (no row has children) needs no row table: 100,000 rows stay cheap.
    const int n = m_fuente->rowCount();
    for (int r = 0; r < n; ++r) {
        if (m_fuente->hasChildren(m_fuente->index(r, 0))) {
            m_plano = false;
            break;
        }
    }
    if (m_plano) return;
    agrega(QModelIndex(), 0);
}

// Parents are added before their children: A with children A1 and A2, followed by B, gives rows A,
// A1, A2, B with levels 0, 1, 1, 0.
void ModeloPlano::agrega(const QModelIndex& padre, int nivel) {
    const int n = m_fuente->rowCount(padre);
    for (int r = 0; r < n; ++r) {
        const QModelIndex i = m_fuente->index(r, 0, padre);
        m_filas.emplace_back(i);
        m_niveles.push_back(nivel);
        if (m_fuente->hasChildren(i)) agrega(i, nivel + 1);
    }
}

int ModeloPlano::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_fuente) return 0;
    return m_plano ? m_fuente->rowCount() : int(m_filas.size());
}

int ModeloPlano::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_fuente) return 0;
    // The top level's column count applies to the whole table, so further columns in a child band
    // are not shown.
    return m_fuente->columnCount();
}

QModelIndex ModeloPlano::fuente(int fila, int columna) const {
    if (!m_fuente) return {};
    if (m_plano) return m_fuente->index(fila, columna);
    if (fila < 0 || size_t(fila) >= m_filas.size()) return {};
    // Column 0 is what was stored; the requested column is reached as its sibling.
    const QModelIndex i = m_filas[size_t(fila)];
    return i.siblingAtColumn(columna);
}

int ModeloPlano::nivel(int fila) const {
    if (m_plano || fila < 0 || size_t(fila) >= m_niveles.size()) return 0;
    return m_niveles[size_t(fila)];
}

QVariant ModeloPlano::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // An invalid source index answers with an empty QVariant, so a cell missing from a band reads
    // as blank.
    return fuente(index.row(), index.column()).data(role);
}

QVariant ModeloPlano::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_fuente) return {};
    return m_fuente->headerData(section, orientation, role);
}

} // namespace ui
