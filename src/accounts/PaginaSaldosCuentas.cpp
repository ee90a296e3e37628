/*
 * Builds the page that queries account balances, shows them in a grid, lets the user mark, sort
 * and export them, and totals them. Some widgets and two callbacks go to the window through the
 * PaginaSaldos struct, and the other controls stay in the class. CmdBuscaSaldos_Click settles
 * customers or suppliers in EsProveedores; CargarDetallePlanilla then checks the right, builds the
 * filter, reads the result into the model, sizes the grid and totals it. The model holds the rows
 * and their marks, while the direction of the next sort is kept in the window's OrdenSaldos.
 */
#include "accounts/PaginaSaldosCuentas.h"

#include "app/frmMain.h"
#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/Twips.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/Dll_Display.h"
#include "ui/Iconos.h"
#include "ui/ModExportarExcel.h"
#include "ui/ModImagenes.h"
#include "ui/ValidadorImporte.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSaldos, "agenda.accounts.saldos")

namespace accounts {

namespace {

// Serves two refusals: no kind of account chosen, and a chosen kind that the user has no right to.
const QString kRechazo =
    QStringLiteral("Opcion no habilitada, debe tener autorizada la opcion Reportes de Ventas y/o Compras");

// Column widths of the grid in twips, columns 0 to 9 (column 0 is narrower in the list view).
constexpr int kAnchos[ModeloSaldos::Columnas] = {1200, 1200, 4000, 1500, 1500, 1500, 1200, 3600, 3600, 3600};
constexpr int kAnchoMarcaLista = 400;
constexpr int kAltoFilaLista = 400; // rows of 250 twips with a minimum of 400
constexpr int kAltoFilaIconosPx = 62; // account rows of the picture view, in pixels

// Column 0: the account's mark as a check box in the cell's top left corner and, in the picture
// view, the account's picture beside it. The mark's letter is the cell's text for the export only.
class DelegadoMarca : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints in three layers: the bare cell with its background and selection, the check box over
    // it, and last the picture. The first layer comes from the platform style, so a selected row
    // looks the same in this column as in the others.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        o.text.clear();
        o.icon = QIcon();
        // With these features left on, the style would draw its own check box and picture in its
        // own places, under the ones painted below.
        o.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration);
        style->drawControl(QStyle::CE_ItemViewItem, &o, p, w);

        QStyleOptionViewItem marca = option;
        const int lado = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, w);
        marca.rect = QRect(option.rect.left() + 3, option.rect.top() + 3, lado, lado);
        // Both bits are removed before one is set, because the incoming state may already carry
        // either of them.
        marca.state = (option.state & ~(QStyle::State_On | QStyle::State_Off)) |
                      (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        // The box is drawn as enabled even when the grid's state says otherwise.
        marca.state |= QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &marca, p, w);

        const QVariant d = index.data(Qt::DecorationRole);
        if (d.canConvert<QPixmap>()) {
            const QPixmap pm = d.value<QPixmap>();
            if (!pm.isNull()) {
                // The room to the right of the check box. In a cell of 80 by 62 pixels with a box
                // of 16, it starts 24 pixels from the left and measures 53 by 56.
                const QRect caja = option.rect.adjusted(lado + 8, 3, -3, -3);
                // Pictures are only ever reduced. One of 200 by 100 in a room of 53 by 56 becomes
                // 53 by 26 and is then centred, 15 pixels from the top of the room; one that fits
                // keeps its size.
                const QPixmap ajustada = pm.size().width() > caja.width() || pm.size().height() > caja.height()
                                             ? pm.scaled(caja.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                             : pm;
                const QPoint esquina(caja.left() + (caja.width() - ajustada.width()) / 2,
                                     caja.top() + (caja.height() - ajustada.height()) / 2);
                p->drawPixmap(esquina, ajustada);
            }
        }
    }
};

QLabel* etiqueta(const QString& texto, QWidget* padre, const QString& nombre = QString()) {
    auto* l = new QLabel(texto, padre);
    if (!nombre.isEmpty()) l->setObjectName(nombre);
    return l;
}

} // namespace

