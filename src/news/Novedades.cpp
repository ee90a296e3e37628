/*
 * Loads, checks and saves news records in MV_AGENDANOVEDADES, and turns a news record into a task.
 * CargarNovedad fills a Novedad, Valores and PonValores exchange its fields with a name-to-text
 * map, and GrabaNovedad validates everything before opening one transaction for the record, its
 * memo, the maintenance unit and an optional follow-up with its agenda event. ConvertirEnTarea
 * relies on two callbacks that setEnlaceTareas must have installed beforehand, and deletes the
 * news row inside the task's own transaction. Change notices go out after the data is stored.
 * CalculaVisita works only on the Mantenimiento in memory.
 */
#include "news/Novedades.h"
#include "news/NovedadesLectura.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "calendar/Rt_Agenda.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "lookups/ModGlobalCuentas.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace news {

using lectura::db;
using lectura::fechaHora;
using lectura::numeroTexto;
using lectura::texto;

namespace {


const QString kAvisoOperador = QStringLiteral("Aviso al operador!!!");
const QString kNovedadInexistente =
    QStringLiteral("La novedad ya no existe: fue borrada o convertida en tarea desde otro puesto. No se grabó nada.");
const QString kNovedadCambiada =
    QStringLiteral("Otro puesto cambió la novedad (su detalle, el usuario asignado u otro dato) mientras se convertía en "
                   "tarea. No se grabó la tarea y la novedad queda como la dejó el otro puesto: vuelva a convertirla "
                   "para tomar lo último.");
const QString kNovedadConvertida =
    QStringLiteral("La novedad ya no existe: fue convertida en tarea o borrada desde otro puesto.");

// One shared instance, created on first use: setEnlaceTareas replaces it and ConvertirEnTarea
// reads it. Until it is set, its callbacks are empty and a conversion ends in SinEnlace.
EnlaceTareas& enlace() {
    static EnlaceTareas e;
    return e;
}

// A value as the statement builder stores it: without apostrophes, and the word NULL (any case)
// as Null.
QVariant textoGuardado(const QString& valor) {
    QString v = valor;
    // Apostrophes go before the NULL test, so the word null in quotes becomes Null too. Nothing is
    // trimmed here: the word with a space before it stays text, and callers that want trimmed
    // values trim them first.
    v.remove(QLatin1Char('\''));
    if (v.toUpper() == QLatin1String("NULL")) return base::Null();
    return v;
}


QString fechaTexto(const QVariant& v) {
    // A value that gives no valid date-time becomes an empty caption, the same form an unfilled
    // date has in the editor.
    const QDateTime d = fechaHora(v);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A stopwatch time stored as a date-time, back to its "hh:mm:ss" caption.
QString horaTexto(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QString();
    // Two forms are tried in turn: a date-time first, then plain text such as "9:05:00", which
    // comes back as "09:05:00". Text that fits neither is returned trimmed instead of being lost.
    const QDateTime d = fechaHora(v);
    if (d.isValid()) return d.toString(QStringLiteral("HH:mm:ss"));
    const QString t = v.toString().trimmed();
    const QTime h = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    return h.isValid() ? h.toString(QStringLiteral("HH:mm:ss")) : t;
}

// A text that is no number gives 0 with ok false, so callers must test ok before they use the
// result as a key.
long long idNumerico(const QString& id, bool* ok) { return id.trimmed().toLongLong(ok); }

// The business unit's highest number plus 1. Inside a transaction the rows read stay locked until
// it ends, so two saves cannot claim the same number.
long long siguienteNumero(const QString& unidad, bool bloquea) {
    // The unlocked form serves only to show a number; a save must pass true and have its
    // transaction open already, or the locks would end with the statement itself.
    const QString pista = bloquea ? QStringLiteral(" WITH (UPDLOCK, HOLDLOCK) ") : QStringLiteral(" WITH(NOLOCK) ");
    auto rs = db().AbreRecordset(QStringLiteral("SELECT MAX(Numero) AS ultimo FROM MV_AGENDANOVEDADES") + pista +
                                     QStringLiteral("WHERE Unegocio = ?"),
                                 {unidad});
    if (!rs || rs->Eof()) return 0;
    // The maximum goes through the amount conversion as a floating value, so it is rounded to the
    // nearest whole number rather than cut before 1 is added: a highest number of 41 gives 42.
    return static_cast<long long>(std::llround(inhouse::gUtil().ValorMoneda(inhouse::gUtil().ValorCampo((*rs)("ultimo"))))) +
           1;
}

// The priority as it is stored, 1 to 4, with the word the memo's title shows.
struct Prioridad {
    int numero = 2;
    QString palabra;
};

Prioridad prioridadDe(const Novedad& n) {
    Prioridad p;
    // Options outside 1 to 3 count as 4, so a cleared or odd option is stored as finished.
    p.numero = n.OpcionPrioridad >= 1 && n.OpcionPrioridad <= 3 ? n.OpcionPrioridad : 4;
    p.palabra = PalabraPrioridad(p.numero);
    const QString codigo = n.CodigoEstado.trimmed();
    if (!codigo.isEmpty()) {
        auto rs = db().AbreRecordset(
            QStringLiteral("SELECT TOP 1 Tipo FROM V_TA_STATUS WITH(NOLOCK) WHERE LTRIM(RTRIM(CodigoEstado)) = ?"),
            {codigo});
        // A state whose type is F overrides the operator's choice: option 2 with such a state is
        // stored as 4. A state code not found in V_TA_STATUS leaves the option as it is.
        if (rs && !rs->Eof() && texto((*rs)("Tipo")).trimmed().compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
            p.numero = 4;
    }
    return p;
}

// Carries a message for the operator out of nested code. It does not derive from base::VbError, so
// code that calls anything throwing it needs its own catch, as GrabaNovedad has.
struct Fallo {
    QString mensaje;
};

// The unit's hours and dates as the update binds them: only the fields that hold something, so a
// cleared block never wipes the unit, and of those only the ones changed (when `cambiados` says).
QList<QPair<QString, QVariant>> valoresUnidad(const Mantenimiento& m, const QSet<QString>* cambiados) {
    QList<QPair<QString, QVariant>> r;
    // Names are looked up in capitals, so the caller's set must hold them that way: "HSACTUALES"
    // matches, "HsActuales" would not. A null set means that no change tracking applies and each
    // filled field is written.
    auto toca = [&](const char* col) { return !cambiados || cambiados->contains(QString::fromLatin1(col).toUpper()); };
    auto horas = [&](const char* col, const QString& t) {
        // Fields that are blank or unchanged are skipped before they are checked, so a bad value
        // the operator did not touch does not block the save.
        if (!toca(col) || t.trimmed().isEmpty()) return;
        // Hours that are no number would be stored as 0.
        if (!inhouse::gUtil().EsImporte(t, false))
            throw Fallo{QStringLiteral("Las horas \"%1\" del mantenimiento no son válidas.").arg(t.trimmed())};
        r.append({QString::fromLatin1(col), inhouse::gUtil().ValorMoneda(t)});
    };
    auto fecha = [&](const char* col, const QString& t) {
        if (!toca(col) || t.trimmed().isEmpty()) return;
        const QDate d = FechaDeTexto(t);
        if (!d.isValid()) throw Fallo{QStringLiteral("La fecha \"%1\" del mantenimiento no es válida.").arg(t.trimmed())};
        // Maintenance dates carry no time of day, so they are bound at midnight.
        r.append({QString::fromLatin1(col), QDateTime(d, QTime(0, 0))});
    };
    horas("HsActuales", m.HsActuales);
    horas("HsSemanales", m.HsSemanales);
    horas("HsMantenimiento", m.HsMantenimiento);
    fecha("FhUltimoMantenimiento", m.FhUltimoMantenimiento);
    fecha("FhProximoMantenimiento", m.FhProximoMantenimiento);
    fecha("FhProximoMantenimientoEsp", m.FhProximoMantenimientoEsp);
    fecha("FhUltimoMantenimientoEsp", m.FhUltimoMantenimientoEsp);
    horas("HsMantenimientoEsp", m.HsMantenimientoEsp);
    return r;
}

// The order is a contract with valoresRegistro: the insert and the update pair the two lists by
// position, so a column added or moved here must be added or moved there too.
const QStringList kColumnas = {QStringLiteral("FECHAHORA"), QStringLiteral("USUARIO"),  QStringLiteral("IDTAREA"),
                               QStringLiteral("CUENTA"),    QStringLiteral("DETALLE"),  QStringLiteral("ADJUNTO"),
                               QStringLiteral("INICIO"),    QStringLiteral("FIN"),      QStringLiteral("PRIORIDAD"),
                               QStringLiteral("PARA"),      QStringLiteral("TIEMPO"),   QStringLiteral("CodigoEstado"),
                               QStringLiteral("Numero"),    QStringLiteral("Unegocio"), QStringLiteral("CodigoMant")};

// The fifteen values of a record, in the columns' order.
QVariantList valoresRegistro(const Novedad& n, const QDateTime& cuando, const QString& detalle, long long numero,
                             int prioridad) {
    auto& u = inhouse::gUtil();
    // The date, detail, number and priority come as arguments because a follow-up is written from
    // the same Novedad with its own date, text and number; the remaining values are shared by both
    // records. The user and the business unit are those of the current session, not of the record.
    return {cuando,
            textoGuardado(data::sesion().gUsuarioSistema),
            textoGuardado(u.CodigoFijo(n.IdTarea, 4)),
            textoGuardado(n.Cuenta),
            textoGuardado(detalle),
            QString(),
            textoGuardado(n.Inicio),
            textoGuardado(n.Fin),
            prioridad,
            textoGuardado(n.Para.trimmed()),
            textoGuardado(n.Tiempo),
            textoGuardado(u.CodigoFijo(n.CodigoEstado.trimmed(), 4)),
            numero,
            UnidadNegocio(),
            textoGuardado(u.CodigoFijo(n.CodigoMant.trimmed(), 25))};
}

// The editor's fields each column is written from: an update writes a column only when one of
// them changed (the user and the emptied attachment go with every save).
QStringList camposDeColumna(const QString& columna) {
    // Keys and field names are in capitals, matching the set of changed fields. A column missing
    // here, such as USUARIO or ADJUNTO, yields an empty list, which GrabaNovedad takes as a column
    // to write on each update.
    static const QMap<QString, QStringList> m = {
        {QStringLiteral("FECHAHORA"), {QStringLiteral("FECHA"), QStringLiteral("HORA")}},
        {QStringLiteral("IDTAREA"), {QStringLiteral("IDTAREA")}},
        {QStringLiteral("CUENTA"), {QStringLiteral("CUENTA")}},
        {QStringLiteral("DETALLE"), {QStringLiteral("DETALLE")}},
        {QStringLiteral("INICIO"), {QStringLiteral("INICIO")}},
        {QStringLiteral("FIN"), {QStringLiteral("FIN")}},
        {QStringLiteral("TIEMPO"), {QStringLiteral("TIEMPO")}},
        // The state can force priority 4.
        {QStringLiteral("PRIORIDAD"), {QStringLiteral("PRIORIDAD"), QStringLiteral("CODIGOESTADO")}},
        {QStringLiteral("PARA"), {QStringLiteral("PARA")}},
        {QStringLiteral("CODIGOESTADO"), {QStringLiteral("CODIGOESTADO")}},
        {QStringLiteral("CODIGOMANT"), {QStringLiteral("CODIGOMANT")}},
    };
    return m.value(columna.toUpper());
}

QString sentenciaInsert() {
    // One mark is produced per entry of kColumnas, so the statement follows that list when it
    // grows.
    QStringList marcas;
    for (int i = 0; i < kColumnas.size(); ++i) marcas << QStringLiteral("?");
    return QStringLiteral("INSERT INTO MV_AGENDANOVEDADES (") + kColumnas.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
}

void memo(const Novedad& n, const Prioridad& p) {
    // A record without an assignee has nobody to notify, so no memo is sent.
    if (n.Para.trimmed().isEmpty()) return;
    // The memo keeps the detail as typed: its four values are bound.
    db().AbreRecordset(QStringLiteral("EXEC QZ_ENVIAR_MEMO_ADMIN ?, ?, ?, ?"),
                       {data::sesion().gUsuarioSistema, n.Para.trimmed(),
                        QStringLiteral("Nueva Novedad (Prioridad: ") + p.palabra + QLatin1Char(')'), TextoMemo(n.Detalle)});
}

} // namespace

QString PalabraPrioridad(int prioridad) {
    switch (prioridad) {
    case 1: return QStringLiteral("Alta");
    case 2: return QStringLiteral("Intermedia");
    case 3: return QStringLiteral("Baja");
    // Covers 4 and also any number outside the known range, in line with prioridadDe, which stores
    // such options as 4.
    default: return QStringLiteral("Finalizada");
    }
}

// ---- list ----

QStringList FilaNovedad::Textos() const {
    QString detalle = Detalle;
    // The detail can hold several lines and the list shows it in one, so each CR LF pair becomes a
    // space. This works on a copy; the Detalle member keeps its breaks.
    detalle.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // The texts are positional, from the priority at index 0 to the ID at index 9, so code reading
    // them by column depends on this order. A priority of 0 or less shows as blanks.
    return {QString(100, QLatin1Char(' ')) + (Prioridad > 0 ? QString::number(Prioridad) : QString()),
            FechaHora.isValid() ? FechaHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString(),
            Para,
            NombreCuenta,
            NombreTarea,
            detalle,
            De,
            Numero,
            CodigoEstado + QLatin1Char(' ') + NombreEstado,
            ID};
}

QDate FechaDeTexto(const QString& texto) {
    const QString t = texto.trimmed();
    // The shape is tested before parsing, so partial input is refused rather than interpreted:
    // "5/3/24" and "05-03-2024" pass, while "5/3" and "5/3/024" give an invalid date. An empty
    // text is invalid as well, so callers must test isValid.
    static const QRegularExpression forma(QStringLiteral("^\\d{1,2}[/-]\\d{1,2}[/-](\\d{2}|\\d{4})$"));
    if (!forma.match(t).hasMatch()) return QDate();
    return Rt_Agenda::FechaHoraAgenda(t).date();
}

std::optional<QTime> HoraDeTexto(const QString& texto) {
    const QString t = texto.trimmed();
    // An empty time is accepted as midnight, which lets the operator give a date alone; nullopt is
    // kept for text that is not a time.
    if (t.isEmpty()) return QTime(0, 0);
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch()) return std::nullopt;
    // The pattern only checks digits, and QTime checks the ranges: "9:05" gives 09:05:00, while
    // "25:00" fits the pattern but is refused below.
    const QTime h(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!h.isValid()) return std::nullopt;
    return h;
}

QDate FechaDesdePrimeraVisita(const QDate& hoy) {
    auto rs = db().AbreRecordset(
        QStringLiteral("SELECT TOP 1 FECHAHORA FROM MV_AGENDANOVEDADES WHERE prioridad <> 4 ORDER BY FECHAHORA"));
    if (!rs || rs->Eof()) return hoy;
    const QDateTime d = fechaHora((*rs)("FECHAHORA"));
    return d.isValid() ? d.date() : hoy;
}

// ---- single fields ----

std::optional<QString> DescripcionTareaNovedad(const QString& codigo) {
    // Only tasks whose HABILITARPARA contains the letter N can be used for news; another existing
    // task gives nullopt just like an unknown code. An empty string, by contrast, means the task
    // was found without a description.
    auto rs = db().AbreRecordset(QStringLiteral("SELECT TOP 1 DESCRIPCION FROM V_TA_TAREAS WITH(NOLOCK) WHERE IDTAREA = ? "
                                                "AND CHARINDEX('N',HABILITARPARA)>0"),
                                 {inhouse::gUtil().CodigoFijo(codigo.trimmed(), 4)});
    if (!rs || rs->Eof()) return std::nullopt;
    return texto((*rs)("DESCRIPCION"));
}

std::optional<QString> DescripcionEstado(const QString& codigo) {
    auto rs =
        db().AbreRecordset(QStringLiteral("SELECT TOP 1 DESCRIPCION FROM V_TA_STATUS WITH(NOLOCK) WHERE CODIGOESTADO = ?"),
                           {inhouse::gUtil().CodigoFijo(codigo.trimmed(), 4)});
    if (!rs || rs->Eof()) return std::nullopt;
    return texto((*rs)("DESCRIPCION"));
}

std::optional<QString> CuentaDeMantenimiento(const QString& codigo) {
    auto rs = db().AbreRecordset(
        QStringLiteral("SELECT TOP 1 CUENTA FROM V_MA_MANTENIMIENTOS WITH(NOLOCK) WHERE LTRIM(RTRIM(CODIGO)) = ?"),
        {codigo.trimmed()});
    if (!rs || rs->Eof()) return std::nullopt;
    return texto((*rs)("CUENTA")).trimmed();
}

QString PrimerMantenimientoDeCuenta(const QString& cuenta) {
    auto rs = db().AbreRecordset(
        QStringLiteral("SELECT TOP 1 CODIGO FROM V_MA_MANTENIMIENTOS WITH(NOLOCK) WHERE cuenta = ?"), {cuenta.trimmed()});
    if (!rs || rs->Eof()) return QString();
    return texto((*rs)("CODIGO")).trimmed();
}

std::optional<QString> BuscaCuenta(QString& codigo) {
    // The search runs on a copy, and the caller's code is replaced by the stored form only when
    // the account is found; on nullopt it stays as typed. A database error can leave this function
    // as a VbError, which GrabaNovedad catches.
    QString buscado = codigo.trimmed();
    if (buscado.isEmpty()) return std::nullopt;
    std::shared_ptr<ado::Recordset> rs;
    bool opcional = false;
    if (!ModGlobal::ExisteCuenta(buscado, rs, true, opcional) || !rs || rs->Eof()) return std::nullopt;
    codigo = texto((*rs)("Codigo"));
    return texto((*rs)("Descripcion"));
}

// ---- numbering ----

QString UnidadNegocio() {
    const QString u = data::configuracion().gUNegocio;
    // A blank setting falls back to unit 1 in its four-character padded form. A filled one is
    // returned untrimmed, because the padding is part of the value compared and stored in
    // Unegocio.
    return u.trimmed().isEmpty() ? QStringLiteral("   1") : u;
}

// A preview that reserves nothing: another workstation may take the number first, so GrabaNovedad
// works it out again under lock for a new record.
QString UltimoEvento() { return QString::number(siguienteNumero(UnidadNegocio(), false)); }

// ---- load ----

bool LeeMantenimiento(const QString& codigo, Mantenimiento& m, QString* cuenta) {
    // Each return of false comes before m or cuenta is written, so the caller's values survive a
    // blank or unknown code.
    if (codigo.trimmed().isEmpty()) return false;
    auto rs = db().AbreRecordset(
        QStringLiteral("SELECT TOP 1 * FROM V_MA_MANTENIMIENTOS WITH(NOLOCK) WHERE LTRIM(RTRIM(CODIGO)) = ?"),
        {codigo.trimmed()});
    if (!rs || rs->Eof()) return false;
    auto horas = [&](const char* c) { return numeroTexto((*rs)(QString::fromLatin1(c))); };
    auto fecha = [&](const char* c) { return fechaTexto((*rs)(QString::fromLatin1(c))); };
    m.HsActuales = horas("HsActuales");
    m.HsMantenimiento = horas("HsMantenimiento");
    m.HsSemanales = horas("HsSemanales");
    m.HsMantenimientoEsp = horas("HsMantenimientoEsp");
    m.FhProximoMantenimiento = fecha("FhProximoMantenimiento");
    m.FhUltimoMantenimiento = fecha("FhUltimoMantenimiento");
    m.FhProximoMantenimientoEsp = fecha("FhProximoMantenimientoEsp");
    m.FhUltimoMantenimientoEsp = fecha("FhUltimoMantenimientoEsp");
    // The account is optional output: callers that need only the hours and dates, such as
    // CargarNovedad, leave the pointer null.
    if (cuenta) *cuenta = texto((*rs)("CUENTA")).trimmed();
    return true;
}

bool CargarNovedad(const QString& id, Novedad& n) {
    bool ok = false;
    const long long clave = idNumerico(id, &ok);
    // Both failures, an ID that is no number and a row that is gone, return before n is touched,
    // so the editor can keep what it was showing.
    if (!ok) return false;
    auto rs = db().AbreRecordset(QStringLiteral("SELECT * FROM MV_AGENDANOVEDADES WHERE ID = ?"), {clave});
    if (!rs || rs->Eof()) return false;
    // The ID is rewritten from the parsed number, so spaces or leading zeros in the argument do
    // not reach the record.
    n.ID = QString::number(clave);
    const QDateTime cuando = fechaHora((*rs)("FECHAHORA"));
    n.Fecha = cuando.isValid() ? cuando.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    n.Hora = cuando.isValid() ? cuando.toString(QStringLiteral("HH:mm:ss")) : QString();
    n.Cuenta = texto((*rs)("CUENTA"));
    n.IdTarea = texto((*rs)("IDTAREA")).trimmed();
    n.Numero = numeroTexto((*rs)("Numero"));
    n.CodigoEstado = texto((*rs)("CODIGOESTADO")).trimmed();
    n.Detalle = texto((*rs)("Detalle"));
    n.Inicio = horaTexto((*rs)("Inicio"));
    n.Fin = horaTexto((*rs)("Fin"));
    n.Tiempo = texto((*rs)("Tiempo")).trimmed();
    n.CodigoMant = texto((*rs)("CodigoMant")).trimmed();
    n.Para = texto((*rs)("Para")).trimmed();
    const QVariant pri = (*rs)("Prioridad");
    const int p = base::IsNullOrEmpty(pri) ? 0 : pri.toInt();
    // Null, 0 and anything outside 1 to 3 load as 4, the same reading prioridadDe applies when
    // saving.
    n.OpcionPrioridad = p >= 1 && p <= 3 ? p : 4;
    // Cleared first because LeeMantenimiento changes nothing when it finds no unit; otherwise the
    // hours and dates of the previously loaded record would remain.
    n.Unidad = Mantenimiento{};
    if (!n.CodigoMant.isEmpty()) LeeMantenimiento(n.CodigoMant, n.Unidad);
    return true;
}

// ---- save ----

QString TextoMemo(const QString& detalle) {
    if (detalle.size() <= 255) return detalle;
    // Texts of up to 255 characters pass whole. A longer one is cut to 240 plus four characters of
    // ellipsis, so 256 characters become 244.
    return detalle.left(240) + QStringLiteral(" ...");
}

const QStringList& CamposUnidad() {
    // The columns of V_MA_MANTENIMIENTOS that LeeMantenimiento reads and valoresUnidad can write;
    // a new unit field has to be added in all three places and in kCampos.
    static const QStringList c = {QStringLiteral("HsActuales"),         QStringLiteral("HsMantenimiento"),
                                  QStringLiteral("HsSemanales"),        QStringLiteral("FhUltimoMantenimiento"),
                                  QStringLiteral("FhProximoMantenimiento"), QStringLiteral("HsMantenimientoEsp"),
                                  QStringLiteral("FhUltimoMantenimientoEsp"), QStringLiteral("FhProximoMantenimientoEsp")};
    return c;
}

namespace {
// Each field of the record with where it lives in a Novedad.
struct CampoNovedad {
    const char* nombre;
    QString Novedad::*miembro;
    QString Mantenimiento::*unidad;
};
// The names, in capitals, are also those camposDeColumna and valoresUnidad look for among the
// changed fields. The priority is not here because it is an int, and the table can only point to
// QString members.
const CampoNovedad kCampos[] = {
    {"Fecha", &Novedad::Fecha, nullptr},
    {"Hora", &Novedad::Hora, nullptr},
    {"Numero", &Novedad::Numero, nullptr},
    {"Cuenta", &Novedad::Cuenta, nullptr},
    {"IdTarea", &Novedad::IdTarea, nullptr},
    {"Detalle", &Novedad::Detalle, nullptr},
    {"CodigoEstado", &Novedad::CodigoEstado, nullptr},
    {"Para", &Novedad::Para, nullptr},
    {"Inicio", &Novedad::Inicio, nullptr},
    {"Fin", &Novedad::Fin, nullptr},
    {"Tiempo", &Novedad::Tiempo, nullptr},
    {"CodigoMant", &Novedad::CodigoMant, nullptr},
    {"ConceptoNuevo", &Novedad::ConceptoNuevo, nullptr},
    {"FechaNueva", &Novedad::FechaNueva, nullptr},
    {"HoraNueva", &Novedad::HoraNueva, nullptr},
    {"HsActuales", nullptr, &Mantenimiento::HsActuales},
    {"HsMantenimiento", nullptr, &Mantenimiento::HsMantenimiento},
    {"HsSemanales", nullptr, &Mantenimiento::HsSemanales},
    {"FhUltimoMantenimiento", nullptr, &Mantenimiento::FhUltimoMantenimiento},
    {"FhProximoMantenimiento", nullptr, &Mantenimiento::FhProximoMantenimiento},
    {"HsMantenimientoEsp", nullptr, &Mantenimiento::HsMantenimientoEsp},
    {"FhUltimoMantenimientoEsp", nullptr, &Mantenimiento::FhUltimoMantenimientoEsp},
    {"FhProximoMantenimientoEsp", nullptr, &Mantenimiento::FhProximoMantenimientoEsp},
};
} // namespace

base::Cargados::Valores Valores(const Novedad& n) {
    base::Cargados::Valores v;
    for (const CampoNovedad& c : kCampos)
        v.insert(QString::fromLatin1(c.nombre), c.miembro ? n.*c.miembro : n.Unidad.*c.unidad);
    // Added by hand as text, so that all the values in the map have one type and can be compared
    // alike.
    v.insert(QStringLiteral("Prioridad"), QString::number(n.OpcionPrioridad));
    return v;
}

void PonValores(Novedad& n, const base::Cargados::Valores& v) {
    // Only the fields present in the map are changed, and names are matched without regard to
    // case. A name found nowhere in the table is ignored.
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        if (it.key().compare(QLatin1String("Prioridad"), Qt::CaseInsensitive) == 0) {
            // Text that is no number becomes 0 here, which prioridadDe later stores as 4.
            n.OpcionPrioridad = it.value().toInt();
            continue;
        }
        for (const CampoNovedad& c : kCampos)
            if (it.key().compare(QLatin1String(c.nombre), Qt::CaseInsensitive) == 0) {
                (c.miembro ? n.*c.miembro : n.Unidad.*c.unidad) = it.value();
                break;
            }
    }
}

