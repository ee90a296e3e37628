// The quick entry of customers and suppliers, driven by keys, with the tax agency's services
// answered by the local HTTPS stand-in.
#include "../net/FakeAfip.h"
#include "LookupsFixture.h"
#include "base/Dialogs.h"
#include "data/ModConfiguracion.h"
#include "lookups/FrmCliEventual.h"
#include "lookups/ModCuitAFIP.h"
#include "lookups/ModGlobalConsultas.h"
#include "platform/inhouse/BusquedaCodigo.h"
#include "platform/net/AfipWsaa.h"
#include "support/Instantanea.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lookupstest {
namespace {

// Gives the tests one form per test, a statistics database opened beside the company's and an
// empty folder for the agency's tickets. The helpers drive the form through key events sent to its
// widgets, so a test passes through the form's own key handling; the results are read from the
// widgets and from the company database.
class FrmCliEventualTest : public LookupsFixture {
protected:
    void SetUp() override {
        LookupsFixture::SetUp();
        auto& e = data::gBaseEstadisticas();
        e.gServidor = QStringLiteral("sqlite");
        e.gDBName = dbs->statisticsDatabase();
        e.gUsuario = e.gDBName;
        e.gUserPassWord = e.gDBName;
        // The statistics connection is opened before the form is built. If it fails, the assert
        // ends SetUp, gtest skips the test's body and TearDown runs with frm still null.
        e.OpenServerADODB(false, ado::adUseClient, QString(), false, false);
        ASSERT_TRUE(e.gOpenFlag);
        // The ticket folder is new for each test, so no ticket of an earlier run can be reused;
        // the login counts of 0 and 1 expected below rest on this.
        net::ClienteWsaa::setCarpetaTickets(tickets.path());
        frm = std::make_unique<lookups::FrmCliEventual>();
        frm->esCliente = true;
    }
    // The form goes first, while the databases and the shared look-up objects that the base
    // TearDown releases still exist. The address hook is static and may hold a reference to a
    // local of the finished test, so it is removed here as well.
    void TearDown() override {
        frm.reset();
        net::ClienteWsaa::LimpiaTickets();
        lookups::FrmCliEventual::setAbreDireccion(nullptr);
        LookupsFixture::TearDown();
    }

    // The agency's services, the system's certificate and key in the data folder, the represented CUIT.
    void conAfip(const fakeafip::Servidor& s, int segundos = 10) {
        ASSERT_TRUE(s.listo()) << s.error().toStdString();
        const auto& c = fakeafip::certificados();
        // QFile::copy refuses to overwrite and returns false when the target exists, so a file
        // already in place is accepted too.
        ASSERT_TRUE(QFile::copy(c.clienteCrt, QDir(datos.path()).filePath("Certificado.crt")) ||
                    QFile::exists(QDir(datos.path()).filePath("Certificado.crt")));
        ASSERT_TRUE(QFile::copy(c.clienteKey, QDir(datos.path()).filePath("CPrivada.key")) ||
                    QFile::exists(QDir(datos.path()).filePath("CPrivada.key")));
        // The addresses, the authority file and the time-out go in as settings, so this has to run
        // before the F7 that uses them. The time-out is in seconds and stored as text.
        configura("AFIP_URL_WSAA", s.urlLogin());
        configura("AFIP_URL_PADRON_A5", s.urlPadron());
        // The test server speaks HTTPS with a certificate of its own authority, so the form needs
        // that authority's file to accept the connection.
        configura("rutaCertificadoAutCertificanteFE", s.archivoCA());
        configura("AFIP_TIMEOUT", QString::number(segundos));
        ModGlobal::GrabaCfgQZ("CuitSistemas", "20-12345678-6");
    }

    // Shows and activates the window and lets the queued events run, so that the focus is settled
    // before the first key. Values a caller would fill in beforehand are set on the fields before
    // this call.
    void abre() {
        frm->show();
        frm->activateWindow();
        QApplication::processEvents();
    }
    // Fields are addressed by the name of their data field, as in "IVA" or "CPOSTAL", not by a
    // member of the form.
    QLineEdit* campo(const char* df) { return frm->Campo(QString::fromLatin1(df)); }
    QString txt(const char* df) { return campo(df)->text(); }
    // Delivers press and release directly to the widget, then runs what they queued. sendEvent
    // does not take ownership, so the events can live on the stack. A QLineEdit inserts texto, not
    // the key code; function keys pass none.
    void tecla(QWidget* w, int key, const QString& texto = QString()) {
        QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &p);
        QKeyEvent r(QEvent::KeyRelease, key, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &r);
        QApplication::processEvents();
    }
    // Types a value into a field and confirms it with Enter.
    void escribe(const char* df, const QString& valor) {
        QLineEdit* c = campo(df);
        // The field gets the focus and the pending events run before the text is set, so that the
        // Enter comes from the focused field, as it does for an operator.
        c->setFocus();
        QApplication::processEvents();
        c->setText(valor);
        tecla(c, Qt::Key_Return);
    }

    // Held by pointer so that TearDown can destroy the form at a chosen moment, ahead of the
    // databases.
    std::unique_ptr<lookups::FrmCliEventual> frm;
    QTemporaryDir tickets;
};

