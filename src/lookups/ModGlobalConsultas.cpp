/*
 * Keeps the look-up definitions, a file of fixed-length records, and the column widths, a text
 * file beside it, and connects the list controls to the data layer. InicializaConsultas sets the
 * path in the shared list control and puts a file in place when there is none. The other routines
 * ask RutaArchivoConsultas for that path. Definitions are read from disk on each call, so a record
 * just added is seen by the next search.
 */
#include "lookups/ModGlobalConsultas.h"
#include "base/ArchivoSeguro.h"
#include "lookups/Registro.h"

#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "base/Variant.h"
#include "data/ModFechas.h"
#include "data/Configuracion.h"
#include "data/ModArchivos.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/BusquedaCodigo.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/Rotulos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ModGlobal {

namespace {
const auto CI = Qt::CaseInsensitive;

// The widths file is looked for in this folder, so it follows the definitions file when its path
// changes.
QString carpetaConsultas() { return QFileInfo(RutaArchivoConsultas()).absolutePath(); }

QString rutaAnchos() { return base::findFileNoCase(carpetaConsultas(), QStringLiteral("CONSULTASLEN.QZT")); }

// One line of the widths file: two values between double quotes separated by a comma.
bool leeLineaAnchos(const QString& linea, QString& clave, QString& anchos) {
    // The line "VT_CLIENTES","100|200|" gives the key VT_CLIENTES and the widths 100|200|. A line
    // with a single value leaves the widths empty, and one with only blanks and commas answers
    // false.
    QStringList valores;
    int i = 0;
    const int n = static_cast<int>(linea.size());
    while (i < n && valores.size() < 2) {
        while (i < n && (linea[i] == QLatin1Char(' ') || linea[i] == QLatin1Char(','))) ++i;
        if (i >= n) break;
        if (linea[i] == QLatin1Char('"')) {
            const int fin = static_cast<int>(linea.indexOf(QLatin1Char('"'), i + 1));
            // A quote that is never closed takes the rest of the line, since mid with -1 reads to
            // the end. Commas between quotes stay in the value.
            valores << linea.mid(i + 1, fin < 0 ? -1 : fin - i - 1);
            i = fin < 0 ? n : fin + 1;
        } else {
            const int fin = static_cast<int>(linea.indexOf(QLatin1Char(','), i));
            valores << linea.mid(i, fin < 0 ? -1 : fin - i).trimmed();
            i = fin < 0 ? n : fin;
        }
    }
    if (valores.isEmpty()) return false;
    clave = valores.value(0);
    anchos = valores.value(1);
    return true;
}

// The first column of each list is the one searched, so its place matters: articles are searched
// by DESCRIPCION. ObtieneCamposConsulta turns the bars into commas and drops the outer ones.
const QList<DefinicionConsulta>& porDefecto() {
    static const QList<DefinicionConsulta> d = {
        {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|", ""},
        {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|", ""},
        {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|", ""},
        {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|", ""},
        {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|", ""},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|", ""},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|", ""},
        {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|", ""},
        {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|", ""},
        {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|", ""},
        {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|", ""},
    };
    return d;
}
} // namespace

QString RutaArchivoConsultas() {
    // Until InicializaConsultas has set the path, or if it is blank, the file of the data folder
    // is used.
    const QString r = inhouse::gConsultaCodigos().ArchivoConsultas;
    if (!r.trimmed().isEmpty()) return r;
    return base::findFileNoCase(base::dataDir(), QStringLiteral("consultas.qzt"));
}

// Needed before a list is shown, and SubConsultaLike calls it on each search. Repeating it does no
// more than set the same functions again.
void ConectaConsultaCodigos() {
    // Both controls read through the data layer: row-security rewrite, lost-link recovery, errors
    // raised to the control (which shows or passes them over as it says).
    const auto lector = [](const QString& sql, const QVariantList& valores) {
        // The values travel apart from the statement and the recordset is read-only, so a look-up
        // cannot edit rows through it.
        return data::gBaseDatos().AbreRecordset(sql, valores, ado::adOpenStatic, ado::adLockReadOnly);
    };
    inhouse::gConsultaCodigos().setLector(lector);
    inhouse::BusquedaCodigo::setLector(lector);
    // The list's title and headers read as captions, not as the database's names.
    inhouse::ConsultaCodigos::setRotulador(ui::RotuloLegible);
    inhouse::ConsultaCodigos::setFormateador(TextoCeldaConsulta);
}

// The null and numeric tests come before the conversion, which would fail on a blank or on text.
// nullopt means that this column has no format of its own.
std::optional<QString> TextoCeldaConsulta(const QString& columna, const QVariant& valor) {
    // A task's estimated time is kept in minutes and typed and shown everywhere else as "hh:mm".
    if (columna.compare(QLatin1String("HorasEstimadas"), Qt::CaseInsensitive) == 0 && !base::IsNullOrEmpty(valor) &&
        base::IsNumeric(valor))
        return ModGlobal::FmtHoras(base::CDbl(valor), nullptr, nullptr, true);
    return std::nullopt;
}

void InicializaConsultas() {
    ConectaConsultaCodigos();
    // The folder has to exist before the copy or the generated file can be written into it.
    QDir().mkpath(base::dataDir());
    const QString ruta = base::findFileNoCase(base::dataDir(), QStringLiteral("consultas.qzt"));
    // Set before anything is written, because GeneraConsultasDefault reaches the file through this
    // path.
    inhouse::gConsultaCodigos().ArchivoConsultas = ruta;
    // An existing file is left untouched, so the installation's own definitions survive each
    // start.
    if (QFile::exists(ruta)) return;
    const QString enviado = base::findFileNoCase(base::programDir(), QStringLiteral("consultas.qzt"));
    // When the copy fails, control falls through to the built-in definitions.
    if (QFile::exists(enviado) && ModGlobal::CopiarArchivo(enviado, ruta)) {
        // The copy may inherit read-only permissions, while AgregaDefinicionConsulta opens the
        // file for writing later.
        QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        const QString anchos = base::findFileNoCase(base::programDir(), QStringLiteral("CONSULTASLEN.QZT"));
        if (QFile::exists(anchos)) ModGlobal::CopiarArchivo(anchos, QDir(base::dataDir()).filePath(QStringLiteral("CONSULTASLEN.QZT")));
        return;
    }
    GeneraConsultasDefault();
}

QList<DefinicionConsulta> LeeDefinicionesConsulta(const QString& ruta) {
    QList<DefinicionConsulta> lista;
    QFile f(ruta.isEmpty() ? RutaArchivoConsultas() : ruta);
    // A missing or unreadable file gives an empty list and no error, the same answer as a file
    // without records.
    if (!f.open(QIODevice::ReadOnly)) return lista;
    while (true) {
        const QByteArray r = f.read(kLargoDefinicionConsulta);
        if (r.isEmpty()) break;
        lista << DefinicionConsulta::DeRegistro(r);
        // A short last record is still decoded and added, and then the reading ends.
        if (r.size() < kLargoDefinicionConsulta) break;
    }
    return lista;
}

void AgregaDefinicionConsulta(const DefinicionConsulta& d, const QString& ruta) {
    const QString destino = ruta.isEmpty() ? RutaArchivoConsultas() : ruta;
    QFile f(destino);
    // ReadWrite creates a missing file and keeps the contents of an existing one, whereas
    // WriteOnly alone would empty it.
    if (!f.open(QIODevice::ReadWrite))
        throw base::VbError(base::err::PathNotFound,
                            QStringLiteral("No se pudo abrir el archivo de consultas %1: %2").arg(destino, f.errorString()),
                            QStringLiteral("GeneraConsultasDefault"));
    // The next record goes after the last whole record, over a trailing partial one.
    const qint64 numero = f.size() / kLargoDefinicionConsulta + 1;
    // numero counts from 1. A file of two whole records and ten loose bytes gives 2 + 1 = 3, and
    // the write starts right after the second record, over those bytes.
    const QByteArray registro = d.Registro();
    if (!f.seek((numero - 1) * kLargoDefinicionConsulta) || f.write(registro) != registro.size())
        throw base::VbError(
            base::err::PathNotFound,
            QStringLiteral("No se pudo escribir el archivo de consultas %1: %2").arg(destino, f.errorString()),
            QStringLiteral("GeneraConsultasDefault"));
}

// Appends without looking for earlier records, so a second run would store every definition twice.
// InicializaConsultas gets here only when the data folder had no file and none could be copied.
void GeneraConsultasDefault() {
    for (const DefinicionConsulta& d : porDefecto()) {
        DefinicionConsulta r = d;
        r.NombreConsulta = r.NombreConsulta.trimmed();
        r.Campos = r.Campos.trimmed();
        r.Condicion.clear();
        AgregaDefinicionConsulta(r);
    }
}

// Does nothing for a table other than these two. It does not check for an existing record either:
// armaSinOrden calls it only after finding none.
void GeneraConsultaTropa(const QString& Tabla) {
    const QString ruta = base::findFileNoCase(carpetaConsultas(), QStringLiteral("CONSULTAS.QZT"));
    try {
        if (Tabla.trimmed().compare(QLatin1String("v_mv_tropa"), CI) == 0) {
            AgregaDefinicionConsulta({QStringLiteral("TROPA"), Tabla,
                                      QStringLiteral("|FechaDte|Dte|IdTropa|Patente|Chofer|NroGuia|CuitVendedor|"),
                                      QString()},
                                     ruta);
            // Seven widths for the seven columns above, in the same order, so a change to one list
            // needs the same change in the other. The nine of the stock table below follow the
            // same rule.
            GrabaAnchosConsulta(Tabla, QStringLiteral("1529.188|1575.081|1139.384|1304.258|3058.377|2908.234|1933.724|"));
        }
        if (Tabla.trimmed().compare(QLatin1String("V_MV_TROPA_STOCK"), CI) == 0) {
            AgregaDefinicionConsulta({QStringLiteral("TROPA_STOCK"), Tabla,
                                      QStringLiteral("|idTropa|categoria|secuencia|lado|kg|comprador|fecha|idPlanilla|id|"),
                                      QString()},
                                     ruta);
            GrabaAnchosConsulta(
                Tabla, QStringLiteral("1354.115|1079.327|1004.539|659.4944|1603.976|1575.081|1679.898|419.8328|419.8328|"));
        }
    } catch (const base::VbError& e) {
        // The definitions stay as they were.
        qCWarning(lookups::lcLookups) << "no se agregaron las consultas de tropas:" << e.Number() << e.Description();
    }
}

QList<QPair<QString, QString>> LeeAnchosConsulta() {
    QList<QPair<QString, QString>> lineas;
    QFile f(rutaAnchos());
    if (!f.open(QIODevice::ReadOnly)) return lineas;
    // Splitting on the line feed and then removing the carriage return accepts both kinds of line
    // ending. The empty piece after the last one is skipped as blank.
    for (const QByteArray& crudo : f.readAll().split('\n')) {
        QString clave, anchos;
        const QString linea = base::FromWindows1252(crudo).remove(QLatin1Char('\r'));
        if (linea.trimmed().isEmpty()) continue;
        if (leeLineaAnchos(linea, clave, anchos)) lineas.append({clave, anchos});
    }
    return lineas;
}

// Rewrites the whole file: the other keys keep their order, the old line of this key is dropped
// whatever its letter case, and the new one goes last. The old lines are all read before the file
// is written.
void GrabaAnchosConsulta(const QString& Clave, const QString& Anchos) {
    QByteArray salida;
    for (const auto& [clave, anchos] : LeeAnchosConsulta()) {
        if (clave.compare(Clave, CI) == 0) continue;
        salida += base::ToWindows1252(QStringLiteral("\"%1\",\"%2\"").arg(clave, anchos)) + "\r\n";
    }
    salida += base::ToWindows1252(QStringLiteral("\"%1\",\"%2\"").arg(Clave, Anchos)) + "\r\n";
    base::GrabaArchivo(rutaAnchos(), salida);
}

void ObtieneCamposConsulta(const QString& Tabla, QString& Campos, QString& CampoBusqueda, int) {
    // The searched column is always reset, but Campos keeps the caller's value when no record
    // matches, so the caller has to empty it first.
    CampoBusqueda.clear();
    const QString pedida = Tabla.trimmed();
    const bool stk = pedida.compare(QLatin1String("STK_MA_ARTICULOS"), CI) == 0;
    const bool articulos = stk || pedida.compare(QLatin1String("V_MA_ARTICULOS"), CI) == 0;
    const QString ruta = RutaArchivoConsultas();
    if (QFile::exists(ruta)) {
        for (const DefinicionConsulta& d : LeeDefinicionesConsulta(ruta)) {
            const QString tabla = DefinicionConsulta::Limpio(d.Tabla);
            const bool propia = tabla.compare(pedida, CI) == 0;
            const bool prestada = !propia && stk && tabla.compare(QLatin1String("V_MA_ARTICULOS"), CI) == 0;
            // STK_MA_ARTICULOS may borrow the record of V_MA_ARTICULOS. Whichever of the two
            // stands first in the file is used, since the loop stops at the first match.
            if (!propia && !prestada) continue;
            QString lista = inhouse::gUtil().TextoFijo(DefinicionConsulta::Limpio(d.Campos));
            // For V_MA_ARTICULOS, "|DESCRIPCION|IDARTICULO|" loses its last bar and becomes
            // ",V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO"; the leading comma is
            // removed below. Left in place, the last bar would turn into a table name without a
            // column.
            if (articulos) {
                if (lista.endsWith(QLatin1Char('|'))) lista.chop(1);
                lista = lista.replace(QLatin1String("|"), QLatin1Char(',') + pedida + QLatin1Char('.')).trimmed();
            } else {
                // "|NOMBRE|IDTECNICO|" becomes ",NOMBRE,IDTECNICO,", and both outer commas are cut
                // next.
                lista = lista.replace(QLatin1Char('|'), QLatin1Char(',')).trimmed();
            }
            if (lista.startsWith(QLatin1Char(','))) lista.remove(0, 1);
            if (lista.endsWith(QLatin1Char(','))) lista.chop(1);
            Campos = lista;
            // A one-column list is searched on that column.
            const int coma = static_cast<int>(lista.indexOf(QLatin1Char(',')));
            CampoBusqueda = coma < 0 ? lista.trimmed() : lista.left(coma);
            // Added only to a borrowed list, and after the searched column was taken, so that
            // column stays the first one of the file's record.
            if (prestada)
                Campos += data::configuracion().gMostrarStockEnConsultas ? QStringLiteral(",Deposito,Stock,PuntoPedido")
                                                                         : QStringLiteral(",Deposito");
            break;
        }
    }
    // The "*" tells the caller that no columns are defined; several searches answer it with a
    // warning.
    if (Campos.trimmed().isEmpty()) Campos = QStringLiteral("*");
}

} // namespace ModGlobal
