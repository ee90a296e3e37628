// The transaction batch when its transaction cannot start: another workstation holds the write
// lock past the command time-out. Nothing of the batch is stored and the failure is reported.
#include "BaseFixture.h"
#include "data/ModScript.h"
#include <gtest/gtest.h>

namespace datatest {
namespace {

class LoteBloqueado : public BaseFixture {
protected:
    void SetUp() override {
        opciones.storage = schema::TestDatabases::Storage::DataFolder;
        opciones.companyName = QStringLiteral("EMPRESA_LOTE");
        BaseFixture::SetUp();
        abre();
        otra = std::make_shared<ado::Connection>();
        otra->Open(dbs->companyConnectionString());
        otra->BeginTrans(); // the other workstation's write lock
        db().gCnn->setCommandTimeout(1);
    }
    void TearDown() override {
        if (otra && otra->TransactionLevel() > 0) otra->RollbackTrans();
        otra.reset();
        BaseFixture::TearDown();
    }
    static QString alta(const QString& clave) {
        return QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio) VALUES ('DATOS', '") +
               clave + QStringLiteral("', 'x', 0)");
    }
    ado::ConnectionPtr otra;
};

TEST_F(LoteBloqueado, NadaSeGuardaYElFalloSeInforma) {
    bool fallo = false;
    long nativo = 0;
    QString error;
    EXPECT_FALSE(ModGlobal::GActualizarDatoScript({alta("LOTE1"), alta("LOTE2"), alta("LOTE3")}, fallo, nativo, false, false,
                                                  nullptr, &error, false));
    EXPECT_TRUE(fallo);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(db().gCnn->TransactionLevel(), 0);
    otra->RollbackTrans();
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIGURACION"), QStringLiteral("Clave LIKE 'LOTE%'")), 0);

    // With the lock released the same batch is stored whole.
    EXPECT_TRUE(ModGlobal::GActualizarDatoScript({alta("LOTE1"), alta("LOTE2"), alta("LOTE3")}, fallo, nativo));
    EXPECT_FALSE(fallo);
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIGURACION"), QStringLiteral("Clave LIKE 'LOTE%'")), 3);
}

} // namespace
} // namespace datatest
