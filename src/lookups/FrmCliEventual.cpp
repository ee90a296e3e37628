/*
 * Runs a modal dialog that collects the name, address, tax and document data of a customer or
 * supplier and has them stored as an account. One table describes the eleven fields, and their
 * position in it is the index shared by the edit boxes, the event handlers and the active-field
 * state. Function keys, focus changes and buttons lead to the same handlers; coded fields are
 * checked against their tables by CampoValida, which reports through m_errorCampo, the detail
 * labels and the status line. A tax-agency look-up can fill the form, and what it wrote is
 * remembered so it can be taken back if the number changes. The caller sets the mode flags before
 * showing the window and afterwards reads Aceptar and gCodigo.
 */
#include "lookups/FrmCliEventual.h"

#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModGlobalErrores.h"
#include "lookups/ModCuitAFIP.h"
#include "lookups/ModGlobalConsultas.h"
#include "lookups/ModGlobalCuit.h"
#include "platform/inhouse/BusquedaCodigo.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/AccionVentana.h"
#include "ui/ConsultarTabla.h"
#include "ui/Dll_Display.h"
#include "ui/UbicarBusquedaCodigo.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace lookups {

namespace {
const auto CI = Qt::CaseInsensitive;

// Holds the replaceable opener of web addresses. It returns a reference to a function-local
// static, so setAbreDireccion assigns through it and the replacement applies to every window of
// the process. While it is empty it tests as false and the desktop's own opener is used.
std::function<bool(const QUrl&)>& abreDireccion() {
    static std::function<bool(const QUrl&)> f;
    return f;
}

// One row per edit box. dataField is the name by which the other methods find the box, and tag is
// the table that F5 consults, empty when there is none. Texts are UTF-8 literals, so captions and
// tooltips must go through fromUtf8 to keep their accents.
struct DefCampo {
    const char* dataField;
    int largo;
    const char* tag;
    const char* leyenda;
    const char* ayuda;
};
// Index order of the control array.
const DefCampo kCampos[11] = {
    {"CONTACTO", 150, "", "Nombre", ""},
    {"CALLE", 150, "", "Domicilio", "Calle"},
    {"LOCALIDAD", 150, "", "Localidad", "Localidad"},
    {"IVA", 4, "TA_CONDIVA", "Cond. de IVA:", "Condición de I.V.A."},
    {"NUMERO_DOCUMENTO", 13, "", "CUIT / DNI", "Número de Documento"},
    {"DOCUMENTOTIPO", 4, "TA_TIPODOCUMENTO", "Tipo Doc.", ""},
    {"PROVINCIA", 4, "TA_ESTADOS", "Codigo Prov.", ""},
    {"FANTASIA", 150, "", "Fantasia", ""},
    {"CPOSTAL", 4, "ta_codigospostales", "CP", ""},
    {"MAIL", 150, "", "E - MAIL.........:", "EMAIL"},
    {"FAX", 150, "", "Tel / Celular..:", "Celular"},
};

// Reads a configuration flag: case and surrounding blanks do not matter, so " si " counts as set,
// while an empty or absent text counts as not set.
bool esSi(const QString& v) { return v.trimmed().compare(QLatin1String("SI"), CI) == 0; }

// Reduces a number to its digits so that two spellings compare equal: "20-12345678-9" and
// "20123456789" both give the latter.
QString soloDigitos(const QString& v) {
    QString d;
    for (QChar c : v)
        if (c.isDigit()) d += c;
    return d;
}
} // namespace

// Constant false, so the last line of aplicaModo does not disable the [F2] button; returning true
// would disable it in every mode but the master one, which returns earlier.
bool EsProgramaPuntoDeVenta() { return false; }

// Replaces the opener for the whole process, not for one window; passing an empty function goes
// back to the desktop's.
void FrmCliEventual::setAbreDireccion(std::function<bool(const QUrl&)> abre) { abreDireccion() = std::move(abre); }

