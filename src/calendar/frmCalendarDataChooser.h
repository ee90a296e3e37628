#pragma once
// "Select data provider and data file": the user picks one of five kinds of calendar data provider
// and enters the file name or connection text it needs. Memory (an XML file), Access (a database
// file) and MAPI are served by the calendar control's own stores ("Built-in"); SQL Server and
// MySQL by the program's providers ("Custom"). Each kind keeps its own text, remembered per user
// under the section "Provider" of the calendar settings (keys "Memory", "Access", "MAPI",
// "SQLServer", "MySQL", and "Active"/"ActivePath" for the last choice). A password written in a
// connection text is used for this choice but not stored.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSettings;

namespace calendar {

// The per-user store of the calendar settings.
QSettings* RegistroCalendario(QObject* parent = nullptr);

class frmCalendarDataChooser : public QDialog {
    Q_OBJECT
public:
    // `tipoActivo`: the type in use (m_eActiveDataProvider); `contadorModales`: the main window's
    // count of open calendar dialogs (raised while this one is loaded), may be null.
    frmCalendarDataChooser(int tipoActivo, int* contadorModales, QWidget* parent = nullptr);
    ~frmCalendarDataChooser() override;

    bool Cancelled = false;
    int ProviderType() const;
    QString ConnectionString() const;

    QRadioButton* rdDP_Memory;
    QRadioButton* rdDP_Access;
    QRadioButton* rdDP_MAPI;
    QRadioButton* rdDP_SQLServer;
    QRadioButton* rdDP_MySQL;
    QLabel* txtLabelTop;
    QLineEdit* txtConnectionStr;
    QLabel* txtLabelBottom;
    QPushButton* btnOK;
    QPushButton* btnCancel;

public slots:
    void btnOK_Click();
    void btnCancel_Click();
    void rdDP_Click(int tipo);

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Entrada {
        int tipo = 0;
        QString arriba, abajo, texto;
    };
    Entrada FindProvider(int tipo) const;
    void StoreConnection();
    void ShowProvider(int tipo);
    void Form_Unload();

    Entrada m_entradas[5];
    int m_tipo = 0;
    int* m_contador = nullptr;
    bool m_cargado = false;
};

} // namespace calendar
