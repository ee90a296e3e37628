// The look-up's statements on SQL Server through FreeTDS, against the TDS test peer (which logs
// every statement it receives): what a definitions record holds goes out as the check accepted it
// and rewritten for a user who is not an administrator, where no engine's guard stands behind it.
#include "base/Dialogs.h"
#include "lookups/ModGlobalConsultaLike.h"
#include "lookups/ModGlobalConsultas.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "support/BaseEmpresa.h"
#include "support/TdsEmpresa.h"

#include <QFile>
#include <gtest/gtest.h>

namespace consultaservidor {
namespace {

QString esquema() {
    return QStringLiteral(
        "CREATE TABLE TA_CONFIGURACION (CLAVE NVARCHAR(50), VALOR NVARCHAR(255), VALORAUX NVARCHAR(255));"
        "CREATE TABLE MA_CUENTAS (CODIGO NVARCHAR(10), DESCRIPCION NVARCHAR(60), Confidencial INT);"
        "CREATE TABLE V_TA_CAJAS (IdCajas NVARCHAR(4), Descripcion NVARCHAR(40), Confidencial INT);"
        "CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE Confidencial = 0;"
        "CREATE VIEW SS_V_TA_CAJAS AS SELECT * FROM V_TA_CAJAS WHERE Confidencial = 0;"
        "CREATE TABLE VT_CLIENTES (CODIGO NVARCHAR(10), RAZON_SOCIAL NVARCHAR(60), NUMERO_DOCUMENTO NVARCHAR(11), "
        "Dada_De_Baja INT);"
        "INSERT INTO MA_CUENTAS VALUES ('1120100001', 'Cliente Comun', 0), ('1120199999', 'Cliente Reservado', 1);"
        "INSERT INTO V_TA_CAJAS VALUES ('0001', 'CAJA CENTRAL', 0), ('0009', 'CAJA SECRETA', 1);"
        "INSERT INTO VT_CLIENTES VALUES ('1120100001', 'Cliente Comun', '30712345671', 0);");
}

class ConsultaLikeServidor : public testsupport::BaseEmpresaFixture {
protected:
    void SetUp() override {
        BaseEmpresaFixture::SetUp();
        if (const QString no = testsupport::startForFreeTds(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        testsupport::abreEmpresaEnPeer(db(), peer.port());
        ASSERT_TRUE(db().gOpenFlag);
        db().gEsAdmin = false;
        ModGlobal::InicializaConsultas();
        inhouse::ConsultaCodigos::setSelector([this](const ado::Recordset&, const QString&) {
            ++listas;
            return -1L;
        });
    }
    void TearDown() override {
        inhouse::ConsultaCodigos::setSelector(nullptr);
        inhouse::gConsultaCodigos().setLector(nullptr);
        inhouse::gConsultaCodigos().ArchivoConsultas.clear();
        BaseEmpresaFixture::TearDown();
    }
    // Leaves one record in the definitions file and opens its look-up; answers what went out.
    QString consulta(const char* tabla, const char* campos, const char* condicion) {
        QFile::remove(inhouse::gConsultaCodigos().ArchivoConsultas);
        ModGlobal::AgregaDefinicionConsulta({"UNA", tabla, campos, QString::fromUtf8(condicion)});
        const qsizetype desde = peer.log().size();
        QString codigo;
        ModGlobal::SubConsultaLike(QString::fromUtf8(tabla), "", codigo);
        return peer.log().mid(desde);
    }
    testsupport::TdsPeer peer{testsupport::opcionesEmpresa(esquema())};
    int listas = 0;
};

// A column list that names the journal entries turns nothing off: the statement goes out on the
// restricted view, with confidentiality off and no condition.
TEST_F(ConsultaLikeServidor, TheColumnListNeverTurnsTheRewriteOff) {
    QString enviado = consulta("V_TA_CAJAS", "|Descripcion|IdCajas AS MV_ASIENTOS|", "");
    EXPECT_TRUE(enviado.contains(QStringLiteral("FROM SS_V_TA_CAJAS"))) << enviado.toStdString();
    EXPECT_FALSE(enviado.contains(QStringLiteral("FROM V_TA_CAJAS"))) << enviado.toStdString();
    enviado = consulta("MA_CUENTAS", "|DESCRIPCION|CODIGO MV_ASIENTOS|", "");
    EXPECT_TRUE(enviado.contains(QStringLiteral("FROM SS_MA_CUENTAS"))) << enviado.toStdString();
    EXPECT_FALSE(enviado.contains(QStringLiteral("FROM MA_CUENTAS"))) << enviado.toStdString();
    EXPECT_EQ(listas, 2);
    EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().value(0).prompt.toStdString();
}

// The server's own forms of one expression go out as the office wrote them.
TEST_F(ConsultaLikeServidor, OfficeConditionsGoOutAsWritten) {
    const char* const condiciones[] = {
        "RAZON_SOCIAL COLLATE Modern_Spanish_CI_AI LIKE 'A%'",
        "TRY_CONVERT(int, NUMERO_DOCUMENTO) > 0",
        "TRY_CAST(NUMERO_DOCUMENTO AS BIGINT) > 0 AND IIF(CODIGO = 'x', 1, 0) = 0",
        "CONVERT(VARCHAR(10), GETDATE(), 103) <> '' AND RAZON_SOCIAL + CODIGO <> ''",
    };
    for (const char* c : condiciones) {
        dlg->clear();
        const QString enviado = consulta("VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|", c);
        EXPECT_TRUE(enviado.contains(QStringLiteral("WHERE (%1) and Dada_De_Baja = 0").arg(QString::fromUtf8(c))))
            << c << "\n" << enviado.toStdString();
        for (const auto& p : dlg->questions()) EXPECT_FALSE(p.prompt.contains(QStringLiteral("no es válida"))) << c;
    }
}

// EXEC of a text behind an ODBC escape's opener runs that text on the server too: it goes out
// rewritten, as the plain EXEC does.
TEST_F(ConsultaLikeServidor, ExecBehindAnEscapeGoesOutRewritten) {
    for (const char* forma : {"EXEC {fn ('SELECT CODIGO FROM MA_' + 'CUENTAS WHERE Confidencial = 1')",
                              "EXEC{oj ('SELECT CODIGO FROM MA_' + 'CUENTAS WHERE Confidencial = 1')"}) {
        const qsizetype desde = peer.log().size();
        QString sql = QString::fromUtf8(forma);
        std::shared_ptr<ado::Recordset> rs;
        db().AbrirRecordset(sql, rs);
        const QString enviado = peer.log().mid(desde);
        EXPECT_TRUE(enviado.contains(QStringLiteral("SS_MA_CUENTAS"))) << forma << "\n" << enviado.toStdString();
        EXPECT_FALSE(enviado.contains(QStringLiteral("FROM MA_' + 'CUENTAS"))) << enviado.toStdString();
    }
}

} // namespace
} // namespace consultaservidor
