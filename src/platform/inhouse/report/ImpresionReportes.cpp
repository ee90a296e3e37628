/*
 * Runs report definitions against a data provider and sends the resulting document to a printer, a
 * file or a preview window. ImprimeReporte gathers the run options, ejecutar builds the document
 * and emitir delivers it according to the stored destination and options. ReportControl and
 * exportarReporte work through the one shared component; the control borrows its destination and
 * options for a single output and puts them back, while the export writes its file directly.
 * Connection, table mapper and destination must therefore be set on the component before a run.
 */
#include "platform/inhouse/report/ImpresionReportes.h"
#include "base/Unica.h"
#include "platform/inhouse/report/PreviewWindow.h"
#include "base/Paths.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace inhouse {

using namespace inhouse::report;

namespace {

const QString kSource = QStringLiteral("ImpresionReportes");

// Does not return, so the checks that call it need no return or else after them.
[[noreturn]] void outputFail(const QString& message) { throw base::VbError(kOutputError, message, kSource); }

} // namespace

ImpresionReportes::ImpresionReportes() = default;

void ImpresionReportes::setConexion(ado::ConnectionPtr connection) {
    // provider() prefers a held provider over the connection, so it is dropped here; otherwise
    // later runs would go on reading from the old source.
    m_connection = std::move(connection);
    m_provider.reset();
}

void ImpresionReportes::setTableMapper(std::function<QString(const QString&)> mapper) {
    m_mapper = std::move(mapper);
    m_provider.reset();
}

// A held provider wins, then the connection, then an empty in-memory source. What is built here is
// not stored, so each run without a held provider gets a new one with the current mapper.
std::shared_ptr<DataProvider> ImpresionReportes::provider() const {
    if (m_provider) return m_provider;
    if (m_connection) {
        auto p = std::make_shared<ConnectionDataProvider>(m_connection);
        if (m_mapper) p->setTableMapper(m_mapper);
        return p;
    }
    return std::make_shared<MemoryDataProvider>();
}

// Replaces the previous list instead of adding to it. The formulas stay for every following
// ImprimeReporte until FinImpresion, reset or another load.
void ImpresionReportes::CargaFormulas(const QStringList& formulas, int) {
    m_formulas.clear();
    for (const QString& f : formulas)
        if (!f.trimmed().isEmpty()) m_formulas << f;
}

void ImpresionReportes::AsignaOpcion(const QString& name, const QVariant& value) {
    // Names are stored trimmed and in capitals; emitir reads the map directly with capital keys,
    // so "PrintFileName" is found as PRINTFILENAME.
    m_options.insert(name.trimmed().toUpper(), value);
}

ReportDocument ImpresionReportes::ejecutar(const QString& report, const RunOptions& options) const {
    const ReportDefinition def = loadReport(report, m_path);
    // The local pointer keeps a provider made just for this run alive until runReport returns.
    auto p = provider();
    return runReport(def, *p, options);
}

void ImpresionReportes::ImprimeReporte(const QString& report, const QStringList& sortFields, const QString& selection,
                                       const QStringList& formulas, const QStringList&) {
    if (report.trimmed().isEmpty()) outputFail(QStringLiteral("No se indicó el reporte a imprimir"));
    RunOptions opt;
    opt.selection = selection;
    opt.sortFields = sortFields;
    // The loaded formulas go in first and those of this call after them.
    for (const QString& f : m_formulas) opt.addFormulaAssignment(f);
    for (const QString& f : formulas) opt.addFormulaAssignment(f);
    const ReportDocument doc = ejecutar(report, opt);
    emitir(doc);
}

