#pragma once
// The hidden window that carries the serial port of the kitchen and bar ticket printers. The ticket
// printing sets the port number, opens the port, writes the ticket text and closes the port again;
// every other setting of the line is the control's own: 9600 baud, no parity, 8 data bits, 1 stop
// bit, no flow control.
//
//   ui::MSComm& com = ui::gFrmMvVentas().MSComm1;
//   com.setCommPort(2);            // the printer's port
//   com.setPortOpen(true);         // raises a VbError with the reason when it cannot open
//   com.Output(ticket);            // the text as the printer's single-byte characters
//   com.setPortOpen(false);
//
// Port numbers name device files: port n is "/dev/ttyS<n-1>" unless the setting maps it elsewhere
// (setMapaPuertos, e.g. a USB adapter "/dev/ttyUSB0" or a pseudo-terminal in the tests).
#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <QWidget>

#include <functional>

class QTableWidget;
class QToolBar;

namespace ui {

class MSComm : public QObject {
    Q_OBJECT
public:
    explicit MSComm(QObject* parent = nullptr);
    ~MSComm() override;

    int CommPort() const { return m_puerto; }
    // Raises 8005 ("El puerto ya está abierto") while the port is open.
    void setCommPort(int puerto);
    // "9600,n,8,1": baud, parity (n, e, o, m, s), data bits, stop bits. Raises 380 for a bad text.
    QString Settings() const;
    void setSettings(const QString& s);
    int InBufferSize() const { return m_inBuffer; }
    int OutBufferSize() const { return m_outBuffer; }
    QString ParityReplace() const { return m_parityReplace; }
    int Handshaking() const { return 0; } // none

    bool PortOpen() const;
    // Opens or closes the port. Opening a port that does not exist or is busy raises a VbError
    // (8002 "Número de puerto no válido", 8005 "El puerto ya está abierto", 8010 otherwise) with the
    // device and the system's reason.
    void setPortOpen(bool abrir);
    // Writes the text (as Windows-1252 bytes, the printers' character set) and waits until it has
    // left; raises 8018 when the port is closed and 8010 when the write fails or times out.
    void Output(const QString& texto);
    void Output(const QByteArray& bytes);

    // The device file of a port number.
    QString NombreDispositivo(int puerto) const;
    // The setting that maps port numbers to device files (nullptr restores "/dev/ttyS<n-1>").
    static void setMapaPuertos(std::function<QString(int)> mapa);
    // Milliseconds a write may take before it fails (default 10,000).
    static void setTiempoEscritura(int ms);

signals:
    void OnComm();

private:
    QSerialPort m_port;
    int m_puerto = 1;
    qint32 m_baudios = 9600;
    QSerialPort::Parity m_paridad = QSerialPort::NoParity;
    QSerialPort::DataBits m_datos = QSerialPort::Data8;
    QSerialPort::StopBits m_parada = QSerialPort::OneStop;
    int m_inBuffer = 1024;
    int m_outBuffer = 512;
    QString m_parityReplace = QStringLiteral("?");
};

class FrmMvVentas : public QWidget {
    Q_OBJECT
public:
    explicit FrmMvVentas(QWidget* parent = nullptr);

    // The controls, for the program and its tests.
    QTableWidget* MSFlexGrid1() const { return m_MSFlexGrid1; }
    QTableWidget* MSFlexGrid3() const { return m_MSFlexGrid3; }
    QToolBar* TbarImp() const { return m_TbarImp; }

    MSComm MSComm1;

    // Kept in the interface; nothing calls them.
    void AgregoRegargo(const QVariant&) {}
    void AnulacionCompleta(const QString&, const QString&, const QString&, const QString&) {}
    void ObtieneBorrador() {}

private:
    QTableWidget* m_MSFlexGrid1 = nullptr;
    QTableWidget* m_MSFlexGrid3 = nullptr;
    QToolBar* m_TbarImp = nullptr;
};

// The window, created hidden the first time the ticket printing names it.
FrmMvVentas& gFrmMvVentas();

} // namespace ui
