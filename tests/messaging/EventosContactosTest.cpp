// The automatic e-mail events (stored and read back, whole trigger codes) and the contacts of the
// sending window.
#include "MensajeriaFixture.h"

#include "messaging/CorreoComprobante.h"
#include "messaging/EnlacePresupuesto.h"
#include "messaging/Envio.h"
#include "messaging/EventosCorreo.h"
#include "messaging/frmeMail.h"
#include "support/Instantanea.h"
#include "support/TeclaEnCola.h"

#include <QApplication>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace mensajeriatest;
using namespace mensajeria;

namespace {

using Eventos = MensajeriaFixture;

int linea(const EventosCorreo& ev, const QString& codigo) {
    for (int i = 0; i < ev.LstCpte.size(); ++i)
        if (ev.LstCpte[i].codigo().trimmed() == codigo) return i;
    return -1;
}

TEST_F(Eventos, GuardaYReleeLosCodigosActivadores) {
    sqlite("DELETE FROM V_MA_EMAIL"); // the demo's events
    EventosCorreo ev;
    ev.Inicializa();
    ASSERT_GE(linea(ev, "FC"), 0);
    ASSERT_GE(linea(ev, "NC"), 0);
    EXPECT_EQ(ev.LstCpte.last().texto, QStringLiteral("CIERRE DE CAJA /    @CJA"));
    EXPECT_EQ(ev.TxtFields[1], QStringLiteral("servicio@frioaustral.com.ar")); // the defaults of the settings

    // A new event: name confirmed, boxes filled, two types and the cash-box closing ticked.
    ev.Accion("NUEVO");
    ev.TxtFields[0] = QStringLiteral("Factura d'Ana");
    ASSERT_TRUE(ev.CampoValida(0));
    EXPECT_TRUE(ev.nuevo);
    ev.TxtFields[3] = QStringLiteral("Su factura");
    ev.TxtFields[4] = QStringLiteral("Adjuntamos la factura.");
    ev.ChkFields[1] = true;
    ev.LstCpte[linea(ev, "FC")].marcada = true;
    ev.LstCpte[linea(ev, "NC")].marcada = true;
    ev.LstCpte.last().marcada = true;
    ASSERT_TRUE(ev.Accion("GRABAR")) << qPrintable(ev.mensajeError);
    EXPECT_FALSE(ev.nuevo || ev.existente); // back to browsing
    EXPECT_EQ(valor("SELECT CodigoActivador FROM V_MA_EMAIL WHERE Evento = 'Factura d''Ana'").toString(),
              QStringLiteral("  FC,  NC,@CJA"));

    // Read back: the same lines ticked; saved again unchanged, the same text.
    EventosCorreo otra;
    otra.Inicializa();
    otra.TxtFields[0] = QStringLiteral("Factura d'Ana");
    ASSERT_TRUE(otra.CampoValida(0));
    EXPECT_TRUE(otra.existente);
    EXPECT_EQ(otra.TxtFields[3], QStringLiteral("Su factura"));
    EXPECT_TRUE(otra.ChkFields[1]);
    EXPECT_FALSE(otra.ChkFields[0]);
    QStringList marcadas;
    for (const auto& l : otra.LstCpte)
        if (l.marcada) marcadas << l.codigo().trimmed();
    EXPECT_EQ(marcadas, (QStringList{"FC", "NC", "@CJA"}));
    ASSERT_TRUE(otra.Accion("GRABAR"));
    EXPECT_EQ(valor("SELECT CodigoActivador FROM V_MA_EMAIL WHERE Evento = 'Factura d''Ana'").toString(),
              QStringLiteral("  FC,  NC,@CJA"));
    EXPECT_EQ(cuenta("V_MA_EMAIL"), 1);

    // Whole codes fire: "NC" and "FC" do, "NCC" (a code that contains "NC") does not.
    EXPECT_EQ(EventosDeComprobante("NC").size(), 1);
    EXPECT_EQ(EventosDeComprobante(" fc").size(), 1);
    EXPECT_TRUE(EventosDeComprobante("NCC").isEmpty());
    EXPECT_TRUE(EventosDeComprobante("C").isEmpty());

    // Deleting removes the row; an empty name is refused with the message.
    EventosCorreo borra;
    borra.Inicializa();
    borra.TxtFields[0] = QStringLiteral("Factura d'Ana");
    ASSERT_TRUE(borra.Accion("BORRAR"));
    EXPECT_EQ(cuenta("V_MA_EMAIL"), 0);
    EXPECT_FALSE(borra.Accion("GRABAR"));
    EXPECT_EQ(borra.mensajeError, QStringLiteral(" Debe informar el Nombre del evento!"));
}

TEST_F(Eventos, VentanaMarcaLasLineasDelEventoYNoBorraSinConfirmar) {
    sqlite("DELETE FROM V_MA_EMAIL");
    sqlite("INSERT INTO V_MA_EMAIL (EVENTO, DE, PARA, ASUNTO, MENSAJE, BAJA, SINCONFIRMACION, CODIGOACTIVADOR) "
           "VALUES ('Notas', 'a@b.com', NULL, 'Nota', NULL, NULL, NULL, '  NC')");
    frmeMail w;
    w.TxtFields[0]->setText(QStringLiteral("Notas"));
    w.Confirma(0);
    QStringList marcadas;
    for (int i = 0; i < w.LstCpte->count(); ++i)
        if (w.LstCpte->item(i)->checkState() == Qt::Checked) marcadas << w.LstCpte->item(i)->text().right(4).trimmed();
    EXPECT_EQ(marcadas, QStringList{"NC"});
    EXPECT_FALSE(w.ChkFields[0]->isChecked()); // a Null Baja shows unticked
    EXPECT_EQ(w.TxtFields[1]->text(), QStringLiteral("a@b.com"));

    dlg->queueAnswer(base::vb::No);
    w.AccionBarra("BORRAR");
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, QStringLiteral("Confirma la baja de este registro?"));
    EXPECT_EQ(dlg->questions()[0].flags & base::vb::DefaultButton2, base::vb::DefaultButton2);
    EXPECT_EQ(cuenta("V_MA_EMAIL"), 1);
}

