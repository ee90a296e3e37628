/*
 * Turns a report definition and the rows it asks for into drawn pages and a flow of text rows.
 * RunOptions gathers the caller's values; runReport() builds a Layout over the live provider or
 * over saved rows, and Layout::run() reads and sorts the main rows, opens a page and prints the
 * bands in order. Expressions are evaluated through a Ctx, which fixes one row and one range of
 * rows and shares the Layout's memo of totals. emitBand() measures a band, decides on page breaks
 * and fills both outputs in the same pass, so state such as the vertical position must be current
 * before each call.
 */
#include "platform/inhouse/report/ReportEngine.h"
#include <QRegularExpression>
#include "platform/inhouse/report/Format.h"
#include "base/Paths.h"
#include <QFileInfo>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QJsonArray>
#include <algorithm>
#include <map>
#include <tuple>
#include <memory>
#include <numeric>

namespace inhouse::report {

// ---- options -----------------------------------------------------------------------------------

void RunOptions::setFormula(const QString& name, const QString& value) {
    // "{@Total}", "@Total" and "Total" all end up under the key TOTAL, the form Ctx::formula()
    // looks up. For the first, mid(2, 5) of its 8 characters leaves "Total".
    QString n = name.trimmed();
    if (n.startsWith(QLatin1String("{@")) && n.endsWith(QLatin1Char('}'))) n = n.mid(2, n.size() - 3).trimmed();
    if (n.startsWith(QLatin1Char('@'))) n = n.mid(1);
    formulas.insert(n.toUpper(), value);
    // The spelling as given is kept beside the key, because run() writes it into the document for
    // saved report data.
    formulaNames.insert(n.toUpper(), n);
}

bool RunOptions::addFormulaAssignment(const QString& text) {
    // Blank text is no error: false tells the caller that nothing was set.
    if (text.trimmed().isEmpty()) return false;
    // The first "=" divides name from value, so the value may hold more of them. A text without
    // one, or starting with one, is refused.
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        throw base::VbError(kFormulaError, QStringLiteral("Asignación de fórmula no válida: %1").arg(text.trimmed()),
                            QStringLiteral("Reportes"));
    const QString name = text.left(eq).trimmed();
    const QString rest = text.mid(eq + 1).trimmed();
    QString value = rest;
    if (!rest.isEmpty() && (rest[0] == QLatin1Char('\'') || rest[0] == QLatin1Char('"'))) {
        const QChar q = rest[0];
        const int last = rest.lastIndexOf(q);
        // Whatever follows the last matching quote is dropped, and a quote that is never closed
        // just loses its opening mark. Nombre='D''Alba' is cut to D''Alba here and becomes D'Alba
        // below.
        value = last > 0 ? rest.mid(1, last - 1) : rest.mid(1);
        // A value written with doubled quotes reads back with single ones.
        value.replace(QString(2, q), QString(q));
    }
    setFormula(name, value);
    return true;
}

// Accepts "name;value;..." or "name=value". The semicolon is tested first, so "CUENTAD;a=b" sets
// CUENTAD to "a=b".
bool RunOptions::addParameterAssignment(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    QString name, value;
    if (t.contains(QLatin1Char(';'))) {
        name = t.section(QLatin1Char(';'), 0, 0);
        // A third part after another semicolon is ignored: "CUENTAD;100;true" gives 100.
        value = t.section(QLatin1Char(';'), 1, 1);
    } else if (t.contains(QLatin1Char('='))) {
        name = t.section(QLatin1Char('='), 0, 0);
        // Everything after the first "=" belongs to the value, further "=" signs included.
        value = t.section(QLatin1Char('='), 1);
    } else {
        throw base::VbError(kFormulaError, QStringLiteral("Parámetro no válido: %1").arg(t), QStringLiteral("Reportes"));
    }
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('@'))) name = name.mid(1);
    parameters.insert(name.toUpper(), value);
    return true;
}

// ---- engine ------------------------------------------------------------------------------------

