// The voucher services driven as the suite's voucher programs drive them, one action after another:
// a delivery note loaded and posted twice, a repeated article on a delivery trip, two notes loaded
// into one invoice, a form that holds fewer lines than the note, one argument object for two
// postings, and a load after another. Each sequence compares the stock, entry and application rows
// before and after.
#include "EmpresaStock.h"
#include "VouchersFixture.h"

#include "base/ScriptedDialogs.h"
#include "data/Configuracion.h"
#include "data/Sesion.h"
#include "support/Instantanea.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/RolPrograma.h"

#include <gtest/gtest.h>

using namespace vouchers;

namespace {

const QString kA = "000100000041X";
const QString kB = "000100000042X";

class SecuenciasComprobante : public voucherstest::VouchersFixture {
protected:
    void SetUp() override {
        VouchersFixture::SetUp();
        setRolPrograma(QString());
        const posteotest::Sql sql = [this](const QString& s, const QVariantList& p) { sqlite(s, p); };
        posteotest::preparaEmpresa(sql);
        for (const char* tc : {"RM", "FC", "NP"}) posteotest::tipo(sql, tc, "S", "VENTAS");
        posteotest::configuraEmpresa([this](const QString& k, const QString& v) { configura(k, v); });
        auto& cfg = data::configuracion();
        cfg.gPeriodo = 2026;
        cfg.gUNegocio = "   1";
        cfg.gMadTiras = "TI";
        data::sesion().gCaja = "1";
        // Made once the company's settings are in place, as the voucher window makes it.
        c = std::make_unique<ClsCmnCptes>();
        for (const char* m : {"M1", "M4"})
            sqlite("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, PIDEMEDIDAS, Costo) VALUES (?, ?, 'UN', "
                   "'SI', 5)",
                   {m, m});
        for (const char* m : {"M2", "M3"})
            sqlite("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, PIDEMEDIDAS, Costo) VALUES (?, ?, 'UN', "
                   "'NO', 5)",
                   {m, m});
    }
    void TearDown() override {
        setRolPrograma(QString());
        VouchersFixture::TearDown();
    }

    void cabecera(const char* tc, const QString& id, const QVariant& reparto) {
        sqlite("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
               "IdReparto, COTIZACION, CONDICIONIVA) VALUES (?, ?, 0, ?, ?, ?, '2026-03-10 00:00:00', '1120100001', "
               "'CLIENTE', ?, 1, '1')",
               {tc, id, id.left(4), id.mid(4, 8), id.mid(12, 1), reparto});
    }
    // A stored article line; timber lines carry thickness 2, width 4 and the amount per unit 10.
    void linea(const char* tc, const QString& id, const char* art, double cantidad, const char* unidad = "UN",
               double largo = 1) {
        sqlite("INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, "
               "IDUNIDADBASE, CANTIDAD, CANTIDADUD, EQUIV_UDBASE, ESPESOR, ANCHO, UD_PR, IMPORTE_UD, IMPORTE, "
               "IMPORTE_S_IVA, TOTAL, COSTO, ALICIVA, EXENTO, IMPUESTOS) VALUES (?, ?, 0, ?, ?, ?, 'UN', ?, ?, ?, 2, 4, 1, "
               "10, 10, 10, ?, 5, 21, 0, 0)",
               {tc, id, art, art, unidad, cantidad, cantidad * largo, largo, cantidad * 10});
    }
    // The voucher program lays out its grids for a new voucher (nueva) or adds to what they hold,
    // and loads the stored voucher for the destination type.
    bool carga(const char* tc, const QString& id, const QString& destino, bool nueva = true,
               const QString& letra = QString()) {
        if (nueva) {
            g2.setWidth(30000);
            c->InicializaGrids(
                &g1, &g2, &g3, nullptr, nullptr, nullptr, [](const QString& t) { return t.size() * 100.0; },
                destino.isEmpty() ? QString(tc) : destino, nullptr);
        }
        OpcionesCarga o;
        o.CpteDestino = destino;
        o.LetraDestino = letra;
        return c->AsignarDatosComprobante(tc, id, "0", &g1, &g2, &g3, o);
    }
    bool postea(const char* tc, const QString& id, ArgumentosStock& a) {
        QString fecha = "11/03/2026";
        return c->ActualizaStock(g2, tc, id, "0", fecha, a);
    }
    testsupport::Instantanea foto() {
        return testsupport::Instantanea::toma(
            dbs->company(), {"V_MV_STOCK", "MV_ASIENTOS", "MV_APLICACION", "V_MV_CPTE", "V_MV_CPTEINSUMOS", "V_TA_CPTE"});
    }
    // Column 0 and the given column of every line of the articles grid ("code:value").
    QStringList lineas(int col) const {
        QStringList r;
        for (int f = 1; f < g2.Rows(); ++f) r << g2.TextMatrix(f, 0) + ":" + g2.TextMatrix(f, col);
        return r;
    }
    double saldo(const char* art) {
        return valor("SELECT IFNULL(SUM(CANTIDAD), 0) FROM V_MV_STOCK WHERE IDARTICULO = ?", {art}).toDouble();
    }

