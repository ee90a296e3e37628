// An order of a few hundred lines finished, from "Finalizar Orden" and from the state dialog: what
// it stores is what it stored when each line's state read the whole order, and the engine's work
// grows with the lines, not with their square.
#include "OrdenesFixture.h"
#include "support/TrazaMotor.h"

#include "workorders/ABM_Varios.h"
#include "workorders/FrmStatusChange.h"

#include <QRegularExpression>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <functional>

namespace ordenestest {
namespace ordengrande {

class OrdenGrande : public OrdenesFixture {
protected:
    // The engine's steps of every statement that ends while `contando` is set.
    testsupport::TrazaMotor traza{SQLITE_TRACE_PROFILE, [this](unsigned, sqlite3_stmt* st) {
                                      const int n = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
                                      if (contando) pasos += n;
                                  }};
    bool contando = false;
    qint64 pasos = 0;

    qint64 cuentaPasos(const std::function<void()>& f) {
        pasos = 0;
        contando = true;
        f();
        contando = false;
        return pasos;
    }

    // An order of `n` lines as offices have them: a few task codes repeated over the lines, one code
    // on a single line, a line without a sequence every so often, some lines with movements of their
    // own (one of them finished, one cancelled), movements of a task code and of the whole order, and
    // a line finished before.
    void ordenDe(const QString& ot, int n) {
        orden(ot);
        static const char* const codigos[] = {"   1", "   2", "   3", "   5", "   7"};
        int nro = int(valor("SELECT IFNULL(MAX(NROMOV), 0) FROM V_MV_STATUS").toLongLong());
        const auto mov = [&](const QString& tarea, const QString& estado, int secuencia) {
            sqlite("INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, USUARIO, "
                   "OBSERVACIONES, SECUENCIA) VALUES (?, '   1', 'OT', ?, ?, ?, '2026-03-01 09:00:00', 'ADMIN', 'x', ?)",
                   {++nro, ot, tarea, estado, secuencia});
        };
        mov(QString(), "   2", 1);
        for (int i = 0; i < n; ++i) {
            const QString codigo = i == n / 2 ? QStringLiteral("   9") : QString::fromLatin1(codigos[i % 5]);
            const int secuencia = i % 11 == 4 ? 0 : i + 1;
            tarea(ot, codigo, 30 + i % 90, i == 7 ? QStringLiteral("2026-11-30 18:00:00") : QString(), secuencia);
            if (secuencia > 0 && i % 6 == 1) mov(codigo, i % 12 == 1 ? "   3" : "   4", secuencia);
            if (i == 13) mov(codigo, "   5", secuencia);
            if (i == 25) mov(codigo, "   6", secuencia);
        }
        mov("   9", "   3", 0);
        mov("   2", "   4", 0);
        mov(QString(), "   3", 1);
    }

    bool finaliza(const QString& ot) {
        QString tc = "OT", numero = ot, comp = "0", mensaje, tarea, id, fin;
        return ABM_Varios::OtFinalizaTareas(tc, numero, comp, mensaje, tarea, id, fin, true);
    }

    // FINALIZADA chosen for the whole order in the state dialog, saved.
    void finalizaConElDialogo(const QString& ot) {
        FrmStatusChange f;
        f.pOT = ot;
        f.show();
        for (int r = 0; r < f.MSFlexGrid1->rowCount(); ++r)
            if (f.MSFlexGrid1->item(r, 0)->text().startsWith(QLatin1String("   5 - "))) {
                f.MSFlexGrid1->setCurrentCell(r, 0);
                f.MSFlexGrid1_Click();
            }
        ASSERT_EQ(f.txtIdStatus->text(), "5");
        f.cmdGuardar_Click();
    }

