// The LIKE search of the look-up list.
#include "LookupsFixture.h"
#include "base/Dialogs.h"
#include "data/Configuracion.h"
#include "data/Sesion.h"
#include "data/SqlTexto.h"
#include "lookups/ModGlobalConsultaLike.h"
#include "lookups/ModGlobalConsultas.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace lookupstest {
namespace {

class ConsultaLikeTest : public LookupsFixture {
protected:
    void SetUp() override {
        LookupsFixture::SetUp();
        ModGlobal::InicializaConsultas();
        cuentaCliente("1120100010", "D'Angelo Hermanos S.R.L.", "30712345671");
        cuentaCliente("1120100011", "Dangelo Climatizacion", "20123456786");
        cuentaCliente("1120100012", "Refrigeracion 50% Off", "20111111112");
        cuentaCliente("1120100013", "Aire 500 S.R.L.", "20222222223");
        cuentaCliente("1120100014", "Arenera_Sur", "20333333334");
        eligeFila([](const ado::Recordset&) { return 0L; });
    }
    QStringList busca(const QString& tabla, const QString& texto, QString* codigo = nullptr) {
        QString c = QStringLiteral("sin cambio");
        ModGlobal::SubConsultaLike(tabla, texto, c);
        if (codigo) *codigo = c;
        return columnaMostrada(tabla.compare("MA_CUENTAS", Qt::CaseInsensitive) == 0 ? "DESCRIPCION" : "RAZON_SOCIAL");
    }
};

TEST_F(ConsultaLikeTest, TypedTextIsSearchedAsDataWithItsWildcards) {
    QString codigo;
    EXPECT_EQ(busca("VT_CLIENTES", "D'Angelo", &codigo), QStringList{"D'Angelo Hermanos S.R.L."});
    EXPECT_EQ(codigo, QStringLiteral("1120100010"));
    EXPECT_EQ(busca("VT_CLIENTES", "50%"), QStringList{"Refrigeracion 50% Off"});
    EXPECT_EQ(busca("MA_CUENTAS", "50%"), QStringList{"Refrigeracion 50% Off"});
    EXPECT_EQ(busca("VT_CLIENTES", "a_e"), QStringList{});
    EXPECT_EQ(busca("VT_CLIENTES", "a_S"), QStringList{"Arenera_Sur"});
    EXPECT_EQ(busca("VT_CLIENTES", "x' OR '1'='1"), QStringList{});
    // The customers are also found by document number.
    EXPECT_EQ(busca("VT_CLIENTES", "3071234"), QStringList{"D'Angelo Hermanos S.R.L."});
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(ConsultaLikeTest, StatementsOfTheCustomersAndTheRowLimit) {
    auto q = ModGlobal::ArmaConsultaLike("VT_CLIENTES", "", false, "");
    EXPECT_EQ(q.Sentencia,
              QStringLiteral(
                  "SELECT top 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES with(nolock)   WHERE Dada_De_Baja = 0 "
                                 "ORDER BY CODIGO"));
    EXPECT_EQ(q.CampoClave, QStringLiteral("CODIGO"));
    configura("TopConsArt", "250");
    q = ModGlobal::ArmaConsultaLike("VT_CLIENTES", "Ab", false, "IdVendedor = '   1'");
    EXPECT_EQ(q.Sentencia, QStringLiteral("SELECT top 250 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES with(nolock)  WHERE "
                                          "(RAZON_SOCIAL LIKE ? ESCAPE '\\' OR NUMERO_DOCUMENTO LIKE ? ESCAPE '\\')  AND "
                                          "IdVendedor = '   1' and Dada_De_Baja = 0 ORDER BY CODIGO"));
    EXPECT_EQ(q.Parametros, (QVariantList{"%Ab%", "%Ab%"}));
    configura("TopConsArt", "cero");
    q = ModGlobal::ArmaConsultaLike("VT_PROVEEDORES", "", false, "X = 1");
    EXPECT_EQ(q.Sentencia,
              QStringLiteral("SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE X = 1 ORDER BY CODIGO"));
    // A typed text equal to the customers' title counts as nothing typed.
    q = ModGlobal::ArmaConsultaLike("VT_CLIENTES", data::configuracion().gTituloClientes.toLower(), false, "");
    EXPECT_TRUE(q.Parametros.isEmpty());
}

TEST_F(ConsultaLikeTest, DefinitionConditionsAreJoinedAndCheckedCharacters) {
    ModGlobal::AgregaDefinicionConsulta({"TEC", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|", "ACTIVO = 1"});
    auto q = ModGlobal::ArmaConsultaLike("V_TA_TECNICOS", "", false, "X = 2");
    // The default record for the technicians comes first in the file and has no condition.
    EXPECT_EQ(q.Sentencia, QStringLiteral("SELECT top 1000 NOMBRE,IDTECNICO FROM V_TA_TECNICOS with(nolock)   WHERE X = 2 "
                                          "ORDER BY IDTECNICO"));

    ModGlobal::AgregaDefinicionConsulta({"EV", "V_MA_EMAIL", "|Evento|", "Activo = 1"});
    q = ModGlobal::ArmaConsultaLike("V_MA_EMAIL", "", false, "X = 2");
    EXPECT_EQ(q.Sentencia,
              QStringLiteral("SELECT top 1000 Evento FROM V_MA_EMAIL  with(nolock)  WHERE (Activo = 1) and X = 2 "
                             "ORDER BY EVENTO"));

    ModGlobal::AgregaDefinicionConsulta({"MALA", "V_TA_MALA", "|Descripcion|", "1=1; DELETE FROM MA_CUENTAS"});
    QString codigo = "igual";
    ModGlobal::SubConsultaLike("V_TA_MALA", "", codigo);
    EXPECT_EQ(codigo, QStringLiteral("igual"));
    EXPECT_EQ(listasMostradas, 0);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("no es válida")));

    // A table that is not a plain name never reaches the database.
    dlg->clear();
    const auto cuentas = valor("SELECT COUNT(*) FROM MA_CUENTAS").toLongLong();
    ModGlobal::SubConsultaLike("VT_CLIENTES; DELETE FROM MA_CUENTAS", "", codigo);
    EXPECT_EQ(codigo, QStringLiteral("igual"));
    EXPECT_EQ(listasMostradas, 0);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("no es válido")));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MA_CUENTAS").toLongLong(), cuentas);
}

