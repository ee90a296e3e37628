/*
 * Runs the dialog that adds one task line to an existing work order, or deletes the lines the
 * order has. The constructor builds one widget for each row of a field table, and the rest of the
 * code finds the widgets by data field name. Keys reach the event filter, which hands them to the
 * toolbar or validates the field on Enter; toolbar actions arrive by name in a single handler.
 * Saving validates the fields in their order and then writes in one transaction that reads the
 * order again. HayError carries the result of the last check between methods, while Grabando and
 * Borrando tell validation and storage which operation is running.
 */
#include "workorders/frmTareaAdd.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include "workorders/ABM_Varios.h"
#include "workorders/BarraAcciones.h"
#include "workorders/ImportesOrden.h"
#include "workorders/Ordenes.h"

#include "app/Aspecto.h"
#include "app/MenuExes.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModFechas.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/BusquedaCodigo.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/AccionVentana.h"
#include "ui/UbicarBusquedaCodigo.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }

const QString kAviso = QStringLiteral("Aviso al operador...");

// One editable field of the window. The constructor copies these values into dynamic properties of
// the widget, and the other methods read them from there and not from this table.
struct DefCampo {
    // The name Campo and CampoValida know the field by; it is compared without regard to case.
    const char* dataField;
    // For a coded field, the table its code is looked up in; "fecha" in either case marks a date.
    // An empty tag means that the field has neither a lookup nor a related name.
    const char* tag;
    int largo; // 0: no limit
};
// The order of the rows matters. A row's position is the field's index in txtFields, DetalleOn
// addresses index 0 directly, and Datosvalidos validates from top to bottom, so SUCURSAL and
// NUMERO are padded with zeros before LETRA makes the order be looked up.
const DefCampo kCampos[] = {
    {"SUCURSAL", "comprobantes", 0},
    {"NUMERO", "comprobantes", 0},
    {"LETRA", "comprobantes", 1},
    {"IDCOMPLEMENTO", "comprobantes", 0},
    {"FECHA", "fecha", 10},
    {"CUENTA", "", 0},
    {"MATRICULA", "", 0},
    {"IDTecnico", "v_ta_tecnicos", 0},
    {"IdTarea", "v_ta_tareas", 0},
    {"Descripcion", "", 100},
    {"TiempoEstimado", "", 5},
    {"Observaciones", "", 0},
    {"FechaRealFin", "FECHA", 10},
};

// Ignoring case is needed here: the table above says "IdTarea" and "IDTecnico" where CampoValida
// asks for "IDTAREA" and "IdTecnico".
bool igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The time typed as h:mm or hh:mm, in minutes (an empty field is no time: 0). -1 for anything else:
// "1,5" or "ab:cd" is no time, and storing what a number reader makes of it would store a time
// nobody typed.
qint64 minutosDe(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return 0;
    // One or two digits of hours and exactly two of minutes, up to 59: "1:5" and "1:75" are both
    // refused, while "99:59" passes.
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2}):([0-5]\\d)$"));
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch()) return -1;
    // "1:30" gives 1 * 60 + 30 = 90.
    return m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong();
}
QString dataField(const QWidget* w) { return w ? w->property("DataField").toString() : QString(); }
QString tag(const QWidget* w) { return w ? w->property("Tag").toString() : QString(); }

// Answers an empty string for a null widget or one of another kind, so a field name that is not
// found reads as empty text.
QString textoDe(const QWidget* w) {
    if (auto* l = qobject_cast<const QLineEdit*>(w)) return l->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
    return QString();
}
// Does nothing for a null widget. A line edit cuts the text at its maximum length, so a task
// description longer than 100 characters is shown, and later stored, cut to 100.
void ponTexto(QWidget* w, const QString& t) {
    if (auto* l = qobject_cast<QLineEdit*>(w)) l->setText(t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(t);
}
// Changes only the Base colour, the background of text entry widgets, on a copy of the widget's
// own palette; the other colours stay as they were.
void fondo(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}
// The word NULL typed as a value stores no value, as the statement builder does.
QVariant textoONulo(const QString& t) {
    // Only the comparison trims and ignores case: " null " becomes a null value, while any other
    // text is returned just as typed, spaces included.
    return t.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QVariant() : QVariant(t);
}

} // namespace

// Returns a reference to one static string, so a caller can assign another program name, and the
// new name then holds for all windows of this class until it is changed again.
QString& frmTareaAdd::ProgramaReporte() {
    static QString programa = QStringLiteral("kv000td");
    return programa;
}

