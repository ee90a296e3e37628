#pragma once
// "Evento": creates or changes one appointment of the AGENDA page's calendar and links it to an
// account, a maintenance plan and a voucher ([F5] looks each code up). "Ok" hands the event to
// the calendar's data provider; "Cancel" stores nothing. Dates and times are checked first: a text
// that is no date or time, an end before the start, or a reminder that is no duration is refused
// with a message and the window stays open. The reminder is read with the duration rules of the
// reminder lists ("20 minutos" is 20, "1,5 h" is 60: the comma ends the number).
#include "platform/calendarcontrol/CalendarTypes.h"
#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace calendarcontrol {
class CalendarControl;
}

namespace calendar {

class frmEditEvent : public QDialog {
    Q_OBJECT
public:
    // `contadorModales`: the page's count of open calendar dialogs (raised while open; may be null).
    frmEditEvent(calendarcontrol::CalendarControl* calendario, int* contadorModales, QWidget* parent = nullptr);
    ~frmEditEvent() override;

    void NewEvent();
    void ModifyEvent(const calendarcontrol::EventPtr& ModEvent);
    void SetStartEnd(const QDateTime& BeginSelection, const QDateTime& EndSelection, bool AllDay);
    void UpdateControlsFromEvent();
    void DatosCta();
    void DatosMant();
    calendarcontrol::EventPtr Evento() const { return m_evento; }
    bool EsNuevo() const { return m_nuevo; }
    // True once "Ok" stored the event.
    bool Guardado = false;
    // Shows a dialog modally (the recurrence editor, the properties); tests replace it.
    std::function<void(QDialog&)> MostrarModal;

    QLineEdit* txtSubject;
    QLineEdit* txtLocation;
    QComboBox* cmbLabel;
    QLabel* ctrlColor;
    QComboBox* cmbShowTimeAs;
    QCheckBox* chkPrivate;
    QCheckBox* chkMeeting;
    QLabel* lblStartTime;
    QComboBox* cmbStartDate;
    QComboBox* cmbStartTime;
    QLabel* lblEndTime;
    QComboBox* cmbEndDate;
    QComboBox* cmbEndTime;
    QCheckBox* chkAllDayEvent;
    QCheckBox* chkReminder;
    QComboBox* cmbReminder;
    QLabel* lblSchedule;
    QComboBox* cmbSchedule;
    QPlainTextEdit* txtBody;
    QPushButton* btnRecurrence;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
    QPushButton* btnCustomProperties;
    QPushButton* btnMore;
    QGroupBox* frmMarkup;
    QPlainTextEdit* txtMarkupText;
    QGroupBox* FrmRelacionado;
    QLineEdit* TxtMant;
    QLabel* LblDescMant;
    QLineEdit* TxtCli;
    QLabel* LblDesCli;
    QLineEdit* TxtTC;
    QLineEdit* TxtIdComprobante;

public slots:
    void cmdOk_Click();
    void cmdCancel_Click();
    void btnRecurrence_Click();
    void btnCustomProperties_Click();
    void btnMore_Click();
    void chkAllDayEvent_Click();
    void chkReminder_Click();
    void cmbLabel_Click();
    void FillEndTimes();
    // [F5] on a link field.
    void Consulta(QLineEdit* campo);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // True while the reminder box still shows the stored lead time of the event opened.
    bool recordatorioSinTocar() const;
    void Form_Load();
    // Whether the stored event this window changes is gone (deleted meanwhile).
    bool EventoBorrado();
    // The edited event (and its series) made new, to be stored as such.
    void ComoNuevo();
    bool ValidateDates();
    bool UpdateEventFromControls();
    static QDateTime DateFromString(const QString& DatePart, const QString& TimePart);
    static bool IsDateValid(const QString& DatePart);
    void FillStartTimes();
    void muestra(QDialog& d);

    calendarcontrol::CalendarControl* m_cal;
    int* m_contador;
    calendarcontrol::EventPtr m_evento;
    bool m_nuevo = false;
    bool m_cargado = false;
    // The reminder text shown for the stored lead time: left as it is, the stored minutes stay.
    QString m_recordatorioMostrado;
};

} // namespace calendar
