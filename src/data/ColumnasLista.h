#pragma once
// The width and display position a user last left a list column with, read from the list-view rows
// GrabaConfigForm keeps in TA_CONFIG_FORM (the window under its bare name, the user's own rows),
// found by the column's caption.
#include <QString>

class QWidget;

namespace ModGlobal {

// The width in twips for the column of the list named Lista (matched without regard to case): the
// stored width, a third of the list's own width when the stored one is wider than the list (10 when
// that is not above 0), 0 when the stored text is no number, the default when nothing is stored.
long LeeAnchoColumnas(QWidget* Ventana, const QString& Lista, const QString& Titulo, long AnchoDefecto);
// The display position (from 1): the stored one, or the default when nothing (or no number) is stored.
long LeePosicionColumnas(QWidget* Ventana, const QString& Lista, const QString& Titulo, long PosicionDefecto);

} // namespace ModGlobal
