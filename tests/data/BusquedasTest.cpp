// Single-value look-ups and the round trip of texts with apostrophes through the literals, the
// builders and the look-ups.
#include "BaseFixture.h"
#include "data/ModGlobalSentencias.h"
#include <gtest/gtest.h>

using datatest::BaseFixture;

namespace {

// Opens the company database as ADMIN and adds an empty TPRUEBA, with columns of text, integer,
// money, date and flag for the look-ups to convert. The table belongs to the test's own database,
// so each test starts without rows.
class Busquedas : public BaseFixture {
protected:
    void SetUp() override {
        BaseFixture::SetUp();
        abre();
        ejecuta(QStringLiteral("CREATE TABLE TPRUEBA (Codigo VARCHAR(20), Nombre VARCHAR(50), Numero INT, "
                               "Importe MONEY, Fecha DATETIME, ANULADO INT, Activo BIT)"));
    }
    // Inserts one row with SQLValue literals, so every test that uses it also exercises them.
    // `nombre` is a QVariant so that a test can store NULL; Activo is not in the list and stays
    // NULL.
    void fila(const QString& codigo, const QVariant& nombre, int numero, double importe, const QDate& fecha, int anulado) {
        auto& b = db();
        ejecuta(QStringLiteral("INSERT INTO TPRUEBA (Codigo, Nombre, Numero, Importe, Fecha, ANULADO) VALUES (") +
                b.SQLValue(codigo).toString() + "," + b.SQLValue(nombre).toString() + "," +
                b.SQLValue(numero, "@").toString() + "," + b.SQLValue(importe, "@").toString() + "," +
                b.SQLValue(fecha).toString() + "," + b.SQLValue(anulado, "@").toString() + ")");
    }
};

} // namespace

