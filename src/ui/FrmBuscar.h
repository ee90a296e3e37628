#pragma once
// The find-in-list dialog: a small modeless window that finds text in the rows of a list and walks
// from one hit to the next, marking the cell found in bold, selecting its row and scrolling to it.
//
//   ui::FrmBuscar::Mostrar(LvwDiario, this);   // opens it (or brings it forward) for that list
//
// Columns count from 1 in the list's own order; "Todos" searches columns 2 to n (the first
// column, the row's own text, only when chosen by name). Each press finds at most one hit per row
// and goes on from the next row; it never wraps round. The bold mark uses the model's FontRole:
// lists whose model does not keep it still get the selection and the scrolling.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>

namespace ui {

// One hit: row and column from 1, position of the match in the cell's text from 1; fila 0: none.
struct HitBusqueda {
    int fila = 0;
    int columna = 0;
    int posicion = 0;
};

// Finds the first row from `desdeFila` (from 1) whose cell holds `texto` (without regard to case):
// with columna 0 in columns 2..n left to right, else in that column alone.
HitBusqueda BuscarEnModelo(const QAbstractItemModel& modelo, int desdeFila, const QString& texto, int columna);

class FrmBuscar : public QDialog {
    Q_OBJECT
public:
    explicit FrmBuscar(QWidget* parent = nullptr);
    ~FrmBuscar() override;

    // The controls, for the program and its tests.
    QLabel* Label1() const { return m_Label1; }
    QLineEdit* txtBuscar() const { return m_txtBuscar; }
    QGroupBox* Frame1() const { return m_Frame1; }
    QComboBox* cboBuscar() const { return m_cboBuscar; }
    QPushButton* CmdBuscar() const { return m_CmdBuscar; }
    QPushButton* cmdCerrar() const { return m_cmdCerrar; }
    QLineEdit* txtResult() const { return m_txtResult; }

    // The list to search; set before the dialog is shown.
    QPointer<QAbstractItemView> Lvw;

    int FilaHit() const { return m_fila; }
    int ColumnaHit() const { return m_columna; }

    // Opens the dialog for the list without waiting for it; a dialog already open is brought
    // forward and searches the list given last.
    static FrmBuscar* Mostrar(QAbstractItemView* lista, QWidget* parent = nullptr);

public slots:
    void cboBuscar_Click();
    void txtBuscar_Change();
    void CmdBuscar_Click();
    void cmdCerrar_Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* m_Label1 = nullptr;
    QLineEdit* m_txtBuscar = nullptr;
    QGroupBox* m_Frame1 = nullptr;
    QComboBox* m_cboBuscar = nullptr;
    QPushButton* m_CmdBuscar = nullptr;
    QPushButton* m_cmdCerrar = nullptr;
    QLineEdit* m_txtResult = nullptr;
    void CargarColumnas();
    int IndiceColumna(const QString& nombre) const;
    void quitaMarca();
    bool teclaDelFormulario(QKeyEvent* e);

    int m_fila = 0; // the hit row (0: before the first row)
    int m_columna = 0; // the hit column
    QPersistentModelIndex m_marcada;
    QVariant m_fuenteAnterior;
    bool m_cargado = false;
};

} // namespace ui
