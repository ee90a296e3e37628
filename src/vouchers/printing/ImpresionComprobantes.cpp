// The driver of the print data: selection, clearing, the values every section of a voucher shares,
// the section heading block, and the rows and updates of header note, footer note, amount in words
// and payment terms.
#include "vouchers/printing/GeneradorAuxiliar.h"
#include "vouchers/printing/ImporteEnLetras.h"

#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/office/Rtf.h"

#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcImpresion, "agenda.vouchers.impresion")

namespace impresion {

namespace {

GeneradorQR& generadorQR() {
    // Created on the first call, so setGeneradorQR works whatever the order in which other sources
    // are initialised. It starts empty, and a run leaves out the QR step while it is.
    static GeneradorQR g;
    return g;
}

inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

// "The number of" a text: its leading digits, 0 when it has none.
qint64 numeroDe(const QString& texto) {
    // Reads up to the first character that is no digit: "201 - A" gives 201, "12/3" gives 12, and
    // "-5" gives 0 because the sign stops it at once.
    const QString t = texto.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n].isDigit()) ++n;
    return n == 0 ? 0 : t.left(n).toLongLong();
}

// Case is ignored but blanks are not: "si" is accepted, while "SI " is not unless the caller trims
// first, as the logo settings do.
bool esSi(const QString& valor) { return valor.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0; }

