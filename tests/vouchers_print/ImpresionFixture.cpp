/*
 * Puts the process into a known state before a voucher-printing test and inserts the sample
 * vouchers the test prints. SetUp swaps process-wide settings (data directory, session, open
 * databases, configuration, workstation names) for test ones and opens a fresh company database;
 * TearDown puts them back or clears them. The crea methods write rows by direct SQL through dbs,
 * so they need SetUp to have finished. A test may call cfg and estacion again to change a setting
 * halfway, and reads the resulting work rows with filas and texto.
 */
#include "ImpresionFixture.h"
#include "support/Impresion.h"
#include "support/BaseEmpresa.h"

#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "platform/inhouse/EstacionTrabajo.h"

namespace impresiontest {

// The old data directory is remembered before it is replaced, because TearDown has to restore it.
// The three resets come before the databases are created and opened, so that nothing an earlier
// test left in the globals is carried into this one.
void ImpresionFixture::SetUp() {
    ScriptedDialogsFixture::SetUp();
    datosAnterior = base::dataDir();
    base::setDataDirForTests(datos.path());
    data::resetSesion();
    data::resetBasesDeDatos();
    data::resetConfiguracion();
    dbs = std::make_unique<schema::TestDatabases>();
    // A fatal failure inside the helper would only leave the helper. The macro makes SetUp return
    // too, so the lines below do not write to a company that failed to open.
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
    data::configuracion().gCantidadDecimales = QStringLiteral("2");
    estacion(QStringLiteral("PC-CAJA"), QStringLiteral("ana"));
    cfg(QStringLiteral("SeparadorHora"), QStringLiteral(":"));
}

// GoogleTest also calls this when SetUp stopped at a fatal failure, so dbs may still be empty,
// which reset() accepts. The global database state is dropped before dbs destroys the databases it
// was opened on, and the old data directory is back before the temporary folder goes away with the
// fixture object.
void ImpresionFixture::TearDown() {
    inhouse::EstacionTrabajo::setNombresParaPruebas(QString(), QString());
    data::resetBasesDeDatos();
    data::resetConfiguracion();
    data::resetSesion();
    dbs.reset();
    base::setDataDirForTests(datosAnterior);
    ScriptedDialogsFixture::TearDown();
}

void ImpresionFixture::cfg(const QString& clave, const QString& valor, const QString& aux) const {
    sql(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = ?"), {clave});
    // The key is stored in upper case however the caller spells it: SeparadorHora becomes
    // SEPARADORHORA. A null aux is bound as SQL NULL, while an empty string that is not null stays
    // an empty string.
    sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) "
                       "VALUES ('DATOS', ?, ?, 0, ?)"),
        {clave.toUpper(), valor, aux.isNull() ? QVariant() : QVariant(aux)});
}

// The names are static state of EstacionTrabajo, so they hold for the whole process until TearDown
// blanks them.
void ImpresionFixture::estacion(const QString& equipo, const QString& usuario) const {
    inhouse::EstacionTrabajo::setNombresParaPruebas(equipo, usuario);
}

QList<Fila> ImpresionFixture::filas(const QString& usuario) const { return testsupport::filasImpresion(usuario); }

QString ImpresionFixture::texto(const Fila& f, const char* columna) { return testsupport::textoFila(f, columna); }

