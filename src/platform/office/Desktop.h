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

// An export the operator asked for (a workbook, a calendar file, a page): opened with the desktop's
// program, and the operator told where it was written, in the main window's status line when it
// opened ("Archivo guardado en ..."), in a message when it could not be opened. False when it could
// not be opened.
bool AbreArchivoExportado(const QString& path);

// Where the program shows "Archivo guardado en ..." (the main window's status line); without one the
// text is only logged.
void SetAvisoArchivoGuardado(std::function<void(const QString& texto)> aviso);

} // namespace office
