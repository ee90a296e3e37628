#pragma once
// The tax agency's authentication service (WSAA): a login ticket request (an XML document naming
// the service) signed as CMS with the system's certificate and private key, sent to the service's
// loginCms operation, answers an access ticket: a token and a sign valid until an expiration time.
//
// The agency refuses a new ticket for the same certificate and service while one is still valid,
// so tickets are kept until they expire and reused: in memory, and in an owner-only file of the
// program's data folder so that a restarted program finds it too.
#include "platform/net/HttpsSoap.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace net {

struct TicketAcceso {
    QString token;
    QString sign;
    QDateTime generado;
    QDateTime expira;
    // Usable at `ahora`: token and sign present and at least a minute left before it expires.
    bool Vigente(const QDateTime& ahora) const;
};

struct ConfigWsaa {
    QString url; // the loginCms address ("https://.../ws/services/LoginCms")
    QString certificado; // PEM certificate of the system ("Certificado.crt")
    QString clavePrivada; // PEM private key ("CPrivada.key")
    QString servicio; // the service the ticket is for ("ws_sr_padron_a5")
    OpcionesHttps https;
};

class ClienteWsaa {
public:
    // The login ticket request. Its generation time is ten minutes before `ahora` (clocks differ)
    // and its expiration ten minutes after.
    static QByteArray ArmaPedidoTicket(const QString& servicio, const QDateTime& ahora, quint32 idUnico);
    // The request signed as CMS (the content attached), DER in base64. Empty with `error` set when
    // the certificate or the key cannot be read or do not match.
    static QByteArray FirmaCms(const QByteArray& pedido, const QString& certificado, const QString& clavePrivada,
                               QString& error);
    // The SOAP envelope of loginCms for the signed request.
    static QByteArray ArmaSobreLogin(const QByteArray& cmsBase64);
    // Reads the service's answer: the ticket, or nullopt with `error` set (a SOAP fault's text,
    // a missing token). `yaAutenticado` tells the fault of a ticket still valid elsewhere.
    static std::optional<TicketAcceso> LeeRespuestaLogin(const QByteArray& cuerpo, QString& error,
                                                         bool* yaAutenticado = nullptr);

    // A valid ticket for the configuration: the kept one while it is valid, else a new login.
    // nullopt with a Spanish `error` when none could be had.
    static std::optional<TicketAcceso> ObtieneTicket(const ConfigWsaa& config, QString& error);

    // The folder of the kept tickets (the program's data folder by default); tests point it
    // elsewhere. Limpia forgets every ticket kept in memory and in the folder.
    static void setCarpetaTickets(const QString& carpeta);
    static void LimpiaTickets();
    // How many logins were sent by this process (for diagnostics and tests).
    static int LoginsEnviados();
};

} // namespace net
