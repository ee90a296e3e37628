#pragma once
// A grid that shows the rows of one SELECT a page at a time, with page moves, search, ordering, a
// column chooser and a column choice kept in the database. It keeps a connection of its own,
// opened once from pConnString. The statement is built by code (or from a table, its columns and
// a condition, see setOrigen); what the operator types reaches SQL only as bound values.
#include "controls/PaginadoSql.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QVariantMap>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;
class QFrame;
class QAction;
class QVBoxLayout;

namespace ado {
class Recordset;
}
namespace data {
class DB_Dll;
}

namespace controls {

// The rows of the current page: column 0 carries the running row number, the others the fields.
class ModeloPagina : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setFilas(std::shared_ptr<ado::Recordset> rs, qint64 primero);
    // No row: the field names and one blank row.
    void setVacia(const QStringList& campos);
    void limpia();
    void marca(int fila, int columna, const QColor& color);
    void setIntercalado(bool si) { m_intercalado = si; }
    QStringList campos() const { return m_campos; }
    int filasDatos() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QString texto(int fila, int columna) const;

private:
    std::shared_ptr<ado::Recordset> m_rs;
    QStringList m_campos;
    std::vector<bool> m_esFecha;
    qint64 m_primero = 1;
    bool m_vacia = true;
    bool m_intercalado = false;
    QHash<qint64, QColor> m_marcas;
};

class QzDbGridUDB : public QWidget {
    Q_OBJECT
public:
    explicit QzDbGridUDB(QWidget* parent = nullptr);
    ~QzDbGridUDB() override;

    // ---- public variables ----
    QTableView* MsFlexGrid = nullptr;
    QLineEdit* TxtEdit = nullptr;
    QString pConnString;
    bool pColorIntercalado = false;

    // ---- properties ----
    QString ConString() const { return pConnString; }
    void setConString(const QString& valor);
    QString Sql() const { return m_sql; }
    void setSql(const QString& valor) { m_sql = QLatin1Char(' ') + valor; }
    // The statement from a table, its columns (empty: all) and a condition, all written by code.
    void setOrigen(const QString& tabla, const QStringList& columnas = {}, const QString& condicion = QString());
    QString PrimaryKey() const { return m_primaryKey; }
    void setPrimaryKey(const QString& v) { m_primaryKey = v; }
    int Find() const { return m_find; }
    void setFind(int v);
    int Order() const { return m_order; }
    void setOrder(int v);
    long AlignCommandBar() const { return m_alignCommand; }
    void setAlignCommandBar(long v);
    long AlignFilterBar() const { return m_alignFilter; }
    void setAlignFilterBar(long v);
    qint64 PageSize() const { return m_pageSize; }
    void setPageSize(qint64 v) { m_pageSize = v; }
    bool AnchoColFijo() const { return m_anchoColFijo; }
    void setAnchoColFijo(bool v) { m_anchoColFijo = v; }
    QString CamposSel() const { return m_camposSel; }
    void setCamposSel(const QString& v) { m_camposSel = v; }
    QString Campos() const { return m_campos; }
    void setCampos(const QString& v) { m_campos = v; }
    QString OrdinalSel() const { return m_ordinalSel; }
    void setOrdinalSel(const QString& v) { m_ordinalSel = v; }
    bool Columnas() const { return m_columnas; }
    void setColumnas(bool v) { m_columnas = v; }
    bool OcultarOrdenar() const { return m_ocultarOrdenar; }
    void setOcultarOrdenar(bool v) { m_ocultarOrdenar = v; }
    QString OrderBy() const { return m_orderBy; }
    void setOrderBy(const QString& v) { m_orderBy = v; }
    int OrdenSent() const { return m_ordenSent; }
    void setOrdenSent(int v) { m_ordenSent = v; }
    qint64 PaginaActual() const { return m_paginaActual; }
    qint64 UltimaPagina() const { return m_ultimaPagina; }
    int FormatDate() const { return m_formatDate; }
    void setFormatDate(int v) { m_formatDate = v; }

    // The stored design values: written without the entries equal to their write default, read
    // back with the defaults of a missing entry.
    QVariantMap GuardaPropiedades() const;
    void LeePropiedades(const QVariantMap& valores);

    // ---- methods ----
    void LoadQzDBGrid();
    QString EquiCampo(const QString& Campo, bool Equivalencia) const;
    void Inicializa();
    void CargarGrid();
    void CargarPaginas();
    void CargarPagina(qint64 Cual);
    void CargarCampos();
    void AsignarOrdinal();
    void AjustarColumnas();
    void ImgOrdenAsc_Click();
    void ImgOrdenDesc_Click();
    void ImgOrdenN_Click();
    void LeerCampos();
    void GrabaCampos();
    void BuscarEnGrilla();
    // The key of the saved column set in TA_CONFIG_FORM (FORMULARIO): the program's name and the
    // grid's table, never its start parameters.
    QString ClaveFormulario() const;

