// The transaction batch: exact text, commit, rollback with its AUX_ERR row, and a refused commit.
#include "ServiciosFixture.h"
#include "base/Dialogs.h"
#include "data/ModScript.h"
#include <gtest/gtest.h>

using namespace ModGlobal;

namespace servicios {
namespace {

// Checks GActualizarDatoScript, which sends a list of statements as one transaction and reports
// through its return value, a failure flag, the native error number and optional texts. The
// batches insert keys starting with LOTE, so lote() tells how many rows were kept. Failures are
// provoked with a duplicate key, a missing parent row and a reference checked only at commit.
// After them the tests look for undone rows, a transaction level of zero, the AUX_ERR row or the
// messages shown.
class ScriptTest : public ServiciosFixture {
protected:
    void SetUp() override {
        ServiciosFixture::SetUp();
        abre();
    }
    // Only the key varies. Passing SEPARADORHORA, which is already in the table, is how the tests
    // provoke a duplicate.
    static QString alta(const QString& clave) {
        return QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio) VALUES ('DATOS', '") +
               clave + QStringLiteral("', 'x', 0)");
    }
    qint64 lote() const { return cuenta(QStringLiteral("TA_CONFIGURACION"), QStringLiteral("Clave LIKE 'LOTE%'")); }
};

TEST_F(ScriptTest, TextoDelLoteYNadaQueEnviar) {
    // Blank statements are skipped, but the others keep their own outer blanks. Each one ends in a
    // carriage return, after the three that follow the opening line.
    EXPECT_EQ(ArmaLote({QStringLiteral("UPDATE A SET X = 1"), QStringLiteral("   "), QStringLiteral(" DELETE B ")}),
              QStringLiteral("BEGIN TRANSACTION \r\r\rUPDATE A SET X = 1\r DELETE B \r"));

    bool fallo = true;
    long nativo = 99;
    QString texto = QStringLiteral("sin tocar");
    // With nothing to send the call succeeds and clears fallo, but leaves nativo and the text
    // alone. The odd starting values make that visible.
    EXPECT_TRUE(GActualizarDatoScript({QString(), QStringLiteral("  ")}, fallo, nativo, false, false, &texto));
    EXPECT_FALSE(fallo);
    EXPECT_EQ(nativo, 99);
    EXPECT_EQ(texto, QStringLiteral("sin tocar"));
}

TEST_F(ScriptTest, LoteConfirmado) {
    bool fallo = true;
    long nativo = 99;
    QString enviado, error = QStringLiteral("previo");
    EXPECT_TRUE(GActualizarDatoScript({alta(QStringLiteral("LOTE1")), QString(), alta(QStringLiteral("LOTE2"))}, fallo,
                                      nativo, false, false, &enviado, &error));
    EXPECT_FALSE(fallo);
    // Unlike the call with nothing to send, a batch that ran resets the native number to 0. The
    // error text is not touched on success.
    EXPECT_EQ(nativo, 0);
    EXPECT_EQ(error, QStringLiteral("previo"));
    // The empty statement in the middle leaves no trace in the text sent.
    EXPECT_EQ(enviado, ArmaLote({alta(QStringLiteral("LOTE1")), alta(QStringLiteral("LOTE2"))}));
    EXPECT_EQ(lote(), 2);
    EXPECT_EQ(cuenta(QStringLiteral("AUX_ERR")), 0);
    EXPECT_EQ(db().gCnn->TransactionLevel(), 0);
}

TEST_F(ScriptTest, ClaveDuplicadaDeshaceTodoYDejaLaFilaDeError) {
    struct Caso {
        bool silencio, mostrar;
    };
    // The second case has both flags set, to show that silencio wins over mostrar.
    for (const Caso k : {Caso{false, true}, Caso{true, true}, Caso{false, false}}) {
        // Rows and dialogs are cleared on each pass, because the checks below count exactly one
        // row and at most one message.
        sql(QStringLiteral("DELETE FROM AUX_ERR"));
        dlg->clear();
        bool fallo = false;
        long nativo = 0;
        QString enviado, error;
        // The duplicate sits in the middle, so both an earlier and a later valid insert have to be
        // undone.
        const QStringList sentencias = {alta(QStringLiteral("LOTE1")), alta(QStringLiteral("SEPARADORHORA")),
                                        alta(QStringLiteral("LOTE3"))};
        EXPECT_FALSE(GActualizarDatoScript(sentencias, fallo, nativo, k.silencio, false, &enviado, &error, k.mostrar));
        EXPECT_TRUE(fallo);
        // 2627 is the SQL Server number for a duplicate key.
        EXPECT_EQ(nativo, 2627);
        EXPECT_EQ(lote(), 0) << "statements before and after the failed one are undone";
        EXPECT_EQ(db().gCnn->TransactionLevel(), 0);
        // The row must outlive the rollback; written inside the failed transaction, it would be
        // undone with the rest.
        ASSERT_EQ(cuenta(QStringLiteral("AUX_ERR")), 1);
        EXPECT_EQ(valor(QStringLiteral("SELECT Sql FROM AUX_ERR")).toString(), enviado);
        EXPECT_EQ(valor(QStringLiteral("SELECT Error FROM AUX_ERR")).toLongLong(), 2627);
        const QString descripcion = valor(QStringLiteral("SELECT Descripcion FROM AUX_ERR")).toString().trimmed();
        // In silent mode the caller still gets a text, but without the number, and the description
        // in the row stays empty.
        if (k.silencio) {
            EXPECT_FALSE(error.startsWith(QStringLiteral("2627")));
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(descripcion, QString());
            EXPECT_EQ(mensajes(), 0);
        } else {
            // The server's closing "statement has been terminated" (the last entry) is not listed.
            EXPECT_TRUE(error.startsWith(QStringLiteral("2627 : "))) << error.toStdString();
            EXPECT_TRUE(error.endsWith(QStringLiteral("\r\n")));
            EXPECT_EQ(error.count(QStringLiteral("\r\n")), 1) << error.toStdString();
            EXPECT_FALSE(error.contains(QStringLiteral("3621")));
            EXPECT_TRUE(descripcion.startsWith(QStringLiteral("2627 : ")));
            // Stops the test on a wrong count, so first() below is not called on an empty list.
            ASSERT_EQ(mensajes(), k.mostrar ? 1 : 0);
            if (k.mostrar) {
                EXPECT_EQ(dlg->questions().first().title, QStringLiteral("Aviso al Operador!"));
                // The mask 0x70 keeps only the icon bits of the message flags and ignores the
                // buttons.
                EXPECT_EQ(dlg->questions().first().flags & 0x70, base::vb::Critical);
                EXPECT_EQ(dlg->questions().first().prompt, error);
            }
        }
    }
    // The connection is usable afterwards and a later batch is judged on its own.
    bool fallo = true;
    // Starts with a failed state so that the next call has to clear it: the earlier 2627 must not
    // leak into a good batch.
    long nativo = 1;
    EXPECT_TRUE(GActualizarDatoScript({alta(QStringLiteral("LOTE9"))}, fallo, nativo));
    EXPECT_FALSE(fallo);
    EXPECT_EQ(lote(), 1);
}

TEST_F(ScriptTest, VariosErroresListanTodosMenosElUltimo) {
    // Two refused statements: 2627, its 3621, 2627, its 3621; the text lists the first three.
    bool fallo = false;
    long nativo = 0;
    QString error;
    EXPECT_FALSE(GActualizarDatoScript(
        {alta(QStringLiteral("SEPARADORHORA")), alta(QStringLiteral("LOTE2")), alta(QStringLiteral("SEPARADORHORA"))}, fallo,
        nativo, false, false, nullptr, &error, false));
    EXPECT_TRUE(fallo);
    EXPECT_EQ(nativo, 2627);
    // The text ends in a line break, so the empty last part is skipped to count only real lines.
    const QStringList lineas = error.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 3) << error.toStdString();
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("2627 : ")));
    EXPECT_TRUE(lineas[1].startsWith(QStringLiteral("3621 : ")));
    EXPECT_TRUE(lineas[2].startsWith(QStringLiteral("2627 : ")));
    // LOTE2 was valid by itself and is still undone, because the batch is kept or dropped as a
    // whole.
    EXPECT_EQ(lote(), 0);
}

