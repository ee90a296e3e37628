#include "data/SqlTexto.h"
#include "platform/ado/sqlite/Translator.h"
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
// stands, so what follows it is a token of its own; a "#" that opens none starts a temporary table's name.
// Only digits, separators, blanks and the "T" of a time can make a date, so no name hides inside one.
qsizetype finDeFechaNumeral(const QString& s, qsizetype i) {
    const qsizetype fin = s.indexOf(QLatin1Char('#'), i + 1);
    if (fin <= i + 1 || fin - i >= 32) return -1;
    for (qsizetype k = i + 1; k < fin; ++k) {
        const QChar c = s[k];
        if (!(c.isDigit() || c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char(':') ||
              c == QLatin1Char('.') || c == QLatin1Char('T')))
            return -1;
    }
    return fin + 1;
}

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
        if (!c.isSpace() && !comentario) llaveAbierta = c == QLatin1Char('{');
        if (c == QLatin1Char('\'')) {
            // The embedded engine takes a literal where a table name goes ("FROM 'MA_CUENTAS'",
            // "JOIN N'X'", "FROM A, 'B'", "FROM ('B')", "main.'B'") for that table: there it is a
            // name. (After "(" or "," it may also be a value of a list; one that is exactly a name
            // the rewrite knows is taken as that name.)
            const bool nombre = ultimo == QLatin1String("FROM") || ultimo == QLatin1String("JOIN") ||
                                ultimo == QLatin1String(",") || ultimo == QLatin1String(".") || ultimo == QLatin1String("(");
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
        } else if (c == QLatin1Char('"')) {
            // With quoted identifiers on (the server's default for our connections) and on the
            // embedded engine, "NAME" names a table or a column: it is one word, as [NAME] is.
            // A doubled quote inside stands for itself; an unclosed name is left as it is.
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
            out += QLatin1Char('"') + reemplazo(s.mid(i + 1, fin - i - 1)) + QLatin1Char('"');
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
            } else if (!c.isSpace() && c != QLatin1Char('{') && c != QLatin1Char('}')) {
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

QString MotivoCondicionInvalida(const QString& condicion) {
    static const char* const kPalabrasProhibidas[] = {
        "UNION",          "INTERSECT", "EXCEPT",  "INSERT",  "UPDATE",   "DELETE",  "MERGE",  "DROP",    "CREATE",
        "ALTER",          "TRUNCATE",  "EXEC",    "EXECUTE", "INTO",     "DECLARE", "SET",    "GRANT",   "REVOKE",
        "DENY",           "SHUTDOWN",  "WAITFOR", "BACKUP",  "RESTORE",  "USE",     "GO",     "BULK",    "OPENROWSET",
        "OPENDATASOURCE", "OPENQUERY", "OPENXML", "ATTACH",  "DETACH",   "PRAGMA",  "VACUUM", "REINDEX", "RECONFIGURE",
        "KILL",           "DBCC",      "OPTION",  "COMMIT",  "ROLLBACK", "BEGIN",   "SAVE",   "TRAN",    "TRANSACTION",
    };
    if (condicion.contains(QLatin1String("@ADMIN_"), Qt::CaseInsensitive))
        return QStringLiteral("no admite la marca \"@Admin_\"");
    const qsizetype n = condicion.size();
    int parentesis = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = condicion[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar cierre = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            bool cerrado = false;
            while (j < n) {
                if (condicion[j] == cierre) {
                    if (j + 1 < n && condicion[j + 1] == cierre) {
                        j += 2;
                        continue;
                    }
                    cerrado = true;
                    break;
                }
                ++j;
            }
            if (!cerrado)
                return c == QLatin1Char('\'') ? QStringLiteral("tiene un texto sin cerrar")
                                              : QStringLiteral("tiene un nombre sin cerrar");
            i = j + 1;
        } else if ((c == QLatin1Char('-') && i + 1 < n && condicion[i + 1] == QLatin1Char('-')) ||
                   (c == QLatin1Char('/') && i + 1 < n && condicion[i + 1] == QLatin1Char('*')) ||
                   (c == QLatin1Char('*') && i + 1 < n && condicion[i + 1] == QLatin1Char('/'))) {
            return QStringLiteral("no admite comentarios");
        } else if (c == QLatin1Char(';')) {
            return QStringLiteral("no admite el separador de sentencias \";\"");
        } else if (c == QLatin1Char('`')) {
            // Not the server's syntax; the embedded engine would read it as quoting a name.
            return QStringLiteral("no admite el carácter \"`\"");
        } else if (c == QLatin1Char('(')) {
            ++parentesis;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (--parentesis < 0) return QStringLiteral("cierra un paréntesis que no abrió");
            ++i;
        } else if (c == QLatin1Char('#') && finDeFechaNumeral(condicion, i) > 0) {
            i = finDeFechaNumeral(condicion, i);
        } else if (c.isDigit()) {
            // "1UNION" is the number 1 and the word UNION to both engines.
            i = finDeNumero(condicion, i);
        } else if (empiezaPalabra(c)) {
            qsizetype fin = i;
            while (fin < n && esCaracterPalabra(condicion[fin])) ++fin;
            const QString palabra = condicion.mid(i, fin - i);
            for (const char* p : kPalabrasProhibidas)
                if (palabra.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
                    return QStringLiteral("no admite %1").arg(palabra.toUpper());
            i = fin;
        } else {
            ++i;
        }
    }
    if (parentesis != 0) return QStringLiteral("tiene un paréntesis sin cerrar");
    return QString();
}

} // namespace data::sqltexto
