// Printing rich text and pictures to PDF files, read back with poppler: header lines, footer, page
// numbers, the text with its accents, and the two pictures side by side; the rich-text box's RTF.
#include "ui/CajaTextoRico.h"
#include "ui/ModImprimirPantalla.h"
#include "ui/PrintRichText.h"
#include <QPrinterInfo>

#include "base/VbError.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString pdfATexto(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ImpresionTest : public testsupport::ScriptedDialogsFixture {
protected:
    std::unique_ptr<QPrinter> pdf(const QString& nombre) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(dir.filePath(nombre));
        p->setPageSize(QPageSize(QPageSize::A4));
        return p;
    }
    ui::PrintRichText tarea() {
        ui::PrintRichText p;
        p.setHeader(QStringLiteral("OT 0001 00000001 X Fecha: 10/12/2025"));
        p.setHeader1(QStringLiteral("Cliente: Consorcio Av. Rivadavia 5400"));
        p.setHeader2(QStringLiteral(" Tarea: 1 Revisión de caldera"));
        p.setFooter(QStringLiteral("Tecnico Asignado: Juan Pérez"));
        p.setMarginTop(1000);
        p.setMarginLeft(1000);
        p.setMarginRight(1000);
        p.setMarginBottom(1000);
        return p;
    }
    QTemporaryDir dir;
};

TEST_F(ImpresionTest, PageGeometryFromMarginsAndOffsets) {
    const ui::GeometriaPagina g = ui::CalculaGeometria(QSizeF(11000, 16000), 100, 100, 1000, 1000, 1000, 1000);
    EXPECT_DOUBLE_EQ(g.d, 900);
    EXPECT_DOUBLE_EQ(g.texto.top(), 1800); // the text starts 1800 twips below the printable area's top
    EXPECT_DOUBLE_EQ(g.texto.left(), 900);
    EXPECT_DOUBLE_EQ(g.texto.right(), 10100);
    EXPECT_DOUBLE_EQ(g.texto.bottom(), 15100);
}

