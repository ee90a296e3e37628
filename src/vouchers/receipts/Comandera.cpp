// Kitchen and bar tickets on serial ticket printers, and their configuration file
// "Comanderas.cfg": one reader of the file for the printer check and the ticket.
#include "vouchers/receipts/Recibos.h"

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModGlobalErrores.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSerialPort>

// Builds kitchen, bar and bill tickets as byte streams for serial printers and sends them to the
// printer set up for this workstation. ImprimeEnComandera drives it: it looks the printer up in
// the configuration file, reads the voucher and its lines from the database, has ArmaTicket
// compose the whole ticket in memory, and only then hands the bytes to the port or to a writer set
// in its place. ArmaTicket touches neither database nor port, so its output depends on its
// arguments alone. Two function-local statics are shared: the record of the last printer found and
// the replacement writer.
Q_LOGGING_CATEGORY(lcComandera, "agenda.vouchers.comandera")

namespace recibos {

namespace {

constexpr auto CI = Qt::CaseInsensitive;
inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

// The fields of a record, in order: offset follows from the widths.
struct Campo {
    // Pointer to member, so that one table serves both reading and writing, and the two directions
    // cannot disagree about order or widths.
    QString RegistroComandera::*miembro;
    // Width in bytes of the Windows-1252 text, not in QString characters.
    int ancho;
};
// The record has no separators, so changing a width or the order shifts all fields after it and
// makes existing files unreadable. Comandera starts at byte 254, Puerto at 254 + 150 = 404, and
// the widths add up to 910 bytes, which RegistroComandera::Largo has to match because
// BuscaComandera cuts the file by it.
const Campo kCampos[] = {
    {&RegistroComandera::Estacion, 254},
    {&RegistroComandera::Comandera, 150},
    {&RegistroComandera::Puerto, 5},
    {&RegistroComandera::Campo4, 2},
    {&RegistroComandera::ImprimeEncabezado1, 1},
    {&RegistroComandera::Encabezado1, 150},
    {&RegistroComandera::ImprimeEncabezado2, 1},
    {&RegistroComandera::Encabezado2, 150},
    {&RegistroComandera::ImprimeNumero, 1},
    {&RegistroComandera::ImprimeCliente, 1},
    {&RegistroComandera::ImprimePie, 1},
    {&RegistroComandera::Pie, 150},
    {&RegistroComandera::Campo13, 1},
    {&RegistroComandera::Campo14, 20},
    {&RegistroComandera::Campo15, 20},
    {&RegistroComandera::DetalleEnDosLineas, 1},
    {&RegistroComandera::Campo17, 2},
};

// Flags are one-letter texts: "S" or "s" means yes, and a blank or another letter means no.
bool si(const QString& bandera) { return bandera.trimmed().compare(QLatin1String("S"), CI) == 0; }

// Holds the function that setEscritorSerie puts in place of the serial port. While it is empty,
// ImprimeEnComandera writes to the real device. Being a local static, it is constructed on first
// use and does not depend on initialisation order between source files.
std::function<bool(int, const QByteArray&)>& escritor() {
    static std::function<bool(int, const QByteArray&)> e;
    return e;
}

} // namespace

// ------------------------------------------------------------------ the configuration file

int RegistroComandera::NumeroPuerto() const {
    static const QRegularExpression com(QStringLiteral("COM"), QRegularExpression::CaseInsensitiveOption);
    // Works on a copy, so Puerto keeps its text for the error message. "COM3 " loses "COM", is
    // trimmed to "3" and gives 3; a field without a number gives 0, which ImprimeEnComandera
    // treats as no port.
    return int(base::Val(QString(Puerto).remove(com).trimmed()));
}

RegistroComandera RegistroComandera::DesdeBytes(const QByteArray& registro) {
    RegistroComandera r;
    int desde = 0;
    for (const Campo& c : kCampos) {
        const QString valor = base::FromWindows1252(registro.mid(desde, c.ancho));
        // Puerto keeps its text exactly as stored, padding included, and NumeroPuerto trims it
        // when needed; the other fields go through TextoFijo.
        r.*(c.miembro) = c.miembro == &RegistroComandera::Puerto ? valor : util().TextoFijo(valor);
        desde += c.ancho;
    }
    return r;
}

QByteArray RegistroComandera::Bytes() const {
    QByteArray b;
    for (const Campo& c : kCampos) {
        // Cutting after the conversion is sound because Windows-1252 uses one byte per character.
        // A longer value loses its end and a shorter one is filled with spaces, so each field
        // takes exactly its width and the next one starts where DesdeBytes looks for it.
        QByteArray v = base::ToWindows1252(this->*(c.miembro)).left(c.ancho);
        v.append(QByteArray(c.ancho - v.size(), ' '));
        b += v;
    }
    return b;
}

QString ArchivoComanderas() { return base::dataFile(QStringLiteral("Comanderas.cfg")); }

// Returns the first record of this workstation and Windows user whose printer name matches,
// ignoring case. An empty Comandera accepts the first named printer of the station. encontrado may
// be null when only the answer matters, and it is left untouched when nothing is found.
bool BuscaComandera(const QString& Comandera, RegistroComandera* encontrado) {
    const QString ruta = ArchivoComanderas();
    if (!QFileInfo::exists(ruta)) {
        // Created empty where the other programs of the suite write it; a failure finds nothing.
        QFile nuevo(ruta);
        // NewOnly makes the open fail if another program created the file after the check above,
        // so its contents are not truncated.
        if (nuevo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) nuevo.close();
        return false;
    }
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) return false;
    const QByteArray datos = archivo.readAll();
    archivo.close();
    const auto& est = inhouse::gEstacion();
    // Records belong to a machine and user pair, "EQUIPO|usuario", so two users on one machine can
    // have different printers.
    const QString clave = (est.NombreEquipo() + QLatin1Char('|') + est.UsuarioWindows()).trimmed();
    // Integer division drops an incomplete record at the end of the file, so DesdeBytes gets only
    // full ones.
    const qsizetype registros = datos.size() / RegistroComandera::Largo;
    for (qsizetype n = 0; n < registros; ++n) {
        const RegistroComandera r =
            RegistroComandera::DesdeBytes(datos.mid(n * RegistroComandera::Largo, RegistroComandera::Largo));
        if (r.Estacion.compare(clave, CI) != 0) continue;
        // A record without a printer name does not count, even when the caller asks for whichever
        // printer there is.
        if (r.Comandera.isEmpty()) continue;
        if (!Comandera.isEmpty() && r.Comandera.compare(Comandera, CI) != 0) continue;
        if (encontrado) *encontrado = r;
        return true;
    }
    return false;
}

