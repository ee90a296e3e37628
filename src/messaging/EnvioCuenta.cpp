// The sending account, the contact of the recipient and the message log of the sending window.
#include "messaging/Envio.h"

#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/ModGlobalErrores.h"
#include "data/Sesion.h"
#include "messaging/EnlacePresupuesto.h"
#include "messaging/Registro.h"
#include "platform/ado/Transaction.h"

namespace mensajeria {

namespace {
constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

// A Null column and an empty one both come back as an empty string, so callers need only
// isEmpty().
QString texto(ado::Recordset& rs, const char* campo) {
    const QVariant v = rs(QString::fromLatin1(campo));
    return base::IsNullOrEmpty(v) ? QString() : v.toString();
}

QString cfg(const char* clave) { return ModGlobal::Cfg(QString::fromLatin1(clave)).trimmed(); }

// The shared error dialog's protocol for the steps of one operation.
bool pasos(const char* rutina, const std::vector<base::Step>& steps) {
    // An error raised in a step goes to the shared dialog, and the operator's answer is turned
    // into the outcome RunSteps works with. The routine's name is passed along only for that
    // dialog.
    return base::RunSteps(steps, [rutina](const base::VbError& e, int) {
        return base::FromAnswer(ModGlobal::AvisoError(e, QVariant(), QString::fromLatin1(rutina)));
    });
}

// A text without its apostrophes, as the contact master keeps names.
QString sinComillas(QString s) { return s.remove(QLatin1Char('\'')); }
} // namespace

QString ServidorSmtpGmail() { return QStringLiteral("smtp.gmail.com"); }
QString ServidorSmtpHotmail() { return QStringLiteral("smtp-mail.outlook.com"); }

// ---- sending account ----

void Envio::CargarCuentaCorreo() {
    // The account is reset first, so that nothing of a previously loaded user survives when the
    // current user has no row or has empty columns.
    cuentaCorreo = CuentaCorreo();
    auto& db = data::gBaseDatos();
    auto rs = db.AbreRecordset(QStringLiteral("SELECT * FROM ta_usuarios WHERE LTRIM(RTRIM(nombre)) = ?"),
                               {data::sesion().gUsuarioSistema.trimmed()});
    // A missing row is not an error: the fields stay empty and the settings below fill them.
    if (rs && !rs->Eof()) {
        cuentaCorreo.Servidor = texto(*rs, "eMail_Server");
        cuentaCorreo.Usuario = texto(*rs, "email_usuario");
        cuentaCorreo.Password = texto(*rs, "email_Password");
        cuentaCorreo.ServidorOtro = texto(*rs, "email_ServerOtro");
        cuentaCorreo.De = texto(*rs, "email_de");
    }
    // The fall-back goes field by field, so an account can be mixed: a user with a server and a
    // user name of their own but no password gets the password of the general settings.
    if (cuentaCorreo.Servidor.trimmed().isEmpty()) cuentaCorreo.Servidor = cfg("email_server");
    if (cuentaCorreo.Usuario.trimmed().isEmpty()) cuentaCorreo.Usuario = cfg("email_usuario");
    if (cuentaCorreo.Password.trimmed().isEmpty()) cuentaCorreo.Password = cfg("email_password");
    if (cuentaCorreo.ServidorOtro.trimmed().isEmpty()) cuentaCorreo.ServidorOtro = cfg("eMail_OtroServer");
    if (cuentaCorreo.Usuario.trimmed().isEmpty()) {
        // The installation's fallback account: settings with no built-in value. Without them the
        // account stays empty and the send tells the operator so.
        cuentaCorreo.Usuario = cfg("email_respaldo_usuario");
        // With no user name from either source, server and password are replaced as well, whatever
        // was found for them, because they belong together with the user. "Otro" is neither of the
        // two provider names CuentaSmtp() compares with, so the host is taken from ServidorOtro.
        cuentaCorreo.Servidor = QStringLiteral("Otro");
        cuentaCorreo.Password = cfg("email_respaldo_password");
        cuentaCorreo.ServidorOtro = cfg("email_respaldo_servidor");
    }
    // De comes last and on its own: the fall-back account does not touch it, so a sender found in
    // the user's row is kept.
    if (cuentaCorreo.De.trimmed().isEmpty()) cuentaCorreo.De = cfg("eMail_De");
}

// Turns the loaded account and the settings into what the transfer needs. CargarCuentaCorreo() has
// to run before it. An empty servidor in the result is the sign for "no usable account", which
// EnviarPyMail tests before anything is sent.
net::CuentaSmtp Envio::CuentaSmtp() const {
    net::CuentaSmtp c;
    bool esNumero = false;
    const int puerto = cfg("email_puerto").toInt(&esNumero);
    // Zero stands for "no port set": "587" gives 587, while "abc", an empty setting or "-1" give
    // 0. The provider branches below then put in their own port, so a configured port wins over
    // theirs.
    c.puerto = esNumero && puerto > 0 ? puerto : 0;
    const QString tipo = cuentaCorreo.Servidor.trimmed();
    if (tipo.compare(QLatin1String("Hotmail"), CI) == 0) {
        c.servidor = ServidorSmtpHotmail();
        if (c.puerto == 0) c.puerto = 25;
    } else if (tipo.compare(QLatin1String("Gmail"), CI) == 0) {
        c.servidor = ServidorSmtpGmail();
        if (c.puerto == 0) c.puerto = 465;
    } else {
        // Every other type lands here, an empty one included. No default port is known for such a
        // server, so 0 is handed on when the setting is missing.
        c.servidor = cuentaCorreo.ServidorOtro.trimmed();
    }
    // Without a user the host is cleared even for a known provider, which makes the caller stop
    // with its "missing data" message instead of attempting the transfer.
    if (cuentaCorreo.Usuario.trimmed().isEmpty()) c.servidor.clear();
    c.usuario = cuentaCorreo.Usuario.trimmed();
    // Handed on untrimmed, unlike the user name: blanks at either end can be part of a password.
    c.clave = cuentaCorreo.Password;
    c.archivoCA = cfg("email_archivoCA");
    const int total = cfg("email_timeout").toInt();
    // Zero, a negative number or text that is no number leaves the time limit that net::CuentaSmtp
    // starts with.
    if (total > 0) c.segundosTotal = total;
    return c;
}

// ---- contacts ----

void Envio::ContactoGotFocus(CajaContacto& caja, const QString& placeholder) {
    // The placeholder is held as the box's real text, so entering the box has to take it out. Text
    // the operator typed differs from it and stays.
    if (caja.texto.compare(placeholder, CI) == 0) {
        caja.texto.clear();
        caja.gris = false;
    }
}

void Envio::ContactoLostFocus(CajaContacto& caja, const QString& placeholder) {
    // Only a wholly empty box gets its placeholder back; one that holds blanks counts as filled.
    if (caja.texto.isEmpty()) {
        caja.texto = placeholder;
        caja.gris = true;
    }
}

void Envio::txtFields_LostFocus(int Index) {
    // Only field 1 starts the contact look-up and the link; leaving any other field does nothing.
    if (Index != 1) return;
    VerificarContacto();
    // The text arguments of ObtenerLink are variables of their own, and their contents are not
    // read after the call.
    QString vacio1, vacio2, vacio3, vacio4, vacio5;
    try {
        ObtenerLink(*this, vacio1, vacio2, vacio3, true, vacio4, vacio5);
    } catch (const base::VbError& e) {
        // A failure is only logged, so the operator can go on with the message without the link.
        qCWarning(lcMensajeria) << "ObtenerLink" << e.Number() << e.Description();
    }
}

void Envio::LlenaContacto() {
    // Noted before the query, so the address counts as looked up even when the query fails.
    // GrabarContacto compares it with "Para" to see whether the boxes still belong to the current
    // address.
    paraDelContacto = Para.trimmed();
    try {
        bool hallado = false;
        if (!Para.isEmpty()) {
            auto rs = data::gBaseDatos().AbreRecordset(
                QStringLiteral(
                    "select Contacto as Nombre_y_Apellido, Cargo, Telefono, email  from vt_e_mail where email = ?"),
                {Para.trimmed()});
            if (rs && !rs->Eof()) {
                hallado = true;
                // An empty column shows the grey placeholder rather than an empty box; limpio in
                // GrabarContacto later turns that placeholder back into an empty value.
                const auto pone = [&](CajaContacto& caja, const char* campo, const QString& placeholder) {
                    const QString v = texto(*rs, campo);
                    if (v.isEmpty()) caja = {placeholder, true};
                    else caja = {v, false};
                };
                pone(TxtNombre, "Nombre_y_Apellido", PlaceholderNombre());
                pone(TxtCargo, "Cargo", PlaceholderCargo());
                pone(TxtTelefono, "Telefono", PlaceholderTelefono());
            }
        }
        // For an unknown address the name box is left empty, not on its placeholder, and gets the
        // focus, so the operator can type the name at once. When the query throws, this branch is
        // skipped as well and no focus is requested.
        if (!hallado) {
            TxtNombre = {QString(), false};
            TxtCargo = {PlaceholderCargo(), true};
            TxtTelefono = {PlaceholderTelefono(), true};
            campoFoco = QStringLiteral("TxtNombre");
        }
    } catch (const base::VbError& e) {
        qCWarning(lcMensajeria) << "VerificarContacto" << e.Number() << e.Description();
    }
}

void Envio::VerificarContacto() {
    LlenaContacto();
    // In test mode the subject and body are overwritten on each check of the contact, so whatever
    // was typed there before is lost.
    if (data::sesion().gParametroAdicional.compare(QLatin1String("Email_Prueba"), CI) == 0) {
        Asunto = QStringLiteral("MENSAJE DE PRUEBA ZORVI NET");
        Mensaje = QStringLiteral("Este es un mensaje de prueba para ajustar el envio de e-mail, si lo recibe le "
                                 "agradecira responder. \r\nMuchas gracias\r\n\r\nDepartamento de Sistemas\r\n") +
                  ModGlobal::Cfg(QStringLiteral("Nombre")).trimmed();
    }
}

namespace {
// The addresses a contact look-up goes by: the non-empty ones of "Para" and the given address. An
// empty key would match every contact without an address.
QVariantList clavesContacto(const QString& para, const QString& email) {
    QVariantList r;
    // Gives no, one or two keys. When "Para" and the given address are the same after trimming,
    // the address is taken once; the comparison respects case.
    for (const QString& c : {para.trimmed(), email.trimmed()})
        if (!c.isEmpty() && !r.contains(c)) r << c;
    return r;
}
// The number of placeholders has to match the number of keys. An empty list would still give one
// placeholder with no value for it, so callers return before they get here with no keys.
QString condicionEmail(const QVariantList& claves) {
    return claves.size() == 2 ? QStringLiteral("email = ? or email = ?") : QStringLiteral("email = ?");
}
} // namespace

// Zero means "no contact": no address to look for, no matching row, or a row whose id is Null.
// Callers have to tell it apart from a real id.
qint64 Envio::ObtenerIdContacto(const QString& EMail) {
    const QVariantList claves = clavesContacto(Para, EMail);
    if (claves.isEmpty()) return 0;
    auto rs = data::gBaseDatos().AbreRecordset(
        QStringLiteral("SELECT TOP 1 * FROM MA_CONTACTOS where ") + condicionEmail(claves), claves);
    if (rs && !rs->Eof())
        return base::IsNullOrEmpty((*rs)(QStringLiteral("IdContacto"))) ? 0
                                                                        : (*rs)(QStringLiteral("IdContacto")).toLongLong();
    return 0;
}

// Stores the recipient as a contact and links it to an account. The steps share numero and seguir:
// an empty numero leads to an insert, a real id to an update, and seguir = false turns the
// remaining steps into no-ops. The address is passed by reference and may come back filled from
// "Para".
void Envio::GrabarContacto(QString& EMail, QString& Cuenta, QString& NombreCuenta) {
    // This text marks a send to several recipients; it is no address, so there is no contact to
    // store.
    if (Para.trimmed() == QLatin1String("Seleccion Multiple")) return;
    // The boxes belong to the address they were filled for; "Para" may have changed since (F2 does
    // not leave the box).
    if (Para.trimmed().compare(paraDelContacto, CI) != 0) LlenaContacto();
    auto& db = data::gBaseDatos();
    QString numero;
    // A return inside a step leaves only that step, so the decision to stop has to be carried to
    // the later ones in a flag.
    bool seguir = true;
    QString nombre, cargo, celular;
    // Keeps the hint text of an unfilled box from being stored as the contact's name, position or
    // telephone.
    const auto limpio = [](const CajaContacto& c, const QString& placeholder) {
        return c.texto.compare(placeholder, CI) == 0 ? QString() : c.texto;
    };
    // Each statement has its own transaction, and a failure throws before the commit. The contact
    // and its account link are therefore committed separately: when the link fails, the contact
    // stays stored.
    const auto grabaLote = [&](const QString& sql, const QVariantList& valores) {
        ado::Transaction tx(db.Conexion());
        if (!db.EjecutaConsultaSQL(sql, valores))
            throw db.ErrorDeSentencia(-1, QStringLiteral("No se pudo grabar el contacto."),
                                      QStringLiteral("GrabarContacto"));
        tx.commit();
    };
    pasos("GrabarContacto",
          {[&] {
               const QVariantList claves = clavesContacto(Para, EMail);
               if (claves.isEmpty()) {
                   seguir = false; // no address to save a contact under
                   return;
               }
               auto rs = db.AbreRecordset(QStringLiteral("select Contacto as Nombre_y_Apellido, Cargo, Telefono, email  "
                                                         "from vt_e_mail where ") +
                                              condicionEmail(claves),
                                          claves);
               // The view decides whether the address is known at all; the id then comes from the
               // contact table. So empty means unknown, "0" means known to the view only, and any
               // other value is the row to update.
               numero = (rs && !rs->Eof()) ? QString::number(ObtenerIdContacto(EMail)) : QString();
               // Known to the view but without a contact row of its own: nothing to update.
               if (numero == QLatin1String("0")) seguir = false;
               // A known contact is rewritten only when the caller names the account. EnviarPyMail
               // passes empty strings, so sending a mail can add a new contact but does not change
               // an existing one.
               if (!numero.isEmpty() && NombreCuenta.isEmpty()) seguir = false;
           },
           [&] {
               if (!seguir) return;
               nombre = limpio(TxtNombre, PlaceholderNombre());
               cargo = limpio(TxtCargo, PlaceholderCargo());
               celular = limpio(TxtTelefono, PlaceholderTelefono());
               // Written back to the caller, and the last step uses it again to find the id.
               if (EMail.isEmpty()) EMail = Para.trimmed();
               // A name typed in the box wins; the account's name only fills a gap.
               if (nombre.isEmpty() && !NombreCuenta.isEmpty()) nombre = NombreCuenta;
           },
           [&] {
               if (!seguir) return;
               // The order is that of the placeholders in both statements below; the update
               // appends the id as its fifth value.
               const QVariantList v{sinComillas(nombre), sinComillas(cargo), sinComillas(celular), sinComillas(EMail)};
               if (numero.isEmpty())
                   grabaLote(QStringLiteral(
                                 "INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, Cargo, TELEFONO, email) VALUES (?, ?, ?, ?)"),
                             v);
               else
                   grabaLote(
                       QStringLiteral("UPDATE MA_CONTACTOS SET Nombre_y_Apellido = ?, Cargo = ?, TELEFONO = ?, email = ? "
                                      "where idcontacto = ?"),
                       v + QVariantList{numero.toLongLong()});
           },
           [&] {
               if (!seguir || Cuenta.trimmed().isEmpty()) return;
               // The id is looked up again, because after an insert numero is still empty and the
               // new row's id is not known yet.
               const qint64 id = ObtenerIdContacto(EMail);
               auto rs =
                   db.AbreRecordset(QStringLiteral("SELECT * FROM MA_CONTACTOS_CUENTAS WHERE IDCONTACTO = ? AND CUENTA = ?"),
                                    {id, Cuenta.trimmed()});
               // The pair is checked first, so a contact mailed repeatedly for the same account
               // does not gather duplicate links.
               if (rs && !rs->Eof())
                   grabaLote(QStringLiteral("UPDATE MA_CONTACTOS_CUENTAS SET IDCONTACTO = ?, CUENTA = ? "
                                            "where IDCONTACTO = ? AND CUENTA = ?"),
                             {id, Cuenta.trimmed(), id, Cuenta.trimmed()});
               else
                   grabaLote(QStringLiteral("INSERT INTO MA_CONTACTOS_CUENTAS (IDCONTACTO, CUENTA) VALUES (?, ?)"),
                             {id, Cuenta.trimmed()});
           }});
}

// ---- message log ----

void Envio::RegistrarEnvio(bool HayError, const QString& TextoError, const QString& CodigoActivador, bool esWhatsapp) {
    // Writes one row to the message log for a mail or a WhatsApp message, sent or failed. For a
    // mail the values are read from the window's fields, so it has to be called before those are
    // changed for the next message.
    const QString usuario = data::sesion().gUsuarioSistema;
    QString de, para, asunto, mensaje, adjunto, cuentaEmail;
    if (esWhatsapp) {
        de = usuario;
        para = txtParaWhatsapp;
        // Blanks, hyphens and slashes are dropped from the number: "11 4444-55/66" is logged as
        // "1144445566". Other characters stay.
        para.remove(QLatin1Char(' '));
        para.remove(QLatin1Char('-'));
        para.remove(QLatin1Char('/'));
        asunto = QStringLiteral("Enviado Via Whatsapp");
        mensaje = txtMensajeWhatsapp;
        cuentaEmail = QStringLiteral("Whatsapp");
    } else {
        de = De;
        para = Para;
        asunto = Asunto;
        mensaje = Mensaje;
        adjunto = Adjunto;
        cuentaEmail = cuentaCorreo.Usuario;
    }
    // The status column holds either "OK" or the error text itself, so a failed send can be told
    // from its row alone.
    const QString status = HayError ? TextoError : QStringLiteral("OK");
    auto& db = data::gBaseDatos();
    // A log entry that cannot be written ends in the shared error dialog; the mail itself has
    // already been dealt with by then.
    pasos("RegistrarEnvio", {[&] {
              const QDateTime ahora = ModGlobal::FechaServidor();
              ado::Transaction tx(db.Conexion());
              if (!db.EjecutaConsultaSQL(
                      QStringLiteral("INSERT INTO v_ma_emailmov (De, Para, Asunto, Mensaje, Adjunto, CodigoActivador, "
                                     "FechaHora, Usuario, TC, IdComprobante, Status, Cuenta, CuentaEmail, Tipo) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {de, para, asunto, mensaje, adjunto, CodigoActivador, ahora, usuario, TC, IdComprobante, status,
                       Cuenta, cuentaEmail, QStringLiteral("E")}))
                  throw db.ErrorDeSentencia(-1, QStringLiteral("No se pudo registrar el mensaje."),
                                            QStringLiteral("RegistrarEnvio"));
              tx.commit();
          }});
}

void Envio::ActualizaContestado(const QString& Usuario, const QString& UIDL, const QString&) {
    // Without this check an empty identifier would mark the rows that have an empty uidl as
    // answered.
    if (UIDL.trimmed().isEmpty()) return;
    data::gBaseDatos().EjecutaConsultaSQL(
        QStringLiteral("Update V_MA_EMAILMOV set STATUS='HTML',contestadopor=? where uidl=?"), {Usuario.trimmed(), UIDL});
}

} // namespace mensajeria
