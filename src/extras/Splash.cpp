/*
 * Builds three small information windows and draws their animation frames in memory, so no picture
 * files are needed. The tooltip is a single shared window that deletes itself by timer, and
 * gToolTip makes a new one when asked after that. The two progress windows are driven by their
 * caller: each update method writes the labels, repaints them at once and starts the window's
 * timer. In the synchronisation window that timer is a one-minute wait that begins again with each
 * update, while in the backup window it turns the clock.
 */
#include "extras/Splash.h"
#include "base/Cede.h"

#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/ModNotificacion.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QtMath>

namespace extras {

namespace {
// A ring of bars whose dark part moves one step clockwise per frame.
QImage ruedita(int cuadro) {
    QImage i(32, 32, QImage::Format_ARGB32);
    i.fill(Qt::transparent);
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(16, 16);
    for (int b = 0; b < 8; ++b) {
        // Steps from the dark bar to bar b, with 8 added so the remainder is not negative. In
        // frame 3, bar 3 has distance 0 and brightness 40, and bar 1 has (1 - 3 + 8) % 8 = 6 and
        // brightness 190.
        const int distancia = (b - cuadro + 8) % 8;
        p.setPen(QPen(QColor::fromHsv(0, 0, 40 + distancia * 25), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -7), QPointF(0, -13));
        // Turns the coordinate system, so the same upright line is drawn at each of the eight
        // positions.
        p.rotate(45);
    }
    return i;
}
// A clock face ringed by an arrow, a quarter further per frame.
QImage reloj(int cuadro) {
    QImage i(64, 64, QImage::Format_ARGB32);
    i.fill(Qt::transparent);
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 80, 160), 4));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The negative
    // span draws 300 degrees clockwise and leaves a gap of 60; frame 0 starts at the top and frame
    // 1 at three o'clock.
    p.drawArc(QRectF(4, 4, 56, 56), (90 - cuadro * 90) * 16, -300 * 16);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 14, 36, 36));
    p.translate(32, 32);
    p.rotate(cuadro * 90);
    p.drawLine(QPointF(0, 0), QPointF(0, -14));
    p.drawLine(QPointF(0, 0), QPointF(9, 0));
    return i;
}
QFont calibri(double puntos, bool negrita = false) {
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    return f;
}
// A QPointer, so it reads as null once the window is destroyed, whoever destroys it.
QPointer<frmToolTip>& tooltip() {
    static QPointer<frmToolTip> t;
    return t;
}
} // namespace

// ---- frmToolTip

frmToolTip::frmToolTip(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    // Closing the window also deletes it, so a pointer to it must not be kept past its five
    // seconds.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(127, 17);
    lblTip = new QLabel(QStringLiteral("ToolTip "), this);
    lblTip->setAutoFillBackground(true);
    lblTip->setStyleSheet(QStringLiteral("background: rgb(255,255,192); border: 1px solid black;"));
    lblTip->adjustSize();
    Timer1.setSingleShot(true);
    Timer1.setInterval(5000);
    // a window that was never shown unloads all the same
    connect(&Timer1, &base::Reloj::timeout, this, [this] {
        close();
        // Qt allows a second deleteLater on the same object, so this does no harm when close() has
        // already asked for the deletion.
        deleteLater();
    });
    Timer1.start(); // from the moment it loads, shown or not
}

frmToolTip::~frmToolTip() {
    // Clears the shared pointer before the base classes are torn down. A tooltip created directly,
    // not through gToolTip, leaves it alone.
    if (tooltip() == this) tooltip() = nullptr;
}

// With crear false it only looks and may return null. Asking for an existing tooltip does not
// restart its five seconds.
frmToolTip* gToolTip(bool crear) {
    if (!tooltip() && crear) tooltip() = new frmToolTip;
    return tooltip();
}

// ---- FrmSplashDatos

FrmSplashDatos::FrmSplashDatos(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Sincronizando..."));
    setFixedSize(206, 172); // room for the widest caption in the fonts present here
    LblTitulo = new QLabel(QStringLiteral("Enviando Datos"), this);
    LblTitulo->setGeometry(0, 8, 193, 17);
    LblTitulo->setAlignment(Qt::AlignCenter);
    LblTitulo->setFont(calibri(8.25));
    static const char* const nombres[14] = {"Articulos", "Precios",  "Listas",     "Cuentas",    "CuentasAdic",
                                            "Rubros",    "Cajas",    "U. Negocio", "Ejercicios", "Unidades",
                                            "Marcas",    "Familias", "Monedas",    "Vendedores"};
    for (int i = 0; i < 8; ++i) ImageList1 << ruedita(i);
    for (int i = 0; i < 14; ++i) {
        // Two columns of seven rows, 16 pixels apart: row 9 lands at x = 104, y = 40 + 16 * 2 =
        // 72.
        const int x = i < 7 ? 0 : 104, y = 40 + 16 * (i % 7);
        auto* img = new QLabel(this);
        img->setGeometry(x, y, 16, 16);
        img->setScaledContents(true);
        // Rows start hidden and appear when ActualizarInfo first reaches them. The three lists
        // grow together, so one index serves the label, the picture and its number.
        img->hide();
        auto* lbl = new QLabel(QString::fromLatin1(nombres[i]), this);
        lbl->setFont(calibri(9));
        lbl->move(x + 24, y);
        lbl->adjustSize();
        lbl->hide();
        ImgDato << img;
        LblDato << lbl;
        CuadroDato << 0;
    }
    // Not started here: the wait begins with the first update.
    Timer1.setSingleShot(true);
    connect(&Timer1, &base::Reloj::timeout, this, [this] {
        Timer1.stop();
        ui::MostrarNotificacion(this, 1, 200, 5, 3000, 2910);
    });
}

