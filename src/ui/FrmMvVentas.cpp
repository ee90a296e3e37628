/*
 * Wraps a serial port in a property-style control that raises VbError on failure, and provides the
 * hidden window that owns one. The port number and line settings are only stored when set;
 * setPortOpen turns the number into a device file, opens it and applies the settings. Output then
 * blocks until its bytes have been handed over, so a caller can close the port right afterwards.
 * The port mapping and the write timeout are shared by every MSComm object.
 */
#include "ui/FrmMvVentas.h"
#include "ui/Geometria.h"
#include "base/Unica.h"

#include "base/Runtime.h"
#include "base/VbError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTableWidget>
#include <QToolBar>

namespace ui {

namespace {

// The static lives inside the function, so it exists from the first call on, whichever source
// file's initialisation makes that call. An empty function means the default device names.
std::function<QString(int)>& mapa() {
    static std::function<QString(int)> m;
    return m;
}
int& tiempoEscritura() {
    static int ms = 10000;
    return ms;
}

} // namespace

MSComm::MSComm(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("MSComm1"));
    m_port.setReadBufferSize(m_inBuffer);
    connect(&m_port, &QSerialPort::readyRead, this, &MSComm::OnComm);
}

MSComm::~MSComm() {
    if (m_port.isOpen()) m_port.close();
}

void MSComm::setCommPort(int puerto) {
    // The number is fixed while the port is open, because the error texts name m_puerto and must
    // match the device in use.
    if (m_port.isOpen()) throw base::VbError(8005, QStringLiteral("El puerto ya está abierto"), QStringLiteral("MSComm"));
    if (puerto < 1 || puerto > 16)
        throw base::VbError(8002, QStringLiteral("Número de puerto no válido"), QStringLiteral("MSComm"));
    m_puerto = puerto;
}

// Reports the stored values without asking the port; a new object answers "9600,n,8,1". The data
// bits can be cast to int because the enum values are the bit counts themselves.
QString MSComm::Settings() const {
    QChar p = u'n';
    switch (m_paridad) {
    case QSerialPort::EvenParity: p = u'e'; break;
    case QSerialPort::OddParity: p = u'o'; break;
    case QSerialPort::MarkParity: p = u'm'; break;
    case QSerialPort::SpaceParity: p = u's'; break;
    default: break;
    }
    const QString stop = m_parada == QSerialPort::TwoStop          ? QStringLiteral("2")
                         : m_parada == QSerialPort::OneAndHalfStop ? QStringLiteral("1.5")
                                                                   : QStringLiteral("1");
    return QStringLiteral("%1,%2,%3,%4").arg(m_baudios).arg(p).arg(int(m_datos)).arg(stop);
}

// Parses everything into locals and assigns the members only at the end, so a bad text raises 380
// and leaves the earlier settings whole. Blanks around each part and the case of the parity letter
// do not matter: "9600, E,7,2" gives even parity, 7 data bits and 2 stop bits. With the port open,
// new values wait for the next opening.
void MSComm::setSettings(const QString& s) {
    const QStringList p = s.split(u',');
    auto malo = [] { return base::VbError(380, QStringLiteral("Valor de propiedad no válido"), QStringLiteral("MSComm")); };
    if (p.size() != 4) throw malo();
    bool ok = false;
    const int baud = p[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0) throw malo();
    QSerialPort::Parity par;
    const QString pp = p[1].trimmed().toLower();
    if (pp == u"n") par = QSerialPort::NoParity;
    else if (pp == u"e") par = QSerialPort::EvenParity;
    else if (pp == u"o") par = QSerialPort::OddParity;
    else if (pp == u"m") par = QSerialPort::MarkParity;
    else if (pp == u"s") par = QSerialPort::SpaceParity;
    else throw malo();
    const int bits = p[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8) throw malo();
    const QString st = p[3].trimmed();
    QSerialPort::StopBits stop;
    if (st == u"1") stop = QSerialPort::OneStop;
    else if (st == u"1.5") stop = QSerialPort::OneAndHalfStop;
    else if (st == u"2") stop = QSerialPort::TwoStop;
    else throw malo();
    m_baudios = baud;
    m_paridad = par;
    m_datos = QSerialPort::DataBits(bits);
    m_parada = stop;
}

bool MSComm::PortOpen() const { return m_port.isOpen(); }

QString MSComm::NombreDispositivo(int puerto) const {
    // An installed mapping decides for every port number; there is no fallback to the default
    // name. If it answers an empty text, setPortOpen raises 8002.
    if (mapa()) return mapa()(puerto);
    // Device files count from 0 and ports from 1, so port 3 is "/dev/ttyS2".
    return QStringLiteral("/dev/ttyS%1").arg(puerto - 1);
}

