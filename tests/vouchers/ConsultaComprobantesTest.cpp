// The voucher look-up: its statements for every mode and the dialog that lists, searches, sorts and
// hands back the chosen voucher.
#include "VouchersFixture.h"

#include "base/Clock.h"
#include "base/Runtime.h"
#include "vouchers/ConsultaComprobantes.h"
#include "vouchers/FrmConsComprobantes.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>

using namespace vouchers;
using namespace voucherstest;

namespace {

// The base fixture already holds one open work order, 000100000001X. SetUp adds four open ones and
// a finished one, whose names contain a percent sign, an underscore and an apostrophe for the
// searches. Each test opens the real dialog without blocking, drives its widgets and reads the
// model.
class Consulta : public VouchersFixture {
protected:
    void SetUp() override {
        VouchersFixture::SetUp();
        comprobante("OT", "000100000005X", "Supermercado La Esquina S.A.", 0, 45000);
        comprobante("OT", "000100000012X", "Consorcio Av. Rivadavia 5400", 1, 18000);
        comprobante("OT", "000200000013X", "100% Frío_Sur S.R.L.", 0, 9000);
        comprobante("OT", "000100000014X", "Bar D'Angelo", 0, 1200);
        comprobante("OT", "000100000015X", "Consorcio Terminado", 0, 500, 1);
    }
    // The dialog as the work-order look-up opens it, loaded.
    std::unique_ptr<FrmConsComprobantes> abreOT(const QString& tc = "OT", const QString& filtro = " (FINALIZADA = 0)") {
        // The mode and the filter have to be set before show, because showing the dialog runs the
        // first search. It uses show rather than exec, so control comes back to the test with the
        // list loaded.
        auto d = std::make_unique<FrmConsComprobantes>();
        d->TC = tc;
        d->Filtro = filtro;
        d->NroComprobante.clear();
        d->show();
        return d;
    }
    // Reads the cells in the model's current row order, so the result also shows how the list is
    // sorted.
    QStringList columna(const FrmConsComprobantes& d, int c) {
        QStringList out;
        for (const auto& f : d.modelo()->filas()) out << f.celdas.value(c);
        return out;
    }
    // Selects the whole row and drops any earlier selection. It does not move the current index,
    // which a test that depends on it has to set itself.
    void elige(FrmConsComprobantes& d, int fila) {
        d.ListView1->selectionModel()->select(d.modelo()->index(fila, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

} // namespace

// Looks at the text and the bound values without running them. The filter is handed over as a
// variable because the function may rewrite it.
TEST_F(Consulta, WorkOrderStatementAndSearch) {
    QString filtro = " (FINALIZADA = 0)";
    SentenciaConsulta s = ArmaConsultaCptes(DecodificaModo("OT"), filtro, TextoBuscarNombre(), TextoBuscarNumero());
    EXPECT_TRUE(s.sql.startsWith(
        " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, "
        "Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE TC IN (?, ?)"));
    EXPECT_TRUE(s.sql.endsWith(" AND  (FINALIZADA = 0) ORDER BY IDCOMPROBANTE DESC")) << s.sql.toStdString();
    // The type is stored in four characters and may be padded on either side, so both forms are
    // bound and either one matches.
    EXPECT_EQ(s.parametros, QVariantList({"OT  ", "  OT"}));

    // The placeholders (any case) search nothing; typed text is a bound value; the number wins.
    s = ArmaConsultaCptes(DecodificaModo("OT"), filtro, "buscar por NOMBRE...", "0012");
    EXPECT_EQ(s.parametros, QVariantList({"OT  ", "  OT", "%0012%"}));
    EXPECT_TRUE(s.sql.contains("IDCOMPROBANTE LIKE ?"));
    s = ArmaConsultaCptes(DecodificaModo("OT"), filtro, " Consorcio ", "13");
    // Name and number are both typed, yet a single search value is bound: the name adds neither a
    // condition nor a parameter.
    EXPECT_EQ(s.parametros, QVariantList({"OT  ", "  OT", "%13%"}));
    EXPECT_FALSE(s.sql.contains("NOMBRE LIKE"));
    s = ArmaConsultaCptes(DecodificaModo("OT"), filtro, "D'Angelo", "");
    // The apostrophe is not doubled, since the value never becomes part of the SQL text.
    EXPECT_EQ(s.parametros, QVariantList({"OT  ", "  OT", "%D'Angelo%"}));
}

// A mode is a voucher type with an optional suffix after a slash. The first half checks how it is
// split up, the second what the caller's condition and the settings do to the statement.
TEST_F(Consulta, ModesAndCallerConditions) {
    struct Caso {
        const char* tc;
        const char* tipo;
        bool pendientes;
        bool transporte;
    };
    // The suffix is not simply copied: RM/PENDIENTES_COMPRAS turns into the type RMC,
    // FP/PENDIENTES is not a pending mode, and FC/ANTICIPOS sets neither flag. Lower case is
    // accepted.
    const Caso modos[] = {{"RM/PENDIENTES", "RM", true, false},
                          {"np/pendientes", "NP", true, false},
                          {"OT/PENDIENTES", "OT", true, false},
                          {"RM/PENDIENTES_COMPRAS", "RMC", true, false},
                          {"PR/PENDIENTES", "PR", true, false},
                          {"FC/ANTICIPOS", "FC", false, false},
                          {"RM/TRANSPORTE", "RM", false, true},
                          {"FP/PENDIENTES", "FP", false, false},
                          {"CB", "CB", false, false}};
    for (const Caso& c : modos) {
        const ModoConsulta m = DecodificaModo(c.tc);
        EXPECT_EQ(m.tipo, c.tipo) << c.tc;
        EXPECT_EQ(m.pendientes, c.pendientes) << c.tc;
        EXPECT_EQ(m.transporte, c.transporte) << c.tc;
    }
    // Only a leading WHERE leaves the caller's condition; one inside it stays.
    QString filtro = " WHERE CUENTA IN (SELECT CODIGO FROM MA_CUENTAS WHERE TIPOVISTA = 'PR') AND nowhere = 0";
    const SentenciaConsulta oc = ArmaConsultaCptes(DecodificaModo("OC"), filtro, "", "");
    // The function changes the caller's own text. The inner WHERE of the subquery and the letters
    // inside nowhere have to survive, so replacing the word throughout would break this.
    EXPECT_EQ(filtro, " CUENTA IN (SELECT CODIGO FROM MA_CUENTAS WHERE TIPOVISTA = 'PR') AND nowhere = 0");
    EXPECT_TRUE(
        oc.sql.contains("(ANULADA = 0) AND  CUENTA IN (SELECT CODIGO FROM MA_CUENTAS WHERE TIPOVISTA = 'PR') AND nowhere"));

    // Quotations valid for 30 days from the server's date.
    base::Clock::setServerNow(QDateTime(QDate(2026, 3, 31), QTime(15, 0)));
    configura("VigenciaPresupuestos", "30");
    QString vacio;
    SentenciaConsulta pr = ArmaConsultaCptes(DecodificaModo("PR/PENDIENTES"), vacio, "", "");
    ASSERT_EQ(pr.parametros.size(), 3);
    EXPECT_EQ(pr.parametros[2].toDateTime().date(), QDate(2026, 3, 1));
    // Zero, a blank and a word that is no number all mean no limit of age. The date condition
    // disappears, leaving the two type values.
    for (const char* v : {"0", " ", "treinta"}) {
        configura("VigenciaPresupuestos", v);
        EXPECT_EQ(ArmaConsultaCptes(DecodificaModo("PR/PENDIENTES"), vacio, "", "").parametros.size(), 2) << v;
    }
}

// The earlier tests compare text; this one makes the database parse and run the statement of each
// mode, with and without a caller's condition and under the settings that change it. Here it
// matters that nothing is reported, not what is listed.
TEST_F(Consulta, EveryModeRunsOnTheDatabase) {
    struct Caso {
        const char* tc;
        const char* filtro;
        const char* cfg;
    };
    const Caso casos[] = {
        {"OT", " (FINALIZADA = 0)", ""},
        {"OT", "", ""},
        {"OT/PENDIENTES", " CUENTA <> ''", ""},
        {"RM/PENDIENTES", "", ""},
        {"RM/PENDIENTES", " CUENTA <> ''", ""},
        {"RM/PENDIENTES", " CUENTA <> ''", "UsaRemitoContado"},
        {"RM/PENDIENTES", "", "UsaRemitoContado"},
        {"RM/PENDIENTES_COMPRAS", " CUENTA <> ''", ""},
        {"NP/PENDIENTES", "", ""},
        {"NP/PENDIENTES", " CUENTA <> ''", ""},
        {"NP/PENDIENTES", "", "FacturaNPPreparadas"},
        {"NP/PENDIENTES", " CUENTA <> ''", "FacturaNPPreparadas"},
        {"NP", " CUENTA <> ''", "FacturaNPPreparadas"},
        {"NP", "", "FacturaNPPreparadas"},
        {"NP", " CUENTA <> ''", ""},
        {"PR/PENDIENTES", "", ""},
        {"PR/PENDIENTES", " CUENTA <> ''", ""},
        {"T3", "", ""},
        {"NCPE", "", ""},
        {"NDPR", " SUCURSAL <> ''", ""},
        {"FCC", "", ""},
        {"NCC", " CUENTA <> ''", ""},
        {"OC", "WHERE CUENTA <> ''", ""},
        {"FP", "", ""},
        {"FP/PENDIENTES", " CUENTA <> ''", ""},
        {"RM/TRANSPORTE", "", ""},
        {"RM", "", ""},
        {"FC/ANTICIPOS", " CUENTA <> ''", ""},
        {"CB", "", ""},
    };
    for (const Caso& c : casos) {
        // Both settings go back to NO first, so the SI of one case does not reach the next.
        for (const char* k : {"UsaRemitoContado", "FacturaNPPreparadas"}) configura(k, "NO");
        if (*c.cfg) configura(c.cfg, "SI");
        // Messages are cleared for each case, so that one found below belongs to the mode just
        // opened.
        dlg->clear();
        auto d = abreOT(c.tc, c.filtro);
        EXPECT_TRUE(dlg->questions().isEmpty())
            << c.tc << " [" << c.filtro << "] "
            << (dlg->questions().isEmpty() ? "" : dlg->questions()[0].prompt.toStdString()) << "\n"
            << d->ultimaSentencia().sql.toStdString();
    }
}

// Receipts stored with their type right-aligned ("  CB") by another program of the suite are listed
// with the program's own.
TEST_F(Consulta, AVoucherStoredRightAlignedIsListed) {
    // Both are stored in the usual way, and the second is then padded on the left by hand. A
    // search for one form alone would list a single receipt.
    comprobante("CB", "000100000020X", "Cobro Uno", 0, 100);
    comprobante("CB", "000100000021X", "Cobro Dos", 0, 200);
    sqlite("UPDATE V_MV_CPTE SET TC = '  CB' WHERE IDCOMPROBANTE = '000100000021X'");
    auto d = abreOT("CB", "");
    EXPECT_EQ(columna(*d, 1), QStringList({"000100000021X", "000100000020X"}));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// Follows an operator through the dialog: the first list, the searches, accepting a choice,
// accepting without one, and cancelling.
TEST_F(Consulta, WorkOrderLookUpFindsByNameAndNumberAndHandsBackTheChoice) {
    auto d = abreOT();
    EXPECT_EQ(d->windowTitle(), "Consulta de Comprobantes");
    EXPECT_EQ(d->TC, "OT");
    QStringList titulos;
    for (int i = 0; i < d->modelo()->columnCount(); ++i) titulos << d->modelo()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, QStringList({"FECHA", "COMPROBANTE", "ID", "NOMBRE", "Referencia", "IMPORTE"}));
    // Open orders only (the finished one and the placeholder are not listed), highest number first.
    EXPECT_EQ(columna(*d, 1),
              QStringList({"000200000013X", "000100000014X", "000100000012X", "000100000005X", "000100000001X"}));
    // Row 2 is order 12, the one stored with complement 1. The value of its ID column is what the
    // dialog hands back as complement further down.
    const auto& fila = d->modelo()->filas()[2];
    EXPECT_EQ(fila.celdas[0], "10/03/2026 09:30:00");
    EXPECT_EQ(fila.celdas[2], "1");
    EXPECT_EQ(fila.celdas[3], "Consorcio Av. Rivadavia 5400");
    EXPECT_EQ(fila.celdas[4], "");
    EXPECT_EQ(fila.imagen, d->ObtieneIndiceImagen("OT"));

    // By name: part of it, in any case; "%" and "_" stay wildcards; a quote is just a character.
    struct Busqueda {
        const char* nombre;
        const char* numero;
        QStringList encontrados;
    };
    // The finished order, Consorcio Terminado, is missing from the first result although its name
    // matches: the caller's filter stays in force during a search. Fr_o finds Frío because the
    // underscore stands for any one character, and 0002%X works in the same way inside the number.
    const Busqueda busquedas[] = {
        {"consorcio", "", {"000100000012X", "000100000001X"}},
        {"100%", "", {"000200000013X"}},
        {"Fr_o", "", {"000200000013X"}},
        {"D'Angelo", "", {"000100000014X"}},
        {"Ninguno", "", {}},
        {"Consorcio", "0005", {"000100000005X"}}, // the number takes the place of the name
        {"", "13", {"000200000013X"}},
        {"", "0002%X", {"000200000013X"}},
        {"", "buscar por numero...", {"000200000013X", "000100000014X", "000100000012X", "000100000005X", "000100000001X"}},
    };
    for (const Busqueda& b : busquedas) {
        // Both boxes are set on every turn, so nothing is left over from the search before.
        d->TxtNombre->setText(b.nombre);
        d->TxtNumero->setText(b.numero);
        d->CmdBuscar->click();
        EXPECT_EQ(columna(*d, 1), b.encontrados) << b.nombre << " / " << b.numero;
        EXPECT_TRUE(dlg->questions().isEmpty()) << b.nombre;
    }

    // The chosen order's number and complement.
    d->TxtNumero->setText("0012");
    d->CmdBuscar->click();
    elige(*d, 0);
    d->CmdAceptar->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->NroComprobante, "000100000012X");
    EXPECT_EQ(d->IdComplemento, "1");
    // The supplier is filled in for purchase vouchers, as the FCC case in a later test shows. For
    // a work order it stays empty.
    EXPECT_EQ(d->Proveedor, "");

    // Nothing selected, or an empty list: nothing chosen.
    auto e = abreOT();
    // A search without results empties the list. Accepting then must give an empty number rather
    // than fail on a missing row.
    e->TxtNombre->setText("Ninguno");
    e->CmdBuscar->click();
    e->CmdAceptar->click();
    EXPECT_EQ(e->NroComprobante, "");
    // Cancelar leaves the outputs as they were.
    auto c = abreOT();
    // A row is picked on purpose: the number has to stay empty because of the cancel, not for want
    // of a selection.
    elige(*c, 0);
    c->CmdCancelar->click();
    EXPECT_EQ(c->result(), QDialog::Rejected);
    EXPECT_EQ(c->NroComprobante, "");
}

// There is one sort direction for the whole list, and each click on a sortable column reverses it,
// whichever column was clicked before. A change of column does not start again from ascending.
TEST_F(Consulta, SortingSharesOneDirection) {
    auto d = abreOT();
    const QStringList inicial = columna(*d, 1);
    // This click must not reverse the direction either. If it did, the first click on the names
    // would sort upwards and the next check would fail.
    d->ListView1_ColumnClick(0);
    EXPECT_EQ(columna(*d, 1), inicial) << "the first column does not sort";
    d->ListView1_ColumnClick(3); // the list starts ascending: the first click reverses it
    EXPECT_EQ(columna(*d, 3).first(), "Supermercado La Esquina S.A.");
    d->ListView1_ColumnClick(3);
    EXPECT_EQ(columna(*d, 3).first(), "100% Frío_Sur S.R.L.");
    d->ListView1_ColumnClick(1); // the one direction goes on alternating: descending now
    EXPECT_EQ(columna(*d, 1).first(), "000200000013X");
    d->ListView1_ColumnClick(1);
    EXPECT_EQ(columna(*d, 1).first(), "000100000001X");
}

// Amounts and dates sort by value: read as text, "9.000,00" would come after "45.000,00" in an
// ascending list, and 02/01/25 before 31/12/24.
TEST_F(Consulta, AmountsAndDatesSortByValue) {
    auto d = abreOT();
    auto importes = [&] {
        std::vector<double> v;
        // Turns the displayed text, with its point for thousands and comma for decimals, back into
        // a number, so the order is judged by value.
        for (const QString& t : columna(*d, 5)) v.push_back(base::CDbl(t));
        return v;
    };
    d->ListView1_ColumnClick(5); // descending
    auto v = importes();
    // A list of one or no rows would count as sorted and prove nothing.
    ASSERT_GE(v.size(), 4u);
    // Walking the values backwards and finding them ascending is the same as descending.
    EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend())) << columna(*d, 5).join(" ").toStdString();
    EXPECT_EQ(columna(*d, 5).first(), "45.000,00");
    d->ListView1_ColumnClick(5); // ascending
    v = importes();
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << columna(*d, 5).join(" ").toStdString();
    EXPECT_LT(columna(*d, 5).indexOf("9.000,00"), columna(*d, 5).indexOf("45.000,00"));

