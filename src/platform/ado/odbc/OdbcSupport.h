#pragma once
// Pieces of the ODBC backend that do not need a live connection: how driver diagnostics become the
// layer's error entries, how driver types become ADO type numbers, how secrets are kept out of
// texts, and how a batch is cut for drivers that take one statement per call.
#include "platform/ado/Ado.h"
#include <QString>
#include <QStringList>

namespace ado::odbc {

// Source names the layer reports, as the program's error dialogs and log show them.
inline const QString kSourceSqlServer = QStringLiteral("Microsoft OLE DB Provider for SQL Server");
inline const QString kSourceOdbc = QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers");

// One diagnostic record as the driver manager hands it over.
struct Diagnostic {
    QString sqlState;
    long native = 0;
    QString text;
};

// A lost link: SQL state class "08" (connection exception), the server's network error 11, or one
// of FreeTDS's link-failure numbers (isFreeTdsLinkFailure).
bool isLinkLost(const QString& sqlState, long native);
bool isFreeTdsLinkFailure(long native);
// The entry in the lost-link form (0x80004005, native 11), its state and description kept.
Error asLostLink(Error e);

// The layer's error entry for a diagnostic. A lost link always comes out as native 11 with number
// 0x80004005 so reconnection is the same code on every engine; a failure while connecting is
// 0x80004005 with the driver's own native number (a refused login is never a lost link); a missing object (native 208 or
// state 42S02) 0x80040E37; an integrity violation (class 23) 0x80040E2F; a query time-out 0x80040E31; anything else
// 0x80040E14. The description loses the driver-manager prefixes ("[FreeTDS][SQL Server]") and any password.
Error toAdoError(const Diagnostic& d, const QString& source, bool connecting, const QString& password = QString());

// The entry for an operation on a connection whose handle is closed or invalid: a lost link.
Error closedLinkError(const QString& source);

// Removes the value of every password key ("PWD=...", "Password = {...}") from a text, and the
// password itself when it is given and long enough not to mangle ordinary words.
QString stripSecrets(const QString& text, const QString& password = QString());

// Removes the leading "[vendor][component]" groups of a driver message; the first group's text is
// put into *vendor when asked for.
QString stripDriverPrefix(const QString& text, QString* vendor = nullptr);

// ADO type number for an ODBC SQL type, refined by the type's name where the driver reports a
// character type for a declared type the program tells apart (money, decimal, nvarchar...).
int adoTypeFor(int sqlType, const QString& typeName);

// Defined size the layer reports for a column: the declared length of texts and binaries, the
// storage size of numbers and dates.
long definedSizeFor(int adoType, qulonglong columnSize);

// Cuts a text into statements at top-level semicolons (never inside quotes, brackets or comments),
// for drivers that run one statement per call. Blank statements are dropped. A trigger body keeps
// its semicolons: such a text is answered whole.
QStringList splitOnSemicolons(const QString& sql);

// The connection string with the login given apart (UID/PWD) put in place of the string's own.
QString connectionStringWithLogin(const QString& odbcConnectionString, const QString& user, const QString& password);

// Whether a driver name (or library path) is FreeTDS's, whose braces differ from the standard's.
bool isFreeTdsDriver(const QString& driver);

// Value of a key of a "key=value;..." connection string (keys without regard to case or blanks).
QString connectionStringValue(const QString& connectionString, const QString& key);

// Whether the driver manager knows a driver by that name (odbcinst.ini), or the library exists when
// the name is a path.
bool odbcDriverInstalled(const QString& driver);

// Whether the target is an Oracle connection, and whether a driver is configured for it: the
// setting AGENDA_ODBC_DRIVER_ORACLE, a DSN, or a named driver that is really installed.
bool isOracleTarget(const ConnectionTarget& target);
bool oracleDriverConfigured(const ConnectionTarget& target);

// The message given when an Oracle connection has no driver.
QString oracleNotConfiguredMessage();

} // namespace ado::odbc
