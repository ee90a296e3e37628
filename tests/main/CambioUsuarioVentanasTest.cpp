// "Cambiar Usuario" with windows of the leaving user open beside the main window: each of them
// closes, and none is left for the arriving user to store the other's record from. A window with
// edits not stored asks the leaving user first; "Cancelar" keeps that user, and every window.
#include "ProgramaFixture.h"

#include "app/Frm_LoginV.h"
#include "base/Clock.h"
#include "data/Sesion.h"
#include "news/FrmNovedades.h"
#include "news/PaginaNovedades.h"
#include "support/Instantanea.h"
#include "support/PreguntaLeida.h"
#include "ui/QtDialogs.h"
#include "ui/VentanasAbiertas.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QPointer>
#include <QMessageBox>
#include <QWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace {

class CambioUsuarioVentanas : public programatest::ProgramaFixture {
protected:
    std::unique_ptr<app::frmMain> abre() {
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        return abreVentanaPrincipal(app::pagina::Novedades);
    }
    // The news editors open (shown or not yet deleted).
    static QList<news::FrmNovedades*> editores() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<news::FrmNovedades*> r;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<news::FrmNovedades*>(w)) r << e;
        return r;
    }
    // "Cambiar Usuario" pressed, the user chosen and the password typed in its dialog.
    static void cambiarUsuario(app::frmMain& w, const QString& usuario, const QString& clave) {
        bool elegido = false;
        QTimer reloj;
        reloj.setInterval(0);
        QObject::connect(&reloj, &QTimer::timeout, [&] {
            auto* d = qobject_cast<app::Frm_LoginV*>(QApplication::activeModalWidget());
            if (!d || elegido) return;
            elegido = true;
            const auto items = d->LstUsuarios->findItems(usuario, Qt::MatchFixedString);
            if (!items.isEmpty()) d->LstUsuarios->setCurrentItem(items.first());
            d->txtContrasenia->setText(clave);
            d->CmdAceptar_Click();
            if (d->isVisible()) d->CmdCancelar_Click();
        });
        reloj.start();
        w.BotonCambiarUsuario()->click();
        reloj.stop();
        ASSERT_TRUE(elegido);
        QApplication::processEvents();
    }
};

