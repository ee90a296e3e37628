/*
 * Loads the directory into one grid, as a list or with pictures, and handles its search, column
 * fit and row menu. The buttons, the view options, a header click and the hidden tab strip all
 * lead to Cargar. It builds a statement from the window's type boxes and the inner search text,
 * hands the result to the model and then fits the columns. A search travels from the window's box
 * to TxtSearch, is read by Cargar and is cleared afterwards, so it holds for one load only. The
 * row menu takes a category and a key from the model and starts the matching program.
 */
#include "accounts/PaginaContactosCuentas.h"

#include "accounts/Saldos.h"
#include "app/MenuExes.h"
#include "app/frmMain.h"
#include "base/ErrorProtocol.h"
#include "data/DB_Dll.h"
#include "data/Twips.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/FrmMenus.h"
#include "ui/ModImagenes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStyle>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

Q_LOGGING_CATEGORY(lcContactos, "agenda.accounts.contactos")

namespace accounts {

namespace {
constexpr int kTodos = 13;
constexpr int kAltoFilaImagen = 62; // pixels
// These number the fields of the result, not the grid's columns; Columna() translates them before
// a width is set.
constexpr int kColumnasTelefono[2] = {4, 5}; // CELULAR and TELEFONO of the result
// Shows the common error notice and turns the operator's answer into the decision that RunSteps
// works with.
const auto kAviso = [](const base::VbError& e, int) { return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e)); };
} // namespace

// Keeps c by reference, so the window's struct must outlive this object. The page must come with a
// QVBoxLayout, which is used further down through an untested cast.
PaginaContactosCuentas::PaginaContactosCuentas(QWidget* pagina, app::PaginaContactos& c) : QObject(pagina), m_c(c) {
    m_modelo = new ModeloContactos(this);
    FrmContactos = new QWidget(pagina);
    FrmContactos->setObjectName(QStringLiteral("FrmContactos"));
    auto* v = new QVBoxLayout(FrmContactos);
    v->setContentsMargins(0, 0, 0, 0);
    auto* fila = new QWidget(FrmContactos);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    OptSinImagen = new QRadioButton(QStringLiteral("Lista"), fila);
    OptSinImagen->setObjectName(QStringLiteral("OptSinImagen"));
    OptConImagen = new QRadioButton(QStringLiteral("Iconos"), fila);
    OptConImagen->setObjectName(QStringLiteral("OptConImagen"));
    ChkAjustarAPantalla = new QCheckBox(QStringLiteral("Ajustar a pantalla"), fila);
    ChkAjustarAPantalla->setObjectName(QStringLiteral("ChkAjustarAPantalla"));
    h->addWidget(OptSinImagen);
    h->addWidget(OptConImagen);
    h->addWidget(ChkAjustarAPantalla);
    h->addStretch(1);
    v->addWidget(fila);
    MSFGContactos = new QTableView(FrmContactos);
    MSFGContactos->setObjectName(QStringLiteral("MSFGContactos"));
    MSFGContactos->setModel(m_modelo);
    MSFGContactos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFGContactos->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFGContactos->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFGContactos->setWordWrap(true);
    MSFGContactos->verticalHeader()->setVisible(false);
    MSFGContactos->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    MSFGContactos->horizontalHeader()->setFixedHeight(data::TwipsAPixeles(250) + 4);
    // Mouse presses on a table arrive at its viewport, so a filter on the view itself would miss
    // them.
    MSFGContactos->viewport()->installEventFilter(this);
    v->addWidget(MSFGContactos, 1);

    // These controls work without being seen: TxtSearch carries the search text into the load, and
    // the option buttons click cmdActualizarContactos from code.
    PctOpciones = new QWidget(FrmContactos);
    PctOpciones->setObjectName(QStringLiteral("PctOpciones"));
    TxtSearch = new QLineEdit(PctOpciones);
    TxtSearch->setObjectName(QStringLiteral("TxtSearch"));
    CmdSearch = new QPushButton(QStringLiteral("Buscar"), PctOpciones);
    CmdSearch->setObjectName(QStringLiteral("CmdSearch"));
    cmdActualizarContactos = new QPushButton(QStringLiteral("Acualizar Contactos"), PctOpciones);
    cmdActualizarContactos->setObjectName(QStringLiteral("cmdActualizarContactos"));
    PctOpciones->setVisible(false);
    pagina->layout()->addWidget(FrmContactos);
    static_cast<QVBoxLayout*>(pagina->layout())->setStretchFactor(FrmContactos, 1);

    // The hidden strip is only a trigger: its change of selection is the load.
    for (const char* t :
         {"A-B", "C-D", "E-F", "G-H", "I-J", "K-L", "M-N", "O-P", "Q-R", "S-T", "U-V", "W-X", "Y-Z", "* Todos"})
        m_c.SSTab1->addTab(new QWidget(m_c.SSTab1), QString::fromLatin1(t));
    // The strip starts on "* Todos", so the window's choice of the first tab on a visit is a change.
    m_c.SSTab1->setCurrentIndex(kTodos);
    connect(m_c.SSTab1, &QTabWidget::currentChanged, this, [this](int) { Cargar(); });
    connect(cmdActualizarContactos, &QPushButton::clicked, this, [this] { Cargar(); });
    // The signal is clicked, not toggled: Cargar may itself check OptConImagen, and with toggled
    // that would start a second load from inside the first.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{OptSinImagen, OptConImagen, ChkAjustarAPantalla})
        connect(b, &QAbstractButton::clicked, this, [this] { cmdActualizarContactos->click(); });
    connect(CmdSearch, &QPushButton::clicked, this, [this] { CmdSearch_Click(); });
    connect(TxtSearch, &QLineEdit::returnPressed, this, [this] { CmdSearch_Click(); });
    // The window's "Buscar" serves other pages too: it searches here only while this page is chosen.
    connect(m_c.CmdBuscar, &QPushButton::clicked, this, [this, pagina] {
        // If the page's parent is not a stacked widget the cast gives null and the button does
        // nothing here.
        auto* pila = qobject_cast<QStackedWidget*>(pagina->parentWidget());
        if (pila && pila->currentWidget() == pagina) CmdBuscar_Click();
    });
    // A click on a column header reloads the directory.
    connect(MSFGContactos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) { Cargar(); });
    m_c.Vaciar = [this] { m_modelo->Limpia(7); };
    m_c.AjustarAPantalla = [this] {
        // A failed fit is only logged, so the exception does not reach the window that made the
        // call.
        try {
            AjustarAPantalla();
        } catch (const std::exception& e) {
            qCWarning(lcContactos) << "Ajuste de columnas:" << e.what();
        }
    };
}