// An operator's sequence on the window: load an event and delete it; load one, edit it and save it
// under a name typed without Enter (another stored event, then a new name). Only the named rows move.
TEST_F(Eventos, BorrarYGrabarActuanSobreElNombreEscrito) {
    const auto tablas = QStringList{"V_MA_EMAIL"};
    auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    frmeMail w;
    w.TxtFields[0]->setText(QStringLiteral("FACTURACION"));
    w.Confirma(0);
    ASSERT_EQ(w.TxtFields[3]->text(), QStringLiteral("Su factura"));
    dlg->queueAnswer(base::vb::Yes);
    w.AccionBarra("BORRAR");
    auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.borradas("V_MA_EMAIL"), 1) << qPrintable(d.texto());
    EXPECT_EQ(d.cambiadas("V_MA_EMAIL") + d.insertadas("V_MA_EMAIL"), 0) << qPrintable(d.texto());
    EXPECT_EQ(cuenta("V_MA_EMAIL", "Evento = 'FACTURACION'"), 0);
    EXPECT_TRUE(w.TxtFields[0]->text().isEmpty()); // cleared after the delete

    // A name that is not stored: nothing deleted, the window says so and keeps the name.
    antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    w.TxtFields[0]->setText(QStringLiteral("NO EXISTE"));
    dlg->queueAnswer(base::vb::Yes);
    w.AccionBarra("BORRAR");
    EXPECT_TRUE(antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas)).ninguno());
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_TRUE(dlg->questions().last().prompt.contains(QStringLiteral("No existe el evento NO EXISTE")));
    EXPECT_EQ(w.TxtFields[0]->text(), QStringLiteral("NO EXISTE"));

    // Load, edit, type another stored event's name and save: refused, nothing written, edit kept.
    sqlite("INSERT INTO V_MA_EMAIL (EVENTO, DE, PARA, ASUNTO, MENSAJE, BAJA, SINCONFIRMACION, CODIGOACTIVADOR) "
           "VALUES ('FACTURACION', 'fact@x.com', '', 'Su factura', 'Gracias', 0, 1, '  FC')");
    antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    w.TxtFields[0]->setText(QStringLiteral("FACTURACION"));
    w.Confirma(0);
    w.TxtFields[3]->setText(QStringLiteral("Asunto editado"));
    w.TxtFields[0]->setText(QStringLiteral("ORDEN DE TRABAJO"));
    const int preguntas = dlg->questions().size();
    w.AccionBarra("GRABAR");
    EXPECT_TRUE(antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas)).ninguno());
    ASSERT_EQ(dlg->questions().size(), preguntas + 1);
    EXPECT_TRUE(dlg->questions().last().prompt.contains(QStringLiteral("Ya existe el evento ORDEN DE TRABAJO")));
    EXPECT_EQ(w.TxtFields[3]->text(), QStringLiteral("Asunto editado"));

    // A name not stored yet: a new event with the edited content; the loaded one is untouched.
    w.TxtFields[0]->setText(QStringLiteral("FACTURACION B"));
    w.AccionBarra("GRABAR");
    d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.insertadas("V_MA_EMAIL"), 1) << qPrintable(d.texto());
    EXPECT_EQ(d.cambiadas("V_MA_EMAIL") + d.borradas("V_MA_EMAIL"), 0) << qPrintable(d.texto());
    EXPECT_EQ(valor("SELECT Asunto FROM V_MA_EMAIL WHERE Evento = 'FACTURACION B'").toString(),
              QStringLiteral("Asunto editado"));
    EXPECT_EQ(valor("SELECT CodigoActivador FROM V_MA_EMAIL WHERE Evento = 'FACTURACION B'").toString(),
              QStringLiteral("  FC"));

    // The loaded event saved under its own name is updated in place.
    w.TxtFields[0]->setText(QStringLiteral("FACTURACION"));
    w.Confirma(0);
    w.TxtFields[3]->setText(QStringLiteral("Otra vez"));
    antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    w.AccionBarra("GRABAR");
    d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.cambiadas("V_MA_EMAIL"), 1) << qPrintable(d.texto());
    EXPECT_EQ(valor("SELECT Asunto FROM V_MA_EMAIL WHERE Evento = 'FACTURACION'").toString(), QStringLiteral("Otra vez"));
}

