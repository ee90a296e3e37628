#pragma once
// LIKE patterns for texts the operator typed: the one escaping routine of the program.
#include <QString>

namespace ado {

// The text with the LIKE wildcards ("%", "_", "[") and the escape character itself preceded by
// "\", for a comparison written with ESCAPE '\'. Apostrophes are left alone: the result is meant
// to be bound as a value (or quoted afterwards).
QString EscapaComodines(const QString& texto);

} // namespace ado
