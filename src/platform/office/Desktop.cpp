#include "platform/office/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace office {

namespace {
std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> f;
    return f;
}
} // namespace

void SetDesktopOpener(std::function<bool(const QUrl&)> f) { opener() = std::move(f); }

bool OpenWithDesktop(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace office