// An event loaded in the window; its subject changed; another workstation changes the recipient,
// the message or the switch before "Grabar", or deletes the event. The save writes the subject
// alone and leaves the other workstation's values; an event deleted elsewhere is not stored again:
// the window says so and keeps what was typed.
TEST_F(Eventos, ElGrabarEscribeSoloLoQueElOperadorCambio) {
    struct Caso {
        const char* nombre;
        const char* otroPuesto;
        const char* guardado; // Para|Mensaje|Baja|Asunto, or empty when the event must stay gone
    };
    const Caso casos[] = {
        {"destinatario", "UPDATE V_MA_EMAIL SET PARA = 'cobranzas@frioaustral.com.ar' WHERE EVENTO = 'AVISOS'",
         "cobranzas@frioaustral.com.ar|Gracias|0|Asunto nuevo"},
        {"mensaje", "UPDATE V_MA_EMAIL SET MENSAJE = 'Gracias por su compra' WHERE EVENTO = 'AVISOS'",
         "|Gracias por su compra|0|Asunto nuevo"},
        {"llave", "UPDATE V_MA_EMAIL SET BAJA = 1 WHERE EVENTO = 'AVISOS'", "|Gracias|1|Asunto nuevo"},
        {"borrado", "DELETE FROM V_MA_EMAIL WHERE EVENTO = 'AVISOS'", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sqlite("DELETE FROM V_MA_EMAIL WHERE EVENTO = 'AVISOS'");
        sqlite("INSERT INTO V_MA_EMAIL (EVENTO, DE, PARA, ASUNTO, MENSAJE, BAJA, SINCONFIRMACION, CODIGOACTIVADOR) "
               "VALUES ('AVISOS', 'a@b.com', '', 'Aviso', 'Gracias', 0, 0, '  NC')");
        frmeMail w;
        w.TxtFields[0]->setText(QStringLiteral("AVISOS"));
        w.Confirma(0);
        w.TxtFields[3]->setText(QStringLiteral("Asunto nuevo"));
        sqlite(QString::fromUtf8(c.otroPuesto));
        dlg->clear();
        w.AccionBarra("GRABAR");
        if (*c.guardado) {
            EXPECT_TRUE(dlg->questions().isEmpty()) << qPrintable(dlg->questions().first().prompt);
            EXPECT_EQ(valor("SELECT IFNULL(PARA, '') || '|' || MENSAJE || '|' || BAJA || '|' || ASUNTO FROM V_MA_EMAIL "
                            "WHERE EVENTO = 'AVISOS'")
                          .toString(),
                      QString::fromUtf8(c.guardado));
        } else {
            EXPECT_EQ(cuenta("V_MA_EMAIL", "EVENTO = 'AVISOS'"), 0);
            ASSERT_FALSE(dlg->questions().isEmpty());
            EXPECT_TRUE(dlg->questions().last().prompt.contains(QStringLiteral("ya no existe")))
                << qPrintable(dlg->questions().last().prompt);
            EXPECT_EQ(w.TxtFields[3]->text(), QStringLiteral("Asunto nuevo"));
        }
    }
}

using Contactos = MensajeriaFixture;

// A received message marked answered by its UIDL: that message alone, and nothing for a message
// without one (whose empty key would name every message without an UIDL).
TEST_F(Contactos, UnMensajeRecibidoSeMarcaContestadoPorSuUidl) {
    sqlite("DELETE FROM V_MA_EMAILMOV");
    sqlite("INSERT INTO V_MA_EMAILMOV (DE, ASUNTO, STATUS, UIDL) VALUES ('a@x.com.ar', 'uno', 'NUEVO', 'u-1'), "
           "('b@x.com.ar', 'dos', 'NUEVO', 'u-2'), ('c@x.com.ar', 'tres', 'NUEVO', ''), ('d@x.com.ar', 'cuatro', 'NUEVO', NULL)");
    Envio e;
    e.ActualizaContestado(QStringLiteral(" MGOMEZ "), QStringLiteral("u-1"), QStringLiteral("ventas@empresa.com.ar"));
    e.ActualizaContestado(QStringLiteral("JPEREZ"), QStringLiteral("  "), QStringLiteral("ventas@empresa.com.ar"));
    EXPECT_EQ(valor("SELECT group_concat(ASUNTO || ':' || STATUS || ':' || IFNULL(CONTESTADOPOR, '-'), ';') FROM "
                    "(SELECT * FROM V_MA_EMAILMOV ORDER BY ID)")
                  .toString(),
              QStringLiteral("uno:HTML:MGOMEZ;dos:NUEVO:-;tres:NUEVO:-;cuatro:NUEVO:-"));
}

TEST_F(Contactos, UnaDireccionDesconocidaSeGuardaComoContactoNuevo) {
    const qint64 antes = cuenta("MA_CONTACTOS");
    Envio e;
    e.Para = QStringLiteral("nuevo@cliente.com.ar");
    e.VerificarContacto();
    // Unknown: an empty name box, placeholders in the others.
    EXPECT_EQ(e.TxtNombre.texto, QString());
    EXPECT_EQ(e.TxtCargo.texto, PlaceholderCargo());
    EXPECT_TRUE(e.TxtCargo.gris);
    e.TxtNombre = {QStringLiteral("Juan O'Connor"), false};
    QString a, b, c;
    e.GrabarContacto(a, b, c);
    ASSERT_EQ(cuenta("MA_CONTACTOS"), antes + 1);
    EXPECT_EQ(valor("SELECT NOMBRE_Y_APELLIDO FROM MA_CONTACTOS WHERE EMAIL = 'nuevo@cliente.com.ar'").toString(),
              QStringLiteral("Juan OConnor")); // the master keeps names without apostrophes
    EXPECT_EQ(valor("SELECT CARGO FROM MA_CONTACTOS WHERE EMAIL = 'nuevo@cliente.com.ar'").toString(), QString());
    EXPECT_GT(e.ObtenerIdContacto(QString()), 0);

    // Known now: the boxes show it, and a second save changes nothing.
    Envio otra;
    otra.Para = QStringLiteral("nuevo@cliente.com.ar");
    otra.VerificarContacto();
    EXPECT_EQ(otra.TxtNombre.texto, QStringLiteral("Juan OConnor"));
    otra.TxtNombre = {QStringLiteral("Otro Nombre"), false};
    otra.GrabarContacto(a, b, c);
    EXPECT_EQ(cuenta("MA_CONTACTOS"), antes + 1);
    EXPECT_EQ(valor("SELECT NOMBRE_Y_APELLIDO FROM MA_CONTACTOS WHERE EMAIL = 'nuevo@cliente.com.ar'").toString(),
              QStringLiteral("Juan OConnor"));

    // An empty key finds no one, even with contacts that have no address, and saves over no one.
    sqlite("INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, EMAIL) VALUES ('Sin correo', '')");
    sqlite("INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, EMAIL) VALUES ('Nulo', NULL)");
    const auto antesVacio = testsupport::Instantanea::toma(dbs->company(), {"MA_CONTACTOS", "MA_CONTACTOS_CUENTAS"});
    Envio vacio;
    EXPECT_EQ(vacio.ObtenerIdContacto(QString()), 0);
    EXPECT_EQ(vacio.ObtenerIdContacto(QStringLiteral("  ")), 0);
    QString sinMail, cuentaVacia = QStringLiteral("1120100001"), nombreCuenta = QStringLiteral("Consorcio");
    vacio.GrabarContacto(sinMail, cuentaVacia, nombreCuenta);
    EXPECT_TRUE(antesVacio.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antesVacio.tablas())).ninguno());

    // Several addresses chosen in the look-up: nothing is saved.
    Envio varias;
    varias.Para = QStringLiteral("Seleccion Multiple");
    varias.GrabarContacto(a, b, c);
    EXPECT_EQ(cuenta("MA_CONTACTOS"), antes + 3);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST(EnlacesYNombres, IdentificadorMezcladoYNombresDeArchivoDeLinks) {
    const QString m = MezclarIdentificador(QStringLiteral("112010"));
    EXPECT_EQ(m.size(), 18);
    EXPECT_EQ(DesmezclarIdentificador(m), QStringLiteral("112010"));
    for (int i = 0; i < 6; ++i) {
        QString grupo = m.mid(i * 3, 3);
        grupo.remove(grupo.indexOf(QStringLiteral("112010").at(i)), 1);
        EXPECT_FALSE(grupo.contains(QLatin1Char('0'))) << qPrintable(m);
    }

    const struct {
        const char* url;
        const char* nombre;
    } casos[] = {
        {"http://h/docs/Presupuesto%20N%C2%BA%2012.pdf", "Presupuesto_Nº_12.pdf"},
        {"http://h/a/b+c.pdf", "b_c.pdf"},
        {"http://h/a/100%25.txt", "100%.txt"},
        {"http://h/a/..", ""},
        {"http://h/a/..%2F..%2Fetc%2Fpasswd", ""},
        {"http://h/a/x%5Cy.pdf", ""},
        {"http://h/a/", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ObtenerNombreArchivoURL(QString::fromUtf8(c.url)).toString(), QString::fromUtf8(c.nombre)) << c.url;
    EXPECT_FALSE(ObtenerNombreArchivoURL(QStringLiteral("sin-barra")).isValid());
    EXPECT_EQ(ColorARGB("255"), QStringLiteral("#FF0000"));
    EXPECT_EQ(ColorARGB("16711680"), QStringLiteral("#0000FF"));
}

} // namespace

