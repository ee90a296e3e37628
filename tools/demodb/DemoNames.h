#pragma once
// Spanish names, streets and Argentine localities the demo data draws from.
#include <QList>
#include <QString>

namespace demodb {

struct Locality {
    const char* name;
    const char* postalCode; // CPA
    const char* province; // TA_ESTADOS code
    const char* phoneArea;
};

const QList<const char*>& firstNames();
const QList<const char*>& surnames();
const QList<const char*>& streets();
const QList<Locality>& localities();
// Business name patterns: "%1" is a surname or a street, "%2" a number.
const QList<const char*>& businessPatterns();
const QList<const char*>& supplierNames();
const QList<const char*>& unitModels();
const QList<const char*>& faultNotes();

} // namespace demodb
