/*
 * Finds the article that a typed or scanned code stands for, unpacking quantity, lot and
 * scale-label data from the code on the way. ExisteArticulo runs a fixed sequence of steps that
 * share local state: prefixes are removed first, then the label is decoded, then the searches run,
 * and last come the checks and adjustments that need the article's row. DecodificaEtiquetaBalanza
 * does the label part according to the pattern held in gBalanza(), so CargaConfiguracionBalanza
 * has to run before the first search for labels to be split. Codes and amounts are passed by
 * reference and rewritten in place.
 */
#include "lookups/ModGlobalArticulos.h"
#include "base/Unica.h"

#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModGlobalErrores.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace ModGlobal {

namespace {
const auto CI = Qt::CaseInsensitive;

bool esNumero(const QString& s) { return !s.trimmed().isEmpty() && base::IsNumeric(QVariant(s)); }

// Positions count from 1, as in Mid, and a lower start is raised to 1.
double valor(const QString& codigo, int pos, int largo) {
    if (pos < 1) pos = 1;
    return inhouse::gUtil().ValorMoneda(base::Mid(codigo, pos, largo));
}

// An article code as the 25-character key columns keep it (a bound value).
QString c25(const QString& codigo) { return inhouse::gUtil().CodigoFijo(codigo, 25); }
} // namespace

ConfigBalanza& gBalanza() { return base::Unica<ConfigBalanza>::Obtener(); }

// The settings are copied, so a change to them has no effect on label decoding until this runs
// again.
void CargaConfiguracionBalanza() {
    gBalanza().gPatronBalanza = Cfg(QStringLiteral("PatronBalanza")).trimmed();
    gBalanza().gDecimalesBalanza = Cfg(QStringLiteral("DecimalesBalanza")).trimmed();
}

// The setting is a number of decimals: "2" gives 100, so label digits 001250 mean 12.5. Blank,
// zero or more than four gives 1 and leaves the digits as whole units.
double DivisorBalanza(const QString& decimales) {
    switch (static_cast<int>(base::Val(decimales))) {
    case 1: return 10;
    case 2: return 100;
    case 3: return 1000;
    case 4: return 10000;
    default: return 1;
    }
}

// The reference serves for both setting and reading; ExisteArticulo applies its business-unit
// check only when this is true.
bool& gEsProgramaVentas() { return base::Unica<bool, struct EsProgramaVentas>::Obtener(); }

