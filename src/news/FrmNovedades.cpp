/*
 * Builds and runs a non-modal editor for one record, with a maintenance unit's block, a state list
 * and a stopwatch. The widgets hold the data: Registro() gathers them into a Novedad, while
 * CargarNovedad, muestraUnidad and ponValores spread stored values over them. m_cargados keeps the
 * values last loaded, and comparing it with valores() tells the operator's edits from what was
 * merely shown; that decides what a save writes and what a refresh may replace. Code that loads
 * fields therefore has to renew this baseline afterwards. An ID of "0" means the window holds a
 * record not stored yet.
 */
#include "news/FrmNovedades.h"
#include "ui/ValidadorImporte.h"
#include "data/Configuracion.h"
#include "accounts/Alertas.h"
#include "base/Avisos.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "data/Cambios.h"
#include "data/DB_Dll.h"
#include "news/Consultas.h"
#include "news/Iconos.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/AccionVentana.h"
#include "ui/Iconos.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTextDocument>
#include <QVBoxLayout>

namespace news {

namespace {

const QString kAtencion = QStringLiteral("Atención");

// One bound text field. indice is its slot in txtFields, campo the name Campo() finds it by, tag
// the text ConsultarCampo chooses a lookup by, and largo the maximum length, where 0 sets no limit
// and no minimum width.
struct DefCampo {
    int indice;
    const char* campo;
    const char* tag;
    int largo;
};
// The widgets are created in this order, which Qt takes as the default tab order, so moving a row
// moves the field in the keyboard path. Each index from 0 to 18 appears once; a repeated one would
// overwrite a slot of txtFields and a skipped one would leave its slot unfilled.
const DefCampo kCampos[] = {
    {0, "Fecha", "fecha", 10},
    {4, "Hora", "", 10},
    {6, "Numero", "", 15},
    {1, "Cuenta", "Cuentas", 15},
    {2, "IdTarea", "Tareas", 4},
    {3, "Detalle", "", 0},
    {15, "CodigoMant", "Mantenimiento", 25},
    {14, "FhUltimoMantenimiento", "FECHA", 10},
    {10, "HsActuales", "", 15},
    {11, "HsMantenimiento", "", 15},
    {12, "HsSemanales", "", 15},
    {13, "FhProximoMantenimiento", "FECHA", 10},
    {17, "FhUltimoMantenimientoEsp", "FECHA", 10},
    {16, "HsMantenimientoEsp", "", 15},
    {18, "FhProximoMantenimientoEsp", "FECHA", 10},
    {5, "CodigoEstado", "V_TA_STATUS", 4},
    {8, "ConceptoNuevo", "", 150},
    {7, "FechaNueva", "fecha", 10},
    {9, "HoraNueva", "FMTHORA", 5},
};

bool igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QLabel* titulo(const QString& texto, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    l->setStyleSheet(QStringLiteral("QLabel { background: #1f4e9c; color: white; font-weight: bold; padding: 2px; }"));
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return l;
}

// A database null and an invalid variant both become an empty string, so callers can trim and show
// the result without testing it first.
QString textoDe(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); }

// The detail above the maintenance block. A block the window showed keeps its room when folded
// (its size policy retains it), and the detail then reaches down over that room: the sizes the
// window is laid out by are the same folded or not, so a fold moves and repaints the detail alone.
class DetalleSobreBloque : public QGridLayout {
public:
    // Only the detail's row stretches, so spare height goes to the text and the block stays at the
    // height it asks for.
    DetalleSobreBloque(QWidget* detalle, QWidget* bloque) : m_detalle(detalle), m_bloque(bloque) {
        addWidget(detalle, 0, 0);
        addWidget(bloque, 1, 0);
        setRowStretch(0, 1);
    }
    void setGeometry(const QRect& r) override {
        QGridLayout::setGeometry(r);
        // The base call has to come first, because it computes the cells cellRect() reports.
        // Joining the rectangles also covers the spacing between the rows: a detail from y 0 to
        // 299 and a cell from 306 to 449 give a detail from 0 to 449.
        if (m_bloque->isHidden() && m_bloque->sizePolicy().retainSizeWhenHidden())
            m_detalle->setGeometry(m_detalle->geometry().united(cellRect(1, 0)));
    }

private:
    // Borrowed pointers: the widgets are deleted through Qt's parent tree, and the layout only
    // places them.
    QWidget* m_detalle;
    QWidget* m_bloque;
};

} // namespace

