// Expansion of schedules into occurrence rows, the start-up pass over them, and the generation of
// work orders from pending occurrences.
#include "workorders/ModCronogramasOT.h"
#include "workorders/ImportesOrden.h"
#include "workorders/Ordenes.h"
#include "workorders/Registro.h"

#include "base/Avisos.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "calendar/Rt_Agenda.h"
#include "data/Cambios.h"
#include "data/DB_Dll.h"
#include "data/LectorFilas.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/Dll_Display.h"
#include "vouchers/ModNumeracion.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace ModCronogramasOT {

namespace {

using ordenes::FalloSql;
inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }

QVariant campo(ado::Recordset& rs, const QString& nombre) { return rs.Fields().Item(nombre).Value(); }
QString texto(ado::Recordset& rs, const QString& nombre) { return u().ValorCampo(campo(rs, nombre)); }

bool esVerdadero(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return false;
    const QString t = u().ValorCampo(v).trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
    return u().ValorDoble(t) != 0;
}

// A number the series needs: a value that is not a number stops the expansion as the runtime's
// type mismatch would.
double numeroSerie(const QVariant& v, const char* columna) {
    const QString t = u().ValorCampo(v).trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok) return d;
    throw base::VbError(13, QStringLiteral("No coinciden los tipos (%1)").arg(QString::fromLatin1(columna)));
}

QDateTime comoFecha(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return base::CDate(v);
}

void avisaErrores(const FalloSql& f) {
    qCWarning(lcOrdenes) << "cronograma:" << f.descripcion;
    base::MsgBox(f.descripcion, base::vb::OKOnly);
}

// Part of a caller's transaction (the schedule dialog's save): a refused statement ends the work
// there, for the caller to undo and tell once.
bool enTransaccionAjena() { return data::gBaseDatos().EnTransaccion(); }

// Runs a statement of the expansion; a refusal is shown and the work goes on (raised inside a
// caller's transaction).
void ejecutaAvisando(const QString& sql, const QVariantList& valores) {
    try {
        ordenes::Ejecuta(sql, valores);
    } catch (const FalloSql& f) {
        if (enTransaccionAjena()) throw;
        avisaErrores(f);
    }
}

QString unidad(const QString& frecuencia) {
    const QString f = frecuencia.trimmed().toUpper();
    if (f == QLatin1String("D")) return QStringLiteral("d");
    if (f == QLatin1String("S")) return QStringLiteral("ww");
    if (f == QLatin1String("M")) return QStringLiteral("m");
    if (f == QLatin1String("A")) return QStringLiteral("yyyy");
    return QString();
}

// The operator's answer to an error of a step: 4 retry, 5 go on, anything else leave.
enum class Paso { Hecho, Seguir, Salir };
template <class F>
Paso protegido(F&& paso, const std::function<void()>& antesDelAviso = {}) {
    for (;;) {
        int r = 0;
        try {
            paso();
            return Paso::Hecho;
        } catch (const FalloSql& f) {
            if (antesDelAviso) antesDelAviso();
            r = u().AvisoErrorComun(base::VbError(f.numero ? f.numero : -1, f.descripcion));
        } catch (const std::exception& e) {
            if (antesDelAviso) antesDelAviso();
            r = u().AvisoErrorComun(e);
        }
        if (r == 4) continue;
        return r == 5 ? Paso::Seguir : Paso::Salir;
    }
}

} // namespace