// Gathers the filters first and then does the whole load as one step, so an error in the query,
// the reading or the sizing goes to the same notice. The step works on the locals by reference,
// which is why they are declared before it.
void PaginaContactosCuentas::Cargar() {
    {
        const QSignalBlocker b(m_c.SSTab1);
        m_c.SSTab1->setCurrentIndex(kTodos);
    }
    OpcionesContactos o;
    // A partly checked box counts as chosen, since only Unchecked turns a type off.
    for (int i = 0; i < 4; ++i) o.Tipos[size_t(i)] = m_c.ChkOpciones[size_t(i)]->checkState() != Qt::Unchecked;
    o.Buscar = TxtSearch->text();
    const SentenciaContactos s = ArmaSentenciaContactos(o);
    std::shared_ptr<ado::Recordset> rs;
    // With neither view chosen the load shows the pictures: that option shows as chosen.
    if (!OptSinImagen->isChecked() && !OptConImagen->isChecked()) OptConImagen->setChecked(true);
    // Read once, so that the model's view and the row height of this load agree.
    const bool lista = OptSinImagen->isChecked();
    const std::vector<base::Step> pasos = {
        [&] {
            // Emptied before the tests below: a blank statement or a result that does not open
            // leaves an empty grid and not the rows of the previous load.
            m_modelo->Limpia(7);
            if (s.sql.isEmpty()) return;
            // Counted before the recordset is opened, so an opening that fails counts as well.
            ++Cargas;
            data::gBaseDatos().AbrirRecordset(s.sql, s.valores, rs);
            if (!rs || rs->State() != ado::adStateOpen) return;
            if (lista) {
                m_modelo->Carga(rs, VistaContactos::Lista);
                // Goes after Carga, whose cells it measures, and before AjustarAPantalla, which
                // uses the measured widths.
                mideTelefonos();
            } else {
                // The picture folder is prepared once for the whole load.
                CarpetaImagenes = PreparaCarpetaImagenes();
                m_modelo->Carga(rs, VistaContactos::Iconos,
                                inhouse::gUtil().AgregaBarra(ui::CarpetaAbsoluta(CarpetaImagenes)));
                // Set here because AjustarAPantalla leaves the widths alone with fewer than two
                // rows; a single contact with its picture would otherwise keep the widths of the
                // view before.
                anchos(AnchosIconosCarga());
            }
            // A list row is the font's height plus 6 pixels, for example 16 + 6 = 22; a picture
            // row has a fixed height.
            MSFGContactos->verticalHeader()->setDefaultSectionSize(lista ? MSFGContactos->fontMetrics().height() + 6
                                                                         : kAltoFilaImagen);
            AjustarAPantalla();
        },
    };
    base::RunSteps(pasos, kAviso);
    MSFGContactos->setWordWrap(true);
    if (m_modelo->rowCount() > 0) MSFGContactos->setCurrentIndex(m_modelo->index(0, 0));
}

