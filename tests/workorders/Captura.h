#pragma once
// Pictures of the windows for a person to look at: written only when AGENDA_CAPTURAS names a folder.
#include <QDir>
#include <QWidget>

namespace ordenestest {
inline void Captura(QWidget* w, const QString& nombre) {
    const QString carpeta = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (carpeta.isEmpty()) return;
    QDir().mkpath(carpeta);
    w->grab().save(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png"));
}
} // namespace ordenestest
