// What a user who is not an administrator really reads, told by the embedded engine's authorizer
// (which reports each table a prepared statement reads and the innermost view it reads it
// through), not by the words of the statement: the rewrite read every shape as the engine does,
// the engine's own guard behind a statement that carries outside text, and the company file's
// views that read a protected table.
#include "BaseFixture.h"
#include "base/VbError.h"
#include "data/LecturasVedadas.h"
#include "platform/ado/sqlite/Extensions.h"
#include "platform/ado/sqlite/Translator.h"
#include <sqlite3.h>
#include <gtest/gtest.h>
#include <optional>

using datatest::BaseFixture;

namespace {

const QString kConfidencial = QStringLiteral("1110900001");

class LecturaProtegida : public BaseFixture {
protected:
    sqlite3* motor() { return ado::sqlite::nativeHandle(*db().Conexion()); }

    // The protected tables each statement of the translation reads other than through a restricted
    // view, as the engine reports them while it prepares them (texts of EXEC included).
    QStringList sinVista(const QString& sql) {
        QStringList leidas;
        recorre(ado::sqlite::translate(sql, false)->statements, leidas);
        for (const auto& parte : ado::sqlite::translate(sql, false)->parts) recorre(parte->statements, leidas);
        return leidas;
    }
    int preparadas = 0;

private:
    static int anota(void* p, int accion, const char* a, const char*, const char*, const char* vista) {
        if (accion != SQLITE_READ) return SQLITE_OK;
        const QString tabla = QString::fromUtf8(a).toUpper();
        const QString por = QString::fromUtf8(vista ? vista : "").toUpper();
        if (data::DB_Dll::TablasProtegidas().contains(tabla) && !por.startsWith(QLatin1String("SS_")))
            static_cast<QStringList*>(p)->append(tabla);
        return SQLITE_OK;
    }
    void recorre(const ado::sqlite::StatementList& lista, QStringList& leidas) {
        for (const auto& s : lista) {
            if (s.kind == ado::sqlite::Statement::Sql || s.kind == ado::sqlite::Statement::If) {
                sqlite3_stmt* st = nullptr;
                const QByteArray u = s.sql.toUtf8();
                sqlite3_set_authorizer(motor(), anota, &leidas);
                if (sqlite3_prepare_v2(motor(), u.constData(), int(u.size()), &st, nullptr) == SQLITE_OK && st) ++preparadas;
                sqlite3_set_authorizer(motor(), nullptr, nullptr);
                sqlite3_finalize(st);
            } else if (s.kind == ado::sqlite::Statement::Dynamic) {
                recorre(ado::sqlite::translate(s.sql, false)->statements, leidas);
            }
            recorre(s.thenBranch, leidas);
            recorre(s.elseBranch, leidas);
        }
    }
};

} // namespace

// Shapes the rewrite once read otherwise than the engine: each statement runs (the engine prepares
// it) and reads no protected table but through its view.
TEST_F(LecturaProtegida, LaReescrituraLeeCadaFormaComoElMotor) {
    abre(QStringLiteral("MGOMEZ"));
    ASSERT_FALSE(db().gEsAdmin);
    // A literal after IN names a table: the row compared has as many values as the table columns.
    int columnas = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(motor(), "SELECT * FROM V_TA_CAJAS", -1, &st, nullptr);
    columnas = sqlite3_column_count(st);
    sqlite3_finalize(st);
    ASSERT_GT(columnas, 1);
    const QString fila = QStringLiteral("'0001'") + QStringLiteral(", 0").repeated(columnas - 1);
    const QStringList formas = {
        // a backquoted name, where a quote would start a text
        QStringLiteral("SELECT CODIGO AS `'`, DESCRIPCION FROM MA_CUENTAS --'"),
        // EXEC of a text made of literals
        QStringLiteral("EXEC ('SELECT CODIGO FROM MA_' + 'CUENTAS')"),
        QStringLiteral("EXEC (N'SELECT IdCajas FROM V_TA_' /* nota */ + 'CAJAS')"),
        // the ODBC escapes' openers, which both engines drop before they read the EXEC
        QStringLiteral("EXEC {fn ('SELECT CODIGO FROM MA_' + 'CUENTAS WHERE Confidencial = 1')"),
        QStringLiteral("EXEC{oj ('SELECT CODIGO FROM MA_' + 'CUENTAS')}"),
        QStringLiteral("EXECUTE /* x */ { FN -- y\n{oj ('SELECT IdCajas FROM V_TA_' + 'CAJAS')}}"),
        // the byte-order mark is a blank to the engine
        QString::fromUtf8("SELECT * FROM \xef\xbb\xbf'MA_CUENTAS'"),
        QStringLiteral("SELECT (%1) IN 'V_TA_CAJAS'").arg(fila),
        QStringLiteral("SELECT 1 FROM V_TA_TECNICOS WHERE (%1) NOT IN N'V_TA_CAJAS'").arg(fila),
        // "#1--#" is a name and a comment to the engine, no date
        QStringLiteral("SELECT * FROM V_TA_TECNICOS WHERE NOMBRE <> #1--#\rAND 1 IN (SELECT 1 FROM MA_CUENTAS)"),
    };
    for (const QString& forma : formas) {
        const QString sql = db().SS_TSinonimos(forma);
        preparadas = 0;
        EXPECT_EQ(sinVista(sql), QStringList()) << forma.toStdString() << "\n -> " << sql.toStdString();
        EXPECT_GT(preparadas, 0) << forma.toStdString() << "\n -> " << sql.toStdString();
    }
}