// Builds the widgets only. Texts, codes and mode are set by Form_Load at the first showing or the
// first access through Campo, so the flags the caller sets after construction still count.
FrmCliEventual::FrmCliEventual(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmCliEventual"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    QFont fuente(QStringLiteral("Calibri"));
    fuente.setPointSizeF(8.25);
    std::array<QLabel*, 11> leyendas{};
    // The same i indexes kCampos, txtFields and leyendas; a reordered table stays consistent
    // because all three are filled here. The DataField and Tag properties carry the row's data to
    // CampoValida, txtFields_GotFocus and Consultar, which work from the widget and not from the
    // table.
    for (int i = 0; i < 11; ++i) {
        auto* t = new QLineEdit(Frame1);
        t->setObjectName(QStringLiteral("txtFields"));
        t->setProperty("index", i);
        t->setProperty("DataField", QString::fromLatin1(kCampos[i].dataField));
        t->setProperty("Tag", QString::fromLatin1(kCampos[i].tag));
        t->setMaxLength(kCampos[i].largo);
        t->setFont(fuente);
        if (*kCampos[i].ayuda) t->setToolTip(QString::fromUtf8(kCampos[i].ayuda));
        // Focus and key events of the boxes reach the dialog through this filter, which runs
        // before the box itself handles them.
        t->installEventFilter(this);
        txtFields[static_cast<size_t>(i)] = t;
        leyendas[static_cast<size_t>(i)] = new QLabel(QString::fromUtf8(kCampos[i].leyenda), Frame1);
    }
    // These labels have fixed roles set by their index: 0 describes the document type, 1 the
    // province and 3 the VAT condition. CampoValida writes to them by those numbers.
    for (size_t i = 0; i < lblDetalle.size(); ++i) {
        lblDetalle[i] = new QLabel(QStringLiteral("..."), Frame1);
        lblDetalle[i]->setObjectName(QStringLiteral("lblDetalle"));
        lblDetalle[i]->setProperty("index", static_cast<int>(i));
        lblDetalle[i]->setMinimumWidth(180);
    }
    // Label 2 is given no place in the layout, so it would otherwise be drawn at the frame's
    // corner.
    lblDetalle[2]->hide();

    CmdValidaCuit = new QPushButton(QStringLiteral("[F7] &Obtener Datos AFIP"), Frame1);
    CmdValidaCuit->setObjectName(QStringLiteral("CmdValidaCuit"));
    CmdConstancia = new QPushButton(QStringLiteral("Descargar constancia inscripcion"), Frame1);
    CmdConstancia->setObjectName(QStringLiteral("CmdConstancia"));
    CmdEventual = new QPushButton(QStringLiteral("[F3] Cliente Eventual"), this);
    CmdEventual->setObjectName(QStringLiteral("CmdEventual"));
    CmdAceptar = new QPushButton(QStringLiteral("[F2] Cliente Habitual"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    cmdConsultar = new QPushButton(QStringLiteral("[F5]  Consultar"), this);
    cmdConsultar->setObjectName(QStringLiteral("cmdConsultar"));
    CmdCancelar = new QPushButton(QStringLiteral("[ESC] &Cancelar"), this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    // Cancelling does not validate the field being left: the button never takes the focus.
    CmdCancelar->setFocusPolicy(Qt::NoFocus);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter would press
    // one. Here Enter confirms a field, so none of them may claim it.
    for (QPushButton* b : {CmdValidaCuit, CmdConstancia, CmdEventual, CmdAceptar, cmdConsultar}) b->setAutoDefault(false);
    CmdCancelar->setAutoDefault(false);

    LblProceso = new QLabel(QStringLiteral("..."), this);
    LblProceso->setObjectName(QStringLiteral("LblProceso"));
    QFont grande(QStringLiteral("Calibri"));
    grande.setPointSize(12);
    grande.setBold(true);
    LblProceso->setFont(grande);
    LblProceso->setAlignment(Qt::AlignCenter);
    LblProceso->setAutoFillBackground(true);
    // Messages are long (the agency's answers, the files looked for): they wrap inside the
    // window's width over up to four lines instead of running off both ends.
    LblProceso->setTextFormat(Qt::PlainText);
    LblProceso->setWordWrap(true);
    // Room for four lines at the full 12-point size plus six pixels, which covers the two-pixel
    // margins above and below.
    LblProceso->setMinimumHeight(QFontMetrics(grande).lineSpacing() * 4 + 6);
    // Ignored horizontally keeps the length of a message out of the size hint; otherwise a long
    // text could widen the window. The fixed height is the limit ajustaProceso shrinks the font
    // against.
    LblProceso->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    LblProceso->setContentsMargins(6, 2, 6, 2);

    // Finds a table position by exact, case-sensitive name. An unmatched name yields 0, the
    // CONTACTO field, so the literals used below must match the table letter for letter.
    auto idx = [](const char* df) {
        for (int i = 0; i < 11; ++i)
            if (qstrcmp(kCampos[i].dataField, df) == 0) return i;
        return 0;
    };
    auto* g = new QGridLayout(Frame1);
    int fila = 0;
    // Adds one row: caption in column 0, field from column 1. With a companion widget the field
    // takes one column and the companion takes columns 2 and 3; without one the field spans
    // columns 1 to 3. It advances fila itself, so the order of the calls is the order on screen.
    auto renglon = [&](const char* df, QWidget* derecha = nullptr) {
        const int i = idx(df);
        g->addWidget(leyendas[static_cast<size_t>(i)], fila, 0);
        g->addWidget(txtFields[static_cast<size_t>(i)], fila, 1, 1, derecha ? 1 : 3);
        if (derecha) g->addWidget(derecha, fila, 2, 1, 2);
        ++fila;
    };
    renglon("NUMERO_DOCUMENTO", CmdValidaCuit);
    renglon("CONTACTO");
    renglon("FANTASIA");
    renglon("CALLE");
    {
        // This row holds two fields, so it is built by hand: the locality spans columns 1 and 2,
        // and the postal code with its caption shares column 3. fila must be advanced here as
        // renglon does.
        const int i = idx("LOCALIDAD"), cp = idx("CPOSTAL");
        g->addWidget(leyendas[static_cast<size_t>(i)], fila, 0);
        g->addWidget(txtFields[static_cast<size_t>(i)], fila, 1, 1, 2);
        auto* h = new QHBoxLayout;
        h->addStretch(1); // the caption beside its field, at the row's right end
        h->addWidget(leyendas[static_cast<size_t>(cp)]);
        h->addWidget(txtFields[static_cast<size_t>(cp)]);
        g->addLayout(h, fila, 3);
        ++fila;
    }
    renglon("PROVINCIA", lblDetalle[1]);
    renglon("IVA", lblDetalle[3]);
    renglon("DOCUMENTOTIPO", lblDetalle[0]);
    renglon("MAIL", CmdConstancia);
    renglon("FAX");
    // Typing starts in the name (the first field of the control array); Tab and Enter then go to
    // the document above it and follow the rows from top to bottom, then the buttons.
    QWidget* anterior = nullptr;
    for (const char* df : {"CONTACTO", "NUMERO_DOCUMENTO", "FANTASIA", "CALLE", "LOCALIDAD", "CPOSTAL", "PROVINCIA", "IVA",
                           "DOCUMENTOTIPO", "MAIL", "FAX"}) {
        QWidget* w = txtFields[static_cast<size_t>(idx(df))];
        if (anterior) setTabOrder(anterior, w);
        anterior = w;
    }
    // anterior still holds the last field, FAX, so the buttons continue the same tab chain.
    for (QWidget* w :
         {static_cast<QWidget*>(CmdValidaCuit), static_cast<QWidget*>(CmdConstancia), static_cast<QWidget*>(CmdEventual),
          static_cast<QWidget*>(CmdAceptar), static_cast<QWidget*>(cmdConsultar)}) {
        setTabOrder(anterior, w);
        anterior = w;
    }
    for (const char* corto : {"IVA", "DOCUMENTOTIPO", "PROVINCIA", "CPOSTAL"})
        txtFields[static_cast<size_t>(idx(corto))]->setMaximumWidth(60);

    BusquedaCodigo1 = new inhouse::BusquedaCodigo(this);
    BusquedaCodigo1->setObjectName(QStringLiteral("BusquedaCodigo1"));
    BusquedaCodigo1->hide();

    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {CmdEventual, CmdAceptar, cmdConsultar, CmdCancelar}) botones->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Frame1);
    v->addLayout(botones);
    v->addWidget(LblProceso);
    // 7575 x 4755 twips, grown when the fonts need more room.
    const QSize diseno(7575 / 15, 4755 / 15);
    // At 15 twips to the pixel the design measures 505 x 317. expandedTo takes the larger value of
    // each dimension, so a size hint of 480 x 400 gives 505 x 400. It must come after the layouts
    // are filled, since the hint is computed from them.
    setFixedSize(diseno.expandedTo(sizeHint()));

    connect(CmdAceptar, &QPushButton::clicked, this, &FrmCliEventual::CmdAceptar_Click);
    connect(CmdEventual, &QPushButton::clicked, this, &FrmCliEventual::CmdEventual_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmCliEventual::CmdCancelar_Click);
    connect(cmdConsultar, &QPushButton::clicked, this, &FrmCliEventual::cmdConsultar_Click);
    connect(CmdValidaCuit, &QPushButton::clicked, this, &FrmCliEventual::CmdValidaCuit_Click);
    connect(CmdConstancia, &QPushButton::clicked, this, &FrmCliEventual::CmdConstancia_Click);
    connect(BusquedaCodigo1, &inhouse::BusquedaCodigo::CodigoElegido, this, &FrmCliEventual::BusquedaCodigo1_CodigoElegido);
    connect(BusquedaCodigo1, &inhouse::BusquedaCodigo::PerdioFoco, this, &FrmCliEventual::BusquedaCodigo1_LostFocus);
    // textChanged also fires on setText, not only on typing. Any code that writes the document
    // number therefore passes through descartaDatosAfipAjenos, which returns at once when there is
    // no look-up data to take back.
    connect(txtFields[static_cast<size_t>(idx("NUMERO_DOCUMENTO"))], &QLineEdit::textChanged, this,
            [this] { descartaDatosAfipAjenos(); });
}

FrmCliEventual::~FrmCliEventual() = default;

int FrmCliEventual::indice(const QString& dataField) const { return inhouse::gCampos().IndiceCampo(dataField, txtFields); }

// An unknown field name gives an empty text, which a caller cannot tell from an empty box. The
// text is returned untrimmed.
QString FrmCliEventual::texto(const QString& dataField) {
    const int i = indice(dataField);
    return i < 0 ? QString() : txtFields[static_cast<size_t>(i)]->text();
}

// Writes through setText, so the box's maximum length applies and a longer value is cut. An
// unknown name is ignored.
void FrmCliEventual::pone(const QString& dataField, const QString& valor) {
    const int i = indice(dataField);
    if (i >= 0) txtFields[static_cast<size_t>(i)]->setText(valor);
}

// Loads the form before handing out a box, so a caller that fills fields before the first showing
// does not have them wiped by a later Form_Load. Returns null for an unknown name.
QLineEdit* FrmCliEventual::Campo(const QString& dataField) {
    Carga();
    const int i = indice(dataField);
    return i < 0 ? nullptr : txtFields[static_cast<size_t>(i)];
}

void FrmCliEventual::Carga() {
    if (!m_cargado) Form_Load();
}

// The neutral text "..." gets no tooltip. The repaint is immediate because the look-up runs on
// this thread: without it "Procesando..." would wait for the event loop and appear only after the
// answer.
void FrmCliEventual::muestraProceso(const QString& t) {
    LblProceso->setText(t);
    LblProceso->setToolTip(t == QLatin1String("...") ? QString() : t);
    ajustaProceso();
    LblProceso->repaint();
}

// The status line shows its whole message: one that needs more lines than the line has room for
// is written smaller (down to 8 points) rather than cut.
void FrmCliEventual::ajustaProceso() {
    // Starts again from 12 points on each call, so a short message after a long one returns to
    // full size. The loop steps down by half a point and ends at 8 at the latest, even if the text
    // still does not fit.
    QFont f = LblProceso->font();
    f.setPointSizeF(12);
    LblProceso->setFont(f);
    while (f.pointSizeF() > 8 && LblProceso->heightForWidth(LblProceso->width()) > LblProceso->height()) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
        LblProceso->setFont(f);
    }
}

