#pragma once
// One entry grid of a voucher window as a table of texts: row 0 holds the captions, rows 1 to
// Rows - 1 the lines (a line is in use when its column 0, trimmed, is not empty). Column widths are
// kept in twips (0 hides a column), colours per cell as Windows colour numbers (red in the lowest
// byte). The current cell (Row, Col) is the grid's cursor, as the painting services move it.
//
// As a Qt model it shows the lines as rows and row 0 as the horizontal header; a view follows the
// widths through EnlazaVista.
#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

class QTableView;

namespace vouchers {

class GrillaCpte : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GrillaCpte(QObject* parent = nullptr);

    qint32 Rows() const { return qint32(m_texto.size()); }
    void setRows(qint32 filas);
    qint32 Cols() const { return m_cols; }
    void setCols(qint32 columnas);

    QString TextMatrix(qint32 fila, qint32 columna) const;
    void setTextMatrix(qint32 fila, qint32 columna, const QString& texto);
    // The whole-grid index of row 0: the caption of column c.
    void setTextArray(qint32 indice, const QString& texto) { setTextMatrix(0, indice, texto); }

    // Empties every cell, captions included; sizes, widths and colours stay.
    void Clear();

    double ColWidth(qint32 columna) const;
    void setColWidth(qint32 columna, double twips);
    int ColAlignment(qint32 columna) const;
    void setColAlignment(qint32 columna, int alineacion);

    qint32 Row() const { return m_fila; }
    void setRow(qint32 fila);
    qint32 Col() const { return m_col; }
    void setCol(qint32 columna);
    // Colour of the current cell (-1 when never set).
    qint32 CellBackColor() const { return ColorCelda(m_fila, m_col); }
    void setCellBackColor(qint32 color);
    qint32 ColorCelda(qint32 fila, qint32 columna) const;
    // Text colour of the current cell (-1 when never set).
    qint32 CellForeColor() const { return ColorLetraCelda(m_fila, m_col); }
    void setCellForeColor(qint32 color);
    qint32 ColorLetraCelda(qint32 fila, qint32 columna) const;
    // The row's cells go back to the grid's own colours (a line written into a reused row must not
    // show the colours of the line that was there before).
    void LimpiaColoresFila(qint32 fila);

    // The control's width in twips (the layout's width limit reads it).
    double Width() const { return m_ancho; }
    void setWidth(double twips) { m_ancho = twips; }
    double FontSize() const { return m_tamanoFuente; }
    void setFontSize(double puntos);
    int FillStyle = 0;
    int CellAlignment = 0;

    // Tells the views that the layout changed (widths, captions).
    void Refresh();

    // The line is in use: its column 0, trimmed, is not empty.
    bool LineaUsada(qint32 fila) const { return !TextMatrix(fila, 0).trimmed().isEmpty(); }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void disposicionCambiada();

private:
    void exige(qint32 fila, qint32 columna) const;

    QList<QStringList> m_texto; // one list of Cols texts per row
    qint32 m_cols = 0;
    QList<double> m_anchos;
    QList<int> m_alineaciones;
    QHash<qint64, qint32> m_colores;
    QHash<qint64, qint32> m_coloresLetra;
    qint32 m_fila = 0;
    qint32 m_col = 0;
    double m_ancho = 12000;
    double m_tamanoFuente = 8.25;
};

// Keeps a view showing the grid: pixel widths from the twips widths (program rule), width 0
// hidden, the grid's font size.
void EnlazaVista(QTableView* vista, GrillaCpte* grilla);

} // namespace vouchers
