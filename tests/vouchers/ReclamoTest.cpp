// Numbers claimed by several processes at once, and the numbering cases of the demo database.
#include "VouchersFixture.h"

#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "data/Configuracion.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "tools/demodb/DemoGenerator.h"
#include "vouchers/ModNumeracion.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

using namespace vouchers;
using namespace voucherstest;

// The worker a claiming process runs: claims work-order numbers one after the other, each in its
// own transaction that also stores the order, holding the transaction a moment so that the other
// process has to wait for it. Runs only when started by the test below.
TEST(ReclamoConcurrente, Proceso) {
    // The variables below are how the parent test hands over the folder and the count. In an
    // ordinary run the folder variable is unset, so the test skips instead of claiming numbers.
    const QString carpeta = qEnvironmentVariable("AGENDA_RECLAMA_CARPETA");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "runs as a child process of Reclamo.DosProcesosObtienenNumerosDistintosYConsecutivos";
    base::setDataDirForTests(carpeta);
    const QString archivo = QStringLiteral("EMPRESA");
    // Scripted dialogs go in before the database is opened, so a question asked while opening is
    // recorded and can be shown as the reason for the failure.
    auto& preguntas = testsupport::ScriptedDialogsFixture::installScripted();
    ASSERT_TRUE(voucherstest::abreArchivo(archivo))
        << (preguntas.questions().isEmpty() ? std::string("?") : preguntas.questions()[0].prompt.toStdString());
    const int cantidad = qEnvironmentVariableIntValue("AGENDA_RECLAMA_CANT");
    auto& db = data::gBaseDatos();
    for (int i = 0; i < cantidad; ++i) {
        QString suc, num, letra, mensaje;
        // The transaction opens before the claim and is committed after the insert, so the number
        // and the order that uses it are kept or dropped together. An ASSERT that fails in between
        // returns without the commit.
        ado::Transaction tx(db.gCnn);
        ASSERT_TRUE(ReclamaNroComprobante("OT", suc, num, letra, mensaje)) << mensaje.toStdString();
        // The pause sits between claim and insert, where a second process could be given the same
        // number if it did not have to wait.
        QThread::msleep(15);
        // The voucher id is branch, number and letter joined: 0001, 00000002 and X give
        // 000100000002X.
        ASSERT_TRUE(db.EjecutaConsultaSQL(
            QStringLiteral(
                "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, NOMBRE) VALUES ('OT', ?, 0, ?, ?, ?, ?)"),
            QVariantList{suc + num + letra, suc, num, letra,
                         QStringLiteral("PROCESO %1").arg(QCoreApplication::applicationPid())}));
        tx.commit();
        // Printed after the commit, so a reported number is a stored one. The parent picks these
        // lines out by their NRO prefix.
        std::cout << "NRO " << (suc + num + letra).toStdString() << std::endl;
    }
    data::resetBasesDeDatos();
}

class Reclamo : public VouchersFixture {};

TEST_F(Reclamo, DosProcesosObtienenNumerosDistintosYConsecutivos) {
    // The children are separate processes, so the database has to be a file they can open by
    // folder and name.
    abre(schema::TestDatabases::Storage::DataFolder);
    const QString archivo = QDir(base::dataDir()).filePath(QStringLiteral("EMPRESA.db"));
    ASSERT_TRUE(QFileInfo::exists(archivo));
    libro({.codigo = "OT", .ultimo = 1}); // lags: order 00000001 is stored already
    // The parent resets its own connection before the children start on the same file; the last
    // check reads through the fixture instead.
    data::resetBasesDeDatos();

    constexpr int kCantidad = 6;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("AGENDA_RECLAMA_CARPETA", base::dataDir());
    env.insert("AGENDA_RECLAMA_CANT", QString::number(kCantidad));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess a, b;
    // Both processes start before either is waited for; starting and waiting in one loop would run
    // them in turn and nothing would compete.
    for (QProcess* p : {&a, &b}) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same executable. The filter limits it to the worker, otherwise it
        // would run this test too and start more children.
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ReclamoConcurrente.Proceso"});
    }
    QStringList numeros;
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        QStringList propios;
        // The output also holds the test framework's own lines, so just the NRO lines count, with
        // the prefix and any line ending cut off.
        for (const QString& l : out.split('\n'))
            if (l.startsWith("NRO ")) propios << l.mid(4).trimmed();
        EXPECT_EQ(propios.size(), kCantidad) << out.toStdString();
        numeros += propios;
    }
    // Which process gets which number varies from run to run, so the merged list is sorted. The
    // numbers have a fixed width, so text order is numeric order.
    numeros.sort();
    QStringList esperados;
    // Number 1 is taken, so twelve claims must give 2 to 13 without a gap: 000100000002X up to
    // 000100000013X.
    for (int i = 0; i < 2 * kCantidad; ++i) esperados << QStringLiteral("0001%1X").arg(i + 2, 8, 10, QLatin1Char('0'));
    EXPECT_EQ(numeros, esperados);
    // A claim leaves the book one past the number it gave out: the last claimed is 13 and the book
    // holds 14.
    EXPECT_EQ(dbs->scalar(dbs->company(), "SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT'").toInt(),
              2 * kCantidad + 2);
}

