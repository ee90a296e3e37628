/*
 * Turns SQL Server statements and scripts into Oracle text by search and replace, keeping no state
 * between calls. Traduce chains the single rewrites in a fixed order, because Estilo103 looks for
 * text that an earlier step wrote. DivideScript first normalises a script, then cuts it into steps
 * whose text is still SQL Server's. ConvierteSQLOracle is a separate, smaller path that checks the
 * company connection before it changes anything. Text that a rewrite cannot take apart raises a
 * VbError.
 */
#include "data/OracleDialect.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/DB_DllUtil.h"

namespace data::oracle {

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

QString reemplaza(const QString& s, const QString& a, const QString& b) {
    QString r = s;
    return r.replace(a, b, CI);
}

[[noreturn]] void textoMalFormado() {
    throw base::VbError(base::err::InvalidProcedureCall, QStringLiteral("Llamada a procedimiento o argumento no válidos"),
                        QStringLiteral("ORACLE_Dicc"));
}

} // namespace

// "SELECT TOP 10 * FROM T WHERE A=1 ORDER BY B" is split into head "SELECT ", count "10" and body;
// the ORDER BY is cut from the body and put back last, giving, blanks aside, "SELECT * FROM T
// WHERE A=1 AND ROWNUM <= 10 ORDER BY B". Without a WHERE the limit opens one.
QString TopARownum(const QString& valor) {
    if (!valor.contains(QLatin1String("top "), CI)) return valor;
    const qsizetype p = valor.indexOf(QLatin1String("top"), 0, CI);
    const QString head = valor.left(p);
    const QString rest = valor.mid(p + 3).trimmed();
    const qsizetype blanco = rest.indexOf(QLatin1Char(' '));
    // The count ends at the first blank, so a TOP with nothing after its number raises.
    if (blanco < 0) textoMalFormado();
    const QString cuenta = rest.left(blanco);
    QString body = rest.mid(blanco + 1);

    QString group, order;
    const qsizetype g = valor.indexOf(QLatin1String(" GROUP BY "), 0, CI);
    if (g >= 0) {
        // This tail runs to the end of the text and so carries a following ORDER BY with it; that
        // is why ORDER BY is looked up only when there is no GROUP BY.
        group = valor.mid(g);
    } else {
        const qsizetype o = valor.indexOf(QLatin1String("ORDER BY "), 0, CI);
        if (o >= 0) order = valor.mid(o);
    }
    const QString condicion = valor.contains(QLatin1String(" WHERE "), CI) ? QStringLiteral(" AND ROWNUM <= ") + cuenta
                                                                           : QStringLiteral(" WHERE ROWNUM <= ") + cuenta;
    if (!group.trimmed().isEmpty()) body = reemplaza(body, group.trimmed(), QStringLiteral(" "));
    if (!order.trimmed().isEmpty()) body = reemplaza(body, order.trimmed(), QStringLiteral(" "));
    return head + QLatin1Char(' ') + body + QLatin1Char(' ') + condicion + QLatin1Char(' ') + group + QLatin1Char(' ') +
           order;
}

QString LiteralesFecha(const QString& texto) {
    QString copia = texto;
    qsizetype pos = 0;
    for (;;) {
        // The scan walks the untouched texto while the replacements go into copia, so pos stays
        // valid although copia grows.
        const qsizetype abre = texto.indexOf(QLatin1Char('\''), pos);
        if (abre < 0) break;
        const qsizetype cierra = texto.indexOf(QLatin1Char('\''), abre + 1);
        if (cierra < 0) textoMalFormado();
        const QString contenido = texto.mid(abre + 1, cierra - abre - 1);
        if (!contenido.trimmed().isEmpty() && base::IsDate(contenido)) {
            const QString fecha = base::CDate(contenido).toString(QStringLiteral("dd/MM/yyyy"));
            // Replaces every equal literal in copia, not just the one at abre.
            copia = reemplaza(copia, QLatin1Char('\'') + contenido + QLatin1Char('\''),
                              QStringLiteral("TO_DATE('") + fecha + QStringLiteral("','DD/MM/YYYY')"));
        }
        pos = cierra + 1;
    }
    // A dd/MM/yyyy date that occurs twice is wrapped again on its second visit:
    // TO_DATE(TO_DATE('31/12/2026','DD/MM/YYYY'),'DD/MM/YYYY'). Each turn peels one layer, opening
    // and closing together, until a single TO_DATE is left.
    while (copia.contains(QLatin1String("TO_DATE(TO_DATE("), CI)) {
        copia = reemplaza(copia, QStringLiteral("TO_DATE(TO_DATE("), QStringLiteral("TO_DATE("));
        copia = reemplaza(copia, QStringLiteral("'DD/MM/YYYY'),'DD/MM/YYYY')"), QStringLiteral("'DD/MM/YYYY')"));
    }
    return copia;
}

