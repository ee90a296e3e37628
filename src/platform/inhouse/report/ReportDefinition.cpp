/*
 * Finds a report file, reads its JSON and turns it into a ReportDefinition with its formulas
 * already parsed. loadReport runs the whole path: resolveReportPath picks the file, readJson reads
 * it, and parseReport merges it over its base layouts, builds the main section and the
 * sub-reports, and checks that the columns they use belong to their declared tables. Sections are
 * built downwards, from section to bands to elements, each level handing its font and a location
 * text for messages to the next. Problems surface as base::VbError, with kFormulaError for formula
 * texts and kReportNotFound for files and structure. No database rows are read here.
 */
#include "platform/inhouse/report/ReportDefinition.h"
#include "base/Paths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <functional>

namespace inhouse::report {

namespace {

// parseReport compares these marks in full, version included, while isOurFile looks just for the
// "agenda-report" both begin with. Changing either mark makes files already written unreadable.
const QString kFormat = QStringLiteral("agenda-report/1");
const QString kSavedFormat = QStringLiteral("agenda-report-data/1");

// Being noreturn, it lets callers go on using the value they have just tested, with no return
// after the call.
[[noreturn]] void defFail(const QString& message) {
    throw base::VbError(kReportNotFound, message, QStringLiteral("Reportes"));
}

// A quick look at the text, not a parse: a damaged file that starts with a brace and holds the
// mark passes, and readJson then reports where it is broken. A file that cannot be opened counts
// as foreign.
bool isOurFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The whole file: a saved report writes its definition (keys in order) before its format mark,
    // so the mark of a large layout lies well past the first block.
    const QByteArray datos = f.read(64 * 1024 * 1024);
    return datos.trimmed().startsWith('{') && datos.contains("agenda-report");
}

// The order of the list is the order of preference: the directory asked for, then the report
// folder, then the shipped layouts. Paths are cleaned before the comparison, so "/datos/" and
// "/datos" are searched once, and empty entries, such as a reportFolderFor that found nothing,
// drop out.
QStringList searchDirs(const QString& dir, const QString& folder) {
    QStringList dirs;
    auto add = [&](const QString& d) {
        if (d.isEmpty()) return;
        const QString clean = QDir::cleanPath(d);
        if (!dirs.contains(clean)) dirs << clean;
    };
    add(dir);
    if (!dir.isEmpty()) add(dir + QStringLiteral("/reports"));
    add(folder);
    if (!folder.isEmpty()) add(folder + QStringLiteral("/reports"));
    // The report folder is usually the program's folder: its shipped layouts, built or installed.
    add(reportFolderFor(folder));
    add(reportFolderFor(base::programDir()));
    return dirs;
}

QString normalizedFolder(const QString& folder) {
    QString f = folder.trimmed();
    // Callers may pass the folder in Windows form: "D:\Datos\" becomes "D:/Datos". The size test
    // in the loop below keeps a lone "/" from being cut to nothing.
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
    return f;
}

// ---- JSON helpers -----------------------------------------------------------------------------

double num(const QJsonObject& o, const char* key, double def) {
    // A number written in quotes, such as "12", is not a JSON number and yields the default, with
    // no error.
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : def;
}

bool flag(const QJsonObject& o, const char* key, bool def) {
    // Same strictness as num: 1 or "true" in place of a JSON true yields the default.
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : def;
}

QString str(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

// A missing or blank text gives a null node, meaning that there is no formula. A syntax error is
// thrown again with the location in front, since the parser's own message cannot tell which band
// or group the text came from.
NodePtr formulaOf(const QJsonObject& o, const char* key, const QString& where) {
    const QString text = str(o, key);
    if (text.trimmed().isEmpty()) return nullptr;
    try {
        return parseFormula(text, Mode::Layout);
    } catch (const base::VbError& e) {
        throw base::VbError(kFormulaError, QStringLiteral("%1: %2").arg(where, e.Description()), QStringLiteral("Reportes"));
    }
}

QColor colorOf(const QJsonObject& o, const char* key) {
    const QString s = str(o, key);
    // An absent colour comes back as an invalid QColor, which elementOf tests before replacing an
    // element's default colour.
    return s.isEmpty() ? QColor() : QColor(s);
}

// Starts from the inherited font and changes just the keys present. The object's own keys are read
// after its "font" object and win over it: with an inherited size of 10, a "font" size of 9 and an
// own "size" of 8, the result is 8.
FontStyle fontOf(const QJsonObject& o, const FontStyle& def) {
    FontStyle f = def;
    const QJsonObject fo = o.value(QLatin1String("font")).toObject();
    for (const QJsonObject* src : {&fo, &o}) {
        if (src->contains(QLatin1String("family"))) f.family = str(*src, "family");
        if (src->contains(QLatin1String("size"))) f.size = num(*src, "size", f.size);
        if (src->contains(QLatin1String("bold"))) f.bold = flag(*src, "bold", f.bold);
        if (src->contains(QLatin1String("italic"))) f.italic = flag(*src, "italic", f.italic);
        if (src->contains(QLatin1String("underline"))) f.underline = flag(*src, "underline", f.underline);
    }
    return f;
}

// The result holds one horizontal and one vertical flag; an absent or unknown word falls back to
// left or top.
int alignOf(const QJsonObject& o) {
    int a = 0;
    const QString h = str(o, "align").toLower();
    if (h == QLatin1String("center")) a |= Qt::AlignHCenter;
    else if (h == QLatin1String("right")) a |= Qt::AlignRight;
    else if (h == QLatin1String("justify")) a |= Qt::AlignJustify;
    else a |= Qt::AlignLeft;
    const QString v = str(o, "valign").toLower();
    if (v == QLatin1String("middle")) a |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom")) a |= Qt::AlignBottom;
    else a |= Qt::AlignTop;
    return a;
}

// Reads join conditions and sub-report links into pairs of upper-case "TABLE.FIELD" names, in
// written order: "{cab.id} = {det.id} and {cab.n} = {det.n}" gives (CAB.ID, DET.ID) and (CAB.N,
// DET.N). Which side belongs to which table is left to the callers, who swap pairs where needed. A
// blank text gives an empty list.
QList<QPair<QString, QString>> equalities(const QString& text, const QString& where) {
    QList<QPair<QString, QString>> out;
    if (text.trimmed().isEmpty()) return out;
    NodePtr n;
    try {
        n = parseFormula(text, Mode::Selection);
    } catch (const base::VbError& e) {
        throw base::VbError(kFormulaError, QStringLiteral("%1: %2").arg(where, e.Description()), QStringLiteral("Reportes"));
    }
    // Goes down through the "and" nodes, left before right, until it meets an equality of two
    // fields. Anything else, such as a comparison with a constant or an "or", is refused, because
    // a pair of names could not hold it.
    std::function<void(const NodePtr&)> walk = [&](const NodePtr& x) {
        if (x->kind == Node::Binary && x->name == QLatin1String("AND")) {
            walk(x->kids[0]);
            walk(x->kids[1]);
            return;
        }
        if (x->kind == Node::Binary && x->name == QLatin1String("=") && x->kids[0]->kind == Node::Field &&
            x->kids[1]->kind == Node::Field) {
            out.append({(x->kids[0]->table + QLatin1Char('.') + x->kids[0]->name).toUpper(),
                        (x->kids[1]->table + QLatin1Char('.') + x->kids[1]->name).toUpper()});
            return;
        }
        throw base::VbError(kFormulaError,
                            QStringLiteral("%1: sólo se admiten igualdades entre campos unidas con 'and'").arg(where),
                            QStringLiteral("Reportes"));
    };
    walk(n);
    return out;
}

// Builds one element from its JSON object; keys the element's type has no use for are read all the
// same. A missing type means text, while an unknown one stops the load.
Element elementOf(const QJsonObject& o, const FontStyle& font, const QString& where) {
    Element e;
    const QString type = str(o, "type").toLower();
    if (type == QLatin1String("text") || type.isEmpty()) e.type = Element::Text;
    else if (type == QLatin1String("line")) e.type = Element::Line;
    else if (type == QLatin1String("box")) e.type = Element::Box;
    else if (type == QLatin1String("image")) e.type = Element::Image;
    else if (type == QLatin1String("subreport")) e.type = Element::Subreport;
    else defFail(QStringLiteral("%1: tipo de elemento desconocido \"%2\"").arg(where, type));
    e.x = num(o, "x", 0);
    e.y = num(o, "y", 0);
    e.w = num(o, "w", 0);
    e.h = num(o, "h", 0);
    // The end point defaults to the corner given by the size: x 10 and w 50 give x2 60. A line can
    // thus be described by its size or by its end point, and an explicit x2 or y2 wins.
    e.x2 = num(o, "x2", e.x + e.w);
    e.y2 = num(o, "y2", e.y + e.h);
    e.text = str(o, "text");
    e.value = formulaOf(o, "value", where);
    e.format = str(o, "format");
    e.font = fontOf(o, font);
    e.align = alignOf(o);
    e.wrap = flag(o, "wrap", true);
    e.grow = flag(o, "grow", false);
    e.rich = flag(o, "richText", false);
    const QColor color = colorOf(o, "color");
    if (color.isValid()) e.color = color;
    e.fill = colorOf(o, "fill");
    e.border = num(o, "border", 0);
    e.lineWidth = num(o, "width", 0.5);
    const QString style = str(o, "style").toLower();
    e.penStyle = style == QLatin1String("dash") ? Qt::DashLine : style == QLatin1String("dot") ? Qt::DotLine : Qt::SolidLine;
    e.radius = num(o, "radius", 0);
    e.file = str(o, "file");
    e.subreport = str(o, "name");
    // The pairs stay in written order for now: the sub-report's tables may not be known yet, so
    // parseReport puts each pair the right way round once all sections exist.
    e.links = equalities(str(o, "link"), where);
    e.visible = formulaOf(o, "visible", where);
    return e;
}

QVector<Band> bandsOf(const QJsonValue& v, const FontStyle& font, const QString& where) {
    QVector<Band> out;
    // A lone band may be written as an object without the array around it; a missing key gives no
    // bands.
    QJsonArray arr = v.isArray() ? v.toArray() : (v.isObject() ? QJsonArray{v} : QJsonArray());
    int index = 0;
    for (const QJsonValue& bv : arr) {
        const QJsonObject o = bv.toObject();
        // The index counts from 0, so an error in "reporte detail[1]" points to the second detail
        // band.
        const QString here = QStringLiteral("%1[%2]").arg(where, QString::number(index++));
        Band b;
        b.height = num(o, "height", 5);
        b.visible = formulaOf(o, "visible", here);
        b.canGrow = flag(o, "canGrow", true);
        b.keepTogether = flag(o, "keepTogether", true);
        b.newPageBefore = flag(o, "newPageBefore", false);
        b.newPageAfter = flag(o, "newPageAfter", false);
        b.fill = colorOf(o, "fill");
        // The band's font becomes the default of its elements, which completes the inheritance
        // from report to band to element.
        const FontStyle bandFont = fontOf(o, font);
        for (const QJsonValue& ev : o.value(QLatin1String("elements")).toArray())
            b.elements.push_back(elementOf(ev.toObject(), bandFont, here));
        out.push_back(b);
    }
    return out;
}

// A table name goes into the statement as a quoted name: a report file may name a table (or view)
// of the company database, never anything else.
QString tableOf(const QJsonObject& o, const QString& where) {
    const QString t = str(o, "table").trimmed();
    static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // An empty name passes, since the callers that need a table refuse it with a message of their
    // own. The pattern admits no dot, space or quote, so "dbo.Ventas" is refused.
    if (!t.isEmpty() && !nameRe.match(t).hasMatch())
        defFail(QStringLiteral("%1: nombre de tabla no válido \"%2\"").arg(where, t.left(60)));
    return t;
}

// Serves the main report, with an empty name, and each sub-report alike; the name also decides how
// messages refer to the section. An empty main table is let through here and refused by
// parseReport, whereas a join without its table fails at once.
Section sectionOf(const QJsonObject& o, const QString& name, const FontStyle& font) {
    Section s;
    s.name = name;
    const QString where = name.isEmpty() ? QStringLiteral("reporte") : QStringLiteral("subreporte %1").arg(name);
    const QJsonObject data = o.value(QLatin1String("data")).toObject();
    s.data.table = tableOf(data, where);
    for (const QJsonValue& jv : data.value(QLatin1String("joins")).toArray()) {
        const QJsonObject jo = jv.toObject();
        JoinPlan j;
        j.table = tableOf(jo, where);
        if (j.table.isEmpty()) defFail(QStringLiteral("%1: una unión no indica su tabla").arg(where));
        j.left = str(jo, "type").compare(QLatin1String("left"), Qt::CaseInsensitive) == 0;
        // Each pair: an earlier table's column, then the joined table's.
        for (auto p : equalities(str(jo, "on"), where + QStringLiteral(" (unión con ") + j.table + QLatin1Char(')'))) {
            // Puts the joined table's column second whichever way it was written: for a join with
            // DET, "{DET.ID} = {CAB.ID}" is stored as (CAB.ID, DET.ID).
            if (p.first.section(QLatin1Char('.'), 0, 0).compare(j.table, Qt::CaseInsensitive) == 0)
                std::swap(p.first, p.second);
            j.on.append(p);
        }
        s.data.joins.append(j);
    }
    if (!str(data, "where").trimmed().isEmpty()) {
        try {
            s.data.where = parseSelection(str(data, "where"));
        } catch (const base::VbError& e) {
            throw base::VbError(kFormulaError, QStringLiteral("%1: %2").arg(where, e.Description()),
                                QStringLiteral("Reportes"));
        }
    }
    for (const QJsonValue& sv : data.value(QLatin1String("sort")).toArray()) s.data.sort << sv.toString();

    const QJsonObject formulas = o.value(QLatin1String("formulas")).toObject();
    for (auto it = formulas.begin(); it != formulas.end(); ++it) {
        const QString text = it.value().toString();
        NodePtr n;
        try {
            // A blank formula is kept as a null node instead of being skipped, so the section
            // still knows its name.
            n = text.trimmed().isEmpty() ? nullptr : parseFormula(text, Mode::Layout);
        } catch (const base::VbError& e) {
            throw base::VbError(kFormulaError, QStringLiteral("%1, fórmula %2: %3").arg(where, it.key(), e.Description()),
                                QStringLiteral("Reportes"));
        }
        // The upper-case key makes lookups independent of case; formulaNames keeps the spelling of
        // the file under the same key.
        s.formulas.insert(it.key().toUpper(), n);
        s.formulaNames.insert(it.key().toUpper(), it.key());
    }
    const QJsonObject params = o.value(QLatin1String("parameters")).toObject();
    for (auto it = params.begin(); it != params.end(); ++it) {
        QString key = it.key();
        // "@Desde" and "Desde" name the same parameter, and both are stored as "DESDE".
        if (key.startsWith(QLatin1Char('@'))) key = key.mid(1);
        s.parameters.insert(key.toUpper(), it.value().toVariant());
    }
    s.pageHeader = bandsOf(o.value(QLatin1String("pageHeader")), font, where + QStringLiteral(" pageHeader"));
    s.reportHeader = bandsOf(o.value(QLatin1String("reportHeader")), font, where + QStringLiteral(" reportHeader"));
    s.detail = bandsOf(o.value(QLatin1String("detail")), font, where + QStringLiteral(" detail"));
    s.reportFooter = bandsOf(o.value(QLatin1String("reportFooter")), font, where + QStringLiteral(" reportFooter"));
    s.pageFooter = bandsOf(o.value(QLatin1String("pageFooter")), font, where + QStringLiteral(" pageFooter"));
    int gi = 0;
    for (const QJsonValue& gv : o.value(QLatin1String("groups")).toArray()) {
        const QJsonObject go = gv.toObject();
        const QString here = QStringLiteral("%1 grupo %2").arg(where, QString::number(gi++));
        Group g;
        g.key = formulaOf(go, "key", here);
        // The key may not be missing or blank: without it there would be no value whose change
        // could start a new group.
        if (!g.key) defFail(QStringLiteral("%1: falta la clave del grupo").arg(here));
        g.newPage = flag(go, "newPage", false);
        g.header = bandsOf(go.value(QLatin1String("header")), font, here + QStringLiteral(" header"));
        g.footer = bandsOf(go.value(QLatin1String("footer")), font, here + QStringLiteral(" footer"));
        s.groups.push_back(g);
    }
    return s;
}

// Accepts a [width, height] pair in millimetres or a paper name. A pair leaves the name empty,
// which marks a custom size, and a missing number falls back to the A4 measure.
QSizeF pageSizeOf(const QJsonValue& v, QString* name) {
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        *name = QString();
        return QSizeF(a.at(0).toDouble(210), a.at(1).toDouble(297));
    }
    const QString s = v.toString(QStringLiteral("A4")).toUpper();
    *name = s;
    if (s == QLatin1String("LETTER")) return QSizeF(215.9, 279.4);
    if (s == QLatin1String("LEGAL")) return QSizeF(215.9, 355.6);
    if (s == QLatin1String("A5")) return QSizeF(148, 210);
    *name = QStringLiteral("A4");
    // An unknown name, say "B7", ends here as A4 in both name and size, so the two cannot
    // disagree.
    return QSizeF(210, 297);
}

QJsonObject readJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) defFail(QStringLiteral("No se pudo leer el Reporte: %1").arg(path));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    // The root must be an object; an array or a bare value is refused even when it is valid JSON.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        defFail(QStringLiteral("El archivo de reporte %1 no es válido: %2 (posición %3)")
                    .arg(QFileInfo(path).fileName(), err.errorString(), QString::number(err.offset)));
    return doc.object();
}