// marcas(3) gives "?,?,?". The marks must be as many as the values bound for them, so callers pass
// the size of the very list they append to the values.
QString marcas(int n) {
    QStringList m;
    for (int i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

} // namespace

// Only the first text is trimmed, so the literal must be written without blanks. A right-aligned "
// OT" equals "OT" here.
bool MismoCodigo(const QString& a, const char* b) { return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Replaces the generator for the whole process. A run takes its own copy before its first voucher,
// so a change made meanwhile counts from the next run.
void setGeneradorQR(GeneradorQR generador) { generadorQR() = std::move(generador); }

// Marks whose work rows they are, for example "PC1|ana". Clearing and updating both select by this
// text, so sessions that differ in either part do not touch each other's rows.
QString TextoEstacion() {
    return inhouse::gEstacion().NombreEquipo() + QLatin1Char('|') + inhouse::gEstacion().UsuarioWindows();
}

// Changes the caller's text in place and also returns it; a text without rich text is left as it
// is. In "Nota {\rtf1 ...}" the part from the brace on is converted, and the line breaks at its
// end are cut.
QString RestauraAcentosRtf(QString& texto) {
    if (office::IsRtf(texto) || texto.contains(QLatin1String("{\\rtf"), Qt::CaseInsensitive)) {
        const qsizetype p = texto.indexOf(QLatin1String("{\\rtf"), 0, Qt::CaseInsensitive);
        QString plano = office::RtfToPlainText(texto.mid(p));
        while (plano.endsWith(QLatin1Char('\n'))) plano.chop(1);
        // what stood before the rich text (rare) is kept in front of it
        texto = texto.left(p) + plano;
    }
    return texto;
}

// ------------------------------------------------------------------ the run's helpers

GeneradorAuxiliar::GeneradorAuxiliar(data::DB_Dll& db) : m_db(db) {}

// The one place where the count goes up: paso, ejecuta and consulta all end here, and a count
// above 0 turns the finished run into Incompleto. The message names the voucher held in cpte, so
// type and number are blank for an error raised before the first voucher.
void GeneradorAuxiliar::registraError(const char* paso, const QString& descripcion) {
    ++errores;
    qCWarning(lcImpresion).noquote()
        << QStringLiteral("%1 (%2 %3): %4").arg(QLatin1String(paso), cpte.TC.trimmed(), cpte.IdComprobante, descripcion);
}

// A failed statement is an answer, not an exception, so the step can go on with its next one. Only
// BorraAuxiliarEstacion passes the answer on; the other steps rely on the count. Unlike in
// consulta, the text does not go through SS_TSinonimos.
bool GeneradorAuxiliar::ejecuta(const char* paso, const QString& sql, const QVariantList& valores) {
    QString s = sql;
    long n = 0;
    if (m_db.EjecutaConsultaSQL(s, valores, n)) return true;
    const auto errs = m_db.ErroresConexion();
    registraError(paso, errs.isEmpty() ? QStringLiteral("la sentencia no se pudo ejecutar") : errs.first().Description);
    return false;
}

std::shared_ptr<ado::Recordset> GeneradorAuxiliar::consulta(const char* paso, const QString& sql,
                                                            const QVariantList& valores) {
    // Read silently: the statement runner reports a failure in the connection's error collection
    // instead of asking the operator, and the run decides what a failed read means.
    QString s = m_db.SS_TSinonimos(sql);
    long n = 0;
    std::shared_ptr<ado::Recordset> rs;
    const bool ok = m_db.EjecutaConsultaSQL(s, valores, n, &rs);
    // Null means that the read failed. A query that ran and found nothing comes back as an open
    // recordset at Eof, so callers have to test for both.
    if (ok && rs && rs->State() == ado::adStateOpen) return rs;
    const auto errs = m_db.ErroresConexion();
    registraError(paso, errs.isEmpty() ? QStringLiteral("la consulta no devolvió filas") : errs.first().Description);
    return nullptr;
}

// The order is that of the first four columns in the INSERT statements; callers append the values
// of their further columns behind these with <<.
QVariantList GeneradorAuxiliar::clave() const { return {Estacion, cpte.TC, cpte.IdComprobante, cpte.IdComplemento}; }

QString GeneradorAuxiliar::filtroComprobante() {
    // The type takes two marks because FormasCodigo supplies the code in two forms. Marks and
    // values are paired by position, so this text and valoresFiltro must be changed together.
    return QStringLiteral(" WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?");
}

QVariantList GeneradorAuxiliar::valoresFiltro() const {
    return inhouse::FormasCodigo(cpte.TC) + QVariantList{cpte.IdComprobante, cpte.IdComplemento};
}

QString GeneradorAuxiliar::filtroFilas() {
    // One mark is enough for the type here, unlike in filtroComprobante: the work rows were
    // written with cpte.TC itself. The values come from valoresFilas, in this order.
    return QStringLiteral(" WHERE USUARIO = ? AND TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?");
}

QVariantList GeneradorAuxiliar::valoresFilas() const {
    return {Estacion.trimmed(), cpte.TC, cpte.IdComprobante, cpte.IdComplemento};
}

QString GeneradorAuxiliar::campo(const char* nombre) const {
    // The name is put in capitals because PreparaComprobante stores its keys that way. A column
    // the voucher row lacks yields a default value, not an error.
    return util().ValorCampo(cpte.Campos.value(QString::fromLatin1(nombre).toUpper()));
}

// ------------------------------------------------------------------ clearing and voucher values

void GeneradorAuxiliar::BorraAuxiliarEstacion(bool& ok) {
    // Removes the workstation's rows of every voucher, not just the selected ones. The outcome
    // goes back through the reference because a failed clearing ends the run, while other failed
    // statements are only counted.
    ok = ejecuta("BorraAuxiliarEstacion", QStringLiteral("DELETE FROM Aux_MV_Cpte WHERE USUARIO = ?"), {Estacion.trimmed()});
}

// Expects rsCpte on a row and cpte.TC already set, since the type decides whether the CAE is
// looked up. The columns are copied first because campo reads from that copy.
void GeneradorAuxiliar::PreparaComprobante() {
    cpte.Campos.clear();
    ado::Fields& f = rsCpte->Fields();
    for (int i = 0; i < f.Count(); ++i) {
        const QString nombre = f.Item(i).Name().toUpper();
        // When the view returns a column name twice, the first one is kept.
        if (!cpte.Campos.contains(nombre)) cpte.Campos.insert(nombre, f.Item(i).Value());
    }
    const QString id = campo("IDCOMPROBANTE").trimmed();
    // The number is cut by position into 4, 8 and 1 characters: "000100001234A" gives "0001",
    // "00001234" and "A". IdComprobante is put together again from these parts, so anything past
    // the 13th character is dropped, and a shorter text leaves the last parts empty.
    cpte.Sucursal = id.mid(0, 4);
    cpte.Numero = id.mid(4, 8);
    cpte.Letra = id.mid(12, 1);
    cpte.IdComprobante = cpte.Sucursal + cpte.Numero + cpte.Letra;
    cpte.IdComplemento = qint64(base::Val(campo("IDCOMPLEMENTO")));
    cpte.ModoLogo = ModoLogo;
    cpte.Estacion = Estacion;
    // Both belong to a single voucher. If the header read fails, GeneraFilaEncabezado returns
    // before setting them, and ActualizaEncabezado would then write the previous voucher's note on
    // this one.
    notaEncabezado.clear();
    tieneEncabezado = false;

    cpte.CAE.clear();
    if (MismoCodigo(cpte.TC, "FC") || MismoCodigo(cpte.TC, "NC") || MismoCodigo(cpte.TC, "ND")) {
        // The inner paso keeps an error of this lookup from leaving the method: the CAE stays
        // empty, and the currency and the amount in words are still prepared.
        paso("CAE", [&] {
            auto rs = consulta(
                "CAE", QStringLiteral("SELECT TOP 1 CAE FROM V_MV_CPTE_ELECTRONICOS WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                inhouse::FormasCodigo(cpte.TC) + QVariantList{cpte.IdComprobante});
            if (rs && !rs->Eof()) cpte.CAE = util().ValorCampo(rs->Fields()(QStringLiteral("CAE")).Value()).trimmed();
        });
    }
    static const QList<qint64> fce = {201, 202, 203, 206, 207, 208, 211, 212, 213};
    // Only the leading number counts, so "201" and "201 - A" are the same code. An empty field
    // gives 0, which is not in the list.
    cpte.EsFCE = fce.contains(numeroDe(campo("CODCPTEAFIP")));
    cpte.Moneda = campo("MONEDA");
    if (cpte.Moneda.trimmed().isEmpty()) cpte.Moneda = QStringLiteral("1");

    QString moneda = QStringLiteral("Pesos");
    if (util().ValorMoneda(campo("MONEDA")) > 1) {
        // Emptied before the lookup, so a currency that is not found prints no word instead of
        // "Pesos": 234,50 then reads "doscientos treinta y cuatro con 50/100".
        moneda.clear();
        paso("Moneda", [&] {
            auto rs =
                consulta("Moneda", QStringLiteral("SELECT TOP 1 DESCRIPCION FROM ta_monedas WHERE LTRIM(RTRIM(CODIGO)) = ?"),
                         {campo("MONEDA").trimmed()});
            if (rs && !rs->Eof()) moneda = util().ValorCampo(rs->Fields()(QStringLiteral("DESCRIPCION")).Value()).trimmed();
        });
    }
    cpte.ImporteEnLetras.clear();
    // An amount of more than eighteen digits raises an error that paso logs and counts; the words
    // then stay empty and the voucher goes on.
    paso("ImporteEnLetras", [&] { cpte.ImporteEnLetras = ImporteEnLetras(campo("IMPORTE"), 0, moneda); });
}

// ------------------------------------------------------------------ section heading

void GeneradorAuxiliar::GeneraFilasTitulo() {
    const int filas = std::max(FilasTitulo, 0);
    // The row with the section name stands in the middle and the rest are filler rows of type '3'.
    // FilasTitulo 3 gives '3', 'M', '3'; 2 gives '3', 'M'. With 0 or less the loop still runs
    // once, and as the middle is then 0, that single row carries the name.
    const int medio = filas / 2;
    for (int i = 0; i == 0 || i < filas; ++i) {
        if (i == medio)
            ejecuta("GeneraFilasTitulo",
                    QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante, IdComplemento, Tipo, Seccion) "
                                   "VALUES (?,?,?,?,'M',?)"),
                    clave() << seccion);
        else
            ejecuta("GeneraFilasTitulo",
                    QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante, IdComplemento, Tipo) "
                                   "VALUES (?,?,?,?,'3')"),
                    clave());
    }
}

