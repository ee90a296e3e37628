// The bulk actions of the work-order page on three ticked orders while another workstation holds
// the company file's lock: the first wait that ends without the lock ends the action, the operator
// reads one closing message with that cause and how many orders were done, and nothing else is
// asked or stored. With "OTAgendar" an order finished or deleted leaves the calendar.
// The busy wait is the program's own, on the test's clock (the command time-out passes at once).
#include "ListasFixture.h"

#include "base/ScriptedDialogs.h"
#include "calendar/PaginaCalendario.h"
#include "calendar/Rt_Agenda.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "support/EsperaDePrueba.h"
#include "support/Instantanea.h"
#include "support/OtroPuesto.h"
#include "workorders/AccionesOrdenes.h"

#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace workorders;

namespace listastest {
namespace {

using testsupport::EsperaDePrueba;

class AccionesBloqueo : public ListasFixture {
protected:
    void SetUp() override {
        ListasFixture::SetUp();
        archivo = datos.filePath(QStringLiteral("DEMO.db"));
        ASSERT_EQ(sqlite3_open(archivo.toUtf8().constData(), &otro), SQLITE_OK);
    }
    void TearDown() override {
        if (!sqlite3_get_autocommit(otro)) sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(otro);
        ListasFixture::TearDown();
    }
    // The other workstation takes the company file's write lock and keeps it.
    void tomaBloqueo() { ASSERT_EQ(sqlite3_exec(otro, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); }

    // Three pending orders with lines, listed and ticked, each with its visit on the calendar.
    QStringList marcaTres(PaginaOrdenesTrabajo& p) {
        p.ChkAgruparCliente->setChecked(false);
        p.OptOrdenes[2]->setChecked(true);
        p.CargarListV();
        QStringList ids;
        for (int f = 0; f < p.Modelo()->rowCount() && ids.size() < 3; ++f) {
            const QString k = p.Modelo()->Clave(f);
            if (p.Modelo()->Fila(f).cabecera || k.left(4).trimmed() != QLatin1String("OT")) continue;
            const QString id = k.mid(4, 13);
            if (id == QLatin1String("999000000000X")) continue; // the panel's order for new tasks
            if (valor("SELECT COUNT(*) FROM V_MV_CPTE C WHERE C.TC = 'OT' AND C.IDCOMPROBANTE = ? AND C.FINALIZADA = 0 "
                      "AND C.ANULADA = 0 AND NOT EXISTS (SELECT 1 FROM MV_APLICACION A WHERE A.TCO_ORIGEN = 'OT' AND "
                      "A.IDCOMPROBANTE_ORIGEN = C.IDCOMPROBANTE) AND EXISTS (SELECT 1 FROM V_MV_CPTETAREAS T WHERE "
                      "T.TC = 'OT' AND T.IDCOMPROBANTE = C.IDCOMPROBANTE AND T.FECHAREALFIN IS NULL)",
                      {id})
                    .toInt() == 0)
                continue;
            p.Modelo()->setMarcada(f, true);
            ids << id;
        }
        for (const QString& id : ids)
            Rt_Agenda::ReemplazarEntradaOrden(QStringLiteral("Visita"), QString(), QStringLiteral("12/03/2026 10:00"),
                                              QStringLiteral("QUORVEL"), QStringLiteral("OT"), id, QString(), QString());
        return ids;
    }
    int visitas(const QString& id) {
        return valor("SELECT COUNT(*) FROM CalendarEvents WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toInt();
    }
    testsupport::Instantanea foto() { return testsupport::Instantanea::tomaArchivo(archivo, tablas); }

    const QStringList tablas = {"V_MV_CPTE",       "V_MV_CPTETAREAS", "V_MV_DIARIOS",  "V_MV_STATUS",
                                "V_MV_CRONOGRAMA", "V_MV_CPTEDOC",    "CalendarEvents"};
    QString archivo;
    sqlite3* otro = nullptr;
};

// For both writing actions: the lock taken before the action, or by the other workstation right
// after the first order was done. One wait, one closing message with the count, the orders after
// the lock left whole, and the first one (when done) off the calendar.
TEST_F(AccionesBloqueo, ElPrimerTiempoAgotadoTerminaLaAccionConUnSoloMensaje) {
    struct Caso {
        const char* accion;
        bool antesDeEmpezar;
    } casos[] = {{"FinalizarOrden", true}, {"FinalizarOrden", false}, {"EliminarOrdenes", true}, {"EliminarOrdenes", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.accion) + (c.antesDeEmpezar ? " con el bloqueo tomado" : " tras la primera orden"));
        auto w = abre();
        PaginaOrdenesTrabajo& p = ordenes(*w);
        const QStringList ids = marcaTres(p);
        ASSERT_EQ(ids.size(), 3);
        const auto antes = foto();
        dlg->clear();
        dlg->queueAnswer(base::vb::Yes);
        {
            EsperaDePrueba espera;
            if (c.antesDeEmpezar) tomaBloqueo();
            // With the lock taken later, the other workstation takes it just before the second
            // order's transaction begins.
            testsupport::OtroPuesto puesto(
                QStringLiteral("BEGIN"),
                [&] {
                    if (!c.antesDeEmpezar) tomaBloqueo();
                },
                2);
            p.EjecutaAccion(QString::fromLatin1(c.accion));
            EXPECT_EQ(espera.esperas, 1) << "each order waited again";
        }
        if (!sqlite3_get_autocommit(otro)) sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
        QApplication::processEvents();

        const int hechas = c.antesDeEmpezar ? 0 : 1;
        QStringList preguntas;
        for (const auto& q : dlg->questions()) preguntas << q.title + QStringLiteral(": ") + q.prompt;
        ASSERT_EQ(preguntas.size(), 2) << preguntas.join("\n").toStdString();
        const QString cierre = preguntas.at(1);
        EXPECT_TRUE(cierre.contains(QStringLiteral("Proceso interrumpido: la base de datos está ocupada por otro puesto y "
                                                   "se superó el tiempo de espera del bloqueo.")))
            << cierre.toStdString();
        EXPECT_TRUE(cierre.contains(QStringLiteral("Órdenes procesadas: %1 de 3.").arg(hechas))) << cierre.toStdString();
        EXPECT_FALSE(cierre.contains(QStringLiteral("Se canceló"))) << cierre.toStdString();

        // Only the first order changed, when the lock came after it; it left the calendar.
        const auto d = antes.cambiosHasta(foto());
        if (hechas == 0) EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
        for (int i = 0; i < 3; ++i) {
            const bool hecha = i < hechas;
            const QVariant fin = valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {ids[i]});
            if (QLatin1String(c.accion) == QLatin1String("FinalizarOrden")) EXPECT_EQ(fin.toInt(), hecha ? 1 : 0) << i;
            else EXPECT_EQ(fin.isNull(), hecha) << i;
            EXPECT_EQ(visitas(ids[i]), hecha ? 0 : 1) << i;
        }
        // The list was read again, with no order ticked.
        EXPECT_TRUE(p.Modelo()->Marcadas().isEmpty());
        w.reset();
    }
}

// Without another workstation: three ticked orders finished, each one's visit off the calendar.
TEST_F(AccionesBloqueo, LasOrdenesFinalizadasDejanLaAgenda) {
    auto w = abre();
    PaginaOrdenesTrabajo& p = ordenes(*w);
    const QStringList ids = marcaTres(p);
    ASSERT_EQ(ids.size(), 3);
    dlg->queueAnswer(base::vb::Yes);
    p.EjecutaAccion(QStringLiteral("FinalizarOrden"));
    ASSERT_FALSE(mensajes().isEmpty());
    EXPECT_EQ(mensajes().last(), QStringLiteral("Proceso Finalizado"));
    for (const QString& id : ids) {
        EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toInt(), 1);
        EXPECT_EQ(visitas(id), 0) << id.toStdString();
    }
}

// The AGENDA page on screen, showing the group agenda on the visits' day, while the ticked orders
// are finished or deleted from their page: once the action is over the page shows what the table
// holds, none of their visits.
TEST_F(AccionesBloqueo, LaAgendaEnPantallaDejaDeMostrarLasVisitas) {
    for (const char* accion : {"FinalizarOrden", "EliminarOrdenes"}) {
        SCOPED_TRACE(accion);
        auto w = abre();
        PaginaOrdenesTrabajo& p = ordenes(*w);
        const QStringList ids = marcaTres(p);
        ASSERT_EQ(ids.size(), 3);
        calendar::PaginaCalendario agenda;
        agenda.resize(1280, 800);
        agenda.show();
        agenda.Inicia();
        agenda.cboAgendas->setCurrentIndex(0); // "Agenda Grupal"
        agenda.Pagina().Command1_Click();
        calendarcontrol::CalendarControl* cal = agenda.CalendarControl;
        cal->setViewType(calendarcontrol::DayView);
        const QDate dia(2026, 3, 12);
        cal->activeView().showDay(dia);
        QApplication::processEvents();
        // The visits' entries, by their number in the table, among what the page shows.
        QStringList eventos;
        for (const QString& id : ids)
            eventos << valor("SELECT EventID FROM CalendarEvents WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toString();
        auto enPantalla = [&] {
            QStringList r;
            for (int k = 0; k < cal->model().resourceCount(); ++k)
                for (const auto& e : cal->model().events(k, dia))
                    if (eventos.contains(QString::number(e->id()))) r << QString::number(e->id());
            r.removeDuplicates();
            return r;
        };
        ASSERT_EQ(enPantalla().size(), 3);

        dlg->clear();
        dlg->queueAnswer(base::vb::Yes);
        p.EjecutaAccion(QString::fromLatin1(accion));
        QApplication::processEvents();
        for (const QString& id : ids) EXPECT_EQ(visitas(id), 0) << id.toStdString();
        EXPECT_EQ(enPantalla().join(QLatin1Char(' ')).toStdString(), "");
        w.reset();
    }
}

} // namespace
} // namespace listastest
