/*
 * Looks up one taxpayer in the agency's register and turns the XML answer into a PersonaPadron.
 * Consultar drives the work: it builds the envelope, sends it with EnviaSoap and hands the body to
 * LeeRespuesta, which gathers values while streaming through the XML and decides the outcome once
 * the reader stops. Nothing is kept between calls, and the access ticket is used as passed in,
 * without looking at its expiration.
 */
#include "platform/net/AfipPadron.h"

#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

namespace net {

namespace {
constexpr int kIva = 30;
constexpr int kIvaExento = 32;
constexpr int kIvaNoInscripto = 33;
constexpr int kMonotributo = 20;
} // namespace

QByteArray ClientePadronA5::ArmaSobreConsulta(const TicketAcceso& ticket, const QString& cuitRepresentada,
                                              const QString& cuitBuscado) {
    // The four values go in with a single arg call, so a "%1" that happened to be inside a value
    // is not replaced again. Each is escaped because it lands in element text.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                       "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                       "xmlns:a5=\"http://a5.soap.ws.server.puc.sr/\">"
                                       "<soapenv:Header/><soapenv:Body><a5:getPersona_v2>"
                                       "<token>%1</token><sign>%2</sign>"
                                       "<cuitRepresentada>%3</cuitRepresentada><idPersona>%4</idPersona>"
                                       "</a5:getPersona_v2></soapenv:Body></soapenv:Envelope>")
                            .arg(EscapaXml(ticket.token), EscapaXml(ticket.sign), EscapaXml(cuitRepresentada.trimmed()),
                                 EscapaXml(cuitBuscado.trimmed()));
    return xml.toUtf8();
}

bool ClientePadronA5::LeeRespuesta(const QByteArray& cuerpo, PersonaPadron& p, QString& error) {
    // Cleared first, so a failed read leaves no values of an earlier taxpayer in a reused object.
    p = PersonaPadron();
    QXmlStreamReader r(cuerpo);
    // The names of the elements open at this point, outermost first. They are local names, so the
    // prefixes chosen by the service do not matter.
    QStringList camino;
    QString falla, codigoFalla, razonSocial, apellido, nombre;
    QStringList erroresConstancia;
    QSet<int> impuestos;
    bool hayDatosGenerales = false;
    bool monotributista = false;
    // True when the element is open at any depth, the current one included.
    auto dentro = [&camino](const char* nombreElemento) {
        for (const QString& e : camino)
            if (e.compare(QLatin1String(nombreElemento), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    // atEnd is also true after a parse error, so a malformed body ends the loop too.
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QString n = r.name().toString();
            if (n == QLatin1String("datosGenerales")) hayDatosGenerales = true;
            if (n == QLatin1String("datosMonotributo")) monotributista = true;
            camino << n;
        } else if (t == QXmlStreamReader::EndElement) {
            if (!camino.isEmpty()) camino.removeLast();
        } else if (t == QXmlStreamReader::Characters && !r.isWhitespace() && !camino.isEmpty()) {
            const QString n = camino.last();
            const QString v = r.text().toString().trimmed();
            if (n == QLatin1String("faultstring")) falla += v;
            else if (n == QLatin1String("faultcode")) codigoFalla += v;
            else if (n == QLatin1String("error") && dentro("errorConstancia")) erroresConstancia << v;
            else if (dentro("domicilioFiscal")) {
                if (n == QLatin1String("direccion")) p.Direccion = v;
                else if (n == QLatin1String("localidad")) p.Localidad = v;
                else if (n == QLatin1String("codPostal")) p.cod_postal = v;
                else if (n == QLatin1String("descripcionProvincia")) p.provincia = v;
                else if (n == QLatin1String("idProvincia")) p.idProvincia = v;
            } else if (dentro("datosGenerales")) {
                if (n == QLatin1String("razonSocial")) razonSocial = v;
                else if (n == QLatin1String("apellido")) apellido = v;
                else if (n == QLatin1String("nombre")) nombre = v;
                else if (n == QLatin1String("estadoClave")) p.estadoClave = v;
            }
            // Kept apart from the chain above so that a tax number counts whichever branch took
            // the text. Text that is not a number is skipped, and the set absorbs repeats.
            if (n == QLatin1String("idImpuesto") && dentro("impuesto")) {
                bool ok = false;
                const int id = v.toInt(&ok);
                if (ok) impuestos.insert(id);
            }
        }
    }
    // When a faultstring was read before the XML broke, the next check reports the agency's own
    // words instead of the parser's.
    if (r.hasError() && !hayDatosGenerales && falla.isEmpty()) {
        error = QStringLiteral("La respuesta del padrón no se pudo leer (%1)").arg(r.errorString());
        return false;
    }
    if (!falla.isEmpty() || !codigoFalla.isEmpty()) {
        error = QStringLiteral("El padrón de AFIP respondió: %1").arg(falla.isEmpty() ? codigoFalla : falla);
        return false;
    }
    if (!hayDatosGenerales) {
        error = erroresConstancia.isEmpty()
                    ? QStringLiteral("El padrón de AFIP no devolvió datos para el CUIT consultado")
                    : QStringLiteral("El padrón de AFIP respondió: %1").arg(erroresConstancia.join(QStringLiteral("; ")));
        return false;
    }
    // A company name wins. Otherwise "PEREZ" and "JUAN" give "PEREZ JUAN", and the trim drops the
    // leading space when there is no surname.
    p.Denominacion = !razonSocial.isEmpty()
                         ? razonSocial
                         : (apellido + (nombre.isEmpty() ? QString() : QStringLiteral(" ") + nombre)).trimmed();
    // Either the datosMonotributo element or tax 20 is enough. This must come before the VAT
    // chain, which reads the flag.
    if (impuestos.contains(kMonotributo)) monotributista = true;
    // The first match wins: taxes {30, 32} give "EX", {20, 30} give "AC" with Monotributo "S",
    // {20} alone gives "NI" with "S", and no known tax gives "N" with "N".
    if (impuestos.contains(kIvaExento)) p.imp_iva = QStringLiteral("EX");
    else if (impuestos.contains(kIva)) p.imp_iva = QStringLiteral("AC");
    else if (impuestos.contains(kIvaNoInscripto) || monotributista) p.imp_iva = QStringLiteral("NI");
    else p.imp_iva = QStringLiteral("N");
    p.Monotributo = monotributista ? QStringLiteral("S") : QStringLiteral("N");
    return true;
}

bool ClientePadronA5::Consultar(const ConfigPadron& config, const TicketAcceso& ticket, const QString& cuitRepresentada,
                                const QString& cuitBuscado, PersonaPadron& persona, QString& error) {
    const RespuestaHttp r =
        EnviaSoap(config.url, ArmaSobreConsulta(ticket, cuitRepresentada, cuitBuscado), QString(), config.https);
    // Nothing was parsed on this path, so `persona` keeps whatever the caller had in it.
    if (!r.enviado) {
        error = QStringLiteral("Padrón de AFIP: %1").arg(r.error);
        return false;
    }
    // The body is read whatever the HTTP status, because SOAP faults usually arrive with status
    // 500 and their text says more than the number. The status replaces the message only when the
    // body is blank.
    if (!LeeRespuesta(r.cuerpo, persona, error)) {
        if (r.estado >= 400 && r.cuerpo.trimmed().isEmpty())
            error = QStringLiteral("El padrón de AFIP respondió con el estado HTTP %1").arg(r.estado);
        return false;
    }
    return true;
}

} // namespace net