TEST_F(ScriptTest, ConflictoDeReferenciaSilencioso) {
    sql(QStringLiteral("CREATE TABLE T_PADRE (ID INTEGER PRIMARY KEY)"));
    sql(QStringLiteral("CREATE TABLE T_HIJO (ID INTEGER PRIMARY KEY, PADRE INTEGER REFERENCES T_PADRE(ID))"));
    bool fallo = false;
    long nativo = 0;
    QString error;
    // Parent 5 does not exist, so the insert is refused with 547. The fifth argument is true here
    // and no message appears, although silencio is false.
    EXPECT_FALSE(GActualizarDatoScript({alta(QStringLiteral("LOTE1")), QStringLiteral("INSERT INTO T_HIJO VALUES (1, 5)")},
                                       fallo, nativo, false, true, nullptr, &error));
    EXPECT_TRUE(fallo);
    EXPECT_EQ(nativo, 547);
    EXPECT_EQ(mensajes(), 0);
    EXPECT_EQ(lote(), 0);
}

TEST_F(ScriptTest, CommitRechazadoEsUnFallo) {
    // A deferred reference is checked only when the transaction commits.
    sql(QStringLiteral("CREATE TABLE T_PADRE (ID INTEGER PRIMARY KEY)"));
    sql(QStringLiteral("CREATE TABLE T_HIJO (ID INTEGER PRIMARY KEY, PADRE INTEGER REFERENCES T_PADRE(ID) "
                       "DEFERRABLE INITIALLY DEFERRED)"));
    bool fallo = false;
    long nativo = 0;
    QString enviado;
    // Both statements are accepted when they run; the missing parent 5 comes to light only at the
    // commit, so their success alone must not count as success of the batch.
    EXPECT_FALSE(GActualizarDatoScript({alta(QStringLiteral("LOTE1")), QStringLiteral("INSERT INTO T_HIJO VALUES (1, 5)")},
                                       fallo, nativo, false, false, &enviado));
    EXPECT_TRUE(fallo);
    // Only a number other than zero is required here, not a particular one.
    EXPECT_NE(nativo, 0);
    // A refused commit can leave the transaction open, so it must still be rolled back before the
    // error row is written.
    EXPECT_EQ(db().gCnn->TransactionLevel(), 0);
    EXPECT_EQ(lote(), 0);
    EXPECT_EQ(cuenta(QStringLiteral("T_HIJO")), 0);
    ASSERT_EQ(cuenta(QStringLiteral("AUX_ERR")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT Sql FROM AUX_ERR")).toString(), enviado);
    EXPECT_EQ(mensajes(), 1);
}

TEST_F(ScriptTest, LaFilaDeErrorNoGuardaClaves) {
    bool fallo = false;
    long nativo = 0;
    // The second statement fails on purpose, since a row is written only on failure. The first
    // carries the password that must not reach it.
    GActualizarDatoScript({QStringLiteral("UPDATE TA_USUARIOS SET EMAIL_SERVER = 'Server=x;Pwd=secreto;'"),
                           alta(QStringLiteral("SEPARADORHORA"))},
                          fallo, nativo, false, false, nullptr, nullptr, false);
    // Without a failure there would be no row to read, and the checks below would mean nothing.
    ASSERT_TRUE(fallo);
    const QString guardado = valor(QStringLiteral("SELECT Sql FROM AUX_ERR")).toString();
    EXPECT_FALSE(guardado.contains(QStringLiteral("secreto")));
    // Only the password is taken out; the statement around it stays readable for whoever looks
    // into the error.
    EXPECT_TRUE(guardado.contains(QStringLiteral("EMAIL_SERVER")));
}

} // namespace
} // namespace servicios
