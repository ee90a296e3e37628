// The shared list model: a sort moves the selection and the current row with their records, and a
// grouped list sorts within each group, its headers staying where they are.
#include "ui/ModeloFilas.h"

#include <QItemSelectionModel>
#include <gtest/gtest.h>

namespace modelofilastest {

// Checks that a row model keeps selection, current cell and ticks attached to their records when
// its rows are reordered. A plain row record and a small subclass feed the shared model, and the
// subclass hands its sort to the base class's text ordering. Both tests identify rows by the key
// in column 0. They set a selection, sort, and then compare the order of the keys and the key now
// selected, so anything that stayed at its old row number would show up as another record.
struct FilaPrueba {
    QStringList textos; // by column
    bool cabecera = false;
    bool marcada = false;
    const QString& Celda(int c) const { return textos[c]; }
};

class ModeloPrueba : public ui::ModeloFilas<FilaPrueba> {
public:
    explicit ModeloPrueba(std::vector<FilaPrueba> filas) : ui::ModeloFilas<FilaPrueba>({"Clave", "Descripcion", "Fecha", "Importe"}) {
        m_filas = std::move(filas);
    }
    QVariant data(const QModelIndex& ix, int role) const override {
        return role == Qt::DisplayRole ? QVariant(Texto(ix.row(), ix.column())) : QVariant();
    }
    void sort(int column, Qt::SortOrder order) override { ordenaPorTexto(column, order); }

protected:
    bool esCabecera(const FilaPrueba& f) const override { return f.cabecera; }
};

// Folds two checks into one string: it gives "?" unless exactly one whole row is selected and the
// current cell lies in that same row.
QString claveActual(const ModeloPrueba& m, const QItemSelectionModel& s) {
    const QModelIndexList sel = s.selectedRows();
    if (sel.size() != 1 || s.currentIndex().row() != sel.first().row()) return QStringLiteral("?");
    return m.Texto(sel.first().row(), 0);
}

TEST(ModeloFilas, LaSeleccionSigueASuRegistroEnCadaOrden) {
    ModeloPrueba m({{{"A", "zeta", "05/03/2026", "1.200,00"}},
              {{"B", "alfa", "01/01/2026", "15,50"}},
              {{"C", "Medio", "28/02/2026", "300,00"}},
              {{"D", "beta", "05/03/2026", "7,00"}}});
    QItemSelectionModel s(&m);
    // The Rows flag widens the selection to the full row, which selectedRows() needs, while the
    // current cell stays at column 1.
    s.setCurrentIndex(m.index(0, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    struct Orden {
        int columna;
        Qt::SortOrder orden;
        const char* filas; // the keys top to bottom after the sort
    };
    // The sorts run one after another on the same model, so ties show the order left by the sort
    // before. D and A share 05/03/2026, and D comes first because the text sort had put it there.
    // As text, "7,00" is above "300,00" and "1.200,00" comes last.
    const Orden ordenes[] = {
        {1, Qt::AscendingOrder, "BDCA"}, // text
        {2, Qt::AscendingOrder, "BDAC"}, // a date column, by its text
        {3, Qt::DescendingOrder, "DCBA"}, // an amount column, by its text
        {0, Qt::AscendingOrder, "ABCD"},
    };
    for (const Orden& o : ordenes) {
        m.sort(o.columna, o.orden);
        QString filas;
        for (int r = 0; r < m.rowCount(); ++r) filas += m.Texto(r, 0);
        EXPECT_EQ(filas, QString(o.filas)) << o.columna;
        EXPECT_EQ(claveActual(m, s), "A") << o.columna;
        EXPECT_EQ(s.currentIndex().column(), 1);
    }
}

TEST(ModeloFilas, UnaListaAgrupadaOrdenaDentroDeCadaGrupo) {
    ModeloPrueba m({{{"cliente 2", "", "", ""}, true},
              {{"2a", "Zeta", "", ""}},
              {{"2b", "Alfa", "", ""}},
              {{"cliente 1", "", "", ""}, true},
              {{"1a", "Omega", "", ""}},
              {{"1b", "Beta", "", ""}},
              {{"1c", "Gama", "", ""}}});
    // The tick is set by row number before the sort; "1a" then moves from row 4 to row 6.
    m.setMarcada(4, true); // "1a", ticked
    QItemSelectionModel s(&m);
    s.setCurrentIndex(m.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows); // "2a"
    m.sort(1, Qt::AscendingOrder);
    QStringList filas;
    for (int r = 0; r < m.rowCount(); ++r) filas << m.Texto(r, 0);
    EXPECT_EQ(filas, (QStringList{"cliente 2", "2b", "2a", "cliente 1", "1b", "1c", "1a"}));
    EXPECT_EQ(claveActual(m, s), "2a");
    ASSERT_EQ(m.Marcadas().size(), 1);
    EXPECT_EQ(m.Texto(m.Marcadas().first(), 0), "1a");
}

} // namespace modelofilastest
