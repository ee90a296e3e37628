#pragma once
// What the program plugs together before its main window is built: the pages and windows of the
// libraries above the frame's own, the sending window's hooks, the schedules at start-up, the lot
// windows and the day agenda. main() calls it; window tests call it to open the program as it runs.
#include "accounts/PaginaChequesCuentas.h"
#include "accounts/PaginaContactosCuentas.h"
#include "accounts/PaginaSaldosCuentas.h"
#include "app/BaseOcupada.h"
#include "app/ConexionEspera.h"
#include "app/Inicio.h"
#include "app/Vecinos.h"
#include "app/frmAcceso.h"
#include "app/frmMain.h"
#include "main/EnvioEstadoCuenta.h"
#include "calendar/PaginaCalendario.h"
#include "messaging/FrmEnviar.h"
#include "messaging/PreparacionPresupuesto.h"
#include "calendar/AgendaDia.h"
#include "main/ConversionNovedades.h"
#include "news/PaginaNovedades.h"
#include "reports/QzInformeTareas.h"
#include "data/ActualizaEmbebida.h"
#include "data/Sesion.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "schema/Installer.h"
#include "schema/Procedures.h"
#include "tasks/FrmCargaTareas.h"
#include "tasks/PaginaTareasLista.h"
#include "tasks/Grabacion.h"
#include "ui/Iconos.h"
#include "vouchers/lots/VentanasLotes.h"
#include "vouchers/printing/ImprimirComprobante.h"
#include "workorders/ModCronogramasOT.h"
#include "workorders/PaginaOrdenesTrabajo.h"
#include "workorders/V_MA_MANT.h"
#include <QComboBox>
#include <QElapsedTimer>
#include <QLayout>

