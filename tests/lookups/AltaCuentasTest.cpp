// Storing a new customer or supplier.
#include "LookupsFixture.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/Sesion.h"
#include "lookups/AltaCuentas.h"
#include "support/ChildProcesses.h"
#include "support/Instantanea.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>

namespace lookupstest {
namespace {

// Exercises lookups::AgregaCuenta, which stores a customer or supplier as one row in MA_CUENTAS
// and one in MA_CUENTASADIC under a shared code. LeeParametrosAlta is called first, with true for
// customers and false for suppliers, and its result goes into each store together with a
// DatosCuenta. The tests compare the outcome (added, existing, invalid, refused or without a code)
// with what the two tables hold afterwards. The single-connection tests look at field conversion,
// validation and numbering. The concurrent ones open further connections on the same database,
// from threads and then from child processes, to show that codes and documents stay unique.
class AltaCuentasTest : public LookupsFixture {
protected:
    lookups::DatosCuenta dangelo() const {
        lookups::DatosCuenta d;
        d.CONTACTO = "D'Angelo Hermanos S.R.L.";
        d.FANTASIA = "Climatización D'Angelo";
        // Nineteen characters five times over, so the stored address has to be cut. The first 50
        // are two whole copies (38) plus "Av. Rivadavi", which ends in a letter, so trimming
        // cannot blur the comparison.
        d.CALLE = QString("Av. Rivadavia 5400 ").repeated(5); // 95 characters
        d.CPOSTAL = "1406";
        d.LOCALIDAD = "CABALLITO";
        d.PROVINCIA = "0";
        d.DOCUMENTOTIPO = "1";
        d.NUMERO_DOCUMENTO = "30-71234567-1";
        d.IVA = "1";
        d.MAIL = "ventas@dangelo.com.ar";
        d.FAX = " 11 4444-5555 ";
        return d;
    }
    // A column name cannot be bound as an SQL parameter, so it is spliced into the text and must
    // be a literal from the test. The code is bound.
    QVariant adic(const QString& codigo, const QString& columna) {
        return valor(QStringLiteral("SELECT %1 FROM MA_CUENTASADIC WHERE CODIGO = ?").arg(columna), {codigo});
    }
};

TEST_F(AltaCuentasTest, NewCustomerTakesTheNextCodeAndKeepsEveryCharacter) {
    const auto p = lookups::LeeParametrosAlta(true);
    EXPECT_EQ(p.largoCodigo, 10);
    // Asking for the next code reserves nothing: the store that follows still receives this same
    // 1120100004.
    EXPECT_EQ(lookups::UltimoClienteProveedor(p.titulo, false), QStringLiteral("1120100004"));
    const auto alta = lookups::AgregaCuenta(db(), p, false, dangelo());
    ASSERT_EQ(alta.resultado, lookups::ResultadoAlta::Agregada) << alta.mensaje.toStdString();
    EXPECT_EQ(alta.codigo, QStringLiteral("1120100004"));
    EXPECT_EQ(valor("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = '1120100004'").toString(),
              QStringLiteral("D'Angelo Hermanos S.R.L."));
    EXPECT_EQ(valor("SELECT TIPOVISTA FROM MA_CUENTAS WHERE CODIGO = '1120100004'").toString(), QStringLiteral("CL"));
    // The names cross over between the tables. DatosCuenta::CONTACTO lands in
    // MA_CUENTAS.DESCRIPCION, while FANTASIA lands in MA_CUENTASADIC.CONTACTO.
    EXPECT_EQ(adic(alta.codigo, "CONTACTO").toString(), QStringLiteral("Climatización D'Angelo"));
    EXPECT_EQ(adic(alta.codigo, "CALLE").toString(), dangelo().CALLE.left(50));
    // Province codes are stored right-aligned in four characters, so "0" becomes three blanks and
    // a zero. A comparison with the bare digit would fail.
    EXPECT_EQ(adic(alta.codigo, "PROVINCIA").toString(), QStringLiteral("   0"));
    // dangelo() sets no country, so this is the value the store fills in by itself, aligned like
    // the province.
    EXPECT_EQ(adic(alta.codigo, "PAIS").toString(), QStringLiteral("   1"));
    EXPECT_EQ(adic(alta.codigo, "NUMERO_DOCUMENTO").toString(), QStringLiteral("30-71234567-1"));
    EXPECT_EQ(adic(alta.codigo, "FAX").toString(), QStringLiteral("11 4444-5555"));
    EXPECT_EQ(adic(alta.codigo, "IdLISTA").toString(), QStringLiteral(" ")); // "VELBORA_LISTAPR" not configured
    EXPECT_TRUE(dlg->questions().isEmpty());

    // The same document, in either written form, hands the account back and stores nothing.
    const qint64 cuentas = cuenta("MA_CUENTAS");
    // The stored text keeps its hyphens, yet the bare eleven digits must find it too, so the match
    // cannot be a plain comparison of the typed text.
    for (const QString& doc : {QStringLiteral("30-71234567-1"), QStringLiteral("30712345671")}) {
        auto d = dangelo();
        d.NUMERO_DOCUMENTO = doc;
        const auto otra = lookups::AgregaCuenta(db(), p, false, d);
        EXPECT_EQ(otra.resultado, lookups::ResultadoAlta::Existente);
        EXPECT_EQ(otra.codigo, QStringLiteral("1120100004"));
    }
    EXPECT_EQ(cuenta("MA_CUENTAS"), cuentas);
}

// What the operator typed into the wrong box never becomes an account: a name in the document
// box, no name, a CUIT whose check digit fails. Nothing is stored and the field to correct is
// named; a valid CUIT (written either way), a DNI and no document at all are stored.
// The document is checked by its type (1 C.U.I.T., 2 C.U.I.L., 3 D.N.I., 6 PASAPORTE): a CUIT or
// CUIL needs its eleven digits and check digit, a DNI seven or eight digits, any other type is
// stored as typed, letters and all.
TEST_F(AltaCuentasTest, TypedDataThatIsNoAccountStoresNothing) {
    const QString vacio = QStringLiteral("El número de documento \"%1\" no tiene letras ni números");
    const QString cuit = QStringLiteral("El CUIT / CUIL %1 no es válido: revise sus once números y el dígito verificador");
    const QString dni = QStringLiteral("El DNI %1 no es válido: debe tener 7 u 8 números");
    // The first row has both an empty name and a bad document and expects the name message, which
    // fixes the order of the checks. For the check digit, 20-12345678 weighted by
    // 5,4,3,2,7,6,5,4,3,2 sums to 148; 148 mod 11 is 5 and 11 - 5 gives 6, so the number ending in
    // 6 is stored and the one ending in 5 is refused. The rows share one database, so a document
    // that is stored must not appear in a later row, or that row would get Existente instead of
    // Agregada.
    const struct {
        bool cliente;
        const char *nombre, *doc, *tipo;
        const char* campo; // null: stored
        QString mensaje;
    } casos[] = {
        {true, "", "Heladeria Loc", "1", "CONTACTO", QStringLiteral("Debe ingresar el nombre del cliente")},
        {true, "Heladería Local", "2O-12345678-6", "1", "NUMERO_DOCUMENTO", cuit.arg(QStringLiteral("2O-12345678-6"))},
        {true, "Heladería Local", " -- ", "6", "NUMERO_DOCUMENTO", vacio.arg(QStringLiteral("--"))},
        {true, "", "20-12345678-6", "1", "CONTACTO", QStringLiteral("Debe ingresar el nombre del cliente")},
        {false, "  ", "", "1", "CONTACTO", QStringLiteral("Debe ingresar el nombre del proveedor")},
        {true, "Heladería Local", "20-12345678-5", "1", "NUMERO_DOCUMENTO", cuit.arg(QStringLiteral("20-12345678-5"))},
        {true, "Heladería Local", "201234567860", "2", "NUMERO_DOCUMENTO", cuit.arg(QStringLiteral("201234567860"))},
        {true, "Heladería Local", "AAB123456", "1", "NUMERO_DOCUMENTO", cuit.arg(QStringLiteral("AAB123456"))},
        {true, "Kiosco Ana", "123.456", "3", "NUMERO_DOCUMENTO", dni.arg(QStringLiteral("123.456"))},
        {true, "Kiosco Ana", "301234567", "3", "NUMERO_DOCUMENTO", dni.arg(QStringLiteral("301234567"))},
        {true, "Kiosco Ana", "30I23456", "3", "NUMERO_DOCUMENTO", dni.arg(QStringLiteral("30I23456"))},
        {true, "Heladería Local", "20-12345678-6", "1", nullptr, {}},
        {true, "Kiosco Ana", "30.123.456", "3", nullptr, {}},
        {true, "Almacén Don José", "7123456", "3", nullptr, {}},
        {true, "John Smith", "AAB123456", "6", nullptr, {}},
        {true, "Juan Pérez Soto", "12345678-K", "6", nullptr, {}},
        {false, "Fletes Sur", "30712345671", "1", nullptr, {}},
        {false, "Transportes Andinos", "27-22333445-3", "2", nullptr, {}},
        {true, "Sin documento", "", "1", nullptr, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.nombre) + " / " + c.doc);
        lookups::DatosCuenta d;
        // Names and documents go through fromUtf8 because the literals hold accented letters.
        // Latin-1 would turn each of those into two characters and break the comparison with
        // DESCRIPCION.
        d.CONTACTO = QString::fromUtf8(c.nombre);
        d.NUMERO_DOCUMENTO = QString::fromUtf8(c.doc);
        d.DOCUMENTOTIPO = QString::fromLatin1(c.tipo);
        // The snapshot is taken anew for each row, since earlier rows may have added accounts.
        // Comparing contents also catches a changed row, which a row count would miss.
        const auto antes = testsupport::Instantanea::toma(dbs->company(), {"MA_CUENTAS", "MA_CUENTASADIC"});
        const auto alta = lookups::AgregaCuenta(db(), lookups::LeeParametrosAlta(c.cliente), false, d);
        const auto cambios = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antes.tablas()));
        if (c.campo) {
            EXPECT_EQ(alta.resultado, lookups::ResultadoAlta::Invalida);
            EXPECT_EQ(alta.mensaje, c.mensaje);
            EXPECT_EQ(alta.campo, QString::fromLatin1(c.campo));
            EXPECT_TRUE(alta.codigo.isEmpty());
            EXPECT_TRUE(cambios.ninguno()) << cambios.texto().toStdString();
        } else {
            // ASSERT leaves the whole test, so a failure here also skips the remaining rows, while
            // the EXPECT checks let the loop go on.
            ASSERT_EQ(alta.resultado, lookups::ResultadoAlta::Agregada) << alta.mensaje.toStdString();
            EXPECT_EQ(cambios.insertadas("MA_CUENTAS"), 1) << cambios.texto().toStdString();
            // The document is expected exactly as typed, separators included. An empty one depends
            // on the kind of account: a customer keeps it empty, a supplier gets "111".
            EXPECT_EQ(adic(alta.codigo, "NUMERO_DOCUMENTO").toString(), QString::fromUtf8(*c.doc      ? c.doc
                                                                                          : c.cliente ? ""
                                                                                                      : "111"));
            EXPECT_EQ(valor("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?", {alta.codigo}).toString(),
                      QString::fromUtf8(c.nombre));
        }
    }
    EXPECT_TRUE(dlg->questions().isEmpty()); // told in the window's status line, not in a box
}