    // ---- state shown to the host and tests ----
    qint64 TotalRegistros() const { return m_totalRegistros; }
    const Filtro& FiltroBusqueda() const { return m_filtro; }
    QString CamposTodos() const { return m_camposTodos; }
    QString NombresSel() const { return m_nombresSel; }
    QString TablaOrigen() const { return m_tablaOrigen; }
    QString ColumnasFecha() const { return m_columnasFecha; }
    const QList<ParEquivalencia>& Equivalencias() const { return m_equivalencias; }
    Motor MotorPaginado() const;
    // The last page statement run, with its values.
    const Sentencia& UltimaSentencia() const { return m_ultima; }
    ModeloPagina* Modelo() const { return m_modelo; }
    data::DB_Dll* Datos() const { return m_db.get(); }

    // Controls, by their names.
    QFrame* FrmFiltros = nullptr;
    QComboBox* CboRegistros = nullptr;
    QComboBox* CboFiltroCampo = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QAction* BtnBuscar = nullptr;
    QAction* MnuBuscarActual = nullptr;
    QAction* MnuBuscarTodas = nullptr;
    QLineEdit* txtBuscar = nullptr;
    QTableView* MsFlexGrid1 = nullptr;
    QLineEdit* txtEdit1 = nullptr;
    QFrame* FrmComandos = nullptr;
    QToolButton* cmdPrimero = nullptr;
    QToolButton* cmdAnterior = nullptr;
    QLabel* lblPaginas = nullptr;
    QToolButton* cmdSiguiente = nullptr;
    QToolButton* cmdUltimo = nullptr;
    QComboBox* cboPagSelect = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QAction* MnuOrdenIndividual = nullptr;
    QAction* MnuOrdenMultiple = nullptr;
    QToolButton* ImgOrdenAsc = nullptr;
    QToolButton* ImgOrdenDesc = nullptr;
    QToolButton* ImgOrdenN = nullptr;
    QPushButton* cmdColumnas = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QProgressBar* Pbar = nullptr;
    QPushButton* CmdCancel = nullptr;

    // Handlers.
    void cmdPrimero_Click();
    void cmdAnterior_Click();
    void cmdSiguiente_Click();
    void cmdUltimo_Click();
    void cboPagSelect_Click();
    void CboRegistros_Click();
    void CboRegistros_Enter();
    void Toolbar1_ButtonClick(const QString& clave);
    void cmdColumnas_Click();

signals:
    void PaginaCargada(qint64& Pagina);
    void ColumnasAjustadas();
    void MsFlexGridClick();
    void MsFlexGridDblClick();
    void MsFlexGridGotFocus();
    void MsFlexGridLostFocus();
    void MsFlexGridEnterCell();
    void MSFlexGridKeyDown(int& KeyCode, int& Shift);
    void MSFlexGridKeyPress(int& KeyAscii);
    void MSFlexGridLeaveCell();
    void MSFlexGridMouseDown(int& Button, int& Shift, float& X, float& Y);
    void MSFlexGridRowColChange();
    void MSFlexGridKeyUp(int& KeyCode, int& Shift);
    void txtEditChange();
    void txtEditClick();
    void txtEditDblClick();
    void txtEditGotFocus();
    void txtEditLostFocus();
    void txtEditKeyDown(int& KeyCode, int& Shift);
    void txtEditKeyPress(int& KeyAscii);
    void txtEditMouseDown(int& Button, int& Shift, float& X, float& Y);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void construye();
    void abreConexion(const QString& cadena);
    void MostrarPagina();
    void AjustarSelectores();
    void OrdenarGrilla();
    void marcaMenu(QAction* elegida, QAction* otra);
    void aplicaAlineacion();
    std::shared_ptr<ado::Recordset> abre(const Sentencia& s);
    qint64 paginaElegida() const;
    void teclaGrilla(int tecla);
    bool esCampo(const QString& nombre) const;
    bool esFecha(const QString& nombre) const;

    std::unique_ptr<data::DB_Dll> m_db;
    ModeloPagina* m_modelo = nullptr;
    QVBoxLayout* m_layout = nullptr;

    QString m_sql;
    QString m_primaryKey = QStringLiteral("ID");
    int m_find = 2;
    int m_order = 1;
    long m_alignCommand = 2;
    long m_alignFilter = 1;
    qint64 m_pageSize = 4000;
    bool m_anchoColFijo = false;
    QString m_camposSel;
    QString m_campos;
    QString m_ordinalSel;
    bool m_columnas = false;
    bool m_ocultarOrdenar = false;
    QString m_orderBy;
    int m_ordenSent = 0;
    qint64 m_paginaActual = 1;
    qint64 m_ultimaPagina = 0;
    int m_formatDate = 103;

    qint64 m_totalRegistros = 0;
    Filtro m_filtro;
    QString m_condicion; // the statement's own condition, kept apart from the search
    QString m_camposTodos;
    QString m_nombresSel;
    QString m_columnasFecha;
    QStringList m_nombresCampos; // the statement's fields, as the probe gave them
    QStringList m_camposFecha; // those that are dates
    int m_colOrden = 0;
    bool m_sinRecarga = false;
    bool m_cargaCancelada = false;
    QString m_tablaOrigen;
    QList<ParEquivalencia> m_equivalencias;
    int m_cuentaArriba = 0;
    int m_cuentaAbajo = 0;
    Sentencia m_ultima;
};

} // namespace controls
