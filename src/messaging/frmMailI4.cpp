/*
 * Collects an address, a subject and a message and hands them to a separate mail program through a
 * request file; the window itself sends nothing. Accepting writes the request, starts the program
 * with the path of that file, and then keeps a dated copy of the attachment archive. If writing or
 * starting fails, the window stays open with its texts, so the operator can try again.
 */
#include "messaging/frmMailI4.h"
#include "base/ArchivoSeguro.h"

#include "app/MenuExes.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "data/ModArchivos.h"
#include "data/ModConfiguracion.h"
#include "ui/AccionVentana.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace mensajeria {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// A static inside a function is built on first use, so it does not depend on the order in which
// globals are initialized. While it is empty, cmdAceptar_Click starts a real process.
IniciaProgramaMail& iniciador() {
    static IniciaProgramaMail f;
    return f;
}
} // namespace

void setIniciaProgramaMail(IniciaProgramaMail f) { iniciador() = std::move(f); }

// The message "Hola", line break, "Chau" gives "MENSAJE=Hola" and "MENSAJE=Chau". An empty message
// still gives one bare "MENSAJE=" line, because splitting an empty text yields one empty piece.
// The ARCHIVO line is written whether or not the archive exists.
QString TextoPedidoMail(const QString& direccion, const QString& asunto, const QString& mensaje,
                        const QString& carpetaAdjuntos) {
    QString carpeta = carpetaAdjuntos;
    // Adds the separator only when it is lacking, so "datos" and "datos/" both lead to
    // "datos/Archivos.ZIP".
    if (!carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
    // Every line of the message on a "MENSAJE=" line of its own, whatever its line ends.
    const QStringList lineas = mensaje.trimmed().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QString t =
        QStringLiteral("DESTINATARIO=") + direccion.trimmed() + kCrLf + QStringLiteral("ASUNTO=") + asunto.trimmed() + kCrLf;
    for (const QString& l : lineas) t += QStringLiteral("MENSAJE=") + l + kCrLf;
    t += QStringLiteral("ARCHIVO=") + carpeta + QStringLiteral("Archivos.ZIP") + kCrLf;
    return t;
}

// The time is written with dots, 14:07:09 as "14.07.09", because Windows allows no colon in a
// folder name. Two moments within the same second give the same folder.
QString CarpetaArchivoMail(const QString& base, const QDateTime& momento) {
    return QDir(base).filePath(QStringLiteral("E-MAILS/ENVIOS/") + momento.toString(QStringLiteral("dd-MM-yyyy")) +
                               QLatin1Char('/') + momento.toString(QStringLiteral("HH.mm.ss")));
}

frmMailI4::frmMailI4(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enviar E-Mail"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* l = new QVBoxLayout(this);
    // Each widget has the window or one of its frames as parent, so Qt deletes them all with the
    // window.
    Frame1 = new QGroupBox(QStringLiteral(" Dirección de E-Mail "), this);
    txtMails0 = new QLineEdit(Frame1);
    (new QVBoxLayout(Frame1))->addWidget(txtMails0);
    Frame2 = new QGroupBox(QStringLiteral(" Asunto "), this);
    txtMails1 = new QLineEdit(Frame2);
    (new QVBoxLayout(Frame2))->addWidget(txtMails1);
    Frame3 = new QGroupBox(QStringLiteral(" Mensaje "), this);
    txtMails2 = new QPlainTextEdit(Frame3);
    txtMails2->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtMails2->setMinimumSize(420, 160);
    (new QVBoxLayout(Frame3))->addWidget(txtMails2);
    cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    l->addWidget(Frame1);
    l->addWidget(Frame2);
    l->addWidget(Frame3);
    l->addLayout(botones);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    cmdAceptar->setAutoDefault(false);
    cmdCancelar->setAutoDefault(false);
    for (QWidget* w : {static_cast<QWidget*>(txtMails0), static_cast<QWidget*>(txtMails1), static_cast<QWidget*>(txtMails2)})
        w->installEventFilter(this);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmMailI4::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmMailI4::cmdCancelar_Click);
    // The address is always written in small letters.
    connect(txtMails0, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end, so its position is saved and put back; without
        // that, typing in the middle of an address would jump. The signal is textEdited, which
        // setText does not emit, so the handler does not call itself.
        const int c = txtMails0->cursorPosition();
        txtMails0->setText(t.toLower());
        txtMails0->setCursorPosition(c);
    });
    const QString mail = ModGlobal::Cfg(QStringLiteral("I4_MAIL"));
    txtMails0->setText(mail.trimmed().isEmpty() ? QString() : mail.trimmed());
}