namespace {

using CorreoForzado = mensajeriatest::MensajeriaFixture;

// The forced mode of the voucher mail keeps what the caller put in the boxes, fills the rest from
// the defaults and, after a send with "ENVIO AUTOMATICO" ticked, sends without showing the window.
TEST_F(CorreoForzado, ConEnvioAutomaticoSeEnviaSinMostrarLaVentana) {
    QList<net::Correo> enviados;
    Envio::setEnviaSmtp([&](const net::CuentaSmtp&, const net::Correo& c) {
        enviados << c;
        return net::ResultadoSmtp{net::ResultadoSmtp::Enviado, {}, {}};
    });
    cuentaLocal(2525, QString());
    sqlite("UPDATE MA_CUENTASADIC SET MAIL = 'pagos@consorcio.com.ar' WHERE CODIGO = '1120100001'");
    sqlite("UPDATE MA_CONTACTOS SET MAILPGCB = 0, MAILOT = 0");
    gEnvioAutomatico() = 1;
    Envio e;
    e.Form_Load();
    e.De = QStringLiteral("tecnica@frioaustral.com.ar"); // put by the caller
    int mostrada = 0;
    e.mostrarModal = [&] { ++mostrada; };
    QString cuenta = QStringLiteral("1120100001"), tc; // no voucher type: no report
    bool pantalla = true, forzar = true;
    VerificaeMail(e, cuenta, tc, QStringLiteral("000100000001X"), pantalla, forzar, QString());
    EXPECT_FALSE(pantalla);
    EXPECT_EQ(mostrada, 0);
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_EQ(enviados[0].de, QStringLiteral("tecnica@frioaustral.com.ar"));
    EXPECT_EQ(enviados[0].para, QStringList{QStringLiteral("pagos@consorcio.com.ar")});
    EXPECT_EQ(enviados[0].asunto.compare(QStringLiteral(" 000100000001X Consorcio Av. Rivadavia 5400"), Qt::CaseInsensitive),
              0)
        << qPrintable(enviados[0].asunto);
    EXPECT_TRUE(e.descargar);
    EXPECT_EQ(registro().size(), 1);

    // Without the mark the window is shown and nothing leaves until the operator sends.
    gEnvioAutomatico() = 0;
    Envio otra;
    otra.Form_Load();
    otra.mostrarModal = [&] { ++mostrada; };
    VerificaeMail(otra, cuenta, tc, QStringLiteral("000100000001X"), pantalla, forzar,
                  QStringLiteral("fijo@cliente.com.ar"));
    EXPECT_EQ(mostrada, 1);
    EXPECT_TRUE(otra.MostrarAntes);
    EXPECT_EQ(otra.Para, QStringLiteral("fijo@cliente.com.ar"));
    EXPECT_EQ(enviados.size(), 1);
}

// The window stays open after Grabar: F2 pressed twice at once stores the event once, and the
// second press (made while the first saved, delivered once it was over) does not run on the
// cleared window ("Debe informar el Nombre del evento!"); a press made after the save is a new one.
TEST_F(Eventos, UnSegundoF2HechoMientrasGrababaNoHaceNada) {
    sqlite("DELETE FROM V_MA_EMAIL");
    frmeMail w;
    w.show();
    QApplication::setActiveWindow(&w);
    auto escribe = [&](const QString& evento) {
        w.AccionBarra("NUEVO");
        w.TxtFields[0]->setText(evento);
        w.Confirma(0);
        w.TxtFields[3]->setText(QStringLiteral("Asunto de ") + evento);
        w.TxtFields[3]->setFocus();
    };
    escribe(QStringLiteral("Remitos"));
    testsupport::teclaEnCola(w.windowHandle(), Qt::Key_F2, 5000);
    testsupport::teclaEnCola(w.windowHandle(), Qt::Key_F2, 5000);
    QApplication::processEvents();
    QStringList mensajes;
    for (const auto& q : dlg->questions()) mensajes << q.prompt;
    EXPECT_EQ(mensajes, QStringList());
    EXPECT_EQ(cuenta("V_MA_EMAIL"), 1);

    escribe(QStringLiteral("Pedidos"));
    testsupport::teclaEnCola(w.windowHandle(), Qt::Key_F2, 5000 + 3600000);
    QApplication::processEvents();
    EXPECT_TRUE(dlg->questions().isEmpty());
    EXPECT_EQ(cuenta("V_MA_EMAIL"), 2);
    EXPECT_EQ(cuenta("V_MA_EMAIL", "Evento = 'Pedidos'"), 1);
}

} // namespace
