/*
 * A dialog that works on one FTP server through a single client, mFTP, which holds the connection,
 * the current remote folder and the last listing. The handlers take the chosen row through
 * Seleccion, call the client and, after a change, let ActualizaListado read the folder again. That
 * keeps the rows in step with the client's Directory(), which Seleccion needs to tell folders from
 * files. Transfers lock the controls with Ocupado, and the window refuses to close while one runs.
 * The connection details are read at construction and written after a successful connection.
 */
#include "messaging/frmMainFTP.h"

#include "base/Dialogs.h"
#include "base/Reentrada.h"
#include "base/Runtime.h"
#include "platform/net/AlmacenSecretos.h"
#include "platform/net/FtpCliente.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mensajeria {

namespace {
const QString kAplicacion = QStringLiteral("REDERCliente");
const QString kSeccion = QStringLiteral("Settings");
const QString kNoConectado = QStringLiteral("No Conectado");

// Asked for at each message instead of kept in a constant like those above: a namespace constant
// is filled before main runs and would miss a title set later.
QString titulo() { return base::appTitle(); }
} // namespace

// Gives "REDERCliente/Password". The move from the settings, the read and the save after
// connecting all use this key; with another text, passwords already stored would not be found.
QString frmMainFTP::ClaveSecreto() { return kAplicacion + QStringLiteral("/Password"); }

