#pragma once
// A small scanner over SQL text in the SQL Server dialect that tells code from quoted text: it walks
// the identifier words of the code (outside '...' and "..." literals and comments; the inside of a
// bracketed name counts as one word) so rewrites touch whole names only, never data.
#include <QString>
#include <functional>

namespace data::sqltexto {

// Word characters: letters, digits, "_", "@", "#", "$".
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
} // namespace data::sqltexto
