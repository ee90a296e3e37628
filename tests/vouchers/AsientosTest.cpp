// Accounting entries of vouchers, sub-ledgers, entry numbers and the voucher letter.
#include "VouchersFixture.h"

#include "base/Clock.h"
#include "platform/ado/Transaction.h"
#include "vouchers/ModNumeracion.h"

#include <gtest/gtest.h>

using namespace vouchers;
using namespace voucherstest;

namespace {
class Asientos : public VouchersFixture {};
} // namespace

TEST_F(Asientos, EntryOfAVoucher) {
    QString texto = "sin cambios";
    EXPECT_FALSE(ExisteAsientoComprobante("OC", "0001", "00000001", "A", texto));
    EXPECT_FALSE(ExisteAsientoComprobante("NC", "0001", "00000045", "A", texto));
    EXPECT_EQ(texto, "sin cambios");

    asiento("NC", "0001", "00000045", "A", 45, 3, 2026, QString(), "1120100001");
    EXPECT_TRUE(ExisteAsientoComprobante("NC", "0001", "00000045", "A", texto));
    EXPECT_EQ(texto, "03 - 000045");
    // With an account, only an entry with a line on it counts.
    EXPECT_TRUE(ExisteAsientoComprobante("NC", "0001", "00000045", "A", texto, "1120100001"));
    EXPECT_FALSE(ExisteAsientoComprobante("NC", "0001", "00000045", "A", texto, "4110100001"));
    // The voucher key is a value: a quote in it does not change the statement.
    EXPECT_FALSE(ExisteAsientoComprobante("NC", "0001' OR '1'='1", "00000045", "A", texto));
}

TEST_F(Asientos, SubLedgerOfAVoucherType) {
    // The seeded mapping: invoices to sub-ledger 1.
    EXPECT_EQ(ObtieneTipoRegCont("FC"), "   1");
    EXPECT_EQ(ObtieneTipoRegCont("OT"), "    ");
    sqlite("INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES ('RM', '  77')");
    EXPECT_EQ(ObtieneTipoRegCont("RM"), "    ") << "mapped to a sub-ledger the master does not have";
    // Another program of the suite stores the code right-aligned: the mapping is found all the same.
    sqlite("DELETE FROM MA_SUBDIARIOSCOMPROBANTES WHERE trim(TC) = 'RM'");
    sqlite("INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES ('  RM', '   1')");
    EXPECT_EQ(ObtieneTipoRegCont("RM"), "   1");
}

TEST_F(Asientos, NextEntryNumber) {
    sqlite("DELETE FROM MV_ASIENTOS");
    EXPECT_EQ(ValidaTCRegistraciones(4, 2026), 1);
    asiento("FC", "0001", "00000010", "A", 41, 4, 2026);
    asiento("FC", "0001", "00000011", "A", 38, 4, 2026, QString(QChar(0xFF)) + "RS");
    asiento("FC", "0001", "00000012", "A", 90, 4, 2026, "   1");
    asiento("FC", "0001", "00000013", "A", 95, 4, 2025);
    asiento("FC", "0001", "00000014", "A", 99, 5, 2026);
    // Without a register type: blank and the special code share one sequence; others do not count.
    EXPECT_EQ(ValidaTCRegistraciones(4, "2026"), 42);
    EXPECT_EQ(ValidaTCRegistraciones(4, 2026, "   1"), 91);
    // 42 taken by a cost-centre entry whose highest is 57: 58. A free 42 stays although 57 exists.
    sqlite("INSERT INTO MV_ASIENTOSCCOSTO (MES_OPERATIVO, TIPO_REG, PERIODO, [NUMERO ASIENTO]) VALUES (4, '', 2026, 57)");
    EXPECT_EQ(ValidaTCRegistraciones(4, 2026), 42);
    sqlite("INSERT INTO MV_ASIENTOSCCOSTO (MES_OPERATIVO, TIPO_REG, PERIODO, [NUMERO ASIENTO]) VALUES (4, '', 2026, 42)");
    EXPECT_EQ(ValidaTCRegistraciones(4, 2026), 58);
    // Inside the posting's transaction the same number, read under lock.
    ado::Transaction tx(db().gCnn);
    EXPECT_EQ(ValidaTCRegistraciones(4, 2026), 58);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Asientos, VoucherLetterFromVatConditions) {
    struct Caso {
        const char* emisor;
        const char* cliente;
        QDate hoy;
        const char* letra;
    };
    const QDate antes(2021, 6, 30), desde(2021, 7, 1), luego(2026, 3, 5);
    const Caso casos[] = {
        {"1", "1", luego, "A"}, {"1", "2", luego, "A"}, {"1", "", luego, "A"},    {"1", "0", luego, "A"},
        {"1", "3", luego, "B"}, {"1", "4", luego, "B"}, {"1", "6", luego, "B"},   {"1", "7", luego, "B"},
        {"1", "5", antes, "B"}, {"1", "5", desde, "A"}, {"1", "  5", luego, "A"}, {" 1", "4", luego, "B"},
        {"2", "1", luego, "C"}, {"4", "1", luego, "C"}, {"5", "1", luego, "C"},   {"", "1", luego, "C"},
    };
    for (const Caso& c : casos) {
        base::Clock::setServerNow(QDateTime(c.hoy, QTime(10, 0)));
        EXPECT_EQ(LetraComprobante(c.emisor, c.cliente), c.letra)
            << c.emisor << "/" << c.cliente << " " << c.hoy.toString().toStdString();
    }
}

TEST_F(Asientos, AFailingReadAsksOnceAndGivesTheNeutralAnswer) {
    sqlite("DROP TABLE MV_ASIENTOSCCOSTO");
    EXPECT_EQ(ValidaTCRegistraciones(4, 2026), 0);
    EXPECT_EQ(dlg->questions().size(), 1) << "the operator answers the failing read once";
    dlg->clear();
    sqlite("DROP TABLE MA_SUBDIARIOS");
    EXPECT_EQ(ObtieneTipoRegCont("FC"), "");
    EXPECT_EQ(dlg->questions().size(), 1);
}
