#pragma once
// The rows of the print work table AUX_MV_CPTE that a workstation key owns, as the print tests read
// them: one hash per row by upper-case column name, in insert order.
#include "data/DB_Dll.h"

#include <QHash>
#include <QList>
#include <QVariant>

namespace testsupport {

using FilaImpresion = QHash<QString, QVariant>;

inline QList<FilaImpresion> filasImpresion(const QString& usuario) {
    auto rs = data::gBaseDatos().gCnn->Execute(QStringLiteral("SELECT * FROM AUX_MV_CPTE WHERE USUARIO = ? ORDER BY ID"),
                                               {usuario});
    QList<FilaImpresion> r;
    for (; !rs->Eof(); rs->MoveNext()) {
        FilaImpresion f;
        for (int i = 0; i < rs->Fields().Count(); ++i)
            f.insert(rs->Fields().Item(i).Name().toUpper(), rs->Fields().Item(i).Value());
        r << f;
    }
    return r;
}

// A column of a row as text; "<NULL>" for Null.
inline QString textoFila(const FilaImpresion& f, const char* columna) {
    const QVariant v = f.value(QString::fromLatin1(columna).toUpper());
    if (!v.isValid() || v.isNull()) return QStringLiteral("<NULL>");
    return v.toString();
}

} // namespace testsupport