// Choosing the tab that is already current emits nothing, so in that case the load is called
// directly; otherwise the change of tab runs it through the signal. Either way Cargar has read
// TxtSearch by the time it is cleared, as both calls finish before returning.
void PaginaContactosCuentas::CmdSearch_Click() {
    if (m_c.SSTab1->currentIndex() == kTodos) Cargar();
    else m_c.SSTab1->setCurrentIndex(kTodos);
    TxtSearch->clear();
}

// The text is copied, so the window's own box still shows it after the inner one is emptied.
void PaginaContactosCuentas::CmdBuscar_Click() {
    TxtSearch->setText(m_c.txtBuscar->text());
    CmdSearch_Click();
}

// The factor never goes below 1, so a narrow font does not shrink a column. With digits 9 pixels
// wide it is 9 / 6 = 1.5 and a width of 100 pixels becomes 150; with digits of 5 pixels it stays
// 100. Fractions are cut off.
int PaginaContactosCuentas::ancho(int twips) const {
    // The widths were made for a font whose digits are 6 pixels wide: a wider screen font widens
    // them in proportion, so a phone number or a code is not cut.
    const double escala = std::max(1.0, MSFGContactos->fontMetrics().horizontalAdvance(QLatin1Char('0')) / 6.0);
    return int(data::TwipsAPixeles(twips) * escala);
}

// Stops at the shorter of the two: widths without a column are ignored, and columns without a
// width keep the one they have.
void PaginaContactosCuentas::anchos(const QList<int>& twips) {
    for (int i = 0; i < twips.size() && i < m_modelo->columnCount(); ++i) MSFGContactos->setColumnWidth(i, ancho(twips.at(i)));
}

// Sets the widths for the view the model now holds, which may differ from the option chosen for
// the next load. With the box checked they are spread over the viewport, otherwise the view's
// fixed widths return.
void PaginaContactosCuentas::AjustarAPantalla() {
    // A header and fewer than two data rows keep their widths.
    if (m_modelo->rowCount() < 2) return;
    const bool lista = m_modelo->Vista() == VistaContactos::Lista;
    if (ChkAjustarAPantalla->isChecked()) {
        // Puts the list's base widths back first, so repeated fits start from the same numbers and
        // do not build on the last result. The picture view starts from its current widths.
        if (lista) anchos(AnchosListaContactos());
        QList<int> actuales;
        for (int i = 0; i < m_modelo->columnCount(); ++i) actuales << MSFGContactos->columnWidth(i);
        const QList<int> nuevos = AnchosAjustados(actuales, MSFGContactos->viewport()->width());
        // The fit widens the columns to the page; on a page narrower than the view's widths no
        // column shrinks below its width in the view, which would cut its texts.
        const QList<int> minimos = lista ? AnchosListaContactos() : AnchosIconosAjuste();
        // Takes the wider of the fitted width and the view's minimum: 80 against 120 gives 120,
        // and 200 against 120 stays 200. A column with no minimum uses 0 and so takes the fitted
        // width.
        for (int i = 0; i < nuevos.size(); ++i)
            MSFGContactos->setColumnWidth(i, std::max(nuevos.at(i), i < minimos.size() ? ancho(minimos.at(i)) : 0));
    } else {
        anchos(lista ? AnchosListaContactos() : AnchosIconosAjuste());
    }
    // A phone number is read whole or not at all: its columns take the longest one.
    if (lista)
        for (size_t i = 0; i < m_anchoTelefonos.size(); ++i) {
            const int c = m_modelo->Columna(kColumnasTelefono[i]);
            // Only ever widens: a column already wider than its longest number stays as it is, and
            // a measured 0 changes nothing.
            MSFGContactos->setColumnWidth(c, std::max(MSFGContactos->columnWidth(c), m_anchoTelefonos[i]));
        }
}

