// The cause of a failed connection, recognised from the drivers' diagnostics and told in Spanish.
#include "data/CausaConexion.h"
#include <gtest/gtest.h>

using data::CausaConexion;

namespace {
// Checks both halves of explaining a failed connection: data::ClasificaErrorConexion picks a cause
// from the driver's errors, and data::ExplicaCausaConexion words it for the operator. The helper
// builds an ado::Error by hand, so no connection is opened. Each row of the table is passed as a
// collection of one error, with fixed server and database names.
ado::Error error(const char* estado, long nativo, const char* texto) {
    ado::Error e;
    e.SQLState = QString::fromLatin1(estado);
    e.NativeError = nativo;
    e.Description = QString::fromLatin1(texto);
    return e;
}
} // namespace

TEST(CausaConexion, RecognisesTheUsualCauses) {
    const struct {
        ado::Error e;
        CausaConexion causa;
    } casos[] = {
        {error("08001", 20009, "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist"),
         CausaConexion::ServidorInalcanzable},
        {error("08S01", 20002, "[FreeTDS][SQL Server]Adaptive Server connection failed"),
         CausaConexion::ServidorInalcanzable},
        {error("HYT00", 0, "[FreeTDS][SQL Server]Login timeout expired"), CausaConexion::TiempoAgotado},
        {error("28000", 18456, "[FreeTDS][SQL Server]Login failed for user 'DEMO'."), CausaConexion::LoginRechazado},
        {error("42000", 4060, "Cannot open database \"DEMO\" requested by the login. The login failed."),
         CausaConexion::BaseInexistente},
        {error("HY008", 0, "Conexión cancelada por el operador."), CausaConexion::Cancelada},
        {error("IM002", 0, "[unixODBC][Driver Manager]Data source name not found"), CausaConexion::Desconocida},
    };
    for (const auto& c : casos) {
        // The rows have no name of their own, so the driver's text tells which one failed.
        SCOPED_TRACE(c.e.Description.toStdString());
        EXPECT_EQ(data::ClasificaErrorConexion({c.e}, QStringLiteral("SRV01"), QStringLiteral("DEMO")), c.causa);
    }
    // An empty collection has no first error to look at and must still give a cause, Desconocida.
    EXPECT_EQ(data::ClasificaErrorConexion({}, QStringLiteral("SRV01"), QStringLiteral("DEMO")), CausaConexion::Desconocida);
}

TEST(CausaConexion, OnlyARefusedLoginBlamesTheUser) {
    for (CausaConexion c : {CausaConexion::ServidorInalcanzable, CausaConexion::TiempoAgotado,
                            CausaConexion::BaseInexistente, CausaConexion::LoginRechazado}) {
        const QString texto =
            data::ExplicaCausaConexion(c, QStringLiteral("SRV01"), QStringLiteral("DEMO"), QStringLiteral("DEMO"));
        SCOPED_TRACE(texto.toStdString());
        // A missing database is explained by the database's name, the other three causes by the
        // server's.
        EXPECT_TRUE(texto.contains(QLatin1String(c == CausaConexion::BaseInexistente ? "DEMO" : "SRV01")));
        // Comparing two booleans checks both directions: the phrase must be there for
        // LoginRechazado and absent for the rest.
        EXPECT_EQ(texto.contains(QString::fromUtf8("rechazó el inicio de sesión")), c == CausaConexion::LoginRechazado);
    }
    EXPECT_TRUE(data::ExplicaCausaConexion(CausaConexion::Desconocida, "S", "D", "U").isEmpty());
}
