// A batch of statements sent as one text through the data layer, as the batch runner sends it:
// a failing statement in the middle is recorded in the error collection and the statements
// after it still run; the transaction stays open until the separate commit or rollback. The
// statements of a batch that differ only in their values share one translation, so a failure
// of one of them must leave its twins alone.
#include "BaseFixture.h"
#include "data/ModScript.h"
#include "data/SqlTexto.h"
#include "platform/ado/sqlite/Extensions.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include "platform/ado/sqlite/Translator.h"
#include "platform/ado/Transaction.h"
#include "platform/ado/Backend.h"
#include "support/Instantanea.h"
#include <gtest/gtest.h>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>

using datatest::BaseFixture;

namespace {

class LoteSentencias : public BaseFixture {
protected:
    static QString parte(int id, const QString& minutos) {
        return QStringLiteral("INSERT INTO V_MV_DIARIOS (IDDIARIO, TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, "
                              "DESCRIPCION, MINUTOS) VALUES (%1, 'OT', '000100000077X', '05/03/2026 10:00', "
                              "'1120100001', '   1', 'PARTE %1', %2)")
            .arg(id)
            .arg(minutos);
    }
    testsupport::Instantanea toma() {
        return testsupport::Instantanea::toma(dbs->company(), {"V_MV_DIARIOS", "V_MV_CPTETAREAS", "V_MV_CPTE", "AUX_ERR"});
    }
};

} // namespace

TEST_F(LoteSentencias, UnaSentenciaQueFallaEnMedioSeAnotaYLasDemasCorren) {
    struct Caso {
        const char* nombre;
        bool mismaForma; // the failing statement reads like its neighbours (one shared translation)
        bool confirma;
    };
    for (const Caso& k : {Caso{"misma forma, commit", true, true}, Caso{"misma forma, rollback", true, false},
                          Caso{"otra forma, commit", false, true}}) {
        SCOPED_TRACE(k.nombre);
        abre();
        const auto antes = toma();
        // 9001 twice: the second is a duplicate key; or a voucher number longer than its column
        const QString otra = QStringLiteral("INSERT INTO V_MV_DIARIOS (IDDIARIO, TC, IDCOMPROBANTE) "
                                            "VALUES (9003, 'OT', '00010000007700000X')");
        const QStringList sentencias = {parte(9001, QStringLiteral("30")),
                                        k.mismaForma ? parte(9001, QStringLiteral("45")) : otra,
                                        parte(9002, QStringLiteral("60")),
                                        QStringLiteral("UPDATE V_MV_DIARIOS SET OBSERVACIONES = 'LOTE' WHERE IDDIARIO = 9002")};
        const QString lote = ModGlobal::ArmaLote(sentencias);
        QString cuerpo = lote.mid(QStringLiteral("BEGIN TRANSACTION ").size() + 2);
        {
            ado::Transaction tx(db().gCnn);
            long filas = 0;
            EXPECT_FALSE(db().EjecutaConsultaSQL(cuerpo, filas));
            const ado::Errors& errores = db().gCnn->Errors();
            ASSERT_GT(errores.Count(), 0);
            if (k.mismaForma) EXPECT_EQ(errores.Item(0).NativeError, ado::native::DuplicateKey);
            EXPECT_TRUE(tx.active()) << "the batch leaves the transaction to its caller";
            EXPECT_EQ(db().gCnn->TransactionLevel(), 1);
            if (k.confirma) tx.commit();
            else tx.rollback();
        }
        const auto d = antes.cambiosHasta(toma());
        if (!k.confirma) {
            EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
        } else {
            EXPECT_EQ(d.tablas(), QStringList{QStringLiteral("V_MV_DIARIOS")}) << d.texto().toStdString();
            EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 2) << d.texto().toStdString();
            EXPECT_EQ(cuenta(QStringLiteral("V_MV_DIARIOS"), QStringLiteral("IDDIARIO = 9001 AND MINUTOS = 30")), 1);
            EXPECT_EQ(cuenta(QStringLiteral("V_MV_DIARIOS"), QStringLiteral("IDDIARIO = 9002 AND OBSERVACIONES = 'LOTE'")), 1);
            EXPECT_EQ(cuenta(QStringLiteral("V_MV_DIARIOS"), QStringLiteral("IDDIARIO = 9003")), 0);
        }
        EXPECT_EQ(db().gCnn->TransactionLevel(), 0);
        // the next case starts from the fixture's rows
        dbs->exec(dbs->company(), QStringLiteral("DELETE FROM V_MV_DIARIOS WHERE IDDIARIO > 9000"));
    }
}