// The voucher id is branch, number and letter run together: 0009 + 00000001 + X. The notes, tasks
// and visits below repeat TC, id and complement 0, which is what ties them to the header row.
void ImpresionFixture::creaOrdenDeTrabajo() const {
    sql(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                       "IMPORTE, MONEDA, UNEGOCIO) VALUES ('OT', '000900000001X', 0, '0009', '00000001', 'X', "
                       "'2024-03-05 00:00:00', '1120100001', 1500, '   1', '   1')"));
    const QString obs =
        QStringLiteral("INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION) "
                       "VALUES ('OT', '000900000001X', 0, ?, ?)");
    // Bound values carry their apostrophe as it is; only text written inside the SQL has to double
    // it. The two EN notes differ in nothing but text and order of insertion.
    sql(obs, {QStringLiteral("EN"), QStringLiteral("Equipo de O'Brien")});
    sql(obs, {QStringLiteral("EN"), QStringLiteral("Segunda nota, no se imprime")});
    sql(obs, {QStringLiteral("PP"), QStringLiteral("Firma del cliente")});
    const QString tarea = QStringLiteral(
        "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, DESCRIPCION, HORAS, VALORHORA, "
        "TOTAL, VALORHORA_S_IVA, DESCRIPCIONADICIONAL) VALUES ('OT', '000900000001X', 0, ?, ?, ?, ?, ?, ?, ?, ?)");
    // HORAS holds minutes: 90 at 1210 an hour gives the total 1815. In the RTF, \f3 selects a font
    // while \'f3 is the letter ó, and of the two blanks after \f3 the first only ends the control
    // word, so the text reads "Cambió la válvula térmica".
    sql(tarea, {1, QStringLiteral("   1"), QStringLiteral(" Diagnóstico "), 90, 1210, 1815, 1000,
                QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f3 Courier;}}\\f0 Cambi\\'f3 la "
                               "v\\'e1lvula\\f3  t\\'e9rmica\\par}")});
    // The same column with text that is not RTF. Here 30 minutes at 1210 an hour give 605.
    sql(tarea, {2, QStringLiteral("   2"), QStringLiteral("Limpieza"), 30, 1210, 605, 1000, QStringLiteral("texto plano")});
    // The visits belong to task 3, which is not among the tasks inserted above (1 and 2).
    const QString diario = QStringLiteral(
        "INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, DESCRIPCION, OBSERVACIONES, MINUTOS) "
        "VALUES ('OT', '000900000001X', 0, '   3', ?, ?, ?)");
    // The three visits cover an observation of blanks only, one with an apostrophe and one in RTF.
    sql(diario, {QStringLiteral("Visita"), QStringLiteral("   "), 90});
    sql(diario, {QStringLiteral("Segunda visita"), QStringLiteral("No estaba el Sr. D'Angelo"), 45});
    sql(diario, {QStringLiteral("Tercera visita"),
                 QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Se cambi\\'f3 el filtro\\par}"), 60});
    cfg(QStringLiteral("FormaDePago_UN_1"), QStringLiteral("X"), QStringLiteral("  Contado contra entrega  "));
}

// Both invoices share branch and number, so only the letter at the end of the id keeps their rows
// apart.
void ImpresionFixture::creaFacturas() const {
    for (const char* letra : {"A", "B"}) {
        const QString id = QStringLiteral("000900000001") + QLatin1String(letra);
        sql(QStringLiteral(
                "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                "IMPORTE, MONEDA, CONDICIONIVA, CODCPTEAFIP) VALUES ('FC', ?, 0, '0009', '00000001', ?, "
                "'2024-03-05 00:00:00', '1120100001', 2541.5, '   1', '1', '206')"),
            {id, QString::fromLatin1(letra)});
        sql(QStringLiteral("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, CAE) VALUES ('FC', ?, ?)"),
            {id, QStringLiteral("7412345678901") + QLatin1String(letra)});
        // Bound in order: id, article, description, CANTIDAD, IMPORTE, TOTAL, IMPORTE_S_IVA,
        // ALICIVA, CANTIDADUD, CANTIDAD_ORIGEN. A price is net when IMPORTE equals IMPORTE_S_IVA
        // at a rate above zero: 100 and 100 at 21 % is net, 121 and 100 already holds the VAT.
        const QString linea = QStringLiteral(
            "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, "
            "IMPORTE, TOTAL, IMPORTE_S_IVA, ALICIVA, NRO_LOTE, NRO_SERIE, PORCDTO, IMPUESTOS, CONTROLADOPOR, CANTIDADUD, "
            "IDUNIDADBASE, EQUIV_UDBASE, CANTIDAD_ORIGEN) VALUES ('FC', ?, 0, ?, ?, 'UN  ', ?, ?, ?, ?, ?, NULL, NULL, 0, "
            "0, NULL, ?, 'UN  ', 1, ?)");
        // net price stored: grossed up on letter B
        sql(linea, {id, QStringLiteral("ART-001"), QStringLiteral("Filtro 'de aire'"), 2, 100, 200, 100, 21, 2, 2});
        // price stored with VAT: never grossed up
        sql(linea, {id, QStringLiteral("ART-002"), QStringLiteral("Válvula"), 1, 121, 121, 100, 21, 1, 1});
        // exempt
        sql(linea, {id, QStringLiteral("ART-003"), QStringLiteral("Manual"), 1, 50, 50, 50, 0, 1, 1.5});
        const QString oc = QStringLiteral(
            "INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION, IMPORTE, IMPORTE_S_IVA, "
            "FECHAVJ, NROVIAJE) VALUES ('FC', ?, 0, 'OC', ?, ?, ?, ?, ?)");
        sql(oc, {id, QStringLiteral("  Flete de 'urgencia' "), 121, 100, QStringLiteral("2024-03-06 00:00:00"),
                 QStringLiteral("00000012")});
        // The empty QVariants are bound as NULL, so net amount, date and trip number are absent
        // here, not zero.
        sql(oc, {id, QStringLiteral("Bonificación"), 0, QVariant(), QVariant(), QVariant()});
    }
    // Outside the loop because it belongs to the article, not to an invoice. ART-002 and ART-003
    // get no such row.
    sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOARTPROVEEDOR) VALUES "
                       "('ART-001', 'Filtro de aire', 'PROV-77')"));
}