frmTareaAdd::frmTareaAdd(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Insertar Tareas"));
    setObjectName(QStringLiteral("frmTareaAdd"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // At 15 twips to the pixel, 8670 / 15 = 578 and 5745 / 15 = 383.
    setFixedSize(578, 383); // 8670 x 5745 twips

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 0, 6, 6);
    TbarAcciones = new BarraAcciones(this);
    raiz->addWidget(TbarAcciones);
    connect(TbarAcciones, &BarraAcciones::AccionBarra, this, &frmTareaAdd::TbarAcciones_AccionBarra);

    int indice = 0;
    // The widgets are created without a parent and get one when a layout takes them below. The
    // index property is kept equal to the position in txtFields, because both grow together in
    // this loop.
    for (const DefCampo& d : kCampos) {
        QWidget* w = igual(QString::fromLatin1(d.dataField), "Observaciones") ? static_cast<QWidget*>(new QPlainTextEdit)
                                                                              : static_cast<QWidget*>(new QLineEdit);
        w->setObjectName(QStringLiteral("txtFields"));
        w->setProperty("index", indice++);
        w->setProperty("DataField", QString::fromLatin1(d.dataField));
        w->setProperty("Tag", QString::fromLatin1(d.tag));
        if (auto* l = qobject_cast<QLineEdit*>(w); l && d.largo > 0) l->setMaxLength(d.largo);
        // This filter is what brings focus changes and keys of the field to eventFilter; a field
        // without it would have no Enter validation, lookup or colouring.
        w->installEventFilter(this);
        txtFields << w;
    }
    // The description comes from the task table when a code is validated. Read-only blocks typing,
    // not the setText done by the code.
    if (auto* desc = qobject_cast<QLineEdit*>(Campo("Descripcion"))) desc->setReadOnly(true);

    auto etiqueta = [](const QString& t) { return new QLabel(t); };
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(QStringLiteral("..."));
        l->setObjectName(QStringLiteral("lbldesc"));
        l->setProperty("index", i);
        l->setProperty("DataField", i == 0 ? QStringLiteral("IDTecnico") : QStringLiteral("cuenta"));
        // On a label the Tag property is the column to show, and DataField names both the field it
        // follows and the key column. On a field, Tag is the table. VerRelacion and NombreDeCampo
        // join the two: table from the field, column from the label.
        l->setProperty("Tag", i == 0 ? QStringLiteral("nombre") : QStringLiteral("descripcion"));
        l->setStyleSheet(QStringLiteral("color: #000080;"));
        lbldesc << l;
    }

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* g1 = new QGridLayout(Frame1);
    g1->addWidget(etiqueta(QStringLiteral("Orden de Trabajo Nº")), 0, 0);
    auto* numero = new QHBoxLayout;
    numero->addWidget(Campo("SUCURSAL"), 2);
    numero->addWidget(Campo("NUMERO"), 3);
    numero->addWidget(Campo("LETRA"), 1);
    numero->addWidget(Campo("IDCOMPLEMENTO"), 1);
    g1->addLayout(numero, 0, 1);
    g1->addWidget(etiqueta(QStringLiteral("Fecha:")), 0, 2);
    g1->addWidget(Campo("FECHA"), 0, 3);
    g1->addWidget(etiqueta(QStringLiteral("Cliente:")), 1, 0);
    g1->addWidget(Campo("CUENTA"), 1, 1);
    g1->addWidget(lbldesc[1], 1, 2, 1, 2);
    g1->addWidget(etiqueta(QStringLiteral("Matricula")), 2, 0);
    g1->addWidget(Campo("MATRICULA"), 2, 1);
    g1->addWidget(etiqueta(QStringLiteral("Técnico:")), 3, 0);
    g1->addWidget(Campo("IDTecnico"), 3, 1);
    g1->addWidget(lbldesc[0], 3, 2, 1, 2);
    auto* fin = etiqueta(QStringLiteral("Fecha de finalización:"));
    fin->hide();
    // The field is hidden but stays in txtFields, so the loops that clear, enable and validate the
    // fields still visit it. CampoValida has no check of its own for it, and the insert does not
    // store it.
    Campo("FechaRealFin")->hide();
    Chkfinalizada = new QCheckBox(QStringLiteral("&Tarea Finalizada"), Frame1);
    Chkfinalizada->hide();
    g1->setColumnStretch(1, 2);
    g1->setColumnStretch(2, 1);
    raiz->addWidget(Frame1);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* g2 = new QGridLayout(Frame2);
    g2->setHorizontalSpacing(2);
    auto franja = [](const QString& t) {
        auto* l = new QLabel(t);
        l->setStyleSheet(QStringLiteral("background: #C0C0FF; font-weight: bold; padding: 1px 3px;"));
        return l;
    };
    Label3 = franja(QStringLiteral("Código"));
    Label3->setObjectName(QStringLiteral("Label3"));
    g2->addWidget(Label3, 0, 0);
    g2->addWidget(franja(QStringLiteral("Descripción")), 0, 1);
    g2->addWidget(franja(QStringLiteral("Tiempo")), 0, 2);
    g2->addWidget(Campo("IdTarea"), 1, 0);
    g2->addWidget(Campo("Descripcion"), 1, 1);
    g2->addWidget(Campo("TiempoEstimado"), 1, 2);
    Label4 = franja(QStringLiteral("Observaciones"));
    Label4->setObjectName(QStringLiteral("Label4"));
    g2->addWidget(Label4, 2, 0, 1, 3);
    g2->addWidget(Campo("Observaciones"), 3, 0, 1, 3);
    g2->setColumnStretch(0, 1);
    g2->setColumnStretch(1, 6);
    g2->setColumnStretch(2, 1);
    raiz->addWidget(Frame2, 1);

    // A child of the window itself, placed in the window's coordinates over the field it searches
    // for: inside one frame it would be cut off by that frame, out of the operator's sight.
    BusquedaCodigo1 = new inhouse::BusquedaCodigo(this);
    BusquedaCodigo1->setObjectName(QStringLiteral("BusquedaCodigo1"));
    connect(BusquedaCodigo1, &inhouse::BusquedaCodigo::CodigoElegido, this, &frmTareaAdd::CodigoElegido);
    connect(BusquedaCodigo1, &inhouse::BusquedaCodigo::PerdioFoco, BusquedaCodigo1, &QWidget::hide);

    // Comes last because it uses the toolbar, the fields, the labels and the search box, all of
    // which must exist by then.
    Form_Load();
}

frmTareaAdd::~frmTareaAdd() = default;