frmMainFTP::frmMainFTP(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kNoConectado);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    auto* raiz = new QVBoxLayout(this);

    Frame1 = new QGroupBox(QStringLiteral("Propiedades de Conexion"), this);
    auto* g = new QGridLayout(Frame1);
    txtServer = new QLineEdit(Frame1);
    txtUser = new QLineEdit(Frame1);
    txtPassword = new QLineEdit(Frame1);
    txtPassword->setEchoMode(QLineEdit::Password);
    TxtProxy = new QLineEdit(Frame1);
    TxtProxy->setEchoMode(QLineEdit::Password);
    TxtProxyPass = new QLineEdit(Frame1);
    TxtProxyPass->setEchoMode(QLineEdit::Password);
    g->addWidget(new QLabel(QStringLiteral("Server:")), 0, 0);
    g->addWidget(txtServer, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Usuario:")), 1, 0);
    g->addWidget(txtUser, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Password:")), 2, 0);
    g->addWidget(txtPassword, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Proxy:")), 0, 2);
    g->addWidget(TxtProxy, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Password:")), 1, 2);
    g->addWidget(TxtProxyPass, 1, 3);
    cmdConnect = new QPushButton(QStringLiteral("&Conectar"), Frame1);
    cmdDisconnect = new QPushButton(QStringLiteral("&Desconectar"), Frame1);
    g->addWidget(cmdConnect, 2, 2);
    g->addWidget(cmdDisconnect, 2, 3);

    auto* modos = new QHBoxLayout;
    Frame2 = new QGroupBox(QStringLiteral("Modo de Transferecia de archivos"), this);
    auto* l2 = new QVBoxLayout(Frame2);
    optBin = new QRadioButton(QStringLiteral("Transferencia de archivos binarios"), Frame2);
    optAscii = new QRadioButton(QStringLiteral("Transferencia de archivos ASCII"), Frame2);
    optBin->setChecked(true);
    l2->addWidget(optBin);
    l2->addWidget(optAscii);
    Frame3 = new QGroupBox(QStringLiteral("Modo de conexion"), this);
    auto* l3 = new QVBoxLayout(Frame3);
    optActive = new QRadioButton(QStringLiteral("Conexion Activa"), Frame3);
    optPassive = new QRadioButton(QStringLiteral("Conexion Pasiva"), Frame3);
    optActive->setChecked(true);
    l3->addWidget(optActive);
    l3->addWidget(optPassive);
    modos->addWidget(Frame2);
    modos->addWidget(Frame3);

    TxtDir = new QLineEdit(this);
    lv = new QTreeWidget(this);
    lv->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Last Accessed"), QStringLiteral("Attributes")});
    lv->setRootIsDecorated(false);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->header()->resizeSection(0, 220);
    lv->setMinimumSize(620, 260);

    auto* botones = new QGridLayout;
    cmdDownload = new QPushButton(QStringLiteral("Bajar Archivo del Servidor"), this);
    cmdDelete = new QPushButton(QStringLiteral("Eliminar Item"), this);
    cmdRefresh = new QPushButton(QStringLiteral("Refrescar Lista"), this);
    cmdUpload = new QPushButton(QStringLiteral("Subir Archivo al Server"), this);
    cmdRename = new QPushButton(QStringLiteral("Renombrar Archivo"), this);
    cmdCreateDir = new QPushButton(QStringLiteral("Crear un Directorio"), this);
    botones->addWidget(cmdDownload, 0, 0);
    botones->addWidget(cmdDelete, 0, 1);
    botones->addWidget(cmdRefresh, 0, 2);
    botones->addWidget(cmdUpload, 1, 0);
    botones->addWidget(cmdRename, 1, 1);
    botones->addWidget(cmdCreateDir, 1, 2);
    pb = new QProgressBar(this);
    pb->setTextVisible(false);
    pb->hide();

    raiz->addWidget(Frame1);
    raiz->addLayout(modos);
    raiz->addWidget(TxtDir);
    raiz->addWidget(lv);
    raiz->addLayout(botones);
    raiz->addWidget(pb);

    // Load: the client, the remembered connection, passive binary transfers.
    mFTP = new net::cFTP(this);
    mFTP->OcultarMsg = false;
    connect(mFTP, &net::cFTP::FileTransferProgress, this, &frmMainFTP::mFTP_FileTransferProgress);
    QSettings reg(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"), kAplicacion);
    reg.beginGroup(kSeccion);
    txtServer->setText(reg.value(QStringLiteral("Server")).toString());
    txtUser->setText(reg.value(QStringLiteral("User")).toString());
    // A password an older version left in the settings moves to the keyring.
    if (reg.contains(QStringLiteral("Password"))) {
        // The settings copy is removed only when it is empty or the keyring has taken it; after a
        // failed store it stays, and the next opening tries again. The move comes before the read
        // below so that the box is filled on that same opening.
        const QString viejo = reg.value(QStringLiteral("Password")).toString();
        if (viejo.isEmpty() || net::GuardaSecreto(ClaveSecreto(), viejo)) reg.remove(QStringLiteral("Password"));
    }
    txtPassword->setText(net::LeeSecreto(ClaveSecreto()).value_or(QString()));
    mFTP->SetModePassive();
    mFTP->SetTransferBinary();
    setWindowTitle(kNoConectado + QLatin1Char('.'));

    connect(cmdConnect, &QPushButton::clicked, this, &frmMainFTP::cmdConnect_Click);
    connect(cmdDisconnect, &QPushButton::clicked, this, &frmMainFTP::cmdDisconnect_Click);
    connect(cmdDownload, &QPushButton::clicked, this, &frmMainFTP::cmdDownload_Click);
    connect(cmdUpload, &QPushButton::clicked, this, &frmMainFTP::cmdUpload_Click);
    connect(cmdRename, &QPushButton::clicked, this, &frmMainFTP::cmdRename_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmMainFTP::cmdDelete_Click);
    connect(cmdCreateDir, &QPushButton::clicked, this, &frmMainFTP::cmdCreateDir_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmMainFTP::cmdRefresh_Click);
    connect(lv, &QTreeWidget::itemDoubleClicked, this, &frmMainFTP::lv_DblClick);
    connect(TxtDir, &QLineEdit::returnPressed, this, &frmMainFTP::TxtDir_Enter);
    connect(optActive, &QRadioButton::clicked, this, [this] { mFTP->SetModeActive(); });
    connect(optPassive, &QRadioButton::clicked, this, [this] { mFTP->SetModePassive(); });
    connect(optAscii, &QRadioButton::clicked, this, [this] { mFTP->SetTransferASCII(); });
    connect(optBin, &QRadioButton::clicked, this, [this] { mFTP->SetTransferBinary(); });
}

// The client is a child of the window, and QObject deletes children after this body has run, so
// mFTP is still alive here. This covers a window destroyed without a closeEvent.
frmMainFTP::~frmMainFTP() {
    if (mFTP) mFTP->CloseConnection();
}

void frmMainFTP::closeEvent(QCloseEvent* e) {
    // A transfer in course keeps the window (its client is in use).
    if (mFTP->EnTransferencia()) {
        e->ignore();
        return;
    }
    mFTP->CloseConnection();
    QDialog::closeEvent(e);
}

// True locks, false unlocks; the transfer handlers pair the two so that no second command from
// these controls reaches the busy client. Unlocking enables the whole set, so a control disabled
// for another reason would come back enabled.
void frmMainFTP::Ocupado(bool si) {
    for (QWidget* w : std::initializer_list<QWidget*>{cmdConnect, cmdDisconnect, cmdDownload, cmdDelete, cmdRefresh,
                                                      cmdUpload, cmdRename, cmdCreateDir, lv, TxtDir})
        w->setEnabled(!si);
}

void frmMainFTP::cmdConnect_Click() {
    if (!mFTP->OpenConnection(txtServer->text(), txtUser->text(), txtPassword->text(), PuertoConexion)) {
        base::MsgBox(QStringLiteral("No se pudo conectar"), base::vb::Critical, QStringLiteral("Aviso al Operador"));
        return;
    }
    // The folder is set before the refresh, because ActualizaListado reads it back from the client
    // for TxtDir.
    mFTP->SetFTPDirectory(QStringLiteral("/"));
    setWindowTitle(QStringLiteral("Conectado a ") + txtServer->text() + QStringLiteral(" como ") + txtUser->text() +
                   QStringLiteral(" a la hora: ") +
                   base::Regional().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    ActualizaListado();
    // Saved only now that the connection has succeeded, so a mistyped server or user does not
    // replace the remembered one. The password goes to the keyring, not into these settings.
    QSettings reg(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"), kAplicacion);
    reg.beginGroup(kSeccion);
    reg.setValue(QStringLiteral("Server"), txtServer->text());
    reg.setValue(QStringLiteral("User"), txtUser->text());
    net::GuardaSecreto(ClaveSecreto(), txtPassword->text());
}

// TxtDir takes the folder the client reports, not the one last asked for. Clearing the list
// deletes its rows, so a QTreeWidgetItem pointer taken before this call must not be used after it.
void frmMainFTP::ActualizaListado() {
    TxtDir->setText(mFTP->GetFTPDirectory().trimmed());
    mFTP->GetDirectoryListing(QStringLiteral("*.*"));
    lv->clear();
    const QIcon carpeta = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon archivo = style()->standardIcon(QStyle::SP_FileIcon);
    // Added ahead of the listing, so the way up exists even in an empty folder; Seleccion and
    // lv_DblClick recognise the row by this exact text.
    auto* arriba = new QTreeWidgetItem(lv, {QStringLiteral("..")});
    arriba->setIcon(0, carpeta);
    for (const net::cDirItem& e : mFTP->Directory()) {
        auto* it = new QTreeWidgetItem(lv, {e.Filename});
        if (e.Directory) {
            it->setIcon(0, carpeta);
            it->setText(1, QStringLiteral("< DIRECTORIO >"));
            continue;
        }
        it->setIcon(0, archivo);
        it->setText(1, QString::number(e.FileSize));
        it->setText(2, base::Regional().toString(e.LastWriteTime, QLocale::ShortFormat));
        // Each flag fills three characters, set or not, so the nine marks keep their places. An
        // archive, read-only file shows " A " in the first cell, " R " in the seventh and " - " in
        // the other seven.
        const auto marca = [](bool b, const char* m) { return b ? QString::fromLatin1(m) : QStringLiteral(" - "); };
        it->setText(3, marca(e.Archive, " A ") + marca(e.Compressed, " C ") + marca(e.Directory, " D ") +
                           marca(e.Hidden, " H ") + marca(e.Normal, " N ") + marca(e.Offline, " O ") +
                           marca(e.ReadOnly, " R ") + marca(e.System, " S ") + marca(e.Temporary, " T "));
    }
}

void frmMainFTP::cmdRefresh_Click() { ActualizaListado(); }

// Whether the row is a folder is looked up by name in the client's last listing, and a name
// missing there counts as a file. On false neither argument is touched, so callers must give
// carpeta a starting value.
bool frmMainFTP::Seleccion(QString& nombre, bool& carpeta) const {
    const QTreeWidgetItem* it = lv->currentItem();
    if (!it || it->text(0) == QLatin1String("..")) return false;
    nombre = it->text(0);
    const net::cDirItem* e = mFTP->Directory().Item(nombre);
    carpeta = e && e->Directory;
    return true;
}

// A folder is entered, a file is downloaded and ".." goes up one level. The download refreshes the
// list and so deletes the row the local pointer refers to; that pointer is read only on the branch
// without a download.
void frmMainFTP::lv_DblClick() {
    const QTreeWidgetItem* it = lv->currentItem();
    QString nombre;
    bool carpeta = false;
    if (Seleccion(nombre, carpeta)) {
        if (carpeta) mFTP->SetFTPDirectory(nombre);
        else cmdDownload_Click();
    } else if (it && it->text(0) == QLatin1String("..")) {
        mFTP->SetFTPDirectory(QStringLiteral(".."));
    }
    ActualizaListado();
}

// Only files pass. An empty destination skips the transfer, but the bar is still hidden and the
// list read again.
void frmMainFTP::cmdDownload_Click() {
    QString nombre;
    bool carpeta = false;
    if (!Seleccion(nombre, carpeta) || carpeta) return;
    QString destino = base::dialogs().GetSaveFileName(QString(), QString(), QString(), nombre).trimmed();
    pb->show();
    QElapsedTimer t;
    // Started after the dialog, so the time spent choosing is not counted. elapsed() is in
    // milliseconds: 1500 becomes 1.5 seconds.
    t.start();
    if (!destino.isEmpty()) {
        Ocupado(true);
        const bool ok = mFTP->FTPDownloadFile(destino, nombre);
        // Unlocked before the result is examined, so the controls come back after a failure too.
        Ocupado(false);
        if (ok)
            base::MsgBox(QStringLiteral("Bajada completada en ") +
                             base::Format(t.elapsed() / 1000.0, QStringLiteral("###,##0.00")) + QStringLiteral(" Segundos."),
                         base::vb::OKOnly, titulo());
        else base::MsgBox(mFTP->GetLastErrorMessage(), base::vb::OKOnly, titulo());
    }
    pb->hide();
    ActualizaListado();
}

// The remote name is the local file's name without its path: "/datos/lista.txt" goes up as
// "lista.txt". An empty path gives an empty name, and the transfer is skipped.
void frmMainFTP::cmdUpload_Click() {
    const QString origen = base::dialogs().GetOpenFileName(QString(), QString());
    QString remoto = QFileInfo(origen).fileName().trimmed();
    pb->show();
    QElapsedTimer t;
    t.start();
    if (!remoto.isEmpty()) {
        QString local = origen;
        Ocupado(true);
        const bool ok = mFTP->FTPUploadFile(local, remoto);
        Ocupado(false);
        if (ok)
            base::MsgBox(QStringLiteral("Subida de archivos completa en ") +
                             base::Format(t.elapsed() / 1000.0, QStringLiteral("###,##0.00")) + QStringLiteral(" segundos."),
                         base::vb::OKOnly, titulo());
        else base::MsgBox(mFTP->GetLastErrorMessage(), base::vb::OKOnly, titulo());
    }
    pb->hide();
    ActualizaListado();
}

void frmMainFTP::cmdRename_Click() {
    QString nombre;
    bool carpeta = false;
    if (!Seleccion(nombre, carpeta) || carpeta) return;
    const QString nuevo =
        base::InputBox(QStringLiteral("Por favor ingrese un nuevo nombre para este archivo:")).value_or(QString()).trimmed();
    // The comparison is exact, so a change of case alone, such as "lista.txt" to "Lista.txt", goes
    // on to the server.
    if (nuevo.isEmpty() || nuevo == nombre) return;
    // A rename onto a name in use would replace that file with this one's bytes: ask first.
    const qint64 existente = mFTP->GetFTPFileSize(nuevo);
    // The size doubles as an existence test: -2 stops the rename with the client's error, zero or
    // more means the name is taken (an empty file gives 0 and still needs the question), and other
    // negative values let the rename go ahead unasked.
    if (existente == -2) {
        base::MsgBox(mFTP->GetLastErrorMessage(), base::vb::OKOnly, titulo());
        return;
    }
    if (existente >= 0 &&
        base::MsgBox(QStringLiteral("Ya existe un archivo llamado ") + nuevo +
                         QStringLiteral(" en el servidor. ¿Desea reemplazarlo con ") + nombre + QStringLiteral("?"),
                     base::vb::YesNo | base::vb::Question | base::vb::DefaultButton2, titulo()) != base::vb::Yes)
        return;
    if (mFTP->RenameFTPFile(nombre, nuevo)) {
        base::MsgBox(QStringLiteral("Se ha renombrado al archivo correctamente"), base::vb::OKOnly, titulo());
        ActualizaListado();
    } else {
        base::MsgBox(mFTP->GetLastErrorMessage(), base::vb::OKOnly, titulo());
    }
}

void frmMainFTP::cmdDelete_Click() {
    QString nombre;
    bool carpeta = false;
    if (!Seleccion(nombre, carpeta)) return;
    if (base::MsgBox(QStringLiteral("Esta usted seguro que desea eliminar") + nombre + QLatin1Char('?'),
                     base::vb::YesNo | base::vb::Question, QStringLiteral("Delete?")) != base::vb::Yes)
        return;
    // The client has separate calls for folders and files, so the flag from Seleccion decides
    // which one runs. After a failure the list is left as it was.
    const bool ok = carpeta ? mFTP->RemoveFTPDirectory(nombre) : mFTP->DeleteFTPFile(nombre);
    if (!ok) {
        base::MsgBox(mFTP->GetLastErrorMessage(), base::vb::OKOnly, titulo());
        return;
    }
    base::MsgBox(carpeta ? QStringLiteral("El directorio ") + nombre + QStringLiteral(" fue eliminado correctamente")
                         : QStringLiteral("El Archivo ") + nombre + QStringLiteral(" fue eliminado correctamente."),
                 base::vb::Information, titulo());
    ActualizaListado();
}

void frmMainFTP::cmdCreateDir_Click() {
    const QString nombre =
        base::InputBox(QStringLiteral("Por Favor ingrese el nombre para el directorio:")).value_or(QString()).trimmed();
    if (nombre.isEmpty()) return;
    if (mFTP->CreateFTPDirectory(nombre)) {
        base::MsgBox(QStringLiteral("El Directorio ") + nombre + QStringLiteral(" fue creado correctamente"),
                     base::vb::Information, titulo());
        ActualizaListado();
    } else {
        base::MsgBox(mFTP->GetLastErrorMessage(), base::vb::OKOnly, titulo());
    }
}

// The connection boxes keep their text for a new connection. Emptying the list leaves Seleccion
// without a current row, so download, rename and delete end before calling the client.
void frmMainFTP::cmdDisconnect_Click() {
    mFTP->CloseConnection();
    lv->clear();
    TxtDir->clear();
    setWindowTitle(kNoConectado);
}

void frmMainFTP::TxtDir_Enter() {
    // After a refused change the typed text and the old list both stay, and the text can be
    // corrected.
    if (mFTP->SetFTPDirectory(TxtDir->text())) ActualizaListado();
}

// With 5242880 bytes in all the range is 0 to 5120, and 1048576 bytes done puts the bar at 1024. A
// total under 1024 gives the range 0 to 0, which Qt shows as a busy bar. The report of the full
// size does not move the bar.
void frmMainFTP::mFTP_FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes) {
    // Kilobytes, so that files beyond 2 GiB fit the bar's range.
    pb->setMaximum(int(qMin<qint64>(lTotalBytes / 1024, INT_MAX)));
    pb->setMinimum(0);
    if (lCurrentBytes < lTotalBytes) pb->setValue(int(qMin<qint64>(lCurrentBytes / 1024, INT_MAX)));
}

} // namespace mensajeria