// Opening presets VAT condition 1 and document type 1, each with its description beside it. A form
// left with the default of esCliente shows the supplier captions instead.
TEST_F(FrmCliEventualTest, OpensWithVatConditionOneAndTheCuitType) {
    abre();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Cliente | Cliente Eventual"));
    EXPECT_EQ(frm->CmdAceptar->text(), QStringLiteral("[F2] Cliente Habitual"));
    EXPECT_EQ(txt("IVA"), QStringLiteral("1"));
    EXPECT_EQ(frm->lblDetalle[3]->text(), QStringLiteral("RESPONSABLE INSCRIPTO"));
    EXPECT_EQ(txt("DOCUMENTOTIPO"), QStringLiteral("1"));
    EXPECT_EQ(frm->lblDetalle[0]->text(), QStringLiteral("C.U.I.T."));
    EXPECT_FALSE(frm->BusquedaCodigo1->isVisible());

    lookups::FrmCliEventual proveedor;
    // This second form is not shown, so the step that sets its captions is called by hand.
    proveedor.Carga();
    EXPECT_EQ(proveedor.windowTitle(), QStringLiteral("Carga de Datos de Proveedores"));
    EXPECT_EQ(proveedor.CmdEventual->text(), QStringLiteral("[F3] Proveedor Eventual"));
}

// Enter checks the field against its table. A known code fills the fields that depend on it and
// moves the focus on; an unknown one leaves the text and the focus where they were and explains
// itself in the status line.
TEST_F(FrmCliEventualTest, FieldsAreValidatedOnEnter) {
    abre();
    escribe("IVA", "3");
    EXPECT_EQ(txt("DOCUMENTOTIPO"), QStringLiteral("3"));
    EXPECT_EQ(frm->lblDetalle[3]->text(), QStringLiteral("CONSUMIDOR FINAL"));
    EXPECT_NE(QApplication::focusWidget(), campo("IVA"));

    // Condition 99 does not exist, so the document type keeps the 3 that condition 3 had set: a
    // refused code must not touch the fields that depend on it.
    escribe("IVA", "99");
    EXPECT_EQ(frm->LblProceso->text(), QStringLiteral("La condicion de Iva ingresada no existe"));
    EXPECT_EQ(txt("DOCUMENTOTIPO"), QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), campo("IVA"));
    EXPECT_EQ(txt("IVA"), QStringLiteral("99"));

    escribe("PROVINCIA", "99");
    EXPECT_EQ(frm->LblProceso->text(), QStringLiteral("La Provincia ingresada no existe"));
    // The refused 99 is still in the box; it is cleared so that the postal code finds an empty
    // province to fill.
    escribe("PROVINCIA", "");
    escribe("CPOSTAL", "1406");
    EXPECT_EQ(txt("LOCALIDAD"), QStringLiteral("CABALLITO"));
    // "0" is a real province code, that of the capital, and must not be taken for an empty field.
    EXPECT_EQ(txt("PROVINCIA"), QStringLiteral("0"));
    // A locality already typed stays.
    escribe("PROVINCIA", "");
    campo("LOCALIDAD")->setText("Mi barrio");
    // Postal code 1878 belongs to QUILMES in province 1. The typed locality stays, while the
    // province, emptied two steps before, receives the 1.
    escribe("CPOSTAL", "1878");
    EXPECT_EQ(txt("LOCALIDAD"), QStringLiteral("Mi barrio"));
    EXPECT_EQ(txt("PROVINCIA"), QStringLiteral("1"));
    // Field errors are told in the status line alone; no message box may interrupt the typing.
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// A passport chosen, then a VAT condition confirmed: the condition sets the CUIT type (or the DNI
// for a final consumer), and the type's label names the type the box holds, the one F2 checks the
// number as; nothing is stored while the number is no CUIT.
TEST_F(FrmCliEventualTest, TheDocumentTypesLabelFollowsTheTypeAVatConditionSets) {
    abre();
    // With a name present, the refusal of F2 further down can only be about the number, not about
    // a missing name.
    campo("CONTACTO")->setText("Turista");
    escribe("NUMERO_DOCUMENTO", "AAB123456");
    escribe("DOCUMENTOTIPO", "6");
    ASSERT_EQ(frm->lblDetalle[0]->text(), QStringLiteral("PASAPORTE"));
    struct Caso {
        const char* iva;
        const char* tipo;
        const char* etiqueta;
    } const casos[] = {{"5", "1", "C.U.I.T."}, {"3", "3", "D.N.I."}, {"1", "1", "C.U.I.T."}};
    // The order makes every step a visible change: the type goes from 6 to 1, then to 3, then back
    // to 1. A label that was not refreshed would fail at the step that missed it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.iva);
        escribe("IVA", QString::fromLatin1(c.iva));
        EXPECT_EQ(txt("DOCUMENTOTIPO"), QString::fromLatin1(c.tipo));
        EXPECT_EQ(frm->lblDetalle[0]->text(), QString::fromLatin1(c.etiqueta));
    }
    EXPECT_TRUE(dlg->questions().isEmpty());

    // The last condition left type 1, so F2 must check the passport number as a CUIT and refuse
    // it. The snapshot of both account tables is taken just before, to show that the refusal wrote
    // no row.
    const auto antes = testsupport::Instantanea::toma(dbs->company(), {"MA_CUENTAS", "MA_CUENTASADIC"});
    tecla(campo("CONTACTO"), Qt::Key_F2);
    EXPECT_TRUE(frm->LblProceso->text().startsWith(QStringLiteral("El CUIT / CUIL AAB123456 no es válido")))
        << frm->LblProceso->text().toStdString();
    EXPECT_EQ(frm->lblDetalle[0]->text(), QStringLiteral("C.U.I.T."));
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antes.tablas()));
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
}

