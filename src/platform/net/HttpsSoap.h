#pragma once
// One SOAP request over HTTPS through libcurl: the server's certificate is always verified (against
// the given certification-authority file, else the system's store), the host name must match it,
// only https addresses are accepted, and every request has a connection and a total time-out.
#include <QByteArray>
#include <QString>

namespace net {

struct OpcionesHttps {
    QString archivoCA; // certification-authority file (PEM); empty: the system's store
    int segundosConexion = 10; // connection time-out
    int segundosTotal = 30; // whole request time-out
};

struct RespuestaHttp {
    bool enviado = false; // the server answered (any HTTP status)
    long estado = 0; // HTTP status
    QByteArray cuerpo;
    bool vencido = false; // the time-out ran out
    QString error; // Spanish description when not sent
};

// POSTs the envelope with "text/xml; charset=utf-8" and the SOAPAction header (quoted; may be
// empty). Never raises.
RespuestaHttp EnviaSoap(const QString& url, const QByteArray& sobre, const QString& accionSoap,
                        const OpcionesHttps& opciones);

// Escapes a text for XML element content.
QString EscapaXml(const QString& texto);

} // namespace net
