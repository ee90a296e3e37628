#pragma once
// The grid of the lot windows: a table view over a TablaLotes whose edits go through the table's
// check (a refused value shows its message and the cell keeps its value), and whose open edit can
// be committed before an accept reads the table. Enter on a cell opens its editor; Enter, Up and
// Down in the editor commit the value and move the cursor as the window says (a refused value keeps
// the editor open).
#include "vouchers/lots/TablaLotes.h"

#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

namespace vouchers::lotes {

class VistaLotes : public QTableView {
    Q_OBJECT
public:
    explicit VistaLotes(QWidget* parent = nullptr);
    // Commits the cell being edited through the check; false when it was refused (the accept stops).
    bool confirmaEdicion();

    // The window's rule for Enter on a cell (empty: the cursor stays).
    std::function<Destino(int fila, int col)> teclaEnter;
    // Enter from the last row of the window whose rule ends on its accept button.
    std::function<void()> alBotonAceptar;
    // A confirming key (Enter, Up, Down) pressed in the editor.
    void teclaEnEditor(int tecla);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_rechazo = false;
    void va(const Destino& d);
    friend class DelegadoLotes;
};

class DelegadoLotes : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DelegadoLotes(VistaLotes* vista) : QStyledItemDelegate(vista), m_vista(vista) {}
    bool eventFilter(QObject* editor, QEvent* event) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    VistaLotes* m_vista;
};

} // namespace vouchers::lotes
