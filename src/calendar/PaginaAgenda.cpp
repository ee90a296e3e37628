/*
 * Turns the agenda picked in a chooser into an SQL condition and opens the calendar's data
 * provider with it. Inicia fills the chooser and makes the first opening; Command1_Click opens
 * again with the choice of that moment, while a change of choice alone just sets the shared agenda
 * name and reloads the day agenda. A SQL Server opening calls FiltrarAgenda, which reads the
 * chooser, returns the condition and leaves the matching name in m_agendaFiltrada. The page owns
 * the provider object the calendar works through, so the calendar must let go of it before it is
 * destroyed.
 */
#include "calendar/PaginaAgenda.h"
#include "base/ErrorProtocol.h"
#include "calendar/AgendaGlobal.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarTypes.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/DatePicker.h"
#include "platform/calendarcontrol/ResourcesManager.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QComboBox>
#include <QLabel>
#include <QWidget>

namespace calendar {

namespace {

// The agenda filter is a piece of SQL text with no bound values of its own, so a name goes into it
// as a literal: D'A becomes 'D''A'.
QString comillas(const QString& nombre) { return data::LiteralTexto(nombre); }

QString usuarioSistema() { return data::sesion().gUsuarioSistema; }

} // namespace

// The positions follow the order in which CargarComboAgendas adds its fixed entries; from 3 on,
// the entry's text is itself the agenda name.
QString NombreAgendaDeEleccion(int posicion, const QString& texto) {
    switch (posicion) {
    case 0: return AgendaGrupal();
    case 1: {
        const QString u = usuarioSistema();
        return u.trimmed().isEmpty() ? inhouse::gEstacion().UsuarioWindows() : u;
    }
    case 2: return AgendaTodos();
    default: return texto;
    }
}

PaginaAgenda::PaginaAgenda(calendarcontrol::CalendarControl* calendario, QComboBox* cboAgendas, QLabel* lblCaption,
                           calendarcontrol::DatePicker* datePicker)
    : m_calendario(calendario), m_cbo(cboAgendas), m_caption(lblCaption), m_picker(datePicker) {}

PaginaAgenda::~PaginaAgenda() {
    // The body runs before the members are destroyed, so the control drops its custom provider
    // while m_proveedor still exists.
    if (m_calendario && m_proveedor) m_calendario->dataProvider()->setCustomProvider(nullptr);
}

QString PaginaAgenda::FiltrarAgenda() {
    QString nombre, filtro;
    ado::RecordsetPtr rs;
    bool compartidas = false;
    // The steps share nombre, filtro, rs and compartidas by reference, and each relies on what the
    // earlier ones left. An error in one is shown, and the answer decides how the run goes on.
    const std::vector<base::Step> pasos = {
        [&] {
            // Without a chooser the personal agenda is taken.
            const int pos = m_cbo ? m_cbo->currentIndex() : 1;
            const QString texto = m_cbo ? m_cbo->currentText() : QString();
            switch (pos) {
            case 0: nombre = AgendaGrupal(); break;
            case 1: nombre = usuarioSistema().trimmed().isEmpty() ? data::gBaseDatos().gUsuario : usuarioSistema(); break;
            case 2: nombre = AgendaTodos(); break;
            default: nombre = texto; break;
            }
        },
        [&] {
            // A single agenda needs no query: the filter is complete here and the last step
            // returns at once because compartidas stays false.
            if (nombre.compare(AgendaTodos(), Qt::CaseInsensitive) != 0) {
                filtro = QStringLiteral(" and NOMBREAGENDA = ") + comillas(nombre) + QStringLiteral(" ");
                return;
            }
            compartidas = true;
            data::gBaseDatos().AbrirRecordset(
                QStringLiteral("SELECT * FROM MV_AGENDASCOMPARTIDAS WHERE USUARIOCOMPARTIDO = ?"),
                QVariantList{usuarioSistema()}, rs);
        },
        [&] {
            if (!compartidas) return;
            if (rs && rs->State() == ado::adStateOpen) {
                // With agendas A and B shared with user U, the loop builds " and (NOMBREAGENDA =
                // 'A' OR NOMBREAGENDA = 'B'". The first row opens the parenthesis that keeps the
                // ORs together under the leading "and".
                while (!rs->Eof()) {
                    filtro +=
                        filtro.isEmpty() ? QStringLiteral(" and (NOMBREAGENDA = ") : QStringLiteral(" OR NOMBREAGENDA = ");
                    filtro += comillas(inhouse::gUtil().ValorCampo(rs->Fields()(QStringLiteral("Usuario")).Value()));
                    rs->MoveNext();
                }
            }
            // Adds the user's own agenda and the group agenda, and closes both the inner
            // parenthesis and the one opened by the first row.
            if (!filtro.isEmpty())
                filtro += QStringLiteral(" OR (NOMBREAGENDA = ") + comillas(usuarioSistema()) +
                          QStringLiteral(" OR NOMBREAGENDA = 'QUORVEL' ) )");
            data::gBaseDatos().CierraRecordset(rs);
            // Still empty means that no agenda is shared with the user: his own and the group
            // agenda remain, in a parenthesis of their own.
            if (filtro.isEmpty())
                filtro = QStringLiteral(" and (NOMBREAGENDA = ") + comillas(usuarioSistema()) +
                         QStringLiteral("  OR NOMBREAGENDA = 'QUORVEL') ");
        },
    };
    const bool completo = base::RunSteps(
        pasos, [](const base::VbError& e, int) { return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e)); });
    // Name and filter are set or emptied together, so m_agendaFiltrada never names an agenda other
    // than that of the returned filter.
    m_agendaFiltrada = completo ? nombre : QString();
    return completo ? filtro : QString();
}

