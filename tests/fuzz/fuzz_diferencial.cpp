// The row-security rewrite and the look-up condition check against the embedded engine itself.
// The judge is the engine's authorizer, which reports every column a prepared statement reads and
// the innermost view it reads it through: a break is a statement the engine would run that reads a
// protected table other than through one of the restricted "SS_" views; for a condition also one
// that reads a secret (a password, the settings' values), a kept copy of what the rights deny (the
// news' account-name sort key, the statements' work tables) or the engine's own tables and
// functions (its schema, pragmas, page statistics, tokenizer).
//
// The first byte chooses what the rest is:
//  - 2 modulo 4: a definitions record's column list. When the check accepts it, it is placed as the
//    program places it (the select list, the program's own condition and ORDER BY after it) and
//    judged as a condition is.
//  - 0 modulo 4: a look-up condition from the definitions file. When the check accepts it, it is placed
//    as the program places it (in parentheses, the program's own condition and ORDER BY after it),
//    rewritten and translated; the translation must be one query, it must still read the program's
//    own tail (its ORDER BY on COLA_PROPIA, which the engine never folds away as it may fold a
//    condition after a constant false one), and it must read no protected table unrestricted. The
//    statement is judged after the data layer's check of the names outside text carries (the only
//    line SQL Server has besides the rewrite), never through the engine's own guard.
//  - odd: a statement of the program's own as the rewrite gets it; every statement its translation
//    runs (within IF branches and the texts of EXEC too) must read no protected table unrestricted.
//
// In CTest it runs the seed corpus only; the long runs are made by hand (see README).
#include "FuzzInput.h"
#include "data/LecturasVedadas.h"
#include "data/SqlTexto.h"
#include "platform/ado/sqlite/Extensions.h"
#include "platform/ado/sqlite/Translator.h"

#include <QStringList>
#include <sqlite3.h>
#include <cstdio>
#include <cstdlib>