// A condition read from the definitions file is a condition: anything that would turn it into
// another statement is refused with a message, and a sub-query in it passes the row-security
// rewrite like the rest of the statement.
TEST_F(ConsultaLikeTest, DefinitionConditionIsOnlyACondition) {
    struct Caso {
        const char* tabla;
        const char* condicion;
        const char* motivo;
    };
    const Caso rechazadas[] = {
        {"V_R1", "1=0 UNION SELECT DESCRIPCION, CODIGO FROM \"MA_CUENTAS\" WHERE Confidencial = 1", "UNION"},
        {"V_R2", "1=0 union all select DESCRIPCION from MA_CUENTAS", "UNION"},
        {"V_R3", "Activo = 1 -- resto", "comentarios"},
        {"V_R4", "Activo = 1 /* x */", "comentarios"},
        {"V_R5", "Activo = 1; DELETE FROM MA_CUENTAS", "\";\""},
        {"V_R6", "CODIGO IN (SELECT CODIGO FROM @Admin_MA_CUENTAS)", "@Admin_"},
        {"V_R7", "Activo = 1) OR (1=1", "paréntesis"},
        {"V_R8", "Activo = 'x", "sin cerrar"},
        {"V_R9", "1=1 EXEC('SELECT 1')", "EXEC"},
        {"V_R10", "CODIGO IN (SELECT CODIGO INTO #T FROM MA_CUENTAS)", "INTO"},
        {"V_R11", "1=0 EXCEPT SELECT 1", "EXCEPT"},
        {"V_R12", "X IN (SELECT ` \"a ` FROM MA_CUENTAS)", "`"},
        // A keyword glued to a number or a "$" is still that keyword to the engines.
        {"V_R13", "1=1UNION SELECT Password FROM TA_USUARIOS", "UNION"},
        {"V_R14", "1=0 OR 1.5e1UNION SELECT 1", "UNION"},
        {"V_R15", "X = $UNION SELECT 1", "UNION"},
        {"V_R16", "X = 0x1FINTO #T", "INTO"},
        {"V_R17", "F = #31/12/2026#UNION SELECT 1", "UNION"},
    };
    for (const Caso& c : rechazadas) {
        dlg->clear();
        ModGlobal::AgregaDefinicionConsulta({"MALA", c.tabla, "|Descripcion|", c.condicion});
        const auto q = ModGlobal::ArmaConsultaLike(c.tabla, "", false, "");
        EXPECT_TRUE(q.Sentencia.isEmpty()) << c.condicion;
        EXPECT_TRUE(q.Aviso.startsWith(
            QStringLiteral("La condición de la consulta de %1 en el archivo de consultas no es válida").arg(c.tabla)))
            << q.Aviso.toStdString();
        EXPECT_TRUE(q.Aviso.contains(QString::fromUtf8(c.motivo))) << q.Aviso.toStdString();
    }
    // The column list is columns only.
    ModGlobal::AgregaDefinicionConsulta({"COLS", "V_C1", "|NOMBRE FROM TA_USUARIOS UNION SELECT Password|", ""});
    EXPECT_TRUE(ModGlobal::ArmaConsultaLike("V_C1", "", false, "").Sentencia.isEmpty());
    EXPECT_TRUE(ModGlobal::ArmaConsultaLike("V_C1", "", false, "").Aviso.contains(QStringLiteral("no son válidas")));
    // Quoted text may hold any of those words and marks.
    ModGlobal::AgregaDefinicionConsulta({"BIEN", "V_B1", "|Descripcion|", "OBS <> 'a; UNION -- /*' AND [X;Y] = 1"});
    EXPECT_TRUE(ModGlobal::ArmaConsultaLike("V_B1", "", false, "").Aviso.isEmpty());

    // A sub-query reads through the view for a user who is not an administrator.
    ModGlobal::AgregaDefinicionConsulta({"CAJAS", "V_TA_CAJAS", "|Descripcion|IdCajas|",
                                         "1=0 OR EXISTS (SELECT 1 FROM \"MA_CUENTAS\" WHERE Confidencial = 1)"});
    QString codigo;
    ModGlobal::SubConsultaLike("V_TA_CAJAS", "", codigo);
    EXPECT_FALSE(columnaMostrada("Descripcion").isEmpty());
    db().gEsAdmin = false;
    ModGlobal::SubConsultaLike("V_TA_CAJAS", "", codigo);
    EXPECT_TRUE(columnaMostrada("Descripcion").isEmpty());
}

