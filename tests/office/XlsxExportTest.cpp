/*
 * Checks the Excel export by writing workbooks into a temporary folder and reading them back with
 * openpyxl, run as a separate Python process that prints JSON. The fixture skips its tests when no
 * such Python is found. Most of them build an item model, pass it with XlsxExportOptions to
 * ExportToXlsx, and then compare cells, formats, widths and sheet settings through readBack,
 * cellAt and rowTexts. The last two tests need no workbook: one calls the amount and date parsers
 * directly, the other replaces the desktop opener with a recorder.
 */
#include "platform/office/Desktop.h"
#include "platform/office/XlsxExport.h"
#include "support/LocaleScope.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace office;

namespace {

// The Python that can read workbooks (the system one has openpyxl; a user's may not).
QString workbookReader() {
    // The static is filled once per process, so the interpreters are probed a single time. A
    // candidate that does not start, hangs for 30 seconds, crashes or fails the import is passed
    // over; an empty string means that none will do.
    static const QString found = [] {
        for (const QString& py : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess p;
            p.start(py, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
            if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return py;
        }
        return QString();
    }();
    return found;
}

// Runs the reader script on the workbook and parses its standard output. The checks here do not
// stop the test, so a failed run shows up as a failure plus an empty or partial object; callers
// that compare two results must make sure they are not empty.
QJsonObject readBack(const QString& path) {
    QProcess p;
    p.start(workbookReader(), {QStringLiteral(AGENDA_SOURCE_DIR "/tests/office/read_xlsx.py"), path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Row and column count from 0 and include titles and captions, so with no titles the first data
// row is 1. A row or column past the end gives an empty object, the same as an empty cell.
QJsonObject cellAt(const QJsonObject& wb, int row, int col) {
    const QJsonArray rows = wb.value(QStringLiteral("rows")).toArray();
    if (row >= rows.size()) return {};
    return rows.at(row).toArray().at(col).toObject();
}

// A cell without a value becomes an empty string, so gaps in a row keep their place in the list.
QStringList rowTexts(const QJsonObject& wb, int row) {
    QStringList out;
    const QJsonArray cells = wb.value(QStringLiteral("rows")).toArray().at(row).toArray();
    for (const QJsonValue& c : cells) out << c.toObject().value(QStringLiteral("v")).toVariant().toString();
    return out;
}

class XlsxExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (workbookReader().isEmpty()) GTEST_SKIP() << "python3-openpyxl is not installed";
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Created anew for each test and removed with its files afterwards, so file names may repeat
    // between tests.
    QTemporaryDir dir;
};

// Two data rows over nine columns: the first holds ordinary values of each type, the second the
// edge cases. The model belongs to parent, so callers only keep the owner alive.
QStandardItemModel* typedModel(QObject* parent) {
    auto* m = new QStandardItemModel(0, 9, parent);
    m->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Importe"),
                                  QStringLiteral("Cantidad"), QStringLiteral("Precio"), QStringLiteral("Fecha"),
                                  QStringLiteral("Alta"), QStringLiteral("Vence"), QStringLiteral("Activo")});
    // The kind of column 2 travels with the model in a header role; column 7 has none, and the
    // tests set it through the options instead.
    m->setHeaderData(2, Qt::Horizontal, int(CellKind::Amount), CellKindRole);
    auto item = [](const QVariant& v) {
        auto* it = new QStandardItem;
        // Setting the QVariant itself keeps its type (int, double, date, bool), which the exporter
        // uses to type the cell; the text constructor of QStandardItem would turn everything into
        // strings.
        it->setData(v, Qt::DisplayRole);
        return it;
    };
    m->appendRow({item(QStringLiteral("0001")), item(QStringLiteral("  Ferretería El Tornillo  ")),
                  item(QStringLiteral("$ 1.234,56")), item(5), item(12.5), item(QDate(2024, 3, 5)),
                  item(QDateTime(QDate(2024, 3, 5), QTime(14, 30))), item(QStringLiteral("05/03/2024")), item(true)});
    m->appendRow({item(QStringLiteral("0002")), item(QStringLiteral("=HYPERLINK(\"x\")")), item(QStringLiteral("-15,00")),
                  item(QVariant()), item(-3.25), item(QDateTime(QDate(2024, 12, 31), QTime(0, 0))),
                  item(QVariant::fromValue(nullptr)), item(QStringLiteral("31/02/2024")), item(false)});
    return m;
}

} // namespace

TEST_F(XlsxExportTest, CellsAreTypedAndCaptionsKept) {
    QObject owner;
    QStandardItemModel* m = typedModel(&owner);
    XlsxExportOptions o;
    // Keys are model columns: 7 is "Vence", whose dates are stored as text.
    o.kinds[7] = CellKind::Date;
    const XlsxExportResult r = ExportToXlsx(*m, path("lista.xlsx"), o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Counts the data rows, not the caption row.
    EXPECT_EQ(r.rows, 2);
    // The exporter itself pins the time zone, so its dates do not read the zone file one by one.
    EXPECT_TRUE(qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")));

    const QJsonObject wb = readBack(path("lista.xlsx"));
    // The sheet name used when the options give none.
    EXPECT_EQ(wb.value(QStringLiteral("sheets")).toArray().at(0).toString(), QStringLiteral("Hoja1"));
    EXPECT_EQ(rowTexts(wb, 0),
              QStringList({"Código", "Cliente", "Importe", "Cantidad", "Precio", "Fecha", "Alta", "Vence", "Activo"}));
    EXPECT_TRUE(cellAt(wb, 0, 0).value(QStringLiteral("bold")).toBool());

    // One expected cell. The type is the reader's letter: s for text, n for number, d for date and
    // b for boolean; a null format means that the format is not compared.
    struct Expect {
        int row, col;
        const char* type;
        QVariant value;
        const char* format;
    };
    const Expect cells[] = {
        {1, 0, "s", QStringLiteral("0001"), nullptr}, // a code stays a text
        {1, 1, "s", QStringLiteral("Ferretería El Tornillo"), nullptr},
        {1, 2, "n", 1234.56, "#,##0.00"}, // an amount column parses "$ 1.234,56"
        {1, 3, "n", 5, nullptr},
        {1, 4, "n", 12.5, nullptr},
        {1, 5, "d", QStringLiteral("2024-03-05T00:00:00"), "dd/mm/yyyy"},
        {1, 6, "d", QStringLiteral("2024-03-05T14:30:00"), "dd/mm/yyyy hh:mm"},
        {1, 7, "d", QStringLiteral("2024-03-05T00:00:00"), "dd/mm/yyyy"}, // a date column parses its text
        {1, 8, "b", true, nullptr},
        {2, 1, "s", QStringLiteral("=HYPERLINK(\"x\")"), nullptr}, // a formula-looking text is only text
        {2, 2, "n", -15.0, "#,##0.00"}, // negative amounts are numbers too
        {2, 4, "n", -3.25, nullptr},
        {2, 5, "d", QStringLiteral("2024-12-31T00:00:00"), "dd/mm/yyyy"},
        {2, 7, "s", QStringLiteral("31/02/2024"), nullptr}, // an impossible date stays as written
    };
    for (const Expect& e : cells) {
        const QJsonObject c = cellAt(wb, e.row, e.col);
        SCOPED_TRACE(testing::Message() << "row " << e.row << " col " << e.col);
        EXPECT_EQ(c.value(QStringLiteral("t")).toString(), QString::fromLatin1(e.type));
        // JSON has a single number type, so an int such as 5 is compared as a double too; the
        // other values are compared as they are.
        if (e.value.typeId() == QMetaType::Double || e.value.typeId() == QMetaType::Int)
            EXPECT_DOUBLE_EQ(c.value(QStringLiteral("v")).toDouble(), e.value.toDouble());
        else EXPECT_EQ(c.value(QStringLiteral("v")).toVariant(), e.value);
        if (e.format) EXPECT_EQ(c.value(QStringLiteral("fmt")).toString(), QString::fromLatin1(e.format));
    }
    // Empty and Null values leave their cells empty.
    EXPECT_TRUE(cellAt(wb, 2, 3).isEmpty());
    EXPECT_TRUE(cellAt(wb, 2, 6).isEmpty());
}

// The workbook library writes numbers (cells, widths) with the C library's printf: on an Argentine
// desktop the same list gives the same workbook as under C, with the values it shows.
TEST_F(XlsxExportTest, TheSameWorkbookUnderAnArgentineDesktop) {
    QObject owner;
    QStandardItemModel* m = typedModel(&owner);
    XlsxExportOptions o;
    o.kinds[7] = CellKind::Date;
    o.widthsChars.insert(1, 30.5);
    o.widthsPx.insert(4, 97);
    // The scope object must stay alive across ExportToXlsx, because the locale in force while the
    // file is written is what this test varies.
    auto exporta = [&](const char* locale, const char* name) {
        testsupport::LocaleScope scope(locale);
        EXPECT_TRUE(scope.ok()) << scope.motivo().toStdString();
        const XlsxExportResult r = ExportToXlsx(*m, path(name), o);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
    };
    exporta("C.UTF-8", "c.xlsx");
    exporta(testsupport::kLocaleArgentina, "es_AR.xlsx");
    const QJsonObject enC = readBack(path("c.xlsx"));
    const QJsonObject enArgentina = readBack(path("es_AR.xlsx"));
    // Without this check two failed reads would give two empty objects and pass as equal.
    ASSERT_FALSE(enC.isEmpty());
    // Compares everything the reader reports, so a difference in a cell, format or width fails the
    // test.
    EXPECT_EQ(enArgentina, enC);
    EXPECT_DOUBLE_EQ(cellAt(enArgentina, 1, 2).value(QStringLiteral("v")).toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(cellAt(enArgentina, 1, 4).value(QStringLiteral("v")).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(cellAt(enArgentina, 2, 4).value(QStringLiteral("v")).toDouble(), -3.25);
    // Model column 1 is sheet column B. The width read back need not be exactly the 30.5 asked
    // for, hence the tolerance of one character.
    EXPECT_NEAR(enArgentina.value(QStringLiteral("widths")).toObject().value(QStringLiteral("B")).toDouble(), 30.5, 1.0);
}

TEST_F(XlsxExportTest, ColumnsFollowTheViewOrderAndHiddenOnesAreLeftOut) {
    QObject owner;
    QStandardItemModel* m = typedModel(&owner);
    QTableView view;
    view.setModel(m);
    // A section of width 0 counts as hidden, although isSectionHidden is not what was set:
    // "Código" is missing from the captions expected below.
    view.horizontalHeader()->resizeSection(0, 0); // a column of width 0 comes first
    view.horizontalHeader()->resizeSection(1, 220);
    view.setColumnHidden(3, true);
    for (int c = 4; c < 9; ++c) view.setColumnHidden(c, true);
    // moveSection takes visual positions while resizeSection takes logical ones, so after the move
    // index 2 in the next call still means "Importe".
    view.horizontalHeader()->moveSection(2, 1); // "Importe" shown before "Cliente"
    view.horizontalHeader()->resizeSection(2, 90);

    const XlsxExportOptions o = OptionsFromHeader(*view.horizontalHeader());
    ASSERT_TRUE(ExportToXlsx(*m, path("vista.xlsx"), o).ok);
    const QJsonObject wb = readBack(path("vista.xlsx"));
    // Every exported column keeps its caption, in consecutive sheet columns.
    EXPECT_EQ(rowTexts(wb, 0), QStringList({"Importe", "Cliente"}));
    EXPECT_DOUBLE_EQ(cellAt(wb, 1, 0).value(QStringLiteral("v")).toDouble(), 1234.56);
    EXPECT_EQ(cellAt(wb, 1, 1).value(QStringLiteral("v")).toString(), QStringLiteral("Ferretería El Tornillo"));
    const QJsonObject widths = wb.value(QStringLiteral("widths")).toObject();
    // "Importe" (90 pixels) is now in A and "Cliente" (220) in B: widths must follow the moved
    // columns.
    EXPECT_GT(widths.value(QStringLiteral("B")).toDouble(), widths.value(QStringLiteral("A")).toDouble());

    XlsxExportOptions all = o;
    // The same options without skipping bring back all nine columns, the one of width 0 included.
    all.skipHidden = false;
    ASSERT_TRUE(ExportToXlsx(*m, path("todas.xlsx"), all).ok);
    EXPECT_EQ(rowTexts(readBack(path("todas.xlsx")), 0).size(), 9);
}

// Guess turns a text into a number or date only when its form is clear. Two decimals after a comma
// make an amount, and a date needs two-digit day and month, so "1/2/2024" stays text. Digits alone
// become a plain number unless they start with a zero, as "000123", or are too long: Excel keeps
// 15 significant digits and would alter the 16 of "1234567890123456".
TEST_F(XlsxExportTest, GuessedValuesAsTheListsShowThem) {
    struct Case {
        QString text;
        const char* type;
        QVariant value;
        const char* format = "#,##0.00"; // of a number
    };
    const Case cases[] = {
        {QStringLiteral("1.234,56"), "n", 1234.56},
        {QStringLiteral("$ 1.234,56"), "n", 1234.56},
        {QStringLiteral("0,00"), "n", 0.0},
        {QStringLiteral("-15,00"), "n", -15.0},
        {QStringLiteral("01/02/2024"), "d", QStringLiteral("2024-02-01T00:00:00")},
        {QStringLiteral("01/02/2024 08:15"), "d", QStringLiteral("2024-02-01T08:15:00")},
        {QStringLiteral("1/2/2024"), "s", QStringLiteral("1/2/2024")},
        {QStringLiteral("2024-02-01"), "s", QStringLiteral("2024-02-01")},
        {QStringLiteral("1.23"), "s", QStringLiteral("1.23")},
        {QStringLiteral("  texto  "), "s", QStringLiteral("texto")},
        // Bare digits are codes and counts, not amounts (1120100001 never reads 1.120.100.001,00).
        {QStringLiteral("1120100001"), "n", 1120100001.0, "General"},
        {QStringLiteral("   6"), "n", 6.0, "General"},
        {QStringLiteral("000123"), "s", QStringLiteral("000123")},
        {QStringLiteral("1234567890123456"), "s", QStringLiteral("1234567890123456")},
    };
    QStandardItemModel m(0, 1);
    m.setHorizontalHeaderLabels({QStringLiteral("Valor")});
    for (const Case& c : cases) m.appendRow(new QStandardItem(c.text));
    XlsxExportOptions o;
    o.defaultKind = CellKind::Guess;
    ASSERT_TRUE(ExportToXlsx(m, path("guess.xlsx"), o).ok);
    const QJsonObject wb = readBack(path("guess.xlsx"));
    // Rows follow the order of cases, starting at 1 because row 0 holds the caption.
    int row = 1;
    for (const Case& c : cases) {
        const QJsonObject cell = cellAt(wb, row++, 0);
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(cell.value(QStringLiteral("t")).toString(), QString::fromLatin1(c.type));
        // Expected dates are held as strings, so only the numbers take this branch, and only they
        // have their format compared.
        if (c.value.typeId() == QMetaType::Double) {
            EXPECT_DOUBLE_EQ(cell.value(QStringLiteral("v")).toDouble(), c.value.toDouble());
            EXPECT_EQ(cell.value(QStringLiteral("fmt")).toString(), QString::fromLatin1(c.format));
        } else {
            EXPECT_EQ(cell.value(QStringLiteral("v")).toString(), c.value.toString());
        }
    }
}

TEST_F(XlsxExportTest, TitlesFilterFreezeAndPage) {
    QStandardItemModel m(0, 3);
    m.setHorizontalHeaderLabels({QStringLiteral("Cuenta"), QStringLiteral("Nombre"), QStringLiteral("Saldo")});
    m.appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("A")),
                 new QStandardItem(QStringLiteral("10,00"))});
    m.appendRow({new QStandardItem(QStringLiteral("2")), new QStandardItem(QStringLiteral("B")),
                 new QStandardItem(QStringLiteral("20,00"))});
    XlsxExportOptions o;
    // The empty second title takes no row: the titles fill rows 0 and 1 and the captions land on
    // row 2.
    o.titles = {QStringLiteral("Saldos de clientes"), QString(), QStringLiteral("Unidad: Central")};
    o.titleNote = QStringLiteral("05/03");
    o.autoFilter = true;
    o.freezeHeader = true;
    o.landscape = true;
    o.sheetName = QStringLiteral("Saldos/2024");
    ASSERT_TRUE(ExportToXlsx(m, path("t.xlsx"), o).ok);
    const QJsonObject wb = readBack(path("t.xlsx"));
    // Excel does not allow a slash in a sheet name, so it is replaced by an underscore.
    EXPECT_EQ(wb.value(QStringLiteral("sheets")).toArray().at(0).toString(), QStringLiteral("Saldos_2024"));
    // The note shares the row of the first title and sits in the last column.
    EXPECT_EQ(rowTexts(wb, 0), QStringList({"Saldos de clientes", "", "05/03"}));
    EXPECT_EQ(cellAt(wb, 1, 0).value(QStringLiteral("v")).toString(), QStringLiteral("Unidad: Central"));
    EXPECT_EQ(rowTexts(wb, 2), QStringList({"Cuenta", "Nombre", "Saldo"}));
    EXPECT_EQ(cellAt(wb, 4, 1).value(QStringLiteral("v")).toString(), QStringLiteral("B"));
    // The freeze cell is the first one that scrolls: two title rows and the captions stay fixed,
    // so it is A4. The filter below runs from the caption row 3 through the two data rows, hence
    // A3:C5.
    EXPECT_EQ(wb.value(QStringLiteral("freeze")).toString(), QStringLiteral("A4"));
    EXPECT_EQ(wb.value(QStringLiteral("filter")).toString(), QStringLiteral("A3:C5"));
    EXPECT_TRUE(wb.value(QStringLiteral("landscape")).toBool());
}

TEST_F(XlsxExportTest, SelectedRowsProgressAndCancel) {
    QStandardItemModel m(0, 1);
    m.setHorizontalHeaderLabels({QStringLiteral("N")});
    for (int i = 0; i < 50; ++i) m.appendRow(new QStandardItem(QString::number(i)));

    XlsxExportOptions o;
    // Picks rows 0, 10, 20, 30 and 40 of the 50.
    o.includeRow = [](int r) { return r % 10 == 0; };
    o.progressEvery = 10;
    QList<qint64> calls;
    o.progress = [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 50);
        calls << done;
        return true;
    };
    const XlsxExportResult r = ExportToXlsx(m, path("sel.xlsx"), o);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rows, 5);
    // Progress counts the model rows gone through, skipped ones included: five calls up to 50,
    // though only five rows are written.
    EXPECT_EQ(calls, QList<qint64>({10, 20, 30, 40, 50}));
    const QJsonObject wb = readBack(path("sel.xlsx"));
    // The captions plus five data rows, so index 5 is the last one and holds "40".
    EXPECT_EQ(wb.value(QStringLiteral("rows")).toArray().size(), 6);
    EXPECT_EQ(cellAt(wb, 5, 0).value(QStringLiteral("v")).toString(), QStringLiteral("40"));

