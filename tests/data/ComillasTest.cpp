// Literals of values and the families of column types.
#include "data/DB_Dll.h"
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Pins how values become SQL text and how ADO type numbers, object names, paths and connection
// strings are sorted or cut. The rows of casosValor reach SQLValueCasos through ValuesIn, and each
// goes through SQLValue and SQLValue2, which must agree. The other tests call static members of
// DB_Dll and free functions of data directly. No test opens a connection.
struct CasoValor {
    const char* nombre;
    QVariant valor;
    QString modo;
    QString literal;
};

// A variant holding nullptr stands for a database null. It must stay distinct from an empty
// QString, which gives '' in quoted mode and not NULL.
QVariant nulo() { return QVariant::fromValue(nullptr); }

// The mode picks the form: an apostrophe quotes and doubles inner apostrophes, @ writes an amount
// with a decimal point, anything else leaves the value bare. As an amount, "1.234,56" loses its
// thousands point and gives 1234.56, while "1234.5" has no comma and keeps its point. Amounts
// round to four decimals, 1234.56789 to 1234.5679, and null or unreadable text gives 0.
std::vector<CasoValor> casosValor() {
    return {
        {"texto", QStringLiteral("Perez"), QStringLiteral("'"), QStringLiteral("'Perez'")},
        {"apostrofo doblado", QStringLiteral("D'Angelo"), QStringLiteral("'"), QStringLiteral("'D''Angelo'")},
        {"texto vacio", QString(), QStringLiteral("'"), QStringLiteral("''")},
        {"nulo entre comillas", nulo(), QStringLiteral("'"), QStringLiteral("NULL")},
        {"nulo desnudo", nulo(), QStringLiteral("N"), QStringLiteral("NULL")},
        {"nulo como importe", nulo(), QStringLiteral("@"), QStringLiteral("0")},
        {"importe con coma", QStringLiteral("1234,56"), QStringLiteral("@"), QStringLiteral("1234.56")},
        {"importe con miles", QStringLiteral("1.234,56"), QStringLiteral("@"), QStringLiteral("1234.56")},
        {"importe con punto decimal", QStringLiteral("1234.5"), QStringLiteral("@"), QStringLiteral("1234.5")},
        {"importe entero", 15, QStringLiteral("@"), QStringLiteral("15")},
        {"importe a cuatro decimales", 1234.56789, QStringLiteral("@"), QStringLiteral("1234.5679")},
        {"importe negativo", QStringLiteral("-7,5"), QStringLiteral("@"), QStringLiteral("-7.5")},
        {"texto que no es importe", QStringLiteral("abc"), QStringLiteral("@"), QStringLiteral("0")},
        {"numero desnudo regional", 2.5, QStringLiteral("N"), QStringLiteral("2,5")},
        {"numero desnudo modo vacio", 2.5, QString(), QStringLiteral("2,5")},
        {"numero entre comillas", 42, QStringLiteral("'"), QStringLiteral("'42'")},
        {"fecha", QDate(2024, 3, 5), QStringLiteral("'"), QStringLiteral("'05/03/2024'")},
        {"fecha con hora", QDateTime(QDate(2024, 3, 5), QTime(14, 30)), QStringLiteral("'"),
         QStringLiteral("'05/03/2024 14:30:00'")},
        {"verdadero", true, QStringLiteral("'"), QStringLiteral("'1'")},
        {"falso como importe", false, QStringLiteral("@"), QStringLiteral("0")},
        {"modo con blanco es desnudo", QStringLiteral("x"), QStringLiteral(" '"), QStringLiteral("x")},
    };
}

class SQLValueCasos : public ::testing::TestWithParam<CasoValor> {};

} // namespace

