// The engine on small definitions: groups with their totals, sort fields, sub-reports with their
// own selection, parameters, and definitions that are refused.
#include "ReportFixtures.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ReportEngine.h"
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace inhouse::report;
using namespace reporttest;

namespace {

ReportDefinition definition(const char* json) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << err.errorString().toStdString();
    return parseReport(doc.object(), reportsDir());
}

// Accounting entries of two vouchers, with the accounts' names in another table.
MemoryDataProvider entries() {
    MemoryDataProvider data;
    RowSource e({"TC", "NUMERO", "NUMERO ASIENTO", "CUENTA", "DEBE-HABER", "IMPORTE", "SECUENCIA"});
    // Read out of their order, as a table without an index may hand them over.
    e.addRow(
        {QStringLiteral("FC  "), QStringLiteral("00000001"), 7, QStringLiteral("2.1.05"), QStringLiteral("H"), 21.0, 3});
    e.addRow(
        {QStringLiteral("FC  "), QStringLiteral("00000001"), 7, QStringLiteral("1.1.01"), QStringLiteral("D"), 121.0, 1});
    e.addRow(
        {QStringLiteral("FC  "), QStringLiteral("00000001"), 7, QStringLiteral("4.1.01"), QStringLiteral("H"), 100.0, 2});
    e.addRow(
        {QStringLiteral("CB  "), QStringLiteral("00000009"), 8, QStringLiteral("1.1.02"), QStringLiteral("D"), 50.0, 1});
    e.addRow(
        {QStringLiteral("CB  "), QStringLiteral("00000009"), 8, QStringLiteral("1.1.01"), QStringLiteral("H"), 50.0, 2});
    data.setTable(QStringLiteral("MV_ASIENTOS"), e);
    RowSource c({"CODIGO", "DESCRIPCION"});
    c.addRow({QStringLiteral("1.1.01"), QStringLiteral("Deudores por ventas")});
    c.addRow({QStringLiteral("1.1.02"), QStringLiteral("Caja")});
    c.addRow({QStringLiteral("4.1.01"), QStringLiteral("Ventas")});
    data.setTable(QStringLiteral("MA_CUENTAS"), c);
    return data;
}

const char* kEntries = R"json({
  "format": "agenda-report/1", "title": "Asientos",
  "data": {"table": "MV_ASIENTOS",
           "joins": [{"table": "MA_CUENTAS", "type": "left", "on": "{MV_ASIENTOS.CUENTA} = {MA_CUENTAS.CODIGO}"}],
           "sort": ["+{MV_ASIENTOS.SECUENCIA}"]},
  "parameters": {"MONEDA": "Pesos"},
  "formulas": {"Debe": "IIf({MV_ASIENTOS.DEBE-HABER} = 'D', {MV_ASIENTOS.IMPORTE}, 0)",
               "Titulo": "'Asiento ' & ToText({MV_ASIENTOS.NUMERO ASIENTO})"},
  "reportHeader": [{"height": 6, "elements": [{"type": "text", "x": 0, "y": 0, "w": 80, "h": 5, "value": "{@EMPRESA} & ' en ' & {?MONEDA}"}]}],
  "groups": [{"key": "{MV_ASIENTOS.NUMERO ASIENTO}",
              "header": [{"height": 6, "elements": [{"type": "text", "x": 0, "y": 0, "w": 80, "h": 5, "value": "{@Titulo}"}]}],
              "footer": [{"height": 6, "elements": [{"type": "text", "x": 0, "y": 0, "w": 80, "h": 5,
                          "value": "'Debe ' & Money(Sum({@Debe})) & ' en ' & ToText(Count()) & ' líneas'"}]}]}],
  "detail": [{"height": 5, "elements": [
      {"type": "text", "x": 0, "y": 0, "w": 30, "h": 5, "value": "{MV_ASIENTOS.CUENTA}"},
      {"type": "text", "x": 30, "y": 0, "w": 60, "h": 5, "value": "IIf(IsNull({MA_CUENTAS.DESCRIPCION}), '(sin cuenta)', {MA_CUENTAS.DESCRIPCION})"}]}],
  "reportFooter": [{"height": 6, "elements": [{"type": "text", "x": 0, "y": 0, "w": 80, "h": 5, "value": "'Total ' & Money(Sum({MV_ASIENTOS.IMPORTE}))"}]}]
})json";

} // namespace

