// The "Cheques" page on the test company: the issued cheques of the own bank accounts with the
// subtotal of due cheques and the total, the cheques in portfolio with the due ones marked, the
// accreditation date over working days, the cancel of a load, and the page in the main window.
#include "SaldosFixture.h"

#include "accounts/Cheques.h"
#include "accounts/PaginaChequesCuentas.h"
#include "base/Clock.h"
#include "data/ModFechas.h"
#include "platform/ado/sqlite/Extensions.h"
#include "support/SentenciasMotor.h"
#include "support/TrazaMotor.h"
#include "ui/Dll_Display.h"

#include <sqlite3.h>
#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFont>
#include <gtest/gtest.h>

using namespace accountstest;
using accounts::TipoLineaCheque;

namespace {

// Wednesday 11/03/2026; Saturdays and Sundays are non-working days.
const QDate kHoy(2026, 3, 11);

// The statements that read a cheque list, on every connection the program opens while it lives
// (the window's own connections are opened by its start-up).
class LecturasDeCheques {
public:
    // The reads so far of each list: issued ("Firmados"), in portfolio ("EnCartera").
    int de(const char* vista) const {
        return int(std::count_if(m_sql.begin(), m_sql.end(),
                                 [&](const QString& x) { return x.contains(QLatin1String(vista), Qt::CaseInsensitive); }));
    }
    int total() const { return int(m_sql.size()); }

private:
    QStringList m_sql;
    testsupport::TrazaMotor m_traza{SQLITE_TRACE_STMT, [this](unsigned, sqlite3_stmt* st) {
                                        const QString sql = QString::fromUtf8(sqlite3_sql(st));
                                        if (sql.contains(QLatin1String("FROM V_Cheques"), Qt::CaseInsensitive)) m_sql << sql;
                                    }};
};

class ChequesTest : public SaldosFixture {
protected:
    void SetUp() override {
        SaldosFixture::SetUp();
        app::setConstructorPaginaCheques(&accounts::ConstruyePaginaCheques);
        base::Clock::setServerNow(QDateTime(kHoy, QTime(10, 0)));
        sqlite(QStringLiteral("DELETE FROM MV_CHEQUES"));
        sqlite(QStringLiteral("DELETE FROM MA_CALENDARIO"));
        for (QDate d(2026, 2, 1); d <= QDate(2026, 5, 31); d = d.addDays(1))
            sqlite(QStringLiteral("INSERT INTO MA_CALENDARIO (FECHA, NOLABORABLE) VALUES (?, ?)"),
                   {d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")), d.dayOfWeek() >= 6 ? 1 : 0});
        sqlite(QStringLiteral("DELETE FROM v_ta_ctrl_chequeras"));
        chequera(QStringLiteral("1110300003"));
    }
    void TearDown() override {
        app::setConstructorPaginaCheques(nullptr);
        base::Clock::reset();
        SaldosFixture::TearDown();
    }
    void chequera(const QString& cuenta) {
        sqlite(QStringLiteral("INSERT INTO v_ta_ctrl_chequeras (CuentaBanco, CuentaBancoDiferido) VALUES ('1110300001', ?)"),
               {cuenta});
    }
    // tipo "E" issued, "R" received and held.
    void cheque(const QString& tipo, const QString& cuenta, int dias, double importe, const QString& numero,
                const QVariant& presentado = QVariant()) {
        sqlite(QStringLiteral("INSERT INTO MV_CHEQUES (Tipo, Cuenta, CuentaOrigen, fecha, vencimiento, "
                              "NROCOMPROBANTEBANCARIO, Importe, Detalle, Clearing, TC, Sucursal, Numero, Letra, "
                              "Estado, fechapresentacion) VALUES (?, ?, '2110100001', '2026-03-02 00:00:00', ?, ?, ?, "
                              "?, 48, 'OP', '0001', '00000012', 'X', 'C', ?)"),
               {tipo, cuenta, kHoy.addDays(dias).toString(QStringLiteral("yyyy-MM-dd 00:00:00")), numero, importe,
                QStringLiteral("Pago ") + numero, presentado});
    }
    accounts::ListaCheques emitidos() {
        data::gBaseDatos();
        accounts::ListaCheques l = accounts::ListaEmitidos();
        EXPECT_TRUE(accounts::CargaChequesEmitidos(l, kHoy, nullptr));
        l.Ordena();
        return l;
    }
    // "first cell|Importe|Cheque" per line.
    static QStringList lineas(const accounts::ListaCheques& l) {
        QStringList r;
        for (const auto& ln : l.Lineas)
            r << QStringList{l.Celda(ln, 0), l.Celda(ln, 1).trimmed(), l.Celda(ln, 2)}.join(QLatin1Char('|'));
        return r;
    }
    std::unique_ptr<app::frmMain> ventana() { return abre(); }
};

TEST_F(ChequesTest, IssuedChequesOfTheOwnAccountsWithSubtotalOfDueAndTotal) {
    cheque("E", "1110300003", 7, 300, "40003");
    cheque("E", "1110300003", -1, 100, "40001");
    cheque("E", "1110300003", 0, 200.5, "40002");
    cheque("E", "1110300001", 0, 999, "70001"); // not an own deferred account
    cheque("E", "1110300003", -2, 50, "40000", QStringLiteral("2026-03-10 00:00:00")); // presented
    auto w = ventana(); // the connection of the user
    const accounts::ListaCheques l = emitidos();
    EXPECT_EQ(lineas(l), (QStringList{"10/03/2026|100,00|40001", "11/03/2026|200,50|40002", "SUBTOTAL|300,50|SUBTOTAL",
                                      "18/03/2026|300,00|40003", "** TOTAL  |600,50|TOTAL"}));
    const auto& sub = l.Lineas[2];
    EXPECT_EQ(sub.Tipo, TipoLineaCheque::Subtotal);
    EXPECT_EQ(l.Celda(sub, l.IndCol(QStringLiteral("Aux_Fh. Vto."))), QStringLiteral("202603170"));
    EXPECT_EQ(l.Celda(sub, 3), QString(43, QLatin1Char('*')));
    // The cheque that closes the subtotal is added before it.
    EXPECT_EQ(sub.Clave, QStringLiteral("A 4"));
    EXPECT_EQ(l.Lineas[4].Clave, QStringLiteral("A 5"));
    EXPECT_EQ(l.Celda(l.Lineas[4], 10), QStringLiteral("999999999999"));
    const auto& c = l.Lineas[0];
    // Every cell of a cheque line and of the subtotal and total lines.
    EXPECT_EQ(l.Celdas(c), (QStringList{"10/03/2026", "        100,00", "40001", "Pago 40001", "02/03/2026", "12/03/2026", "",
                                        "OP   000100000012X", "1110300003 BANCO GALICIA CHEQUES DIFERIDOS", "20260302",
                                        "20260310", "20260312"}));
    const QString asteriscos(43, QLatin1Char('*'));
    EXPECT_EQ(l.Celdas(sub), (QStringList{"SUBTOTAL", "        300,50", "SUBTOTAL", asteriscos, "", "", "", "", "", "",
                                          "202603170", ""}));
    EXPECT_EQ(l.Celdas(l.Lineas[4]), (QStringList{"** TOTAL  ", "        600,50", "TOTAL", asteriscos, "", "", "", "", "", "",
                                                  "999999999999", ""}));
    EXPECT_EQ(l.Celda(c, 1), QStringLiteral("        100,00")); // right-aligned in 14
    EXPECT_EQ(l.Celda(c, l.IndCol(QStringLiteral(" comprobante "))), QStringLiteral("OP   000100000012X"));
    EXPECT_EQ(l.Celda(c, 8), QStringLiteral("1110300003 BANCO GALICIA CHEQUES DIFERIDOS"));
    EXPECT_EQ(l.Celda(c, 4), QStringLiteral("02/03/2026"));
    // Due Tuesday 10/03 with 48 hours: Thursday 12/03.
    EXPECT_EQ(l.Celda(c, 5), QStringLiteral("12/03/2026"));
    EXPECT_EQ(l.Celda(c, 11), QStringLiteral("20260312"));
    EXPECT_EQ(l.IndCol(QStringLiteral("no existe")), 0);

    accounts::ModeloListaCheques m;
    m.setLista(l);
    EXPECT_EQ(m.data(m.index(2, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
    EXPECT_TRUE(m.data(m.index(4, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::ForegroundRole).isValid());
}

TEST_F(ChequesTest, DueAmountsOfAnAccountWithoutLaterChequesGoOnlyToTheTotal) {
    chequera(QStringLiteral("1110300002"));
    cheque("E", "1110300002", -7, 10, "A1");
    cheque("E", "1110300002", 30, 20, "A2");
    cheque("E", "1110300003", 7, 40, "B1");
    auto w = ventana();
    // The subtotal of A stands before A's cheque of next month, so after B's cheque of next week.
    EXPECT_EQ(lineas(emitidos()), (QStringList{"04/03/2026|10,00|A1", "18/03/2026|40,00|B1", "SUBTOTAL|10,00|SUBTOTAL",
                                               "10/04/2026|20,00|A2", "** TOTAL  |70,00|TOTAL"}));
    // B's only cheque due yesterday: its amount is in no subtotal line, only in the total.
    sqlite(QStringLiteral("UPDATE MV_CHEQUES SET vencimiento = '2026-03-10 00:00:00' WHERE NROCOMPROBANTEBANCARIO = 'B1'"));
    EXPECT_EQ(lineas(emitidos()), (QStringList{"04/03/2026|10,00|A1", "10/03/2026|40,00|B1", "SUBTOTAL|10,00|SUBTOTAL",
                                               "10/04/2026|20,00|A2", "** TOTAL  |70,00|TOTAL"}));
}

TEST_F(ChequesTest, WithoutChequebooksEveryAccountIsListedAndQuotesInCodesStayData) {
    sqlite(QStringLiteral("DELETE FROM v_ta_ctrl_chequeras"));
    cheque("E", "1110300001", 3, 5, "1");
    cheque("E", "1110300003", 3, 6, "2");
    auto w = ventana();
    EXPECT_EQ(emitidos().Lineas.size(), 3u);
    // A code with an apostrophe is a value of the condition, not a piece of the statement.
    chequera(QStringLiteral("11') OR (1=1"));
    chequera(QStringLiteral("1110300003"));
    EXPECT_EQ(lineas(emitidos()), (QStringList{"14/03/2026|6,00|2", "** TOTAL  |6,00|TOTAL"}));
    EXPECT_TRUE(mensajes().isEmpty());
}

TEST_F(ChequesTest, NoTotalLineWhenTheAmountsDoNotAddUpAboveZero) {
    cheque("E", "1110300003", 3, -5, "1");
    cheque("E", "1110300003", 4, 5, "2");
    auto w = ventana();
    const auto l = emitidos();
    EXPECT_EQ(l.Lineas.size(), 2u);
    EXPECT_EQ(l.Lineas.back().Tipo, TipoLineaCheque::Cheque);
}

TEST_F(ChequesTest, AccreditationOverWorkingDays) {
    auto w = ventana();
    const QDate viernes(2026, 3, 13);
    struct Caso {
        int horas;
        QDate esperada;
    } casos[] = {{0, viernes}, {24, QDate(2026, 3, 16)}, {36, QDate(2026, 3, 17)}, {48, QDate(2026, 3, 17)}};
    for (const auto& c : casos)
        EXPECT_EQ(accounts::FechaAcreditacion(QDateTime(viernes, QTime(0, 0)), c.horas), c.esperada) << c.horas;
    EXPECT_THROW(accounts::FechaAcreditacion(QDateTime(viernes, QTime(0, 0)), QVariant::fromValue(nullptr)), base::VbError);
}

// The accreditation dates of a calendar with holidays and runs of them, month and year ends, a gap
// without rows (no working days) and its end: each row is what the walk over the calendar answers.
TEST_F(ChequesTest, AccreditationDatesOverHolidaysAndCalendarEdges) {
    // Holidays of the fixture's months, and December 2026 - January 2027 with its own.
    for (const char* d : {"2026-03-23", "2026-03-24", "2026-04-02", "2026-04-03", "2026-05-01", "2026-05-25"})
        sqlite(QStringLiteral("UPDATE MA_CALENDARIO SET NOLABORABLE = 1 WHERE FECHA = ?"),
               {QString::fromLatin1(d) + QStringLiteral(" 00:00:00")});
    const QList<QDate> feriados = {QDate(2026, 12, 8), QDate(2026, 12, 24), QDate(2026, 12, 25), QDate(2027, 1, 1)};
    for (QDate d(2026, 12, 1); d <= QDate(2027, 1, 31); d = d.addDays(1))
        sqlite(QStringLiteral("INSERT INTO MA_CALENDARIO (FECHA, NOLABORABLE) VALUES (?, ?)"),
               {d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")), d.dayOfWeek() >= 6 || feriados.contains(d) ? 1 : 0});
    auto w = ventana();
    struct Caso {
        QDate vencimiento;
        double horas;
        QDate esperada;
    } casos[] = {
        {{2026, 3, 13}, 24, {2026, 3, 16}}, // Friday: over the weekend
        {{2026, 3, 13}, 48, {2026, 3, 17}},
        {{2026, 3, 19}, 24, {2026, 3, 20}},
        {{2026, 3, 19}, 48, {2026, 3, 25}}, // a weekend and two holidays in a run
        {{2026, 3, 20}, 24, {2026, 3, 25}},
        {{2026, 3, 23}, 24, {2026, 3, 25}}, // due on a holiday
        {{2026, 3, 24}, 0, {2026, 3, 24}}, // no clearing: the due date, holiday or not
        {{2026, 3, 31}, 24, {2026, 4, 1}}, // month end
        {{2026, 3, 31}, 48, {2026, 4, 6}}, // Easter's Thursday and Friday, then the weekend
        {{2026, 3, 30}, 72, {2026, 4, 6}},
        {{2026, 4, 1}, 25, {2026, 4, 7}}, // a started block counts
        {{2026, 4, 1}, 23.9, {2026, 4, 6}}, // fractions of an hour dropped
        {{2026, 4, 30}, 24, {2026, 5, 4}}, // a holiday on the first of the month
        {{2026, 3, 13}, 240, {2026, 3, 31}}, // ten working days
        {{2026, 5, 29}, 24, {2026, 12, 1}}, // months without rows are no working days
        {{2026, 12, 7}, 24, {2026, 12, 9}},
        {{2026, 12, 23}, 24, {2026, 12, 28}},
        {{2026, 12, 30}, 48, {2027, 1, 4}}, // year end
        {{2026, 12, 31}, 24, {2027, 1, 4}},
        {{2025, 12, 31}, 24, {2026, 2, 2}}, // before the calendar's first row
        {{2027, 1, 29}, 24, {2027, 1, 30}}, // no working day left: the first day without one
        {{2027, 1, 29}, 72, {2027, 1, 30}},
        {{2030, 6, 3}, 24, {2030, 6, 4}}, // beyond the calendar
    };
    for (const auto& c : casos)
        EXPECT_EQ(accounts::FechaAcreditacion(QDateTime(c.vencimiento, QTime(0, 0)), c.horas), c.esperada)
            << c.vencimiento.toString(Qt::ISODate).toStdString() << " + " << c.horas;
    // One calendar for the whole table, as a load uses it, in the table's order and backwards: the
    // same dates, from a few range reads.
    for (bool alReves : {false, true}) {
        ModGlobal::CalendarioHabil calendario;
        const int n = int(std::size(casos));
        for (int i = 0; i < n; ++i) {
            const Caso& c = casos[alReves ? n - 1 - i : i];
            EXPECT_EQ(accounts::FechaAcreditacion(QDateTime(c.vencimiento, QTime(0, 0)), c.horas, calendario), c.esperada)
                << c.vencimiento.toString(Qt::ISODate).toStdString() << " + " << c.horas << (alReves ? " (backwards)" : "");
        }
        EXPECT_LE(calendario.Lecturas(), 8);
    }
    // The table as the rows of one load, where cheques share due dates with other clearings: each
    // row gets the date of its own due date and clearing.
    for (size_t i = 0; i < std::size(casos); ++i)
        sqlite(QStringLiteral("INSERT INTO MV_CHEQUES (Tipo, Estado, Cuenta, fecha, vencimiento, Clearing, Importe, "
                              "NROCOMPROBANTEBANCARIO) VALUES ('R', 'C', '1120100001', ?, ?, ?, 1, ?)"),
               {casos[i].vencimiento.toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                casos[i].vencimiento.toString(QStringLiteral("yyyy-MM-dd 00:00:00")), casos[i].horas,
                QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
    accounts::ListaCheques l = accounts::ListaCartera();
    ASSERT_TRUE(accounts::CargaChequesCartera(l, kHoy, nullptr));
    const int cheque = l.IndCol(QStringLiteral("Cheque.")), acredita = l.IndCol(QStringLiteral("Acreditacion."));
    int vistos = 0;
    for (const auto& ln : l.Lineas) {
        if (ln.Tipo != TipoLineaCheque::Cheque) continue;
        const Caso& c = casos[l.Celda(ln, cheque).toInt()];
        EXPECT_EQ(l.Celda(ln, acredita), c.esperada.toString(QStringLiteral("dd/MM/yyyy")))
            << c.vencimiento.toString(Qt::ISODate).toStdString() << " + " << c.horas;
        ++vistos;
    }
    EXPECT_EQ(vistos, int(std::size(casos)));
}

// A load of many rows reads the calendar a few times, not once per day walked; the sign is redrawn
// at most every 100 ms of the load's clock, and a cancel is seen at the row it came before.
TEST_F(ChequesTest, ALoadReadsTheCalendarOnceAndRedrawsTheSignAtMostEvery100ms) {
    for (int i = 0; i < 300; ++i) cheque("E", "1110300003", i % 40, 1, QString::number(50000 + i));
    auto w = ventana();
    int calendario = 0;
    sqlite3_trace_v2(
        ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion()), SQLITE_TRACE_STMT,
        [](unsigned, void* n, void* p, void*) {
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
            if (sql && QByteArray(sql).toUpper().contains("MA_CALENDARIO")) ++*static_cast<int*>(n);
            return 0;
        },
        &calendario);
    qint64 reloj = 0;
    ui::Dll_Display& cartel = ui::gCartel();
    const int antes = cartel.Redibujos();
    accounts::ListaCheques l = accounts::ListaEmitidos();
    // Each row takes 7 ms of the load's clock.
    ASSERT_TRUE(accounts::CargaChequesEmitidos(l, kHoy, accounts::AvanceConCartel([&] { return reloj += 7; })));
    sqlite3_trace_v2(ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion()), 0, nullptr, nullptr);
    // The sign's last redraw shows the row then being added: the lines so far and that row's concept.
    ASSERT_NE(cartel.Ventana(), nullptr);
    const int mostradas = cartel.Ventana()->LblCtrol(2)->text().toInt();
    ASSERT_GT(mostradas, 0);
    ASSERT_LT(size_t(mostradas), l.Lineas.size());
    EXPECT_EQ(cartel.Ventana()->LblCtrol(1)->text(), l.Lineas[size_t(mostradas)].Concepto);
    cartel.CartelCerrar();
    const int cheques = int(std::count_if(l.Lineas.begin(), l.Lineas.end(),
                                          [](const auto& ln) { return ln.Tipo == TipoLineaCheque::Cheque; }));
    EXPECT_EQ(cheques, 300);
    EXPECT_LE(calendario, 2) << "the working days are read by range, not per day";
    const int redibujos = cartel.Redibujos() - antes;
    EXPECT_LE(redibujos, int(std::ceil(double(reloj) / 100.0)) + 1);
    EXPECT_GE(redibujos, int(reloj / 100) - 1) << "the sign still shows the load going on";

    // The clock stands still: only the first row redraws, and the cancel before row 37 stops there.
    int fila = 0;
    const accounts::AvanceCheques avance = accounts::AvanceConCartel([] { return qint64(0); });
    const int antesCancelar = cartel.Redibujos();
    dlg->queueAnswer(base::vb::Yes);
    l = accounts::ListaEmitidos();
    EXPECT_TRUE(accounts::CargaChequesEmitidos(l, kHoy, [&](const accounts::FilaAvance& f, int n) {
        if (++fila == 37) cartel.Ventana()->CmdDisplayCancelar_Click();
        return avance(f, n);
    }));
    EXPECT_EQ(fila, 37);
    EXPECT_EQ(std::count_if(l.Lineas.begin(), l.Lineas.end(), [](const auto& ln) { return ln.Tipo == TipoLineaCheque::Cheque; }),
              36);
    EXPECT_EQ(l.Lineas.back().Tipo, TipoLineaCheque::Total);
    EXPECT_EQ(cartel.Redibujos() - antesCancelar, 1);
    EXPECT_EQ(mensajes(), (QStringList{"Realmente desea Abortar el Proceso",
                                       "Los datos que se mostrarán serán los generados hasta el momento"}));
    EXPECT_EQ(cartel.Ventana(), nullptr);
}

// Both lists walk an index that holds every column they read, in the order they are shown: the
// engine's plan of each statement a load runs (as run, with its values) seeks no row of the
// cheques table and sorts nothing, with one own account or several.
TEST_F(ChequesTest, BothListsReadTheirRowsFromAnIndexInTheirOrder) {
    auto w = ventana();
    QStringList corridas;
    sqlite3* cn = ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion());
    sqlite3_trace_v2(
        cn, SQLITE_TRACE_STMT,
        [](unsigned, void* lista, void* p, void*) {
            char* e = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
            const QString sql = QString::fromUtf8(e);
            sqlite3_free(e);
            // the lists' own reads (the translator's first look at the views' columns is not one)
            if (sql.contains(QLatin1String("FROM V_Cheques"), Qt::CaseInsensitive))
                static_cast<QStringList*>(lista)->append(sql);
            return 0;
        },
        &corridas);
    for (int propias : {1, 2}) {
        if (propias == 2) chequera(QStringLiteral("1110300002"));
        accounts::ListaCheques l = accounts::ListaEmitidos();
        EXPECT_TRUE(accounts::CargaChequesEmitidos(l, kHoy, nullptr));
        l = accounts::ListaCartera();
        EXPECT_TRUE(accounts::CargaChequesCartera(l, kHoy, nullptr));
    }
    sqlite3_trace_v2(cn, 0, nullptr, nullptr);
    ASSERT_EQ(corridas.size(), 4);
    for (const QString& sql : corridas) {
        const QStringList plan = testsupport::planMotor(dbs->company(), {sql, {}});
        ASSERT_FALSE(plan.isEmpty()) << sql.toStdString();
        for (const QString& paso : plan) {
            EXPECT_FALSE(paso.contains(QLatin1String("TEMP B-TREE"))) << paso.toStdString() << "\n" << sql.toStdString();
            if (paso.contains(QLatin1String("MV_CHEQUES")))
                EXPECT_TRUE(paso.contains(QLatin1String("COVERING INDEX"))) << paso.toStdString() << "\n" << sql.toStdString();
        }
    }
}

TEST_F(ChequesTest, ARowThatCannotBePlacedAsksTheOperatorAndIgnoreGoesOn) {
    cheque("E", "1110300003", 3, 5, "1");
    cheque("E", "1110300003", 4, 7, "2");
    sqlite(QStringLiteral("UPDATE MV_CHEQUES SET Clearing = NULL WHERE NROCOMPROBANTEBANCARIO = '1'"));
    auto w = ventana();
    dlg->queueAnswer(base::vb::Ignore);
    EXPECT_EQ(lineas(emitidos()), (QStringList{"15/03/2026|7,00|2", "** TOTAL  |7,00|TOTAL"}));
    dlg->queueAnswer(base::vb::Abort);
    accounts::ListaCheques l = accounts::ListaEmitidos();
    EXPECT_FALSE(accounts::CargaChequesEmitidos(l, kHoy, nullptr));
    EXPECT_TRUE(l.Lineas.empty());
}

// A holiday calendar that cannot be read places no cheque on a guessed date: the operator is asked,
// and Abort leaves the list empty.
TEST_F(ChequesTest, AnUnreadableCalendarAsksTheOperatorInsteadOfGuessingTheDate) {
    cheque("E", "1110300003", 3, 5, "1");
    auto w = ventana();
    sqlite(QStringLiteral("ALTER TABLE MA_CALENDARIO RENAME TO MA_CALENDARIO_FUERA"));
    dlg->queueAnswer(base::vb::Abort);
    accounts::ListaCheques l = accounts::ListaEmitidos();
    EXPECT_FALSE(accounts::CargaChequesEmitidos(l, kHoy, nullptr));
    EXPECT_TRUE(l.Lineas.empty());
    EXPECT_FALSE(dlg->questions().isEmpty());
    sqlite(QStringLiteral("ALTER TABLE MA_CALENDARIO_FUERA RENAME TO MA_CALENDARIO"));
}

TEST_F(ChequesTest, PortfolioMarksDueChequesAndTotals) {
    cheque("R", "1120100002", 1, 50, "R2");
    cheque("R", "1120100001", 0, 25, "R1");
    cheque("R", "1120100001", -3, 10, "R0");
    auto w = ventana();
    accounts::ListaCheques l = accounts::ListaCartera();
    ASSERT_TRUE(accounts::CargaChequesCartera(l, kHoy, nullptr));
    l.Ordena();
    EXPECT_EQ(lineas(l),
              (QStringList{"08/03/2026|10,00|R0", "11/03/2026|25,00|R1", "12/03/2026|50,00|R2", "** TOTAL  |85,00|TOTAL"}));
    EXPECT_EQ(l.Captions.size(), 11);
    EXPECT_EQ(l.Celda(l.Lineas[2], l.IndCol(QStringLiteral("Cuenta."))), QStringLiteral("1120100002"));
    EXPECT_EQ(l.Celdas(l.Lineas[0]), (QStringList{"08/03/2026", "         10,00", "R0", "Pago R0", "02/03/2026", "10/03/2026",
                                                  "OP   000100000012X", "1120100001", "20260302", "20260308", "20260310"}));
    EXPECT_EQ(l.Celdas(l.Lineas[3]), (QStringList{"** TOTAL  ", "         85,00", "TOTAL", QString(43, QLatin1Char('*')), "",
                                                  "", "", "", "", "999999999999", ""}));
    accounts::ModeloListaCheques m;
    m.setLista(l);
    const QColor rojo(255, 0, 0);
    EXPECT_EQ(m.data(m.index(1, 0), Qt::ForegroundRole).value<QBrush>().color(), rojo); // due today
    EXPECT_TRUE(m.data(m.index(1, 3), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m.data(m.index(2, 0), Qt::ForegroundRole).isValid()); // due tomorrow
    EXPECT_EQ(m.data(m.index(3, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));

    sqlite(QStringLiteral("DELETE FROM MV_CHEQUES"));
    l = accounts::ListaCartera();
    ASSERT_TRUE(accounts::CargaChequesCartera(l, kHoy, nullptr));
    EXPECT_TRUE(l.Lineas.empty());
}

TEST_F(ChequesTest, CancelKeepsTheLinesSoFarWithTheirTotalAndThePortfolioStillLoads) {
    cheque("E", "1110300003", -1, 10, "1");
    cheque("E", "1110300003", 2, 20, "2");
    cheque("E", "1110300003", 3, 30, "3");
    cheque("R", "1120100001", 3, 30, "R");
    auto w = ventana();
    accounts::PaginaChequesCuentas* p = accounts::PaginaDeCheques(*w);
    ASSERT_NE(p, nullptr);
    int filas = 0;
    p->Avance = [&](const accounts::FilaAvance&, int) { return ++filas != 2; };
    p->CargarLstCheques();
    // The second row is not added, the pending subtotal is not written.
    EXPECT_EQ(lineas(p->Emitidos()->Lista()), (QStringList{"10/03/2026|10,00|1", "** TOTAL  |10,00|TOTAL"}));
    EXPECT_EQ(p->Cartera()->rowCount(), 2);

    // The sign's cancel: No goes on with the same row, Yes stops with the operator told.
    const accounts::AvanceCheques avance = accounts::AvanceConCartel();
    struct : accounts::FilaAvance {
        QVariant Vencimiento() const override { return QDate(2026, 3, 1); }
        QVariant Detalle() const override { return QStringLiteral("x"); }
    } fila;
    ui::gCartel().Ventana()->CmdDisplayCancelar_Click();
    dlg->queueAnswer(base::vb::No);
    EXPECT_TRUE(avance(fila, 1));
    ui::gCartel().Ventana()->CmdDisplayCancelar_Click();
    dlg->queueAnswer(base::vb::Yes);
    EXPECT_FALSE(avance(fila, 1));
    EXPECT_EQ(mensajes(), (QStringList{"Realmente desea Abortar el Proceso", "Realmente desea Abortar el Proceso",
                                       "Los datos que se mostrarán serán los generados hasta el momento"}));
    EXPECT_EQ(ui::gCartel().Ventana(), nullptr);
}

// The lists of a user who sees cheques are filled when their page is first shown, not at
// start-up: then they stay as loaded until the button or a change of user asks again.
TEST_F(ChequesTest, BothListsAreFilledWhenTheirPageIsFirstShown) {
    cheque("E", "1110300003", 2, 20, "2");
    cheque("R", "1120100001", 3, 30, "R");
    LecturasDeCheques lecturas;
    auto w = ventana();
    accounts::PaginaChequesCuentas* p = accounts::PaginaDeCheques(*w);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(w->PaginaVisible(app::pagina::Cheques));
    ASSERT_NE(w->Pestanas()->currentIndex(), app::pagina::Cheques);
    EXPECT_EQ(lecturas.total(), 0) << "a cheque list was read at start-up although its page is not shown";
    EXPECT_EQ(p->Emitidos()->rowCount(), 0);
    EXPECT_EQ(p->Cartera()->rowCount(), 0);

    w->Pestanas()->setCurrentIndex(app::pagina::Cheques);
    QCoreApplication::processEvents();
    EXPECT_EQ(lecturas.de("V_ChequesFirmados"), 1) << "the first show reads each list once";
    EXPECT_EQ(lecturas.de("V_ChequesEnCartera"), 1);
    EXPECT_EQ(lecturas.total(), 2);
    EXPECT_EQ(p->Emitidos()->rowCount(), 2);
    EXPECT_EQ(p->Cartera()->rowCount(), 2);
    EXPECT_TRUE(p->Lvwch->isColumnHidden(10));
    EXPECT_FALSE(p->Lvwch->isColumnHidden(8));
    EXPECT_EQ(ui::gCartel().Ventana(), nullptr);

    // Shown again: not read again.
    sqlite(QStringLiteral("DELETE FROM MV_CHEQUES WHERE Tipo = 'R'"));
    w->Pestanas()->setCurrentIndex(app::pagina::Contactos);
    w->Pestanas()->setCurrentIndex(app::pagina::Cheques);
    QCoreApplication::processEvents();
    EXPECT_EQ(lecturas.total(), 2);
    EXPECT_EQ(p->Cartera()->rowCount(), 2);
    p->CmdActualizarCh->click();
    EXPECT_EQ(lecturas.total(), 4);
    EXPECT_EQ(p->Cartera()->rowCount(), 0);

    // A change of user while the page is shown reloads it at once.
    cheque("R", "1120100001", 4, 40, "R2");
    w->AsignaUsuario(QStringLiteral("ADMIN"));
    EXPECT_EQ(w->Pestanas()->currentIndex(), app::pagina::Cheques);
    EXPECT_EQ(lecturas.total(), 6);
    EXPECT_EQ(p->Cartera()->rowCount(), 2);
    EXPECT_EQ(ui::gCartel().Ventana(), nullptr);
}

// Without the work-order module the window starts on the cheques page: they are filled at start-up.
TEST_F(ChequesTest, AWindowThatStartsOnTheChequesPageFillsThemAtStartUp) {
    sqlite(QStringLiteral(
        "INSERT OR REPLACE INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'MODULOORDENDETRABAJO', 'NO')"));
    cheque("E", "1110300003", 2, 20, "2");
    LecturasDeCheques lecturas;
    auto w = ventana();
    accounts::PaginaChequesCuentas* p = accounts::PaginaDeCheques(*w);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(w->Pestanas()->currentIndex(), app::pagina::Cheques);
    EXPECT_EQ(lecturas.total(), 2) << "each list read once";
    EXPECT_EQ(p->Emitidos()->rowCount(), 2);
    EXPECT_EQ(ui::gCartel().Ventana(), nullptr);
}

} // namespace
