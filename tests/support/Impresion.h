#pragma once
// What the print tests share: the report-print component set up as the program sets it up, and the
// rows of the print work table AUX_MV_CPTE that a workstation key owns.
#include "data/DB_Dll.h"
#include "platform/inhouse/report/ImpresionReportes.h"

#include <QHash>
#include <QList>
#include <QVariant>

namespace testsupport {

// The report-print component on the company connection, with the shipped layouts.
inline void preparaImpresion() {
    auto& c = inhouse::impresionReportes();
    c.reset();
    c.setConexion(data::gBaseDatos().Conexion());
    c.setPathSistema(QStringLiteral(AGENDA_SOURCE_DIR "/reports"));
}

// One hash per row by upper-case column name, in insert order.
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
