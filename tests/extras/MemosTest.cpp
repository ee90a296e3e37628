// The received-messages viewer over an embedded company database.
#include "base/Clock.h"
#include "base/ScriptedDialogs.h"
#include "data/DB_Dll.h"
#include "extras/FrmDetalleMemo.h"
#include "schema/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

using extras::FrmDetalleMemo;

namespace {

QString lee(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll());
}

} // namespace

class MemosFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previo = base::setDialogs(std::make_unique<base::ScriptedDialogs>());
        data::resetBasesDeDatos();
        data::gBaseDatos().OpenServerADODB(false, 3, dbs.companyConnectionString(), false, false);
        ASSERT_TRUE(data::gBaseDatos().gOpenFlag);
        dbs.exec(dbs.company(), QStringLiteral("DELETE FROM MV_AGENDAMEMO"));
        const QVariantList filas[] = {
            {1, QStringLiteral("Mariela"), QStringLiteral("JUAN"), QStringLiteral("<script>alert('x')</script> D'Angelo"),
             QStringLiteral("Llamar a D'Angelo <b>hoy</b> & confirmar")},
            {2, QStringLiteral("  Pedro "), QStringLiteral("JUAN"), QVariant(), QStringLiteral("Sin asunto")},
            {3, QStringLiteral("Ana"), QStringLiteral("OTRO"), QStringLiteral("Ajeno"), QStringLiteral("no es de Juan")},
        };
        for (const auto& f : filas)
            dbs.exec(
                dbs.company(),
                QStringLiteral(
                    "INSERT INTO MV_AGENDAMEMO (ID, fecha, De, Para, Asunto, Mensaje) VALUES (?, '2026-03-05 10:15:00', ?, ?, ?, ?)"),
                f);
        frm.RutaTemporal = dir.path() + QLatin1Char('/');
        frm.ArchivoMemos = frm.RutaTemporal + QStringLiteral("DetalleMemo.htm");
        frm.setSqlMemos(
            QStringLiteral("SELECT ID, De, Asunto FROM MV_AGENDAMEMO WHERE Para = 'JUAN' AND FECHALEIDO IS NULL"));
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        base::Clock::setWorkstationNow(QDateTime());
        base::setDialogs(std::move(previo));
    }

    schema::TestDatabases dbs;
    QTemporaryDir dir;
    FrmDetalleMemo frm;
    std::unique_ptr<base::Dialogs> previo;
};

