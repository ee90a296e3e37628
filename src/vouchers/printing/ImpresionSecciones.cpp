// The line sections of the print data: task rows and worked hours, article rows with their lots and
// import dispatches, the pending lines of an origin order note, and the other-concept rows.
#include "vouchers/printing/GeneradorAuxiliar.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/ModListas.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/office/Rtf.h"

namespace impresion {

namespace {

inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

// A field of a line through ValorCampo (Null as empty text). Names are written as the tables
// declare them, which finds them without a second look-up.
QString valor(const std::shared_ptr<ado::Recordset>& rs, const char* nombre) {
    // Goes through ValorCampo so that callers can trim, compare and bind the result without
    // testing for Null. Where Null must stay apart from empty text, or a date must keep its type,
    // the rows use crudo instead.
    return util().ValorCampo(rs->Fields()(QString::fromLatin1(nombre)).Value());
}
// Hands over the untouched variant, which the Null tests, the date test in textoFecha and the
// number conversions need.
QVariant crudo(const std::shared_ptr<ado::Recordset>& rs, const char* nombre) {
    return rs->Fields()(QString::fromLatin1(nombre)).Value();
}

// Money with the configured decimals, no thousands marks, no alignment.
QString moneda(const QString& importe) { return ModGlobal::FmtMoneda(importe, -1, false, 0); }

// A number as the statements of the suite write it in number mode: "." as decimal mark, 0 for Null.
QString numeroSQL(const QVariant& v) { return data::gBaseDatos().SQLValue(v, QStringLiteral("@")).toString(); }

// Character 255 occurs as a mark inside the lot and serial texts of a line. It is passed to
// QuitaTextos together with "|" or on its own, depending on the column being filled.
const QString kFinLista = base::Chr(255);

// A quantity as a number (Null as 0).
double numero(const QVariant& v) { return base::IsNullOrEmpty(v) ? 0.0 : v.toDouble(); }

} // namespace

// ------------------------------------------------------------------ task rows and worked hours

void GeneradorAuxiliar::GeneraFilasTareas() {
    // An empty IdTarea means the whole voucher. Otherwise the code is compared trimmed on both
    // sides, so padding in the table or in the argument does not matter.
    const bool unaTarea = !IdTarea.isEmpty();
    const QString codigo = IdTarea.trimmed();
    // The filter text already holds the WHERE clause, so further conditions are added with AND.
    // Their values must be appended in the same order, because the placeholders are matched by
    // position.
    QString sql = QStringLiteral("SELECT * FROM V_MV_CPTETAREAS") + filtroComprobante();
    QVariantList valores = valoresFiltro();
    if (unaTarea) {
        sql += QStringLiteral(" AND LTRIM(RTRIM(IDTAREA)) = ?");
        valores << codigo;
    }
    // A null recordset is a failed read, not an empty one. Leaving here keeps a failed read from
    // being taken below for a task without a line, which would print its worked hours instead.
    auto rs = consulta("GeneraFilasTareas", sql + QStringLiteral(" ORDER BY ID"), valores);
    if (!rs) return;

    // "PR" and "OT" describe work still to be done, so they take the "a Realizar" heading. The
    // hours can be hidden for "OT" alone; a "PR" shows them whatever OcultaHorasOT says.
    const bool aRealizar = MismoCodigo(cpte.TC, "PR") || MismoCodigo(cpte.TC, "OT");
    const bool ocultaHoras = MismoCodigo(cpte.TC, "OT") && OcultaHorasOT;
    const QString tituloTareas =
        aRealizar ? QStringLiteral("Detalles de Tareas a Realizar") : QStringLiteral("Detalles de Tareas Realizadas");
    // Blanks stand in the hours column when hours are hidden, so the column still receives a value
    // and the value list keeps its length.
    const QString horasOcultas(6, QLatin1Char(' '));
    // Eleven values are bound: the four of clave() and then seven columns. The task row, its
    // additional text and the worked-hours row all share this statement, so each must supply
    // exactly seven values after the key.
    const QString insertTA = QStringLiteral("INSERT INTO AUX_MV_CPTE (Usuario, TC, IdComprobante, IdComplemento, Tipo, "
                                            "Columna1, Columna2, Columna3, Columna4, Columna5, Columna6, Columna7) "
                                            "VALUES (?,?,?,?,'TA',?,?,?,?,?,?,?)");

    if (!rs->Eof()) {
        // GeneraFilasTitulo takes no argument; the heading text reaches it through the member
        // seccion, which therefore has to be set first.
        seccion = tituloTareas;
        GeneraFilasTitulo();
        for (; !rs->Eof(); rs->MoveNext()) {
            // Each row is its own step. A return inside the lambda leaves that row alone, and the
            // loop goes on to the next one.
            paso("GeneraFilasTareas", [&] {
                const QString tarea = valor(rs, "IDTAREA").trimmed();
                const QString horas =
                    ocultaHoras ? horasOcultas : ModGlobal::FmtHoras(util().ValorDoble(valor(rs, "HORAS")));
                // The outcome is kept because the additional description belongs directly under
                // this row; if the task row was not written, its text is not written either.
                const bool ok = ejecuta("GeneraFilasTareas", insertTA,
                                        clave() << tarea << valor(rs, "DESCRIPCION").trimmed() << QStringLiteral(" ")
                                                << horas << moneda(valor(rs, "VALORHORA")) << moneda(valor(rs, "TOTAL"))
                                                << moneda(valor(rs, "VALORHORA_S_IVA")));
                QString adicional = valor(rs, "DESCRIPCIONADICIONAL");
                const QString t = adicional.trimmed();
                // The opening marks are searched anywhere in the text and without regard to case.
                // An additional description without either of them adds no second row.
                if (ok && (t.contains(QLatin1String("{\\rtf1\\ansi"), Qt::CaseInsensitive) ||
                           t.contains(QLatin1String("{\\rtf1\\fbidis"), Qt::CaseInsensitive))) {
                    // The additional description prints as its text, accents included, right
                    // after its task row.
                    ejecuta("GeneraFilasTareas", insertTA,
                            clave() << tarea << RestauraAcentosRtf(adicional) << QString(QLatin1String(""))
                                    << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0")
                                    << QStringLiteral("0"));
                }
            });
        }
        // Task lines were found, so the worked hours below are not read. They replace the lines
        // and are never printed in addition to them.
        return;
    }
    // A whole voucher without tasks gets no section at all, not even the heading.
    if (!unaTarea) return;

    // The task has no line on the voucher: the worked hours of that task take its place.
    auto diarios = consulta("GeneraFilasTareas",
                            QStringLiteral("SELECT * FROM V_MV_DIARIOS") + filtroComprobante() +
                                QStringLiteral(" AND LTRIM(RTRIM(IDTAREA)) = ? ORDER BY ID"),
                            valoresFiltro() << codigo);
    // The heading is written before the result of the read is checked, so a single-task print
    // carries it even when there are no hours or they could not be read.
    seccion = tituloTareas;
    GeneraFilasTitulo();
    if (!diarios) return;
    for (; !diarios->Eof(); diarios->MoveNext()) {
        paso("GeneraFilasTareas", [&] {
            const QString descripcion = valor(diarios, "DESCRIPCION").trimmed();
            QString observaciones = valor(diarios, "OBSERVACIONES");
            // The conversion works on the variable itself, which is why the returned text is not
            // used here.
            RestauraAcentosRtf(observaciones);
            // Remarks go on a new line of the same cell, indented by one blank: "Montaje" with
            // "Turno noche" gives "Montaje", a line break, then " Turno noche". Blank remarks
            // leave the description alone, without an empty second line.
            const QString columna2 =
                observaciones.trimmed().isEmpty() ? descripcion : descripcion + QStringLiteral("\r\n ") + observaciones;
            const QString horas =
                ocultaHoras ? horasOcultas : ModGlobal::FmtHoras(util().ValorDoble(valor(diarios, "MINUTOS")));
            // The three money columns are fixed at "0"; the rows of worked hours carry no amounts.
            ejecuta("GeneraFilasTareas", insertTA,
                    clave() << valor(diarios, "IDTAREA").trimmed() << columna2 << QStringLiteral(" ") << horas
                            << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0"));
        });
    }
}

// ------------------------------------------------------------------ article rows

QString GeneradorAuxiliar::textoFecha(const QVariant& v) const {
    // The dispatch's date as printed; a value that is no date prints as it stands.
    const QString texto = util().ValorCampo(v).trimmed();
    if (texto.isEmpty() || !base::IsDate(v)) return texto;
    // FechaSQL may return the date as a quoted literal for use in a statement. Here it is text to
    // be printed, so the surrounding apostrophes are taken off.
    QString f = util().FechaSQL(v).trimmed();
    if (f.startsWith(QLatin1Char('\'')) && f.endsWith(QLatin1Char('\''))) f = f.mid(1, f.size() - 2);
    return f.trimmed();
}

// Finds the dispatch of a lot by its trimmed number. A failed read and a lot without dispatch both
// come back as nullptr, so callers need a single test and simply leave their cell as it was.
std::shared_ptr<ado::Recordset> GeneradorAuxiliar::despacho(const QString& lote) {
    auto rs =
        consulta("ArmaTextoDespacho", QStringLiteral("SELECT TOP 1 * FROM stk_despachos WHERE LTRIM(RTRIM(NroLote)) = ?"),
                 {lote.trimmed()});
    return (rs && !rs->Eof()) ? rs : nullptr;
}

// Extends the lot cell in place, adding just the parts that are filled. Lot "L1" with
// CONTROLADOPOR "ADUANA" and DESCRIPCION "BRASIL" becomes "L1 /ADUANA/Orig.BRASIL"; without
// CONTROLADOPOR it is "L1/Orig.BRASIL". A lot with no dispatch keeps its text unchanged,
// untrimmed.
void GeneradorAuxiliar::ArmaTextoDespacho(QString& celda) {
    auto rs = despacho(celda);
    if (!rs) return;
    celda = celda.trimmed();
    const QString controlado = valor(rs, "CONTROLADOPOR").trimmed();
    if (!controlado.isEmpty()) celda = celda + QStringLiteral(" /") + controlado;
    if (!valor(rs, "DESCRIPCION").trimmed().isEmpty())
        celda = celda + QStringLiteral("/Orig.") + textoFecha(crudo(rs, "DESCRIPCION"));
}

// Changes the caller's cell and then writes it as a row of type 'XX'. The insert tests for an
// equal row in the same statement, so the key and the text are bound twice: five values for the
// new row and the same five for the NOT EXISTS test.
void GeneradorAuxiliar::GeneraFilaDespacho(QString& celda) {
    auto rs = despacho(celda);
    if (!rs) return;
    // A dispatch without customs office still names its lot and origin.
    celda = celda + QStringLiteral(" - ") + textoFecha(crudo(rs, "CONTROLADOPOR")) + QStringLiteral(" Orig.") +
            valor(rs, "DESCRIPCION").trimmed();
    // One row per distinct dispatch text of the voucher.
    ejecuta("GeneraFilaDespacho",
            QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante, IdComplemento, Tipo, SECCION) "
                           "SELECT ?,?,?,?,'XX',? WHERE NOT EXISTS (SELECT 1 FROM Aux_MV_Cpte WHERE Usuario = ? AND "
                           "TC = ? AND IdComprobante = ? AND IdComplemento = ? AND Tipo = 'XX' AND SECCION = ?)"),
            clave() << celda << clave() << celda);
}

