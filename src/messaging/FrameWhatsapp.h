#pragma once
// The commands of the WhatsApp frame of the sending window and of its look-ups: the send, the
// number look-up, the copy of the text, the exit, the pictures (paste or choose, shown scaled,
// uploaded as a thumbnail whose public link joins the text, shown in the viewer), the e-mail
// recipients look-up and the opening of an attachment. They plug into FrmEnviar as an extension.
#include <QObject>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;
class QImage;

namespace ui {
class CajaImagen;
}

namespace mensajeria {

class FrmEnviar;
class Envio;

// Adds the frame's controls and commands to every sending window built afterwards (once).
void InstalaFrameWhatsapp();

// The send of the frame: opens WhatsApp Web and, when the desktop opened it, logs the message
// (Asunto "Enviado Via Whatsapp") and sets pSalir. Answers whether it was opened.
bool EnviarWhatsapp(Envio& envio);

// The picture stamp: the database server's date and time "yyyyMMddHHmmss", "_" and a random part.
QString SelloImagen();

class FrameWhatsapp : public QObject {
    Q_OBJECT
public:
    explicit FrameWhatsapp(FrmEnviar& ventana);

    QPushButton* cmdEnviarWhatsapp = nullptr;
    QPushButton* cmdConsultarContacto = nullptr;
    QPushButton* cmdSalir = nullptr;
    QPushButton* CmdCopiar = nullptr;
    QLabel* lblAviso = nullptr;
    ui::CajaImagen* PicLogo = nullptr;
    QPixmap imglogo; // the current picture
    QString imglogoToolTip;
    QPushButton* cmdPegar = nullptr;
    QPushButton* CmdBuscar = nullptr;
    QPushButton* cmdAbrirImg = nullptr;

    // The frame of a window (nullptr when the extension is not installed).
    static FrameWhatsapp* De(FrmEnviar& ventana);

public slots:
    void cmdEnviarWhatsapp_Click();
    void cmdConsultarContacto_Click();
    void CmdConsultar_Click();
    void CmdCopiar_Click();
    void cmdSalir_Click();
    void cmdPegar_Click();
    void CmdBuscar_Click();
    void cmdAbrirImg_Click();
    void CmdAbrir_Click();

    // Pastes a picture as the paste command does with the clipboard's (tests hand one in).
    void PegaImagen(const QImage& imagen);
    void AsignarFoto(const QString& Imagen);
    // Makes the thumbnail of the working copy, uploads it and appends its link to the text.
    // Tmp becomes the thumbnail's path. Answers whether the link was appended.
    bool GeneraThumb(QString& Tmp, const QString& ID);

private:
    void espera(bool visible);
    FrmEnviar& w;
};

} // namespace mensajeria