TEST_F(LoteSentencias, UnLoteLargoDeSentenciasGemelasGuardaCadaFilaConSusValores) {
    abre();
    const auto antes = toma();
    QStringList sentencias;
    for (int i = 0; i < 500; ++i) sentencias << parte(10000 + i, QString::number(i % 240 + 15));
    bool fallo = true;
    long nativo = 99;
    const std::uint64_t leidos = ado::sqlite::charactersTokenized();
    EXPECT_TRUE(ModGlobal::GActualizarDatoScript(sentencias, fallo, nativo));
    EXPECT_FALSE(fallo);
    // The batch was translated statement by statement: the twins' shape once, not the whole text.
    EXPECT_LT(ado::sqlite::charactersTokenized() - leidos, std::uint64_t(2 * sentencias.first().size()));
    const auto d = antes.cambiosHasta(toma());
    EXPECT_EQ(d.tablas(), QStringList{QStringLiteral("V_MV_DIARIOS")});
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 500);
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_DIARIOS"), QStringLiteral("IDDIARIO >= 10000 AND MINUTOS = (IDDIARIO - 10000) % 240 + 15 "
                                                                    "AND DESCRIPCION = 'PARTE ' || IDDIARIO")),
              500);
    // The twins ran as one prepared statement with their values bound, not as 500 statements.
    sqlite3* h = ado::sqlite::nativeHandle(*db().gCnn);
    ASSERT_NE(h, nullptr);
    int inserciones = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st)) {
        const QString sql = QString::fromUtf8(sqlite3_sql(st));
        if (sql.contains(QLatin1String("INSERT"), Qt::CaseInsensitive) && sql.contains(QLatin1String("MV_DIARIOS"), Qt::CaseInsensitive)) {
            ++inserciones;
            EXPECT_FALSE(sql.contains(QLatin1String("PARTE"))) << sql.toStdString();
        }
    }
    EXPECT_EQ(inserciones, 1);
}

// A batch goes to the engine as its statements: each is taken with its own values, and the text of
// the whole batch is never made to be split again.
TEST_F(LoteSentencias, ElLoteLlegaAlMotorSentenciaPorSentencia) {
    abre();
    QStringList sentencias;
    for (int i = 0; i < 200; ++i) sentencias << parte(20000 + i, QString::number(i % 240 + 15));
    qsizetype masLarga = 0;
    for (const QString& s : sentencias) masLarga = std::max(masLarga, s.size());
    bool fallo = true;
    long nativo = 99;
    ado::sqlite::takeLongestTextParameterized();
    EXPECT_TRUE(ModGlobal::GActualizarDatoScript(sentencias, fallo, nativo));
    EXPECT_LE(ado::sqlite::takeLongestTextParameterized(), masLarga);
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_DIARIOS"), QStringLiteral("IDDIARIO >= 20000 AND DESCRIPCION = 'PARTE ' || IDDIARIO "
                                                                    "AND MINUTOS = (IDDIARIO - 20000) % 240 + 15")),
              200);
}