TEST_F(FrmCliEventualTest, F7FillsTheFormFromTheAgencyAndF2StoresWithTheNextCode) {
    fakeafip::Servidor s;
    conAfip(s);
    frm->Campo("CONTACTO")->setText("Juan del mostrador"); // what the task panel writes
    // The name was set before the showing and has to survive it; opening presets the VAT condition
    // but does not clear what the caller wrote.
    abre();
    campo("NUMERO_DOCUMENTO")->setFocus();
    campo("NUMERO_DOCUMENTO")->setText("30-71234567-1");
    tecla(campo("NUMERO_DOCUMENTO"), Qt::Key_F7);
    EXPECT_EQ(txt("CONTACTO"), QStringLiteral("D'ANGELO HERMANOS S.R.L."));
    // The agency's name takes the place of the typed one, which moves to the trade name instead of
    // being lost.
    EXPECT_EQ(txt("FANTASIA"), QStringLiteral("Juan del mostrador"));
    EXPECT_EQ(txt("CALLE"), QStringLiteral("AV RIVADAVIA 5400 Piso:2 Dpto:B"));
    // The number was typed with dashes and comes back as eleven plain digits, the form in which it
    // is stored below.
    EXPECT_EQ(txt("NUMERO_DOCUMENTO"), QStringLiteral("30712345671"));
    EXPECT_EQ(txt("CPOSTAL"), QStringLiteral("1406"));
    EXPECT_EQ(txt("LOCALIDAD"), QStringLiteral("CABALLITO")); // from the postal code: the agency gave none
    EXPECT_EQ(txt("PROVINCIA"), QStringLiteral("0"));
    EXPECT_EQ(frm->lblDetalle[1]->text(), QStringLiteral("CIUDAD AUTONOMA DE BUENOS AIRES"));
    EXPECT_EQ(txt("IVA"), QStringLiteral("1"));
    EXPECT_EQ(txt("DOCUMENTOTIPO"), QStringLiteral("1"));
    EXPECT_EQ(frm->lblDetalle[0]->text(), QStringLiteral("C.U.I.T."));
    EXPECT_EQ(frm->lblDetalle[3]->text(), QStringLiteral("RESPONSABLE INSCRIPTO"));
    // The status line is back at its idle text, so no progress message of the request is left
    // behind.
    EXPECT_EQ(frm->LblProceso->text(), QStringLiteral("..."));
    EXPECT_TRUE(dlg->questions().isEmpty());

    tecla(campo("CONTACTO"), Qt::Key_F2);
    EXPECT_TRUE(frm->Aceptar);
    // The expected code depends on the accounts the test database starts with; adding a customer
    // there can move it.
    EXPECT_EQ(frm->gCodigo, QStringLiteral("1120100004"));
    EXPECT_FALSE(frm->isVisible());
    // The name holds an apostrophe, so this also shows that a quote in the data reaches the table
    // unchanged.
    EXPECT_EQ(valor("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = '1120100004'").toString(),
              QStringLiteral("D'ANGELO HERMANOS S.R.L."));
    EXPECT_EQ(valor("SELECT NUMERO_DOCUMENTO FROM MA_CUENTASADIC WHERE CODIGO = '1120100004'").toString(),
              QStringLiteral("30712345671"));

    // A second query of the day reuses the agency's ticket.
    abre();
    campo("NUMERO_DOCUMENTO")->setText("20-12345678-6");
    tecla(campo("NUMERO_DOCUMENTO"), Qt::Key_F7);
    EXPECT_EQ(txt("CONTACTO"), QStringLiteral("GOMEZ MARIA LAURA"));
    EXPECT_EQ(txt("IVA"), QStringLiteral("5"));
    // Condition 5 came from the register, not from the keyboard; its description must have been
    // looked up as well, replacing the placeholder.
    EXPECT_NE(frm->lblDetalle[3]->text(), QStringLiteral("..."));
    EXPECT_EQ(txt("PROVINCIA"), QStringLiteral("3"));
    // Two queries were answered with a single login, so the second one took the stored ticket.
    EXPECT_EQ(s.logins(), 1);
}

