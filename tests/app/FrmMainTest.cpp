// The main window built offscreen on the test company: pages and rights per user, presence mark,
// the notification poll, the page switch, shutdown and the restore at the next start.
#include "AppFixture.h"
#include "app/Aspecto.h"
#include "app/Frm_LoginV.h"
#include "app/frmMain.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/inhouse/ArchivoIni.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "data/ModFechas.h"
#include "ui/FhOcx.h"
#include "ui/FrmNotificacionAgenda.h"
#include <QKeyEvent>
#include <QPointer>
#include <QApplication>
#include <QSettings>
#include <QDir>
#include <QFile>
#include "support/FallasArchivo.h"
#include "support/OtroPuesto.h"
#include "schema/Procedures.h"
#include "base/Clock.h"
#include "platform/ado/sqlite/Extensions.h"
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Opens the application's main window for a chosen user, drives its pages, timers and dialogs by
// direct calls, and checks both the widgets and the rows and files left behind. A test gets its
// window from abre or from the same steps spelled out: command line first, then the window, then
// Form_Load. The connections and the session are process-wide, so a test that starts a window a
// second time resets them before it does. Form_Unload closes the cycle by saving settings and
// clearing the presence mark. What the operator is told is collected in dlg, which tests clear
// just before the step they measure.
class FrmMainTest : public AppFixture {
protected:
    // The user and password reach the window only through the command line, because neither the
    // constructor nor Form_Load takes a parameter; it therefore has to be set first. The caller
    // owns the window, and a test that needs the work of a shutdown calls Form_Unload itself.
    std::unique_ptr<app::frmMain> abre(const QString& usuario, const QString& clave) {
        app::setLineaComando(parametros(usuario, clave));
        auto w = std::make_unique<app::frmMain>();
        w->Form_Load();
        return w;
    }
    // The position in the list is the page index, so an expected list reads in tab order from
    // Ordenes de Trabajo (0) to AGENDA (8). The 9 has to follow the number of tabs: a further page
    // would go unchecked here.
    QList<bool> visibles(const app::frmMain& w) const {
        QList<bool> r;
        for (int i = 0; i < 9; ++i) r << w.PaginaVisible(i);
        return r;
    }
    // The workstation's INI file, written once and then left without write permission: its bytes
    // before, which whatever could not be saved must leave as they were.
    QByteArray iniSinPermiso(QString& ini) const {
        // The path asked for is the one writes go to, and the write of an unrelated section makes
        // sure that a file exists there before its bytes are read and its permissions changed.
        ini = inhouse::ArchivoIni::RutaEscritura(QStringLiteral("KV000lm.INI"));
        EXPECT_TRUE(inhouse::gIni().GrabaIni(QStringLiteral("KV000lm.INI"), QStringLiteral("Otra"), QStringLiteral("A"),
                                             QStringLiteral("1")));
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray antes = f.readAll();
        // Reading stays allowed, so the test can compare the bytes later. Callers have to give the
        // write permission back before they finish.
        EXPECT_TRUE(QFile::setPermissions(ini, QFileDevice::ReadOwner));
        return antes;
    }
    // Reads the mark from the table, not from the window. The name is pasted into the SQL text, so
    // pass only plain names without quotes. A user who does not exist also gives 0, since an empty
    // value converts to 0.
    qint64 enLinea(const QString& usuario) const {
        return valor(QStringLiteral("SELECT ONLINE FROM TA_USUARIOS WHERE NOMBRE = '") + usuario + QStringLiteral("'"))
            .toLongLong();
    }
};

} // namespace

