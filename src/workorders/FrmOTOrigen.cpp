/*
 * Lets the operator name an origin work order by account, branch, number and letter, then has the
 * database decide whether it may be used. Every key and focus change in the four boxes passes
 * through eventFilter, which remembers the last box in UltimoCampo, checks it on Enter and starts
 * the look-up or the accept. ConsultarOT fills the boxes from a list, according to the box last
 * used. cmdAceptar_Click joins the boxes into the order's id and hands it to AceptaOrigenOT, which
 * does its reads and its one write in a single transaction. The caller learns the outcome from
 * Aceptar, which each showing of the dialog resets.
 */
#include "workorders/FrmOTOrigen.h"
#include "workorders/Ordenes.h"
#include "workorders/Registro.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "lookups/ModGlobalConsultaLike.h"
#include "lookups/ModGlobalCuentas.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/AccionVentana.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace workorders {

namespace {
inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }
QString texto(ado::Recordset& rs, const char* c) { return u().ValorCampo(rs.Fields().Item(QString::fromLatin1(c)).Value()); }
// The four boxes share one object name, so this property, set in the constructor, is what tells
// them apart.
QString campoDato(const QWidget* w) { return w->property("DataField").toString().trimmed(); }
// Case must not matter: the tag is stored as "comprobantes" and tested against "COMPROBANTES".
bool igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
QColor colorVB(qint32 bgr) {
    // Zero counts as no colour configured and takes this default, so black cannot be chosen as the
    // focus colour.
    if (bgr == 0) bgr = 16776960;
    return data::ColorWindows(bgr);
}
void fondo(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}
// The account's description; false when there is no such account.
bool descripcionCuenta(const QString& cuenta, QString& descripcion) {
    QString codigo = cuenta.trimmed();
    std::shared_ptr<ado::Recordset> rs;
    bool opcional = false;
    // A blank code is answered without a query. The description is written only on success, so
    // callers start from an empty string and blank the label themselves on false.
    if (codigo.isEmpty() || !ModGlobal::ExisteCuenta(codigo, rs, true, opcional) || !rs || rs->Eof()) return false;
    descripcion = texto(*rs, "Descripcion");
    return true;
}
} // namespace

