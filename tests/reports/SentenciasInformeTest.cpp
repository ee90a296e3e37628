// The task-time report's statements group the period's diary rows first (a day by its year, month
// and day) and join the customer's and the technician's names to each group; the customer list
// names its invoice types in one list. Their rows are compared one by one with those of the
// statements as written before (the names joined to every diary row, then grouped by the day's
// text; the invoice types in two lists), for every report type and chart, with and without a
// customer and technicians chosen, "Tiempo" and "Cantidad ", on the demo company and on SQL Server
// through the TDS test peer.
#include "InformeFixture.h"
#include "InformeTareasAnterior.h"

#include "data/DB_Dll.h"
#include "platform/ado/Ado.h"
#include "support/TdsFreeTds.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

namespace sentenciasinforme {
namespace {

using reports::FiltroInforme;
using reports::Sentencia;
using reports::TipoInforme;

// A statement's rows as read: its column names and each row's values as text with their type.
struct Filas {
    QStringList columnas;
    std::vector<QStringList> filas;
};

Filas lee(const std::shared_ptr<ado::Recordset>& rs) {
    Filas r;
    if (!rs) return r;
    ado::Fields& f = rs->Fields();
    for (int c = 0; c < f.Count(); ++c) r.columnas << f.Item(c).Name().toUpper();
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList fila;
        for (int c = 0; c < f.Count(); ++c) {
            const QVariant v = f.Item(c).Value();
            fila << (v.isNull() ? QStringLiteral("<null>")
                                : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
        }
        r.filas.push_back(std::move(fila));
    }
    return r;
}

// The grid's statements are ordered: their rows compare in order. The chart's have no order (the
// page sorts the slices itself): their rows compare as a set.
void compara(Filas antes, Filas ahora, bool ordenadas) {
    ASSERT_EQ(ahora.columnas, antes.columnas);
    ASSERT_EQ(ahora.filas.size(), antes.filas.size());
    if (!ordenadas) {
        std::sort(antes.filas.begin(), antes.filas.end());
        std::sort(ahora.filas.begin(), ahora.filas.end());
    }
    for (size_t i = 0; i < antes.filas.size(); ++i) EXPECT_EQ(ahora.filas[i], antes.filas[i]) << "row " << i;
}

struct Caso {
    std::string nombre;
    FiltroInforme filtro;
};

// Every report type, each without and with the customer chosen and technicians chosen (and
// "Todos los técnicos" ticked over a choice), the chart in "Tiempo" and in "Cantidad ".
std::vector<Caso> casos(const QDate& desde, const QDate& hasta, const QString& cuenta, const QStringList& tecnicos) {
    std::vector<Caso> r;
    const std::pair<TipoInforme, const char*> tipos[] = {{TipoInforme::ClienteDia, "Cliente/Dia"},
                                                         {TipoInforme::TecnicoDia, "Tecnico/Dia"},
                                                         {TipoInforme::TecnicoCliente, "Tecnico/Cliente"},
                                                         {TipoInforme::Cliente, "Cliente"}};
    for (const auto& [tipo, nombre] : tipos)
        for (int eleccion = 0; eleccion < 5; ++eleccion)
            for (bool cantidad : {false, true}) {
                FiltroInforme f;
                f.tipo = tipo;
                f.desde = desde;
                f.hasta = hasta;
                f.porCantidad = cantidad;
                f.todosTecnicos = true;
                std::string que = eleccion == 2 ? "every customer" : "every customer and technician";
                if (eleccion == 1 || eleccion == 3) {
                    f.cuenta = cuenta;
                    que = "the customer";
                }
                if (eleccion >= 2) {
                    f.todosTecnicos = false;
                    f.tecnicos = tecnicos;
                    que += eleccion == 2 ? ", technicians chosen" : " and technicians chosen";
                }
                if (eleccion == 4) {
                    f.todosTecnicos = true;
                    que = "technicians chosen under \"Todos los tecnicos\"";
                }
                r.push_back({std::string(nombre) + ", " + que + (cantidad ? ", Cantidad" : ", Tiempo"), f});
            }
    // No period: every diary row.
    FiltroInforme todo;
    todo.tipo = TipoInforme::TecnicoCliente;
    r.push_back({"Tecnico/Cliente, no period", todo});
    // The customer list (no chart): its figures of the period and of every date.
    FiltroInforme periodo;
    periodo.tipo = TipoInforme::ClientePeriodo;
    r.push_back({"Cliente/periodo, no period", periodo});
    periodo.desde = desde;
    periodo.hasta = hasta;
    r.push_back({"Cliente/periodo", periodo});
    return r;
}

// The report by customer alone shows each customer's sums: the rows by customer and day as written
// before, summed for each customer (its first day, its count and minutes; no minutes at all stays
// Null), in their order.
Filas porCliente(const Filas& dias) {
    Filas r;
    r.columnas = dias.columnas;
    const auto suma = [](const QString& a, const QString& b) {
        if (a == QLatin1String("<null>")) return b;
        if (b == QLatin1String("<null>")) return a;
        const qsizetype i = a.indexOf(QLatin1Char(':'));
        return a.left(i + 1) + QString::number(a.mid(i + 1).toLongLong() + b.mid(b.indexOf(QLatin1Char(':')) + 1).toLongLong());
    };
    for (const QStringList& d : dias.filas) {
        if (!r.filas.empty() && r.filas.back().at(0) == d.at(0)) {
            r.filas.back()[2] = suma(r.filas.back().at(2), d.at(2));
            r.filas.back()[4] = suma(r.filas.back().at(4), d.at(4));
        } else {
            r.filas.push_back(d);
        }
    }
    return r;
}

void comparaCasos(const std::vector<Caso>& todos, const std::function<Filas(const Sentencia&)>& leer) {
    int conFilas = 0;
    for (const Caso& c : todos) {
        SCOPED_TRACE(c.nombre);
        Filas antes = leer(informeanterior::ConsultaAnterior(c.filtro));
        if (c.filtro.tipo == TipoInforme::Cliente) antes = porCliente(antes);
        ASSERT_FALSE(antes.columnas.isEmpty());
        conFilas += !antes.filas.empty();
        compara(antes, leer(reports::ArmaConsulta(c.filtro)), true);
        const Sentencia grafico = informeanterior::GraficoAnterior(c.filtro);
        ASSERT_EQ(reports::ArmaConsultaGrafico(c.filtro).sql.isEmpty(), grafico.sql.isEmpty());
        if (grafico.sql.isEmpty()) continue;
        const Filas graficoAntes = leer(grafico);
        ASSERT_FALSE(graficoAntes.columnas.isEmpty());
        compara(graficoAntes, leer(reports::ArmaConsultaGrafico(c.filtro)), false);
    }
    EXPECT_GT(conFilas, int(todos.size()) / 2);
}

class SentenciasInforme : public reportstest::InformeFixture {
protected:
    Filas leeEnLaBase(const Sentencia& s) { return lee(data::gBaseDatos().AbreRecordset(s.sql, s.valores)); }
    void ejecuta(const char* sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(crudo, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    }
};

TEST_F(SentenciasInforme, DanLasFilasDeLasSentenciasAnterioresEnSuOrden) {
    // What the demo company lacks: a diary row of a customer without an account and of a technician
    // that is not in the list, one of an order stored with its type right-aligned, one without
    // minutes, and two at the first and the last second of a day of the period.
    const QString cuenta = textoCrudo("SELECT CUENTA FROM V_MV_DIARIOS WHERE TC = 'OT' AND FECHA >= '2026-02-01' "
                                      "GROUP BY CUENTA ORDER BY COUNT(*) DESC LIMIT 1");
    ASSERT_FALSE(cuenta.isEmpty());
    const QString tecnico = textoCrudo("SELECT IDTECNICO FROM V_MV_DIARIOS WHERE TC = 'OT' AND CUENTA = ?1 "
                                       "GROUP BY IDTECNICO ORDER BY COUNT(*) DESC LIMIT 1",
                                       {cuenta});
    ASSERT_FALSE(tecnico.isEmpty());
    ejecuta("INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, MINUTOS) VALUES "
            "('OT', 'PRUEBA', '2026-03-02 10:00:00', '9999999999', '  77', 45),"
            "('  OT', 'PRUEBA', '2026-03-02 11:00:00', '9999999999', '  77', 30),"
            "('OT', 'PRUEBA', '2026-03-03 00:00:00', '9999999998', '  77', NULL),"
            "('OT', 'PRUEBA', '2026-03-03 23:59:59', '9999999998', '  77', 15)");
    const QStringList tecnicos = {tecnico.trimmed(), QStringLiteral("77")};
    std::vector<Caso> todos = casos(QDate(2026, 2, 1), QDate(2026, 3, 5), cuenta, tecnicos);
    for (const Caso& c : casos(QDate(2026, 3, 2), QDate(2026, 3, 3), QStringLiteral("9999999998"), tecnicos))
        todos.push_back({c.nombre + ", two days", c.filtro});
    comparaCasos(todos, [this](const Sentencia& s) { return leeEnLaBase(s); });
}

// The same comparison on SQL Server, through FreeTDS against the TDS test peer (which answers a
// statement without an order in the reverse of the tables' order): diary rows of three days, of
// customers with and without an account, of technicians with and without a name, with a type stored
// right-aligned and minutes missing; and for the customer list, customers with invoices of both types
// (one right-aligned), budgets and orders in the period and out of it.
testsupport::TdsPeer::Options opcionesPeer() {
    testsupport::TdsPeer::Options o;
    o.unorderedReversed = true;
    o.init = QStringLiteral(
        "CREATE TABLE V_MV_DIARIOS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
        "FECHA DATETIME, CUENTA NVARCHAR(15), IDTECNICO NVARCHAR(4), DESCRIPCION NVARCHAR(255), MINUTOS INT);"
        "CREATE VIEW VT_V_MV_DIARIOS_UNSOLOTECNICO AS SELECT * FROM V_MV_DIARIOS;"
        "CREATE TABLE MA_CUENTAS (CODIGO NVARCHAR(15) PRIMARY KEY, DESCRIPCION NVARCHAR(100));"
        "CREATE TABLE V_TA_TECNICOS (IdTecnico NVARCHAR(4) PRIMARY KEY, Nombre NVARCHAR(50));"
        "INSERT INTO MA_CUENTAS VALUES ('1120100001', 'PANADERIA LA ESPIGA'), ('1120100002', 'TALLER NORTE'),"
        "('1120100003', 'FARMACIA CENTRAL');"
        "INSERT INTO V_TA_TECNICOS VALUES ('   1', 'GOMEZ JUAN'), ('   2', 'PEREZ ANA');"
        "INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, MINUTOS) VALUES "
        "('OT', '000100000001X', '2026-03-02 08:00:00', '1120100001', '   1', 60),"
        "('OT', '000100000001X', '2026-03-02 17:30:00', '1120100001', '   1', 45),"
        "('OT', '000100000002X', '2026-03-02 09:00:00', '1120100002', '   2', 30),"
        "('  OT', '000100000003X', '2026-03-03 00:00:00', '1120100001', '   2', 125),"
        "('OT', '000100000004X', '2026-03-03 23:59:59', '1120100003', '   1', NULL),"
        "('OT', '000100000005X', '2026-03-04 10:00:00', '9999999999', '  77', 20),"
        "('OT', '000100000005X', '2026-03-04 11:00:00', '1120100002', '  77', 10),"
        "('FC', '000100000006A', '2026-03-04 12:00:00', '1120100001', '   1', 500),"
        "('OT', '000100000007X', '2026-02-27 12:00:00', '1120100001', '   1', 40);"
        "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
        "FECHA DATETIME, CUENTA NVARCHAR(15), NROORDENDETRABAJO NVARCHAR(13));"
        "CREATE TABLE V_MV_CPTETAREAS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
        "HORAS INT);"
        "CREATE TABLE VT_CLIENTES (CODIGO NVARCHAR(15) PRIMARY KEY, RAZON_SOCIAL NVARCHAR(100), CONTACTO NVARCHAR(50), "
        "LOCALIDAD NVARCHAR(50), PROVINCIA NVARCHAR(4), CLASIFICACION NVARCHAR(20), IDCATEGORIA NVARCHAR(4));"
        "CREATE TABLE TA_ESTADOS (CODIGO NVARCHAR(4) PRIMARY KEY, DESCRIPCION NVARCHAR(50));"
        "CREATE TABLE V_TA_CATEGORIA (IDCATEGORIA NVARCHAR(4) PRIMARY KEY, DESCRIPCION NVARCHAR(50));"
        "INSERT INTO VT_CLIENTES VALUES ('1120100001', 'PANADERIA LA ESPIGA', 'MARTA', 'ROSARIO', 'S', 'A', '1'),"
        "('1120100002', 'TALLER NORTE', NULL, 'CORDOBA', 'X', NULL, NULL), ('1120100003', 'FARMACIA CENTRAL', "
        "'LUIS', 'SALTA', 'A', 'B', '2');"
        "INSERT INTO TA_ESTADOS VALUES ('S', 'SANTA FE'), ('A', 'SALTA');"
        "INSERT INTO V_TA_CATEGORIA VALUES ('1', 'MAYORISTA');"
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, NROORDENDETRABAJO) VALUES "
        "('FC', '000100000001A', '2025-05-10 00:00:00', '1120100001', NULL),"
        "('  FP', '000100000002A', '2026-01-10 00:00:00', '1120100001', NULL),"
        "('FP', '000100000003A', '2024-02-01 00:00:00', '1120100003', NULL),"
        "('PR', '000100000001P', '2026-03-02 00:00:00', '1120100001', ''),"
        "('PR', '000100000002P', '2026-03-03 00:00:00', '1120100001', '000100000001X'),"
        "('PR', '000100000003P', '2026-01-03 00:00:00', '1120100002', NULL),"
        "('OT', '000100000001X', '2026-03-02 00:00:00', '1120100001', NULL),"
        "('OT', '000100000002X', '2026-03-02 00:00:00', '1120100002', NULL),"
        "('  OT', '000100000003X', '2026-03-03 00:00:00', '1120100001', NULL);"
        "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, HORAS) VALUES ('PR', '000100000001P', 3), "
        "('PR', '000100000001P', 2), ('PR', '000100000002P', 7), ('PR', '000100000003P', 4);");
    return o;
}

class SentenciasInformeServidor : public testsupport::PruebaConPeer<opcionesPeer> {
protected:
    Filas leeEnElServidor(const Sentencia& s) { return lee(cn->Execute(s.sql, s.valores)); }
};

TEST_F(SentenciasInformeServidor, DanLasFilasDeLasSentenciasAnterioresEnSuOrden) {
    comparaCasos(casos(QDate(2026, 3, 1), QDate(2026, 3, 4), QStringLiteral("1120100001"),
                       {QStringLiteral("1"), QStringLiteral("77")}),
                 [this](const Sentencia& s) {
                     const Filas r = leeEnElServidor(s);
                     if (r.columnas.isEmpty()) ADD_FAILURE() << peer.log().right(2000).toStdString();
                     return r;
                 });
}

} // namespace
} // namespace sentenciasinforme
