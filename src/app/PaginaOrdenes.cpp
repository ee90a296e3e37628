// Pages 0 "Ordenes de Trabajo" and 4 "Notas de Pedido": the controls of their filters that the frame
// restores and writes back.
#include "app/PaginasMain.h"
#include <QVBoxLayout>

namespace app {

namespace {
ConstructorPaginaOrdenes& constructorOrdenes() {
    static ConstructorPaginaOrdenes c;
    return c;
}
ConstructorPaginaNotasPedido& constructorNotasPedido() {
    static ConstructorPaginaNotasPedido c;
    return c;
}
} // namespace

void setConstructorPaginaOrdenes(ConstructorPaginaOrdenes constructor) { constructorOrdenes() = std::move(constructor); }
void setConstructorPaginaNotasPedido(ConstructorPaginaNotasPedido constructor) {
    constructorNotasPedido() = std::move(constructor);
}

// Unlike on the cheques page, the owner's builder runs before any control is made: it receives the
// struct unfilled and has to set the pointers itself. The controls below belong to the placeholder
// alone.
void ConstruyePaginaOrdenes(frmMain& f, QWidget* p, PaginaOrdenes& c) {
    if (constructorOrdenes()) {
        constructorOrdenes()(f, p, c);
        return;
    }
    QWidget* o = ZonaReservada(p);
    c.lvwDB = NuevaLista(o, QStringLiteral("lvwDB"));
    c.ChkMostrar = new QCheckBox(QStringLiteral("&Mostrar al Inicio"), o);
    c.ChkMostrar->setObjectName(QStringLiteral("ChkMostrar"));
    c.ChkVerTodas = new QCheckBox(QStringLiteral("&Todos los tecnicos"), o);
    c.ChkVerTodas->setObjectName(QStringLiteral("ChkVerTodas"));
    c.LstTecnicos = new QListWidget(o);
    c.LstTecnicos->setObjectName(QStringLiteral("LstTecnicos"));
    c.LstTecnicos->setSelectionMode(QAbstractItemView::MultiSelection);
    c.LblTotal = new QLabel(o);
    c.LblTotal->setObjectName(QStringLiteral("LblTotal"));
    c.TxtTop = new QLineEdit(o);
    // The balances page has a box named txtFields too, so DataField and index say which one this
    // is.
    c.TxtTop->setObjectName(QStringLiteral("txtFields"));
    c.TxtTop->setProperty("DataField", QStringLiteral("TOP"));
    c.TxtTop->setProperty("index", 0);
    // The list names QWidget* outright because the pointers have different classes and no common
    // type would be deduced. The holder's layout takes them, so they stay hidden with it.
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.lvwDB, c.ChkMostrar, c.ChkVerTodas, c.LstTecnicos, c.LblTotal, c.TxtTop})
        o->layout()->addWidget(w);
    // The lambda keeps its own copy of the pointer instead of the reference c, and the list is the
    // connection's context, so the link ends with the list.
    QListWidget* tecnicos = c.LstTecnicos;
    // Ticking all technicians disables the list but keeps its selected rows.
    QObject::connect(c.ChkVerTodas, &QCheckBox::toggled, tecnicos, [tecnicos](bool on) { tecnicos->setEnabled(!on); });
    static_cast<QVBoxLayout*>(p->layout())->addStretch(1);
}

// Without an owner's builder the two lists in the hidden holder are all that is made, and CargarNP
// and Vaciar stay unset.
void ConstruyePaginaNotasPedido(frmMain& f, QWidget* p, PaginaNotasPedido& c) {
    if (constructorNotasPedido()) {
        constructorNotasPedido()(f, p, c);
        return;
    }
    QWidget* o = ZonaReservada(p);
    c.LvwNP = NuevaLista(o, QStringLiteral("LvwNP"));
    c.LstVen = new QListWidget(o);
    c.LstVen->setObjectName(QStringLiteral("LstVen"));
    c.LstVen->setSelectionMode(QAbstractItemView::MultiSelection);
    static_cast<QVBoxLayout*>(p->layout())->addStretch(1);
}

} // namespace app
