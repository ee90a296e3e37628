// The statement work table on a small company: the analytic statement with its open items, balance
// and cheques not yet due; the other kinds of statement; two workstations building at once; a
// failed build; and the days of payment of a receipt.
#include "EstadoCuentaFixture.h"

#include "accounts/EstadoCuenta.h"
#include "support/Instantanea.h"

#include "platform/ado/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace accountstest;

namespace {

struct Fila {
    QString cuenta, tc, numero;
    double debe = 0, haber = 0, parcial = 0, actual = 0, anterior = 0;
    QString detalle, unidad, vendedor;
    QVariant adicional6;
};

class EstadoCuentaTest : public EstadoCuentaFixture {
protected:
    // The key's rows, movement rows first (by account, date, number), then the balance rows.
    std::vector<Fila> filas(const QString& clave = QStringLiteral("PC1|ADMIN")) {
        std::vector<Fila> v;
        auto rs = db().AbreRecordset(
            QStringLiteral("SELECT * FROM AUX_MAYORES WHERE USUARIO = ? ORDER BY CASE WHEN TC IS NULL THEN 1 ELSE 0 END, "
                           "Cuenta, Fecha, Numero"),
            {clave});
        for (; !rs->Eof(); rs->MoveNext()) {
            Fila f;
            f.cuenta = (*rs)(QStringLiteral("Cuenta")).toString();
            f.tc = (*rs)(QStringLiteral("TC")).toString().trimmed();
            f.numero = (*rs)(QStringLiteral("Numero")).toString();
            f.debe = (*rs)(QStringLiteral("IMPORTE-DEBE")).toDouble();
            f.haber = (*rs)(QStringLiteral("IMPORTE-HABER")).toDouble();
            f.parcial = (*rs)(QStringLiteral("SALDO_PARCIAL")).toDouble();
            f.actual = (*rs)(QStringLiteral("SALDO_ACTUAL")).toDouble();
            f.anterior = (*rs)(QStringLiteral("SALDO_ANTERIOR")).toDouble();
            f.detalle = (*rs)(QStringLiteral("Detalle")).toString();
            f.unidad = (*rs)(QStringLiteral("unegocio")).toString();
            f.vendedor = (*rs)(QStringLiteral("IdVendedor")).toString();
            f.adicional6 = (*rs)(QStringLiteral("Adicional6"));
            v.push_back(f);
        }
        return v;
    }
    accounts::ParametrosCtaCte parametros(int tipo, const QString& desde = QStringLiteral("1120100001"),
                                          const QString& hasta = QStringLiteral("1120100001")) {
        accounts::ParametrosCtaCte p;
        p.FechaDesde = QStringLiteral("01/01/2026");
        p.FechaHasta = QStringLiteral("31/12/2026");
        p.CuentaDesde = desde;
        p.CuentaHasta = hasta;
        p.Tipo = tipo;
        return p;
    }
};

TEST_F(EstadoCuentaTest, AnalyticStatementOfACustomerOverAYear) {
    accounts::ParametrosCtaCte p = parametros(accounts::CtaCteAnalitico);
    p.MostrarProgreso = true;
    QStringList lineas;
    p.Progreso = [&](const QString&, const QString& l2, const QString&) { lineas << l2; };
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p));
    EXPECT_EQ(p.VendedorDesde, QStringLiteral("    "));
    EXPECT_EQ(p.VendedorHasta, QStringLiteral("ZZZZ"));
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("95% Completado"), QStringLiteral("96% Completado"),
                                   QStringLiteral("89% Completado")}));

    const auto f = filas();
    ASSERT_EQ(f.size(), 4u);
    // Debit: the amount; credit: the amount less what is open; partial balance: the open part.
    EXPECT_EQ(f[0].tc, QStringLiteral("FC"));
    EXPECT_EQ(f[0].numero, QStringLiteral("00000010"));
    EXPECT_DOUBLE_EQ(f[0].debe, 1000);
    EXPECT_DOUBLE_EQ(f[0].haber, 400);
    EXPECT_DOUBLE_EQ(f[0].parcial, 600);
    EXPECT_EQ(f[0].unidad, QStringLiteral("   1"));
    EXPECT_EQ(f[1].numero, QStringLiteral("00000011"));
    EXPECT_DOUBLE_EQ(f[1].debe, 500);
    EXPECT_DOUBLE_EQ(f[1].haber, 0);
    EXPECT_DOUBLE_EQ(f[1].parcial, 500);
    EXPECT_EQ(f[2].tc, QStringLiteral("NC"));
    EXPECT_DOUBLE_EQ(f[2].debe, 0);
    EXPECT_DOUBLE_EQ(f[2].haber, 100);
    EXPECT_DOUBLE_EQ(f[2].parcial, -100);
    // The balance row of the account.
    EXPECT_TRUE(f[3].tc.isEmpty());
    EXPECT_EQ(f[3].cuenta, QStringLiteral("1120100001"));
    // Every row: the balance at the end date and the cheques not yet due (only the one due tomorrow).
    for (const Fila& r : f) {
        EXPECT_DOUBLE_EQ(r.actual, 1000) << r.tc.toStdString();
        EXPECT_DOUBLE_EQ(r.anterior, 250) << r.tc.toStdString();
    }
    EXPECT_EQ(cuenta(QStringLiteral("AUX_TMP"), QStringLiteral("USUARIO = 'PC1|ADMIN'")), 1);

    // One business unit: the other unit's open item is left out, the balance counts only the unit's
    // entries, and the balance row (which has no unit) keeps 0.
    p = parametros(accounts::CtaCteAnalitico);
    p.UnidadNegocio = QStringLiteral("1");
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p));
    const auto u = filas();
    ASSERT_EQ(u.size(), 3u);
    EXPECT_EQ(u[0].numero, QStringLiteral("00000010"));
    EXPECT_EQ(u[1].tc, QStringLiteral("NC"));
    EXPECT_DOUBLE_EQ(u[0].actual, 500);
    EXPECT_DOUBLE_EQ(u[1].anterior, 250);
    EXPECT_DOUBLE_EQ(u[2].actual, 0);
}

