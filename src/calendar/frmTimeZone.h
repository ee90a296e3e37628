#pragma once
// "Zona horaria": the label of the day view's own time scale, and whether a second scale is shown,
// with which label, for which zone and with or without daylight time. The own zone is shown but
// not changed here. The zones are the control's catalogue (the system's zone database); OK passes
// a copy of the chosen zone to the control (with both biases 0 when daylight time is unticked),
// so the catalogue itself never changes. Nothing is stored.
#include "platform/calendarcontrol/TimeZones.h"
#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace calendarcontrol {
class CalendarControl;
}

namespace calendar {

class frmTimeZone : public QDialog {
    Q_OBJECT
public:
    // `contadorModales`: the page's count of open calendar dialogs (may be null).
    frmTimeZone(calendarcontrol::CalendarControl* calendario, int* contadorModales, QWidget* parent = nullptr);
    ~frmTimeZone() override;

    calendarcontrol::CalendarControl* CalendarControl() const { return m_cal; }
    static bool HasDaylightDates(const calendarcontrol::TimeZoneInfo& zona);
    static bool HasDaylightBias(const calendarcontrol::TimeZoneInfo& zona);
    // The position chosen when no listed zone equals the additional one: half the count,
    // rounded half to even.
    static int PosicionPorDefecto(int cantidad);

    QLineEdit* txtLabel;
    QComboBox* cmbTimeZone;
    QCheckBox* chkAutoAdjustDaylight1;
    QCheckBox* chkShowAdditionalTimeZone;
    QLineEdit* txtLabel2;
    QComboBox* cmbTimeZone2;
    QCheckBox* chkAutoAdjustDaylight2;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

public slots:
    void cmdOk_Click();
    void cmdCancel_Click();
    void chkShowAdditionalTimeZone_Click();
    void cmbTimeZone2_Click();

private:
    calendarcontrol::CalendarControl* m_cal;
    int* m_contador;
    QList<calendarcontrol::TimeZoneInfo> m_zonas; // the catalogue as it was at opening
};

} // namespace calendar