bool AceptaOrigenOT(const QString& Cuenta, const QString& Origen, QString& Mensaje, QString* AvisoMarca) {
    Mensaje.clear();
    if (AvisoMarca) AvisoMarca->clear();
    try {
        // The order and its schedule are judged on their rows read again inside the mark's own
        // transaction, held until it ends: another workstation that deletes the order or changes its
        // schedule meanwhile either comes first (and is seen here) or waits.
        ado::Transaction tx(data::gBaseDatos().Conexion());
        // The query has three placeholders: FormasCodigo must supply exactly two forms of the type
        // code, and the id comes last.
        auto ot = ordenes::Lee(QStringLiteral("SELECT * FROM V_MV_CPTE WITH (UPDLOCK, HOLDLOCK) WHERE TC IN (?, ?) AND "
                                              "IDCOMPROBANTE = ?"),
                               inhouse::FormasCodigo(QStringLiteral("OT")) + QVariantList{Origen});
        if (!ot || ot->Eof()) {
            Mensaje = QStringLiteral("EL COMPROBANTE INFORMADO ES INEXISTENTE!");
            return false;
        }
        // Outer blanks and case are ignored on this comparison, so "ab1 " matches a stored "AB1".
        if (Cuenta.trimmed().compare(texto(*ot, "Cuenta").trimmed(), Qt::CaseInsensitive) != 0) {
            Mensaje = QStringLiteral("LA CUENTA NO CORRESPONDE AL COMPROBANTE INFORMADO!");
            return false;
        }
        auto cr = ordenes::Lee(
            QStringLiteral("select * from v_mv_cronograma WITH (UPDLOCK, HOLDLOCK) where idcomprobante = ?"), {Origen});
        if (!cr || cr->Eof()) {
            Mensaje = QStringLiteral("EL COMPROBANTE INFORMADO NO TIENE CRONOGRAMA");
            return false;
        }
        // An order generated from another schedule is an occurrence of it: made principal, the
        // start-up pass would expand it as a second master and duplicate the orders.
        const QString suOrigen = texto(*cr, "IdComprobanteOrigen").trimmed();
        if (!suOrigen.isEmpty()) {
            Mensaje = QStringLiteral("EL COMPROBANTE INFORMADO ES UNA REPETICION DEL CRONOGRAMA DE LA ORDEN ") + suOrigen;
            return false;
        }
        const QVariant principal = cr->Fields().Item(QStringLiteral("Principal")).Value();
        // Only a stored zero leads to the write. A null or empty Principal is left as it is, a
        // non-zero one needs no mark, and in both cases the order is accepted.
        if (!base::IsNullOrEmpty(principal) && u().ValorDoble(principal) == 0) {
            long n = 0;
            // This inner try keeps a failed mark away from the outer handlers, which would turn it
            // into a refusal of the origin.
            try {
                // The condition on IdComprobanteOrigen repeats the check made above, so the write
                // itself cannot make an occurrence principal. The count of changed rows is what
                // the test on n relies on.
                n = ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_CRONOGRAMA SET Principal = 1 WHERE IDCOMPROBANTE = ? "
                                                    "AND ISNULL(IdComprobanteOrigen, '') = ''"),
                                     {Origen});
            } catch (const ordenes::FalloSql& f) {
                // The database refused the mark: it is said, nothing of it stays, and the order is
                // still taken as the origin (a master left unmarked is a state the schedules allow).
                qCWarning(lcOrdenes) << "origen: marca de principal:" << f.descripcion;
                tx.rollback();
                if (AvisoMarca) *AvisoMarca = f.descripcion;
                return true;
            }
            // A mark that changed no row found the schedule changed by another workstation between
            // its read and its write: nothing is taken.
            if (n == 0) {
                Mensaje = QStringLiteral("EL CRONOGRAMA DEL COMPROBANTE INFORMADO CAMBIO EN OTRO PUESTO: NO SE GRABO NADA");
                return false;
            }
        }
        // Reached also when there was nothing to mark; the commit then just ends the transaction
        // and the locks its reads took.
        tx.commit();
        return true;
    } catch (const ordenes::FalloSql& f) {
        // A database failure outside the mark refuses the origin, with the error's own text as the
        // message the operator sees.
        qCWarning(lcOrdenes) << "origen:" << f.descripcion;
        Mensaje = f.descripcion;
        return false;
    } catch (const base::VbError& e) {
        qCWarning(lcOrdenes) << "origen:" << e.Description();
        Mensaje = e.Description();
        return false;
    }
}

FrmOTOrigen::FrmOTOrigen(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Orden de Trabajo Origen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    struct Def {
        const char* campo;
        const char* tag;
        int ancho;
        int largo;
    };
    // The order matters: boxes 0 to 2 joined form the 13-character id (4 + 8 + 1), and code
    // elsewhere takes box 3 as the account. The tag decides which list ConsultarOT opens.
    const Def defs[] = {{"SUCURSAL", "comprobantes", 45, 4},
                        {"NUMERO", "comprobantes", 80, 8},
                        {"LETRA", "comprobantes", 25, 1},
                        {"CUENTA", "CLIENTES", 110, 15}};
    for (int i = 0; i < 4; ++i) {
        auto* t = new QLineEdit(this);
        // ConsultarOT compares this name, ignoring case, before it checks a chosen account and
        // moves the focus on.
        t->setObjectName(QStringLiteral("txtFields"));
        t->setProperty("index", i);
        t->setProperty("DataField", QString::fromLatin1(defs[i].campo));
        t->setProperty("Tag", QString::fromLatin1(defs[i].tag));
        t->setFixedWidth(defs[i].ancho);
        t->setMaxLength(defs[i].largo);
        t->installEventFilter(this);
        txtFields << t;
    }
    lbldesc = new QLabel(QStringLiteral("..."), this);
    cmdAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    CmdConsultar = new QPushButton(QStringLiteral("Consultar"), this);
    cmdCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one;
    // here Enter checks a box and moves to the next.
    for (auto* b : {cmdAceptar, CmdConsultar, cmdCancelar}) b->setAutoDefault(false);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 0, 0);
    g->addWidget(txtFields[3], 0, 1);
    g->addWidget(lbldesc, 0, 2, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Orden de Trabajo Origen:  Nº"), this), 1, 0);
    auto* nro = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) nro->addWidget(txtFields[i]);
    nro->addStretch();
    g->addLayout(nro, 1, 1, 1, 2);
    g->addWidget(cmdAceptar, 1, 3);
    g->addWidget(CmdConsultar, 1, 4);
    g->addWidget(cmdCancelar, 1, 5);
    connect(cmdAceptar, &QPushButton::clicked, this, &FrmOTOrigen::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &FrmOTOrigen::cmdCancelar_Click);
    connect(CmdConsultar, &QPushButton::clicked, this, &FrmOTOrigen::ConsultarOT);
}

