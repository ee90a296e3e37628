// Embedded database files made by earlier versions of the program, opened as the program opens
// them (the data-access class on "@Server=sqlite;@DbName=..."): brought up to date in one
// transaction with a copy of the file kept beside it, and the operator told so once; a newer file
// refused untouched; an upgrade that fails leaves the file as it was. Earlier files are made from
// the scripts as the project's history wrote them (anteriores/versiones.txt).
#include "schema/FormaAnterior.h"
#include "schema/Installer.h"
#include "schema/Procedures.h"
#include "schema/SqliteUtil.h"

#include "base/Paths.h"
#include "data/ActualizaEmbebida.h"
#include "data/DB_Dll.h"
#include "data/GrabacionMovimientos.h"
#include "data/Sesion.h"
#include "support/DiscoChico.h"
#include "support/TestSupport.h"

#include "support/CuentasDelSistema.h"
#include "support/Instantanea.h"
#include "tools/demodb/DemoGenerator.h"

#include <algorithm>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QProcess>
#include <QElapsedTimer>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include "support/ChildProcesses.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Actualizacion : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        ASSERT_TRUE(datos.isValid());
        anterior = base::dataDir();
        base::setDataDirForTests(datos.path());
        data::resetSesion();
        data::resetBasesDeDatos();
        schema::RegisterProcedures();
        data::setActualizaEmbebida(&schema::ActualizaAntesDeAbrir);
        data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        data::setActualizaEmbebida(nullptr);
        data::resetSesion();
        base::setDataDirForTests(anterior);
        ScriptedDialogsFixture::TearDown();
    }

    // Opens the company connection on the file as the start-up does.
    bool abre(const QString& nombre) {
        data::DB_Dll& db = data::gBaseDatos();
        db.gServidor = QStringLiteral("sqlite");
        db.gDBName = nombre;
        db.gUsuario = nombre;
        db.gUserPassWord = nombre;
        db.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
        return db.gOpenFlag && db.Conectada();
    }
    static QStringList aplicados(const QString& ruta) {
        sqlite3* db = schema::sqlite::open(ruta, false);
        schema::EnsureExtensions(db);
        const QStringList r = schema::AppliedScripts(db);
        schema::sqlite::close(db);
        return r;
    }
    static QVariant valor(const QString& ruta, const char* sql) {
        sqlite3* db = schema::sqlite::open(ruta, false);
        schema::EnsureExtensions(db);
        const QVariant v = schema::sqlite::scalar(db, sql);
        schema::sqlite::close(db);
        return v;
    }
    static QByteArray huella(const QString& ruta) {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QStringList copias(const QString& nombre) const {
        return QDir(base::dataDir())
            .entryList({QStringLiteral("*") + nombre + QStringLiteral(".db.copia-*")}, QDir::Files | QDir::Hidden);
    }
    QStringList mensajes() const {
        QStringList r;
        for (const auto& q : dlg->questions()) r << q.prompt;
        return r;
    }

    // One state of the scripts in the project's history: the commit that left it and its scripts,
    // "030.1" for a text kept in anteriores/, a bare number for today's text.
    struct Version {
        QString commit;
        QStringList scripts;
    };
    static QString anteriores() { return QStringLiteral(AGENDA_SOURCE_DIR "/tests/schema/anteriores/"); }
    static QList<Version> versiones() {
        QList<Version> r;
        QFile f(anteriores() + QStringLiteral("versiones.txt"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& linea : f.readAll().split('\n')) {
            const QStringList p = QString::fromUtf8(linea).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (p.isEmpty() || p.first().startsWith(QLatin1Char('#'))) continue;
            r << Version{p.first(), p.mid(1)};
        }
        return r;
    }
    // "company/030_vouchers.sql" for "030" or "030.1".
    static QString nombreDe(const QString& item) {
        const QString numero = item.section(QLatin1Char('.'), 0, 0);
        for (const QString& s : schema::Scripts(schema::Database::Company))
            if (s.section(QLatin1Char('/'), 1).startsWith(numero + QLatin1Char('_'))) return s;
        ADD_FAILURE() << "no script numbered " << numero.toStdString();
        return QString();
    }
    static QByteArray textoDe(const QString& item) {
        const QString nombre = nombreDe(item);
        QFile f(item.contains(QLatin1Char('.'))
                    ? anteriores() + nombre.section(QLatin1Char('/'), 1).chopped(4) + item.mid(item.indexOf('.')) +
                          QStringLiteral(".sql")
                    : QStringLiteral(":/schema/") + nombre);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return f.readAll();
    }
    // A company file as the program of that state left it, each script recorded as its installer
    // recorded it, with rows of its own.
    QString archivoDeVersion(const QString& nombre, const QStringList& scripts) {
        const QString ruta = QDir(base::dataDir()).filePath(nombre + QStringLiteral(".db"));
        sqlite3* db = schema::sqlite::open(ruta);
        schema::EnsureExtensions(db);
        schema::sqlite::exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; BEGIN");
        schema::sqlite::exec(db, "CREATE TABLE SCHEMA_VERSION (Archivo VARCHAR(100) NOT NULL PRIMARY KEY, Version INT, "
                                 "Aplicado DATETIME)");
        for (const QString& item : scripts) {
            schema::sqlite::exec(db, textoDe(item));
            schema::sqlite::exec(db, "INSERT INTO SCHEMA_VERSION VALUES (?, ?, '2026-01-01 00:00:00')",
                                 {nombreDe(item), item.section(QLatin1Char('.'), 0, 0).toInt()});
        }
        datosDeAntes(db);
        schema::sqlite::exec(db, "COMMIT");
        schema::sqlite::close(db);
        return ruta;
    }
    static bool tiene(sqlite3* db, const char* tabla, const char* columna) {
        return schema::sqlite::scalar(db, "SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE",
                                      {QString::fromLatin1(tabla), QString::fromLatin1(columna)})
                   .toInt() > 0;
    }
    // Rows in the tables the earlier texts made otherwise, in the columns every form has.
    static void datosDeAntes(sqlite3* db) {
        schema::sqlite::exec(db, "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'DE_ANTES', 'SI')");
        // Two movements of one order: the second typed with an earlier time, recorded later.
        schema::sqlite::exec(db, "INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, "
                                 "FECHAHORA, USUARIO, SECUENCIA) VALUES (1, '   1', 'OT', '000100000001X', '   1', '   5', "
                                 "'2026-01-02 10:00:00', 'ADMIN', 1), (2, '   1', 'OT', '000100000001X', '   1', '   6', "
                                 "'2026-01-02 09:00:00', 'ADMIN', 1)");
        schema::sqlite::exec(db, "INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, SECUENCIA, DESCRIPCION) VALUES "
                                 "('FC', '000100000001A', 'P1', 1, 'de antes')");
        schema::sqlite::exec(db, "INSERT INTO V_MA_EMAILMOV (ASUNTO, STATUS) VALUES ('de antes', 'Enviado')");
        schema::sqlite::exec(db, "INSERT INTO MA_PROGRAMACION_MANTENIMIENTO (Codigo, SECUENCIA, HsDesde, CadaMes) VALUES "
                                 "('M1', 1, '', 6)");
        // The unit of price as each form holds it: a number before it became a code.
        const bool numerica = schema::sqlite::scalar(db, "SELECT type FROM pragma_table_info('V_MV_STOCK') WHERE name = "
                                                         "'Ud_Pr'")
                                  .toString()
                                  .startsWith(QLatin1String("DECIMAL"));
        schema::sqlite::exec(db, "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, Ud_Pr) VALUES ('RM', '000100000001R', ?)",
                             {numerica ? QVariant(7) : QVariant(QStringLiteral("   7"))});
    }
    // The form of a database: its tables' columns with their whole declarations (in any order: a
    // column added later comes last), its indexes, views and triggers as declared.
    static QMap<QString, QString> forma(const QString& ruta) {
        sqlite3* db = schema::sqlite::open(ruta, false);
        QMap<QString, QString> r;
        for (const QVariantList& o : schema::sqlite::rows(
                 db, "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'")) {
            QString sql = o.at(2).toString().simplified();
            if (o.at(0).toString() == QLatin1String("table")) {
                const QString cuerpo = sql.mid(sql.indexOf('(') + 1, sql.lastIndexOf(')') - sql.indexOf('(') - 1);
                QStringList partes;
                int nivel = 0;
                QString parte;
                for (const QChar c : cuerpo) {
                    if (c == QLatin1Char('(')) ++nivel;
                    if (c == QLatin1Char(')')) --nivel;
                    if (c == QLatin1Char(',') && nivel == 0) {
                        partes << parte.trimmed();
                        parte.clear();
                    } else {
                        parte += c;
                    }
                }
                partes << parte.trimmed();
                partes.sort();
                sql = partes.join(QLatin1Char('\n'));
            }
            r.insert(o.at(0).toString() + QLatin1Char(' ') + o.at(1).toString().toUpper(), sql);
        }
        schema::sqlite::close(db);
        return r;
    }
    QMap<QString, QString> formaDeHoy() {
        const QString ruta = QDir(base::dataDir()).filePath(QStringLiteral("HOY.db"));
        if (!QFile::exists(ruta)) {
            sqlite3* db = schema::sqlite::open(ruta);
            schema::InstallCompany(db);
            schema::sqlite::close(db);
        }
        return forma(ruta);
    }
    static QString diferencias(const QMap<QString, QString>& a, const QMap<QString, QString>& b) {
        QStringList d;
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            if (b.value(it.key()) != it.value()) d << it.key() + QStringLiteral(":\n  ") + it.value() +
                                                          QStringLiteral("\n  ->\n  ") + b.value(it.key());
        for (auto it = b.cbegin(); it != b.cend(); ++it)
            if (!a.contains(it.key())) d << it.key() + QStringLiteral(" only in the second");
        return d.join(QLatin1Char('\n'));
    }

    QTemporaryDir datos;
    QString anterior;
};

// A file of every state of the scripts in the project's history (the texts of scripts edited in
// place included) opens: brought to today's form, every value it held read back, the operator told
// once which versions and where the copy is; the copy is the file as it was.
TEST_F(Actualizacion, UnArchivoDeCadaVersionDeLaHistoriaAbreYLeeLoQueTenia) {
    const QStringList todos = schema::Scripts(schema::Database::Company);
    const QMap<QString, QString> hoy = formaDeHoy();
    const QList<Version> historia = versiones();
    ASSERT_GE(historia.size(), 20);
    int ultima = 0;
    for (const QString& s : todos) ultima = std::max(ultima, s.section('/', 1).section('_', 0, 0).toInt());
    for (const Version& v : historia) {
        SCOPED_TRACE(v.commit.toStdString());
        data::resetBasesDeDatos();
        dlg->clear();
        const QString nombre = QStringLiteral("V") + v.commit;
        const QString ruta = archivoDeVersion(nombre, v.scripts);
        const int version = v.scripts.last().section('.', 0, 0).toInt();
        ASSERT_TRUE(abre(nombre)) << mensajes().join('|').toStdString();
        const QString copia = ruta + QStringLiteral(".copia-v") + QString::number(version);
        ASSERT_EQ(mensajes().size(), 1) << mensajes().join('|').toStdString();
        for (const QString& parte : {QStringLiteral("versión %1").arg(version), QStringLiteral("versión %1").arg(ultima),
                                     QDir::toNativeSeparators(copia)})
            EXPECT_TRUE(mensajes()[0].contains(parte)) << mensajes()[0].toStdString() << " / " << parte.toStdString();
        // Above every window, a colleague's start that waited for this upgrade included.
        EXPECT_TRUE(dlg->questions()[0].flags & base::vb::SystemModal);

        QStringList aplicadosOrdenados = todos;
        aplicadosOrdenados.sort(Qt::CaseInsensitive);
        EXPECT_EQ(aplicados(ruta), aplicadosOrdenados);
        EXPECT_EQ(diferencias(forma(ruta), hoy), QString()) << "";
        EXPECT_EQ(valor(ruta, "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'DE_ANTES'").toString(), "SI");
        EXPECT_EQ(valor(ruta, "SELECT DESCRIPCION FROM C_MV_CPTEINSUMOS WHERE IDCOMPROBANTE = '000100000001A'").toString(),
                  "de antes");
        EXPECT_EQ(valor(ruta, "SELECT STATUS FROM V_MA_EMAILMOV WHERE ASUNTO = 'de antes'").toString(), "Enviado");
        EXPECT_EQ(valor(ruta, "SELECT typeof(HsDesde) || ' ' || HsDesde || ' ' || CadaMes FROM "
                              "MA_PROGRAMACION_MANTENIMIENTO WHERE Codigo = 'M1'")
                      .toString(),
                  "integer 0 6");
        EXPECT_EQ(valor(ruta, "SELECT Ud_Pr FROM V_MV_STOCK WHERE IDCOMPROBANTE = '000100000001R'").toString(), "   7");
        // The latest state is the one that was latest, and movements recorded now come after it.
        EXPECT_EQ(valor(ruta, "SELECT group_concat(trim(IDESTADO)) FROM (SELECT IDESTADO FROM V_MV_STATUS ORDER BY "
                              "NroGrabacion DESC)")
                      .toString(),
                  "5,6");
        // The copy beside it is the file as it was.
        ASSERT_EQ(copias(nombre), QStringList{QFileInfo(copia).fileName()});
        QStringList antes;
        for (const QString& item : v.scripts) antes << nombreDe(item);
        antes.sort(Qt::CaseInsensitive);
        EXPECT_EQ(aplicados(copia), antes);
        EXPECT_EQ(valor(copia, "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'DE_ANTES'").toString(), "SI");
        // The states' column is there for the program, and the movement stored before it reads.
        EXPECT_TRUE(data::MovimientosConGrabacion());
        EXPECT_TRUE(data::MovimientosNumerados());
        // Opened again: nothing to do, nothing to say, no second copy.
        data::resetBasesDeDatos();
        dlg->clear();
        ASSERT_TRUE(abre(nombre));
        EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join('|').toStdString();
        EXPECT_EQ(copias(nombre).size(), 1);
    }
}

// A file made with today's texts passes through the scripts that complete earlier texts (and
// through the recording numbers' script) with every table, row and declaration as it was.
TEST_F(Actualizacion, LosScriptsQueCompletanFormasAnterioresNoCambianUnArchivoDeHoy) {
    const QString ruta = QDir(base::dataDir()).filePath(QStringLiteral("DEHOY.db"));
    QStringList completan;
    for (const QString& s : schema::Scripts(schema::Database::Company)) {
        QFile f(QStringLiteral(":/schema/") + s);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (f.readLine().startsWith("-- completa:") || s.contains(QLatin1String("status_recording_number"))) completan << s;
    }
    ASSERT_GE(completan.size(), 5);
    sqlite3* db = schema::sqlite::open(ruta);
    schema::InstallCompany(db);
    datosDeAntes(db);
    schema::sqlite::exec(db, "INSERT INTO V_MA_EMAILMOV (ASUNTO, STATUS) VALUES ('borrado', 'x'); DELETE FROM "
                             "V_MA_EMAILMOV WHERE ASUNTO = 'borrado'");
    for (const QString& s : completan) schema::sqlite::exec(db, "DELETE FROM SCHEMA_VERSION WHERE Archivo = ?", {s});
    const QStringList tablas = [&] {
        QStringList t;
        for (const QVariant& v : schema::sqlite::column(
                 db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'SCHEMA_VERSION' AND name NOT "
                     "LIKE 'sqlite_%' ORDER BY name"))
            t << v.toString();
        return t;
    }();
    const auto antes = testsupport::Instantanea::toma(db, tablas);
    const char* numeracion = "SELECT group_concat(name || '=' || seq) FROM (SELECT * FROM sqlite_sequence ORDER BY name)";
    const QString numeradas = schema::sqlite::scalar(db, numeracion).toString();
    schema::sqlite::close(db);
    const QMap<QString, QString> formaAntes = forma(ruta);

    const schema::Upgrade u = schema::UpgradeFile(ruta);
    ASSERT_EQ(u.outcome, schema::Upgrade::Outcome::Upgraded) << u.message.toStdString();
    EXPECT_EQ(u.applied, completan);
    db = schema::sqlite::open(ruta, false);
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(db, tablas));
    EXPECT_EQ(schema::sqlite::scalar(db, numeracion).toString(), numeradas);
    schema::sqlite::close(db);
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    EXPECT_EQ(diferencias(formaAntes, forma(ruta)), QString());
}

