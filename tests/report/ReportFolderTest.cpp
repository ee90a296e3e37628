// Where the program finds its layouts: beside it in the build tree, under share/ once installed.
#include "ReportFixtures.h"
#include "platform/inhouse/report/ReportDefinition.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace inhouse::report;

TEST(ReportFolder, FoundFromTheProgramInTheBuildTreeAndWhenInstalled) {
    // The program built in the tree: build/src/main/agenda.
    const QString built = QStringLiteral(AGENDA_BINARY_DIR "/src/main");
    const QString folder = reportFolderFor(built);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/OT.rpd")));
    // The names the pages and the report runner use, with the program folder as report folder.
    for (const char* name : {"OT", "OT-X.rpt", "C:\\Sistema\\Asientos.RPT", "cb"})
        EXPECT_FALSE(resolveReportPath(QString::fromUtf8(name), built + QLatin1Char('/')).isEmpty()) << name;
    EXPECT_NO_THROW(loadReport(QStringLiteral("OT"), built));

    // An installed program: <prefix>/bin/agenda with <prefix>/share/agenda/reports.
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir().mkpath(prefix.filePath("bin")));
    ASSERT_TRUE(QDir().mkpath(prefix.filePath("share/agenda/reports")));
    EXPECT_TRUE(reportFolderFor(prefix.filePath("bin")).isEmpty()); // no layout there yet
    ASSERT_TRUE(
        QFile::copy(reporttest::reportsDir() + QStringLiteral("/OT.rpd"), prefix.filePath("share/agenda/reports/OT.rpd")));
    EXPECT_EQ(reportFolderFor(prefix.filePath("bin")), QDir::cleanPath(prefix.filePath("share/agenda/reports")));
    EXPECT_FALSE(resolveReportPath(QStringLiteral("OT"), prefix.filePath("bin")).isEmpty());
    // A program elsewhere, with no layouts beside it.
    EXPECT_TRUE(reportFolderFor(prefix.path()).isEmpty());
}
