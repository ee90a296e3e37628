/*
 * Reads a report section's rows into a RowSource, either by joining and filtering tables held in
 * memory or by composing one SELECT for the database. Both providers reject a selection that names
 * a table outside the DataPlan, then combine it with the plan's fixed condition. In memory that
 * condition is evaluated row by row through RowContext; in the database it becomes the WHERE
 * clause. The memory result carries all the joined columns, the database result the requested
 * fields of declared tables, so a column's position has to be looked up by name.
 */
#include "platform/inhouse/report/DataSource.h"
#include <QSet>
#include <memory>

namespace inhouse::report {

namespace {

[[noreturn]] void dataFail(const QString& message) { throw base::VbError(kDataError, message, QStringLiteral("Reportes")); }

QString tableOf(const QString& qualified) { return qualified.section(QLatin1Char('.'), 0, 0); }
// Takes everything after the first point, so "T.A.B" gives "A.B"; a name without a point gives an
// empty field.
QString fieldOf(const QString& qualified) { return qualified.section(QLatin1Char('.'), 1); }

// Key of a value for an equality join, with the database's comparison rules.
QString joinKey(const QVariant& v) {
    // The empty key is reserved for Null. An empty text still gets the key "s:", so two empty
    // texts do join.
    if (isNullValue(v)) return QString();
    const QVariant n = toNumber(v);
    // A text that reads as a number gets a number's key, so the text "7" joins the number 7 (both
    // "n:7"). Blank text is kept out of this and compared as text.
    if (v.typeId() != QMetaType::QString || (!isNullValue(n) && !valueText(v).trimmed().isEmpty())) {
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 and 0.3 both give "n:0.3".
        if (!isNullValue(n)) return QStringLiteral("n:") + QString::number(n.toDouble(), 'g', 15);
    }
    QString s = valueText(v);
    // Only trailing blanks are cut: "Ot  " becomes "s:ot", while "  OT" keeps its leading blanks
    // and does not match it.
    int end = static_cast<int>(s.size());
    while (end > 0 && s[end - 1] == QLatin1Char(' ')) --end;
    return QStringLiteral("s:") + s.left(end).toCaseFolded();
}

// Presents one row to the expression evaluator. It keeps references to the source and the row, so
// both must outlive it; fetch builds a new one for each row it tests.
class RowContext : public EvalContext {
public:
    RowContext(const RowSource& src, const std::vector<QVariant>& row, const EvalContext* values)
        : m_src(src), m_row(row), m_values(values) {}
    QVariant field(const QString& table, const QString& field) const override {
        const int i = m_src.indexOf(table, field);
        // A column the source lacks reads as Null instead of failing, which is how the fields of
        // an absent left-joined table are read.
        if (i < 0) return nullValue();
        return m_row[static_cast<size_t>(i)];
    }
    QVariant formula(const QString& name) const override { return m_values ? m_values->formula(name) : QVariant(QString()); }
    QVariant parameter(const QString& name) const override { return m_values ? m_values->parameter(name) : nullValue(); }

private:
    const RowSource& m_src;
    const std::vector<QVariant>& m_row;
    const EvalContext* m_values;
};

// Stands in when the request brings no values, so the code after it can use the context without
// testing for null.
class EmptyValues : public EvalContext {
public:
    QVariant field(const QString&, const QString&) const override { return nullValue(); }
};

// Called on the caller's selection before it is merged with the plan's own condition, which is
// therefore not checked here. A field written without a table is taken as a table name and fails
// too.
void checkTables(const NodePtr& n, const DataPlan& plan) {
    QStringList fields;
    collectFields(n, fields);
    for (const QString& f : fields) {
        if (plan.declaredTable(tableOf(f)).isEmpty())
            dataFail(QStringLiteral("La fórmula de selección nombra la tabla %1, que el reporte no lee").arg(tableOf(f)));
    }
}

} // namespace

// ---- DataPlan ----------------------------------------------------------------------------------

QStringList DataPlan::tables() const {
    // The order matters: a table's position in this list is its alias number in the SQL, with the
    // main table at 0.
    QStringList out;
    out << table.toUpper();
    for (const auto& j : joins) out << j.table.toUpper();
    return out;
}

QString DataPlan::declaredTable(const QString& name) const {
    if (table.compare(name, Qt::CaseInsensitive) == 0) return table;
    for (const auto& j : joins)
        if (j.table.compare(name, Qt::CaseInsensitive) == 0) return j.table;
    return QString();
}

// ---- RowSource ---------------------------------------------------------------------------------

RowSource::RowSource(const QStringList& columns) : m_columns(columns) {
    for (int i = 0; i < m_columns.size(); ++i) {
        m_columns[i] = m_columns[i].toUpper();
        // When a column name is repeated, look-ups by name find the first one; the later one can
        // be reached by position alone.
        if (!m_index.contains(m_columns[i])) m_index.insert(m_columns[i], i);
    }
}

int RowSource::indexOf(const QString& name) const { return m_index.value(name.toUpper(), -1); }

int RowSource::indexOf(const QString& table, const QString& field) const {
    // The qualified name is tried first, then the bare field, so the same call serves joined
    // sources and single tables with plain column names.
    const int i = m_index.value((table + QLatin1Char('.') + field).toUpper(), -1);
    return i >= 0 ? i : m_index.value(field.toUpper(), -1);
}

void RowSource::addRow(std::vector<QVariant> row) {
    // Short rows are filled with Null and long ones cut, so a row added here can be read at any
    // column index. Rows changed through rows() do not get this adjustment.
    row.resize(static_cast<size_t>(m_columns.size()), nullValue());
    m_rows.push_back(std::move(row));
}

// ---- memory ------------------------------------------------------------------------------------

void MemoryDataProvider::setTable(const QString& name, const RowSource& rows) { m_tables.insert(name.toUpper(), rows); }

void MemoryDataProvider::setJoined(const QString& section, const RowSource& rows) {
    m_joined.insert(section.toUpper(), rows);
}

RowSource MemoryDataProvider::fetch(const FetchRequest& request) {
    const DataPlan& plan = *request.plan;
    EmptyValues none;
    const EvalContext* values = request.values ? request.values : &none;
    if (request.selection) checkTables(request.selection, plan);
    // The plan's fixed condition also filters rows given through setJoined, not just those joined
    // here.
    const NodePtr condition = andNodes(plan.where, request.selection);

    RowSource joined;
    const auto pre = m_joined.constFind(request.section.toUpper());
    if (pre != m_joined.constEnd()) {
        joined = *pre;
    } else {
        // Qualify the main table's columns, then join each table in turn.
        auto qualified = [](const QString& table, const RowSource& src) {
            QStringList cols;
            for (const QString& c : src.columns())
                cols << (c.contains(QLatin1Char('.')) ? c : table.toUpper() + QLatin1Char('.') + c);
            RowSource out(cols);
            for (const auto& r : src.rows()) out.addRow(r);
            return out;
        };
        const auto mainIt = m_tables.constFind(plan.table.toUpper());
        // A main table that was never set counts as empty, so the section gives no rows rather
        // than an error.
        joined = mainIt == m_tables.constEnd() ? RowSource() : qualified(plan.table, *mainIt);
        // Each pass joins one table to the result so far, so a join can refer only to the main
        // table or to tables listed before it.
        for (const JoinPlan& j : plan.joins) {
            const auto it = m_tables.constFind(j.table.toUpper());
            const RowSource right = it == m_tables.constEnd() ? RowSource() : qualified(j.table, *it);
            QStringList cols = joined.columns();
            cols << right.columns();
            RowSource next(cols);
            QHash<QString, std::vector<int>> index;
            std::vector<int> rightKeys, leftKeys;
            for (const auto& p : j.on) {
                // A key column that is not found gives -1, which keyOf turns into an empty key: no
                // row matches, an inner join yields nothing and a left join keeps its left rows.
                leftKeys.push_back(joined.indexOf(p.first));
                rightKeys.push_back(right.indexOf(p.second));
            }
            auto keyOf = [](const std::vector<QVariant>& row, const std::vector<int>& cols) {
                QString k;
                for (int c : cols) {
                    const QString part = c < 0 ? QString() : joinKey(row[static_cast<size_t>(c)]);
                    if (part.isEmpty()) return QString(); // Null never joins
                    // The separator marks where a column's part ends; without it the pairs
                    // ("as:b", "c") and ("a", "bs:c") would both give "s:as:bs:c".
                    k += part + QChar(0x1F);
                }
                return k;
            };
            // Right rows are indexed by key once, so each left row needs a single look-up. Row
            // numbers sharing a key stay in table order, which fixes the order of the output.
            for (int r = 0; r < right.rowCount(); ++r) {
                const QString k = keyOf(right.row(r), rightKeys);
                if (!k.isEmpty()) index[k].push_back(r);
            }
            for (const auto& leftRow : joined.rows()) {
                const QString k = keyOf(leftRow, leftKeys);
                const auto hit = k.isEmpty() ? index.constEnd() : index.constFind(k);
                if (hit != index.constEnd()) {
                    for (int r : *hit) {
                        // The left row is copied because several right rows may match it: three
                        // matches give three output rows.
                        std::vector<QVariant> row = leftRow;
                        const auto& rr = right.row(r);
                        row.insert(row.end(), rr.begin(), rr.end());
                        next.addRow(std::move(row));
                    }
                } else if (j.left) {
                    std::vector<QVariant> row = leftRow;
                    // The left values come first in the combined columns, so widening the row
                    // leaves Nulls exactly in the right table's places.
                    row.resize(static_cast<size_t>(cols.size()), nullValue());
                    next.addRow(std::move(row));
                }
            }
            joined = std::move(next);
        }
    }
    if (!condition) return joined;
    RowSource out(joined.columns());
    for (const auto& row : joined.rows()) {
        RowContext ctx(joined, row, values);
        if (isTrue(evaluate(condition, ctx))) out.addRow(row);
    }
    return out;
}

// ---- database ----------------------------------------------------------------------------------

ConnectionDataProvider::ConnectionDataProvider(ado::ConnectionPtr connection) : m_connection(std::move(connection)) {}

QStringList ConnectionDataProvider::columnsOf(const QString& table) {
    // The answer is kept for the provider's lifetime, failures included, so a table created or
    // altered after the first look-up is not noticed by this object.
    const QString key = table.toUpper();
    const auto hit = m_columnCache.constFind(key);
    if (hit != m_columnCache.constEnd()) return *hit;
    QStringList cols;
    try {
        // The columns of the table as the server describes them, without reading a row.
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM [%1] WHERE 1=0").arg(table), QVariantList(), m_connection);
        for (const auto& c : rs.data().columns) cols << c.name.toUpper();
    } catch (const base::VbError&) {
        cols = QStringList{QString()}; // the table cannot be read: marked by one empty name
    }
    m_columnCache.insert(key, cols);
    return cols;
}

RowSource ConnectionDataProvider::fetch(const FetchRequest& request) {
    // Checked before anything else because columnsOf already sends statements through the
    // connection.
    if (!m_connection || m_connection->State() != ado::adStateOpen)
        dataFail(QStringLiteral("No hay una conexión abierta con la base de datos para leer el reporte"));
    const DataPlan& plan = *request.plan;
    EmptyValues none;
    const EvalContext* values = request.values ? request.values : &none;
    if (request.selection) checkTables(request.selection, plan);

    // Table aliases t0, t1, ... in declaration order.
    const QStringList tables = plan.tables();
    auto alias = [&](const QString& table) -> QString {
        // Dropped tables keep their number: if t1 is left out, the next join is still t2.
        const int i = static_cast<int>(tables.indexOf(table.toUpper()));
        if (i < 0) dataFail(QStringLiteral("El reporte nombra la tabla %1, que no figura entre sus datos").arg(table));
        return QStringLiteral("t%1").arg(i);
    };
    auto quoted = [](const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); };
    auto column = [&](const QString& table, const QString& field) {
        return alias(table) + QLatin1Char('.') + quoted(field);
    };
    auto mapped = [&](const QString& table) { return m_mapper ? m_mapper(table) : table; };

