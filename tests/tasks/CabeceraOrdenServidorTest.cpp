// The task panel's save of a new line on an existing order, on SQL Server through FreeTDS: another
// workstation changes the order's customer and technician after the panel showed the order; the save
// leaves them as that workstation stored them, and writes the technician once the operator changes it
// in the panel, and the line's state movement names the stored customer. The order's row is read
// under an update lock inside the save.
#include "support/TdsEmpresa.h"
#include "support/TestSupport.h"

#include "base/Clock.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "tasks/CargaTareas.h"
#include "tasks/Grabacion.h"
#include "tasks/PanelTareas.h"

#include <gtest/gtest.h>

namespace cabeceraservidor {

const char* kTablasCabecera =
    "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDCOMPLEMENTO INT, CUENTA NVARCHAR(15), NOMBRE NVARCHAR(60), IDTECNICO NVARCHAR(4), MATRICULA NVARCHAR(20), "
    "SOLICITANTE NVARCHAR(50), ANULADA BIT, FINALIZADA BIT, COMENTARIOS NVARCHAR(200), ALICIVA FLOAT, "
    "IMPORTESERVICIOS FLOAT, IMPORTEINSUMOS FLOAT, IMPORTEOTROSCONCEPTOS FLOAT, IMPORTE_S_IVA FLOAT, NETOGRAVADO FLOAT, "
    "IMPORTEIVA FLOAT, IMPORTE FLOAT);"
    "CREATE TABLE V_MV_CPTETAREAS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDCOMPLEMENTO INT, IDTAREA NVARCHAR(4), DESCRIPCION NVARCHAR(100), HORAS INT, DESCRIPCIONADICIONAL NVARCHAR(4000), "
    "IDTECNICO NVARCHAR(4), IDTECNICO2 NVARCHAR(4), FECHAESTINICIO DATETIME, PRIORIDAD INT, FHPRESENTACION DATETIME, "
    "FHEMISION DATETIME, NROEXP NVARCHAR(20), FHENTREGA DATETIME, VALORHORA_S_IVA FLOAT, USUARIO NVARCHAR(30), "
    "SECUENCIA INT);"
    "CREATE TABLE V_TA_TECNICOS (IDTECNICO NVARCHAR(4), NOMBRE NVARCHAR(40), USUARIOASOCIADO NVARCHAR(30));"
    "CREATE TABLE V_TA_STATUS (CODIGOESTADO NVARCHAR(4), DESCRIPCION NVARCHAR(40), COLOR INT, TIPO NVARCHAR(1), "
    "POSIBLESESTADOPREVIO NVARCHAR(40));"
    "CREATE TABLE V_MV_STATUS (NROMOV INT NOT NULL, UNEGOCIO NVARCHAR(4) NOT NULL, TC NVARCHAR(4) COLLATE RTRIM, "
    "IDCOMPROBANTE NVARCHAR(13), IDTAREA NVARCHAR(4), IDESTADO NVARCHAR(4), FECHAHORA DATETIME, USUARIO NVARCHAR(50), "
    "CUENTA NVARCHAR(15), OBSERVACIONES NVARCHAR(255), SECUENCIA INT, IdTecnico NVARCHAR(4), "
    "PRIMARY KEY (UNEGOCIO, NROMOV));"
    "INSERT INTO V_TA_STATUS VALUES ('   2', 'PENDIENTE', 0, 'P', '');"
    "INSERT INTO V_TA_TECNICOS VALUES ('   1', 'JUAN PEREZ', ''), ('   2', 'CARLOS RODRIGUEZ', ''), "
    "('   6', 'SERGIO MARTINEZ', 'ADMIN');"
    "INSERT INTO V_MV_CPTE VALUES (1, 'OT', '000100000001X', 0, '1120100001', 'CONSORCIO AV. RIVADAVIA 5400', '   1', "
    "'SPLIT-0001', NULL, 0, 0, 'No enfria', 21, 0, 0, 0, 0, 0, 0, 0);";

class CabeceraServidor : public testsupport::EmpresaEnPeerFixture {
protected:
    CabeceraServidor() : EmpresaEnPeerFixture(QString::fromLatin1(kTablasCabecera)) {}
    void SetUp() override {
        abre(QStringLiteral("ADMIN"), QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        p.TecnicoUsuario = QStringLiteral("   6");
    }
    QString cabecera() {
        auto rs = data::gBaseDatos().Conexion()->Execute(
            QStringLiteral("SELECT CUENTA, NOMBRE, IDTECNICO FROM V_MV_CPTE WHERE IDCOMPROBANTE = '000100000001X'"));
        if (!rs || rs->Eof()) return QStringLiteral("(sin orden)");
        return rs->Fields()[0].Value().toString() + QLatin1Char('|') + rs->Fields()[1].Value().toString() +
               QLatin1Char('|') + rs->Fields()[2].Value().toString();
    }
    qint64 lineas() {
        auto rs = data::gBaseDatos().Conexion()->Execute(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTETAREAS"));
        return rs && !rs->Eof() ? rs->Fields()[0].Value().toLongLong() : -1;
    }
    // A new line of task 3 typed on the panel and saved, in a state when one is given.
    void grabaLinea(const QString& descripcion, const QString& estado = QString()) {
        p.setTexto(QStringLiteral("IdTarea"), QStringLiteral("3"));
        if (!estado.isEmpty()) p.setTexto(QStringLiteral("CodigoEstado"), estado);
        p.setTexto(QStringLiteral("Descripcion"), descripcion);
        p.setTexto(QStringLiteral("TiempoEstimado"), QStringLiteral("01:00"));
        p.setTexto(QStringLiteral("FECHA"), QStringLiteral("10/03/2026"));
        bool fallo = true;
        ASSERT_TRUE(tasks::GrabaTarea(p, true, fallo).grabada) << peer.log().right(3000).toStdString();
    }

    tasks::PanelTareas p;
};

TEST_F(CabeceraServidor, ANewLineKeepsAnotherWorkstationsCustomerAndWritesTheTechnicianTheOperatorChanged) {
    // The order typed into the panel: its customer shows.
    p.setTexto(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
    p.setTexto(QStringLiteral("NUMERO"), QStringLiteral("00000001"));
    p.setTexto(QStringLiteral("LETRA"), QStringLiteral("X"));
    p.setTexto(QStringLiteral("IDCOMPLEMENTO"), QStringLiteral("0"));
    tasks::Campo_Valida(p, QStringLiteral("LETRA"));
    ASSERT_EQ(p.texto(QStringLiteral("CUENTA")), "1120100001") << peer.log().right(3000).toStdString();

    ASSERT_TRUE(otro.EjecutaConsultaSQL(QStringLiteral(
        "UPDATE V_MV_CPTE SET CUENTA = '1120100002', NOMBRE = 'SUPERMERCADO LA ESQUINA S.A.', IDTECNICO = '   2' WHERE "
        "IDCOMPROBANTE = '000100000001X'")));
    ASSERT_NO_FATAL_FAILURE(grabaLinea(QStringLiteral("REVISION DEL EQUIPO"), QStringLiteral("2")));
    EXPECT_EQ(lineas(), 1);
    EXPECT_EQ(cabecera(), "1120100002|SUPERMERCADO LA ESQUINA S.A.|   2") << peer.log().right(3000).toStdString();
    // The line's state movement names the order's customer as stored, not the panel's copy.
    auto mov = data::gBaseDatos().Conexion()->Execute(QStringLiteral("SELECT IDESTADO, CUENTA FROM V_MV_STATUS"));
    ASSERT_TRUE(mov && !mov->Eof()) << peer.log().right(3000).toStdString();
    EXPECT_EQ(mov->Fields()[0].Value().toString() + QLatin1Char('|') + mov->Fields()[1].Value().toString(),
              "   2|1120100002");
    EXPECT_TRUE(peer.log().contains(QLatin1String("FROM V_MV_CPTE WITH (UPDLOCK, HOLDLOCK)"), Qt::CaseInsensitive));

    // The technician typed for the next line goes to the order as well; the customer stays.
    p.setTexto(QStringLiteral("IDTecnico"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(grabaLinea(QStringLiteral("CAMBIO DE FILTRO")));
    EXPECT_EQ(lineas(), 2);
    EXPECT_EQ(cabecera(), "1120100002|SUPERMERCADO LA ESQUINA S.A.|   1") << peer.log().right(3000).toStdString();
}

} // namespace cabeceraservidor