// ------------------------------------------------------------------ header and footer notes

void GeneradorAuxiliar::GeneraFilaEncabezado() {
    // A print of a single task carries no header note; ActualizaEncabezado has the same condition,
    // and the two must agree.
    if (!IdTarea.isEmpty()) return;
    // The first header note in the order it was written.
    auto rs = consulta("GeneraFilaEncabezado",
                       QStringLiteral("SELECT OBSERVACION FROM V_MV_CPTE_Observ") + filtroComprobante() +
                           QStringLiteral(" AND Tipo_Obs = 'EN' ORDER BY ID"),
                       valoresFiltro());
    if (!rs) return;
    tieneEncabezado = !rs->Eof();
    if (tieneEncabezado) notaEncabezado = util().ValorCampo(rs->Fields()(QStringLiteral("OBSERVACION")).Value());
    // The row is written even without a note, with "." in its place, so the voucher has a work row
    // for the later updates to reach even if no other section adds one.
    ejecuta("GeneraFilaEncabezado",
            QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante, IdComplemento, Tipo, Encabezado) "
                           "VALUES (?,?,?,?,'',?)"),
            clave() << (tieneEncabezado ? notaEncabezado : QStringLiteral(".")));
}

void GeneradorAuxiliar::GeneraFilaPieDePagina() {
    if (!IdTarea.isEmpty()) {
        // Only this task's lines are listed, while the total and the amount in words printed under
        // them are the whole voucher's: the note names them as such, so no reader takes the
        // voucher's total for the task's.
        ejecuta("GeneraFilaPieDePagina",
                QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante, IdComplemento, Tipo, PieDePagina) "
                               "VALUES (?,?,?,?,'',?)"),
                clave() << QStringLiteral("Detalle de la tarea %1 solamente. El total y el importe en letras son los de "
                                          "la orden completa.")
                               .arg(IdTarea.trimmed()));
        return;
    }
    auto rs = consulta("GeneraFilaPieDePagina",
                       QStringLiteral("SELECT OBSERVACION FROM V_MV_CPTE_Observ") + filtroComprobante() +
                           QStringLiteral(" AND (Tipo_Obs = 'PP') ORDER BY ID"),
                       valoresFiltro());
    // Unlike the header, a missing footer note adds no row.
    if (!rs || rs->Eof()) return;
    const QString nota = util().ValorCampo(rs->Fields()(QStringLiteral("OBSERVACION")).Value());
    ejecuta("GeneraFilaPieDePagina",
            QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante, IdComplemento, Tipo, PieDePagina) "
                           "VALUES (?,?,?,?,'',?)"),
            clave() << nota);
}

