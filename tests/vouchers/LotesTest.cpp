// The lot windows: entry of one identifier per unit, the distribution of an outgoing quantity over
// lots and serials, the distribution over warehouse positions, their checks, proposals and lists,
// and the bulk/m3/kg quantities of an article row.
#include "VouchersFixture.h"

#include "base/ScriptedDialogs.h"
#include "data/Configuracion.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/lots/CargaLotesSeries.h"
#include "vouchers/lots/FrmCargaLotesySeries.h"
#include "vouchers/lots/FrmLoteyPosicion.h"
#include "vouchers/lots/LotePosicion.h"
#include "vouchers/lots/VistaLotes.h"
#include "vouchers/stock/Stock.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace vouchers;
using namespace vouchers::lotes;

namespace {

const QString marca = QString(QChar(0xFF));

class Lotes : public voucherstest::VouchersFixture {
protected:
    void stock(const char* art, const char* dep, double cant, const QVariant& lote, const QVariant& serie = QVariant(),
               const QVariant& pos = QVariant()) {
        sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD, NroLote, NroSerie, IdPosicion, "
               "IdUnidad, IdUnidadBase) VALUES ('IR', '000100000001X', ?, ?, ?, ?, ?, ?, 'UN', 'UN')",
               {art, dep, cant, lote, serie, pos});
    }
    QStringList columna(const TablaLotes& t, int c) {
        QStringList r;
        for (int f = 0; f < t.filas(); ++f) r << t.texto(f, c);
        return r;
    }
    bool escribe(TablaLotes& t, int f, int c, const QString& texto) { return t.setData(t.index(f, c), texto, Qt::EditRole); }
    void captura(QWidget& w, const QString& nombre) {
        const QString carpeta = qEnvironmentVariable("AGENDA_CAPTURAS");
        if (carpeta.isEmpty()) return;
        QDir().mkpath(carpeta);
        w.grab().save(carpeta + "/" + nombre + ".png");
    }
};

TEST_F(Lotes, EntradaUnIdentificadorPorUnidad) {
    CargaLotesSeries c;
    c.EsLote = true;
    c.Cantidad = 3;
    ASSERT_TRUE(c.CargaDatos());
    EXPECT_EQ(c.Caption, "Números de Lote (Deposito: )");
    EXPECT_EQ(c.tabla.filas(), 3);
    ASSERT_TRUE(escribe(c.tabla, 0, 1, " L-77 "));
    EXPECT_EQ(columna(c.tabla, 1), (QStringList{"L-77", "L-77", "L-77"})); // the first fills the rest
    escribe(c.tabla, 2, 1, "L-78");
    ASSERT_TRUE(c.CmdAceptar_Click());
    EXPECT_EQ(c.Lotes, "|L-77|L-77|L-78|");
    EXPECT_EQ(c.Series, "");

    // A serial article with earlier serials: they come back in the rows, the empty one takes the first.
    CargaLotesSeries s;
    s.EsSerie = true;
    s.Cantidad = 3;
    s.SeriesAnteriores = "|S1|S2|";
    ASSERT_TRUE(s.CargaDatos());
    EXPECT_EQ(s.tabla.titulo(1), "Número de Serie");
    ASSERT_TRUE(s.CmdAceptar_Click());
    EXPECT_EQ(s.Series, "|S1|S2|S1|");

    // Cancel hands the line's earlier lists back (they are not wiped).
    CargaLotesSeries k;
    k.EsSerie = true;
    k.Cantidad = 2;
    k.SeriesAnteriores = "|A1|A2|";
    k.LotesAnteriores = "|L1|";
    ASSERT_TRUE(k.CargaDatos());
    escribe(k.tabla, 0, 1, "OTRO");
    k.CmdCancelar_Click();
    EXPECT_EQ(k.Series, "|A1|A2|");
    EXPECT_EQ(k.Lotes, "|L1|");

    // Serials written as number * quantity when the installation asks for it.
    CargaLotesSeries a;
    a.EsSerie = true;
    a.FormatoSerieAsterisco = true;
    a.Cantidad = 2;
    ASSERT_TRUE(a.CargaDatos());
    escribe(a.tabla, 0, 1, "SN1");
    EXPECT_FALSE(a.CmdAceptar_Click());
    EXPECT_TRUE(preguntas().last().startsWith("Segun configuracion del sistema, debe informar NRODESERIE * CANTIDAD"));
    escribe(a.tabla, 0, 1, "SN1*1");
    escribe(a.tabla, 1, 1, "SN2*1");
    EXPECT_TRUE(a.CmdAceptar_Click());

    // A quantity that would need more rows than can be shown is refused with a message.
    CargaLotesSeries g;
    g.EsLote = true;
    g.Cantidad = 100000;
    QString mensaje;
    EXPECT_FALSE(g.CargaDatos(&mensaje));
    EXPECT_TRUE(mensaje.contains("demasiado grande"));
    EXPECT_EQ(g.tabla.filas(), 0);
}