// A new width changes where the message wraps, so the font size has to be worked out again.
void FrmCliEventual::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    ajustaProceso();
}

// ---------------------------------------------------------------------------------------------
// Load, activate, keys

void FrmCliEventual::Form_Load() {
    // Set before anything else: Campo, used below, calls Carga, which would otherwise enter
    // Form_Load again without end.
    m_cargado = true;
    // The look-up memory is emptied before the boxes are. Clearing the document number fires
    // textChanged, and with data still remembered the form would start putting old values back.
    m_cuitAfip.clear();
    m_llenadoAfip.clear();
    inhouse::gUtil().ConfiguraFormulario(this, false);
    ModGlobal::ConectaConsultaCodigos();
    for (QLineEdit* t : txtFields) t->clear();
    for (QLabel* l : lblDetalle) l->setText(QStringLiteral("..."));
    LblProceso->setText(QStringLiteral("..."));
    LblProceso->setPalette(QPalette());
    m_marcados.clear();
    m_errorCampo = false;
    m_actual = 0;

    // The form opens with VAT condition 1. setText alone does not validate, so the check is called
    // to fill the condition's label and to propose the matching document type.
    pone(QStringLiteral("IVA"), QStringLiteral("1"));
    CampoValida(Campo(QStringLiteral("IVA")));
    BusquedaCodigo1->hide();

    // Comes last because it can leave a message in the status line, which the reset above would
    // erase.
    aplicaModo();
}