// Lays a report over the layout named in its "base", which may itself have a base. Keys of the
// derived file replace the base's whole, so a "detail" of its own discards the inherited detail
// bands; formulas and parameters are the exception and merge entry by entry.
QJsonObject mergeBase(const QJsonObject& json, const QString& dir, int depth) {
    const QString baseName = json.value(QLatin1String("base")).toString();
    if (baseName.isEmpty()) return json;
    // Stops bases that refer to each other in a circle. The first file has depth 0, so a chain of
    // nine bases still loads and a tenth fails.
    if (depth > 8) defFail(QStringLiteral("Demasiados niveles de \"base\" en el reporte"));
    const QString basePath = resolveReportPath(baseName, dir);
    if (basePath.isEmpty()) defFail(QStringLiteral("No se encontró el Reporte base: %1").arg(baseName));
    // The next base is looked for from the folder of the file that names it, not from the folder
    // of the first report.
    QJsonObject merged = mergeBase(readJson(basePath), QFileInfo(basePath).path(), depth + 1);
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() == QLatin1String("base")) continue;
        if ((it.key() == QLatin1String("formulas") || it.key() == QLatin1String("parameters")) && it.value().isObject()) {
            // With base formulas A and B and a derived file that gives only B, the result keeps
            // the base's A and takes the new B. Names are compared with their case here, before
            // sectionOf turns them to upper case.
            QJsonObject m = merged.value(it.key()).toObject();
            const QJsonObject add = it.value().toObject();
            for (auto a = add.begin(); a != add.end(); ++a) m.insert(a.key(), a.value());
            merged.insert(it.key(), m);
        } else {
            merged.insert(it.key(), it.value());
        }
    }
    // parseReport stores the merged object in def.json, so parsing that object again needs no base
    // file.
    merged.remove(QStringLiteral("base"));
    return merged;
}

