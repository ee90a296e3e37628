#pragma once
// "Consulta de Comprobantes": the modal pick list of the vouchers of one type. The caller sets TC
// (a voucher type or a mode word such as "OT/PENDIENTES"), Filtro (its own SQL condition, empty for
// none) and clears NroComprobante, shows the dialog modally and then reads NroComprobante,
// IdComplemento and Proveedor; an empty NroComprobante means that nothing was chosen.
#include "vouchers/ConsultaComprobantes.h"

#include "ui/ModeloTabla.h"
#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeView;

namespace vouchers {

// The rows of the list: texts per column, a picture, the tick box of purchase orders.
class ModeloComprobantes : public ui::ModeloTabla {
    Q_OBJECT
public:
    struct Fila {
        QStringList celdas;
        int imagen = 0; // 1-based index into the dialog's pictures; 0 for none
        bool resaltada = false; // the reference cell in bold orange
        bool marcada = false; // ticked (purchase orders)
    };
    using ui::ModeloTabla::ModeloTabla;

    void columnas(const QStringList& titulos);
    void limpia();
    void agrega(Fila fila);
    void agrega(std::vector<Fila>& filas); // appends and empties the batch
    void conMarcas(bool si);
    void ordena(int columna, Qt::SortOrder orden);
    void setImagenes(const std::vector<QIcon>* imagenes) { m_imagenes = imagenes; }
    const std::vector<Fila>& filas() const { return m_filas; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_titulos;
    std::vector<Fila> m_filas;
    bool m_marcas = false;
    const std::vector<QIcon>* m_imagenes = nullptr;
};

class FrmConsComprobantes : public QDialog {
    Q_OBJECT
public:
    explicit FrmConsComprobantes(QWidget* parent = nullptr);
    ~FrmConsComprobantes() override;

    // Caller's contract.
    QString TC;
    QString Filtro;
    QString NroComprobante;
    QString IdComplemento;
    QString Proveedor;

    QLineEdit* TxtNombre = nullptr;
    QLineEdit* TxtNumero = nullptr;
    QPushButton* CmdBuscar = nullptr;
    QTreeView* ListView1 = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;

    // Loads the list (at the window's load and at each search).
    void ConsultaCptes();
    // Lays out the columns of a plain type ("RM-T" for the transport mode).
    void Encolumnar(const QString& tipo);
    // 1-based position of the picture whose tag is the name; "Generico" for a name without one.
    int ObtieneIndiceImagen(const QString& nombre) const;

    ModeloComprobantes* modelo() const { return m_modelo; }
    // The statement of the last load (for the callers' checks).
    const SentenciaConsulta& ultimaSentencia() const { return m_sentencia; }

public slots:
    void CmdBuscar_Click();
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void ListView1_ColumnClick(int columna);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ModeloComprobantes* m_modelo = nullptr;
    std::vector<QIcon> m_imagenes;
    QStringList m_etiquetas;
    ModoConsulta m_modo;
    bool m_decodificado = false;
    bool m_cargado = false;
    bool m_consultando = false; // a load runs (it lets the window paint between batches)
    bool m_cerrarAlTerminar = false; // closed during a load: closes once the load is over
    Qt::SortOrder m_orden = Qt::AscendingOrder;
    SentenciaConsulta m_sentencia;
};

} // namespace vouchers