FrmNovedades::FrmNovedades(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmNovedades"));
    setWindowTitle(QStringLiteral("Novedades"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setModal(false);
    construye();
    // The record shown, or the unit it shows, changed or went away through another command
    // (converted into a task, saved from another editor): the window follows what is stored.
    connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron, this, [this](const base::Cambios& c) {
        // No stored record has the ID "0", so a window holding a new one ignores notices about
        // records. The unit in the block is watched separately, since a new record can show a
        // stored unit.
        const bool registro = ID != QLatin1String("0") && c.Toca(data::cambio::Novedad, ID);
        const bool unidad = !m_unidadMostrada.isEmpty() && c.Toca(data::cambio::Mantenimiento, m_unidadMostrada);
        if (registro || unidad) RepasaNovedad();
    });
}

// A snapshot of the window as field names and texts, in the same shape Valores gives a stored
// record, so that the two can be compared key by key.
base::Cargados::Valores FrmNovedades::valores() const { return Valores(Registro()); }

void FrmNovedades::tomaCargados() {
    // Toma is also called with only some of the fields, as in muestraUnidad. For a complete new
    // baseline the old one is dropped first, so that no value of the previous record lingers in
    // it.
    m_cargados.Suelta();
    m_cargados.Toma(valores());
}

// Works in three stages: read the stored record and unit, deal with a record that is gone, then
// merge the stored values with the edits. Both reads come before the first write to the screen, so
// a failed one returns with the fields and the baseline as they were.
void FrmNovedades::RepasaNovedad() {
    Novedad n;
    // With ID "0" there is nothing to read and existe is false from the start. That is not the
    // same as a record that has gone, so the test further down looks at ID again.
    bool existe = ID != QLatin1String("0");
    Mantenimiento unidad;
    bool hayUnidad = false;
    try {
        if (existe) existe = news::CargarNovedad(ID, n);
        if (!m_unidadMostrada.isEmpty()) hayUnidad = LeeMantenimiento(m_unidadMostrada, unidad);
    } catch (const base::VbError&) {
        return; // not readable now: the window keeps what it shows
    }
    // Taken before any field is cleared, while the edits can still be told from the baseline. Both
    // the choice to clear and the wording of the message depend on it.
    const bool tocada = HayCambiosSinGuardar();
    if (!existe && ID != QLatin1String("0")) {
        // Gone: what the operator typed stays on screen and a save stores it as a new record, never
        // over a record that is no longer there.
        ID = QStringLiteral("0");
        // An untouched window is cleared and given a new baseline, so it does not report changes
        // nobody made. With edits on screen the old baseline stays, and they go on counting as
        // unsaved.
        if (!tocada) {
            LimpiarNovedad();
            tomaCargados();
        }
        base::MsgBox(tocada ? QStringLiteral("La novedad que mostraba la ventana fue convertida en tarea o eliminada. "
                                             "Lo escrito queda en pantalla: si lo graba, se guarda como una novedad nueva.")
                            : QStringLiteral("La novedad que mostraba la ventana fue convertida en tarea o eliminada."),
                     base::vb::Information, kAtencion);
        return;
    }
    // The stored values: the record's (when the window holds one) and those of the unit the block
    // shows (which may be another than the record's, typed by the operator).
    base::Cargados::Valores guardados;
    if (existe) {
        guardados = Valores(n);
        // The unit's fields come out here and go back in below from the unit the block shows. With
        // unit A in the stored record and unit B on screen, keeping A's hours would put them under
        // B's code.
        for (const QString& c : CamposUnidad()) guardados.remove(c);
        // CargarNovedad does not fill these three either. Left in the map, they could replace an
        // appointment the operator is still typing.
        for (const char* c : {"ConceptoNuevo", "FechaNueva", "HoraNueva"}) guardados.remove(QString::fromLatin1(c));
    }
    if (hayUnidad) {
        // The unit is wrapped in an otherwise empty Novedad so that Valores gives its texts the
        // same form as any record's. Only the unit's keys are copied out, because the empty ones
        // would blank the rest of the window.
        Novedad u;
        u.Unidad = unidad;
        const base::Cargados::Valores v = Valores(u);
        for (const QString& c : CamposUnidad()) guardados.insert(c, v.value(c));
    }
    // The operator's edits stay; every value left alone shows what is stored and is what his
    // changes are compared with, so that a save writes back nothing the window only loaded.
    const QSet<QString> propios = m_cargados.Cambiados(valores());
    // propios is worked out before this line rewrites the fields; afterwards the comparison would
    // no longer be with what the operator saw. If he edited Detalle but not Fecha, Detalle keeps
    // his text and Fecha takes the stored one.
    ponValores(m_cargados.Sigue(valores(), guardados));
    // A field the window shows in its own form (an account code checked) is compared as shown.
    const base::Cargados::Valores ahora = valores();
    // The new baseline leaves the edited fields out, so they keep the older value they differ from
    // and still count as changes in the next save. Names are put in upper case for the lookup
    // because that is how propios holds them.
    base::Cargados::Valores mostrados;
    for (auto it = guardados.cbegin(); it != guardados.cend(); ++it)
        if (!propios.contains(it.key().toUpper())) mostrados.insert(it.key(), ahora.value(it.key()));
    m_cargados.Toma(mostrados);
}

// Writes only what is present in v and differs from the screen, so an untouched field keeps its
// cursor and its code is not looked up again. The screen is read once at the start, and each
// comparison is with the state before the first write.
void FrmNovedades::ponValores(const base::Cargados::Valores& v) {
    const base::Cargados::Valores antes = valores();
    const auto cambia = [&](const char* c) { return v.contains(QLatin1String(c)) && v.value(QLatin1String(c)) != antes.value(QLatin1String(c)); };
    for (const char* c : {"Fecha", "Hora", "Numero", "Cuenta", "IdTarea", "Detalle", "CodigoEstado", "CodigoMant", "ConceptoNuevo",
                          "FechaNueva", "HoraNueva"}) {
        if (!cambia(c)) continue;
        PonTexto(QString::fromLatin1(c), v.value(QLatin1String(c)));
        // The names beside the codes follow them.
        if (igual(QString::fromLatin1(c), "Cuenta") || igual(QString::fromLatin1(c), "IdTarea") ||
            igual(QString::fromLatin1(c), "CodigoEstado"))
            ValidarCampo(Campo(QString::fromLatin1(c)));
    }
    for (const QString& c : CamposUnidad())
        if (cambia(c.toLatin1().constData())) PonTexto(c, v.value(c));
    // Comes after the loop over the unit's fields because muestraUnidad rewrites all of them. In
    // the other order, values meant for the previous unit could end up over the new unit's own.
    if (cambia("CodigoMant")) {
        // The record moved to another unit: the block shows that unit's own values.
        CodigoMant = v.value(QStringLiteral("CodigoMant")).trimmed();
        if (!CodigoMant.isEmpty()) muestraUnidad(CodigoMant, false);
    }
    if (cambia("Para")) ponAsignado(v.value(QStringLiteral("Para")));
    // The priority travels as text. One that is not a number converts to 0 and is raised to 1, the
    // first button; 3 checks the third, and 9 is lowered to 4.
    if (cambia("Prioridad")) {
        QRadioButton* op[] = {optPri1, optPri2, optPri3, optPri4};
        op[qBound(1, v.value(QStringLiteral("Prioridad")).toInt(), 4) - 1]->setChecked(true);
    }
    // Muestra takes the three captions together, so one missing from v is filled with what the
    // window showed before. It also resets the stopwatch to idle, with no pause and no banked
    // time.
    if (cambia("Inicio") || cambia("Fin") || cambia("Tiempo")) {
        m_cronometro.Muestra(v.value(QStringLiteral("Inicio"), antes.value(QStringLiteral("Inicio"))),
                             v.value(QStringLiteral("Fin"), antes.value(QStringLiteral("Fin"))),
                             v.value(QStringLiteral("Tiempo"), antes.value(QStringLiteral("Tiempo"))));
        muestraCronometro();
    }
}

void FrmNovedades::ponAsignado(const QString& para) {
    // The match ignores case, so a stored "ADMIN" selects a listed "Admin". An empty name finds
    // the blank first entry that CargarUsuarios puts in.
    int u = cboUsuarios->findText(para, Qt::MatchFixedString);
    if (u < 0 && !para.trimmed().isEmpty()) {
        // A group or a user no longer listed: shown as it is stored, so a save keeps it unless the
        // operator picks another.
        quitaAsignadoOculto();
        // Whatever row an earlier call added has been removed just before, so the list holds at
        // most one such row. Its index is remembered for quitaAsignadoOculto; it is the last row,
        // so adding it shifts no other entry.
        cboUsuarios->addItem(para.trimmed());
        u = cboUsuarios->count() - 1;
        m_asignadoOculto = u;
    }
    if (u >= 0) cboUsuarios->setCurrentIndex(u);
}

// The fields are created first because the layouts and connections further down fetch them by
// name. Nothing here needs the database: the lists and values arrive with Form_Load.
void FrmNovedades::construye() {
    for (const DefCampo& d : kCampos) {
        QWidget* w = nullptr;
        if (d.indice == 3) {
            auto* t = new QPlainTextEdit(this);
            t->setLineWrapMode(QPlainTextEdit::NoWrap);
            w = t;
        } else {
            auto* e = new QLineEdit(this);
            if (d.largo > 0) e->setMaxLength(d.largo);
            w = e;
        }
        // eventFilter recognizes a text field by this shared object name, and ValidarCampo and
        // ConsultarCampo choose their rule by the properties. A field added without them would get
        // neither key handling nor a check.
        w->setObjectName(QStringLiteral("txtFields"));
        w->setProperty("index", d.indice);
        w->setProperty("DataField", QString::fromLatin1(d.campo));
        w->setProperty("Tag", QString::fromLatin1(d.tag));
        w->installEventFilter(this);
        // Room for the maximum length plus two digits, held between 48 and 130 pixels. With digits
        // 7 pixels wide, a length of 10 asks for 84 and gets it, while a length of 25 asks for 189
        // and gets 130.
        if (auto* e = qobject_cast<QLineEdit*>(w); e && d.largo > 0)
            e->setMinimumWidth(qBound(48, e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (d.largo + 2), 130));
        txtFields[size_t(d.indice)] = w;
        // Campo() puts its argument in upper case too, which makes the lookup independent of how a
        // caller writes the name.
        m_porCampo.insert(QString::fromLatin1(d.campo).toUpper(), w);
    }
    // The cast is unchecked, so le may be used only with names listed in kCampos and never with
    // Detalle, the one field that is not a QLineEdit.
    auto le = [this](const char* c) { return static_cast<QLineEdit*>(Campo(QString::fromLatin1(c))); };
    // An account typed over another one: the other's name no longer stands beside it.
    connect(le("Cuenta"), &QLineEdit::textEdited, this, [this] {
        // textEdited fires when the operator types but not on setText, so an account written by
        // the program does not raise the flag and is not checked again when the field is left.
        m_cuentaTipeada = true;
        if (LblCuenta->text() != QLatin1String("...")) {
            LblCuenta->setText(QStringLiteral("..."));
            setWindowTitle(QStringLiteral("Novedades"));
        }
    });
    // Hour counters: a number, never negative; letters are refused as they are typed.
    for (const char* c : {"HsActuales", "HsMantenimiento", "HsSemanales", "HsMantenimientoEsp"})
        le(c)->setValidator(new ui::ValidadorImporte(false, le(c)));
    // The number is shown from UltimoEvento or from the stored record and is not for typing. The
    // hour counters below start locked as well, and disposicionMantenimiento unlocks them when the
    // block opens.
    le("Numero")->setEnabled(false);
    for (const char* c : {"HsActuales", "HsMantenimiento", "HsSemanales"}) le(c)->setEnabled(false);
    le("ConceptoNuevo")->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffe0; }"));

    auto* raiz = new QHBoxLayout(this);
    TBar = new QToolBar(this);
    TBar->setObjectName(QStringLiteral("TBar"));
    TBar->setOrientation(Qt::Vertical);
    TBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const struct {
        const char* clave;
        const char* icono;
        QStyle::StandardPixmap estandar;
        const char* tip;
    } botones[] = {{"Consultar", "edit-find", QStyle::SP_FileDialogContentsView, "[F5] Consultar"},
                   {"Guardar", "document-save", QStyle::SP_DialogSaveButton, "[F2] Guardar"},
                   {"Salir", "application-exit", QStyle::SP_DialogCloseButton, "[Esc] Salir"}};
    for (const auto& b : botones) {
        QAction* a = TBar->addAction(IconoNovedades(QString::fromLatin1(b.icono), b.estandar), QString::fromLatin1(b.clave));
        a->setObjectName(QString::fromLatin1(b.clave));
        a->setToolTip(QString::fromLatin1(b.tip));
        // The lambda keeps its own copy of the key, because the table and the loop variable are
        // gone by the time the button is pressed.
        const QString clave = QString::fromLatin1(b.clave);
        connect(a, &QAction::triggered, this, [this, clave] { TBar_ButtonClick(clave); });
    }
    raiz->addWidget(TBar);

    auto* cuerpo = new QGridLayout;
    raiz->addLayout(cuerpo, 1);
    // Datos generales
    auto* datos = new QGridLayout;
    datos->addWidget(titulo(QStringLiteral("  Datos Generales"), this), 0, 0, 1, 6);
    datos->addWidget(new QLabel(QStringLiteral("Fecha:"), this), 1, 0);
    datos->addWidget(Campo(QStringLiteral("Fecha")), 1, 1);
    datos->addWidget(new QLabel(QStringLiteral("Hora:"), this), 1, 2);
    datos->addWidget(Campo(QStringLiteral("Hora")), 1, 3);
    datos->addWidget(new QLabel(QStringLiteral("Numero:"), this), 1, 4);
    datos->addWidget(Campo(QStringLiteral("Numero")), 1, 5);
    datos->addWidget(new QLabel(QStringLiteral("Cuenta:"), this), 2, 0);
    datos->addWidget(Campo(QStringLiteral("Cuenta")), 2, 1);
    LblCuenta = new QLabel(QStringLiteral("..."), this);
    LblCuenta->setObjectName(QStringLiteral("LblCuenta"));
    datos->addWidget(LblCuenta, 2, 2, 1, 4);
    datos->addWidget(new QLabel(QStringLiteral("Novedad:"), this), 3, 0);
    datos->addWidget(Campo(QStringLiteral("IdTarea")), 3, 1);
    lblTarea = new QLabel(QStringLiteral("..."), this);
    lblTarea->setObjectName(QStringLiteral("lblTarea"));
    datos->addWidget(lblTarea, 3, 2, 1, 4);
    // The names these captions show (a long customer's, after a save) never widen the window: each
    // takes the room the window has and shows as much of the name as fits.
    for (QLabel* l : {LblCuenta, lblTarea}) l->setMinimumWidth(40);
    cuerpo->addLayout(datos, 0, 0);

    // Detalle and the maintenance block below it
    auto* detalle = new QVBoxLayout;
    detalle->addWidget(titulo(QStringLiteral("  Detalle"), this));
    FrmMantenimiento = new QGroupBox(this);
    FrmMantenimiento->setObjectName(QStringLiteral("FrmMantenimiento"));
    // The fields were created as children of the window; adding them to this layout makes them
    // children of the frame, so hiding the frame hides them with it.
    auto* m = new QGridLayout(FrmMantenimiento);
    m->addWidget(new QLabel(QStringLiteral("Mantenimiento de equipo"), this), 0, 0, 1, 2);
    m->addWidget(Campo(QStringLiteral("CodigoMant")), 0, 2, 1, 3);
    const char* etiquetas[] = {"Ultima Visita", "Hs.Actuales", "Hs.Mant", "Hs. Sem"};
    const char* campos[] = {"FhUltimoMantenimiento", "HsActuales", "HsMantenimiento", "HsSemanales"};
    // Caption i stands over field i, so the two arrays must keep the same order. The fifth column
    // belongs to the calculate button and the next visit's date below it.
    for (int i = 0; i < 4; ++i) {
        m->addWidget(new QLabel(QString::fromLatin1(etiquetas[i]), this), 1, i);
        m->addWidget(Campo(QString::fromLatin1(campos[i])), 2, i);
    }
    Campo(QStringLiteral("HsMantenimiento"))->setToolTip(QStringLiteral("Hs. para Mantenimiento"));
    Campo(QStringLiteral("HsSemanales"))->setToolTip(QStringLiteral("Hs. Semanales"));
    CmdCalcularVisita = new QPushButton(QStringLiteral("Calcular Vst"), this);
    CmdCalcularVisita->setObjectName(QStringLiteral("CmdCalcularVisita"));
    CmdCalcularVisita->setToolTip(QStringLiteral("Calcula la Fecha estimada para el proximo mantenimiento"));
    m->addWidget(CmdCalcularVisita, 1, 4);
    m->addWidget(Campo(QStringLiteral("FhProximoMantenimiento")), 2, 4);
    m->addWidget(new QLabel(QStringLiteral("Tipo de Mantenimiento completo"), this), 3, 0, 1, 2);
    m->addWidget(Campo(QStringLiteral("FhUltimoMantenimientoEsp")), 4, 0);
    m->addWidget(Campo(QStringLiteral("HsMantenimientoEsp")), 4, 2);
    Campo(QStringLiteral("HsMantenimientoEsp"))->setToolTip(QStringLiteral("Hs. para Mantenimiento"));
    m->addWidget(Campo(QStringLiteral("FhProximoMantenimientoEsp")), 4, 4);
    // Adding the layout to detalle hands its ownership to Qt. The stretch of 1 gives this item the
    // spare height, the heading above it having none.
    detalle->addLayout(new DetalleSobreBloque(Campo(QStringLiteral("Detalle")), FrmMantenimiento), 1);
    cuerpo->addLayout(detalle, 1, 0, 2, 1);

    // Right column: state, priority, assigned user, stopwatch
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(titulo(QStringLiteral(" ESTADO"), this));
    auto* est = new QHBoxLayout;
    est->addWidget(Campo(QStringLiteral("CodigoEstado")));
    lblEstado = new QLabel(QStringLiteral("..."), this);
    lblEstado->setObjectName(QStringLiteral("lblEstado"));
    lblEstado->setMinimumWidth(40);
    est->addWidget(lblEstado, 1);
    derecha->addLayout(est);
    MSFlexGrid1 = new QTableWidget(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setColumnCount(1);
    MSFlexGrid1->horizontalHeader()->setVisible(false);
    MSFlexGrid1->verticalHeader()->setVisible(false);
    MSFlexGrid1->horizontalHeader()->setStretchLastSection(true);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setMinimumHeight(120);
    // eventFilter turns Enter on a row into the same action as a click.
    MSFlexGrid1->installEventFilter(this);
    derecha->addWidget(MSFlexGrid1, 1);
    derecha->addWidget(titulo(QStringLiteral("  Prioridad"), this));
    auto* pri = new QHBoxLayout;
    // The array holds the addresses of the members, so the loop can store each new button in its
    // member. Button i stands for priority i + 1, and the code that sets or reads the priority
    // relies on that order.
    QRadioButton** opciones[] = {&optPri1, &optPri2, &optPri3, &optPri4};
    const char* textos[] = {"Alta", "Intermedia", "Baja", "Finalizado"};
    for (int i = 0; i < 4; ++i) {
        *opciones[i] = new QRadioButton(QString::fromLatin1(textos[i]), this);
        (*opciones[i])->setObjectName(QStringLiteral("optPri%1").arg(i + 1));
        pri->addWidget(*opciones[i]);
    }
    // The fourth option is not offered, yet it has to exist: a stored priority of 4 checks it and
    // Registro() reads 4 back, so a save leaves it alone. Radio buttons with one parent exclude
    // each other, so checking any of them clears the rest.
    optPri4->setVisible(false);
    optPri2->setChecked(true);
    derecha->addLayout(pri);
    derecha->addWidget(titulo(QStringLiteral("  Asignado a:"), this));
    cboUsuarios = new QComboBox(this);
    cboUsuarios->setObjectName(QStringLiteral("cboUsuarios"));
    derecha->addWidget(cboUsuarios);
    derecha->addWidget(titulo(QStringLiteral("  Timer"), this));
    TbarTimer = new QToolBar(this);
    TbarTimer->setObjectName(QStringLiteral("TbarTimer"));
    const struct {
        const char* clave;
        const char* icono;
        QStyle::StandardPixmap estandar;
        const char* tip;
    } reloj[] = {{"Play", "media-playback-start", QStyle::SP_MediaPlay, "Iniciar"},
                 {"Stop", "media-playback-stop", QStyle::SP_MediaStop, "Terminar"},
                 {"Pausa", "media-playback-pause", QStyle::SP_MediaPause, "Pausa"}};
    TbarTimer->setToolButtonStyle(Qt::ToolButtonIconOnly);
    TbarTimer->setIconSize(QSize(20, 20));
    TbarTimer->setMinimumWidth(3 * 30);
    for (const auto& b : reloj) {
        QAction* a =
            TbarTimer->addAction(IconoNovedades(QString::fromLatin1(b.icono), b.estandar), QString::fromLatin1(b.clave));
        a->setObjectName(QString::fromLatin1(b.clave));
        a->setToolTip(QString::fromLatin1(b.tip));
        const QString clave = QString::fromLatin1(b.clave);
        connect(a, &QAction::triggered, this, [this, clave] { TbarTimer_ButtonClick(clave); });
    }
    auto* tiempos = new QGridLayout;
    tiempos->addWidget(TbarTimer, 0, 0, 2, 1);
    tiempos->addWidget(new QLabel(QStringLiteral("Inicio:"), this), 0, 1);
    lblInicio = new QLabel(this);
    lblInicio->setObjectName(QStringLiteral("lblInicio"));
    tiempos->addWidget(lblInicio, 0, 2);
    tiempos->addWidget(new QLabel(QStringLiteral("Finalización:"), this), 1, 1);
    lblFin = new QLabel(this);
    lblFin->setObjectName(QStringLiteral("lblFin"));
    tiempos->addWidget(lblFin, 1, 2);
    lblTimer = new QLabel(QStringLiteral("00:00:00"), this);
    lblTimer->setObjectName(QStringLiteral("lblTimer"));
    lblTimer->setAlignment(Qt::AlignCenter);
    lblTimer->setMinimumHeight(28);
    lblTimer->setStyleSheet(
        QStringLiteral("QLabel { background: #404040; color: #00e000; font-weight: bold; font-size: 14pt; }"));
    tiempos->addWidget(lblTimer, 2, 0, 1, 3);
    derecha->addLayout(tiempos);
    cuerpo->addLayout(derecha, 0, 1, 2, 1);

    // Agendar
    auto* agendar = new QGridLayout;
    agendar->addWidget(new QLabel(QStringLiteral("Agendar:"), this), 0, 0);
    agendar->addWidget(Campo(QStringLiteral("ConceptoNuevo")), 0, 1, 1, 3);
    agendar->addWidget(new QLabel(QStringLiteral("Fecha y hora:"), this), 1, 0);
    agendar->addWidget(Campo(QStringLiteral("FechaNueva")), 1, 1);
    agendar->addWidget(Campo(QStringLiteral("HoraNueva")), 1, 2);
    auto* nota =
        new QLabel(QStringLiteral(" Completando el Campo Agendar, Fecha y hora, se agrega en su agenda y genera una "
                                  "nueva entrada en novedades"),
                   this);
    nota->setWordWrap(true);
    agendar->addWidget(nota, 2, 0, 1, 4);
    cuerpo->addLayout(agendar, 2, 1);
    cuerpo->setColumnStretch(0, 3);
    cuerpo->setColumnStretch(1, 2);

    Timer1 = new base::Reloj(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // An idle stopwatch ignores the tick, so the timer can run from Form_Load on and need not be
    // started and stopped along with the count.
    Timer1->setInterval(1000);
    connect(Timer1, &base::Reloj::timeout, this, [this] { Timer1_Timer(); });
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this, [this](int fila, int) { MSFlexGrid1_Click(fila); });
    connect(CmdCalcularVisita, &QPushButton::clicked, this, [this] { CmdCalcularVisita_Click(); });
    // The multiplication comes first because 96 / 1440 alone is 0 in whole numbers. As written,
    // 10560 gives a width of 704 pixels and 6015 a height of 401.
    resize(10560 * 96 / 1440, 6015 * 96 / 1440);
}

QWidget* FrmNovedades::Campo(const QString& dataField) const {
    // The fields are bound once, when built: a save, a clear and a record shown reach them by name
    // dozens of times, and asking every field for its bound name each time was a good part of the
    // editor's own work in a save.
    return m_porCampo.value(dataField.trimmed().toUpper());
}

// For an unknown name Campo() returns null, both casts then give null and the result is an empty
// string. A misspelt name thus looks like an empty field and raises no error.
QString FrmNovedades::Texto(const QString& dataField) const {
    QWidget* w = Campo(dataField);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText();
    return QString();
}

// setText does not emit textEdited, so an account written here is not marked as typed. An unknown
// name writes nothing.
void FrmNovedades::PonTexto(const QString& dataField, const QString& texto) {
    QWidget* w = Campo(dataField);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(texto);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) t->setPlainText(texto);
}