// Turns a cell or parameter of a saved report back into a value. Types JSON lacks travel as small
// objects: {"d": ...} is an ISO date and time, {"b": ...} is binary data in Base64. Numbers return
// as double, whole ones too, and any other object or an array becomes nullValue().
QVariant decodeValue(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return nullValue();
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) return v.toString();
    const QJsonObject o = v.toObject();
    if (o.contains(QLatin1String("d"))) return QDateTime::fromString(o.value(QLatin1String("d")).toString(), Qt::ISODate);
    if (o.contains(QLatin1String("b"))) return QByteArray::fromBase64(o.value(QLatin1String("b")).toString().toLatin1());
    return nullValue();
}

} // namespace

// Gathers the "TABLE.FIELD" names the section reads, each listed once where added here, from
// formulas, filter, joins, sort fields, bands and group keys. Join columns count although no
// element shows them, because the join itself needs them.
QStringList Section::fieldsUsed() const {
    QStringList out;
    auto visit = [&out](const NodePtr& n) { collectFields(n, out); };
    auto bands = [&](const QVector<Band>& bs) {
        for (const Band& b : bs) {
            visit(b.visible);
            for (const Element& e : b.elements) {
                visit(e.value);
                visit(e.visible);
                // Only the second name of a link is a column of this section; the first belongs to
                // the sub-report. That holds once parseReport has oriented the pairs, so for a
                // section with links this must run afterwards.
                for (const auto& l : e.links)
                    if (!out.contains(l.second)) out << l.second;
            }
        }
    };
    for (const NodePtr& f : formulas) visit(f);
    visit(data.where);
    for (const auto& j : data.joins)
        for (const auto& p : j.on) {
            if (!out.contains(p.first)) out << p.first;
            if (!out.contains(p.second)) out << p.second;
        }
    for (const QString& s : data.sort) {
        QString f = s.trimmed();
        // Strips the direction sign and then the braces: "-{Ventas.Fecha}" becomes "VENTAS.FECHA".
        if (f.startsWith(QLatin1Char('+')) || f.startsWith(QLatin1Char('-'))) f = f.mid(1).trimmed();
        if (f.startsWith(QLatin1Char('{')) && f.endsWith(QLatin1Char('}'))) f = f.mid(1, f.size() - 2).trimmed();
        if (!f.isEmpty() && !out.contains(f.toUpper())) out << f.toUpper();
    }
    bands(pageHeader);
    bands(reportHeader);
    bands(detail);
    bands(reportFooter);
    bands(pageFooter);
    for (const Group& g : groups) {
        visit(g.key);
        bands(g.header);
        bands(g.footer);
    }
    return out;
}

