#pragma once
// Reference data of a company database and of the statistics database: the settings, users,
// business units, cash boxes, deposits, states, task catalogue, numbering books, provinces and the
// other catalogues every area of the program reads, for a refrigeration and air-conditioning
// service company of Buenos Aires ("Frío Austral Servicios S.R.L.").
//
// Codes follow the suite's fixed forms: numeric codes right-aligned to four characters ("   1"),
// voucher types plain ("OT"). Users (SISTEMA "KV000LM"):
//   ADMIN   administrator, password "ADMIN", business unit "   1";
//   MGOMEZ  María Gómez, office, password "maria", business unit "   1";
//   JPEREZ  Juan Pérez, technician "   1", password "juan", business unit "   2";
//   TECNICOS a group (ESGRUPO 1).
// Passwords are stored in the suite's encoded form (UtilidadesComunes::CodificaClave).
//
// Confidential rows (hidden by the SS_ views): cash box "   9", deposit "   9", family "   9" and
// the account "1110900001" ("CAJA GERENCIA").
#include <QDate>
#include <QString>

struct sqlite3;

namespace schema {

// The company's fixed identity.
struct Company {
    static QString name(); // "Frío Austral Servicios S.R.L."
    static QString cuit(); // eleven digits
    static QString customerTitle(); // account-code prefix of customers "11201"
    static QString supplierTitle(); // prefix of suppliers "21101"
};

// The stored form of a login password.
QString PasswordStoredForm(const QString& plain);

// Writes the reference data (INSERT OR IGNORE: a second call changes nothing). The working-day
// calendar covers the years of `from` to `to`.
void SeedReferenceData(sqlite3* company, const QString& databaseName, const QDate& from = QDate(2024, 1, 1),
                       const QDate& to = QDate(2027, 12, 31));
void SeedStatisticsData(sqlite3* statistics);

// A customer or supplier account with its extra data (used by the test databases and the generator).
struct Account {
    QString code;
    QString name;
    QString kind; // "CL" or "PR"
    QString cuit; // eleven digits
    QString street;
    QString number;
    QString postalCode;
    QString locality;
    QString province; // TA_ESTADOS code
    QString phone;
    QString mail;
    QString contact;
    QString vatCondition = QStringLiteral("1");
    QString seller; // "   1"
    bool confidential = false;
};
void InsertAccount(sqlite3* company, const Account& a);

} // namespace schema
