// The transaction batch on a company file whose disk fills up mid-session (a small file system of
// its own): the refused save stores nothing and says why in Spanish, and the layer's transaction
// level stays the engine's, so the next batch is a transaction again: a batch whose last statement
// fails keeps none of its rows, and the retried save is stored whole.
#include "BaseFixture.h"
#include "data/ModScript.h"
#include "support/DiscoChico.h"
#include "support/Instantanea.h"
#include "platform/ado/sqlite/Extensions.h"
#include <gtest/gtest.h>
#include <iostream>

namespace datatest {
namespace {

class DiscoLleno : public BaseFixture {
protected:
    void SetUp() override {
        // The data folder, where the company file goes, is the small file system.
        disco = std::make_unique<testsupport::DiscoChico>(24 << 20, datos.path());
        if (!disco->listo())
            std::cout << "[ sin tmpfs ] " << disco->motivo().toStdString()
                      << "; el disco lleno se simula con el límite de páginas del motor\n";
        opciones.storage = schema::TestDatabases::Storage::DataFolder;
        opciones.companyName = QStringLiteral("EMPRESA_DISCO");
        BaseFixture::SetUp();
        abre();
    }
    void TearDown() override {
        BaseFixture::TearDown();
        disco.reset();
    }
    // No room is left for the company file: the disk is filled, or where no small file system
    // could be mounted, the engine may not grow the file by one page.
    void llena() {
        if (disco->listo()) return disco->llena();
        sqlite3* h = ado::sqlite::nativeHandle(*db().gCnn);
        sqlite3_exec(h, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    }
    void libera() {
        if (disco->listo()) return disco->libera();
        sqlite3* h = ado::sqlite::nativeHandle(*db().gCnn);
        sqlite3_exec(h, "PRAGMA max_page_count = 1073741823", nullptr, nullptr, nullptr);
    }
    static QString alta(const QString& clave, const QString& valor = QString(1500, QLatin1Char('v'))) {
        return QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio) VALUES ('DATOS', '") +
               clave + QStringLiteral("', '") + valor + QStringLiteral("', 0)");
    }
    bool lote(const QStringList& sentencias, QString* error = nullptr) {
        bool fallo = false;
        long nativo = 0;
        const bool ok = ModGlobal::GActualizarDatoScript(sentencias, fallo, nativo, false, false, nullptr, error, false);
        EXPECT_EQ(ok, !fallo);
        return ok;
    }
    std::unique_ptr<testsupport::DiscoChico> disco;
};

TEST_F(DiscoLleno, ElGuardadoRechazadoNoDejaNadaYElLoteSiguienteEsUnaTransaccion) {
    ASSERT_TRUE(lote({alta(QStringLiteral("PREVIA1")), alta(QStringLiteral("PREVIA2"))}));
    const auto antes = testsupport::Instantanea::toma(dbs->company(), {QStringLiteral("TA_CONFIGURACION")});

    llena();
    QStringList guardado;
    for (int i = 0; i < 40; ++i) guardado << alta(QStringLiteral("LLENO%1").arg(i));
    QString error;
    EXPECT_FALSE(lote(guardado, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No se pudo escribir en la base de datos"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("No se guardó nada"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("network"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_EQ(db().gCnn->TransactionLevel(), 0);
    libera();
    EXPECT_TRUE(antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antes.tablas())).ninguno());

    // A batch whose last statement fails (a key already taken) keeps none of its rows.
    EXPECT_FALSE(lote({alta(QStringLiteral("SUELTA")), alta(QStringLiteral("PREVIA1"))}, &error));
    EXPECT_EQ(cuentaNueva(QStringLiteral("TA_CONFIGURACION"), QStringLiteral("Clave = 'SUELTA'")), 0);
    EXPECT_EQ(db().gCnn->TransactionLevel(), 0);

    // The refused save, sent again, is stored whole; nothing else changed.
    EXPECT_TRUE(lote(guardado));
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antes.tablas()));
    EXPECT_EQ(d.tablas(), QStringList{QStringLiteral("TA_CONFIGURACION")}) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("TA_CONFIGURACION")), 40) << d.texto().toStdString();
    EXPECT_EQ(d.borradas(QStringLiteral("TA_CONFIGURACION")) + d.cambiadas(QStringLiteral("TA_CONFIGURACION")), 0);
}

} // namespace
} // namespace datatest
