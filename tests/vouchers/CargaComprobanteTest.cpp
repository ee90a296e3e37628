// The voucher services: the sign of a voucher type, links between vouchers, the audit row, and the
// loading of a stored voucher into the entry grids (task lines, other concepts, the set-up of
// article lines with the quantities pending from origin vouchers).
#include "VouchersFixture.h"
#include "support/OtroPuesto.h"

#include "base/ScriptedDialogs.h"
#include "data/Sesion.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/FrmConsComprobantes.h"
#include "vouchers/RolPrograma.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vouchers;

namespace {

// Every row of every table, hashed: the database's contents in one value.
QByteArray huella(sqlite3* db) {
    // Table names are hashed along with their rows, so a row that moved from one table to another
    // changes the value. The name order keeps the hash the same between two calls on unchanged
    // contents, which is what the comparison before and after a load needs.
    QCryptographicHash h(QCryptographicHash::Sha256);
    sqlite3_stmt* tablas = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &tablas, nullptr);
    while (sqlite3_step(tablas) == SQLITE_ROW) {
        const QByteArray nombre = reinterpret_cast<const char*>(sqlite3_column_text(tablas, 0));
        sqlite3_stmt* filas = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM \"" + nombre + "\"", -1, &filas, nullptr);
        h.addData(nombre);
        while (sqlite3_step(filas) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(filas); ++c) {
                const unsigned char* t = sqlite3_column_text(filas, c);
                // SQLite returns a null pointer for a NULL column. The marker keeps NULL apart
                // from an empty text, so a load that turned one into the other would show.
                h.addData(t ? QByteArray(reinterpret_cast<const char*>(t)) : QByteArray("<null>"));
                // Closes each cell. Without it the neighbouring cells AB, C and A, BC would give
                // the same hash.
                h.addData("|");
            }
        sqlite3_finalize(filas);
    }
    sqlite3_finalize(tablas);
    return h.result();
}

// Runs fn on the modal window once it is open (and closes any window fn leaves open after a while).
void alAbrirse(std::function<void(QWidget*)> fn) {
    // A modal dialog blocks the test in its own event loop, so the action has to be scheduled
    // before the call that opens the dialog. The timer keeps firing inside that loop and polls
    // until a modal window exists. It lives on the heap because it outlasts this function.
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, fn] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before fn runs: fn may process events, and a second tick would then run it
            // again on the same window. deleteLater is used because the timer is still inside its
            // own signal here.
            t->stop();
            t->deleteLater();
            fn(w);
            // A window left open would keep the blocked call, and the whole test run, from
            // returning.
            if (w->isVisible()) w->close();
        }
    });
    t->start();
}

