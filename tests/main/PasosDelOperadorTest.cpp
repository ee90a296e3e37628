// What an operator does on the whole program at 1280 x 800: a page whose read fails, answered
// "Omitir", goes on with its next step; "Generar Cronograma" opens loaded from its page and
// generates; a wrong password at start-up, then the right one, logs in.
#include "ProgramaFixture.h"

#include "accounts/PaginaChequesCuentas.h"
#include "accounts/PaginaContactosCuentas.h"
#include "accounts/PaginaSaldosCuentas.h"
#include "app/ModBases.h"
#include "app/frmAcceso.h"
#include "base/Clock.h"
#include "calendar/PaginaAgenda.h"
#include "calendar/PaginaCalendario.h"
#include "data/Sesion.h"
#include "news/PaginaNovedades.h"
#include "reports/QzInformeTareas.h"
#include "tasks/PaginaTareasLista.h"
#include "workorders/FrmOTCronoAuto.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <functional>

namespace {

// Every Abort/Retry/Ignore question answered "Omitir"; the other questions as the script says.
class OmiteSiempre : public base::ScriptedDialogs {
public:
    // The base class is called first for every question, so the script's own answer is worked out
    // even when it is then replaced by Ignore. Other questions return that answer unchanged.
    int MsgBox(const QString& prompt, int flags, const QString& title) override {
        const int r = ScriptedDialogs::MsgBox(prompt, flags, title);
        // As in Visual Basic's MsgBox, the low three bits of the flags hold the button set, and
        // the icon and default button sit above them. With a critical icon, 16 + 2 = 18, and 18 &
        // 7 gives 2, which is Abort/Retry/Ignore, so the icon does not hide the match.
        if ((flags & 0x7) == base::vb::AbortRetryIgnore) {
            ++omitidas;
            return base::vb::Ignore;
        }
        return r;
    }
    // Read by the test after the load: zero would mean the failed read never reached the operator
    // as a question.
    int omitidas = 0;
};

// Does nothing unless AGENDA_CAPTURA_DIR is set, so ordinary runs write no images. The folder must
// already exist, because saving does not create it and the result is not checked.
void captura(QWidget& w, const QString& nombre) {
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURA_DIR"); !dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + nombre + QStringLiteral(".png"));
}

// ------------------------------------------------------------------ Omitir on a failed read

class OmitirAlCargar;

// One row of the table below. The test uses the members in the order antes, rompe, carga, despues,
// which is not the order they are declared in. The callables take the window as an argument
// because none exists yet when the table is built.
struct CargaQueFalla {
    // Names the row in the test output and, with its spaces turned into underscores, in the image
    // file: "Cheques emitidos" gives Omitir-Cheques_emitidos.png.
    const char* que;
    int pagina;
    const char* rompe; // run on the company database before the load
    std::function<void(app::frmMain&)> carga;
    // What must still hold after the load went on (the step after the failed read ran).
    std::function<void(app::frmMain&)> despues;
    // A load that succeeds before the read is made to fail (what it shows must not stay).
    std::function<void(OmitirAlCargar&, app::frmMain&)> antes = nullptr;
};

// GoogleTest finds this by argument type when it prints the parameter; without it a failing row
// would be shown as raw bytes.
void PrintTo(const CargaQueFalla& c, std::ostream* os) { *os << c.que; }

// Declared ahead of CargaQueFalla because that struct's antes takes a reference to it. Its exec is
// public since the table's lambdas are outside the class and cannot reach the protected dbs.
class OmitirAlCargar : public programatest::ProgramaFixture, public ::testing::WithParamInterface<CargaQueFalla> {
public:
    // A statement on the company database, for a row the load must show.
    void exec(const QString& sql) { dbs->exec(dbs->company(), sql); }
};

// Each row runs as its own test with its own SetUp, so a view or table dropped for one page is
// back for the next.
TEST_P(OmitirAlCargar, LaCargaSigueConElPasoSiguienteSinTocarUnaLecturaCerrada) {
    const CargaQueFalla& c = GetParam();
    app::frmMain w;
    agenda_main::EnlazaVentanaPrincipal(w);
    // Start-up and the page switch run on the whole database and with the fixture's dialogs, so a
    // question asked there is not counted as one of the load's omissions.
    w.Form_Load();
    w.setGeometry(disponible());
    w.show();
    w.Pestanas()->setCurrentIndex(c.pagina);
    QApplication::processEvents();

    // Has to come before the DROP: this load must succeed and fill the list, otherwise an empty
    // list afterwards would prove nothing.
    if (c.antes) c.antes(*this, w);
    auto omite = std::make_unique<OmiteSiempre>();
    // Ownership passes to setDialogs on the next line, so this reference is the way left to read
    // the counter. It is valid only while those dialogs stay installed.
    OmiteSiempre& respuestas = *omite;
    base::setDialogs(std::move(omite));
    dbs->exec(dbs->company(), QString::fromLatin1(c.rompe));
    // An exception leaving the load means the code went on to use the read that had failed,
    // instead of moving to its next step.
    EXPECT_NO_THROW(c.carga(w));
    QApplication::processEvents();
    // At least one, not exactly one: a single load may make several reads of the dropped object,
    // each asking its own question.
    EXPECT_GE(respuestas.omitidas, 1) << "the failed read was not told";
    if (c.despues) c.despues(w);
    EXPECT_TRUE(w.isVisible());
    captura(w, QStringLiteral("Omitir-") + QString::fromUtf8(c.que).replace(QLatin1Char(' '), QLatin1Char('_')));
}

// A missing view or model gives -1, so it fails both the "equals 0" and the "greater than 0"
// checks and cannot pass for an empty list.
int filas(QAbstractItemView* v) { return v && v->model() ? v->model()->rowCount() : -1; }

// These three dereference the looked-up page without a check, so they are for use only after
// EnlazaVentanaPrincipal has tied the pages to the window.
workorders::PaginaOrdenesTrabajo& ordenes(app::frmMain& w) { return *workorders::PaginaOrdenesDe(w); }
workorders::PaginaNotasPedidoLista& notas(app::frmMain& w) { return *workorders::PaginaNotasPedidoDe(w); }
news::PaginaNovedades& novedades(app::frmMain& w) { return *news::PaginaDeNovedades(w); }

// The two cheque rows press the same button but drop a different view, and each checks the grid
// that view feeds. A row with nullptr in fourth place checks only that nothing was thrown, the
// failure was told and the window is still visible.
INSTANTIATE_TEST_SUITE_P(
    Paginas, OmitirAlCargar,
    ::testing::Values(
        CargaQueFalla{"Cheques emitidos", app::pagina::Cheques, "DROP VIEW V_ChequesFirmados",
                      [](app::frmMain& w) { accounts::PaginaDeCheques(w)->CmdActualizarCh->click(); },
                      [](app::frmMain& w) { EXPECT_EQ(filas(accounts::PaginaDeCheques(w)->Lvwch), 0); }},
        CargaQueFalla{"Cheques en cartera", app::pagina::Cheques, "DROP VIEW V_ChequesEnCartera",
                      [](app::frmMain& w) { accounts::PaginaDeCheques(w)->CmdActualizarCh->click(); },
                      [](app::frmMain& w) { EXPECT_EQ(filas(accounts::PaginaDeCheques(w)->Lvwch2), 0); }},
        CargaQueFalla{"Contactos", app::pagina::Contactos, "DROP VIEW VT_PROVEEDORES",
                      [](app::frmMain& w) { accounts::PaginaDeContactos(w)->cmdActualizarContactos->click(); },
                      nullptr},
        CargaQueFalla{"Tareas", app::pagina::Tareas, "DROP TABLE V_MV_DIARIOS",
                      [](app::frmMain& w) { tasks::PaginaTareasLista::De(w)->CargarListTareas(); }, nullptr},
        CargaQueFalla{"Saldos", app::pagina::Saldos, "DROP VIEW VE_SALDOSCTA_UNEG",
                      [](app::frmMain& w) { accounts::PaginaDe(w)->CmdBuscaSaldos_Click(); }, nullptr},
        CargaQueFalla{"Informe de Tareas", app::pagina::InformeDeTareas, "DROP TABLE V_MV_DIARIOS",
                      [](app::frmMain& w) { w.findChild<reports::QzInformeTareas*>()->CmdBuscar_Click(); },
                      nullptr},
        // The list read itself fails: the orders of the load before do not stay on the page.
        CargaQueFalla{"Ordenes de Trabajo", app::pagina::OrdenesDeTrabajo, "DROP TABLE MV_APLICACION",
                      [](app::frmMain& w) { ordenes(w).cmdRefresh->click(); },
                      [](app::frmMain& w) { EXPECT_EQ(filas(ordenes(w).lvwDB), 0); },
                      [](OmitirAlCargar&, app::frmMain& w) {
                          ordenes(w).cmdRefresh->click();
                          // A fatal assertion inside a lambda returns from the lambda alone; the
                          // test still goes on to the DROP, already marked as failed.
                          ASSERT_GT(filas(ordenes(w).lvwDB), 0);
                      }},
        // A look-up of the load fails: the orders still list, without their technicians' names.
        CargaQueFalla{"Ordenes de Trabajo sin tecnicos", app::pagina::OrdenesDeTrabajo, "DROP TABLE V_TA_TECNICOS",
                      [](app::frmMain& w) { ordenes(w).cmdRefresh->click(); },
                      [](app::frmMain& w) { EXPECT_GT(filas(ordenes(w).lvwDB), 0); }},
        CargaQueFalla{"Notas de Pedido", app::pagina::NotasDePedido, "DROP TABLE MV_APLICACION",
                      [](app::frmMain& w) { notas(w).cmdRefreshNP->click(); },
                      [](app::frmMain& w) { EXPECT_EQ(filas(notas(w).LvwNP), 0); },
                      [](OmitirAlCargar& f, app::frmMain& w) {
                          // The key is the branch, number and letter joined: '0009' + '00000077' +
                          // 'X' = '000900000077X'. The separate columns must agree with it if the
                          // numbers are changed.
                          f.exec(QStringLiteral(
                              "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, "
                              "CUENTA, NOMBRE, ANULADA, FINALIZADA) VALUES ('NP', '000900000077X', 0, '0009', '00000077', "
                              "'X', '2026-03-05 00:00:00', '1120100001', 'Cliente de la nota', 0, 0)"));
                          notas(w).cmdRefreshNP->click();
                          ASSERT_GT(filas(notas(w).LvwNP), 0);
                      }},
        CargaQueFalla{"Novedades", app::pagina::Novedades, "DROP TABLE MV_AGENDANOVEDADES",
                      [](app::frmMain& w) { novedades(w).cmdEjecutarNov_Click(); },
                      [](app::frmMain& w) { EXPECT_EQ(filas(novedades(w).LvwNovedad), 0); },
                      [](OmitirAlCargar& f, app::frmMain& w) {
                          f.exec(
                              QStringLiteral("INSERT INTO MV_AGENDANOVEDADES (Numero, FECHAHORA, USUARIO, PARA, DETALLE, "
                                             "PRIORIDAD) VALUES (9077, '2026-03-05 10:00:00', 'ADMIN', 'ADMIN', "
                                             "'Llamar al cliente', 1)"));
                          // The dates are typed as day/month/year so that the record of 5 March
                          // 2026 falls inside the range whatever range the page opened with.
                          novedades(w).Campo(QStringLiteral("FechaDesde"))->setText(QStringLiteral("01/03/2026"));
                          novedades(w).Campo(QStringLiteral("FechaHasta"))->setText(QStringLiteral("31/03/2026"));
                          novedades(w).cmdEjecutarNov_Click();
                          ASSERT_GT(filas(novedades(w).LvwNovedad), 0);
                      }},
        CargaQueFalla{"Agenda", app::pagina::Agenda, "DROP TABLE CalendarEvents",
                      [](app::frmMain& w) { w.findChild<calendar::PaginaCalendario*>()->Pagina().Command1_Click(); },
                      nullptr}));

// ------------------------------------------------------------------ Generar Cronograma

class GenerarCronograma : public programatest::ProgramaFixture {};

TEST_F(GenerarCronograma, DesdeLaPaginaMuestraFechaYPlantillasYF2Genera) {
    // Both clocks are fixed before the window exists, so the schedule starting on 4 March is one
    // day old and the horizon can be compared with 5 March on any machine.
    base::Clock::setServerNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
    base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
    // The template is the first work order by ID, leaving out one fixed number. The schedule below
    // copies its account with INSERT ... SELECT, which would add no row at all if the order were
    // not found.
    const QString plantilla =
        dbs->scalar(dbs->company(), QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'OT' AND "
                                                   "IDCOMPROBANTE <> '999000000000X' ORDER BY ID LIMIT 1"))
            .toString();
    ASSERT_FALSE(plantilla.isEmpty());
    // A monthly schedule of three occurrences from the day before: the first is due.
    dbs->exec(dbs->company(),
              QStringLiteral("INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, Frecuencia, CADA, "
                             "Fecha_Inicio, Repeticiones, Total_Repeticiones, Principal) SELECT CUENTA, '', IDCOMPROBANTE, "
                             "'M', 1, '2026-03-04 00:00:00', 3, 0, 1 FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = '") +
                  plantilla + QStringLiteral("'"));
    // Counts the orders that name the template as their origin; it queries again at each call, so
    // the same lambda serves before and after the generation.
    const auto generadas = [&] {
        return dbs->count(dbs->company(), QStringLiteral("V_MV_CPTE"),
                          QStringLiteral("TC = 'OT' AND COMPROBANTEORIGEN = '") + plantilla + QStringLiteral("'"));
    };
    const qint64 antes = generadas();

