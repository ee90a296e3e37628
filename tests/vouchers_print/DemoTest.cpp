// The print data of the demo company's vouchers of each kind: every run complete, with the rows
// each kind carries.
#include "base/Paths.h"
#include "base/Variant.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "support/TestSupport.h"
#include "tools/demodb/DemoGenerator.h"
#include "vouchers/printing/ImpresionComprobantes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DemoImpresionTest : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        anterior = base::dataDir();
        base::setDataDirForTests(dir.path());
        data::resetSesion();
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        demodb::Options o;
        o.outDir = dir.path();
        o.name = QStringLiteral("DEMO");
        o.tasks = 300;
        o.seed = 7;
        o.today = QDate(2026, 3, 5);
        demodb::Generate(o);
        data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
        auto& b = data::gBaseDatos();
        b.gServidor = QStringLiteral("sqlite");
        b.gDBName = QStringLiteral("DEMO");
        b.gUsuario = b.gDBName;
        b.gUserPassWord = b.gDBName;
        b.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
        ASSERT_TRUE(b.gOpenFlag);
        data::configuracion().gCantidadDecimales = QStringLiteral("2");
        inhouse::EstacionTrabajo::setNombresParaPruebas(QStringLiteral("PC-DEMO"), QStringLiteral("demo"));
    }
    void TearDown() override {
        inhouse::EstacionTrabajo::setNombresParaPruebas(QString(), QString());
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        base::setDataDirForTests(anterior);
        ScriptedDialogsFixture::TearDown();
    }
    QString primero(const QString& sql) {
        auto rs = data::gBaseDatos().gCnn->Execute(sql);
        return rs->Eof() ? QString() : rs->Fields().Item(0).Value().toString();
    }
    // Prints one voucher and answers the types of its rows.
    QStringList imprime(const QString& tc, const QString& id) {
        QString t = tc;
        const auto r =
            impresion::GeneraAuxiliarComprobantes(t, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), 3);
        EXPECT_TRUE(r.completo()) << tc.toStdString() << " " << id.toStdString() << ": " << r.mensaje.toStdString();
        EXPECT_EQ(r.comprobantes, 1) << tc.toStdString() << " " << id.toStdString();
        QStringList tipos;
        auto rs = data::gBaseDatos().gCnn->Execute(
            QStringLiteral("SELECT TIPO, IMPORTEENLETRAS, ENCABEZADO FROM AUX_MV_CPTE WHERE USUARIO = 'PC-DEMO|demo' "
                           "ORDER BY ID"));
        for (; !rs->Eof(); rs->MoveNext()) {
            const QVariant tipo = rs->Fields()(QStringLiteral("TIPO")).Value();
            EXPECT_FALSE(base::IsNullOrEmpty(tipo));
            EXPECT_TRUE(rs->Fields()(QStringLiteral("IMPORTEENLETRAS")).Value().toString().startsWith(QLatin1Char(' ')));
            EXPECT_FALSE(rs->Fields()(QStringLiteral("ENCABEZADO")).Value().toString().isEmpty());
            tipos << tipo.toString();
        }
        return tipos;
    }
    QTemporaryDir dir;
    QString anterior;
};

TEST_F(DemoImpresionTest, ComprobantesDeCadaClase) {
    const QString ot = primero(QStringLiteral(
        "SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V WHERE V.TC = 'OT' AND V.IDCOMPROBANTE <> '999000000000X' AND EXISTS "
        "(SELECT 1 FROM V_MV_CPTETAREAS T WHERE T.TC = V.TC AND T.IDCOMPROBANTE = V.IDCOMPROBANTE) ORDER BY V.ID"));
    ASSERT_FALSE(ot.isEmpty());
    EXPECT_TRUE(imprime(QStringLiteral("OT"), ot).contains(QStringLiteral("TA")));

    for (const char* letra : {"A", "B"}) {
        const QString fc = primero(
            QStringLiteral(
                "SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V WHERE V.TC = 'FC' AND V.LETRA = '%1' AND EXISTS "
                "(SELECT 1 FROM V_MV_CPTEINSUMOS I WHERE I.TC = V.TC AND I.IDCOMPROBANTE = V.IDCOMPROBANTE) ORDER BY V.ID")
                .arg(QLatin1String(letra)));
        if (fc.isEmpty()) continue;
        EXPECT_TRUE(imprime(QStringLiteral("FC"), fc).contains(QStringLiteral("IN"))) << letra;
    }

    const QString np = primero(QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'NP' ORDER BY ID"));
    ASSERT_FALSE(np.isEmpty());
    EXPECT_TRUE(imprime(QStringLiteral("NP"), np).contains(QStringLiteral("IN")));

    // a delivery note of an order note with a lot of an import dispatch
    data::gBaseDatos().EjecutaConsultaSQL(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'SI' WHERE CLAVE = 'RETAIL'"));
    const QString rm =
        primero(QStringLiteral("SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V WHERE V.TC = 'RM' AND V.TCORIGEN = 'NP' AND EXISTS "
                               "(SELECT 1 FROM V_MV_CPTEINSUMOS I INNER JOIN stk_despachos D ON D.NroLote = I.NRO_LOTE "
                               "WHERE I.TC = V.TC AND I.IDCOMPROBANTE = V.IDCOMPROBANTE) ORDER BY V.ID"));
    ASSERT_FALSE(rm.isEmpty());
    const QStringList tipos = imprime(QStringLiteral("RM"), rm);
    EXPECT_TRUE(tipos.contains(QStringLiteral("IN")));
    EXPECT_TRUE(tipos.contains(QStringLiteral("XX")));
    EXPECT_TRUE(tipos.contains(QStringLiteral("OC"))); // the freight of the delivery
    EXPECT_TRUE(dlg->questions().isEmpty());
}

} // namespace
