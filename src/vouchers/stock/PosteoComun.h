#pragma once
// Pieces shared by the stock posting, its component discharge and its accounting entry: literals
// made by the data layer (apostrophes doubled, amounts with a decimal point and four decimals), a
// row of a table built column by column, and the end of a posting that failed.
#include "vouchers/Lecturas.h"

#include <QList>
#include <QPair>
#include <QString>

namespace vouchers::posteo {

inline bool igual(const QString& a, const char* b) {
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}
inline bool enLista(const QString& v, std::initializer_list<const char*> l) {
    for (const char* x : l)
        if (igual(v, x)) return true;
    return false;
}
inline bool blanco(const QString& s) { return s.trimmed().isEmpty(); }

// A quoted text literal; Null gives NULL.
inline QString texto(const QVariant& v) { return lectura::db().SQLValue(v, QStringLiteral("'")).toString(); }
// An amount with a decimal point and at most four decimals; Null gives 0.
inline QString dinero(const QVariant& v) { return lectura::db().SQLValue(v, QStringLiteral("@")).toString(); }
inline QString dinero(double v) { return dinero(QVariant(v)); }

// One row of an INSERT, in the order its columns were added; values are finished literals.
class FilaSQL {
public:
    void agrega(const QString& columna, const QString& literal) { m_pares << qMakePair(columna, literal); }
    QString insert(const QString& tabla) const {
        QStringList n, v;
        for (const auto& p : m_pares) {
            n << p.first;
            v << p.second;
        }
        return QStringLiteral("INSERT INTO ") + tabla + QLatin1Char('(') + n.join(QLatin1Char(',')) +
               QStringLiteral(") VALUES (") + v.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QString valor(const QString& columna) const {
        for (const auto& p : m_pares)
            if (p.first.compare(columna, Qt::CaseInsensitive) == 0) return p.second;
        return {};
    }
    bool tiene(const QString& columna) const {
        for (const auto& p : m_pares)
            if (p.first.compare(columna, Qt::CaseInsensitive) == 0) return true;
        return false;
    }

private:
    QList<QPair<QString, QString>> m_pares;
};

// Ends a posting: the operator has been told why and HayError is set.
struct PosteoFallido {};

} // namespace vouchers::posteo