// Handed over as a list, a batch still runs as its text would: a guard left open on one line takes
// the statement on the next, a failed statement is recorded and the rest run; the list and the text
// leave the same rows.
TEST_F(LoteSentencias, ComoListaCorreComoSuTexto) {
    const QStringList sentencias = {
        parte(9102, QStringLiteral("60")),
        parte(9102, QStringLiteral("45")), // duplicate key: recorded, the rest runs
        QStringLiteral("IF NOT EXISTS (SELECT 1 FROM V_MV_DIARIOS WHERE IDDIARIO = 9101)"),
        parte(9101, QStringLiteral("30")),
        QStringLiteral("IF EXISTS (SELECT 1 FROM V_MV_DIARIOS WHERE IDDIARIO = 9101)"),
        QStringLiteral("UPDATE V_MV_DIARIOS SET OBSERVACIONES = 'YA ESTABA' WHERE IDDIARIO = 9101"),
    };
    struct Salida {
        testsupport::Instantanea tablas;
        long nativo = 0;
        int errores = 0;
        int guardada = 0; // 9101 inserted by its guard and marked by the next one
        int primera = 0; // 9102 as its first statement wrote it
    };
    auto corre = [&](bool comoLista) {
        abre();
        Salida s;
        {
            ado::Transaction tx(db().gCnn);
            long n = 0;
            bool ok;
            if (comoLista) {
                ok = db().EjecutaLote(sentencias, n);
                EXPECT_EQ(db().gCnn->TransactionLevel(), 1);
            } else {
                QString texto = ado::Backend::joinBatch(sentencias);
                ok = db().EjecutaConsultaSQL(texto, n);
            }
            EXPECT_FALSE(ok);
            s.errores = db().gCnn->Errors().Count();
            if (s.errores) s.nativo = db().gCnn->Errors().Item(0).NativeError;
            tx.commit();
        }
        s.tablas = toma();
        s.guardada = cuenta(QStringLiteral("V_MV_DIARIOS"), QStringLiteral("IDDIARIO = 9101 AND OBSERVACIONES = 'YA ESTABA'"));
        s.primera = cuenta(QStringLiteral("V_MV_DIARIOS"), QStringLiteral("IDDIARIO = 9102 AND MINUTOS = 60"));
        dbs->exec(dbs->company(), QStringLiteral("DELETE FROM V_MV_DIARIOS WHERE IDDIARIO > 9100"));
        return s;
    };
    const auto antes = toma();
    const Salida texto = corre(false);
    const Salida lista = corre(true);
    EXPECT_EQ(lista.nativo, ado::native::DuplicateKey);
    EXPECT_EQ(lista.nativo, texto.nativo);
    EXPECT_EQ(lista.errores, texto.errores);
    for (const Salida* s : {&texto, &lista}) {
        EXPECT_EQ(s->guardada, 1);
        EXPECT_EQ(s->primera, 1);
        const auto hechos = antes.cambiosHasta(s->tablas);
        EXPECT_EQ(hechos.tablas(), QStringList{QStringLiteral("V_MV_DIARIOS")}) << hechos.texto().toStdString();
        EXPECT_EQ(hechos.insertadas(QStringLiteral("V_MV_DIARIOS")), 2) << hechos.texto().toStdString();
        EXPECT_EQ(hechos.cambiadas(QStringLiteral("V_MV_DIARIOS")) + hechos.borradas(QStringLiteral("V_MV_DIARIOS")), 0);
    }
}

// A text without an administrator's mark goes to the engine as it is: a long batch is neither walked
// word by word nor copied on its way.
TEST(MarcasAdmin, UnTextoSinMarcaPasaSinCopiarse) {
    using namespace data::sqltexto;
    QString lote;
    for (int i = 0; i < 200; ++i) lote += QStringLiteral("\rINSERT INTO T (A, B) VALUES (%1, '@ADMIN x')").arg(i);
    const QString sale = QuitaMarcasAdmin(lote);
    EXPECT_EQ(sale, lote);
    EXPECT_EQ(sale.constData(), lote.constData()) << "a text without marks was rewritten";
    EXPECT_FALSE(TieneMarcaAdmin(lote));
    // with a mark, it goes; in a literal, it stays
    const QString marcada = QStringLiteral("SELECT * FROM @admin_MA_CUENTAS WHERE X = '@ADMIN_Y'");
    EXPECT_TRUE(TieneMarcaAdmin(marcada));
    EXPECT_EQ(QuitaMarcasAdmin(marcada), QStringLiteral("SELECT * FROM MA_CUENTAS WHERE X = '@ADMIN_Y'"));
}

