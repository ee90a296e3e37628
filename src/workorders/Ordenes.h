#pragma once
// Statement helpers of the work-order subsystem: every statement goes through the shared DB_Dll
// with bound values, and a refused statement raises FalloSql with the server's first error, so a
// transaction scope around the calls rolls back and the caller tells the operator afterwards.
#include "platform/ado/Ado.h"
#include <QString>
#include <QVariantList>
#include <memory>

namespace ordenes {

struct FalloSql {
    long numero = 0;
    long nativo = 0;
    QString descripcion;
};

// Rows of a select (open recordset); raises FalloSql when the statement is refused.
std::shared_ptr<ado::Recordset> Lee(const QString& sql, const QVariantList& parametros = {});
// Runs one statement; raises FalloSql when it is refused. Answers the rows affected.
long Ejecuta(const QString& sql, const QVariantList& parametros = {});

// The priority a task line is stored with, wherever it is added: the one chosen (1 high, 2
// intermediate, 3 low), else 4 ("otras"). A line stored without one would fall outside every task
// list, which always filters by priority.
inline int PrioridadDeLinea(int elegida) { return elegida >= 1 && elegida <= 3 ? elegida : 4; }

// The highest worked-hours number, read under the save's lock before a new row takes the next one.
// MAX ignores Null, so the condition changes nothing of the answer; it lets the engine read the
// highest number from the end of the number's index (which holds only the rows that have one)
// instead of scanning every worked-hours row, for each line finished.
inline constexpr const char* kMayorDiario =
    "SELECT MAX(IDDiario) AS MAYOR FROM V_MV_DIARIOS WITH (UPDLOCK, HOLDLOCK) WHERE IDDiario IS NOT NULL";

// Appends one line to the error log "QZERR.LOG" of the data folder.
void AnotaEnLog(const QString& rutina, const QString& mensaje);

} // namespace ordenes
