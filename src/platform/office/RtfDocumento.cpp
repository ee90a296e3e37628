// Building a document (or the plain text) from the parsed paragraphs.
#include "platform/office/Rtf.h"
#include "platform/office/RtfLector.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace office {

namespace {

using namespace rtf;

// Turns the parser's paragraphs, one call each and in text order, into blocks at a cursor that
// stays at the document's end. Fonts, colours and list tables are read through the reference to
// the parser at each paragraph, so the parser must outlive the builder.
class DocumentBuilder {
public:
    DocumentBuilder(Parser& p, QTextDocument* doc) : p_(p), doc_(doc), cur_(doc) {}

    // The list comes from the first source present: a list-table reference (ls), a pn description,
    // or the bare marker text. The key built from it decides which paragraphs share one QTextList
    // and so count on together: ls 3 at ilvl 0 gives "ls3/0".
    void paragraph(Paragraph& para) {
        ListKind kind = ListKind::None;
        int level = 1;
        QString key;
        if (para.para.ls > 0) {
            const int listId = p_.overrides.value(para.para.ls, -1);
            const QList<ListKind> kinds = p_.listLevels.value(listId);
            // A level the table does not hold leaves the kind to be read from the marker text.
            if (para.para.ilvl < kinds.size()) kind = kinds.at(para.para.ilvl);
            else kind = kindFromListText(para.listText);
            level = para.para.ilvl + 1;
            key = QStringLiteral("ls%1/%2").arg(para.para.ls).arg(para.para.ilvl);
        } else if (para.para.pn != ListKind::None) {
            kind = para.para.pn;
            // A level outside 1 to 9 is worked out from the left indent, 720 twips a step: li 1440
            // gives 2, while li 300 rounds to 0 and is raised to 1.
            level =
                para.para.pnLevel > 0 && para.para.pnLevel < 10 ? para.para.pnLevel : qMax(1, qRound(para.para.li / 720.0));
            key = QStringLiteral("pn%1/%2").arg(int(kind)).arg(level);
        } else if (para.hasListText) {
            kind = kindFromListText(para.listText);
            level = qMax(1, qRound(para.para.li / 720.0));
            key = QStringLiteral("tx%1/%2").arg(int(kind)).arg(level);
        }
        const bool inList = kind != ListKind::None;

        const QTextBlockFormat bf = blockFormat(para.para, inList);
        const QTextCharFormat endFormat = charFormat(para.endCh);
        // A cleared QTextDocument still holds one empty block. The first paragraph takes it over;
        // inserting a block here would leave a blank line on top.
        if (first_) {
            cur_.setBlockFormat(bf);
            cur_.setBlockCharFormat(endFormat);
            first_ = false;
        } else {
            cur_.insertBlock(bf, endFormat);
        }
        for (Run& r : para.runs) {
            if (!r.image.isNull()) {
                // The image format stores only this name and the picture is looked up by it, so
                // the counter keeps names apart within the document.
                const QString name = QStringLiteral("rtf-image-%1").arg(++images_);
                doc_->addResource(QTextDocument::ImageResource, QUrl(name), r.image);
                QTextImageFormat img;
                img.setName(name);
                img.setWidth(r.widthPx);
                img.setHeight(r.heightPx);
                cur_.insertImage(img);
            } else {
                cur_.insertText(r.text, charFormat(r.ch));
            }
        }

        if (!inList) {
            // Paragraphs outside a list end the lists that only live from paragraph to paragraph.
            for (auto it = lists_.begin(); it != lists_.end();) {
                // Lists keyed "ls" stay, so their numbering goes on after the interruption; a "pn"
                // or "tx" list starts again as a new QTextList.
                if (!it.key().startsWith(u"ls")) it = lists_.erase(it);
                else ++it;
            }
            return;
        }
        QTextList* list = lists_.value(key);
        if (list) {
            list->add(cur_.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(listStyle(kind));
            lf.setIndent(level);
            // createList() also puts the current block in the new list, so only later paragraphs
            // need add().
            list = cur_.createList(lf);
            lists_.insert(key, list);
        }
    }

    // A negative font number means the default font, and so does one the font table lacks. If the
    // default is missing too, no family is set and the document's own font applies.
    QTextCharFormat charFormat(const CharState& ch) const {
        QTextCharFormat f;
        const int fontId = ch.font < 0 ? p_.deff : ch.font;
        auto it = p_.fonts.constFind(fontId);
        if (it == p_.fonts.constEnd()) it = p_.fonts.constFind(p_.deff);
        if (it != p_.fonts.constEnd() && !it->name.isEmpty()) {
            f.setFontFamilies(QStringList{it->name});
            const QFont::StyleHint hint = it->hint != QFont::AnyStyle ? it->hint : hintForName(it->name);
            if (hint != QFont::AnyStyle) f.setFontStyleHint(hint);
        }
        f.setFontPointSize(ch.halfPoints / 2.0);
        if (ch.bold) f.setFontWeight(QFont::Bold);
        if (ch.italic) f.setFontItalic(true);
        if (ch.underline) f.setFontUnderline(true);
        if (ch.strike) f.setFontStrikeOut(true);
        // Index 0 is the automatic colour and sets nothing, as does an index past the table or an
        // entry without a valid colour.
        if (ch.fg > 0 && ch.fg < p_.colours.size() && p_.colours.at(ch.fg).isValid()) f.setForeground(p_.colours.at(ch.fg));
        if (ch.bg > 0 && ch.bg < p_.colours.size() && p_.colours.at(ch.bg).isValid()) f.setBackground(p_.colours.at(ch.bg));
        if (ch.vert > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        if (ch.vert < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        return f;
    }

private:
    static QTextListFormat::Style listStyle(ListKind k) {
        switch (k) {
        case ListKind::Decimal: return QTextListFormat::ListDecimal;
        case ListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
        case ListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
        case ListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
        case ListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
        default: return QTextListFormat::ListDisc;
        }
    }

    static QTextBlockFormat blockFormat(const ParaState& p, bool inList) {
        QTextBlockFormat bf;
        switch (p.align) {
        case 1: bf.setAlignment(Qt::AlignHCenter); break;
        case 2: bf.setAlignment(Qt::AlignRight); break;
        case 3: bf.setAlignment(Qt::AlignJustify); break;
        default: break;
        }
        // Twips to the document's pixels (96 per inch).
        if (!inList) {
            // In a list the indent comes from the QTextListFormat, and adding li and fi would
            // shift the text twice. Elsewhere li 720 gives 48 pixels.
            if (p.li) bf.setLeftMargin(p.li / 15.0);
            if (p.fi) bf.setTextIndent(p.fi / 15.0);
        }
        if (p.ri) bf.setRightMargin(p.ri / 15.0);
        if (p.sb) bf.setTopMargin(p.sb / 15.0);
        if (p.sa) bf.setBottomMargin(p.sa / 15.0);
        if (p.sl != 0) {
            if (p.slmult && p.sl > 0) {
                // With slmult, 240 is single spacing: 360 gives 150 percent, and 240 itself sets
                // nothing.
                const double pct = p.sl * 100.0 / 240.0;
                if (qAbs(pct - 100.0) > 0.01) bf.setLineHeight(pct, QTextBlockFormat::ProportionalHeight);
            } else if (p.sl > 0) {
                bf.setLineHeight(p.sl / 15.0, QTextBlockFormat::MinimumHeight);
            } else {
                // A negative value is an exact height even when slmult is set: -300 gives 20
                // pixels.
                bf.setLineHeight(-p.sl / 15.0, QTextBlockFormat::FixedHeight);
            }
        }
        if (!p.tabs.isEmpty()) bf.setTabPositions(p.tabs);
        return bf;
    }

    Parser& p_;
    QTextDocument* doc_;
    QTextCursor cur_;
    bool first_ = true;
    int images_ = 0;
    // Lists that later paragraphs can still join, by key; the document owns the objects.
    QHash<QString, QTextList*> lists_;
};

} // namespace

void RtfToDocument(const QString& rtf, QTextDocument* doc) {
    if (!doc) return;
    if (!IsRtf(rtf)) {
        doc->setPlainText(rtf);
        return;
    }
    doc->clear();
    Parser parser(rtf);
    DocumentBuilder builder(parser, doc);
    // The handler has to be in place before parse(), which hands over the paragraphs through it.
    parser.onParagraph = [&](Paragraph& p) { builder.paragraph(p); };
    parser.parse();
}

QString RtfToPlainText(const QString& rtf) {
    if (!IsRtf(rtf)) return rtf;
    Parser parser(rtf);
    QString out;
    bool first = true;
    parser.onParagraph = [&](Paragraph& p) {
        // The break goes before each paragraph but the first, so the text does not end in an extra
        // one.
        if (!first) out.append(u'\n');
        first = false;
        for (const Run& r : p.runs)
            if (r.image.isNull()) out.append(r.text);
    };
    parser.parse();
    out.replace(QChar(0x2028), u'\n');
    return out;
}

} // namespace office