// A file with a script this program does not know is refused with a message and left as it was;
// a file without the program's record of its scripts is not the program's to upgrade.
TEST_F(Actualizacion, UnArchivoMasNuevoNoSeAbreNiSeToca) {
    const QString ruta = QDir(base::dataDir()).filePath(QStringLiteral("NUEVA.db"));
    {
        sqlite3* db = schema::sqlite::open(ruta);
        schema::InstallCompany(db);
        schema::sqlite::exec(db, "INSERT INTO SCHEMA_VERSION (Archivo, Version, Aplicado) VALUES ('company/990_futuro.sql', 990, '2027-01-01')");
        schema::sqlite::close(db);
    }
    const QByteArray antes = huella(ruta);
    EXPECT_FALSE(abre(QStringLiteral("NUEVA")));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes()[0].contains(QStringLiteral("más nueva"))) << mensajes()[0].toStdString();
    EXPECT_TRUE(mensajes()[0].contains(QLatin1String("990_futuro"))) << mensajes()[0].toStdString();
    EXPECT_EQ(huella(ruta), antes);
    EXPECT_FALSE(QFile::exists(ruta + QStringLiteral("-wal")));
    EXPECT_TRUE(copias(QStringLiteral("NUEVA")).isEmpty());
}

// The scripts a file lacks run in one transaction. The unit of price becomes a code of four
// characters: a value it cannot hold (a number of five digits, one with decimals) stops the upgrade
// before anything changes, and the operator reads the table, the row and the value; none of the
// scripts stays, the file is as it was, no copy is left. Values it holds are kept as codes.
TEST_F(Actualizacion, UnValorQueLaNuevaFormaNoGuardaDetieneLaActualizacion) {
    const Version antesDe205 = [&] {
        for (const Version& v : versiones())
            if (v.scripts.last() == QLatin1String("196")) return v;
        return Version{};
    }();
    ASSERT_FALSE(antesDe205.scripts.isEmpty());
    const struct {
        const char* tabla;
        const char* columna;
        const char* valor;
        const char* leido; // after a successful upgrade; null: refused
    } casos[] = {
        {"V_MV_STOCK", "Ud_Pr", "12345", nullptr},
        {"V_MV_STOCK", "Ud_Pr", "12.75", nullptr},
        {"V_MV_CPTEINSUMOS", "UD_PR", "-1234", nullptr},
        {"C_MV_CPTEINSUMOS", "UD_PR", "'UNIDAD'", nullptr},
        {"V_MV_STOCK", "Ud_Pr", "1234", "1234"},
        {"C_MV_CPTEINSUMOS", "UD_PR", "'KG'", "KG"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tabla) + " " + c.valor);
        data::resetBasesDeDatos();
        dlg->clear();
        const QString nombre = QStringLiteral("UDPR%1").arg(++n);
        const QString ruta = archivoDeVersion(nombre, antesDe205.scripts);
        {
            sqlite3* db = schema::sqlite::open(ruta, false);
            schema::EnsureExtensions(db);
            schema::sqlite::exec(db, QByteArray("INSERT INTO ") + c.tabla + " (TC, IDCOMPROBANTE, " +
                                         (QByteArray(c.tabla) == "C_MV_CPTEINSUMOS" ? "CUENTA, " : "") + c.columna +
                                         ") VALUES ('RM', '000100000009R', " +
                                         (QByteArray(c.tabla) == "C_MV_CPTEINSUMOS" ? "'P1', " : "") + c.valor + ")");
            schema::sqlite::close(db);
        }
        const QByteArray antes = huella(ruta);
        const QByteArray sql = QByteArray("SELECT ") + c.columna + " FROM " + c.tabla +
                               " WHERE IDCOMPROBANTE = '000100000009R'";
        if (c.leido) {
            ASSERT_TRUE(abre(nombre)) << mensajes().join('|').toStdString();
            EXPECT_EQ(valor(ruta, sql.constData()).toString().trimmed(), c.leido);
            continue;
        }
        EXPECT_FALSE(abre(nombre));
        ASSERT_EQ(mensajes().size(), 1);
        const QString m = mensajes()[0];
        const QString id = valor(ruta, (QByteArray("SELECT ID FROM ") + c.tabla +
                                        " WHERE IDCOMPROBANTE = '000100000009R'").constData())
                               .toString();
        for (const QString& parte : {QStringLiteral("205_unit_of_price_codes"), QString::fromLatin1(c.tabla),
                                     QString::fromLatin1(c.columna), QStringLiteral("ID = '%1'").arg(id),
                                     QString::fromLatin1(c.valor).remove(QLatin1Char('\'')),
                                     QStringLiteral("quedó como estaba")})
            EXPECT_TRUE(m.contains(parte)) << m.toStdString() << " / " << parte.toStdString();
        EXPECT_EQ(huella(ruta), antes);
        EXPECT_EQ(aplicados(ruta).size(), antesDe205.scripts.size());
        EXPECT_TRUE(copias(nombre).isEmpty());
    }
}