// The captions and buttons follow the flags the caller set for this showing, and [F2] and [F3]
// act in the mode applied here: what is stored is always what the window shows.
void FrmCliEventual::aplicaModo() {
    m_maestro = EsDesdeMaestro;
    m_cliente = esCliente;
    // In this mode [F2] only hands the window back, and [F3] is both hidden and disabled;
    // Form_KeyDown tests both states, so the key does nothing either.
    if (m_maestro) {
        setWindowTitle(QStringLiteral("Cliente | Cliente Eventual"));
        CmdEventual->setText(QStringLiteral("[F3] Cliente Eventual"));
        CmdEventual->setEnabled(false);
        CmdEventual->setVisible(false);
        CmdAceptar->setText(QStringLiteral("[F2] Aceptar"));
        CmdAceptar->setEnabled(true);
        return;
    }
    if (m_cliente) {
        setWindowTitle(QStringLiteral("Cliente | Cliente Eventual"));
        CmdEventual->setText(QStringLiteral("[F3] Cliente Eventual"));
        CmdAceptar->setText(QStringLiteral("[F2] Cliente Habitual"));
    } else {
        setWindowTitle(QStringLiteral("Carga de Datos de Proveedores"));
        CmdEventual->setText(QStringLiteral("[F3] Proveedor Eventual"));
        CmdAceptar->setText(QStringLiteral("[F2] Proveedor Habitual"));
    }
    // The window may have been shown before in master mode, which hides and disables this button,
    // so both states are restored explicitly.
    CmdEventual->setVisible(true);
    CmdEventual->setEnabled(true);
    CmdAceptar->setEnabled(true);
    // The restriction read here concerns customers only; in supplier mode this step leaves [F2]
    // enabled.
    if (m_cliente && esSi(ModGlobal::Cfg(QStringLiteral("AltaClientesSoloEventuales")))) {
        CmdAceptar->setEnabled(false);
        LblProceso->setText(QStringLiteral("segun configuracion NO PERMITIDO ALTA DE CLIENTE HABITUAL"));
    }
    if (EsProgramaPuntoDeVenta()) CmdAceptar->setEnabled(false);
}

void FrmCliEventual::Form_Activate() {
    if (esSi(ModGlobal::Cfg(QStringLiteral("AltaClientesSoloEventuales")))) {
        CmdAceptar->setEnabled(false);
        LblProceso->setText(QStringLiteral("segun configuracion NO PERMITIDO ALTA DE CLIENTE HABITUAL"));
    }
}

// A first showing loads the form, which applies the mode as well. Later showings keep the texts
// and only apply the mode again, because the caller may have changed the flags. After [F2] or [F3]
// the fields therefore still hold their data, whereas after a cancel they start empty.
void FrmCliEventual::showEvent(QShowEvent* e) {
    // Must be read before Carga, which sets m_cargado; read afterwards it would be true every time
    // and aplicaModo would run twice on a first showing.
    const bool cargado = m_cargado;
    Carga();
    if (cargado) aplicaModo();
    // Each showing answers afresh: a window closed without [F2] or [F3] hands back nothing.
    Aceptar = false;
    gCodigo.clear();
    Form_Activate();
    QDialog::showEvent(e);
    // Each showing starts where the operator types first: the name.
    txtFields[static_cast<size_t>(indice(QStringLiteral("CONTACTO")))]->setFocus();
}

// Returns true when the key has been used up. F2 and F3 are used up even when their button is
// disabled, so a forbidden action neither runs nor falls through to the focused box.
bool FrmCliEventual::Form_KeyDown(int tecla) {
    switch (tecla) {
    case Qt::Key_F5:
        // While the search list is open its search text is copied into the active box first;
        // Consultar then hides the list.
        if (BusquedaCodigo1->isVisible())
            txtFields[static_cast<size_t>(m_actual)]->setText(BusquedaCodigo1->TextoBusqueda());
        Consultar();
        return true;
    case Qt::Key_F2:
        if (CmdAceptar->isEnabled()) CmdAceptar_Click();
        return true;
    case Qt::Key_F3:
        if (CmdEventual->isEnabled() && CmdEventual->isVisible()) CmdEventual_Click();
        return true;
    case Qt::Key_F7: CmdValidaCuit_Click(); return true;
    case Qt::Key_Escape: CmdCancelar_Click(); return true;
    default: return false;
    }
}

// Serves keys that arrive when no edit box has the focus or that a box did not take. Escape must
// be caught before QDialog sees it: the base class would only reject, without clearing gCodigo or
// marking the form for reloading.
void FrmCliEventual::keyPressEvent(QKeyEvent* e) {
    if (Form_KeyDown(e->key())) return;
    QDialog::keyPressEvent(e);
}

// Identifies the box by its pointer; other objects go to the base class. For a key press the order
// matters: form keys first, then confirmation of the field, and only then the character filter, so
// a function key is not treated as typing.
bool FrmCliEventual::eventFilter(QObject* watched, QEvent* event) {
    auto* campo = qobject_cast<QLineEdit*>(watched);
    const int i = campo ? static_cast<int>(std::find(txtFields.begin(), txtFields.end(), campo) - txtFields.begin()) : -1;
    if (i < 0 || i >= static_cast<int>(txtFields.size())) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: txtFields_GotFocus(i); break;
    case QEvent::FocusOut: txtFields_LostFocus(i); break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (Form_KeyDown(k->key())) return true;
        // Both Enter keys are reported as 13, the code the confirmation test is given; other keys
        // keep their Qt code.
        const int codigo = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) ? 13 : k->key();
        txtFields_KeyDown(i, codigo);
        if (codigo == 13) return true;
        // The field's key filter by its tag.
        if (!k->text().isEmpty() && k->text()[0].unicode() >= 32) {
            // Only printable text gets this far: Backspace and Tab carry codes below 32, and
            // arrows carry no text, so editing and navigation work in filtered fields too.
            int caracter = k->text()[0].unicode();
            const int original = caracter;
            // The filter changes caracter in place, and three results are told apart. Zero
            // swallows the key; another code, say 97 turned into 65, inserts "A" in place of "a";
            // an unchanged code lets the box process the original event.
            inhouse::gCampos().FiltraTecla(campo, caracter);
            if (caracter == 0) return true;
            if (caracter != original) {
                campo->insert(QString(QChar(caracter)));
                return true;
            }
        }
        break;
    }
    case QEvent::KeyRelease: txtFields_KeyUp(i, static_cast<QKeyEvent*>(event)); break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Field events

