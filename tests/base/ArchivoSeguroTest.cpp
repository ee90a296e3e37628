// The program's one writer of files on a disk that fills up, on a file or folder it may not write,
// and under kills in the middle of a write: the old file stays whole, the answer is false, the
// reason is said in Spanish, and no temporary copy stays behind.
#include "base/ArchivoSeguro.h"
#include "base/Paths.h"
#include "support/ChildProcesses.h"
#include "support/CuentasDelSistema.h"
#include "support/FallasArchivo.h"
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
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

// The clean-up removes only what the writer can prove it made: a name with its mark, not locked by
// a running write. Copies an operator made (owner-only, like the originals) and the temporary names
// of other programs stay, whatever they look like.
TEST(ArchivoSeguro, LaLimpiezaBorraSoloLosTemporalesDelEscritorQueNadieEscribe) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("informe.pdf"));
    base::ArchivoSeguro enCurso(ruta);
    ASSERT_TRUE(enCurso.abre());
    ASSERT_TRUE(enCurso.escribe("%PDF"));
    const QString marcaEnCurso = QFileInfo(enCurso.rutaTemporal()).fileName();
    EXPECT_TRUE(marcaEnCurso.startsWith(QStringLiteral(".informe.pdf."))) << marcaEnCurso.toStdString();
    const struct {
        const char* nombre;
        bool borra;
    } casos[] = {
        {".notas.txt.a1B2c3.agenda-escritura.tmp", true}, // a write cut by a kill
        {".BASES.TXT.Zz9y8X.agenda-escritura.tmp", true},
        // the journal a database engine kept beside a temporary file that is gone
        {".EMPRESA.db.copia-v196.a1B2c3.agenda-escritura.tmp-journal", true},
        {".EMPRESA.db.copia-v196.Q1w2E3.agenda-escritura.tmp-wal", true},
        {"EMPRESA.db-journal", false},
        {".notas.txt.a1B2c3.tmp-journal", false},
        {"BASES.TXT.backup", false},
        {"secretos.json.copia1", false},
        {"BASES.TXT.viejo1", false},
        {"BASES.TXT.a1B2c3", false},
        {".notas.backup.tmp", false},
        {".plan.xlsx.0123456789ab.tmp", false},
        {".notas.txt.a1B2c3.tmp", false},
        {".agenda-escritura.tmp", false},
        {".notas.txt.a1-2c3.agenda-escritura.tmp", false},
        {"notas.txt.a1B2c3.agenda-escritura.tmp", false},
        {".oculto.tmp", false},
        {"informe.tmp", false},
    };
    QStringList quedan;
    for (const auto& c : casos) {
        const QString n = QString::fromLatin1(c.nombre);
        graba(dir.filePath(n), "copia");
        ::chmod(QFile::encodeName(dir.filePath(n)).constData(), 0600);
        if (!c.borra) quedan << n;
    }
    // a link with the mark's name is not a file of the writer either
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("BASES.TXT.backup")),
                            dir.filePath(QStringLiteral(".x.txt.a1B2c3.agenda-escritura.tmp"))));
    quedan << QStringLiteral(".x.txt.a1B2c3.agenda-escritura.tmp");
    // the journal of the write in progress stays with it
    graba(dir.filePath(marcaEnCurso + QStringLiteral("-journal")), "diario");
    EXPECT_EQ(base::BorraTemporalesViejos(dir.path()), 4);
    QStringList hay = nombres(dir.path());
    EXPECT_TRUE(hay.removeOne(marcaEnCurso));
    EXPECT_TRUE(hay.removeOne(marcaEnCurso + QStringLiteral("-journal")));
    quedan.sort();
    EXPECT_EQ(hay, quedan);
    // the same at the next write of the file, for its own name only
    graba(dir.filePath(QStringLiteral(".informe.pdf.q1W2e3.agenda-escritura.tmp")), "resto");
    graba(dir.filePath(QStringLiteral(".otro.pdf.q1W2e3.agenda-escritura.tmp")), "resto");
    ASSERT_TRUE(base::GrabaArchivo(dir.filePath(QStringLiteral("informe.pdf")), "segundo"));
    hay = nombres(dir.path());
    EXPECT_FALSE(hay.contains(QStringLiteral(".informe.pdf.q1W2e3.agenda-escritura.tmp")));
    EXPECT_TRUE(hay.contains(QStringLiteral(".otro.pdf.q1W2e3.agenda-escritura.tmp")));
    EXPECT_TRUE(hay.contains(marcaEnCurso));
    ASSERT_TRUE(enCurso.confirma());
    EXPECT_EQ(lee(ruta), QByteArray("%PDF"));
}