// An account's statement seeks the account's own vouchers by the account, and the cheques of each of
// its rows by the cheque's account: never every voucher of a type nor every cheque of the company.
TEST_F(EstadoCuentaTest, AnAccountsStatementSeeksItsOwnVouchersAndCheques) {
    auto* backend = dynamic_cast<ado::sqlite::SqliteBackend*>(db().gCnn->backend());
    ASSERT_NE(backend, nullptr);
    sqlite3* h = backend->handle();
    static QStringList vistas;
    vistas.clear();
    sqlite3_trace_v2(
        h, SQLITE_TRACE_STMT,
        [](unsigned, void*, void* p, void* x) {
            const char* t = static_cast<const char*>(x);
            if (t && t[0] == '-' && t[1] == '-') return 0;
            if (char* e = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p))) {
                vistas << QString::fromUtf8(e);
                sqlite3_free(e);
            }
            return 0;
        },
        nullptr);
    for (const char* circuito : {"Ventas", "Compras"}) {
        accounts::ParametrosCtaCte p = parametros(accounts::CtaCteAnalitico);
        p.Circuito = QString::fromLatin1(circuito);
        if (p.Circuito == QLatin1String("Compras")) p.CuentaDesde = p.CuentaHasta = QStringLiteral("2110100001");
        EXPECT_TRUE(accounts::GeneraAuxiliarCtaCte(p)) << p.Error.toStdString();
    }
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    int comprobantes = 0, cheques = 0;
    for (const QString& sql : vistas) {
        const bool deComprobantes = sql.startsWith(QLatin1String("SELECT V.CUENTA AS Cuenta"));
        const bool deCheques = sql.startsWith(QLatin1String("UPDATE AUX_MAYORES SET SALDO_ANTERIOR"));
        if (!deComprobantes && !deCheques) continue;
        QStringList plan;
        sqlite3_stmt* st = nullptr;
        const QByteArray q = "EXPLAIN QUERY PLAN " + sql.toUtf8();
        ASSERT_EQ(sqlite3_prepare_v2(h, q.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        while (sqlite3_step(st) == SQLITE_ROW)
            plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        SCOPED_TRACE(plan.join(QLatin1Char('\n')).toStdString());
        // The vouchers (V) and the cheques are sought by their account, never walked.
        const QString tabla = deComprobantes ? QStringLiteral(" V ") : QStringLiteral(" MV_CHEQUES ");
        int buscadas = 0;
        for (const QString& paso : plan) {
            const QString t = paso + QLatin1Char(' ');
            EXPECT_FALSE(t.startsWith(QStringLiteral("SCAN") + tabla));
            if (t.startsWith(QStringLiteral("SEARCH") + tabla)) {
                ++buscadas;
                EXPECT_TRUE(t.contains(deComprobantes ? QLatin1String("(CUENTA=?") : QLatin1String("(CuentaOrigen=?")));
            }
        }
        EXPECT_EQ(buscadas, deComprobantes ? 3 : 1);
        ++(deComprobantes ? comprobantes : cheques);
    }
    EXPECT_EQ(comprobantes, 2);
    EXPECT_EQ(cheques, 2);
}

TEST_F(EstadoCuentaTest, KindsOfStatement) {
    // The VAT book line of the first invoice.
    sqlite(QStringLiteral("UPDATE MV_ASIENTOS SET LIVA_TIPO = 'V', LIVA_ImpNetoGrav = 826.45, LIVA_ImpIVA = 173.55, "
                          "LIVA_TOTAL = 1000 WHERE TC = 'FC' AND NUMERO = '00000010'"));
    struct Caso {
        const char* nombre;
        int tipo;
        const char* circuito;
        const char* desde;
        const char* hasta;
        // movement rows as "TC NUMERO debe haber parcial"
        QStringList movimientos;
        QStringList saldos; // balance rows as "CUENTA actual anterior"
    };
    const std::vector<Caso> casos = {
        {"balances of vouchers with payments and pending credits",
         1,
         "Ventas",
         "1120100001",
         "1120100002",
         {"FC 00000010 1000 400 600", "FC 00000011 500 0 500", "NC 00000003 0 100 -100", "FC 00000020 200 0 200"},
         {"1120100001 1000 0", "1120100002 200 0"}},
        {"balances without payments",
         3,
         "Ventas",
         "1120100001",
         "1120100001",
         {"FC 00000010 1000 0 600", "FC 00000011 500 0 500", "NC 00000003 0 100 -100"},
         {"1120100001 1000 0"}},
        {"supplier balances: the amount on the credit side",
         1,
         "Compras",
         "2110100001",
         "2110100001",
         {"FCC 00000077 300 800 500"},
         {"2110100001 -500 0"}},
        {"ledger of entry lines",
         2,
         "Ventas",
         "1120100001",
         "1120100001",
         {"FC 00000010 1000 0 1000", "CB 00000005 0 400 -400", "FC 00000011 500 0 500", "NC 00000003 0 100 -100"},
         {"1120100001 1000 0"}},
        {"balance at a date with the cheques not yet due",
         4,
         "Ventas",
         "1120100001",
         "1120100002",
         {},
         {"1120100001 1000 250", "1120100002 200 0"}},
        {"VAT book", 6, "V", "1120100001", "1120100002", {"FC 00000010 173.55 826.45 1000"}, {}},
        {"collections", 7, "Ventas", "1120100001", "1120100002", {"CB 00000005 0 400 400"}, {}},
        {"payments", 7, "Compras", "2110100001", "2110100001", {"PG 00000009 0 300 300"}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        accounts::ParametrosCtaCte p = parametros(c.tipo, QString::fromLatin1(c.desde), QString::fromLatin1(c.hasta));
        p.Circuito = QString::fromLatin1(c.circuito);
        ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p)) << p.Error.toStdString();
        QStringList movimientos, saldos;
        for (const Fila& r : filas()) {
            if (r.tc.isEmpty()) saldos << QStringLiteral("%1 %2 %3").arg(r.cuenta).arg(r.actual).arg(r.anterior);
            else movimientos << QStringLiteral("%1 %2 %3 %4 %5").arg(r.tc, r.numero).arg(r.debe).arg(r.haber).arg(r.parcial);
        }
        EXPECT_EQ(movimientos, c.movimientos);
        EXPECT_EQ(saldos, c.saldos);
    }
}