// Trims and upper-cases the name to match the keys parseReport inserts. The pointer refers into
// this definition's own table, so it must not outlive the definition or a change to its
// sub-reports; null means there is no such sub-report.
const Section* ReportDefinition::subreport(const QString& name) const {
    const auto it = subreports.constFind(name.trimmed().toUpper());
    return it == subreports.constEnd() ? nullptr : &it.value();
}

QString reportFolderFor(const QString& programDir) {
    if (programDir.isEmpty()) return QString();
    for (const QString& rel : {QStringLiteral("reports"), QStringLiteral("../share/agenda/reports")}) {
        const QDir d(QDir(programDir).filePath(rel));
        // A folder counts only if it holds at least one .rpd file, so an empty "reports" folder
        // does not hide the installed one.
        if (d.exists() && !d.entryList({QStringLiteral("*.rpd")}, QDir::Files).isEmpty())
            return QDir::cleanPath(d.absolutePath());
    }
    return QString();
}

// Answers the absolute path of the first usable file, or an empty string when there is none;
// throwing is left to the callers. A given path is split into directory and file name, and the
// name is then tried in the other search folders too, so a report moved from its old directory can
// still be found.
QString resolveReportPath(const QString& nameOrPath, const QString& folder) {
    QString s = nameOrPath.trimmed();
    if (s.isEmpty()) return QString();
    const QString reportFolder = normalizedFolder(folder);
    QString dir, file;
    if (s.contains(QLatin1Char('\\')) || s.contains(QLatin1Char('/'))) {
        const QString local = base::localPath(s, QString());
        const QFileInfo fi(local);
        dir = fi.path();
        file = fi.fileName();
        // A directory that is still relative is taken under the report folder rather than the
        // process's current directory.
        if (QDir::isRelativePath(dir) && !reportFolder.isEmpty()) dir = QDir(reportFolder).filePath(dir);
    } else {
        dir = reportFolder;
        file = s;
    }
    QStringList names;
    // The candidates in order of preference: "Ventas.rpt" tries itself and then "Ventas.rpd",
    // while plain "Ventas" tries "Ventas.rpd" first.
    const QString lower = file.toLower();
    if (lower.endsWith(QLatin1String(".rpt"))) {
        names << file << file.left(file.size() - 4) + QStringLiteral(".rpd");
    } else if (lower.endsWith(QLatin1String(".rpd"))) {
        names << file;
    } else {
        names << file + QStringLiteral(".rpd") << file;
    }
    // Folders come before names: a "Ventas.rpd" in the first folder wins over a "Ventas.rpt" in
    // the second.
    for (const QString& d : searchDirs(dir, reportFolder)) {
        for (const QString& n : names) {
            const QString p = base::findFileNoCase(d, n);
            const QFileInfo fi(p);
            if (!fi.isFile()) continue;
            // An .rpd file is accepted by its extension; any other must carry the format mark. An
            // .rpt in a foreign format is thus passed over and the search goes on to the .rpd
            // layout of the same name.
            if (n.endsWith(QLatin1String(".rpd"), Qt::CaseInsensitive) || isOurFile(p)) return fi.absoluteFilePath();
        }
    }
    return QString();
}

