#pragma once
// A company database on the embedded engine with gBaseDatos opened on it, the business settings
// loaded, the server clock fixed and a few work orders of our own.
#include "data/DB_Dll.h"
#include "schema/Fixtures.h"
#include "support/BaseEmpresa.h"
#include "support/Instantanea.h"

#include <memory>

namespace ordenestest {

class OrdenesFixture : public testsupport::BaseEmpresaFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The company database as files in the data folder instead of in memory: a second connection
    // then locks and waits as another workstation's does. Set before SetUp.
    bool enArchivos = false;

    // A work order "OT" with the complement 0.
    void orden(const QString& ot, bool anulada = false, bool finalizada = false, const QString& cuenta = "1120100001");
    // A task line of the order; answers its ID.
    qint64 tarea(const QString& ot, const QString& idTarea, int horas = 60, const QString& finReal = QString(),
                 int secuencia = 0);
    // A movement row written straight into the table.
    void movimiento(int nro, const QString& ot, const QString& idTarea, const QString& estado,
                    const QString& fecha = "2026-03-01 09:00:00", const QString& obs = QString());

    // The tables the work-order windows write (schedules, orders and their lines, worked hours,
    // state movements, calendar entries, numbering), for a comparison before and after a sequence.
    testsupport::Instantanea foto();
    testsupport::Instantanea::Cambios cambiosDesde(const testsupport::Instantanea& antes);
};

} // namespace ordenestest