namespace {

// One sort criterion. After parseSortField() the node is a plain field, which fetch() relies on
// when it reads its table and name.
struct SortKey {
    NodePtr node;
    bool descending = false;
};

// Reads "+{TABLE.FIELD}" or "-{TABLE.FIELD}"; without a sign the order is ascending.
SortKey parseSortField(const QString& text) {
    QString t = text.trimmed();
    SortKey k;
    if (t.startsWith(QLatin1Char('+'))) t = t.mid(1);
    else if (t.startsWith(QLatin1Char('-'))) {
        k.descending = true;
        t = t.mid(1);
    }
    t = t.trimmed();
    try {
        k.node = parseFormula(t, Mode::Selection);
    } catch (const base::VbError& e) {
        // The parser's error is thrown again with the whole sort text in it, so the message shows
        // which sort field was refused.
        throw base::VbError(kFormulaError,
                            QStringLiteral("Campo de orden no válido \"%1\": %2").arg(text.trimmed(), e.Description()),
                            QStringLiteral("Reportes"));
    }
    if (k.node->kind != Node::Field)
        throw base::VbError(kFormulaError, QStringLiteral("El campo de orden debe ser un campo: %1").arg(text.trimmed()),
                            QStringLiteral("Reportes"));
    return k;
}

// Builds the font in page units: a pixel is a tenth of a point, so 9 points become 90. The floor
// of 1 is there because Qt refuses a pixel size of zero or less.
QFont makeFont(const FontStyle& f) {
    QFont font(f.family);
    font.setPixelSize(std::max(1, qRound(f.size * 10.0)));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Without hinting, glyph widths scale evenly, so a text measured here still fits when paint()
    // scales the page to a device.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    // No ligatures: a PDF reader then finds "filtros" as typed, not with an "fi" glyph.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Whether a text holds white space between its words (a blank inside it once trimmed). Plain
// ASCII, which nearly every printed value is, is looked at directly; other texts go through the
// regular expression's own idea of a blank.
bool hasInnerBlank(const QString& text) {
    const QString t = text.trimmed();
    bool ascii = true;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        // The range from tab to carriage return also takes in line feed, vertical tab and form
        // feed, so a text of several lines counts as having a blank.
        if (u == u' ' || (u >= u'\t' && u <= u'\r')) return true;
    }
    if (ascii) return false;
    static const QRegularExpression blank(QStringLiteral("\\s"));
    return t.contains(blank);
}

class Layout;

// The rows of one read, in printing order once fetch() has returned. Each entry of groupKeys
// belongs to the row with the same index, so the two must be reordered together.
struct SectionRun {
    int id = 0; // tells the rows of one read from those of another
    // Not owned: points into the definition, which must outlive the run.
    const Section* section = nullptr;
    RowSource rows;
    std::vector<std::vector<QVariant>> groupKeys; // per row, per group level
};

// What an expression sees: one current row plus the range [begin, end) its totals cover. It keeps
// references to the layout and the read, so it must not outlive either. Row -1 stands for "no
// row", as in a report without data.
class Ctx : public EvalContext {
public:
    Ctx(const Layout& lay, const SectionRun& run, int row, int begin, int end)
        : m_lay(lay), m_run(run), m_row(row), m_begin(begin), m_end(end) {}
    QVariant field(const QString& table, const QString& field) const override {
        // With no current row a field reads as null, so headers and footers of an empty report can
        // still be evaluated.
        if (m_row < 0 || m_row >= m_run.rows.rowCount()) return nullValue();
        const int i = m_run.rows.indexOf(table, field);
        // A column that was not read gives null too, not an error; fetch() therefore has to ask
        // for every field it needs.
        return i < 0 ? nullValue() : m_run.rows.value(m_row, i);
    }
    QVariant formula(const QString& name) const override;
    QVariant parameter(const QString& name) const override;
    QVariant special(const QString& name) const override;
    QVariant aggregate(const QString& fn, const NodePtr& arg) const override;
    int row() const { return m_row; }

private:
    QVariant aggregateOver(const QString& fn, const NodePtr& arg, int begin, int end) const;
    const Layout& m_lay;
    const SectionRun& m_run;
    int m_row, m_begin, m_end;
    // Nesting of formula calls in this context, used by formula() to stop endless recursion.
    mutable int m_depth = 0;
    // A formula has no side effects: its value for this row and range is worked out once (the
    // bands of a row test the same formulas in turn).
    mutable QHash<QString, QVariant> m_formulas;
};

// The state of one report run: the vertical position, the open page and the caches. The
// definition, provider and options are held by reference and must outlive it. An object serves one
// run, because run() moves the document out at the end.
class Layout {
public:
    Layout(const ReportDefinition& def, DataProvider& data, const RunOptions& opt) : m_def(def), m_data(data), m_opt(opt) {
        // Taken once, so that PrintDate and PrintTime agree on all pages of the run.
        m_printTime = opt.printTime.isValid() ? opt.printTime : QDateTime::currentDateTime();
        m_keepOrder = def.saved != nullptr; // saved rows are already in their printed order
        const QSizeF page = def.page.orientedMm();
        m_doc.title = def.title;
        m_doc.pageSizeMm = page;
        m_doc.paperName = def.page.sizeName;
        m_doc.landscape = def.page.landscape;
        m_left = mmToUnits(def.page.marginsMm.left());
        m_top = mmToUnits(def.page.marginsMm.top());
        m_pageHeight = mmToUnits(page.height());
        m_bottom = m_pageHeight - mmToUnits(def.page.marginsMm.bottom());
        double footer = 0;
        // The footer's room is set aside on each page from the declared heights, whether or not a
        // band turns out visible. On A4 with a 10 mm bottom margin and 8 mm of footer, the body
        // ends at 297 - 10 - 8 = 279 mm.
        for (const Band& b : def.pageFooter) footer += mmToUnits(b.height);
        m_contentBottom = m_bottom - footer;
    }

    ReportDocument run() {
        SectionRun main = fetch(m_def, QString(), m_opt.selection, nullptr, nullptr, true);
        // Must be set before the first newPage(), whose page header bands are evaluated against
        // the main rows.
        m_main = &main;
        m_doc.definitionJson = m_def.json;
        // The options are keyed in upper case; the document gets the names as the caller wrote
        // them.
        for (auto it = m_opt.formulas.begin(); it != m_opt.formulas.end(); ++it)
            m_doc.formulas.insert(m_opt.formulaNames.value(it.key(), it.key()), it.value());
        for (auto it = m_opt.parameters.begin(); it != m_opt.parameters.end(); ++it)
            m_doc.parameters.insert(it.key(), it.value());
        // Copied after fetch() has sorted them, which is why saved rows need no sorting when
        // printed again.
        m_doc.rows.insert(QString(), main.rows);

        // A page has to exist before any band is emitted, since page() returns the last one.
        newPage(0);
        const int n = main.rows.rowCount();
        // The report header sees the first row and the report footer the last, both with totals
        // over all rows. Without rows both contexts stand on row -1 and the range is empty.
        Ctx all(*this, main, n > 0 ? 0 : -1, 0, n);
        emitBands(m_def.reportHeader, main, all, 0, FlowRow::ReportHeader);
        emitRows(main, 0, true);
        Ctx last(*this, main, n - 1, 0, n);
        emitBands(m_def.reportFooter, main, last, 0, FlowRow::ReportFooter);
        // Closes the last page; the earlier ones were closed by breakPage().
        finishPage();
        // Sub-report rows are read while the bands print, so they are complete only at this point.
        for (auto it = m_savedSubRows.begin(); it != m_savedSubRows.end(); ++it) m_doc.rows.insert(it.key(), it.value());
        return std::move(m_doc);
    }

    const ReportDefinition& def() const { return m_def; }
    const RunOptions& options() const { return m_opt; }
    const QDateTime& printTime() const { return m_printTime; }

private:
    friend class Ctx;

