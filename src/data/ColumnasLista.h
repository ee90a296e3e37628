#pragma once
// The width and display position a user last left a list column with, read from the list-view rows
// GrabaConfigForm keeps in TA_CONFIG_FORM (the window under its bare name, the user's own rows),
// found by the column's caption.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

namespace ModGlobal {

// The width in twips for the column of the list named Lista (matched without regard to case): the
// stored width, a third of the list's own width when the stored one is wider than the list (10 when
// that is not above 0), 0 when the stored text is no number, the default when nothing is stored.
long LeeAnchoColumnas(QWidget* Ventana, const QString& Lista, const QString& Titulo, long AnchoDefecto);
// The display position (from 1): the stored one, or the default when nothing (or no number) is stored.
long LeePosicionColumnas(QWidget* Ventana, const QString& Lista, const QString& Titulo, long PosicionDefecto);

// A saved width (twips) against the list's own width (twips): a third of the list's width when the
// saved one is wider (10 when that is not above 0), else the saved width.
long AnchoSegunLista(long Guardado, qint64 AnchoLista);

// The design widths of the lists were made for the suite's 8-point font, whose digits are 90 twips
// wide. How much wider the list's own font draws them (1 when it is not wider); for a column whose
// cells are drawn in bold (Negrita), the bold font's.
double EscalaFuente(const QWidget* Lista, bool Negrita = false);

// Builds one column's width as the list pages do: the width the user saved for the column under
// Titulo, shown at its true size, or else the design width AnchoDefecto widened for the list's font
// so that its texts show whole (the first column of a list with check boxes also gets the room of
// the box and the row's icon). A saved width wider than the list becomes a third of the list's
// width, measured once the list has its real width: at once when the list is shown, else when it is
// first shown after this call. Returns the width in twips (0 hides nothing here: the caller decides).
// Negrita: the column's cells are drawn in bold, and its design width widens for the bold font.
long AplicaAnchoColumna(QWidget* Ventana, QAbstractItemView* Lista, int Columna, const QString& Titulo, long AnchoDefecto,
                        bool Negrita = false);

// Whether stored widths (twips, by column number; only the columns that have a stored width) are a
// layout an operator could have made. Not when one of the main columns (Principales) is at 0 (the
// operator would lose the row's key), nor when at least four columns and all but at most one of
// them have one same width under 600 twips: what a list reports before it is laid out, or what a
// start that misread the stored numbers left behind.
bool AnchosPosibles(const QMap<int, long>& Anchos, const QList<int>& Principales);

// Reads the widths stored for the list's columns (under their captions Titulos) and, when they are
// no layout an operator could have made, sets the stored layout aside for this list: its widths and
// positions are then read as if nothing were stored (the design layout applies, and the next save
// of the list replaces the stored rows). Answers whether the stored layout was set aside.
bool DescartaDisposicionImposible(QWidget* Ventana, QAbstractItemView* Lista, const QStringList& Titulos,
                                  const QList<int>& Principales);

// Sets aside (or takes back) the stored layout of a list: while set aside its widths and positions
// read as nothing stored. The task list's "Restablecer anchos de columna" uses it to go back to the
// design layout.
void IgnoraDisposicionGuardada(QAbstractItemView* Lista, bool Ignorar);

// The captions of the list's main columns, as the last DescartaDisposicionImposible named them (the
// window's own restore of the list's widths judges the stored ones by them too).
QStringList TitulosPrincipales(const QWidget* Lista);

} // namespace ModGlobal
