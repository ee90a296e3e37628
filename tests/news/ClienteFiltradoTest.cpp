// The news page filtered to one customer reads that customer's news through an index of the account
// and the date, its first page and the next ones as the operator scrolls, and shows the rows it
// showed when it walked every news of the period.
#include "NovedadesFixture.h"
#include "support/SentenciasMotor.h"
#include "support/TextosModelo.h"
#include "support/TrazaMotor.h"

#include "base/Clock.h"
#include "news/Novedades.h"
#include "news/PaginaNovedades.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace newstest;

namespace newstest {
namespace clientefiltrado {

class ClienteFiltrado : public NovedadesFixture {
protected:
    testsupport::TrazaMotor traza{SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, [this](unsigned tipo, sqlite3_stmt* st) {
                                      if (!contando) return;
                                      const QString sql = QString::fromUtf8(sqlite3_sql(st));
                                      if (!sql.contains(QLatin1String("MV_AGENDANOVEDADES N"), Qt::CaseInsensitive)) return;
                                      if (tipo == SQLITE_TRACE_ROW) ++filasLeidas;
                                      else sentencias << sql;
                                  }};
    bool contando = false;
    int filasLeidas = 0;
    QStringList sentencias;

    void cuenta(const std::function<void()>& f) {
        filasLeidas = 0;
        sentencias.clear();
        contando = true;
        f();
        contando = false;
    }

    // News of 20 customers over the first months of the year, the one of the filter among them
    // (more than two pages of it, some at one date and time), and of other users too.
    void novedades() {
        sqlite(QStringLiteral("BEGIN"));
        for (int k = 0; k < 6000; ++k) {
            const QString fecha = QDateTime(QDate(2026, 1, 1), QTime(8, 0))
                                      .addSecs(1200LL * (k % 4 == 0 ? k - k % 8 : k))
                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            novedad(k + 1, fecha, QStringLiteral("ADMIN"), k % 5 ? QStringLiteral("ADMIN") : QStringLiteral("JPEREZ"),
                    1 + k % 4, QStringLiteral("registro %1").arg(k + 1), QString::number(1120100000LL + k % 20));
        }
        sqlite(QStringLiteral("COMMIT"));
        sqlite(QStringLiteral("ANALYZE"));
    }
    static void filtra(news::PaginaNovedades& p, const QString& cuenta) {
        p.Campo(QStringLiteral("FechaDesde"))->setText(QStringLiteral("01/01/2026"));
        p.Campo(QStringLiteral("FechaHasta"))->setText(QStringLiteral("10/03/2026"));
        p.Campo(QStringLiteral("Cuenta"))->setText(cuenta);
    }
    // Every row the page shows, read to its end as the operator scrolls down, and each read's plan.
    QStringList leeTodo(news::PaginaNovedades& p, QStringList* planes) {
        cuenta([&] {
            p.cmdEjecutarNov->click();
            QApplication::processEvents();
        });
        const auto planesDe = [&] {
            for (const QString& q : sentencias)
                if (planes) *planes << testsupport::planMotor(dbs->company(), {q, {}}).join(QLatin1Char('|'));
        };
        planesDe();
        int vueltas = 0;
        while (p.Modelo->hayMas() && ++vueltas < 20) {
            const int antes = p.Modelo->rowCount();
            cuenta([&] {
                p.LvwNovedad->scrollToBottom();
                QApplication::processEvents();
            });
            EXPECT_EQ(filasLeidas, p.Modelo->rowCount() - antes);
            planesDe();
        }
        return testsupport::TextosDeModelo(*p.Modelo);
    }
};

TEST_F(ClienteFiltrado, ReadsThatCustomersNewsThroughItsIndex) {
    novedades();
    const QString cliente = QStringLiteral("1120100007");
    news::PaginaNovedades p;
    p.resize(1000, 600);
    p.show();
    p.InicializaNovedades();
    QApplication::processEvents();
    filtra(p, cliente);

    QStringList planes;
    const QStringList conIndice = leeTodo(p, &planes);
    // The customer's news of the period, more than a page.
    ASSERT_GT(conIndice.size(), news::kFilasPorLectura);
    ASSERT_GE(planes.size(), 2);
    for (const QString& plan : planes)
        EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("SEARCH N USING INDEX IX_MV_AGENDANOVEDADES_CUENTA "
                                                                    "\\(CUENTA=\\? AND FECHAHORA>\\?"))) &&
                    !plan.contains(QLatin1String("TEMP B-TREE")))
            << plan.toStdString();
    EXPECT_EQ(conIndice.size(), valor(QStringLiteral("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE CUENTA = ? AND "
                                                     "FECHAHORA < '2026-03-11'"),
                                      {cliente})
                                    .toInt());

    // The same rows, one by one, when the engine walked the index of dates.
    sqlite(QStringLiteral("DROP INDEX IX_MV_AGENDANOVEDADES_CUENTA"));
    EXPECT_EQ(leeTodo(p, nullptr), conIndice);
}

} // namespace clientefiltrado
} // namespace newstest
