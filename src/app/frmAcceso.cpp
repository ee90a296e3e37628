/*
 * Shows the modal access dialog and hands back what the operator entered. Mostrar drives it: the
 * constructor fills the boxes from the first registered connection, Mostrar writes the caller's
 * values over them, runs the dialog and copies the boxes back. Choosing a list entry goes through
 * AsignarDatosBase. "Conectar" registers the connection first when there is no connections file
 * yet, and it learns how that went from m_pruebaCancelada and m_servidorInalcanzable, which
 * CmdRegistrar_Click sets. m_puerto carries the port between the list and the connection test.
 */
#include "app/frmAcceso.h"
#include "app/ModBases.h"
#include "app/ConexionEspera.h"
#include "data/CausaConexion.h"
#include "base/Dialogs.h"
#include "ui/Iconos.h"
#include "base/Paths.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>

#include <functional>

namespace app {

namespace {
// The list of registered connections: every key pressed in it fills the fields with the entry it
// leaves selected, as a click does.
class ListaBases : public QListWidget {
public:
    using QListWidget::QListWidget;
    // May stay empty; the list then behaves as a plain QListWidget.
    std::function<void()> alPulsar;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // The base class goes first because it moves the current row, and the callback reads the
        // row that is current afterwards.
        QListWidget::keyPressEvent(e);
        if (alPulsar) alPulsar();
    }
};

// Enter in a box moves the focus on and is spent there: only a press on "Conectar" itself (a
// click, or Enter while it has the focus) connects, never what is still half typed.
class EnterPasaFoco : public QObject {
public:
    // padre is the watched box, which deletes the filter along with itself; siguiente is only
    // pointed to, and must live as long as the box can receive keys.
    EnterPasaFoco(QObject* padre, QWidget* siguiente) : QObject(padre), m_siguiente(siguiente) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                m_siguiente->setFocus(Qt::TabFocusReason);
                // Returning true keeps the key from the box and from the dialog behind it; with
                // false, the Enter would still be handled after the focus had moved.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    QWidget* m_siguiente;
};

QLabel* banda(const QString& texto, const QString& color, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    l->setStyleSheet(QStringLiteral("background-color: %1; color: white; font-weight: bold; padding: 4px;").arg(color));
    return l;
}
} // namespace

frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    v->addWidget(banda(QStringLiteral("Control de Acceso"), QStringLiteral("black"), this));
    auto* cabecera = new QHBoxLayout;
    auto* logo = new QLabel(this);
    logo->setPixmap(ui::IconoPrograma().pixmap(48, 48));
    cabecera->addWidget(logo);
    auto* titulo = new QLabel(QStringLiteral("Agenda y Servicios"), this);
    QFont f = titulo->font();
    f.setPointSizeF(f.pointSizeF() * 1.8);
    f.setBold(true);
    titulo->setFont(f);
    cabecera->addWidget(titulo, 1);
    v->addLayout(cabecera);
    v->addWidget(banda(QStringLiteral("AUTENTICACION"), QStringLiteral("#1f4e9c"), this));
    auto* g = new QGridLayout;
    TxtUserId = new QLineEdit(this);
    TxtUserId->setObjectName(QStringLiteral("TxtUserId"));
    TxtUserId->setToolTip(QStringLiteral("Ingrese el nombre de usuario"));
    TxtUserId->setPlaceholderText(QStringLiteral("Ingrese el usuario"));
    TxtUserPassword = new QLineEdit(this);
    TxtUserPassword->setObjectName(QStringLiteral("TxtUserPassword"));
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    TxtUserPassword->setToolTip(QStringLiteral("Ingrese la contraseña"));
    TxtDbName = new QLineEdit(this);
    TxtDbName->setObjectName(QStringLiteral("TxtDbName"));
    TxtDbName->setToolTip(QStringLiteral("ingrese el nombre de la base de datos"));
    TxtDbName->setPlaceholderText(QStringLiteral("ingrese el nombre de la base de datos"));
    TxtServidor = new QLineEdit(this);
    TxtServidor->setObjectName(QStringLiteral("TxtServidor"));
    TxtServidor->setToolTip(QStringLiteral("ingrese el nombre del servidor e instancia"));
    TxtServidor->setPlaceholderText(QStringLiteral("ingrese el nombre del servidor e instancia"));
    TxtPuerto = new QLineEdit(QStringLiteral("1433"), this);
    TxtPuerto->setObjectName(QStringLiteral("TxtPuerto"));
    TxtPuerto->setToolTip(QStringLiteral("Ingrese el Puerto "));
    TxtPuerto->setMaximumWidth(70);
    CboPlataformaDB = new QComboBox(this);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    // Mostrar exchanges the index and not the text, 0 for SQL Server and 1 for ORACLE, so the
    // order of the entries is part of what callers rely on.
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    g->addWidget(new QLabel(QStringLiteral("Usuario"), this), 0, 0);
    g->addWidget(TxtUserId, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Contraseña"), this), 1, 0);
    g->addWidget(TxtUserPassword, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Base de datos"), this), 2, 0);
    g->addWidget(TxtDbName, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Servidor"), this), 3, 0);
    g->addWidget(TxtServidor, 3, 1);
    g->addWidget(TxtPuerto, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Plataforma"), this), 4, 0);
    g->addWidget(CboPlataformaDB, 4, 1, 1, 2);
    v->addLayout(g);
    v->addWidget(banda(QStringLiteral("Conexiones registradas"), QStringLiteral("#1f4e9c"), this));
    auto* lista = new ListaBases(this);
    // The list is a child of the dialog, so the captured pointer stays valid for as long as the
    // list can call it.
    lista->alPulsar = [this] { AsignarDatosBase(); };
    lstBases = lista;
    lstBases->setObjectName(QStringLiteral("lstBases"));
    v->addWidget(lstBases);
    auto* h = new QHBoxLayout;
    bcAceptar = new QPushButton(QStringLiteral("Conectar"), this);
    bcAceptar->setObjectName(QStringLiteral("bcAceptar"));
    // Being the default button does not let Enter press it from elsewhere: keyPressEvent below
    // stops that key before QDialog looks for the default button.
    bcAceptar->setDefault(true);
    bcCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bcCancelar->setObjectName(QStringLiteral("bcCancelar"));
    CmdRegistrar = new QPushButton(QStringLiteral("Registrar"), this);
    CmdRegistrar->setObjectName(QStringLiteral("CmdRegistrar"));
    CmdLineaComando = new QPushButton(QStringLiteral("Crear Acceso Directo"), this);
    CmdLineaComando->setObjectName(QStringLiteral("CmdLineaComando"));
    bcAceptar->setIcon(ui::Icono(QStringLiteral("network-connect")));
    bcCancelar->setIcon(ui::Icono(QStringLiteral("dialog-cancel")));
    CmdRegistrar->setIcon(ui::Icono(QStringLiteral("document-save")));
    CmdLineaComando->setIcon(ui::Icono(QStringLiteral("user-desktop")));
    h->addWidget(CmdRegistrar);
    h->addWidget(CmdLineaComando);
    h->addStretch(1);
    h->addWidget(bcAceptar);
    h->addWidget(bcCancelar);
    v->addLayout(h);
    Label8 = new QLabel(QStringLiteral("<a href=\"https://www.quenbrix.com.ar\">www.quenbrix.com.ar</a>"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    // With external links on, Qt would open the address itself and linkActivated would not be
    // emitted.
    Label8->setOpenExternalLinks(false);
    connect(Label8, &QLabel::linkActivated, this,
            [](const QString& url) { inhouse::gEstacion().EjecutaArchivo(0, QStringLiteral("open"), url); });
    v->addWidget(Label8);

    connect(bcAceptar, &QPushButton::clicked, this, &frmAcceso::bcAceptar_Click);
    connect(bcCancelar, &QPushButton::clicked, this, &frmAcceso::bcCancelar_Click);
    connect(CmdRegistrar, &QPushButton::clicked, this, &frmAcceso::CmdRegistrar_Click);
    connect(CmdLineaComando, &QPushButton::clicked, this, &frmAcceso::CmdLineaComando_Click);
    // itemClicked also comes for the entry that is already current, so a click on it fills the
    // boxes again after they were edited; a signal for a changed row would not.
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    // Filling from an entry empties the user and the password, so a double click on a registered
    // connection accepts with both blank, whatever had been typed.
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] {
        AsignarDatosBase();
        bcAceptar_Click();
    });
    // Enter goes from box to box and, in the server's, to "Conectar" without pressing it.
    const std::pair<QLineEdit*, QWidget*> siguientes[] = {
        {TxtUserId, TxtUserPassword}, {TxtUserPassword, TxtDbName}, {TxtDbName, TxtServidor}, {TxtServidor, bcAceptar}};
    // Each filter needs its box as parent, since nothing else keeps or deletes it.
    for (const auto& [caja, siguiente] : siguientes) caja->installEventFilter(new EnterPasaFoco(caja, siguiente));
    resize(460, 520);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        // Needs the size set just above: on a 1920 x 1080 screen at 0,0, a dialog of 460 x 520
        // goes to 730,280. r.x() and r.y() count for a screen whose origin is not 0,0.
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    // Comes last because it writes into the boxes created above.
    llenarlist();
}

void frmAcceso::keyPressEvent(QKeyEvent* e) {
    // An Enter that no box or button took (the port box, the platform list, the list of
    // connections) presses nothing: only the boxes that move on with Enter have it, and a press of
    // "Conectar" would spend one of the start-up's tries. A button with the focus takes its own
    // Enter before it gets here (the server box's Enter leaves the focus on "Conectar").
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    // Other keys keep their usual meaning, such as Escape, which closes the dialog through
    // reject().
    QDialog::keyPressEvent(e);
}

// Reads the registered connections again, leaving out those with a blank name. When there is at
// least one, the first is selected and copied to the boxes, which empties the user and the
// password: a caller that wants to keep them has to save them first, as CmdRegistrar_Click does.
// With no connections the boxes stay as they are.
void frmAcceso::llenarlist() {
    lstBases->clear();
    for (const BaseRegistrada& b : LeeBases())
        if (!b.Nombre.trimmed().isEmpty()) lstBases->addItem(b.Nombre);
    if (lstBases->count() > 0) {
        lstBases->setCurrentRow(0);
        AsignarDatosBase();
    }
}

// Copies the current entry to the boxes. With no current entry, or one that DatosBase does not
// find, nothing is touched.
void frmAcceso::AsignarDatosBase() {
    if (!lstBases->currentItem()) return;
    const auto b = DatosBase(lstBases->currentItem()->text().trimmed());
    if (!b) return;
    QString servidor = b->Servidor;
    const int dp = servidor.indexOf(QLatin1Char(':'));
    if (dp >= 0) {
        // An entry with the server "srv1:1500" gives the port "1500" and the server "SRV1", each
        // for its own box.
        m_puerto = servidor.mid(dp + 1);
        servidor = servidor.left(dp).trimmed().toUpper();
    }
    TxtServidor->setText(servidor);
    TxtUserId->clear();
    TxtUserPassword->clear();
    TxtDbName->setText(b->Base);
    if (!m_puerto.isEmpty()) TxtPuerto->setText(m_puerto);
}

// Closes the dialog as accepted. Only when the connections file does not exist and both the base
// and the server are filled does it register first; in the other cases no connection is tested
// here.
void frmAcceso::bcAceptar_Click() {
    Aceptar = true;
    if (!QFileInfo::exists(RutaBases()) && !TxtDbName->text().trimmed().isEmpty() &&
        !TxtServidor->text().trimmed().isEmpty()) {
        // Other refusals, such as a login the server rejected, do not hold the dialog open: it
        // still closes as accepted after the message.
        CmdRegistrar_Click();
        // A server that cannot be reached, or a test the operator cancelled: the dialog stays, so
        // the operator corrects the server instead of waiting for the same failure again.
        if (m_pruebaCancelada || m_servidorInalcanzable) {
            // Lowered again because it was raised at the top: closing with Escape does not touch
            // it, and Mostrar would then report an acceptance.
            Aceptar = false;
            return;
        }
    }
    accept();
}

void frmAcceso::bcCancelar_Click() {
    Aceptar = false;
    reject();
}

// Checks the input, refuses a connection that is already registered, tests it against the server,
// and only then writes it and reads the list again. Every failure returns before the entry is
// stored.
void frmAcceso::CmdRegistrar_Click() {
    QString servidor = TxtServidor->text().trimmed().toUpper();
    const int dp = servidor.indexOf(QLatin1Char(':'));
    // Cut only for the name of the connection; the box keeps its text.
    if (dp >= 0) servidor = servidor.left(dp);
    if (TxtDbName->text().trimmed().isEmpty() || servidor.isEmpty()) {
        base::MsgBox(QStringLiteral("Ingrese la base de datos y el servidor"), base::vb::Information,
                     QStringLiteral("Atencion"));
        return;
    }
    // Base "db1" and server "srv1:1500" give "DB1 / SRV1". The name is what finds an entry later,
    // so the port plays no part in telling two connections apart.
    const QString nombre = TxtDbName->text().trimmed().toUpper() + QStringLiteral(" / ") + servidor;
    if (DatosBase(nombre)) {
        base::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "), base::vb::Information,
                     QStringLiteral("Atencion"));
        return;
    }
    const double puerto = inhouse::gUtil().ValorMoneda(TxtPuerto->text());
    // A port that reads as 0 becomes 1433, and decimals are dropped: 1500.7 gives "1500".
    m_puerto = QString::number(puerto == 0 ? 1433 : qint64(puerto));
    // The boxes themselves are trimmed before they are read, so the test, the stored entry and the
    // values Mostrar returns agree.
    for (QLineEdit* e : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName}) e->setText(e->text().trimmed());
    const QString textoServidor = TxtServidor->text();
    const QString base = TxtDbName->text();
    // Both are reset before the test because bcAceptar_Click reads them afterwards, and the
    // outcome of an earlier try must not decide this one.
    m_pruebaCancelada = false;
    m_servidorInalcanzable = false;
    // Each test shows the progress sign with a Cancel and lasts at most the login time-out; a
    // server that cannot be reached is not tried a second time with other credentials.
    QList<ado::Error> errores;
    bool conecta = PruebaConexionConEspera(textoServidor, base.toUpper(), base.toUpper(), base.toUpper(),
                                           QStringLiteral("SQLOLEDB"), m_puerto, &errores, &m_pruebaCancelada);
    data::CausaConexion causa = data::ClasificaErrorConexion(errores, textoServidor, base);
    // The causes that a second try could change. That try sends the typed user and password, and
    // the base name as typed where the first sent it in capitals, which is why an unknown base
    // counts too.
    const bool otraVez = causa == data::CausaConexion::LoginRechazado || causa == data::CausaConexion::BaseInexistente ||
                         causa == data::CausaConexion::Desconocida;
    if (!conecta && !m_pruebaCancelada && otraVez) {
        conecta = PruebaConexionConEspera(textoServidor, base, TxtUserId->text(), TxtUserPassword->text(),
                                          QStringLiteral("SQLOLEDB"), m_puerto, &errores, &m_pruebaCancelada);
        // Worked out again because the flag and the message below have to speak of the last try.
        causa = data::ClasificaErrorConexion(errores, textoServidor, base);
    }
    // No message after a cancel, since the operator asked for it; the flag is enough for
    // bcAceptar_Click to keep the dialog open.
    if (m_pruebaCancelada) return;
    if (!conecta) {
        // A time-out counts as unreachable, so "Conectar" leaves the dialog open for it as well.
        m_servidorInalcanzable =
            causa == data::CausaConexion::ServidorInalcanzable || causa == data::CausaConexion::TiempoAgotado;
        QString texto = QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + textoServidor;
        // The hint about the user and password only where the server answered.
        if (!m_servidorInalcanzable) texto += QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO");
        const QString explicacion = data::ExplicaCausaConexion(causa, textoServidor, base, TxtUserId->text());
        if (!explicacion.isEmpty()) texto += QStringLiteral("\r\n\r\n") + explicacion;
        if (!errores.isEmpty() && causa != data::CausaConexion::Cancelada)
            texto += QStringLiteral("\r\n\r\n(") + data::OcultaClaves(errores.first().Description.trimmed()) +
                     QStringLiteral(")");
        base::MsgBox(texto, base::vb::Information, QStringLiteral("AVISO AL OPERADOR"));
        return;
    }
    // The connection itself worked by now, so both flags are false: if only the writing fails,
    // "Conectar" still goes on to accept after this message.
    if (!AgregarBaseRegistrada(nombre, base, base, base, textoServidor, false)) {
        base::MsgBox(QStringLiteral("No se pudo registrar la conexion en ") + RutaBases() +
                         QStringLiteral(": el nombre de la base y del servidor no pueden llevar comas"),
                     base::vb::Information, QStringLiteral("Atencion"));
        return;
    }
    // The data-source program of the suite, when installed beside the program.
    const QString origen = base::findFileNoCase(base::programDir(), QStringLiteral("agenda-origendatos"));
    // Started detached: it outlives this dialog, nothing waits for it, and a failed start does not
    // stop the registration.
    if (QFileInfo(origen).isExecutable())
        QProcess::startDetached(
            origen, {QStringLiteral("Server=") + textoServidor + QStringLiteral(";DB=") + base + QStringLiteral(";")});
    // The list is read again with the new connection chosen, and what the operator typed stays:
    // "Conectar" registers the connection on its way and logs in with that user and password.
    const QString usuario = TxtUserId->text(), clave = TxtUserPassword->text();
    // Has to follow the two copies above, because this call and AsignarDatosBase below both empty
    // the user and password boxes.
    llenarlist();
    // MatchFixedString compares the whole text without regard to case, so a longer name that
    // merely contains this one is not chosen.
    const QList<QListWidgetItem*> registrada = lstBases->findItems(nombre, Qt::MatchFixedString);
    if (!registrada.isEmpty()) {
        lstBases->setCurrentItem(registrada.first());
        AsignarDatosBase();
    }
    TxtUserId->setText(usuario);
    TxtUserPassword->setText(clave);
}

void frmAcceso::CmdLineaComando_Click() {
    // An empty result is how the failure shows; success gives no message.
    if (CreaAccesoDirecto().isEmpty())
        base::MsgBox(QStringLiteral("No se pudo crear el acceso directo en el escritorio"), base::vb::Critical,
                     QStringLiteral("Atencion"));
}

// Runs the dialog with datos as both input and output, and returns only once it is closed.
void frmAcceso::Mostrar(data::DatosDialogoAcceso& datos) {
    frmAcceso dlg;
    dlg.TxtDbName->setText(datos.TxtDbName);
    dlg.TxtServidor->setText(datos.TxtServidor);
    dlg.TxtUserId->setText(datos.TxtUserId.trimmed());
    dlg.TxtUserPassword->setText(datos.TxtUserPassword);
    // A blank port from the caller leaves the box alone, so it keeps the 1433 of the constructor
    // or the port of the first registered connection.
    if (!datos.TxtPuerto.trimmed().isEmpty()) dlg.TxtPuerto->setText(datos.TxtPuerto.trimmed());
    dlg.CboPlataformaDB->setCurrentIndex(datos.CboPlataformaDB);
    // With the user already known, typing starts at the password.
    if (!datos.TxtUserId.trimmed().isEmpty()) dlg.TxtUserPassword->setFocus();
    dlg.exec();
    // The boxes are copied back after a cancel too, so the caller has to look at Aceptar before
    // using them. The password is the one text not trimmed here.
    datos.Aceptar = dlg.Aceptar;
    datos.TxtDbName = dlg.TxtDbName->text().trimmed();
    datos.TxtServidor = dlg.TxtServidor->text().trimmed();
    datos.TxtUserId = dlg.TxtUserId->text().trimmed();
    datos.TxtUserPassword = dlg.TxtUserPassword->text();
    datos.TxtPuerto = dlg.TxtPuerto->text().trimmed();
    datos.CboPlataformaDB = dlg.CboPlataformaDB->currentIndex();
}

} // namespace app
