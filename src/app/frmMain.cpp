/*
 * Builds and runs the agenda's main window: nine tab pages, a toolbar, a status bar and three
 * timers, all fitted to the application user who is logged in. The constructor only makes the
 * controls; Form_Load fills them from the INI file, the configuration and the database and then
 * sets m_cargado, which the resize, activation and tab-change paths test before doing any work.
 * Long sequences run as lists of steps through base::RunSteps. Several pages load only when first
 * shown, guarded by flags that a change of user resets. Closing goes through Form_Unload, which
 * asks the other windows first and stores the state once.
 */
#include "app/frmMain.h"
#include "base/Operacion.h"
#include "platform/office/Desktop.h"
#include "app/ConfigRegional.h"
#include "app/Frm_LoginV.h"
#include "ui/VentanasAbiertas.h"
#include "app/Inicio.h"
#include "app/PaginasMain.h"
#include "app/Registro.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/ConfigForm.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/Sesion.h"
#include "data/Twips.h"
#include "platform/inhouse/ArchivoIni.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "ui/Dll_Display.h"
#include "ui/clsMW.h"
#include "ui/FrmNotificacionAgenda.h"
#include "ui/Iconos.h"
#include "ui/ModNotificacion.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;
// Form_Unload writes the selected technicians to this same file, in the section gSeccionEstacion
// that leeIni reads, so these choices belong to the workstation and not to the application user.
const QString kIni = QStringLiteral("KV000lm.INI");

data::DB_Dll& db() { return data::gBaseDatos(); }
data::Sesion& ses() { return data::sesion(); }

// The second line counts as missing only when it is a null QString, which is what the default
// argument gives. An empty but non-null text would still be passed as a second line.
void cartel(const QString& l1, const QString& l2 = QString()) {
    bool cancelado = false;
    if (l2.isNull()) ui::gCartel().CartelMostrar(cancelado, QVariant(l1));
    else ui::gCartel().CartelMostrar(cancelado, QVariant(l1), QVariant(l2));
}

QString leeIni(const QString& clave, const QString& porDefecto) {
    return inhouse::gIni().LeeIni(kIni, ses().gSeccionEstacion, clave, porDefecto);
}

// A check box's value from the INI text: the integer of the number (1 ticked, 2 greyed).
void ponCheck(QCheckBox* c, const QString& valor) {
    // The cast drops decimals, so "1.9" ticks the box just as "1" does. Any integer other than 1
    // or 2 leaves it unticked, "-1" included, so a VB-style True written as -1 would not tick it.
    const int v = int(base::Val(valor));
    c->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

bool abierta() { return db().Conectada(); }

// Key of the row in TA_CONFIG_FORM that holds the docking side of the task panel, in the form
// "PC1|WIN1|USR1". The same application user can therefore keep a different side on each computer
// and Windows account.
QString clavePanelTareas() {
    const auto& e = inhouse::gEstacion();
    return e.NombreEquipo() + QLatin1Char('|') + e.UsuarioWindows() + QLatin1Char('|') + ses().gUsuarioSistema;
}

// The tab control of the main window: Ctrl+Tab and Ctrl+Shift+Tab (and Ctrl+PgDown / PgUp) move to
// the next page that is shown and enabled, never to a hidden one.
class PestanasMain : public QTabWidget {
public:
    using QTabWidget::QTabWidget;

    // The next shown and enabled page from `desde` in that direction (wrapping), or -1.
    int siguienteVisible(int desde, int paso) const {
        const int n = count();
        // k runs up to n, not n - 1, so the last try is `desde` itself: when it is the one usable
        // page, it is returned and the move has no effect. Without tabs the loop does not run and
        // the result is -1.
        for (int k = 1; k <= n; ++k) {
            // The remainder in C++ keeps the sign of its left side, so n is added before the
            // second one. With 9 tabs, going back from tab 0 gives -1 % 9 = -1, then 8, the last
            // tab. Going forward from tab 8 gives 9 % 9 = 0.
            const int i = ((desde + paso * k) % n + n) % n;
            if (isTabVisible(i) && isTabEnabled(i)) return i;
        }
        return -1;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->modifiers() & Qt::ControlModifier) {
            int paso = 0;
            // Qt usually reports Shift+Tab as Key_Backtab, but the plain key with the Shift
            // modifier is accepted too. This test has to stand before the one for Key_Tab alone,
            // which would otherwise take Ctrl+Shift+Tab as a move forward.
            if (e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier)) ||
                e->key() == Qt::Key_PageUp)
                paso = -1;
            else if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_PageDown) paso = 1;
            if (paso != 0) {
                const int i = siguienteVisible(currentIndex(), paso);
                if (i >= 0) setCurrentIndex(i);
                // The key is consumed even when no page could be found, so the base class does not
                // go on to apply its own Ctrl+Tab handling.
                e->accept();
                return;
            }
        }
        QTabWidget::keyPressEvent(e);
    }
};

} // namespace

// A caption's position is its page number: construye uses the same index for the page, the icon
// and the tab, and the pagina:: constants have to agree with it. SSTabInforme_Click recognizes the
// balances page by the text "Saldos", so renaming that caption would stop its search and its wheel
// handling.
QStringList CaptionsPaginas() {
    return {QStringLiteral("Ordenes de Trabajo"), QStringLiteral("Cheques"),         QStringLiteral("Contactos"),
            QStringLiteral("Informe de Tareas"),  QStringLiteral("Notas de Pedido"), QStringLiteral("Tareas"),
            QStringLiteral("Novedades"),          QStringLiteral("Saldos"),          QStringLiteral("AGENDA")};
}

// Form_Load and Form_Unload both open the QSettings store of the reminders under this name. With
// another text here the stored switch would not be found and the reminders would start switched
// on, the default of that read.
QString frmMain::AplicacionCalendario() { return QStringLiteral("Agenda Calendario"); }

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("AGENDA QUENBRIX PLUS"));
    // The measures are in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, which
    // makes the starting size 965 by 570 pixels.
    resize(data::TwipsAPixeles(14475), data::TwipsAPixeles(8550));
    // A minimum of its own: what a page shows (the quick-entry lists, a change of user's pages) never
    // makes the window taller than the screen or takes it out of its maximized state; a page that
    // needs more room than the window has is squeezed inside it instead.
    setMinimumSize(640, 480);
    // Built in the usual skin, each control is styled once as it is made; the start-up's skin then
    // restyles the window only when the user and database keep another one.
    setStyleSheet(HojaEstiloSkin(kSkinPorDefecto));
    construye();
}

// The notice installed in construye captures this window and writes on its status bar. It is
// withdrawn here so that a file saved later does not call into a destroyed object.
frmMain::~frmMain() { office::SetAvisoArchivoGuardado(nullptr); }

ui::FrmNotificacionAgenda* frmMain::NotificacionMostrada() const { return Notificacion.data(); }

