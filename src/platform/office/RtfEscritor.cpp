// The RTF writer: classic RTF that the word processors and RtfToDocument read back.
#include "platform/office/Rtf.h"
#include "platform/office/RtfLector.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

namespace office {

namespace {

using rtf::CharState;
using rtf::hintForName;

// One entry of the font table. Its position in fonts_ is the number written after \f, so entries
// are only appended, never moved.
struct WFont {
    QString name;
    QFont::StyleHint hint;
    int charset;
};

// Writes the body first and the header last, because the font and colour tables are complete only
// when the last block has been written. st_ is the character state the body has reached, and
// needDelimiter_ tells that the body ends in a control word that following text could run into. An
// instance serves one write(), since body_ is not cleared.
class Writer {
public:
    explicit Writer(const QTextDocument* doc) : doc_(doc) {
        const QFont def = doc->defaultFont();
        defaultFamily_ = def.family();
        // A font sized in pixels reports a point size of -1; 24 half points (12 pt) are used then.
        defaultHalfPoints_ = def.pointSizeF() > 0 ? qRound(def.pointSizeF() * 2) : 24;
        fontIndex(defaultFamily_, def.styleHint()); // \f0: the document's default font
    }

    QString write(int from, int to) {
        QTextBlock block = doc_->findBlock(from);
        // The end is exclusive, so a selection that stops at the very start of a paragraph does
        // not bring that paragraph in. The qMax keeps an empty range on its own block.
        const QTextBlock last = doc_->findBlock(qMax(from, to - 1));
        while (block.isValid()) {
            writeBlock(block, from, to);
            if (block == last) break;
            block = block.next();
        }

        QString out;
        out.reserve(body_.size() + 512);
        out += QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang11274{\\fonttbl");
        for (int i = 0; i < fonts_.size(); ++i) {
            out += QStringLiteral("{\\f%1\\%2\\fcharset%3 ").arg(i).arg(familyWord(fonts_[i].hint)).arg(fonts_[i].charset);
            appendEscaped(out, fonts_[i].name);
            out += QStringLiteral(";}");
        }
        out += QStringLiteral("}\r\n");
        if (!colours_.isEmpty()) {
            // The lone semicolon is entry 0, the automatic colour; this is why colourIndex()
            // counts from 1.
            out += QStringLiteral("{\\colortbl ;");
            for (QRgb c : colours_)
                out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
            out += QStringLiteral("}\r\n");
        }
        out += QStringLiteral("{\\*\\generator agenda;}\\viewkind4\\uc1 \r\n");
        out += body_;
        out += QStringLiteral("}\r\n");
        return out;
    }

private:
    static QString familyWord(QFont::StyleHint h) {
        switch (h) {
        case QFont::Serif: return QStringLiteral("froman");
        case QFont::SansSerif: return QStringLiteral("fswiss");
        case QFont::TypeWriter: return QStringLiteral("fmodern");
        case QFont::Cursive: return QStringLiteral("fscript");
        case QFont::Decorative:
        case QFont::Fantasy: return QStringLiteral("fdecor");
        default: return QStringLiteral("fnil");
        }
    }

    // Returns the number of the family, adding it when it is new. Names compare without regard to
    // case, and the hint and charset count only for a new entry; a hint of AnyStyle is replaced by
    // one drawn from the name.
    int fontIndex(const QString& family, QFont::StyleHint hint, int charset = 0) {
        for (int i = 0; i < fonts_.size(); ++i)
            if (fonts_[i].name.compare(family, Qt::CaseInsensitive) == 0) return i;
        if (hint == QFont::AnyStyle) hint = hintForName(family);
        fonts_.append(WFont{family, hint, charset});
        return fonts_.size() - 1;
    }

    int colourIndex(const QColor& c) {
        // The mask drops the alpha byte, so colours that differ only in transparency share an
        // entry.
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        const int i = colours_.indexOf(rgb);
        if (i >= 0) return i + 1;
        colours_.append(rgb);
        return colours_.size();
    }

    // Leaves the word open instead of adding a space at once: a following backslash or brace ends
    // it anyway, and only literal() has to separate it.
    void word(const QString& w) {
        body_ += u'\\';
        body_ += w;
        needDelimiter_ = true;
    }

    // Bold "12" becomes "\b 12"; without the space it would read as \b with the parameter 12. A
    // reader swallows just that one space, so a blank that belongs to the text is written after it
    // and survives.
    void literal(QChar c) {
        if (needDelimiter_) body_ += u' ';
        needDelimiter_ = false;
        body_ += c;
    }

    // Text in a control word's argument (font names): escaped without the state machine.
    static void appendEscaped(QString& out, const QString& text) {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += u'\\';
                out += c;
            } else if (u >= 0x20 && u < 0x80) {
                out += c;
            } else {
                const int b = ToCp1252(c);
                if (b >= 0x80) out += QStringLiteral("\\'%1").arg(b, 2, 16, QChar(u'0'));
                else if (b < 0) out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
            }
        }
    }

