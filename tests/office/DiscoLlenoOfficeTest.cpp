// The task file and the Excel workbook on a full disk and over a file without write permission:
// the answer is false with the reason, and the file that was there keeps every byte.
#include "platform/office/TaskExport.h"
#include "platform/office/XlsxExport.h"
#include "support/FallasArchivo.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as a marker text, so a vanished file differs from the old
// content and shows up as missing in the failure message.
QByteArray leido(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

// Gives both exporters one shape, path and error text in and success out, so that a single loop
// puts them through the same steps.
struct Escritor {
    const char* archivo;
    std::function<bool(const QString&, QString*)> escribe;
};

} // namespace

TEST(DiscoLlenoOffice, ElArchivoViejoQuedaEnteroYLaRespuestaEsFalsa) {
    QStandardItemModel modelo(0, 2);
    modelo.setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Cliente")});
    modelo.appendRow({new QStandardItem(QStringLiteral("0001")), new QStandardItem(QStringLiteral("Pérez"))});
    office::TaskItem tarea;
    tarea.key = QStringLiteral("OT00010000123A|0002");
    tarea.summary = QStringLiteral("Revisión del tablero");
    const Escritor escritores[] = {
        {"tareas.ics",
         [&](const QString& r, QString* e) {
             return office::WriteTasksFile(r, {tarea}, e, QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC));
         }},
        {"lista.xlsx",
         [&](const QString& r, QString* e) {
             const office::XlsxExportResult x = office::ExportToXlsx(modelo, r, {});
             *e = x.error;
             return x.ok;
         }},
    };
    for (const Escritor& w : escritores) {
        SCOPED_TRACE(w.archivo);
        testsupport::DiscoLleno disco;
        const QString ruta = disco.carpeta() + QLatin1Char('/') + QLatin1String(w.archivo);
        const QByteArray viejo(579, 'v');
        {
            // The inner scope destroys the `QFile`, which flushes and closes it, before the disk
            // is filled; the old bytes must already be stored by then.
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(viejo);
        }
        disco.llena();
        QString error;
        EXPECT_FALSE(w.escribe(ruta, &error));
        EXPECT_TRUE(testsupport::DiscoLleno::esDiscoLleno(error)) << error.toStdString();
        EXPECT_EQ(leido(ruta), viejo);
        // Space has to be back before the permission half, or a failure there could still come
        // from the full disk.
        disco.libera();

        ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::ReadOwner));
        {
            // A privileged account such as root ignores the permission bits, so the guard covers
            // just this write and ends before the permissions are restored.
            testsupport::SinPrivilegioDeArchivos sinPrivilegio;
            // Emptied so that the text checked below can only come from this second attempt.
            error.clear();
            EXPECT_FALSE(w.escribe(ruta, &error));
        }
        EXPECT_TRUE(error.contains(QStringLiteral("no hay permiso para escribirlo"))) << error.toStdString();
        EXPECT_EQ(leido(ruta), viejo);
        ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // With space and permission back, the same call must succeed, which ties the two refusals
        // to the conditions set up above.
        EXPECT_TRUE(w.escribe(ruta, &error)) << error.toStdString();
        EXPECT_NE(leido(ruta), viejo);
        // After two failed writes and a good one, no file with ".tmp" in its name may remain,
        // hidden ones included.
        EXPECT_EQ(QDir(disco.carpeta()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
    }
}
