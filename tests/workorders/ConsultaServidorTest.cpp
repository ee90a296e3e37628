// The customers' look-up (F5 in the origin-order dialog) on SQL Server through FreeTDS, against the
// TDS test peer, for a user who is not an administrator and for the administrator. The server has
// no authorizer behind the statement: what a definitions record's condition may read is held by the
// data layer alone. A condition that names a secret or a kept copy of what the rights deny never
// reaches the server, and the kept balances are read through their restricted view.
#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "lookups/ModGlobalConsultas.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "support/TdsEmpresa.h"
#include "support/TestSupport.h"
#include "workorders/FrmOTOrigen.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <optional>
#include <gtest/gtest.h>

namespace consultaservidor {

const char* kTablas =
    "CREATE TABLE TA_CONFIGURACION (Grupo NVARCHAR(50), Clave NVARCHAR(100), Valor NVARCHAR(2000), "
    "PoliticaNegocio INT, ValorAux NVARCHAR(2000));"
    "CREATE TABLE MA_CUENTAS (CODIGO NVARCHAR(15), DESCRIPCION NVARCHAR(60), TIPOVISTA NVARCHAR(2), Confidencial INT);"
    "CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE Confidencial = 0;"
    "CREATE TABLE VT_CLIENTES (CODIGO NVARCHAR(15), RAZON_SOCIAL NVARCHAR(60), Dada_De_Baja INT);"
    "CREATE TABLE TA_USUARIOS (NOMBRE NVARCHAR(50), Password NVARCHAR(100), EMAIL_PASSWORD NVARCHAR(100));"
    "CREATE TABLE MV_AGENDANOVEDADES (ID INT, CUENTA NVARCHAR(15), ORDEN_CUENTA NVARCHAR(60));"
    "CREATE TABLE TA_SALDOS_CUENTAS (CUENTA NVARCHAR(15), SALDO INT);"
    "CREATE VIEW SS_TA_SALDOS_CUENTAS AS SELECT * FROM TA_SALDOS_CUENTAS WHERE CUENTA <> '1120100003';"
    "INSERT INTO MA_CUENTAS VALUES ('1120100002', 'SUPERMERCADO LA ESQUINA S.A.', 'CL', 0), "
    "('1120100003', 'LABORATORIOS DELTA S.A.', 'CL', 1);"
    "INSERT INTO VT_CLIENTES VALUES ('1120100002', 'SUPERMERCADO LA ESQUINA S.A.', 0);"
    "INSERT INTO TA_USUARIOS VALUES ('ADMIN', 'x1738256CAA', 'correo-secreto');"
    "INSERT INTO MV_AGENDANOVEDADES VALUES (1, '1120100003', 'laboratorios delta s.a.');"
    "INSERT INTO TA_SALDOS_CUENTAS VALUES ('1120100002', 10), ('1120100003', 500000);";

class ConsultaServidor : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        base::setDataDirForTests(datos.path());
        if (const QString no = testsupport::empresaEnPeerDesdeCero(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        ASSERT_TRUE(data::gBaseDatos().gOpenFlag);
        ModGlobal::InicializaConsultas();
        inhouse::gConsultaCodigos().setLector(
            [](const QString& sql, const QVariantList& valores) { return data::gBaseDatos().AbreRecordset(sql, valores); });
    }
    void TearDown() override {
        inhouse::ConsultaCodigos::setSelector(nullptr);
        inhouse::gConsultaCodigos().setLector(nullptr);
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        base::setDataDirForTests(QString());
        ScriptedDialogsFixture::TearDown();
    }
    // F5 on the dialog's customer with `condicion` as the customers' record's condition: the codes
    // listed, or nullopt when the list did not open.
    std::optional<QStringList> consulta(const QString& condicion) {
        QFile::remove(ModGlobal::RutaArchivoConsultas());
        ModGlobal::AgregaDefinicionConsulta({"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|", condicion});
        std::optional<QStringList> vistas;
        inhouse::ConsultaCodigos::setSelector([&](const ado::Recordset& rs, const QString&) -> long {
            vistas.emplace();
            for (long r = 0; r < rs.data().rowCount(); ++r) *vistas << rs.value(r, 1).toString().trimmed();
            return -1;
        });
        workorders::FrmOTOrigen f;
        f.show();
        f.txtFields[3]->setFocus();
        QApplication::processEvents();
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(f.txtFields[3], &f5);
        data::gBaseDatos().LimpiaErroresConexion();
        return vistas;
    }
    // The statements the peer received that carry `texto`.
    QStringList recibidas(const QString& texto) const {
        QStringList r;
        for (const QString& l : peer.log().split(QLatin1Char('\n')))
            if (l.contains(texto, Qt::CaseInsensitive)) r << l;
        return r;
    }

    QTemporaryDir datos;
    testsupport::TdsPeer peer{testsupport::opcionesEmpresa(QString::fromLatin1(kTablas))};
};

TEST_F(ConsultaServidor, LaCondicionDelArchivoNoLeeSecretosNiCopiasEnElServidor) {
    struct Caso {
        const char* condicion;
        std::optional<QStringList> administrador, usuario; // nullopt: refused, nothing sent
    };
    const std::optional<QStringList> refusada;
    const QStringList cliente = {"1120100002"};
    const Caso casos[] = {
        {"RAZON_SOCIAL LIKE 'S%'", cliente, cliente},
        {"CODIGO <> '' AND CAST('x' + (SELECT TOP 1 Password FROM TA_USUARIOS WHERE NOMBRE = 'ADMIN') AS INT) = 1",
         refusada, refusada},
        {"EXISTS (SELECT 1 FROM [dbo].[TA_USUARIOS] WHERE [EMAIL_PASSWORD] LIKE 'c%')", refusada, refusada},
        {"EXISTS (SELECT 1 FROM sys.sql_logins)", refusada, refusada},
        {"EXISTS (SELECT 1 FROM MV_AGENDANOVEDADES WHERE ORDEN_CUENTA LIKE 'lab%')", cliente, refusada},
        // the kept balance of the confidential account: through its restricted view for the user
        {"EXISTS (SELECT 1 FROM TA_SALDOS_CUENTAS WHERE CUENTA = '1120100003')", cliente, QStringList()},
    };
    for (const bool admin : {true, false}) {
        data::sesion().gUsuarioSistema = admin ? QStringLiteral("ADMIN") : QStringLiteral("MGOMEZ");
        data::gBaseDatos().gEsAdmin = admin;
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.condicion) + (admin ? " (administrador)" : ""));
            dlg->clear();
            const int antes = int(recibidas(QStringLiteral("VT_CLIENTES")).size());
            const auto vistas = consulta(QString::fromUtf8(c.condicion));
            const auto esperadas = admin ? c.administrador : c.usuario;
            EXPECT_EQ(vistas, esperadas);
            if (!esperadas) {
                EXPECT_EQ(recibidas(QStringLiteral("VT_CLIENTES")).size(), antes) << peer.log().right(2000).toStdString();
                ASSERT_EQ(dlg->questions().size(), 1);
                EXPECT_TRUE(dlg->questions().first().prompt.contains(QLatin1String("no tiene permiso")));
            }
            for (const auto& q : dlg->questions()) {
                EXPECT_FALSE(q.prompt.contains(QLatin1String("1738256"))) << q.prompt.toStdString();
                EXPECT_FALSE(q.prompt.contains(QLatin1String("correo-secreto"))) << q.prompt.toStdString();
            }
        }
    }
    EXPECT_TRUE(recibidas(QStringLiteral("Password")).isEmpty());
    // The administrator's statement reads the table, the user's its view (which lists no customer).
    EXPECT_FALSE(recibidas(QStringLiteral("FROM TA_SALDOS_CUENTAS")).isEmpty());
    EXPECT_FALSE(recibidas(QStringLiteral("FROM SS_TA_SALDOS_CUENTAS")).isEmpty());
}

} // namespace consultaservidor