    // A cancelled export leaves the previous workbook of that name as it was, and no temporary file.
    QFile old(path("sel.xlsx"));
    const qint64 oldSize = old.size();
    o.includeRow = nullptr;
    // Returning false cancels: progressEvery is still 10, so the call with 10 goes on and the one
    // with 20 stops the export.
    o.progress = [](qint64 done, qint64) { return done < 20; };
    const XlsxExportResult c = ExportToXlsx(m, path("sel.xlsx"), o);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.cancelled);
    // An empty error with cancelled set is how a caller tells a user's cancel from a failure worth
    // showing.
    EXPECT_TRUE(c.error.isEmpty());
    EXPECT_EQ(QFile(path("sel.xlsx")).size(), oldSize);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"sel.xlsx"}));
}

TEST_F(XlsxExportTest, EmptyListAndFailures) {
    QStandardItemModel m(0, 2);
    m.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    ASSERT_TRUE(ExportToXlsx(m, path("vacia.xlsx"), {}).ok);
    const QJsonObject wb = readBack(path("vacia.xlsx"));
    // An empty list is not an error: the workbook holds just its captions.
    EXPECT_EQ(wb.value(QStringLiteral("rows")).toArray().size(), 1);
    EXPECT_EQ(rowTexts(wb, 0), QStringList({"A", "B"}));

    // Bad targets, such as a missing folder or a path that is itself a folder, must come back as a
    // result with a message under the common prefix.
    for (const QString& bad : {dir.filePath(QStringLiteral("no/existe/x.xlsx")), dir.path(), QString()}) {
        const XlsxExportResult r = ExportToXlsx(m, bad, {});
        EXPECT_FALSE(r.ok) << bad.toStdString();
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("No se pudo generar el archivo Excel: "))) << r.error.toStdString();
    }
}

