// File, shell and office helpers.
#include "ServiciosFixture.h"
#include "support/FallasArchivo.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "data/ModArchivos.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/office/Desktop.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <gtest/gtest.h>
#include <libical/ical.h>

using namespace ModGlobal;

namespace servicios {
namespace {

// Tests for the file, desktop and office helpers, each run against real files under datos. The
// fixture builds paths with ruta, creates input with escribe and reads results back with lee, so
// checks compare bytes on disk rather than trusting only the return value.
class ArchivosTest : public ServiciosFixture {
protected:
    QString ruta(const QString& nombre) const { return datos.filePath(nombre); }
    // Opening with WriteOnly truncates, so loops can reuse one name for contents of different
    // lengths. The QFile closes and flushes when it goes out of scope, so the returned path can go
    // straight to the helper under test.
    QString escribe(const QString& nombre, const QByteArray& contenido) const {
        QFile f(ruta(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        return f.fileName();
    }
    // bounded(256) yields 0 to 255, so zero bytes, CR and LF can all turn up; a copy that stopped
    // at a zero or translated line ends would no longer match.
    static QByteArray aleatorio(int n) {
        QByteArray b(n, Qt::Uninitialized);
        for (auto& c : b) c = char(QRandomGenerator::global()->bounded(256));
        return b;
    }
    // A file that cannot be opened and an empty one both come back as an empty array.
    static QByteArray lee(const QString& r) {
        QFile f(r);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ArchivosTest, LegibleExisteYCopia) {
    const QString a = escribe(QStringLiteral("con blanco.txt"), "hola");
    // The two checks differ on quotes: ExisteArchivo accepts a path wrapped in them,
    // ArchivoLegible only the bare path.
    const QString entreComillas = QLatin1Char('"') + a + QLatin1Char('"');
    EXPECT_TRUE(ExisteArchivo(entreComillas));
    EXPECT_FALSE(ArchivoLegible(entreComillas));
    EXPECT_TRUE(ArchivoLegible(a));
    EXPECT_FALSE(ExisteArchivo(ruta(QStringLiteral("no.txt"))));

    // The target holds known bytes first, so a copy that truncated it before finding the source
    // missing would be noticed.
    const QString destino = escribe(QStringLiteral("destino.bin"), "previo");
    EXPECT_FALSE(CopiarArchivo(ruta(QStringLiteral("no.txt")), destino));
    EXPECT_EQ(lee(destino), QByteArray("previo"));

    // Every round overwrites the same target. Length 0 comes first and must wipe the six bytes of
    // "previo", leaving an empty file.
    for (int largo : {0, 40000, 70000}) {
        const QByteArray contenido = aleatorio(largo);
        const QString origen = escribe(QStringLiteral("origen.bin"), contenido);
        ASSERT_TRUE(CopiarArchivo(origen, destino)) << largo;
        EXPECT_EQ(lee(destino), contenido) << largo;
    }
    // The parent folder no/existe was never created, and the copy must fail.
    EXPECT_FALSE(CopiarArchivo(a, ruta(QStringLiteral("no/existe/x.txt"))));
}

// A copy that does not fit on the disk is refused and the file it was to replace stays whole.
TEST_F(ArchivosTest, UnaCopiaQueNoEntraNoPisaElArchivo) {
    const QString origen = escribe(QStringLiteral("origen.bin"), aleatorio(70000));
    testsupport::DiscoLleno disco;
    const QString destino = disco.carpeta() + QStringLiteral("/destino.bin");
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("previo");
    // The old content has to reach the disk before llena takes up the space, otherwise "previo"
    // itself might not fit.
    f.close();
    disco.llena();
    EXPECT_FALSE(CopiarArchivo(origen, destino));
    disco.libera();
    EXPECT_EQ(lee(destino), QByteArray("previo"));
    // Hidden is needed because a leftover whose name starts with a dot would be skipped by a plain
    // listing. The filter matches ".tmp" anywhere in the name.
    EXPECT_EQ(QDir(disco.carpeta()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
}

TEST_F(ArchivosTest, RutaAbsoluta) {
    const QString programa = QDir(base::programDir()).absolutePath() + QLatin1Char('/');
    // Two characters are too short to count as a path and give an empty result.
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("ab")), QString());
    // A name without an extension is taken as a folder and gets a closing slash, while "ot.rpt"
    // below stays a file. Relative names hang from the program folder, and a slash already at the
    // end is not doubled.
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("reportes")), programa + QStringLiteral("reportes/"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("reportes\\ot")), programa + QStringLiteral("reportes/ot/"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("C:\\Datos")), QStringLiteral("C:/Datos/"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("/srv/datos/")), QStringLiteral("/srv/datos/"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("ot.rpt")), programa + QStringLiteral("ot.rpt"));
    // Network paths come back untouched, backslashes included, unlike "C:\Datos", which becomes
    // "C:/Datos/".
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("\\\\servidor\\docs\\a.pdf")), QStringLiteral("\\\\servidor\\docs\\a.pdf"));
    EXPECT_EQ(RutaAbsoluta(QStringLiteral("/tmp/a.pdf")), QStringLiteral("/tmp/a.pdf"));
}

TEST_F(ArchivosTest, AbrirArchivoSinShell) {
    QList<QUrl> abiertas;
    // The lambda captures the local list by reference, so the opener must be reset before this
    // test returns. It records each address instead of launching a program.
    inhouse::EstacionTrabajo::setAbridor([&](const QUrl& u) {
        abiertas << u;
        return true;
    });
    const QString a = escribe(QStringLiteral("mi documento.pdf"), "%PDF");
    EXPECT_TRUE(AbrirArchivo(a));
    EXPECT_TRUE(AbrirArchivo(QLatin1Char('"') + a + QLatin1Char('"')));
    EXPECT_TRUE(AbrirArchivo(QStringLiteral("https://www.afip.gob.ar/")));
    // This text is neither an existing file nor a web address. It must be refused before the
    // opener is called, which is why the list ends with three entries and not four.
    EXPECT_FALSE(AbrirArchivo(QStringLiteral("; rm -rf /tmp/x")));
    inhouse::EstacionTrabajo::setAbridor(nullptr);
    ASSERT_EQ(abiertas.size(), 3);
    EXPECT_EQ(abiertas[0], QUrl::fromLocalFile(a));
    EXPECT_EQ(abiertas[1], QUrl::fromLocalFile(a));
    EXPECT_EQ(abiertas[2].scheme(), QStringLiteral("https"));
}

TEST_F(ArchivosTest, PieDeCorreo) {
    abre();
    ponClave(QStringLiteral("NOMBRE"), QStringLiteral("Frío Austral"));
    QString pie;
    GeneraArchivoPie(pie);
    EXPECT_EQ(QFileInfo(pie).absolutePath(), QDir(datos.path()).absolutePath());
    EXPECT_EQ(QFileInfo(pie).fileName(), QStringLiteral("PiePag.htm"));
    // The footer is expected in a single-byte encoding: í is the one byte ED, where UTF-8 would
    // write C3 AD. The comparison is exact, so line ends and the order of tags count too.
    const QByteArray esperado = QByteArray("<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n<BR>\r\n<B>Fr\xEDo Austral</B><BR>\r\n"
                                           "<BR>\r\n<BR>\r\n</BODY>\r\n</HTML>\r\n");
    EXPECT_EQ(lee(pie), esperado);
    // Without the key, a single blank.
    quitaClave(QStringLiteral("NOMBRE"));
    GeneraArchivoPie(pie);
    EXPECT_TRUE(lee(pie).contains("<B> </B><BR>\r\n"));
    EXPECT_EQ(mensajes(), 0);
}

TEST_F(ArchivosTest, ArchivoEnCampoBinario) {
    abre();
    sql(QStringLiteral("CREATE TABLE T_IMAGEN (ID INTEGER PRIMARY KEY, ENTERO BLOB, BLOQUES BLOB)"));
    // The length doubles as the primary key, so the values in this list must stay distinct. Each
    // file is stored twice, whole and in blocks, and both columns must give back the same bytes.
    for (int largo : {0, 1500, 2048, 5000}) {
        const QByteArray contenido = aleatorio(largo);
        const QString a = escribe(QStringLiteral("logo.png"), contenido);
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(QStringLiteral("SELECT * FROM T_IMAGEN"), db().gCnn, ado::adOpenDynamic, ado::adLockOptimistic);
        rs->AddNew();
        rs->Fields()(QStringLiteral("ID")).setValue(largo);
        EXPECT_TRUE(GrabaArchivoEnCampo(rs->Fields()(QStringLiteral("ENTERO")), a));
        EXPECT_TRUE(GrabaArchivoEnCampoPorBloques(rs->Fields()(QStringLiteral("BLOQUES")), a));
        rs->Update();
        rs->Close();
        EXPECT_EQ(valor(QStringLiteral("SELECT ENTERO FROM T_IMAGEN WHERE ID = ?"), {largo}).toByteArray(), contenido);
        EXPECT_EQ(valor(QStringLiteral("SELECT BLOQUES FROM T_IMAGEN WHERE ID = ?"), {largo}).toByteArray(), contenido);
    }
    // An unreadable file is reported, not stored as if it were the image.
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(QStringLiteral("SELECT * FROM T_IMAGEN"), db().gCnn, ado::adOpenDynamic, ado::adLockOptimistic);
    rs->AddNew();
    EXPECT_FALSE(GrabaArchivoEnCampo(rs->Fields()(QStringLiteral("ENTERO")), ruta(QStringLiteral("no.png"))));
    EXPECT_FALSE(GrabaArchivoEnCampoPorBloques(rs->Fields()(QStringLiteral("BLOQUES")), ruta(QStringLiteral("no.png"))));
    // Drops the row begun by AddNew, so the failed attempt leaves nothing in the table.
    rs->CancelUpdate();
}

TEST_F(ArchivosTest, TareaParaElProgramaDeTareas) {
    QList<QUrl> abiertas;
    office::SetDesktopOpener([&](const QUrl& u) {
        abiertas << u;
        return true;
    });
    struct Caso {
        QDateTime vence;
        bool conVencimiento;
    };
    // The second case uses 1 January 1980 at midnight, which the helper treats as no due date: the
    // task must then carry no DUE property.
    for (const Caso k :
         {Caso{QDateTime(QDate(2024, 3, 20), QTime(18, 0)), true}, Caso{QDateTime(QDate(1980, 1, 1), QTime(0, 0)), false}}) {
        QString archivo;
        ASSERT_TRUE(CrearTareaOutlook(QStringLiteral("OT 0001-00000001: revisar cámara"),
                                      QStringLiteral("Cliente: Consorcio Av. Rivadavia 5400\nLlevar gas R404"),
                                      QDateTime(QDate(2024, 3, 18), QTime(9, 30)), k.vence, &archivo));
        // Must be fatal, since last() on an empty list is invalid.
        ASSERT_FALSE(abiertas.isEmpty());
        EXPECT_EQ(abiertas.last(), QUrl::fromLocalFile(archivo));
        EXPECT_TRUE(archivo.startsWith(base::tempDir()));

        const QByteArray texto = lee(archivo);
        // What every calendar program requires (RFC 5545): CRLF lines, VERSION and PRODID, and in
        // the task its UID and time stamp; and nothing the parser had to reject.
        EXPECT_TRUE(texto.startsWith("BEGIN:VCALENDAR\r\n"));
        EXPECT_TRUE(texto.endsWith("END:VCALENDAR\r\n"));
        // Equal counts mean that no LF stands without its CR.
        EXPECT_EQ(texto.count('\n'), texto.count("\r\n"));
        icalcomponent* cal = icalparser_parse_string(texto.constData());
        ASSERT_NE(cal, nullptr);
        EXPECT_EQ(icalcomponent_isa(cal), ICAL_VCALENDAR_COMPONENT);
        // libical can return a component even when it rejected some lines, recording them as error
        // properties inside it. A non-null result is therefore not enough.
        EXPECT_EQ(icalcomponent_count_errors(cal), 0) << texto.toStdString();
        EXPECT_STREQ(icalproperty_get_version(icalcomponent_get_first_property(cal, ICAL_VERSION_PROPERTY)), "2.0");
        EXPECT_NE(icalcomponent_get_first_property(cal, ICAL_PRODID_PROPERTY), nullptr);
        icalcomponent* todo = icalcomponent_get_first_component(cal, ICAL_VTODO_COMPONENT);
        ASSERT_NE(todo, nullptr);
        EXPECT_NE(icalcomponent_get_first_property(todo, ICAL_UID_PROPERTY), nullptr);
        EXPECT_NE(icalcomponent_get_first_property(todo, ICAL_DTSTAMP_PROPERTY), nullptr);
        EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(todo)), QStringLiteral("OT 0001-00000001: revisar cámara"));
        // The line break is escaped in the file and decoded again by the parser, so the text must
        // return with a real newline.
        EXPECT_EQ(QString::fromUtf8(icalcomponent_get_description(todo)),
                  QStringLiteral("Cliente: Consorcio Av. Rivadavia 5400\nLlevar gas R404"));
        EXPECT_EQ(icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY) != nullptr, k.conVencimiento);
        const icaltimetype inicio = icalcomponent_get_dtstart(todo);
        EXPECT_EQ(inicio.year, 2024);
        // A start time shifted to another zone would show here as an hour other than 9.
        EXPECT_EQ(inicio.hour, 9);
        icalcomponent_free(cal);
    }
    office::SetDesktopOpener(nullptr);
}

TEST_F(ArchivosTest, AcentosDeTextoEnriquecidoYApostrofos) {
    // Each code is exactly two hex digits in either case: in \'C9CNICA the second C is also a hex
    // digit, yet the result must be É followed by CNICA. The \'f1 at the end is not an accented
    // vowel and stays as written.
    QString t = QStringLiteral("Revisi\\'f3n t\\'C9CNICA \\'e1\\'E9\\'ed\\'fa \\'c1\\'cd\\'d3\\'da a\\'f1o");
    EXPECT_EQ(DecodificaAcentosRtf(t), QStringLiteral("Revisión tÉCNICA áéíú ÁÍÓÚ a\\'f1o"));
    // The argument is changed in place as well as returned, so both must hold the decoded text.
    EXPECT_EQ(t, QStringLiteral("Revisión tÉCNICA áéíú ÁÍÓÚ a\\'f1o"));
    EXPECT_TRUE(ContieneApostrofo(QStringLiteral("D'Angelo")));
    EXPECT_FALSE(ContieneApostrofo(QStringLiteral("Perez")));
}

} // namespace
} // namespace servicios