TEST_F(AltaCuentasTest, GenericAndBlankFieldsTakeTheirFixedValues) {
    // With the third argument true, the empty DatosCuenta is accepted although it has no name. The
    // generic account brings its own name, document type and number.
    auto alta = lookups::AgregaCuenta(db(), lookups::LeeParametrosAlta(true), true, lookups::DatosCuenta{});
    ASSERT_EQ(alta.resultado, lookups::ResultadoAlta::Agregada);
    EXPECT_EQ(valor("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?", {alta.codigo}).toString(),
              QStringLiteral("Consumidor Final"));
    EXPECT_EQ(adic(alta.codigo, "DOCUMENTO_TIPO").toString(), QStringLiteral("3"));
    EXPECT_EQ(adic(alta.codigo, "IVA").toString(), QStringLiteral("3"));
    EXPECT_EQ(adic(alta.codigo, "NUMERO_DOCUMENTO").toString(), QStringLiteral("99999999995"));

    // A blank document is not looked up: a second account is stored, not the first handed back.
    lookups::DatosCuenta vacio;
    vacio.CONTACTO = "Proveedor sin datos";
    const auto ps = lookups::LeeParametrosAlta(false);
    alta = lookups::AgregaCuenta(db(), ps, false, vacio);
    ASSERT_EQ(alta.resultado, lookups::ResultadoAlta::Agregada);
    // Suppliers are numbered under their own title, so the customer stored just above does not
    // move this sequence.
    EXPECT_EQ(alta.codigo, QStringLiteral("2110100003"));
    EXPECT_EQ(adic(alta.codigo, "NUMERO_DOCUMENTO").toString(), QStringLiteral("111"));
    // No FANTASIA was given, and for this supplier the column receives a single dot rather than an
    // empty text.
    EXPECT_EQ(adic(alta.codigo, "CONTACTO").toString(), QStringLiteral("."));
    EXPECT_EQ(adic(alta.codigo, "IdMotivoCpra").toString(), QStringLiteral("   1"));
    EXPECT_EQ(adic(alta.codigo, "FCC_Sin_OC").toInt(), 1);
    const auto otra = lookups::AgregaCuenta(db(), ps, false, vacio);
    EXPECT_EQ(otra.codigo, QStringLiteral("2110100004"));
    alta = lookups::AgregaCuenta(db(), ps, true, lookups::DatosCuenta{});
    EXPECT_EQ(valor("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = ?", {alta.codigo}).toString(),
              QStringLiteral("Proveedores Varios"));
    // The generic supplier has a document of its own, "11111", distinct from the "111" given to a
    // named supplier without one.
    EXPECT_EQ(adic(alta.codigo, "NUMERO_DOCUMENTO").toString(), QStringLiteral("11111"));
}