TEST(XlsxValues, AmountsAndDatesInTheRegionalForm) {
    // The point groups thousands and the comma marks decimals. A group needs three digits, so
    // "1.000.000" is read but "1.23" is refused rather than taken as 123 or 1.23. The minus may
    // stand before or after the currency sign or at the end, and parentheses also mean negative.
    const std::pair<QString, std::optional<double>> amounts[] = {
        {QStringLiteral("1.234,56"), 1234.56},
        {QStringLiteral("1234,5"), 1234.5},
        {QStringLiteral("12"), 12.0},
        {QStringLiteral("-15,00"), -15.0},
        {QStringLiteral("$ 1.234,56"), 1234.56},
        {QStringLiteral("$-3"), -3.0},
        {QStringLiteral("-$ 3,10"), -3.1},
        {QStringLiteral("(12,00)"), -12.0},
        {QStringLiteral("1.234,56-"), -1234.56},
        {QStringLiteral("1.000.000"), 1000000.0},
        {QStringLiteral("1.23"), std::nullopt},
        {QStringLiteral("1,234.56"), std::nullopt},
        {QStringLiteral("12a"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("$"), std::nullopt},
        {QStringLiteral("01/02/2024"), std::nullopt},
    };
    for (const auto& [text, want] : amounts) EXPECT_EQ(ParseAmount(text), want) << text.toStdString();

    // This parser is looser than Guess: it takes one-digit days and months and two-digit years,
    // with 24 read as 2024 and 85 as 1985. Days and hours that do not exist are refused instead of
    // rolling over, so 29/02/2023 does not become 1 March.
    const std::pair<QString, QDateTime> dates[] = {
        {QStringLiteral("05/03/2024"), QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {QStringLiteral("5/3/24"), QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {QStringLiteral("5/3/85"), QDateTime(QDate(1985, 3, 5), QTime(0, 0))},
        {QStringLiteral("29/02/2024 23:59:58"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))},
        {QStringLiteral("29/02/2023"), QDateTime()},
        {QStringLiteral("05/03/2024 25:00"), QDateTime()},
        {QStringLiteral("2024-03-05"), QDateTime()},
    };
    for (const auto& [text, want] : dates) {
        const auto got = ParseDayFirstDate(text);
        // A refused text is compared as a null QDateTime, which equals the empty one in the table.
        EXPECT_EQ(got.value_or(QDateTime()), want) << text.toStdString();
    }
}

TEST(Desktop, OpensOnlyExistingLocalFilesAsFileUrls) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("libro con blancos.xlsx"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QList<QUrl> opened;
    // Installs a recorder in place of the real desktop call, so no program is started.
    SetDesktopOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    EXPECT_TRUE(OpenWithDesktop(file));
    EXPECT_FALSE(OpenWithDesktop(dir.filePath(QStringLiteral("no-existe.xlsx"))));
    EXPECT_FALSE(OpenWithDesktop(QStringLiteral("https://example.com/x.xlsx")));
    EXPECT_FALSE(OpenWithDesktop(dir.path()));
    // The recorder holds a reference to the local list, so it must be removed before this test
    // returns. It comes before the ASSERT because a failed ASSERT leaves the function at once.
    SetDesktopOpener(nullptr);
    // One entry means that the refused calls, for a missing file, a web address and a folder, did
    // not reach the opener.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isLocalFile());
    // The blanks in the file name must survive the trip through the URL.
    EXPECT_EQ(opened[0].toLocalFile(), file);
}
