/*
 * Serves the chart of accounts and accounting entries: it loads level widths from the
 * configuration, finds the accounts for withholdings and discounts, checks that an account carries
 * the expected payment means, and selects and prints entries. The ValidaCuenta functions rest on
 * two look-up shapes, formaA and formaB, which differ in the code they try first and in what they
 * hand back. The two width arrays are process-wide and hold zeros until they are loaded.
 * ImprimeAsiento takes its filter from SeleccionAsiento and sets up the shared report object
 * before printing.
 */
#include "vouchers/ast.h"

#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "lookups/ModGlobalCuentas.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/Expression.h"
#include "platform/inhouse/report/ImpresionReportes.h"

#include <functional>

namespace ast {

namespace {

constexpr auto CI = Qt::CaseInsensitive;

data::DB_Dll& db() { return data::gBaseDatos(); }
inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

// Level n is entry n - 1. The names are also the tails of the configuration keys, so renaming one
// changes which setting is read.
const char* const kNiveles[] = {"Capitulo", "SubCapitulo", "Rubro", "SubRubro", "Cuenta", "SubCuenta"};

// A level width as the configuration holds it: the leading number of the text, rounded half to
// even to a 16-bit integer (beyond it raises the overflow error 6).
qint16 ancho(const QString& clave) { return base::CInt(base::Val(ModGlobal::Cfg(clave).trimmed())); }

QString campo(const ado::RecordsetPtr& rs, const QString& nombre) {
    return util().ValorCampo(rs->Fields().Item(nombre).Value());
}

// Thrown by paso to skip all the remaining steps of CuentaIVADF; it is caught there and doesn't
// reach the caller.
struct Abandono {};

} // namespace

// Width of each level by itself, indexed 1 to 6 as the levels are numbered; slot 0 is not loaded.
std::array<qint16, 7>& gDigitosNivel() {
    static std::array<qint16, 7> v{};
    return v;
}

// Position where each level ends within an account code, that is, the sum of the widths up to it,
// with the same 1 to 6 indexing.
std::array<qint16, 7>& gFinNivel() {
    static std::array<qint16, 7> v{};
    return v;
}

void CargaDigitosPlanCuentas() {
    for (int nivel = 1; nivel <= 6; ++nivel)
        gDigitosNivel()[nivel] = ancho(QStringLiteral("Digitos_") + QLatin1String(kNiveles[nivel - 1]));
}

// Widths 1, 1, 2 and 2 give ends 1, 2, 4 and 6. Levels must go in ascending order because each one
// adds to the end before it. The widths are read from the configuration again, so
// CargaDigitosPlanCuentas need not run first. The sum passes through CInt, so a total above 32767
// raises the overflow error instead of wrapping.
void CargaDigitosAcumPlanCuentas() {
    gFinNivel()[1] = ancho(QStringLiteral("DIGITOS_CAPITULO"));
    for (int nivel = 2; nivel <= 6; ++nivel)
        gFinNivel()[nivel] =
            base::CInt(double(ancho(QStringLiteral("DIGITOS_") + QString::fromLatin1(kNiveles[nivel - 1]).toUpper())) +
                       double(gFinNivel()[nivel - 1]));
}

// Fills the four accounts from the first row of TA_CUENTASIVA, taking the CB_ columns for a
// receipt and the PG_ ones for a payment order.
void CuentaIVADF(QString& CuentaRetIVA, QString& CuentaRetIB, QString& CuentaRetGanancias, QString& CuentaDescuento,
                 bool EsCobranza) {
    const QString R = QStringLiteral("CuentaIVADF");
    // A receipt discounts what the company grants; a payment order what it obtains.
    const QString claveDescuento =
        EsCobranza ? QStringLiteral("CuentaDesCuentosOtorgados") : QStringLiteral("CuentaDesCuentosObtenidos");
    // Runs one step under the database layer's error handling. Answer 4 repeats the step, at most
    // 100 times, so an error that never clears can't loop forever; answer 5 gives up this step
    // only and goes on with the next; any other answer abandons the whole load.
    auto paso = [&](const std::function<void()>& f) {
        for (int i = 0;; ++i) {
            try {
                f();
                return;
            } catch (const base::VbError& e) {
                const int r = db().TratamientoErrores(e, {}, R);
                if (r == 4 && i < 100) continue;
                if (r == 5) return;
                throw Abandono{};
            }
        }
    };
    // When the load is abandoned, accounts already assigned stay and the others keep what the
    // caller passed in.
    try {
        ado::RecordsetPtr rs;
        paso([&] {
            // A refused open is turned into an exception so that it gets the same retry or skip
            // choice as the other errors.
            if (!db().AbrirRecordset(QStringLiteral("SELECT * FROM TA_CUENTASIVA with(nolock)  "), rs))
                throw base::VbError(ado::errnum::StatementError, QStringLiteral("No se pudo leer TA_CUENTASIVA"));
        });
        // Also reached when the operator's answer skipped the failed open, hence the checks on a
        // null or closed recordset. The withholding accounts end up empty and the discount falls
        // back to its setting.
        if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) {
            if (rs && rs->State() == ado::adStateOpen) db().CierraRecordset(rs);
            CuentaRetIVA.clear();
            CuentaRetGanancias.clear();
            CuentaRetIB.clear();
            CuentaDescuento = ModGlobal::Cfg(claveDescuento);
            return;
        }
        const QString p = EsCobranza ? QStringLiteral("CB_") : QStringLiteral("PG_");
        // The column specific to receipts or payments wins; the general one is used only when that
        // is blank and a general name was given.
        auto cuenta = [&](const QString& propia, const QString& general) {
            QString c = campo(rs, p + propia).trimmed();
            if (c.isEmpty() && !general.isEmpty()) c = campo(rs, general).trimmed();
            return c;
        };
        // Each account is a step of its own, so an error skipped on one column leaves the other
        // accounts to be read.
        paso([&] { CuentaRetIVA = cuenta(QStringLiteral("RETIVA"), QStringLiteral("CFI_RETPERC")); });
        paso([&] { CuentaRetGanancias = cuenta(QStringLiteral("RETGAN"), QStringLiteral("CFI_RETIGAN")); });
        paso([&] { CuentaRetIB = cuenta(QStringLiteral("RETIB"), QStringLiteral("CFI_RETIBTOS")); });
        paso([&] {
            // The discount has no general column in the table; its fallback is the configuration.
            CuentaDescuento = cuenta(QStringLiteral("DESCUENTO"), QString());
            if (CuentaDescuento.isEmpty()) CuentaDescuento = ModGlobal::Cfg(claveDescuento);
        });
        db().CierraRecordset(rs);
    } catch (const Abandono&) {
    }
}