// Null when no field has that name. The layout code above and DetalleOn use the result without
// testing it, so the names they pass must stay in kCampos.
QWidget* frmTareaAdd::Campo(const QString& df) const {
    const int i = Indice(df);
    return i >= 0 ? txtFields.value(i) : nullptr;
}
int frmTareaAdd::Indice(const QString& df) const { return inhouse::gCampos().IndiceCampo(df, txtFields); }
QString frmTareaAdd::Texto(const QString& df) const { return textoDe(Campo(df)); }
void frmTareaAdd::PonTexto(const QString& df, const QString& t) { ponTexto(Campo(df), t); }

void frmTareaAdd::aviso(const QString& texto) { base::MsgBox(texto, base::vb::Information, kAviso); }

void frmTareaAdd::Form_Load() {
    BusquedaCodigo1->hide();
    // The shared connection is open before this window exists: nothing of the start-up runs again.
    u().ConfiguraFormulario(this, false);
    app::AspectoFormulario(this);
    u().PunteroMouse(0);
    Inicializa();
    if (auto* l = qobject_cast<QLineEdit*>(Campo("SUCURSAL"))) l->setSelection(0, int(l->text().trimmed().size()));
}

void frmTareaAdd::AbrirRecordset(const QString& tabla) {
    // Only the table's first row; the name is this window's own constant.
    auto& db = data::gBaseDatos();
    db.AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM ") + tabla + QStringLiteral(" order by id"), RsTablaActiva,
                      nullptr, ado::adOpenDynamic, ado::adLockOptimistic, -1, true);
}

// Brings the window back to its empty state. It runs on load, after the operator confirms
// CANCELAR, and after a successful save or deletion, so it also wipes the order number: whoever
// needs that number afterwards must have copied it first.
void frmTareaAdd::Inicializa() {
    Borrando = false;
    Modificando = false;
    // This table serves to prepare the fields and to fill the PLANILLA sheet. The lines the window
    // saves go to V_MV_CPTETAREAS instead.
    m_tablaActiva = QStringLiteral("V_MV_DIARIOS");
    AbrirRecordset(m_tablaActiva);
    for (QWidget* w : txtFields) ponTexto(w, QString());
    try {
        inhouse::gCampos().PreparaCampos(txtFields, m_tablaActiva, data::gBaseDatos().Conexion());
    } catch (const base::VbError& e) {
        // A failure here is logged and nothing more: the window still opens, with the limits and
        // tags the constructor gave the fields.
        qCWarning(lcOrdenes) << "campos no preparados:" << e.Description();
    }
    // the workstation's date, through its clock so that it can be fixed
    PonTexto(QStringLiteral("FECHA"), base::Clock::workstationNow().date().toString(QStringLiteral("dd/MM/yyyy")));
    for (QLabel* l : lbldesc) l->clear();
    // Leaves the detail closed until CargaOrden accepts an order.
    DetalleOn(false);
}

// Despite its name, a true argument opens the detail: it enables the fields and toolbar button 2,
// which a false one disables. Buttons 3, 6, 7 and 8 end up disabled either way.
void frmTareaAdd::DetalleOn(bool Off) {
    for (QWidget* w : txtFields) w->setEnabled(Off);
    if (!Off) {
        txtFields[0]->setEnabled(true);
        TbarAcciones->setEstado(1, true);
        TbarAcciones->setEstado(2, false);
    } else {
        TbarAcciones->setEstado(1, true);
        TbarAcciones->setEstado(2, true);
    }
    TbarAcciones->setEstado(3, false);
    TbarAcciones->setEstado(6, false);
    TbarAcciones->setEstado(7, false);
    TbarAcciones->setEstado(8, false);
    // Runs after the general enabling above and overrides it: the fields that identify the order,
    // its client and its plate stay closed in both states.
    for (const char* df : {"CUENTA", "MATRICULA", "SUCURSAL", "NUMERO", "LETRA", "IDCOMPLEMENTO"})
        Campo(QString::fromLatin1(df))->setEnabled(false);
}

// Does the work of the confirm key for one field: validate it, then move on. CodigoElegido and
// ConsultarCampo call it with 13, so a code picked from a list passes the same checks as one typed
// and confirmed with Enter.
void frmTareaAdd::TxtFields_KeyDown(int Index, int KeyCode, int Shift) {
    Q_UNUSED(Shift);
    QWidget* campo = txtFields.value(Index);
    if (!campo) return;
    if (!inhouse::gCampos().EsTeclaConfirma(KeyCode)) return;
    CampoValida(campo);
    // On an error the focus is not moved, so the operator stays with the field the message was
    // about.
    if (HayError) return;
    // The observations box is validated but not left, since Enter has to keep making new lines
    // there.
    if (!igual(dataField(campo), "Observaciones")) {
        campo->setFocus();
        inhouse::gCampos().SiguienteCampo(KeyCode);
    }
}