namespace {

// The series of a master row, as the expansion reads it.
struct Maestro {
    QVariant clave;
    QString id, cuenta, frecuencia;
    QVariant cada, repeticiones;
    QDateTime inicio;
};

Maestro maestroDe(ado::Recordset& rs) {
    Maestro m;
    m.clave = campo(rs, QStringLiteral("ID"));
    m.id = texto(rs, QStringLiteral("IdComprobante"));
    m.cuenta = texto(rs, QStringLiteral("Cuenta"));
    m.frecuencia = texto(rs, QStringLiteral("Frecuencia"));
    m.cada = campo(rs, QStringLiteral("CADA"));
    m.repeticiones = campo(rs, QStringLiteral("Repeticiones"));
    m.inicio = comoFecha(campo(rs, QStringLiteral("Fecha_Inicio")));
    return m;
}

// The guarded insert of one occurrence. Another workstation may have written the same occurrence
// in between: the unique index refuses the second row, which is the outcome wanted.
// propaga: a refusal is raised for the caller's transaction instead of shown.
void insertaOcurrencia(const Maestro& m, double cada, const QDateTime& fecha, double repeticiones, int k, bool propaga) {
    try {
        ordenes::Ejecuta(QStringLiteral("INSERT INTO V_MV_CRONOGRAMA (Cuenta,CodigoMant,IdComprobante,Frecuencia,Cada,"
                                        "Fecha_Inicio,Repeticiones,Total_Repeticiones,IdComprobanteOrigen) "
                                        "SELECT ?,'','0',?,?,?,?,?,? WHERE NOT EXISTS (SELECT 1 FROM v_mv_cronograma "
                                        "WHERE idcomprobanteorigen = ? AND total_repeticiones = ?)"),
                         {m.cuenta, m.frecuencia, cada, fecha, repeticiones, k, m.id, m.id, k});
    } catch (const FalloSql& f) {
        auto otra = ordenes::Lee(QStringLiteral("select ID from v_mv_cronograma where idcomprobanteorigen = ? "
                                                "and total_repeticiones = ?"),
                                 {m.id, k});
        if (otra && !otra->Eof()) qCDebug(lcOrdenes) << "ocurrencia ya escrita por otro puesto" << m.id << k;
        else if (propaga) throw;
        else avisaErrores(f);
    }
}

// The date of the existing occurrence k of the schedule: false when there is none; an invalid
// date when its date cannot be read.
using Existente = std::function<bool(int k, QDateTime& fecha)>;

// Walks the series of the master: an existing occurrence moves the base to its own date, a missing
// one is written. limite: with ControlInicio, no occurrence after it is written or looked at.
void expande(const Maestro& m, bool ControlInicio, const QDateTime& limite, const Existente& existente) {
    QDate base = m.inicio.date();
    const QTime hora(m.inicio.time().hour(), m.inicio.time().minute(), 0);
    const double repeticiones = numeroSerie(m.repeticiones, "Repeticiones");
    const int n = repeticiones > 999 ? 999 : int(repeticiones);
    if (base::IsNullOrEmpty(m.cada) || u().ValorDoble(m.cada) <= 0) return;
    const double cada = u().ValorDoble(m.cada);
    const QString intervalo = unidad(m.frecuencia);
    const QDate corte(2009, 12, 31);
    // The step as DateAdd takes it (the count rounded half to even), on the date alone: building a
    // local date-time per step cost more than the rest of the walk. Anything out of the ordinary
    // goes through DateAdd itself, which raises as it always did.
    const bool simple = std::fabs(cada) <= 100000;
    const int pasos = simple ? int(std::nearbyint(cada)) : 0;
    auto siguienteFecha = [&](const QDate& d) {
        QDate r;
        if (simple) {
            if (intervalo == QLatin1String("d")) r = d.addDays(pasos);
            else if (intervalo == QLatin1String("ww")) r = d.addDays(qint64(pasos) * 7);
            else if (intervalo == QLatin1String("m")) r = d.addMonths(pasos);
            else if (intervalo == QLatin1String("yyyy")) r = d.addMonths(pasos * 12);
        }
        if (r.isValid() && r.year() >= 100 && r.year() <= 9999) return r;
        return base::DateAdd(intervalo, cada, QDateTime(d, QTime(0, 0))).date();
    };
    int k = 1;
    do {
        if (intervalo.isEmpty() || !base.isValid()) return;
        const QDate proxima = siguienteFecha(base);
        if (!proxima.isValid() || proxima <= corte) return;
        if (ControlInicio && QDateTime(proxima, QTime(0, 0)) > limite) return;
        const QDateTime siguiente(proxima, hora);
        base = proxima;
        QDateTime movida;
        if (existente(k, movida)) {
            if (movida.isValid()) base = movida.date();
        } else {
            // The schedule dialog's save (not the start-up pass) is undone whole by its caller.
            insertaOcurrencia(m, cada, siguiente, repeticiones, k, !ControlInicio && enTransaccionAjena());
        }
        ++k;
    } while (k <= n);
}

// The number of a repetition as stored (a whole number; -1 for anything else, which no
// repetition k matches).
int repeticionDe(const QVariant& v) {
    bool ok = false;
    const double d = u().ValorCampo(v).trimmed().toDouble(&ok);
    return ok && d == double(int(d)) ? int(d) : -1;
}

} // namespace

