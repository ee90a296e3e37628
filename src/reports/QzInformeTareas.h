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
class QPainter;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTableView;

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
    QSize sizeHint() const override { return m_tamano; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Only the rows the paint asks for: a pie of thousands of slices has as many rows.
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<Referencia> m_referencias;
    QSize m_tamano; // measured once per legend, not at every layout
};

// The pie: a disc seen tilted (half as high as wide) with a visible thickness, its slices running
// counter-clockwise from 3 o'clock in the items' order, each its share of the disc. The side is
// the slices' layers one pixel apart in a darker shade, from the lowest up, and the top in the
// slices' own colours over them; a wide slice carries its share beside it.
//
// A pie of thousands of slices has most of them thinner than a pixel: consecutive slices are
// painted together until they span a pixel of the rim, in the colour of the widest of them, so
// that a drawing costs at most as many sectors as the rim has pixels, however many the slices are.
class TortaInforme : public QWidget {
public:
    explicit TortaInforme(QWidget* parent = nullptr);
    struct Porcion {
        double valor = 0;
        QColor color;
        QString etiqueta; // the share, "25,0%"
        bool conEtiqueta = false; // shown beside the slice
    };
    void setPorciones(std::vector<Porcion> p);
    const std::vector<Porcion>& porciones() const { return m_porciones; }
    // How many times slices were given to the pie.
    int cargas() const { return m_cargas; }

    // What a drawing within `area` lays out; `pixel` is a pixel's size in the area's units.
    struct Sector {
        double desde = 0, angulo = 0; // degrees, counter-clockwise from 3 o'clock
        QColor color;
    };
    struct Etiqueta {
        QRectF rect;
        QString texto;
        QPointF borde, codo; // the arm from the disc's edge to the text
    };
    struct Trazado {
        QRectF disco; // the top of the disc
        double grosor = 0; // the side, below the top
        std::vector<Sector> sectores;
        std::vector<Etiqueta> etiquetas;
    };
    Trazado traza(const QRectF& area, double pixel = 1) const;
    // Paints the pie within `area` (the screen, a printout); answers the sectors filled.
    int pinta(QPainter& p, const QRectF& area) const;
    // The sectors filled by the last painting on screen, layers and top.
    int pintados() const { return m_pintados; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QFont fuenteEtiquetas() const;
    std::vector<Porcion> m_porciones;
    int m_cargas = 0;
    int m_pintados = 0;
};

// The pie's slices, one per item in the items' order, each with its colour and its share as label
// (shown beside the slice when the pie has few slices or the slice is not thin); answers the
// legend's entries in the same order.
std::vector<ReferenciasGrafico::Referencia> LlenaTorta(TortaInforme& torta, const std::vector<ItemGrafico>& items);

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
    // The legend's box as shown and the pie to its right, each in its natural size (printing and
    // PDF).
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
    TortaInforme* picChart = nullptr;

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
    // The result grid's columns widened to their captions where these need more.
    void ajustaTitulos();
    // The result grid's columns, its frame and its scroll bar.
    int anchoGrilla() const;
    InformeTareas m_informe;
    bool m_dibujada = false;
    std::vector<ItemGrafico> m_dibujadas; // the slices the pie shows
};

} // namespace reports
