#pragma once
// The code-search control: a small search list that drops down over a coded entry field while the
// operator types, finds codes of the field's table by the start of the code or any part of the
// description, and reports the chosen code.
//
// The window owns one hidden instance. Before each placement it hands the control the connection
// string of the shared connection and the field's text; the placing code asks BusquedaDisponible,
// moves and sizes the control (in twips), sets Tabla (while it is empty), Buscar, calls Busqueda
// and copies CodigoAnt back into the field. When the operator chooses a row (Enter or a double
// click) the control keeps its code in Codigo and emits CodigoElegido; Esc and leaving the control
// emit PerdioFoco, on which the window hides it.
//
// Only the tables the control knows are searched (RegistraBusqueda adds more); table and column
// names come from that list, never from the field, and the typed text is a bound value.
#include "platform/ado/Ado.h"

#include <QFrame>
#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class QTableView;
class QStandardItemModel;

namespace inhouse {

class BusquedaCodigo : public QFrame {
    Q_OBJECT
public:
    explicit BusquedaCodigo(QWidget* parent = nullptr);
    ~BusquedaCodigo() override;

    // The controls, for the program and its tests.
    QLineEdit* TxtBuscar() const { return m_TxtBuscar; }
    QTableView* LstCodigos() const { return m_LstCodigos; }

    // --- connection ---
    // The connection string of the shared connection: the control opens its own connection on it
    // (again only when the string changes). A connection set with setConexion is used instead.
    void setConnectionString(const QString& cadena);
    QString ConnectionString() const { return m_cadena; }
    void setConexion(std::shared_ptr<ado::Connection> conexion) { m_conexion = std::move(conexion); }
    // How the search statement is read when no open connection was set: it answers the open rows
    // or raises the error. Start-up installs the data layer's (row-security rewrite, lost-link
    // recovery); it is used before a connection string of the control's own.
    using Lector = std::function<std::shared_ptr<ado::Recordset>(const QString& sentencia, const QVariantList& valores)>;
    static void setLector(Lector lector);

    // --- search ---
    // True when the control offers a search for the table or view (case ignored).
    bool BusquedaDisponible(const QString& tabla) const;
    // Adds (or replaces) a searchable table with its key and description columns.
    static void RegistraBusqueda(const QString& tabla, const QString& columnaClave, const QString& columnaDescripcion);

    QString Tabla; // the table searched
    QString Buscar; // the text to search
    // Runs the search of Buscar in Tabla and fills the list. Errors of the statement are not
    // raised: the list stays empty.
    void Busqueda();
    // The text that goes back into the field after Busqueda: the text searched, as typed.
    QString CodigoAnt() const { return m_codigoAnt; }
    // The text the control holds for its search (what the operator typed in it).
    QString TextoBusqueda() const;
    // The chosen code (set when CodigoElegido is emitted).
    QString Codigo() const { return m_codigo; }
    // Number of rows the list shows (the first 50 of the search, more as it is scrolled).
    int CantidadFilas() const;
    // Reads the next rows of the search (as reaching the end of the list does).
    void MasFilas();

    // --- window members in twips (base/Twips.h) ---
    void Move(int leftTwips, int topTwips);
    int Width() const;
    void setWidth(int twips);
    int Height() const;
    void setHeight(int twips);
    void SetFocus();

    // Chooses the row (0-based) of the list, as Enter on it does.
    void EligeFila(int fila);

signals:
    void CodigoElegido();
    void PerdioFoco();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_TxtBuscar = nullptr;
    QTableView* m_LstCodigos = nullptr;
    std::shared_ptr<ado::Connection> conexion();
    void buscaTexto(const QString& texto);
    void lee();

    QString m_cadena;
    std::shared_ptr<ado::Connection> m_conexion;
    std::shared_ptr<ado::Connection> m_propia;
    QString m_cadenaPropia;
    QString m_codigoAnt;
    QString m_codigo;
    QStandardItemModel* m_modelo = nullptr;
    bool m_cargando = false;
    bool m_buscando = false;
    QString m_texto; // the text of the search shown
    int m_limite = 0; // rows the search reads
};

} // namespace inhouse
