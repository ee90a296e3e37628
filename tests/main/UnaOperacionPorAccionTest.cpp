// One operator action is one operation in every window: each writing action of the dialogs below
// is pressed twice quickly (both presses wait in the queue, as a window system queues a double
// press), and once more with a close of the window queued between the two presses. The tables
// change as one press changes them, the second press runs no statement at all, and the window
// ends answered (hidden).
#include "ProgramaFixture.h"

#include "base/Clock.h"
#include "lookups/FrmCliEventual.h"
#include "platform/ado/sqlite/Extensions.h"
#include "support/Instantanea.h"
#include "workorders/FrmOTCronoAuto.h"
#include "workorders/FrmOTCronograma.h"
#include "workorders/FrmOTOrigen.h"
#include "workorders/frmDescAdicional.h"
#include "workorders/frmTareaAdd.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

using testsupport::Instantanea;

struct Accion {
    const char* nombre;
    QStringList tablas;
    // Makes the window with the operator's data typed, shown.
    std::function<std::unique_ptr<QDialog>(schema::TestDatabases&)> abre;
    // Queues one press of the action (a key or a click), as the window system delivers it.
    std::function<void(QDialog&)> pulsa;
    // What one press leaves in the tables.
    std::function<void(const Instantanea::Cambios&)> comprueba;
    // The start of what one press tells the operator (nothing when null).
    const char* aviso = nullptr;
};

void teclaEnCola(QWidget* destino, int tecla) {
    QCoreApplication::postEvent(destino, new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier));
    QCoreApplication::postEvent(destino, new QKeyEvent(QEvent::KeyRelease, tecla, Qt::NoModifier));
}

QString primeraOrden(schema::TestDatabases& dbs) {
    return dbs.scalar(dbs.company(), QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'OT' AND "
                                                    "IDCOMPROBANTE <> '999000000000X' ORDER BY ID LIMIT 1"))
        .toString();
}

// A monthly schedule of three occurrences on the first order, from the day before: one is due.
void conCronograma(schema::TestDatabases& dbs, const QString& ot) {
    dbs.exec(dbs.company(), QStringLiteral("DELETE FROM V_MV_CRONOGRAMA WHERE IdComprobante = ? OR IdComprobanteOrigen = ?"),
             {ot, ot});
    dbs.exec(dbs.company(),
             QStringLiteral("INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, Frecuencia, CADA, Fecha_Inicio, "
                            "Repeticiones, Total_Repeticiones, Principal) SELECT CUENTA, '', IDCOMPROBANTE, 'M', 1, "
                            "'2026-02-04 00:00:00', 3, 0, 1 FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?"),
             {ot});
}

