#pragma once
// The state workflow of work orders and their task lines, and the finishing of orders and tasks.
//
// A state is a row of V_TA_STATUS; a change of state is a row appended to V_MV_STATUS, numbered
// per business unit. The current state of an order or task line is the state of its latest
// movement. Every value reaches SQL bound, never pasted into the text.
#include "workorders/Registro.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ABM_Varios {

// "Newest first" for state movements, the one order every reader shares (the current state, the
// transition rule, the lists and the history page): the order in which they were recorded
// (FechaHora_Grabacion, the server's clock when the operation that wrote them was stored; one
// operation's movements share it and come in the order of their numbers), whatever date the
// operator typed for the change and whichever business unit recorded it. Rows recorded before that
// column existed come after, by their date and then their number; a company database without the
// column (a server where it could not be added) orders every movement that way, as the suite does.
QString OrdenMovimientos();

// The current state code (as stored) of a task line (task code and the line's sequence) or of the
// whole order (blank task, sequence 0); "" when nothing is found. Failures read as "".
// A line's state is the one it holds in the tables: its latest movement recorded with its own
// sequence, else the latest of its task code while the order has no other line of that code, else
// the latest movement of the whole order; never another line's. The whole order's is its latest
// movement of its own, else the latest of any of its lines.
QString EstadoActual(const QString& TC, const QString& IdComprobante, const QString& IdTarea, float Secuencia);

// "" when the order or task may enter the state now, else the refusal text to show. The state the
// rule starts from is the one the line shows (as EstadoActual reads it, with Secuencia when known),
// or the whole order's latest movement of its own for a blank task. For a line not stored before
// (LineaNueva) the whole order's movements do not count: only the latest movement of its task code.
QString ValidarCambioEstado(const QString& TC, const QString& IdComprobante, const QString& IdTarea, const QString& Estado,
                            float Secuencia = 0, bool LineaNueva = false);

// The sequence of the task line with that ID in V_MV_CPTETAREAS; 0 when there is none.
float SecuenciaDeLinea(const QString& IdLinea);

// Appends one movement in a transaction of its own. NroMov 0 asks for the next number of the
// business unit (claimed inside the transaction); the number used, the observations used and the
// date used ("dd/mm/yy hh:mm", empty = the server's now) come back in the arguments. A blank state
// writes nothing and says nothing. A state missing from the catalogue while no observations are
// given, and any refusal of the database, are told to the operator. Answers true only when the
// movement was stored. The time stored is the one given, or the server's now to the minute; when it
// was recorded is stored beside it (FechaHora_Grabacion, where the database has it): the stamp of
// the transaction it is written in, shared with every other movement written in that transaction
// (inside a caller's transaction, the caller's operation).
// Rechazo, when given, asks for the transition rule to be judged inside the movement's transaction,
// against the state current at that moment (another workstation may have moved the line since the
// operator chose): a refused change writes nothing, answers false and leaves the refusal text in
// Rechazo for the caller to show (LineaNueva: the line was inserted by the caller's own save, and
// is judged as ValidarCambioEstado judges a line not stored yet). EstadoLeido, when given, is the state the operator saw and kept:
// the movement is written only while the current state, read inside the movement's transaction,
// is still that one; otherwise nothing is written, the answer is false and Rechazo (when given)
// names the current state.
// Falla, when given, takes a refusal of the database instead of the message: a caller that has
// already stored something (a task saved before its movement) tells the operator what was stored.
struct FallaMovimiento {
    QString texto; // the database's text
    bool ocupada = false; // another workstation held the table past the lock time-out
};
// Linea, when given, names the record the operator chose the state for: the order (IdLinea 0) or
// one of its rows by ID (a planned task line, or a worked-hours row when Diario). It is read again
// inside the movement's transaction, under an update lock: an order or a row another workstation
// deleted since the window showed it takes no movement; the answer is false and Rechazo (when
// given) says what is gone, else the operator is told.
// CuentaDeLaOrden: the movement's account is the order's as stored, read inside the movement's
// transaction (the caller's copy may be older: another workstation may have changed the order's
// customer since the window showed it); Cuenta is kept only for an order that is not there.
struct LineaMovimiento {
    qint64 IdLinea = 0; // 0: the whole order
    bool Diario = false; // IdLinea is a worked-hours row (V_MV_DIARIOS), else a task line (V_MV_CPTETAREAS)
};
bool GrabarMovimientoEstado(double& NroMov, const QString& IdComprobante, const QString& IdTarea, const QString& Estado,
                            const QString& Cuenta, QString& Observaciones, const QString& TC, float Secuencia,
                            QString& FechaHora, QString* Rechazo = nullptr, FallaMovimiento* Falla = nullptr,
                            const QString* EstadoLeido = nullptr, bool LineaNueva = false,
                            const LineaMovimiento* Linea = nullptr, bool CuentaDeLaOrden = false);

// The next line number of the voucher in the table (1 for a voucher without lines).
float ProximaSecuencia(const QString& TC, const QString& IdComprobante, const QString& Tabla);

// Finishes the open task lines of a work order (all of them when IdTarea is empty; those of the task
// code; or the one row ID when both are given): a worked-hours row and the real end of each task,
// then, when no open line remains, the order's FINALIZADA and FechaFinalizacion, the final state of
// its lines and the order's movement to the final state. Everything is written in one transaction:
// a refusal (missing data a task demands, an order that is missing, annulled or finished) or a
// database failure leaves nothing written. An order already finished or annulled keeps its
// FINALIZADA and FechaFinalizacion also when a row ID switches the refusal off. Messages are shown
// only after the transaction has ended. Answers true when the work was stored; Mensaje then holds
// the reason of a refusal.
// Finalizadas, when given, receives the number of lines this call finished: a line another
// workstation finished after the caller read it is not finished again, and a call that finished no
// line and closed no order writes nothing at all (no state, no movement), so its caller writes no
// movement of its own either.
// EstadoCierre: a closing state of type "T" (a cancellation) that the operator has just recorded.
// The order closes as with a finish, but nobody worked its open lines: they are closed without
// worked hours and without the catalogue's demands, take that state, and no movement is added
// after the operator's, so the order's current state stays the chosen one.
// Inside a transaction of the caller the work is part of it: a database failure undoes the
// caller's work too, is not offered to be tried again, and only sets Mensaje and Fallo (true: the
// database refused the work; false for a refusal of the order's condition); the notes about lines
// already finished are shown once the operation is over, unless Avisos takes them: the caller then
// shows them where they belong among its own messages.
// In whole-order mode each line closed with the order also gets a movement to the state it is
// given (when its own latest movement is another), so the line holds that state as its own.
// Every movement of the run is dated with the finishing date-time and carries the one recording
// stamp of the transaction: one operation, one time.
bool OtFinalizaTareas(QString& TC, QString& IdComprobante, QString& IdComplemento, QString& Mensaje, QString& IdTarea,
                      QString& ID, QString& FechaFin, bool SinAviso, int* Finalizadas = nullptr,
                      const QString& EstadoCierre = QString(), bool* Fallo = nullptr, QStringList* Avisos = nullptr);

// The planned-maintenance reading passed on when a whole order that names a unit is finished:
// (unit code, finishing date-time, hour-meter reading, sequence-only flag, last-maintenance type).
// Installed by planned maintenance; none installed: nothing is passed on.
using LecturaMantenimiento = std::function<void(const QString& CodigoMant, const QString& Fecha, qint64 Hs,
                                                bool SoloSecuencia, const QString& TipoUltimo)>;
void setRegistrarLecturaMantenimiento(LecturaMantenimiento lectura);

} // namespace ABM_Varios
