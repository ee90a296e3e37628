#pragma once
// The task-entry panel of the "Tareas" page: the entry fields (txtFields, by data field), the
// panel toolbar TBarTareas, the observations box with its formatting toolbar, the extra-date
// frame, the quick-entry frame with its pick grids, and the docking of the panel beside the task
// list. The window shows the PanelTareas model and hands the operator's actions to the functions
// of CargaTareas.h; it holds no rules of its own.
#include "tasks/Grabacion.h"
#include "tasks/PanelTareas.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
namespace base {
class Reloj;
}
class QToolBar;
class QToolButton;

namespace app {
class frmMain;
struct PaginaTareas;
} // namespace app

namespace ui {
class CajaTextoRico;
}

namespace tasks {

class FrmCargaTareas : public QWidget {
    Q_OBJECT
public:
    // Builds the panel into the "Tareas" page of the main window: the page's list zone and the
    // panel go into a splitter that docks the panel on the chosen side.
    FrmCargaTareas(app::frmMain& f, QWidget* pagina, app::PaginaTareas& c);
    ~FrmCargaTareas() override;
    // The builder the program hands to the main window (app::setConstructorPanelTareas).
    static void Construye(app::frmMain& f, QWidget* pagina, app::PaginaTareas& c);

    PanelTareas& Modelo() { return m_modelo; }
    app::frmMain& Principal() { return m_f; }

    // ---- controls, by their names ----
    QLineEdit* txtFields(const QString& dataField) const;
    QToolBar* TBarTareas = nullptr;
    QAction* Boton(const QString& key) const;
    QToolBar* tbToolBar = nullptr;
    QToolButton* BotonPlantilla = nullptr;
    QMenu* MenuPlantilla = nullptr;
    ui::CajaTextoRico* rtxtFields = nullptr;
    ui::CajaTextoRico* RichTextBox1 = nullptr;
    QLabel *lblTitulo1 = nullptr, *lblTitulo2 = nullptr, *lblCliente = nullptr, *lblTecnico = nullptr, *lblEstado = nullptr,
           *lblTareaIn = nullptr, *TxtImporte = nullptr;
    std::array<QRadioButton*, 4> OptPrioridad{}; // OptAlta, optIntermedia, OptBaja, OptFinalizada
    QGroupBox* frmDatosAdic = nullptr;
    QGroupBox* FrmPrioridad = nullptr;
    QWidget* FrmCargaRapida = nullptr;
    QCheckBox* ChkRapida = nullptr;
    std::array<QListWidget*, 5> LstCli{}; // 1 tasks, 2 hours, 3 minutes, 4 customers (no 0)
    std::array<QLabel*, 5> LblCli{};
    QListWidget* MsgCli = nullptr;
    QPushButton* CmdGrabaRapido = nullptr;
    QPushButton* CmdPantComp = nullptr;
    QPushButton* CmdCliente = nullptr;
    QSpinBox* QzArribaAbajo1 = nullptr;
    base::Reloj* Timer1 = nullptr;
    QSplitter* Acople = nullptr; // the task list's zone and the panel
    QWidget* ZonaLista = nullptr;
    QScrollArea* PanelDesplazable = nullptr; // the frame's rows, scrolled when docked beside the list

    // ---- commands ----
    // The toolbar's command of that key (also reached by the shortcut keys).
    void TBarTareas_ButtonClick(const QString& key);
    // Lays the page out for the side in the main window's LadoAcople and stores it once the resize
    // has settled (or at once, for a side chosen with its button).
    void AcoplarPanelTareas(bool grabarYa = false);
    void CargaIconos();
    void FinalizarSeleccionadas();
    // The full-page view switch ("Pant. completa" / "Pant. normal").
    void CmdPantComp_Click();
    // "Datos Cliente": the quick customer entry with the panel's name as contact.
    void CmdCliente_Click();
    // Shows the model again (texts, captions, states).
    void Refresca();
    int Refrescos = 0; // times the panel was shown again
    // Asks for the quick-entry grids to be read again: at once when their frame is on screen, else
    // the first time it is shown. Their counts run over the last two months of orders, which on a
    // big company costs seconds, so a start-up with the frame closed or on another page reads nothing.
    void PideCargaRapida();
    // A save that was stored says so in the main window's status line, with its order.
    void AvisaGrabada(const ResultadoGrabacion& r);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void construye();
    // Below or above the list the panel keeps the height of its rows (they change with the quick
    // entry shown or hidden); beside it, none.
    void altoMinimoPanel();
    QWidget* construyeCargaRapida();
    void llenaGrillas();
    int m_cargaRapidaMostrada = -1; // the model's load of the grids the lists show
    bool m_cargaRapidaPendiente = false; // asked for while the frame was not on screen
    bool m_refrescoDiferido = false; // the panel's outcome told during the whole-task check, not shown yet
    void leeCargaRapida();
    QLineEdit* nuevoCampo(const QString& dataField, int ancho, QWidget* padre);
    void alCambiarTexto(const QString& dataField, int matriz);
    bool teclaVentana(QKeyEvent* e);

    app::frmMain& m_f;
    app::PaginaTareas& m_c;
    PanelTareas m_modelo;
    QHash<QString, QLineEdit*> m_campos; // by data field in capitals
    QHash<QString, QAction*> m_botones; // by key in capitals
    base::Reloj* m_grabaLado = nullptr;
    QString m_ladoAplicado;
    // Shares the splitter between the list and the panel for its current size: below each other
    // the list takes half the height, beside each other the panel takes 60 % of the width.
    void repartoAcople();
    int m_largoRepartido = -1; // the splitter's length the last share was made for
};

} // namespace tasks
