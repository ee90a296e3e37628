/*
 * Turns a contact number and a message into a WhatsApp Web address and has the desktop open it.
 * AbreWhatsapp checks both inputs, lets DireccionWhatsapp build the address from the normalized
 * number and the encoded text, and answers whether the opening worked. The functions share no
 * changing state.
 */
#include "messaging/Whatsapp.h"

#include "base/Dialogs.h"
#include "messaging/SubidaWeb.h"
#include "platform/inhouse/EstacionTrabajo.h"

#include <QRegularExpression>
#include <QUrl>

namespace mensajeria {

namespace {
const QString kHost = QStringLiteral("web.whatsapp.com");
}

QString NormalizaNumeroWhatsapp(const QString& numero) {
    // The country rule goes by the "+" as typed; then only the digits stay (brackets, dots and the
    // like are no part of a number the service reads).
    const bool internacional = numero.trimmed().startsWith(QLatin1Char('+'));
    QString n;
    for (const QChar c : numero)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) n += c;
    // Typed in international form: its own country code stands.
    if (internacional) return QLatin1Char('+') + n;
    // "5491145678901" is complete and only gets the "+". "54 11 4567-8901" has twelve digits, so
    // its 54 is cut and "+549" put in front, giving the same number. The length test keeps a
    // ten-digit national number that happens to begin with 54 from losing those digits.
    if (n.startsWith(QLatin1String("549"))) return QLatin1Char('+') + n;
    // Country code 54 and a ten-digit national number without the mobile 9.
    if (n.startsWith(QLatin1String("54")) && n.size() == 12) return QStringLiteral("+549") + n.mid(2);
    return QStringLiteral("+549") + n;
}

QString CodificaTextoWhatsapp(const QString& texto) {
    QString t = texto;
    // CR LF must be replaced first; otherwise its CR would become a second line break.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return QString::fromLatin1(QUrl::toPercentEncoding(t));
}

QString DireccionWhatsapp(const QString& numero, const QString& texto) {
    return QStringLiteral("https://") + kHost + QStringLiteral("/send?phone=") +
           QString::fromLatin1(QUrl::toPercentEncoding(NormalizaNumeroWhatsapp(numero))) + QStringLiteral("&text=") +
           CodificaTextoWhatsapp(texto);
}

bool AbreWhatsapp(const QString& numero, const QString& texto, bool pSilencioso, QString* direccion) {
    const auto aviso = [&](const QString& m) {
        if (!pSilencioso) base::MsgBox(m, base::vb::Information, QStringLiteral("Aviso"));
    };
    if (!numero.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        aviso(QStringLiteral("Debe informar el número de contacto"));
        return false;
    }
    if (texto.trimmed().isEmpty()) {
        aviso(QStringLiteral("Debe informar el mensaje a enviar"));
        return false;
    }
    if (texto.contains(LineaErrorSubida(QString()).trimmed())) {
        aviso(QStringLiteral("El mensaje contiene un documento que no se pudo subir: quite esa línea o vuelva a subir el "
                             "documento antes de enviar."));
        return false;
    }
    const QString d = DireccionWhatsapp(numero, texto);
    // Filled before the desktop is called, so the caller has the address even if opening fails; a
    // refused number or text leaves it untouched.
    if (direccion) *direccion = d;
    if (!inhouse::gEstacion().EjecutaArchivo(0, QStringLiteral("open"), d, QString(), QString(), 1)) {
        aviso(QStringLiteral("No se pudo abrir WhatsApp Web en el navegador."));
        return false;
    }
    return true;
}

// A mobile number of blanks only counts as none. The chosen number is returned as typed, not
// normalized.
QString NumeroDeContacto(const QString& celular, const QString& telefono) {
    return celular.trimmed().isEmpty() ? telefono : celular;
}

} // namespace mensajeria
