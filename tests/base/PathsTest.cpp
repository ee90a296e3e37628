// Where the program writes: the private temporary folder is never one that someone else controls.
#include "base/Paths.h"
#include "base/Clock.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The system temporary folder and the data folder moved into a test folder for one test.
class CarpetaTemporal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sistema.isValid() && datos.isValid());
        tmpAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(sistema.path()));
        datosAnterior = base::dataDir();
        base::setDataDirForTests(datos.path());
        nombre = sistema.filePath(QStringLiteral("agenda-") + QString::number(getuid()));
    }
    void TearDown() override {
        if (tmpAnterior.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", tmpAnterior);
        base::setDataDirForTests(datosAnterior); // the test program's private folder, never the user's
    }
    static mode_t modo(const QString& dir) {
        struct stat st {};
        ::lstat(QFile::encodeName(dir).constData(), &st);
        return st.st_mode & 0777;
    }
    QTemporaryDir sistema, datos, ajena;
    QByteArray tmpAnterior;
    QString datosAnterior;
    QString nombre;
};

} // namespace

TEST_F(CarpetaTemporal, PropiaYSoloDelUsuario) {
    EXPECT_EQ(base::tempDir(), nombre);
    EXPECT_EQ(modo(nombre), 0700u);
    // One left open by an earlier run is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(nombre).constData(), 0777), 0);
    EXPECT_EQ(base::tempDir(), nombre);
    EXPECT_EQ(modo(nombre), 0700u);
}

TEST_F(CarpetaTemporal, UnEnlacePlantadoNoSeSigue) {
    // Someone put a link under the program's name pointing to a folder of theirs.
    ASSERT_TRUE(QFile::link(ajena.path(), nombre));
    const QString dir = base::tempDir();
    EXPECT_NE(QFileInfo(dir).canonicalFilePath(), QFileInfo(ajena.path()).canonicalFilePath());
    EXPECT_EQ(dir, datos.filePath(QStringLiteral("tmp")));
    EXPECT_EQ(modo(dir), 0700u);
    EXPECT_TRUE(QDir(ajena.path()).isEmpty());
}

