// The statement runner on SQL Server through FreeTDS, against the TDS test peer on loopback: a link
// the driver drops (while idle, or in the middle of a statement) is re-opened and the statement
// repeated once, stored once; a wrong password is a login failure; the port given in the
// connection dialog, or written after the server, reaches the server.
#include "TdsFixture.h"
#include "data/ModScript.h"
#include "data/Sesion.h"
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kTablaT = QStringLiteral("CREATE TABLE T (A INT, B NVARCHAR(20));");

class EnlaceTds : public datatest::TdsFixture {
protected:
    EnlaceTds() : TdsFixture(kTablaT) {}
    bool ejecutaSql(const QString& sql) {
        QString s = sql;
        long n = 0;
        return db().EjecutaConsultaSQL(s, n);
    }
    qint64 filas(int a) {
        auto cn = std::make_shared<ado::Connection>();
        cn->Open(
            ado::Connection::BuildConnectionString("SQLOLEDB", "127.0.0.1", "EMPRESA", "EMPRESA", "EMPRESA", peer.port()));
        return cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T WHERE A = ?"), QVariantList{a})
            ->Fields()[0]
            .Value()
            .toLongLong();
    }
    int logins() const { return int(peer.log().count(QStringLiteral("LOGIN7"))); }
};

TEST_F(EnlaceTds, EnlaceCortadoSeReabreYLaSentenciaSeRepiteUnaVez) {
    abreEnPeer(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(db().gOpenFlag);
    const int antes = logins();

    // Dropped while idle: the next statement fails once, the link is re-opened, the statement runs.
    ASSERT_TRUE(ejecutaSql(QStringLiteral("EXEC fake_drop_after")));
    QThread::msleep(400);
    EXPECT_TRUE(ejecutaSql(QStringLiteral("INSERT INTO T (A, B) VALUES (1, 'inactivo')")));
    EXPECT_EQ(db().gCnn->Errors().Count(), 0);
    EXPECT_EQ(filas(1), 1);

    // Lost in the middle of the statement: re-opened, repeated once, stored once.
    EXPECT_TRUE(ejecutaSql(QStringLiteral("INSERT INTO T (A, B) VALUES (2, 'a medias') /* fake_drop_once */")));
    EXPECT_EQ(filas(2), 1);
    EXPECT_EQ(logins() - antes, 2 + 2) << "two re-opens besides the two counting connections";
    EXPECT_TRUE(dlg->questions().isEmpty()) << "no question to the operator";
}

TEST_F(EnlaceTds, EnlaceCortadoDentroDeUnaTransaccionNoSeRepiteFueraDeElla) {
    abreEnPeer(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(db().gOpenFlag);
    // The link drops while the batch runs inside its transaction: the batch fails and is not
    // repeated on a new link, where it would run (and be stored) outside any transaction.
    bool fallo = false;
    long nativo = 0;
    EXPECT_FALSE(
        ModGlobal::GActualizarDatoScript({QStringLiteral("INSERT INTO T (A, B) VALUES (5, 'lote') /* fake_drop_once */")},
                                         fallo, nativo, false, false, nullptr, nullptr, false));
    EXPECT_TRUE(fallo);
    EXPECT_EQ(nativo, ado::native::LinkLost);
    EXPECT_EQ(filas(5), 0);
    EXPECT_EQ(db().gCnn->TransactionLevel(), 0);
    // The next statement re-opens the link and runs.
    EXPECT_TRUE(ejecutaSql(QStringLiteral("INSERT INTO T (A, B) VALUES (6, 'despues')")));
    EXPECT_EQ(filas(6), 1);
}

// Dates go into statements day first: the company's and the statistics' sessions are made
// day-first when they open, and again when a lost link is opened anew.
TEST_F(EnlaceTds, CadaSesionLeeLasFechasConElDiaPrimero) {
    auto dmy = [](const testsupport::TdsPeer& p) { return int(p.log().count(QStringLiteral("SET DATEFORMAT dmy"))); };
    auto sesiones = [](const testsupport::TdsPeer& p) { return int(p.log().count(QStringLiteral("LOGIN7"))); };
    abreEnPeer(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(db().gOpenFlag);
    EXPECT_EQ(dmy(peer), sesiones(peer));

    // a re-opened link
    ASSERT_TRUE(ejecutaSql(QStringLiteral("EXEC fake_drop_after")));
    QThread::msleep(400);
    const int antes = sesiones(peer);
    EXPECT_TRUE(ejecutaSql(QStringLiteral("INSERT INTO T (A, B) VALUES (7, '05/03/2026')")));
    EXPECT_EQ(sesiones(peer), antes + 1);
    EXPECT_EQ(dmy(peer), sesiones(peer));

    // the statistics database, on a server of its own here
    testsupport::TdsPeer::Options o = testsupport::opcionesEmpresa(kTablaT);
    o.database = QStringLiteral("QZ_ESTADISTICAS");
    testsupport::TdsPeer estadisticas(o);
    ASSERT_TRUE(estadisticas.start()) << estadisticas.why().toStdString();
    auto& e = data::gBaseEstadisticas();
    e.gServidor = QStringLiteral("127.0.0.1");
    e.gPuerto = estadisticas.port();
    e.gDBName = QStringLiteral("QZ_ESTADISTICAS");
    e.gUsuario = o.user;
    e.gUserPassWord = o.password;
    e.gCnn->setConnectionTimeout(5);
    e.OpenServerADODB(false, ado::adUseClient, QString(), false, false);
    ASSERT_TRUE(e.gOpenFlag);
    EXPECT_EQ(sesiones(estadisticas), 1);
    EXPECT_EQ(dmy(estadisticas), 1);
    e.CierraConexion();
}

TEST_F(EnlaceTds, ClaveEquivocadaEsUnFalloDeLogin) {
    dlg->queueAnswer(base::vb::No);
    abreEnPeer(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("equivocada"));
    EXPECT_FALSE(db().gOpenFlag);
    ASSERT_EQ(dlg->questions().size(), 1);
    const QString texto = dlg->questions()[0].prompt;
    EXPECT_TRUE(texto.contains(QStringLiteral("Codigo Nativo: 18456"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("equivocada")));
    for (const ado::Error& e : db().gCnn->Errors().all()) EXPECT_NE(e.NativeError, ado::native::LinkLost);
}

TEST_F(EnlaceTds, ElPuertoLlegaAlServidor) {
    // Written after the server, in the forms a start parameter or a registered connection allows.
    for (const QString& servidor :
         {QStringLiteral("127.0.0.1:") + peer.port(), QStringLiteral("127.0.0.1,") + peer.port()}) {
        abreEnPeer(servidor, QString());
        EXPECT_TRUE(db().gOpenFlag) << servidor.toStdString();
        db().gCnn->Close();
    }
    // The connection dialog's port box, also after a failed try (the box keeps what was typed).
    int veces = 0;
    QStringList vistos;
    data::DB_Dll::setDialogoAcceso([&](data::DatosDialogoAcceso& d) {
        vistos << d.TxtPuerto;
        d.TxtServidor = QStringLiteral("127.0.0.1");
        d.TxtDbName = ++veces == 1 ? QStringLiteral("OTRA") : QStringLiteral("EMPRESA"); // OTRA: unknown to the peer
        if (veces == 1) d.TxtPuerto = peer.port();
        d.Aceptar = true;
    });
    dlg->queueAnswer(base::vb::Yes);
    data::sesion().LoginEsNombreBase = true;
    auto& b = db();
    b.gPuerto.clear();
    b.gCnn->setConnectionTimeout(5);
    b.OpenServerADODB(true, ado::adUseClient, QString(), false, true);
    EXPECT_TRUE(b.gOpenFlag);
    EXPECT_EQ(vistos, (QStringList{QString(), peer.port()}));
    EXPECT_TRUE(ejecutaSql(QStringLiteral("INSERT INTO T (A, B) VALUES (3, 'puerto')")));
}

} // namespace
