#pragma once
// Connecting without freezing the program: the attempt runs on a thread of its own while the
// progress sign shows what is being reached, with a Cancel button, and the wait is bounded by the
// login time-out. Only the attempt runs there; the connection the program keeps is opened on the
// user-interface thread once the server has answered (the embedded engine opens at once, inline).
//
//   data::DB_Dll::setAbreConexion(&app::AbreConexionConEspera);   // at start
#include "platform/ado/Ado.h"
#include <QString>
#include <array>
#include <functional>

namespace app {

enum class FinEspera { Hecho, Cancelado, Vencido };

// Runs `trabajo` on a thread of its own while the progress sign shows the title and the two lines
// with a Cancel button; waits at most `segundos` plus a short margin (0: until it ends). The work
// must own everything it touches: after a cancel or the time-out it may still be running, and its
// result is thrown away. The sign is left as it was found (open without Cancel, or closed).
FinEspera EsperaConCartel(std::function<void()> trabajo, const QString& titulo, const QString& linea1, const QString& linea2,
                          int segundos);

// Runs `trabajo` on a thread of its own, as one operation, until it ends (no cancel, no time
// limit): long work that must not be cut (an upgrade of the company file). When it lasts beyond a
// moment the progress sign shows the title and the three lines `lineas` answers (read from the
// work's own record, from this thread), repainted several times a second however long one step of
// the work takes; the operator's input and the program's timers are held meanwhile. The sign is
// closed at the end.
void TrabajoConAvance(std::function<void()> trabajo, const QString& titulo, std::function<std::array<QString, 3>()> lineas);

// The login time-out in seconds: AGENDA_TIEMPO_CONEXION when it holds a number above 0, else 15
// (the connection's own default).
int TiempoConexion();

// Opens `cn` on the connection text (the opener the start-up installs into DB_Dll). A server is
// first reached by an attempt under EsperaConCartel; a cancel, the time-out or a failure raise with
// the connection's errors filled in (SQL state HY008 for a cancel, HYT00 for the time-out).
void AbreConexionConEspera(ado::Connection& cn, const QString& cadena);

// Whether a connection with these values opens (the registered-connection test of the connection
// dialog, ExisteBaseDeDatos), waiting under EsperaConCartel for a server. `errores` receives the failure's errors;
// `cancelado` tells whether the operator cancelled.
bool PruebaConexionConEspera(const QString& servidor, const QString& base, const QString& login, const QString& clave,
                             const QString& proveedor, const QString& puerto, QList<ado::Error>* errores, bool* cancelado);

} // namespace app