void FrmCliEventual::txtFields_GotFocus(int i) {
    // m_actual tells F5 and the search list which box to write to. It keeps its value when the
    // focus goes to a button or to the list, and that is when it is needed.
    m_actual = i;
    // The mark means "to be validated on leaving". confirmaCampo and txtFields_LostFocus remove
    // it, so one visit is not validated twice.
    m_marcados.insert(i);
    QLineEdit* t = txtFields[static_cast<size_t>(i)];
    // Boxes with a look-up table hold codes, so the whole code is selected and the next key
    // replaces it.
    if (!t->property("Tag").toString().trimmed().isEmpty()) t->setSelection(0, static_cast<int>(t->text().trimmed().size()));
}

// Runs before the box has taken the key, so the search text passed here is the one from before
// this keystroke; txtFields_KeyUp passes the updated one.
void FrmCliEventual::txtFields_KeyDown(int i, int codigo) {
    BusquedaCodigo1->Buscar = txtFields[static_cast<size_t>(i)]->text();
    if (!inhouse::gCampos().EsTeclaConfirma(codigo)) return;
    confirmaCampo(i);
}

// The mark is removed before the focus moves: the focus-out that follows would otherwise repeat
// the query. If the code does not exist the focus stays, so the operator can correct it.
void FrmCliEventual::confirmaCampo(int i) {
    CampoValida(txtFields[static_cast<size_t>(i)]);
    m_marcados.remove(i);
    if (!m_errorCampo) inhouse::gCampos().SiguienteCampo(13);
}

// On release the box has already taken the key, so its text is current. The connection string is
// handed over each time, so the list follows the database in use at that moment.
void FrmCliEventual::txtFields_KeyUp(int i, QKeyEvent* e) {
    QLineEdit* t = txtFields[static_cast<size_t>(i)];
    BusquedaCodigo1->setConnectionString(data::gBaseDatos().gConnString);
    BusquedaCodigo1->Buscar = t->text();
    ui::UbicarBusquedaCodigo(BusquedaCodigo1, t, ui::CodigoTeclaVB(e), QStringLiteral("0"));
}

void FrmCliEventual::txtFields_LostFocus(int i) {
    QLineEdit* t = txtFields[static_cast<size_t>(i)];
    QPalette p = t->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    t->setPalette(p);
    // Leaving a field validates it (leaving is never refused).
    if (m_marcados.contains(i)) {
        // Removed before validating, so that a further focus-out during the check finds nothing
        // left to do.
        m_marcados.remove(i);
        CampoValida(t);
    }
}

// Validates one box by its DataField. An empty code is accepted and resets its label; an unknown
// province, VAT condition or document type sets m_errorCampo. Fields without a branch pass. The
// flag describes the last call only, so callers must read it before validating another field.
void FrmCliEventual::CampoValida(QLineEdit* campo) {
    m_errorCampo = false;
    if (!campo) return;
    auto& db = data::gBaseDatos();
    const QString campoDatos = campo->property("DataField").toString();
    const QString valor = campo->text().trimmed();
    QString mensaje;
    std::shared_ptr<ado::Recordset> rs;
    // Looks for the text of this box in the given table and column. On a match the row is left in
    // rs, where col reads it, so col may be used only after busca has returned true.
    auto busca = [&](const char* tabla, const char* columna) {
        return db.ExisteEnTabla(QString::fromLatin1(tabla), valor, QString::fromLatin1(columna), &rs, 8, QString(), true);
    };
    auto col = [&](const char* nombre) { return inhouse::gUtil().ValorCampo((*rs)(QString::fromLatin1(nombre))); };
    try {
        if (campoDatos.compare(QLatin1String("PROVINCIA"), CI) == 0) {
            if (valor.isEmpty()) {
                lblDetalle[1]->setText(QStringLiteral("..."));
            } else if (busca("TA_ESTADOS", "Codigo")) {
                lblDetalle[1]->setText(col("Descripcion"));
            } else {
                lblDetalle[1]->setText(QStringLiteral("..."));
                m_errorCampo = true;
                mensaje = QStringLiteral("La Provincia ingresada no existe");
            }
        } else if (campoDatos.compare(QLatin1String("IVA"), CI) == 0) {
            if (valor.isEmpty()) {
                lblDetalle[3]->setText(QStringLiteral("..."));
            } else if (busca("TA_CONDIVA", "Codigo")) {
                lblDetalle[3]->setText(col("Descripcion"));
                // Condition 3 proposes document type 3, any other existing condition the type used
                // for a CUIT. This overwrites what the box held, which is why
                // camposCodificadosValidos has to put the operator's choice back.
                pone(QStringLiteral("DOCUMENTOTIPO"),
                     valor == QLatin1String("3") ? QStringLiteral("3") : ModGlobal::ObtieneTipoDocumentoCuit().trimmed());
                // The type's label names the type the box now holds (the one the number is checked
                // as); the type itself is not checked here.
                const QString tipo = texto(QStringLiteral("DOCUMENTOTIPO")).trimmed();
                // With no type there is nothing to look up and the label falls back to "...", as
                // it does when the type has no description.
                const QString nombre =
                    tipo.isEmpty() ? QString()
                                   : inhouse::gUtil().ValorCampo(db.DatosTabla(QStringLiteral("TA_TIPODOCUMENTO"), tipo,
                                                                               QStringLiteral("Descripcion"),
                                                                               QStringLiteral("Codigo"), 8, QString(), true, true));
                lblDetalle[0]->setText(nombre.isEmpty() ? QStringLiteral("...") : nombre);
            } else {
                m_errorCampo = true;
                mensaje = QStringLiteral("La condicion de Iva ingresada no existe");
                lblDetalle[3]->setText(QStringLiteral("..."));
            }
        } else if (campoDatos.compare(QLatin1String("CPOSTAL"), CI) == 0) {
            // An unknown postal code is not an error. A known one fills locality and province only
            // where they are blank, so it does not overwrite what was typed or chosen from the
            // list.
            if (!valor.isEmpty() && busca("ta_codigospostales", "cp")) {
                if (texto(QStringLiteral("LOCALIDAD")).trimmed().isEmpty() && !col("Localidad").isEmpty())
                    pone(QStringLiteral("LOCALIDAD"), col("Localidad"));
                if (texto(QStringLiteral("PROVINCIA")).trimmed().isEmpty())
                    pone(QStringLiteral("PROVINCIA"), col("idProvincia"));
            }
        } else if (campoDatos.compare(QLatin1String("DOCUMENTOTIPO"), CI) == 0) {
            if (valor.isEmpty()) {
                lblDetalle[0]->setText(QStringLiteral("..."));
            } else if (busca("TA_TIPODOCUMENTO", "Codigo")) {
                lblDetalle[0]->setText(col("Descripcion"));
            } else {
                m_errorCampo = true;
                lblDetalle[0]->setText(QStringLiteral("..."));
                mensaje = QStringLiteral("El tipo de documento ingresado no existe");
            }
        }
    } catch (const base::VbError&) {
        // a failing step is skipped, as every field event does
    }
    // Reached after a failed query too, because the handler above swallows the error; the record
    // set is not left open.
    db.CierraRecordset(rs);
    if (!mensaje.isEmpty()) {
        ui::gCartel().CartelCerrar();
        // Written only when there is a message, so a successful check leaves whatever the status
        // line was showing.
        LblProceso->setText(mensaje);
    }
}

