// The task-time report on the demo company: the five queries' grids for a period, a technician
// and a customer against the diary rows themselves, the detail of a line, the chart data and the
// Excel export.
#include "InformeFixture.h"
#include "reports/InformeTareas.h"

#include "platform/office/XlsxExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <tuple>

namespace reportstest {
namespace {

// The rows of a workbook's first sheet as openpyxl reads them (the system Python has it), each as its
// cells joined by "|", an empty cell as nothing.
QStringList filasXlsx(const QString& xlsx) {
    // The path travels as an argument of its own, sys.argv[1] in the script, so blanks or quotes
    // in it need no escaping inside the Python text.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import openpyxl,sys\n"
                             "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                             "for row in ws.iter_rows(values_only=True):\n"
                             "  print('|'.join('' if v is None else str(v) for v in row))\n"),
              xlsx});
    // A failure is recorded but the function goes on and returns whatever was printed, so a caller
    // has to check the number of lines before it indexes them.
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        ADD_FAILURE() << "openpyxl: " << py.readAllStandardError().toStdString();
    // Dropping empty parts removes the piece after the last line end. An empty grid row is not
    // lost by it, as its four cells still print as "|||".
    return QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

using reports::FiltroInforme;
using reports::InformeTareas;
using reports::ModeloInforme;
using reports::TipoInforme;

// The period that most cases below ask for; it ends on the day the demo data takes as today.
const QDate kDesde(2025, 9, 1);
const QDate kHasta(2026, 3, 5);

