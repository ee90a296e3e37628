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
#include <QListWidget>

namespace app {

namespace {
const QString kIni = QStringLiteral("KV000lm.INI");
QString leeIni(const QString& clave, const QString& porDefecto) {
    return inhouse::gIni().LeeIni(kIni, data::sesion().gSeccionEstacion, clave, porDefecto);
}
bool grabaIni(const QString& clave, const QString& valor) {
    return inhouse::gIni().GrabaIni(kIni, data::sesion().gSeccionEstacion, clave, valor);
}
QString logico(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
QString valorCheck(const QCheckBox* c) {
    return QString::number(c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0);
}
void llenaLista(QListWidget* lst, const QString& sql, const QString& campoNombre, const QString& campoId) {
    if (!lst) return;
    lst->clear();
    data::DB_Dll& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    if (!db.AbrirRecordset(sql, rs)) return;
    while (!rs->Eof()) {
        const QString nombre = base::ToText(rs->Fields().Item(campoNombre).Value());
        const QString id = base::ToText(rs->Fields().Item(campoId).Value());
        lst->addItem(nombre + QString(50, QLatin1Char(' ')) + id);
        rs->MoveNext();
    }
    db.CierraRecordset(rs);
}
} // namespace

FhOcx::FhOcx(QWidget* parent) : QWidget(parent) {
    // Its parts carry no names: the control's state is saved through Fh_Desde, Fh_Hasta and
    // PeriodoSeleccionado, not as controls of the window.
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    m_periodo = new QComboBox(this);
    m_periodo->addItems({QString(), QStringLiteral("Hoy"), QStringLiteral("Semana Actual"), QStringLiteral("Mes Actual"),
                         QStringLiteral("Año Actual")});
    m_desde = new QLineEdit(this);
    m_desde->setPlaceholderText(QStringLiteral("Desde"));
    m_desde->setMaximumWidth(100);
    m_hasta = new QLineEdit(this);
    m_hasta->setPlaceholderText(QStringLiteral("Hasta"));
    m_hasta->setMaximumWidth(100);
    h->addWidget(m_periodo);
    h->addWidget(m_desde);
    h->addWidget(m_hasta);
    connect(m_periodo, &QComboBox::textActivated, this, [this](const QString& p) { aplicaPeriodo(p); });
}

void FhOcx::DefineColorFondo(unsigned color) {
    if (color == 0) {
        setStyleSheet(QString());
        return;
    }
    // Colours come in the classic BGR order.
    const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
    setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(%1,%2,%3); }").arg(r).arg(g).arg(b));
}

void FhOcx::aplicaPeriodo(const QString& periodo) {
    const QDate hoy = ModGlobal::FechaServidor().date();
    QDate d, h;
    if (periodo == QLatin1String("Hoy")) d = h = hoy;
    else if (periodo == QLatin1String("Semana Actual")) {
        d = hoy.addDays(1 - hoy.dayOfWeek());
        h = d.addDays(6);
    } else if (periodo == QLatin1String("Mes Actual")) {
        d = QDate(hoy.year(), hoy.month(), 1);
        h = d.addMonths(1).addDays(-1);
    } else if (periodo == QStringLiteral("Año Actual")) {
        d = QDate(hoy.year(), 1, 1);
        h = QDate(hoy.year(), 12, 31);
    }
    if (d.isValid()) m_desde->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    if (h.isValid()) m_hasta->setText(h.toString(QStringLiteral("dd/MM/yyyy")));
}

void FhOcx::CargarPeriodo(const QString& Periodo, const QString& FechaD, const QString& FechaH) {
    if (!Periodo.isEmpty()) {
        int i = m_periodo->findText(Periodo, Qt::MatchFixedString);
        if (i < 0) {
            m_periodo->addItem(Periodo);
            i = m_periodo->count() - 1;
        }
        m_periodo->setCurrentIndex(i);
        aplicaPeriodo(m_periodo->currentText());
    }
    if (base::IsDate(FechaD)) m_desde->setText(base::Format(base::CDate(FechaD), QStringLiteral("dd/mm/yyyy")));
    if (base::IsDate(FechaH)) m_hasta->setText(base::Format(base::CDate(FechaH), QStringLiteral("dd/mm/yyyy")));
}

namespace vecinos {


void InicializaListTareas(frmMain& f) { ++f.Cargas; }

void CargarTecnicos(QListWidget* lst) {
    llenaLista(lst, QStringLiteral("select * from v_ta_tecnicos order by nombre"), QStringLiteral("Nombre"),
               QStringLiteral("IdTecnico"));
    if (!lst) return;
    for (int i = 0; i < lst->count(); ++i)
        lst->item(i)->setSelected(ModGlobal::ValorLogico(leeIni(lst->item(i)->text(), QStringLiteral("False")), true));
}

void cargarListStatus(frmMain&) {}
void CargarListTareas(frmMain& f, bool) {
    ++f.Cargas;
    ui::gCartel().CartelCerrar();
}
void ConfigurarTBarTareas(frmMain&) {}
void LimpiarTarea(frmMain&) {}
void CargaRapida(frmMain&) {}
void CargaIconos(frmMain&) {}
void AcoplarPanelTareas(frmMain& f) { f.setProperty("LadoAcople", f.LadoAcople); }
void InicializaListV(frmMain& f) { ++f.Cargas; }

void GrabaColumnas(frmMain& f) {
    grabaIni(QStringLiteral("MostrarOrdenesDeTrabajoUsuario"), valorCheck(f.ChkMostrar));
    grabaIni(QStringLiteral("MostrarOrdenesDeTrabajoTodas"), valorCheck(f.ChkVerTodas));
    const QStringList claves = {QStringLiteral("Clientes"), QStringLiteral("Proveedores"), QStringLiteral("Tecnicos"),
                                QStringLiteral("Contactos")};
    for (int i = 0; i < 4; ++i) grabaIni(claves.at(i), valorCheck(f.ChkOpciones[i]));
    for (QListWidget* lst : {f.LstTecnicos, f.LstVen})
        for (int i = 0; i < lst->count(); ++i) grabaIni(lst->item(i)->text(), logico(lst->item(i)->isSelected()));
}

void CargarVendedores(QListWidget* lst) {
    llenaLista(lst, QStringLiteral("select * from v_ta_vendedores order by nombre"), QStringLiteral("Nombre"),
               QStringLiteral("IdVendedor"));
}
void CargarNP(frmMain& f) { ++f.Cargas; }
void ControlarCronogramas(frmMain&) { ui::gCartel().CartelCerrar(); }
void CargarDia(frmMain&) {}

void CargarComboAgendas(QComboBox* cbo) {
    if (!cbo) return;
    cbo->clear();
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

void OpenProvider(frmMain& f, int tipo, const QString&) {
    if (tipo != 0) f.m_eActiveDataProvider = tipo;
}

void AplicaTema(frmMain& f, const QString& palabra) {
    f.setProperty("tema", palabra);
    ModGlobal::GrabaDfg(QStringLiteral("THEMEMENU_AGENDA_") + data::sesion().gUsuarioSistema, palabra, QString(), false,
                        QStringLiteral("DATOS"), true);
}

void ChkAviso_Click(frmMain& f) {
    grabaIni(QStringLiteral("AvisoAlarma"), valorCheck(f.ChkAviso));
    if (!f.ChkAviso->isChecked()) return;
    const QString temporizador = base::findFileNoCase(base::programDir(), QStringLiteral("kv000tm"));
    if (QFileInfo(temporizador).isExecutable()) {
        QString adicional;
        MenuExes(QStringLiteral("shell:kv000tm"), adicional);
    }
}

void InicializaListNov(frmMain& f) { ++f.Cargas; }
void InicializaNovedades(frmMain& f) { ++f.Cargas; }
void CargarLstCheques(frmMain& f) { ++f.Cargas; }
void AjustarAPantalla(frmMain&) {}

void CmdBuscaSaldos_Click(frmMain& f) {
    if (f.SSTabInforme->tabText(f.SSTabInforme->currentIndex()).compare(QLatin1String("saldos"), Qt::CaseInsensitive) != 0)
        return;
    if (!f.OptClientes[0]->isChecked() && !f.OptClientes[1]->isChecked()) {
        base::MsgBox(QStringLiteral("Opcion no habilitada, debe tener autorizada la opcion Reportes de Ventas y/o Compras"));
        return;
    }
    ++f.Cargas;
}

void LoadInformeTareas(frmMain& f, const QString&) { ++f.Cargas; }

} // namespace vecinos
} // namespace app
