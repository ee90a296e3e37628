// When the state movements were recorded (FechaHora_Grabacion): every movement one operation writes
// carries the one time read from the server's clock at its own precision, told apart by its number;
// a movement another program records later in the same second comes after them, and no stamp is
// pushed past the server's clock by movements recorded before.
#include "OrdenesFixture.h"

#include "base/Clock.h"
#include "platform/ado/Transaction.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmStatusChange.h"

#include <QPlainTextEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace ordenestest {
namespace estampa {

const QString OT = QStringLiteral("000200000090X");

class EstampaMovimientos : public OrdenesFixture {
protected:
    // Each movement of the order: "number|task|state|recorded", in the order they were written.
    QStringList movimientos() {
        QStringList r;
        const QString t = valor("SELECT group_concat(NROMOV || '|' || trim(IDTAREA) || '|' || trim(IDESTADO) || '|' || "
                                "FechaHora_Grabacion, ',') FROM (SELECT * FROM V_MV_STATUS WHERE IDCOMPROBANTE = ? "
                                "ORDER BY NROMOV)",
                                {OT})
                              .toString();
        return t.isEmpty() ? r : t.split(QLatin1Char(','));
    }
    QStringList estampas() {
        QStringList r;
        for (const QString& m : movimientos()) r << m.section(QLatin1Char('|'), 3);
        return r;
    }
    static QSet<QString> distintas(const QStringList& l) { return QSet<QString>(l.begin(), l.end()); }
    void cincoLineas() {
        orden(OT);
        for (const char* t : {"   1", "   2", "   3", "   4", "   5"}) tarea(OT, t, 30);
    }
};

// The whole order finished at 09:00:00.250: its six movements (one per line, the order's) share that
// time, numbered in the order written. Another program records line 3's state at 09:00:00.750:
// that is line 3's current state, and the order's and the other lines' stay finished.
TEST_F(EstampaMovimientos, UnaOrdenDeCincoLineasYOtroProgramaEnElMismoSegundo) {
    cincoLineas();
    base::Clock::setServerNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0, 250)));
    QString tc = "OT", ot = OT, comp = "0", mensaje, tarea, id, fin;
    ASSERT_TRUE(ABM_Varios::OtFinalizaTareas(tc, ot, comp, mensaje, tarea, id, fin, false)) << mensaje.toStdString();
    const QStringList m = movimientos();
    ASSERT_EQ(m.size(), 6) << m.join(' ').toStdString();
    EXPECT_EQ(m.last().section('|', 1, 2), "|5") << "the order's movement is written last";
    EXPECT_EQ(distintas(estampas()), QSet<QString>{"2026-12-14 09:00:00.250"}) << m.join(' ').toStdString();

    sqlite("INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, USUARIO, "
           "SECUENCIA, FechaHora_Grabacion) VALUES (1, '   2', 'OT', ?, '   3', '   4', '2026-12-14 09:00:00', 'OTRO', 1, "
           "'2026-12-14 09:00:00.750')",
           {OT});
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, "3", 0).trimmed(), "4");
    for (const char* t : {"1", "2", "4", "5"}) EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, t, 0).trimmed(), "5") << t;
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, QString(), 0).trimmed(), "5");
}

// Movements of one operation that share their time are told apart by their numbers: the last one
// written is the current one, whatever the date typed for each.
TEST_F(EstampaMovimientos, DentroDeUnaOperacionDecideElNumero) {
    orden(OT);
    tarea(OT, "   1", 30);
    {
        ado::Transaction tx(data::gBaseDatos().Conexion());
        for (const auto& [estado, fecha] : {std::pair{"3", "15/12/26 10:00"}, std::pair{"4", "13/12/26 08:00"}}) {
            double nro = 0;
            QString obs, f = QString::fromLatin1(fecha);
            ASSERT_TRUE(ABM_Varios::GrabarMovimientoEstado(nro, OT, "   1", QString::fromLatin1(estado), QString(), obs,
                                                           "OT", 1, f));
        }
        tx.commit();
    }
    EXPECT_EQ(estampas(), (QStringList{"2026-12-14 10:30:00", "2026-12-14 10:30:00"}));
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, "1", 0).trimmed(), "4");
}

// A movement recorded while the server's clock was an hour ahead does not push later ones ahead:
// each operation takes the server's clock as it is; the state dialog's change and the finishing it
// causes are one operation, one time.
TEST_F(EstampaMovimientos, NingunaEstampaPasaElRelojDelServidor) {
    cincoLineas();
    sqlite("INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, USUARIO, "
           "SECUENCIA, FechaHora_Grabacion) VALUES (1, '   9', 'OT', ?, '', '   3', '2026-12-14 10:00:00', 'ADMIN', 1, "
           "'2026-12-14 10:00:00')",
           {OT});
    base::Clock::setServerNow(QDateTime(QDate(2026, 12, 14), QTime(9, 15, 0, 500)));
    FrmStatusChange f;
    f.pOT = OT;
    f.show();
    f.txtIdStatus->setText("5");
    f.txtDetalle->setPlainText("Trabajo terminado");
    f.cmdGuardar_Click();
    ASSERT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT}).toInt(), 1);
    QStringList nuevas = estampas();
    ASSERT_EQ(nuevas.takeFirst(), "2026-12-14 10:00:00");
    ASSERT_GE(nuevas.size(), 2) << movimientos().join(' ').toStdString();
    EXPECT_EQ(distintas(nuevas), QSet<QString>{"2026-12-14 09:15:00.500"}) << movimientos().join(' ').toStdString();
}

} // namespace estampa
} // namespace ordenestest
