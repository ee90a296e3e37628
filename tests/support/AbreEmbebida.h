#pragma once
// Opens gBaseDatos on an embedded company database by its name, as the start-up opens it (the
// engine takes the database's name as login and password), for the given application user.
// Header-only and without GoogleTest, so benchmarks use it too.
#include "data/DB_Dll.h"
#include "data/Sesion.h"

namespace testsupport {

inline bool abreEmbebida(const QString& base, const QString& usuario = QStringLiteral("ADMIN"), bool muestraError = true) {
    data::sesion().gUsuarioSistema = usuario;
    auto& b = data::gBaseDatos();
    b.gServidor = QStringLiteral("sqlite");
    b.gDBName = base;
    b.gUsuario = base;
    b.gUserPassWord = base;
    b.OpenServerADODB(false, ado::adUseClient, QString(), true, muestraError);
    return b.gOpenFlag;
}

} // namespace testsupport
