/*
 * Couples a table view with its delegate so that keys, commits and refusals follow one path. The
 * delegate's event filter hands Enter, Up and Down from an open editor to teclaEnEditor, which
 * calls confirmaEdicion; that sends the text through commitData to setModelData, and a refusal by
 * the model comes back in m_rechazo. The cursor moves, or the accept callback runs, only after the
 * commit went through.
 */
#include "vouchers/lots/VistaLotes.h"

#include "base/Dialogs.h"
#include "vouchers/lots/TablaLotes.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace vouchers::lotes {

VistaLotes::VistaLotes(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new DelegadoLotes(this));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

bool VistaLotes::confirmaEdicion() {
    if (state() != QAbstractItemView::EditingState) return true;
    QWidget* foco = nullptr;
    // Of several visible line edits the last one found is taken; with none there is nothing to
    // commit and the answer is true.
    for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && qobject_cast<QLineEdit*>(w)) foco = w;
    if (!foco) return true;
    // Cleared before the commit because commitData returns nothing and setModelData only sets the
    // flag: a leftover true would refuse the next good value.
    m_rechazo = false;
    commitData(foco);
    if (m_rechazo) return false;
    QTableView::closeEditor(foco, QAbstractItemDelegate::NoHint);
    return true;
}

void VistaLotes::va(const Destino& d) {
    if (d.aceptar) {
        if (alBotonAceptar) alBotonAceptar();
        return;
    }
    // With 5 rows only 0 to 4 are accepted; any other row leaves the cursor where it is.
    if (!model() || d.fila < 0 || d.fila >= model()->rowCount()) return;
    // A hidden column cannot hold the cursor: the row moves, the column stays.
    const int col = isColumnHidden(d.col) ? currentIndex().column() : d.col;
    setCurrentIndex(model()->index(d.fila, col));
}

void VistaLotes::teclaEnEditor(int tecla) {
    const QModelIndex i = currentIndex();
    if (!confirmaEdicion() || !i.isValid()) return; // refused: the editor stays open with its text
    // The view takes the focus back from the closed editor, so the next key arrives here.
    setFocus();
    if (tecla == Qt::Key_Up) va(TeclaArriba(i.row(), i.column()));
    else if (tecla == Qt::Key_Down) va(TeclaAbajo(i.row(), i.column(), model()->rowCount()));
    else if (teclaEnter) va(teclaEnter(i.row(), i.column()));
}

void VistaLotes::keyPressEvent(QKeyEvent* e) {
    // Enter on a cell opens its editor with the cell's text, as any key that types would.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        const QModelIndex i = currentIndex();
        if (i.isValid()) edit(i);
        return;
    }
    QTableView::keyPressEvent(e);
}

bool DelegadoLotes::eventFilter(QObject* editor, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
            m_vista->teclaEnEditor(tecla);
            // Consumed even after a refusal: on Enter the base delegate would otherwise commit and
            // close the editor itself.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

QWidget* DelegadoLotes::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* le = qobject_cast<QLineEdit*>(w)) le->setMaxLength(25);
    return w;
}

void DelegadoLotes::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* le = qobject_cast<QLineEdit*>(editor);
    if (!le) return QStyledItemDelegate::setModelData(editor, model, index);
    if (!model->setData(index, le->text(), Qt::EditRole)) {
        auto* tabla = qobject_cast<TablaLotes*>(model);
        if (tabla && !tabla->ultimoRechazo.isEmpty()) {
            // Set only when the table gives a message; a plain false lets confirmaEdicion close
            // the editor.
            m_vista->m_rechazo = true;
            base::MsgBox(tabla->ultimoRechazo, base::vb::Critical, QStringLiteral("Aviso al Operador"));
        }
    }
}

} // namespace vouchers::lotes