// Two processes write one file again and again while a third runs the start-up clean-up over the
// folder: every write succeeds (a write in progress is never taken for a leftover, even between
// the making of its temporary file and its lock), the file is always one of the contents, whole,
// and nothing is left behind.
TEST(ArchivoSeguro, DosEscriturasDeUnArchivoYUnaLimpiezaAlMismoTiempoNoFallan) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("BASES.TXT"));
    const QByteArray a = QByteArray("EMPRESA A\r\n").repeated(300), b = QByteArray("EMPRESA B\r\n").repeated(200);
    graba(ruta, a);
    constexpr int kVeces = 400;
    const std::vector<int> fin = testsupport::runInChildren(
        3,
        [&](int i) {
            if (i == 2) {
                for (int k = 0; k < 4 * kVeces; ++k) base::BorraTemporalesViejos(dir.path());
                return 0;
            }
            int fallas = 0;
            for (int k = 0; k < kVeces; ++k) {
                QString error;
                if (!base::GrabaArchivo(ruta, i == 0 ? a : b, &error)) {
                    if (fallas++ == 0) std::fprintf(stderr, "%s\n", qPrintable(error));
                }
                const QByteArray hay = lee(ruta);
                if (hay != a && hay != b) return 100;
            }
            return std::min(fallas, 99);
        },
        120000);
    EXPECT_EQ(fin, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(nombres(dir.path()), QStringList{QStringLiteral("BASES.TXT")});
}

// A chain of links is followed to the real file, which gets the new content; the links stay links.
// A circle of links is refused with its reason.
TEST(ArchivoSeguro, UnaCadenaDeEnlacesLlevaAlArchivoRealYQuedaComoEstaba) {
    QTemporaryDir dir, otra;
    const QString real = otra.filePath(QStringLiteral("plan.csv"));
    graba(real, "viejo");
    const QString link1 = dir.filePath(QStringLiteral("enlace1.csv")), link2 = dir.filePath(QStringLiteral("enlace2.csv"));
    ASSERT_TRUE(QFile::link(real, link1));
    ASSERT_EQ(::symlink("enlace1.csv", QFile::encodeName(link2).constData()), 0); // relative, as ln -s makes it
    QString error;
    ASSERT_TRUE(base::GrabaArchivo(link2, "nuevo", &error)) << error.toStdString();
    EXPECT_EQ(lee(real), QByteArray("nuevo"));
    EXPECT_TRUE(QFileInfo(link1).isSymLink());
    EXPECT_TRUE(QFileInfo(link2).isSymLink());
    EXPECT_EQ(QFileInfo(link2).symLinkTarget(), link1);
    EXPECT_EQ(nombres(dir.path()), (QStringList{QStringLiteral("enlace1.csv"), QStringLiteral("enlace2.csv")}));
    EXPECT_EQ(nombres(otra.path()), QStringList{QStringLiteral("plan.csv")});

    const QString c1 = dir.filePath(QStringLiteral("c1")), c2 = dir.filePath(QStringLiteral("c2"));
    ASSERT_TRUE(QFile::link(c2, c1));
    ASSERT_TRUE(QFile::link(c1, c2));
    EXPECT_FALSE(base::GrabaArchivo(c1, "x", &error));
    EXPECT_EQ(error, QStringLiteral("No se pudo escribir el archivo %1: el nombre lleva por demasiados enlaces (o por "
                                    "enlaces en círculo).")
                         .arg(c1));
    EXPECT_TRUE(QFileInfo(c1).isSymLink());
    EXPECT_TRUE(QFileInfo(c2).isSymLink());
}

namespace {

using testsupport::comoUsuario;
using testsupport::CuentasDelSistema;

QString deQuien(const QString& ruta) {
    struct stat st {};
    ::stat(QFile::encodeName(ruta).constData(), &st);
    return QStringLiteral("%1:%2 %3").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

} // namespace

// A group's shared folder (2775) where a colleague's file (0664) is saved by another member. Root
// keeps its owner and group; the operator keeps its group and rights, and the file becomes his
// where everyone who used it still can (its owner through the group's or the others' rights). It is
// refused, the old file whole, only where somebody would lose the use of it, and the message says
// who. A data folder shared the same way serves them both.
TEST(ArchivoSeguro, EnUnaCarpetaDeGrupoNadiePierdeElUsoDelArchivo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the users and groups of a shared folder";
    CuentasDelSistema cuentas;
    const gid_t oficina = cuentas.grupo("ofi"), gerencia = cuentas.grupo("ger");
    const uid_t ana = cuentas.usuario("ana", "ofi"), beto = cuentas.usuario("beto", "ofi"),
                carla = cuentas.usuario("carla", "ger");
    if (oficina == gid_t(-1) || gerencia == gid_t(-1) || ana == uid_t(-1) || beto == uid_t(-1) || carla == uid_t(-1))
        GTEST_SKIP() << "the system's groupadd and useradd could not make the test's groups and users";

    QTemporaryDir tmp(QStringLiteral("/tmp/agenda-grupo-XXXXXX"));
    const QString carpeta = testsupport::carpetaDeGrupo(tmp, oficina, 02775);
    ASSERT_FALSE(carpeta.isEmpty());
    auto prepara = [&](const QString& nombre, uid_t uid, gid_t gid, mode_t modo) {
        const QString ruta = carpeta + QLatin1Char('/') + nombre;
        graba(ruta, "viejo");
        EXPECT_EQ(::chown(QFile::encodeName(ruta).constData(), uid, gid), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(ruta).constData(), modo), 0);
        return ruta;
    };
    const QString grupoOficina = cuentas.nombre("ofi"), grupoGerencia = cuentas.nombre("ger");