// The order matters: the nine pages are created, then filled, then added as tabs, and only after
// that is the tab-change signal connected. Nothing is read for display yet beyond what the page
// builders themselves do, and no timer is running when this ends.
void frmMain::construye() {
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(4, 4, 4, 4);
    SSTabInforme = new PestanasMain(central);
    SSTabInforme->setObjectName(QStringLiteral("SSTabInforme"));
    v->addWidget(SSTabInforme);
    setCentralWidget(central);

    auto* barra = new QToolBar(QStringLiteral("Principal"), this);
    barra->setObjectName(QStringLiteral("TbarPrincipal"));
    barra->setMovable(false);
    CmdCambiarUsuario = new QToolButton(barra);
    CmdCambiarUsuario->setText(QStringLiteral("Cambiar Usuario"));
    CmdCambiarUsuario->setIcon(ui::Icono(QStringLiteral("system-users")));
    CmdCambiarUsuario->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CmdCambiarUsuario->setToolTip(QStringLiteral("Cambiar Usuario"));
    barra->addWidget(CmdCambiarUsuario);
    addToolBar(Qt::TopToolBarArea, barra);
    connect(CmdCambiarUsuario, &QToolButton::clicked, this, [this] { CmdCambiarUsuario_Click(); });

    sbStatusBar = new BarraEstado(this);
    setStatusBar(sbStatusBar);
    // Where an export was written, on the status line for a while, without a message to close.
    office::SetAvisoArchivoGuardado([this](const QString& texto) { sbStatusBar->showMessage(texto, 20000); });

    const QStringList captions = CaptionsPaginas();

    for (int i = 0; i < 9; ++i) Paginas[i] = NuevaPagina(i, captions.at(i));
    ConstruyePaginaOrdenes(*this, Paginas[pagina::OrdenesDeTrabajo], m_ordenes);
    ConstruyePaginaCheques(*this, Paginas[pagina::Cheques], m_cheques);
    ConstruyePaginaContactos(Paginas[pagina::Contactos], m_contactos);
    ConstruyePaginaNotasPedido(*this, Paginas[pagina::NotasDePedido], m_notasPedido);
    ConstruyePaginaTareas(*this, Paginas[pagina::Tareas], m_tareas);
    ConstruyePaginaSaldos(*this, Paginas[pagina::Saldos], m_saldos);
    ConstruyePaginaAgenda(Paginas[pagina::Agenda], m_agenda);
    ConstruyePaginaInforme(Paginas[pagina::InformeDeTareas], m_informe);
    ConstruyePaginaNovedades(*this, Paginas[pagina::Novedades], m_novedades);

    // The pages' pictures: the desktop theme's, else ours.
    const QStringList iconos = {QStringLiteral("view-list-details"),     QStringLiteral("money"),
                                QStringLiteral("x-office-address-book"), QStringLiteral("x-office-spreadsheet"),
                                QStringLiteral("x-office-document"),     QStringLiteral("appointment-new"),
                                QStringLiteral("mail-message-new"),      QStringLiteral("accessories-calculator"),
                                QStringLiteral("x-office-calendar")};
    for (int i = 0; i < 9; ++i) SSTabInforme->addTab(Paginas[i], ui::Icono(iconos.at(i)), captions.at(i));
    // Connected after the tabs are added, because the first addTab already makes page 0 current
    // and would raise the signal while the window is still being built.
    connect(SSTabInforme, &QTabWidget::currentChanged, this, [this](int i) {
        // Whatever made a hidden page current (a key of the tab bar, a call), a shown one follows in
        // the direction of the move; the page switch runs for that one.
        if (i >= 0 && !PaginaVisible(i)) {
            // The direction is taken from the last page that was accepted. Coming from page 5 to a
            // hidden page 4 the search goes on down to 3, 2 and so on; coming from 3 to a hidden 4
            // it goes up to 5.
            const int paso = i < m_paginaAnterior ? -1 : 1;
            const int j = static_cast<PestanasMain*>(SSTabInforme)->siguienteVisible(i, paso);
            if (j >= 0 && j != i) {
                // This raises the same signal again for page j, and that nested call records the
                // page and runs the switch. Returning right after keeps the hidden page out of
                // m_paginaAnterior and avoids a second switch.
                SSTabInforme->setCurrentIndex(j);
                return;
            }
        }
        m_paginaAnterior = i;
        // While the window loads, a change of page is only recorded. The slot reads the current
        // index by itself, so the value passed has no effect.
        if (m_cargado) SSTabInforme_Click(-1);
    });

    // The three timers are only prepared here. The one that looks for notifications, every 20
    // seconds, starts at the end of Form_Load; the 15-second one starts with each popup and stops
    // itself; the 1-second one stops itself once ModalFormsRunningCounter is zero.
    TimerNotificacion = new base::Reloj(this);
    TimerNotificacion->setObjectName(QStringLiteral("TimerNotificacion"));
    TimerNotificacion->setInterval(20000);
    connect(TimerNotificacion, &base::Reloj::timeout, this, [this] { TimerNotificacion_Timer(); });
    TimerCerrarNoti = new base::Reloj(this);
    TimerCerrarNoti->setObjectName(QStringLiteral("TimerCerrarNoti"));
    TimerCerrarNoti->setInterval(15000);
    connect(TimerCerrarNoti, &base::Reloj::timeout, this, [this] { TimerCerrarNoti_Timer(); });
    timerRMDForm = new base::Reloj(this);
    timerRMDForm->setObjectName(QStringLiteral("timerRMDForm"));
    timerRMDForm->setInterval(1000);
    connect(timerRMDForm, &base::Reloj::timeout, this, [this] { timerRMDForm_Timer(); });
}

// ---------------------------------------------------------------------------------------------
// Pages

void frmMain::MuestraPagina(int i, bool visible) {
    if (i < 0 || i > 8) return;
    SSTabInforme->setTabVisible(i, visible);
    // The page just hidden may be the one on screen, so the current page is checked after each
    // change.
    aseguraPaginaVisible();
}

// The range test comes first, so an index of -1, which Qt gives when there is no current tab,
// simply counts as not visible.
bool frmMain::PaginaVisible(int i) const { return i >= 0 && i <= 8 && SSTabInforme->isTabVisible(i); }