// Record of the last printer found by ExisteComandera. A failed search does not clear it, so it is
// meaningful only right after a successful one.
RegistroComandera& RegistroComanderaActual() {
    static RegistroComandera r;
    return r;
}

// Existe is only ever set to true; when nothing is found it keeps the caller's value, so it has to
// be false before the call. A hit also replaces the shared current record, which makes this more
// than a query.
void ExisteComandera(bool& Existe, const QString& NombreComandera) {
    RegistroComandera r;
    if (BuscaComandera(NombreComandera, &r)) {
        RegistroComanderaActual() = r;
        Existe = true;
    }
}

bool ExisteComandera(const QString& NombreComandera) {
    bool existe = false;
    ExisteComandera(existe, NombreComandera);
    return existe;
}

// ------------------------------------------------------------------ the ticket

QString FormatoLineaPrecio(const QString& Descripcion, double Importe, double Ancho) {
    // The amount takes 2 columns for "$ " and 7 for the number, hence the 9 subtracted. With Ancho
    // 33 the description gets 24 columns: 24 + 2 + 7 = 33.
    return util().AlineaIzquierda(Descripcion, int(Ancho) - 9) + QStringLiteral("$ ") +
           util().AlineaDerecha(base::Format(Importe, QStringLiteral("###0.00")), 7);
}

