// The date-range control: named periods from the server's date, explicit dates, the checks of
// typed dates on Enter and on leaving a box, and the background colour.
#include "ui/FhOcx.h"

#include "base/Clock.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "schema/Fixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace {

// The control reads "today" from the company database's server (the embedded engine's GETDATE()
// answers the server clock); the workstation's clock is set to another day so that it cannot
// pass for it.
class FhOcxTest : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        data::resetBasesDeDatos();
        data::gBaseDatos().gCnn = std::make_shared<ado::Connection>();
        data::gBaseDatos().gCnn->Open(dbs.companyConnectionString());
        base::Clock::setWorkstationNow(QDateTime(QDate(2031, 7, 4), QTime(8, 0)));
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        ScriptedDialogsFixture::TearDown();
    }
    void hoy(int a, int m, int d) { base::Clock::setServerNow(QDateTime(QDate(a, m, d), QTime(11, 0))); }
    static void enter(QWidget* w) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void sale(QWidget* w) {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }
    static void teclea(QWidget* w, const QString& s) {
        for (QChar c : s) {
            QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &e);
        }
    }
    schema::TestDatabases dbs;
};

TEST_F(FhOcxTest, NamedPeriodsFromTheServersDate) {
    struct Caso {
        QDate hoy;
        const char* periodo;
        const char* desde;
        const char* hasta;
    } casos[] = {
        // Wednesday 10 December 2025.
        {QDate(2025, 12, 10), "Fecha", "10/12/2025", "10/12/2025"},
        {QDate(2025, 12, 10), "Semana Actual", "07/12/2025", "13/12/2025"},
        {QDate(2025, 12, 10), "Semana Proxima", "14/12/2025", "20/12/2025"},
        {QDate(2025, 12, 10), "Semana Pasada", "30/11/2025", "06/12/2025"},
        {QDate(2025, 12, 10), "Mes Actual", "01/12/2025", "31/12/2025"},
        {QDate(2025, 12, 10), "Mes Pasado", "01/11/2025", "30/11/2025"},
        {QDate(2025, 12, 10), "Año Actual", "01/01/2025", "31/12/2025"},
        {QDate(2025, 12, 10), "Año pasado", "01/01/2024", "31/12/2024"},
        {QDate(2025, 12, 10), "AÑO PASADO", "01/01/2024", "31/12/2024"},
        {QDate(2025, 12, 10), "Todo", "01/01/1980", "31/12/2220"},
        // A Sunday: the week starts that day; last week ends the day before.
        {QDate(2025, 12, 14), "Semana Actual", "14/12/2025", "20/12/2025"},
        {QDate(2025, 12, 14), "Semana Pasada", "07/12/2025", "13/12/2025"},
        // Leap years and January.
        {QDate(2024, 3, 15), "Mes Pasado", "01/02/2024", "29/02/2024"},
        {QDate(2025, 3, 31), "Mes Pasado", "01/02/2025", "28/02/2025"},
        {QDate(2025, 1, 20), "Mes Pasado", "01/12/2024", "31/12/2024"},
    };
    for (const Caso& c : casos) {
        const auto r = ui::RangoDePeriodo(QString::fromUtf8(c.periodo), c.hoy);
        ASSERT_TRUE(r.has_value()) << c.periodo;
        EXPECT_EQ(r->first, c.desde) << c.periodo << " " << c.hoy.toString().toStdString();
        EXPECT_EQ(r->second, c.hasta) << c.periodo << " " << c.hoy.toString().toStdString();
    }
    EXPECT_FALSE(ui::RangoDePeriodo("Quincena", QDate(2025, 12, 10)).has_value());

    // The control takes "today" from the database server, not from the workstation.
    hoy(2025, 12, 10);
    ui::FhOcx f;
    EXPECT_EQ(f.PeriodoSeleccionado, "Fecha");
    EXPECT_TRUE(f.Fh_Desde.isEmpty());
    EXPECT_TRUE(f.Fh_Hasta.isEmpty());
    EXPECT_EQ(f.CmbComboFH()->count(), 9);
    f.setComboText("semana actual");
    EXPECT_EQ(f.Fh_Desde, "07/12/2025");
    EXPECT_EQ(f.Fh_Hasta, "13/12/2025");
    EXPECT_EQ(f.txtFechas(0)->text(), "07/12/2025");
    EXPECT_EQ(f.PeriodoSeleccionado, "Semana Actual");
    EXPECT_EQ(f.FechaDesde(), QDate(2025, 12, 7));
}

