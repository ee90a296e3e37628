#include "data/SqlTexto.h"
#include "platform/ado/sqlite/Translator.h"
#include <QSet>
#include <array>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace data::sqltexto {

bool esCaracterPalabra(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$');
}

namespace {

// A word starts with a letter, "_", "@" or "#", as both engines read one; "$" and the digits only
// continue a word. Elsewhere "$" is a sign of its own, so "$FROM" is "$" and the keyword FROM.
bool empiezaPalabra(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#');
}

bool esHexadecimal(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Where a number that starts at i ends, as both engines read one: digits with a fraction and an
// exponent, or "0x" and hexadecimal digits. What follows is a token of its own: "1e5MA_CUENTAS" is
// 1e5 and the word MA_CUENTAS, "0xMA_CUENTAS" an empty binary and MA_CUENTAS.
qsizetype finDeNumero(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    if (s[i] == QLatin1Char('0') && i + 1 < n && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        qsizetype j = i + 2;
        while (j < n && esHexadecimal(s[j])) ++j;
        return j;
    }
    qsizetype j = i;
    while (j < n && s[j].isDigit()) ++j;
    if (j < n && s[j] == QLatin1Char('.')) {
        ++j;
        while (j < n && s[j].isDigit()) ++j;
    }
    if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
        qsizetype k = j + 1;
        if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
        if (k < n && s[k].isDigit()) {
            j = k;
            while (j < n && s[j].isDigit()) ++j;
        }
    }
    return j;
}

// Where an Access date literal that opens at i ("#31/12/2026#", "#2026-12-31 10:00#") ends, just after
// its closing "#", or -1 when the "#" opens none. The embedded engine reads one as a date wherever it
// stands, so what follows it is a token of its own; a "#" that opens none starts a temporary table's
// name ("#1--#" is the name "#1" and a comment). The translator's own rule decides, so both read alike.
qsizetype finDeFechaNumeral(const QString& s, qsizetype i) { return ado::sqlite::accessDateEnd(s, i); }

// The byte-order mark is a blank to the embedded engine ("FROM \uFEFF'MA_CUENTAS'" reads the table).
bool esBlanco(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

// Copies a quoted run starting at i (the opening character) into out; answers the index after it.
// A doubled closing character stands for itself; an unclosed run takes the rest of the text.
qsizetype copiaCitado(const QString& s, qsizetype i, QChar cierre, QString& out) {
    const qsizetype inicio = i++;
    while (i < s.size()) {
        if (s[i] == cierre) {
            if (i + 1 < s.size() && s[i + 1] == cierre) {
                i += 2;
                continue;
            }
            ++i;
            out += s.mid(inicio, i - inicio);
            return i;
        }
        ++i;
    }
    out += s.mid(inicio);
    return s.size();
}

// The text an EXEC of a text runs ("EXEC ('SELECT ' + N'x')"): the group that opens at `abre`
// is read to its closing parenthesis, its literals joined in order, as the embedded engine joins
// them. Answers false, touching nothing, when the group names a variable (its text is not in the
// statement) or is not closed.
bool textoDinamico(const QString& s, qsizetype abre, QString& texto, qsizetype& fin) {
    int nivel = 0;
    qsizetype i = abre;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            QString literal;
            i = copiaCitado(s, i, c, literal);
            if (!literal.endsWith(QLatin1Char('\'')) || literal.size() < 2) return false;
            texto += literal.mid(1, literal.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            QString nombre;
            i = copiaCitado(s, i, c == QLatin1Char('[') ? QLatin1Char(']') : c, nombre);
        } else if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            while (i < s.size() && s[i] != QLatin1Char('\n') && s[i] != QLatin1Char('\r')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
            const qsizetype f = s.indexOf(QStringLiteral("*/"), i + 2);
            i = f < 0 ? s.size() : f + 2;
        } else if (c == QLatin1Char('@')) {
            return false;
        } else {
            if (c == QLatin1Char('(')) ++nivel;
            else if (c == QLatin1Char(')') && --nivel == 0) {
                fin = i + 1;
                return true;
            }
            ++i;
        }
    }
    return false;
}

// Where the group an EXEC runs opens, when one does: after blanks, comments and the ODBC escape
// openers "{fn" and "{oj", which both engines drop before they read the statement ("EXEC {fn
// ('...')" runs the text as "EXEC ('...')" does). -1 when something else follows the EXEC.
qsizetype grupoDeExec(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    const auto salta = [&](qsizetype j) {
        for (;;) {
            while (j < n && esBlanco(s[j])) ++j;
            if (j + 1 < n && s[j] == QLatin1Char('-') && s[j + 1] == QLatin1Char('-')) {
                while (j < n && s[j] != QLatin1Char('\n') && s[j] != QLatin1Char('\r')) ++j;
            } else if (j + 1 < n && s[j] == QLatin1Char('/') && s[j + 1] == QLatin1Char('*')) {
                const qsizetype f = s.indexOf(QStringLiteral("*/"), j + 2);
                j = f < 0 ? n : f + 2;
            } else {
                return j;
            }
        }
    };
    for (i = salta(i); i < n && s[i] == QLatin1Char('{');) {
        const qsizetype palabra = salta(i + 1);
        qsizetype fin = palabra;
        while (fin < n && esCaracterPalabra(s[fin])) ++fin;
        const QString w = s.mid(palabra, fin - palabra);
        if (w.compare(QLatin1String("FN"), Qt::CaseInsensitive) != 0 && w.compare(QLatin1String("OJ"), Qt::CaseInsensitive) != 0)
            return -1;
        i = salta(fin);
    }
    return i < n && s[i] == QLatin1Char('(') ? i : -1;
}

} // namespace