// Composes one of two layouts. With Cocina or Barra the ticket is partial: quantities and names
// without prices, total or footer. With neither it is the full ticket with amounts. The time comes
// in as ahora, so equal arguments give equal bytes.
QByteArray ArmaTicket(const RegistroComandera& registro, const ComprobanteTicket& cpte, const QList<ItemTicket>& items,
                      bool Cocina, bool Barra, const QDateTime& ahora) {
    QByteArray b;
    // Sends ESC ! n for the print mode and ESC a m for the alignment: in ESC/POS n = 32 is double
    // width, and m = 0, 1, 2 is left, centre, right. The printer keeps both until the next change,
    // so lines that set no mode inherit the one before them.
    auto modo = [&b](int n, int m) {
        b.append(char(27)).append(char(33)).append(char(n)).append(char(13));
        b.append(char(27)).append(char(97)).append(char(m));
    };
    auto linea = [&b](const QString& texto) { b.append(base::ToWindows1252(texto)).append(char(10)); };
    const bool parcial = Cocina || Barra;

    if (si(registro.ImprimeEncabezado1)) {
        modo(32, 1);
        const QString t = registro.Encabezado1.trimmed();
        // A header switched on but left blank in the configuration falls back to the company name;
        // the second header does the same with the address.
        linea(t.isEmpty() ? cpte.Empresa : t);
    }
    if (si(registro.ImprimeEncabezado2)) {
        modo(0, 1);
        const QString t = registro.Encabezado2.trimmed();
        linea(t.isEmpty() ? cpte.Calle + QLatin1Char(' ') + cpte.NumeroCalle + QStringLiteral(" - ") + cpte.Localidad : t);
    }
    modo(0, 2);
    linea(QString());
    linea(ahora.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ') + ahora.toString(QStringLiteral("HH:mm")));
    linea(QStringLiteral("MESA:") + cpte.Mesa.trimmed() + QStringLiteral("  Mozo:") +
          util().AlineaIzquierda(cpte.Mozo, 15).trimmed());
    if (si(registro.ImprimeNumero)) {
        modo(0, 2);
        linea(cpte.TC + QLatin1Char(' ') + cpte.IdComprobante);
    }
    if (si(registro.ImprimeCliente)) {
        modo(0, 0);
        linea(cpte.Cliente.trimmed());
        linea(QString());
        linea(QString());
    }

    const bool dosLineas = si(registro.DetalleEnDosLineas);
    for (const ItemTicket& it : items) {
        // NULL quantities count as 0, so a line whose prepared quantity was never filled in goes
        // to the kitchen with its full quantity.
        auto numero = [](const QVariant& v) { return (!v.isValid() || v.isNull()) ? 0.0 : util().ValorDoble(v); };
        double cantidad = numero(it.Cantidad);
        if (Cocina) {
            // With 3 ordered and 1 prepared the ticket asks for 2; with 2 ordered and 3 prepared
            // it shows -1.
            cantidad = numero(it.Cantidad) - numero(it.CantidadPreparada);
            // Nothing left to prepare: the kitchen does not see it. More prepared than ordered
            // prints with its negative quantity, so the kitchen learns of the surplus.
            if (cantidad == 0) continue;
            // TalleDefault is searched for a letter, not compared whole, so an article holding
            // both C and B appears on the kitchen and on the bar ticket.
            if (!it.TalleDefault.contains(QLatin1Char('C'), CI)) continue;
        }
        if (Barra) {
            // The bar measures what is pending against CantidadAFacturar, not against the prepared
            // quantity. If both flags are set, a line has to pass both filters and prints this
            // difference.
            cantidad = numero(it.Cantidad) - numero(it.CantidadAFacturar);
            if (cantidad == 0) continue;
            if (!it.TalleDefault.contains(QLatin1Char('B'), CI)) continue;
        }
        // An article sold by weight is charged by its weighed quantity, when the line holds one.
        const bool pesable = it.Pesable.isValid() && !it.Pesable.isNull() && it.Pesable.toBool();
        if (pesable && !parcial && it.CantidadPesada > 0) cantidad = it.CantidadPesada;
        // Ties go to the even cent: 0.25 at 8.50 is 2.125 and prints as 2.12, not 2.13. The total
        // further down comes from the voucher and is not the sum of these rounded amounts.
        const double importeLinea = base::RoundHalfEven(base::CCur(it.Importe * cantidad), 2);
        const QString cant = base::Format(cantidad, QStringLiteral("###0.00"));
        if (!parcial) {
            // Two units at 15.50 give "[2.00 X $ 15.50]", 16 characters. On a single-line ticket
            // that and a space use 17 of the 24 description columns, leaving 7 for the name, while
            // the two-line layout gives the name all 24.
            const QString corchete = QLatin1Char('[') + cant + QStringLiteral(" X $ ") +
                                     base::Format(it.Importe, QStringLiteral("#####0.00")) + QLatin1Char(']');
            if (dosLineas) {
                modo(0, 0);
                linea(corchete);
                linea(FormatoLineaPrecio(it.Descripcion, importeLinea, 33));
            } else {
                linea(FormatoLineaPrecio(corchete + QLatin1Char(' ') + it.Descripcion, importeLinea, 33));
            }
        } else {
            if (dosLineas) modo(0, 0);
            // Names are split into pieces of 27 characters, the later ones indented. A name of 60
            // prints as 27, 27 and 6; whatever goes beyond 81 is not printed.
            linea(cant + QStringLiteral("  ") + it.Descripcion.mid(0, 27));
            if (it.Descripcion.size() > 27) linea(QStringLiteral("      ") + it.Descripcion.mid(27, 27));
            if (it.Descripcion.size() > 54) linea(QStringLiteral("      ") + it.Descripcion.mid(54, 27));
        }
    }

    linea(QString());
    linea(QString());
    modo(32, 2);
    // A partial ticket prints an empty line here instead of the total. "TOTAL $" plus 9 columns
    // makes 16 characters, which at double width fill 32 normal columns.
    linea(parcial ? QString()
                  : QStringLiteral("TOTAL $") +
                        util().AlineaDerecha(base::Format(cpte.Importe, QStringLiteral("#######0.00")), 9));
    linea(QString());
    if (Cocina) linea(QStringLiteral("** COCINA **"));
    if (Barra) linea(QStringLiteral("** BARRA **"));
    linea(QString());
    linea(QString());
    if (!parcial && si(registro.ImprimePie)) {
        modo(0, 1);
        linea(registro.Pie.trimmed());
    }
    linea(QString());
    linea(QString());
    linea(QString());
    // GS V 0, the ESC/POS command for a full cut. It is appended byte by byte because its last
    // byte is zero, which would end a C string.
    b.append(char(29)).append(char(86)).append(char(0));
    return b;
}

// ------------------------------------------------------------------ the serial port

QString DispositivoPuerto(int puerto) {
    // An environment variable per port can name another device, for example AGENDA_COMANDERA_COM3.
    // Without it, COM3 becomes /dev/ttyS2, since the Linux names count from 0; the lower bound
    // keeps a port of 0 from giving a negative number.
    const QString propio = qEnvironmentVariable(QStringLiteral("AGENDA_COMANDERA_COM%1").arg(puerto).toLatin1().constData());
    if (!propio.isEmpty()) return propio;
    return QStringLiteral("/dev/ttyS%1").arg(std::max(0, puerto - 1));
}

bool EscribeEnPuertoSerie(const QString& dispositivo, const QByteArray& bytes) {
    QSerialPort puerto;
    puerto.setPortName(dispositivo);
    if (!puerto.open(QIODevice::WriteOnly)) {
        qCWarning(lcComandera) << "no se pudo abrir" << dispositivo << puerto.errorString();
        return false;
    }
    puerto.setBaudRate(QSerialPort::Baud9600);
    puerto.setDataBits(QSerialPort::Data8);
    puerto.setParity(QSerialPort::NoParity);
    puerto.setStopBits(QSerialPort::OneStop);
    puerto.setFlowControl(QSerialPort::NoFlowControl);
    qint64 escritos = 0;
    QElapsedTimer reloj;
    reloj.start();
    // Every byte reaches the port before it is closed; a printer that takes nothing for 10 seconds
    // is given up.
    while (escritos < bytes.size()) {
        // write only queues the bytes and may accept part of them, so the next round continues
        // from escritos.
        const qint64 n = puerto.write(bytes.constData() + escritos, bytes.size() - escritos);
        if (n < 0) break;
        escritos += n;
        // Lets the port send without an event loop, blocking this thread for up to a second at a
        // time.
        puerto.waitForBytesWritten(1000);
        // The clock started before the first write and is not reset by progress, so the 10 seconds
        // cover the whole ticket, including the draining loop below.
        if (reloj.elapsed() > 10000) break;
    }
    while (puerto.bytesToWrite() > 0 && reloj.elapsed() < 10000) puerto.waitForBytesWritten(1000);
    // Bytes accepted by write may still sit in Qt's buffer, so success also requires an empty
    // buffer and no port error.
    const bool ok = escritos == bytes.size() && puerto.bytesToWrite() == 0 && puerto.error() == QSerialPort::NoError;
    if (!ok) qCWarning(lcComandera) << "escritura incompleta en" << dispositivo << puerto.errorString();
    puerto.close();
    return ok;
}

// Replaces the serial port for later tickets; an empty function brings the real port back.
void setEscritorSerie(EscritorSerie e) { escritor() = std::move(e); }

bool ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& Destino, bool SoloCocina,
                        bool SoloBarra) {
    static const QRegularExpression prefijo(QStringLiteral("Comandera :"), QRegularExpression::CaseInsensitiveOption);
    // Takes "Comandera :" out of the destination, in upper or lower case, so "Comandera : Cocina"
    // searches for "Cocina". If nothing remains, the first printer of this station is used.
    const QString nombre = QString(Destino).remove(prefijo).trimmed();
    bool existe = false;
    ExisteComandera(existe, nombre);
    if (!existe) {
        base::MsgBox(
            QStringLiteral("No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!"),
            base::vb::Critical | base::vb::OKOnly, QStringLiteral("Aviso al operador!!! - 7"));
        return false;
    }
    // A copy, so that a later search that changes the shared record does not affect this ticket.
    const RegistroComandera registro = RegistroComanderaActual();

    data::DB_Dll& db = data::gBaseDatos();
    ComprobanteTicket cpte;
    QList<ItemTicket> items;
    try {
        // The query has three placeholders, so FormasCodigo has to return exactly two values for
        // TC.
        auto rs = db.AbreRecordset(QStringLiteral("SELECT * FROM V_MV_CPTE WITH(NOLOCK) WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                                   inhouse::FormasCodigo(TC) + QVariantList{IdComprobante});
        if (!rs || rs->Eof()) {
            base::MsgBox(
                QStringLiteral("No se encontró el comprobante %1 %2: no se imprimió la comanda.").arg(TC, IdComprobante),
                base::vb::Critical | base::vb::OKOnly, QStringLiteral("Aviso al operador!!"));
            return false;
        }
        cpte.TC = TC;
        cpte.IdComprobante = IdComprobante;
        cpte.Mesa = util().ValorCampo(rs->Fields().Item(QStringLiteral("transporte")).Value());
        cpte.Cliente = util().ValorCampo(rs->Fields().Item(QStringLiteral("Nombre")).Value());
        cpte.Importe = util().ValorMoneda(util().ValorCampo(rs->Fields().Item(QStringLiteral("Importe")).Value()));
        const QString vendedor = util().ValorCampo(rs->Fields().Item(QStringLiteral("IdVendedor")).Value());
        auto mozo = db.AbreRecordset(QStringLiteral("SELECT NOMBRE FROM V_TA_VENDEDORES WHERE IdVendedor = ?"), {vendedor});
        // A voucher whose waiter is not found still prints, with the name left blank.
        if (mozo && !mozo->Eof()) cpte.Mozo = util().ValorCampo(mozo->Fields().Item(QStringLiteral("NOMBRE")).Value());
        cpte.Empresa = ModGlobal::Cfg(QStringLiteral("NOMBRE"));
        cpte.Calle = ModGlobal::Cfg(QStringLiteral("CALLE"));
        cpte.NumeroCalle = ModGlobal::Cfg(QStringLiteral("NUMERO"));
        cpte.Localidad = ModGlobal::Cfg(QStringLiteral("LOCALIDAD"));

        // The outer join keeps lines whose article is missing from V_MA_ARTICULOS; their Pesable
        // is NULL, so they are charged by Cantidad. Ordering by ID fixes the order on paper.
        auto it = db.AbreRecordset(
            QStringLiteral(
                "SELECT V_MV_CpteInsumos.IDARTICULO,V_MV_CpteInsumos.DESCRIPCION,V_MV_CpteInsumos.CANTIDAD,"
                "V_MV_CpteInsumos.Cantidadpreparada,V_MV_CpteInsumos.CANTIDADAFACTURAR, V_MV_CpteInsumos.IMPORTE_S_IVA, "
                "V_MV_CpteInsumos.IMPORTE, V_MV_CpteInsumos.CANT_KG, v_ma_articulos.Pesable, v_ma_articulos.talledefault "
                "FROM V_MV_CPTEINSUMOS LEFT OUTER JOIN dbo.V_MA_ARTICULOS ON dbo.V_MV_CpteInsumos.IDARTICULO = "
                "dbo.V_MA_ARTICULOS.IDARTICULO WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? ORDER BY V_MV_CpteInsumos.ID"),
            inhouse::FormasCodigo(TC) + QVariantList{IdComprobante});
        for (; it && !it->Eof(); it->MoveNext()) {
            ItemTicket i;
            auto v = [&](const char* c) { return it->Fields().Item(QString::fromLatin1(c)).Value(); };
            i.Descripcion = util().ValorCampo(v("DESCRIPCION"));
            // Quantities stay as raw variants, so ArmaTicket can tell NULL from a number.
            i.Cantidad = v("CANTIDAD");
            i.CantidadPreparada = v("Cantidadpreparada");
            i.CantidadAFacturar = v("CANTIDADAFACTURAR");
            i.Importe = util().ValorMoneda(util().ValorCampo(v("IMPORTE")));
            i.Pesable = v("Pesable");
            i.TalleDefault = util().ValorCampo(v("talledefault"));
            i.CantidadPesada = util().ValorDoble(util().ValorCampo(v("CANT_KG")));
            items << i;
        }
    } catch (const base::VbError& e) {
        ModGlobal::AvisoError(e, {}, QStringLiteral("ImprimeEnComandera"));
        return false;
    }

    // The ticket is complete before the port is opened, so a database error cannot leave half a
    // ticket on paper.
    const QByteArray bytes = ArmaTicket(registro, cpte, items, SoloCocina, SoloBarra, base::Clock::workstationNow());
    const int puerto = registro.NumeroPuerto();
    // A replacement writer gets the port number as it is, even 0; the real port is tried only for
    // numbers above 0. Both kinds of failure end in the same message.
    const bool ok =
        escritor() ? escritor()(puerto, bytes) : (puerto > 0 && EscribeEnPuertoSerie(DispositivoPuerto(puerto), bytes));
    if (!ok)
        base::MsgBox(QStringLiteral("Error de Comunicacion con el Puerto seleccionado (") + registro.Puerto +
                         QStringLiteral(") verifiquelo y vuelva a intentarlo. EL COMPROBANTE NO SE HA IMPRESO"),
                     base::vb::Critical | base::vb::OKOnly, QStringLiteral("Aviso al operador!!"));
    return ok;
}

} // namespace recibos