void FrmSplashDatos::ActualizarInfo(int index, const QString& dato, const QString& Titulo, const QVariant& Estado) {
    if (!Titulo.isEmpty()) LblTitulo->setText(Titulo);
    // Row 0 marks a new run, so the rows of the previous run are hidden before row 0 is shown
    // again below.
    if (index == 0)
        for (int i = 0; i < LblDato.size(); ++i) {
            LblDato[i]->hide();
            ImgDato[i]->hide();
        }
    // An index outside the 14 rows still updates the title and restarts the wait.
    if (index >= 0 && index < LblDato.size()) {
        LblDato[index]->setText(dato.trimmed());
        LblDato[index]->adjustSize();
        LblDato[index]->show();
        // Paints immediately, so the text is visible even if the caller goes on working without
        // returning to the event loop.
        LblDato[index]->repaint();
        const int cuadro = int(inhouse::gUtil().ValorMoneda(Estado));
        // Pictures are numbered from 1 and the list from 0. A number outside 1 to 8 leaves the row
        // with the picture it had.
        if (cuadro >= 1 && cuadro <= ImageList1.size()) {
            ImgDato[index]->setPixmap(QPixmap::fromImage(ImageList1[cuadro - 1]));
            CuadroDato[index] = cuadro;
        }
        ImgDato[index]->show();
    }
    Timer1.start(60000); // every update starts the wait again
}

// ---- FrmSplashBCK

FrmSplashBCK::FrmSplashBCK(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Realizando BackUp"));
    setFixedSize(266, 90);
    LblTitulo = new QLabel(QStringLiteral("..."), this);
    LblTitulo->setGeometry(0, 8, 265, 17);
    LblTitulo->setAlignment(Qt::AlignCenter);
    LblTitulo->setFont(calibri(12, true));
    LblEstado = new QLabel(QStringLiteral("..."), this);
    LblEstado->setGeometry(0, 40, 209, 25);
    LblEstado->setAlignment(Qt::AlignCenter);
    LblEstado->setFont(calibri(8.25));
    LblMensaje = new QLabel(QStringLiteral("..."), this);
    LblMensaje->setGeometry(0, 72, 209, 17);
    LblMensaje->setAlignment(Qt::AlignCenter);
    LblMensaje->setFont(calibri(8.25));
    for (int i = 0; i < 4; ++i) Iml1 << reloj(i);
    ImgReloj = new QLabel(this);
    ImgReloj->setGeometry(200, 24, 64, 64);
    // The first frame stands still until the first update starts the timer; CuadroReloj is 0
    // during that time.
    ImgReloj->setPixmap(QPixmap::fromImage(Iml1[0]));
    Timer1.setInterval(1000);
    connect(&Timer1, &base::Reloj::timeout, this, &FrmSplashBCK::Timer1_Timer);
}

void FrmSplashBCK::ActualizarDatos(const QString& Titulo, const QString& Estado, const QString& Mensaje) {
    for (auto [texto, etiqueta] :
         {std::pair{Titulo, LblTitulo}, std::pair{Estado, LblEstado}, std::pair{Mensaje, LblMensaje}}) {
        if (texto.trimmed().isEmpty()) continue;
        etiqueta->setText(texto);
        etiqueta->repaint();
    }
    // A running timer is left alone: restarting it would begin its second again, and updates
    // arriving faster than that would keep the clock from turning.
    if (!Timer1.isActive()) Timer1.start();
}

void FrmSplashBCK::Timer1_Timer() {
    // PasoReloj holds the next frame, 1 to 4, with 0 meaning that no tick has happened. This keeps
    // the list index below from becoming -1.
    if (PasoReloj == 0) PasoReloj = 1;
    base::CedeAlSistema();
    ImgReloj->setPixmap(QPixmap::fromImage(Iml1[PasoReloj - 1]));
    CuadroReloj = PasoReloj;
    // Steps 1, 2, 3, 4 and back to 1, since 4 % 4 + 1 = 1.
    PasoReloj = PasoReloj % 4 + 1;
}

} // namespace extras