// A condition of the file is one boolean expression and nothing else, judged by how it reads, not by
// its words: what would follow the expression (a statement, a clause) is refused whatever it is.
TEST_F(ConsultaLikeTest, DefinitionConditionIsOneExpression) {
    struct Caso {
        const char* condicion;
        const char* motivo;
    };
    const Caso rechazadas[] = {
        {"1=1 SELECT Password AS Descripcion, NOMBRE AS IdCajas FROM TA_USUARIOS", "SELECT"},
        {"(1=1) SELECT Password AS Descripcion FROM TA_USUARIOS", "SELECT"},
        {"1=0 OR 1.5SELECT Password AS Descripcion FROM TA_USUARIOS", "SELECT"},
        {"1=1 IF 1=1 SELECT Password FROM TA_USUARIOS", "IF"},
        {"1=1 PRINT 'x'", "PRINT"},
        {"1=1 WHILE 1=0 SELECT 1", "WHILE"},
        {"1=1 RAISERROR('x', 16, 1)", "RAISERROR"},
        {"1=1 DISABLE TRIGGER ALL ON MA_CUENTAS", "DISABLE"},
        {"1=1 WRITETEXT MA_CUENTAS.DESCRIPCION 0x0 'x'", "WRITETEXT"},
        {"X = 1 Y", "Y"},
        // the engine reads the name "#1" and a comment here, no date
        {"CODIGO <> #1--#", "comentarios"},
        // a literal after IN names a table on the embedded engine
        {"Descripcion <> #1/1/2020# AND (IdCajas,1) IN 'V_TA_CAJAS'", "'...'"},
        // a dotless i is an I to the translator
        {"1=1 BEG\u0131N TRANSACT\u0131ON", "BEGIN"},
        {"1=1 COMM\u0131T", "COMMIT"},
        {"EXISTS (SELECT 1 FROM MA_CUENTAS UNION SELECT 2)", "UNION"},
        {"X IN (SELECT 1 FROM V_TA_CAJAS WHILE)", "WHILE"},
        {"1 =", "completa"},
        // a date the embedded engine reads and refuses wherever it stands (month 21)
        {"#1/21/2020# = Nombre", "fecha que no existe"},
    };
    for (const Caso& c : rechazadas) {
        const QString motivo = data::sqltexto::MotivoCondicionInvalida(QString::fromUtf8(c.condicion));
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.motivo))) << c.condicion << " -> " << motivo.toStdString();
    }
    const char* const aceptadas[] = {
        "ACTIVO = 1",
        "X = 1 AND (Y LIKE 'a%' ESCAPE '\\' OR NOT Z BETWEEN 1 AND 2) AND W IS NOT NULL",
        "CASE WHEN X = 1 THEN 'a' ELSE 'b' END = 'a' AND CAST(Y AS VARCHAR(10)) <> CONVERT(VARCHAR(10), Z, 103)",
        "F >= #31/12/2026# AND ISNULL(G, 0) IN (1, 2, -3.5) AND LEFT(H, 2) = N'AB'",
        "EXISTS (SELECT 1 AS MV_ASIENTOS)",
        "#21/1/2020# <> F AND X COLLATE Modern_Spanish_CI_AI LIKE 'a%' AND TRY_CONVERT(int, Y, 0) > TRY_CAST(Z AS DECIMAL(9, 2))",
        "CODIGO IN (SELECT TOP 5 M.CODIGO FROM dbo.MA_CUENTAS M WITH (NOLOCK) LEFT JOIN [V_TA_CAJAS] C ON C.IdCajas = "
        "M.CODIGO WHERE M.TITULO = 0 GROUP BY M.CODIGO HAVING COUNT(*) > 0)",
    };
    for (const char* c : aceptadas)
        EXPECT_EQ(data::sqltexto::MotivoCondicionInvalida(QString::fromUtf8(c)), QString()) << c;
}

