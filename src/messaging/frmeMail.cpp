/*
 * Edits one automatic e-mail event by keeping the window and the work object m_ev in step. leer
 * copies the boxes, checks and list marks into m_ev; CampoValida or Accion then works on it, and
 * mostrar writes the result back, including which boxes are enabled. That order matters: without
 * leer the work would use old values, and without mostrar the window would not show the outcome.
 * The toolbar enters through AccionBarra and the Enter key through Confirma.
 */
#include "messaging/frmeMail.h"

#include "base/Dialogs.h"
#include "data/DB_Dll.h"
#include "lookups/ModGlobalConsultaLike.h"
#include "ui/AccionVentana.h"
#include "ui/ConsultarTabla.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <optional>

namespace mensajeria {

frmeMail::frmeMail(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmeMail"));
    setWindowTitle(QStringLiteral("Configuracion Eventos que ejecutan el envio de e-Mail en forma Automatica"));
    resize(720, 620);
    auto* raiz = new QVBoxLayout(this);
    TbarAcciones = new QToolBar(this);
    TbarAcciones->setObjectName(QStringLiteral("TbarAcciones"));
    const struct {
        const char* accion;
        const char* texto;
    } botones[] = {{"NUEVO", "Nuevo"},
                   {"GRABAR", "Grabar [F2]"},
                   {"BORRAR", "Borrar"},
                   {"CANCELAR", "Cancelar"},
                   {"CONSULTAR", "Consultar [F5]"},
                   {"PLANILLA", "Planilla"},
                   {"REPORTE", "Reporte"},
                   {"CERRAR", "Cerrar"}};
    for (const auto& b : botones) {
        QAction* a = TbarAcciones->addAction(QString::fromLatin1(b.texto));
        a->setObjectName(QString::fromLatin1(b.accion));
        const QString accion = QString::fromLatin1(b.accion);
        // The action name is captured by value, because the loop's variables are gone when the
        // button is pressed.
        connect(a, &QAction::triggered, this, [this, accion] { AccionBarra(accion); });
        if (accion == QLatin1String("GRABAR")) a->setShortcut(Qt::Key_F2);
        if (accion == QLatin1String("CONSULTAR")) a->setShortcut(Qt::Key_F5);
    }
    raiz->addWidget(TbarAcciones);

    auto* form = new QFormLayout;
    const char* etiquetas[4] = {
        "Ingrese el nombre del Evento que activa el envio de e-mail:", "Ingresar la cuenta de correo del remitente... De:",
        "Enviar una copia de a la siguiente cuenta.:", "Asunto:"};
    for (int i = 0; i < 4; ++i) {
        TxtFields[i] = new QLineEdit(this);
        TxtFields[i]->setObjectName(QStringLiteral("TxtFields_%1").arg(i));
        if (i > 0) TxtFields[i]->setMaxLength(150);
        form->addRow(QString::fromLatin1(etiquetas[i]), TxtFields[i]);
        connect(TxtFields[i], &QLineEdit::returnPressed, this, [this, i] { Confirma(i); });
    }
    TxtFields[0]->setProperty("Tag", QStringLiteral("v_ma_email"));
    TxtMensaje = new QPlainTextEdit(this);
    TxtMensaje->setObjectName(QStringLiteral("TxtFields_4"));
    TxtMensaje->setMaximumHeight(90);
    form->addRow(QStringLiteral("Mensaje:"), TxtMensaje);
    raiz->addLayout(form);
    auto* checks = new QHBoxLayout;
    ChkFields[0] = new QCheckBox(QStringLiteral("&Inactivo"), this);
    ChkFields[0]->setObjectName(QStringLiteral("ChkFields_0"));
    ChkFields[1] = new QCheckBox(QStringLiteral("&No pedir confirmacion, enviar automaticamente."), this);
    ChkFields[1]->setObjectName(QStringLiteral("ChkFields_1"));
    checks->addWidget(ChkFields[0]);
    checks->addWidget(ChkFields[1]);
    checks->addStretch();
    raiz->addLayout(checks);
    raiz->addWidget(new QLabel(QStringLiteral("Marque los eventos que activan el envio de e-mail"), this));
    LstCpte = new QListWidget(this);
    LstCpte->setObjectName(QStringLiteral("LstCpte"));
    raiz->addWidget(LstCpte, 1);
    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    // Shows the part after the last slash: "datos/ventas.db" gives "ventas.db", and a name without
    // a slash is shown whole.
    sbStatusBar->showMessage(data::gBaseDatos().gDBName.section(QLatin1Char('/'), -1));
    raiz->addWidget(sbStatusBar);

    // m_ev is prepared first because mostrar builds the list from it, and both come last because
    // mostrar writes to nearly every widget created above.
    m_ev.Inicializa();
    mostrar();
}

void frmeMail::leer() {
    for (int i = 0; i < 4; ++i) m_ev.TxtFields[i] = TxtFields[i]->text();
    m_ev.TxtFields[4] = TxtMensaje->toPlainText();
    m_ev.ChkFields[0] = ChkFields[0]->isChecked();
    m_ev.ChkFields[1] = ChkFields[1]->isChecked();
    // Rows and entries are matched by position alone, so the list must keep the order mostrar gave
    // it and must not be sorted. The double bound covers lists of different length.
    for (int i = 0; i < LstCpte->count() && i < m_ev.LstCpte.size(); ++i)
        m_ev.LstCpte[i].marcada = LstCpte->item(i)->checkState() == Qt::Checked;
}

void frmeMail::mostrar() {
    for (int i = 0; i < 4; ++i) {
        TxtFields[i]->setText(m_ev.TxtFields[i]);
        TxtFields[i]->setEnabled(m_ev.habilitado[i]);
    }
    TxtMensaje->setPlainText(m_ev.TxtFields[4]);
    TxtMensaje->setEnabled(m_ev.habilitado[4]);
    ChkFields[0]->setChecked(m_ev.ChkFields[0]);
    ChkFields[1]->setChecked(m_ev.ChkFields[1]);
    // The rows are rebuilt at each call, so marks not yet taken by leer are lost, as are the
    // current row and its selection.
    LstCpte->clear();
    for (const auto& l : m_ev.LstCpte) {
        auto* it = new QListWidgetItem(l.texto, LstCpte);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // An item without a check state shows no check box, so unmarked rows need an explicit
        // Unchecked.
        it->setCheckState(l.marcada ? Qt::Checked : Qt::Unchecked);
    }
}

void frmeMail::focoEvento() {
    TxtFields[0]->setFocus();
    TxtFields[0]->selectAll();
}

// Takes 0 to 3, the single-line boxes; after 3 the focus goes to the message. mostrar runs before
// setFocus because it may enable the target box, and a disabled widget cannot take the focus.
void frmeMail::Confirma(int indice) {
    leer();
    if (!m_ev.CampoValida(indice)) {
        base::MsgBox(m_ev.mensajeError, base::vb::Critical, QStringLiteral("Aviso al operador..."));
        mostrar();
        TxtFields[indice]->setFocus();
        return;
    }
    mostrar();
    if (indice + 1 < 4) TxtFields[indice + 1]->setFocus();
    else TxtMensaje->setFocus();
}

void frmeMail::ConsultarEvento() {
    QString codigo;
    ModGlobal::SubConsultaLike(QStringLiteral("v_ma_email"), TxtFields[0]->text(), codigo);
    TxtFields[0]->setText(codigo.trimmed());
    // The chosen code takes the same path as one typed and confirmed with Enter.
    Confirma(0);
}

void frmeMail::AccionBarra(const QString& accion) {
    const QString a = accion.toUpper();
    // A save or a delete is one action: the window stays open after it, so a press made after it
    // is a new one, while one made as it ran (and delivered once it was over) does nothing.
    std::optional<ui::AccionVentana> escritura;
    if (a == QLatin1String("GRABAR") || a == QLatin1String("BORRAR")) {
        escritura.emplace(this);
        if (!*escritura) return;
    }
    leer();
    if (a == QLatin1String("BORRAR")) {
        if (base::MsgBox(QStringLiteral("Confirma la baja de este registro?"),
                         base::vb::YesNo | base::vb::DefaultButton2 | base::vb::Exclamation,
                         QStringLiteral("Atención!")) != base::vb::Yes) {
            focoEvento();
            return;
        }
    } else if (a == QLatin1String("CONSULTAR")) {
        // Returns at once because Confirma has already refreshed the window and placed the focus.
        ConsultarEvento();
        return;
    } else if (a == QLatin1String("PLANILLA") || a == QLatin1String("REPORTE")) {
        QString tabla = QStringLiteral("v_ma_email"), desc, clave, extra;
        ui::ConsultarTabla(tabla, desc, clave, extra, true, QString());
        return;
    } else if (a == QLatin1String("CERRAR")) {
        hide();
        return;
    }
    const bool ok = m_ev.Accion(a);
    if (!ok && !m_ev.mensajeError.isEmpty())
        base::MsgBox(m_ev.mensajeError, base::vb::Critical, QStringLiteral("Aviso al operador..."));
    mostrar();
    // After a failed save the focus is not sent to the event box, so the operator can go on
    // correcting; the other actions that get here return to it.
    if (ok || a != QLatin1String("GRABAR")) focoEvento();
}

} // namespace mensajeria
