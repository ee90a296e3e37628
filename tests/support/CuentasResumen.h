/*
 * Compares the kept summary with a fresh count by running EXCEPT in both directions, so a group
 * whose number is off shows up twice. With 4 kept and 3 counted for class P, and both keys NULL,
 * the list holds "falta|P|NULL|NULL|3" and "sobra|P|NULL|NULL|4". Both queries must give the same
 * four columns in the same order: class, two keys, count.
 */
#pragma once
// The task summary's counts the company file keeps (TA_RESUMEN_TAREAS) against the counts the
// summary's statements take from the lines and orders: each group that differs, as
// "falta|..." (counted from the tables, not kept) or "sobra|..." (kept, not in the tables).
// Empty when they agree.
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace testsupport {

inline QStringList ResumenDistintoDeLasTablas(sqlite3* db) {
    static const char* const kDeLasTablas =
        "SELECT 'P', NULL, NULL, COUNT(L.IDTAREA) FROM V_MV_CPTETAREAS L INNER JOIN V_MV_CPTE H "
        "ON L.TC = H.TC AND L.IDCOMPROBANTE = H.IDCOMPROBANTE "
        "WHERE H.TC IN ('OT', '  OT') AND H.ANULADA = 0 AND L.FECHAREALFIN IS NULL "
        "UNION ALL SELECT 'F', NULL, NULL, COUNT(L.IDTAREA) FROM V_MV_CPTETAREAS L INNER JOIN V_MV_CPTE H "
        "ON L.TC = H.TC AND L.IDCOMPROBANTE = H.IDCOMPROBANTE "
        "WHERE H.TC IN ('OT', '  OT') AND H.ANULADA = 0 AND NOT L.FECHAREALFIN IS NULL "
        "UNION ALL SELECT 'T', IDTAREA, NULL, COUNT(IDTAREA) FROM V_MV_CPTETAREAS "
        "WHERE TC IN ('OT', '  OT') AND FECHAREALFIN IS NULL GROUP BY IDTAREA "
        "UNION ALL SELECT 'E', IDTECNICO, NULL, COUNT(IDTAREA) FROM V_MV_CPTETAREAS "
        "WHERE TC IN ('OT', '  OT') AND FECHAREALFIN IS NULL GROUP BY IDTECNICO "
        "UNION ALL SELECT 'C', H.NOMBRE, H.CUENTA, COUNT(L.IDTAREA) FROM V_MV_CPTETAREAS L INNER JOIN V_MV_CPTE H "
        "ON L.TC = H.TC AND L.IDCOMPROBANTE = H.IDCOMPROBANTE "
        "WHERE H.TC IN ('OT', '  OT') AND H.ANULADA = 0 AND L.FECHAREALFIN IS NULL GROUP BY H.NOMBRE, H.CUENTA";
    // A COUNT without GROUP BY gives a row even over no lines, so P and F are counted as 0 and
    // their kept rows stay in whatever FILAS says. T, E and C give no row for an empty group, so
    // their kept rows are compared while FILAS is above 0.
    static const char* const kGuardadas =
        "SELECT CLASE, CLAVE1, CLAVE2, TAREAS FROM TA_RESUMEN_TAREAS WHERE FILAS > 0 OR CLASE IN ('P', 'F')";
    QStringList r;
    const auto lee = [&](const QString& marca, const QByteArray& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            // A statement that fails to prepare adds a line, so the list is not empty and cannot
            // pass for agreement.
            r << QStringLiteral("error|") + QString::fromUtf8(sqlite3_errmsg(db));
            return;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList c{marca};
            for (int i = 0; i < 4; ++i) {
                const auto* t = sqlite3_column_text(st, i);
                c << (t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QStringLiteral("NULL"));
            }
            r << c.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
    };
    // EXCEPT takes two NULLs as equal, so NULL keys match each other.
    lee(QStringLiteral("falta"), QByteArray("SELECT * FROM (") + kDeLasTablas + ") EXCEPT " + kGuardadas);
    lee(QStringLiteral("sobra"), QByteArray(kGuardadas) + " EXCEPT SELECT * FROM (" + kDeLasTablas + ")");
    return r;
}

} // namespace testsupport