const QList<Accion>& acciones() {
    static const QList<Accion> lista = {
        {"Cliente Habitual [F2]",
         {"MA_CUENTAS", "MA_CUENTASADIC"},
         [](schema::TestDatabases&) {
             auto f = std::make_unique<lookups::FrmCliEventual>();
             f->esCliente = true;
             f->Campo(QStringLiteral("CONTACTO"))->setText(QStringLiteral("Cliente de doble F2"));
             f->show();
             return std::unique_ptr<QDialog>(std::move(f));
         },
         [](QDialog& d) {
             teclaEnCola(static_cast<lookups::FrmCliEventual&>(d).Campo(QStringLiteral("CONTACTO")), Qt::Key_F2);
         },
         [](const Instantanea::Cambios& c) {
             EXPECT_EQ(c.tablas(), (QStringList{"MA_CUENTAS", "MA_CUENTASADIC"})) << c.texto().toStdString();
             EXPECT_EQ(c.insertadas("MA_CUENTAS"), 1) << c.texto().toStdString();
         }},
        {"Cronograma [F2] Aceptar",
         {"V_MV_CRONOGRAMA", "V_MV_CPTE"},
         [](schema::TestDatabases& dbs) {
             const QString ot = primeraOrden(dbs);
             conCronograma(dbs, ot);
             auto f = std::make_unique<workorders::FrmOTCronograma>();
             f->nroOt = ot;
             f->CargarOT();
             f->show();
             f->TxtFields[0]->setText(QStringLiteral("2"));
             return std::unique_ptr<QDialog>(std::move(f));
         },
         [](QDialog& d) { teclaEnCola(static_cast<workorders::FrmOTCronograma&>(d).TxtFields[0], Qt::Key_F2); },
         [](const Instantanea::Cambios& c) {
             // The master's series changed and its three occurrences written.
             EXPECT_EQ(c.tablas(), QStringList{"V_MV_CRONOGRAMA"}) << c.texto().toStdString();
             EXPECT_EQ(c.cambiadas("V_MV_CRONOGRAMA"), 1) << c.texto().toStdString();
             EXPECT_EQ(c.insertadas("V_MV_CRONOGRAMA"), 3) << c.texto().toStdString();
         }},
        {"Generar Cronograma [F2]",
         {"V_MV_CRONOGRAMA", "V_MV_CPTE", "V_MV_CPTETAREAS", "CalendarEvents"},
         [](schema::TestDatabases& dbs) {
             const QString ot = primeraOrden(dbs);
             conCronograma(dbs, ot);
             dbs.exec(dbs.company(),
                      QStringLiteral("INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, Frecuencia, CADA, "
                                     "Fecha_Inicio, Repeticiones, Total_Repeticiones, IdComprobanteOrigen) SELECT CUENTA, '', "
                                     "'0', 'M', 1, '2026-03-04 00:00:00', 3, 1, IDCOMPROBANTE FROM V_MV_CPTE WHERE "
                                     "TC = 'OT' AND IDCOMPROBANTE = ?"),
                      {ot});
             auto f = std::make_unique<workorders::FrmOTCronoAuto>();
             f->Form_Load();
             f->show();
             return std::unique_ptr<QDialog>(std::move(f));
         },
         [](QDialog& d) { teclaEnCola(static_cast<workorders::FrmOTCronoAuto&>(d).txtfields[0], Qt::Key_F2); },
         [](const Instantanea::Cambios& c) {
             EXPECT_EQ(c.insertadas("V_MV_CPTE"), 1) << c.texto().toStdString();
         },
         "PROCESO FINALIZADO"},
        {"Descripción adicional Aceptar",
         {"V_MV_CPTETAREAS"},
         [](schema::TestDatabases& dbs) {
             auto f = std::make_unique<frmDescAdicional>();
             f->Tabla = QStringLiteral("V_MV_CpteTareas");
             f->ID = dbs.scalar(dbs.company(), QStringLiteral("SELECT MIN(ID) FROM V_MV_CPTETAREAS")).toString();
             f->show();
             static int vez = 0;
             f->txtAdic->setPlainText(QStringLiteral("Texto del doble clic %1").arg(++vez));
             return std::unique_ptr<QDialog>(std::move(f));
         },
         [](QDialog& d) {
             QMetaObject::invokeMethod(static_cast<frmDescAdicional&>(d).cmdAceptar, "click", Qt::QueuedConnection);
         },
         [](const Instantanea::Cambios& c) {
             EXPECT_EQ(c.cambiadas("V_MV_CPTETAREAS"), 1) << c.texto().toStdString();
         }},
        {"Tareas de la orden [F2] Grabar",
         {"V_MV_CPTETAREAS"},
         [](schema::TestDatabases& dbs) {
             const QString ot = primeraOrden(dbs);
             auto f = std::make_unique<frmTareaAdd>();
             f->PonTexto("SUCURSAL", ot.left(4));
             f->PonTexto("NUMERO", ot.mid(4, 8));
             f->PonTexto("LETRA", ot.right(1));
             f->PonTexto("IDCOMPLEMENTO", "0");
             f->TxtFields_KeyDown(2, 13, 0);
             f->PonTexto("IDTecnico", "1");
             f->TxtFields_KeyDown(f->Indice("IDTecnico"), 13, 0);
             f->PonTexto("IdTarea", "3");
             f->TxtFields_KeyDown(f->Indice("IdTarea"), 13, 0);
             f->PonTexto("TiempoEstimado", "01:30");
             f->show();
             return std::unique_ptr<QDialog>(std::move(f));
         },
         [](QDialog& d) { teclaEnCola(static_cast<frmTareaAdd&>(d).Campo("TiempoEstimado"), Qt::Key_F2); },
         [](const Instantanea::Cambios& c) {
             EXPECT_EQ(c.tablas(), QStringList{"V_MV_CPTETAREAS"}) << c.texto().toStdString();
             EXPECT_EQ(c.insertadas("V_MV_CPTETAREAS"), 1) << c.texto().toStdString();
         }},
        {"Orden de Trabajo Origen [F2]",
         {"V_MV_CRONOGRAMA"},
         [](schema::TestDatabases& dbs) {
             const QString ot = primeraOrden(dbs);
             conCronograma(dbs, ot);
             dbs.exec(dbs.company(), QStringLiteral("UPDATE V_MV_CRONOGRAMA SET Principal = 0 WHERE IdComprobante = ?"), {ot});
             auto f = std::make_unique<workorders::FrmOTOrigen>();
             f->txtFields[0]->setText(ot.left(4));
             f->txtFields[1]->setText(ot.mid(4, 8));
             f->txtFields[2]->setText(ot.mid(12));
             f->txtFields[3]->setText(dbs.scalar(dbs.company(), QStringLiteral("SELECT CUENTA FROM V_MV_CPTE WHERE "
                                                                               "TC = 'OT' AND IDCOMPROBANTE = ?"),
                                                 {ot})
                                          .toString());
             f->show();
             return std::unique_ptr<QDialog>(std::move(f));
         },
         [](QDialog& d) { teclaEnCola(static_cast<workorders::FrmOTOrigen&>(d).txtFields[3], Qt::Key_F2); },
         [](const Instantanea::Cambios& c) {
             // The origin's schedule made principal.
             EXPECT_EQ(c.tablas(), QStringList{"V_MV_CRONOGRAMA"}) << c.texto().toStdString();
             EXPECT_EQ(c.cambiadas("V_MV_CRONOGRAMA"), 1) << c.texto().toStdString();
         }},
    };
    return lista;
}

