#include "platform/office/Rtf.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>

#include <functional>
#include <vector>

namespace office {

// ---------------------------------------------------------------------------------------------
// Windows-1252

namespace {

// 0x80..0x9F; the five bytes the code page leaves undefined map to the same C1 code point, as
// Windows itself converts them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QChar FromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return QChar(kCp1252High[byte - 0x80]);
    return QChar(char16_t(byte));
}

int ToCp1252(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u) return 0x80 + i;
    return -1;
}

bool IsRtf(const QString& text) {
    int i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    return QStringView(text).mid(i, 5) == u"{\\rtf";
}

QString RtfFromBytes(const QByteArray& bytes) {
    // Latin-1 keeps one character per byte (so \bin data stays intact); the parser reads stray
    // 0x80..0x9F as the Windows-1252 letters they are.
    return QString::fromLatin1(bytes);
}

QByteArray RtfToBytes(const QString& rtf) {
    QByteArray out;
    out.reserve(rtf.size());
    for (QChar c : rtf) {
        const int b = ToCp1252(c);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

ListKind kindFromNfc(int nfc) {
    switch (nfc) {
    case 0: return ListKind::Decimal;
    case 1: return ListKind::UpperRoman;
    case 2: return ListKind::LowerRoman;
    case 3: return ListKind::UpperAlpha;
    case 4: return ListKind::LowerAlpha;
    case 23: return ListKind::Bullet;
    case 255: return ListKind::None;
    default: return ListKind::Decimal;
    }
}

// The list a paragraph belongs to when only its rendered bullet text is known.
ListKind kindFromListText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return ListKind::Bullet;
    if (t.at(0).isDigit()) return ListKind::Decimal;
    if (t.size() <= 3 && t.at(0).isLetter() && (t.endsWith(u'.') || t.endsWith(u')')))
        return t.at(0).isLower() ? ListKind::LowerAlpha : ListKind::UpperAlpha;
    return ListKind::Bullet;
}

struct CharState {
    int font = -1; // font table number; -1: the default font
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int fg = 0, bg = 0; // colour table indexes; 0 is the automatic colour
    int vert = 0;       // 1 superscript, -1 subscript
    bool operator==(const CharState&) const = default;
};

struct ParaState {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    int ls = 0, ilvl = 0;
    ListKind pn = ListKind::None;
    int pnLevel = 0;
};

enum class Dest { Text, Skip, FontTable, ColorTable, ListTable, ListOverrideTable, Pn, ListText, Pict };

struct Group {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct Font {
    QString name;
    QFont::StyleHint hint = QFont::AnyStyle;
    int charset = 0;
};

struct Run {
    QString text;
    CharState ch;
    QImage image;
    double widthPx = 0, heightPx = 0;
};

struct Paragraph {
    ParaState para;
    CharState endCh;
    std::vector<Run> runs;
    QString listText;
    bool hasListText = false;
};

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

class Parser {
public:
    explicit Parser(const QString& src) : src_(src) {}

    std::function<void(Paragraph&)> onParagraph;

    QHash<int, Font> fonts;
    QList<QColor> colours; // index 0: automatic
    int deff = 0;
    QHash<int, QList<ListKind>> listLevels; // list id -> kinds by level
    QHash<int, int> overrides;              // \ls number -> list id

    void parse();

private:
    Group& g() { return stack_.back(); }
    void pushGroup();
    void popGroup();
    int controlWord(int i);
    void word(QStringView w, bool hasParam, int param);
    void character(QChar c);
    void byte(unsigned char b);
    void endParagraph(bool stripTrailingTab = false);
    void finishPicture(const Group& pict);
    void commitFont();

    const QString& src_;
    std::vector<Group> stack_;
    bool star_ = false;
    int ucSkip_ = 0;
    int binSkip_ = 0;
    bool started_ = false;
    bool finished_ = false;

    Paragraph cur_;
    int paragraphs_ = 0;

    // font table entry being read
    int fontId_ = -1;
    Font font_;
    // colour table entry being read
    int red_ = -1, green_ = -1, blue_ = -1;
    // list table entry being read
    QList<ListKind> listKinds_;
    int overrideListId_ = 0;
    // picture being read
    QByteArray pictHex_;
    QByteArray pictBin_;
    QByteArray pictType_;
    int picw_ = 0, pich_ = 0, picwGoal_ = 0, pichGoal_ = 0, scaleX_ = 100, scaleY_ = 100;
};

void Parser::parse() {
    stack_.clear();
    stack_.push_back(Group{});
    const int n = src_.size();
    int i = 0;
    while (i < n && !finished_) {
        const QChar c = src_.at(i);
        if (binSkip_ > 0) { // raw bytes of \binN
            const int take = qMin(binSkip_, n - i);
            if (g().dest == Dest::Pict) pictBin_.append(src_.mid(i, take).toLatin1());
            binSkip_ -= take;
            i += take;
            continue;
        }
        switch (c.unicode()) {
        case '{':
            pushGroup();
            ++i;
            break;
        case '}':
            popGroup();
            ++i;
            break;
        case '\\':
            i = controlWord(i);
            break;
        case '\r':
        case '\n':
            ++i;
            break;
        default: {
            const char16_t u = c.unicode();
            star_ = false;
            if (u >= 0x80 && u <= 0x9F)
                character(FromCp1252(static_cast<unsigned char>(u)));
            else
                character(c);
            ++i;
        }
        }
    }
    if (!cur_.runs.empty() || cur_.hasListText) endParagraph();
}

void Parser::pushGroup() {
    star_ = false;
    ucSkip_ = 0;
    started_ = true;
    if (stack_.size() > 4000) { // absurd nesting: read no deeper, never overflow anything
        Group skip = g();
        skip.dest = Dest::Skip;
        stack_.push_back(skip);
        return;
    }
    stack_.push_back(g());
}

void Parser::popGroup() {
    star_ = false;
    ucSkip_ = 0;
    if (stack_.size() <= 1) return; // a stray closing brace
    const Group closed = stack_.back();
    stack_.pop_back();
    Group& parent = g();
    switch (closed.dest) {
    case Dest::FontTable:
        if (parent.dest != Dest::FontTable || !font_.name.trimmed().isEmpty()) commitFont();
        break;
    case Dest::Pn:
        if (parent.dest != Dest::Pn) {
            parent.para.pn = closed.para.pn;
            parent.para.pnLevel = closed.para.pnLevel;
        }
        break;
    case Dest::Pict:
        if (parent.dest != Dest::Pict) finishPicture(closed);
        break;
    default:
        break;
    }
    if (stack_.size() == 1 && started_) finished_ = true; // the document's own group closed
}

int Parser::controlWord(int i) {
    const int n = src_.size();
    if (i + 1 >= n) return n;
    const QChar c = src_.at(i + 1);
    if (isAsciiLetter(c)) {
        int j = i + 1;
        while (j < n && isAsciiLetter(src_.at(j)) && j - i <= 32) ++j;
        const QStringView w = QStringView(src_).mid(i + 1, j - i - 1);
        bool hasParam = false;
        qint64 param = 0;
        if (j < n && (src_.at(j) == u'-' || isAsciiDigit(src_.at(j)))) {
            const bool neg = src_.at(j) == u'-';
            if (neg) ++j;
            int digits = 0;
            while (j < n && isAsciiDigit(src_.at(j))) {
                if (digits < 10) param = param * 10 + (src_.at(j).unicode() - '0');
                ++digits;
                ++j;
            }
            hasParam = true;
            param = qBound(qint64(-2147483647), neg ? -param : param, qint64(2147483647));
        }
        if (j < n && src_.at(j) == u' ') ++j;
        word(w, hasParam, int(param));
        return j;
    }
    switch (c.unicode()) {
    case '\'': {
        const int hi = i + 2 < n ? hexValue(src_.at(i + 2)) : -1;
        const int lo = i + 3 < n ? hexValue(src_.at(i + 3)) : -1;
        if (hi < 0 || lo < 0) return i + 2;
        star_ = false;
        byte(static_cast<unsigned char>(hi * 16 + lo));
        return i + 4;
    }
    case '\\':
    case '{':
    case '}':
        star_ = false;
        character(c);
        return i + 2;
    case '~':
        character(QChar(0x00A0));
        return i + 2;
    case '-':
        character(QChar(0x00AD));
        return i + 2;
    case '_':
        character(QChar(0x2011));
        return i + 2;
    case '*':
        star_ = true;
        return i + 2;
    case '\r':
    case '\n':
        word(u"par", false, 0);
        return i + 2;
    default:
        return i + 2;
    }
}

void Parser::commitFont() {
    if (fontId_ >= 0) {
        QString name = font_.name.trimmed();
        if (name.endsWith(u';')) name.chop(1);
        font_.name = name.trimmed();
        if (!fonts.contains(fontId_)) fonts.insert(fontId_, font_);
    }
    fontId_ = -1;
    font_ = Font{};
}

void Parser::byte(unsigned char b) {
    // A Symbol-font bullet is the one Symbol letter that matters in running text.
    if (g().dest == Dest::Text && b == 0xB7) {
        const int f = g().ch.font < 0 ? deff : g().ch.font;
        if (fonts.value(f).charset == 2) {
            character(QChar(0x2022));
            return;
        }
    }
    character(FromCp1252(b));
}

void Parser::character(QChar c) {
    if (ucSkip_ > 0) {
        --ucSkip_;
        return;
    }
    Group& gr = g();
    switch (gr.dest) {
    case Dest::Text: {
        if (gr.ch.hidden) return;
        if (!cur_.runs.empty() && cur_.runs.back().image.isNull() && cur_.runs.back().ch == gr.ch)
            cur_.runs.back().text.append(c);
        else
            cur_.runs.push_back(Run{QString(c), gr.ch, {}, 0, 0});
        break;
    }
    case Dest::FontTable:
        if (c == u';')
            commitFont();
        else
            font_.name.append(c);
        break;
    case Dest::ColorTable:
        if (c == u';') {
            if (red_ < 0 && green_ < 0 && blue_ < 0)
                colours.append(QColor());
            else
                colours.append(QColor(qBound(0, red_, 255), qBound(0, green_, 255), qBound(0, blue_, 255)));
            red_ = green_ = blue_ = -1;
        }
        break;
    case Dest::ListText:
        cur_.listText.append(c);
        cur_.hasListText = true;
        break;
    case Dest::Pict:
        if (hexValue(c) >= 0) pictHex_.append(char(c.unicode()));
        break;
    default:
        break;
    }
}

void Parser::endParagraph(bool stripTrailingTab) {
    cur_.para = g().para;
    cur_.endCh = g().ch;
    if (stripTrailingTab && !cur_.runs.empty() && cur_.runs.back().text.endsWith(u'\t')) {
        cur_.runs.back().text.chop(1);
        if (cur_.runs.back().text.isEmpty() && cur_.runs.back().image.isNull()) cur_.runs.pop_back();
    }
    if (onParagraph) onParagraph(cur_);
    cur_ = Paragraph{};
    ++paragraphs_;
}

void Parser::finishPicture(const Group& pict) {
    Q_UNUSED(pict);
    if (pictType_ == "png" || pictType_ == "jpeg") {
        const QByteArray data = pictBin_.isEmpty() ? QByteArray::fromHex(pictHex_) : pictBin_;
        QImage img = QImage::fromData(data);
        if (!img.isNull()) {
            double w = picwGoal_ > 0 ? picwGoal_ / 15.0 : img.width();
            double h = pichGoal_ > 0 ? pichGoal_ / 15.0 : img.height();
            w = w * scaleX_ / 100.0;
            h = h * scaleY_ / 100.0;
            Run r;
            r.ch = g().ch;
            r.image = img;
            r.widthPx = w;
            r.heightPx = h;
            if (g().dest == Dest::Text) cur_.runs.push_back(std::move(r));
        }
    }
    pictHex_.clear();
    pictBin_.clear();
    pictType_.clear();
    picw_ = pich_ = picwGoal_ = pichGoal_ = 0;
    scaleX_ = scaleY_ = 100;
}

// Destinations whose content is never shown.
bool isSkippedDestination(QStringView w) {
    static const char16_t* const kSkipped[] = {
        u"stylesheet", u"info", u"header", u"headerl", u"headerr", u"headerf", u"footer",
        u"footerl", u"footerr", u"footerf", u"footnote", u"annotation", u"atnid", u"atnauthor",
        u"xe", u"tc", u"txe", u"rxe", u"fldinst", u"themedata", u"colorschememapping",
        u"latentstyles", u"datastore", u"xmlnstbl", u"rsidtbl", u"listpicture", u"pgdsctbl",
        u"revtbl", u"filetbl", u"nonshppict", u"objdata", u"objclass", u"objname", u"pnseclvl",
        u"generator", u"shpinst", u"shprslt", u"sp", u"sn", u"sv", u"mmathPr", u"template",
        u"docvar", u"fchars", u"lchars", u"bkmkstart", u"bkmkend", u"protusertbl", u"userprops",
        u"author", u"operator", u"title", u"subject", u"keywords", u"comment", u"doccomm",
        u"company", u"category", u"manager", u"hlinkbase", u"wgrffmtfilter", u"pntxtb",
        u"pntxta", u"falt", u"panose", u"ftnsep", u"ftnsepc", u"ftncn", u"aftnsep", u"aftnsepc",
        u"aftncn", u"passwordhash", u"defchp", u"defpap", u"blipuid"};
    for (const char16_t* s : kSkipped)
        if (w == QStringView(s)) return true;
    return false;
}

void Parser::word(QStringView w, bool hasParam, int param) {
    const bool starred = star_;
    star_ = false;
    Group& gr = g();
    const bool on = !hasParam || param != 0;

    if (w == u"bin") {
        binSkip_ = qMax(0, param);
        return;
    }
    if (gr.dest == Dest::Skip) return;

    // A control word in the fall-back text of \uN counts as one skipped character.
    if (ucSkip_ > 0 && w != u"u") {
        --ucSkip_;
        return;
    }

    // Destinations.
    if (w == u"fonttbl") { gr.dest = Dest::FontTable; return; }
    if (w == u"colortbl") { gr.dest = Dest::ColorTable; red_ = green_ = blue_ = -1; return; }
    if (w == u"listtable") { gr.dest = Dest::ListTable; return; }
    if (w == u"listoverridetable") { gr.dest = Dest::ListOverrideTable; return; }
    if (w == u"pict") {
        gr.dest = Dest::Pict;
        pictHex_.clear();
        pictBin_.clear();
        pictType_.clear();
        picw_ = pich_ = picwGoal_ = pichGoal_ = 0;
        scaleX_ = scaleY_ = 100;
        return;
    }
    if (w == u"pntext" || w == u"listtext") {
        if (gr.dest == Dest::Text) {
            gr.dest = Dest::ListText;
            cur_.hasListText = true;
        } else {
            gr.dest = Dest::Skip;
        }
        return;
    }
    if (w == u"pn") {
        gr.dest = gr.dest == Dest::Text ? Dest::Pn : Dest::Skip;
        gr.para.pn = ListKind::None;
        gr.para.pnLevel = 0;
        return;
    }
    if (isSkippedDestination(w)) { gr.dest = Dest::Skip; return; }
    if (w == u"fldrslt" || w == u"field" || w == u"shppict" || w == u"result" || w == u"object" ||
        w == u"shp" || w == u"upr" || w == u"ud") {
        return; // their content is the text to show
    }
    if (starred && gr.dest != Dest::Pn && gr.dest != Dest::ListTable && gr.dest != Dest::ListOverrideTable &&
        gr.dest != Dest::Pict) {
        gr.dest = Dest::Skip; // an ignorable destination we do not read
        return;
    }

    switch (gr.dest) {
    case Dest::FontTable:
        if (w == u"f") {
            if (fontId_ >= 0 && !font_.name.trimmed().isEmpty()) commitFont();
            fontId_ = param;
            font_ = Font{};
        } else if (w == u"froman") font_.hint = QFont::Serif;
        else if (w == u"fswiss") font_.hint = QFont::SansSerif;
        else if (w == u"fmodern") font_.hint = QFont::TypeWriter;
        else if (w == u"fscript") font_.hint = QFont::Cursive;
        else if (w == u"fdecor") font_.hint = QFont::Decorative;
        else if (w == u"fcharset") font_.charset = param;
        else if (w == u"u") { character(QChar(char16_t(param < 0 ? param + 65536 : param))); ucSkip_ = gr.uc; }
        return;
    case Dest::ColorTable:
        if (w == u"red") red_ = param;
        else if (w == u"green") green_ = param;
        else if (w == u"blue") blue_ = param;
        return;
    case Dest::ListTable:
        if (w == u"list") listKinds_.clear();
        else if (w == u"listlevel") listKinds_.append(ListKind::Decimal);
        else if ((w == u"levelnfc" || w == u"levelnfcn") && !listKinds_.isEmpty()) listKinds_.last() = kindFromNfc(param);
        else if (w == u"listid") listLevels.insert(param, listKinds_);
        return;
    case Dest::ListOverrideTable:
        if (w == u"listoverride") overrideListId_ = 0;
        else if (w == u"listid") overrideListId_ = param;
        else if (w == u"ls") overrides.insert(param, overrideListId_);
        return;
    case Dest::Pn:
        if (w == u"pnlvlblt") gr.para.pn = ListKind::Bullet;
        else if (w == u"pnlvlbody") { if (gr.para.pn == ListKind::None) gr.para.pn = ListKind::Decimal; }
        else if (w == u"pnlvl") { gr.para.pnLevel = param; if (gr.para.pn == ListKind::None) gr.para.pn = ListKind::Decimal; }
        else if (w == u"pndec" || w == u"pnord" || w == u"pncard") { if (gr.para.pn != ListKind::Bullet) gr.para.pn = ListKind::Decimal; }
        else if (w == u"pnlcltr") gr.para.pn = ListKind::LowerAlpha;
        else if (w == u"pnucltr") gr.para.pn = ListKind::UpperAlpha;
        else if (w == u"pnlcrm") gr.para.pn = ListKind::LowerRoman;
        else if (w == u"pnucrm") gr.para.pn = ListKind::UpperRoman;
        return;
    case Dest::Pict:
        if (w == u"pngblip") pictType_ = "png";
        else if (w == u"jpegblip") pictType_ = "jpeg";
        else if (w == u"emfblip" || w == u"wmetafile" || w == u"dibitmap" || w == u"wbitmap" || w == u"macpict" || w == u"pmmetafile")
            pictType_ = "other";
        else if (w == u"picw") picw_ = param;
        else if (w == u"pich") pich_ = param;
        else if (w == u"picwgoal") picwGoal_ = param;
        else if (w == u"pichgoal") pichGoal_ = param;
        else if (w == u"picscalex") scaleX_ = param > 0 ? param : 100;
        else if (w == u"picscaley") scaleY_ = param > 0 ? param : 100;
        return;
    case Dest::ListText:
        if (w == u"tab") character(u'\t');
        else if (w == u"u") { character(QChar(char16_t(param < 0 ? param + 65536 : param))); ucSkip_ = gr.uc; }
        else if (w == u"bullet") character(QChar(0x2022));
        return;
    case Dest::Skip:
        return;
    case Dest::Text:
        break;
    }

    // Document properties.
    if (w == u"deff") { deff = param; stack_.front().ch.font = -1; return; }
    if (w == u"uc") { gr.uc = qMax(0, param); return; }
    if (w == u"u") {
        character(QChar(char16_t(param < 0 ? param + 65536 : param)));
        ucSkip_ = gr.uc;
        return;
    }

    CharState& ch = gr.ch;
    ParaState& pa = gr.para;

    // Characters and breaks.
    if (w == u"par") { endParagraph(); return; }
    if (w == u"row" || w == u"nestrow") { endParagraph(true); return; }
    if (w == u"line") { character(QChar(0x2028)); return; }
    if (w == u"tab" || w == u"cell" || w == u"nestcell") { character(u'\t'); return; }
    if (w == u"emdash") { character(QChar(0x2014)); return; }
    if (w == u"endash") { character(QChar(0x2013)); return; }
    if (w == u"emspace") { character(QChar(0x2003)); return; }
    if (w == u"enspace") { character(QChar(0x2002)); return; }
    if (w == u"qmspace") { character(QChar(0x2005)); return; }
    if (w == u"bullet") { character(QChar(0x2022)); return; }
    if (w == u"lquote") { character(QChar(0x2018)); return; }
    if (w == u"rquote") { character(QChar(0x2019)); return; }
    if (w == u"ldblquote") { character(QChar(0x201C)); return; }
    if (w == u"rdblquote") { character(QChar(0x201D)); return; }
    if (w == u"zwj") { character(QChar(0x200D)); return; }
    if (w == u"zwnj") { character(QChar(0x200C)); return; }

    // Character formatting.
    if (w == u"plain") { const int keepFont = -1; ch = CharState{}; ch.font = keepFont; return; }
    if (w == u"b") { ch.bold = on; return; }
    if (w == u"i") { ch.italic = on; return; }
    if (w == u"ulnone") { ch.underline = false; return; }
    if (w.startsWith(u"ul") && w != u"ulc" && w != u"ulldash") { ch.underline = on; return; }
    if (w == u"strike" || w == u"striked") { ch.strike = on; return; }
    if (w == u"v") { ch.hidden = on; return; }
    if (w == u"f") { ch.font = param; return; }
    if (w == u"fs") { if (param > 0) ch.halfPoints = param; return; }
    if (w == u"cf") { ch.fg = qMax(0, param); return; }
    if (w == u"cb" || w == u"chcbpat" || w == u"highlight") { ch.bg = qMax(0, param); return; }
    if (w == u"super") { ch.vert = 1; return; }
    if (w == u"sub") { ch.vert = -1; return; }
    if (w == u"nosupersub") { ch.vert = 0; return; }

    // Paragraph formatting.
    if (w == u"pard") { pa = ParaState{}; return; }
    if (w == u"ql") { pa.align = 0; return; }
    if (w == u"qc") { pa.align = 1; return; }
    if (w == u"qr") { pa.align = 2; return; }
    if (w == u"qj" || w == u"qd") { pa.align = 3; return; }
    if (w == u"li" || w == u"lin") { pa.li = param; return; }
    if (w == u"ri" || w == u"rin") { pa.ri = param; return; }
    if (w == u"fi") { pa.fi = param; return; }
    if (w == u"sb") { pa.sb = param; return; }
    if (w == u"sa") { pa.sa = param; return; }
    if (w == u"sl") { pa.sl = param; return; }
    if (w == u"slmult") { pa.slmult = on; return; }
    if (w == u"tqr") { pa.nextTabType = QTextOption::RightTab; return; }
    if (w == u"tqc") { pa.nextTabType = QTextOption::CenterTab; return; }
    if (w == u"tqdec") { pa.nextTabType = QTextOption::DelimiterTab; return; }
    if (w == u"tx" || w == u"tb") {
        QTextOption::Tab tab(param / 15.0, pa.nextTabType);
        if (pa.nextTabType == QTextOption::DelimiterTab) tab.delimiter = u',';
        pa.tabs.append(tab);
        pa.nextTabType = QTextOption::LeftTab;
        return;
    }
    if (w == u"ls") { pa.ls = param; return; }
    if (w == u"ilvl") { pa.ilvl = qBound(0, param, 8); return; }
}

// ---------------------------------------------------------------------------------------------
// Building a document from the parsed paragraphs.

QFont::StyleHint hintForName(const QString& name) {
    const QString n = name.toLower();
    if (n.contains(u"courier") || n.contains(u"mono") || n.contains(u"consolas") || n.contains(u"lucida console"))
        return QFont::TypeWriter;
    if (n.contains(u"times") || n.contains(u"georgia") || n.contains(u"garamond") || n.contains(u"serif"))
        return n.contains(u"sans") ? QFont::SansSerif : QFont::Serif;
    if (n.contains(u"arial") || n.contains(u"helvetica") || n.contains(u"verdana") || n.contains(u"tahoma") ||
        n.contains(u"calibri") || n.contains(u"segoe") || n.contains(u"sans"))
        return QFont::SansSerif;
    return QFont::AnyStyle;
}

class DocumentBuilder {
public:
    DocumentBuilder(Parser& p, QTextDocument* doc) : p_(p), doc_(doc), cur_(doc) {}

    void paragraph(Paragraph& para) {
        ListKind kind = ListKind::None;
        int level = 1;
        QString key;
        if (para.para.ls > 0) {
            const int listId = p_.overrides.value(para.para.ls, -1);
            const QList<ListKind> kinds = p_.listLevels.value(listId);
            if (para.para.ilvl < kinds.size())
                kind = kinds.at(para.para.ilvl);
            else
                kind = kindFromListText(para.listText);
            level = para.para.ilvl + 1;
            key = QStringLiteral("ls%1/%2").arg(para.para.ls).arg(para.para.ilvl);
        } else if (para.para.pn != ListKind::None) {
            kind = para.para.pn;
            level = para.para.pnLevel > 0 && para.para.pnLevel < 10 ? para.para.pnLevel
                                                                      : qMax(1, qRound(para.para.li / 720.0));
            key = QStringLiteral("pn%1/%2").arg(int(kind)).arg(level);
        } else if (para.hasListText) {
            kind = kindFromListText(para.listText);
            level = qMax(1, qRound(para.para.li / 720.0));
            key = QStringLiteral("tx%1/%2").arg(int(kind)).arg(level);
        }
        const bool inList = kind != ListKind::None;

        const QTextBlockFormat bf = blockFormat(para.para, inList);
        const QTextCharFormat endFormat = charFormat(para.endCh);
        if (first_) {
            cur_.setBlockFormat(bf);
            cur_.setBlockCharFormat(endFormat);
            first_ = false;
        } else {
            cur_.insertBlock(bf, endFormat);
        }
        for (Run& r : para.runs) {
            if (!r.image.isNull()) {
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
                if (!it.key().startsWith(u"ls"))
                    it = lists_.erase(it);
                else
                    ++it;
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
            list = cur_.createList(lf);
            lists_.insert(key, list);
        }
    }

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
        if (ch.fg > 0 && ch.fg < p_.colours.size() && p_.colours.at(ch.fg).isValid())
            f.setForeground(p_.colours.at(ch.fg));
        if (ch.bg > 0 && ch.bg < p_.colours.size() && p_.colours.at(ch.bg).isValid())
            f.setBackground(p_.colours.at(ch.bg));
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
            if (p.li) bf.setLeftMargin(p.li / 15.0);
            if (p.fi) bf.setTextIndent(p.fi / 15.0);
        }
        if (p.ri) bf.setRightMargin(p.ri / 15.0);
        if (p.sb) bf.setTopMargin(p.sb / 15.0);
        if (p.sa) bf.setBottomMargin(p.sa / 15.0);
        if (p.sl != 0) {
            if (p.slmult && p.sl > 0) {
                const double pct = p.sl * 100.0 / 240.0;
                if (qAbs(pct - 100.0) > 0.01) bf.setLineHeight(pct, QTextBlockFormat::ProportionalHeight);
            } else if (p.sl > 0) {
                bf.setLineHeight(p.sl / 15.0, QTextBlockFormat::MinimumHeight);
            } else {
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
    parser.onParagraph = [&](Paragraph& p) { builder.paragraph(p); };
    parser.parse();
}

QString RtfToPlainText(const QString& rtf) {
    if (!IsRtf(rtf)) return rtf;
    Parser parser(rtf);
    QString out;
    bool first = true;
    parser.onParagraph = [&](Paragraph& p) {
        if (!first) out.append(u'\n');
        first = false;
        for (const Run& r : p.runs)
            if (r.image.isNull()) out.append(r.text);
    };
    parser.parse();
    out.replace(QChar(0x2028), u'\n');
    return out;
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

struct WFont {
    QString name;
    QFont::StyleHint hint;
    int charset;
};

class Writer {
public:
    explicit Writer(const QTextDocument* doc) : doc_(doc) {
        const QFont def = doc->defaultFont();
        defaultFamily_ = def.family();
        defaultHalfPoints_ = def.pointSizeF() > 0 ? qRound(def.pointSizeF() * 2) : 24;
        fontIndex(defaultFamily_, def.styleHint()); // \f0: the document's default font
    }

    QString write(int from, int to) {
        QTextBlock block = doc_->findBlock(from);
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

    int fontIndex(const QString& family, QFont::StyleHint hint, int charset = 0) {
        for (int i = 0; i < fonts_.size(); ++i)
            if (fonts_[i].name.compare(family, Qt::CaseInsensitive) == 0) return i;
        if (hint == QFont::AnyStyle) hint = hintForName(family);
        fonts_.append(WFont{family, hint, charset});
        return fonts_.size() - 1;
    }

    int colourIndex(const QColor& c) {
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        const int i = colours_.indexOf(rgb);
        if (i >= 0) return i + 1;
        colours_.append(rgb);
        return colours_.size();
    }

    void word(const QString& w) {
        body_ += u'\\';
        body_ += w;
        needDelimiter_ = true;
    }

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
                if (b >= 0x80)
                    out += QStringLiteral("\\'%1").arg(b, 2, 16, QChar(u'0'));
                else if (b < 0)
                    out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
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
            case '\r': word(QStringLiteral("line")); continue;
            case 0x00A0: body_ += QStringLiteral("\\~"); needDelimiter_ = false; continue;
            case 0x00AD: body_ += QStringLiteral("\\-"); needDelimiter_ = false; continue;
            case 0x2011: body_ += QStringLiteral("\\_"); needDelimiter_ = false; continue;
            default: break;
            }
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
            needDelimiter_ = false;
        }
    }

    QString familyOf(const QTextCharFormat& f) const {
        const QVariant fams = f.property(QTextFormat::FontFamilies);
        if (fams.isValid()) {
            const QStringList l = fams.toStringList();
            if (!l.isEmpty() && !l.first().isEmpty()) return l.first();
        }
        const QString fam = f.property(QTextFormat::FontFamily).toString();
        return fam.isEmpty() ? defaultFamily_ : fam;
    }

    void charFormat(const QTextCharFormat& f) {
        const QFont::StyleHint hint = f.hasProperty(QTextFormat::FontStyleHint) ? f.fontStyleHint() : QFont::AnyStyle;
        const int font = fontIndex(familyOf(f), hint);
        const double pt = f.fontPointSize();
        const int hp = pt > 0 ? qRound(pt * 2) : defaultHalfPoints_;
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
        const double w = f.width() > 0 ? f.width() : img.width();
        const double h = f.height() > 0 ? f.height() : img.height();
        body_ += QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\r\n")
                     .arg(img.width()).arg(img.height()).arg(qRound(w * 15)).arg(qRound(h * 15));
        const QByteArray hex = png.toHex();
        for (int i = 0; i < hex.size(); i += 128) {
            body_ += QString::fromLatin1(hex.mid(i, 128));
            body_ += QStringLiteral("\r\n");
        }
        body_ += u'}';
        needDelimiter_ = false;
    }

    void paragraphFormat(const QTextBlock& block) {
        const QTextBlockFormat bf = block.blockFormat();
        word(QStringLiteral("pard"));
        QTextList* list = block.textList();
        if (list) {
            const QTextListFormat lf = list->format();
            const QTextListFormat::Style style = lf.style();
            const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                                style == QTextListFormat::ListSquare;
            const int indent = qMax(1, lf.indent());
            if (bullet) {
                const int sym = fontIndex(QStringLiteral("Symbol"), QFont::AnyStyle, 2);
                body_ += QStringLiteral("{\\pntext\\f%1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf%1\\pnindent0{\\pntxtb\\'b7}}").arg(sym);
            } else {
                QString kind = QStringLiteral("pndec");
                if (style == QTextListFormat::ListLowerAlpha) kind = QStringLiteral("pnlcltr");
                else if (style == QTextListFormat::ListUpperAlpha) kind = QStringLiteral("pnucltr");
                else if (style == QTextListFormat::ListLowerRoman) kind = QStringLiteral("pnlcrm");
                else if (style == QTextListFormat::ListUpperRoman) kind = QStringLiteral("pnucrm");
                body_ += QStringLiteral("{\\pntext\\f0 ");
                needDelimiter_ = false;
                QString item = list->itemText(block);
                appendEscaped(body_, item);
                body_ += QStringLiteral("\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\%1{\\pntxta .}}").arg(kind);
            }
            needDelimiter_ = false;
            word(QStringLiteral("fi-360"));
            word(QStringLiteral("li%1").arg(720 * indent));
        } else {
            if (qRound(bf.leftMargin() * 15)) word(QStringLiteral("li%1").arg(qRound(bf.leftMargin() * 15)));
            if (qRound(bf.textIndent() * 15)) word(QStringLiteral("fi%1").arg(qRound(bf.textIndent() * 15)));
        }
        if (qRound(bf.rightMargin() * 15)) word(QStringLiteral("ri%1").arg(qRound(bf.rightMargin() * 15)));
        if (qRound(bf.topMargin() * 15)) word(QStringLiteral("sb%1").arg(qRound(bf.topMargin() * 15)));
        if (qRound(bf.bottomMargin() * 15)) word(QStringLiteral("sa%1").arg(qRound(bf.bottomMargin() * 15)));
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            word(QStringLiteral("sl%1").arg(qRound(bf.lineHeight() * 240 / 100)));
            word(QStringLiteral("slmult1"));
            break;
        case QTextBlockFormat::MinimumHeight:
            word(QStringLiteral("sl%1").arg(qRound(bf.lineHeight() * 15)));
            word(QStringLiteral("slmult0"));
            break;
        case QTextBlockFormat::FixedHeight:
            word(QStringLiteral("sl-%1").arg(qRound(bf.lineHeight() * 15)));
            word(QStringLiteral("slmult0"));
            break;
        default:
            break;
        }
        for (const QTextOption::Tab& t : bf.tabPositions()) {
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

    void writeBlock(const QTextBlock& block, int from, int to) {
        paragraphFormat(block);
        bool wrote = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const int fs = frag.position(), fe = fs + frag.length();
            const int s = qMax(fs, from), e = qMin(fe, to);
            if (s >= e) continue;
            const QTextCharFormat cf = frag.charFormat();
            if (cf.isImageFormat()) {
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
        needDelimiter_ = false;
    }

    const QTextDocument* doc_;
    QString defaultFamily_;
    int defaultHalfPoints_ = 24;
    QList<WFont> fonts_;
    QList<QRgb> colours_;
    QString body_;
    bool needDelimiter_ = false;
    CharState st_{-1, -1, false, false, false, false, false, 0, 0, 0};
};

} // namespace

QString DocumentToRtf(const QTextDocument* doc) {
    if (!doc) return QString();
    Writer w(doc);
    return w.write(0, qMax(0, doc->characterCount() - 1));
}

QString SelectionToRtf(const QTextCursor& cursor) {
    const QTextDocument* doc = cursor.document();
    if (!doc || !cursor.hasSelection()) return QString();
    Writer w(doc);
    return w.write(cursor.selectionStart(), cursor.selectionEnd());
}

} // namespace office