TEST_F(FrmMainTest, AdministratorSeesEveryPageButOrderNotes) {
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    // A wrong count stops the test, because the loop below takes tabs and captions by the indexes
    // 0 to 8.
    ASSERT_EQ(w->Pestanas()->count(), 9);
    const QStringList captions = app::CaptionsPaginas();
    EXPECT_EQ(captions, (QStringList{"Ordenes de Trabajo", "Cheques", "Contactos", "Informe de Tareas", "Notas de Pedido",
                                     "Tareas", "Novedades", "Saldos", "AGENDA"}));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(w->Pestanas()->tabText(i), captions.at(i));
    // Only index 4, Notas de Pedido, is hidden. Its tab still counts among the nine, so the pages
    // after it keep their indexes.
    EXPECT_EQ(visibles(*w), (QList<bool>{true, true, true, true, false, true, true, true, true}));
    EXPECT_EQ(w->Pestanas()->currentIndex(), app::pagina::OrdenesDeTrabajo);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ADMIN"));
    EXPECT_EQ(w->BarraDeEstado()->Panel("SERVER")->text(), QStringLiteral("Srv: sqlite"));
    EXPECT_EQ(w->BarraDeEstado()->Panel("BASEDEDATOS")->text(), QStringLiteral("Db: EMPRESA"));
    EXPECT_EQ(w->BarraDeEstado()->Panel("USUARIO")->text(), QStringLiteral("Uid: ADMIN"));
    // The panel shows the box number, a blank and then more text. Comparing with "1 " and not with
    // "1" tells box 1 from box 10.
    EXPECT_TRUE(w->BarraDeEstado()->Panel("CAJA")->text().startsWith(QStringLiteral("1 ")));
    EXPECT_TRUE(w->BarraDeEstado()->Panel("VERSION")->text().startsWith(QStringLiteral("V.")));
    // Both balance reports are allowed; "Clientes" ends up chosen.
    EXPECT_TRUE(w->Saldos().OptClientes[0]->isEnabled());
    EXPECT_TRUE(w->Saldos().OptClientes[1]->isEnabled());
    EXPECT_TRUE(w->Saldos().OptClientes[0]->isChecked());
    EXPECT_EQ(enLinea(QStringLiteral("ADMIN")), 1);
    // Technician ids are padded with blanks, as the '   1' in the notification rows below, so they
    // are compared trimmed.
    EXPECT_EQ(w->IdTecnicoUsuario.trimmed(), QStringLiteral("6"));
    EXPECT_EQ(w->Agenda().lblCaption->text(), QStringLiteral("Agenda de EMPRESA"));
    EXPECT_GE(w->Saldos().cmbUnegocio->count(), 2);
    EXPECT_EQ(w->Saldos().cmbUnegocio->itemText(0), QStringLiteral("Todas"));
    // The text of a unit carries its code in the last ten characters; cutting them off and
    // trimming leaves "1" for the first unit. Entry 0, "Todas", stands before the units.
    EXPECT_EQ(w->Saldos().cmbUnegocio->itemText(1).right(10).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(w->Ordenes().TxtTop->text(), QStringLiteral("500"));
    // The office hours get their defaults when blank.
    EXPECT_FALSE(valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'HORARIOATENCIONDESDE'"))
                     .toString()
                     .isEmpty());
}

TEST_F(FrmMainTest, RightsOfAUserWhoIsNotAnAdministrator) {
    auto w = abre(QStringLiteral("MGOMEZ"), QStringLiteral("maria"));
    EXPECT_FALSE(data::gBaseDatos().gEsAdmin);
    // VerChequesEnAgenda "NO": no cheques page; only the sales report is allowed.
    EXPECT_EQ(visibles(*w), (QList<bool>{true, false, true, true, false, true, true, true, true}));
    EXPECT_TRUE(w->Saldos().OptClientes[0]->isChecked());
    EXPECT_FALSE(w->Saldos().OptClientes[1]->isEnabled());
    // A title the user has no right to and a title that is not in the menu both give false, so a
    // misspelt title looks like a refusal and not like an error.
    EXPECT_FALSE(w->TareaMenuAutorizada(QStringLiteral("Reporte de Compras")));
    EXPECT_FALSE(w->TareaMenuAutorizada(QStringLiteral("Un titulo que no existe")));
    // The presence mark follows the application user.
    EXPECT_EQ(enLinea(QStringLiteral("MGOMEZ")), 1);
    EXPECT_EQ(enLinea(QStringLiteral("ADMIN")), 0);
}

TEST_F(FrmMainTest, UserWithoutBalanceRightsIsRefusedOnEveryVisit) {
    auto w = abre(QStringLiteral("JPEREZ"), QStringLiteral("juan"));
    // With neither sales (index 0) nor purchases (index 1) allowed, the third option is the one
    // left chosen.
    EXPECT_TRUE(w->Saldos().OptClientes[2]->isChecked());
    dlg->clear();
    w->Pestanas()->setCurrentIndex(app::pagina::Saldos);
    // Qt reports no change when the index asked for is already the current one. The visit to
    // Tareas in between makes the second call a new entry into Saldos, so two refusals are
    // expected from two entries.
    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    w->Pestanas()->setCurrentIndex(app::pagina::Saldos);
    const QString rechazo =
        QStringLiteral("Opcion no habilitada, debe tener autorizada la opcion Reportes de Ventas y/o Compras");
    EXPECT_EQ(mensajes().count(rechazo), 2);
}

TEST_F(FrmMainTest, SingleUserSuiteMayUseEveryMenuEntry) {
    // With the other rows deleted before the window opens, TA_USUARIOS holds a single user, and
    // that lifts the menu restrictions. The same user is refused the balances page in the test
    // above.
    ejecuta(QStringLiteral("DELETE FROM TA_USUARIOS WHERE NOMBRE <> 'JPEREZ'"));
    auto w = abre(QStringLiteral("JPEREZ"), QStringLiteral("juan"));
    EXPECT_TRUE(w->TareaMenuAutorizada(QStringLiteral("Reporte de Compras")));
    EXPECT_TRUE(w->Saldos().OptClientes[0]->isChecked());
    EXPECT_TRUE(w->Saldos().OptClientes[1]->isEnabled());
}

TEST_F(FrmMainTest, WorkOrderModuleOffAndHiddenCustomers) {
    ejecuta(QStringLiteral(
        "INSERT OR REPLACE INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'MODULOORDENDETRABAJO', 'NO')"));
    // Both the setting and the technician's flag are written before abre, so that the start-up
    // already finds them when it decides the pages.
    ejecuta(QStringLiteral("UPDATE V_TA_TECNICOS SET OcultarCliente = 1 WHERE USUARIOASOCIADO = 'ADMIN'"));
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    EXPECT_TRUE(w->OcultarClienteUsuario);
    // Cheques come back through VerChequesEnAgenda, which is decided last.
    EXPECT_EQ(visibles(*w), (QList<bool>{false, true, false, true, false, false, false, true, true}));
    EXPECT_FALSE(w->Pestanas()->isTabEnabled(app::pagina::OrdenesDeTrabajo));
    // The window normally opens on page 0. With that one hidden it has to open on a page that is
    // shown, here the next one, index 1.
    EXPECT_EQ(w->Pestanas()->currentIndex(), app::pagina::Cheques);
}

TEST_F(FrmMainTest, NotificationIsShownOnceAndReportedBack) {
    auto w = abre(QStringLiteral("JPEREZ"), QStringLiteral("juan"));
    // The waiting notification is addressed to technician 1. If the user were tied to another
    // technician, the checks below would say nothing about the poll, so the test stops here.
    ASSERT_EQ(w->IdTecnicoUsuario.trimmed(), QStringLiteral("1"));
    // The interval is in milliseconds, so the window polls every 20 seconds. The test calls the
    // timer's slot itself and has no need to wait.
    EXPECT_EQ(w->TimerNotificacion->interval(), 20000);
    EXPECT_TRUE(w->TimerNotificacion->isActive());
    ASSERT_EQ(cuentaEstadisticas(QStringLiteral("MA_NOTIFICACIONES_AGENDA")), 1);
    w->TimerNotificacion_Timer();
    ASSERT_TRUE(w->NotificacionMostrada());
    EXPECT_EQ(w->NotificacionMostrada()->LblTitulo->text().toUpper(), QStringLiteral("CONSORCIO AV. RIVADAVIA 5400"));
    EXPECT_EQ(w->NotificacionMostrada()->LblSubtitulo->text(), QStringLiteral("000100000001X"));
    EXPECT_EQ(w->NotificacionMostrada()->LblDesc->text(),
              QStringLiteral("CARLOS RODRIGUEZ ha actualizado el estado a EN CURSO"));
    EXPECT_TRUE(w->TimerCerrarNoti->isActive());
    // The procedure was called once, with kind "B": the row is gone, its call logged.
    EXPECT_EQ(cuentaEstadisticas(QStringLiteral("MA_NOTIFICACIONES_AGENDA")), 0);
    EXPECT_EQ(cuentaEstadisticas(QStringLiteral("MA_NOVEDADES_AGENDA"), QStringLiteral("Tipo = 'B'")), 1);
    // Closing the notification stops its timer. The next poll then finds the table empty, and the
    // count of kind "B" staying at 1 shows that nothing was reported a second time.
    w->TimerCerrarNoti_Timer();
    EXPECT_FALSE(w->TimerCerrarNoti->isActive());
    w->TimerNotificacion_Timer();
    EXPECT_EQ(cuentaEstadisticas(QStringLiteral("MA_NOVEDADES_AGENDA"), QStringLiteral("Tipo = 'B'")), 1);
}

// Another workstation records a second notification of the same order for the same technician
// while the first is being shown: the report of the one shown takes out that one alone, and the
// second is shown at the next poll.
TEST_F(FrmMainTest, ANotificationRecordedWhileAnotherIsShownIsShownAtTheNextPoll) {
    auto w = abre(QStringLiteral("JPEREZ"), QStringLiteral("juan"));
    // The simulated workstation watches the SQLite handle of the application's own statistics
    // connection, so the window has to be open before the handle can be taken.
    sqlite3* estadisticas = ado::sqlite::nativeHandle(*data::gBaseEstadisticas().Conexion());
    ASSERT_TRUE(estadisticas);
    testsupport::OtroPuesto otro(
        estadisticas, QStringLiteral("BEGIN"),
        [&] {
            // The row is written through the fixture's handle and not by the window. It repeats
            // the order 000100000001X and the technician '   1' of the first notification and
            // differs in its state, FINALIZADA instead of EN CURSO; a report that deleted by order
            // and technician alone would take both.
            dbs->exec(dbs->statistics(),
                      QStringLiteral("INSERT INTO MA_NOTIFICACIONES_AGENDA (FECHAHORA, DBNAME, TecnicoDestino, idTECNICO, "
                                     "Tecnico, idTECNICO1, Tecnico1, TC, NroComprobante, IdComplemento, Estado, Cliente) "
                                     "VALUES ('2026-03-06 09:10:00', 'EMPRESA', '   1', '   2', 'CARLOS RODRIGUEZ', "
                                     "'   1', 'JUAN PEREZ', 'OT', '000100000001X', 0, 'FINALIZADA', '1120100001')"));
        },
        QStringLiteral("MA_NOTIFICACIONES_AGENDA"));
    QStringList vistas;
    // A QPointer becomes null when its object is deleted. A new notification window built at the
    // address of a deleted one is therefore still seen as a different window; a plain pointer
    // would compare equal and the text would be missed.
    QPointer<ui::FrmNotificacionAgenda> anterior;
    // Two notifications need two polls. The third gives a window that came up once too often the
    // chance to add its text to vistas.
    for (int i = 0; i < 3; ++i) {
        w->TimerNotificacion_Timer();
        ui::FrmNotificacionAgenda* n = w->NotificacionMostrada();
        if (n && n != anterior.data()) vistas << n->LblDesc->text();
        anterior = n;
        w->TimerCerrarNoti_Timer();
    }
    // Asserted before the texts, so that an insertion that never ran is not mistaken for a lost
    // notification.
    ASSERT_TRUE(otro.actuo());
    EXPECT_EQ(vistas.join(QLatin1Char('\n')).toStdString(),
              "CARLOS RODRIGUEZ ha actualizado el estado a EN CURSO\nCARLOS RODRIGUEZ ha actualizado el estado a FINALIZADA");
    EXPECT_EQ(cuentaEstadisticas(QStringLiteral("MA_NOTIFICACIONES_AGENDA")), 0);
    // Each notification shown is reported by its own call, so two logged rows go with the two
    // texts.
    EXPECT_EQ(cuentaEstadisticas(QStringLiteral("MA_NOVEDADES_AGENDA"), QStringLiteral("Tipo = 'B'")), 2);
}

TEST_F(FrmMainTest, NotificationsOfOtherDatabasesOrTechniciansAreNotShown) {
    // The existing row keeps the right technician and gets a wrong database; the row inserted next
    // has the right database and the wrong technician, '   2'. Each meets one half of the
    // condition, so a poll that tested just one half would show one of them.
    dbs->exec(dbs->statistics(), QStringLiteral("UPDATE MA_NOTIFICACIONES_AGENDA SET DBNAME = 'OTRA'"));
    dbs->exec(dbs->statistics(),
              QStringLiteral("INSERT INTO MA_NOTIFICACIONES_AGENDA (DBNAME, TecnicoDestino, idTECNICO, idTECNICO1, Tecnico, "
                             "NroComprobante, IdComplemento, Estado, Cliente) VALUES ('EMPRESA', '   2', '   1', '   2', "
                             "'JUAN PEREZ', '000100000002X', 0, 'FINALIZADA', '')"));
    auto w = abre(QStringLiteral("JPEREZ"), QStringLiteral("juan"));
    w->TimerNotificacion_Timer();
    EXPECT_FALSE(w->NotificacionMostrada());
    // A report takes the notification out of the table. Reporting one that was not shown here
    // would take it from the technician it is meant for.
    EXPECT_EQ(cuentaEstadisticas(QStringLiteral("MA_NOVEDADES_AGENDA"), QStringLiteral("Tipo = 'B'")), 0);
}

TEST_F(FrmMainTest, ShutdownWritesWhatTheNextStartRestores) {
    {
        // The block destroys this window before the next start, so what the second one shows can
        // only come from what was stored.
        auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
        // Item 1 is selected next, and QListWidget returns null for a row past the end, so at
        // least two technicians are needed.
        ASSERT_GT(w->Tareas().LstTec->count(), 1);
        w->Tareas().LstTec->item(1)->setSelected(true);
        // The range ends on the 15th and not on the last day of the month, which is what "Mes
        // Actual" gives when the control works it out. A restore that used the name alone would
        // therefore show other dates.
        w->Tareas().FhOcx1->CargarPeriodo(QStringLiteral("Mes Actual"), QStringLiteral("01/03/2026"),
                                          QStringLiteral("15/03/2026"));
        w->Ordenes().ChkVerTodas->setChecked(true);
        w->Pestanas()->setCurrentIndex(app::pagina::Saldos);
        w->RecordatoriosActivos = false;
        ASSERT_TRUE(w->Form_Unload());
    }
    EXPECT_EQ(enLinea(QStringLiteral("ADMIN")), 0);
    // The two dates share one value, joined by "@", and the period's name goes into ValorAux. The
    // database name ends the key, which keeps the ranges of different companies apart.
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'FILTROFECHA_EMPRESA'")).toString(),
              QStringLiteral("01/03/2026@15/03/2026"));
    EXPECT_EQ(valor(QStringLiteral("SELECT ValorAux FROM TA_CONFIGURACION WHERE Clave = 'FILTROFECHA_EMPRESA'")).toString(),
              QStringLiteral("Mes Actual"));
    // 7 is the index of Saldos, the page left open at shutdown.
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'AGENDA_ULTIMOTABEMPRESA'")).toString(),
              QStringLiteral("7"));
    EXPECT_GT(cuenta(QStringLiteral("TA_CONFIG_FORM"), QStringLiteral("FORMULARIO = 'frmMain'")), 0);
    // The store is opened with the application name the window itself supplies, so that the test
    // reads the place the window wrote to. The flag is kept as the text "False" and compared as
    // text.
    QSettings reg(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"),
                  app::frmMain::AplicacionCalendario());
    EXPECT_EQ(reg.value(QStringLiteral("AdvancedOptions/RemindersEnabled")).toString(), QStringLiteral("False"));

    // The next start.
    data::resetBasesDeDatos();
    // Connections and session outlive the window. Without both resets the second start would meet
    // the state of the first, which a newly started program never has.
    data::resetSesion();
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    EXPECT_EQ(w->Tareas().FhOcx1->PeriodoSeleccionado, QStringLiteral("Mes Actual"));
    EXPECT_EQ(w->Tareas().FhOcx1->Fh_Desde, QStringLiteral("01/03/2026"));
    EXPECT_EQ(w->Tareas().FhOcx1->Fh_Hasta, QStringLiteral("15/03/2026"));
    EXPECT_TRUE(w->Tareas().LstTec->item(1)->isSelected());
    EXPECT_FALSE(w->Tareas().LstTec->item(0)->isSelected());
    EXPECT_TRUE(w->Ordenes().ChkVerTodas->isChecked());
    // Restoring the check box has to bring its effect with it: while all orders are shown, the
    // technicians' list stays disabled.
    EXPECT_FALSE(w->Ordenes().LstTecnicos->isEnabled());
    EXPECT_FALSE(w->RecordatoriosActivos);
    // The page stored at shutdown was 7, yet the window opens on page 0, as it does at a first
    // start.
    EXPECT_EQ(w->Pestanas()->currentIndex(), app::pagina::OrdenesDeTrabajo);
}