TEST_F(Busquedas, ApostrofosIdaYVueltaPorValoresConstructoresYBusquedas) {
    // Through SQLValue.
    fila(QStringLiteral("D'Angelo"), QStringLiteral("O'Brien"), 1, 0, QDate(2024, 3, 5), 0);
    // Through the builders, and with a recordset of the table for the typed builder.
    using namespace ModGlobal;
    // Code and name are swapped against the first row, so a look-up that matched the name instead
    // of the code would return the wrong text.
    QString codigo = QStringLiteral("O'Brien"), nombre = QStringLiteral("D'Angelo");
    // Both builders gather their fields in the shared gCamposSQL(): true goes with the first field
    // of a statement, false with those that follow.
    AgregaCampoValor(QStringLiteral("Codigo"), codigo, QStringLiteral("'"), true);
    AgregaCampoValor(QStringLiteral("Nombre"), nombre, QStringLiteral("'"), false);
    QStringList sentencias;
    ArmaSentenciaSQL(gCamposSQL(), sentencias, QStringLiteral("TPRUEBA"));
    ejecuta(sentencias.value(0));

    std::shared_ptr<ado::Recordset> rs;
    // The condition is never true: the recordset brings no rows, only the columns from which the
    // typed builder learns each field's type.
    ASSERT_TRUE(db().AbrirRecordset(QStringLiteral("SELECT * FROM TPRUEBA WHERE 1 = 0"), rs));
    QString c = QStringLiteral("Codigo"), v = QStringLiteral("L'Oréal"), n = QStringLiteral("Nombre"),
            w = QStringLiteral("Ana D'Angelo");
    AgregaCampoSQL(rs, c, v, true);
    AgregaCampoSQL(rs, n, w, false);
    // The caller supplies the start of the statement and GeneraSentenciaInsert completes it in
    // place.
    QString insert = QStringLiteral("INSERT INTO TPRUEBA ");
    GeneraSentenciaInsert(insert, gCamposSQL(), true);
    ejecuta(insert);

    EXPECT_EQ(db().DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("D'Angelo"), QStringLiteral("Nombre")).toString(),
              QStringLiteral("O'Brien"));
    EXPECT_EQ(db().DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("O'Brien"), QStringLiteral("Nombre")).toString(),
              QStringLiteral("D'Angelo"));
    // The last argument, false, asks for an exact comparison without trimming; this code has no
    // padding, so it is still found.
    EXPECT_EQ(db().DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("L'Oréal"), QStringLiteral("Nombre"),
                              QStringLiteral("Codigo"), 8, QString(), false)
                  .toString(),
              QStringLiteral("Ana D'Angelo"));
    // The blanks around the key are ignored, but the apostrophe inside it must survive.
    EXPECT_TRUE(db().ExisteEnTabla(QStringLiteral("TPRUEBA"), QStringLiteral(" D'Angelo ")));
    EXPECT_TRUE(db().ExisteEnTablaST(QStringLiteral("TPRUEBA"), QStringLiteral("O'Brien")));
    // The whole key has to stay one text. If its quotes closed the literal, the OR would hold for
    // all three rows and this would be true.
    EXPECT_FALSE(db().ExisteEnTabla(QStringLiteral("TPRUEBA"), QStringLiteral("x' OR '1'='1")));
    EXPECT_EQ(
        db().DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("x' OR '1'='1"), QStringLiteral("Nombre")).toString(),
        QString());
    // A failed statement asks the operator, so no questions means that none of the look-ups failed
    // on the way.
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Busquedas, DatosTablaFilasFaltantesNulosYRecorte) {
    // The code is stored with two leading blanks, which is what separates the trimmed look-ups
    // below from the exact one.
    fila(QStringLiteral("  12"), QStringLiteral("Doce"), 12, 12.5, QDate(2024, 3, 5), 0);
    fila(QStringLiteral("13"), QVariant::fromValue(nullptr), 13, 0, QDate(2024, 3, 6), 1);
    auto& b = db();
    const QVariant falta = b.DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("99"), QStringLiteral("Nombre"));
    // A missing row gives a valid but empty value; an invalid one is what comes back when the
    // look-up is abandoned after an error.
    EXPECT_TRUE(falta.isValid());
    EXPECT_EQ(falta.toString(), QString());
    // The row exists but its name is NULL, and as text that reads the same as a missing row.
    EXPECT_EQ(b.DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("13"), QStringLiteral("Nombre")).toString(), QString());
    EXPECT_EQ(b.DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("12"), QStringLiteral("Nombre")).toString(),
              QStringLiteral("Doce"));
    // With trimming off, "12" no longer equals the stored "  12", so the result is empty.
    EXPECT_EQ(b.DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("12"), QStringLiteral("Nombre"),
                           QStringLiteral("Codigo"), 8, QString(), false)
                  .toString(),
              QString());
    // The type can also be given as its quote character, and trimming is then on by default.
    EXPECT_EQ(b.DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("12"), QStringLiteral("Nombre"),
                           QStringLiteral("Codigo"), QStringLiteral("'"))
                  .toString(),
              QStringLiteral("Doce"));
    // Numbers come back in the regional form; the condition is added with AND.
    EXPECT_EQ(b.DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("12"), QStringLiteral("Importe")).toString(),
              QStringLiteral("12,5"));
    // Numero 13 exists, but with ANULADO = 1, so nothing matches both conditions. If the condition
    // replaced the key, the other row would match and "  12" would come back.
    EXPECT_EQ(b.DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("13"), QStringLiteral("Codigo"),
                           QStringLiteral("Numero"), 3, QStringLiteral("ANULADO = 0"))
                  .toString(),
              QString());
    // The key is compared as a number, so "0013" finds 13.
    EXPECT_EQ(b.DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("0013"), QStringLiteral("Codigo"),
                           QStringLiteral("Numero"), 3, QStringLiteral("ANULADO = 1"))
                  .toString(),
              QStringLiteral("13"));
    // Dates: the caller's date, bare or between "#", as a date literal.
    EXPECT_EQ(b.DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("#06/03/2024#"), QStringLiteral("Codigo"),
                           QStringLiteral("Fecha"), 7)
                  .toString(),
              QStringLiteral("13"));
    // The day comes first and may have one digit: 5/3/2024 is the 5th of March. The code returns
    // with its blanks, since trimming applies to the comparison and not to the value read.
    EXPECT_EQ(b.DatosTabla(QStringLiteral("TPRUEBA"), QStringLiteral("5/3/2024"), QStringLiteral("Codigo"),
                           QStringLiteral("Fecha"), 7)
                  .toString(),
              QStringLiteral("  12"));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Busquedas, DatosTablaConErrorIgnoradoDevuelveVacioSinPreguntar) {
    // The eighth argument, true, turns the error into the same valid empty value that a missing
    // row gives, with no question to the operator.
    const QVariant r = db().DatosTabla(QStringLiteral("NO_EXISTE"), QStringLiteral("1"), QStringLiteral("X"),
                                       QStringLiteral("Codigo"), 8, QString(), true, true);
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.toString(), QString());
    EXPECT_TRUE(dlg->questions().isEmpty());
    // Without it the operator is asked (and Abort leaves with nothing read).
    const QVariant r2 = db().DatosTabla(QStringLiteral("NO_EXISTE"), QStringLiteral("1"), QStringLiteral("X"));
    // Checking isValid() is how a caller tells an abandoned look-up from a row that is not there.
    EXPECT_FALSE(r2.isValid());
    EXPECT_FALSE(dlg->questions().isEmpty());
}

