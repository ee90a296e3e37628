/*
 * Prepares the state the look-up tests share and puts it back afterwards. SetUp empties the global
 * look-up object, opens a fresh company database and loads its settings; the helpers then add
 * accounts, write settings or answer a list in the operator's place. A list answered through
 * eligeFila is also copied as text, which columnaMostrada reads back by column name.
 */
#include "LookupsFixture.h"

#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "platform/inhouse/BusquedaCodigo.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <gtest/gtest.h>

namespace lookupstest {

void LookupsFixture::SetUp() {
    BaseEmpresaFixture::SetUp();
    auto& cc = inhouse::gConsultaCodigos();
    cc.ArchivoConsultas.clear();
    cc.setConexion(nullptr);
    cc.CampoClave.clear();
    cc.CamposAdicionales.clear();
    // By default a list is answered with -1, nothing chosen, so no test waits for an operator.
    inhouse::ConsultaCodigos::setSelector([](const ado::Recordset&, const QString&) { return -1L; });
    dbs = std::make_unique<schema::TestDatabases>();
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
    // The settings are read from the company database, so it must be open by now.
    data::CargaConfiguracion();
}

void LookupsFixture::TearDown() {
    // The selector set by eligeFila holds this fixture's pointer and must not outlive it.
    inhouse::ConsultaCodigos::setSelector(nullptr);
    inhouse::gConsultaCodigos().setConexion(nullptr);
    inhouse::gConsultaCodigos().setLector(nullptr);
    inhouse::gConsultaCodigos().ArchivoConsultas.clear();
    inhouse::BusquedaCodigo::setLector(nullptr);
    BaseEmpresaFixture::TearDown();
}

void LookupsFixture::cuentaCliente(const QString& codigo, const QString& nombre, const QString& cuit, const QString& tipo) {
    schema::Account a;
    a.code = codigo;
    a.name = nombre;
    a.kind = tipo;
    a.cuit = cuit;
    a.street = QStringLiteral("Calle 1");
    a.number = QStringLiteral("100");
    a.postalCode = QStringLiteral("1406");
    a.locality = QStringLiteral("CABALLITO");
    a.province = QStringLiteral("0");
    schema::InsertAccount(dbs->company(), a);
}

void LookupsFixture::configura(const QString& clave, const QString& v) {
    ModGlobal::GrabaDfg(clave, v, QString(), false, QStringLiteral("DATOS"), false);
}

void LookupsFixture::eligeFila(std::function<long(const ado::Recordset&)> elige) {
    // elige is captured by value because the selector runs long after this call has returned. The
    // rows are copied before it chooses.
    inhouse::ConsultaCodigos::setSelector([this, elige](const ado::Recordset& rs, const QString&) {
        ++listasMostradas;
        m_columnas.clear();
        m_filas.clear();
        for (const auto& c : rs.data().columns) m_columnas << c.name;
        for (long r = 0; r < rs.data().rowCount(); ++r) {
            std::vector<QString> fila;
            for (int c = 0; c < m_columnas.size(); ++c) fila.push_back(inhouse::gUtil().ValorCampo(rs.value(r, c)));
            m_filas.push_back(fila);
        }
        return elige(rs);
    });
}

QStringList LookupsFixture::columnaMostrada(const QString& columna) const {
    QStringList r;
    const int c = static_cast<int>(m_columnas.indexOf(columna));
    if (c < 0) {
        // Without an exact match the case is ignored and the search repeated with the real name,
        // which then matches exactly, so the recursion ends. An unknown column gives an empty
        // list.
        for (int i = 0; i < m_columnas.size(); ++i)
            if (m_columnas[i].compare(columna, Qt::CaseInsensitive) == 0) return columnaMostrada(m_columnas[i]);
        return r;
    }
    for (const auto& f : m_filas) r << f[static_cast<size_t>(c)].trimmed();
    return r;
}

} // namespace lookupstest