TEST_F(Lotes, SalidaRepartidaSobreElStock) {
    stock("VINO", "   1", 3, "L1");
    stock("VINO", "   1", 5, "L2");
    stock("VINO", "   2", 50, "L3");
    auto salida = [&](double cantidad) {
        auto c = std::make_unique<CargaLotesSeries>();
        c->EsConsultaDeSerieLote = true;
        c->EsLote = true;
        c->Articulo = "VINO";
        c->Deposito = "   1";
        c->Cantidad = cantidad;
        c->CargaDatos();
        return c;
    };
    auto c = salida(6);
    EXPECT_EQ(columna(c->tabla, 0), (QStringList{"L1", "L2", ""}));
    EXPECT_EQ(columna(c->tabla, 3), (QStringList{"3", "3", "0"}));
    ASSERT_TRUE(c->CmdAceptar_Click());
    EXPECT_EQ(c->Lotes, "|L1" + marca + "|L2" + marca + "|" + marca + "|");
    EXPECT_EQ(c->Series, "|3|3|0|");

    // Short of stock: the proposal never gives a row more than it has; unseen, the accept says so
    // and the line keeps its lists.
    auto corta = salida(10);
    EXPECT_EQ(columna(corta->tabla, 3), (QStringList{"3", "5", "0"}));
    corta->MostrarForm = false;
    corta->Lotes = corta->Series = "";
    EXPECT_FALSE(corta->CmdAceptar_Click());
    EXPECT_EQ(preguntas().last(), "El Stock es Menor a la cantidad solicitada ");
    EXPECT_EQ(corta->Lotes, "");

    // Checks of a typed quantity.
    EXPECT_EQ(c->CampoValida(0, 3, "-1"), "La Cantidad no puede ser Menor a Cero");
    EXPECT_EQ(c->CampoValida(0, 3, "2,5"), "No Puede Informase Cantidades que no Sean Enteras");
    EXPECT_EQ(c->CampoValida(0, 3, "4"), "La Cantidad supera a la cantidad disponible en Stock");
    EXPECT_EQ(c->CampoValida(0, 3, "dos"), "La Cantidad debe ser un número");
    EXPECT_EQ(c->CampoValida(1, 3, "5"), "");
    EXPECT_TRUE(c->tabla.flags(c->tabla.index(0, 2)).testFlag(Qt::ItemIsEditable) == false); // the stock column

    // More than asked: Yes raises the line's quantity to the sum.
    auto mas = salida(4);
    ASSERT_TRUE(escribe(mas->tabla, 1, 3, "2"));
    dlg->queueAnswer(base::vb::Yes);
    ASSERT_TRUE(mas->CmdAceptar_Click());
    EXPECT_EQ(mas->Cantidad, 5);
}