// The fixture stores vouchers row by row with small helpers, then carga lays out the three grids
// and loads one voucher into them. A test reads the results from g1 (tasks), g2 (articles), g3
// (other concepts), from filas and from the options it passed in. Rows must be stored before carga
// is called, and each call starts the grids and filas afresh.
class CargaComprobante : public voucherstest::VouchersFixture {
protected:
    void SetUp() override {
        VouchersFixture::SetUp();
        // The program role is shared state outside the fixture. It is cleared before and after
        // each test, so a role set by one cannot change how the next one loads.
        setRolPrograma(QString());
    }
    void TearDown() override {
        setRolPrograma(QString());
        VouchersFixture::TearDown();
    }
    // Adds the type through the fixture's libro and then writes the three columns that decide its
    // sign. An argument left out is stored as NULL, which the sign test needs to keep apart from
    // an empty ES or a SIGNO of 0.
    void tipo(const char* tc, const char* sistema, const QVariant& es = QVariant(), const QVariant& signo = QVariant(),
              const QVariant& debeHaber = QVariant()) {
        voucherstest::Libro l;
        l.codigo = tc;
        l.sistema = sistema;
        libro(l);
        sqlite("UPDATE V_TA_CPTE SET ES = ?, SIGNO = ?, DEBEHABER = ? WHERE CODIGO = ?", {es, signo, debeHaber, tc});
    }
    // Branch, number and letter are cut from the 13-character id: 000100000010X gives 0001,
    // 00000010 and X. Left-out origins become NULL, so the voucher hangs from no other.
    void cabecera(const char* tc, const char* id, const QVariant& reparto = QVariant(), double cotizacion = 1,
                  const char* origen = nullptr, const char* cpteOrigen = nullptr, int anulada = 0, double importe = 0) {
        sqlite("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
               "IdReparto, COTIZACION, TCORIGEN, COMPROBANTEORIGEN, COMPLEMENTOORIGEN, ANULADA, IMPORTE, CONDICIONIVA) "
               "VALUES (?, ?, 0, ?, ?, ?, '2026-03-10 00:00:00', '1120100001', 'CLIENTE', ?, ?, ?, ?, 0, ?, ?, '1')",
               {tc, id, QString(id).left(4), QString(id).mid(4, 8), QString(id).mid(12, 1), reparto, cotizacion,
                origen ? QVariant(origen) : QVariant(), cpteOrigen ? QVariant(cpteOrigen) : QVariant(), anulada, importe});
    }
    // Each line has a price of 100 with and without tax, a 21 rate and zero IMPUESTOS. The price
    // correction tests start from these values. The prepared and to-invoice quantities are NULL
    // unless given.
    void articulo(const char* tc, const char* id, const char* art, double cantidad, const QVariant& preparada = QVariant(),
                  const QVariant& aFacturar = QVariant()) {
        sqlite("INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, CANTIDAD, CANTIDADPREPARADA, "
               "CANTIDADAFACTURAR, IMPORTE, IMPORTE_S_IVA, ALICIVA, EXENTO, IMPUESTOS) VALUES (?, ?, 0, ?, ?, ?, ?, 100, "
               "100, 21, 0, 0)",
               {tc, id, art, cantidad, preparada, aFacturar});
    }
    // A stock movement that carries the voucher's own key. The pending quantities are worked out
    // by setting these against the ordered lines.
    void entregado(const char* tc, const char* id, const char* art, double cantidad) {
        sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD) VALUES (?, ?, ?, '   1', ?)",
               {tc, id, art, cantidad});
    }
    void maestro(const char* art) {
        sqlite("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD) VALUES (?, ?, 'UN')", {art, art});
    }
    // Lays out the grids, loads the voucher and keeps what the article set-up handed over.
    bool carga(const QString& tc, const QString& id, OpcionesCarga& o) {
        g2.setWidth(30000);
        // The text measure is replaced by a fixed 100 units per character, so the column layout
        // does not depend on the fonts of the machine that runs the test.
        c.InicializaGrids(
            &g1, &g2, &g3, nullptr, nullptr, nullptr, [](const QString& t) { return t.size() * 100.0; }, tc, nullptr);
        filas.clear();
        // Stands in for the screen's article set-up. It records what the loader worked out for the
        // line and writes the code in column 0 of the row it was given, so that a row the loader
        // added but did not hand over can be told by its empty first cell.
        c.LlenaArticulo = [this](ClsCmnCptes&, GrillaCpte& g, const FilaArticuloCargada& f, OpcionesCarga&) {
            filas << f;
            g.setTextMatrix(f.fila, 0, f.codigo.trimmed());
        };
        return c.AsignarDatosComprobante(tc, id, "0", &g1, &g2, &g3, o);
    }
    // Joins the chosen cells with a bar, so that one comparison checks a row and a failure prints
    // it whole.
    QString celdas(const GrillaCpte& g, int fila, std::initializer_list<int> cols) {
        QStringList r;
        for (int col : cols) r << g.TextMatrix(fila, col);
        return r.join('|');
    }

    ClsCmnCptes c;
    GrillaCpte g1, g2, g3;
    QList<FilaArticuloCargada> filas;
};