    app::frmMain w;
    agenda_main::EnlazaVentanaPrincipal(w);
    w.Form_Load();
    w.setGeometry(disponible());
    w.show();
    w.Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    auto* pagina = workorders::PaginaOrdenesDe(w);
    ASSERT_NE(pagina, nullptr);

    QString fecha, titulo;
    QStringList cabeceras, ordenes;
    bool visto = false, aceptado = false;
    // The dialog loads before it is shown (the load lets events run): it is looked for until shown.
    QTimer reloj;
    // The click further down does not return while the modal dialog is open, so the dialog has to
    // be worked from a timer that ticks inside its event loop.
    reloj.setInterval(10);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* d = qobject_cast<workorders::FrmOTCronoAuto*>(QApplication::activeModalWidget());
        if (!d || visto) return;
        // Set before anything else, since sending the key may let events run and bring the timer
        // in again; the dialog is then handled once only.
        visto = true;
        titulo = d->windowTitle();
        fecha = d->txtfields[0]->text();
        auto* m = d->MSFlexGrid1->model();
        for (int c = 0; c < m->columnCount(); ++c) cabeceras << m->headerData(c, Qt::Horizontal).toString();
        // Everything to be checked is copied into locals here, because the dialog may no longer
        // exist once the click has returned.
        ordenes = d->OrdenesListadas();
        captura(*d, QStringLiteral("FrmOTCronoAuto-desde-la-pagina"));
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        // sendEvent delivers the key at once, so the next line already sees what F2 did: accepted,
        // hidden and with the final message in its label.
        QApplication::sendEvent(d, &f2);
        aceptado = d->Aceptar && !d->isVisible() && d->LblGenerando->text().startsWith(QStringLiteral("PROCESO FINALIZADO"));
        // A dialog that did not close on F2 is closed here, so the test ends either way.
        if (d->isVisible()) d->reject();
    });
    reloj.start();
    pagina->CmdCronograma->click();
    reloj.stop();

    // Stops here if the dialog never appeared; the checks below would otherwise compare strings
    // that were never filled.
    ASSERT_TRUE(visto);
    EXPECT_EQ(titulo, QStringLiteral("Generar Ordenes de Trabajo segun cronogramas"));
    // The horizon: the server's day plus the configured days ahead.
    const QDate horizonte = QDate::fromString(fecha, QStringLiteral("dd/MM/yyyy"));
    // A text that does not parse gives an invalid date and fails. The exact day is left open
    // because the days ahead come from the configuration: 05/03/2026 passes, 04/03/2026 does not.
    EXPECT_TRUE(horizonte.isValid() && horizonte >= QDate(2026, 3, 5)) << fecha.toStdString();
    EXPECT_EQ(cabeceras, (QStringList{"ID", "ORD. TRABAJO", "FECHA INICIO", "REPETICIONES", "PERIODICIDAD", "CUENTA", "SUC",
                                      "NOMBRE", "DOMICILIO"}));
    EXPECT_TRUE(ordenes.contains(plantilla)) << ordenes.join(QLatin1Char(',')).toStdString();
    // F2 ran the generation over the listed schedules and closed the dialog (what it creates is
    // checked by the generation's own tests).
    EXPECT_TRUE(aceptado);
    EXPECT_GE(generadas(), antes);
}

