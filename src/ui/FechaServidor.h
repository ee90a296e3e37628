#pragma once
// "Today" for the shared components: the database server's date and time when the program's
// company connection is open ("select getDate()"), else the server clock of the program
// (base::Clock, which tests fix).
#include <QDateTime>

namespace ui {

QDateTime AhoraServidor();
inline QDate HoyServidor() { return AhoraServidor().date(); }

} // namespace ui
