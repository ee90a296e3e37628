#include "data/GrabacionMovimientos.h"

#include "base/Dialogs.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/Registro.h"
#include "platform/ado/Ado.h"

#include <optional>

namespace data {

namespace {

const QString kTabla = QStringLiteral("V_MV_STATUS");
const QString kColumna = QStringLiteral("FechaHora_Grabacion");
const QString kNumero = QStringLiteral("NroGrabacion");

struct Columnas {
    bool grabacion = false;
    bool numero = false;
};

struct Sabido {
    std::optional<Columnas> tiene;
    const ado::Connection* conexion = nullptr; // the connection it was learned on
};

Sabido& sabido() {
    static Sabido s;
    return s;
}

// The table's columns, read from a select that returns no row: the same answer on every engine and
// driver, whatever their catalogs show. Nothing when the read fails.
std::optional<Columnas> leeColumnas(DB_Dll& db) {
    if (!db.Conectada()) return std::nullopt;
    try {
        std::shared_ptr<ado::Recordset> rs;
        db.AbreRecordset(QStringLiteral("SELECT * FROM V_MV_STATUS WHERE 1 = 0"), {}, rs);
        if (!rs || rs->State() != ado::adStateOpen) return std::nullopt;
        Columnas hay;
        for (int i = 0; i < rs->Fields().Count(); ++i) {
            const QString nombre = rs->Fields().Item(i).Name().trimmed();
            hay.grabacion = hay.grabacion || nombre.compare(kColumna, Qt::CaseInsensitive) == 0;
            hay.numero = hay.numero || nombre.compare(kNumero, Qt::CaseInsensitive) == 0;
        }
        rs->Close();
        return hay;
    } catch (const base::VbError& e) {
        qCWarning(lcData) << "columnas de V_MV_STATUS no leídas:" << e.Description();
        return std::nullopt;
    }
}

bool esEmbebida(const DB_Dll& db) {
    const auto cn = db.Conexion();
    return cn && cn->target().kind == ado::ConnectionTarget::Embedded;
}

} // namespace

namespace {

// What the company connection's V_MV_STATUS has; nothing when it could not be read.
std::optional<Columnas> columnas() {
    DB_Dll& db = gBaseDatos();
    Sabido& s = sabido();
    if (s.tiene && s.conexion == db.Conexion().get()) return s.tiene;
    const std::optional<Columnas> leido = leeColumnas(db);
    if (!leido) return std::nullopt;
    s.tiene = leido;
    s.conexion = db.Conexion().get();
    return leido;
}

} // namespace

bool MovimientosConGrabacion() {
    const std::optional<Columnas> c = columnas();
    return !c || c->grabacion;
}

bool MovimientosNumerados() {
    // The server keeps its own clock's stamp and the movements' numbers: the order is theirs there.
    if (!esEmbebida(gBaseDatos())) return false;
    const std::optional<Columnas> c = columnas();
    return c && c->numero;
}

bool PreparaGrabacionMovimientos() {
    DB_Dll& db = gBaseDatos();
    OlvidaGrabacionMovimientos();
    if (MovimientosConGrabacion()) return true;
    // The embedded company file gets its columns from its own schema, brought up to date when it
    // is opened; the statement below is the suite's server's.
    if (esEmbebida(db)) return false;
    db.LimpiaErroresConexion();
    db.AddField(kTabla, kColumna, QStringLiteral("DATETIME"), true, QStringLiteral("GETDATE()"));
    // The server's answer to the addition is in the connection's errors: read before anything
    // else runs on it.
    const QList<ado::Error> errores = db.ErroresConexion();
    OlvidaGrabacionMovimientos();
    if (MovimientosConGrabacion()) return true;
    const QString motivo = errores.isEmpty() ? QStringLiteral("el servidor no agregó la columna.")
                                             : OcultaClaves(errores.first().Description.trimmed());
    qCWarning(lcData) << "V_MV_STATUS sin FechaHora_Grabacion:" << motivo;
    base::MsgBox(AvisoSinGrabacion(motivo), base::vb::Information, QStringLiteral("Aviso al Operador"));
    return false;
}

QString SentenciaGrabacionMovimientos() {
    return DB_Dll::SentenciaAddField(kTabla, kColumna, QStringLiteral("DATETIME"), true, QStringLiteral("GETDATE()"))
        .simplified();
}

QString AvisoSinGrabacion(const QString& motivo) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("La tabla de movimientos de estado V_MV_STATUS no tiene la columna FechaHora_Grabacion, que "
                          "guarda cuándo se grabó cada movimiento, y no se pudo agregar: ") +
           motivo + crlf + crlf +
           QStringLiteral("Los estados se leen, se cambian y se finalizan igual, pero el estado actual de una orden o "
                          "tarea es el de su movimiento de fecha y hora más reciente (y, entre iguales, el de número "
                          "mayor), como en los demás programas del sistema: un cambio registrado con una fecha anterior "
                          "a la del estado actual no lo reemplaza.") +
           crlf + crlf +
           QStringLiteral("Para que el estado actual sea siempre el último registrado, el administrador de la base de "
                          "datos debe ejecutar una vez en el servidor:") +
           crlf + crlf + SentenciaGrabacionMovimientos();
}

void OlvidaGrabacionMovimientos() { sabido() = Sabido{}; }

} // namespace data