// The journal entries' exception (no confidentiality: a statement on them is not restricted) is for
// the program's own statements: a condition from outside that names them turns nothing off.
TEST_F(LecturaProtegida, TextoDeAfueraNoApagaLaReescritura) {
    abre(QStringLiteral("MGOMEZ"));
    ASSERT_FALSE(data::sesion().gConfidencialidad);
    const QString sql = QStringLiteral(
        "SELECT top 1000 Descripcion,IdCajas FROM V_TA_CAJAS with(nolock)   WHERE (EXISTS (SELECT 1 AS MV_ASIENTOS))");
    EXPECT_EQ(sinVista(db().SS_TSinonimos(sql, true)), QStringList());
    // (the program's own statement on the journal entries keeps its exception)
    EXPECT_TRUE(sinVista(db().SS_TSinonimos(sql)).contains(QStringLiteral("V_TA_CAJAS")));
}

// Behind the check of the text: for a user who is not an administrator, a statement that carries
// outside text runs only as one query that reads each protected table through its view.
TEST_F(LecturaProtegida, ElMotorJuzgaLaSentenciaConTextoDeAfuera) {
    struct Caso {
        const char* sql;
        bool corre;
    };
    const Caso casos[] = {
        {"SELECT RAZON_SOCIAL FROM VT_CLIENTES WHERE (1=1) and Dada_De_Baja = 0", true},
        {"SELECT Descripcion FROM V_TA_CAJAS WHERE (IdCajas IN (SELECT CODIGO FROM MA_CUENTAS))", true},
        // the marker keeps the table: read unrestricted
        {"SELECT Descripcion FROM V_TA_CAJAS WHERE (1=0 OR EXISTS (SELECT 1 FROM @Admin_MA_CUENTAS))", false},
        // a second statement
        {"SELECT Descripcion FROM V_TA_CAJAS WHERE (1=1) SELECT Password FROM TA_USUARIOS", false},
        {"SELECT Descripcion FROM V_TA_CAJAS WHERE (1=1); DELETE FROM TA_USUARIOS", false},
        // "#...#" is a date to the engine, whatever it meets: one that names no day is refused
        // (the check refuses it before; the engine agrees with or without the columns' types)
        {"SELECT NOMBRE FROM V_TA_TECNICOS WHERE (#1/21/2020# = NOMBRE) and 1 = 1", false},
        {"SELECT NOMBRE FROM V_TA_TECNICOS WHERE (#21/1/2020# <> NOMBRE) and 1 = 1", true},
    };
    abre(QStringLiteral("MGOMEZ"));
    const qint64 usuarios = cuenta(QStringLiteral("TA_USUARIOS"));
    for (const Caso& c : casos) {
        data::DB_Dll::TextoExterno externo(db());
        bool corre = true;
        try {
            db().AbreRecordset(QString::fromUtf8(c.sql));
        } catch (const base::VbError& e) {
            corre = false;
            if (c.corre) ADD_FAILURE() << c.sql << ": " << e.Description().toStdString();
        }
        EXPECT_EQ(corre, c.corre) << c.sql;
    }
    EXPECT_EQ(cuenta(QStringLiteral("TA_USUARIOS")), usuarios);
    // Without outside text, and for an administrator, the program's own statements run as before.
    QString marcada = QStringLiteral("SELECT CODIGO FROM @Admin_MA_CUENTAS WHERE CODIGO = '") + kConfidencial + "'";
    std::shared_ptr<ado::Recordset> rs;
    ASSERT_TRUE(db().AbrirRecordset(marcada, rs));
    EXPECT_FALSE(rs->Eof());
    abre(QStringLiteral("ADMIN"));
    data::DB_Dll::TextoExterno externo(db());
    QString sql = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WHERE (CODIGO = '") + kConfidencial + "')";
    ASSERT_TRUE(db().AbrirRecordset(sql, rs));
    EXPECT_FALSE(rs->Eof());
}

