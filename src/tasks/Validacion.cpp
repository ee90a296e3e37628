// Checks of the task-entry fields by data field, the hourly rate by price class, the extra date
// fields of a task type, clearing the panel and the whole-task check before a save.
#include "accounts/Alertas.h"
#include "base/Clock.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "lookups/ModGlobalCuentas.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/office/Rtf.h"
#include "tasks/CargaTareas.h"
#include "tasks/Comun.h"
#include "workorders/ABM_Varios.h"

#include <QDate>
#include <cmath>
#include <QRegularExpression>
#include <QTextDocument>

namespace tasks {

using namespace detalle;

namespace detalle {

QString datoTabla(const QString& tabla, const QString& valorBuscado, const QString& campoDevuelto, const QString& campo) {
    auto rs =
        lee(QStringLiteral("SELECT TOP 1 * FROM %1 WHERE LTRIM(RTRIM(%2)) = ?").arg(tabla, campo), {valorBuscado.trimmed()});
    if (!HayFila(rs)) return QString();
    return u().ValorCampo(rs->Fields().Item(campoDevuelto).Value());
}

QString nombreTecnico(const QString& codigo) {
    if (codigo.trimmed().isEmpty()) return QString();
    return datoTabla(QStringLiteral("V_TA_TECNICOS"), codigo, QStringLiteral("NOMBRE"), QStringLiteral("IDTECNICO"));
}

} // namespace detalle

namespace {

constexpr auto kTitulo = "Aviso al operador!!!";

void rechaza(PanelTareas& p, const QString& mensaje) {
    p.HayError = true;
    base::MsgBox(mensaje, base::vb::Critical | base::vb::OKOnly, QString::fromUtf8(kTitulo));
}

bool esFecha(const QString& t) { return base::IsDate(t); }
QString hoy() { return base::Clock::workstationNow().date().toString(QStringLiteral("dd/MM/yyyy")); }

// A number rewritten with leading zeros to the width; other text stays as typed.
QString conCeros(const QString& t, int ancho) {
    const QString v = t.trimmed();
    if (v.isEmpty() || !base::IsNumeric(v)) return t;
    const double n = base::RoundHalfEven(base::CDbl(v), 0);
    return QString::number(qint64(n)).rightJustified(ancho, QLatin1Char('0'));
}

// "1:5" -> "01:05"; whole hours "2" -> "02:00"; anything else stays as typed.
QString horaMinutos(const QString& t) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,3})\\s*[:.]\\s*(\\d{1,2})\\s*$"));
    const auto m = re.match(t);
    if (m.hasMatch())
        return m.captured(1).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') +
               m.captured(2).rightJustified(2, QLatin1Char('0'));
    const QString v = t.trimmed();
    if (!v.isEmpty() && v.size() <= 3 && v.toInt() >= 0 && QRegularExpression(QStringLiteral("^\\d+$")).match(v).hasMatch())
        return v.rightJustified(2, QLatin1Char('0')) + QStringLiteral(":00");
    return t;
}

// The observations box takes a text: RTF as RTF, anything else as plain text.
void ponObservaciones(QTextDocument* d, const QString& t) { office::RtfToDocument(t, d); }