TEST_F(Lotes, OtrasLineasDelComprobanteYEleccionesAnteriores) {
    stock("VINO", "   1", 3, "L1");
    stock("VINO", "   1", 5, "L2");
    CargaLotesSeries c;
    c.EsConsultaDeSerieLote = true;
    c.EsLote = true;
    c.Articulo = "VINO";
    c.Deposito = "   1";
    c.Cantidad = 2;
    // This line took 2 of L1 before; another line of the voucher takes 1 of L1 and 4 of L2. A lot
    // chosen before that has no stock any more comes back with nothing available.
    c.Lotes = "|L1" + marca + "|L9" + marca + "|";
    c.Series = "|2|0|";
    c.LotesExistentes = "|L1" + marca + "|L1" + marca + "|L2" + marca + "|";
    c.SeriesExistentes = "|2|1|4|";
    ASSERT_TRUE(c.CargaDatos());
    EXPECT_EQ(columna(c.tabla, 0), (QStringList{"L1", "L2", "L9", ""}));
    EXPECT_EQ(columna(c.tabla, 2), (QStringList{"2", "1", "0", ""})); // the line's own 2 are not deducted
    EXPECT_EQ(columna(c.tabla, 3), (QStringList{"2", "", "0", ""}));
}

// An outgoing serial line accepted, reopened and accepted again without a change keeps its lists.
TEST_F(Lotes, SalidaDeSeriesReabiertaSinCambios) {
    for (const char* s : {"S1", "S2", "S3"}) stock("MOTOR", "   1", 1, QVariant(), s);
    auto abre = [&](const QString& lotes, const QString& cantidades) {
        auto c = std::make_unique<CargaLotesSeries>();
        c->EsConsultaDeSerieLote = true;
        c->EsSerie = true;
        c->Articulo = "MOTOR";
        c->Deposito = "   1";
        c->Cantidad = 1;
        c->Lotes = lotes;
        c->Series = cantidades;
        c->CargaDatos();
        return c;
    };
    auto c = abre({}, {});
    EXPECT_EQ(columna(c->tabla, 1), (QStringList{"S1", "S2", "S3", ""}));
    ASSERT_TRUE(escribe(c->tabla, 1, 3, "1"));
    ASSERT_TRUE(c->CmdAceptar_Click());
    const QString lotes = "|" + marca + "S1|" + marca + "S2|" + marca + "S3|" + marca + "|";
    EXPECT_EQ(c->Lotes, lotes);
    EXPECT_EQ(c->Series, "|0|1|0|0|");
    auto r = abre(c->Lotes, c->Series);
    EXPECT_EQ(columna(r->tabla, 1), (QStringList{"S1", "S2", "S3", ""}));
    EXPECT_EQ(columna(r->tabla, 3), (QStringList{"0", "1", "0", "0"}));
    ASSERT_TRUE(r->CmdAceptar_Click());
    EXPECT_EQ(r->Lotes, lotes);
    EXPECT_EQ(r->Series, "|0|1|0|0|");
    // A serial chosen before that went out since comes back as that serial, not as a lot.
    sqlite("DELETE FROM V_MV_STOCK WHERE NroSerie = 'S2'");
    auto s = abre(lotes, "|0|1|0|0|");
    EXPECT_EQ(columna(s->tabla, 0), (QStringList{"", "", "", ""}));
    EXPECT_EQ(columna(s->tabla, 1), (QStringList{"S1", "S3", "S2", ""}));
}