TEST_P(SQLValueCasos, Literal) {
    data::DB_Dll db;
    EXPECT_EQ(db.SQLValue(GetParam().valor, GetParam().modo).toString(), GetParam().literal);
    EXPECT_EQ(db.SQLValue2(GetParam().valor, GetParam().modo).toString(), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(Casos, SQLValueCasos, ::testing::ValuesIn(casosValor()), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in these names and needs them
    // unique, so "importe con coma" becomes importe_con_coma. Two rows must not differ only in
    // replaced characters.
    std::string n = info.param.nombre;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    // The cast above matters because isalnum is undefined for negative char values.
    return n;
});

TEST(SQLValue, SinModoComillaComoApostrofo) {
    data::DB_Dll db;
    // Without a mode the value is quoted as text.
    EXPECT_EQ(db.SQLValue(QStringLiteral("O'Brien")).toString(), QStringLiteral("'O''Brien'"));
}

TEST(TiposAdo, FamiliasDeTipos) {
    using D = data::DB_Dll;
    for (int t : {7, 64, 133, 134, 135, 137}) EXPECT_TRUE(D::adodate(t)) << t;
    for (int t : {8, 129, 130, 200, 201, 202, 203}) EXPECT_TRUE(D::ADOText(t)) << t;
    for (int t : {2, 3, 4, 5, 14, 16, 17, 18, 19, 20, 21, 131}) EXPECT_TRUE(D::ADONumeric(t)) << t;
    // Type 6 belongs to the currency family alone, so a caller that tests only ADONumeric misses
    // it.
    EXPECT_FALSE(D::ADONumeric(6));
    EXPECT_TRUE(D::ADOCurrency(6));
    EXPECT_TRUE(D::ADOBoolean(11));
    // These types fall in no family; ADOComilla still answers for 72, with no quote, as it does
    // for the numeric type 3.
    for (int t : {139, 72}) {
        EXPECT_FALSE(D::adodate(t) || D::ADOText(t) || D::ADONumeric(t) || D::ADOCurrency(t) || D::ADOBoolean(t)) << t;
    }
    EXPECT_EQ(D::ADOComilla(72), QString());
    EXPECT_EQ(D::ADOComilla(135), QStringLiteral("'"));
    EXPECT_EQ(D::ADOComilla(200), QStringLiteral("'"));
    EXPECT_EQ(D::ADOComilla(3), QString());
}

TEST(NombresYRutas, FuncionesDeNombres) {
    using D = data::DB_Dll;
    QString n = QStringLiteral("dbo.MA_CUENTAS");
    EXPECT_EQ(D::stSTF(n, 0), QStringLiteral("dbo"));
    EXPECT_EQ(D::stSTF(n, 1), QStringLiteral("MA_CUENTAS"));
    QString tres = QStringLiteral("base.dbo.MA_CUENTAS");
    // stSTF changes its argument: with three parts it drops the first, so both the result and the
    // caller's variable become dbo.MA_CUENTAS.
    EXPECT_EQ(D::stSTF(tres, 0), QStringLiteral("dbo.MA_CUENTAS"));
    EXPECT_EQ(tres, QStringLiteral("dbo.MA_CUENTAS"));
    EXPECT_EQ(D::AddBrackets(QStringLiteral("Mi Tabla")), QStringLiteral("[Mi Tabla]"));
    EXPECT_EQ(D::AddBrackets(QStringLiteral("[Mi Tabla]")), QStringLiteral("[Mi Tabla]"));
    EXPECT_EQ(D::AddBrackets(QStringLiteral("MiTabla")), QStringLiteral("MiTabla"));
    EXPECT_EQ(D::StripConnect(QStringLiteral("ARTICULOS ->LOCAL")), QStringLiteral("ARTICULOS"));
    // The character before the arrow is removed too. With a blank there the name stays whole;
    // without one its last letter goes, and with nothing before the arrow the call raises VbError.
    EXPECT_EQ(D::StripConnect(QStringLiteral("ARTICULOS->LOCAL")), QStringLiteral("ARTICULO"));
    EXPECT_THROW(D::StripConnect(QStringLiteral("->LOCAL")), base::VbError);
    EXPECT_EQ(D::StripBrackets(QStringLiteral("[Mi Tabla]")), QStringLiteral("Mi Tabla"));
    // The last character goes whatever it is, so "[X" leaves nothing.
    EXPECT_EQ(D::StripBrackets(QStringLiteral("[X")), QString());
    EXPECT_EQ(D::StripFileName(QStringLiteral("C:\\A\\B.TXT")), QStringLiteral("C:\\A"));
    EXPECT_EQ(D::StripFileName(QStringLiteral("B.TXT")), QString());
}

TEST(Literales, TextoYLikeEscapanLoQueCorresponde) {
    EXPECT_EQ(data::LiteralTexto(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    // The wildcards %, _ and [ get a backslash, which the ESCAPE clause declares, so they match
    // literally; the apostrophe is doubled as in any literal.
    EXPECT_EQ(data::SQLLike(QStringLiteral("50%_O'B[1]")), QStringLiteral("LIKE '%50\\%\\_O''B\\[1]%' ESCAPE '\\'"));
    // With true the leading % is left out and the pattern matches only at the start.
    EXPECT_EQ(data::SQLLike(QStringLiteral("AB"), true), QStringLiteral("LIKE 'AB%' ESCAPE '\\'"));
    EXPECT_EQ(data::OcultaClaves(QStringLiteral("Server=x;Pwd=secreto;UId=u")), QStringLiteral("Server=x;Pwd=****;UId=u"));
    // Inside braces a semicolon is part of the password and }} is an escaped brace, so the value
    // ends at the single } after "et".
    EXPECT_EQ(data::OcultaClaves(QStringLiteral("Driver={FreeTDS};PWD={se;cr}}et};UID=u")),
              QStringLiteral("Driver={FreeTDS};PWD=****;UID=u"));
    // A brace that is never closed hides everything up to the end of the text.
    EXPECT_EQ(data::OcultaClaves(QStringLiteral("PWD={sin;cierre")), QStringLiteral("PWD=****"));
}