// Writes the lots of all article lines as one row of type 'ZZ', with the text in SECCION. It does
// not test for an earlier row, so it must be called once per voucher, after the last line has been
// added to the summary.
void GeneradorAuxiliar::GeneraFilaLotes(const QString& resumen) {
    ejecuta("GeneraFilaLotes",
            QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC, IdComprobante, IdComplemento, Tipo, SECCION) "
                           "VALUES (?,?,?,?,'ZZ',?)"),
            clave() << resumen);
}

// Looks the supplier's code up once per article text and keeps it in m_codigoProveedor, since the
// same article may stand on many lines. The key is the untrimmed code, as the line holds it.
QString GeneradorAuxiliar::codigoProveedor(const QString& articulo) {
    const auto it = m_codigoProveedor.constFind(articulo);
    if (it != m_codigoProveedor.constEnd()) return *it;
    QString codigo;
    // The line and the master keep an article code in the same fixed form; a code kept otherwise
    // is still found by its trimmed text.
    auto rs =
        consulta("GeneraFilasInsumos",
                 QStringLiteral("SELECT TOP 1 CodigoArtProveedor FROM V_MA_ARTICULOS WHERE IDARTICULO = ?"), {articulo});
    // The slower search by trimmed text runs only when the exact one worked and found nothing.
    // After a failed read rs is null and no second attempt is made.
    if (rs && rs->Eof())
        rs = consulta("GeneraFilasInsumos",
                      QStringLiteral("SELECT TOP 1 CodigoArtProveedor FROM V_MA_ARTICULOS "
                                     "WHERE LTRIM(RTRIM(IDARTICULO)) = ?"),
                      {articulo.trimmed()});
    if (rs && !rs->Eof()) codigo = valor(rs, "CODIGOARTPROVEEDOR").trimmed();
    // An empty code is stored too, whether the article has none or the read failed, so later lines
    // with this article do not query again.
    m_codigoProveedor.insert(articulo, codigo);
    return codigo;
}