// Reads the order named by the number fields, refuses it if it is absent, finished or annulled,
// and shows its plate and client. It reports through HayError and a message; the widget argument
// is not used.
void frmTareaAdd::CargaOrden(QWidget*) {
    // The key is the branch in four digits, the number in eight and the letter: 1, 25 and A make
    // "000100000025A". GrabaTarea builds it the same way, and the two must stay alike or the save
    // would look for another order than the one checked.
    const QString ot = base::Format(base::Val(Texto("SUCURSAL")), QStringLiteral("0000")) +
                       base::Format(base::Val(Texto("NUMERO")), QStringLiteral("00000000")) + Texto("LETRA").trimmed();
    const QString comp = QString::number(qint64(base::Val(Texto("IDCOMPLEMENTO")))).trimmed();
    const QString condicion = QStringLiteral(" IDCOMPROBANTE = ") + data::LiteralTexto(ot) +
                              QStringLiteral(" AND IDCOMPLEMENTO = ") + comp + QStringLiteral(" AND TC IN (") +
                              data::LiteralTexto(inhouse::FormasCodigo(QStringLiteral("OT"))[0].toString()) +
                              QStringLiteral(", ") +
                              data::LiteralTexto(inhouse::FormasCodigo(QStringLiteral("OT"))[1].toString()) +
                              QLatin1Char(')');
    auto& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    if (!db.ExisteEnTabla(QStringLiteral("V_MV_CPTE"), ot, QStringLiteral("IDCOMPROBANTE"), &rs, 8, condicion, true)) {
        // The client data of an order shown earlier must not remain beside a number that does not
        // exist.
        PonTexto(QStringLiteral("MATRICULA"), QString());
        PonTexto(QStringLiteral("CUENTA"), QString());
        lbldesc[1]->setText(QStringLiteral("..."));
        HayError = true;
        aviso(QStringLiteral("La Orden de Trabajo informada no existe!!!"));
        return;
    }
    auto valor = [&](const char* c) { return rs->Fields().Item(QString::fromLatin1(c)).Value(); };
    auto verdadero = [](const QVariant& v) {
        // A null or empty flag counts as false, so an order whose flags were never filled in is
        // accepted.
        return !base::IsNullOrEmpty(v) && ModGlobal::ValorLogico(u().ValorCampo(v).trimmed(), false);
    };
    // Finished is tested before annulled, here as in GrabaTarea, so an order that is both gets the
    // same message in the two places.
    if (verdadero(valor("finalizada"))) {
        HayError = true;
        aviso(QStringLiteral("La Orden de Trabajo informada fue finalizada, no se pueden cargar datos"));
        db.CierraRecordset(rs);
        return;
    }
    if (verdadero(valor("anulada"))) {
        HayError = true;
        aviso(QStringLiteral("La Orden de Trabajo informada fue anulada previamente!!!"));
        db.CierraRecordset(rs);
        return;
    }
    PonTexto(QStringLiteral("MATRICULA"), u().ValorCampo(valor("Matricula")).trimmed());
    PonTexto(QStringLiteral("CUENTA"), u().ValorCampo(valor("Cuenta")).trimmed());
    // The client's name can only come from here: the CUENTA field has no tag, so VerRelacion and
    // NombreDeCampo pass over its label.
    lbldesc[1]->setText(u().ValorCampo(valor("Nombre")).trimmed());
    db.CierraRecordset(rs);
    // During a save the detail is already open, and the state of the fields and buttons is left
    // alone.
    if (!Grabando) DetalleOn(true);
}

// Checks one field by its data field name and leaves the answer in HayError, which it clears
// first, so the flag speaks only of the latest call. It can also rewrite what it checks: a branch
// typed as 3 becomes "0003", and a task code fills in other fields.
void frmTareaAdd::CampoValida(QWidget* campo) {
    HayError = false;
    const QString df = dataField(campo);
    const QString v = textoDe(campo).trimmed();
    auto& db = data::gBaseDatos();
    if (igual(df, "Fecha")) {
        if (v.isEmpty()) {
            HayError = true;
            aviso(QStringLiteral("Debe informar la Fecha!"));
        } else if (!base::IsDate(v)) {
            HayError = true;
            aviso(QStringLiteral("la Fecha no es válida!"));
        }
    } else if (igual(df, "SUCURSAL")) {
        if (v.isEmpty()) {
            HayError = true;
            aviso(QStringLiteral("Debe Informar el Campo sucursal"));
        } else {
            ponTexto(campo, base::Format(base::Val(v), QStringLiteral("0000")));
        }
    } else if (igual(df, "NUMERO")) {
        if (v.isEmpty()) {
            HayError = true;
            aviso(QStringLiteral("Debe Informar el Campo Numero"));
        } else {
            ponTexto(campo, base::Format(base::Val(v), QStringLiteral("00000000")));
        }
    } else if (igual(df, "LETRA")) {
        // The letter closes the order number, so this is the point where the whole order is
        // checked. That also makes each validation before a save read the order again.
        CargaOrden(campo);
        if (HayError) return;
    } else if (igual(df, "IDTAREA")) {
        if (v.isEmpty()) {
            PonTexto(QStringLiteral("Descripcion"), QString());
            PonTexto(QStringLiteral("TiempoEstimado"), QString());
            PonTexto(QStringLiteral("Observaciones"), QString());
        } else {
            std::shared_ptr<ado::Recordset> rs;
            if (!db.ExisteEnTabla(QStringLiteral("V_TA_TAREAS"), v, QStringLiteral("IDTAREA"), &rs, 8, QString(), true)) {
                // A save refused for the code keeps what was typed, so that only the code needs
                // mending.
                if (!Grabando) {
                    PonTexto(QStringLiteral("Descripcion"), QString());
                    PonTexto(QStringLiteral("TiempoEstimado"), QString());
                    PonTexto(QStringLiteral("Observaciones"), QString());
                }
                HayError = true;
                aviso(QStringLiteral("El Código Informado no es correcto"));
            } else {
                // Outside a save the code brings its description and observations from the task
                // table. While saving it must not, or the observations the operator has edited
                // would be replaced by the table's text. The time is not brought from the table in
                // either case.
                if (!Grabando) {
                    PonTexto(QStringLiteral("Descripcion"),
                             u().ValorCampo(rs->Fields().Item(QStringLiteral("Descripcion")).Value()).trimmed());
                    PonTexto(QStringLiteral("Observaciones"),
                             u().ValorCampo(rs->Fields().Item(QStringLiteral("descripcionadicional")).Value()).trimmed());
                }
                db.CierraRecordset(rs);
            }
        }
    } else if (igual(df, "TiempoEstimado")) {
        // An empty time passes, because minutosDe gives 0 for it; only text that is no time gives
        // -1.
        if (minutosDe(v) < 0) {
            HayError = true;
            aviso(QStringLiteral("El tiempo informado no es válido: ") + v +
                  QStringLiteral("\r\nIngréselo en horas y minutos (hh:mm)."));
        }
    } else if (igual(df, "IdTecnico")) {
        // The technician is mandatory: an empty code is refused without going to the database.
        if (v.isEmpty() || !db.ExisteEnTabla(QStringLiteral("V_TA_TECNICOS"), v, QStringLiteral("IdTecnico"))) {
            HayError = true;
            aviso(QStringLiteral("El Técnico informado no es válido!!!"));
        }
    }
    // Names are looked up only for a tagged field that passed its own check, so one bad code does
    // not produce two messages.
    if (!HayError && !tag(campo).isEmpty()) VerRelacion(campo);
}

