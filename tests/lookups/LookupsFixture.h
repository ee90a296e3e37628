#pragma once
// A company database on the embedded engine (in memory, the suite's schema and a handful of rows)
// with gBaseDatos opened on it as the administrator, the business settings loaded, and the look-up
// list answered by a chooser the test sets.
#include "data/DB_Dll.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "schema/Fixtures.h"
#include "schema/Seed.h"
#include "support/BaseEmpresa.h"

#include <functional>
#include <memory>

namespace lookupstest {

class LookupsFixture : public testsupport::BaseEmpresaFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    void cuentaCliente(const QString& codigo, const QString& nombre, const QString& cuit, const QString& tipo = "CL");
    void configura(const QString& clave, const QString& valor);

    // The look-up list: the chooser receives the rows and the title; it answers the row or -1.
    // Every showing is recorded (statement text through `ultimaSentencia`).
    void eligeFila(std::function<long(const ado::Recordset&)> elige);
    // The values of a column in the rows the last list showed.
    QStringList columnaMostrada(const QString& columna) const;
    int listasMostradas = 0;

private:
    std::vector<std::vector<QString>> m_filas;
    QStringList m_columnas;
};

} // namespace lookupstest