    // Reads the rows of the main report or of one sub-report, sorts them and records their group
    // keys. The links, if given, narrow the rows to those of the outer row, and outer supplies the
    // values the selection refers to.
    SectionRun fetch(const Section& section, const QString& name, const QString& selectionText,
                     const QList<QPair<QString, QVariant>>* links, const EvalContext* outer, bool main) {
        SectionRun run;
        run.id = ++m_runs;
        run.section = &section;
        NodePtr selection;
        try {
            selection = parseSelection(selectionText);
        } catch (const base::VbError& e) {
            throw base::VbError(kFormulaError, QStringLiteral("Fórmula de selección no válida: %1").arg(e.Description()),
                                QStringLiteral("Reportes"));
        }
        QStringList fields = section.fieldsUsed();
        // The caller's sort fields, else the layout's own. The callers name their sort field by
        // the voucher family ("+{V_Mv_CpteInsumos.Id}" for every "OP"), whatever layout prints it:
        // a field of a table this layout does not read has nothing to order by, so it is passed
        // over and the layout's own order stands. A text outside the grammar is still refused.
        std::vector<SortKey> sortKeys;
        auto addSortKeys = [&](const QStringList& texts) {
            for (const QString& s : texts) {
                if (s.trimmed().isEmpty()) continue;
                SortKey k = parseSortField(s);
                if (section.data.declaredTable(k.node->table).isEmpty()) continue;
                const QString f = (k.node->table + QLatin1Char('.') + k.node->name).toUpper();
                // The sort field may be printed nowhere, so it is added to the fields to read;
                // otherwise its key could come out null on every row.
                if (!fields.contains(f)) fields << f;
                sortKeys.push_back(k);
            }
        };
        // Sort fields from the caller apply to the main report alone; a sub-report keeps its own
        // order.
        if (main) addSortKeys(m_opt.sortFields);
        if (sortKeys.empty()) addSortKeys(section.data.sort);
        if (links) {
            for (const auto& l : *links) {
                if (!fields.contains(l.first)) fields << l.first;
                // Each link becomes a condition "field = value" built directly as nodes and joined
                // to the selection with "and". The value stays a typed value and never passes
                // through formula text, so quotes or dates in it need no escaping.
                auto field = std::make_shared<Node>();
                field->kind = Node::Field;
                field->table = l.first.section(QLatin1Char('.'), 0, 0);
                // Everything after the first dot is the field name, so a name with a dot in it
                // survives.
                field->name = l.first.section(QLatin1Char('.'), 1);
                auto value = std::make_shared<Node>();
                value->value = l.second;
                auto eq = std::make_shared<Node>();
                eq->kind = Node::Binary;
                eq->name = QStringLiteral("=");
                eq->kids = {field, value};
                selection = andNodes(selection, eq);
            }
        }
        FetchRequest req;
        req.section = name;
        req.plan = &section.data;
        req.fields = fields;
        req.selection = selection;
        // The main read has no row yet, so its selection is evaluated on row -1: parameters and
        // formulas answer, fields are null. A sub-report uses the outer band's row instead.
        Ctx values(*this, run, -1, 0, 0);
        req.values = outer ? outer : &values;
        run.rows = m_data.fetch(req);

        // Order: group keys first, then the sort fields; rows of equal keys keep the order read.
        const int n = run.rows.rowCount();
        std::vector<std::vector<QVariant>> keys(static_cast<size_t>(n));
        std::vector<bool> desc;
        // Groups sort ascending. This list and the keys below must be filled in the same order,
        // groups first, because the comparison walks them by index.
        for (size_t g = 0; g < static_cast<size_t>(section.groups.size()); ++g) desc.push_back(false);
        for (const auto& k : sortKeys) desc.push_back(k.descending);
        for (int i = 0; i < n; ++i) {
            Ctx c(*this, run, i, 0, n);
            auto& kv = keys[static_cast<size_t>(i)];
            for (const Group& g : section.groups) kv.push_back(evaluate(g.key, c));
            for (const auto& k : sortKeys) kv.push_back(evaluate(k.node, c));
        }
        if (!desc.empty() && n > 1 && !m_keepOrder) {
            // Sorts indexes rather than rows, so the comparison can use keys worked out beforehand
            // and each row is moved just once.
            std::vector<int> order(static_cast<size_t>(n));
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const auto& ka = keys[static_cast<size_t>(a)];
                const auto& kb = keys[static_cast<size_t>(b)];
                for (size_t i = 0; i < desc.size(); ++i) {
                    const bool na = isNullValue(ka[i]), nb = isNullValue(kb[i]);
                    int c = 0;
                    // Null comes before any value in ascending order and after it in descending
                    // order; two nulls are equal and leave the choice to the next key.
                    if (na || nb) c = na == nb ? 0 : (na ? -1 : 1);
                    else c = compareValues(ka[i], kb[i]).value_or(0);
                    if (c != 0) return desc[i] ? c > 0 : c < 0;
                }
                return false;
            });
            std::vector<std::vector<QVariant>> sorted;
            sorted.reserve(static_cast<size_t>(n));
            std::vector<std::vector<QVariant>> sortedKeys;
            sortedKeys.reserve(static_cast<size_t>(n));
            for (int i : order) {
                // Moving out of the old vector is fine because each index occurs once in the
                // order.
                sorted.push_back(std::move(run.rows.rows()[static_cast<size_t>(i)]));
                sortedKeys.push_back(std::move(keys[static_cast<size_t>(i)]));
            }
            run.rows.rows() = std::move(sorted);
            keys = std::move(sortedKeys);
        }
        const size_t groupCount = static_cast<size_t>(section.groups.size());
        run.groupKeys.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto& kv = keys[static_cast<size_t>(i)];
            // The group keys come first in each list and the sort keys after them are dropped:
            // with two groups and one sort field, the first two of three are kept.
            run.groupKeys[static_cast<size_t>(i)].assign(kv.begin(), kv.begin() + static_cast<long>(groupCount));
        }
        return run;
    }

    // Whether two rows belong to the same group. Nulls match each other, so rows without a key
    // form one group; values that cannot be compared count as different.
    static bool sameKey(const QVariant& a, const QVariant& b) {
        const bool na = isNullValue(a), nb = isNullValue(b);
        if (na || nb) return na == nb;
        return compareValues(a, b).value_or(1) == 0;
    }

    // Prints the rows with their group headers and footers by comparing each row's keys with those
    // of the row before. With keys (A,1), (A,2), (B,2), the second row closes and opens the inner
    // group only; the third closes inner then outer and opens outer then inner, although its inner
    // key is unchanged.
    void emitRows(const SectionRun& run, double xOffset, bool main) {
        const Section& s = *run.section;
        const int n = run.rows.rowCount();
        const int levels = static_cast<int>(s.groups.size());
        std::vector<int> groupBegin(static_cast<size_t>(levels), 0), groupEnd(static_cast<size_t>(levels), 0);
        // Finds the row after the last one of the group starting at start. The outer levels are
        // compared too: in the example above, the inner group that starts at row 1 ends at 2,
        // because the outer key changes there.
        auto groupEndFrom = [&](int level, int start) {
            int e = start + 1;
            while (e < n) {
                bool same = true;
                for (int l = 0; l <= level && same; ++l)
                    same = sameKey(run.groupKeys[static_cast<size_t>(e)][static_cast<size_t>(l)],
                                   run.groupKeys[static_cast<size_t>(start)][static_cast<size_t>(l)]);
                if (!same) break;
                ++e;
            }
            return e;
        };
        for (int i = 0; i < n; ++i) {
            // Page headers and footers read this row. A sub-report leaves it alone, so a page
            // break inside one still shows the main report's row.
            if (main) m_currentRow = i;
            // The outermost level that changed: 0 on the first row opens all groups, and levels
            // means that none changed.
            int changed = i == 0 ? 0 : levels;
            if (i > 0) {
                for (int l = 0; l < levels; ++l)
                    if (!sameKey(run.groupKeys[static_cast<size_t>(i)][static_cast<size_t>(l)],
                                 run.groupKeys[static_cast<size_t>(i - 1)][static_cast<size_t>(l)])) {
                        changed = l;
                        break;
                    }
                for (int l = levels - 1; l >= changed; --l) {
                    // Footers close from the inside out and stand on the previous row, the last of
                    // the group, with the group's own range. This must happen before groupBegin
                    // and groupEnd are overwritten below.
                    Ctx c(*this, run, i - 1, groupBegin[static_cast<size_t>(l)], groupEnd[static_cast<size_t>(l)]);
                    emitBands(s.groups[l].footer, run, c, xOffset, FlowRow::GroupFooter);
                }
            }
            for (int l = changed; l < levels; ++l) {
                groupBegin[static_cast<size_t>(l)] = i;
                groupEnd[static_cast<size_t>(l)] = groupEndFrom(l, i);
                // The break is only noted here and made by the next visible band. The first row
                // asks for none, as its page is already open.
                if (s.groups[l].newPage && i > 0) m_breakPending = true;
                // The end of the group is known before its header prints, so a Sum in the header
                // covers the whole group.
                Ctx c(*this, run, i, i, groupEnd[static_cast<size_t>(l)]);
                // A group header is not left alone at the foot of a page.
                double reserve = 0;
                // Takes the tallest detail band by its declared height, visible or not.
                for (const Band& d : s.detail) reserve = std::max(reserve, mmToUnits(d.height));
                emitBands(s.groups[l].header, run, c, xOffset, FlowRow::GroupHeader, reserve);
            }
            // In a detail band the totals cover every row of the read, not just the group.
            Ctx c(*this, run, i, 0, n);
            emitBands(s.detail, run, c, xOffset, FlowRow::Detail);
        }
        if (n > 0) {
            // The loop closes a group when a later row differs; the groups still open after the
            // last row are closed here.
            for (int l = levels - 1; l >= 0; --l) {
                Ctx c(*this, run, n - 1, groupBegin[static_cast<size_t>(l)], groupEnd[static_cast<size_t>(l)]);
                emitBands(s.groups[l].footer, run, c, xOffset, FlowRow::GroupFooter);
            }
        }
    }

    void emitBands(const QVector<Band>& bands, const SectionRun& run, const Ctx& ctx, double xOffset, FlowRow::Kind kind,
                   double reserve = 0) {
        for (const Band& b : bands) emitBand(b, run, ctx, xOffset, kind, reserve);
    }

    struct FontCache;
    // An element evaluated and measured but not yet placed. It carries the results from the first
    // pass of emitBand() to the second, so nothing is evaluated twice.
    struct Prepared {
        const Element* el = nullptr;
        QString text;
        QVariant raw;
        QFont font;
        // How much taller than its box a text became.
        double growth = 0; // units
        // How far the element moves down because of growing texts above it.
        double shift = 0; // units
        bool singleLine = false;
        bool rich = false; // laid out as rich text
    };

    // Makes a text fit its box whole, as a printed amount or name must: a single word (an amount,
    // a code, a date) stays on one line and is never broken at a thousands dot; a text that does
    // not wrap stays on one line; a wrapping text keeps to the box's height. When the text needs
    // more room than the box has, its font is made smaller, down to three fifths of its size;
    // only beyond that is a one-line text shortened with an ellipsis.
    void fitText(Prepared& p, const Element& e, const FontCache& fc) {
        const double w = mmToUnits(e.w);
        const double h = mmToUnits(e.h);
        // A text without a box width or without content keeps its font as it is.
        if (w <= 0 || p.text.isEmpty()) return;
        const bool oneWord = !hasInnerBlank(p.text);
        p.singleLine = !e.wrap || oneWord;
        const int align = e.align & ~Qt::AlignVertical_Mask;
        // A little room to spare, so the printer's and the screen's metrics agree on the fit.
        const double room = w * 0.985;
        auto fits = [&](const QFontMetricsF& m) {
            if (p.singleLine) return m.horizontalAdvance(p.text) <= room;
            const QRectF need = m.boundingRect(QRectF(0, 0, room, 1e7), align | Qt::TextWordWrap, p.text);
            // A box lower than one line is still granted a full line, and a fifth of a line is
            // tolerated on top, so small differences in metrics do not shrink the font.
            return need.width() <= room && need.height() <= std::max(h, m.height()) + m.height() * 0.2;
        };
        if (fits(fc.metrics)) return;
        QFont f = fc.font;
        const int size = f.pixelSize();
        const int least = std::max(1, qRound(size * 0.6));
        // Steps of about a twentieth of the current size: a 90-unit font tries 86, 82, 78, 75 and
        // so on down to 55, and then settles for the least size, 54.
        for (int px = size - std::max(1, size / 20); px >= least; px -= std::max(1, px / 20)) {
            f.setPixelSize(px);
            if (fits(QFontMetricsF(f))) {
                p.font = f;
                return;
            }
        }
        f.setPixelSize(least);
        p.font = f;
        // elidedText() returns the text unchanged when it fits at the smallest size, so that size
        // needs no separate test.
        if (p.singleLine) p.text = QFontMetricsF(f).elidedText(p.text, Qt::ElideRight, room);
    }

    // Prints one band in two passes. The first evaluates and measures all elements, because the
    // band's full height decides whether it still fits on the page; the second places them from
    // the settled top. Sub-reports come last, since they emit bands of their own and may open new
    // pages.
    void emitBand(const Band& band, const SectionRun& run, const Ctx& ctx, double xOffset, FlowRow::Kind kind,
                  double reserve) {
        // A hidden band takes no room and leaves a pending page break for the next visible one.
        if (band.visible && !isTrue(evaluate(band.visible, ctx))) return;
        std::vector<Prepared> items;
        items.reserve(static_cast<size_t>(band.elements.size()));
        double maxGrowth = 0;
        for (const Element& e : band.elements) {
            if (e.visible && !isTrue(evaluate(e.visible, ctx))) continue;
            Prepared p;
            p.el = &e;
            if (e.type == Element::Text) {
                const FontCache& fc = fontFor(e.font);
                p.font = fc.font;
                if (e.value) {
                    // The typed value is kept beside the formatted text, so the flow can hand on a
                    // number as a number.
                    p.raw = evaluate(e.value, ctx);
                    p.text = formatValue(p.raw, e.format);
                } else {
                    p.text = e.text;
                    p.raw = e.text;
                }
                p.rich = e.rich && Qt::mightBeRichText(p.text);
                if (p.rich) {
                    // Its marks make the layout (bold, line breaks); it grows to what that layout needs.
                    QTextDocument doc;
                    preparaTextoRico(doc, p.text, p.font, mmToUnits(e.w));
                    // Growing needs the consent of both element and band; otherwise the rich text
                    // keeps its declared box and paint() clips it there.
                    if (e.grow && band.canGrow) {
                        p.growth = std::max(0.0, doc.size().height() - mmToUnits(e.h));
                        maxGrowth = std::max(maxGrowth, p.growth);
                    }
                } else if (e.grow && band.canGrow && e.wrap && !p.text.isEmpty() && hasInnerBlank(p.text)) {
                    const QFontMetricsF& fm = fc.metrics;
                    const double w = mmToUnits(e.w);
                    const QRectF need = fm.boundingRect(QRectF(0, 0, w, 1e7),
                                                        (e.align & ~Qt::AlignVertical_Mask) | Qt::TextWordWrap, p.text);
                    // Needs 150 units in a box of 113: growth 37. A text that needs less than its
                    // box gives 0, so boxes never shrink.
                    p.growth = std::max(0.0, need.height() - mmToUnits(e.h));
                    maxGrowth = std::max(maxGrowth, p.growth);
                } else {
                    // Texts that cannot grow have their font reduced instead; a single word goes
                    // this way even when its element may grow, since wrapping cannot help it.
                    fitText(p, e, fc);
                }
            } else if (e.type == Element::Image) {
                if (e.value) p.raw = evaluate(e.value, ctx);
                else p.raw = e.file;
            }
            items.push_back(std::move(p));
        }
        // Whatever lies below a growing text moves down with it.
        if (maxGrowth > 0) {
            for (Prepared& p : items) {
                for (const Prepared& g : items) {
                    if (g.growth <= 0 || &g == &p) continue;
                    // Takes the largest growth among the texts that end at or above this element's
                    // top. With a text at 0 to 4 mm growing by 37 units, an element at 4 mm moves
                    // down 37 and one beside the text at 0 mm stays.
                    if (p.el->y >= g.el->y + g.el->h - 0.01) p.shift = std::max(p.shift, g.growth);
                }
            }
        }
        const double height = mmToUnits(band.height) + maxGrowth;

        if (m_breakPending || (band.newPageBefore && !m_atPageTop)) {
            m_breakPending = false;
            // A break asked for while nothing stands below the page header is dropped, so no empty
            // page comes out.
            if (!m_atPageTop) breakPage();
        }
        // With the body ending at 279 mm, a 5 mm header at 272 mm would fit, but a 5 mm reserve
        // brings it to 282 and it moves on. At the top of a page the test is skipped: a band
        // taller than the page prints there instead of breaking again and again.
        if (m_y + height + reserve > m_contentBottom && !m_atPageTop) breakPage();

        // Read after the breaks, because breakPage() moves the position.
        const double top = m_y;
        const double left = m_left + mmToUnits(xOffset);
        // The fill is added before the elements, so it is painted beneath them.
        if (band.fill.isValid()) {
            PageItem r;
            r.kind = PageItem::Rect;
            r.rect = QRectF(left, top, mmToUnits(m_def.page.orientedMm().width()) - m_left * 2, height);
            r.fill = band.fill;
            page().push_back(r);
        }
        FlowRow flowRow;
        flowRow.kind = kind;
        flowRow.page = static_cast<int>(m_doc.pages.size()) - 1;
        flowRow.heightMm = height / kUnitsPerMm;
        std::vector<const Prepared*> subreports;
        for (const Prepared& p : items) {
            const Element& e = *p.el;
            const double x = left + mmToUnits(e.x);
            const double y = top + mmToUnits(e.y) + p.shift;
            switch (e.type) {
            case Element::Text: {
                PageItem t;
                t.kind = PageItem::Text;
                t.rect = QRectF(x, y, mmToUnits(e.w), mmToUnits(e.h) + p.growth);
                t.text = p.text;
                t.font = p.font;
                // A text that fitText() settled on one line must not be wrapped again when
                // painted.
                t.flags = e.align | (e.wrap && !p.singleLine ? Qt::TextWordWrap : Qt::TextSingleLine);
                t.color = e.color;
                t.fill = e.fill;
                // Points to page units, ten to the point; line widths below are converted the same
                // way.
                t.penWidth = e.border * 10.0;
                t.pageVars = p.text.contains(QChar(0x01));
                t.rich = p.rich;
                page().push_back(t);
                // Page footers stay out of the flow, which has no pages for them to close.
                if (!p.text.isEmpty() && kind != FlowRow::PageFooter) {
                    FlowCell cell;
                    cell.x = xOffset + e.x;
                    cell.y = (y - top) / kUnitsPerMm;
                    cell.w = e.w;
                    // The final page count is not known during layout, so in the flow both marks
                    // take the number of the current page.
                    cell.text = t.pageVars ? ReportDocument::substitute(p.text, flowRow.page + 1, flowRow.page + 1) : p.text;
                    // Files without pages take the words, not the marks.
                    if (p.rich) cell.text = QTextDocumentFragment::fromHtml(p.text).toPlainText();
                    cell.raw = p.raw;
                    cell.bold = e.font.bold;
                    cell.align = e.align & Qt::AlignHorizontal_Mask;
                    flowRow.cells.push_back(cell);
                }
                break;
            }
            case Element::Line: {
                PageItem l;
                l.kind = PageItem::Line;
                // A line that runs downwards has its lower end moved by the band's whole growth,
                // so vertical rules reach the new foot of the band; a level line just shifts with
                // its surroundings.
                l.line = QLineF(x, y, left + mmToUnits(e.x2),
                                top + mmToUnits(e.y2) + p.shift + (e.y2 > e.y + 0.01 ? maxGrowth - p.shift : 0));
                l.color = e.color;
                l.penWidth = e.lineWidth * 10.0;
                l.penStyle = e.penStyle;
                page().push_back(l);
                break;
            }
            case Element::Box: {
                PageItem r;
                r.kind = PageItem::Rect;
                // A box as tall as its band grows with it.
                const bool fullHeight = e.y <= 0.01 && e.y + e.h >= band.height - 0.01;
                r.rect = QRectF(x, y, mmToUnits(e.w), mmToUnits(e.h) + (fullHeight ? maxGrowth : 0));
                r.color = e.color;
                r.fill = e.fill;
                r.penWidth = e.lineWidth * 10.0;
                r.penStyle = e.penStyle;
                r.radius = e.radius * kUnitsPerMm;
                page().push_back(r);
                break;
            }
            case Element::Image: {
                const QImage img = imageOf(p.raw);
                // A picture that is missing or cannot be read leaves its place empty and the
                // report goes on.
                if (!img.isNull()) {
                    PageItem im;
                    im.kind = PageItem::Image;
                    im.rect = QRectF(x, y, mmToUnits(e.w), mmToUnits(e.h));
                    im.image = img;
                    page().push_back(im);
                }
                break;
            }
            // Held back until the band's own elements are placed and the position is below it.
            case Element::Subreport: subreports.push_back(&p); break;
            }
        }
        // A band that holds several lines of text becomes one flow row per line.
        std::sort(flowRow.cells.begin(), flowRow.cells.end(),
                  [](const FlowCell& a, const FlowCell& b) { return std::abs(a.y - b.y) > 1.5 ? a.y < b.y : a.x < b.x; });
        const bool firstPageOnly = kind == FlowRow::PageHeader;
        // The page header enters the flow on the first page only; otherwise it would turn up again
        // between the data rows of a CSV or workbook.
        if (!flowRow.cells.empty() && kind != FlowRow::PageFooter && (!firstPageOnly || flowRow.page == 0)) {
            FlowRow line = flowRow;
            line.cells.clear();
            double lineY = flowRow.cells.front().y;
            for (const FlowCell& c : flowRow.cells) {
                // Cells more than 1.5 mm below the first cell of the line start a new row: heights
                // 0, 0.5 and 5 mm give two rows, the first with two cells.
                if (std::abs(c.y - lineY) > 1.5 && !line.cells.empty()) {
                    std::sort(line.cells.begin(), line.cells.end(),
                              [](const FlowCell& a, const FlowCell& b) { return a.x < b.x; });
                    m_doc.flow.push_back(line);
                    line.cells.clear();
                    lineY = c.y;
                }
                line.cells.push_back(c);
            }
            std::sort(line.cells.begin(), line.cells.end(), [](const FlowCell& a, const FlowCell& b) { return a.x < b.x; });
            m_doc.flow.push_back(std::move(line));
        }
        m_y = top + height;
        m_atPageTop = false;

        for (const Prepared* p : subreports) {
            const int pageBefore = static_cast<int>(m_doc.pages.size());
            // A sub-report starts at its element's own height inside the band, not below the band.
            m_y = top + mmToUnits(p->el->y);
            emitSubreport(*p->el, ctx, xOffset + p->el->x);
            // On the same page, the next band must clear both the sub-report and this band's foot.
            // After a page break the position belongs to the new page, and the old foot means
            // nothing there.
            if (static_cast<int>(m_doc.pages.size()) == pageBefore) m_y = std::max(m_y, top + height);
        }
        // Left to the next band, so that a last band with this mark does not produce an empty
        // page.
        if (band.newPageAfter) m_breakPending = true;
    }

    // Prints a sub-report for the outer row. Its rows are read once for each distinct set of link
    // values and then reused; its bands go through the same emitBand() as the main report's,
    // shifted by xOffset millimetres.
    void emitSubreport(const Element& e, const Ctx& outer, double xOffset) {
        const Section* sub = m_def.subreport(e.subreport);
        if (!sub) return;
        QList<QPair<QString, QVariant>> links;
        QString cacheKey = e.subreport.toUpper();
        for (const auto& l : e.links) {
            const QVariant v = outer.field(l.second.section(QLatin1Char('.'), 0, 0), l.second.section(QLatin1Char('.'), 1));
            links.append({l.first, v});
            // The separator keeps value lists apart that would otherwise read the same, such as
            // "1","23" and "12","3".
            cacheKey += QChar(0x1F) + valueText(v);
        }
        const QString selection = m_opt.subreportSelections.value(e.subreport.toUpper());
        auto found = m_subCache.find(cacheKey);
        if (found == m_subCache.end()) {
            auto run = std::make_unique<SectionRun>(fetch(*sub, sub->name, selection, &links, &outer, false));
            // Saved data keeps each sub-report's rows once.
            RowSource& saved = m_savedSubRows[e.subreport.toUpper()];
            if (saved.columnCount() == 0) saved = RowSource(run->rows.columns());
            // Rows from all the different link values are gathered in one table per sub-report;
            // when saved data is printed, the link conditions are part of each request again.
            for (const auto& r : run->rows.rows()) saved.addRow(r);
            found = m_subCache.emplace(cacheKey, std::move(run)).first;
        }
        const SectionRun& run = *found->second;
        const int n = run.rows.rowCount();
        Ctx all(*this, run, n > 0 ? 0 : -1, 0, n);
        emitBands(sub->reportHeader, run, all, xOffset, FlowRow::ReportHeader);
        // Passing false keeps the main report's current row in place for page headers and footers.
        emitRows(run, xOffset, false);
        Ctx last(*this, run, n - 1, 0, n);
        emitBands(sub->reportFooter, run, last, xOffset, FlowRow::ReportFooter);
    }

    // Takes either the picture's bytes or a file name; null and empty values give an empty image,
    // which emitBand() skips.
    QImage imageOf(const QVariant& v) {
        if (isNullValue(v)) return {};
        if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            if (bytes.isEmpty()) return {};
            return QImage::fromData(bytes);
        }
        const QString path = valueText(v).trimmed();
        if (path.isEmpty()) return {};
        const auto hit = m_imageCache.constFind(path);
        if (hit != m_imageCache.constEnd()) return *hit;
        QStringList dirs;
        if (!m_def.path.isEmpty()) dirs << QFileInfo(m_def.path).path();
        dirs << base::programDir();
        QImage img;
        const QString local = base::localPath(path);
        // A full path is tried as written. Failing that, just its file name is looked for, first
        // beside the definition and then in the program's folder.
        if (QFileInfo(local).isAbsolute() && QFileInfo::exists(local)) img.load(local);
        for (const QString& d : dirs) {
            if (!img.isNull()) break;
            const QString p = base::findFileNoCase(d, QFileInfo(local).fileName());
            if (QFileInfo::exists(p)) img.load(p);
        }
        // Failures are remembered too, so a missing logo is searched for once and not for every
        // band that shows it.
        m_imageCache.insert(path, img);
        return img;
    }

    // Call it anew for each item: opening a page may move the vectors, and a reference kept across
    // a break would dangle.
    std::vector<PageItem>& page() { return m_doc.pages.back(); }

    struct FontCache {
        QFont font;
        QFontMetricsF metrics;
    };
    // Looks up a style's font first by the style's address and then by its contents, so equal
    // styles of different elements share one font and its metrics.
    const FontCache& fontFor(const FontStyle& f) {
        // The styles are the definition's own and live as long as the run.
        const auto known = m_fontOfStyle.find(&f);
        if (known != m_fontOfStyle.end()) return *known->second;
        const QString key =
            QStringLiteral("%1|%2|%3%4%5").arg(f.family, QString::number(f.size), QString::number(f.bold),
                                                QString::number(f.italic), QString::number(f.underline));
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            const QFont font = makeFont(f);
            it = m_fonts.emplace(key, FontCache{font, QFontMetricsF(font)}).first;
        }
        // Pointers to entries of a std::map stay valid while it grows, so this shortcut can point
        // into m_fonts.
        m_fontOfStyle.emplace(&f, &it->second);
        return it->second;
    }

    void newPage(int) {
        m_doc.pages.emplace_back();
        m_y = m_top;
        m_atPageTop = true;
        const int n = m_main ? m_main->rows.rowCount() : 0;
        // The header shows the main report's current row; with no rows, n - 1 gives -1 and its
        // fields read as null.
        Ctx c(*this, *m_main, std::min(m_currentRow, n - 1), 0, n);
        for (const Band& b : m_def.pageHeader) emitBand(b, *m_main, c, 0, FlowRow::PageHeader, 0);
        // The header bands have cleared the flag. Setting it again makes the first body band count
        // as standing at the top, so an oversized one does not start another page.
        m_atPageTop = true;
    }

    // Prints the page footer at its fixed place at the foot of the open page and then puts the
    // position and limits back as they were.
    void finishPage() {
        const double saveY = m_y;
        m_y = m_contentBottom;
        const int n = m_main->rows.rowCount();
        Ctx c(*this, *m_main, std::min(m_lastPrinted(), n - 1), 0, n);
        const bool top = m_atPageTop;
        m_atPageTop = true; // footers never break the page
        const double limit = m_contentBottom;
        // The first footer band clears the page-top flag, so the later ones are measured against
        // the limit. With bands of 5 and 3 mm from 279 mm, the second ends at 287, past the body's
        // limit but within the page.
        m_contentBottom = m_pageHeight;
        for (const Band& b : m_def.pageFooter) emitBand(b, *m_main, c, 0, FlowRow::PageFooter, 0);
        m_contentBottom = limit;
        m_atPageTop = top;
        m_y = saveY;
    }

    int m_lastPrinted() const { return m_currentRow; }

    // The order matters: the footer belongs to the page being left, and newPage() makes another
    // page the current one.
    void breakPage() {
        finishPage();
        newPage(0);
    }

    const ReportDefinition& m_def;
    DataProvider& m_data;
    const RunOptions& m_opt;
    ReportDocument m_doc;
    QDateTime m_printTime;
    // All in page units from the top left corner of the sheet.
    double m_left = 0, m_top = 0, m_bottom = 0, m_pageHeight = 0, m_contentBottom = 0;
    double m_y = 0;
    bool m_atPageTop = true;
    // A page break asked for and not yet made; emitBand() makes or drops it at the next visible
    // band.
    bool m_breakPending = false;
    bool m_keepOrder = false;
    // Points to a local of run(), so it is valid only while that call lasts.
    const SectionRun* m_main = nullptr;
    int m_currentRow = 0;
    // Held by pointer because the contexts refer to a read by address while its bands are
    // printing.
    std::map<QString, std::unique_ptr<SectionRun>> m_subCache;
    QHash<QString, RowSource> m_savedSubRows;
    QHash<QString, QImage> m_imageCache;
    std::map<QString, FontCache> m_fonts;
    std::map<const FontStyle*, const FontCache*> m_fontOfStyle;
    // The value of each aggregate over each range of rows, worked out once: the totals a page or
    // group footer shows are asked for again and again over the same rows.
    struct AggregateKey {
        QString fn;
        NodePtr arg; // held, so that no other expression takes its place while the memo lasts
        // The outer range is part of the key because the argument is evaluated with it: a total
        // nested in a running sum depends on the group it stands in, not just on the rows summed.
        int run, begin, end, outerBegin, outerEnd;
        bool operator<(const AggregateKey& o) const {
            return std::tie(fn, run, begin, end, outerBegin, outerEnd) <
                       std::tie(o.fn, o.run, o.begin, o.end, o.outerBegin, o.outerEnd) ||
                   (std::tie(fn, run, begin, end, outerBegin, outerEnd) ==
                        std::tie(o.fn, o.run, o.begin, o.end, o.outerBegin, o.outerEnd) &&
                    std::less<const Node*>()(arg.get(), o.arg.get()));
        }
    };
    int m_runs = 0;
    // Mutable because the contexts reach the layout through a const reference.
    mutable std::map<AggregateKey, QVariant> m_aggregates;
};

