#include "platform/office/Rtf.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>

#include <functional>
#include <string_view>
#include <unordered_map>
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

// The control words the reader knows, looked up once per word in a hash table.
enum class K : unsigned char {
    Unknown, Skipped, Shown, Bin, FontTbl, ColorTbl, ListTable, ListOverrideTable, Pict, PnText, Pn,
    F, FRoman, FSwiss, FModern, FScript, FDecor, FCharset, U, Uc, Deff, Red, Green, Blue,
    List, ListLevel, LevelNfc, ListId, ListOverride, Ls, Ilvl,
    PnLvlBlt, PnLvlBody, PnLvl, PnDec, PnLcLtr, PnUcLtr, PnLcRm, PnUcRm,
    PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
    Par, Row, Line, Tab, EmDash, EnDash, EmSpace, EnSpace, QmSpace, Bullet, LQuote, RQuote,
    LDblQuote, RDblQuote, Zwj, Zwnj,
    Plain, B, I, Ul, UlNone, Strike, V, Fs, Cf, Cb, Super, Sub, NoSuperSub,
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tqr, Tqc, Tqdec, Tx,
};

K keyOf(QStringView w) {
    static const std::unordered_map<std::u16string_view, K> table = [] {
        std::unordered_map<std::u16string_view, K> m;
        // Destinations whose content is never shown.
        for (const char16_t* s :
             {u"stylesheet", u"info", u"header", u"headerl", u"headerr", u"headerf", u"footer", u"footerl",
              u"footerr", u"footerf", u"footnote", u"annotation", u"atnid", u"atnauthor", u"xe", u"tc", u"txe",
              u"rxe", u"fldinst", u"themedata", u"colorschememapping", u"latentstyles", u"datastore", u"xmlnstbl",
              u"rsidtbl", u"listpicture", u"pgdsctbl", u"revtbl", u"filetbl", u"nonshppict", u"objdata",
              u"objclass", u"objname", u"pnseclvl", u"generator", u"shpinst", u"shprslt", u"sp", u"sn", u"sv",
              u"mmathPr", u"template", u"docvar", u"fchars", u"lchars", u"bkmkstart", u"bkmkend", u"protusertbl",
              u"userprops", u"author", u"operator", u"title", u"subject", u"keywords", u"comment", u"doccomm",
              u"company", u"category", u"manager", u"hlinkbase", u"wgrffmtfilter", u"pntxtb", u"pntxta", u"falt",
              u"panose", u"ftnsep", u"ftnsepc", u"ftncn", u"aftnsep", u"aftnsepc", u"aftncn", u"passwordhash",
              u"defchp", u"defpap", u"blipuid"})
            m.emplace(s, K::Skipped);
        // Groups whose content is the text to show.
        for (const char16_t* s : {u"fldrslt", u"field", u"shppict", u"result", u"object", u"shp", u"upr", u"ud"})
            m.emplace(s, K::Shown);
        const std::pair<const char16_t*, K> words[] = {
            {u"bin", K::Bin}, {u"fonttbl", K::FontTbl}, {u"colortbl", K::ColorTbl}, {u"listtable", K::ListTable},
            {u"listoverridetable", K::ListOverrideTable}, {u"pict", K::Pict}, {u"pntext", K::PnText},
            {u"listtext", K::PnText}, {u"pn", K::Pn}, {u"f", K::F}, {u"froman", K::FRoman}, {u"fswiss", K::FSwiss},
            {u"fmodern", K::FModern}, {u"fscript", K::FScript}, {u"fdecor", K::FDecor}, {u"fcharset", K::FCharset},
            {u"u", K::U}, {u"uc", K::Uc}, {u"deff", K::Deff}, {u"red", K::Red}, {u"green", K::Green},
            {u"blue", K::Blue}, {u"list", K::List}, {u"listlevel", K::ListLevel}, {u"levelnfc", K::LevelNfc},
            {u"levelnfcn", K::LevelNfc}, {u"listid", K::ListId}, {u"listoverride", K::ListOverride}, {u"ls", K::Ls},
            {u"ilvl", K::Ilvl}, {u"pnlvlblt", K::PnLvlBlt}, {u"pnlvlbody", K::PnLvlBody}, {u"pnlvl", K::PnLvl},
            {u"pndec", K::PnDec}, {u"pnord", K::PnDec}, {u"pncard", K::PnDec}, {u"pnlcltr", K::PnLcLtr},
            {u"pnucltr", K::PnUcLtr}, {u"pnlcrm", K::PnLcRm}, {u"pnucrm", K::PnUcRm}, {u"pngblip", K::PngBlip},
            {u"jpegblip", K::JpegBlip}, {u"emfblip", K::OtherBlip}, {u"wmetafile", K::OtherBlip},
            {u"dibitmap", K::OtherBlip}, {u"wbitmap", K::OtherBlip}, {u"macpict", K::OtherBlip},
            {u"pmmetafile", K::OtherBlip}, {u"picw", K::PicW}, {u"pich", K::PicH}, {u"picwgoal", K::PicWGoal},
            {u"pichgoal", K::PicHGoal}, {u"picscalex", K::PicScaleX}, {u"picscaley", K::PicScaleY},
            {u"par", K::Par}, {u"row", K::Row}, {u"nestrow", K::Row}, {u"line", K::Line}, {u"tab", K::Tab},
            {u"cell", K::Tab}, {u"nestcell", K::Tab}, {u"emdash", K::EmDash}, {u"endash", K::EnDash},
            {u"emspace", K::EmSpace}, {u"enspace", K::EnSpace}, {u"qmspace", K::QmSpace}, {u"bullet", K::Bullet},
            {u"lquote", K::LQuote}, {u"rquote", K::RQuote}, {u"ldblquote", K::LDblQuote},
            {u"rdblquote", K::RDblQuote}, {u"zwj", K::Zwj}, {u"zwnj", K::Zwnj}, {u"plain", K::Plain}, {u"b", K::B},
            {u"i", K::I}, {u"ul", K::Ul}, {u"ulnone", K::UlNone}, {u"strike", K::Strike}, {u"striked", K::Strike}, {u"v", K::V},
            {u"fs", K::Fs}, {u"cf", K::Cf}, {u"cb", K::Cb}, {u"chcbpat", K::Cb}, {u"highlight", K::Cb},
            {u"super", K::Super}, {u"sub", K::Sub}, {u"nosupersub", K::NoSuperSub}, {u"pard", K::Pard},
            {u"ql", K::Ql}, {u"qc", K::Qc}, {u"qr", K::Qr}, {u"qj", K::Qj}, {u"qd", K::Qj}, {u"li", K::Li},
            {u"lin", K::Li}, {u"ri", K::Ri}, {u"rin", K::Ri}, {u"fi", K::Fi}, {u"sb", K::Sb}, {u"sa", K::Sa},
            {u"sl", K::Sl}, {u"slmult", K::SlMult}, {u"tqr", K::Tqr}, {u"tqc", K::Tqc}, {u"tqdec", K::Tqdec},
            {u"tx", K::Tx}, {u"tb", K::Tx}};
        for (const auto& [s, k] : words) m.emplace(s, k);
        return m;
    }();
    const auto it = table.find(std::u16string_view(w.utf16(), size_t(w.size())));
    if (it != table.end()) return it->second;
    // Every underline style (\uld, \uldb, \ulwave, ...) underlines; \ulc is the underline colour.
    if (w.size() > 2 && w.startsWith(u"ul") && w != u"ulc") return K::Ul;
    return K::Unknown;
}

