// Pages 1 "Cheques" (with the hidden controls of the day agenda) and 2 "Contactos".
#include "app/PaginasMain.h"
#include "app/Vecinos.h"
#include "app/frmMain.h"
#include "ui/Iconos.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace app {

namespace {
// The slot is made on its first use, whoever asks first, and holds an empty std::function, which
// tests false, until a builder is stored.
ConstructorPaginaCheques& constructorCheques() {
    static ConstructorPaginaCheques c;
    return c;
}

ConstructorPaginaContactos& constructorContactos() {
    static ConstructorPaginaContactos c;
    return c;
}
} // namespace

void setConstructorPaginaCheques(ConstructorPaginaCheques constructor) { constructorCheques() = std::move(constructor); }
void setConstructorPaginaContactos(ConstructorPaginaContactos constructor) {
    constructorContactos() = std::move(constructor);
}

// The frame's own controls are made first, inside a hidden holder, so they exist whether or not an
// owner's builder follows.
void ConstruyePaginaCheques(frmMain& f, QWidget* p, PaginaCheques& c) {
    QWidget* o = ZonaReservada(p);
    c.PctCheques = new QWidget(o);
    c.PctCheques->setObjectName(QStringLiteral("PctCheques"));
    c.MonthView1 = new VistaMesOculta(o);
    c.MonthView1->setObjectName(QStringLiteral("MonthView1"));
    c.MonthView2 = new VistaMesOculta(o);
    c.MonthView2->setObjectName(QStringLiteral("MonthView2"));
    c.OptTipoAgenda[0] = new QRadioButton(QStringLiteral("Agenda Grupal"), o);
    c.OptTipoAgenda[1] = new QRadioButton(QStringLiteral("Agenda Personal"), o);
    // Both buttons share one object name, so the index property tells them apart: 0 is the group
    // agenda, 1 the personal one. Their common parent makes them exclude each other.
    for (int i = 0; i < 2; ++i) {
        c.OptTipoAgenda[i]->setObjectName(QStringLiteral("OptTipoAgenda"));
        c.OptTipoAgenda[i]->setProperty("index", i);
        QObject::connect(c.OptTipoAgenda[i], &QRadioButton::toggled, &f, [&f](bool on) {
            // A change from button 0 to button 1 fires toggled twice, with false and with true;
            // the test lets the day load once.
            if (on) vecinos::CargarDia(f);
        });
    }
    c.ChkAviso = new QCheckBox(QStringLiteral("Habilitar alarma"), o);
    c.ChkAviso->setObjectName(QStringLiteral("ChkAviso"));
    // toggled also fires when code changes the tick, so restoring a value that differs from the
    // current one runs this handler too.
    QObject::connect(c.ChkAviso, &QCheckBox::toggled, &f, [&f](bool) { vecinos::ChkAviso_Click(f); });
    if (constructorCheques()) {
        // The builder finds the pointers made above already set, and the return leaves the page's
        // stretch to it.
        constructorCheques()(f, p, c);
        return;
    }
    // The cast needs a page from NuevaPagina, whose layout is a QVBoxLayout.
    static_cast<QVBoxLayout*>(p->layout())->addStretch(1);
}

void ConstruyePaginaContactos(QWidget* p, PaginaContactos& c) {
    QWidget* o = ZonaReservada(p);
    c.SSTab1 = new QTabWidget(o);
    c.SSTab1->setObjectName(QStringLiteral("SSTab1"));
    const QStringList opciones = {QStringLiteral("Clientes"), QStringLiteral("Proveedores"), QStringLiteral("Tecnicos"),
                                  QStringLiteral("Contactos")};
    for (int i = 0; i < 4; ++i) {
        c.ChkOpciones[i] = new QCheckBox(opciones.at(i), o);
        c.ChkOpciones[i]->setObjectName(QStringLiteral("ChkOpciones"));
        c.ChkOpciones[i]->setProperty("index", i);
    }
    auto* buscar = new QWidget(p);
    auto* h = new QHBoxLayout(buscar);
    h->setContentsMargins(0, 0, 0, 0);
    c.txtBuscar = new QLineEdit(buscar);
    c.txtBuscar->setObjectName(QStringLiteral("txtBuscar"));
    c.CmdBuscar = new QPushButton(ui::Icono(QStringLiteral("edit-find")), QStringLiteral("Buscar"), buscar);
    c.CmdBuscar->setObjectName(QStringLiteral("CmdBuscar"));
    h->addWidget(c.txtBuscar);
    h->addWidget(c.CmdBuscar);
    h->addStretch(1);
    // The search row sits under the page's caption, above the directory.
    p->layout()->addWidget(buscar);
    if (constructorContactos()) {
        // The search row is already in the page's layout, so widgets the builder appends land
        // below it.
        constructorContactos()(p, c);
        return;
    }
    static_cast<QVBoxLayout*>(p->layout())->addStretch(1);
}

} // namespace app
