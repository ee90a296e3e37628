/*
 * Looks a taxpayer up in the AFIP register and turns the answer into the codes the local database
 * uses. A query reads the settings afresh through LeeConfigAfip, checks the certificate files and
 * the represented CUIT, obtains an access ticket and only then asks the register, so it ends at
 * the first stage that fails. The province comes back as the agency's text or code, and
 * CodProvincia turns that into a TA_ESTADOS code in a separate call. The address of the
 * certificate page comes from the same settings and needs no ticket.
 */
#include "lookups/ModCuitAFIP.h"
#include "lookups/Registro.h"

#include "base/Paths.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/net/AfipPadron.h"
#include "platform/net/AfipWsaa.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <vector>

namespace ModCuitAFIP {

namespace {
const auto CI = Qt::CaseInsensitive;

QString cfg(const char* clave) { return ModGlobal::Cfg(QString::fromLatin1(clave)).trimmed(); }

// Zero and negative values count as not configured, so a time-out cannot be switched off here:
// "45" gives 45, while "0" or "-5" gives porDefecto.
int segundos(const char* clave, int porDefecto) {
    const int v = static_cast<int>(base::Val(cfg(clave)));
    return v > 0 ? v : porDefecto;
}

// Which file was looked for and where, so the operator knows what to put in which folder. A file
// that no setting names is looked for in the data folder and then in the program's folder.
QString dondeSeBusco(const QString& ruta, bool porDefecto) {
    const QFileInfo fi(ruta);
    QString texto = QStringLiteral(". Se buscó el archivo \"%1\" en la carpeta \"%2\"")
                        .arg(fi.fileName(), QDir::toNativeSeparators(fi.absolutePath()));
    if (porDefecto) {
        const QString programa = QDir::toNativeSeparators(QDir(base::programDir()).absolutePath());
        // When both folders are the same, naming the second would only repeat the first.
        if (programa != QDir::toNativeSeparators(fi.absolutePath()))
            texto += QStringLiteral(" y en la carpeta del programa \"%1\"").arg(programa);
    }
    return texto + QLatin1Char('.');
}

// Compares against ASCII '0' to '9' because QChar::isDigit also accepts the digits of other
// scripts, which must not reach an address.
QString soloDigitos(const QString& s) {
    QString r;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    return r;
}

// One row links the agency's code, up to three spellings of the name and the local code. Unfilled
// name slots are null, so a reader must test them before use.
struct Provincia {
    const char* codigoAfip;
    std::array<const char*, 3> nombres;
    const char* codigo;
};
const std::vector<Provincia>& provincias() {
    static const std::vector<Provincia> p = {
        {"0", {"Ciudad Autónoma de Buenos Aires", "Ciudad Autonoma de Buenos Aires", "CIUDAD AUTONOMA BUENOS AIRES"}, "0"},
        {"1", {"Buenos Aires"}, "1"},
        {"2", {"Catamarca"}, "3"},
        {"3", {"Córdoba", "Cordoba"}, "4"},
        {"4", {"Corrientes"}, "5"},
        {"5", {"Entre Ríos", "Entre Rios"}, "2"},
        {"6", {"Jujuy"}, "9"},
        {"7", {"Mendoza"}, "12"},
        {"8", {"La Rioja"}, "11"},
        {"9", {"Salta"}, "15"},
        {"10", {"San Juan"}, "17"},
        {"11", {"San Luis"}, "18"},
        {"12", {"Santa Fe"}, "21"},
        {"13", {"Santiago del Estero"}, "19"},
        {"14", {"Tucumán", "Tucuman"}, "22"},
        {"16", {"Chaco"}, "6"},
        {"17", {"Chubut"}, "7"},
        {"18", {"Formosa"}, "8"},
        {"19", {"Misiones"}, "13"},
        {"20", {"Neuquén", "Neuquen"}, "14"},
        {"21", {"La Pampa"}, "10"},
        {"22", {"Río Negro", "Rio Negro"}, "16"},
        {"23", {"Santa Cruz"}, "20"},
        {"24", {"Tierra del Fuego"}, "23"},
    };
    return p;
}

// Accepts the agency's code or one of the names, ignoring case: "3" and "cordoba" both give "4". A
// text without a row, such as "15", gives "". The result carries no leading zero and may not exist
// in TA_ESTADOS, which CodProvincia checks.
QString codigoDeTabla(const QString& texto) {
    for (const Provincia& p : provincias()) {
        if (texto.compare(QString::fromLatin1(p.codigoAfip), CI) == 0) return QString::fromLatin1(p.codigo);
        // The names hold accented letters and are read as UTF-8, so the source must stay in that
        // encoding or the accented spellings stop matching.
        for (const char* n : p.nombres)
            if (n && texto.compare(QString::fromUtf8(n), CI) == 0) return QString::fromLatin1(p.codigo);
    }
    return QString();
}

// LTRIM lets a code stored with blanks on its left match. A query that cannot be opened counts as
// "does not exist".
bool existeProvincia(const QString& codigo) {
    auto& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    const bool hay = db.AbrirRecordset(
                         QStringLiteral("SELECT * FROM TA_ESTADOS WHERE LTRIM(CODIGO)=") + data::LiteralTexto(codigo), rs) &&
                     !rs->Bof();
    db.CierraRecordset(rs);
    return hay;
}
} // namespace

ConfigAfip LeeConfigAfip() {
    ConfigAfip c;
    // Only the first four letters are compared, in either case; another value, or a blank one,
    // selects the production hosts.
    const bool prueba = cfg("AFIP_AMBIENTE").startsWith(QLatin1String("HOMO"), CI);
    c.urlWsaa = cfg("AFIP_URL_WSAA");
    if (c.urlWsaa.isEmpty())
        c.urlWsaa = prueba ? QStringLiteral("https://wsaahomo.afip.gov.ar/ws/services/LoginCms")
                           : QStringLiteral("https://wsaa.afip.gov.ar/ws/services/LoginCms");
    c.urlPadron = cfg("AFIP_URL_PADRON_A5");
    if (c.urlPadron.isEmpty())
        c.urlPadron = prueba ? QStringLiteral("https://awshomo.afip.gov.ar/sr-padron/webservices/personaServiceA5")
                             : QStringLiteral("https://aws.afip.gov.ar/sr-padron/webservices/personaServiceA5");
    c.urlConstancia = cfg("AFIP_URL_CONSTANCIA");
    if (c.urlConstancia.isEmpty())
        c.urlConstancia =
            QStringLiteral("https://seti.afip.gob.ar/padron-puc-constancia-internet/ConsultaConstanciaAction.do");
    c.certificado = cfg("AFIP_CERTIFICADO");
    if (c.certificado.isEmpty()) c.certificado = base::dataFile(QStringLiteral("Certificado.crt"));
    c.clavePrivada = cfg("AFIP_CLAVEPRIVADA");
    if (c.clavePrivada.isEmpty()) c.clavePrivada = base::dataFile(QStringLiteral("CPrivada.key"));
    c.archivoCA = base::localPath(cfg("rutaCertificadoAutCertificanteFE"));
    if (c.archivoCA.isEmpty()) c.archivoCA = base::dataFile(QStringLiteral("afip_ca_info.crt"));
    c.segundosConexion = segundos("AFIP_TIMEOUT_CONEXION", 10);
    c.segundosTotal = segundos("AFIP_TIMEOUT", 30);
    QString cuit;
    // A failed read of this key must not abort the whole configuration: it is logged and the CUIT
    // stays empty, which consultaPadronContribuyentesAFIP reports with its own message.
    try {
        cuit = ModGlobal::CfgQZ(QStringLiteral("CuitSistemas")).trimmed();
    } catch (const base::VbError& e) {
        qCWarning(lookups::lcLookups) << "clave CuitSistemas no leída:" << e.Number() << e.Description();
        cuit.clear();
    }
    c.cuitRepresentada = inhouse::gUtil().QuitaTextos(cuit, QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("/"));
    return c;
}

// "NI" or "N" is settled by the second argument: with "N" or "NI" there the result is "2", and
// with other text, even empty, it is "5". An unknown or empty imp_iva ends as "1", the same as
// "AC".
QString CondicionIvaAfip(const QString& imp_iva, const QString& monotributo) {
    const QString i = imp_iva.trimmed();
    if (i.compare(QLatin1String("AC"), CI) == 0 || i.compare(QLatin1String("S"), CI) == 0) return QStringLiteral("1");
    if (i.compare(QLatin1String("NI"), CI) == 0 || i.compare(QLatin1String("N"), CI) == 0) {
        const QString m = monotributo.trimmed();
        return m.compare(QLatin1String("N"), CI) == 0 || m.compare(QLatin1String("NI"), CI) == 0 ? QStringLiteral("2")
                                                                                                 : QStringLiteral("5");
    }
    if (i.compare(QLatin1String("EX"), CI) == 0) return QStringLiteral("4");
    return QStringLiteral("1");
}

QString CodProvincia(const QString& Provincia) {
    QString codigo;
    // Up to three characters are taken for an agency code and go straight to the table; longer
    // texts are first searched as a description, so the installation's own rows win over the
    // built-in names.
    if (Provincia.size() > 3) {
        auto& db = data::gBaseDatos();
        std::shared_ptr<ado::Recordset> rs;
        if (db.AbrirRecordset(QStringLiteral("select * from TA_ESTADOS where [DESCRIPCION] = ?"), {Provincia}, rs) &&
            !rs->Bof())
            codigo = inhouse::gUtil().ValorCampo((*rs)(QStringLiteral("Codigo"))).trimmed();
        db.CierraRecordset(rs);
        if (!codigo.isEmpty()) return codigo;
    }
    codigo = codigoDeTabla(Provincia.trimmed());
    if (codigo.isEmpty()) return QString();
    if (existeProvincia(codigo)) return codigo;
    // Installations may keep one-digit codes with a leading zero. For "3" the table gives "4"; if
    // TA_ESTADOS lacks "4" but has "04", the result is "04".
    if (codigo.size() == 1 && existeProvincia(QLatin1Char('0') + codigo)) return QLatin1Char('0') + codigo;
    return QString();
}

QString UrlConstancia(const QString& Numero) {
    const QString digitos = soloDigitos(Numero);
    if (digitos.size() != 11) return QString();
    const ConfigAfip c = LeeConfigAfip();
    // Only an https address is accepted from the settings; another scheme gives "", just like a
    // number without eleven digits.
    if (!c.urlConstancia.startsWith(QLatin1String("https://"), CI)) return QString();
    return c.urlConstancia + QLatin1Char('?') + digitos;
}

void consultaPadronContribuyentesAFIP(const QString& Cuit, QString& Nombre, QString& Calle, QString& Localidad,
                                      QString& CodPostal, QString& Provincia, QString& CondicionIva, bool& Fallo,
                                      QString& MensajeFallo) {
    Nombre.clear();
    Calle.clear();
    Localidad.clear();
    CodPostal.clear();
    Provincia.clear();
    // Starts as failed so that each early return below reports a failure; only the last statement
    // clears it.
    Fallo = true;
    MensajeFallo.clear();

    const ConfigAfip c = LeeConfigAfip();
    // The files are checked before connecting so the operator learns which one is missing instead
    // of seeing a generic connection error. isFile also rejects a path that names a folder.
    if (!QFileInfo(c.certificado).isFile()) {
        MensajeFallo =
            QStringLiteral("La ruta informada del certificado (.crt) es incorrecta, verifiquelo y vuelva a intentarlo") +
            dondeSeBusco(c.certificado, cfg("AFIP_CERTIFICADO").isEmpty());
        return;
    }
    if (!QFileInfo(c.clavePrivada).isFile()) {
        MensajeFallo =
            QStringLiteral("La ruta de la clave privada (.key) informada es incorrecta, verifiquelo y vuelva a intentarlo") +
            dondeSeBusco(c.clavePrivada, cfg("AFIP_CLAVEPRIVADA").isEmpty());
        return;
    }
    if (!QFileInfo(c.archivoCA).isFile()) {
        MensajeFallo = QStringLiteral("La ruta informada del certificado de la autoridad certificante(.crt) es incorrecta, "
                                      "verifiquelo y vuelva a intentarlo") +
                       dondeSeBusco(c.archivoCA, cfg("rutaCertificadoAutCertificanteFE").trimmed().isEmpty());
        return;
    }
    if (c.cuitRepresentada.isEmpty()) {
        MensajeFallo = QStringLiteral("No está configurado el CUIT en cuyo nombre se consulta el padrón de AFIP "
                                      "(clave CuitSistemas), verifiquelo y vuelva a intentarlo");
        return;
    }
    const QString buscado =
        inhouse::gUtil().QuitaTextos(Cuit, QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("/"));

    // The same certification authority and time-outs serve both the ticket request and the
    // register query.
    net::OpcionesHttps https;
    https.archivoCA = c.archivoCA;
    https.segundosConexion = c.segundosConexion;
    https.segundosTotal = c.segundosTotal;
    // A ticket is valid for the one service named here, so it must be the register that is queried
    // below.
    net::ConfigWsaa wsaa{c.urlWsaa, c.certificado, c.clavePrivada, QStringLiteral("ws_sr_padron_a5"), https};
    QString error;
    const auto ticket = net::ClienteWsaa::ObtieneTicket(wsaa, error);
    if (!ticket) {
        MensajeFallo = error;
        return;
    }
    net::PersonaPadron p;
    if (!net::ClientePadronA5::Consultar(net::ConfigPadron{c.urlPadron, https}, *ticket, c.cuitRepresentada, buscado, p,
                                         error)) {
        MensajeFallo = error;
        return;
    }
    Nombre = p.Denominacion;
    Calle = p.Direccion;
    Localidad = p.Localidad;
    CodPostal = p.cod_postal;
    // Without a description the agency's code is handed over; CodProvincia understands both.
    Provincia = p.provincia.isEmpty() ? p.idProvincia : p.provincia;
    CondicionIva = CondicionIvaAfip(p.imp_iva, p.Monotributo);
    Fallo = false;
}

} // namespace ModCuitAFIP
