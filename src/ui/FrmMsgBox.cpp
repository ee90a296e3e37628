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

    LblMensaje = new QLabel(QStringLiteral("Atencion!"), this);
    LblMensaje->setObjectName(QStringLiteral("LblMensaje"));
    LblMensaje->setAlignment(Qt::AlignCenter);
    LblMensaje->setWordWrap(true);
    LblMensaje->setGeometry(twipsAPixeles(QRect(1440, 120, 4935, 1095)));

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(twipsAPixeles(QRect(1320, 1320 - 15, 6480 - 1320, 30)));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setGeometry(twipsAPixeles(QRect(120, 240, 1020, 900)));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64, 64));

    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setDefault(true);
    CmdAceptar->setAutoDefault(true);
    CmdAceptar->setGeometry(twipsAPixeles(QRect(2040, 1440, 3375, 495)));
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmMsgBox::CmdAceptar_Click);

    m_espera.setSingleShot(true);
    connect(&m_espera, &QTimer::timeout, this, [this] { hide(); });
}

void FrmMsgBox::Form_Load() {
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    setWindowTitle(Titulo);
    LblMensaje->setText(Mensaje);
}

void FrmMsgBox::Form_Activate() {
    if (Espera <= 0) return;
    // No busy wait: a single-shot timer hides the box, which ends the caller's modal display.
    m_espera.start(int(Espera) * 1000);
}

void FrmMsgBox::showEvent(QShowEvent* e) {
    if (!m_cargado) {
        m_cargado = true;
        Form_Load();
    }
    QDialog::showEvent(e);
    Form_Activate();
}

void FrmMsgBox::ActualizarLeyenda() {
    setWindowTitle(Titulo);
    LblMensaje->setText(Mensaje);
    LblMensaje->repaint();
}

void FrmMsgBox::CmdAceptar_Click() {
    m_espera.stop();
    setWindowTitle(QStringLiteral("ATENCION"));
    LblMensaje->clear();
    accept();
}

void FrmMsgBox::Mostrar(const QString& mensaje, const QString& titulo, int espera, QWidget* parent) {
    FrmMsgBox m(parent);
    m.Mensaje = mensaje;
    m.Titulo = titulo;
    m.Espera = qint16(qBound(0, espera, 32767));
    m.exec();
}

} // namespace ui
