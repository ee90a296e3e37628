// Kitchen and bar tickets: the configuration file both readers share, the ticket's bytes, and the
// whole print to a serial printer played by a pseudo-terminal.
#include "RecibosFixture.h"

#include "base/Clock.h"
#include "base/Paths.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "vouchers/receipts/Recibos.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

using namespace recibostest;
using recibos::RegistroComandera;

namespace {

// Sets the heading, number, customer and footer switches to "S" and the two-line detail to "N".
// Encabezado1 is left unset, so a test that wants text there assigns it afterwards. Callers pass
// the port as five characters with a trailing blank, as in "COM7 ".
RegistroComandera registro(const QString& estacion, const QString& nombre, const QString& puerto) {
    RegistroComandera r;
    r.Estacion = estacion;
    r.Comandera = nombre;
    r.Puerto = puerto;
    r.ImprimeEncabezado1 = QStringLiteral("S");
    r.ImprimeEncabezado2 = QStringLiteral("S");
    r.Encabezado2 = QStringLiteral("Av. Corrientes 1234 - CABA");
    r.ImprimeNumero = QStringLiteral("S");
    r.ImprimeCliente = QStringLiteral("S");
    r.ImprimePie = QStringLiteral("S");
    r.Pie = QStringLiteral("¡Gracias por su visita!");
    r.DetalleEnDosLineas = QStringLiteral("N");
    return r;
}

// Replaces the printer file with the records back to back, then appends cola for a tail that is
// not a whole record. The assertion ends just this helper, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop the test too.
void escribe(const QList<RegistroComandera>& registros, const QByteArray& cola = {}) {
    QByteArray b;
    for (const auto& r : registros) b += r.Bytes();
    QFile f(recibos::ArchivoComanderas());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b + cola);
}

// A golden file that cannot be opened gives empty bytes, so the failure shows up in the caller's
// comparison with the printed ticket.
QByteArray golden(const char* nombre) {
    QFile f(QStringLiteral(AGENDA_SOURCE_DIR "/tests/receipts/golden/") + QLatin1String(nombre));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A serial printer: the master side of a pseudo-terminal; the program opens the slave by the port
// number's device setting.
class Impresora {
public:
    // The environment variable is set last, once the slave's name is known; an early return leaves
    // m_esclavo empty, which valida() reports. Printers alive at the same time need different port
    // numbers, because the number is what tells their variables apart.
    explicit Impresora(int puerto) : m_puerto(puerto) {
        m_fd = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0) return;
        m_esclavo = QString::fromLatin1(ptsname(m_fd));
        qputenv(variable().constData(), m_esclavo.toLocal8Bit());
    }
    // Removes the setting along with the terminal, so a later test using the same port number is
    // not sent to a slave that is gone.
    ~Impresora() {
        qunsetenv(variable().constData());
        if (m_fd >= 0) ::close(m_fd);
    }
    bool valida() const { return m_fd >= 0 && !m_esclavo.isEmpty(); }
    // What the printer received, waiting up to two seconds for more.
    QByteArray recibido() {
        QByteArray b;
        QElapsedTimer t;
        t.start();
        // A silence of 100 ms ends the wait once something has arrived; before that, polling goes
        // on, so a slow first byte is not taken for an empty ticket. The two seconds run from the
        // call, not from the last byte.
        while (t.elapsed() < 2000) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) {
                if (!b.isEmpty()) break;
                continue;
            }
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            // When the slave side has been closed, poll reports the hang-up and, on Linux, read
            // fails after the buffered bytes are drained. This is therefore a normal way to
            // finish, and b keeps what was read.
            if (n <= 0) break;
            b.append(buf, n);
        }
        return b;
    }

private:
    // Returned by value: callers take constData() inside the same full expression, while the
    // temporary is still alive.
    QByteArray variable() const { return "AGENDA_COMANDERA_COM" + QByteArray::number(m_puerto); }
    int m_puerto;
    int m_fd = -1;
    QString m_esclavo;
};

