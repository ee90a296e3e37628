#pragma once
// "Consulta de Cheques en Cartera": the cheques received from one account and still held in
// portfolio, one line per cheque, those whose due date has passed (by the workstation's date) in red.
//
//   accounts::FrmConsultaChequesEnCartera w(padre);
//   w.pCuenta = "1120100001";
//   w.Form_Load();
//   w.exec();
#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <vector>

namespace accounts {

struct LineaCheque {
    QString Fecha, Banco, Numero, Vencimiento, Importe;
    bool Vencido = false; // due before the day given to the load
};

// The cheques in portfolio of the account, in the order the view gives them. A failure (statement,
// a line, the bank look-up) ends the list where it stands; `error` then holds its text.
std::vector<LineaCheque> CargarChequesEnCartera(const QString& cuenta, const QDate& hoy, QString* error = nullptr);

class ModeloCheques : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setLineas(std::vector<LineaCheque> lineas);
    const std::vector<LineaCheque>& Lineas() const { return m_lineas; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<LineaCheque> m_lineas;
};

class FrmConsultaChequesEnCartera : public QDialog {
    Q_OBJECT
public:
    explicit FrmConsultaChequesEnCartera(QWidget* parent = nullptr);

    QString pCuenta; // the account whose cheques are listed

    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QTreeView* ListView1 = nullptr;
    QLabel* LblAviso = nullptr; // shown when the list could not be read whole
    QPushButton* CmdCerrar = nullptr;
    ModeloCheques* Modelo() const { return m_modelo; }

    void Form_Load();
    void CargarChequesEnCartera();
    void Encolumnar();

private:
    ModeloCheques* m_modelo = nullptr;
};

} // namespace accounts
