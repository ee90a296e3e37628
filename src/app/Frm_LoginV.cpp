/*
 * Lets the operator change user by picking a name from TA_USUARIOS and typing its password. The
 * constructor only builds the widgets and connects them; Form_Load, which the caller must run,
 * fills the list and places the window. CmdAceptar_Click reads the chosen user's row again,
 * compares the passwords and writes the user and cash box into the session only on a match. The
 * caller reads the outcome from the public fields once the dialog closes.
 */
#include "app/Frm_LoginV.h"
#include "ui/AjusteVentanas.h"
#include "app/Aspecto.h"
#include "app/Inicio.h"
#include "base/Dialogs.h"
#include "ui/Iconos.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

Frm_LoginV::Frm_LoginV(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frm_LoginV"));
    setWindowTitle(QStringLiteral("Introduzca contraseña"));
    // Customised hints with only the title leave the title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* arriba = new QGroupBox(this);
    auto* va = new QVBoxLayout(arriba);
    auto* figura = new QLabel(arriba);
    figura->setPixmap(ui::Icono(QStringLiteral("system-users")).pixmap(32, 32));
    figura->setAlignment(Qt::AlignCenter);
    va->addWidget(figura);
    auto* titulo = new QLabel(QStringLiteral("Usuarios del Sistema"), arriba);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);
    va->addWidget(titulo);
    LstUsuarios = new QListWidget(arriba);
    LstUsuarios->setObjectName(QStringLiteral("LstUsuarios"));
    va->addWidget(LstUsuarios);
    v->addWidget(arriba);
    auto* abajo = new QGroupBox(this);
    auto* vb = new QVBoxLayout(abajo);
    vb->addWidget(new QLabel(QStringLiteral("Contraseña"), abajo));
    txtContrasenia = new QLineEdit(abajo);
    txtContrasenia->setObjectName(QStringLiteral("txtContrasenia"));
    txtContrasenia->setEchoMode(QLineEdit::Password);
    vb->addWidget(txtContrasenia);
    auto* botones = new QHBoxLayout;
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), abajo);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdCancelar = new QPushButton(QStringLiteral("Cancelar"), abajo);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdAceptar->setIcon(ui::Icono(QStringLiteral("dialog-ok")));
    CmdCancelar->setIcon(ui::Icono(QStringLiteral("dialog-cancel")));
    botones->addWidget(CmdAceptar);
    botones->addWidget(CmdCancelar);
    vb->addLayout(botones);
    v->addWidget(abajo);
    connect(CmdAceptar, &QPushButton::clicked, this, &Frm_LoginV::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &Frm_LoginV::CmdCancelar_Click);
    connect(txtContrasenia, &QLineEdit::returnPressed, this, &Frm_LoginV::CmdAceptar_Click);
}

void Frm_LoginV::Form_Load() {
    AspectoFormulario(this);
    // Centred on the screen with the size its layout gives it (not the size it has before it is laid
    // out), and centred again by the window adjustment once shown.
    setProperty(ui::kCentrarEnPantalla, true);
    adjustSize();
    // The offset of the screen is added because a second monitor does not start at 0: on a free
    // area 1920 wide starting at x 1920, a dialog 320 wide goes to 1920 + 800 = 2720.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    // Emptied first so that a second load does not list the users twice.
    LstUsuarios->clear();
    data::DB_Dll& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    // When the query fails the list stays empty, and Aceptar then answers that no user is
    // selected.
    if (!db.AbrirRecordset(
            QStringLiteral("SELECT * FROM TA_USUARIOS WHERE SISTEMA = 'KV000LM' AND ESGRUPO = 0 ORDER BY NOMBRE"), rs))
        return;
    // A read error ends the filling but keeps the names already added, and the recordset is still
    // closed below.
    try {
        while (!rs->Eof()) {
            LstUsuarios->addItem(base::ToText(rs->Fields().Item("Nombre").Value()));
            rs->MoveNext();
        }
    } catch (const base::VbError&) {
    }
    db.CierraRecordset(rs);
    if (LstUsuarios->count() > 0) LstUsuarios->setCurrentRow(0);
}

void Frm_LoginV::CmdAceptar_Click() {
    const QString elegido = LstUsuarios->currentItem() ? LstUsuarios->currentItem()->text().trimmed() : QString();
    if (elegido.isEmpty()) {
        base::MsgBox(QStringLiteral("No ha seleccionado un Usuario"), base::vb::Critical, QStringLiteral("Contraseñas"));
        return;
    }
    data::DB_Dll& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    QString idCaja;
    // Cleared on each try, so a result from an earlier click cannot stand for this one.
    OK = false;
    if (db.AbrirRecordset(QStringLiteral("SELECT * FROM TA_USUARIOS WHERE NOMBRE = ? AND SISTEMA = 'KV000LM'"),
                          QVariantList{elegido}, rs) &&
        !rs->Eof()) {
        // Usuario takes the table's spelling before the password is compared, so a name in it is
        // no proof of acceptance; OK is.
        Usuario = base::ToText(rs->Fields().Item("Nombre").Value()).trimmed();
        const QString guardada = inhouse::gUtil().DecodificaClave(base::ToText(rs->Fields().Item("Password").Value()));
        OK = ClavesIguales(guardada, txtContrasenia->text());
        cancelar = false;
        idCaja = base::ToText(rs->Fields().Item("IdCaja").Value());
    }
    // After a failed open the pointer may be null or the recordset closed, hence both tests before
    // closing it.
    if (rs && rs->State() == ado::adStateOpen) db.CierraRecordset(rs);
    // An unknown name, a failed query and a wrong password end here alike: the dialog stays open
    // for another try and the session is untouched.
    if (!OK) {
        base::MsgBox(QStringLiteral("Clave Incorrecta"), base::vb::Information, QStringLiteral("Atención"));
        return;
    }
    data::sesion().gUsuarioSistema = Usuario.trimmed();
    data::sesion().gCaja = inhouse::gUtil().CodigoFijo(idCaja.trimmed(), 4);
    Clave = txtContrasenia->text().trimmed();
    accept();
}

void Frm_LoginV::CmdCancelar_Click() {
    // The fields are set before reject() because the caller reads them as soon as the dialog ends.
    cancelar = true;
    OK = false;
    reject();
}

} // namespace app
