/*
 * Makes the shared pieces the page builders start from: a page with a bold caption and a vertical
 * layout, a hidden holder named after it, and an undecorated list.
 */
#include "app/PaginasMain.h"
#include <QVBoxLayout>

namespace app {

QWidget* NuevaPagina(int indice, const QString& caption) {
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("Pagina%1").arg(indice));
    auto* v = new QVBoxLayout(p);
    auto* titulo = new QLabel(caption, p);
    QFont f = titulo->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    titulo->setFont(f);
    v->addWidget(titulo);
    return p;
}

QWidget* ZonaReservada(QWidget* pagina) {
    auto* w = new QWidget(pagina);
    w->setObjectName(pagina->objectName() + QStringLiteral("Reservado"));
    w->setVisible(false);
    // Passing the holder installs the layout on it, so its layout() is not null.
    new QVBoxLayout(w);
    return w;
}

QTreeWidget* NuevaLista(QWidget* padre, const QString& nombre) {
    auto* l = new QTreeWidget(padre);
    l->setObjectName(nombre);
    l->setRootIsDecorated(false);
    return l;
}

} // namespace app
