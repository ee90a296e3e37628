// The program's one writer of files on a disk that fills up, on a file or folder it may not write,
// and under kills in the middle of a write: the old file stays whole, the answer is false, the
// reason is said in Spanish, and no temporary copy stays behind.
#include "base/ArchivoSeguro.h"
#include "base/Paths.h"
#include "support/ChildProcesses.h"
#include "support/FallasArchivo.h"
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

void graba(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList nombres(const QString& carpeta) {
    QStringList n = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
    n.removeAll(QStringLiteral(".relleno"));
    n.sort();
    return n;
}

mode_t modo(const QString& ruta) {
    struct stat st {};
    ::stat(QFile::encodeName(ruta).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(ArchivoSeguro, UnDiscoLlenoDejaElArchivoViejoEnteroYLoDice) {
    testsupport::DiscoLleno disco;
    const QString ruta = disco.carpeta() + QStringLiteral("/KV000lm.INI");
    const QByteArray viejo = QByteArray("[PUESTO]\r\nTecnico=ANA\r\n").repeated(80);
    graba(ruta, viejo);
    disco.llena();
    // Small contents stay in the writer's buffer until it is flushed: the size that once passed as
    // written; and contents large enough to fail on the way.
    for (const qsizetype tam : {qsizetype(100), qsizetype(3000), qsizetype(200000)}) {
        QString error;
        EXPECT_FALSE(base::GrabaArchivo(ruta, QByteArray(tam, 'n'), &error)) << tam;
        EXPECT_EQ(lee(ruta), viejo) << tam;
        EXPECT_TRUE(error.startsWith(QStringLiteral("No se pudo escribir el archivo ") + ruta + QStringLiteral(": ")))
            << error.toStdString();
        EXPECT_TRUE(testsupport::DiscoLleno::esDiscoLleno(error)) << error.toStdString();
        EXPECT_EQ(nombres(disco.carpeta()), QStringList{QStringLiteral("KV000lm.INI")}) << tam;
    }
    // A streaming writer (a PDF, an XML file) through the device: the same.
    {
        base::ArchivoSeguro f(ruta);
        ASSERT_TRUE(f.abre());
        f.dispositivo()->write(QByteArray(500, 'p'));
        EXPECT_FALSE(f.confirma());
        EXPECT_FALSE(f.error().isEmpty());
    }
    EXPECT_EQ(lee(ruta), viejo);

    disco.libera();
    EXPECT_TRUE(base::GrabaArchivo(ruta, "nuevo\r\n"));
    EXPECT_EQ(lee(ruta), QByteArray("nuevo\r\n"));
    EXPECT_EQ(nombres(disco.carpeta()), QStringList{QStringLiteral("KV000lm.INI")});
}

TEST(ArchivoSeguro, UnArchivoOCarpetaSinPermisoNoSeReemplaza) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("lista.csv"));
    graba(ruta, "viejo\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0444), 0);
    const QString otra = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkdir(otra));
    graba(otra + QStringLiteral("/tareas.ics"), "viejo\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(otra).constData(), 0555), 0);
    {
        testsupport::SinPrivilegioDeArchivos sinPrivilegio;
        const struct {
            QString ruta;
            const char* causa;
        } casos[] = {
            {ruta, "no hay permiso para escribirlo"},
            {otra + QStringLiteral("/tareas.ics"), "no hay permiso para escribirlo"},
            {dir.filePath(QStringLiteral("no-existe/x.pdf")), "la carpeta no existe"},
            {otra, "el nombre es el de una carpeta"},
        };
        for (const auto& c : casos) {
            QString error;
            EXPECT_FALSE(base::GrabaArchivo(c.ruta, "nuevo", &error)) << c.ruta.toStdString();
            EXPECT_EQ(error, QStringLiteral("No se pudo escribir el archivo %1: %2.").arg(c.ruta, QString::fromUtf8(c.causa)));
        }
    }
    EXPECT_EQ(lee(ruta), QByteArray("viejo\r\n"));
    EXPECT_EQ(lee(otra + QStringLiteral("/tareas.ics")), QByteArray("viejo\r\n"));
    EXPECT_EQ(nombres(dir.path()), QStringList{QStringLiteral("lista.csv")});
    ::chmod(QFile::encodeName(otra).constData(), 0755);
}

TEST(ArchivoSeguro, ElArchivoNuevoConservaLosDerechosYUnoPrivadoEsSoloDelDueno) {
    QTemporaryDir dir;
    const QString comun = dir.filePath(QStringLiteral("lanzador.desktop"));
    graba(comun, "viejo");
    ASSERT_EQ(::chmod(QFile::encodeName(comun).constData(), 0750), 0);
    ASSERT_TRUE(base::GrabaArchivo(comun, "nuevo"));
    EXPECT_EQ(modo(comun), 0750u);

    const QString secreto = dir.filePath(QStringLiteral("secretos.json"));
    graba(secreto, "{}");
    ASSERT_EQ(::chmod(QFile::encodeName(secreto).constData(), 0644), 0);
    ASSERT_TRUE(base::GrabaArchivo(secreto, "{\"a\":1}", nullptr, base::ArchivoSeguro::Acceso::Privado));
    EXPECT_EQ(modo(secreto), 0600u);
    // Never through a link planted in its place.
    QTemporaryDir ajena;
    const QString enlace = dir.filePath(QStringLiteral("BASES.TXT"));
    ASSERT_TRUE(QFile::link(ajena.filePath(QStringLiteral("robado")), enlace));
    EXPECT_FALSE(base::GrabaArchivo(enlace, "x", nullptr, base::ArchivoSeguro::Acceso::Privado));
    EXPECT_FALSE(QFile::exists(ajena.filePath(QStringLiteral("robado"))));
}

// A child process writes a file through the writer and is killed after a given number of blocks:
// the file is the old one or the new one, whole, and the temporary copy the kill left is removed
// at the next start and at the next write of the same file.
TEST(ArchivoSeguro, UnaMuerteDuranteLaEscrituraDejaElViejoEnteroYSuCopiaSeBorraDespues) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("secretos.json"));
    const QByteArray viejo(5000, 'v');
    const QByteArray bloque(40000, 'n');
    constexpr int kBloques = 6;
    for (int muerte : {0, 1, 3, kBloques, -1}) { // -1: killed after the new file is in place
        graba(ruta, viejo);
        const std::vector<int> fin = testsupport::runInChildren(1, [&](int) {
            base::ArchivoSeguro f(ruta, base::ArchivoSeguro::Acceso::Privado);
            if (!f.abre()) return 2;
            for (int i = 0; i < kBloques; ++i) {
                if (i == muerte) ::raise(SIGKILL);
                f.escribe(bloque);
            }
            if (muerte == kBloques) ::raise(SIGKILL);
            f.confirma();
            ::raise(SIGKILL);
            return 0;
        });
        ASSERT_EQ(fin, std::vector<int>{-1}) << muerte;
        EXPECT_EQ(lee(ruta), muerte < 0 ? bloque.repeated(kBloques) : viejo) << muerte;
        if (muerte >= 0) {
            ASSERT_EQ(nombres(dir.path()).size(), 2) << muerte;
            EXPECT_EQ(modo(dir.filePath(nombres(dir.path()).first())), 0600u);
        }
        // The next start removes the copy; so does the next write of that file.
        if (muerte % 2 == 0) {
            const QString antes = base::dataDir();
            base::setDataDirForTests(dir.path());
            base::BorraTemporalesAlIniciar();
            base::setDataDirForTests(antes);
        } else {
            ASSERT_TRUE(base::GrabaArchivo(ruta, viejo));
        }
        EXPECT_EQ(nombres(dir.path()), QStringList{QStringLiteral("secretos.json")}) << muerte;
    }
}