TEST(ReportEngine, GroupsSortAndTotalsFollowTheRows) {
    const ReportDefinition def = definition(kEntries);
    auto data = entries();
    RunOptions opt;
    opt.addFormulaAssignment(QStringLiteral("EMPRESA = 'La Casa'"));
    opt.sortFields = {QStringLiteral("-{MV_ASIENTOS.SECUENCIA}"), QString()};
    const QStringList texts = allTexts(runReport(def, data, opt));
    const QStringList expected = {QStringLiteral("La Casa en Pesos"),
                                  QStringLiteral("Asiento 7"),
                                  QStringLiteral("2.1.05"),
                                  QStringLiteral("(sin cuenta)"),
                                  QStringLiteral("4.1.01"),
                                  QStringLiteral("Ventas"),
                                  QStringLiteral("1.1.01"),
                                  QStringLiteral("Deudores por ventas"),
                                  QStringLiteral("Debe 121,00 en 3 líneas"),
                                  QStringLiteral("Asiento 8"),
                                  QStringLiteral("1.1.01"),
                                  QStringLiteral("Deudores por ventas"),
                                  QStringLiteral("1.1.02"),
                                  QStringLiteral("Caja"),
                                  QStringLiteral("Debe 50,00 en 2 líneas"),
                                  QStringLiteral("Total 342,00")};
    EXPECT_EQ(texts, expected);
}

// One total formula shown over different ranges (each group, the whole report) and a running
// total on every row: each place gets the value of its own rows, however often it is asked for.
TEST(ReportEngine, TheSameTotalOverEachRangeKeepsItsOwnValue) {
    const char* json = R"json({
  "format": "agenda-report/1", "title": "Totales",
  "data": {"table": "MV_ASIENTOS", "sort": ["+{MV_ASIENTOS.SECUENCIA}"]},
  "formulas": {"Debe": "IIf({MV_ASIENTOS.DEBE-HABER} = 'D', {MV_ASIENTOS.IMPORTE}, 0)",
               "TotalDebe": "Sum({@Debe})"},
  "groups": [{"key": "{MV_ASIENTOS.NUMERO ASIENTO}",
              "header": [{"height": 6, "elements": [{"type": "text", "x": 0, "y": 0, "w": 80, "h": 5, "value": "'Abre ' & Money({@TotalDebe})"}]}],
              "footer": [{"height": 6, "elements": [{"type": "text", "x": 0, "y": 0, "w": 80, "h": 5, "value": "'Cierra ' & Money({@TotalDebe})"}]}]}],
  "detail": [{"height": 5, "elements": [
      {"type": "text", "x": 0, "y": 0, "w": 80, "h": 5, "value": "{MV_ASIENTOS.CUENTA} & ' ' & Money(RunningSum({@Debe}))"}]}],
  "reportFooter": [{"height": 6, "elements": [{"type": "text", "x": 0, "y": 0, "w": 80, "h": 5, "value": "'Total ' & Money({@TotalDebe})"}]}]
})json";
    const ReportDefinition def = definition(json);
    auto data = entries();
    const QStringList texts = allTexts(runReport(def, data, RunOptions()));
    const QStringList expected = {QStringLiteral("Abre 121,00"),     QStringLiteral("1.1.01 121,00"),
                                  QStringLiteral("4.1.01 121,00"),   QStringLiteral("2.1.05 121,00"),
                                  QStringLiteral("Cierra 121,00"),   QStringLiteral("Abre 50,00"),
                                  QStringLiteral("1.1.02 171,00"),   QStringLiteral("1.1.01 171,00"),
                                  QStringLiteral("Cierra 50,00"),    QStringLiteral("Total 171,00")};
    EXPECT_EQ(texts, expected);
}