    // What the finishing stored of the order, row by row in the order each was written, without
    // the numbers handed out from the tables (the order's code, row IDs, movement and diary numbers).
    QStringList filas(const QString& ot) {
        QStringList r;
        const auto lee = [&](const QString& sql) {
            const QVariant v = valor("SELECT group_concat(F, char(10)) FROM (" + sql + ")", {ot});
            r << v.toString().split('\n');
        };
        lee("SELECT 'C|' || FINALIZADA || '|' || IFNULL(FECHAFINALIZACION, '') AS F FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?");
        lee("SELECT 'T|' || SECUENCIA || '|' || IDTAREA || '|' || IFNULL(IDESTADO, '-') || '|' || IFNULL(FECHAREALFIN, '-') "
            "AS F FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ? ORDER BY ID");
        lee("SELECT 'D|' || IDTAREA || '|' || FECHA || '|' || CUENTA || '|' || IDTECNICO || '|' || IDTECNICO2 || '|' || "
            "DESCRIPCION || '|' || OBSERVACIONES || '|' || FECHAINICIO || '|' || FECHAFIN || '|' || MINUTOS || '|' || "
            "USUARIO AS F FROM V_MV_DIARIOS WHERE IDCOMPROBANTE = ? ORDER BY ID");
        lee("SELECT 'S|' || IFNULL(IDTAREA, '-') || '|' || IDESTADO || '|' || FECHAHORA || '|' || USUARIO || '|' || "
            "IFNULL(CUENTA, '-') || '|' || IFNULL(OBSERVACIONES, '-') || '|' || SECUENCIA || '|' || IFNULL(IdTecnico, '-') "
            "|| '|' || IFNULL(FechaHora_Grabacion, '-') AS F FROM V_MV_STATUS WHERE IDCOMPROBANTE = ? ORDER BY NroGrabacion");
        return r;
    }
};

// The same order finished with the line states read through the indexes and as before, through the
// order's whole lines and movements: every row stored is the same, one by one.
TEST_F(OrdenGrande, FinishingStoresWhatItStoredBefore) {
    const QString conIndices = QStringLiteral("000300000001X"), antes = QStringLiteral("000300000002X");
    ordenDe(conIndices, 300);
    ordenDe(antes, 300);
    ASSERT_TRUE(finaliza(conIndices));
    sqlite("DROP INDEX IX_V_MV_STATUS_TAREA");
    sqlite("DROP INDEX IX_V_MV_CPTETAREAS_TAREA");
    ASSERT_TRUE(finaliza(antes));
    const QStringList a = filas(conIndices), b = filas(antes);
    ASSERT_EQ(a.size(), b.size());
    // 300 lines, one finished before: the order closed, 299 worked hours, and a movement for each
    // line the order's closing gives its state.
    EXPECT_EQ(a.filter(QRegularExpression("^C\\|1\\|")).size(), 1);
    EXPECT_EQ(a.filter(QRegularExpression("^D\\|")).size(), 299);
    EXPECT_GT(a.filter(QRegularExpression("^S\\|")).size(), 300);
    for (int i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "row " << i;
}

// Each line's state is read through an index naming every column the read filters on, and each
// movement a finish writes holds the order's movements no more than once a transaction: an order of
// twice the lines costs the engine about twice the work (it took four times as much, and more).
TEST_F(OrdenGrande, FinishingTwiceTheLinesCostsTheEngineTwiceTheWork) {
    struct Caso {
        const char* como;
        std::function<void(const QString&)> finaliza;
    };
    const Caso casos[] = {
        {"Finalizar Orden", [this](const QString& ot) { ASSERT_TRUE(finaliza(ot)); }},
        {"the state dialog", [this](const QString& ot) { finalizaConElDialogo(ot); }},
    };
    int k = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        const QString chica = QStringLiteral("00040000000%1X").arg(k++), grande = QStringLiteral("00040000000%1X").arg(k++);
        ordenDe(chica, 200);
        ordenDe(grande, 400);
        const qint64 p1 = cuentaPasos([&] { c.finaliza(chica); });
        const qint64 p2 = cuentaPasos([&] { c.finaliza(grande); });
        EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {grande}).toInt(), 1);
        EXPECT_LT(double(p2) / double(p1), 2.5) << p1 << " steps for 200 lines, " << p2 << " for 400";
    }
}

} // namespace ordengrande
} // namespace ordenestest
