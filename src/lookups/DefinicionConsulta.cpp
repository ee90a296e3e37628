// The record of the look-up definitions file, apart from the rest of the look-ups so that the
// file's reader can be exercised on its own.
#include "lookups/ModGlobalConsultas.h"

#include "base/Runtime.h"

namespace ModGlobal {

namespace {
QByteArray campoFijo(const QString& texto, int largo) {
    QByteArray b = base::ToWindows1252(texto).left(largo);
    b.append(QByteArray(largo - b.size(), ' '));
    return b;
}
} // namespace

QByteArray DefinicionConsulta::Registro() const {
    QByteArray r;
    r.reserve(kLargoDefinicionConsulta);
    r += campoFijo(NombreConsulta, 100);
    r += campoFijo(Tabla, 100);
    r += campoFijo(Campos, 500);
    r += campoFijo(Condicion, 500);
    r += "\r\n";
    return r;
}

DefinicionConsulta DefinicionConsulta::DeRegistro(const QByteArray& registro) {
    DefinicionConsulta d;
    d.NombreConsulta = base::FromWindows1252(registro.mid(0, 100));
    d.Tabla = base::FromWindows1252(registro.mid(100, 100));
    d.Campos = base::FromWindows1252(registro.mid(200, 500));
    d.Condicion = base::FromWindows1252(registro.mid(700, 500));
    return d;
}

QString DefinicionConsulta::Limpio(const QString& campo) {
    return QString(campo).remove(QChar(0)).remove(QChar(255)).trimmed();
}

} // namespace ModGlobal