// Keeps the current page if it is shown, even when it is disabled. Otherwise it moves to the first
// page from the left that is both shown and enabled; when there is none, the current index stays
// as it was. The move goes through the tab-change handler like one made by the operator.
void frmMain::aseguraPaginaVisible() {
    const int actual = SSTabInforme->currentIndex();
    if (PaginaVisible(actual)) return;
    for (int i = 0; i < 9; ++i) {
        if (PaginaVisible(i) && SSTabInforme->isTabEnabled(i)) {
            SSTabInforme->setCurrentIndex(i);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up

void frmMain::leeTecnicoUsuario() {
    // Looks up the technician whose usuarioasociado is the application user. An empty result means
    // the user is not a technician, and then TimerNotificacion_Timer has nobody to look up
    // notifications for.
    IdTecnicoUsuario =
        base::ToText(db().DatosTabla(QStringLiteral("v_ta_tecnicos"), ses().gUsuarioSistema, QStringLiteral("idtecnico"),
                                     QStringLiteral("usuarioasociado"), 8, QString(), true, false));
    // Cleared before the early returns below, so that a user without a technician, or with a blank
    // setting, does not inherit the restriction of the user before.
    OcultarClienteUsuario = false;
    if (IdTecnicoUsuario.isEmpty()) return;
    const QVariant v = db().DatosTabla(QStringLiteral("v_ta_tecnicos"), IdTecnicoUsuario, QStringLiteral("OcultarCliente"),
                                       QStringLiteral("idtecnico"), 8, QString(), true, false);
    // A null or blank setting keeps the false set above and is not handed to the conversion.
    if (base::IsNullOrEmpty(v) || base::ToText(v).trimmed().isEmpty()) return;
    OcultarClienteUsuario = base::CBool(v);
}

void frmMain::AplicaDerechosUsuario() {
    // Every rule is applied from scratch for the application user, so nothing of a previous user
    // (a page, a right, the amounts) is left behind; later rules override earlier ones.
    const std::vector<base::Step> pasos = {
        [&] {
            // The work-order amounts follow the application user who logged in.
            QString v = base::ToText(db().DatosTabla(QStringLiteral("ta_usuarios"), ses().gUsuarioSistema,
                                                     QStringLiteral("MuestraImporteOT"), QStringLiteral("Nombre"), 8,
                                                     QString(), true, true));
            // The right is also kept as a property because a widget's visible state depends on its
            // parents as well: on a page that is not on screen the label reads as not visible even
            // when the user may see it.
            m_ordenes.LblTotal->setProperty("visibleSegunUsuario", ModGlobal::ValorLogico(v, false));
            m_ordenes.LblTotal->setVisible(ModGlobal::ValorLogico(v, false));
        },
        [&] {
            // Without the work-order module its tab is both disabled and hidden.
            // OcultarClienteUsuario, which leeTecnicoUsuario must have set before this runs, hides
            // the contacts, tasks and news pages. The order-notes page is always hidden by this
            // rule, and the report, balances and agenda pages are always shown.
            const bool ot = data::configuracion().gModuloOT;
            SSTabInforme->setTabEnabled(pagina::OrdenesDeTrabajo, ot);
            SSTabInforme->setTabVisible(pagina::OrdenesDeTrabajo, ot);
            for (int i : {pagina::Contactos, pagina::Tareas, pagina::Novedades})
                SSTabInforme->setTabVisible(i, !OcultarClienteUsuario);
            SSTabInforme->setTabVisible(pagina::NotasDePedido, false);
            for (int i : {pagina::InformeDeTareas, pagina::Saldos, pagina::Agenda}) SSTabInforme->setTabVisible(i, true);
        },
        [&] {
            // The panel is hidden before the right is read, so if the query raises an error the
            // cheques stay out of view.
            m_cheques.PctCheques->setVisible(false);
            QString v = base::ToText(db().DatosTabla(QStringLiteral("ta_usuarios"), ses().gUsuarioSistema,
                                                     QStringLiteral("VerChequesEnAgenda"), QStringLiteral("Nombre"), 8,
                                                     QString(), true, true));
            // A big company has thousands of cheques and many sessions never look at them: the
            // lists are filled when their page is first shown (at once when it already is).
            ChequesPendientes = false;
            if (ModGlobal::ValorLogico(v, false)) {
                SSTabInforme->setTabVisible(pagina::Cheques, true);
                m_cheques.PctCheques->setVisible(true);
                ChequesPendientes = true;
            } else {
                SSTabInforme->setTabVisible(pagina::Cheques, false);
            }
        },
        [&] {
            // Purchases is option 1 and sales is option 0. With both rights sales is checked last
            // and is the one selected; with purchases alone option 1 stays selected; with neither,
            // both are disabled and unticked, and option 2 is taken if that leaves none of the
            // pair checked.
            const bool compras = TareaMenuAutorizada(QStringLiteral("Reporte de Compras"));
            m_saldos.OptClientes[1]->setEnabled(compras);
            m_saldos.OptClientes[1]->setChecked(compras);
            const bool ventas = TareaMenuAutorizada(QStringLiteral("Reporte de Ventas"));
            m_saldos.OptClientes[0]->setEnabled(ventas);
            if (ventas) m_saldos.OptClientes[0]->setChecked(true);
            else if (!compras) m_saldos.OptClientes[0]->setChecked(false);
            if (!m_saldos.OptClientes[0]->isChecked() && !m_saldos.OptClientes[1]->isChecked())
                m_saldos.OptClientes[2]->setChecked(true);
        },
    };
    base::RunSteps(pasos, base::SkipSilently);
    // Comes after all the rules, since any of them may have hidden the page on screen. Only when
    // the current page is settled can the next call tell whether the cheques page is the one being
    // looked at.
    aseguraPaginaVisible();
    cargaChequesSiSeVen();
}

void frmMain::cargaChequesSiSeVen() {
    // Called when the rights are applied, when the load ends and when the page changes. The lists
    // are filled by the first of these calls that finds the window loaded, the load still pending,
    // and the cheques page current and visible.
    if (!m_cargado || !ChequesPendientes || SSTabInforme->currentIndex() != pagina::Cheques ||
        !PaginaVisible(pagina::Cheques))
        return;
    // Cleared before the load and not after it, so a load that fails is not repeated at each visit
    // to the page. It is set again the next time AplicaDerechosUsuario finds that the user has the
    // right.
    ChequesPendientes = false;
    // As at start-up: the load asks the operator about its own errors, and one that escapes it is
    // ignored.
    try {
        vecinos::CargarLstCheques(*this);
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "cheques no cargados:" << e.what();
    }
}

void frmMain::InicializaPrincipal() {
    QString cadena;
    // Runs outside the step list, so an exception here leaves the whole start-up instead of being
    // skipped. The steps below count on the session and the connection.
    InicioAplicacion(cadena, ado::adUseClient);

    const std::vector<base::Step> pasos = {
        [&] {
            AplicaSkin(this);
            ArmaBarraEstado(sbStatusBar, QString());
        },
        [&] {
            ui::gCartel().CartelInicio(QStringLiteral("Iniciando Aplicacion"), false);
            cartel(QStringLiteral("Conectando"));
        },
        [&] {
            FiltroTecnicosVentana.clear();
            ControlConfigRegional();
        },
        [&] { ImpresorTareas = std::make_unique<QObject>(); },
        [&] {
            // The second calendar starts a month ahead; QDate shortens the day when needed, so the
            // 31st of a month becomes the last day of a shorter next month. The date of MonthView1
            // is used again further down as the day to create an agenda for, so this step has to
            // come before that one.
            const QDate hoy = base::Clock::workstationNow().date();
            m_cheques.MonthView1->setSelectedDate(hoy);
            m_cheques.MonthView2->setSelectedDate(hoy.addMonths(1));
        },
        [&] { m_contactos.txtBuscar->clear(); },
        [&] { cartel(QStringLiteral("Cargando datos iniciales"), QStringLiteral("Espere por favor...")); },
        [&] { setWindowTitle(ses().gUsuarioSistema); },
        [&] {
            const QScreen* pantalla = QGuiApplication::primaryScreen();
            // When there is no screen to measure, 1024 by 768 is assumed. By default the rectangle
            // starts 5000 twips in from the bottom and right edges: at 96 dots per inch 768 pixels
            // are 11520 twips, so the top falls at 6520. The values are read in twips and kept in
            // pixels.
            const QSize px = pantalla ? pantalla->size() : QSize(1024, 768);
            const int altoTw = int(data::PixelesATwips(px.height())), anchoTw = int(data::PixelesATwips(px.width()));
            const double top = base::Val(leeIni(QStringLiteral("DiarioTop"), QString::number(altoTw - 5000)));
            const double left = base::Val(leeIni(QStringLiteral("DiarioLeft"), QString::number(anchoTw - 5000)));
            const double width = base::Val(leeIni(QStringLiteral("DiarioWidth"), QStringLiteral("4695")));
            const double height = base::Val(leeIni(QStringLiteral("DiarioHeight"), QStringLiteral("3375")));
            setProperty("DiarioGeometria", QRect(data::TwipsAPixeles(left), data::TwipsAPixeles(top),
                                                 data::TwipsAPixeles(width), data::TwipsAPixeles(height)));
            ponCheck(m_ordenes.ChkMostrar, leeIni(QStringLiteral("MostrarOrdenesDeTrabajoUsuario"), QStringLiteral("0")));
            ponCheck(m_ordenes.ChkVerTodas, leeIni(QStringLiteral("MostrarOrdenesDeTrabajoTodas"), QStringLiteral("0")));
            const QStringList claves = {QStringLiteral("Clientes"), QStringLiteral("Proveedores"),
                                        QStringLiteral("Tecnicos"), QStringLiteral("Contactos")};
            // On a station with nothing stored all four contact boxes start ticked, while the two
            // work-order boxes above start unticked.
            for (int i = 0; i < 4; ++i) ponCheck(m_contactos.ChkOpciones[i], leeIni(claves.at(i), QStringLiteral("1")));
        },
        [&] { cartel(QStringLiteral("Cargando datos iniciales"), QStringLiteral("Espere por favor...")); },
        [&] { leeTecnicoUsuario(); },
        [&] {
            const QString alias = ModGlobal::Cfg(QStringLiteral("Alias_Matricula"));
            if (!alias.trimmed().isEmpty()) m_tareas.LblMatricula->setText(alias);
        },
        [&] {
            // The stored rectangle is applied only to a window in its normal state, and only when
            // the property restauraDiario is set. A property that was not set reads as false, and
            // then the window keeps the size it already has.
            if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
            const QRect r = property("DiarioGeometria").toRect();
            if (r.width() > 0 && r.height() > 0 && property("restauraDiario").toBool()) setGeometry(r);
        },
        [&] {
            cartel(QStringLiteral("Cargando Novedades"), QStringLiteral("Espere por favor..."));
            vecinos::InicializaListNov(*this);
            vecinos::InicializaListTareas(*this);
            vecinos::InicializaListV(*this);
            vecinos::InicializaListNov(*this);
        },
        [&] {
            cartel(QStringLiteral("Cargando Tareas"), QStringLiteral("Espere por favor..."));
            SSTabInforme->setCurrentIndex(pagina::OrdenesDeTrabajo);
            // The page to open on is only noted here, because AplicaDerechosUsuario runs later and
            // may hide it. Without the work-order module it is the cheques page, and if the user
            // may not see that one either, aseguraPaginaVisible chooses the first page available.
            m_paginaInicial = data::configuracion().gModuloOT ? pagina::OrdenesDeTrabajo : pagina::Cheques;
        },
        [&] {
            vecinos::CargarTecnicos(m_ordenes.LstTecnicos);
            vecinos::CargarTecnicos(m_tareas.LstTec);
            vecinos::cargarListStatus(*this);
        },
        [&] {
            // Missing opening hours are written back to the configuration with their default, so
            // later reads find a row. The agenda interval below is different: a blank, zero or
            // non-numeric value becomes 30 in memory only and nothing is stored.
            HorarioDesde = ModGlobal::Cfg(QStringLiteral("HorarioAtencionDesde"));
            if (HorarioDesde.trimmed().isEmpty()) {
                HorarioDesde = QStringLiteral("9:00");
                ModGlobal::GrabaDfg(QStringLiteral("HorarioAtencionDesde"), HorarioDesde, QString(), false,
                                    QStringLiteral("DATOS"), true);
            }
            HorarioHasta = ModGlobal::Cfg(QStringLiteral("HorarioAtencionHasta"));
            if (HorarioHasta.trimmed().isEmpty()) {
                HorarioHasta = QStringLiteral("18:00");
                ModGlobal::GrabaDfg(QStringLiteral("HorarioAtencionHasta"), HorarioHasta, QString(), false,
                                    QStringLiteral("DATOS"), true);
            }
            MinutosAgenda = ModGlobal::Cfg(QStringLiteral("MinutosAgenda")).trimmed();
            if (base::Val(MinutosAgenda) <= 0) MinutosAgenda = QStringLiteral("30");
        },
        [&] { cartel(QStringLiteral("Cargando agenda"), QStringLiteral("Espere por favor...")); },
        [&] {
            const QString formato = gFormatoFecha().isEmpty() ? QStringLiteral("dd/mm/yyyy") : gFormatoFecha();
            const QString hoy = base::Format(ModGlobal::FechaServidor(), formato);
            RsAgendaDia.reset();
            const bool abierto = db().AbrirRecordset(
                QStringLiteral("SELECT * FROM MV_Agenda WHERE FECHA = ") + data::LiteralTexto(hoy), RsAgendaDia);
            // A query that could not be opened is treated like a day without rows, and in both
            // cases the agenda is asked for. The test of `abierto` comes first because the
            // recordset may be null when opening failed.
            if (!abierto || RsAgendaDia->Eof()) {
                QString exec =
                    QStringLiteral("EXEC QZ_CREARAGENDA ") +
                    data::LiteralTexto(base::Format(QDateTime(m_cheques.MonthView1->selectedDate(), QTime()), formato));
                // MinutosAgenda is still blank if the step that reads it failed; the argument is
                // then left out altogether. With 30 the statement ends in ", 30".
                if (base::Val(MinutosAgenda) > 0)
                    exec += QStringLiteral(", ") + QString::number(qint64(base::Val(MinutosAgenda)));
                db().EjecutaConsultaSQL(exec);
            }
        },
        [&] {
            m_cheques.OptTipoAgenda[ses().gUsuarioSistema.isEmpty() ? 0 : 1]->setChecked(true);
            vecinos::CargarDia(*this);
        },
        [&] { ponCheck(m_cheques.ChkAviso, leeIni(QStringLiteral("AvisoAlarma"), QStringLiteral("0"))); },
        [&] {
            vecinos::CargarComboAgendas(m_agenda.cboAgendas);
            vecinos::ConfigurarTBarTareas(*this);
        },
        [&] {
            // The technician's text in the list is the key in the INI file, and Form_Unload writes
            // True or False under that same text. A technician added since the last exit has no
            // key, reads as False and starts unselected. The list must already be filled, which an
            // earlier step does.
            for (int i = 0; i < m_tareas.LstTec->count(); ++i) {
                QListWidgetItem* it = m_tareas.LstTec->item(i);
                it->setSelected(ModGlobal::ValorLogico(leeIni(it->text(), QStringLiteral("False")), true));
            }
        },
        [&] { vecinos::LimpiarTarea(*this); },
        [&] {
            QString aux;
            const QString valor = ModGlobal::Cfg(QStringLiteral("FILTROFECHA_") + db().gUsuario, aux);
            // The stored text is the start and the end of the range joined by "@", and the
            // period's name comes back in aux. "A@B" gives A and B, and a lone "@" gives two
            // blanks. A text without "@" is taken as the end of the range with no start.
            const int arroba = valor.indexOf(QLatin1Char('@'));
            QString desde = arroba < 0 ? QString() : valor.left(arroba);
            QString hasta = arroba < 0 ? valor : valor.mid(arroba + 1);
            // A range left without dates (the control as it starts, every date listed) comes back
            // so: its period's name alone would fill in dates the operator never saw.
            if (desde.trimmed().isEmpty() && hasta.trimmed().isEmpty()) aux.clear();
            // "Fecha" is today's day: kept with the day it was closed on, the page would list
            // yesterday's tasks under it. It comes back as today.
            if (aux.trimmed().compare(QLatin1String("Fecha"), Qt::CaseInsensitive) == 0) desde = hasta = QString();
            m_tareas.FhOcx1->CargarPeriodo(aux, desde, hasta);
        },
        [&] {
            if (base::Val(m_ordenes.TxtTop->text().trimmed()) == 0) m_ordenes.TxtTop->setText(QStringLiteral("500"));
        },
        [&] { AplicaDerechosUsuario(); },
        [&] {
            inhouse::gUtil().ConfiguraFormulario(this, false);
            AspectoFormulario(this);
        },
        [&] {
            m_tareas.FrmCargaRapida->setVisible(m_tareas.ChkRapida->isChecked());
            vecinos::CargaRapida(*this);
        },
    };
    base::RunSteps(pasos, base::SkipSilently);
    // The page chosen in step 17 when the later rules left it visible, else the first visible one.
    if (PaginaVisible(m_paginaInicial) && SSTabInforme->isTabEnabled(m_paginaInicial))
        SSTabInforme->setCurrentIndex(m_paginaInicial);
    aseguraPaginaVisible();
}

void frmMain::Form_Load() {
    InicializaPrincipal();
    const std::vector<base::Step> pasos = {
        [&] {
            // The controls are recorded before the user's own layout is read over them.
            // cambiaConfiguracionDeUsuario needs that untouched state to clear away one user's
            // layout before applying the next one's, so these three lines have to keep their
            // order.
            m_estadoInicial = ModGlobal::TomaEstadoControles(this);
            m_usuarioConfig = ses().gUsuarioSistema;
            ModGlobal::LeeConfigForm(this, QString(), QString());
        },
        [&] { AplicaSkin(this); },
        [&] {
            qint32 color = 0xC0FFFF;
            m_tareas.FhOcx1->DefineColorFondo(color);
        },
        [&] {
            if (SSTabInforme->currentIndex() == pagina::OrdenesDeTrabajo) m_tareas.CmdContraer->setVisible(false);
        },
        [&] {
            DisableDragging_ForRecurrenceEvents = false;
            DisableInPlaceCreateEvents_ForSaSu = false;
            EnableScrollV_DayView = EnableScrollH_DayView = EnableScrollV_WeekView = EnableScrollV_MonthView = true;
            g_bUseBuiltInCalendarDialogs = false;
            m_eActiveDataProvider = 2;
        },
        [&] { m_agenda.lblCaption->setText(QStringLiteral("Agenda de ") + db().gUsuario); },
        [&] { vecinos::CargarComboAgendas(m_agenda.cboAgendas); },
        [&] { vecinos::OpenProvider(*this, 4, QStringLiteral("Provider=Custom;DSN=") + db().gDBName); },
        [&] {
            QSettings reg(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"), AplicacionCalendario());
            // A store without this key counts as reminders switched on. Form_Unload writes the
            // same key, and ActivaRecordatorios is tested first because it is a callback that may
            // not have been set.
            RecordatoriosActivos = reg.value(QStringLiteral("AdvancedOptions/RemindersManEnabled"), true).toBool();
            if (m_agenda.ActivaRecordatorios) m_agenda.ActivaRecordatorios(RecordatoriosActivos);
            m_agenda.lblDate->setText(base::Format(base::Clock::workstationNow(), QStringLiteral("dddd d \"de\" mmmm")));
        },
        [&] { vecinos::ControlarCronogramas(*this); },
        [&] { CargarTBAgenda(); },
        [&] { aplicaTemaUsuario(false); },
        [&] {
            // Runs after LeeConfigForm, so the start is on line whatever option the stored layout
            // brought back. The signal is blocked and the slot called by hand so that the mark is
            // written exactly once: an option that was already checked would raise no signal at
            // all.
            QSignalBlocker b(m_tareas.optOnline);
            m_tareas.optOnline->setChecked(true);
            optOnline_Click();
        },
        [&] {
            m_saldos.cmbUnegocio->clear();
            m_saldos.cmbUnegocio->addItem(QStringLiteral("Todas"));
            std::shared_ptr<ado::Recordset> rs;
            if (db().AbrirRecordset(QStringLiteral("SELECT * FROM V_TA_UNIDADNEGOCIO"), rs)) {
                while (!rs->Eof()) {
                    const QString codigo = base::ToText(rs->Fields().Item("Codigo").Value()).trimmed();
                    const QString desc = base::ToText(rs->Fields().Item("Descripcion").Value()).trimmed();
                    // The code is repeated after 500 spaces, out of sight in the combo, so that
                    // CargarList can take it from the last 10 characters. For code "12" those are
                    // eight spaces and "12", which trims to "12". A code longer than 10 characters
                    // would lose its beginning there.
                    m_saldos.cmbUnegocio->addItem(codigo + QStringLiteral(" - ") + desc + QString(500, QLatin1Char(' ')) +
                                                  codigo);
                    rs->MoveNext();
                }
                db().CierraRecordset(rs);
            }
            // Outside the test of the query, so "Todas" is selected even when the units could not
            // be read.
            m_saldos.cmbUnegocio->setCurrentIndex(0);
        },
        [&] { OrdenSaldos = QStringLiteral("2"); },
        [&] { m_saldos.TxtClienteNombre->clear(); },
    };
    base::RunSteps(pasos, base::SkipSilently);
    // From here on resizing, activation and page changes do their work. It has to be set before
    // the next call, which does nothing while the window is not loaded.
    m_cargado = true;
    cargaChequesSiSeVen(); // when the window starts on their page
    // "Mostrar al Inicio": the operator asked to find the work orders listed when the program starts.
    if (data::configuracion().gModuloOT && m_ordenes.ChkMostrar && m_ordenes.ChkMostrar->isChecked() &&
        m_ordenes.CargarListV) {
        try {
            m_ordenes.CargarListV();
        } catch (const std::exception& e) {
            qCWarning(lcApp) << "ordenes no cargadas al inicio:" << e.what();
        }
    }
    Muestra_FhOperativa();
    // Started last, so no notification is looked for while the window is still loading. The first
    // look comes one interval later.
    TimerNotificacion->start();
}

void frmMain::aplicaTemaUsuario(bool cambioDeUsuario) {
    // There are three outcomes. No stored theme gives "2007". A stored word from the list is
    // applied in the spelling of the list, whatever its case, so "2007s" applies "2007S". Any
    // other text goes on to the last part, which acts only after a change of user.
    const QString tema = ModGlobal::Cfg(QStringLiteral("THEMEMENU_AGENDA_") + ses().gUsuarioSistema);
    static const QStringList palabras = {QStringLiteral("2000"),  QStringLiteral("2003"),  QStringLiteral("2007"),
                                         QStringLiteral("2007S"), QStringLiteral("2007B"), QStringLiteral("XP")};
    if (tema.isEmpty()) {
        vecinos::AplicaTema(*this, QStringLiteral("2007"));
        return;
    }
    for (const QString& p : palabras)
        if (tema.compare(p, CI) == 0) {
            vecinos::AplicaTema(*this, p);
            return;
        }
    // No theme of this user: a start applies none, so the calendar keeps its own look; after a
    // change of user that look is put back (nothing stored), not the one the previous user chose.
    if (!cambioDeUsuario) return;
    setProperty("tema", QString());
    if (m_agenda.AplicaTema) m_agenda.AplicaTema(QString());
}

bool frmMain::TareaMenuAutorizada(const QString& Titulo) {
    // Decides in up to three steps whether the user may use a menu entry: a system with a single
    // registered user allows everything; otherwise the title must exist in TA_MENU; and the key
    // found there must be assigned to the user in TA_TAREAS. A step cannot leave the function, so
    // `fin` tells the later ones that the answer is already settled.
    bool respuesta = false;
    bool fin = false;
    QString clave;
    std::shared_ptr<ado::Recordset> rs;
    const std::vector<base::Step> pasos = {
        [&] {
            db().AbrirRecordset(QStringLiteral("SELECT * FROM TA_USUARIOS WITH(NOLOCK) WHERE SISTEMA = 'KV000LM'"), rs,
                                nullptr, ado::adOpenKeyset, ado::adLockOptimistic);
            if (data::HayFila(rs)) {
                rs->MoveLast();
                // Exactly one row is needed. With two or more users each one's assigned tasks are
                // looked up, and with no rows at all the later steps decide as well.
                if (rs->RecordCount() == 1) {
                    respuesta = true;
                    fin = true;
                }
            }
        },
        [&] {
            if (fin) return;
            rs.reset();
            db().AbrirRecordset(QStringLiteral("SELECT * FROM TA_MENU with(nolock) WHERE MENU = 'ZORVI' AND NOMBRE = ?"),
                                QVariantList{Titulo}, rs);
            if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) {
                respuesta = false;
                fin = true;
                return;
            }
            clave = base::ToText(rs->Fields().Item("Clave").Value());
        },
        [&] {
            if (fin) return;
            rs.reset();
            db().AbrirRecordset(
                QStringLiteral(
                    "SELECT * FROM TA_TAREAS with(nolock) WHERE USUARIO = ? AND SISTEMA = 'KV000LM' AND TAREA = ?"),
                QVariantList{ses().gUsuarioSistema, clave}, rs);
            respuesta = data::HayFila(rs);
        },
    };
    const bool completo = base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e, QVariant(), QStringLiteral("TareaMenuAutorizada")));
    });
    // An answer counts only when all the steps ran. If the operator stops after an error the
    // result is false, even if `respuesta` had already been set.
    return completo && respuesta;
}

