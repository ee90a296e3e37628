/*
 * Turns a budget into a message that carries a portal link. The PDF is printed if the caller
 * brought no file, then uploaded, recorded against the account and put on the Envio as its
 * attachment. The steps after the upload depend on its success, so a failure leaves the Envio's
 * message and the table untouched. InstalaEnvioDocumentos connects this path, and the lighter link
 * refresh, to the sending window.
 */
#include "messaging/PreparacionPresupuesto.h"

#include "base/Dialogs.h"
#include "data/DB_Dll.h"
#include "messaging/CorreoComprobante.h"
#include "messaging/EnlacePresupuesto.h"
#include "messaging/Envio.h"
#include "messaging/FrameWhatsapp.h"
#include "messaging/SubidaWeb.h"

#include <QFile>

namespace mensajeria {

void PreparaCorreoPresupuesto(Envio& envio, QString& Suc, QString& Nro, QString& Letra, QString& Archivo,
                              QString& ArchivoAdjunto) {
    Q_UNUSED(Suc);
    Q_UNUSED(Nro);
    Q_UNUSED(Letra);
    if (Archivo.isEmpty()) {
        // A copy is passed, so envio.Cuenta keeps its value for the queries and the link below.
        QString cuenta = envio.Cuenta;
        bool abandonado = false;
        const ArchivosCorreo a = PreparaArchivosCorreo(cuenta, envio.TC, envio.IdComprobante, false, &abandonado);
        if (abandonado) return;
        Archivo = a.cuerpo;
        // Only the first of the attachments is uploaded: "a.pdf;b.pdf" yields "a.pdf".
        ArchivoAdjunto = a.adjuntos.section(QLatin1Char(';'), 0, 0);
    }
    const QString clave = envio.IdComprobante.trimmed();
    QString nombre = clave, ext = QStringLiteral("PDF");
    // Keeping the name makes budget "123" go up as "123.PDF" each time, the same name that ruta
    // records below.
    bool mantener = true;
    const ResultadoSubida s = uploadAdjuntoWeb(ArchivoAdjunto, nombre, ext, mantener, false, true, envio.pSilencioso);
    if (!s.ok) {
        // An upload that stopped before the transfer has already shown its own reason, so only a
        // tried one is reported here.
        if (s.intentado && !envio.pSilencioso)
            base::MsgBox(QStringLiteral("No se pudo subir el presupuesto al servidor de documentos; el mensaje queda sin el "
                                        "link.\r\n") +
                             s.mensaje,
                         base::vb::Information, QStringLiteral("Aviso"));
        return;
    }
    // Type " pr " with the setting "si" passes, giving the link its legend and the row
    // EsPresupuesto = 1. Otherwise the legend is empty and the flag 0.
    const bool condicion = envio.TC.trimmed().compare(QLatin1String("PR"), Qt::CaseInsensitive) == 0 &&
                           envio.GeneralinkPrespuesto.trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    const QString leyenda = condicion ? LeyendaLinkPresupuesto() : QString();
    const QString ruta = clave + QStringLiteral(".PDF");
    auto& db = data::gBaseDatos();
    auto rs = db.AbreRecordset(
        QStringLiteral("Select * from MA_CUENTAS_ARCHIVOS_RELACIONADOS where CUENTA = ? AND NroPresupuesto = ?"),
        {envio.Cuenta.trimmed(), clave});
    // Sending the same budget again finds its row and adds no second one. A null recordset also
    // skips the insert.
    if (rs && rs->Eof())
        db.EjecutaConsultaSQL(
            QStringLiteral("INSERT INTO MA_CUENTAS_ARCHIVOS_RELACIONADOS (CUENTA, RUTA_ARCHIVO, OBSERVACIONES, "
                           "EsPresupuesto, NroPresupuesto) VALUES (?, ?, ?, ?, ?)"),
            {envio.Cuenta.trimmed(), ruta, ruta, condicion ? 1 : 0, clave});
    envio.NavegadorVisible = false;
    const qint64 id = envio.ObtenerIdContacto(QString());
    // The whole message is replaced, and the link is built from the account and contact id rather
    // than from s.link.
    envio.Mensaje = AnclaLink(GenerarLinkPresupuesto(envio.Cuenta, QString::number(id)), leyenda);
    envio.Adjunto = ArchivoAdjunto;
    envio.MostrarAntes = true;
    // The body file is no longer needed once the message is the link. This also deletes a file the
    // caller passed in.
    if (QFile::exists(Archivo)) QFile::remove(Archivo);
}

void InstalaEnvioDocumentos() {
    InstalaFrameWhatsapp();
    setObtenerLink([](Envio& envio, QString& Suc, QString& Nro, QString& Letra, bool CambiarLink, QString& Archivo,
                      QString& ArchivoAdjunto) {
        if (CambiarLink) RefrescaLinkPresupuesto(envio);
        else PreparaCorreoPresupuesto(envio, Suc, Nro, Letra, Archivo, ArchivoAdjunto);
    });
}

} // namespace mensajeria
