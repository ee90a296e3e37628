// The number proposed for a new work order on SQL Server, through FreeTDS against the TDS test peer:
// the numbers in use are read from the branch and number on, and the proposal is the one every
// stored order of the type gives.
#include "NumerosEnUso.h"
#include "data/DB_Dll.h"
#include "support/TdsEmpresa.h"
#include "support/TestSupport.h"
#include "vouchers/ModNumeracion.h"

#include <gtest/gtest.h>

namespace numeracionservidor {

// The INSERT names no columns, so its values must follow V_TA_CPTE's column order. It stores one
// book: branch 0001, letter X, range 1 to 99999999, next number 100. The type code is
// right-aligned, '  OT', as in the orders the test inserts.
const char* kTablas =
    "CREATE TABLE TA_CONFIGURACION (CLAVE NVARCHAR(50), VALOR NVARCHAR(255), VALORAUX NVARCHAR(255));"
    "CREATE TABLE TA_USUARIOS (NOMBRE NVARCHAR(30), SUCOT NVARCHAR(4), LETOT NVARCHAR(1));"
    "CREATE TABLE V_TA_CPTE (CODIGO NVARCHAR(4), TALONARIO INT, DESCRIPCION NVARCHAR(40), SISTEMA NVARCHAR(20), "
    "UNEGOCIO NVARCHAR(4), LETRAS NVARCHAR(10), EXTERNO INT, Modificanumeracion INT, X_SUC_DEFAULT NVARCHAR(4), "
    "X_NRO_DESDE INT, X_NRO_HASTA INT, X_ULTIMO_NRO INT, VenceX DATETIME);"
    "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4), IDCOMPROBANTE NVARCHAR(13), IDCOMPLEMENTO INT);"
    "CREATE TABLE V_MV_CTROL_CPTE (TC NVARCHAR(4), SUCURSAL NVARCHAR(4), NUMERO NVARCHAR(8), LETRA NVARCHAR(1));"
    "CREATE TABLE MV_ASIENTOS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4), SUCURSAL NVARCHAR(4), NUMERO NVARCHAR(8), "
    "LETRA NVARCHAR(1), CUENTA NVARCHAR(15), [NUMERO ASIENTO] INT, MES_OPERATIVO INT, PERIODO INT, TIPO_REG NVARCHAR(4), "
    "IMPORTE MONEY, [DEBE-HABER] NVARCHAR(1));"
    "INSERT INTO V_TA_CPTE VALUES ('  OT', 1, 'LIBRO', 'VENTAS', NULL, 'X', 0, 0, '0001', 1, 99999999, 100, NULL);";

class NumeracionServidor : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        // A non-empty text is the reason the company could not be opened on the peer. GTEST_SKIP
        // returns from SetUp with it, so the check below and the test body do not run, though
        // TearDown still does.
        if (const QString no = testsupport::empresaEnPeerDesdeCero(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        ASSERT_TRUE(data::gBaseDatos().gOpenFlag);
    }
    // The global databases, configuration and session are reset here while the peer still exists:
    // as a member, it is destroyed only after TearDown.
    void TearDown() override {
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        ScriptedDialogsFixture::TearDown();
    }
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on.
    void ejecuta(const QString& sql) {
        long n = 0;
        QString s = sql;
        ASSERT_TRUE(data::gBaseDatos().EjecutaConsultaSQL(s, {}, n)) << sql.toStdString();
    }
    testsupport::TdsPeer peer{testsupport::opcionesEmpresa(QString::fromLatin1(kTablas))};
};

TEST_F(NumeracionServidor, TheNumbersInUseAreReadFromTheBranchAndNumberOn) {
    QStringList bajas;
    // Keys are branch, eight digits and letter: n = 7 gives 000100000007X. These 99 orders all lie
    // below the book's next number, 100.
    for (int n = 1; n < 100; ++n) bajas << QStringLiteral("('  OT', '0001%1X', 0)").arg(n, 8, 10, QLatin1Char('0'));
    ejecuta(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO) VALUES ") +
            bajas.join(QLatin1Char(',')));
    for (const auto& c : numerosenuso::kCasos) {
        if (c.soloEmbebido) continue;
        SCOPED_TRACE(c.claves);
        // The base orders hold ids 1 to 99, so this removes just the keys added by the previous
        // case.
        ejecuta(QStringLiteral("DELETE FROM V_MV_CPTE WHERE ID > 99"));
        for (const QString& k : QString::fromLatin1(c.claves).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            ejecuta(
                QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO) VALUES ('  OT', '%1', 0)").arg(k));
        // The type is passed without padding although the rows hold '  OT', and branch, number and
        // letter start empty so that the book supplies them. The final true turns on the check
        // against stored orders.
        QString tc = QStringLiteral("OT"), suc, num, letra;
        bool modifica = false;
        vouchers::Obtener_Nro_Comprobante(tc, suc, num, letra, modifica, true);
        EXPECT_EQ(suc + num + letra, QStringLiteral("0001") + QString::fromLatin1(c.propuesta) + QStringLiteral("X"));
    }
    // The server was asked for the key's range.
    int conRango = 0;
    // Both bounds must appear in the same log line. The log is read once after the loop, so one
    // such statement among all the cases is enough.
    for (const QString& l : peer.log().split(QLatin1Char('\n')))
        if (l.contains(QLatin1String("AS NRO FROM V_MV_CPTE")) && l.contains(QLatin1String("IDCOMPROBANTE >=")) &&
            l.contains(QLatin1String("IDCOMPROBANTE <")))
            ++conRango;
    EXPECT_GT(conRango, 0) << peer.log().toStdString();
}

} // namespace numeracionservidor
