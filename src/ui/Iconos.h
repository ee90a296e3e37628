#pragma once
// The pictures of the program: the desktop's icon theme first (QIcon::fromTheme, by the
// freedesktop names), else the small set of our own SVGs shipped in the program's resources.
//
//   boton->setIcon(ui::Icono("dialog-ok"));
//   app.setWindowIcon(ui::IconoPrograma());
#include <QIcon>
#include <QString>

namespace ui {

// The theme's icon of that name, else ours (":/iconos/<name>.svg"); a null icon for a name we do not
// ship either.
QIcon Icono(const QString& nombre);
// The program's own icon (always ours: it is the program's mark, not a theme's picture).
QIcon IconoPrograma();
// Whether we ship a picture of that name (tests).
bool HayIconoPropio(const QString& nombre);

// Loads Qt's Spanish translations (the text boxes' context menu, file dialogs, standard buttons)
// into the application. Answers whether they were found.
bool CargaTraduccionesQt();

} // namespace ui