// A value passed by the caller wins over the layout's formula. Next come the section's own formula
// and, for a sub-report, the main definition's, evaluated on the sub-report's row. An unknown or
// empty formula gives an empty text, not an error.
QVariant Ctx::formula(const QString& name) const {
    const QString key = name.toUpper();
    const auto passed = m_lay.options().formulas.constFind(key);
    if (passed != m_lay.options().formulas.constEnd()) return *passed;
    const Section* s = m_run.section;
    auto it = s->formulas.constFind(key);
    if (it == s->formulas.constEnd() && s != &m_lay.def()) {
        it = m_lay.def().formulas.constFind(key);
        if (it == m_lay.def().formulas.constEnd()) return QString();
    } else if (it == s->formulas.constEnd()) {
        return QString();
    }
    if (!*it) return QString();
    const auto known = m_formulas.constFind(key);
    if (known != m_formulas.constEnd()) return *known;
    // The memo is filled after the evaluation, so it cannot stop a formula that leads back to
    // itself; more than 32 nested calls are taken as such a loop.
    if (m_depth > 32)
        throw base::VbError(kFormulaError, QStringLiteral("La fórmula %1 se nombra a sí misma").arg(name),
                            QStringLiteral("Reportes"));
    ++m_depth;
    // The destructor lowers the depth even when evaluate() throws.
    struct Guard {
        int& d;
        ~Guard() { --d; }
    } guard{m_depth};
    const QVariant v = evaluate(*it, *this);
    m_formulas.insert(key, v);
    return v;
}