// ---------------------------------------------------------------------------------------------
// Look-ups

void FrmCliEventual::Consultar() {
    BusquedaCodigo1->hide();
    QLineEdit* actual = txtFields[static_cast<size_t>(m_actual)];
    QString tabla, descripcion, clave, extra;
    bool extraDevuelto = false;
    bool fin = false;
    // The steps share the locals above by reference. The first sets fin when the active box has no
    // table, and each later one tests it, so F5 on a plain text field only hides the search list.
    const std::vector<base::Step> pasos = {
        [&] {
            tabla = actual->property("Tag").toString();
            if (tabla.trimmed().isEmpty()) fin = true;
        },
        [&] {
            if (fin) return;
            ui::ConsultarTabla(tabla, descripcion, clave, extra, true, QString(), &extraDevuelto);
        },
        [&] {
            // A postal code brings more than its own value. The province is read again by code and
            // validated to refresh its label, and here the chosen row replaces province and
            // locality even when they were filled.
            if (fin || tabla.trimmed().compare(QLatin1String("TA_CODIGOSPOSTALES"), CI) != 0 || clave.trimmed().isEmpty())
                return;
            actual->setText(clave.trimmed());
            const QString prov =
                inhouse::gUtil()
                    .ValorCampo(data::gBaseDatos().DatosTabla(QStringLiteral("ta_codigospostales"), clave.trimmed(),
                                                              QStringLiteral("idProvincia"), QStringLiteral("cp")))
                    .trimmed();
            if (!prov.isEmpty()) {
                pone(QStringLiteral("PROVINCIA"), prov);
                CampoValida(Campo(QStringLiteral("PROVINCIA")));
            }
            // Only a locality that came back from the list is written.
            if (extraDevuelto) pone(QStringLiteral("LOCALIDAD"), extra);
        },
        [&] {
            // An empty key means nothing was chosen, and the box keeps its text. Postal codes pass
            // here as well: confirmaCampo validates them, but by then that check fills only what
            // is still blank.
            if (fin || clave.trimmed().isEmpty()) return;
            actual->setText(clave.trimmed());
            actual->setFocus();
            confirmaCampo(m_actual);
        },
    };
    base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(ModGlobal::AvisoError(e, {}, QStringLiteral("Consultar")));
    });
}

void FrmCliEventual::BusquedaCodigo1_CodigoElegido() {
    QLineEdit* actual = txtFields[static_cast<size_t>(m_actual)];
    actual->setText(BusquedaCodigo1->Codigo().trimmed());
    actual->setFocus();
    // Hidden before confirming, so the list is out of the way when the focus moves to the next
    // field.
    BusquedaCodigo1->hide();
    confirmaCampo(m_actual);
}

void FrmCliEventual::BusquedaCodigo1_LostFocus() { BusquedaCodigo1->hide(); }

// ---------------------------------------------------------------------------------------------
// Buttons

bool FrmCliEventual::camposCodificadosValidos() {
    // The check of the VAT condition proposes a document type when the condition is typed; here it
    // only confirms that the codes exist, so the type the operator chose afterwards (a passport)
    // stays as chosen.
    const QString tipoElegido = texto(QStringLiteral("DOCUMENTOTIPO"));
    // The order matters: checking IVA may rewrite the document type, so the type comes last and is
    // restored just before its own check. With condition 1 and a chosen type 4, the IVA check
    // proposes the CUIT type, the loop writes 4 back, and it is 4 that is verified and labelled.
    for (const char* df : {"PROVINCIA", "IVA", "DOCUMENTOTIPO"}) {
        if (qstrcmp(df, "DOCUMENTOTIPO") == 0 && texto(QStringLiteral("DOCUMENTOTIPO")) != tipoElegido)
            pone(QStringLiteral("DOCUMENTOTIPO"), tipoElegido);
        CampoValida(Campo(QString::fromLatin1(df)));
        if (m_errorCampo) {
            // Stops at the first code that fails; the message CampoValida wrote for it stays in
            // the status line.
            Campo(QString::fromLatin1(df))->setFocus();
            return false;
        }
    }
    return true;
}

