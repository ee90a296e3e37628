#include "ui/Registro.h"

namespace ui {
Q_LOGGING_CATEGORY(lcUi, "agenda.ui")
} // namespace ui