void PaginaAgenda::CargarComboAgendas() {
    if (!m_cbo) return;
    // Clearing, filling and selecting would each signal a change of choice; blocked, they leave a
    // single reaction, the explicit cboAgendas_Click at the end.
    m_cbo->blockSignals(true);
    m_cbo->clear();
    m_cbo->addItems({QStringLiteral("Agenda Grupal"), QStringLiteral("Agenda Personal"), QStringLiteral("Todos")});
    ado::RecordsetPtr rs;
    if (data::gBaseDatos().AbrirRecordset(
            QStringLiteral("SELECT USUARIO FROM MV_AGENDASCOMPARTIDAS WHERE USUARIOCOMPARTIDO = ?"),
            QVariantList{usuarioSistema()}, rs)) {
        while (!rs->Eof()) {
            m_cbo->addItem(inhouse::gUtil().ValorCampo(rs->Fields()(QStringLiteral("Usuario")).Value()));
            rs->MoveNext();
        }
    }
    data::gBaseDatos().CierraRecordset(rs);
    m_cbo->setCurrentIndex(1);
    m_cbo->blockSignals(false);
    // As a choice of the user: the day agenda follows.
    cboAgendas_Click();
}

void PaginaAgenda::cboAgendas_Click() {
    if (m_cbo) gNombreAgenda() = NombreAgendaDeEleccion(m_cbo->currentIndex(), m_cbo->currentText());
    if (CargarDia) CargarDia();
}

void PaginaAgenda::OpenProvider(int eDataProviderType, const QString& strConnectionString) {
    calendarcontrol::DataProvider* dp = m_calendario ? m_calendario->dataProvider() : nullptr;
    // Detached before the reset, since the control would otherwise keep pointing at a destroyed
    // provider.
    if (dp) dp->setCustomProvider(nullptr);
    m_proveedor.reset();
    if (eDataProviderType == ProveedorSQLServer) {
        auto p = std::make_unique<providerSQLServer>();
        p->OpenDB(strConnectionString);
        // FiltrarAgenda must run before the next line, which copies the name it stores in
        // m_agendaFiltrada.
        p->FiltroAgenda = FiltrarAgenda();
        p->AgendaMostrada = m_agendaFiltrada;
        m_proveedor = std::move(p);
    } else if (eDataProviderType == ProveedorMySQL) {
        m_proveedor = std::make_unique<providerMySQL>();
        m_proveedor->OpenDB(strConnectionString);
    }
    // For the types without a provider object here, the control gets just the connection text and
    // uses its own store. A custom provider is attached before open, with its filter already set.
    if (dp) {
        dp->setConnectionString(strConnectionString);
        if (m_proveedor) {
            m_proveedor->SetCalendar(dp);
            dp->setCacheMode(1);
        }
        // A store that cannot be opened is created instead.
        if (!dp->open()) dp->create();
    }
    m_eActiveDataProvider = eDataProviderType;
    if (m_calendario) m_calendario->populate();
    if (m_picker) m_picker->redrawControl();
}

void PaginaAgenda::Command1_Click() {
    OpenProvider(ProveedorSQLServer, QStringLiteral("Provider=Custom;DSN=") + data::gBaseDatos().gDBName);
    if (!m_caption) return;
    const QString texto = m_cbo ? m_cbo->currentText() : QString();
    m_caption->setText(
        QStringLiteral("Agenda de ") +
        (texto.compare(QStringLiteral("Agenda Personal"), Qt::CaseInsensitive) != 0 ? texto : data::gBaseDatos().gUsuario));
}

void PaginaAgenda::Inicia() {
    DisableDragging_ForRecurrenceEvents = false;
    DisableInPlaceCreateEvents_ForSaSu = false;
    g_bUseBuiltInCalendarDialogs = false;
    m_eActiveDataProvider = ProveedorAccess;
    if (m_caption) m_caption->setText(QStringLiteral("Agenda de ") + data::gBaseDatos().gUsuario);
    // The chooser must be filled first, because OpenProvider reads its position through
    // FiltrarAgenda.
    CargarComboAgendas();
    OpenProvider(ProveedorSQLServer, QStringLiteral("Provider=Custom;DSN=") + data::gBaseDatos().gDBName);
}

// Mode 0 shows tooltips without asking for their text, 1 shows them and asks for it, 2 and above
// turns them off. The mode is kept even when there is no calendar.
void PaginaAgenda::setToolTips_Mode(int nMode) {
    m_toolTipsMode = nMode;
    if (!m_calendario) return;
    m_calendario->setToolTipsEnabled(nMode < 2);
    m_calendario->setAskItemTextFlag(calendarcontrol::ItemText::EventToolTip, nMode == 1);
}

} // namespace calendar
