/*
 * Checks an RTF reader and writer against `QTextDocument`, in both directions. The reading tests
 * load fixtures or short literals and look up paragraphs and runs by a piece of their text. The
 * writing tests build or load a document, turn it into RTF, and then search the output for control
 * words or read it back. Round trips are compared through `signature`, which flattens a document
 * to one string per block and so notices just the properties it prints. The tests share no state,
 * but the lookup helpers take the first match in the document, so a needle must first occur at the
 * place meant.
 */
#include "platform/office/Rtf.h"

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <gtest/gtest.h>

using namespace office;

namespace {

// The path is fixed at build time through `AGENDA_SOURCE_DIR`, so the tests do not depend on the
// working directory. A file that cannot be opened is recorded as a failure, but the calling test
// goes on.
QString fixture(const char* name) {
    QFile f(QStringLiteral(AGENDA_SOURCE_DIR "/tests/office/fixtures/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return RtfFromBytes(f.readAll());
}

// The character format of the first character of `needle` in the document.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& needle) {
    // The search ignores case, as `QTextDocument::find` does unless told otherwise, and stays
    // within one block.
    const QTextCursor found = doc.find(needle);
    EXPECT_FALSE(found.isNull()) << needle.toStdString();
    // `QTextCursor` takes a non-const document; the cursor is only moved and read here, so the
    // document stays unchanged.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // `charFormat` describes the character before the cursor, hence the step of one: for a match
    // that starts at 10 the cursor goes to 11 and reports character 10.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QTextBlock blockOf(const QTextDocument& doc, const QString& needle) {
    const QTextCursor found = doc.find(needle);
    EXPECT_FALSE(found.isNull()) << needle.toStdString();
    return found.block();
}

// Reads the property itself, so a run that names no font gives an empty string and not the family
// of the default font.
QString family(const QTextCharFormat& f) {
    const QStringList l = f.property(QTextFormat::FontFamilies).toStringList();
    return l.isEmpty() ? QString() : l.first();
}

// Blocks as "[list style/indent] alignment margins: runs", runs as "text{family,size,b,i,u,s,fg,bg}".
// Two documents with the same signature show the same text with the same formatting.
QStringList signature(const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QString s;
        // `textList` is null for a paragraph outside a list, so the prefix appears for list items
        // only, and gaining or losing a list changes the signature.
        if (QTextList* l = b.textList())
            s += QStringLiteral("[list %1/%2] ").arg(int(l->format().style())).arg(l->format().indent());
        // The mask drops the vertical alignment bits, which would otherwise make equal paragraphs
        // differ. For tabs only their number is recorded, not their positions or types.
        s += QStringLiteral("al%1 l%2 r%3 i%4 t%5 b%6 lh%7/%8 tabs%9: ")
                 .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                 .arg(bf.leftMargin())
                 .arg(bf.rightMargin())
                 .arg(bf.textIndent())
                 .arg(bf.topMargin())
                 .arg(bf.bottomMargin())
                 .arg(bf.lineHeight())
                 .arg(bf.lineHeightType())
                 .arg(bf.tabPositions().size());
        // A fragment is a stretch of text with one character format, so where a run begins and
        // ends is part of the signature too.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QTextCharFormat f = fr.charFormat();
            if (f.isImageFormat()) {
                // An image is described by its display size alone; its resource name is left out,
                // so a reader may store the picture under another name.
                const QTextImageFormat img = f.toImageFormat();
                s += QStringLiteral("<img %1x%2>").arg(img.width()).arg(img.height());
                continue;
            }
            // Bold is reduced to a yes or no above Medium, so DemiBold and Bold compare equal. A
            // colour is printed only when a brush is set, which keeps "no colour" apart from an
            // explicit black, "#000000".
            s += QStringLiteral("%1{%2,%3,%4%5%6%7,%8,%9,%10}")
                     .arg(fr.text(), family(f))
                     .arg(f.fontPointSize())
                     .arg(f.fontWeight() > QFont::Medium ? "b" : "")
                     .arg(f.fontItalic() ? "i" : "")
                     .arg(f.fontUnderline() ? "u" : "")
                     .arg(f.fontStrikeOut() ? "s" : "")
                     .arg(f.foreground().style() != Qt::NoBrush ? f.foreground().color().name() : QString())
                     .arg(f.background().style() != Qt::NoBrush ? f.background().color().name() : QString())
                     .arg(int(f.verticalAlignment()));
        }
        out << s;
    }
    return out;
}

} // namespace