QString ReemplazaPalabras(const QString& s, const std::function<QString(const QString&)>& reemplazo) {
    QString out;
    out.reserve(s.size() + 16);
    qsizetype i = 0;
    // The last token of the code (a word in upper case or a punctuation mark), to tell where a
    // quoted literal stands for a table.
    QString ultimo, penultimo;
    const auto pone = [&](const QString& t) {
        penultimo = ultimo;
        ultimo = t;
    };
    // A table hint's group ("WITH (NOLOCK)", a bare "(NOLOCK)") is dropped before the embedded engine
    // reads the statement, so what follows it follows what stood before the group (and its WITH).
    struct Grupo {
        QString antes;
        bool pista = false;
    };
    QList<Grupo> grupos;
    // An ODBC escape's braces, and the FN or OJ after its "{", are taken out before the embedded
    // engine reads the statement ("FROM {fn 'MA_CUENTAS'}" is "FROM 'MA_CUENTAS'" to it), so they
    // leave the last token as it was.
    bool llaveAbierta = false;
    while (i < s.size()) {
        const QChar c = s[i];
        const bool trasLlave = llaveAbierta;
        const bool comentario = i + 1 < s.size() && ((c == QLatin1Char('-') && s[i + 1] == QLatin1Char('-')) ||
                                                     (c == QLatin1Char('/') && s[i + 1] == QLatin1Char('*')));
        if (!esBlanco(c) && !comentario) llaveAbierta = c == QLatin1Char('{');
        if (c == QLatin1Char('\'')) {
            // The embedded engine takes a literal where a table name goes ("FROM 'MA_CUENTAS'",
            // "JOIN N'X'", "FROM A, 'B'", "FROM ('B')", "main.'B'", "x IN 'B'") for that table: there
            // it is a name. (After "(" or "," it may also be a value of a list; one that is exactly a
            // name the rewrite knows is taken as that name.)
            const bool nombre = ultimo == QLatin1String("FROM") || ultimo == QLatin1String("JOIN") ||
                                ultimo == QLatin1String("IN") || ultimo == QLatin1String(",") ||
                                ultimo == QLatin1String(".") || ultimo == QLatin1String("(");
            QString literal;
            i = copiaCitado(s, i, c, literal);
            if (nombre && literal.size() >= 2 && literal.endsWith(QLatin1Char('\''))) {
                const QString dentro = literal.mid(1, literal.size() - 2);
                const QString nuevo = reemplazo(dentro);
                out += nuevo == dentro ? literal : QLatin1Char('\'') + nuevo + QLatin1Char('\'');
            } else {
                out += literal;
            }
            pone(QStringLiteral("'"));
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // With quoted identifiers on (the server's default for our connections) and on the
            // embedded engine, "NAME" names a table or a column: it is one word, as [NAME] is, and
            // so is `NAME` to the embedded engine (the server refuses it). A doubled quote inside
            // stands for itself; an unclosed name is left as it is.
            qsizetype fin = i + 1;
            bool cerrado = false;
            while (fin < s.size()) {
                if (s[fin] == c) {
                    if (fin + 1 < s.size() && s[fin + 1] == c) {
                        fin += 2;
                        continue;
                    }
                    cerrado = true;
                    break;
                }
                ++fin;
            }
            if (!cerrado) {
                out += s.mid(i);
                break;
            }
            out += c + reemplazo(s.mid(i + 1, fin - i - 1)) + c;
            i = fin + 1;
            pone(QStringLiteral("\""));
        } else if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            // A line comment ends at a carriage return too, as the engines read it ("\r" alone
            // separates the statements of a script).
            qsizetype fin = i;
            while (fin < s.size() && s[fin] != QLatin1Char('\n') && s[fin] != QLatin1Char('\r')) ++fin;
            out += s.mid(i, fin - i);
            i = fin;
        } else if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
            qsizetype fin = s.indexOf(QStringLiteral("*/"), i + 2);
            fin = fin < 0 ? s.size() : fin + 2;
            out += s.mid(i, fin - i);
            i = fin;
        } else if (c == QLatin1Char('[')) {
            // "]]" inside a bracketed name stands for "]".
            qsizetype fin = i + 1;
            while (fin < s.size() &&
                   !(s[fin] == QLatin1Char(']') && !(fin + 1 < s.size() && s[fin + 1] == QLatin1Char(']'))))
                fin += s[fin] == QLatin1Char(']') ? 2 : 1;
            if (fin >= s.size()) {
                out += s.mid(i);
                break;
            }
            const QString nombre = s.mid(i + 1, fin - i - 1);
            out += QLatin1Char('[') + reemplazo(nombre) + QLatin1Char(']');
            i = fin + 1;
            pone(QStringLiteral("]"));
        } else if (c == QLatin1Char('#') && finDeFechaNumeral(s, i) > 0) {
            const qsizetype fin = finDeFechaNumeral(s, i);
            out += s.mid(i, fin - i);
            pone(QStringLiteral("'")); // a date is a literal to the engine
            i = fin;
        } else if (c.isDigit()) {
            // The engines read "1MA_CUENTAS" as 1 followed by the word MA_CUENTAS, so the word
            // after a number is looked at on its own.
            const qsizetype fin = finDeNumero(s, i);
            out += s.mid(i, fin - i);
            pone(s.mid(i, fin - i));
            i = fin;
        } else if (empiezaPalabra(c)) {
            qsizetype fin = i;
            while (fin < s.size() && esCaracterPalabra(s[fin])) ++fin;
            const QString palabra = s.mid(i, fin - i);
            out += reemplazo(palabra);
            // The N of a Unicode literal (N'...') is part of the literal, not a token of its own.
            const bool prefijoN = fin < s.size() && s[fin] == QLatin1Char('\'') &&
                                  palabra.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
            const QString mayusculas = palabra.toUpper();
            // {fn ...}, {oj ...}, and {d '...'}, {t '...'}, {ts '...'}, which leave their literal in place.
            const bool escape = trasLlave && (mayusculas == QLatin1String("FN") || mayusculas == QLatin1String("OJ") ||
                                              mayusculas == QLatin1String("D") || mayusculas == QLatin1String("T") ||
                                              mayusculas == QLatin1String("TS"));
            if (!grupos.isEmpty() && ado::sqlite::isTableHint(mayusculas)) grupos.last().pista = true;
            if (mayusculas == QLatin1String("EXEC") || mayusculas == QLatin1String("EXECUTE")) {
                // EXEC ('...' + '...') runs the text its literals make together: that text is read
                // as a statement of its own, and goes out as one literal.
                // The escapes and comments before its group stay as they were.
                const qsizetype abre = grupoDeExec(s, fin);
                QString dinamico;
                qsizetype cierre = -1;
                if (abre >= 0 && textoDinamico(s, abre, dinamico, cierre)) {
                    QString leido = ReemplazaPalabras(dinamico, reemplazo);
                    leido.replace(QLatin1Char('\''), QLatin1String("''"));
                    const QString antes = s.mid(fin, abre - fin);
                    out += (antes.trimmed().isEmpty() ? QStringLiteral(" ") : antes) + QStringLiteral("(N'") + leido +
                           QStringLiteral("')");
                    pone(QStringLiteral(")"));
                    i = cierre;
                    continue;
                }
            }
            if (!prefijoN && !escape) pone(mayusculas);
            i = fin;
        } else {
            out += c;
            if (c == QLatin1Char('(')) {
                const bool trasWith = ultimo == QLatin1String("WITH") || ultimo == QLatin1String("WHITH");
                grupos.append(Grupo{trasWith ? penultimo : ultimo});
                pone(QString(c));
            } else if (c == QLatin1Char(')') && !grupos.isEmpty()) {
                const Grupo g = grupos.takeLast();
                pone(g.pista ? g.antes : QString(c));
            } else if (!esBlanco(c) && c != QLatin1Char('{') && c != QLatin1Char('}')) {
                pone(QString(c));
            }
            ++i;
        }
    }
    return out;
}