// The settings kept at shutdown cannot be written (the settings file's place taken by a folder,
// the workstation's INI file without write permission): the program still closes, and the
// operator is told what was not kept instead of finding it lost at the next start.
TEST_F(FrmMainTest, ShutdownTellsWhatItCouldNotKeep) {
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    ASSERT_GT(w->Tareas().LstTec->count(), 1);
    w->Tareas().LstTec->item(1)->setSelected(true);
    QString conf;
    {
        // This object serves only to learn the file's path. It is gone at the end of the block, so
        // nothing holds the settings file when it is replaced.
        QSettings reg(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"),
                      app::frmMain::AplicacionCalendario());
        conf = reg.fileName();
    }
    // mkpath fails where a file already has that name, so the file is removed before the folder is
    // made in its place.
    QFile::remove(conf);
    ASSERT_TRUE(QDir().mkpath(conf));
    QString ini;
    const QByteArray antes = iniSinPermiso(ini);
    QFile f(ini);
    dlg->clear();
    {
        // An administrator's account can write to a file in spite of its permissions, so this
        // guard surrounds the shutdown. It ends with the block, and the clean-up below runs
        // without it.
        testsupport::SinPrivilegioDeArchivos sinPrivilegio;
        EXPECT_TRUE(w->Form_Unload());
    }
    // The folder is removed and the permission given back before the first assertion that could
    // leave the test; otherwise later tests would start with settings they cannot save.
    QDir(conf).removeRecursively();
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QStringList avisos;
    for (const auto& q : dlg->questions()) avisos << q.prompt;
    // Two things failed, so two messages are expected and no more: first the reminder options with
    // the settings path, then the technicians with the INI path. The indexes below rely on this
    // count.
    ASSERT_EQ(avisos.size(), 2) << avisos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("No se pudieron guardar las opciones de los recordatorios en ") + conf))
        << avisos[0].toStdString();
    EXPECT_EQ(avisos[1], QStringLiteral("No se pudo guardar la selección de técnicos.\r\nNo se pudo escribir el archivo ") +
                             ini + QStringLiteral(": no hay permiso para escribirlo."));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A failed save must not cut the file short or leave it half written, so the whole content is
    // compared with the bytes read before.
    EXPECT_EQ(f.readAll(), antes);
    // The presence mark is in the database and does not depend on the local files, so it is
    // cleared although both saves failed.
    EXPECT_EQ(enLinea(QStringLiteral("ADMIN")), 0);
}