void RegenerarCronograma(const QString& IdComprobante, bool ControlInicio) {
    auto rs = ordenes::Lee(QStringLiteral("select * from v_mv_cronograma where IdComprobante = ?"), {IdComprobante});
    if (!rs || rs->Eof() || !esVerdadero(campo(*rs, QStringLiteral("Principal")))) return;
    const Maestro m = maestroDe(*rs);

    if (!ControlInicio) {
        ejecutaAvisando(QStringLiteral("DELETE V_MV_CRONOGRAMA WHERE IDCOMPROBANTEORIGEN = ? AND IDCOMPROBANTE = '0'"),
                        {m.id});
        ejecutaAvisando(QStringLiteral("UPDATE V_MV_CRONOGRAMA SET CADA = ?, FRECUENCIA = ?, REPETICIONES = ? "
                                       "WHERE IDCOMPROBANTEORIGEN = ? AND IDCOMPROBANTE <> '0'"),
                        {m.cada, m.frecuencia, m.repeticiones, m.id});
    }
    const Existente existente = [&m](int k, QDateTime& fecha) {
        auto ex = ordenes::Lee(QStringLiteral("select Fecha_Inicio from v_mv_cronograma where idcomprobanteorigen = ? "
                                              "and total_repeticiones = ?"),
                               {m.id, k});
        if (!ex || ex->Eof()) return false;
        fecha = comoFecha(campo(*ex, QStringLiteral("Fecha_Inicio")));
        return true;
    };
    expande(m, ControlInicio, ModGlobal::FechaServidor().addYears(1), existente);
}

