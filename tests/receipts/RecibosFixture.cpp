/*
 * Fills a company database with the vouchers, applications, entry lines and order items that the
 * print tests work on, and reads the resulting print rows back. SetUp opens the database and fixes
 * the workstation identity; the inserts need that open database, so creaRecibos and creaPedido
 * come after it. The code under test and these helpers meet in the tables alone: the inserts go in
 * through bound values, and the rows come back selected by the workstation key. That identity is
 * held outside the fixture object, which is why TearDown clears it.
 */
#include "RecibosFixture.h"
#include "support/Impresion.h"

#include "base/Clock.h"
#include "data/Configuracion.h"
#include "platform/inhouse/EstacionTrabajo.h"

namespace recibostest {

void RecibosFixture::SetUp() {
    BaseEmpresaFixture::SetUp();
    dbs = std::make_unique<schema::TestDatabases>();
    // A fatal failure inside the helper returns from the helper alone. The wrapper makes SetUp
    // return as well, so the settings below are not made without a database.
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
    // The expected texts of the tests, such as 10000,00, count on two decimals.
    data::configuracion().gCantidadDecimales = QStringLiteral("2");
    // The names go in in lower case, while the session key below is in upper case, the form in
    // which the tests expect USUARIO to be written.
    inhouse::EstacionTrabajo::setNombresParaPruebas(QStringLiteral("pc-caja"), QStringLiteral("ana"));
    data::sesion().gSeccionEstacion = QStringLiteral("PC-CAJA|ANA");
}

void RecibosFixture::TearDown() {
    // Cleared before the base takes its part down, so that the names do not carry over to the
    // tests that follow.
    inhouse::EstacionTrabajo::setNombresParaPruebas(QString(), QString());
    BaseEmpresaFixture::TearDown();
}

void RecibosFixture::cfg(const QString& clave, const QString& valor) {
    sqlite(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = ?"), {clave});
    // The key is stored in upper case whatever case the caller writes, and the value is stored as
    // given.
    sqlite(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio) VALUES ('DATOS', ?, ?, 0)"),
           {clave.toUpper(), valor});
}

QList<Fila> RecibosFixture::filas(const QString& usuario) { return testsupport::filasImpresion(usuario); }

QString RecibosFixture::campo(const Fila& f, const char* nombre) { return testsupport::textoFila(f, nombre); }

QString RecibosFixture::col(const Fila& f, int n) {
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid while campo runs.
    return campo(f, QStringLiteral("COLUMNA%1").arg(n).toLatin1().constData());
}

// Vouchers, applications and entry lines are tied together by keys alone: applications use the
// 13-character id, entry lines the separate branch, number and letter. A changed number has to be
// changed in each of the three groups.
void RecibosFixture::creaRecibos() {
    const QString cliente = QStringLiteral("1120100001");
    // Adds the card and dollar cash accounts used by the entry lines below. MEDIODEPAGO differs,
    // TJ against EF, and the receipts print the two with different details.
    sqlite(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, TIPOVISTA, MEDIODEPAGO) VALUES "
                          "('1110400001', 'TARJETA VISA', 0, 'CB', 'TJ'), ('1110100003', 'CAJA DOLARES', 0, 'CB', 'EF')"));
    const QString cpte =
        QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, "
                       "CUENTA, IMPORTE, RETSUSS_IMPORTE) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?)");
    // Branch, number and letter are cut from the id, so they cannot disagree with it:
    // "000100000101A" gives "0001", "00000101" and "A". The id must therefore be 4 + 8 + 1
    // characters long.
    auto comprobante = [&](const char* tc, const QString& id, const char* fecha, double importe, double suss = 0) {
        sqlite(cpte, {QString::fromLatin1(tc), id, id.left(4), id.mid(4, 8), id.right(1), QString::fromLatin1(fecha),
                      cliente, importe, suss});
    };
    comprobante("FC", QStringLiteral("000100000101A"), "2024-03-01 00:00:00", 10000);
    // Just 4000 of these 5000 are applied below, which leaves the open balance of 1000 the tests
    // look for.
    comprobante("FC", QStringLiteral("000100000102A"), "2024-03-02 00:00:00", 5000);
    comprobante("FC", QStringLiteral("000100000103A"), "2024-03-03 00:00:00", 6500);
    comprobante("CB", QStringLiteral("000100000010X"), "2024-03-10 00:00:00", 14000);
    comprobante("CB", QStringLiteral("000100000011X"), "2024-03-11 00:00:00", 6500);
    // The 120 of SUSS stands in the header alone; no entry line of this receipt carries it.
    comprobante("CB", QStringLiteral("000100000012X"), "2024-03-12 00:00:00", 36000, 120);

    const QString aplica = QStringLiteral(
        "INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, CUENTA, FECHA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, "
        "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT) "
        "VALUES ('CB', ?, '0001', ?, 'X', ?, '2024-03-10 00:00:00', 'FC', ?, '0001', ?, 'A', ?, 'CB', ?)");
    // The receipt id is bound twice, as the applying voucher and as the voucher it prints under.
    // The SecondList test depends on these being separate columns and sets them apart.
    auto aplicacion = [&](const QString& recibo, const QString& factura, double importe) {
        sqlite(aplica, {recibo, recibo.mid(4, 8), cliente, factura, factura.mid(4, 8), importe, recibo});
    };
    aplicacion(QStringLiteral("000100000010X"), QStringLiteral("000100000101A"), 10000);
    aplicacion(QStringLiteral("000100000010X"), QStringLiteral("000100000102A"), 4000);
    // Receipt 12 gets no application, which is what makes it an advance.
    aplicacion(QStringLiteral("000100000011X"), QStringLiteral("000100000103A"), 6500);

    // The brackets around DEBE-HABER are needed because the hyphen would otherwise be read as a
    // minus.
    const QString asiento = QStringLiteral(
        "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, DETALLE, IMPORTE, [DEBE-HABER], MONEDA, COTIZACION, "
        "CHPROPIO, NROCOMPROBANTEBANCARIO, IDBANCO, VENCIMIENTO, TJ_OBSERVACIONES, TJ_NROCUPON, TJ_NROSOCIO, TJ_CUOTAS) "
        "VALUES ('CB', '0001', ?, 'X', '2024-03-10 00:00:00', ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)");
    // Fields left out of a row keep their defaults: currency "   1", rate 1, and empty QVariants
    // that are stored as Null. Cash lines can so stop after the debit or credit side.
    struct Linea {
        const char* numero;
        const char* cuenta;
        const char* detalle;
        double importe;
        const char* dh;
        const char* moneda = "   1";
        double cotizacion = 1;
        QVariant nro, banco, vto, obs, cupon, socio, cuotas;
    };
    // In receipts 10 and 11 the debits equal the customer's credit: 500 + 13500 = 14000 and 3000 +
    // 2000 + 1500 = 6500. Receipt 12 has no customer's line, just the two cash lines.
    const QList<Linea> lineas = {
        {"00000010", "1120100001", "Cobranza de O'Higgins", 14000, "H"},
        {"00000010", "1150100001", "", 500, "D"},
        {"00000010", "1110100001", "Efectivo", 13500, "D"},
        {"00000011", "1120100001", "", 6500, "H"},
        {"00000011", "1110100001", "Cobro factura 103", 3000, "D"},
        {"00000011", "1110200001", "Cheque", 2000, "D", "   1", 1, "ab12", "  11", "2024-04-15 00:00:00", " 20-12345678-6 "},
        {"00000011", "1110400001", "Visa", 1500, "D", "   1", 1, {}, {}, {}, {}, "c99", "4455", 3},
        {"00000012", "1110100003", "Anticipo en dólares", 35000, "D", "   2", 350},
        {"00000012", "1110100003", "", 1000, "D", "   2", 0},
    };
    // The values must follow the order of the placeholders in asiento. The detail is read as UTF-8
    // because one text has an accent; the other texts are plain ASCII.
    for (const Linea& l : lineas)
        sqlite(asiento, {QString::fromLatin1(l.numero), QString::fromLatin1(l.cuenta), QString::fromUtf8(l.detalle),
                         l.importe, QString::fromLatin1(l.dh), QString::fromLatin1(l.moneda), l.cotizacion, l.nro, l.banco,
                         l.vto, l.obs, l.cupon, l.socio, l.cuotas});
}