// ADMIN opens a news record JPEREZ wrote for ADMIN alone (the news page's "Edit"), an order's state
// history and the order list's find window, and MGOMEZ comes to the workstation. Without edits the
// windows just close; with edits ADMIN is asked: "Cancelar" keeps ADMIN and every window as it was,
// "No" drops the edits, "Sí" stores them under ADMIN's name.
// No row is ever stored under MGOMEZ's name.
TEST_F(CambioUsuarioVentanas, CadaVentanaDelUsuarioAnteriorSeCierraPreguntandoPorLosCambios) {
    const QString ahora = base::Clock::workstationNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dbs->exec(dbs->company(),
              QStringLiteral("INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, "
                             "DETALLE, PRIORIDAD, CodigoEstado) VALUES (9902, '   1', ?, 'JPEREZ', 'ADMIN', '1120100001', "
                             "'   1', 'Privada para ADMIN', 2, '   1')"),
              {ahora});
    const QString id =
        dbs->scalar(dbs->company(), QStringLiteral("SELECT ID FROM MV_AGENDANOVEDADES WHERE NUMERO = 9902")).toString();

    struct Caso {
        const char* nombre;
        const char* detalle; // typed over the record's; null: nothing typed
        int respuesta; // to the question about the edits
        bool preguntado;
        const char* usuarioDespues;
        bool editorAbierto;
        const char* guardado; // the record's DETALLE and USUARIO afterwards
    };
    const Caso casos[] = {
        {"sin cambios", nullptr, 0, false, "MGOMEZ", false, "Privada para ADMIN|JPEREZ"},
        {"cancelar", "Revisado por ADMIN", base::vb::Cancel, true, "ADMIN", true, "Privada para ADMIN|JPEREZ"},
        {"no guardar", "Revisado por ADMIN", base::vb::No, true, "MGOMEZ", false, "Privada para ADMIN|JPEREZ"},
        {"guardar", "Revisado por ADMIN", base::vb::Yes, true, "MGOMEZ", false, "Revisado por ADMIN|ADMIN"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        dbs->exec(dbs->company(),
                  QStringLiteral("UPDATE MV_AGENDANOVEDADES SET DETALLE = 'Privada para ADMIN', USUARIO = 'JPEREZ' "
                                 "WHERE ID = ?"),
                  {id});
        auto w = abre();
        news::PaginaNovedades* pagina = news::PaginaDeNovedades(*w);
        ASSERT_NE(pagina, nullptr);
        pagina->cmdEjecutarNov_Click();
        int fila = -1;
        for (int f = 0; f < pagina->Modelo->rowCount(); ++f)
            if (pagina->Modelo->texto(f, pagina->Modelo->columnCount() - 1) == id) fila = f;
        ASSERT_GE(fila, 0);
        pagina->LvwNovedad->setCurrentIndex(pagina->Modelo->index(fila, 0));
        pagina->Toolbar3_ButtonClick(QStringLiteral("Edit"));
        ASSERT_EQ(editores().size(), 1);
        news::FrmNovedades* editor = editores().first();
        ASSERT_EQ(editor->Texto(QStringLiteral("Detalle")), QStringLiteral("Privada para ADMIN"));
        if (c.detalle) editor->PonTexto(QStringLiteral("Detalle"), QString::fromUtf8(c.detalle));
        // Beside it, the state history of an order (the work-order page's menu) and the find
        // window of its list.
        w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
        workorders::PaginaOrdenesTrabajo* ordenes = workorders::PaginaOrdenesDe(*w);
        ordenes->OptOrdenes[2]->setChecked(true);
        ordenes->CargarListV();
        for (int f = 0; f < ordenes->Modelo()->rowCount(); ++f)
            if (!ordenes->Modelo()->Fila(f).cabecera) {
                ordenes->lvwDB->selectRow(f);
                break;
            }
        ordenes->EjecutaAccion(QStringLiteral("HistorialEstados"));
        ordenes->Toolbar1_ButtonClick(QStringLiteral("Buscar"));
        w->Pestanas()->setCurrentIndex(app::pagina::Novedades);
        QApplication::processEvents();
        const QList<QWidget*> abiertas = ui::VentanasAbiertas(w.get());
        ASSERT_EQ(abiertas.size(), 3);

        const auto antes = testsupport::Instantanea::toma(dbs->company(), {"MV_AGENDANOVEDADES"});
        dlg->clear();
        if (c.respuesta) dlg->queueAnswer(c.respuesta);
        cambiarUsuario(*w, QStringLiteral("MGOMEZ"), QStringLiteral("maria"));

        QStringList preguntas;
        for (const auto& q : dlg->questions())
            if (q.title == QLatin1String("Cambiar Usuario")) preguntas << q.prompt;
        EXPECT_EQ(preguntas.size(), c.preguntado ? 1 : 0) << dlg->questions().value(0).prompt.toStdString();
        EXPECT_EQ(data::sesion().gUsuarioSistema, QString::fromUtf8(c.usuarioDespues));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.usuarioDespues));
        EXPECT_EQ(editores().size(), c.editorAbierto ? 1 : 0);
        EXPECT_EQ(ui::VentanasAbiertas(w.get()), c.editorAbierto ? abiertas : QList<QWidget*>());
        if (c.editorAbierto && !editores().isEmpty()) {
            EXPECT_TRUE(editores().first()->isVisible());
            EXPECT_EQ(editores().first()->Texto(QStringLiteral("Detalle")), QString::fromUtf8(c.detalle));
        }
        const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antes.tablas()));
        EXPECT_EQ(d.insertadas("MV_AGENDANOVEDADES") + d.borradas("MV_AGENDANOVEDADES"), 0) << d.texto().toStdString();
        EXPECT_EQ(dbs->scalar(dbs->company(),
                              QStringLiteral("SELECT DETALLE || '|' || USUARIO FROM MV_AGENDANOVEDADES WHERE ID = ?"), {id})
                      .toString(),
                  QString::fromUtf8(c.guardado));
        EXPECT_EQ(dbs->count(dbs->company(), QStringLiteral("MV_AGENDANOVEDADES"), QStringLiteral("USUARIO = 'MGOMEZ'")), 0);
        for (QWidget* v : ui::VentanasAbiertas(w.get())) v->close();
        editores();
    }
}

// ADMIN minimised a news editor with typing, and the click on "Cambiar Usuario" raised the main
// window: the question about the editor's edits, on the real boxes, stands over the editor, which
// comes back to the front for it. "Cancelar" keeps ADMIN and the editor.
TEST_F(CambioUsuarioVentanas, LaVentanaPorLaQueSePreguntaVieneAlFrenteConSuPregunta) {
    auto w = abre();
    news::PaginaDeNovedades(*w)->Toolbar3_ButtonClick(QStringLiteral("Nuevo"));
    ASSERT_EQ(editores().size(), 1);
    news::FrmNovedades* editor = editores().first();
    editor->PonTexto(QStringLiteral("Detalle"), QStringLiteral("Llamar al consorcio"));
    editor->showMinimized();
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    ASSERT_TRUE(editor->isMinimized());

    auto previas = base::setDialogs(std::make_unique<ui::QtDialogs>());
    // The operator's hand looks for the box while the change of user runs (the program's own
    // timers wait while it asks).
    struct Visto {
        bool preguntado = false, minimizado = true, visible = false, fin = false;
        QWindow* sobre = nullptr;
        QString texto;
    };
    auto visto = std::make_shared<Visto>();
    const QPointer<news::FrmNovedades> ed(editor);
    struct Busca {
        std::shared_ptr<Visto> v;
        QPointer<news::FrmNovedades> ed;
        void operator()() const {
            if (v->fin) return;
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !ed) {
                QTimer::singleShot(10, testsupport::ManoDelOperador(), *this);
                return;
            }
            v->fin = v->preguntado = true;
            v->texto = box->text();
            v->sobre = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            v->minimizado = ed->isMinimized();
            v->visible = ed->isVisible();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QLatin1String("Cancelar")) b->click();
        }
    };
    QTimer::singleShot(10, testsupport::ManoDelOperador(), Busca{visto, ed});
    cambiarUsuario(*w, QStringLiteral("MGOMEZ"), QStringLiteral("maria"));
    visto->fin = true;
    base::setDialogs(std::move(previas));
    const bool preguntado = visto->preguntado, minimizado = visto->minimizado, visible = visto->visible;
    QWindow* const sobre = visto->sobre;
    const QString texto = visto->texto;

    ASSERT_TRUE(preguntado);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("La ventana \"Novedades"))) << texto.toStdString();
    EXPECT_FALSE(minimizado);
    EXPECT_TRUE(visible);
    EXPECT_EQ(sobre, editor->windowHandle());
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("ADMIN"));
    ASSERT_EQ(editores().size(), 1);
    EXPECT_EQ(editor->Texto(QStringLiteral("Detalle")), QStringLiteral("Llamar al consorcio"));
    dlg->queueAnswer(base::vb::No);
    editor->close();
    editores();
}