TEST_F(Lotes, PosicionesYLotes) {
    sqlite("INSERT INTO ma_posiciones (iddeposito, idposicion, ordeningreso) VALUES ('   1', 'A01', 2), ('   1', 'B07', 1), "
           "('   1', 'C02', 3)");
    stock("TORNILLO", "   1", 4, "L1", QVariant(), "A01");
    stock("TORNILLO", "   1", 3, "L1", QVariant(), "B07");
    stock("TORNILLO", "   1", 10, "L2", QVariant(), "C02");
    stock("TORNILLO", "   1", -2, "", QVariant(), QVariant()); // the warehouse without a position, negative
    auto abre = [&](double cantidad, bool lotes, const QString& pos = {}, const QString& lot = {}) {
        auto p = std::make_unique<LotePosicion>();
        p->EsPosicion = true;
        p->EsLote = lotes;
        p->Articulo = "TORNILLO";
        p->Deposito = "1";
        p->IUNIDAD = "UN";
        p->Cantidad1 = cantidad;
        p->PosicionesAnteriores = pos;
        p->LotesAnteriores = lot;
        p->EsConsultaDePosicionLote = !pos.isEmpty() || !lot.isEmpty();
        p->CargaDatos();
        return p;
    };
    auto p = abre(9, true);
    EXPECT_EQ(p->Caption, "Posiciones y Lotes (Deposito: 1)");
    EXPECT_EQ(columna(p->tabla, 0), (QStringList{"B07", "A01", "C02", "DEPOSITO 1"}));
    EXPECT_EQ(columna(p->tabla, 3), (QStringList{"3", "4", "10", "-2"}));
    EXPECT_EQ(columna(p->tabla, 4), (QStringList{"3", "4", "2", "0"})); // never more than available
    ASSERT_TRUE(p->CmdAceptar_Click());
    EXPECT_EQ(p->Posiciones, "|B07*3|A01*4|C02*2|");
    EXPECT_EQ(p->Lotes, "|L1|L1|L2|");

    // A decimal quantity counts as typed, in the check, the sum and the proposal alike.
    auto d = abre(12.5, false);
    EXPECT_EQ(d->CampoValida(2, 4, "10,5"), "No hay disponible para esa posicion");
    d->Boton(2, -1, 4); // every row to 0
    ASSERT_TRUE(escribe(d->tabla, 2, 4, "9,5"));
    EXPECT_EQ(d->SumaFilas(-1), 9.5);
    d->ProponeAutomaticamente();
    EXPECT_EQ(columna(d->tabla, 4), (QStringList{"3", "0", "9,5", "0"}));
    d->Boton(3, 0, 0);
    EXPECT_EQ(columna(d->tabla, 4), (QStringList{"3", "4", "5,5", "0"}));
    EXPECT_TRUE(d->ValidaCantidadCantidadPedida());

    // Earlier lists come back on their rows; a cancel hands them back unchanged.
    auto r = abre(7, true, "|a01*5|*2|", "|L1||");
    EXPECT_EQ(columna(r->tabla, 4), (QStringList{"0", "5", "0", "2"}));
    r->CmdCancelar_Click();
    EXPECT_EQ(r->Posiciones, "|a01*5|*2|");
    EXPECT_EQ(r->Lotes, "|L1||");
    // Fewer than asked, window not allowing less: the accept says so and stays.
    auto f = abre(30, false);
    EXPECT_FALSE(f->CmdAceptar_Click());
    EXPECT_EQ(preguntas().last(), "La suma de cantidades informadas es Menor a la cantidad solicitada ");
}

// A position holding two lots, position-only mode: accepted, reopened and accepted again, each row
// of the position keeps its own quantity; filling the cells below gives each row what it can take.
TEST_F(Lotes, PosicionRepetidaReabierta) {
    sqlite("INSERT INTO ma_posiciones (iddeposito, idposicion, ordeningreso) VALUES ('   1', 'A01', 1), ('   1', 'B07', 2)");
    stock("TORNILLO", "   1", 4, "L1", QVariant(), "A01");
    stock("TORNILLO", "   1", 6, "L1", QVariant(), "B07");
    stock("TORNILLO", "   1", 3, "L2", QVariant(), "A01");
    auto abre = [&](const QString& pos) {
        auto p = std::make_unique<LotePosicion>();
        p->EsPosicion = true;
        p->Articulo = "TORNILLO";
        p->Deposito = "1";
        p->IUNIDAD = "UN";
        p->Cantidad1 = 12;
        p->PosicionesAnteriores = pos;
        p->EsConsultaDePosicionLote = !pos.isEmpty();
        p->CargaDatos();
        return p;
    };
    auto p = abre({});
    ASSERT_TRUE(p->CmdAceptar_Click());
    EXPECT_EQ(p->Posiciones, "|A01*4|B07*6|A01*2|");
    auto r = abre(p->Posiciones);
    EXPECT_EQ(columna(r->tabla, 0), (QStringList{"A01", "B07", "A01"}));
    EXPECT_EQ(columna(r->tabla, 4), (QStringList{"4", "6", "2"}));
    ASSERT_TRUE(r->CmdAceptar_Click());
    EXPECT_EQ(r->Posiciones, "|A01*4|B07*6|A01*2|");

    r->Boton(1, 0, LotePosicion::kCantidad);
    EXPECT_EQ(columna(r->tabla, 4), (QStringList{"4", "4", "3"}));
    EXPECT_EQ(preguntas().last(), "No hay disponible para esa posicion en: A01 (3). Se cargó lo disponible.");
}

