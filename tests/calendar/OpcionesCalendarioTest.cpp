// The calendar's option dialogs on the demo company: the view settings (each setting reaches the
// control, nothing is stored, restore, bad times), the time zone dialog (the second time scale
// and its offset, the zone catalogue left alone) and the advanced options.
#include "DemoAgenda.h"
#include "calendar/frmAdvancedOptions.h"
#include "calendar/frmSettings.h"
#include "calendar/frmTimeZone.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <gtest/gtest.h>

using namespace calendartest;
using calendar::frmSettings;
using calendar::frmTimeZone;
using calendarcontrol::DisplayFlags;
using calendarcontrol::TimeZoneInfo;

class OpcionesCalendarioTest : public DemoAgendaFixture {
protected:
    // Adds up the rows of both settings tables, so a row inserted in either one changes the total.
    qint64 filasGuardadas() {
        return valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")).toLongLong() +
               valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIG_FORM")).toLongLong();
    }
};

TEST_F(OpcionesCalendarioTest, EachViewSettingReachesTheControlAndNothingIsStored) {
    calendarcontrol::CalendarOptions& o = calendario->options();
    // Starts from no flags, so the final value comes from the boxes ticked below and nothing else.
    o.displayFlags.setValue(0);
    calendario->setViewType(calendarcontrol::WorkWeekView);
    const qint64 antes = filasGuardadas();
    {
        // The dialog lives in its own block because the page counts it as open from its
        // construction until it is destroyed.
        frmSettings f(*pagina);
        EXPECT_EQ(pagina->ModalFormsRunningCounter, 1);
        // What the control holds now: Monday to Friday, Monday first, 30 minutes, 6 weeks.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(f.chkWorkDay[i]->isChecked(), i >= 1 && i <= 5) << i;
        EXPECT_EQ(f.cmbFirstDayOfWeek->currentText(), QStringLiteral("Monday"));
        EXPECT_EQ(f.cmbTimeScale->currentText(), QStringLiteral("30 minutes"));
        EXPECT_EQ(f.cmbWeeksCount->currentText(), QStringLiteral("6"));
        EXPECT_EQ(f.cmbStartTime->currentText(), QStringLiteral("08:00"));
        // An end box whose start box is unticked shows unticked and disabled.
        EXPECT_FALSE(f.chkMVShowEndTimeAlways->isEnabled());

        // The boxes run from Sunday at 0 to Saturday at 6.
        f.chkWorkDay[1]->setChecked(false); // no Monday
        f.chkWorkDay[6]->setChecked(true); // Saturday
        f.cmbFirstDayOfWeek->setCurrentIndex(0); // Sunday
        f.cmbTimeScale->setCurrentIndex(3); // 15 minutes
        f.cmbWeeksCount->setCurrentIndex(2); // 4 weeks
        // Typed without the leading zero; it must still be read as 08:30.
        f.cmbStartTime->setEditText(QStringLiteral("8:30"));
        f.cmbEndTime->setEditText(QStringLiteral("17:45"));
        f.chkShowEndTimeWeek->setChecked(false);
        f.chkShowTimeAsClockMonth->setChecked(true);
        f.chkComperssWeekendDays->setChecked(false);
        // click() emits clicked as a user's press does, whereas setChecked() emits just toggled.
        f.chkWVShowStartTimeAlways->click();
        EXPECT_TRUE(f.chkWVShowEndTimeAlways->isEnabled());
        f.chkWVShowEndTimeAlways->setChecked(true);
        f.chkMVShowStartTimeAlways->click();
        f.chkMVShowStartTimeAlways->click(); // unticked again: its end box is off
        EXPECT_FALSE(f.chkMVShowEndTimeAlways->isEnabled());
        f.txtOthAddNew->setText(QStringLiteral("Nueva cita"));
        captura(&f, QStringLiteral("opciones-ver-formato"));
        // The dialog is not run modally, so the button is pressed directly and the outcome read
        // from result().
        f.cmdOk->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_EQ(pagina->ModalFormsRunningCounter, 0);
    // One bit per day with Sunday as 1: Tuesday 4, Wednesday 8, Thursday 16, Friday 32 and
    // Saturday 64, 124 in all.
    EXPECT_EQ(o.workWeekMask, 4 + 8 + 16 + 32 + 64);
    // Sunday is position 0 in the list but day 1 in the options.
    EXPECT_EQ(o.firstDayOfTheWeek, 1);
    EXPECT_EQ(calendario->timeScale(), 15);
    EXPECT_EQ(calendario->monthWeeksCount(), 4);
    EXPECT_EQ(o.workDayStartTime, QTime(8, 30));
    EXPECT_EQ(o.workDayEndTime, QTime(17, 45));
    EXPECT_FALSE(o.weekViewShowEndTime);
    EXPECT_TRUE(o.monthViewShowTimeAsClock);
    EXPECT_FALSE(o.monthViewCompressWeekendDays);
    // The month view adds no flag: its start box was clicked twice and ended unticked, which
    // turned its end box off too.
    EXPECT_EQ(o.displayFlags.value(), DisplayFlags::WeekViewStartTimeAlways | DisplayFlags::WeekViewEndTimeAlways);
    EXPECT_EQ(o.addNewTooltipText, QStringLiteral("Nueva cita"));
    // The work week is laid out again with the new days: Tuesday to Saturday of the demo's week.
    const QList<QDate> dias = calendario->activeView().days();
    ASSERT_EQ(dias.size(), 5);
    EXPECT_EQ(dias.first(), QDate(2026, 3, 3));
    EXPECT_EQ(dias.last(), QDate(2026, 3, 7));
    // The day view's slots follow the scale.
    calendario->setViewType(calendarcontrol::DayView);
    EXPECT_EQ(calendario->dayLayout().slotMinutes, 15);
    calendario->setViewType(calendarcontrol::MonthView);
    // Four weeks of seven days, from the weeks chosen in the dialog.
    EXPECT_EQ(calendario->activeView().dayCount(), 28);
    captura(ventana.get(), QStringLiteral("opciones-mes-4-semanas"));
    // The settings reached the control without adding a row to the settings tables.
    EXPECT_EQ(filasGuardadas(), antes);
}

TEST_F(OpcionesCalendarioTest, RestoreClearsEveryFlagAtOnceWhateverFollows) {
    calendarcontrol::CalendarOptions& o = calendario->options();
    // The month view's end flag is set while its start box will show unticked, a state the dialog
    // does not carry through an OK.
    const int inicio = 64 | 128 | 256 | DisplayFlags::WeekViewStartTimeAlways | DisplayFlags::MonthViewEndTimeAlways;
    // Restore then Cancel: the whole set stays cleared, nothing else changes.
    o.displayFlags.setValue(inicio);
    {
        frmSettings f(*pagina);
        f.cmbTimeScale->setCurrentIndex(5);
        // Restore writes to the control at once and does not wait for OK, unlike the time scale
        // picked just before. That is why Cancel drops the scale but cannot bring the flags back.
        f.Option1->click();
        EXPECT_EQ(o.displayFlags.value(), 0);
        f.cmdCancel->click();
    }
    EXPECT_EQ(o.displayFlags.value(), 0);
    EXPECT_EQ(calendario->timeScale(), 30);
    // Restore then OK: the flags of the boxes still ticked come back (the week start box only; the
    // month end box showed unticked, its start box being off).
    o.displayFlags.setValue(inicio);
    {
        frmSettings f(*pagina);
        EXPECT_TRUE(f.chkWVShowStartTimeAlways->isChecked());
        EXPECT_FALSE(f.chkMVShowEndTimeAlways->isChecked());
        // Restore clears the flags but leaves the boxes as they are, so the OK that follows builds
        // the flags again from the boxes.
        f.Option1->click();
        f.cmdOk->click();
    }
    // Of the whole starting set, just the flag whose box was still ticked returns.
    EXPECT_EQ(o.displayFlags.value(), DisplayFlags::WeekViewStartTimeAlways);
}

TEST_F(OpcionesCalendarioTest, ABadTimeIsRefusedAndTheDialogStaysOpen) {
    calendarcontrol::CalendarOptions& o = calendario->options();
    // A time out of range, a word and an empty text. The word has a non-ASCII letter, hence
    // fromUtf8 below.
    for (const char* malo : {"25:99", "mañana", ""}) {
        SCOPED_TRACE(malo);
        // Messages from the previous round are dropped, so that exactly one question can be
        // expected.
        dlg->clear();
        frmSettings f(*pagina);
        // Two valid changes go with the bad time, to show that the times are checked before
        // anything is applied. Sunday would add 1 to the mask, which stays at 62 (2 + 4 + 8 + 16 +
        // 32, Monday to Friday).
        f.chkWorkDay[0]->setChecked(true);
        f.cmbTimeScale->setCurrentIndex(0);
        f.cmbEndTime->setEditText(QString::fromUtf8(malo));
        f.cmdOk->click();
        EXPECT_NE(f.result(), QDialog::Accepted);
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_TRUE(dlg->questions().first().prompt.contains(QStringLiteral("hora de fin")))
            << dlg->questions().first().prompt.toStdString();
        // Nothing was applied.
        EXPECT_EQ(o.workWeekMask, 62);
        EXPECT_EQ(calendario->timeScale(), 30);
        // Corrected, OK goes through.
        f.cmbEndTime->setEditText(QStringLiteral("18:00"));
        f.cmdOk->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(o.workDayEndTime, QTime(18, 0));
        // The corrected OK also applied the Sunday and the time scale, so both are put back for
        // the next round. The end time may stay at 18:00, since each round types over it.
        o.workWeekMask = 62;
        calendario->setTimeScale(30);
    }
}

TEST_F(OpcionesCalendarioTest, TooltipModeGoesThroughThePage) {
    {
        frmSettings f(*pagina);
        EXPECT_EQ(f.cmbToolTipsMode->currentText(), QStringLiteral("Standard"));
        // The position in the list is the mode's number: the third entry, 2, is Disabled.
        f.cmbToolTipsMode->setCurrentIndex(2);
        f.cmdOk->click();
    }
    EXPECT_EQ(pagina->ToolTips_Mode(), 2);
    EXPECT_FALSE(calendario->toolTipsEnabled());
    // A second dialog reads the mode back from the page, which kept it after the first was gone.
    frmSettings f(*pagina);
    EXPECT_EQ(f.cmbToolTipsMode->currentText(), QStringLiteral("Disabled"));
    // A mode typed over selects nothing and keeps the page's.
    f.cmbToolTipsMode->setEditText(QStringLiteral("Otro"));
    // OK is still accepted with a text that is not in the list.
    f.cmdOk->click();
    EXPECT_EQ(pagina->ToolTips_Mode(), 2);
}

// ---------------------------------------------------------------- time zone

TEST(ZonaHoraria, DefaultPositionIsHalfTheCountRoundedToEven) {
    // Exact halves go to the even neighbour: 75 gives 37.5 and so 38, 73 gives 36.5 and so 36, 1
    // gives 0.5 and so 0. Plain integer division would give 37 for 75, and rounding halves up
    // would give 37 for 73.
    const std::pair<int, int> casos[] = {{75, 38}, {73, 36}, {74, 37}, {1, 0}, {0, 0}, {3, 2}};
    for (auto [n, pos] : casos) EXPECT_EQ(frmTimeZone::PosicionPorDefecto(n), pos) << n;
}

TEST_F(OpcionesCalendarioTest, AnAdditionalZoneShowsASecondScaleWithItsOffset) {
    calendarcontrol::CalendarOptions& o = calendario->options();
    // A fixed zone, so that the offsets below do not depend on the machine that runs the test.
    o.currentTimeZone = TimeZoneInfo::fromId("America/Argentina/Buenos_Aires", 2026);
    calendario->setViewType(calendarcontrol::DayView);
    int abiertos = 0;
    {
        // The dialog adds one to the caller's counter while it exists and takes it off when
        // destroyed, as the check after the block shows.
        frmTimeZone f(calendario, &abiertos);
        EXPECT_EQ(abiertos, 1);
        // Buenos Aires has no daylight time: the own daylight box is hidden.
        EXPECT_TRUE(f.chkAutoAdjustDaylight1->isHidden());
        // The local zone is shown but cannot be changed here; the second list opens up once its
        // box is ticked.
        EXPECT_FALSE(f.cmbTimeZone->isEnabled());
        EXPECT_FALSE(f.cmbTimeZone2->isEnabled());
        // No additional zone has been chosen yet, so the list stands at its default position.
        EXPECT_EQ(f.cmbTimeZone2->currentIndex(), frmTimeZone::PosicionPorDefecto(f.cmbTimeZone2->count()));
        f.txtLabel->setText(QStringLiteral("Buenos Aires"));
        f.chkShowAdditionalTimeZone->click();
        EXPECT_TRUE(f.cmbTimeZone2->isEnabled());
        EXPECT_TRUE(f.txtLabel2->isEnabled());
        // The texts of the list end with the zone's id. findText answers -1 when there is no
        // match, which the next line stops on before it is used as a position.
        const int tokio = f.cmbTimeZone2->findText(QStringLiteral("Asia/Tokyo"), Qt::MatchEndsWith);
        ASSERT_GE(tokio, 0);
        f.cmbTimeZone2->setCurrentIndex(tokio);
        // Changing the index from code does not emit activated, the signal of a user's choice, so
        // the handler is called directly.
        f.cmbTimeZone2_Click();
        EXPECT_FALSE(f.chkAutoAdjustDaylight2->isEnabled()); // no daylight time in Tokyo
        f.txtLabel2->setText(QStringLiteral("Tokio"));
        captura(&f, QStringLiteral("zona-horaria-dialogo"));
        f.cmdOk->click();
    }
    EXPECT_EQ(abiertos, 0);
    ASSERT_TRUE(o.additionalTimeZone.has_value());
    EXPECT_EQ(o.additionalTimeZone->id(), QByteArray("Asia/Tokyo"));
    EXPECT_TRUE(o.timeScale2Visible);
    EXPECT_EQ(o.timeScaleLabel, QStringLiteral("Buenos Aires"));
    EXPECT_EQ(o.timeScale2Label, QStringLiteral("Tokio"));
    EXPECT_FALSE(calendario->dayLayout().timeScale2.isNull());
    // Tokyo is at UTC+9 and Buenos Aires at UTC-3, so the second scale runs 12 hours, or 720
    // minutes, ahead.
    EXPECT_EQ(calendario->timeScale2Offset(hoy()), 12 * 60);
    calendario->scrollDayViewTo(QTime(8, 0));
    captura(ventana.get(), QStringLiteral("zona-horaria-tokio"));

    // Reopened, the chosen zone is selected; Cancel leaves everything as it was.
    {
        frmTimeZone f(calendario, &abiertos);
        EXPECT_TRUE(f.cmbTimeZone2->currentText().endsWith(QStringLiteral("Asia/Tokyo")));
        EXPECT_TRUE(f.chkShowAdditionalTimeZone->isChecked());
        // The untick disables the list inside the dialog straight away, but the options are not
        // touched until OK.
        f.chkShowAdditionalTimeZone->click();
        EXPECT_FALSE(f.cmbTimeZone2->isEnabled());
        f.cmdCancel->click();
    }
    EXPECT_TRUE(o.timeScale2Visible);
    EXPECT_EQ(o.additionalTimeZone->id(), QByteArray("Asia/Tokyo"));
}

TEST_F(OpcionesCalendarioTest, DaylightUntickedPassesACopyAndLeavesTheCatalogue) {
    calendarcontrol::CalendarOptions& o = calendario->options();
    o.currentTimeZone = TimeZoneInfo::fromId("America/Argentina/Buenos_Aires", 2026);
    // A reference to the control's own list, so a change made to it by the dialog would be seen
    // through it.
    const QList<TimeZoneInfo>& catalogo = o.timeZones();
    int madrid = -1;
    for (int i = 0; i < catalogo.size(); ++i)
        if (catalogo[i].id() == "Europe/Madrid") madrid = i;
    ASSERT_GE(madrid, 0);
    // The number itself is kept, to compare with the catalogue after the dialog has closed.
    const int sesgo = catalogo[madrid].daylightBias();
    ASSERT_EQ(sesgo, -60);
    {
        // The counter is optional: with a null pointer the dialog opens without counting itself.
        frmTimeZone f(calendario, nullptr);
        f.chkShowAdditionalTimeZone->click();
        // The list shows the zones in the catalogue's order, so the position found above serves
        // for both.
        f.cmbTimeZone2->setCurrentIndex(madrid);
        f.cmbTimeZone2_Click();
        EXPECT_TRUE(f.chkAutoAdjustDaylight2->isEnabled());
        EXPECT_TRUE(f.chkAutoAdjustDaylight2->isChecked());
        f.chkAutoAdjustDaylight2->setChecked(false);
        f.cmdOk->click();
    }
    ASSERT_TRUE(o.additionalTimeZone.has_value());
    // With the daylight box unticked, the zone handed to the options has both adjustments at zero,
    // while the catalogue entry keeps its -60.
    EXPECT_EQ(o.additionalTimeZone->daylightBias(), 0);
    EXPECT_EQ(o.additionalTimeZone->standardBias(), 0);
    EXPECT_EQ(o.timeZones()[madrid].daylightBias(), sesgo);
    // In July the second scale stays on Madrid's standard time: 4 hours ahead, not 5.
    EXPECT_EQ(calendario->timeScale2Offset(QDate(2026, 7, 1)), 4 * 60);
    {
        // With daylight time, 5 in July.
        frmTimeZone f(calendario, nullptr);
        // The stored copy is still recognised as Madrid, although its adjustments differ from
        // those of the catalogue entry.
        EXPECT_EQ(f.cmbTimeZone2->currentIndex(), madrid);
        f.chkAutoAdjustDaylight2->setChecked(true);
        f.cmdOk->click();
    }
    // Madrid is at UTC+2 in July once daylight time counts again.
    EXPECT_EQ(calendario->timeScale2Offset(QDate(2026, 7, 1)), 5 * 60);
}

TEST_F(OpcionesCalendarioTest, ATimeZoneConfirmedFromTheSettingsStaysWhenTheyAreCancelled) {
    // Stands in for the page's modal run, so the nested dialog is filled and confirmed without
    // waiting for a user. The cast to a reference throws if any other dialog arrives.
    pagina->MostrarModal = [](QDialog& d) {
        auto& z = dynamic_cast<frmTimeZone&>(d);
        z.txtLabel->setText(QStringLiteral("Local"));
        z.cmdOk->click();
    };
    frmSettings f(*pagina);
    f.cmdTimeZone->click();
    // The time zone dialog has already closed and given back its count; the settings dialog is the
    // one still open.
    EXPECT_EQ(pagina->ModalFormsRunningCounter, 1);
    f.cmdCancel->click();
    // The zone dialog's own OK wrote the label to the control, so cancelling the settings around
    // it does not undo it.
    EXPECT_EQ(calendario->options().timeScaleLabel, QStringLiteral("Local"));
}

// ---------------------------------------------------------------- advanced options

TEST_F(OpcionesCalendarioTest, AdvancedOptionsCurrentTimeMarkAndFlags) {
    using calendar::frmAdvancedOptions;
    calendarcontrol::CalendarOptions& o = calendario->options();
    // A mark stored before opening, what the dialog shows for it, and the value written by an OK
    // with nothing touched.
    struct Caso {
        int marca;
        const char* elegido;
        bool print, printHabilitado;
        int escrito;
    };
    // As the rows show, 1 stands for today, 2 for always and 4 is added for Print: 5 is today with
    // Print, 6 always with Print. In 3 both choices are set; Always wins and OK writes back 2.
    // With 0 there is nothing to print, so Print is disabled.
    const Caso casos[] = {{5, "today", true, true, 5},
                          {3, "always", false, true, 2},
                          {0, "none", false, false, 0},
                          {6, "always", true, true, 6}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.marca);
        // Set before the dialog is made, because the boxes are filled while it is constructed.
        o.currentTimeMark = c.marca;
        frmAdvancedOptions f(*pagina);
        const QString elegido = f.optTimeMarkNone->isChecked()       ? "none"
                                : f.optTimeMarkForToday->isChecked() ? "today"
                                                                     : "always";
        EXPECT_EQ(elegido, QString::fromLatin1(c.elegido));
        EXPECT_EQ(f.chkTimeMarkPrint->isChecked(), c.print);
        EXPECT_EQ(f.chkTimeMarkPrint->isEnabled(), c.printHabilitado);
        f.btnOK->click();
        EXPECT_EQ(o.currentTimeMark, c.escrito);
    }
    // None with Print ticked writes 0; choosing Always enables Print.
    o.currentTimeMark = 0;
    {
        frmAdvancedOptions f(*pagina);
        // Moving away from None is what makes Print available, so this comes before ticking it.
        f.optTimeMarkAlways->setChecked(true);
        EXPECT_TRUE(f.chkTimeMarkPrint->isEnabled());
        f.chkTimeMarkPrint->setChecked(true);
        f.optTimeMarkNone->setChecked(true);
        f.chkScrollingH_DayView->setChecked(false);
        f.chkDisableDragging_ForRecurrenceEvents->setChecked(true);
        f.chkEnableReminders->setChecked(false);
        f.btnOK->click();
    }
    EXPECT_EQ(o.currentTimeMark, 0);
    // The scrolling choice is kept by the page and also passed to the control, so both are
    // checked.
    EXPECT_FALSE(pagina->EnableScrollH_DayView);
    EXPECT_FALSE(calendario->dayViewHScroll());
    EXPECT_TRUE(pagina->DisableDragging_ForRecurrenceEvents);
    EXPECT_FALSE(calendario->remindersEnabled());
    // Cancel after changes leaves the control and the page as they were.
    {
        frmAdvancedOptions f(*pagina);
        // A new dialog shows what the last OK left, so ticking the box here is a real change for
        // Cancel to drop.
        EXPECT_FALSE(f.chkScrollingH_DayView->isChecked());
        f.chkScrollingH_DayView->setChecked(true);
        // Inverted from the current value, so the box differs from the control whatever that value
        // is.
        f.chkEditSubject_ByMouseClick->setChecked(!o.editSubjectByMouseClick);
        f.btnCancel->click();
    }
    EXPECT_FALSE(pagina->EnableScrollH_DayView);
    EXPECT_FALSE(o.editSubjectByMouseClick);
    // Each dialog of this test has been destroyed by now, whether it ended with OK or Cancel, so
    // none is counted as open.
    EXPECT_EQ(pagina->ModalFormsRunningCounter, 0);
}