// Covers two signs for one type: the plain one and, with the second argument true, the one for the
// books. They can be opposite: FC with ES at S gives -1 plain and 1 in the books.
TEST_F(CargaComprobante, SignoPorTipo) {
    tipo("FC", "VENTAS", "S");
    tipo("RMC", "COMPRAS", "S"); // listed for +1, but its own ES says out
    tipo("NC", "VENTAS");
    tipo("ND", "VENTAS");
    tipo("ZZ", "VENTAS", "");
    tipo("X1", "VENTAS", QVariant(), 1);
    tipo("X2", "VENTAS", QVariant(), -1);
    tipo("X3", "VENTAS", QVariant(), 0);
    tipo("X4", "Ventas", QVariant(), QVariant(), "H");
    tipo("X5", "Compras", QVariant(), QVariant(), "D");
    struct Caso {
        const char* tc;
        bool libro;
        int signo;
    };
    // The plain sign follows ES where it is filled in (FC and RMC, both -1) and the type itself
    // where it is not (NC 1, ND -1). In the books a SIGNO of 1 or -1 is taken as it is, while 0
    // counts as not set, so X3 gives 1. Without a SIGNO, DEBEHABER decides together with the
    // system: H in sales and D in purchases both give -1. The lower-case fc shows that case does
    // not matter.
    const Caso casos[] = {{"fc", false, -1}, {"RMC", false, -1}, {"NC", false, 1}, {"NC", true, -1}, {"ND", false, -1},
                          {"ND", true, 1},   {"ZZ", false, 1},   {"X1", true, 1},  {"X2", true, -1}, {"X3", true, 1},
                          {"X4", true, -1},  {"X5", true, -1},   {"FC", true, 1},  {"ENC", true, -1}};
    for (const auto& k : casos) EXPECT_EQ(c.ObtieneSignoComprobante(k.tc, k.libro), k.signo) << k.tc << " " << k.libro;
    // With this switch on, the ND that gave 1 in the books above gives -1.
    c.DebitoProveedor = true;
    EXPECT_EQ(c.ObtieneSignoComprobante("ND", true), -1);
    // Checked before the unknown type is asked for, so the single message counted below can only
    // come from that call.
    EXPECT_TRUE(preguntas().isEmpty());
    EXPECT_EQ(c.ObtieneSignoComprobante("QQ"), 0);
    ASSERT_EQ(preguntas().size(), 1);
    EXPECT_TRUE(preguntas()[0].contains("no existe en la tabla de comprobantes"));
}

// A link is stored in the later voucher, which names its origin. Whether a voucher is related is
// therefore a question of finding others that point at it, and the last one in the chain, invoice
// 31, has none.
TEST_F(CargaComprobante, VinculosEntreComprobantesYPendientes) {
    // Order note -> delivery notes -> invoices (one of them voided).
    cabecera("NP", "000100000010X");
    cabecera("RM", "000100000020X", QVariant(), 1, "NP", "000100000010X", 0, 500);
    cabecera("FC", "000100000030A", QVariant(), 1, "RM", "000100000020X", 1, 800);
    cabecera("FC", "000100000031A", QVariant(), 1, "RM", "000100000020X", 0, 300);
    EXPECT_TRUE(c.EstaRelacionadoAOtroComprobante("NP", "000100000010X"));
    EXPECT_TRUE(c.EstaRelacionadoAOtroComprobante("RM", "000100000020X"));
    EXPECT_FALSE(c.EstaRelacionadoAOtroComprobante("FC", "000100000031A"));
    // Now both invoices of the delivery note are voided. Voided followers do not count as a link
    // unless the fourth argument is true.
    sqlite("UPDATE V_MV_CPTE SET ANULADA = 1 WHERE IDCOMPROBANTE = '000100000031A'");
    EXPECT_FALSE(c.EstaRelacionadoAOtroComprobante("RM", "000100000020X"));
    EXPECT_TRUE(c.EstaRelacionadoAOtroComprobante("RM", "000100000020X", "0", true));
    // Brings invoice 31 back to life, since the sum below has to find one live invoice: 300,
    // without the 800 of the voided one.
    sqlite("UPDATE V_MV_CPTE SET ANULADA = 0 WHERE IDCOMPROBANTE = '000100000031A'");
    EXPECT_EQ(c.ObtieneImporteCptesAsociados("RM", "000100000020X"), 300);

    articulo("NP", "000100000010X", "VINO", 10);
    articulo("NP", "000100000010X", "AGUA", 10);
    entregado("NP", "000100000010X", "VINO", 4);
    entregado("NP", "000100000010X", "AGUA", 5);
    entregado("NP", "000100000010X", "AGUA", 7);
    // Starts at a value no sum of the deliveries here can give, so an output left unwritten would
    // fail the check.
    double aplicado = -1;
    // Ten ordered less four delivered leaves 6. For AGUA the deliveries are 5 + 7 = 12 against 10:
    // the pending quantity stops at 0 rather than going to -2, but the applied quantity still
    // reports the 12.
    EXPECT_EQ(c.CantRepartoPend("NP", "000100000010X", "VINO", &aplicado), 6);
    EXPECT_EQ(aplicado, 4);
    EXPECT_EQ(c.CantRepartoPend("NP", "000100000010X", "AGUA", &aplicado), 0);
    EXPECT_EQ(aplicado, 12);
    // An article the voucher does not contain has nothing pending. The output pointer may be left
    // out.
    EXPECT_EQ(c.CantRepartoPend("NP", "000100000010X", "SAL"), 0);
    EXPECT_EQ(c.ImporteCargosReales("9999999999"), 0);
}

