/*
 * Keeps two process-wide tables, one of procedure handlers and one of functions, both keyed by the
 * same normalised name. One mutex guards both, and lookups hand out copies, so a handler found
 * here can run after the lock is released. Finding an argument for a handler touches neither table
 * and takes no lock.
 */
#include "platform/ado/Procedures.h"
#include <QHash>
#include <mutex>

namespace ado {

namespace {
struct Registry {
    std::mutex m;
    QHash<QString, ProcedureHandler> map;
    QHash<QString, FunctionDef> functions;
};
Registry& registry() {
    static Registry r;
    return r;
}
// Only the part after the last dot counts, so "dbo.[fn_x]" and "FN_X" both give "FN_X".
QString key(const QString& name) {
    QString k = name.trimmed();
    const qsizetype dot = k.lastIndexOf(u'.');
    if (dot >= 0) k = k.mid(dot + 1);
    k.remove(u'[');
    k.remove(u']');
    return k.toUpper();
}
} // namespace

QVariant ProcedureContext::argument(const QVariantList& args, const QString& name, int position) const {
    const QStringList& names = argumentNames();
    QString wanted = name.startsWith(u'@') ? name : u'@' + name;
    for (int i = 0; i < names.size() && i < args.size(); ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0) return args[i];
    // A position counts only where the argument there came without a name: with @B alone given,
    // asking for A at 0 answers an empty QVariant, not B's value.
    if (position >= 0 && position < args.size() && (position >= names.size() || names[position].isEmpty()))
        return args[position];
    return QVariant();
}

void registerProcedure(const QString& name, ProcedureHandler handler) {
    std::lock_guard<std::mutex> l(registry().m);
    registry().map.insert(key(name), std::move(handler));
}

void unregisterProcedure(const QString& name) {
    std::lock_guard<std::mutex> l(registry().m);
    registry().map.remove(key(name));
}

// An unknown name gives an empty std::function, which throws when called, so test it first.
ProcedureHandler findProcedure(const QString& name) {
    std::lock_guard<std::mutex> l(registry().m);
    return registry().map.value(key(name));
}

void registerFunction(const QString& name, int argCount, FunctionHandler handler, bool returnsDate) {
    FunctionDef f;
    f.name = key(name);
    f.argCount = argCount;
    f.returnsDate = returnsDate;
    f.handler = std::move(handler);
    std::lock_guard<std::mutex> l(registry().m);
    registry().functions.insert(f.name, std::move(f));
}

std::vector<FunctionDef> registeredFunctions() {
    std::lock_guard<std::mutex> l(registry().m);
    std::vector<FunctionDef> out;
    for (const FunctionDef& f : std::as_const(registry().functions)) out.push_back(f);
    return out;
}

bool functionReturnsDate(const QString& name) {
    std::lock_guard<std::mutex> l(registry().m);
    auto it = registry().functions.constFind(key(name));
    return it != registry().functions.constEnd() && it->returnsDate;
}

} // namespace ado
