/*
 * Shows the pending debits and credits of one account in two lists with three totals below, and
 * lets the user reprint a voucher by right-clicking its row. Form_Load fills everything from a
 * single CargaDetalleSaldo result, so pCuenta and pEsProveedores must be set before it. A filter
 * on each list's viewport selects the row under the mouse and calls that list's MouseDown method.
 * Both methods end in reimprime, which shows the menu and hands the row's key on for reprinting.
 */
#include "accounts/FrmDetalleSaldoAnterior.h"

#include "data/Twips.h"
#include "ui/FrmMenus.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace accounts {

namespace {

// Common set-up of both lists. The widths in anchos are in twips and are matched to the columns by
// position; the view does not take ownership of the model.
QTreeView* lista(QWidget* padre, const QString& nombre, ModeloPendientes* modelo, const QList<int>& anchos) {
    auto* v = new QTreeView(padre);
    v->setObjectName(nombre);
    v->setRootIsDecorated(false);
    v->setUniformRowHeights(true);
    v->setAllColumnsShowFocus(true);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers); // the first cell is never edited in place
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    // FiltroBoton serves the right button, so the view's own context menu is turned off and the
    // request is not deferred to the parent widget.
    v->setContextMenuPolicy(Qt::PreventContextMenu);
    v->setModel(modelo);
    // Must follow setModel: before it the header has no sections to size.
    for (int i = 0; i < anchos.size(); ++i) v->setColumnWidth(i, data::TwipsAPixeles(anchos[i]));
    return v;
}

QLabel* total(QWidget* padre, const QString& nombre, const QString& texto) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("QLabel { background: rgb(192,192,255); font-family: Arial; font-size: 8.25pt; "
                                    "font-weight: bold; }"));
    return l;
}

// Right-button presses on a list's rows reach the window's handler.
class FiltroBoton : public QObject {
public:
    // The filter becomes a child of the viewport it watches and is destroyed with it, so the
    // window keeps no pointer to it.
    FiltroBoton(QObject* padre, std::function<void(int)> f) : QObject(padre), m_f(std::move(f)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::RightButton) {
                // The watched object is the viewport, whose parent is the tree view. The mouse
                // position is thus already in viewport coordinates, as indexAt expects.
                if (auto* v = qobject_cast<QTreeView*>(o->parent())) {
                    const QModelIndex i = v->indexAt(m->position().toPoint());
                    // Making the row current also selects it, which reimprime requires before it
                    // shows the menu.
                    if (i.isValid()) v->setCurrentIndex(i);
                }
                // The 2 stands for the right button and is the one value reimprime accepts.
                m_f(2);
                // Answering true stops the press here, so the tree view does not process it again;
                // that is why the row had to be selected above.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void(int)> m_f;
};

} // namespace

