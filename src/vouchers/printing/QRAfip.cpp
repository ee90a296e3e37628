// The electronic-invoice QR code: the voucher's data in the tax agency's published form (an
// address whose "p" parameter is the Base64 of a JSON document), drawn as a picture and kept with
// the agency's picture and the company logo in the voucher's AUX_MV_CPTEQR row.
#include "vouchers/printing/ImprimirComprobante.h"

#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/ModArchivos.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/net/ImagenQR.h"
#include "ui/FmtNroAS400.h"

#include <QFile>
#include <memory>
#include <QRegularExpression>

namespace impresion {

namespace {

inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

QString sinSeparadores(QString s) { return s.remove(QRegularExpression(QStringLiteral("[-/ ]"))); }

// A run of digits as a JSON number (no leading zeros; none at all: 0).
QString numeroJson(const QString& digitos) {
    QString d;
    for (QChar c : digitos)
        if (c.isDigit()) d += c;
    while (d.size() > 1 && d.startsWith(QLatin1Char('0'))) d.remove(0, 1);
    return d.isEmpty() ? QStringLiteral("0") : d;
}

// A fixed-point amount ("000000001210000" with 2 decimals) as a JSON number ("12100").
QString decimalJson(const QString& fijo, int decimales) {
    QString t = fijo.trimmed();
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo) t.remove(0, 1);
    if (decimales <= 0 || t.size() <= decimales) return (negativo ? QStringLiteral("-") : QString()) + numeroJson(t);
    QString entero = numeroJson(t.left(t.size() - decimales));
    QString dec = t.right(decimales);
    while (dec.endsWith(QLatin1Char('0'))) dec.chop(1);
    const QString n = dec.isEmpty() ? entero : entero + QLatin1Char('.') + dec;
    return (negativo && n != QLatin1String("0") ? QStringLiteral("-") : QString()) + n;
}

QString textoJson(const QString& s) {
    QString r;
    for (QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) r += QLatin1Char('\\');
        if (c.unicode() < 0x20) continue;
        r += c;
    }
    return QLatin1Char('"') + r + QLatin1Char('"');
}

QByteArray leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (ruta.isEmpty() || !f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

} // namespace

DatosQR DatosQRAfip(const ComprobanteImpreso& c) {
    DatosQR d;
    data::DB_Dll& db = data::gBaseDatos();
    const auto campo = [&](const char* nombre) { return util().ValorCampo(c.Campos.value(QString::fromLatin1(nombre))); };
    // Each value on its own: one that cannot be read keeps its default.
    const auto paso = [](auto&& f) {
        try {
            f();
        } catch (const std::exception&) {
        }
    };
    paso([&] { d.fecha = base::CDate(c.Campos.value(QStringLiteral("FECHA"))).date(); });
    paso([&] { d.cuit = sinSeparadores(ModGlobal::Cfg(QStringLiteral("CUIT")).trimmed()); });
    d.ptoVta = numeroJson(c.Sucursal).toLongLong();
    d.nroCmp = numeroJson(c.Numero).toLongLong();
    bool credito = c.EsFCE;
    d.tipoCmp = ui::CodigoComprobanteAfip(c.TC, c.Letra, credito);
    if (d.tipoCmp == 0) d.tipoCmp = numeroJson(campo("CODCPTEAFIP")).toInt(); // a type the table does not name
    d.importe = ui::FormatearNumeroFijo(campo("IMPORTE"), 13, 2);

    QString moneda = c.Moneda.trimmed();
    if (moneda.isEmpty() || moneda == QLatin1String("0")) moneda = QStringLiteral("1");
    d.moneda = QStringLiteral("PES");
    d.ctz = QStringLiteral("1");
    if (moneda != QLatin1String("1")) {
        // The agency's code of the currency is a setting of each currency; the dollar's by default.
        d.moneda = QStringLiteral("DOL");
        paso([&] {
            auto rs = db.AbreRecordset(QStringLiteral("SELECT CODIGOAFIP FROM TA_MONEDAS WHERE LTRIM(RTRIM(CODIGO)) = ?"),
                                       {moneda});
            if (rs && !rs->Eof()) {
                const QString codigo = util().ValorCampo(rs->Fields()(QStringLiteral("CODIGOAFIP")).Value()).trimmed();
                if (!codigo.isEmpty()) d.moneda = codigo;
            }
        });
        // The last quote of the voucher's date; the rate column is named by the currency code, so
        // only a code made of digits can name one.
        static const QRegularExpression digitos(QStringLiteral("^\\d{1,4}$"));
        if (digitos.match(moneda).hasMatch() && d.fecha.isValid()) {
            paso([&] {
                const QString columna = QStringLiteral("MONEDA") + QString::number(moneda.toInt());
                auto rs = db.AbreRecordset(QStringLiteral("SELECT TOP 1 ") + columna +
                                               QStringLiteral(" AS COTIZACION FROM TA_COTIZACION WHERE FECHA_HORA >= ? AND "
                                                              "FECHA_HORA < ? ORDER BY ID DESC"),
                                           {QDateTime(d.fecha, QTime(0, 0)), QDateTime(d.fecha.addDays(1), QTime(0, 0))});
                if (!rs || rs->Eof()) return;
                const QVariant v = rs->Fields()(QStringLiteral("COTIZACION")).Value();
                if (!base::IsNullOrEmpty(v)) d.ctz = ui::FormatearNumeroFijo(util().ValorCampo(v), 13, 6);
            });
        }
    }

    const QString tipoDoc = campo("DOCUMENTOTIPO").trimmed();
    d.tipoDocRec = ui::CodigoDocumentoAfip(tipoDoc);
    if (d.tipoDocRec == 0 && !tipoDoc.isEmpty()) {
        // The suite's own document codes are named in TA_TIPODOCUMENTO ("C.U.I.T.").
        paso([&] {
            auto rs = db.AbreRecordset(
                QStringLiteral("SELECT DESCRIPCION FROM TA_TIPODOCUMENTO WHERE LTRIM(RTRIM(CODIGO)) = ?"), {tipoDoc});
            if (rs && !rs->Eof())
                d.tipoDocRec =
                    ui::CodigoDocumentoAfip(util().ValorCampo(rs->Fields()(QStringLiteral("DESCRIPCION")).Value()));
        });
    }
    d.nroDocRec = sinSeparadores(campo("DOCUMENTONUMERO"));
    d.tipoCodAut = QStringLiteral("E");
    d.codAut = c.CAE.trimmed();
    return d;
}

