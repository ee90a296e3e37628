/*
 * Opens a saved file through the desktop and tells the operator where it lies.
 * AbreArchivoExportado calls OpenWithDesktop and picks the notice by its result: a message box on
 * failure, the registered callback on success, or the log when no callback is set. The two hooks
 * live in function-local statics, so a setter may run as early as static initialisation.
 */
#include "platform/office/Desktop.h"

#include "base/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace office {

namespace {
std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> f;
    return f;
}
std::function<void(const QString&)>& avisoGuardado() {
    static std::function<void(const QString&)> f;
    return f;
}
Q_LOGGING_CATEGORY(lcEscritorio, "agenda.office")
} // namespace

void SetAvisoArchivoGuardado(std::function<void(const QString&)> aviso) { avisoGuardado() = std::move(aviso); }

bool AbreArchivoExportado(const QString& path) {
    const QString donde = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!OpenWithDesktop(path)) {
        base::MsgBox(QStringLiteral("El archivo se guardó en \"%1\", pero no se pudo abrir con el programa del escritorio.")
                         .arg(donde),
                     base::vb::Information, QStringLiteral("Aviso al Operador"));
        return false;
    }
    const QString texto = QStringLiteral("Archivo guardado en ") + donde;
    if (avisoGuardado()) avisoGuardado()(texto);
    else qCInfo(lcEscritorio).noquote() << texto;
    return true;
}

void SetDesktopOpener(std::function<bool(const QUrl&)> f) { opener() = std::move(f); }

bool OpenWithDesktop(const QString& path) {
    const QFileInfo info(path);
    // isFile() also turns down folders, which the desktop would otherwise open in its file
    // manager.
    if (path.isEmpty() || !info.isFile()) return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace office