void validaNovedades(PanelTareas& p, const QString& df, const QString& val) {
    Campo* c = p.campo(df, Matriz::txtFieldsNov);
    const QString d = df.toUpper();
    if (d == QLatin1String("FECHADESDE") || d == QLatin1String("FECHAHASTA")) {
        if (val.isEmpty()) {
            p.setTexto(c->DataField, hoy(), Matriz::txtFieldsNov);
            return;
        }
        if (!esFecha(val)) return rechaza(p, QStringLiteral("Debe Ingresar un formato de fecha válido"));
        if (d == QLatin1String("FECHAHASTA")) {
            const QString desde = p.texto(QStringLiteral("FechaDesde"), Matriz::txtFieldsNov).trimmed();
            if (esFecha(desde) && base::CDate(desde).date() > base::CDate(val).date())
                return rechaza(p, QStringLiteral("La fecha desde no puede ser posterior a la fecha hasta"));
        }
    } else if (d == QLatin1String("CUENTA")) {
        p.CuentaActual.clear();
        if (val.isEmpty()) {
            p.lblCuenta = QStringLiteral("...");
            accounts::MostrarAlertasCliente(QString());
            return;
        }
        QString codigo = val;
        std::shared_ptr<ado::Recordset> rs;
        bool porOpcional = false;
        if (!ModGlobal::ExisteCuenta(codigo, rs, true, porOpcional) || !HayFila(rs)) {
            p.lblCuenta = QStringLiteral("...");
            return rechaza(p, QStringLiteral("La cuenta ingresada es inexistente."));
        }
        p.lblCuenta = texto(*rs, "Descripcion");
        const QString principal = texto(*rs, "Codigo").trimmed();
        p.setTexto(c->DataField, principal, Matriz::txtFieldsNov);
        p.CuentaActual = principal;
        accounts::MostrarAlertasCliente(principal);
    } else if (d == QLatin1String("IDTAREA")) {
        if (val.isEmpty()) {
            p.lbltarea = QStringLiteral("...");
            return;
        }
        auto rs = lee(QStringLiteral("SELECT TOP 1 * FROM V_TA_TAREAS WHERE IDTAREA = ? AND CHARINDEX('N',HABILITARPARA)>0"),
                      {u().CodigoFijo(val, 4)});
        if (!HayFila(rs)) {
            p.lbltarea = QStringLiteral("...");
            return rechaza(p, QStringLiteral("La tarea ingresada es inexistente."));
        }
        p.lbltarea = texto(*rs, "Descripcion");
    }
}

void validaOrden(PanelTareas& p) {
    if (!p.ValidandoTarea) p.OrdenTipeada = false;
    const QString orden = conCeros(p.texto(QStringLiteral("SUCURSAL")), 4) + conCeros(p.texto(QStringLiteral("NUMERO")), 8) +
                          p.texto(QStringLiteral("LETRA")).trimmed();
    const qint64 complemento = qint64(base::Val(p.texto(QStringLiteral("IDCOMPLEMENTO"))));
    auto rs = lee(QStringLiteral("SELECT TOP 1 * FROM V_MV_CPTE WHERE IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ? AND TC IN (?, ?)"),
                  QVariantList{orden, complemento} + inhouse::FormasCodigo(QStringLiteral("OT")));
    if (!HayFila(rs)) {
        // A refused save keeps what the operator typed; only the field's own check empties them.
        if (!p.ValidandoTarea) {
            p.setTexto(QStringLiteral("MATRICULA"), QString());
            p.setTexto(QStringLiteral("CUENTA"), QString());
            p.lblCliente = QStringLiteral("...");
        }
        return rechaza(p, QStringLiteral("La Orden de Trabajo informada no existe!!!"));
    }
    if (verdadero(valor(*rs, "anulada")))
        return rechaza(p, QStringLiteral("La Orden de Trabajo informada fue anulada previamente!!!"));
    if (verdadero(valor(*rs, "finalizada")) && orden.compare(OrdenProvisoria(), Qt::CaseInsensitive) != 0 && !p.SinAvisos)
        base::MsgBox(QStringLiteral("La Orden de trabajo se encuentra finalizada.."), base::vb::Information,
                     QStringLiteral("Aviso al operador"));
    if (p.ValidandoTarea) return;
    p.setTexto(QStringLiteral("MATRICULA"), texto(*rs, "Matricula").trimmed());
    p.setTexto(QStringLiteral("CUENTA"), texto(*rs, "Cuenta").trimmed());
    p.lblCliente = texto(*rs, "Nombre").trimmed();
    // The customer's name box shows the order's customer (the account box is closed for a real order).
    p.setTexto(QStringLiteral("RAZON_SOCIAL"), p.lblCliente);
    p.setTexto(QStringLiteral("IDTecnico"), p.tecnicoUsuario().trimmed());
    p.lblTecnico = nombreTecnico(p.tecnicoUsuario());
    // A new task on this order: the next save inserts a row.
    for (const char* df : {"IdTarea", "Descripcion", "TiempoEstimado"}) p.setTexto(QString::fromLatin1(df), QString());
    p.rtxtFields()->clear();
    p.sueltaCargada();
    // The header as the order holds it now: a new line's save writes only what the operator changes.
    p.tomaCabecera(orden);
}

