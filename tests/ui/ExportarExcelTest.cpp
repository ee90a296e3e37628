// Export of lists and grids to real workbooks, read back with openpyxl: captions whatever the
// column order, typed values (amounts, dates, texts), ticked rows, titles, hierarchical grids, the
// print preview and a workbook that cannot be written.
#include "ui/ModExportarExcel.h"

#include "base/Clock.h"
#include "platform/office/Desktop.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <cmath>

namespace {

namespace X = ui::ModExportarExcel;

QJsonObject leeLibro(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), // the system Python has openpyxl
            {QStringLiteral(AGENDA_SOURCE_DIR "/tests/office/read_xlsx.py"), ruta});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "read_xlsx.py: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The cell at (row, column), both from 0; null when empty or missing.
QJsonValue celda(const QJsonObject& libro, int fila, int col) {
    const QJsonArray filas = libro.value("rows").toArray();
    if (fila >= filas.size()) return QJsonValue();
    const QJsonArray f = filas.at(fila).toArray();
    return col < f.size() ? f.at(col) : QJsonValue();
}
// The width a workbook stores for a column of `caracteres` characters: the characters plus the
// cell padding of the default font (7 pixels a digit, 5 of padding), in 1/256 steps.
double anchoGuardado(double caracteres) { return std::floor((int(caracteres * 7 + 0.5) + 5) / 7.0 * 256) / 256; }
QString tipo(const QJsonObject& l, int f, int c) { return celda(l, f, c).toObject().value("t").toString(); }
QJsonValue valor(const QJsonObject& l, int f, int c) { return celda(l, f, c).toObject().value("v"); }

class ExportarExcelTest : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        X::setCarpetaExportacion(dir.path());
        office::SetDesktopOpener([this](const QUrl& u) {
            abiertos << u.toLocalFile();
            return abre;
        });
        office::SetAvisoArchivoGuardado([this](const QString& t) { avisos << t; });
        X::setVistaPrevia([this](const QAbstractItemModel&, const office::XlsxExportOptions& o) {
            ++previas;
            apaisada = o.landscape;
        });
        // Without a company connection the date of the titles is the workstation's.
        base::Clock::setWorkstationNow(QDateTime(QDate(2025, 12, 10), QTime(9, 30)));
    }
    void TearDown() override {
        X::setCarpetaExportacion(QString());
        X::setVistaPrevia(nullptr);
        office::SetDesktopOpener(nullptr);
        office::SetAvisoArchivoGuardado(nullptr);
        ScriptedDialogsFixture::TearDown();
    }

    // A task list as the pages show it: an item text with a check box, then sub-items.
    void llenaLista(QStandardItemModel& m) {
        m.setHorizontalHeaderLabels({"Orden", "Oculta", "Importe", "Fecha", "Cliente", "Saldo"});
        const QList<QStringList> filas = {
            {"1.234,56", "x", "1.234,56", "01/02/2024", "Ferretería Güemes", "-15,00"},
            {"0001", "y", "0,00", "1/2/2024", "O'Brien S.A.", "2024-02-01"},
            {"OT 3", "z", "12,5", "05/03/24 10:30", "  Panadería  ", "abc"},
        };
        for (int r = 0; r < filas.size(); ++r) {
            QList<QStandardItem*> items;
            for (const QString& t : filas[r]) items << new QStandardItem(t);
            items[0]->setCheckable(true);
            items[0]->setCheckState(r == 1 ? Qt::Unchecked : Qt::Checked);
            m.appendRow(items);
        }
    }

    QTemporaryDir dir;
    QStringList abiertos;
    QStringList avisos; // what the status line said
    bool abre = true; // whether the desktop opens the file
    int previas = 0;
    bool apaisada = false;
};