FrmDetalleSaldoAnterior::FrmDetalleSaldoAnterior(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmDetalleSaldoAnterior"));
    setWindowTitle(QStringLiteral("Detalle de Saldos"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(data::TwipsAPixeles(8970), data::TwipsAPixeles(6180));
    auto* v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Detalle de Saldo "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = Label1->font();
    f.setPointSize(18);
    f.setBold(true);
    Label1->setFont(f);
    v->addWidget(Label1);
    Label2 = new QLabel(
        QStringLiteral("< Haga Click con el boton Secundario del Mouse sobre un comprobante para mas Opciones>"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setForegroundRole(QPalette::Highlight);
    v->addWidget(Label2);

    // The models come before the lists because lista attaches them at once. The window is their
    // parent and frees them.
    m_debitos = new ModeloPendientes(true, this);
    m_creditos = new ModeloPendientes(false, this);
    Frame1 = new QGroupBox(QStringLiteral("Detalle de Debitos Pendientes"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame2 = new QGroupBox(QStringLiteral("Detalle de Creditos Pendientes"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // The bold font of a group box passes down to its children, so the loop after the lists are
    // created sets them back to normal weight.
    for (QGroupBox* g : {Frame1, Frame2}) {
        QFont b = g->font();
        b.setBold(true);
        g->setFont(b);
    }
    LvwPendientes = lista(Frame1, QStringLiteral("LvwPendientes"), m_debitos, {600, 700, 1000, 250, 1000, 1200, 1200});
    LvwCreditos = lista(Frame2, QStringLiteral("LvwCreditos"), m_creditos, {600, 700, 1000, 250, 1000, 1200});
    for (QTreeView* l : {LvwPendientes, LvwCreditos}) {
        QFont n = l->font();
        n.setBold(false);
        l->setFont(n);
    }
    (new QVBoxLayout(Frame1))->addWidget(LvwPendientes);
    (new QVBoxLayout(Frame2))->addWidget(LvwCreditos);
    // The stretch factors 3 and 2 share the spare height, about three fifths to the debits and two
    // fifths to the credits.
    v->addWidget(Frame1, 3);
    v->addWidget(Frame2, 2);
    // A scrolling view receives its mouse events on the viewport, so a filter on the view itself
    // would miss the presses on rows.
    LvwPendientes->viewport()->installEventFilter(
        new FiltroBoton(LvwPendientes->viewport(), [this](int b) { LvwPendientes_MouseDown(b); }));
    LvwCreditos->viewport()->installEventFilter(
        new FiltroBoton(LvwCreditos->viewport(), [this](int b) { LvwCreditos_MouseDown(b); }));

    LblPendientes = total(this, QStringLiteral("LblPendientes"), QStringLiteral("Total Comprobantes Pendientes: 0.00     "));
    lblCreditosPendientes = total(this, QStringLiteral("lblCreditosPendientes"),
                                  QStringLiteral("Total Anticipos/Créditos Pendientes: 0.00     "));
    LblSaldo = total(this, QStringLiteral("LblSaldo"), QStringLiteral("Saldo Actual: 0.00     "));
    v->addWidget(LblPendientes);
    v->addWidget(lblCreditosPendientes);
    v->addWidget(LblSaldo);
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    QFont bf = CmdAceptar->font();
    bf.setBold(true);
    CmdAceptar->setFont(bf);
    auto* pie = new QHBoxLayout;
    pie->addStretch(1);
    pie->addWidget(CmdAceptar);
    v->addLayout(pie);
    connect(CmdAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

void FrmDetalleSaldoAnterior::Form_Load() {
    const DetalleSaldo d = CargaDetalleSaldo(pCuenta, pEsProveedores);
    m_debitos->Carga(d.Debitos);
    m_creditos->Carga(d.Creditos);
    // An empty text leaves the label as it stands, which on the first load is the zero total set
    // in the constructor.
    if (!d.LblPendientes.isEmpty()) LblPendientes->setText(d.LblPendientes);
    if (!d.LblCreditos.isEmpty()) lblCreditosPendientes->setText(d.LblCreditos);
    if (!d.LblSaldo.isEmpty()) LblSaldo->setText(d.LblSaldo);
}

// Each list must be passed with its own model, since reimprime uses the row number of one to read
// the other.
void FrmDetalleSaldoAnterior::LvwPendientes_MouseDown(int boton) { reimprime(LvwPendientes, m_debitos, boton); }
void FrmDetalleSaldoAnterior::LvwCreditos_MouseDown(int boton) { reimprime(LvwCreditos, m_creditos, boton); }

void FrmDetalleSaldoAnterior::reimprime(QTreeView* lista, ModeloPendientes* modelo, int boton) {
    if (boton != 2) return;
    const QModelIndex i = lista->currentIndex();
    // A row can be current without being selected, so both are checked; with an empty list nothing
    // happens.
    if (!i.isValid() || !lista->selectionModel()->isRowSelected(i.row(), QModelIndex())) return;
    const QString palabra = ui::gFrmMenus().MostrarMenu(QStringLiteral("MNU_CRM"));
    // Any answer other than this word, in whatever case, ends here without reprinting.
    if (palabra.compare(QStringLiteral("Reimpresion"), Qt::CaseInsensitive) != 0) return;
    // The view's row number can be used directly in Fila because the model is attached without a
    // sorting or filtering proxy in between.
    ReimprimeComprobante(ComprobanteDeClave(modelo->Fila(i.row()).Clave));
}

} // namespace accounts
