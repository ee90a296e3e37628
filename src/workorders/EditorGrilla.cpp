/*
 * Lets one reusable line edit act as the editor of a whole grid. The event filter watches both
 * widgets: keys on the grid open the box through MsflexGridEdt, and keys in the box are checked,
 * translated to codes and passed to EditKeyCode, which commits or drops the text and moves the
 * current cell. The box text reaches the model by Confirma or, when the current cell changes under
 * an open box, by the handler connected in the constructor. Whether the box is visible is the
 * shared state that tells if an edit is pending, so hiding it ends the edit.
 */
#include "workorders/EditorGrilla.h"
#include "base/Cede.h"

#include "base/Dialogs.h"
#include "platform/inhouse/CamposFormulario.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace workorders {

namespace {
// The last column Enter steps through; from here it goes down a row instead of right.
constexpr int kUltimaColumna = 3;
} // namespace

EditorGrilla::EditorGrilla(QTableView* grilla, QStandardItemModel* modelo, QPushButton* aceptar,
                           std::function<bool(QLineEdit*)> valida)
    : QObject(grilla), m_grilla(grilla), m_modelo(modelo), m_aceptar(aceptar), m_valida(std::move(valida)) {
    // Child of the viewport, so visualRect can be used as its geometry without translation, and it
    // is destroyed with the grid.
    TxtEdit = new QLineEdit(grilla->viewport());
    TxtEdit->setObjectName(QStringLiteral("TxtEdit"));
    TxtEdit->setFrame(false);
    TxtEdit->hide();
    TxtEdit->installEventFilter(this);
    // The box is the grid's only editor.
    m_grilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grilla->installEventFilter(this);
    // The grid must already have its model here: the selection model comes with it, and a later
    // setModel would replace it and leave this connection on the old one.
    connect(m_grilla->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex& anterior) {
                // Leaving a cell commits to the cell that was being edited.
                if (!TxtEdit->isVisible() || !anterior.isValid()) return;
                if (QStandardItem* it = m_modelo->item(anterior.row(), anterior.column())) it->setText(TxtEdit->text());
                TxtEdit->hide();
            });
}

// Resets all three settings before the column's own, because the same box serves every column and
// would otherwise carry the date tag and length into the next cell.
void EditorGrilla::Text_Propiedades(QLineEdit* caja, int columna) {
    caja->setProperty("DataField", QString());
    caja->setMaxLength(25);
    caja->setProperty("Tag", QString());
    if (columna == 2) {
        caja->setProperty("DataField", QStringLiteral("Fecha"));
        caja->setMaxLength(10);
        caja->setProperty("Tag", QStringLiteral("Fecha"));
    } else if (columna == 3) {
        caja->setProperty("DataField", QStringLiteral("Repeticion"));
        caja->setMaxLength(32767);
    }
}

void EditorGrilla::MsflexGridEdt(int caracter) {
    const QModelIndex i = m_grilla->currentIndex();
    if (!i.isValid() || i.column() <= 1) return;
    QStandardItem* orden = m_modelo->item(i.row(), 1);
    // Only an occurrence whose order is "0" lets its date be edited; "1523" or a missing item
    // brings the message. Column 3 is not subject to this test.
    if (i.column() == 2 && (!orden || orden->text().trimmed() != QLatin1String("0"))) {
        base::MsgBox(
            QStringLiteral("No se puede cambiar la fecha de un cronograma con orden generado, deberá editar la Orden"),
            base::vb::Information, QStringLiteral("Aviso al operador!"));
        return;
    }
    // Comes before setText, since QLineEdit cuts its text to the maximum length in force.
    Text_Propiedades(TxtEdit, i.column());
    QStandardItem* celda = m_modelo->item(i.row(), i.column());
    // Control codes and the space (Enter 13, Backspace 8, space 32) open the box with the cell's
    // present text; a printable character such as "5" (53) replaces it and becomes the first one
    // typed.
    if (caracter >= 0 && caracter <= 32) TxtEdit->setText(celda ? celda->text() : QString());
    else TxtEdit->setText(QString(QChar(caracter)));
    TxtEdit->setCursorPosition(int(TxtEdit->text().size()));
    // Scrolling first matters: visualRect depends on the scroll position.
    m_grilla->scrollTo(i);
    TxtEdit->setGeometry(m_grilla->visualRect(i));
    TxtEdit->show();
    TxtEdit->setFocus();
}