// Both references are kept, so the window and its struct must outlive this object.
PaginaSaldosCuentas::PaginaSaldosCuentas(app::frmMain& f, QWidget* pagina, app::PaginaSaldos& c)
    : QObject(pagina), m_f(f), m_c(c) {
    setObjectName(QStringLiteral("PaginaSaldosCuentas"));
    construye(pagina);
}

// Creates the widgets from top to bottom of the page, which must already have a vertical layout.
// The model is set on the grid before the first sizing, and the signals are connected last, so
// nothing done while building starts a load.
void PaginaSaldosCuentas::construye(QWidget* pagina) {
    auto* parametros = new QFrame(pagina);
    parametros->setObjectName(QStringLiteral("FrmParametros"));
    auto* hp = new QHBoxLayout(parametros);
    hp->setContentsMargins(0, 0, 0, 0);

    auto* filtros = new QWidget(parametros);
    auto* g = new QGridLayout(filtros);
    g->setContentsMargins(0, 0, 0, 0);

    // Customers or suppliers: the frame enables and chooses them by the user's rights.
    auto* tipos = new QWidget(filtros);
    auto* ht = new QHBoxLayout(tipos);
    ht->setContentsMargins(0, 0, 0, 0);
    const QStringList textos = {QStringLiteral("Clientes"), QStringLiteral("Proveedores"),
                                QStringLiteral("Ninguno (Usuario sin autorizacion)")};
    for (int i = 0; i < 3; ++i) {
        // The three buttons share one object name and are told apart by their "index" property,
        // which equals their place in OptClientes.
        m_c.OptClientes[size_t(i)] = new QRadioButton(textos.at(i), tipos);
        m_c.OptClientes[size_t(i)]->setObjectName(QStringLiteral("OptClientes"));
        m_c.OptClientes[size_t(i)]->setProperty("index", i);
        ht->addWidget(m_c.OptClientes[size_t(i)]);
    }
    // The third choice is never offered to the user, but it can be checked from code. Buttons with
    // one parent exclude each other, so checking it clears the first two, and CmdBuscaSaldos_Click
    // then refuses.
    m_c.OptClientes[2]->setVisible(false);
    ht->addStretch(1);
    g->addWidget(tipos, 0, 0, 1, 4);

    // Makes a filter field and records it in TxtFields under its index, which is how the load
    // finds it: 26 is the account, 25 the name and 24 the lowest balance. A maximum of 0 sets no
    // limit on the length.
    auto campo = [&](int indice, const QString& dataField, int maximo) {
        auto* t = new QLineEdit(filtros);
        t->setObjectName(QStringLiteral("txtFields"));
        t->setProperty("index", indice);
        t->setProperty("DataField", dataField);
        if (maximo > 0) t->setMaxLength(maximo);
        TxtFields[size_t(indice)] = t;
        return t;
    };
    auto* cuenta = campo(26, QStringLiteral("CLIENTE_DESDE"), 15);
    cuenta->setProperty("Tag", QStringLiteral("VT_CLIENTES"));
    auto* nombre = campo(25, QStringLiteral("CLIENTE_NOMBRE"), 15);
    nombre->setProperty("Tag", QStringLiteral("VT_CLIENTES"));
    auto* minimo = campo(24, QStringLiteral("IGNORAR_SALDO"), 0);
    m_c.TxtClienteNombre = nombre;
    cuenta->setMinimumWidth(110);
    nombre->setMinimumWidth(160);
    minimo->setMaximumWidth(110);
    // An amount (the balances below it are left out): letters are refused as they are typed.
    minimo->setValidator(new ui::ValidadorImporte(false, minimo));

    g->addWidget(etiqueta(QStringLiteral("Cuenta:"), filtros), 1, 0);
    g->addWidget(cuenta, 1, 1);
    g->addWidget(etiqueta(QStringLiteral("Nombre:"), filtros), 1, 2);
    g->addWidget(nombre, 1, 3);
    g->addWidget(etiqueta(QStringLiteral("Excluir Saldos Menores a:"), filtros), 2, 0);
    g->addWidget(minimo, 2, 1);
    g->addWidget(etiqueta(QStringLiteral("Unidad de Negocio"), filtros), 2, 2);
    m_c.cmbUnegocio = new QComboBox(filtros);
    m_c.cmbUnegocio->setObjectName(QStringLiteral("cmbUnegocio"));
    // Items carry their code after 500 blanks, out of sight: the box is sized by its text.
    m_c.cmbUnegocio->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_c.cmbUnegocio->setMinimumContentsLength(22);
    g->addWidget(m_c.cmbUnegocio, 2, 3);

    auto* botones = new QWidget(filtros);
    auto* hb = new QHBoxLayout(botones);
    hb->setContentsMargins(0, 0, 0, 0);
    m_c.CmdBuscaSaldos = new QPushButton(ui::Icono(QStringLiteral("system-run")), QStringLiteral("&Ejecutar"), botones);
    m_c.CmdBuscaSaldos->setObjectName(QStringLiteral("CmdBuscaSaldos"));
    CmdExportarExcel =
        new QPushButton(ui::Icono(QStringLiteral("x-office-spreadsheet")), QStringLiteral("Exportar "), botones);
    CmdExportarExcel->setObjectName(QStringLiteral("CmdExportarExcel"));
    CmdExportarExcel->setToolTip(QStringLiteral("Exportar Resultados a EXCEL"));
    CmdMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), botones);
    CmdMarcarTodos->setObjectName(QStringLiteral("CmdMarcarTodos"));
    CmdDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), botones);
    CmdDesmarcarTodos->setObjectName(QStringLiteral("CmdDesmarcarTodos"));
    CmdMail =
        new QPushButton(ui::Icono(QStringLiteral("mail-message-new")), QStringLiteral("Enviar Mensaje Cta.Cte"), botones);
    CmdMail->setObjectName(QStringLiteral("CmdMail"));
    CmdMail->setToolTip(QStringLiteral("Envia la Cta Cte Resumida a todas las cuentas seleccionadas"));
    for (QPushButton* b : {m_c.CmdBuscaSaldos, CmdExportarExcel, CmdMarcarTodos, CmdDesmarcarTodos, CmdMail})
        hb->addWidget(b);
    // Radio buttons exclude those with the same parent, so this pair has a container of its own.
    // Neither is checked here; the load shows pictures unless OptLista is checked, so no choice
    // means the picture view.
    auto* vistas = new QWidget(botones);
    auto* hv = new QHBoxLayout(vistas);
    hv->setContentsMargins(12, 0, 0, 0);
    OptIconos = new QRadioButton(QStringLiteral("Iconos"), vistas);
    OptIconos->setObjectName(QStringLiteral("OptIconos"));
    OptLista = new QRadioButton(QStringLiteral("Lista"), vistas);
    OptLista->setObjectName(QStringLiteral("OptLista"));
    hv->addWidget(OptIconos);
    hv->addWidget(OptLista);
    hb->addWidget(vistas);
    hb->addStretch(1);
    g->addWidget(botones, 3, 0, 1, 4);
    hp->addWidget(filtros, 1);

    // Totals.
    auto* totales = new QFrame(parametros);
    totales->setObjectName(QStringLiteral("FrmSaldos"));
    auto* gt = new QGridLayout(totales);
    gt->setContentsMargins(16, 0, 0, 0);
    gt->addWidget(etiqueta(QStringLiteral("Casos"), totales), 0, 1, Qt::AlignRight);
    gt->addWidget(etiqueta(QStringLiteral("Importe"), totales), 0, 2, Qt::AlignRight);
    lblCasosPositivos = etiqueta(QStringLiteral("0"), totales, QStringLiteral("lblCasosPositivos"));
    lblTotalPositivos = etiqueta(QStringLiteral("$ ") + FormatoTotal(0), totales, QStringLiteral("lblTotalPositivos"));
    lblCasosNegativos = etiqueta(QStringLiteral("0"), totales, QStringLiteral("lblCasosNegativos"));
    lblTotalNegativos = etiqueta(QStringLiteral("$ ") + FormatoTotal(0), totales, QStringLiteral("lblTotalNegativos"));
    lblTotalCasos = etiqueta(QStringLiteral("0"), totales, QStringLiteral("lblTotalCasos"));
    LabelTotalSld = etiqueta(QStringLiteral("$ ") + FormatoTotal(0), totales, QStringLiteral("LabelTotalSld"));
    auto* negativos = etiqueta(QStringLiteral("Saldos (-) : "), totales);
    auto* totalesTitulo = etiqueta(QStringLiteral("TOTALES"), totales);
    const QString rojo = QStringLiteral("color: rgb(255,0,0);");
    const QString azul = QStringLiteral("color: rgb(0,0,128); font-weight: bold;");
    for (QLabel* l : {negativos, lblCasosNegativos, lblTotalNegativos}) l->setStyleSheet(rojo);
    for (QLabel* l : {totalesTitulo, lblTotalCasos, LabelTotalSld}) l->setStyleSheet(azul);
    gt->addWidget(etiqueta(QStringLiteral("Saldos (+) : "), totales), 1, 0);
    gt->addWidget(lblCasosPositivos, 1, 1, Qt::AlignRight);
    gt->addWidget(lblTotalPositivos, 1, 2, Qt::AlignRight);
    gt->addWidget(negativos, 2, 0);
    gt->addWidget(lblCasosNegativos, 2, 1, Qt::AlignRight);
    gt->addWidget(lblTotalNegativos, 2, 2, Qt::AlignRight);
    gt->addWidget(totalesTitulo, 3, 0);
    gt->addWidget(lblTotalCasos, 3, 1, Qt::AlignRight);
    gt->addWidget(LabelTotalSld, 3, 2, Qt::AlignRight);
    gt->setColumnMinimumWidth(2, 130);
    hp->addWidget(totales);
    pagina->layout()->addWidget(parametros);

    // The pick list under the name field, hidden until a name is typed.
    m_c.lstClientes = new QListWidget(pagina);
    m_c.lstClientes->setObjectName(QStringLiteral("lstClientes"));
    m_c.lstClientes->setVisible(false);
    m_c.lstClientes->setMaximumHeight(90);
    pagina->layout()->addWidget(m_c.lstClientes);

    auto* marco = new QGroupBox(QStringLiteral("SALDOS (clic con el boton derecho para mas opciones)"), pagina);
    marco->setObjectName(QStringLiteral("FrmComprobantes"));
    auto* vm = new QVBoxLayout(marco);
    MSFGSaldo = new QTableView(marco);
    MSFGSaldo->setObjectName(QStringLiteral("MSFGSaldo"));
    m_modelo = new ModeloSaldos(this);
    MSFGSaldo->setModel(m_modelo);
    // The view does not take ownership of a delegate, so the grid is passed as its parent to have
    // it deleted in time. The other columns keep the standard painting.
    MSFGSaldo->setItemDelegateForColumn(ModeloSaldos::Marca, new DelegadoMarca(MSFGSaldo));
    MSFGSaldo->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFGSaldo->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFGSaldo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFGSaldo->setWordWrap(true);
    // Sorting is done by CabeceraSaldos_Click. With the view's own sorting on, one header click
    // would sort twice.
    MSFGSaldo->setSortingEnabled(false);
    MSFGSaldo->verticalHeader()->setVisible(false);
    MSFGSaldo->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The user may drag a column wider, but only until the next load, when aplicaVista sets the
    // widths again.
    MSFGSaldo->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A header emits sectionClicked only for clickable sections, and that signal drives the
    // sorting here.
    MSFGSaldo->horizontalHeader()->setSectionsClickable(true);
    MSFGSaldo->horizontalHeader()->setHighlightSections(false);
    // Two filters are needed: key presses arrive at the table itself, mouse presses at its
    // viewport.
    MSFGSaldo->installEventFilter(this);
    MSFGSaldo->viewport()->installEventFilter(this);
    vm->addWidget(MSFGSaldo);
    pagina->layout()->addWidget(marco);
    static_cast<QVBoxLayout*>(pagina->layout())->setStretchFactor(marco, 1);
    m_c.MSFGSaldo = MSFGSaldo;
    aplicaVista();

    // The window's call takes the same path as the button, with the same tests of the tab and the
    // kind of account.
    m_c.Ejecutar = [this] { CmdBuscaSaldos_Click(); };
    // The totals are computed from the model, so they must be worked out again after it is
    // emptied.
    m_c.Vaciar = [this] {
        InicializaGridSaldos();
        Totalizar();
    };
    connect(m_c.CmdBuscaSaldos, &QPushButton::clicked, this, [this] { CmdBuscaSaldos_Click(); });
    connect(CmdExportarExcel, &QPushButton::clicked, this, [this] { CmdExportarExcel_Click(); });
    connect(CmdMarcarTodos, &QPushButton::clicked, this, [this] { CmdMarcarTodos_Click(); });
    connect(CmdMail, &QPushButton::clicked, this, [this] { CmdMail_Click(); });
    connect(CmdDesmarcarTodos, &QPushButton::clicked, this, [this] { CmdDesmarcarTodos_Click(); });
    // The clicked signal comes from the user and not from setChecked, so choosing a view from code
    // starts no load. Clicking the view already chosen loads again.
    connect(OptIconos, &QRadioButton::clicked, this, [this] { OptIconos_Click(); });
    connect(OptLista, &QRadioButton::clicked, this, [this] { OptLista_Click(); });
    // The signal textEdited comes only from typing. The setText in lstClientes_DblClick does not
    // emit it, so a name just picked does not bring the list up again.
    connect(nombre, &QLineEdit::textEdited, this, [this] { m_f.CargarList(); });
    nombre->installEventFilter(this);
    connect(m_c.lstClientes, &QListWidget::itemDoubleClicked, this, [this] { lstClientes_DblClick(); });
    connect(MSFGSaldo, &QTableView::clicked, this,
            [this](const QModelIndex& ix) { MSFGSaldo_Click(ix.row(), ix.column()); });
    connect(MSFGSaldo, &QTableView::doubleClicked, this, [this](const QModelIndex& ix) { MSFGSaldo_DblClick(ix.row()); });
    connect(MSFGSaldo->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { CabeceraSaldos_Click(c); });
}

