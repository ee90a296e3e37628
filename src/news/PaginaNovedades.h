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
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <functional>

namespace app {
class frmMain;
struct PaginaNovedades;
} // namespace app

namespace news {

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
    QTreeWidget* LvwNovedad = nullptr;

    // A filter field by its data field.
    QLineEdit* Campo(const QString& dataField) const;

    // ---- operations ----
    void InicializaListNov();
    void cmdEjecutarNov_Click();
    void InicializaNovedades();
    void Toolbar3_ButtonClick(const QString& clave);
    // Checks a filter field (Enter); answers false, with the operator told why, when it refuses.
    bool Campo_Valida(QLineEdit* campo);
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
    void abreEditor(const QString& id);
    void popup(const QPoint& donde);
    Qt::SortOrder m_orden = Qt::AscendingOrder; // the list's sort order, kept across reloads
};

// Builds the page into the main window's page 6 (handed over through app::setConstructorPaginaNovedades).
void ConstruyePaginaNovedades(app::frmMain& f, QWidget* p, app::PaginaNovedades& c);
// The page built into the window, if any.
PaginaNovedades* PaginaDeNovedades(app::frmMain& f);

} // namespace news
