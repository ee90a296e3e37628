// The voucher print dispatcher: company formulas, printer settings, copies and destinations,
// the selection formula and report by voucher type, and the selective printing of order notes by
// printer group.
#include "vouchers/printing/ImprimirComprobante.h"

#include "base/Paths.h"
#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/Emisor.h"
#include "data/ModConfiguracion.h"
#include "data/ModGlobalErrores.h"
#include "data/Sesion.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/Expression.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "vouchers/receipts/Recibos.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace impresion {

namespace {

using inhouse::report::formulaText;

inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

// Only the left side is trimmed, so the literal must be given without padding: "ot  " equals "OT",
// while a literal "OT " would match nothing.
bool igual(const QString& a, const char* b) { return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Compares through igual, so padded codes and either letter case match; an empty text matches no
// list that lacks an empty entry.
bool enLista(const QString& a, std::initializer_list<const char*> lista) {
    for (const char* b : lista)
        if (igual(a, b)) return true;
    return false;
}

// The operator answered neither "retry" nor "go on": the procedure is left.
struct Abandono {};

// The procedure's error handler: each step that raises asks the operator; 4 repeats it, 5 goes on
// with the next step, anything else leaves the procedure.
class Pasos {
public:
    explicit Pasos(QString rutina) : m_rutina(std::move(rutina)) {}
    // Returns true when f ran to its end and false when the operator chose to go on without it;
    // leaving is signalled by throwing Abandono. A repeated step starts again from its first line,
    // and whatever it had already changed in captured variables stays changed.
    template <class F>
    bool operator()(F&& f) const {
        // The counter limits the retries: when the run with intento = 100 also fails, the 101st in
        // all, even a "retry" answer leaves the procedure.
        for (int intento = 0;; ++intento) {
            base::OnError decision;
            try {
                f();
                return true;
            } catch (const base::VbError& e) {
                decision = base::FromAnswer(ModGlobal::AvisoError(e, {}, m_rutina));
            } catch (const std::exception& e) {
                // Other standard exceptions are wrapped as error 440, so the operator gets the
                // same question for them. Anything not derived from std::exception passes through
                // this handler untouched.
                decision = base::FromAnswer(
                    ModGlobal::AvisoError(base::VbError(440, QString::fromLocal8Bit(e.what())), {}, m_rutina));
            }
            if (decision == base::OnError::Next) return false;
            // A throw is used because steps run inside lambdas and nested calls. Unwinding runs
            // the destructors of Restaura and Cierre on the way to the catch in
            // ImprimirComprobante.
            if (decision == base::OnError::Leave || intento >= 100) throw Abandono{};
        }
    }

private:
    QString m_rutina;
};

// A complement written into a selection is a whole number.
QString complementoDe(const QString& texto) {
    // Eighteen digits at most fit a signed 64-bit number, whose largest value has nineteen, so the
    // conversion below cannot overflow. Empty text, decimals and a leading "+" are refused.
    static const QRegularExpression entero(QStringLiteral("^-?\\d{1,18}$"));
    const QString t = texto.trimmed();
    if (!entero.match(t).hasMatch())
        throw base::VbError(base::err::TypeMismatch, QStringLiteral("No coinciden los tipos: el complemento del "
                                                                    "comprobante no es un número (%1)")
                                                         .arg(t));
    // Converting and writing back gives one plain form, as the number goes into the formula
    // without quotes: " 007 " becomes "7".
    return QString::number(t.toLongLong());
}

// Sets all three printer properties together, so that no port or device of an earlier printer
// remains in the shared report object. The printer's name serves as its device too.
void poneImpresora(const QString& texto) {
    auto& rep = inhouse::impresionReportes();
    QString impresora, puerto;
    SeparaImpresora(texto, impresora, puerto);
    rep.setImpresoraNombre(impresora);
    rep.setImpresoraDispositivo(impresora);
    rep.setImpresoraPuerto(puerto);
}

void faltaFormulario(const QString& formulario) {
    base::MsgBox(QStringLiteral("No se encuentra el Formulario ") + formulario, base::vb::Information + base::vb::OKOnly,
                 QStringLiteral("Atención"));
}

// The suite's deferred-printing program prints what the fiscal printer's word holds back.
bool esProgramaDiferido() {
    QString programa = ModGlobal::Cfg(QStringLiteral("ProgramaImpresionDiferida")).trimmed();
    // With nothing configured, the default program name applies, so the comparison below does not
    // run against an empty text.
    if (programa.isEmpty()) programa = QStringLiteral("ImpresionDiferida");
    const QString nombre = base::programName();
    // A program whose own name is unknown counts as not being the deferred one, and the dispatcher
    // then holds the fiscal print back.
    return !nombre.isEmpty() && nombre.compare(programa, Qt::CaseInsensitive) == 0;
}

// Appends a clause to a selection formula with " AND " when it already says something.
void agregaClausula(QString& formula, const QString& clausula) {
    // The clause is joined as it stands, without parentheses, so one containing OR must bring its
    // own. "A" plus "B" gives "A AND B"; a formula of blanks alone counts as empty and gets no
    // AND.
    formula += (formula.trimmed().isEmpty() ? QString() : QStringLiteral(" AND ")) + clausula;
}

// Every order-note copy once more per print group (TA_CONFIGURACION "NPS_IMPRESION_..."): the
// articles of the group's categories and business units, on the group's printer. The printer the
// run held is put back afterwards, whatever happens.
void ImpresionSelectivaNP(const QString& TC, const QString& IdComprobante, const QString& formulario, const QString& leyenda,
                          const QStringList& orden, const QString& seleccion, const Pasos& paso) {
    auto& rep = inhouse::impresionReportes();
    data::DB_Dll& db = data::gBaseDatos();
    // Takes the printer held on entry and puts it back in the destructor, which covers the early
    // returns as well as an Abandono thrown by a step. It has to be created before the first
    // poneImpresora below.
    struct Restaura {
        inhouse::ImpresionReportes& rep;
        QString nombre, dispositivo, puerto;
        ~Restaura() {
            rep.setImpresoraNombre(nombre);
            rep.setImpresoraDispositivo(dispositivo);
            rep.setImpresoraPuerto(puerto);
        }
    } restaura{rep, rep.ImpresoraNombre(), rep.ImpresoraDispositivo(), rep.ImpresoraPuerto()};

    std::shared_ptr<ado::Recordset> grupos;
    // Without the list of groups there is nothing to print here, so a skipped query ends the
    // function and the dispatcher goes on with its next copy.
    if (!paso([&] {
            grupos = db.AbreRecordset(
                QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NPS_IMPRESION_%' ORDER BY CLAVE"));
        }) ||
        !grupos)
        return;
    for (; !grupos->Eof(); grupos->MoveNext()) {
        const QString aux = util().ValorCampo(grupos->Fields()(QStringLiteral("VALORAUX")).Value()).trimmed();
        const QString impresora = util().ValorCampo(grupos->Fields()(QStringLiteral("VALOR")).Value());
        const qsizetype barra = aux.indexOf(QLatin1Char('|'));
        // A group needs the "|" to tell its two lists apart. A value of just "|" passes this test
        // and is dropped further down, when both conditions come out empty.
        if (aux.isEmpty() || barra < 0) continue;
        // Categories before the "|", business units after it; each list separated by ",".
        QVariantList valores = inhouse::FormasCodigo(TC) + QVariantList{IdComprobante};
        // Builds the OR condition for one list and appends its values to valores as it goes. The
        // placeholders are positional, so the calls must follow the order of the conditions in the
        // SQL: first the type's two forms and the number, then categories, then units. For "1,2|5"
        // that makes three values plus two plus one, six in all.
        const auto condicion = [&](const QString& lista, const char* columna) {
            QStringList terminos;
            for (const QString& codigo : lista.split(QLatin1Char(','))) {
                if (codigo.trimmed().isEmpty()) continue;
                terminos << QString::fromLatin1(columna) + QStringLiteral(" = ?");
                // The code is brought to the fixed width of 4 before it is compared with the
                // column.
                valores << util().CodigoFijo(codigo.trimmed(), 4);
            }
            // An empty list gives an empty condition, so that half does not restrict the articles.
            // The parentheses keep the ORs from mixing with the ANDs around them.
            return terminos.isEmpty() ? QString() : QStringLiteral("(") + terminos.join(QStringLiteral(" OR ")) + ')';
        };
        const QString rubros = condicion(aux.left(barra), "c.IDRUBRO");
        const QString unidades = condicion(aux.mid(barra + 1), "a.UNEGOCIO");
        QStringList partes;
        if (!rubros.isEmpty()) partes << rubros;
        if (!unidades.isEmpty()) partes << unidades;
        // With no category and no unit the query would take in the whole voucher, so the group is
        // skipped instead.
        if (partes.isEmpty()) continue;

        QStringList articulos;
        paso([&] {
            auto rs = db.AbreRecordset(
                QStringLiteral("SELECT a.TC, a.IDCOMPROBANTE, a.UNEGOCIO, b.IDARTICULO, b.DESCRIPCION, c.IDRUBRO FROM "
                               "V_MV_CPTE a LEFT JOIN V_MV_CPTEINSUMOS b ON a.TC = b.TC AND a.IDCOMPROBANTE = "
                               "b.IDCOMPROBANTE AND a.IDCOMPLEMENTO = b.IDCOMPLEMENTO LEFT JOIN V_MA_ARTICULOS c ON "
                               "b.IDARTICULO = c.IDARTICULO WHERE a.TC IN (?, ?) AND a.IDCOMPROBANTE = ? AND ") +
                    partes.join(QStringLiteral(" AND ")),
                valores);
            // The left joins can return rows without an article, and one article can stand on
            // several lines of the voucher. Blank ids are dropped and repeated ones are kept once.
            for (; rs && !rs->Eof(); rs->MoveNext()) {
                const QString id = util().ValorCampo(rs->Fields()(QStringLiteral("IDARTICULO")).Value()).trimmed();
                if (!id.isEmpty() && !articulos.contains(id)) articulos << id;
            }
        });
        // A voucher with nothing for this group prints nothing on its printer; going on would
        // write an empty "in []" list into the formula.
        if (articulos.isEmpty()) continue;
        QStringList lista;
        for (const QString& a : articulos) lista << formulaText(a);
        // Each group starts from a copy of the voucher's own selection; adding to the shared one
        // would make the articles of one group restrict the next.
        QString restringida = seleccion;
        agregaClausula(restringida, QStringLiteral("{AUX_MV_CPTE.IDARTICULO} in [") + lista.join(QStringLiteral(", ")) +
                                        QLatin1Char(']'));
        // The printer has to be in place before the report is sent. These are two separate steps,
        // so the operator can go on with the report after a failure in setting the printer.
        paso([&] { poneImpresora(impresora); });
        paso([&] {
            rep.ImprimeReporte(
                formulario, orden, restringida,
                {QString(), QString(), QString(), QStringLiteral("Encabezado = ") + formulaText(leyenda), QString()},
                {QString(), QString(), QString()});
        });
    }
}

} // namespace

// ---------------------------------------------------------------- selection by voucher type

void SeleccionPorTipo(const QString& TC, const QString& IdComprobante, const QString& IdComplemento, QString& Reporte,
                      QStringList& Formularios, QStringList& OrdenReporte, QString& FormulaSeleccion,
                      bool SinFiltroComprobante, bool Stock, const QString& DestinoDefecto, int& DestinoSolicitado) {
    // Works on the caller's variables: clauses are added to FormulaSeleccion, Reporte comes in as
    // a key and usually goes out as the report found, and Formularios receives the forms by copy.
    // A type that no branch names leaves the formula and the report as they were, apart from what
    // the stock block does.
    const auto q = [](const QString& v) { return formulaText(v); };
    const auto agrega = [&](const QString& c) { agregaClausula(FormulaSeleccion, c); };
    // A voucher type stored by the suite's programs in either alignment ("OT  ", "  OT") is one type.
    const auto tipo = [&](const char* campo, const QString& tc) {
        // The type is trimmed first, so a code arriving with padding on either side yields the
        // same two forms.
        const QVariantList f = inhouse::FormasCodigo(tc.trimmed());
        return QStringLiteral("{%1} in [%2, %3]")
            .arg(QLatin1String(campo), q(f.value(0).toString()), q(f.value(1).toString()));
    };
    while (Formularios.size() < 4) Formularios << QString();
    // Several branches write to OrdenReporte[0], which needs at least one entry to exist.
    if (OrdenReporte.isEmpty()) OrdenReporte << QString();
    const QString numero = IdComprobante.trimmed();
    const QString codigo = util().CodigoFijo(TC, 4);
    // The thirteenth character of the number is the letter, and type and letter make the report's
    // name: "FC" with "000100001234A" gives "FC-A". The position is counted on the number as
    // received, before trimming.
    const QString tipoLetra = TC + QLatin1Char('-') + IdComprobante.mid(12, 1);
    // This text and the session's station below come from different sources. Both are compared
    // with the USUARIO field, but by different branches, so one cannot simply stand in for the
    // other.
    const QString equipoUsuario = TextoEstacion();
    const QString estacion = data::sesion().gSeccionEstacion;
    // Overwrites Reporte with the result and hands Formularios over to be filled. A branch that
    // depends on the key the caller passed must look at it before calling this.
    const auto pide = [&](const QString& nombre, const QString& est, const QString& id) {
        Reporte = NombreReporte(nombre, est, &Formularios, id);
    };
    const bool conNumero = !SinFiltroComprobante;
    // Worked out here because the chain below may replace Reporte, and the payment branches still
    // need to know whether a withholding report was asked for.
    const bool retencion = enLista(Reporte, {"RETIGAN", "RETIBR", "RETIVA", "RETSUSS"});

    // This block does not end the selection: the branch for the type still runs afterwards, can
    // add clauses of its own and can ask for another report.
    if (Stock) {
        agrega(QLatin1Char(' ') + tipo("V_MV_STOCK.TC", TC));
        if (conNumero) agrega(QStringLiteral("{V_MV_STOCK.IDCOMPROBANTE} = ") + q(numero) + QLatin1Char(' '));
        OrdenReporte[0].clear();
        pide(QStringLiteral("STK5"), QString(), QString());
    }

    const QString t = TC.trimmed();
    // Shared by PEC, PECO, PEBA and PEBR, which print a voucher stored under type PE, so the
    // clause names PE and not the type received. It includes the number even when
    // SinFiltroComprobante is set.
    const QString clausulaPE =
        QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + q(numero) + QStringLiteral(" AND ") + tipo("V_MV_CPTE.TC", QStringLiteral("PE"));
    if (enLista(t, {"OT", "PR", "RM", "FC", "FCE", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "REC", "EEFC", "EENC",
                    "EEND"})) {
        agrega(QLatin1Char(' ') + tipo("V_MV_CPTE.TC", codigo));
        // Number, complement and user go in together or not at all. A complement that is not a
        // whole number raises here, before the report is looked up, and the step in the dispatcher
        // asks the operator.
        if (conNumero)
            agrega(QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + q(numero) +
                   QStringLiteral(" AND {V_MV_CPTE.IDCOMPLEMENTO} = ") + complementoDe(IdComplemento) +
                   QStringLiteral(" AND {Aux_MV_CPte.USUARIO} = ") + q(equipoUsuario));
        // Must be read before pide, which replaces the "OT2" key with the report found.
        const bool segundo = igual(Reporte, "OT2");
        pide(tipoLetra, QString(), numero);
        if (segundo) {
            // The second form of the report: "OT-X.rpt" prints as "OT-X2.rpt" in the same folder.
            const auto dos = [](const QString& f) {
                // Cuts the last four characters as the extension: "OT-X.rpt" leaves "OT-X" and
                // becomes "OT-X2.rpt".
                return (f.size() >= 4 ? f.left(f.size() - 4) : f) + QStringLiteral("2.rpt");
            };
            Reporte = dos(Reporte);
            for (QString& f : Formularios) f = dos(f);
        }
    } else if (igual(t, "OP")) {
        agrega(QLatin1Char(' ') + tipo("V_MV_CPTE.TC", codigo));
        if (conNumero) agrega(QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + q(numero) + QLatin1Char(' '));
        OrdenReporte[0] = QStringLiteral("+{V_Mv_CpteInsumos.Id}");
        pide(tipoLetra, QString(), QString());
    } else if (igual(t, "PE")) {
        // No clause is added for PE, so the report runs with the selection the caller brought.
        OrdenReporte[0].clear();
        pide(QStringLiteral("ParteConsumoPE"), QString(), QString());
    } else if (igual(t, "IR")) {
        agrega(QLatin1Char(' ') + tipo("V_MV_STOCK.TC", QStringLiteral("IR")));
        if (conNumero) agrega(QStringLiteral("{V_MV_STOCK.IDCOMPROBANTE} = ") + q(numero) + QLatin1Char(' '));
        OrdenReporte[0].clear();
        pide(QStringLiteral("IR-OC"), QString(), QString());
    } else if (igual(t, "PEC")) {
        auto& rep = inhouse::impresionReportes();
        // The default printer setting overrides whatever destination the caller asked for. In the
        // other case DestinoSolicitado stays as it came, and the dispatcher sets the destination
        // again from it after this function returns.
        if (igual(DestinoDefecto, "Impresora")) {
            DestinoSolicitado = rep.DestinoImpresora();
            rep.setDestinoImpresion(DestinoSolicitado);
        } else {
            rep.setDestinoImpresion(rep.DestinoPantalla());
        }
        agrega(clausulaPE);
        pide(QStringLiteral("COMANDA"), QString(), QString());
    } else if (igual(t, "PECO")) {
        agrega(clausulaPE);
        pide(QStringLiteral("COMANDA_COCINA"), QString(), QString());
    } else if (igual(t, "PEBA")) {
        agrega(clausulaPE);
        pide(QStringLiteral("COMANDA_BAR"), QString(), QString());
    } else if (igual(t, "PEBR")) {
        agrega(clausulaPE);
        pide(QStringLiteral("COMANDA_BAR2"), QString(), QString());
    } else if (igual(t, "T3")) {
        // Replaces the caller's selection instead of adding to it, and looks for the number among
        // OT vouchers. Without the number filter the caller's selection stays whole.
        if (conNumero)
            FormulaSeleccion = QStringLiteral("(") + tipo("v_mv_cpte.tc", QStringLiteral("OT")) + QStringLiteral(") and (") +
                               QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + q(numero) + QStringLiteral(" )");
        pide(QStringLiteral("RP_MV_3ros"), estacion, QString());
    } else if (igual(t, "LQ")) {
        // Here the selection is replaced in both cases: SinFiltroComprobante is not consulted and
        // the number is always part of it.
        FormulaSeleccion =
            QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + q(numero) + QStringLiteral(" AND ") + tipo("V_MV_CPTE.TC", QStringLiteral("OT"));
        pide(QStringLiteral("RP_Liq_Com"), estacion, QString());
    } else if (enLista(t, {"STK5", "STK7"})) {
        // STK5CLIENTE keeps its key as the report; the other keys are looked up by type and
        // letter.
        if (!igual(Reporte, "STK5CLIENTE")) pide(tipoLetra, QString(), QString());
    } else if (igual(t, "OPG")) {
        // Whatever selection the caller brought is dropped, so the type clause comes first,
        // without an AND.
        FormulaSeleccion.clear();
        agrega(tipo("V_MV_CPTE.TC", codigo));
        // The payment order itself is also filtered by the session's station in the auxiliary
        // table. A withholding report keeps the key it came with and filters by type and number
        // only.
        if (!retencion) {
            pide(tipoLetra, QString(), QString());
            if (conNumero)
                agrega(QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + q(numero) +
                       QStringLiteral(" and {AUX_MV_CPTE.USUARIO} = ") + q(estacion));
        } else if (conNumero) {
            agrega(QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + q(numero));
        }
    } else if (enLista(t, {"PG", "PGFP"})) {
        FormulaSeleccion.clear();
        if (!retencion) {
            // The auxiliary table is compared with the single four-character form of the type,
            // unlike the views, where both alignments are accepted.
            agrega(QStringLiteral("{AUX_MV_CPTE.TC} = ") + q(codigo));
            agrega(QStringLiteral("{AUX_MV_CPTE.USUARIO} = ") + q(estacion));
            if (conNumero)
                agrega(QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = ") + q(numero) +
                       QStringLiteral(" AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") + complementoDe(IdComplemento));
            pide(QStringLiteral("LiqOPG"), QString(), QString());
        } else {
            // Withholding reports read the voucher view instead of the auxiliary table, so they
            // need neither station nor complement.
            agrega(tipo("V_MV_CPTE.TC", codigo));
            if (conNumero) agrega(QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + q(numero));
            // The key is itself the name to look up. Passing Reporte by reference is fine because
            // it is assigned only after NombreReporte has returned.
            pide(Reporte, QString(), QString());
        }
    } else if (enLista(t, {"CB", "CBCT", "CBFP"})) {
        agrega(QStringLiteral(" {AUX_MV_CPTE.TC} = ") + q(codigo));
        // Number and complement are required whatever SinFiltroComprobante says, so a complement
        // that is not numeric raises for these types in both cases.
        agrega(QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = ") + q(numero) +
               QStringLiteral(" AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") + complementoDe(IdComplemento));
        agrega(QStringLiteral(" {AUX_MV_CPTE.USUARIO} = ") + q(estacion));
        // Leaves a single empty sort entry, which also discards any further ones the caller
        // passed; the branches that clear OrdenReporte[0] keep those.
        OrdenReporte = QStringList{QString()};
        pide(tipoLetra, QString(), QString());
    } else if (igual(t, "AutOt")) {
        agrega(QLatin1Char(' ') + tipo("V_MV_CPTE.TC", QStringLiteral("OT")));
        if (conNumero)
            agrega(QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + q(numero) +
                   QStringLiteral(" AND {V_MV_CPTE.IDCOMPLEMENTO} = ") + complementoDe(IdComplemento) +
                   QStringLiteral(" AND {Aux_MV_CPte.USUARIO} = ") + q(equipoUsuario));
        OrdenReporte[0] = QStringLiteral("+{Aux_Mv_Cpte.ID}");
        pide(QStringLiteral("AutOT"), QString(), QString());
        // All the positions get the same file, so each copy prints the same form.
        for (QString& f : Formularios) f = Reporte;
    } else if (enLista(t, {"RMC", "OC", "FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "FPC", "LQCO"})) {
        pide(tipoLetra, QString(), QString());
        // Purchases live in their own view, C_MV_CPTE, and are filtered by number and type
        // regardless of SinFiltroComprobante.
        agrega(QStringLiteral("{C_MV_CPTE.IDCOMPROBANTE} = ") + q(numero) + QStringLiteral(" AND ") + tipo("C_MV_CPTE.TC", t));
    }
}

// ---------------------------------------------------------------- the dispatcher

void ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& IdComplemento, QString ClaveReporte,
                         QStringList& OrdenReporte, QString& FormulaSeleccion, QStringList& FormulasAdicionales,
                         int& DestinoSolicitado, bool SinFiltroComprobante, const QString& Fecha,
                         const QString& OpcionFormulario, bool& EsContable, bool UnaCopia) {
    // Each stage runs under paso, so a stage the operator skips leaves its variables as they stood
    // and the next one works with them. OrdenReporte, FormulaSeleccion, DestinoSolicitado and
    // EsContable are the caller's own variables and keep the changes made here.
    auto& rep = inhouse::impresionReportes();
    data::DB_Dll& db = data::gBaseDatos();
    const Pasos paso(QStringLiteral("ImprimirComprobante"));
    const auto q = [](const QString& v) { return formulaText(v); };
    // The loop of copies tests the key as it was received, since reporte is rewritten by
    // SeleccionPorTipo.
    const QString claveComoVino = ClaveReporte;

    // A print run that began always ends: the formulas handed over must not reach later prints.
    struct Cierre {
        // Stays null until the accounting vouchers have taken their own way out, so the destructor
        // does not end a run for them.
        inhouse::ImpresionReportes* rep = nullptr;
        ~Cierre() {
            if (!rep) return;
            try {
                // An exception leaving a destructor would terminate the program, above all while
                // Abandono is unwinding, so errors in the closing are swallowed.
                rep->FinImpresion(30);
            } catch (...) {
            }
        }
    } cierre;

    try {
        // Accounting and stock voucher types.
        bool stock = false;
        paso([&] {
            bool contable = false;
            auto rs = db.AbreRecordset(QStringLiteral("SELECT SISTEMA FROM V_TA_CPTE WHERE LTRIM(RTRIM(CODIGO)) = ?"),
                                       {TC.trimmed()});
            // A code can return several rows, so all are read: one may mark it as accounting and
            // another as stock.
            for (; rs && !rs->Eof(); rs->MoveNext()) {
                const QString sistema = util().ValorCampo(rs->Fields()(QStringLiteral("SISTEMA")).Value());
                if (igual(sistema, "CONTABLE")) contable = true;
                if (igual(sistema, "STOCK")) stock = true;
            }
            // EsContable is only raised, not lowered: a caller that passes true gets the
            // accounting print whatever the table says.
            if (contable || enLista(TC, {"NCPE", "RN"})) EsContable = true;
        });
        if (EsContable) {
            const bool centroCosto = igual(OpcionFormulario, "Asientos con Centro de Costo");
            paso([&] { ImprimeAsientosComprobante(TC, IdComprobante, Fecha, centroCosto); });
            return;
        }
        // From here on every way out, returns and Abandono included, closes the run.
        cierre.rep = &rep;

        // Business unit and its issuer data.
        QString unidad;
        // For types outside this list the unit stays empty, and the issuer data are requested with
        // an empty unit.
        if (enLista(TC, {"OT", "PR", "RM", "FC", "FCE", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "CB", "CBFP",
                         "CBCT", "OPG", "PG", "REC"}))
            paso([&] {
                auto rs =
                    db.AbreRecordset(QStringLiteral("SELECT UNEGOCIO FROM V_MV_CPTE WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                                     inhouse::FormasCodigo(TC) + QVariantList{IdComprobante});
                unidad = rs && !rs->Eof() ? util().ValorCampo(rs->Fields()(QStringLiteral("UNEGOCIO")).Value()) : QString();
            });
        QString nombre, cuit, inicio, ingresosBrutos, condicionIva, puntoVenta, domicilio;
        paso([&] {
            ModGlobal::DatosEmisorUNeg(unidad, nombre, cuit, inicio, ingresosBrutos, condicionIva, puntoVenta, domicilio);
        });

        // The formula list: each formula goes into the last (empty) entry, and a new empty one follows.
        QStringList formulas{QString()};
        // Keeps the last entry of the list empty: after two calls it holds the first formula, the
        // second and an empty text. Writing to last() therefore does not overwrite a formula.
        const auto formula = [&](const QString& f) {
            formulas.last() = f;
            formulas << QString();
        };
        const QString localidad = ModGlobal::Cfg(QStringLiteral("LOCALIDAD"));
        const QString codigoPostal = ModGlobal::Cfg(QStringLiteral("CPOSTAL"));
        const QString telefono = ModGlobal::Cfg(QStringLiteral("TELEFONO")).trimmed();
        if (!igual(TC, "IR") && !stock) {
            formula(QStringLiteral("NombreEmpresa = ") + q(nombre));
            formula(QStringLiteral("Direccion = ") + q(domicilio));
            formula(QStringLiteral("Localidad= ") + q(localidad));
            formula(QStringLiteral("CodigoPostal= ") + q(codigoPostal));
            formula(QStringLiteral("Telefono= ") + q(QStringLiteral("Telefono:") + telefono));
        }
        // The same company texts, passed directly with the T3 and LQ reports further down. For
        // stock vouchers they stay as four empty entries, so the list keeps its length.
        QStringList textosEmpresa{QString(), QString(), QString(), QString()};
        if (!stock)
            textosEmpresa = {QStringLiteral("Direccion = ") + q(domicilio), QStringLiteral(" Localidad= ") + q(localidad),
                             QStringLiteral("CodigoPostal= ") + q(codigoPostal),
                             QStringLiteral("Telefono= ") + q(QStringLiteral("Telefono:") + telefono)};
        if (!enLista(ClaveReporte, {"STK5", "STK7", "RMC", "STK5CLIENTE"}) && !enLista(TC, {"T3", "IR"}) && !stock) {
            QString condicion;
            paso([&] {
                // The issuer data carry only the code of the tax condition; its description is
                // read from TA_CONDIVA. If the step is skipped, the formula below shows just
                // "IVA:".
                condicion = util().ValorCampo(db.DatosTabla(QStringLiteral("TA_CONDIVA"), condicionIva,
                                                            QStringLiteral("DESCRIPCION"), QStringLiteral("Codigo"), 8,
                                                            QString(), true, false));
            });
            formula(QStringLiteral("Condicion IVA= ") + q(QStringLiteral("IVA:") + condicion));
            formula(QStringLiteral("CUIT= ") + q(QStringLiteral("CUIT:") + cuit));
        }
        if (!stock)
            for (const QString& f : FormulasAdicionales) formula(f);

        // Printer settings, copies.
        const QString letra = IdComprobante.mid(12, 1);
        QString impresora, destinoDefecto, estacion;
        int copias = 0, lineas = 0;
        // PEC takes the printer, copies and default destination configured for PE. This has to
        // precede SeleccionPorTipo, which decides the destination of PEC from destinoDefecto.
        ObtieneImpresoraComprobante(igual(TC, "PEC") ? QStringLiteral("PE") : TC, letra, impresora, copias, lineas,
                                    destinoDefecto, estacion);
        bool electronico = false;
        paso([&] {
            auto rs = db.AbreRecordset(
                QStringLiteral("SELECT TOP 1 TC FROM V_MV_CPTE_ELECTRONICOS WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                inhouse::FormasCodigo(TC) + QVariantList{IdComprobante});
            if (!rs || rs->Eof()) return;
            // Set before the copies are read: if reading that setting fails and the operator goes
            // on, the voucher still prints as electronic, with the copies of its printer settings.
            electronico = true;
            // Electronic vouchers take their number of copies from this setting instead of the
            // printer's, and a zero there means one.
            copias = base::CInt(util().ValorMoneda(ModGlobal::Cfg(QStringLiteral("copias_efactura"))));
            if (copias == 0) copias = 1;
        });
        // Comes after both sources of copies, so the caller's request for a single one prevails.
        if (UnaCopia) copias = 1;

        // Selection formula, sort field and report files.
        QString reporte = ClaveReporte;
        QStringList formularios{QString(), QString(), QString(), QString()};
        paso([&] {
            SeleccionPorTipo(TC, IdComprobante, IdComplemento, reporte, formularios, OrdenReporte, FormulaSeleccion,
                             SinFiltroComprobante, stock, destinoDefecto, DestinoSolicitado);
        });

        // How an invoice was paid.
        if (enLista(TC, {"FC", "FP"})) paso([&] { formula(FormulaPieDePago(ObtieneMediosDePagoCobro(TC, IdComprobante))); });

        // Has to follow the last call to formula, the payment line of FC and FP included; one
        // added later would not be in the list loaded here.
        paso([&] { rep.CargaFormulas(formulas, 0); });

        // ---- the output half
        if (DestinoSolicitado == -1) {
            if (igual(destinoDefecto, "Pantalla") || igual(destinoDefecto, "Ninguno"))
                DestinoSolicitado = rep.DestinoPantalla();
            else if (igual(destinoDefecto, "Impresora")) DestinoSolicitado = rep.DestinoImpresora();
            else if (igual(destinoDefecto, "E-M@ail")) DestinoSolicitado = rep.DestinoEMail();
            if (DestinoSolicitado == -1) DestinoSolicitado = 0;
        }
        paso([&] { rep.setDestinoImpresion(DestinoSolicitado); });
        // Asks the report object for the destination in force instead of trusting the requested
        // one, as the step that sets it may have been skipped.
        if (rep.DestinoImpresion() == rep.DestinoImpresora()) paso([&] { poneImpresora(impresora); });
        // Unconfigured copies come as zero, which would make the loop below print nothing.
        if (copias == 0) copias = 1;

        // This default prints nothing here. Destination and formulas are already set by now, and
        // DestinoSolicitado goes back to the caller resolved.
        if (igual(destinoDefecto, "Selectivo")) return;
        if (igual(destinoDefecto, "Controlador Fiscal:") && !esProgramaDiferido()) return;
        if (destinoDefecto.contains(QLatin1String("Comandera"), Qt::CaseInsensitive)) {
            QString tipo = TC;
            bool cocina = false, barra = false;
            if (igual(TC, "PECO")) cocina = true;
            else if (enLista(TC, {"PEBA", "PEBR"})) barra = true;
            // The kitchen and bar variants are stored as PE, so the type is reduced to that and
            // the flags carry the difference: PECO becomes PE with cocina set, PEBA becomes PE
            // with barra set, and PEC becomes PE with neither.
            if (TC.trimmed().startsWith(QLatin1String("PE"), Qt::CaseInsensitive)) tipo = QStringLiteral("PE");
            paso([&] { recibos::ImprimeEnComandera(tipo, IdComprobante, destinoDefecto, cocina, barra); });
            return;
        }

        const QStringList subVacios{QString(), QString(), QString()};
        // The electronic forms reuse formula names for other contents: Localidad carries the gross
        // income number, Direccion the start of activities, Encabezado the address and
        // CodigoPostal the copy legend. Renaming them to fit their contents would break the match
        // with the reports.
        const auto emisor = [&](const QString& leyenda) {
            return QStringList{QStringLiteral("NombreEmpresa=") + q(nombre),
                               QStringLiteral("Localidad=") + q(QStringLiteral("Ingresos Brutos: ") + ingresosBrutos),
                               QStringLiteral("Direccion=") + q(QStringLiteral("Inicio de Actividades: ") + inicio),
                               QStringLiteral("Encabezado=") + q(domicilio),
                               QStringLiteral("CodigoPostal=") + q(leyenda) + QLatin1Char(' ')};
        };
        // The company name goes before the four company texts, which makes five formulas, as many
        // as the other calls that pass formulas.
        const auto imprimeTercerosOLiquidacion = [&](const QString& form) {
            paso([&] {
                rep.ImprimeReporte(form, OrdenReporte, FormulaSeleccion,
                                   QStringList{QStringLiteral("Empresa=") + q(ModGlobal::Cfg(QStringLiteral("Nombre")))} +
                                       textosEmpresa,
                                   subVacios);
            });
        };
        const bool compras = enLista(TC, {"RMC", "OC", "FCC", "NCCP", "NCC", "LNCC", "NDC", "LNDC", "FPC"});
        const bool esTerceros = enLista(TC, {"T3", "LQ"});

        const QString opcion = OpcionFormulario.trimmed();
        if (opcion.isEmpty() || igual(opcion, "Todos")) {
            int posicion = 0;
            QString anterior;
            const int total = copias;
            for (int copia = 1; copia <= total; ++copia) {
                // Every copy begins by selecting the voucher's printer again, so it does not
                // depend on what the previous one left.
                if (rep.DestinoImpresion() == rep.DestinoImpresora()) paso([&] { poneImpresora(impresora); });
                // Copies take the forms in order and stay on the fourth: six copies use forms 1,
                // 2, 3, 4, 4, 4.
                posicion = std::min(posicion + 1, 4);
                const QString form = formularios.value(posicion - 1);
                if (esTerceros) {
                    if (!ExisteFormulario(form)) faltaFormulario(form);
                    else imprimeTercerosOLiquidacion(form);
                } else if (!ExisteFormulario(form)) {
                    // A missing form costs only its own copy; the loop goes on with the next one,
                    // and the notice comes up again if that form is missing too.
                    faltaFormulario(form);
                } else if (rep.DestinoImpresion() == rep.DestinoPantalla() && !anterior.isEmpty() && anterior == form) {
                    // the same form is not shown twice on screen
                } else if (compras) {
                    paso([&] {
                        rep.ImprimeReporte(form, OrdenReporte, FormulaSeleccion, {},
                                           {QStringLiteral("RP_CPTESER"), QString(), QStringLiteral("RP_CpteObs")});
                    });
                } else if (enLista(claveComoVino, {"RETIGAN", "RETIBR", "RETIVA", "RETSUSS", "STK5CLIENTE"})) {
                    // Withholdings print the report found for the key, not the form at this copy's
                    // position, so all their copies use the same file.
                    paso([&] { rep.ImprimeReporte(reporte, OrdenReporte, FormulaSeleccion, {}, subVacios); });
                } else if (enLista(TC, {"OPG", "PG"})) {
                    const bool conSub = igual(ModGlobal::Cfg(QStringLiteral("ImpresionPagosConSubReporte")), "SI");
                    paso([&] {
                        rep.ImprimeReporte(form, OrdenReporte, FormulaSeleccion, {},
                                           {conSub ? QStringLiteral("OPGSR") : QString(), QString(), QString()});
                    });
                } else if (igual(TC, "OP")) {
                    paso([&] {
                        rep.ImprimeReporte(form, OrdenReporte, FormulaSeleccion, {},
                                           {QStringLiteral("opSub"), QString(), QString()});
                    });
                } else {
                    // The legend depends on the number of the copy, not on its form; from the
                    // third one on it reads "TRIPLICADO".
                    const QString leyenda = copia == 1   ? QStringLiteral("ORIGINAL")
                                            : copia == 2 ? QStringLiteral("DUPLICADO")
                                                         : QStringLiteral("TRIPLICADO");
                    if (electronico) {
                        paso([&] { rep.ImprimeReporte(form, OrdenReporte, FormulaSeleccion, emisor(leyenda), subVacios); });
                    } else {
                        paso([&] {
                            rep.ImprimeReporte(
                                form, OrdenReporte, FormulaSeleccion,
                                {QString(), QString(), QString(), QStringLiteral("Encabezado = ") + q(leyenda), QString()},
                                subVacios);
                        });
                        // Runs inside the loop of copies, so each copy of the order note is
                        // followed by its group prints with the same form and legend. Electronic
                        // vouchers do not reach this point.
                        if (igual(TC, "NP"))
                            ImpresionSelectivaNP(TC, IdComprobante, form, leyenda, OrdenReporte, FormulaSeleccion, paso);
                    }
                }
                // Updated even when the copy was missing or not shown, so the comparison on screen
                // is with the copy just before: forms A, B, A are all shown, while A, A, B shows A
                // once.
                anterior = form;
            }
        } else {
            // One form named by the caller, printed once.
            const QString form = opcion;
            if (!ExisteFormulario(form)) {
                faltaFormulario(form);
            } else if (esTerceros) {
                imprimeTercerosOLiquidacion(form);
            } else if (enLista(TC, {"RMC", "OC", "FCC", "NCC", "LNCC", "LNDC", "NDC", "FPC"})) {
                paso([&] {
                    rep.ImprimeReporte(form, OrdenReporte, FormulaSeleccion, {},
                                       {QStringLiteral("RP_CPTESER"), QString(), QStringLiteral("RP_CpteObs")});
                });
            } else if (enLista(reporte, {"RETIGAN", "RETIBR", "RETIVA", "STK5CLIENTE"})) {
                paso([&] { rep.ImprimeReporte(reporte, OrdenReporte, FormulaSeleccion, {}, subVacios); });
            } else if (electronico) {
                // There is no copy to name here, so the legend, which travels in CodigoPostal,
                // goes empty; the issuer data are still passed.
                paso([&] { rep.ImprimeReporte(form, OrdenReporte, FormulaSeleccion, emisor(QString()), subVacios); });
            } else {
                // Passed without formulas of its own, so unlike in the loop of copies the heading
                // gets no ORIGINAL or DUPLICADO.
                paso([&] { rep.ImprimeReporte(form, OrdenReporte, FormulaSeleccion, {}, subVacios); });
            }
        }
        Q_UNUSED(lineas);
    } catch (const Abandono&) {
        // the operator left the procedure; the run is still closed
    }
}

} // namespace impresion