// The order list's settings are kept at every change of page: an INI file that cannot be written
// tells the operator once for the whole list, not once a key, and leaves the file as it was.
TEST_F(FrmMainTest, AnOrderListSettingThatCannotBeKeptIsToldOnce) {
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    QString ini;
    const QByteArray antes = iniSinPermiso(ini);
    QFile f(ini);
    dlg->clear();
    {
        testsupport::SinPrivilegioDeArchivos sinPrivilegio;
        // Leaving the order page is the change that saves the list's settings; no shutdown is
        // needed for it.
        w->Pestanas()->setCurrentIndex(app::pagina::Cheques);
    }
    // Write permission is returned before the assertions, since an ASSERT that fails leaves the
    // test at once.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QStringList avisos;
    for (const auto& q : dlg->questions()) avisos << q.prompt;
    ASSERT_EQ(avisos.size(), 1) << avisos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(avisos[0], QStringLiteral("No se pudo guardar la configuración de la lista de órdenes.\r\nNo se pudo "
                                        "escribir el archivo ") +
                             ini + QStringLiteral(": no hay permiso para escribirlo."));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
}

TEST_F(FrmMainTest, ShutdownWaitsForAWindowThatRefusesToClose) {
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    // A top-level window whose close event is ignored stays open when it is asked to close, as a
    // form with unfinished work would.
    struct Terca : QWidget {
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    } terca;
    terca.show();
    EXPECT_FALSE(w->Form_Unload());
    // A refused shutdown leaves the program running, so the user must still be marked as present.
    EXPECT_EQ(enLinea(QStringLiteral("ADMIN")), 1);
    // The window still exists and would refuse again, but once hidden it no longer holds the
    // shutdown back.
    terca.hide();
    EXPECT_TRUE(w->Form_Unload());
    EXPECT_EQ(enLinea(QStringLiteral("ADMIN")), 0);
}