void RecorrePalabras(const QString& sql, const std::function<void(const QString&)>& visita) {
    ReemplazaPalabras(sql, [&](const QString& w) {
        visita(w);
        return w;
    });
}

} // namespace data::sqltexto

namespace data::sqltexto {

namespace {
const QString kMarcaAdmin = QStringLiteral("@ADMIN_");
bool esMarca(const QString& w) { return w.size() > kMarcaAdmin.size() && w.startsWith(kMarcaAdmin, Qt::CaseInsensitive); }
} // namespace

// A mark is a word that starts with "@ADMIN_": a text without that run of letters has none, and a
// batch of thousands of statements is then neither walked word by word nor copied.
bool TieneMarcaAdmin(const QString& sql) {
    if (!sql.contains(kMarcaAdmin, Qt::CaseInsensitive)) return false;
    bool hay = false;
    RecorrePalabras(sql, [&](const QString& w) { hay = hay || esMarca(w); });
    return hay;
}

QString QuitaMarcasAdmin(const QString& sql) {
    if (!sql.contains(kMarcaAdmin, Qt::CaseInsensitive)) return sql;
    return ReemplazaPalabras(sql, [](const QString& w) { return esMarca(w) ? w.mid(kMarcaAdmin.size()) : w; });
}

namespace {
// A character as a case-insensitive comparison sees it: ASCII letters in lower case, the rest by
// Unicode's simple folding (which takes two characters outside ASCII into it: the long s and the
// Kelvin sign).
inline char16_t pliega(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}
// Whether `palabra` (lower case ASCII) starts at `i`.
inline bool empiezaCon(const char16_t* p, qsizetype n, qsizetype i, const char* palabra) {
    for (qsizetype k = 0; palabra[k]; ++k, ++i)
        if (i >= n || pliega(p[i]) != char16_t(palabra[k])) return false;
    return true;
}

// Looks at a character that may start one of the words. Most such letters start none (the C of
// "CUENTA", the T of "TOTAL"): the second letter, which for every word is an ASCII letter no other
// character folds to, turns them away before the whole word is compared.
inline void miraInicial(const char16_t* p, qsizetype n, qsizetype i, PalabrasDeEnvio& r) {
    const char16_t segunda = i + 1 < n ? char16_t(p[i + 1] | 0x20) : 0;
    switch (p[i] | 0x20) {
    case u'c':
        if (segunda == u'r') r.create = r.create || empiezaCon(p, n, i, "create");
        break;
    case u'd':
        if (segunda == u'r') r.drop = r.drop || empiezaCon(p, n, i, "drop");
        else if (segunda == u'e') r.del = r.del || empiezaCon(p, n, i, "delete");
        break;
    case u't':
        if (segunda == u'r') r.trans = r.trans || empiezaCon(p, n, i, "trans");
        break;
    case u'`': // '@' (and the backquote, which the word turns away)
        if (segunda == u'a') r.admin = r.admin || empiezaCon(p, n, i, "@admin_");
        break;
    default: break;
    }
}
} // namespace

PalabrasDeEnvio BuscaPalabrasDeEnvio(QStringView sql) {
    PalabrasDeEnvio hallado;
    const char16_t* p = sql.utf16();
    const qsizetype n = sql.size();
    // No character outside ASCII folds to the first two letters of any of the words, and a
    // character with 0x20 set on is one of them only when it is that letter in either case (or "@"
    // for the backquote): where the processor allows, eight places are told at once by their first
    // two characters, and only those that start "cr", "dr", "de", "tr" or "@a" are looked at.
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i bajo = _mm_set1_epi16(0x20);
    auto igual = [](__m128i v, char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(c))); };
    for (; i + 9 <= n; i += 8) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), bajo);
        const __m128i w = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1)), bajo);
        const __m128i d = igual(v, u'd');
        const __m128i r = _mm_and_si128(_mm_or_si128(_mm_or_si128(igual(v, u'c'), igual(v, u't')), d), igual(w, u'r'));
        const __m128i e = _mm_and_si128(d, igual(w, u'e'));
        const __m128i a = _mm_and_si128(igual(v, u'`'), igual(w, u'a'));
        // each character is two bits of the mask
        for (unsigned bits = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(r, e), a))); bits;) {
            const int byte = std::countr_zero(bits);
            bits &= ~(3u << byte);
            miraInicial(p, n, i + byte / 2, hallado);
        }
    }
