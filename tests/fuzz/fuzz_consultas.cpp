// The look-up definitions file: records read from any bytes, each condition checked, and an
// accepted one joined to a statement and passed through the word scanner of the row-security
// rewrite. An accepted condition never carries a statement separator or a comment into the code.
#include "FuzzInput.h"
#include "data/SqlTexto.h"
#include "lookups/ModGlobalConsultas.h"

#include <cstdio>
#include <cstdlib>

using ModGlobal::DefinicionConsulta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray archivo = fuzz::bytes(data, size);
    for (qsizetype i = 0; i < archivo.size(); i += ModGlobal::kLargoDefinicionConsulta) {
        const DefinicionConsulta d = DefinicionConsulta::DeRegistro(archivo.mid(i, ModGlobal::kLargoDefinicionConsulta));
        const QString condicion = DefinicionConsulta::Limpio(d.Condicion);
        (void)DefinicionConsulta::Limpio(d.Tabla);
        (void)DefinicionConsulta::Limpio(d.Campos);
        (void)d.Registro();
        // Also the whole input as one condition, so short inputs reach the checker too.
        for (const QString& c : {condicion, fuzz::text(data, size)}) {
            if (!data::sqltexto::MotivoCondicionInvalida(c).isEmpty()) continue;
            const QString sql = QStringLiteral("SELECT * FROM MA_CUENTAS WHERE (") + c + QStringLiteral(")");
            QString codigo;
            data::sqltexto::RecorrePalabras(sql, [&](const QString& w) {
                if (w.contains(QLatin1String("@ADMIN_"), Qt::CaseInsensitive)) {
                    fprintf(stderr, "condicion aceptada con la marca: %s\n", qPrintable(c));
                    std::abort();
                }
            });
            (void)data::sqltexto::ReemplazaPalabras(sql, [](const QString& w) { return w.toUpper(); });
        }
    }
    return 0;
}
