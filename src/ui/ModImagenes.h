#pragma once
// Pictures of accounts and messages: resolving a folder or file path that may be relative to the
// program's folder, fitting a picture into a box, and the reduced copy ("thumbs5") of a picture
// prepared for upload.
//
// The program's own folder may be read-only: relative paths resolve against the writable data
// folder (base::dataDir()), falling back to the program folder for a picture shipped there.
#include <QSizeF>
#include <QString>

namespace ui {

// The path made absolute: "" for two characters or fewer; an absolute path ("/...", "C:\...",
// "\\server\...") stays as it is; a relative one goes under the data folder (stored "\" become
// "/"). A path with a "." after its first character names a file; any other a folder, which gets
// its trailing separator.
QString CarpetaAbsoluta(const QString& ruta);

// The fit rule: a picture of w x h brought into a box of W x H, keeping its proportions, width
// first when it is the larger side; a picture that fits is never enlarged.
QSizeF AjustaTamano(double w, double h, double W, double H);

// Copies the picture into the data folder's subfolder F (relative, ending with a separator) as
// I (trimmed) + suffix + extension, and writes a copy fitted into the box as a bitmap file
// F + "thumbs5/" + I + ".bmp", replacing an older one. `copia` receives the copy's name relative
// to the data folder. False (after telling the operator) when the copy failed or the names would
// leave the data folder.
bool GenerarMiniatura(const QString& F, const QString& origen, const QString& I, qint16 N, QString& copia, qint16 anchoCaja,
                      qint16 altoCaja);

} // namespace ui