// Enter confirmed in a cell moves as each window and mode asks; Up and Down move one row.
TEST_F(Lotes, TeclasDeLasGrillas) {
    stock("VINO", "   1", 3, "L1");
    stock("VINO", "   1", 5, "L2");
    struct Caso {
        const char* modo;
        bool salida, serie, lote;
        int fila, col;
        Destino esperado;
    };
    const Caso casos[] = {
        {"entrada: baja por su columna", false, false, true, 0, 1, {1, 1}},
        {"entrada: en la última fila se queda", false, false, true, 2, 1, {2, 1}},
        {"entrada de lote y serie: una sola columna", false, true, true, 0, 1, {1, 1}},
        {"salida de lote: baja por las cantidades", true, false, true, 0, 3, {1, 3}},
        {"salida de lote: en la última fila se queda", true, false, true, 2, 3, {2, 3}},
        {"salida de serie: se queda en la celda", true, true, false, 0, 3, {0, 3}},
        {"salida de lote y serie: a la derecha, a las cantidades", true, true, true, 0, 1, {0, 3}},
        {"salida de lote y serie: desde el stock baja", true, true, true, 0, 2, {1, 3}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.modo);
        CargaLotesSeries c;
        c.EsConsultaDeSerieLote = k.salida;
        c.EsSerie = k.serie;
        c.EsLote = k.lote;
        c.Articulo = "VINO";
        c.Deposito = "   1";
        c.Cantidad = 3;
        ASSERT_TRUE(c.CargaDatos());
        ASSERT_EQ(c.tabla.filas(), 3);
        EXPECT_EQ(c.TeclaEnter(k.fila, k.col), k.esperado);
    }
    EXPECT_EQ(TeclaArriba(0, 3), (Destino{0, 3}));
    EXPECT_EQ(TeclaArriba(2, 3), (Destino{1, 3}));
    EXPECT_EQ(TeclaAbajo(0, 3, 3), (Destino{1, 0}));
    EXPECT_EQ(TeclaAbajo(2, 3, 3), (Destino{2, 3}));

    LotePosicion p;
    p.tabla.define({"POSICION", "LOTE", "UNIDAD", "DISPONIBLE", "CANT."}, {false, false, false, true, true});
    p.tabla.agregaFila();
    p.tabla.agregaFila();
    EXPECT_EQ(p.TeclaEnter(0, 4), (Destino{1, 4}));
    EXPECT_EQ(p.TeclaEnter(1, 4), (Destino{1, 4, true})); // on to the accept button
    EXPECT_EQ(p.TeclaEnter(0, 2), (Destino{0, 2}));
    p.EsPosicionYLote = true;
    EXPECT_EQ(p.TeclaEnter(0, 2), (Destino{0, 3}));

    // In the window: Enter in the editor writes the cell and moves down the quantities.
    CargaLotesSeries c;
    c.EsConsultaDeSerieLote = true;
    c.EsLote = true;
    c.Articulo = "VINO";
    c.Deposito = "   1";
    c.Cantidad = 3;
    c.CargaDatos();
    FrmCargaLotesySeries f(c);
    f.show();
    f.MSFlexGrid1->setCurrentIndex(c.tabla.index(0, 3));
    f.MSFlexGrid1->edit(c.tabla.index(0, 3));
    auto* editor = f.MSFlexGrid1->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText("2");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    EXPECT_EQ(c.tabla.texto(0, 3), "2");
    EXPECT_EQ(f.MSFlexGrid1->currentIndex(), c.tabla.index(1, 3));
}

