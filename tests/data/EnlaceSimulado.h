#pragma once
// A network link that can drop, for the embedded engine. Every database file the engine opens goes
// through a file layer that forwards to the real one; cortar() makes the files opened so far stop
// answering (every lock, read and write fails with an I/O error, which the engine reports as the
// server's lost link, native 11), as the sockets of a dropped link do; a connection opened
// afterwards gets a working link again. With reaperturaFalla set, new opens fail too (the server is
// unreachable). Only files go through it: in-memory databases are not affected.
namespace datatest::enlace {

void instala(); // once per process; harmless when already installed
void cortar(); // drops the link of every file opened until now
// Drops the link as cortar() does, but the engine reports each failure with code 11, the native
// number a server's network failure reaches an ODBC driver with (for drivers that pass the
// engine's code on as the native error, as the SQLite ODBC driver does).
void cortarConCodigoDeRed();
void reaperturaFalla(bool fallar); // opens fail while set
int aperturas(); // files opened since installation (to count re-opens)

} // namespace datatest::enlace
