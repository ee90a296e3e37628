/*
 * Encodes bytes as a QR symbol with libqrencode, paints each dark module as a square of black
 * pixels on a white image and returns it as PNG; a failure gives an empty array.
 */
#include "platform/net/ImagenQR.h"

#include <QBuffer>
#include <QImage>
#include <qrencode.h>

namespace net {

QByteArray ImagenQR(const QByteArray& texto, int pixelesPorModulo, int margen) {
    if (texto.isEmpty()) return QByteArray();
    pixelesPorModulo = qBound(1, pixelesPorModulo, 32);
    margen = qBound(0, margen, 16);
    QRcode* qr =
        QRcode_encodeData(int(texto.size()), reinterpret_cast<const unsigned char*>(texto.constData()), 0, QR_ECLEVEL_M);
    if (!qr) return QByteArray();
    // The margin counts on both sides: 21 modules with margin 4 and 6 pixels each give (21 + 8) *
    // 6 = 174 pixels.
    const int lado = (qr->width + 2 * margen) * pixelesPorModulo;
    QImage imagen(lado, lado, QImage::Format_Grayscale8);
    imagen.fill(255);
    for (int y = 0; y < qr->width; ++y) {
        for (int x = 0; x < qr->width; ++x) {
            // the lowest bit of each byte: 1 is a dark module
            if (!(qr->data[y * qr->width + x] & 1)) continue;
            const int px = (x + margen) * pixelesPorModulo, py = (y + margen) * pixelesPorModulo;
            for (int dy = 0; dy < pixelesPorModulo; ++dy) {
                uchar* linea = imagen.scanLine(py + dy);
                for (int dx = 0; dx < pixelesPorModulo; ++dx) linea[px + dx] = 0;
            }
        }
    }
    // The symbol belongs to this function and is released once its modules are drawn, before the
    // PNG step can return early.
    QRcode_free(qr);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!imagen.save(&buffer, "PNG")) return QByteArray();
    return png;
}

} // namespace net