// Look up CUIT A, then correct the number to B: what the agency gave for A is taken back, so F2
// never stores A's name and address with B's number; fields the operator changed since stay.
TEST_F(FrmCliEventualTest, ACorrectedCuitTakesBackWhatTheLookUpOfTheOtherFilled) {
    fakeafip::Servidor s;
    conAfip(s);
    frm->Campo("CONTACTO")->setText("Juan del mostrador");
    abre();
    // From here the form must remember which CUIT was looked up, what it filled in and what the
    // fields held before.
    campo("NUMERO_DOCUMENTO")->setText("30-71234567-1");
    tecla(campo("NUMERO_DOCUMENTO"), Qt::Key_F7);
    ASSERT_EQ(txt("CONTACTO"), QStringLiteral("D'ANGELO HERMANOS S.R.L."));
    // The same number written another way is still the CUIT looked up.
    campo("NUMERO_DOCUMENTO")->setText("30-71234567-1");
    EXPECT_EQ(txt("CONTACTO"), QStringLiteral("D'ANGELO HERMANOS S.R.L."));
    campo("MAIL")->setText("compras@ejemplo.com");
    // The street had come from the agency; once edited it belongs to the operator and must outlive
    // the change of number, as must the mail typed above.
    campo("CALLE")->setText("Corregida 123");

    // Changing the text is enough to take the data back: neither Enter nor F7 is pressed. The new
    // number is a valid CUIT, so F2 can store it afterwards.
    campo("NUMERO_DOCUMENTO")->setText("20123456786");
    // The name returns to what it was before the look-up, not to empty. The trade name was filled
    // by the look-up with that same name, so it is emptied.
    EXPECT_EQ(txt("CONTACTO"), QStringLiteral("Juan del mostrador"));
    EXPECT_EQ(txt("FANTASIA"), QString());
    EXPECT_EQ(txt("LOCALIDAD"), QString());
    EXPECT_EQ(txt("CPOSTAL"), QString());
    EXPECT_EQ(txt("PROVINCIA"), QString());
    // The province's description goes back to its placeholder together with the code, or the label
    // would describe a province the form no longer holds.
    EXPECT_EQ(frm->lblDetalle[1]->text(), QStringLiteral("..."));
    EXPECT_EQ(txt("CALLE"), QStringLiteral("Corregida 123")); // typed after the look-up
    EXPECT_EQ(txt("MAIL"), QStringLiteral("compras@ejemplo.com"));

    const auto antes = testsupport::Instantanea::toma(dbs->company(), {"MA_CUENTAS", "MA_CUENTASADIC"});
    // Locality, postal code and province are empty at this point; F2 accepts that and stores the
    // account.
    tecla(campo("CONTACTO"), Qt::Key_F2);
    ASSERT_TRUE(frm->Aceptar);
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antes.tablas()));
    EXPECT_EQ(d.insertadas("MA_CUENTAS"), 1) << d.texto().toStdString();
    EXPECT_EQ(valor("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?", {frm->gCodigo}).toString(),
              QStringLiteral("Juan del mostrador"));
    EXPECT_EQ(valor("SELECT NUMERO_DOCUMENTO FROM MA_CUENTASADIC WHERE CODIGO = ?", {frm->gCodigo}).toString(),
              QStringLiteral("20123456786"));
}

// F2 pressed twice quickly, as the window system queues a double press: the first key stores the
// account and answers; the second reaches the answered, hidden window and stores nothing. The
// code handed back is the first one's.
TEST_F(FrmCliEventualTest, ASecondF2QueuedBehindTheFirstStoresNothing) {
    abre();
    // A name alone is enough for F2: the document number is empty here, and an empty number is not
    // refused as a wrong CUIT.
    campo("CONTACTO")->setText("Doble F2");
    const auto antes = testsupport::Instantanea::toma(dbs->company(), {"MA_CUENTAS", "MA_CUENTASADIC"});
    for (int i = 0; i < 2; ++i) {
        // postEvent queues the event and takes ownership, hence the new. Both double strokes are
        // in the queue before the first is handled; tecla would finish the first F2 before sending
        // the second.
        QCoreApplication::postEvent(campo("CONTACTO"), new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
        QCoreApplication::postEvent(campo("CONTACTO"), new QKeyEvent(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier));
    }
    QApplication::processEvents();
    ASSERT_TRUE(frm->Aceptar);
    EXPECT_FALSE(frm->isVisible());
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antes.tablas()));
    EXPECT_EQ(d.insertadas("MA_CUENTAS"), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("MA_CUENTASADIC"), 1) << d.texto().toStdString();
    // MIN picks the lowest code stored under this name, which would be the first account if there
    // were two, and compares it with the code handed back.
    EXPECT_EQ(valor("SELECT MIN(CODIGO) FROM MA_CUENTAS WHERE DESCRIPCION = 'Doble F2'").toString(), frm->gCodigo);
}