// Watches the three text fields: the one with the focus turns cyan with its content selected, and
// goes white when it loses the focus. Enter moves on from the address and the subject only; in the
// message it keeps its meaning as a line break.
bool frmMailI4::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && e->type() == QEvent::FocusIn) {
        w->setStyleSheet(QStringLiteral("background-color: cyan"));
        if (auto* le = qobject_cast<QLineEdit*>(w)) le->selectAll();
        else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) pe->selectAll();
    } else if (w && e->type() == QEvent::FocusOut) {
        w->setStyleSheet(QStringLiteral("background-color: white"));
    } else if (e->type() == QEvent::KeyPress && (o == txtMails0 || o == txtMails1)) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            focusNextChild();
            // True ends the handling of the key here, so neither the field nor the dialog sees the
            // Enter.
            return true;
        }
    }
    // Focus events also end up here, so the field still does its own focus handling after the
    // colour change.
    return QDialog::eventFilter(o, e);
}

void frmMailI4::cmdAceptar_Click() {
    // The request is written and the mail program started once per press.
    ui::AccionVentana accion(this);
    if (!accion) return;
    if (txtMails0->text().trimmed().isEmpty()) {
        base::MsgBox(QStringLiteral("Debe informar una cuenta de E-Mail!!!"), base::vb::Information,
                     QStringLiteral("Aviso al Usuario"));
        return;
    }
    const QString datos = base::dataDir();
    const QString pedido = QDir(datos).filePath(QStringLiteral("cfgMail.txt"));
    const QByteArray bytes = TextoPedidoMail(txtMails0->text(), txtMails1->text(), txtMails2->toPlainText(), datos).toUtf8();
    QString error;
    if (!base::GrabaArchivo(pedido, bytes, &error)) {
        base::MsgBox(QStringLiteral("No se pudo escribir el pedido de envío ") + pedido + QStringLiteral("\r\n") + error,
                     base::vb::Critical, QStringLiteral("Aviso al Usuario"));
        return;
    }
    const app::ComandoHermano c = app::ComandoDe(ProgramaMail());
    // The arguments travel as a list, so a path with blanks arrives as one argument without any
    // quoting.
    const QStringList argumentos{pedido, QStringLiteral(";") + app::TokenSuite()};
    // A detached process goes on after this program closes. The answer tells only that the mail
    // program started, not that the mail was sent.
    const bool iniciado = iniciador() ? iniciador()(c.programa, argumentos)
                                      : QProcess::startDetached(c.programa, argumentos, base::programDir());
    if (!iniciado) {
        base::MsgBox(QStringLiteral("No se pudo iniciar el programa de correo ") + ProgramaMail(), base::vb::Critical,
                     QStringLiteral("Aviso al Usuario"));
        return;
    }
    // The archive of the attachment archive, in a folder of this moment.
    const QString archivo = CarpetaArchivoMail(datos, base::Clock::workstationNow());
    QDir().mkpath(archivo);
    QFile::setPermissions(archivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString zip = base::findFileNoCase(datos, QStringLiteral("Archivos.ZIP"));
    // A mail without attachments has no archive to keep; the dated folder is made all the same.
    if (QFile::exists(zip)) {
        const QString copia = QDir(archivo).filePath(QStringLiteral("Archivos.ZIP"));
        if (!ModGlobal::CopiarArchivo(zip, copia))
            base::MsgBox(QStringLiteral("No se pudo guardar la copia de los adjuntos en ") + copia, base::vb::Exclamation,
                         QStringLiteral("Aviso al Usuario"));
    }
    accept();
}

// "No" is the default button, so a stray Enter keeps the window and what was typed; only "Yes"
// closes it.
void frmMailI4::cmdCancelar_Click() {
    if (base::MsgBox(QStringLiteral("Está seguro de cancelar en envío de E-Mail!!!"),
                     base::vb::YesNo | base::vb::Question | base::vb::DefaultButton2,
                     QStringLiteral("ATENCIÓN")) == base::vb::Yes)
        reject();
}

} // namespace mensajeria
