// The observations box: the RTF the suite stores, the formatting commands, the clipboard, the
// Spanish spell check and the typical texts; and the dock side kept per station and user.
#include "TareasFixture.h"

#include "platform/office/Rtf.h"
#include "tasks/Acople.h"
#include "tasks/Observaciones.h"
#include "ui/CajaTextoRico.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

using namespace tareastest;

namespace {

// Checks the task observations by driving a rich-text box through the same button entry point for
// formatting and clipboard commands, and by calling the spell check, the typical texts and the
// dock-side storage directly. Stored RTF goes into a box, a command or correction changes its
// document, and the test reads back plain text, character formats or newly written RTF. Positions
// are zero-based offsets into the plain text. Steps within a test build on each other: a
// selection, a table's rows or the saved side carries over to the next check.
class Observaciones : public TareasFixture {};

// The stored observations of a task as the suite's rich-edit boxes write them.
const QString kRtfSuite =
    QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}}"
                   "\\viewkind4\\uc1\\pard\\lang11274\\f0\\fs17 Se cambi\\'f3 el {\\b compresor} del equipo.\\par\n"
                   "Cliente conforme.\\par\n}");

// Tells whether the character at zero-based pos is bold. A cursor reports the format of the
// character before it, so it is placed at pos + 1: for pos 13 it stands at 14 and reads character
// 13. pos must be an existing character.
bool negrita(QTextDocument* d, int pos) {
    QTextCursor c(d);
    c.setPosition(pos + 1);
    return c.charFormat().fontWeight() >= QFont::Bold;
}