// Copies the boxes exactly as typed, without trimming. The detail labels are not included: the
// codes are stored, not their descriptions.
DatosCuenta FrmCliEventual::datos() {
    DatosCuenta d;
    d.CONTACTO = texto(QStringLiteral("CONTACTO"));
    d.FANTASIA = texto(QStringLiteral("FANTASIA"));
    d.CALLE = texto(QStringLiteral("CALLE"));
    d.CPOSTAL = texto(QStringLiteral("CPOSTAL"));
    d.LOCALIDAD = texto(QStringLiteral("LOCALIDAD"));
    d.PROVINCIA = texto(QStringLiteral("PROVINCIA"));
    d.DOCUMENTOTIPO = texto(QStringLiteral("DOCUMENTOTIPO"));
    d.NUMERO_DOCUMENTO = texto(QStringLiteral("NUMERO_DOCUMENTO"));
    d.IVA = texto(QStringLiteral("IVA"));
    d.MAIL = texto(QStringLiteral("MAIL"));
    d.FAX = texto(QStringLiteral("FAX"));
    return d;
}

void FrmCliEventual::agrega(bool cliente, bool generica) {
    // A code left from an earlier store never stands for this one.
    gCodigo.clear();
    // The whole result is kept because the button handlers need its message and the name of the
    // field to correct. An account that already exists counts as success and hands back its code;
    // with any other result gCodigo stays empty, and the handlers take that as failure.
    m_ultimaAlta = AgregaCuenta(data::gBaseDatos(), LeeParametrosAlta(cliente), generica, datos());
    if (m_ultimaAlta.resultado == ResultadoAlta::Agregada || m_ultimaAlta.resultado == ResultadoAlta::Existente)
        gCodigo = m_ultimaAlta.codigo;
}

void FrmCliEventual::AgregarCliente(bool EsGenerica) { agrega(true, EsGenerica); }
void FrmCliEventual::AgregarProveedor(bool EsGenerica) { agrega(false, EsGenerica); }

void FrmCliEventual::CmdAceptar_Click() {
    // One store at a time, and none once the window has answered: a second [F2] queued behind the
    // first reaches the hidden window and must not store another account.
    ui::AccionVentana accion(this);
    if (!accion) return;
    Carga();
    // Every answer sets the code it hands back: none unless this store hands one.
    gCodigo.clear();
    Aceptar = false;
    // In master mode nothing is checked or stored here: the caller finds Aceptar set and the data
    // still in the boxes. Setting the result after hide() is in time, since exec reads it once its
    // loop has ended.
    if (m_maestro) {
        Aceptar = true;
        hide();
        setResult(QDialog::Accepted);
        return;
    }
    // Data a tax-agency look-up filled for another CUIT are never stored under this one.
    descartaDatosAfipAjenos();
    // Codes that do not exist are not stored.
    if (!camposCodificadosValidos()) return;
    // Uses the mode applied at showing, not the caller's flag, which may have changed since.
    // Success is judged by gCodigo alone.
    if (m_cliente) AgregarCliente(false);
    else AgregarProveedor(false);
    if (gCodigo.isEmpty()) {
        // Nothing was stored: the dialog stays open with what was typed, the field to correct
        // focused.
        if (!m_ultimaAlta.mensaje.isEmpty()) muestraProceso(m_ultimaAlta.mensaje);
        // The store names the field by its DataField; an empty or unknown name gives null and the
        // focus stays where it is.
        if (QLineEdit* c = m_ultimaAlta.campo.isEmpty() ? nullptr : Campo(m_ultimaAlta.campo)) c->setFocus();
        return;
    }
    Aceptar = true;
    accept();
}

void FrmCliEventual::CmdEventual_Click() {
    ui::AccionVentana accion(this);
    if (!accion) return;
    Carga();
    // The occasional account hands back no code: it stands in the configuration key.
    gCodigo.clear();
    Aceptar = false;
    if (m_maestro) return;
    // Customers and suppliers each have their own configuration key for the shared occasional
    // account.
    const QString clave = m_cliente ? QStringLiteral("CUENTACONSUMIDORFINAL") : QStringLiteral("CUENTAPROVEEDORESVARIOS");
    // When the key already names an account nothing is added, and the window simply answers yes.
    // Only an empty key leads to the creation below.
    if (!ModGlobal::Cfg(clave).trimmed().isEmpty()) {
        Aceptar = true;
        accept();
        return;
    }
    if (m_cliente) AgregarCliente(true);
    else AgregarProveedor(true);
    if (gCodigo.isEmpty()) {
        if (!m_ultimaAlta.mensaje.isEmpty()) LblProceso->setText(m_ultimaAlta.mensaje);
        return;
    }
    // Written to the key tested above, and only after a successful store, so a failed attempt does
    // not leave an empty code behind. gCodigo is then cleared because this path hands back no
    // code.
    ModGlobal::GrabaDfg(clave, gCodigo.trimmed(), QString(), false, QStringLiteral("DATOS"));
    gCodigo.clear();
    Aceptar = true;
    accept();
}

// Clearing m_cargado is what discards the typed data: the next Carga runs Form_Load, which empties
// the boxes. It is done before reject, which hides the window and returns control to the caller.
void FrmCliEventual::CmdCancelar_Click() {
    Aceptar = false;
    gCodigo.clear();
    // Unloaded: the next showing starts afresh.
    m_cargado = false;
    BusquedaCodigo1->hide();
    reject();
}

void FrmCliEventual::cmdConsultar_Click() { Consultar(); }