TEST(RtfRead, WordPadDocumentShowsItsTextAndFormatting) {
    QTextDocument doc;
    RtfToDocument(fixture("wordpad.rtf"), &doc);

    // The nine blocks are the title, two prose paragraphs, two bullets, two numbered steps, the
    // amount and the closing line, so a stray empty paragraph would fail here.
    EXPECT_EQ(doc.blockCount(), 9);
    const QTextBlock title = blockOf(doc, QStringLiteral("Orden de trabajo"));
    EXPECT_EQ(title.text(), QStringLiteral("Orden de trabajo Nº 1234"));
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // RTF measures in twips, 1440 to the inch, and dividing by 15 gives units of 96 to the inch:
    // 200 becomes 13.33, and the 567 of the last paragraph's margins becomes 37.8.
    EXPECT_DOUBLE_EQ(title.blockFormat().bottomMargin(), 200 / 15.0);
    EXPECT_EQ(title.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    EXPECT_DOUBLE_EQ(title.blockFormat().lineHeight(), 115.0);
    const QTextCharFormat tf = formatOf(doc, QStringLiteral("Orden"));
    EXPECT_EQ(tf.fontWeight(), QFont::Bold);
    EXPECT_EQ(family(tf), QStringLiteral("Calibri"));
    EXPECT_DOUBLE_EQ(tf.fontPointSize(), 14.0);

    EXPECT_EQ(blockOf(doc, QStringLiteral("El t")).text(),
              QStringLiteral("El técnico revisó la instalación. Se reemplazó el filtro y la bomba."));
    // Uses the same threshold as `signature`: anything up to Medium counts as not bold.
    EXPECT_FALSE(formatOf(doc, QStringLiteral("El t")).fontWeight() > QFont::Medium);
    EXPECT_DOUBLE_EQ(formatOf(doc, QStringLiteral("El t")).fontPointSize(), 11.0);
    EXPECT_TRUE(formatOf(doc, QStringLiteral("Se reemplaz")).fontItalic());
    // `formatOf` looks at the first character of the needle only, so the leading space checks that
    // the italics stop right after the previous word.
    EXPECT_FALSE(formatOf(doc, QStringLiteral(" el filtro")).fontItalic());
    EXPECT_TRUE(formatOf(doc, QStringLiteral("filtro y")).fontUnderline());
    EXPECT_FALSE(formatOf(doc, QStringLiteral(" y la")).fontUnderline());
    EXPECT_TRUE(formatOf(doc, QStringLiteral("bomba")).fontStrikeOut());
    EXPECT_EQ(formatOf(doc, QStringLiteral("Atenci")).foreground().color(), QColor(255, 0, 0));
    // After the red word the colour must be unset again, not set to black, so that the text
    // follows the default colour of whatever shows it.
    EXPECT_EQ(formatOf(doc, QStringLiteral(" el cliente")).foreground().style(), Qt::NoBrush);
    EXPECT_EQ(formatOf(doc, QStringLiteral("presupuesto")).background().color(), QColor(255, 255, 0));
    EXPECT_EQ(blockOf(doc, QStringLiteral("Atenci")).text(),
              QStringLiteral("Atención: el cliente pidió presupuesto para mañana."));

    // Bullets and numbers come from the \pn paragraph numbering; the rendered \pntext is no text.
    const QTextBlock b1 = blockOf(doc, QStringLiteral("Cambiar filtro"));
    const QTextBlock b2 = blockOf(doc, QStringLiteral("Verificar"));
    ASSERT_NE(b1.textList(), nullptr);
    // Blocks of one list return the same `QTextList` object, so comparing pointers proves that the
    // two items were not put into separate lists.
    EXPECT_EQ(b1.textList(), b2.textList());
    EXPECT_EQ(b1.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(b1.text(), QStringLiteral("Cambiar filtro"));
    EXPECT_EQ(b2.text(), QStringLiteral("Verificar presión"));
    const QTextBlock n1 = blockOf(doc, QStringLiteral("Primer paso"));
    const QTextBlock n2 = blockOf(doc, QStringLiteral("Segundo paso"));
    ASSERT_NE(n1.textList(), nullptr);
    // The numbering that follows must open a list of its own; joined to the bullets, it would take
    // over their style.
    EXPECT_NE(n1.textList(), b1.textList());
    EXPECT_EQ(n1.textList(), n2.textList());
    EXPECT_EQ(n1.textList()->format().style(), QTextListFormat::ListDecimal);
    // `itemText` counts the items of the list, so "2." shows that the second step continues the
    // numbering and does not start over.
    EXPECT_EQ(n1.textList()->itemText(n2), QStringLiteral("2."));

    const QTextBlock amount = blockOf(doc, QStringLiteral("Importe"));
    // A line break inside a paragraph is U+2028 in a Qt document, so both lines belong to the same
    // block and share its right alignment.
    EXPECT_EQ(amount.text(), QStringLiteral("Importe:\t$ 1.234,56") + QChar(0x2028) + QStringLiteral("Total con IVA"));
    EXPECT_EQ(amount.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(family(formatOf(doc, QStringLiteral("Importe"))), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(formatOf(doc, QStringLiteral("Importe")).fontPointSize(), 10.0);

    const QTextBlock last = doc.lastBlock();
    EXPECT_EQ(last.text(), QStringLiteral("¿Está todo bien? ¡Sí! Pingüino a 25°C € 100 “comillas”") + QChar(0xA0) +
                               QStringLiteral("fin"));
    EXPECT_EQ(last.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(last.blockFormat().leftMargin(), 567 / 15.0);
    EXPECT_DOUBLE_EQ(last.blockFormat().rightMargin(), 567 / 15.0);
}

TEST(RtfRead, WordDocumentWithStylesheetListsAndInfo) {
    QTextDocument doc;
    RtfToDocument(fixture("word.rtf"), &doc);

    // Nothing of the style sheet, the list table, the document information, the theme or the
    // field instruction shows as text; hidden text neither.
    EXPECT_EQ(doc.toPlainText(),
              QStringLiteral("Informe de visita\nSe visitó al cliente Ferretería El Tornillo. Observaciones:\n"
                             "Revisar el tablero\nDisyuntor principal\nPrimer paso\nSegundo paso\nsitio web y código"));

    const QTextCharFormat heading = formatOf(doc, QStringLiteral("Informe"));
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(heading.fontPointSize(), 16.0);
    EXPECT_EQ(family(heading), QStringLiteral("Calibri"));
    EXPECT_DOUBLE_EQ(blockOf(doc, QStringLiteral("Informe")).blockFormat().topMargin(), 240 / 15.0);

    EXPECT_EQ(blockOf(doc, QStringLiteral("Se visit")).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignJustify);
    EXPECT_FALSE(formatOf(doc, QStringLiteral("Se visit")).fontWeight() > QFont::Medium);
    EXPECT_EQ(formatOf(doc, QStringLiteral("Ferreter")).fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(formatOf(doc, QStringLiteral("Ferreter")).fontPointSize(), 11.0);

    // \ls/\ilvl resolved through the list table: level 1 bullets, level 2 letters, list 2 numbers.
    const QTextBlock bullet = blockOf(doc, QStringLiteral("Revisar"));
    const QTextBlock letter = blockOf(doc, QStringLiteral("Disyuntor"));
    const QTextBlock num1 = blockOf(doc, QStringLiteral("Primer"));
    const QTextBlock num2 = blockOf(doc, QStringLiteral("Segundo"));
    // Stops the test before the pointers are dereferenced below. The list of `num2` is not
    // included because it is only compared, never followed.
    ASSERT_TRUE(bullet.textList() && letter.textList() && num1.textList());
    EXPECT_EQ(bullet.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(bullet.textList()->format().indent(), 1);
    EXPECT_EQ(letter.textList()->format().style(), QTextListFormat::ListLowerAlpha);
    // Nesting ends up in the indent of the list format: 1 for the bullet and 2 for the letter one
    // level below it.
    EXPECT_EQ(letter.textList()->format().indent(), 2);
    EXPECT_EQ(num1.textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(num1.textList(), num2.textList());

    const QTextCharFormat link = formatOf(doc, QStringLiteral("sitio web"));
    EXPECT_TRUE(link.fontUnderline());
    EXPECT_EQ(link.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(family(link), QStringLiteral("Courier New"));
    // The style hint lets Qt choose another fixed-width face on a machine without Courier New, so
    // the family name alone would not be enough.
    EXPECT_EQ(link.fontStyleHint(), QFont::TypeWriter);
    EXPECT_EQ(formatOf(doc, QStringLiteral(" y c")).foreground().color(), QColor(192, 0, 0));
    // The needle starts with the space right after the link, so the underline must end together
    // with the link text.
    EXPECT_FALSE(formatOf(doc, QStringLiteral(" y c")).fontUnderline());
}

TEST(RtfRead, EscapesAndSpecialCharacters) {
    // `text` holds the raw characters expected: U+2028 for a line break and '\n' for the end of a
    // paragraph.
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        // Windows-1252 escapes, upper- and lower-case hex digits
        {R"({\rtf1\ansi\ansicpg1252 \'e1\'E9\'ed\'f3\'fa\'f1\'d1\'bf\'a1\'fc\'b0\'80\'93\'94})",
         QStringLiteral("áéíóúñÑ¿¡ü°€“”")},
        // \uN with the default skip of one fall-back character, a negative N, and \ucN
        {R"({\rtf1\ansi a\u8364?b\u-3913?c\uc2\u937\'3f\'3fd{\uc0\u8364}e})",
         QStringLiteral("a€b") + QChar(0xF0B7) + QStringLiteral("cΩd€e")},
        // a surrogate pair written as two \u
        {R"({\rtf1\ansi x\u-10179?\u-8704?y})",
         QStringLiteral("x") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("y")},
        // control symbols
        {R"({\rtf1\ansi a\~b\-c\_d\{e\}f\\g})", QStringLiteral("a") + QChar(0xA0) + QStringLiteral("b") + QChar(0xAD) +
                                                    QStringLiteral("c") + QChar(0x2011) + QStringLiteral("d{e}f\\g")},
        // named characters and breaks
        {R"({\rtf1\ansi \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote x\tab y\line z\par w})",
         QStringLiteral("—–•‘’“”x\ty") + QChar(0x2028) + QStringLiteral("z\nw")},
        // an old flat font table, a raw newline as paragraph (\ + newline), a stray 8-bit byte
        {"{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Arial;\\f1\\fmodern Courier New;}\\f1 uno\\\ndos\x80}",
         QStringLiteral("uno\ndos€")},
        // table cells become tabs, rows paragraphs
        {R"({\rtf1\ansi\trowd\cellx1000\cellx2000 \intbl a\cell b\cell\row\pard c\par})", QStringLiteral("a\tb\nc")},
        // binary data is skipped whatever it holds
        {"{\\rtf1\\ansi a{\\*\\blob\\bin4 }{\\}}b}", QStringLiteral("ab")},
    };
    for (const Case& c : cases) {
        // Latin-1 maps each byte to the character of the same number, so the raw byte 0x80 arrives
        // as U+0080 and the reader has to turn it into the euro sign.
        const QString rtf = QString::fromLatin1(c.rtf);
        QTextDocument doc;
        RtfToDocument(rtf, &doc);
        // `toRawText` keeps U+2028 and the no-break space, which `toPlainText` would turn into a
        // newline and a plain space. Only the block separator U+2029 is rewritten, so line breaks
        // and paragraphs stay distinguishable.
        EXPECT_EQ(doc.toRawText().replace(QChar(0x2029), u'\n'), c.text) << c.rtf;
        QString plain = c.text;
        // `RtfToPlainText` has a single kind of line end, so here a `\line` and a `\par` are both
        // expected as '\n'.
        plain.replace(QChar(0x2028), u'\n');
        EXPECT_EQ(RtfToPlainText(rtf), plain) << c.rtf;
    }
}

TEST(RtfRead, PlainTextAndMalformedInputNeverFail) {
    QTextDocument doc;
    RtfToDocument(QStringLiteral("Texto sin formato\n{no es rtf}"), &doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Texto sin formato\n{no es rtf}"));
    // The signature counts only at the start of the text, with leading white space allowed;
    // further in, or cut short as in "{\rt", it leaves the input plain text that is returned as it
    // is.
    EXPECT_EQ(RtfToPlainText(QStringLiteral("Hola {\\rtf1")), QStringLiteral("Hola {\\rtf1"));
    EXPECT_TRUE(IsRtf(QStringLiteral("  \r\n{\\rtf1\\ansi x}")));
    EXPECT_FALSE(IsRtf(QStringLiteral("{\\rt")));

    // Truncated text (the closing brace is missing): what there is is read, with its format.
    RtfToDocument(QStringLiteral("{\\rtf1\\ansi {\\b hola} y {\\i chau"), &doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("hola y chau"));
    EXPECT_TRUE(formatOf(doc, QStringLiteral("chau")).fontItalic());
    // Stray closing braces, a broken escape, an unknown word and text after the end.
    EXPECT_EQ(RtfToPlainText(QStringLiteral("{\\rtf1 a}}}b")), QStringLiteral("a"));
    // Since "zz" is no hex number, only the `\'` is dropped and the letters stay as text. The
    // unknown `\foo12` goes together with the space that ends it, which gives "azzbc".
    EXPECT_EQ(RtfToPlainText(QStringLiteral("{\\rtf1 a\\'zzb\\foo12 c}")), QStringLiteral("azzbc"));

    // Every prefix of the realistic documents reads without failing.
    for (const char* name : {"wordpad.rtf", "word.rtf"}) {
        const QString rtf = fixture(name);
        // Cuts at lengths 0, 7, 14 and so on break groups, words and escapes at varying places.
        // There is nothing to compare: the loop passes when both readers return.
        for (int n = 0; n <= rtf.size(); n += 7) {
            QTextDocument d;
            RtfToDocument(rtf.left(n), &d);
            (void)RtfToPlainText(rtf.left(n));
        }
    }
}

TEST(RtfWrite, ClassicHeaderAndSevenBitOutput) {
    QTextDocument doc;
    // The text below is inserted without a format of its own, so the font table entry and the size
    // in the output must come from this default font.
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Dirección: Av. Córdoba 1234 — ñandú Ω {llaves} \\ barra"));
    const QString rtf = DocumentToRtf(&doc);
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Direcci\\'f3n"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\'f1and\\'fa")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\'97"))); // the em dash is in the code page
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\u937?")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\{llaves\\}")));
    // `\fs` counts half points, so 10 pt is written as 20.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\fs20")));
    for (QChar ch : rtf) ASSERT_LT(ch.unicode(), 0x80);
    // With every character below 0x80, turning the text into bytes must give exactly one byte per
    // character.
    EXPECT_EQ(RtfToBytes(rtf).size(), rtf.size());
    EXPECT_EQ(RtfToPlainText(rtf), doc.toPlainText());
}

TEST(RtfWrite, RoundTripKeepsTextAndFormatting) {
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor c(&doc);
    // Family and size are set on the run itself because `signature` reads only what the format
    // states; a run relying on the default font would print an empty family.
    auto fmt = [](const char* fam, double pt) {
        QTextCharFormat f;
        f.setFontFamilies({QString::fromLatin1(fam)});
        f.setFontPointSize(pt);
        return f;
    };
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setBottomMargin(10);
    // A new document already has one empty block, so the first paragraph formats that block, while
    // the later ones are added with `insertBlock`.
    c.setBlockFormat(centred);
    QTextCharFormat title = fmt("Times New Roman", 16);
    title.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Título del informe"), title);

    QTextBlockFormat indented;
    indented.setLeftMargin(40);
    indented.setRightMargin(20);
    // A negative first-line indent against the left margin of 40 makes a hanging paragraph, so the
    // sign has to survive the trip.
    indented.setTextIndent(-20);
    indented.setTopMargin(6);
    indented.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    indented.setTabPositions({QTextOption::Tab(100, QTextOption::LeftTab), QTextOption::Tab(300, QTextOption::RightTab)});
    c.insertBlock(indented, fmt("Arial", 10));
    c.insertText(QStringLiteral("Normal, "), fmt("Arial", 10));
    QTextCharFormat it = fmt("Arial", 10);
    it.setFontItalic(true);
    c.insertText(QStringLiteral("cursiva"), it);
    // Half a point is the finest step `\fs` can express: 10.5 pt becomes 21, and rounding to whole
    // points on either side would show in the signature.
    QTextCharFormat ul = fmt("Arial", 10.5);
    ul.setFontUnderline(true);
    ul.setForeground(QColor(0, 128, 0));
    c.insertText(QStringLiteral(" subrayada verde"), ul);
    QTextCharFormat st = fmt("Courier New", 9);
    st.setFontStrikeOut(true);
    st.setBackground(QColor(255, 255, 0));
    c.insertText(QStringLiteral("\ttachada"), st);
    QTextCharFormat sup = fmt("Arial", 10);
    sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("2"), sup);
    c.insertText(QStringLiteral(" línea") + QChar(0x2028) + QStringLiteral("nueva ½ € ✓"), fmt("Arial", 10));

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right, fmt("Arial", 10));
    c.insertText(QStringLiteral("$ 1.234,56"), fmt("Arial", 10));

    // The blank block format keeps the new paragraph from taking over the right alignment of the
    // one before.
    c.insertBlock(QTextBlockFormat(), fmt("Arial", 10));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    c.createList(bullets);
    c.insertText(QStringLiteral("primero"), fmt("Arial", 10));
    // Without an argument `insertBlock` copies the current block format together with its list
    // membership, so "segundo" joins the same list. Passing a fresh format, as two lines below, is
    // what leaves the list.
    c.insertBlock();
    c.insertText(QStringLiteral("segundo"), fmt("Arial", 10));
    c.insertBlock(QTextBlockFormat(), fmt("Arial", 10));
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setIndent(2);
    c.createList(numbers);
    c.insertText(QStringLiteral("uno"), fmt("Arial", 10));
    c.insertBlock();
    c.insertText(QStringLiteral("dos"), fmt("Arial", 10));
    // An empty paragraph between a list and other text is easily lost or swallowed by the list;
    // the comparison of block strings shows both.
    c.insertBlock(QTextBlockFormat(), fmt("Arial", 10)); // an empty last paragraph
    c.setBlockFormat(QTextBlockFormat());
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    c.insertBlock(justified, fmt("Arial", 12));
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The picture is registered under the name the image format refers to, since the document
    // finds its pixels by that name.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("logo")), img);
    QTextImageFormat imf;
    imf.setName(QStringLiteral("logo"));
    // The display size of 40 by 30 differs on purpose from the 4 by 3 pixels, so mixing up the two
    // would be noticed in the checks below.
    imf.setWidth(40);
    imf.setHeight(30);
    c.insertText(QStringLiteral("Logo: "), fmt("Arial", 12));
    c.insertImage(imf);

    const QString rtf = DocumentToRtf(&doc);
    QTextDocument back;
    RtfToDocument(rtf, &back);
    // Text is compared first and formatting after it, so a failure in the second check alone
    // points to the formatting.
    EXPECT_EQ(back.toRawText(), doc.toRawText());
    EXPECT_EQ(signature(back), signature(doc)) << rtf.toStdString();

    // The picture comes back as the same picture.
    const QTextCharFormat imgFmt = formatOf(back, QString(QChar::ObjectReplacementCharacter));
    ASSERT_TRUE(imgFmt.isImageFormat());
    // The name is taken from the format that was read back, because the reader need not store the
    // picture as "logo".
    const QImage again = back.resource(QTextDocument::ImageResource, QUrl(imgFmt.toImageFormat().name())).value<QImage>();
    EXPECT_EQ(again.size(), QSize(4, 3));
    // Size and colour are compared exactly, so the pixels may be neither scaled to the display
    // size nor altered by the encoding.
    EXPECT_EQ(again.pixel(1, 1), QColor(Qt::red).rgb());

    // Written twice, the same text.
    back.setDefaultFont(doc.defaultFont());
    EXPECT_EQ(DocumentToRtf(&back), rtf);
}

// The comparison is between two documents as read, not between RTF texts, since the writer need
// not use the same control words as the fixture.
TEST(RtfWrite, FixturesSurviveARoundTrip) {
    for (const char* name : {"wordpad.rtf", "word.rtf"}) {
        QTextDocument doc;
        RtfToDocument(fixture(name), &doc);
        QTextDocument back;
        RtfToDocument(DocumentToRtf(&doc), &back);
        EXPECT_EQ(signature(back), signature(doc)) << name;
    }
}

TEST(RtfWrite, SelectionAndEmptyDocument) {
    QTextDocument doc;
    RtfToDocument(fixture("wordpad.rtf"), &doc);
    QTextCursor sel = doc.find(QStringLiteral("Se reemplazó el filtro"));
    ASSERT_FALSE(sel.isNull());
    QTextDocument part;
    // The phrase starts in the italic run and ends in the underlined one, so the selection must
    // carry over several formats and nothing of the text around it.
    RtfToDocument(SelectionToRtf(sel), &part);
    EXPECT_EQ(part.toPlainText(), QStringLiteral("Se reemplazó el filtro"));
    EXPECT_TRUE(formatOf(part, QStringLiteral("Se")).fontItalic());
    EXPECT_TRUE(formatOf(part, QStringLiteral("filtro")).fontUnderline());
    // A cursor without a selection gives an empty string, not an RTF document without text.
    EXPECT_TRUE(SelectionToRtf(QTextCursor(&doc)).isEmpty());

    QTextDocument empty;
    QTextDocument back;
    RtfToDocument(DocumentToRtf(&empty), &back);
    // A `QTextDocument` has at least one block even when empty, so 1 means that the trip added no
    // paragraph.
    EXPECT_EQ(back.blockCount(), 1);
    EXPECT_TRUE(back.toPlainText().isEmpty());
    EXPECT_TRUE(RtfToPlainText(DocumentToRtf(&empty)).isEmpty());
}

TEST(RtfWrite, ClipboardCarriesPlainTextAndRtfThatPastesWithItsFormat) {
    QTextDocument doc;
    RtfToDocument(fixture("wordpad.rtf"), &doc);
    const QTextCursor sel = doc.find(QStringLiteral("Se reemplazó el filtro"));
    // The returned object belongs to the caller; the `unique_ptr` frees it at the end of the test.
    std::unique_ptr<QMimeData> mime(SelectionToMimeData(sel));
    EXPECT_EQ(mime->text(), QStringLiteral("Se reemplazó el filtro"));
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("text/rtf")));
    // The same bytes are offered under both MIME names, so a target that knows only one of them
    // pastes the same content.
    EXPECT_EQ(mime->data(QStringLiteral("text/rtf")), mime->data(QStringLiteral("application/rtf")));

    QTextDocument target;
    QTextCursor c(&target);
    c.insertText(QStringLiteral("Nota: "));
    // The fragment goes in at the cursor, behind "Nota: ", and must continue that paragraph: an
    // extra paragraph end in it would add a newline to the text checked next.
    c.insertFragment(RtfToFragment(RtfFromBytes(mime->data(QStringLiteral("text/rtf")))));
    EXPECT_EQ(target.toPlainText(), QStringLiteral("Nota: Se reemplazó el filtro"));
    EXPECT_TRUE(formatOf(target, QStringLiteral("Se reempl")).fontItalic());
    // Pasting must not spread the italics of the fragment back onto the text that was already
    // there.
    EXPECT_FALSE(formatOf(target, QStringLiteral("Nota")).fontItalic());
    EXPECT_TRUE(formatOf(target, QStringLiteral("filtro")).fontUnderline());
}
