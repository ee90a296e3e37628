/*
 * Shows a frameless pop-up that offers a table size, a colour, a font or a text size, all painted
 * by hand. ShowPopMenu sets the kind, lays out the entry boxes and clears the earlier result;
 * Esperar can then hold the owner until the menu hides, after which the choice is read from the
 * Result fields, MoreColor or TablaX and TablaY. The drawing methods serve two ends: given a
 * painter they draw, given null they only work out the selection from a pointer position.
 * m_puntero and m_sel carry the hover state between mouse events, painting and Timer1.
 */
#include "extras/FrmSuperMenu.h"
#include "data/Configuracion.h"
#include "data/Twips.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include "base/Cede.h"
#include <QPainter>
#include <QPointer>

namespace extras {

namespace {
const QColor kFondo(252, 252, 249);
const QColor kLinea(143, 143, 115);
// Kept in the form ResultColor hands back; painting passes them through data::ColorWindows. The
// order is that of the grid, eight to a row, so index 10 is row 1, column 2, counting from 0.
const int kColores[40] = {0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
                          0x000080, 0x0066FF, 0x008080, 0x808080, 0x808000, 0xFF0000, 0x996666, 0x808080,
                          0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x999999,
                          0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
                          0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF};
const char* const kFuentes[9] = {"Arial",  "Bookman Old Style", "Courier", "Garamond", "Lucida Console", "Symbol",
                                 "Tahoma", "Times New Roman",   "Verdana"};
// Point sizes that run parallel to kAlturas, so both need the same number of rows. The caller
// receives the position and not the points: the 10-point entry, third in line, gives ResultSize 3.
const int kTamanos[7] = {7, 8, 10, 14, 18, 24, 38};
// Top and bottom of each row in pixels, growing with the text drawn in it and leaving two pixels
// between rows.
const int kAlturas[7][2] = {{2, 14}, {16, 30}, {32, 48}, {50, 72}, {74, 100}, {102, 138}, {140, 196}};

// Builds a box from its edges, with right and bottom excluded: 4, 4, 165, 24 gives a box 161 wide
// and 20 high.
QRect caja(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }
} // namespace

FrmSuperMenu::FrmSuperMenu(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Hovering needs move events while no button is down, and Qt sends those only with tracking
    // on.
    setMouseTracking(true);
    setAutoFillBackground(false);
    Timer1.setInterval(100);
    // Once the pointer has left the window no more move events arrive, so the timer looks up where
    // it is.
    connect(&Timer1, &base::Reloj::timeout, this, [this] {
        const QPoint global = QCursor::pos();
        Vigila(QApplication::widgetAt(global) == this, mapFromGlobal(global));
    });
    Timer1.start();
}

// An index outside the table gives 0, the same value as entry 0.
qint32 FrmSuperMenu::ColorRef(int i) { return i >= 0 && i < 40 ? kColores[i] : 0; }

// Mixes two colours channel by channel, with peso out of 255 as the share of a. With peso 120,
// channels 0 and 252 give 135 * 252 / 255, rounded to 133. The bounds keep a channel valid even
// for a peso outside 0 to 255.
QRgb FrmSuperMenu::BlendColor(QColor a, QColor b, int peso) {
    auto canal = [peso](int x, int y) { return qBound(0, qRound((peso * x + (255 - peso) * y) / 255.0), 255); };
    return qRgb(canal(a.red(), b.red()), canal(a.green(), b.green()), canal(a.blue(), b.blue()));
}

// Takes x and y in twips from the owner's top left corner, or from the screen's origin when there
// is no owner.
void FrmSuperMenu::ShowPopMenu(int sMenuType, QWidget* hwndOwner, int x, int y) {
    m_resaltado = QColor::fromRgb(BlendColor(palette().color(QPalette::Highlight), kFondo, 120));
    m_tipo = sMenuType;
    m_sel = -1;
    // The null point is (0, 0), which lies outside the entry boxes and short of the first table
    // cell, so it serves as "no hover".
    m_puntero = QPoint();
    const QPoint origen = hwndOwner ? hwndOwner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    const QPoint lugar = origen + QPoint(data::TwipsAPixeles(x), data::TwipsAPixeles(y));
    switch (m_tipo) {
    case Tabla:
        setGeometry(QRect(lugar, QSize(154, 140)));
        // With no painter and the pointer at the origin, this only sets TablaX and TablaY back to
        // 0.
        DrawTableMenu(nullptr, 0, 0);
        break;
    case Color:
        setGeometry(QRect(lugar, QSize(168, 147)));
        MoreColor = false;
        ResultColor = -1;
        m_entradas.clear();
        for (int i = 0; i < 40; ++i) {
            const int c = i % 8, r = i / 8;
            // Cells are 20 pixels wide and start below the "Automático" row. Index 10, column 2 of
            // row 1, gets the box from (44, 44) to (64, 64).
            m_entradas.push_back(caja(20 * c + 4, 20 * r + 24, 20 * c + 24, 20 * r + 44));
        }
        // The order fixes the indexes used elsewhere: 40 is "Automático", 41 is "Más Colores..."
        // and 42 is the small swatch drawn inside entry 40, which the colour menu's hit tests
        // leave out.
        m_entradas.push_back(caja(4, 4, 165, 24));
        m_entradas.push_back(caja(4, 124, 165, 144));
        m_entradas.push_back(caja(7, 7, 21, 21));
        break;
    case Fuente:
        setGeometry(QRect(lugar, QSize(235, 272)));
        ResultFontName.clear();
        m_entradas.clear();
        m_textos.clear();
        for (int i = 0; i < 9; ++i) {
            // Uses the width just set by setGeometry, so the window must be sized before the boxes
            // are laid out.
            m_entradas.push_back(caja(2, 30 * i + 2, width() - 2, 30 * i + 30));
            m_textos << QString::fromLatin1(kFuentes[i]);
        }
        break;
    case Tamano:
        setGeometry(QRect(lugar, QSize(217, 198)));
        ResultSize = 0;
        m_entradas.clear();
        m_textos.clear();
        m_puntos.clear();
        for (int i = 0; i < 7; ++i) {
            m_entradas.push_back(caja(2, kAlturas[i][0], width() - 2, kAlturas[i][1]));
            m_textos << QStringLiteral("Tamaño %1").arg(i + 1);
            m_puntos.push_back(kTamanos[i]);
        }
        break;
    default: break;
    }
    show();
    raise();
    update();
}

bool FrmSuperMenu::dentro(int i, int x, int y) const {
    if (i < 0 || i >= int(m_entradas.size())) return false;
    const QRect& r = m_entradas[size_t(i)];
    // Right and bottom edges are excluded, so touching boxes never both match: the first colour
    // cell covers x from 4 to 23 and the second starts at 24.
    return x >= r.left() && y >= r.top() && x < r.left() + r.width() && y < r.top() + r.height();
}

void FrmSuperMenu::dibuja(QPainter* p, int x, int y) {
    if (p) {
        p->setPen(kLinea);
        p->setBrush(kFondo);
        // One pixel less each way, because a one-pixel outline is drawn just beyond the
        // rectangle's size and would fall outside the window.
        p->drawRect(0, 0, width() - 1, height() - 1);
    }
    switch (m_tipo) {
    case Tabla: DrawTableMenu(p, x, y); break;
    case Color: DrawColorMenu(p, x, y); break;
    case Fuente:
    case Tamano: DrawListMenu(p, x, y); break;
    default: break;
    }
}

void FrmSuperMenu::DrawTableMenu(QPainter* p, int x, int y) {
    TablaX = TablaY = 0;
    const int columnas = qRound(width() / 30.0), filas = qRound((height() - 50) / 30.0);
    const QPalette pal = palette();
    for (int c = 0; c <= columnas; ++c)
        for (int r = 0; r <= filas; ++r) {
            // A cell is lit once the pointer is past its upper left corner, and the last lit one
            // gives the size. At x 70 and y 40, columns 0 to 2 and rows 0 and 1 are lit, so the
            // caption reads "3 por 2 Tabla".
            const bool luz = y > 30 * r + 2 && x > 30 * c + 2;
            if (luz) {
                TablaX = c + 1;
                TablaY = r + 1;
            }
            if (p) {
                p->setPen(luz ? pal.color(QPalette::Highlight) : kLinea);
                p->setBrush(luz ? m_resaltado : kFondo);
                p->drawRect(30 * c + 4, 30 * r + 4, 26, 26);
            }
        }
    if (p) {
        p->setPen(pal.color(QPalette::WindowText));
        p->drawText(QRect(0, height() - 18, width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                    TablaX || TablaY ? QStringLiteral("%1 por %2 Tabla").arg(TablaX).arg(TablaY)
                                     : QStringLiteral("Cancelar"));
    }
}

void FrmSuperMenu::DrawColorMenu(QPainter* p, int x, int y) {
    const QPalette pal = palette();
    for (int i = 0; i < 42; ++i) {
        // The pointer's box takes over the selection, and with the pointer on no box the old one
        // stays. Moving from box 3 to box 5, the pass without a painter still matches 3, then ends
        // on 5, so the painting that follows lights only 5.
        const bool luz = dentro(i, x, y) || i == m_sel;
        if (luz) m_sel = i;
        if (!p) continue;
        const QRect& r = m_entradas[size_t(i)];
        if (luz) {
            p->setPen(pal.color(QPalette::Highlight));
            p->setBrush(m_resaltado);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (i < 40) {
            p->setPen(kLinea);
            p->setBrush(data::ColorWindows(kColores[i]));
            p->drawRect(r.adjusted(3, 3, -4, -4));
        }
    }
    if (!p) return;
    QFont f = font();
    f.setPointSize(9);
    p->setFont(f);
    for (int i : {40, 41}) {
        const bool luz = dentro(i, x, y) || m_sel == i;
        p->setPen(pal.color(luz ? QPalette::HighlightedText : QPalette::WindowText));
        p->drawText(m_entradas[size_t(i)], Qt::AlignHCenter | Qt::AlignTop,
                    i == 40 ? QStringLiteral("Automático") : QStringLiteral("Más Colores..."));
    }
    // Drawn last so that the highlight of entry 40 does not cover it.
    p->setPen(kLinea);
    p->setBrush(data::ColorWindows(kColores[0]));
    p->drawRect(m_entradas[42].adjusted(0, 0, -1, -1));
}

void FrmSuperMenu::DrawListMenu(QPainter* p, int x, int y) {
    const QPalette pal = palette();
    for (int i = 0; i < int(m_textos.size()); ++i) {
        const bool luz = dentro(i, x, y) || i == m_sel;
        if (luz) m_sel = i;
        if (!p) continue;
        const QRect& r = m_entradas[size_t(i)];
        p->setPen(luz ? pal.color(QPalette::Highlight) : kLinea);
        p->setBrush(luz ? m_resaltado : kFondo);
        p->drawRect(r.adjusted(0, 0, -1, -1));
        // Each font name is shown in its own font; the sizes share one font and differ in points.
        QFont f(m_tipo == Fuente ? m_textos[i] : QStringLiteral("Times New Roman"));
        f.setPointSize(m_tipo == Fuente ? 12 : m_puntos[size_t(i)]);
        p->setFont(f);
        p->setPen(pal.color(luz ? QPalette::HighlightedText : QPalette::WindowText));
        p->drawText(r, Qt::AlignHCenter | (m_tipo == Fuente ? Qt::AlignVCenter : Qt::AlignTop), m_textos[i]);
    }
}

// Must agree with the entries ShowPopMenu adds, leaving out the swatch at 42. The table menu has
// no list to step through and gives -1.
int FrmSuperMenu::ultimaEntrada() const {
    switch (m_tipo) {
    case Color: return 41;
    case Fuente: return 8;
    case Tamano: return 6;
    default: return -1;
    }
}

void FrmSuperMenu::oculta() { hide(); }

void FrmSuperMenu::SelectIndex(int New_Index) {
    const int ultima = ultimaEntrada();
    if (ultima < 0) return;
    // Steps wrap at both ends: in the font menu 8 plus 1 goes back to 0. With nothing selected, a
    // step of -1 gives -2 and so lands on the last entry.
    m_sel += New_Index;
    if (m_sel > ultima) m_sel = 0;
    if (m_sel < 0) m_sel = ultima;
    update();
}

// Takes the current selection without a mouse click. With nothing selected the colour menu stays
// open, while the font and size menus close with their result still cleared.
void FrmSuperMenu::Acept() {
    switch (m_tipo) {
    case Color:
        if (m_sel < 0) return;
        // "Más Colores..." sets only the flag and leaves ResultColor at -1, so the caller can tell
        // it from a chosen colour.
        if (m_sel == 41) MoreColor = true;
        else ResultColor = m_sel == 40 ? 0 : kColores[m_sel];
        oculta();
        break;
    case Fuente:
        if (m_sel >= 0) ResultFontName = m_textos.value(m_sel);
        oculta();
        break;
    case Tamano:
        if (m_sel >= 0) ResultSize = m_sel + 1;
        oculta();
        break;
    default: break;
    }
}

void FrmSuperMenu::Esperar() {
    // The owner waits in a loop of its own that ends when the menu hides, and also when something
    // deletes the menu meanwhile (the wait then touches nothing of it); a second wait on a menu
    // already waited for returns at once.
    // It goes through the program's one gate: the menu takes the operator's clicks and keeps its
    // own hover timer; the rest of the input and the program's timers wait for the choice.
    if (m_espera || !isVisible()) return;
    const QPointer<FrmSuperMenu> vivo(this);
    m_espera = true;
    {
        const base::Compuerta::Admite menu(this);
        const base::Compuerta::Admite vigia(&Timer1);
        while (vivo && vivo->isVisible()) base::Compuerta::Atiende(10, true);
    }
    if (vivo) m_espera = false;
}

void FrmSuperMenu::Presiona(int, int y, Qt::MouseButton boton) {
    if (boton == Qt::LeftButton && m_tipo == Tabla && y > height() - 20) oculta();
}

void FrmSuperMenu::Mueve(int x, int y, bool izquierdo) {
    m_puntero = QPoint(x, y);
    if (m_tipo == Tabla) {
        if (izquierdo) {
            // While dragging, the pointer may go beyond the window, where Vigila would reset the
            // table size.
            Timer1.stop();
            // the grid grows while the button is held beyond its edges
            int w = width(), h = height();
            // Rounds to whole cells of 30 pixels: x at 200 gives 30 * 7 + 4, a width of 214. The
            // resize below takes the larger values, so the grid never shrinks during a drag.
            if (x > w) w = 30 * qRound(x / 30.0) + 4;
            if (y > h - 15) h = 30 * qRound(y / 30.0) + 50;
            if (w > width() || h > height()) resize(std::max(w, width()), std::max(h, height()));
        } else {
            Timer1.start(100);
        }
        if (y < height() - 20) DrawTableMenu(nullptr, x, y);
    } else {
        dibuja(nullptr, x, y);
        Timer1.start(100);
    }
    update();
}

void FrmSuperMenu::Suelta(int x, int y, Qt::MouseButton boton) {
    if (boton != Qt::LeftButton) return;
    // Gives the first entry under the pointer up to the index passed, or -1. A release outside the
    // entries leaves the colour, font and size menus open.
    auto primera = [&](int hasta) {
        for (int i = 0; i <= hasta; ++i)
            if (dentro(i, x, y)) return i;
        return -1;
    };
    switch (m_tipo) {
    // The size is already in TablaX and TablaY from the last drawing pass, so closing is enough.
    case Tabla: oculta(); break;
    case Color: {
        const int i = primera(41);
        if (i < 0) return;
        if (i == 41) MoreColor = true;
        else ResultColor = i == 40 ? 0 : kColores[i];
        oculta();
        break;
    }
    case Fuente: {
        const int i = primera(8);
        if (i < 0) return;
        ResultFontName = m_textos.value(i);
        oculta();
        break;
    }
    case Tamano: {
        const int i = primera(6);
        if (i < 0) return;
        ResultSize = i + 1;
        oculta();
        break;
    }
    default: {
        const int i = primera(int(m_entradas.size()) - 1);
        if (i < 0) return;
        ResultSmyle = i + 1;
        oculta();
        break;
    }
    }
}

// Clears the hover state when the pointer has gone. The table menu goes by coordinates and treats
// its bottom caption strip as outside; the others go by the widget under the pointer.
void FrmSuperMenu::Vigila(bool encima, const QPoint& c) {
    if (m_tipo == Tabla) {
        if (c.x() > width() || c.y() > height() - 20 || c.x() < 0 || c.y() < 0) {
            m_puntero = QPoint();
            DrawTableMenu(nullptr, 0, 0);
            update();
        }
    } else if (!encima) {
        m_sel = -1;
        m_puntero = QPoint();
        update();
    }
    // One look per start: the next mouse move sets the timer going again.
    Timer1.stop();
}

void FrmSuperMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    dibuja(&p, m_puntero.x(), m_puntero.y());
}

void FrmSuperMenu::mousePressEvent(QMouseEvent* e) {
    Presiona(e->position().toPoint().x(), e->position().toPoint().y(), e->button());
}
void FrmSuperMenu::mouseMoveEvent(QMouseEvent* e) {
    Mueve(e->position().toPoint().x(), e->position().toPoint().y(), e->buttons() & Qt::LeftButton);
}
void FrmSuperMenu::mouseReleaseEvent(QMouseEvent* e) {
    Suelta(e->position().toPoint().x(), e->position().toPoint().y(), e->button());
}

bool FrmSuperMenu::event(QEvent* e) {
    // Hiding when another window takes over also ends a wait in Esperar, with no choice made.
    if (e->type() == QEvent::WindowDeactivate) oculta();
    return QWidget::event(e);
}

} // namespace extras