// The audit statement can either be handed back as text, for the caller to run with others, or be
// run at once. Both paths are followed here, and each has to leave one row.
TEST_F(CargaComprobante, RegistroDeAcciones) {
    data::sesion().gUsuarioSistema = "O'BRIEN";
    QString sql;
    // The user and the batch both contain an apostrophe. The text handed back is complete SQL, so
    // the quotes have to be doubled in it, and the checks below show that they are stored single
    // again.
    ASSERT_TRUE(c.ActualizaBuchon("FC", "000100000001A", "0", true, true, true, &sql, "12", "1120100001", "LOTE'1"));
    EXPECT_TRUE(sql.contains("'A'")) << sql.toStdString();
    EXPECT_TRUE(sql.contains("GETDATE()"));
    EXPECT_TRUE(sql.contains("'O''BRIEN'"));
    EXPECT_EQ(cuenta("V_MV_CPTEACCIONES"), 0); // handed back, not run
    // Running the returned text first gives its row the lower ID, which is why the actions read
    // A,B further down.
    ASSERT_TRUE(db().EjecutaConsultaSQL(sql));
    ASSERT_TRUE(c.ActualizaBuchon("FC", "000100000001A", "0", false, false, false));
    EXPECT_EQ(valor("SELECT group_concat(Tipo_accion, ',') FROM V_MV_CPTEACCIONES ORDER BY ID").toString(), "A,B");
    EXPECT_EQ(valor("SELECT Usuario FROM V_MV_CPTEACCIONES WHERE Tipo_accion = 'B'").toString(), "O'BRIEN");
    EXPECT_EQ(valor("SELECT ProcesoLote FROM V_MV_CPTEACCIONES WHERE Tipo_accion = 'A'").toString(), "LOTE'1");
    EXPECT_EQ(valor("SELECT NUMEROASIENTO FROM V_MV_CPTEACCIONES WHERE Tipo_accion = 'A'").toInt(), 12);
    EXPECT_FALSE(valor("SELECT FECHAHORA FROM V_MV_CPTEACCIONES WHERE Tipo_accion = 'B'").isNull());
    // A complement that is not a number writes nothing and says so.
    EXPECT_FALSE(c.ActualizaBuchon("FC", "000100000001A", "0 OR 1=1", false, true, false));
    // Still the two rows from before, so the refusal happened ahead of the insert.
    EXPECT_EQ(cuenta("V_MV_CPTEACCIONES"), 2);
    EXPECT_TRUE(preguntas().last().contains("no es un número"));
}

