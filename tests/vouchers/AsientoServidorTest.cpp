// The stock movement's accounting entry on SQL Server through FreeTDS, against the TDS test peer,
// while another workstation holds the entries table: the entry-number read meets the lock once and
// ends the entry with one Spanish message naming the busy database; nothing is written and no
// statement of the entry waits again.
#include "base/Clock.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/BusyWait.h"
#include "platform/ado/Transaction.h"
#include "support/TdsEmpresa.h"
#include "support/TestSupport.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/ModNumeracion.h"
#include "vouchers/grids/GrillaCpte.h"

#include <gtest/gtest.h>

namespace asientoservidor {

const char* kTablas =
    "CREATE TABLE V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK NVARCHAR(4), DESCRIPCION NVARCHAR(40), CUENTACONTABLE NVARCHAR(15));"
    "CREATE TABLE MA_SUBDIARIOSCOMPROBANTES (TC NVARCHAR(4), SUBDIARIO NVARCHAR(4));"
    "CREATE TABLE MA_SUBDIARIOS (CODIGO NVARCHAR(4), DESCRIPCION NVARCHAR(40));"
    "CREATE TABLE MV_ASIENTOS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4), SUCURSAL NVARCHAR(4), NUMERO NVARCHAR(8), "
    "LETRA NVARCHAR(1), CUENTA NVARCHAR(15), [NUMERO ASIENTO] INT, MES_OPERATIVO INT, PERIODO INT, TIPO_REG NVARCHAR(4), "
    "IMPORTE MONEY, [DEBE-HABER] NVARCHAR(1));"
    "CREATE TABLE MV_ASIENTOSCCOSTO (ID INTEGER PRIMARY KEY, [NUMERO ASIENTO] INT, MES_OPERATIVO INT, PERIODO INT, "
    "TIPO_REG NVARCHAR(4));"
    "CREATE TABLE V_MA_ARTICULOS (IDARTICULO NVARCHAR(25), CUENTACONTABLEC NVARCHAR(15));"
    "CREATE TABLE TA_CONFIGURACION (CLAVE NVARCHAR(50), VALOR NVARCHAR(255), VALORAUX NVARCHAR(255));"
    "CREATE TABLE TA_USUARIOS (NOMBRE NVARCHAR(30), SUCOT NVARCHAR(4), LETOT NVARCHAR(1));"
    "CREATE TABLE V_TA_CPTE (CODIGO NVARCHAR(4), TALONARIO INT, DESCRIPCION NVARCHAR(40), SISTEMA NVARCHAR(20), "
    "UNEGOCIO NVARCHAR(4), LETRAS NVARCHAR(10), A_SUC_DEFAULT NVARCHAR(4), EXTERNO INT);"
    "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4), IDCOMPROBANTE NVARCHAR(13), IDCOMPLEMENTO INT);"
    "CREATE TABLE V_MV_CTROL_CPTE (TC NVARCHAR(4), SUCURSAL NVARCHAR(4), NUMERO NVARCHAR(8), LETRA NVARCHAR(1));"
    "INSERT INTO V_TA_MOTIVOSTOCK VALUES ('   1', 'AJUSTE', '5110100001');"
    "INSERT INTO MA_SUBDIARIOSCOMPROBANTES VALUES ('AJN ', '   9');"
    "INSERT INTO MA_SUBDIARIOS VALUES ('   9', 'STOCK');"
    "INSERT INTO V_MA_ARTICULOS VALUES ('TORNILLO', '1140100001');"
    "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO, TIPO_REG, "
    "IMPORTE, [DEBE-HABER]) VALUES ('AJN ', '0001', '00000001', 'X', '1140100001', 7, 3, 2026, '   9', 10, 'D');";

class AsientoServidor : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        if (const QString no = testsupport::empresaEnPeerDesdeCero(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        ASSERT_TRUE(data::gBaseDatos().gOpenFlag);
        data::configuracion().gPeriodo = 2026;
        data::configuracion().gUNegocio = QStringLiteral("   1");
        otro->Open(ado::Connection::BuildConnectionString(QStringLiteral("SQLOLEDB"), QStringLiteral("127.0.0.1"),
                                                          QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA"),
                                                          QStringLiteral("EMPRESA"), peer.port()));
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        ScriptedDialogsFixture::TearDown();
    }
    qint64 filas(const QString& tabla) {
        auto rs = otro->Execute(QStringLiteral("SELECT COUNT(*) FROM ") + tabla);
        return rs->Fields()[0].Value().toLongLong();
    }
    QStringList lineasDelPeer(const QString& marca) const {
        QStringList r;
        for (const QString& l : peer.log().split(QLatin1Char('\n')))
            if (l.contains(marca)) r << l;
        return r;
    }

    testsupport::TdsPeer peer{testsupport::opcionesEmpresa(QString::fromLatin1(kTablas))};
    std::shared_ptr<ado::Connection> otro = std::make_shared<ado::Connection>();
};

TEST_F(AsientoServidor, ElAsientoQueEncuentraLaTablaTomadaTerminaConUnSoloAviso) {
    vouchers::ClsCmnCptes c; // made before a company connection: its settings are set here
    c.AsientosXStock = true;
    vouchers::GrillaCpte g;
    g.setCols(117);
    g.setRows(2);
    g.setTextMatrix(1, 0, QStringLiteral("TORNILLO"));
    g.setTextMatrix(1, 8, QStringLiteral("4"));
    g.setTextMatrix(1, 40, QStringLiteral("10"));
    otro->Execute(QStringLiteral("EXEC fake_lock 'MV_ASIENTOS'"));
    const qint64 antes = filas(QStringLiteral("MV_ASIENTOS"));

    QString mot = QStringLiteral("1"), tc = QStringLiteral("AJN"), suc = QStringLiteral("0001"),
            nro = QStringLiteral("00000070"), letra = QStringLiteral("X"), mensaje;
    bool debito = false;
    qint32 sec = 1;
    QString sql;
    {
        ado::Transaction t(data::gBaseDatos().Conexion());
        sql = c.GeneraAsientoStock(g, mot, tc, suc, nro, letra, QStringLiteral("16/03/2026"), debito, 0, 1, sec, &mensaje);
    }
    otro->Execute(QStringLiteral("EXEC fake_unlock"));

    EXPECT_TRUE(sql.trimmed().isEmpty()) << sql.toStdString();
    EXPECT_EQ(mensaje, QStringLiteral("No se pudo numerar el asiento del stock: ") + ado::busyText());
    // The message is the caller's to show: nothing was asked on the way.
    EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().first().prompt.toStdString();
    EXPECT_EQ(lineasDelPeer(QStringLiteral("LOCK WAIT")).size(), 1) << peer.log().right(3000).toStdString();
    EXPECT_EQ(filas(QStringLiteral("MV_ASIENTOS")), antes);
}

// A work order numbered while another workstation holds the orders: the numbering is given up and
// its message says why (a busy database, nothing stored), not only that it was given up.
TEST_F(AsientoServidor, LaNumeracionAbandonadaDiceElMotivo) {
    otro->Execute(QStringLiteral("EXEC fake_lock 'V_MV_CPTE'"));
    QString suc, num, letra, mensaje;
    bool ok = true;
    {
        ado::Transaction t(data::gBaseDatos().Conexion());
        ok = vouchers::ReclamaNroComprobante(QStringLiteral("OT"), suc, num, letra, mensaje);
    }
    otro->Execute(QStringLiteral("EXEC fake_unlock"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(mensaje, QStringLiteral("Se abandonó la numeración del comprobante OT: ") + ado::busyText())
        << peer.log().right(3000).toStdString();
    EXPECT_EQ(lineasDelPeer(QStringLiteral("LOCK WAIT")).size(), 1) << peer.log().right(3000).toStdString();
    EXPECT_EQ(filas(QStringLiteral("V_MV_CTROL_CPTE")), 0);
}

} // namespace asientoservidor
