#pragma once
// A small scanner over SQL text in the SQL Server dialect that tells code from quoted text: it walks
// the identifier words of the code (outside '...' literals and comments; the inside of a bracketed
// or double-quoted name counts as one word, since both name tables and columns on the server with
// quoted identifiers on and on the embedded engine) so rewrites touch whole names only, never data.
#include <QString>
#include <functional>

namespace data::sqltexto {

// Word characters: letters, digits, "_", "@", "#", "$" (a word starts with a letter, "_", "@" or "#").
bool esCaracterPalabra(QChar c);
// Calls visita for each word of the code.
void RecorrePalabras(const QString& sql, const std::function<void(const QString&)>& visita);
// Rebuilds the text with each word of the code replaced by what reemplazo answers for it.
QString ReemplazaPalabras(const QString& sql, const std::function<QString(const QString&)>& reemplazo);

} // namespace data::sqltexto

namespace data::sqltexto {
// Whether the code carries the "@Admin_" marker (any case) in front of a name.
bool TieneMarcaAdmin(const QString& sql);
// The text with every "@Admin_" marker of the code removed (quoted values are left as they are).
QString QuitaMarcasAdmin(const QString& sql);

// The runs of letters that decide how a statement is sent, found anywhere in the text (quoted or
// not) and in any case, exactly as QString::contains(..., Qt::CaseInsensitive) finds them, but in
// one pass over the text: a batch of thousands of statements is read once, not once per word.
struct PalabrasDeEnvio {
    bool create = false; // "CREATE"
    bool drop = false; // "DROP"
    bool del = false; // "DELETE"
    bool trans = false; // "TRANS" (BEGIN/COMMIT/ROLLBACK TRANSACTION)
    bool admin = false; // "@ADMIN_": the text may carry an administrator's mark (TieneMarcaAdmin decides)
};
PalabrasDeEnvio BuscaPalabrasDeEnvio(QStringView sql);
} // namespace data::sqltexto

namespace data::sqltexto {
// Checks an extra condition read from a file (a WHERE condition without "WHERE") before it joins a
// statement: it must read as one boolean expression of the server's language and nothing else
// (comparisons, LIKE, BETWEEN, IN, IS NULL, EXISTS, sub-queries, AND/OR/NOT over columns,
// literals, functions, CASE, CAST, CONVERT and their TRY_ forms, a value's COLLATE). Whatever would follow the expression is refused (a second
// statement, a clause, a set operator), as are a reserved word where a name goes, a comment, the
// statement separator, the "@Admin_" marker, unbalanced parentheses, an unclosed quote or name and
// a backquote, and an Access date that names no day. Sub-queries are read too, and reach the row-security rewrite with the rest of the
// statement. Answers why it is refused, in Spanish, or an empty text when it is a condition.
// The caller places it in parentheses, so that its ANDs and ORs stay its own.
QString MotivoCondicionInvalida(const QString& condicion);
// Checks a column list read from a file (names separated by commas) before it becomes a select
// list: each item is "*", a column, a qualified column ("T.COL", "T.*") or one of those with an
// alias ("COL AS NOMBRE", "COL NOMBRE"), read by the same rules. Answers why not, or an empty text.
QString MotivoColumnasInvalidas(const QString& lista);
} // namespace data::sqltexto
