#pragma once
// Brings an embedded database file up to date before the data-access class opens it (the program
// installs the schema's upgrade): true when the file may be opened, else false with the reason to
// tell the operator in `motivo` (the file is then left as it was and not opened). What was done that
// the operator is to know (the file upgraded, and where its copy is) comes in `aviso`, told once
// before the file is opened. None installed: a file is opened as it is.
#include <QString>
#include <functional>

namespace data {

using ActualizaEmbebida = std::function<bool(const QString& archivo, QString& motivo, QString& aviso)>;
void setActualizaEmbebida(ActualizaEmbebida actualiza);

} // namespace data
