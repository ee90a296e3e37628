/*
 * Shows a waiting sign while long work holds the user-interface thread. Dll_Display keeps one
 * window through a QPointer and builds it on demand; CartelMostrar writes the lines, repaints at
 * once, reads the cancel state and only then lets events in. That state has no variable of its
 * own: it is the caption of the cancel button, which the click changes to "Abortado" and which a
 * newly built window starts without. ProgresoCarga limits how often a load redraws the sign, and
 * the frames of the turning picture are cached for the next window.
 */
#include "ui/Dll_Display.h"
#include "base/Cede.h"
#include "ui/Geometria.h"
#include "base/Unica.h"

#include "base/Variant.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QtMath>
#include <algorithm>
#include <utility>

namespace ui {

namespace {

// The frames of the turning picture: twelve spokes in grey tones, the dark one moving round; drawn
// for the screens' device pixel ratio.
QVector<QPixmap> dibujaFrames(qreal dpr) {
    QVector<QPixmap> frames;
    for (int f = 0; f < 12; ++f) {
        QPixmap pm(QSize(32, 32) * dpr);
        // The ratio is set before the painter opens, so the drawing below works in 32 by 32 units
        // whatever the real size of the pixmap.
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(16, 16);
        for (int i = 0; i < 12; ++i) {
            // The 12 is added because i - f goes down to -11 and % would keep the minus sign. In
            // frame 3, spoke 3 gets distance 0 and grey 60, spoke 4 gets 1 and 75, and spoke 2
            // gets 11 and 225.
            const int distancia = (i - f + 12) % 12; // 0: the head of the turn
            const int gris = 60 + distancia * 15;
            p.setPen(QPen(QColor(gris, gris, gris), 3, Qt::SolidLine, Qt::RoundCap));
            p.save();
            p.rotate(i * 30.0);
            p.drawLine(QPointF(0, -7), QPointF(0, -14));
            p.restore();
        }
        frames.append(pm);
    }
    return frames;
}

// The frames of the last ratio asked. Kept on the heap: emptied with the application
// (ui::VaciaIconos), never at the static destructors.
struct FramesGuardados {
    qreal dpr = 0;
    QVector<QPixmap> frames;
};

FramesGuardados& framesGuardados() {
    static auto* f = new FramesGuardados;
    return *f;
}

} // namespace

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Lbf_CtrlDisplay"));
    setWindowTitle(QStringLiteral("Procesando Datos"));
    // Showing the sign leaves the keyboard focus in the window the operator was using.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(twipsAPixeles(QSize(7845, 2790)));

    QFont fuente(QStringLiteral("MS Sans Serif"));
    fuente.setStyleHint(QFont::SansSerif);
    fuente.setPointSize(12);
    fuente.setBold(true);
    const int ys[3] = {120, 480, 840};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("LblCtrol"));
        l->setProperty("index", i);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(fuente);
        l->setGeometry(twipsAPixeles(QRect(0, ys[i], 7815, 290)).adjusted(0, 0, 0, 4));
        m_LblCtrol[size_t(i)] = l;
    }
    m_Image1 = new QLabel(this);
    m_Image1->setObjectName(QStringLiteral("Image1"));
    m_Image1->setAlignment(Qt::AlignCenter);
    m_Image1->setGeometry(twipsAPixeles(QRect(3480, 1320, 1095, 975)));

    m_CmdDisplayCancelar = new QPushButton(QStringLiteral("&Cancelar "), this);
    m_CmdDisplayCancelar->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    m_CmdDisplayCancelar->setGeometry(twipsAPixeles(QRect(3120, 2400, 1695, 375)));
    m_CmdDisplayCancelar->setFocusPolicy(Qt::NoFocus);
    connect(m_CmdDisplayCancelar, &QPushButton::clicked, this, &Lbf_CtrlDisplay::CmdDisplayCancelar_Click);

    m_Timer1 = new base::Reloj(this);
    m_Timer1->setObjectName(QStringLiteral("Timer1"));
    m_Timer1->setInterval(100);
    connect(m_Timer1, &base::Reloj::timeout, this, &Lbf_CtrlDisplay::Timer1_Timer);
    m_Timer1->start();

    // Filled before Form_Load, which puts the first frame in the picture. The vector shares its
    // data with the cache, so emptying the cache later does not take the frames from an open sign.
    ImageList1 = FramesCartel(qApp ? qApp->devicePixelRatio() : 1.0);
    Form_Load();
}

