#pragma once
// The report engine: reads the rows a printing procedure prepared (through a DataProvider, filtered by the
// caller's selection formula), applies the formula values, parameters and sort fields the caller
// passes, and lays the report out in pages.
#include "platform/inhouse/report/DataSource.h"
#include "platform/inhouse/report/ReportDefinition.h"
#include "platform/inhouse/report/ReportDocument.h"
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace inhouse::report {

struct RunOptions {
    QString selection; // record selection formula (selection grammar)
    QStringList sortFields; // "+{T.F}" ascending, "-{T.F}" descending; blank entries ignored
    QHash<QString, QString> formulas; // upper-case name -> value text
    QHash<QString, QString> formulaNames; // upper-case name -> name as written
    QHash<QString, QVariant> parameters; // upper-case name without "@" -> value
    QHash<QString, QString> subreportSelections; // upper-case sub-report name -> selection formula
    QDateTime printTime; // the run's date and time (PrintDate); now when invalid

    // A formula value for a formula name.
    void setFormula(const QString& name, const QString& value);
    // A formula assignment as the callers write them: "NombreEmpresa = 'La Casa'" (a value between
    // quotes, or a bare value). An apostrophe inside the value stays part of it ("D'Angelo"): the
    // value runs from the first quote after "=" to the last quote. Blank text is ignored (false).
    // Text without "=" throws VbError(kFormulaError).
    bool addFormulaAssignment(const QString& text);
    // "@CUENTAD;0001;TRUE" (name, value, flag) or "CUENTAD=0001". Blank text is ignored (false).
    bool addParameterAssignment(const QString& text);
};

// Runs a report. Throws base::VbError: kFormulaError for a selection or sort field outside the
// grammar, kDataError when the rows cannot be read.
ReportDocument runReport(const ReportDefinition& def, DataProvider& data, const RunOptions& options);

// Saved report data (file type 7) of a document, as JSON.
QJsonObject savedDataJson(const ReportDocument& doc);

} // namespace inhouse::report