TEST_F(FrmMainTest, ChangeOfUserDialog) {
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    app::Frm_LoginV d(w.get());
    d.Form_Load();
    QStringList usuarios;
    for (int i = 0; i < d.LstUsuarios->count(); ++i) usuarios << d.LstUsuarios->item(i)->text();
    EXPECT_EQ(usuarios, (QStringList{"ADMIN", "JPEREZ", "MGOMEZ"}));
    // Row 1 is the second name of the list checked above. The session and cash box expected
    // further down belong to that user.
    d.LstUsuarios->setCurrentRow(1);
    d.txtContrasenia->setText(QStringLiteral("mala"));
    d.CmdAceptar_Click();
    EXPECT_FALSE(d.OK);
    EXPECT_EQ(mensajes().last(), QStringLiteral("Clave Incorrecta"));
    // Upper or lower case makes no difference: other tests log this user in with the same word in
    // lower case. The dialog also stays usable after a refusal, so the same object takes the
    // second try.
    d.txtContrasenia->setText(QStringLiteral("JUAN"));
    d.CmdAceptar_Click();
    ASSERT_TRUE(d.OK);
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("JPEREZ"));
    // The cash box changes with the user: this one has box 2, padded with blanks to four places.
    EXPECT_EQ(data::sesion().gCaja, QStringLiteral("   2"));
    // The dialog leaves the accepted name in Usuario and in the session. Handing it to
    // AsignaUsuario is the caller's step, and it has to come before the title, rights and presence
    // mark are checked.
    w->AsignaUsuario(d.Usuario);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("JPEREZ"));
    EXPECT_FALSE(data::gBaseDatos().gEsAdmin);
    EXPECT_EQ(w->BarraDeEstado()->Panel("USUARIO")->text(), QStringLiteral("Uid: JPEREZ"));
    // The presence mark moved with the user, and shutdown clears the new user's.
    EXPECT_EQ(enLinea(QStringLiteral("ADMIN")), 0);
    EXPECT_EQ(enLinea(QStringLiteral("JPEREZ")), 1);
    ASSERT_TRUE(w->Form_Unload());
    EXPECT_EQ(enLinea(QStringLiteral("JPEREZ")), 0);
}