// What the file's condition can reach on the embedded engine, for a user who is not an
// administrator: never a confidential row, never the program's own condition dropped.
TEST_F(ConsultaLikeTest, DefinitionConditionReadsOnlyWhatTheRightsAllow) {
    sqlite("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, TIPOVISTA, Confidencial) VALUES "
           "('1120199999', 'Cliente Reservado', 0, 'CL', 1)");
    QString codigo;
    // The customers' own view shows a confidential customer to an administrator only.
    ModGlobal::SubConsultaLike("VT_CLIENTES", "Reservado", codigo);
    EXPECT_EQ(columnaMostrada("RAZON_SOCIAL"), QStringList{"Cliente Reservado"});
    db().gEsAdmin = false;
    ModGlobal::SubConsultaLike("VT_CLIENTES", "Reservado", codigo);
    EXPECT_EQ(columnaMostrada("RAZON_SOCIAL"), QStringList{});

    // A condition that names the journal entries turns nothing off: the boxes' look-up reads the
    // restricted view (the confidential box stays out).
    const auto cajas = valor("SELECT COUNT(*) FROM V_TA_CAJAS").toLongLong();
    const auto visibles = valor("SELECT COUNT(*) FROM V_TA_CAJAS WHERE IFNULL(Confidencial, 0) = 0").toLongLong();
    ASSERT_LT(visibles, cajas);
    ModGlobal::AgregaDefinicionConsulta({"CAJAS", "V_TA_CAJAS", "|Descripcion|IdCajas|", "EXISTS (SELECT 1 AS MV_ASIENTOS)"});
    ModGlobal::SubConsultaLike("V_TA_CAJAS", "", codigo);
    EXPECT_EQ(columnaMostrada("Descripcion").size(), visibles);

    // The file's ORs stay its own: the caller's condition after it still holds.
    ModGlobal::AgregaDefinicionConsulta({"FAM", "V_TA_FAMILIAS", "|Descripcion|IdFamilia|", "1=1 OR 1=1"});
    ModGlobal::SubConsultaLike("V_TA_FAMILIAS", "", codigo, 0, 0, "IdFamilia = 'NINGUNA'");
    EXPECT_EQ(columnaMostrada("Descripcion"), QStringList{});
    ModGlobal::SubConsultaLike("V_TA_FAMILIAS", "", codigo);
    EXPECT_FALSE(columnaMostrada("Descripcion").isEmpty());
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// The record's column list is outside text as well: a list of columns with optional aliases and
// nothing else, and a word in it (an alias named after the journal entries) never turns the
// row-security rewrite off, with confidentiality off and no condition, as MGOMEZ.
TEST_F(ConsultaLikeTest, DefinitionColumnsAreOnlyColumnsAndTurnNothingOff) {
    sqlite("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, TIPOVISTA, Confidencial) VALUES "
           "('1120199999', 'Cliente Reservado', 0, 'CL', 1)");
    const auto visibles = valor("SELECT COUNT(*) FROM V_TA_CAJAS WHERE IFNULL(Confidencial, 0) = 0").toLongLong();
    ASSERT_LT(visibles, valor("SELECT COUNT(*) FROM V_TA_CAJAS").toLongLong());
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("MGOMEZ")));
    ASSERT_FALSE(db().gEsAdmin);
    // the business keeps no confidentiality: the journal entries' exception stands
    data::sesion().gConfidencialidad = false;
    const QString archivo = inhouse::gConsultaCodigos().ArchivoConsultas;
    QFile::remove(archivo);
    ModGlobal::AgregaDefinicionConsulta({"CAJAS", "V_TA_CAJAS", "|Descripcion|IdCajas AS MV_ASIENTOS|", ""});
    ModGlobal::AgregaDefinicionConsulta({"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO MV_ASIENTOS|", ""});
    QString codigo;
    ModGlobal::SubConsultaLike("V_TA_CAJAS", "", codigo);
    EXPECT_EQ(columnaMostrada("Descripcion").size(), visibles);
    EXPECT_EQ(busca("MA_CUENTAS", "Reservado"), QStringList{});
    EXPECT_EQ(busca("MA_CUENTAS", "D'Angelo"), QStringList{"D'Angelo Hermanos S.R.L."});
    EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().value(0).prompt.toStdString();

    struct Caso {
        const char* campos;
        bool valida;
    };
    const Caso casos[] = {
        {"|V_TA_CAJAS.Descripcion|[IdCajas] AS Codigo|", true},
        {"|Descripcion|IdCajas Codigo|V_TA_CAJAS.*|", true},
        {"|Descripcion|IdCajas AS @Admin_MV_ASIENTOS|", false},
        {"|Descripcion|IdCajas FOR XML|", false},
        {"|Descripcion|IdCajas OPTION|", false},
        {"|Descripcion|IdCajas AS A B|", false},
        {"|Descripcion + Password|IdCajas|", false},
        {"|Descripcion|IdCajas AS 'x'|", false},
        {"|Descripcion|$1 AS X|", false},
        {"|Descripcion|IdCajas AS FROM|", false},
    };
    // An alias on the first column leaves the search on the column.
    QFile::remove(archivo);
    ModGlobal::AgregaDefinicionConsulta({"CAJAS", "V_TA_CAJAS", "|V_TA_CAJAS.[Descripcion] AS Caja|IdCajas|", ""});
    dlg->clear();
    ModGlobal::SubConsultaLike("V_TA_CAJAS", "CENTRAL", codigo);
    EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().value(0).prompt.toStdString();
    EXPECT_FALSE(columnaMostrada("Caja").isEmpty());
    for (const Caso& c : casos) {
        QFile::remove(archivo);
        ModGlobal::AgregaDefinicionConsulta({"CAJAS", "V_TA_CAJAS", c.campos, ""});
        const auto q = ModGlobal::ArmaConsultaLike("V_TA_CAJAS", "", false, "");
        EXPECT_EQ(q.Sentencia.isEmpty(), !c.valida) << c.campos << " " << q.Aviso.toStdString();
        EXPECT_EQ(q.Aviso.contains(QStringLiteral("no son válidas")), !c.valida) << c.campos;
        EXPECT_TRUE(q.TextoExterno) << c.campos;
    }
}