// The attempts build on each other: each breaks one more condition of the request, and after every
// one the typed name, street and VAT condition must be as before.
TEST_F(FrmCliEventualTest, FailedRequestsLeaveTheFormAsTyped) {
    fakeafip::Servidor s;
    conAfip(s);
    abre();
    campo("CONTACTO")->setText("Cliente tipeado");
    campo("CALLE")->setText("Calle tipeada 1");
    auto intenta = [&](const QString& numero) {
        // The recorded dialogs are cleared first, so that a size of 1 afterwards means one message
        // from this attempt and not a sum of several.
        dlg->clear();
        campo("NUMERO_DOCUMENTO")->setText(numero);
        tecla(campo("NUMERO_DOCUMENTO"), Qt::Key_F7);
        EXPECT_EQ(txt("CONTACTO"), QStringLiteral("Cliente tipeado"));
        EXPECT_EQ(txt("CALLE"), QStringLiteral("Calle tipeada 1"));
        EXPECT_EQ(txt("IVA"), QStringLiteral("1"));
    };

    intenta("20-12345678-5"); // wrong check digit: no request
    EXPECT_EQ(frm->LblProceso->text(), QStringLiteral("El Cuit Informado no es válido!"));
    EXPECT_TRUE(dlg->questions().isEmpty());
    // The check digit is verified before the agency is contacted, so not even a login was made.
    EXPECT_EQ(s.logins(), 0);

    intenta("20-11111111-2"); // valid, unknown to the register
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Atencion"));
    EXPECT_EQ(dlg->questions()[0].flags, base::vb::Information);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("No existe persona con ese Id")));
    // The same text is shown in the message box and left in the status line, where it can still be
    // read after the box is closed.
    EXPECT_EQ(frm->LblProceso->text(), dlg->questions()[0].prompt);

    ModGlobal::GrabaCfgQZ("CuitSistemas", ""); // no represented taxpayer: refused, nothing built in
    intenta("30-71234567-1");
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("CuitSistemas")));

    // The taxpayer is valid again, so the missing authority file is the one thing left to stop the
    // request.
    ModGlobal::GrabaCfgQZ("CuitSistemas", "20123456786");
    configura("rutaCertificadoAutCertificanteFE", "/no/existe/ca.crt");
    intenta("30-71234567-1");
    ASSERT_EQ(dlg->questions().size(), 1);
    // The message names the file and the folder it was looked for in.
    EXPECT_EQ(
        dlg->questions()[0].prompt,
        QStringLiteral("La ruta informada del certificado de la autoridad certificante(.crt) es incorrecta, "
                       "verifiquelo y vuelva a intentarlo. Se buscó el archivo \"ca.crt\" en la carpeta \"/no/existe\"."));
    // Of the four attempts so far only the unknown CUIT got as far as the register; the others
    // were stopped by the form's own checks.
    EXPECT_EQ(s.pedidos().filter("padron").size(), 1);

    // No certificate where the program looks by default: the data folder, then the program's.
    QFile::remove(QDir(datos.path()).filePath("Certificado.crt"));
    // The authority's path still points to the missing file, yet the message expected is about the
    // client certificate: that one is checked first. If the order of the checks changes, this
    // expectation changes too.
    intenta("30-71234567-1");
    ASSERT_EQ(dlg->questions().size(), 1);
    const QString aviso = dlg->questions()[0].prompt;
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("La ruta informada del certificado (.crt) es incorrecta")))
        << aviso.toStdString();
    EXPECT_TRUE(
        aviso.contains(QStringLiteral("\"Certificado.crt\" en la carpeta \"%1\"").arg(QDir(datos.path()).absolutePath())))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("carpeta del programa \"%1\"").arg(QCoreApplication::applicationDirPath())))
        << aviso.toStdString();
    // A failed request changes no field: the VAT condition keeps its description.
    EXPECT_EQ(frm->lblDetalle[3]->text(), QStringLiteral("RESPONSABLE INSCRIPTO"));
    // The long message wraps inside the window: every line of it is within the status line.
    EXPECT_EQ(frm->LblProceso->text(), aviso);
    // heightForWidth gives the height the wrapped text needs at the label's present width; it may
    // not exceed the height the label has, or the last lines would be cut off.
    const QRect dentro = frm->LblProceso->contentsRect();
    EXPECT_GE(frm->LblProceso->geometry().left(), 0);
    EXPECT_LE(frm->LblProceso->geometry().right(), frm->width());
    EXPECT_LE(frm->LblProceso->heightForWidth(frm->LblProceso->width()), frm->LblProceso->height());
    EXPECT_GT(dentro.width(), 0);
    // A picture for looking at by eye, written to the build folder; its content is not compared
    // with anything.
    frm->grab().save(QStringLiteral(AGENDA_BINARY_DIR "/FrmCliEventual-aviso.png"));
}

// Typing starts in the name, also at the next showing; Tab then goes to the document above it
// and down the rows.
TEST_F(FrmCliEventualTest, TypingStartsInTheNameAndTabFollowsTheRows) {
    abre();
    EXPECT_EQ(QApplication::focusWidget(), campo("CONTACTO"));
    QStringList recorrido;
    for (int i = 0; i < 10; ++i) {
        // The Tab goes to whichever widget has the focus now, so the loop follows the route the
        // form itself sets. Joining the names into one string makes a failure show the whole
        // route.
        tecla(QApplication::focusWidget(), Qt::Key_Tab);
        // A stop on something other than a line edit is noted as "?", so a button slipping into
        // the route shows up too.
        auto* w = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        recorrido << (w ? w->property("DataField").toString() : QStringLiteral("?"));
    }
    EXPECT_EQ(recorrido.join(' '),
              QStringLiteral("NUMERO_DOCUMENTO FANTASIA CALLE LOCALIDAD CPOSTAL PROVINCIA IVA DOCUMENTOTIPO MAIL FAX"));
    // Enter on a valid field moves on the same way.
    escribe("NUMERO_DOCUMENTO", "30712345671");
    EXPECT_EQ(QApplication::focusWidget(), campo("FANTASIA"));
    frm->grab().save(QStringLiteral(AGENDA_BINARY_DIR "/FrmCliEventual.png"));
    frm->hide();
    abre();
    // The form is asked for its own focus widget, not the application: that answer does not depend
    // on the window being the active one after it is shown again.
    EXPECT_EQ(frm->focusWidget(), campo("CONTACTO"));
}