#endif
    for (; i < n; ++i) {
        const char16_t x = char16_t(p[i] | 0x20);
        if (x == u'c' || x == u'd' || x == u't' || x == u'`') miraInicial(p, n, i, hallado);
    }
    return hallado;
}

} // namespace data::sqltexto

namespace data::sqltexto {

namespace {

// The words the server keeps for its own statements and clauses: none of them is a column, a table
// or an alias in a condition, so none may stand where the condition's reading puts a name (the
// server would read a statement or a clause there).
const QSet<QString>& reservadas() {
    static const QSet<QString> r = [] {
        static const char* const k[] = {
            "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN", "BREAK",
            "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED", "COALESCE",
            "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE", "CONTINUE",
            "CONVERT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
            "CURRENT_USER", "CURSOR", "DATABASE", "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY",
            "DESC", "DISK", "DISTINCT", "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE",
            "EXCEPT", "EXEC", "EXECUTE", "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR",
            "FOREIGN", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL", "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING",
            "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT", "IDENTITYCOL", "IF", "IN", "INDEX", "INNER", "INSERT",
            "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL", "LEFT", "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL",
            "NOCHECK", "NONCLUSTERED", "NOT", "NULL", "NULLIF", "OF", "OFF", "OFFSETS", "ON", "OPEN",
            "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION", "OR", "ORDER", "OUTER", "OVER",
            "PERCENT", "PIVOT", "PLAN", "PRECISION", "PRIMARY", "PRINT", "PROC", "PROCEDURE", "PUBLIC",
            "RAISERROR", "READ", "READTEXT", "RECONFIGURE", "REFERENCES", "REPLICATION", "RESTORE", "RESTRICT",
            "RETURN", "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA",
            "SECURITYAUDIT", "SELECT", "SEMANTICKEYPHRASETABLE", "SEMANTICSIMILARITYDETAILSTABLE",
            "SEMANTICSIMILARITYTABLE", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS",
            "SYSTEM_USER", "TABLE", "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION",
            "TRIGGER", "TRUNCATE", "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT",
            "USE", "USER", "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH", "WITHIN",
            "WRITETEXT",
            // statements and clauses the server reads without keeping the word, and the embedded engine's own
            "GO", "THROW", "DISABLE", "ENABLE", "RECEIVE", "SEND", "MOVE", "GET", "ATTACH", "DETACH", "PRAGMA",
            "VACUUM", "REINDEX", "ANALYZE", "GLOB", "REGEXP", "MATCH", "LIMIT", "OFFSET", "NOTNULL", "RETURNING",
            "WINDOW", "FILTER", "RAISE", "ABORT", "FAIL", "IGNORE"};
        QSet<QString> s;
        for (const char* w : k) s.insert(QString::fromLatin1(w));
        return s;
    }();
    return r;
}

// A token of the condition, as both engines split it.
struct Ficha {
    enum Tipo { Palabra, Nombre, Literal, Variable, Signo, Fin } tipo = Fin;
    QString texto; // a word in upper case (as the translator upper-cases it), a sign as written
};

// Reads a condition as one boolean expression of the server's language: comparisons, LIKE, BETWEEN,
// IN, IS NULL, EXISTS and sub-queries (a SELECT with its FROM, joins, WHERE, GROUP BY and HAVING),
// joined by AND, OR and NOT, over columns, literals, functions, CASE and CAST. Whatever would follow
// the expression (another statement, a clause, a set operator) is refused, as is a reserved word
// where a name goes. Answers the reason in Spanish, or an empty text.
class LectorCondicion {
public:
    explicit LectorCondicion(QList<Ficha> fichas) : m_f(std::move(fichas)) {}

