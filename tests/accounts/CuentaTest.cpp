// What the account windows show: the alerts in force of an account and its cheques in portfolio.
#include "SaldosFixture.h"

#include "accounts/Alertas.h"
#include "accounts/FrmConsultaChequesEnCartera.h"
#include "base/Clock.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace accountstest;

namespace {

class CuentaTest : public SaldosFixture {
protected:
    void SetUp() override {
        SaldosFixture::SetUp();
        sqlite(QStringLiteral("DELETE FROM MV_ALERTA"));
        sqlite(QStringLiteral("DELETE FROM MV_CHEQUES"));
        w = abre();
        dlg->clear();
    }
    void TearDown() override {
        w.reset();
        base::Clock::setWorkstationNow(QDateTime());
        SaldosFixture::TearDown();
    }
    void alerta(const QString& cuenta, int activo, const QVariant& mensaje) {
        sqlite(QStringLiteral("INSERT INTO MV_ALERTA (CUENTA, ACTIVO, Mensaje) VALUES (?, ?, ?)"),
               {cuenta, activo, mensaje});
    }
    void cheque(const QString& origen, const QVariant& vencimiento, const QString& banco, const QString& numero,
                double importe, const QString& estado = QStringLiteral("C")) {
        sqlite(
            QStringLiteral(
                "INSERT INTO MV_CHEQUES (Tipo, Cuenta, CuentaOrigen, fecha, vencimiento, IdBanco, "
                "NROCOMPROBANTEBANCARIO, Importe, Estado) VALUES ('R', '1110200001', ?, '2026-02-20 00:00:00', ?, ?, ?, ?, ?)"),
            {origen, vencimiento, banco, numero, importe, estado});
    }
    std::unique_ptr<app::frmMain> w;
};

TEST_F(CuentaTest, AlertsInForceShowInOneBoxOnePerLine) {
    alerta(QStringLiteral("1120100001"), 1, QStringLiteral("Deuda vencida"));
    alerta(QStringLiteral("1120100001"), 0, QStringLiteral("Alerta vieja"));
    alerta(QStringLiteral("1120100001"), 1, QStringLiteral("Pedir orden de compra"));
    alerta(QStringLiteral("1120100002"), 0, QStringLiteral("Ya no rige"));
    alerta(QStringLiteral("1120100003"), 1, QVariant());

    accounts::MostrarAlertasCliente(QStringLiteral("1120100001"));
    ASSERT_EQ(dlg->questions().size(), 1u);
    const auto& q = dlg->questions().front();
    EXPECT_EQ(q.prompt, QStringLiteral("El cliente tiene alertas : \r\nDeuda vencida\r\nPedir orden de compra"));
    EXPECT_EQ(q.title, QStringLiteral("Aviso"));
    EXPECT_EQ(q.flags, 64);

    // None in force, none at all, an empty account: no box.
    dlg->clear();
    for (const QString& c : {QStringLiteral("1120100002"), QStringLiteral("2110100001"), QString()})
        accounts::MostrarAlertasCliente(c);
    EXPECT_TRUE(dlg->questions().empty());

    // An alert in force without text still brings the box, with an empty line.
    accounts::MostrarAlertasCliente(QStringLiteral("1120100003"));
    ASSERT_EQ(dlg->questions().size(), 1u);
    EXPECT_EQ(dlg->questions().front().prompt, QStringLiteral("El cliente tiene alertas : \r\n"));

    // A quote in the account is a value, not SQL.
    dlg->clear();
    accounts::MostrarAlertasCliente(QStringLiteral("x' OR '1'='1"));
    EXPECT_TRUE(dlg->questions().empty());
}

TEST_F(CuentaTest, PortfolioListsTheAccountsChequesDueOnesInRed) {
    base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 10), QTime(18, 0)));
    cheque(QStringLiteral("1120100001"), QStringLiteral("2026-03-09 00:00:00"), QStringLiteral("  11"),
           QStringLiteral("00012345"), 1500.5);
    cheque(QStringLiteral("1120100001"), QStringLiteral("2026-03-10 00:00:00"), QStringLiteral("  99"),
           QStringLiteral("00012346"), 200);
    cheque(QStringLiteral("1120100001"), QVariant(), QStringLiteral("   7"), QStringLiteral("00012347"), 10);
    cheque(QStringLiteral("1120100001"), QStringLiteral("2026-03-01 00:00:00"), QStringLiteral("   7"), QStringLiteral("1"),
           10, QStringLiteral("D"));
    cheque(QStringLiteral("1120100002"), QStringLiteral("2026-03-01 00:00:00"), QStringLiteral("   7"), QStringLiteral("2"),
           10);

    accounts::FrmConsultaChequesEnCartera f;
    f.pCuenta = QStringLiteral("1120100001");
    f.Form_Load();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Consulta de Cheques en Cartera"));
    const accounts::ModeloCheques* m = f.Modelo();
    ASSERT_EQ(m->rowCount(), 3);
    // No order is asked of the view: the lines are found by their cheque number.
    auto fila = [&](const QString& numero) {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 2).data().toString() == numero) return r;
        return -1;
    };
    auto texto = [&](const QString& numero, int c) { return m->index(fila(numero), c).data().toString(); };
    auto rojo = [&](const QString& numero) {
        const QVariant v = m->index(fila(numero), 0).data(Qt::ForegroundRole);
        return v.isValid() && v.value<QBrush>().color() == QColor(255, 0, 0);
    };
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Vencimiento"));
    const QString a = QStringLiteral("00012345"), b = QStringLiteral("00012346"), c = QStringLiteral("00012347");
    EXPECT_EQ(texto(a, 0), QStringLiteral("20/02/2026"));
    EXPECT_EQ(texto(a, 1), QStringLiteral("11 - BANCO DE LA NACION ARGENTINA"));
    EXPECT_EQ(texto(a, 3), QStringLiteral("09/03/2026"));
    // The amount as every cheque list shows it, right-aligned: thousands marks and two decimals.
    EXPECT_EQ(texto(a, 4), QStringLiteral("1.500,50"));
    EXPECT_EQ(texto(b, 4), QStringLiteral("200,00"));
    EXPECT_EQ(m->index(fila(a), 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // A bank missing from the table shows its code and nothing more.
    EXPECT_EQ(texto(b, 1), QStringLiteral("99 - "));
    // Due yesterday: red; due today or without a due date: the normal colour.
    EXPECT_TRUE(rojo(a));
    EXPECT_FALSE(rojo(b));
    EXPECT_FALSE(rojo(c));
    EXPECT_EQ(texto(c, 3), QString());
    EXPECT_FALSE(f.LblAviso->isVisibleTo(&f));
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);

    // An account without cheques: the five columns and no line.
    accounts::FrmConsultaChequesEnCartera g;
    g.pCuenta = QStringLiteral("2110100001");
    g.Form_Load();
    EXPECT_EQ(g.Modelo()->rowCount(), 0);
    EXPECT_EQ(g.Modelo()->columnCount(), 5);
    EXPECT_TRUE(dlg->questions().empty());
}

} // namespace
