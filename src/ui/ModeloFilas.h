#pragma once
// The part the program's long lists share: a model over a vector of rows (each with its cell texts,
// Celda(column), and a tick mark, `marcada`), captions, the tick box in the first column, finding
// a column by caption, the ticked rows, and sorting by a column's text (within each group of a
// grouped list; the selection follows its rows). A list model derives from it and adds its own
// cells, colours and pictures.
#include "ui/ModeloTabla.h"
#include <QList>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace ui {

template <class FilaT>
class ModeloFilas : public ModeloTabla {
public:
    explicit ModeloFilas(QStringList columnas = {}, QObject* parent = nullptr)
        : ModeloTabla(parent), m_columnas(std::move(columnas)) {}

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
    // A row that heads a group (a grouped list): it keeps its place, and the rows under it, up to
    // the next header, are sorted among themselves.
    virtual bool esCabecera(const FilaT&) const { return false; }

    // Rows reordered in place by a column's text, ignoring case; equal texts keep their order.
    // The current row, the selection and every other persistent index follow their rows, so that
    // an action after a sort acts on the record the operator chose.
    void ordenaPorTexto(int column, Qt::SortOrder order) {
        if (column < 0 || column >= m_columnas.size()) return;
        emit this->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const size_t n = m_filas.size();
        std::vector<int> orden(n);
        for (size_t i = 0; i < n; ++i) orden[i] = int(i);
        const auto menor = [&](int a, int b) {
            const int k = m_filas[size_t(a)].Celda(column).compare(m_filas[size_t(b)].Celda(column), Qt::CaseInsensitive);
            return order == Qt::AscendingOrder ? k < 0 : k > 0;
        };
        for (size_t inicio = 0; inicio < n;) {
            if (esCabecera(m_filas[inicio])) {
                ++inicio;
                continue;
            }
            size_t fin = inicio;
            while (fin < n && !esCabecera(m_filas[fin])) ++fin;
            std::stable_sort(orden.begin() + std::ptrdiff_t(inicio), orden.begin() + std::ptrdiff_t(fin), menor);
            inicio = fin;
        }
        std::vector<int> nueva(n);
        std::vector<FilaT> filas;
        filas.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            nueva[size_t(orden[i])] = int(i);
            filas.push_back(std::move(m_filas[size_t(orden[i])]));
        }
        m_filas = std::move(filas);
        this->MuevePersistentes(nueva);
        emit this->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    QStringList m_columnas;
    std::vector<FilaT> m_filas;
};

} // namespace ui
