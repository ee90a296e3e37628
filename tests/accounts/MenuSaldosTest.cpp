// The balances grid's pop-up menu and the mailing button on the main window: the menu follows the
// kind listed, a right press acts on the selected row without moving it, each entry starts what it
// names, a single mail and the mailing of the ticked accounts reach the sender.
#include "SaldosFixture.h"

#include "accounts/EnvioCtaCte.h"
#include "accounts/EstadoCuenta.h"
#include "app/MenuExes.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "ui/FrmMenus.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace accountstest;

namespace {

class MenuSaldosTest : public SaldosFixture {
protected:
    void SetUp() override {
        SaldosFixture::SetUp();
        ui::FrmMenus::setEjecutorMenu([this](QMenu* m, const QPoint&) -> QAction* {
            visibles.clear();
            for (QAction* a : m->actions())
                if (a->isVisible() && !a->isSeparator()) visibles << a->text();
            ++menus;
            for (QAction* a : m->actions())
                if (a->text() == elegido) return a;
            return nullptr;
        });
        app::setIniciadorProcesos([this](const QString& p, const QStringList& a) {
            iniciados << (QFileInfo(p).fileName() + QLatin1Char(' ') + a.join(QLatin1Char(' ')));
            return qint64(4242);
        });
        accounts::setEnviaCorreoCtaCte([this](const accounts::CorreoCtaCte& c, accounts::ModoEnvio) {
            correos.push_back(c);
            accounts::ResultadoCorreo r;
            r.enviado = true;
            return r;
        });
    }
    void TearDown() override {
        ui::FrmMenus::setEjecutorMenu(nullptr);
        app::setIniciadorProcesos(nullptr);
        accounts::setEnviaCorreoCtaCte(nullptr);
        inhouse::impresionReportes().reset();
        SaldosFixture::TearDown();
    }
    int fila(app::frmMain& w, const QString& codigo) { return int(codigos(w).indexOf(codigo)); }

