#pragma once
// Taxpayer data from the tax agency for a CUIT: the access ticket of the authentication service
// (kept until it expires) and the taxpayer register of scope A5, through the HTTPS clients of
// platform/net, with the settings of the installation:
//
//   "rutaCertificadoAutCertificanteFE"  certification-authority file that verifies the agency's
//                                       servers (blank: "afip_ca_info.crt" in the data folder)
//   "AFIP_CERTIFICADO", "AFIP_CLAVEPRIVADA"  the system's certificate and key (blank:
//                                       "Certificado.crt" and "CPrivada.key" in the data folder)
//   "AFIP_AMBIENTE"                     "HOMOLOGACION" for the agency's testing hosts, else production
//   "AFIP_URL_WSAA", "AFIP_URL_PADRON_A5", "AFIP_URL_CONSTANCIA"  addresses replacing the defaults
//   "AFIP_TIMEOUT_CONEXION", "AFIP_TIMEOUT"  seconds (10 and 30 by default)
//   "CuitSistemas" (statistics database)  the CUIT on whose behalf the register is queried; there
//                                       is no built-in one: the query is refused when it is empty.
#include <QString>

namespace ModCuitAFIP {

struct ConfigAfip {
    QString urlWsaa;
    QString urlPadron;
    QString urlConstancia;
    QString certificado;
    QString clavePrivada;
    QString archivoCA;
    int segundosConexion = 10;
    int segundosTotal = 30;
    QString cuitRepresentada;
};

// The settings as they stand (no file is checked here).
ConfigAfip LeeConfigAfip();

// The request: the outputs are emptied first (the VAT condition is left as given); on success they
// carry the taxpayer's name, street, locality, postal code, province (the agency's description)
// and VAT condition (a TA_CONDIVA code). Every failure sets Fallo and a Spanish MensajeFallo:
// a missing certificate, key or certification-authority file (the messages of the suite), no
// represented CUIT, a refused ticket, a CUIT the register does not know, a network failure or a
// time-out. Nothing is shown here.
void consultaPadronContribuyentesAFIP(const QString& Cuit, QString& Nombre, QString& Calle, QString& Localidad,
                                      QString& CodPostal, QString& Provincia, QString& CondicionIva, bool& Fallo,
                                      QString& MensajeFallo);

// The VAT condition for the register's VAT and simplified-regime registration.
QString CondicionIvaAfip(const QString& imp_iva, const QString& monotributo);

// The province code of TA_ESTADOS for the agency's province (its description or its code).
QString CodProvincia(const QString& Provincia);

// The registration-certificate page for the number typed: its digits only (a CUIT of eleven digits),
// else "" (nothing is opened).
QString UrlConstancia(const QString& Numero);

} // namespace ModCuitAFIP