// A file of the first version may hold two task lines of one order with the same sequence (saved
// twice before the sequence became unique): the upgrade stops and names both lines and the number.
TEST_F(Actualizacion, DosLineasConLaMismaSecuenciaDetienenLaActualizacion) {
    const QString ruta = archivoDeVersion(QStringLiteral("SECUENCIAS"), versiones().first().scripts);
    {
        sqlite3* db = schema::sqlite::open(ruta, false);
        schema::EnsureExtensions(db);
        schema::sqlite::exec(db, "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA) "
                                 "VALUES ('OT', '000100000007X', 0, 1, '   1'), ('OT', '000100000007X', 0, 2, '   2'), "
                                 "('OT', '000100000007X', 0, 2, '   3')");
        schema::sqlite::close(db);
    }
    const QByteArray antes = huella(ruta);
    EXPECT_FALSE(abre(QStringLiteral("SECUENCIAS")));
    ASSERT_EQ(mensajes().size(), 1);
    const QString ids = valor(ruta, "SELECT group_concat(ID, ' ') FROM V_MV_CPTETAREAS WHERE SECUENCIA = 2").toString();
    for (const QString& parte : {QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("SECUENCIA = '2'"),
                                 QStringLiteral("ID = '%1'").arg(ids.section(' ', 0, 0)),
                                 QStringLiteral("ID = '%1'").arg(ids.section(' ', 1, 1)), QStringLiteral("000100000007X")})
        EXPECT_TRUE(mensajes()[0].contains(parte)) << mensajes()[0].toStdString() << " / " << parte.toStdString();
    EXPECT_EQ(huella(ruta), antes);
    EXPECT_TRUE(copias(QStringLiteral("SECUENCIAS")).isEmpty());
}

// A change already present is recognised and recorded, not made twice: the current file whose
// record of a script lost its row opens, every value as it was. A file with the company's tables
// and no record at all is opened as it is, and the operator is told plainly that it is not upgraded.
TEST_F(Actualizacion, UnCambioQueYaEstaSeReconoceYSeRegistra) {
    const QStringList todos = schema::Scripts(schema::Database::Company);
    int n = 0;
    for (const char* perdido : {"company/215_status_recorded_at.sql", "company/205_unit_of_price_codes.sql",
                                "company/230_vouchers_earlier_forms.sql", "company/240_status_recording_number.sql"}) {
        SCOPED_TRACE(perdido);
        data::resetBasesDeDatos();
        dlg->clear();
        const QString nombre = QStringLiteral("PERDIDO%1").arg(++n);
        const QString ruta = QDir(base::dataDir()).filePath(nombre + QStringLiteral(".db"));
        sqlite3* db = schema::sqlite::open(ruta);
        schema::InstallCompany(db);
        datosDeAntes(db);
        schema::sqlite::exec(db, "UPDATE V_MV_STATUS SET FechaHora_Grabacion = '2026-01-02 10:00:01.500'");
        schema::sqlite::exec(db, "UPDATE V_MV_STOCK SET Ud_Pr = 'KG'");
        schema::sqlite::exec(db, "DELETE FROM SCHEMA_VERSION WHERE Archivo = ?", {QString::fromLatin1(perdido)});
        const auto tablas = QStringList{"V_MV_STATUS", "V_MV_STOCK", "C_MV_CPTEINSUMOS", "TA_CONFIGURACION"};
        const auto antes = testsupport::Instantanea::toma(db, tablas);
        schema::sqlite::close(db);
        const QMap<QString, QString> formaAntes = forma(ruta);
        ASSERT_TRUE(abre(nombre)) << mensajes().join('|').toStdString();
        EXPECT_EQ(aplicados(ruta).size(), todos.size());
        db = schema::sqlite::open(ruta, false);
        const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(db, tablas));
        schema::sqlite::close(db);
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
        EXPECT_EQ(diferencias(formaAntes, forma(ruta)), QString());
    }

    for (const char* sinRegistro : {"DROP TABLE SCHEMA_VERSION", "DELETE FROM SCHEMA_VERSION"}) {
        SCOPED_TRACE(sinRegistro);
        data::resetBasesDeDatos();
        dlg->clear();
        const QString nombre = QStringLiteral("SINREGISTRO%1").arg(++n);
        const QString ruta = QDir(base::dataDir()).filePath(nombre + QStringLiteral(".db"));
        {
            sqlite3* db = schema::sqlite::open(ruta);
            schema::InstallCompany(db);
            datosDeAntes(db);
            schema::sqlite::exec(db, sinRegistro);
            schema::sqlite::close(db);
        }
        const QMap<QString, QString> antes = forma(ruta);
        ASSERT_TRUE(abre(nombre));
        ASSERT_EQ(mensajes().size(), 1);
        EXPECT_TRUE(mensajes()[0].contains(QStringLiteral("no se actualiza"))) << mensajes()[0].toStdString();
        data::resetBasesDeDatos();
        EXPECT_EQ(diferencias(antes, forma(ruta)), QString());
        EXPECT_TRUE(copias(nombre).isEmpty());
    }
}

// A full disk (no room for the copy, nor for the engine's files beside the company file): the file
// is not upgraded nor touched, no part of a copy is left, and the operator reads why; with room
// again, the same open upgrades it.
TEST_F(Actualizacion, SinLugarParaLaCopiaNoSeActualizaNiSeToca) {
    testsupport::DiscoChico disco(16 * 1024 * 1024);
    if (!disco.listo()) GTEST_SKIP() << disco.motivo().toStdString();
    base::setDataDirForTests(disco.carpeta());
    QStringList todos = schema::Scripts(schema::Database::Company);
    todos.sort(Qt::CaseInsensitive);
    const QString ruta = archivoDeVersion(QStringLiteral("LLENA"), versiones().last().scripts);
    const QByteArray antes = huella(ruta);
    disco.llena();
    EXPECT_FALSE(abre(QStringLiteral("LLENA")));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes()[0].contains(QStringLiteral("el disco está lleno"))) << mensajes()[0].toStdString();
    EXPECT_TRUE(mensajes()[0].contains(QStringLiteral("quedó como estaba"))) << mensajes()[0].toStdString();
    EXPECT_EQ(huella(ruta), antes);
    EXPECT_TRUE(copias(QStringLiteral("LLENA")).isEmpty()) << copias(QStringLiteral("LLENA")).join(' ').toStdString();

    disco.libera();
    dlg->clear();
    data::resetBasesDeDatos();
    ASSERT_TRUE(abre(QStringLiteral("LLENA")));
    EXPECT_EQ(aplicados(ruta), todos);
    EXPECT_EQ(copias(QStringLiteral("LLENA")).size(), 1);
    data::resetBasesDeDatos();
    base::setDataDirForTests(datos.path());
}

// The demo company of the data folder as a program of the version before the recording numbers
// left it (the demo's own size, so that an upgrade lasts).
QString demoDeAntes(const QString& carpeta, int tareas = 1500) {
    demodb::Options o;
    o.outDir = carpeta;
    o.name = QStringLiteral("DEMO");
    o.tasks = tareas;
    o.today = QDate(2026, 3, 5);
    const QString ruta = demodb::Generate(o).companyFile;
    sqlite3* db = schema::sqlite::open(ruta, false);
    schema::EnsureExtensions(db);
    schema::sqlite::exec(db, "DROP TRIGGER TR_V_MV_STATUS_GRABACION; DROP INDEX UX_V_MV_STATUS_GRABACION; "
                             "ALTER TABLE V_MV_STATUS DROP COLUMN NroGrabacion; "
                             "DELETE FROM SCHEMA_VERSION WHERE Archivo >= 'company/230'");
    schema::sqlite::close(db);
    return ruta;
}

int lastVersionOf(const QStringList& scripts) {
    int v = 0;
    for (const QString& s : scripts) v = std::max(v, s.section(QLatin1Char('/'), 1).section(QLatin1Char('_'), 0, 0).toInt());
    return v;
}

