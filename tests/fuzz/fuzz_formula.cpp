// The report formula reader: parse as a layout formula and as a selection, evaluate, and compile a
// selection to SQL. Errors of the formula are expected; a crash is not.
#include "FuzzInput.h"
#include "base/VbError.h"
#include "platform/inhouse/report/Expression.h"

#include <QDateTime>

using namespace inhouse::report;

namespace {

class Valores : public EvalContext {
public:
    QVariant field(const QString& table, const QString& field) const override {
        const int h = static_cast<int>(qHash(table + field) % 4);
        switch (h) {
        case 0: return QStringLiteral("texto ") + field;
        case 1: return 42.5;
        case 2: return QDateTime(QDate(2024, 2, 29), QTime(13, 45));
        default: return nullValue();
        }
    }
    QVariant parameter(const QString& name) const override { return name; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString texto = fuzz::text(data, size);
    const Valores v;
    try {
        const NodePtr n = parseFormula(texto, Mode::Layout);
        (void)valueText(evaluate(n, v));
    } catch (const base::VbError&) {
    }
    try {
        const NodePtr n = parseSelection(texto);
        QVariantList params;
        (void)compileSelectionSql(
            n, [](const QString& t, const QString& f) { return t + QLatin1Char('.') + f; }, v, params);
        (void)isTrue(evaluate(n, v));
    } catch (const base::VbError&) {
    }
    (void)plainText(texto);
    return 0;
}
