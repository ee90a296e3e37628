/*
 * Shows a label list whose first row serves as the entry form for new labels. A key pressed in the
 * list or in a cell editor passes through the event filter to KeyDown, which notes in m_enter
 * whether it was a plain Enter. When the editor closes, EditNotification reads that flag and, on
 * the first row, turns the row into a new label. The key must therefore be noted before the editor
 * closes, and the flag is cleared once used.
 */
#include "calendar/FrmEtiquetas.h"
#include "data/Twips.h"
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calendar {

// Also the mark of an untouched add row: CommitAddRow compares the description with it.
const QString FrmEtiquetas::kPrompt = QStringLiteral("Click aqui para agregar una etiqueta");

namespace {

// Editors of the list report their keys to the window before they handle them.
class Delegado : public QStyledItemDelegate {
public:
    Delegado(QObject* filtro, QObject* parent) : QStyledItemDelegate(parent), m_filtro(filtro) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        // The view creates an editor for each edit, so the filter has to be installed here each
        // time.
        if (w) w->installEventFilter(m_filtro);
        return w;
    }

private:
    QObject* m_filtro;
};

} // namespace

FrmEtiquetas::FrmEtiquetas(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FrmEtiquetas"));
    setWindowTitle(QStringLiteral("Editor de Etiquetas"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(data::TwipsAPixeles(4725), data::TwipsAPixeles(5325));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, data::TwipsAPixeles(1080), 0, 0);
    wndReportControl = new QTreeWidget(this);
    wndReportControl->setObjectName(QStringLiteral("wndReportControl"));
    wndReportControl->setRootIsDecorated(false);
    wndReportControl->setColumnCount(2);
    wndReportControl->setHeaderLabels({QStringLiteral("Descripcion"), QStringLiteral("Color")});
    wndReportControl->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    wndReportControl->setEditTriggers(QAbstractItemView::AllEditTriggers);
    wndReportControl->setItemDelegate(new Delegado(this, wndReportControl));
    wndReportControl->installEventFilter(this);
    l->addWidget(wndReportControl);
    // The add row, kept first.
    auto* fila = new QTreeWidgetItem(wndReportControl, {QString(), QString()});
    // A tree item is not editable by default, and the edit triggers set above would have no effect
    // on it.
    fila->setFlags(fila->flags() | Qt::ItemIsEditable);
    QFont f = fila->font(0);
    f.setItalic(true);
    fila->setFont(0, f);
    SetAddRowText(true);
    // Connected after setItemDelegate, so that itemDelegate() is the delegate made above. On Enter
    // the delegate commits the text before it emits closeEditor, so the row already holds what was
    // typed.
    connect(wndReportControl->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { EditNotification(wndReportControl->currentItem()); });
}

QTreeWidgetItem* FrmEtiquetas::FilaAgregar() const { return wndReportControl->topLevelItem(0); }

void FrmEtiquetas::SetAddRowText(bool mostrarPrompt) {
    QTreeWidgetItem* fila = FilaAgregar();
    fila->setText(0, mostrarPrompt ? kPrompt : QString());
    // The colour cell goes back to this text whether or not the prompt is shown.
    fila->setText(1, QStringLiteral("d"));
}

QColor FrmEtiquetas::ColorDeTexto(const QString& texto, int indice) {
    static const QHash<QString, QColor> nombres = {
        {QStringLiteral("rojo"), QColor(255, 148, 132)},    {QStringLiteral("azul"), QColor(132, 156, 231)},
        {QStringLiteral("verde"), QColor(165, 222, 99)},    {QStringLiteral("amarillo"), QColor(255, 239, 156)},
        {QStringLiteral("naranja"), QColor(255, 198, 132)}, {QStringLiteral("violeta"), QColor(189, 173, 239)},
        {QStringLiteral("celeste"), QColor(173, 231, 231)}, {QStringLiteral("gris"), QColor(206, 206, 206)},
        {QStringLiteral("rosa"), QColor(255, 182, 210)},    {QStringLiteral("marron"), QColor(206, 170, 130)},
    };
    const QString t = texto.trimmed().toLower();
    // Case and outer blanks do not count, and this table comes before Qt's own colour names.
    if (nombres.contains(t)) return nombres.value(t);
    // A single character, such as the d of the add row, is not tried as a colour and goes on to
    // the fixed set.
    if (t.size() > 1) {
        QColor c(t);
        if (c.isValid()) return c;
    }
    static const QColor juego[] = {QColor(255, 170, 120), QColor(120, 200, 255), QColor(180, 230, 120),
                                   QColor(230, 150, 230), QColor(250, 220, 110), QColor(150, 220, 200)};
    // Index 8 gives 8 % 6 = 2, the third colour.
    return juego[qAbs(indice) % 6];
}

void FrmEtiquetas::AddTask(const QString& descripcion, const QString& color) {
    auto* fila = new QTreeWidgetItem(wndReportControl, {descripcion, color});
    fila->setFlags(fila->flags() | Qt::ItemIsEditable);
    // The new row is already in the list and the add row counts too, so the first label passes 2.
    // Labels added one after another without a known colour thus get different swatches.
    fila->setBackground(1, ColorDeTexto(color, wndReportControl->topLevelItemCount()));
}

void FrmEtiquetas::CommitAddRow() {
    QTreeWidgetItem* fila = FilaAgregar();
    const QString descripcion = fila->text(0);
    // While the prompt is still there the row is left alone, so a colour typed first waits for its
    // description.
    if (descripcion != kPrompt) {
        AddTask(descripcion, fila->text(1));
        SetAddRowText(true);
    }
    m_enter = false;
}

void FrmEtiquetas::KeyDown(int keyCode, Qt::KeyboardModifiers shift) {
    // Any other key, or Enter with one of these modifiers, clears the flag again.
    m_enter = keyCode == 13 && (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

void FrmEtiquetas::EditNotification(QTreeWidgetItem* item) {
    // An editor closed without a plain Enter adds no label; the text stays in the row.
    if (!m_enter) return;
    if (item == FilaAgregar()) CommitAddRow();
    else m_enter = false; // Enter on a label row changes nothing
}

bool FrmEtiquetas::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Return and the keypad's Enter both become 13. The filter only watches: the event goes on
        // to the base class and is not swallowed here.
        KeyDown(enter ? 13 : k->key(), k->modifiers() & ~Qt::KeypadModifier);
    }
    return QWidget::eventFilter(o, e);
}

} // namespace calendar
