#pragma once
// Opening an attachment of the sending window with the program the desktop associates with it.
// Documents open at once; a program, a script or any other file the desktop would run asks first.
#include <QString>

namespace mensajeria {

// Whether opening the file would run it: an executable or script type by its name, or a file marked
// executable whose content is a program or a script.
bool EsTipoEjecutable(const QString& ruta);

// Opens the file (the text of the attachment box, as one name). Answers whether it was opened.
// Tells the operator when it cannot be opened, unless silent.
bool AbrirAdjunto(const QString& QueArchivo, int MostrarVentana, bool pSilencioso = false);

} // namespace mensajeria