// The technicians' caption from both boxes. `soloNombre`: the boxes are being left, not checked; an
// unknown code shows no name ("..." for the first) and nothing is refused or said.
void validaTecnicos(PanelTareas& p, bool soloNombre = false) {
    p.lblTecnico = QStringLiteral("...");
    const QString t1 = p.texto(QStringLiteral("IDTecnico")).trimmed();
    if (!t1.isEmpty()) {
        auto rs = lee(QStringLiteral("SELECT TOP 1 * FROM V_TA_TECNICOS WHERE LTRIM(RTRIM(IDTECNICO)) = ?"), {t1});
        if (HayFila(rs)) p.lblTecnico = texto(*rs, "Nombre");
        else if (!soloNombre) return rechaza(p, QStringLiteral("El técnico informado es inexistente!!!"));
    }
    const QString t2 = p.texto(QStringLiteral("IDTecnico2")).trimmed();
    if (t2.isEmpty()) return;
    auto rs = lee(QStringLiteral("SELECT TOP 1 * FROM V_TA_TECNICOS WHERE LTRIM(RTRIM(IDTECNICO)) = ?"), {t2});
    if (!HayFila(rs)) {
        if (!soloNombre) rechaza(p, QStringLiteral("El técnico informado es inexistente!!!"));
        return;
    }
    const QString n2 = texto(*rs, "Nombre");
    if (p.lblTecnico != QLatin1String("...") && !p.lblTecnico.isEmpty()) p.lblTecnico += QStringLiteral(" y ") + n2;
    else p.lblTecnico = n2;
}

// The state box shows the state of the code: its name, its colour and the running-task sign. False
// when the catalogue has no such code (the box then shows none).
bool muestraEstado(PanelTareas& p, const QString& codigo) {
    auto rs = lee(QStringLiteral("SELECT * FROM V_TA_STATUS WHERE LTRIM(CODIGOESTADO) = ?"), {codigo});
    if (!HayFila(rs)) {
        p.lblEstado.clear();
        p.lblEstadoFondo = QColor(255, 255, 255);
        p.Timer1 = false;
        return false;
    }
    p.lblEstadoFondo = colorBgr(valor(*rs, "Color"));
    p.lblEstado = texto(*rs, "Descripcion");
    p.Timer1 = texto(*rs, "Tipo").trimmed().compare(QLatin1String("E"), Qt::CaseInsensitive) == 0;
    return true;
}

void validaTarea(PanelTareas& p, const QString& val) {
    if (!p.ValidandoTarea) {
        p.TareaTipeada = false;
        p.setTexto(QStringLiteral("Descripcion"), QString());
        p.setTexto(QStringLiteral("TiempoEstimado"), QString());
    }
    if (val.isEmpty()) return rechaza(p, QStringLiteral("Debe informar un código de tarea!!!"));
    auto rs = lee(QStringLiteral("SELECT TOP 1 * FROM V_TA_TAREAS WHERE LTRIM(RTRIM(IDTAREA)) = ?"), {val});
    if (!HayFila(rs)) return rechaza(p, QStringLiteral("El código de tarea informado es inexistente!!!"));
    if (p.ValidandoTarea) return;
    p.setTexto(QStringLiteral("Descripcion"), texto(*rs, "Descripcion"));
    // A Null estimate counts as 0 minutes.
    const QVariant est = valor(*rs, "HorasEstimadas");
    const double minutos = base::IsNullOrEmpty(est) || !base::IsNumeric(est) ? 0 : base::CDbl(est);
    p.setTexto(QStringLiteral("TiempoEstimado"), ModGlobal::FmtHoras(qint64(minutos)));
    p.QzArribaAbajoValor = int(minutos);
    p.setTexto(
        QStringLiteral("VALORHORA_S_IVA"),
        ModGlobal::FmtMoneda(QString::number(ValorHoraT(*rs, p.texto(QStringLiteral("CUENTA"))), 'f', 4), -1, false, 0));
    MostrarDatosAdicionales(p, texto(*rs, "IDTAREA"));
    ponObservaciones(p.rtxtFields(), texto(*rs, "descripcionadicional"));
}

