// Pictures of the balances page and the account windows on the demo company, for a person to look
// at: written only when AGENDA_CAPTURAS names a folder (otherwise skipped).
//   AGENDA_CAPTURAS=/tmp/capturas QT_QPA_PLATFORM=offscreen tests/accounts/accounts_tests --gtest_filter='Capturas*'
#include "SaldosFixture.h"

#include "accounts/Alertas.h"
#include "accounts/FrmConsultaChequesEnCartera.h"
#include "app/Inicio.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "ui/QtDialogs.h"
#include "data/DB_Dll.h"
#include "tools/demodb/DemoGenerator.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace accountstest;

namespace {

// Saves pictures of the balances page as list and as icons, of the portfolio cheques window of one
// account, and of an alerts message box. The steps share one main window, one database and one
// recordset variable, so their order matters: the extra cheque and the clock are set before the
// cheques window loads, and the real dialogs replace the scripted ones only for the last picture.
class CapturasSaldos : public SaldosFixture {};

TEST_F(CapturasSaldos, BalancesPageAndAccountWindowsOnTheDemoCompany) {
    const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (dir.isEmpty()) GTEST_SKIP() << "AGENDA_CAPTURAS not set";
    QDir().mkpath(dir);
    auto w = abreSobreDemo();
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    p.MSFGSaldo_Click(1, 0);
    p.MSFGSaldo_Click(3, 0);
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(QStringLiteral("saldos-lista.png")));
    p.OptIconos->setChecked(true);
    // setChecked() does not emit clicked(), so the handler is called directly.
    p.OptIconos_Click();
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(QStringLiteral("saldos-iconos.png")));

    // An account's cheque in portfolio, a second one due a month later, and the workstation's
    // day between both due dates: one line red, one not.
    std::shared_ptr<ado::Recordset> rs;
    data::gBaseDatos().AbrirRecordset(QStringLiteral("SELECT TOP 1 CUENTAORIGEN, vencimiento FROM V_CHEQUESENCARTERA "
                                                     "ORDER BY vencimiento"),
                                      rs);
    ASSERT_TRUE(rs && !rs->Eof());
    const QString cuenta = rs->Fields().Item(0).Value().toString();
    const QDate vence = rs->Fields().Item(1).Value().toDateTime().date();
    // Copies the account's received cheques in state 'C' with a new due date, number and amount.
    // With a first due date of 10/03 the copy falls due on 09/04, and the clock below is set to
    // 11/03 at 10:00, between the two.
    data::gBaseDatos().EjecutaConsultaSQL(
        QStringLiteral(
            "INSERT INTO MV_CHEQUES (Tipo, Cuenta, CuentaOrigen, fecha, vencimiento, IdBanco, NROCOMPROBANTEBANCARIO, "
            "Importe, Estado) SELECT Tipo, Cuenta, CuentaOrigen, fecha, ?, '  11', '40512877', 85000, Estado "
            "FROM MV_CHEQUES WHERE Tipo = 'R' AND Estado = 'C' AND CuentaOrigen = ?"),
        QVariantList{QDateTime(vence.addDays(30), QTime(0, 0)), cuenta});
    base::Clock::setWorkstationNow(QDateTime(vence.addDays(1), QTime(10, 0)));
    accounts::FrmConsultaChequesEnCartera f(w.get());
    f.pCuenta = cuenta;
    f.Form_Load();
    f.show();
    QApplication::processEvents();
    f.grab().save(QDir(dir).filePath(QStringLiteral("cheques-cartera.png")));
    f.close();

    data::gBaseDatos().AbrirRecordset(QStringLiteral("SELECT TOP 1 CUENTA FROM MV_ALERTA WHERE ACTIVO = 1"), rs);
    ASSERT_TRUE(rs && !rs->Eof());
    base::setDialogs(std::make_unique<ui::QtDialogs>());
    // The timer is armed before the alerts are shown because a modal box blocks the call until it
    // is closed. The box's own event loop runs this callback, which saves the picture and accepts
    // the box so the test can go on. It fires once, so the box has to be visible within 300 ms.
    QTimer::singleShot(300, [&dir] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(t); box && box->isVisible()) {
                box->grab().save(QDir(dir).filePath(QStringLiteral("alertas.png")));
                box->accept();
            }
    });
    accounts::MostrarAlertasCliente(rs->Fields().Item(0).Value().toString());
    // Scripted dialogs are installed again, and the fixture's dlg must point at the new instance.
    dlg = &installScripted();
}

} // namespace