    void text(const QString& s) {
        for (QChar c : s) {
            const char16_t u = c.unicode();
            switch (u) {
            case '\\':
            case '{':
            case '}':
                body_ += u'\\';
                body_ += c;
                needDelimiter_ = false;
                continue;
            case '\t': word(QStringLiteral("tab")); continue;
            case 0x2028:
            case '\n':
            // Breaks inside a block become \line, because \par belongs to writeBlock() and would
            // start a new paragraph.
            case '\r': word(QStringLiteral("line")); continue;
            case 0x00A0:
                body_ += QStringLiteral("\\~");
                needDelimiter_ = false;
                continue;
            case 0x00AD:
                body_ += QStringLiteral("\\-");
                needDelimiter_ = false;
                continue;
            case 0x2011:
                body_ += QStringLiteral("\\_");
                needDelimiter_ = false;
                continue;
            default: break;
            }
            // The remaining control characters have no meaning in RTF text and are left out.
            if (u < 0x20) continue;
            if (u < 0x80) {
                literal(c);
                continue;
            }
            const int b = ToCp1252(c);
            if (b >= 0x80) {
                body_ += QStringLiteral("\\'%1").arg(b, 2, 16, QChar(u'0'));
            } else {
                body_ += QStringLiteral("\\u%1?").arg(int(qint16(u))); // surrogates go as two
            }
            // The escapes end by themselves, after two hex digits or the "?", so no space may
            // follow: it would show as text.
            needDelimiter_ = false;
        }
    }

    // A font table entry names one family, so only the first of the list is kept; then the
    // single-family property is tried, and last the document's default.
    QString familyOf(const QTextCharFormat& f) const {
        const QVariant fams = f.property(QTextFormat::FontFamilies);
        if (fams.isValid()) {
            const QStringList l = fams.toStringList();
            if (!l.isEmpty() && !l.first().isEmpty()) return l.first();
        }
        const QString fam = f.property(QTextFormat::FontFamily).toString();
        return fam.isEmpty() ? defaultFamily_ : fam;
    }

    // Writes only what differs from st_, then makes the new state current. The state carries over
    // from one paragraph to the next, because \pard resets paragraph formatting but not character
    // formatting.
    void charFormat(const QTextCharFormat& f) {
        const QFont::StyleHint hint = f.hasProperty(QTextFormat::FontStyleHint) ? f.fontStyleHint() : QFont::AnyStyle;
        const int font = fontIndex(familyOf(f), hint);
        const double pt = f.fontPointSize();
        // Sizes go out in half points: 10.5 pt gives 21. A format without a size of its own takes
        // the document's.
        const int hp = pt > 0 ? qRound(pt * 2) : defaultHalfPoints_;
        // RTF knows only bold or not, so DemiBold and heavier count as bold.
        const bool b = f.fontWeight() > QFont::Medium;
        const bool i = f.fontItalic();
        const bool ul = f.fontUnderline();
        const bool s = f.fontStrikeOut();
        const int fg = f.foreground().style() != Qt::NoBrush ? colourIndex(f.foreground().color()) : 0;
        const int bg = f.background().style() != Qt::NoBrush ? colourIndex(f.background().color()) : 0;
        const int vert = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                         : f.verticalAlignment() == QTextCharFormat::AlignSubScript ? -1
                                                                                    : 0;
        if (font != st_.font) word(QStringLiteral("f%1").arg(font));
        if (hp != st_.halfPoints) word(QStringLiteral("fs%1").arg(hp));
        if (b != st_.bold) word(b ? QStringLiteral("b") : QStringLiteral("b0"));
        if (i != st_.italic) word(i ? QStringLiteral("i") : QStringLiteral("i0"));
        if (ul != st_.underline) word(ul ? QStringLiteral("ul") : QStringLiteral("ulnone"));
        if (s != st_.strike) word(s ? QStringLiteral("strike") : QStringLiteral("strike0"));
        if (fg != st_.fg) word(QStringLiteral("cf%1").arg(fg));
        if (bg != st_.bg) word(QStringLiteral("highlight%1").arg(bg));
        if (vert != st_.vert)
            word(vert > 0 ? QStringLiteral("super") : vert < 0 ? QStringLiteral("sub") : QStringLiteral("nosupersub"));
        st_ = CharState{font, hp, b, i, ul, s, false, fg, bg, vert};
    }

