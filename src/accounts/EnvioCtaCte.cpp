/*
 * Mails account statements, one mail per account, and keeps the sender and the sending mode that a
 * run uses. EnviaCtaCte makes the run folder, settles whether mails are reviewed, then for each
 * account builds the statement, writes it as HTML and as an attachment, and hands both to the
 * installed sender. The sender must be set before a run, or the accounts end up in the skipped
 * list. Reports go through one shared report object, whose destination is switched to file during
 * the run and back to the screen at its end.
 */
#include "accounts/EnvioCtaCte.h"

#include "accounts/EstadoCuenta.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/Emisor.h"
#include "data/ModConfiguracion.h"
#include "platform/ado/BusyWait.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/Expression.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "vouchers/printing/ImprimirComprobante.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace accounts {

namespace {

EnviaCorreoCtaCte& enviador() {
    static EnviaCorreoCtaCte e;
    return e;
}
std::function<int&()>& origenModo() {
    static std::function<int&()> o;
    return o;
}
// Returns a reference so that reading and setting act on the same integer, either the one the
// program linked or the one here. The choice is made on each call, and linking another origin does
// not carry the old value over.
int& modo() {
    static int m = 0;
    return origenModo() ? origenModo()() : m;
}

const QString kTitulo = QStringLiteral("Aviso al operador!");

QString sinSaltos(QString t) {
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t;
}

// The report file configured for the statement letter (TA_REPORTES), else the shipped layout.
QString reporteCarta() {
    const QString r = impresion::NombreReporte(QStringLiteral("RP_CARTACTACTE"), QString(), nullptr, QString());
    return r.trimmed().isEmpty() ? QStringLiteral("RP_CARTACTACTE") : r;
}

QString emisor(const QString& unidad) {
    QString nombre, cuit, inicio, iibb, iva, pv, domicilio;
    try {
        ModGlobal::DatosEmisorUNeg(unidad, nombre, cuit, inicio, iibb, iva, pv, domicilio);
    } catch (const base::VbError&) {
        // A missing VAT condition raises after every output has been set: the name is there.
    }
    return nombre;
}

// A level that already exists is accepted and gets the owner-only permissions again. The closing
// test makes sure that the path really is a folder.
bool creaNivel(const QString& ruta) {
    QDir d(ruta);
    if (!d.exists() && !QDir().mkpath(ruta)) return false;
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(ruta).isDir();
}

} // namespace

void setEnviaCorreoCtaCte(EnviaCorreoCtaCte e) { enviador() = std::move(e); }
EnviaCorreoCtaCte enviaCorreoCtaCte() { return enviador(); }
int ModoEnvioMail() { return modo(); }
void setModoEnvioMail(int m) { modo() = m; }
void setOrigenModoEnvioMail(std::function<int&()> origen) { origenModo() = std::move(origen); }

// Zero is the caller's sign to skip the account. EnviaCtaCte does not ask for PDF here, as it has
// the report written as RPT and converts it afterwards.
int TipoExportacionAdjunto(const QString& formato) {
    const QString f = formato.trimmed().toUpper();
    if (f == QLatin1String("HTML") || f == QLatin1String("HTM")) return inhouse::report::filetype::Html;
    if (f == QLatin1String("RTF")) return inhouse::report::filetype::Rtf;
    if (f == QLatin1String("XLS")) return inhouse::report::filetype::Xls;
    if (f == QLatin1String("PDF")) return inhouse::report::filetype::Pdf;
    if (f == QLatin1String("RPT")) return inhouse::report::filetype::Rpt;
    return 0;
}