// The operator types a customer from the opened window on: the name lands in the name box. A
// name typed in the document box of a CUIT, an empty name or a CUIT whose check digit fails is
// told in the status line, with the box to correct focused, and stores nothing; the corrected
// data (the customer's passport) are stored once, as typed.
TEST_F(FrmCliEventualTest, ANameInTheDocumentBoxOrNoNameIsToldAndNothingStored) {
    abre();
    // The key code is worked out from the letter: "H" gives Key_A + 7, which is Key_H. The case
    // travels in the text of the event, which is what the box inserts. This works for plain Latin
    // letters and spaces, as this name has.
    for (const QChar c : QStringLiteral("Heladeria Local"))
        tecla(QApplication::focusWidget(), c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_Space,
              QString(c));
    EXPECT_EQ(txt("CONTACTO"), QStringLiteral("Heladeria Local"));
    EXPECT_EQ(txt("NUMERO_DOCUMENTO"), QString());
    const QStringList tablas{"MA_CUENTAS", "MA_CUENTASADIC"};
    const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    // Each step holds the name, the document, the field that must end up focused and the message
    // expected. The document type stays at CUIT for all three.
    const struct {
        const char *nombre, *doc;
        const char* foco;
        QString mensaje;
    } pasos[] = {
        {"Heladeria Local", "Heladeria Loc", "NUMERO_DOCUMENTO",
         QStringLiteral("El CUIT / CUIL Heladeria Loc no es válido: revise sus once números y el dígito verificador")},
        {"", "20-12345678-6", "CONTACTO", QStringLiteral("Debe ingresar el nombre del cliente")},
        {"Heladeria Local", "20-12345678-5", "NUMERO_DOCUMENTO",
         QStringLiteral("El CUIT / CUIL 20-12345678-5 no es válido: revise sus once números y el dígito verificador")},
    };
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.doc);
        campo("CONTACTO")->setText(QString::fromLatin1(p.nombre));
        campo("NUMERO_DOCUMENTO")->setText(QString::fromLatin1(p.doc));
        // F2 is sent to the focused field, which after a refusal is the one to correct; the key
        // has to work from there as well.
        tecla(QApplication::focusWidget(), Qt::Key_F2);
        EXPECT_FALSE(frm->Aceptar);
        EXPECT_TRUE(frm->isVisible());
        EXPECT_EQ(frm->LblProceso->text(), p.mensaje);
        EXPECT_EQ(QApplication::focusWidget(), campo(p.foco));
        // The comparison is with the snapshot taken before the first step, so a row stored by any
        // earlier refusal would also be seen.
        const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    }
    // Set without Enter, so F2 must read the type from the box itself. As a passport the number is
    // free of the CUIT check that refuses the same text in the test of the type's label.
    campo("DOCUMENTOTIPO")->setText(QStringLiteral("6")); // PASAPORTE
    campo("NUMERO_DOCUMENTO")->setText(QStringLiteral("AAB123456"));
    tecla(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_TRUE(frm->Aceptar) << frm->LblProceso->text().toStdString();
    EXPECT_EQ(valor("SELECT NUMERO_DOCUMENTO FROM MA_CUENTASADIC WHERE CODIGO = ?", {frm->gCodigo}).toString(),
              QStringLiteral("AAB123456"));
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.insertadas("MA_CUENTAS"), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("MA_CUENTASADIC"), 1) << d.texto().toStdString();
    EXPECT_EQ(valor("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?", {frm->gCodigo}).toString(),
              QStringLiteral("Heladeria Local"));
}

TEST_F(FrmCliEventualTest, SlowAgencyRunsIntoTheTimeOut) {
    // The server is given a delay of 4 against a time-out of 1, so the form gives up first. The
    // gap leaves room for a slow machine.
    fakeafip::Servidor s(QStringLiteral("ok"), 4);
    conAfip(s, 1);
    abre();
    campo("CONTACTO")->setText("Sin cambios");
    campo("NUMERO_DOCUMENTO")->setText("30712345671");
    tecla(campo("NUMERO_DOCUMENTO"), Qt::Key_F7);
    EXPECT_EQ(txt("CONTACTO"), QStringLiteral("Sin cambios"));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("no respondió a tiempo")))
        << dlg->questions()[0].prompt.toStdString();
}

TEST_F(FrmCliEventualTest, OccasionalCustomerUsesOrCreatesTheGenericAccount) {
    abre();
    const qint64 cuentas = cuenta("MA_CUENTAS");
    tecla(campo("CONTACTO"), Qt::Key_F3); // the key is configured: nothing is stored
    EXPECT_TRUE(frm->Aceptar);
    EXPECT_EQ(cuenta("MA_CUENTAS"), cuentas);

    // With the setting emptied there is no generic account to use: F3 has to create one and write
    // its code back into the setting.
    ModGlobal::GrabaDfg("CUENTACONSUMIDORFINAL", "", QString(), false, "DATOS");
    // Reset by hand, so that the check below cannot pass on the answer of the first F3.
    frm->Aceptar = false;
    abre();
    tecla(campo("CONTACTO"), Qt::Key_F3);
    EXPECT_TRUE(frm->Aceptar);
    EXPECT_EQ(cuenta("MA_CUENTAS"), cuentas + 1);
    const QString generica = ModGlobal::Cfg("CUENTACONSUMIDORFINAL").trimmed();
    EXPECT_EQ(valor("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?", {generica}).toString(),
              QStringLiteral("Consumidor Final"));
    // Even when the account has just been created no code is handed back; the caller finds it
    // through the setting.
    EXPECT_TRUE(frm->gCodigo.isEmpty());
    abre();
    tecla(campo("CONTACTO"), Qt::Key_F3);
    // The setting now names the created account, so a further F3 reuses it and the count stays.
    EXPECT_EQ(cuenta("MA_CUENTAS"), cuentas + 1);
}