    // as root
    const QString deAna = prepara(QStringLiteral("de-ana.txt"), ana, oficina, 0664);
    ASSERT_TRUE(base::GrabaArchivo(deAna, "de root"));
    EXPECT_EQ(deQuien(deAna), QStringLiteral("%1:%2 0664").arg(ana).arg(oficina));

    // as Beto, of the office
    const struct {
        const char* nombre;
        uid_t uid;
        gid_t gid;
        mode_t modo;
        const char* queda; // the owner, group and rights after the save
        QString causa; // empty: written
    } casos[] = {
        {"de-ana.txt", ana, oficina, 0664, "beto:ofi 0664", {}},
        {"script-de-ana.sh", ana, oficina, 0775, "beto:ofi 0775", {}},
        {"propio.txt", beto, oficina, 0640, "beto:ofi 0640", {}},
        // Carla is not of the office: the others' rights are all she would keep
        {"de-carla-abierto.txt", carla, gerencia, 0666, "beto:ofi 0666", {}},
        {"de-carla.txt", carla, oficina, 0664, "carla:ofi 0664",
         QStringLiteral("el archivo es del usuario %1, que reemplazado por este usuario dejaría de poder escribirlo (no "
                        "se lo permitirían ni los derechos del grupo %2 ni los de los demás)")
             .arg(cuentas.nombre("carla"), grupoOficina)},
        // management's members would lose the write the group gave them
        {"para-gerencia.txt", beto, gerencia, 0664, "beto:ger 0664",
         QStringLiteral("el archivo es del grupo %1, al que este usuario no pertenece, y reemplazado sus miembros "
                        "dejarían de poder escribirlo")
             .arg(grupoGerencia)},
    };
    QStringList rutas;
    for (const auto& c : casos) rutas << prepara(QString::fromLatin1(c.nombre), c.uid, c.gid, c.modo);
    const QString exportado = carpeta + QStringLiteral("/exportado.csv");
    const QString errores = tmp.filePath(QStringLiteral("errores"));
    graba(errores, "");
    ASSERT_EQ(::chmod(QFile::encodeName(errores).constData(), 0666), 0);
    ASSERT_EQ(comoUsuario(cuentas.nombre("beto"),
                          [&] {
                              QByteArray dichos;
                              for (const QString& r : rutas + QStringList{exportado}) {
                                  QString error;
                                  base::GrabaArchivo(r, "de beto", &error);
                                  dichos += error.toUtf8() + '\n';
                              }
                              QFile f(errores);
                              return f.open(QIODevice::WriteOnly) && f.write(dichos) == dichos.size() ? 0 : 3;
                          }),
              0);
    const QList<QByteArray> dichos = lee(errores).split('\n');
    auto quien = [&](QString t) {
        return t.replace(QLatin1String("beto:"), QStringLiteral("%1:").arg(beto))
            .replace(QLatin1String("carla:"), QStringLiteral("%1:").arg(carla))
            .replace(QLatin1String(":ofi"), QStringLiteral(":%1").arg(oficina))
            .replace(QLatin1String(":ger"), QStringLiteral(":%1").arg(gerencia));
    };
    for (qsizetype k = 0; k < rutas.size(); ++k) {
        const auto& c = casos[k];
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(deQuien(rutas[k]), quien(QString::fromLatin1(c.queda)));
        if (c.causa.isEmpty()) {
            EXPECT_EQ(dichos.value(k), QByteArray());
            EXPECT_EQ(lee(rutas[k]), QByteArray("de beto"));
        } else {
            EXPECT_EQ(QString::fromUtf8(dichos.value(k)),
                      QStringLiteral("No se pudo escribir el archivo %1: %2.").arg(rutas[k], c.causa));
            EXPECT_EQ(lee(rutas[k]), QByteArray("viejo"));
        }
    }
    // An export into the folder takes the folder's group.
    EXPECT_EQ(dichos.value(rutas.size()), QByteArray());
    EXPECT_EQ(lee(exportado), QByteArray("de beto"));
    EXPECT_EQ(deQuien(exportado).section(QLatin1Char(' '), 0, 0), QStringLiteral("%1:%2").arg(beto).arg(oficina));
    QStringList quedan = nombres(carpeta);
    EXPECT_EQ(quedan.size(), rutas.size() + 1) << quedan.join(QLatin1Char(' ')).toStdString();

