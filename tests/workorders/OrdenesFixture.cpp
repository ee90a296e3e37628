/*
 * Builds the database, session and rows that the work-order tests start from. SetUp opens a fresh
 * company database on the shared connection, and TearDown undoes the global hooks before the base
 * fixture closes down. In between, tests insert orders, lines and movements with direct SQL, then
 * compare table snapshots taken before and after the code under test.
 */
#include "OrdenesFixture.h"

#include "base/Clock.h"
#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/Sesion.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "workorders/ABM_Varios.h"

namespace ordenestest {

void OrdenesFixture::SetUp() {
    BaseEmpresaFixture::SetUp();
    ABM_Varios::setRegistrarLecturaMantenimiento(nullptr);
    base::Clock::setServerNow(QDateTime(QDate(2026, 12, 14), QTime(10, 30, 0)));
    schema::TestDatabases::Options o;
    if (enArchivos) o.storage = schema::TestDatabases::Storage::DataFolder;
    dbs = std::make_unique<schema::TestDatabases>(o);
    // A fatal failure while opening returns from SetUp here, so the configuration is not loaded
    // over a connection that failed to open.
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("JPEREZ")));
    data::CargaConfiguracion();
    data::configuracion().gUNegocio = QStringLiteral("   1");
    // As the start-up does: the look-up list reads on the shared connection.
    inhouse::gConsultaCodigos().setLector(
        [](const QString& sql, const QVariantList& valores) { return data::gBaseDatos().AbreRecordset(sql, valores); });
}

// Tests install selectors that capture their own locals by reference; one left in place would
// dangle in the next test.
void OrdenesFixture::TearDown() {
    inhouse::ConsultaCodigos::setSelector(nullptr);
    inhouse::gConsultaCodigos().setLector(nullptr);
    ABM_Varios::setRegistrarLecturaMantenimiento(nullptr);
    BaseEmpresaFixture::TearDown();
}

// The code is cut by position: "000100000080X" gives branch 0001, number 00000080 and letter X, so
// it needs all 13 characters.
void OrdenesFixture::orden(const QString& ot, bool anulada, bool finalizada, const QString& cta) {
    sqlite("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
           "MATRICULA, IDTECNICO, ANULADA, FINALIZADA, UNEGOCIO) VALUES ('OT', ?, 0, ?, ?, ?, '2026-12-01 08:00:00', ?, "
           "'Consorcio Av. Rivadavia 5400', 'AB-123-CD', '   2', ?, ?, '   1')",
           {ot, ot.left(4), ot.mid(4, 8), ot.right(1), cta, anulada ? 1 : 0, finalizada ? 1 : 0});
}

qint64 OrdenesFixture::tarea(const QString& ot, const QString& idTarea, int horas, const QString& finReal, int secuencia) {
    sqlite("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, DESCRIPCION, "
           "DESCRIPCIONADICIONAL, HORAS, IDTECNICO, IDTECNICO2, USUARIO, FECHAREALFIN) VALUES ('OT', ?, 0, ?, ?, "
           "'TAREA ' || ?, 'detalle', ?, '   1', '   3', 'CRODRIGUEZ', ?)",
           {ot, secuencia, idTarea, idTarea.trimmed(), horas, finReal.isEmpty() ? QVariant() : QVariant(finReal)});
    // The highest ID is the new row's only while IDs grow and nothing else inserts in between.
    return valor("SELECT MAX(ID) FROM V_MV_CPTETAREAS").toLongLong();
}

void OrdenesFixture::movimiento(int nro, const QString& ot, const QString& idTarea, const QString& estado,
                                const QString& fecha, const QString& obs) {
    // The sequence is fixed at 1 while tarea defaults to 0, so a line meant to share it must be
    // given 1.
    sqlite("INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, USUARIO, "
           "OBSERVACIONES, SECUENCIA) VALUES (?, '   1', 'OT', ?, ?, ?, ?, 'ADMIN', ?, 1)",
           {nro, ot, idTarea, estado, fecha, obs.isEmpty() ? QVariant() : QVariant(obs)});
}

// A write to a table absent from this list goes unnoticed by cambiosDesde.
testsupport::Instantanea OrdenesFixture::foto() {
    return testsupport::Instantanea::toma(
        dbs->company(), {"V_MV_CRONOGRAMA", "V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_CPTEINSUMOS", "V_MV_CPTE_OBSERV",
                         "V_MV_CPTEDOC", "V_MV_DIARIOS", "V_MV_STATUS", "CalendarEvents", "V_TA_CPTE", "V_MV_CTROL_CPTE"});
}

testsupport::Instantanea::Cambios OrdenesFixture::cambiosDesde(const testsupport::Instantanea& antes) {
    return antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antes.tablas()));
}

} // namespace ordenestest
