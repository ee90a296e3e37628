#pragma once
// Another workstation acting at one exact moment of this one's work, for the races between a check
// and the write it guards: when the program's connection starts the statement whose engine text
// holds `marca` (without regard to case), `accion` runs first, once, on the test's own connection
// to the same database. Nothing is timed: the moment is a statement of the program.
//
//   testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] { sqlite("UPDATE V_MV_CPTE SET FINALIZADA = 1 ..."); });
//   ... the operator's action ...
//   EXPECT_TRUE(otro.actuo());
//
// With "BEGIN" the other workstation acts just before this one takes its write lock: after any
// check made before the transaction, before any check made inside it. The action must not need a
// lock this connection holds at that moment (it runs on the same thread and cannot wait for it).
// Header-only, on the engine's C API.
#include "data/DB_Dll.h"
#include "platform/ado/sqlite/Extensions.h"

#include <QString>
#include <functional>
#include <sqlite3.h>

namespace testsupport {

class OtroPuesto {
public:
    OtroPuesto(const QString& marca, std::function<void()> accion)
        : m_marca(marca.toUtf8().toUpper()), m_accion(std::move(accion)),
          m_cn(ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion())) {
        sqlite3_trace_v2(m_cn, SQLITE_TRACE_STMT, &OtroPuesto::traza, this);
    }
    ~OtroPuesto() { sqlite3_trace_v2(m_cn, 0, nullptr, nullptr); }
    OtroPuesto(const OtroPuesto&) = delete;
    OtroPuesto& operator=(const OtroPuesto&) = delete;

    bool actuo() const { return m_actuo; }

private:
    static int traza(unsigned, void* yo, void* p, void*) {
        auto* o = static_cast<OtroPuesto*>(yo);
        if (o->m_actuo) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
        if (!sql || !QByteArray(sql).toUpper().contains(o->m_marca)) return 0;
        o->m_actuo = true;
        o->m_accion();
        return 0;
    }

    QByteArray m_marca;
    std::function<void()> m_accion;
    sqlite3* m_cn = nullptr;
    bool m_actuo = false;
};

} // namespace testsupport
