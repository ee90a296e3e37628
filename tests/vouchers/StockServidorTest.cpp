// The lots a component discharge takes, on SQL Server through FreeTDS against the TDS test peer:
// the lot balances are read inside the posting's transaction under an update lock held to the
// commit, so a second posting waits for this one's rows instead of taking the same stock; with no
// transaction open the lots are not claimed at all.
#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "support/TdsEmpresa.h"
#include "support/TestSupport.h"
#include "vouchers/stock/Stock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vouchers;

namespace stockservidor {

// Codes stored at their column widths, as the suite's server compares them.
const char* kInicio =
    "CREATE TABLE V_MV_STOCK (ID INTEGER PRIMARY KEY, TC NVARCHAR(4), IDARTICULO NVARCHAR(25), IDDEPOSITO NVARCHAR(4), "
    "NroLote NVARCHAR(25), NroSerie NVARCHAR(25), IdPosicion NVARCHAR(15), CANTIDAD FLOAT, EQUIV_UDBASE FLOAT);"
    "CREATE VIEW STK_SERIES_Y_LOTES AS SELECT IDARTICULO, IDDEPOSITO AS IdDeposito, NroLote AS NROLOTE, "
    "NroSerie AS NROSERIE, IdPosicion AS IDPOSICION, SUM(CANTIDAD * IFNULL(EQUIV_UDBASE, 1)) AS CANTIDAD "
    "FROM V_MV_STOCK GROUP BY IDARTICULO, IDDEPOSITO, NroLote, NroSerie, IdPosicion;"
    "INSERT INTO V_MV_STOCK (TC, IDARTICULO, IDDEPOSITO, NroLote, CANTIDAD) VALUES "
    "('IR', 'CHAPA                    ', '   1', 'L1                       ', 2),"
    "('IR', 'CHAPA                    ', '   1', 'L2                       ', 5);";

class StockServidor : public testsupport::ScriptedDialogsFixture {
protected:
    static testsupport::TdsPeer::Options opciones() { return testsupport::opcionesEmpresa(QString::fromLatin1(kInicio)); }
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        base::setDataDirForTests(datos.path());
        data::resetSesion();
        data::resetBasesDeDatos();
        if (const QString no = testsupport::startForFreeTds(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        data::DB_Dll& b = data::gBaseDatos();
        testsupport::abreEmpresaEnPeer(b, peer.port());
        ASSERT_TRUE(b.gOpenFlag);
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        data::resetSesion();
        base::setDataDirForTests(QString());
        ScriptedDialogsFixture::TearDown();
    }
    // The statements the peer received that read the lot balances.
    QStringList lecturasDeLotes() const {
        QStringList r;
        for (const QString& l : peer.log().split(QLatin1Char('\n')))
            if (l.contains(QLatin1String("STK_SERIES_Y_LOTES"), Qt::CaseInsensitive)) r << l;
        return r;
    }

    QTemporaryDir datos;
    testsupport::TdsPeer peer{opciones()};
};

TEST_F(StockServidor, LosLotesDeUnaDescargaSeLeenBajoBloqueoDentroDeLaTransaccion) {
    QList<Stock::ItemStock> lotes;
    QString mensaje;
    // No transaction open: nothing is read, and the caller is told why.
    EXPECT_FALSE(Stock::ReclamaLotes(QStringLiteral("CHAPA"), QStringLiteral("1"), lotes, 4, mensaje));
    EXPECT_TRUE(mensaje.contains(QStringLiteral("dentro de la transacción"))) << mensaje.toStdString();
    EXPECT_TRUE(lecturasDeLotes().isEmpty());

    {
        ado::Transaction tx(data::gBaseDatos().gCnn);
        EXPECT_TRUE(Stock::ReclamaLotes(QStringLiteral("CHAPA"), QStringLiteral("1"), lotes, 4, mensaje))
            << mensaje.toStdString() << peer.log().right(2000).toStdString();
        tx.commit();
    }
    EXPECT_TRUE(mensaje.isEmpty());
    ASSERT_EQ(lotes.size(), 2);
    EXPECT_EQ(lotes[0].Codigo.trimmed(), QStringLiteral("L1"));
    EXPECT_EQ(lotes[0].Cantidad, 2);
    EXPECT_EQ(lotes[1].Codigo.trimmed(), QStringLiteral("L2"));
    EXPECT_EQ(lotes[1].Cantidad, 2);
    const QStringList leidas = lecturasDeLotes();
    ASSERT_FALSE(leidas.isEmpty()) << peer.log().right(2000).toStdString();
    for (const QString& l : leidas)
        EXPECT_TRUE(l.contains(QLatin1String("FROM STK_SERIES_Y_LOTES WITH (UPDLOCK, HOLDLOCK) WHERE"))) << l.toStdString();
}

} // namespace stockservidor