TEST_F(AltaCuentasTest, RefusedRowStoresNothingAndHandsBackNoCode) {
    auto d = dangelo();
    // The name and document are valid, so the input checks pass and the failure comes only when
    // the row is written. That is why the result is Rechazada and not Invalida.
    d.MAIL = QString(200, QChar('m')); // longer than the column
    const qint64 cuentas = cuenta("MA_CUENTAS");
    const auto alta = lookups::AgregaCuenta(db(), lookups::LeeParametrosAlta(true), false, d);
    EXPECT_EQ(alta.resultado, lookups::ResultadoAlta::Rechazada);
    EXPECT_TRUE(alta.codigo.isEmpty());
    EXPECT_EQ(cuenta("MA_CUENTAS"), cuentas);
    // This is the code the refused account would have had. Checking the second table as well shows
    // that no half of the account stays behind.
    EXPECT_EQ(cuenta("MA_CUENTASADIC", "CODIGO = '1120100004'"), 0);
    ASSERT_EQ(dlg->questions().size(), 1);
    // A refused write is reported in a box with only an OK button, unlike invalid input, which
    // opens none.
    EXPECT_EQ(dlg->questions()[0].flags, base::vb::OKOnly);
    // The next store is not hindered by the refused one.
    EXPECT_EQ(lookups::AgregaCuenta(db(), lookups::LeeParametrosAlta(true), false, dangelo()).codigo,
              QStringLiteral("1120100004"));
}

