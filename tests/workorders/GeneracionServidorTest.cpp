// A schedule's orders generated on SQL Server, through FreeTDS against the TDS test peer: another
// workstation changes the first occurrence (14/12/2026) after "Aceptar" read the pending ones and
// just before the generation begins its transaction. The occurrence is read again inside that
// transaction, under an update lock, before the order's rows are written, and the order is made
// from what that read found; one that read no longer finds gives no order and no write.
#include "base/Clock.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "support/TdsEmpresa.h"
#include "support/TestSupport.h"
#include "workorders/ModCronogramasOT.h"

#include <gtest/gtest.h>

namespace generacionservidor {

// What the generation reads and writes of the company database: template order 000100000007X with
// two lines and its notes, and the book of work orders (its occurrences are written by each case).
const char* kTablas =
    "CREATE TABLE TA_CONFIGURACION (CLAVE NVARCHAR(50), VALOR NVARCHAR(255), VALORAUX NVARCHAR(255));"
    "CREATE TABLE TA_USUARIOS (NOMBRE NVARCHAR(30), SUCOT NVARCHAR(4), LETOT NVARCHAR(1));"
    "CREATE TABLE V_TA_CPTE (CODIGO NVARCHAR(4), TALONARIO INT, DESCRIPCION NVARCHAR(40), SISTEMA NVARCHAR(20), "
    "UNEGOCIO NVARCHAR(4), LETRAS NVARCHAR(10), EXTERNO INT, Modificanumeracion INT, A_SUC_DEFAULT NVARCHAR(4), "
    "X_SUC_DEFAULT NVARCHAR(4), "
    "X_NRO_DESDE INT, X_NRO_HASTA INT, X_ULTIMO_NRO INT, VenceX DATETIME, FechaHora_Modificacion DATETIME);"
    "CREATE TABLE V_MV_CTROL_CPTE (TC NVARCHAR(4), SUCURSAL NVARCHAR(4), NUMERO NVARCHAR(8), LETRA NVARCHAR(1));"
    "CREATE TABLE MV_ASIENTOS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4), SUCURSAL NVARCHAR(4), NUMERO NVARCHAR(8), "
    "LETRA NVARCHAR(1));"
    "CREATE TABLE V_MV_CRONOGRAMA (ID INTEGER PRIMARY KEY, Cuenta NVARCHAR(15), CodigoMant NVARCHAR(25), "
    "IdComprobante NVARCHAR(13), IdComprobanteOrigen NVARCHAR(13), Frecuencia NVARCHAR(1), CADA INT, "
    "Fecha_Inicio DATETIME, Repeticiones INT, Total_Repeticiones INT, Principal INT);"
    "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDCOMPLEMENTO INT, SUCURSAL NVARCHAR(4), NUMERO NVARCHAR(8), LETRA NVARCHAR(1), CUENTA NVARCHAR(15), "
    "NOMBRE NVARCHAR(60), CODIGOMANT NVARCHAR(25), FECHA DATETIME, FECHAESTINICIO DATETIME, FECHAESTFIN DATETIME, "
    "TCORIGEN NVARCHAR(4), COMPROBANTEORIGEN NVARCHAR(13), USUARIO NVARCHAR(50), ANULADA BIT, FINALIZADA BIT, "
    "COMENTARIOS NVARCHAR(200), ALICIVA FLOAT, IMPORTESERVICIOS FLOAT, IMPORTEINSUMOS FLOAT, "
    "IMPORTEOTROSCONCEPTOS FLOAT, IMPORTE_S_IVA FLOAT, NETOGRAVADO FLOAT, IMPORTEIVA FLOAT, IMPORTE FLOAT);"
    "CREATE TABLE V_MV_CPTETAREAS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDCOMPLEMENTO INT, SECUENCIA INT, IDTAREA NVARCHAR(4), DESCRIPCION NVARCHAR(100), HORAS INT, "
    "VALORHORA_S_IVA FLOAT, FECHAREALFIN DATETIME, IDESTADO NVARCHAR(4), NROFACTURA NVARCHAR(13));"
    "CREATE TABLE V_MV_CPTEINSUMOS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDCOMPLEMENTO INT, CODIGO NVARCHAR(20), CANTIDAD FLOAT, PRECIO FLOAT);"
    "CREATE TABLE V_MV_CPTE_OBSERV (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "TIPO_OBS NVARCHAR(2), OBSERVACION NVARCHAR(255));"
    "CREATE TABLE V_MV_CPTEDOC (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "DOCUMENTO NVARCHAR(255));"
    "CREATE TABLE CalendarEvents (EventID INTEGER PRIMARY KEY, Subject NVARCHAR(255), Location NVARCHAR(255), "
    "Body NVARCHAR(4000), IsMeeting INT, IsPrivate INT, LabelID INT, BusyStatus INT, ImportanceLevel INT, "
    "StartDateTime DATETIME, EndDateTime DATETIME, IsAllDayEvent INT, IsReminder INT, ReminderMinutesBeforeStart INT, "
    "RemainderSoundFile NVARCHAR(255), RecurrenceState INT, RecurrencePatternID INT, IsRecurrenceExceptionDeleted INT, "
    "CustomPropertiesXMLData NVARCHAR(4000), CustomIconsIDs NVARCHAR(4000), ScheduleID INT, TC NVARCHAR(4), "
    "IdComprobante NVARCHAR(13), Mantenimiento NVARCHAR(25), Cuenta NVARCHAR(15), NombreAgenda NVARCHAR(50));"
    "INSERT INTO TA_USUARIOS VALUES ('JPEREZ', '0002', 'X');"
    "INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, LETRAS, EXTERNO, Modificanumeracion, "
    "X_SUC_DEFAULT, X_NRO_DESDE, X_NRO_HASTA, X_ULTIMO_NRO) VALUES ('  OT', 1, 'ORDEN DE TRABAJO', 'PRODUCCIÓN', 'X', 0, "
    "0, '0002', 1, 99999999, 40);"
    "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, CUENTA, NOMBRE, CODIGOMANT, "
    "FECHA, FECHAESTINICIO, ANULADA, FINALIZADA, COMENTARIOS, ALICIVA) VALUES ('OT', '000100000007X', 0, '0001', "
    "'00000007', 'X', '1120100001', 'CONSORCIO AV. RIVADAVIA 5400', 'AUTOELEVADOR 3', '2026-11-14 00:00:00', "
    "'2026-11-14 00:00:00', 0, 0, 'Service mensual', 21);"
    "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, DESCRIPCION, HORAS, "
    "VALORHORA_S_IVA) VALUES ('OT', '000100000007X', 0, 1, '  12', 'CAMBIO DE ACEITE', 1, 10000), "
    "('OT', '000100000007X', 0, 2, '  13', 'CAMBIO DE FILTROS', 2, 15000);"
    "INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, TIPO_OBS, OBSERVACION) VALUES "
    "('OT', '000100000007X', 'OC', 'llevar filtros'), ('OT', '000100000007X', 'OI', 'interna');";