// Stops at the first field that fails, so the operator gets one message at a time and HayError
// still belongs to that field when the loop ends.
bool frmTareaAdd::Datosvalidos() {
    HayError = false;
    for (QWidget* w : txtFields) {
        CampoValida(w);
        if (HayError) break;
    }
    return !HayError;
}

// Refreshes the names beside the codes, matching each label with the tagged field of the same data
// field name. All the labels are gone through, whichever field was validated; a null argument
// would make a missing name an error for any field.
void frmTareaAdd::VerRelacion(QWidget* validado) {
    auto& db = data::gBaseDatos();
    for (QLabel* l : lbldesc) {
        for (QWidget* w : txtFields) {
            const QString df = dataField(w), t = tag(w);
            // Fields without a table to look in are skipped, and so are dates, whose tag is a mark
            // and not a table name.
            if (df.isEmpty() || t.isEmpty() || igual(t, "FECHA")) continue;
            if (df.trimmed().compare(l->property("DataField").toString().trimmed(), Qt::CaseInsensitive) != 0) continue;
            const QString texto = textoDe(w).trimmed();
            // An empty code is no error at this point; whether the field may be empty is decided
            // in CampoValida.
            if (texto.isEmpty()) {
                l->setText(QStringLiteral("..."));
                continue;
            }
            QString clave = l->property("DataField").toString();
            if (igual(clave, "CUENTAPROVEEDOR")) clave = QStringLiteral("CODIGO");
            const QString r =
                u().ValorCampo(db.DatosTabla(t, texto, l->property("Tag").toString(), clave, 8, QString(), true, false));
            l->setText(r);
            // A code of another field is told when that field is validated, with its own message.
            if (r.isEmpty() && (!validado || validado == w)) {
                HayError = true;
                aviso(QStringLiteral("Codigo Inexistente, Tabla ") + t);
                if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
            }
        }
    }
}

// The silent counterpart of VerRelacion, run when a field loses the focus. It shows the name of a
// code typed without Enter, and neither sets HayError nor shows a message, so the operator can
// leave a field with a wrong code in it.
void frmTareaAdd::NombreDeCampo(QWidget* campo) {
    const QString df = dataField(campo), t = tag(campo);
    if (df.isEmpty() || t.isEmpty() || igual(t, "FECHA")) return;
    for (QLabel* l : lbldesc) {
        if (df.trimmed().compare(l->property("DataField").toString().trimmed(), Qt::CaseInsensitive) != 0) continue;
        const QString texto = textoDe(campo).trimmed();
        QString clave = l->property("DataField").toString();
        if (igual(clave, "CUENTAPROVEEDOR")) clave = QStringLiteral("CODIGO");
        QString nombre;
        try {
            // With no code the table is not read and the label falls back to "...".
            if (!texto.isEmpty())
                nombre = u().ValorCampo(data::gBaseDatos().DatosTabla(t, texto, l->property("Tag").toString(), clave, 8,
                                                                      QString(), true, true));
        } catch (const base::VbError&) {
            continue; // a failed read leaves the label as it was
        }
        l->setText(nombre.isEmpty() ? QStringLiteral("...") : nombre);
    }
}