    // Ana goes on saving what was hers, now Beto's, through the office's rights.
    EXPECT_EQ(comoUsuario(cuentas.nombre("ana"), [&] { return base::GrabaArchivo(rutas[0], "de ana") ? 0 : 4; }), 0);
    EXPECT_EQ(lee(rutas[0]), QByteArray("de ana"));
    EXPECT_EQ(deQuien(rutas[0]), QStringLiteral("%1:%2 0664").arg(ana).arg(oficina));

    // Ana's data folder, shared with the office: her start leaves it open to the group and closes
    // it to everyone else, and Beto's program writes its files there.
    const QString datos = tmp.filePath(QStringLiteral("datos"));
    ASSERT_TRUE(QDir().mkdir(datos));
    ASSERT_EQ(::chown(QFile::encodeName(datos).constData(), ana, oficina), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(datos).constData(), 02775), 0);
    EXPECT_EQ(comoUsuario(cuentas.nombre("ana"),
                          [&] {
                              ::umask(002); // the office's members make files the group may write
                              base::setDataDirForTests(datos);
                              return base::dataDir() == datos &&
                                             base::GrabaArchivo(datos + QStringLiteral("/KV000lm.INI"), "[ana]\r\n") &&
                                             base::writePrivateFile(datos + QStringLiteral("/BASES.TXT"), "ana\r\n")
                                         ? 0
                                         : 5;
                          }),
              0);
    EXPECT_EQ(deQuien(datos), QStringLiteral("%1:%2 2770").arg(ana).arg(oficina));
    // Her registered connections stay hers alone, in the group's folder too.
    EXPECT_EQ(deQuien(datos + QStringLiteral("/BASES.TXT")), QStringLiteral("%1:%2 0600").arg(ana).arg(oficina));
    EXPECT_EQ(comoUsuario(cuentas.nombre("beto"),
                          [&] {
                              base::setDataDirForTests(datos);
                              return base::GrabaArchivo(base::dataDir() + QStringLiteral("/KV000lm.INI"), "[beto]\r\n") ? 0
                                                                                                                        : 6;
                          }),
              0);
    EXPECT_EQ(lee(datos + QStringLiteral("/KV000lm.INI")), QByteArray("[beto]\r\n"));

    // Beto plants, under the name of a settings file of Ana's, a link to another file of hers. Her
    // save does not go through it: the other file stays as it was, and she is told why.
    const QString deAnaSola = tmp.filePath(QStringLiteral("de-ana"));
    ASSERT_TRUE(QDir().mkdir(deAnaSola));
    ASSERT_EQ(::chown(QFile::encodeName(deAnaSola).constData(), ana, oficina), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(deAnaSola).constData(), 0711), 0);
    const QString notas = deAnaSola + QStringLiteral("/notas.txt");
    graba(notas, "mis notas");
    ASSERT_EQ(::chown(QFile::encodeName(notas).constData(), ana, oficina), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(notas).constData(), 0600), 0);
    const QString plantado = datos + QStringLiteral("/Planilla.INI");
    EXPECT_EQ(comoUsuario(cuentas.nombre("beto"), [&] { return QFile::link(notas, plantado) ? 0 : 7; }), 0);
    graba(errores, "");
    EXPECT_EQ(comoUsuario(cuentas.nombre("ana"),
                          [&] {
                              QString error;
                              const bool ok = base::GrabaArchivo(plantado, "[planilla]\r\n", &error);
                              QFile f(errores);
                              return !ok && f.open(QIODevice::WriteOnly) && f.write(error.toUtf8()) > 0 ? 0 : 8;
                          }),
              0);
    EXPECT_EQ(lee(notas), QByteArray("mis notas"));
    EXPECT_EQ(deQuien(notas), QStringLiteral("%1:%2 0600").arg(ana).arg(oficina));
    EXPECT_TRUE(QFileInfo(plantado).isSymLink());
    EXPECT_EQ(QString::fromUtf8(lee(errores)),
              QStringLiteral("No se pudo escribir el archivo %1: el nombre es un enlace en una carpeta en la que otros "
                             "usuarios pueden escribir, y no se escribe a través de él.")
                  .arg(plantado));
}