TEST_F(AltaCuentasTest, PlanWithoutWidthsOrExhaustedNumbers) {
    configura("Digitos_Capitulo", "0");
    // The answer has to be queued before the next call, because reading the parameters with a zero
    // width already raises the box.
    dlg->queueAnswer(base::vb::Abort);
    auto p = lookups::LeeParametrosAlta(true);
    EXPECT_FALSE(p.largoValido);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].title.contains(QStringLiteral("UltimoClienteProveedor")));
    // Parameters with largoValido false may still be passed on: the store reports SinCodigo
    // instead of building a code from an unknown width.
    auto alta = lookups::AgregaCuenta(db(), p, false, dangelo());
    EXPECT_EQ(alta.resultado, lookups::ResultadoAlta::SinCodigo);
    // An account with the document is still handed back.
    alta = lookups::AgregaCuenta(db(), p, false, [] {
        lookups::DatosCuenta d;
        // No name is filled in, and still the result is Existente. The search by document
        // therefore comes before both the name check and the need for a new code.
        d.NUMERO_DOCUMENTO = "30-54637281-9";
        return d;
    }());
    EXPECT_EQ(alta.resultado, lookups::ResultadoAlta::Existente);

    configura("Digitos_Capitulo", "1");
    // The last number of the title's width is taken: no longer code is made, the operator is told.
    sqlite("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA) VALUES ('1120199999', 'Ultima', 'CL')");
    dlg->clear();
    // The parameters are read again because p was filled while the width was 0. The taken
    // 1120199999 plus one would be 1120200000, which no longer starts with 11201, so no code is
    // left.
    alta = lookups::AgregaCuenta(db(), lookups::LeeParametrosAlta(true), false, dangelo());
    EXPECT_EQ(alta.resultado, lookups::ResultadoAlta::SinCodigo);
    EXPECT_TRUE(alta.mensaje.contains(QStringLiteral("No quedan códigos libres")));
    // With title "3" and width 3 the codes end at 399. That one is taken, and the longer 3999 does
    // not open a wider range, so the result is empty.
    EXPECT_EQ(lookups::SiguienteCodigo("3", 3, {"341", "3999", "399"}), QString());
    // The next code follows the highest number, 341, and does not fill the gap from 301 on. "3XX"
    // has no number after the title and is passed over.
    EXPECT_EQ(lookups::SiguienteCodigo("3", 3, {"341", "3XX"}), QStringLiteral("342"));
    // Without any account numbering starts at 1, padded to the width: "3" and "01" give 301.
    EXPECT_EQ(lookups::SiguienteCodigo("3", 3, {}), QStringLiteral("301"));
}