void validaPanel(PanelTareas& p, const QString& df, const QString& val) {
    const QString d = df.toUpper();
    auto fechaExtra = [&](const char* mensaje) {
        if (!val.isEmpty() && !esFecha(val)) rechaza(p, QString::fromUtf8(mensaje));
    };
    if (d == QLatin1String("SUCURSAL")) p.setTexto(df, conCeros(p.texto(df), 4));
    else if (d == QLatin1String("NUMERO")) p.setTexto(df, conCeros(p.texto(df), 8));
    else if (d == QLatin1String("IDCOMPLEMENTO")) {
        if (val.isEmpty()) p.setTexto(df, QStringLiteral("0"));
    } else if (d == QLatin1String("FECHA")) {
        if (val.isEmpty()) p.setTexto(df, hoy());
        else if (!esFecha(val)) rechaza(p, QStringLiteral("El formato de fecha informado es incorrecto!!!"));
    } else if (d == QLatin1String("TIEMPOESTIMADO")) {
        p.setTexto(df, horaMinutos(p.texto(df)));
        // The up/down control beside the box shows the same time in minutes.
        if (!p.texto(df).trimmed().isEmpty()) p.QzArribaAbajoValor = int(base::Val(FormatoDosDigitos(p.texto(df), false)));
    }
    else if (d == QLatin1String("FHPRESENTACION"))
        fechaExtra("El valor informado para la fecha de presentación es incorrecto!!!");
    else if (d == QLatin1String("FHEMISION")) fechaExtra("El valor informado para la fecha de emisión es incorrecto!!!");
    else if (d == QLatin1String("FHENTREGA")) fechaExtra("El valor informado para la fecha de entrega es incorrecto!!!");
    else if (d == QLatin1String("VALORHORA_S_IVA")) ValidaImporteSinIva(p);
    else if (d == QLatin1String("CODIGOESTADO")) {
        if (val.isEmpty()) return;
        // A refused code keeps what the box showed: the operator corrects it and presses Enter again.
        auto rs = lee(QStringLiteral("SELECT TOP 1 CODIGOESTADO FROM V_TA_STATUS WHERE LTRIM(CODIGOESTADO) = ?"), {val});
        if (!HayFila(rs)) return rechaza(p, QStringLiteral("El codigo de estado ingresado no existe!"));
        muestraEstado(p, val);
    } else if (d == QLatin1String("LETRA")) validaOrden(p);
    else if (d == QLatin1String("CUENTA")) {
        p.CuentaTipeada = false;
        p.lblCliente = QStringLiteral("...");
        if (val.isEmpty()) return;
        auto rs = lee(QString::fromLatin1(kCuentaPorCodigo), {val});
        if (!HayFila(rs)) return rechaza(p, QStringLiteral("El cliente informado es inexistente!!!"));
        p.lblCliente = texto(*rs, "razon_social");
        if (!p.ValidandoTarea) {
            p.setTexto(QStringLiteral("RAZON_SOCIAL"), p.lblCliente);
            p.setTexto(QStringLiteral("Solicitante"), texto(*rs, "Mail"));
        }
    } else if (d == QLatin1String("IDTECNICO") || d == QLatin1String("IDTECNICO2")) validaTecnicos(p);
    else if (d == QLatin1String("IDTAREA")) validaTarea(p, val);
}

} // namespace

void Campo_Valida(PanelTareas& p, const QString& dataField, Matriz m) {
    p.HayError = false;
    if (m == Matriz::Otra) return;
    const Campo* c = p.campo(dataField, m);
    if (!c) return;
    const QString df = c->DataField;
    const QString val = c->Texto.trimmed();
    if (m == Matriz::txtFieldsNov) validaNovedades(p, df, val);
    else validaPanel(p, df, val);
    p.avisaEstado();
}

bool ValidaImporteSinIva(PanelTareas& p) {
    const QString t = p.texto(QStringLiteral("VALORHORA_S_IVA")).trimmed();
    // A rate that is no amount would be stored as 0.
    if (!p.TxtImporteVisible || t.isEmpty() || u().EsImporte(t, false)) return true;
    rechaza(p, QStringLiteral("El importe sin IVA informado (%1) no es un importe válido!!!").arg(t));
    return false;
}

void SaleDeCampo(PanelTareas& p, const QString& dataField) {
    // The name beside a technician or a state follows the code in its box however the box is left;
    // leaving checks nothing and says nothing (Enter and the save do).
    if (dataField.compare(QLatin1String("IDTecnico"), Qt::CaseInsensitive) == 0 ||
        dataField.compare(QLatin1String("IDTecnico2"), Qt::CaseInsensitive) == 0) {
        validaTecnicos(p, true);
        p.avisaEstado();
        return;
    }
    if (dataField.compare(QLatin1String("CodigoEstado"), Qt::CaseInsensitive) == 0) {
        const QString codigo = p.texto(dataField).trimmed();
        if (codigo.isEmpty()) return; // an empty box keeps what the state box shows, as Enter does
        muestraEstado(p, codigo);
        p.avisaEstado();
        return;
    }
    if (dataField.compare(QLatin1String("IdTarea"), Qt::CaseInsensitive) == 0) {
        // A code typed and left with Tab brings its own description, time and rate, so the panel
        // never shows (nor saves) one code with another's data. An emptied code is left for the
        // save to refuse.
        if (p.TareaTipeada && !p.texto(QStringLiteral("IdTarea")).trimmed().isEmpty())
            Campo_Valida(p, QStringLiteral("IdTarea"));
        return;
    }
    if (dataField.compare(QLatin1String("CUENTA"), Qt::CaseInsensitive) != 0 || !p.CuentaTipeada) return;
    Campo_Valida(p, QStringLiteral("CUENTA"));
}

