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
    for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && qobject_cast<QLineEdit*>(w)) foco = w;
    if (!foco) return true;
    m_rechazo = false;
    commitData(foco);
    if (m_rechazo) return false;
    QTableView::closeEditor(foco, QAbstractItemDelegate::NoHint);
    return true;
}

void VistaLotes::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache && !m_rechazo) {
        // Enter walks down the column being filled.
        const QModelIndex i = currentIndex();
        if (i.isValid() && i.row() + 1 < model()->rowCount()) setCurrentIndex(i.siblingAtRow(i.row() + 1));
    }
    m_rechazo = false;
}

void VistaLotes::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        const QModelIndex i = currentIndex();
        if (i.isValid() && i.row() + 1 < model()->rowCount()) setCurrentIndex(i.siblingAtRow(i.row() + 1));
        return;
    }
    QTableView::keyPressEvent(e);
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
            m_vista->m_rechazo = true;
            base::MsgBox(tabla->ultimoRechazo, base::vb::Critical, QStringLiteral("Aviso al Operador"));
        }
    }
}

} // namespace vouchers::lotes