ResultadoGrabacion GrabaNovedad(const Novedad& n, bool ObligatorioMantenimiento, const QSet<QString>* cambiados,
                                bool cuentaComprobada) {
    // The work has two stages: everything that can be checked without writing is checked first and
    // refused through rehusa, then a single transaction does the writing. A null cambiados makes
    // an update write all its columns; cuentaComprobada skips the account lookup when the caller
    // has already done it.
    ResultadoGrabacion r;
    auto rehusa = [&](const QString& mensaje, const QString& titulo, int icono) {
        r.Mensaje = mensaje;
        r.Titulo = titulo;
        r.Icono = icono;
        return r;
    };
    if (ObligatorioMantenimiento && n.CodigoMant.trimmed().isEmpty())
        return rehusa(QStringLiteral("Debe informar el Codigo de Mantenimiento"), QString(), 0);
    if (n.Detalle.trimmed().isEmpty())
        return rehusa(QStringLiteral("Debe completar el Detalle."), QStringLiteral("Aviso al Usuario"),
                      base::vb::Information);
    // A record never names an account that does not exist.
    if (QString cuenta = n.Cuenta.trimmed(); !cuenta.isEmpty() && !cuentaComprobada) {
        bool existe = false;
        try {
            existe = BuscaCuenta(cuenta).has_value();
        } catch (const base::VbError& e) {
            return rehusa(e.Description(), QStringLiteral("Atención"), base::vb::Critical);
        }
        if (!existe)
            return rehusa(QStringLiteral("La cuenta ingresada es inexistente."), QStringLiteral("Atención"),
                          base::vb::Critical);
    }
    // Dates are stored as dates: what is not one is said before anything is written.
    const QDate dia = FechaDeTexto(n.Fecha);
    const std::optional<QTime> hora = HoraDeTexto(n.Hora);
    // The date is required, but an empty time passes as midnight.
    if (!dia.isValid() || !hora)
        return rehusa(
            QStringLiteral("La fecha y hora de la novedad (%1 %2) no son válidas.").arg(n.Fecha.trimmed(), n.Hora.trimmed()),
            QStringLiteral("Atención"), base::vb::Critical);
    const QDateTime cuando(dia, *hora);
    // A follow-up needs both its text and its date; with only one of them filled, no follow-up is
    // made and no message is given. Its time may be empty.
    const bool seguimiento = !n.ConceptoNuevo.trimmed().isEmpty() && !n.FechaNueva.trimmed().isEmpty();
    QDateTime cuandoNuevo;
    if (seguimiento) {
        const QDate d = FechaDeTexto(n.FechaNueva);
        const std::optional<QTime> h = HoraDeTexto(n.HoraNueva);
        if (!d.isValid() || !h)
            return rehusa(QStringLiteral("La fecha y hora para agendar (%1 %2) no son válidas.")
                              .arg(n.FechaNueva.trimmed(), n.HoraNueva.trimmed()),
                          QStringLiteral("Atención"), base::vb::Critical);
        cuandoNuevo = QDateTime(d, *h);
    }
    QList<QPair<QString, QVariant>> unidad;
    try {
        // Converted before the transaction, so a badly typed hour or date refuses the save with
        // nothing written. Without a maintenance code there is no unit to update, and its fields
        // are not even checked.
        if (!n.CodigoMant.trimmed().isEmpty()) unidad = valoresUnidad(n.Unidad, cambiados);
    } catch (const Fallo& f) {
        return rehusa(f.mensaje, QStringLiteral("Atención"), base::vb::Critical);
    }

    data::DB_Dll& b = db();
    if (!b.Conectada())
        return rehusa(QStringLiteral("No hay conexión con la base de datos."), QStringLiteral("Atención"),
                      base::vb::Critical);
    try {
        // Worked out before the transaction opens, so this lookup adds nothing to the time the
        // locks are held. The follow-up uses the same priority.
        const Prioridad p = prioridadDe(n);
        QString idSeguimiento; // the follow-up's ID ("" unknown: the notice then names the kind alone)
        // Must be open before the locked reads below, because their locks last only as long as the
        // transaction. An exception from here on skips the commit.
        ado::Transaction tx(b.Conexion());
        // A new record is inserted with the unit's next number. A record loaded into the editor is updated, never inserted again: when its row is gone
        // (deleted or converted into a task meanwhile) nothing is stored and the operator is told.
        const bool nueva = n.ID.trimmed().isEmpty() || n.ID.trimmed() == QLatin1String("0");
        bool esNumero = false;
        const long long clave = nueva ? 0 : idNumerico(n.ID, &esNumero);
        bool existe = false;
        long long numero = 0;
        if (!nueva) {
            if (!esNumero) throw Fallo{kNovedadInexistente};
            // The update lock is taken while checking that the row exists, so another workstation
            // cannot delete or convert it between this check and the update.
            auto rs = b.AbreRecordset(
                QStringLiteral("SELECT ID, Numero FROM MV_AGENDANOVEDADES WITH (UPDLOCK, HOLDLOCK) WHERE ID = ?"), {clave});
            existe = rs && !rs->Eof();
            if (!existe) throw Fallo{kNovedadInexistente};
            numero = static_cast<long long>(std::llround((*rs)("Numero").toDouble()));
        }
        if (existe) {
            // The record keeps the business unit and the number it was stored with: another unit's
            // record stays in its unit, and its number cannot clash with one of the saving user's.
            QVariantList v = valoresRegistro(n, cuando, n.Detalle, numero, p.numero);
            QStringList pares;
            QVariantList valores;
            // With only CODIGOESTADO changed, the columns written are USUARIO, ADJUNTO, PRIORIDAD
            // and CodigoEstado: the first two have no source field, and the priority depends on
            // the state. Those first two also guarantee that the SET list is never empty.
            for (int i = 0; i < kColumnas.size(); ++i) {
                const QString& c = kColumnas.at(i);
                if (c == QLatin1String("Numero") || c == QLatin1String("Unegocio")) continue;
                // What the operator left as loaded is not written: the row read above, locked
                // until the commit, keeps it as stored.
                const QStringList campos = camposDeColumna(c);
                if (cambiados && !campos.isEmpty() &&
                    std::none_of(campos.cbegin(), campos.cend(), [&](const QString& f) { return cambiados->contains(f); }))
                    continue;
                pares << c + QStringLiteral(" = ?");
                valores << v.at(i);
            }
            // The key goes in last because its mark, in the WHERE, comes after those of the SET
            // list.
            valores << clave;
            // The row read above stays locked until the commit, so the update finds it.
            b.AbreRecordset(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET ") + pares.join(QLatin1Char(',')) +
                                QStringLiteral(" WHERE ID = ?"),
                            valores);
            r.ID = QString::number(clave);
        } else {
            numero = siguienteNumero(UnidadNegocio(), true);
            b.AbreRecordset(sentenciaInsert(), valoresRegistro(n, cuando, n.Detalle, numero, p.numero));
            // The insert does not return the new ID, so it is read back by unit and number, a pair
            // the lock in siguienteNumero keeps from being claimed twice. If no row comes back,
            // r.ID stays empty.
            auto rs = b.AbreRecordset(QStringLiteral("SELECT ID FROM MV_AGENDANOVEDADES WHERE Unegocio = ? AND Numero = ?"),
                                      {UnidadNegocio(), numero});
            if (rs && !rs->Eof()) r.ID = numeroTexto((*rs)("ID"));
        }
        r.Numero = QString::number(numero);
        // Sent for new and updated records alike, before the commit, so a memo that fails with an
        // error also stops the save.
        memo(n, p);
        // The list is empty when there is no maintenance code or no filled, changed field; an
        // UPDATE with an empty SET list would be a syntax error.
        if (!unidad.isEmpty()) {
            QStringList pares;
            QVariantList v;
            for (const auto& [columna, valor] : unidad) {
                pares << columna + QStringLiteral(" = ?");
                v << valor;
            }
            v << inhouse::gUtil().CodigoFijo(n.CodigoMant.trimmed(), 25);
            b.AbreRecordset(QStringLiteral("UPDATE V_MA_MANTENIMIENTOS SET ") + pares.join(QLatin1Char(',')) +
                                QStringLiteral(" WHERE CODIGO = ?"),
                            v);
        }
        if (seguimiento) {
            // The follow-up is always a new record, with the unit's next number.
            const long long nuevo = siguienteNumero(UnidadNegocio(), true);
            b.AbreRecordset(sentenciaInsert(), valoresRegistro(n, cuandoNuevo, n.ConceptoNuevo, nuevo, p.numero));
            // Its ID goes with the notice: a list shows the new record without reading itself again.
            auto rs = b.AbreRecordset(QStringLiteral("SELECT ID FROM MV_AGENDANOVEDADES WHERE Unegocio = ? AND Numero = ?"),
                                      {UnidadNegocio(), nuevo});
            if (rs && !rs->Eof()) idSeguimiento = numeroTexto((*rs)("ID"));
            memo(n, p);
            QString sql, error;
            QVariantList params;
            const QString fechaHoraTexto = cuandoNuevo.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            // This call only builds the statement and its parameters, which are run below on the
            // open transaction. Its failure is turned into a VbError so that the record and the
            // follow-up are not committed without their agenda event.
            if (!Rt_Agenda::InsertarEventoAgenda(n.ConceptoNuevo, n.ConceptoNuevo, fechaHoraTexto,
                                                 Rt_Agenda::AgendaPara(Rt_Agenda::Origen::Novedad), QStringLiteral("NVDD"),
                                                 QString::number(nuevo), n.CodigoMant, n.Cuenta.trimmed(), true, sql,
                                                 &params, &error))
                throw base::VbError(base::err::TypeMismatch, error);
            b.AbreRecordset(sql, params);
            r.NumeroSeguimiento = QString::number(nuevo);
        }
        tx.commit();
        r.Grabada = true;
        // Notices go out only after the commit, so a list that reads the data on receiving one
        // finds it stored. The unit and the agenda are announced only if this save wrote to them.
        base::Avisos::Publica(data::cambio::Novedad, r.ID);
        if (seguimiento) base::Avisos::Publica(data::cambio::Novedad, idSeguimiento);
        if (!unidad.isEmpty()) base::Avisos::Publica(data::cambio::Mantenimiento, n.CodigoMant.trimmed());
        if (!r.NumeroSeguimiento.isEmpty()) base::Avisos::Publica(data::cambio::Agenda);
        return r;
    } catch (const base::VbError& e) {
        // These may already hold values from steps that ran before the failure; they are cleared
        // so the caller never sees the ID or number of a record that was not stored.
        r.ID.clear();
        r.Numero.clear();
        r.NumeroSeguimiento.clear();
        return rehusa(e.Description(), QStringLiteral("Atención"), base::vb::Critical);
    } catch (const Fallo& f) {
        r.ID.clear();
        r.Numero.clear();
        r.NumeroSeguimiento.clear();
        // A Fallo inside the transaction is an expected situation, such as a row that is gone, so
        // it shows as an exclamation and not as a critical error.
        return rehusa(f.mensaje, QStringLiteral("Atención"), base::vb::Exclamation);
    }
}