    QString lee() {
        if (m_f.size() <= 1) return QString();
        if (!condicion() || !m_motivo.isEmpty()) return m_motivo.isEmpty() ? rechaza() : m_motivo;
        if (actual().tipo != Ficha::Fin) return rechaza();
        return QString();
    }

    // A select list of columns: each "*", a name or a qualified name ("T.COL", "T.*"), with an
    // optional alias ("COL AS NOMBRE", "COL NOMBRE"); nothing else.
    QString leeColumnas() {
        if (m_f.size() <= 1) return QString();
        do {
            if (!columna()) return m_motivo.isEmpty() ? rechaza() : m_motivo;
        } while (toma(","));
        if (actual().tipo != Ficha::Fin) return rechaza();
        return QString();
    }

private:
    bool columna() {
        if (toma("*")) return true;
        if (!esNombreLibre(actual())) return falla();
        ++m_i;
        while (toma(".")) {
            if (toma("*")) return true;
            if (!esNombreLibre(actual())) return falla();
            ++m_i;
        }
        if (toma("AS") && !esNombreLibre(actual())) return falla();
        if (esNombreLibre(actual())) ++m_i;
        return true;
    }
    const Ficha& actual() const { return m_f[std::min<qsizetype>(m_i, m_f.size() - 1)]; }
    const Ficha& siguiente() const { return m_f[std::min<qsizetype>(m_i + 1, m_f.size() - 1)]; }
    bool es(const char* t) const {
        const Ficha& f = actual();
        return (f.tipo == Ficha::Palabra || f.tipo == Ficha::Signo) && f.texto == QLatin1String(t);
    }
    bool toma(const char* t) {
        if (!es(t)) return false;
        ++m_i;
        return true;
    }
    bool exige(const char* t) { return toma(t) || falla(); }
    bool falla() {
        if (m_motivo.isEmpty()) m_motivo = rechaza();
        return false;
    }
    QString rechaza() const {
        const Ficha& f = actual();
        if (f.tipo == Ficha::Fin) return QStringLiteral("no es una condición completa");
        return QStringLiteral("no admite %1").arg(f.texto);
    }
    struct Nivel {
        LectorCondicion& l;
        bool ok;
        explicit Nivel(LectorCondicion& lector) : l(lector), ok(++lector.m_nivel <= 200) {
            if (!ok && l.m_motivo.isEmpty()) l.m_motivo = QStringLiteral("anida demasiadas expresiones");
        }
        ~Nivel() { --l.m_nivel; }
    };
    bool esNombreLibre(const Ficha& f) const {
        return f.tipo == Ficha::Nombre || (f.tipo == Ficha::Palabra && !reservadas().contains(f.texto));
    }

