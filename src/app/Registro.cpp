#include "app/Registro.h"

namespace app {
Q_LOGGING_CATEGORY(lcApp, "agenda.app")
} // namespace app
