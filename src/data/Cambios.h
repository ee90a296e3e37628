#pragma once
// The kinds of record the company database's writers announce through the notice of what changed
// (base/Avisos.h), and the key each carries.
//
// Who announces and who listens: the one list. A command that writes announces every kind it
// changed once its transaction committed; a window that shows records of a kind listens to it and
// shows what is stored (an editor keeps the operator's changes and follows the rest).
//
//   ORDEN  announced by: the task panel's save and "Borrar" (tasks/Grabacion), the order's amounts
//          (tasks/Grabacion ActualizaImportesOT), the list's "Finalizar Tarea"
//          (tasks/FinalizacionTareas), an order finished (workorders/Finalizacion), the order page's commands (workorders/AccionesOrdenes), the
//          list's "Insertar" (workorders/frmTareaAdd), the schedule window's generated orders
//          (workorders/ModCronogramasOT), an order's dates moved with its calendar entry
//          (calendar/Proveedores)
//          listened by: the task panel (its line's order), the task list and its summary, the
//          work-order list, the state history window (its order), every view of the AGENDA page
//   TAREA  announced by: the task panel's save, "Borrar" and priority options, the list's
//          "Cambiar Técnico", "Finalizar Tarea" and "Editar" (workorders/frmDescAdicional), the
//          list's "Insertar", the schedule window's generated orders
//          listened by: the task panel (its line), the task list and its summary, the work-order list
//   DIARIO announced by: the task panel's save, "Borrar" and priority options on worked hours,
//          the list's "Cambiar Técnico" and "Editar" on worked hours
//          listened by: the task panel (its row), the task list and its summary
//   ESTADO announced by: a state recorded for an order (workorders/ABM_Varios, from "Cambiar
//          Estado" of the list and of the order page), an order finished (workorders/Finalizacion,
//          with ORDEN). ESTADO without ORDEN, TAREA or DIARIO says only the order's movements
//          changed: its header and lines are as they were.
//          listened by: the task panel (its line's order), the task list (the states alone when
//          nothing else changed), the work-order list, the state history window (its order), every
//          view of the AGENDA page; each of them follows ESTADO as it follows ORDEN
//   CUENTA announced by: nobody yet
//          listened by: the task list, the work-order list
//   NOVEDAD announced by: the news editor's save (news/Novedades GrabaNovedad: the record and its
//          follow-up, each by its ID), the conversion of a news record into a task (news/Novedades
//          ConvertirEnTarea)
//          listened by: the news page's list (it reads again the records named), every news editor
//          holding that record
//   MANTENIMIENTO announced by: the news editor's save when it wrote the maintained unit
//          listened by: every news editor whose block shows that unit
//   AGENDA announced by: every calendar entry written through calendar/Rt_Agenda (the task save's
//          order entry, the news follow-up "Agendar:", the order page's agenda command), the AGENDA
//          page's "Importar Datos de Version Anterior" and "Insertar Ordenes de Trabajo"
//          (calendar/OrdenesEnCalendario)
//          listened by: every view of the AGENDA page (day, work week, week, month)
//   CRONOGRAMA announced by: the schedule window's save (workorders/FrmOTCronograma), its generated
//          orders (workorders/ModCronogramasOT), the order page's schedule commands
//          listened by: the work-order list
//   NOTA   announced by: the day notes of "Recordar (check list)" (calendar/NotasDia), a slot's text
//          typed in the day grid (calendar/AgendaDia GuardaTextoSlot)
//          listened by: nobody else: the list or grid that writes a note or slot shows it
//   EVENTOCORREO announced by: the automatic e-mail events window (messaging/EventosCorreo)
//          listened by: nobody else: the window that writes an event shows it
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
// A news record (MV_AGENDANOVEDADES): its ID.
inline constexpr const char* Novedad = "NOVEDAD";
// An entry of a calendar (the agendas): its ID, or empty for entries in bulk.
inline constexpr const char* Agenda = "AGENDA";
// An order's schedule: the order's IdComprobante.
inline constexpr const char* Cronograma = "CRONOGRAMA";
// A maintained unit (V_MA_MANTENIMIENTOS): its CODIGO, trimmed.
inline constexpr const char* Mantenimiento = "MANTENIMIENTO";
// A day note of an agenda (MV_AGENDA): the agenda's name.
inline constexpr const char* Nota = "NOTA";
// An automatic e-mail event (V_MA_EMAIL): its name.
inline constexpr const char* EventoCorreo = "EVENTOCORREO";

} // namespace data::cambio