// Returns null for an unknown key. Callers use the result without a test, so they must pass keys
// given to the toolbar actions in construye.
QAction* FrmNovedades::Boton(QToolBar* barra, const QString& clave) const {
    for (QAction* a : barra->actions())
        if (a->objectName().compare(clave, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

// The caller sets ID and any unit beforehand. The order matters: the clear empties everything, the
// record fills it, the block adds the unit, and only then is the baseline taken, so that nothing
// just loaded passes for an edit.
void FrmNovedades::Form_Load() {
    data::DB_Dll& b = data::gBaseDatos();
    if (!b.gOpenFlag) return; // the program opens the editor only once connected
    CargarUsuarios();
    // The unit a caller handed in belongs to the record about to be shown: the first clear keeps it.
    const QString unidad = CodigoMant;
    LimpiarNovedad();
    CodigoMant = unidad;
    CargarEstados();
    if (ID != QLatin1String("0")) CargarNovedad();
    bloqueMantenimiento();
    tomaCargados();
    Timer1->start();
}

// Gathers the window's values again on each call, so no flag has to be kept up to date while the
// operator types.
bool FrmNovedades::HayCambiosSinGuardar() const { return m_cargados.AlgunoCambiado(valores()); }

// ID is left alone, because Form_Load still needs it to load the record after this clear. Callers
// that want the window to stand for a new record set it to "0" themselves.
void FrmNovedades::LimpiarNovedad() {
    // The clear is cut into separate steps, and RunSteps is given SkipSilently as the rule for one
    // that throws. The step that reads the number therefore empties its field and rethrows,
    // leaving the error to that rule.
    const std::vector<base::Step> pasos = {
        [&] {
            // The window's own fields, which it holds: none of its other controls is cleared. A
            // field already empty is left alone (clearing it again only repaints it), and so are the
            // date, the time and the number, which the steps below write anew.
            for (QWidget* w : txtFields) {
                if (w == Campo(QStringLiteral("Fecha")) || w == Campo(QStringLiteral("Hora")) ||
                    w == Campo(QStringLiteral("Numero")))
                    continue;
                if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->text().isEmpty()) e->clear();
                else if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && !t->document()->isEmpty()) t->clear();
            }
        },
        [&] {
            m_cronometro.Reinicia();
            Boton(TbarTimer, QStringLiteral("Stop"))->setEnabled(false);
            Boton(TbarTimer, QStringLiteral("Pausa"))->setEnabled(false);
            // A save made with F2 while the stopwatch ran must not leave it without "Play" and
            // "Guardar" for the next record.
            Boton(TbarTimer, QStringLiteral("Play"))->setEnabled(true);
            Boton(TBar, QStringLiteral("Guardar"))->setEnabled(true);
            muestraCronometro();
        },
        [&] { setWindowTitle(QStringLiteral("Novedades")); },
        [&] {
            // The added row is removed while its remembered index is still right. Entry 0 is the
            // blank one, so the next record starts assigned to nobody.
            quitaAsignadoOculto();
            cboUsuarios->setCurrentIndex(0);
        },
        [&] {
            // The next record starts without the previous one's unit and with the default priority.
            CodigoMant.clear();
            // Without this, notices about the previous unit would still refresh the window, and
            // typing that unit's code again would count as already shown and not load its values.
            m_unidadMostrada.clear();
            disposicionMantenimiento(ObligatorioMantenimiento);
            optPri2->setChecked(true);
        },
        [&] {
            LblCuenta->setText(QStringLiteral("..."));
            lblTarea->setText(QStringLiteral("..."));
            lblEstado->setText(QStringLiteral("..."));
        },
        [&] {
            // The clock is read once for both fields. Two readings around midnight could pair the
            // old date with the new time.
            const QDateTime ahora = base::Clock::workstationNow();
            PonTexto(QStringLiteral("Fecha"), ahora.toString(QStringLiteral("dd/MM/yyyy")));
            PonTexto(QStringLiteral("Hora"), ahora.toString(QStringLiteral("HH:mm:ss")));
        },
        [&] {
            // The focus moves only in a window that is already on screen, as after a save; in one
            // not shown yet the step does nothing.
            if (isVisible()) Campo(QStringLiteral("Fecha"))->setFocus();
        },
        [&] {
            // A number that cannot be read leaves the field empty, never the last record's.
            QString numero;
            try {
                numero = UltimoEvento();
            } catch (...) {
                PonTexto(QStringLiteral("Numero"), QString());
                throw;
            }
            PonTexto(QStringLiteral("Numero"), numero);
        },
        [&] {
            if (ObligatorioMantenimiento) Campo(QStringLiteral("FhUltimoMantenimiento"))->setEnabled(true);
        },
    };
    base::RunSteps(pasos, base::SkipSilently);
}

void FrmNovedades::CargarUsuarios() {
    cboUsuarios->clear();
    // The blank entry goes in before the query, so it is there even when the query fails.
    // LimpiarNovedad selects index 0 and quitaAsignadoOculto never removes it, so both count on it
    // being first.
    cboUsuarios->addItem(QString());
    try {
        // Groups are left out. The second condition keeps the rows whose flag is null, which a
        // comparison with 0 alone would drop.
        auto rs = data::gBaseDatos().AbreRecordset(
            QStringLiteral("SELECT NOMBRE FROM TA_USUARIOS WHERE ESGRUPO = 0 OR ESGRUPO IS NULL ORDER BY NOMBRE"));
        while (rs && !rs->Eof()) {
            cboUsuarios->addItem(textoDe((*rs)("NOMBRE")).trimmed());
            rs->MoveNext();
        }
    } catch (const base::VbError& e) {
        base::MsgBox(e.Description(), base::vb::Critical, kAtencion);
    }
}

void FrmNovedades::CargarEstados() {
    MSFlexGrid1->clearContents();
    // clearContents empties the cells but keeps the rows. Without a count of 0, the new states
    // would be added below the blank rows of the previous load.
    MSFlexGrid1->setRowCount(0);
    try {
        auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT * FROM V_TA_STATUS ORDER BY DESCRIPCION"));
        QFont negrita = MSFlexGrid1->font();
        negrita.setBold(true);
        while (rs && !rs->Eof()) {
            const int fila = MSFlexGrid1->rowCount();
            MSFlexGrid1->insertRow(fila);
            // The row's text is also its data: MSFlexGrid1_Click splits it again at the same
            // separator, so the two places must change together.
            auto* it = new QTableWidgetItem(inhouse::gUtil().CodigoFijo(textoDe((*rs)("CODIGOESTADO")).trimmed(), 4) +
                                            QStringLiteral(" - ") + textoDe((*rs)("Descripcion")));
            const QVariant color = (*rs)("Color");
            // A null or empty colour leaves the table's own background. The text is set to black
            // in either case.
            if (!base::IsNullOrEmpty(color)) it->setBackground(data::ColorWindows(color.toLongLong()));
            it->setForeground(Qt::black);
            it->setFont(negrita);
            MSFlexGrid1->setItem(fila, 0, it);
            rs->MoveNext();
        }
    } catch (const base::VbError&) {
        // A state list that cannot be read stays empty: the code can still be typed.
    }
}

void FrmNovedades::MSFlexGrid1_Click(int fila) {
    // There is no item when the row is -1, which is what Enter passes on if the grid has no
    // current row.
    const QTableWidgetItem* it = MSFlexGrid1->item(fila, 0);
    if (!it) return;
    const QString t = it->text();
    // The first separator is the one that counts: "0012 - En curso - taller" gives the code "0012"
    // and the name "En curso - taller". The 3 added below is the separator's length. Taking the
    // name from the row spares a query.
    const int i = t.indexOf(QStringLiteral(" - "), 0, Qt::CaseInsensitive);
    if (i < 0) return;
    PonTexto(QStringLiteral("CodigoEstado"), t.left(i).trimmed());
    lblEstado->setText(t.mid(i + 3).trimmed());
}

// The reading is done by the function of the same name in the namespace. The qualifier is required
// there, since inside the class the plain name finds this method. A record that is missing or
// unreadable leaves the window as the preceding clear left it.
void FrmNovedades::CargarNovedad() {
    Novedad n;
    try {
        if (!news::CargarNovedad(ID, n)) return;
    } catch (const base::VbError& e) {
        base::MsgBox(e.Description(), base::vb::Critical, kAtencion);
        return;
    }
    PonTexto(QStringLiteral("Fecha"), n.Fecha);
    PonTexto(QStringLiteral("Hora"), n.Hora);
    PonTexto(QStringLiteral("Cuenta"), n.Cuenta);
    // Each code is checked as soon as it is written, so that its name appears beside it. A failed
    // check shows its message, but the rest of the record is still loaded.
    ValidarCampo(Campo(QStringLiteral("Cuenta")));
    PonTexto(QStringLiteral("IdTarea"), n.IdTarea);
    ValidarCampo(Campo(QStringLiteral("IdTarea")));
    PonTexto(QStringLiteral("Numero"), n.Numero);
    PonTexto(QStringLiteral("CodigoEstado"), n.CodigoEstado);
    ValidarCampo(Campo(QStringLiteral("CodigoEstado")));
    PonTexto(QStringLiteral("Detalle"), n.Detalle);
    m_cronometro.Muestra(n.Inicio, n.Fin, n.Tiempo);
    muestraCronometro();
    // Written after the account's check, which fills an empty unit field with the account's first
    // unit when a unit is obligatory. The record's own code replaces that proposal.
    PonTexto(QStringLiteral("CodigoMant"), n.CodigoMant);
    CodigoMant = n.CodigoMant;
    ponAsignado(n.Para);
    QRadioButton* op[] = {optPri1, optPri2, optPri3, optPri4};
    op[qBound(1, n.OpcionPrioridad, 4) - 1]->setChecked(true);
    // The unit's values came with the record, so they are written without another query. Setting
    // m_unidadMostrada makes the window follow notices about this unit and lets ValidarCampo see
    // that its values are already on display.
    if (!n.CodigoMant.isEmpty()) {
        m_unidadMostrada = n.CodigoMant;
        PonTexto(QStringLiteral("HsActuales"), n.Unidad.HsActuales);
        PonTexto(QStringLiteral("HsMantenimiento"), n.Unidad.HsMantenimiento);
        PonTexto(QStringLiteral("HsSemanales"), n.Unidad.HsSemanales);
        PonTexto(QStringLiteral("FhProximoMantenimiento"), n.Unidad.FhProximoMantenimiento);
        PonTexto(QStringLiteral("FhUltimoMantenimiento"), n.Unidad.FhUltimoMantenimiento);
        PonTexto(QStringLiteral("HsMantenimientoEsp"), n.Unidad.HsMantenimientoEsp);
        PonTexto(QStringLiteral("FhProximoMantenimientoEsp"), n.Unidad.FhProximoMantenimientoEsp);
        PonTexto(QStringLiteral("FhUltimoMantenimientoEsp"), n.Unidad.FhUltimoMantenimientoEsp);
    }
}

namespace {
// Built on first use, so it does not depend on the order in which globals start.
// bloqueMantenimiento pairs these names by position with an array of members, so a change in their
// order has to be made in both places.
const QStringList& camposBasicosMantenimiento() {
    static const QStringList c = {QStringLiteral("HsActuales"), QStringLiteral("HsMantenimiento"),
                                  QStringLiteral("HsSemanales"), QStringLiteral("FhProximoMantenimiento"),
                                  QStringLiteral("FhUltimoMantenimiento")};
    return c;
}
} // namespace

void FrmNovedades::disposicionMantenimiento(bool abierto) {
    // Collapsed, the detail reaches down over the block. Once shown, the block keeps its room in
    // the window: folding it (the clear after a save) then changes the detail's height alone, instead
    // of laying out and painting every control of the window again in the proportions of a window
    // that never showed it.
    if (abierto && !FrmMantenimiento->sizePolicy().retainSizeWhenHidden()) {
        QSizePolicy p = FrmMantenimiento->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        FrmMantenimiento->setSizePolicy(p);
    }
    FrmMantenimiento->setVisible(abierto);
    for (const QString& c : camposBasicosMantenimiento()) Campo(c)->setEnabled(abierto);
    // When the block closes, the fields below keep their enabled state, which has no effect while
    // the frame around them is hidden.
    if (!abierto) return;
    for (const char* c : {"CodigoMant", "HsMantenimientoEsp", "FhUltimoMantenimientoEsp"})
        Campo(QString::fromLatin1(c))->setEnabled(true);
}

void FrmNovedades::quitaAsignadoOculto() {
    // Entry 0 is the permanent blank one, so an added row has an index above 0, and -1 means there
    // is none. The comparison with count covers a list that has been refilled and become shorter
    // since.
    if (m_asignadoOculto > 0 && m_asignadoOculto < cboUsuarios->count()) cboUsuarios->removeItem(m_asignadoOculto);
    m_asignadoOculto = -1;
}

void FrmNovedades::bloqueMantenimiento() {
    // A unit handed in by the caller or taken from the record opens the block even where units are
    // optional.
    const bool abierto = ObligatorioMantenimiento || !CodigoMant.trimmed().isEmpty();
    const QStringList& basicos = camposBasicosMantenimiento();
    disposicionMantenimiento(abierto);
    if (!abierto) return;
    // The values held in the members go in first and the stored unit's are then written over them
    // by muestraUnidad. If that unit cannot be read, the members' values remain visible. The
    // pointers follow the order of camposBasicosMantenimiento().
    const QVariant* valores[] = {&HsActuales, &HsMantenimiento, &HsSemanales, &FhProximoMantenimiento,
                                 &FhUltimoMantenimiento};
    for (int i = 0; i < basicos.size(); ++i) PonTexto(basicos.at(i), textoDe(*valores[i]));
    PonTexto(QStringLiteral("CodigoMant"), CodigoMant);
    muestraUnidad(CodigoMant, true);
}

// Returns false when the unit is missing or cannot be read, and has then changed neither the
// fields nor m_unidadMostrada. With conCuenta the unit's account goes into Cuenta as well; callers
// for whom the account is already settled pass false.
bool FrmNovedades::muestraUnidad(const QString& codigo, bool conCuenta) {
    Mantenimiento m;
    QString cuenta;
    try {
        if (!LeeMantenimiento(codigo, m, &cuenta)) return false;
    } catch (const base::VbError&) {
        return false;
    }
    m_unidadMostrada = codigo.trimmed();
    PonTexto(QStringLiteral("HsActuales"), m.HsActuales);
    PonTexto(QStringLiteral("HsMantenimiento"), m.HsMantenimiento);
    PonTexto(QStringLiteral("HsSemanales"), m.HsSemanales);
    PonTexto(QStringLiteral("FhProximoMantenimiento"), m.FhProximoMantenimiento);
    PonTexto(QStringLiteral("FhUltimoMantenimiento"), m.FhUltimoMantenimiento);
    PonTexto(QStringLiteral("HsMantenimientoEsp"), m.HsMantenimientoEsp);
    PonTexto(QStringLiteral("FhProximoMantenimientoEsp"), m.FhProximoMantenimientoEsp);
    PonTexto(QStringLiteral("FhUltimoMantenimientoEsp"), m.FhUltimoMantenimientoEsp);
    if (conCuenta) PonTexto(QStringLiteral("Cuenta"), cuenta);
    // The unit's values now shown are what a change of the operator's is compared with: a save
    // writes into the unit only what he typed or calculated.
    Novedad u;
    u.Unidad = m;
    const base::Cargados::Valores v = Valores(u);
    base::Cargados::Valores deUnidad;
    for (const QString& c : CamposUnidad()) deUnidad.insert(c, v.value(c));
    // On a first load there is no baseline yet. One made of the unit's fields alone would be
    // incomplete, so nothing is stored here and Form_Load takes the full one at its end.
    if (m_cargados.Hay()) m_cargados.Toma(deUnidad);
    return true;
}

// Returns true for a field that passes, for one without a rule and for null. Otherwise it shows a
// single message, sets HuboError, puts the focus back in the field and returns false. A database
// error counts as a failed check, with its description as the message.
bool FrmNovedades::ValidarCampo(QWidget* campo) {
    HuboError = false;
    if (!campo) return true;
    const QString dato = campo->property("DataField").toString();
    auto* e = qobject_cast<QLineEdit*>(campo);
    // Detalle is not a QLineEdit, so e is null for it. It matches none of the branches below, and
    // the one that writes through e deals with Cuenta, which is a line edit.
    const QString t = e ? e->text().trimmed() : QString();
    QString mensaje;
    try {
        if (igual(dato, "Fecha")) {
            if (t.isEmpty()) mensaje = QStringLiteral("Debe ingresar una fecha!!!");
            else if (!FechaDeTexto(t).isValid()) mensaje = QStringLiteral("Debe ingresar un formato de fecha válido!!!");
        } else if (igual(dato, "Cuenta")) {
            // Lowered before anything else because moving on after the check makes the field lose
            // the focus, and with the flag still set eventFilter would check the same account a
            // second time.
            m_cuentaTipeada = false;
            LblCuenta->setText(QStringLiteral("..."));
            setWindowTitle(QStringLiteral("Novedades"));
            if (!t.isEmpty()) {
                // BuscaCuenta works on a copy and may change the code in it. The field then takes
                // that form, so that what is shown and later saved is the account that was found.
                QString codigo = t;
                const std::optional<QString> nombre = BuscaCuenta(codigo);
                if (!nombre) {
                    mensaje = QStringLiteral("La cuenta ingresada es inexistente.");
                } else {
                    LblCuenta->setText(*nombre);
                    e->setText(codigo);
                    setWindowTitle(*nombre + QStringLiteral(" (Novedades)"));
                    // The account's first unit is only a proposal for an empty field; a unit that
                    // has been chosen already is kept.
                    if (ObligatorioMantenimiento && Texto(QStringLiteral("CodigoMant")).trimmed().isEmpty())
                        PonTexto(QStringLiteral("CodigoMant"), PrimerMantenimientoDeCuenta(codigo));
                    accounts::MostrarAlertasCliente(codigo);
                }
            }
        } else if (igual(dato, "IdTarea")) {
            lblTarea->setText(QStringLiteral("..."));
            if (!t.isEmpty()) {
                const std::optional<QString> d = DescripcionTareaNovedad(t);
                if (d) lblTarea->setText(*d);
                else mensaje = QStringLiteral("La tarea ingresada es inexistente.");
            }
        } else if (igual(dato, "CodigoMant")) {
            if (t.isEmpty()) {
                if (ObligatorioMantenimiento) mensaje = QStringLiteral("Debe ingresar el codigo de mantenimiento.");
            } else {
                // The cases are tried in order: no such unit, a unit of another account, a unit
                // accepted. Values are loaded only in the last one, and only if the code differs
                // from the unit on display, so pressing Enter on the same code does not overwrite
                // hours the operator has just edited.
                const std::optional<QString> cuenta = CuentaDeMantenimiento(t);
                if (!cuenta) mensaje = QStringLiteral("El codigo de mantenimiento ingresado es inexistente.");
                else if (cuenta->compare(Texto(QStringLiteral("Cuenta")).trimmed(), Qt::CaseInsensitive) != 0)
                    mensaje = QStringLiteral("El codigo de cliente asociado (") + *cuenta +
                              QStringLiteral(") al mantenimiento es distinto al codigo de cliente ingresado!");
                // Another unit accepted: the block shows its own hours and dates, so that a save
                // never writes one unit's counters into another.
                else if (t.compare(m_unidadMostrada, Qt::CaseInsensitive) != 0)
                    muestraUnidad(t, false);
            }
        } else if (igual(dato, "CodigoEstado")) {
            lblEstado->setText(QStringLiteral("..."));
            if (!t.isEmpty()) {
                const std::optional<QString> d = DescripcionEstado(t);
                if (d) lblEstado->setText(*d);
                else mensaje = QStringLiteral("El codigo de estado ingresado es inexistente.");
            }
        }
    } catch (const base::VbError& err) {
        mensaje = err.Description();
    }
    if (mensaje.isEmpty()) return true;
    HuboError = true;
    base::MsgBox(mensaje, base::vb::Critical, kAtencion);
    campo->setFocus();
    return false;
}

// Works on the last text field that received the focus, so it still has its target when the focus
// has moved to some other control of the window.
void FrmNovedades::ConsultarCampo() {
    QWidget* c = CampoActual;
    if (!c) return;
    const QString tag = c->property("Tag").toString().trimmed();
    if (tag.isEmpty()) return;
    auto* e = qobject_cast<QLineEdit*>(c);
    if (!e) return;
    try {
        // A tag that no branch names, such as "FMTHORA", opens no list; the field is then checked
        // with the text it already has.
        if (igual(tag, "FECHA")) e->setText(ConsultaFecha(e->text()));
        else if (igual(tag, "Cuentas")) e->setText(ConsultaCuentas());
        else if (igual(tag, "Tareas")) e->setText(ConsultaTareas());
        else if (igual(tag, "mantenimiento")) e->setText(ConsultaMantenimientos(Texto(QStringLiteral("Cuenta"))));
    } catch (const base::VbError& err) {
        base::MsgBox(err.Description(), base::vb::Critical, kAtencion);
        return;
    }
    // A chosen value goes through the same check as a typed one, and the focus moves on only if it
    // passes, as with Enter.
    if (ValidarCampo(c)) inhouse::gCampos().SiguienteCampo(13);
}

// Collects the fields as they stand, without checking or converting them. It serves for saving
// and, through valores(), for each comparison with the baseline, so it must have no side effects.
Novedad FrmNovedades::Registro() const {
    Novedad n;
    n.ID = ID;
    n.Fecha = Texto(QStringLiteral("Fecha"));
    n.Hora = Texto(QStringLiteral("Hora"));
    n.Numero = Texto(QStringLiteral("Numero"));
    n.Cuenta = Texto(QStringLiteral("Cuenta"));
    n.IdTarea = Texto(QStringLiteral("IdTarea"));
    n.Detalle = Texto(QStringLiteral("Detalle"));
    n.CodigoEstado = Texto(QStringLiteral("CodigoEstado"));
    n.Para = cboUsuarios->currentText().trimmed();
    // With none of the three visible options checked, the checked one is the hidden fourth, so 4
    // needs no test of its own.
    n.OpcionPrioridad = optPri1->isChecked() ? 1 : optPri2->isChecked() ? 2 : optPri3->isChecked() ? 3 : 4;
    n.Inicio = m_cronometro.Inicio();
    n.Fin = m_cronometro.Fin();
    n.Tiempo = m_cronometro.Tiempo();
    // The unit the field holds, as the operator left it.
    n.CodigoMant = Texto(QStringLiteral("CodigoMant")).trimmed();
    n.Unidad.HsActuales = Texto(QStringLiteral("HsActuales"));
    n.Unidad.HsMantenimiento = Texto(QStringLiteral("HsMantenimiento"));
    n.Unidad.HsSemanales = Texto(QStringLiteral("HsSemanales"));
    n.Unidad.FhProximoMantenimiento = Texto(QStringLiteral("FhProximoMantenimiento"));
    n.Unidad.FhUltimoMantenimiento = Texto(QStringLiteral("FhUltimoMantenimiento"));
    n.Unidad.FhProximoMantenimientoEsp = Texto(QStringLiteral("FhProximoMantenimientoEsp"));
    n.Unidad.FhUltimoMantenimientoEsp = Texto(QStringLiteral("FhUltimoMantenimientoEsp"));
    n.Unidad.HsMantenimientoEsp = Texto(QStringLiteral("HsMantenimientoEsp"));
    n.ConceptoNuevo = Texto(QStringLiteral("ConceptoNuevo"));
    n.FechaNueva = Texto(QStringLiteral("FechaNueva"));
    n.HoraNueva = Texto(QStringLiteral("HoraNueva"));
    return n;
}

// The account check made by a save. Unlike ValidarCampo it neither shows the customer's alerts nor
// proposes a unit. An empty account passes, and the save goes on with it.
bool FrmNovedades::cuentaAlGrabar() {
    auto* e = qobject_cast<QLineEdit*>(Campo(QStringLiteral("Cuenta")));
    if (!e) return true;
    m_cuentaTipeada = false;
    QString codigo = e->text().trimmed();
    if (codigo.isEmpty()) {
        LblCuenta->setText(QStringLiteral("..."));
        setWindowTitle(QStringLiteral("Novedades"));
        return true;
    }
    QString mensaje;
    try {
        if (const std::optional<QString> nombre = BuscaCuenta(codigo)) {
            LblCuenta->setText(*nombre);
            // Written back before the caller runs Registro(), so that the record carries the code
            // in the form in which it was found.
            e->setText(codigo);
            setWindowTitle(*nombre + QStringLiteral(" (Novedades)"));
            return true;
        }
        mensaje = QStringLiteral("La cuenta ingresada es inexistente.");
    } catch (const base::VbError& err) {
        mensaje = err.Description();
    }
    // The field keeps what was typed; nothing is written.
    LblCuenta->setText(QStringLiteral("..."));
    setWindowTitle(QStringLiteral("Novedades"));
    HuboError = true;
    base::MsgBox(mensaje, base::vb::Critical, kAtencion);
    e->setFocus();
    return false;
}

// The order is check, snapshot, write, clear. A false result means that this call stored nothing,
// and what the operator typed stays in the fields.
bool FrmNovedades::GrabaNovedad() {
    // One save per press: a second F2 the operator gave while this one waited finds the window
    // cleared for the next record and does nothing.
    ui::AccionVentana accion(this);
    if (!accion) return false;
    if (!cuentaAlGrabar()) return false;
    // Taken after the account check, since that may have rewritten the Cuenta field.
    const Novedad n = Registro();
    // Worked out from n and not from a second reading of the window, so that the record and the
    // list of its changes describe the same moment.
    const QSet<QString> cambiados = m_cargados.Cambiados(Valores(n));
    // The account was found just now, as the record names it: the save does not look for it again.
    const ResultadoGrabacion r = news::GrabaNovedad(n, ObligatorioMantenimiento, &cambiados, true);
    if (!r.Grabada) {
        // Nothing was written: the window keeps what the operator typed.
        HuboError = true;
        base::MsgBox(r.Mensaje, base::vb::OKOnly | r.Icono, r.Titulo);
        return false;
    }
    HuboError = false;
    // From here on the window stands for a new record, and later notices about the saved one no
    // longer concern it. The baseline is renewed after the clear so that the fresh date, time and
    // number do not count as edits. The signal goes last, when its receivers find the window ready
    // again.
    ID = QStringLiteral("0");
    LimpiarNovedad();
    tomaCargados();
    emit NovedadGrabada();
    return true;
}

// The calculation works on a copy of the unit, and only the two dates of the next visit are
// written back. The baseline is not renewed here, so dates that came out different count as
// changes and are stored by the next save.
void FrmNovedades::CmdCalcularVisita_Click() {
    Mantenimiento m = Registro().Unidad;
    CalculaVisita(m);
    PonTexto(QStringLiteral("FhProximoMantenimiento"), m.FhProximoMantenimiento);
    PonTexto(QStringLiteral("FhProximoMantenimientoEsp"), m.FhProximoMantenimientoEsp);
}

void FrmNovedades::TbarTimer_ButtonClick(const QString& clave) {
    // The save button is off while the count is open and comes on again with Stop, when the end
    // time and the total are settled. Play takes the opposite state of Stop and Pausa.
    QAction* guardar = Boton(TBar, QStringLiteral("Guardar"));
    if (igual(clave, "Play")) {
        m_cronometro.Play();
        Boton(TbarTimer, QStringLiteral("Play"))->setEnabled(false);
        guardar->setEnabled(false);
        Boton(TbarTimer, QStringLiteral("Stop"))->setEnabled(true);
        Boton(TbarTimer, QStringLiteral("Pausa"))->setEnabled(true);
    } else if (igual(clave, "Stop")) {
        m_cronometro.Stop();
        Boton(TbarTimer, QStringLiteral("Stop"))->setEnabled(false);
        guardar->setEnabled(true);
        Boton(TbarTimer, QStringLiteral("Play"))->setEnabled(true);
        Boton(TbarTimer, QStringLiteral("Pausa"))->setEnabled(false);
    } else if (igual(clave, "Pausa")) {
        // The buttons stay as they are: a second press resumes the count, and Stop can end the
        // work directly from a pause.
        m_cronometro.Pausa();
    }
    // Shows the new captions at once; waiting for the next tick could delay them by up to a
    // second.
    muestraCronometro();
}

void FrmNovedades::Timer1_Timer() {
    m_cronometro.Tick();
    muestraCronometro();
}

void FrmNovedades::muestraCronometro() {
    lblInicio->setText(m_cronometro.Inicio());
    lblFin->setText(m_cronometro.Fin());
    lblTimer->setText(m_cronometro.Tiempo());
}

void FrmNovedades::TBar_ButtonClick(const QString& clave) {
    if (igual(clave, "Consultar")) ConsultarCampo();
    else if (igual(clave, "Guardar")) GrabaNovedad();
    else if (igual(clave, "Salir")) close();
}

// Called by Qt when the key reaches the window, and directly by eventFilter when a text field has
// the focus. Escape goes to close(), as the Salir button does, so both leave by the same way and
// QDialog's own handling of that key is not reached.
void FrmNovedades::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: GrabaNovedad(); return;
    case Qt::Key_F5: ConsultarCampo(); return;
    case Qt::Key_Escape: close(); return;
    default: QDialog::keyPressEvent(e);
    }
}

