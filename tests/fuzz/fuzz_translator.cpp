// The SQL Server dialect translator for the embedded engine, on any text.
#include "FuzzInput.h"
#include "platform/ado/sqlite/Translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString sql = fuzz::text(data, size);
    const auto program = ado::sqlite::translate(sql, false);
    if (program) (void)ado::sqlite::describe(*program);
    return 0;
}
