/*
 * Edits an event's custom properties as rows of name and value. The constructor lays out the
 * titles and five empty rows; SetEvent keeps a shared pointer to the event, adds the rows it needs
 * and fills them, and cmdOk_Click rebuilds the event's set from the rows. editPropName and
 * editPropValue run in parallel: the same index is the same row.
 */
#include "calendar/frmCustomEventProperties.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace calendar {

frmCustomEventProperties::frmCustomEventProperties(int* contadorModales, QWidget* parent)
    : QDialog(parent), m_contador(contadorModales) {
    setObjectName(QStringLiteral("frmCustomEventProperties"));
    setWindowTitle(QStringLiteral("Propiedades Personalizadas"));
    auto* raiz = new QVBoxLayout(this);
    auto* area = new QScrollArea(this);
    // Lets the body follow the width of the area and grow as rows are added.
    area->setWidgetResizable(true);
    auto* cuerpo = new QWidget(area);
    m_filas = new QGridLayout(cuerpo);
    auto titulo = [&](const QString& t, int col) {
        auto* l = new QLabel(t, cuerpo);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192)"));
        m_filas->addWidget(l, 0, col);
    };
    titulo(QStringLiteral("Nombre de la Propiedad"), 0);
    titulo(QStringLiteral("Valor"), 1);
    area->setWidget(cuerpo);
    raiz->addWidget(area);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    botones->addWidget(cmdOk);
    botones->addWidget(cmdCancel);
    raiz->addLayout(botones);
    connect(cmdOk, &QPushButton::clicked, this, &frmCustomEventProperties::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCustomEventProperties::cmdCancel_Click);
    for (int i = 0; i < 5; ++i) agregaFila();
    resize(520, 300);
    if (m_contador) ++*m_contador;
}

frmCustomEventProperties::~frmCustomEventProperties() {
    // The count falls when the object is destroyed, not when the window closes.
    if (m_contador) --*m_contador;
}

void frmCustomEventProperties::agregaFila() {
    QWidget* cuerpo = m_filas->parentWidget();
    // Grid row 0 holds the titles, so the first pair, with the list still empty, goes to row 1.
    const int fila = editPropName.size() + 1;
    auto* n = new QLineEdit(cuerpo);
    auto* v = new QLineEdit(cuerpo);
    m_filas->addWidget(n, fila, 0);
    m_filas->addWidget(v, fila, 1);
    editPropName << n;
    editPropValue << v;
}

// A null event is ignored and the rows stay blank; cmdOk_Click then accepts without writing
// anything.
void frmCustomEventProperties::SetEvent(const calendarcontrol::EventPtr& ModEvent) {
    if (!ModEvent) return;
    m_evento = ModEvent;
    const calendarcontrol::CustomProperties& p = m_evento->customProperties();
    // Every property gets a row, and five empty rows stay for new ones.
    while (editPropName.size() < p.count() + 5) agregaFila();
    for (int i = 0; i < p.count(); ++i) {
        editPropName[i]->setText(p.nameAt(i));
        editPropValue[i]->setText(p.property(p.nameAt(i)).toString());
    }
}

void frmCustomEventProperties::cmdOk_Click() {
    if (m_evento) {
        calendarcontrol::CustomProperties& p = m_evento->customProperties();
        // The set is emptied first, so a property whose name was cleared disappears. Values go
        // back as text, whatever type they were read as.
        p.removeAll();
        for (int i = 0; i < editPropName.size(); ++i) {
            const QString nombre = editPropName[i]->text().trimmed();
            if (!nombre.isEmpty()) p.setProperty(nombre, editPropValue[i]->text());
        }
    }
    accept();
}

void frmCustomEventProperties::cmdCancel_Click() { reject(); }

} // namespace calendar