// The branch 0001, number 00000007 and letter X of the template row in kTablas, run together as
// its IDCOMPROBANTE. The test's SQL texts repeat the same literal, so a change here must be made
// there too.
const QString kPlantilla = QStringLiteral("000100000007X");

class GeneracionServidor : public testsupport::EmpresaEnPeerFixture {
protected:
    GeneracionServidor() : EmpresaEnPeerFixture(QString::fromLatin1(kTablas)) {}
    // The moment given is the day of occurrence 1, one day before the limit the test asks for.
    // JPEREZ has a row in TA_USUARIOS whose branch 0002 and letter X match those of the OT
    // numbering book.
    void SetUp() override { abre(QStringLiteral("JPEREZ"), QDateTime(QDate(2026, 12, 14), QTime(10, 30))); }
    // Reads the first column of the first row through the program's own connection, so its
    // statements can reach the peer's log too; the test calls it only before it marks the log's
    // place or after it has copied the piece it judges. No recordset and no row both give an empty
    // text.
    QString valor(const QString& sql) {
        auto rs = data::gBaseDatos().Conexion()->Execute(sql);
        return rs && !rs->Eof() ? rs->Fields()[0].Value().toString() : QString();
    }
};

// The lines of a piece of the peer's log that tell what ran, without the session's address:
// statements, transaction requests (5 begin, 7 commit, 8 rollback) and the other workstation's
// action before the begin.
QStringList sentencias(const QString& log) {
    QStringList r;
    // The log's order is kept, so an index in the result stands for a moment in the run and two
    // indexes can be compared. Each kept line is cut after its first ") ", which leaves STATEMENT,
    // TM request or BEFORE BEGIN at its start, where primera looks.
    for (const QString& l : log.split(QLatin1Char('\n')))
        if (l.contains(QLatin1String(" STATEMENT ")) || l.contains(QLatin1String(" TM request ")) ||
            l.contains(QLatin1String(" BEFORE BEGIN ")))
            r << l.mid(l.indexOf(QLatin1String(") ")) + 2);
    return r;
}

