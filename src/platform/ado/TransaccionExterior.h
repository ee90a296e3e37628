#pragma once
// Names the outermost transaction open on a connection: a number of its own each time a
// transaction begins (Connection::BeginTrans) with none open, unique in the process; 0 while none
// is open. Work that must be done once per transaction (a time stamp its rows share) keys on it.
#include "platform/ado/Ado.h"

namespace ado {

quint64 OutermostTransaction(const Connection& connection);

} // namespace ado