// ---------------------------------------------------------------------------------------------
// Ejecutar and the load

void PaginaSaldosCuentas::CmdBuscaSaldos_Click() {
    // Compares the tab's caption, in any letter case, so renaming the tab would turn the query
    // off. On another tab the call ends without a message.
    QTabWidget* t = m_f.Pestanas();
    if (t->tabText(t->currentIndex()).compare(QLatin1String("saldos"), Qt::CaseInsensitive) != 0) return;
    // Sets the kind that autorizado() and the filter read later. Leaving the name field and the
    // mark buttons call the load directly, without this choice, and use whatever EsProveedores
    // holds at that moment.
    if (m_c.OptClientes[0]->isChecked()) {
        EsProveedores = false;
    } else if (m_c.OptClientes[1]->isChecked()) {
        EsProveedores = true;
    } else {
        base::MsgBox(kRechazo);
        return;
    }
    CargarDetallePlanilla();
}

// The right asked for depends on EsProveedores, which must therefore be set before the call.
bool PaginaSaldosCuentas::autorizado() {
    return m_f.TareaMenuAutorizada(EsProveedores ? QStringLiteral("Reporte de Compras")
                                                 : QStringLiteral("Reporte de Ventas"));
}

void PaginaSaldosCuentas::preparaCarpetaImagenes() { CarpetaImagenes = PreparaCarpetaImagenes(); }