// Independent of creaRecibos, so a test can load the order without the receipts.
void RecibosFixture::creaPedido() {
    // The name and the table number carry outer blanks and the waiter code is padded to four
    // characters, so a reader that compares or prints them raw gives a different result.
    sqlite(QStringLiteral(
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
        "IMPORTE, IDVENDEDOR, TRANSPORTE) VALUES ('PE', '000100000042X', 0, '0001', '00000042', 'X', "
        "'2024-03-05 21:30:00', '1120100000', ' Familia Núñez ', 27500, '   2', ' 12 ')"));
    // The flan, with 'CB', is the item for both stations. The cheese has an empty station and is
    // the one article marked as sold by weight.
    sqlite(
        QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, Descripcion, TALLEDEFAULT, pesable) VALUES "
                       "('MIL01', 'Milanesa napolitana', 'C', 0), ('PIZ01', 'Pizza', 'C', 0), ('CER01', 'Cerveza', 'B', 0), "
                       "('FLA01', 'Flan', 'CB', 0), ('AGU01', 'Agua', 'B', 0), ('EMP01', 'Empanada', 'C', 0), "
                       "('QUE01', 'Queso', '', 1)"));
    const QString item =
        QStringLiteral("INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDARTICULO, "
                       "DESCRIPCION, CANTIDAD, CANTIDADPREPARADA, CANTIDADAFACTURAR, IMPORTE, CANT_KG) "
                       "VALUES ('PE', '000100000042X', 0, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The prepared and to-invoice quantities are QVariants so that "not set" ({}, stored as Null)
    // and 0 remain different cases; the list below uses both.
    struct Item {
        const char* articulo;
        const char* descripcion;
        double cantidad;
        QVariant preparada, facturar;
        double importe;
        QVariant kg = {};
    };
    const QList<Item> items = {
        // 73 characters: three lines on a kitchen ticket
        {"MIL01", "Milanesa napolitana con papas fritas caseras y ensalada mixta de estación", 2, 0, {}, 4500},
        {"PIZ01", "Pizza muzzarella grande", 1, {}, {}, 6200},
        {"EMP01", "Empanada de carne cortada a cuchillo", 6, 8, {}, 350}, // prepared beyond the order
        {"CER01", "Cerveza artesanal IPA pinta", 3, {}, 1, 1800},
        {"AGU01", "Agua mineral sin gas 500 ml", 2, {}, 2, 900}, // all delivered
        {"FLA01", "Flan casero con dulce de leche", 2, 1, 0, 1250},
        {"QUE01", "Queso de campo", 1, {}, {}, 2000, 0.25},
    };
    int n = 0;
    for (const Item& i : items)
        sqlite(item, {++n, QString::fromLatin1(i.articulo), QString::fromUtf8(i.descripcion), i.cantidad, i.preparada,
                      i.facturar, i.importe, i.kg});
}

} // namespace recibostest
