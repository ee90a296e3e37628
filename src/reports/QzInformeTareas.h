#pragma once
// "Informe de Tareas": the page control of the task-time report. The filters (period, report type,
// technicians, customer), the result grid, the detail grid, the pie chart with its legend, the
// chart and grid orders, printing of the chart and the Excel export. The report runs on the
// program's open connection; the logic is InformeTareas.
#include "reports/InformeTareas.h"

#include <QColor>
#include <QWidget>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPagedPaintDevice;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTableView;

class QChart;
class QChartView;
class QPieSeries;

namespace ui {
class FhOcx;
}

namespace reports {

// The chart's legend: a coloured box and the text of each slice, in capitals, one under the other.
// As wide as its longest text, so that no text is cut.
class ReferenciasGrafico : public QWidget {
public:
    explicit ReferenciasGrafico(QWidget* parent = nullptr);
    struct Referencia {
        QColor color;
        QString texto;
    };
    void setReferencias(std::vector<Referencia> r);
    const std::vector<Referencia>& referencias() const { return m_referencias; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<Referencia> m_referencias;
};

// The pie's slices, one per item in the items' order, each with its colour and its share as label
// (shown beside the slice when the pie has few slices or the slice is not thin); answers the
// legend's entries in the same order.
std::vector<ReferenciasGrafico::Referencia> LlenaTorta(QPieSeries& serie, const std::vector<ItemGrafico>& items);

class QzInformeTareas : public QWidget {
    Q_OBJECT
public:
    explicit QzInformeTareas(QWidget* parent = nullptr);

    InformeTareas& informe() { return m_informe; }

    // The page was opened: technicians, the two orders and the period "Semana Actual" again.
    void LoadInformeTareas();
    // Fills a list with the technicians: the name shown, the code kept in the item's data.
    static void CargarTecnicos(QListWidget* lst);
    // After a change of user: the results, the detail, the pie with its legend and the customer
    // field empty, as before any search.
    void Vaciar();
    // The filter the controls hold.
    FiltroInforme Filtro() const;
    // Rebuilds the pie and its legend from the loaded chart data.
    void Mostrar();
    // The grids' columns back at the page's own widths (also offered by the grids' header menu).
    void AnchosPredeterminados();
    // The legend beside the pie, scaled to the page (printing and PDF).
    void ImprimeGrafico(QPagedPaintDevice& destino);
    bool ImprimeGraficoPdf(const QString& archivo);

    QGroupBox* Frame1 = nullptr;
    ui::FhOcx* FhOcx1 = nullptr;
    std::array<QRadioButton*, 5> OptTipo{};
    QLabel* Label1 = nullptr;
    QCheckBox* ChkAllTecnicos = nullptr;
    QListWidget* lstTecnicos = nullptr;
    QPushButton* CmdBuscar = nullptr;
    QComboBox* CmbOrden = nullptr;
    std::array<QRadioButton*, 2> OptGrafico{};
    QPushButton* Command1 = nullptr;
    QPushButton* cmdExportar = nullptr;
    QLineEdit* Txtfields0 = nullptr;
    QPushButton* cmdConsultarCliente = nullptr; // the customer look-up ("[F5]")
    QLabel* lbldesc = nullptr;
    QComboBox* cmdOrdenarList = nullptr;
    QTableView* MSFlexGrid1 = nullptr;
    QTableView* MSFlexGrid2 = nullptr;
    // The legend in a box of its own between the grids and the pie (scrolling down when the slices
    // are more than its height holds).
    QScrollArea* picLabel = nullptr;
    ReferenciasGrafico* referencias = nullptr;
    QChartView* picChart = nullptr;

public slots:
    void CmdBuscar_Click();
    void ChkAllTecnicos_Click();
    void CmbOrden_Click();
    void Command1_Click();
    void cmdExportar_Click();
    void MSFlexGrid1_Click(const QModelIndex& i);
    void MSFlexGrid1_DblClick(const QModelIndex& i);
    // The customer look-up of the customer field (its button, or F5 in the field): the chosen code
    // goes into the field (a cancelled list empties it) and the customer's name into lbldesc.
    void cmdConsultar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The legend's box as wide as its texts, within what the grid and the pie leave.
    void ajustaReferencias();
    // The pie as large as its labels leave it within the chart.
    void ajustaTorta();
    InformeTareas m_informe;
    QChart* m_chart = nullptr;
    std::vector<ItemGrafico> m_dibujadas; // the slices the pie shows
};

} // namespace reports
