#include "base/Paths.h"
#include "base/Runtime.h"
#include "platform/inhouse/ArchivoIni.h"
#include "support/FallasArchivo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace inhouse;

namespace {

// A data folder of its own for each test, holding the given INI text under the given name.
class ArchivoIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = base::dataDir();
        base::setDataDirForTests(dir.path());
    }
    void TearDown() override { base::setDataDirForTests(previous); }

    void write(const QString& name, const QByteArray& bytes) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile f(QDir(dir.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString previous;
    ArchivoIni ini;
};

const QByteArray kFixture = "; configuraci\xf3n de la estaci\xf3n\r\n"
                            "[Estacion PC1]\r\n"
                            "FlatToolbars=0\r\n"
                            "Carpeta de Fotos = C:\\Fotos\\Agenda \r\n"
                            "Aviso=\"  con blancos  \"\r\n"
                            "Consulta=a=b;c\r\n"
                            "flattoolbars=1\r\n"
                            "\r\n"
                            "[PosDiario]\r\n"
                            "CampoOrden=3\r\n"
                            ";CampoOrden=9\r\n"
                            "[ESTACION pc1]\r\n"
                            "Extra=\xf1\x61ndu\r\n"; // Windows-1252 "ñandu"

} // namespace

TEST_F(ArchivoIniTest, ReadsWithWindowsRules) {
    write("KV000lm.INI", kFixture);
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    };
    const Case cases[] = {
        {"Estacion PC1", "FlatToolbars", "1"}, // the last of duplicate keys wins, any case
        {"estacion pc1", "carpeta de fotos", "C:\\Fotos\\Agenda"}, // blanks in keys, no escaping
        {"Estacion PC1", "Aviso", "  con blancos  "}, // enclosing quotes removed
        {"Estacion PC1", "Consulta", "a=b;c"}, // the first "=" splits, ";" inside is text
        {"PosDiario", "CampoOrden", "3"}, // commented lines are not keys
        {"Estacion PC1", "Extra", "ñandu"}, // a repeated section adds to the first
        {"Estacion PC1", "Falta", "defecto"},
        {"Otra", "FlatToolbars", "defecto"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.LeeIni("kv000lm.ini", c.section, c.key, "defecto"), QString::fromUtf8(c.want))
            << c.section << "/" << c.key;
    EXPECT_EQ(ini.LeeIni("NoExiste.ini", "A", "B"), "");
}

TEST_F(ArchivoIniTest, WritesKeepOtherLinesEncodingAndLineEnds) {
    write("KV000lm.INI", kFixture);
    EXPECT_TRUE(ini.GrabaIni("KV000lm.INI", "estacion pc1", "FLATTOOLBARS", "0"));
    EXPECT_TRUE(ini.GrabaIni("KV000lm.INI", "PosDiario", "Columna Nueva", "Año"));
    EXPECT_TRUE(ini.GrabaIni("KV000lm.INI", "Nueva Seccion", "Clave", "valor"));

    EXPECT_EQ(ini.LeeIni("KV000lm.INI", "Estacion PC1", "FlatToolbars"), "0");
    EXPECT_EQ(ini.LeeIni("KV000lm.INI", "PosDiario", "columna nueva"), QString::fromUtf8("Año"));
    EXPECT_EQ(ini.LeeIni("KV000lm.INI", "nueva seccion", "clave"), "valor");

    const QByteArray after = read("KV000lm.INI");
    // The last duplicate was the one changed; the first keeps its text; comments stay.
    EXPECT_TRUE(after.contains("FlatToolbars=0\r\n"));
    EXPECT_TRUE(after.contains("flattoolbars=0\r\n"));
    EXPECT_TRUE(after.startsWith("; configuraci\xf3n de la estaci\xf3n\r\n"));
    EXPECT_TRUE(after.contains(";CampoOrden=9\r\n"));
    EXPECT_TRUE(after.contains("CampoOrden=3\r\n;CampoOrden=9\r\nColumna Nueva=A\xf1o\r\n"));
    EXPECT_TRUE(after.endsWith("[Nueva Seccion]\r\nClave=valor\r\n"));
    EXPECT_FALSE(after.contains("\n\n"));
    EXPECT_EQ(after.count("\n"), after.count("\r\n"));
}

