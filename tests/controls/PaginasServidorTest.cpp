// The paged grid's page statements on SQL Server through FreeTDS, against the TDS test peer: with
// no column chosen the pages still come in one order, every row once.
#include "controls/PaginadoSql.h"
#include "platform/ado/Ado.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include "support/TdsFreeTds.h"
#include <gtest/gtest.h>

namespace paginasservidor {

using namespace controls;

// Rows stored out of their key's order: the key's index and the table give them in two orders.
testsupport::TdsPeer::Options opciones() {
    testsupport::TdsPeer::Options o;
    o.init = QStringLiteral("CREATE TABLE CLIENTES (CODIGO NVARCHAR(10) PRIMARY KEY, NOMBRE NVARCHAR(40));"
                            "INSERT INTO CLIENTES VALUES ('C', 'Cerámica'), ('A', 'Acme'), ('D', 'Delta'), "
                            "('B', 'Bulonera'), ('F', 'Fénix'), ('E', 'Eléctrica');");
    return o;
}

TEST(PaginasServidor, WithNoColumnChosenThePagesFollowTheKey) {
    testsupport::TdsPeer peer(opciones());
    if (const QString no = testsupport::startForFreeTds(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
    auto cn = testsupport::conexionAlPeer(peer);
    PaginadoSql::Pagina p;
    p.lista = QStringLiteral("CODIGO, NOMBRE");
    p.tabla = QStringLiteral("CLIENTES");
    p.clave = QStringLiteral("CODIGO");
    p.filas = 2;
    QStringList vistos;
    for (p.salto = 0; p.salto < 6; p.salto += 2) {
        const auto s = PaginadoSql::SentenciaPagina(p);
        auto rs = cn->Execute(s.sql, s.params);
        for (; !rs->Eof(); rs->MoveNext()) vistos << rs->Fields()(QStringLiteral("CODIGO")).Value().toString().trimmed();
    }
    EXPECT_EQ(vistos, (QStringList{"A", "B", "C", "D", "E", "F"})) << peer.log().right(2000).toStdString();
}

} // namespace paginasservidor