// Searched in the order caller, section default, main definition's default. Unlike a formula, an
// unknown parameter is null.
QVariant Ctx::parameter(const QString& name) const {
    const QString key = name.toUpper();
    const auto it = m_lay.options().parameters.constFind(key);
    if (it != m_lay.options().parameters.constEnd()) return *it;
    const auto d = m_run.section->parameters.constFind(key);
    if (d != m_run.section->parameters.constEnd()) return *d;
    const auto md = m_lay.def().parameters.constFind(key);
    if (md != m_lay.def().parameters.constEnd()) return *md;
    return nullValue();
}

QVariant Ctx::special(const QString& name) const {
    // While the bands are laid out the page count is still unknown, so marks are returned and
    // ReportDocument puts in the numbers later.
    if (name == QLatin1String("PAGENUMBER")) return ReportDocument::kPageMark;
    if (name == QLatin1String("TOTALPAGECOUNT")) return ReportDocument::kTotalMark;
    if (name == QLatin1String("PRINTDATE")) return QDateTime(m_lay.printTime().date(), QTime(0, 0));
    if (name == QLatin1String("PRINTTIME")) return m_lay.printTime().time().toString(QStringLiteral("HH:mm"));
    // Counted from 1: the row with index 0 is record 1.
    if (name == QLatin1String("RECORDNUMBER")) return static_cast<double>(m_row + 1);
    return nullValue();
}