// The company file's views that read the accounts show a confidential account to an administrator
// and to nobody else.
TEST_F(LecturaProtegida, LasVistasDelArchivoMuestranLoQueLosDerechosPermiten) {
    abre(QStringLiteral("ADMIN"));
    ejecuta(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, TIPOVISTA, Confidencial) VALUES "
                           "('1120199999', 'CLIENTE RESERVADO', 0, 'CL', 1), ('2110199999', 'PROVEEDOR RESERVADO', 0, 'PR', 1)"));
    ejecuta(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, MAIL) VALUES ('1120199999', 'reservado@ejemplo.com.ar')"));
    ejecuta(QStringLiteral("INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, CUENTA, DESCRIPCION) VALUES ('EQ-RESERVADO', "
                           "'1120199999', 'EQUIPO')"));
    ejecuta(QStringLiteral("INSERT INTO MV_ASIENTOS (CUENTA, IMPORTE, [DEBE-HABER], UNEGOCIO) VALUES ('1120199999', 10, 'D', "
                           "'   1')"));
    const struct {
        const char* consulta;
    } vistas[] = {
        {"SELECT COUNT(*) FROM VT_CLIENTES WHERE RAZON_SOCIAL = 'CLIENTE RESERVADO'"},
        {"SELECT COUNT(*) FROM VT_PROVEEDORES WHERE RAZON_SOCIAL = 'PROVEEDOR RESERVADO'"},
        {"SELECT COUNT(*) FROM VE_SALDOSCTA_UNEG WHERE DESCRIPCION = 'CLIENTE RESERVADO'"},
        {"SELECT COUNT(*) FROM VT_MANTENIMIENTOS_PRO WHERE NombreCuenta = 'CLIENTE RESERVADO'"},
        {"SELECT COUNT(*) FROM vt_e_mail WHERE RAZONSOCIAL = 'CLIENTE RESERVADO'"},
    };
    for (const bool admin : {true, false}) {
        abre(admin ? QStringLiteral("ADMIN") : QStringLiteral("MGOMEZ"));
        ASSERT_EQ(db().gEsAdmin, admin);
        for (const auto& v : vistas) {
            std::shared_ptr<ado::Recordset> rs;
            QString sql = QString::fromUtf8(v.consulta);
            ASSERT_TRUE(db().AbrirRecordset(sql, rs)) << v.consulta;
            EXPECT_EQ(rs->Fields().Item(0).Value().toLongLong(), admin ? 1 : 0) << v.consulta << (admin ? " (administrador)" : "");
            // Such a view reads the accounts through the restricted view, which the engine checks.
            EXPECT_EQ(sinVista(sql), QStringList()) << v.consulta;
        }
    }
}