    std::unique_ptr<ClsCmnCptes> c;
    GrillaCpte g1, g2, g3;
};

// A delivery note on a trip is delivered once: after its stock is posted, loading it again shows
// nothing pending and posting again writes nothing.
TEST_F(SecuenciasComprobante, UnRemitoEntregadoNoSeEntregaDeNuevo) {
    cabecera("RM", kA, -1);
    linea("RM", kA, "TORNILLO", 5);
    const auto inicio = foto();
    ASSERT_TRUE(carga("RM", kA, ""));
    EXPECT_EQ(lineas(8), (QStringList{"TORNILLO:5", ":"}));
    ArgumentosStock a;
    a.IdDeposito = "1";
    ASSERT_TRUE(postea("RM", kA, a)) << preguntas().join('\n').toStdString();
    const auto posteado = foto();
    const auto d = inicio.cambiosHasta(posteado);
    EXPECT_EQ(d.insertadas("V_MV_STOCK"), 1) << d.texto().toStdString();
    EXPECT_EQ(d.tablas(), (QStringList{"MV_ASIENTOS", "V_MV_STOCK"})) << d.texto().toStdString();
    EXPECT_EQ(saldo("TORNILLO"), -5);
    double aplicado = -1;
    EXPECT_EQ(c->CantRepartoPend("RM", kA, "TORNILLO", &aplicado), 0);
    EXPECT_EQ(aplicado, 5);

    ASSERT_TRUE(carga("RM", kA, ""));
    EXPECT_EQ(lineas(8), (QStringList{"TORNILLO:0", ":"}));
    ArgumentosStock b;
    b.IdDeposito = "1";
    ASSERT_TRUE(postea("RM", kA, b));
    const auto d2 = posteado.cambiosHasta(foto());
    EXPECT_TRUE(d2.ninguno()) << d2.texto().toStdString();
    EXPECT_EQ(saldo("TORNILLO"), -5);

    // The pending-quantities program reads the same: nothing left.
    setRolPrograma("PENDIENTES");
    ASSERT_TRUE(carga("RM", kA, ""));
    EXPECT_EQ(lineas(8), (QStringList{"TORNILLO:0", ":"}));
}

// A return delivery note (a negative quantity) on a trip is received once: posted, its stock comes
// back in; loaded again it has nothing pending, the operator is told, and posting it again moves
// no stock. A return received in part shows only the rest pending.
TEST_F(SecuenciasComprobante, UnaDevolucionRecibidaNoSeRecibeDeNuevo) {
    cabecera("RM", kA, -1);
    linea("RM", kA, "TORNILLO", -3);
    ASSERT_TRUE(carga("RM", kA, ""));
    EXPECT_EQ(lineas(8), (QStringList{"TORNILLO:-3", ":"}));
    const auto inicio = foto();
    ArgumentosStock a;
    a.IdDeposito = "1";
    ASSERT_TRUE(postea("RM", kA, a)) << preguntas().join('\n').toStdString();
    const auto posteado = foto();
    EXPECT_EQ(inicio.cambiosHasta(posteado).insertadas("V_MV_STOCK"), 1);
    EXPECT_EQ(saldo("TORNILLO"), 3);

    const qsizetype avisos = preguntas().size();
    ASSERT_TRUE(carga("RM", kA, ""));
    EXPECT_EQ(lineas(8), (QStringList{"TORNILLO:0", ":"}));
    ASSERT_EQ(preguntas().size(), avisos + 1);
    EXPECT_EQ(preguntas().last(),
              "La devolución RM " + kA + " ya fue recibida: no queda nada pendiente de TORNILLO.");
    ArgumentosStock b;
    b.IdDeposito = "1";
    ASSERT_TRUE(postea("RM", kA, b));
    const auto d = posteado.cambiosHasta(foto());
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    EXPECT_EQ(saldo("TORNILLO"), 3);

    // Another return of 5 of which 2 came back on an earlier trip: 3 are still to receive.
    cabecera("RM", kB, -1);
    linea("RM", kB, "CHAPA", -5);
    sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD) VALUES ('RM', ?, 'CHAPA', "
           "'   1', 2)",
           {kB});
    ASSERT_TRUE(carga("RM", kB, ""));
    EXPECT_EQ(lineas(8), (QStringList{"CHAPA:-3", ":"}));
}