// ---- conversion ----

void setEnlaceTareas(EnlaceTareas e) { enlace() = std::move(e); }

namespace {
// The values of a news row that its task is built from (the assignee stands for the technician),
// to tell whether the row read inside the task's transaction is still the one read before it.
QStringList valoresTarea(ado::Recordset& rs) {
    QStringList v;
    // Values are compared as text and by position, so both readings must go through this function.
    // A column that starts to feed the task should be added here, or a change to it by another
    // workstation would go unnoticed.
    for (const char* c : {"FECHAHORA", "CUENTA", "IDTAREA", "DETALLE", "PARA", "TIEMPO", "PRIORIDAD"})
        v << texto(rs(QString::fromLatin1(c)));
    return v;
}
} // namespace

Conversion ConvertirEnTarea(const QString& id) {
    // The conversion reads and checks the record without locks, lets the task side prepare itself,
    // and finally has it save the task while reclama checks the row again and deletes it. No lock
    // is held while the operator answers a message or the panel gets ready.
    const EnlaceTareas& e = enlace();
    if (!e.Preparar || !e.Grabar) {
        base::MsgBox(QStringLiteral("La carga de tareas no está disponible."), base::vb::Information, kAvisoOperador);
        return Conversion::SinEnlace;
    }
    // The record and its checks come first: a refused conversion leaves the task panel as it was.
    TareaDesdeNovedad t;
    long long clave = 0;
    QStringList leida;
    try {
        bool ok = false;
        clave = idNumerico(id, &ok);
        std::shared_ptr<ado::Recordset> rs;
        // An ID that is no number leaves the recordset null, so it ends in the same message as a
        // row that is gone.
        if (ok)
            rs = db().AbreRecordset(
                QStringLiteral("SELECT N.*, T.DESCRIPCION AS DESCRIPCIONTAREA FROM MV_AGENDANOVEDADES N LEFT JOIN "
                               "V_TA_TAREAS T ON LTRIM(RTRIM(T.IDTAREA)) = LTRIM(RTRIM(N.IDTAREA)) WHERE N.ID = ?"),
                {clave});
        if (!rs || rs->Eof()) {
            base::MsgBox(kNovedadConvertida, base::vb::Information, kAvisoOperador);
            return Conversion::NoEncontrada;
        }
        // Kept as a snapshot to be compared with the locked row just before the deletion.
        leida = valoresTarea(*rs);
        const QString para = texto((*rs)("PARA")).trimmed();
        if (para.isEmpty()) {
            base::MsgBox(QStringLiteral("Para convertir una novedad en tarea deberá asignarle un usuario"),
                         base::vb::Information, kAvisoOperador);
            return Conversion::SinUsuario;
        }
        // The technician related to the user, as everywhere in the program; then one named after
        // the user, as offices that name their technicians so have always had it.
        QString idTecnico;
        for (const char* columna : {"USUARIOASOCIADO", "NOMBRE"}) {
            // The column name is put in as text because a name cannot be a bound parameter; it
            // comes only from the fixed pair above, while the user is bound. The ORDER BY makes
            // the choice repeatable: the lowest code wins when several technicians match.
            auto tec = db().AbreRecordset(QStringLiteral("SELECT TOP 1 IDTECNICO FROM V_TA_TECNICOS WITH(NOLOCK) WHERE "
                                                         "LTRIM(RTRIM(%1)) = ? ORDER BY IDTECNICO")
                                              .arg(QLatin1String(columna)),
                                          {para});
            idTecnico = tec && !tec->Eof() ? texto((*tec)("IDTECNICO")).trimmed() : QString();
            // The link by USUARIOASOCIADO takes precedence; the name is tried only when the first
            // search gives no code.
            if (!idTecnico.isEmpty()) break;
        }
        if (idTecnico.isEmpty()) {
            base::MsgBox(QStringLiteral("No hay un tecnico u operador asociado al usuario ") + para +
                             QStringLiteral("\r\n-Desde Maestros, Tecnicos, deberá relacionar un tecnico con un usuario del "
                                            "sistema"),
                         base::vb::Information, kAvisoOperador);
            return Conversion::SinTecnico;
        }
        t.Fecha = fechaTexto((*rs)("FECHAHORA"));
        t.Cuenta = texto((*rs)("CUENTA"));
        t.IdTarea = texto((*rs)("IDTAREA"));
        t.Descripcion = texto((*rs)("DESCRIPCIONTAREA"));
        t.IdTecnico = inhouse::gUtil().CodigoFijo(idTecnico, 4);
        t.Detalle = texto((*rs)("DETALLE"));
        t.TiempoEstimado = texto((*rs)("TIEMPO"));
        const QVariant pri = (*rs)("PRIORIDAD");
        // A null priority is passed on as 0, without the change to 4 that CargarNovedad makes.
        t.Prioridad = base::IsNullOrEmpty(pri) ? 0 : pri.toInt();
    } catch (const base::VbError& err) {
        base::MsgBox(err.Description(), base::vb::Critical, kAvisoOperador);
        return Conversion::NoGrabada;
    }
    // A task that cannot be placed on the placeholder order is not saved, and the news stays.
    if (!e.Preparar()) return Conversion::NoPreparada;
    // The record is taken inside the task's own transaction: the task is stored only when this
    // conversion deleted the news row, and only when the row still holds what the task was built
    // from. Another workstation that converted it first leaves nothing here to delete; one that
    // saved a new detail, assignee or other value of it meanwhile would lose that edit to a task
    // built from the older copy. Either way nothing of this one is stored.
    bool yaConvertida = false, cambiada = false;
    // Grabar has to run this inside its transaction, where a throw must stop the task from being
    // stored. The two flags are captured by reference, so the callback may only be called before
    // Grabar returns; they tell the code below why the save failed.
    const auto reclama = [clave, leida, &yaConvertida, &cambiada] {
        auto rs = db().AbreRecordset(
            QStringLiteral("SELECT * FROM MV_AGENDANOVEDADES WITH (UPDLOCK, HOLDLOCK) WHERE ID = ?"), {clave});
        if (!rs || rs->Eof()) {
            yaConvertida = true;
            throw base::VbError(base::err::StatementError,
                                QStringLiteral("La novedad ya fue convertida en tarea (o borrada) desde otro puesto."));
        }
        // Any difference stops the conversion, even one this task would not show: if the assignee
        // was changed meanwhile, the technician found earlier may no longer be the right one.
        if (valoresTarea(*rs) != leida) {
            cambiada = true;
            throw base::VbError(base::err::StatementError, kNovedadCambiada);
        }
        QString sql = QStringLiteral("DELETE FROM MV_AGENDANOVEDADES WHERE ID = ?");
        long borradas = 0;
        if (!db().EjecutaConsultaSQL(sql, {clave}, borradas))
            throw db().ErrorDeSentencia(base::err::StatementError, QStringLiteral("No se pudo quitar la novedad."));
        // The count confirms that this conversion is the one that removed the row; with any other
        // result the task must not be stored.
        if (borradas != 1) {
            yaConvertida = true;
            throw base::VbError(base::err::StatementError,
                                QStringLiteral("La novedad ya fue convertida en tarea (o borrada) desde otro puesto."));
        }
    };
    if (!e.Grabar(t, reclama))
        return yaConvertida ? Conversion::YaConvertida : cambiada ? Conversion::Cambiada : Conversion::NoGrabada;
    // The record went with the task's transaction (the task tells its own notice).
    base::Avisos::Publica(data::cambio::Novedad, QString::number(clave));
    return Conversion::Convertida;
}