TEST_F(ArchivoIniTest, ReadsUtf8FilesAndKeepsThemUtf8) {
    write("u.ini", "\xEF\xBB\xBF[S]\nNombre=Se\xC3\xB1or\n");
    EXPECT_EQ(ini.LeeIni("u.ini", "s", "nombre"), QString::fromUtf8("Señor"));
    EXPECT_TRUE(ini.GrabaIni("u.ini", "S", "Otro", QString::fromUtf8("café")));
    EXPECT_EQ(read("u.ini"), QByteArray("\xEF\xBB\xBF[S]\r\nNombre=Se\xC3\xB1or\r\nOtro=caf\xC3\xA9\r\n"));
}

TEST_F(ArchivoIniTest, RefusesNamesItCouldNotReadBack) {
    write("a.ini", "[S]\r\nK=1\r\n");
    EXPECT_FALSE(ini.GrabaIni("a.ini", "S", "a=b", "x"));
    EXPECT_FALSE(ini.GrabaIni("a.ini", "S]x", "k", "x"));
    EXPECT_FALSE(ini.GrabaIni("a.ini", "S", "", "x"));
    EXPECT_FALSE(ini.GrabaIni("a.ini", "S", "[k", "x"));
    EXPECT_FALSE(ini.GrabaIni("a.ini", "S", ";k", "x"));
    EXPECT_EQ(read("a.ini"), QByteArray("[S]\r\nK=1\r\n"));
    // A value cannot break the file into further lines.
    EXPECT_TRUE(ini.GrabaIni("a.ini", "S", "K", "uno\r\n[Otra]\r\nX=2"));
    EXPECT_EQ(ini.LeeIni("a.ini", "S", "K"), "uno [Otra] X=2");
    EXPECT_EQ(ini.LeeIni("a.ini", "Otra", "X", "ninguno"), "ninguno");

    // A Windows-1252 file holds the euro sign and the accented letters, not Greek, Japanese or an
    // emoji: such a write is refused and the file keeps what it had, never a "?" in their place.
    const QByteArray antes = read("a.ini");
    for (const char* texto : {"\xCE\xA9mega", "\xE6\x97\xA5\xE6\x9C\xAC", "ok \xF0\x9F\x98\x80"}) {
        EXPECT_FALSE(ini.GrabaIni("a.ini", "S", "K", QString::fromUtf8(texto))) << texto;
        EXPECT_FALSE(ini.GrabaIni("a.ini", "S", QString::fromUtf8(texto), "1")) << texto;
        EXPECT_FALSE(ini.GrabaIni("a.ini", QString::fromUtf8(texto), "K", "1")) << texto;
    }
    EXPECT_EQ(read("a.ini"), antes);
    EXPECT_TRUE(ini.GrabaIni("a.ini", "S", "Precio", QString::fromUtf8("€ 5, año, ç")));
    EXPECT_EQ(ini.LeeIni("a.ini", "S", "Precio"), QString::fromUtf8("€ 5, año, ç"));
    // Nor, in a file of plain letters, a text whose Windows-1252 bytes would read back as UTF-8
    // ("Ã±" is the bytes of "ñ").
    write("b.ini", "[S]\r\nK=1\r\n");
    EXPECT_FALSE(ini.GrabaIni("b.ini", "S", "K", QString::fromUtf8("Ã±")));
    EXPECT_EQ(read("b.ini"), QByteArray("[S]\r\nK=1\r\n"));
    // A UTF-8 file holds them all.
    write("u8.ini", "\xEF\xBB\xBF[S]\r\n");
    EXPECT_TRUE(ini.GrabaIni("u8.ini", "S", "K", QString::fromUtf8("\xCE\xA9mega")));
    EXPECT_EQ(ini.LeeIni("u8.ini", "S", "K"), QString::fromUtf8("\xCE\xA9mega"));
}

