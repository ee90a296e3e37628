// Page 3 "Informe de Tareas": built by its owner's library when the program hands it over.
#include "app/PaginasMain.h"
#include <QVBoxLayout>

namespace app {

namespace {
ConstructorPaginaInforme& constructorInforme() {
    static ConstructorPaginaInforme c;
    return c;
}
} // namespace

void setConstructorPaginaInforme(ConstructorPaginaInforme constructor) { constructorInforme() = std::move(constructor); }

void ConstruyePaginaInforme(QWidget* p, PaginaInforme& c) {
    if (constructorInforme()) {
        constructorInforme()(p, c);
        return;
    }
    static_cast<QVBoxLayout*>(p->layout())->addStretch(1);
}

} // namespace app