void ImpresionFixture::creaNotaYRemito() const {
    sql(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                       "IMPORTE, MONEDA) VALUES ('NP', '000900000005X', 0, '0009', '00000005', 'X', '2024-03-01 00:00:00', "
                       "'1120100002', 900, '   1')"));
    // Bound in order: article, description, CANTIDAD, CANTIDADPREPARADA, IMPORTE, TOTAL,
    // IMPORTE_S_IVA, NRO_LOTE, NRO_SERIE, CANTIDADUD.
    const QString np = QStringLiteral(
        "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, "
        "CANTIDADPREPARADA, IMPORTE, TOTAL, IMPORTE_S_IVA, NRO_LOTE, NRO_SERIE, CANTIDADUD, IDUNIDADBASE, EQUIV_UDBASE) "
        "VALUES ('NP', '000900000005X', 0, ?, ?, 'UN  ', ?, ?, ?, ?, ?, ?, ?, ?, 'UN  ', 1)");
    // ART-010 delivered in full; ART-011 ordered on two lines, half prepared: pending
    sql(np, {QStringLiteral("ART-010"), QStringLiteral("Caño"), 4, 4, 10, 40, 8.26, QVariant(), QVariant(), 4});
    // Together with the next line ART-011 has 3 + 2.5 = 5.5 ordered and 1 prepared. The lots have
    // a bar at both ends and a character 0xFF after the second one; the serials have blanks at the
    // ends instead.
    sql(np, {QStringLiteral("ART-011"), QStringLiteral("Codo d'acero"), 3, 1, 5.5, 16.5, 4.55,
             QStringLiteral("|L-9|L-10") + QChar(0xFF) + QStringLiteral("|"), QStringLiteral(" S1|S2 "), 3});
    sql(np,
        {QStringLiteral("ART-011"), QStringLiteral("Codo d'acero"), 2.5, 0, 5.5, 13.75, 4.55, QVariant(), QVariant(), 2.5});

    // TCORIGEN is written in lower case while the order note is stored as NP, so finding the
    // origin must not depend on case.
    sql(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                       "IMPORTE, MONEDA, TCORIGEN, COMPROBANTEORIGEN) VALUES ('RM', '000900000007R', 0, '0009', '00000007', "
                       "'R', '2024-03-04 00:00:00', '1120100002', 500, '   2', 'np', '000900000005X')"));
    // TOTAL is the quantity times the fixed price of 10. For ART-013 the NRO_SERIE list pairs by
    // position with the lots: 2 of LOTE-IMP-2 and 0 of L-77.
    const QString rm = QStringLiteral(
        "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, "
        "IMPORTE, TOTAL, IMPORTE_S_IVA, ALICIVA, NRO_LOTE, NRO_SERIE) VALUES ('RM', '000900000007R', 0, ?, ?, 'UN  ', "
        "?, 10, ?, 10, 21, ?, ?)");
    // a lot of a dispatch, no quantities per lot: the raw lot prints and the dispatch gets its row
    sql(rm, {QStringLiteral("ART-010"), QStringLiteral("Caño"), 2, 20, QStringLiteral("LOTE-IMP-1"), QVariant()});
    // a second line of the same dispatch: still one dispatch row
    sql(rm, {QStringLiteral("ART-012"), QStringLiteral("Brida"), 1, 10, QStringLiteral("LOTE-IMP-1"), QVariant()});
    // counted lots (quantity per lot): the dispatch data go into the lot column
    sql(rm, {QStringLiteral("ART-013"), QStringLiteral("Junta"), 3, 30, QStringLiteral("|LOTE-IMP-2|L-77|"),
             QStringLiteral("|2|0|")});
    // the raw lot of a dispatch without customs office: its row still names lot and origin
    sql(rm, {QStringLiteral("ART-014"), QStringLiteral("Tuerca"), 1, 10, QStringLiteral("LOTE-IMP-2"), QVariant()});
    // L-77 gets no row and so is an ordinary lot. LOTE-IMP-2 has no office and its description
    // names no origin, which leaves IdOrigen as the one source for it.
    sql(QStringLiteral("INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion, IdOrigen) VALUES "
                       "('LOTE-IMP-1', 'ADUANA BUENOS AIRES', 'DESPACHO 24001IC04000123 - ORIGEN CHINA', 'CHN'), "
                       "('LOTE-IMP-2', NULL, 'DESPACHO 24001IC04000999', 'USA')"));
}

} // namespace impresiontest
