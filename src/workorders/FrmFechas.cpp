/*
 * Lets the operator edit a date and a time as text and hands both back through public members.
 * Every show runs Form_Load, which copies FhFecha and FhHora into the fields and clears Aceptar,
 * so the caller sets them before showing the dialog. Accepting copies the fields back and
 * cancelling leaves the members alone; both only hide the window, so the object can still be read.
 * Focus and keys of the two fields pass through eventFilter first, and other keys reach
 * keyPressEvent.
 */
#include "workorders/FrmFechas.h"
#include "workorders/Registro.h"

#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/ModFechas.h"
#include "data/Sesion.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace workorders {

namespace {
// A colour setting of 0 counts as not set and gives way to 16776960.
QColor colorVB(qint32 bgr) {
    if (bgr == 0) bgr = 16776960;
    return data::ColorWindows(bgr);
}
// Changes a copy of the widget's own palette, and only its Base role, so the text and selection
// colours stay as they were.
void fondo(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}
} // namespace

FrmFechas::FrmFechas(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Cambiar Fechas Orden de Trabajo"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* g = new QGridLayout(this);
    QFont negrita = font();
    negrita.setBold(true);
    LblFecha = new QLabel(QStringLiteral("Fecha:"), this);
    LblHora = new QLabel(QStringLiteral("Hora:"), this);
    LblFecha->setFont(negrita);
    LblHora->setFont(negrita);
    for (int i = 0; i < 2; ++i) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("txtFields"));
        t->setProperty("index", i);
        t->installEventFilter(this);
        txtFields << t;
    }
    // QLineEdit also cuts text set from code to its maximum length: an FhHora of "08:30:15" would
    // show as "08:30" in the time field, whose limit is 5.
    txtFields[0]->setMaxLength(10);
    txtFields[0]->setFont(negrita);
    txtFields[0]->setProperty("Tag", QStringLiteral("FECHA"));
    // ImgConsulta_Click asks IndiceCampo for this same name in other letter case, so the two have
    // to change together.
    txtFields[0]->setProperty("DataField", QStringLiteral("FECHAALARMA"));
    txtFields[1]->setMaxLength(5);
    txtFields[1]->setProperty("Tag", QStringLiteral("FMTHORA"));
    ImgConsulta = new QToolButton(this);
    ImgConsulta->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ImgConsulta->setToolTip(QStringLiteral("Consultar Fecha"));
    CmdAceptar = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("&Aceptar"), this);
    CmdCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("&Cancelar"), this);
    CmdAceptar->setFont(negrita);
    CmdCancelar->setFont(negrita);
    // Qt makes dialog buttons auto-default, and Enter would then press one; here Enter is for
    // moving between the fields.
    CmdAceptar->setAutoDefault(false);
    CmdCancelar->setAutoDefault(false);
    Label1 = new QLabel(QStringLiteral("Esta opcion cambia la Fecha Inicio  Carga y Finalizacion"), this);
    Label1->setAlignment(Qt::AlignCenter);
    g->addWidget(LblFecha, 0, 0);
    g->addWidget(txtFields[0], 0, 1);
    g->addWidget(ImgConsulta, 0, 2, 2, 1);
    g->addWidget(LblHora, 1, 0);
    g->addWidget(txtFields[1], 1, 1);
    g->addWidget(CmdAceptar, 0, 3, 2, 1);
    g->addWidget(CmdCancelar, 0, 4, 2, 1);
    g->addWidget(Label1, 2, 0, 1, 5);
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmFechas::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmFechas::CmdCancelar_Click);
    connect(ImgConsulta, &QToolButton::clicked, this, &FrmFechas::ImgConsulta_Click);
}

void FrmFechas::Form_Load() {
    setWindowTitle(data::sesion().gUsuarioSistema);
    Aceptar = false;
    txtFields[0]->setText(FhFecha);
    txtFields[1]->setText(FhHora);
}

void FrmFechas::showEvent(QShowEvent* e) {
    Form_Load();
    QDialog::showEvent(e);
}

void FrmFechas::CmdAceptar_Click() {
    // Both texts and the flag are set before hide, because hiding ends a modal exec and the caller
    // goes on from there. The exec result does not tell acceptance; Aceptar does.
    FhFecha = txtFields[0]->text();
    FhHora = txtFields[1]->text();
    Aceptar = true;
    hide();
}

void FrmFechas::CmdCancelar_Click() {
    Aceptar = false;
    hide();
}

void FrmFechas::ImgConsulta_Click() {
    QString fecha;
    inhouse::gUtil().PideFecha(fecha);
    const int i = inhouse::gCampos().IndiceCampo(QStringLiteral("FechaAlarma"), txtFields);
    if (i >= 0) txtFields[i]->setText(fecha);
}

void FrmFechas::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) return CmdAceptar_Click();
    if (e->key() == Qt::Key_Escape) return CmdCancelar_Click();
    QDialog::keyPressEvent(e);
}

bool FrmFechas::eventFilter(QObject* o, QEvent* e) {
    auto* l = qobject_cast<QLineEdit*>(o);
    const int indice = txtFields.indexOf(l);
    // Anything but a line edit casts to null, which is not in the list, so it leaves here as well.
    if (indice < 0) return QDialog::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        // Only a blank field gets the server's date or time; a value already there is kept. The
        // selection then lets the first key typed replace it.
        if (l->text().trimmed().isEmpty())
            l->setText(base::Format(ModGlobal::FechaServidor(), indice == 0 ? ModGlobal::FmtFecha() : ModGlobal::FmtHora()));
        l->setSelection(0, int(l->text().trimmed().size()));
        fondo(l, colorVB(data::configuracion().gColorFondo));
        break;
    case QEvent::FocusOut: fondo(l, QColor(Qt::white)); break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // The window sees every key first: F2 accepts from any field.
        if (k->key() == Qt::Key_F2) {
            CmdAceptar_Click();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter on the keypad is passed as 13 too. The key is consumed even when the focus
            // does not move.
            if (inhouse::gCampos().EsTeclaConfirma(13)) inhouse::gCampos().SiguienteCampo(13);
            return true;
        }
        // Backspace and other control keys carry no printable text and skip the filter. A c left
        // at 0 means the character is refused, and consuming the event keeps it out of the field.
        if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
            int c = k->text().at(0).unicode();
            inhouse::gCampos().FiltraTecla(l, c);
            if (c == 0) return true;
        }
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace workorders