// Runs the query and fills the grid, in steps that share unidad, filtro, rs and vacio by
// reference. The order matters: the unit goes into the filter, the filter into the statement, and
// the model must hold the new rows and view before the grid is sized.
void PaginaSaldosCuentas::CargarDetallePlanilla() {
    // Opening the result lets window events run: a second click must not start a load inside it.
    if (m_cargando) return;
    m_cargando = true;
    // Clears the flag on every way out, including the early return for a missing right and an
    // exception. Otherwise no later load would get past the test above.
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{m_cargando};
    // Emptied before the right is checked, so a refused user sees an empty grid, and the Totalizar
    // in that branch brings the totals into line with it.
    InicializaGridSaldos();
    if (!autorizado()) {
        base::MsgBox(kRechazo);
        Totalizar();
        return;
    }
    // Counts authorised loads only, and before the query runs, so one that fails is included.
    ++Cargas;
    ui::Dll_Display& cartel = ui::gCartel();
    QString unidad;
    FiltroSaldos filtro;
    std::shared_ptr<ado::Recordset> rs;
    bool vacio = false;
    // Each action is a step of its own, so an error is reported for that action alone. The first
    // one also stores the unit in UnidadCargada, which still tells what the grid was loaded with
    // after the user chooses another in the box.
    const std::vector<base::Step> pasos = {
        [&] { UnidadCargada = unidad = UnidadDeItem(m_c.cmbUnegocio->currentText()); },
        [&] {
            filtro.Proveedores = EsProveedores;
            filtro.Cuenta = TxtFields[26]->text();
            filtro.Nombre = TxtFields[25]->text();
            filtro.Minimo = TxtFields[24]->text();
            filtro.Unidad = unidad;
        },
        [&] { cartel.CartelInicio(QStringLiteral("Cargando Datos"), false); },
        [&] {
            // The statement and its values travel separately, so what the user typed is handed
            // over as values next to the text.
            const SentenciaSaldos s = ArmaSentenciaSaldos(filtro);
            data::gBaseDatos().AbrirRecordset(s.sql, s.valores, rs);
            // No recordset, one that is not open and one without rows all count as empty. The
            // steps that read rows test this flag, while the sizing step runs in any case.
            vacio = !rs || rs->State() != ado::adStateOpen || rs->Eof();
        },
        [&] {
            if (vacio) return;
            bool cancelado = false;
            // Shows the first account on the sign, its first two fields joined by a dash. Reading
            // the fields does not move the recordset, so Carga still begins at the first row.
            const QString primera = inhouse::gUtil().ValorCampo(rs->Fields().Item(0).Value()) + QStringLiteral(" - ") +
                                    inhouse::gUtil().ValorCampo(rs->Fields().Item(1).Value());
            cartel.CartelMostrar(cancelado, primera);
        },
        [&] {
            // The picture folder is prepared once for the whole load.
            if (!vacio && !OptLista->isChecked()) preparaCarpetaImagenes();
        },
        [&] {
            if (vacio) return;
            if (OptLista->isChecked()) {
                m_modelo->Carga(rs, VistaSaldos::Lista);
            } else {
                // The picture view also needs the name of the kind of account, taken here from the
                // option buttons. It is empty when neither of the first two is checked.
                const QString tipo = m_c.OptClientes[0]->isChecked()   ? QStringLiteral("Clientes")
                                     : m_c.OptClientes[1]->isChecked() ? QStringLiteral("Proveedores")
                                                                       : QString();
                m_modelo->Carga(rs, VistaSaldos::Iconos, tipo,
                                inhouse::gUtil().AgregaBarra(ui::CarpetaAbsoluta(CarpetaImagenes)));
            }
        },
        [&] { aplicaVista(); },
    };
    const bool completo = base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e, QVariant(), QStringLiteral("CargarPlanillas")));
    });
    // Closed whatever the outcome, so an error does not leave the sign on the screen. The totals
    // follow only when RunSteps reports that the steps were completed.
    cartel.CartelCerrar();
    if (completo) Totalizar();
}