// ---------------------------------------------------------------------------------------------
// Layout, pages, activation

void frmMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

bool frmMain::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QMainWindow::event(e);
}

void frmMain::Form_Resize() {
    // Size changes that arrive before the load has ended are ignored. Form_Load does not make up
    // for them, so the panel takes its side at the next resize after the load.
    if (!m_cargado) return;
    const std::vector<base::Step> pasos = {
        [&] {
            if (!abierta()) return;
            std::shared_ptr<ado::Recordset> rs;
            const QString sql = QStringLiteral("SELECT * FROM TA_CONFIG_FORM WHERE USUARIO=?"
                                               " AND FORMULARIO='FrmMain' AND TIPOOBJETO='ToolBarChecks' AND "
                                               "NOMBRE='TbarTareas' AND PROPIEDAD='Acoplar'");
            if (!db().AbrirRecordset(sql, QVariantList{clavePanelTareas()}, rs)) return;
            // A missing row means the bottom side, while a query that fails to open leaves the
            // side used until now. The key holds the application user, so after a change of user
            // the next resize reads the new user's side. The steps that follow place the panel
            // with this value.
            LadoAcople = rs->Eof() ? QStringLiteral("Abajo") : base::ToText(rs->Fields().Item("Valor").Value());
            db().CierraRecordset(rs);
        },
        [&] { vecinos::AcoplarPanelTareas(*this); },
        [&] { vecinos::AjustarAPantalla(*this); },
    };
    base::RunSteps(pasos, base::SkipSilently);
}

