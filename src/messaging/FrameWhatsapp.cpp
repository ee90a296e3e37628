/*
 * Adds the WhatsApp commands to a sending window and carries them out. The installer registers a
 * factory, so a FrmEnviar built later gets one of these objects as a child; it puts its buttons in
 * the window's layout and fills the window's callbacks. Handlers that use the boxes read them into
 * the window's Envio first, act on that state, and write it back where it changed. A picture goes
 * from clipboard or file to a stamped working JPG, then to a thumbnail, then to the document
 * server, and the link that comes back is appended to the message.
 */
#include "messaging/FrameWhatsapp.h"

#include "base/Cede.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "data/ModFechas.h"
#include "messaging/Adjuntos.h"
#include "messaging/Envio.h"
#include "messaging/FrmEnviar.h"
#include "messaging/SubidaWeb.h"
#include "messaging/Whatsapp.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "ui/FrmImgNew.h"
#include "ui/ModImagenes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

namespace mensajeria {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// The trailing slash matters: file names are joined to this path by plain concatenation. The
// thumbnail maker gets this relative form, while files written here use the absolute one from
// carpetaImagenes().
const QString kCarpeta = QStringLiteral("IMAGENES/");

QString carpetaImagenes() { return QDir(base::dataDir()).filePath(kCarpeta); }

// Waits without blocking the window's painting; the operator's input and the program's timers
// wait for it to end.
void pausa(int ms) { base::Compuerta::Atiende(ms, false); }
} // namespace

// The random part is below 0x1000000, so it fits six hexadecimal digits, and padding keeps the
// length fixed: 255 becomes "0000ff". It keeps two pictures stamped within the same second from
// sharing a name in practice.
QString SelloImagen() {
    return ModGlobal::FechaServidor().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') +
           QString::number(QRandomGenerator::system()->bounded(0x1000000), 16).rightJustified(6, QLatin1Char('0'));
}

// A failed opening returns before anything is logged and leaves pSalir as it was, so the caller
// can try again with the same Envio.
bool EnviarWhatsapp(Envio& envio) {
    if (!AbreWhatsapp(envio.txtParaWhatsapp, envio.txtMensajeWhatsapp, envio.pSilencioso)) return false;
    envio.RegistrarEnvio(false, QString(), QString(), true);
    envio.pSalir = true;
    return true;
}

// The static mark makes repeated calls harmless; a second registration would give each new window
// two sets of buttons.
void InstalaFrameWhatsapp() {
    static bool instalada = false;
    if (instalada) return;
    instalada = true;
    // The pointer is not kept because the window, as QObject parent, owns the frame and deletes
    // it. De() finds it again among the window's children.
    FrmEnviar::agregaExtension([](FrmEnviar& v) { new FrameWhatsapp(v); });
}

FrameWhatsapp* FrameWhatsapp::De(FrmEnviar& ventana) { return ventana.findChild<FrameWhatsapp*>(); }