// Two workstations storing at the same time on one database file: every account gets its own code.
class AltaConcurrenteTest : public LookupsFixture {
protected:
    // Calls the SetUp of ScriptedDialogsFixture and not that of LookupsFixture, because the
    // databases are built here with other options. The order matters: the data folder is set
    // before the databases are created in it, and the connection is open before the configuration
    // is loaded from its table.
    void SetUp() override {
        base::setDataDirForTests(datos.path());
        testsupport::ScriptedDialogsFixture::SetUp();
        schema::TestDatabases::Options o;
        o.storage = schema::TestDatabases::Storage::DataFolder;
        o.companyName = QStringLiteral("EMPRESA_ALTAS");
        dbs = std::make_unique<schema::TestDatabases>(o);
        data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
        abre(db());
        data::CargaConfiguracion();
    }
    // Both connections go through here with the same database name. ASSERT_TRUE needs a function
    // returning void, and a failure ends only this helper, not the calling test.
    void abre(data::DB_Dll& b) {
        b.gServidor = QStringLiteral("sqlite");
        b.gDBName = dbs->companyDatabase();
        b.gUsuario = b.gDBName;
        b.gUserPassWord = b.gDBName;
        b.OpenServerADODB(false, ado::adUseClient, QString(), true, false);
        ASSERT_TRUE(b.gOpenFlag);
    }
};

