#pragma once
// "Aviso al operador": for an event of a recurring series, whether an action (open or delete)
// concerns only this event or the whole series. The caller sets the three inputs, shows the
// window modally and reads m_bOK and m_bOcurrence; closing it any other way than "OK" is a cancel.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace calendar {

class frmOccurrenceSeriesChooser : public QDialog {
    Q_OBJECT
public:
    frmOccurrenceSeriesChooser(const QString& asunto, bool borrar, bool ocurrencia, QWidget* parent = nullptr);

    QString m_strEventSubject;
    bool m_bDeleteRequest = false;
    bool m_bOcurrence = true;
    bool m_bOK = false;

    QLabel* txtDescription;
    QLabel* txtAction;
    QRadioButton* optOccurrence;
    QRadioButton* optSeries;
    QPushButton* btnOK;
    QPushButton* btnCancel;

public slots:
    void btnOK_Click();
    void btnCancel_Click();
};

} // namespace calendar