// Numbering on the demo database: the demo's books hold the last number used, so each lags one
// behind the stored vouchers; the cases below are laid on top of it.
TEST(NumeracionDemo, TablaDeCasos) {
    QTemporaryDir dir;
    base::setDataDirForTests(dir.path());
    auto& scripted = testsupport::ScriptedDialogsFixture::installScripted();
    // The demo is generated into the data folder set above, so it can be opened by name. The fixed
    // date keeps the data independent of the day of the run.
    demodb::Options o;
    o.outDir = dir.path();
    o.name = QStringLiteral("DEMO");
    o.tasks = 60;
    o.today = QDate(2026, 3, 5);
    const demodb::Result r = demodb::Generate(o);
    ASSERT_TRUE(voucherstest::abreArchivo(o.name));
    auto& db = data::gBaseDatos();
    auto ejecuta = [&](const QString& sql) { ASSERT_TRUE(db.EjecutaConsultaSQL(sql)) << sql.toStdString(); };
    // A used-up book, a range whose next number is its last, a lagging book.
    ejecuta(
        "INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, LETRAS, X_SUC_DEFAULT, X_NRO_DESDE, X_NRO_HASTA, "
        "X_ULTIMO_NRO) VALUES ('GF', 1, 'GASTOS', 'VENTAS', 'X', '0001', 1, 50, 51)");
    // The book stands at 500 and the range ends at 500, so one number is still available. In GF
    // the book stands at 51 and the range ends at 50, so none is.
    ejecuta(
        "INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, LETRAS, X_SUC_DEFAULT, X_NRO_DESDE, X_NRO_HASTA, "
        "X_ULTIMO_NRO) VALUES ('TK', 1, 'TICKET', 'VENTAS', 'X', '0002', 1, 500, 500)");
    ejecuta("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 1 WHERE CODIGO = 'PR'");

    // Characters 5 to 12 of the id are the number and character 13 is the letter. The number is
    // padded with zeros, so the text maximum is also the numeric one.
    auto maximo = [&](const QString& tc, const QString& letra) {
        ado::RecordsetPtr rs;
        db.AbrirRecordset(
            "SELECT MAX(SUBSTRING(IDCOMPROBANTE,5,8)) AS M FROM V_MV_CPTE WHERE TC = ? AND SUBSTRING(IDCOMPROBANTE,13,1) = ?",
            {tc, letra}, rs);
        const int m = rs->Fields().Item("M").Value().toString().toInt();
        db.CierraRecordset(rs);
        return m;
    };
    struct Caso {
        const char* tc;
        const char* letra;
        const char* que;
    };
    const Caso casos[] = {{"OT", "X", "orden de trabajo"},
                          {"FC", "A", "factura A"},
                          {"FC", "B", "factura B"},
                          {"NP", "X", "nota de pedido"},
                          {"RM", "R", "remito"},
                          {"PR", "X", "presupuesto (libro atrasado)"},
                          {"TK", "X", "ticket (siguiente = último)"},
                          {"GF", "X", "gasto (libro agotado)"}};
    std::cout << "\n  tipo letra suc   libro      propuesto  reclamado  caso\n";
    for (const Caso& c : casos) {
        // The number of questions is checked per case, so those of the previous case must go.
        scripted.clear();
        const QString tc = QString::fromLatin1(c.tc);
        // The branch is given, so the user's own letter does not replace the one asked for.
        QString suc = tc == "TK" ? QString() : QStringLiteral("0001"), num, letra = QString::fromLatin1(c.letra), t = tc;
        bool modifica = false;
        // What the book alone says, then the proposal and the number claimed in a transaction.
        QString s0 = QStringLiteral("*0001"), n0, l0 = letra, h0;
        // TK is asked for without a branch, here and in the proposal, so 0002 has to come from its
        // book.
        if (tc == "TK") s0.clear();
        Obtener_Nro_Comprobante_Contable(tc, s0, n0, l0, modifica, QString(), QString(), h0);
        Obtener_Nro_Comprobante(t, suc, num, letra, modifica, true);
        // The claim takes the branch the proposal left, but starts again from the letter of the
        // case, since the earlier calls work on their own copies.
        QString rs = suc, rn, rl = QString::fromLatin1(c.letra), mensaje;
        bool ok = false;
        {
            ado::Transaction tx(db.gCnn); // rolled back: the table only shows what would be claimed
            ok = ReclamaNroComprobante(tc, rs, rn, rl, mensaje);
        }
        std::cout << "  " << c.tc << std::string(5 - qstrlen(c.tc), ' ') << rl.toStdString() << "     "
                  << (suc.isEmpty() ? std::string("----") : suc.toStdString()) << "  "
                  << (n0.isEmpty() ? std::string("--------") : n0.toStdString()) << "   "
                  << (num.isEmpty() ? std::string("--------") : num.toStdString()) << "   "
                  << (ok ? rn.toStdString() : std::string("agotado ")) << "   " << c.que << "\n";
        const QString t2 = tc;
        if (t2 == "GF") {
            // The claim reports the used-up book through its message and asks nothing, so the
            // count stays at the two questions from the calls before it.
            EXPECT_FALSE(ok);
            EXPECT_TRUE(mensaje.startsWith("Todos los talonarios del comprobante GF"));
            EXPECT_EQ(scripted.questions().size(), 2) << "the book alone and the proposal";
        } else if (t2 == "TK") {
            EXPECT_TRUE(ok) << mensaje.toStdString();
            EXPECT_EQ(rs + rn, "000200000500");
        } else {
            // The proposal and the claim must both give the highest stored number plus one,
            // whatever the book says; PR, set back to 1 above, depends on this.
            const int siguiente = maximo(tc, QString::fromLatin1(c.letra)) + 1;
            EXPECT_EQ(rn.toInt(), siguiente) << c.tc << " " << c.letra;
            EXPECT_EQ(num.toInt(), siguiente) << c.tc << " " << c.letra;
            EXPECT_EQ(rl, QString::fromLatin1(c.letra));
        }
    }
    std::cout << std::endl;
    data::resetBasesDeDatos();
    // The data folder is a process-wide setting and the temporary directory is deleted on return,
    // so later tests must not inherit it.
    base::setDataDirForTests(QString());
}