bool FrmNovedades::eventFilter(QObject* o, QEvent* e) {
    if (o == MSFlexGrid1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter is used up here; passed on, it could reach the dialog, which answers it by
            // pressing its default button.
            MSFlexGrid1_Click(MSFlexGrid1->currentRow());
            return true;
        }
    }
    auto* w = qobject_cast<QWidget*>(o);
    // Only the text fields go past this point. The grid's other events take the ordinary way.
    if (!w || w->objectName() != QLatin1String("txtFields")) return QDialog::eventFilter(o, e);
    const bool detalle = w->property("index").toInt() == 3;
    if (e->type() == QEvent::FocusOut) {
        // An account typed and left by the operator (Tab, a click elsewhere) is checked as Enter
        // checks it, so its name shows; one checked already is not checked again, and a window
        // closing or a list opening over it checks nothing.
        const auto razon = static_cast<QFocusEvent*>(e)->reason();
        if (m_cuentaTipeada && isVisible() && igual(w->property("DataField").toString(), "Cuenta") &&
            (razon == Qt::TabFocusReason || razon == Qt::BacktabFocusReason || razon == Qt::MouseFocusReason))
            ValidarCampo(w);
        // The task's and the state's names follow the code in their box however it is left;
        // leaving checks nothing and says nothing.
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
            const QString codigo = le->text().trimmed();
            // An empty code skips the query and an unknown one returns nothing, and both end as
            // "...". If the database fails, the label keeps the text it had and the operator can
            // go on to the next field undisturbed.
            try {
                if (igual(w->property("DataField").toString(), "IdTarea"))
                    lblTarea->setText(
                        (codigo.isEmpty() ? std::nullopt : DescripcionTareaNovedad(codigo)).value_or(QStringLiteral("...")));
                else if (igual(w->property("DataField").toString(), "CodigoEstado"))
                    lblEstado->setText(
                        (codigo.isEmpty() ? std::nullopt : DescripcionEstado(codigo)).value_or(QStringLiteral("...")));
            } catch (const base::VbError&) {
            }
        }
    } else if (e->type() == QEvent::FocusIn) {
        CampoActual = w;
        // Fields without a tag have nothing to look up, so the button is off while one of them is
        // the current field.
        Boton(TBar, QStringLiteral("Consultar"))->setEnabled(!w->property("Tag").toString().isEmpty());
        // With the whole text selected, typing replaces the old value. Detalle is not a QLineEdit,
        // so it keeps its cursor and nothing in it is overwritten by accident.
        if (auto* le = qobject_cast<QLineEdit*>(w)) le->selectAll();
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The window sees its keys before the fields.
        if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F5 || k->key() == Qt::Key_Escape) {
            // Handled once and used up: if the key went on, it could travel up from the field to
            // the window and act a second time. The test stands before the one for the detail, so
            // the three keys work there too.
            keyPressEvent(k);
            return true;
        }
        // The multi-line text takes its other keys unfiltered, Enter included, which starts a new
        // line there.
        if (detalle) return false;
        // Enter moves to the next field only after a successful check; after a failed one
        // ValidarCampo has put the focus back. It is used up in both cases, because the dialog
        // would otherwise take it as a press of its default button.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (ValidarCampo(w)) inhouse::gCampos().SiguienteCampo(13);
            return true;
        }
        // Keys that carry no printable character, such as the arrows or Backspace, skip the
        // filter, so editing always works. FiltraTecla receives the code in a variable and refuses
        // the key by leaving 0 in it; with any other result the key goes on to the field as it was
        // pressed.
        if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
            int codigo = k->text().at(0).unicode();
            inhouse::gCampos().FiltraTecla(w, codigo);
            if (codigo == 0) return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace news