    // condition := and-term { OR and-term }
    bool condicion() {
        Nivel n(*this);
        if (!n.ok) return false;
        if (!conjuncion()) return false;
        while (toma("OR"))
            if (!conjuncion()) return false;
        return true;
    }
    bool conjuncion() {
        if (!negacion()) return false;
        while (toma("AND"))
            if (!negacion()) return false;
        return true;
    }
    bool negacion() {
        Nivel n(*this);
        if (!n.ok) return false;
        if (toma("NOT")) return negacion();
        return predicado();
    }
    // A value, and what it is compared with.
    bool predicado() {
        if (!expresion()) return false;
        static const char* const comparaciones[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
        for (const char* c : comparaciones) {
            if (!toma(c)) continue;
            if (es("ALL") || es("ANY") || es("SOME")) {
                ++m_i;
                return exige("(") && consulta() && exige(")");
            }
            return expresion();
        }
        if (toma("IS")) {
            toma("NOT");
            return exige("NULL");
        }
        const bool no = toma("NOT");
        if (toma("LIKE")) {
            if (!expresion()) return false;
            return !toma("ESCAPE") || expresion();
        }
        if (toma("BETWEEN")) return expresion() && exige("AND") && expresion();
        if (toma("IN")) {
            if (!exige("(")) return false;
            if (es("SELECT")) return consulta() && exige(")");
            return lista() && exige(")");
        }
        return !no || falla();
    }
    bool lista() {
        if (!condicion()) return false;
        while (toma(","))
            if (!condicion()) return false;
        return true;
    }
    // expression := term { (+ - & | ^) term }
    bool expresion() {
        Nivel n(*this);
        if (!n.ok) return false;
        if (!termino()) return false;
        while (es("+") || es("-") || es("&") || es("|") || es("^") || es("||")) {
            ++m_i;
            if (!termino()) return false;
        }
        return true;
    }
    bool termino() {
        if (!unario()) return false;
        while (es("*") || es("/") || es("%")) {
            ++m_i;
            if (!unario()) return false;
        }
        return true;
    }
    bool unario() {
        Nivel n(*this);
        if (!n.ok) return false;
        if (es("-") || es("+") || es("~")) {
            ++m_i;
            return unario();
        }
        if (!primario()) return false;
        // A value compared under another collation ("RAZON_SOCIAL COLLATE Modern_Spanish_CI_AI"):
        // the collation is a plain name.
        while (toma("COLLATE")) {
            const Ficha& c = actual();
            if (c.tipo != Ficha::Palabra || reservadas().contains(c.texto)) return falla();
            for (const QChar ch : c.texto)
                if (!(ch.isLetterOrNumber() && ch.unicode() < 0x80) && ch != QLatin1Char('_')) return falla();
            ++m_i;
        }
        return true;
    }
    bool primario() {
        const Ficha& f = actual();
        if (f.tipo == Ficha::Literal || f.tipo == Ficha::Variable) {
            ++m_i;
            return true;
        }
        if (toma("NULL") || toma("CURRENT_TIMESTAMP") || toma("CURRENT_USER") || toma("SESSION_USER") ||
            toma("SYSTEM_USER") || toma("USER"))
            return true;
        if (toma("(")) {
            // A sub-query that gives one value, a parenthesised condition or a list's values.
            if (es("SELECT")) return consulta() && exige(")");
            return lista() && exige(")");
        }
        if (toma("EXISTS")) return exige("(") && consulta() && exige(")");
        if (toma("CASE")) {
            if (!es("WHEN") && !condicion()) return false;
            if (!es("WHEN")) return falla();
            while (toma("WHEN"))
                if (!condicion() || !exige("THEN") || !condicion()) return false;
            if (toma("ELSE") && !condicion()) return false;
            return exige("END");
        }
        if (toma("CAST") || (es("TRY_CAST") && siguiente().texto == QLatin1String("(") && toma("TRY_CAST")))
            return exige("(") && condicion() && exige("AS") && tipo() && exige(")");
        if (toma("CONVERT") || toma("TRY_CONVERT")) {
            if (!exige("(") || !tipo() || !exige(",") || !condicion()) return false;
            if (toma(",") && !condicion()) return false;
            return exige(")");
        }
        // Functions the server names with a reserved word.
        if ((es("LEFT") || es("RIGHT") || es("COALESCE") || es("NULLIF")) && siguiente().texto == QLatin1String("(")) {
            ++m_i;
            return argumentos();
        }
        if (!esNombreLibre(f)) return falla();
        // a column, a qualified column, or a function
        ++m_i;
        while (toma(".")) {
            if (toma("*")) return true;
            if (!esNombreLibre(actual())) return falla();
            ++m_i;
        }
        if (es("(")) return argumentos();
        return true;
    }
    bool argumentos() {
        if (!exige("(")) return false;
        if (toma(")")) return true;
        (void)(toma("DISTINCT") || toma("ALL"));
        if (toma("*")) return exige(")");
        return lista() && exige(")");
    }
    bool tipo() {
        if (!esNombreLibre(actual())) return falla();
        ++m_i;
        if (toma("(")) {
            if (!toma("MAX")) {
                if (actual().tipo != Ficha::Literal) return falla();
                ++m_i;
                if (toma(",")) {
                    if (actual().tipo != Ficha::Literal) return falla();
                    ++m_i;
                }
            }
            return exige(")");
        }
        return true;
    }
    // A name, possibly qualified by a schema or a database ("dbo.T", "Empresa..T").
    bool nombreCalificado() {
        if (!esNombreLibre(actual())) return falla();
        ++m_i;
        while (toma(".")) {
            if (es(".")) continue;
            if (!esNombreLibre(actual())) return falla();
            ++m_i;
        }
        return true;
    }
    bool alias() {
        toma("AS");
        if (esNombreLibre(actual()) || actual().tipo == Ficha::Literal) {
            ++m_i;
            return true;
        }
        return true;
    }
    // query := SELECT [ALL|DISTINCT] [TOP n [PERCENT]] items [FROM sources] [WHERE c] [GROUP BY ...]
    //          [HAVING c] [ORDER BY ...]
    bool consulta() {
        Nivel n(*this);
        if (!n.ok) return false;
        if (!exige("SELECT")) return false;
        (void)(toma("ALL") || toma("DISTINCT"));
        if (toma("TOP")) {
            if (toma("(")) {
                if (!expresion() || !exige(")")) return false;
            } else if (actual().tipo == Ficha::Literal) {
                ++m_i;
            } else {
                return falla();
            }
            toma("PERCENT");
        }
        do {
            if (toma("*")) continue;
            if (!condicion()) return false;
            if (es("AS") || esNombreLibre(actual()) || actual().tipo == Ficha::Literal) alias();
        } while (toma(","));
        if (toma("FROM")) {
            do {
                if (!origen()) return false;
            } while (toma(","));
        }
        if (toma("WHERE") && !condicion()) return false;
        if (toma("GROUP")) {
            if (!exige("BY") || !lista()) return false;
        }
        if (toma("HAVING") && !condicion()) return false;
        if (toma("ORDER")) {
            if (!exige("BY")) return false;
            do {
                if (!expresion()) return false;
                (void)(toma("ASC") || toma("DESC"));
            } while (toma(","));
        }
        return m_motivo.isEmpty();
    }
    bool origen() {
        Nivel n(*this);
        if (!n.ok) return false;
        if (toma("(")) {
            if (es("SELECT")) {
                if (!consulta() || !exige(")")) return false;
            } else if (!origen() || !exige(")")) {
                return false;
            }
            alias();
        } else {
            if (!nombreCalificado()) return false;
            alias();
            if (toma("WITH")) {
                if (!exige("(")) return false;
                do {
                    if (!esNombreLibre(actual()) && !es("HOLDLOCK")) return falla();
                    ++m_i;
                } while (toma(","));
                if (!exige(")")) return false;
            }
        }
        for (;;) {
            if (toma("CROSS")) {
                if (!exige("JOIN") || !origenSimple()) return false;
                continue;
            }
            if (toma("INNER")) {
                if (!exige("JOIN")) return false;
            } else if (toma("LEFT") || toma("RIGHT") || toma("FULL")) {
                toma("OUTER");
                if (!exige("JOIN")) return false;
            } else if (!toma("JOIN")) {
                return true;
            }
            if (!origenSimple() || !exige("ON") || !condicion()) return false;
        }
    }
    bool origenSimple() {
        if (toma("(")) {
            if (es("SELECT")) {
                if (!consulta() || !exige(")")) return false;
            } else if (!origen() || !exige(")")) {
                return false;
            }
            alias();
            return true;
        }
        if (!nombreCalificado()) return false;
        alias();
        if (toma("WITH")) {
            if (!exige("(")) return false;
            do {
                if (!esNombreLibre(actual()) && !es("HOLDLOCK")) return falla();
                ++m_i;
            } while (toma(","));
            return exige(")");
        }
        return true;
    }

    QList<Ficha> m_f;
    qsizetype m_i = 0;
    int m_nivel = 0;
    QString m_motivo;
};

} // namespace

namespace {
// Splits outside text into the tokens both engines read (the marker, comments, a backquote, the
// separator, an unclosed quote or group and an Access date that names no day refused on the way):
// answers why it is refused, or an empty text with the tokens in `fichas`.
QString leeFichas(const QString& condicion, QList<Ficha>& fichas) {
    if (condicion.contains(QLatin1String("@ADMIN_"), Qt::CaseInsensitive))
        return QStringLiteral("no admite la marca \"@Admin_\"");
    // What the server reads as a comment is looked for in the whole text but quoted runs: the
    // server reads no date between "#" signs ("#1--#" is a name and a comment to it).
    const qsizetype n = condicion.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = condicion[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar cierre = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n && !(condicion[j] == cierre && !(j + 1 < n && condicion[j + 1] == cierre)))
                j += condicion[j] == cierre ? 2 : 1;
            if (j >= n)
                return c == QLatin1Char('\'') ? QStringLiteral("tiene un texto sin cerrar")
                                              : QStringLiteral("tiene un nombre sin cerrar");
            i = j;
        } else if ((c == QLatin1Char('-') && i + 1 < n && condicion[i + 1] == QLatin1Char('-')) ||
                   (c == QLatin1Char('/') && i + 1 < n && condicion[i + 1] == QLatin1Char('*')) ||
                   (c == QLatin1Char('*') && i + 1 < n && condicion[i + 1] == QLatin1Char('/'))) {
            return QStringLiteral("no admite comentarios");
        } else if (c == QLatin1Char('`')) {
            // Not the server's syntax; the embedded engine would read it as quoting a name.
            return QStringLiteral("no admite el carácter \"`\"");
        }
    }
    // The tokens, read as the engines read them.
    int parentesis = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = condicion[i];
        if (esBlanco(c)) {
            ++i;
        } else if (c == QLatin1Char('\'') || ((c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n &&
                                               condicion[i + 1] == QLatin1Char('\''))) {
            QString literal;
            i = copiaCitado(condicion, c == QLatin1Char('\'') ? i : i + 1, QLatin1Char('\''), literal);
            fichas.append({Ficha::Literal, QStringLiteral("'...'")});
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            QString nombre;
            i = copiaCitado(condicion, i, c == QLatin1Char('[') ? QLatin1Char(']') : c, nombre);
            fichas.append({Ficha::Nombre, nombre});
        } else if (c == QLatin1Char(';')) {
            return QStringLiteral("no admite el separador de sentencias \";\"");
        } else if (c == QLatin1Char('`')) {
            // Not the server's syntax; the embedded engine would read it as quoting a name.
            return QStringLiteral("no admite el carácter \"`\"");
        } else if (c == QLatin1Char('#') && finDeFechaNumeral(condicion, i) > 0) {
            // The embedded engine reads a date there and refuses one that names no day; the
            // server reads none at all.
            const qsizetype fin = finDeFechaNumeral(condicion, i);
            if (ado::sqlite::accessDateImpossible(condicion, i))
                return QStringLiteral("tiene una fecha que no existe: %1").arg(condicion.mid(i, fin - i));
            i = fin;
            fichas.append({Ficha::Literal, QStringLiteral("#...#")});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && condicion[i + 1].isDigit())) {
            // "1UNION" is the number 1 and the word UNION to both engines.
            const qsizetype fin = c == QLatin1Char('.') ? finDeNumero(condicion, i + 1) : finDeNumero(condicion, i);
            fichas.append({Ficha::Literal, condicion.mid(i, fin - i)});
            i = fin;
        } else if (c == QLatin1Char('$')) {
            // A money literal ("$12.50"; "$" alone is 0 to the server).
            ++i;
            if (i < n && condicion[i].isDigit()) i = finDeNumero(condicion, i);
            fichas.append({Ficha::Literal, QStringLiteral("$")});
        } else if (c == QLatin1Char('@')) {
            qsizetype fin = i + 1;
            while (fin < n && esCaracterPalabra(condicion[fin])) ++fin;
            fichas.append({Ficha::Variable, condicion.mid(i, fin - i)});
            i = fin;
        } else if (empiezaPalabra(c)) {
            qsizetype fin = i;
            while (fin < n && esCaracterPalabra(condicion[fin])) ++fin;
            const QString palabra = condicion.mid(i, fin - i);
            // A temporary table's name is a name, never a word of the language.
            fichas.append({palabra.startsWith(QLatin1Char('#')) ? Ficha::Nombre : Ficha::Palabra, palabra.toUpper()});
            i = fin;
        } else {
            if (c == QLatin1Char('(')) ++parentesis;
            else if (c == QLatin1Char(')') && --parentesis < 0) return QStringLiteral("cierra un paréntesis que no abrió");
            static const char* const dobles[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||"};
            QString signo(c);
            for (const char* d : dobles)
                if (condicion.mid(i, 2) == QLatin1String(d)) signo = QString::fromLatin1(d);
            fichas.append({Ficha::Signo, signo});
            i += signo.size();
        }
    }
    if (parentesis != 0) return QStringLiteral("tiene un paréntesis sin cerrar");
    fichas.append({Ficha::Fin, QString()});
    return QString();
}
} // namespace

QString MotivoCondicionInvalida(const QString& condicion) {
    QList<Ficha> fichas;
    if (QString motivo = leeFichas(condicion, fichas); !motivo.isEmpty()) return motivo;
    return LectorCondicion(std::move(fichas)).lee();
}

QString MotivoColumnasInvalidas(const QString& lista) {
    QList<Ficha> fichas;
    if (QString motivo = leeFichas(lista, fichas); !motivo.isEmpty()) return motivo;
    return LectorCondicion(std::move(fichas)).leeColumnas();
}

} // namespace data::sqltexto
