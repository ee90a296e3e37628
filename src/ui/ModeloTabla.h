#pragma once
// A table model whose rows move as a whole (a sort, rows placed between others): the current row
// and the selection follow their rows, not the row numbers.
#include <QAbstractTableModel>
#include <vector>

namespace ui {

class ModeloTabla : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    // Row r of before is row nuevaFila[r] now (a row beyond the vector is gone). Call between
    // layoutAboutToBeChanged and layoutChanged, once the rows stand in their new places.
    void MuevePersistentes(const std::vector<int>& nuevaFila) {
        const QModelIndexList viejos = persistentIndexList();
        QModelIndexList nuevos;
        nuevos.reserve(viejos.size());
        for (const QModelIndex& ix : viejos)
            nuevos << (ix.row() >= 0 && size_t(ix.row()) < nuevaFila.size()
                           ? index(nuevaFila[size_t(ix.row())], ix.column())
                           : QModelIndex());
        changePersistentIndexList(viejos, nuevos);
    }
};

} // namespace ui
