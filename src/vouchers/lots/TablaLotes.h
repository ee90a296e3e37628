#pragma once
// The grid of a lot window as a model: captions and data rows, each cell a text or a number.
// Quantities are kept as numbers and shown in the Argentine format; text typed into a quantity
// cell is read by the one number reader of the program, so "12,5" is twelve and a half wherever
// it is used.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace vouchers::lotes {

// Reads a quantity as the operator or the stored lists write it ("12,5", "12.5", "1.234,5").
double LeeCantidad(const QString& texto);
// A quantity as the lists and cells show it (Argentine format, no grouping).
QString TextoCantidad(double valor);
// The text is a quantity the reader understands (digits with an optional sign and marks); an
// empty text counts as 0.
bool EsCantidad(const QString& texto);
// Quantities compared in fixed point with four decimals.
qint64 Fijo4(double valor);

// Where a confirming key leaves the grid's cursor (data rows from 0); aceptar: the focus goes to
// the window's accept button instead.
struct Destino {
    int fila = 0;
    int col = 0;
    bool aceptar = false;
    bool operator==(const Destino&) const = default;
};
// Up from the editor: one row up, the first row stays. Down: one row down and to column 0, the last
// row stays.
Destino TeclaArriba(int fila, int col);
Destino TeclaAbajo(int fila, int col, int filas);

class TablaLotes : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TablaLotes(QObject* parent = nullptr);

    void define(const QStringList& titulos, QList<bool> numericas);
    void limpia(); // no data rows
    int filas() const { return int(m_celdas.size()); }
    int columnas() const { return int(m_titulos.size()); }
    QString titulo(int c) const { return m_titulos.value(c); }
    void setTitulo(int c, const QString& t);
    int agregaFila(); // an empty row at the bottom; answers its index

    QString texto(int f, int c) const; // numbers in their shown form
    double numero(int f, int c) const; // texts through the number reader
    bool vacia(int f, int c) const { return texto(f, c).trimmed().isEmpty(); }
    void setTexto(int f, int c, const QString& t);
    void setNumero(int f, int c, double v);
    void setVacia(int f, int c) { setTexto(f, c, QString()); }

    // The only columns the operator may edit; a refusal of the check keeps the cell as it was.
    QList<int> editables;
    // Checks a typed value for a cell: empty answer accepts it, a text refuses it with that message.
    std::function<QString(int fila, int col, const QString& texto)> valida;
    // Called after an accepted edit (the fill-down of the entry window).
    std::function<void(int fila, int col)> editada;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The message of the last refused edit (empty when the last edit passed).
    QString ultimoRechazo;

private:
    QStringList m_titulos;
    QList<bool> m_numericas;
    QList<QList<QVariant>> m_celdas;
};

} // namespace vouchers::lotes
