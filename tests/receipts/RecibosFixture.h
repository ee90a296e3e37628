#pragma once
// A company database on the embedded engine with the receipts, invoices and a restaurant order the
// receipt, ticket and export tests print, gBaseDatos open on it and the workstation "PC-CAJA|ana".
//
// Receipts (all of customer 1120100001 unless said):
//  - CB 0001 00000010 X: applies FC 0001 00000101 A (10.000 of 10.000) and FC 0001 00000102 A
//    (4.000 of 5.000); its entry: the customer's line, an IVA retention of 500, cash of 13.500;
//  - CB 0001 00000011 X: applies FC 0001 00000103 A (6.500); its entry: the customer's line, cash
//    3.000, a cheque of 2.000 (bank 11, number "ab12", drawer "20-12345678-6"), a card coupon of
//    1.500 (3 instalments);
//  - CB 0001 00000012 X: an advance in dollars: cash 35.000 at 350 and 1.000 at a rate of 0.
// The restaurant order PE 0001 00000042 X is table 12, waiter PABLO SANCHEZ, with kitchen, bar and
// both-station items.
#include "support/BaseEmpresa.h"

#include <QHash>
#include <QList>
#include <QVariant>

namespace recibostest {

using Fila = QHash<QString, QVariant>; // by upper-case column name

class RecibosFixture : public testsupport::BaseEmpresaFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    void cfg(const QString& clave, const QString& valor);
    // The work rows of the workstation, in ID order.
    QList<Fila> filas(const QString& usuario = QStringLiteral("PC-CAJA|ANA"));
    static QString col(const Fila& f, int n); // COLUMNAn as text, "<NULL>" for Null
    static QString campo(const Fila& f, const char* nombre);

    void creaRecibos();
    void creaPedido();
};

} // namespace recibostest
