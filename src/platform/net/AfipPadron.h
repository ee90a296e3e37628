#pragma once
// The tax agency's taxpayer register of scope A5 ("ws_sr_padron_a5"): getPersona_v2 with an access
// ticket of the authentication service, the represented taxpayer's CUIT and the CUIT looked up.
//
// The answer is turned into the values the quick entry of customers maps: the name, the fiscal
// address (street, locality, postal code, province), and the VAT registration in the register's
// short form:
//   imp_iva "AC"  registered for VAT (tax 30),
//           "EX"  VAT exempt (tax 32),
//           "NI"  not registered for VAT (tax 33, or registered in the simplified regime),
//           "N"   no VAT registration at all;
//   Monotributo "S" when registered in the simplified regime (monotributo), else "N".
#include "platform/net/AfipWsaa.h"

#include <QString>

namespace net {

struct PersonaPadron {
    QString Denominacion; // company name, or surname and names of a person
    QString Direccion;
    QString Localidad;
    QString provincia; // the agency's province description
    QString idProvincia; // the agency's province code
    QString cod_postal;
    QString imp_iva;
    QString Monotributo;
    QString estadoClave; // "ACTIVO", ...
};

struct ConfigPadron {
    QString url; // "https://.../sr-padron/webservices/personaServiceA5"
    OpcionesHttps https;
};

class ClientePadronA5 {
public:
    static QByteArray ArmaSobreConsulta(const TicketAcceso& ticket, const QString& cuitRepresentada,
                                        const QString& cuitBuscado);
    // Reads an answer: false with a Spanish `error` for a SOAP fault (a CUIT that does not exist
    // included) or an answer without data.
    static bool LeeRespuesta(const QByteArray& cuerpo, PersonaPadron& persona, QString& error);
    // The whole query. False with a Spanish `error` on any failure (network, time-out, fault).
    static bool Consultar(const ConfigPadron& config, const TicketAcceso& ticket, const QString& cuitRepresentada,
                          const QString& cuitBuscado, PersonaPadron& persona, QString& error);
};

} // namespace net