// Sizes the columns and rows for the view the model holds, not for the option chosen, so it
// belongs after Carga.
void PaginaSaldosCuentas::aplicaVista() {
    const bool lista = m_modelo->Vista() == VistaSaldos::Lista;
    QHeaderView* h = MSFGSaldo->horizontalHeader();
    // The widths were made for a font whose digits are 6 pixels wide: a wider screen font widens
    // the text columns in proportion, so a code or an amount is not cut.
    const double escala = std::max(1.0, MSFGSaldo->fontMetrics().horizontalAdvance(QLatin1Char('0')) / 6.0);
    for (int c = 0; c < ModeloSaldos::Columnas; ++c) {
        // Column 0 holds the mark and the picture and no visible text, so it is not widened with
        // the font. For the others, digits of 9 pixels give a factor of 1.5 and turn 100 pixels
        // into 150; the factor never drops below 1.
        const int px = data::TwipsAPixeles(c == 0 && lista ? kAnchoMarcaLista : kAnchos[c]);
        h->resizeSection(c, c == 0 ? px : int(px * escala));
    }
    // The list's row height is given in twips and must be converted; the picture view's is already
    // in pixels.
    MSFGSaldo->verticalHeader()->setDefaultSectionSize(lista ? data::TwipsAPixeles(kAltoFilaLista) : kAltoFilaIconosPx);
}