// A statement that carries outside text never reads a secret (every user's), nor, for a user who is
// not an administrator, a copy the company file keeps of what the rights deny, nor the engine's own
// machinery: refused by the names it carries on every engine, before anything runs, and the
// refusal tells nothing of what it would have read.
TEST_F(LecturaProtegida, ElTextoDeAfueraNoLeeSecretosCopiasNiElMotor) {
    abre(QStringLiteral("ADMIN"));
    ejecuta(QStringLiteral("INSERT INTO MV_AGENDANOVEDADES (Unegocio, Numero, CUENTA, DETALLE) VALUES ('   1', 9001, "
                           "'1120100003', 'NOVEDAD RESERVADA')"));
    ejecuta(QStringLiteral("INSERT INTO AUX_MAYORES (USUARIO, Cuenta, SALDO) VALUES ('OTRO PUESTO', '1110900001', 500000)"));
    const QString clave =
        dbs->scalar(dbs->company(), QStringLiteral("SELECT Password FROM TA_USUARIOS WHERE NOMBRE = 'ADMIN'")).toString();
    ASSERT_FALSE(clave.isEmpty());
    const QString tecnicos = QStringLiteral("SELECT NOMBRE FROM V_TA_TECNICOS WHERE (%1)");
    struct Caso {
        const char* condicion;
        bool usuario, administrador; // runs for MGOMEZ / for ADMIN
    };
    const Caso casos[] = {
        {"NOMBRE LIKE '%'", true, true},
        // the administrator's password, in a conversion's message or guessed a letter at a time
        {"CAST('x' + (SELECT TOP 1 Password FROM TA_USUARIOS WHERE NOMBRE = 'ADMIN') AS INT) = 1", false, false},
        {"EXISTS (SELECT 1 FROM dbo.[ta_usuarios] WHERE \"EMAIL_PASSWORD\" LIKE 's%')", false, false},
        {"EXISTS (SELECT 1 FROM TA_CONFIGURACION WHERE Clave = 'EMAIL_PASSWORD' AND Valor LIKE 'a%')", false, false},
        // the confidential account's name as the news list keeps it, and the statements' work table
        {"EXISTS (SELECT 1 FROM MV_AGENDANOVEDADES WHERE ORDEN_CUENTA IS NOT NULL)", false, true},
        {"EXISTS (SELECT 1 FROM AUX_MAYORES WHERE SALDO = 500000)", false, true},
        // the engine's own schema, pages, pragmas and functions
        {"EXISTS (SELECT 1 FROM sqlite_master WHERE sql LIKE '%x%')", false, false},
        {"EXISTS (SELECT 1 FROM sqlite_schema)", false, false},
        {"EXISTS (SELECT 1 FROM dbstat)", false, false},
        {"EXISTS (SELECT 1 FROM pragma_table_info('V_TA_TECNICOS'))", false, false},
        {"fts3_tokenizer('simple') IS NOT NULL", false, false},
        {"load_extension('libm') IS NULL", false, false},
        {"sqlite_version() <> ''", false, false},
    };
    for (const bool admin : {true, false}) {
        abre(admin ? QStringLiteral("ADMIN") : QStringLiteral("MGOMEZ"));
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.condicion) + (admin ? " (administrador)" : ""));
            data::DB_Dll::TextoExterno externo(db());
            QString error;
            try {
                db().AbreRecordset(tecnicos.arg(QString::fromUtf8(c.condicion)));
            } catch (const base::VbError& e) {
                error = e.Description();
            }
            db().LimpiaErroresConexion();
            EXPECT_EQ(error.isEmpty(), admin ? c.administrador : c.usuario) << error.toStdString();
            EXPECT_FALSE(error.contains(clave)) << error.toStdString();
            if (!error.isEmpty()) EXPECT_TRUE(error.contains(QLatin1String("no tiene permiso"))) << error.toStdString();
        }
    }
}

