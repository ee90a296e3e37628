#pragma once
// QR code images: a text encoded as a QR code (error correction level M) and drawn as a PNG
// picture, black modules on white with the quiet zone the readers need around it.
#include <QByteArray>

namespace net {

// The PNG bytes of the QR code of `texto` (taken as bytes, UTF-8 for a text); each module is
// `pixelesPorModulo` pixels wide and the quiet zone `margen` modules. Empty when the text cannot be
// encoded (too long for a QR code) or the picture cannot be written.
QByteArray ImagenQR(const QByteArray& texto, int pixelesPorModulo = 6, int margen = 4);

} // namespace net
