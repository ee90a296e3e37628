/*
 * Builds a fixed set of account data for the statement tests, on a fixed day. SetUp opens the
 * company database, pins the clocks, empties the movement and work tables and then writes the
 * rows; TearDown releases the clocks. Each insert helper fills a single table, so a voucher, its
 * application and its ledger line are separate calls whose amounts must be kept in agreement by
 * hand. Tests can call the same helpers to add rows of their own.
 */
#pragma once
// A small company for the account statements: two customers and one supplier with vouchers,
// applications, ledger lines and cheques, on the embedded company database with gBaseDatos open.
//
// Customer 1120100001 (seller "   1"):
//   FC 0001-00000010 A  10/01/2026  1.000,00  due 10/02/2026  unit 1  paid 400 by CB 0001-00000005 X (20/02/2026)
//   FC 0001-00000011 A  15/03/2026    500,00  due 15/04/2026  unit 2  open
//   NC 0001-00000003 A  20/03/2026    100,00                  unit 1  not applied
//   ledger: FC10 D 1.000, CB5 H 400, FC11 D 500 (unit 2), NC3 H 100 -> balance 1.000
//   cheques received: 250 due tomorrow, 300 due yesterday, 70 due today (only the 250 is not yet due)
// Customer 1120100002: FC 0001-00000020 A 05/05/2026 200,00 open; ledger D 200.
// Supplier 2110100001: FCC 0002-00000077 A 01/02/2026 800,00, paid 300 by PG 0001-00000009 X.
#include "support/BaseEmpresa.h"

#include "base/Clock.h"

#include <QDate>