// Offers the lookup that suits the active field: a calendar for dates, a code list for technicians
// and tasks. It works on ControlActivo, which stays set when the focus goes to the toolbar.
void frmTareaAdd::ConsultarCampo() {
    if (!ControlActivo) return;
    // If the search box is open, its current code is taken into the field before the full lookup
    // starts.
    if (BusquedaCodigo1->isVisible()) {
        ponTexto(ControlActivo, BusquedaCodigo1->Codigo());
        BusquedaCodigo1->hide();
    }
    const QString t = tag(ControlActivo).trimmed();
    if (t.isEmpty()) return;
    QString elegido;
    if (igual(t, "FECHA")) {
        QString fecha = textoDe(ControlActivo);
        if (u().PideFecha(fecha)) ponTexto(ControlActivo, fecha);
        // A chosen date is only written into the field; it is validated on Enter or on saving.
        return;
    }
    if (igual(t, "V_TA_TECNICOS") || igual(t, "V_TA_TAREAS")) {
        auto& cc = inhouse::gConsultaCodigos();
        const bool tecnicos = igual(t, "V_TA_TECNICOS");
        cc.CampoClave = tecnicos ? QStringLiteral("IDTECNICO") : QStringLiteral("IDTAREA");
        inhouse::ConsultaCodigos::Pedido pedido;
        pedido.Sentencia = tecnicos ? QStringLiteral("SELECT IdTecnico, Nombre FROM V_TA_TECNICOS")
                                    : QStringLiteral("SELECT IDTAREA, Descripcion FROM V_TA_TAREAS");
        pedido.Consulta = tecnicos ? QStringLiteral("V_TA_TECNICOS") : QStringLiteral("V_TA_TAREAS");
        try {
            cc.MuestraConsulta(pedido);
        } catch (const base::VbError& e) {
            u().AvisoErrorComun(e, QVariant(), QStringLiteral("TbarAcciones_Click"));
            return;
        }
        elegido = cc.CodigoSeleccionado().trimmed();
        if (!elegido.isEmpty()) ponTexto(ControlActivo, elegido);
    }
    // The order number fields are never enabled here: the order comes from the caller.
    const int i = txtFields.indexOf(ControlActivo);
    // Leaving the list without a choice gives an empty code, and then the field keeps its text and
    // nothing is validated.
    if (!elegido.isEmpty() && i >= 0) TxtFields_KeyDown(i, 13, 0);
}

// Puts the code chosen in the search box into the field that last had the focus, and confirms it
// as Enter would. The box is hidden even when the code is then refused.
void frmTareaAdd::CodigoElegido() {
    QWidget* w = txtFields.value(IndiceActivo);
    if (w) {
        ponTexto(w, BusquedaCodigo1->Codigo().trimmed());
        w->setFocus();
        TxtFields_KeyDown(IndiceActivo, 13, 0);
    }
    BusquedaCodigo1->hide();
}

void frmTareaAdd::TbarAcciones_AccionBarra(const QString& AccionDada) {
    // The names are compared in capitals, so the toolbar may send them in any case. A name not
    // listed below does nothing.
    const QString Accion = AccionDada.toUpper();
    if (Accion == QLatin1String("NUEVO")) {
        Borrando = false;
        Modificando = false;
    } else if (Accion == QLatin1String("BORRAR")) {
        // One deletion at a time, and none for a window already closed (a second press queued
        // behind the first): it asks nothing and deletes nothing.
        ui::AccionVentana accion(this);
        if (!accion) return;
        // Both questions have No as their default button, so Enter pressed twice by reflex deletes
        // nothing.
        if (base::MsgBox(QStringLiteral("Confirma la baja de la totalidad de los registros?"),
                         base::vb::YesNo | base::vb::Exclamation | base::vb::DefaultButton2,
                         QStringLiteral("Atención!")) != base::vb::Yes)
            return;
        if (base::MsgBox(QStringLiteral("¿Está seguro de eliminar todas las tareas asignadas a está orden de trabajo?"),
                         base::vb::YesNo | base::vb::Exclamation | base::vb::DefaultButton2,
                         QStringLiteral("ATENCIÓN")) != base::vb::Yes)
            return;
        // Turns GrabaTarea into a deletion. Datosvalidos is not called for it, since only the
        // order number is needed and an unfinished task line must not block the deletion.
        Borrando = true;
        GrabaTarea();
        Borrando = false;
    } else if (Accion == QLatin1String("GRABAR")) {
        // A second F2 queued behind the first reaches the window after the first stored the line
        // and hid it: it stores nothing.
        ui::AccionVentana accion(this);
        if (!accion) return;
        // Has to be set before Datosvalidos, because the validation reads it to leave the typed
        // texts and the state of the window alone.
        Grabando = true;
        if (Datosvalidos()) GrabaTarea();
        Grabando = false;
    } else if (Accion == QLatin1String("PLANILLA")) {
        // A read-only sheet of the worked-hours table, read a page at a time.
        inhouse::ListaPaginada lista(
            [](const QString& sql, const QVariantList& valores) { return data::gBaseDatos().AbreRecordset(sql, valores); },
            QStringLiteral("SELECT * FROM ") + m_tablaActiva, {});
        try {
            lista.Abre();
            inhouse::FrmConsultaCodigos hoja(lista, windowTitle(), this);
            hoja.exec();
        } catch (const base::VbError& e) {
            u().AvisoErrorComun(e, QVariant(), QStringLiteral("TbarAcciones_Click"));
        }
    } else if (Accion == QLatin1String("CONSULTAR")) {
        ConsultarCampo();
    } else if (Accion == QLatin1String("REPORTE")) {
        QString extra;
        app::MenuExes(QStringLiteral("shell:") + ProgramaReporte(), extra);
    } else if (Accion == QLatin1String("CERRAR")) {
        u().PunteroMouse(0);
        hide();
        // For a modal window done() also ends its event loop and gives the caller Rejected; a
        // modeless one is only hidden.
        if (isModal()) done(QDialog::Rejected);
    } else if (Accion == QLatin1String("CANCELAR")) {
        if (base::MsgBox(QStringLiteral("¿Realmente desea abandonar la carga de datos?"),
                         base::vb::YesNo | base::vb::Question | base::vb::DefaultButton2,
                         QStringLiteral("Aviso al Operador")) == base::vb::Yes)
            Inicializa();
    }
}