    // Finds the picture by name among the document's resources and stores it as PNG in
    // hexadecimal. When it cannot be found or encoded, nothing is written and the text goes on
    // without it.
    void image(const QTextImageFormat& f) {
        const QVariant res = doc_->resource(QTextDocument::ImageResource, QUrl(f.name()));
        QImage img;
        if (res.canConvert<QImage>()) img = res.value<QImage>();
        if (img.isNull() && res.canConvert<QPixmap>()) img = res.value<QPixmap>().toImage();
        if (img.isNull()) return;
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        if (!img.save(&buf, "PNG")) return;
        // The displayed size wins over the picture's own. \picw and \pich carry the real pixels,
        // while the goal sizes are in twips, 15 to a pixel: 100 pixels wide gives 1500.
        const double w = f.width() > 0 ? f.width() : img.width();
        const double h = f.height() > 0 ? f.height() : img.height();
        body_ += QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\r\n")
                     .arg(img.width())
                     .arg(img.height())
                     .arg(qRound(w * 15))
                     .arg(qRound(h * 15));
        const QByteArray hex = png.toHex();
        // Lines of 128 digits, 64 bytes each; readers skip line breaks within the hexadecimal
        // data.
        for (int i = 0; i < hex.size(); i += 128) {
            body_ += QString::fromLatin1(hex.mid(i, 128));
            body_ += QStringLiteral("\r\n");
        }
        body_ += u'}';
        needDelimiter_ = false;
    }

