/*
 * Exercises spell checking against the installed Spanish Hunspell dictionary, from single words up
 * to underlines in a QTextDocument. The fixture reaches one shared checker through checker() and
 * skips the tests when it has no dictionary. Word ranges found in plain text use the same offsets
 * that ReplaceWord takes, so the tests go from detection to an edit and then to the highlighter's
 * repaint.
 */
#include "platform/office/SpellCheck.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace office;

namespace {

SpellChecker& checker() {
    SpellChecker& c = SpellChecker::shared();
    return c;
}

class SpellCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp also keeps the test body from running, so the bodies can rely on a
        // loaded dictionary.
        if (!checker().isValid()) GTEST_SKIP() << "no Spanish Hunspell dictionary (hunspell-es)";
    }
};

} // namespace

TEST_F(SpellCheckTest, SpanishWordsAndSuggestions) {
    EXPECT_TRUE(checker().language().startsWith(QStringLiteral("es")));
    for (const char* good : {"programa", "camión", "vergüenza", "cigüeña", "mañana", "técnico", "Ferretería", "instalación",
                             "IVA", "OT123", "Nº"})
        EXPECT_TRUE(checker().check(QString::fromUtf8(good))) << good;
    for (const char* bad : {"camion", "tecnico", "instalasion", "xqzwv"})
        EXPECT_FALSE(checker().check(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(checker().suggest(QStringLiteral("camion")).contains(QStringLiteral("camión")));
    EXPECT_TRUE(checker().suggest(QStringLiteral("tecnico")).contains(QStringLiteral("técnico")));

    SpellChecker own;
    // With skipUppercase off, the all-capitals nonsense word is looked up like any other and
    // rejected.
    own.skipUppercase = false;
    EXPECT_FALSE(own.check(QStringLiteral("XQZWV")));
    own.ignore(QStringLiteral("Tornillito"));
    EXPECT_TRUE(own.check(QStringLiteral("Tornillito")));
    // Ignoring is by whole word: one extra letter makes it misspelt again.
    EXPECT_FALSE(own.check(QStringLiteral("Tornillitox")));
}

TEST_F(SpellCheckTest, MisspeltWordsOfATextAndReplacementKeepsFormatting) {
    const QString text = QStringLiteral("El tecnico llegó mañana; revisó la instalasion (OT123).");
    const QVector<WordRange> bad = checker().misspelled(text);
    ASSERT_EQ(bad.size(), 2);
    EXPECT_EQ(bad[0].word, QStringLiteral("tecnico"));
    // Offsets count from 0: "El " takes 0 to 2, so "tecnico" starts at 3.
    EXPECT_EQ(bad[0].start, 3);
    EXPECT_EQ(bad[1].word, QStringLiteral("instalasion"));
    EXPECT_EQ(text.mid(bad[1].start, bad[1].length), QStringLiteral("instalasion"));

    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("El "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("tecnico"), bold);
    c.insertText(QStringLiteral(" llegó"), QTextCharFormat());
    ReplaceWord(&doc, 3, 7, QStringLiteral("técnico"));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("El técnico llegó"));
    QTextCursor at(&doc);
    // charFormat() describes the character before the cursor, so position 5 reads index 4, inside
    // the replaced word, and position 12 reads the first letter of "llegó".
    at.setPosition(5);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    at.setPosition(12);
    EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
    ReplaceWord(&doc, 100, 3, QStringLiteral("x")); // out of range: nothing happens
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("El técnico llegó"));
}

TEST_F(SpellCheckTest, HighlighterUnderlinesOnlyMisspeltWords) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("El tecnico llegó mañana"));
    SpellHighlighter hl(&doc, &checker());
    QCoreApplication::processEvents(); // the first highlighting runs from the event loop
    auto waves = [&] {
        QList<QPair<int, int>> out;
        for (const QTextLayout::FormatRange& r : doc.firstBlock().layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline) out << qMakePair(r.start, r.length);
        return out;
    };
    EXPECT_EQ(waves(), (QList<QPair<int, int>>{{3, 7}}));

    hl.setEnabled(false);
    // No events are processed after switching off, so the underline must be gone when setEnabled
    // returns.
    EXPECT_TRUE(waves().isEmpty());
    hl.setEnabled(true);
    QTextCursor c(&doc);
    c.setPosition(3);
    // Selects 3 to 10, the seven letters of "tecnico"; insertText then replaces the selection.
    c.setPosition(10, QTextCursor::KeepAnchor);
    c.insertText(QStringLiteral("técnico"));
    EXPECT_TRUE(waves().isEmpty());
}
