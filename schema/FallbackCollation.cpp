// Until the data layer's engine extensions are available to this library, a raw handle gets the
// SQLCI collation from here: case-insensitive, blind to trailing blanks.
#if !__has_include("platform/ado/sqlite/Extensions.h")
#include <QString>
#include <sqlite3.h>

namespace schema {

namespace {
int compareSqlci(void*, int la, const void* a, int lb, const void* b)
{
    auto trimmed = [](const char* p, int n) {
        while (n > 0 && p[n - 1] == ' ')
            --n;
        return QString::fromUtf8(p, n);
    };
    return QString::compare(trimmed(static_cast<const char*>(a), la), trimmed(static_cast<const char*>(b), lb),
                            Qt::CaseInsensitive);
}
} // namespace

void installFallbackCollation(sqlite3* db)
{
    sqlite3_create_collation(db, "SQLCI", SQLITE_UTF8, nullptr, compareSqlci);
}

} // namespace schema
#endif