TEST(ArchivoSeguro, LaLimpiezaNoTocaUnaEscrituraEnCursoNiArchivosAjenos) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("informe.pdf"));
    base::ArchivoSeguro enCurso(ruta);
    ASSERT_TRUE(enCurso.abre());
    ASSERT_TRUE(enCurso.escribe("%PDF"));
    // Copies left by earlier versions and by the workbook writer, and names that only look alike.
    for (const char* n : {"BASES.TXT.a1B2c3", ".lista.xlsx.0123456789ab.tmp", "notas.txt.a1B2c3", "secretos.json.copia1",
                          ".oculto.tmp", "informe.tmp"})
        graba(dir.filePath(QString::fromLatin1(n)), "x");
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("BASES.TXT.a1B2c3"))).constData(), 0600);
    EXPECT_EQ(base::BorraTemporalesViejos(dir.path()), 2);
    QStringList quedan = nombres(dir.path());
    quedan.removeAll(QFileInfo(enCurso.rutaTemporal()).fileName());
    EXPECT_EQ(quedan, (QStringList{QStringLiteral(".oculto.tmp"), QStringLiteral("informe.tmp"),
                                   QStringLiteral("notas.txt.a1B2c3"), QStringLiteral("secretos.json.copia1")}));
    EXPECT_TRUE(QFile::exists(enCurso.rutaTemporal()));
    ASSERT_TRUE(enCurso.confirma());
    EXPECT_EQ(lee(ruta), QByteArray("%PDF"));
}
