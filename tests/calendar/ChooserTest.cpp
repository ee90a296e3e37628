// "Select data provider and data file": the texts of each kind, what OK, Cancel and the close box
// write, the connection strings, and the count of open calendar dialogs.
#include "calendar/frmCalendarDataChooser.h"
#include "support/TestSupport.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using calendar::frmCalendarDataChooser;

// Drives the provider chooser through its own radio buttons, text box and push buttons, then reads
// the stored settings back to see what each way of leaving has written. SetUp points the settings
// at a temporary directory, guarda can plant a value before a dialog is built, and guardado reads
// the result afterwards. The dialog receives a starting kind and a pointer to the abiertos
// counter, which is raised while it is open. Typed text stays pending until a switch of kind or OK
// takes it over, so the order of the clicks matters.
class ChooserTest : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        // QSettings::setPath does not affect objects that already exist, so this has to run before
        // a helper or a dialog opens the settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    }
    QVariant guardado(const QString& clave) {
        std::unique_ptr<QSettings> r(calendar::RegistroCalendario());
        // A missing key gives an invalid QVariant, which lets the tests tell "never written" from
        // "written as empty".
        return r->value(QStringLiteral("Provider/") + clave);
    }
    void guarda(const QString& clave, const QString& v) {
        std::unique_ptr<QSettings> r(calendar::RegistroCalendario());
        // The QSettings destructor flushes the value when r goes out of scope, so a dialog built
        // next finds it.
        r->setValue(QStringLiteral("Provider/") + clave, v);
    }
    QTemporaryDir dir;
    int abiertos = 0;
};

TEST_F(ChooserTest, EachKindKeepsItsTextAndOkWritesThemAll) {
    guarda(QStringLiteral("MySQL"), QString()); // an empty stored value stays empty
    {
        // Kind 4 is SQL Server and kind 5, reached below, is MySQL. Nothing is stored under
        // SQLServer, so its default DSN appears.
        frmCalendarDataChooser f(4, &abiertos);
        EXPECT_EQ(abiertos, 1);
        EXPECT_TRUE(f.rdDP_SQLServer->isChecked());
        EXPECT_EQ(f.txtConnectionStr->text(), QStringLiteral("DSN=Calendar_SQLServer"));
        EXPECT_EQ(f.txtLabelTop->text(), QStringLiteral("Connection string:"));
        f.txtConnectionStr->setText(QStringLiteral("DSN=Otra"));
        f.rdDP_MySQL->click();
        EXPECT_EQ(f.txtConnectionStr->text(), QString());
        f.txtConnectionStr->setText(
            QStringLiteral("Driver={MariaDB Unicode};Server=127.0.0.1;UID=agenda;PWD=secreta;Database=cal"));
        f.rdDP_SQLServer->click();
        EXPECT_EQ(f.txtConnectionStr->text(), QStringLiteral("DSN=Otra"));
        f.rdDP_MySQL->click();
        // MAPI has no text of its own: the label goes blank but the box stays enabled, and the
        // MySQL text must survive the detour.
        f.rdDP_MAPI->click();
        EXPECT_TRUE(f.txtConnectionStr->isEnabled());
        EXPECT_EQ(f.txtLabelTop->text(), QString());
        f.rdDP_MySQL->click();
        f.btnOK->click();
        EXPECT_FALSE(f.Cancelled);
        EXPECT_EQ(abiertos, 0);
        EXPECT_EQ(f.ProviderType(), 5);
        // The password is used now but not kept.
        EXPECT_EQ(
            f.ConnectionString(),
            QStringLiteral("Provider=Custom;Driver={MariaDB Unicode};Server=127.0.0.1;UID=agenda;PWD=secreta;Database=cal"));
    }
    EXPECT_EQ(guardado(QStringLiteral("SQLServer")).toString(), QStringLiteral("DSN=Otra"));
    EXPECT_EQ(guardado(QStringLiteral("MySQL")).toString(),
              QStringLiteral("Driver={MariaDB Unicode};Server=127.0.0.1;UID=agenda;PWD=;Database=cal"));
    // Memory was not selected at any point, yet OK stores its default text too.
    EXPECT_EQ(guardado(QStringLiteral("Memory")).toString(), QStringLiteral("events.xml"));
    EXPECT_EQ(guardado(QStringLiteral("Active")).toString(), QStringLiteral("5"));
    EXPECT_FALSE(guardado(QStringLiteral("ActivePath")).toString().contains(QStringLiteral("secreta")));
}

TEST_F(ChooserTest, CancelAndTheCloseBoxWriteNothing) {
    {
        frmCalendarDataChooser f(4, &abiertos);
        f.txtConnectionStr->setText(QStringLiteral("DSN=Cambiado"));
        f.btnCancel->click();
        EXPECT_TRUE(f.Cancelled);
    }
    EXPECT_FALSE(guardado(QStringLiteral("SQLServer")).isValid());
    {
        // The close box: not cancelled, the text typed since the last switch is dropped.
        frmCalendarDataChooser f(4, &abiertos);
        f.txtConnectionStr->setText(QStringLiteral("DSN=Cambiado"));
        f.close();
        EXPECT_FALSE(f.Cancelled);
        // ConnectionString() still answers after closing, from the text held before the edit.
        EXPECT_EQ(f.ConnectionString(), QStringLiteral("Provider=Custom;DSN=Calendar_SQLServer"));
    }
    EXPECT_FALSE(guardado(QStringLiteral("SQLServer")).isValid());
    EXPECT_EQ(abiertos, 0);
}

TEST_F(ChooserTest, NoKindChosenAndTheFileKinds) {
    frmCalendarDataChooser f(0, &abiertos);
    for (QRadioButton* b : {f.rdDP_Memory, f.rdDP_Access, f.rdDP_MAPI, f.rdDP_SQLServer, f.rdDP_MySQL})
        EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(f.txtConnectionStr->isEnabled());
    EXPECT_EQ(f.txtConnectionStr->text(), QString());
    EXPECT_EQ(f.ProviderType(), 0);
    EXPECT_EQ(f.ConnectionString(), QString());
    // From here the connection string follows each click at once, without OK.
    f.rdDP_Access->click();
    EXPECT_TRUE(f.ConnectionString().startsWith(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='")));
    EXPECT_TRUE(f.ConnectionString().endsWith(QStringLiteral("/events.mdb';")));
    f.rdDP_Memory->click();
    EXPECT_TRUE(f.ConnectionString().endsWith(QStringLiteral("/events.xml';Encoding=iso-8859-1;")));
    f.rdDP_MAPI->click();
    EXPECT_EQ(f.ConnectionString(), QStringLiteral("Provider=MAPI;"));
    // A second dialog opens while f is still alive, and OK without a kind stores "0" and an empty
    // path.
    frmCalendarDataChooser g(0, &abiertos);
    g.btnOK->click();
    EXPECT_EQ(guardado(QStringLiteral("Active")).toString(), QStringLiteral("0"));
    EXPECT_EQ(guardado(QStringLiteral("ActivePath")).toString(), QString());
}
