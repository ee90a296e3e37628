// The in-grid editor of the schedule dialog: which cells open, what the box starts with, how Enter,
// Up, Down and Esc move and commit, and the date filter.
#include "OrdenesFixture.h"

#include "workorders/EditorGrilla.h"
#include "workorders/FrmOTCronograma.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace ordenestest {
namespace {

class EditorGrillaTest : public OrdenesFixture {
protected:
    void SetUp() override {
        OrdenesFixture::SetUp();
        // An order without a schedule, loaded as the window loads on opening; the grid then gets
        // the occurrences below.
        orden("000100000008X");
        f = std::make_unique<workorders::FrmOTCronograma>();
        f->nroOt = QStringLiteral("000100000008X");
        f->CargarOT();
        f->InicializaGrid();
        // A generated occurrence and two pending ones.
        const QStringList filas[] = {
            {"11", "000100000009X", "14/12/2026", "1"}, {"12", "0", "14/01/2027", "2"}, {"13", "0", "14/02/2027", "3"}};
        for (const QStringList& fila : filas) {
            QList<QStandardItem*> items;
            for (const QString& t : fila) items << new QStandardItem(t);
            f->Grilla()->appendRow(items);
        }
        f->show();
        f->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override {
        f.reset();
        OrdenesFixture::TearDown();
    }
    void tecla(QWidget* w, int key, const QString& texto = QString()) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &e);
    }
    void en(int fila, int columna) { f->MSFlexGrid1->setCurrentIndex(f->Grilla()->index(fila, columna)); }
    QString celda(int fila, int columna) { return f->Grilla()->item(fila, columna)->text(); }
    QLineEdit* caja() { return f->Editor->TxtEdit; }

    std::unique_ptr<workorders::FrmOTCronograma> f;
};

TEST_F(EditorGrillaTest, AbreSoloLasCeldasQuePuedenCambiar) {
    struct Caso {
        int fila, columna;
        int key;
        const char* texto;
        bool abre;
        const char* inicial;
        int avisos;
    };
    const Caso casos[] = {
        {1, 2, Qt::Key_1, "1", true, "1", 0}, // a digit starts the box afresh
        {1, 2, Qt::Key_Return, "\r", true, "14/01/2027", 0}, // Enter keeps the whole date
        {1, 3, Qt::Key_Space, " ", true, "2", 0},
        {0, 2, Qt::Key_1, "1", false, "", 1}, // the date of a generated order: refused
        {0, 3, Qt::Key_5, "5", true, "5", 1}, // its repetition may change
        {1, 1, Qt::Key_1, "1", false, "", 1}, // the order and the ID never open
        {1, 0, Qt::Key_1, "1", false, "", 1},
    };
    for (const Caso& c : casos) {
        caja()->hide();
        en(c.fila, c.columna);
        tecla(f->MSFlexGrid1, c.key, c.texto);
        EXPECT_EQ(caja()->isVisible(), c.abre) << c.fila << "," << c.columna;
        if (c.abre) EXPECT_EQ(caja()->text(), c.inicial) << c.fila << "," << c.columna;
        EXPECT_EQ(dlg->questions().size(), c.avisos) << c.fila << "," << c.columna;
    }
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_EQ(dlg->questions()[0].prompt,
              "No se puede cambiar la fecha de un cronograma con orden generado, deberá editar la Orden");
    EXPECT_EQ(dlg->questions()[0].title, "Aviso al operador!");
    caja()->hide();
}