// Stores the new line, or deletes the order's lines when Borrando is set. An insert needs
// Datosvalidos to have passed just before: the date is converted and the minutes are stored here
// without being checked again. On refusal or failure the window stays open with its contents.
void frmTareaAdd::GrabaTarea() {
    // Copied into locals at the start because Inicializa empties the fields before the method
    // ends.
    const QString ot = base::Format(base::Val(Texto("SUCURSAL")), QStringLiteral("0000")) +
                       base::Format(base::Val(Texto("NUMERO")), QStringLiteral("00000000")) + Texto("LETRA").trimmed();
    const qint64 comp = qint64(base::Val(Texto("IDCOMPLEMENTO")));
    QString falla;
    try {
        ado::Transaction tx(data::gBaseDatos().Conexion());
        if (Borrando) {
            // The lines of an invoiced order are the invoice's record: they stay.
            auto facturada = ordenes::Lee(
                QStringLiteral(
                    "SELECT TOP 1 ID FROM V_MV_CPTETAREAS WITH (UPDLOCK, HOLDLOCK) WHERE TC IN ('OT', '  OT') AND IDCOMPROBANTE = ? "
                    "AND IDCOMPLEMENTO = ? AND LTRIM(RTRIM(ISNULL(nrofactura, ''))) <> ''"),
                {ot, comp});
            // The first query looks for a line of this order and complement with an invoice
            // number. Only if it finds none is the applications table asked, and there the order
            // number alone counts, without the complement.
            if (!facturada || facturada->Eof())
                facturada = ordenes::Lee(QStringLiteral("SELECT TOP 1 ID FROM MV_APLICACION WHERE TCO_ORIGEN IN ('OT', '  OT') AND "
                                                        "IDCOMPROBANTE_ORIGEN = ?"),
                                         {ot});
            if (facturada && !facturada->Eof()) {
                // The rollback comes before the message, so no lock is held while the box waits
                // for the operator.
                tx.rollback();
                aviso(QStringLiteral("La Orden de Trabajo informada fue facturada, no se pueden borrar sus tareas"));
                return;
            }
            ordenes::Ejecuta(
                QStringLiteral("DELETE FROM V_MV_CPTETAREAS WHERE TC IN ('OT', '  OT') AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?"),
                {ot, comp});
        } else {
            // The order was checked when the window opened and by the validation: another
            // workstation may have finished, annulled or deleted it since. It is read again here,
            // held until the line is stored.
            auto orden = ordenes::Lee(QStringLiteral("SELECT ANULADA, FINALIZADA FROM V_MV_CPTE WITH (UPDLOCK, HOLDLOCK) "
                                                     "WHERE TC IN ('OT', '  OT') AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?"),
                                      {ot, comp});
            QString rechazo;
            // Uses orden without testing it, so it may be called only after the null and Eof test,
            // which comes first in the chain below.
            const auto verdadero = [&](const char* c) {
                const QVariant v = orden->Fields().Item(QString::fromLatin1(c)).Value();
                return !base::IsNullOrEmpty(v) && ModGlobal::ValorLogico(u().ValorCampo(v).trimmed(), false);
            };
            if (!orden || orden->Eof())
                rechazo = QStringLiteral("La Orden de Trabajo informada no existe!!!");
            else if (verdadero("FINALIZADA"))
                rechazo = QStringLiteral("La Orden de Trabajo informada fue finalizada, no se pueden cargar datos");
            else if (verdadero("ANULADA"))
                rechazo = QStringLiteral("La Orden de Trabajo informada fue anulada previamente!!!");
            if (!rechazo.isEmpty()) {
                // Nothing stored; the window stays open with what was typed.
                tx.rollback();
                HayError = true;
                aviso(rechazo);
                return;
            }
            // The line takes the order's next sequence, claimed under the lock held above, and the
            // date the window validated as its planned start: the task lists select lines by that
            // date and a line's state movements by its sequence.
            auto ultima = ordenes::Lee(QStringLiteral("SELECT MAX(SECUENCIA) AS ULTIMA FROM V_MV_CPTETAREAS WITH (UPDLOCK, "
                                                      "HOLDLOCK) WHERE TC IN ('OT', '  OT') AND IDCOMPROBANTE = ?"),
                                       {ot});
            // The highest sequence is taken over the whole order, not just this complement, so
            // complements do not repeat numbers: after 7 comes 8. For an order without lines MAX
            // still gives a row, holding NULL, and the first number depends on that NULL being
            // read as 0.
            const qint64 secuencia =
                (ultima && !ultima->Eof()
                     ? qint64(base::Val(u().ValorCampo(ultima->Fields().Item(QStringLiteral("ULTIMA")).Value())))
                     : 0) +
                1;
            // Midnight of the chosen day, so the stored value carries no time of day.
            const QVariant fecha = QVariant(QDateTime(base::CDate(Texto("FECHA").trimmed()).date(), QTime(0, 0)));
            // The time typed as "HH:MM" is stored as minutes, the unit the finishing copies. The
            // window chooses no priority: the line gets the one the task panel gives a line saved
            // without one, so the task lists (which always filter by priority) show it.
            ordenes::Ejecuta(
                QStringLiteral(
                    "INSERT INTO V_MV_CPTETAREAS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDTAREA,DESCRIPCION,HORAS,"
                    "DESCRIPCIONADICIONAL,IDTECNICO,USUARIO,FECHAESTINICIO,SECUENCIA,PRIORIDAD) VALUES "
                    "(?,?,?,?,?,?,?,?,?,?,?,?)"),
                {QStringLiteral("OT"), ot, comp, u().CodigoFijo(Texto("IdTarea"), 4), textoONulo(Texto("Descripcion")),
                 minutosDe(Texto("TiempoEstimado")), textoONulo(Texto("Observaciones")),
                 u().CodigoFijo(Texto("IDTecnico"), 4), data::sesion().gUsuarioSistema, fecha, secuencia,
                 ordenes::PrioridadDeLinea(0)});
        }
        // The order's amounts follow the lines it is left with, in the same transaction.
        ordenes::RecalculaImportesOT(ot, QString(), Borrando);
        // Until this point an exception skips the commit, so the line and the recalculated amounts
        // are confirmed together.
        tx.commit();
    } catch (const ordenes::FalloSql& e) {
        falla = e.descripcion;
    } catch (const base::VbError& e) {
        const auto errores = data::gBaseDatos().ErroresConexion();
        // The first error the connection itself reports is preferred; the exception's own text
        // serves when the connection has none.
        falla = errores.isEmpty() ? e.Description() : errores.first().Description;
    }
    // The message is shown here and not in the handlers, once tx has gone out of scope. The fields
    // are not cleared, so the operator can correct them and save again.
    if (!falla.isEmpty()) {
        HayError = true;
        base::MsgBox(falla);
        return;
    }
    // Reached only after the commit, so whoever reads the order again on these notices finds the
    // new state.
    HayError = false;
    // The order's lines changed (one added, or all of them deleted).
    base::Avisos::Publica(data::cambio::Orden, ot);
    base::Avisos::Publica(data::cambio::Tarea);
    // Clears the window before hiding it, so that a line already stored does not reappear if the
    // same window is shown again.
    Inicializa();
    hide();
    if (isModal()) done(QDialog::Accepted);
}