// Returns false, with no argument touched, when the text is not shaped like a label. True means
// only that the shape fits: Codigo may then be cut to the article part, and Cantidad and Importe
// change only where the pattern's branch assigns them, so callers must initialise both.
bool DecodificaEtiquetaBalanza(QString& Codigo, double& Cantidad, double& Importe, const QString& patron,
                               const QString& decimales, double* signo) {
    // 1. Label test.
    const QString t = Codigo.trimmed();
    // The alternatives cover positive and negative labels, the latter one character longer for the
    // minus sign. Twelve characters pass whatever they are, so an ordinary twelve-character code
    // is treated as a label too.
    const bool pasa = (Codigo.size() == 13 && Codigo.startsWith(QLatin1Char('2')) && esNumero(Codigo)) ||
                      (Codigo.size() == 14 && Codigo.startsWith(QLatin1String("-2")) && esNumero(Codigo)) ||
                      (t.size() == 12 && t.startsWith(QLatin1Char('0')) && esNumero(t)) ||
                      (t.size() == 13 && t.startsWith(QLatin1String("-0")) && esNumero(t)) ||
                      (t.size() == 13 && t.startsWith(QLatin1Char('0')) && esNumero(t)) ||
                      (t.size() == 13 && t.startsWith(QLatin1Char('7')) && esNumero(t)) || t.size() == 12;
    if (!pasa) return false;

    // 2. Start position and sign.
    int o = 2;
    double s = 1;
    // A negative label of twelve digits: dropping the minus leaves twelve characters, so the next
    // test, which needs thirteen, cannot reset the sign to 1.
    if (Codigo.trimmed().size() == 13 && Codigo.trimmed().startsWith(QLatin1Char('-'))) {
        Codigo = Codigo.trimmed().mid(1);
        o = 1;
        s = -1;
    }
    if (Codigo.trimmed().size() == 13 && Codigo.trimmed().startsWith(QLatin1Char('0'))) {
        o = 2;
        s = 1;
    }
    if (Codigo.trimmed().size() == 14 && Codigo.trimmed().startsWith(QLatin1Char('-'))) {
        Codigo = Codigo.trimmed().mid(1);
        o = 2;
        s = -1;
    }
    // o is the 1-based position where the pattern starts: 2 skips the leading digit of a
    // thirteen-character label, while a twelve-character one is read from its first character.
    if (Codigo.size() == 12) o = 1;
    if (signo) *signo = s;

    // 3. No pattern: the code is searched as it now stands.
    const QString p = patron.trimmed().toUpper();
    if (p.isEmpty()) return true;

    // 4. The pattern decides.
    const double d = DivisorBalanza(decimales);
    const int L = static_cast<int>(Codigo.size());
    const bool doceOTrece = L == 12 || L == 13;
    // Branches read amounts from this copy, because corta overwrites Codigo; that is why they may
    // cut the code before or after taking the amount.
    const QString c = Codigo;
    auto corta = [&](int pos, int largo) { Codigo = base::Mid(c, qMax(1, pos), largo); };
    // With two decimals, "2012340012505" gives Codigo "01234" from positions 2 to 6, Importe 12.5
    // from positions 7 to 12, and Cantidad 1. With a minus in front, the amount and the quantity
    // become -12.5 and -1.
    if (p == QLatin1String("2CCCCCTTTTTT0")) {
        if (L == 12) Importe = valor(c, 6, 6) / d;
        else if (L == 13) Importe = valor(c, 7, 6) / d;
        if (doceOTrece) corta(o, 5);
        Cantidad = s;
        Importe *= s;
    } else if (p == QLatin1String("0CCCCCPPPPPP")) {
        // The P digits are thousandths whatever the decimals setting says: "012340015007" gives
        // "01234" and 001500, that is 1.5.
        Cantidad = valor(c, 6, 6) / 1000;
        corta(o, 5);
        Cantidad *= s;
    } else if (p == QLatin1String("0CCCCCTTTTT")) {
        if (doceOTrece) {
            // The pattern's own leading 0 is skipped, hence o + 1 for the code. In "2001234012505"
            // the code is "01234" (positions 3 to 7) and the amount 01250 (positions 8 to 12).
            Importe = valor(c, o + 6, 5) / d;
            corta(o + 1, 5);
        }
        Cantidad = s;
        Importe *= s;
    } else if (p == QLatin1String("CCCCCTTTTTT")) {
        if (L == 12) Importe = valor(c, o + 5, 6) / d;
        else if (L == 13) Importe = valor(c, o + 6, 5) / d;
        if (doceOTrece) corta(o, 5);
        Cantidad = s;
        Importe *= s;
    } else if (p == QLatin1String("CCCC0TTTTTT")) {
        corta(o, 4);
        Cantidad = s;
    } else if (p == QLatin1String("CCCCCCTTTTT")) {
        Cantidad = s;
        Importe = valor(c, o + 6, 5) / d;
        corta(o, 6);
    } else if (p == QLatin1String("CCCCC0PPPPP")) {
        corta(o, 4);
    } else if (p == QLatin1String("CCCCC0QQQQQ")) {
        corta(o, 5);
    } else if (p == QLatin1String("CCCCCCPPPPP")) {
        Cantidad = valor(c, o + 6, 5) / 1000 * s;
        corta(o, 6);
    } else if (p == QLatin1String("CCCCCTTTTT")) {
        Cantidad = s;
        Importe = valor(c, o + 6, 5) / d;
        corta(o + 1, 5);
    } else if (p == QLatin1String("CCCCTTTTT")) {
        Cantidad = s;
        Importe = valor(c, o + 6, 5) / d;
        corta(o + 2, 4);
    } else if (p == QLatin1String("CCCCCCQQQQQ")) {
        Cantidad = valor(c, o + 6, 5) / d;
        // Going through a number drops the leading zeros: on a positive label, "001234" is
        // searched as "1234".
        Codigo = base::CStr(valor(c, o, 6) * s);
    } else if (p == QLatin1String("00CCCCPPPPP")) {
        Cantidad = valor(c, o + 6, 5) / 1000 * s;
        corta(o + 2, 4);
    } else if (p == QLatin1String("00CCCCQQQQQ")) {
        // Unlike the P digits, the Q digits are scaled by the configured number of decimals.
        Cantidad = valor(c, o + 6, 5) / d * s;
        corta(o + 2, 4);
    } else if (p == QLatin1String("0CCCCCPPPPP")) {
        Cantidad = valor(c, o + 6, 5) / 1000 * s;
        corta(o + 1, 5);
    } else if (p == QLatin1String("0CCCCCQQQQQ")) {
        Cantidad = valor(c, o + 6, 5) / d * s;
        corta(o + 1, 5);
    } else if (p == QLatin1String("7CCCPPPPPP")) {
        Cantidad = valor(c, o + 6, 5) / 1000 * s;
        corta(o + 1, 3);
    } else if (p == QLatin1String("CCCCCPPPPPP")) {
        Cantidad = valor(c, o + 6, 5) / 1000 * s;
        corta(o + 1, 5);
    }
    // A pattern not listed above still counts as a label; the code then goes on to the search with
    // at most its sign removed.
    return true;
}

