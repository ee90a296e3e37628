/*
 * Turns its arguments into a two-way question, this event or its whole series, and keeps the
 * answer in public members. The constructor builds and words the window; the button handlers then
 * record the result and end the dialog. m_bOcurrence is both the preset choice and the answer, so
 * it tells the user's decision only once m_bOK is true.
 */
#include "calendar/frmOccurrenceSeriesChooser.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace calendar {

frmOccurrenceSeriesChooser::frmOccurrenceSeriesChooser(const QString& asunto, bool borrar, bool ocurrencia, QWidget* parent)
    : QDialog(parent), m_strEventSubject(asunto), m_bDeleteRequest(borrar), m_bOcurrence(ocurrencia) {
    setObjectName(QStringLiteral("frmOccurrenceSeriesChooser"));
    setWindowTitle(QStringLiteral("Aviso al operador"));
    auto* raiz = new QVBoxLayout(this);
    txtDescription = new QLabel(this);
    txtAction = new QLabel(this);
    raiz->addWidget(txtDescription);
    raiz->addWidget(txtAction);
    auto* marco = new QGroupBox(this);
    auto* lm = new QVBoxLayout(marco);
    // Sharing the parent marco makes the two radio buttons mutually exclusive, so reading
    // optOccurrence alone is enough to know the choice.
    optOccurrence = new QRadioButton(marco);
    optSeries = new QRadioButton(marco);
    lm->addWidget(optOccurrence);
    lm->addWidget(optSeries);
    raiz->addWidget(marco);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    botones->addWidget(btnOK);
    botones->addWidget(btnCancel);
    raiz->addLayout(botones);
    connect(btnOK, &QPushButton::clicked, this, &frmOccurrenceSeriesChooser::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmOccurrenceSeriesChooser::btnCancel_Click);
    // Form_Load
    txtAction->setText(m_bDeleteRequest ? QStringLiteral("Quiere Borrar solo este evento o la serie?")
                                        : QStringLiteral("Quiere abrir solo este evento o la serie?"));
    optOccurrence->setText(m_bDeleteRequest ? QStringLiteral("Borrar solo este evento")
                                            : QStringLiteral("Abrir Evento actual"));
    optSeries->setText(m_bDeleteRequest ? QStringLiteral("Borrar toda la serie") : QStringLiteral("Abrir la Serie"));
    // Esc and the close box reach QDialog's reject() without passing through btnCancel_Click, so
    // this starting value is what makes them count as a cancel.
    m_bOK = false;
    txtDescription->setText(QStringLiteral("'") + m_strEventSubject + QStringLiteral("' es un evento recurrente."));
    (m_bOcurrence ? optOccurrence : optSeries)->setChecked(true);
}

void frmOccurrenceSeriesChooser::btnOK_Click() {
    m_bOK = true;
    // Overwrites the preset; after a cancel the member still holds the caller's value.
    m_bOcurrence = optOccurrence->isChecked();
    accept();
}

void frmOccurrenceSeriesChooser::btnCancel_Click() {
    m_bOK = false;
    reject();
}

} // namespace calendar
