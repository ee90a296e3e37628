/*
 * Loads a dialog from the calendar control's options in the constructor and writes the choices
 * back when OK is pressed; Cancel leaves the options as they were. Rows of the second zone combo
 * and entries of m_zonas share one index, so a row number is enough to find its zone. Choosing a
 * row resets the daylight box from the catalogue, so the constructor runs the click handlers first
 * and applies the stored zone's own state after them.
 */
#include "calendar/frmTimeZone.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calendar {

using calendarcontrol::TimeZoneInfo;

// Both changeover dates need a month: a zone with a month of 0 in either one counts as having no
// daylight time, and its box is hidden or disabled.
bool frmTimeZone::HasDaylightDates(const TimeZoneInfo& z) {
    return z.standardDate().month != 0 && z.daylightDate().month != 0;
}

// OK zeroes both biases when the daylight box is unticked, so a zone stored that way gives false
// here and the box opens unticked again.
bool frmTimeZone::HasDaylightBias(const TimeZoneInfo& z) { return z.standardBias() != 0 || z.daylightBias() != 0; }

// For 5 zones the half is 2.5 and 2 is kept; for 7 it is 3.5 and the odd 3 goes up to 4. For a
// count above zero the result is a valid index.
int frmTimeZone::PosicionPorDefecto(int cantidad) {
    int h = cantidad / 2;
    if (cantidad % 2 != 0 && h % 2 != 0) ++h; // x.5 goes to the even neighbour
    return h;
}

frmTimeZone::frmTimeZone(calendarcontrol::CalendarControl* calendario, int* contadorModales, QWidget* parent)
    : QDialog(parent), m_cal(calendario), m_contador(contadorModales) {
    setObjectName(QStringLiteral("frmTimeZone"));
    setWindowTitle(QStringLiteral("Zona horaria"));
    auto* raiz = new QVBoxLayout(this);
    auto* propia = new QGroupBox(QStringLiteral("Hora local actual"), this);
    auto* fp = new QFormLayout(propia);
    txtLabel = new QLineEdit(propia);
    cmbTimeZone = new QComboBox(propia);
    cmbTimeZone->setEditable(true);
    chkAutoAdjustDaylight1 = new QCheckBox(QStringLiteral("Ajustar el reloj automáticamente al horario de verano"), propia);
    fp->addRow(QStringLiteral("&Etiqueta:"), txtLabel);
    fp->addRow(QStringLiteral("&Zona horaria:"), cmbTimeZone);
    fp->addRow(chkAutoAdjustDaylight1);
    raiz->addWidget(propia);
    chkShowAdditionalTimeZone = new QCheckBox(QStringLiteral("Mostrar zona horaria adicional"), this);
    raiz->addWidget(chkShowAdditionalTimeZone);
    auto* otra = new QGroupBox(this);
    auto* fo = new QFormLayout(otra);
    txtLabel2 = new QLineEdit(otra);
    txtLabel2->setEnabled(false);
    cmbTimeZone2 = new QComboBox(otra);
    cmbTimeZone2->setEnabled(false);
    chkAutoAdjustDaylight2 = new QCheckBox(QStringLiteral("Ajustar el reloj automáticamente al horario de verano "), otra);
    fo->addRow(QStringLiteral("Etiqueta"), txtLabel2);
    fo->addRow(QStringLiteral("Zona horaria"), cmbTimeZone2);
    fo->addRow(chkAutoAdjustDaylight2);
    raiz->addWidget(otra);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    botones->addWidget(cmdOk);
    botones->addWidget(cmdCancel);
    raiz->addLayout(botones);
    connect(cmdOk, &QPushButton::clicked, this, &frmTimeZone::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTimeZone::cmdCancel_Click);
    connect(chkShowAdditionalTimeZone, &QCheckBox::clicked, this, &frmTimeZone::chkShowAdditionalTimeZone_Click);
    // activated and clicked come from the operator, not from setCurrentIndex or setChecked, so the
    // loading code below has to call the handlers itself.
    connect(cmbTimeZone2, qOverload<int>(&QComboBox::activated), this, &frmTimeZone::cmbTimeZone2_Click);

    // Form_Load
    calendarcontrol::CalendarOptions& o = m_cal->options();
    const TimeZoneInfo propiaZona = o.currentTimeZone;
    const std::optional<TimeZoneInfo> adicional = o.additionalTimeZone;
    m_zonas = o.timeZones();
    txtLabel->setText(o.timeScaleLabel);
    txtLabel2->setText(o.timeScale2Label);
    // The own zone is not added as an item; its name is put in the edit field, which works because
    // this combo is editable.
    cmbTimeZone->setEditText(propiaZona.displayName());
    chkAutoAdjustDaylight1->setVisible(HasDaylightDates(propiaZona));
    chkAutoAdjustDaylight1->setChecked(HasDaylightBias(propiaZona));
    cmbTimeZone->setEnabled(false);
    chkAutoAdjustDaylight1->setEnabled(false);
    int pos = PosicionPorDefecto(m_zonas.size());
    for (int i = 0; i < m_zonas.size(); ++i) {
        cmbTimeZone2->addItem(m_zonas[i].displayName());
        if (adicional && adicional->id() == m_zonas[i].id()) pos = i; // the same zone, whatever its biases
    }
    if (!m_zonas.isEmpty()) {
        cmbTimeZone2->setCurrentIndex(qBound(0, pos, int(m_zonas.size()) - 1));
        cmbTimeZone2_Click();
    }
    if (o.timeScale2Visible) {
        chkShowAdditionalTimeZone->setChecked(true);
        chkShowAdditionalTimeZone_Click();
    }
    // This must stay after the handler calls above, since both change the daylight box. The
    // catalogue row has the same id but may have other biases, so the tick has to come from the
    // stored zone.
    if (adicional) {
        chkAutoAdjustDaylight2->setEnabled(o.timeScale2Visible && HasDaylightDates(*adicional));
        chkAutoAdjustDaylight2->setChecked(HasDaylightBias(*adicional));
    }
    // Paired with the decrement in the destructor; the counter has to outlive the dialog.
    if (m_contador) ++*m_contador;
}