// One window shown again and again with other flags, as a shared dialog is: each showing's
// captions follow its flags, [F2] and [F3] act as the window shows, and the code handed back is
// always the one of that answer.
TEST_F(FrmCliEventualTest, EachShowingActsInTheModeItShowsAndHandsBackItsOwnCode) {
    // The settings table is included so that an F3 which rewrote the generic account's code would
    // show up as a change.
    const QStringList tablas{"MA_CUENTAS", "MA_CUENTASADIC", "TA_CONFIGURACION"};
    auto instantanea = [&] { return testsupport::Instantanea::toma(dbs->company(), tablas); };
    struct Paso {
        bool maestro, cliente;
        int tecla;
        const char *titulo, *f2;
        bool f3Visible;
        const char* altaBajo; // title the new account is stored under; null: nothing stored
    } pasos[] = {
        {true, true, Qt::Key_F2, "Cliente | Cliente Eventual", "[F2] Aceptar", false, nullptr},
        {false, true, Qt::Key_F2, "Cliente | Cliente Eventual", "[F2] Cliente Habitual", true, "customer"},
        {false, true, Qt::Key_F3, "Cliente | Cliente Eventual", "[F2] Cliente Habitual", true, nullptr},
        {false, false, Qt::Key_F2, "Carga de Datos de Proveedores", "[F2] Proveedor Habitual", true, "supplier"},
        {true, false, Qt::Key_F2, "Cliente | Cliente Eventual", "[F2] Aceptar", false, nullptr},
        {false, false, Qt::Key_F3, "Carga de Datos de Proveedores", "[F2] Proveedor Habitual", true, nullptr},
    };
    int n = 0;
    for (const Paso& p : pasos) {
        SCOPED_TRACE(n);
        frm->EsDesdeMaestro = p.maestro;
        frm->esCliente = p.cliente;
        frm->Campo("CONTACTO")->setText(QStringLiteral("Cuenta %1").arg(n));
        // The two last digits complete a valid CUIT for each step. For n = 0 the number is
        // 20300000003: 2×5 + 3×3 = 19, 19 mod 11 = 8, and 11 − 8 = 3, the check digit. For n = 1
        // the sum is 21, the remainder 10 and the digit 1.
        frm->Campo("NUMERO_DOCUMENTO")
            ->setText(QStringLiteral("203000000%1").arg(QStringList{"03", "11", "38", "46", "54", "62"}[n]));
        abre();
        EXPECT_EQ(frm->windowTitle(), QString(p.titulo));
        EXPECT_EQ(frm->CmdAceptar->text(), QString(p.f2));
        EXPECT_EQ(frm->CmdEventual->isVisible(), p.f3Visible);
        // Taken after the showing, so the difference holds what the key did and nothing that
        // opening the window may have written.
        const auto antes = instantanea();
        tecla(campo("CONTACTO"), p.tecla);
        const auto d = antes.cambiosHasta(instantanea());
        EXPECT_TRUE(frm->Aceptar);
        EXPECT_FALSE(frm->isVisible());
        if (p.altaBajo) {
            const QString titulo = QString(p.altaBajo) == QLatin1String("customer") ? schema::Company::customerTitle()
                                                                                   : schema::Company::supplierTitle();
            // Comparing the full list of changed tables also proves that the settings were left
            // alone.
            EXPECT_EQ(d.tablas(), (QStringList{"MA_CUENTAS", "MA_CUENTASADIC"})) << d.texto().toStdString();
            EXPECT_EQ(d.insertadas("MA_CUENTAS"), 1);
            EXPECT_TRUE(frm->gCodigo.startsWith(titulo)) << frm->gCodigo.toStdString();
            EXPECT_EQ(valor("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?", {frm->gCodigo}).toString(),
                      QStringLiteral("Cuenta %1").arg(n));
        } else {
            // Master mode only accepts; the occasional account is configured: nothing stored, no code.
            EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
            // Some of these steps follow one that stored an account, so an empty code shows that
            // the earlier one was dropped.
            EXPECT_EQ(frm->gCodigo, QString());
        }
        ++n;
    }

    // Closed without an answer: nothing accepted, no code left from the showing before.
    frm->EsDesdeMaestro = false;
    frm->esCliente = true;
    abre();
    // The step before ended accepted; false here means that the showing itself cleared that
    // answer.
    frm->close();
    EXPECT_FALSE(frm->Aceptar);
    EXPECT_EQ(frm->gCodigo, QString());
}