// The demo company taken back to the version the scripts up to `version` make, as the upgrade
// benchmark makes its file: a file made with those scripts alone gives the form; what later scripts
// made is taken out of the demo (their tables, indexes, triggers, views and columns), what they
// redefined goes back to that form, their record is taken out, and the file is compacted as a file
// that never had them.
QString demoHasta(const QString& carpeta, int version, int tareas = 1500) {
    demodb::Options o;
    o.outDir = carpeta;
    o.name = QStringLiteral("DEMO");
    o.tasks = tareas;
    o.today = QDate(2026, 3, 5);
    const QString ruta = demodb::Generate(o).companyFile;
    const auto numero = [](const QString& s) { return s.section(QLatin1Char('/'), 1).section(QLatin1Char('_'), 0, 0).toInt(); };
    const QString forma = carpeta + QStringLiteral("/FORMA.db");
    QFile::remove(forma);
    {
        sqlite3* f = schema::sqlite::open(forma);
        schema::EnsureExtensions(f);
        for (const QString& s : schema::Scripts(schema::Database::Company)) {
            if (numero(s) > version) continue;
            QFile t(QStringLiteral(":/schema/") + s);
            EXPECT_TRUE(t.open(QIODevice::ReadOnly));
            QByteArray actual;
            for (const char c : t.readAll()) {
                actual += c;
                if (c != ';' || !sqlite3_complete(actual.constData())) continue;
                // A script that completes an earlier form adds what today's form already has.
                if (sqlite3_exec(f, actual.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                    EXPECT_TRUE(QString::fromUtf8(sqlite3_errmsg(f)).startsWith(QLatin1String("duplicate column")))
                        << s.toStdString() << ": " << sqlite3_errmsg(f);
                actual.clear();
            }
        }
        schema::sqlite::close(f);
    }
    sqlite3* db = schema::sqlite::open(ruta, false);
    schema::EnsureExtensions(db);
    schema::VuelveALaForma(db, forma, version);
    schema::sqlite::exec(db, "VACUUM");
    schema::sqlite::close(db);
    QFile::remove(forma);
    return ruta;
}

// Twelve starts killed at moments spread over one upgrade of the demo, then one left alone: after
// every kill the file is the old one or the new one, and at the end the file is upgraded with its
// rows, one copy of the old version is beside it and nothing else (no second copy, no temporary
// file, no journal of one).
TEST_F(Actualizacion, ArranquesMatadosDuranteLaActualizacionNoDejanNadaAtras) {
    const QString ruta = demoDeAntes(datos.path());
    const QStringList viejos = aplicados(ruta);
    QStringList todos = schema::Scripts(schema::Database::Company);
    todos.sort(Qt::CaseInsensitive);
    const QVariant movimientos = valor(ruta, "SELECT COUNT(*) FROM V_MV_STATUS");
    // How long one upgrade of it lasts here.
    const QString medida = datos.filePath(QStringLiteral("MEDIDA.db"));
    ASSERT_TRUE(QFile::copy(ruta, medida));
    QElapsedTimer reloj;
    reloj.start();
    ASSERT_EQ(schema::UpgradeFile(medida).outcome, schema::Upgrade::Outcome::Upgraded);
    const qint64 dura = std::max<qint64>(reloj.elapsed(), 20);
    QFile::remove(medida);
    for (const QString& n : QDir(datos.path()).entryList({QStringLiteral("MEDIDA.db*")})) QFile::remove(datos.filePath(n));

    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            schema::UpgradeFile(ruta);
            ::_exit(0);
        }
        ::usleep(useconds_t(dura * 1000 * k / 13));
        ::kill(hijo, SIGKILL);
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        const QStringList ahora = aplicados(ruta);
        EXPECT_TRUE(ahora == viejos || ahora == todos) << ahora.size();
    }
    const schema::Upgrade u = schema::UpgradeFile(ruta);
    EXPECT_TRUE(u.usable()) << u.message.toStdString();
    EXPECT_EQ(aplicados(ruta), todos);
    EXPECT_EQ(valor(ruta, "SELECT COUNT(*) FROM V_MV_STATUS"), movimientos);
    EXPECT_EQ(valor(ruta, "PRAGMA integrity_check").toString(), "ok");
    const QStringList quedan = QDir(datos.path()).entryList({QStringLiteral("*DEMO.db*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(quedan, (QStringList{"DEMO.db", "DEMO.db.copia-v225"})) << quedan.join(' ').toStdString();
    EXPECT_EQ(aplicados(datos.filePath(QStringLiteral("DEMO.db.copia-v225"))), viejos);
}

// A group's shared folder (2770) with the owner's company file of an earlier version (0640). A
// colleague of the group starts first and is refused (he may not write it), told why in Spanish, and
// leaves nothing beside the file; the owner then starts and the file is brought up to date. Files
// of the engine a colleague left there before (his, 0640) make the owner's refusal say whose they
// are, not that another program uses the file.
TEST(ActualizacionEnCarpetaDeGrupo, ElIntentoRechazadoDeUnColegaNoDejaNadaAtras) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the users and group of a shared folder";
    testsupport::CuentasDelSistema cuentas;
    const gid_t oficina = cuentas.grupo("ofi");
    const uid_t ana = cuentas.usuario("ana", "ofi"), beto = cuentas.usuario("beto", "ofi");
    if (oficina == gid_t(-1) || ana == uid_t(-1) || beto == uid_t(-1))
        GTEST_SKIP() << "the system's groupadd and useradd could not make the test's group and users";
    schema::RegisterProcedures();
    QTemporaryDir tmp(QStringLiteral("/tmp/agenda-grupo-XXXXXX"));
    const QString carpeta = testsupport::carpetaDeGrupo(tmp, oficina, 02770);
    ASSERT_FALSE(carpeta.isEmpty());
    const QString ruta = demoDeAntes(carpeta);
    for (const QString& n : QDir(carpeta).entryList(QDir::Files | QDir::Hidden)) {
        const QByteArray f = QFile::encodeName(carpeta + QLatin1Char('/') + n);
        ASSERT_EQ(::chown(f.constData(), ana, oficina), 0);
        ASSERT_EQ(::chmod(f.constData(), 0640), 0);
    }
    const QStringList antes = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
    int intentos = 0;
    QString archivoMensaje;
    const auto intenta = [&](const char* quien) {
        archivoMensaje = tmp.filePath(QStringLiteral("mensaje%1").arg(++intentos));
        return testsupport::comoUsuario(cuentas.nombre(quien), [&] {
            const schema::Upgrade u = schema::UpgradeFile(ruta);
            QFile m(archivoMensaje);
            if (m.open(QIODevice::WriteOnly)) m.write(u.message.toUtf8());
            return int(u.outcome);
        });
    };
    const auto mensaje = [&] {
        QFile m(archivoMensaje);
        return m.open(QIODevice::ReadOnly) ? QString::fromUtf8(m.readAll()) : QString();
    };
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0777), 0);

    // Beto, twice: refused, the same true reason each time, nothing left.
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_EQ(intenta("beto"), int(schema::Upgrade::Outcome::Failed));
        const QString m = mensaje();
        EXPECT_TRUE(m.contains(QStringLiteral("no tiene permiso para escribir")) && m.contains(cuentas.nombre("ana")) &&
                    m.contains(cuentas.nombre("beto")))
            << m.toStdString();
        EXPECT_FALSE(m.contains(QLatin1String("readonly"))) << m.toStdString();
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), antes);
    }

    // What a colleague's start of an earlier version left: the engine's files, his, 0640.
    for (const char* sufijo : {"-wal", "-shm"}) {
        const QByteArray f = QFile::encodeName(ruta + QLatin1String(sufijo));
        QFile(QString::fromUtf8(f)).open(QIODevice::WriteOnly);
        ASSERT_EQ(::chown(f.constData(), beto, oficina), 0);
        ASSERT_EQ(::chmod(f.constData(), 0640), 0);
    }
    EXPECT_EQ(intenta("ana"), int(schema::Upgrade::Outcome::Failed));
    const QString m = mensaje();
    EXPECT_TRUE(m.contains(cuentas.nombre("beto")) && m.contains(QLatin1String("-wal")) &&
                !m.contains(QStringLiteral("en uso por otro programa")))
        << m.toStdString();
    for (const char* sufijo : {"-wal", "-shm"}) QFile::remove(ruta + QLatin1String(sufijo));

    // Ana, the owner: brought up to date.
    EXPECT_EQ(intenta("ana"), int(schema::Upgrade::Outcome::Upgraded)) << mensaje().toStdString();

    // Beto again, on a file that is up to date: refused as well, nothing left in Ana's way.
    const QStringList alDia = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(intenta("beto"), int(schema::Upgrade::Outcome::Failed));
    EXPECT_TRUE(mensaje().contains(QStringLiteral("no tiene permiso para escribir"))) << mensaje().toStdString();
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), alDia);
    EXPECT_EQ(intenta("ana"), int(schema::Upgrade::Outcome::UpToDate)) << mensaje().toStdString();
}

// The room an upgrade's refusal says it needs, in bytes, as the operator reads it ("necesita 7 MB
// libres"); -1 when it names none.
qint64 necesita(const QString& m) {
    static const QRegularExpression re(QStringLiteral("necesita ([0-9.,]+) (GB|MB|kB) libres"));
    const auto x = re.match(m);
    if (!x.hasMatch()) return -1;
    const double v = QLocale(QLocale::Spanish, QLocale::Argentina).toDouble(x.captured(1));
    const qint64 unidad = x.captured(2) == QLatin1String("GB")   ? qint64(1) << 30
                          : x.captured(2) == QLatin1String("MB") ? qint64(1) << 20
                                                                 : qint64(1024);
    return qint64(std::ceil(v * double(unidad)));
}

