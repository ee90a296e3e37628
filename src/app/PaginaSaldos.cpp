// Pages 7 "Saldos" (the business-unit combo, the options the rights decide and the account pick
// list) and 8 "AGENDA" (its caption labels and the agenda combo).
#include "app/PaginasMain.h"
#include "app/Vecinos.h"
#include "app/frmMain.h"
#include "ui/Iconos.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace app {

namespace {
// Empty until a builder is stored, which must happen before the page is built: storing one later
// does not change a page already made.
ConstructorPaginaSaldos& constructorSaldos() {
    static ConstructorPaginaSaldos c;
    return c;
}
} // namespace

void setConstructorPaginaSaldos(ConstructorPaginaSaldos constructor) { constructorSaldos() = std::move(constructor); }

// An owner's builder replaces everything below, so it has to fill the struct itself. The
// placeholder lays out a filter row, a pick list that starts hidden and a result grid kept in the
// hidden holder.
void ConstruyePaginaSaldos(frmMain& f, QWidget* p, PaginaSaldos& c) {
    if (constructorSaldos()) {
        constructorSaldos()(f, p, c);
        return;
    }
    auto* filtro = new QGroupBox(QStringLiteral("Parametros"), p);
    filtro->setObjectName(QStringLiteral("FrmParametros"));
    auto* h = new QHBoxLayout(filtro);
    h->addWidget(new QLabel(QStringLiteral("Unidad de negocio"), filtro));
    c.cmbUnegocio = new QComboBox(filtro);
    c.cmbUnegocio->setObjectName(QStringLiteral("cmbUnegocio"));
    // Items carry their code after 500 blanks, out of sight: the box is sized by its text.
    c.cmbUnegocio->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Room is kept for about 28 characters, however long the items are; their 500 blanks would
    // otherwise stretch the row.
    c.cmbUnegocio->setMinimumContentsLength(28);
    h->addWidget(c.cmbUnegocio);
    const QStringList textos = {QStringLiteral("Clientes"), QStringLiteral("Proveedores"),
                                QStringLiteral("Ninguno (Usuario sin autorizacion)")};
    // The group box is the common parent, so choosing one option clears the others. None is ticked
    // here; the index property, 0 to 2, follows the order of the texts.
    for (int i = 0; i < 3; ++i) {
        c.OptClientes[i] = new QRadioButton(textos.at(i), filtro);
        c.OptClientes[i]->setObjectName(QStringLiteral("OptClientes"));
        c.OptClientes[i]->setProperty("index", i);
        h->addWidget(c.OptClientes[i]);
    }
    c.TxtClienteNombre = new QLineEdit(filtro);
    c.TxtClienteNombre->setObjectName(QStringLiteral("txtFields"));
    c.TxtClienteNombre->setProperty("DataField", QStringLiteral("CLIENTE_NOMBRE"));
    c.TxtClienteNombre->setProperty("index", 1);
    c.TxtClienteNombre->setPlaceholderText(QStringLiteral("Cuenta"));
    c.TxtClienteNombre->setMinimumWidth(200);
    h->addWidget(c.TxtClienteNombre);
    c.CmdBuscaSaldos = new QPushButton(ui::Icono(QStringLiteral("system-run")), QStringLiteral("&Ejecutar"), filtro);
    c.CmdBuscaSaldos->setObjectName(QStringLiteral("CmdBuscaSaldos"));
    h->addWidget(c.CmdBuscaSaldos);
    h->addStretch(1);
    // The window is the connection's context as well as the captured reference, so the handler is
    // not called once the window is gone.
    QObject::connect(c.CmdBuscaSaldos, &QPushButton::clicked, &f, [&f] { vecinos::CmdBuscaSaldos_Click(f); });
    // textEdited answers typing only: a name put in the box with setText does not run CargarList.
    QObject::connect(c.TxtClienteNombre, &QLineEdit::textEdited, &f, [&f] { f.CargarList(); });
    p->layout()->addWidget(filtro);
    c.lstClientes = new QListWidget(p);
    c.lstClientes->setObjectName(QStringLiteral("lstClientes"));
    // Hidden outright, the list stays out of sight when the page is shown, and takes no room in
    // the layout until code makes it visible.
    c.lstClientes->setVisible(false);
    p->layout()->addWidget(c.lstClientes);
    QWidget* o = ZonaReservada(p);
    c.MSFGSaldo = NuevaLista(o, QStringLiteral("MSFGSaldo"));
    static_cast<QVBoxLayout*>(p->layout())->addStretch(1);
}

namespace {
ConstructorPaginaAgenda& constructorAgenda() {
    static ConstructorPaginaAgenda c;
    return c;
}
} // namespace

void setConstructorPaginaAgenda(ConstructorPaginaAgenda constructor) { constructorAgenda() = std::move(constructor); }

// The placeholder makes only the caption row and connects nothing. OpenProvider and the struct's
// other functions stay unset, so they must be tested before a call.
void ConstruyePaginaAgenda(QWidget* p, PaginaAgenda& c) {
    if (constructorAgenda()) {
        constructorAgenda()(p, c);
        return;
    }
    auto* cab = new QWidget(p);
    auto* h = new QHBoxLayout(cab);
    h->setContentsMargins(0, 0, 0, 0);
    c.lblCaption = new QLabel(cab);
    c.lblCaption->setObjectName(QStringLiteral("lblCaption"));
    c.lblDate = new QLabel(cab);
    c.lblDate->setObjectName(QStringLiteral("lblDate"));
    c.cboAgendas = new QComboBox(cab);
    c.cboAgendas->setObjectName(QStringLiteral("cboAgendas"));
    c.cboAgendas->setMinimumWidth(180);
    h->addWidget(c.lblCaption);
    // Stretch 1 gives the date label the spare width, which pushes the combo to the right edge.
    h->addWidget(c.lblDate, 1);
    h->addWidget(c.cboAgendas);
    p->layout()->addWidget(cab);
    static_cast<QVBoxLayout*>(p->layout())->addStretch(1);
}

} // namespace app
