// Maintenance plans, print settings, saved window settings, daily exchange quotes and the
// cost-centre split of the ledger.
#include "tools/demodb/DemoAreas.h"

namespace demodb {

namespace {

struct PlanStep {
    const char* plan;
    int step;
    bool active;
    const char* name;
    const char* at; // reading at which the step falls due
    double from, to, everyHours, everyMonths;
    const char* condition;
};

// Hours are those of the unit's hour meter; a zero interval is not set.
const PlanStep kPlans[] = {
    {"PLAN SPLIT", 1, true, "LIMPIEZA DE FILTROS Y CONTROL GENERAL", "500", 0, 1999, 500, 3, ""},
    {"PLAN SPLIT", 2, true, "SERVICE COMPLETO DE SPLIT", "2000", 2000, 5999, 2000, 6, ""},
    {"PLAN SPLIT", 3, true, "CONTROL DE CARGA DE GAS Y PERDIDAS", "6000", 6000, 999999, 4000, 12,
     "Equipo con más de 6000 hs"},
    {"PLAN SPLIT", 4, false, "CAMBIO DE CAPACITOR DE MARCHA", "8000", 8000, 999999, 8000, 0,
     "Sólo si la medición lo indica"},
    {"PLAN CAMARA", 1, true, "CONTROL DE TEMPERATURA Y DESHIELO", "", 0, 999999, 0, 1, ""},
    {"PLAN CAMARA", 2, true, "SERVICE DE CAMARA FRIGORIFICA", "", 0, 999999, 0, 6, ""},
    {"PLAN CAMARA", 3, true, "CAMBIO DE FILTRO SECADOR", "", 0, 999999, 0, 12, ""},
    {"PLAN ROOF TOP", 1, true, "LIMPIEZA DE SERPENTINAS Y FILTROS", "1000", 0, 2999, 1000, 2, ""},
    {"PLAN ROOF TOP", 2, true, "SERVICE MAYOR DE ROOF TOP", "3000", 3000, 999999, 3000, 6, "Con grúa si hace falta"},
    {"PLAN HELADERA", 1, true, "LIMPIEZA DE CONDENSADOR", "", 0, 999999, 0, 3, ""},
    {"PLAN HELADERA", 2, true, "CONTROL DE BURLETES Y TERMOSTATO", "", 0, 999999, 0, 6, ""},
    {"PLAN CALDERA", 1, true, "MANTENIMIENTO ANUAL DE CALDERA", "", 0, 999999, 0, 12, "Antes del invierno"},
};

} // namespace

void WriteMaintenancePlans(Context& ctx) {
    sqlite3* db = ctx.db;
    Statement step(db, "INSERT INTO MA_PROGRAMACION_MANTENIMIENTO (Codigo, SECUENCIA, ACTIVO, Mantenimiento, Alas, HsDesde, "
                       "HsHasta, CadaHs, CadaMes, Condicion) VALUES (?,?,?,?,?,?,?,?,?,?)");
    for (const PlanStep& s : kPlans)
        step.run({QString::fromLatin1(s.plan), s.step, s.active ? 1 : 0, QString::fromUtf8(s.name),
                  QString::fromLatin1(s.at), s.from, s.to, s.everyHours, s.everyMonths, QString::fromUtf8(s.condition)});
    // Every unit follows the plan of its kind; the step last done is the one whose band holds its
    // hour meter.
    schema::sqlite::exec(
        db, "UPDATE V_MA_MANTENIMIENTOS SET IDMantenimiento = CASE "
            "WHEN MODELO LIKE 'SPLIT%' THEN 'PLAN SPLIT' WHEN MODELO LIKE 'CAMARA%' THEN 'PLAN CAMARA' "
            "WHEN MODELO LIKE 'ROOF TOP%' THEN 'PLAN ROOF TOP' WHEN MODELO LIKE 'HELADERA%' THEN 'PLAN HELADERA' "
            "ELSE 'PLAN CALDERA' END");
    schema::sqlite::exec(
        db, "UPDATE V_MA_MANTENIMIENTOS SET "
            "UltimaSecuencia = (SELECT P.SECUENCIA FROM MA_PROGRAMACION_MANTENIMIENTO P "
            "  WHERE P.Codigo = V_MA_MANTENIMIENTOS.IDMantenimiento AND P.ACTIVO = 1 "
            "  AND V_MA_MANTENIMIENTOS.HsActuales BETWEEN P.HsDesde AND P.HsHasta ORDER BY P.SECUENCIA LIMIT 1), "
            "tultmantenimiento = (SELECT substr(P.Mantenimiento, 1, 50) FROM MA_PROGRAMACION_MANTENIMIENTO P "
            "  WHERE P.Codigo = V_MA_MANTENIMIENTOS.IDMantenimiento AND P.ACTIVO = 1 "
            "  AND V_MA_MANTENIMIENTOS.HsActuales BETWEEN P.HsDesde AND P.HsHasta ORDER BY P.SECUENCIA LIMIT 1)");
}

void WriteSettings(Context& ctx) {
    sqlite3* db = ctx.db;
    // Print settings: a default row per type and letter, and the invoices of the administration
    // workstation on its own printer.
    Statement print(db,
                    "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, IMPRESORA, CANTCOPIAS, CANTLINEAS, DESTINODEFAULT) "
                    "VALUES (?,?,?,?,?,?,?)");
    const QString laser = QStringLiteral("HP LaserJet Pro M404dn|USB001");
    const QString dotMatrix = QStringLiteral("Epson LX-350|LPT1");
    const struct {
        const char* tc;
        const char* letter;
        const char* user;
        QString printer;
        int copies, lines;
        const char* destination;
    } printing[] = {
        {"OT", "X", nullptr, laser, 1, 0, "Pantalla"},
        {"FC", "A", nullptr, laser, 2, 20, "Impresora"},
        {"FC", "B", nullptr, laser, 2, 20, "Impresora"},
        {"FC", "A", "ADMINISTRACION-01|mgomez", QStringLiteral("Brother HL-1212W|USB002"), 2, 20, "Impresora"},
        {"CB", "X", nullptr, laser, 2, 0, "Pantalla"},
        {"RM", "R", nullptr, dotMatrix, 3, 15, "Impresora"},
        {"NP", "X", nullptr, laser, 1, 25, "Pantalla"},
        {"PR", "X", nullptr, laser, 1, 0, "E-M@ail"},
        {"PG", "X", nullptr, laser, 1, 0, "Selectivo"},
    };
    for (const auto& p : printing)
        print.run({QString::fromLatin1(p.tc), QString::fromLatin1(p.letter),
                   p.user ? QVariant(QString::fromLatin1(p.user)) : QVariant(), p.printer, p.copies, p.lines,
                   QString::fromLatin1(p.destination)});
    // Electronic vouchers print with the agency's forms shipped beside the program.
    schema::sqlite::exec(db, "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio) "
                             "VALUES ('DATOS', 'RUTA_FORMULARIOS_EFACTURA', 'reports', 0)");
    // A new entry starts on a task a new customer can be given: code 5 asks for no plate, which a
    // customer without equipment on record cannot give (the reference data's code 6 does ask).
    schema::sqlite::exec(db, "UPDATE TA_CONFIGURACION SET Valor = '5' WHERE Clave = 'CodigoTareaDefault'");

    // Window settings MGOMEZ left: the main window's place and size (twips), a check box of the
    // news page and where the task panel is docked on her workstation.
    Statement form(db, "INSERT INTO TA_CONFIG_FORM (FORMULARIO, USUARIO, TIPOOBJETO, NOMBRE, PROPIEDAD, DATAFIELD, VALOR) "
                       "VALUES (?,?,?,?,?,'',?)");
    const QString main = QStringLiteral("frmMain"), user = QStringLiteral("MGOMEZ");
    for (const auto& [prop, value] : {std::pair{"Top", 600}, {"Left", 1200}, {"Width", 19200}, {"Height", 12600}})
        form.run({main, user, main, main, QString::fromLatin1(prop), QString::number(value)});
    form.run({main, user, QStringLiteral("CheckBox"), QStringLiteral("ChkMostrar"), QStringLiteral("Value"),
              QStringLiteral("1")});
    form.run({QStringLiteral("FrmMain"), QStringLiteral("ADMINISTRACION-01|mgomez|MGOMEZ"), QStringLiteral("ToolBarChecks"),
              QStringLiteral("TbarTareas"), QStringLiteral("Acoplar"), QStringLiteral("Abajo")});

    // Exchange quotes of the dollar (currency 2) and the euro (currency 3), every work day of the
    // period, updated in the afternoon on some days: the last quote of a day holds.
    Statement quote(db, "INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2, MONEDA3) VALUES (?,?,?)");
    const QDate first = QDate(ctx.today.year() - 1, 1, 1);
    const qint64 days = first.daysTo(ctx.today);
    for (QDate d = first; d <= ctx.today; d = d.addDays(1)) {
        if (d.dayOfWeek() >= 6) continue;
        const double trend = 1020.0 + 460.0 * static_cast<double>(first.daysTo(d)) / std::max<qint64>(1, days);
        double dollar = round2(trend * (1.0 + (ctx.rng.below(201) - 100) / 10000.0));
        quote.run({iso(dt(d, QTime(10, 0))), dollar, round2(dollar * 1.08)});
        if (ctx.rng.chance(30)) {
            dollar = round2(dollar * (1.0 + (ctx.rng.below(61) - 30) / 10000.0));
            quote.run({iso(dt(d, QTime(15, 0))), dollar, round2(dollar * 1.08)});
        }
    }
}

void WriteCostCentreEntries(Context& ctx) {
    // Sales are split between the service cost centre ("   1") and installations ("   2"): most of
    // what the service unit sells is service; of the second unit, most is installations. The
    // split rows carry the entry numbers of the ledger lines they split.
    static const char* split =
        "SELECT A.CUENTA AS CUENTA, A.FECHA AS FECHA, A.UNEGOCIO AS UNEGOCIO, A.MES_OPERATIVO AS MES_OPERATIVO, "
        "A.TIPO_REG AS TIPO_REG, A.PERIODO AS PERIODO, A.[NUMERO ASIENTO] AS NUMERO, A.[DEBE-HABER] AS DH, '   1' AS CCOSTO, "
        "ROUND(A.IMPORTE * CASE A.UNEGOCIO WHEN '   2' THEN 0.4 ELSE 0.7 END, 2) AS IMPORTE, A.ID AS ID FROM MV_ASIENTOS A "
        "WHERE A.CUENTA IN ('4110100001', '4110100002') "
        "UNION ALL "
        "SELECT A.CUENTA, A.FECHA, A.UNEGOCIO, A.MES_OPERATIVO, A.TIPO_REG, A.PERIODO, A.[NUMERO ASIENTO], A.[DEBE-HABER], '   2', "
        "A.IMPORTE - ROUND(A.IMPORTE * CASE A.UNEGOCIO WHEN '   2' THEN 0.4 ELSE 0.7 END, 2), A.ID FROM MV_ASIENTOS A "
        "WHERE A.CUENTA IN ('4110100001', '4110100002')";
    schema::sqlite::exec(ctx.db,
                         QByteArray("INSERT INTO MV_ASIENTOSCCOSTO (MES_OPERATIVO, TIPO_REG, PERIODO, [NUMERO ASIENTO], "
                                    "CUENTA, CCOSTO, IMPORTE, [DEBE-HABER]) "
                                    "SELECT MES_OPERATIVO, TIPO_REG, PERIODO, NUMERO, CUENTA, CCOSTO, IMPORTE, DH FROM (") +
                             split + ") ORDER BY ID, CCOSTO");
    schema::sqlite::exec(
        ctx.db, QByteArray("INSERT INTO AC_CUENTASDIARIO_CCOSTO (CUENTA, FECHA, UNEGOCIO, CCOSTO, DEBE, HABER, SALDO) "
                           "SELECT CUENTA, FECHA, UNEGOCIO, CCOSTO, "
                           "SUM(CASE WHEN DH = 'D' THEN IMPORTE ELSE 0 END), "
                           "SUM(CASE WHEN DH = 'H' THEN IMPORTE ELSE 0 END), "
                           "SUM(CASE WHEN DH = 'D' THEN IMPORTE ELSE -IMPORTE END) FROM (") +
                    split + ") GROUP BY CUENTA, FECHA, UNEGOCIO, CCOSTO");
}

} // namespace demodb