    // A table that cannot be read fails the report, except a left-joined one: its columns read as
    // Null (a work table an older database does not have).
    auto missing = [&](const QString& table) {
        // The mapper receives the declared spelling, and the columns examined are those of the
        // mapped table, the one the statement will really read.
        const QStringList cols = columnsOf(mapped(plan.declaredTable(table)));
        return cols.size() == 1 && cols.first().isEmpty();
    };
    QSet<QString> dropped;
    for (const JoinPlan& j : plan.joins)
        if (j.left && missing(j.table)) dropped.insert(j.table.toUpper());

    QStringList select;
    QStringList outColumns;
    for (const QString& f : request.fields) {
        const QString t = tableOf(f), fld = fieldOf(f);
        // A field of an undeclared table is skipped without an error and gets no output column, so
        // looking it up later gives -1.
        if (plan.declaredTable(t).isEmpty()) continue;
        const QString as = quoted(f);
        const QStringList known = columnsOf(mapped(plan.declaredTable(t)));
        const bool unknownTable = known.size() == 1 && known.first().isEmpty();
        // The column stays in the list as NULL, so the layout still finds it by name. A table that
        // cannot be read and is not left-joined keeps its normal reference, and opening the
        // statement then reports the failure.
        if (dropped.contains(t.toUpper()) || (!known.isEmpty() && !unknownTable && !known.contains(fld.toUpper())))
            select << QStringLiteral("NULL AS ") + as;
        else select << column(t, fld) + QStringLiteral(" AS ") + as;
        // Must grow in step with the select list, because values are copied back by position.
        outColumns << f;
    }
    // With no usable field a constant is selected, which keeps the statement valid and still
    // returns one row per record.
    if (select.isEmpty()) {
        select << QStringLiteral("1 AS [_]");
        outColumns << QStringLiteral("_");
    }