// A repeated article on a delivery trip keeps its quantity: each line shows what is still to
// deliver of it, the article's delivered units counted once over its lines.
TEST_F(SecuenciasComprobante, ArticuloRepetidoEnUnViajeConservaSuCantidad) {
    cabecera("RM", kA, -1);
    linea("RM", kA, "TORNILLO", 2);
    linea("RM", kA, "CHAPA", 1);
    linea("RM", kA, "TORNILLO", 2);
    ASSERT_TRUE(carga("RM", kA, "FC"));
    EXPECT_EQ(lineas(8), (QStringList{"TORNILLO:2", "CHAPA:1", "TORNILLO:2", ":"}));

    // One unit went out on an earlier trip: the three still pending are shared over the lines.
    sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD) VALUES ('RM', ?, 'TORNILLO', "
           "'   1', -1)",
           {kA});
    ASSERT_TRUE(carga("RM", kA, "FC"));
    EXPECT_EQ(lineas(8), (QStringList{"TORNILLO:2", "CHAPA:1", "TORNILLO:1", ":"}));
    const auto antes = foto();
    ArgumentosStock a;
    a.IdDeposito = "1";
    ASSERT_TRUE(postea("RM", kA, a)) << preguntas().join('\n').toStdString();
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.insertadas("V_MV_STOCK"), 3) << d.texto().toStdString();
    EXPECT_EQ(saldo("TORNILLO"), -4);
    EXPECT_EQ(saldo("CHAPA"), -1);
    // Delivered in full: a further load has nothing to deliver.
    ASSERT_TRUE(carga("RM", kA, "FC"));
    EXPECT_EQ(lineas(8), (QStringList{"TORNILLO:0", "CHAPA:0", "TORNILLO:0", ":"}));
}

// Two notes loaded into one invoice keep their lines apart, each with its own origin and rest to
// apply, though the timber yard merges equal lines within one note.
TEST_F(SecuenciasComprobante, DosNotasEnUnaFacturaNoSeMezclan) {
    data::configuracion().gMaderera = true;
    cabecera("NP", kA, 0);
    linea("NP", kA, "M1", 2, "TI", 4);
    cabecera("NP", kB, 0);
    linea("NP", kB, "M1", 3, "TI", 4);
    linea("NP", kB, "M1", 1, "TI", 4);
    const auto antes = foto();
    ASSERT_TRUE(carga("NP", kA, "FC"));
    ASSERT_TRUE(carga("NP", kB, "FC", false));
    EXPECT_EQ(lineas(8), (QStringList{"M1:2", "M1:4", ":"}));
    EXPECT_EQ(lineas(71), (QStringList{"M1:" + kA, "M1:" + kB, ":"}));
    EXPECT_EQ(lineas(25), (QStringList{"M1:2", "M1:4", ":"}));
    const auto d = antes.cambiosHasta(foto());
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
}

// A line that merges into an earlier one takes no place of the form; one that really does not fit
// is left out and the operator is told which.
TEST_F(SecuenciasComprobante, LimiteDeLineasDespuesDeFusionar) {
    data::configuracion().gMaderera = true;
    sqlite("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, CANTLINEAS) VALUES ('FC', 'A', 2)");
    cabecera("RM", kA, 0);
    linea("RM", kA, "M1", 2, "TI", 4);
    linea("RM", kA, "M2", 1);
    linea("RM", kA, "M1", 3, "TI", 4);
    ASSERT_TRUE(carga("RM", kA, "FC", true, "A"));
    EXPECT_EQ(lineas(8), (QStringList{"M1:5", "M2:1", ":"}));
    EXPECT_TRUE(preguntas().isEmpty()) << preguntas().join('\n').toStdString();

    cabecera("RM", kB, 0);
    linea("RM", kB, "M1", 2, "TI", 4);
    linea("RM", kB, "M2", 1);
    linea("RM", kB, "M3", 1);
    linea("RM", kB, "M1", 3, "TI", 4);
    linea("RM", kB, "M4", 1);
    ASSERT_TRUE(carga("RM", kB, "FC", true, "A"));
    // M3 and M4 do not fit: their row stays empty, the grid ends with the entry row.
    EXPECT_EQ(lineas(8), (QStringList{"M1:5", "M2:1", ":", ":"}));
    ASSERT_EQ(preguntas().size(), 1);
    EXPECT_EQ(preguntas()[0],
              "El comprobante admite 2 líneas: no se cargaron 2 líneas del comprobante RM 000100000042X (M3, M4).");
    for (int col : {3, 4, 9}) EXPECT_EQ(g2.ColorLetraCelda(3, col), -1) << col; // the emptied row is plain
}