// A delivery note not yet invoiced, when the statement includes them: a row of its own in the
// balances and the ledger (through the company's procedure), part of the balance at a date.
TEST_F(EstadoCuentaTest, DeliveryNotesNotYetInvoicedWhenIncluded) {
    venta(QStringLiteral("RM"), QStringLiteral("000100000031R"), QStringLiteral("1120100001"), QDate(2026, 3, 20), 150, QDate(),
          QStringLiteral("   1"));
    struct Caso {
        const char* nombre;
        int tipo;
        QStringList remitos; // its rows as "TC NUMERO debe parcial detalle"
        double saldo; // the account's balance row
    } const casos[] = {
        {"balances", accounts::CtaCteSaldos, {"RM 00000031 150 150 REMITO PENDIENTE DE FACTURAR"}, 1000},
        {"ledger", accounts::CtaCteMayor, {"RM 00000031 150 150 REMITO PENDIENTE DE FACTURAR"}, 1000},
        {"balance at a date", accounts::CtaCteSaldoAFecha, {}, 1150},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        accounts::ParametrosCtaCte p = parametros(c.tipo);
        p.IncluyeRemitos = true;
        ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p)) << p.Error.toStdString();
        QStringList remitos;
        double saldo = 0;
        for (const Fila& r : filas()) {
            if (r.tc == QLatin1String("RM"))
                remitos << QStringLiteral("%1 %2 %3 %4 %5").arg(r.tc, r.numero).arg(r.debe).arg(r.parcial).arg(r.detalle);
            if (r.tc.isEmpty()) saldo = r.actual;
        }
        EXPECT_EQ(remitos, c.remitos);
        EXPECT_EQ(saldo, c.saldo);
    }
}

