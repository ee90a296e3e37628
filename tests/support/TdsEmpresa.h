#pragma once
// The company database on the SQL Server test peer, logged in as the suite does: the database login
// and password are the database name. Header only, for the test programs that link the data layer.
#include "base/Clock.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "support/TdsFreeTds.h"
#include "support/TestSupport.h"

#include <QDateTime>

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

// The session, settings and connections as a fresh start leaves them, the peer started and the
// company connection opened on it as the login dialog would. Answers why the peer cannot run on
// this machine ("" when it runs): the caller skips on it, then checks that the connection opened.
inline QString empresaEnPeerDesdeCero(TdsPeer& peer) {
    data::resetSesion();
    data::resetConfiguracion();
    data::resetBasesDeDatos();
    if (const QString no = startForFreeTds(peer); !no.isEmpty()) return no;
    abreEmpresaEnPeer(data::gBaseDatos(), peer.port());
    return QString();
}

// A test on the company of the peer with another workstation's connection beside the program's:
// `abre` starts both as `usuario`, with the server's clock at `ahora` (and the workstation's, unless
// told not to), and skips where the peer cannot run here (the caller's SetUp returns when
// IsSkipped() or a fatal failure). Everything is put back as a start leaves it.
class EmpresaEnPeerFixture : public ScriptedDialogsFixture {
protected:
    explicit EmpresaEnPeerFixture(const QString& tablas) : peer{opcionesEmpresa(tablas)} {}
    void abre(const QString& usuario, const QDateTime& ahora, bool tambienElPuesto = true) {
        ScriptedDialogsFixture::SetUp();
        if (const QString no = empresaEnPeerDesdeCero(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        ASSERT_TRUE(data::gBaseDatos().gOpenFlag);
        data::sesion().gUsuarioSistema = usuario;
        if (tambienElPuesto) base::Clock::setWorkstationNow(ahora);
        base::Clock::setServerNow(ahora);
        abreEmpresaEnPeer(otro, peer.port());
        ASSERT_TRUE(otro.gOpenFlag);
    }
    void TearDown() override {
        base::Clock::reset();
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        ScriptedDialogsFixture::TearDown();
    }
    // Another workstation's statement, on its own connection.
    void otroPuesto(const QString& sql) {
        ASSERT_TRUE(otro.EjecutaConsultaSQL(sql)) << peer.log().right(2000).toStdString();
    }

    TdsPeer peer;
    data::DB_Dll otro;
};

} // namespace testsupport