void ControlarCronogramas() {
    ui::Dll_Display& cartel = ui::gCartel();
    cartel.CartelInicio(QStringLiteral("Control Cronogramas de mantenimiento"), true);
    bool cartelAbierto = true;
    auto cierraCartel = [&] {
        if (cartelAbierto) cartel.CartelCerrar();
        cartelAbierto = false;
    };

    // A few reads up front instead of some twenty statements per schedule: the masters with their
    // series, which of them have a template order, and every occurrence already written.
    std::vector<Maestro> maestros;
    QSet<QString> conPlantilla;
    QHash<QPair<QString, int>, QDateTime> ocurrencias;
    if (protegido(
            [&] {
                maestros.clear();
                conPlantilla.clear();
                ocurrencias.clear();
                auto rs = ordenes::Lee(QStringLiteral("select ID, IdComprobante, Cuenta, Frecuencia, CADA, Repeticiones, "
                                                      "Fecha_Inicio from v_mv_cronograma where principal = 1 "
                                                      "order by cuenta, idcomprobante"));
                for (; rs && !rs->Eof(); rs->MoveNext()) maestros.push_back(maestroDe(*rs));
                auto ot = ordenes::Lee(
                    QStringLiteral("select distinct v_mv_cpte.idcomprobante from v_mv_cpte inner join v_mv_cronograma on "
                                   "v_mv_cpte.idcomprobante = v_mv_cronograma.idcomprobante where v_mv_cpte.tc IN ('OT', '  OT') and "
                                   "v_mv_cronograma.principal = 1"));
                for (; ot && !ot->Eof(); ot->MoveNext()) conPlantilla.insert(texto(*ot, QStringLiteral("idcomprobante")));
                auto oc = ordenes::Lee(QStringLiteral(
                    "select o.IdComprobanteOrigen, o.Total_Repeticiones, o.Fecha_Inicio from v_mv_cronograma o "
                    "where o.IdComprobanteOrigen in (select m.IdComprobante from v_mv_cronograma m where "
                    "m.principal = 1)"));
                for (; oc && !oc->Eof(); oc->MoveNext()) {
                    const QPair<QString, int> clave(texto(*oc, QStringLiteral("IdComprobanteOrigen")),
                                                    repeticionDe(campo(*oc, QStringLiteral("Total_Repeticiones"))));
                    if (!ocurrencias.contains(clave))
                        ocurrencias.insert(clave, comoFecha(campo(*oc, QStringLiteral("Fecha_Inicio"))));
                }
            },
            cierraCartel) != Paso::Hecho) {
        cierraCartel();
        return;
    }

    const QDateTime ahora = ModGlobal::FechaServidor();
    const QDateTime limite = ahora.addYears(1);
    const QString sello = base::Format(ahora, ModGlobal::FmtFecha());

    // The missing occurrences and the stamps are written in one transaction; whatever was done
    // when the pass ends, is cancelled or left is kept.
    std::unique_ptr<ado::Transaction> tx;
    try {
        tx = std::make_unique<ado::Transaction>(data::gBaseDatos().Conexion());
    } catch (const base::VbError& e) {
        cierraCartel();
        u().AvisoErrorComun(e, QVariant(), QStringLiteral("ControlarCronogramas"));
        return;
    }
    // The stamps go by a few hundred masters per statement.
    constexpr int kSellosPorSentencia = 500;
    QVariantList sellos;
    auto escribeSellos = [&]() -> bool {
        if (sellos.isEmpty()) return true;
        const Paso p = protegido(
            [&] {
                ordenes::Ejecuta(QStringLiteral("UPDATE v_mv_cronograma SET usuarios_si_fin = ? WHERE ID IN (") +
                                     data::Marcas(sellos.size()) + QStringLiteral(")"),
                                 QVariantList{sello} + sellos);
            },
            cierraCartel);
        sellos.clear();
        return p != Paso::Salir;
    };
    auto termina = [&] {
        escribeSellos();
        cierraCartel();
        try {
            tx->commit();
        } catch (const base::VbError& e) {
            u().AvisoErrorComun(e, QVariant(), QStringLiteral("ControlarCronogramas"));
        }
    };

    const long total = long(maestros.size());
    long posicion = 0;
    constexpr qint64 kRefrescoMs = 50;
    QElapsedTimer refresco;
    for (const Maestro& m : maestros) {
        ++posicion;
        if (conPlantilla.contains(m.id)) {
            const Existente existente = [&](int k, QDateTime& fecha) {
                auto it = ocurrencias.constFind(qMakePair(m.id, k));
                if (it == ocurrencias.constEnd()) return false;
                fecha = *it;
                return true;
            };
            if (protegido([&] { expande(m, true, limite, existente); }, cierraCartel) == Paso::Salir)
                return termina();
            // The sign is redrawn (and asked for a cancel) a few times a second, not per schedule:
            // drawing it for each of thousands of schedules took longer than the pass itself.
            if (cartelAbierto && (!refresco.isValid() || refresco.elapsed() >= kRefrescoMs || posicion == total)) {
                refresco.start();
                bool cancelado = false;
                cartel.CartelMostrar(cancelado, QVariant(m.id), QVariant(QStringLiteral("Controlando cronogramas")),
                                     QVariant(QStringLiteral("%1 de %2").arg(posicion).arg(total)));
                if (cancelado) return termina();
            }
        }
        sellos << m.clave;
        if (sellos.size() >= kSellosPorSentencia && !escribeSellos()) return termina();
    }
    termina();
}