TEST_F(Busquedas, ExisteEnTablaConRecordsetYCondicion) {
    fila(QStringLiteral("A1"), QStringLiteral("Uno"), 1, 1, QDate(2024, 3, 5), 0);
    fila(QStringLiteral("B2"), QStringLiteral("Dos"), 12, 12.5, QDate(2024, 3, 6), 1);
    auto& b = db();
    std::shared_ptr<ado::Recordset> rs;
    // When a recordset pointer is passed, it comes back open on the row found, so the caller can
    // read other fields without a second query.
    ASSERT_TRUE(b.ExisteEnTabla(QStringLiteral("TPRUEBA"), QStringLiteral("A1"), QStringLiteral("Codigo"), &rs));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Fields()("Nombre").Value().toString(), QStringLiteral("Uno"));
    // An open recordset is closed and opened on the new statement.
    ASSERT_TRUE(b.ExisteEnTabla(QStringLiteral("TPRUEBA"), QStringLiteral("B2"), QStringLiteral("Codigo"), &rs));
    EXPECT_EQ(rs->Fields()("Nombre").Value().toString(), QStringLiteral("Dos"));
    // A condition replaces the key comparison.
    EXPECT_TRUE(b.ExisteEnTabla(QStringLiteral("TPRUEBA"), QStringLiteral("ZZ"), QStringLiteral("Codigo"), nullptr, 8,
                                QStringLiteral("ANULADO = 1")));
    // The condition may bring its own WHERE. A1 exists, yet the answer is false, because only
    // ANULADO = 2 is tested and no row has it.
    EXPECT_FALSE(b.ExisteEnTabla(QStringLiteral("TPRUEBA"), QStringLiteral("A1"), QStringLiteral("Codigo"), nullptr, 8,
                                 QStringLiteral(" WHERE ANULADO = 2")));
    // Numbers: the leading number, or the regional decimal comma.
    EXPECT_TRUE(b.ExisteEnTabla(QStringLiteral("TPRUEBA"), QStringLiteral("0012"), QStringLiteral("Numero"), nullptr, 3));
    EXPECT_TRUE(b.ExisteEnTabla(QStringLiteral("TPRUEBA"), QStringLiteral("12,5"), QStringLiteral("Importe"), nullptr, 5));
    // The decimals are not dropped: cut to 12, the key would have matched the second row.
    EXPECT_FALSE(b.ExisteEnTabla(QStringLiteral("TPRUEBA"), QStringLiteral("12,5"), QStringLiteral("Numero"), nullptr, 3));
    EXPECT_FALSE(b.ExisteEnTabla(QStringLiteral("TPRUEBA"), QStringLiteral("C3")));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Busquedas, ExisteEnTablaRespetaLaSeguridadDeFilas) {
    // SetUp already opened the database as ADMIN, so gBaseDatos is reset before opening it as
    // another user; the data in dbs stays the same.
    data::resetBasesDeDatos();
    abre(QStringLiteral("MGOMEZ"));
    EXPECT_FALSE(db().ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1110900001")));
    // The @Admin_ prefix skips the row filter. Finding the account here proves that it exists and
    // that the false above comes from the user's restrictions.
    EXPECT_TRUE(db().ExisteEnTabla(QStringLiteral("@Admin_MA_CUENTAS"), QStringLiteral("1110900001")));
}

TEST_F(Busquedas, MaximoMinimoYUltimoCodigo) {
    auto& b = db();
    // On an empty table a numeric search gives 0, while a date search gives an empty value.
    EXPECT_EQ(b.BuscaMaximo(QStringLiteral("TPRUEBA"), QStringLiteral("Numero")).toDouble(), 0.0);
    EXPECT_EQ(b.BuscaMaximo(QStringLiteral("TPRUEBA"), QStringLiteral("Fecha"), 7).toString(), QString());
    EXPECT_EQ(b.BuscaMinimo(QStringLiteral("TPRUEBA"), QStringLiteral("Numero")).toDouble(), 0.0);
    EXPECT_EQ(b.BuscaUltimoCodigo(QStringLiteral("TPRUEBA"), QStringLiteral("Numero")).toDouble(), 0.0);
    fila(QStringLiteral("A"), QStringLiteral("x"), 41, 41.5, QDate(2024, 3, 5), 0);
    fila(QStringLiteral("B"), QStringLiteral("y"), 7, 3.25, QDate(2024, 3, 9), 1);
    const QVariant mayor = b.BuscaMaximo(QStringLiteral("TPRUEBA"), QStringLiteral("Numero"));
    // The result is a Double even though the column is INT.
    EXPECT_EQ(mayor.typeId(), QMetaType::Double);
    EXPECT_EQ(mayor.toDouble(), 41.0);
    EXPECT_EQ(b.BuscaMaximo(QStringLiteral("TPRUEBA"), QStringLiteral("Importe")).toDouble(), 41.5);
    EXPECT_EQ(b.BuscaMaximo(QStringLiteral("@Admin_TPRUEBA"), QStringLiteral("Numero")).toDouble(), 41.0);
    EXPECT_EQ(b.BuscaMinimo(QStringLiteral("TPRUEBA"), QStringLiteral("Importe")).toDouble(), 3.25);
    EXPECT_EQ(b.BuscaMaximo(QStringLiteral("TPRUEBA"), QStringLiteral("Fecha"), 7).toDateTime().date(), QDate(2024, 3, 9));
    QString cond = QStringLiteral("ANULADO = 1");
    // Only the second row has ANULADO = 1, so the answer falls from 41 to 7. BuscaMaximo takes the
    // condition by pointer because it can also write to it, as the articles test shows.
    EXPECT_EQ(b.BuscaMaximo(QStringLiteral("TPRUEBA"), QStringLiteral("Numero"), {}, &cond).toDouble(), 7.0);
    EXPECT_EQ(b.BuscaUltimoCodigo(QStringLiteral("TPRUEBA"), QStringLiteral("Numero"), 8, cond).toDouble(), 7.0);
    // A blank condition is no condition.
    QString vacia;
    EXPECT_EQ(b.BuscaMaximo(QStringLiteral("TPRUEBA"), QStringLiteral("Numero"), {}, &vacia).toDouble(), 41.0);
    // No handler of their own: a missing table goes to the caller.
    EXPECT_THROW(b.BuscaMaximo(QStringLiteral("NO_EXISTE"), QStringLiteral("X")), base::VbError);
}

TEST_F(Busquedas, MaximoDeArticulosSaltaLosCodigosConCero) {
    // Compared as numbers, 0999 would beat 500; it has to be left out for starting with zero.
    ejecuta(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, Descripcion) VALUES ('0999', 'a')"));
    // The leading blanks check that the first character is taken after trimming, or this code
    // would be judged by a blank.
    ejecuta(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, Descripcion) VALUES ('  500', 'b')"));
    QString cond;
    const QVariant r = db().BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO"), {}, &cond);
    EXPECT_EQ(r.toDouble(), 500.0);
    // The added filter is written back to the caller's string, so a caller that reuses it carries
    // the filter into its next search.
    EXPECT_EQ(cond, QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'"));
}

TEST_F(Busquedas, LikeBuscaElComodinComoTexto) {
    // The text searched for lies in the middle of this name and holds both a percent sign and an
    // apostrophe.
    fila(QStringLiteral("P1"), QStringLiteral("Descuento 50% O'Brien"), 1, 0, QDate(2024, 3, 5), 0);
    fila(QStringLiteral("P2"), QStringLiteral("Descuento 500"), 2, 0, QDate(2024, 3, 5), 0);
    std::shared_ptr<ado::Recordset> rs;
    // SQLLike supplies the operator as well as the quoted pattern, so the statement stops at the
    // column name.
    ASSERT_TRUE(db().AbrirRecordset(
        QStringLiteral("SELECT Codigo FROM TPRUEBA WHERE Nombre ") + data::SQLLike(QStringLiteral("50% O'B")), rs));
    // Fatal on purpose: the next line reads the current row, which must exist.
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields()("Codigo").Value().toString(), QStringLiteral("P1"));
}
