/*
 * Shows failures to the operator and turns the answer into the code by which callers retry, go on
 * or leave. MensajeErrorGrabacion settles the save errors it has a wording for and hands the rest
 * to AvisoError, which shows the dialog and then writes the log line. The message text is built
 * once per error, so dialog and log carry the same wording. The shared connection's error list is
 * read here and emptied only after one of its own errors has been explained.
 */
#include "data/ModGlobalErrores.h"
#include "data/Registro.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include <QDir>
#include <QFile>

namespace data::errlog {

QString MensajeError(const base::VbError& e) {
    return data::OcultaClaves(QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(e.Number()) +
                              QStringLiteral(") ") + e.Description().trimmed());
}

// "Actualizar Datos" becomes "Actualizar Datos - ", ready to stand before the text that follows
// it; without a name no stray dash appears.
QString ParteRutina(const QVariant& rutina) {
    if (base::IsNullOrEmpty(rutina)) return QString();
    return rutina.toString() + QStringLiteral(" - ");
}

} // namespace data::errlog

namespace ModGlobal {

using namespace data::errlog;

int AvisoError(const base::VbError& CodErr, const QVariant& Botones, const QVariant& Rutina) {
    // Kept outside the try so that an answer already given survives a failure to write the log. A
    // failure before the dialog leaves 0, which callers take as leaving the procedure.
    int respuesta = 0;
    try {
        // One error log per user, in the data folder beside the program's other files, so that
        // it survives the temporary folder's clean-ups and is where the operator is told to look.
        const QString ruta = base::findFileNoCase(base::dataDir(), QStringLiteral("QZERR.LOG"));
        // The log is opened (and so created) before the error is looked at.
        AnexaLinea(ruta, QString());
        const QString mensaje = MensajeError(CodErr);
        const QString rutina = ParteRutina(Rutina);
        const QString titulo = data::OcultaClaves(CodErr.Source() + rutina + QStringLiteral(" Aviso al operador!!! - 2 "));
        const int botones = base::IsNullOrEmpty(Botones) ? 18 : Botones.toInt();
        // Tested after the log has been opened, so a call with error number 0 still creates the
        // log but shows and records nothing.
        if (CodErr.Number() == 0) return 0;
        respuesta = base::dialogs().MsgBox(mensaje, botones, titulo);
        AnexaLinea(ruta, LineaLog(base::Clock::workstationNow(), rutina, mensaje, respuesta));
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "el aviso de error no pudo mostrarse o anotarse:" << e.what();
    }
    return respuesta;
}

int MensajeErrorGrabacion(const base::VbError& Error, const QVariant& Campo) {
    const QString crlf = QStringLiteral("\r\n");
    const QString conversion = QStringLiteral("Verifique las siguientes opciones: ") + crlf + crlf +
                               QStringLiteral("1) Ha ingresado letras donde debe ingresar numeros") + crlf + crlf +
                               QStringLiteral("2) Debe ingresar una fecha y el formato es incorrecto") + crlf + crlf +
                               QStringLiteral("En el campo: ") + base::ToText(Campo);
    // Decided by the error's own number, before the connection is touched: this conversion failure
    // need not have left anything in the server's error list.
    if (Error.Number() == 3421) {
        base::dialogs().MsgBox(conversion, 16, QStringLiteral("Error en conversion de datos"));
        return 0;
    }
    auto& errores = data::gBaseDatos().gCnn->Errors();
    if (errores.Count() > 0) {
        // Only the first entry chooses the wording; later ones are not looked at.
        const ado::Error primero = errores.Item(0);
        const QString descripcion = data::OcultaClaves(primero.Description);
        const QString nativo = QString::number(primero.NativeError);
        bool mostrado = true;
        switch (primero.NativeError) {
        case 1010: base::dialogs().MsgBox(conversion, 16, QStringLiteral("Error en conversion de datos ")); break;
        case 515:
            base::dialogs().MsgBox(QStringLiteral("Descripcion del Error: ") + nativo + QStringLiteral(" - ") + descripcion,
                                   16, QStringLiteral("Error en conversion de datos - NULOS NO PERMITIDO"));
            break;
        case 2627:
            base::dialogs().MsgBox(
                QStringLiteral("Descripcion del Error: ") + nativo + QStringLiteral(" - ") + descripcion + crlf + crlf +
                    QStringLiteral("La grabacion se ha cancelado... Cambie el campo principal e intente grabar nuevamente"),
                16, QStringLiteral("Clave Duplicada"));
            break;
        default: mostrado = false;
        }
        if (mostrado) {
            // Emptied so that the next failed save is not explained by this old entry. The
            // fallback to AvisoError leaves the list as it was.
            errores.Clear();
            return 0;
        }
    }
    const int r = AvisoError(Error, {}, QStringLiteral("Actualizar Datos"));
    // 0 therefore means either that a worded message was shown or that AvisoError brought no
    // retry, ignore or abort answer.
    return (r == 3 || r == 4 || r == 5) ? r : 0;
}

} // namespace ModGlobal