// Delivers a finished document by the current destination; any value other than printer, file or
// mail goes to the preview. Failures are thrown, so a normal return means the output was handed
// over.
void ImpresionReportes::emitir(const ReportDocument& doc) {
    const int destino = m_destino;
    if (destino == DestinoImpresora()) {
        PrinterSettings s;
        s.printerName = m_printerName.isEmpty() ? m_printerDevice : m_printerName;
        // The default of 1 serves only when the option is missing; a stored empty or zero value
        // reads as 0 and is raised to one copy here.
        s.copies = std::max(1, m_options.value(QStringLiteral("COPIAS"), 1).toInt());
        s.tray = m_options.value(QStringLiteral("BANDEJA")).toString();
        s.outputFile = m_options.value(QStringLiteral("ARCHIVOIMPRESORA")).toString();
        QString error;
        // An installed printer function takes the place of printDocument and has to report its own
        // failures, since error is only checked for the latter.
        if (m_printer) m_printer(doc, s);
        else if (!printDocument(doc, s, &error)) outputFail(error);
    } else if (destino == DestinoArchivo() || destino == DestinoEMail()) {
        QString path = m_options.value(QStringLiteral("PRINTFILENAME")).toString().trimmed();
        int type = m_options.value(QStringLiteral("PRINTFILETYPE")).toString().trimmed().toInt();
        if (path.isEmpty()) {
            if (destino == DestinoArchivo()) outputFail(QStringLiteral("No se indicó el archivo de salida del reporte"));
            // Mail without a chosen file: a PDF in the private temporary folder, under a unique name.
            const QString base = doc.title.isEmpty() ? QStringLiteral("Reporte") : doc.title;
            // A title "Ventas Diarias" gives a name like Ventas_Diarias_20240131093015123.pdf,
            // with the time down to the millisecond. Both texts go into one arg call, so a "%2"
            // inside the title is not replaced in a second pass.
            path = QDir(base::tempDir())
                       .filePath(QStringLiteral("%1_%2.pdf")
                                     .arg(QString(base).replace(QLatin1Char(' '), QLatin1Char('_')),
                                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"))));
            // Overrides any PrintFileType left in the options, so that the content agrees with the
            // .pdf name.
            type = filetype::Pdf;
        }
        path = base::localPath(path);
        // A type the component does not write is taken from the file's extension.
        if (!isKnownFileType(type)) type = fileTypeFromName(path);
        if (!isKnownFileType(type))
            outputFail(QStringLiteral("Tipo de archivo no admitido para el reporte: %1").arg(QFileInfo(path).fileName()));
        QString error;
        if (!writeFile(doc, path, type, &error)) outputFail(error);
        // Set only after a successful write, and holds the converted path, not the one given in
        // the options.
        m_lastFile = path;
    } else {
        // The window stays open after this call returns, so it shares a copy of the document
        // instead of referring to the caller's.
        auto shared = std::make_shared<const ReportDocument>(doc);
        if (m_preview) {
            m_preview(shared);
        } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            // A window of its own in front of the window that asked for it: a dialog waiting for
            // the operator (the pending vouchers' reprint) would otherwise keep it behind, out of reach.
            QWidget* padre = QApplication::activeModalWidget();
            if (!padre) padre = QApplication::activeWindow();
            auto* w = new PreviewWindow(shared, padre);
            // With a parent, a widget would be drawn inside it unless it carries the Qt::Window
            // flag. Changing the flags hides a widget, so this has to come before show().
            if (padre) w->setWindowFlags(Qt::Window);
            // Nobody keeps the pointer; closing the window is what frees it.
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            w->raise();
        } else {
            outputFail(QStringLiteral("No hay pantalla para mostrar el reporte"));
        }
    }
    // Reached only when no branch has thrown, so failed outputs are not counted.
    ++m_emitted;
}

// Clears the formulas alone; destination, options and connection remain for the next report.
void ImpresionReportes::FinImpresion(int) { m_formulas.clear(); }

void ImpresionReportes::reset() { *this = ImpresionReportes(); }

ImpresionReportes& impresionReportes() { return base::Unica<ImpresionReportes>::Obtener(); }

// ---- report control -----------------------------------------------------------------------------

namespace {
// Fills the gap with empty strings: index 2 on an empty list gives two empty entries and then the
// text. Negative indexes are ignored.
void putAt(QStringList& list, int index, const QString& text) {
    if (index < 0) return;
    while (list.size() <= index) list << QString();
    list[index] = text;
}
} // namespace

void ReportControl::setFormula(int slot, const QString& text) { putAt(Formulas, slot, text); }
void ReportControl::setSortField(int index, const QString& text) { putAt(SortFields, index, text); }
void ReportControl::setParameterField(int index, const QString& text) { putAt(ParameterFields, index, text); }

// An empty m_sub means the main report; otherwise the formula is kept under the subreport's name
// in capitals.
void ReportControl::setSubreportSelection(const QString& formula) {
    if (m_sub.isEmpty()) SelectionFormula = formula;
    else m_subSelections.insert(m_sub.toUpper(), formula);
}

void ReportControl::Action() {
    ImpresionReportes& component = impresionReportes();
    RunOptions opt;
    opt.selection = SelectionFormula;
    opt.sortFields = SortFields;
    for (const QString& f : Formulas) opt.addFormulaAssignment(f);
    for (const QString& p : ParameterFields) opt.addParameterAssignment(p);
    opt.subreportSelections = m_subSelections;
    // The report runs before any component setting is touched, so a failure here leaves nothing to
    // restore.
    const ReportDocument doc = component.ejecutar(ReportFileName, opt);

    // The control's own destination, without changing the component's for the next callers.
    const int held = component.DestinoImpresion();
    const QVariant file = component.opcion(QStringLiteral("PrintFileName"));
    const QVariant type = component.opcion(QStringLiteral("PrintFileType"));
    const QVariant copies = component.opcion(QStringLiteral("Copias"));
    // 1 is the printer, 2 a file, and every other value the screen.
    component.setDestinoImpresion(Destination == 1   ? component.DestinoImpresora()
                                  : Destination == 2 ? component.DestinoArchivo()
                                                     : component.DestinoPantalla());
    if (Destination == 2) {
        component.AsignaOpcion(QStringLiteral("PrintFileName"), PrintFileName);
        component.AsignaOpcion(QStringLiteral("PrintFileType"), PrintFileType);
    }
    if (Destination == 1) component.AsignaOpcion(QStringLiteral("Copias"), CopiesToPrinter);
    try {
        component.emitir(doc);
    } catch (...) {
        // The same restore as on the normal way out; without it a failed output would leave the
        // shared component with this control's destination and file.
        component.setDestinoImpresion(held);
        component.AsignaOpcion(QStringLiteral("PrintFileName"), file);
        component.AsignaOpcion(QStringLiteral("PrintFileType"), type);
        component.AsignaOpcion(QStringLiteral("Copias"), copies);
        throw;
    }
    // The three option keys exist from now on even if they were not set before, so code reading
    // them must cope with an empty value.
    component.setDestinoImpresion(held);
    component.AsignaOpcion(QStringLiteral("PrintFileName"), file);
    component.AsignaOpcion(QStringLiteral("PrintFileType"), type);
    component.AsignaOpcion(QStringLiteral("Copias"), copies);
}

void ReportControl::reset() { *this = ReportControl(); }

// ---- export -------------------------------------------------------------------------------------

bool exportarReporte(const QString& reporte, const QString& destino, int formato, QString* error) {
    // Returns false so that callers can leave with "return fail(...)"; error may be null when the
    // caller wants no text.
    auto fail = [error](const QString& m) {
        if (error) *error = m;
        return false;
    };
    if (resolveReportPath(reporte, impresionReportes().pPathSistema()).isEmpty())
        return fail(QStringLiteral("No se encontró el Reporte: \r\n%1").arg(reporte));
    try {
        // Runs with empty options, so formulas loaded in the component do not apply, though its
        // connection and report path do.
        const ReportDocument doc = impresionReportes().ejecutar(reporte, RunOptions());
        int type = formato;
        // An unknown formato gives way to the extension of destino; if that is unknown too, the
        // export fails before writing.
        if (!isKnownFileType(type)) type = fileTypeFromName(destino);
        if (!isKnownFileType(type)) return fail(QStringLiteral("Tipo de archivo no admitido: %1").arg(formato));
        QString why;
        // Goes past emitir, so the component's last file and output count stay as they were.
        if (!writeFile(doc, base::localPath(destino), type, &why)) return fail(why);
    } catch (const base::VbError& e) {
        // Only VbError becomes a false result; other exceptions pass on to the caller.
        return fail(e.Description());
    }
    return true;
}

} // namespace inhouse
