/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent and keeps numbers as exact
 * decimals instead of doubles. ParseJson builds one Lector, whose position moves forward through
 * the text while ParseValue picks a reader from the next character, and ParseObject and ParseArray
 * call back into it. A VbError raised by a value or a repeated key is caught by the nearest
 * enclosing object or array, which writes a line and ends there with what it has. Error lines
 * gather in one process-wide text that ParseJson clears first, so ParserErrors has to be read
 * before the next parse.
 */
#include "extras/JSON.h"

#include "base/VbError.h"
#include "extras/cStringBuilder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcJson, "agenda.extras.json")

namespace extras {

namespace {
// Largest mantissa allowed, 2^96 - 1 = 79228162514264337593543950335. It has 29 digits, which is
// where the limit of 29 in parse comes from.
constexpr unsigned __int128 kMax96 = (static_cast<unsigned __int128>(1) << 96) - 1;

// Raises and does not return, so parse can call it as a plain statement. Inside an object or array
// the error becomes a line of the error text.
[[noreturn]] void tiposNoCoinciden() {
    throw base::VbError(base::err::TypeMismatch, QStringLiteral("No coinciden los tipos"), QStringLiteral("JSON"));
}
[[noreturn]] void desborde() {
    throw base::VbError(base::err::Overflow, QStringLiteral("Desbordamiento"), QStringLiteral("JSON"));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Decimal

QString Decimal::texto(QChar separador) const {
    // The loop below yields no digits for a zero mantissa, so zero is answered here, without sign
    // or scale.
    if (mantisa == 0) return QStringLiteral("0");
    QString digitos;
    unsigned __int128 m = mantisa;
    while (m > 0) {
        digitos.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    }
    int e = escala;
    // Only zeros of the fraction go, because the loop stops when the scale reaches 0: mantissa
    // 12300 with scale 3 becomes 123 with scale 1, printed as 12.3, while 100 with scale 0 stays
    // 100. The equality operator compares this text, so 1.50 and 1.5 are equal.
    while (e > 0 && digitos.endsWith(QLatin1Char('0'))) {
        digitos.chop(1);
        --e;
    }
    if (e > 0) {
        // Pads so that one digit is left before the mark: mantissa 5 with scale 3 turns into 0005
        // and then 0.005.
        if (digitos.size() <= e) digitos = QString(e - digitos.size() + 1, QLatin1Char('0')) + digitos;
        digitos.insert(digitos.size() - e, separador);
    }
    return negativo ? QLatin1Char('-') + digitos : digitos;
}

// Collects the digits without their point, folds the point and the exponent into one power of ten,
// then shortens the digits until they fit 96 bits and a scale of 28. For 1.5e3 the digits are 15
// with one decimal, the power is 3 - 1 = 2, and the result is 1500 with scale 0.
Decimal Decimal::parse(const QString& s) {
    int i = 0;
    const int n = int(s.size());
    Decimal d;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) d.negativo = s[i++] == u'-';
    QString digitos;
    int fraccion = 0;
    bool punto = false;
    for (; i < n; ++i) {
        if (s[i].isDigit() && s[i].unicode() < 128) {
            digitos += s[i];
            if (punto) ++fraccion;
        } else if (s[i] == u'.' && !punto) {
            punto = true;
        } else {
            break;
        }
    }
    if (digitos.isEmpty()) tiposNoCoinciden();
    long long exponente = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) negExp = s[i++] == u'-';
        const int inicio = i;
        for (; i < n && s[i].isDigit() && s[i].unicode() < 128; ++i) {
            exponente = exponente * 10 + (s[i].unicode() - u'0');
            // Stops the exponent while it still fits its type. The sign is applied later, so a
            // huge negative exponent overflows here too.
            if (exponente > 100000) desborde();
        }
        if (i == inicio) tiposNoCoinciden();
        if (negExp) exponente = -exponente;
    }
    // The whole text has to be used up; anything left over, as in 1-2, is a type mismatch.
    if (i != n) tiposNoCoinciden();
    // value = digitos x 10^(exponente - fraccion)
    while (digitos.size() > 1 && digitos.startsWith(QLatin1Char('0'))) digitos.remove(0, 1);
    long long e = exponente - fraccion;
    // Zero leaves before the range checks, so 0e500 is plain zero and -0 loses its sign.
    if (digitos == QLatin1String("0")) return Decimal{};
    if (e >= 0) {
        // Checked before the zeros are appended, so a large exponent cannot build a huge string.
        if (digitos.size() + e > 29) desborde();
        digitos += QString(int(e), QLatin1Char('0'));
        e = 0;
    }
    // Too many decimals for the scale or the 96 bits: round the last digits away.
    auto cabe = [](const QString& ds) {
        // The length test comes first because 29 digits surely fit the 128-bit accumulator, while
        // a longer run could wrap round and seem to fit.
        if (ds.size() > 29) return false;
        unsigned __int128 m = 0;
        for (QChar c : ds) m = m * 10 + unsigned(c.unicode() - u'0');
        return m <= kMax96;
    };
    // Each turn drops one digit and raises the power by one. A number that is too big and has no
    // decimals left to drop is an overflow.
    while (-e > 28 || !cabe(digitos)) {
        if (e >= 0) desborde();
        const bool redondeaArriba = digitos.back().unicode() >= u'5';
        digitos.chop(1);
        ++e;
        if (digitos.isEmpty()) return Decimal{};
        // Carries the rounding through trailing nines: 1996 loses its 6 and 199 becomes 200. If
        // all are nines, 99 turns to 00 and gets a 1 in front, and the loop tests the longer text
        // again.
        if (redondeaArriba) {
            int k = int(digitos.size()) - 1;
            while (k >= 0 && digitos[k] == u'9') digitos[k--] = QLatin1Char('0');
            if (k < 0) digitos.prepend(QLatin1Char('1'));
            else digitos[k] = QChar(digitos[k].unicode() + 1);
        }
    }
    for (QChar c : digitos) d.mantisa = d.mantisa * 10 + unsigned(c.unicode() - u'0');
    d.escala = int(-e);
    if (d.mantisa == 0) d.negativo = false;
    return d;
}