namespace accountstest {

// Both clocks and the cheque due dates derive from this day, so moving it moves them together; the
// voucher dates are literals and stay put.
inline const QDate kHoyCtaCte(2026, 6, 15);

class EstadoCuentaFixture : public testsupport::BaseEmpresaFixture {
protected:
    // The company database as a file in the data folder: a second connection then locks and waits
    // as another workstation's does. Set before SetUp.
    bool enArchivos = false;
    // The order matters: the database must be open before the first insert, and the tables emptied
    // before the rows go in.
    void SetUp() override {
        BaseEmpresaFixture::SetUp();
        schema::TestDatabases::Options o;
        // enArchivos is read only here, so a derived class has to set it in its constructor or
        // before calling this SetUp.
        if (enArchivos) o.storage = schema::TestDatabases::Storage::DataFolder;
        dbs = std::make_unique<schema::TestDatabases>(o);
        // A fatal failure inside the helper would only leave the helper; the macro makes SetUp
        // return too, before anything is written.
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
        // The tests look up their work rows under this same key when they set no Clave, so the two
        // texts must match.
        data::sesion().gSeccionEstacion = QStringLiteral("PC1|ADMIN");
        base::Clock::setWorkstationNow(QDateTime(kHoyCtaCte, QTime(9, 0)));
        base::Clock::setServerNow(QDateTime(kHoyCtaCte, QTime(9, 0)));
        for (const char* t :
             {"MV_ASIENTOS", "V_MV_CPTE", "C_MV_CPTE", "MV_APLICACION", "MV_CHEQUES", "AUX_MAYORES", "AUX_TMP"})
            sqlite(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Changes only accounts that already exist; it creates none.
        sqlite(
            QStringLiteral("UPDATE MA_CUENTAS SET TITULO = 0 WHERE CODIGO LIKE '112010000%' OR CODIGO LIKE '211010000%'"));
        const QString c1 = QStringLiteral("1120100001");
        venta(QStringLiteral("FC"), QStringLiteral("000100000010A"), c1, QDate(2026, 1, 10), 1000, QDate(2026, 2, 10),
              QStringLiteral("   1"));
        // The seed's only voucher in unit 2: a statement limited to unit 1 has a ledger balance of
        // 1000 - 400 - 100 = 500 instead of 1000.
        venta(QStringLiteral("FC"), QStringLiteral("000100000011A"), c1, QDate(2026, 3, 15), 500, QDate(2026, 4, 15),
              QStringLiteral("   2"));
        venta(QStringLiteral("NC"), QStringLiteral("000100000003A"), c1, QDate(2026, 3, 20), 100, QDate(),
              QStringLiteral("   1"));
        venta(QStringLiteral("CB"), QStringLiteral("000100000005X"), c1, QDate(2026, 2, 20), 400, QDate(),
              QStringLiteral("   1"));
        // Leaves 1000 - 400 = 600 open on the invoice. The open items, 600 + 500 - 100, then equal
        // the ledger balance of 1000.
        aplicacion(QStringLiteral("CB"), QStringLiteral("000100000005X"), c1, QStringLiteral("FC"),
                   QStringLiteral("000100000010A"), 400);
        asiento(QStringLiteral("FC"), QStringLiteral("000100000010A"), c1, QDate(2026, 1, 10), QStringLiteral("D"), 1000,
                QDate(2026, 2, 10), QStringLiteral("   1"));
        asiento(QStringLiteral("CB"), QStringLiteral("000100000005X"), c1, QDate(2026, 2, 20), QStringLiteral("H"), 400,
                QDate(), QStringLiteral("   1"));
        asiento(QStringLiteral("FC"), QStringLiteral("000100000011A"), c1, QDate(2026, 3, 15), QStringLiteral("D"), 500,
                QDate(2026, 4, 15), QStringLiteral("   2"));
        asiento(QStringLiteral("NC"), QStringLiteral("000100000003A"), c1, QDate(2026, 3, 20), QStringLiteral("H"), 100,
                QDate(), QStringLiteral("   1"));
        // Due on 16/06, 14/06 and 15/06. The amounts differ so that a wrongly included cheque
        // shows in the total: counting today's would give 320, not 250.
        cheque(c1, 1, 250);
        cheque(c1, -1, 300);
        cheque(c1, 0, 70);

        const QString c2 = QStringLiteral("1120100002");
        venta(QStringLiteral("FC"), QStringLiteral("000100000020A"), c2, QDate(2026, 5, 5), 200, QDate(2026, 6, 5),
              QStringLiteral("   1"));
        asiento(QStringLiteral("FC"), QStringLiteral("000100000020A"), c2, QDate(2026, 5, 5), QStringLiteral("D"), 200,
                QDate(2026, 6, 5), QStringLiteral("   1"));

        const QString p1 = QStringLiteral("2110100001");
        // Written out because venta fills V_MV_CPTE, the sales table. The payment below gets no
        // voucher row, only its application and ledger line.
        sqlite(QStringLiteral("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, "
                              "CUENTA, IMPORTE, VENCIMIENTO, UNEGOCIO) VALUES ('FCC', '000200000077A', 0, '0002', "
                              "'00000077', 'A', '2026-02-01 00:00:00', ?, 800, '2026-03-01 00:00:00', '   1')"),
               {p1});
        aplicacion(QStringLiteral("PG"), QStringLiteral("000100000009X"), p1, QStringLiteral("FCC"),
                   QStringLiteral("000200000077A"), 300);
        asiento(QStringLiteral("FCC"), QStringLiteral("000200000077A"), p1, QDate(2026, 2, 1), QStringLiteral("H"), 800,
                QDate(2026, 3, 1), QStringLiteral("   1"));
        // Debit 300 less credit 800 gives a supplier balance of -500, matching the 500 still open.
        asiento(QStringLiteral("PG"), QStringLiteral("000100000009X"), p1, QDate(2026, 3, 10), QStringLiteral("D"), 300,
                QDate(), QStringLiteral("   1"));
    }
    void TearDown() override {
        // The pinned clock is static state that outlives the fixture; without the reset, later
        // tests would still run on 15/06/2026.
        base::Clock::reset();
        BaseEmpresaFixture::TearDown();
    }

    static QString iso(const QDate& d) {
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")) : QString();
    }
    // Gives an empty QVariant for an invalid date, which is how callers passing QDate() say that a
    // voucher has no due date.
    static QVariant isoV(const QDate& d) { return d.isValid() ? QVariant(iso(d)) : QVariant(); }

    // id must be 13 characters, cut by position into branch, number and letter: "000100000010A"
    // gives "0001", "00000010" and "A". A shorter one yields short or empty parts without an
    // error.
    void venta(const QString& tc, const QString& id, const QString& cuenta, const QDate& fecha, double importe,
               const QDate& vto, const QString& unidad) {
        sqlite(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, "
                              "CUENTA, IMPORTE, VENCIMIENTO, IDVENDEDOR, UNEGOCIO, MONEDA) VALUES (?, ?, 0, ?, ?, ?, ?, ?, "
                              "?, ?, '   1', ?, '   1')"),
               {tc, id, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), iso(fecha), cuenta, importe, isoV(vto), unidad});
    }
    // The paying voucher comes first and the paid one second. Neither is checked to exist, and no
    // voucher row is changed.
    void aplicacion(const QString& tc, const QString& id, const QString& cuenta, const QString& tco, const QString& ido,
                    double importe) {
        sqlite(QStringLiteral("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, CUENTA, TCO_ORIGEN, "
                              "IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE) VALUES (?, ?, "
                              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {tc, id, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), cuenta, tco, ido, ido.mid(0, 4), ido.mid(4, 8),
                ido.mid(12, 1), importe});
    }
    // importe is passed positive, with dh ("D" or "H") giving the side. No balancing entry is
    // written. An empty detalle becomes type and id, as in "FC 000100000010A", a text the tests
    // compare.
    void asiento(const QString& tc, const QString& id, const QString& cuenta, const QDate& fecha, const QString& dh,
                 double importe, const QDate& vto, const QString& unidad, const QString& detalle = QString()) {
        sqlite(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, DETALLE, IMPORTE, "
                              "[DEBE-HABER], VENCIMIENTO, IdVendedor, UNEGOCIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "'   1', ?)"),
               {tc, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), iso(fecha), cuenta,
                detalle.isEmpty() ? tc + QLatin1Char(' ') + id : detalle, importe, dh, isoV(vto), unidad});
    }
    // dias counts from the fixed day and may be negative. The customer goes in CuentaOrigen, while
    // Cuenta is the same account for each cheque.
    void cheque(const QString& cuenta, int dias, double importe) {
        sqlite(QStringLiteral("INSERT INTO MV_CHEQUES (Tipo, Cuenta, CuentaOrigen, fecha, vencimiento, Importe, Estado, "
                              "UNEGOCIO) VALUES ('R', '1110300001', ?, '2026-06-01 00:00:00', ?, ?, 'C', '   1')"),
               {cuenta, iso(kHoyCtaCte.addDays(dias)), importe});
    }
};

} // namespace accountstest