void frmMain::SSTabInforme_Click(int) {
    // Works on the page that is current now and not on its argument. That is why recargaPaginas
    // can call it to fill the page on screen again without any change of tab.
    const int P = SSTabInforme->currentIndex();
    const std::vector<base::Step> pasos = {
        [&] { vecinos::CargaIconos(*this); },
        [&] { m_tareas.CmdContraer->setVisible(P == pagina::Tareas); },
        [&] {
            // Both lists are hidden for every page, and the step for the tasks page further down
            // shows them again. Moving that step above this one would leave them hidden there.
            m_tareas.LvwDiario->setVisible(false);
            m_tareas.MsfgTarea->setVisible(false);
        },
        [&] {
            const bool oculta = P == pagina::OrdenesDeTrabajo || P == pagina::Saldos || P == pagina::NotasDePedido ||
                                P == pagina::Tareas || P == pagina::Novedades;
            // The contact search stays visible on the cheques, contacts, task report and agenda
            // pages, the four that the condition above does not name.
            m_contactos.txtBuscar->setVisible(!oculta);
            m_contactos.CmdBuscar->setVisible(!oculta);
        },
        [&] {
            if (P == pagina::Contactos) m_contactos.SSTab1->setCurrentIndex(0);
        },
        [&] { vecinos::GrabaColumnas(*this); },
        [&] {
            if (P != pagina::NotasDePedido) return;
            vecinos::CargarVendedores(m_notasPedido.LstVen);
            // The flag is set only after the load returns, so a load that raises an error is tried
            // again at the next visit, unlike the cheques. The tasks and news pages follow the
            // same pattern, and vaciaPaginas clears the three flags when the user changes.
            if (!NPCargadas) {
                vecinos::CargarNP(*this);
                NPCargadas = true;
            }
        },
        [&] {
            if (P != pagina::Tareas) return;
            m_tareas.ChkRapida->setChecked(false);
            m_tareas.MsfgTarea->setVisible(true);
            m_tareas.LvwDiario->setVisible(true);
            if (!TareasCargadas) {
                vecinos::CargarListTareas(*this, false);
                TareasCargadas = true;
            }
        },
        [&] {
            if (P == pagina::Cheques) cargaChequesSiSeVen();
        },
        [&] {
            // Has no flag like the pages around it: the report is loaded again at each visit.
            if (P == pagina::InformeDeTareas) vecinos::LoadInformeTareas(*this);
        },
        [&] {
            if (P == pagina::Novedades && !NovedadesCargadas) {
                vecinos::InicializaNovedades(*this);
                NovedadesCargadas = true;
            }
        },
        [&] {
            if (SSTabInforme->tabText(P).compare(QLatin1String("Saldos"), CI) == 0) vecinos::CmdBuscaSaldos_Click(*this);
        },
        [&] {
            // Its own step: a load that failed still leaves the grid scrolling a row a notch.
            if (SSTabInforme->tabText(P).compare(QLatin1String("Saldos"), CI) != 0) {
                // The wheel handler lives only while the balances page is the current one: it is
                // made on arrival, kept if this runs again on the same page, and destroyed on the
                // first switch to another.
                RuedaSaldos.reset();
            } else if (!RuedaSaldos) {
                RuedaSaldos = std::make_unique<ui::clsMW>();
                RuedaSaldos->InitMouseWheel(m_saldos.MSFGSaldo);
            }
        },
    };
    base::RunSteps(pasos, base::SkipSilently);
}

void frmMain::Form_Activate() {
    if (!m_cargado) return;
    // Showing the operative date again is a courtesy of activation: a failure is logged and the
    // window goes on.
    try {
        Muestra_FhOperativa();
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "no se pudo mostrar la fecha operativa:" << e.what();
    }
}

// ---------------------------------------------------------------------------------------------
// Presence, notifications, clock

void frmMain::marcaPresencia(const QString& usuario, bool enLinea) {
    // Without a connection the mark is simply not written. actualizaPresencia still changes the
    // colour of the label, so the window can show a state that the database does not have.
    if (!abierta()) return;
    db().EjecutaConsultaSQL(QStringLiteral("UPDATE TA_USUARIOS SET ONLINE=? WHERE NOMBRE=?"),
                            QVariantList{enLinea ? 1 : 0, usuario});
}

void frmMain::actualizaPresencia(bool enLinea) {
    // The mark follows the application user who logged in.
    m_usuarioPresencia = base::LTrim(ses().gUsuarioSistema);
    // The name is kept as well as written because by the time AsignaUsuario runs the session
    // already holds the new user, and this is the only record of whose row must be put off line.
    marcaPresencia(m_usuarioPresencia, enLinea);
    m_tareas.lblestadoUser->setStyleSheet(enLinea
                                              ? QStringLiteral("background-color: rgb(0,255,0); border: 1px solid black;")
                                              : QStringLiteral("background-color: rgb(255,0,0); border: 1px solid black;"));
    m_tareas.lblestadoUser->setProperty("enLinea", enLinea);
}

void frmMain::optOnline_Click() { actualizaPresencia(true); }
void frmMain::optOffline_Click() { actualizaPresencia(false); }

void frmMain::Muestra_FhOperativa() {
    m_tareas.LblFhOperativa->setText(base::Format(ModGlobal::FechaServidor(), ModGlobal::FmtFechaHora()));
}

