#pragma once
// The look-up list dialog (the F5 look-up): shows the rows of a select statement in a list with a
// filter box, and hands back the key column's value of the row the operator chose, with the values
// of any further columns the caller asked for.
//
// One program-wide object, set up once at start-up with the way statements are read (through the
// data layer) and the path of the look-up definitions file:
//
//   auto& cc = inhouse::gConsultaCodigos();
//   cc.CampoClave = "CODIGO";
//   cc.CamposAdicionales = {"LOCALIDAD"};
//   cc.MuestraConsulta({"SELECT ... WHERE RAZON_SOCIAL LIKE ? ESCAPE '\\'", {"%D''Angelo%"}});
//   cc.CodigoSeleccionado();   // "" when cancelled
//   cc.Seleccionados();        // the further columns' values of the chosen row
//
// The further columns are taken per showing: MuestraConsulta empties CamposAdicionales once it has
// read it, so one look-up's columns never leak into the next one.
//
// Statements run with their values bound ("?" marks), never with typed text inside the SQL.
#include "platform/ado/Ado.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <memory>

class QLineEdit;
class QTableView;
class QSortFilterProxyModel;
class QLabel;
class QPushButton;

namespace inhouse {

// The rows of a look-up as the list shows them (column names and the recordset's rows).
class ModeloConsulta;

// The rows of a look-up statement read a page at a time, filtered and sorted by the database, so
// a look-up over 100,000 customers opens and filters without reading them all. The statement is
// read as a derived table: "SELECT TOP n * FROM (<statement>) AS Q [WHERE <filter>] [ORDER BY ...]".
// A derived table may not keep an ORDER BY of its own (SQL Server refuses it without TOP), so the
// statement's own order is moved to the outer statement, by the names of the columns it sorts.
// A statement that cannot be read that way (an order by an expression, duplicate column names)
// is read whole, as before, and filtered and sorted in memory by the list.
class ListaPaginada {
public:
    static constexpr long kPagina = 500;
    // How a statement is read: it answers the open rows or raises the error.
    using Lector = std::function<std::shared_ptr<ado::Recordset>(const QString& sentencia, const QVariantList& valores)>;

    // Reads through the reader the program installs (the data layer's) ...
    ListaPaginada(Lector lector, QString sentencia, QVariantList parametros);
    // ... or on a connection of its own, the statement as it stands (tests, tools).
    ListaPaginada(std::shared_ptr<ado::Connection> conexion, QString sentencia, QVariantList parametros);

    // Reads the first page. Errors of the statement rise (base::VbError).
    void Abre();
    // False when the statement is read whole (see above).
    bool Paginada() const { return m_paginada; }
    // Rows whose text columns contain the text (case ignored; empty: every row), first page.
    void Filtra(const QString& texto);
    // Sorts by a column (-1: the statement's own order), first page.
    void Ordena(int columna, Qt::SortOrder orden);
    // Whether rows beyond the ones read match, and reads the next page.
    bool HayMas() const;
    void MasFilas();
    // The row (0-based) holding these column values, reading on page by page until it is among
    // the rows read; -1 when no row matching the list holds them.
    long Busca(const QVariantList& registro);
    // The rows read (a recordset of the statement's columns) and how many match in all.
    const ado::Recordset& Filas() const { return *m_filas; }
    long Total() const { return m_total; }

private:
    void lee(long cantidad);
    QString desde(QVariantList& params) const;

    Lector m_lector;
    QString m_sentencia;
    // The statement as it is read inside the derived table, and its own order moved outside it
    // ("[COL] DESC, ..."; empty when it has none or it stays inside).
    QString m_interna;
    QString m_ordenPropio;
    QVariantList m_parametros;
    std::shared_ptr<ado::Recordset> m_filas;
    bool m_paginada = true;
    QString m_filtro;
    int m_columna = -1;
    Qt::SortOrder m_orden = Qt::AscendingOrder;
    QStringList m_columnas;
    std::vector<bool> m_esTexto;
    long m_total = 0;
};

class ConsultaCodigos {
public:
    struct Pedido {
        QString Sentencia; // the select statement, SQL Server dialect
        QVariantList Parametros; // values of its "?" marks, in order
        QString Consulta; // the look-up's name (its title in the list); empty: the statement's table
    };

    // --- set-up ---
    // A connection of its own (tests, a tool): the statement is opened on it as it stands.
    void setConexion(std::shared_ptr<ado::Connection> conexion) { m_conexion = std::move(conexion); }
    // How a statement is read when no connection was set: it answers the open rows or raises the
    // error. Start-up installs the data layer's, which applies the row-security rewrite and
    // recovers a lost connection.
    using Lector = ListaPaginada::Lector;
    void setLector(Lector lector) { m_lector = std::move(lector); }

