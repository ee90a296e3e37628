// InsertarEventoAgenda in its three forms (run now, a statement of literals for a batch, a
// statement with bound values), case by case: the row it writes, a subject with an apostrophe,
// midnight, a two-digit year, an impossible date.
#include "CalendarFixture.h"
#include "calendar/Rt_Agenda.h"
#include "data/ModScript.h"
#include <gtest/gtest.h>

using namespace calendartest;

namespace {

// Judges the insertion by the row that ends up stored. Each Caso goes through corre, which lets
// Rt_Agenda insert at once, or takes the statement it built and runs it through the script runner
// (Lote) or with its bound values (Parametros). Other tests read an entry back through the
// calendar provider, make an insert fail, replace an order's entry, and check which agenda name
// each origin gets. The tests that write count rows in CalendarEvents, so what is already in that
// table decides their result.
enum class Modo { Ejecuta, Lote, Parametros };

// One input and its expected outcome. When ok is false, inicio stays empty and is not read,
// because the loop moves on once it has checked the refusal.
struct Caso {
    const char* nombre;
    QString asunto, fechaHora, mantenimiento;
    bool ok;
    QString inicio; // StartDateTime and EndDateTime as stored
};

// Dates are read day first: "05/03/2026" is 5 March, stored as 2026-03-05. Missing parts become
// zero, so a date alone gives 00:00:00 and "9:05" gives 09:05:00; the year 26 becomes 2026.
// "05/13/2026" has to be refused, not turned round into 13 May.
const Caso kCasos[] = {
    {"la fila de una orden", QStringLiteral("Consorcio Av. Rivadavia 5400 / 1 (Cambio de compresor)"),
     QStringLiteral("05/03/2026 10:00:00"), QStringLiteral("M-1"), true, QStringLiteral("2026-03-05 10:00:00")},
    {"un apóstrofo en el asunto", QStringLiteral("Panadería D'Angelo (horno 'grande')"), QStringLiteral("5/3/2026 10:00"),
     QString(), true, QStringLiteral("2026-03-05 10:00:00")},
    {"medianoche", QStringLiteral("Vencimiento"), QStringLiteral("05/03/2026"), QString(), true,
     QStringLiteral("2026-03-05 00:00:00")},
    {"año de dos cifras", QStringLiteral("Control"), QStringLiteral("5/3/26 9:05"), QString(), true,
     QStringLiteral("2026-03-05 09:05:00")},
    {"fecha imposible", QStringLiteral("Nunca"), QStringLiteral("31/02/2026 10:00"), QString(), false, QString()},
    {"mes trece", QStringLiteral("Nunca"), QStringLiteral("05/13/2026 10:00"), QString(), false, QString()},
    {"texto sin fecha", QStringLiteral("Nunca"), QStringLiteral("mañana"), QString(), false, QString()},
};

} // namespace

class InsertarEventoAgenda : public CalendarFixture {
protected:
    // Returns the answer of the last step reached: the insertion itself for Ejecuta, a refused
    // build, or the run of the built statement. A caller can therefore compare one bool with
    // Caso::ok in all three modes.
    bool corre(Modo modo, const Caso& c, QString& error) {
        QString sql;
        QVariantList params;
        const bool construye = modo != Modo::Ejecuta;
        // Two arguments select the form: construye asks for the statement without running it, and
        // a non-null list asks for bound values in place of literals.
        const bool ok = Rt_Agenda::InsertarEventoAgenda(
            c.asunto, QStringLiteral("Detalle del cliente"), c.fechaHora, QStringLiteral("QUORVEL"), QStringLiteral("OT"),
            QStringLiteral("000100000001X"), c.mantenimiento, QStringLiteral("1120100001"), construye, sql,
            modo == Modo::Parametros ? &params : nullptr, &error);
        // After a refused date there is no statement to run, and in the run-now form the insertion
        // has already happened.
        if (!ok || !construye) return ok;
        EXPECT_TRUE(sql.endsWith(QStringLiteral(");\r\n")));
        // Holds only if the table was empty before the call, which the test's DELETE ensures.
        EXPECT_EQ(cuenta("CalendarEvents"), 0) << "the build-only form runs nothing";
        if (modo == Modo::Lote) {
            bool fallo = false;
            long nativo = 0;
            return ModGlobal::GActualizarDatoScript({sql}, fallo, nativo);
        }
        return data::gBaseDatos().EjecutaConsultaSQL(sql, params);
    }
};