QString Estilo103(const QString& texto) {
    QString r = texto;
    qsizetype desde = 0;
    for (;;) {
        const qsizetype p = r.indexOf(QLatin1String("103"), desde);
        if (p < 0) break;
        const qsizetype paren = r.lastIndexOf(QLatin1Char('('), p);
        // Only a 103 whose nearest "(" before it closes the eight characters "TO_CHAR(" is a
        // style: TO_CHAR(F,103) becomes TO_CHAR(F,'DD/MM/YYYY'), while a plain A=103 stays.
        if (paren >= 7 && r.mid(paren - 7, 8).toUpper() == QLatin1String("TO_CHAR("))
            r.replace(p, 3, QStringLiteral("'DD/MM/YYYY'"));
        desde = p + 3;
    }
    return r;
}

QString Traduce(const QString& valor) {
    if (util::cuentaPalabras(valor) < 2) {
        return valor.toUpper() == QLatin1String("LEN") ? QStringLiteral("LENGTH") : valor;
    }
    QString r = TopARownum(valor);
    // The leading blank keeps names that merely end in LEN, such as DATALEN(, from matching.
    for (const char* len : {" LEN(", " LEN (", " LEN  (", " LEN   (", " LEN    ("})
        r = reemplaza(r, QString::fromLatin1(len), QStringLiteral(" LENGTH("));
    r.replace(QLatin1Char('['), QLatin1Char('"'));
    r.replace(QLatin1Char(']'), QLatin1Char('"'));
    r = LiteralesFecha(r);
    r = reemplaza(r, QStringLiteral("Charindex"), QStringLiteral("InStr"));
    r = reemplaza(r, QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("));
    r = reemplaza(r, QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("));
    const qsizetype w = r.indexOf(QLatin1String("WHERE "), 0, CI);
    if (w >= 0) {
        // Only the text from the first WHERE on is touched: in "UPDATE T SET A='' WHERE B=''" the
        // first is an assignment and must stay, the second a comparison, which Oracle never finds
        // true because it treats '' as NULL.
        r = r.left(w) + reemplaza(r.mid(w), QStringLiteral("= ''"), QStringLiteral(" IS NULL "));
        const qsizetype w2 = r.indexOf(QLatin1String("WHERE "), 0, CI);
        r = r.left(w2) + reemplaza(r.mid(w2), QStringLiteral("=''"), QStringLiteral(" IS NULL "));
    }
    // Has to follow the CONVERT(NVARCHAR, rewrite above, which produces the TO_CHAR( it looks for.
    r = Estilo103(r);
    r = reemplaza(r, QStringLiteral("SUBSTRING("), QStringLiteral("SUBSTR("));
    r = reemplaza(r, QStringLiteral("ISNULL("), QStringLiteral("NVL("));
    return r;
}

QString DepurarSentencia(QString& sentencia) {
    // One occurrence anywhere empties the whole text, and the caller's own string is changed as
    // well as the result.
    if (sentencia.contains(QLatin1String("SET NOCOUNT"), CI) || sentencia.contains(QLatin1String("IF NOT EXIST"), CI))
        sentencia.clear();
    return sentencia;
}

namespace {

QString limpiaScript(const QString& texto) {
    QString t = texto;
    t = reemplaza(t, QStringLiteral("SET NOCOUNT ON"), QString());
    t = reemplaza(t, QStringLiteral("SET NOCOUNT OFF"), QString());
    t = reemplaza(t, QStringLiteral(" GO "), QStringLiteral(" "));
    // The GO separators are matched together with their line break, so this must come before
    // carriage returns turn into blanks.
    t = reemplaza(t, QStringLiteral("\r\nGO "), QStringLiteral(" "));
    t = reemplaza(t, QStringLiteral("\r\nGO "), QStringLiteral(" "));
    t = reemplaza(t, QStringLiteral("\r\nGO\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    // The long form goes first: replacing "BEGIN TRANS" earlier would leave "SET
    // TRANSACTIONACTION". The COMMIT and ROLLBACK pairs below depend on the same order.
    t = reemplaza(t, QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("SET TRANSACTION"));
    t = reemplaza(t, QStringLiteral("BEGIN TRANS"), QStringLiteral("SET TRANSACTION"));
    t = reemplaza(t, QStringLiteral("COMMIT TRANSACTION"), QStringLiteral("COMMIT"));
    t = reemplaza(t, QStringLiteral("COMMIT TRANS"), QStringLiteral("COMMIT"));
    t = reemplaza(t, QStringLiteral("ROLLBACK TRANSACTION"), QStringLiteral("ROLLBACK"));
    t = reemplaza(t, QStringLiteral("ROLLBACK TRANS"), QStringLiteral("ROLLBACK"));
    return t;
}

// The transaction words have no trailing blank, so they are also found at the very end of a
// script. SELECT is not listed, which keeps "INSERT INTO T SELECT ..." in one step.
const char* const kClaves[] = {"INSERT ",         "DELETE ", "UPDATE ",  "CREATE ",      "DROP ",    "ALTER ",
                               "SET TRANSACTION", "COMMIT",  "ROLLBACK", "IF NOT EXIST", "IF EXIST", "GRANT "};

// The first position at or after `desde` where any keyword occurs, -1 when none.
qsizetype primeraClave(const QString& t, qsizetype desde) {
    qsizetype mejor = -1;
    for (const char* k : kClaves) {
        const qsizetype p = t.indexOf(QLatin1String(k), desde, CI);
        if (p >= 0 && (mejor < 0 || p < mejor)) mejor = p;
    }
    return mejor;
}

} // namespace

std::vector<PasoScript> DivideScript(const QString& texto) {
    std::vector<PasoScript> pasos;
    QString t = limpiaScript(texto);
    for (;;) {
        const qsizetype inicio = primeraClave(t, 0);
        if (inicio < 0) break;
        // Starting one past inicio avoids finding the same keyword again. "BEGIN TRANS UPDATE T
        // SET A=1 COMMIT" yields Comenzar, Ejecutar with "UPDATE T SET A=1", and Confirmar.
        const qsizetype siguiente = primeraClave(t, inicio + 1);
        const QString sentencia = (siguiente < 0 ? t.mid(inicio) : t.mid(inicio, siguiente - inicio)).trimmed();
        t = siguiente < 0 ? QString() : t.mid(siguiente);
        PasoScript paso;
        // The comparison is with the whole trimmed piece; a transaction keyword followed by more
        // text remains an Ejecutar step.
        if (sentencia.compare(QLatin1String("SET TRANSACTION"), CI) == 0) paso.tipo = PasoScript::Comenzar;
        else if (sentencia.compare(QLatin1String("COMMIT"), CI) == 0) paso.tipo = PasoScript::Confirmar;
        else if (sentencia.compare(QLatin1String("ROLLBACK"), CI) == 0) paso.tipo = PasoScript::Deshacer;
        else paso.texto = sentencia;
        pasos.push_back(paso);
    }
    return pasos;
}

QString ConvierteSQLOracleTexto(const QString& texto) {
    if (util::cuentaPalabras(texto) < 2) return texto.toUpper() == QLatin1String("LEN") ? QStringLiteral("LENGTH") : texto;
    if (!texto.contains(QLatin1String("top "), CI)) return texto;
    const qsizetype p = texto.indexOf(QLatin1String("top"), 0, CI);
    const QString head = texto.left(p);
    const QString rest = texto.mid(p + 3);
    // The count is whatever lies between TOP and the first "*", so a TOP with a column list
    // raises.
    const qsizetype estrella = rest.indexOf(QLatin1Char('*'));
    if (estrella < 0) textoMalFormado();
    const QString cuenta = rest.left(estrella);
    const QString despues = rest.mid(estrella + 1);
    // The limit is appended as a new WHERE, so the text must not bring a WHERE, GROUP BY or ORDER
    // BY of its own.
    return head + QStringLiteral(" * ") + despues + QStringLiteral(" WHERE ROWNUM <= ") + cuenta;
}

} // namespace data::oracle

namespace ModGlobal {

QString ConvierteSQLOracle(const QString& Texto) {
    if (!data::gBaseDatos().gConnString.contains(QLatin1String("oracle"), Qt::CaseInsensitive)) return Texto;
    return data::oracle::ConvierteSQLOracleTexto(Texto);
}

} // namespace ModGlobal