void GeneradorAuxiliar::ActualizaEncabezado() {
    if (!IdTarea.isEmpty()) return;
    // Writes the note, or ".", on all the work rows of the voucher. An UPDATE reaches only rows
    // that already exist, so this has to run after the sections have inserted theirs.
    ejecuta("ActualizaEncabezado", QStringLiteral("UPDATE Aux_MV_Cpte SET Encabezado = ?") + filtroFilas(),
            QVariantList{tieneEncabezado ? notaEncabezado : QStringLiteral(".")} + valoresFilas());
}

void GeneradorAuxiliar::ActualizaImporteEnLetras() {
    // The words are stored behind one blank, so when they could not be formed the column holds
    // just that blank.
    ejecuta("ActualizaImporteEnLetras", QStringLiteral("UPDATE AUX_MV_CPTE SET IMPORTEENLETRAS = ?") + filtroFilas(),
            QVariantList{QLatin1Char(' ') + cpte.ImporteEnLetras} + valoresFilas());
}

void GeneradorAuxiliar::ActualizaFormaDePago() {
    const QString unidad = campo("UNEGOCIO");
    if (unidad.isEmpty()) return;
    // The setting is looked up by business unit: unit "2" reads "FormaDePago_UN_2".
    const QString terminos = ModGlobal::CfgAux(QStringLiteral("FormaDePago_UN_") + unidad.trimmed(), QString()).trimmed();
    // A unit without payment terms leaves the column as it is.
    if (terminos.isEmpty()) return;
    ejecuta("ActualizaFormaDePago", QStringLiteral("UPDATE Aux_MV_Cpte SET FormaDePago = ?") + filtroFilas(),
            QVariantList{util().AlineaIzquierda(terminos, 250)} + valoresFilas());
}