TEST_F(Lotes, CantidadesEnUnidadesDeStock) {
    data::configuracion().gUnidadKG = "KG";
    data::configuracion().gUnidadBL = "BL";
    data::configuracion().gUnidadM3 = "M3";
    sqlite("INSERT INTO S_TA_EQUIV (IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Coeficiente) VALUES ('CAJA', 'UN', 'KG', 2), "
           "('CAJA', 'BL', 'UN', 10)");
    GrillaCpte g;
    g.setCols(117);
    g.setRows(4);
    auto fila = [&](int f, const char* ud, const char* cant, const char* equiv, const char* cantEquiv, const char* pide) {
        g.setTextMatrix(f, 0, "CAJA");
        g.setTextMatrix(f, 5, ud);
        g.setTextMatrix(f, 8, cant);
        g.setTextMatrix(f, 10, equiv);
        g.setTextMatrix(f, 11, cantEquiv);
        g.setTextMatrix(f, 96, pide);
        g.setTextMatrix(f, 65, "previo");
        g.setRow(f);
        Stock::ActualizaColumnasStock(g);
    };
    fila(1, "UN", "20", "", "", "0");
    EXPECT_EQ(g.TextMatrix(1, 65), "2"); // 20 units are 2 bulks
    EXPECT_EQ(g.TextMatrix(1, 66), "40");
    EXPECT_EQ(g.TextMatrix(1, 64), "0"); // no equivalence
    fila(2, "KG", "7,5", "kg", "", "-1");
    EXPECT_EQ(g.TextMatrix(2, 66), "7,5"); // copied as typed
    EXPECT_EQ(g.TextMatrix(2, 65), "previo"); // the article asks for an equivalence: left alone
    fila(3, "UN", "3", "BL", "0,3", "0");
    EXPECT_EQ(g.TextMatrix(3, 65), "0,3");
}

TEST_F(Lotes, VentanasEnPantalla) {
    stock("VINO", "   1", 3, "L1");
    stock("VINO", "   1", 5, "L2");
    CargaLotesSeries c;
    c.EsConsultaDeSerieLote = true;
    c.EsLote = true;
    c.Articulo = "VINO";
    c.ArticuloDescripcion = "VINO TINTO 750";
    c.Deposito = "   1";
    c.Cantidad = 4;
    c.CargaDatos();
    FrmCargaLotesySeries f(c);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Números de Lote (Deposito:    1)");
    EXPECT_EQ(f.lblArticulo->text(), "Vino Tinto 750");
    captura(f, "lotes-salida");
    // F2 while a refused value is still in the editor: the value goes through the check and the
    // accept stops.
    f.MSFlexGrid1->setCurrentIndex(c.tabla.index(0, 3));
    f.MSFlexGrid1->edit(c.tabla.index(0, 3));
    auto* editor = f.MSFlexGrid1->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setFocus();
    editor->setText("9");
    f.CmdAceptar_Click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(preguntas().last(), "La Cantidad supera a la cantidad disponible en Stock");
    EXPECT_EQ(c.tabla.texto(0, 3), "3");

    sqlite("INSERT INTO ma_posiciones (iddeposito, idposicion, ordeningreso) VALUES ('   1', 'A01', 1)");
    stock("TORNILLO", "   1", 4, "", QVariant(), "A01");
    LotePosicion p;
    p.EsPosicion = true;
    p.Articulo = "TORNILLO";
    p.ArticuloDescripcion = "tornillo autorroscante";
    p.Deposito = "1";
    p.IUNIDAD = "UN";
    p.Cantidad1 = 2;
    p.CargaDatos();
    FrmLoteyPosicion v(p);
    v.show();
    EXPECT_EQ(v.lblArticulo->text(), "Tornillo Autorroscante");
    captura(v, "lotes-posiciones");
    v.CmdAceptar_Click();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(p.Posiciones, "|A01*2|");
}

} // namespace