void frmMain::TimerNotificacion_Timer() {
    // Shows at most one notification per tick, so three waiting rows take three ticks, about 40
    // seconds from the first to the last. The rows are read and handled in the statistics
    // database, while the customer's name comes from the working one. When there is nothing to
    // show, `fin` makes the remaining steps return at once.
    data::DB_Dll& est = data::gBaseEstadisticas();
    std::shared_ptr<ado::Recordset> rs;
    QString T, idTec, tec, idTec1, tec1, nro, complemento, estado, cliente;
    int id = -1;
    bool fin = false;
    ui::FrmNotificacionAgenda* n = nullptr;
    const std::vector<base::Step> pasos = {
        [&] { Muestra_FhOperativa(); },
        [&] {
            if (IdTecnicoUsuario.isEmpty() || !est.gOpenFlag) {
                fin = true;
                return;
            }
            T = IdTecnicoUsuario.trimmed();
            const QString sql = QStringLiteral("SELECT * FROM MA_NOTIFICACIONES_AGENDA WHERE (LTRIM(idTECNICO) = ? OR "
                                               "LTRIM(idTECNICO1) = ?) AND DBNAME = ? AND ltrim(rtrim(TecnicoDestino)) = ? "
                                               "ORDER BY ID");
            if (!est.AbrirRecordset(sql, QVariantList{T, T, db().gDBName, T}, rs) || rs->Eof()) {
                fin = true;
                return;
            }
            // A row already shown in this run (its procedure call failed) is not shown again.
            while (!rs->Eof() && m_notificacionesMostradas.contains(int(base::CDbl(rs->Fields().Item("ID").Value()))))
                rs->MoveNext();
            if (rs->Eof()) {
                fin = true;
                return;
            }
            auto& u = inhouse::gUtil();
            // The fields are copied out before the recordset is closed at the end of this step,
            // because the steps for the popup and for the procedure call still need them.
            id = int(base::CDbl(rs->Fields().Item("ID").Value()));
            idTec = u.ValorCampo(rs->Fields().Item("IdTecnico").Value());
            tec = u.ValorCampo(rs->Fields().Item("Tecnico").Value());
            idTec1 = u.ValorCampo(rs->Fields().Item("idTecnico1").Value());
            tec1 = u.ValorCampo(rs->Fields().Item("Tecnico1").Value());
            nro = u.ValorCampo(rs->Fields().Item("NroComprobante").Value());
            complemento = u.ValorCampo(rs->Fields().Item("IdComplemento").Value());
            estado = u.ValorCampo(rs->Fields().Item("Estado").Value());
            cliente = u.ValorCampo(rs->Fields().Item("Cliente").Value());
            est.CierraRecordset(rs);
        },
        [&] {
            if (fin) return;
            // The popup has no parent, so closing it is what frees it, through WA_DeleteOnClose.
            // Its title is the customer's description, or "Notificación" when the row names no
            // customer.
            n = new ui::FrmNotificacionAgenda();
            n->setAttribute(Qt::WA_DeleteOnClose, true);
            const QString titulo = cliente.trimmed().isEmpty()
                                       ? QStringLiteral("Notificación")
                                       : base::ToText(db().DatosTabla(QStringLiteral("MA_CUENTAS"), cliente.trimmed(),
                                                                      QStringLiteral("Descripcion"),
                                                                      QStringLiteral("Codigo"), 8, QString(), true, false));
            n->LblTitulo->setText(titulo);
            n->LblSubtitulo->setText(nro.trimmed());
            n->LblDesc->setText(tec.trimmed() + QStringLiteral(" ha actualizado el estado a ") + estado.trimmed());
            n->nCliente = cliente.trimmed();
            n->nIdComprobante = nro.trimmed();
            n->nIdComplemento = complemento.trimmed();
            n->TimerCerrarNoti = TimerCerrarNoti;
            connect(n, &ui::FrmNotificacionAgenda::AsignarDatos, this, &frmMain::AsignarDatos);
        },
        [&] {
            if (fin) return;
            // Noted before the procedure is called, so if the call fails and the row stays in the
            // table, the next tick passes over it instead of showing it every 20 seconds.
            m_notificacionesMostradas.append(id);
            bool esNumero = false;
            // This value goes into the statement without quotes, so it has to be an integer. Blank
            // text or something like "12a" fails the conversion and 0 is sent instead. The text
            // values go through LiteralTexto.
            const qint64 comp = complemento.trimmed().toLongLong(&esNumero);
            auto L = [](const QString& v) { return data::LiteralTexto(v); };
            const QString sql = QStringLiteral("exec sp_InsertaNovedad 'B',") + L(idTec) + QLatin1Char(',') + L(tec) +
                                QLatin1Char(',') + L(idTec1) + QLatin1Char(',') + L(tec1) + QStringLiteral(",'OT',") +
                                L(nro) + QLatin1Char(',') + QString::number(esNumero ? comp : 0) + QLatin1Char(',') +
                                L(estado) + QLatin1Char(',') + L(cliente) + QLatin1Char(',') + L(db().gDBName) +
                                QLatin1Char(',') + L(IdTecnicoUsuario);
            est.EjecutaConsultaSQL(sql);
            // Errors can also be left in the connection's own list without an exception, so the
            // list is read after the call. Only the first one is shown, and the popup still
            // appears afterwards.
            const QList<ado::Error> errores = est.ErroresConexion();
            if (!errores.isEmpty())
                base::MsgBox(data::OcultaClaves(errores.first().Description), base::vb::OKOnly, QString());
        },
        [&] {
            // n is still null when the step that makes the popup failed and the operator chose to
            // go on.
            if (fin || !n) return;
            TimerCerrarNoti->start();
            // The popup on screen gets the same call as when its time runs out in
            // TimerCerrarNoti_Timer, with 1 as the second argument. It must happen before
            // Notificacion is changed to the new one, or the old popup could no longer be reached.
            if (Notificacion) ui::MostrarNotificacion(Notificacion, 1, 220, 5, 4275, 2205);
            Notificacion = n;
            ui::MostrarNotificacion(n, 0, 220, 5, 4275, 2205);
        },
    };
    base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e, QVariant(), QString()));
    });
}

void frmMain::TimerCerrarNoti_Timer() {
    Muestra_FhOperativa();
    // The timer repeats by itself, so it is stopped here; the next popup starts it again.
    TimerCerrarNoti->stop();
    if (Notificacion) ui::MostrarNotificacion(Notificacion, 1, 220, 5, 4275, 2205);
}

void frmMain::timerRMDForm_Timer() {
    Muestra_FhOperativa();
    if (ModalFormsRunningCounter == 0) timerRMDForm->stop();
}

void frmMain::AsignarDatos(QString ID, long) {
    // A user who cannot see the tasks page stays on the present one, but the request for the task
    // is sent in either case.
    if (PaginaVisible(pagina::Tareas)) SSTabInforme->setCurrentIndex(pagina::Tareas);
    emit TareaPedida(ID);
}

// ---------------------------------------------------------------------------------------------
// Report runner and the balances pick list

void frmMain::Reporte(const QString& NombreRep, const QStringList& orden, const QString& Formula, const QString& gConnString,
                      const QStringList& TitulosParametro, const QString& SR1, const QString& SR2, const QString& SR3,
                      const QString& SR4) {
    // The folder of the reports is needed before anything else. Without it the operator is told
    // and no report is run.
    QString carpeta = inhouse::impresionReportes().pPathSistema();
    if (carpeta.trimmed().isEmpty()) {
        base::MsgBox(QStringLiteral("Se debe informar la Variable pPathSistema$ del Control Parvelio"), base::vb::Critical,
                     QStringLiteral("Aviso al operador"));
        return;
    }
    carpeta = inhouse::gUtil().AgregaBarra(carpeta);
    Q_UNUSED(gConnString); // the report reads through the program's open connection
    inhouse::ReportControl rep;
    const std::vector<base::Step> pasos = {
        [&] {
            // A name with a slash of either kind is treated as a path and resolved against the
            // folder. A plain name gets the extension and is looked up without regard to case, so
            // "saldos" can find "Saldos.rpt".
            if (NombreRep.contains(QLatin1Char('\\')) || NombreRep.contains(QLatin1Char('/')))
                rep.ReportFileName = base::localPath(NombreRep, carpeta);
            else rep.ReportFileName = base::findFileNoCase(carpeta, NombreRep + QStringLiteral(".rpt"));
        },
        [&] { rep.SelectionFormula = Formula; },
        [&] {
            // Only the first five titles are used, as formulas 0 to 4; any further ones are
            // dropped.
            for (int i = 0; i < TitulosParametro.size() && i < 5; ++i) rep.setFormula(i, TitulosParametro.at(i));
        },
        [&] {
            for (int i = 0; i < orden.size(); ++i) rep.setSortField(i, orden.at(i));
        },
        [&] {
            for (const QString& sr : {SR1, SR2, SR3})
                if (!sr.trimmed().isEmpty()) rep.setSubreportToChange(sr);
        },
        [&] {
            if (SR4.trimmed().isEmpty()) return;
            const int barra = SR4.indexOf(QLatin1Char('|'));
            // SR4 may carry a selection after a bar: "Detalle|X = 1" chooses the subreport
            // "Detalle" and gives it the selection "X = 1". Only the first bar separates, so the
            // selection may contain others. Without a bar the whole text is the name.
            if (barra >= 0) {
                rep.setSubreportToChange(SR4.left(barra));
                rep.setSubreportSelection(SR4.mid(barra + 1));
            } else {
                rep.setSubreportToChange(SR4);
            }
        },
        [&] { rep.setSubreportToChange(QString()); },
        [&] { rep.Destination = 0; },
        [&] { rep.Action(); },
    };
    base::RunSteps(pasos, [](const base::VbError& e, int) {
        const int r = base::MsgBox(QStringLiteral("Ha ocurrido el siguiente error: ") + QString::number(e.Number()) +
                                       QLatin1Char(' ') + e.Description() + QStringLiteral(" ContErr% = 0"),
                                   base::vb::Critical + base::vb::AbortRetryIgnore, QStringLiteral("Aviso al operador"));
        return base::FromAnswer(r);
    });
}

