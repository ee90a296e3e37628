/*
 * Turns a voucher into a mail: prints it to files in a folder made for the run, fills the sending
 * form's data and then sends it or shows the window. VerificaeMail drives the work and
 * PreparaArchivosCorreo makes the files, each report being printed once as the HTML body and once
 * as the attachment. The prints share one report component, so destination, file name and file
 * type have to be set on it before each print. Database and print steps go through base::RunSteps
 * with the same error question, and an abandoned step stops the rest. The folder is removed once
 * the mail step is over.
 */
#include "messaging/CorreoComprobante.h"

#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Paths.h"
#include "base/VbError.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/ModArchivos.h"
#include "data/ModConfiguracion.h"
#include "data/ModGlobalErrores.h"
#include "messaging/EnlacePresupuesto.h"
#include "messaging/Envio.h"
#include "messaging/EventosCorreo.h"
#include "messaging/Registro.h"
#include "messaging/Temporales.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "vouchers/printing/ImpresionComprobantes.h"
#include "vouchers/receipts/Recibos.h"
#if __has_include("vouchers/printing/ImprimirComprobante.h")
#include "vouchers/printing/ImprimirComprobante.h"
// Set only when the printing header is present. Without it imprime raises an error and
// MailsComprobante reads the address straight from the account's table.
#define AGENDA_CON_IMPRIMIR_COMPROBANTE 1
#endif

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>

namespace mensajeria {

namespace {
constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

bool igual(const QString& a, const char* b) { return a.trimmed().compare(QLatin1String(b), CI) == 0; }
bool enLista(const QString& tc, std::initializer_list<const char*> l) {
    for (const char* c : l)
        if (igual(tc, c)) return true;
    return false;
}

// Read from the configuration at each call; a blank setting means PDF.
QString formato() {
    const QString f = ModGlobal::Cfg(QStringLiteral("eMail_formatoadjunto")).trimmed();
    return f.isEmpty() ? QStringLiteral("PDF") : f;
}

// Extension and file-type code of the printed attachment file for a format.
void tipoImpreso(const QString& f, QString& ext, int& codigo) {
    // PDF is not printed directly: the print writes an RPT file, which corrida then exports to the
    // PDF.
    const QString u = f.toUpper();
    if (u == QLatin1String("PDF")) {
        ext = QStringLiteral("RPT");
        codigo = 7;
        return;
    }
    // The extension keeps the spelling of the setting, while the code is chosen without regard to
    // case. An unlisted format still gets its own extension, with code 0.
    ext = f;
    if (u == QLatin1String("HTML") || u == QLatin1String("HTM")) codigo = 22;
    else if (u == QLatin1String("RTF")) codigo = 15;
    else if (u == QLatin1String("XLS")) codigo = 25;
    else if (u == QLatin1String("RPT")) codigo = 7;
    else codigo = 0;
}

// The operator's answer to a failure of the voucher mail.
base::OnError preguntaError(const base::VbError& e, int) {
    // The operator's answer to the error box becomes the decision RunSteps acts on.
    return base::FromAnswer(ModGlobal::AvisoError(e, QVariant(), QStringLiteral("VerificaeMail")));
}

// Reads one field of the first row as trimmed text. No row and a null field both give an empty
// string, so callers cannot tell them apart.
QString textoCampo(const QString& sql, const QVariantList& valores, const char* campo) {
    auto rs = data::gBaseDatos().AbreRecordset(sql, valores);
    if (!rs || rs->Eof()) return QString();
    const QVariant v = (*rs)(QString::fromLatin1(campo));
    return base::IsNullOrEmpty(v) ? QString() : v.toString().trimmed();
}

// One print of the prepared voucher to the component's current destination.
void imprime(const QString& tcImpresion, const QString& IdComprobante, const QString& clave, QString& seleccion,
             QStringList& formulas2, const QString& lista) {
#ifdef AGENDA_CON_IMPRIMIR_COMPROBANTE
    QStringList formulas1{QString()};
    // The destination is whatever the component holds at this moment, so the caller must have set
    // it beforehand.
    int destino = inhouse::impresionReportes().DestinoImpresion();
    bool contable = false;
    impresion::ImprimirComprobante(tcImpresion, IdComprobante, QStringLiteral("0"), clave, formulas1, seleccion, formulas2,
                                   destino, false, QString(), lista, contable, true);
#else
    Q_UNUSED(tcImpresion);
    Q_UNUSED(IdComprobante);
    Q_UNUSED(clave);
    Q_UNUSED(seleccion);
    Q_UNUSED(formulas2);
    Q_UNUSED(lista);
    throw base::VbError(5, QStringLiteral("La impresión de comprobantes no está disponible en esta instalación."),
                        QStringLiteral("VerificaeMail"));
#endif
}
} // namespace

// Creates and returns a new folder of the form E-MAILS/ENVIOS/dd-MM-yyyy/HH.mm.ss under the
// temporary directory. Slashes and colons are replaced because they would split the path or be
// refused in a Windows file name.
QString CarpetaEnvio() {
    QDir base(base::tempDir());
    const QString fecha =
        QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString hora =
        QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('.'));
    const QFileDevice::Permissions soloDueno = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QString ruta = base.path();
    for (const QString& nivel : {QStringLiteral("E-MAILS"), QStringLiteral("ENVIOS"), fecha}) {
        ruta = QDir(ruta).filePath(nivel);
        // Only a level created by this call gets owner-only permissions; one that already exists
        // keeps its own.
        if (!QDir(ruta).exists() && QDir().mkdir(ruta)) QFile::setPermissions(ruta, soloDueno);
    }
    // A folder of its own for this run, even when two runs fall in the same second.
    QString carpeta = QDir(ruta).filePath(hora);
    // mkdir fails on an existing folder, so it tests and claims the name in one step. If 14.07.09
    // is taken, the next tries are 14.07.09-2, 14.07.09-3 and so on up to -1000. The limit also
    // ends the loop when the parent cannot be written at all.
    for (int n = 2; !QDir().mkdir(carpeta); ++n) {
        if (n > 1000)
            throw base::VbError(75, QStringLiteral("No se pudo crear la carpeta de envío en %1").arg(ruta),
                                QStringLiteral("VerificaeMail"));
        carpeta = QDir(ruta).filePath(hora + QStringLiteral("-") + QString::number(n));
    }
    QFile::setPermissions(carpeta, soloDueno);
    return carpeta;
}

