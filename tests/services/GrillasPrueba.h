#pragma once
// Stand-ins of the two paged grids for the window-settings tests: the grid kind the settings keep
// ("QzDbGrid": page size, column set and the widths of its inner grid) and the user control that
// keeps its own column set ("QzDbGridUDB": no rows).
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

class QzDbGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int PageSize MEMBER PageSize)
    Q_PROPERTY(QString CamposSel MEMBER CamposSel)
public:
    explicit QzDbGrid(QWidget* parent = nullptr) : QWidget(parent) {
        auto* l = new QVBoxLayout(this);
        MsFlexGrid = new QTableView(this);
        MsFlexGrid->setObjectName(QStringLiteral("MsFlexGrid"));
        MsFlexGrid->setModel(new QStandardItemModel(2, 3, MsFlexGrid));
        l->addWidget(MsFlexGrid);
    }
    int PageSize = 50;
    QString CamposSel;
    QTableView* MsFlexGrid;
};

class QzDbGridUDB : public QTableView {
    Q_OBJECT
public:
    explicit QzDbGridUDB(QWidget* parent = nullptr) : QTableView(parent) { setModel(new QStandardItemModel(1, 2, this)); }
};
