#pragma once
// The FTP browser: connect with server, user and password (server and user remembered per user,
// the password in the keyring), see the current remote folder, walk into folders and back, upload
// and download single files with the time they took, rename files, delete files and folders,
// create folders, choose active or passive connection and ASCII or binary transfers.
// Every FTP operation goes through the window's own client (net::cFTP).
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QProgressBar;
class QGroupBox;

namespace net {
class cFTP;
}

namespace mensajeria {

class frmMainFTP : public QDialog {
    Q_OBJECT
public:
    explicit frmMainFTP(QWidget* parent = nullptr);
    ~frmMainFTP() override;

    net::cFTP* mFTP = nullptr;
    // The port of every connection (tests point it at a local server).
    int PuertoConexion = 21;

    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtServer = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QGroupBox* Frame2 = nullptr;
    QRadioButton* optBin = nullptr;
    QRadioButton* optAscii = nullptr;
    QGroupBox* Frame3 = nullptr;
    QRadioButton* optActive = nullptr;
    QRadioButton* optPassive = nullptr;
    QLineEdit* TxtProxy = nullptr;
    QLineEdit* TxtProxyPass = nullptr;
    QPushButton* cmdConnect = nullptr;
    QPushButton* cmdDisconnect = nullptr;
    QLineEdit* TxtDir = nullptr;
    QTreeWidget* lv = nullptr;
    QPushButton* cmdDownload = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdUpload = nullptr;
    QPushButton* cmdRename = nullptr;
    QPushButton* cmdCreateDir = nullptr;
    QProgressBar* pb = nullptr;

    // The key of the browser's password in the secret store (its other settings: application
    // "REDERCliente", section "Settings", in the program's settings folder).
    static QString ClaveSecreto();

public slots:
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void cmdDownload_Click();
    void cmdUpload_Click();
    void cmdRename_Click();
    void cmdDelete_Click();
    void cmdCreateDir_Click();
    void cmdRefresh_Click();
    void lv_DblClick();
    void TxtDir_Enter();
    void mFTP_FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void ActualizaListado();
    // The selected row's name and whether it is a folder; false without a selection or on "..".
    bool Seleccion(QString& nombre, bool& carpeta) const;
    void Ocupado(bool si);
};

} // namespace mensajeria
