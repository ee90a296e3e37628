#pragma once
// A company database on the embedded engine (in memory) with gBaseDatos opened on it, a calendar
// data provider of the control bound to the program's SQL Server provider, and helpers to look
// at the stored rows.
#include "calendar/AgendaGlobal.h"
#include "calendar/Proveedores.h"
#include "data/DB_Dll.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "schema/Fixtures.h"
#include "support/TestSupport.h"
#include <memory>

namespace calendartest {

using namespace calendarcontrol;

class CalendarFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a new SQL Server provider on the company database with the filter, bound to `control`.
    void abreProveedor(const QString& filtro = QString());
    QVariant valor(const QString& sql, const QVariantList& params = {}) { return dbs->scalar(dbs->company(), sql, params); }
    qint64 cuenta(const QString& tabla, const QString& where = QString()) {
        return dbs->count(dbs->company(), tabla, where);
    }
    void sqlite(const QString& sql, const QVariantList& params = {}) { dbs->exec(dbs->company(), sql, params); }
    // A new event of the control.
    EventPtr evento(const QString& asunto, const QDateTime& inicio, int minutos = 60);
    // The events the control shows on a day (occurrences included), read afresh.
    EventList delDia(const QDate& dia);

    std::unique_ptr<schema::TestDatabases> dbs;
    std::unique_ptr<DataProvider> control;
    std::unique_ptr<calendar::providerSQLServer> proveedor;
};

QDateTime dt(int y, int m, int d, int h = 0, int min = 0);

} // namespace calendartest