// ------------------------------------------------------------------ the procedure

ResultadoGeneracion GeneraAuxiliarComprobantes(QString& TC, const QString& SucursalDesde, const QString& NumeroDesde,
                                               const QString& LetraDesde, const QString& ComplementoDesde, int FilasTitulo,
                                               const QString& SucursalHasta, const QString& NumeroHasta,
                                               const QString& LetraHasta, const QString& ComplementoHasta,
                                               const QString& ListaIds, const QString& ListaComprobantes,
                                               const QString& IdTarea, const QVariant& NoBorrar) {
    ResultadoGeneracion r;
    data::DB_Dll& db = data::gBaseDatos();
    GeneradorAuxiliar g(db);
    g.FilasTitulo = FilasTitulo;
    g.IdTarea = IdTarea;

    // Values of the run.
    g.OcultaHorasOT = esSi(ModGlobal::Cfg(QStringLiteral("NoMostrarImportesEnOT")));
    {
        const QString tc = TC.trimmed();
        QString clave = QStringLiteral("PrintLogo_Otros");
        for (const char* t : {"FC", "NC", "ND", "FCE"})
            if (MismoCodigo(tc, t)) clave = QStringLiteral("PrintLogo_FC_NC_ND");
        for (const char* t : {"FP", "NCFP"})
            if (MismoCodigo(tc, t)) clave = QStringLiteral("PrintLogo_Proforma");
        if (esSi(ModGlobal::Cfg(clave).trimmed()))
            g.ModoLogo = esSi(ModGlobal::Cfg(QStringLiteral("FORMULARIOS_LOGO_IZQUIERDA")).trimmed()) ? QStringLiteral("IZ")
                                                                                                      : QStringLiteral("CE");
    }
    g.Retail = esSi(ModGlobal::Cfg(QStringLiteral("RETAIL")));
    g.RobaIvaProforma = esSi(ModGlobal::Cfg(QStringLiteral("RobaIvaProforma")));
    g.Estacion = TextoEstacion();

    // Selection: every value bound, nothing of the caller's lists pasted into the statement.
    const bool todos = ListaComprobantes.isEmpty() && !ListaIds.trimmed().isEmpty() &&
                       TC.trimmed().compare(QLatin1String("Todo"), Qt::CaseInsensitive) == 0;
    // TC is the caller's own variable, so the caller sees the fixed form even when the run is
    // refused further down.
    if (!todos) TC = util().CodigoFijo(TC, 4);
    QString filtro;
    QVariantList valores;
    // The list of numbers comes first, then the list of record ids, and the range is used only
    // when both are empty; its arguments are ignored otherwise.
    if (!ListaComprobantes.isEmpty()) {
        QStringList claves;
        for (QString c : ListaComprobantes.split(QLatin1Char(','))) {
            c = c.trimmed();
            // Items may come with or without quotes, and blank ones are passed over:
            // "'000100001234A', ,000100001235A" gives two numbers. A list with nothing but blanks
            // and commas is refused below, as it would leave IN () without a value.
            if (c.size() >= 2 && c.startsWith(QLatin1Char('\'')) && c.endsWith(QLatin1Char('\'')))
                c = c.mid(1, c.size() - 2);
            if (c.trimmed().isEmpty()) continue;
            claves << c;
        }
        if (claves.isEmpty()) {
            r.estado = ResultadoGeneracion::Rechazado;
            r.mensaje = QStringLiteral("La lista de comprobantes a imprimir no contiene ningún número de comprobante.");
            return r;
        }
        filtro = QStringLiteral(" WHERE TC IN (?, ?) AND IdComprobante IN (") + marcas(int(claves.size())) + QLatin1Char(')');
        valores += inhouse::FormasCodigo(TC);
        for (const QString& c : claves) valores << c;
    } else if (!ListaIds.trimmed().isEmpty()) {
        // Eighteen digits always fit in a 64-bit integer, so toLongLong cannot overflow. An empty
        // item does not match either: "5,,7" refuses the whole list, where the list of numbers
        // would skip the gap.
        static const QRegularExpression entero(QStringLiteral("^\\d{1,18}$"));
        QVariantList ids;
        for (const QString& parte : ListaIds.split(QLatin1Char(','))) {
            const QString id = parte.trimmed();
            if (!entero.match(id).hasMatch()) {
                r.estado = ResultadoGeneracion::Rechazado;
                r.mensaje =
                    QStringLiteral("La lista de comprobantes a imprimir no es válida: \"%1\" no es un número de registro.")
                        .arg(id);
                return r;
            }
            ids << id.toLongLong();
        }
        filtro = QStringLiteral(" WHERE ");
        if (!todos) {
            filtro += QStringLiteral("TC IN (?, ?) AND ");
            valores += inhouse::FormasCodigo(TC);
        }
        filtro += QStringLiteral("ID IN (") + marcas(int(ids.size())) + QLatin1Char(')');
        valores += ids;
    } else {
        const QString desde = (SucursalDesde + NumeroDesde + LetraDesde).trimmed();
        const QString hasta = (SucursalHasta + NumeroHasta + LetraHasta).trimmed();
        filtro = QStringLiteral(" WHERE TC IN (?, ?) AND (IDCOMPROBANTE >= ? AND IDCOMPLEMENTO >= ?) ");
        valores += inhouse::FormasCodigo(TC);
        valores << desde << numeroDe(ComplementoDesde);
        // With no upper end the lower one serves as both limits, so "000100000005A" alone selects
        // just that number and complement. With both ends empty no upper limit is added.
        if (!desde.isEmpty() || !hasta.isEmpty()) {
            if (hasta.isEmpty()) {
                filtro += QStringLiteral(" AND (IDCOMPROBANTE <= ? AND IDCOMPLEMENTO <= ?) ");
                valores << desde << numeroDe(ComplementoDesde);
            } else {
                filtro += QStringLiteral(" AND IDCOMPROBANTE <= ? AND IDCOMPLEMENTO <= ?");
                valores << hasta << numeroDe(ComplementoHasta);
            }
        }
    }

    // Tested after the lists, so a bad list is reported as Rechazado even without a connection.
    if (!db.Conectada()) {
        r.estado = ResultadoGeneracion::Fallido;
        r.mensaje = QStringLiteral("No hay conexión con la base de datos: no se prepararon los datos de impresión.");
        return r;
    }

    // A Null keeps the rows as well; a value that is no truth value clears them.
    bool noBorrar = base::IsNull(NoBorrar);
    if (!noBorrar && NoBorrar.isValid()) {
        try {
            noBorrar = base::CBool(NoBorrar);
        } catch (const base::VbError&) {
            noBorrar = false;
        }
    }

    // The workstation's rows are replaced as a whole: another workstation, and the print that
    // follows, see either the earlier rows or all the new ones.
    try {
        ado::Transaction tx(db.Conexion());

        // The vouchers are read before the clearing, but a failed read is dealt with only after
        // it, so the old rows go in that case too.
        g.rsCpte = g.consulta("GeneraAuxiliarComprobantes", QStringLiteral("SELECT * FROM V_MV_CPTE ") + filtro, valores);

        bool borrado = true;
        if (!noBorrar) g.BorraAuxiliarEstacion(borrado);
        if (!borrado) {
            // The earlier rows would mix with the new ones: nothing is changed.
            r.estado = ResultadoGeneracion::Fallido;
            r.mensaje = QStringLiteral("No se pudieron borrar los datos de la impresión anterior de este equipo. "
                                       "Los datos de impresión no se prepararon.");
            r.errores = g.errores;
            // Leaves without reaching tx.commit(), unlike the failed read below.
            return r;
        }

        if (!g.rsCpte) {
            // Without the vouchers there is nothing to print; the clearing stays, so no earlier
            // print of this workstation can be taken for this one.
            tx.commit();
            r.estado = ResultadoGeneracion::Fallido;
            r.mensaje = QStringLiteral("No se pudieron leer los comprobantes a imprimir. Los datos de impresión no se "
                                       "prepararon.");
            r.errores = g.errores;
            return r;
        }
        if (todos) {
            // "Todo": every voucher is printed with its own type.
            TC = g.rsCpte->Eof() ? QString() : util().CodigoFijo(g.rsCpte->Fields()(QStringLiteral("TC")).Value(), 4);
        }

        const GeneradorQR qr = generadorQR();
        while (!g.rsCpte->Eof()) {
            // A new voucher for each turn, so no value of the previous one is carried over. Its
            // type is set before PreparaComprobante, which depends on it.
            g.cpte = ComprobanteImpreso{};
            // The work rows carry the type as the voucher row stores it: the layouts join them to the
            // voucher by type, and another program of the suite may have stored it right-aligned ("  OT").
            const QString guardado = util().ValorCampo(g.rsCpte->Fields()(QStringLiteral("TC")).Value());
            g.cpte.TC = guardado.startsWith(QLatin1Char(' ')) ? guardado : todos ? util().CodigoFijo(guardado, 4) : TC;
            g.paso("GeneraAuxiliarComprobantes", [&] { g.PreparaComprobante(); });
            // The number is part of the key of all work rows; without one, or when preparing
            // failed before it was set, the voucher is passed over and not counted.
            if (!g.cpte.IdComprobante.isEmpty()) {
                // The insert steps come first and the three updates last, because the updates fill
                // columns on all rows the others have added. Each step has its own paso, so a
                // failing one does not keep the next from running.
                g.paso("GeneraFilaEncabezado", [&] { g.GeneraFilaEncabezado(); });
                if (qr) g.paso("GeneraQRAfip", [&] { qr(g.cpte); });
                g.paso("GeneraFilasTareas", [&] { g.GeneraFilasTareas(); });
                g.paso("GeneraFilasInsumos", [&] { g.GeneraFilasInsumos(); });
                if (MismoCodigo(g.cpte.TC, "RM") && g.Retail)
                    g.paso("GeneraInsumosPendientesNP", [&] { g.GeneraInsumosPendientesNP(); });
                g.paso("GeneraOtrosConceptos", [&] { g.GeneraOtrosConceptos(); });
                g.paso("GeneraFilaPieDePagina", [&] { g.GeneraFilaPieDePagina(); });
                g.paso("ActualizaImporteEnLetras", [&] { g.ActualizaImporteEnLetras(); });
                g.paso("ActualizaEncabezado", [&] { g.ActualizaEncabezado(); });
                g.paso("ActualizaFormaDePago", [&] { g.ActualizaFormaDePago(); });
                ++r.comprobantes;
            }
            g.rsCpte->MoveNext();
        }
        // Errors counted in the steps do not prevent the commit: the rows that could be written
        // are kept and the result says Incompleto.
        tx.commit();
    } catch (const base::VbError& e) {
        qCWarning(lcImpresion).noquote() << QStringLiteral("GeneraAuxiliarComprobantes: %1").arg(e.Description());
        r.estado = ResultadoGeneracion::Fallido;
        r.mensaje = QStringLiteral("No se pudieron grabar los datos de impresión: %1").arg(e.Description());
        // This error did not pass through registraError, so it is added to the count here.
        r.errores = g.errores + 1;
        return r;
    }

    r.errores = g.errores;
    if (g.errores > 0) {
        r.estado = ResultadoGeneracion::Incompleto;
        r.mensaje = QStringLiteral("Algunos datos del comprobante no se pudieron preparar para la impresión "
                                   "(%1 errores); el comprobante puede imprimirse incompleto.")
                        .arg(g.errores);
    }
    return r;
}

} // namespace impresion