// A long batch of statements that read alike: its shape is read from the first, translated once and
// prepared once, and every row keeps its own values: texts bound from the statement's own room
// (short, long, beyond the room's first block, outside ASCII, with a quote) and day-first dates
// stored as ISO.
TEST_F(LoteSentencias, MilGemelasSeTraducenYPreparanUnaVezYCadaFilaGuardaSusValores) {
    abre();
    auto* motor = dynamic_cast<ado::sqlite::SqliteBackend*>(db().gCnn->backend());
    ASSERT_NE(motor, nullptr);
    const auto antes = toma();
    // observations of several lengths in one statement with its description: the room's first block
    // is 1 KB and texts over 4,096 characters take a copy of their own
    auto observacion = [](int i) {
        switch (i % 6) {
        case 0: return QStringLiteral("CORTA %1").arg(i);
        case 1: return QStringLiteral("AÑO Ñandú %1").arg(i);
        case 2: return QString(1500, QLatin1Char('a' + i % 26));
        case 3: return QString(5000, QLatin1Char('A' + i % 26));
        case 4: return QStringLiteral("MANTENIMIENTO DE CALDERA Ñ %1 O'HIGGINS").arg(i);
        default: return QStringLiteral("D'ARTAGNAN %1").arg(i);
        }
    };
    auto literal = [](QString t) { return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    QStringList sentencias;
    for (int i = 0; i < 1000; ++i)
        sentencias << QStringLiteral("INSERT INTO V_MV_DIARIOS (IDDIARIO, TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, "
                                     "DESCRIPCION, OBSERVACIONES, MINUTOS) VALUES (%1, 'OT', '000100000077X', "
                                     "'%2/03/2026 10:%3', '1120100001', '   1', %4, %5, %6)")
                          .arg(40000 + i)
                          .arg(i % 28 + 1)
                          .arg(i % 60, 2, 10, QLatin1Char('0'))
                          .arg(literal(QStringLiteral("PARTE %1").arg(i)), literal(observacion(i)))
                          .arg(i % 240 + 15);
    const quint64 preparadas = motor->statementsPrepared();
    const std::uint64_t traducciones = ado::sqlite::translationsRequested();
    const std::uint64_t leidas = ado::sqlite::statementsReadWordByWord();
    bool fallo = true;
    long nativo = 99;
    EXPECT_TRUE(ModGlobal::GActualizarDatoScript(sentencias, fallo, nativo));
    EXPECT_FALSE(fallo);
    EXPECT_EQ(ado::sqlite::translationsRequested() - traducciones, 1u) << "the shape is translated once for the batch";
    EXPECT_EQ(ado::sqlite::statementsReadWordByWord() - leidas, 1u) << "the twins are read against the first one's shape";
    EXPECT_LE(motor->statementsPrepared() - preparadas, 1u) << "the twins run as one prepared statement";

    const auto d = antes.cambiosHasta(toma());
    EXPECT_EQ(d.tablas(), QStringList{QStringLiteral("V_MV_DIARIOS")});
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 1000);
    sqlite3* h = ado::sqlite::nativeHandle(*db().gCnn);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT IDDIARIO, FECHA, DESCRIPCION, OBSERVACIONES, MINUTOS FROM V_MV_DIARIOS "
                                    "WHERE IDDIARIO >= 40000 ORDER BY IDDIARIO", -1, &st, nullptr), SQLITE_OK);
    int filas = 0, malas = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int i = sqlite3_column_int(st, 0) - 40000;
        auto texto = [&](int c) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        };
        const QString fecha = QStringLiteral("2026-03-%1 10:%2:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        const bool bien = texto(1) == fecha && texto(2) == QStringLiteral("PARTE %1").arg(i) && texto(3) == observacion(i) &&
                          sqlite3_column_int(st, 4) == i % 240 + 15;
        if (!bien && ++malas <= 3)
            ADD_FAILURE() << "row " << i << ": " << texto(1).toStdString() << " | " << texto(2).toStdString() << " | "
                          << texto(3).left(40).toStdString();
        ++filas;
    }
    sqlite3_finalize(st);
    EXPECT_EQ(filas, 1000);
    EXPECT_EQ(malas, 0);
}

