#pragma once
// The observations box of the task-entry panel: the commands of its formatting toolbar (clipboard,
// bold, italic, underline, alignment, font, colour, bullets, spell check), the typical texts of
// TA_TIPICOS and their menu.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class QTextEdit;
class QTextDocument;

namespace tasks {

// Runs the toolbar command of that key (compared without regard to case) on the box's selection.
// Failing steps are passed over. "Spell Check" runs RevisaOrtografia with the window's corrector.
void tbToolBar_ButtonClick(QTextEdit* rtxtFields, const QString& key);

// The colour and font dialogs the "Font Color" and "Font" commands show; tests replace them.
using PideColor = std::function<std::optional<QColor>(const QColor& actual)>;
using PideFuente = std::function<std::optional<std::pair<QFont, QColor>>(const QFont& actual, const QColor& color)>;
void setDialogosFormato(PideColor color, PideFuente fuente);

// One misspelt word as the corrector sees it: the word, its sentence and Hunspell's suggestions.
// The corrector answers the replacement, an empty optional to leave the word, or stops the check
// by answering the text "\x1b" (Esc).
struct PalabraErrada {
    QString palabra;
    QStringList sugerencias;
    int posicion = 0;
};
using Corrector = std::function<std::optional<QString>(const PalabraErrada&)>;
void setCorrector(Corrector c);
// Checks the document with the Spanish dictionary, word by word from the start: each replacement
// is made in the document (keeping the replaced word's formatting), never in the RTF source.
// Answers how many words were replaced.
int RevisaOrtografia(QTextDocument* doc, const Corrector& corrector);

// The template menu: the entries of "select * from ta_tipicos", each at the position its CODIGO
// names. A code that does not fit the next position ends the menu there.
QStringList CargaPlantillas();
// The typical text at that menu position (1-based) replaces the whole observations; answers
// false (nothing changed) when no row has that code.
bool AplicaPlantilla(QTextDocument* doc, int posicion);

} // namespace tasks
