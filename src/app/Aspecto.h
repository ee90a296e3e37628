#pragma once
// The common look of the program's windows: icon and toolbar style (AspectoFormulario), the main
// window's status bar (ArmaBarraEstado) and the skin (AplicaSkin), which is a Qt style sheet chosen
// by the same INI setting as the suite's skins.
#include <QHash>
#include <QLabel>
#include <QStatusBar>
#include <QString>

class QWidget;

namespace app {

// The status bar with panels addressed by key: VERSION, SERVER, BASEDEDATOS, USUARIO, CAJA, MENSAJE.
class BarraEstado : public QStatusBar {
    Q_OBJECT
public:
    explicit BarraEstado(QWidget* parent = nullptr);
    QLabel* Panel(const QString& clave) const { return m_paneles.value(clave.toUpper()); }
    // Shares of the bar's width (percent), in the order of the panels.
    static QList<int> Proporciones() { return {5, 15, 15, 15, 10, 10}; }
    void aplicaAnchos(int anchoTotal);

private:
    QHash<QString, QLabel*> m_paneles;
};

// The program's version as the status bar shows it ("V.1.0.0").
QString TextoVersion();

void AspectoFormulario(QWidget* ventana);
// Fills the bar once (later calls change the message only). Creates the cash-box row when the cash
// box in use is a valid code that V_TA_Cajas does not know.
void ArmaBarraEstado(BarraEstado* barra, const QString& mensaje);
// Reads the skin number of the Windows user and database ("KV000lm.INI", section
// "<USER>_<DATABASE>Styles", key "Styles", default 4) into the session and applies its style sheet:
// "Styles/<name>.qss" of the program folder when present, else the built-in sheet of that skin.
void AplicaSkin(QWidget* ventana);
// The skin of a user and database with none saved.
constexpr int kSkinPorDefecto = 4;
// The sheet of a skin number (1 Vista, 2 Luna, 3 Royale, 4 iTunes, other Office 2007) and its name.
QString NombreSkin(int estilo);
QString HojaEstiloSkin(int estilo);

} // namespace app