namespace agenda_main {

// An embedded database file of an earlier version brought up to date when it is opened: the
// upgrade runs on a thread of its own while the progress sign shows which step it is on and how
// far it went, and keeps painting however long a step takes.
inline bool ActualizaConAvance(const QString& archivo, QString& motivo, QString& aviso) {
    schema::UpgradeProgress avance;
    schema::Upgrade u;
    QElapsedTimer reloj;
    reloj.start();
    app::TrabajoConAvance(
        [&] { u = schema::UpgradeFile(archivo, &avance); }, QStringLiteral("Actualizando la base de datos"),
        [&] {
            const schema::UpgradeProgress::State e = avance.state();
            const qint64 s = reloj.elapsed() / 1000;
            return std::array<QString, 3>{
                e.step, e.detail,
                QStringLiteral("Tiempo transcurrido: %1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'))};
        });
    motivo = u.message;
    aviso = u.notice(archivo);
    return u.usable();
}

// The AGENDA page built into its place of the main window, with the hooks the frame calls on it.
inline calendar::PaginaCalendario* ArmaPaginaAgenda(QWidget* p, app::PaginaAgenda& c) {
    auto* pagina = new calendar::PaginaCalendario(p);
    p->layout()->addWidget(pagina);
    c.lblCaption = pagina->lblCaption;
    c.lblDate = pagina->lblDate;
    c.cboAgendas = pagina->cboAgendas;
    c.OpenProvider = [pagina](int tipo, const QString& conexion) { pagina->Pagina().OpenProvider(tipo, conexion); };
    c.AplicaTema = [pagina](const QString& palabra) { pagina->AplicaTema(palabra, false); };
    c.ActivaRecordatorios = [pagina](bool activos) { pagina->CalendarControl->enableReminders(activos); };
    c.RecordatoriosActivos = [pagina] { return pagina->CalendarControl->remindersEnabled(); };
    return pagina;
}

inline void InstalaPrograma() {
    // Qt's widgets ask the style for its standard pictures in every constructor: made once.
    ui::InstalaEstiloIconos();
    schema::RegisterProcedures();
    // An embedded database file of an earlier version is brought up to date when it is opened.
    data::setActualizaEmbebida(&ActualizaConAvance);
    app::setDialogoAcceso(&app::frmAcceso::Mostrar);
    // Reaching a server shows the progress sign with a Cancel, bounded by the login time-out.
    data::DB_Dll::setAbreConexion(&app::AbreConexionConEspera);
    // A statement waiting for a lock another workstation holds shows the wait and can be given up.
    static app::EsperaBaseOcupada esperaOcupada;
    ado::setBusyWatcher(&esperaOcupada);
    // The pages of the libraries above the frame's own.
    app::setConstructorPaginaSaldos(&accounts::ConstruyePaginaSaldos);
    app::setConstructorPaginaCheques(&accounts::ConstruyePaginaCheques);
    app::setConstructorPaginaContactos(&accounts::ConstruyePaginaContactos);
    app::setConstructorPaginaNovedades(&news::ConstruyePaginaNovedades);
    // The sending window's WhatsApp frame, pictures and document uploads.
    mensajeria::InstalaEnvioDocumentos();
    // The statements of the "Saldos" page go out through the same sending window.
    agenda_main::InstalaEnvioEstadosCuenta();
    // "Email" of the task-entry panel: the sending window in forced mode, filled with the order.
    tasks::setEnvioMailOrden(
        [](const QString& cuenta, const QString& tc, const QString& idComprobante, const QString& de, const QString& para) {
            mensajeria::FrmEnviar ventana;
            ventana.Cargar();
            ventana.envio().De = de;
            ventana.envio().Para = para;
            ventana.mostrar();
            QString c = cuenta, t = tc;
            bool porPantalla = false, forzar = true;
            ventana.VerificaeMail(c, t, idComprobante, porPantalla, forzar, para);
            return true;
        });
    app::setConstructorPanelTareas(&tasks::FrmCargaTareas::Construye);
    app::setConstructorListaTareas(&tasks::PaginaTareasLista::Construye);
    app::setConstructorPaginaOrdenes(&workorders::ConstruyePaginaOrdenes);
    app::setConstructorPaginaNotasPedido(&workorders::ConstruyePaginaNotasPedido);
    app::setConstructorPaginaAgenda([](QWidget* p, app::PaginaAgenda& c) { ArmaPaginaAgenda(p, c); });
    app::setConstructorPaginaInforme([](QWidget* p, app::PaginaInforme& c) {
        auto* informe = new reports::QzInformeTareas(p);
        p->layout()->addWidget(informe);
        c.LoadInformeTareas = [informe] { informe->LoadInformeTareas(); };
        c.Vaciar = [informe] { informe->Vaciar(); };
    });
    // Schedules brought up to date at every start; finished orders pass their reading on to the
    // planned maintenance of their unit.
    app::vecinos::setControlarCronogramas(&ModCronogramasOT::ControlarCronogramas);
    V_MA_MANT::Instala();
    // Voucher print data carry the electronic-invoice QR code.
    impresion::setGeneradorQR(&impresion::GeneraQRAfip);
    // The lot requests of the voucher services show the program's lot windows.
    vouchers::lotes::InstalaVentanasLotes();
    // The day agenda on the cheques page's hidden controls: its load lives in the calendar library.
    app::vecinos::setCargarDia([](app::frmMain& f) {
        static const bool colores = (calendar::gAgendaDia().LeeColores(), true);
        (void)colores;
        calendar::EntradaDia e;
        if (QComboBox* cbo = f.Agenda().cboAgendas) {
            e.posicion = cbo->currentIndex();
            e.textoCombo = cbo->currentText();
        }
        if (f.Cheques().MonthView1) e.dia = f.Cheques().MonthView1->selectedDate();
        if (f.Contactos().txtBuscar) e.buscar = f.Contactos().txtBuscar->text();
        e.usuario = data::sesion().gUsuarioSistema;
        e.usuarioSistema = inhouse::EstacionTrabajo().UsuarioWindows();
        calendar::gAgendaDia().CargarDia(e);
    });

}

// The links that need the main window itself: a news record turned into a task goes through the
// panel of the "Tareas" page, and a choice in the agenda list loads the day agenda.
inline void EnlazaVentanaPrincipal(app::frmMain& w) {
    news::setEnlaceTareas(programa::EnlaceConversionNovedades([&w]() -> tasks::PanelTareas* {
        QWidget* pagina = w.Pagina(app::pagina::Tareas);
        auto* panel = pagina ? pagina->findChild<tasks::FrmCargaTareas*>() : nullptr;
        return panel ? &panel->Modelo() : nullptr;
    }));
    QObject::connect(w.Agenda().cboAgendas, &QComboBox::currentIndexChanged, &w, [&w] { app::vecinos::CargarDia(w); });
}

} // namespace agenda_main
