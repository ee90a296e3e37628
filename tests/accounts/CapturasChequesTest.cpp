// Pictures of the cheques and contacts pages on the demo company, for a person to look at: written
// only when AGENDA_CAPTURAS names a folder (otherwise skipped).
//   AGENDA_CAPTURAS=/tmp/capturas QT_QPA_PLATFORM=offscreen tests/accounts/accounts_tests --gtest_filter='CapturasCheques*'
#include "SaldosFixture.h"

#include "accounts/PaginaChequesCuentas.h"
#include "accounts/PaginaContactosCuentas.h"
#include "app/Inicio.h"
#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "tools/demodb/DemoGenerator.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace accountstest;

namespace {

// Opens the main window on the demo company, puts its cheques and contacts pages into several view
// states and saves a picture of each. The fixture registers both page constructors before the test
// body opens the window, and clears them before the base fixture is torn down. The test switches
// tab, looks up the page object, works its controls and lets pending events run before each grab.
class CapturasCheques : public SaldosFixture {
protected:
    void SetUp() override {
        SaldosFixture::SetUp();
        app::setConstructorPaginaCheques(&accounts::ConstruyePaginaCheques);
        app::setConstructorPaginaContactos(&accounts::ConstruyePaginaContactos);
    }
    void TearDown() override {
        app::setConstructorPaginaCheques(nullptr);
        app::setConstructorPaginaContactos(nullptr);
        SaldosFixture::TearDown();
    }
};

TEST_F(CapturasCheques, ChequesAndContactsPagesOnTheDemoCompany) {
    const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
    // GTEST_SKIP() returns from the body, so without the variable no folder is made and no window
    // is opened.
    if (dir.isEmpty()) GTEST_SKIP() << "AGENDA_CAPTURAS not set";
    QDir().mkpath(dir);
    auto w = abreSobreDemo();
    w->Pestanas()->setCurrentIndex(app::pagina::Cheques);
    // The lists are filled on the page's first show, so the row counts are checked only after
    // switching to it.
    QApplication::processEvents();
    accounts::PaginaChequesCuentas* p = accounts::PaginaDeCheques(*w);
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p->Emitidos()->rowCount(), 0);
    EXPECT_GT(p->Cartera()->rowCount(), 0);
    w->grab().save(QDir(dir).filePath(QStringLiteral("cheques.png")));

    w->Pestanas()->setCurrentIndex(app::pagina::Contactos);
    accounts::PaginaContactosCuentas* c = accounts::PaginaDeContactos(*w);
    ASSERT_NE(c, nullptr);
    c->ChkAjustarAPantalla->setChecked(true);
    c->OptSinImagen->click();
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(QStringLiteral("contactos-lista.png")));
    w->Contactos().txtBuscar->setText(QStringLiteral("s_r"));
    w->Contactos().CmdBuscar->click();
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(QStringLiteral("contactos-buscar.png")));
    // The search text is still in its box when the view changes to images.
    c->OptConImagen->click();
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(QStringLiteral("contactos-iconos.png")));
}

} // namespace
