/*
 * Splits SQL text into the tokens the translator works on, settling spellings as it goes:
 * bracketed and backquoted names become double-quoted, `#...#` dates become quoted strings and
 * `0x` numbers become `X'...'`. The main loop of tokenize() reads the text once from left to
 * right, and a second pass over the finished tokens unwraps ODBC escapes when an opening brace was
 * met. The make functions build tokens in their escaped form, and stringValue() and identValue()
 * undo that escaping. accessDate() alone decides where a `#` date ends, for the tokenizer and for
 * the two functions in the outer namespace, so they agree on it.
 */
#include "platform/ado/sqlite/TranslatorInternal.h"

namespace ado::sqlite::detail {

// ---------------------------------------------------------------------------------------------
// Tokens

Tok makeWord(const QString& text) {
    Tok t;
    t.k = Tok::Word;
    t.text = text;
    // The upper-case copy serves comparisons that ignore case, such as the escape words TS and FN
    // below, while text keeps the spelling as written.
    t.up = text.toUpper();
    return t;
}
// Sets no upper-case copy, so an operator is to be recognised by its kind or its text, not by up.
Tok makeOp(const QString& text, Tok::K k) {
    Tok t;
    t.k = k;
    t.text = text;
    return t;
}
// Takes the bare value, not SQL text: O'Brien becomes 'O''Brien'. Passing a value that is already
// escaped would double its quotes again.
Tok makeString(const QString& value) {
    Tok t;
    t.k = Tok::String;
    QString v = value;
    v.replace(u'\'', QLatin1String("''"));
    t.text = u'\'' + v + u'\'';
    return t;
}
QString stringValue(const Tok& t) {
    // Counts on one quote at each end. The tokenizer adds the closing quote to an unterminated
    // literal, so cutting both ends loses nothing of the value.
    QString s = t.text.mid(1, t.text.size() - 2);
    s.replace(QLatin1String("''"), QLatin1String("'"));
    return s;
}
// Only a Quoted token is unescaped: "a""b" gives a"b. Any other kind comes back as its text.
QString identValue(const Tok& t) {
    if (t.k == Tok::Quoted) {
        QString s = t.text.mid(1, t.text.size() - 2);
        s.replace(QLatin1String("\"\""), QLatin1String("\""));
        return s;
    }
    return t.text;
}

// Reads a quoted literal that is wholly a date in the day-first form (or SQL Server's "yyyymmdd
// hh:mm", or ISO with a 'T').
dt::DayFirst literalDate(const QString& v, dt::Parts& p) {
    if (v.size() < 6 || v.size() > 30 || !v.at(0).isDigit()) return dt::DayFirst::NotADate;
    // The slash has to be looked for first: "1/2/2024 10:30" also has a space at index 8 and would
    // otherwise go to the compact reader. An ISO date with no 'T' passes every test here and is
    // NotADate.
    if (v.contains(u'/')) return dt::parseDayFirst(v, p);
    if (v.size() > 8 && v.at(8) == u' ') return dt::parseCompact(v, p, true);
    if (v.size() > 10 && v.at(10) == u'T' && dt::parseIso(v, p)) return dt::DayFirst::Valid;
    return dt::DayFirst::NotADate;
}

// Where an Access date literal that opens at i ends (just after its closing "#"), or -1 when the
// "#" opens none; the date's parts and how it reads are left in p and r.
qsizetype accessDate(const QString& s, qsizetype i, dt::Parts& p, dt::DayFirst& r) {
    const qsizetype end = s.indexOf(u'#', i + 1);
    // The first test covers both no closing "#" (-1) and an empty "##". The second allows at most
    // 30 characters between the marks, so a distant "#" is not taken for the end of a date.
    if (end <= i + 1 || end - i >= 32) return -1;
    const QString v = s.mid(i + 1, end - i - 1).trimmed();
    r = dt::parseDayFirst(v, p);
    if (r == dt::DayFirst::NotADate && dt::parseIso(v, p)) r = dt::DayFirst::Valid;
    // An out-of-range date still counts as a literal and gets an end; the caller learns of it
    // through r. Only NotADate leaves the "#" free to start a name.
    return r == dt::DayFirst::NotADate ? -1 : end + 1;
}

// Marks a literal that is a date if what it meets is one; it is converted only there.
static void markDateLiteral(Tok& t) {
    dt::Parts p;
    const dt::DayFirst r = literalDate(t.text.mid(1, t.text.size() - 2), p);
    // The text is left as written; only the mark is set, 1 for a valid date and 2 for one out of
    // range.
    if (r == dt::DayFirst::Valid) t.date = 1;
    else if (r == dt::DayFirst::OutOfRange) t.date = 2;
}

Toks tokenize(const QString& s) {
    Toks out;
    tokenize(s, out);
    return out;
}

void tokenize(const QString& s, Toks& out) {
    out.clear();
    out.reserve(s.size() / 4 + 8);
    const qsizetype n = s.size();
    qsizetype i = 0;
    // True at the start, so the first token counts as one that begins a line.
    bool nl = true;
    bool braces = false;
    // Every token of the first pass goes in through here. It takes the pending line-break mark,
    // which is then cleared, and records whether the second pass will be needed.
    auto push = [&](Tok&& t) {
        braces = braces || t.k == Tok::LBrace;
        t.nl = nl;
        nl = false;
        out.push_back(std::move(t));
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u'\n' || c == u'\r') {
            nl = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Stops before the line break instead of eating it, so the next turn still sets nl for the
        // token that follows.
        if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            while (i < n && s.at(i) != u'\n' && s.at(i) != u'\r') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        // N'text' is an ordinary literal here
        if ((c == u'N' || c == u'n') && i + 1 < n && s.at(i + 1) == u'\'' && (i == 0 || !wordChar(s.at(i - 1)))) {
            // Only the prefix is passed over; the next turn meets the quote and reads the literal.
            ++i;
            continue;
        }
        if (c == u'\'') {
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == u'\'') {
                    // A doubled quote belongs to the value, so the scan steps over both: in
                    // 'it''s' the literal ends at the last quote.
                    if (j + 1 < n && s.at(j + 1) == u'\'') {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            Tok t;
            t.k = Tok::String;
            if (closed) {
                t.text = s.mid(i, j - i + 1);
                markDateLiteral(t);
                i = j + 1;
            } else {
                // The missing quote is added so that the text has the shape stringValue() expects.
                // The literal runs to the end of the input and is not examined as a date.
                t.text = s.mid(i) + u'\'';
                t.unterminated = true;
                i = n;
            }
            push(std::move(t));
            continue;
        }
        // A backquoted name is a name to the engine, as a double-quoted one is.
        if (c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? u']' : c;
            qsizetype j = i + 1;
            QString inner;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == close) {
                    if (j + 1 < n && s.at(j + 1) == close) {
                        // A doubled closing mark stands for one character of the name: [a]]b]
                        // gives a]b.
                        inner += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                inner += s.at(j);
                ++j;
            }
            Tok t;
            t.k = Tok::Quoted;
            t.unterminated = !closed;
            // Double quotes inside the name are doubled because the name is rewritten between
            // double quotes: [a"b] becomes "a""b". The upper-case copy is taken after this,
            // without the outer quotes.
            inner.replace(QLatin1String("\""), QLatin1String("\"\""));
            t.text = u'"' + inner + u'"';
            t.up = inner.toUpper();
            i = closed ? j + 1 : n;
            push(std::move(t));
            continue;
        }
        if (c == u'#') {
            // Access date literal #dd/mm/yyyy[ hh:mm[:ss]]#
            dt::Parts p;
            dt::DayFirst r = dt::DayFirst::NotADate;
            // "#" opens both dates and names, so the date is tried first and the name is what
            // remains.
            const qsizetype end = accessDate(s, i, p, r);
            if (end > 0) {
                // end is one past the closing "#", hence the 2: for #1/2/2024# at i = 0, end is 10
                // and the 8 characters from index 1 are taken.
                const QString v = s.mid(i + 1, end - i - 2).trimmed();
                Tok t = makeString(r == dt::DayFirst::Valid ? dt::isoText(p) : v);
                // There is no ISO form for such a date, so its text stays as written and the token
                // is marked for later stages.
                if (r == dt::DayFirst::OutOfRange) {
                    t.date = 2;
                    t.impossibleDate = true;
                }
                i = end;
                push(std::move(t));
                continue;
            }
            // a temporary table name
            qsizetype j = i + 1;
            while (j < n && wordChar(s.at(j))) ++j;
            Tok t;
            t.k = Tok::Quoted;
            // The "#" stays part of the name, so #tmp becomes "#tmp".
            t.text = u'"' + s.mid(i, j - i) + u'"';
            t.up = s.mid(i, j - i).toUpper();
            i = j;
            push(std::move(t));
            continue;
        }
        if (c == u'@') {
            qsizetype j = i + 1;
            // A second "@" joins the same token, so @@name is one Var and not two.
            if (j < n && s.at(j) == u'@') ++j;
            while (j < n && wordChar(s.at(j))) ++j;
            Tok t;
            t.k = Tok::Var;
            t.text = s.mid(i, j - i);
            t.up = t.text.toUpper();
            i = j;
            push(std::move(t));
            continue;
        }
        if (wordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && wordChar(s.at(j))) ++j;
            push(makeWord(s.mid(i, j - i)));
            i = j;
            continue;
        }
        // A dot followed by a digit starts a number, as in .5; any other dot reaches the switch
        // below and becomes a Dot token.
        if (c.isDigit() || (c == u'.' && i + 1 < n && s.at(i + 1).isDigit())) {
            qsizetype j = i;
            if (c == u'0' && i + 1 < n && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X')) {
                j = i + 2;
                while (j < n && isxdigit(s.at(j).toLatin1())) ++j;
                Tok t;
                t.k = Tok::String;
                // 0x1F becomes X'1F', SQLite's blob literal. It has kind String although its text
                // starts with X, not with a quote.
                t.text = QStringLiteral("X'") + s.mid(i + 2, j - i - 2) + u'\'';
                i = j;
                push(std::move(t));
                continue;
            }
            while (j < n && s.at(j).isDigit()) ++j;
            if (j < n && s.at(j) == u'.') {
                ++j;
                while (j < n && s.at(j).isDigit()) ++j;
            }
            if (j < n && (s.at(j) == u'e' || s.at(j) == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s.at(k) == u'+' || s.at(k) == u'-')) ++k;
                // The exponent is taken only if a digit follows: 1e5 is one number, while 1e+
                // gives the number 1, the word e and the operator +.
                if (k < n && s.at(k).isDigit()) {
                    j = k;
                    while (j < n && s.at(j).isDigit()) ++j;
                }
            }
            Tok t;
            t.k = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
            push(std::move(t));
            continue;
        }
        // Each continue here goes on with the outer while loop; only the default case leaves the
        // switch, for the operators below.
        switch (c.unicode()) {
        case u'(':
            push(makeOp(QStringLiteral("("), Tok::LParen));
            ++i;
            continue;
        case u')':
            push(makeOp(QStringLiteral(")"), Tok::RParen));
            ++i;
            continue;
        case u',':
            push(makeOp(QStringLiteral(","), Tok::Comma));
            ++i;
            continue;
        case u';':
            push(makeOp(QStringLiteral(";"), Tok::Semi));
            ++i;
            continue;
        case u'{':
            push(makeOp(QStringLiteral("{"), Tok::LBrace));
            ++i;
            continue;
        case u'}':
            push(makeOp(QStringLiteral("}"), Tok::RBrace));
            ++i;
            continue;
        case u'.':
            push(makeOp(QStringLiteral("."), Tok::Dot));
            ++i;
            continue;
        case u'?': {
            Tok t = makeOp(QStringLiteral("?"), Tok::Param);
            // a literal taken out of the text: its class follows as a private-use character
            if (i + 1 < n && s.at(i + 1).unicode() >= kLiteralMark && s.at(i + 1).unicode() < kLiteralMark + 0x80) {
                // The class is the distance from kLiteralMark, so kLiteralMark + 5 gives class 5.
                // Both characters are consumed, the mark here and the "?" below.
                t.cls = char(s.at(i + 1).unicode() - kLiteralMark);
                ++i;
            }
            push(std::move(t));
            ++i;
            continue;
        }
        default: break;
        }
        if (i + 1 < n) {
            // Pairs are tried before single characters, or "<=" would come out as two tokens. "!<"
            // (not less than) and "!>" (not greater than) are rewritten as ">=" and "<=".
            const QString two = s.mid(i, 2);
            static const QStringList twos = {"<=", ">=", "<>", "!=", "!<", "!>", "||", "=="};
            if (twos.contains(two)) {
                QString t = two;
                if (t == QLatin1String("!<")) t = QStringLiteral(">=");
                else if (t == QLatin1String("!>")) t = QStringLiteral("<=");
                push(makeOp(t));
                i += 2;
                continue;
            }
        }
        // Any character not handled above becomes an operator of its own, so the loop moves
        // forward on every turn.
        push(makeOp(QString(c)));
        ++i;
    }
    // ODBC escapes: {ts '...'}, {d '...'}, {t '...'}, {fn ...}, {oj ...}
    if (!braces) return; // none: no second copy of a long batch's tokens
    Toks res;
    res.reserve(out.size());
    int braceSkip = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        Tok& t = out[k];
        if (t.k == Tok::LBrace && k + 1 < out.size() && out[k + 1].k == Tok::Word) {
            const QString& w = out[k + 1].up;
            // The whole shape of four tokens must match: brace, word, string, brace. Otherwise the
            // tokens are kept.
            if ((w == "TS" || w == "D" || w == "T") && k + 3 < out.size() && out[k + 2].k == Tok::String &&
                out[k + 3].k == Tok::RBrace) {
                Tok lit = out[k + 2];
                QString v = stringValue(lit);
                dt::Parts p;
                // A {t '...'} value is left as it is, and so is one that parseIso() does not
                // accept.
                if (w != "T" && dt::parseIso(v, p)) v = dt::isoText(p);
                lit = makeString(v);
                // The literal takes the place of the opening brace, so it inherits whether that
                // brace began a line.
                lit.nl = t.nl;
                res.push_back(lit);
                // Three here and one from the loop skip all four tokens.
                k += 3;
                continue;
            }
            if (w == "FN" || w == "OJ") {
                // Drops the brace and its word but keeps what they enclose; the count makes a
                // closing brace go for each one opened. {fn a({fn b(x)})} comes out as a(b(x)).
                ++braceSkip;
                ++k;
                continue;
            }
        }
        if (t.k == Tok::RBrace && braceSkip > 0) {
            --braceSkip;
            continue;
        }
        // Moving is fine because the tests above look only at this token and later ones, never
        // back.
        res.push_back(std::move(t));
    }
    out = std::move(res);
}

} // namespace ado::sqlite::detail

namespace ado::sqlite {
// Offers the date test to code that holds only the raw text. i must be the position of the opening
// "#"; the result is the index after the closing one, or -1.
qsizetype accessDateEnd(const QString& s, qsizetype i) {
    detail::dt::Parts p;
    detail::dt::DayFirst r = detail::dt::DayFirst::NotADate;
    return detail::accessDate(s, i, p, r);
}
bool accessDateImpossible(const QString& s, qsizetype i) {
    detail::dt::Parts p;
    detail::dt::DayFirst r = detail::dt::DayFirst::NotADate;
    return detail::accessDate(s, i, p, r) > 0 && r == detail::dt::DayFirst::OutOfRange;
}
} // namespace ado::sqlite
