#pragma once
// The pending debits and credits of one account: the vouchers not yet fully paid (one row per
// voucher, the pending parts of its rows summed), the credits not yet applied (one row per row
// read), their totals and the balance, debits less credits. And the reprint of one of them.
//
//   accounts::DetalleSaldo d = accounts::CargaDetalleSaldo("1120100001", false);
//   d.Debitos[0].Saldo;  d.LblSaldo;
#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace accounts {

struct FilaPendiente {
    QString Clave; // voucher key: type (4, left), branch (4, right), number (8, right), letter (1);
                   // credits: the key, four blanks and the row's ordinal
    QString TC; // the row's text: the type left-aligned in 4 characters
    QString Sucursal, Numero, Letra;
    QString Saldo; // pending amount, right-aligned in 10 characters
    QString Fecha, Vencimiento;
    bool OtraMoneda = false; // shown in red
    QString Tooltip;
};

struct DetalleSaldo {
    std::vector<FilaPendiente> Debitos, Creditos; // ordered by the text of their number
    double TotalDebitos = 0, TotalCreditos = 0;
    QString LblPendientes, LblCreditos, LblSaldo;
    QString Error; // a load that failed (its rows so far stay)
};

// Reads both lists of the account (supplier views when `proveedores`). The account travels as a
// bound value.
DetalleSaldo CargaDetalleSaldo(const QString& cuenta, bool proveedores);

// The voucher of a row's key: type trimmed, branch, number and letter as they stand.
struct ComprobanteClave {
    QString TC, Sucursal, Numero, Letra;
};
ComprobanteClave ComprobanteDeClave(const QString& clave);

// Prints the voucher again on the screen: receipts ("CB", "CBCT") through the receipt print data,
// every other type through the voucher print data, with the layout of its type. Answers false
// (and tells the operator) when it could not be prepared or printed.
bool ReimprimeComprobante(const ComprobanteClave& c);

// The two lists of the window.
class ModeloPendientes : public QAbstractTableModel {
    Q_OBJECT
public:
    ModeloPendientes(bool conVencimiento, QObject* parent = nullptr);
    void Carga(const std::vector<FilaPendiente>& filas);
    const FilaPendiente& Fila(int i) const { return m_filas[size_t(i)]; }
    int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : int(m_filas.size()); }
    int columnCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : (m_vto ? 7 : 6); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    bool m_vto;
    std::vector<FilaPendiente> m_filas;
};

} // namespace accounts
