#pragma once
// "Propiedades Personalizadas": the custom properties of an event, one name and value per row.
// Every property of the event is listed (as many rows as it has, plus five empty ones for new
// names); "Ok" replaces the event's set with the rows whose trimmed name is not empty, in order,
// a later row of the same name overwriting an earlier one; "Cancel" leaves the event unchanged.
#include "platform/calendarcontrol/CalendarTypes.h"
#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QGridLayout;

namespace calendar {

class frmCustomEventProperties : public QDialog {
    Q_OBJECT
public:
    // `contadorModales`: the page's count of open calendar dialogs (may be null).
    explicit frmCustomEventProperties(int* contadorModales, QWidget* parent = nullptr);
    ~frmCustomEventProperties() override;

    void SetEvent(const calendarcontrol::EventPtr& ModEvent);

    QList<QLineEdit*> editPropName;
    QList<QLineEdit*> editPropValue;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

public slots:
    void cmdOk_Click();
    void cmdCancel_Click();

private:
    void agregaFila();
    calendarcontrol::EventPtr m_evento;
    int* m_contador;
    QGridLayout* m_filas;
};

} // namespace calendar
