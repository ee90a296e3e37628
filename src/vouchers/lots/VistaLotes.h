#pragma once
// The grid of the lot windows: a table view over a TablaLotes whose edits go through the table's
// check (a refused value shows its message and the cell keeps its value), whose Enter moves down the
// column being filled, and whose open edit can be committed before an accept reads the table.
#include <QStyledItemDelegate>
#include <QTableView>

namespace vouchers::lotes {

class VistaLotes : public QTableView {
    Q_OBJECT
public:
    explicit VistaLotes(QWidget* parent = nullptr);
    // Commits the cell being edited through the check; false when it was refused (the accept stops).
    bool confirmaEdicion();

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_rechazo = false;
    friend class DelegadoLotes;
};

class DelegadoLotes : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DelegadoLotes(VistaLotes* vista) : QStyledItemDelegate(vista), m_vista(vista) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    VistaLotes* m_vista;
};

} // namespace vouchers::lotes
