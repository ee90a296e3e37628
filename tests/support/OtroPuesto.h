#pragma once
// Another workstation acting at a chosen moment of the program's work: when the program's own
// connection on the embedded engine is about to run a statement whose text holds a given piece (the
// n-th such statement), the action runs once, before that statement has taken any lock. The action
// writes through another connection of the same company file, as a second workstation would.
// Nothing is timed: the moment is a statement of the program.
//
//   testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] { sqlite("UPDATE V_MV_CPTE SET FINALIZADA = 1 ..."); });
//   ... the operator's action ...
//   EXPECT_TRUE(otro.actuo());
//
// With "BEGIN" the other workstation acts just before this one takes its write lock: after any
// check made before the transaction, before any check made inside it. The action must not need a
// lock this connection holds at that moment (it runs on the same thread and cannot wait for it).
// On an in-memory company the two connections share one cache, whose mutex a statement that
// takes a lock (BEGIN IMMEDIATE) already holds when the moment comes: such a moment needs the
// company on disk (Storage::DataFolder).
//
// A connection the program opens later (at its start-up) is given by its handle, from the
// connection hook; `despues` makes the moment the first such statement after one holding it.
#include "data/DB_Dll.h"
#include "platform/ado/sqlite/Extensions.h"

#include <QString>
#include <functional>
#include <sqlite3.h>

namespace testsupport {

class OtroPuesto {
public:
    OtroPuesto(QString fragmento, std::function<void()> accion, int vez = 1)
        : OtroPuesto(ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion()), std::move(fragmento),
                     std::move(accion), QString(), vez) {}
    OtroPuesto(sqlite3* db, QString fragmento, std::function<void()> accion, QString despues, int vez = 1)
        : m_fragmento(std::move(fragmento)), m_despues(std::move(despues)), m_accion(std::move(accion)), m_vez(vez),
          m_db(db) {
        if (m_db) sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &OtroPuesto::traza, this);
    }
    ~OtroPuesto() {
        if (m_db) sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    OtroPuesto(const OtroPuesto&) = delete;
    OtroPuesto& operator=(const OtroPuesto&) = delete;

    bool actuo() const { return m_hecho; }

private:
    static int traza(unsigned, void* yo, void* sentencia, void*) {
        auto* self = static_cast<OtroPuesto*>(yo);
        if (self->m_hecho) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(sentencia));
        if (!sql) return 0;
        const QString texto = QString::fromUtf8(sql);
        if (!self->m_despues.isEmpty()) {
            if (texto.contains(self->m_despues, Qt::CaseInsensitive)) self->m_despues.clear();
            return 0;
        }
        if (!texto.contains(self->m_fragmento, Qt::CaseInsensitive)) return 0;
        if (++self->m_vistas < self->m_vez) return 0;
        self->m_hecho = true;
        self->m_accion();
        return 0;
    }

    QString m_fragmento;
    QString m_despues;
    std::function<void()> m_accion;
    int m_vez;
    int m_vistas = 0;
    bool m_hecho = false;
    sqlite3* m_db;
};

} // namespace testsupport