TEST_F(CarpetaTemporal, UnaCarpetaDeOtroUsuarioNoSeUsa) {
    ASSERT_TRUE(QDir().mkdir(nombre));
    if (::chown(QFile::encodeName(nombre).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "only the superuser can give the folder to another user here";
    EXPECT_EQ(base::tempDir(), datos.filePath(QStringLiteral("tmp")));
}

// The data folder holds files with secrets: it is closed to others, and so is each such file, even
// one an earlier version left open.
TEST_F(CarpetaTemporal, CarpetaDeDatosYArchivosConSecretosSoloDelUsuario) {
    const QString dir = datos.filePath(QStringLiteral("agenda"));
    base::setDataDirForTests(dir);
    EXPECT_EQ(base::dataDir(), dir);
    EXPECT_EQ(modo(dir), 0700u);
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
    base::dataDir();
    EXPECT_EQ(modo(dir), 0700u);
    // A shared folder with the sticky bit named as data folder is left as it is; a group's folder
    // that hands its group to new files keeps the group's rights and loses the others'.
    const struct {
        mode_t antes, despues;
    } compartidas[] = {{01777, 01777}, {02775, 02770}, {02777, 02770}, {02770, 02770}, {02750, 02750}};
    for (const auto& c : compartidas) {
        const QString compartida = datos.filePath(QStringLiteral("compartida-%1").arg(c.antes, 0, 8));
        ASSERT_TRUE(QDir().mkpath(compartida));
        ASSERT_EQ(::chmod(QFile::encodeName(compartida).constData(), c.antes), 0);
        base::setDataDirForTests(compartida);
        base::dataDir();
        struct stat st {};
        ::stat(QFile::encodeName(compartida).constData(), &st);
        EXPECT_EQ(st.st_mode & 07777, c.despues) << std::oct << c.antes;
    }
    base::setDataDirForTests(dir);

    const QString archivo = QDir(dir).filePath(QStringLiteral("BASES.TXT"));
    ASSERT_TRUE(base::writePrivateFile(archivo, "uno\r\n"));
    EXPECT_EQ(modo(archivo), 0600u);
    ASSERT_EQ(::chmod(QFile::encodeName(archivo).constData(), 0644), 0);
    ASSERT_TRUE(base::writePrivateFile(archivo, "dos\r\n", true));
    EXPECT_EQ(modo(archivo), 0600u);
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("uno\r\ndos\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(archivo).constData(), 0644), 0);
    base::closePrivateFile(archivo);
    EXPECT_EQ(modo(archivo), 0600u);

    // Never through a link someone planted under the file's name.
    const QString enlace = QDir(dir).filePath(QStringLiteral("QZERR.LOG"));
    ASSERT_TRUE(QFile::link(ajena.filePath(QStringLiteral("robado")), enlace));
    EXPECT_FALSE(base::writePrivateFile(enlace, "x", true));
    EXPECT_FALSE(QFileInfo::exists(ajena.filePath(QStringLiteral("robado"))));
}

// A text from data as part of a file name: ordinary codes keep their name exactly, and no text
// leads out of the folder, hides behind a direction mark or is a name of dots.
// A file is found without regard to case in a folder whose listing was kept, also after the
// folder changed: added, renamed and removed names are seen at the next look-up.
TEST(BuscaSinMayusculas, UnaCarpetaQueCambiaSeVuelveALeer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Long after the folder's last change, so that its listing is kept.
    base::Clock::setWorkstationNow(QDateTime::currentDateTime().addSecs(3600));
    const auto crea = [&](const char* n) {
        QFile f(dir.filePath(QLatin1String(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    crea("KV000LM.INI");
    const auto busca = [&](const char* n) { return QFileInfo(base::findFileNoCase(dir.path(), QLatin1String(n))).fileName(); };
    EXPECT_EQ(busca("kv000lm.ini"), "KV000LM.INI");
    EXPECT_EQ(busca("kv000lm.ini"), "KV000LM.INI");
    crea("Bases.TXT");
    EXPECT_EQ(busca("BASES.txt"), "Bases.TXT");
    ASSERT_TRUE(QFile::rename(dir.filePath("Bases.TXT"), dir.filePath("Otras.Txt")));
    EXPECT_EQ(busca("otras.txt"), "Otras.Txt");
    EXPECT_EQ(busca("bases.txt"), "bases.txt") << "a renamed file is not found by its old name";
    ASSERT_TRUE(QFile::remove(dir.filePath("KV000LM.INI")));
    EXPECT_EQ(busca("kv000lm.ini"), "kv000lm.ini");
    // A folder and a link to a file are found; a link that leads nowhere is not.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Styles")));
    EXPECT_EQ(busca("STYLES"), "Styles");
    ASSERT_TRUE(QFile::link(dir.filePath("Otras.Txt"), dir.filePath("Enlace.Txt")));
    ASSERT_TRUE(QFile::link(dir.filePath("no-existe"), dir.filePath("Roto.Txt")));
    EXPECT_EQ(busca("ENLACE.TXT"), "Enlace.Txt");
    EXPECT_EQ(busca("roto.txt"), "roto.txt");
    // Two names that differ only in case: the first one of the folder's sorted listing.
    crea("Doble.ini");
    crea("DOBLE.INI");
    QString primero;
    for (const QString& e : QDir(dir.path()).entryList(QDir::Files))
        if (e.compare(QLatin1String("doble.ini"), Qt::CaseInsensitive) == 0 && primero.isEmpty()) primero = e;
    EXPECT_EQ(busca("doble.Ini"), primero);
    base::Clock::reset();
}

TEST(ParteNombreArchivo, CodigosComunesIntactosYHostilesSeguros) {
    const struct {
        const char* texto;
        const char* nombre;
    } casos[] = {
        {"1", "1"},
        {"1120100001", "1120100001"},
        {"FC", "FC"},
        {"  OT  ", "OT"},
        {"Pérez Hnos. S.A.", "Pérez Hnos. S.A."},
        {"PDF", "PDF"},
        {"../../../../../", "__________"},
        {"..", "__"},
        {"a..b", "a_b"},
        {".", "_"},
        {"...", "___"},
        {"a/b\\c", "a_b_c"},
        {"C:\\tmp\\x", "C__tmp_x"},
        {"a\nb\tc", "a_b_c"},
        {"x*?\"<>|", "x______"},
        {"FDP\u202Eexe", "FDP_exe"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(base::ParteNombreArchivo(QString::fromUtf8(c.texto)).toStdString(), c.nombre) << c.texto;
    EXPECT_EQ(base::ParteNombreArchivo(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QStringLiteral("a_b"));
    const QString largo = base::ParteNombreArchivo(QString(1000, QChar(0x00E9)));
    EXPECT_LE(largo.toUtf8().size(), 150);
    EXPECT_FALSE(largo.isEmpty());
}