void MSComm::setMapaPuertos(std::function<QString(int)> m) { mapa() = std::move(m); }
void MSComm::setTiempoEscritura(int ms) { tiempoEscritura() = ms; }

void MSComm::setPortOpen(bool abrir) {
    if (!abrir) {
        // Closing a port that is already closed does nothing, so callers may close without
        // checking.
        if (m_port.isOpen()) {
            m_port.flush();
            m_port.close();
        }
        return;
    }
    if (m_port.isOpen()) throw base::VbError(8005, QStringLiteral("El puerto ya está abierto"), QStringLiteral("MSComm"));
    const QString dispositivo = NombreDispositivo(m_puerto);
    // Checked before opening so that a missing device gets its own number, 8002, apart from the
    // 8005 and 8010 of a failed open.
    if (dispositivo.isEmpty() || !QFileInfo::exists(dispositivo))
        throw base::VbError(
            8002, QStringLiteral("Número de puerto no válido: COM%1 (%2 no existe)").arg(m_puerto).arg(dispositivo),
            QStringLiteral("MSComm"));
    m_port.setPortName(dispositivo);
    if (!m_port.open(QIODevice::ReadWrite)) {
        // QSerialPort reports PermissionError both for a device held by another process and for
        // missing access rights, so both give 8005; the system's reason in the text tells them
        // apart.
        const bool ocupado = m_port.error() == QSerialPort::PermissionError;
        const QString razon = m_port.errorString();
        throw base::VbError(
            ocupado ? 8005 : 8010,
            QStringLiteral("No se pudo abrir el puerto COM%1 (%2): %3").arg(m_puerto).arg(dispositivo, razon),
            QStringLiteral("MSComm"));
    }
    // The line settings of every ticket printer; a pseudo-terminal may refuse some of them, which
    // does not matter for what travels through it.
    m_port.setBaudRate(m_baudios);
    m_port.setParity(m_paridad);
    m_port.setDataBits(m_datos);
    m_port.setStopBits(m_parada);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
}

void MSComm::Output(const QString& texto) { Output(base::ToWindows1252(texto)); }

void MSComm::Output(const QByteArray& bytes) {
    if (!m_port.isOpen())
        throw base::VbError(8018, QStringLiteral("La operación sólo es válida con el puerto abierto"),
                            QStringLiteral("MSComm"));
    qint64 escritos = 0;
    // write() may take only part of the data, so the loop goes on from the first byte not yet
    // taken. This only fills QSerialPort's own buffer; the loop below moves it to the device.
    while (escritos < bytes.size()) {
        const qint64 n = m_port.write(bytes.constData() + escritos, bytes.size() - escritos);
        if (n < 0)
            throw base::VbError(
                8010, QStringLiteral("No se pudo escribir en el puerto COM%1: %2").arg(m_puerto).arg(m_port.errorString()),
                QStringLiteral("MSComm"));
        escritos += n;
    }
    while (m_port.bytesToWrite() > 0) {
        // The timeout covers each wait, not the whole text. With 10000 ms, three waits of 6
        // seconds each succeed although they add up to 18; the error comes only when one wait
        // passes without progress.
        if (!m_port.waitForBytesWritten(tiempoEscritura()))
            throw base::VbError(8010,
                                QStringLiteral("La impresora del puerto COM%1 no recibió el texto: %2")
                                    .arg(m_puerto)
                                    .arg(m_port.errorString()),
                                QStringLiteral("MSComm"));
    }
}

FrmMvVentas::FrmMvVentas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrmMvVentas"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(twipsAPixeles(QSize(5955, 3030)));
    m_MSFlexGrid1 = new QTableWidget(this);
    m_MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_MSFlexGrid3 = new QTableWidget(this);
    m_MSFlexGrid3->setObjectName(QStringLiteral("MSFlexGrid3"));
    m_TbarImp = new QToolBar(this);
    m_TbarImp->setObjectName(QStringLiteral("TbarImp"));
    // The captions hold accented letters, so they are read as UTF-8; reading them as Latin-1 would
    // garble "Facturación".
    for (const char* b :
         {"Imprimir Comprobante", "Fijar Fecha de Facturación", "Fijar Cliente", "Cambiar usuario", "Mensaje"})
        m_TbarImp->addAction(QString::fromUtf8(b));
}

FrmMvVentas& gFrmMvVentas() { return base::Unica<FrmMvVentas>::Obtener(); }

} // namespace ui
