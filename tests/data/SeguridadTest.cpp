// Row security: which names a statement reaches the server with, for each kind of user.
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include <gtest/gtest.h>

namespace {

// One statement before and after the rewriting. The confidentiality flag is copied to the session
// before the call and matters for statements that name MV_ASIENTOS: with it off, that name lifts
// the restriction from the whole statement, MA_CUENTAS included; with it on, both names get their
// SS_ view.
struct CasoSeguridad {
    const char* nombre;
    bool confidencialidad;
    const char* entrada;
    const char* salida;
};

// Names match as whole words in any letter case, and the view is written in upper case: ma_cuentas
// gives SS_MA_CUENTAS, while MA_CUENTAS_EXTRA stays. One @Admin_ mark outside quotes frees the
// whole statement, and even turns an SS_ name written by the caller back into the table. A quoted
// text is left alone as a value but rewritten where a table is expected, as after FROM, JOIN or a
// comma in the table list. A number ends where its form ends: in 0xAV_TA_FAMILIAS the hexadecimal
// part is 0xA, so V_TA_FAMILIAS is still found.
const CasoSeguridad kNoAdministrador[] = {
    {"tabla entre blancos", false, "SELECT * FROM MA_CUENTAS WHERE CODIGO='1'",
     "SELECT * FROM SS_MA_CUENTAS WHERE CODIGO='1'"},
    {"columna calificada", false, "SELECT V_TA_CAJAS.Descripcion FROM V_TA_CAJAS with(nolock)",
     "SELECT SS_V_TA_CAJAS.Descripcion FROM SS_V_TA_CAJAS with(nolock)"},
    {"minusculas dan la vista en mayusculas", false, "select * from ma_cuentas m", "select * from SS_MA_CUENTAS m"},
    {"vista con guion extra", false, "SELECT * FROM AC_CUENTASDIARIO_CCOSTO X, AC_CUENTASDIARIO Y",
     "SELECT * FROM SS_AC_CUENTAS_DIARIO_CCOSTO X, SS_AC_CUENTASDIARIO Y"},
    {"todas las protegidas", false, "SELECT * FROM V_TA_DEPOSITO A JOIN V_TA_FAMILIAS B ON 1=1 JOIN V_TA_CAJAS C ON 1=1",
     "SELECT * FROM SS_V_TA_DEPOSITO A JOIN SS_V_TA_FAMILIAS B ON 1=1 JOIN SS_V_TA_CAJAS C ON 1=1"},
    {"marca en una deja todo sin restringir", false,
     "SELECT * FROM MA_CUENTAS M INNER JOIN @Admin_V_TA_CAJAS C ON M.X = C.X",
     "SELECT * FROM MA_CUENTAS M INNER JOIN V_TA_CAJAS C ON M.X = C.X"},
    {"marcada conserva sus columnas calificadas", false, "SELECT V_TA_CAJAS.Descripcion FROM @ADMIN_V_TA_CAJAS",
     "SELECT V_TA_CAJAS.Descripcion FROM V_TA_CAJAS"},
    {"marca en minusculas", false, "SELECT * FROM @admin_MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
    {"marca devuelve la vista escrita por el llamador", false,
     "SELECT * FROM SS_MA_CUENTAS A JOIN @Admin_V_TA_CAJAS B ON 1=1", "SELECT * FROM MA_CUENTAS A JOIN V_TA_CAJAS B ON 1=1"},
    {"nada dentro de comillas", false, "SELECT * FROM MA_CUENTAS WHERE NOMBRE = 'MA_CUENTAS @Admin_X'",
     "SELECT * FROM SS_MA_CUENTAS WHERE NOMBRE = 'MA_CUENTAS @Admin_X'"},
    {"solo palabras enteras", false, "SELECT * FROM MA_CUENTAS_EXTRA JOIN VE_MA_CUENTAS ON 1=1",
     "SELECT * FROM MA_CUENTAS_EXTRA JOIN VE_MA_CUENTAS ON 1=1"},
    {"con dueno, entre corchetes, tras salto o tabulador", false,
     "SELECT * FROM dbo.MA_CUENTAS, [V_TA_CAJAS]\r\nJOIN\tV_TA_FAMILIAS ON 1=1 WHERE X IN (SELECT Y FROM V_TA_DEPOSITO)",
     "SELECT * FROM dbo.SS_MA_CUENTAS, [SS_V_TA_CAJAS]\r\nJOIN\tSS_V_TA_FAMILIAS ON 1=1 WHERE X IN (SELECT Y FROM SS_V_TA_DEPOSITO)"},
    {"al final del texto", false, "SELECT * FROM MA_CUENTAS", "SELECT * FROM SS_MA_CUENTAS"},
    {"asientos sin confidencialidad no restringe nada", false,
     "SELECT * FROM MV_ASIENTOS A JOIN MA_CUENTAS C ON A.CUENTA = C.CODIGO JOIN @Admin_V_TA_CAJAS X ON 1=1",
     "SELECT * FROM MV_ASIENTOS A JOIN MA_CUENTAS C ON A.CUENTA = C.CODIGO JOIN V_TA_CAJAS X ON 1=1"},
    {"asientos con confidencialidad restringe ambas", true,
     "SELECT * FROM MV_ASIENTOS A JOIN MA_CUENTAS C ON A.CUENTA = C.CODIGO",
     "SELECT * FROM SS_MV_ASIENTOS A JOIN SS_MA_CUENTAS C ON A.CUENTA = C.CODIGO"},
    {"entre comillas dobles", false, "SELECT * FROM \"MA_CUENTAS\" WHERE Confidencial = 1",
     "SELECT * FROM \"SS_MA_CUENTAS\" WHERE Confidencial = 1"},
    {"esquema y comillas dobles", false, "SELECT * FROM main.\"MA_CUENTAS\" JOIN \"dbo\".\"v_ta_cajas\" C ON 1=1",
     "SELECT * FROM main.\"SS_MA_CUENTAS\" JOIN \"dbo\".\"SS_V_TA_CAJAS\" C ON 1=1"},
    {"base y dueno", false, "SELECT * FROM Empresa.dbo.MA_CUENTAS, Empresa..V_TA_DEPOSITO, [Empresa].[dbo].[V_TA_FAMILIAS]",
     "SELECT * FROM Empresa.dbo.SS_MA_CUENTAS, Empresa..SS_V_TA_DEPOSITO, [Empresa].[dbo].[SS_V_TA_FAMILIAS]"},
    {"nombre delimitado con blancos", false, "SELECT * FROM [MA_CUENTAS ] JOIN \" V_TA_CAJAS\" C ON 1=1",
     "SELECT * FROM [SS_MA_CUENTAS] JOIN \"SS_V_TA_CAJAS\" C ON 1=1"},
    {"columna calificada entre comillas dobles", false, "SELECT \"MA_CUENTAS\".CODIGO FROM \"MA_CUENTAS\"",
     "SELECT \"SS_MA_CUENTAS\".CODIGO FROM \"SS_MA_CUENTAS\""},
    {"subconsulta de una condicion", false,
     "SELECT * FROM VT_CLIENTES WHERE 1=0 OR CODIGO IN (SELECT CODIGO FROM \"MA_CUENTAS\" WHERE Confidencial = 1)",
     "SELECT * FROM VT_CLIENTES WHERE 1=0 OR CODIGO IN (SELECT CODIGO FROM \"SS_MA_CUENTAS\" WHERE Confidencial = 1)"},
    {"comentario de linea termina en retorno de carro", false, "SELECT * FROM -- nota\rMA_CUENTAS -- MA_CUENTAS\n",
     "SELECT * FROM -- nota\rSS_MA_CUENTAS -- MA_CUENTAS\n"},
    {"literal donde va una tabla", false,
     "SELECT * FROM 'MA_CUENTAS' A JOIN N'v_ta_cajas' B ON 1=1, 'main'.'V_TA_DEPOSITO', (('V_TA_FAMILIAS')) WHERE Y = 'MA_CUENTAS'",
     "SELECT * FROM 'SS_MA_CUENTAS' A JOIN N'SS_V_TA_CAJAS' B ON 1=1, 'main'.'SS_V_TA_DEPOSITO', (('SS_V_TA_FAMILIAS')) WHERE Y = 'MA_CUENTAS'"},
    {"corchete doblado es parte del nombre", false, "SELECT * FROM [X]]MA_CUENTAS] JOIN \"Y\"\"MA_CUENTAS\" ON 1=1",
     "SELECT * FROM [X]]MA_CUENTAS] JOIN \"Y\"\"MA_CUENTAS\" ON 1=1"},
    {"numero pegado a un nombre", false, "SELECT 1MA_CUENTAS FROM V_TA_TECNICOS WHERE X = 2.5V_TA_CAJAS",
     "SELECT 1SS_MA_CUENTAS FROM V_TA_TECNICOS WHERE X = 2.5SS_V_TA_CAJAS"},
    // "$" starts no word and a number ends where its form ends, so the keyword or name after
    // them is read on its own, as the engines read it.
    {"signo pegado a FROM antes de un literal", false,
     "SELECT 1$FROM 'MA_CUENTAS' m WHERE EXISTS (SELECT 1 $FROM 'V_TA_CAJAS')",
     "SELECT 1$FROM 'SS_MA_CUENTAS' m WHERE EXISTS (SELECT 1 $FROM 'SS_V_TA_CAJAS')"},
    {"exponente pegado a FROM antes de un literal", false, "SELECT 1e5FROM 'MA_CUENTAS' WHERE 2.5E+1JOIN 'V_TA_CAJAS'",
     "SELECT 1e5FROM 'SS_MA_CUENTAS' WHERE 2.5E+1JOIN 'SS_V_TA_CAJAS'"},
    {"signo pegado a un nombre", false, "SELECT * FROM V_TA_TECNICOS, $MA_CUENTAS", "SELECT * FROM V_TA_TECNICOS, $SS_MA_CUENTAS"},
    {"numero con exponente o hexadecimal pegado a un nombre", false,
     "SELECT 1e5MA_CUENTAS, 2.5E-3V_TA_CAJAS, 0xV_TA_DEPOSITO, 0xAV_TA_FAMILIAS FROM X",
     "SELECT 1e5SS_MA_CUENTAS, 2.5E-3SS_V_TA_CAJAS, 0xSS_V_TA_DEPOSITO, 0xASS_V_TA_FAMILIAS FROM X"},
    {"cifra que no es digito pegada a un nombre", false, "SELECT * FROM V_TA_TECNICOS, \u00b2MA_CUENTAS",
     "SELECT * FROM V_TA_TECNICOS, \u00b2SS_MA_CUENTAS"},
    {"fecha entre numerales pegada a un nombre", false,
     "SELECT * FROM X WHERE F = #1/1/2020#MA_CUENTAS OR G = #2020-01-01T10:00#V_TA_CAJAS",
     "SELECT * FROM X WHERE F = #1/1/2020#SS_MA_CUENTAS OR G = #2020-01-01T10:00#SS_V_TA_CAJAS"},
    {"tabla temporal no es una fecha", false, "SELECT * FROM #T, #MA_CUENTAS", "SELECT * FROM #T, #MA_CUENTAS"},
    {"escape ODBC antes de un literal", false, "SELECT 1 FROM {fn 'MA_CUENTAS'} JOIN { OJ 'V_TA_CAJAS'} ON 1=1, {ts 'V_TA_DEPOSITO'}",
     "SELECT 1 FROM {fn 'SS_MA_CUENTAS'} JOIN { OJ 'SS_V_TA_CAJAS'} ON 1=1, {ts 'SS_V_TA_DEPOSITO'}"},
    {"pista de tabla antes de un literal", false,
     "SELECT 1 FROM with(nolock) 'MA_CUENTAS' JOIN (NOLOCK) 'V_TA_CAJAS' ON 1=1 JOIN WITH (INDEX(IX_A), UPDLOCK) 'V_TA_DEPOSITO' ON 1=1",
     "SELECT 1 FROM with(nolock) 'SS_MA_CUENTAS' JOIN (NOLOCK) 'SS_V_TA_CAJAS' ON 1=1 JOIN WITH (INDEX(IX_A), UPDLOCK) 'SS_V_TA_DEPOSITO' ON 1=1"},
    {"literal tras una tabla con pista es su alias", false, "SELECT * FROM X with(nolock) 'MA_CUENTAS' WHERE Y IN (1) 'V_TA_CAJAS'",
     "SELECT * FROM X with(nolock) 'MA_CUENTAS' WHERE Y IN (1) 'V_TA_CAJAS'"},
    {"signo dentro de un nombre es del nombre", false, "SELECT * FROM MA$CUENTAS, MA_CUENTAS$",
     "SELECT * FROM MA$CUENTAS, MA_CUENTAS$"},
    {"asientos en un valor no apaga la restriccion", false, "SELECT * FROM MA_CUENTAS WHERE OBS = 'MV_ASIENTOS'",
     "SELECT * FROM SS_MA_CUENTAS WHERE OBS = 'MV_ASIENTOS'"},
};

// The fixture exists for its clean-up; each case builds its own DB_Dll, so the session is the only
// state that could pass from one to the next.
class SeguridadNoAdministrador : public ::testing::TestWithParam<CasoSeguridad> {
protected:
    // Runs after a failed expectation too, so a case that turns confidentiality on cannot change
    // the result of those that follow.
    void TearDown() override { data::resetSesion(); }
};

} // namespace

TEST_P(SeguridadNoAdministrador, ReescribeLasTablasProtegidas) {
    // Set for each case, also when false, and before the call, because the rewriting of
    // MV_ASIENTOS depends on it.
    data::sesion().gConfidencialidad = GetParam().confidencialidad;
    data::DB_Dll db;
    // Set explicitly so that the case does not rest on the default of the field; an
    // administrator's text would come back without the SS_ names.
    db.gEsAdmin = false;
    // Only text goes in and out; no connection is opened. The comparison is exact, so everything
    // around a replaced name must come back as it was: line breaks, tabs, comments, brackets and
    // quotes. The one exception in the table is the blank inside a delimited name: [MA_CUENTAS ]
    // becomes [SS_MA_CUENTAS]. The texts are read as UTF-8 because one case starts a name right
    // after a superscript two.
    EXPECT_EQ(db.SS_TSinonimos(QString::fromUtf8(GetParam().entrada)), QString::fromUtf8(GetParam().salida));
}

INSTANTIATE_TEST_SUITE_P(Casos, SeguridadNoAdministrador, ::testing::ValuesIn(kNoAdministrador), [](const auto& info) {
    std::string n = info.param.nombre;
    // Each character is replaced on its own, so "con dueno, entre" gives con_dueno__entre, with
    // one underscore for the comma and one for the blank. The cast matters because isalnum is
    // undefined for negative values, which a plain char can hold outside ASCII.
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

// Needs no fixture, since it leaves the session as it is; the administrator flag belongs to the
// DB_Dll object.
TEST(SeguridadAdministrador, NoRestringeYQuitaLaMarca) {
    data::DB_Dll db;
    db.gEsAdmin = true;
    // The same table name that becomes SS_MA_CUENTAS for other users has to come back untouched.
    EXPECT_EQ(db.SS_TSinonimos(QStringLiteral("SELECT * FROM MA_CUENTAS")), QStringLiteral("SELECT * FROM MA_CUENTAS"));
    // The mark is removed for an administrator too, since the server knows no table called
    // @ADMIN_MV_ASIENTOS. The quoted '@Admin_' is a value and stays, so the removal has to tell
    // literals from names and cannot be a plain replacement over the whole text.
    EXPECT_EQ(db.SS_TSinonimos(QStringLiteral("SELECT * FROM @ADMIN_MV_ASIENTOS WHERE X = '@Admin_'")),
              QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE X = '@Admin_'"));
}
