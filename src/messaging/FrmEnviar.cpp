/*
 * Builds the sending window and keeps it in step with an Envio, which holds the state and does the
 * work. leer() copies the boxes into the Envio and mostrar() copies the Envio back; a typical
 * handler reads, calls the Envio and ends in despues(), which also carries out the focus and
 * unload requests the Envio left. The Envio's own load runs once, at the first show or the first
 * operation that needs it. The WhatsApp send and the look-ups are callbacks filled by registered
 * extensions. A busy mark refuses closing, leaving or a second send while an e-mail goes out.
 */
#include "messaging/FrmEnviar.h"

#include "base/Dialogs.h"
#include "data/Twips.h"
#include "messaging/CorreoComprobante.h"
#include "messaging/Registro.h"
#include "ui/AccionVentana.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QUrl>
#include <optional>

namespace mensajeria {

namespace {
// The list is created on first use, so an extension can be registered at any moment of program
// start without depending on the order in which globals are built.
QList<FrmEnviar::Extension>& extensiones() {
    static QList<FrmEnviar::Extension> l;
    return l;
}

// A largo of 0 leaves Qt's own length limit in place.
QLineEdit* caja(QWidget* padre, const char* nombre, int largo = 0) {
    auto* c = new QLineEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    if (largo > 0) c->setMaxLength(largo);
    return c;
}

QPushButton* boton(QWidget* padre, const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // Without this, Enter in one of the boxes could press a button, since dialogs give that role
    // to auto-default buttons.
    b->setAutoDefault(false);
    return b;
}
} // namespace

// Extensions run in the constructor, so one registered now reaches windows built later and not
// those already open.
void FrmEnviar::agregaExtension(Extension e) { extensiones().append(std::move(e)); }

// Widgets come first, then connections and the Envio's callbacks, then the extensions, and a first
// mostrar() last. The Envio's Form_Load is left to Cargar(), so the opener can still fill boxes
// after construction.
FrmEnviar::FrmEnviar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmEnviar"));
    setWindowTitle(m_envio.Caption);
    resize(data::TwipsAPixeles(9600), data::TwipsAPixeles(10635));
    auto* raiz = new QVBoxLayout(this);

