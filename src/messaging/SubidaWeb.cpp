/*
 * Sends a local document to the customer's folder on the document server and builds its public
 * link. uploadAdjuntoWeb first checks the customer code, the server settings, the upload name and
 * the source file. It then puts a copy and a one-line command file in a temporary folder and hands
 * that folder to EjecutarTransferenciaFTP. The result separates a refusal before the transfer
 * (aviso) from a failed transfer (mensaje) and a success (link).
 */
#include "messaging/SubidaWeb.h"
#include "base/Cede.h"
#include "base/ArchivoSeguro.h"

#include "base/Dialogs.h"
#include "base/Paths.h"
#include "data/ModArchivos.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "messaging/ServidorDocumentos.h"
#include "messaging/TransferenciaFtp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

namespace mensajeria {

// A kept name ignores stamp and azar, so "123" and "PDF" always give "123.PDF" and a repeated
// upload gets the same name.
QString NombreSubida(const QString& NombreArchivo, const QString& Ext, bool MantenerNombre, const QDateTime& stamp,
                     const QString& azar) {
    if (MantenerNombre) return NombreArchivo + QLatin1Char('.') + Ext;
    return NombreArchivo + QLatin1Char('_') + stamp.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') + azar +
           QLatin1Char('.') + Ext;
}

QString LineaErrorSubida(const QString& nombreSubido) {
    return QStringLiteral("** Error al subir el archivo ") + nombreSubido;
}

bool crearArchivo(const QString& ruta, const QString& dato, bool NoAgrega) {
    const QByteArray b = dato.toUtf8() + "\r\n";
    if (NoAgrega) {
        // A new content takes the old one's place only once written whole.
        return base::GrabaArchivo(ruta, b);
    }
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    return f.write(b) == b.size();
}

// Each refusal before the transfer returns with intentado false and the reason in aviso, which is
// filled even when silent. The reference parameters may already have been adjusted by then, so
// callers should not expect their original values back after a refusal.
ResultadoSubida uploadAdjuntoWeb(const QString& archivoOriginal, QString& NombreArchivo, QString& Ext, bool& MantenerNombre,
                                 bool EsContrato, bool EsPresupuesto, bool pSilencioso) {
    ResultadoSubida r;
    const QString codigo = ModGlobal::CfgQZ(QStringLiteral("FTP_CODIGOCTA"));
    // This changes the caller's variable too, and it happens before the checks that can refuse the
    // upload.
    if (EsContrato) MantenerNombre = true;
    if (codigo.trimmed().isEmpty()) {
        r.aviso = QStringLiteral("Debe configurar el codigo de cliente!\r\nComuniquese con Zorvi Net Plus.");
        if (!pSilencioso) base::MsgBox(r.aviso, base::vb::Information, QStringLiteral("Aviso"));
        return r;
    }
    // The code names the customer's folder on the server and in the link: a code that the file-name
    // rule would change ("../C0099", a separator) would lead out of the published folder.
    if (base::ParteNombreArchivo(codigo.trimmed()) != codigo.trimmed()) {
        r.aviso = QStringLiteral("El código de cliente configurado no es válido como carpeta: ") + codigo.trimmed();
        if (!pSilencioso) base::MsgBox(r.aviso, base::vb::Information, QStringLiteral("Aviso"));
        return r;
    }
    if (NombreArchivo.isEmpty()) NombreArchivo = QStringLiteral("DOCUMENTO_TMP");
    // NombreSubida adds its own dot, so ".PDF" must arrive as "PDF". Inner dots go as well:
    // "tar.gz" becomes "targz".
    Ext.remove(QLatin1Char('.'));

    const ServidorDocumentos servidor = LeeServidorDocumentos();
    if (!servidor.configurado()) {
        r.aviso = QStringLiteral("No está configurado el servidor de documentos, comuniquelo a su proveedor de sistemas.");
        if (!pSilencioso) base::MsgBox(r.aviso, base::vb::Information, QStringLiteral("Aviso"));
        return r;
    }
    // One reading of the server's clock for the name and the folder.
    const QDateTime ahora = ModGlobal::FechaServidor();
    // Padding keeps the random part at 16 hexadecimal digits: 255 becomes "00000000000000ff".
    const QString azar = QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    r.nombreSubido = NombreSubida(NombreArchivo, Ext, MantenerNombre, ahora, azar);
    // The name goes into a remote path and an address: it must stay one plain name.
    if (r.nombreSubido.contains(QLatin1Char('/')) || r.nombreSubido.contains(QLatin1Char('\\')) ||
        r.nombreSubido.contains(QLatin1String(".."))) {
        r.aviso = QStringLiteral("El nombre del documento no es válido: ") + r.nombreSubido;
        if (!pSilencioso) base::MsgBox(r.aviso, base::vb::Information, QStringLiteral("Aviso"));
        return r;
    }
    // A folder is refused here as well as a missing path.
    if (!QFileInfo(archivoOriginal).isFile()) {
        r.aviso = QStringLiteral("No se encuentra el archivo ") + archivoOriginal;
        if (!pSilencioso) base::MsgBox(r.aviso, base::vb::Information, QStringLiteral("Aviso"));
        return r;
    }

    // The copy and the command file in a private working folder (the program folder may be
    // read-only, and a fixed shared name could be swapped by another user).
    QTemporaryDir trabajo(base::tempDir() + QStringLiteral("/subida-XXXXXX"));
    // The copy already bears the upload name, since that is the name the command file lists. The
    // folder is deleted when trabajo goes out of scope, so trabajo has to outlive the transfer.
    if (!trabajo.isValid() || !ModGlobal::CopiarArchivo(archivoOriginal, QDir(trabajo.path()).filePath(r.nombreSubido))) {
        r.aviso = QStringLiteral("No se pudo preparar el archivo para subirlo.");
        if (!pSilencioso) base::MsgBox(r.aviso, base::vb::Information, QStringLiteral("Aviso"));
        return r;
    }
    QString carpetaWeb, carpetaLink;
    const QString mes = ahora.toString(QStringLiteral("yyyyMM"));
    // A contract takes precedence if both flags are set. Only the remaining case uses the month
    // folder, taken from the same clock reading as the name.
    if (EsContrato) carpetaLink = QStringLiteral("/CONTRATOS/");
    else if (EsPresupuesto) carpetaLink = QStringLiteral("/PRESUPUESTOS/");
    else carpetaLink = QLatin1Char('/') + mes + QLatin1Char('/');
    // For a budget of code "C0099" this gives "DOC_ONLINE/C0099/PRESUPUESTOS/". carpetaLink is
    // reused in the public link, so both point to the same folder.
    carpetaWeb = QStringLiteral("DOC_ONLINE/") + codigo + carpetaLink;

    base::CedeAlSistema();
    const QString comandos = QDir(trabajo.path()).filePath(QStringLiteral("ComandosI.txt"));
    // The list holds just the upload name and a line end. The job's Archivo names this list, not
    // the document, and DirDestino is the folder where both lie.
    crearArchivo(comandos, r.nombreSubido, true);
    base::CedeAlSistema();

    TrabajoFtp t;
    t.Download = QStringLiteral("NO");
    t.Puerto = QString::number(servidor.Puerto);
    t.Servidor = servidor.Servidor;
    t.Usuario = servidor.Usuario;
    t.Password = servidor.Password;
    t.Archivo = QStringLiteral("ComandosI.txt");
    t.DirWeb = carpetaWeb;
    t.DirDestino = trabajo.path() + QLatin1Char('/');
    t.RequiereTls = servidor.RequiereTls;
    t.ArchivoCA = servidor.ArchivoCA;
    t.ServidorAlternativo = servidor.ServidorAlternativo;
    bool falla = false;
    QString carpeta = trabajo.path() + QLatin1Char('/');
    EjecutarTransferenciaFTP(t, falla, carpeta);
    base::CedeAlSistema();

    // Set before the outcome is examined, so a failed transfer also counts as tried.
    // PreparaCorreoPresupuesto relies on this to decide whether to tell the operator.
    r.intentado = true;
    if (falla) {
        // No dialog is shown for a failed transfer, unlike the refusals above; reporting it is
        // left to the caller.
        r.mensaje = LineaErrorSubida(r.nombreSubido);
        return r;
    }
    r.ok = true;
    // Only the file name is percent-encoded, which keeps the folder slashes intact: "Acta 1.PDF"
    // ends the link as "Acta%201.PDF".
    r.link = servidor.baseWeb() + QStringLiteral("/Clientes/") + codigo.trimmed() + carpetaLink +
             QString::fromLatin1(QUrl::toPercentEncoding(r.nombreSubido));
    return r;
}

} // namespace mensajeria