TEST_F(ArchivoIniTest, ShippedDefaultIsReadAndWritesGoToTheDataFolder) {
    // The shipped default lives beside the program; the data folder has none yet.
    const QString shipped = QDir(base::programDir()).filePath("ZZTEST_DEFAULT.INI");
    {
        QFile f(shipped);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\r\nA=1\r\nB=2\r\n");
    }
    EXPECT_EQ(ini.LeeIni("zztest_default.ini", "General", "B"), "2");
    EXPECT_TRUE(ini.GrabaIni("ZZTEST_DEFAULT.INI", "General", "B", "3"));
    QFile f(shipped);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[General]\r\nA=1\r\nB=2\r\n")); // the shipped file is untouched
    f.close();
    QFile::remove(shipped);
    EXPECT_EQ(read("ZZTEST_DEFAULT.INI"), QByteArray("[General]\r\nA=1\r\nB=3\r\n"));
    EXPECT_EQ(ini.LeeIni("ZZTEST_DEFAULT.INI", "General", "A"), "1");
}

// A key written with the text the file holds for it leaves the file as it is: not replaced (the
// same file, not a new one renamed over it). A change is written; a file that only its shipped
// default holds is still copied to the data folder.
TEST_F(ArchivoIniTest, AValueTheFileHoldsIsNotWrittenAgain) {
    write("KV000lm.INI", kFixture);
    const auto nodo = [&] {
        struct stat st {};
        return ::stat(QDir(dir.path()).filePath("KV000lm.INI").toLocal8Bit().constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t antes = nodo();
    EXPECT_TRUE(ini.GrabaIni("KV000lm.INI", "PosDiario", "CampoOrden", "3"));
    EXPECT_TRUE(ini.GrabaIni("KV000lm.INI", "estacion pc1", "FLATTOOLBARS", "1"));
    EXPECT_EQ(nodo(), antes);
    EXPECT_EQ(read("KV000lm.INI"), kFixture);
    EXPECT_TRUE(ini.GrabaIni("KV000lm.INI", "PosDiario", "CampoOrden", "4"));
    EXPECT_NE(nodo(), antes);
    EXPECT_EQ(ini.LeeIni("KV000lm.INI", "PosDiario", "CampoOrden"), "4");
}

TEST_F(ArchivoIniTest, NewFileIsCreatedInTheDataFolder) {
    EXPECT_TRUE(ini.GrabaIni("KV000lm.INI", "Estacion", "AvisoAlarma", "1"));
    EXPECT_EQ(read("KV000lm.INI"), QByteArray("[Estacion]\r\nAvisoAlarma=1\r\n"));
    EXPECT_EQ(ini.LeeIni("KV000LM.ini", "ESTACION", "avisoalarma"), "1");
}

// The workstation's INI file on a full disk and as a file without write permission: the answer is
// false, the file keeps every byte, and the reason is there to tell the operator.
TEST_F(ArchivoIniTest, AFullDiskOrAnUnwritableFileKeepsTheOldFileAndSaysWhy) {
    testsupport::DiscoLleno disco;
    base::setDataDirForTests(disco.carpeta());
    const QString ruta = QDir(disco.carpeta()).filePath(QStringLiteral("KV000lm.INI"));
    QByteArray viejo = kFixture;
    for (int i = 0; viejo.size() < 2021; ++i) viejo += "[Tecnicos]\r\nTEC" + QByteArray::number(i) + "=True\r\n";
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(viejo);
    }
    auto leido = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    disco.llena();
    EXPECT_FALSE(ini.GrabaIni("KV000lm.INI", "Estacion PC1", "FlatToolbars", "2"));
    EXPECT_TRUE(testsupport::DiscoLleno::esDiscoLleno(ini.UltimoError())) << ini.UltimoError().toStdString();
    EXPECT_EQ(leido(), viejo);
    disco.libera();

    ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::ReadOwner));
    {
        testsupport::SinPrivilegioDeArchivos sinPrivilegio;
        EXPECT_FALSE(ini.GrabaIni("KV000lm.INI", "Estacion PC1", "FlatToolbars", "2"));
    }
    EXPECT_EQ(ini.UltimoError(), QStringLiteral("No se pudo escribir el archivo %1: no hay permiso para escribirlo.").arg(ruta));
    EXPECT_EQ(leido(), viejo);
    ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(ini.GrabaIni("KV000lm.INI", "Estacion PC1", "FlatToolbars", "1"));
    EXPECT_TRUE(ini.UltimoError().isEmpty());
    EXPECT_EQ(ini.LeeIni("KV000lm.INI", "Estacion PC1", "FlatToolbars"), "1");
    base::setDataDirForTests(previous);
}