void Parser::word(QStringView w, bool hasParam, int param) {
    const bool starred = star_;
    star_ = false;
    Group& gr = g();
    const bool on = !hasParam || param != 0;
    const K k = keyOf(w);

    if (k == K::Bin) {
        binSkip_ = qMax(0, param);
        return;
    }
    if (gr.dest == Dest::Skip) return;

    // A control word in the fall-back text of \uN counts as one skipped character.
    if (ucSkip_ > 0 && k != K::U) {
        --ucSkip_;
        return;
    }
    const QChar unicodeChar(char16_t(param < 0 ? param + 65536 : param));

    // Destinations.
    switch (k) {
    case K::FontTbl: gr.dest = Dest::FontTable; return;
    case K::ColorTbl: gr.dest = Dest::ColorTable; red_ = green_ = blue_ = -1; return;
    case K::ListTable: gr.dest = Dest::ListTable; return;
    case K::ListOverrideTable: gr.dest = Dest::ListOverrideTable; return;
    case K::Pict:
        gr.dest = Dest::Pict;
        pictHex_.clear();
        pictBin_.clear();
        pictType_.clear();
        picw_ = pich_ = picwGoal_ = pichGoal_ = 0;
        scaleX_ = scaleY_ = 100;
        return;
    case K::PnText:
        if (gr.dest == Dest::Text) {
            gr.dest = Dest::ListText;
            cur_.hasListText = true;
        } else {
            gr.dest = Dest::Skip;
        }
        return;
    case K::Pn:
        gr.dest = gr.dest == Dest::Text ? Dest::Pn : Dest::Skip;
        gr.para.pn = ListKind::None;
        gr.para.pnLevel = 0;
        return;
    case K::Skipped: gr.dest = Dest::Skip; return;
    case K::Shown: return; // the group's content is the text to show
    default: break;
    }
    if (starred && gr.dest != Dest::Pn && gr.dest != Dest::ListTable && gr.dest != Dest::ListOverrideTable &&
        gr.dest != Dest::Pict) {
        gr.dest = Dest::Skip; // an ignorable destination we do not read
        return;
    }

    switch (gr.dest) {
    case Dest::FontTable:
        switch (k) {
        case K::F:
            if (fontId_ >= 0 && !font_.name.trimmed().isEmpty()) commitFont();
            fontId_ = param;
            font_ = Font{};
            break;
        case K::FRoman: font_.hint = QFont::Serif; break;
        case K::FSwiss: font_.hint = QFont::SansSerif; break;
        case K::FModern: font_.hint = QFont::TypeWriter; break;
        case K::FScript: font_.hint = QFont::Cursive; break;
        case K::FDecor: font_.hint = QFont::Decorative; break;
        case K::FCharset: font_.charset = param; break;
        case K::U: character(unicodeChar); ucSkip_ = gr.uc; break;
        default: break;
        }
        return;
    case Dest::ColorTable:
        if (k == K::Red) red_ = param;
        else if (k == K::Green) green_ = param;
        else if (k == K::Blue) blue_ = param;
        return;
    case Dest::ListTable:
        if (k == K::List) listKinds_.clear();
        else if (k == K::ListLevel) listKinds_.append(ListKind::Decimal);
        else if (k == K::LevelNfc && !listKinds_.isEmpty()) listKinds_.last() = kindFromNfc(param);
        else if (k == K::ListId) listLevels.insert(param, listKinds_);
        return;
    case Dest::ListOverrideTable:
        if (k == K::ListOverride) overrideListId_ = 0;
        else if (k == K::ListId) overrideListId_ = param;
        else if (k == K::Ls) overrides.insert(param, overrideListId_);
        return;
    case Dest::Pn:
        switch (k) {
        case K::PnLvlBlt: gr.para.pn = ListKind::Bullet; break;
        case K::PnLvlBody: if (gr.para.pn == ListKind::None) gr.para.pn = ListKind::Decimal; break;
        case K::PnLvl:
            gr.para.pnLevel = param;
            if (gr.para.pn == ListKind::None) gr.para.pn = ListKind::Decimal;
            break;
        case K::PnDec: if (gr.para.pn != ListKind::Bullet) gr.para.pn = ListKind::Decimal; break;
        case K::PnLcLtr: gr.para.pn = ListKind::LowerAlpha; break;
        case K::PnUcLtr: gr.para.pn = ListKind::UpperAlpha; break;
        case K::PnLcRm: gr.para.pn = ListKind::LowerRoman; break;
        case K::PnUcRm: gr.para.pn = ListKind::UpperRoman; break;
        default: break;
        }
        return;
    case Dest::Pict:
        switch (k) {
        case K::PngBlip: pictType_ = "png"; break;
        case K::JpegBlip: pictType_ = "jpeg"; break;
        case K::OtherBlip: pictType_ = "other"; break;
        case K::PicW: picw_ = param; break;
        case K::PicH: pich_ = param; break;
        case K::PicWGoal: picwGoal_ = param; break;
        case K::PicHGoal: pichGoal_ = param; break;
        case K::PicScaleX: scaleX_ = param > 0 ? param : 100; break;
        case K::PicScaleY: scaleY_ = param > 0 ? param : 100; break;
        default: break;
        }
        return;
    case Dest::ListText:
        if (k == K::Tab) character(u'\t');
        else if (k == K::U) { character(unicodeChar); ucSkip_ = gr.uc; }
        else if (k == K::Bullet) character(QChar(0x2022));
        return;
    case Dest::Skip:
        return;
    case Dest::Text:
        break;
    }

    CharState& ch = gr.ch;
    ParaState& pa = gr.para;
    switch (k) {
    // Document properties.
    case K::Deff: deff = param; return;
    case K::Uc: gr.uc = qMax(0, param); return;
    case K::U:
        character(unicodeChar);
        ucSkip_ = gr.uc;
        return;
    // Characters and breaks.
    case K::Par: endParagraph(); return;
    case K::Row: endParagraph(true); return;
    case K::Line: character(QChar(0x2028)); return;
    case K::Tab: character(u'\t'); return;
    case K::EmDash: character(QChar(0x2014)); return;
    case K::EnDash: character(QChar(0x2013)); return;
    case K::EmSpace: character(QChar(0x2003)); return;
    case K::EnSpace: character(QChar(0x2002)); return;
    case K::QmSpace: character(QChar(0x2005)); return;
    case K::Bullet: character(QChar(0x2022)); return;
    case K::LQuote: character(QChar(0x2018)); return;
    case K::RQuote: character(QChar(0x2019)); return;
    case K::LDblQuote: character(QChar(0x201C)); return;
    case K::RDblQuote: character(QChar(0x201D)); return;
    case K::Zwj: character(QChar(0x200D)); return;
    case K::Zwnj: character(QChar(0x200C)); return;
    // Character formatting.
    case K::Plain: ch = CharState{}; return;
    case K::B: ch.bold = on; return;
    case K::I: ch.italic = on; return;
    case K::Ul: ch.underline = on; return;
    case K::UlNone: ch.underline = false; return;
    case K::Strike: ch.strike = on; return;
    case K::V: ch.hidden = on; return;
    case K::F: ch.font = param; return;
    case K::Fs: if (param > 0) ch.halfPoints = param; return;
    case K::Cf: ch.fg = qMax(0, param); return;
    case K::Cb: ch.bg = qMax(0, param); return;
    case K::Super: ch.vert = 1; return;
    case K::Sub: ch.vert = -1; return;
    case K::NoSuperSub: ch.vert = 0; return;
    // Paragraph formatting.
    case K::Pard: pa = ParaState{}; return;
    case K::Ql: pa.align = 0; return;
    case K::Qc: pa.align = 1; return;
    case K::Qr: pa.align = 2; return;
    case K::Qj: pa.align = 3; return;
    case K::Li: pa.li = param; return;
    case K::Ri: pa.ri = param; return;
    case K::Fi: pa.fi = param; return;
    case K::Sb: pa.sb = param; return;
    case K::Sa: pa.sa = param; return;
    case K::Sl: pa.sl = param; return;
    case K::SlMult: pa.slmult = on; return;
    case K::Tqr: pa.nextTabType = QTextOption::RightTab; return;
    case K::Tqc: pa.nextTabType = QTextOption::CenterTab; return;
    case K::Tqdec: pa.nextTabType = QTextOption::DelimiterTab; return;
    case K::Tx: {
        QTextOption::Tab tab(param / 15.0, pa.nextTabType);
        if (pa.nextTabType == QTextOption::DelimiterTab) tab.delimiter = u',';
        pa.tabs.append(tab);
        pa.nextTabType = QTextOption::LeftTab;
        return;
    }
    case K::Ls: pa.ls = param; return;
    case K::Ilvl: pa.ilvl = qBound(0, param, 8); return;
    default: return;
    }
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

QMimeData* SelectionToMimeData(const QTextCursor& cursor) {
    auto* mime = new QMimeData;
    if (!cursor.hasSelection()) return mime;
    QString plain = cursor.selection().toPlainText();
    mime->setText(plain);
    const QByteArray rtf = RtfToBytes(SelectionToRtf(cursor));
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    return mime;
}

QTextDocumentFragment RtfToFragment(const QString& rtf) {
    QTextDocument doc;
    RtfToDocument(rtf, &doc);
    return QTextDocumentFragment(&doc);
}

} // namespace office
