#pragma once
// The report-print component `ImpresionReportes`: one instance for the whole program, through
// which voucher printing, accounting entries, account statements and mail attachments print their
// reports to the screen, a printer or a file. And the report control `ReportControl` the main
// window's report runner drives.
//
// A print run, as the callers make it: CargaFormulas (formulas for every report of the run), the
// destination (DestinoImpresion = DestinoPantalla / DestinoImpresora / DestinoArchivo /
// DestinoEMail), the printer (ImpresoraNombre...) or the output file (AsignaOpcion
// "PrintFileName" / "PrintFileType"), ImprimeReporte once per copy, FinImpresion.
//
// The component reads the report rows through the program's open connection (setConexion); it
// never takes a connection text, so no password travels with a print.
#include "platform/inhouse/report/DataSource.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ReportEngine.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace inhouse {

class ImpresionReportes {
public:
    ImpresionReportes();

    // Destination codes.
    int DestinoPantalla() const { return 0; }
    int DestinoImpresora() const { return 1; }
    int DestinoArchivo() const { return 2; }
    int DestinoEMail() const { return 3; }
    int DestinoImpresion() const { return m_destino; }
    void setDestinoImpresion(int destino) { m_destino = destino; }

    // The report folder (the program folder, set at start-up).
    QString pPathSistema() const { return m_path; }
    void setPathSistema(const QString& path) { m_path = path; }

    // Where the rows come from: the program's open connection (or, for tests and saved data,
    // any row provider). The table mapper applies the row-security views to the report's tables.
    void setConexion(ado::ConnectionPtr connection);
    void setDataProvider(std::shared_ptr<report::DataProvider> provider) { m_provider = std::move(provider); }
    void setTableMapper(std::function<QString(const QString&)> mapper);

    // Formula assignments ("NombreEmpresa = 'x'") applied to every report printed until FinImpresion.
    void CargaFormulas(const QStringList& formulas, int modo = 0);
    const QStringList& formulasCargadas() const { return m_formulas; }

    // Printer of the printer destination: name, device (the same name) and port.
    void setImpresoraNombre(const QString& name) { m_printerName = name.trimmed(); }
    void setImpresoraDispositivo(const QString& device) { m_printerDevice = device.trimmed(); }
    void setImpresoraPuerto(const QString& port) { m_printerPort = port.trimmed(); }
    QString ImpresoraNombre() const { return m_printerName; }
    QString ImpresoraDispositivo() const { return m_printerDevice; }
    QString ImpresoraPuerto() const { return m_printerPort; }

    // Named output options: "PrintFileName" (file of the file and e-mail destinations),
    // "PrintFileType" (its file type, see report::filetype), "Copias" (copies of each printer job),
    // "Bandeja" (paper tray), "ArchivoImpresora" (write printer jobs to this PDF file instead of the
    // device). Names are matched without regard to case.
    void AsignaOpcion(const QString& name, const QVariant& value);
    void AsignaPropiedad(const QString& name, const QVariant& value) { AsignaOpcion(name, value); }
    QVariant opcion(const QString& name) const { return m_options.value(name.toUpper()); }

    // Settings the callers make around a run; kept, with no effect on the output.
    void setModoAsientos(bool on) { m_modoAsientos = on; }
    void setModoPosterior(int value) { m_modoPosterior = value; }
    void setAjusteTrasReporte(int value) { m_ajusteTrasReporte = value; }
    bool ModoAsientos() const { return m_modoAsientos; }

    // Prints one report at the held destination: the report (a name under pPathSistema or a path,
    // ".rpt" as the callers write it), the sort fields, the record selection formula, up to five
    // formula assignments and the sub-report names (kept for the call's shape: sub-reports read
    // through the same connection). Throws base::VbError with a Spanish description when the
    // report cannot be found, read, or sent to its destination.
    void ImprimeReporte(const QString& report, const QStringList& sortFields, const QString& selection,
                        const QStringList& formulas = {}, const QStringList& subreports = {});
    // Ends the run: the formulas loaded with CargaFormulas no longer apply.
    void FinImpresion(int value = 0);

    // The file written by the last run to the file or e-mail destination.
    QString UltimoArchivo() const { return m_lastFile; }
    // The number of reports the component has printed or shown (for the callers' checks).
    int reportesEmitidos() const { return m_emitted; }

    // Shows a laid-out report on screen. The default opens a preview window; tests install their own.
    using PreviewHandler = std::function<void(std::shared_ptr<const report::ReportDocument>)>;
    void setPreviewHandler(PreviewHandler handler) { m_preview = std::move(handler); }
    // Sends a laid-out report to the printer destination. The default prints through the system's
    // printing (report::printDocument); tests install their own to see which printer each job took.
    using PrinterHandler = std::function<void(const report::ReportDocument&, const report::PrinterSettings&)>;
    void setPrinterHandler(PrinterHandler handler) { m_printer = std::move(handler); }

    // Runs a report to a document, with the component's provider and folder (no output).
    report::ReportDocument ejecutar(const QString& report, const report::RunOptions& options) const;
    // Sends a document to the held destination (screen, printer, file, e-mail file).
    void emitir(const report::ReportDocument& doc);

    // Back to the state of a fresh component (tests).
    void reset();

private:
    std::shared_ptr<report::DataProvider> provider() const;

    int m_destino = 0;
    QString m_path;
    ado::ConnectionPtr m_connection;
    std::shared_ptr<report::DataProvider> m_provider;
    std::function<QString(const QString&)> m_mapper;
    QStringList m_formulas;
    QString m_printerName, m_printerDevice, m_printerPort;
    QHash<QString, QVariant> m_options;
    bool m_modoAsientos = false;
    int m_modoPosterior = 0;
    int m_ajusteTrasReporte = 0;
    QString m_lastFile;
    int m_emitted = 0;
    PreviewHandler m_preview;
    PrinterHandler m_printer;
};

// The one instance of the program.
ImpresionReportes& impresionReportes();

// The main window's report control: a report file, its selection formula, formula slots, sort
// fields, "@" parameters and sub-report selections, then Action to run it at the destination.
class ReportControl {
public:
    QString ReportFileName;
    QString SelectionFormula;
    QStringList Formulas; // formula assignments, by slot
    QStringList SortFields;
    QStringList ParameterFields; // "@NAME;value;TRUE"
    int Destination = 0; // 0 screen, 1 printer, 2 file
    QString PrintFileName;
    int PrintFileType = report::filetype::Pdf;
    int CopiesToPrinter = 1;

    void setFormula(int slot, const QString& text);
    void setSortField(int index, const QString& text);
    void setParameterField(int index, const QString& text);
    // The sub-report the next SubreportSelection call is for ("" = the main report).
    void setSubreportToChange(const QString& name) { m_sub = name.trimmed(); }
    // The selection formula of the sub-report chosen with setSubreportToChange.
    void setSubreportSelection(const QString& formula);
    const QHash<QString, QString>& subreportSelections() const { return m_subSelections; }

    // Runs the report (through impresionReportes()'s connection and folder). Throws base::VbError.
    void Action();
    void reset();

private:
    QString m_sub;
    QHash<QString, QString> m_subSelections;
};

// Writes the report file `reporte` (a definition, read through the component's connection, or
// saved report data) to `destino` as file type `formato`, without asking anything. Answers false
// with the reason when no file could be written; a missing report file is reported as such.
bool exportarReporte(const QString& reporte, const QString& destino, int formato, QString* error = nullptr);

} // namespace inhouse