// The second press: once the test's mark is passed, each key or queued click delivered to a
// widget is delivered inside a bracket, and what runs inside it is that press's doing. Work of the
// first press's own (deferred to after its operation) and the window system's events that come
// meanwhile (the main window activated again once the dialog hides, which shows the server's
// date) are not the second press's, whatever the screen's size makes of them.
class SegundaPulsacion : public QObject {
public:
    bool armada = false;
    bool dentro = false;

protected:
    bool eventFilter(QObject* destino, QEvent* evento) override {
        if (!armada || dentro || !destino->isWidgetType()) return false;
        const QEvent::Type t = evento->type();
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::MetaCall) return false;
        dentro = true;
        QCoreApplication::sendEvent(destino, evento);
        dentro = false;
        return true;
    }
};

class UnaOperacionPorAccion : public programatest::ProgramaFixture {
protected:
    static int traza(unsigned, void* yo, void* st, void*) {
        auto* self = static_cast<UnaOperacionPorAccion*>(yo);
        if (!self->segunda.dentro) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        if (sql) self->sentenciasDeLaSegunda << QString::fromUtf8(sql);
        return 0;
    }
    SegundaPulsacion segunda;
    QStringList sentenciasDeLaSegunda;
};

TEST_F(UnaOperacionPorAccion, UnaSegundaPulsacionEnColaNoHaceNada) {
    base::Clock::setServerNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
    base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
    app::frmMain w;
    agenda_main::EnlazaVentanaPrincipal(w);
    w.Form_Load();
    w.setGeometry(disponible());
    w.show();
    // The main window's own timers run by the wall clock: none may come due inside the presses.
    for (QTimer* t : w.findChildren<QTimer*>()) t->stop();
    sqlite3* programa = ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion());
    ASSERT_NE(programa, nullptr);
    for (const bool conCierre : {false, true}) {
        for (const Accion& a : acciones()) {
            SCOPED_TRACE(std::string(a.nombre) + (conCierre ? ", closed between the presses" : ""));
            dlg->clear();
            std::unique_ptr<QDialog> d = a.abre(*dbs);
            const Instantanea antes = Instantanea::toma(dbs->company(), a.tablas);
            segunda.armada = false;
            sentenciasDeLaSegunda.clear();
            qApp->installEventFilter(&segunda);
            sqlite3_trace_v2(programa, SQLITE_TRACE_STMT, &UnaOperacionPorAccion::traza, this);
            a.pulsa(*d);
            if (conCierre) QMetaObject::invokeMethod(d.get(), "close", Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                testsupport::ManoDelOperador(), [this] { segunda.armada = true; }, Qt::QueuedConnection);
            a.pulsa(*d);
            QApplication::processEvents();
            QApplication::processEvents();
            sqlite3_trace_v2(programa, 0, nullptr, nullptr);
            qApp->removeEventFilter(&segunda);
            EXPECT_TRUE(segunda.armada);
            EXPECT_FALSE(d->isVisible());
            EXPECT_TRUE(sentenciasDeLaSegunda.isEmpty())
                << "the second press ran: " << sentenciasDeLaSegunda.join(QStringLiteral("\n")).toStdString();
            a.comprueba(antes.cambiosHasta(Instantanea::toma(dbs->company(), a.tablas)));
            QStringList dichos;
            for (const auto& q : dlg->questions()) dichos << q.prompt;
            if (a.aviso) {
                ASSERT_EQ(dichos.size(), 1) << dichos.join(QStringLiteral("\n")).toStdString();
                EXPECT_TRUE(dichos[0].startsWith(QString::fromUtf8(a.aviso))) << dichos[0].toStdString();
            } else {
                EXPECT_TRUE(dichos.isEmpty()) << dichos.join(QStringLiteral("\n")).toStdString();
            }
        }
    }
}

} // namespace