TEST_F(FrmMainTest, BalancesPickListFiltersByNameAndUnit) {
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    w->Saldos().TxtClienteNombre->setText(QStringLiteral("consorcio"));
    w->CargarList();
    ASSERT_EQ(w->Saldos().lstClientes->count(), 1);
    // An entry ends with five blanks, a hyphen, five blanks and the account code, so the code
    // stands at the very end of the text.
    EXPECT_TRUE(w->Saldos().lstClientes->item(0)->text().endsWith(QStringLiteral("     -     1120100001")));
    // A name with a quote or a wildcard is searched for as typed.
    w->Saldos().TxtClienteNombre->setText(QStringLiteral("D'Angelo %"));
    w->CargarList();
    EXPECT_EQ(w->Saldos().lstClientes->count(), 0);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('|')).toStdString();
    // A unit with no balances lists nothing.
    w->Saldos().TxtClienteNombre->clear();
    w->Saldos().cmbUnegocio->setCurrentIndex(w->Saldos().cmbUnegocio->count() - 1);
    w->CargarList();
    // The count for the last unit serves as a lower bound. Index 0 takes in all units, so its list
    // must be at least as long and must hold at least one customer.
    const int porUnidad = w->Saldos().lstClientes->count();
    w->Saldos().cmbUnegocio->setCurrentIndex(0);
    w->CargarList();
    EXPECT_GE(w->Saldos().lstClientes->count(), porUnidad);
    EXPECT_GE(w->Saldos().lstClientes->count(), 1);
}

TEST_F(FrmMainTest, ReportRunnerReportsAMissingLayout) {
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    // Reporte asks its question inside the call, so the answer has to be queued beforehand. With
    // Abort as the answer, exactly one message is expected.
    dlg->queueAnswer(base::vb::Abort);
    w->Reporte(QStringLiteral("NoExiste"), {QStringLiteral("{AUX_MAYORES.CUENTA}")},
               QStringLiteral("{AUX_MAYORES.CUENTA} = '1'"), QString());
    ASSERT_EQ(mensajes().size(), 1);
    // Only the start and the end of the message are fixed; the text between them depends on the
    // error that occurred.
    EXPECT_TRUE(mensajes().at(0).startsWith(QStringLiteral("Ha ocurrido el siguiente error: ")));
    EXPECT_TRUE(mensajes().at(0).endsWith(QStringLiteral(" ContErr% = 0")));
    EXPECT_EQ(dlg->questions().last().title, QStringLiteral("Aviso al operador"));
}

TEST_F(FrmMainTest, CashBoxFromTheCommandLine) {
    // Only a cash-box number becomes a row; any other text leaves no trace in the table.
    const struct {
        // Box 7 is new: one row is added and the panel shows number, blank and name, "7 CAJA 7". A
        // value that is no valid box adds no row and the panel shows it with the blank alone, as
        // "99999 "; being all digits is not enough.
        const char* caja;
        qint64 filasNuevas;
        const char* panel;
    } casos[] = {
        {"7", 1, "7 CAJA 7"},
        {"x') --", 0, "x') -- "},
        {"99999", 0, "99999 "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caja);
        data::resetBasesDeDatos();
        data::resetSesion();
        // Counted anew for each case, because the row added for box 7 stays in the table while the
        // later cases run.
        const qint64 antes = cuenta(QStringLiteral("V_TA_CAJAS"));
        app::setLineaComando(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")) + QStringLiteral("@Caja=") +
                             QString::fromUtf8(c.caja) + QLatin1Char(';'));
        app::frmMain w;
        w.Form_Load();
        EXPECT_EQ(cuenta(QStringLiteral("V_TA_CAJAS")), antes + c.filasNuevas);
        EXPECT_EQ(w.BarraDeEstado()->Panel("CAJA")->text(), QString::fromUtf8(c.panel));
        // The window has to finish its shutdown before the next turn resets the connections it
        // works with.
        ASSERT_TRUE(w.Form_Unload());
    }
}