// The upgrade on a disk that fills at a moment of it (while the copy is made, while the scripts run,
// when the changes are about to be committed): each time the operator reads that the disk is full,
// in Spanish, with no script blamed, what the whole upgrade needs and what is free; the file is as
// it was, with no copy or part of one beside it. On a disk with room for the copy but not for the
// whole upgrade (150 % of the file) the refusal names the need before anything is written, and
// freeing what it names is enough: the same start upgrades it, and the file alone is the new one.
TEST_F(Actualizacion, UnDiscoQueSeLlenaEnCualquierMomentoSeDiceYElArchivoQuedaEntero) {
    testsupport::DiscoChico disco(256 * 1024 * 1024);
    if (!disco.listo()) GTEST_SKIP() << disco.motivo().toStdString();
    const QString original = demoDeAntes(datos.path());
    const QStringList viejos = aplicados(original);
    QStringList todos = schema::Scripts(schema::Database::Company);
    todos.sort(Qt::CaseInsensitive);
    const qint64 tam = QFileInfo(original).size();
    const QString ruta = disco.carpeta() + QStringLiteral("/DEMO.db");
    ASSERT_TRUE(QFile::copy(original, ruta));
    const QByteArray antes = huella(ruta);
    const auto comoEstaba = [&] {
        EXPECT_EQ(aplicados(ruta), viejos);
        EXPECT_EQ(valor(ruta, "PRAGMA integrity_check").toString(), "ok");
        if (!QFile::exists(ruta + QStringLiteral("-wal"))) EXPECT_EQ(huella(ruta), antes);
        const QStringList quedan =
            QDir(disco.carpeta()).entryList({QStringLiteral("*DEMO.db*")}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(quedan, QStringList{QStringLiteral("DEMO.db")}) << quedan.join(' ').toStdString();
    };
    const auto esLleno = [](const QString& m) {
        EXPECT_TRUE(m.contains(QStringLiteral("el disco está lleno"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("quedó como estaba"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QLatin1String(".."))) << m.toStdString();
        for (const char* falso : {"database or disk is full", "no se pudo aplicar", "disk", "permiso"})
            EXPECT_FALSE(m.contains(QLatin1String(falso))) << m.toStdString();
    };
    for (const char* momento : {"copia", "Paso 3 de", "Guardando los cambios en el disco"}) {
        SCOPED_TRACE(momento);
        schema::UpgradeProgress avance;
        std::atomic<bool> lleno{false};
        avance.setSeen([&](const QString& paso, const QString& detalle) {
            if (!lleno && (paso + QLatin1Char(' ') + detalle).contains(QLatin1String(momento))) {
                lleno = true;
                disco.dejaLibres(64 * 1024);
            }
        });
        const schema::Upgrade u = schema::UpgradeFile(ruta, &avance);
        EXPECT_TRUE(lleno);
        ASSERT_EQ(u.outcome, schema::Upgrade::Outcome::Failed) << u.message.toStdString();
        esLleno(u.message);
        EXPECT_GE(necesita(u.message), tam) << u.message.toStdString();
        disco.libera();
        comoEstaba();
    }

    disco.dejaLibres(tam * 3 / 2);
    schema::Upgrade u = schema::UpgradeFile(ruta);
    ASSERT_EQ(u.outcome, schema::Upgrade::Outcome::Failed) << u.message.toStdString();
    esLleno(u.message);
    const qint64 pide = necesita(u.message);
    EXPECT_GT(pide, tam * 3 / 2) << u.message.toStdString();
    comoEstaba();
    disco.dejaLibres(pide);
    u = schema::UpgradeFile(ruta);
    ASSERT_EQ(u.outcome, schema::Upgrade::Outcome::Upgraded) << u.message.toStdString();
    EXPECT_EQ(aplicados(ruta), todos);
    // The file on its own, as a file backup copies it.
    disco.libera();
    const QString solo = datos.filePath(QStringLiteral("SOLO.db"));
    ASSERT_TRUE(QFile::copy(ruta, solo));
    EXPECT_EQ(aplicados(solo), todos);
    EXPECT_EQ(valor(solo, "PRAGMA integrity_check").toString(), "ok");
    const QStringList quedan = QDir(disco.carpeta()).entryList({QStringLiteral("*DEMO.db*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(quedan, (QStringList{"DEMO.db", "DEMO.db.copia-v225"})) << quedan.join(' ').toStdString();
}

// The disk fills once the upgrade is committed, while the engine writes it back into the file from
// its log: the operator is told the truth (the file alone is not the new database yet; it and its log
// hold it whole and the log must stay), nothing says "upgraded" plainly; the next start on the full
// disk says it again, and the first start with room finishes it and says so: the file alone is then
// the new database, and nothing but it and its copy is left.
TEST_F(Actualizacion, UnaReescrituraQueNoTerminaSeDiceYSeTerminaAlIniciar) {
    testsupport::DiscoChico disco(256 * 1024 * 1024);
    if (!disco.listo()) GTEST_SKIP() << disco.motivo().toStdString();
    const QString original = demoDeAntes(datos.path());
    QStringList todos = schema::Scripts(schema::Database::Company);
    todos.sort(Qt::CaseInsensitive);
    const QString ruta = disco.carpeta() + QStringLiteral("/DEMO.db");
    ASSERT_TRUE(QFile::copy(original, ruta));
    const auto archivos = [&] {
        return QDir(disco.carpeta()).entryList({QStringLiteral("*DEMO.db*")}, QDir::Files | QDir::Hidden);
    };
    // The file with its log, as the program reads it.
    const auto conSuRegistro = [&] {
        const QString otra = datos.filePath(QStringLiteral("CONREGISTRO.db"));
        for (const char* sufijo : {"", "-wal"}) {
            QFile::remove(otra + QLatin1String(sufijo));
            EXPECT_TRUE(QFile::copy(ruta + QLatin1String(sufijo), otra + QLatin1String(sufijo))) << sufijo;
        }
        EXPECT_EQ(aplicados(otra), todos);
        EXPECT_EQ(valor(otra, "PRAGMA integrity_check").toString(), "ok");
    };

    schema::UpgradeProgress avance;
    bool lleno = false;
    avance.setSeen([&](const QString&, const QString& detalle) {
        if (!lleno && detalle == QStringLiteral("Escribiendo la base de datos actualizada")) {
            lleno = true;
            disco.llena();
        }
    });
    schema::Upgrade u = schema::UpgradeFile(ruta, &avance);
    ASSERT_TRUE(lleno);
    ASSERT_EQ(u.outcome, schema::Upgrade::Outcome::InLog) << u.notice(ruta).toStdString();
    EXPECT_TRUE(u.usable());
    QString aviso = u.notice(ruta);
    for (const QString& parte : {QStringLiteral("el disco está lleno"), QStringLiteral("todavía no"),
                                 QDir::toNativeSeparators(ruta + QStringLiteral("-wal")), QStringLiteral("copia"),
                                 QStringLiteral("no copie el archivo solo")})
        EXPECT_TRUE(aviso.contains(parte)) << aviso.toStdString() << " / " << parte.toStdString();
    EXPECT_FALSE(aviso.contains(QStringLiteral("se actualizó"))) << aviso.toStdString();
    EXPECT_TRUE(archivos().contains(QStringLiteral("DEMO.db-wal"))) << archivos().join(' ').toStdString();

    // Started again on the full disk: said again.
    u = schema::UpgradeFile(ruta);
    ASSERT_EQ(u.outcome, schema::Upgrade::Outcome::InLog) << u.notice(ruta).toStdString();
    aviso = u.notice(ruta);
    EXPECT_TRUE(aviso.contains(QStringLiteral("todavía no está entera")) && aviso.contains(QStringLiteral("el disco está lleno")))
        << aviso.toStdString();
    conSuRegistro();

    // With room: finished, and said once.
    disco.libera();
    u = schema::UpgradeFile(ruta);
    ASSERT_EQ(u.outcome, schema::Upgrade::Outcome::Rewritten) << u.notice(ruta).toStdString() << u.message.toStdString();
    EXPECT_TRUE(u.notice(ruta).contains(QStringLiteral("terminó de escribirse"))) << u.notice(ruta).toStdString();
    EXPECT_EQ(archivos(), (QStringList{"DEMO.db", "DEMO.db.copia-v225"})) << archivos().join(' ').toStdString();
    const QString solo = datos.filePath(QStringLiteral("SOLO.db"));
    ASSERT_TRUE(QFile::copy(ruta, solo));
    EXPECT_EQ(aplicados(solo), todos);
    EXPECT_EQ(valor(solo, "PRAGMA integrity_check").toString(), "ok");
    u = schema::UpgradeFile(ruta);
    EXPECT_EQ(u.outcome, schema::Upgrade::Outcome::UpToDate);
    EXPECT_TRUE(u.notice(ruta).isEmpty()) << u.notice(ruta).toStdString();
}

// Another workstation reading the file all through the end of the upgrade (a read begun before the
// commit): the rewrite cannot finish, and that is said; once it has let go, the next start finishes it.
TEST_F(Actualizacion, OtroPuestoQueLeeAlFinalNoDejaDecirActualizadaSinSerlo) {
    const QString ruta = demoDeAntes(datos.path());
    QStringList todos = schema::Scripts(schema::Database::Company);
    todos.sort(Qt::CaseInsensitive);
    schema::SetRewriteWait(50);
    sqlite3* otro = nullptr;
    schema::UpgradeProgress avance;
    avance.setSeen([&](const QString&, const QString& detalle) {
        if (otro || detalle != QStringLiteral("Guardando los cambios en el disco")) return;
        otro = schema::sqlite::open(ruta, false);
        schema::sqlite::exec(otro, "BEGIN; SELECT COUNT(*) FROM SCHEMA_VERSION");
    });
    const schema::Upgrade u = schema::UpgradeFile(ruta, &avance);
    schema::SetRewriteWait(30000);
    ASSERT_NE(otro, nullptr);
    EXPECT_EQ(u.outcome, schema::Upgrade::Outcome::InLog) << u.notice(ruta).toStdString();
    EXPECT_TRUE(u.notice(ruta).contains(QStringLiteral("otro puesto la estuvo leyendo"))) << u.notice(ruta).toStdString();
    schema::sqlite::exec(otro, "COMMIT");
    schema::sqlite::close(otro);
    const schema::Upgrade luego = schema::UpgradeFile(ruta);
    EXPECT_EQ(luego.outcome, schema::Upgrade::Outcome::Rewritten) << luego.notice(ruta).toStdString();
    const QString solo = datos.filePath(QStringLiteral("SOLO.db"));
    ASSERT_TRUE(QFile::copy(ruta, solo));
    EXPECT_EQ(aplicados(solo), todos);
}

// The memory the upgrade lets the engine take is bounded by the least of the machine's memory, the
// address space the process may still take and its control group's room.
TEST(ActualizacionMemoria, LaMemoriaDelMotorSaleDeLoQueElProcesoPuedeUsar) {
    constexpr qint64 M = qint64(1) << 20, G = qint64(1) << 30;
    const struct {
        const char* caso;
        qint64 maquina, limite, usado, grupo, grupoUsado;
        qint64 cacheMB;
        bool ordenEnMemoria;
    } casos[] = {
        {"a big machine, no limits", 16 * G, -1, 0, -1, 0, 1024, true},
        {"a small machine", 1 * G, -1, 0, -1, 0, 256, false},
        {"an address-space limit of 350 MB, 200 MB mapped", 16 * G, 350 * M, 200 * M, -1, 0, 37, false},
        {"a control group of 1 GB, 900 MB in use", 16 * G, -1, 0, 1 * G, 900 * M, 31, false},
        {"a limit already reached", 16 * G, 300 * M, 310 * M, -1, 0, 2, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const schema::UpgradeMemory m = schema::UpgradeMemoryFor(c.maquina, c.limite, c.usado, c.grupo, c.grupoUsado);
        EXPECT_EQ(m.cacheKiB / 1024, c.cacheMB);
        EXPECT_EQ(m.sortsInMemory, c.ordenEnMemoria);
    }
    // This process's own address-space limit is read (in a child: the limit stays there).
    const std::vector<int> fin = testsupport::runInChildren(1, [](int) {
        const schema::UpgradeMemory libre = schema::CurrentUpgradeMemory();
        rlimit l{};
        l.rlim_cur = l.rlim_max = rlim_t(2) << 40;
        ::setrlimit(RLIMIT_AS, &l);
        const schema::UpgradeMemory antes = schema::CurrentUpgradeMemory();
        std::ifstream statm("/proc/self/statm");
        qint64 paginas = 0;
        statm >> paginas;
        l.rlim_cur = rlim_t(paginas * ::sysconf(_SC_PAGE_SIZE) + (qint64(200) << 20));
        ::setrlimit(RLIMIT_AS, &l);
        const schema::UpgradeMemory limitada = schema::CurrentUpgradeMemory();
        return antes.usable == libre.usable && limitada.usable <= (qint64(200) << 20) &&
                       limitada.usable >= (qint64(150) << 20) && !limitada.sortsInMemory
                   ? 0
                   : 1;
    });
    EXPECT_EQ(fin, std::vector<int>{0});
}

// Under an address-space limit, and with the engine's own heap bounded tight, the upgrade of the demo
// either ends upgraded or is refused for want of memory said as such in Spanish, with no script
// blamed and the file as it was.
TEST_F(Actualizacion, BajoUnLimiteDeMemoriaActualizaOLoDiceYNoTocaNada) {
    const QString original = demoDeAntes(datos.path());
    int actualizadas = 0;
    // The address space above what the process has mapped, in MB; a negative figure limits the
    // engine's own heap to that many hundreds of kilobytes more than it holds (a want of memory met
    // inside a script, whatever the process's allocator still has in reserve).
    int rechazadas = 0;
    for (const int extraMB : {512, -20}) {
        SCOPED_TRACE(extraMB);
        const QString ruta = datos.filePath(QStringLiteral("MEM%1.db").arg(extraMB + 1000));
        ASSERT_TRUE(QFile::copy(original, ruta));
        const QByteArray antes = huella(ruta);
        const QString archivoMensaje = datos.filePath(QStringLiteral("mensaje%1").arg(extraMB + 1000));
        const std::vector<int> fin = testsupport::runInChildren(1, [&](int) {
            std::ifstream statm("/proc/self/statm");
            qint64 paginas = 0;
            statm >> paginas;
            rlimit l{};
            l.rlim_cur = l.rlim_max = rlim_t(paginas * ::sysconf(_SC_PAGE_SIZE) + (qint64(extraMB) << 20));
            if (extraMB > 0) ::setrlimit(RLIMIT_AS, &l);
            else sqlite3_hard_heap_limit64(sqlite3_memory_used() + sqlite3_int64(-extraMB) * 100 * 1024);
            const schema::Upgrade u = schema::UpgradeFile(ruta);
            l.rlim_cur = l.rlim_max = RLIM_INFINITY;
            ::setrlimit(RLIMIT_AS, &l);
            QFile m(archivoMensaje);
            if (m.open(QIODevice::WriteOnly)) m.write(u.message.toUtf8());
            return int(u.outcome);
        });
        ASSERT_EQ(fin.size(), 1u);
        QFile m(archivoMensaje);
        const QString mensaje = m.open(QIODevice::ReadOnly) ? QString::fromUtf8(m.readAll()) : QString();
        if (fin[0] == int(schema::Upgrade::Outcome::Upgraded)) {
            ++actualizadas;
            continue;
        }
        ++rechazadas;
        EXPECT_EQ(fin[0], int(schema::Upgrade::Outcome::Failed)) << mensaje.toStdString();
        EXPECT_TRUE(mensaje.contains(QStringLiteral("falta memoria"))) << mensaje.toStdString();
        for (const char* falso : {"out of memory", "no se pudo aplicar", ".sql"})
            EXPECT_FALSE(mensaje.contains(QLatin1String(falso))) << mensaje.toStdString();
        EXPECT_EQ(huella(ruta), antes);
        EXPECT_TRUE(copias(QStringLiteral("MEM%1").arg(extraMB + 1000)).isEmpty());
    }
    EXPECT_GE(actualizadas, 1);
    EXPECT_GE(rechazadas, 1);
}

// The folder of the company file made read-only while the upgrade starts (after its checks, before
// its copy): the operator reads that this user may not write in that folder, in one sentence, not a
// permission on a copy that does not exist; the file is as it was and no copy is left.
TEST(ActualizacionEnCarpetaDeGrupo, UnaCarpetaQueDejaDePoderEscribirseSeDiceComoLaCarpeta) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the user who owns the folder";
    testsupport::CuentasDelSistema cuentas;
    const gid_t oficina = cuentas.grupo("ofi");
    const uid_t ana = cuentas.usuario("ana", "ofi");
    if (oficina == gid_t(-1) || ana == uid_t(-1))
        GTEST_SKIP() << "the system's groupadd and useradd could not make the test's group and user";
    schema::RegisterProcedures();
    QTemporaryDir tmp(QStringLiteral("/tmp/agenda-carpeta-XXXXXX"));
    const QString carpeta = testsupport::carpetaDeGrupo(tmp, oficina, 02770);
    ASSERT_FALSE(carpeta.isEmpty());
    const QString ruta = demoDeAntes(carpeta);
    ASSERT_EQ(::chown(QFile::encodeName(carpeta).constData(), ana, oficina), 0);
    for (const QString& n : QDir(carpeta).entryList(QDir::Files | QDir::Hidden))
        ASSERT_EQ(::chown(QFile::encodeName(carpeta + QLatin1Char('/') + n).constData(), ana, oficina), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0777), 0);
    const QByteArray antes = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }();
    const QString archivoMensaje = tmp.filePath(QStringLiteral("mensaje"));
    const int fin = testsupport::comoUsuario(cuentas.nombre("ana"), [&] {
        schema::UpgradeProgress avance;
        avance.setSeen([&](const QString& paso, const QString&) {
            if (paso.startsWith(QStringLiteral("Guardando una copia")))
                ::chmod(QFile::encodeName(carpeta).constData(), 0550);
        });
        const schema::Upgrade u = schema::UpgradeFile(ruta, &avance);
        QFile m(archivoMensaje);
        if (m.open(QIODevice::WriteOnly)) m.write(u.message.toUtf8());
        return int(u.outcome);
    });
    ::chmod(QFile::encodeName(carpeta).constData(), 02770);
    QFile m(archivoMensaje);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    const QString mensaje = QString::fromUtf8(m.readAll());
    EXPECT_EQ(fin, int(schema::Upgrade::Outcome::Failed)) << mensaje.toStdString();
    EXPECT_TRUE(mensaje.contains(QStringLiteral("no tiene permiso para escribir en la carpeta %1")
                                     .arg(QDir::toNativeSeparators(carpeta))))
        << mensaje.toStdString();
    EXPECT_TRUE(mensaje.contains(cuentas.nombre("ana"))) << mensaje.toStdString();
    EXPECT_FALSE(mensaje.contains(QStringLiteral("escribirlo"))) << mensaje.toStdString();
    EXPECT_FALSE(mensaje.contains(QLatin1String(".."))) << mensaje.toStdString();
    EXPECT_TRUE(mensaje.endsWith(QStringLiteral("La base de datos quedó como estaba."))) << mensaje.toStdString();
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    if (!QFile::exists(ruta + QStringLiteral("-wal")) || QFileInfo(ruta + QStringLiteral("-wal")).size() == 0)
        EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), antes);
    EXPECT_TRUE(QDir(carpeta).entryList({QStringLiteral("*copia*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// A disk mounted read-only: the operator reads that the disk admits no writing (no permission can
// help), for a file of an earlier version and for one up to date; the file is as it was.
TEST_F(Actualizacion, UnDiscoDeSoloLecturaSeDiceComoTal) {
    testsupport::DiscoChico disco(64 * 1024 * 1024);
    if (!disco.listo()) GTEST_SKIP() << disco.motivo().toStdString();
    base::setDataDirForTests(disco.carpeta());
    const QString vieja = archivoDeVersion(QStringLiteral("VIEJA"), versiones().last().scripts);
    const QString alDia = QDir(disco.carpeta()).filePath(QStringLiteral("ALDIA.db"));
    {
        sqlite3* db = schema::sqlite::open(alDia);
        schema::InstallCompany(db);
        schema::sqlite::close(db);
    }
    const QByteArray huellaVieja = huella(vieja), huellaAlDia = huella(alDia);
    ASSERT_TRUE(disco.soloLectura());
    for (const char* nombre : {"VIEJA", "ALDIA"}) {
        SCOPED_TRACE(nombre);
        data::resetBasesDeDatos();
        dlg->clear();
        EXPECT_FALSE(abre(QString::fromLatin1(nombre)));
        ASSERT_EQ(mensajes().size(), 1);
        const QString m = mensajes()[0];
        EXPECT_TRUE(m.contains(QStringLiteral("no admite escritura"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("quedó como estaba"))) << m.toStdString();
        for (const char* falso : {"permiso", "readonly", "read-only", "database"})
            EXPECT_FALSE(m.contains(QLatin1String(falso))) << m.toStdString();
    }
    data::resetBasesDeDatos();
    EXPECT_EQ(huella(vieja), huellaVieja);
    EXPECT_EQ(huella(alDia), huellaAlDia);
    base::setDataDirForTests(datos.path());
}

// Two workstations that may write the file start at once: the second waits while the first
// upgrades, told that another workstation is upgrading it, and then finds it up to date; one copy,
// nothing else left beside the file.
TEST_F(Actualizacion, QuienIniciaMientrasOtroPuestoActualizaEsperaAvisadoYLuegoAbre) {
    const QString ruta = demoDeAntes(datos.path(), 6000);
    const QString marca = ruta + QStringLiteral(".actualizando");
    const pid_t primero = ::fork();
    ASSERT_GE(primero, 0);
    if (primero == 0) ::_exit(int(schema::UpgradeFile(ruta).outcome));
    // Until the first holds the mark of its upgrade.
    for (;;) {
        int estado = 0;
        ASSERT_NE(::waitpid(primero, &estado, WNOHANG), primero) << "the first upgrade ended before it was seen";
        const int fd = ::open(QFile::encodeName(marca).constData(), O_RDONLY | O_CLOEXEC);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        const bool tomada = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        if (fd >= 0) ::close(fd);
        if (tomada) break;
        ::usleep(500);
    }
    schema::UpgradeProgress avance;
    const schema::Upgrade u = schema::UpgradeFile(ruta, &avance);
    EXPECT_EQ(u.outcome, schema::Upgrade::Outcome::UpToDate) << u.message.toStdString();
    EXPECT_TRUE(avance.state().step.contains(QStringLiteral("Otro puesto está actualizando la base de datos DEMO.db")))
        << avance.state().step.toStdString();
    int estado = 0;
    ::waitpid(primero, &estado, 0);
    EXPECT_EQ(WEXITSTATUS(estado), int(schema::Upgrade::Outcome::Upgraded));
    const QStringList quedan = QDir(datos.path()).entryList({QStringLiteral("*DEMO.db*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(quedan, (QStringList{"DEMO.db", "DEMO.db.copia-v225"})) << quedan.join(' ').toStdString();
}

// Runs `cuerpo` in a child process as the user `nombre`, without waiting for it.
pid_t lanzaComo(const QString& nombre, const std::function<int()>& cuerpo) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const passwd* pw = ::getpwnam(nombre.toLatin1().constData());
    if (!pw || ::initgroups(pw->pw_name, pw->pw_gid) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0)
        ::_exit(2);
    ::_exit(cuerpo());
}

int esperaHijo(pid_t pid) {
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// A colleague who may only read the company file checks its version again and again while its
// owner upgrades it in the group's folder (as his start would): every check is refused, from before
// the upgrade starts until after the engine has rewritten the file, and while it runs he is told
// that another workstation is upgrading it. He leaves nothing of his beside the file.
TEST(ActualizacionEnCarpetaDeGrupo, UnColegaQueSoloPuedeLeerEsRechazadoEnCadaMomentoDeLaActualizacion) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the users and group of a shared folder";
    testsupport::CuentasDelSistema cuentas;
    const gid_t oficina = cuentas.grupo("ofi");
    const uid_t ana = cuentas.usuario("ana", "ofi"), beto = cuentas.usuario("beto", "ofi");
    if (oficina == gid_t(-1) || ana == uid_t(-1) || beto == uid_t(-1))
        GTEST_SKIP() << "the system's groupadd and useradd could not make the test's group and users";
    schema::RegisterProcedures();
    QTemporaryDir tmp(QStringLiteral("/tmp/agenda-grupo-XXXXXX"));
    const QString carpeta = testsupport::carpetaDeGrupo(tmp, oficina, 02770);
    ASSERT_FALSE(carpeta.isEmpty());
    const QString ruta = demoDeAntes(carpeta, 6000);
    for (const QString& n : QDir(carpeta).entryList(QDir::Files | QDir::Hidden)) {
        const QByteArray f = QFile::encodeName(carpeta + QLatin1Char('/') + n);
        ASSERT_EQ(::chown(f.constData(), ana, oficina), 0);
        ASSERT_EQ(::chmod(f.constData(), 0640), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0777), 0);
    const QString listo = tmp.filePath(QStringLiteral("listo")), fin = tmp.filePath(QStringLiteral("fin")),
                  informe = tmp.filePath(QStringLiteral("informe"));

    // Beto checks until told to stop, and writes down what each check answered.
    const pid_t colega = lanzaComo(cuentas.nombre("beto"), [&] {
        QStringList vistas;
        for (int vez = 0;; ++vez) {
            const bool ultima = QFile::exists(fin);
            const schema::Upgrade u = schema::UpgradeFile(ruta);
            vistas << QString::number(int(u.outcome)) + QLatin1Char('|') + u.message;
            if (vez == 0) QFile(listo).open(QIODevice::WriteOnly);
            if (ultima) break;
        }
        QFile f(informe);
        if (!f.open(QIODevice::WriteOnly)) return 3;
        f.write(vistas.join(QLatin1Char('\n')).toUtf8());
        return 0;
    });
    while (!QFile::exists(listo)) ::usleep(2000);
    const pid_t dueno = lanzaComo(cuentas.nombre("ana"), [&] { return int(schema::UpgradeFile(ruta).outcome); });
    EXPECT_EQ(esperaHijo(dueno), int(schema::Upgrade::Outcome::Upgraded));
    QFile(fin).open(QIODevice::WriteOnly);
    ASSERT_EQ(esperaHijo(colega), 0);

    QFile f(informe);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList vistas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    int abiertas = 0, actualizando = 0;
    std::set<QString> otras;
    for (const QString& v : vistas) {
        if (v.section('|', 0, 0).toInt() != int(schema::Upgrade::Outcome::Failed)) {
            ++abiertas;
            otras.insert(v);
        }
        const QString m = v.section('|', 1);
        if (m.contains(QStringLiteral("otro puesto la está actualizando"))) ++actualizando;
        EXPECT_TRUE(m.contains(QStringLiteral("no tiene permiso para escribir"))) << m.toStdString();
        for (const char* ingles : {"database", "readonly", "malformed", "locked"})
            EXPECT_FALSE(m.contains(QLatin1String(ingles))) << m.toStdString();
    }
    EXPECT_EQ(abiertas, 0) << "of " << vistas.size() << " checks: " << (otras.empty() ? "" : otras.begin()->toStdString());
    EXPECT_GE(actualizando, 1) << vistas.size() << " checks";
    for (const QString& n : QDir(carpeta).entryList(QDir::Files | QDir::Hidden)) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(carpeta + QLatin1Char('/') + n).constData(), &st), 0);
        EXPECT_NE(st.st_uid, beto) << n.toStdString();
    }
}

// Every script an upgrade from the version before script 230 runs has its measure kept beside the
// scripts, so that the room asked is what the scripts take. AGENDA_MIDE_LUGAR=<tasks> measures them
// on a demo of that size and prints the lines of schema/lugar-de-los-scripts.txt.
TEST_F(Actualizacion, CadaScriptDeUnaActualizacionTieneLaMedidaDeSuLugar) {
    if (const int tareas = qEnvironmentVariableIntValue("AGENDA_MIDE_LUGAR"); tareas > 0) {
        const QString ruta = demoHasta(datos.path(), 225, tareas);
        std::printf("%s", qPrintable(schema::MeasureScriptsRoom(ruta, schema::Database::Company)));
        return;
    }
    const QString ruta = demoHasta(datos.path(), 225);
    QStringList faltan;
    for (const QString& s : schema::Scripts(schema::Database::Company))
        if (!aplicados(ruta).contains(s)) faltan << s;
    ASSERT_FALSE(faltan.isEmpty());
    sqlite3* db = schema::sqlite::open(ruta, false);
    schema::EnsureExtensions(db);
    const schema::ScriptsRoom lugar = schema::RoomOfScripts(db, faltan, QFileInfo(ruta).size());
    schema::sqlite::close(db);
    EXPECT_TRUE(lugar.unmeasured.isEmpty())
        << "without a measure in schema/lugar-de-los-scripts.txt: " << lugar.unmeasured.join(' ').toStdString()
        << "\nmeasure them with AGENDA_MIDE_LUGAR=20000 build/tests/schema/schema_tests "
           "--gtest_filter='*TieneLaMedidaDeSuLugar'";
}

// The room an upgrade asks is the room the scripts it runs take on this file, from the version before
// script 230 and from the version after script 299, started as the program starts: with room for the
// copy alone it is refused before anything is written, naming what it needs; given a megabyte less
// than that, it names the same figure again (not a little more each time); given exactly that, it
// upgrades, and the file alone is the new one. (The file from before script 230 is of a size where
// the engine's part of the room, not its small files, is most of what is asked;
// AGENDA_LUGAR_TAREAS=n makes both files of n tasks.)
TEST_F(Actualizacion, ElLugarQuePideEsElQueTomaYConEsoAlcanza) {
    testsupport::DiscoChico disco(qint64(1) << 30);
    if (!disco.listo()) GTEST_SKIP() << disco.motivo().toStdString();
    QStringList todos = schema::Scripts(schema::Database::Company);
    todos.sort(Qt::CaseInsensitive);
    for (const int version : {225, 299}) {
        SCOPED_TRACE(version);
        const QString hecha = datos.filePath(QStringLiteral("v%1").arg(version));
        QDir().mkpath(hecha);
        const int tareas = qEnvironmentVariableIntValue("AGENDA_LUGAR_TAREAS");
        const QString original = demoHasta(hecha, version, tareas > 0 ? tareas : version == 225 ? 20000 : 1500);
        const QStringList viejos = aplicados(original);
        ASSERT_EQ(lastVersionOf(viejos), version);
        for (const QString& n : QDir(disco.carpeta()).entryList(QDir::Files | QDir::Hidden))
            if (n.startsWith(QLatin1String("DEMO"))) QFile::remove(disco.carpeta() + QLatin1Char('/') + n);
        disco.libera();
        const QString ruta = disco.carpeta() + QStringLiteral("/DEMO.db");
        ASSERT_TRUE(QFile::copy(original, ruta));
        const qint64 tam = QFileInfo(ruta).size();
        const QByteArray antes = huella(ruta);
        base::setDataDirForTests(disco.carpeta());
        const auto intenta = [&](qint64 libres) {
            data::resetBasesDeDatos();
            dlg->clear();
            disco.dejaLibres(libres);
            const bool abierta = abre(QStringLiteral("DEMO"));
            data::resetBasesDeDatos();
            return abierta;
        };
        const auto comoEstaba = [&] {
            EXPECT_EQ(huella(ruta), antes);
            const QStringList quedan =
                QDir(disco.carpeta()).entryList({QStringLiteral("*DEMO.db*")}, QDir::Files | QDir::Hidden);
            EXPECT_EQ(quedan, QStringList{QStringLiteral("DEMO.db")}) << quedan.join(' ').toStdString();
        };
        EXPECT_FALSE(intenta(tam));
        ASSERT_EQ(mensajes().size(), 1);
        const qint64 pide = necesita(mensajes()[0]);
        EXPECT_TRUE(mensajes()[0].contains(QStringLiteral("el disco está lleno")) &&
                    mensajes()[0].contains(QDir::toNativeSeparators(disco.carpeta())))
            << mensajes()[0].toStdString();
        EXPECT_GT(pide, tam) << mensajes()[0].toStdString();
        comoEstaba();

        EXPECT_FALSE(intenta(pide - (qint64(1) << 20)));
        ASSERT_EQ(mensajes().size(), 1);
        EXPECT_EQ(necesita(mensajes()[0]), pide) << mensajes()[0].toStdString();
        comoEstaba();

        EXPECT_TRUE(intenta(pide)) << mensajes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(aplicados(ruta), todos);
        disco.libera();
        const QString solo = datos.filePath(QStringLiteral("SOLO%1.db").arg(version));
        ASSERT_TRUE(QFile::copy(ruta, solo));
        EXPECT_EQ(aplicados(solo), todos);
        EXPECT_EQ(valor(solo, "PRAGMA integrity_check").toString(), "ok");

        // What it foresaw, against what it took (the same file again, with room).
        const QString otra = datos.filePath(QStringLiteral("OTRA%1.db").arg(version));
        ASSERT_TRUE(QFile::copy(original, otra));
        const schema::Upgrade u = schema::UpgradeFile(otra);
        ASSERT_EQ(u.outcome, schema::Upgrade::Outcome::Upgraded) << u.message.toStdString();
        EXPECT_LE(u.roomTaken, u.roomForeseen);
        std::printf("v%d: file %lld, foreseen %lld (%.2fx), taken %lld (%.2fx)\n", version, (long long)tam,
                    (long long)u.roomForeseen, double(u.roomForeseen) / double(tam), (long long)u.roomTaken,
                    double(u.roomTaken) / double(tam));
        base::setDataDirForTests(datos.path());
    }
}

// The engine's temporary folder (SQLITE_TMPDIR) on a small disk, the company's folder with room, and
// a process whose memory has the engine sort on files: the upgrade is refused before anything is
// written, naming the temporary folder and what it needs there, not the company's folder; given that
// much there, it upgrades.
TEST_F(Actualizacion, UnaCarpetaTemporalSinLugarSeDiceComoTalYNoComoLaDeLaEmpresa) {
    testsupport::DiscoChico temporal(32 * 1024 * 1024);
    if (!temporal.listo()) GTEST_SKIP() << temporal.motivo().toStdString();
    const QString original = demoHasta(datos.path(), 225, 20000);
    const QString ruta = datos.filePath(QStringLiteral("TMP.db"));
    // A process of its own, started with the folder in its environment: the engine reads it when it
    // starts.
    const auto enUnProceso = [&](const QString& archivoMensaje) {
        QProcess hijo;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("SQLITE_TMPDIR"), temporal.carpeta());
        entorno.insert(QStringLiteral("AGENDA_ACTUALIZA_ARCHIVO"), ruta);
        entorno.insert(QStringLiteral("AGENDA_ACTUALIZA_MENSAJE"), archivoMensaje);
        hijo.setProcessEnvironment(entorno);
        hijo.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                   {QStringLiteral("--gtest_filter=ActualizacionEnOtroProceso.ActualizaElArchivoDado")});
        EXPECT_TRUE(hijo.waitForFinished(300000));
        QFile m(archivoMensaje);
        const QString leido = m.open(QIODevice::ReadOnly) ? QString::fromUtf8(m.readAll()) : QString();
        return std::make_pair(leido.section(QLatin1Char('|'), 0, 0).isEmpty() ? -1 : leido.section(QLatin1Char('|'), 0, 0).toInt(),
                              leido.section(QLatin1Char('|'), 1));
    };
    ASSERT_TRUE(QFile::copy(original, ruta));
    const QByteArray antes = huella(ruta);
    temporal.dejaLibres(16 * 1024);
    const auto [fin, mensaje] = enUnProceso(datos.filePath(QStringLiteral("mensaje1")));
    EXPECT_EQ(fin, int(schema::Upgrade::Outcome::Failed)) << mensaje.toStdString();
    EXPECT_TRUE(mensaje.contains(QStringLiteral("carpeta temporal")) &&
                mensaje.contains(QDir::toNativeSeparators(temporal.carpeta())))
        << mensaje.toStdString();
    EXPECT_FALSE(mensaje.contains(QDir::toNativeSeparators(datos.path()))) << mensaje.toStdString();
    EXPECT_EQ(huella(ruta), antes);
    EXPECT_TRUE(copias(QStringLiteral("TMP")).isEmpty());
    const qint64 pide = necesita(mensaje);
    ASSERT_GT(pide, 16 * 1024) << mensaje.toStdString();

    temporal.dejaLibres(pide);
    const auto [luego, otro] = enUnProceso(datos.filePath(QStringLiteral("mensaje2")));
    EXPECT_EQ(luego, int(schema::Upgrade::Outcome::Upgraded)) << otro.toStdString();
}

// Not a test of its own: the upgrade of the file a test names, in a process that test started with
// the environment it chose, under an address-space limit that has the engine sort on files. Its
// outcome and message go to the file the test names.
TEST(ActualizacionEnOtroProceso, ActualizaElArchivoDado) {
    const QString ruta = qEnvironmentVariable("AGENDA_ACTUALIZA_ARCHIVO");
    if (ruta.isEmpty()) GTEST_SKIP() << "run by a test that starts it";
    schema::RegisterProcedures();
    std::ifstream statm("/proc/self/statm");
    qint64 paginas = 0;
    statm >> paginas;
    rlimit l{};
    l.rlim_cur = l.rlim_max = rlim_t(paginas * ::sysconf(_SC_PAGE_SIZE) + (qint64(1024) << 20));
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &l), 0);
    const schema::Upgrade u = schema::UpgradeFile(ruta);
    QFile m(qEnvironmentVariable("AGENDA_ACTUALIZA_MENSAJE"));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(QByteArray::number(int(u.outcome)) + '|' + u.message.toUtf8());
}

// The memory limit of every control group above the process is read, in both versions of the
// control groups, wherever their hierarchies are mounted (files laid out as the system lays them).
TEST(ActualizacionMemoria, ElLimiteDeCadaGrupoDeControlDeArribaSeLee) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const std::string r = QFile::encodeName(raiz.path()).toStdString();
    const auto escribe = [&](const std::string& ruta, const std::string& texto) {
        QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(r + ruta.substr(0, ruta.rfind('/')))));
        std::ofstream(r + ruta) << texto << "\n";
    };
    constexpr qint64 M = qint64(1) << 20;
    const std::string sinLimite = "9223372036854771712";
    // A slice limited to 200 MB, the scope inside it with no limit of its own (first version).
    escribe("/sys/fs/cgroup/memory/oficina.slice/memory.limit_in_bytes", std::to_string(200 * M));
    escribe("/sys/fs/cgroup/memory/oficina.slice/memory.usage_in_bytes", std::to_string(20 * M));
    escribe("/sys/fs/cgroup/memory/oficina.slice/agenda.scope/memory.limit_in_bytes", sinLimite);
    escribe("/sys/fs/cgroup/memory/oficina.slice/agenda.scope/memory.usage_in_bytes", std::to_string(5 * M));
    escribe("/sys/fs/cgroup/memory/memory.limit_in_bytes", sinLimite);
    // The same in the unified hierarchy.
    escribe("/sys/fs/cgroup/unificada/oficina.slice/memory.max", std::to_string(300 * M));
    escribe("/sys/fs/cgroup/unificada/oficina.slice/memory.current", std::to_string(30 * M));
    escribe("/sys/fs/cgroup/unificada/oficina.slice/agenda.scope/memory.max", "max");
    escribe("/sys/fs/cgroup/unificada/oficina.slice/agenda.scope/memory.current", std::to_string(3 * M));
    // A container's: the mount is the hierarchy's part below /docker/abc; the kernel says the limit
    // above in memory.stat.
    escribe("/contenedor/memory/memory.limit_in_bytes", sinLimite);
    escribe("/contenedor/memory/memory.usage_in_bytes", std::to_string(10 * M));
    escribe("/contenedor/memory/memory.stat", "cache 0\nhierarchical_memory_limit " + std::to_string(150 * M) + "\n");
    const std::string v1 = "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";
    const std::string v2 = "41 31 0:38 / /sys/fs/cgroup/unificada rw,relatime - cgroup2 cgroup2 rw\n";
    const std::string contenedor = "50 31 0:32 /docker/abc /contenedor/memory rw - cgroup cgroup rw,memory,cpu\n";
    const struct {
        const char* caso;
        std::string mountinfo, cgroup;
        qint64 limite, usado;
    } casos[] = {
        {"first version, the slice's limit", v1 + v2, "4:memory:/oficina.slice/agenda.scope\n0::/\n", 200 * M, 20 * M},
        {"unified, the slice's limit", v1 + v2, "4:memory:/\n0::/oficina.slice/agenda.scope\n", 300 * M, 30 * M},
        {"both: the least room left", v1 + v2, "4:memory:/oficina.slice/agenda.scope\n0::/oficina.slice/agenda.scope\n",
         200 * M, 20 * M},
        {"a container's part of the hierarchy", contenedor, "4:cpu,memory:/docker/abc\n", 150 * M, 10 * M},
        {"no limit anywhere", v1, "4:memory:/\n", -1, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const auto [limite, usado] = schema::GroupMemoryFrom(c.mountinfo, c.cgroup, r);
        EXPECT_EQ(limite, c.limite);
        EXPECT_EQ(usado, c.usado);
    }
}

// On this machine's own control groups of the first version: a group limited to 300 MB and a group
// inside it with no limit of its own, the upgrade run in the inner one. The engine sizes itself from
// the outer group's limit, and the upgrade ends upgraded or says a want of memory, with nothing but
// the file (and its copy, upgraded) left.
TEST_F(Actualizacion, UnLimiteDeMemoriaDelGrupoDeArribaSeObedece) {
    std::ifstream cg("/proc/self/cgroup");
    std::string linea, mio;
    while (std::getline(cg, linea))
        if (linea.find(":memory:") != std::string::npos) mio = linea.substr(linea.find(":memory:") + 8);
    const QString grupo = QStringLiteral("/sys/fs/cgroup/memory") + QString::fromStdString(mio == "/" ? "" : mio);
    const QString arriba = grupo + QStringLiteral("/agenda-prueba-%1").arg(::getpid());
    if (mio.empty() || !QDir().mkdir(arriba)) GTEST_SKIP() << "no group of the first version can be made here";
    const QString adentro = arriba + QStringLiteral("/hijo");
    const auto escribe = [](const QString& f, const QByteArray& v) {
        QFile a(f);
        return a.open(QIODevice::WriteOnly) && a.write(v) == v.size() && a.flush();
    };
    ASSERT_TRUE(QDir().mkdir(adentro));
    ASSERT_TRUE(escribe(arriba + QStringLiteral("/memory.limit_in_bytes"), QByteArray::number(qint64(300) << 20)));
    const QString original = demoHasta(datos.path(), 225);
    const QString archivoMensaje = datos.filePath(QStringLiteral("mensaje"));
    const std::vector<int> fin = testsupport::runInChildren(
        1,
        [&](int) {
            if (!escribe(adentro + QStringLiteral("/cgroup.procs"), QByteArray::number(::getpid()))) return 90;
            const schema::UpgradeMemory m = schema::CurrentUpgradeMemory();
            if (m.usable > (qint64(300) << 20) || m.sortsInMemory || m.cacheKiB > (qint64(75) << 10)) return 91;
            const schema::Upgrade u = schema::UpgradeFile(original);
            QFile f(archivoMensaje);
            if (f.open(QIODevice::WriteOnly)) f.write(u.message.toUtf8());
            return int(u.outcome);
        },
        120000);
    // The child has ended: the groups can go.
    QDir().rmdir(adentro);
    QDir().rmdir(arriba);
    ASSERT_EQ(fin.size(), 1u);
    QFile f(archivoMensaje);
    const QString mensaje = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    EXPECT_NE(fin[0], 91) << "the engine sized itself beyond the outer group's limit";
    EXPECT_TRUE(fin[0] == int(schema::Upgrade::Outcome::Upgraded) ||
                (fin[0] == int(schema::Upgrade::Outcome::Failed) && mensaje.contains(QStringLiteral("falta memoria"))))
        << fin[0] << " " << mensaje.toStdString();
    const QStringList quedan = QDir(datos.path()).entryList({QStringLiteral("DEMO.db*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(quedan == QStringList{QStringLiteral("DEMO.db")} ||
                quedan == (QStringList{QStringLiteral("DEMO.db"), QStringLiteral("DEMO.db.copia-v225")}))
        << quedan.join(' ').toStdString();
}

// The file records the sum of the text of every script that made it. A file recorded with another
// text of a script than this program's (a landed script edited, or a program whose scripts were
// reverted and landed again) is said as such, not upgraded nor opened, and left as it was; a file of
// an earlier program (names alone) is upgraded, the scripts it gets recorded with their sums.
TEST_F(Actualizacion, CadaScriptQuedaConLaSumaDeSuTextoYOtroTextoSeDice) {
    const QString ruta = demoDeAntes(datos.path());
    {
        // As an earlier program recorded it: names alone.
        sqlite3* antes = schema::sqlite::open(ruta, false);
        schema::EnsureExtensions(antes);
        schema::sqlite::exec(antes, "ALTER TABLE SCHEMA_VERSION DROP COLUMN Suma");
        schema::sqlite::close(antes);
    }
    ASSERT_TRUE(abre(QStringLiteral("DEMO")));
    data::resetBasesDeDatos();
    dlg->clear();
    sqlite3* db = schema::sqlite::open(ruta, false);
    int conSuma = 0, sinSuma = 0;
    for (const QVariantList& fila : schema::sqlite::rows(db, "SELECT Archivo, Suma FROM SCHEMA_VERSION")) {
        const QString nombre = fila.at(0).toString();
        if (fila.at(1).isNull()) {
            ++sinSuma;
            EXPECT_LT(nombre, QStringLiteral("company/230")) << nombre.toStdString();
            continue;
        }
        ++conSuma;
        EXPECT_EQ(fila.at(1).toString(), schema::ScriptSum(nombre)) << nombre.toStdString();
        EXPECT_EQ(fila.at(1).toString().size(), 64);
    }
    EXPECT_GT(conSuma, 0);
    EXPECT_GT(sinSuma, 0);
    // As a program with another text of script 328 would have recorded it.
    schema::sqlite::exec(db, "UPDATE SCHEMA_VERSION SET Suma = ? WHERE Archivo = 'company/328_news_detail_covering_index.sql'",
                         {QString(64, QLatin1Char('a'))});
    schema::sqlite::exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    schema::sqlite::close(db);
    const QByteArray antes = huella(ruta);
    EXPECT_FALSE(abre(QStringLiteral("DEMO")));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes()[0].contains(QStringLiteral("company/328_news_detail_covering_index.sql")) &&
                mensajes()[0].contains(QStringLiteral("distinto")))
        << mensajes()[0].toStdString();
    EXPECT_EQ(huella(ruta), antes);
}

} // namespace
