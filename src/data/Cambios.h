#pragma once
// The kinds of record the company database's writers announce through the notice of what changed
// (base/Avisos.h), and the key each carries.
namespace data::cambio {

// A work order (V_MV_CPTE): its 13-character IdComprobante.
inline constexpr const char* Orden = "ORDEN";
// A planned task line (V_MV_CPTETAREAS): its ID.
inline constexpr const char* Tarea = "TAREA";
// A worked-hours row (V_MV_DIARIOS): its ID.
inline constexpr const char* Diario = "DIARIO";
// A state movement (V_MV_STATUS) recorded for an order: the order's IdComprobante.
inline constexpr const char* Estado = "ESTADO";
// A customer account: its code.
inline constexpr const char* Cuenta = "CUENTA";
// A news record (TA_NOVEDADES): its ID.
inline constexpr const char* Novedad = "NOVEDAD";
// An entry of a calendar (the agendas): its ID, or empty for entries in bulk.
inline constexpr const char* Agenda = "AGENDA";
// An order's schedule: the order's IdComprobante.
inline constexpr const char* Cronograma = "CRONOGRAMA";

} // namespace data::cambio