// Runs inside the FrmEnviar constructor, so frameWhatsapp and layoutWhatsapp must already exist
// when the extensions are called.
FrameWhatsapp::FrameWhatsapp(FrmEnviar& ventana) : QObject(&ventana), w(ventana) {
    QWidget* f = w.frameWhatsapp;
    auto* g = new QGridLayout;
    cmdEnviarWhatsapp = new QPushButton(QStringLiteral("[F2] Enviar Mensaje"), f);
    cmdConsultarContacto = new QPushButton(QStringLiteral("[F5] Consultar"), f);
    cmdSalir = new QPushButton(QStringLiteral("[ESC] Salir"), f);
    CmdCopiar = new QPushButton(QStringLiteral("Copiar mensaje"), f);
    CmdCopiar->setToolTip(QStringLiteral("copiar el mensaje a memoria"));
    lblAviso = new QLabel(QStringLiteral("COPIADO"), f);
    lblAviso->setStyleSheet(QStringLiteral("color: white; background-color: red; font-weight: bold; padding: 2px"));
    lblAviso->setAlignment(Qt::AlignCenter);
    lblAviso->hide();
    auto* Label2 = new QLabel(QStringLiteral("Si lo desea, puede pegar una imagen."), f);
    auto* Label5 = new QLabel(QStringLiteral("Al pegar o buscar una imagen, se adjuntara automáticamente al mensaje."), f);
    Label5->setWordWrap(true);
    PicLogo = new ui::CajaImagen(f);
    PicLogo->setObjectName(QStringLiteral("PicLogo"));
    PicLogo->setMinimumSize(160, 120);
    cmdPegar = new QPushButton(QStringLiteral("Pegar imagen"), f);
    CmdBuscar = new QPushButton(QStringLiteral("Buscar"), f);
    cmdAbrirImg = new QPushButton(QStringLiteral("Abrir"), f);
    cmdAbrirImg->setToolTip(QStringLiteral("Abrir URL"));
    // In a dialog, Enter pressed in a text box would otherwise trigger an auto-default button, and
    // here that could send the message.
    for (QPushButton* b : {cmdEnviarWhatsapp, cmdConsultarContacto, cmdSalir, CmdCopiar, cmdPegar, CmdBuscar, cmdAbrirImg})
        b->setAutoDefault(false);
    g->addWidget(cmdEnviarWhatsapp, 0, 0);
    g->addWidget(cmdConsultarContacto, 0, 1);
    g->addWidget(CmdCopiar, 0, 2);
    g->addWidget(cmdSalir, 0, 3);
    g->addWidget(lblAviso, 1, 2);
    g->addWidget(Label2, 2, 0, 1, 2);
    g->addWidget(Label5, 3, 0, 1, 2);
    g->addWidget(PicLogo, 2, 2, 3, 2);
    auto* botones = new QHBoxLayout;
    botones->addWidget(cmdPegar);
    botones->addWidget(CmdBuscar);
    botones->addWidget(cmdAbrirImg);
    g->addLayout(botones, 4, 0, 1, 2);
    w.layoutWhatsapp->addLayout(g);

    connect(cmdEnviarWhatsapp, &QPushButton::clicked, this, &FrameWhatsapp::cmdEnviarWhatsapp_Click);
    connect(cmdConsultarContacto, &QPushButton::clicked, this, &FrameWhatsapp::cmdConsultarContacto_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &FrameWhatsapp::cmdSalir_Click);
    connect(CmdCopiar, &QPushButton::clicked, this, &FrameWhatsapp::CmdCopiar_Click);
    connect(cmdPegar, &QPushButton::clicked, this, &FrameWhatsapp::cmdPegar_Click);
    connect(CmdBuscar, &QPushButton::clicked, this, &FrameWhatsapp::CmdBuscar_Click);
    connect(cmdAbrirImg, &QPushButton::clicked, this, &FrameWhatsapp::cmdAbrirImg_Click);
    // The window's keys and its e-mail buttons reach this object through these four callbacks. The
    // last two serve buttons that sit in the e-mail part of the window, not in this frame.
    w.enviarWhatsapp = [this] { cmdEnviarWhatsapp_Click(); };
    w.consultarContacto = [this] { cmdConsultarContacto_Click(); };
    w.consultarDestinatarios = [this] { CmdConsultar_Click(); };
    w.abrirAdjunto = [this] { CmdAbrir_Click(); };
}

// The mark goes into the Envio as well as the widget because mostrar() sets the notice from the
// Envio; changing the widget alone would be undone by the next mostrar(). The immediate repaint
// gets the notice on screen before the picture work occupies the thread.
void FrameWhatsapp::espera(bool visible) {
    w.envio().frmEsperaVisible = visible;
    w.frmEspera->setVisible(visible);
    if (visible) w.frmEspera->repaint();
}

// The boxes are read first so that the text just typed is what goes out. They are refreshed
// whether or not WhatsApp opened.
void FrameWhatsapp::cmdEnviarWhatsapp_Click() {
    w.leer();
    EnviarWhatsapp(w.envio());
    w.mostrar();
}

void FrameWhatsapp::cmdConsultarContacto_Click() {
    w.leer();
    auto& cc = inhouse::gConsultaCodigos();
    cc.CampoClave = QStringLiteral("celular");
    cc.CamposAdicionales = {QStringLiteral("celular"), QStringLiteral("telefono")};
    QString numero;
    try {
        cc.MuestraConsulta({QStringLiteral("select nombre_y_apellido,celular,telefono From vt_ma_cuentas_contactos where "
                                           "cuenta = ? order by nombre_y_apellido "),
                            {w.envio().Cuenta},
                            QString()});
        numero = cc.CodigoSeleccionado();
        const QStringList elegidos = cc.Seleccionados();
        // The selected values follow the order of CamposAdicionales: celular first, then telefono.
        // QStringList::value() gives an empty string for a missing position, so a short selection
        // does not fail here.
        if (!elegidos.isEmpty()) numero = NumeroDeContacto(elegidos.value(0), elegidos.value(1));
    } catch (const std::exception&) {
        numero.clear();
    }
    w.envio().txtParaWhatsapp = numero.trimmed();
    w.mostrar();
}