TEST(ReportEngine, SelectionPicksRowsAndSubreportsTakeTheirOwn) {
    const char* json = R"json({
      "format": "agenda-report/1",
      "data": {"table": "MA_CUENTAS", "sort": ["+{MA_CUENTAS.CODIGO}"]},
      "detail": [{"height": 6, "elements": [
          {"type": "text", "x": 0, "y": 0, "w": 80, "h": 5, "value": "{MA_CUENTAS.DESCRIPCION}"},
          {"type": "subreport", "name": "Movimientos", "x": 10, "y": 5, "w": 100,
           "link": "{MA_CUENTAS.CODIGO} = {MV_ASIENTOS.CUENTA}"}]}],
      "subreports": {"Movimientos": {
          "data": {"table": "MV_ASIENTOS", "sort": ["+{MV_ASIENTOS.IMPORTE}"]},
          "detail": [{"height": 5, "elements": [
              {"type": "text", "x": 0, "y": 0, "w": 60, "h": 5, "value": "{MV_ASIENTOS.TC} & ' ' & Money({MV_ASIENTOS.IMPORTE})"}]}]}}
    })json";
    const ReportDefinition def = definition(json);
    auto data = entries();
    RunOptions opt;
    opt.selection = QStringLiteral("{MA_CUENTAS.CODIGO} in ['1.1.01', '1.1.02']");
    opt.subreportSelections.insert(QStringLiteral("MOVIMIENTOS"), QStringLiteral("{MV_ASIENTOS.DEBE-HABER} = 'H'"));
    const ReportDocument doc = runReport(def, data, opt);
    EXPECT_EQ(allTexts(doc),
              (QStringList{QStringLiteral("Deudores por ventas"), QStringLiteral("CB   50,00"), QStringLiteral("Caja")}));
    // The sub-report reads only the tables it names.
    opt.subreportSelections.insert(QStringLiteral("MOVIMIENTOS"), QStringLiteral("{MA_CUENTAS.CODIGO} = 'x'"));
    EXPECT_THROW(runReport(def, data, opt), base::VbError);
}

TEST(ReportEngine, RefusesDefinitionsThatReadForeignTables) {
    const char* json = R"json({"format": "agenda-report/1", "data": {"table": "MA_CUENTAS"},
      "detail": [{"height": 5, "elements": [{"type": "text", "value": "{TA_USUARIOS.PASSWORD}"}]}]})json";
    try {
        definition(json);
        ADD_FAILURE() << "accepted";
    } catch (const base::VbError& e) {
        EXPECT_TRUE(e.Description().contains(QStringLiteral("TA_USUARIOS.PASSWORD"))) << e.Description().toStdString();
    }
    EXPECT_THROW(definition(R"json({"format": "otro"})json"), base::VbError);
    // A table name is a name, never a piece of a statement.
    for (const char* bad :
         {R"json({"format": "agenda-report/1", "data": {"table": "MA_CUENTAS] t0; DELETE FROM TA_USUARIOS; --"}})json",
          R"json({"format": "agenda-report/1", "data": {"table": "MA_CUENTAS",
                                    "joins": [{"table": "TA_USUARIOS; DELETE FROM TA_USUARIOS", "type": "left"}]}})json"})
        EXPECT_THROW(definition(bad), base::VbError) << bad;
    EXPECT_THROW(definition(R"json({"format": "agenda-report/1", "data": {"table": "X"},
                               "formulas": {"Mal": "{X.A} +"}})json"),
                 base::VbError);
    EXPECT_THROW(loadReport(QStringLiteral("NoExiste-Z"), reportsDir()), base::VbError);
}

TEST(ReportEngine, SortFieldOfAnotherTableKeepsTheLayoutOrder) {
    const ReportDefinition def = definition(kEntries);
    auto data = entries();
    const QStringList layoutOrder = allTexts(runReport(def, data, RunOptions()));
    // The voucher printing sorts every "OP" by its article lines, a table this layout does not
    // read: the print goes on in the layout's own order (by SECUENCIA, not as the rows were read).
    RunOptions opt;
    opt.sortFields = {QStringLiteral("+{V_Mv_CpteInsumos.Id}")};
    const QStringList texts = allTexts(runReport(def, data, opt));
    EXPECT_EQ(texts, layoutOrder);
    EXPECT_LT(texts.indexOf(QStringLiteral("1.1.01")), texts.indexOf(QStringLiteral("4.1.01")));
    EXPECT_LT(texts.indexOf(QStringLiteral("4.1.01")), texts.indexOf(QStringLiteral("2.1.05")));
    // Beside a field of its own the foreign one changes nothing.
    opt.sortFields = {QStringLiteral("+{TA_USUARIOS.NOMBRE}"), QStringLiteral("-{MV_ASIENTOS.SECUENCIA}")};
    EXPECT_GT(allTexts(runReport(def, data, opt)).indexOf(QStringLiteral("1.1.01")),
              allTexts(runReport(def, data, opt)).indexOf(QStringLiteral("4.1.01")));
    // Text outside the grammar is refused.
    opt.sortFields = {QStringLiteral("+{MV_ASIENTOS.CUENTA}; DROP TABLE X")};
    EXPECT_THROW(runReport(def, data, opt), base::VbError);
}

