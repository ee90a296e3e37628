#include "platform/ado/Procedures.h"
#include <QHash>
#include <mutex>

namespace ado {

namespace {
struct Registry {
    std::mutex m;
    QHash<QString, ProcedureHandler> map;
};
Registry& registry() {
    static Registry r;
    return r;
}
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

ProcedureHandler findProcedure(const QString& name) {
    std::lock_guard<std::mutex> l(registry().m);
    return registry().map.value(key(name));
}

} // namespace ado
