// The secrets file and the registered connections on a disk that fills up: a save that does not
// fit is refused and leaves the files as they were (no cut or empty file, no stray temporary file),
// and the same save goes through once there is room.
#include "AppFixture.h"
#include "app/ModBases.h"
#include "base/Paths.h"
#include "platform/net/AlmacenSecretos.h"
#include "support/DiscoChico.h"
#include "support/FallasArchivo.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

QByteArray leeArchivo(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(AppFixture, UnDiscoLlenoNoBorraClavesNiConexionesRegistradas) {
    testsupport::DiscoChico disco(512 << 10);
    QTemporaryDir comun;
    const QString carpeta = disco.listo() ? disco.carpeta() : comun.path();
    const QString anterior = base::dataDir();
    base::setDataDirForTests(carpeta);
    const QString secretos = carpeta + QStringLiteral("/secretos.json");

    ASSERT_TRUE(net::GuardaSecreto(QStringLiteral("BASES/EMPRESA"), QStringLiteral("clave1")));
    ASSERT_TRUE(app::AgregarBaseRegistrada(QStringLiteral("EMPRESA / SRV"), QStringLiteral("EMPRESA"),
                                           QStringLiteral("EMPRESA"), QString(), QStringLiteral("SRV"), false));
    const QByteArray secretosAntes = leeArchivo(secretos);
    const QByteArray basesAntes = leeArchivo(app::RutaBases());

    testsupport::TopeArchivos tope;
    if (disco.listo()) disco.llena();
    else tope.pone(4096);
    const QString larga(20000, QLatin1Char('k'));
    EXPECT_FALSE(net::GuardaSecreto(QStringLiteral("BASES/OTRA"), larga));
    EXPECT_FALSE(app::AgregarBaseRegistrada(QStringLiteral("OTRA / SRV"), QStringLiteral("OTRA"), QStringLiteral("OTRA"),
                                            larga, QStringLiteral("SRV"), false));
    if (disco.listo()) {
        EXPECT_FALSE(app::AgregarBaseRegistrada(QStringLiteral("TERCERA / SRV"), QStringLiteral("TERCERA"),
                                                QStringLiteral("TERCERA"), QString(), QStringLiteral("SRV"), false));
    }
    EXPECT_EQ(leeArchivo(secretos), secretosAntes);
    EXPECT_EQ(leeArchivo(app::RutaBases()), basesAntes);
    EXPECT_EQ(net::LeeSecreto(QStringLiteral("BASES/EMPRESA")).value_or(QString()), QStringLiteral("clave1"));
    QStringList quedan = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
    quedan.removeAll(QStringLiteral(".relleno"));
    quedan.sort();
    EXPECT_EQ(quedan, (QStringList{QStringLiteral("BASES.TXT"), QStringLiteral("secretos.json")}));

    // With room again the same saves go through.
    disco.libera();
    tope.quita();
    EXPECT_TRUE(app::AgregarBaseRegistrada(QStringLiteral("OTRA / SRV"), QStringLiteral("OTRA"), QStringLiteral("OTRA"),
                                           larga, QStringLiteral("SRV"), false));
    EXPECT_EQ(app::DatosBase(QStringLiteral("OTRA / SRV"))->Clave, larga);
    EXPECT_EQ(net::LeeSecreto(QStringLiteral("BASES/EMPRESA")).value_or(QString()), QStringLiteral("clave1"));
    base::setDataDirForTests(anterior);
}
