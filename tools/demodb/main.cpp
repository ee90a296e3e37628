// agenda-demodb: creates the demo company database and the statistics database.
//   agenda-demodb --out DIR [--name DEMO] [--tasks N] [--seed S] [--fecha dd/mm/aaaa] [--force]
#include "tools/demodb/DemoGenerator.h"

#include "base/Memoria.h"
#include "base/VbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <sqlite3.h>

namespace {

void usage(QTextStream& out) {
    out << "Uso: agenda-demodb --out CARPETA [--name NOMBRE] [--tasks N] [--seed S] [--fecha dd/mm/aaaa] [--force]\n"
           "Crea CARPETA/NOMBRE.db (base de la empresa de demostración) y CARPETA/QZ_ESTADISTICAS.db.\n"
           "  --name   nombre de la base (por omisión DEMO)\n"
           "  --tasks  cantidad de tareas (por omisión 400)\n"
           "  --seed   semilla: la misma semilla y fecha dan los mismos datos (por omisión 20260305)\n"
           "  --fecha  fecha de referencia de los datos (por omisión, hoy)\n"
           "  --force  reemplaza las bases existentes\n";
}

} // namespace

int main(int argc, char** argv) {
    // Before the engine starts: nothing here reads its memory statistics, and keeping them takes
    // a global lock on every allocation of a load that makes hundreds of millions.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // Memory freed (the engine's sort buffers of each index, the lists of one area) stays with
    // the process for the next use instead of going back to the system and being faulted in
    // afresh, which costs far more than the work done in it on a virtual machine.
    base::ConservaMemoriaLiberada(1L << 30);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    demodb::Options o;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                // Qt::endl flushes: exit() leaves without running the stream's destructor.
                err << "Falta el valor de " << a << Qt::endl;
                std::exit(2);
            }
            return args.at(++i);
        };
        bool ok = true;
        if (a == QLatin1String("--out")) {
            o.outDir = value();
        } else if (a == QLatin1String("--name")) {
            o.name = value();
        } else if (a == QLatin1String("--tasks")) {
            o.tasks = value().toInt(&ok);
        } else if (a == QLatin1String("--seed")) {
            o.seed = value().toUInt(&ok);
        } else if (a == QLatin1String("--fecha")) {
            o.today = QDate::fromString(value(), QStringLiteral("dd/MM/yyyy"));
            ok = o.today.isValid();
        } else if (a == QLatin1String("--force")) {
            o.force = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage(out);
            return 0;
        } else {
            err << "Opción desconocida: " << a << "\n";
            usage(err);
            return 2;
        }
        if (!ok) {
            err << "Valor no válido para " << a << ": " << args.at(i) << "\n";
            return 2;
        }
    }
    if (o.outDir.isEmpty()) {
        usage(err);
        return 2;
    }
    try {
        QElapsedTimer t;
        t.start();
        const demodb::Result r = demodb::Generate(o);
        out << "Base de la empresa: " << r.companyFile << "\n"
            << "Base de estadísticas: " << r.statisticsFile << "\n"
            << r.customers << " clientes, " << r.orders << " órdenes de trabajo, " << r.tasks << " tareas, " << r.workedHours
            << " partes de horas, " << r.invoices << " facturas, " << r.cheques << " cheques, " << r.news << " novedades, "
            << r.events << " eventos de agenda (" << t.elapsed() << " ms)\n";
    } catch (const base::VbError& e) {
        err << e.Description() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "No se pudo generar la base de demostración: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