// Returns true only when the steps ran to their end and an article was accepted. On success Rs
// stands on its row. Codigo, Cantidad, Importe, UdBase and Lote are working variables as well as
// results, so they may have changed even when the answer is false.
bool ExisteArticulo(QString& Codigo, std::shared_ptr<ado::Recordset>& Rs, bool SoloLectura, bool& PrimeroCodigoBarra,
                    QString& Descripcion, const QString& CuentaProveedor, QString& UdBase, const QString& ListaPrecios,
                    double& Cantidad, double& Importe, QString& Lote, const QString& TipoComprobante, int& AvisoUNegocio) {
    if (Codigo.trimmed().isEmpty()) return false;
    auto& db = data::gBaseDatos();
    const auto& cfg = data::configuracion();
    // Read-only callers get a forward-only cursor; the others get one through which the row can be
    // edited.
    const int cursor = SoloLectura ? ado::adOpenForwardOnly : ado::adOpenDynamic;
    const int bloqueo = SoloLectura ? ado::adLockReadOnly : ado::adLockOptimistic;
    const QString patron = gBalanza().gPatronBalanza;
    const QString decimales = gBalanza().gDecimalesBalanza;

    bool encontrado = false;
    bool balanza = true;
    bool saltaABusqueda = false; // found by the early bar-code search: go on at step 13
    double signo = 1;
    std::shared_ptr<ado::Recordset> rs = Rs ? Rs : std::make_shared<ado::Recordset>();

    // Runs one query on the shared recordset and tells whether it has rows. A recordset left
    // closed is raised as an error, so that a failed query is not mistaken for "no such article".
    // A hit also stores the base unit, which is why each query must supply a UdBase column.
    auto abre = [&](const QString& sql, const QVariantList& valores) {
        db.AbrirRecordset(sql, valores, rs, nullptr, cursor, bloqueo);
        if (!rs || rs->State() == ado::adStateClosed)
            throw base::VbError(ado::errnum::ObjectClosed,
                                QStringLiteral("No se permite realizar la operación si el objeto está cerrado"));
        if (rs->Bof()) return false;
        UdBase = inhouse::gUtil().ValorCampo((*rs)(QStringLiteral("UdBase")));
        return true;
    };
    auto idArticulo = [&] { return inhouse::gUtil().ValorCampo((*rs)(QStringLiteral("IdArticulo"))); };

    const std::vector<base::Step> pasos = {
        // 2-7: divisor, working values, prefixes.
        [&] {
            UdBase.clear();
            // Codes of up to three characters are searched by article code first, even if the
            // caller asked for bar codes first.
            if (Codigo.size() <= 3) PrimeroCodigoBarra = false;
            // "3*7790001" means quantity 3 of code "7790001". The label step is then switched off,
            // since it could overwrite the typed quantity. A zero quantity leaves the code whole.
            if (Codigo.contains(QLatin1Char('*')) && Codigo.size() >= 3) {
                const int asterisco = static_cast<int>(Codigo.indexOf(QLatin1Char('*')));
                Cantidad = inhouse::gUtil().ValorMoneda(Codigo.left(asterisco));
                if (Cantidad != 0) {
                    Codigo = Codigo.mid(asterisco + 1).trimmed();
                    balanza = false;
                }
            }
            if (cfg.gLoteAutomaticoIng || cfg.gLoteAutomaticoIngOP) {
                // With automatic lots, "15A7790" splits into lot "15" and code "7790", and "A7790"
                // clears the lot. Both sides must be numeric, so codes that merely contain an A
                // stay as they are. The quantity prefix is already gone, so "2*15A7790" works as
                // well.
                const int p = base::InStr(Codigo, QStringLiteral("A"), true);
                if (Codigo.size() >= 3 && p >= 1) {
                    const QString antes = Codigo.left(p - 1);
                    const QString despues = Codigo.mid(p);
                    if (esNumero(antes)) {
                        if (esNumero(despues)) {
                            Lote = antes.trimmed();
                            Codigo = despues.trimmed();
                        }
                    } else if (p == 1 && esNumero(despues)) {
                        Lote.clear();
                        Codigo = despues.trimmed();
                    }
                }
            }
            signo = 1;
        },
        // 8: early bar-code search.
        [&] {
            // This search must come before label decoding, which would cut a genuine bar code of
            // label shape. A hit skips the label and the remaining searches.
            if (!PrimeroCodigoBarra) return;
            if (abre(QStringLiteral("SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE codigobarra =  ?"),
                     {c25(Codigo)})) {
                encontrado = true;
                Codigo = idArticulo();
                saltaABusqueda = true;
            }
        },
        // 9: scale label.
        [&] {
            if (saltaABusqueda || !balanza) return;
            if (!DecodificaEtiquetaBalanza(Codigo, Cantidad, Importe, patron, decimales, &signo)) balanza = false;
        },
        // 10: search chain.
        [&] {
            if (saltaABusqueda) return;
            const QVariantList c{c25(Codigo)};
            // The order is the priority, as the first hit wins. For the bar codes with their own
            // unit, IDUNIDAD takes that unit, or the article's when it is null, while UDBASE stays
            // the article's unit. The last query matters when the first one went by bar code.
            const QStringList cadena = {
                PrimeroCodigoBarra ? QStringLiteral("SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE codigobarra =  ?")
                                   : QStringLiteral("SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE IDARTICULO = ?"),
                QStringLiteral("SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE codigobarra =  ?"),
                QStringLiteral(
                    "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRADUN = ?"),
                QStringLiteral(
                    "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB1,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA1 = ?"),
                QStringLiteral(
                    "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB2,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA2 = ?"),
                QStringLiteral(
                    "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB3,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA3 = ?"),
                QStringLiteral(
                    "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB4,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA4 = ?"),
                QStringLiteral("SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE IDARTICULO = ?"),
            };
            for (const QString& sql : cadena) {
                if (abre(sql, c)) {
                    encontrado = true;
                    Codigo = idArticulo();
                    return;
                }
            }
        },
        // 11: supplier codes.
        [&] {
            if (saltaABusqueda || encontrado || CuentaProveedor.trimmed().isEmpty()) return;
            const QString cuenta = CuentaProveedor.trimmed();
            QString siguiente;
            QVariantList valores;
            // The price list only translates the supplier's code into the article's; its row lacks
            // the article's columns, so a second query loads the full one.
            if (!ListaPrecios.trimmed().isEmpty()) {
                if (abre(
                        QStringLiteral(
                            "SELECT IDARTICULO,IDARTICULOPROVEEDOR,idunidad as UdBase FROM V_MA_PRECIOS WHERE IDARTICULOPROVEEDOR = ? "
                            "and IDLISTA = ? AND TIPOLISTA = 'C'"),
                        {c25(Codigo), inhouse::gUtil().CodigoFijo(ListaPrecios.trimmed(), 4)})) {
                    Codigo = idArticulo();
                    siguiente = QStringLiteral("SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE idarticulo = ?");
                    valores = {c25(Codigo)};
                }
            }
            if (siguiente.isEmpty()) {
                siguiente = QStringLiteral(
                    "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE CodigoArtProveedor = ? and CuentaProveedor = ?");
                valores = {c25(Codigo), cuenta};
            }
            if (abre(siguiente, valores)) {
                encontrado = true;
                // Codes with a dot get a second try, bound trimmed instead of in the 25-character
                // form.
                Codigo = idArticulo();
            } else if (Codigo.contains(QLatin1Char('.'))) {
                encontrado = abre(
                    QStringLiteral(
                        "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE CodigoArtProveedor = ? and CuentaProveedor = ?"),
                    {Codigo.trimmed(), cuenta});
            }
        },
        // 13: description.
        [&] {
            // Without a current row the caller's description is left alone.
            if (rs->State() != ado::adStateClosed && !rs->Bof() && !rs->Eof())
                Descripcion = inhouse::gUtil().ValorCampo((*rs)(QStringLiteral("Descripcion")));
        },
        // 14: business unit (sales programs only).
        [&] {
            if (!gEsProgramaVentas() || !cfg.gRazonSocialPorUNegocio || !encontrado) return;
            const QString tc = TipoComprobante.trimmed().toUpper();
            if (tc == QLatin1String("FP") || tc == QLatin1String("NCFP") || tc == QLatin1String("NP")) return;
            if (inhouse::gUtil().ValorCampo((*rs)(QStringLiteral("idTipo"))).compare(cfg.gUNegocio, CI) == 0) return;
            // The caller chooses the reaction to an article of another unit: 0 shows the message
            // and rejects it, 1 accepts it and turns into 2 to report the mismatch, and other
            // values accept it silently.
            if (AvisoUNegocio == 0) {
                base::MsgBox(QStringLiteral("Este articulo pertenece a una unidad de negocio distinta a la seleccionada"),
                             base::vb::OKOnly);
                encontrado = false;
            } else if (AvisoUNegocio == 1) {
                AvisoUNegocio = 2;
            }
        },
        // 15: scale unit adjustment.
        [&] {
            // Label weights are in kilograms, so they stand when that is the base unit. For
            // another unit, 1.5 read through the first pattern below becomes 1500, and the Q
            // pattern counts as one unit with the label's sign.
            if (!balanza || UdBase.trimmed().compare(cfg.gUnidadKG.trimmed(), CI) == 0) return;
            const QString p = patron.trimmed().toUpper();
            if (p == QLatin1String("0CCCCCPPPPPP")) Cantidad *= 1000;
            else if (p == QLatin1String("0CCCCCQQQQQ")) Cantidad = signo;
            else if (p == QLatin1String("0CCCCCPPPPP")) Cantidad = Cantidad * 1000 * signo;
        },
    };
    // An error in a step goes to AvisoError, whose answer tells RunSteps how to go on.
    const bool completo = base::RunSteps(pasos, [](const base::VbError& e, int) {
        return base::FromAnswer(AvisoError(e, {}, QStringLiteral("ExisteArticulo")));
    });
    // The recordset is handed back even when nothing was found, so its presence is no proof of a
    // hit.
    Rs = rs;
    return completo && encontrado;
}

} // namespace ModGlobal
