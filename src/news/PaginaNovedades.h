#pragma once
// The "Novedades" page of the main window: the filter frame (dates, account, task, priorities),
// the list of the user's news and the actions on it (new, edit, sort, pop-up, conversion into a
// task). The page only reads news; the editor writes them.
#include "news/Novedades.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QAbstractTableModel>
#include <QTreeView>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace app {
class frmMain;
struct PaginaNovedades;
} // namespace app

namespace news {

// The rows of the news list: the ten column texts of each record (the last one its ID, hidden) and
// the priority's picture in the first column. Sorting is by the clicked column's text, except the
// date, which sorts by its value.
//
// A list may hold every news record of the company: a load reads its first rows only and the rest a
// page at a time as the operator scrolls down to the end of those read, each page starting where
// the last one ended; a sort, where the statement sorts, reads the first rows of the new order the
// same way. A notice of what changed reads again only the records it names, through the
// list's own statement, and puts each where a reload would show it (or takes it out).
class ModeloNovedades : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void columnas(const QStringList& titulos);
    // A new list for the filter: its first rows read now. Raises base::VbError (the list then empty).
    void carga(const FiltroNovedades& f);
    void limpia();
    QString texto(int fila, int columna) const;
    // The row of a record ID, -1 when the list does not show it.
    int filaDe(const QString& id) const;
    // Every row of the filter read now (a sort orders them all). Raises base::VbError.
    void leeTodo();
    // The list sorted by a column, the rows equal in it keeping their order: where an index gives
    // the new order (OrdenPorIndice), the first rows of it read now and the rest as the operator
    // scrolls; elsewhere every row read and sorted here. Raises base::VbError (the list then as it
    // was).
    void ordena(int column, Qt::SortOrder order);
    // The columns the list is sorted by, the last one first (empty: the statement's order).
    const QList<OrdenColumna>& orden() const { return m_orden; }
    // The records named read again under the filter of the last load: each shows as stored, in the
    // place a reload would give it, or leaves the list; the others stay as they are, and so do the
    // selection and the rows on screen. Raises base::VbError (the list then as it was).
    void relee(const QStringList& ids);
    // The filter's rows still to read.
    bool hayMas() const { return m_hayMas; }
    // The next page of them, read now (the page asks for it when the list is scrolled to its end).
    // A page that cannot be read asks the operator; answered other than Reintentar, the list
    // keeps what it shows and reads no further.
    void leeSiguientes();
    // Statements the list has run on the news table (loads, pages and re-reads).
    int Lecturas = 0;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Fila {
        FilaNovedad datos;
        QStringList textos;
    };
    static Fila fila(FilaNovedad f);
    bool antes(const Fila& a, const Fila& b) const; // a comes first in the list's present order
    void agrega(QList<FilaNovedad> filas);
    void siguientes();
    void leePrimeraPagina();
    // Empties the rows (within a model reset). A list read in full (a hundred thousand rows and
    // more) is torn down on another thread: freeing it here took longer than reading a new page.
    void vacia();
    QStringList m_titulos;
    QList<Fila> m_filas;
    QSet<QString> m_ids; // the records the rows show
    FiltroNovedades m_filtro;
    bool m_hayMas = false;
    std::optional<FilaNovedad> m_ultima; // the last row the statement gave: where the next page starts
    QList<OrdenColumna> m_orden; // the columns the list is sorted by (the filter's when the statement sorts)
    bool m_leyendo = false;
};

class PaginaNovedades : public QWidget {
    Q_OBJECT
public:
    explicit PaginaNovedades(QWidget* parent = nullptr);

    // ---- controls ----
    QGroupBox* FrmNov = nullptr;
    std::array<QLineEdit*, 4> txtFieldsNov{}; // "FechaDesde", "FechaHasta", "Cuenta", "IdTarea"
    QLabel* lblCuenta = nullptr;
    QLabel* lbltarea = nullptr;
    QCheckBox *chkPri1 = nullptr, *chkPri2 = nullptr, *chkPri3 = nullptr, *chkPri4 = nullptr;
    std::array<QLabel*, 4> Image{}; // Image2 .. Image5
    QPushButton* cmdEjecutarNov = nullptr;
    QToolBar* Toolbar3 = nullptr;
    QGroupBox* FrmNovedad = nullptr;
    QTreeView* LvwNovedad = nullptr;
    ModeloNovedades* Modelo = nullptr;

    // A filter field by its data field.
    QLineEdit* Campo(const QString& dataField) const;

    // ---- operations ----
    void InicializaListNov();
    void cmdEjecutarNov_Click();
    void InicializaNovedades();
    void Toolbar3_ButtonClick(const QString& clave);
    // Checks a filter field (Enter); answers false, with the operator told why, when it refuses.
    bool Campo_Valida(QLineEdit* campo);
    // Leaving a code field (Tab, a click elsewhere): the name beside it shows the code it holds, or
    // "..." for none or an unknown one. Nothing is checked or said; Enter checks.
    void MuestraNombre(QLineEdit* campo);
    // The F5 look-up of the last filter field that had the focus.
    void ConsultarCampo();
    void LvwNovedad_ColumnClick(int columna);
    void LvwNovedad_DblClick();
    // The pop-up menu's command (the word the menu answered).
    void EjecutaComando(const QString& palabra);
    // The ID of the selected row ("" when none).
    QString IdSeleccionado() const;

    QLineEdit* CampoActual = nullptr;
    bool HuboError = false;

    // Opens the editor for a record ("0" a new one). By default a new, modeless FrmNovedades.
    static void setAbreEditor(std::function<void(const QString& id)> abre);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construye();
    // The query of the filter's values; answers whether a failed read asked the operator.
    bool consulta();
    void abreEditor(const QString& id);
    void popup(const QPoint& donde);
    Qt::SortOrder m_orden = Qt::AscendingOrder; // the list's sort order, kept across reloads
    bool m_consultada = false; // the list was queried (a notice then reads again what it names)
    bool m_cargando = false; // a load moves the view to the top
    quint64 m_leidoTras = 0; // the notices published before the last load read the table
};

// Builds the page into the main window's page 6 (handed over through app::setConstructorPaginaNovedades).
void ConstruyePaginaNovedades(app::frmMain& f, QWidget* p, app::PaginaNovedades& c);
// The page built into the window, if any.
PaginaNovedades* PaginaDeNovedades(app::frmMain& f);

} // namespace news
