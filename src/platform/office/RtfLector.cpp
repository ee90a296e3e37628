// The RTF reader: tokens, control words, groups and destinations, into paragraphs of runs.
#include "platform/office/RtfLector.h"
#include "platform/office/Rtf.h"

#include <QByteArray>

#include <string_view>
#include <unordered_map>

namespace office::rtf {

// Turns RTF source text into paragraphs of formatted runs, collecting fonts, colours and list
// definitions on the way. parse() walks the characters once and hands braces to pushGroup() and
// popGroup(), backslashes to controlWord() and the rest to character(). The top of the group stack
// holds the current formatting and destination, and the destination decides what a word or
// character means. Font, colour, list and picture data build up in parser members shared by nested
// groups, so resets and commits must stay in step with group ends. endParagraph() delivers each
// finished paragraph through onParagraph.
ListKind kindFromNfc(int nfc) {
    switch (nfc) {
    case 0: return ListKind::Decimal;
    case 1: return ListKind::UpperRoman;
    case 2: return ListKind::LowerRoman;
    case 3: return ListKind::UpperAlpha;
    case 4: return ListKind::LowerAlpha;
    case 23: return ListKind::Bullet;
    case 255: return ListKind::None;
    // A number format without its own case is still a numbered list, so it counts in plain
    // decimals rather than losing its numbering.
    default: return ListKind::Decimal;
    }
}

// The list a paragraph belongs to when only its rendered bullet text is known.
ListKind kindFromListText(const QString& text) {
    // Trimming matters because the rendered text often carries a tab after the bullet: "1.\t"
    // becomes "1.". Text that is blank after trimming still means a list, so it gives Bullet.
    const QString t = text.trimmed();
    if (t.isEmpty()) return ListKind::Bullet;
    if (t.at(0).isDigit()) return ListKind::Decimal;
    // At most three characters and a closing dot or bracket are needed for a letter list. "b)"
    // gives LowerAlpha and "C." gives UpperAlpha, while a lone "o" used as a bullet sign falls
    // through to Bullet.
    if (t.size() <= 3 && t.at(0).isLetter() && (t.endsWith(u'.') || t.endsWith(u')')))
        return t.at(0).isLower() ? ListKind::LowerAlpha : ListKind::UpperAlpha;
    return ListKind::Bullet;
}

namespace {

// Restricted to ASCII because control words are ASCII: QChar::isLetter() would also accept an
// accented letter right after a word and swallow it into the name.
bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
// Returns 0 to 15, or -1 for a character that is not a hex digit; callers test the sign before
// using the value.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

} // namespace

// The root group pushed here is no brace of the document. It keeps g() valid before the first '{'
// and after the last '}', and popGroup() refuses to remove it.
void Parser::parse() {
    stack_.clear();
    stack_.push_back(Group{});
    const int n = src_.size();
    int i = 0;
    while (i < n && !finished_) {
        const QChar c = src_.at(i);
        // This test has to come before the switch: raw picture bytes can equal a brace, a
        // backslash or a newline, and reading them as tokens would upset the group stack.
        if (binSkip_ > 0) { // raw bytes of \binN
            // A \bin count larger than what is left of the source is cut to the remaining length.
            // The bytes are consumed in any destination but kept only inside a picture.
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
        case '\\': i = controlWord(i); break;
        // Line breaks in the source merely wrap the file and are not text; paragraphs end with
        // \par or with a backslash before the line break.
        case '\r':
        case '\n': ++i; break;
        default: {
            const char16_t u = c.unicode();
            star_ = false;
            // Raw values 0x80 to 0x9F are control characters in Unicode but mostly printable in
            // code page 1252, so they are mapped first. From 0xA0 to 0xFF the two agree and the
            // character passes unchanged.
            if (u >= 0x80 && u <= 0x9F) character(FromCp1252(static_cast<unsigned char>(u)));
            else character(c);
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
        // A group is still pushed here, so every closing brace keeps its matching entry and the
        // levels below are restored correctly. Groups opened inside it inherit Skip.
        Group skip = g();
        skip.dest = Dest::Skip;
        stack_.push_back(skip);
        return;
    }
    stack_.push_back(g());
}

// Closes a group and finishes whatever its destination was collecting. The work is done when the
// outermost group of that destination closes, which shows in the parent having another
// destination.
void Parser::popGroup() {
    star_ = false;
    ucSkip_ = 0;
    if (stack_.size() <= 1) return; // a stray closing brace
    // A copy is needed, not a reference, because pop_back() destroys the element while its
    // destination and list data are still read below. After the pop, g() is the parent.
    const Group closed = stack_.back();
    stack_.pop_back();
    Group& parent = g();
    switch (closed.dest) {
    case Dest::FontTable:
        // Catches a font entry that lacks its closing semicolon. An inner group that closes before
        // any name was read must not commit, since commitFont() would clear the font number the
        // name still needs.
        if (parent.dest != Dest::FontTable || !font_.name.trimmed().isEmpty()) commitFont();
        break;
    case Dest::Pn:
        if (parent.dest != Dest::Pn) {
            // \pn describes the paragraph around it, but its result sits in the closing group's
            // state, which is being discarded. Copying it to the parent keeps it for
            // endParagraph().
            parent.para.pn = closed.para.pn;
            parent.para.pnLevel = closed.para.pnLevel;
        }
        break;
    case Dest::Pict:
        // Must run after the pop, because finishPicture() reads the surrounding group's formatting
        // and destination through g().
        if (parent.dest != Dest::Pict) finishPicture(closed);
        break;
    default: break;
    }
    if (stack_.size() == 1 && started_) finished_ = true; // the document's own group closed
}

// Reads one backslash sequence starting at i and returns the index of the next unread character.
// Each path returns more than i, so parse() makes progress on malformed input too; a lone
// backslash at the end returns n.
int Parser::controlWord(int i) {
    const int n = src_.size();
    if (i + 1 >= n) return n;
    const QChar c = src_.at(i + 1);
    if (isAsciiLetter(c)) {
        int j = i + 1;
        while (j < n && isAsciiLetter(src_.at(j)) && j - i <= 32) ++j;
        // A view into src_, not a copy. It serves the word() call below and should not be stored.
        const QStringView w = QStringView(src_).mid(i + 1, j - i - 1);
        bool hasParam = false;
        qint64 param = 0;
        if (j < n && (src_.at(j) == u'-' || isAsciiDigit(src_.at(j)))) {
            const bool neg = src_.at(j) == u'-';
            if (neg) ++j;
            int digits = 0;
            while (j < n && isAsciiDigit(src_.at(j))) {
                // Ten digits at most enter the value, which keeps the sum within 64 bits; further
                // digits are consumed so they do not show up as text. For 99999999999 the sum
                // stops at 9999999999 and is then bounded to 2147483647.
                if (digits < 10) param = param * 10 + (src_.at(j).unicode() - '0');
                ++digits;
                ++j;
            }
            hasParam = true;
            param = qBound(qint64(-2147483647), neg ? -param : param, qint64(2147483647));
        }
        // One space after a control word is its delimiter and is dropped. In "\b  x" the second
        // space is therefore text.
        if (j < n && src_.at(j) == u' ') ++j;
        word(w, hasParam, int(param));
        return j;
    }
    switch (c.unicode()) {
    case '\'': {
        const int hi = i + 2 < n ? hexValue(src_.at(i + 2)) : -1;
        const int lo = i + 3 < n ? hexValue(src_.at(i + 3)) : -1;
        // Without two hex digits just the backslash and the quote are consumed, and what follows
        // is read as ordinary input.
        if (hi < 0 || lo < 0) return i + 2;
        star_ = false;
        // The two digits form one byte: \'e9 gives 14 * 16 + 9 = 233.
        byte(static_cast<unsigned char>(hi * 16 + lo));
        return i + 4;
    }
    case '\\':
    case '{':
    case '}':
        star_ = false;
        character(c);
        return i + 2;
    case '~': character(QChar(0x00A0)); return i + 2;
    case '-': character(QChar(0x00AD)); return i + 2;
    case '_': character(QChar(0x2011)); return i + 2;
    // Only a mark is set here; the next control word takes it and decides whether the group is an
    // ignorable destination. Text or a brace in between clears it.
    case '*': star_ = true; return i + 2;
    case '\r':
    case '\n': word(u"par", false, 0); return i + 2;
    default: return i + 2;
    }
}

// Stores the font being collected and resets the collecting state. Calling it again is harmless:
// the number is then -1, so nothing is stored. With a repeated font number the first definition
// stays.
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

// Takes a byte from a \'hh escape. It needs the font in use, so the font table has to be read
// before the text that refers to it.
void Parser::byte(unsigned char b) {
    // A Symbol-font bullet is the one Symbol letter that matters in running text.
    if (g().dest == Dest::Text && b == 0xB7) {
        // A negative font number means that no \f was seen since the last \plain or group default,
        // so the document's default font decides.
        const int f = g().ch.font < 0 ? deff : g().ch.font;
        // Character set 2 marks a symbol font, where byte 0xB7 is drawn as a round bullet; in code
        // page 1252 the same byte would be a middle dot.
        if (fonts.value(f).charset == 2) {
            character(QChar(0x2022));
            return;
        }
    }
    character(FromCp1252(b));
}

// Destination for all decoded characters, whether raw, escaped or named by a control word. The
// current group decides whether they become text, a font name, a colour separator, list text or
// picture data; elsewhere they are dropped.
void Parser::character(QChar c) {
    if (ucSkip_ > 0) {
        --ucSkip_;
        return;
    }
    Group& gr = g();
    switch (gr.dest) {
    case Dest::Text: {
        if (gr.ch.hidden) return;
        // Text of equal formatting extends the last run, which keeps runs few. A picture run is
        // excluded: it holds an image, so text after it needs a run of its own even when the
        // formatting matches.
        if (!cur_.runs.empty() && cur_.runs.back().image.isNull() && cur_.runs.back().ch == gr.ch)
            cur_.runs.back().text.append(c);
        else cur_.runs.push_back(Run{QString(c), gr.ch, {}, 0, 0});
        break;
    }
    case Dest::FontTable:
        if (c == u';') commitFont();
        else font_.name.append(c);
        break;
    case Dest::ColorTable:
        if (c == u';') {
            // A semicolon ends each colour entry. With no channel given, as in the usual empty
            // first entry, an invalid QColor is stored as "automatic", and it must be appended so
            // later indices match \cf and \cb. If some channels are given, a missing one is
            // bounded from -1 to 0.
            if (red_ < 0 && green_ < 0 && blue_ < 0) colours.append(QColor());
            else colours.append(QColor(qBound(0, red_, 255), qBound(0, green_, 255), qBound(0, blue_, 255)));
            red_ = green_ = blue_ = -1;
        }
        break;
    case Dest::ListText:
        // List text is kept out of the runs, so the rendered number or bullet does not appear a
        // second time in the paragraph's own text.
        cur_.listText.append(c);
        cur_.hasListText = true;
        break;
    case Dest::Pict:
        // Spaces and line breaks between hex digits are passed over; the digits are stored as
        // characters and decoded together in finishPicture().
        if (hexValue(c) >= 0) pictHex_.append(char(c.unicode()));
        break;
    default: break;
    }
}

// Completes the current paragraph and delivers it. Formatting is taken from the group as it stands
// now, at the end of the paragraph, so a \qc written after the text still applies. The group's
// state is not reset, so the next paragraph inherits it until \pard.
void Parser::endParagraph(bool stripTrailingTab) {
    cur_.para = g().para;
    cur_.endCh = g().ch;
    // Every \cell adds a tab, so a row with cells a and b reads "a\tb\t" and the last tab would
    // suggest a third column. A run left empty by the cut is removed, unless it carries an image.
    if (stripTrailingTab && !cur_.runs.empty() && cur_.runs.back().text.endsWith(u'\t')) {
        cur_.runs.back().text.chop(1);
        if (cur_.runs.back().text.isEmpty() && cur_.runs.back().image.isNull()) cur_.runs.pop_back();
    }
    if (onParagraph) onParagraph(cur_);
    // Must follow the callback, which receives cur_ itself; clearing it earlier would deliver an
    // empty paragraph.
    cur_ = Paragraph{};
    ++paragraphs_;
}

// Decodes the collected picture and appends it as a run of its own. Other picture types, data that
// does not decode and pictures outside running text add nothing, but the collected state is
// cleared in every case.
void Parser::finishPicture(const Group& pict) {
    Q_UNUSED(pict);
    if (pictType_ == "png" || pictType_ == "jpeg") {
        // Binary data from \bin is used when there is some; otherwise the hex digits are decoded.
        const QByteArray data = pictBin_.isEmpty() ? QByteArray::fromHex(pictHex_) : pictBin_;
        QImage img = QImage::fromData(data);
        if (!img.isNull()) {
            // Goal sizes are in twips, 1440 to the inch, and dividing by 15 gives pixels at 96 per
            // inch. A goal of 2880 is 192 px, and a scale of 50 makes it 96 px. Without a goal the
            // image's own pixel size is used.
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

namespace {

// The control words the reader knows, looked up once per word in a hash table.
enum class K : unsigned char {
    // An unknown word has no effect by itself, but after \* it makes word() skip the whole group.
    Unknown,
    Skipped,
    Shown,
    Bin,
    FontTbl,
    ColorTbl,
    ListTable,
    ListOverrideTable,
    Pict,
    PnText,
    Pn,
    F,
    FRoman,
    FSwiss,
    FModern,
    FScript,
    FDecor,
    FCharset,
    U,
    Uc,
    Deff,
    Red,
    Green,
    Blue,
    List,
    ListLevel,
    LevelNfc,
    ListId,
    ListOverride,
    Ls,
    Ilvl,
    PnLvlBlt,
    PnLvlBody,
    PnLvl,
    PnDec,
    PnLcLtr,
    PnUcLtr,
    PnLcRm,
    PnUcRm,
    PngBlip,
    JpegBlip,
    // Formats that are recognised but not decoded; finishPicture() accepts PNG and JPEG alone.
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    Par,
    Row,
    Line,
    Tab,
    EmDash,
    EnDash,
    EmSpace,
    EnSpace,
    QmSpace,
    Bullet,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
    Zwj,
    Zwnj,
    Plain,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    V,
    Fs,
    Cf,
    Cb,
    Super,
    Sub,
    NoSuperSub,
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Sl,
    SlMult,
    Tqr,
    Tqc,
    Tqdec,
    Tx,
};

// Maps a control word to its key; the match is case-sensitive, as RTF words are. Several words
// share a key where the reader treats them alike, for example \cell and \tab.
K keyOf(QStringView w) {
    // Built on the first call and reused afterwards. The keys are views of string literals, which
    // live as long as the program, so the table holds no copies of the text.
    static const std::unordered_map<std::u16string_view, K> table = [] {
        std::unordered_map<std::u16string_view, K> m;
        // Destinations whose content is never shown.
        for (const char16_t* s : {u"stylesheet",
                                  u"info",
                                  u"header",
                                  u"headerl",
                                  u"headerr",
                                  u"headerf",
                                  u"footer",
                                  u"footerl",
                                  u"footerr",
                                  u"footerf",
                                  u"footnote",
                                  u"annotation",
                                  u"atnid",
                                  u"atnauthor",
                                  u"xe",
                                  u"tc",
                                  u"txe",
                                  u"rxe",
                                  u"fldinst",
                                  u"themedata",
                                  u"colorschememapping",
                                  u"latentstyles",
                                  u"datastore",
                                  u"xmlnstbl",
                                  u"rsidtbl",
                                  u"listpicture",
                                  u"pgdsctbl",
                                  u"revtbl",
                                  u"filetbl",
                                  u"nonshppict",
                                  u"objdata",
                                  u"objclass",
                                  u"objname",
                                  u"pnseclvl",
                                  u"generator",
                                  u"shpinst",
                                  u"shprslt",
                                  u"sp",
                                  u"sn",
                                  u"sv",
                                  u"mmathPr",
                                  u"template",
                                  u"docvar",
                                  u"fchars",
                                  u"lchars",
                                  u"bkmkstart",
                                  u"bkmkend",
                                  u"protusertbl",
                                  u"userprops",
                                  u"author",
                                  u"operator",
                                  u"title",
                                  u"subject",
                                  u"keywords",
                                  u"comment",
                                  u"doccomm",
                                  u"company",
                                  u"category",
                                  u"manager",
                                  u"hlinkbase",
                                  u"wgrffmtfilter",
                                  u"pntxtb",
                                  u"pntxta",
                                  u"falt",
                                  u"panose",
                                  u"ftnsep",
                                  u"ftnsepc",
                                  u"ftncn",
                                  u"aftnsep",
                                  u"aftnsepc",
                                  u"aftncn",
                                  u"passwordhash",
                                  u"defchp",
                                  u"defpap",
                                  u"blipuid"})
            m.emplace(s, K::Skipped);
        // Groups whose content is the text to show.
        for (const char16_t* s : {u"fldrslt", u"field", u"shppict", u"result", u"object", u"shp", u"upr", u"ud"})
            m.emplace(s, K::Shown);
        const std::pair<const char16_t*, K> words[] = {{u"bin", K::Bin},
                                                       {u"fonttbl", K::FontTbl},
                                                       {u"colortbl", K::ColorTbl},
                                                       {u"listtable", K::ListTable},
                                                       {u"listoverridetable", K::ListOverrideTable},
                                                       {u"pict", K::Pict},
                                                       {u"pntext", K::PnText},
                                                       {u"listtext", K::PnText},
                                                       {u"pn", K::Pn},
                                                       {u"f", K::F},
                                                       {u"froman", K::FRoman},
                                                       {u"fswiss", K::FSwiss},
                                                       {u"fmodern", K::FModern},
                                                       {u"fscript", K::FScript},
                                                       {u"fdecor", K::FDecor},
                                                       {u"fcharset", K::FCharset},
                                                       {u"u", K::U},
                                                       {u"uc", K::Uc},
                                                       {u"deff", K::Deff},
                                                       {u"red", K::Red},
                                                       {u"green", K::Green},
                                                       {u"blue", K::Blue},
                                                       {u"list", K::List},
                                                       {u"listlevel", K::ListLevel},
                                                       {u"levelnfc", K::LevelNfc},
                                                       {u"levelnfcn", K::LevelNfc},
                                                       {u"listid", K::ListId},
                                                       {u"listoverride", K::ListOverride},
                                                       {u"ls", K::Ls},
                                                       {u"ilvl", K::Ilvl},
                                                       {u"pnlvlblt", K::PnLvlBlt},
                                                       {u"pnlvlbody", K::PnLvlBody},
                                                       {u"pnlvl", K::PnLvl},
                                                       {u"pndec", K::PnDec},
                                                       {u"pnord", K::PnDec},
                                                       {u"pncard", K::PnDec},
                                                       {u"pnlcltr", K::PnLcLtr},
                                                       {u"pnucltr", K::PnUcLtr},
                                                       {u"pnlcrm", K::PnLcRm},
                                                       {u"pnucrm", K::PnUcRm},
                                                       {u"pngblip", K::PngBlip},
                                                       {u"jpegblip", K::JpegBlip},
                                                       {u"emfblip", K::OtherBlip},
                                                       {u"wmetafile", K::OtherBlip},
                                                       {u"dibitmap", K::OtherBlip},
                                                       {u"wbitmap", K::OtherBlip},
                                                       {u"macpict", K::OtherBlip},
                                                       {u"pmmetafile", K::OtherBlip},
                                                       {u"picw", K::PicW},
                                                       {u"pich", K::PicH},
                                                       {u"picwgoal", K::PicWGoal},
                                                       {u"pichgoal", K::PicHGoal},
                                                       {u"picscalex", K::PicScaleX},
                                                       {u"picscaley", K::PicScaleY},
                                                       {u"par", K::Par},
                                                       {u"row", K::Row},
                                                       {u"nestrow", K::Row},
                                                       {u"line", K::Line},
                                                       {u"tab", K::Tab},
                                                       {u"cell", K::Tab},
                                                       {u"nestcell", K::Tab},
                                                       {u"emdash", K::EmDash},
                                                       {u"endash", K::EnDash},
                                                       {u"emspace", K::EmSpace},
                                                       {u"enspace", K::EnSpace},
                                                       {u"qmspace", K::QmSpace},
                                                       {u"bullet", K::Bullet},
                                                       {u"lquote", K::LQuote},
                                                       {u"rquote", K::RQuote},
                                                       {u"ldblquote", K::LDblQuote},
                                                       {u"rdblquote", K::RDblQuote},
                                                       {u"zwj", K::Zwj},
                                                       {u"zwnj", K::Zwnj},
                                                       {u"plain", K::Plain},
                                                       {u"b", K::B},
                                                       {u"i", K::I},
                                                       {u"ul", K::Ul},
                                                       {u"ulnone", K::UlNone},
                                                       {u"strike", K::Strike},
                                                       {u"striked", K::Strike},
                                                       {u"v", K::V},
                                                       {u"fs", K::Fs},
                                                       {u"cf", K::Cf},
                                                       {u"cb", K::Cb},
                                                       {u"chcbpat", K::Cb},
                                                       {u"highlight", K::Cb},
                                                       {u"super", K::Super},
                                                       {u"sub", K::Sub},
                                                       {u"nosupersub", K::NoSuperSub},
                                                       {u"pard", K::Pard},
                                                       {u"ql", K::Ql},
                                                       {u"qc", K::Qc},
                                                       {u"qr", K::Qr},
                                                       {u"qj", K::Qj},
                                                       {u"qd", K::Qj},
                                                       {u"li", K::Li},
                                                       {u"lin", K::Li},
                                                       {u"ri", K::Ri},
                                                       {u"rin", K::Ri},
                                                       {u"fi", K::Fi},
                                                       {u"sb", K::Sb},
                                                       {u"sa", K::Sa},
                                                       {u"sl", K::Sl},
                                                       {u"slmult", K::SlMult},
                                                       {u"tqr", K::Tqr},
                                                       {u"tqc", K::Tqc},
                                                       {u"tqdec", K::Tqdec},
                                                       {u"tx", K::Tx},
                                                       {u"tb", K::Tx}};
        // emplace() leaves an existing key alone, so a word also named in one of the lists above
        // would keep its Skipped or Shown meaning.
        for (const auto& [s, k] : words) m.emplace(s, k);
        return m;
    }();
    // The length has to be passed along because the view points into the middle of the source and
    // has no terminator.
    const auto it = table.find(std::u16string_view(w.utf16(), size_t(w.size())));
    if (it != table.end()) return it->second;
    // Every underline style (\uld, \uldb, \ulwave, ...) underlines; \ulc is the underline colour.
    if (w.size() > 2 && w.startsWith(u"ul") && w != u"ulc") return K::Ul;
    return K::Unknown;
}

} // namespace

// Applies one control word to the current group. The order of the steps matters: \bin first, then
// skipped groups, fallback counting and destination words, then the rules of the destination in
// force, and last the formatting words of running text.
void Parser::word(QStringView w, bool hasParam, int param) {
    // The mark is taken and cleared at once, so \* affects just the word directly after it.
    const bool starred = star_;
    star_ = false;
    Group& gr = g();
    // Toggle words switch on without a number or with a non-zero one: \b and \b1 turn bold on, \b0
    // turns it off.
    const bool on = !hasParam || param != 0;
    const K k = keyOf(w);

    if (k == K::Bin) {
        // Handled ahead of every early return below: the payload must be stepped over even in a
        // skipped group, or its bytes would be read as braces and words. A missing or negative
        // count gives 0.
        binSkip_ = qMax(0, param);
        return;
    }
    // Nothing inside a skipped group can change its destination back; reading resumes when the
    // brace closes and the parent's state returns.
    if (gr.dest == Dest::Skip) return;

    // A control word in the fall-back text of \uN counts as one skipped character.
    if (ucSkip_ > 0 && k != K::U) {
        --ucSkip_;
        return;
    }
    // RTF numbers are signed 16-bit, so codes above 32767 are written as negatives: -3913 + 65536
    // = 61623, which is 0xF0B7.
    const QChar unicodeChar(char16_t(param < 0 ? param + 65536 : param));

    // Destinations.
    switch (k) {
    // Only this group's destination changes. Nested groups inherit it, and the closing brace
    // brings back the parent's destination.
    case K::FontTbl: gr.dest = Dest::FontTable; return;
    case K::ColorTbl:
        gr.dest = Dest::ColorTable;
        // -1 means that a channel has not been given yet, which character() needs to tell an
        // automatic colour from black.
        red_ = green_ = blue_ = -1;
        return;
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
            // Set even if the group turns out to be empty, so the paragraph is still recognised as
            // a list item.
            cur_.hasListText = true;
        } else {
            gr.dest = Dest::Skip;
        }
        return;
    case K::Pn:
        gr.dest = gr.dest == Dest::Text ? Dest::Pn : Dest::Skip;
        // Starts from a clean state, because the group was copied from its parent and may hold the
        // result of an earlier \pn.
        gr.para.pn = ListKind::None;
        gr.para.pnLevel = 0;
        return;
    case K::Skipped: gr.dest = Dest::Skip; return;
    case K::Shown: return; // the group's content is the text to show
    default: break;
    }
    // Known destination words have returned by now, so \*\pn and \*\shppict are still read despite
    // the star.
    if (starred && gr.dest != Dest::Pn && gr.dest != Dest::ListTable && gr.dest != Dest::ListOverrideTable &&
        gr.dest != Dest::Pict) {
        gr.dest = Dest::Skip; // an ignorable destination we do not read
        return;
    }

    switch (gr.dest) {
    case Dest::FontTable:
        switch (k) {
        case K::F:
            // The next \f also ends an entry whose semicolon is missing. An entry without a name
            // is dropped instead of being stored blank.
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
        case K::U:
            character(unicodeChar);
            ucSkip_ = gr.uc;
            break;
        default: break;
        }
        return;
    case Dest::ColorTable:
        if (k == K::Red) red_ = param;
        else if (k == K::Green) green_ = param;
        else if (k == K::Blue) blue_ = param;
        return;
    case Dest::ListTable:
        // Relies on the order in the file: \list clears the levels, each \listlevel adds one,
        // \levelnfc sets the newest, and \listid files them all. Two levels with \levelnfc23 and
        // \levelnfc0 followed by \listid7 store {Bullet, Decimal} under 7.
        if (k == K::List) listKinds_.clear();
        else if (k == K::ListLevel) listKinds_.append(ListKind::Decimal);
        else if (k == K::LevelNfc && !listKinds_.isEmpty()) listKinds_.last() = kindFromNfc(param);
        else if (k == K::ListId) listLevels.insert(param, listKinds_);
        return;
    case Dest::ListOverrideTable:
        // \listid has to come before \ls within an override. The result links the \ls number that
        // paragraphs use to the list id, which in turn is the key into listLevels.
        if (k == K::ListOverride) overrideListId_ = 0;
        else if (k == K::ListId) overrideListId_ = param;
        else if (k == K::Ls) overrides.insert(param, overrideListId_);
        return;
    case Dest::Pn:
        switch (k) {
        case K::PnLvlBlt: gr.para.pn = ListKind::Bullet; break;
        case K::PnLvlBody:
            // Decimal is a provisional choice that applies if nothing more exact was given; a
            // following \pnlcltr or \pnucrm replaces it.
            if (gr.para.pn == ListKind::None) gr.para.pn = ListKind::Decimal;
            break;
        case K::PnLvl:
            gr.para.pnLevel = param;
            if (gr.para.pn == ListKind::None) gr.para.pn = ListKind::Decimal;
            break;
        case K::PnDec:
            // A bullet already chosen stays a bullet, whatever decimal word follows it.
            if (gr.para.pn != ListKind::Bullet) gr.para.pn = ListKind::Decimal;
            break;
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
        // A zero or negative scale would make the picture vanish or turn its size negative, so it
        // counts as 100 percent.
        case K::PicScaleX: scaleX_ = param > 0 ? param : 100; break;
        case K::PicScaleY: scaleY_ = param > 0 ? param : 100; break;
        default: break;
        }
        return;
    case Dest::ListText:
        if (k == K::Tab) character(u'\t');
        else if (k == K::U) {
            character(unicodeChar);
            ucSkip_ = gr.uc;
        } else if (k == K::Bullet) character(QChar(0x2022));
        return;
    case Dest::Skip: return;
    case Dest::Text: break;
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
    // A table row is delivered as one paragraph whose cells are separated by tabs.
    case K::Row: endParagraph(true); return;
    // Uses the Unicode line separator, so the line breaks while the paragraph goes on.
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
    // Hidden text is dropped in character() and does not reach the runs.
    case K::V: ch.hidden = on; return;
    case K::F: ch.font = param; return;
    case K::Fs:
        // The size counts half-points, so \fs24 is 12 pt. Zero or a negative number leaves the
        // earlier size in place.
        if (param > 0) ch.halfPoints = param;
        return;
    // An index into the colour table, not a colour; negative values fall back to entry 0.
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
    // Indents and spacings are stored as the file gives them, in twips, unlike the tab stops
    // below, which are converted to pixels here.
    case K::Li: pa.li = param; return;
    case K::Ri: pa.ri = param; return;
    case K::Fi: pa.fi = param; return;
    case K::Sb: pa.sb = param; return;
    case K::Sa: pa.sa = param; return;
    case K::Sl: pa.sl = param; return;
    case K::SlMult: pa.slmult = on; return;
    // The alignment word comes before its \tx, so it is remembered in the state until that tab
    // position arrives.
    case K::Tqr: pa.nextTabType = QTextOption::RightTab; return;
    case K::Tqc: pa.nextTabType = QTextOption::CenterTab; return;
    case K::Tqdec: pa.nextTabType = QTextOption::DelimiterTab; return;
    case K::Tx: {
        // Twips become pixels at 96 per inch: \tx720 gives a stop at 48 px.
        QTextOption::Tab tab(param / 15.0, pa.nextTabType);
        if (pa.nextTabType == QTextOption::DelimiterTab) tab.delimiter = u',';
        pa.tabs.append(tab);
        // An alignment holds for one stop; the next \tx without its own alignment word is a left
        // tab again.
        pa.nextTabType = QTextOption::LeftTab;
        return;
    }
    // Refers to a key of overrides, whose value is the list id under which listLevels holds the
    // level kinds.
    case K::Ls: pa.ls = param; return;
    // RTF lists have nine levels, numbered 0 to 8, so the index is held in that range.
    case K::Ilvl: pa.ilvl = qBound(0, param, 8); return;
    // An unknown word without \* is ignored, while the text of its group still goes through.
    default: return;
    }
}
// Guesses a font family from parts of its name, ignoring case, with AnyStyle when nothing matches.
// The order of the tests decides names that fit several groups.
QFont::StyleHint hintForName(const QString& name) {
    const QString n = name.toLower();
    // Tested first, so that "DejaVu Sans Mono" counts as typewriter and not as sans serif.
    if (n.contains(u"courier") || n.contains(u"mono") || n.contains(u"consolas") || n.contains(u"lucida console"))
        return QFont::TypeWriter;
    // "MS Sans Serif" contains "serif" too, hence the second look for "sans" before a name is
    // taken as a serif font.
    if (n.contains(u"times") || n.contains(u"georgia") || n.contains(u"garamond") || n.contains(u"serif"))
        return n.contains(u"sans") ? QFont::SansSerif : QFont::Serif;
    if (n.contains(u"arial") || n.contains(u"helvetica") || n.contains(u"verdana") || n.contains(u"tahoma") ||
        n.contains(u"calibri") || n.contains(u"segoe") || n.contains(u"sans"))
        return QFont::SansSerif;
    return QFont::AnyStyle;
}

} // namespace office::rtf