// The program keeps one argument object and posts one voucher after another with it.
TEST_F(SecuenciasComprobante, UnObjetoDeArgumentosParaDosPosteos) {
    cabecera("RM", kA, 0);
    linea("RM", kA, "TORNILLO", 2);
    cabecera("RM", kB, 0);
    linea("RM", kB, "CHAPA", 3);
    const auto antes = foto();
    ArgumentosStock a;
    a.IdDeposito = "1";
    ASSERT_TRUE(carga("RM", kA, ""));
    ASSERT_TRUE(postea("RM", kA, a)) << preguntas().join('\n').toStdString();
    EXPECT_EQ(a.IdDeposito, "'   1'"); // handed back as the literal the programs read
    ASSERT_TRUE(carga("RM", kB, ""));
    ASSERT_TRUE(postea("RM", kB, a)) << preguntas().join('\n').toStdString();
    EXPECT_EQ(valor("SELECT group_concat(trim(IDARTICULO) || '/' || IDDEPOSITO || '/' || IFNULL(TC_ORIGEN, 'null') || '/' "
                    "|| IFNULL(IDCOMPROBANTE_ORIGEN, 'null') || '/' || CANTIDAD, ' ') FROM (SELECT * FROM V_MV_STOCK "
                    "ORDER BY ID)")
                  .toString(),
              "TORNILLO/   1/null/null/-2 CHAPA/   1/null/null/-3");

    // Each line names its origin: the second voucher's rows name their own, not the first's.
    ArgumentosStock g;
    g.IdDeposito = "1";
    g.TcOrigen = "ELDELGRID";
    g.ComprobanteOrigen = "ELDELGRID";
    ASSERT_TRUE(carga("RM", kA, ""));
    g2.setTextMatrix(1, 36, "NP  000100000007X");
    ASSERT_TRUE(postea("RM", kA, g));
    ASSERT_TRUE(carga("RM", kB, ""));
    g2.setTextMatrix(1, 36, "NP  000100000008X");
    ASSERT_TRUE(postea("RM", kB, g));
    EXPECT_EQ(g.TcOrigen, "ELDELGRID");
    EXPECT_EQ(valor("SELECT group_concat(trim(TC_ORIGEN) || IDCOMPROBANTE_ORIGEN, ' ') FROM (SELECT * FROM V_MV_STOCK "
                    "WHERE TC_ORIGEN IS NOT NULL ORDER BY ID)")
                  .toString(),
              "NP000100000007X NP000100000008X");
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.insertadas("V_MV_STOCK"), 4) << d.texto().toStdString();
    EXPECT_EQ(d.tablas(), (QStringList{"MV_ASIENTOS", "V_MV_STOCK"})) << d.texto().toStdString();
}

// A line without measures paints its measure cells white; the next voucher's line in that row
// shows its own measures.
TEST_F(SecuenciasComprobante, ColoresDeUnaCargaNoPasanALaSiguiente) {
    data::configuracion().gMaderera = true;
    cabecera("NP", kA, 0);
    linea("NP", kA, "M2", 1);
    cabecera("NP", kB, 0);
    linea("NP", kB, "M1", 2, "TI", 4);
    ASSERT_TRUE(carga("NP", kA, "FC"));
    EXPECT_EQ(g2.ColorLetraCelda(1, 3), 0xFFFFFF);
    ASSERT_TRUE(carga("NP", kB, "FC"));
    EXPECT_EQ(lineas(3), (QStringList{"M1:2", ":"}));
    for (int col : {3, 4, 9}) EXPECT_EQ(g2.ColorLetraCelda(1, col), -1) << col;
}

} // namespace
