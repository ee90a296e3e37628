// Audit rows of voucher actions and error rows of failed batches.
#include "ServiciosFixture.h"
#include "base/Clock.h"
#include "data/ModAuditoria.h"
#include "data/ModGlobalSentencias.h"
#include "data/Sesion.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include <gtest/gtest.h>

using namespace ModGlobal;

namespace servicios {
namespace {

// Writes audit rows with GrabaAccionCpte and error rows with GrabaErrorAux, then reads the stored
// columns back through SQL to check codes, widths and dates. Each test starts from SetUp, which
// opens a session for MGOMEZ and fixes the server's clock, so user and time are known. The helper
// ultima looks at the newest audit row, so a check has to follow its own write before another row
// is added. The session, the clocks and the shared field list are global state that the tests set
// themselves.
class AuditoriaTest : public ServiciosFixture {
protected:
    void SetUp() override {
        ServiciosFixture::SetUp();
        abre(QStringLiteral("MGOMEZ"));
        // Fixes the server's time so that FECHAHORA can be compared to the second. The
        // workstation's clock is a separate setting, and FilaDeErrorAux gives it another date.
        base::Clock::setServerNow(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    }
    QString ultima(const char* columna) const {
        // A column name cannot be a bound parameter, so it is put into the text; callers pass
        // literals. The highest ID marks the newest row, since rows of one test share the same
        // fixed time.
        return valor(QStringLiteral("SELECT %1 FROM V_MV_CPTEACCIONES ORDER BY ID DESC LIMIT 1").arg(QLatin1String(columna)))
            .toString();
    }
};

TEST_F(AuditoriaTest, IntentoDeInicioFallido) {
    ASSERT_TRUE(GrabaAccionCpte(QString(), QString(), QString(), true, false,
                                QStringLiteral("Intento de inicio de sesion fallido"), QString(), false));
    // The complement was passed as an empty string, yet the row holds "0".
    EXPECT_EQ(ultima("IdComplemento"), QStringLiteral("0"));
    EXPECT_EQ(ultima("Tipo_accion"), QStringLiteral("A"));
    EXPECT_EQ(ultima("SYSTEMUSER"), QStringLiteral("Intento de inicio de sesion fallido"));
    EXPECT_EQ(ultima("Usuario"), QStringLiteral("MGOMEZ"));
    EXPECT_EQ(ultima("PC"), inhouse::gEstacion().NombreEquipo().left(50));
    EXPECT_TRUE(ultima("FECHAHORA").startsWith(QStringLiteral("2024-03-15 10:20:30"))) << ultima("FECHAHORA").toStdString();
}

TEST_F(AuditoriaTest, CodigosDeAccion) {
    struct Caso {
        bool alta, modificacion, error;
        const char* accion;
    };
    // The cases show the precedence of the flags. Error wins over a new voucher ("ER" although
    // alta is true), a new voucher wins over a change ("A" with both set), and with no flag at all
    // the code is "B".
    for (const Caso k : {Caso{true, false, true, "ER"}, Caso{true, true, false, "A"}, Caso{false, true, false, "M"},
                         Caso{false, false, false, "B"}}) {
        ASSERT_TRUE(GrabaAccionCpte(QStringLiteral("OT"), QStringLiteral("000100000001X"), QStringLiteral("3"), k.alta,
                                    k.modificacion, QStringLiteral("detalle"), QStringLiteral("1120100001"), k.error));
        EXPECT_EQ(ultima("Tipo_accion"), QLatin1String(k.accion));
    }
    // The newest row is now that of the last case, "B". The identifiers were the same in every
    // case, so one check after the loop is enough. TC is trimmed so that padding in the column
    // does not matter.
    EXPECT_EQ(ultima("TC").trimmed(), QStringLiteral("OT"));
    EXPECT_EQ(ultima("IdComprobante"), QStringLiteral("000100000001X"));
    EXPECT_EQ(ultima("IdComplemento"), QStringLiteral("3"));
    EXPECT_EQ(ultima("Cuenta"), QStringLiteral("1120100001"));
}

TEST_F(AuditoriaTest, AnchosApostrofesYListaCompartida) {
    // A statement the caller is building in the shared field list survives the audit row.
    QString v = QStringLiteral("valor");
    AgregaCampoValor(QStringLiteral("Campo"), v, QStringLiteral("'"), true);
    // Thirty characters, more than the 25 the row keeps. The detail and the account below are also
    // longer than what is stored, so each one shows where it is cut.
    gProcesoLote() = QString(30, QLatin1Char('P'));
    data::sesion().gParametroAdicional = QStringLiteral("extra");
    const QString detalle = QStringLiteral("O'Brien ") + QString(300, QLatin1Char('d'));
    ASSERT_TRUE(GrabaAccionCpte(QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("x'; DROP TABLE T"), false,
                                true, detalle, QStringLiteral("  ") + QString(20, QLatin1Char('9')), false));
    // The detail is 8 characters of "O'Brien " plus 300 letters, 308 in all; the row keeps the
    // first 255, that is 247 of the letters. The apostrophe counts as one character, so it must
    // not be stored doubled.
    EXPECT_EQ(ultima("SYSTEMUSER"), detalle.left(255).trimmed());
    EXPECT_EQ(ultima("ProcesoLote"), QString(25, QLatin1Char('P')));
    // The leading blanks go before the cut: 2 blanks and 20 nines give 15 nines. Cutting first
    // would leave 13.
    EXPECT_EQ(ultima("Cuenta"), QString(15, QLatin1Char('9')));
    EXPECT_TRUE(ultima("Proceso").trimmed().endsWith(QStringLiteral(" extra")));
    // Still exactly the one field added above: the audit row neither emptied the shared list nor
    // left its own fields in it.
    ASSERT_EQ(gCamposSQL().Items.size(), 1);
    EXPECT_EQ(gCamposSQL().Items.first().NombreCampo, QStringLiteral("Campo"));
}

TEST_F(AuditoriaTest, FilaDeErrorAux) {
    // The error row takes its date from the workstation, not from the server's time set in SetUp.
    // The 44 seconds are there to show that the text stops at the minute, 09:07.
    base::Clock::setWorkstationNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 44)));
    // The failed statement is data here: its doubled apostrophes must come back exactly as passed,
    // which the check on the Sql column confirms. The 300 letters of the description are cut to
    // 250.
    ASSERT_TRUE(GrabaErrorAux(QStringLiteral("INSERT INTO X VALUES ('l''a')"), 2627, QString(300, QLatin1Char('m'))));
    // "dd/mm/yy hh:mm" (the embedded engine keeps a day-first date text in its ISO form).
    const QString fecha = valor(QStringLiteral("SELECT fecha FROM AUX_ERR")).toString();
    EXPECT_TRUE(fecha == QLatin1String("05/03/24 09:07") || fecha.startsWith(QLatin1String("2024-03-05 09:07")))
        << fecha.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT Descripcion FROM AUX_ERR")).toString(), QString(250, QLatin1Char('m')));
    EXPECT_EQ(valor(QStringLiteral("SELECT Sql FROM AUX_ERR")).toString(), QStringLiteral("INSERT INTO X VALUES ('l''a')"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Usuario FROM AUX_ERR")).toString(), QStringLiteral("MGOMEZ"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Error FROM AUX_ERR")).toLongLong(), 2627);
}

TEST_F(AuditoriaTest, SinTablaNoInterrumpeNiMuestraNada) {
    // Without the table the insert has to fail. The caller learns it from the false result alone:
    // no message is shown and the connection's error list is left empty, so the voucher action
    // that asked for the audit can go on.
    sql(QStringLiteral("DROP TABLE V_MV_CPTEACCIONES"));
    EXPECT_FALSE(GrabaAccionCpte(QStringLiteral("OT"), QString(), QString(), true, false, QString(), QString(), false));
    EXPECT_EQ(mensajes(), 0);
    EXPECT_EQ(db().gCnn->Errors().Count(), 0);
}

} // namespace
} // namespace servicios