frmTimeZone::~frmTimeZone() {
    if (m_contador) --*m_contador;
}

// Changes what can be edited and leaves the contents alone, so unticking and ticking again loses
// neither the label nor the chosen zone.
void frmTimeZone::chkShowAdditionalTimeZone_Click() {
    const bool on = chkShowAdditionalTimeZone->isChecked();
    cmbTimeZone2->setEnabled(on);
    txtLabel2->setEnabled(on);
    chkAutoAdjustDaylight2->setEnabled(on);
}

void frmTimeZone::cmbTimeZone2_Click() {
    const int i = cmbTimeZone2->currentIndex();
    // The index is -1 when the catalogue is empty and no row exists.
    if (i < 0 || i >= m_zonas.size()) return;
    chkAutoAdjustDaylight2->setEnabled(HasDaylightDates(m_zonas[i]));
    chkAutoAdjustDaylight2->setChecked(HasDaylightBias(m_zonas[i]));
}

void frmTimeZone::cmdOk_Click() {
    calendarcontrol::CalendarOptions& o = m_cal->options();
    o.timeScaleLabel = txtLabel->text();
    o.timeScale2Label = txtLabel2->text();
    o.timeScale2Visible = chkShowAdditionalTimeZone->isChecked();
    const int i = cmbTimeZone2->currentIndex();
    // The zone is stored even if the second scale is hidden, so it is there when the scale is
    // shown later. With an empty catalogue the previous additional zone stays.
    if (i >= 0 && i < m_zonas.size()) {
        TimeZoneInfo zona = m_zonas[i]; // a copy: the catalogue keeps its own
        // The changeover dates stay in the copy, so HasDaylightDates can still allow the box to be
        // ticked at a later opening.
        if (!chkAutoAdjustDaylight2->isChecked()) {
            zona.setStandardBias(0);
            zona.setDaylightBias(0);
        }
        o.setAdditionalTimeZone(zona);
    }
    m_cal->refreshView();
    accept();
}

void frmTimeZone::cmdCancel_Click() { reject(); }

} // namespace calendar
