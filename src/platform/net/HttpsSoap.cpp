/*
 * Sends one SOAP envelope as a blocking HTTPS POST and reports the outcome in a RespuestaHttp.
 * EnviaSoap checks the address, sets up a curl handle of its own and lets acumula gather the reply
 * straight into the result's body while the request runs. When the transfer fails, mensajeCurl
 * supplies the Spanish text. Calls share nothing but the one-time start of libcurl.
 */
#include "platform/net/HttpsSoap.h"

#include <curl/curl.h>

#include <mutex>

namespace net {

namespace {
// libcurl must be started before the first handle is made; call_once makes simultaneous first
// callers wait until that start has finished.
void iniciaCurl() {
    static std::once_flag una;
    std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A reply may come in several blocks, so each is appended. Returning any count other than tam * n
// would make libcurl abort the transfer.
size_t acumula(char* datos, size_t tam, size_t n, void* destino) {
    static_cast<QByteArray*>(destino)->append(datos, static_cast<qsizetype>(tam * n));
    return tam * n;
}

// Prefers the text libcurl left in the error buffer and falls back to its general text for the
// code when that buffer is empty.
QString mensajeCurl(CURLcode codigo, const char* detalle) {
    const QString tecnico = QString::fromUtf8(detalle && *detalle ? detalle : curl_easy_strerror(codigo));
    switch (codigo) {
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("El servidor no respondió a tiempo (%1)").arg(tecnico);
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("No se encontró el servidor (%1)").arg(tecnico);
    case CURLE_COULDNT_CONNECT: return QStringLiteral("No se pudo conectar con el servidor (%1)").arg(tecnico);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("No se pudo verificar el certificado del servidor (%1)").arg(tecnico);
    case CURLE_UNSUPPORTED_PROTOCOL: return QStringLiteral("Solo se admiten direcciones https (%1)").arg(tecnico);
    default: return QStringLiteral("Error de comunicación con el servidor (%1)").arg(tecnico);
    }
}
} // namespace

RespuestaHttp EnviaSoap(const QString& url, const QByteArray& sobre, const QString& accionSoap,
                        const OpcionesHttps& opciones) {
    RespuestaHttp r;
    if (!url.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        r.error = QStringLiteral("La dirección del servicio debe comenzar con https://");
        return r;
    }
    iniciaCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("No se pudo iniciar la comunicación https");
        return r;
    }
    char detalle[CURL_ERROR_SIZE] = {0};
    const QByteArray urlBytes = url.trimmed().toUtf8();
    const QByteArray ca = opciones.archivoCA.toLocal8Bit();
    const QByteArray accion = "SOAPAction: \"" + accionSoap.toUtf8() + "\"";
    curl_slist* cabeceras = nullptr;
    cabeceras = curl_slist_append(cabeceras, "Content-Type: text/xml; charset=utf-8");
    cabeceras = curl_slist_append(cabeceras, accion.constData());
    // A header name with no value removes the header: libcurl then never sends "Expect:
    // 100-continue" and waits for no interim answer before a large body.
    cabeceras = curl_slist_append(cabeceras, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(qMax(1, opciones.segundosConexion)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(qMax(1, opciones.segundosTotal)));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer, so the envelope must stay alive and unchanged until the
    // request ends; the explicit size spares it from looking for a final zero.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, sobre.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(sobre.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabeceras);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &acumula);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.cuerpo);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detalle);

    const CURLcode codigo = curl_easy_perform(curl);
    if (codigo == CURLE_OK) {
        // An HTTP error status still counts as sent: a 500 carrying a SOAP fault gives enviado
        // true, estado 500 and the fault in cuerpo.
        r.enviado = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.estado);
    } else {
        r.vencido = codigo == CURLE_OPERATION_TIMEDOUT;
        r.error = mensajeCurl(codigo, detalle);
        // A transfer cut halfway may have left part of a reply here; callers get an empty body
        // instead.
        r.cuerpo.clear();
    }
    curl_slist_free_all(cabeceras);
    curl_easy_cleanup(curl);
    return r;
}

QString EscapaXml(const QString& texto) { return texto.toHtmlEscaped(); }

} // namespace net