void FrmCliEventual::CmdValidaCuit_Click() {
    Carga();
    const std::vector<base::Step> pasos = {[&] {
        muestraProceso(QStringLiteral("Procesando..."));
        const QString numero = texto(QStringLiteral("NUMERO_DOCUMENTO"));
        // The length without dots decides how the number is checked: "12.345.678" leaves 8
        // characters and is checked as type 3, while "20-12345678-9" has 13 and is checked as type
        // 1.
        const QString tipo =
            QString(numero).remove(QLatin1Char('.')).size() == 8 ? QStringLiteral("3") : QStringLiteral("1");
        if (!ModGlobal::ValidaCuit(numero, tipo)) {
            muestraProceso(QStringLiteral("El Cuit Informado no es válido!"));
            return;
        }
        const auto& u = inhouse::gUtil();
        const QString limpio = u.QuitaTextos(
            u.QuitaTextos(numero, QStringLiteral("-"), QStringLiteral("/"), QStringLiteral(".")), QStringLiteral(" "));
        QString nombre, calle, localidad, cp, provincia, iva, mensaje;
        // Starts as a failure, so a request that returns without setting it does not overwrite the
        // form with empty values.
        bool fallo = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ModCuitAFIP::consultaPadronContribuyentesAFIP(limpio, nombre, calle, localidad, cp, provincia, iva, fallo, mensaje);
        QApplication::restoreOverrideCursor();
        if (fallo) {
            // A failed request leaves the form as the operator had it and says why.
            QPalette p = LblProceso->palette();
            p.setColor(QPalette::Window, Qt::white);
            LblProceso->setPalette(p);
            // Nothing was written: the detail labels go on describing the codes in the fields.
            muestraProceso(mensaje);
            base::MsgBox(mensaje, base::vb::Information, QStringLiteral("Atencion"));
            return;
        }
        // What the fields held before, to take back what the look-up wrote if the CUIT changes.
        m_cuitAfip.clear();
        // Both must be empty before the number is written back below: that write fires
        // textChanged, and remembered data from an earlier look-up would be taken back in the
        // middle of the new fill.
        m_llenadoAfip.clear();
        QStringList antes;
        // Taken in table order, so antes[i] belongs to kCampos[i] in the comparison further down.
        for (const DefCampo& d : kCampos) antes << texto(QString::fromLatin1(d.dataField));
        // Saves the typed name as the trade name when that is blank. It has to precede the next
        // write, which replaces CONTACTO with the registered name.
        if (texto(QStringLiteral("FANTASIA")).trimmed().isEmpty())
            pone(QStringLiteral("FANTASIA"), texto(QStringLiteral("CONTACTO")));
        pone(QStringLiteral("CONTACTO"), nombre);
        pone(QStringLiteral("CALLE"), calle);
        pone(QStringLiteral("LOCALIDAD"), localidad);
        pone(QStringLiteral("NUMERO_DOCUMENTO"), limpio);
        // An answer without a VAT condition is entered as 3.
        pone(QStringLiteral("IVA"), iva.isEmpty() ? QStringLiteral("3") : iva);
        pone(QStringLiteral("DOCUMENTOTIPO"), ModGlobal::ObtieneTipoDocumentoCuit().trimmed());
        pone(QStringLiteral("PROVINCIA"), ModCuitAFIP::CodProvincia(provincia));
        pone(QStringLiteral("CPOSTAL"), cp.trimmed());
        // Writing a code does not refresh its label, so the three are validated explicitly. IVA
        // goes before DOCUMENTOTIPO because its check writes the type again, and the last call
        // then labels the type that remains.
        CampoValida(Campo(QStringLiteral("PROVINCIA")));
        CampoValida(Campo(QStringLiteral("IVA")));
        CampoValida(Campo(QStringLiteral("DOCUMENTOTIPO")));
        // Only when the agency gave no locality is the postal code used to find one in the table.
        if (!cp.trimmed().isEmpty() && localidad.isEmpty()) CampoValida(Campo(QStringLiteral("CPOSTAL")));
        // Runs after the validations so that values they derived are recorded too. The boxes are
        // read again because setText may have cut a long value, and comparing with the uncut one
        // later would look like an operator's change. The document number is left out: taking data
        // back must not undo the number just typed.
        for (int i = 0; i < antes.size(); ++i) {
            const QString df = QString::fromLatin1(kCampos[i].dataField);
            const QString despues = texto(df);
            if (df != QLatin1String("NUMERO_DOCUMENTO") && despues != antes[i]) m_llenadoAfip.append({df, antes[i], despues});
        }
        // Assigned last, once the fill is complete. Keeping digits only means that adding hyphens
        // to the same number does not count as a change.
        m_cuitAfip = soloDigitos(limpio);
        muestraProceso(QStringLiteral("..."));
    }};
    base::RunSteps(pasos, [](const base::VbError& e, int) {
        // Covers an error thrown during the request, which skips the normal restore. If the cursor
        // was already restored, this call has no effect.
        QApplication::restoreOverrideCursor();
        return base::FromAnswer(ModGlobal::AvisoError(e, {}, QStringLiteral("CMDVALIDACUIT")));
    });
}

// The CUIT no longer is the one looked up: the name, address and codes the tax agency gave for
// the other CUIT are taken back (those the operator has since changed stay), so they are never
// stored with this number.
void FrmCliEventual::descartaDatosAfipAjenos() {
    // Called on every change of the number, so deleting a single digit is enough to take the data
    // back at once; retyping it does not bring them back, and a new look-up is needed.
    if (m_llenadoAfip.isEmpty() || soloDigitos(texto(QStringLiteral("NUMERO_DOCUMENTO"))) == m_cuitAfip) return;
    // Works on a copy with the members already cleared, so the data are taken back once and a
    // nested call would return at the first test.
    const auto llenado = m_llenadoAfip;
    m_llenadoAfip.clear();
    m_cuitAfip.clear();
    for (const auto& [df, antes, despues] : llenado)
        if (texto(df) == despues) pone(df, antes);
    // The restored codes need their labels refreshed, and an emptied code gets "..." again.
    CampoValida(Campo(QStringLiteral("PROVINCIA")));
    CampoValida(Campo(QStringLiteral("IVA")));
    CampoValida(Campo(QStringLiteral("DOCUMENTOTIPO")));
    // An error in a restored code does not belong to the field the operator is in, so it must not
    // hold back the next step.
    m_errorCampo = false;
    muestraProceso(QStringLiteral("Se cambió el CUIT: se quitaron los datos de AFIP del CUIT anterior"));
}

// An empty address means there is nothing to open for this number, and the button does nothing.
void FrmCliEventual::CmdConstancia_Click() {
    const QString url = ModCuitAFIP::UrlConstancia(texto(QStringLiteral("NUMERO_DOCUMENTO")).trimmed());
    if (url.isEmpty()) return;
    if (abreDireccion()) abreDireccion()(QUrl(url));
    else QDesktopServices::openUrl(QUrl(url));
}

} // namespace lookups