namespace {

enum class Busqueda { Ninguna, PorCodigo, PorOpcional };

// Looks the account up by a column of MA_CUENTAS; the row stays in rs.
bool buscaCuenta(const QString& columna, const QString& valor, ado::RecordsetPtr& rs) {
    return db().ExisteEnTabla(QStringLiteral("ma_cuentas"), valor, columna, &rs, 8, QString(), true);
}

// Shape A: CodigoCuenta first (by Codigo), else ValorOpcional (by CodigoOpcional; cash through
// the account look-up, which tries the optional code and then the code).
bool formaA(QString& ValorOpcional, QString& DescripcionCuenta, QString& CodigoCuenta, const QStringList& medios,
            bool efectivo) {
    ado::RecordsetPtr rs;
    bool hallada = false;
    // A code that isn't empty decides alone: if it finds no account, the optional value is not
    // tried.
    if (!CodigoCuenta.isEmpty()) {
        hallada = buscaCuenta(QStringLiteral("Codigo"), CodigoCuenta, rs);
    } else if (!ValorOpcional.trimmed().isEmpty()) {
        if (efectivo) {
            // The look-up works on a copy, so whatever it does to its argument can't change the
            // caller's ValorOpcional.
            QString copia = ValorOpcional.trimmed();
            bool porOpcional = true;
            hallada = ModGlobal::ExisteCuenta(copia, rs, true, porOpcional) && rs && !rs->Eof();
        } else {
            hallada = buscaCuenta(QStringLiteral("CodigoOpcional"), ValorOpcional.trimmed(), rs);
        }
    }
    // With no account found, DescripcionCuenta is left as it came.
    if (!hallada || !rs || rs->State() != ado::adStateOpen || rs->Eof()) return false;
    const QString medio = campo(rs, QStringLiteral("MedioDePago")).trimmed();
    bool resultado = false;
    for (const QString& m : medios) resultado = resultado || medio.compare(m, CI) == 0;
    // Set even when the payment means doesn't match, so a caller can name the rejected account;
    // the return value alone tells whether it is valid.
    DescripcionCuenta = campo(rs, QStringLiteral("Descripcion")).trimmed();
    return resultado;
}

// Shape B: ValorOpcional first (by CodigoOpcional), else CodigoCuenta (by Codigo). The account's
// main code is handed back in CodigoCuenta.
bool formaB(QString& ValorOpcional, QString& CodigoCuenta, QString& DescripcionCuenta,
            const std::function<bool(const ado::RecordsetPtr&, Busqueda)>& prueba, bool buscaCodigoVacio) {
    ado::RecordsetPtr rs;
    Busqueda b = Busqueda::Ninguna;
    bool hallada = false;
    // Any text here, even blanks, selects the search by optional code, and CodigoCuenta is then
    // ignored as input.
    if (!ValorOpcional.isEmpty()) {
        b = Busqueda::PorOpcional;
        hallada = buscaCuenta(QStringLiteral("CodigoOpcional"), ValorOpcional.trimmed(), rs);
    } else {
        // A blank code is refused without a query unless the caller asks for the search anyway.
        if (CodigoCuenta.trimmed().isEmpty() && !buscaCodigoVacio) return false;
        b = Busqueda::PorCodigo;
        hallada = buscaCuenta(QStringLiteral("Codigo"), CodigoCuenta.trimmed(), rs);
    }
    if (!hallada || !rs || rs->State() != ado::adStateOpen || rs->Eof()) return false;
    // The test gets the kind of search along with the row, because medioEs compares differently
    // for each.
    const bool resultado = prueba(rs, b);
    DescripcionCuenta = campo(rs, QStringLiteral("Descripcion")).trimmed();
    // Overwrites the caller's code even when the test has failed, so check the result before using
    // it.
    CodigoCuenta = campo(rs, QStringLiteral("Codigo")).trimmed();
    return resultado;
}

// The payment means as stored when found by the optional code, trimmed when found by the code.
std::function<bool(const ado::RecordsetPtr&, Busqueda)> medioEs(const QString& codigo) {
    // The code is captured by value because the returned function outlives the parameter.
    return [codigo](const ado::RecordsetPtr& rs, Busqueda b) {
        QString medio = campo(rs, QStringLiteral("MedioDePago"));
        if (b == Busqueda::PorCodigo) medio = medio.trimmed();
        return medio.compare(codigo, CI) == 0;
    };
}

} // namespace

