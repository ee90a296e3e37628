#pragma once
// "Calendar Resources Manager": the data providers (connection texts, each with its schedules) and
// the resources the calendar shows side by side (each a name, a provider and the schedules it
// shows). The dialog edits a copy of the page's resource manager and hands it back only on OK;
// Cancel and the close box keep nothing. The opener then saves the setup and applies it.
#include "platform/calendarcontrol/ResourcesManager.h"
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace calendar {

class frmResourcesManager : public QDialog {
    Q_OBJECT
public:
    // `recursos`: the page's manager (changed only by OK); `contadorModales` is handed to the
    // data-provider chooser.
    frmResourcesManager(calendarcontrol::ResourcesManager& recursos, int* contadorModales, QWidget* parent = nullptr);

    // The manager the dialog edits (a copy of the page's until OK).
    calendarcontrol::ResourcesManager& ResourceManager() { return m_copia; }
    calendarcontrol::ResourceDescription* GetSelRCDesc() const;
    QString CalcAutoRCName() const;
    bool Cancelled = true;

    // Asks for a data provider's connection text; false when the user cancels. By default the
    // data-provider chooser, shown modally over this dialog.
    std::function<bool(QString& conexion)> ElegirProveedor;

    QListWidget* lstDataProviders;
    QPushButton* btnDPAdd;
    QPushButton* btnDPRemove;
    QPushButton* btnDPChange;
    QListWidget* lstResources;
    QPushButton* btnResAdd;
    QPushButton* btnResRemove;
    QLineEdit* txtResourceName;
    QCheckBox* chkNameAuto;
    QComboBox* cmbResDP;
    QListWidget* lstSchedules;
    QCheckBox* chkSchedulesShowAll;
    QLineEdit* txtScheduleName;
    QPushButton* btnScheduleAdd;
    QPushButton* btnScheduleChange;
    QPushButton* btnScheduleRemove;
    QPushButton* btnOK;
    QPushButton* btnCancel;

public slots:
    void btnDPAdd_Click();
    void btnDPRemove_Click();
    void btnResAdd_Click();
    void btnResRemove_Click();
    void lstResources_Click();
    void txtResourceName_Change();
    void chkNameAuto_Click();
    void cmbResDP_Click();
    void chkSchedulesShowAll_Click();
    void lstSchedules_Click();
    void btnScheduleAdd_Click();
    void btnScheduleChange_Click();
    void btnScheduleRemove_Click();
    void btnOK_Click();
    void btnCancel_Click();

protected:
    void reject() override;

private:
    void FillDataProviders();
    void FillResDPCombo();
    void FillSchedules();
    void FillResources();
    void ShowSelResource();
    void UpdateAutoName();
    void ApplyNameAuto();
    void EnableResProps(bool enabled);
    void EnableSchedules(bool enabled);
    void RefreshSchedules();
    void StoreScheduleIds();
    calendarcontrol::CalendarResource* recursoSel() const;
    static bool valido(const QListWidget* l);

    calendarcontrol::ResourcesManager& m_original;
    calendarcontrol::ResourcesManager m_copia;
    int* m_contador;
    bool m_guard = false;
    int m_autoRecordado = -1;
};

} // namespace calendar