    // As text, 31/12/24 would be the highest of these dates, while by value it is the lowest. The
    // fourth row has no date, to fix where a NULL goes.
    sqlite("INSERT INTO V_MV_CPTETERCEROS (ID, TC, FECHA, IDCOMPROBANTE, IDCOMPLEMENTO) VALUES "
           "(71, 'FC', '2025-01-02', '000100000071X', 0), (72, 'FC', '2024-12-31', '000100000072X', 0), "
           "(73, 'FC', '2025-02-01', '000100000073X', 0), (74, 'FC', NULL, '000100000074X', 0)");
    auto t3 = abreOT("T3", "");
    ASSERT_EQ(t3->modelo()->rowCount(), 4);
    t3->ListView1_ColumnClick(1); // descending
    // A new dialog starts ascending again, so its first click sorts downwards. The voucher without
    // a date counts as the lowest value: last here, first after the second click.
    EXPECT_EQ(columna(*t3, 0), QStringList({"73", "71", "72", "74"})) << columna(*t3, 1).join(" ").toStdString();
    t3->ListView1_ColumnClick(1);
    EXPECT_EQ(columna(*t3, 0), QStringList({"74", "72", "71", "73"})) << columna(*t3, 1).join(" ").toStdString();
}

// The pick follows its voucher through every sort, by the header's click as the operator makes it.
TEST_F(Consulta, SortingKeepsThePick) {
    auto d = abreOT();
    const int fila = int(columna(*d, 1).indexOf("000100000005X"));
    ASSERT_GE(fila, 0);
    elige(*d, fila);
    // The selection and the current row are separate things in a Qt view. Both are set, because
    // the loop checks that each one moves along with the voucher.
    d->ListView1->setCurrentIndex(d->modelo()->index(fila, 1));
    bool movida = false;
    // With one shared direction these clicks give names descending, names ascending, numbers
    // descending and amounts ascending. Order 5 starts in row 3. Its name is the last in the
    // alphabet, so the first click already takes it to row 0.
    for (int c : {3, 3, 1, 5}) {
        // The header's signal is emitted rather than the slot called, so the connection between
        // the two is tested as well.
        emit d->ListView1->header()->sectionClicked(c);
        const QModelIndexList sel = d->ListView1->selectionModel()->selectedRows();
        ASSERT_EQ(sel.size(), 1) << c;
        EXPECT_EQ(d->modelo()->filas()[size_t(sel.first().row())].celdas[1], "000100000005X") << c;
        EXPECT_EQ(d->ListView1->currentIndex().row(), sel.first().row()) << c;
        // Remembers whether the row number ever differed from the first one. If no sort had moved
        // the voucher, a selection that simply stayed on its row would pass too.
        movida = movida || sel.first().row() != fila;
    }
    EXPECT_TRUE(movida) << "no sort moved the picked row";
    d->CmdAceptar->click();
    EXPECT_EQ(d->NroComprobante, "000100000005X");
    EXPECT_EQ(d->IdComplemento, "0");
}

// Purchase orders can be ticked as well as selected. Ticked rows take precedence, and the result
// is then a list of numbers separated by commas.
TEST_F(Consulta, PurchaseOrdersTickSeveral) {
    sqlite(
        "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, NOMBRE, FECHA, APROBADO, FINALIZADO, ANULADA, IMPORTE, Garantia) VALUES "
        "('OC', '000100000001X', '2110100001', 'Distribuidora Frigorífica', '2026-03-01', 1, 0, 0, 1000, 0), "
        "('OC', '000100000002X', '2110100002', 'Gases Industriales Sur', '2026-03-02', 1, 0, 0, 2000, 1), "
        "('OC', '000100000003X', '2110100001', 'Distribuidora Frigorífica', '2026-03-03', 1, 0, 0, 3000, 0)");
    auto d = abreOT("OC", "");
    ASSERT_EQ(d->modelo()->rowCount(), 3);
    // The highest number comes first, so row 1 is order 2, the one stored with Garantia at 1. It
    // gets a picture of its own.
    EXPECT_EQ(d->modelo()->filas()[1].imagen, d->ObtieneIndiceImagen("OCG"));
    EXPECT_EQ(d->modelo()->filas()[0].celdas[1], "2110100001 Distribuidora Frigorífica");
    // Amounts read as amounts: thousands marks and two decimals.
    QStringList importes = columna(*d, 3);
    // Sorted as text because this check is about the format of the amounts, not their place in the
    // list.
    importes.sort();
    EXPECT_EQ(importes, QStringList({"1.000,00", "2.000,00", "3.000,00"}));
    // None ticked: the selected row's number.
    elige(*d, 1);
    d->CmdAceptar->click();
    EXPECT_EQ(d->NroComprobante, "000100000002X");
    EXPECT_EQ(d->IdComplemento, "0");
    // Ticked rows in list order.
    auto e = abreOT("OC", "");
    // Ticked from the bottom up, row 2 and then row 0, so that the order of ticking differs from
    // that of the list. The result follows the list: order 3 and then order 1. Row 1 is selected
    // as well and is left out.
    for (int r : {2, 0}) e->modelo()->setData(e->modelo()->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    elige(*e, 1);
    e->CmdAceptar->click();
    EXPECT_EQ(e->NroComprobante, "000100000003X,000100000001X");
}

// What comes back depends on the family. T3 gives the record's ID instead of a voucher number, and
// a purchase invoice also gives the supplier's account.
TEST_F(Consulta, OtherFamiliesHandBackTheirOwnCells) {
    sqlite(
        "INSERT INTO V_MV_CPTETERCEROS (ID, TC, FECHA, IDCOMPROBANTE, IDCOMPLEMENTO) VALUES (77, 'FC', '2026-03-04', '000100000009X', 0)");
    auto t3 = abreOT("T3", "");
    ASSERT_EQ(t3->modelo()->rowCount(), 1);
    elige(*t3, 0);
    t3->CmdAceptar->click();
    EXPECT_EQ(t3->NroComprobante, "77");
    EXPECT_EQ(t3->IdComplemento, "0");

    sqlite("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, NOMBRE, FECHA, IMPORTE, ANULADA) VALUES "
           "('FCC', '000300000044A', '2110100002', 'Gases Industriales Sur', '2026-03-01', 5000.5, 1)");
    auto fcc = abreOT("FCC", "");
    ASSERT_EQ(fcc->modelo()->rowCount(), 1);
    EXPECT_EQ(fcc->modelo()->filas()[0].celdas[5], "5.000,50");
    // The invoice was stored as voided. It is still listed and can be chosen, and the picture is
    // what tells the operator.
    EXPECT_EQ(fcc->modelo()->filas()[0].imagen, fcc->ObtieneIndiceImagen("Anulado"));
    elige(*fcc, 0);
    fcc->CmdAceptar->click();
    EXPECT_EQ(fcc->NroComprobante, "000300000044A");
    EXPECT_EQ(fcc->Proveedor, "2110100002");

    // A type with no picture of its own shows the generic one.
    comprobante("NP", "000100000003X", "Nota", 0, 10);
    auto np = abreOT("NP", "");
    ASSERT_GE(np->modelo()->rowCount(), 1);
    EXPECT_EQ(np->modelo()->filas()[0].imagen, np->ObtieneIndiceImagen("Generico"));
    // The type is looked up without regard to blanks around it or to case.
    EXPECT_EQ(np->ObtieneIndiceImagen(" ot "), 7);
    EXPECT_EQ(np->ObtieneIndiceImagen("RM"), 8);
}

TEST_F(Consulta, Screenshot) {
    // Both changes are made before the dialog opens, because the list is read when it is shown.
    sqlite("UPDATE V_MV_CPTE SET APROBADO = 1 WHERE IDCOMPROBANTE = '000100000012X'");
    sqlite("UPDATE V_MV_CPTE SET ANULADA = 1 WHERE IDCOMPROBANTE = '000100000014X'");
    auto d = abreOT();
    elige(*d, 2);
    const QString png = QStringLiteral(AGENDA_BINARY_DIR "/FrmConsComprobantes.png");
    // The picture is saved in the build folder for a person to look at. The test only requires
    // that it could be written and compares it with nothing.
    EXPECT_TRUE(d->grab().save(png));
}

// Enter goes from the name to the number and on to the search button, and in the list it accepts
// the selected row. Escape would reject a plain QDialog, but this one must stay open.
TEST_F(Consulta, KeysMoveThroughTheSearchAndEscDoesNotClose) {
    auto d = abreOT();
    d->activateWindow();
    auto tecla = [](QWidget* w, int k) {
        // Sent straight to the widget, so the effect is complete when sendEvent returns and no
        // event loop is needed.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    };
    d->TxtNombre->setFocus();
    tecla(d->TxtNombre, Qt::Key_Return);
    // The dialog's focusWidget names the child that last asked for the focus, even if the window
    // system has not made the window active.
    EXPECT_EQ(d->focusWidget(), d->TxtNumero);
    tecla(d->TxtNumero, Qt::Key_Return);
    EXPECT_EQ(d->focusWidget(), d->CmdBuscar);
    tecla(d.get(), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    elige(*d, 3);
    tecla(d->ListView1, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->NroComprobante, "000100000005X");
    EXPECT_EQ(d->IdComplemento, "0");
}

// "Buscar" clicked again while a long list fills (the list paints between batches): the second
// search does not run inside the first one, so every order is listed once; a close asked for
// meanwhile closes the window once the list is full.
TEST_F(Consulta, ASecondSearchDuringALoadDoesNotListOrdersTwice) {
    // Enough orders for the list to be filled in several batches. Together with the five open ones
    // already there they make the 450 expected below.
    for (int i = 0; i < 445; ++i) comprobante("OT", QStringLiteral("0003%1X").arg(i, 8, 10, QLatin1Char('0')));
    // The dialog is built by hand because abreOT shows it at once, and the click has to be waiting
    // in the queue before that.
    auto d = std::make_unique<FrmConsComprobantes>();
    d->TC = "OT";
    d->Filtro = " (FINALIZADA = 0)";
    // A queued call is delivered when events are processed, which first happens when the filling
    // list lets itself paint. That puts the click in the middle of the load.
    QMetaObject::invokeMethod(d->CmdBuscar, "click", Qt::QueuedConnection);
    d->show(); // the first load, during which the click arrives
    QApplication::processEvents();
    const int total = int(d->modelo()->filas().size());
    EXPECT_EQ(total, 450);
    QStringList numeros = columna(*d, 1);
    // The total alone could not tell a repeated order from a missing one. Comparing it with the
    // count of distinct numbers does.
    numeros.removeDuplicates();
    EXPECT_EQ(int(numeros.size()), total) << "an order is listed twice";

    // Closed while the list fills: it closes once the load is over, with the list whole until then.
    bool cerrado = false;
    // Queued like the click before it, so the close request arrives while the search started below
    // is still filling the list.
    QMetaObject::invokeMethod(d.get(), "close", Qt::QueuedConnection);
    QObject::connect(d.get(), &QDialog::finished, [&] { cerrado = true; });
    d->CmdBuscar->click();
    // click returns when the load has ended. The close must still be waiting then, because closing
    // in the middle would leave the load writing to a dialog that is already finished.
    EXPECT_FALSE(cerrado) << "closed inside the load";
    EXPECT_EQ(int(d->modelo()->filas().size()), 450);
    // The postponed close is carried out here, in the next round of events.
    QApplication::processEvents();
    EXPECT_TRUE(cerrado || !d->isVisible());
}
