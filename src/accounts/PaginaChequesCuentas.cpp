/*
 * Builds the page with two read-only cheque lists and fills them on demand. The constructor lays
 * the widgets inside the container handed over by the window and leaves two callbacks in the same
 * struct, one to load and one to empty. Each load works on a local list: a fresh one goes to the
 * model, the loader fills the local copy, and the sorted result then replaces what the model
 * holds. The issued cheques come first, and their outcome decides whether the portfolio follows.
 * The progress sign is closed after each list.
 */
#include "accounts/PaginaChequesCuentas.h"

#include "app/frmMain.h"
#include "data/ModFechas.h"
#include "ui/Dll_Display.h"
#include "ui/Iconos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

namespace accounts {

namespace {
QLabel* Banda(const QString& texto, QWidget* padre, const QString& nombre) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("background-color: rgb(192, 255, 192); font-weight: bold;"));
    return l;
}

QTreeView* Lista(QWidget* padre, const QString& nombre, ModeloListaCheques* m) {
    auto* v = new QTreeView(padre);
    v->setObjectName(nombre);
    v->setRootIsDecorated(false);
    v->setUniformRowHeights(true);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setAlternatingRowColors(false);
    // Styling the items (their grid lines) takes their painting away from the platform style, and
    // with it the selection's text colour: say both colours of a selected row.
    v->setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
                       "QTreeView::item:selected { background-color: palette(highlight); color: palette(highlighted-text); }"));
    v->setModel(m);
    return v;
}
} // namespace

PaginaChequesCuentas::PaginaChequesCuentas(app::frmMain& f, QWidget* pagina, app::PaginaCheques& c) : QObject(pagina) {
    m_emitidos = new ModeloListaCheques(this);
    m_cartera = new ModeloListaCheques(this);
    QWidget* pct = c.PctCheques;
    // The container comes already made in c; with the page as its parent it is deleted together
    // with the page.
    pct->setParent(pagina);
    auto* v = new QVBoxLayout(pct);
    v->setContentsMargins(0, 0, 0, 0);
    auto* banda = new QWidget(pct);
    auto* h = new QHBoxLayout(banda);
    h->setContentsMargins(0, 0, 0, 0);
    CmdActualizarCh = new QPushButton(ui::Icono(QStringLiteral("view-refresh")), QStringLiteral("&Actualizar"), banda);
    CmdActualizarCh->setObjectName(QStringLiteral("CmdActualizarCh"));
    LblFinanciera = Banda(QStringLiteral("Cheques Emitidos"), banda, QStringLiteral("LblFinanciera"));
    h->addWidget(CmdActualizarCh);
    h->addWidget(LblFinanciera, 1);
    v->addWidget(banda);
    Lvwch = Lista(pct, QStringLiteral("Lvwch"), m_emitidos);
    v->addWidget(Lvwch, 1);
    Label22 = Banda(QStringLiteral("Cheques en Cartera"), pct, QStringLiteral("Label22"));
    v->addWidget(Label22);
    Lvwch2 = Lista(pct, QStringLiteral("Lvwch2"), m_cartera);
    v->addWidget(Lvwch2, 1);
    pagina->layout()->addWidget(pct);
    // The page must already have a QVBoxLayout, because the cast does not test the type. The
    // stretch gives this container the height left over.
    static_cast<QVBoxLayout*>(pagina->layout())->setStretchFactor(pct, 1);
    columnas(Lvwch, ListaEmitidos());
    columnas(Lvwch2, ListaCartera());
    c.CargarLstCheques = [this] { CargarLstCheques(); };
    c.Vaciar = [this] {
        for (ModeloListaCheques* m : {m_emitidos, m_cartera}) {
            // Only the rows are cleared, on a copy of the list, so its captions and widths go back
            // to the model unchanged.
            ListaCheques l = m->Lista();
            l.Lineas.clear();
            m->setLista(std::move(l));
        }
    };
    QObject::connect(CmdActualizarCh, &QPushButton::clicked, this, [this] { CargarLstCheques(); });
    Q_UNUSED(f);
}

// Widths in Anchos count characters of the size of an X, and 0 hides the column. A caption without
// a width is hidden too, since value() answers 0 past the end. With an X of 9 pixels, a width of
// 11 gives 99; if a digit takes 8 pixels, column 1 needs 15 * 8 = 120 and gets 120.
void PaginaChequesCuentas::columnas(QTreeView* v, const ListaCheques& l) {
    const int x = v->fontMetrics().horizontalAdvance(QLatin1Char('X'));
    for (int i = 0; i < l.Captions.size(); ++i) {
        const int w = l.Anchos.value(i);
        v->setColumnHidden(i, w == 0);
        // An amount is 14 characters of digits and marks, wider than 11 capital letters in a
        // proportional font: the column takes whichever is wider.
        const int minimo = i == 1 ? v->fontMetrics().horizontalAdvance(QString(15, QLatin1Char('0'))) : 0;
        if (w > 0) v->setColumnWidth(i, std::max(w * x, minimo));
    }
}

QDate PaginaChequesCuentas::hoy() const { return ModGlobal::FechaServidor().date(); }

// A progress given from outside wins; otherwise each list gets a newly made default.
AvanceCheques PaginaChequesCuentas::avance() { return Avance ? Avance : AvanceConCartel(); }

void PaginaChequesCuentas::CargarLstCheques() {
    // The sign lets window events run per row: a second "&Actualizar" must not start a load inside it.
    if (m_cargando) return;
    m_cargando = true;
    // The pointer owns nothing: its deleter only clears the flag, on a normal return and on an
    // exception alike. A flag left set would make every later refresh return at once.
    const std::unique_ptr<bool, void (*)(bool*)> fin(&m_cargando, [](bool* b) { *b = false; });
    ListaCheques l = ListaEmitidos();
    m_emitidos->setLista(l);
    columnas(Lvwch, l);
    // The server's date is read once for the whole load.
    const bool completo = CargaChequesEmitidos(l, hoy(), avance());
    ui::gCartel().CartelCerrar();
    l.Ordena();
    m_emitidos->setLista(std::move(l));
    // The guard is still alive here, so the second list loads under the same flag.
    if (completo) CargarLstChequesCartera();
}

// Does not test m_cargando itself. Whatever rows the list holds when the loader returns are sorted
// and shown.
void PaginaChequesCuentas::CargarLstChequesCartera() {
    ListaCheques l = ListaCartera();
    m_cartera->setLista(l);
    columnas(Lvwch2, l);
    CargaChequesCartera(l, hoy(), avance());
    ui::gCartel().CartelCerrar();
    l.Ordena();
    m_cartera->setLista(std::move(l));
}

void ConstruyePaginaCheques(app::frmMain& f, QWidget* pagina, app::PaginaCheques& c) {
    // The page is the parent, so it deletes this object, and PaginaDeCheques can find it among the
    // page's children.
    new PaginaChequesCuentas(f, pagina, c);
}

PaginaChequesCuentas* PaginaDeCheques(app::frmMain& f) {
    QWidget* p = f.Pagina(app::pagina::Cheques);
    // The constructor makes the object a direct child of the page, so deeper widgets need no
    // search. The answer is null without a page or before one is built.
    return p ? p->findChild<PaginaChequesCuentas*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace accounts
