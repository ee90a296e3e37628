#pragma once
// The RTF reader's inner parts, shared by the document builder, the plain-text reader and the
// writer (which names fonts the same way): the parser with its character and paragraph state,
// and the paragraphs it hands over one by one. Not for use outside the office library.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextOption>

#include <functional>
#include <vector>

namespace office::rtf {

enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// The list kind of a \levelnfc / \pnlvl number.
ListKind kindFromNfc(int nfc);
// The list a paragraph belongs to when only its rendered bullet text is known.
ListKind kindFromListText(const QString& text);
// The generic family of a font known only by its name.
QFont::StyleHint hintForName(const QString& name);

struct CharState {
    int font = -1; // font table number; -1: the default font
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int fg = 0, bg = 0; // colour table indexes; 0 is the automatic colour
    int vert = 0; // 1 superscript, -1 subscript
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

class Parser {
public:
    explicit Parser(const QString& src) : src_(src) {}

    std::function<void(Paragraph&)> onParagraph;

    QHash<int, Font> fonts;
    QList<QColor> colours; // index 0: automatic
    int deff = 0;
    QHash<int, QList<ListKind>> listLevels; // list id -> kinds by level
    QHash<int, int> overrides; // \ls number -> list id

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

} // namespace office::rtf