class InformeTareasTest : public InformeFixture {
protected:
    // Gives the first or the last second of the day in the form in which FECHA is stored, where
    // comparing as text is comparing by date.
    QString iso(const QDate& d, bool fin) {
        return d.toString(QStringLiteral("yyyy-MM-dd")) + (fin ? " 23:59:59" : " 00:00:00");
    }
    // The diary rows of the filter, summed by the raw engine.
    struct Suma {
        // filas counts diary rows, minutos adds their time and grupos counts the different keys,
        // which is the number of header lines a grid should have.
        qint64 filas = 0, minutos = 0, grupos = 0;
    };
    // Works the expected figures out apart from the report's own SQL. grupo is a column name and
    // goes into the text itself, as a name cannot be bound; it has to be one written in the test.
    Suma suma(const FiltroInforme& f, const char* grupo) {
        QString where = QStringLiteral(" WHERE TC = 'OT' AND FECHA >= ?1 AND FECHA <= ?2");
        QVariantList v = {iso(f.desde, false), iso(f.hasta, true)};
        if (!f.cuenta.isEmpty()) {
            where += QStringLiteral(" AND CUENTA = ?3");
            v << f.cuenta;
        }
        // The placeholder's number is taken before the value is added: ?3 when there is no
        // customer, ?4 when there is one. Only the first technician is used, which is enough for
        // the filters of this test.
        if (!f.tecnicos.isEmpty()) {
            where += QStringLiteral(" AND IDTECNICO = ?%1").arg(v.size() + 1);
            v << f.tecnicos.first();
        }
        Suma s;
        s.filas = numero(QString(QStringLiteral("SELECT COUNT(*) FROM V_MV_DIARIOS") + where).toUtf8().constData(), v);
        s.minutos = numero(
            QString(QStringLiteral("SELECT IFNULL(SUM(MINUTOS), 0) FROM V_MV_DIARIOS") + where).toUtf8().constData(), v);
        s.grupos = numero(
            QString(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM V_MV_DIARIOS").arg(QString::fromLatin1(grupo)) + where)
                .toUtf8()
                .constData(),
            v);
        return s;
    }
    // Runs a statement on the company file as it stands.
    void ejecuta(const QString& sql) {
        // A failed statement ends this function but not its caller, which goes on to its next line
        // with the failure recorded.
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(crudo, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
    }
    struct Parte {
        QString cuenta;
        const char* dia; // yyyy-MM-dd
        int minutos;
    };
    // The customer-and-day report of January 2030 over these worked hours of `tecnico`, written for
    // it under order "PRUEBA" and deleted again after.
    bool informeDeEnero(std::initializer_list<Parte> partes, const QString& tecnico) {
        // Each part becomes a diary row at ten in the morning, with an order code that belongs to
        // no other row, so the DELETE below can find exactly these.
        for (const Parte& p : partes)
            ejecuta(QStringLiteral("INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, MINUTOS) "
                                   "VALUES ('OT', 'PRUEBA', '%1 10:00:00', '%2', '%3', %4)")
                        .arg(QString::fromLatin1(p.dia), p.cuenta, tecnico)
                        .arg(p.minutos));
        FiltroInforme f;
        f.tipo = TipoInforme::ClienteDia;
        f.desde = QDate(2030, 1, 1);
        f.hasta = QDate(2030, 1, 31);
        // The result is kept and the rows are deleted before returning, whether or not the search
        // worked. The database is shared by the suite, and rows left here would enter the next
        // January 2030 report. The grid stays readable afterwards, as it holds its own lines.
        const bool ok = informe.Buscar(f);
        ejecuta(QStringLiteral("DELETE FROM V_MV_DIARIOS WHERE IDCOMPROBANTE = 'PRUEBA'"));
        return ok;
    }
    reports::InformeTareas informe;
};

// Runs four report types under three filters, twelve searches, and compares each grid with figures
// summed from the diary by the raw engine. Total, headers, detail lines and chart must agree with
// the same minutes.
TEST_F(InformeTareasTest, EachReportTypeGroupsThePeriodsDiaryRowsAndTotalsThem) {
    // The technician and the customer with the most rows are picked, so that the filters find
    // enough to group. The customer is counted from the start of the period on.
    const QString tecnico =
        textoCrudo("SELECT IDTECNICO FROM V_MV_DIARIOS WHERE TC = 'OT' GROUP BY IDTECNICO ORDER BY COUNT(*) DESC LIMIT 1");
    const QString cuenta = textoCrudo(
        "SELECT CUENTA FROM V_MV_DIARIOS WHERE TC = 'OT' AND FECHA >= '2025-09-01' GROUP BY CUENTA ORDER BY COUNT(*) DESC LIMIT 1");
    // The code is four characters wide, filled with blanks. The raw comparison further down needs
    // those blanks.
    ASSERT_EQ(tecnico.size(), 4);
    ASSERT_FALSE(cuenta.isEmpty());
    ASSERT_GE(numero("SELECT COUNT(DISTINCT IDTECNICO) FROM V_MV_DIARIOS"), 3);

    struct Caso {
        TipoInforme tipo;
        const char* grupo; // what a header line stands for
        bool detalle; // detail lines under the headers
        const char* columna1; // the caption over what the first column holds
    };
    const Caso tipos[] = {{TipoInforme::Cliente, "CUENTA", false, "CUENTA"},
                          {TipoInforme::ClienteDia, "CUENTA", true, "CUENTA / FECHA"},
                          {TipoInforme::TecnicoDia, "IDTECNICO", true, "IdTecnico / FECHA"},
                          {TipoInforme::TecnicoCliente, "IDTECNICO", true, "IdTecnico / CUENTA"}};
    struct Filtro {
        const char* nombre;
        QString cuenta;
        QString tecnico;
    };
    const Filtro filtros[] = {{"period", {}, {}}, {"technician", {}, tecnico}, {"customer", cuenta, {}}};
    for (const Caso& c : tipos) {
        for (const Filtro& fl : filtros) {
            // The added word tells the customer report from the customer-and-day report in a
            // failure message, where the code alone might not.
            SCOPED_TRACE(reports::CodigoInforme(c.tipo).toStdString() + " " + fl.nombre +
                         (c.tipo == TipoInforme::Cliente ? " (Cliente)" : ""));
            FiltroInforme f;
            f.tipo = c.tipo;
            f.desde = kDesde;
            f.hasta = kHasta;
            f.cuenta = fl.cuenta;
            if (!fl.tecnico.isEmpty()) f.tecnicos = {fl.tecnico.trimmed()}; // as the list gives it back
            ASSERT_TRUE(informe.Buscar(f));
            EXPECT_EQ(informe.grilla().headerData(1, Qt::Horizontal).toString(), QString::fromLatin1(c.columna1));
            // The report was given the code without blanks; the raw engine compares text exactly,
            // so the padded code goes back in before the expected figures are summed.
            if (!fl.tecnico.isEmpty()) f.tecnicos = {fl.tecnico};
            const Suma esperado = suma(f, c.grupo);
            // Keeps the case from passing on an empty selection, where zeros would agree with
            // zeros.
            ASSERT_GT(esperado.filas, 0);
            const auto& filas = informe.grilla().filas();
            // The least a grid with data can hold: the empty first row, one header and the total.
            ASSERT_GE(filas.size(), 3u);
            EXPECT_EQ(filas.front().tipo, ModeloInforme::Vacia);
            EXPECT_TRUE(filas.front().celdas[1].isEmpty()) << "row 1 stays empty";
            const ModeloInforme::Fila& total = filas.back();
            ASSERT_EQ(total.tipo, ModeloInforme::Total);
            EXPECT_EQ(total.minutos, esperado.minutos);
            EXPECT_EQ(total.cantidad, esperado.filas);
            EXPECT_EQ(total.celdas[3], reports::ObtieneHsMIn(0, esperado.minutos));
            EXPECT_EQ(total.celdas[4], QString::number(esperado.filas));
            // The background of the total's time is red below 480 minutes, which is 8 hours, and
            // green from there on.
            const QModelIndex ti = informe.grilla().index(int(filas.size()) - 1, 3);
            EXPECT_EQ(ti.data(Qt::BackgroundRole).value<QColor>(),
                      esperado.minutos < 480 ? QColor(255, 0, 0) : QColor(0, 255, 0));

            // Headers and detail lines are added up apart, because each set has to reach the same
            // total by itself.
            qint64 cabeceras = 0, detMin = 0, detCant = 0, cabMin = 0;
            QString grupoActual;
            QDate ultimo;
            for (size_t i = 0; i < filas.size(); ++i) {
                const ModeloInforme::Fila& r = filas[i];
                if (r.tipo == ModeloInforme::Cabecera) {
                    ++cabeceras;
                    cabMin += r.minutos;
                    EXPECT_EQ(r.celdas[3], reports::TiempoGrupo(r.minutos));
                    // Dates start again with each group, so the last day seen is forgotten at its
                    // header.
                    ultimo = QDate();
                    // The first header stands in row 1, under the grid's empty first row; the
                    // blank line is checked from the second group on.
                    if (c.detalle && i > 1)
                        EXPECT_EQ(filas[i - 1].tipo, ModeloInforme::Vacia) << "a blank line between groups";
                } else if (r.tipo == ModeloInforme::Detalle) {
                    detMin += r.minutos;
                    detCant += r.cantidad;
                    EXPECT_EQ(r.codigo, reports::CodigoInforme(c.tipo));
                    // The last cell joins the report's code and the line's key, as in "CD" and "K"
                    // giving "CDK".
                    EXPECT_EQ(r.celdas[5], r.codigo + r.clave);
                    // Only lines with a valid date are checked for order. The comparison is
                    // strict, so a day may not appear twice within a group.
                    if (r.fecha.isValid()) {
                        if (ultimo.isValid()) EXPECT_LT(ultimo, r.fecha) << "days in date order";
                        ultimo = r.fecha;
                        EXPECT_GE(r.fecha, kDesde);
                        EXPECT_LE(r.fecha, kHasta);
                    }
                }
            }
            EXPECT_EQ(cabeceras, esperado.grupos);
            EXPECT_EQ(cabMin, esperado.minutos);
            // The customer report has headers only, so the sums of detail lines would be zero
            // there.
            if (c.detalle) {
                EXPECT_EQ(detMin, esperado.minutos) << "the total is the sum of the detail lines";
                EXPECT_EQ(detCant, esperado.filas);
            }
            // The chart of the same filter sums to the same minutes, one slice per key.
            qint64 grafico = 0;
            for (const auto& it : informe.grafico()) grafico += it.monto;
            EXPECT_EQ(grafico, esperado.minutos);
        }
    }
}

// This list has a header for each customer, with or without work, so its length is compared with
// the customer view and not with the diary.
TEST_F(InformeTareasTest, CustomerPeriodListsEveryCustomerWithTheChosenPeriod) {
    FiltroInforme f;
    f.tipo = TipoInforme::ClientePeriodo;
    f.desde = kDesde;
    f.hasta = kHasta;
    const reports::Sentencia s = reports::ArmaConsulta(f);
    EXPECT_FALSE(s.sql.contains(QStringLiteral("2023")));
    // The period is bound twice, once for each of its two sums of minutes: from, to, from, to.
    EXPECT_EQ(s.valores.size(), 4);
    EXPECT_EQ(s.valores.at(0).toDateTime(), QDateTime(kDesde, QTime(0, 0)));
    ASSERT_TRUE(informe.Buscar(f));
    const qint64 clientes = numero("SELECT COUNT(*) FROM VT_CLIENTES");
    qint64 cabeceras = 0;
    for (const auto& r : informe.grilla().filas()) {
        if (r.tipo != ModeloInforme::Cabecera) continue;
        ++cabeceras;
        // The time and count columns of this list read as zero in each header, whatever the
        // customer's figures are.
        EXPECT_EQ(r.celdas[3], QStringLiteral("0:00"));
        EXPECT_EQ(r.celdas[4], QStringLiteral("0"));
    }
    EXPECT_EQ(cabeceras, clientes);
    EXPECT_EQ(informe.grilla().headerData(1, Qt::Horizontal).toString(), QStringLiteral("CODIGO / RAZON_SOCIAL"));
}

TEST_F(InformeTareasTest, DetailOfALineAndKeysThatHoldTheLettersOfACode) {
    // A customer whose code holds "cd", worked by two technicians; two codes alike in their first
    // fifteen characters.
    const char* ins = "INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, DESCRIPCION, MINUTOS) "
                      "VALUES ('OT', '000100009999X', ?1, ?2, ?3, 'Prueba', ?4)";
    // These customers and the diary rows below are written into the suite's shared database and
    // are not deleted here. The two long codes have fifteen characters and differ in the last one.
    sqlite3_exec(
        crudo,
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA, TITULO) VALUES ('ACDC0001', 'Acdc S.A.', 'CL', 0), "
        "('ACDC00010000001', 'Larga Uno', 'CL', 0), ('ACDC00010000002', 'Larga Dos', 'CL', 0)",
        nullptr, nullptr, nullptr);
    // The second row has no minutes: it has to count as a row without adding time. numero() serves
    // to run the INSERT, and its result is of no use here.
    for (const QVariantList& v : {QVariantList{"2026-02-10 10:00:00", "ACDC0001", "   1", 90},
                                  QVariantList{"2026-02-10 15:00:00", "ACDC0001", "   2", 0},
                                  QVariantList{"2026-02-11 10:00:00", "ACDC00010000001", "   9", 40},
                                  QVariantList{"2026-02-11 11:00:00", "ACDC00010000002", "   9", 50}})
        numero(ins, v);

    FiltroInforme f;
    f.tipo = TipoInforme::ClienteDia;
    f.desde = QDate(2026, 2, 10);
    f.hasta = QDate(2026, 2, 10);
    f.cuenta = QStringLiteral("ACDC0001");
    ASSERT_TRUE(informe.Buscar(f));
    const auto& filas = informe.grilla().filas();
    // One customer and one day give a single header and a single detail line, so keeping the last
    // index found is enough. Both technicians fall into that one line.
    int detalle = -1, cabecera = -1;
    for (size_t i = 0; i < filas.size(); ++i) {
        if (filas[i].tipo == ModeloInforme::Detalle) detalle = int(i);
        if (filas[i].tipo == ModeloInforme::Cabecera) cabecera = int(i);
    }
    ASSERT_GE(detalle, 0);
    EXPECT_EQ(filas[size_t(detalle)].clave, QStringLiteral("ACDC0001")) << "the key keeps its letters";
    EXPECT_EQ(filas[size_t(detalle)].celdas[1], QStringLiteral("10/02/2026"));
    // 90 and 0 minutes make 1:30, over a count of 2.
    EXPECT_EQ(filas.back().celdas[3], QStringLiteral("1:30"));
    EXPECT_EQ(filas.back().celdas[4], QStringLiteral("2"));
    EXPECT_EQ(filas[size_t(cabecera)].celdas[3], QStringLiteral("1:30"));

    EXPECT_FALSE(informe.CargarDetalle(cabecera, QString())) << "a header line leaves the detail";
    EXPECT_EQ(informe.detalle().rowCount(), 0);
    ASSERT_TRUE(informe.CargarDetalle(detalle, QString()));
    const auto& det = informe.detalle().filas();
    ASSERT_EQ(det.size(), 3u) << "two diary rows and the empty last row";
    EXPECT_EQ(det[0].celdas[1], QStringLiteral("ACDC0001"));
    EXPECT_EQ(det[0].celdas[2], QStringLiteral("Acdc S.A."));
    EXPECT_EQ(det[0].celdas[6], QStringLiteral("1:30"));
    // In the detail a row without time reads "0", while the grid writes "0:00" for the same
    // amount.
    EXPECT_EQ(det[1].celdas[6], QStringLiteral("0"));
    // The technician's code comes without its blanks, followed by a dash.
    EXPECT_TRUE(det[0].celdas[5].startsWith(QStringLiteral("1-"))) << det[0].celdas[5].toStdString();

    // Technician and customer: one slice per technician and customer, long codes kept whole.
    f.tipo = TipoInforme::TecnicoCliente;
    f.cuenta.clear();
    f.desde = QDate(2026, 2, 10);
    f.hasta = QDate(2026, 2, 11);
    f.tecnicos = {QStringLiteral("9")};
    ASSERT_TRUE(informe.Buscar(f));
    // Had the keys been cut before their fifteenth character, both customers would fall into one
    // slice.
    ASSERT_EQ(informe.grafico().size(), 2u);
    EXPECT_EQ(informe.grafico()[0].clave, QStringLiteral("9-ACDC00010000001"));
    EXPECT_EQ(informe.grafico()[1].clave, QStringLiteral("9-ACDC00010000002"));
    EXPECT_TRUE(informe.grafico()[0].texto.contains(QStringLiteral("LARGA UNO")))
        << informe.grafico()[0].texto.toStdString();
    // The slices are 40 and 50 minutes, so the larger moves to the front: 50 of 90 is 55.56 %. The
    // text writes it with a decimal comma.
    informe.OrdenaGrafico(reports::OrdenGrafico::Descendiente);
    EXPECT_EQ(informe.grafico()[0].monto, 50);
    EXPECT_NEAR(informe.grafico()[0].porcentaje, 55.56, 0.01);
    EXPECT_TRUE(informe.grafico()[0].texto.startsWith(QStringLiteral("(%55,56) 9-")))
        << informe.grafico()[0].texto.toStdString();
    // Its detail: that technician's rows for that customer.
    int tc = -1;
    // Takes the first detail line, which belongs to the lower of the two codes; seleccion holds
    // the customer that its detail is to be loaded for.
    for (size_t i = 0; i < informe.grilla().filas().size(); ++i)
        if (informe.grilla().filas()[i].tipo == ModeloInforme::Detalle) {
            tc = int(i);
            break;
        }
    ASSERT_GE(tc, 0);
    EXPECT_EQ(informe.grilla().filas()[size_t(tc)].seleccion, QStringLiteral("ACDC00010000001"));
    ASSERT_TRUE(informe.CargarDetalle(tc, QString()));
    // One diary row and the empty last row.
    EXPECT_EQ(informe.detalle().rowCount(), 2);
    // Counting rows instead of minutes turns both slices into 1, so it does not matter which comes
    // first.
    f.porCantidad = true;
    ASSERT_TRUE(informe.Buscar(f));
    EXPECT_EQ(informe.grafico()[0].monto, 1);
}

TEST_F(InformeTareasTest, TimesAndThresholds) {
    // Every time reads as a clock: the minutes in two digits, no blanks.
    EXPECT_EQ(reports::ObtieneHsMIn(8, 65), QStringLiteral("9:05"));
    // The first argument is hours and the second minutes, carried over at 60: 125 is 2 * 60 + 5,
    // and 8 hours with 65 minutes make 9:05.
    EXPECT_EQ(reports::ObtieneHsMIn(0, 125), QStringLiteral("2:05"));
    EXPECT_EQ(reports::ObtieneHsMIn(0, 1382), QStringLiteral("23:02"));
    // TiempoGrupo takes minutes alone and writes them in the same form: 425 is 7 * 60 + 5 and 402
    // is 6 * 60 + 42.
    EXPECT_EQ(reports::TiempoGrupo(425), QStringLiteral("7:05"));
    EXPECT_EQ(reports::TiempoGrupo(180), QStringLiteral("3:00"));
    EXPECT_EQ(reports::TiempoGrupo(402), QStringLiteral("6:42"));
    EXPECT_EQ(reports::TiempoGrupo(0), QStringLiteral("0:00"));
    // Beyond 16 bits: 40000 hours.
    EXPECT_EQ(reports::ObtieneHsMIn(0, 2400000), QStringLiteral("40000:00"));
    // An empty period bound is the far past or future; dates travel as dates.
    FiltroInforme f;
    // The filter is used as constructed, without dates: both bounds are still bound, as 2000 and
    // 2200, so the statement keeps its shape.
    const reports::Sentencia w = reports::ArmaWhere(f);
    EXPECT_EQ(w.valores.at(0).toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(w.valores.at(1).toDateTime(), QDateTime(QDate(2200, 1, 1), QTime(23, 59, 59)));
    // "Todos los técnicos" leaves the selection out; a quote in the customer is a value.
    f.todosTecnicos = true;
    // A technician is listed on purpose: the flag for all of them has to win over a list that is
    // not empty.
    f.tecnicos = {QStringLiteral("1")};
    f.cuenta = QStringLiteral("O'X");
    const reports::Sentencia w2 = reports::ArmaWhere(f);
    EXPECT_FALSE(w2.sql.contains(QStringLiteral("IDTECNICO")));
    EXPECT_FALSE(w2.sql.contains(QStringLiteral("O'X")));
    // The customer's code is the last value bound, after the two dates.
    EXPECT_EQ(w2.valores.last().toString(), QStringLiteral("O'X"));
    // No customer has this code, so the search succeeds with a total of 0:00.
    ASSERT_TRUE(informe.Buscar(f)) << "nothing found is no failure";
    EXPECT_EQ(informe.grilla().filas().back().celdas[3], QStringLiteral("0:00"));
}

// Two customers with two worked days each: each group's detail lines follow its header without gaps,
// one blank row separates the groups, and the Excel export has the grid's rows in the same order.
TEST_F(InformeTareasTest, AGroupsDetailLinesStayTogetherAndTheExportFollowsTheGrid) {
    // The first two codes in order are taken, so that a's group is sure to come before b's in a
    // report sorted by customer.
    const QString a = textoCrudo("SELECT CUENTA FROM V_MV_DIARIOS WHERE TC = 'OT' GROUP BY CUENTA ORDER BY CUENTA LIMIT 1");
    const QString b =
        textoCrudo("SELECT CUENTA FROM V_MV_DIARIOS WHERE TC = 'OT' GROUP BY CUENTA ORDER BY CUENTA LIMIT 1 OFFSET 1");
    const QString tecnico = textoCrudo("SELECT IDTECNICO FROM V_MV_DIARIOS WHERE TC = 'OT' LIMIT 1");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    const bool ok =
        informeDeEnero({{a, "2030-01-07", 60}, {a, "2030-01-08", 30}, {b, "2030-01-07", 45}, {b, "2030-01-09", 15}}, tecnico);
    ASSERT_TRUE(ok);
    const auto& filas = informe.grilla().filas();
    std::vector<ModeloInforme::TipoFila> tipos;
    for (const auto& r : filas) tipos.push_back(r.tipo);
    using T = ModeloInforme;
    // An empty row, then header and two days for each customer with one empty row between them,
    // and the total: nine rows. The groups have 90 and 60 minutes, 150 together.
    EXPECT_EQ(tipos, (std::vector<ModeloInforme::TipoFila>{T::Vacia, T::Cabecera, T::Detalle, T::Detalle, T::Vacia,
                                                           T::Cabecera, T::Detalle, T::Detalle, T::Total}));
    ASSERT_EQ(filas.size(), 9u);
    EXPECT_EQ(filas[1].celdas[1], a);
    EXPECT_EQ(filas[1].minutos, 90);
    EXPECT_EQ(filas[2].celdas[1], QStringLiteral("07/01/2030"));
    EXPECT_EQ(filas[3].celdas[1], QStringLiteral("08/01/2030"));
    EXPECT_EQ(filas[5].celdas[1], b);
    EXPECT_EQ(filas[8].minutos, 150);

    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("informe.xlsx"));
    ASSERT_TRUE(informe.Exportar(xlsx).ok);
    const QStringList lineas = filasXlsx(xlsx);
    ASSERT_EQ(lineas.size(), 10) << lineas.join(QLatin1Char('\n')).toStdString(); // the captions and the nine rows
    // The sheet has the captions on top, so grid row i is line i + 1. The comparison works both
    // ways: an empty line where the grid has data fails as well as data where the grid is empty.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(lineas.at(i + 1) == QStringLiteral("|||"), tipos[size_t(i)] == T::Vacia) << lineas.at(i + 1).toStdString();
    EXPECT_TRUE(lineas.at(3).startsWith(QStringLiteral("07/01/2030|"))) << lineas.at(3).toStdString();
    EXPECT_TRUE(lineas.at(4).startsWith(QStringLiteral("08/01/2030|"))) << lineas.at(4).toStdString();
}

// Every row of a grid with all it carries, and its captions, one line each.
QStringList volcado(const ModeloInforme& m) {
    QStringList out;
    // The captions come first, so that two grids with equal rows under different headings still
    // differ.
    for (int c = 0; c < 6; ++c) out << m.headerData(c, Qt::Horizontal).toString();
    for (const ModeloInforme::Fila& r : m.filas()) {
        QStringList l{QString::number(r.tipo)};
        for (const QString& c : r.celdas) l << c;
        // Takes in the values that the cells do not show, such as key, selection, date and raw
        // minutes, since a leftover could sit in those alone.
        l << r.codigo << r.clave << r.seleccion << r.fecha.toString(Qt::ISODate) << QString::number(r.minutos)
          << QString::number(r.cantidad);
        out << l.join(u'|');
    }
    out << QString::number(m.totalMinutos) + u'/' + QString::number(m.totalCantidad);
    return out;
}

// The operator runs the reports one after another on the page: each grid is what the same report
// shows when run alone, nothing left over from a longer one before it.
TEST_F(InformeTareasTest, AReportAfterAnotherShowsWhatItShowsAlone) {
    const QString cuenta =
        textoCrudo("SELECT CUENTA FROM V_MV_DIARIOS WHERE TC = 'OT' GROUP BY CUENTA ORDER BY CUENTA LIMIT 1");
    const QString tecnico = textoCrudo("SELECT IDTECNICO FROM V_MV_DIARIOS WHERE TC = 'OT' LIMIT 1").trimmed();
    struct Paso {
        TipoInforme tipo;
        QDate desde, hasta;
        QString cuenta;
        QStringList tecnicos;
    };
    // Long and short reports alternate, and one that finds nothing stands before the last full
    // one, so lines, captions or totals kept from a step would show in the next.
    const Paso pasos[] = {
        {TipoInforme::ClienteDia, kDesde, kHasta, {}, {}},
        {TipoInforme::TecnicoDia, kHasta.addDays(-20), kHasta, {}, {}},
        {TipoInforme::ClienteDia, kHasta.addDays(-10), kHasta, cuenta, {}},
        {TipoInforme::TecnicoCliente, kDesde, kHasta, {}, {tecnico}},
        {TipoInforme::Cliente, kDesde, kHasta, {}, {}},
        {TipoInforme::ClientePeriodo, kDesde, kHasta, {}, {}},
        {TipoInforme::ClienteDia, QDate(2031, 1, 1), QDate(2031, 1, 2), {}, {}}, // nothing found
        {TipoInforme::TecnicoDia, kDesde, kHasta, {}, {}},
    };
    // This one object goes through the steps in a row, while each step also gets a new one to
    // compare with.
    InformeTareas seguidos;
    for (const Paso& p : pasos) {
        FiltroInforme f;
        f.tipo = p.tipo;
        f.desde = p.desde;
        f.hasta = p.hasta;
        f.cuenta = p.cuenta;
        f.tecnicos = p.tecnicos;
        ASSERT_TRUE(seguidos.Buscar(f));
        InformeTareas solo;
        ASSERT_TRUE(solo.Buscar(f));
        // Even the period without work has more than one row, the empty first one and the total,
        // so two empty grids cannot pass as equal.
        EXPECT_GT(solo.grilla().filas().size(), 1u);
        EXPECT_EQ(volcado(seguidos.grilla()), volcado(solo.grilla())) << int(p.tipo);
    }
}

// A group is the customer and its name written "customer-name", compared without regard to case:
// customer "K" named "1-A" and customer "K-1" named "A" make one group, so do "K-2" named "b-x" and
// "K-2-B" named "X"; each line keeps its own customer for its detail.
TEST_F(InformeTareasTest, TheGroupKeyIsTheCustomerAndNameWrittenTogether) {
    // K with 1-A and K-1 with A both read "K-1-A"; K-2 with b-x reads "K-2-b-x" and K-2-B with X
    // reads "K-2-B-X", the same but for case.
    ejecuta(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA, TITULO) VALUES ('K', '1-A', 'CL', 0), "
                           "('K-1', 'A', 'CL', 0), ('K-2', 'b-x', 'CL', 0), ('K-2-B', 'X', 'CL', 0)"));
    const bool ok = informeDeEnero({{"K", "2030-01-07", 60},
                                    {"K-1", "2030-01-08", 30},
                                    {"K-1", "2030-01-09", 5},
                                    {"K-2", "2030-01-07", 45},
                                    {"K-2-B", "2030-01-08", 15}},
                                   QStringLiteral("   1"));
    // The customers are deleted before the result is checked, since a failed ASSERT would leave
    // the test and keep them in the shared database.
    ejecuta(QStringLiteral("DELETE FROM MA_CUENTAS WHERE CODIGO IN ('K', 'K-1', 'K-2', 'K-2-B')"));
    ASSERT_TRUE(ok);
    QStringList lineas;
    for (const ModeloInforme::Fila& r : informe.grilla().filas())
        lineas << QStringList{QString::number(r.tipo), r.celdas[1], r.celdas[2], r.celdas[3], r.celdas[5]}.join(u'|');
    // The header shows the first customer of its group with the time of both: 60, 30 and 5 make
    // 1:35, and 45 and 15 make 1:00. The last cell of each detail line names the customer it came
    // from, K or K-1. The leading digits are the row types: empty, header, detail and total.
    EXPECT_EQ(lineas, (QStringList{"0||||", "1|K|1-A|1:35|", "2|07/01/2030||1:00|CDK", "2|08/01/2030||0:30|CDK-1",
                                   "2|09/01/2030||0:05|CDK-1", "0||||", "1|K-2|b-x|1:00|", "2|07/01/2030||0:45|CDK-2",
                                   "2|08/01/2030||0:15|CDK-2-B", "3|||2:35|"}));
}

