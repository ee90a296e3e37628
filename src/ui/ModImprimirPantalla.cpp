/*
 * Prints two widgets' pictures on one page at their on-screen size. Both pictures are captured
 * before the painter opens the print job, then placed by one lambda that converts twips to printer
 * dots. Each failure is reported through falla and answered with false.
 */
#include "ui/ModImprimirPantalla.h"
#include "ui/PrintRichText.h"
#include "ui/Geometria.h"

#include "base/Dialogs.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

namespace ui {

namespace {

// The picture a box holds: a label's picture, an "Image" property, else what it shows.
QPixmap imagenDe(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
        const QPixmap pm = l->pixmap();
        if (!pm.isNull()) return pm;
    }
    // A widget without this property returns an invalid QVariant, which fails both conversions and
    // leads to the grab below.
    const QVariant v = w->property("Image");
    if (v.canConvert<QPixmap>() && !v.value<QPixmap>().isNull()) return v.value<QPixmap>();
    if (v.canConvert<QImage>() && !v.value<QImage>().isNull()) return QPixmap::fromImage(v.value<QImage>());
    return w->grab();
}

void falla(const QString& descripcion) { base::MsgBox(descripcion, base::vb::OKOnly, QStringLiteral("Printer Error!")); }

} // namespace

bool ImprimirPictureBox(QWidget* primera, QWidget* segunda, double x, double y, QPrinter* printer) {
    if (!primera || !segunda) {
        falla(QStringLiteral("Se requiere un objeto"));
        return false;
    }
    if (!printer) printer = ImpresoraActual();
    // Only native output needs a valid printer; output to a PDF file goes on without one.
    if (printer->outputFormat() == QPrinter::NativeFormat && !printer->isValid()) {
        falla(QStringLiteral("No hay ninguna impresora disponible"));
        return false;
    }
    // The first box with its children, the second from its own picture.
    const QPixmap a = primera->grab();
    const QPixmap b = imagenDe(segunda);
    QPainter p;
    if (!p.begin(printer)) {
        falla(QStringLiteral("No se pudo iniciar la impresión en \"%1\"").arg(printer->printerName()));
        return false;
    }
    // Printer dots per twip, with 1440 twips to the inch: at 600 dpi the factor is about 0.417, so
    // 1440 twips become 600 dots.
    const double ex = printer->logicalDpiX() / 1440.0, ey = printer->logicalDpiY() / 1440.0;
    auto dibuja = [&](const QPixmap& pm, double xt, double yt) {
        // Natural size: a screen pixel in twips.
        const QSizeF tam(pm.width() / pm.devicePixelRatio() * data::TwipsPorPixel() * ex,
                         pm.height() / pm.devicePixelRatio() * data::TwipsPorPixel() * ey);
        p.drawPixmap(QRectF(QPointF(xt * ex, yt * ey), tam), pm, QRectF(pm.rect()));
    };
    dibuja(a, x, y);
    // This position comes from the first widget's width; x moves the first picture only.
    dibuja(b, data::PixelesATwips(primera->width()) + 100, y);
    if (!p.end()) {
        falla(QStringLiteral("No se pudo terminar la impresión"));
        return false;
    }
    return true;
}

} // namespace ui