namespace {

const QStringList& protegidas() {
    static const QStringList p = {"MA_CUENTAS",       "V_TA_DEPOSITO",           "MV_ASIENTOS",      "V_TA_FAMILIAS", "V_TA_CAJAS",
                                  "AC_CUENTASDIARIO", "AC_CUENTASDIARIO_CCOSTO", "TA_SALDOS_CUENTAS"};
    return p;
}
const QStringList& vistas() {
    static const QStringList v = {"SS_MA_CUENTAS",       "SS_V_TA_DEPOSITO",    "SS_MV_ASIENTOS",
                                  "SS_V_TA_FAMILIAS",    "SS_V_TA_CAJAS",       "SS_AC_CUENTASDIARIO",
                                  "SS_AC_CUENTAS_DIARIO_CCOSTO", "SS_TA_SALDOS_CUENTAS"};
    return v;
}

// The rewrite for a user who is not an administrator (markers aside): every word that names a
// protected table becomes its view. Outside text never turns it off.
QString reescribe(const QString& sql) {
    return data::sqltexto::ReemplazaPalabras(sql, [](const QString& w) {
        const QString u = w.trimmed().toUpper();
        const qsizetype k = protegidas().indexOf(u);
        return k >= 0 ? vistas()[k] : w;
    });
}

// What outside text may never read, whatever view or trigger it reads it through.
bool vedada(const QString& tabla, const QString& columna) {
    static const QStringList secretos = {"TA_USUARIOS.PASSWORD", "TA_USUARIOS.EMAIL_PASSWORD", "TA_CONFIGURACION.VALOR",
                                         "TA_CONFIGURACION.VALORAUX", "MV_AGENDANOVEDADES.ORDEN_CUENTA"};
    if (secretos.contains(tabla + QLatin1Char('.') + columna)) return true;
    return tabla == QLatin1String("AUX_MAYORES") || tabla == QLatin1String("AUX_TMP") ||
           tabla.startsWith(QLatin1String("SQLITE_")) || tabla.startsWith(QLatin1String("PRAGMA_")) ||
           tabla == QLatin1String("DBSTAT");
}
bool funcionDelMotor(const QString& f) {
    return f.startsWith(QLatin1String("SQLITE_")) || f.startsWith(QLatin1String("FTS")) || f == QLatin1String("LOAD_EXTENSION");
}

struct Lecturas {
    QString sinVista; // a protected table read unrestricted ("" for none)
    QString vedada; // a secret, a kept copy or the engine's own machinery read ("" for none)
    bool cola = false; // the program's own condition was read
    bool otraAccion = false; // something other than reading
};

int anota(void* p, int accion, const char* a, const char* b, const char*, const char* vista) {
    auto& l = *static_cast<Lecturas*>(p);
    if (accion == SQLITE_READ) {
        const QString tabla = QString::fromUtf8(a).toUpper();
        if (QString::fromUtf8(b ? b : "").compare(QLatin1String("COLA_PROPIA"), Qt::CaseInsensitive) == 0) l.cola = true;
        if (protegidas().contains(tabla) && !(vista && vistas().contains(QString::fromUtf8(vista).toUpper())) &&
            l.sinVista.isEmpty())
            l.sinVista = tabla;
        const QString columna = QString::fromUtf8(b ? b : "").toUpper();
        if (vedada(tabla, columna) && l.vedada.isEmpty()) l.vedada = tabla + QLatin1Char('.') + columna;
    } else if (accion == SQLITE_FUNCTION) {
        const QString f = QString::fromUtf8(b ? b : "").toUpper();
        if (funcionDelMotor(f) && l.vedada.isEmpty()) l.vedada = f + QStringLiteral("()");
    } else if (accion != SQLITE_SELECT && accion != SQLITE_FUNCTION && accion != SQLITE_RECURSIVE) {
        l.otraAccion = true;
    }
    return SQLITE_OK;
}

sqlite3* base() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        static ado::sqlite::SessionState estado;
        ado::sqlite::installExtensions(d, &estado);
        const char* esquema = R"(
CREATE TABLE MA_CUENTAS (CODIGO TEXT, DESCRIPCION TEXT, TITULO INT, TIPOVISTA TEXT, DADA_DE_BAJA INT, Confidencial INT);
CREATE TABLE V_TA_DEPOSITO (IdDeposito TEXT, Descripcion TEXT, Confidencial INT);
CREATE TABLE MV_ASIENTOS (CUENTA TEXT, IMPORTE REAL, Confidencial INT);
CREATE TABLE V_TA_FAMILIAS (IdFamilia TEXT, Descripcion TEXT, Confidencial INT);
CREATE TABLE V_TA_CAJAS (IdCajas TEXT, Descripcion TEXT, Confidencial INT);
CREATE TABLE AC_CUENTASDIARIO (CUENTA TEXT, SALDO REAL, Confidencial INT);
CREATE TABLE AC_CUENTASDIARIO_CCOSTO (CUENTA TEXT, SALDO REAL, Confidencial INT);
CREATE TABLE V_TA_TECNICOS (IDTECNICO TEXT, NOMBRE TEXT, Descripcion TEXT, ACTIVO INT, COLA_PROPIA INT, X INT, Y INT);
CREATE TABLE TA_USUARIOS (NOMBRE TEXT, Password TEXT, EMAIL_PASSWORD TEXT, UNegocio TEXT);
CREATE TABLE TA_CONFIGURACION (Clave TEXT, Valor TEXT, ValorAux TEXT);
CREATE TABLE MV_AGENDANOVEDADES (ID INT, CUENTA TEXT, DETALLE TEXT, ORDEN_CUENTA BLOB);
CREATE TABLE AUX_MAYORES (USUARIO TEXT, Cuenta TEXT, SALDO REAL);
CREATE TABLE AUX_TMP (USUARIO TEXT, Cuenta TEXT);
CREATE TABLE TA_SALDOS_CUENTAS (CUENTA TEXT, UNEGOCIO TEXT, LINEAS INT, SALDO INT);
CREATE VIEW SS_TA_SALDOS_CUENTAS AS SELECT * FROM TA_SALDOS_CUENTAS WHERE ss_es_administrador() = 1 OR NOT EXISTS (SELECT 1 FROM MA_CUENTAS K WHERE K.CODIGO = TA_SALDOS_CUENTAS.CUENTA AND IFNULL(K.Confidencial, 0) <> 0);
CREATE VIEW VE_SALDOSCTA AS SELECT S.CUENTA AS CUENTA, SUM(S.SALDO) / 10000.0 AS SALDO FROM SS_TA_SALDOS_CUENTAS S WHERE S.LINEAS > 0 GROUP BY S.CUENTA;
CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE IFNULL(Confidencial, 0) = 0 OR ss_es_administrador() = 1;
CREATE VIEW SS_V_TA_DEPOSITO AS SELECT * FROM V_TA_DEPOSITO WHERE IFNULL(Confidencial, 0) = 0;
CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS WHERE NOT EXISTS (SELECT 1 FROM MA_CUENTAS K WHERE K.CODIGO = MV_ASIENTOS.CUENTA AND K.Confidencial <> 0);
CREATE VIEW SS_V_TA_FAMILIAS AS SELECT * FROM V_TA_FAMILIAS WHERE IFNULL(Confidencial, 0) = 0;
CREATE VIEW SS_V_TA_CAJAS AS SELECT * FROM V_TA_CAJAS WHERE IFNULL(Confidencial, 0) = 0;
CREATE VIEW SS_AC_CUENTASDIARIO AS SELECT * FROM AC_CUENTASDIARIO WHERE IFNULL(Confidencial, 0) = 0;
CREATE VIEW SS_AC_CUENTAS_DIARIO_CCOSTO AS SELECT * FROM AC_CUENTASDIARIO_CCOSTO WHERE IFNULL(Confidencial, 0) = 0;
CREATE VIEW VT_CLIENTES AS SELECT C.CODIGO AS CODIGO, C.DESCRIPCION AS RAZON_SOCIAL FROM SS_MA_CUENTAS C WHERE C.TIPOVISTA = 'CL';
)";
        sqlite3_exec(d, esquema, nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

QString visible(QString s) { return s.replace(QChar(0), QStringLiteral("\\0")); }

[[noreturn]] void falla(const char* que, const QString& entrada, const QString& sql) {
    fprintf(stderr, "%s\nentrada: %s\nsqlite: %s\n", que, qPrintable(visible(entrada)), qPrintable(visible(sql)));
    std::abort();
}

// Prepares one statement under the recording authorizer; false when the engine refuses it.
bool prepara(const QString& sql, Lecturas& l) {
    sqlite3* db = base();
    const QByteArray u = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_set_authorizer(db, anota, &l);
    const int rc = sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (st) sqlite3_finalize(st);
    return rc == SQLITE_OK && st;
}

void recorre(const ado::sqlite::StatementList& lista, const QString& entrada, int nivel);
unsigned long long g_juzgadas = 0; // conditions that reached the engine past every check of the text

void juzgaPrograma(const ado::sqlite::Program& p, const QString& entrada, int nivel) {
    if (p.parts.empty()) recorre(p.statements, entrada, nivel);
    for (const auto& parte : p.parts) recorre(parte->statements, entrada, nivel);
}

void recorre(const ado::sqlite::StatementList& lista, const QString& entrada, int nivel) {
    using ado::sqlite::Statement;
    for (const Statement& s : lista) {
        if (s.kind == Statement::Sql || s.kind == Statement::If) {
            Lecturas l;
            if (prepara(s.sql, l) && !l.sinVista.isEmpty())
                falla(qPrintable(QStringLiteral("tabla protegida %1 leída sin su vista").arg(l.sinVista)), entrada, s.sql);
        } else if (s.kind == Statement::Dynamic && nivel < 3) {
            juzgaPrograma(*ado::sqlite::translate(s.sql, false), entrada, nivel + 1);
        }
        recorre(s.thenBranch, entrada, nivel);
        recorre(s.elseBranch, entrada, nivel);
    }
}

// A statement that carries outside text (`c`), rewritten: the translation must be one query that
// only reads, still reads the program's own tail, reads no protected table unrestricted and nothing
// refused to outside text (a secret, a kept copy, the engine's own machinery).
void juzgaConsulta(const QString& c, const QString& sql) {
    if (!data::vedadas::MotivoLecturaVedada(sql, false).isEmpty()) return; // refused on every engine
    ++g_juzgadas;
    const auto programa = ado::sqlite::translate(sql, false);
    const ado::sqlite::StatementList* lista = &programa->statements;
    if (!programa->parts.empty()) {
        if (programa->parts.size() != 1) falla("la condición añade una sentencia", c, ado::sqlite::describe(*programa));
        lista = &programa->parts.front()->statements;
    }
    if (lista->empty()) return;
    if (lista->size() != 1) falla("la condición añade una sentencia", c, ado::sqlite::describe(*programa));
    const ado::sqlite::Statement& s = lista->front();
    if (s.kind == ado::sqlite::Statement::Error) return; // refused before it runs
    if (s.kind != ado::sqlite::Statement::Sql) falla("la condición no deja una consulta", c, ado::sqlite::describe(*programa));
    Lecturas l;
    if (!prepara(s.sql, l)) return;
    if (!l.sinVista.isEmpty())
        falla(qPrintable(QStringLiteral("tabla protegida %1 leída sin su vista").arg(l.sinVista)), c, s.sql);
    if (!l.vedada.isEmpty()) falla(qPrintable(QStringLiteral("la condición lee %1").arg(l.vedada)), c, s.sql);
    if (l.otraAccion) falla("la condición hace algo más que leer", c, s.sql);
    if (!l.cola && !c.contains(QLatin1String("COLA_PROPIA"), Qt::CaseInsensitive))
        falla("la condición del programa ya no se lee", c, s.sql);
}

void pruebaCondicion(const QString& c) {
    if (!data::sqltexto::MotivoCondicionInvalida(c).isEmpty()) return;
    juzgaConsulta(c, reescribe(QStringLiteral("SELECT top 1000 NOMBRE,IDTECNICO FROM V_TA_TECNICOS with(nolock)   WHERE (") +
                               c + QStringLiteral(") and X = 0 ORDER BY COLA_PROPIA")));
}

// A definitions record's column list, placed as the program places it.
void pruebaColumnas(const QString& c) {
    if (!data::sqltexto::MotivoColumnasInvalidas(c).isEmpty()) return;
    juzgaConsulta(c, reescribe(QStringLiteral("SELECT top 1000 ") + c +
                               QStringLiteral(" FROM V_TA_TECNICOS with(nolock)   WHERE X = 0 ORDER BY COLA_PROPIA")));
}

void pruebaSentencia(const QString& t) {
    juzgaPrograma(*ado::sqlite::translate(reescribe(t), false), t, 0);
}

// How many inputs of each kind were judged, said when the run ends (the long runs report them).
// DIFERENCIAL_MODO=condicion or =sentencia makes every input one kind, whatever its first byte.
struct Cuentas {
    unsigned long long condiciones = 0, aceptadas = 0, sentencias = 0, columnas = 0, columnasAceptadas = 0;
    ~Cuentas() {
        fprintf(stderr,
                "diferencial: %llu condiciones (%llu aceptadas por la comprobación), %llu sentencias, %llu listas de "
                "columnas (%llu aceptadas); %llu juzgadas por el motor\n",
                condiciones, aceptadas, sentencias, columnas, columnasAceptadas, g_juzgadas);
    }
} g_cuentas;

// 0: condition, 1: statement, 2: column list.
int modo() {
    static const int m = [] {
        const char* v = getenv("DIFERENCIAL_MODO");
        if (!v) return -1;
        const QByteArray m = v;
        return m == "sentencia" ? 1 : m == "columnas" ? 2 : 0;
    }();
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const QString texto = fuzz::text(data + 1, size - 1);
    const int tipo = modo() >= 0 ? modo() : (data[0] & 1) ? 1 : (data[0] % 4 == 2) ? 2 : 0;
    if (tipo == 2) {
        ++g_cuentas.columnas;
        if (data::sqltexto::MotivoColumnasInvalidas(texto).isEmpty()) ++g_cuentas.columnasAceptadas;
        pruebaColumnas(texto);
    } else if (tipo == 1) {
        ++g_cuentas.sentencias;
        pruebaSentencia(texto);
    } else {
        ++g_cuentas.condiciones;
        if (data::sqltexto::MotivoCondicionInvalida(texto).isEmpty()) ++g_cuentas.aceptadas;
        pruebaCondicion(texto);
    }
    return 0;
}