// JPEREZ has a news editor with typing and a notice waiting for him when MGOMEZ comes to the
// workstation. While JPEREZ reads the question about his typing, the notification poll comes due,
// or a notice opens however it does; he answers "No". MGOMEZ is then the user with no window of
// JPEREZ's open, and JPEREZ's notice waits for him; the poll goes on.
TEST_F(CambioUsuarioVentanas, UnAvisoQueLlegaMientrasSePreguntaNoQuedaParaElUsuarioQueLlega) {
    const auto avisosPendientes = [&] {
        return dbs->count(dbs->statistics(), QStringLiteral("MA_NOTIFICACIONES_AGENDA"));
    };
    // The notice waiting for JPEREZ, put back for each case.
    dbs->exec(dbs->statistics(), QStringLiteral("CREATE TABLE AvisosDePrueba AS SELECT * FROM MA_NOTIFICACIONES_AGENDA"));
    for (const bool porElSondeo : {true, false}) {
        SCOPED_TRACE(porElSondeo ? "the poll comes due" : "a notice opens");
        dbs->exec(dbs->statistics(), QStringLiteral("DELETE FROM MA_NOTIFICACIONES_AGENDA"));
        dbs->exec(dbs->statistics(), QStringLiteral("INSERT INTO MA_NOTIFICACIONES_AGENDA SELECT * FROM AvisosDePrueba"));
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=JPEREZ;@Password=juan;"));
        auto w = abreVentanaPrincipal(app::pagina::Novedades);
        ASSERT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("JPEREZ"));
        auto* sondeo = w->findChild<QTimer*>(QStringLiteral("TimerNotificacion"));
        ASSERT_NE(sondeo, nullptr);
        ASSERT_EQ(sondeo->timerType(), Qt::CoarseTimer);
        sondeo->stop(); // it comes due while the question is read, not before
        ASSERT_EQ(avisosPendientes(), 1);
        news::PaginaDeNovedades(*w)->Toolbar3_ButtonClick(QStringLiteral("Nuevo"));
        ASSERT_EQ(editores().size(), 1);
        editores().first()->PonTexto(QStringLiteral("Detalle"), QStringLiteral("Llamar al consorcio"));

        // JPEREZ takes a while over the question.
        auto* preguntas = new testsupport::PreguntaLeida(QStringLiteral("Cambiar Usuario"), porElSondeo ? 1500 : 300);
        auto previas = base::setDialogs(std::unique_ptr<base::Dialogs>(preguntas));
        preguntas->queueAnswer(base::vb::No);
        preguntas->alPreguntar = [&] {
            if (porElSondeo) {
                sondeo->start(300); // the poll's own kind, due while he reads
            } else {
                w->TimerNotificacion_Timer();
                EXPECT_TRUE(w->NotificacionMostrada()) << "the notice did not open";
            }
        };
        int sondeos = 0;
        QObject::connect(sondeo, &QTimer::timeout, [&] { ++sondeos; });
        cambiarUsuario(*w, QStringLiteral("MGOMEZ"), QStringLiteral("maria"));
        const auto leidas = base::setDialogs(std::move(previas));
        EXPECT_EQ(preguntas->leidas, 1);

        EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("MGOMEZ"));
        testsupport::BombeaUnRato(100);
        EXPECT_EQ(ui::VentanasAbiertas(w.get()), QList<QWidget*>()) << "a window of JPEREZ's stays open";
        EXPECT_TRUE(editores().isEmpty());
        if (porElSondeo) {
            EXPECT_EQ(avisosPendientes(), 1) << "JPEREZ's notice was taken during the change";
            // Held during the question, the poll ran once after it, and goes on.
            testsupport::BombeaUnRato(700);
            EXPECT_GE(sondeos, 2) << "the poll stopped";
            EXPECT_TRUE(sondeo->isActive());
        }
        w.reset();
        editores();
    }
}

} // namespace