// Answers whether the key was used up. While the search box is open, keys other than F5 are
// refused here, so toolbar shortcuts do not act behind it; F5 first copies the box's code into the
// active field and then goes on to the toolbar.
bool frmTareaAdd::Form_KeyDown(int tecla) {
    if (BusquedaCodigo1->isVisible()) {
        if (tecla != Qt::Key_F5) return false;
        if (QWidget* w = txtFields.value(IndiceActivo)) ponTexto(w, BusquedaCodigo1->Codigo());
    }
    return TbarAcciones->ProcesaTecla(tecla);
}

void frmTareaAdd::keyPressEvent(QKeyEvent* e) {
    if (Form_KeyDown(e->key())) return;
    if (e->key() == Qt::Key_Escape) return; // Esc leaves through Cerrar only
    QDialog::keyPressEvent(e);
}

// Watches the entry fields, where returning true keeps the event from the widget. Objects that are
// not in txtFields go straight to the base class.
bool frmTareaAdd::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    const int indice = txtFields.indexOf(w);
    if (indice < 0) return QDialog::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::FocusIn: {
        // IndiceActivo and ControlActivo keep the last field entered. They are not cleared when
        // the focus leaves, which is how the search box and the toolbar still know the field they
        // serve.
        IndiceActivo = indice;
        if (TbarAcciones->Estado(5))
            if (auto* l = qobject_cast<QLineEdit*>(w)) l->setSelection(0, int(l->text().trimmed().size()));
        ControlActivo = w;
        // Button 5 follows the field: enabled when it has a tag, disabled when it has none.
        TbarAcciones->setEstado(5, !tag(w).isEmpty());
        fondo(w, QColor(Qt::cyan));
        break;
    }
    case QEvent::FocusOut:
        fondo(w, QColor(Qt::white));
        NombreDeCampo(w);
        break;
    case QEvent::MouseButtonPress: ControlActivo = w; break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // The toolbar sees the key before the field does, so its shortcuts work while the operator
        // is typing.
        if (Form_KeyDown(k->key())) return true;
        const int codigo = ui::CodigoTeclaVB(k);
        if (codigo == 13) {
            TxtFields_KeyDown(indice, 13, 0);
            // Enter in the observations box still makes a new line.
            return !igual(dataField(w), "Observaciones");
        }
        // Typed characters filtered by the field's tag (dates, times).
        if (!igual(dataField(w), "Observaciones") && !k->text().isEmpty() && k->text().at(0).isPrint()) {
            // Only single printable characters get here, so editing keys such as Backspace and the
            // arrows are not filtered. A code that comes back as 0 means that the character is not
            // allowed, and the key is dropped.
            int c = k->text().at(0).unicode();
            inhouse::gCampos().FiltraTecla(w, c);
            if (c == 0) return true;
            // "01" becomes "01:00" with the minutes selected: the ":" typed next is already there.
            if (c == ':' && igual(dataField(w), "TiempoEstimado") && inhouse::CamposFormulario::SobraSeparadorHora(w))
                return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (igual(dataField(w), "TiempoEstimado")) {
            auto* l = qobject_cast<QLineEdit*>(w);
            const QString t = u().QuitaTextos(l->text().trimmed(), QStringLiteral(":"));
            // Completes the time once two digits stand without a colon. A time typed as "1:30" is
            // left alone: at "1:3" there are two digits, but the colon is already there.
            if (t.size() == 2 && !l->text().contains(QLatin1Char(':'))) {
                l->setText(t + QStringLiteral(":00"));
                // Selects the two characters after the colon, so typing 30 over "01:00" gives
                // "01:30", stored as 90 minutes.
                l->setSelection(3, 2);
            }
        }
        if (auto* l = qobject_cast<QLineEdit*>(w)) {
            // The connection is handed over again on each key release, so the search box works
            // with the one in use at that moment. The observations box is no line edit and gets no
            // search.
            BusquedaCodigo1->setConnectionString(data::gBaseDatos().gConnString);
            BusquedaCodigo1->setConexion(data::gBaseDatos().Conexion());
            ui::UbicarBusquedaCodigo(BusquedaCodigo1, l, ui::CodigoTeclaVB(k), QStringLiteral("0"));
        }
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(o, e);
}
