// Planned maintenance of units: the step a reading stands for, the reading stored, and the
// projection of the next three due maintenances.
#include "workorders/V_MA_MANT.h"
#include "workorders/ABM_Varios.h"
#include "workorders/Ordenes.h"
#include "workorders/Registro.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModFechas.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QRegularExpression>
#include <array>

namespace V_MA_MANT {

namespace {

using ordenes::FalloSql;
inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }

// Trims, so a column holding only blanks counts as not set in the isEmpty tests that decide a
// step's kind.
QString texto(ado::Recordset& rs, const char* columna) {
    return u().ValorCampo(rs.Fields().Item(QString::fromLatin1(columna)).Value()).trimmed();
}
double num(const QString& t) { return t.trimmed().isEmpty() ? 0 : u().ValorMoneda(t); }
// Four fixed decimals always leave a decimal point, so only zeros after it are cut: 720 goes from
// "720.0000" to "720" and 12.5 from "12.5000" to "12.5".
QString txt(double d) { return QString::number(d, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

// ISO text is tried first, on ten characters, which drops a time part. Empty or unreadable text
// answers an invalid QDate, which callers have to test.
QDate fechaDe(const QString& t) {
    if (t.trimmed().isEmpty()) return QDate();
    const QDate iso = QDate::fromString(t.trimmed().left(10), Qt::ISODate);
    if (iso.isValid()) return iso;
    if (!base::IsDate(t.trimmed())) return QDate();
    return base::CDate(t.trimmed()).date();
}

// The unit's row (code compared trimmed); nullptr when there is none.
std::shared_ptr<ado::Recordset> unidad(const QString& codigo) {
    auto rs = ordenes::Lee(QStringLiteral("SELECT TOP 1 * FROM V_MA_MANTENIMIENTOS with(nolock) WHERE "
                                          "LTRIM(RTRIM(CODIGO)) = ?"),
                           {codigo.trimmed()});
    return rs && !rs->Eof() ? rs : nullptr;
}

void avisa(const FalloSql& f) {
    qCWarning(lcOrdenes) << "mantenimiento:" << f.descripcion;
    base::MsgBox(f.descripcion, base::vb::OKOnly);
}

QDate hoy() { return ModGlobal::FechaServidor().date(); }

} // namespace

bool EnRangoHoras(const QString& Desde, const QString& Hasta, const QString& Valor) {
    // Tested as text because num reads empty as 0: otherwise a range without a start would accept
    // a reading of 100 against an end of 500.
    if (Desde.trimmed().isEmpty() || Hasta.trimmed().isEmpty() || Valor.trimmed().isEmpty()) return false;
    const double v = num(Valor);
    return num(Desde) <= v && v <= num(Hasta);
}

QString HorasADias(const QString& Horas) { return QString::number(qint64(base::RoundHalfEven(num(Horas) / 24.0))); }

// Calendar time since the last maintenance decides, hours first and then months, and either
// interval alone can make the step due. The reading only has to be present: its value enters no
// comparison.
bool MantenimientoVencido(const QString& Lectura, const QString& FechaUltimo, const QString& CadaHs, const QString& CadaMes,
                          bool& PorHoras, const QDate& Hoy) {
    PorHoras = false;
    const QDate ultimo = fechaDe(FechaUltimo);
    if (Lectura.trimmed().isEmpty() || !ultimo.isValid() || (CadaHs.trimmed().isEmpty() && CadaMes.trimmed().isEmpty()))
        return false;
    if (!CadaHs.trimmed().isEmpty()) {
        // Hour boundaries from the last maintenance to today at midnight.
        const double horas = double(ultimo.daysTo(Hoy)) * 24.0;
        // From 10 to 20 March are 10 days, 240 hours: an interval of 240 is due, one of 250 is
        // not.
        if (horas >= num(CadaHs)) {
            PorHoras = true;
            return true;
        }
    }
    if (!CadaMes.trimmed().isEmpty()) {
        // The day of the month is left out: 31 January to 1 February counts as 1, and November
        // 2023 to February 2024 as 12 * 1 + (2 - 11) = 3.
        const int meses = 12 * (Hoy.year() - ultimo.year()) + (Hoy.month() - ultimo.month());
        if (meses >= num(CadaMes)) return true;
    }
    return false;
}

// Walks the plan in SECUENCIA order and stops at the first step that decides. Within a step a
// complete hour range is tried first, then the CadaHs and CadaMes intervals, then the Alas
// threshold; a reading outside the range still lets the other two decide.
void BuscaSecuenciaMantenimiento(const QString& CodigoMant, const QString& Lectura, QString& Secuencia,
                                 QString& Mantenimiento) {
    Secuencia.clear();
    QString ultimo, plan;
    if (auto un = unidad(CodigoMant)) {
        ultimo = texto(*un, "FhUltimoMantenimiento");
        plan = texto(*un, "IDMantenimiento");
    }
    auto rs = ordenes::Lee(QStringLiteral("SELECT * FROM MA_PROGRAMACION_MANTENIMIENTO WHERE LTRIM(RTRIM(CODIGO))= ? "
                                          "ORDER BY SECUENCIA"),
                           {plan});
    while (rs && !rs->Eof()) {
        const QString desde = texto(*rs, "HsDesde"), hasta = texto(*rs, "HsHasta");
        const QString cadaHs = texto(*rs, "CadaHs"), cadaMes = texto(*rs, "CadaMes"), alas = texto(*rs, "Alas");
        bool elegido = false;
        if (!desde.isEmpty() && !hasta.isEmpty() && EnRangoHoras(desde, hasta, Lectura)) {
            elegido = true;
        } else if (!cadaHs.isEmpty() || !cadaMes.isEmpty()) {
            bool porHoras = false;
            // An interval not yet due ends the whole search, so later steps are not looked at.
            // With CadaHs "500" alone and the last maintenance 10 days ago, 240 hours fall short
            // and the answer is "1" with an empty name.
            if (!MantenimientoVencido(Lectura, ultimo, cadaHs, cadaMes, porHoras, hoy())) {
                Secuencia = QStringLiteral("1");
                Mantenimiento.clear();
                return;
            }
            elegido = true;
        } else if (!alas.isEmpty() && num(Lectura) >= num(alas)) {
            elegido = true;
        }
        if (elegido) {
            Secuencia = texto(*rs, "Secuencia");
            Mantenimiento = texto(*rs, "Mantenimiento");
            return;
        }
        rs->MoveNext();
    }
}

// Piso goes in and comes out: when the step asked for does not exist, the search starts above it,
// and the step used is written back, so consecutive calls walk up the plan.
QString ProximaSecuenciaMantenimiento(const QString& Plan, const QString& Secuencia, double Lectura, QString& Piso,
                                      QString& Mantenimiento, QString& Horas) {
    Horas.clear();
    auto rs = ordenes::Lee(QStringLiteral("SELECT * FROM MA_PROGRAMACION_MANTENIMIENTO WHERE Codigo= ? AND SECUENCIA= ?"),
                           {Plan, num(Secuencia)});
    if (rs && !rs->Eof()) {
        Mantenimiento = texto(*rs, "Mantenimiento");
        const QString alas = texto(*rs, "Alas"), desde = texto(*rs, "HsDesde");
        const QString cadaMes = texto(*rs, "CadaMes"), cadaHs = texto(*rs, "CadaHs");
        if (!alas.isEmpty()) {
            // Hours still missing to the threshold: Alas 1500 with a reading of 1240 gives 260. A
            // threshold already passed leaves Horas empty, and HsDesde, when set, stands in below.
            if (num(alas) >= Lectura) Horas = txt(num(alas) - Lectura);
        } else if (!desde.isEmpty()) {
            Horas = desde;
        } else if (!cadaMes.isEmpty()) {
            // A month is taken as 30 days of 24 hours: 3 months give 2160 hours, which HorasADias
            // turns into 90 days.
            Horas = txt(num(cadaMes) * 30 * 24);
        } else if (!cadaHs.isEmpty()) {
            Horas = cadaHs;
        }
        if (Horas.isEmpty() && !desde.isEmpty()) Horas = desde;
    } else {
        // A zero interval counts as not set here, as the server reads '' as 0 for numbers.
        const QString base = QStringLiteral("SELECT * FROM MA_PROGRAMACION_MANTENIMIENTO WHERE LTRIM(RTRIM(CODIGO))= ? "
                                            "AND (ISNULL(CADAHs,0)<>0 OR ISNULL(CadaMes,0)<>0)");
        rs.reset();
        // Clearing Piso after an empty result makes the next pass start from the plan's beginning:
        // with interval steps 10, 20 and 30 and a floor of 30, nothing lies above, so step 10 is
        // taken.
        for (int intento = 0; intento < 3; ++intento) {
            if (!Piso.trimmed().isEmpty())
                rs = ordenes::Lee(base + QStringLiteral(" AND SECUENCIA> ? ORDER BY SECUENCIA "),
                                  {Plan.trimmed(), num(Piso)});
            else rs = ordenes::Lee(base + QStringLiteral(" ORDER BY SECUENCIA "), {Plan.trimmed()});
            if (rs && !rs->Eof()) break;
            Piso.clear();
        }
        if (!rs || rs->Eof())
            throw base::VbError(3021, QStringLiteral("No hay registro actual: el plan de mantenimiento \"%1\" no tiene "
                                                     "pasos con intervalo")
                                          .arg(Plan.trimmed()));
        Mantenimiento = texto(*rs, "Mantenimiento");
        const QString cadaMes = texto(*rs, "CadaMes");
        Horas = !cadaMes.isEmpty() ? txt(num(cadaMes) * 30 * 24) : texto(*rs, "CadaHs");
    }
    Piso = texto(*rs, "SECUENCIA");
    return HorasADias(Horas);
}

namespace {

// Gathers up to three turns in memory from the unit's plan, last step, hours and date, and writes
// them together at the end. A unit without a plan or without HsActuales is left untouched.
void proyecta(const QString& codigo) {
    QString plan, ultima;
    if (auto un = unidad(codigo)) {
        plan = texto(*un, "IDMantenimiento");
        ultima = texto(*un, "UltimaSecuencia");
    }
    if (plan.isEmpty()) return;
    const QString fijo = u().CodigoFijo(codigo, 25);
    auto vista = ordenes::Lee(QStringLiteral("SELECT * FROM VT_MANTENIMIENTOS_PRO WHERE CODIGO= ?"), {fijo});
    if (!vista || vista->Eof() || texto(*vista, "HsActuales").isEmpty()) return;
    double lectura = num(texto(*vista, "HsActuales"));
    QDate base = fechaDe(texto(*vista, "FhUltimoMantenimiento"));
    if (!base.isValid()) base = hoy();
    // When set, the last step done is the only candidate and so repeats; otherwise the candidates
    // are the active steps numbered above it.
    const bool aceite = texto(*vista, "Aceite") == QLatin1String("1");

    struct Turno {
        QDate fecha;
        QString nombre;
    };
    std::array<Turno, 3> turnos;
    int llenos = 0;
    QString piso;
    // Each turn starts where the previous one ended. From 1 March with a reading of 1000, a step
    // of 240 hours falls on 11 March and leaves the reading at 1240; a threshold of 1500 then
    // needs 260 hours, rounded to 11 days, and falls on 22 March.
    auto proyectar = [&](const QString& secuencia) {
        QString nombre, horas;
        const QString dias = ProximaSecuenciaMantenimiento(plan, secuencia, lectura, piso, nombre, horas);
        // Keeps the index inside the array, since the candidate loop goes on calling after three
        // turns are filled.
        if (llenos >= 3) return;
        const QDate fecha = base.addDays(dias.toLongLong());
        turnos[llenos] = {fecha, nombre};
        if (llenos < 2) {
            lectura += num(horas);
            base = fecha;
        }
        ++llenos;
    };

    auto cand = ordenes::Lee(QStringLiteral("SELECT * FROM MA_PROGRAMACION_MANTENIMIENTO WHERE LTRIM(RTRIM(Codigo))= ? "
                                            "AND ACTIVO=1 AND SECUENCIA %1 ? ORDER BY SECUENCIA")
                                 .arg(aceite ? QStringLiteral("=") : QStringLiteral(">")),
                             {plan, num(ultima)});
    while (cand && !cand->Eof()) {
        const QString desde = texto(*cand, "HsDesde"), hasta = texto(*cand, "HsHasta"), alas = texto(*cand, "Alas");
        // The threshold is compared with the running reading, so one that an earlier turn has
        // already carried the unit past no longer qualifies the step by itself.
        if ((!desde.isEmpty() && !hasta.isEmpty()) || (!alas.isEmpty() && num(alas) >= lectura) ||
            !texto(*cand, "CadaHs").isEmpty() || !texto(*cand, "CadaMes").isEmpty())
            proyectar(texto(*cand, "SECUENCIA"));
        cand->MoveNext();
    }
    if (llenos < 2) {
        piso.clear();
        proyectar(QString());
    }
    if (llenos < 3) {
        const double p = num(piso);
        piso = txt(p + 1);
        proyectar(txt(p - 1));
    }
    if (llenos == 0) return;

    static const char* const columnas[3][2] = {{"FHProximoMantenimiento", "TProxMantenimiento1"},
                                               {"FHProximoMantenimiento2", "TProxMantenimiento2"},
                                               {"FHProximoMantenimiento3", "TProxMantenimiento3"}};
    try {
        ado::Transaction tx(data::gBaseDatos().Conexion());
        // Columns of a turn that was not filled keep their stored values. The column names come
        // from the fixed table above; the values are bound.
        for (int i = 0; i < llenos; ++i)
            ordenes::Ejecuta(QStringLiteral(" UPDATE V_MA_MANTENIMIENTOS SET %1 = ?, %2 = ? WHERE Codigo= ?")
                                 .arg(QString::fromLatin1(columnas[i][0]), QString::fromLatin1(columnas[i][1])),
                             {turnos[i].fecha, turnos[i].nombre, fijo});
        tx.commit();
    } catch (const FalloSql& f) {
        // A FalloSql raised while writing is told here and goes no further, so the retry loop of
        // ActualizaMantenimientoProgramado does not see it.
        avisa(f);
    }
}

} // namespace

void ActualizaMantenimientoProgramado(const QString& CodigoMant) {
    // Nothing is written before the final batch, so repeating the whole projection is safe.
    for (;;) {
        int r = 0;
        try {
            proyecta(CodigoMant);
            return;
        } catch (const FalloSql& f) {
            r = u().AvisoErrorComun(base::VbError(f.numero ? f.numero : -1, f.descripcion), QVariant(),
                                    QStringLiteral("ActualizaMantenimientoProgramado"));
        } catch (const std::exception& e) {
            r = u().AvisoErrorComun(e, QVariant(), QStringLiteral("ActualizaMantenimientoProgramado"));
        }
        if (r != 4) return;
    }
}

void RegistrarLecturaMantenimiento(const QString& CodigoMant, const QString& Fecha, qint64 Hs, bool SoloSecuencia,
                                   QString& TipoUltimo) {
    QString secuencia;
    // Has to run before the UPDATE: it measures the time since the stored FhUltimoMantenimiento,
    // which the UPDATE replaces with this order's date. It stands outside the try, so a failed
    // read reaches the caller.
    BuscaSecuenciaMantenimiento(CodigoMant, QString::number(Hs), secuencia, TipoUltimo);
    try {
        if (SoloSecuencia) {
            ordenes::Ejecuta(QStringLiteral("UPDATE V_MA_MANTENIMIENTOS SET UltimaSecuencia= ? WHERE CODIGO = ?"),
                             {secuencia, CodigoMant});
        } else {
            const QDate fecha = fechaDe(Fecha);
            ordenes::Ejecuta(QStringLiteral("UPDATE V_MA_MANTENIMIENTOS SET HsActuales = ?,tultmantenimiento= ?,"
                                            "FHULTIMOMANTENIMIENTO = ? ,UltimaSecuencia= ? WHERE CODIGO = ?"),
                             {Hs, TipoUltimo, fecha.isValid() ? QVariant(fecha) : QVariant(), secuencia, CodigoMant});
        }
    } catch (const FalloSql& f) {
        avisa(f);
    }
    // Comes after the store because the projection reads the unit's state back from the database.
    // It also runs after a refused store, then from the values kept there.
    if (Hs > 0) ActualizaMantenimientoProgramado(CodigoMant);
}

void Instala() {
    ABM_Varios::setRegistrarLecturaMantenimiento(
        [](const QString& codigo, const QString& fecha, qint64 hs, bool soloSecuencia, const QString& tipo) {
            // RegistrarLecturaMantenimiento writes into its last argument, so it gets a copy and
            // the chosen name is not handed back to the order. The handlers below keep these
            // errors from reaching the code that finishes it.
            QString t = tipo;
            try {
                RegistrarLecturaMantenimiento(codigo, fecha, hs, soloSecuencia, t);
            } catch (const FalloSql& f) {
                u().AvisoErrorComun(base::VbError(f.numero ? f.numero : -1, f.descripcion), QVariant(),
                                    QStringLiteral("RegistrarLecturaMantenimiento"));
            } catch (const std::exception& e) {
                u().AvisoErrorComun(e, QVariant(), QStringLiteral("RegistrarLecturaMantenimiento"));
            }
        });
}

} // namespace V_MA_MANT
