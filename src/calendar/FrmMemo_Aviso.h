#pragma once
// "Recordar": the reminder note window, one note's text and an optional alarm date and hour.
//  - check-list mode (DesdeAgenda): the window only collects the values; Accept or Cancel hide it
//    and the caller reads TxtAvisos, txtFields and Aceptar.
//  - stand-alone mode: Accept stores a reminder row in MV_AGENDA for the current agenda unless the
//    agenda already has one with that alarm moment and a text in the chosen column. Aceptar is
//    true only when the store succeeded (or there was nothing to store); a refused alarm or a
//    failed statement keeps the window open with its message.
#include <QDialog>
#include <QDateTime>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace calendar {

class FrmMemo_Aviso : public QDialog {
    Q_OBJECT
public:
    explicit FrmMemo_Aviso(QWidget* parent = nullptr);

    bool Aceptar = false;
    bool EsAgenda = false; // stand-alone mode: the text goes to MENSAJE (true) or NOTASDELDIA (false)
    bool DesdeAgenda = false; // check-list mode

    QPlainTextEdit* TxtAvisos = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LblFecha = nullptr;
    QLabel* LblHora = nullptr;
    std::array<QLineEdit*, 2> txtFields{}; // 0 alarm date ("FECHA"), 1 alarm hour ("FMTHORA")
    QToolButton* ImgConsulta = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;

    // Stand-alone store of the reminder (see above); false with the reason in `error`.
    bool GrabaRecordatorio(QString& error);

public slots:
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void ImgConsulta_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace calendar