namespace {

const char* kCarta = R"json({
  "format": "agenda-report/1", "title": "Carta",
  "data": {"table": "MV_ASIENTOS"},
  "formulas": {"Encabezado": "''"},
  "reportHeader": [{"height": 6, "canGrow": true, "visible": "Trim({@Encabezado}) <> ''",
                    "elements": [{"type": "text", "x": 0, "y": 0, "w": 120, "h": 5, "value": "{@Encabezado}",
                                  "grow": true, "richText": true}]},
                   {"height": 6, "elements": [{"type": "text", "x": 0, "y": 0, "w": 60, "h": 5, "text": "Fecha"}]}]
})json";

// A company header typed with marks (bold, line breaks) reads as formatted text in the printed
// statement, never as its marks, and what follows it moves down below its lines; a header without
// marks prints as it is typed.
TEST(ReportEngine, ARichTextHeaderIsLaidOutNotPrintedAsMarks) {
    const ReportDefinition def = definition(kCarta);
    MemoryDataProvider data;
    data.setTable(QStringLiteral("MV_ASIENTOS"), RowSource({"CUENTA"}));
    QTemporaryDir dir;
    struct Caso {
        const char* encabezado;
        QStringList lineas;
    } const casos[] = {
        {"<p><b>Frío Austral S.R.L.</b><br>Av. Directorio 1234 - CABA</p>", {"Frío Austral S.R.L.", "Av. Directorio 1234 - CABA"}},
        {"Frío Austral S.R.L. 3 < 4", {"Frío Austral S.R.L. 3 < 4"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.encabezado);
        RunOptions opt;
        opt.addFormulaAssignment(QStringLiteral("Encabezado = '%1'").arg(QString::fromUtf8(c.encabezado)));
        const ReportDocument doc = runReport(def, data, opt);
        ASSERT_GE(doc.pageCount(), 1);
        const PageItem* cabecera = nullptr;
        const PageItem* fecha = nullptr;
        for (const PageItem& it : doc.pages.front()) {
            if (it.kind != PageItem::Text) continue;
            if (it.text == QLatin1String("Fecha")) fecha = &it;
            else if (!it.text.isEmpty()) cabecera = &it;
        }
        ASSERT_NE(cabecera, nullptr);
        ASSERT_NE(fecha, nullptr);
        EXPECT_GE(fecha->rect.top(), cabecera->rect.bottom() - 1);
        const QString pdf = dir.filePath(QStringLiteral("carta.pdf"));
        QString error;
        ASSERT_TRUE(writeFile(doc, pdf, filetype::Pdf, &error)) << error.toStdString();
        const QString texto = pdfText(pdf);
        EXPECT_FALSE(texto.contains(QLatin1String("<b>"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QLatin1String("<br>"))) << texto.toStdString();
        QStringList lineas;
        for (const QString& l : texto.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty() && l.trimmed() != QLatin1String("Fecha")) lineas << l.trimmed();
        EXPECT_EQ(lineas, c.lineas);
    }
    // The mailed statement's layout marks its header and footer so.
    const ReportDefinition carta = loadReport(QStringLiteral("RP_CARTACTACTE"), reportsDir());
    int ricos = 0;
    for (const QVector<Band>* bandas : {&carta.reportHeader, &carta.reportFooter, &carta.pageHeader, &carta.pageFooter})
        for (const Band& b : *bandas)
            for (const Element& e : b.elements) ricos += e.rich ? 1 : 0;
    EXPECT_EQ(ricos, 2);
}

} // namespace
