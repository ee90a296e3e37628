/*
 * Builds the portal link of a budget, wraps it in an anchor and puts it into the message of an
 * Envio. ObtenerLink hands over to an installed function when there is one; otherwise it can only
 * refresh the link. The refresh cuts out the earlier anchor and appends a new one. It finds the
 * old anchor by the same literal marks that AnclaLink writes, so the two must change together.
 */
#include "messaging/EnlacePresupuesto.h"

#include "data/ModConfiguracion.h"
#include "messaging/Envio.h"
#include "messaging/Registro.h"

#include <QRandomGenerator>

namespace mensajeria {

namespace {
constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

// Place of the character in its group of three, by its position modulo 3 (shared with the portal).
constexpr int kCiclo[3] = {1, 0, 2};

ObtenerLinkFn& obtenerLinkInstalado() {
    static ObtenerLinkFn f;
    return f;
}
} // namespace

QString LeyendaLinkPresupuesto() { return QStringLiteral("LINK PARA VISUALIZAR Y FIRMAR NUESTRA PROPUESTA, AQUI"); }

// If 5 and 7 are drawn for each group, "ABC" becomes "5A7", "B57" and "57C". The upper bound of
// bounded() is exclusive, so the digits run from 1 to 9. The digits are drawn anew on each call,
// so mixed identifiers cannot be compared with each other directly.
QString MezclarIdentificador(const QString& Texto) {
    QString r;
    r.reserve(Texto.size() * 3);
    for (int i = 0; i < Texto.size(); ++i) {
        const QChar d1 = QChar('0' + static_cast<int>(QRandomGenerator::global()->bounded(1, 10)));
        const QChar d2 = QChar('0' + static_cast<int>(QRandomGenerator::global()->bounded(1, 10)));
        QString grupo(3, QChar());
        const int lugar = kCiclo[i % 3];
        int k = 0;
        for (int j = 0; j < 3; ++j) grupo[j] = j == lugar ? Texto.at(i) : (k++ == 0 ? d1 : d2);
        r += grupo;
    }
    return r;
}

QString DesmezclarIdentificador(const QString& Mezclado) {
    QString r;
    // Reads places 1, 3 and 8 of "5A7B5757C" and gives "ABC". An incomplete last group is ignored.
    for (int i = 0; i * 3 + 2 < Mezclado.size(); ++i) r += Mezclado.at(i * 3 + kCiclo[i % 3]);
    return r;
}

QString GenerarLinkPresupuesto(const QString& Id, const QString& IdC) {
    const QString base = ModGlobal::Cfg(QStringLiteral("URL_PORTAL_DOCUMENTOS")).trimmed();
    if (base.isEmpty()) return QString();
    QString ib = ModGlobal::Cfg(QStringLiteral("DATABASE_ID_WEB")).trimmed();
    if (ib.isEmpty()) ib = QStringLiteral("106");
    QString b = base;
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    return b + QStringLiteral("/ac/budget_file?id=") + MezclarIdentificador(Id) + QStringLiteral("&ib=") + ib +
           QStringLiteral("&idc=") + IdC.trimmed();
}

QString AnclaLink(const QString& link, const QString& leyenda) {
    return QStringLiteral("<a href='") + link + QStringLiteral("'> '") + leyenda + QStringLiteral("' </a>.");
}

void RefrescaLinkPresupuesto(Envio& envio) {
    const bool condicion = envio.TC.trimmed().compare(QLatin1String("PR"), CI) == 0 &&
                           envio.GeneralinkPrespuesto.trimmed().compare(QLatin1String("SI"), CI) == 0;
    if (!condicion) return; // the message is left as it is
    const qint64 id = envio.ObtenerIdContacto(QString());
    QString texto = envio.Mensaje;
    const int p = texto.indexOf(QLatin1String("<a href='"), 0, CI);
    if (p >= 0) {
        // The closing mark is 7 characters long, hence q + 7 below. When it is missing, q is -1
        // and the text stays as it is.
        const int q = texto.indexOf(QLatin1String("' </a>."), 0, CI);
        if (q > p) texto.replace(p, q + 7 - p, QStringLiteral("\r\n"));
    }
    const QString link = GenerarLinkPresupuesto(envio.Cuenta, QString::number(id));
    // The text is still written back here, so the old anchor goes even when no new one can be
    // built.
    if (link.isEmpty()) {
        qCWarning(lcMensajeria) << "budget link not built: the document portal's address is not set";
        envio.Mensaje = texto;
        return;
    }
    envio.Mensaje = texto + QStringLiteral("\r\n") + AnclaLink(link, LeyendaLinkPresupuesto());
}

void setObtenerLink(ObtenerLinkFn f) { obtenerLinkInstalado() = std::move(f); }

void ObtenerLink(Envio& envio, QString& Suc, QString& Nro, QString& Letra, bool CambiarLink, QString& Archivo,
                 QString& ArchivoAdjunto) {
    // An installed function takes both kinds of call, with CambiarLink set or clear.
    if (obtenerLinkInstalado()) {
        obtenerLinkInstalado()(envio, Suc, Nro, Letra, CambiarLink, Archivo, ArchivoAdjunto);
        return;
    }
    if (CambiarLink) RefrescaLinkPresupuesto(envio);
    else qCWarning(lcMensajeria) << "the budget-mail preparation is not installed";
}

} // namespace mensajeria