// Measures the text of every loaded row in both phone fields and stores one width for each. With a
// style margin of 3 the extra is 2 * 3 + 8 = 14, so a longest number of 84 pixels gives 98. If all
// cells are blank the result is 0 without the margin. Each call starts again from 0, so long
// numbers of an earlier load do not linger.
void PaginaContactosCuentas::mideTelefonos() {
    const QFontMetrics fm(MSFGContactos->font());
    // The cell's own margins and grid line beside the text.
    const int margen = 2 * MSFGContactos->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, MSFGContactos) + 8;
    for (size_t i = 0; i < m_anchoTelefonos.size(); ++i) {
        int ancho = 0;
        for (int f = 0; f < m_modelo->rowCount(); ++f)
            ancho = std::max(ancho, fm.horizontalAdvance(m_modelo->Texto(f, kColumnasTelefono[i])));
        m_anchoTelefonos[i] = ancho > 0 ? ancho + margen : 0;
    }
}

// Anything but button 2 is ignored. The steps run in order and hand categoria, clave and palabra
// on through the captured locals: select the row, read its key, show the menu, act on the choice.
void PaginaContactosCuentas::MSFGContactos_MouseDown(int boton, int fila, const QPoint& posicion) {
    if (boton != 2) return;
    QString categoria, clave, palabra;
    const std::vector<base::Step> pasos = {
        [&] {
            if (fila >= 0 && fila < m_modelo->rowCount()) MSFGContactos->selectRow(fila);
        },
        [&] {
            categoria = m_modelo->Texto(fila, 6).trimmed();
            // The key is the same field in both views: the account code, or a contact's name.
            const bool contacto = categoria.compare(QLatin1String("CONTACTOS"), Qt::CaseInsensitive) == 0;
            clave = m_modelo->Texto(fila, contacto ? 1 : 0).trimmed();
        },
        [&] { palabra = ui::gFrmMenus().MostrarMenu(QStringLiteral("MNU_EmergenteXXVI"), posicion); },
        [&] {
            if (palabra.compare(QLatin1String("Editar"), Qt::CaseInsensitive) != 0) return;
            const EdicionContacto e = EdicionDe(categoria, clave);
            // An entry whose category has no program to edit it opens nothing.
            if (e.Programa.isEmpty()) return;
            QString adicional;
            app::MenuExes(e.Programa, e.Argumentos, adicional);
        },
    };
    base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e, QVariant(), QStringLiteral("MSFGContactos")));
    });
}

// Every right press on the grid is consumed, also one over the blank area, where no menu opens;
// the table therefore never handles it as a selection. The row is looked up in viewport
// coordinates, while the menu needs the position on the screen.
bool PaginaContactosCuentas::eventFilter(QObject* o, QEvent* e) {
    if (o == MSFGContactos->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            const QModelIndex i = MSFGContactos->indexAt(m->position().toPoint());
            if (i.isValid()) MSFGContactos_MouseDown(2, i.row(), m->globalPosition().toPoint());
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

// The page becomes the parent and deletes the object, so the pointer need not be kept.
void ConstruyePaginaContactos(QWidget* pagina, app::PaginaContactos& c) { new PaginaContactosCuentas(pagina, c); }

// Gives null when the window has no such page or nothing was built on it; callers must test for
// that.
PaginaContactosCuentas* PaginaDeContactos(app::frmMain& f) {
    QWidget* p = f.Pagina(app::pagina::Contactos);
    return p ? p->findChild<PaginaContactosCuentas*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace accounts
