// The program's own timers after an action that waited: another window's save that met another
// workstation's lock for 1.5 s, or a save whose refusal the operator read for 1.5 s. Meanwhile the
// notification poll, the running task's "TAREA INICIADA" sign and a news editor's stopwatch come
// due and are held; once the action is over each runs once and then on its own interval, with the
// kind it has in the program.
#include "ProgramaFixture.h"

#include "news/FrmNovedades.h"
#include "news/PaginaNovedades.h"
#include "support/CerrojoUnRato.h"
#include "support/PreguntaLeida.h"
#include "tasks/CargaTareas.h"
#include "tasks/FrmCargaTareas.h"
#include "tasks/PanelTareas.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

namespace {

class RelojesTrasUnaEspera : public programatest::ProgramaFixture {
protected:
    static news::FrmNovedades* editorNuevo(app::frmMain& w) {
        QList<QWidget*> antes = QApplication::topLevelWidgets();
        news::PaginaDeNovedades(w)->Toolbar3_ButtonClick(QStringLiteral("Nuevo"));
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<news::FrmNovedades*>(t); e && !antes.contains(t)) return e;
        return nullptr;
    }
};

TEST_F(RelojesTrasUnaEspera, LosRelojesDeLasVentanasSiguenTrasUnaGrabacionQueEspero) {
    enum class Espera { Cerrojo, Caja };
    for (const Espera espera : {Espera::Cerrojo, Espera::Caja}) {
        SCOPED_TRACE(espera == Espera::Cerrojo ? "a save that met a lock" : "a refusal read for a while");
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        auto w = abreVentanaPrincipal(app::pagina::Tareas);

        // The poll, on an interval the test can wait for, with its own kind.
        auto* sondeo = w->findChild<QTimer*>(QStringLiteral("TimerNotificacion"));
        ASSERT_NE(sondeo, nullptr);
        ASSERT_EQ(sondeo->timerType(), Qt::CoarseTimer);
        sondeo->start(1000);
        // A running task on the panel: its sign blinks.
        auto* f = w->Tareas().FrmCargaTareas->findChild<tasks::FrmCargaTareas*>();
        ASSERT_NE(f, nullptr);
        f->Modelo().setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("3"));
        tasks::Campo_Valida(f->Modelo(), QStringLiteral("CodigoEstado"));
        ASSERT_TRUE(f->Timer1->isActive()) << "the sign does not blink";
        // A news editor with its stopwatch running, and another one the operator saves.
        w->Pestanas()->setCurrentIndex(app::pagina::Novedades);
        news::FrmNovedades* cronometrado = editorNuevo(*w);
        ASSERT_NE(cronometrado, nullptr);
        cronometrado->TbarTimer_ButtonClick(QStringLiteral("Play"));
        ASSERT_TRUE(cronometrado->Timer1->isActive());
        news::FrmNovedades* otro = editorNuevo(*w);
        ASSERT_NE(otro, nullptr);
        otro->PonTexto(QStringLiteral("Cuenta"), espera == Espera::Cerrojo ? QStringLiteral("1120100002")
                                                                           : QStringLiteral("1120199999"));
        otro->PonTexto(QStringLiteral("Detalle"), QStringLiteral("Pedido de presupuesto"));

        struct Reloj {
            const char* nombre;
            QTimer* t;
            std::vector<qint64> disparos;
        };
        Reloj relojes[] = {{"the notification poll", sondeo, {}},
                           {"the running task's sign", f->Timer1, {}},
                           {"the news editor's stopwatch", cronometrado->Timer1, {}}};
        QElapsedTimer reloj;
        reloj.start();
        for (Reloj& r : relojes) QObject::connect(r.t, &QTimer::timeout, [&r, &reloj] { r.disparos.push_back(reloj.elapsed()); });
        const QString cronometro = cronometrado->lblTimer->text();

        qint64 fin = 0;
        if (espera == Espera::Cerrojo) {
            testsupport::CerrojoUnRato otroPuesto(dbs->company(), std::chrono::milliseconds(1500));
            ASSERT_TRUE(otroPuesto.tomado());
            EXPECT_TRUE(otro->GrabaNovedad());
            fin = reloj.elapsed();
            otroPuesto.suelta();
            EXPECT_GE(fin, 1400) << "the save did not wait for the lock";
        } else {
            auto* lee = new testsupport::PreguntaLeida(QStringLiteral("La cuenta ingresada es inexistente."), 1500);
            auto previas = base::setDialogs(std::unique_ptr<base::Dialogs>(lee));
            EXPECT_FALSE(otro->GrabaNovedad());
            fin = reloj.elapsed();
            const auto leidas = base::setDialogs(std::move(previas));
            EXPECT_EQ(lee->leidas, 1);
        }
        for (const Reloj& r : relojes)
            EXPECT_TRUE(r.disparos.empty()) << r.nombre << " ran inside the action";

        testsupport::BombeaUnRato(1500);
        for (const Reloj& r : relojes) {
            SCOPED_TRACE(r.nombre);
            EXPECT_EQ(r.t->timerType(), Qt::CoarseTimer);
            EXPECT_TRUE(r.t->isActive());
            if (r.disparos.size() < 2) {
                ADD_FAILURE() << "it stopped";
                continue;
            }
            EXPECT_LE(r.disparos[0], fin + 300) << "it did not run once the action was over";
            EXPECT_GE(r.disparos[1] - r.disparos[0], 900) << "it ran again before its interval";
        }
        EXPECT_NE(cronometrado->lblTimer->text(), cronometro) << "the stopwatch stood still";
        cronometrado->close();
        otro->close();
        w.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