void EntraEnCampo(PanelTareas& p, const QString& dataField) {
    if (!p.OrdenTipeada) return;
    for (const char* o : {"SUCURSAL", "NUMERO", "LETRA", "IDCOMPLEMENTO"})
        if (dataField.compare(QLatin1String(o), Qt::CaseInsensitive) == 0) return;
    Campo_Valida(p, QStringLiteral("LETRA"));
    if (p.HayError) p.pideFoco(QStringLiteral("NUMERO"), true);
}

double ValorHoraT(ado::Recordset& tarea, const QString& cuenta) {
    double tarifa = 0;
    try {
        tarifa = u().ValorMoneda(valor(tarea, "ValorHora"));
    } catch (...) {
    }
    QString clase;
    try {
        clase =
            datoTabla(QStringLiteral("MA_CUENTASADIC"), cuenta, QStringLiteral("CLASE"), QStringLiteral("CODIGO")).trimmed();
    } catch (...) {
    }
    // A class that is no number (none, empty) keeps the hourly rate, like any class outside 0..8.
    if (clase.isEmpty() || !base::IsNumeric(clase)) return tarifa;
    const double n = base::CDbl(clase);
    if (n != std::floor(n) || n < 0 || n > 8) return tarifa;
    static const char* columnas[] = {"VALORCosto", "ValorHora",  "ValorHora2", "ValorHora3", "ValorHora4",
                                     "ValorHora5", "ValorHora6", "ValorHora7", "ValorHora8"};
    try {
        return u().ValorMoneda(valor(tarea, columnas[int(n)]));
    } catch (...) {
        return tarifa;
    }
}

void MostrarDatosAdicionales(PanelTareas& p, const QString& IdTarea) {
    auto rs = lee(QStringLiteral("SELECT * FROM V_TA_TAREAS WHERE IDTAREA = ?"), {u().CodigoFijo(IdTarea, 4)});
    if (!HayFila(rs)) return;
    const std::pair<const char*, const char*> pares[] = {{"pidefhpresentacion", "FhPresentacion"},
                                                         {"pidefhemision", "FhEmision"},
                                                         {"pidenroexp", "NroExp"},
                                                         {"pidefhentrega", "FhEntrega"}};
    bool alguno = false;
    for (const auto& [bandera, df] : pares) {
        const QVariant v = valor(*rs, bandera);
        Campo* c = p.campo(QString::fromLatin1(df));
        if (base::IsNullOrEmpty(v)) {
            c->Visible = false;
            p.setTexto(c->DataField, QString());
        } else {
            c->Habilitado = verdadero(v);
            c->Visible = true;
            alguno = true;
        }
    }
    p.frmDatosAdic = alguno;
    p.avisaEstado();
}

void LimpiarTarea(PanelTareas& p) {
    for (Campo& c : p.campos()) {
        const QString d = c.DataField.toUpper();
        if (d == QLatin1String("FECHADESDE") || d == QLatin1String("FECHAHASTA") || d == QLatin1String("CLIENTE")) continue;
        p.setTexto(c.DataField, QString());
    }
    p.rtxtFields()->clear();
    p.RichTextBox1()->clear();
    p.pideFoco(QStringLiteral("SUCURSAL"));
    p.lblCliente = QStringLiteral("...");
    p.lblTecnico = QStringLiteral("...");
    // The signs that describe the task go with it: no state caption for the emptied state code, no
    // running sign, no minutes beside the emptied time and no priority of the task before.
    p.lblEstado.clear();
    p.lblEstadoFondo = QColor(255, 255, 255);
    p.Timer1 = false;
    p.lblTareaIn = false;
    p.QzArribaAbajoValor = 0;
    p.Prioridad = 0;
    // An empty panel holds no stored row and no worked hours: what is typed next is a new task.
    p.sueltaCargada();
    p.MarcaDiario = false;
    p.AyudaObservaciones.clear();
    p.CuentaTipeada = false;
    p.TareaTipeada = false;
    p.OrdenTipeada = false;
    p.CuentaActual.clear();
    p.OrdenMostrada.clear();
    p.CabeceraMostrada.Suelta();
    p.tomaBase();
    p.avisaEstado();
}