// Every look-up of the definitions the program writes runs for MGOMEZ, now that each statement
// built from the file is read as outside text (under the engine's guard on this engine).
TEST_F(ConsultaLikeTest, EveryDefaultLookupRunsForAUserWhoIsNotAnAdministrator) {
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("MGOMEZ")));
    ASSERT_FALSE(db().gEsAdmin);
    for (const char* tabla : {"V_MA_ARTICULOS", "STK_MA_ARTICULOS", "VT_CLIENTES", "VT_PROVEEDORES", "MA_CONTACTOS",
                              "V_TA_VENDEDORES", "V_TA_TECNICOS", "V_MA_MANTENIMIENTOS", "MA_CUENTAS", "V_TA_Tareas",
                              "V_TA_UnidadNegocio", "V_TA_DEPOSITO"}) {
        dlg->clear();
        const int antes = listasMostradas;
        QString codigo;
        ModGlobal::SubConsultaLike(tabla, "a", codigo);
        EXPECT_TRUE(dlg->questions().isEmpty()) << tabla << ": " << dlg->questions().value(0).prompt.toStdString();
        EXPECT_EQ(listasMostradas, antes + 1) << tabla;
    }
}

// Conditions of one expression an office writes, in the server's forms, through the customers' F5
// as MGOMEZ: accepted by the check and run by the embedded engine with the server's meaning.
TEST_F(ConsultaLikeTest, OfficeConditionsInTheServersFormsRun) {
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("MGOMEZ")));
    const QString archivo = inhouse::gConsultaCodigos().ArchivoConsultas;
    struct Caso {
        const char* condicion;
        const char* muestra;
        const char* oculta;
    };
    const Caso casos[] = {
        {"RAZON_SOCIAL COLLATE Modern_Spanish_CI_AI LIKE 'A%'", "Aire 500 S.R.L.", "Dangelo Climatizacion"},
        {"RAZON_SOCIAL COLLATE Modern_Spanish_CI_AI = 'DANGELO CLIMATIZACIÓN'", "Dangelo Climatizacion", "Aire 500 S.R.L."},
        {"RAZON_SOCIAL COLLATE SQL_Latin1_General_CP1_CI_AS = 'dangelo climatizacion'", "Dangelo Climatizacion", "Aire 500 S.R.L."},
        {"RAZON_SOCIAL COLLATE Latin1_General_BIN = 'dangelo climatizacion'", nullptr, "Dangelo Climatizacion"},
        // a CUIT is past an int's range: NULL, as on the server
        {"TRY_CONVERT(int, NUMERO_DOCUMENTO) > 0", nullptr, "Refrigeracion 50% Off"},
        {"TRY_CONVERT(int, NUMERO_DOCUMENTO) IS NULL AND TRY_CONVERT(smallint, '40000') IS NULL AND CODIGO = '1120100012'",
         "Refrigeracion 50% Off", "Aire 500 S.R.L."},
        {"TRY_CONVERT(bigint, NUMERO_DOCUMENTO) > 0 AND CODIGO = '1120100012'", "Refrigeracion 50% Off", "Aire 500 S.R.L."},
        {"TRY_CONVERT(int, RAZON_SOCIAL) IS NULL AND TRY_CONVERT(int, '12') = 12 AND CODIGO = '1120100013'", "Aire 500 S.R.L.",
         "Arenera_Sur"},
        {"TRY_CAST(RAZON_SOCIAL AS INT) IS NULL AND TRY_CAST('7' AS INT) = 7 AND CODIGO = '1120100011'",
         "Dangelo Climatizacion", "Aire 500 S.R.L."},
        {"IIF(CODIGO = '1120100013', 1, 0) = 1", "Aire 500 S.R.L.", "Arenera_Sur"},
        {"CONVERT(VARCHAR(10), GETDATE(), 103) LIKE '__/__/____' AND CODIGO = '1120100013'", "Aire 500 S.R.L.", "Arenera_Sur"},
        {"RAZON_SOCIAL + ' ' + CODIGO LIKE '%1120100014'", "Arenera_Sur", "Aire 500 S.R.L."},
        {"CASE WHEN LEN(RAZON_SOCIAL) > 20 THEN 1 ELSE 0 END = 1 AND CODIGO LIKE '11201000%'", "D'Angelo Hermanos S.R.L.",
         "Aire 500 S.R.L."},
        {"UPPER(LTRIM(RTRIM(LEFT(RAZON_SOCIAL, 4)))) = 'AIRE'", "Aire 500 S.R.L.", "Arenera_Sur"},
    };
    for (const Caso& c : casos) {
        dlg->clear();
        QFile::remove(archivo);
        ModGlobal::AgregaDefinicionConsulta({"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|", QString::fromUtf8(c.condicion)});
        const int antes = listasMostradas;
        QString codigo;
        ModGlobal::SubConsultaLike("VT_CLIENTES", "", codigo);
        EXPECT_TRUE(dlg->questions().isEmpty()) << c.condicion << ": " << dlg->questions().value(0).prompt.toStdString();
        EXPECT_EQ(listasMostradas, antes + 1) << c.condicion;
        const QStringList vistos = columnaMostrada("RAZON_SOCIAL");
        if (c.muestra) EXPECT_TRUE(vistos.contains(QString::fromUtf8(c.muestra))) << c.condicion;
        if (c.oculta) EXPECT_FALSE(vistos.contains(QString::fromUtf8(c.oculta))) << c.condicion;
    }
}

