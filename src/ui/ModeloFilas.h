#pragma once
// The part the program's long lists share: a model over a vector of rows (each with its cell texts,
// Celda(column), and a tick mark, `marcada`), captions, the tick box in the first column, finding
// a column by caption, the ticked rows, and sorting by a column's text. A list model derives from
// it and adds its own cells, colours and pictures.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace ui {

template <class FilaT>
class ModeloFilas : public QAbstractTableModel {
public:
    explicit ModeloFilas(QStringList columnas = {}, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_columnas(std::move(columnas)) {}

    const QStringList& Columnas() const { return m_columnas; }
    const std::vector<FilaT>& Filas() const { return m_filas; }
    const FilaT& Fila(int fila) const { return m_filas[size_t(fila)]; }
    QString Texto(int fila, int columna) const { return m_filas[size_t(fila)].Celda(columna); }
    // 0-based, -1 when none (trimmed, any case).
    int Columna(const QString& caption) const {
        for (int i = 0; i < m_columnas.size(); ++i)
            if (m_columnas.at(i).trimmed().compare(caption.trimmed(), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    void setMarcada(int fila, bool marcada) {
        if (fila < 0 || size_t(fila) >= m_filas.size() || m_filas[size_t(fila)].marcada == marcada) return;
        m_filas[size_t(fila)].marcada = marcada;
        emit this->dataChanged(this->index(fila, 0), this->index(fila, 0), {Qt::CheckStateRole});
    }
    // "Seleccionar Todas": every mark inverted.
    void InvierteMarcas() {
        for (FilaT& f : m_filas) f.marcada = !f.marcada;
        if (!m_filas.empty())
            emit this->dataChanged(this->index(0, 0), this->index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }
    // The rows ticked, first to last.
    QList<int> Marcadas() const {
        QList<int> r;
        for (size_t i = 0; i < m_filas.size(); ++i)
            if (m_filas[i].marcada) r << int(i);
        return r;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_filas.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_columnas.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columnas.size())
            return m_columnas.at(section);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0) fl |= Qt::ItemIsUserCheckable;
        return fl;
    }

protected:
    // Rows reordered in place by a column's text, ignoring case; equal texts keep their order.
    void ordenaPorTexto(int column, Qt::SortOrder order) {
        if (column < 0 || column >= m_columnas.size()) return;
        emit this->layoutAboutToBeChanged();
        std::stable_sort(m_filas.begin(), m_filas.end(), [&](const FilaT& a, const FilaT& b) {
            const int k = a.Celda(column).compare(b.Celda(column), Qt::CaseInsensitive);
            return order == Qt::AscendingOrder ? k < 0 : k > 0;
        });
        emit this->layoutChanged();
    }

    QStringList m_columnas;
    std::vector<FilaT> m_filas;
};

} // namespace ui