void PaginaSaldosCuentas::InicializaGridSaldos() {
    m_modelo->Limpia();
    // Goes by the option and not by the model's view, because the rows of the new view are not
    // loaded yet. The list gets a smallest row height; for pictures that floor is lifted to 0.
    MSFGSaldo->verticalHeader()->setMinimumSectionSize(OptLista->isChecked() ? data::TwipsAPixeles(kAltoFilaLista) : 0);
}

// Computes everything again from the model and keeps no running sums, so it can be called after
// any change of the rows.
void PaginaSaldosCuentas::Totalizar() {
    // The qualifier is needed: inside the class the plain name would find this method and not the
    // free function that does the sums.
    const TotalesSaldos t = accounts::Totalizar(*m_modelo);
    lblCasosPositivos->setText(QString::number(t.CasosPositivos));
    lblCasosNegativos->setText(QString::number(t.CasosNegativos));
    lblTotalCasos->setText(QString::number(t.TotalCasos()));
    lblTotalPositivos->setText(QStringLiteral("$ ") + FormatoTotal(t.TotalPositivos));
    lblTotalNegativos->setText(QStringLiteral("$ ") + FormatoTotal(t.TotalNegativos));
    LabelTotalSld->setText(QStringLiteral("$") + FormatoTotal(t.Total));
}

