#pragma once
// A company database on the embedded engine (in memory unless a test asks for files) with
// gBaseDatos opened on it as the administrator and the business settings loaded; helpers to lay
// out numbering books and stored vouchers.
#include "data/DB_Dll.h"
#include "schema/Fixtures.h"
#include "support/BaseEmpresa.h"

#include <memory>

namespace voucherstest {

struct Libro {
    QString codigo;
    int talonario = 1;
    QString letras = QStringLiteral("X");
    QString letra = QStringLiteral("X");
    QString sucursal = QStringLiteral("0001");
    QVariant desde = 1;
    QVariant hasta = 99999999;
    QVariant ultimo = 0;
    QVariant vence; // "yyyy-mm-dd"
    QString unegocio;
    QString sistema = QStringLiteral("VENTAS");
    int modifica = 0;
    int externo = 0;
};

// Opens gBaseDatos as the administrator on a company database of the data folder, by its name, and
// loads the business settings (the worker processes of the concurrency tests).
bool abreArchivo(const QString& archivo);

class VouchersFixture : public testsupport::BaseEmpresaFixture {
protected:
    void SetUp() override;
    // Opens the fixture on databases of the given storage (call from a test's own SetUp).
    void abre(schema::TestDatabases::Storage storage);

    void configura(const QString& clave, const QString& valor);

    // Replaces every book of the code by the given one (more with agregaLibro).
    void libro(const Libro& l);
    void agregaLibro(const Libro& l);
    // A stored sales voucher (V_MV_CPTE).
    void comprobante(const QString& tc, const QString& id, const QString& nombre = QStringLiteral("CLIENTE"),
                     int complemento = 0, double importe = 100, int finalizada = 0);
    // One line of an accounting entry.
    void asiento(const QString& tc, const QString& suc, const QString& num, const QString& letra, int nroAsiento, int mes,
                 int periodo = 2026, const QString& tipoReg = QString(),
                 const QString& cuenta = QStringLiteral("1110100001"), int secuencia = 1, double importe = 100,
                 const QString& dh = QStringLiteral("D"));
    // The questions the operator was asked.
    QStringList preguntas() const;

    bool abierto = false;
};

} // namespace voucherstest
