// The find-in-list dialog on a list model: one hit per row, bold mark moved along, "Todos" and a
// chosen column, no wrapping round, resets, and the dialog's keys.
#include "ui/FrmBuscar.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

class FrmBuscarTest : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        // The work-order list: a blank-headed first column, then named columns (one with trailing
        // blanks, two with the same caption).
        m.setHorizontalHeaderLabels({"", "Orden Trabajo", "Cliente", "Estado  ", "Cliente"});
        for (int r = 1; r <= 10; ++r) {
            QList<QStandardItem*> fila;
            fila << new QStandardItem(QStringLiteral("Orden Trabajo %1").arg(r));
            fila << new QStandardItem(QStringLiteral("OT %1").arg(r));
            fila << new QStandardItem(r == 5 || r == 9 ? QStringLiteral("Ferretería GÜEMES") : QStringLiteral("Panadería"));
            fila << new QStandardItem(r == 7 ? QStringLiteral("ferretería cerrada") : QStringLiteral("Pendiente"));
            fila << new QStandardItem(r == 7 ? QStringLiteral("Ferretería") : QStringLiteral("x"));
            m.appendRow(fila);
        }
        v.setModel(&m);
        f = ui::FrmBuscar::Mostrar(&v);
    }
    void TearDown() override {
        if (f) f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ScriptedDialogsFixture::TearDown();
    }
    bool negrita(int fila, int col) const { return m.index(fila - 1, col - 1).data(Qt::FontRole).value<QFont>().bold(); }
    void tecla(int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(f->txtResult(), &e);
    }
    QStandardItemModel m;
    QTreeView v;
    QPointer<ui::FrmBuscar> f;
};

TEST_F(FrmBuscarTest, OpensWithTheListsNamedColumns) {
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(f->windowTitle(), "Buscar");
    QStringList items;
    for (int i = 0; i < f->cboBuscar()->count(); ++i) items << f->cboBuscar()->itemText(i);
    EXPECT_EQ(items, (QStringList{"Todos", "Orden Trabajo", "Cliente", "Estado  ", "Cliente"}));
    EXPECT_EQ(f->cboBuscar()->currentText(), "Todos");
    EXPECT_EQ(f->FilaHit(), 0);
    // A second request brings the same dialog forward.
    EXPECT_EQ(ui::FrmBuscar::Mostrar(&v), f.data());
}

TEST_F(FrmBuscarTest, WalksFromHitToHitWithoutWrappingRound) {
    f->txtBuscar()->setText("güemes"); // small letters find capitals, in the middle of a word too
    f->CmdBuscar_Click();
    EXPECT_EQ(f->FilaHit(), 5);
    EXPECT_EQ(f->ColumnaHit(), 3);
    EXPECT_TRUE(negrita(5, 3));
    EXPECT_EQ(v.currentIndex().row(), 4);
    EXPECT_EQ(f->txtResult()->text(), "Ferretería GÜEMES");
    EXPECT_EQ(f->txtResult()->selectedText(), "GÜEMES");

    tecla(Qt::Key_F3);
    EXPECT_FALSE(negrita(5, 3));
    EXPECT_TRUE(negrita(9, 3));
    EXPECT_EQ(f->FilaHit(), 9);

    tecla(Qt::Key_Return);
    EXPECT_FALSE(f->CmdBuscar()->isEnabled());
    EXPECT_FALSE(negrita(9, 3));
    EXPECT_EQ(f->FilaHit(), 10);
    tecla(Qt::Key_F3); // exhausted: no start again at the top
    EXPECT_FALSE(f->CmdBuscar()->isEnabled());

    // One more character typed starts again at the first row.
    f->txtBuscar()->setText("güemes ");
    EXPECT_TRUE(f->CmdBuscar()->isEnabled());
    f->txtBuscar()->setText("GÜEMES");
    f->CmdBuscar_Click();
    EXPECT_EQ(f->FilaHit(), 5);
}

TEST_F(FrmBuscarTest, TodosSkipsTheFirstColumnAndTakesTheLeftmostHitOfARow) {
    f->txtBuscar()->setText("Orden Trabajo");
    f->CmdBuscar_Click();
    EXPECT_FALSE(f->CmdBuscar()->isEnabled()); // only in the first column
    f->cboBuscar()->setCurrentIndex(1); // "Orden Trabajo": the header of column 2, not column 1
    f->cboBuscar_Click();
    f->CmdBuscar_Click();
    EXPECT_FALSE(f->CmdBuscar()->isEnabled()); // column 2 holds "OT n"

    // Row 7 holds "ferretería" in columns 4 and 5: "Todos" marks column 4; the next press moves on
    // to the next row.
    f->cboBuscar()->setCurrentIndex(0);
    f->cboBuscar_Click();
    f->txtBuscar()->setText("FERRETERÍA");
    f->CmdBuscar_Click();
    EXPECT_EQ(f->FilaHit(), 5);
    f->CmdBuscar_Click();
    EXPECT_EQ(f->FilaHit(), 7);
    EXPECT_EQ(f->ColumnaHit(), 4);
    f->CmdBuscar_Click();
    EXPECT_EQ(f->FilaHit(), 9);

    // Two columns captioned "Cliente": the left one is searched.
    f->cboBuscar()->setCurrentIndex(4);
    f->cboBuscar_Click();
    f->txtBuscar()->setText("x");
    f->CmdBuscar_Click();
    EXPECT_FALSE(f->CmdBuscar()->isEnabled());
    // A header with trailing blanks is still found.
    f->cboBuscar()->setCurrentIndex(3);
    f->cboBuscar_Click();
    f->txtBuscar()->setText("cerrada");
    f->CmdBuscar_Click();
    EXPECT_EQ(f->FilaHit(), 7);
    EXPECT_EQ(f->ColumnaHit(), 4);
}

TEST_F(FrmBuscarTest, EscClosesAndLeavesNoMarkAndAnEmptyListFindsNothing) {
    f->txtBuscar()->setText("Panadería");
    f->CmdBuscar_Click();
    EXPECT_TRUE(negrita(1, 3));
    tecla(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    EXPECT_FALSE(negrita(1, 3));

    QStandardItemModel vacio;
    vacio.setHorizontalHeaderLabels({"", "Orden"});
    QTreeView lv;
    lv.setModel(&vacio);
    f = ui::FrmBuscar::Mostrar(&lv);
    f->txtBuscar()->setText("x");
    f->CmdBuscar_Click();
    EXPECT_FALSE(f->CmdBuscar()->isEnabled());
}

} // namespace
