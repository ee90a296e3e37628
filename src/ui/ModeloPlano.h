#pragma once
// One table model over any list or grid: the rows of a flat model as they are, the rows of a tree
// (a hierarchical grid's bands) one after the other, each parent before its children. The export
// and the printing of lists read every kind of list through it.
#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <vector>

namespace ui {

class ModeloPlano : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloPlano(QAbstractItemModel* fuente, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The source index of a cell.
    QModelIndex fuente(int fila, int columna) const;
    // The depth of a row (0 for top-level rows).
    int nivel(int fila) const;

private:
    void reconstruye();
    void agrega(const QModelIndex& padre, int nivel);

    QPointer<QAbstractItemModel> m_fuente;
    bool m_plano = true; // the source has no children: rows map one to one
    std::vector<QPersistentModelIndex> m_filas;
    std::vector<int> m_niveles;
};

} // namespace ui
