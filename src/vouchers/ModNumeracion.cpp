/*
 * Numbers vouchers from the books stored in V_TA_CPTE, where the column for a letter holds the
 * next number to hand out. A number can be proposed for a screen without reserving it, then
 * validated and moved forward by separate calls, or it can be claimed in one step inside the
 * transaction that stores the voucher. Both ways pick the book through eligeTalonario and step
 * over used numbers with saltaUsados. The chosen book is remembered in gTalonario(), which
 * validation, update and claim read afterwards, so the calls for one voucher must not be mixed
 * with those for another. Database steps mostly run inside paso, which lets the operator retry, go
 * on or give up. The rest chooses a voucher's letter and finds accounting entries, their register
 * type and their next number.
 */
#include "vouchers/ModNumeracion.h"

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/Sesion.h"
#include "lookups/ModGlobalCuentas.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <functional>

namespace vouchers {

namespace {

constexpr auto CI = Qt::CaseInsensitive;

// Thrown when the operator chose to leave a procedure after an error; `motivo` is that error's text
// (a busy database, a refused statement), so the message of the abandoned numbering can name it.
struct Abandono {
    QString motivo;
};

// A statement the data layer has already reported to the operator (who did not retry it).
struct YaInformado : base::VbError {
    using base::VbError::VbError;
};

data::DB_Dll& db() { return data::gBaseDatos(); }
inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

// Why a numbering was given up, for the operator: the voucher type and the error that ended it
// (nothing of the voucher is stored: its transaction is undone by the caller).
QString numeracionAbandonada(const QString& TC, const QString& motivo) {
    QString texto = QStringLiteral("Se abandonó la numeración del comprobante ") + TC.trimmed();
    if (!motivo.trimmed().isEmpty()) texto += QStringLiteral(": ") + motivo.trimmed();
    return texto;
}

// One statement of a procedure under the operator's answer: 4 runs it again, 5 goes on with the
// next statement, any other answer leaves the procedure.
void paso(const QString& rutina, const std::function<void()>& f) {
    // The step may run many times, so what is passed in must be repeatable from its start. After
    // the first run up to 100 retries are granted; a further Retry answer is treated as giving up,
    // which keeps the loop finite.
    for (int intento = 0;; ++intento) {
        try {
            f();
            return;
        } catch (const YaInformado& y) {
            // This handler must stay ahead of the one for VbError, its base class. Otherwise an
            // error the operator has already answered would be put to him a second time.
            throw Abandono{y.Description()};
        } catch (const base::VbError& e) {
            const int r = db().TratamientoErrores(e, {}, rutina);
            if (r == base::vb::Retry && intento < 100) continue;
            // Ignoring returns normally with the step half done, so variables the step should have
            // filled keep the values they had before the call. Callers therefore give them a
            // usable start value.
            if (r == base::vb::Ignore) return;
            throw Abandono{e.Description()};
        }
    }
}

// A read-only, forward-only recordset on the shared connection with bound values. A statement the
// server refuses has already been reported by AbrirRecordset (the operator did not retry it): it
// ends the procedure without asking again.
ado::RecordsetPtr abre(const QString& sql, const QVariantList& params = {}) {
    ado::RecordsetPtr rs;
    if (!db().AbrirRecordset(sql, params, rs)) {
        // A refusal leaves by exception, unlike the look-up helper of the same name in Lecturas.h,
        // which returns null. Callers in this namespace need no test for a failed opening.
        const base::VbError e =
            db().ErrorDeSentencia(ado::errnum::StatementError, QStringLiteral("No se pudo leer la numeración"));
        throw YaInformado(e.Number(), e.Description());
    }
    return rs;
}

void cierra(const ado::RecordsetPtr& rs) {
    if (rs && rs->State() == ado::adStateOpen) db().CierraRecordset(rs);
}

using data::HayFila;

QVariant valor(const ado::RecordsetPtr& rs, const QString& campo) { return rs->Fields().Item(campo).Value(); }
QString texto(const ado::RecordsetPtr& rs, const QString& campo) { return util().ValorCampo(valor(rs, campo)); }
// The leading number of a value's text (0 for none).
double numero(const QVariant& v) { return base::Val(util().ValorCampo(v).trimmed()); }
double monto(const QVariant& v) { return util().ValorMoneda(v); }

QString relleno(double n, int ancho) {
    // Pads to a minimum width and rounds to the nearest whole number: 42 at width 8 gives
    // "00000042". A number with more digits than the width is not cut, so 100000000 comes out with
    // nine digits and no longer fits the key layout.
    return QStringLiteral("%1").arg(static_cast<qlonglong>(std::llround(n)), ancho, 10, QLatin1Char('0'));
}
QString ocho(double n) { return relleno(n, 8); }
QString cuatro(double n) { return relleno(n, 4); }

// A stored flag taken as a truth value: Null is false; numbers and yes/no words as the run time
// reads them.
bool verdad(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return false;
    const QString t = util().ValorCampo(v).trimmed();
    if (t.isEmpty()) return false;
    return ModGlobal::ValorLogico(t, true);
}

// The name of a letter's column; the letter must be one a book can serve.
QString columna(const QString& letra, const QString& sufijo, const QString& prefijo = QString()) {
    // A column name cannot be bound as a parameter, so the check against the fixed letters is what
    // keeps other text out of the statements built from it. For example, "b" with "_ULTIMO_NRO"
    // gives "B_ULTIMO_NRO", and "A" with the prefix "Vence" gives "VenceA". Some callers drop the
    // result and use the call purely for its exception.
    const QString l = letra.trimmed().toUpper();
    if (!EsLetraValida(l))
        throw base::VbError(base::err::InvalidProcedureCall,
                            QStringLiteral("La letra del comprobante \"%1\" no es válida; debe ser una de %2")
                                .arg(letra.trimmed(), LetrasValidas()));
    return prefijo + l + sufijo;
}

std::optional<QDate> comoFecha(const QString& t) {
    // Empty or unreadable text gives no date, and the expiry checks are then skipped rather than
    // failed.
    if (t.trimmed().isEmpty() || !base::IsDate(t.trimmed())) return std::nullopt;
    return base::CDate(t.trimmed()).date();
}

// The numbers (8 digits) at or after `desde` that stored vouchers of the type already use, for a
// branch and letter.
void agregaUsados(QSet<QString>& usados, const QString& tabla, bool porClave, const QString& tc, const QString& suc,
                  const QString& letra, const QString& desde) {
    QString sql;
    // The order of these values must match the placeholders: the two forms of the code, branch,
    // letter, starting number. The range conditions are added at the end of the statement, so
    // their values go last too.
    QVariantList valores = inhouse::FormasCodigo(tc) + QVariantList{suc, letra, desde};
    if (porClave) {
        // The key is text made of branch (characters 1 to 4), number (5 to 12) and letter (13), as
        // in "000100000042A". Comparing the number part as text agrees with numeric order as long
        // as both sides have eight digits.
        sql = QStringLiteral("SELECT SUBSTRING(IDCOMPROBANTE,5,8) AS NRO FROM %1 WHERE TC IN (?, ?) AND "
                             "SUBSTRING(IDCOMPROBANTE,1,4) = ? AND SUBSTRING(IDCOMPROBANTE,13,1) = ? AND "
                             "SUBSTRING(IDCOMPROBANTE,5,8) >= ?")
                  .arg(tabla);
        // The engine seeks the key's range instead of reading every voucher of the type (a
        // million-task company's work orders: a fifth of a second for each new order).
        if (desde.size() == 8) sql += RangoDeSucursal(suc, desde, valores);
    } else {
        // These tables hold branch, letter and number in columns of their own, so there is no key
        // to cut up and no key range to add.
        sql = QStringLiteral("SELECT NUMERO AS NRO FROM %1 WHERE TC IN (?, ?) AND SUCURSAL = ? AND LETRA = ? AND NUMERO >= ?")
                  .arg(tabla);
    }
    auto rs = abre(sql, valores);
    while (HayFila(rs)) {
        usados.insert(texto(rs, QStringLiteral("NRO")).trimmed());
        rs->MoveNext();
    }
    cierra(rs);
}

// These types are looked up in V_MV_STOCK both by saltaUsados and by the existing-number check of
// Obtener_Nro_Comprobante; a type added here changes both.
const QStringList kTiposStock = {QStringLiteral("AJP"), QStringLiteral("AJN"), QStringLiteral("VS"), QStringLiteral("IR")};

// The first number at or after Numero that no stored voucher of the type uses: sales vouchers
// (and, by type, trips, stock movements, purchase orders) and the accounting entries.
QString saltaUsados(const QString& tc, const QString& suc, const QString& num, const QString& letra, bool conAsientos) {
    const QString t = tc.trimmed().toUpper();
    QSet<QString> usados;
    // The type decides the table and whether the number is read from the key (true) or from its
    // own column (false). Types not named here fall to V_MV_CPTE.
    if (t == QLatin1String("VJ")) agregaUsados(usados, QStringLiteral("MV_VIAJES"), true, t, suc, letra, num);
    else if (kTiposStock.contains(t)) agregaUsados(usados, QStringLiteral("V_MV_STOCK"), true, t, suc, letra, num);
    else if (t == QLatin1String("OC")) agregaUsados(usados, QStringLiteral("C_MV_CPTE"), false, t, suc, letra, num);
    else agregaUsados(usados, QStringLiteral("V_MV_CPTE"), true, t, suc, letra, num);
    // Entries are added to the same set, so a number taken by either a voucher or an entry is
    // stepped over.
    if (conAsientos)
        agregaUsados(usados, QStringLiteral("@ADMIN_MV_ASIENTOS"), false, util().CodigoFijo(t, 4), suc, letra, num);
    double n = base::Val(num);
    if (n <= 0) n = 1;
    // The test uses the eight-digit form while the return keeps the text as given, so a caller
    // that needs a fixed width must format the result itself. With "00000007" and "00000008" in
    // use, a start of "00000007" gives "00000009".
    if (!usados.contains(ocho(n))) return num; // a free number stays as it was written
    while (usados.contains(ocho(n))) n += 1;
    return ocho(n);
}

// What the book choice found, for the callers that act on it themselves.
struct Eleccion {
    // The outcomes are: no book at all, a book chosen, or neither. In the last case books exist
    // but were refused as used up, expired or belonging to another branch, so testing `agotados`
    // alone does not cover it.
    bool sinTalonarios = false; // the type has no book
    bool elegido = false; // a book was chosen
    bool agotados = false; // every book serving the letter is used up
    QString sistema; // Sistema of the chosen book
};

QString mensajeAgotados(const QString& TC) {
    return QStringLiteral("Todos los talonarios del comprobante ") + TC +
           QStringLiteral(" se encuentran utilizados, debe dar de alta un nuevo talonario para el comprobante ") + TC;
}

// Goes through the type's books in order and takes the first that has numbers left, has not
// expired on Fecha and matches the branch where that matters. Sucursal and Letra are both input
// and output, and a leading "*" marks them as a preference used to filter the books. Choosing a
// book also sets gTalonario(). Nothing is written to the database, so two callers can be given the
// same number unless the books were locked first.
Eleccion eligeTalonario(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra, bool& ModificaNumeracion,
                        const QString& Fecha, const QString& UNegocio, QString& NroHasta) {
    const QString R = QStringLiteral("Obtener_Nro_Comprobante_Contable");
    Eleccion e;
    const QString tc = TC.trimmed().toUpper();

    // The user's own branch and letter for new work orders and invoices.
    if (QStringList{"OT", "FC", "NC", "ND"}.contains(tc) && Sucursal.trimmed().isEmpty()) {
        paso(R, [&] {
            ado::RecordsetPtr rs;
            if (ModGlobal::BuscaRegistro(QStringLiteral("TA_Usuarios"), data::sesion().gUsuarioSistema,
                                         QStringLiteral("Nombre"), &rs, 8, QString(), true) &&
                HayFila(rs)) {
                const QString suc = texto(rs, QStringLiteral("sucot")).trimmed();
                if (!suc.isEmpty() && suc != QLatin1String("0000")) {
                    // The "*" sends the user's branch through the same preference path as a marked
                    // branch from the caller, where it is stripped again. "0000" counts as no
                    // branch set.
                    Sucursal = QStringLiteral("*") + suc;
                    const QString let = texto(rs, QStringLiteral("letot"));
                    if (!let.trimmed().isEmpty()) Letra = let;
                }
            }
            cierra(rs);
        });
    }
    if (Letra.trimmed().isEmpty()) Letra = QStringLiteral("X");

    const QString codigo = util().CodigoFijo(tc, 4);
    QString condicion;
    QVariantList paramsCondicion;
    const QString lt = Letra.trimmed();
    // "*B" means that books whose LETRAS include B are preferred. The mark is taken off before the
    // letter is checked, and a lone "*" is not treated as a mark.
    if (lt.size() > 1 && lt.startsWith(QLatin1Char('*'))) {
        Letra = lt.mid(1);
        columna(Letra, QString()); // only a letter a book can serve
        condicion = QStringLiteral(" AND (LETRAS LIKE(?)) ");
        paramsCondicion = {QStringLiteral("%") + Letra.trimmed() + QStringLiteral("%")};
    }
    const QString st = Sucursal.trimmed();
    if (st.size() > 1 && st.startsWith(QLatin1Char('*'))) {
        Sucursal = st.mid(1);
        // This assignment replaces a letter condition set just above, together with its value.
        // Text and values have to be changed as a pair, or the placeholders no longer match.
        condicion = QStringLiteral(" AND A_SUC_DEFAULT = ?");
        paramsCondicion = {Sucursal};
        paso(R, [&] {
            auto rs = abre(QStringLiteral("SELECT * FROM V_TA_CPTE WHERE CODIGO IN (?, ?) ") + condicion,
                           inhouse::FormasCodigo(codigo) + paramsCondicion);
            if (!HayFila(rs)) {
                // When no book has this branch the filter is dropped and the type's other books
                // are considered. Sucursal keeps the wanted branch, which the loop below still
                // compares for the types that check it.
                condicion.clear();
                paramsCondicion.clear();
            }
            cierra(rs);
        });
    }

    // Declared outside the step because the rows are read by the loop further down, after the step
    // has ended.
    ado::RecordsetPtr rs;
    paso(R, [&] {
        // With a UNegocio, books naming it and books without one both qualify. The descending
        // order puts those that name it ahead of the blank ones, so a general book serves when no
        // specific one can.
        if (UNegocio.trimmed().isEmpty())
            rs = abre(QStringLiteral("SELECT * FROM V_TA_CPTE WHERE CODIGO IN (?, ?)") + condicion +
                          QStringLiteral(" ORDER BY TALONARIO"),
                      inhouse::FormasCodigo(codigo) + paramsCondicion);
        else
            rs = abre(QStringLiteral("SELECT * FROM V_TA_CPTE WHERE CODIGO IN (?, ?) AND (UNEGOCIO = ? OR (UNEGOCIO = '' OR "
                                     "UNEGOCIO is null) ) ") +
                          condicion + QStringLiteral("  ORDER BY UNEGOCIO DESC, TALONARIO"),
                      inhouse::FormasCodigo(codigo) + QVariantList{util().CodigoFijo(UNegocio, 4)} + paramsCondicion);
        // The filters are preferences: if they leave nothing, the type's whole set of books is
        // read without them. An empty result after this means that the type has no books.
        if (!HayFila(rs)) {
            cierra(rs);
            rs = abre(QStringLiteral("SELECT * FROM V_TA_CPTE WHERE CODIGO IN (?, ?) ORDER BY TALONARIO"), inhouse::FormasCodigo(codigo));
        }
    });
    if (!HayFila(rs)) {
        cierra(rs);
        // These defaults are not padded. ReclamaNroComprobante turns them into "0001" and
        // "00000001" itself before building a key.
        Sucursal = QStringLiteral("1");
        Numero = QStringLiteral("1");
        Letra = QStringLiteral("X");
        e.sinTalonarios = true;
        return e;
    }

    // Branch and number of the latest book that had numbers left and was not expired, kept even if
    // the book is then refused for its branch. They are the fallback after the loop.
    QString sucursalAlternativa, numeroAlternativo;
    // The branch is compared for these types and only when one was given; other types take the
    // book's own branch whatever the caller passed.
    const bool controlaSucursal =
        QStringList{"FP", "FC", "NC", "ND", "OT", "PR"}.contains(tc) && !Sucursal.trimmed().isEmpty();
    while (HayFila(rs) && !e.elegido) {
        // A return inside this step refuses the current book and the loop moves on to the next.
        // The move stays outside the step, so a retry works on the same book instead of skipping
        // it.
        paso(R, [&] {
            const QVariant letras = valor(rs, QStringLiteral("LETRAS"));
            // A book with Null LETRAS serves every letter. Otherwise, except for OT, a letter the
            // book lacks is replaced by the book's first one: asking for "B" from a book with "AC"
            // gives "A". The replacement stays in Letra for the books that follow.
            const bool contiene = letras.isNull() || util().ValorCampo(letras).contains(Letra.trimmed(), CI);
            if (!contiene && tc != QLatin1String("OT")) {
                const QString primera = util().ValorCampo(letras).left(1);
                Letra = primera.trimmed().isEmpty() ? QStringLiteral("X") : primera;
            }
            const QString L = Letra.trimmed();
            const QVariant ultimo = valor(rs, columna(L, QStringLiteral("_ULTIMO_NRO")));
            const QVariant hasta = valor(rs, columna(L, QStringLiteral("_NRO_HASTA")));
            // The last number of the range is handed out too: the book is used up only past it.
            if (ultimo.isNull() || hasta.isNull() || numero(ultimo) > numero(hasta)) {
                e.agotados = true;
                return;
            }
            if (!Fecha.trimmed().isEmpty()) {
                const auto vence = comoFecha(texto(rs, columna(L, QString(), QStringLiteral("Vence"))));
                const auto fecha = comoFecha(Fecha);
                // The expiry day itself is still valid, and the book is refused from the day
                // after. Without two readable dates the book is not held back.
                if (vence && fecha && *fecha > *vence) return;
            }
            const QVariant sucursalLibro = valor(rs, columna(L, QStringLiteral("_SUC_DEFAULT")));
            sucursalAlternativa = cuatro(numero(sucursalLibro));
            // A stored 0 means that the book has not been used, and numbering starts at 1.
            numeroAlternativo = numero(ultimo) == 0 ? QStringLiteral("00000001") : ocho(numero(ultimo));
            // Branches are compared as numbers, so "0001" and "1" are the same. A book without a
            // default branch serves whichever was asked for.
            if (controlaSucursal && !sucursalLibro.isNull() && numero(sucursalLibro) != base::Val(Sucursal.trimmed()))
                return;
            // The results are set together once the last check has passed, so a refused book
            // leaves branch, number and gTalonario() as they were. The letter is the exception, as
            // it may have changed above.
            Sucursal = sucursalAlternativa;
            Numero = numeroAlternativo;
            NroHasta = ocho(numero(hasta));
            gTalonario() = base::CInt(valor(rs, QStringLiteral("TALONARIO")));
            ModificaNumeracion = ModGlobal::ValorLogico(texto(rs, QStringLiteral("Modificanumeracion")), true);
            e.sistema = texto(rs, QStringLiteral("Sistema")).trimmed();
            e.agotados = false;
            e.elegido = true;
        });
        if (!e.elegido) rs->MoveNext();
    }
    cierra(rs);
    Letra = Letra.trimmed();
    // No book was chosen and the caller brought no number: the last usable candidate is offered,
    // even though its branch differs from the one asked for. `elegido` stays false, so a claim
    // still refuses it. If no candidate was found either, both texts are left empty.
    if (Numero.isEmpty()) {
        Sucursal = sucursalAlternativa;
        Numero = numeroAlternativo;
    }
    return e;
}

} // namespace

QString RangoDeSucursal(const QString& sucursal, const QString& desde, QVariantList& valores) {
    // The keys whose first four characters are a branch of four digits lie, as text in any
    // collation, from the branch (and number) up to the next branch: a range of the table's key,
    // which the engine seeks. The conditions on the parts still choose the rows.
    static const QRegularExpression cuatroCifras(QStringLiteral("^[0-9]{4}$"));
    // Without a branch of exactly four digits no range can be formed. Empty text is returned and
    // `valores` is left untouched, so the caller's statement remains valid and merely reads more
    // rows.
    if (!cuatroCifras.match(sucursal).hasMatch()) return QString();
    // The caller must add the returned text after its last placeholder, because the values are
    // appended to the end of its list. Branch "0001" from "00000042" gives keys from
    // "000100000042" up to, but not including, "0002".
    QString sql = QStringLiteral(" AND IDCOMPROBANTE >= ?");
    valores << sucursal + desde;
    // Branch 9999 has no four-digit successor, so its range is left open at the top.
    if (const int siguiente = sucursal.toInt() + 1; siguiente <= 9999) {
        sql += QStringLiteral(" AND IDCOMPROBANTE < ?");
        valores << QStringLiteral("%1").arg(siguiente, 4, 10, QLatin1Char('0'));
    }
    return sql;
}

// This is the text shown to the operator, while EsLetraValida keeps its own list. A new letter has
// to go into both, and V_TA_CPTE needs its columns, because columna builds their names from the
// letter.
QString LetrasValidas() { return QStringLiteral("A,B,C,E,R,X,M"); }

bool EsLetraValida(const QString& letra) { return letra.size() == 1 && QStringLiteral("ABCERXM").contains(letra.toUpper()); }

// One value for the whole program: the number of the last book found, 0 until the first.
// eligeTalonario and ValidaNumeracionTalonario set it; validation, update and claim read it to
// address a single book. Numbering another voucher in between replaces it, and nothing guards it
// against use from several threads.
qint16& gTalonario() {
    static qint16 talonario = 0;
    return talonario;
}

// Lets a type take its numbers from another type's books through the setting "NUM_" plus its code.
// If NUM_NC held FC, NC would be numbered from the books of FC. An empty setting, or one naming
// the type itself, returns the type without a query.
QString ObtieneTCNumeracion(const QString& TC) {
    const QString alias = ModGlobal::Cfg(QStringLiteral("NUM_") + TC.trimmed()).trimmed();
    if (alias.isEmpty() || alias.compare(TC.trimmed(), CI) == 0) return TC;
    // A setting that names a type without numbering books (a yes/no word left in the key, a
    // mistyped code) would number every voucher of the type from nothing: the type's own books
    // serve then.
    bool conLibros = true;
    try {
        auto rs = abre(QStringLiteral("SELECT CODIGO FROM V_TA_CPTE WHERE CODIGO IN (?, ?)"), inhouse::FormasCodigo(alias));
        // `conLibros` starts as true so that a failed read keeps the configured type. A read that
        // works but finds no rows is what switches back to the type's own books.
        conLibros = HayFila(rs);
        cierra(rs);
    } catch (const base::VbError&) {
        // The choice of book reports a database that cannot be read.
    }
    return conLibros ? alias : TC;
}

// Proposes a number without reserving it. Problems are shown to the operator here and do not reach
// the caller, who gets no failure value and must judge by what the output texts contain.
void Obtener_Nro_Comprobante_Contable(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                                      bool& ModificaNumeracion, const QString& Fecha, const QString& UNegocio,
                                      QString& NroHasta) {
    try {
        const Eleccion e = eligeTalonario(TC, Sucursal, Numero, Letra, ModificaNumeracion, Fecha, UNegocio, NroHasta);
        if (e.agotados) base::MsgBox(mensajeAgotados(TC), base::vb::OKOnly);
    } catch (const Abandono&) {
    } catch (const YaInformado&) {
    } catch (const base::VbError& e) {
        db().TratamientoErrores(e, {}, QStringLiteral("Obtener_Nro_Comprobante_Contable"));
    }
}

// Starts from the book's number and, with ControlaExistentes, checks it against what is stored.
// The result is still a proposal: another station can take the number before the voucher is saved,
// which ReclamaNroComprobante prevents by locking the books.
void Obtener_Nro_Comprobante(QString& TC, QString& Sucursal, QString& Numero, QString& Letra, bool& ModificaNumeracion,
                             bool ControlaExistentes, const QString& UNegocio, bool SinAlias) {
    if (TC.isEmpty()) return;
    const QString R = QStringLiteral("Obtener_Nro_Comprobante");
    const QString copia = TC;
    try {
        if (!SinAlias) TC = ObtieneTCNumeracion(TC);
        QString hasta;
        Obtener_Nro_Comprobante_Contable(TC, Sucursal, Numero, Letra, ModificaNumeracion, QString(), UNegocio, hasta);
        // The alias matters just for choosing the book. Stored vouchers carry the type's own code,
        // so it is put back before the searches below.
        TC = copia;
        if (!ControlaExistentes) return;
        const QString tc = TC.trimmed().toUpper();
        // Only a proper letter reaches the statements below.
        columna(Letra, QString());

        // Acts only if the proposed number is already stored; a free number stays even when higher
        // ones exist. Otherwise it takes the highest stored key of the branch and letter and goes
        // one past it.
        auto masAlto = [&](const QString& tabla) {
            QString ultimo;
            paso(R, [&] {
                auto rs = abre(QStringLiteral("SELECT * FROM %1 WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?").arg(tabla),
                               inhouse::FormasCodigo(TC) + QVariantList{Sucursal + Numero + Letra});
                const bool existe = HayFila(rs);
                cierra(rs);
                if (!existe) return;
                QVariantList valores = inhouse::FormasCodigo(TC) + QVariantList{Sucursal, Letra};
                const QString rango = RangoDeSucursal(Sucursal, QString(), valores);
                // Branch and letter are fixed by the conditions, so the greatest key is also the
                // one with the greatest number.
                rs = abre(QStringLiteral("SELECT MAX(idcomprobante) AS ULTIMO FROM %1 WHERE TC IN (?, ?) AND "
                                         "SUBSTRING(IDCOMPROBANTE,1,4) = ? AND SUBSTRING(IDCOMPROBANTE,13,1) = ?")
                                  .arg(tabla) +
                              rango,
                          valores);
                if (HayFila(rs) && !valor(rs, QStringLiteral("ULTIMO")).isNull())
                    ultimo = texto(rs, QStringLiteral("ULTIMO"));
                cierra(rs);
            });
            if (!ultimo.isEmpty()) {
                // From "000100000057A" characters 5 to 12 give "00000057", and a proposal that is
                // not higher becomes "00000058".
                const QString parte = base::Mid(ultimo, 5, 8);
                if (monto(Numero) <= monto(parte)) Numero = ocho(monto(parte) + 1);
            }
        };

        if (tc == QLatin1String("VJ")) {
            masAlto(QStringLiteral("MV_VIAJES"));
            return;
        }
        if (kTiposStock.contains(tc)) {
            masAlto(QStringLiteral("V_MV_STOCK"));
            return;
        }
        QString asiento;
        bool conAsiento = false;
        // ExisteAsientoComprobante answers false for OC without a query, which is how that type
        // reaches its own branch below. The read takes no locks, as this is just a proposal.
        paso(R, [&] { conAsiento = ExisteAsientoComprobante(TC, Sucursal, Numero, Letra, asiento, QString(), true); });
        if (conAsiento) {
            paso(R, [&] {
                auto rs = abre(QStringLiteral("SELECT MAX(NUMERO) AS ULTIMO FROM MV_ASIENTOS WHERE TC IN (?, ?) AND "
                                              "SUCURSAL = ? AND LETRA = ?"),
                               inhouse::FormasCodigo(tc) + QVariantList{Sucursal, Letra});
                // The number exists in an entry, so numbering goes on after the highest entry of
                // this type, branch and letter: a maximum of 120 gives "00000121".
                if (!HayFila(rs) || valor(rs, QStringLiteral("ULTIMO")).isNull()) Numero = QStringLiteral("00000001");
                else Numero = ocho(monto(valor(rs, QStringLiteral("ULTIMO"))) + 1);
                cierra(rs);
            });
            // For this type the highest entry may lie below the highest stored voucher, so
            // V_MV_CPTE is compared too and the larger of the two decides.
            if (tc == QLatin1String("CBFP")) {
                paso(R, [&] {
                    QVariantList valores = inhouse::FormasCodigo(TC) + QVariantList{Sucursal, Letra};
                    const QString rango = RangoDeSucursal(Sucursal, QString(), valores);
                    auto rs = abre(QStringLiteral("SELECT MAX(idcomprobante) AS ULTIMO FROM V_MV_CPTE WHERE TC IN (?, ?) "
                                                  "AND SUBSTRING(IDCOMPROBANTE,1,4) = ? AND SUBSTRING(IDCOMPROBANTE,13,1) = ?") +
                                       rango,
                                   valores);
                    if (HayFila(rs) && !valor(rs, QStringLiteral("ULTIMO")).isNull()) {
                        const QString parte = base::Mid(texto(rs, QStringLiteral("ULTIMO")), 5, 8);
                        if (monto(Numero) <= monto(parte)) Numero = ocho(monto(parte) + 1);
                    }
                    cierra(rs);
                });
            }
        } else if (tc == QLatin1String("OC")) {
            paso(R, [&] {
                auto rs = abre(QStringLiteral("SELECT * FROM C_MV_CPTE WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                               inhouse::FormasCodigo(TC) + QVariantList{Sucursal + Numero + Letra});
                const bool existe = HayFila(rs);
                cierra(rs);
                if (!existe) return;
                // The top value 99999999 is left out of the maximum. One more than that would need
                // nine digits and break the fixed width of the number.
                rs = abre(QStringLiteral("SELECT MAX(NUMERO) AS ULTIMO FROM C_MV_CPTE WHERE TC IN (?, ?) AND SUCURSAL = ? "
                                         "AND NUMERO < ? AND LETRA = ? "),
                          inhouse::FormasCodigo(TC) + QVariantList{Sucursal, QStringLiteral("99999999"), Letra});
                if (!HayFila(rs) || valor(rs, QStringLiteral("ULTIMO")).isNull()) Numero = QStringLiteral("00000001");
                else Numero = ocho(monto(valor(rs, QStringLiteral("ULTIMO"))) + 1);
                cierra(rs);
            });
            return;
        }
        // A book that lags behind the stored vouchers must not propose a number already used.
        // (The stale control row of the number is removed when the number is claimed, inside the
        // transaction that stores the voucher, not here.)
        paso(R, [&] { Numero = saltaUsados(TC, Sucursal, Numero, Letra, false); });
    } catch (const Abandono&) {
    } catch (const YaInformado&) {
    } catch (const base::VbError& e) {
        db().TratamientoErrores(e, {}, R);
    }
}

// Works in two passes: the first finds the book whose branch and range fit and notes it in
// gTalonario(), the second reads that book again and judges the number by it. A refusal fills
// Mensaje, and acceptance clears it. Read errors are not caught here, so the caller must be ready
// for YaInformado and VbError.
bool ValidaNumeracionTalonario(const QString& TC, const QString& Sucursal, const QString& Numero, QString& Letra,
                               QString& Mensaje, const QString& Fecha) {
    bool veredicto = base::Val(Numero.trimmed()) > 0;
    const QString lt = Letra.trimmed();
    if (!lt.isEmpty() && !EsLetraValida(lt)) {
        Mensaje = QStringLiteral(" La letra Informada no es Valida, la misma debe ser ") + LetrasValidas();
        return false;
    }
    // An empty letter is accepted and written back as "X", so the caller sees the letter that was
    // really checked.
    if (lt.isEmpty()) Letra = QStringLiteral("X");
    const QString L = Letra.trimmed().toUpper();

    QString externo;
    {
        auto rs = abre(QStringLiteral("SELECT EXTERNO FROM V_TA_CPTE WHERE CODIGO IN (?, ?)"), inhouse::FormasCodigo(TC));
        if (HayFila(rs)) externo = util().ValorCampo(valor(rs, QStringLiteral("EXTERNO"))).trimmed();
        cierra(rs);
    }
    // A type flagged as external accepts whatever number it is given, even zero, because this
    // return comes before the number is judged. The letter has already been checked by then.
    if (!externo.isEmpty() && ModGlobal::ValorLogico(externo, true)) {
        Mensaje.clear();
        return true;
    }

    const QString codigo = util().CodigoFijo(TC.trimmed(), 4);
    const double sucursal = util().ValorMoneda(Sucursal);
    const double nro = base::Val(Numero.trimmed());
    bool ultimoExterno = false;
    // The branch is compared as a number, so a book whose branch is stored as "0001" serves 1.
    auto rs = abre(QStringLiteral("SELECT * FROM V_TA_CPTE WHERE CODIGO IN (?, ?)"), inhouse::FormasCodigo(codigo));
    while (HayFila(rs)) {
        if (numero(valor(rs, columna(L, QStringLiteral("_SUC_DEFAULT")))) == sucursal) {
            const QVariant ext = valor(rs, QStringLiteral("Externo"));
            ultimoExterno = !ext.isNull() && ModGlobal::ValorLogico(util().ValorCampo(ext), true);
            const double desde = numero(valor(rs, columna(L, QStringLiteral("_NRO_DESDE"))));
            const double hasta = numero(valor(rs, columna(L, QStringLiteral("_NRO_HASTA"))));
            // Editable numbering with a range of 0 to 0 means that no range is enforced. Such a
            // book, or an external one, ends the search without changing gTalonario().
            if (ultimoExterno || (verdad(valor(rs, QStringLiteral("Modificanumeracion"))) && hasta == 0 && desde == 0))
                break;
            // Both ends of the range belong to it. The search goes on after a match, so if ranges
            // overlap the last matching book read is the one kept.
            if (desde <= nro && nro <= hasta) gTalonario() = base::CInt(valor(rs, QStringLiteral("Talonario")));
        }
        rs->MoveNext();
    }
    cierra(rs);

    // If no range fitted, gTalonario() still holds the book of an earlier choice. The number is
    // then measured against that book, which is how the messages about the lower and upper limit
    // come about.
    rs = abre(QStringLiteral("SELECT * FROM V_TA_CPTE WHERE CODIGO IN (?, ?) and Talonario = ?"),
              inhouse::FormasCodigo(codigo) + QVariantList{gTalonario()});
    if (!HayFila(rs)) {
        cierra(rs);
        Mensaje = QStringLiteral("Debe configurar la numeracióN de Comprobantes");
        return false;
    }
    const QVariant desdeV = valor(rs, columna(L, QStringLiteral("_NRO_DESDE")));
    const QVariant hastaV = valor(rs, columna(L, QStringLiteral("_NRO_HASTA")));
    const bool libre = verdad(valor(rs, QStringLiteral("Modificanumeracion"))) && numero(desdeV) == 0 && numero(hastaV) == 0;
    const QString vence = texto(rs, columna(L, QString(), QStringLiteral("Vence"))).trimmed();
    cierra(rs);
    if (ultimoExterno || libre) {
        Mensaje.clear();
        return true;
    }

    const QString control = QString::number(gTalonario());
    bool resultado = true;
    const auto venceFecha = comoFecha(vence);
    const auto fecha = comoFecha(Fecha);
    // Expiry is tested first and so wins over a range error. The expiry day itself passes, and an
    // empty or unreadable date on either side skips the test.
    if (!Fecha.trimmed().isEmpty() && venceFecha && fecha && *venceFecha < *fecha) {
        Mensaje = QStringLiteral("El rango de numeracion del comprobante ") + TC + QStringLiteral(" Control nro: ") +
                  control +
                  QStringLiteral(" se encuenta vencida...! Debe dar de alta un nuevo talonario para el comprobante ") + TC;
        resultado = false;
    } else if (!veredicto) {
        resultado = false;
    } else if (nro < numero(desdeV)) {
        // The reason is appended, so text already in Mensaje when the call began stays in front of
        // it.
        Mensaje += QStringLiteral("\r") + QStringLiteral("El Número de comprobante (") + QString::number(qlonglong(nro)) +
                   QStringLiteral(") no respeta el parametro NRO DESDE del comprobante (") + util().ValorCampo(desdeV) +
                   QStringLiteral(") , Nro de Control: ") + control;
        resultado = false;
    } else if (nro > numero(hastaV)) {
        Mensaje += QStringLiteral("\r") + QStringLiteral("El Número de comprobante (") + QString::number(qlonglong(nro)) +
                   QStringLiteral(") no respeta el parametro NRO HASTA del comprobante (") + util().ValorCampo(hastaV) +
                   QStringLiteral(") , Nro de Control: ") + control;
        resultado = false;
    }
    if (!resultado)
        Mensaje += QStringLiteral("\r\rVerifique los datos desde la TABLA DE COMPROBANTES y vuelta a Intentarlo");
    else Mensaje.clear();
    return resultado;
}

// Moves a book to Numero, which is the next number to hand out and not the one just used. With
// SoloSQL the statements are returned in SQL for the caller to run; otherwise they are executed
// here. The book is looked for in V_TA_CPTE first and then in TA_Comprobantes with its Sistema. A
// book that belongs to another branch is left alone without a message.
void ActualizaNumeracionComprobante(QString& TC, const QString& Sistema, const QString& Sucursal, const QString& Numero,
                                    QString& Letra, bool SoloSQL, QString& SQL, bool ForzarControl, bool NoActualizar) {
    const QString R = QStringLiteral("ActualizaNumeracionComprobante");
    const QString copia = TC;
    try {
        TC = ObtieneTCNumeracion(TC);
        const QString codigo = util().CodigoFijo(TC.trimmed(), 4);
        bool mover = true;
        QString ignorado;
        // Called for its side effects: it points gTalonario() at the book that holds this number
        // and turns an empty letter into "X". The verdict and its message are dropped on purpose.
        paso(R, [&] { ValidaNumeracionTalonario(TC, Sucursal, Numero, Letra, ignorado, QString()); });

        // The statements handed back carry only parsed numbers and quoted literals.
        const QString nuevo = QString::number(static_cast<qlonglong>(std::llround(monto(Numero))));
        auto controlSiCorresponde = [&](const QString& sistemaLibro) {
            // Adds a control row for the number just used, one below Numero: with "00000043" the
            // book moves to 43 and the row holds "00000042". It is appended to SQL, so it has to
            // come after the assignment of the update, which replaces the text.
            if (sistemaLibro.trimmed().compare(QLatin1String("Contable"), CI) == 0 || ForzarControl ||
                TC.trimmed().compare(QLatin1String("OC"), CI) == 0)
                SQL += QStringLiteral("\r\n INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA) VALUES (") +
                       data::LiteralTexto(codigo) + QStringLiteral(",'") + cuatro(monto(Sucursal)) + QStringLiteral("','") +
                       ocho(monto(Numero) - 1) + QStringLiteral("',") + data::LiteralTexto(Letra) + QStringLiteral(")\r\n");
        };
        auto actualizacion = [&](const QString& sep) {
            // The text is built to be run later, so gTalonario() is read now; a later change of
            // book does not affect it. Values are quoted here because a returned statement has no
            // bound parameters.
            return QStringLiteral(" UPDATE V_TA_CPTE SET ") + columna(Letra, QStringLiteral("_ULTIMO_NRO")) +
                   QStringLiteral(" = ") + nuevo + QStringLiteral(" WHERE CODIGO IN (") +
                   data::LiteralTexto(inhouse::FormasCodigo(codigo)[0].toString()) + QLatin1Char(',') +
                   data::LiteralTexto(inhouse::FormasCodigo(codigo)[1].toString()) + QLatin1Char(')') +
                   QStringLiteral(" AND TALONARIO") + sep + QString::number(gTalonario());
        };
        auto horaEstacion = [] {
            QDateTime t = base::Clock::workstationNow();
            // Seconds and milliseconds are dropped, so the modification time is stored to the
            // minute.
            t.setTime(QTime(t.time().hour(), t.time().minute()));
            return t;
        };

        ado::RecordsetPtr rs;
        paso(R, [&] {
            rs = abre(QStringLiteral("SELECT * FROM V_TA_CPTE WHERE CODIGO IN (?, ?) AND TALONARIO = ?"),
                      inhouse::FormasCodigo(codigo) + QVariantList{gTalonario()});
        });
        if (HayFila(rs)) {
            if (Letra.trimmed().isEmpty()) Letra = QStringLiteral("X");
            const QString L = columna(Letra, QString());
            Letra = L;
            const bool otraSucursal = numero(valor(rs, L + QStringLiteral("_SUC_DEFAULT"))) != monto(Sucursal);
            const QVariant ultimo = valor(rs, L + QStringLiteral("_ULTIMO_NRO"));
            const QString sistemaLibro = texto(rs, QStringLiteral("Sistema"));
            cierra(rs);
            if (!otraSucursal) {
                // The book moves forward only. With 50 stored, 50 is not written again but 51 is,
                // and a Null is filled with whatever comes. This keeps a late save of a lower
                // number from making the book repeat numbers.
                if (!ultimo.isNull() && monto(ultimo) + 1 > monto(Numero)) mover = false;
                if (SoloSQL) {
                    if (mover && !NoActualizar) SQL = actualizacion(QStringLiteral("="));
                    // The control row does not depend on the book moving: a voucher saved with a
                    // lower number still gets one.
                    controlSiCorresponde(sistemaLibro);
                } else if (mover) {
                    paso(R, [&] {
                        // A failed update is thrown as a plain VbError, so paso puts it to the
                        // operator, who can retry it. As a YaInformado it would end the procedure
                        // at once.
                        if (!db().EjecutaConsultaSQL(
                                QStringLiteral("UPDATE V_TA_CPTE SET ") + L +
                                    QStringLiteral("_ULTIMO_NRO = ?, FechaHora_Modificacion = ? WHERE "
                                                   "CODIGO IN (?, ?) AND TALONARIO = ?"),
                                QVariantList{qlonglong(std::llround(monto(Numero))), horaEstacion()} + inhouse::FormasCodigo(codigo) +
                                    QVariantList{gTalonario()}))
                            throw base::VbError(ado::errnum::StatementError,
                                                db().ErrorDeSentencia(ado::errnum::StatementError,
                                                                      QStringLiteral("No se pudo actualizar la numeración"))
                                                    .Description());
                    });
                }
            }
        } else {
            cierra(rs);
            paso(R, [&] {
                rs = abre(QStringLiteral("SELECT * FROM TA_Comprobantes WHERE CODIGO IN (?, ?) AND SISTEMA = ? AND "
                                         "TALONARIO = ?"),
                          inhouse::FormasCodigo(codigo) + QVariantList{Sistema.trimmed(), gTalonario()});
            });
            if (HayFila(rs)) {
                if (Letra.trimmed().isEmpty()) Letra = QStringLiteral("X");
                const QString L = columna(Letra, QString());
                Letra = L;
                const bool otraSucursal = numero(valor(rs, L + QStringLiteral("_SUC_DEFAULT"))) != monto(Sucursal);
                const QString sistemaLibro = texto(rs, QStringLiteral("Sistema"));
                cierra(rs);
                if (!otraSucursal) {
                    if (SoloSQL) {
                        SQL = actualizacion(QStringLiteral(" ="));
                        controlSiCorresponde(sistemaLibro);
                    } else {
                        paso(R, [&] {
                            if (!db().EjecutaConsultaSQL(
                                    QStringLiteral("UPDATE TA_Comprobantes SET ") + L +
                                        QStringLiteral("_ULTIMO_NRO = ?, FechaHora_Modificacion = ? "
                                                       "WHERE CODIGO IN (?, ?) AND SISTEMA = ? AND TALONARIO = ?"),
                                    QVariantList{qlonglong(std::llround(monto(Numero))), horaEstacion()} + inhouse::FormasCodigo(codigo) +
                                        QVariantList{Sistema.trimmed(), gTalonario()}))
                                throw base::VbError(ado::errnum::StatementError,
                                                    QStringLiteral("No se pudo actualizar la numeración"));
                        });
                    }
                }
            } else {
                cierra(rs);
                // Reached when neither table has the current book. This read tells apart a type
                // that has other books, which passes quietly and clears SQL if it is external,
                // from a type with none, which is reported.
                paso(R, [&] { rs = abre(QStringLiteral("SELECT * FROM V_TA_CPTE WHERE CODIGO IN (?, ?)"), inhouse::FormasCodigo(codigo)); });
                if (HayFila(rs)) {
                    if (verdad(valor(rs, QStringLiteral("Externo")))) SQL.clear();
                } else {
                    base::MsgBox(
                        QStringLiteral("Error en grabación del Comprobante, no se ha encontrado el comprobante configurado"),
                        base::vb::Critical, QStringLiteral("ATENCION"));
                }
                cierra(rs);
            }
        }
        TC = copia;
    } catch (const Abandono&) {
    } catch (const YaInformado&) {
    } catch (const base::VbError& e) {
        db().TratamientoErrores(e, {}, R);
    }
}

// Takes a number for good within the caller's transaction: locks the type's books, chooses one,
// steps over used numbers and moves the book past the claim. The voucher must be stored in that
// same transaction. On false, Mensaje says why and branch, number and letter are unchanged, but
// statements may already have run, so the caller must roll back.
bool ReclamaNroComprobante(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra, QString& Mensaje,
                           const QString& UNegocio, bool SinAlias, bool MayorDeSucursal) {
    Mensaje.clear();
    if (TC.trimmed().isEmpty()) {
        Mensaje = QStringLiteral("Falta el tipo de comprobante a numerar");
        return false;
    }
    // Outside a transaction the lock on the books would end with its own statement, and two
    // stations could read the same next number.
    if (!db().EnTransaccion()) {
        Mensaje = QStringLiteral("El número del comprobante se toma dentro de la transacción que lo graba");
        return false;
    }
    auto ejecuta = [](const QString& sql, const QVariantList& params) -> long {
        QString s = sql;
        long n = 0;
        // `n` receives the number of rows changed, which the update of the book below uses to tell
        // success from a lost or double match. A refusal is thrown and ends the claim without a
        // retry question.
        if (!db().EjecutaConsultaSQL(s, params, n)) {
            throw db().ErrorDeSentencia(ado::errnum::StatementError, QStringLiteral("No se pudo numerar el comprobante"),
                                        QStringLiteral("ReclamaNroComprobante"));
        }
        return n;
    };
    try {
        const QString tcNum = SinAlias ? TC : ObtieneTCNumeracion(TC);
        const QString codigo = util().CodigoFijo(tcNum.trimmed(), 4);
        // Takes the books of the type for this transaction (SQL Server: update locks held to the
        // commit; the embedded engine holds its write lock since the transaction began).
        ejecuta(QStringLiteral("UPDATE V_TA_CPTE SET TALONARIO = TALONARIO WHERE CODIGO IN (?, ?)"), inhouse::FormasCodigo(codigo));

        QString suc = Sucursal, num, letra = Letra, hasta;
        bool modifica = false;
        // Must follow the update that locks the books: read before it, the next number could be
        // changed by another claim in the meantime. Local copies are passed so that a refusal
        // leaves the caller's values alone.
        const Eleccion e = eligeTalonario(tcNum, suc, num, letra, modifica, QString(), UNegocio, hasta);
        // Covers books refused for their branch as well as those used up, since `agotados` is not
        // set for the former.
        if (!e.sinTalonarios && !e.elegido) {
            Mensaje = mensajeAgotados(TC);
            return false;
        }
        // Without books the count starts at 1, and the search for used numbers below finds the
        // first free one.
        if (e.sinTalonarios) {
            suc = cuatro(base::Val(suc));
            num = ocho(1);
        }
        columna(letra, QString());
        letra = letra.trimmed().toUpper();
        // Entries are included here, unlike in the proposal, so the claimed number is free in both
        // places. The outer formatting restores eight digits, because a free number comes back as
        // it was written.
        QString claim = ocho(base::Val(saltaUsados(TC, suc, num, letra, true)));
        // If the book's number was taken, numbering goes on after the highest voucher of the
        // branch under whatever letter, instead of filling the first gap. With 10 taken and 57 the
        // highest, the search restarts at 58. The second search is still needed, since an entry
        // may hold 58.
        if (MayorDeSucursal && base::Val(claim) != base::Val(num)) {
            QVariantList valores = inhouse::FormasCodigo(tcNum) + QVariantList{suc};
            const QString rango = RangoDeSucursal(suc, QString(), valores);
            auto rs = abre(QStringLiteral("SELECT MAX(SUBSTRING(IDCOMPROBANTE, 5, 8)) AS ULTIMO FROM V_MV_CPTE WHERE TC IN "
                                          "(?, ?) AND SUBSTRING(IDCOMPROBANTE, 1, 4) = ?") +
                               rango,
                           valores);
            const double ultimo = HayFila(rs) ? base::Val(texto(rs, QStringLiteral("ULTIMO")).trimmed()) : 0;
            cierra(rs);
            claim = ocho(base::Val(saltaUsados(TC, suc, ocho(ultimo + 1), letra, true)));
        }
        // Checked again because stepping over used numbers can run past the end of the range: a
        // book ending at 100 whose number 100 is taken would give 101. Without a chosen book there
        // is no upper limit to compare.
        if (e.elegido && base::Val(claim) > base::Val(hasta)) {
            Mensaje = mensajeAgotados(TC);
            return false;
        }
        if (e.elegido) {
            const QString col = columna(letra, QStringLiteral("_ULTIMO_NRO"));
            QDateTime ahora = base::Clock::workstationNow();
            ahora.setTime(QTime(ahora.time().hour(), ahora.time().minute()));
            // The column receives the claim plus one: claiming 100 stores 101. The condition on
            // the old value makes the update match nothing if the book has already moved beyond
            // the claim, so the row count shows whether the number is really ours.
            const long n =
                ejecuta(QStringLiteral("UPDATE V_TA_CPTE SET ") + col +
                            QStringLiteral(" = ?, FechaHora_Modificacion = ? "
                                           "WHERE CODIGO IN (?, ?) AND TALONARIO = ? AND "
                                           "ISNULL(") +
                            col + QStringLiteral(", 0) <= ?"),
                        QVariantList{qlonglong(base::Val(claim)) + 1, ahora} + inhouse::FormasCodigo(codigo) +
                            QVariantList{gTalonario(), qlonglong(base::Val(claim))});
            if (n > 1) {
                // The book is stored twice, once in each alignment of its code: no retry can
                // choose between them.
                Mensaje = QStringLiteral("El talonario ") + QString::number(gTalonario()) +
                          QStringLiteral(" del comprobante ") + tcNum.trimmed() +
                          QStringLiteral(" está grabado dos veces en la tabla de comprobantes (con el código \"") +
                          inhouse::FormasCodigo(codigo)[0].toString() + QStringLiteral("\" y con \"") + inhouse::FormasCodigo(codigo)[1].toString() +
                          QStringLiteral("\"); deje uno solo para poder numerar");
                return false;
            }
            // No row matched, because the book has gone or has moved past this number. The claim
            // fails instead of storing a number that may belong to someone else.
            if (n != 1) {
                Mensaje = QStringLiteral("La numeración del comprobante ") + TC +
                          QStringLiteral(" cambió mientras se grababa; vuelva a intentarlo");
                return false;
            }
        }
        // A control row left for this number by an earlier attempt is stale: no stored voucher
        // uses it.
        ejecuta(QStringLiteral("DELETE FROM V_MV_CTROL_CPTE WHERE TC IN (?, ?) AND SUCURSAL = ? AND NUMERO = ? AND "
                               "LETRA = ?"),
                inhouse::FormasCodigo(codigo) + QVariantList{suc, claim, letra});
        // The same rule as in ActualizaNumeracionComprobante decides which types keep a control
        // row. The delete above has to come first, or an old row for this number would stand
        // beside the new one.
        if (e.sistema.compare(QLatin1String("Contable"), CI) == 0 || tcNum.trimmed().compare(QLatin1String("OC"), CI) == 0)
            ejecuta(QStringLiteral("INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA) VALUES (?,?,?,?)"),
                    {codigo, suc, claim, letra});
        // The caller's values are set last, once every statement has succeeded.
        Sucursal = suc;
        Numero = claim;
        Letra = letra;
        return true;
    } catch (const Abandono& a) {
        Mensaje = numeracionAbandonada(TC, a.motivo);
        return false;
    } catch (const YaInformado& y) {
        Mensaje = numeracionAbandonada(TC, y.Description());
        return false;
    } catch (const base::VbError& e) {
        // A letter no book can serve, a statement the database refused: the caller rolls back.
        Mensaje = e.Description();
        return false;
    }
}

// Chooses the letter from the two condition codes, read as numbers. An issuer other than 1 gives
// C. For issuer 1, customers up to 2 get A, and so does an empty or non-numeric code, which reads
// as 0; code 5 depends on the date and the rest get B.
QString LetraComprobante(const QString& CondIvaEmisor, const QString& CondIvaCliente) {
    if (base::Val(CondIvaEmisor.trimmed()) != 1) return QStringLiteral("C");
    const double cliente = base::Val(CondIvaCliente.trimmed());
    if (cliente <= 2) return QStringLiteral("A");
    if (cliente == 5)
        return ModGlobal::FechaServidor().date() >= QDate(2021, 7, 1) ? QStringLiteral("A") : QStringLiteral("B");
    return QStringLiteral("B");
}

// Tells whether the voucher has an accounting entry, optionally one on a given account. Asiento is
// written only when there is one, from the first row read, as in "03 - 000125" for month 3 and
// entry 125. Read errors are not caught here and pass to the caller.
bool ExisteAsientoComprobante(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                              QString& Asiento, const QString& Cuenta, bool SinBloqueo) {
    if (TC.trimmed().compare(QLatin1String("OC"), CI) == 0) return false;
    // Without locks the read does not wait for other transactions, but it may see rows that are
    // later undone. That suits a proposal rather than a final check.
    QString sql = SinBloqueo ? QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC IN (?, ?)")
                             : QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TC IN (?, ?)");
    sql += QStringLiteral(" AND SUCURSAL = ? AND NUMERO = ? AND LETRA = ?");
    QVariantList params = inhouse::FormasCodigo(TC) + QVariantList{Sucursal, Numero, Letra};
    if (!Cuenta.isEmpty()) {
        sql += QStringLiteral(" AND CUENTA = ?");
        params << Cuenta;
    }
    auto rs = abre(sql, params);
    const bool existe = HayFila(rs);
    if (existe)
        Asiento = relleno(numero(valor(rs, QStringLiteral("Mes_Operativo"))), 2) + QStringLiteral(" - ") +
                  relleno(numero(valor(rs, QStringLiteral("numero asiento"))), 6);
    cierra(rs);
    return existe;
}

// Finds the type's register in one table and confirms in a second that it exists. Four blanks mean
// that there is no mapping or no such register, while an empty text means that the operator gave
// up after an error, so callers can tell the two apart.
QString ObtieneTipoRegCont(const QString& TC) {
    const QString R = QStringLiteral("ObtieneTipoRegCont$");
    const QString vacio = QStringLiteral("    ");
    QString resultado = vacio;
    try {
        QVariant subdiario;
        bool mapeado = false;
        paso(R, [&] {
            auto rs = abre(QStringLiteral("SELECT * FROM MA_SUBDIARIOSCOMPROBANTES  with(nolock)  WHERE TC IN (?, ?)"),
                           inhouse::FormasCodigo(TC));
            mapeado = HayFila(rs);
            if (mapeado) subdiario = valor(rs, QStringLiteral("Subdiario"));
            cierra(rs);
        });
        if (!mapeado) return vacio;
        paso(R, [&] {
            auto rs = abre(QStringLiteral("SELECT * FROM MA_SUBDIARIOS  with(nolock)  WHERE CODIGO = ?"),
                           {subdiario.isNull() ? QVariant() : QVariant(util().ValorCampo(subdiario))});
            if (HayFila(rs)) resultado = util().ValorCampo(subdiario);
            cierra(rs);
        });
        return resultado;
    } catch (const Abandono&) {
        return QString();
    } catch (const YaInformado&) {
        return QString();
    }
}

// Gives the next entry number for a month, period and register type, or 0 when it could not be
// read. The result must be used in the same transaction, because outside one nothing keeps another
// posting from taking it.
qint32 ValidaTCRegistraciones(const QVariant& MesOperativo, const QVariant& Periodo, const QString& TipoReg,
                              QString* Motivo) {
    if (Motivo) Motivo->clear();
    // The number guards the entry's write: a refused read ends the caller's operation (its
    // transaction is undone) instead of proposing a number it could not check.
    auto lee = [](const QString& sql, const QVariantList& params) { return db().AbreRecordset(sql, params); };
    try {
        const qlonglong mes = qlonglong(base::Val(util().ValorCampo(MesOperativo).trimmed()));
        const qlonglong periodo = qlonglong(base::Val(util().ValorCampo(Periodo).trimmed()));
        const QString tipo = TipoReg.trimmed();
        QString condicion;
        // The order is month, register type, period, as in the conditions below. The same list
        // serves the reads of both tables, with the candidate added at the end for the second.
        QVariantList params{mes};
        if (!tipo.isEmpty()) {
            // Register types are codes: "1" and the stored "   1" name the same one.
            condicion = QStringLiteral(" AND LTRIM(TIPO_REG) = ? AND PERIODO = ?");
            params << tipo << periodo;
        } else {
            condicion = QStringLiteral(" AND (TIPO_REG = ? OR TIPO_REG = '') AND PERIODO = ?");
            params << (QString(QChar(0xFF)) + QStringLiteral("RS")) << periodo;
        }
        // Inside the transaction that writes the entry, the numbers read stay locked until it ends
        // (SQL Server: update and range locks; the embedded engine holds its write lock already), so
        // two postings cannot take the same number. Outside one, a read without locks proposes it.
        const bool enTransaccion = db().EnTransaccion();
        const QString pista = enTransaccion ? QStringLiteral(" WITH(UPDLOCK, HOLDLOCK)") : QStringLiteral(" WITH(NOLOCK)");
        auto maximo = [&](const QString& tabla) -> QVariant {
            QVariant m;
            auto rs = lee(QStringLiteral("SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM ") + tabla + pista +
                              QStringLiteral(" WHERE MES_OPERATIVO = ?") + condicion,
                          params);
            if (HayFila(rs)) m = valor(rs, QStringLiteral("NRO_ASIENTO"));
            cierra(rs);
            return m;
        };
        const QVariant m = maximo(QStringLiteral("@ADMIN_MV_ASIENTOS"));
        // Null means that the month has no entries under these conditions, and numbering starts at
        // 1.
        qint32 candidato = m.isNull() || !m.isValid() ? 1 : qint32(numero(m)) + 1;
        bool tomado = false;
        {
            auto rs = lee(QStringLiteral("SELECT [NUMERO ASIENTO] AS [NRO_ASIENTO] FROM @ADMIN_MV_ASIENTOSCCOSTO") + pista +
                              QStringLiteral(" WHERE MES_OPERATIVO = ?") + condicion +
                              QStringLiteral(" AND [NUMERO ASIENTO] = ?"),
                          params + QVariantList{candidato});
            tomado = HayFila(rs) && !valor(rs, QStringLiteral("NRO_ASIENTO")).isNull();
            cierra(rs);
        }
        // The second table can be ahead of the first. If the first ends at 40, the candidate is
        // 41; if the second already holds 41 and ends at 45, the result is 46. That lies above
        // both maximums, so no further check is needed.
        if (tomado) {
            const QVariant mc = maximo(QStringLiteral("@ADMIN_MV_ASIENTOSCCOSTO"));
            if (mc.isValid() && !mc.isNull()) candidato = qint32(numero(mc)) + 1;
        }
        return candidato;
    } catch (const base::VbError& e) {
        // A caller that takes the reason tells the operator itself, once; any other is answered here.
        if (Motivo) *Motivo = e.Description();
        else db().TratamientoErrores(e, {}, QStringLiteral("ValidaTCRegistraciones"));
        return 0;
    }
}

} // namespace vouchers