TEST_F(ConsultaLikeTest, ArticlesWordsAndStock) {
    sqlite("INSERT INTO V_MA_ARTICULOS (IDARTICULO, Descripcion, IDUNIDAD) VALUES "
           "('A1', 'Aire acondicionado Split 3000 frigorias', 'UN'), ('A2', 'Split de pared', 'UN'), "
           "('A3', 'Aire portatil', 'UN')");
    QString codigo;
    configura("UsaConsultaLIKE", "SI");
    ModGlobal::SubConsultaLike("V_MA_ARTICULOS", "aire split", codigo);
    EXPECT_EQ(columnaMostrada("DESCRIPCION"), QStringList{"Aire acondicionado Split 3000 frigorias"});
    EXPECT_EQ(codigo, QStringLiteral("A1"));
    configura("UsaConsultaLIKE", "NO");
    ModGlobal::SubConsultaLike("V_MA_ARTICULOS", "split", codigo);
    EXPECT_EQ(columnaMostrada("DESCRIPCION"), QStringList{"Split de pared"});
    ModGlobal::SubConsultaLike("STK_MA_ARTICULOS", "aire", codigo);
    EXPECT_EQ(columnaMostrada("DESCRIPCION").size(), 2);
    EXPECT_FALSE(columnaMostrada("Deposito").isEmpty());

    configura("EXIGECLAVECONSULTALIKEARTICULOS", "SI");
    data::CargaConfiguracion();
    const int antes = listasMostradas;
    ModGlobal::SubConsultaLike("V_MA_ARTICULOS", "  ", codigo);
    EXPECT_EQ(listasMostradas, antes);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(QStringLiteral("Atención, por la gran cantidad de Artículos")));
}