TEST_F(MemosFixture, ListPageEscapesEveryFieldAndShowsItAsText) {
    frm.Mostrar();
    const QString pagina = lee(frm.ArchivoMemos);
    EXPECT_TRUE(pagina.startsWith(QStringLiteral("<HTML>\r\n<HEAD>\r\n")));
    EXPECT_TRUE(pagina.endsWith(QStringLiteral("</body></html>\r\n")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; D&#39;Angelo")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<A HREF =DetalleMemosVer_1.htm>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<A HREF =DetalleMemosTildar_2.htm?2>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<TD CLASS=TableRow><font color=#000000>Pedro</font></TD>"))); // De trimmed
    EXPECT_FALSE(pagina.contains(QStringLiteral("Ajeno")));
    EXPECT_EQ(lee(frm.RutaTemporal + QStringLiteral("StyleMemos.css")).count(QStringLiteral("\r\n")), 29);
    // The browser shows the script as text.
    EXPECT_TRUE(frm.wbExplorer->toPlainText().contains(QStringLiteral("<script>alert('x')</script> D'Angelo")));
}

TEST_F(MemosFixture, ViewAndMarkOnlyTheListedMemos) {
    frm.Mostrar();
    frm.wbExplorer_BeforeNavigate2(QUrl::fromLocalFile(frm.RutaTemporal + QStringLiteral("DetalleMemosVer_1.htm")));
    const QString detalle = lee(frm.RutaTemporal + QStringLiteral("DETALLEMEMOSVER.HTM"));
    EXPECT_TRUE(detalle.contains(QStringLiteral("Llamar a D&#39;Angelo &lt;b&gt;hoy&lt;/b&gt; &amp; confirmar")));
    EXPECT_TRUE(detalle.contains(QStringLiteral("<TD CLASS=TableRow><font color=#000000>05/03/2026 10:15:00</font></TD>")));
    EXPECT_TRUE(frm.wbExplorer->toPlainText().contains(QStringLiteral("Llamar a D'Angelo <b>hoy</b> & confirmar")));
    EXPECT_TRUE(dbs.scalar(dbs.company(), QStringLiteral("SELECT FECHALEIDO FROM MV_AGENDAMEMO WHERE ID = 1")).isNull());

    // Memo 3 belongs to someone else, 99 does not exist and a made-up id is no number: none is
    // read, and the page shown is the head and end alone, never the memo seen before.
    const QString soloMarco = lee(frm.RutaTemporal + QStringLiteral("DETALLEMEMOSVER.HTM"))
                                  .section(QStringLiteral("<TABLE"), 0, 0)
                                  .append(QStringLiteral("</body></html>\r\n"));
    for (const char* direccion : {"DetalleMemosVer_3.htm", "DetalleMemosVer_99.htm", "DetalleMemosVer_1 OR 1=1.htm"}) {
        frm.wbExplorer_BeforeNavigate2(QUrl::fromLocalFile(frm.RutaTemporal + QString::fromLatin1(direccion)));
        EXPECT_EQ(lee(frm.RutaTemporal + QStringLiteral("DETALLEMEMOSVER.HTM")), soloMarco) << direccion;
        EXPECT_FALSE(frm.wbExplorer->toPlainText().contains(QStringLiteral("Llamar"))) << direccion;
    }
    // An empty id writes no page.
    QFile::remove(frm.RutaTemporal + QStringLiteral("DETALLEMEMOSVER.HTM"));
    frm.wbExplorer_BeforeNavigate2(QUrl(QStringLiteral("DetalleMemosVer_.htm")));
    EXPECT_FALSE(QFile::exists(frm.RutaTemporal + QStringLiteral("DETALLEMEMOSVER.HTM")));
    frm.wbExplorer_BeforeNavigate2(QUrl(QStringLiteral("DetalleMemosTildar_3.htm?3")));
    EXPECT_TRUE(dbs.scalar(dbs.company(), QStringLiteral("SELECT FECHALEIDO FROM MV_AGENDAMEMO WHERE ID = 3")).isNull());

    base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    frm.wbExplorer_BeforeNavigate2(QUrl(QStringLiteral("DetalleMemosTildar_2.htm?2")));
    EXPECT_EQ(dbs.scalar(dbs.company(), QStringLiteral("SELECT FECHALEIDO FROM MV_AGENDAMEMO WHERE ID = 2")).toString(),
              QStringLiteral("2026-03-06 09:00:00"));
    EXPECT_FALSE(lee(frm.ArchivoMemos).contains(QStringLiteral("DetalleMemosTildar_2")));
    EXPECT_EQ(frm.Listados(), (QSet<qint64>{1}));
}

// A picture of the viewer for a person to look at: written only when AGENDA_CAPTURAS names a folder.
TEST_F(MemosFixture, Captura) {
    const QString carpeta = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (carpeta.isEmpty()) GTEST_SKIP() << "AGENDA_CAPTURAS not set";
    QDir().mkpath(carpeta);
    frm.resize(620, 300);
    frm.show();
    frm.Mostrar();
    frm.grab().save(QDir(carpeta).filePath(QStringLiteral("mensajes-recibidos.png")));
    frm.wbExplorer_BeforeNavigate2(QUrl(QStringLiteral("DetalleMemosVer_1.htm")));
    frm.grab().save(QDir(carpeta).filePath(QStringLiteral("mensajes-recibidos-detalle.png")));
}