// ---------------------------------------------------------------------------------------------
// Dictionary

void JsonDict::Add(const QString& key, JsonValue value) {
    // Tested before either container changes, so a refused key leaves the dictionary as it was,
    // with the first value kept.
    if (m_index.contains(key))
        throw base::VbError(457, QStringLiteral("Esta clave ya está asociada a un elemento de esta colección"),
                            QStringLiteral("Dictionary"));
    // The size before the append is the position the new entry will take. Entries are not removed
    // or reordered in this class, so the stored positions stay valid.
    m_index.insert(key, int(m_items.size()));
    m_items.append({key, std::move(value)});
}

// Returns a copy, but a nested object or array is held by shared pointer, so the copy refers to
// the same one. A key stored with an empty value looks like an absent key here; Exists tells them
// apart.
JsonValue JsonDict::Item(const QString& key) const {
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? JsonValue{} : m_items[*it].second;
}

// Replacing a value keeps the entry's place in the order; a new key goes to the end.
void JsonDict::Set(const QString& key, JsonValue value) {
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd()) Add(key, std::move(value));
    else m_items[*it].second = std::move(value);
}

QStringList JsonDict::Keys() const {
    QStringList k;
    for (const auto& p : m_items) k << p.first;
    return k;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

// Built on first use and shared by each Lector and by ParserErrors.
QString& errores() {
    static QString texto;
    return texto;
}

void agrega(const QString& mensaje) { errores() += mensaje + QStringLiteral("\r\n"); }

// Deliberately not a VbError: the handlers in ParseObject and ParseArray would otherwise swallow
// it level by level. As its own type it goes straight up to ParseJson.
struct ProfundidadExcedida {};

// Positions are 0-based here and reported 1-based.
class Lector {
public:
    // Holds a reference to the text, not a copy, so the text must outlive the reader.
    explicit Lector(const QString& t) : s(t), n(int(t.size())) {}

    const QString& s;
    const int n;
    int pos = 0;
    int profundidad = 0;

    // Gives a null character at the end of the text. It equals no delimiter, so callers can
    // compare without checking the bounds first.
    QChar c() const { return pos < n ? s[pos] : QChar(); }
    QString resto() const { return s.mid(pos); }
    QString ultimos20() const { return s.right(20); }

    void SkipBlanks() {
        while (pos < n) {
            const QChar ch = s[pos];
            if (ch == u'\r' || ch == u'\n' || ch == u'\t' || ch == u' ' || ch == u'(' || ch == u')') {
                ++pos;
            } else if (ch == u'/' && pos + 1 < n && s[pos + 1] == u'/') {
                pos += 2;
                while (pos < n && s[pos] != u'\r' && s[pos] != u'\n') ++pos;
                if (pos < n) ++pos;
            } else if (ch == u'/' && pos + 1 < n && s[pos + 1] == u'*') {
                pos += 2;
                while (pos < n && !(s[pos] == u'*' && pos + 1 < n && s[pos + 1] == u'/')) ++pos;
                // Steps over the closing pair; a comment that is never closed ends at the end of
                // the text.
                pos = std::min(n, pos + 2);
            } else if (ch == u'/' || ch == u'*') {
                // A slash or asterisk that opens no comment is skipped as if it were blank.
                ++pos;
            } else {
                return;
            }
        }
    }

    // The first character alone decides the reader. Whatever is not recognised goes to
    // ParseNumber, which raises a type mismatch for a bare word such as abc.
    JsonValue ParseValue() {
        SkipBlanks();
        const QChar ch = c();
        if (ch == u'{') return JsonValue{ParseObject()};
        if (ch == u'[') return JsonValue{ParseArray()};
        if (ch == u'"' || ch == u'\'') return JsonValue{ParseString()};
        if (ch == u't' || ch == u'f') return JsonValue{ParseBoolean()};
        if (ch == u'n') return ParseNull();
        return ParseNumber();
    }

    // Counts each object or array on opening and is undone on its normal way out. Level 256 is
    // accepted and level 257 throws.
    void entra() {
        if (++profundidad > JSON::kProfundidadMaxima) throw ProfundidadExcedida{};
    }

    std::shared_ptr<JsonDict> ParseObject() {
        auto d = std::make_shared<JsonDict>();
        SkipBlanks();
        if (c() != u'{') {
            agrega(QStringLiteral("Invalid Object at position %1 : ").arg(pos + 1) + resto());
            return d;
        }
        entra();
        ++pos;
        for (;;) {
            SkipBlanks();
            if (c() == u'}') {
                ++pos;
                break;
            }
            if (c() == u',') {
                ++pos;
                SkipBlanks();
            } else if (pos >= n) {
                agrega(QStringLiteral("Missing '}': ") + ultimos20());
                break;
            }
            const QString key = ParseKey();
            // The value is read before Add runs, so a repeated key is noticed after its value has
            // been consumed. Either error ends this object, and the members added so far are
            // returned.
            try {
                d->Add(key, ParseValue());
            } catch (const base::VbError& e) {
                agrega(e.Description() + QStringLiteral(": ") + key);
                break;
            }
        }
        --profundidad;
        return d;
    }

    // Gathers characters up to the colon that ends the key. The two flags say whether a double or
    // single quote is open; a colon met while one is open belongs to the key, so "a:b": 1 gives
    // the key a:b.
    QString ParseKey() {
        SkipBlanks();
        QString key;
        bool dobles = false, simples = false;
        while (pos < n) {
            const QChar ch = s[pos];
            if (ch == u'"' || ch == u'\'') {
                ++pos;
                bool& flag = ch == u'"' ? dobles : simples;
                flag = !flag;
                if (!flag) {
                    SkipBlanks();
                    // After a closing quote only a colon may follow. It is not consumed here: the
                    // next turn of the loop finds both flags off and returns.
                    if (c() != u':') {
                        agrega(QStringLiteral("Invalid Key at position %1 : ").arg(pos + 1) + key);
                        return key;
                    }
                }
            } else if (ch == u':') {
                ++pos;
                if (!dobles && !simples) return key;
                key += ch;
            } else if (ch == u'\r' || ch == u'\n' || ch == u'\t' || ch == u' ') {
                ++pos;
            } else {
                key += ch;
                ++pos;
            }
        }
        return key;
    }

    std::shared_ptr<JsonList> ParseArray() {
        auto l = std::make_shared<JsonList>();
        SkipBlanks();
        if (c() != u'[') {
            agrega(QStringLiteral("Invalid Array at position %1 : ").arg(pos + 1) + s.mid(pos, 20));
            return l;
        }
        entra();
        ++pos;
        for (;;) {
            SkipBlanks();
            if (c() == u']') {
                ++pos;
                break;
            }
            if (c() == u',') {
                ++pos;
                SkipBlanks();
            } else if (pos >= n) {
                agrega(QStringLiteral("Missing ']': ") + ultimos20());
                break;
            }
            const int antes = pos;
            try {
                l->append(ParseValue());
            } catch (const base::VbError& e) {
                agrega(e.Description() + QStringLiteral(": ") + s.mid(pos, 20));
                break;
            }
            // A failed true, false or null leaves the position where it was (its own message is
            // already written): end the array here instead of reading the same characters again.
            if (pos == antes) break;
        }
        --profundidad;
        return l;
    }

    // The opening quote decides which one closes the string, so the other kind may appear inside
    // unescaped. If the text ends first, the part read so far is returned and the enclosing object
    // or array meets the end itself.
    QString ParseString() {
        SkipBlanks();
        const QChar comilla = c();
        ++pos;
        cStringBuilder sb;
        while (pos < n) {
            const QChar ch = s[pos];
            if (ch == comilla) {
                ++pos;
                return sb.toString();
            }
            if (ch == u'\\') {
                ++pos;
                if (pos >= n) break;
                const QChar e = s[pos];
                switch (e.unicode()) {
                case u'"':
                case u'\\':
                case u'/':
                case u'\'':
                    sb.Append(QString(e));
                    ++pos;
                    break;
                case u'b':
                    sb.Append(QString(QChar(8)));
                    ++pos;
                    break;
                case u'f':
                    sb.Append(QString(QChar(12)));
                    ++pos;
                    break;
                case u'n':
                    sb.Append(QStringLiteral("\n"));
                    ++pos;
                    break;
                case u'r':
                    sb.Append(QStringLiteral("\r"));
                    ++pos;
                    break;
                case u't':
                    sb.Append(QStringLiteral("\t"));
                    ++pos;
                    break;
                case u'u': {
                    ++pos;
                    // Four hexadecimal digits; fewer (or the end of the text) add nothing, and
                    // the position never passes the end of the text.
                    const QString hex = s.mid(pos, 4);
                    bool ok = hex.size() == 4;
                    // Characters outside ASCII are replaced by g, which is no hexadecimal digit,
                    // because isxdigit accepts only values in the range of unsigned char.
                    for (QChar h : hex) ok = ok && isxdigit(h.unicode() < 128 ? h.toLatin1() : 'g');
                    if (ok) sb.Append(QString(QChar(char16_t(hex.toUInt(nullptr, 16)))));
                    pos = std::min(n, pos + 4);
                    break;
                }
                // The position already stands on the character after the backslash, so the next
                // turn appends it as ordinary text: \q gives q.
                default: break; // only the backslash is dropped
                }
                continue;
            }
            sb.Append(QString(ch));
            ++pos;
        }
        return sb.toString();
    }

    // Takes the longest run of characters that can occur in a number and leaves the judging to
    // Decimal::parse. The position is past the run before parse can raise.
    JsonValue ParseNumber() {
        SkipBlanks();
        static const QString validos = QStringLiteral("+-0123456789.eE");
        const int inicio = pos;
        while (pos < n && validos.contains(s[pos])) ++pos;
        // At the end of the text the value is empty and no error is raised, so the caller reports
        // its missing bracket. An empty run before the end goes to parse and is a type mismatch.
        if (pos == inicio && pos >= n) return JsonValue{};
        return JsonValue{Decimal::parse(s.mid(inicio, pos - inicio))};
    }

    bool ParseBoolean() {
        SkipBlanks();
        if (s.mid(pos, 4) == QLatin1String("true")) {
            pos += 4;
            return true;
        }
        if (s.mid(pos, 5) == QLatin1String("false")) {
            pos += 5;
            return false;
        }
        // The position must stay put on failure, since ParseArray recognises the failure by that.
        // An object needs no such test, because ParseKey moves on each turn.
        agrega(QStringLiteral("Invalid Boolean at position %1 : ").arg(pos + 1) + resto());
        return false;
    }

    JsonValue ParseNull() {
        SkipBlanks();
        if (s.mid(pos, 4) == QLatin1String("null")) {
            pos += 4;
            return JsonValue{JsonValue::Null{}};
        }
        agrega(QStringLiteral("Invalid null value at position %1 : ").arg(pos + 1) + resto());
        return JsonValue{};
    }
};

} // namespace

namespace JSON {

// Only the root object or array is read; text after it is not looked at.
JsonValue ParseJson(const QString& texto) {
    errores().clear();
    Lector l(texto);
    try {
        l.SkipBlanks();
        if (l.c() == u'{') return JsonValue{l.ParseObject()};
        if (l.c() == u'[') return JsonValue{l.ParseArray()};
        // Replaces the text instead of adding a line, so this message has no line break at its
        // end.
        errores() = QStringLiteral("Invalid JSON");
    } catch (const ProfundidadExcedida&) {
        // The partly built tree is dropped here and the caller gets an empty value, unlike with
        // the errors that objects and arrays handle themselves.
        agrega(QStringLiteral("Nesting deeper than %1 levels at position %2").arg(kProfundidadMaxima).arg(l.pos + 1));
    } catch (const base::VbError& e) {
        qCWarning(lcJson) << "reading ended:" << e.Description();
        agrega(e.Description());
    }
    return JsonValue{};
}

QString ParserErrors() { return errores(); }

} // namespace JSON
} // namespace extras
