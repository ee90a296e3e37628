// The file and drive search over a small folder tree.
#include "base/ScriptedDialogs.h"
#include "extras/cFindFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using extras::cFindFiles;

namespace {

void archivo(const QString& ruta, int bytes = 10) {
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(bytes, 'x'));
}

} // namespace

class FindFilesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto d = std::make_unique<base::ScriptedDialogs>();
        dlg = d.get();
        previo = base::setDialogs(std::move(d));
        raiz = dir.path() + QStringLiteral("/raiz");
        archivo(raiz + QStringLiteral("/aaa.txt"), 5);
        archivo(raiz + QStringLiteral("/sub/Report.TXT"), 2048);
        archivo(raiz + QStringLiteral("/sub/report2.txt"));
        archivo(raiz + QStringLiteral("/otra/nota.DOC"));
        archivo(fuera.path() + QStringLiteral("/report.txt"));
        // a link out of the tree: never followed
        QFile::link(fuera.path(), raiz + QStringLiteral("/enlace"));
    }
    void TearDown() override { base::setDialogs(std::move(previo)); }

    QTemporaryDir dir, fuera;
    QString raiz;
    base::ScriptedDialogs* dlg = nullptr;
    std::unique_ptr<base::Dialogs> previo;
};

TEST_F(FindFilesFixture, TheNameIsPartOfAcceptanceAndLinksAreNotFollowed) {
    cFindFiles f;
    int inicios = 0, fines = 0;
    QStringList avisados;
    QObject::connect(&f, &cFindFiles::InitSearch, [&] { ++inicios; });
    QObject::connect(&f, &cFindFiles::EndSearch, [&] { ++fines; });
    QObject::connect(&f, &cFindFiles::GetFile, [&](const QString& r) { avisados << r; });
    QString archivoHallado;
    f.Find(raiz, QString(), QStringLiteral("report"), 0, archivoHallado);
    // aaa.txt comes first but is not called report: the search goes on into the sub-folders
    EXPECT_EQ(f.ColFiles(), QStringList{raiz + QStringLiteral("/sub/Report.TXT")});
    EXPECT_EQ(avisados, f.ColFiles());
    EXPECT_EQ(f.FilesCount(), 1);
    EXPECT_EQ(f.TotalSize(), 2048.0);
    EXPECT_EQ(f.DirCount(), 2); // otra and sub; the link is no folder
    EXPECT_TRUE(archivoHallado.isEmpty()); // not directly in the start folder
    EXPECT_EQ(f.ColExtensions(), QStringList{QStringLiteral("*.*")});
    EXPECT_EQ(inicios, 1);
    EXPECT_EQ(fines, 0);

    // contains, with an empty name: the first file of the start folder ends the visit
    f.Find(raiz, QString(), QString(), 1, archivoHallado);
    EXPECT_EQ(archivoHallado, raiz + QStringLiteral("/aaa.txt"));
    EXPECT_EQ(f.FilesCount(), 1);

    // a forbidden character: the message, EndSearch and the last results kept
    f.Find(raiz, QString(), QStringLiteral("a:b"), 0, archivoHallado);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Error en nombre de archivo"));
    EXPECT_EQ(inicios, 2);
    EXPECT_EQ(fines, 1);
    EXPECT_EQ(f.FilesCount(), 1);
}

TEST_F(FindFilesFixture, ExtensionsSizesAndAttributes) {
    cFindFiles f;
    QString a;
    f.Find(raiz + QStringLiteral("/otra"), QStringLiteral("*.TXT;*.doc"), QStringLiteral("nota"), 0, a);
    EXPECT_EQ(f.ColExtensions(), (QStringList{"TXT", "doc"}));
    EXPECT_EQ(f.FilesCount(), 1); // nota.DOC
    f.Find(raiz + QStringLiteral("/otra"), QStringLiteral("*.TXT; *.doc"), QStringLiteral("nota"), 0, a);
    EXPECT_EQ(f.FilesCount(), 0); // " doc" is no extension

    f.setMinFileSize(2048);
    f.setMaxFileSize(2048); // both bounds inclusive
    f.Find(raiz, QString(), QStringLiteral("report"), 0, a);
    EXPECT_EQ(f.FilesCount(), 1);
    f.setMaxFileSize(100);
    EXPECT_EQ(f.MaxFileSize(), 0);
    EXPECT_EQ(dlg->questions().last().prompt,
              QStringLiteral("El valor máximo no puede ser menor al valor mínimo. cambie el valor de MinFileSize."));
    f.setMinFileSize(0);

    // 0 means no attribute test; another word gets the archive bit
    f.setAttributes(0);
    EXPECT_EQ(f.Attributes(), 0);
    f.setAttributes(1);
    EXPECT_EQ(f.Attributes(), 33);
    f.Find(raiz, QString(), QStringLiteral("report"), 0, a);
    EXPECT_EQ(f.FilesCount(), 0);
    QFile::setPermissions(raiz + QStringLiteral("/sub/Report.TXT"), QFile::ReadOwner);
    f.Find(raiz, QString(), QStringLiteral("report"), 0, a);
    EXPECT_EQ(f.FilesCount(), 1);

    f.setAttributes(0);
    f.DateLastModifiedTo = QDate::currentDate().addDays(-1);
    f.Find(raiz, QString(), QStringLiteral("report"), 0, a);
    EXPECT_EQ(f.FilesCount(), 0);
    f.DateLastModifiedTo = QDate::currentDate(); // days are compared, not times
    f.Find(raiz, QString(), QStringLiteral("report"), 0, a);
    EXPECT_EQ(f.FilesCount(), 1);
}

TEST(FindFiles, DrivesAndHelpers) {
    cFindFiles f;
    for (const QString& d : f.ColDrives()) {
        EXPECT_FALSE(d.startsWith(QStringLiteral("/proc")) || d.startsWith(QStringLiteral("/sys"))) << d.toStdString();
        EXPECT_TRUE(d.endsWith(QLatin1Char('/')));
    }
    const std::pair<double, const char*> tamanos[] = {{1023, "1023 bytes"},    {1024, "1,00 KB"},
                                                      {1536, "1,50 KB"},       {1048576, "1,00 MB"},
                                                      {1073741824, "1,00 GB"}, {3.0 * 1073741824, "3,00 GB"}};
    for (const auto& [n, texto] : tamanos) EXPECT_EQ(cFindFiles::GetFormatSize(n), QString::fromUtf8(texto));
    EXPECT_EQ(cFindFiles::GetExtension(QStringLiteral("/a/b.tar.gz")), QStringLiteral("gz"));
    EXPECT_EQ(cFindFiles::GetExtension(QStringLiteral("/a/b")), QString());
    EXPECT_FALSE(f.GetFileDateTime(QStringLiteral("/no/existe"), 0).isValid());
    EXPECT_FALSE(f.GetFileDateTime(QStringLiteral("/"), 9).isValid());
    EXPECT_TRUE(cFindFiles::FileExist(QStringLiteral("/tmp/")));
    EXPECT_EQ(cFindFiles::CompactPath(QStringLiteral("/home/usuario/documentos/largo/archivo.txt"), 25),
              QStringLiteral("/home/usu.../archivo.txt"));
}