TEST_F(ExportarExcelTest, ListOpensAsWorkbookWithCaptionsAndTypedValues) {
    QStandardItemModel m;
    llenaLista(m);
    QTreeView v;
    v.setModel(&m);
    v.resize(900, 300);
    v.header()->setMinimumSectionSize(1);
    for (int c = 0; c < 6; ++c) v.setColumnWidth(c, 120);
    v.setColumnWidth(1, 3); // 45 twips: too narrow to be exported
    // The operator moved "Cliente" before "Importe".
    v.header()->moveSection(4, 2);

    const X::Resultado r = X::ExportarListView(&v, false, false);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.filas, 3);
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_EQ(abiertos[0], r.archivo);
    EXPECT_TRUE(dlg->questions().isEmpty());
    // Opened, and the operator is told where it was written without a message to close.
    EXPECT_EQ(avisos, QStringList{"Archivo guardado en " + QDir::toNativeSeparators(r.archivo)});

    const QJsonObject l = leeLibro(r.archivo);
    // Header: every wide column's caption, in screen order, right after each other.
    const char* captions[] = {"Orden", "Cliente", "Importe", "Fecha", "Saldo"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(valor(l, 0, c).toString(), captions[c]) << c;
    EXPECT_TRUE(celda(l, 0, 5).isNull());
    EXPECT_TRUE(celda(l, 0, 0).toObject().value("bold").toBool());
    EXPECT_EQ(celda(l, 0, 0).toObject().value("color").toString(), "FFFFFF");
    // Widths in characters are the screen width in twips / 90: 120 pixels are 1800 twips, 20.
    const QJsonObject anchos = l.value("widths").toObject();
    for (const char* col : {"A", "B", "C", "D", "E"})
        EXPECT_DOUBLE_EQ(anchos.value(col).toDouble(), anchoGuardado(20.0)) << col;
    // The new workbook has its two sheets, the second one empty.
    EXPECT_EQ(l.value("sheets").toArray(), QJsonArray({"Hoja1", "Hoja2"}));

    // Row 2 stays empty; the k-th item lands in row k + 2 (here counted from 0).
    for (int c = 0; c < 5; ++c) EXPECT_TRUE(celda(l, 1, c).isNull()) << c;
    // Row 3: the first column stays text even when it looks like an amount.
    EXPECT_EQ(tipo(l, 2, 0), "s");
    EXPECT_EQ(valor(l, 2, 0).toString(), "1.234,56");
    EXPECT_EQ(valor(l, 2, 1).toString(), "Ferretería Güemes");
    EXPECT_EQ(tipo(l, 2, 2), "n");
    EXPECT_DOUBLE_EQ(valor(l, 2, 2).toDouble(), 1234.56);
    EXPECT_EQ(celda(l, 2, 2).toObject().value("fmt").toString(), "#,##0.00");
    EXPECT_EQ(tipo(l, 2, 3), "d");
    EXPECT_TRUE(valor(l, 2, 3).toString().startsWith("2024-02-01"));
    EXPECT_EQ(tipo(l, 2, 4), "n"); // negative amounts are numbers too
    EXPECT_DOUBLE_EQ(valor(l, 2, 4).toDouble(), -15.0);
    // Row 4: zero is a number; "1/2/2024" and "2024-02-01" stay texts.
    EXPECT_EQ(valor(l, 3, 0).toString(), "0001");
    EXPECT_EQ(valor(l, 3, 1).toString(), "O'Brien S.A.");
    EXPECT_EQ(tipo(l, 3, 2), "n");
    EXPECT_DOUBLE_EQ(valor(l, 3, 2).toDouble(), 0.0);
    EXPECT_EQ(tipo(l, 3, 3), "s");
    EXPECT_EQ(valor(l, 3, 3).toString(), "1/2/2024");
    EXPECT_EQ(valor(l, 3, 4).toString(), "2024-02-01");
    // Row 5: texts are trimmed; a date with its time keeps the time.
    EXPECT_EQ(valor(l, 4, 1).toString(), "Panadería");
    EXPECT_TRUE(valor(l, 4, 3).toString().startsWith("2024-03-05T10:30")) << valor(l, 4, 3).toString().toStdString();
    EXPECT_DOUBLE_EQ(valor(l, 4, 2).toDouble(), 12.5);
}

TEST_F(ExportarExcelTest, TickedRowsOnlyAndPreviewInLandscape) {
    QStandardItemModel m;
    llenaLista(m);
    QTreeView v;
    v.setModel(&m);
    for (int c = 0; c < 6; ++c) v.setColumnWidth(c, 100);
    const X::Resultado r = X::ExportarListView(&v, true, true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.filas, 2);
    const QJsonObject l = leeLibro(r.archivo);
    EXPECT_EQ(valor(l, 2, 0).toString(), "1.234,56");
    EXPECT_EQ(valor(l, 3, 0).toString(), "OT 3");
    EXPECT_EQ(previas, 1);
    EXPECT_TRUE(apaisada);
    EXPECT_TRUE(l.value("landscape").toBool());

    // No row ticked: the header row alone, and the workbook still opens.
    for (int i = 0; i < m.rowCount(); ++i) m.item(i, 0)->setCheckState(Qt::Unchecked);
    const X::Resultado vacio = X::ExportarListView(&v, false, true);
    ASSERT_TRUE(vacio.ok);
    EXPECT_EQ(vacio.filas, 0);
    EXPECT_EQ(leeLibro(vacio.archivo).value("rows").toArray().size(), 1);
    EXPECT_EQ(abiertos.size(), 2);
}

