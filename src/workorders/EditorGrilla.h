#pragma once
// The in-grid editor of the schedule windows: a borderless box (TxtEdit) that floats over the
// current cell of the window's grid, refuses the cells that must not change and moves through the
// grid with Enter, Up and Down. Columns: 0 the hidden ID, 1 the work order ("0" while the
// occurrence is pending), 2 the date, 3 the repetition; 0 and 1 never change.
#include <QObject>
#include <functional>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace workorders {

class EditorGrilla : public QObject {
    Q_OBJECT
public:
    // valida: the window's check of the box (its CampoValida); false keeps the box open.
    EditorGrilla(QTableView* grilla, QStandardItemModel* modelo, QPushButton* aceptar,
                 std::function<bool(QLineEdit*)> valida);

    QLineEdit* TxtEdit = nullptr;

    // The per-column length, tag and data field of the box.
    static void Text_Propiedades(QLineEdit* caja, int columna);
    // A character typed in the grid (its code): opens the box over the current cell.
    void MsflexGridEdt(int caracter);
    // A key pressed in the box, after it was checked: Enter, Esc, Up, Down (their key codes).
    void EditKeyCode(int codigoTecla);
    // The current cell takes the box's text and the box is hidden (when it is open).
    void Confirma();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void bajaSiHaceFalta();

    QTableView* m_grilla;
    QStandardItemModel* m_modelo;
    QPushButton* m_aceptar;
    std::function<bool(QLineEdit*)> m_valida;
};

} // namespace workorders
