#pragma once
// The "Novedades" page of the main window: the filter frame (dates, account, task, priorities),
// the list of the user's news and the actions on it (new, edit, sort, pop-up, conversion into a
// task). The page only reads news; the editor writes them.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QAbstractTableModel>
#include <QTreeView>
#include <QWidget>
#include <array>
#include <functional>

namespace app {
class frmMain;
struct PaginaNovedades;
} // namespace app

namespace news {

struct FilaNovedad;

// The rows of the news list: the ten column texts of each record (the last one its ID, hidden) and
// the priority's picture in the first column. Sorting is by the clicked column's text, except the
// date, which sorts by its value.
class ModeloNovedades : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void columnas(const QStringList& titulos);
    void carga(const QList<FilaNovedad>& filas);
    void limpia();
    QString texto(int fila, int columna) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Fila {
        QStringList textos;
        int prioridad = 0;
        QDateTime fechaHora;
    };
    QStringList m_titulos;
    QList<Fila> m_filas;
};

class PaginaNovedades : public QWidget {
    Q_OBJECT
public:
    explicit PaginaNovedades(QWidget* parent = nullptr);

    // ---- controls ----
    QGroupBox* FrmNov = nullptr;
    std::array<QLineEdit*, 4> txtFieldsNov{}; // "FechaDesde", "FechaHasta", "Cuenta", "IdTarea"
    QLabel* lblCuenta = nullptr;
    QLabel* lbltarea = nullptr;
    QCheckBox *chkPri1 = nullptr, *chkPri2 = nullptr, *chkPri3 = nullptr, *chkPri4 = nullptr;
    std::array<QLabel*, 4> Image{}; // Image2 .. Image5
    QPushButton* cmdEjecutarNov = nullptr;
    QToolBar* Toolbar3 = nullptr;
    QGroupBox* FrmNovedad = nullptr;
    QTreeView* LvwNovedad = nullptr;
    ModeloNovedades* Modelo = nullptr;

    // A filter field by its data field.
    QLineEdit* Campo(const QString& dataField) const;

    // ---- operations ----
    void InicializaListNov();
    void cmdEjecutarNov_Click();
    void InicializaNovedades();
    void Toolbar3_ButtonClick(const QString& clave);
    // Checks a filter field (Enter); answers false, with the operator told why, when it refuses.
    bool Campo_Valida(QLineEdit* campo);
    // Leaving a code field (Tab, a click elsewhere): the name beside it shows the code it holds, or
    // "..." for none or an unknown one. Nothing is checked or said; Enter checks.
    void MuestraNombre(QLineEdit* campo);
    // The F5 look-up of the last filter field that had the focus.
    void ConsultarCampo();
    void LvwNovedad_ColumnClick(int columna);
    void LvwNovedad_DblClick();
    // The pop-up menu's command (the word the menu answered).
    void EjecutaComando(const QString& palabra);
    // The ID of the selected row ("" when none).
    QString IdSeleccionado() const;

    QLineEdit* CampoActual = nullptr;
    bool HuboError = false;

    // Opens the editor for a record ("0" a new one). By default a new, modeless FrmNovedades.
    static void setAbreEditor(std::function<void(const QString& id)> abre);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construye();
    // The query of the filter's values; answers whether a failed read asked the operator.
    bool consulta();
    void abreEditor(const QString& id);
    void popup(const QPoint& donde);
    Qt::SortOrder m_orden = Qt::AscendingOrder; // the list's sort order, kept across reloads
    bool m_consultada = false; // the list was queried (an editor's save then queries it again)
};

// Builds the page into the main window's page 6 (handed over through app::setConstructorPaginaNovedades).
void ConstruyePaginaNovedades(app::frmMain& f, QWidget* p, app::PaginaNovedades& c);
// The page built into the window, if any.
PaginaNovedades* PaginaDeNovedades(app::frmMain& f);

} // namespace news