QDateTime HorizonteGeneracion(const QString& FechaHasta) {
    if (FechaHasta.trimmed().isEmpty()) {
        const double dias = u().ValorMoneda(ModGlobal::Cfg(QStringLiteral("OTDiasAnticipados")));
        return QDateTime(ModGlobal::FechaServidor().date().addDays(qint64(dias)), QTime(0, 0));
    }
    if (!base::IsDate(FechaHasta.trimmed())) return QDateTime();
    const QDateTime d = base::CDate(FechaHasta.trimmed());
    return d.isValid() ? QDateTime(d.date(), QTime(0, 0)) : QDateTime();
}

namespace {
bool generaDesdeCronograma(const QString& IdComprobanteOrigen, qint32 ID, const QDateTime& desde, const QDateTime& hasta);
} // namespace

bool GenerarOTsPendientes(const QString& IdComprobanteOrigen, const QString& FechaHasta, int* Generadas, int* Fallidas) {
    if (Generadas) *Generadas = 0;
    if (Fallidas) *Fallidas = 0;
    const QDateTime horizonte = HorizonteGeneracion(FechaHasta);
    if (!horizonte.isValid()) {
        base::MsgBox(QStringLiteral("La fecha hasta la que se generan las órdenes no es válida: %1").arg(FechaHasta),
                     base::vb::Information, QStringLiteral("Aviso al Operador"));
        return false;
    }
    const QDateTime desde(QDate(2010, 1, 1), QTime(0, 0));
    auto rs = ordenes::Lee(QStringLiteral("select ID, IdComprobanteOrigen, Fecha_Inicio from V_MV_Cronograma  "
                                          "with(nolock) where idcomprobanteorigen = ? and IdComprobante = '0' "
                                          "order by fecha_inicio"),
                           {IdComprobanteOrigen});
    while (rs && !rs->Eof()) {
        const QDateTime d = comoFecha(campo(*rs, QStringLiteral("Fecha_Inicio")));
        if (d.isValid() && d >= desde && d <= horizonte) {
            const bool ok = generaDesdeCronograma(texto(*rs, QStringLiteral("IdComprobanteOrigen")),
                                                  qint32(u().ValorDoble(campo(*rs, QStringLiteral("ID")))), desde, horizonte);
            if (ok && Generadas) ++*Generadas;
            if (!ok && Fallidas) ++*Fallidas;
        }
        rs->MoveNext();
    }
    return true;
}

