#pragma once
// The AGENDA page's calendar on the demo company database (made once per run of the suite, copied
// for each test): a calendar control bound to the SQL Server provider through the page's data
// side, logged in as ADMIN, with both clocks on the demo's "today".
#include "calendar/PaginaAgenda.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "support/TestSupport.h"
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <memory>

namespace calendartest {

class DemoAgendaFixture : public testsupport::ScriptedDialogsFixture {
protected:
    static QDate hoy() { return QDate(2026, 3, 5); } // a Thursday
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    QVariant valor(const QString& sql, const QVariantList& params = {});
    // Runs a statement on the company database (a failure fails the test).
    void sqlite(const QString& sql, const QVariantList& params = {});
    // The same on a connection of its own, as another workstation writes.
    void otroPuesto(const QString& sql, const QVariantList& params = {});
    // Writes the widget (drawn off screen) to <name>.png under $AGENDA_SCREENSHOT_DIR, or a
    // temporary folder when it is not set; answers the picture.
    QImage captura(QWidget* w, const QString& nombre);

    QTemporaryDir datos;
    std::unique_ptr<QWidget> ventana;
    calendarcontrol::CalendarControl* calendario = nullptr;
    QComboBox* cbo = nullptr;
    QLabel* caption = nullptr;
    std::unique_ptr<calendar::PaginaAgenda> pagina;

private:
    static QTemporaryDir* s_demo;
    QString m_anterior;
};

} // namespace calendartest
