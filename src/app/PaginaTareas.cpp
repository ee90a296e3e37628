// Page 5 "Tareas": the task-entry frame with the technician's presence, the server clock and the
// period control; the lists of the task page's owner are held hidden.
#include "app/PaginasMain.h"
#include "app/frmMain.h"
#include "ui/FhOcx.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace app {

namespace {
ConstructorPanelTareas& constructorPanel() {
    static ConstructorPanelTareas c;
    return c;
}
} // namespace

void setConstructorPanelTareas(ConstructorPanelTareas constructor) { constructorPanel() = std::move(constructor); }

// The frame's controls are made in every case and the panel's builder runs last on top of them,
// with no early return as on the balances page. The first half fills the hidden holder, the second
// the visible entry frame.
void ConstruyePaginaTareas(frmMain& f, QWidget* p, PaginaTareas& c) {
    QWidget* o = ZonaReservada(p);
    c.LvwDiario = NuevaLista(o, QStringLiteral("LvwDiario"));
    c.MsfgTarea = NuevaLista(o, QStringLiteral("MsfgTarea"));
    c.FrmTareas = new QGroupBox(o);
    c.FrmTareas->setObjectName(QStringLiteral("FrmTareas"));
    // The list is a child of FrmTareas, not of the holder directly, so it goes along if that frame
    // is given another parent.
    c.LstTec = new QListWidget(c.FrmTareas);
    c.LstTec->setObjectName(QStringLiteral("LstTec"));
    c.LstTec->setSelectionMode(QAbstractItemView::MultiSelection);
    c.ChkRapida = new QCheckBox(QStringLiteral("Carga Rapida>"), o);
    c.ChkRapida->setObjectName(QStringLiteral("ChkRapida"));
    c.FrmCargaRapida = new QWidget(o);
    c.FrmCargaRapida->setObjectName(QStringLiteral("FrmCargaRapida"));
    // The lambda below captures this copy of the pointer rather than the reference c, and the same
    // widget is the connection's context.
    QWidget* rapida = c.FrmCargaRapida;
    QObject::connect(c.ChkRapida, &QCheckBox::toggled, rapida, [rapida](bool on) { rapida->setVisible(on); });
    c.CmdContraer = new QPushButton(QStringLiteral(">>"), o);
    c.CmdContraer->setObjectName(QStringLiteral("CmdContraer"));
    // The button holds no state of its own: a click only has the window run Form_Resize again.
    QObject::connect(c.CmdContraer, &QPushButton::clicked, &f, [&f] { f.Form_Resize(); });

    c.FrmCargaTareas = new QGroupBox(QStringLiteral("Carga de tareas"), p);
    c.FrmCargaTareas->setObjectName(QStringLiteral("FrmCargaTareas"));
    auto* hc = new QHBoxLayout(c.FrmCargaTareas);
    c.LblMatricula = new QLabel(QStringLiteral("Matricula"), c.FrmCargaTareas);
    c.LblMatricula->setObjectName(QStringLiteral("lblLabels"));
    c.LblMatricula->setProperty("DataField", QStringLiteral("Matricula"));
    // The label sits in the visible row but is hidden on its own, so showing the page does not
    // bring it up.
    c.LblMatricula->setVisible(false);
    hc->addWidget(c.LblMatricula);

    c.FrmEstadoTecnico = new QGroupBox(QStringLiteral("Estado tecnico"), c.FrmCargaTareas);
    c.FrmEstadoTecnico->setObjectName(QStringLiteral("FrmEstadoTecnico"));
    auto* he = new QHBoxLayout(c.FrmEstadoTecnico);
    c.lblestadoUser = new QLabel(c.FrmEstadoTecnico);
    c.lblestadoUser->setObjectName(QStringLiteral("lblestadoUser"));
    c.lblestadoUser->setFixedSize(16, 16);
    // The square starts red, while neither of the two buttons below is ticked.
    c.lblestadoUser->setStyleSheet(QStringLiteral("background-color: rgb(255,0,0); border: 1px solid black;"));
    c.optOnline = new QRadioButton(QStringLiteral("ON LINE"), c.FrmEstadoTecnico);
    c.optOnline->setObjectName(QStringLiteral("optOnline"));
    c.optOffline = new QRadioButton(QStringLiteral("OFF LINE"), c.FrmEstadoTecnico);
    c.optOffline->setObjectName(QStringLiteral("optOffline"));
    // Going from OFF LINE to ON LINE fires toggled on both buttons; testing the flag runs the
    // handler of the newly ticked one alone. A setChecked from code that changes the state runs it
    // as well.
    QObject::connect(c.optOnline, &QRadioButton::toggled, &f, [&f](bool on) {
        if (on) f.optOnline_Click();
    });
    QObject::connect(c.optOffline, &QRadioButton::toggled, &f, [&f](bool on) {
        if (on) f.optOffline_Click();
    });
    he->addWidget(c.lblestadoUser);
    he->addWidget(c.optOnline);
    he->addWidget(c.optOffline);
    hc->addWidget(c.FrmEstadoTecnico);

    c.LblFhOperativa = new QLabel(QStringLiteral("00:00"), c.FrmCargaTareas);
    c.LblFhOperativa->setObjectName(QStringLiteral("LblFhOperativa"));
    // font() gives a read-only reference, so a copy is made bold and set back.
    QFont fuente = c.LblFhOperativa->font();
    fuente.setBold(true);
    c.LblFhOperativa->setFont(fuente);
    c.LblFhOperativa->setAlignment(Qt::AlignCenter);
    c.LblFhOperativa->setFrameShape(QFrame::Box);
    c.LblFhOperativa->setMinimumWidth(140);
    c.LblFhOperativa->setStyleSheet(QStringLiteral("color: rgb(0,255,0); background-color: black; padding: 3px;"));
    hc->addWidget(c.LblFhOperativa);

    c.FhOcx1 = new ui::FhOcx(c.FrmCargaTareas);
    c.FhOcx1->setObjectName(QStringLiteral("FhOcx1"));
    hc->addWidget(c.FhOcx1);
    hc->addStretch(1);
    p->layout()->addWidget(c.FrmCargaTareas);
    static_cast<QVBoxLayout*>(p->layout())->addStretch(1);
    // The stretch is already in place, so a widget the builder appends to the page's layout goes
    // below the empty space; insertWidget can put it above.
    if (constructorPanel()) constructorPanel()(f, p, c);
}

} // namespace app