bool ValidarTarea(PanelTareas& p) {
    // A code typed and not yet checked (F2 pressed in its box): the whole-task check tests values
    // without filling, so the description, time and rate of the code before would be saved under
    // the new code. They are filled now and the operator looks at them before saving.
    if (p.TareaTipeada && !p.texto(QStringLiteral("IdTarea")).trimmed().isEmpty()) {
        Campo_Valida(p, QStringLiteral("IdTarea"));
        if (p.HayError) return false;
        p.HayError = true;
        base::MsgBox(QStringLiteral("Se completaron la descripción, el tiempo y el importe de la tarea %1 (%2). "
                                    "Verifíquelos y vuelva a grabar.")
                         .arg(p.texto(QStringLiteral("IdTarea")).trimmed(), p.texto(QStringLiteral("Descripcion")).trimmed()),
                     base::vb::Information | base::vb::OKOnly, QStringLiteral("Atención"));
        return false;
    }
    p.ValidandoTarea = true;
    struct Fin {
        PanelTareas& p;
        ~Fin() { p.ValidandoTarea = false; }
    } fin{p};
    QStringList orden;
    for (const Campo& c : p.campos()) orden << c.DataField;
    for (const QString& df : orden) {
        Campo_Valida(p, df);
        if (p.HayError) return false;
    }
    const QString numero =
        p.texto(QStringLiteral("SUCURSAL")) + p.texto(QStringLiteral("NUMERO")) + p.texto(QStringLiteral("LETRA"));
    // A loaded task line is judged by its own state; the save judges it again when it records the
    // movement. A state box left as loaded asks for no change: the save keeps whatever state the
    // line has by then.
    // A new planned line (not stored yet) is judged by the movements of its task code alone.
    const float secuencia =
        p.IdTareaCargada.isEmpty() || p.CargadaDiario ? 0 : ABM_Varios::SecuenciaDeLinea(p.IdTareaCargada);
    const bool lineaNueva = p.IdTareaCargada.isEmpty() && !p.MarcaDiario;
    const QString refusal =
        p.EstadoSinTocar() ? QString()
                           : ABM_Varios::ValidarCambioEstado(QStringLiteral("OT"), numero, p.texto(QStringLiteral("IdTarea")),
                                                             p.texto(QStringLiteral("CodigoEstado")), secuencia, lineaNueva);
    if (!refusal.isEmpty()) {
        p.HayError = true;
        base::MsgBox(refusal, base::vb::Information | base::vb::OKOnly, QStringLiteral("Atención"));
        return false;
    }
    const QString pideKm = datoTabla(QStringLiteral("V_TA_TAREAS"), p.texto(QStringLiteral("IdTarea")),
                                     QStringLiteral("PideKM"), QStringLiteral("IDTAREA"));
    if (verdadero(pideKm) && p.texto(QStringLiteral("MATRICULA")).trimmed().isEmpty()) {
        p.HayError = true;
        base::MsgBox(QStringLiteral("Debe informar la matricula para esta tarea"), base::vb::Information | base::vb::OKOnly,
                     QStringLiteral("Atención"));
    }
    return !p.HayError;
}

QString FormatoDosDigitos(const QString& texto, bool aHoras) {
    if (aHoras) {
        const qint64 minutos = qint64(base::RoundHalfEven(base::Val(texto), 0));
        return QStringLiteral("%1:%2").arg(QString::number(minutos / 60).rightJustified(2, QLatin1Char('0')),
                                           QString::number(minutos % 60).rightJustified(2, QLatin1Char('0')));
    }
    const int dos = texto.indexOf(QLatin1Char(':'));
    const double horas = base::Val(dos < 0 ? texto : texto.left(dos));
    const double minutos = dos < 0 ? 0 : base::Val(texto.mid(dos + 1));
    return QString::number(qint64(horas * 60 + minutos));
}

} // namespace tasks
