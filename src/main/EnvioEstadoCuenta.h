#pragma once
// The statement mailing of the "Saldos" page sends through the messaging's sending window: in
// review mode the window is shown with the statement and waits for the operator; in automatic mode
// it is shown without waiting and sends at once. Both share the window's automatic-send mark.
#include "accounts/EnvioCtaCte.h"
#include "messaging/FrmEnviar.h"

namespace agenda_main {

inline accounts::ResultadoCorreo EnviaEstadoCuenta(const accounts::CorreoCtaCte& c, accounts::ModoEnvio modo) {
    mensajeria::FrmEnviar ventana;
    mensajeria::Envio& e = ventana.envio();
    e.MostrarAntes = true;
    e.ArchivoWeb = c.ArchivoWeb;
    e.TC.clear();
    e.IdComprobante.clear();
    e.Cuenta = c.Cuenta;
    ventana.Cargar();
    e.De = c.De;
    e.Para = c.Para;
    e.Asunto = c.Asunto;
    if (!c.Mensaje.isEmpty()) e.Mensaje = c.Mensaje;
    e.Adjunto = c.Adjunto;
    e.archAdjunto = c.Adjunto;
    e.NavegadorVisible = false;
    e.Caption = c.Titulo;
    const bool automatico = modo == accounts::ModoEnvio::Automatico;
    e.ChkAutomatico = automatico;
    e.MostrarAntes = !automatico;
    ventana.mostrar();
    if (automatico) {
        ventana.show();
        ventana.cmdSend_Click();
        ventana.hide();
    } else {
        ventana.exec();
    }
    accounts::ResultadoCorreo r;
    r.enviado = e.Enviado;
    r.Mensaje = e.Mensaje;
    // In review mode leaving the window is the operator's choice; an automatic send that failed
    // is reported with the run's other skipped accounts.
    if (!r.enviado && automatico) r.error = QStringLiteral("el servidor de correo no aceptó el mensaje");
    return r;
}

// Installs the sender and the shared mark.
inline void InstalaEnvioEstadosCuenta() {
    accounts::setOrigenModoEnvioMail([]() -> int& { return mensajeria::gEnvioAutomatico(); });
    accounts::setEnviaCorreoCtaCte(&EnviaEstadoCuenta);
}

} // namespace agenda_main