void GeneradorAuxiliar::GeneraFilasInsumos() {
    if (!IdTarea.isEmpty()) return;
    // Declared outside the loop because it gathers the lots of every line. If there are no article
    // lines it stays empty and no lot row is written.
    QString resumen;
    auto rs =
        consulta("GeneraFilasInsumos",
                 QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS") + filtroComprobante() + QStringLiteral(" ORDER BY ID"),
                 valoresFiltro());
    if (rs && !rs->Eof()) {
        seccion = (MismoCodigo(cpte.TC, "PR") || MismoCodigo(cpte.TC, "OT"))
                      ? QStringLiteral("Insumos - Materiales a Utilizar - Productos")
                      : QStringLiteral("Insumos - Materiales Utilizados - Productos");
        GeneraFilasTitulo();
        const bool maderera = data::configuracion().gMaderera;
        const bool condicionUno = campo("CONDICIONIVA").trimmed() == QLatin1String("1");
        // The two variants end differently: with gMaderera the list closes with COLUMNA16,
        // COLUMNA17, IDARTICULO; otherwise with COLUMNA17, Columna16, PiedePagina, IDARTICULO. The
        // branch that appends the values below must follow the same order, 17 before 16 in the
        // second case.
        const QString insert =
            QStringLiteral("INSERT INTO AUX_MV_CPTE (Usuario, TC, IdComprobante, IdComplemento, Tipo, Columna1, Columna2, "
                           "Columna3, Columna4, Columna5, Columna6, Columna7, Columna8, Columna9, Columna10, Columna11, "
                           "Columna12, Columna13, Columna14, Columna15, CANTIDAD_ORIGEN, ") +
            (maderera ? QStringLiteral(
                            "COLUMNA16, COLUMNA17, IDARTICULO) VALUES (?,?,?,?,'IN',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                      : QStringLiteral("COLUMNA17, Columna16, PiedePagina, IDARTICULO) "
                                       "VALUES (?,?,?,?,'IN',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));

        for (; !rs->Eof(); rs->MoveNext()) {
            paso("GeneraFilasInsumos", [&] {
                const QString articulo = valor(rs, "IDARTICULO");
                const QString descripcion = util().QuitaTextos(valor(rs, "DESCRIPCION").trimmed(), QStringLiteral("'"));
                const QString tcLinea = valor(rs, "TC");
                const QString idLinea = valor(rs, "IDCOMPROBANTE").trimmed();

                // Net prices of letter-B invoices and notes (and of proformas, when asked) print with VAT.
                const double importe = util().ValorMoneda(valor(rs, "IMPORTE"));
                const double alicuota = util().ValorMoneda(valor(rs, "ALICIVA"));
                // Proformas qualify only when RobaIvaProforma is on and the voucher's CONDICIONIVA
                // is 1. The type is taken from the line, the VAT condition from the voucher's
                // header.
                const bool pruebaA =
                    RobaIvaProforma && (MismoCodigo(tcLinea, "FP") || MismoCodigo(tcLinea, "NCFP")) && condicionUno;
                // The letter is the last character of the voucher key, so the key has to be
                // trimmed before it is tested.
                const bool pruebaB = (MismoCodigo(tcLinea, "FC") || MismoCodigo(tcLinea, "NC")) &&
                                     idLinea.right(1).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0;
                // Equal amounts with and without VAT, at a rate above zero, show that the price is
                // still net. A line with 121 and 100 already includes the tax and is left alone;
                // adding it again would charge it twice.
                const bool pruebaC = importe == util().ValorMoneda(valor(rs, "IMPORTE_S_IVA")) && alicuota > 0;
                QString precio = valor(rs, "IMPORTE"), total = valor(rs, "TOTAL");
                if ((pruebaA || pruebaB) && pruebaC) {
                    // The line total is raised by the same rate as the price. At 21 percent, a
                    // price of 100 with a total of 200 prints as 121 and 242.
                    const double t = util().ValorMoneda(total);
                    precio = base::CStr(base::CCur(importe + importe * alicuota / 100));
                    total = base::CStr(base::CCur(t + t * alicuota / 100));
                }

                // Lots: the ones the line counts, and the cell the lot column prints.
                QString lotes = valor(rs, "NRO_LOTE");
                // Kept as the fallback for the lot column, used when counting the lots yields
                // nothing.
                const QString crudos = util().QuitaTextos(lotes, kFinLista);
                QString lista = ModGlobal::Cuenta_Series_Lotes(lotes, valor(rs, "NRO_SERIE"));
                QString celda = lista;
                // For "NC" the summary takes the lots as the line stores them instead of the
                // counted list. The cell was copied before this, so the lot column is not
                // affected.
                if (MismoCodigo(cpte.TC, "NC"))
                    lista = util().QuitaTextos(valor(rs, "NRO_LOTE"), kFinLista, QStringLiteral("|"));
                // The limit of 50 applies to what one line adds to the summary, not to the summary
                // as a whole.
                if (lista.trimmed().size() > 50) lista = util().AlineaIzquierda(lista.trimmed(), 50);
                if (!celda.trimmed().isEmpty()) ArmaTextoDespacho(celda);
                else celda = crudos;

                // The order of these values is the column order of the insert: the key, Columna1
                // to Columna15, then CANTIDAD_ORIGEN. Moving one shifts every value after it into
                // the wrong column.
                QVariantList v = clave();
                v << articulo.trimmed() << descripcion << valor(rs, "IDUNIDAD") << valor(rs, "CANTIDAD") << moneda(precio)
                  << moneda(total) << moneda(valor(rs, "IMPORTE_S_IVA")) << util().AlineaIzquierda(celda.trimmed(), 50)
                  << util().QuitaTextos(valor(rs, "NRO_SERIE"), QStringLiteral("|"), kFinLista) << valor(rs, "PORCDTO")
                  << valor(rs, "IMPUESTOS") << base::CStr(util().ValorMoneda(valor(rs, "CONTROLADOPOR")))
                  << valor(rs, "CANTIDADUD") << valor(rs, "IDUNIDADBASE") << valor(rs, "EQUIV_UDBASE")
                  << numero(crudo(rs, "CANTIDAD_ORIGEN"));
                if (maderera) {
                    const QVariant udPr = crudo(rs, "UD_PR");
                    // A missing UD_PR stays Null in the row instead of becoming empty text, while
                    // a missing IMPORTE_UD is written as 0.
                    v << (base::IsNullOrEmpty(udPr) ? QVariant() : QVariant(util().ValorCampo(udPr)))
                      << numeroSQL(crudo(rs, "IMPORTE_UD"));
                } else {
                    v << numeroSQL(crudo(rs, "ALICIVA")) << util().AlineaIzquierda(descripcion, 50)
                      << codigoProveedor(articulo);
                }
                // IDARTICULO closes both column lists, so it is appended after either branch.
                v << articulo.trimmed();
                // A failed article row is also shown to the operator, with the first error of the
                // connection. Processing then goes on, so the line's lots still reach the summary.
                if (!ejecuta("GeneraFilasInsumos", insert, v)) {
                    const auto errs = data::gBaseDatos().ErroresConexion();
                    if (!errs.isEmpty()) base::MsgBox(errs.first().Description, base::vb::OKOnly, base::appTitle());
                }

                // A lone "|" is a separator without any lot around it; clearing it avoids a
                // pointless dispatch search.
                if (celda.trimmed() == QLatin1String("|")) celda.clear();
                if (!celda.trimmed().isEmpty()) GeneraFilaDespacho(celda);
                resumen = resumen + QLatin1Char(' ') + lista.trimmed();
            });
        }
    }
    // Lines without lots add nothing but a blank, so trimming leaves an empty text when no line
    // had any, and the 'ZZ' row is skipped.
    resumen = resumen.trimmed();
    if (!resumen.isEmpty()) GeneraFilaLotes(resumen);
}

// ------------------------------------------------------------------ pending lines of the origin order note

void GeneradorAuxiliar::GeneraInsumosPendientesNP() {
    // Only the origin is tested here: it must be filled and be of type "NP". The voucher's own
    // type and the business setting are not looked at, so that choice rests with the caller.
    if (base::IsNullOrEmpty(cpte.Campos.value(QStringLiteral("COMPROBANTEORIGEN")))) return;
    if (!MismoCodigo(campo("TCORIGEN"), "NP")) return;
    const QString origen = campo("COMPROBANTEORIGEN");
    // Reads the lines of the origin note, not of the voucher being printed, so the usual voucher
    // filter does not apply. FormasCodigo has to supply exactly two forms of the type to match the
    // two placeholders. The rows are still written under the key of the printed voucher.
    auto rs = consulta("GeneraInsumosPendientesNP",
                       QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? ORDER BY ID"),
                       inhouse::FormasCodigo(QStringLiteral("NP")) + QVariantList{origen});
    if (!rs || rs->Eof()) return;
    seccion = QStringLiteral("Insumos - Materiales Utilizados - Productos (Sin Preparación)");
    // The heading goes in before the lines are judged, so it appears even if none of them turns
    // out to be pending.
    GeneraFilasTitulo();
    // Columna4, the quantity in the normal article rows, is a fixed '0' here, and the ordered
    // quantity goes to CANTIDAD_ORIGEN. An order line of 5 units therefore prints as 0 with 5 at
    // origin.
    const QString insert =
        QStringLiteral("INSERT INTO AUX_MV_CPTE (Usuario, TC, IdComprobante, IdComplemento, Tipo, Columna1, Columna2, "
                       "Columna3, Columna4, Columna5, Columna6, Columna7, Columna8, Columna9, Columna10, Columna11, "
                       "Columna12, Columna13, Columna14, Columna15, CANTIDAD_ORIGEN, IDARTICULO) "
                       "VALUES (?,?,?,?,'IN',?,?,?,'0',?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (; !rs->Eof(); rs->MoveNext()) {
        paso("GeneraInsumosPendientesNP", [&] {
            const QString articulo = valor(rs, "IDARTICULO");
            const QString nota = valor(rs, "IDCOMPROBANTE");
            // Pending is judged per order note and article: two lines of one article print together.
            const QString claveArticulo = nota + QLatin1Char('\n') + articulo;
            // The line break between note and article keeps the two parts apart in the key; joined
            // directly, "A1" with "2" and "A" with "12" would share one answer.
            auto it = m_pendienteNP.constFind(claveArticulo);
            bool pendiente = false;
            if (it != m_pendienteNP.constEnd()) {
                pendiente = *it;
            } else {
                auto p = consulta("GeneraInsumosPendientesNP",
                                  QStringLiteral("SELECT TOP 1 * FROM VT_V_MV_Insumos_NPPendiente "
                                                 "WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND IDARTICULO = ?"),
                                  inhouse::FormasCodigo(QStringLiteral("NP")) + QVariantList{nota, articulo});
                // Nothing is stored in this case, so a later line with the same article asks
                // again.
                if (!p) return; // not known: the line is left out (logged)
                // Being listed in the view is what makes the article pending; no quantity is
                // compared here.
                pendiente = !p->Eof();
                m_pendienteNP.insert(claveArticulo, pendiente);
            }
            if (!pendiente) return;
            ejecuta(
                "GeneraInsumosPendientesNP", insert,
                clave() << articulo.trimmed() << util().QuitaTextos(valor(rs, "DESCRIPCION").trimmed(), QStringLiteral("'"))
                        << valor(rs, "IDUNIDAD") << moneda(valor(rs, "IMPORTE")) << moneda(valor(rs, "TOTAL"))
                        << moneda(valor(rs, "IMPORTE_S_IVA"))
                        << util().QuitaTextos(valor(rs, "NRO_LOTE"), QStringLiteral("|"), kFinLista).trimmed()
                        << util().QuitaTextos(valor(rs, "NRO_SERIE"), QStringLiteral("|"), kFinLista) << valor(rs, "PORCDTO")
                        << valor(rs, "IMPUESTOS") << base::CStr(util().ValorMoneda(valor(rs, "CONTROLADOPOR")))
                        << valor(rs, "CANTIDADUD") << valor(rs, "IDUNIDADBASE") << valor(rs, "EQUIV_UDBASE")
                        << numero(crudo(rs, "CANTIDAD")) << articulo.trimmed());
        });
    }
}

// ------------------------------------------------------------------ other concepts

void GeneradorAuxiliar::GeneraOtrosConceptos() {
    if (!IdTarea.isEmpty()) return;
    // The setting counts as on only for "SI", in upper or lower case; an empty or different value
    // leaves zero amounts visible.
    const bool ignoraCeros =
        ModGlobal::Cfg(QStringLiteral("IgnoraImportesCeroEnOC")).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    auto rs = consulta("GeneraOtrosConceptos",
                       QStringLiteral("SELECT * FROM V_MV_CPTE_Observ") + filtroComprobante() +
                           QStringLiteral(" AND Tipo_Obs = 'OC' ORDER BY ID"),
                       valoresFiltro());
    if (!rs || rs->Eof()) return;
    seccion = QStringLiteral("Otros Conceptos - Observaciones - Comentarios");
    GeneraFilasTitulo();
    // With the setting on, a zero amount becomes empty text and prints as a blank, which suits
    // lines that are mere comments. Without it, zero is formatted like any other amount.
    auto importe = [&](const QString& v) -> QString {
        if (ignoraCeros && util().ValorMoneda(v) == 0) return QString(QLatin1String(""));
        return moneda(v);
    };
    // Keeps a missing trip date or number as Null in Columna12 and Columna13, where ValorCampo
    // alone would turn it into empty text.
    auto textoONulo = [](const QVariant& v) -> QVariant {
        return base::IsNullOrEmpty(v) ? QVariant() : QVariant(util().ValorCampo(v));
    };
    for (; !rs->Eof(); rs->MoveNext()) {
        paso("GeneraOtrosConceptos", [&] {
            // Letter "A" vouchers show the net amount in Columna6, the others the amount with VAT;
            // Columna7 is net for both. With 121 and 100, an "A" prints 100 and 100, a "B" 121 and
            // 100.
            const bool letraA = valor(rs, "IDCOMPROBANTE").right(1).compare(QLatin1String("A"), Qt::CaseInsensitive) == 0;
            const QString sinIva = valor(rs, "IMPORTE_S_IVA");
            ejecuta("GeneraOtrosConceptos",
                    QStringLiteral("INSERT INTO AUX_MV_CPTE (Usuario, TC, IdComprobante, IdComplemento, Tipo, Columna1, "
                                   "Columna2, Columna3, Columna4, Columna5, Columna6, Columna7, Columna8, Columna12, "
                                   "Columna13) VALUES (?,?,?,?,'OC','',?,'0','0','0',?,?,'0',?,?)"),
                    clave() << util().QuitaTextos(valor(rs, "OBSERVACION").trimmed(), QStringLiteral("'"))
                            << importe(letraA ? sinIva : valor(rs, "IMPORTE")) << importe(sinIva)
                            << textoONulo(crudo(rs, "FECHAVJ")) << textoONulo(crudo(rs, "NROVIAJE")));
        });
    }
}

} // namespace impresion