// The chosen addresses arrive in one text separated by semicolons. "a;;b" gives two entries: the
// shared list becomes "", "a", "b" and the Para box shows "Seleccion Multiple". A single choice
// shows the address itself, and with no choice the shared list is not touched.
void FrameWhatsapp::CmdConsultar_Click() {
    w.leer();
    auto& cc = inhouse::gConsultaCodigos();
    cc.CampoClave = QStringLiteral("email");
    cc.CamposAdicionales.clear();
    QStringList elegidos;
    try {
        if (cc.MuestraConsulta({QStringLiteral("Select * from vt_e_mail order by razonsocial"), {}, QString()})) {
            elegidos = cc.CodigoSeleccionado().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        }
    } catch (const std::exception&) {
        elegidos.clear();
    }
    QString para;
    if (!elegidos.isEmpty()) {
        QStringList& d = gDestinatarios();
        // Position 0 is filled with an empty text, so the recipients start at position 1. Code
        // that walks this list depends on that offset.
        d = QStringList{QString()};
        for (const QString& e : elegidos) d << e.trimmed();
        para = elegidos.size() == 1 ? elegidos.first().trimmed() : QStringLiteral("Seleccion Multiple");
    }
    w.envio().Para = para;
    w.mostrar();
}

void FrameWhatsapp::CmdCopiar_Click() {
    w.leer();
    if (QClipboard* c = QGuiApplication::clipboard()) {
        c->clear();
        c->setText(w.envio().txtMensajeWhatsapp);
    }
    lblAviso->show();
    // Painted at once, then left up for 1000 ms before it is hidden again.
    lblAviso->repaint();
    pausa(1000);
    lblAviso->hide();
}

// The marks are set before close(), because the window's closeEvent runs Form_Unload on this same
// Envio.
void FrameWhatsapp::cmdSalir_Click() {
    Envio& e = w.envio();
    e.pSalir = true;
    e.marcaSalidaWhatsapp = true;
    e.EnvioManual = false;
    w.close();
}

// Shows the picture of a path, or clears the box when it cannot be loaded. A missing or unreadable
// file just changes the tooltip; a readable file that does not decode also brings up the reader's
// error, unless the Envio is silent.
void FrameWhatsapp::AsignarFoto(const QString& Imagen) {
    QImageReader lector(Imagen);
    // Applies the orientation stored in the file, so photographs taken with a turned camera appear
    // upright.
    lector.setAutoTransform(true);
    const QImage img = QFileInfo(Imagen).isReadable() ? lector.read() : QImage();
    if (img.isNull()) {
        imglogoToolTip = QStringLiteral("No existe el archivo...");
        if (QFileInfo(Imagen).isReadable() && !w.envio().pSilencioso)
            base::MsgBox(lector.errorString(), base::vb::Critical, QStringLiteral("Aviso al operador!!!"));
        imglogo = QPixmap();
        PicLogo->setImagen(QPixmap());
        PicLogo->setToolTip(imglogoToolTip);
        return;
    }
    imglogo = QPixmap::fromImage(img);
    imglogoToolTip = Imagen;
    PicLogo->setToolTip(Imagen);
    ui::FrmImgNew::Escalar_Imagen(imglogo, PicLogo);
}

