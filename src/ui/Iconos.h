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
// ship either. Made once per name (and icon theme) and shared.
QIcon Icono(const QString& nombre);
// The program's own icon (always ours: it is the program's mark, not a theme's picture).
QIcon IconoPrograma();
// Whether we ship a picture of that name.
bool HayIconoPropio(const QString& nombre);

// Puts over the application's style a layer that makes each of the style's standard pictures once
// per process (Qt's widgets ask for them in every constructor, and the style decodes its files at
// every request) and hands out shared copies. Looks, palette and metrics stay the base style's.
// Needs the QApplication; a second call changes nothing.
void InstalaEstiloIconos();
// Empties every picture made once (the style's standard pictures, the named icons, the progress
// sign's frames): the next request makes each anew. A real start makes them once; a benchmark that
// starts the program many times in one process calls it before each start.
void VaciaIconos();

// Loads Qt's Spanish translations (the text boxes' context menu, file dialogs, standard buttons)
// into the application. Answers whether they were found.
bool CargaTraduccionesQt();

} // namespace ui
