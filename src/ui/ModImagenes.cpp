/*
 * Turns stored picture paths into absolute ones, works out the size at which a picture fits a box,
 * and prepares a copy and a reduced bitmap under the data folder. GenerarMiniatura builds the
 * names first, refuses those that could lead outside, copies the source, then reads that copy back
 * and scales it to the size AjustaTamano gives. The order matters: the folders must exist before
 * the copy, and the copy before the reduction.
 */
#include "ui/ModImagenes.h"

#include "base/Dialogs.h"
#include "base/Paths.h"
#include "data/ModArchivos.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cfenv>
#include <cmath>

namespace ui {

namespace {

bool esAbsoluta(const QString& p) {
    return p.startsWith(QLatin1String("\\\\")) || p.startsWith(u'/') || (p.size() >= 2 && p[1] == u':');
}

QString conBarra(const QString& d) { return d.endsWith(u'/') ? d : d + u'/'; }

// Brings `a` down to `t` and scales `b` in proportion, as the rule always did it.
void reduce(double& a, double& b, double t) {
    // The ratio must be taken before `a` changes: 800 x 600 with t = 400 gives p = 75, then a =
    // 400 and b = 300. A zero `a` yields b = 0 instead of a division by zero.
    const double p = a > 0 ? b * 100.0 / a : 0;
    a = a - (a - t);
    b = a * p / 100.0;
}

// A name part that may not leave its folder: no separators, no "..".
bool parteSegura(const QString& s) {
    return !s.contains(u'/') && !s.contains(u'\\') && !s.contains(QLatin1String("..")) && !s.contains(QChar(0));
}

} // namespace

QString CarpetaAbsoluta(const QString& ruta) {
    QString p = ruta;
    if (p.size() <= 2) return QString();
    const bool absoluta = esAbsoluta(p);
    // A dot at index 0 does not count, but one in a folder name does: "fotos.old/a" is taken for a
    // file and gets no trailing separator.
    const bool archivo = p.indexOf(u'.', 1) >= 1;
    if (absoluta) {
        if (archivo) return p;
        const QChar sep = p.contains(u'\\') ? u'\\' : u'/';
        return p.endsWith(sep) ? p : p + sep;
    }
    p.replace(u'\\', u'/');
    QString base = conBarra(base::dataDir());
    // A picture shipped beside the program is found there when the data folder has none.
    const QString enPrograma = conBarra(base::programDir()) + p;
    // A path found in neither place stays under the data folder.
    if (!QFileInfo::exists(base + p) && QFileInfo::exists(enPrograma)) base = conBarra(base::programDir());
    return archivo ? base + p : conBarra(base + p);
}

QSizeF AjustaTamano(double w, double h, double W, double H) {
    // One pass may leave the other side too long: 800 x 600 into 400 x 200 becomes 400 x 300, then
    // about 266.7 x 200. The cap bounds the loop whatever rounding does.
    for (int vueltas = 0; (w > W || h > H) && vueltas < 100; ++vueltas) {
        if (w > W && h > H) {
            if (w < h) reduce(h, w, H);
            else reduce(w, h, W);
        } else if (w > W) {
            reduce(w, h, W);
        } else {
            reduce(h, w, H);
        }
    }
    return QSizeF(w, h);
}

bool GenerarMiniatura(const QString& F, const QString& origen, const QString& I, qint16 N, QString& copia, qint16 anchoCaja,
                      qint16 altoCaja) {
    QString unidad, carpeta, nombre, extension;
    inhouse::gUtil().DescomponeRuta(origen, unidad, carpeta, nombre, extension);

    QString f = F;
    f.replace(u'\\', u'/');
    QString sufijo;
    // N = 3 gives "_ 3" (a space in the sign's place), N = -3 gives "_-3", and 0 no suffix.
    if (N != 0) sufijo = QStringLiteral("_") + (N > 0 ? QStringLiteral(" %1").arg(N) : QString::number(N));
    copia = f + I.trimmed() + sufijo + u'.' + extension;

    // Names from outside (a customer's identifier, a folder setting) may not lead out of the data
    // folder.
    const QString datos = QDir(base::dataDir()).canonicalPath().isEmpty() ? QDir(base::dataDir()).absolutePath()
                                                                          : QDir(base::dataDir()).canonicalPath();
    const bool carpetaSegura = !esAbsoluta(f) && !f.split(u'/').contains(QStringLiteral(".."));
    if (!carpetaSegura || !parteSegura(I) || !parteSegura(extension)) {
        base::MsgBox(QStringLiteral("No se pudo cargar la imagen ") + origen + QStringLiteral("\r\nen ") + copia +
                         QStringLiteral(": el nombre no es válido"),
                     base::vb::OKOnly, base::appTitle());
        return false;
    }
    const QString destino = QDir::cleanPath(datos + u'/' + copia);
    const QString carpetaDestino = QDir::cleanPath(datos + u'/' + f);
    const QString miniaturas = carpetaDestino + QStringLiteral("/thumbs5");
    // The slash in the prefix keeps a sibling such as "datos2" from passing for "datos".
    if (!destino.startsWith(datos + u'/')) return false;

    const bool necesaria = copia != origen && destino != QDir::cleanPath(origen);
    // Creating "thumbs5" also creates the destination folder above it, which the copy needs.
    QDir().mkpath(miniaturas);
    if (necesaria && !ModGlobal::CopiarArchivo(origen, destino)) {
        base::MsgBox(QStringLiteral("No se pudo cargar la imagen ") + origen + QStringLiteral("\r\nen ") + copia,
                     base::vb::OKOnly, base::appTitle());
        return false;
    }

    // The reduced picture; later steps that fail leave no bitmap, and the caller checks for it.
    QImageReader lector(destino);
    lector.setAutoTransform(true);
    const QImage imagen = lector.read();
    if (imagen.isNull()) return true;
    const QSizeF t = AjustaTamano(imagen.width(), imagen.height(), anchoCaja, altoCaja);
    // nearbyint follows the thread's rounding mode, so the mode is set for 2.5 to give 2 and 3.5
    // to give 4, then put back for other code.
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST); // halves to even
    const int w = qMax(1, int(std::nearbyint(t.width())));
    const int h = qMax(1, int(std::nearbyint(t.height())));
    std::fesetround(modo);
    const QImage reducida =
        imagen.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QString bmp = miniaturas + u'/' + I + QStringLiteral(".bmp");
    QFile::remove(bmp);
    reducida.save(bmp, "BMP");
    return true;
}

} // namespace ui
