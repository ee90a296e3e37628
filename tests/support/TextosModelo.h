#pragma once
// What a list shows: every row's cell texts joined by "|", first row to last, to compare what a
// page shows with what a refresh of it shows.
#include <QAbstractItemModel>
#include <QStringList>

namespace testsupport {

inline QStringList TextosDeModelo(const QAbstractItemModel& m) {
    QStringList r;
    for (int f = 0; f < m.rowCount(); ++f) {
        QStringList celdas;
        for (int c = 0; c < m.columnCount(); ++c) celdas << m.index(f, c).data().toString();
        r << celdas.join(QLatin1Char('|'));
    }
    return r;
}

} // namespace testsupport
