#pragma once
// The company database on the SQL Server test peer, logged in as the suite does: the database login
// and password are the database name. Header only, for the test programs that link the data layer.
#include "data/DB_Dll.h"
#include "support/TdsFreeTds.h"

namespace testsupport {

// The peer's options: the suite's login and the statements run before the first login.
inline TdsPeer::Options opcionesEmpresa(const QString& init) {
    TdsPeer::Options o;
    o.user = QStringLiteral("EMPRESA");
    o.password = QStringLiteral("EMPRESA");
    o.init = init;
    return o;
}

// Opens the company connection on the peer as the login dialog would.
inline void abreEmpresaEnPeer(data::DB_Dll& b, const QString& puerto, const QString& clave = QStringLiteral("EMPRESA"),
                              const QString& servidor = QStringLiteral("127.0.0.1")) {
    b.gServidor = servidor;
    b.gPuerto = puerto;
    b.gDBName = QStringLiteral("EMPRESA");
    b.gUsuario = QStringLiteral("EMPRESA");
    b.gUserPassWord = clave;
    b.gCnn->setConnectionTimeout(5);
    b.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
}

} // namespace testsupport
