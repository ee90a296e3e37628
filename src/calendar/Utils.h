#pragma once
// Small routines shared by the calendar dialogs: the reminder durations (list texts, minutes and
// display texts), a parser and a formatter of free-text durations, check-box values, the
// horizontal scroll range of a list, and the message that explains an operating-system error.
#include <QString>

class QComboBox;
class QWidget;

namespace Utils {

// Appends the 17 list texts ("0 Minutos" ... "2 Semanas") to the combo box, or the 15 without
// "0 Minutos" and "1 Minuto" when `sinCortos`.
void FillReminderCombo(QComboBox* combo, bool sinCortos);
// The minutes of the list text (case ignored); 0 for any other text.
int DurationToMinutes(const QString& texto);
// The display text of those minutes: the list's own ("5 Minutos", "1 Hora"...) when it has them,
// else the largest whole unit ("20 Minutos", "3 Horas", "5 Dias"); ParseDuration reads each back.
QString MinutesToDurationText(int minutos);
// A number with an optional unit word ("90", "1.5h", "2 hours", "0.5 Dia", "2 Semanas"); false
// and 0 when the text does not begin with a number.
// The number at the start of a text: a sign, digits and at most one point (a comma ends it); 0 when
// the text does not begin with one.
double NumeroInicial(const QString& texto);
bool ParseDuration(const QString& texto, int& minutos);
// "2 hours", "1 week", "90 minutes": exact with `redondear` off, the largest unit with it on.
QString FormatDuration(int minutos, bool redondear);
int BoolToCheckValue(bool valor);
bool CheckValueToBool(int valor);
// Lets a list box or a combo box's list scroll sideways over the width of its longest item.
void mListBoxAdjustHScroll(QWidget* control);
// The width in pixels of the text in the control's font; 0 on failure.
int mlStringLenInControl(QWidget* control, const QString& texto);
// Shows the explanation of an operating-system error (the last one when `numero` is 0).
void WinAPIErrorText(const QString& rutina, int numero = 0);

} // namespace Utils