// The task page's period control is the shared date-range control: a period chosen in it, as the
// operator would, is what shutdown keeps for the user.
TEST_F(FrmMainTest, PeriodControlOfTheTaskPage) {
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    // The search goes by type and object name, so it finds the control only if it really is a
    // ui::FhOcx that carries this name. The next check ties it to the member the page uses.
    auto* fh = w->findChild<ui::FhOcx*>(QStringLiteral("FhOcx1"));
    ASSERT_TRUE(fh);
    EXPECT_EQ(fh, w->Tareas().FhOcx1);
    fh->setComboText(QStringLiteral("Mes Actual"));
    const QDate hoy = ModGlobal::FechaServidor().date();
    const QString desde = QDate(hoy.year(), hoy.month(), 1).toString(QStringLiteral("dd/MM/yyyy"));
    // The range covers the whole calendar month of the server's date, not just up to today: a date
    // in February 2026 gives 01/02/2026 to 28/02/2026.
    const QString hasta = QDate(hoy.year(), hoy.month(), hoy.daysInMonth()).toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(fh->Fh_Desde, desde);
    EXPECT_EQ(fh->Fh_Hasta, hasta);
    EXPECT_EQ(fh->txtFechas(0)->text(), desde);
    // An impossible period name is refused by the control and changes nothing.
    EXPECT_THROW(fh->setComboText(QStringLiteral("Trimestre Lunar")), base::VbError);
    EXPECT_EQ(fh->Fh_Desde, desde);
    ASSERT_TRUE(w->Form_Unload());
    // The stored range is still that of the period accepted before the refused one.
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'FILTROFECHA_EMPRESA'")).toString(),
              desde + QLatin1Char('@') + hasta);
    EXPECT_EQ(valor(QStringLiteral("SELECT ValorAux FROM TA_CONFIGURACION WHERE Clave = 'FILTROFECHA_EMPRESA'")).toString(),
              QStringLiteral("Mes Actual"));
}

// A change of user applies the new user's pages and rights, in both directions.
TEST_F(FrmMainTest, ChangeOfUserAppliesTheNewUsersPagesAndRights) {
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    const QList<bool> admin{true, true, true, true, false, true, true, true, true};
    ASSERT_EQ(visibles(*w), admin);
    const QString tecnicoAdmin = w->IdTecnicoUsuario;
    // The next user may not see Cheques, so the change of user also has to move the window off the
    // page it is showing.
    w->Pestanas()->setCurrentIndex(app::pagina::Cheques);

    data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ"); // as the change-of-user dialog leaves it
    w->AsignaUsuario(QStringLiteral("MGOMEZ"));
    EXPECT_EQ(visibles(*w), (QList<bool>{true, false, true, true, false, true, true, true, true}));
    EXPECT_TRUE(w->PaginaVisible(w->Pestanas()->currentIndex()));
    EXPECT_FALSE(w->Saldos().OptClientes[1]->isEnabled());
    EXPECT_TRUE(w->Saldos().OptClientes[0]->isChecked());
    EXPECT_NE(w->IdTecnicoUsuario, tecnicoAdmin);

    // The way back shows that pages hidden and options disabled for one user are given back to the
    // next, and not merely taken away.
    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    w->AsignaUsuario(QStringLiteral("ADMIN"));
    EXPECT_EQ(visibles(*w), admin);
    EXPECT_TRUE(w->Saldos().OptClientes[1]->isEnabled());
    EXPECT_EQ(w->IdTecnicoUsuario, tecnicoAdmin);
}

// Moving between pages with the keyboard or by a call never lands on a hidden page.
TEST_F(FrmMainTest, HiddenPagesAreNeverReached) {
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    ASSERT_FALSE(w->PaginaVisible(app::pagina::NotasDePedido));
    // sendEvent delivers the key at once and straight to the tab widget. No focus or event loop is
    // needed, and the index read afterwards is already the result.
    auto tecla = [&](int key, Qt::KeyboardModifiers mod) {
        QKeyEvent e(QEvent::KeyPress, key, mod);
        QCoreApplication::sendEvent(w->Pestanas(), &e);
        return w->Pestanas()->currentIndex();
    };
    // Page 4 is hidden, so a step forward from 3 lands on 5 and a step back from 5 lands on 3.
    // From the last page, 8, the step forward wraps round to 0. Shift with Tab can arrive as
    // Key_Backtab or as Key_Tab with the Shift modifier, so both forms are tried.
    const struct {
        int desde;
        int key;
        Qt::KeyboardModifiers mod;
        int hasta;
    } casos[] = {
        {app::pagina::InformeDeTareas, Qt::Key_Tab, Qt::ControlModifier, app::pagina::Tareas},
        {app::pagina::Tareas, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, app::pagina::InformeDeTareas},
        {app::pagina::Tareas, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, app::pagina::InformeDeTareas},
        {app::pagina::InformeDeTareas, Qt::Key_PageDown, Qt::ControlModifier, app::pagina::Tareas},
        {app::pagina::Agenda, Qt::Key_Tab, Qt::ControlModifier, app::pagina::OrdenesDeTrabajo},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.desde);
        w->Pestanas()->setCurrentIndex(c.desde);
        EXPECT_EQ(tecla(c.key, c.mod), c.hasta);
    }
    // A call that names the hidden page ends on a shown one.
    w->Pestanas()->setCurrentIndex(app::pagina::InformeDeTareas);
    // The call comes from page 3, so it is a real change of index and the window has to react to
    // it.
    w->Pestanas()->setCurrentIndex(app::pagina::NotasDePedido);
    EXPECT_TRUE(w->PaginaVisible(w->Pestanas()->currentIndex()));
    EXPECT_FALSE(w->NPCargadas);
}