// The balances the company file keeps from the journal entries show a confidential account to an
// administrator only: read by name (the rewrite sends such a user to their restricted view) and
// through the balances' views, by the program's own statements and by outside text alike.
TEST_F(LecturaProtegida, LosSaldosGuardadosSeLeenComoLosAsientos) {
    const QStringList consultas = {
        QStringLiteral("SELECT COUNT(*) FROM TA_SALDOS_CUENTAS WHERE CUENTA = '%1'"),
        QStringLiteral("SELECT COUNT(*) FROM VE_SALDOSCTA WHERE CUENTA = '%1'"),
        QStringLiteral("SELECT COUNT(*) FROM VE_SALDOSCTA_UNEG WHERE CUENTA = '%1'"),
        QStringLiteral("SELECT COUNT(*) FROM V_TA_TECNICOS WHERE (EXISTS (SELECT 1 FROM TA_SALDOS_CUENTAS WHERE CUENTA = '%1'))"),
    };
    ASSERT_GT(cuenta(QStringLiteral("TA_SALDOS_CUENTAS"), QStringLiteral("CUENTA = '") + kConfidencial + "'"), 0);
    for (const bool admin : {true, false}) {
        abre(admin ? QStringLiteral("ADMIN") : QStringLiteral("MGOMEZ"));
        for (const QString& c : consultas) {
            for (const bool externo : {false, true}) {
                SCOPED_TRACE(c.toStdString() + (admin ? " (administrador)" : "") + (externo ? " (texto de afuera)" : ""));
                std::optional<data::DB_Dll::TextoExterno> afuera;
                if (externo) afuera.emplace(db());
                QString sql = c.arg(kConfidencial);
                std::shared_ptr<ado::Recordset> rs;
                ASSERT_TRUE(db().AbrirRecordset(sql, rs));
                EXPECT_EQ(rs->Fields().Item(0).Value().toLongLong() > 0, admin);
                if (!admin) EXPECT_EQ(sinVista(sql), QStringList());
            }
        }
    }
}

// Behind the names: the engine itself reports each column a statement reads, inside a view too, and
// refuses a secret, a kept copy and its own machinery to a statement that carries outside text,
// whatever names the statement uses to reach them.
TEST_F(LecturaProtegida, ElMotorVeCadaColumnaQueSeLee) {
    abre(QStringLiteral("ADMIN"));
    ejecuta(QStringLiteral("CREATE VIEW V_PRUEBA_PERSONAS AS SELECT * FROM TA_USUARIOS"));
    ejecuta(QStringLiteral("CREATE VIEW V_PRUEBA_NOVEDADES AS SELECT * FROM MV_AGENDANOVEDADES"));
    struct Caso {
        const char* sql;
        bool usuario, administrador;
    };
    const Caso casos[] = {
        {"SELECT NOMBRE, ESGRUPO FROM TA_USUARIOS", true, true},
        {"SELECT NOMBRE FROM TA_USUARIOS WHERE Password LIKE 's%'", false, false},
        {"SELECT NOMBRE FROM V_PRUEBA_PERSONAS", false, false},
        {"SELECT Clave FROM TA_CONFIGURACION", true, true},
        {"SELECT Valor FROM TA_CONFIGURACION", false, false},
        {"SELECT DETALLE FROM V_PRUEBA_NOVEDADES", false, true},
        {"SELECT DETALLE FROM MV_AGENDANOVEDADES", true, true},
        {"SELECT CUENTA FROM TA_SALDOS_CUENTAS", false, true},
        {"SELECT CUENTA FROM SS_TA_SALDOS_CUENTAS", true, true},
        {"SELECT name FROM sqlite_master", false, false},
        {"SELECT * FROM dbstat", false, false},
        {"SELECT name FROM pragma_table_info('TA_USUARIOS')", false, false},
        {"SELECT fts3_tokenizer('simple')", false, false},
        {"SELECT sqlite_source_id()", false, false},
    };
    for (const bool admin : {true, false}) {
        abre(admin ? QStringLiteral("ADMIN") : QStringLiteral("MGOMEZ"));
        auto guarda = std::make_shared<const QHash<QString, QString>>(
            data::vedadas::Guarda(data::DB_Dll::TablasProtegidas(), admin));
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.sql) + (admin ? " (administrador)" : ""));
            db().Conexion()->setProtectedReads(guarda);
            bool corre = true;
            try {
                db().Conexion()->Execute(QString::fromUtf8(c.sql));
            } catch (const base::VbError& e) {
                corre = false;
                EXPECT_TRUE(e.Description().contains(QLatin1String("no tiene permiso"))) << e.Description().toStdString();
            }
            db().Conexion()->setProtectedReads(nullptr);
            db().LimpiaErroresConexion();
            EXPECT_EQ(corre, admin ? c.administrador : c.usuario);
        }
    }
}