// Totals cover the context's range, which is the group in group bands and the whole read
// elsewhere.
QVariant Ctx::aggregate(const QString& fn, const NodePtr& arg) const {
    int begin = m_begin, end = m_end;
    if (fn == QLatin1String("RUNNINGSUM")) {
        // A running sum starts at the first row of the read whatever the group: on row index 2 it
        // adds rows 0, 1 and 2. Without a current row the range is empty and the sum is 0.
        begin = 0;
        end = m_row + 1;
    }
    end = std::min(end, m_run.rows.rowCount());
    const Layout::AggregateKey memo{fn, arg, m_run.id, begin, end, m_begin, m_end};
    const auto known = m_lay.m_aggregates.find(memo);
    if (known != m_lay.m_aggregates.end()) return known->second;
    const QVariant v = aggregateOver(fn, arg, begin, end);
    m_lay.m_aggregates.emplace(memo, v);
    return v;
}

// Works a total out row by row. Over 10, null and 5, Sum gives 15, Count of the field 2, Count
// without an argument 3 and Maximum 10.
QVariant Ctx::aggregateOver(const QString& fn, const NodePtr& arg, int begin, int end) const {
    double sum = 0;
    int count = 0;
    QVariant best = nullValue();
    for (int r = begin; r < end; ++r) {
        // A context of its own for each row, so fields and formulas in the argument read row r
        // while nested totals keep the outer range.
        Ctx c(m_lay, m_run, r, m_begin, m_end);
        if (fn == QLatin1String("COUNT") && !arg) {
            ++count;
            continue;
        }
        const QVariant v = evaluate(arg, c);
        if (isNullValue(v)) continue;
        ++count;
        if (fn == QLatin1String("SUM") || fn == QLatin1String("RUNNINGSUM")) {
            const QVariant x = toNumber(v);
            // A value that does not convert to a number adds nothing to the sum.
            if (!isNullValue(x)) sum += x.toDouble();
        } else if (fn == QLatin1String("MAXIMUM") || fn == QLatin1String("MINIMUM")) {
            if (isNullValue(best)) best = v;
            else {
                const auto c2 = compareValues(v, best);
                // A value that cannot be compared with the best so far leaves it standing.
                if (c2 && ((fn == QLatin1String("MAXIMUM") && *c2 > 0) || (fn == QLatin1String("MINIMUM") && *c2 < 0)))
                    best = v;
            }
        }
    }
    if (fn == QLatin1String("COUNT")) return static_cast<double>(count);
    // With no values to compare the result stays null, whereas an empty sum or count is 0.
    if (fn == QLatin1String("MAXIMUM") || fn == QLatin1String("MINIMUM")) return best;
    return sum;
}