TEST_F(InformeTareasTest, ExcelExportReadsBackWithOpenpyxl) {
    FiltroInforme f;
    f.tipo = TipoInforme::Cliente;
    f.desde = kDesde;
    f.hasta = kHasta;
    ASSERT_TRUE(informe.Buscar(f));
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("informe.xlsx"));
    const office::XlsxExportResult r = informe.Exportar(xlsx);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QStringList lineas = filasXlsx(xlsx);
    // Captions, empty row, one header and the total are the least to expect, and the lines read
    // below by a fixed index need them.
    ASSERT_GT(lineas.size(), 3);
    // Each column under the caption of what it holds: the customer's account, not "Fecha".
    EXPECT_EQ(lineas.at(0), QStringLiteral("CUENTA|DESCRIPCION|TIEMPO|CANTIDAD"));
    EXPECT_EQ(lineas.at(1), QStringLiteral("|||")) << "the grid's empty first row";
    const auto& filas = informe.grilla().filas();
    const auto& c = filas[1];
    ASSERT_EQ(c.tipo, ModeloInforme::Cabecera);
    EXPECT_EQ(lineas.at(2), c.celdas[1] + QLatin1Char('|') + c.celdas[2] + QLatin1Char('|') + c.celdas[3].trimmed() +
                                QLatin1Char('|') + c.celdas[4]);
    const QString total = lineas.at(int(filas.size()));
    EXPECT_TRUE(total.endsWith(QStringLiteral("|") + filas.back().celdas[4])) << total.toStdString();
}