    // For a main table A left-joined to B on ID, the field A.X gives: SELECT t0.[X] AS [A.X] FROM
    // [A] t0 LEFT JOIN [B] t1 ON t0.[ID] = t1.[ID].
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                  quoted(mapped(plan.table)) + QStringLiteral(" t0");
    for (const JoinPlan& j : plan.joins) {
        if (dropped.contains(j.table.toUpper())) continue;
        QStringList on;
        for (const auto& p : j.on)
            on << column(tableOf(p.first), fieldOf(p.first)) + QStringLiteral(" = ") +
                      column(tableOf(p.second), fieldOf(p.second));
        sql += (j.left ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" INNER JOIN ")) + quoted(mapped(j.table)) +
               QLatin1Char(' ') + alias(j.table) + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
    }
    QVariantList params;
    const NodePtr condition = andNodes(plan.where, request.selection);
    // The joins bind no values, so the parameter list holds just what compiling this condition
    // adds.
    if (condition) sql += QStringLiteral(" WHERE ") + compileSelectionSql(condition, column, *values, params);
    // Stored before the statement is opened, so that lastSql and lastParams describe it even when
    // opening fails.
    m_lastSql = sql;
    m_lastParams = params;

    auto rs = std::make_shared<ado::Recordset>();
    try {
        rs->Open(sql, params, m_connection, ado::adOpenStatic, ado::adLockReadOnly);
    } catch (const base::VbError& e) {
        // The data layer's error is raised again under the report's own number, keeping its
        // description in the message.
        throw base::VbError(kDataError, QStringLiteral("No se pudieron leer los datos del reporte: %1").arg(e.Description()),
                            QStringLiteral("Reportes"));
    }
    RowSource out(outColumns);
    const auto& data = rs->data();
    const int cols = static_cast<int>(data.columns.size());
    const long rows = data.rowCount();
    out.rows().reserve(static_cast<size_t>(rows));
    for (long r = 0; r < rows; ++r) {
        std::vector<QVariant> row(static_cast<size_t>(outColumns.size()));
        // The cells lie in one sequence, row after row: with 5 columns, row 2 and column 3 is cell
        // 13. The double limit keeps the copy inside both the recordset's columns and the output
        // row.
        for (int c = 0; c < cols && c < outColumns.size(); ++c)
            row[static_cast<size_t>(c)] = data.cell(static_cast<size_t>(r * cols + c));
        out.addRow(std::move(row));
    }
    return out;
}

} // namespace inhouse::report