    void paragraphFormat(const QTextBlock& block) {
        const QTextBlockFormat bf = block.blockFormat();
        // \pard clears what the previous paragraph set, so below only values other than the
        // defaults need writing.
        word(QStringLiteral("pard"));
        QTextList* list = block.textList();
        if (list) {
            const QTextListFormat lf = list->format();
            const QTextListFormat::Style style = lf.style();
            const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                                style == QTextListFormat::ListSquare;
            const int indent = qMax(1, lf.indent());
            if (bullet) {
                // The bullet is byte b7 of the Symbol font, hence charset 2. Disc, circle and
                // square all end up as this one bullet.
                const int sym = fontIndex(QStringLiteral("Symbol"), QFont::AnyStyle, 2);
                body_ +=
                    QStringLiteral("{\\pntext\\f%1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf%1\\pnindent0{\\pntxtb\\'b7}}").arg(sym);
            } else {
                QString kind = QStringLiteral("pndec");
                if (style == QTextListFormat::ListLowerAlpha) kind = QStringLiteral("pnlcltr");
                else if (style == QTextListFormat::ListUpperAlpha) kind = QStringLiteral("pnucltr");
                else if (style == QTextListFormat::ListLowerRoman) kind = QStringLiteral("pnlcrm");
                else if (style == QTextListFormat::ListUpperRoman) kind = QStringLiteral("pnucrm");
                body_ += QStringLiteral("{\\pntext\\f0 ");
                needDelimiter_ = false;
                // The \pntext group holds the marker as ready text, for readers that do not know
                // \pn; those that do skip it and number the items from the \pn group.
                QString item = list->itemText(block);
                appendEscaped(body_, item);
                body_ += QStringLiteral("\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\%1{\\pntxta .}}").arg(kind);
            }
            needDelimiter_ = false;
            // A hanging indent: the marker starts 360 twips left of the text. Each level adds 720
            // twips, the step from which DocumentBuilder works out a level, so indent 2 gives
            // li1440 and comes back as 2.
            word(QStringLiteral("fi-360"));
            word(QStringLiteral("li%1").arg(720 * indent));
        } else {
            // Margins are tested after rounding to twips, so one that comes to 0 writes no word.
            if (qRound(bf.leftMargin() * 15)) word(QStringLiteral("li%1").arg(qRound(bf.leftMargin() * 15)));
            if (qRound(bf.textIndent() * 15)) word(QStringLiteral("fi%1").arg(qRound(bf.textIndent() * 15)));
        }
        if (qRound(bf.rightMargin() * 15)) word(QStringLiteral("ri%1").arg(qRound(bf.rightMargin() * 15)));
        if (qRound(bf.topMargin() * 15)) word(QStringLiteral("sb%1").arg(qRound(bf.topMargin() * 15)));
        if (qRound(bf.bottomMargin() * 15)) word(QStringLiteral("sa%1").arg(qRound(bf.bottomMargin() * 15)));
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // The reverse of the reader's sum: 150 percent gives sl360, with 240 as single
            // spacing.
            word(QStringLiteral("sl%1").arg(qRound(bf.lineHeight() * 240 / 100)));
            word(QStringLiteral("slmult1"));
            break;
        case QTextBlockFormat::MinimumHeight:
            word(QStringLiteral("sl%1").arg(qRound(bf.lineHeight() * 15)));
            word(QStringLiteral("slmult0"));
            break;
        case QTextBlockFormat::FixedHeight:
            // The minus sign is what marks the height as exact; without it the same number would
            // be read as a minimum.
            word(QStringLiteral("sl-%1").arg(qRound(bf.lineHeight() * 15)));
            word(QStringLiteral("slmult0"));
            break;
        default: break;
        }
        for (const QTextOption::Tab& t : bf.tabPositions()) {
            // The kind of a tab stop applies to the next \tx, so it has to come first. A left tab
            // needs no word.
            if (t.type == QTextOption::RightTab) word(QStringLiteral("tqr"));
            else if (t.type == QTextOption::CenterTab) word(QStringLiteral("tqc"));
            else if (t.type == QTextOption::DelimiterTab) word(QStringLiteral("tqdec"));
            word(QStringLiteral("tx%1").arg(qRound(t.position * 15)));
        }
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) word(QStringLiteral("qc"));
        else if (a & Qt::AlignRight) word(QStringLiteral("qr"));
        else if (a & Qt::AlignJustify) word(QStringLiteral("qj"));
    }

    // Writes one paragraph: its format, the parts of its fragments that lie within the range, and
    // \par. Paragraph format is written whole even when only part of the text is selected.
    void writeBlock(const QTextBlock& block, int from, int to) {
        paragraphFormat(block);
        bool wrote = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const int fs = frag.position(), fe = fs + frag.length();
            // Clips the fragment to the range: one at 10 to 20 with a range of 12 to 15 gives s 12
            // and e 15, so mid(2, 3) is written.
            const int s = qMax(fs, from), e = qMin(fe, to);
            if (s >= e) continue;
            const QTextCharFormat cf = frag.charFormat();
            if (cf.isImageFormat()) {
                // Equal images side by side share one fragment, with one placeholder character for
                // each, so the picture is written once per character.
                for (int k = s; k < e; ++k) image(cf.toImageFormat());
                wrote = true;
                continue;
            }
            charFormat(cf);
            text(frag.text().mid(s - fs, e - s));
            wrote = true;
        }
        if (!wrote) charFormat(block.charFormat()); // an empty paragraph keeps its size
        body_ += QStringLiteral("\\par\r\n");
        // The line break after \par already ends the word, so a space added later would count as
        // text.
        needDelimiter_ = false;
    }

    const QTextDocument* doc_;
    QString defaultFamily_;
    int defaultHalfPoints_ = 24;
    QList<WFont> fonts_;
    QList<QRgb> colours_;
    QString body_;
    bool needDelimiter_ = false;
    // Font and size start at -1, which no run has, so the first run always writes \f and \fs. The
    // other attributes start switched off, as they are for a reader at the beginning of the text.
    CharState st_{-1, -1, false, false, false, false, false, 0, 0, 0};
};

} // namespace

QString DocumentToRtf(const QTextDocument* doc) {
    if (!doc) return QString();
    Writer w(doc);
    // characterCount() includes the final paragraph separator: "abc" counts 4 and gives an end of
    // 3. An empty document gives the range 0 to 0 and still writes its one paragraph.
    return w.write(0, qMax(0, doc->characterCount() - 1));
}

QString SelectionToRtf(const QTextCursor& cursor) {
    const QTextDocument* doc = cursor.document();
    if (!doc || !cursor.hasSelection()) return QString();
    Writer w(doc);
    // selectionStart() is the lower position whichever way the selection was made, which write()
    // relies on.
    return w.write(cursor.selectionStart(), cursor.selectionEnd());
}

QMimeData* SelectionToMimeData(const QTextCursor& cursor) {
    auto* mime = new QMimeData;
    // With nothing selected the caller still gets an object, just without any data.
    if (!cursor.hasSelection()) return mime;
    QString plain = cursor.selection().toPlainText();
    mime->setText(plain);
    const QByteArray rtf = RtfToBytes(SelectionToRtf(cursor));
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    return mime;
}

} // namespace office
