#pragma once
// The operator error dialogs of the shared module and the error log "QZERR.LOG".
// Protocol of every caller: 4 retries the statement that failed, 5 goes on with the next one,
// anything else leaves the procedure.
#include "base/VbError.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ModGlobal {

// Abort/Retry/Ignore dialog for the error (unless Botones says otherwise), one log line per answer
// in "QZERR.LOG" of the data folder. Answers the code, 0 when the error number is 0.
int AvisoError(const base::VbError& CodErr, const QVariant& Botones = {}, const QVariant& Rutina = {});

// The message for a failed save, worded by the server's native error of the shared connection:
// conversion (3421 / 1010), NULL not allowed (515), duplicate key (2627); anything else falls back
// to AvisoError. Answers 3, 4 or 5 when it ended in AvisoError with that answer, else 0.
int MensajeErrorGrabacion(const base::VbError& Error, const QVariant& Campo = {});

} // namespace ModGlobal

namespace data::errlog {

// The log line and the appending to the log are the utility layer's (one routine for every error
// dialog of the program).
using inhouse::AnexaLinea;
using inhouse::LineaLog;
using inhouse::PalabraRespuesta;
// Dialog message of an error: "Ha ocurrido el Siguiente Error (<n>) <description>".
QString MensajeError(const base::VbError& e);
// Routine part: "<name> - " when a name is given, else empty.
QString ParteRutina(const QVariant& rutina);

} // namespace data::errlog
