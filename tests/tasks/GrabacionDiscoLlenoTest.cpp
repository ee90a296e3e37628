// A new task saved while the company file's disk is full (a small file system of its own under the
// data folder): the save is refused with the reason and leaves no row and no number taken; once
// there is room the same typed task, saved again, numbers its order once and is stored whole.
#include "TareasFixture.h"

#include "platform/ado/sqlite/Extensions.h"
#include "support/DiscoChico.h"
#include "support/Instantanea.h"

#include <iostream>

using namespace tareastest;

namespace {

// Runs one typed task through the panel's save twice, first with no room for the company file and
// then with room, and compares snapshots of five tables. The room is controlled by llena and
// libera, which use a small file system or, when that is not available, SQLite's page limit, so
// the test body is the same either way. The disk is created before the base fixture sets up and
// removed after it tears down.
class GrabacionDiscoLleno : public TareasFixture {
protected:
    void SetUp() override {
        // The size is in bytes: 96 << 20 is 100,663,296, or 96 MiB.
        disco = std::make_unique<testsupport::DiscoChico>(96 << 20, datos.path());
        if (!disco->listo())
            std::cout << "[ sin tmpfs ] " << disco->motivo().toStdString()
                      << "; el disco lleno se simula con el límite de páginas del motor\n";
        TareasFixture::SetUp();
    }
    // Reverse order of SetUp: the base fixture lets go of its files before the disk under them
    // disappears.
    void TearDown() override {
        TareasFixture::TearDown();
        disco.reset();
    }
    sqlite3* conexion() { return ado::sqlite::nativeHandle(*data::gBaseDatos().gCnn); }
    // SQLite does not lower the limit below the file's present size, so asking for 1 page freezes
    // the file as it is and any growth fails as on a full disk.
    void llena() {
        if (disco->listo()) return disco->llena();
        sqlite3_exec(conexion(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    }
    void libera() {
        if (disco->listo()) return disco->libera();
        sqlite3_exec(conexion(), "PRAGMA max_page_count = 1073741823", nullptr, nullptr, nullptr);
    }
    std::unique_ptr<testsupport::DiscoChico> disco;
};

TEST_F(GrabacionDiscoLleno, LaTareaRechazadaSeGrabaEnteraAlReintentar) {
    const QStringList tablas = {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS"),
                                QStringLiteral("V_MV_STATUS"), QStringLiteral("V_TA_CPTE"),
                                QStringLiteral("CalendarEvents")};
    const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    ASSERT_NO_FATAL_FAILURE(tipeaNuevaTarea());
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();

    llena();
    dlg->clear();
    bool fallo = false;
    EXPECT_FALSE(tasks::GrabaTarea(*p, true, fallo).grabada);
    EXPECT_TRUE(mensajes().join(QLatin1Char('\n')).contains(QStringLiteral("No se pudo escribir en la base de datos")))
        << mensajes().join(QLatin1Char('\n')).toStdString();
    // A transaction left open would take in the second save.
    EXPECT_EQ(data::gBaseDatos().gCnn->TransactionLevel(), 0);
    libera();
    const auto tras = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_TRUE(tras.ninguno()) << tras.texto().toStdString();

    // F2 again on the same typed task.
    dlg->clear();
    // Nothing is typed again: this passes only if the refused save left the panel's fields as they
    // were.
    const tasks::ResultadoGrabacion r = tasks::GrabaTarea(*p, true, fallo);
    ASSERT_TRUE(r.grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.numerada);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    // Measured from the snapshot taken before both attempts, so a count of 1 also shows that the
    // refused save added nothing.
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTE")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1);
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1);
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_TA_CPTE")), 1);
    EXPECT_EQ(d.insertadas(QStringLiteral("CalendarEvents")), 1);
    for (const QString& t : tablas) EXPECT_EQ(d.borradas(t), 0) << t.toStdString();
    // Characters 4 to 11 of the order are its number, and the book holds the next one to give:
    // order 000100000001X leaves it at 2.
    EXPECT_EQ(valor(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT' ORDER BY TALONARIO LIMIT 1"))
                  .toLongLong(),
              r.orden.mid(4, 8).toLongLong() + 1);
}

} // namespace
