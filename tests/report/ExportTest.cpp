// Every file type of the report-print component is a real file of its format, read back by a
// reader of that format; saved report data prints again without the database.
#include "ReportFixtures.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ReportEngine.h"
#include "support/ChildProcesses.h"
#include "support/FallasArchivo.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace inhouse::report;
using namespace reporttest;

namespace {

ReportDocument workOrder() {
    auto data = workOrderData();
    RunOptions opt;
    opt.selection = workOrderSelection();
    for (const QString& f : companyFormulas()) opt.addFormulaAssignment(f);
    return runReport(loadReport(QStringLiteral("OT-X"), reportsDir()), data, opt);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ReportFiles, EachTypeIsARealFileOfItsFormat) {
    const ReportDocument doc = workOrder();
    const QString dir = outDir();
    QString error;

    const QString html = dir + QStringLiteral("/ot.html");
    ASSERT_TRUE(writeFile(doc, html, filetype::Html, &error)) << error.toStdString();
    const QString htmlText = QString::fromUtf8(readAll(html));
    EXPECT_TRUE(htmlText.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(htmlText.contains(QStringLiteral("Transportes D&#x27;Angelo")) ||
                htmlText.contains(QStringLiteral("Transportes D'Angelo")));
    EXPECT_TRUE(htmlText.contains(QStringLiteral("<td")));

    const QString rtf = dir + QStringLiteral("/ot.rtf");
    ASSERT_TRUE(writeFile(doc, rtf, filetype::Rtf, &error)) << error.toStdString();
    const QByteArray rtfBytes = readAll(rtf);
    EXPECT_TRUE(rtfBytes.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtfBytes.contains("Alineaci\\u243?n y balanceo"));
    EXPECT_EQ(rtfBytes.count('{'), rtfBytes.count('}'));

    const QString csv = dir + QStringLiteral("/ot.csv");
    ASSERT_TRUE(writeFile(doc, csv, filetype::Csv, &error)) << error.toStdString();
    EXPECT_TRUE(QString::fromUtf8(readAll(csv))
                    .contains(QStringLiteral("SRV1;Cambio de aceite y filtros;01:30;18.000,00;18.000,00")));

    const QString txt = dir + QStringLiteral("/ot.txt");
    ASSERT_TRUE(writeFile(doc, txt, filetype::Text, &error)) << error.toStdString();
    EXPECT_TRUE(QString::fromUtf8(readAll(txt)).contains(QStringLiteral("Filtro de aceite")));

    const QString xls = dir + QStringLiteral("/ot.xls");
    ASSERT_TRUE(writeFile(doc, xls, filetype::Xls, &error)) << error.toStdString();
    // The system's Python, which carries the Debian reader packages.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    const QString cells = run(python, {QStringLiteral("-c"),
                                       QStringLiteral("import openpyxl,sys\n"
                                                      "wb=openpyxl.load_workbook(open(sys.argv[1], 'rb'))\n"
                                                      "for row in wb.active.iter_rows(values_only=True):\n"
                                                      "  print('|'.join('' if v is None else str(v) for v in row))\n"),
                                       xls});
    EXPECT_TRUE(cells.contains(QStringLiteral("Cambio de aceite y filtros"))) << cells.toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("25.000,00"))) << cells.toStdString();

    const QString pdf = dir + QStringLiteral("/ot-tipo31.pdf");
    ASSERT_TRUE(writeFile(doc, pdf, filetype::Pdf, &error)) << error.toStdString();
    EXPECT_EQ(pdfPages(pdf), doc.pageCount());

    EXPECT_FALSE(writeFile(doc, dir + QStringLiteral("/ot.zzz"), 99, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("desconocido")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/ot.zzz")));
}

TEST(ReportFiles, SavedDataPrintsAgainWithoutTheDatabase) {
    const ReportDocument doc = workOrder();
    const QString rpt = outDir() + QStringLiteral("/C0042_OT1.RPT");
    QString error;
    ASSERT_TRUE(writeFile(doc, rpt, filetype::Rpt, &error)) << error.toStdString();
    // Opened later by its ".RPT" name, with no rows anywhere but in the file.
    const ReportDefinition saved = loadReport(rpt);
    ASSERT_TRUE(saved.saved);
    MemoryDataProvider empty;
    const ReportDocument again = runReport(saved, empty, RunOptions());
    ASSERT_EQ(again.pageCount(), doc.pageCount());
    QStringList a = doc.pageTexts(0), b = again.pageTexts(0);
    // Only the run's own date and time may differ.
    a.removeIf([](const QString& s) { return s.contains(QStringLiteral("impresa el")); });
    b.removeIf([](const QString& s) { return s.contains(QStringLiteral("impresa el")); });
    EXPECT_EQ(a, b);
}

TEST(ReportFiles, AFailedWriteLeavesNoFile) {
    const ReportDocument doc = workOrder();
    QString error;
    const QString blocked = outDir() + QStringLiteral("/bloqueada");
    QFile::remove(blocked);
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A folder that is a file: nothing can be written below it.
    EXPECT_FALSE(writeFile(doc, blocked + QStringLiteral("/ot.pdf"), filetype::Pdf, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(blocked + QStringLiteral("/ot.pdf")));
}

// Every output of the component on a full disk and over a file without write permission, the
// printer's PDF output included: the answer is false with the reason, and the file that was there
// keeps every byte.
TEST(ReportFiles, AFullDiskOrAnUnwritableFileKeepsTheOldFileWhole) {
    const ReportDocument doc = workOrder();
    const std::function<bool(const QString&, QString*)> salidas[] = {
        [&](const QString& r, QString* e) { return writeFile(doc, r, filetype::Pdf, e); },
        [&](const QString& r, QString* e) { return writeFile(doc, r, filetype::Csv, e); },
        [&](const QString& r, QString* e) { return writeFile(doc, r, filetype::Text, e); },
        [&](const QString& r, QString* e) { return writeFile(doc, r, filetype::Html, e); },
        [&](const QString& r, QString* e) { return writeFile(doc, r, filetype::Rtf, e); },
        [&](const QString& r, QString* e) { return writeFile(doc, r, filetype::Rpt, e); },
        [&](const QString& r, QString* e) { return writeFile(doc, r, filetype::Xls, e); },
        [&](const QString& r, QString* e) {
            PrinterSettings s;
            s.outputFile = r;
            s.copies = 2;
            return printDocument(doc, s, e);
        },
    };
    testsupport::DiscoLleno disco;
    const QString ruta = disco.carpeta() + QStringLiteral("/ot.salida");
    const QByteArray viejo(188, 'v');
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(viejo);
    }
    int n = 0;
    disco.llena();
    for (const auto& salida : salidas) {
        QString error;
        EXPECT_FALSE(salida(ruta, &error)) << n;
        EXPECT_TRUE(testsupport::DiscoLleno::esDiscoLleno(error)) << n << ' ' << error.toStdString();
        EXPECT_EQ(readAll(ruta), viejo) << n++;
    }
    disco.libera();
    ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::ReadOwner));
    n = 0;
    for (const auto& salida : salidas) {
        QString error;
        testsupport::SinPrivilegioDeArchivos sinPrivilegio;
        EXPECT_FALSE(salida(ruta, &error)) << n;
        EXPECT_TRUE(error.contains(QStringLiteral("no hay permiso para escribirlo"))) << n << ' ' << error.toStdString();
        EXPECT_EQ(readAll(ruta), viejo) << n++;
    }
    ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(QDir(disco.carpeta()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
}

// The printer's PDF output killed in the middle of the file (the process may not write past a
// given size, and the signal for it ends the process there): the earlier PDF stays whole.
TEST(ReportFiles, TheEarlierPdfSurvivesAKillDuringThePrintToFile) {
    const ReportDocument doc = workOrder();
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("ot.pdf"));
    QString error;
    ASSERT_TRUE(writeFile(doc, ruta, filetype::Pdf, &error)) << error.toStdString();
    const QByteArray viejo = readAll(ruta);
    ASSERT_GT(viejo.size(), 5000);
    for (const rlim_t tope : {rlim_t(1), rlim_t(4096), rlim_t(viejo.size() / 2)}) {
        const std::vector<int> fin = testsupport::runInChildren(1, [&](int) {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit sinCore{0, 0};
            setrlimit(RLIMIT_CORE, &sinCore);
            rlimit r{};
            getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = tope;
            setrlimit(RLIMIT_FSIZE, &r);
            PrinterSettings s;
            s.outputFile = ruta;
            s.copies = 3;
            printDocument(doc, s, nullptr);
            return 0;
        });
        EXPECT_EQ(fin, std::vector<int>{-1}) << tope;
        EXPECT_EQ(readAll(ruta), viejo) << tope;
    }
}
