// The contact picker over an embedded company database.
#include "base/ScriptedDialogs.h"
#include "data/DB_Dll.h"
#include "extras/FrmContactosSel.h"
#include "schema/Fixtures.h"

#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

using extras::FrmContactosSel;

class ContactosFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto d = std::make_unique<base::ScriptedDialogs>();
        dlg = d.get();
        previo = base::setDialogs(std::move(d));
        data::resetBasesDeDatos();
        data::gBaseDatos().OpenServerADODB(false, 3, dbs.companyConnectionString(), false, false);
        for (const auto& [nombre, email] : std::initializer_list<std::pair<QString, QVariant>>{
                 {QStringLiteral("Ana Pérez"),
                  QStringLiteral("compras.administracion.central@consorcio-rivadavia-5400.com.ar")},
                 {QStringLiteral("Sin Correo"), QVariant()},
                 {QStringLiteral("Luis"), QStringLiteral(" luis@x.com ")}})
            dbs.exec(
                dbs.company(),
                QStringLiteral("INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, EMAIL, CUENTAREL) VALUES (?, ?, '1120100001')"),
                {nombre, email});
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        base::setDialogs(std::move(previo));
    }
    schema::TestDatabases dbs;
    base::ScriptedDialogs* dlg = nullptr;
    std::unique_ptr<base::Dialogs> previo;
};

TEST_F(ContactosFixture, TickedAddressesComeBackWhole) {
    FrmContactosSel f;
    f.jCliente = QStringLiteral("1120100001");
    f.Form_Load();
    EXPECT_EQ(f.LblTitulo->text().compare(QStringLiteral("Mostrando Contactos de Consorcio Av. Rivadavia 5400"),
                                          Qt::CaseInsensitive),
              0);
    ASSERT_EQ(f.LstContactos->count(), 3);
    for (int i = 0; i < 3; ++i) f.LstContactos->item(i)->setCheckState(Qt::Checked);
    f.CmdAceptar_Click();
    EXPECT_TRUE(f.jAceptar);
    // the long address whole, the contact without one adds no empty entry
    EXPECT_EQ(f.jEmails, QStringLiteral("compras.administracion.central@consorcio-rivadavia-5400.com.ar;luis@x.com"));
    f.CmdCancelar_Click();
    EXPECT_FALSE(f.jAceptar);
    EXPECT_TRUE(f.jEmails.isEmpty());
}

TEST_F(ContactosFixture, AccountCodeIsAValue) {
    FrmContactosSel f;
    f.jCliente = QStringLiteral("x' OR '1'='1");
    f.Form_Load();
    EXPECT_EQ(f.LstContactos->count(), 0);
    FrmContactosSel vacio;
    vacio.Form_Load();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, QStringLiteral("Debe seleccionar un cliente!"));
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Aviso al Operador"));
    // With no account loaded there is no one to send to: accepting is not accepted.
    vacio.CmdAceptar_Click();
    EXPECT_FALSE(vacio.jAceptar);
    EXPECT_TRUE(vacio.jEmails.isEmpty());
    FrmContactosSel sinCargar;
    sinCargar.jCliente = QStringLiteral("1120100001");
    sinCargar.CmdAceptar_Click();
    EXPECT_FALSE(sinCargar.jAceptar);
}
