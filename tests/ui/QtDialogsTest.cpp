// The real operator dialogs on Qt widgets.
#include "ui/QtDialogs.h"
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include "support/TestSupport.h"

using namespace base;
using ui::QtDialogs;

TEST(QtMsgBox, TextIsPlainButtonsAndIconFollowTheFlags) {
    QtDialogs real;
    QString shown;
    int format = -1;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        format = box->textFormat();
        buttons = int(box->buttons().size());
        icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QLatin1String("Reintentar")) b->click();
    });
    const int r = real.MsgBox(QStringLiteral("<b>O'Brien</b> & <i>Cia</i>\r\nlinea"), vb::AbortRetryIgnore + vb::Critical,
                              QStringLiteral("T"));
    EXPECT_EQ(r, vb::Retry);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QStringLiteral("<b>O'Brien</b> & <i>Cia</i>\nlinea"));
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(icon, QMessageBox::Critical);
}