// True means that a file was found, not that it is valid: an .rpd is not opened here, and
// loadReport may still throw for it.
bool reportExists(const QString& path, const QString& folder) { return !resolveReportPath(path, folder).isEmpty(); }

ReportDefinition parseReport(const QJsonObject& source, const QString& baseDir, const QString& path) {
    const QString format = source.value(QLatin1String("format")).toString();
    if (format == kSavedFormat) {
        // A saved report wraps a complete layout, which goes through the same parsing and checks
        // as one read from its own file and must carry its own format mark.
        ReportDefinition def = parseReport(source.value(QLatin1String("definition")).toObject(), baseDir, path);
        auto saved = std::make_shared<SavedData>();
        const QJsonObject values = source.value(QLatin1String("values")).toObject();
        const QJsonObject formulas = values.value(QLatin1String("formulas")).toObject();
        for (auto it = formulas.begin(); it != formulas.end(); ++it) saved->formulas.insert(it.key(), it.value().toString());
        const QJsonObject params = values.value(QLatin1String("parameters")).toObject();
        for (auto it = params.begin(); it != params.end(); ++it) saved->parameters.insert(it.key(), decodeValue(it.value()));
        const QJsonObject rows = source.value(QLatin1String("rows")).toObject();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            const QJsonObject ro = it.value().toObject();
            QStringList cols;
            for (const QJsonValue& c : ro.value(QLatin1String("columns")).toArray()) cols << c.toString();
            RowSource rs(cols);
            for (const QJsonValue& rv : ro.value(QLatin1String("rows")).toArray()) {
                std::vector<QVariant> row;
                for (const QJsonValue& cell : rv.toArray()) row.push_back(decodeValue(cell));
                rs.addRow(std::move(row));
            }
            saved->rows.insert(it.key().toUpper(), rs);
        }
        // Attached for this format alone; a plain layout leaves parseReport without saved data.
        def.saved = saved;
        return def;
    }
    if (format != kFormat)
        defFail(QStringLiteral("El archivo %1 no es un reporte de este sistema")
                    .arg(path.isEmpty() ? QStringLiteral("indicado") : QFileInfo(path).fileName()));
    // The merge comes before any key is read, so title, page, tables and bands may come from a
    // base.
    const QJsonObject json = mergeBase(source, baseDir, 0);

    ReportDefinition def;
    def.json = json;
    def.path = path;
    def.title = str(json, "title");
    def.font = fontOf(json, FontStyle());
    const QJsonObject page = json.value(QLatin1String("page")).toObject();
    def.page.sizeMm = pageSizeOf(page.value(QLatin1String("size")), &def.page.sizeName);
    def.page.landscape = str(page, "orientation").compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
    const QJsonArray m = page.value(QLatin1String("margins")).toArray();
    // The file lists margins as top, right, bottom, left, whereas QMarginsF takes left, top,
    // right, bottom: [10, 15, 20, 25] gives left 25, top 10, right 15, bottom 20. A list of any
    // other length keeps the default margins.
    if (m.size() == 4)
        def.page.marginsMm = QMarginsF(m.at(3).toDouble(), m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble());
    // The cast assigns just the part inherited from Section.
    static_cast<Section&>(def) = sectionOf(json, QString(), def.font);
    if (def.data.table.isEmpty()) defFail(QStringLiteral("El reporte no indica su tabla de datos"));
    const QJsonObject subs = json.value(QLatin1String("subreports")).toObject();
    for (auto it = subs.begin(); it != subs.end(); ++it) {
        Section sub = sectionOf(it.value().toObject(), it.key(), def.font);
        if (sub.data.table.isEmpty()) defFail(QStringLiteral("El subreporte %1 no indica su tabla de datos").arg(it.key()));
        def.subreports.insert(it.key().toUpper(), sub);
    }
    // Every column a section reads must come from one of its own tables.
    auto check = [](const Section& s) {
        for (const QString& f : s.fieldsUsed()) {
            // The table is the text before the dot, "VENTAS" for "VENTAS.TOTAL". A sort field
            // written without its table is taken whole as a table name, and so is refused unless a
            // table is called that.
            const QString table = f.section(QLatin1Char('.'), 0, 0);
            if (s.data.declaredTable(table).isEmpty())
                defFail(QStringLiteral("El reporte usa el campo {%1}, de una tabla que no figura entre sus datos").arg(f));
        }
    };
    // A sub-report link reads "{SUB.FIELD} = {MAIN.FIELD}"; either order is accepted.
    auto orient = [&def](QVector<Band>& bands) {
        for (Band& b : bands)
            for (Element& e : b.elements) {
                if (e.type != Element::Subreport) continue;
                const Section* sub = def.subreport(e.subreport);
                // A reference to a sub-report that is not defined is caught at load time, before
                // any printing starts.
                if (!sub) defFail(QStringLiteral("El reporte no define el subreporte %1").arg(e.subreport));
                for (auto& l : e.links)
                    if (sub->data.declaredTable(l.first.section(QLatin1Char('.'), 0, 0)).isEmpty())
                        std::swap(l.first, l.second);
            }
    };
    // The links must be turned before the check below, because fieldsUsed counts the second name
    // of each as a column of the main report.
    orient(def.pageHeader);
    orient(def.reportHeader);
    orient(def.detail);
    orient(def.reportFooter);
    orient(def.pageFooter);
    for (Group& g : def.groups) {
        orient(g.header);
        orient(g.footer);
    }
    Section mainOnly = def;
    check(mainOnly);
    // Each sub-report is checked against its own tables; the main report's tables do not count for
    // it.
    for (const Section& s : def.subreports) {
        Section copy = s;
        check(copy);
    }
    return def;
}

ReportDefinition loadReport(const QString& nameOrPath, const QString& folder) {
    const QString path = resolveReportPath(nameOrPath, folder);
    if (path.isEmpty()) defFail(QStringLiteral("No se encontró el Reporte: %1").arg(nameOrPath.trimmed()));
    // The file's own folder goes along as the starting point for its "base", so a layout and its
    // base can sit side by side outside the report folder.
    return parseReport(readJson(path), QFileInfo(path).path(), path);
}

} // namespace inhouse::report
