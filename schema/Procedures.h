#pragma once
// The company and statistics databases' stored procedures, for the embedded engine (the suite's
// server has them as T-SQL procedures). RegisterProcedures() hands them to the data layer's
// registry, which runs them on "EXEC name args"; the functions below are the procedures' bodies
// on a raw handle.
//
//  QZ_CREARAGENDA 'date'[, minutes[, 'agenda']]   company: creates the day's slots of the legacy
//      day agenda in MV_AGENDA, one per `minutes` (default 30) from "HorarioAtencionDesde" to
//      "HorarioAtencionHasta" (defaults 08:00 and 20:00), for the agenda (default "QUORVEL").
//      Slots that exist stay as they are.
//  QZ_ENVIAR_MEMO_ADMIN 'from', 'to', 'subject', 'text'   company: an internal memo in MV_AGENDAMEMO.
//  QZ_RP_ANALITICOCTACTE accountFrom, accountTo, dateFrom, dateTo, sellerFrom, sellerTo   company:
//      the open items of customers' current accounts (answers rows).
//  sp_InsertaNovedad kind, idTec, tec, idTec2, tec2, 'OT', voucher, complement, state, account,
//      dbName, addressee   statistics: logs every call in MA_NOVEDADES_AGENDA; kinds 'A' (new task)
//      and 'V' (changed task) leave a notification for the addressee in MA_NOTIFICACIONES_AGENDA;
//      kind 'B' removes the one notification it names (the earliest pending with those values: the
//      one shown); others of that voucher stay pending.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

struct sqlite3;

namespace schema {

// Registers every procedure with the data layer (once; later calls do nothing). Safe to call
// before any connection opens.
void RegisterProcedures();

// Bodies on a raw handle. Raise base::VbError on bad arguments (Spanish message) or a failed
// statement. Each answers the number of rows it wrote.
int CrearAgenda(sqlite3* company, const QVariantList& args);
int EnviarMemoAdmin(sqlite3* company, const QVariantList& args);
int InsertaNovedad(sqlite3* statistics, const QVariantList& args);

// A date argument as the procedures receive it: "dd/mm/yyyy" (optionally with a time), ISO
// "yyyy-MM-dd[ HH:mm:ss]" or a date value. Invalid QDateTime when it is none of them.
QDateTime ProcedureDate(const QVariant& v);

} // namespace schema