TEST_F(EstadoCuentaTest, DetailSellerAndDateWindow) {
    // Mode 1 for sales leaves the detail empty; 17 fills it from the entries.
    accounts::ParametrosCtaCte p = parametros(accounts::CtaCteSaldos);
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p));
    EXPECT_TRUE(filas()[0].detalle.isEmpty());
    p = parametros(accounts::CtaCteSaldosConDetalle);
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p));
    EXPECT_EQ(filas()[0].detalle, QStringLiteral("FC 000100000010A"));
    // The date window keeps the vouchers of the period only.
    p = parametros(accounts::CtaCteSaldos);
    p.FechaDesde = QStringLiteral("01/03/2026");
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p));
    EXPECT_EQ(filas().size(), 3u); // FC11, NC3 and the balance row
    // Mode 4 clears the seller, 41 takes it from the account.
    sqlite(QStringLiteral("DELETE FROM MA_CUENTASADIC WHERE CODIGO = '1120100001'"));
    sqlite(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, IdVendedor) VALUES ('1120100001', '   7')"));
    p = parametros(accounts::CtaCteSaldoAFechaVendedor);
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p));
    EXPECT_EQ(filas()[0].vendedor, QStringLiteral("   7"));
    p = parametros(accounts::CtaCteSaldoAFecha);
    p.VendedorDesde = QStringLiteral("3");
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p));
    EXPECT_EQ(p.VendedorDesde, QStringLiteral("   3"));
    EXPECT_EQ(p.VendedorHasta, QString(4, QChar(255)));
    EXPECT_EQ(filas()[0].vendedor, QString());
    // A kind the procedure does not know builds no rows but the account list.
    p = parametros(8);
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p));
    EXPECT_TRUE(filas().empty());
    EXPECT_EQ(cuenta(QStringLiteral("AUX_TMP"), QStringLiteral("USUARIO = 'PC1|ADMIN'")), 1);
}

