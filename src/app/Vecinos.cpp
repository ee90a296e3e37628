/*
 * Carries the main window's calls to the parts that do the work. Many functions look for a hook in
 * the page they concern, run it when it is set and otherwise do nothing or a small default.
 * Several loading calls raise f.Cargas before they look for the hook, so the counter tells of
 * requests and not of finished loads. The schedule pass and the day load have their hooks here
 * instead, put in place by two setters. Preferences go through one section of the INI file, where
 * GrabaColumnas writes the selections that CargarTecnicos reads back.
 */
#include "app/Vecinos.h"
#include "app/MenuExes.h"
#include "app/frmMain.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/Sesion.h"
#include "platform/inhouse/ArchivoIni.h"
#include "ui/Dll_Display.h"
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>

namespace app {

namespace {
const QString kIni = QStringLiteral("KV000lm.INI");
QString leeIni(const QString& clave, const QString& porDefecto) {
    return inhouse::gIni().LeeIni(kIni, data::sesion().gSeccionEstacion, clave, porDefecto);
}
bool grabaIni(inhouse::GrabacionIni& ini, const QString& clave, const QString& valor) {
    return ini.Graba(kIni, data::sesion().gSeccionEstacion, clave, valor);
}
QString logico(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
// Stores the check box as 1 for ticked, 0 for unticked and 2 for the partly ticked state.
QString valorCheck(const QCheckBox* c) {
    return QString::number(c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0);
}
// Refills a list from a query. The list is cleared first, so a query that cannot be opened leaves
// it empty and not with old rows.
void llenaLista(QListWidget* lst, const QString& sql, const QString& campoNombre, const QString& campoId) {
    if (!lst) return;
    lst->clear();
    data::DB_Dll& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    if (!db.AbrirRecordset(sql, rs)) return;
    while (!rs->Eof()) {
        const QString nombre = base::ToText(rs->Fields().Item(campoNombre).Value());
        const QString id = base::ToText(rs->Fields().Item(campoId).Value());
        // "ANA" with id 7 becomes "ANA", 50 blanks and "7". The whole text is also the item's key
        // in the INI file, so another spacing would no longer find the selections stored before.
        lst->addItem(nombre + QString(50, QLatin1Char(' ')) + id);
        rs->MoveNext();
    }
    db.CierraRecordset(rs);
}
} // namespace

namespace vecinos {

void InicializaListTareas(frmMain& f) {
    ++f.Cargas;
    if (f.Tareas().InicializaListTareas) f.Tareas().InicializaListTareas();
}

void CargarTecnicos(QListWidget* lst) {
    llenaLista(lst, QStringLiteral("select * from v_ta_tecnicos order by nombre"), QStringLiteral("Nombre"),
               QStringLiteral("IdTecnico"));
    if (!lst) return;
    // A technician without a stored entry reads as "False" and stays unselected.
    for (int i = 0; i < lst->count(); ++i)
        lst->item(i)->setSelected(ModGlobal::ValorLogico(leeIni(lst->item(i)->text(), QStringLiteral("False")), true));
}

void cargarListStatus(frmMain&) {}
void CargarListTareas(frmMain& f, bool) {
    ++f.Cargas;
    // With a hook set, the progress sign is left to it; without one nothing else here would close
    // the sign, so the last line does.
    if (f.Tareas().CargarListTareas) return f.Tareas().CargarListTareas();
    ui::gCartel().CartelCerrar();
}
void ConfigurarTBarTareas(frmMain&) {}
void LimpiarTarea(frmMain& f) {
    if (f.Tareas().LimpiarTarea) f.Tareas().LimpiarTarea();
}
void CargaRapida(frmMain& f) {
    if (f.Tareas().CargaRapida) f.Tareas().CargaRapida();
}
void CargaIconos(frmMain& f) {
    if (f.Tareas().CargaIconos) f.Tareas().CargaIconos();
}
void AcoplarPanelTareas(frmMain& f) {
    // The hook takes no side as an argument, so the property is brought up to date before it runs.
    f.setProperty("LadoAcople", f.LadoAcople);
    if (f.Tareas().Acoplar) f.Tareas().Acoplar();
}
void InicializaListV(frmMain& f) {
    ++f.Cargas;
    if (f.Ordenes().InicializaListV) f.Ordenes().InicializaListV();
}

void GrabaColumnas(frmMain& f) {
    // A hook replaces the whole default below: none of the INI entries is then written here.
    if (f.Ordenes().GrabaColumnas) return f.Ordenes().GrabaColumnas();
    inhouse::GrabacionIni ini; // the operator is told once, whatever could not be kept
    grabaIni(ini, QStringLiteral("MostrarOrdenesDeTrabajoUsuario"), valorCheck(f.Ordenes().ChkMostrar));
    grabaIni(ini, QStringLiteral("MostrarOrdenesDeTrabajoTodas"), valorCheck(f.Ordenes().ChkVerTodas));
    const QStringList claves = {QStringLiteral("Clientes"), QStringLiteral("Proveedores"), QStringLiteral("Tecnicos"),
                                QStringLiteral("Contactos")};
    // claves and ChkOpciones go by the same index, so the order of the names decides which box is
    // stored under which key.
    for (int i = 0; i < 4; ++i) grabaIni(ini, claves.at(i), valorCheck(f.Contactos().ChkOpciones[i]));
    // Unselected items are written too, as "False"; otherwise a selection taken away would come
    // back from its old entry.
    for (QListWidget* lst : {f.Ordenes().LstTecnicos, f.NotasPedido().LstVen})
        for (int i = 0; i < lst->count(); ++i) grabaIni(ini, lst->item(i)->text(), logico(lst->item(i)->isSelected()));
    ini.Avisa(QStringLiteral("la configuración de la lista de órdenes"));
}

void CargarVendedores(QListWidget* lst) {
    llenaLista(lst, QStringLiteral("select * from v_ta_vendedores order by nombre"), QStringLiteral("Nombre"),
               QStringLiteral("IdVendedor"));
}
void CargarNP(frmMain& f) {
    ++f.Cargas;
    if (f.NotasPedido().CargarNP) f.NotasPedido().CargarNP();
}
namespace {
// A static inside the function is created at the first call, so the setter can be used at any
// moment of the start-up. Setting again replaces the earlier pass, and setting an empty function
// removes it.
std::function<void()>& pasadaCronogramas() {
    static std::function<void()> pasada;
    return pasada;
}
} // namespace
void setControlarCronogramas(std::function<void()> pasada) { pasadaCronogramas() = std::move(pasada); }
void ControlarCronogramas(frmMain&) {
    if (pasadaCronogramas()) pasadaCronogramas()();
    else ui::gCartel().CartelCerrar();
}
namespace {
std::function<void(frmMain&)>& cargaDia() {
    static std::function<void(frmMain&)> carga;
    return carga;
}
} // namespace
void setCargarDia(std::function<void(frmMain&)> carga) { cargaDia() = std::move(carga); }
void CargarDia(frmMain& f) {
    if (cargaDia()) cargaDia()(f);
}

void CargarComboAgendas(QComboBox* cbo) {
    if (!cbo) return;
    cbo->clear();
    // These three come before the query, so they are there even when it cannot be opened, and
    // index 1 below is "Agenda Personal" whatever users follow.
    cbo->addItems({QStringLiteral("Agenda Grupal"), QStringLiteral("Agenda Personal"), QStringLiteral("Todos")});
    data::DB_Dll& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    if (db.AbrirRecordset(QStringLiteral("SELECT USUARIO FROM MV_AGENDASCOMPARTIDAS WHERE USUARIOCOMPARTIDO = ") +
                              data::LiteralTexto(data::sesion().gUsuarioSistema),
                          rs)) {
        while (!rs->Eof()) {
            cbo->addItem(base::ToText(rs->Fields().Item(0).Value()).trimmed());
            rs->MoveNext();
        }
        db.CierraRecordset(rs);
    }
    cbo->setCurrentIndex(1);
}

// Type 0 changes nothing. Any other type is noted as the active one before the hook is looked for,
// so AgendaDelUsuario can go by it even with no hook set.
void OpenProvider(frmMain& f, int tipo, const QString& conexion) {
    if (tipo != 0) f.m_eActiveDataProvider = tipo;
    if (tipo != 0 && f.Agenda().OpenProvider) f.Agenda().OpenProvider(tipo, conexion);
}

void AgendaDelUsuario(frmMain& f) {
    // Another kind of store has no agendas to filter: it stays as the user chose it.
    if (f.m_eActiveDataProvider != 4) return;
    OpenProvider(f, 4, QStringLiteral("Provider=Custom;DSN=") + data::gBaseDatos().gDBName);
    if (QLabel* c = f.Agenda().lblCaption) c->setText(QStringLiteral("Agenda de ") + data::gBaseDatos().gUsuario);
}

// The word is set as a property before the hook runs, and it is stored for the user whether or not
// there is a hook.
void AplicaTema(frmMain& f, const QString& palabra) {
    f.setProperty("tema", palabra);
    if (f.Agenda().AplicaTema) f.Agenda().AplicaTema(palabra);
    ModGlobal::GrabaDfg(QStringLiteral("THEMEMENU_AGENDA_") + data::sesion().gUsuarioSistema, palabra, QString(), false,
                        QStringLiteral("DATOS"), true);
}

void ChkAviso_Click(frmMain& f) {
    inhouse::GrabacionIni ini;
    grabaIni(ini, QStringLiteral("AvisoAlarma"), valorCheck(f.Cheques().ChkAviso));
    ini.Avisa(QStringLiteral("el aviso de cheques"));
    // The state is already stored at this point, so unticking ends here with a 0 in the INI file.
    if (!f.Cheques().ChkAviso->isChecked()) return;
    const QString temporizador = base::findFileNoCase(base::programDir(), QStringLiteral("kv000tm"));
    // Tested first so that a workstation without the timer program does not reach MenuExes at all.
    if (QFileInfo(temporizador).isExecutable()) {
        QString adicional;
        MenuExes(QStringLiteral("shell:kv000tm"), adicional);
    }
}

void InicializaListNov(frmMain& f) {
    ++f.Cargas;
    if (f.Novedades().InicializaListNov) f.Novedades().InicializaListNov();
}
void InicializaNovedades(frmMain& f) {
    ++f.Cargas;
    if (f.Novedades().InicializaNovedades) f.Novedades().InicializaNovedades();
}
void CargarLstCheques(frmMain& f) {
    ++f.Cargas;
    if (f.Cheques().CargarLstCheques) f.Cheques().CargarLstCheques();
}
void AjustarAPantalla(frmMain& f) {
    if (f.Contactos().AjustarAPantalla) f.Contactos().AjustarAPantalla();
}

void CmdBuscaSaldos_Click(frmMain& f) {
    // With a hook set, neither the page nor the two options are checked here; that is left to the
    // hook.
    if (f.Saldos().Ejecutar) return f.Saldos().Ejecutar();
    // The page is recognised by its tab text, in any mix of capitals, so changing that text would
    // make the button do nothing here.
    if (f.Pestanas()->tabText(f.Pestanas()->currentIndex()).compare(QLatin1String("saldos"), Qt::CaseInsensitive) != 0)
        return;
    if (!f.Saldos().OptClientes[0]->isChecked() && !f.Saldos().OptClientes[1]->isChecked()) {
        base::MsgBox(QStringLiteral("Opcion no habilitada, debe tener autorizada la opcion Reportes de Ventas y/o Compras"));
        return;
    }
    ++f.Cargas;
}

void LoadInformeTareas(frmMain& f) {
    ++f.Cargas;
    if (f.Informe().LoadInformeTareas) f.Informe().LoadInformeTareas();
}

} // namespace vecinos
} // namespace app