// The workbook of the reports with codes and dates in their first column, read back cell by cell:
// accounts and technicians' codes as text (never an amount "#,##0.00"), times as h:mm text under
// the time's caption, counts as plain numbers.
TEST_F(InformeTareasTest, TheWorkbookWritesCodesTimesAndCountsAsWhatTheyAre) {
    // These two differ in their detail lines: the first column holds a date in one and a
    // customer's code in the other.
    for (const TipoInforme tipo : {TipoInforme::ClienteDia, TipoInforme::TecnicoCliente}) {
        SCOPED_TRACE(int(tipo));
        FiltroInforme f;
        f.tipo = tipo;
        f.desde = kDesde;
        f.hasta = kHasta;
        ASSERT_TRUE(informe.Buscar(f));
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("informe.xlsx"));
        ASSERT_TRUE(informe.Exportar(xlsx).ok);
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(AGENDA_SOURCE_DIR "/tests/office/read_xlsx.py"), xlsx});
        ASSERT_TRUE(py.waitForFinished(30000));
        // The script prints JSON with one array of cells per row. The checks below read a cell's
        // value as "v", its type as "t" and its number format as "fmt".
        const QJsonArray hoja = QJsonDocument::fromJson(py.readAllStandardOutput()).object().value("rows").toArray();
        const auto& filas = informe.grilla().filas();
        // A sheet of another length has to stop the test, as the loop takes grid row i from sheet
        // row i + 1.
        ASSERT_EQ(hoja.size(), int(filas.size()) + 1);
        const auto celda = [&](int f, int c) { return hoja.at(f).toArray().at(c).toObject(); };
        const QString titulos[] = {tipo == TipoInforme::ClienteDia ? "CUENTA / FECHA" : "IdTecnico / CUENTA", "", "TIEMPO",
                                   "CANTIDAD"};
        // The second column is left out, and its entry in titulos is only a place holder that
        // keeps the indexes in step.
        for (int c : {0, 2, 3}) EXPECT_EQ(celda(0, c).value("v").toString(), titulos[c]);
        // Hours may have more than two digits, as a total is not cut at a day; the minutes have
        // exactly two.
        static const QRegularExpression hmm(QStringLiteral("^\\d+:\\d\\d$"));
        int codigos = 0;
        for (int i = 1; i < int(filas.size()); ++i) {
            const ModeloInforme::Fila& r = filas[size_t(i)];
            if (r.tipo == ModeloInforme::Vacia) continue;
            // The amount format is ruled out for all four columns before the type of each is
            // looked at.
            for (int c = 0; c < 4; ++c) EXPECT_NE(celda(i + 1, c).value("fmt").toString(), "#,##0.00") << i << " " << c;
            // The total has nothing in its first column, so there is no code or date to compare.
            if (!r.celdas[1].isEmpty()) {
                EXPECT_EQ(celda(i + 1, 0).value("t").toString(), "s") << r.celdas[1].toStdString();
                EXPECT_EQ(celda(i + 1, 0).value("v").toString(), r.celdas[1]);
                // Counts the lines that show a code in the first column: headers in both reports,
                // and detail lines only where they name a customer and not a day.
                if (r.tipo == ModeloInforme::Cabecera || tipo == TipoInforme::TecnicoCliente) ++codigos;
            }
            // The time is text, which keeps it as written in the grid; the count after it is a
            // real number that can be added up.
            EXPECT_EQ(celda(i + 1, 2).value("t").toString(), "s");
            EXPECT_TRUE(hmm.match(celda(i + 1, 2).value("v").toString()).hasMatch())
                << celda(i + 1, 2).value("v").toString().toStdString();
            EXPECT_EQ(celda(i + 1, 3).value("t").toString(), "n");
            EXPECT_EQ(celda(i + 1, 3).value("v").toInt(), r.celdas[4].toInt());
        }
        // Makes sure that codes were really met, as the checks on them are skipped for lines with
        // an empty first column.
        EXPECT_GT(codigos, 2);
    }
}

} // namespace
} // namespace reportstest
