#pragma once
// The window that hosts the paged grid: the opener sets the statement and its key column.
#include <QDialog>

namespace controls {

class QzDbGridUDB;

class frmPlanillaDatos : public QDialog {
    Q_OBJECT
public:
    explicit frmPlanillaDatos(QWidget* parent = nullptr);

    QString Sql;
    QString PrimaryKey;
    // The connection string the grid opens (by default the shared data object's).
    QString ConnString;

    QzDbGridUDB* QzDbGridUDB1 = nullptr;

    void Form_Load();
};

// The statement with its line breaks and runs of blanks made single blanks.
QString LimpiaSentencia(const QString& sql);

} // namespace controls
