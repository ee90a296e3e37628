// The serial port of the ticket printers, against a pseudo-terminal pair standing for the printer.
#include "ui/FrmMvVentas.h"

#include "base/VbError.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal: the test reads the printer side (master); the program opens the slave device.
struct Pty {
    // -1 marks an end that was not opened, so the destructor closes only the descriptors openpty
    // filled in.
    int master = -1, slave = -1;
    QString nombre;
    Pty() {
        char name[256] = {};
        // On failure nombre stays empty, which the test checks before it maps the port.
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            nombre = QString::fromLocal8Bit(name);
            termios t{};
            tcgetattr(slave, &t);
            // With default output processing a "\n" would arrive at the master as "\r\n", and the
            // byte-for-byte comparison would fail.
            cfmakeraw(&t); // the printer receives the bytes as they are
            tcsetattr(slave, TCSANOW, &t);
        }
    }
    ~Pty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
    // Gathers output until esperados bytes are in or ms milliseconds have passed, and returns
    // whatever came. A lost byte therefore shows as a mismatch, not as a hang. One read takes up
    // to 512 bytes, so the result can also be longer than asked.
    QByteArray lee(int esperados, int ms = 3000) const {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (out.size() < esperados && t.elapsed() < ms) {
            pollfd p{master, POLLIN, 0};
            // Waits at most 100 ms at a time, so the loop gets back to its deadline even if
            // nothing is written.
            if (poll(&p, 1, 100) > 0) {
                char buf[512];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) out.append(buf, int(n));
            }
        }
        return out;
    }
};

class FrmMvVentasTest : public testsupport::ScriptedDialogsFixture {
protected:
    // The form is shared between tests, and a port left open would make the next test's
    // setCommPort throw.
    void TearDown() override {
        ui::gFrmMvVentas().MSComm1.setPortOpen(false);
        ui::MSComm::setMapaPuertos(nullptr);
        ScriptedDialogsFixture::TearDown();
    }
};

TEST_F(FrmMvVentasTest, TicketTextReachesThePrinterAsSingleByteCharacters) {
    Pty pty;
    ASSERT_FALSE(pty.nombre.isEmpty());
    ui::MSComm::setMapaPuertos([&](int n) { return n == 3 ? pty.nombre : QString(); });
    ui::FrmMvVentas& f = ui::gFrmMvVentas();
    EXPECT_FALSE(f.isVisible());
    ui::MSComm& com = f.MSComm1;
    EXPECT_EQ(com.Settings(), "9600,n,8,1");
    EXPECT_EQ(com.InBufferSize(), 1024);
    EXPECT_EQ(com.OutBufferSize(), 512);
    EXPECT_EQ(com.ParityReplace(), "?");

    com.setCommPort(3);
    com.setPortOpen(true);
    EXPECT_TRUE(com.PortOpen());
    // Printer control codes and Spanish letters, one byte each (Windows-1252).
    const QString ticket = QStringLiteral("\x1b@MESA 4\r\n2 x Ñoquis con salsa\r\n1 x Café\r\n\x1dV\x01");
    com.Output(ticket);
    // Ñ must arrive as the single byte D1 and é as E9; in UTF-8 each would take two bytes.
    const QByteArray esperado = QByteArray("\x1b@MESA 4\r\n2 x \xd1oquis con salsa\r\n1 x Caf\xe9\r\n\x1dV\x01");
    EXPECT_EQ(pty.lee(esperado.size()), esperado);
    // The port number cannot change while the port is open.
    EXPECT_THROW(com.setCommPort(1), base::VbError);
    com.setPortOpen(false);
    EXPECT_FALSE(com.PortOpen());
}

TEST_F(FrmMvVentasTest, PortsThatCannotBeUsedRaiseClearErrors) {
    ui::MSComm& com = ui::gFrmMvVentas().MSComm1;
    // Each port number leads to a device that does not exist, so it is the opening that fails, not
    // the choice of number.
    ui::MSComm::setMapaPuertos([](int) { return QStringLiteral("/dev/no-existe-esta-impresora"); });
    com.setCommPort(2);
    try {
        com.setPortOpen(true);
        FAIL() << "opened a missing port";
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), 8002);
        EXPECT_TRUE(e.Description().contains("COM2")) << e.Description().toStdString();
    }
    EXPECT_FALSE(com.PortOpen());
    try {
        // The failed opening left the port closed, so writing raises its own error, 8018 and not
        // 8002.
        com.Output(QStringLiteral("x"));
        FAIL() << "wrote to a closed port";
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), 8018);
    }
    EXPECT_THROW(com.setCommPort(0), base::VbError);
    EXPECT_THROW(com.setSettings(QStringLiteral("9600,x,8,1")), base::VbError);
    com.setSettings(QStringLiteral("19200,e,7,2"));
    EXPECT_EQ(com.Settings(), "19200,e,7,2");
    // Puts back the settings the ticket test expects to find on the shared form, whichever test
    // runs first.
    com.setSettings(QStringLiteral("9600,n,8,1"));
}

} // namespace