void frmMain::CargarList() {
    m_saldos.lstClientes->setVisible(true);
    // Emptied before the query, so when it fails or finds no rows the operator sees an empty list
    // and not the previous result.
    m_saldos.lstClientes->clear();
    // Takes the code that Form_Load placed at the far end of the item's text. "Todas" is shorter
    // than 10 characters and comes back whole, and the next line turns it into no unit at all.
    QString unidad = m_saldos.cmbUnegocio->currentText().right(10).trimmed();
    if (unidad.compare(QLatin1String("Todas"), CI) == 0) unidad.clear();
    const QString nombre = m_saldos.TxtClienteNombre->text().trimmed();
    const QString filtro =
        nombre.isEmpty() ? QString() : QStringLiteral(" AND DESCRIPCION ") + data::SQLLike(nombre) + QLatin1Char(' ');
    QString sql;
    if (!unidad.isEmpty()) {
        // The chosen unit limits the list to that unit's rows.
        sql = QStringLiteral(
                  "select cuenta as CODIGO, DESCRIPCION AS RAZON_SOCIAL, TOTALDEBE AS DEBIDOS, TOTALHABER AS CREDITO, "
                  "SALDO , b.TELEFONO, B.FAX as CELULAR , b.CONTACTO, B.MAIL from (SELECT CUENTA,DESCRIPCION,TOTALDEBE,"
                  "TOTALHABER,SALDO,UNEGOCIO, TIPOVISTA FROM VE_SALDOSCTA_UNEG WITH(NOLOCK) ) A  INNER JOIN MA_CUENTASADIC "
                  "AS B ON A.CUENTA = b.CODIGO ") +
              QStringLiteral(" AND LTRIM(RTRIM(A.UNEGOCIO)) = ? ");
    } else {
        // Without a unit each account appears once, with its amounts added over all units:
        // balances of 100 in one unit and -30 in another are listed as 70. The query for a chosen
        // unit takes the rows as they are.
        sql = QStringLiteral(
            "select cuenta as CODIGO, DESCRIPCION AS RAZON_SOCIAL, TOTALDEBE AS DEBIDOS,TOTALHABER AS CREDITO, "
            "SALDO  , b.TELEFONO, B.FAX as CELULAR , b.CONTACTO, B.MAIL  FROM (SELECT CUENTA,DESCRIPCION,"
            "SUM(TOTALDEBE) AS TOTALDEBE,SUM(TOTALHABER) AS TOTALHABER,SUM(SALDO) AS SALDO, TIPOVISTA FROM "
            "VE_SALDOSCTA_UNEG WITH(NOLOCK) GROUP BY CUENTA,DESCRIPCION, TIPOVISTA ) AS A INNER JOIN "
            "MA_CUENTASADIC AS B ON A.CUENTA = b.CODIGO ");
    }
    // Both queries end in the ON condition of the join, so the name filter starts with AND and
    // becomes part of that condition. Adding a WHERE or a GROUP BY at the end of either query
    // would change where the filter lands.
    sql += filtro + QStringLiteral(" ORDER BY CUENTA");
    std::shared_ptr<ado::Recordset> rs;
    // One value for the one placeholder, which exists only in the query for a chosen unit. The
    // list must be empty for the other query.
    const QVariantList valores = unidad.isEmpty() ? QVariantList() : QVariantList{unidad};
    if (!db().AbrirRecordset(sql, valores, rs) || rs->Eof()) return;
    while (!rs->Eof()) {
        m_saldos.lstClientes->addItem(base::ToText(rs->Fields().Item("razon_social").Value()) +
                                      QStringLiteral("     -     ") + base::ToText(rs->Fields().Item("Codigo").Value()));
        rs->MoveNext();
    }
    db().CierraRecordset(rs);
}

// ---------------------------------------------------------------------------------------------
// Change of user

void frmMain::CmdCambiarUsuario_Click() {
    // The login dialog changes the session itself, so the user and the cash desk are saved before
    // it opens. They are needed to go back while the windows are closing.
    const QString usuarioAnterior = ses().gUsuarioSistema, cajaAnterior = ses().gCaja;
    Frm_LoginV dlg(this);
    dlg.Form_Load();
    dlg.exec();
    if (dlg.cancelar || !dlg.OK) return;
    const QString usuarioNuevo = ses().gUsuarioSistema, cajaNueva = ses().gCaja;
    // Names are compared without case or outer spaces. When the same user logs in again the open
    // windows stay, but AsignaUsuario still runs and applies rights and pages afresh.
    if (usuarioNuevo.trimmed().compare(usuarioAnterior.trimmed(), CI) != 0) {
        // The windows open for the user who leaves close first, while that user is still the one
        // who answers for them and whose name a save of theirs records. When that user stays (a
        // "Cancelar", or edits that could not be stored), the change of user does not happen.
        ses().gUsuarioSistema = usuarioAnterior;
        ses().gCaja = cajaAnterior;
        // The session already holds the previous user and cash desk at this point, so returning is
        // enough to leave everything as it was before the dialog.
        if (!CierraVentanasDelUsuario()) return;
        ses().gUsuarioSistema = usuarioNuevo;
        ses().gCaja = cajaNueva;
    }
    AsignaUsuario(dlg.Usuario);
}

// The exception list is empty, so unlike at exit the notification popup and the progress notice
// are not left out.
bool frmMain::CierraVentanasDelUsuario() { return ui::CierraVentanasAbiertas(this, {}, QStringLiteral("Cambiar Usuario")); }

// What the window shows belongs to the user it was restored for: it is saved under that user before
// anything else changes, and the arriving user gets the start-up values with their own rows over
// them. Saves made later (the task list leaving the focus, a refreshed page, the shutdown) then
// write the new user's own layout under the new user's name.
void frmMain::cambiaConfiguracionDeUsuario(const QString& nuevo) {
    // An empty m_usuarioConfig means that Form_Load has not yet recorded whose layout is on
    // screen, so there is nobody to save it for.
    if (!m_cargado || m_usuarioConfig.isEmpty()) return;
    if (base::Trim(m_usuarioConfig).compare(base::Trim(nuevo), Qt::CaseInsensitive) == 0) return;
    if (!abierta()) return;
    const QString saliente = m_usuarioConfig;
    // Saved by explicit name, since the session already belongs to the new user. m_usuarioConfig
    // moves on only after this save, so an exception in it leaves the screen still attributed to
    // the user who leaves.
    ModGlobal::GrabaConfigFormDe(saliente, this, QString(), QString(), false);
    m_usuarioConfig = nuevo;
    ModGlobal::AplicaEstadoControles(this, m_estadoInicial);
    // Those values were taken before the start put its user on line, and a pair of options cannot
    // go back to "neither": the arriving user starts on line, as at a start, unless their own rows
    // name the option.
    {
        // Signals are blocked so that checking the option does not yet write a presence mark.
        // AsignaUsuario writes it once, after the new user's stored rows have had their say.
        QSignalBlocker a(m_tareas.optOnline), b(m_tareas.optOffline);
        m_tareas.optOnline->setChecked(true);
    }
    ModGlobal::LeeConfigFormDe(nuevo, this, QString(), QString());
}