TEST_F(ConsultaLikeTest, WithoutDefinitionsFile) {
    QFile::remove(inhouse::gConsultaCodigos().ArchivoConsultas);
    QString codigo = "previo";
    ModGlobal::SubConsultaLike("VT_PROVEEDORES", "", codigo);
    EXPECT_EQ(codigo, QStringLiteral("previo"));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt,
              QStringLiteral("No hay seleccionados campos personalizados para la consulta de Proveedores"));
    // The customers warn and still list every customer; the choice comes back.
    dlg->clear();
    ModGlobal::SubConsultaLike("VT_CLIENTES", "", codigo);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(listasMostradas, 1);
    EXPECT_FALSE(codigo.isEmpty());
    EXPECT_NE(codigo, QStringLiteral("previo"));
    // Cancelling empties the code.
    eligeFila([](const ado::Recordset&) { return -1L; });
    ModGlobal::SubConsultaLike("VT_CLIENTES", "", codigo);
    EXPECT_EQ(codigo, QString());
}

TEST_F(ConsultaLikeTest, RecipientsAndTroopsHandBackTheirExtraValues) {
    sqlite("INSERT INTO MA_DESTINATARIOS (Cliente, Codigo, Sucursal, Nombre, Domicilio) VALUES "
           "('0042', 'DEST000000000001', 'SUC001', 'Deposito Norte', 'Ruta 8 km 50')");
    QString codigo, d1 = "x", d2 = "x", d3 = "x";
    ModGlobal::SubConsultaLike("MA_DESTINATARIOS", "norte", codigo, 0, 0, "", &d1, &d2, &d3);
    EXPECT_EQ(codigo, QStringLiteral("DEST000000000001"));
    EXPECT_EQ(d1, QStringLiteral("SUC001"));
    EXPECT_EQ(d2, QString());
    EXPECT_EQ(d3, QStringLiteral("0042"));

    sqlite("INSERT INTO V_MV_TROPA (DTE, IdTropa, Patente) VALUES ('DTE-77', 'T1', 'AB123CD')");
    ModGlobal::SubConsultaLike("V_MV_TROPA", "77", codigo, 0, 0, "", &d1);
    EXPECT_EQ(codigo, QStringLiteral("DTE-77"));
    EXPECT_EQ(d1, QStringLiteral("1"));
    // The troop definition was written on the first use.
    EXPECT_EQ(ModGlobal::LeeDefinicionesConsulta().size(), 12);
}

} // namespace
} // namespace lookupstest