TEST_F(FrmCliEventualTest, HabitualCustomersCanBeForbiddenAndUnknownCodesAreNotStored) {
    // The form was built in SetUp, before this setting was written, so the setting has to be read
    // at the showing and not in the constructor.
    configura("AltaClientesSoloEventuales", "SI");
    abre();
    EXPECT_FALSE(frm->CmdAceptar->isEnabled());
    EXPECT_EQ(frm->LblProceso->text(), QStringLiteral("segun configuracion NO PERMITIDO ALTA DE CLIENTE HABITUAL"));
    const qint64 cuentas = cuenta("MA_CUENTAS");
    // The button is disabled, but the key reaches the form by another way and must respect the
    // same prohibition.
    tecla(campo("CONTACTO"), Qt::Key_F2);
    EXPECT_FALSE(frm->Aceptar);
    EXPECT_EQ(cuenta("MA_CUENTAS"), cuentas);

    configura("AltaClientesSoloEventuales", "NO");
    lookups::FrmCliEventual otro;
    otro.esCliente = true;
    otro.Campo("CONTACTO")->setText("Con provincia inexistente");
    otro.Campo("PROVINCIA")->setText("99");
    // The handler is called on a form that was not shown and whose fields were not confirmed with
    // Enter, so accepting has to check the province itself. The name is present, leaving the
    // province as the reason for the refusal.
    otro.CmdAceptar_Click();
    EXPECT_FALSE(otro.Aceptar);
    EXPECT_EQ(otro.LblProceso->text(), QStringLiteral("La Provincia ingresada no existe"));
    EXPECT_EQ(cuenta("MA_CUENTAS"), cuentas);
}

TEST_F(FrmCliEventualTest, EscapeDiscardsWhatWasTyped) {
    abre();
    campo("CONTACTO")->setText("Descartar");
    // Condition 3 also changes the document type to 3, so the next showing has two presets to
    // restore besides the emptied name.
    escribe("IVA", "3");
    tecla(campo("CONTACTO"), Qt::Key_Escape);
    EXPECT_FALSE(frm->Aceptar);
    EXPECT_FALSE(frm->isVisible());
    abre();
    EXPECT_EQ(txt("CONTACTO"), QString());
    EXPECT_EQ(txt("IVA"), QStringLiteral("1"));
    EXPECT_EQ(txt("DOCUMENTOTIPO"), QStringLiteral("1"));
}

TEST_F(FrmCliEventualTest, F5OnThePostalCodeFillsLocalityAndProvince) {
    ModGlobal::InicializaConsultas();
    // Stands for the operator's choice in the list: it returns the row whose second column is
    // 1878, or -1, which means nothing chosen.
    eligeFila([](const ado::Recordset& rs) {
        for (long r = 0; r < rs.data().rowCount(); ++r)
            if (rs.value(r, 1).toString().trimmed() == QLatin1String("1878")) return r;
        return -1L;
    });
    abre();
    tecla(campo("CONTACTO"), Qt::Key_F5); // a field without a tag: nothing
    EXPECT_EQ(listasMostradas, 0);
    // Unlike Enter on a postal code, which keeps a typed locality, choosing a row with F5 replaces
    // it: "Anterior" must give way to QUILMES.
    campo("LOCALIDAD")->setText("Anterior");
    campo("CPOSTAL")->setFocus();
    QApplication::processEvents();
    tecla(campo("CPOSTAL"), Qt::Key_F5);
    EXPECT_EQ(listasMostradas, 1);
    EXPECT_EQ(txt("CPOSTAL"), QStringLiteral("1878"));
    EXPECT_EQ(txt("LOCALIDAD"), QStringLiteral("QUILMES"));
    EXPECT_EQ(txt("PROVINCIA"), QStringLiteral("1"));
    EXPECT_EQ(frm->lblDetalle[1]->text(), QStringLiteral("BUENOS AIRES"));
}

TEST_F(FrmCliEventualTest, CertificatePageTakesOnlyTheDigitsOfACuit) {
    QUrl abierta;
    // The hook receives the address instead of having it opened. It refers to a local of this
    // test, which is why TearDown takes it away.
    lookups::FrmCliEventual::setAbreDireccion([&abierta](const QUrl& u) {
        abierta = u;
        return true;
    });
    abre();
    campo("NUMERO_DOCUMENTO")->setText("30-71234567-1");
    frm->CmdConstancia_Click();
    EXPECT_EQ(abierta.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(abierta.toString().endsWith(QStringLiteral("ConsultaConstanciaAction.do?30712345671")));
    // Emptied so that the last check speaks of the second click alone.
    abierta.clear();
    // The text is no CUIT, so no address may be built from it, not even from its digits.
    campo("NUMERO_DOCUMENTO")->setText("1234;rm -rf");
    frm->CmdConstancia_Click();
    EXPECT_TRUE(abierta.isEmpty());
}

// Needs neither form nor database, so it runs outside the fixture. Case is ignored ("s" counts as
// registered); "S" in the second value leads to 5 after "NI" but not after the unknown "XX", which
// falls back to 1, as empty values do.
TEST(CondicionIvaAfip, FromTheRegistersAnswer) {
    struct Caso {
        const char* iva;
        const char* mono;
        const char* cond;
    };
    for (const Caso& c : {Caso{"AC", "", "1"}, Caso{"s", "", "1"}, Caso{"NI", "S", "5"}, Caso{"NI", "N", "2"},
                          Caso{"N", "NI", "2"}, Caso{"EX", "", "4"}, Caso{"", "", "1"}, Caso{"XX", "S", "1"}})
        EXPECT_EQ(ModCuitAFIP::CondicionIvaAfip(c.iva, c.mono), QString::fromLatin1(c.cond)) << c.iva << "/" << c.mono;
}

} // namespace
} // namespace lookupstest