namespace {

// The columns of a table in its own order, without its key Id.
QStringList columnas(const QString& tabla) {
    auto rs = ordenes::Lee(QStringLiteral("SELECT TOP 1 * FROM %1  with(nolock) ").arg(tabla));
    QStringList r;
    for (int i = 0; rs && i < rs->Fields().Count(); ++i) {
        const QString n = rs->Fields().Item(i).Name();
        if (n.trimmed().compare(QStringLiteral("Id"), Qt::CaseInsensitive) != 0) r << n;
    }
    return r;
}

// Copies the rows of the template into the new order: named target columns, the replaced ones
// bound. The column names come from the table itself, never from outside input.
void copia(const QString& tabla, const QHash<QString, QVariant>& reemplazos, const QString& condicion,
           const QVariantList& valoresCondicion) {
    const QStringList cols = columnas(tabla);
    QStringList origen;
    QVariantList valores;
    for (const QString& c : cols) {
        const auto it = reemplazos.constFind(c.toUpper());
        if (it == reemplazos.constEnd()) {
            origen << c;
        } else {
            origen << QStringLiteral("?");
            valores << it.value();
        }
    }
    valores << valoresCondicion;
    ordenes::Ejecuta(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4")
                         .arg(tabla, cols.join(QLatin1Char(',')), origen.join(QLatin1Char(',')), condicion),
                     valores);
}

// One order from one occurrence, made from the occurrence and its template as stored inside the
// write's own transaction: another workstation may have moved, generated or deleted the occurrence
// (or annulled the template) since the caller read it. A horizon given is judged on the date as
// stored too.
bool generaDesdeCronograma(const QString& IdComprobanteOrigen, qint32 ID, const QDateTime& desde,
                           const QDateTime& hasta) {
    const QString autor =
        QStringLiteral("Automatico ") + base::Format(ModGlobal::FechaServidor(), ModGlobal::FmtFechaHora());
    try {
        ado::Transaction tx(data::gBaseDatos().Conexion());
        auto occ = ordenes::Lee(QStringLiteral("select * from v_mv_cronograma WITH (UPDLOCK, HOLDLOCK) where id = ?"), {ID});
        if (!occ || occ->Eof() || texto(*occ, QStringLiteral("IdComprobante")).trimmed() != QLatin1String("0") ||
            texto(*occ, QStringLiteral("IdComprobanteOrigen")).trimmed() != IdComprobanteOrigen.trimmed())
            return false;
        const QDateTime inicio = comoFecha(campo(*occ, QStringLiteral("fecha_inicio")));
        if (!inicio.isValid()) throw base::VbError(13, QStringLiteral("La fecha de la repetición no es válida."));
        if ((desde.isValid() && inicio < desde) || (hasta.isValid() && inicio > hasta)) return false;
        auto tpl = ordenes::Lee(QStringLiteral("select * from v_mv_cpte where v_mv_cpte.tc IN ('OT', '  OT') and "
                                               "v_mv_cpte.idcomprobante= ? and anulada=0"),
                                {IdComprobanteOrigen});
        if (!tpl || tpl->Eof()) return false;
        const QString plantilla = texto(*tpl, QStringLiteral("IdComprobante"));

        // Calendar start: a template without a start time puts the entry at 10:00 of the day of an
        // occurrence at midnight; otherwise the occurrence's own date and time.
        const QString horaTpl = base::Format(campo(*tpl, QStringLiteral("FechaEstInicio")), ModGlobal::FmtHora()).trimmed();
        QDateTime inicioAgenda = inicio;
        if ((horaTpl.isEmpty() || horaTpl == QLatin1String("00:00")) && inicio.time() == QTime(0, 0))
            inicioAgenda = QDateTime(inicio.date(), QTime(10, 0));

        QString sucursal, numero, letra = plantilla.mid(12, 1), mensaje;
        // The book's number taken by a stored order: one above the branch's highest.
        if (!vouchers::ReclamaNroComprobante(QStringLiteral("OT"), sucursal, numero, letra, mensaje, QString(), false,
                                             true))
            throw FalloSql{0, 0, mensaje};
        const QString nuevo = sucursal + numero + letra;

        const QHash<QString, QVariant> cabecera = {
            {QStringLiteral("IDCOMPROBANTE"), nuevo},
            {QStringLiteral("FECHAESTINICIO"), inicio},
            {QStringLiteral("FECHAESTFIN"), inicio},
            {QStringLiteral("TCORIGEN"), texto(*tpl, QStringLiteral("TC"))},
            {QStringLiteral("COMPROBANTEORIGEN"), IdComprobanteOrigen},
            {QStringLiteral("SUCURSAL"), sucursal},
            {QStringLiteral("NUMERO"), numero},
            {QStringLiteral("LETRA"), letra},
            {QStringLiteral("USUARIO"), autor},
            {QStringLiteral("FECHA"), QDateTime(inicio.date(), QTime(0, 0))},
            {QStringLiteral("FINALIZADA"), 0},
        };
        copia(QStringLiteral("V_MV_CPTE"), cabecera, QStringLiteral("IDCOMPROBANTE = ? AND TC IN ('OT', '  OT')"), {plantilla});

        QString sentencia, error;
        QVariantList valores;
        if (!Rt_Agenda::InsertarEventoAgenda(texto(*tpl, QStringLiteral("Nombre")) + QStringLiteral(" (") +
                                                 texto(*tpl, QStringLiteral("COMENTARIOS")).trimmed() + QStringLiteral(")"),
                                             texto(*tpl, QStringLiteral("COMENTARIOS")),
                                             base::Format(inicioAgenda, QStringLiteral("dd/mm/yyyy hh:mm:ss")),
                                             Rt_Agenda::AgendaPara(Rt_Agenda::Origen::Cronograma),
                                             texto(*tpl, QStringLiteral("TC")), nuevo,
                                             texto(*tpl, QStringLiteral("CodigoMant")),
                                             texto(*tpl, QStringLiteral("Cuenta")), true, sentencia, &valores, &error))
            throw FalloSql{0, 0, error};
        ordenes::Ejecuta(sentencia, valores);

        const QHash<QString, QVariant> numeroNuevo = {{QStringLiteral("IDCOMPROBANTE"), nuevo}};
        copia(QStringLiteral("V_MV_CPTEINSUMOS"), numeroNuevo, QStringLiteral("IDCOMPROBANTE = ? AND TC IN ('OT', '  OT')"),
              {plantilla});
        copia(QStringLiteral("V_MV_CPTE_OBSERV"), numeroNuevo,
              QStringLiteral("IDCOMPROBANTE = ? AND TIPO_OBS = 'OC' AND TC IN ('OT', '  OT')"), {plantilla});
        QHash<QString, QVariant> doc = numeroNuevo;
        doc.insert(QStringLiteral("TC"), QStringLiteral("OT"));
        copia(QStringLiteral("V_MV_CPTEDOC"), doc, QStringLiteral("IDCOMPROBANTE = ? AND TC IN ('OT', '  OT')"), {plantilla});
        // The new order's work is still to be done, whatever became of the template's: its lines
        // start open, in no state and not invoiced, so that finishing it records its hours.
        QHash<QString, QVariant> lineas = numeroNuevo;
        lineas.insert(QStringLiteral("FECHAREALFIN"), QVariant());
        lineas.insert(QStringLiteral("IDESTADO"), QVariant());
        lineas.insert(QStringLiteral("NROFACTURA"), QVariant());
        copia(QStringLiteral("V_MV_CPTETAREAS"), lineas, QStringLiteral("IDCOMPROBANTE = ? AND TC IN ('OT', '  OT')"), {plantilla});
        // The new order's amounts are those of the lines it was given, whatever the template holds.
        ordenes::RecalculaImportesOT(nuevo);

        if (ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_CRONOGRAMA SET IDCOMPROBANTE = ? WHERE ID= ? AND "
                                            "IDCOMPROBANTE = '0'"),
                             {nuevo, ID}) != 1)
            return false;
        tx.commit();
        // The new order and its lines show on every page that lists them.
        base::Avisos::Publica(data::cambio::Orden, nuevo);
        base::Avisos::Publica(data::cambio::Tarea);
        base::Avisos::Publica(data::cambio::Cronograma, IdComprobanteOrigen);
        return true;
    } catch (const FalloSql& f) {
        avisaErrores(f);
    } catch (const std::exception& e) {
        const QString d = QString::fromUtf8(e.what());
        qCWarning(lcOrdenes) << "generación desde cronograma:" << d;
        base::MsgBox(d, base::vb::OKOnly);
    }
    return false;
}

} // namespace

bool GenerarOTDesdeCronograma(const QString& IdComprobanteOrigen, qint32 ID) {
    return generaDesdeCronograma(IdComprobanteOrigen, ID, QDateTime(), QDateTime());
}

} // namespace ModCronogramasOT
