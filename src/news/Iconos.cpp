/*
 * Resolves named icons through a chain of fallbacks and paints the priority discs in memory, with
 * no image file.
 */
#include "news/Iconos.h"
#include "ui/Iconos.h"
#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace news {

QIcon IconoNovedades(const QString& nombre, QStyle::StandardPixmap estandar) {
    // The program's own picture wins over the desktop theme's.
    if (ui::HayIconoPropio(nombre)) return ui::Icono(nombre);
    return QIcon::fromTheme(nombre, QApplication::style()->standardIcon(estandar));
}

QIcon IconoPrioridad(int prioridad) {
    static const QColor colores[] = {QColor(0xd3, 0x2f, 0x2f), QColor(0xf5, 0xa6, 0x23), QColor(0x1e, 0x6f, 0xd9),
                                     QColor(0x2e, 0x9d, 0x46)};
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    // Clamped to stay inside the table: 0 takes colores[0], red; 7 takes colores[3], green.
    g.setBrush(colores[qBound(1, prioridad, 4) - 1]);
    g.drawEllipse(QRectF(2, 2, 12, 12));
    g.end();
    return QIcon(p);
}

} // namespace news
