#include "data/Registro.h"

namespace data {
Q_LOGGING_CATEGORY(lcData, "agenda.data")
} // namespace data