void Lbf_CtrlDisplay::Form_Load() {
    // Centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
    }
    m_CmdDisplayCancelar->setText(QStringLiteral("&Cancelar"));
    Contador = 0;
    if (!ImageList1.isEmpty()) m_Image1->setPixmap(ImageList1.first());
    // Slightly translucent, as every waiting sign of the program.
    setWindowOpacity(200.0 / 255.0);
}

// Works in two passes: first one width for the whole window, from the longest line, then the lines
// from top to bottom, each pushed down by what the wrapped ones above it added. With a form 520
// pixels wide and a longest line of 700, the width becomes 724 and the picture and button move 102
// to the right.
void Lbf_CtrlDisplay::AjustaAlTexto() {
    // The form as drawn: its size, the lines' tops and height, the picture and the button.
    const QSize forma = twipsAPixeles(QSize(7845, 2790));
    const int ys[3] = {120, 480, 840};
    const QRect linea = twipsAPixeles(QRect(0, 0, 7815, 290)).adjusted(0, 0, 0, 4);
    const QRect imagen = twipsAPixeles(QRect(3480, 1320, 1095, 975));
    const QRect boton = twipsAPixeles(QRect(3120, 2400, 1695, 375));
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect pantalla = s ? s->availableGeometry() : QRect(0, 0, forma.width(), forma.height());
    constexpr int kMargen = 12;
    // Never below the drawn width, even on a narrower screen; with no screen at all this comes out
    // as exactly the drawn width.
    const int maximo = std::max(forma.width(), pantalla.width() - 2 * kMargen);
    int ancho = forma.width();
    for (QLabel* l : m_LblCtrol) ancho = std::max(ancho, l->fontMetrics().horizontalAdvance(l->text()) + 2 * kMargen);
    ancho = std::min(ancho, maximo);
    const int dx = (ancho - forma.width()) / 2;
    int extra = 0; // what the wrapped lines above add
    for (int i = 0; i < 3; ++i) {
        QLabel* l = m_LblCtrol[size_t(i)];
        const int interior = ancho == forma.width() ? linea.width() : ancho - 2 * kMargen;
        // True only for a line that the widest window allowed still cannot hold.
        const bool partir = l->fontMetrics().horizontalAdvance(l->text()) > interior;
        // Set before heightForWidth is asked, because the label's answer depends on whether it
        // wraps.
        l->setWordWrap(partir);
        const int alto = partir ? std::max(linea.height(), l->heightForWidth(interior)) : linea.height();
        l->setGeometry(ancho == forma.width() ? 0 : kMargen, twipsAPixeles(QPoint(0, ys[i])).y() + extra, interior, alto);
        extra += alto - linea.height();
    }
    m_Image1->setGeometry(imagen.translated(dx, extra));
    m_CmdDisplayCancelar->setGeometry(boton.translated(dx, extra));
    const QSize nuevo(ancho, forma.height() + extra);
    // With an unchanged size the window is not moved, so a redraw at every step does not pull it
    // back to the centre.
    if (nuevo == size()) return;
    setFixedSize(nuevo);
    move(pantalla.left() + (pantalla.width() - width()) / 2, pantalla.top() + (pantalla.height() - height()) / 2);
}

void Lbf_CtrlDisplay::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    DibujaBordeFino(*this);
}

// The counter runs from 1 to 12 and shows frame Contador - 1: the twelfth tick shows frame 11 and
// sets it back to 0, so the next tick shows frame 0. The remainder keeps the index inside the list
// if it holds fewer frames.
void Lbf_CtrlDisplay::Timer1_Timer() {
    if (ImageList1.isEmpty()) return;
    ++Contador;
    m_Image1->setPixmap(ImageList1.at((Contador - 1) % ImageList1.size()));
    if (Contador >= 12) Contador = 0;
}

// The caption is the cancel flag: CartelMostrar and Cancelado compare it with this exact text, so
// the three places must change together.
void Lbf_CtrlDisplay::CmdDisplayCancelar_Click() { m_CmdDisplayCancelar->setText(QStringLiteral("Abortado")); }

// ---------------------------------------------------------------------------------------------

Dll_Display::~Dll_Display() { delete m_ventana.data(); }

// The window has no parent, so this object must delete it. The QPointer turns null when the window
// is destroyed, by whatever path, and the next call then builds a new one.
Lbf_CtrlDisplay* Dll_Display::ventana() {
    if (!m_ventana) m_ventana = new Lbf_CtrlDisplay();
    return m_ventana;
}

