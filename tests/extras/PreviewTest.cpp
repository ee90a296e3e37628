// The preview of drawn pages: zoom steps, page tabs, printing per copy.
#include "base/ScriptedDialogs.h"
#include "extras/frmPreview.h"
#include "platform/inhouse/report/PreviewWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using extras::frmPreview;

// Gives each test a fresh form with three drawn pages, and swaps the program's dialogs for a
// scripted set so that messages raised by the form can be read back.
class PreviewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Ownership goes to setDialogs, so the raw pointer is taken first; it is valid only until
        // TearDown puts the former dialogs back.
        auto d = std::make_unique<base::ScriptedDialogs>();
        dlg = d.get();
        previo = base::setDialogs(std::move(d));
        frm.SizePreview(11906, 16838);
        // AddPage takes page numbers from 1, while picPreview is indexed from 0.
        for (int i = 1; i <= 3; ++i) {
            frm.AddPage(i);
            // The painter ends with each pass of the loop, so the page is no longer being painted
            // when the form shows or prints it.
            QPainter p(&frm.picPreview(i - 1));
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
            p.drawText(QRect(0, 0, 790, 300), Qt::AlignCenter, QStringLiteral("Página %1").arg(i));
            p.drawRect(40, 40, 700, 1000);
        }
    }
    void TearDown() override { base::setDialogs(std::move(previo)); }
    frmPreview frm;
    base::ScriptedDialogs* dlg = nullptr;
    std::unique_ptr<base::Dialogs> previo;
};

TEST_F(PreviewFixture, ZoomStepsAndPages) {
    EXPECT_EQ(frm.Paginas(), 3);
    EXPECT_EQ(frm.tabPreview->count(), 3);
    EXPECT_EQ(frm.tabPreview->tabText(2), QStringLiteral("Pág 3"));
    // A page that already exists and page number 0 both add no tab.
    frm.AddPage(1);
    frm.AddPage(0);
    EXPECT_EQ(frm.tabPreview->count(), 3);
    // Entries fall by 10 from 200%, so entry i is 200 - 10 * i: entry 5 gives 150, entry 13 gives
    // 70 and the last, 17, gives 30.
    ASSERT_EQ(frm.cboPercent->count(), 18);
    EXPECT_EQ(frm.cboPercent->itemText(0), QStringLiteral("200%"));
    EXPECT_EQ(frm.cboPercent->itemText(17), QStringLiteral("30%"));
    EXPECT_EQ(frm.cboPercent->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(frm.Zoom(), 100);

    frm.show();
    // Stops the test here if showing the form made no view, since the lines below dereference it.
    ASSERT_NE(frm.Vista(), nullptr);
    EXPECT_EQ(frm.Vista()->document().pageCount(), 3);
    frm.cboPercent->setCurrentIndex(5); // 150%
    EXPECT_EQ(frm.Zoom(), 150);
    // The view holds a factor, not a percentage.
    EXPECT_DOUBLE_EQ(frm.Vista()->zoom(), 1.5);
    frm.cboPercent->setCurrentIndex(0);
    frm.ZoomIn(); // at 200: nothing
    EXPECT_EQ(frm.Zoom(), 200);
    frm.cboPercent->setCurrentIndex(17);
    frm.ZoomOut();
    EXPECT_EQ(frm.Zoom(), 30);
    frm.ZoomIn();
    EXPECT_EQ(frm.Zoom(), 40);
    // Tab index and view page both count from 0, so this is the page labelled 3.
    frm.tabPreview->setCurrentIndex(2);
    EXPECT_EQ(frm.Vista()->currentPage(), 2);
    frm.Activar(); // a return to the window shows page 1 again
    EXPECT_EQ(frm.Vista()->currentPage(), 0);

    // The picture is saved only when the variable names a folder; no check depends on it.
    const QString carpeta = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (!carpeta.isEmpty()) {
        frm.resize(700, 600);
        frm.cboPercent->setCurrentIndex(13); // 70%
        frm.grab().save(QDir(carpeta).filePath(QStringLiteral("vista-previa-paginas.png")));
    }
}

TEST_F(PreviewFixture, PrintsEveryPagePerCopyAndTellsWhenThereAreNoCopies) {
    QTemporaryDir dir;
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(dir.filePath(QStringLiteral("copia.pdf")));
    frm.Copias = 0;
    frm.PrintPages(impresora);
    // An assertion, because the next line reads the first element.
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt,
              QStringLiteral("No se imprimió ninguna página: la cantidad de copias de la impresora es 0."));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copia.pdf"))));

    frm.Copias = 1;
    frm.PrintPages(impresora);
    QFile pdf(dir.filePath(QStringLiteral("copia.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The newline in the pattern keeps the page tree's "/Type /Pages" out of the count, so one
    // copy of three pages gives 3.
    EXPECT_EQ(pdf.readAll().count("/Type /Page\n") + 0, 3);
}
