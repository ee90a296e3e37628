#pragma once
// Rows for a report: an abstract row source (named columns and rows of QVariant) and the two ways
// of filling it: from tables held in memory (tests, saved report data) and from the program's
// database connection (the work tables a printing procedure has just prepared).
//
// Columns are named "TABLE.FIELD" in capitals. A report section names its tables in a DataPlan:
// one main table and its joins; a selection tree (see Expression.h) picks the rows. The database
// adapter turns the selection into a WHERE clause whose values are bound "?" parameters.
#include "platform/inhouse/report/Expression.h"
#include "platform/ado/Ado.h"
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace inhouse::report {

struct JoinPlan {
    QString table;
    bool left = false;
    // Pairs of columns that must be equal: first an earlier table's "TABLE.FIELD", then this table's.
    QList<QPair<QString, QString>> on;
};

struct DataPlan {
    QString table; // the main table
    QList<JoinPlan> joins;
    NodePtr where; // the section's own fixed condition (may be null)
    QStringList sort; // default sort fields, "+{T.F}" / "-{T.F}"
    // Every table of the section, in order, upper case.
    QStringList tables() const;
    // The table as declared (its declared spelling) when it is one of the section's, else empty.
    QString declaredTable(const QString& name) const;
};

class RowSource {
public:
    RowSource() = default;
    explicit RowSource(const QStringList& columns);

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // "TABLE.FIELD" (or "FIELD" for single-table sources), case-insensitive; -1 when absent.
    int indexOf(const QString& name) const;
    int indexOf(const QString& table, const QString& field) const;
    void addRow(std::vector<QVariant> row);
    const std::vector<QVariant>& row(int i) const { return m_rows[static_cast<size_t>(i)]; }
    const QVariant& value(int row, int column) const {
        return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
    std::vector<std::vector<QVariant>>& rows() { return m_rows; }
    const std::vector<std::vector<QVariant>>& rows() const { return m_rows; }

private:
    QStringList m_columns;
    QHash<QString, int> m_index;
    std::vector<std::vector<QVariant>> m_rows;
};

// What a fetch needs: the section's tables, the columns the layout reads, the caller's selection
// and the values of parameters and passed formulas the selection may name.
struct FetchRequest {
    QString section; // "" for the main report, else the sub-report's name
    const DataPlan* plan = nullptr;
    QStringList fields; // "TABLE.FIELD", upper case
    NodePtr selection; // may be null
    const EvalContext* values = nullptr;
};

class DataProvider {
public:
    virtual ~DataProvider() = default;
    // Throws base::VbError (kDataError, or the data layer's own error) when the rows cannot be read.
    virtual RowSource fetch(const FetchRequest& request) = 0;
};

// Tables held in memory, joined and filtered here with the same rules as the database (texts
// compared without regard to case and trailing blanks).
class MemoryDataProvider : public DataProvider {
public:
    // A table's rows; its columns may be named "FIELD" or "TABLE.FIELD".
    void setTable(const QString& name, const RowSource& rows);
    // Rows already joined for a section (saved report data); only the selection is applied.
    void setJoined(const QString& section, const RowSource& rows);
    RowSource fetch(const FetchRequest& request) override;

private:
    QHash<QString, RowSource> m_tables;
    QHash<QString, RowSource> m_joined;
};

// Reads through the program's connection: one SELECT with the section's joins and a WHERE clause
// compiled from the selection, every value bound. Columns that a table does not have read as Null,
// so that one layout serves databases of different versions.
class ConnectionDataProvider : public DataProvider {
public:
    explicit ConnectionDataProvider(ado::ConnectionPtr connection);
    // Maps a table name before it goes into the statement (the row-security views of users who
    // are not administrators). The default keeps the name.
    void setTableMapper(std::function<QString(const QString&)> mapper) { m_mapper = std::move(mapper); }
    RowSource fetch(const FetchRequest& request) override;

    // The last statement and its parameters (for the log of a failure and for tests).
    const QString& lastSql() const { return m_lastSql; }
    const QVariantList& lastParams() const { return m_lastParams; }

private:
    QStringList columnsOf(const QString& table);
    ado::ConnectionPtr m_connection;
    std::function<QString(const QString&)> m_mapper;
    QHash<QString, QStringList> m_columnCache;
    QString m_lastSql;
    QVariantList m_lastParams;
};

} // namespace inhouse::report