    // Sending method.
    Frame1 = new QGroupBox(QStringLiteral("Método de envío"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* l1 = new QHBoxLayout(Frame1);
    Image2 = new QLabel(QStringLiteral("\u2709"), Frame1);
    Image2->setObjectName(QStringLiteral("Image2"));
    optMetodoEnvio[0] = new QRadioButton(QStringLiteral("Email"), Frame1);
    optMetodoEnvio[0]->setObjectName(QStringLiteral("optMetodoEnvio_0"));
    optMetodoEnvio[0]->setChecked(true);
    Image1 = new QLabel(QStringLiteral("\u260E"), Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    optMetodoEnvio[1] = new QRadioButton(QStringLiteral("Whatsapp"), Frame1);
    optMetodoEnvio[1]->setObjectName(QStringLiteral("optMetodoEnvio_1"));
    ChkAutomatico = new QCheckBox(QStringLiteral("ENVIO AUTOMATICO"), Frame1);
    ChkAutomatico->setObjectName(QStringLiteral("ChkAutomatico"));
    ChkAutomatico->setToolTip(QStringLiteral("No pide confirmacion"));
    LblMailWSapp = new QLabel(Frame1);
    LblMailWSapp->setObjectName(QStringLiteral("LblMailWSapp"));
    l1->addWidget(Image2);
    l1->addWidget(optMetodoEnvio[0]);
    l1->addWidget(Image1);
    l1->addWidget(optMetodoEnvio[1]);
    l1->addSpacing(20);
    l1->addWidget(ChkAutomatico);
    l1->addStretch();
    l1->addWidget(LblMailWSapp);
    raiz->addWidget(Frame1);
    // Labels have no click signal; eventFilter turns a mouse release on either icon into the
    // choice of that sending method.
    Image1->installEventFilter(this);
    Image2->installEventFilter(this);

    // E-mail data.
    Frame5_0 = new QGroupBox(QStringLiteral("Datos de email"), this);
    Frame5_0->setObjectName(QStringLiteral("Frame5_0"));
    auto* l5 = new QGridLayout(Frame5_0);
    txtFields[0] = caja(Frame5_0, "txtFields_0", 150);
    txtFields[0]->setStyleSheet(QStringLiteral("color: gray;"));
    txtFields[1] = caja(Frame5_0, "txtFields_1", 150);
    TxtNombre = caja(Frame5_0, "TxtNombre");
    TxtNombre->setToolTip(QStringLiteral("Nombre del contacto"));
    TxtCargo = caja(Frame5_0, "TxtCargo");
    TxtCargo->setToolTip(QStringLiteral("Cargo"));
    TxtTelefono = caja(Frame5_0, "TxtTelefono");
    TxtTelefono->setToolTip(QStringLiteral("Telefono"));
    cmdSend = boton(Frame5_0, "cmdSend", QStringLiteral("[F2] Enviar Email"));
    CmdConsultar = boton(Frame5_0, "CmdConsultar", QStringLiteral("[F5] Consultar"));
    cmdExit = boton(Frame5_0, "cmdExit", QStringLiteral("[ESC] Salir"));
    l5->addWidget(new QLabel(QStringLiteral("De:"), Frame5_0), 0, 0);
    l5->addWidget(txtFields[0], 0, 1, 1, 3);
    l5->addWidget(cmdSend, 0, 4);
    l5->addWidget(new QLabel(QStringLiteral("Para:"), Frame5_0), 1, 0);
    l5->addWidget(txtFields[1], 1, 1, 1, 3);
    l5->addWidget(CmdConsultar, 1, 4);
    l5->addWidget(TxtNombre, 2, 1);
    l5->addWidget(TxtCargo, 2, 2);
    l5->addWidget(TxtTelefono, 2, 3);
    l5->addWidget(cmdExit, 2, 4);
    raiz->addWidget(Frame5_0);

    // Message.
    Frame3 = new QGroupBox(QStringLiteral("Mensaje"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* l3 = new QGridLayout(Frame3);
    txtFields[2] = caja(Frame3, "txtFields_2", 250);
    txtAttach = caja(Frame3, "txtAttach");
    cmdBrowse = boton(Frame3, "cmdBrowse", QStringLiteral("Agregar"));
    CmdAbrir = boton(Frame3, "CmdAbrir", QStringLiteral("Abrir"));
    // The message needs several lines, so it is a separate editor and no txtFields[3] is created
    // here. Its object name still follows the numbering of the other boxes.
    txtMensaje = new QPlainTextEdit(Frame3);
    txtMensaje->setObjectName(QStringLiteral("txtFields_3"));
    WebBrowser1 = new QTextBrowser(Frame3);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAcceptDrops(false);
    // A click on a link in the preview must not replace the previewed message with another page.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->hide();
    txtFields[4] = caja(Frame3, "txtFields_4");
    // Stays hidden and outside the layout: it carries RutaImagen, so the path survives each leer()
    // and mostrar() like the visible fields.
    txtFields[4]->hide();
    l3->addWidget(new QLabel(QStringLiteral("Asunto:"), Frame3), 0, 0);
    l3->addWidget(txtFields[2], 0, 1, 1, 3);
    l3->addWidget(new QLabel(QStringLiteral("Adjunto:"), Frame3), 1, 0);
    l3->addWidget(txtAttach, 1, 1);
    l3->addWidget(cmdBrowse, 1, 2);
    l3->addWidget(CmdAbrir, 1, 3);
    l3->addWidget(WebBrowser1, 2, 0, 1, 4);
    l3->addWidget(txtMensaje, 3, 0, 1, 4);
    raiz->addWidget(Frame3, 1);

    // Status.
    Frame4 = new QGroupBox(QStringLiteral("Estado"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* l4 = new QVBoxLayout(Frame4);
    lblProgress = new QLabel(Frame4);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lstStatus = new QListWidget(Frame4);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setMaximumHeight(data::TwipsAPixeles(900));
    l4->addWidget(lblProgress);
    l4->addWidget(lstStatus);
    raiz->addWidget(Frame4);

    // WhatsApp data (its commands come from the extensions).
    frameWhatsapp = new QGroupBox(QStringLiteral("Datos de Whatsapp"), this);
    frameWhatsapp->setObjectName(QStringLiteral("frameWhatsapp"));
    // Kept as a member because the extensions add their own controls below the ones created here.
    layoutWhatsapp = new QVBoxLayout(frameWhatsapp);
    auto* lblTo1 = new QLabel(QStringLiteral("Para:"), frameWhatsapp);
    lblTo1->setObjectName(QStringLiteral("lblTo_1"));
    txtParaWhatsapp = caja(frameWhatsapp, "txtParaWhatsapp", 150);
    auto* lblTo2 = new QLabel(
        QStringLiteral("Mensaje : (Recuerde que tambien puede copiar el mensaje y pegarlo en un whatsapp)"), frameWhatsapp);
    lblTo2->setObjectName(QStringLiteral("lblTo_2"));
    txtMensajeWhatsapp = new QPlainTextEdit(frameWhatsapp);
    txtMensajeWhatsapp->setObjectName(QStringLiteral("txtMensajeWhatsapp"));
    layoutWhatsapp->addWidget(lblTo1);
    layoutWhatsapp->addWidget(txtParaWhatsapp);
    layoutWhatsapp->addWidget(lblTo2);
    layoutWhatsapp->addWidget(txtMensajeWhatsapp, 1);
    frameWhatsapp->hide();
    raiz->addWidget(frameWhatsapp, 1);

    frmEspera = new QFrame(this);
    frmEspera->setObjectName(QStringLiteral("frmEspera"));
    frmEspera->setFrameShape(QFrame::Box);
    auto* le = new QVBoxLayout(frmEspera);
    for (const char* t :
         {"SUBIENDO ARCHIVO", "Aguarde por favor", "Al enviar mensaje, el sistema pedirá que tenga abierto WhatsApp Web"})
        le->addWidget(new QLabel(QString::fromUtf8(t), frmEspera));
    frmEspera->hide();
    raiz->addWidget(frmEspera);

    // These four boxes need work when the focus enters or leaves: three handle their placeholder
    // text, and the recipient box runs a check of the Envio.
    for (QLineEdit* c : {TxtNombre, TxtCargo, TxtTelefono, txtFields[1]}) c->installEventFilter(this);

    connect(cmdSend, &QPushButton::clicked, this, &FrmEnviar::cmdSend_Click);
    connect(cmdExit, &QPushButton::clicked, this, &FrmEnviar::cmdExit_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &FrmEnviar::cmdBrowse_Click);
    // The callback is tested at the click and not here, because the extensions fill it later in
    // this constructor. Without one, the button does nothing.
    connect(CmdConsultar, &QPushButton::clicked, this, [this] {
        if (consultarDestinatarios) consultarDestinatarios();
    });
    connect(CmdAbrir, &QPushButton::clicked, this, [this] {
        if (abrirAdjunto) abrirAdjunto();
    });
    // clicked comes from the operator's action and not from setChecked(), so aplicaModo() can set
    // the buttons without starting another change of method.
    connect(optMetodoEnvio[0], &QRadioButton::clicked, this, [this] { optMetodoEnvio_Click(0); });
    connect(optMetodoEnvio[1], &QRadioButton::clicked, this, [this] { optMetodoEnvio_Click(1); });
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, &FrmEnviar::teclaF2);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &FrmEnviar::teclaF5);

    // The Envio has no widgets of its own; it asks for the window through this callback and the
    // modal one below. The boxes are refreshed first so the window opens with current values.
    m_envio.mostrarVentana = [this] {
        mostrar();
        show();
    };
    m_envio.mostrarModal = [this] {
        mostrar();
        exec();
        // exec() returns when the window is closed; reading here hands what the operator typed to
        // the code that asked for the modal window.
        leer();
    };
    // Runs after the widgets and layouts exist, since extensions attach to them.
    for (const Extension& e : extensiones()) e(*this);
    mostrar();
}

FrmEnviar::~FrmEnviar() = default;

// Case and surrounding blanks are ignored: " Asunto " gives the subject box. An unknown name gives
// nullptr, so callers must test the result.
QWidget* FrmEnviar::IndiceCampo(const QString& campo) const {
    const QString c = campo.trimmed().toLower();
    if (c == QLatin1String("de")) return txtFields[0];
    if (c == QLatin1String("para")) return txtFields[1];
    if (c == QLatin1String("asunto")) return txtFields[2];
    if (c == QLatin1String("mensaje")) return txtMensaje;
    if (c == QLatin1String("rutaimagen")) return txtFields[4];
    return nullptr;
}

void FrmEnviar::Cargar() {
    if (m_cargado) return;
    // Set before Form_Load: if the load asks for the window to be shown, showEvent calls Cargar()
    // again and that call must return at once.
    m_cargado = true;
    // Picks up what the opener wrote into the boxes, which the mostrar() below would otherwise
    // overwrite.
    leer();
    m_envio.Form_Load();
    mostrar();
    // Adds the minimized state to the present one, so a maximized window keeps that mark.
    if (m_envio.Minimizada) setWindowState(windowState() | Qt::WindowMinimized);
}

// The reference parameters go straight through to the free function, so what it changes in them
// reaches the caller.
void FrmEnviar::VerificaeMail(QString& Cuenta, QString& TC, const QString& IdComprobante, bool& PorPantalla,
                              bool& ForzarEnvio, const QString& eMailFijo) {
    Cargar();
    leer();
    // The namespace is spelled out because the member of the same name hides the free function.
    mensajeria::VerificaeMail(m_envio, Cuenta, TC, IdComprobante, PorPantalla, ForzarEnvio, eMailFijo);
    mostrar();
    if (m_envio.descargar) {
        // Lowered before unloading so the request is carried out once. The same pattern appears in
        // despues().
        m_envio.descargar = false;
        m_envio.Form_Unload();
        hide();
    }
}

// Covers what the operator can type or tick. The sending method, title, status lines and button
// state travel the other way alone, from the Envio to the window, so they must be changed in the
// Envio.
void FrmEnviar::leer() {
    Envio& e = m_envio;
    e.De = txtFields[0]->text();
    e.Para = txtFields[1]->text();
    e.Asunto = txtFields[2]->text();
    e.RutaImagen = txtFields[4]->text();
    e.Mensaje = txtMensaje->toPlainText();
    e.Adjunto = txtAttach->text();
    e.TxtNombre.texto = TxtNombre->text();
    e.TxtCargo.texto = TxtCargo->text();
    e.TxtTelefono.texto = TxtTelefono->text();
    e.ChkAutomatico = ChkAutomatico->isChecked();
    e.txtParaWhatsapp = txtParaWhatsapp->text();
    e.txtMensajeWhatsapp = txtMensajeWhatsapp->toPlainText();
}

// Text is replaced when it differs, because setText() moves the cursor to the end. The colour is
// set each time, since gray can change while the text stays the same.
void FrmEnviar::muestraCaja(QLineEdit* c, const CajaContacto& v) {
    if (c->text() != v.texto) c->setText(v.texto);
    c->setStyleSheet(v.gris ? QStringLiteral("color: gray;") : QString());
}

// Overwrites the boxes with the Envio's values, so code that may run while the operator has typed
// something must call leer() first. Equal texts are skipped to keep the cursor and the undo
// history.
void FrmEnviar::mostrar() {
    const Envio& e = m_envio;
    const auto pone = [](QLineEdit* c, const QString& t) {
        if (c->text() != t) c->setText(t);
    };
    pone(txtFields[0], e.De);
    pone(txtFields[1], e.Para);
    pone(txtFields[2], e.Asunto);
    pone(txtFields[4], e.RutaImagen);
    if (txtMensaje->toPlainText() != e.Mensaje) txtMensaje->setPlainText(e.Mensaje);
    pone(txtAttach, e.Adjunto);
    muestraCaja(TxtNombre, e.TxtNombre);
    muestraCaja(TxtCargo, e.TxtCargo);
    muestraCaja(TxtTelefono, e.TxtTelefono);
    ChkAutomatico->setChecked(e.ChkAutomatico);
    LblMailWSapp->setText(e.LblMailWSapp);
    pone(txtParaWhatsapp, e.txtParaWhatsapp);
    if (txtMensajeWhatsapp->toPlainText() != e.txtMensajeWhatsapp) txtMensajeWhatsapp->setPlainText(e.txtMensajeWhatsapp);
    lblProgress->setText(e.lblProgress);
    // The rows are rebuilt when their number changes; with an equal count the list and its scroll
    // position stay as they are.
    if (lstStatus->count() != e.lstStatus.size()) {
        lstStatus->clear();
        lstStatus->addItems(e.lstStatus);
    }
    cmdSend->setEnabled(e.cmdSendHabilitado);
    // Before the load the editor stays visible whatever the Envio says; afterwards MensajeVisible
    // decides.
    txtMensaje->setVisible(e.MensajeVisible || !m_cargado);
    txtMensaje->setMinimumHeight(data::TwipsAPixeles(e.AltoMensaje) / 2);
    WebBrowser1->setVisible(e.NavegadorVisible);
    // The preview is loaded once per window, so the frequent mostrar() calls do not reload it or
    // lose the reading position. The path is made absolute because a file URL needs one.
    if (e.NavegadorVisible && !m_previewCargado && !e.ArchivoWeb.isEmpty()) {
        m_previewCargado = true;
        WebBrowser1->setSource(QUrl::fromLocalFile(QFileInfo(e.ArchivoWeb).absoluteFilePath()));
    }
    frmEspera->setVisible(e.frmEsperaVisible);
    setWindowTitle(e.Caption);
    aplicaModo();
}

void FrmEnviar::aplicaModo() {
    // 1 means WhatsApp; any other value shows the e-mail groups. The two sets are never visible
    // together.
    const bool whatsapp = m_envio.Metodo == 1;
    optMetodoEnvio[whatsapp ? 1 : 0]->setChecked(true);
    frameWhatsapp->setVisible(whatsapp);
    Frame5_0->setVisible(!whatsapp);
    Frame3->setVisible(!whatsapp);
    Frame4->setVisible(!whatsapp);
}

// The order matters: mostrar() first brings back groups that were hidden, because a hidden box
// cannot take the focus, and the unload comes last because it may end the dialog.
void FrmEnviar::despues() {
    mostrar();
    if (!m_envio.campoFoco.isEmpty()) {
        QWidget* w = IndiceCampo(m_envio.campoFoco);
        // IndiceCampo() does not know the contact name box, so it is matched here by its exact
        // name.
        if (!w && m_envio.campoFoco == QLatin1String("TxtNombre")) w = TxtNombre;
        if (w && isVisible()) w->setFocus();
        // Dropped even when the window is not visible, so an old request does not move the focus
        // at a later show.
        m_envio.campoFoco.clear();
    }
    if (m_envio.descargar) {
        m_envio.descargar = false;
        m_envio.Form_Unload();
        // Ends a running exec() with Accepted. A window that is not on screen has nothing to end.
        if (isVisible()) done(QDialog::Accepted);
    }
}

void FrmEnviar::showEvent(QShowEvent* e) {
    // The opener may have filled boxes after the load: they are the window's state from here on.
    if (m_cargado) leer();
    // On a first show this also reads the boxes; on later ones it returns at once, which is why
    // the line above reads them itself.
    Cargar();
    QDialog::showEvent(e);
    // Comes after the base handler, when the window counts as visible, so a focus request left by
    // the load can be honoured.
    despues();
}

// A close is refused while a send runs, since the Envio is still in use. Otherwise Form_Unload
// runs before the window goes.
void FrmEnviar::closeEvent(QCloseEvent* e) {
    if (m_ocupado) {
        e->ignore();
        return;
    }
    m_envio.Form_Unload();
    QDialog::closeEvent(e);
}

void FrmEnviar::reject() {
    // Esc belongs to the exit command in e-mail mode and does nothing in WhatsApp mode.
    teclaEsc();
}

void FrmEnviar::cmdSend_Click() {
    if (m_ocupado) return;
    // One send per press: a second F2 or click given while this one sent does not send again. A
    // send the program itself asks for inside its own operation (automatic sending, the form not
    // on screen) is part of that operation.
    std::optional<ui::AccionVentana> accion;
    // Taken when no operation is running, or when this window is the active modal one and the
    // press is therefore the operator's. The optional keeps the object alive until the function
    // returns, so the whole send is covered.
    if (!base::Operacion::EnCurso() || QApplication::activeModalWidget() == this) {
        accion.emplace(this);
        // A false value means the action was not granted, and this press is dropped.
        if (!*accion) return;
    }
    Cargar();
    m_ocupado = true;
    leer();
    // Disabled in the Envio as well as on the widget, because a mostrar() during the send would
    // copy the Envio's value back to the button.
    m_envio.cmdSendHabilitado = false;
    cmdSend->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_envio.cmdSend_Click();
    QApplication::restoreOverrideCursor();
    // When the window stays open the operator must be able to send again. With an unload pending
    // the button stays off.
    if (m_envio.descargar == false && m_envio.cmdSendHabilitado == false) m_envio.cmdSendHabilitado = true;
    // Lowered before despues(), which may unload and end the window.
    m_ocupado = false;
    despues();
}

void FrmEnviar::cmdExit_Click() {
    if (m_ocupado) return;
    m_envio.cmdExit_Click();
    despues();
    // Takes the window off the screen even when the Envio asked for no unload.
    hide();
}

void FrmEnviar::cmdBrowse_Click() {
    // Brings typed text into the Envio before the mostrar() that follows the choice, which would
    // otherwise overwrite it.
    leer();
    const QString ruta = base::dialogs().GetOpenFileName(
        QStringLiteral("Select File Attachment(s)"),
        QStringLiteral("All Files (*.*)|*.*|HTML Files (*.htm;*.html;*.shtml)|*.htm;*.html;*.shtml|Images "
                       "(*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif"));
    if (ruta.isEmpty()) {
        // Cancelling is reported, as the chooser always did; the list stays as it was.
        if (!m_envio.pSilencioso)
            base::MsgBox(QStringLiteral("Se canceló la selección de archivos."), base::vb::Critical,
                         QStringLiteral("Error"));
        return;
    }
    // Several chosen files come in one text separated by line feeds: "a.pdf\nb.pdf" adds two
    // attachments.
    m_envio.AgregaAdjuntos(ruta.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    mostrar();
}

void FrmEnviar::optMetodoEnvio_Click(int Index) {
    leer();
    m_envio.optMetodoEnvio_Click(Index);
    if (Index == 1) {
        // The upload notice stays up while the attachments go to the document server.
        mostrar();
    }
    despues();
}

// In WhatsApp mode the key never falls back to the e-mail send; with no callback installed it does
// nothing.
void FrmEnviar::teclaF2() {
    if (m_envio.Metodo == 1) {
        if (enviarWhatsapp) enviarWhatsapp();
    } else cmdSend_Click();
}

// The same key looks up a contact's number in WhatsApp mode and e-mail recipients otherwise.
void FrmEnviar::teclaF5() {
    if (m_envio.Metodo == 1) {
        if (consultarContacto) consultarContacto();
    } else if (consultarDestinatarios) consultarDestinatarios();
}

void FrmEnviar::teclaEsc() {
    if (m_envio.Metodo != 1) cmdExit_Click();
}

bool FrmEnviar::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == Image1) {
            optMetodoEnvio_Click(1);
            // The release is consumed here. The focus and key events handled further down go on to
            // the box, which still needs them for its own work.
            return true;
        }
        if (o == Image2) {
            optMetodoEnvio_Click(0);
            return true;
        }
    }
    // Ties each contact box to its member of the Envio and its placeholder function, so one loop
    // serves the three boxes.
    struct Contacto {
        QLineEdit* caja;
        CajaContacto Envio::*miembro;
        QString (*placeholder)();
    };
    const Contacto contactos[] = {{TxtNombre, &Envio::TxtNombre, &PlaceholderNombre},
                                  {TxtCargo, &Envio::TxtCargo, &PlaceholderCargo},
                                  {TxtTelefono, &Envio::TxtTelefono, &PlaceholderTelefono}};
    for (const Contacto& c : contactos) {
        if (o != c.caja) continue;
        CajaContacto& v = m_envio.*(c.miembro);
        if (e->type() == QEvent::FocusIn) {
            // The text is taken from the box first because the Envio may still hold an older
            // value; the Envio then applies its placeholder rule and the result is shown again.
            v.texto = c.caja->text();
            Envio::ContactoGotFocus(v, c.placeholder());
            muestraCaja(c.caja, v);
        } else if (e->type() == QEvent::FocusOut) {
            v.texto = c.caja->text();
            Envio::ContactoLostFocus(v, c.placeholder());
            muestraCaja(c.caja, v);
        } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Up) {
            // The Up arrow goes back one box, from telephone to position and from position to
            // name. In the name box it moves nothing.
            if (o == TxtCargo) TxtNombre->setFocus();
            else if (o == TxtTelefono) TxtCargo->setFocus();
        }
    }
    // Leaving the recipient box lets the Envio react to the address just typed. Before the load
    // there is no loaded state to work on, so it is skipped.
    if (o == txtFields[1] && e->type() == QEvent::FocusOut && m_cargado) {
        leer();
        m_envio.txtFields_LostFocus(1);
        // The focus is already moving to another box at this moment; a request kept here would
        // pull it elsewhere at the next despues().
        m_envio.campoFoco.clear();
        mostrar();
    }
    return QDialog::eventFilter(o, e);
}

} // namespace mensajeria
