/*
 * Holds the one installed dialogs object and the default title, and rewrites classic file filters
 * for Qt. The holder starts with a scripted object and is never left null, so dialogs() can
 * dereference it unchecked.
 */
#include "base/Dialogs.h"
#include "base/ScriptedDialogs.h"
#include <QStringList>

namespace base {

namespace {
std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> d = std::make_unique<ScriptedDialogs>();
    return d;
}
QString& title() {
    static QString t = QStringLiteral("Agenda");
    return t;
}
} // namespace

Dialogs& dialogs() { return *current(); }

std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> d) {
    std::unique_ptr<Dialogs> old = std::move(current());
    // Null puts a fresh scripted object back. References taken earlier from dialogs() live only
    // while the caller keeps the returned pointer.
    current() = d ? std::move(d) : std::make_unique<ScriptedDialogs>();
    return old;
}

QString appTitle() { return title(); }
void setAppTitle(const QString& t) { title() = t; }

QString QtFilterFromClassic(const QString& classic) {
    const QStringList parts = classic.split(QLatin1Char('|'));
    QStringList out;
    // Parts go in pairs; a last description without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QString pats = parts[i + 1].trimmed();
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Avoid repeating the pattern when the description already shows it.
        if (desc.contains(QLatin1Char('('))) desc = desc.left(desc.indexOf(QLatin1Char('('))).trimmed();
        out << QStringLiteral("%1 (%2)").arg(desc, pats);
    }
    // Text with no bar forms no pair and passes through trimmed.
    if (out.isEmpty() && !classic.trimmed().isEmpty()) out << classic.trimmed();
    return out.join(QStringLiteral(";;"));
}

} // namespace base