    // The path of the look-up definitions file.
    QString ArchivoConsultas;
    // The column whose value the list gives back for the chosen row (the first column when empty
    // or absent from the rows).
    QString CampoClave;
    // Further columns whose values come back in Seleccionados; emptied by every MuestraConsulta.
    QStringList CamposAdicionales;

    // --- showing ---
    // Shows the list modally. Answers true when a row was chosen. Errors of the statement rise to
    // the caller (base::VbError).
    bool MuestraConsulta(const Pedido& pedido);
    // The classic call of the suite's programs: (look-up name, further columns, "", "", extra
    // condition, statement, 0, "") or (statement, further columns or none, "", "", "", "", 0, "").
    // The statement in the sixth argument wins when given; the first then names the look-up.
    bool MuestraConsulta(const QString& consultaOSentencia, const QStringList& camposAdicionales, const QString& = QString(),
                         const QString& = QString(), const QString& condicion = QString(),
                         const QString& sentencia = QString(), int = 0, const QString& = QString());

    // --- results of the last showing ---
    QString CodigoSeleccionado() const { return m_codigo; }
    QStringList Seleccionados() const { return m_seleccionados; }

    // Tests and windowless runs replace the list: the chooser receives the rows and answers the
    // chosen row (0-based) or -1 for a cancel. Null restores the dialog.
    using Selector = std::function<long(const ado::Recordset& filas, const QString& titulo)>;
    static void setSelector(Selector selector);

    // How a raw name of the database reads in the list's title and column headers ("VT_CLIENTES",
    // "RAZON_SOCIAL"): the program installs its captions at start-up; without them the names show
    // as they are. Display only: the key column and the further columns are still found by name.
    using Rotulador = std::function<QString(const QString& nombre)>;
    static void setRotulador(Rotulador rotulador);
    static QString Rotulo(const QString& nombre);
    // How a value of a column reads in the list (the minutes of "HorasEstimadas" as "hh:mm"): the
    // program installs it at start-up; without it, or when it answers nothing, the value shows as
    // the field's text. Display only: the chosen code is still the column's value.
    using Formateador = std::function<std::optional<QString>(const QString& columna, const QVariant& valor)>;
    static void setFormateador(Formateador formateador);
    static QString TextoCelda(const QString& columna, const QVariant& valor);

private:
    // The reader of this showing: the own connection's, or the installed one.
    Lector lector() const;

    std::shared_ptr<ado::Connection> m_conexion;
    Lector m_lector;
    QString m_codigo;
    QStringList m_seleccionados;
};

// The program-wide object, created on first use.
ConsultaCodigos& gConsultaCodigos();

// The list window itself: a filter box over the rows, Enter or a double click chooses, Esc cancels.
class FrmConsultaCodigos : public QDialog {
    Q_OBJECT
public:
    FrmConsultaCodigos(const ado::Recordset& filas, const QString& titulo, QWidget* parent = nullptr);
    // The list over rows read a page at a time: the filter box and the column headers ask the
    // database, and scrolling to the end reads the next page.
    FrmConsultaCodigos(ListaPaginada& lista, const QString& titulo, QWidget* parent = nullptr);
    ~FrmConsultaCodigos() override;

    // The controls, for the program and its tests.
    QLineEdit* TxtBuscar() const { return m_TxtBuscar; }
    QTableView* LvwConsulta() const { return m_LvwConsulta; }
    QLabel* LblCantidad() const { return m_LblCantidad; }
    QPushButton* CmdAceptar() const { return m_CmdAceptar; }
    QPushButton* CmdCancelar() const { return m_CmdCancelar; }

    // The chosen row of the recordset (0-based), -1 when none.
    long FilaElegida() const { return m_fila; }

public slots:
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void TxtBuscar_Change(const QString& texto);

protected:
    // The row the operator highlighted (of the view's model), -1 when none.
    int filaResaltada() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_TxtBuscar = nullptr;
    QTableView* m_LvwConsulta = nullptr;
    QLabel* m_LblCantidad = nullptr;
    QPushButton* m_CmdAceptar = nullptr;
    QPushButton* m_CmdCancelar = nullptr;
    void construye(const QString& titulo);

    ModeloConsulta* m_modelo = nullptr;
    QSortFilterProxyModel* m_filtro = nullptr;
    ListaPaginada* m_lista = nullptr;
    QString m_filtroActual;
    long m_fila = -1;
};

} // namespace inhouse