// Writes to the current cell, so it has to run before the current index moves. With the box hidden
// it does nothing, which makes repeated calls harmless.
void EditorGrilla::Confirma() {
    if (!TxtEdit->isVisible()) return;
    const QModelIndex i = m_grilla->currentIndex();
    if (QStandardItem* it = i.isValid() ? m_modelo->item(i.row(), i.column()) : nullptr) it->setText(TxtEdit->text());
    TxtEdit->hide();
}

void EditorGrilla::bajaSiHaceFalta() {
    const QModelIndex i = m_grilla->currentIndex();
    if (i.isValid()) m_grilla->scrollTo(i);
}

void EditorGrilla::EditKeyCode(int codigoTecla) {
    const QModelIndex i = m_grilla->currentIndex();
    const int ultima = m_modelo->rowCount() - 1;
    auto mueve = [this](int fila, int columna) { m_grilla->setCurrentIndex(m_modelo->index(fila, columna)); };
    switch (codigoTecla) {
    case 13:
        // Giving the grid the focus normally commits already, through FocusIn in eventFilter; the
        // explicit Confirma covers the case where that event does not come.
        m_grilla->setFocus();
        Confirma();
        base::CedeAlSistema();
        if (!i.isValid()) break;
        if (i.column() != kUltimaColumna) {
            // The generation grid has more columns than the ones Enter steps through; from its last
            // one there is nowhere to go, so the cell stays.
            if (i.column() + 1 < m_modelo->columnCount()) mueve(i.row(), i.column() + 1);
        } else if (i.row() < ultima) {
            // With three rows, Enter in column 3 of row 0 goes to column 3 of row 1; in row 2, the
            // last, it goes to the accept button, if one was given.
            mueve(i.row() + 1, i.column());
        } else if (m_aceptar) {
            m_aceptar->setFocus();
        }
        break;
    case 27:
        // Hidden before the focus returns, so the grid's FocusIn finds no open box and the cell
        // keeps its old text.
        TxtEdit->hide();
        m_grilla->setFocus();
        break;
    case 38:
        m_grilla->setFocus();
        Confirma();
        base::CedeAlSistema();
        if (i.isValid() && i.row() > 0) mueve(i.row() - 1, i.column());
        break;
    case 40:
        m_grilla->setFocus();
        Confirma();
        base::CedeAlSistema();
        if (i.isValid() && i.row() < ultima) mueve(i.row() + 1, 0);
        break;
    default: break;
    }
    bajaSiHaceFalta();
}

bool EditorGrilla::eventFilter(QObject* o, QEvent* e) {
    if (o == m_grilla) {
        if (e->type() == QEvent::FocusIn) Confirma();
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                MsflexGridEdt(13);
                return true;
            }
            // The character keys (and Backspace) open the box; Delete, Insert, End and Esc stay the
            // window's.
            const int c = k->text().isEmpty() ? -1 : k->text().at(0).unicode();
            if ((c == 8 || (c >= 32 && c != 127)) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                MsflexGridEdt(c);
                return true;
            }
        }
        return false;
    }
    if (o == TxtEdit && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        int codigo = 0;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: codigo = 13; break;
        case Qt::Key_Escape: codigo = 27; break;
        case Qt::Key_Up: codigo = 38; break;
        case Qt::Key_Down: codigo = 40; break;
        default: break;
        }
        if (codigo) {
            // A refused text swallows the key, so the box stays open with what was typed. Without
            // a check function the key goes straight on.
            if (inhouse::gCampos().EsTeclaConfirma(codigo) && m_valida && !m_valida(TxtEdit)) return true;
            EditKeyCode(codigo);
            return true;
        }
        // The box's tag filters what is typed (dates: digits and "/").
        if (!k->text().isEmpty() && k->text().at(0).unicode() >= 32) {
            int c = k->text().at(0).unicode();
            // The filter may change c: 0 drops the character, a different code is inserted in
            // place of the typed one, and an unchanged one falls through to the line edit's normal
            // handling.
            inhouse::gCampos().FiltraTecla(TxtEdit, c);
            if (c == 0) return true;
            if (c != k->text().at(0).unicode()) {
                TxtEdit->insert(QString(QChar(c)));
                return true;
            }
        }
    }
    return false;
}

} // namespace workorders