// Loads one work order with two tasks and four concepts, first in the voucher's own amounts and
// then converted by its rate of 3.5.
TEST_F(CargaComprobante, OrdenDeTrabajoConTareasYOtrosConceptos) {
    tipo("OT", "VENTAS");
    cabecera("OT", "000100000050X", QVariant(), 3.5);
    // HORAS holds minutes, so the total is value × minutes / 60: 45 minutes at 200 make 150. The
    // id and the technician are stored padded on the left, and the description has blanks around
    // it, to show that the grid gets them trimmed.
    auto tarea = [this](const char* id, int horas, double valor, const QVariant& usuario, const char* exp) {
        sqlite("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, DESCRIPCION, DESCRIPCIONADICIONAL, "
               "HORAS, VALORHORA, VALORHORA_S_IVA, TOTAL, IDTECNICO, USUARIO, PRIORIDAD, FECHAESTINICIO, NROEXP) VALUES "
               "('OT', '000100000050X', 0, ?, ' Service anual ', 'con filtro', ?, ?, ?, ?, '   2', ?, 2, "
               "'2026-03-11 09:00:00', ?)",
               {id, horas, valor, valor / 1.21, valor * horas / 60, usuario, exp});
    };
    tarea("  10", 90, 100, "7", " E-1");
    // The user column of the grid holds a number. ANA is not one, so its cell shows 0, while the 7
    // of the first task comes through.
    tarea("  11", 45, 200, "ANA", "");
    // One account that takes entries, with the optional code FLE, and one heading account. The
    // concepts below name them at the start of their text.
    sqlite("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, CodigoOpcional) VALUES ('5999100001', 'Fletes', 0, "
           "'FLE'), ('5999000000', 'Gastos', 1, NULL)");
    // The amount without tax is stored as half of the other, so that swapped columns in the grid
    // would show.
    auto concepto = [this](const char* texto, double importe) {
        sqlite("INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION, IMPORTE, "
               "IMPORTE_S_IVA) VALUES ('OT', '000100000050X', 0, 'OC', ?, ?, ?)",
               {texto, importe, importe / 2});
    };
    concepto("5999100001 Flete a obra", 10);
    concepto("FLE traslado", 20);
    concepto("5999000000 Gastos varios", 30);
    concepto("Viáticos", 40);
    // An observation of another kind on the same voucher. The concept grid must pass over it: six
    // rows are the header, four concepts and the blank one, and this would make a seventh.
    sqlite("INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION) VALUES ('OT', "
           "'000100000050X', 0, 'EN', 'encabezado')");

    OpcionesCarga o;
    o.PideCabecera = true;
    ASSERT_TRUE(carga("OT", "000100000050X", o));
    ASSERT_EQ(g1.Rows(), 4); // header, two tasks, the blank entry row
    EXPECT_EQ(celdas(g1, 1, {0, 11, 1, 2, 3, 7, 10, 15, 16, 19}), "10|10|Service anual|01:30|100,00|con filtro|2|2|7| E-1");
    EXPECT_EQ(celdas(g1, 2, {0, 2, 3, 4, 16}), "11|00:45|200,00|150,00|0");
    EXPECT_TRUE(g1.TextMatrix(1, 8).startsWith("11/03/2026")) << g1.TextMatrix(1, 8).toStdString();
    EXPECT_EQ(celdas(g1, 3, {0, 1}), "|");
    ASSERT_EQ(g3.Rows(), 6);
    EXPECT_EQ(celdas(g3, 1, {0, 1, 2, 3}), "5999100001 Flete a obra|5,00|10,00|5999100001");
    EXPECT_EQ(g3.TextMatrix(2, 3), "5999100001"); // the optional code names the account too
    EXPECT_EQ(g3.TextMatrix(3, 3), ""); // a heading is no account of a concept
    EXPECT_EQ(g3.TextMatrix(4, 3), ""); // one word
    EXPECT_EQ(g2.Rows(), 2); // no article rows: the grid as it was
    // The header was asked for with PideCabecera, so the load leaves it in the options.
    ASSERT_TRUE(o.LrcsCpte);
    // The voucher's trip is NULL and reads as 0. Further down, a stored -1 comes back as -1.
    EXPECT_EQ(o.IdRepartoRM, 0);

    // Amounts in the voucher's currency times its exchange rate.
    OpcionesCarga m;
    m.ConvertirMoneda = true;
    ASSERT_TRUE(carga("OT", "000100000050X", m));
    EXPECT_EQ(g1.TextMatrix(1, 3), "350,00");
    EXPECT_EQ(g3.TextMatrix(1, 2), "35,00");
}