TEST_F(InsertarEventoAgenda, WritesTheEntryTheCallersExpectInEveryForm) {
    for (Modo modo : {Modo::Ejecuta, Modo::Lote, Modo::Parametros}) {
        for (const Caso& c : kCasos) {
            // The mode prints as its position in the enum: 0 Ejecuta, 1 Lote, 2 Parametros.
            SCOPED_TRACE(std::string(c.nombre) + " / modo " + std::to_string(int(modo)));
            // Without this, the row of the previous case would be counted in the checks for 0 and
            // 1 rows.
            sqlite("DELETE FROM CalendarEvents");
            QString error;
            EXPECT_EQ(corre(modo, c, error), c.ok);
            if (!c.ok) {
                EXPECT_EQ(cuenta("CalendarEvents"), 0);
                // The message must quote the date text exactly as it was passed, in the build-only
                // forms too.
                EXPECT_TRUE(error.contains(c.fechaHora)) << error.toStdString();
                continue;
            }
            ASSERT_EQ(cuenta("CalendarEvents"), 1);
            // Compared in C++ and not inside the WHERE, so the apostrophe in D'Angelo needs no
            // escaping here, and a doubled one left in the column would show.
            EXPECT_EQ(valor("SELECT Subject FROM CalendarEvents").toString(), c.asunto);
            // The whole row is one condition, so a single wrong column gives a count of 0. Both %1
            // marks take the same inicio: the entry ends when it starts.
            EXPECT_EQ(cuenta("CalendarEvents",
                             QStringLiteral(
                                 "NombreAgenda = 'QUORVEL' AND Body = 'Detalle del cliente' AND StartDateTime = '%1' AND "
                                 "EndDateTime = '%1' AND IsReminder = 1 AND ReminderMinutesBeforeStart = 15 AND "
                                 "RecurrenceState = 0 AND BusyStatus = 0 AND Location = '' AND ImportanceLevel = 0 AND "
                                 "LabelID = 0 AND ScheduleID = 0 AND RecurrencePatternID = 0 AND "
                                 "IsRecurrenceExceptionDeleted = 0 AND IsAllDayEvent = 0 AND IsMeeting = 0 AND "
                                 "IsPrivate = 0 AND RemainderSoundFile = '0' AND CustomPropertiesXMLData = '' AND "
                                 "CustomIconsIDs = '' AND TC = 'OT' AND IdComprobante = '000100000001X' AND "
                                 "Cuenta = '1120100001'")
                                 .arg(c.inicio)),
                      1);
            // The column is filled with blanks to 25 characters whatever the input: "M-1" gets 22
            // of them, an empty value 25.
            EXPECT_EQ(valor("SELECT length(Mantenimiento) FROM CalendarEvents").toInt(), 25);
            EXPECT_EQ(valor("SELECT trim(Mantenimiento) FROM CalendarEvents").toString(), c.mantenimiento);
        }
    }
    // Refused dates come back through error alone, with no dialog.
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(InsertarEventoAgenda, TheEntryShowsInItsAgendaThroughTheProvider) {
    QString sql;
    ASSERT_TRUE(Rt_Agenda::InsertarEventoAgenda(
        QStringLiteral("OT 0001"), QString(), QStringLiteral("05/03/2026 10:00:00"), QStringLiteral("QUORVEL"),
        QStringLiteral("OT"), QStringLiteral("000100000001X"), QString(), QStringLiteral("1120100001"), false, sql));
    // The filter names the agenda the entry was filed under; reopening below with ADMIN must hide
    // the same row.
    abreProveedor(QStringLiteral(" and NOMBREAGENDA = 'QUORVEL' "));
    const EventList dia = delDia(QDate(2026, 3, 5));
    ASSERT_EQ(dia.size(), 1);
    EXPECT_EQ(dia[0]->startTime(), dt(2026, 3, 5, 10, 0));
    EXPECT_TRUE(dia[0]->isReminder());
    EXPECT_EQ(calendar::LeeEnlaces(*dia[0]).IdComprobante, QStringLiteral("000100000001X"));
    abreProveedor(QStringLiteral(" and NOMBREAGENDA = 'ADMIN' "));
    EXPECT_TRUE(delDia(QDate(2026, 3, 5)).isEmpty());
}

TEST_F(InsertarEventoAgenda, AFailedInsertIsShownAndAnsweredAsFailure) {
    QString sql;
    // A voucher number longer than its column.
    EXPECT_FALSE(Rt_Agenda::InsertarEventoAgenda(QStringLiteral("x"), QString(), QStringLiteral("05/03/2026 10:00"),
                                                 QStringLiteral("QUORVEL"), QStringLiteral("OT"), QString(20, u'9'),
                                                 QString(), QString(), false, sql));
    EXPECT_EQ(cuenta("CalendarEvents"), 0);
    // Unlike a refused date above, a failure of the insert itself reaches the user as a dialog.
    EXPECT_FALSE(dlg->questions().isEmpty());
}

TEST_F(InsertarEventoAgenda, ReplacingAnOrdersEntryIsOneTransaction) {
    QString sql;
    ASSERT_TRUE(Rt_Agenda::InsertarEventoAgenda(QStringLiteral("vieja"), QString(), QStringLiteral("01/03/2026 10:00"),
                                                QStringLiteral("QUORVEL"), QStringLiteral("OT"),
                                                QStringLiteral("000100000001X"), QString(), QString(), false, sql));
    // Same voucher as "vieja" but in another agenda: it shows that the replacement deletes only
    // within the agenda it is given.
    ASSERT_TRUE(Rt_Agenda::InsertarEventoAgenda(QStringLiteral("propia"), QString(), QStringLiteral("01/03/2026 12:00"),
                                                QStringLiteral("ADMIN"), QStringLiteral("OT"),
                                                QStringLiteral("000100000001X"), QString(), QString(), false, sql));
    EXPECT_TRUE(Rt_Agenda::ReemplazarEventoAgenda(QStringLiteral("nueva"), QString(), QStringLiteral("02/03/2026 10:00"),
                                                  QStringLiteral("QUORVEL"), QStringLiteral("OT"),
                                                  QStringLiteral("000100000001X"), QString(), QString()));
    EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("Subject = 'nueva' AND StartDateTime = '2026-03-02 10:00:00'")), 1);
    EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("Subject = 'vieja'")), 0);
    EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("Subject = 'propia'")), 1);
    // The insert fails (an account longer than its column): the delete is undone with it.
    EXPECT_FALSE(Rt_Agenda::ReemplazarEventoAgenda(QStringLiteral("rota"), QString(), QStringLiteral("03/03/2026 10:00"),
                                                   QStringLiteral("QUORVEL"), QStringLiteral("OT"),
                                                   QStringLiteral("000100000001X"), QString(), QString(40, u'1')));
    // "nueva" can only still be here if its delete was rolled back along with the failed insert.
    EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("Subject = 'nueva'")), 1);
    // A transaction left open would take in the statements that follow on this connection.
    EXPECT_EQ(data::gBaseDatos().gCnn->TransactionLevel(), 0);
    // An impossible date touches nothing.
    QString error;
    EXPECT_FALSE(Rt_Agenda::ReemplazarEventoAgenda(QStringLiteral("rota"), QString(), QStringLiteral("30/02/2026 10:00"),
                                                   QStringLiteral("QUORVEL"), QStringLiteral("OT"),
                                                   QStringLiteral("000100000001X"), QString(), QString(), &error));
    EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("Subject = 'nueva'")), 1);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(InsertarEventoAgenda, EachCallerFilesUnderItsAgenda) {
    // The two values differ from each other and from QUORVEL, so each result below shows which
    // source it came from.
    calendar::gNombreAgenda() = QStringLiteral("MGOMEZ");
    data::gBaseDatos().gUsuario = QStringLiteral("EMPRESA");
    EXPECT_EQ(Rt_Agenda::AgendaPara(Rt_Agenda::Origen::GrabaTarea), QStringLiteral("QUORVEL"));
    EXPECT_EQ(Rt_Agenda::AgendaPara(Rt_Agenda::Origen::CambiarFechas), QStringLiteral("QUORVEL"));
    EXPECT_EQ(Rt_Agenda::AgendaPara(Rt_Agenda::Origen::Cronograma), QStringLiteral("MGOMEZ"));
    EXPECT_EQ(Rt_Agenda::AgendaPara(Rt_Agenda::Origen::ImportacionOT), QStringLiteral("MGOMEZ"));
    EXPECT_EQ(Rt_Agenda::AgendaPara(Rt_Agenda::Origen::Novedad), QStringLiteral("EMPRESA"));
}