// Accepts any of five payment means. The description is cleared first, unlike in ValidaCuentaCH
// and ValidaCuentaTJ, where an old text survives a failed look-up.
bool ValidaCuentaEF(QString& ValorOpcional, QString& DescripcionCuenta, QString& CodigoCuenta) {
    DescripcionCuenta.clear();
    return formaA(
        ValorOpcional, DescripcionCuenta, CodigoCuenta,
        {QStringLiteral("EF"), QStringLiteral("RI"), QStringLiteral("RG"), QStringLiteral("RB"), QStringLiteral("RO")},
        true);
}

bool ValidaCuentaCH(QString& ValorOpcional, QString& DescripcionCuenta, QString& CodigoCuenta) {
    return formaA(ValorOpcional, DescripcionCuenta, CodigoCuenta, {QStringLiteral("CH")}, false);
}

bool ValidaCuentaTJ(QString& ValorOpcional, QString& DescripcionCuenta, QString& CodigoCuenta) {
    return formaA(ValorOpcional, DescripcionCuenta, CodigoCuenta, {QStringLiteral("TJ")}, false);
}

// Needs both the view type BC and the payment means CH; either one alone is refused. The unnamed
// third parameter is neither read nor written.
bool ValidaCuentaBC(QString& ValorOpcional, QString& CodigoCuenta, QString&, QString& DescripcionCuenta) {
    return formaB(
        ValorOpcional, CodigoCuenta, DescripcionCuenta,
        [](const ado::RecordsetPtr& rs, Busqueda) {
            return campo(rs, QStringLiteral("TipoVista")).trimmed().compare(QLatin1String("BC"), CI) == 0 &&
                   campo(rs, QStringLiteral("MedioDePago")).trimmed().compare(QLatin1String("CH"), CI) == 0;
        },
        false);
}

