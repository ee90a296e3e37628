#pragma once
// What the news records' load and save and the news list's reading share: the connection and the
// readings of a stored value as the list and the editor show it.
#include "base/Variant.h"
#include "calendar/Rt_Agenda.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cmath>

namespace news::lectura {

inline data::DB_Dll& db() { return data::gBaseDatos(); }
inline QString texto(const QVariant& v) { return base::IsNullOrEmpty(v) ? QString() : v.toString(); }

inline QString numeroTexto(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString().trimmed();
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return inhouse::gUtil().ValorCampo(v).trimmed();
}

inline QDateTime fechaHora(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QDateTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString t = v.toString().trimmed();
    QDateTime d = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid()) d = QDateTime::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = Rt_Agenda::FechaHoraAgenda(t);
    return d;
}

} // namespace news::lectura
