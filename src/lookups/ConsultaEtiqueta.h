#pragma once
// The look-up list an entry field's Tag names (F5 and "Consultar" on the main window's pages):
// which table or statement is listed, which column comes back and whether it comes back trimmed.
// One table for every page, so that a field's look-up does not depend on the page it sits on.
#include <QString>
#include <optional>

namespace ModGlobal {

// Shows the list of the tag (matched without regard to case, surrounding blanks ignored) and
// answers the chosen key, "" when the list was closed without a choice. No answer when the tag
// names no list (a date, an order number, "FMTHORA", an unknown tag): the caller handles those.
// Errors of the list or the database rise (base::VbError).
std::optional<QString> ConsultaPorEtiqueta(const QString& tag);

} // namespace ModGlobal