TEST_F(AltaConcurrenteTest, ProposalIsNotTheClaimedCodeAndParallelStoresNeverCollide) {
    data::DB_Dll otra;
    abre(otra);
    const auto p = lookups::LeeParametrosAlta(true);
    const QString propuesta = lookups::UltimoClienteProveedor(p.titulo, false);
    lookups::DatosCuenta a, b;
    a.CONTACTO = "Primera";
    b.CONTACTO = "Segunda";
    const auto primera = lookups::AgregaCuenta(otra, p, false, a);
    // Uses the same p as the store before it, although the proposal read from it is now taken. The
    // code is settled when the account is stored, so parameters may be kept across several stores.
    const auto segunda = lookups::AgregaCuenta(db(), p, false, b);
    EXPECT_EQ(primera.codigo, propuesta);
    ASSERT_EQ(segunda.resultado, lookups::ResultadoAlta::Agregada);
    EXPECT_NE(segunda.codigo, primera.codigo);

    QStringList codigos1, codigos2;
    // Each thread gets a connection and a result list of its own. Only p is shared, by reference
    // and just for reading, and it outlives the threads because both are joined below. The
    // accounts carry no document, so none can come back as Existente.
    auto trabajo = [&p](data::DB_Dll* base, QStringList* codigos, const QString& nombre) {
        for (int i = 0; i < 8; ++i) {
            lookups::DatosCuenta d;
            d.CONTACTO = nombre + QString::number(i);
            const auto r = lookups::AgregaCuenta(*base, p, false, d);
            if (r.resultado == lookups::ResultadoAlta::Agregada) *codigos << r.codigo;
        }
    };
    std::thread t1(trabajo, &otra, &codigos1, QStringLiteral("Hilo A "));
    std::thread t2(trabajo, &db(), &codigos2, QStringLiteral("Hilo B "));
    t1.join();
    t2.join();
    EXPECT_EQ(codigos1.size(), 8);
    EXPECT_EQ(codigos2.size(), 8);
    const QSet<QString> todos(codigos1.begin(), codigos1.end());
    // A set drops duplicates, so the union reaches 16 only if no code occurs twice, within one
    // thread or between the two.
    EXPECT_EQ((todos + QSet<QString>(codigos2.begin(), codigos2.end())).size(), 16);
    // Counts second-table rows through the accounts they belong to, so an account stored without
    // its additional data would show up here.
    EXPECT_EQ(cuenta("MA_CUENTASADIC", "CODIGO IN (SELECT CODIGO FROM MA_CUENTAS WHERE DESCRIPCION LIKE 'Hilo%')"), 16);
    EXPECT_EQ(cuenta("MA_CUENTAS", "DESCRIPCION LIKE 'Hilo%'"), 16);
}

TEST_F(AltaConcurrenteTest, FourWorkstationsStoringTheSameDocumentsStoreEachOnce) {
    const auto p = lookups::LeeParametrosAlta(true);
    constexpr int kDocumentos = 12;
    auto documento = [](int k) { return QStringLiteral("%1").arg(30000000 + k); }; // DNI numbers
    // Each child opens its own connection instead of using db(), and reports through its return
    // value, which is checked in the parent. Zero means that every store succeeded.
    const auto codes = testsupport::runInChildren(4, [&](int i) -> int {
        data::DB_Dll base;
        base.gServidor = QStringLiteral("sqlite");
        base.gDBName = dbs->companyDatabase();
        base.gUsuario = base.gDBName;
        base.gUserPassWord = base.gDBName;
        base.OpenServerADODB(false, ado::adUseClient, QString(), true, false);
        // Well above the 12 failures the loop can count, so a connection that did not open can be
        // told from failed stores.
        if (!base.gOpenFlag) return 100;
        base.gCnn->setCommandTimeout(15);
        int malas = 0;
        for (int n = 0; n < kDocumentos; ++n) {
            // Workstation 1 runs through 3, 4 ... 11, 0, 1, 2 and workstation 3 starts at 9. All
            // four cover the same twelve documents, but start three apart and meet on them at
            // different moments.
            const int k = (n + i * 3) % kDocumentos; // each workstation in its own order
            lookups::DatosCuenta d;
            d.CONTACTO = QStringLiteral("Cliente %1").arg(k);
            d.NUMERO_DOCUMENTO = documento(k);
            d.DOCUMENTOTIPO = QStringLiteral("3");
            const auto r = lookups::AgregaCuenta(base, p, false, d);
            // The first to store a document gets Agregada and the others Existente. Both are
            // right, but either has to bring a code.
            if (r.resultado != lookups::ResultadoAlta::Agregada && r.resultado != lookups::ResultadoAlta::Existente) ++malas;
            else if (r.codigo.isEmpty()) ++malas;
        }
        return malas;
    });
    for (int i = 0; i < 4; ++i) EXPECT_EQ(codes[size_t(i)], 0) << "workstation " << i;
    for (int k = 0; k < kDocumentos; ++k)
        EXPECT_EQ(cuenta("MA_CUENTASADIC", QStringLiteral("NUMERO_DOCUMENTO = '%1'").arg(documento(k))), 1)
            << documento(k).toStdString();
    // 48 attempts leave 12 accounts. Counting here too shows that a workstation that came second
    // left no row in MA_CUENTAS without its document.
    EXPECT_EQ(cuenta("MA_CUENTAS", "DESCRIPCION LIKE 'Cliente %'"), kDocumentos);
}

} // namespace
} // namespace lookupstest