TEST_F(ImpresionTest, RichTextPrintsWithHeadersFooterAndPageNumbers) {
    // A rich-text box filled from RTF, as a task description is stored.
    ui::CajaTextoRico caja;
    caja.setTextRTF(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red192\\green0\\blue0;}"
                                   "\\f0\\fs24 Se revis\\'f3 la \\b caldera\\b0  y el \\cf1 termostato\\cf0 .\\par}"));
    EXPECT_EQ(caja.Text(), "Se revisó la caldera y el termostato.");
    auto printer = pdf("tarea.pdf");
    ui::PrintRichText p = tarea();
    EXPECT_EQ(p.Imprimir(*caja.document(), printer.get()), 1);
    const QString t = pdfATexto(dir.filePath("tarea.pdf"));
    for (const char* s :
         {"OT 0001 00000001 X Fecha: 10/12/2025", "Cliente: Consorcio Av. Rivadavia 5400", "Tarea: 1 Revisión de caldera",
          "Se revisó la caldera y el termostato.", "Tecnico Asignado: Juan Pérez", "Página 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();

    // A long text: three pages, numbered, the last page ending with the text.
    QTextDocument largo;
    QString texto;
    for (int i = 1; i <= 130; ++i) texto += QStringLiteral("Línea %1 de la descripción de la tarea\n").arg(i);
    largo.setPlainText(texto);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(11);
    largo.setDefaultFont(f);
    auto pr = pdf("largo.pdf");
    const int paginas = p.Imprimir(largo, pr.get());
    EXPECT_EQ(paginas, 3);
    const QString tl = pdfATexto(dir.filePath("largo.pdf"));
    EXPECT_TRUE(tl.contains("Página 1") && tl.contains("Página 2") && tl.contains("Página 3"));
    EXPECT_FALSE(tl.contains("Página 4"));
    EXPECT_EQ(tl.count("Línea "), 130); // no line lost or printed twice at a page break
    EXPECT_EQ(tl.count("Tecnico Asignado"), 3);

    // An empty box prints one page with the headers, footer and page number.
    QTextDocument vacio;
    auto pv = pdf("vacio.pdf");
    EXPECT_EQ(p.Imprimir(vacio, pv.get()), 1);
    EXPECT_TRUE(pdfATexto(dir.filePath("vacio.pdf")).contains("Página 1"));
}

TEST_F(ImpresionTest, RichTextBoxKeepsFormattingThroughRtfAndReadsWordProcessorFiles) {
    ui::CajaTextoRico a;
    QTextCursor c(a.document());
    QTextCharFormat negrita;
    negrita.setFontWeight(QFont::Bold);
    QTextCharFormat rojo;
    rojo.setForeground(QColor(192, 0, 0));
    c.insertText(QStringLiteral("Atención: "), negrita);
    c.insertText(QStringLiteral("revisar el señalizador"), rojo);
    ui::CajaTextoRico b;
    b.setTextRTF(a.TextRTF());
    EXPECT_EQ(b.Text(), "Atención: revisar el señalizador");
    QTextCursor cb(b.document());
    cb.setPosition(2);
    EXPECT_EQ(cb.charFormat().fontWeight(), QFont::Bold);
    cb.setPosition(15);
    EXPECT_EQ(cb.charFormat().foreground().color(), QColor(192, 0, 0));
    EXPECT_NE(cb.charFormat().fontWeight(), QFont::Bold);

    QFile f(QStringLiteral(AGENDA_SOURCE_DIR "/tests/office/fixtures/wordpad.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ui::CajaTextoRico w;
    w.setTextRTF(QString::fromLatin1(f.readAll()));
    EXPECT_TRUE(w.Text().contains("Orden de trabajo Nº 1234"));
    EXPECT_TRUE(w.Text().contains("El técnico revisó la instalación."));
}

TEST_F(ImpresionTest, TwoPicturesSideBySideOnOnePage) {
    // The legend: a box whose labels are child controls; the chart: a picture it holds.
    QWidget leyenda;
    leyenda.resize(233, 120); // 3495 twips
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::white);
    leyenda.setPalette(pal);
    leyenda.setAutoFillBackground(true);
    auto* l = new QLabel(QStringLiteral("Juan Pérez 45%"), &leyenda);
    l->move(10, 10);
    QImage torta(200, 200, QImage::Format_RGB32);
    torta.fill(Qt::white);
    {
        QPainter pp(&torta);
        pp.setBrush(QColor(0, 0, 200));
        pp.drawPie(QRect(10, 10, 180, 180), 0, 16 * 160);
    }
    QLabel grafico;
    grafico.setPixmap(QPixmap::fromImage(torta));
    auto printer = pdf("torta.pdf");
    ASSERT_TRUE(ui::ImprimirPictureBox(&leyenda, &grafico, 100, 1000, printer.get()));
    EXPECT_TRUE(dlg->questions().isEmpty());

    // Both pictures are on the page, the chart to the right of the legend.
    QProcess p;
    p.start("pdftoppm", {"-r", "72", "-png", "-singlefile", dir.filePath("torta.pdf"), dir.filePath("torta")});
    ASSERT_TRUE(p.waitForFinished(30000));
    QImage pagina(dir.filePath("torta.png"));
    ASSERT_FALSE(pagina.isNull());
    // At 72 dpi a twip is 1/20 point: the chart starts at (3495 + 100) / 20 = 180 points.
    int azulesIzq = 0, azulesDer = 0, textoIzq = 0;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x) {
            const QColor c = pagina.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 80) (x >= 178 ? ++azulesDer : ++azulesIzq);
            if (x < 178 && c.lightness() < 100) ++textoIzq;
        }
    EXPECT_GT(azulesDer, 500);
    EXPECT_EQ(azulesIzq, 0);
    EXPECT_GT(textoIzq, 10); // the legend's label was printed with its box
}

TEST_F(ImpresionTest, WithoutAPrinterTheOperatorIsToldAndNothingRaises) {
    QPrinter ninguna;
    ninguna.setPrinterName(QStringLiteral("Impresora que no existe"));
    QWidget a, b;
    EXPECT_FALSE(ui::ImprimirPictureBox(&a, &b, 100, 1000, &ninguna));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, "Printer Error!");
    EXPECT_FALSE(dlg->questions()[0].prompt.isEmpty());

    // The message names the printer that is missing, or says there is no default one, and where
    // printers are set up.
    ui::PrintRichText p;
    QTextDocument d;
    const auto mensaje = [&](QPrinter& impresora) {
        try {
            p.Imprimir(d, &impresora);
        } catch (const base::VbError& e) {
            return e.Description();
        }
        return QStringLiteral("(no raised)");
    };
    const QString falta = mensaje(ninguna);
    // Qt keeps a printer's name only when the system knows some printer; else none is the default.
    EXPECT_TRUE(falta.contains(ninguna.printerName().isEmpty() ? QStringLiteral("no hay una impresora predeterminada")
                                                               : QStringLiteral("\"") + ninguna.printerName()))
        << falta.toStdString();
    EXPECT_TRUE(falta.contains(QStringLiteral("configuración de impresoras del sistema"))) << falta.toStdString();
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        QPrinter delSistema;
        const QString sinNinguna = mensaje(delSistema);
        EXPECT_TRUE(sinNinguna.contains(QStringLiteral("no hay una impresora predeterminada"))) << sinNinguna.toStdString();
        EXPECT_TRUE(sinNinguna.contains(QStringLiteral("CUPS"))) << sinNinguna.toStdString();
    }
}

} // namespace