// A batch whose statements change shape from one to the next (a date-like or number-like text where
// the one before had a plain text, a fraction where it had a whole number, a keyword where it had a
// value) stores the very rows the same statements store sent one by one.
TEST_F(LoteSentencias, FormasQueCambianEntreGemelasGuardanLoMismoQueUnaPorUna) {
    abre();
    auto fila = [](int id, const char* descripcion, const char* observaciones, const char* minutos) {
        return QStringLiteral("INSERT INTO V_MV_DIARIOS (IDDIARIO, TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, "
                              "DESCRIPCION, OBSERVACIONES, MINUTOS) VALUES (%1, 'OT', '000100000077X', "
                              "'05/03/2026 10:00', '1120100001', '   1', %2, %3, %4)")
            .arg(id)
            .arg(QString::fromUtf8(descripcion), QString::fromUtf8(observaciones), QString::fromUtf8(minutos));
    };
    const QStringList sentencias = {
        fila(50000, "'PARTE'", "'obs'", "30"),
        fila(50001, "'OTRA PARTE'", "'más obs'", "45"),
        fila(50002, "'05/03/2026'", "'obs'", "30"),
        fila(50003, "'12'", "'obs'", "30"),
        fila(50004, "'PARTE'", "'obs'", "30.5"),
        fila(50005, "'PARTE'", "'obs'", "1e2"),
        fila(50006, "N'ÑANDÚ'", "'D''ARTAGNAN'", "30"),
        fila(50007, "'PARTE'", "NULL", "30"),
        fila(50008, "'2026-03-05T10:00:00'", "'¿qué?'", "30"),
        fila(50009, "' 7 '", "'-- no es comentario'", "0"),
        fila(50010, "'PARTE'", "'obs'", "31"),
    };
    const auto antes = toma();
    // the rows each way, without the row number the table gives them
    auto filas = [&] {
        QStringList l = antes.cambiosHasta(toma()).texto().split(QLatin1Char('\n'));
        for (QString& x : l) x.remove(QRegularExpression(QStringLiteral("^V_MV_DIARIOS \\+ ID=\\d+\\|")));
        l.sort();
        return l.join(QLatin1Char('\n')).toStdString();
    };
    bool fallo = true;
    long nativo = 99;
    ASSERT_TRUE(ModGlobal::GActualizarDatoScript(sentencias, fallo, nativo));
    const std::string enLote = filas();
    ASSERT_TRUE(db().EjecutaConsultaSQL(QStringLiteral("DELETE FROM V_MV_DIARIOS WHERE IDDIARIO >= 50000")));
    ASSERT_TRUE(antes.cambiosHasta(toma()).ninguno());
    for (const QString& s : sentencias) ASSERT_TRUE(db().EjecutaConsultaSQL(s)) << s.toStdString();
    EXPECT_EQ(enLote, filas());
    EXPECT_EQ(std::count(enLote.begin(), enLote.end(), '\n') + 1, sentencias.size());
    EXPECT_EQ(enLote.find("ID="), std::string::npos);
}

// The words that decide how a statement is sent are found in one pass exactly where a
// case-insensitive search of each finds them: in any case, inside quotes, across characters outside
// ASCII that fold into the word (the long s), and not where one only looks alike.
TEST(PalabrasDeEnvio, SeHallanComoLasHallaUnaBusquedaSinMayusculas) {
    const char* const textos[] = {
        "INSERT INTO T (A) VALUES (1)",
        "create table x (a int); dRoP TABLE y",
        "DELETE FROM T WHERE A = 'create'",
        "BEGIN TRAN; COMMIT TRANSACTION",
        "SELECT * FROM @admin_MA_CUENTAS",
        "SELECT '@ADMIN_' + 'x'",
        "UPDATE T SET A = 'TRAN\u017F'", // the long s folds to s
        "UPDATE T SET A = 'DELET\u0130'", // the dotted capital I does not fold to i
        "UPDATE T SET A = 'DESCRIPCIÓN ÑANDÚ', B = 'CREAT', C = 'DRO', D = 'TRAN', E = '@ADMIN'",
        "cReAtE",
        "",
        // characters whose low byte is a first or second letter, which must not be taken for it
        "UPDATE T SET A = '\u0143REATE \u0154RANS \u0144rop D\u0172OP \u0140ADMIN_ @\u0141DMIN_'",
        "DELETE",
        "DELET",
        "@ADMIN",
        "X@admin_",
    };
    std::vector<QString> casos;
    for (const char* t : textos) casos.push_back(QString::fromUtf8(t));
    // Each word at every place of a text read eight characters at a time, cut short at its end too.
    for (const char* w : {"create", "DrOp", "DELETE", "tRaNs", "@Admin_", "TRAN\u017F"})
        for (int antes = 0; antes < 19; ++antes)
            for (int despues : {0, 1, 7, 9}) {
                const QString palabra = QString::fromUtf8(w);
                casos.push_back(QString(antes, u'x') + palabra + QString(despues, u'y'));
                casos.push_back(QString(antes, u'x') + palabra.left(palabra.size() - 1));
            }
    for (const QString& s : casos) {
        SCOPED_TRACE(s.toStdString());
        const data::sqltexto::PalabrasDeEnvio w = data::sqltexto::BuscaPalabrasDeEnvio(s);
        EXPECT_EQ(w.create, s.contains(QLatin1String("CREATE"), Qt::CaseInsensitive));
        EXPECT_EQ(w.drop, s.contains(QLatin1String("DROP"), Qt::CaseInsensitive));
        EXPECT_EQ(w.del, s.contains(QLatin1String("DELETE"), Qt::CaseInsensitive));
        EXPECT_EQ(w.trans, s.contains(QLatin1String("TRANS"), Qt::CaseInsensitive));
        EXPECT_EQ(w.admin, s.contains(QLatin1String("@ADMIN_"), Qt::CaseInsensitive));
    }
}
