#pragma once
// The Oracle dialect: the program writes SQL Server SQL; on an Oracle connection each statement is
// translated on its way to the server by a fixed series of text rewrites (not a parser: they rely on
// the program's own way of writing SQL), and a script runs statement by statement with the
// transaction statements mapped to the connection's own transaction calls.
#include <QString>
#include <vector>

namespace data::oracle {

// The statement translation (ORACLE_Dicc without the connection test): a single name ("LEN")
// becomes its Oracle name; a statement gets TOP -> ROWNUM, LEN -> LENGTH, brackets -> double quotes,
// quoted dates -> TO_DATE, CHARINDEX -> INSTR, CONVERT -> TO_CHAR/TO_NUMBER, ='' -> IS NULL after
// WHERE, style 103 -> 'DD/MM/YYYY', SUBSTRING -> SUBSTR, ISNULL -> NVL.
QString Traduce(const QString& valor);
// The steps, for tests and for the smaller translation.
QString TopARownum(const QString& valor);
QString LiteralesFecha(const QString& texto);
QString Estilo103(const QString& texto);

// Empties statements that have no Oracle counterpart ("SET NOCOUNT", "IF NOT EXIST"); answers the
// result (the empty text or the statement unchanged).
QString DepurarSentencia(QString& sentencia);

// One step of a script.
struct PasoScript {
    enum Tipo { Comenzar, Confirmar, Deshacer, Ejecutar } tipo = Ejecutar;
    QString texto; // Ejecutar: the statement as cut from the script (not yet translated)
    bool operator==(const PasoScript& o) const { return tipo == o.tipo && texto == o.texto; }
};
// Cleans a SQL Server script and cuts it at its statement keywords. Text before the first keyword
// is dropped; a script without keywords gives no step.
std::vector<PasoScript> DivideScript(const QString& texto);

// The translation the access log uses: "LEN" alone, or "... top n * ..." -> ROWNUM.
QString ConvierteSQLOracleTexto(const QString& texto);

} // namespace data::oracle

namespace ModGlobal {
// ConvierteSQLOracleTexto when the company connection is an Oracle one, else the text unchanged.
QString ConvierteSQLOracle(const QString& Texto);
} // namespace ModGlobal