    QString elegido;
    QStringList visibles;
    int menus = 0;
    QStringList iniciados;
    std::vector<accounts::CorreoCtaCte> correos;
};

TEST_F(MenuSaldosTest, MenuActsOnTheSelectedRow) {
    auto w = abre();
    muestraSaldos(*w);
    auto& p = pagina(*w);
    sqlite(QStringLiteral("UPDATE MA_CUENTASADIC SET MAIL = 'admin@consorcio.com.ar' WHERE CODIGO = '1120100001'"));
    sqlite(QStringLiteral("UPDATE MA_CUENTASADIC SET MAIL = '   ' WHERE CODIGO = '1120100002'"));
    p.CmdBuscaSaldos_Click();
    const int f1 = fila(*w, QStringLiteral("1120100001"));
    const int f2 = fila(*w, QStringLiteral("1120100002"));
    ASSERT_GE(f1, 0);
    ASSERT_GE(f2, 0);
    p.MSFGSaldo->setCurrentIndex(p.Modelo()->index(f1, 1));

    // A right press on another row: the menu opens for customers, the selection stays.
    elegido = QStringLiteral("Ingreso a Cuenta");
    const QRect r = p.MSFGSaldo->visualRect(p.Modelo()->index(f2, 2));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(r.center()),
                      p.MSFGSaldo->viewport()->mapToGlobal(QPointF(r.center())), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(p.MSFGSaldo->viewport(), &press);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(p.MSFGSaldo->currentIndex().row(), f1);
    EXPECT_TRUE(visibles.contains(QStringLiteral("Consulta Cheques en Cartera")));
    EXPECT_TRUE(visibles.contains(QStringLiteral("Acceso a Cobranzas")));
    ASSERT_EQ(iniciados.size(), 1);
    EXPECT_TRUE(iniciados[0].startsWith(QStringLiteral("kv000cl @PARAMETROADICIONAL=11120100001; ")))
        << iniciados[0].toStdString();

    elegido = QStringLiteral("Acceso a Cobranzas");
    p.MSFGSaldo_MouseDown(2);
    ASSERT_EQ(iniciados.size(), 2);
    EXPECT_TRUE(iniciados[1].startsWith(QStringLiteral("kv000cb"))) << iniciados[1].toStdString();
    EXPECT_TRUE(iniciados[1].contains(QStringLiteral(";@Cliente=1120100001|;")));

    // One mail for the account, from the application user's address.
    elegido = QStringLiteral("Enviar e-Mail");
    p.MSFGSaldo_MouseDown(2);
    ASSERT_EQ(correos.size(), 1u);
    EXPECT_EQ(correos[0].Para, QStringLiteral("admin@consorcio.com.ar"));
    EXPECT_EQ(correos[0].Cuenta, QStringLiteral("1120100001"));
    // A blank address says so.
    p.MSFGSaldo->setCurrentIndex(p.Modelo()->index(f2, 1));
    p.MSFGSaldo_MouseDown(2);
    EXPECT_EQ(correos.size(), 1u);
    EXPECT_TRUE(mensajes().contains(QStringLiteral("No hay e-mail informado")));
    // "Cancelar" does nothing.
    elegido = QStringLiteral("Cancelar");
    p.MSFGSaldo_MouseDown(2);
    EXPECT_EQ(iniciados.size(), 2);

    // Suppliers: no cheques or CRM entries, and the payments program.
    w->Saldos().OptClientes[1]->setChecked(true);
    p.CmdBuscaSaldos_Click();
    ASSERT_TRUE(p.EsProveedores);
    p.MSFGSaldo->setCurrentIndex(p.Modelo()->index(fila(*w, QStringLiteral("2110100001")), 1));
    elegido = QStringLiteral("Acceso a Pagos");
    p.MSFGSaldo_MouseDown(2);
    EXPECT_FALSE(visibles.contains(QStringLiteral("Consulta Cheques en Cartera")));
    EXPECT_FALSE(visibles.contains(QStringLiteral("Ingreso a CRM del Cliente")));
    ASSERT_EQ(iniciados.size(), 3);
    EXPECT_TRUE(iniciados[2].startsWith(QStringLiteral("kv000pg"))) << iniciados[2].toStdString();
    EXPECT_TRUE(iniciados[2].contains(QStringLiteral("@Cliente=2110100001|;")));
}

TEST_F(MenuSaldosTest, MailButtonSendsTheTickedAccounts) {
    auto w = abre();
    muestraSaldos(*w);
    auto& p = pagina(*w);
    inhouse::impresionReportes().setPathSistema(QStringLiteral(AGENDA_SOURCE_DIR "/reports"));
    ASSERT_TRUE(p.CmdMail->isEnabled());
    p.CmdBuscaSaldos_Click();
    p.Modelo()->AlternaMarca(fila(*w, QStringLiteral("1120100002")));
    p.Modelo()->AlternaMarca(fila(*w, QStringLiteral("1120100001")));
    p.CmdMail->click();
    ASSERT_EQ(correos.size(), 2u);
    // In grid order.
    EXPECT_EQ(correos[0].Cuenta, QStringLiteral("1120100001"));
    EXPECT_EQ(correos[1].Cuenta, QStringLiteral("1120100002"));
    EXPECT_TRUE(QFileInfo::exists(correos[0].Adjunto)) << correos[0].Adjunto.toStdString();
    EXPECT_TRUE(QFileInfo::exists(correos[0].ArchivoWeb));
}

// The statements of a mailing are those of the grid as loaded: its business unit and its kind,
// even when the filters were changed afterwards without "Ejecutar".
TEST_F(MenuSaldosTest, MailingBuildsTheStatementsTheGridShows) {
    auto w = abre();
    muestraSaldos(*w);
    auto& p = pagina(*w);
    inhouse::impresionReportes().setPathSistema(QStringLiteral(AGENDA_SOURCE_DIR "/reports"));
    QComboBox* combo = w->Saldos().cmbUnegocio;
    auto eligeUnidad = [&](const QString& codigo) {
        for (int i = 0; i < combo->count(); ++i)
            if (accounts::UnidadDeItem(combo->itemText(i)) == codigo) combo->setCurrentIndex(i);
        ASSERT_EQ(accounts::UnidadDeItem(combo->currentText()), codigo);
    };
    // The work table as one build leaves it, one line per row, in a stable order.
    auto tabla = [&] {
        QStringList filas;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(dbs->company(), "SELECT * FROM AUX_MAYORES ORDER BY Cuenta, Fecha, TC, Numero, UNEGOCIO", -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList c;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                c << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            filas << c.join('|');
        }
        sqlite3_finalize(st);
        return filas;
    };
    auto construye = [&](const QString& circuito, const QString& unidad) {
        accounts::ParametrosCtaCte c;
        c.FechaDesde = QStringLiteral("01/01/1980");
        c.FechaHasta = QStringLiteral("31/12/2050");
        c.CuentaDesde = c.CuentaHasta = QStringLiteral("2110100002");
        c.Tipo = accounts::CtaCteAnalitico;
        c.Circuito = circuito;
        c.IncluyeProforma = true;
        c.DetalleAplicaciones = true;
        c.UnidadNegocio = unidad;
        c.AvisaError = false;
        EXPECT_TRUE(accounts::GeneraAuxiliarCtaCte(c)) << c.Error.toStdString();
        return tabla();
    };
    const QStringList esperada = construye(QStringLiteral("Compras"), QStringLiteral("2"));
    ASSERT_FALSE(esperada.isEmpty());
    // What the filters would give: another kind, another unit.
    ASSERT_NE(construye(QStringLiteral("Ventas"), QString()), esperada);

    // Suppliers of unit 2 listed; then the filters moved to customers of every unit, not run.
    w->Saldos().OptClientes[1]->setChecked(true);
    eligeUnidad(QStringLiteral("2"));
    p.CmdBuscaSaldos_Click();
    ASSERT_TRUE(p.EsProveedores);
    const int f = fila(*w, QStringLiteral("2110100002"));
    ASSERT_GE(f, 0);
    w->Saldos().OptClientes[0]->setChecked(true);
    eligeUnidad(QString());
    p.Modelo()->AlternaMarca(f);
    p.CmdMail->click();
    ASSERT_EQ(correos.size(), 1u);
    EXPECT_EQ(correos[0].Cuenta, QStringLiteral("2110100002"));
    EXPECT_EQ(tabla(), esperada);
}

} // namespace