// Writes a value so that its type survives in JSON: dates and bytes, for which JSON has no type,
// go into small objects keyed "d" and "b" and so differ from plain text.
QJsonValue encodeValue(const QVariant& v) {
    if (isNullValue(v)) return QJsonValue::Null;
    if (isNumberValue(v)) return v.toDouble();
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QDate:
    case QMetaType::QDateTime: return QJsonObject{{QStringLiteral("d"), toDate(v).toDateTime().toString(Qt::ISODate)}};
    case QMetaType::QByteArray: return QJsonObject{{QStringLiteral("b"), QString::fromLatin1(v.toByteArray().toBase64())}};
    default: return v.toString();
    }
}

} // namespace

// Lays out a report from live data, or from the rows and values stored in the definition. In the
// second case the data provider and all options but the print time are ignored, selections and
// sort fields included.
ReportDocument runReport(const ReportDefinition& def, DataProvider& data, const RunOptions& options) {
    if (def.saved) {
        // Saved report data prints its own rows with its own values.
        MemoryDataProvider memory;
        for (auto it = def.saved->rows.begin(); it != def.saved->rows.end(); ++it) memory.setJoined(it.key(), it.value());
        RunOptions opt;
        for (auto it = def.saved->formulas.begin(); it != def.saved->formulas.end(); ++it)
            opt.setFormula(it.key(), it.value());
        for (auto it = def.saved->parameters.begin(); it != def.saved->parameters.end(); ++it)
            opt.parameters.insert(it.key().toUpper(), it.value());
        opt.printTime = options.printTime;
        // The layout keeps references to memory and opt, so both must be declared before it and
        // stay alive until run() returns.
        Layout layout(def, memory, opt);
        return layout.run();
    }
    Layout layout(def, data, options);
    return layout.run();
}