// Checks that the voucher exists, then runs three steps: folder, print options and reports. The
// outcome is told apart by noEncontrado (no such voucher, nothing printed) and Abandonado (the
// steps did not complete); in both cases adjuntos stays empty.
ArchivosCorreo PreparaArchivosCorreo(QString& Cuenta, const QString& TC, const QString& IdComprobante, bool PorPantalla,
                                     bool* Abandonado) {
    ArchivosCorreo r;
    if (Abandonado) *Abandonado = false;
    // Cuenta is a reference: a blank account is replaced by the voucher's identifier for the
    // caller too, and the file names below are built from it.
    if (Cuenta.trimmed().isEmpty()) Cuenta = IdComprobante;
    auto& comp = inhouse::impresionReportes();
    // Fixed positions: "000100001234A" gives branch "0001", number "00001234" and letter "A".
    const QString suc = IdComprobante.mid(0, 4), nro = IdComprobante.mid(4, 8), let = IdComprobante.mid(12, 1);
    QString seleccion;
    QStringList formulas2{QString()};

    // A type and number that name no voucher would print an empty form: nothing is printed.
    if (!igual(TC, "@CJA")) {
        // Starts as true so that only a lookup that has returned can declare the voucher missing,
        // not one that broke off with an error.
        bool existe = true;
        const bool leido = base::RunSteps(
            {[&] {
                // FormasCodigo fills the two markers of the IN list, so it must give exactly two
                // values; the identifier takes the third.
                auto rs = data::gBaseDatos().AbreRecordset(
                    QStringLiteral("SELECT TOP 1 TC FROM V_MV_CPTE WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                    inhouse::FormasCodigo(TC) + QVariantList{IdComprobante});
                existe = rs && !rs->Eof();
            }},
            &preguntaError);
        if (!leido) {
            if (Abandonado) *Abandonado = true;
            return r;
        }
        if (!existe) {
            r.noEncontrado = true;
            return r;
        }
    }

    // Reads r.carpeta when called, so it is usable only after the folder step. Account and type
    // pass through ParteNombreArchivo before they become part of the file name.
    const auto cuerpo = [&](const QString& tcArchivo) {
        return QDir(r.carpeta).filePath(base::ParteNombreArchivo(Cuenta) + QLatin1Char('_') + base::ParteNombreArchivo(tcArchivo) +
                                        QStringLiteral(".htm"));
    };
    // Points the component at the HTML body and records its path. It must run before each corrida,
    // because corrida leaves the component set to the attachment. With several reports r.cuerpo
    // ends up naming the last one.
    const auto opcionesCuerpo = [&](const QString& tcArchivo) {
        r.cuerpo = cuerpo(tcArchivo);
        comp.AsignaOpcion(QStringLiteral("PrintFileName"), r.cuerpo);
        comp.AsignaOpcion(QStringLiteral("PrintFileType"), QStringLiteral("22"));
    };
    // One report run; answers the run's attachment.
    const auto corrida = [&](const QString& tcImpresion, const QString& clave, const QString& lista,
                             const QString& tcArchivo, QString sel) {
        // First print, with the options left by opcionesCuerpo: the HTML body. sel is this run's
        // own copy, whereas formulas2 is shared with the other runs.
        imprime(tcImpresion, IdComprobante, clave, sel, formulas2, lista);
        QString ext;
        int codigo = 0;
        const QString f = formato();
        tipoImpreso(f, ext, codigo);
        // The "1" keeps the attachment's name apart from the body's: account 100 and type FCC give
        // 100_FCC.htm and 100_FCC1.RPT. The local variable does not hide the base namespace, since
        // a name before :: is never looked up as a variable.
        const QString base = QDir(r.carpeta).filePath(base::ParteNombreArchivo(Cuenta) + QLatin1Char('_') +
                                                      base::ParteNombreArchivo(tcArchivo) + QStringLiteral("1."));
        comp.AsignaOpcion(QStringLiteral("PrintFileName"), base + ext);
        comp.AsignaOpcion(QStringLiteral("PrintFileType"), codigo);
        // Second print of the same report, now to the attachment's name and type.
        imprime(tcImpresion, IdComprobante, clave, sel, formulas2, lista);
        // With PDF the file to attach is the exported one, not the RPT just printed; other formats
        // attach the printed file itself.
        const QString adjunto = base + (f.compare(QLatin1String("PDF"), CI) == 0 ? f : ext);
        bool escrito = QFile::exists(adjunto);
        // For PDF the result of the export replaces the existence test, so a file left by a failed
        // export does not count as written.
        if (formato().compare(QLatin1String("PDF"), CI) == 0 && QFile::exists(base + ext))
            escrito = recibos::ExportarArchivo(base + ext, adjunto, 31);
        // A file that was not written whole (a full disk, a failed export) is never attached.
        if (!escrito)
            throw base::VbError(75, QStringLiteral("No se pudo generar el archivo adjunto ") + adjunto +
                                        QStringLiteral(". El correo no se envía sin él."),
                                QStringLiteral("VerificaeMail"));
        return adjunto;
    };

    const bool ok = base::RunSteps(
        {[&] { r.carpeta = CarpetaEnvio(); },
         [&] {
             opcionesCuerpo(TC);
             // Set before the first print because imprime reads it from the component. The same
             // destination serves the body and the attachment.
             comp.setDestinoImpresion(PorPantalla ? comp.DestinoPantalla() : comp.DestinoArchivo());
             // These types limit the report to the voucher's account; the others print with an
             // empty selection.
             if (enLista(TC, {"FCC", "NCC", "LNCC", "NDC", "LNDC", "RMC", "FPC", "NCCP"}))
                 seleccion = QStringLiteral("{C_MV_CPTE.CUENTA}= '") + Cuenta.trimmed() + QLatin1Char('\'');
         },
         [&] {
             if (igual(TC, "@CJA")) return; // no cash-closing report is attached
             // A blank or non-numeric setting gives 0, for this value and the next.
             const int copias =
                 static_cast<int>(ModGlobal::Cfg(QStringLiteral("CobranzasCopiasPorPagina")).trimmed().toLong());
             const int items = static_cast<int>(ModGlobal::Cfg(QStringLiteral("CobranzasItems")).trimmed().toLong());
             if (enLista(TC, {"CB", "CBCT", "CBFP"})) {
                 int c = copias, i = items;
                 // Collection receipts pass no account to the preparation; the payment types below
                 // pass Cuenta.
                 const auto p = recibos::GeneraAuxiliarRecibo_PagoCobranza(TC, suc, nro, let, QString(), formulas2, c, i);
                 if (!p.ok) throw base::VbError(5, p.mensaje, QStringLiteral("VerificaeMail"));
                 r.adjuntos = corrida(TC, TC, QString(), TC, seleccion);
             } else if (enLista(TC, {"PG", "PGFP", "OPG", "IBR", "IVA", "GAN"})) {
                 int c = copias, i = items;
                 const auto p = recibos::GeneraAuxiliarRecibo_PagoCobranza(TC, suc, nro, let, Cuenta, formulas2, c, i);
                 if (!p.ok) throw base::VbError(5, p.mensaje, QStringLiteral("VerificaeMail"));
                 // The payment order is printed under the report key LiqOPG, but its files are
                 // still named after TC.
                 const QString orden = corrida(TC, QStringLiteral("LiqOPG"), QString(), TC, seleccion);
                 // The payment order's formulas are dropped here, otherwise the withholding
                 // reports would receive them through the shared list.
                 formulas2 = QStringList{QString()};
                 QStringList retenciones;
                 const struct {
                     const char* columna;
                     const char* tcArchivo;
                     const char* clave;
                 } runs[] = {{"LIVA_Ret_IBtos", "IBR", "RETIBR"},
                             {"LIVA_Ret_Ganancias", "GAN", "RETIGAN"},
                             {"LIVA_Ret_Perc", "IVA", "RETIVA"}};
                 for (const auto& run : runs) {
                     // A withholding report is printed only if the voucher has an entry for this
                     // account with an amount above zero in that column. The column name comes
                     // from the fixed table above, since a query marker can stand for a value but
                     // not for a column.
                     auto rs = data::gBaseDatos().AbreRecordset(
                         QStringLiteral("select * from MV_ASIENTOS where tc IN (?, ?) and SUCURSAL+NUMERO+LETRA = ? and "
                                        "cuenta = ? and %1 > 0")
                             .arg(QLatin1String(run.columna)),
                         inhouse::FormasCodigo(TC) + QVariantList{IdComprobante, Cuenta});
                     if (!rs || rs->Eof()) continue;
                     // Gives this withholding its own body name and sets the component back from
                     // the previous attachment.
                     opcionesCuerpo(QString::fromLatin1(run.tcArchivo));
                     retenciones << corrida(TC, QString::fromLatin1(run.clave), QString(),
                                            QString::fromLatin1(run.tcArchivo), QString())
                                        .trimmed();
                 }
                 // One text with the paths separated by semicolons, the order first. With IBR and
                 // IVA withheld it reads order;IBR;IVA, following the table's sequence.
                 r.adjuntos = retenciones.isEmpty() ? orden : orden + QLatin1Char(';') + retenciones.join(QLatin1Char(';'));
             } else {
                 // TC is constant here, so the preparation works on a copy; the report below is
                 // still run with TC as received.
                 QString tc = TC;
                 const auto p = impresion::GeneraAuxiliarComprobantes(tc, suc, nro, let, QStringLiteral("0"), 3);
                 if (!p.imprimible())
                     throw base::VbError(
                         5,
                         p.mensaje.isEmpty() ? QStringLiteral("No se pudieron preparar los datos de impresión.") : p.mensaje,
                         QStringLiteral("VerificaeMail"));
                 r.adjuntos = corrida(TC, TC, QStringLiteral("Todos"), TC, seleccion);
             }
         }},
        &preguntaError);
    // r is returned even so, and may already carry the folder and the body's path.
    if (!ok && Abandonado) *Abandonado = true;
    return r;
}

QString MailsComprobante(const QString& TC, const QString& Cuenta) {
#ifdef AGENDA_CON_IMPRIMIR_COMPROBANTE
    return impresion::ObtieneMailsComprobante(TC, Cuenta);
#else
    Q_UNUSED(TC);
    return textoCampo(QStringLiteral("SELECT Mail FROM ma_cuentasadic WHERE CODIGO = ?"), {Cuenta}, "Mail");
#endif
}

// Works in two ways. A forced call prepares the mail whatever the events say and keeps what the
// caller already filled in; otherwise the voucher type's first mail event supplies the data, and
// without an event there is no mail. ForzarEnvio and PorPantalla are references and can come back
// changed.
void VerificaeMail(Envio& envio, QString& Cuenta, QString& TC, const QString& IdComprobante, bool& PorPantalla,
                   bool& ForzarEnvio, const QString& eMailFijo) {
    if (envio.ChkAutomatico) ForzarEnvio = true;
    bool enviarYa = false;
    ArchivosCorreo archivos;
    EventoCorreo evento;
    bool hayEvento = false;
    bool abandonado = false;
    // Once a step is abandoned the later ones do nothing, so the code can queue several and test
    // abandonado once after them.
    const auto paso = [&](const std::function<void()>& f) {
        if (abandonado) return;
        abandonado = !base::RunSteps({f}, &preguntaError);
    };

    // A voucher that does not exist is said, and nothing is attached or sent.
    const auto noEncontrado = [&] {
        // Answers true when the caller has to stop. descargar is set in silent mode too; only the
        // message is left out.
        if (!archivos.noEncontrado) return false;
        if (!envio.pSilencioso)
            base::MsgBox(QStringLiteral("No se encontró el comprobante ") + TC.trimmed() + QLatin1Char(' ') + IdComprobante +
                             QStringLiteral(". No se envió el correo."),
                         base::vb::Information, QStringLiteral("Aviso al operador"));
        envio.descargar = true;
        return true;
    };
    if (ForzarEnvio) {
        // Forcing does not by itself send without asking: that depends on the shared automatic
        // mark being 1, and otherwise the window is shown.
        enviarYa = gEnvioAutomatico() == 1;
        PorPantalla = false;
        // With no voucher type nothing is printed and the mail goes on without attachments.
        if (!TC.isEmpty()) archivos = PreparaArchivosCorreo(Cuenta, TC, IdComprobante, PorPantalla, &abandonado);
        if (noEncontrado()) return;
    } else {
        QList<EventoCorreo> eventos;
        paso([&] { eventos = EventosDeComprobante(TC); });
        if (abandonado) return;
        // No event for this type: the form is marked for unloading before any file is made.
        if (eventos.isEmpty()) {
            envio.descargar = true;
            return;
        }
        evento = eventos.first();
        hayEvento = true;
        enviarYa = evento.SinConfirmacion;
        archivos = PreparaArchivosCorreo(Cuenta, TC, IdComprobante, PorPantalla, &abandonado);
        // A print to the screen ends here: the operator has seen the voucher and no mail follows.
        if (noEncontrado() || PorPantalla || abandonado) return;
    }
    if (abandonado) return;

    // The form step.
    QString descripcion;
    // The footer file becomes ArchivoWeb before CargaMensaje is called further down.
    paso([&] {
        QString pie;
        ModGlobal::GeneraArchivoPie(pie);
        envio.ArchivoWeb = pie;
    });
    envio.TC = TC;
    envio.IdComprobante = IdComprobante;
    envio.Cuenta = Cuenta;
    envio.Adjunto = archivos.adjuntos;
    envio.archAdjunto = archivos.adjuntos;
    paso([&] {
        if (Cuenta.trimmed().isEmpty()) return;
        // The customer's fax field serves as the WhatsApp number. Without a row both fields are
        // emptied.
        const QString fax = textoCampo(QStringLiteral("SELECT TOP 1 fax FROM vt_clientes WHERE LTRIM(RTRIM(Codigo)) = ?"),
                                       {Cuenta.trimmed()}, "fax");
        envio.txtParaWhatsapp = fax;
        envio.LblMailWSapp = fax;
    });
    paso([&] {
        descripcion = textoCampo(QStringLiteral("SELECT TOP 1 descripcion FROM ma_cuentas WHERE LTRIM(RTRIM(codigo)) = ?"),
                                 {Cuenta.trimmed()}, "descripcion");
    });
    paso([&] {
        // Forced call: sender, recipient and subject are filled only where blank. For the
        // recipient the fixed address comes before the voucher's own ones, which are looked up
        // only if there is an account.
        if (!hayEvento) {
            if (envio.De.trimmed().isEmpty()) envio.De = ModGlobal::Cfg(QStringLiteral("email_de")).trimmed();
            if (!Cuenta.trimmed().isEmpty() && envio.Para.trimmed().isEmpty())
                envio.Para = !eMailFijo.isEmpty() ? eMailFijo : MailsComprobante(TC, Cuenta);
            if (envio.Asunto.trimmed().isEmpty())
                envio.Asunto = TC + QLatin1Char(' ') + IdComprobante + QLatin1Char(' ') + descripcion;
        } else {
            // With an event the earlier values are overwritten. The recipient is the fixed
            // address, else the voucher's addresses, else the event's.
            envio.De = evento.De;
            envio.Para = !eMailFijo.isEmpty() ? eMailFijo : MailsComprobante(TC, Cuenta);
            if (envio.Para.trimmed().isEmpty()) envio.Para = evento.Para;
            // Event subject "Aviso", type FCC and identifier 000100001234A give "Aviso(FCC
            // 000100001234A) " followed by the account's description.
            envio.Asunto = evento.Asunto + QLatin1Char('(') + TC + QLatin1Char(' ') + IdComprobante + QStringLiteral(") ") +
                           descripcion;
            envio.Mensaje = evento.Mensaje;
        }
    });
    paso([&] {
        // Only type PR asks for a link, and only when the form's setting reads SI in any case. It
        // runs after the recipient and subject are in place.
        if (igual(TC, "PR") && envio.GeneralinkPrespuesto.trimmed().compare(QLatin1String("SI"), CI) == 0) {
            QString suc = IdComprobante.mid(0, 4), nro = IdComprobante.mid(4, 8), let = IdComprobante.mid(12, 1), vacio,
                    adj = archivos.adjuntos;
            ObtenerLink(envio, suc, nro, let, true, vacio, adj);
        }
    });
    // Last exit before the form is used: an abandoned step means nothing is sent or shown.
    if (abandonado) return;
    envio.NavegadorVisible = false;
    envio.AltoMensaje = 5460;
    envio.CargaMensaje(!enviarYa);
    envio.MostrarAntes = false;
    if (enviarYa) {
        // The attachments are deleted below, so the send must be done with them when this call
        // returns.
        envio.cmdSend_Click();
        envio.descargar = true;
    } else {
        envio.pSalir = false;
        envio.MostrarAntes = true;
        // This has to block until the window closes, because the files it offers are removed right
        // after.
        if (envio.mostrarModal) envio.mostrarModal();
    }
    // The mail is sent or the window closed: the run's files are not needed any more.
    if (!archivos.cuerpo.isEmpty() && QFile::exists(archivos.cuerpo)) QFile::remove(archivos.cuerpo);
    BorraCarpetaTemporal(archivos.carpeta);
    envio.descargar = true;
}

} // namespace mensajeria