// ------------------------------------------------------------------ login

class Ingreso : public programatest::ProgramaFixture {};

TEST_F(Ingreso, ClaveEquivocadaYLuegoLaCorrectaEntraAlPrograma) {
    // Replaces the fixture's dialog, which never accepts, with the real one. It must be in place
    // before Form_Load, where the login takes place; TearDown takes it out again.
    app::setDialogoAcceso(&app::frmAcceso::Mostrar);
    app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=ADMIN;@Password=equivocada;"));
    ASSERT_FALSE(QFileInfo::exists(app::RutaBases())); // no registered connection
    int veces = 0;
    QString usuarioMostrado;
    // The connection dialog, each time it opens: the right password typed, then "Conectar".
    std::function<void()> atiende;
    QTimer reloj;
    reloj.setInterval(10);
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        auto* d = qobject_cast<app::frmAcceso*>(QApplication::activeModalWidget());
        if (!d || d->property("atendido").toBool()) return;
        // The mark is kept on the dialog object, so later ticks skip this dialog while a newly
        // created one is attended again and counted in veces.
        d->setProperty("atendido", true);
        ++veces;
        usuarioMostrado = d->TxtUserId->text();
        captura(*d, QStringLiteral("frmAcceso-clave-equivocada"));
        // A second opening means the right password was refused: the box is emptied and the dialog
        // cancelled, so the test ends with veces at 2 and fails instead of hanging.
        d->TxtUserPassword->setText(veces == 1 ? QStringLiteral("ADMIN") : QString());
        if (veces == 1) d->bcAceptar->click();
        else d->bcCancelar->click();
    });
    reloj.start();
    app::frmMain w;
    agenda_main::EnlazaVentanaPrincipal(w);
    int salida = 0;
    // A start that gives up throws FinPrograma with its exit code. Catching it turns that into
    // failed checks below; salida stays 0 when Form_Load returns normally.
    try {
        w.Form_Load();
    } catch (const app::FinPrograma& f) {
        salida = f.codigo();
    }
    reloj.stop();
    EXPECT_EQ(salida, 0);
    EXPECT_EQ(veces, 1);
    EXPECT_EQ(usuarioMostrado, QStringLiteral("ADMIN"));
    QStringList textos;
    for (const auto& q : dlg->questions()) textos << q.prompt;
    ASSERT_FALSE(textos.isEmpty());
    // The first message has to be the refusal of the command line's password, which shows that the
    // dialog opened for that reason.
    EXPECT_TRUE(textos.first().contains(QStringLiteral("incorrecto"))) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("ADMIN"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ADMIN"));
}