// Five loads follow in one test. The line limits stored on the way stay in the table, so the later
// vouchers are kept short enough to fit.
TEST_F(CargaComprobante, ArticulosPendientesYLimiteDeLineas) {
    tipo("NP", "VENTAS");
    tipo("FC", "VENTAS");
    cabecera("NP", "000100000060X", -1);
    for (int i = 1; i <= 25; ++i) {
        const QByteArray art = "ART" + QByteArray::number(i);
        maestro(art);
        articulo("NP", "000100000060X", art, 10);
    }
    entregado("NP", "000100000060X", "ART1", 4);
    // The limit belongs to the type and letter that will be issued, not to the order note being
    // read. That is why the options name FC and A as destination.
    sqlite("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, CANTLINEAS) VALUES ('FC', 'A', 10)");
    OpcionesCarga o;
    o.CpteDestino = "FC";
    o.LetraDestino = "A";
    ASSERT_TRUE(carga("NP", "000100000060X", o));
    EXPECT_EQ(o.LetraDestino, "A");
    ASSERT_FALSE(preguntas().isEmpty());
    // 25 lines at 10 per sheet are 2.5, rounded up to 3.
    EXPECT_EQ(preguntas().last(), "Recuerde que para facturar este pedido completo necesita 3 Hojas (El "
                                  "sistema tiene configurado 10 por hoja)");
    EXPECT_EQ(c.NPP_Cliente, "1120100001");
    EXPECT_EQ(c.NPP_IDCpte, "000100000060X");
    // The load stops at the limit: the other 15 lines are not handed over.
    ASSERT_EQ(filas.size(), 10);
    EXPECT_EQ(filas[0].pendiente, 6); // ten ordered, four delivered
    EXPECT_EQ(filas[0].entregada, 4);
    EXPECT_EQ(filas[1].pendiente, 10);
    EXPECT_EQ(g2.Rows(), 13); // header, ten lines, the row of the eleventh left empty, the entry row
    EXPECT_EQ(g2.TextMatrix(11, 0), "");

    // Delivery mode: a second line of the same article keeps its place and its quantity; a line
    // beyond the limit is left out and named.
    cabecera("RM", "000100000061X", -1);
    for (const char* art : {"ART1", "ART2", "ART1", "ART3"}) articulo("RM", "000100000061X", art, 2);
    OpcionesCarga r;
    sqlite("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, CANTLINEAS) VALUES ('', '', 3)");
    ASSERT_TRUE(carga("RM", "000100000061X", r));
    QStringList codigos;
    // Code and quantity go together, so two lines of ART1 merged into one would show as ART1/4.
    for (const auto& f : filas) codigos << f.codigo + "/" + QString::number(f.pendiente);
    EXPECT_EQ(codigos, (QStringList{"ART1/2", "ART2/2", "ART1/2"}));
    EXPECT_EQ(g2.Rows(), 6); // the row of ART3 left empty, then the entry row
    EXPECT_EQ(preguntas().last(),
              "El comprobante admite 3 líneas: no se cargaron 1 líneas del comprobante RM 000100000061X (ART3).");

    // A return delivery note with nothing pending keeps its negative quantity.
    cabecera("RM", "000100000062X", -1);
    articulo("RM", "000100000062X", "ART5", -3);
    OpcionesCarga d;
    ASSERT_TRUE(carga("RM", "000100000062X", d));
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas[0].pendiente, -3);
    EXPECT_EQ(filas[0].entregada, 0);
    EXPECT_EQ(d.IdRepartoRM, -1);

    // Prepared quantities of a voucher without a delivery trip (0).
    cabecera("PR", "000100000063X", 0);
    articulo("PR", "000100000063X", "ART6", 10, 4);
    articulo("PR", "000100000063X", "ART7", 10, 4, 3);
    articulo("PR", "000100000063X", "ART8", 10);
    OpcionesCarga p;
    ASSERT_TRUE(carga("PR", "000100000063X", p));
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(std::pair(filas[0].pendiente, filas[0].entregada), std::pair(6.0, 4.0));
    EXPECT_EQ(std::pair(filas[1].pendiente, filas[1].entregada), std::pair(6.0, 7.0));
    EXPECT_EQ(std::pair(filas[2].pendiente, filas[2].entregada), std::pair(10.0, 0.0));
}

// Two notes with the same line differ only in their branch. Loading the one of branch 0001 must
// write nothing, and loading the one of 9999 must correct its own line and no other.
TEST_F(CargaComprobante, CargarNoCambiaLaBaseSalvoLaCorreccionDeLaSucursal9999) {
    tipo("NP", "VENTAS");
    cabecera("NP", "000100000070X", 0);
    cabecera("NP", "999900000070X", 0);
    for (const char* id : {"000100000070X", "999900000070X"}) articulo("NP", id, "ART1", 2);
    sqlite("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IMPUESTOS) VALUES ('ART1', 'A', 'UN', 5)");
    configura("PreciosFinales", "SI");
    configura("CONDIVA", "1");
    // Taken after the last set-up write, since any row added later would change it.
    const QByteArray antes = huella(dbs->company());
    OpcionesCarga o;
    ASSERT_TRUE(carga("NP", "000100000070X", o));
    EXPECT_EQ(huella(dbs->company()), antes);

    ASSERT_TRUE(carga("NP", "999900000070X", o));
    // The taxes of 5 come from the article, the price becomes 100 × 1.21 = 121 and the total 121 ×
    // 2 = 242.
    EXPECT_EQ(valor("SELECT IMPUESTOS || '|' || IMPORTE || '|' || TOTAL FROM V_MV_CPTEINSUMOS WHERE IDCOMPROBANTE = "
                    "'999900000070X'")
                  .toString(),
              "5|121|242");
    EXPECT_EQ(
        valor("SELECT IMPUESTOS || '|' || IMPORTE FROM V_MV_CPTEINSUMOS WHERE IDCOMPROBANTE = '000100000070X'").toString(),
        "0|100");
}