// Gives the index of the first entry from desde on that begins with the text, or -1 when there is
// none. Case is ignored because the SQL is written in both cases, as in "select * from
// v_mv_cronograma" and "UPDATE V_MV_CRONOGRAMA".
qsizetype primera(const QStringList& l, const QString& comienzo, qsizetype desde = 0) {
    for (qsizetype i = desde; i < l.size(); ++i)
        if (l[i].startsWith(comienzo, Qt::CaseInsensitive)) return i;
    return -1;
}

// Occurrence 1 (14/12/2026) changed by another workstation just before the generation's begin, the
// orders generated up to 15/12/2026.
TEST_F(GeneracionServidor, LaOrdenSeHaceConLaRepeticionLeidaBajoBloqueoEnSuTransaccion) {
    struct Caso {
        const char* nombre;
        // The SQL the other workstation runs; it carries its own quotes, which are doubled when it
        // is handed to the peer.
        const char* otro;
        const char* fecha; // the generated order's date; "" none
    } const casos[] = {
        {"moved earlier", "UPDATE V_MV_CRONOGRAMA SET Fecha_Inicio = '20261211 00:00:00' WHERE ID = 1", "2026-12-11"},
        {"moved past the date asked", "UPDATE V_MV_CRONOGRAMA SET Fecha_Inicio = '20261220 00:00:00' WHERE ID = 1", ""},
        {"deleted", "DELETE FROM V_MV_CRONOGRAMA WHERE ID = 1", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The cases share one database, so what an earlier one generated is removed first. The
        // template survives: its COMPROBANTEORIGEN is null and its lines and notes carry its own
        // number. Occurrence 1 falls within the 15/12/2026 limit and occurrence 2, on 14/01/2027,
        // beyond it, so at most one order can come out of a case.
        for (const char* sql :
             {"DELETE FROM V_MV_CPTE WHERE COMPROBANTEORIGEN = '000100000007X'",
              "DELETE FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE <> '000100000007X'",
              "DELETE FROM V_MV_CPTE_OBSERV WHERE IDCOMPROBANTE <> '000100000007X'", "DELETE FROM CalendarEvents",
              "DELETE FROM V_MV_CRONOGRAMA",
              "INSERT INTO V_MV_CRONOGRAMA (ID, Cuenta, CodigoMant, IdComprobante, IdComprobanteOrigen, Frecuencia, CADA, "
              "Fecha_Inicio, Repeticiones, Total_Repeticiones, Principal) VALUES (1, '1120100001', '', '0', "
              "'000100000007X', 'M', 1, '20261214 00:00:00', 3, 1, 0), (2, '1120100001', '', '0', '000100000007X', "
              "'M', 1, '20270114 00:00:00', 3, 2, 0)"})
            ASSERT_NO_FATAL_FAILURE(otroPuesto(QString::fromLatin1(sql)));
        // The reset above does not put the book's last number back, so it is read again for each
        // case instead of being compared with the 40 that kTablas stores.
        const QString ultimo = valor(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE"));
        // The statement travels inside a quoted argument, so '20261211 00:00:00' goes as
        // ''20261211 00:00:00''. It is left with the peer last, after the reset, so that the begin
        // it precedes is the generation's.
        ASSERT_NO_FATAL_FAILURE(otroPuesto(QStringLiteral("EXEC fake_before_begin '%1'")
                                               .arg(QString::fromLatin1(c.otro).replace(u'\'', QStringLiteral("''")))));
        // Everything logged up to here, the reset included, stays out of the piece judged below.
        const qsizetype desde = peer.log().size();
        // Questions left by an earlier case would otherwise fail the check that this generation
        // asked none.
        dlg->clear();

        // Starting at -1 tells a count that was never filled in from a count of zero.
        int generadas = -1, fallidas = -1;
        // True is expected in all three cases: an occurrence that has moved away or gone is no
        // failure of the generation, it just yields zero orders.
        ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(kPlantilla, QStringLiteral("15/12/2026"), &generadas, &fallidas));
        const QStringList s = sentencias(peer.log().mid(desde));
        const std::string traza = s.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().value(0).prompt.toStdString();
        // The first character decides: "" begins with the terminator, which counts as false and
        // gives 0, while "2026-12-11" gives 1.
        EXPECT_EQ(generadas, *c.fecha ? 1 : 0) << traza;

        // The other workstation acted before the begin; the occurrence was read again after it,
        // under an update lock, before anything was written.
        const qsizetype otro = primera(s, QStringLiteral("BEFORE BEGIN"));
        const qsizetype comienzo = primera(s, QStringLiteral("TM request 5"));
        // The hints are part of the text looked for, so a plain read of the occurrence would not
        // match and lectura would stay -1. On SQL Server, UPDLOCK with HOLDLOCK keeps other
        // sessions from changing the row until the transaction ends.
        const qsizetype lectura = primera(
            s, QStringLiteral("STATEMENT select * from v_mv_cronograma WITH (UPDLOCK, HOLDLOCK) where id"), comienzo);
        // Without the other workstation's change the case would prove nothing, so the test stops
        // here.
        ASSERT_GE(otro, 0) << traza;
        ASSERT_GT(comienzo, otro) << traza;
        EXPECT_GT(lectura, comienzo) << traza;
        // Finds the earliest write of any of the three kinds. With an INSERT at 9, an UPDATE at 6
        // and no DELETE, it ends at 6; -1 means nothing was written after the begin.
        qsizetype escritura = -1;
        for (const char* w : {"STATEMENT INSERT", "STATEMENT UPDATE", "STATEMENT DELETE"}) {
            const qsizetype i = primera(s, QString::fromLatin1(w), comienzo);
            if (i >= 0 && (escritura < 0 || i < escritura)) escritura = i;
        }
        const qsizetype confirma = primera(s, QStringLiteral("TM request 7"), comienzo);

        // Looked up by its origin: the reset removed the earlier orders of this template, so a row
        // found now was made by this case.
        const QString nueva = valor(QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE COMPROBANTEORIGEN = "
                                                   "'000100000007X'"));
        if (!*c.fecha) {
            // No order, and nothing written: not even the book's number taken.
            EXPECT_EQ(escritura, -1) << traza;
            // Nor was the transaction committed.
            EXPECT_EQ(confirma, -1) << traza;
            EXPECT_TRUE(nueva.isEmpty()) << nueva.toStdString();
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents")), "0");
            EXPECT_EQ(valor(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE")), ultimo);
            // The checks that follow need a generated order.
            continue;
        }
        EXPECT_GT(escritura, lectura) << traza;
        // The statement that puts the order's number on the occurrence. It must fall between the
        // first write and the commit, so that the order and its mark are stored together;
        // otherwise the occurrence could still look pending with its order already made.
        const qsizetype marca = primera(s, QStringLiteral("STATEMENT UPDATE V_MV_CRONOGRAMA SET IDCOMPROBANTE"), comienzo);
        EXPECT_GT(marca, escritura) << traza;
        EXPECT_GT(confirma, marca) << traza;
        // The order and its calendar entry carry the date that read found.
        auto rs = data::gBaseDatos().Conexion()->Execute(
            QStringLiteral("SELECT FECHA, FECHAESTINICIO FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {nueva});
        ASSERT_TRUE(rs && !rs->Eof()) << traza;
        // Both the day the test opens with and the occurrence's date before the change are
        // 14/12/2026, so 2026-12-11 can only come from the read made after the begin.
        EXPECT_EQ(rs->Fields()[0].Value().toDateTime().toString(QStringLiteral("yyyy-MM-dd")).toStdString(), c.fecha);
        EXPECT_EQ(rs->Fields()[1].Value().toDateTime().toString(QStringLiteral("yyyy-MM-dd")).toStdString(), c.fecha);
        rs = data::gBaseDatos().Conexion()->Execute(
            QStringLiteral("SELECT StartDateTime FROM CalendarEvents WHERE IdComprobante = ?"), {nueva});
        ASSERT_TRUE(rs && !rs->Eof()) << traza;
        // The occurrence is stored at 00:00, yet its calendar entry starts at 10:00 on that day:
        // "2026-12-11 10:00".
        EXPECT_EQ(rs->Fields()[0].Value().toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")).toStdString(),
                  std::string(c.fecha) + " 10:00");
        // The reset stored '0' here, so the new order's number shows that the mark was written to
        // occurrence 1.
        EXPECT_EQ(valor(QStringLiteral("SELECT IdComprobante FROM V_MV_CRONOGRAMA WHERE ID = 1")), nueva);
    }
}

} // namespace generacionservidor