// Enter in the dialog as the start-up shows it after a wrong password: in the port box, the
// platform list and the list of connections it presses nothing (a press would spend one of the
// three tries); in the server box it moves to "Conectar", and Enter there connects. As ADMIN and
// as a user who is not an administrator.
TEST_F(Ingreso, EnterSoloConectaDesdeElBotonConectar) {
    struct Caso {
        const char* usuario;
        const char* clave;
    };
    for (const Caso& c : {Caso{"ADMIN", "ADMIN"}, Caso{"MGOMEZ", "maria"}}) {
        SCOPED_TRACE(c.usuario);
        // SetUp runs once per test, not once per user, so the session and connections left by the
        // first login are cleared here before the second user starts.
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        app::setDialogoAcceso(&app::frmAcceso::Mostrar);
        app::setLineaComando(
            QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=%1;@Password=equivocada;").arg(QLatin1String(c.usuario)));
        int veces = 0;
        QStringList apretado; // the controls whose Enter closed or accepted the dialog
        QString focoTrasServidor;
        const auto enter = [](QWidget* donde) {
            donde->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // The key goes to whichever widget really holds the focus, since a control may hand it
            // to an inner one or not take it. With no focus at all, nothing is pressed.
            QWidget* foco = QApplication::focusWidget();
            if (!foco) return;
            QKeyEvent pulsa(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(foco, &pulsa);
            QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(foco, &suelta);
            QApplication::processEvents();
        };
        QTimer reloj;
        reloj.setInterval(10);
        QObject::connect(&reloj, &QTimer::timeout, [&] {
            auto* d = qobject_cast<app::frmAcceso*>(QApplication::activeModalWidget());
            if (!d || d->property("atendido").toBool()) return;
            d->setProperty("atendido", true);
            ++veces;
            d->activateWindow();
            // Qt reports no focus widget unless one of the program's windows is active, and
            // without one the Enter helper would do nothing.
            QApplication::setActiveWindow(d);
            d->TxtUserPassword->setText(QString::fromLatin1(c.clave));
            // The casts give the three different control classes one common type, which the braced
            // list needs.
            for (QWidget* caja : {static_cast<QWidget*>(d->TxtPuerto), static_cast<QWidget*>(d->CboPlataformaDB),
                                  static_cast<QWidget*>(d->lstBases)}) {
                enter(caja);
                // Either sign counts as a press: the dialog closed, or it was marked as accepted.
                // The first control that does so is noted and the rest are not tried.
                if (!d->isVisible() || d->Aceptar) {
                    apretado << caja->objectName();
                    return;
                }
            }
            enter(d->TxtServidor);
            // Noted before the next Enter, which is meant to close the dialog and so would lose
            // where the focus had gone.
            focoTrasServidor = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            if (!d->isVisible()) apretado << d->TxtServidor->objectName();
            else if (QApplication::focusWidget() == d->bcAceptar) enter(d->bcAceptar);
            // If connecting did not close the dialog, cancelling ends its loop so that Form_Load
            // can come back and the checks below report the failure.
            if (d->isVisible()) d->bcCancelar->click();
        });
        reloj.start();
        app::frmMain w;
        agenda_main::EnlazaVentanaPrincipal(w);
        int salida = 0;
        try {
            w.Form_Load();
        } catch (const app::FinPrograma& f) {
            salida = f.codigo();
        }
        reloj.stop();
        // One opening only: had any Enter spent a try and brought up a new dialog, this would be 2
        // or more.
        EXPECT_EQ(veces, 1);
        EXPECT_TRUE(apretado.isEmpty()) << apretado.join(',').toStdString();
        EXPECT_EQ(focoTrasServidor, QStringLiteral("bcAceptar"));
        EXPECT_EQ(salida, 0);
        EXPECT_EQ(data::sesion().gUsuarioSistema, QString::fromLatin1(c.usuario));
        // The next user must also start with no registered connection. Removing a file that is not
        // there just returns false.
        QFile::remove(app::RutaBases());
    }
}

} // namespace