// Another workstation changes the note's quantity just before the correction takes its write lock:
// the line's total is computed from the quantity stored then, read inside the correction's
// transaction, not from one read before it. The company is on disk, so that the other
// workstation's connection shares only the file and its locks with this one.
TEST_F(CargaComprobante, LaCorreccionDeLaNotaLeeLaCantidadDentroDeSuTransaccion) {
    // The database is changed for one on disk before anything is stored, because the rows below
    // have to be in the new one. The macro ends the test if opening fails; a fatal failure inside
    // abre would otherwise only leave abre.
    ASSERT_NO_FATAL_FAILURE(abre(schema::TestDatabases::Storage::DataFolder));
    tipo("NP", "VENTAS");
    cabecera("NP", "999900000071X", 0);
    articulo("NP", "999900000071X", "ART1", 2);
    sqlite("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IMPUESTOS) VALUES ('ART1', 'A', 'UN', 5)");
    configura("PreciosFinales", "SI");
    configura("CONDIVA", "1");
    // Waits for the loader's BEGIN and changes the quantity from 2 to 3 at that moment. It has to
    // be created before the load starts.
    testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] {
        sqlite("UPDATE V_MV_CPTEINSUMOS SET CANTIDAD = 3 WHERE IDCOMPROBANTE = '999900000071X'");
    });
    OpcionesCarga o;
    ASSERT_TRUE(carga("NP", "999900000071X", o));
    // Without this check the test could pass with the other workstation never having stepped in.
    ASSERT_TRUE(otro.actuo());
    // 121 × 3 = 363. A quantity read before the transaction would have given 242.
    EXPECT_EQ(valor("SELECT CANTIDAD || '|' || IMPUESTOS || '|' || IMPORTE || '|' || TOTAL FROM V_MV_CPTEINSUMOS WHERE "
                    "IDCOMPROBANTE = '999900000071X'")
                  .toString(),
              "3|5|121|363");
}

TEST_F(CargaComprobante, AjustesDelObjetoYConsulta) {
    struct Caso {
        const char* valor;
        int largo;
    };
    // Texts that are no number, and values that come to zero as whole numbers, fall back to 100:
    // 0,4 is one of these. The comma is the decimal mark, and 2,5 becomes 2.
    for (const auto& k :
         {Caso{"", 100}, Caso{"0", 100}, Caso{"texto", 100}, Caso{"80", 80}, Caso{"0,4", 100}, Caso{"2,5", 2}}) {
        configura("LenDescripcion", k.valor);
        // A new object for each case, because the settings are read when it is built.
        EXPECT_EQ(ClsCmnCptes().gLenDesc, k.largo) << k.valor;
    }
    configura("AsientosXStock", "si");
    EXPECT_TRUE(ClsCmnCptes().AsientosXStock);
    // The switch wants the whole word SI, in any case. A single S leaves it off.
    configura("AsientosXStock", "S");
    EXPECT_FALSE(ClsCmnCptes().AsientosXStock);

    QString complemento;
    QString respuesta = "previa";
    // Scheduled first, because the look-up call below does not return until its dialog closes. If
    // the window is of another class, the assertion leaves just this lambda and alAbrirse closes
    // the window.
    alAbrirse([](QWidget* w) {
        auto* d = qobject_cast<FrmConsComprobantes*>(w);
        ASSERT_TRUE(d);
        d->ListView1->setCurrentIndex(d->ListView1->model()->index(0, 0));
        d->CmdAceptar_Click();
    });
    c.ConsultaComprobante("OT", respuesta, " (FINALIZADA = 0)", &complemento);
    EXPECT_EQ(respuesta, "000100000001X"); // the fixture's open work order
    // The answer still holds the number from the first look-up, so the empty text checked below
    // shows that closing without a choice overwrites it.
    alAbrirse([](QWidget* w) { w->close(); });
    c.ConsultaComprobante("OT", respuesta);
    EXPECT_EQ(respuesta, ""); // a fresh dialog: nothing chosen
}

} // namespace