// The option is already checked when the click arrives, so the emptying below works with the new
// view. The grid is emptied even if the query then stops at the test of the tab or of the kind of
// account.
void PaginaSaldosCuentas::OptIconos_Click() {
    InicializaGridSaldos();
    CmdBuscaSaldos_Click();
}

// Same order as for the pictures: the old rows go first, so rows of one view are not left showing
// under the other option.
void PaginaSaldosCuentas::OptLista_Click() {
    InicializaGridSaldos();
    CmdBuscaSaldos_Click();
}

// Takes the name from the text before the first dash: "ABC - 100" has its dash at position 4, the
// left part is "ABC " and the field gets "ABC". The field holds 15 characters at most, so a longer
// name is cut there by setText.
void PaginaSaldosCuentas::lstClientes_DblClick() {
    QListWidgetItem* item = m_c.lstClientes->currentItem();
    if (!item) return;
    const QString texto = item->text();
    const int guion = texto.indexOf(QLatin1Char('-'));
    // An item without the dash holds no name to cut.
    if (guion < 0) return;
    TxtFields[25]->setText(texto.left(guion).trimmed());
    m_c.lstClientes->setVisible(false);
    // With the focus back in the field, leaving it next runs the query for the chosen name.
    TxtFields[25]->setFocus();
}

// Hides the pick list in any case but loads only when the name is more than blanks. It goes
// straight to the load, without the test of the current tab.
void PaginaSaldosCuentas::NombrePerdioFoco() {
    m_c.lstClientes->setVisible(false);
    if (!TxtFields[25]->text().trimmed().isEmpty()) CargarDetallePlanilla();
}

