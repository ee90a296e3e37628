// The balances page on the demo company: for each filter the page lists exactly the accounts and
// amounts that the ledger adds up to (summed here straight from the ledger lines, apart from the
// view the page reads), in the Argentine money form, with the matching totals.
#include "SaldosFixture.h"

#include "accounts/Saldos.h"
#include "base/Paths.h"
#include "platform/ado/sqlite/Extensions.h"
#include "tools/demodb/DemoGenerator.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace accountstest;
using accounts::ModeloSaldos;

namespace {

// One expected row of the grid, with debits and credits kept as unrounded sums so that the test
// decides when to round.
struct Cuenta {
    QString codigo, nombre;
    double debe = 0, haber = 0;
    // Positive when the account owes: debits of 10 against credits of 20 give -10.
    double saldo() const { return debe - haber; }
};

class SaldosDemoTest : public SaldosFixture {
protected:
    // The accounts of a kind (and unit) with ledger lines and account data, by code.
    QList<Cuenta> delLibroMayor(sqlite3* db, const QString& tipo, const QString& unidad) {
        // The inner joins drop accounts with no ledger line or no row in MA_CUENTASADIC. An empty
        // unit switches the unit condition off. The order by code matters, because the test
        // compares this list with the grid row by row.
        QList<Cuenta> r;
        const QByteArray sql =
            "SELECT C.CODIGO, C.DESCRIPCION, "
            "SUM(CASE WHEN A.[DEBE-HABER] = 'D' THEN A.IMPORTE ELSE 0 END), "
            "SUM(CASE WHEN A.[DEBE-HABER] = 'H' THEN A.IMPORTE ELSE 0 END) "
            "FROM MV_ASIENTOS A JOIN MA_CUENTAS C ON C.CODIGO = A.CUENTA JOIN MA_CUENTASADIC X ON X.CODIGO = C.CODIGO "
            "WHERE C.TIPOVISTA = ?1 AND (?2 = '' OR A.UNEGOCIO = ?2) GROUP BY C.CODIGO, C.DESCRIPCION ORDER BY C.CODIGO";
        sqlite3_stmt* st = nullptr;
        // A value-returning function cannot use ASSERT here. After a failed prepare the statement
        // is null, the loop reads nothing, and the empty list then fails the callers' size checks.
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // The unit is bound with its leading spaces, since UNEGOCIO is compared as text: "   2"
        // matches the ledger and "2" would not.
        const QByteArray t = tipo.toUtf8(), u = unidad.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, u.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            r << Cuenta{QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                        sqlite3_column_double(st, 2), sqlite3_column_double(st, 3)};
        sqlite3_finalize(st);
        return r;
    }
    // Names the locale instead of taking the desktop's, so 1500.5 gives "1.500,50" on whatever
    // machine runs the test.
    static QString dinero(double v) { return QLocale(QLocale::Spanish, QLocale::Argentina).toString(v, 'f', 2); }
};

TEST_F(SaldosDemoTest, EveryFilterListsTheLedgersAccountsAndTotals) {
    demodb::Options o;
    o.outDir = base::dataDir();
    o.name = QStringLiteral("DEMO");
    o.tasks = 150;
    o.force = true;
    demodb::Generate(o);
    sqlite3* db = nullptr;
    // Read-only mode does not create a missing file, so this also fails if the generator left no
    // DEMO.db.
    ASSERT_EQ(sqlite3_open_v2(QString(base::dataDir() + QStringLiteral("/DEMO.db")).toUtf8().constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    ado::sqlite::installExtensions(db);
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QStringLiteral("DEMO"));
    auto& p = pagina(*w);
    // Chosen before the page is shown, because showing it already loads the grid and with neither
    // view chosen that load uses the picture view.
    p.OptLista->setChecked(true);
    muestraSaldos(*w);

    const QList<Cuenta> clientes = delLibroMayor(db, QStringLiteral("CL"), QString());
    ASSERT_GE(clientes.size(), 5);
    // Taken from the middle of the list, index 2 of 5, so that a filter which merely kept the
    // first row would fail. The reference stays valid because the list is const.
    const Cuenta& una = clientes.at(clientes.size() / 2);
    // The first word of the name, cut to the 15 characters the name field keeps.
    const QString parte = una.nombre.split(QLatin1Char(' ')).first().left(15);

    // An empty text leaves that filter off. The unit is written padded, as the ledger stores it,
    // and trimmed where the combo is searched.
    struct Caso {
        const char* nombre;
        bool proveedores;
        QString cuenta, texto, minimo, unidad;
    };
    const QList<Caso> casos = {
        {"Todas, clientes", false, {}, {}, {}, {}},
        {"una cuenta", false, una.codigo, {}, {}, {}},
        {"parte del nombre", false, {}, parte, {}, {}},
        {"minimo 1500,50", false, {}, {}, QStringLiteral("1500,50"), {}},
        {"unidad 2", false, {}, {}, {}, QStringLiteral("   2")},
        {"proveedores", true, {}, {}, {}, {}},
        {"proveedores de la unidad 1 con minimo", true, {}, {}, QStringLiteral("100"), QStringLiteral("   1")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QList<Cuenta> esperadas;
        // The minimum is read as a whole number, "1500,50" as 1500, so a balance of 1500.20 is
        // still listed.
        const qint64 minimo = accounts::MinimoSaldo(c.minimo);
        for (const Cuenta& k : delLibroMayor(db, c.proveedores ? QStringLiteral("PR") : QStringLiteral("CL"), c.unidad)) {
            if (!c.cuenta.isEmpty() && k.codigo != c.cuenta) continue;
            if (!c.texto.isEmpty() && !k.nombre.contains(c.texto, Qt::CaseInsensitive)) continue;
            // The comparison is strict and ignores the sign: with a minimum of 100, a balance of
            // -150 stays and one of exactly 100 goes.
            if (!c.minimo.isEmpty() && !(std::abs(k.saldo()) > minimo)) continue;
            esperadas << k;
        }
        // Without this, a case that matches no account would pass by comparing two empty lists.
        ASSERT_FALSE(esperadas.isEmpty());
        // Each case sets all its filters, empty ones included, so nothing typed for the previous
        // case carries over.
        w->Saldos().OptClientes[c.proveedores ? 1 : 0]->setChecked(true);
        p.TxtFields[26]->setText(c.cuenta);
        p.TxtFields[25]->setText(c.texto);
        p.TxtFields[24]->setText(c.minimo);
        QComboBox* cmb = w->Saldos().cmbUnegocio;
        // An empty unit picks "Todas", whose code is read as empty. If no item matched, the
        // previous unit would stay selected.
        for (int i = 0; i < cmb->count(); ++i)
            if (accounts::UnidadDeItem(cmb->itemText(i)) == c.unidad.trimmed()) cmb->setCurrentIndex(i);
        p.CmdBuscaSaldos_Click();

        const ModeloSaldos* m = p.Modelo();
        // Stops the test on a different count, since the loop below reads the model by the
        // expected index.
        ASSERT_EQ(m->rowCount(), esperadas.size());
        int positivos = 0, negativos = 0;
        double sumaPos = 0, sumaNeg = 0;
        for (int i = 0; i < esperadas.size(); ++i) {
            const Cuenta& k = esperadas.at(i);
            EXPECT_EQ(m->Texto(i, ModeloSaldos::Codigo), k.codigo);
            EXPECT_EQ(m->Texto(i, ModeloSaldos::RazonSocial), k.nombre);
            EXPECT_EQ(m->Texto(i, ModeloSaldos::Debe), dinero(k.debe));
            EXPECT_EQ(m->Texto(i, ModeloSaldos::Haber), dinero(k.haber));
            EXPECT_EQ(m->Texto(i, ModeloSaldos::Saldo), dinero(k.saldo()));
            // Rounded to cents before the sign is tested. Debits of 0.3 against credits of 0.1 and
            // 0.2 leave a tiny negative remainder in binary, which would otherwise count as a
            // negative case.
            const double s = std::round(k.saldo() * 100) / 100;
            // A zero balance counts among the positive cases and adds nothing to their sum.
            if (s >= 0) {
                ++positivos;
                sumaPos += s;
            } else {
                ++negativos;
                // Negative balances add up as a positive amount: -50 and -10 give 60, shown
                // without a sign.
                sumaNeg -= s;
            }
        }
        EXPECT_EQ(p.lblCasosPositivos->text(), QString::number(positivos));
        EXPECT_EQ(p.lblCasosNegativos->text(), QString::number(negativos));
        EXPECT_EQ(p.lblTotalCasos->text(), QString::number(positivos + negativos));
        EXPECT_EQ(p.lblTotalPositivos->text(), QStringLiteral("$ ") + dinero(sumaPos));
        EXPECT_EQ(p.lblTotalNegativos->text(), QStringLiteral("$ ") + dinero(sumaNeg));
        // The net total takes the negative sum away again, 2300.50 less 50 giving 2250.50, and its
        // label has no space after the peso sign.
        EXPECT_EQ(p.LabelTotalSld->text(), QStringLiteral("$") + dinero(sumaPos - sumaNeg));
    }
    sqlite3_close(db);
    // No filter may have raised a message box, even if its rows came out right.
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('|')).toStdString();
}

} // namespace