TEST_F(FhOcxTest, LoadingAPeriodWithExplicitDates) {
    hoy(2025, 12, 10);
    ui::FhOcx f;
    f.CargarPeriodo("Semana Actual", "", "");
    EXPECT_EQ(f.Fh_Desde, "07/12/2025");
    EXPECT_EQ(f.Fh_Hasta, "13/12/2025");
    f.CargarPeriodo("Fecha", "01/03/2025", "31/03/2025");
    EXPECT_EQ(f.Fh_Desde, "01/03/2025");
    EXPECT_EQ(f.Fh_Hasta, "31/03/2025");
    EXPECT_EQ(f.txtFechas(1)->text(), "31/03/2025");
    EXPECT_EQ(f.PeriodoSeleccionado, "Fecha");
    // Invalid explicit dates are ignored; an unknown period raises before any date is applied.
    f.CargarPeriodo("Mes Actual", "31/02/2025", "x");
    EXPECT_EQ(f.Fh_Desde, "01/12/2025");
    EXPECT_EQ(f.Fh_Hasta, "31/12/2025");
    EXPECT_THROW(f.CargarPeriodo("Quincena", "01/01/2025", "02/01/2025"), base::VbError);
    EXPECT_EQ(f.Fh_Desde, "01/12/2025");

    EXPECT_EQ(f.fDiaSem(QDate(2025, 12, 10)), "4");
    EXPECT_EQ(f.fDiaSem(QStringLiteral("14/12/2025")), "1");
    EXPECT_EQ(f.fDiaSem(QStringLiteral("no")), "");
    EXPECT_EQ(f.fUltimoDiaDelMes("2", "2024"), 29);
    EXPECT_EQ(f.fUltimoDiaDelMes("12", "2025"), 31);
}

TEST_F(FhOcxTest, TypedDatesAreCheckedOnEnterAndOnLeaving) {
    hoy(2025, 12, 10);
    ui::FhOcx f;
    f.CargarPeriodo("Mes Actual", "", "");
    QLineEdit* desde = f.txtFechas(0);
    QLineEdit* hasta = f.txtFechas(1);

    // The key filter of date boxes: letters are dropped, "-" becomes "/".
    desde->clear();
    teclea(desde, "05-1x2/2025");
    EXPECT_EQ(desde->text(), "05/12/2025");

    struct Caso {
        QLineEdit* caja;
        const char* texto;
        const char* mensaje; // nullptr: accepted
    } casos[] = {
        {desde, "", "Debe ingresar una fecha!!!"},
        {desde, "31/02/2025", "Debe ingresar un formato de fecha válido!!!"},
        {hasta, "01/12/2025", nullptr}, // from 05/12 is not yet stored: the box's own text counts
        {desde, "05/12/2025", nullptr},
        {hasta, "04/12/2025", "La fecha hasta no puede ser menor a la fecha desde"},
        {hasta, "05/12/2025", nullptr}, // equal dates pass
    };
    for (const Caso& c : casos) {
        dlg->clear();
        c.caja->setText(QString::fromUtf8(c.texto));
        enter(c.caja);
        if (c.mensaje) {
            ASSERT_EQ(dlg->questions().size(), 1) << c.texto;
            EXPECT_EQ(dlg->questions()[0].prompt, QString::fromUtf8(c.mensaje));
            EXPECT_EQ(dlg->questions()[0].title, "Aviso al Operador");
            EXPECT_EQ(c.caja->text(), QString::fromUtf8(c.texto)); // the text stays
        } else {
            EXPECT_TRUE(dlg->questions().isEmpty()) << c.texto;
        }
    }
    EXPECT_EQ(f.Fh_Desde, "05/12/2025");
    EXPECT_EQ(f.Fh_Hasta, "05/12/2025");

    // Leaving a box stores a valid date; an invalid one is reported and the box goes back.
    dlg->clear();
    desde->setText("03/12/2025");
    sale(desde);
    EXPECT_EQ(f.Fh_Desde, "03/12/2025");
    desde->setText("99/99/9999");
    sale(desde);
    EXPECT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(f.Fh_Desde, "03/12/2025");
    EXPECT_EQ(desde->text(), "03/12/2025");
    EXPECT_EQ(f.FechaDesde(), QDate(2025, 12, 3));
}

TEST_F(FhOcxTest, BackgroundColour) {
    ui::FhOcx f;
    qint32 amarillo = 0xC0FFFF; // &HC0FFFF, light yellow (blue-green-red)
    f.DefineColorFondo(amarillo);
    EXPECT_EQ(f.PicFondo()->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xC0));
    qint32 cero = 0;
    f.DefineColorFondo(cero);
    EXPECT_EQ(quint32(cero), 0x8000000Fu);
}

} // namespace