TEST_F(EditorGrillaTest, EnterArribaAbajoYEscapeMuevenYConfirman) {
    // Enter in the date moves to the repetition with the typed date written; the box filters the
    // date's characters ("-" becomes "/", letters are dropped).
    en(1, 2);
    tecla(f->MSFlexGrid1, Qt::Key_2, "2");
    for (const char* t : {"0", "-", "x", "0", "2", "-", "2", "0", "2", "7"}) tecla(caja(), 0, t);
    EXPECT_EQ(caja()->text(), "20/02/2027");
    tecla(caja(), Qt::Key_Return);
    EXPECT_FALSE(caja()->isVisible());
    EXPECT_EQ(celda(1, 2), "20/02/2027");
    EXPECT_EQ(f->MSFlexGrid1->currentIndex(), f->Grilla()->index(1, 3));

    // Enter in the repetition of a row that is not the last: one row down, same column.
    tecla(f->MSFlexGrid1, Qt::Key_7, "7");
    tecla(caja(), Qt::Key_Return);
    EXPECT_EQ(celda(1, 3), "7");
    EXPECT_EQ(f->MSFlexGrid1->currentIndex(), f->Grilla()->index(2, 3));

    // Esc drops the text.
    tecla(f->MSFlexGrid1, Qt::Key_9, "9");
    tecla(caja(), Qt::Key_Escape);
    EXPECT_FALSE(caja()->isVisible());
    EXPECT_EQ(celda(2, 3), "3");

    // Enter in the repetition of the last row: the focus goes to "F2 &Aceptar".
    tecla(f->MSFlexGrid1, Qt::Key_4, "4");
    tecla(caja(), Qt::Key_Return);
    EXPECT_EQ(celda(2, 3), "4");
    EXPECT_EQ(f->MSFlexGrid1->currentIndex(), f->Grilla()->index(2, 3));
    EXPECT_EQ(QApplication::focusWidget(), f->CmdAceptar);

    // Up commits and moves one row up; on the first data row it stays.
    en(1, 3);
    tecla(f->MSFlexGrid1, Qt::Key_8, "8");
    tecla(caja(), Qt::Key_Up);
    EXPECT_EQ(celda(1, 3), "8");
    EXPECT_EQ(f->MSFlexGrid1->currentIndex(), f->Grilla()->index(0, 3));
    tecla(f->MSFlexGrid1, Qt::Key_6, "6");
    tecla(caja(), Qt::Key_Up);
    EXPECT_EQ(celda(0, 3), "6");
    EXPECT_EQ(f->MSFlexGrid1->currentIndex(), f->Grilla()->index(0, 3));

    // Down lands on column 0 of the next row, where typing opens nothing.
    tecla(f->MSFlexGrid1, Qt::Key_1, "1");
    tecla(caja(), Qt::Key_Down);
    EXPECT_EQ(celda(0, 3), "1");
    EXPECT_EQ(f->MSFlexGrid1->currentIndex(), f->Grilla()->index(1, 0));
    tecla(f->MSFlexGrid1, Qt::Key_1, "1");
    EXPECT_FALSE(caja()->isVisible());

    // Leaving the cell with the mouse commits too.
    en(2, 2);
    tecla(f->MSFlexGrid1, Qt::Key_Backspace, "\b");
    EXPECT_EQ(caja()->text(), "14/02/2027");
    caja()->setText("15/02/2027");
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURA_DIR"); !dir.isEmpty())
        f->grab().save(dir + "/FrmOTCronograma_editor.png");
    en(0, 3);
    EXPECT_FALSE(caja()->isVisible());
    EXPECT_EQ(celda(2, 2), "15/02/2027");
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(EditorGrillaTest, UnaTeclaEnColaNoCorreDentroDelEnter) {
    // A key the operator typed right behind Enter waits for Enter to end: it lands on the cell Enter
    // moved to, not on the one just confirmed.
    en(1, 2);
    tecla(f->MSFlexGrid1, Qt::Key_2, "2");
    caja()->setText("20/02/2027");
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            f->windowHandle(), t, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
    tecla(caja(), Qt::Key_Return);
    EXPECT_FALSE(caja()->isVisible()) << "the queued key ran inside Enter";
    EXPECT_EQ(celda(1, 2), "20/02/2027");
    EXPECT_EQ(f->MSFlexGrid1->currentIndex(), f->Grilla()->index(1, 3));
    QApplication::processEvents();
    EXPECT_TRUE(caja()->isVisible());
    EXPECT_EQ(caja()->text(), "9");
    EXPECT_EQ(f->MSFlexGrid1->currentIndex(), f->Grilla()->index(1, 3));
    caja()->hide();
}

} // namespace
} // namespace ordenestest
