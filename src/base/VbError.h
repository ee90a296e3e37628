#pragma once
// The run-time error every procedure's handler receives: number, description and source.
#include <QString>
#include <stdexcept>

namespace base {

class VbError : public std::runtime_error {
public:
    VbError(long number, const QString& description, const QString& source = QString())
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description), m_source(source) {}

    long Number() const { return m_number; }
    const QString& Description() const { return m_description; }
    const QString& Source() const { return m_source; }

private:
    long m_number;
    QString m_description;
    QString m_source;
};

// The one table of run-time error numbers the behaviour tests for: the language's own and the
// data-access layer's (ado::errnum names this same table).
namespace err {
constexpr long TypeMismatch = 13;
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long SubscriptOutOfRange = 9;
constexpr long FileNotFound = 53;
constexpr long PathNotFound = 76;
constexpr long ObjectRequired = 424;
// Data access.
constexpr long Unspecified = static_cast<long>(static_cast<int>(0x80004005)); // provider error; also: link lost
constexpr long StatementError = static_cast<long>(static_cast<int>(0x80040E14));
constexpr long MissingObject = static_cast<long>(static_cast<int>(0x80040E37));
constexpr long IntegrityViolation = static_cast<long>(static_cast<int>(0x80040E2F));
constexpr long RowNotFound = static_cast<long>(static_cast<int>(0x80040E38)); // the row to update or delete is gone
constexpr long ConversionError = 3421;
constexpr long ObjectClosed = 3704; // operation not allowed when the object is closed
constexpr long ObjectOpen = 3705; // operation not allowed when the object is open
constexpr long ConnectionUnusable = 3709;
constexpr long OperationNotAllowed = 3219;
constexpr long EofOrBof = 3021; // either BOF or EOF is true, or the current record was deleted
constexpr long ItemNotFound = 3265; // item cannot be found in the collection
constexpr long ProviderWarning = 265929; // 0x40EC9
} // namespace err

} // namespace base
