/*
 * Puts a company database in place for voucher tests and fills its tables with direct inserts.
 * SetUp zeroes the shared gTalonario and goes through abre, which resets the global database,
 * replaces the fixture's own databases and only then loads the settings. The row helpers write to
 * what abre opened last, so they come after it. abreArchivo is a separate route that opens a
 * database by name without the fixture.
 */
#include "VouchersFixture.h"
#include "support/AbreEmbebida.h"

#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "vouchers/ModNumeracion.h"

#include <gtest/gtest.h>

namespace voucherstest {

bool abreArchivo(const QString& archivo) {
    data::resetBasesDeDatos();
    if (!testsupport::abreEmbebida(archivo, QStringLiteral("ADMIN"), false)) return false;
    data::CargaConfiguracion();
    return true;
}

void VouchersFixture::SetUp() {
    BaseEmpresaFixture::SetUp();
    vouchers::gTalonario() = 0;
    abre(schema::TestDatabases::Storage::Memory);
}

void VouchersFixture::abre(schema::TestDatabases::Storage storage) {
    // The global database is reset before dbs goes, so that it is not left open on databases being
    // destroyed. If the opening fails, the assertion leaves abre early, without loading the
    // settings or setting abierto.
    data::resetBasesDeDatos();
    dbs.reset();
    schema::TestDatabases::Options o;
    o.storage = storage;
    dbs = std::make_unique<schema::TestDatabases>(o);
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
    data::CargaConfiguracion();
    abierto = true;
}

void VouchersFixture::configura(const QString& clave, const QString& v) {
    ModGlobal::GrabaDfg(clave, v, QString(), false, QStringLiteral("DATOS"), false);
}

void VouchersFixture::libro(const Libro& l) {
    sqlite(QStringLiteral("DELETE FROM V_TA_CPTE WHERE CODIGO = ?"), {l.codigo});
    agregaLibro(l);
}

void VouchersFixture::agregaLibro(const Libro& l) {
    // Column names cannot be bound as parameters, so the letter goes into the SQL text: with X the
    // columns are X_SUC_DEFAULT, X_NRO_DESDE and so on to VenceX.
    const QString L = l.letra;
    sqlite(QStringLiteral(
               "INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, EXTERNO, Modificanumeracion, UNEGOCIO, "
               "LETRAS, %1_SUC_DEFAULT, %1_NRO_DESDE, %1_NRO_HASTA, %1_ULTIMO_NRO, Vence%1) "
               "VALUES (?, ?, 'LIBRO', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
               .arg(L),
           {l.codigo, l.talonario, l.sistema, l.externo, l.modifica,
            l.unegocio.isEmpty() ? QVariant() : QVariant(l.unegocio), l.letras.isNull() ? QVariant() : QVariant(l.letras),
            l.sucursal, l.desde, l.hasta, l.ultimo, l.vence});
}

void VouchersFixture::comprobante(const QString& tc, const QString& id, const QString& nombre, int complemento,
                                  double importe, int finalizada) {
    // The id is cut by position into branch, number and letter: 000100000012X gives 0001, 00000012
    // and X.
    sqlite(QStringLiteral(
               "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
               "IMPORTE, FINALIZADA, FechaHora_Grabacion) VALUES (?, ?, ?, ?, ?, ?, '2026-03-10 00:00:00', "
               "'1120100001', ?, ?, ?, '2026-03-10 09:30:00')"),
           {tc, id, complemento, id.left(4), id.mid(4, 8), id.mid(12, 1), nombre, importe, finalizada});
}

void VouchersFixture::asiento(const QString& tc, const QString& suc, const QString& num, const QString& letra,
                              int nroAsiento, int mes, int periodo, const QString& tipoReg, const QString& cuenta,
                              int secuencia, double importe, const QString& dh) {
    // A null tipoReg is stored as an empty string, not as NULL.
    sqlite(QStringLiteral(
               "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO, "
               "TIPO_REG, SECUENCIA, FECHA, CUENTA, DETALLE, IMPORTE, [DEBE-HABER]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "'2026-03-10 00:00:00', ?, 'ASIENTO DE PRUEBA', ?, ?)"),
           {inhouse::gUtil().CodigoFijo(tc, 4), suc, num, letra, nroAsiento, mes, periodo,
            tipoReg.isNull() ? QStringLiteral("") : tipoReg, secuencia, cuenta, importe, dh});
}

QStringList VouchersFixture::preguntas() const {
    QStringList out;
    for (const auto& q : dlg->questions()) out << q.prompt;
    return out;
}

} // namespace voucherstest