class Comandera : public RecibosFixture {
protected:
    // The names go in after the base set-up. Together they form the station key of the records
    // below, "PC-SALON|MOZO1", whose letter case differs from the names set here: the lookup has
    // to ignore case.
    void SetUp() override {
        RecibosFixture::SetUp();
        inhouse::EstacionTrabajo::setNombresParaPruebas(QStringLiteral("pc-salon"), QStringLiteral("Mozo1"));
    }
};

} // namespace

TEST_F(Comandera, MissingFileIsCreatedEmptyInTheDataFolder) {
    const QString ruta = recibos::ArchivoComanderas();
    EXPECT_TRUE(ruta.startsWith(base::dataDir()));
    // Removing the file first makes the lookup itself responsible for creating it; an empty file
    // then answers "not found" without touching the flag.
    QFile::remove(ruta);
    bool existe = false;
    recibos::ExisteComandera(existe, QStringLiteral("COCINA"));
    EXPECT_FALSE(existe);
    EXPECT_TRUE(QFileInfo::exists(ruta));
    EXPECT_EQ(QFileInfo(ruta).size(), 0);
}

TEST_F(Comandera, TheRecordOfThisWorkstationAndPrinter) {
    // It has the same printer name as cocina and comes first in the file. A lookup by name alone
    // would answer port 1 instead of 3, so the workstation must match too.
    auto otra = registro(QStringLiteral("OTRA-PC|mozo1"), QStringLiteral("COCINA"), QStringLiteral("COM1 "));
    auto sinNombre = registro(QStringLiteral("PC-SALON|MOZO1"), QStringLiteral(""), QStringLiteral("COM2 "));
    auto barra = registro(QStringLiteral("PC-SALON|MOZO1"), QStringLiteral("Barra"), QStringLiteral("com4 "));
    auto cocina = registro(QStringLiteral("pc-salon|mozo1"), QStringLiteral("COCINA"), QStringLiteral("COM3 "));
    // A second match for the same workstation and printer. The first in file order wins, so
    // "COCINA" must give port 3 and not 9.
    auto cocina2 = registro(QStringLiteral("PC-SALON|MOZO1"), QStringLiteral("COCINA"), QStringLiteral("COM9 "));
    // 90 bytes of a partial record at the end are never read.
    ASSERT_NO_FATAL_FAILURE(escribe({otra, sinNombre, barra, cocina, cocina2}, QByteArray(90, 'X')));
    // The file is read, never opened for writing.
    QFile(recibos::ArchivoComanderas()).setPermissions(QFileDevice::ReadOwner);

    // The port is compared just for requests that are found, so the 0 beside "Salon" is a filler.
    struct Caso {
        const char* pedido;
        bool existe;
        int puerto;
    };
    for (const Caso& c : {Caso{"COCINA", true, 3}, Caso{"cocina", true, 3}, Caso{"BARRA", true, 4}, Caso{"", true, 4},
                          Caso{"Salon", false, 0}}) {
        bool existe = false;
        recibos::ExisteComandera(existe, QString::fromLatin1(c.pedido));
        EXPECT_EQ(existe, c.existe) << c.pedido;
        if (existe) EXPECT_EQ(recibos::RegistroComanderaActual().NumeroPuerto(), c.puerto) << c.pedido;
    }
    // Not found leaves the caller's flag as it was.
    bool existe = true;
    recibos::ExisteComandera(existe, QStringLiteral("Salon"));
    EXPECT_TRUE(existe);
    // A failed search keeps the current record as well as the flag: it is still the one found last
    // in the loop. Puerto holds the text as stored, lower case and trailing blank included, while
    // NumeroPuerto() reads 4 from it.
    EXPECT_EQ(recibos::RegistroComanderaActual().Puerto, QStringLiteral("com4 "));

    // A file of 1,000 bytes holds one record.
    QFile(recibos::ArchivoComanderas()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The write permission has to be back before this call, or the open in escribe fails. One
    // record plus 90 blanks makes 1,000 bytes, so a record takes 910 and the remainder is too
    // short to be a second one.
    ASSERT_NO_FATAL_FAILURE(escribe({cocina}, QByteArray(90, ' ')));
    EXPECT_EQ(QFileInfo(recibos::ArchivoComanderas()).size(), 1000);
    EXPECT_TRUE(recibos::ExisteComandera(QStringLiteral("Cocina")));
}

TEST_F(Comandera, PartialTicketItemLines) {
    RegistroComandera r;
    recibos::ComprobanteTicket cpte;
    // The letters run from a to z and start over, which makes a position recognisable in the
    // output: character 27 is "a" again and character 28 is "b".
    auto item = [](int largo, const char* talle) {
        recibos::ItemTicket i;
        QString d;
        for (int k = 1; k <= largo; ++k) d += QChar(QLatin1Char('a' + (k - 1) % 26));
        i.Descripcion = d;
        i.Cantidad = 1;
        i.TalleDefault = QString::fromLatin1(talle);
        return i;
    };
    const QDateTime ahora(QDate(2024, 3, 5), QTime(21, 40));
    // Keeps an item's first line, recognised by the quantity "1,00" and two blanks, and its
    // continuations, indented by six. The filter depends on the quantity being 1, and would also
    // count a heading or footer line starting with six blanks.
    auto lineas = [&](const QList<recibos::ItemTicket>& items) {
        QList<QByteArray> l = recibos::ArmaTicket(r, cpte, items, true, false, ahora).split('\n');
        QList<QByteArray> r2;
        for (const auto& x : l)
            if (x.startsWith("1,00  ") || x.startsWith("      ")) r2 << x;
        return r2;
    };
    // A line holds 27 characters of description, so 27 fit on one and the 28th opens a second.
    EXPECT_EQ(lineas({item(27, "C")}).size(), 1);
    const auto dos = lineas({item(28, "c")});
    ASSERT_EQ(dos.size(), 2);
    EXPECT_EQ(dos[1], QByteArray("      b")); // its 28th character
    // 81 is three full lines of 27. The size "CB" is printed on the kitchen ticket just as "C" and
    // "c" are.
    EXPECT_EQ(lineas({item(81, "CB")}).size(), 3);
    const auto corta = lineas({item(90, "C")});
    ASSERT_EQ(corta.size(), 3);
    EXPECT_EQ(corta[2].size(), 6 + 27); // characters 82 to 90 are not printed
    EXPECT_TRUE(lineas({item(10, "B")}).isEmpty()); // a bar article on the kitchen ticket

    // The price line of a full ticket: 24 + "$ " + 7.
    EXPECT_EQ(recibos::FormatoLineaPrecio(QStringLiteral("[1,00 X $ 150,00] Pizza muzzarella"), 150, 33),
              QStringLiteral("[1,00 X $ 150,00] Pizza $  150,00"));
}

TEST_F(Comandera, KitchenAndBarTicketsOnASerialPrinter) {
    creaPedido();
    // The clock is pinned so that the date and time cannot make the bytes differ from the golden
    // files between runs.
    base::Clock::setWorkstationNow(QDateTime(QDate(2024, 3, 5), QTime(21, 40, 12)));
    // The numbers must agree with the ports "COM7 " and "COM8 " of the records below, since each
    // one names the variable that leads to its terminal.
    Impresora cocina(7), barra(8);
    ASSERT_TRUE(cocina.valida() && barra.valida());
    auto rc = registro(QStringLiteral("PC-SALON|MOZO1"), QStringLiteral("COCINA"), QStringLiteral("COM7 "));
    auto rb = registro(QStringLiteral("PC-SALON|MOZO1"), QStringLiteral("BARRA"), QStringLiteral("COM8 "));
    rb.DetalleEnDosLineas = QStringLiteral("S");
    rb.ImprimeCliente = QStringLiteral("N");
    rb.Encabezado1 = QStringLiteral("La Parrilla de Frío Austral");
    ASSERT_NO_FATAL_FAILURE(escribe({rc, rb}));

    // The request carries the printer's name after the colon, and neither the name nor the word
    // before it needs the record's letter case. The two flags pick the kitchen items and the bar
    // items, in that order.
    ASSERT_TRUE(recibos::ImprimeEnComandera(QStringLiteral("PE"), QStringLiteral("000100000042X"),
                                            QStringLiteral("Comandera : cocina"), true, false));
    const QByteArray ticketCocina = cocina.recibido();
    ASSERT_TRUE(recibos::ImprimeEnComandera(QStringLiteral("PE"), QStringLiteral("000100000042X"),
                                            QStringLiteral("COMANDERA : Barra"), false, true));
    const QByteArray ticketBarra = barra.recibido();
    // With both flags off the full ticket is printed. It goes to the kitchen's terminal again, so
    // the first ticket had to be read out before this call or the two would run together.
    ASSERT_TRUE(recibos::ImprimeEnComandera(QStringLiteral("PE"), QStringLiteral("000100000042X"),
                                            QStringLiteral("Comandera : COCINA"), false, false));
    const QByteArray ticketCompleto = cocina.recibido();
    // Setting this variable rewrites the golden files from the current output, and the golden
    // comparisons below then compare the tickets with themselves. In such a run the text checks
    // are what still tests the kitchen ticket.
    if (qEnvironmentVariableIsSet("AGENDA_ACTUALIZA_GOLDEN")) {
        for (auto [nombre, bytes] : {std::pair{"cocina.bin", ticketCocina}, std::pair{"barra.bin", ticketBarra},
                                     std::pair{"completo.bin", ticketCompleto}}) {
            QFile f(QStringLiteral(AGENDA_SOURCE_DIR "/tests/receipts/golden/") + QLatin1String(nombre));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
    // The empanadas prepared beyond the order print with their negative quantity; the flan, half
    // prepared, with what is left; nothing of what the bar serves.
    EXPECT_TRUE(ticketCocina.contains("\n-2,00  Empanada de carne cortada a\n")) << ticketCocina.toStdString();
    EXPECT_TRUE(ticketCocina.contains("\n1,00  Flan casero con dulce de le\n")) << ticketCocina.toStdString();
    EXPECT_FALSE(ticketCocina.contains("Cerveza"));
    EXPECT_EQ(ticketCocina, golden("cocina.bin"));
    EXPECT_EQ(ticketBarra, golden("barra.bin"));
    EXPECT_EQ(ticketCompleto, golden("completo.bin"));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Comandera, NoRecordOrNoPortIsToldAndNothingIsSent) {
    creaPedido();
    ASSERT_NO_FATAL_FAILURE(
        escribe({registro(QStringLiteral("PC-SALON|MOZO1"), QStringLiteral("COCINA"), QStringLiteral("COM6 "))}));
    int envios = 0;
    // Stands in for the serial port: it counts the attempts and reports each as failed, so no
    // terminal is needed for COM6.
    recibos::setEscritorSerie([&](int, const QByteArray&) {
        ++envios;
        return false;
    });
    // The request has no colon and no printer name, so no record is chosen. The operator is told
    // before the writer is reached, which the count of 0 confirms.
    EXPECT_FALSE(recibos::ImprimeEnComandera(QStringLiteral("PE"), QStringLiteral("000100000042X"),
                                             QStringLiteral("Comandera"), false, false));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Aviso al operador!!! - 7"));
    EXPECT_EQ(envios, 0);

    // Here the record is found and the writer is called once, without a retry after its failure.
    // The message quotes the port as stored, hence the blank in "(COM6 )".
    EXPECT_FALSE(recibos::ImprimeEnComandera(QStringLiteral("PE"), QStringLiteral("000100000042X"),
                                             QStringLiteral("Comandera : COCINA"), false, false));
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_EQ(dlg->questions()[1].prompt,
              QStringLiteral("Error de Comunicacion con el Puerto seleccionado (COM6 ) verifiquelo y "
                             "vuelva a intentarlo. EL COMPROBANTE NO SE HA IMPRESO"));
    EXPECT_EQ(envios, 1);
    // The lambda refers to the local envios, so it must be taken out before the test returns.
    recibos::setEscritorSerie({});
}
