#pragma once
// The progress sign: the one waiting window of the program, a borderless translucent window in the
// middle of the screen with a title, three centred lines, a turning picture and an optional cancel
// button. Long work on the user-interface thread opens it, writes the current step between units of
// work and reads back whether the operator cancelled:
//
//   ui::Dll_Display& c = ui::gCartel();
//   c.CartelInicio("Cargando Tareas", true);
//   for (...) {
//       bool cancelado = false;
//       c.CartelMostrar(cancelado, "Cargando Tareas", "Espere Por Favor", n);
//       if (cancelado) break;
//   }
//   c.CartelCerrar();
//
// The sign sees the cancel click only in the one event pass at the end of CartelMostrar, and the
// flag is read before that pass: a click handled there is reported by the next CartelMostrar. The
// cancelled state lasts until CartelCerrar.
#include <QLabel>
#include <QPixmap>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include "base/Reloj.h"
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace ui {

// The sign's window.
class Lbf_CtrlDisplay : public QWidget {
    Q_OBJECT
public:
    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);

    // The controls, for the program and its tests.
    QLabel* LblCtrol(int i) const { return m_LblCtrol[size_t(i)]; }
    QLabel* Image1() const { return m_Image1; }
    QPushButton* CmdDisplayCancelar() const { return m_CmdDisplayCancelar; }
    base::Reloj* Timer1() const { return m_Timer1; }

    // Sizes the window to its lines: as it was made while they fit, wider (up to the screen's width)
    // for a longer line, and taller where a line must still be wrapped, so that every line shows
    // whole; centred again on the screen when its size changes.
    void AjustaAlTexto();

    QVector<QPixmap> ImageList1; // the 12 frames of the animation
    int Contador = 0; // the frame counter

public slots:
    void Timer1_Timer();
    void CmdDisplayCancelar_Click();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::array<QLabel*, 3> m_LblCtrol{};
    QLabel* m_Image1 = nullptr;
    QPushButton* m_CmdDisplayCancelar = nullptr;
    base::Reloj* m_Timer1 = nullptr;
    void Form_Load();
};

class Dll_Display {
public:
    Dll_Display() = default;
    ~Dll_Display();
    Dll_Display(const Dll_Display&) = delete;
    Dll_Display& operator=(const Dll_Display&) = delete;

    // Opens (or reuses) the window, sets its caption, shows or hides the cancel button and shows the
    // window without making it modal. Never raises.
    void CartelInicio(const QString& Titulo, bool PermiteCancelar);
    // Writes the given lines (a line not given keeps its text; Null shows empty), repaints, reports
    // in Cancelado whether the operator cancelled, then lets the window system run once. The
    // operation that shows the sign runs on meanwhile: of the operator's input only the sign's own
    // (its "Cancelar") is taken, keys and clicks for other windows are dropped, and a window closed
    // from its title bar closes once the sign is closed.
    void CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1 = std::nullopt,
                       const std::optional<QVariant>& l2 = std::nullopt, const std::optional<QVariant>& l3 = std::nullopt);
    // Hides and unloads the window. Never raises.
    void CartelCerrar();
    // Whether the operator cancelled, read without repainting or letting events run (a click is
    // seen once an event pass of CartelMostrar has handled it). False when the sign is closed.
    bool Cancelado() const;
    // How many times CartelMostrar redrew the sign (tests of how often a load redraws it).
    int Redibujos() const { return m_redibujos; }
    // True puts the sign above every window that is not top-most; false takes it out of that band.
    // The sign keeps its place and size and becomes the active window.
    void setSiempre_Visible(bool valor);

    // The window, or nullptr when the sign is closed (tests and screenshots).
    Lbf_CtrlDisplay* Ventana() const { return m_ventana; }

private:
    Lbf_CtrlDisplay* ventana();
    QPointer<Lbf_CtrlDisplay> m_ventana;
    int m_redibujos = 0;
};

// The 12 frames of the sign's turning picture drawn for a device pixel ratio; drawn once and shared
// by every sign opened (a start-up opens several) while the ratio stays.
QVector<QPixmap> FramesCartel(qreal dpr);
// Forgets the drawn frames (part of ui::VaciaIconos).
void VaciaFramesCartel();

// The program-wide sign, created on first use.
Dll_Display& gCartel();

// The sign refreshed at a long load's progress points, at most every `intervaloMs` (60 ms unless
// said), so that the window stays alive without spending the load's time on repaints. Call it at
// each point; it answers true once the operator pressed Cancel. A load that writes its own lines
// on the sign asks Toca() at each point instead and redraws only when it answers true. `relojMs`
// answers milliseconds from any start (tests give a clock of their own).
class ProgresoCarga {
public:
    explicit ProgresoCarga(int intervaloMs = 60, std::function<qint64()> relojMs = {});
    bool operator()();
    // True at the first call and then once the interval has passed since the last true.
    bool Toca();

private:
    qint64 ahora() const { return m_relojMs ? m_relojMs() : m_reloj.elapsed(); }
    int m_intervalo;
    std::function<qint64()> m_relojMs;
    bool m_primera = true;
    bool m_cancelado = false;
    qint64 m_ultima = 0;
    QElapsedTimer m_reloj;
};

} // namespace ui
