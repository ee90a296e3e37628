#include "platform/ado/Registro.h"

namespace ado {
Q_LOGGING_CATEGORY(lcAdo, "agenda.ado")
} // namespace ado