// Builds the saved report data from a finished document: the definition, the values passed in and
// the rows read, without the drawn pages. Printing it again therefore repeats the layout.
QJsonObject savedDataJson(const ReportDocument& doc) {
    QJsonObject formulas;
    for (auto it = doc.formulas.begin(); it != doc.formulas.end(); ++it) formulas.insert(it.key(), it.value());
    QJsonObject params;
    for (auto it = doc.parameters.begin(); it != doc.parameters.end(); ++it)
        params.insert(it.key(), encodeValue(it.value()));
    QJsonObject rows;
    for (auto it = doc.rows.begin(); it != doc.rows.end(); ++it) {
        QJsonArray cols;
        for (const QString& c : it.value().columns()) cols.append(c);
        QJsonArray data;
        for (const auto& r : it.value().rows()) {
            // Each row is an array in the order of "columns", so the names are written once per
            // table; the two must stay in step.
            QJsonArray row;
            for (const QVariant& v : r) row.append(encodeValue(v));
            data.append(row);
        }
        rows.insert(it.key(), QJsonObject{{QStringLiteral("columns"), cols}, {QStringLiteral("rows"), data}});
    }
    return QJsonObject{{QStringLiteral("format"), QStringLiteral("agenda-report-data/1")},
                       {QStringLiteral("definition"), doc.definitionJson},
                       {QStringLiteral("values"),
                        QJsonObject{{QStringLiteral("formulas"), formulas}, {QStringLiteral("parameters"), params}}},
                       {QStringLiteral("rows"), rows}};
}

} // namespace inhouse::report