// The window is built in the skin a workstation keeps unless told otherwise, so the start-up does
// not restyle its controls once more; a skin saved for the user and database still dresses it.
TEST_F(FrmMainTest, StartUpStylesEachControlOnce) {
    // Controls already styled that are styled again; one that changes its own sheet (the presence
    // mark) is not counted.
    struct Restilos : QObject {
        int veces = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            // The filter sits on the application and sees events of objects that are not widgets
            // too. isWidgetType has to be tested before the casts.
            if (e->type() == QEvent::StyleChange && o->isWidgetType() &&
                static_cast<QWidget*>(o)->testAttribute(Qt::WA_WState_Polished) &&
                static_cast<QWidget*>(o)->styleSheet().isEmpty())
                ++veces;
            // The event is counted and passed on. Returning true would keep it from the widget and
            // so change the very start-up being measured.
            return false;
        }
    };
    // 0 stands for a start with no skin saved and 2 for one that finds skin 2. The order matters,
    // because the first turn saves the skin that the second one reads.
    for (const int guardado : {0, 2}) {
        SCOPED_TRACE(guardado);
        data::resetBasesDeDatos();
        data::resetSesion();
        app::setLineaComando(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
        app::frmMain w;
        Restilos restilos;
        // Installed after the window is built and removed right after Form_Load, so only what the
        // start-up restyles is counted.
        qApp->installEventFilter(&restilos);
        w.Form_Load();
        qApp->removeEventFilter(&restilos);
        // Skin 4 is the one expected when none is saved.
        const int esperado = guardado ? guardado : 4;
        EXPECT_EQ(w.styleSheet(), app::HojaEstiloSkin(esperado));
        if (!guardado) EXPECT_EQ(restilos.veces, 0);
        else EXPECT_GT(restilos.veces, 0);
        ASSERT_TRUE(w.Form_Unload());
        if (!guardado) {
            // The next start finds skin 2 saved for this user and database.
            const QString seccion = inhouse::gEstacion().UsuarioWindows().toUpper() + QLatin1Char('_') +
                                    data::gBaseDatos().gDBName.toUpper() + QStringLiteral("Styles");
            // The section joins the Windows user, "_", the database name and "Styles": user ana on
            // EMPRESA gives ANA_EMPRESAStyles. It is written after the shutdown, so that the
            // closing window cannot overwrite it.
            ASSERT_TRUE(inhouse::gIni().GrabaIni(QStringLiteral("kv000lm.ini"), seccion, QStringLiteral("Styles"),
                                                 QStringLiteral("2")));
        }
    }
}

// Two workstations start on the same day: this one's start-up found no slots for the day and calls
// the procedure that makes them; the other one makes them just before that procedure takes its write
// lock. Each time of the day is stored once.
TEST_F(FrmMainTest, TwoWorkstationsStartingOnTheSameDayStoreEachSlotOnce) {
    const QDate hoy = base::Clock::serverNow().date();
    // The upper limit is the next day and is left out of the range, so every time of the day falls
    // inside. For 6 March 2026 that is from '2026-03-06' up to, but not including, '2026-03-07'.
    const QString delDia = QStringLiteral("NOMBREAGENDA = 'QUORVEL' AND FECHA >= '%1' AND FECHA < '%2'")
                               .arg(hoy.toString(Qt::ISODate), hoy.addDays(1).toString(Qt::ISODate));
    // Slots already there would keep the start-up from making any and would blur the count at the
    // end.
    ASSERT_EQ(cuenta(QStringLiteral("MV_AGENDA"), delDia), 0);
    std::unique_ptr<testsupport::OtroPuesto> otro;
    data::DB_Dll::setAbreConexion([&](ado::Connection& c, const QString& texto) {
        // The hook replaces the opening of connections, so it has to open this one itself before
        // its handle can be used.
        c.Open(texto, QString(), QString(), -1);
        // Only the first connection opened gets the second workstation; later ones are just
        // opened.
        if (otro) return;
        otro = std::make_unique<testsupport::OtroPuesto>(
            ado::sqlite::nativeHandle(c), QStringLiteral("BEGIN IMMEDIATE"),
            [&] { schema::CrearAgenda(dbs->company(), {hoy, 30}); }, QStringLiteral("MV_Agenda WHERE FECHA"));
    });
    auto w = abre(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    // The hook refers to local variables of this test by reference, so it must be gone before they
    // are.
    data::DB_Dll::setAbreConexion(nullptr);
    // Checks first that a connection was hooked at all and then that the other workstation did its
    // work. Without that the test would show an ordinary start.
    ASSERT_TRUE(otro && otro->actuo());
    // The object watches the window's connection. It was declared before the window and would
    // outlive it at the end of the test, so it is released here while the connection is still
    // open.
    otro.reset();
    const qint64 franjas = cuenta(QStringLiteral("MV_AGENDA"), delDia);
    EXPECT_GT(franjas, 0);
    // If a time were stored twice, COUNT(DISTINCT FECHA) would be lower than the number of rows:
    // 20 rows for 10 times would give 10 against 20.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(DISTINCT FECHA) FROM MV_AGENDA WHERE ") + delDia).toLongLong(), franjas);
}