TEST_F(ExportarExcelTest, GridsWithTitlesDateColumnsAndBands) {
    // A flat grid: amounts in the first column are typed too; the titles go above the header.
    QStandardItemModel g;
    g.setHorizontalHeaderLabels({"Importe", "Vence", "Detalle"});
    g.appendRow({new QStandardItem("1.234,56"), new QStandardItem("15/01/2025"), new QStandardItem("Cuota 1")});
    QTableView t;
    t.setModel(&g);
    const X::Resultado r = X::ExportarFlexGrid(&t, false, "Cronograma", "Generado", 2);
    ASSERT_TRUE(r.ok);
    const QJsonObject l = leeLibro(r.archivo);
    EXPECT_EQ(valor(l, 0, 1).toString(), "Cronograma");
    EXPECT_EQ(valor(l, 0, 2).toString(), "10/12"); // today, "DD/MM"
    EXPECT_EQ(valor(l, 1, 0).toString(), "Generado");
    // Both titles and the date: red, 16 points, bold.
    for (auto [f, c] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 0}}) {
        const QJsonObject t = celda(l, f, c).toObject();
        EXPECT_EQ(t.value("color").toString(), "FF0000") << f << "," << c;
        EXPECT_DOUBLE_EQ(t.value("size").toDouble(), 16.0) << f << "," << c;
        EXPECT_TRUE(t.value("bold").toBool()) << f << "," << c;
    }
    EXPECT_TRUE(celda(l, 0, 0).isNull());
    // A grid's rows follow its header with no empty row; widths are twips / 90 here too.
    EXPECT_EQ(l.value("widths").toObject().value("B").toDouble(), anchoGuardado(t.columnWidth(1) * 15 / 90.0));
    EXPECT_EQ(l.value("sheets").toArray().size(), 2);
    EXPECT_EQ(valor(l, 2, 0).toString(), "Importe");
    EXPECT_EQ(tipo(l, 3, 0), "n");
    EXPECT_DOUBLE_EQ(valor(l, 3, 0).toDouble(), 1234.56); // not "1.234.56"
    EXPECT_EQ(tipo(l, 3, 1), "d");
    EXPECT_EQ(celda(l, 3, 1).toObject().value("fmt").toString(), "dd/mm/yyyy");

    // A hierarchical grid: each band's rows right after their parent.
    QStandardItemModel h;
    h.setHorizontalHeaderLabels({"Cuenta", "Saldo"});
    auto* cli = new QStandardItem("Clientes");
    cli->appendRow({new QStandardItem("1120100001"), new QStandardItem("121.000,00")});
    cli->appendRow({new QStandardItem("1120100002"), new QStandardItem("-500,00")});
    h.appendRow({cli, new QStandardItem("120.500,00")});
    h.appendRow({new QStandardItem("Proveedores"), new QStandardItem("0,00")});
    QTreeView hv;
    hv.setModel(&h);
    const X::Resultado rh = X::ExportaExcelHFlexGrid(&hv, false);
    ASSERT_TRUE(rh.ok);
    EXPECT_EQ(rh.filas, 4);
    const QJsonObject lh = leeLibro(rh.archivo);
    EXPECT_EQ(valor(lh, 1, 0).toString(), "Clientes");
    EXPECT_EQ(tipo(lh, 2, 0), "n"); // an account number reads as a number, as the lists always did
    EXPECT_DOUBLE_EQ(valor(lh, 3, 1).toDouble(), -500.0);
    EXPECT_EQ(valor(lh, 4, 0).toString(), "Proveedores");
}

TEST_F(ExportarExcelTest, WorkbookTheDesktopCannotOpenSaysWhereItIs) {
    abre = false;
    QStandardItemModel m;
    llenaLista(m);
    QTreeView v;
    v.setModel(&m);
    const X::Resultado r = X::ExportarListView(&v, false, false);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt,
              "El archivo se guardó en \"" + QDir::toNativeSeparators(r.archivo) +
                  "\", pero no se pudo abrir con el programa del escritorio.");
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(ExportarExcelTest, WorkbookThatCannotBeWrittenIsReported) {
    QStandardItemModel m;
    llenaLista(m);
    QTreeView v;
    v.setModel(&m);
    X::setCarpetaExportacion(QStringLiteral("/proc/no-se-puede-escribir-aqui"));
    const X::Resultado r = X::ExportarListView(&v, true, false);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.archivo.isEmpty());
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith("No se pudo generar el archivo Excel"))
        << dlg->questions()[0].prompt.toStdString();
    EXPECT_TRUE(abiertos.isEmpty());
    EXPECT_EQ(previas, 0);
}

TEST_F(ExportarExcelTest, PrintedTableRepeatsTheHeaderOnEveryPage) {
    QStandardItemModel m;
    m.setHorizontalHeaderLabels({"Orden", "Cliente"});
    for (int i = 0; i < 150; ++i)
        m.appendRow({new QStandardItem(QStringLiteral("OT %1").arg(i)), new QStandardItem("Cliente de prueba")});
    QTreeView v;
    v.setModel(&m);
    const office::XlsxExportOptions o =
        X::OpcionesDeVista(m, v.header(), X::Origen::Lista, false, "Listado de Ordenes", QString(), {});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath("tabla.pdf");
    printer.setOutputFileName(pdf);
    const int paginas = X::ImprimirTabla(&printer, m, o);
    EXPECT_GE(paginas, 2);
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains("Listado de Ordenes"));
    EXPECT_EQ(texto.count("Cliente de prueba"), 150);
    EXPECT_EQ(texto.count(QRegularExpression("Orden\\s+Cliente\\n")), paginas);
}

} // namespace
