#pragma once
// Reading a client-side result the way the long lists read it: the columns found by name once, then
// every cell read by row without moving the cursor; and a select over many keys run once per chunk
// of bound values ("... IN (?,?,...)"), so that no statement outgrows the server's parameter limit.
#include "base/Variant.h"
#include "platform/ado/Ado.h"

#include <QDate>
#include <QDateTime>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace data {

// "?,?,?" for n bound values.
inline QString Marcas(qsizetype n) {
    QString s;
    s.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i) s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

// A cell's text as the rows hold it: the engine's UTF-8 bytes when the result keeps them packed, so
// that a long list can tell its keys apart without making a string per row; otherwise the value.
struct TextoCelda {
    std::string_view bytes; // valid while the result lives
    QVariant valor;         // when the bytes are not at hand (a null, a number, an edited result)
    bool crudo = false;
    QString aQString() const {
        return crudo ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size())) : valor.toString();
    }
};

// The day a value holds: a date-time's date, a date, or a text the data layer reads as one; a
// Null, Empty or unreadable value gives an invalid date.
inline QDate DiaDe(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QDate();
    if (v.canConvert<QDateTime>() && v.toDateTime().isValid()) return v.toDateTime().date();
    return v.toDate();
}

// A column's texts read row after row: a text whose bytes equal the row before's is handed out
// again instead of made anew (lists ordered by account, day or agenda repeat theirs).
class TextoRepetido {
public:
    const QString& de(std::string_view bytes) {
        if (!m_hay || bytes != std::string_view(m_bytes)) {
            m_bytes.assign(bytes);
            m_texto = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
            m_hay = true;
        }
        return m_texto;
    }

private:
    std::string m_bytes;
    QString m_texto;
    bool m_hay = false;
};

class LectorFilas {
public:
    explicit LectorFilas(std::shared_ptr<ado::Recordset> rs) : m_rs(std::move(rs)) {
        ado::Fields& f = m_rs->Fields();
        for (int i = 0; i < f.Count(); ++i) {
            const QString n = f.Item(i).Name().toUpper();
            if (!m_col.contains(n)) m_col.insert(n, i); // a repeated name: the first one
        }
        m_filas = std::max(0L, m_rs->RecordCount());
    }
    long filas() const { return m_filas; }
    // The column's position, or -1 when the result has no such column.
    int col(const char* nombre) const { return m_col.value(QString::fromLatin1(nombre).toUpper(), -1); }
    QVariant v(long fila, int col) const { return col < 0 ? QVariant() : m_rs->value(fila, col); }
    TextoCelda textoCrudo(long fila, int col) const {
        TextoCelda t;
        const qint64 i = m_rs->data().packedIndex(fila, col);
        if (i >= 0 && filas_().kind(size_t(i)) == ado::RowStore::Text) {
            t.bytes = filas_().text(size_t(i));
            t.crudo = true;
            return t;
        }
        t.valor = v(fila, col);
        return t;
    }

    // The kind the result keeps the cell in; Other when its rows are not packed (read it by value).
    ado::RowStore::Kind tipo(long fila, int col) const {
        const qint64 i = m_rs->data().packedIndex(fila, col);
        return i >= 0 ? filas_().kind(size_t(i)) : ado::RowStore::Other;
    }
    // The whole number of a cell whose tipo() is Int.
    qint64 entero(long fila, int col) const { return filas_().integer(size_t(m_rs->data().packedIndex(fila, col))); }

    // The cell is Null (or Empty): what base::IsNullOrEmpty says of its value.
    bool nulo(long fila, int col) const {
        const qint64 i = m_rs->data().packedIndex(fila, col);
        if (i >= 0) return filas_().kind(size_t(i)) == ado::RowStore::Null;
        return base::IsNullOrEmpty(v(fila, col));
    }
    // DiaDe of the cell; a packed date is read without making a date-time.
    QDate fecha(long fila, int col) const {
        const qint64 i = m_rs->data().packedIndex(fila, col);
        if (i >= 0) {
            if (filas_().kind(size_t(i)) == ado::RowStore::Date) {
                const ado::datetext::Parts d = filas_().date(size_t(i));
                return QDate(d.year, d.month, d.day);
            }
            if (filas_().kind(size_t(i)) == ado::RowStore::Null) return QDate();
        }
        return DiaDe(v(fila, col));
    }
    // The cell's value as a number (QVariant::toDouble); a packed number is read as it is.
    double numero(long fila, int col) const {
        const qint64 i = m_rs->data().packedIndex(fila, col);
        if (i >= 0) {
            switch (filas_().kind(size_t(i))) {
            case ado::RowStore::Int:
            case ado::RowStore::Double:
            case ado::RowStore::Bool: return filas_().number(size_t(i));
            case ado::RowStore::Null: return 0;
            default: break;
            }
        }
        return v(fila, col).toDouble();
    }

private:
    const ado::RowStore& filas_() const { return m_rs->data().packed; }

    std::shared_ptr<ado::Recordset> m_rs;
    QHash<QString, int> m_col;
    long m_filas = 0;
};

// Runs `antes + "?,?,..." + despues` once per chunk of the keys: `abre(sql, valores)` opens each
// chunk's result (a null result is skipped) and `tramo` gets it wrapped in the reader L.
template <typename L, typename Abre, typename Tramo>
void PorTramos(const QString& antes, const QString& despues, const QStringList& claves, Abre&& abre, Tramo&& tramo) {
    constexpr qsizetype kTramo = 400;
    for (qsizetype i = 0; i < claves.size(); i += kTramo) {
        const QStringList parte = claves.mid(i, kTramo);
        QVariantList valores;
        valores.reserve(parte.size());
        for (const QString& c : parte) valores << c;
        std::shared_ptr<ado::Recordset> rs = abre(antes + Marcas(parte.size()) + despues, valores);
        if (rs) tramo(L(std::move(rs)));
    }
}

} // namespace data