// The caller must have run leer() before: the mostrar() calls below write the Envio over the
// boxes, and typing not yet read would be lost.
bool FrameWhatsapp::GeneraThumb(QString& Tmp, const QString& ID) {
    espera(true);
    QString copia;
    const bool hecha = ui::GenerarMiniatura(kCarpeta, Tmp, ID, 0, copia, 1100, 950);
    const QString miniatura = carpetaImagenes() + QStringLiteral("thumbs5/") + ID + QStringLiteral(".bmp");
    // Both the answer and the file itself are checked, so the upload does not start with a path
    // that is not there.
    if (!hecha || !QFile::exists(miniatura)) {
        espera(false);
        if (!w.envio().pSilencioso)
            base::MsgBox(QStringLiteral("Error al subir la imagen. Intente nuevamente."), base::vb::Information,
                         QStringLiteral("Aviso"));
        return false;
    }
    Envio& e = w.envio();
    // Cleared before the upload, so a failure cannot leave the link of an earlier picture behind.
    e.LinkDocumento.clear();
    // Tmp is about to name the thumbnail; this copy of the old path is what lets the working file
    // be deleted after the upload.
    const QString trabajo = Tmp;
    Tmp = miniatura;
    QString nombre = QStringLiteral("DOCUMENTO_IMAGEN"), ext = QStringLiteral("bmp");
    bool mantener = false;
    const ResultadoSubida s = uploadAdjuntoWeb(Tmp, nombre, ext, mantener, false, false, e.pSilencioso);
    e.RutaImagen = Tmp;
    QFile::remove(trabajo);
    espera(false);
    if (!s.ok) {
        // No error text goes into the message in place of a link.
        if (s.intentado && !e.pSilencioso)
            base::MsgBox(
                QStringLiteral("No se pudo subir la imagen al servidor de documentos; no se agregó al mensaje.\r\n") +
                    s.mensaje,
                base::vb::Information, QStringLiteral("Aviso"));
        w.mostrar();
        return false;
    }
    e.LinkDocumento = s.link;
    e.txtMensajeWhatsapp += kCrLf + QStringLiteral("Link del documento : ") + e.LinkDocumento;
    w.mostrar();
    return true;
}

void FrameWhatsapp::PegaImagen(const QImage& imagen) {
    w.leer();
    if (imagen.isNull()) {
        if (!w.envio().pSilencioso)
            base::MsgBox(QStringLiteral("Imagen no válida"), base::vb::Critical, QStringLiteral("Aviso"));
        return;
    }
    espera(true);
    const QString sello = SelloImagen();
    QDir().mkpath(carpetaImagenes());
    QString tmp = carpetaImagenes() + QStringLiteral("TMP_") + sello + QStringLiteral(".jpg");
    if (!imagen.save(tmp, "JPG")) {
        espera(false);
        if (!w.envio().pSilencioso)
            base::MsgBox(QStringLiteral("Error al subir la imagen. Intente nuevamente."), base::vb::Information,
                         QStringLiteral("Aviso"));
        return;
    }
    // Must come before GeneraThumb, which deletes the working file once the upload has been tried.
    AsignarFoto(tmp);
    GeneraThumb(tmp, sello);
    espera(false);
}

// A clipboard without a picture gives a null image, which PegaImagen reports and refuses.
void FrameWhatsapp::cmdPegar_Click() {
    const QClipboard* c = QGuiApplication::clipboard();
    PegaImagen(c ? c->image() : QImage());
}

void FrameWhatsapp::CmdBuscar_Click() {
    w.leer();
    const QString elegido = base::dialogs()
                                .GetOpenFileName(QStringLiteral("Buscar Archivos"),
                                                 QStringLiteral("Archivos de Imagenes|*.Bmp;*.Wmf;*.Jpg;*.Gif;*.ico"))
                                .trimmed();
    if (elegido.isEmpty()) return;
    w.envio().RutaImagen = elegido;
    AsignarFoto(elegido);
    if (imglogo.isNull()) return;
    const QString sello = SelloImagen();
    QDir().mkpath(carpetaImagenes());
    // GeneraThumb deletes the file it is given, so it gets a JPG copy and the operator's own file
    // stays in place. The same stamp names the copy and its thumbnail.
    QString tmp = carpetaImagenes() + QStringLiteral("TMP_") + sello + QStringLiteral(".jpg");
    if (!imglogo.save(tmp, "JPG")) return;
    GeneraThumb(tmp, sello);
    // The box and its tooltip end on the chosen file, while RutaImagen names the thumbnail if one
    // was made.
    AsignarFoto(elegido);
}

void FrameWhatsapp::cmdAbrirImg_Click() {
    w.leer();
    if (w.envio().RutaImagen.isEmpty()) return;
    ui::FrmImgNew v(&w);
    v.pImagen = w.envio().RutaImagen;
    v.exec();
}

void FrameWhatsapp::CmdAbrir_Click() {
    w.leer();
    AbrirAdjunto(w.envio().Adjunto, 2, w.envio().pSilencioso);
}

} // namespace mensajeria