TEST_F(EstadoCuentaTest, TwoWorkstationsBuildingAtOnceKeepTheirRows) {
    // Rows another program left: one without a key, one of a third workstation.
    sqlite(QStringLiteral("INSERT INTO AUX_MAYORES (USUARIO, Cuenta, Fecha, SALDO_PARCIAL) VALUES (NULL, '1120100001', "
                          "'2020-01-01 00:00:00', 1)"));
    sqlite(QStringLiteral("INSERT INTO AUX_MAYORES (USUARIO, Cuenta, Fecha, SALDO_PARCIAL) VALUES ('PC9|X', '1120100001', "
                          "'2099-01-01 00:00:00', 2)"));

    // A second connection on the same database, as another workstation has.
    data::DB_Dll otra;
    otra.gServidor = QStringLiteral("sqlite");
    otra.gDBName = dbs->companyDatabase();
    otra.gUsuario = otra.gDBName;
    otra.gUserPassWord = otra.gDBName;
    otra.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
    ASSERT_TRUE(otra.gOpenFlag);

    accounts::ParametrosCtaCte b =
        parametros(accounts::CtaCteAnalitico, QStringLiteral("1120100002"), QStringLiteral("1120100002"));
    b.Clave = QStringLiteral("PC2|MGOMEZ");
    int corridasB = 0;
    // Workstation A builds a balance statement with a date window; in the middle of each of its
    // stages, workstation B builds its own statement from start to end.
    accounts::ParametrosCtaCte a = parametros(accounts::CtaCteSaldos);
    a.FechaDesde = QStringLiteral("01/03/2026");
    a.MostrarProgreso = true;
    a.Progreso = [&](const QString&, const QString&, const QString&) {
        accounts::ParametrosCtaCte copia = b;
        ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(copia, &otra));
        ++corridasB;
    };
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(a));
    EXPECT_GE(corridasB, 4);

    const auto fa = filas();
    ASSERT_EQ(fa.size(), 3u);
    EXPECT_EQ(fa[0].numero, QStringLiteral("00000011"));
    EXPECT_EQ(fa[1].tc, QStringLiteral("NC"));
    const auto fb = filas(QStringLiteral("PC2|MGOMEZ"));
    ASSERT_EQ(fb.size(), 2u);
    EXPECT_EQ(fb[0].numero, QStringLiteral("00000020"));
    EXPECT_DOUBLE_EQ(fb[1].actual, 200);
    EXPECT_EQ(cuenta(QStringLiteral("AUX_MAYORES"), QStringLiteral("USUARIO IS NULL")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("AUX_MAYORES"), QStringLiteral("USUARIO = 'PC9|X'")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("AUX_TMP"), QStringLiteral("USUARIO = 'PC2|MGOMEZ'")), 1);
}

TEST_F(EstadoCuentaTest, AFailedBuildLeavesNoRowsAndSaysSo) {
    sqlite(QStringLiteral("INSERT INTO AUX_MAYORES (USUARIO, Cuenta) VALUES ('PC9|X', '1120100001')"));
    sqlite(QStringLiteral("DROP VIEW V_ChequesRecibidos"));
    accounts::ParametrosCtaCte p = parametros(accounts::CtaCteAnalitico);
    EXPECT_FALSE(accounts::GeneraAuxiliarCtaCte(p));
    EXPECT_TRUE(p.HuboError);
    EXPECT_EQ(cuenta(QStringLiteral("AUX_MAYORES"), QStringLiteral("USUARIO = 'PC1|ADMIN'")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("AUX_TMP"), QStringLiteral("USUARIO = 'PC1|ADMIN'")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("AUX_MAYORES"), QStringLiteral("USUARIO = 'PC9|X'")), 1);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(
        QStringLiteral("Se ha detectado un error durante la generacion del reporte...\n")));
    EXPECT_TRUE(dlg->questions()[0].prompt.endsWith(QStringLiteral("\n\nPor favor, vuelva a intentarlo")));
}

TEST_F(EstadoCuentaTest, AccountCodesTravelAsValues) {
    // A code with an apostrophe and SQL in it is a code: nothing matches and nothing else happens.
    accounts::ParametrosCtaCte p =
        parametros(accounts::CtaCteSaldos, QStringLiteral("1' OR '1'='1"), QStringLiteral("1' OR '1'='1"));
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p)) << p.Error.toStdString();
    EXPECT_TRUE(filas().empty());
}

