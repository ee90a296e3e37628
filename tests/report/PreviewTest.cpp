// The preview window: page navigation, zoom, and export through the operator's file choice.
#include "ReportFixtures.h"
#include "platform/inhouse/report/PreviewWindow.h"
#include "platform/inhouse/report/ReportEngine.h"
#include "support/TestSupport.h"
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace inhouse::report;
using namespace reporttest;

namespace {

class Preview : public testsupport::ScriptedDialogsFixture {};

std::shared_ptr<const ReportDocument> longOrder() {
    auto data = workOrderData();
    RowSource lines({"ID", "USUARIO", "TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "TIPO", "COLUMNA1", "COLUMNA2", "COLUMNA3"});
    for (int i = 1; i <= 90; ++i)
        lines.addRow({i, kStation, QStringLiteral("OT"), kOrder, 0, QStringLiteral("TA"), QStringLiteral("T%1").arg(i),
                      QStringLiteral("Tarea %1").arg(i), QStringLiteral(" ")});
    data.setTable(QStringLiteral("AUX_MV_CPTE"), lines);
    RunOptions opt;
    opt.selection = workOrderSelection();
    return std::make_shared<const ReportDocument>(runReport(loadReport(QStringLiteral("OT-X"), reportsDir()), data, opt));
}

} // namespace

TEST_F(Preview, OpensAtPageWidthOnceShown) {
    auto doc = longOrder();
    PreviewWindow w(doc);
    w.resize(800, 900);
    w.show();
    QCoreApplication::processEvents();
    auto* scroll = w.findChild<QScrollArea*>();
    auto* canvas = w.findChildren<QLabel*>().value(1);
    ASSERT_TRUE(scroll && canvas);
    // The page fills the visible width (less its margin), not a thumbnail of the unlaid window.
    const int area = scroll->viewport()->width();
    EXPECT_GT(area, 600);
    EXPECT_NEAR(canvas->width(), area - 24, 3);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0); // no sideways scrolling at page width
    w.grab().save(outDir() + QStringLiteral("/vista-previa-ancho.png"));
    // A wider window: the page follows.
    w.resize(1000, 900);
    QCoreApplication::processEvents();
    EXPECT_NEAR(canvas->width(), scroll->viewport()->width() - 24, 3);
    // The whole page fits both ways.
    w.setZoom(-1);
    QCoreApplication::processEvents();
    EXPECT_LE(canvas->height(), scroll->viewport()->height());
}

TEST_F(Preview, NavigatesZoomsAndExports) {
    auto doc = longOrder();
    ASSERT_GE(doc->pageCount(), 2);
    PreviewWindow w(doc);
    w.resize(800, 900);
    w.show();
    auto* pageLabel = w.findChildren<QLabel*>().value(0);
    ASSERT_NE(pageLabel, nullptr);
    EXPECT_EQ(pageLabel->text(), QStringLiteral("Página 1 de %1").arg(doc->pageCount()));
    w.nextPage();
    EXPECT_EQ(w.currentPage(), 1);
    w.lastPage();
    w.nextPage(); // stays on the last page
    EXPECT_EQ(w.currentPage(), doc->pageCount() - 1);
    w.firstPage();
    w.previousPage();
    EXPECT_EQ(w.currentPage(), 0);

    // A picture of the window, to look at (not part of the repository).
    w.grab().save(outDir() + QStringLiteral("/vista-previa.png"));

    w.setZoom(1.0);
    const int actual = w.findChildren<QLabel*>().value(1)->pixmap().width();
    w.setZoom(2.0);
    EXPECT_NEAR(w.findChildren<QLabel*>().value(1)->pixmap().width(), 2 * actual, 4);

    // Export: the operator picks a file; its extension chooses the type.
    const QString file = outDir() + QStringLiteral("/vista-previa.xls");
    QFile::remove(file);
    dlg->queuePath(file);
    w.exportReport();
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions().first().kind, QStringLiteral("Save"));
    // Cancelled: nothing written, nothing asked.
    w.exportReport();
    EXPECT_EQ(dlg->questions().size(), 2);
    // A file that cannot be written tells the operator.
    EXPECT_FALSE(w.exportTo(QStringLiteral("/proc/no-se-puede/ot.pdf")));
    ASSERT_EQ(dlg->questions().size(), 3);
    EXPECT_EQ(dlg->questions().last().title, QStringLiteral("Aviso al Operador"));
}
