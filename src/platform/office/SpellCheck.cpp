/*
 * Checks words against a Hunspell dictionary and marks the misspelt ones in a document. The
 * constructor loads the first .aff/.dic pair it finds; without one the object stays usable and
 * accepts whatever it is given. Text is cut by words(), then check() applies its exemptions before
 * it asks the cache and at last Hunspell, and misspelled() gathers the failures for the
 * highlighter. Ignored words and cached answers live in the checker, so highlighters that use the
 * shared one see the same state.
 */
#include "platform/office/SpellCheck.h"

#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <hunspell/hunspell.hxx>

namespace office {

// List order is precedence: DICPATH entries come first, then the program's folder, then the system
// ones.
QStringList SpellChecker::searchPaths() {
    QStringList dirs;
    const QString env = qEnvironmentVariable("DICPATH");
    if (!env.isEmpty()) dirs << env.split(u':', Qt::SkipEmptyParts);
    dirs << base::programDir() + QStringLiteral("/dict") << QStringLiteral("/usr/share/hunspell")
         << QStringLiteral("/usr/share/myspell") << QStringLiteral("/usr/share/myspell/dicts");
    return dirs;
}

SpellChecker::SpellChecker(const QString& language) {
    QStringList wanted;
    if (!language.isEmpty()) wanted << language;
    wanted << QStringLiteral("es_AR") << QStringLiteral("es_ES") << QStringLiteral("es");
    const QStringList dirs = searchPaths();
    QString aff, dic;
    // Both files must sit in the same directory; aff, dic and language_ change only on a hit.
    auto find = [&](const QString& lang) {
        for (const QString& d : dirs) {
            const QString a = QDir(d).filePath(lang + QStringLiteral(".aff"));
            const QString c = QDir(d).filePath(lang + QStringLiteral(".dic"));
            if (QFileInfo::exists(a) && QFileInfo::exists(c)) {
                aff = a;
                dic = c;
                language_ = lang;
                return true;
            }
        }
        return false;
    };
    bool found = false;
    // Language outranks directory: es_AR in the last directory is taken before es_ES in the first.
    for (const QString& l : wanted)
        if ((found = find(l))) break;
    if (!found) { // any other Spanish dictionary
        for (const QString& d : dirs) {
            const QStringList affs = QDir(d).entryList({QStringLiteral("es_*.aff")}, QDir::Files, QDir::Name);
            // Cutting ".aff" turns es_MX.aff into es_MX; find() then also demands the .dic.
            for (const QString& a : affs)
                if ((found = find(a.chopped(4)))) break;
            if (found) break;
        }
    }
    // h_ stays null, which isValid() reports and check() reads as "accept the word".
    if (!found) return;
    h_ = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    // Words must reach Hunspell in the dictionary's encoding: UTF-8 when the name is empty or
    // contains UTF, otherwise Latin-1.
    const QString enc = QString::fromStdString(h_->get_dict_encoding()).toUpper();
    utf8_ = enc.isEmpty() || enc.contains(QStringLiteral("UTF"));
}

// Defined here because the header only forward-declares Hunspell, and unique_ptr needs the full
// type to delete it.
SpellChecker::~SpellChecker() = default;

SpellChecker& SpellChecker::shared() {
    static SpellChecker checker;
    return checker;
}

QByteArray SpellChecker::encode(const QString& s) const { return utf8_ ? s.toUtf8() : s.toLatin1(); }

QString SpellChecker::decode(const std::string& s) const {
    return utf8_ ? QString::fromStdString(s) : QString::fromLatin1(s.data(), qsizetype(s.size()));
}

bool SpellChecker::check(const QString& word) const {
    if (!h_ || word.isEmpty()) return true;
    bool hasLetter = false, allUpper = true;
    for (QChar c : word) {
        if (c.isDigit()) return true;
        if (c == QChar(0xBA) || c == QChar(0xAA)) return true; // abbreviations: "Nº", "Nª"
        if (c.isLetter()) {
            hasLetter = true;
            if (!c.isUpper()) allUpper = false;
        }
    }
    if (!hasLetter) return true;
    // A lone capital is still checked.
    if (skipUppercase && allUpper && word.size() > 1) return true;
    if (ignored_.contains(word)) return true;
    const auto it = cache_.constFind(word);
    if (it != cache_.constEnd()) return *it;
    const bool ok = h_->spell(encode(word).toStdString());
    // Dropping the whole cache bounds its memory; the answers are simply asked for again.
    if (cache_.size() > 50000) cache_.clear();
    cache_.insert(word, ok);
    return ok;
}

QStringList SpellChecker::suggest(const QString& word) const {
    QStringList out;
    if (!h_ || word.isEmpty()) return out;
    for (const std::string& s : h_->suggest(encode(word).toStdString())) out << decode(s);
    return out;
}

void SpellChecker::ignore(const QString& word) {
    ignored_.insert(word);
    cache_.remove(word);
}

// Positions are UTF-16 units, as in QString: "el año" gives (0, 2) and (3, 3). A combining mark
// continues a word but cannot start one.
QVector<WordRange> SpellChecker::words(const QString& text) {
    QVector<WordRange> out;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        while (i < n && !text.at(i).isLetterOrNumber()) ++i;
        const int start = i;
        while (i < n && (text.at(i).isLetterOrNumber() || text.at(i).isMark())) ++i;
        if (i > start) out.append(WordRange{start, i - start, text.mid(start, i - start)});
    }
    return out;
}

QVector<WordRange> SpellChecker::misspelled(const QString& text) const {
    QVector<WordRange> out;
    for (const WordRange& w : words(text))
        if (!check(w.word)) out.append(w);
    return out;
}

void ReplaceWord(QTextDocument* doc, int start, int length, const QString& replacement) {
    // characterCount() includes the closing paragraph separator: "hola" counts 5, so start 0 with
    // length 4 passes and length 5 is refused.
    if (!doc || start < 0 || length < 0 || start + length >= doc->characterCount()) return;
    QTextCursor c(doc);
    // charFormat() describes the character before the cursor, hence the step past the first
    // letter. It is read before that letter is replaced.
    c.setPosition(start + (length > 0 ? 1 : 0));
    const QTextCharFormat fmt = c.charFormat();
    c.beginEditBlock();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    c.insertText(replacement, fmt);
    c.endEditBlock();
}

SpellHighlighter::SpellHighlighter(QTextDocument* doc, SpellChecker* checker)
    : QSyntaxHighlighter(doc), checker_(checker ? checker : &SpellChecker::shared()) {
    // A document tells of its edits only once it has a layout (a shown editor makes one).
    if (doc) doc->documentLayout();
}

void SpellHighlighter::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    rehighlight();
}

void SpellHighlighter::highlightBlock(const QString& text) {
    // Returning without setting a format leaves the block unmarked, so the rehighlight() in
    // setEnabled(false) removes the old waves.
    if (!enabled_ || !checker_->isValid()) return;
    QTextCharFormat wave;
    wave.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wave.setUnderlineColor(Qt::red);
    for (const WordRange& w : checker_->misspelled(text)) setFormat(w.start, w.length, wave);
}

} // namespace office
