#pragma once
// Snapshots of the tables an operator's sequence may touch, and what changed between two of them,
// for the tests that drive a window through load / new / clear / save and then check that exactly
// the expected rows were inserted, updated or deleted, and nothing else.
//
//   auto antes = testsupport::Instantanea::toma(dbs->company(), {"V_MV_CPTETAREAS", "V_MV_DIARIOS"});
//   ... the operator's sequence ...
//   auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antes.tablas()));
//   EXPECT_EQ(d.tablas(), QStringList{"V_MV_DIARIOS"}) << d.texto();
//   EXPECT_EQ(d.insertadas("V_MV_DIARIOS"), 1);
//
// A window test on a company file the program opened itself takes its snapshots with tomaArchivo.
//
// Rows of a table are matched by rowid, so an update shows as one changed row; a view (no rowid) is
// compared as a multiset of whole rows (an update then shows as one deletion and one insertion).
// Header-only, on the engine's C API, so any test program can use it on its own connection.
#include <QMap>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace testsupport {

class Instantanea {
public:
    struct Cambios {
        struct Tabla {
            QStringList insertadas, borradas;
            QList<QPair<QString, QString>> cambiadas; // before, after
            bool vacia() const { return insertadas.isEmpty() && borradas.isEmpty() && cambiadas.isEmpty(); }
        };
        QMap<QString, Tabla> porTabla; // only the tables that changed

        // The tables with any change, in name order.
        QStringList tablas() const { return porTabla.keys(); }
        bool ninguno() const { return porTabla.isEmpty(); }
        int insertadas(const QString& t) const { return porTabla.value(t).insertadas.size(); }
        int borradas(const QString& t) const { return porTabla.value(t).borradas.size(); }
        int cambiadas(const QString& t) const { return porTabla.value(t).cambiadas.size(); }
        // Every change, one per line, to show when an expectation fails.
        QString texto() const {
            QStringList l;
            for (auto it = porTabla.cbegin(); it != porTabla.cend(); ++it) {
                for (const auto& r : it->insertadas) l << it.key() + QStringLiteral(" + ") + r;
                for (const auto& r : it->borradas) l << it.key() + QStringLiteral(" - ") + r;
                for (const auto& r : it->cambiadas)
                    l << it.key() + QStringLiteral(" ~ ") + r.first + QStringLiteral("\n    -> ") + r.second;
            }
            return l.join(QLatin1Char('\n'));
        }
    };

    static Instantanea toma(sqlite3* db, const QStringList& tablas) {
        Instantanea s;
        s.m_tablas = tablas;
        for (const auto& t : tablas) s.m_filas.insert(t, lee(db, t));
        return s;
    }

    // The same, of a database file that the program has open (the demo company of a window test):
    // read on a connection of its own, which sees what the program committed. The engine's own
    // collations are not registered there; any collation a read needs compares without case.
    static Instantanea tomaArchivo(const QString& ruta, const QStringList& tablas) {
        sqlite3* db = nullptr;
        Instantanea s;
        if (sqlite3_open_v2(ruta.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_collation_needed(db, nullptr, [](void*, sqlite3* d, int, const char* nombre) {
                sqlite3_create_collation(d, nombre, SQLITE_UTF8, nullptr,
                                         [](void*, int na, const void* a, int nb, const void* b) {
                                             const int k = sqlite3_strnicmp(static_cast<const char*>(a),
                                                                            static_cast<const char*>(b), na < nb ? na : nb);
                                             return k != 0 ? k : na - nb;
                                         });
            });
            s = toma(db, tablas);
        } else {
            s.m_tablas = tablas;
            for (const auto& t : tablas) s.m_filas[t].insert(QStringLiteral("?"), QStringLiteral("cannot open ") + ruta);
        }
        sqlite3_close(db);
        return s;
    }

    const QStringList& tablas() const { return m_tablas; }

    // What changed from this snapshot to `despues` (taken of the same tables).
    Cambios cambiosHasta(const Instantanea& despues) const {
        Cambios c;
        for (const auto& t : m_tablas) {
            const auto a = m_filas.value(t);
            const auto b = despues.m_filas.value(t);
            Cambios::Tabla d;
            for (auto it = a.cbegin(); it != a.cend(); ++it) {
                const auto jt = b.constFind(it.key());
                if (jt == b.cend())
                    d.borradas << it.value();
                else if (jt.value() != it.value())
                    d.cambiadas.append({it.value(), jt.value()});
            }
            for (auto it = b.cbegin(); it != b.cend(); ++it)
                if (!a.contains(it.key())) d.insertadas << it.value();
            if (!d.vacia()) c.porTabla.insert(t, d);
        }
        return c;
    }

private:
    // key -> the row as "COL=value|COL=value" (Null shown as NULL).
    static QMultiMap<QString, QString> lee(sqlite3* db, const QString& tabla) {
        QMultiMap<QString, QString> filas;
        sqlite3_stmt* st = nullptr;
        const QString quoted = QLatin1Char('"') + QString(tabla).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        // A view has no stable rowid: compare its rows as a multiset.
        bool conRowid = !esVista(db, tabla) &&
                        sqlite3_prepare_v2(db, QStringLiteral("SELECT rowid AS __k, * FROM %1").arg(quoted).toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK;
        if (!conRowid) {
            sqlite3_finalize(st);
            st = nullptr;
            if (sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM %1").arg(quoted).toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
                sqlite3_finalize(st);
                filas.insert(QStringLiteral("?"), QStringLiteral("cannot read ") + tabla + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
                return filas;
            }
        }
        const int n = sqlite3_column_count(st);
        const int desde = conRowid ? 1 : 0;
        QMap<QString, int> repetidas;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList campos;
            for (int i = desde; i < n; ++i) {
                QString v;
                if (sqlite3_column_type(st, i) == SQLITE_NULL)
                    v = QStringLiteral("NULL");
                else
                    v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                campos << QString::fromUtf8(sqlite3_column_name(st, i)) + QLatin1Char('=') + v;
            }
            const QString fila = campos.join(QLatin1Char('|'));
            QString clave;
            if (conRowid) {
                clave = QString::number(sqlite3_column_int64(st, 0));
            } else {
                const int k = repetidas[fila]++;
                clave = fila + QLatin1Char('#') + QString::number(k);
            }
            filas.insert(clave, fila);
        }
        sqlite3_finalize(st);
        return filas;
    }

    static bool esVista(sqlite3* db, const QString& nombre) {
        sqlite3_stmt* st = nullptr;
        bool vista = false;
        if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?1 COLLATE NOCASE", -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray n = nombre.toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                vista = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "view") == 0;
        }
        sqlite3_finalize(st);
        return vista;
    }

    QStringList m_tablas;
    QMap<QString, QMultiMap<QString, QString>> m_filas;
};

} // namespace testsupport
