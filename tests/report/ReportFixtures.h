#pragma once
// Small print-data fixtures: the rows a work order's print leaves in the work tables.
#include "platform/inhouse/report/DataSource.h"
#include "platform/inhouse/report/ReportDocument.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace reporttest {

inline QString reportsDir() { return QStringLiteral(AGENDA_SOURCE_DIR "/reports"); }

// Each test process writes into a folder of its own: CTest runs a test under both locales at the
// same time, and a file one run removes must not be the one the other is reading.
inline QString outDir() {
    const QString d = QStringLiteral(AGENDA_BINARY_DIR "/report-test-output/%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(d);
    return d;
}

inline QVariant N() { return QVariant::fromValue(nullptr); }

inline const QString kStation = QStringLiteral("PC-TALLER|marta");
inline const QString kOrder = QStringLiteral("000100000123X");

// One work order with a section title, two task lines (one with a rich-text description row),
// an article line with lots and an other-concept line, under the workstation kStation; plus a
// second workstation's rows of the same order, which a correct selection never shows.
inline inhouse::report::MemoryDataProvider workOrderData() {
    using inhouse::report::RowSource;
    inhouse::report::MemoryDataProvider data;
    RowSource header({"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "FECHA", "CUENTA", "NOMBRE", "DOMICILIO", "LOCALIDAD",
                      "TELEFONO", "SOLICITANTE", "MATRICULA", "MODELO", "SERIE", "IDTECNICO", "FECHAESTFIN", "COMENTARIOS",
                      "IMPORTE", "ALICIVA"});
    header.addRow({QStringLiteral("OT"), kOrder, 0, QDateTime(QDate(2025, 3, 14), QTime(9, 30)), QStringLiteral("C0042"),
                   QStringLiteral("Transportes D'Angelo S.R.L."), QStringLiteral("Av. San Martín 1234"),
                   QStringLiteral("Rosario"), QStringLiteral("0341-4567890"), QStringLiteral("Jorge Pérez"),
                   QStringLiteral("AB123CD"), QStringLiteral("Iveco Daily 70C"), QStringLiteral("ZCFC70A"),
                   QStringLiteral("  12"), QDateTime(QDate(2025, 3, 18), QTime(0, 0)),
                   QStringLiteral("Service de 60.000 km y ruido en tren delantero"), 96195.5, 21});
    data.setTable(QStringLiteral("V_MV_CPTE"), header);

    RowSource lines({"ID",         "USUARIO",     "TC",          "IDCOMPROBANTE",   "IDCOMPLEMENTO", "TIPO",     "SECCION",
                     "ENCABEZADO", "PIEDEPAGINA", "FORMADEPAGO", "IMPORTEENLETRAS", "COLUMNA1",      "COLUMNA2", "COLUMNA3",
                     "COLUMNA4",   "COLUMNA5",    "COLUMNA6",    "COLUMNA7",        "COLUMNA8",      "COLUMNA9"});
    const QString letters = QStringLiteral(" NOVENTA Y SEIS MIL CIENTO NOVENTA Y CINCO CON 50/100");
    const QString pay = QStringLiteral("Contado");
    const QString note = QStringLiteral("Cliente espera el vehículo");
    int id = 0;
    auto add = [&](const QString& station, const QString& tipo, const QString& seccion, const QVariant& pie,
                   const QStringList& c) {
        std::vector<QVariant> row = {++id,
                                     station,
                                     QStringLiteral("OT  "),
                                     kOrder,
                                     QStringLiteral("0"),
                                     tipo,
                                     seccion.isNull() ? N() : QVariant(seccion),
                                     note,
                                     pie,
                                     pay,
                                     letters};
        for (int i = 0; i < 9; ++i) row.push_back(i < c.size() ? QVariant(c[i]) : N());
        lines.addRow(row);
    };
    add(kStation, QString(""), QString(), N(), {});
    add(kStation, QStringLiteral("M"), QStringLiteral("Servicios realizados"), N(), {});
    add(kStation, QStringLiteral("TA"), QString(), N(),
        {QStringLiteral("SRV1"), QStringLiteral("Cambio de aceite y filtros"), QStringLiteral(" "), QStringLiteral("01:30"),
         QStringLiteral("18000,00"), QStringLiteral("27000,00"), QStringLiteral("14876,03")});
    add(kStation, QStringLiteral("TA"), QString(), N(),
        {QStringLiteral("SRV2"), QStringLiteral("Alineación y balanceo"), QStringLiteral(" "), QStringLiteral("00:45"),
         QStringLiteral("18000,00"), QStringLiteral("13500,00"), QStringLiteral("14876,03")});
    add(kStation, QStringLiteral("TA"), QString(), N(),
        {QStringLiteral("SRV2"), QStringLiteral("{\\rtf1\\ansi Se verific\\'f3 el tren delantero\\par sin juego"),
         QString(""), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    add(kStation, QStringLiteral("M"), QStringLiteral("Repuestos"), N(), {});
    add(kStation, QStringLiteral("IN"), QString(), N(),
        {QStringLiteral("FIL-0031"), QStringLiteral("Filtro de aceite"), QStringLiteral("UN"), QStringLiteral("2"),
         QStringLiteral("12500,00"), QStringLiteral("25000,00"), QStringLiteral("20661,16"), QStringLiteral("L-2291"),
         QString("")});
    add(kStation, QStringLiteral("M"), QStringLiteral("Otros conceptos"), N(), {});
    add(kStation, QStringLiteral("OC"), QString(), N(),
        {QString(""), QStringLiteral("Traslado del vehículo"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
         QStringLiteral("30695,50"), QStringLiteral("25368,18"), QStringLiteral("0")});
    add(kStation, QString(""), QString(), QStringLiteral("Garantía de 90 días sobre la mano de obra"), {});
    // Another workstation printed the same order a moment ago.
    add(QStringLiteral("PC-CAJA|ana"), QStringLiteral("TA"), QString(), N(),
        {QStringLiteral("XXX"), QStringLiteral("Fila de otra estación"), QStringLiteral(" "), QStringLiteral("09:00"),
         QStringLiteral("1,00"), QStringLiteral("9,00"), QStringLiteral("9,00")});
    data.setTable(QStringLiteral("AUX_MV_CPTE"), lines);
    data.setTable(QStringLiteral("AUX_MV_CPTEQR"), RowSource({"TC", "IDCOMPROBANTE", "LOGO_EMPRESA"}));
    return data;
}

// The selection the voucher printing writes for this order and workstation.
inline QString workOrderSelection(const QString& station = kStation) {
    return QStringLiteral(" {V_MV_CPTE.TC} = 'OT  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '%1' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 "
                          "AND {Aux_MV_CPte.USUARIO} = '%2'")
        .arg(kOrder, station);
}

inline QStringList companyFormulas() {
    return {QStringLiteral("NombreEmpresa = 'Taller Mecánico del Litoral S.A.'"),
            QStringLiteral("Direccion = 'Bv. Oroño 850'"),
            QStringLiteral("Localidad= 'Rosario'"),
            QStringLiteral("CodigoPostal= 'S2000'"),
            QStringLiteral("Telefono= 'Telefono:0341-4400000'"),
            QStringLiteral("Condicion IVA= 'IVA:Responsable Inscripto'"),
            QStringLiteral("CUIT= 'CUIT:30-71234567-9'"),
            QString()};
}

// Every text of a report, page by page, top to bottom.
inline QStringList allTexts(const inhouse::report::ReportDocument& doc) {
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p) out << doc.pageTexts(p);
    return out;
}

// Runs a command and answers its standard output ("" when it cannot run).
inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pdfText(const QString& pdf) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

inline int pdfPages(const QString& pdf) {
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// The first page's size in points, as pdfinfo reads it ("595 x 842").
inline QString pdfPageSize(const QString& pdf) {
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:"))) return line.mid(10).trimmed().section(QLatin1String(" pts"), 0, 0);
    return QString();
}

} // namespace reporttest