void Dll_Display::CartelInicio(const QString& Titulo, bool PermiteCancelar) {
    Lbf_CtrlDisplay* v = ventana();
    v->setWindowTitle(Titulo);
    v->CmdDisplayCancelar()->setVisible(PermiteCancelar);
    // Sized before it is shown, so that it does not appear in one size and jump to another.
    v->AjustaAlTexto();
    v->show();
    v->raise();
}

void Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1, const std::optional<QVariant>& l2,
                                const std::optional<QVariant>& l3) {
    Lbf_CtrlDisplay* v = ventana();
    const std::optional<QVariant>* lineas[3] = {&L1, &l2, &l3};
    for (int i = 0; i < 3; ++i)
        if (lineas[i]->has_value()) v->LblCtrol(i)->setText(base::ToText(**lineas[i]));
    // (A hidden sign is sized when it is shown.)
    if (v->isVisible()) {
        v->AjustaAlTexto();
        // Painted at once: update() would wait for an event loop that the running operation is
        // holding up.
        v->repaint();
    }
    ++m_redibujos;
    Cancelado = v->CmdDisplayCancelar()->text() == QLatin1String("Abortado");
    // One pass of the window system under the gate: the sign paints, turns and takes its
    // "Cancelar" (and a box the operation opens its answer); nothing else the operator does, no
    // timer and no deferred work of the program's runs inside the operation that shows it.
    const base::Compuerta::Admite cartel(v);
    // Kept as the last step, so that nothing here uses v after events have run.
    base::Compuerta::Atiende(0, true);
}

void Dll_Display::CartelCerrar() {
    // (The windows closed while the sign showed close once the operation is over: the gate keeps
    // their closes.)
    if (!m_ventana) return;
    m_ventana->hide();
    // Deleted directly, not with deleteLater, so the pointer is null on return: Ventana() answers
    // nullptr and the next sign starts with a fresh cancel button.
    delete m_ventana.data();
}

bool Dll_Display::Cancelado() const {
    return m_ventana && m_ventana->CmdDisplayCancelar()->text() == QLatin1String("Abortado");
}

void Dll_Display::setSiempre_Visible(bool valor) {
    Lbf_CtrlDisplay* v = ventana();
    // Place and visibility are read before the flag changes, since that change hides the window
    // and may move it.
    const QRect g = v->geometry();
    const bool visible = v->isVisible();
    v->setWindowFlag(Qt::WindowStaysOnTopHint, valor); // hides the window: show it again in place
    v->setGeometry(g);
    if (visible) v->show();
    v->raise();
    v->activateWindow();
}

QVector<QPixmap> FramesCartel(qreal dpr) {
    // The cache has no lock, so it belongs to the application's thread; other callers get frames
    // drawn for them alone.
    if (!qApp || QThread::currentThread() != qApp->thread()) return dibujaFrames(dpr);
    FramesGuardados& g = framesGuardados();
    if (g.frames.isEmpty() || g.dpr != dpr) {
        g.frames = dibujaFrames(dpr);
        g.dpr = dpr;
    }
    return g.frames;
}

void VaciaFramesCartel() {
    FramesGuardados& g = framesGuardados();
    g.frames.clear();
    g.dpr = 0;
}

Dll_Display& gCartel() { return base::Unica<Dll_Display>::Obtener(); }

ProgresoCarga::ProgresoCarga(int intervaloMs, std::function<qint64()> relojMs)
    : m_intervalo(intervaloMs), m_relojMs(std::move(relojMs)) {
    m_reloj.start();
}

// With an interval of 60, calls at 0, 59, 95 and 150 answer true, false, true and false: the wait
// counts from the last true, at 95, and missed turns are not made up. The first call has its own
// flag because a given clock may start at any value, even one below the interval.
bool ProgresoCarga::Toca() {
    const qint64 t = ahora();
    if (!m_primera && t - m_ultima < m_intervalo) return false;
    m_primera = false;
    m_ultima = t;
    return true;
}

bool ProgresoCarga::operator()() {
    if (Toca()) {
        bool cancelado = false;
        gCartel().CartelMostrar(cancelado, QString(), QStringLiteral("Espere por Favor..."));
        // Once set it stays set, so the calls between two redraws, and those after the sign is
        // closed, still answer true.
        if (cancelado) m_cancelado = true;
    }
    return m_cancelado;
}

} // namespace ui
