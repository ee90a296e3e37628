/*
 * Shows a client's contacts as a checkable list and hands the checked e-mail addresses back as one
 * string. The constructor only builds the widgets, so jCliente must be set before Form_Load runs
 * its queries. Both buttons end by hiding the dialog, leaving the outcome in jAceptar and jEmails
 * for the caller to read.
 */
#include "extras/FrmContactosSel.h"

#include "base/Dialogs.h"
#include "data/DB_Dll.h"
#include "platform/ado/Ado.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace extras {

FrmContactosSel::FrmContactosSel(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Seleccionar Contactos"));
    resize(304, 278);
    auto* v = new QVBoxLayout(this);
    LblTitulo = new QLabel(QStringLiteral("Mostrando contactos de"), this);
    LblTitulo->setAlignment(Qt::AlignCenter);
    LstContactos = new QListWidget(this);
    auto* botones = new QHBoxLayout;
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    botones->addWidget(CmdAceptar);
    botones->addWidget(CmdCancelar);
    Label2 = new QLabel(QStringLiteral("Si acepta se enviara el email a las cuentas seleccionadas. Si cancela se mostrar el "
                                       "formulario de envio."),
                        this);
    Label2->setWordWrap(true);
    v->addWidget(LblTitulo);
    v->addWidget(LstContactos, 1);
    v->addLayout(botones);
    v->addWidget(Label2);
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmContactosSel::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmContactosSel::CmdCancelar_Click);
}

void FrmContactosSel::Form_Load() {
    // Cleared first, so a load that stops at the blank-client check leaves Accept behaving as
    // Cancel.
    m_cuentaCargada = false;
    if (jCliente.trimmed().isEmpty()) {
        base::MsgBox(QStringLiteral("Debe seleccionar un cliente!"), base::vb::Critical,
                     QStringLiteral("Aviso al Operador"));
        return;
    }
    auto& db = data::gBaseDatos();
    auto& util = inhouse::gUtil();
    const QString nombre =
        db.DatosTabla(QStringLiteral("MA_CUENTAS"), jCliente, QStringLiteral("Descripcion"), QStringLiteral("Codigo"), 8)
            .toString();
    LblTitulo->setText(QStringLiteral("Mostrando Contactos de ") + nombre);
    // Set before the contacts are queried: if that query fails or finds nothing, Accept still
    // counts as accepted, with jEmails empty.
    m_cuentaCargada = true;
    std::shared_ptr<ado::Recordset> rs;
    // The account code is a value, bound as one.
    if (!db.AbrirRecordset(QStringLiteral("SELECT NOMBRE_Y_APELLIDO,EMAIL FROM MA_CONTACTOS WHERE CUENTAREL = ?"),
                           {jCliente}, rs) ||
        !rs)
        return;
    // Cells are read by position, so 0 and 1 must keep matching the column order of the SELECT.
    for (long r = 0; r < rs->data().rowCount(); ++r) {
        const QString contacto = util.ValorCampo(rs->data().cell(size_t(r), 0)).trimmed();
        const QString email = util.ValorCampo(rs->data().cell(size_t(r), 1)).trimmed();
        auto* item = new QListWidgetItem(contacto + QStringLiteral("-") + email, LstContactos);
        // The row text joins name and address for display only; blocking edits keeps it in step
        // with the address stored under UserRole, which is what Accept reads.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(Qt::Unchecked);
        // the whole address, whatever its length
        item->setData(Qt::UserRole, email);
    }
    db.CierraRecordset(rs);
}

void FrmContactosSel::CmdAceptar_Click() {
    if (!m_cuentaCargada) {
        CmdCancelar_Click();
        return;
    }
    jAceptar = true;
    // Emptied before collecting, so accepting again does not append to an earlier selection.
    jEmails.clear();
    const int n = LstContactos->count();
    for (int i = 0; i < n; ++i) {
        const auto* item = LstContactos->item(i);
        if (item->checkState() != Qt::Checked) continue;
        const QString email = item->data(Qt::UserRole).toString().trimmed();
        if (email.isEmpty()) continue; // a contact without an address adds no empty entry
        // The separator goes in only once something is stored: checked rows A, blank and B give
        // "A;B".
        jEmails += (jEmails.isEmpty() ? QString() : QStringLiteral(";")) + email;
    }
    hide();
}

void FrmContactosSel::CmdCancelar_Click() {
    // Drops any earlier acceptance along with its addresses.
    jAceptar = false;
    jEmails.clear();
    hide();
}

} // namespace extras
