#pragma once
// A lenient JSON reader: besides standard JSON it takes strings and keys in single quotes, keys
// without quotes, missing and leading commas, comments, and parentheses as blanks. It does not stop
// at the first problem: each one adds a line to the error text and the reading goes on, so a
// caller gets a (possibly partial) tree and treats the parse as good only when ParserErrors() is
// empty. Reads only; cJSONScript writes.
#include <QList>
#include <QHash>
#include <QPair>
#include <QString>
#include <memory>
#include <variant>

namespace extras {

// An exact decimal: a 96-bit integer and a power-of-ten scale from 0 to 28.
struct Decimal {
    bool negativo = false;
    unsigned __int128 mantisa = 0; // < 2^96
    int escala = 0;
    // Plain text, no grouping, with the given decimal mark; trailing zeros of the fraction dropped.
    QString texto(QChar separador) const;
    bool operator==(const Decimal& o) const { return texto(QLatin1Char('.')) == o.texto(QLatin1Char('.')); }
    // Reads "[sign]digits[.digits][e[sign]digits]" with "." as decimal mark; raises type mismatch
    // (13) for anything else and overflow (6) beyond the 96-bit range.
    static Decimal parse(const QString& s);
};

class JsonDict;
using JsonList = QList<struct JsonValue>;

struct JsonValue {
    struct Empty {};
    struct Null {};
    std::variant<Empty, Null, bool, Decimal, QString, std::shared_ptr<JsonDict>, std::shared_ptr<JsonList>> v;

    bool isEmpty() const { return std::holds_alternative<Empty>(v); }
    bool isNull() const { return std::holds_alternative<Null>(v); }
    bool isBool() const { return std::holds_alternative<bool>(v); }
    bool isNumber() const { return std::holds_alternative<Decimal>(v); }
    bool isText() const { return std::holds_alternative<QString>(v); }
    bool isDict() const { return std::holds_alternative<std::shared_ptr<JsonDict>>(v); }
    bool isList() const { return std::holds_alternative<std::shared_ptr<JsonList>>(v); }
    bool toBool() const { return std::get<bool>(v); }
    const Decimal& toNumber() const { return std::get<Decimal>(v); }
    const QString& toText() const { return std::get<QString>(v); }
    const JsonDict& dict() const { return *std::get<std::shared_ptr<JsonDict>>(v); }
    const JsonList& list() const { return *std::get<std::shared_ptr<JsonList>>(v); }
};

// The object kind: keys compared exactly, entries in the order they were added.
class JsonDict {
public:
    // Raises a run-time error (457) when the key is already present.
    void Add(const QString& key, JsonValue value);
    bool Exists(const QString& key) const { return m_index.contains(key); }
    // The value of a key; empty when absent.
    JsonValue Item(const QString& key) const;
    void Set(const QString& key, JsonValue value);
    int Count() const { return int(m_items.size()); }
    QStringList Keys() const;
    const QList<QPair<QString, JsonValue>>& Items() const { return m_items; }

private:
    QList<QPair<QString, JsonValue>> m_items;
    QHash<QString, int> m_index;
};

namespace JSON {
// Deepest nesting of objects and arrays the reader follows; a deeper text ends the reading with a
// message and no result, instead of exhausting the stack.
constexpr int kProfundidadMaxima = 256;

// The root object or array (an empty value when the text holds neither or the reading ended).
// Clears and fills the process-wide error text.
JsonValue ParseJson(const QString& texto);
QString ParserErrors();
} // namespace JSON

} // namespace extras