void frmMain::AsignaUsuario(const QString& usuario) {
    // The presence mark follows the application user: the one who leaves is no longer on line; the
    // new one takes the option his own restored settings show (on line when they name none, as at
    // a start), and the stored mark, the option and its colour agree.
    // (The change-of-user dialog has already made the new user the application user, so the one who
    // leaves is the one whose row was last marked.)
    const QString anterior = m_usuarioPresencia;
    ses().gUsuarioSistema = usuario.trimmed();
    // Runs while the window still has the layout of the user who leaves, because it saves that
    // layout before replacing it.
    cambiaConfiguracionDeUsuario(ses().gUsuarioSistema);
    // Emptying has to come before AplicaDerechosUsuario, which can already fill the cheques for
    // the new user when their page is on screen. Done afterwards, it would wipe that list.
    if (m_cargado) vaciaPaginas();
    if (m_cargado) {
        // Both names have only their leading spaces removed, so they compare alike. When the same
        // user logs in again the row is not put off line.
        if (!anterior.isEmpty() && anterior.compare(base::LTrim(ses().gUsuarioSistema), CI) != 0)
            marcaPresencia(anterior, false);
        // Any state other than a checked off-line option counts as on line. The pair is then set
        // again with signals blocked, so the database is written only by the call that follows.
        const bool enLinea = !m_tareas.optOffline->isChecked();
        {
            QSignalBlocker a(m_tareas.optOnline), b(m_tareas.optOffline);
            (enLinea ? m_tareas.optOnline : m_tareas.optOffline)->setChecked(true);
        }
        actualizaPresencia(enLinea);
    }
    // A new user: decide again whether they are an administrator, and apply their technician, pages
    // and rights.
    db().DecideAdministrador(true);
    // The technician comes first, because the rights read OcultarClienteUsuario to decide which
    // pages to hide.
    leeTecnicoUsuario();
    AplicaDerechosUsuario();
    setWindowTitle(ses().gUsuarioSistema);
    vecinos::CargarComboAgendas(m_agenda.cboAgendas);
    vecinos::AgendaDelUsuario(*this);
    if (m_cargado) base::RunSteps({[&] { aplicaTemaUsuario(true); }}, base::SkipSilently);
    // Each panel is looked up by name and may be missing from the bar, in which case its text is
    // left alone.
    if (QLabel* u = sbStatusBar->Panel(QStringLiteral("USUARIO"))) {
        u->setText(QStringLiteral("Uid: ") + ses().gUsuarioSistema);
        u->setToolTip(u->text());
    }
    if (QLabel* c = sbStatusBar->Panel(QStringLiteral("CAJA"))) {
        const QString desc =
            base::ToText(db().DatosTabla(QStringLiteral("V_TA_Cajas"), ses().gCaja.trimmed(), QStringLiteral("Descripcion"),
                                         QStringLiteral("LTRIM(IdCajas)"), 8, QString(), true, true));
        c->setText(ses().gCaja + QLatin1Char(' ') + desc.trimmed());
        c->setToolTip(c->text());
    }
    // Last of all, so that the lists are read with the new user's technician, rights and layout
    // already in place.
    if (m_cargado) recargaPaginas();
}

void frmMain::vaciaPaginas() {
    // Noted before the lists are emptied, since afterwards the row count would be zero and
    // recargaPaginas could not tell that the work orders had been listed.
    m_ordenesListadas = m_ordenes.lvwDB && m_ordenes.lvwDB->model() && m_ordenes.lvwDB->model()->rowCount() > 0;
    for (const std::function<void()>* vaciar :
         {&m_ordenes.Vaciar, &m_notasPedido.Vaciar, &m_cheques.Vaciar, &m_contactos.Vaciar, &m_tareas.VaciarLista,
          &m_saldos.Vaciar, &m_informe.Vaciar, &m_novedades.Vaciar}) {
        // A page may not have set its callback. Each one runs in its own try, so a page that fails
        // does not leave the others full of the previous user's data.
        if (!*vaciar) continue;
        try {
            (*vaciar)();
        } catch (const std::exception& e) {
            qCWarning(lcApp) << "pagina no vaciada al cambiar de usuario:" << e.what();
        }
    }
    const std::vector<base::Step> pasos = {
        // The task loaded in the panel (its customer, amounts and notes) was read for the other user.
        [&] { vecinos::LimpiarTarea(*this); },
        [&] {
            m_saldos.lstClientes->clear();
            m_saldos.TxtClienteNombre->clear();
        },
    };
    base::RunSteps(pasos, base::SkipSilently);
    // Each list is read again, for the new user, when its page is next shown.
    NPCargadas = TareasCargadas = NovedadesCargadas = false;
}

void frmMain::recargaPaginas() {
    // The work orders listed before (or listed at start, "Mostrar al Inicio") are listed again, now
    // with the new user's filters and rights to amounts and customers; the page on screen loads as
    // a switch to it does.
    const bool listar = m_ordenesListadas || (m_ordenes.ChkMostrar && m_ordenes.ChkMostrar->isChecked());
    if (data::configuracion().gModuloOT && listar && m_ordenes.CargarListV) {
        try {
            m_ordenes.CargarListV();
        } catch (const std::exception& e) {
            qCWarning(lcApp) << "ordenes no cargadas al cambiar de usuario:" << e.what();
        }
    }
    // The argument is ignored. With the loaded flags cleared by vaciaPaginas, the page on screen
    // reads its data again, and the other pages wait until they are shown.
    SSTabInforme_Click(m_paginaAnterior);
}

// ---------------------------------------------------------------------------------------------
// Shutdown

void frmMain::closeEvent(QCloseEvent* e) {
    // Form_Unload has already stored everything, so a further close event is accepted without
    // saving or asking again.
    if (m_cerrado) {
        e->accept();
        return;
    }
    if (!Form_Unload()) {
        // A window that refused to close, or an operator who cancelled, keeps the main window open
        // too.
        e->ignore();
        return;
    }
    e->accept();
    base::Operacion::AlTerminar([] { QCoreApplication::quit(); });
}

bool frmMain::Form_Unload() {
    if (m_cerrado) return true;
    // Every other window closes first, through its own close handling, so none loses what it holds:
    // one holding unstored edits asks about them first; a "Cancelar", or one that refuses, keeps
    // the program open.
    if (!ui::CierraVentanasAbiertas(this, {Notificacion.data(), ui::gCartel().Ventana()}, QStringLiteral("Salir")))
        return false;
    // Stopped only after every other window has agreed to close. Earlier, a cancelled exit would
    // leave the program running without its clock and notifications.
    TimerNotificacion->stop();
    TimerCerrarNoti->stop();
    timerRMDForm->stop();
    const std::vector<base::Step> pasos = {
        [&] {
            // Same pattern as at start-up: the signal is blocked and the slot is called by hand,
            // so the user is marked off line exactly once. It runs while the connection is still
            // open.
            QSignalBlocker b(m_tareas.optOffline);
            m_tareas.optOffline->setChecked(true);
            optOffline_Click();
        },
        [&] { vecinos::OpenProvider(*this, 0, QString()); },
        [&] {
            // The state is kept under both names, so the next start restores it.
            QSettings reg(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"), AplicacionCalendario());
            // The switch as the calendar has it now (the operator may have turned it in the options).
            if (m_agenda.RecordatoriosActivos) RecordatoriosActivos = m_agenda.RecordatoriosActivos();
            const QString v = RecordatoriosActivos ? QStringLiteral("True") : QStringLiteral("False");
            reg.setValue(QStringLiteral("AdvancedOptions/RemindersEnabled"), v);
            reg.setValue(QStringLiteral("AdvancedOptions/RemindersManEnabled"), RecordatoriosActivos);
            // Writes the values out now. QSettings otherwise delays the write, and the status read
            // next would not yet show a failure.
            reg.sync();
            // The program is closing: a save that failed is said now, or the operator finds the
            // reminders switched back at the next start without knowing why.
            if (reg.status() != QSettings::NoError)
                base::MsgBox(QStringLiteral("No se pudieron guardar las opciones de los recordatorios en ") +
                                 QDir::toNativeSeparators(reg.fileName()) +
                                 QStringLiteral(" (disco lleno o sin permiso de escritura)."),
                             base::vb::Exclamation, QStringLiteral("Aviso al Usuario"));
        },
        [&] {
            // The popup was left out when the other windows were closed, so it is closed here,
            // which also frees it.
            if (Notificacion) Notificacion->close();
        },
        [&] {
            // Said once, however many technicians could not be kept.
            inhouse::GrabacionIni ini;
            for (int i = 0; i < m_tareas.LstTec->count(); ++i) {
                QListWidgetItem* it = m_tareas.LstTec->item(i);
                ini.Graba(kIni, ses().gSeccionEstacion, it->text(),
                          it->isSelected() ? QStringLiteral("True") : QStringLiteral("False"));
            }
            ini.Avisa(QStringLiteral("la selección de técnicos"));
        },
        [&] { ImpresorTareas.reset(); },
        [&] {
            if (abierta()) ModGlobal::GrabaConfigForm(this, QString(), QString(), false);
        },
        [&] {
            if (!abierta()) return;
            // The counterpart of the read in InicializaPrincipal: the same key, built from
            // db().gUsuario, the same "@" between the two ends, and the period's name beside them.
            // A range without dates is stored as a lone "@", which the next start recognizes and
            // restores as no period. Changing either side alone would lose the filter.
            ModGlobal::GrabaDfg(QStringLiteral("FILTROFECHA_") + db().gUsuario,
                                m_tareas.FhOcx1->Fh_Desde + QLatin1Char('@') + m_tareas.FhOcx1->Fh_Hasta,
                                m_tareas.FhOcx1->PeriodoSeleccionado, false, QStringLiteral("DATOS"), true, false);
        },
        [&] {
            if (!abierta()) return;
            ModGlobal::GrabaDfg(QStringLiteral("AGENDA_ULTIMOTAB") + db().gUsuario,
                                QString::number(SSTabInforme->currentIndex()), QString(), false, QStringLiteral("DATOS"),
                                true, false);
        },
        [&] { ui::gCartel().CartelCerrar(); },
    };
    base::RunSteps(pasos, base::SkipSilently);
    // Set even if some of the steps failed, so the exit goes on and the steps are not run a second
    // time.
    m_cerrado = true;
    return true;
}

} // namespace app
