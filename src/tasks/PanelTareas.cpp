/*
 * Keeps a task-entry form as data: two arrays of text fields found by name, a set of flags and two
 * rich-text documents. A text written through setTexto is cut, stored and signalled, and in the
 * main array it also decides which fields are open. Two baselines tell typing from program output:
 * one for a loaded row, one for a new entry. Each has to be taken after the fields, the
 * observations and the priority are filled, or the filling itself counts as a change. A snapshot
 * of the panel can be taken and put back, and putting it back skips the reactions to typing.
 */
#include "tasks/PanelTareas.h"

#include "platform/office/Rtf.h"

#include <QTextDocument>

namespace tasks {

namespace {

// The txtFields array of the main window: index, data field, tag, length.
struct Def {
    int i;
    const char* df;
    const char* tag;
    // Longest text setTexto stores; 0 leaves the text uncut.
    int max;
};
// Names must stay unique without regard to case, because campo returns the first match. Each index
// equals the row's position, so the array stays in index order.
constexpr Def kCampos[] = {
    {0, "SUCURSAL", "comprobantes", 0},
    {1, "NUMERO", "comprobantes", 0},
    {2, "LETRA", "comprobantes", 1},
    {3, "IDCOMPLEMENTO", "comprobantes", 1},
    {4, "FECHA", "fecha", 10},
    {5, "CUENTA", "Vt_Clientes", 0},
    {6, "MATRICULA", "MATRICULA", 20},
    {7, "IDTecnico", "v_ta_tecnicos", 0},
    {8, "IdTarea", "v_ta_tareas", 4},
    {9, "Descripcion", "", 100},
    {10, "TiempoEstimado", "", 5},
    {11, "FechaDesde", "fecha", 0},
    {12, "FechaHasta", "fecha", 0},
    {13, "Cliente", "Cuentas", 0},
    {14, "IDTecnico2", "v_ta_tecnicos", 0},
    {15, "FhEmision", "FECHA", 10},
    {16, "NroExp", "", 50},
    {17, "FhEntrega", "FECHA", 10},
    {18, "FhPresentacion", "FECHA", 10},
    {19, "CodigoEstado", "V_TA_STATUS", 4},
    {20, "FechaDesdeot", "fecha", 0},
    {21, "FechaHastaot", "fecha", 0},
    {22, "Clienteot", "Cuentas", 0},
    {23, "Contenidoot", "Cuentas", 0},
    {24, "IGNORAR_SALDO", "", 0},
    {25, "CLIENTE_NOMBRE", "VT_CLIENTES", 0},
    {26, "CLIENTE_DESDE", "VT_CLIENTES", 0},
    {27, "TOP", "", 0},
    {28, "TareaS", "Tareas", 0},
    {29, "VALORHORA_S_IVA", "", 0},
    {30, "HoraInicio", "FMTHORA", 5},
    {31, "Matri", "MATRICULA", 0},
    {32, "Solicitante", "", 49},
    {33, "RAZON_SOCIAL", "Vt_Clientes", 50},
};
// All four names also exist in kCampos when case is ignored, so a caller has to pass
// Matriz::txtFieldsNov to reach these.
constexpr Def kNov[] = {
    {0, "FechaDesde", "fecha", 10},
    {1, "FechaHasta", "fecha", 10},
    {2, "Cuenta", "Cuentas", 0},
    {3, "IdTarea", "tareas", 4},
};

// N is deduced from the table, so a row added to either one is picked up without a count to
// maintain.
template <size_t N>
QVector<Campo> arma(const Def (&defs)[N]) {
    QVector<Campo> v;
    for (const Def& d : defs) {
        Campo c;
        c.Indice = d.i;
        c.DataField = QString::fromLatin1(d.df);
        c.Tag = QString::fromLatin1(d.tag);
        c.MaxLength = d.max;
        v.push_back(c);
    }
    return v;
}

} // namespace

PanelTareas::PanelTareas(QObject* parent) : QObject(parent) {
    // Both arrays come first: the calls below look fields up by name, and the loop over the extra
    // dates uses the pointer without a null check, so those four names must remain in kCampos.
    m_campos = arma(kCampos);
    m_nov = arma(kNov);
    // The account and the plate wait for an order; the extra dates for a task that asks for them.
    setHabilitado(QStringLiteral("CUENTA"), false);
    setHabilitado(QStringLiteral("MATRICULA"), false);
    for (const char* df : {"FhEmision", "NroExp", "FhEntrega", "FhPresentacion"})
        campo(QString::fromLatin1(df))->Visible = false;
    m_obs = new QTextDocument(this);
    m_obsRapida = new QTextDocument(this);
    // The quick box's text is the observations' text (its change copies it over).
    connect(m_obsRapida, &QTextDocument::contentsChanged, this, [this] {
        // With both documents empty there is nothing to copy, and no state signal goes out.
        if (m_obsRapida->isEmpty() && m_obs->isEmpty()) return;
        // Only real text turns a loaded row into a new entry. Emptying the quick box still empties
        // the observations below, but the loaded row stays loaded.
        if (!m_obsRapida->isEmpty()) entradaRapida();
        m_obs->setHtml(m_obsRapida->toHtml());
        emit estadoCambiado();
    });
}

PanelTareas::~PanelTareas() = default;

// The argument is trimmed and compared without case, so "HORAINICIO" finds "HoraInicio". The
// pointer goes into the vector itself: don't keep it across restaura, which replaces both vectors.
Campo* PanelTareas::campo(const QString& dataField, Matriz m) {
    for (Campo& c : campos(m))
        if (c.DataField.compare(dataField.trimmed(), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const Campo* PanelTareas::campo(const QString& dataField, Matriz m) const {
    return const_cast<PanelTareas*>(this)->campo(dataField, m);
}

QString PanelTareas::texto(const QString& dataField, Matriz m) const {
    const Campo* c = campo(dataField, m);
    return c ? c->Texto : QString();
}

// The cut comes before the comparison: with a length of 4, "12345" becomes "1234", and if the
// field already holds "1234" nothing is signalled. The new text is in place before textoCambiado
// goes out, so a slot reads the current value. The "Novedades" array signals too but skips
// alCambiar. An unknown field is ignored.
void PanelTareas::setTexto(const QString& dataField, const QString& t, Matriz m) {
    Campo* c = campo(dataField, m);
    if (!c) return;
    const QString nuevo = c->MaxLength > 0 ? t.left(c->MaxLength) : t;
    if (nuevo == c->Texto) return;
    c->Texto = nuevo;
    emit textoCambiado(c->DataField, int(m));
    if (m == Matriz::txtFields) alCambiar(*c);
}

void PanelTareas::entradaRapida() {
    // Without a loaded row the modes stay as they are. Since sueltaCargada empties this ID,
    // further typing in the quick box stops here.
    if (IdTareaCargada.isEmpty()) return;
    sueltaCargada();
    MarcaDiario = false;
    ModoAlta = true;
    ModoEdicion = false;
}

// A member added to the saved state has to be added in three places: Copia, here and restaura. The
// quick box's own document is not part of the copy.
PanelTareas::Copia PanelTareas::copia() const {
    Copia c;
    c.campos = m_campos;
    c.nov = m_nov;
    c.lblCliente = lblCliente;
    c.lblTecnico = lblTecnico;
    c.lblEstado = lblEstado;
    c.lblEstadoFondo = lblEstadoFondo;
    c.Timer1 = Timer1;
    c.lblTareaIn = lblTareaIn;
    c.frmDatosAdic = frmDatosAdic;
    c.BorrarHabilitado = BorrarHabilitado;
    c.ConsultarHabilitado = ConsultarHabilitado;
    c.Prioridad = Prioridad;
    // An empty document still produces HTML markup, so emptiness is stored as an empty string,
    // which restaura tests to clear the box.
    c.observaciones = m_obs->isEmpty() ? QString() : m_obs->toHtml();
    c.MarcaDiario = MarcaDiario;
    c.QzArribaAbajoValor = QzArribaAbajoValor;
    c.QzArribaAbajoIntervalo = QzArribaAbajoIntervalo;
    c.HayError = HayError;
    c.IdTareaCargada = IdTareaCargada;
    c.OrdenCargada = OrdenCargada;
    c.LineaHoras = LineaHoras;
    c.EstadoCargado = EstadoCargado;
    c.CargadaDiario = CargadaDiario;
    c.EstadoDeCarga = EstadoDeCarga;
    c.NulosCargados = NulosCargados;
    c.Cargados = Cargados;
    c.CuentaTipeada = CuentaTipeada;
    c.TareaTipeada = TareaTipeada;
    c.OrdenTipeada = OrdenTipeada;
    c.AyudaObservaciones = AyudaObservaciones;
    c.PrioridadCargada = PrioridadCargada;
    c.CuentaActual = CuentaActual;
    c.ModoAlta = ModoAlta;
    c.ModoEdicion = ModoEdicion;
    c.BaseNueva = BaseNueva;
    c.OrdenMostrada = OrdenMostrada;
    c.CabeceraMostrada = CabeceraMostrada;
    return c;
}

void PanelTareas::restaura(const Copia& c) {
    // The texts go back as they were, without the change handling a typed text runs: each field
    // whose text differs tells the window, nothing else is recomputed.
    auto vuelve = [this](QVector<Campo>& actuales, const QVector<Campo>& guardados, Matriz m) {
        // The old texts are kept for comparison and the whole array is replaced before the first
        // signal, so a slot that reads a neighbouring field of the same array already gets its
        // restored text.
        const QVector<Campo> antes = actuales;
        actuales = guardados;
        for (int i = 0; i < actuales.size() && i < antes.size(); ++i)
            if (actuales.at(i).Texto != antes.at(i).Texto) emit textoCambiado(actuales.at(i).DataField, int(m));
    };
    // These signals go out while the captions and flags below still hold their old values;
    // estadoCambiado at the end announces the complete state.
    vuelve(m_campos, c.campos, Matriz::txtFields);
    vuelve(m_nov, c.nov, Matriz::txtFieldsNov);
    lblCliente = c.lblCliente;
    lblTecnico = c.lblTecnico;
    lblEstado = c.lblEstado;
    lblEstadoFondo = c.lblEstadoFondo;
    Timer1 = c.Timer1;
    lblTareaIn = c.lblTareaIn;
    frmDatosAdic = c.frmDatosAdic;
    BorrarHabilitado = c.BorrarHabilitado;
    ConsultarHabilitado = c.ConsultarHabilitado;
    Prioridad = c.Prioridad;
    // Only the observations document is written. Writing to the quick box would run its handler,
    // which can drop the loaded row.
    if (c.observaciones.isEmpty()) m_obs->clear();
    else m_obs->setHtml(c.observaciones);
    MarcaDiario = c.MarcaDiario;
    QzArribaAbajoValor = c.QzArribaAbajoValor;
    QzArribaAbajoIntervalo = c.QzArribaAbajoIntervalo;
    HayError = c.HayError;
    IdTareaCargada = c.IdTareaCargada;
    OrdenCargada = c.OrdenCargada;
    LineaHoras = c.LineaHoras;
    EstadoCargado = c.EstadoCargado;
    CargadaDiario = c.CargadaDiario;
    EstadoDeCarga = c.EstadoDeCarga;
    NulosCargados = c.NulosCargados;
    Cargados = c.Cargados;
    CuentaTipeada = c.CuentaTipeada;
    TareaTipeada = c.TareaTipeada;
    OrdenTipeada = c.OrdenTipeada;
    AyudaObservaciones = c.AyudaObservaciones;
    PrioridadCargada = c.PrioridadCargada;
    CuentaActual = c.CuentaActual;
    ModoAlta = c.ModoAlta;
    ModoEdicion = c.ModoEdicion;
    BaseNueva = c.BaseNueva;
    OrdenMostrada = c.OrdenMostrada;
    CabeceraMostrada = c.CabeceraMostrada;
    emit estadoCambiado();
}

// Names are in capitals because they serve as keys of the baselines as well as for the look-up,
// which ignores case.
const QStringList& PanelTareas::CamposGrabados() {
    static const QStringList campos = {
        QStringLiteral("SUCURSAL"),       QStringLiteral("NUMERO"),        QStringLiteral("LETRA"),
        QStringLiteral("IDCOMPLEMENTO"),  QStringLiteral("FECHA"),         QStringLiteral("HORAINICIO"),
        QStringLiteral("CUENTA"),         QStringLiteral("RAZON_SOCIAL"),  QStringLiteral("MATRICULA"),
        QStringLiteral("SOLICITANTE"),    QStringLiteral("IDTECNICO"),     QStringLiteral("IDTECNICO2"),
        QStringLiteral("IDTAREA"),        QStringLiteral("DESCRIPCION"),   QStringLiteral("TIEMPOESTIMADO"),
        QStringLiteral("FHPRESENTACION"), QStringLiteral("FHEMISION"),     QStringLiteral("NROEXP"),
        QStringLiteral("FHENTREGA"),      QStringLiteral("VALORHORA_S_IVA"), QStringLiteral("CODIGOESTADO")};
    return campos;
}

namespace {
// Change is judged on the RTF form a save writes. An empty document gives an empty string instead
// of an RTF shell without text.
QString observacionesComoSeGraban(const QTextDocument* d) { return d->isEmpty() ? QString() : office::DocumentToRtf(d); }
} // namespace

namespace {
// A field's value as compared with the loaded one: a code is the same code with or without the
// blanks that bring it to its width ("   3" loaded, "3" typed back).
QString valorComparado(const PanelTareas& p, const QString& dataField) {
    // Capitals here match the toUpper below, so a caller passing "CodigoEstado" gets the trimmed
    // comparison too.
    static const QSet<QString> codigos = {QStringLiteral("CODIGOESTADO"), QStringLiteral("IDTAREA"),
                                          QStringLiteral("IDTECNICO"), QStringLiteral("IDTECNICO2")};
    const QString t = p.texto(dataField);
    return codigos.contains(dataField.toUpper()) ? t.trimmed() : t;
}
} // namespace

// Builds the values for both sides, the baseline and the later comparison, so the trimming of
// codes applies equally. The two extra keys must match those used by observacionesCambiadas and
// prioridadCambiada.
base::Cargados::Valores PanelTareas::valores() const {
    base::Cargados::Valores v;
    for (const QString& df : CamposGrabados()) v.insert(df, valorComparado(*this, df));
    v.insert(QStringLiteral("OBSERVACIONES"), observacionesComoSeGraban(m_obs));
    v.insert(QStringLiteral("PRIORIDAD"), QString::number(Prioridad));
    return v;
}

void PanelTareas::tomaValoresCargados() {
    Cargados.Suelta();
    Cargados.Toma(valores());
}

bool PanelTareas::campoCambiado(const QString& dataField) const {
    return Cargados.Cambiado(dataField, valorComparado(*this, dataField));
}

bool PanelTareas::observacionesCambiadas() const {
    return Cargados.Cambiado(QStringLiteral("OBSERVACIONES"), observacionesComoSeGraban(m_obs));
}

void PanelTareas::tomaCabecera(const QString& orden) {
    // Stored trimmed, as cabeceraCambiada trims the order it is asked about.
    OrdenMostrada = orden.trimmed();
    CabeceraMostrada.Suelta();
    base::Cargados::Valores v;
    for (const char* df : {"CUENTA", "RAZON_SOCIAL", "IDTECNICO"})
        v.insert(QString::fromLatin1(df), valorComparado(*this, QString::fromLatin1(df)));
    CabeceraMostrada.Toma(v);
}

bool PanelTareas::cabeceraCambiada(const QString& orden, const QString& dataField) const {
    // A baseline of another order proves nothing about this one, so every field counts as changed.
    // Blanks around the key and case don't matter: "999000000000x" is the same order as
    // "999000000000X".
    if (OrdenMostrada.isEmpty() || orden.trimmed().compare(OrdenMostrada, Qt::CaseInsensitive) != 0) return true;
    return CabeceraMostrada.Cambiado(dataField, valorComparado(*this, dataField));
}

void PanelTareas::tomaBase() {
    BaseNueva.valores.clear();
    // Raw texts are kept here, and hayTipeoSinGrabar compares them raw, so in a new entry "3"
    // against "   3" counts as typing, while for a loaded row it does not.
    for (const QString& df : CamposGrabados()) BaseNueva.valores.insert(df, texto(df));
    BaseNueva.observaciones = observacionesComoSeGraban(m_obs);
    BaseNueva.prioridad = Prioridad;
}

bool PanelTareas::hayTipeoSinGrabar() const {
    // A loaded row is measured against its load; BaseNueva matters only without one. Before the
    // first tomaBase that base is empty, so a panel with empty fields and priority 0 has nothing
    // pending.
    if (Cargados.Hay()) return cambiosDelOperador();
    for (const QString& df : CamposGrabados())
        if (BaseNueva.valores.value(df) != texto(df)) return true;
    return observacionesComoSeGraban(m_obs) != BaseNueva.observaciones || Prioridad != BaseNueva.prioridad;
}

bool PanelTareas::prioridadCambiada() const {
    return Cargados.Cambiado(QStringLiteral("PRIORIDAD"), QString::number(Prioridad));
}

bool PanelTareas::cambiosDelOperador() const { return Cargados.AlgunoCambiado(valores()); }

// Emits no signal; the caller announces the state. An unknown field is ignored.
void PanelTareas::setHabilitado(const QString& dataField, bool on) {
    if (Campo* c = campo(dataField)) c->Habilitado = on;
}

// Change of any txtFields element: "Borrar" is enabled; the account is typed only for a task on
// the placeholder order, and the plate is open once an order number has been touched.
void PanelTareas::alCambiar(const Campo& c) {
    const QString df = c.DataField.toUpper();
    if (df == QLatin1String("SUCURSAL") || df == QLatin1String("NUMERO") || df == QLatin1String("LETRA")) {
        // The three parts together form the start of OrdenProvisoria: "9990" + "00000000" + "X".
        // setTexto stores one part at a time, so CUENTA opens only when the last of them matches
        // and closes again as soon as one differs.
        const bool provisoria = texto(QStringLiteral("SUCURSAL")) == QLatin1String("9990") &&
                                texto(QStringLiteral("NUMERO")) == QLatin1String("00000000") &&
                                texto(QStringLiteral("LETRA")).compare(QLatin1String("X"), Qt::CaseInsensitive) == 0;
        setHabilitado(QStringLiteral("CUENTA"), provisoria);
        // Opened on any change of these parts, even to an empty text; nothing here closes it
        // again.
        setHabilitado(QStringLiteral("MATRICULA"), true);
    }
    BorrarHabilitado = true;
    emit estadoCambiado();
}

} // namespace tasks