TEST_F(EstadoCuentaTest, DaysOfPayment) {
    // The receipt of 20/02 paid the invoice due 10/02: 10 days, also on its statement row.
    accounts::ParametrosCtaCte p = parametros(accounts::CtaCteCobranzasPagos);
    p.DetalleAplicaciones = true;
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p));
    const auto f = filas();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].adicional6.toInt(), 10);
    EXPECT_EQ(f[0].detalle, QStringLiteral("10"));

    // Two applications, 5 days after and 5 days before: the list holds both, the average is 0.
    // The paying voucher's two lines, 10 and 11 days after: 10,5 with the regional comma.
    struct Caso {
        QList<int> atrasos; // days from each paid voucher's due date to the receipt
        QList<int> lineas; // extra days of further lines of the receipt
        const char* lista;
        qint64 promedio;
    };
    const std::vector<Caso> casos = {
        {{5, -5}, {}, "5 | -5", 0}, {{1, 2, 2}, {}, "1 | 2 | 2", 2}, {{2, 3}, {}, "2 | 3", 2},
        {{3, 4}, {}, "3 | 4", 4},   {{10}, {1}, "10,5", 10},         {{}, {}, "", 0},
    };
    int n = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lista);
        const QString rec = QStringLiteral("0009%1X").arg(++n, 8, 10, QLatin1Char('0'));
        const QDate dia(2026, 5, 20);
        asiento(QStringLiteral("CB"), rec, QStringLiteral("1120100002"), dia, QStringLiteral("H"), 10, QDate(),
                QStringLiteral("   1"));
        for (int extra : c.lineas)
            asiento(QStringLiteral("CB"), rec, QStringLiteral("1110100001"), dia.addDays(extra), QStringLiteral("D"), 10,
                    QDate(), QStringLiteral("   1"));
        int k = 0;
        for (int atraso : c.atrasos) {
            const QString fc = QStringLiteral("0009%1A").arg(n * 10 + ++k, 8, 10, QLatin1Char('0'));
            asiento(QStringLiteral("FC"), fc, QStringLiteral("1120100002"), QDate(2026, 4, 1), QStringLiteral("D"), 10,
                    dia.addDays(-atraso), QStringLiteral("   1"));
            aplicacion(QStringLiteral("CB"), rec, QStringLiteral("1120100002"), QStringLiteral("FC"), fc, 10);
        }
        QString dias;
        EXPECT_EQ(
            accounts::ObtieneDiasAplicaciones(QStringLiteral("CB"), rec.mid(0, 4), rec.mid(4, 8), rec.mid(12, 1), dias),
            c.promedio);
        EXPECT_EQ(dias, QString::fromUtf8(c.lista));
    }
}

// Another program of the suite stored the receipt's and the invoice's codes right-aligned ("  CB",
// "  FC"): the collections statement still lists the receipt with its days of payment, and reading
// them changes none of the stored rows.
TEST_F(EstadoCuentaTest, CodesStoredRightAlignedAreFound) {
    sqlite(QStringLiteral("UPDATE MV_ASIENTOS SET TC = '  ' || trim(TC) WHERE trim(TC) IN ('CB', 'FC')"));
    sqlite(QStringLiteral("UPDATE MV_APLICACION SET TC = '  CB', TCO_ORIGEN = '  FC' WHERE trim(TC) = 'CB'"));
    const QStringList tablas = {QStringLiteral("MV_ASIENTOS"), QStringLiteral("MV_APLICACION")};
    const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);

    accounts::ParametrosCtaCte p = parametros(accounts::CtaCteCobranzasPagos);
    p.DetalleAplicaciones = true;
    ASSERT_TRUE(accounts::GeneraAuxiliarCtaCte(p)) << p.Error.toStdString();
    const auto f = filas();
    ASSERT_EQ(f.size(), 1u) << "the receipt stored \"  CB\" is a collection";
    EXPECT_EQ(f[0].numero, QStringLiteral("00000005"));
    EXPECT_DOUBLE_EQ(f[0].haber, 400);
    // paid on 20/02 an invoice due on 10/02, found through the application stored "  FC"
    EXPECT_EQ(f[0].adicional6.toInt(), 10);
    EXPECT_EQ(f[0].detalle, QStringLiteral("10"));
    QString dias;
    EXPECT_EQ(accounts::ObtieneDiasAplicaciones(QStringLiteral("CB"), QStringLiteral("0001"), QStringLiteral("00000005"),
                                                QStringLiteral("X"), dias),
              10);
    EXPECT_EQ(dias, QStringLiteral("10"));

    const auto cambios = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_TRUE(cambios.ninguno()) << cambios.texto().toStdString();
}

} // namespace