// Watches three objects: the name field for loss of focus, the grid's viewport for the right
// button and the grid for the space bar. The loss of focus is passed on, because the field still
// has to handle it; the other two are consumed.
bool PaginaSaldosCuentas::eventFilter(QObject* o, QEvent* e) {
    if (o == TxtFields[25] && e->type() == QEvent::FocusOut) {
        // Leaving the field for another control of the window: switching to another window or
        // opening a menu is no leaving. Moving to the pick list keeps it; a choice there brings the
        // focus back.
        const Qt::FocusReason razon = static_cast<QFocusEvent*>(e)->reason();
        if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason &&
            QApplication::focusWidget() != m_c.lstClientes)
            NombrePerdioFoco();
    } else if (o == MSFGSaldo->viewport() && e->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        // The menu acts on the selected row; the press itself selects nothing.
        MSFGSaldo_MouseDown(2);
        return true;
    } else if (o == MSFGSaldo && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Space together with Ctrl, Shift or another modifier is left to the table.
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
            MSFGSaldo_KeyPress(32);
            // Consumed, so the table does not also apply its own handling of the space bar to the
            // row.
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// Marks, sorting and export

void PaginaSaldosCuentas::MSFGSaldo_Click(int fila, int columna) {
    // A single click changes the mark only in column 0; elsewhere it just selects the row.
    if (columna == ModeloSaldos::Marca) m_modelo->AlternaMarca(fila);
}

// Unlike the single click, a double click changes the mark from any column.
void PaginaSaldosCuentas::MSFGSaldo_DblClick(int fila) { m_modelo->AlternaMarca(fila); }

void PaginaSaldosCuentas::MSFGSaldo_KeyPress(int tecla) {
    // 32 is the character code of the space, the one key handled here.
    if (tecla != 32) return;
    // Before any account row is current there is no mark to change.
    const QModelIndex actual = MSFGSaldo->currentIndex();
    if (actual.isValid()) m_modelo->AlternaMarca(actual.row());
}

void PaginaSaldosCuentas::CabeceraSaldos_Click(int columna) {
    if (columna == ModeloSaldos::Marca) {
        // The header of the marks sorts nothing; the click still changes the current row's mark.
        const QModelIndex actual = MSFGSaldo->currentIndex();
        if (actual.isValid()) m_modelo->AlternaMarca(actual.row());
        return;
    }
    OrdenarColumnaSaldos(columna);
}

// The direction alternates with each call and does not depend on the column. Starting from "1",
// three clicks sort with true, false and true, even on three different columns. Any value other
// than 1 counts as the second case and leads back to "1".
void PaginaSaldosCuentas::OrdenarColumnaSaldos(int columna) {
    const QModelIndex actual = MSFGSaldo->currentIndex();
    // The current cell moves to the clicked column and keeps its row number; this happens before
    // the rows change places.
    if (actual.isValid()) MSFGSaldo->setCurrentIndex(m_modelo->index(actual.row(), columna));
    if (base::Val(m_f.OrdenSaldos) == 1) {
        m_modelo->Ordena(columna, true);
        m_f.OrdenSaldos = QStringLiteral("2");
    } else {
        m_modelo->Ordena(columna, false);
        m_f.OrdenSaldos = QStringLiteral("1");
    }
}

void PaginaSaldosCuentas::MarcarDesmarcar(const QString& marca) { m_modelo->MarcarDesmarcar(marca); }

void PaginaSaldosCuentas::CmdMarcarTodos_Click() {
    // With 0, 1 or 2 rows the query runs first; from 3 rows on, those in the grid are marked as
    // they stand. The load has to come before the marking, because it replaces the rows and their
    // marks with them.
    if (m_modelo->rowCount() <= 2) CargarDetallePlanilla();
    MarcarDesmarcar(QStringLiteral("\u00FE"));
    Totalizar();
}

void PaginaSaldosCuentas::CmdDesmarcarTodos_Click() {
    // Applies the same limit of 2 rows as the marking, so on a small or empty grid this button
    // runs the query too.
    if (m_modelo->rowCount() <= 2) CargarDetallePlanilla();
    MarcarDesmarcar(QStringLiteral("q"));
    Totalizar();
}

// Hands the grid itself to the export and keeps the sign up meanwhile. A failure goes to the log
// without a message to the user, and the sign is closed in both cases.
void PaginaSaldosCuentas::CmdExportarExcel_Click() {
    ui::Dll_Display& cartel = ui::gCartel();
    bool cancelado = false;
    cartel.CartelMostrar(cancelado, QStringLiteral("Por favor espere que sistema esta exportando al Excel"),
                         QStringLiteral("Cunado termine le Abrera el Excel con el archivo"));
    const auto r = ui::ModExportarExcel::ExportaExcelHFlexGrid(MSFGSaldo, false, QString(), QString(), -1, -1, -1);
    if (!r.ok) qCWarning(lcSaldos) << "Exportacion de saldos:" << r.error;
    cartel.CartelCerrar();
}

// ---------------------------------------------------------------------------------------------

void ConstruyePaginaSaldos(app::frmMain& f, QWidget* pagina, app::PaginaSaldos& c) { new PaginaSaldosCuentas(f, pagina, c); }

// Finds the object that the constructor made a direct child of the page. The answer is null
// without the page or before ConstruyePaginaSaldos has run on it.
PaginaSaldosCuentas* PaginaDe(app::frmMain& f) {
    QWidget* p = f.Pagina(app::pagina::Saldos);
    return p ? p->findChild<PaginaSaldosCuentas*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace accounts