QByteArray TextoQRAfip(const DatosQR& d) {
    const QString json =
        QStringLiteral("{\"ver\":%1,\"fecha\":%2,\"cuit\":%3,\"ptoVta\":%4,\"tipoCmp\":%5,\"nroCmp\":%6,\"importe\":%7,"
                       "\"moneda\":%8,\"ctz\":%9,\"tipoDocRec\":%10,\"nroDocRec\":%11,\"tipoCodAut\":%12,\"codAut\":%13}")
            // one substitution: a "%1" inside a value from the voucher stays as it is
            .arg(QString::number(d.ver),
                 textoJson(d.fecha.isValid() ? d.fecha.toString(QStringLiteral("yyyy-MM-dd")) : QString()),
                 numeroJson(d.cuit), QString::number(d.ptoVta), QString::number(d.tipoCmp), QString::number(d.nroCmp),
                 decimalJson(d.importe, 2), textoJson(d.moneda),
                 d.ctz.size() > 6 ? decimalJson(d.ctz, 6) : numeroJson(d.ctz), QString::number(d.tipoDocRec),
                 numeroJson(d.nroDocRec), textoJson(d.tipoCodAut), numeroJson(d.codAut));
    return QByteArrayLiteral("https://www.afip.gob.ar/fe/qr/?p=") + json.toUtf8().toBase64();
}

void GeneraQRAfip(const ComprobanteImpreso& c) {
    data::DB_Dll& db = data::gBaseDatos();
    const QByteArray qr = net::ImagenQR(TextoQRAfip(DatosQRAfip(c)));
    QVariant imagenQR, imagenAfip, logo;
    if (!qr.isEmpty()) {
        imagenQR = qr;
        const QByteArray afip = leeArchivo(base::dataFile(QStringLiteral("AFIP.PNG")));
        if (!afip.isEmpty()) imagenAfip = afip;
    }
    QString modo = c.ModoLogo.trimmed().isEmpty() ? QStringLiteral("NO") : c.ModoLogo;
    QString carpeta = ModGlobal::Cfg(QStringLiteral("RutaImagenes")).trimmed();
    if (!carpeta.isEmpty()) carpeta = util().AgregaBarra(carpeta);
    const QString rutaLogo = ModGlobal::RutaAbsoluta(carpeta + QStringLiteral("logo.jpg"));
    if (!rutaLogo.isEmpty() && ModGlobal::ArchivoLegible(rutaLogo)) {
        if (modo.trimmed().compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0) {
            const QByteArray bytes = leeArchivo(rutaLogo);
            if (!bytes.isEmpty()) logo = bytes;
        }
    } else {
        modo = QStringLiteral("NO");
    }
    const QVariant nulo = QVariant::fromValue(nullptr);
    // The voucher's new row replaces its earlier ones (of any workstation) in one transaction: the
    // print data's own when one is running (a nested one would end it), else one of its own. The
    // new row goes in first, so a refused insert never leaves the voucher without its row.
    std::unique_ptr<ado::Transaction> tx;
    if (!db.EnTransaccion()) tx = std::make_unique<ado::Transaction>(db.Conexion());
    if (!db.EjecutaConsultaSQL(
            QStringLiteral("INSERT INTO AUX_MV_CPTEQR (Usuario, TC, IdComprobante, muestra_logo, QR_AFIP, IMG_AFIP, "
                           "LOGO_EMPRESA) VALUES (?,?,?,?,?,?,?)"),
            {data::sesion().gSeccionEstacion, c.TC, c.IdComprobante, modo, imagenQR.isValid() ? imagenQR : nulo,
             imagenAfip.isValid() ? imagenAfip : nulo, logo.isValid() ? logo : nulo}))
        throw db.ErrorDeSentencia(base::err::InvalidProcedureCall,
                                  QStringLiteral("No se pudo grabar el código QR del comprobante"));
    if (!db.EjecutaConsultaSQL(QStringLiteral("DELETE FROM AUX_MV_CPTEQR WHERE TC = ? AND IDCOMPROBANTE = ? AND ID < "
                                              "(SELECT MAX(ID) FROM AUX_MV_CPTEQR WHERE TC = ? AND IDCOMPROBANTE = ?)"),
                               {c.TC, c.IdComprobante, c.TC, c.IdComprobante}))
        throw db.ErrorDeSentencia(base::err::InvalidProcedureCall,
                                  QStringLiteral("No se pudo borrar el código QR anterior del comprobante"));
    if (tx) tx->commit();
}

} // namespace impresion
