// The sending window's load, message, send command, exit, attachment list and send-method switch.
#include "messaging/Envio.h"

#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "messaging/EnlacePresupuesto.h"
#include "messaging/Registro.h"
#include "messaging/SubidaWeb.h"
#include "vouchers/RolPrograma.h"
#include "vouchers/receipts/Recibos.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cctype>

namespace mensajeria {

namespace {
constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;
const QString CRLF = QStringLiteral("\r\n");

// An empty name means that none is fixed, and NombrePrograma then falls back to the running
// program's name.
QString& nombreProgramaFijo() {
    static QString n;
    return n;
}

// Runs a step whose errors the procedure passes over (logged).
template <class F>
void pasaPorAlto(const char* paso, F&& f) {
    // A step that throws ends there, but what it had already set stays and the caller goes on with
    // its next step. VbError is caught first so that its number reaches the log.
    try {
        f();
    } catch (const base::VbError& e) {
        qCWarning(lcMensajeria) << paso << e.Number() << e.Description();
    } catch (const std::exception& e) {
        qCWarning(lcMensajeria) << paso << e.what();
    }
}
} // namespace

int& gEnvioAutomatico() {
    static int v = 0;
    return v;
}

QStringList& gDestinatarios() {
    static QStringList v{QString()};
    return v;
}

QString PlaceholderNombre() { return QStringLiteral("Ingrese el Nombre"); }
QString PlaceholderCargo() { return QStringLiteral("Ingrese el Cargo"); }
QString PlaceholderTelefono() { return QStringLiteral("Ingrese el Celular"); }

Envio::Envio() = default;

QString Envio::NombrePrograma() {
    if (!nombreProgramaFijo().isEmpty()) return nombreProgramaFijo();
    return base::programName().trimmed();
}

void Envio::setNombrePrograma(const QString& nombre) { nombreProgramaFijo() = nombre; }

// The order matters: the account is loaded before a blank "De" takes its default sender, and the
// attachment is converted before anything else can use it. Each guarded step fails on its own, so
// the window still opens when one of them throws.
void Envio::Form_Load() {
    if (pSilencioso) Minimizada = true;
    pasaPorAlto("Form_Load", [&] {
        if (archAdjunto.contains(QLatin1String(".RPT"), CI)) {
            // A report file goes out as a PDF made from it, in the private temporary folder.
            const QString pdf =
                QDir(base::tempDir())
                    .filePath(QStringLiteral("adj_%1.PDF").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
            QString causa;
            if (recibos::ExportarReporte(archAdjunto, pdf, 31, &causa)) {
                archAdjunto = pdf;
                Adjunto = pdf;
                // Marks the PDF as made here, so that Form_Unload deletes this copy and never a
                // file the opener supplied.
                adjuntoExportado = pdf;
            } else if (!causa.isEmpty() && !pSilencioso) {
                // The attachment stays as it was; a missing report has already been told by the export.
                base::MsgBox(QStringLiteral("No se pudo exportar el adjunto ") + archAdjunto +
                                 QStringLiteral(" a PDF:") + CRLF + causa,
                             base::vb::Critical, QStringLiteral("Aviso al operador"));
            }
        }
    });
    pasaPorAlto("Form_Load",
                [&] { GeneralinkPrespuesto = ModGlobal::Cfg(QStringLiteral("GeneralinkPrespuesto")).trimmed(); });
    pasaPorAlto("Form_Load", [&] { CargarCuentaCorreo(); });
    // The rest of the account's load step: the look-up's addresses and the preview layout.
    gDestinatarios() = QStringList{QString()};
    // The preview shows only with a web file, MostrarAntes set and EnvioManual clear; the next
    // line overrides this one for a manual send.
    NavegadorVisible = !ArchivoWeb.isEmpty() && MostrarAntes;
    if (ArchivoWeb.isEmpty() || EnvioManual) NavegadorVisible = false;
    // Heights are in twips, 20 to a point: 63 points when the preview needs the room, 273 when the
    // message has it alone.
    AltoMensaje = NavegadorVisible ? 1260 : 5460;
    pasaPorAlto("Form_Load", [&] { CargaMensaje(); });
    if (De.trimmed().isEmpty()) De = cuentaCorreo.De;
    MensajeVisible = true;
    pasaPorAlto("Form_Load", [&] { VerificarContacto(); });
}

void Envio::Form_Unload() {
    pSalir = true;
    // With marcaSalidaWhatsapp set, EnvioManual keeps its value through the unload.
    if (!marcaSalidaWhatsapp) EnvioManual = false;
    if (!adjuntoExportado.isEmpty()) {
        QFile::remove(adjuntoExportado);
        adjuntoExportado.clear();
    }
}

// Fills a blank message in two stages: the remembered text where allowed, then two line breaks and
// the company's name. A call with revisado false first clears a message still identical to the
// remembered one; text the operator has edited no longer matches and is kept.
void Envio::CargaMensaje(bool revisado) {
    // The last message the operator typed fills an empty one only where somebody reviews the mail
    // before it goes: an automatic or silent send would carry another customer's text unseen, also
    // when the window's load had already put it there.
    if (!revisado && !m_mensajeReutilizado.isEmpty() && Mensaje == m_mensajeReutilizado) Mensaje.clear();
    if (Mensaje.trimmed().isEmpty() && revisado && !pSilencioso &&
        !vouchers::esRol(vouchers::RolPrograma::FacturacionAutomatica)) {
        QString aux;
        // The key joins "UM_", the user and the program name, so each user has a separate
        // remembered message per program.
        ModGlobal::Cfg(QStringLiteral("UM_") + data::sesion().gUsuarioSistema.trimmed() + NombrePrograma(), aux);
        Mensaje = aux.contains(QLatin1String("http:"), CI) ? QString() : aux;
        // Kept so that a later call with revisado false can tell this text from one the opener
        // set. When nothing was remembered it is empty, and that comparison is skipped.
        m_mensajeReutilizado = Mensaje;
    }
    if (Mensaje.trimmed().isEmpty()) Mensaje = CRLF + CRLF + ModGlobal::Cfg(QStringLiteral("Nombre")).trimmed();
}

// The automatic mark is set before the subject is checked, so a refused send changes it too.
// Enviado is cleared first so that an earlier success cannot be taken for this one; callers read
// it afterwards, because the result of EnviarPyMail is not passed on.
void Envio::cmdSend_Click() {
    gEnvioAutomatico() = ChkAutomatico ? 1 : 0;
    Enviado = false;
    if (Asunto.trimmed().isEmpty()) {
        if (!pSilencioso)
            base::MsgBox(QStringLiteral("Debe informar el asunto del mensaje"), base::vb::Information,
                         QStringLiteral("Aviso al operador!"));
        campoFoco = QStringLiteral("Asunto");
        return;
    }
    pasaPorAlto("cmdSend_Click", [&] { EnviarPyMail(); });
}

// Only sets state: the window closes when its owner acts on descargar.
void Envio::cmdExit_Click() {
    gEnvioAutomatico() = 2;
    EnvioManual = false;
    pSalir = true;
    descargar = true;
}

// For "a.pdf; b.pdf;;a.pdf" the result is "a.pdf" and "b.pdf". The comparison is case-sensitive,
// so "A.pdf" would count as another file.
QStringList ListaAdjuntos(const QString& adjuntos) {
    QStringList r;
    for (const QString& p : adjuntos.split(QLatin1Char(';'))) {
        const QString ruta = p.trimmed();
        if (!ruta.isEmpty() && !r.contains(ruta)) r << ruta;
    }
    return r;
}

void Envio::AgregaAdjuntos(const QStringList& rutas) {
    QStringList yaEstan = ListaAdjuntos(Adjunto);
    for (const QString& r : rutas) {
        if (r.trimmed().isEmpty() || yaEstan.contains(r.trimmed())) continue;
        // Recorded at once so that a path repeated within rutas is also added only once.
        yaEstan << r.trimmed();
        if (Adjunto.isEmpty()) Adjunto = r;
        else Adjunto += QLatin1Char(';') + r;
    }
}

void Envio::MostrarProgreso(int porcentaje) { lblProgress = QStringLiteral("%") + QString::number(porcentaje); }

void Envio::AgregarEstado(const QString& texto) { lstStatus.append(texto); }

// Turns the e-mail text into plain text: message, subject, then document links. A message
// containing the cash balance heading is dropped whole, while subject and links remain.
QString ArmaMensajeWhatsapp(const QString& mensaje, const QString& asunto, const QString& documentos) {
    QString m = mensaje.trimmed().isEmpty() ? QString() : mensaje + CRLF;
    if (m.contains(QLatin1String("SALDO CONSOLIDADO DE CAJA "), CI)) m.clear();
    // The longer mark "'> '" must go before "'>", or its blank and quote would stay behind. "<a
    // href='L'> 'C' </a>." is reduced to "LC", and the loop below puts a line break between link
    // and caption.
    for (const char* pieza : {"<a href='", "'> '", "'>", "' </a>.", "' </a>.", "</a>."}) m.remove(QLatin1String(pieza), CI);
    const QString leyenda = LeyendaLinkPresupuesto();
    int p = m.indexOf(leyenda, 0, CI);
    while (p >= 0) {
        m.insert(p, CRLF);
        // Resumes after the inserted break and the caption; searching from p again would find the
        // same caption forever.
        p = m.indexOf(leyenda, p + CRLF.size() + leyenda.size(), CI);
    }
    if (!m.trimmed().isEmpty()) m += QStringLiteral(" ") + CRLF;
    m += CRLF + asunto.trimmed();
    if (!documentos.isEmpty()) m += CRLF + CRLF + QStringLiteral("Link del documento : ") + documentos.trimmed();
    m += CRLF;
    return m;
}

// Switching to e-mail changes only the method and the caption. Switching to WhatsApp uploads the
// attachments and then builds the text, which needs LinkDocumento to be complete.
void Envio::optMetodoEnvio_Click(int Index) {
    Metodo = Index == 1 ? 1 : 0;
    if (Index != 1) {
        Caption = QStringLiteral("Formulario Envio de eMail");
        return;
    }
    LinkDocumento.clear();
    Caption = QStringLiteral("Formulario Envio de Whatsapp");
    frmEsperaVisible = true;
    // What goes up is what the attachment box holds now (the operator may have removed or added
    // files since the last switch), each file once.
    const QStringList entradas = ListaAdjuntos(Adjunto);
    archAdjunto = entradas.join(QLatin1Char(';'));
    const QString hoy = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // A failed upload gives no link: its line never goes into the message as if it were one.
    QStringList fallidas;
    const auto sube = [&](const QString& archivo, QString nombre, QString ext) {
        bool mantener = false;
        const ResultadoSubida s = uploadAdjuntoWeb(archivo, nombre, ext, mantener, false, false, pSilencioso);
        if (s.ok) return s.link;
        // Only uploads that were tried and failed are named to the operator; one that was not
        // tried just yields no link.
        if (s.intentado) fallidas << archivo;
        return QString();
    };
    if (entradas.size() >= 2) {
        QString juntos;
        for (int i = 0; i < entradas.size(); ++i) {
            const QString link = sube(entradas.at(i), hoy + QLatin1Char('_') + QString::number(i), QStringLiteral("PDF"));
            // Each link is put in front, so the last file comes first: links L0 and L1 give L1,
            // then L0.
            if (!link.isEmpty()) juntos = link + CRLF + juntos;
        }
        if (!juntos.isEmpty()) LinkDocumento = CRLF + juntos + CRLF;
    } else if (entradas.size() == 1) {
        // A single file is named after its voucher, for instance TC "PR" and IdComprobante "12"
        // give "PR12"; without a TC the name is today's date.
        const QString nombre = !TC.isEmpty() ? TC + IdComprobante : hoy;
        const QString ext = (!TC.isEmpty() || archAdjunto.trimmed().contains(QLatin1String(".pdf"), CI))
                                ? QStringLiteral("PDF")
                                : QStringLiteral("HTML");
        LinkDocumento = sube(archAdjunto, nombre, ext);
    }
    if (!fallidas.isEmpty() && !pSilencioso)
        base::MsgBox(QStringLiteral("No se pudo subir al servidor de documentos; el mensaje va sin su link:") + CRLF +
                         fallidas.join(CRLF),
                     base::vb::Information, QStringLiteral("Aviso"));
    frmEsperaVisible = false;
    txtMensajeWhatsapp = ArmaMensajeWhatsapp(Mensaje, Asunto, LinkDocumento);
}

// ---- file names from links ----

QString GetStringFile(QString& Value, bool Force) {
    QString v = Value;
    // Done before decoding, so that a literal plus written as "%2B" survives.
    if (Force) v.replace(QLatin1Char('+'), QLatin1Char(' '));
    // Decoded as UTF-8 bytes: "%C3%B3" is one letter.
    QByteArray bytes;
    const QByteArray crudo = v.toUtf8();
    for (qsizetype i = 0; i < crudo.size(); ++i) {
        const char c = crudo.at(i);
        if (c == '%' && i + 2 < crudo.size() && std::isxdigit(static_cast<unsigned char>(crudo.at(i + 1))) &&
            std::isxdigit(static_cast<unsigned char>(crudo.at(i + 2)))) {
            bool ok = false;
            const int n = crudo.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(static_cast<char>(n));
                // Skips the two digits; the loop's own increment skips the "%".
                i += 2;
                continue;
            }
        }
        bytes.append(c);
    }
    v = QString::fromUtf8(bytes);
    v.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The caller gets the decoded text with its blanks, while the returned name has underscores
    // instead.
    Value = v;
    QString r = v;
    r.replace(QLatin1Char(' '), QLatin1Char('_'));
    return r;
}

// "x/Nota%20A+1.pdf" gives "Nota_A_1.pdf". Without a slash the result is an invalid QVariant,
// which differs from the empty text given for a refused name.
QVariant ObtenerNombreArchivoURL(const QString& Direccion) {
    const int p = Direccion.lastIndexOf(QLatin1Char('/'));
    if (p < 0) return QVariant();
    QString cola = Direccion.mid(p + 1);
    // The checks below must follow the decoding, since "%2F" or "%5C" only then becomes a folder
    // separator.
    QString nombre = GetStringFile(cola, true);
    // A name for a local file: no folder part and nothing that climbs out of the folder.
    if (nombre.contains(QLatin1Char('\\')) || nombre.contains(QLatin1Char('/')) || nombre == QLatin1String(".") ||
        nombre == QLatin1String("..") || nombre.contains(QChar(0)))
        return QString();
    return nombre;
}

QString ColorARGB(const QString& Color) { return recibos::ColorAHtml(Color); }

} // namespace mensajeria
