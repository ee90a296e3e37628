/*
 * Clicks on the two buttons and key events on the control all end in one step method, which stores
 * the new number before it signals, so a listener already reads the new value.
 */
#include "reports/QzArribaAbajo.h"

#include <QKeyEvent>
#include <QToolButton>
#include <limits>

namespace reports {

QzArribaAbajo::QzArribaAbajo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QzArribaAbajo"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    CmdArriba = new QToolButton(this);
    CmdArriba->setObjectName(QStringLiteral("CmdArriba"));
    CmdArriba->setArrowType(Qt::UpArrow);
    CmdAbajo = new QToolButton(this);
    CmdAbajo->setObjectName(QStringLiteral("CmdAbajo"));
    CmdAbajo->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {CmdArriba, CmdAbajo}) {
        // Clicking a button leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
    }
    connect(CmdArriba, &QToolButton::clicked, this, &QzArribaAbajo::CmdArriba_Click);
    connect(CmdAbajo, &QToolButton::clicked, this, &QzArribaAbajo::CmdAbajo_Click);
    resize(17, 33);
}

void QzArribaAbajo::paso(int signo) {
    // Summed in 64 bits, since 2147483647 + 1 would overflow 32; the clamp then gives 2147483647
    // again, and Change is still emitted.
    const qint64 v = qint64(m_valor) + qint64(signo) * qint64(m_intervalo);
    m_valor = qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    emit Change();
}

void QzArribaAbajo::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int w = width();
    // Heights follow the width alone: 17 wide gives two buttons 8 high, the lower at 9.
    CmdArriba->setGeometry(0, 0, w, w / 2);
    // 10 twips between the buttons: one pixel.
    CmdAbajo->setGeometry(0, CmdArriba->height() + CmdArriba->y() + 1, w, w / 2);
}

void QzArribaAbajo::keyPressEvent(QKeyEvent* e) {
    paso(-1);
    e->accept();
}

void QzArribaAbajo::keyReleaseEvent(QKeyEvent* e) {
    // Repeated presses of a held key each step down, but only the real release steps up.
    if (e->isAutoRepeat()) return e->accept();
    paso(+1);
    e->accept();
}

} // namespace reports