TEST_F(Observaciones, TheBoxReadsAndWritesTheStoredRtf) {
    ui::CajaTextoRico caja;
    caja.setTextRTF(kRtfSuite);
    EXPECT_EQ(caja.Text(), "Se cambió el compresor del equipo.\nCliente conforme.");
    // "Se cambió el " has 13 characters, so offset 13 is the "c" of "compresor", the first bold
    // letter.
    EXPECT_TRUE(negrita(caja.document(), int(QStringLiteral("Se cambió el ").size())));
    const QString escrito = caja.TextRTF();
    EXPECT_TRUE(escrito.startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_EQ(office::RtfToPlainText(escrito).trimmed(), caja.Text());
    // Comparing plain text would not notice lost bold, so a second box reads the written RTF and
    // the same letter is checked there.
    ui::CajaTextoRico otra;
    otra.setTextRTF(escrito);
    EXPECT_TRUE(negrita(otra.document(), int(QStringLiteral("Se cambió el ").size())));
}

TEST_F(Observaciones, FormattingCommandsToggleOverTheSelection) {
    ui::CajaTextoRico caja;
    caja.setTextRTF(kRtfSuite);
    QTextCursor c(caja.document());
    c.setPosition(3);
    c.setPosition(25, QTextCursor::KeepAnchor); // "cambió el compresor del" (partly bold)
    caja.setTextCursor(c);
    // A partly bold selection becomes bold throughout; the next click, finding it all bold, clears
    // it. The two clicks spell the key "bold" and "Bold", so both spellings must reach the
    // command.
    tasks::tbToolBar_ButtonClick(&caja, QStringLiteral("bold"));
    for (int i = 3; i < 25; ++i) EXPECT_TRUE(negrita(caja.document(), i)) << i;
    tasks::tbToolBar_ButtonClick(&caja, QStringLiteral("Bold"));
    for (int i = 3; i < 25; ++i) EXPECT_FALSE(negrita(caja.document(), i)) << i;
    tasks::tbToolBar_ButtonClick(&caja, QStringLiteral("Center"));
    // The mask keeps the horizontal bits, so a vertical or other alignment flag cannot make the
    // comparison fail.
    EXPECT_EQ(caja.document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    tasks::tbToolBar_ButtonClick(&caja, QStringLiteral("Bullets"));
    EXPECT_NE(caja.textCursor().currentList(), nullptr);
    tasks::tbToolBar_ButtonClick(&caja, QStringLiteral("Bullets"));
    EXPECT_EQ(caja.textCursor().currentList(), nullptr);
    // The colour chooser is replaced by one that answers at once with a fixed red, so the command
    // needs no operator.
    tasks::setDialogosFormato([](const QColor&) { return std::optional<QColor>(QColor(200, 0, 0)); }, nullptr);
    tasks::tbToolBar_ButtonClick(&caja, QStringLiteral("Font Color"));
    QTextCursor d(caja.document());
    // Position 10 reads character 9, the blank after "cambió", which lies inside the selection
    // that starts at 3.
    d.setPosition(10);
    EXPECT_EQ(d.charFormat().foreground().color(), QColor(200, 0, 0));
}

TEST_F(Observaciones, CopyAndPasteCarryPlainTextAndRtf) {
    ui::CajaTextoRico caja;
    caja.setTextRTF(kRtfSuite);
    QTextCursor c(caja.document());
    c.setPosition(13);
    c.setPosition(22, QTextCursor::KeepAnchor); // "compresor"
    caja.setTextCursor(c);
    tasks::tbToolBar_ButtonClick(&caja, QStringLiteral("Copy"));
    // The clipboard owns this object and may replace it when its contents change, so it is read
    // before the Cut below.
    const QMimeData* md = QApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->text(), "compresor");
    ASSERT_TRUE(md->hasFormat(QStringLiteral("text/rtf")));
    const QString rtf = office::RtfFromBytes(md->data(QStringLiteral("text/rtf")));
    EXPECT_TRUE(office::IsRtf(rtf));
    EXPECT_EQ(office::RtfToPlainText(rtf).trimmed(), "compresor");

    ui::CajaTextoRico destino;
    destino.setPlainText(QStringLiteral("Pieza: "));
    // setPlainText leaves the cursor at the start; without this move the paste would land before
    // "Pieza: ".
    destino.moveCursor(QTextCursor::End);
    tasks::tbToolBar_ButtonClick(&destino, QStringLiteral("Paste"));
    EXPECT_EQ(destino.toPlainText(), "Pieza: compresor");
    EXPECT_TRUE(negrita(destino.document(), 8)); // pasted with its bold

    // Cut removes the selection after copying it; with nothing selected it only empties the clipboard.
    c = caja.textCursor();
    tasks::tbToolBar_ButtonClick(&caja, QStringLiteral("Cut"));
    // The 13 characters before the word plus " de" make 16. Both blanks around the removed word
    // stay, hence the double space.
    EXPECT_EQ(caja.toPlainText().left(16), "Se cambió el  de");
    // Moving without keeping the anchor drops any selection, which sets up the Cut with nothing
    // selected.
    caja.moveCursor(QTextCursor::End);
    const QString antes = caja.toPlainText();
    tasks::tbToolBar_ButtonClick(&caja, QStringLiteral("Cut"));
    EXPECT_EQ(caja.toPlainText(), antes);
}

TEST_F(Observaciones, SpellCheckSuggestsSpanishWordsAndKeepsTheFormatting) {
    ui::CajaTextoRico caja;
    caja.setTextRTF(QStringLiteral("{\\rtf1\\ansi Se reviso el {\\b compersor} y la instalacion.}"));
    QStringList vistas;
    QStringList sugeridas;
    const int cambios =
        tasks::RevisaOrtografia(caja.document(), [&](const tasks::PalabraErrada& pe) -> std::optional<QString> {
            vistas << pe.palabra;
            // The replacement is named outright, so the result does not depend on where
            // "compresor" stands among the suggestions; other words take their first suggestion.
            if (pe.palabra == QLatin1String("compersor")) {
                sugeridas = pe.sugerencias;
                return QStringLiteral("compresor");
            }
            if (!pe.sugerencias.isEmpty()) return pe.sugerencias.first();
            return std::nullopt;
        });
    EXPECT_TRUE(vistas.contains(QStringLiteral("compersor")));
    EXPECT_TRUE(sugeridas.contains(QStringLiteral("compresor"))) << sugeridas.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(vistas.contains(QStringLiteral("instalacion")));
    // A lower bound, because the callback also accepts suggestions for any further word the
    // dictionary reports.
    EXPECT_GE(cambios, 2);
    const QString texto = caja.toPlainText();
    EXPECT_TRUE(texto.contains(QStringLiteral("compresor"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("instalación"))) << texto.toStdString();
    // The corrected word must keep the bold of the one it replaced, and the correction outside the
    // bold run must not pick it up.
    EXPECT_TRUE(negrita(caja.document(), int(texto.indexOf(QStringLiteral("compresor")))));
    EXPECT_FALSE(negrita(caja.document(), int(texto.indexOf(QStringLiteral("instalación")))));
    // The RTF written back is sound: its text is the corrected text.
    EXPECT_EQ(office::RtfToPlainText(caja.TextRTF()).trimmed(), texto);
}

TEST_F(Observaciones, TypicalTextsMenuAndInsertion) {
    sqlite(QStringLiteral("DELETE FROM TA_TIPICOS"));
    EXPECT_TRUE(tasks::CargaPlantillas().isEmpty());
    sqlite(QStringLiteral(
               "INSERT INTO TA_TIPICOS (CODIGO, DESCRIPCION, CAMPO) VALUES (1, ' Sin falla ', ?), (2, 'Repuesto', NULL), "
               "(3, 'Visita', 'Visita realizada')"),
           {QStringLiteral("{\\rtf1\\ansi Equipo {\\b sin falla}.}")});
    // Descriptions come back without their surrounding blanks, and rows 2 and 3 are listed whether
    // their text is Null or plain.
    EXPECT_EQ(tasks::CargaPlantillas(), (QStringList{"Sin falla", "Repuesto", "Visita"}));

    QTextDocument doc;
    doc.setPlainText(QStringLiteral("texto anterior"));
    EXPECT_TRUE(tasks::AplicaPlantilla(&doc, 1));
    EXPECT_EQ(doc.toPlainText(), "Equipo sin falla.");
    // No row has code 9: the call returns false and the document keeps the text applied before.
    EXPECT_FALSE(tasks::AplicaPlantilla(&doc, 9));
    EXPECT_EQ(doc.toPlainText(), "Equipo sin falla.");
    EXPECT_TRUE(tasks::AplicaPlantilla(&doc, 2)); // a Null text empties the observations
    EXPECT_TRUE(doc.isEmpty());

    // A first row whose code does not fit the first position leaves the menu empty.
    sqlite(QStringLiteral("DELETE FROM TA_TIPICOS WHERE CODIGO = 1"));
    // Codes 2 and 3 remain, so the first row has code 2 where position 1 is expected.
    EXPECT_TRUE(tasks::CargaPlantillas().isEmpty());
}

class Acople : public TareasFixture {};

TEST_F(Acople, TheSideIsKeptPerStationAndUserInOneRow) {
    const QString clave = tasks::ClaveEstacionUsuario();
    EXPECT_TRUE(clave.endsWith(QStringLiteral("|ADMIN")));
    // Two bars separate three parts, the last being the user.
    EXPECT_EQ(clave.count(QLatin1Char('|')), 2);
    // With no side saved yet for this key, the reading falls back to "Abajo".
    EXPECT_EQ(tasks::LeeLadoPanel(), "Abajo");
    // The round ends on "Derecha", which differs from the default, so the later reading for
    // another user can tell a default from this user's row.
    for (const char* lado : {"Izquierda", "Arriba", "Derecha", "Abajo", "Derecha"}) {
        ASSERT_TRUE(tasks::GrabaLadoPanel(QString::fromLatin1(lado)));
        EXPECT_EQ(tasks::LeeLadoPanel(), lado);
    }
    // Five saves must leave one row: a save updates the existing row instead of adding another.
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIG_FORM"), QStringLiteral("PROPIEDAD = 'Acoplar'")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT USUARIO FROM TA_CONFIG_FORM WHERE PROPIEDAD = 'Acoplar'")).toString(), clave);
    // Another user at the same station keeps a row of its own.
    data::sesion().gUsuarioSistema = QStringLiteral("JPEREZ");
    EXPECT_EQ(tasks::LeeLadoPanel(), "Abajo");
}

} // namespace