void FrmOTOrigen::ConsultarOT() {
    // Buttons never change UltimoCampo, so a click on Consultar still serves the box the operator
    // was in before it.
    QLineEdit* campo = UltimoCampo;
    if (!campo) return;
    const QString tag = campo->property("Tag").toString().trimmed();
    if (tag.isEmpty()) return;
    if (igual(tag, "COMPROBANTES")) {
        // The account is typed text: it goes to the list as a bound value.
        auto& cc = inhouse::gConsultaCodigos();
        cc.CampoClave = QStringLiteral("IDCOMPROBANTE");
        inhouse::ConsultaCodigos::Pedido pedido;
        // Only schedules already marked principal are listed. An order not yet marked can still be
        // typed by hand, and accepting it may mark it.
        pedido.Sentencia = QStringLiteral(
            "SELECT V_MV_CPTE.CUENTA,V_MV_CPTE.IDCOMPROBANTE,V_MV_CPTE.FECHA FROM V_MV_CPTE INNER JOIN V_MV_CRONOGRAMA ON "
            "V_MV_CPTE.IDCOMPROBANTE = V_MV_CRONOGRAMA.IDCOMPROBANTE WHERE V_MV_CPTE.TC IN ('OT', '  OT') AND V_MV_CPTE.CUENTA = ? AND "
            "V_MV_CRONOGRAMA.PRINCIPAL = 1");
        pedido.Parametros = {txtFields[3]->text().trimmed()};
        QString id;
        try {
            if (cc.MuestraConsulta(pedido)) id = cc.CodigoSeleccionado();
        } catch (const base::VbError& e) {
            u().AvisoErrorComun(e, QVariant(), QStringLiteral("ConsultarOT"));
            return;
        }
        // Splits the id by position, the reverse of the joining in cmdAceptar_Click: 000100000012A
        // gives 0001, 00000012 and A. With nothing chosen id is empty, so the three boxes are
        // cleared; the account stays.
        for (auto* t : txtFields) {
            const QString c = campoDato(t);
            if (igual(c, "SUCURSAL")) t->setText(id.mid(0, 4));
            else if (igual(c, "NUMERO")) t->setText(id.mid(4, 8));
            else if (igual(c, "LETRA")) t->setText(id.mid(12, 1));
        }
        return;
    }
    QString codigo;
    ModGlobal::SubConsultaLike(QStringLiteral("VT_CLIENTES"), campo->text(), codigo);
    // An empty answer empties the box as well, and the check below is then skipped.
    campo->setText(codigo);
    if (!codigo.isEmpty() && campo->objectName().compare(QStringLiteral("txtfields"), Qt::CaseInsensitive) == 0) {
        // As after typing the account: checked, and the focus moves on.
        if (CampoValida(campo)) inhouse::gCampos().SiguienteCampo(13);
    }
}

void FrmOTOrigen::Form_Load() {
    // Clears the answer of an earlier showing, so closing the window by its frame reads as not
    // accepted.
    Aceptar = false;
    QString d;
    lbldesc->setText(descripcionCuenta(txtFields[3]->text(), d) ? d : QString());
}

void FrmOTOrigen::showEvent(QShowEvent* e) {
    Form_Load();
    QDialog::showEvent(e);
}

