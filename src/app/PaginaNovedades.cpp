// Page 6 "Novedades": built by its owner's library when the program hands it over.
#include "app/PaginasMain.h"
#include <QVBoxLayout>

namespace app {

namespace {
ConstructorPaginaNovedades& constructorNovedades() {
    static ConstructorPaginaNovedades c;
    return c;
}
} // namespace

void setConstructorPaginaNovedades(ConstructorPaginaNovedades constructor) {
    constructorNovedades() = std::move(constructor);
}

void ConstruyePaginaNovedades(frmMain& f, QWidget* p, PaginaNovedades& c) {
    if (constructorNovedades()) {
        constructorNovedades()(f, p, c);
        return;
    }
    // The page shows its caption until its owner is handed over.
    static_cast<QVBoxLayout*>(p->layout())->addStretch(1);
}

} // namespace app
