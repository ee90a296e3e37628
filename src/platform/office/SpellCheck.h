#pragma once
// Spell checking with Hunspell and the Spanish dictionary (hunspell-es), for the task-entry and
// report windows: checking and suggesting words, finding the misspelt words of a text, replacing a
// word inside a rich-text document without touching its formatting, and a highlighter that
// underlines the misspelt words of a QTextEdit as the operator types.
//
// User-interface thread only (Hunspell keeps state between calls).
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QVector>

#include <memory>

class Hunspell;
class QTextDocument;

namespace office {

struct WordRange {
    int start = 0; // position in the text
    int length = 0;
    QString word;
};

class SpellChecker {
public:
    // `language` like "es_AR"; empty: the first of es_AR, es_ES, es and any other Spanish
    // dictionary found. Dictionaries are looked for in $DICPATH, the program's "dict" folder,
    // /usr/share/hunspell and /usr/share/myspell(/dicts).
    explicit SpellChecker(const QString& language = QString());
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // The checker the windows share (loaded on first use).
    static SpellChecker& shared();
    static QStringList searchPaths();

    bool isValid() const { return bool(h_); }
    QString language() const { return language_; } // the dictionary in use, e.g. "es_AR"

    // Words in capitals (acronyms: "IVA", "CUIT"), words with digits ("OT123") and abbreviations
    // with an ordinal sign ("Nº") are not checked.
    bool skipUppercase = true;

    // True for a correct word (and for everything when no dictionary could be loaded).
    bool check(const QString& word) const;
    QStringList suggest(const QString& word) const;
    // Accepts the word for the rest of the session ("Omitir todas").
    void ignore(const QString& word);

    // The words of a text: runs of letters (with their accents and marks).
    static QVector<WordRange> words(const QString& text);
    QVector<WordRange> misspelled(const QString& text) const;

private:
    QByteArray encode(const QString& s) const;
    QString decode(const std::string& s) const;

    std::unique_ptr<Hunspell> h_;
    QString language_;
    bool utf8_ = true;
    QSet<QString> ignored_;
    mutable QHash<QString, bool> cache_;
};

// Replaces the text at [start, start + length) of the document by `replacement`, with the
// character format of the replaced word's first letter (bold stays bold); one undo step.
void ReplaceWord(QTextDocument* doc, int start, int length, const QString& replacement);

// Underlines the misspelt words of a document with the spell-check wave, in red.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit SpellHighlighter(QTextDocument* doc, SpellChecker* checker = nullptr);
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

protected:
    void highlightBlock(const QString& text) override;

private:
    SpellChecker* checker_;
    bool enabled_ = true;
};

} // namespace office
