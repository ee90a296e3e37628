#pragma once
// Hands a file the program wrote (a workbook, a task file, a page) to the desktop, which opens it
// with the user's default program for its kind.
#include <QString>
#include <QUrl>

#include <functional>

namespace office {

// Opens the local file with the desktop's default program. Only an existing local file is handed
// over, always as a file URL, so a name can never be taken for a command or a web address.
// False when the file does not exist or the desktop could not open it.
bool OpenWithDesktop(const QString& path);

// Tests replace what opens the URL (nullptr restores QDesktopServices::openUrl).
void SetDesktopOpener(std::function<bool(const QUrl&)> opener);

} // namespace office
