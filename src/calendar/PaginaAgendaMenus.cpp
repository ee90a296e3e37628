// The option commands of the calendar's menus: view settings, advanced options, time zone, the
// resource manager with its setup file, and the label editor.
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/FrmEtiquetas.h"
#include "calendar/PaginaAgenda.h"
#include "calendar/frmAdvancedOptions.h"
#include "calendar/frmResourcesManager.h"
#include "calendar/frmSettings.h"
#include "calendar/frmTimeZone.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/ResourcesManager.h"
#include <QDir>
#include <QRegularExpression>

namespace calendar {

namespace {

// exec returns once the dialog is closed, so callers can read its outcome right after this call; a
// replacement in MostrarModal has to keep to that.
void muestra(PaginaAgenda& p, QDialog& d) {
    if (p.MostrarModal) p.MostrarModal(d);
    else d.exec();
}

// The agenda a connection text names ("Provider=Custom;DSN=base;Agenda=NOMBRE"), and the text
// without it.
QString agendaDeConexion(const QString& conexion, QString* resto) {
    // The key counts only at the start or after a semicolon, so "MiAgenda=" does not match. In
    // "Provider=Custom;DSN=base;Agenda=NOMBRE" the match is ";Agenda=NOMBRE" and the capture
    // "NOMBRE"; removing the match with its leading semicolon leaves "Provider=Custom;DSN=base".
    static const QRegularExpression clave(QStringLiteral("(?:^|;)\\s*Agenda\\s*=([^;]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = clave.match(conexion);
    if (resto) {
        *resto = conexion;
        if (m.hasMatch()) {
            resto->remove(m.capturedStart(), m.capturedLength());
            if (!resto->endsWith(QLatin1Char(';')) && conexion.endsWith(QLatin1Char(';'))) *resto += QLatin1Char(';');
        }
    }
    // Empty both when the key is missing and when its value is blank; the provider factory treats
    // the two alike.
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Whether the logged-in user may look at that agenda: his own, the group agenda, or one shared
// with him.
bool puedeVerAgenda(const QString& agenda) {
    // The group agenda and the user's own are settled without the database. For any other, one
    // sharing row is enough, and a query that could not be opened leaves the answer at false.
    const QString usuario = data::sesion().gUsuarioSistema;
    if (agenda.compare(AgendaGrupal(), Qt::CaseInsensitive) == 0) return true;
    if (!usuario.isEmpty() && agenda.compare(usuario, Qt::CaseInsensitive) == 0) return true;
    ado::RecordsetPtr rs;
    bool si = false;
    if (data::gBaseDatos().AbrirRecordset(
            QStringLiteral("SELECT USUARIO FROM MV_AGENDASCOMPARTIDAS WHERE USUARIO = ? AND USUARIOCOMPARTIDO = ?"),
            QVariantList{agenda, usuario}, rs))
        si = !rs->Eof();
    data::gBaseDatos().CierraRecordset(rs);
    return si;
}

// The provider of one agenda shown beside the calendar's own.
class ProveedorDeRecurso : public providerSQLServer {
public:
    // Runs before the base class destructor, which therefore finds m_pCalendar already null.
    ~ProveedorDeRecurso() override { m_pCalendar = nullptr; }
    QString Agenda;

protected:
    // A new appointment typed into another user's column would belong to his agenda: refused.
    bool PermiteEvento(const EventPtr& e, bool nuevo) const override {
        // Only new events are held back here, by the right to modify this column's agenda; changes
        // to existing ones go straight to the base class rule.
        if (nuevo && !PuedeModificarAgenda(Agenda)) {
            base::MsgBox(MensajeAgendaSoloLectura(Agenda), base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
            return false;
        }
        return providerSQLServer::PermiteEvento(e, nuevo);
    }
};

} // namespace

// The manager is made once and kept with the page. Its factory captures nothing of the page:
// whatever it needs comes from the connection text and the session, and the caller shares
// ownership of the provider it returns.
calendarcontrol::ResourcesManager& PaginaAgenda::g_DataResourcesMan() {
    if (!m_recursos) {
        m_recursos = std::make_unique<calendarcontrol::ResourcesManager>();
        m_recursos->setCustomProviderFactory([](const QString& conexion, calendarcontrol::DataProvider* dp)
                                                 -> std::shared_ptr<calendarcontrol::CustomProvider> {
            QString resto;
            const QString agenda = agendaDeConexion(conexion, &resto);
            // Only a custom connection that names an agenda gets a provider from here; for any
            // other text the factory returns null.
            if (agenda.isEmpty() || !conexion.startsWith(QStringLiteral("Provider=Custom;"), Qt::CaseInsensitive))
                return nullptr;
            auto p = std::make_shared<ProveedorDeRecurso>();
            p->Agenda = agenda;
            // The provider is opened with the text freed of the Agenda key, which serves only to
            // choose the filter.
            p->OpenDB(resto);
            if (puedeVerAgenda(agenda)) {
                p->FiltroAgenda = QStringLiteral(" and NOMBREAGENDA = ") + data::LiteralTexto(agenda) + QStringLiteral(" ");
            } else {
                // A condition no row meets: the resource still gets a working provider, but its
                // column stays empty and the user is told why.
                p->FiltroAgenda = QStringLiteral(" and 1 = 0 ");
                base::MsgBox(QStringLiteral("La agenda ") + agenda + QStringLiteral(" no está compartida con usted."),
                             base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
            }
            // Bound to the calendar last, when connection and filter are both in place.
            p->SetCalendar(dp);
            return p;
        });
    }
    return *m_recursos;
}

QString PaginaAgenda::ArchivoRecursos() { return QDir(base::dataDir()).filePath(QStringLiteral("CalMulSchSampleVB.xml")); }

void PaginaAgenda::mnuSettings_Click() {
    if (!m_calendario) return;
    frmSettings f(*this, Ventana);
    muestra(*this, f);
}

void PaginaAgenda::mnuAdvancedOptions_Click() {
    if (!m_calendario) return;
    frmAdvancedOptions f(*this, Ventana);
    muestra(*this, f);
}

void PaginaAgenda::mnuChangeTimeZone_Click() {
    if (!m_calendario) return;
    // The counter is passed by address, so the dialog works on the page's own count, the one
    // mnuResourcesManager_Click checks.
    frmTimeZone f(m_calendario, &ModalFormsRunningCounter, Ventana);
    muestra(*this, f);
}

void PaginaAgenda::mnuResourcesManager_Click() {
    // The resource manager does not open while the count shows another calendar dialog open.
    if (ModalFormsRunningCounter != 0 || !m_calendario) return;
    frmResourcesManager f(g_DataResourcesMan(), &ModalFormsRunningCounter, Ventana);
    muestra(*this, f);
    if (f.Cancelled) return;
    if (!GuardaYAplicaRecursos())
        base::MsgBox(QStringLiteral("No se pudo guardar la configuración de recursos en ") + ArchivoRecursos() +
                         QStringLiteral("."),
                     base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
}

bool PaginaAgenda::GuardaYAplicaRecursos() {
    calendarcontrol::ResourcesManager& r = g_DataResourcesMan();
    // The data folder may not exist yet, and the setup could not be written into a missing folder.
    QDir().mkpath(base::dataDir());
    const bool guardado = r.saveSetup(ArchivoRecursos());
    // Applied whether or not the file was written, so a failed save costs only the stored copy;
    // the view is then refreshed and redrawn to show the new resources.
    if (m_calendario) {
        r.applySetup(m_calendario);
        m_calendario->refreshView();
        m_calendario->redrawView();
    }
    return guardado;
}

// A window that is still visible is kept with its contents and merely brought to the front. A
// hidden one is replaced, and the assignment destroys the old window.
void PaginaAgenda::mnuEditarEtiquetas_Click() {
    if (!m_etiquetas) m_etiquetas = std::make_unique<FrmEtiquetas>();
    else if (m_etiquetas->isHidden()) {
        // Closed since: the next opening starts with an empty list.
        m_etiquetas = std::make_unique<FrmEtiquetas>();
    }
    m_etiquetas->show();
    m_etiquetas->raise();
    m_etiquetas->activateWindow();
}

// Null until the first opening; after closing it still returns the hidden window, until the next
// opening replaces it.
QWidget* PaginaAgenda::EditorEtiquetas() const { return m_etiquetas.get(); }

} // namespace calendar