// ---- visit calculator ----

void CalculaVisita(Mantenimiento& m) {
    // Works out the next ordinary and the next special visit independently and writes them as text
    // into m; nothing is saved here.
    auto& u = inhouse::gUtil();
    const float semanales = float(u.ValorMoneda(m.HsSemanales));
    // Shared by both calculations, so missing weekly hours are reported once even when both visits
    // have a last date.
    bool avisoHoras = false;
    // The next visit: the hours between maintenances at the unit's hours per day, rounded to whole
    // days half to even, after the last visit.
    auto proxima = [&](const QString& ultima, const QString& horasMant, QString& destino) {
        if (semanales <= 0) {
            if (!avisoHoras)
                base::MsgBox(QStringLiteral("Debe informar las horas semanales de uso del equipo."), base::vb::Information,
                             QStringLiteral("Atencion"));
            avisoHoras = true;
            // The next date is left as it was, and this exit also avoids dividing by zero or by a
            // negative use per day.
            return;
        }
        // With 35 weekly hours the unit works 5 a day, so 250 hours between maintenances make 50
        // days: a last visit on 01/03/2024 gives 20/04/2024.
        const float dias = float(u.ValorMoneda(horasMant)) / (semanales / 7.0f);
        // Rounded as the single-precision quotient reads, not its binary tail.
        const double leido = QString::number(double(dias), 'g', 7).toDouble();
        const QDate d = FechaDeTexto(ultima).addDays(qint64(base::RoundHalfEven(leido)));
        destino = d.toString(QStringLiteral("dd/MM/yyyy"));
    };
    if (FechaDeTexto(m.FhUltimoMantenimiento).isValid())
        proxima(m.FhUltimoMantenimiento, m.HsMantenimiento, m.FhProximoMantenimiento);
    else
        base::MsgBox(QStringLiteral("debe informar la fecha de la ultima visita, o fecha inicial"), base::vb::Information,
                     QStringLiteral("Atencion"));
    // The special maintenance is optional, so a missing last date is passed over without the
    // message the ordinary one gives.
    if (FechaDeTexto(m.FhUltimoMantenimientoEsp).isValid())
        proxima(m.FhUltimoMantenimientoEsp, m.HsMantenimientoEsp, m.FhProximoMantenimientoEsp);
}

} // namespace news
