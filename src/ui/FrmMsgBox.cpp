/*
 * Builds a fixed-size modal box with an icon, a message and one button, which can also close
 * itself. Callers fill Titulo, Mensaje and Espera before exec(); the first showEvent copies the
 * texts into the widgets and centres the box, and each showEvent starts the wait again. The box
 * ends either by the timer hiding it or by the button accepting it.
 */
#include "ui/FrmMsgBox.h"
#include "ui/Geometria.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace ui {

FrmMsgBox::FrmMsgBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmMsgBox"));
    setWindowTitle(QStringLiteral("Aviso al operador"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(twipsAPixeles(QSize(6720, 2010)));

    m_LblMensaje = new QLabel(QStringLiteral("Atencion!"), this);
    m_LblMensaje->setObjectName(QStringLiteral("LblMensaje"));
    m_LblMensaje->setAlignment(Qt::AlignCenter);
    m_LblMensaje->setWordWrap(true);
    m_LblMensaje->setGeometry(twipsAPixeles(QRect(1440, 120, 4935, 1095)));

    m_Line1 = new QFrame(this);
    m_Line1->setObjectName(QStringLiteral("Line1"));
    m_Line1->setFrameShape(QFrame::HLine);
    m_Line1->setFrameShadow(QFrame::Sunken);
    // The rectangle is 30 twips high and starts 15 above 1320, so the line is centred on 1320; its
    // width, 6480 - 1320 = 5160, ends it at 6480.
    m_Line1->setGeometry(twipsAPixeles(QRect(1320, 1320 - 15, 6480 - 1320, 30)));

    m_Image1 = new QLabel(this);
    m_Image1->setObjectName(QStringLiteral("Image1"));
    m_Image1->setScaledContents(true);
    m_Image1->setGeometry(twipsAPixeles(QRect(120, 240, 1020, 900)));
    m_Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64, 64));

    m_CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    m_CmdAceptar->setDefault(true);
    m_CmdAceptar->setAutoDefault(true);
    m_CmdAceptar->setGeometry(twipsAPixeles(QRect(2040, 1440, 3375, 495)));
    connect(m_CmdAceptar, &QPushButton::clicked, this, &FrmMsgBox::CmdAceptar_Click);

    m_espera.setSingleShot(true);
    // hide() ends exec() without accept(), so a timed-out box returns Rejected while the button
    // returns Accepted.
    connect(&m_espera, &base::Reloj::timeout, this, [this] { hide(); });
}

void FrmMsgBox::Form_Load() {
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    setWindowTitle(Titulo);
    m_LblMensaje->setText(Mensaje);
}

void FrmMsgBox::Form_Activate() {
    if (Espera <= 0) return;
    // No busy wait: a single-shot timer hides the box, which ends the caller's modal display.
    m_espera.start(int(Espera) * 1000);
}

void FrmMsgBox::showEvent(QShowEvent* e) {
    // The texts are loaded on the first show only; later changes to Titulo or Mensaje reach the
    // window through ActualizarLeyenda.
    if (!m_cargado) {
        m_cargado = true;
        Form_Load();
    }
    QDialog::showEvent(e);
    Form_Activate();
}

void FrmMsgBox::ActualizarLeyenda() {
    setWindowTitle(Titulo);
    m_LblMensaje->setText(Mensaje);
    // repaint() draws at once, so the new text appears even if the caller does not return to the
    // event loop.
    m_LblMensaje->repaint();
}

void FrmMsgBox::CmdAceptar_Click() {
    m_espera.stop();
    setWindowTitle(QStringLiteral("ATENCION"));
    m_LblMensaje->clear();
    accept();
}

void FrmMsgBox::Mostrar(const QString& mensaje, const QString& titulo, int espera, QWidget* parent) {
    FrmMsgBox m(parent);
    m.Mensaje = mensaje;
    m.Titulo = titulo;
    // Espera is 16 bits wide. A wait of 40000 becomes 32767 here; a plain cast would wrap it to
    // -25536, which means waiting for the operator.
    m.Espera = qint16(qBound(0, espera, 32767));
    m.exec();
}

} // namespace ui