// The only check that searches even with a blank code; it then depends on whether MA_CUENTAS holds
// such a row.
bool ValidaCuentaDC(QString& ValorOpcional, QString& CodigoCuenta, QString&, QString& DescripcionCuenta) {
    return formaB(ValorOpcional, CodigoCuenta, DescripcionCuenta, medioEs(QStringLiteral("DC")), true);
}

bool ValidaCuentaDB(QString& ValorOpcional, QString& CodigoCuenta, QString&, QString& DescripcionCuenta) {
    return formaB(ValorOpcional, CodigoCuenta, DescripcionCuenta, medioEs(QStringLiteral("DB")), false);
}

// Builds the report filter for one voucher, narrowed to a single entry when a period is given.
QString SeleccionAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                         const QString& MesOperativo, const QString& NumeroAsiento, const QString& Periodo) {
    using inhouse::report::formulaText;
    const QString comprobante = QStringLiteral("{MV_ASIENTOS.TC} = ") + formulaText(TC.trimmed()) +
                                QStringLiteral(" AND {MV_ASIENTOS.SUCURSAL} = ") + formulaText(Sucursal.trimmed()) +
                                QStringLiteral(" AND {MV_ASIENTOS.NUMERO} = ") + formulaText(Numero.trimmed()) +
                                QStringLiteral(" AND {MV_ASIENTOS.LETRA} = ") + formulaText(Letra.trimmed());
    // A period that reads as 0, such as an empty text, selects by voucher alone; month and entry
    // number are then not looked at and may be blank.
    if (base::Val(Periodo.trimmed()) == 0) return comprobante;
    // Month and entry number go into the formula unquoted: only whole numbers are taken.
    auto entero = [](const QString& t) {
        // " 07 " becomes 7, while "7a" or an empty text raises the type mismatch error, so no
        // other text can enter the formula.
        bool ok = false;
        const qlonglong n = t.trimmed().toLongLong(&ok);
        if (!ok) throw base::VbError(base::err::TypeMismatch, QStringLiteral("No coinciden los tipos: ") + t.trimmed());
        return QString::number(n);
    };
    return QStringLiteral("{MV_ASIENTOS.PERIODO} = ") + formulaText(Periodo) + QStringLiteral(" AND ") + comprobante +
           QStringLiteral(" AND {MV_ASIENTOS.MES_OPERATIVO} = ") + entero(MesOperativo) +
           QStringLiteral(" AND {MV_ASIENTOS.NUMERO ASIENTO} = ") + entero(NumeroAsiento);
}

void ImprimeAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                    const QString& MesOperativo, const QString& NumeroAsiento, const QString& Periodo, bool CentroCosto,
                    bool Pantalla, bool Ticket80mm) {
    // Built before the shared report object is touched: a month or number that is refused raises
    // its error with the printing settings unchanged.
    const QString seleccion = SeleccionAsiento(TC, Sucursal, Numero, Letra, MesOperativo, NumeroAsiento, Periodo);
    auto& c = inhouse::impresionReportes();
    c.setDestinoImpresion(Pantalla ? c.DestinoPantalla() : c.DestinoImpresora());
    c.setModoAsientos(true);
    QString reporte;
    QString subreporte;
    // The cost-centre report takes precedence, so Ticket80mm has no effect with it; it is also the
    // only one that names a subreport.
    if (CentroCosto) {
        reporte = QStringLiteral("AsientoCCosto");
        subreporte = QStringLiteral("AsientoSueldosCC");
    } else {
        reporte = Ticket80mm ? QStringLiteral("Asientos_80mm") : QStringLiteral("Asientos");
    }
    // The company name is written as a formula literal, so a name with an apostrophe prints as is.
    const QString empresa =
        QStringLiteral("EMPRESA = ") + inhouse::report::formulaText(ModGlobal::Cfg(QStringLiteral("NOMBRE")));
    const QString moneda = QStringLiteral("ENQUEMONEDA = '1'");
    c.ImprimeReporte(reporte, {QString()}, seleccion, {empresa, moneda, QString(), QString(), QString()},
                     {subreporte, QString(), QString()});
    // Set after ImprimeReporte returns, so it is not reached if printing raises an error.
    c.setModoPosterior(10);
}

} // namespace ast