QString CreaCarpetaEnvio(const QDateTime& momento, const QString& base) {
    // The parameter does not hide the namespace: before "::" only namespaces and types are looked
    // up, so base::tempDir() still reaches the function.
    QString ruta = base.trimmed().isEmpty() ? base::tempDir() : base.trimmed();
    // 5 March 2024 at 14:07:09 gives E-MAILS/ENVIOS/05-03-2024/14.07.09. Slashes would split the
    // date into further levels, and colons are not allowed in Windows file names.
    const QStringList niveles = {
        QStringLiteral("E-MAILS"), QStringLiteral("ENVIOS"),
        momento.date().toString(QStringLiteral("dd/MM/yyyy")).replace(QLatin1Char('/'), QLatin1Char('-')),
        momento.time().toString(QStringLiteral("HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('.'))};
    // One level at a time, because creaNivel sets permissions on the last folder of its path only;
    // a single mkpath would leave the folders above it with the default ones.
    for (const QString& n : niveles) {
        ruta = QDir(ruta).filePath(n);
        if (!creaNivel(ruta)) return QString();
    }
    return ruta;
}

// The checks run in a fixed order: folder, accounts, mode question. A cancelled run, or one
// without accounts, therefore still reports the folder it made. In the loop a failed account gets
// its reason in Omitidas and the next one is tried, unless the cause is a database lock.
ResultadoEnvioCtaCte EnviaCtaCte(const QList<CuentaEnvio>& cuentas, const QString& unidad, bool proveedores) {
    ResultadoEnvioCtaCte r;
    auto& rep = inhouse::impresionReportes();
    const QString asunto = ModGlobal::Cfg(QStringLiteral("EMAIL_ASUNTO")).trimmed();
    r.Carpeta = CreaCarpetaEnvio(base::Clock::workstationNow());
    if (r.Carpeta.isEmpty()) {
        base::MsgBox(QStringLiteral("No se pudo crear la carpeta de envíos en la carpeta temporal."), base::vb::Critical,
                     kTitulo);
        return r;
    }
    if (cuentas.isEmpty()) {
        base::MsgBox(QStringLiteral("No hay cuentas seleccionadas, recuerde seleccionar las cuentas"), base::vb::Information,
                     kTitulo);
        rep.setDestinoImpresion(rep.DestinoPantalla());
        return r;
    }

    // The mode is settled once for the whole run. A sender that changes the shared mode affects
    // the next click, not the mails still to come in this one.
    ModoEnvio modoClic = ModoEnvioMail() == 1 ? ModoEnvio::Automatico : ModoEnvio::Revision;
    if (modoClic == ModoEnvio::Automatico) {
        const int resp = base::MsgBox(
            QStringLiteral("Se enviarán %1 estados de cuenta en forma automática, sin revisarlos.\n¿Desea continuar?\n\n"
                           "(No: revisar cada mensaje antes de enviarlo)")
                .arg(cuentas.size()),
            base::vb::YesNoCancel | base::vb::Question, kTitulo);
        if (resp == base::vb::Cancel) {
            r.Cancelado = true;
            return r;
        }
        if (resp != base::vb::Yes) modoClic = ModoEnvio::Revision;
    }

    const QString reporte = reporteCarta();
    const QString clave = ClaveEstacionCtaCte();
    const QString empresa = QStringLiteral("empresa = ") + inhouse::report::formulaText(emisor(unidad));
    // The text of every mail of the run: the balances' message ("email_Mensaje", as the page's own
    // mail gives it) and the company's signature; the statement goes as the page and the attachment.
    // A line typed for one customer in the mail form is that customer's; it must not reach the next
    // one through the user's remembered message.
    const QString mensaje = ModGlobal::Cfg(QStringLiteral("email_Mensaje")).trimmed() + QStringLiteral("\r\n\r\n") +
                            ModGlobal::Cfg(QStringLiteral("Nombre")).trimmed();
    const QDir carpeta(r.Carpeta);

    // Another workstation's lock held past the time-out (or the wait given up) ends the run: the
    // accounts after it are not tried, each would only fail at once with the same cause.
    QString interrupcion;
    // Two signs count as a lock: the wait was given up, or the connection's error list holds the
    // native lock time-out. Other failures leave the run going.
    auto bloqueada = [] {
        if (ado::busyWatcher().givenUp()) return true;
        for (const ado::Error& e : data::gBaseDatos().ErroresConexion())
            if (e.NativeError == ado::kLockTimeoutNative) return true;
        return false;
    };
    for (int i = 0; i < cuentas.size(); ++i) {
        const CuentaEnvio& c = cuentas[i];
        const QString codigo = c.Codigo.trimmed();
        // Records the reason, and on the first lock also lists the remaining accounts: with five
        // accounts and a lock on the second, the third to fifth are noted as not tried. It cannot
        // leave the loop itself, so the code after each report run tests interrupcion and breaks.
        auto omite = [&](const QString& motivo) {
            r.Omitidas << codigo + QStringLiteral(": ") + motivo;
            if (interrupcion.isEmpty() && bloqueada()) {
                interrupcion = QStringLiteral("Se interrumpió el envío: la base de datos está ocupada por otro puesto.");
                for (int j = i + 1; j < cuentas.size(); ++j)
                    r.Omitidas << cuentas[j].Codigo.trimmed() + QStringLiteral(": no se intentó");
            }
        };

        // Both report runs read the statement this click builds for this workstation.
        auto corre = [&](const QString& archivo, int tipo) -> QString {
            ParametrosCtaCte p;
            // A range this wide keeps the dates from cutting movements off in practice; the same
            // account as start and end limits the statement to one.
            p.FechaDesde = QStringLiteral("01/01/1980");
            p.FechaHasta = QStringLiteral("31/12/2050");
            p.CuentaDesde = p.CuentaHasta = codigo;
            p.Tipo = CtaCteAnalitico;
            p.Circuito = proveedores ? QStringLiteral("Compras") : QStringLiteral("Ventas");
            p.MostrarProgreso = true;
            p.IncluyeProforma = true;
            p.DetalleAplicaciones = true;
            p.UnidadNegocio = unidad;
            p.AvisaError = false;
            if (!GeneraAuxiliarCtaCte(p)) return QStringLiteral("no se pudo generar el estado de cuenta (") + p.Error + ")";
            const QString encabezado =
                QStringLiteral("Encabezado = ") +
                inhouse::report::formulaText(sinSaltos(ModGlobal::CfgAux(QStringLiteral("EMAIL_ENCABEZADO"))));
            const QString pie =
                QStringLiteral("PieDePagina = ") +
                inhouse::report::formulaText(sinSaltos(ModGlobal::CfgAux(QStringLiteral("EMAIL_PIEDEPAGINA"))));
            // The filter keeps only the rows stored under this workstation's key and this account,
            // and drops those whose partial balance is zero.
            const QString seleccion = QStringLiteral("{AUX_MAYORES.USUARIO} = ") + inhouse::report::formulaText(clave) +
                                      QStringLiteral(" and {AUX_MAYORES.cuenta} = ") + inhouse::report::formulaText(codigo) +
                                      QStringLiteral(" AND ({Aux_Mayores.SALDO_PARCIAL} ) <> 0");
            try {
                rep.setDestinoImpresion(rep.DestinoArchivo());
                rep.AsignaPropiedad(QStringLiteral("PrintFileName"), archivo);
                rep.AsignaPropiedad(QStringLiteral("PrintFileType"), tipo);
                rep.ImprimeReporte(reporte, {QString()}, seleccion, {empresa, encabezado, pie, QString(), QString()});
                rep.setAjusteTrasReporte(20);
            } catch (const base::VbError& e) {
                return QStringLiteral("no se pudo escribir ") + QFileInfo(archivo).fileName() + QStringLiteral(" (") +
                       e.Description() + QStringLiteral(")");
            }
            // A report run that raised nothing still fails here unless its file exists, so the
            // mail is not built around a missing file.
            if (!QFileInfo::exists(archivo)) return QStringLiteral("no se escribió ") + QFileInfo(archivo).fileName();
            r.Archivos << archivo;
            return QString();
        };

        // The account code names the files (recipients see "1.PDF"), made safe as a name first.
        const QString nombreArchivo = base::ParteNombreArchivo(codigo);
        const QString htm = carpeta.filePath(nombreArchivo + QStringLiteral(".htm"));
        if (QString e = corre(htm, inhouse::report::filetype::Html); !e.isEmpty()) {
            omite(e);
            if (!interrupcion.isEmpty()) break;
            continue;
        }
        QString formato = ModGlobal::Cfg(QStringLiteral("eMail_formatoadjunto")).trimmed();
        if (formato.isEmpty()) formato = QStringLiteral("PDF");
        const bool pdf = formato.compare(QStringLiteral("PDF"), Qt::CaseInsensitive) == 0;
        // PDF takes two steps: the report is written as RPT and then converted. Account "C01" ends
        // with C01.htm, C011.RPT and C011.PDF in the folder, and only the PDF is attached.
        const QString formatoRun = pdf ? QStringLiteral("RPT") : formato;
        const int tipo = TipoExportacionAdjunto(formatoRun);
        if (tipo == 0) {
            omite(QStringLiteral("el formato de adjunto \"") + formato + QStringLiteral("\" no es admitido"));
            continue;
        }
        QString adjunto = carpeta.filePath(nombreArchivo + QStringLiteral("1.") + base::ParteNombreArchivo(formatoRun));
        if (QString e = corre(adjunto, tipo); !e.isEmpty()) {
            omite(e);
            if (!interrupcion.isEmpty()) break;
            continue;
        }
        if (pdf) {
            const QString destino = carpeta.filePath(nombreArchivo + QStringLiteral("1.") + base::ParteNombreArchivo(formato));
            QString error;
            if (!inhouse::exportarReporte(adjunto, destino, inhouse::report::filetype::Pdf, &error) ||
                !QFileInfo::exists(destino)) {
                omite(QStringLiteral("no se pudo convertir el adjunto a PDF (") + error + QStringLiteral(")"));
                continue;
            }
            r.Archivos << destino;
            adjunto = destino;
        }

        CorreoCtaCte m;
        m.De = ModGlobal::Cfg(QStringLiteral("email_de")).trimmed();
        m.Para = c.Mail;
        m.Asunto = asunto;
        m.Mensaje = mensaje;
        m.Adjunto = adjunto;
        m.ArchivoWeb = htm;
        m.Cuenta = codigo;
        m.Titulo = c.Nombre;
        // Only automatic mode needs the address at this point; in review the operator can still
        // type it.
        if (modoClic == ModoEnvio::Automatico && m.Para.trimmed().isEmpty()) {
            omite(QStringLiteral("no tiene e-mail informado"));
            continue;
        }
        if (!enviador()) {
            omite(QStringLiteral("no hay un servicio de correo disponible"));
            continue;
        }
        const ResultadoCorreo res = enviador()(m, modoClic);
        if (res.ModoEnvioMail >= 0) setModoEnvioMail(res.ModoEnvioMail);
        // A mail the operator left has neither the flag nor an error, so it is counted neither as
        // sent nor as skipped.
        if (res.enviado) ++r.Enviados;
        else if (!res.error.isEmpty()) omite(res.error);
        // The form's text is stored after each mail that reached the sender, sent or not. It does
        // not pass into the next mail, because every mail of the run starts from the same mensaje.
        ModGlobal::GrabaDfg(QStringLiteral("Agenda") + inhouse::gEstacion().NombreEquipo(), res.Mensaje, QString(), false,
                            QStringLiteral("DATOS"), true, false);
    }
    // Both the full loop and the early break arrive here; without this line a later report that
    // sets no destination of its own would still go to a file.
    rep.setDestinoImpresion(rep.DestinoPantalla());

    // The sending windows have closed: the run says what went out, with what did not.
    if (!r.Omitidas.isEmpty())
        base::MsgBox((interrupcion.isEmpty() ? QString() : interrupcion + QLatin1Char('\n')) +
                         QStringLiteral("Estados de cuenta enviados: %1\n").arg(r.Enviados) +
                         QStringLiteral("No se enviaron los estados de cuenta de estas cuentas:\n") +
                         r.Omitidas.join(QLatin1Char('\n')),
                     base::vb::Exclamation, kTitulo);
    else
        base::MsgBox(QStringLiteral("Estados de cuenta enviados: %1").arg(r.Enviados), base::vb::Information, kTitulo);
    return r;
}

} // namespace accounts
