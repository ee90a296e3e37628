#include "messaging/Temporales.h"

#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace mensajeria {

namespace {
// Whether a path lies inside the private temporary folder (links resolved).
bool dentroDeTemporal(const QString& ruta) {
    const QString raiz = QFileInfo(base::tempDir()).canonicalFilePath();
    const QString r = QFileInfo(ruta).canonicalFilePath();
    return !raiz.isEmpty() && !r.isEmpty() && r.startsWith(raiz + QLatin1Char('/'));
}

bool borra(const QFileInfo& fi) {
    if (fi.isSymLink()) return QFile::remove(fi.filePath()); // the link, never what it points to
    if (fi.isDir()) return QDir(fi.filePath()).removeRecursively();
    return QFile::remove(fi.filePath());
}
} // namespace

void BorraCarpetaTemporal(const QString& carpeta) {
    if (carpeta.trimmed().isEmpty() || !dentroDeTemporal(carpeta)) return;
    const QFileInfo fi(carpeta);
    if (fi.isDir() && !fi.isSymLink()) QDir(carpeta).removeRecursively();
}

int LimpiaTemporalesViejos(const QDateTime& ahora) {
    const QDateTime limite = ahora.addDays(-1);
    const QDir raiz(base::tempDir());
    int borrados = 0;
    const auto viejo = [&](const QFileInfo& fi) { return fi.lastModified() < limite; };
    // Attachments exported for the sending window and the working folders of uploads.
    for (const QFileInfo& fi : raiz.entryInfoList({QStringLiteral("adj-*"), QStringLiteral("subida-*"),
                                                   QStringLiteral("adj_*.PDF")},
                                                  QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::System))
        if (viejo(fi) && borra(fi)) ++borrados;
    // The run folders of voucher mails, then the date folders left empty.
    const QDir envios(raiz.filePath(QStringLiteral("E-MAILS/ENVIOS")));
    for (const QFileInfo& dia : envios.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (dia.isSymLink()) continue;
        const QDir d(dia.filePath());
        for (const QFileInfo& corrida : d.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::System))
            if (viejo(corrida) && borra(corrida)) ++borrados;
        if (d.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) QDir().rmdir(dia.filePath());
    }
    return borrados;
}

} // namespace mensajeria