bool FrmOTOrigen::CampoValida(QLineEdit* campo) {
    const QString df = campoDato(campo);
    const QString t = campo->text().trimmed();
    bool esNumero = false;
    const qlonglong n = t.toLongLong(&esNumero);
    // Pads with zeros on the left: branch "7" becomes "0007" and number "12" becomes "00000012".
    // Empty or non-numeric text does not convert, stays as typed and still passes.
    if (igual(df, "SUCURSAL") && esNumero) campo->setText(QString::number(n).rightJustified(4, QLatin1Char('0')));
    if (igual(df, "NUMERO") && esNumero) campo->setText(QString::number(n).rightJustified(8, QLatin1Char('0')));
    if (igual(df, "CUENTA")) {
        if (t.isEmpty()) {
            base::MsgBox(QStringLiteral("Codigo de CUENTA: Se requiere un valor"), base::vb::Information,
                         QStringLiteral("Aviso al Operador"));
            return false;
        }
        QString d;
        if (!descripcionCuenta(t, d)) {
            base::MsgBox(QStringLiteral("Codigo de CUENTA Inexistente!!1"), base::vb::Information,
                         QStringLiteral("Aviso al Operador"));
            return false;
        }
        // The label changes only once the account is found; after a failed check it keeps its
        // earlier text.
        lbldesc->setText(d);
    }
    return true;
}

void FrmOTOrigen::cmdAceptar_Click() {
    // A second F2 or click queued behind the first reaches the dialog after it was answered: it
    // reads and marks nothing again.
    ui::AccionVentana accion(this);
    if (!accion) return;
    // The parts are joined as they stand in the boxes, so the id relies on the zero padding done
    // by CampoValida: 0001, 00000012 and A give 000100000012A.
    const QString origen = (txtFields[0]->text() + txtFields[1]->text() + txtFields[2]->text()).trimmed();
    QString mensaje, aviso;
    // A refusal leaves the dialog open with its boxes untouched, so the operator can correct them
    // and try again.
    if (!AceptaOrigenOT(txtFields[3]->text(), origen, mensaje, &aviso)) {
        base::MsgBox(mensaje, base::vb::Information, QStringLiteral("ATENCION"));
        return;
    }
    // A notice here comes with an accepted origin: the mark failed, but the answer is still yes.
    if (!aviso.isEmpty()) base::MsgBox(aviso, base::vb::OKOnly, QString());
    Aceptar = true;
    // Hiding ends a running exec() without setting a result code, so Aceptar has to be set before
    // this and is what the caller must read.
    hide();
}

void FrmOTOrigen::cmdCancelar_Click() {
    Aceptar = false;
    hide();
}

// Serves the keys when a button has the focus, and those the boxes let through. The base class
// would reject the dialog on Escape, so that key must return before reaching it.
void FrmOTOrigen::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) return cmdAceptar_Click();
    if (e->key() == Qt::Key_F5) return ConsultarOT();
    // Esc is the look-up's key here, not a way out.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

bool FrmOTOrigen::eventFilter(QObject* o, QEvent* e) {
    auto* l = qobject_cast<QLineEdit*>(o);
    // For an object that is not a line edit the cast gives null, which the list does not hold, so
    // its events go straight to the base class.
    if (!txtFields.contains(l)) return QDialog::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        UltimoCampo = l;
        l->setSelection(0, int(l->text().trimmed().size()));
        fondo(l, colorVB(data::configuracion().gColorFondo));
        break;
    case QEvent::FocusOut:
        fondo(l, QColor(Qt::white));
        // The account's name follows the code in its box however it is left; leaving checks
        // nothing and says nothing.
        if (igual(campoDato(l), "CUENTA")) {
            QString d;
            // Unlike a failed check on Enter, a blank or unknown code here empties the label.
            lbldesc->setText(descripcionCuenta(l->text().trimmed(), d) ? d : QString());
        }
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F2) {
            cmdAceptar_Click();
            // Swallowing the key stops it from travelling on to keyPressEvent, which would run the
            // same action a second time.
            return true;
        }
        if (k->key() == Qt::Key_F5) {
            ConsultarOT();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (CampoValida(l)) inhouse::gCampos().SiguienteCampo(13);
            // Enter is consumed even when the check fails, so the focus stays on the box to be
            // corrected.
            return true;
        }
        break;
    }
    default: break;
    }
    // Focus events and ordinary keys must go on from here, or the box would not show its cursor or
    // take typing.
    return QDialog::eventFilter(o, e);
}

} // namespace workorders
