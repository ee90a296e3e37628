#pragma once
// Reading a client-side result the way the long lists read it: the columns found by name once, then
// every cell read by row without moving the cursor; and a select over many keys run once per chunk
// of bound values ("... IN (?,?,...)"), so that no statement outgrows the server's parameter limit.
#include "platform/ado/Ado.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <memory>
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
        const ado::ResultSet& d = m_rs->data();
        if (col >= 0 && !d.packed.empty() && fila >= 0 && fila < m_filas) {
            const size_t i = size_t(fila) * d.columns.size() + size_t(col);
            if (d.packed.kind(i) == ado::RowStore::Text) {
                t.bytes = d.packed.text(i);
                t.crudo = true;
                return t;
            }
        }
        t.valor = v(fila, col);
        return t;
    }

private:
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
