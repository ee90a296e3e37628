// Print data of vouchers of each kind, checked row by row and field by field.
#include "ImpresionFixture.h"

#include "data/Configuracion.h"
#include "vouchers/printing/ImpresionComprobantes.h"

#include <gtest/gtest.h>

namespace impresiontest {
namespace {

using impresion::GeneraAuxiliarComprobantes;
using impresion::ResultadoGeneracion;

#define CAMPO(fila, columna) texto(fila, columna).toStdString()

class DatosImpresionTest : public ImpresionFixture {
protected:
    // One voucher by its key, as the task list and the balance detail ask for it.
    ResultadoGeneracion imprime(QString tc, const QString& id, int filasTitulo = 0, const QString& tarea = QString(),
                                QString* tcFinal = nullptr) {
        auto r = GeneraAuxiliarComprobantes(tc, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), filasTitulo,
                                            QString(), QString(), QString(), QString(), QString(), QString(), tarea, false);
        if (tcFinal) *tcFinal = tc;
        return r;
    }
    static QStringList tipos(const QList<Fila>& f) {
        QStringList t;
        for (const Fila& x : f) t << texto(x, "TIPO");
        return t;
    }
};

TEST_F(DatosImpresionTest, OrdenDeTrabajoConTareasNotasYFormaDePago) {
    creaOrdenDeTrabajo();
    QString tc;
    const auto r = imprime(QStringLiteral(" OT "), QStringLiteral("000900000001X"), 0, QString(), &tc);
    ASSERT_TRUE(r.completo()) << r.mensaje.toStdString();
    EXPECT_EQ(r.comprobantes, 1);
    EXPECT_EQ(tc, QStringLiteral("OT  "));

    const auto f = filas();
    ASSERT_EQ(tipos(f), (QStringList{"", "M", "TA", "TA", "TA", ""}));
    for (const Fila& x : f) {
        EXPECT_EQ(CAMPO(x, "USUARIO"), "PC-CAJA|ana");
        EXPECT_EQ(CAMPO(x, "TC"), "OT  ");
        EXPECT_EQ(CAMPO(x, "IDCOMPROBANTE"), "000900000001X");
        EXPECT_EQ(x.value("IDCOMPLEMENTO").toInt(), 0);
        EXPECT_EQ(CAMPO(x, "IMPORTEENLETRAS"), " mil quinientos Pesos con 00/100");
        // the first header note, apostrophe included, on every row of the voucher
        EXPECT_EQ(CAMPO(x, "ENCABEZADO"), "Equipo de O'Brien");
        EXPECT_EQ(CAMPO(x, "FORMADEPAGO"), QStringLiteral("Contado contra entrega").leftJustified(250).toStdString());
    }
    EXPECT_EQ(CAMPO(f[1], "SECCION"), "Detalles de Tareas a Realizar");

    const Fila& tarea = f[2];
    EXPECT_EQ(CAMPO(tarea, "COLUMNA1"), "1");
    EXPECT_EQ(CAMPO(tarea, "COLUMNA2"), "Diagnóstico");
    EXPECT_EQ(CAMPO(tarea, "COLUMNA3"), " ");
    EXPECT_EQ(CAMPO(tarea, "COLUMNA4"), "01:30");
    EXPECT_EQ(CAMPO(tarea, "COLUMNA5"), "1210,00");
    EXPECT_EQ(CAMPO(tarea, "COLUMNA6"), "1815,00");
    EXPECT_EQ(CAMPO(tarea, "COLUMNA7"), "1000,00");
    EXPECT_EQ(CAMPO(tarea, "COLUMNA8"), "<NULL>");

    // the rich-text additional description prints as its text, accents included; "\f3" is a font
    const Fila& adicional = f[3];
    EXPECT_EQ(CAMPO(adicional, "COLUMNA1"), "1");
    EXPECT_EQ(CAMPO(adicional, "COLUMNA2"), "Cambió la válvula térmica");
    EXPECT_EQ(CAMPO(adicional, "COLUMNA3"), "");
    for (const char* c : {"COLUMNA4", "COLUMNA5", "COLUMNA6", "COLUMNA7"}) EXPECT_EQ(CAMPO(adicional, c), "0");

    // a plain additional description adds no row
    EXPECT_EQ(CAMPO(f[4], "COLUMNA2"), "Limpieza");
    EXPECT_EQ(CAMPO(f[4], "COLUMNA4"), "00:30");

    EXPECT_EQ(CAMPO(f[0], "PIEDEPAGINA"), "<NULL>");
    EXPECT_EQ(CAMPO(f[5], "PIEDEPAGINA"), "Firma del cliente");
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(DatosImpresionTest, OrdenDeTrabajoConHorasOcultas) {
    creaOrdenDeTrabajo();
    cfg(QStringLiteral("NoMostrarImportesEnOT"), QStringLiteral("si"));
    ASSERT_TRUE(imprime(QStringLiteral("OT"), QStringLiteral("000900000001X")).completo());
    const auto f = filas();
    EXPECT_EQ(CAMPO(f[2], "COLUMNA4"), "      ");
    EXPECT_EQ(CAMPO(f[2], "COLUMNA5"), "1210,00");
    EXPECT_EQ(CAMPO(f[4], "COLUMNA4"), "      ");
}

TEST_F(DatosImpresionTest, UnaTareaSinLineasImprimeSusHorasTrabajadas) {
    creaOrdenDeTrabajo();
    ASSERT_TRUE(imprime(QStringLiteral("OT"), QStringLiteral("000900000001X"), 0, QStringLiteral("3")).completo());
    const auto f = filas();
    // no header or footer row; the title block even so, then one row per entry
    // The lines, then the note that names the total printed under them as the whole order's.
    ASSERT_EQ(tipos(f), (QStringList{"M", "TA", "TA", "TA", ""}));
    EXPECT_EQ(CAMPO(f[1], "COLUMNA1"), "3");
    EXPECT_EQ(CAMPO(f[1], "COLUMNA2"), "Visita"); // observations of blanks only
    EXPECT_EQ(CAMPO(f[1], "COLUMNA3"), " ");
    EXPECT_EQ(CAMPO(f[1], "COLUMNA4"), "01:30");
    for (const char* c : {"COLUMNA5", "COLUMNA6", "COLUMNA7"}) EXPECT_EQ(CAMPO(f[1], c), "0");
    EXPECT_EQ(CAMPO(f[2], "COLUMNA2"), "Segunda visita\r\n No estaba el Sr. D'Angelo");
    EXPECT_EQ(CAMPO(f[2], "COLUMNA4"), "00:45");
    EXPECT_EQ(CAMPO(f[3], "COLUMNA2"), "Tercera visita\r\n Se cambió el filtro");
    for (const Fila& x : f) {
        EXPECT_EQ(CAMPO(x, "ENCABEZADO"), "<NULL>");
        EXPECT_EQ(CAMPO(x, "IMPORTEENLETRAS"), " mil quinientos Pesos con 00/100");
        EXPECT_EQ(CAMPO(x, "FORMADEPAGO").substr(0, 22), "Contado contra entrega");
    }
}

TEST_F(DatosImpresionTest, UnaTareaConLineasNoLeeHorasTrabajadas) {
    creaOrdenDeTrabajo();
    ASSERT_TRUE(imprime(QStringLiteral("OT"), QStringLiteral("000900000001X"), 3, QStringLiteral("1")).completo());
    const auto f = filas();
    ASSERT_EQ(tipos(f), (QStringList{"3", "M", "3", "TA", "TA", ""}));
    EXPECT_EQ(CAMPO(f[3], "COLUMNA2"), "Diagnóstico");

    // a code with neither lines nor worked hours: the title rows alone, and the note
    ASSERT_TRUE(imprime(QStringLiteral("OT"), QStringLiteral("000900000001X"), 4, QStringLiteral("9")).completo());
    EXPECT_EQ(tipos(filas()), (QStringList{"3", "3", "M", "3", ""}));
}

TEST_F(DatosImpresionTest, FacturasAyBConIva) {
    creaFacturas();
    QString tc = QStringLiteral("FC");
    const auto r =
        GeneraAuxiliarComprobantes(tc, QString(), QString(), QString(), QString(), 3, QString(), QString(), QString(),
                                   QString(), QString(), QStringLiteral("'000900000001A', '000900000001B'"));
    ASSERT_TRUE(r.completo()) << r.mensaje.toStdString();
    EXPECT_EQ(r.comprobantes, 2);

    QHash<QString, QList<Fila>> porLetra;
    for (const Fila& x : filas()) porLetra[texto(x, "IDCOMPROBANTE").right(1)] << x;
    for (const QString& letra : {QStringLiteral("A"), QStringLiteral("B")}) {
        const auto& f = porLetra[letra];
        SCOPED_TRACE(letra.toStdString());
        ASSERT_EQ(tipos(f), (QStringList{"", "3", "M", "3", "IN", "IN", "IN", "3", "M", "3", "OC", "OC"}));
        EXPECT_EQ(CAMPO(f[0], "ENCABEZADO"), ".");
        EXPECT_EQ(CAMPO(f[2], "SECCION"), "Insumos - Materiales Utilizados - Productos");
        EXPECT_EQ(CAMPO(f[8], "SECCION"), "Otros Conceptos - Observaciones - Comentarios");
        for (const Fila& x : f) {
            EXPECT_EQ(CAMPO(x, "IMPORTEENLETRAS"), " dos mil quinientos cuarenta y un Pesos con 50/100");
            EXPECT_EQ(CAMPO(x, "FORMADEPAGO"), "<NULL>"); // no business unit
        }

        const Fila& filtro = f[4];
        EXPECT_EQ(CAMPO(filtro, "COLUMNA1"), "ART-001");
        EXPECT_EQ(CAMPO(filtro, "IDARTICULO"), "ART-001");
        EXPECT_EQ(CAMPO(filtro, "COLUMNA2"), "Filtro de aire");
        EXPECT_EQ(CAMPO(filtro, "COLUMNA3"), "UN  ");
        EXPECT_EQ(CAMPO(filtro, "COLUMNA4"), "2");
        // a letter-B invoice prints net prices with VAT; letter A never
        EXPECT_EQ(CAMPO(filtro, "COLUMNA5"), letra == "B" ? "121,00" : "100,00");
        EXPECT_EQ(CAMPO(filtro, "COLUMNA6"), letra == "B" ? "242,00" : "200,00");
        EXPECT_EQ(CAMPO(filtro, "COLUMNA7"), "100,00");
        EXPECT_EQ(CAMPO(filtro, "COLUMNA8"), std::string(50, ' '));
        EXPECT_EQ(CAMPO(filtro, "COLUMNA9"), "");
        EXPECT_EQ(CAMPO(filtro, "COLUMNA12"), "0");
        EXPECT_EQ(CAMPO(filtro, "COLUMNA13"), "2");
        EXPECT_EQ(CAMPO(filtro, "COLUMNA16"), QStringLiteral("Filtro de aire").leftJustified(50).toStdString());
        EXPECT_EQ(CAMPO(filtro, "COLUMNA17"), "21");
        EXPECT_EQ(CAMPO(filtro, "PIEDEPAGINA"), "PROV-77");
        EXPECT_DOUBLE_EQ(filtro.value("CANTIDAD_ORIGEN").toDouble(), 2);

        EXPECT_EQ(CAMPO(f[5], "COLUMNA5"), "121,00"); // stored with VAT: unchanged
        EXPECT_EQ(CAMPO(f[5], "COLUMNA2"), "Válvula");
        EXPECT_EQ(CAMPO(f[5], "PIEDEPAGINA"), ""); // article not in the master
        EXPECT_EQ(CAMPO(f[6], "COLUMNA5"), "50,00"); // rate 0: never grossed up
        EXPECT_DOUBLE_EQ(f[6].value("CANTIDAD_ORIGEN").toDouble(), 1.5);

        const Fila& flete = f[10];
        EXPECT_EQ(CAMPO(flete, "COLUMNA1"), "");
        EXPECT_EQ(CAMPO(flete, "COLUMNA2"), "Flete de urgencia");
        for (const char* c : {"COLUMNA3", "COLUMNA4", "COLUMNA5", "COLUMNA8"}) EXPECT_EQ(CAMPO(flete, c), "0");
        EXPECT_EQ(CAMPO(flete, "COLUMNA6"), letra == "A" ? "100,00" : "121,00");
        EXPECT_EQ(CAMPO(flete, "COLUMNA7"), "100,00");
        EXPECT_EQ(CAMPO(flete, "COLUMNA12"), "06/03/2024");
        EXPECT_EQ(CAMPO(flete, "COLUMNA13"), "00000012");
        EXPECT_EQ(CAMPO(f[11], "COLUMNA6"), "0,00");
        EXPECT_EQ(CAMPO(f[11], "COLUMNA12"), "<NULL>");
    }
}

TEST_F(DatosImpresionTest, ImportesCeroDeOtrosConceptosEnBlanco) {
    creaFacturas();
    cfg(QStringLiteral("IgnoraImportesCeroEnOC"), QStringLiteral("SI"));
    ASSERT_TRUE(imprime(QStringLiteral("FC"), QStringLiteral("000900000001A")).completo());
    const auto f = filas();
    EXPECT_EQ(CAMPO(f.last(), "COLUMNA6"), "");
    EXPECT_EQ(CAMPO(f.last(), "COLUMNA7"), "");
    EXPECT_EQ(CAMPO(f[f.size() - 2], "COLUMNA6"), "100,00");
}

TEST_F(DatosImpresionTest, RemitoConLotesDespachosYPendientesDeLaNota) {
    creaNotaYRemito();
    cfg(QStringLiteral("RETAIL"), QStringLiteral("SI"));
    ASSERT_TRUE(imprime(QStringLiteral("RM"), QStringLiteral("000900000007R")).completo());
    const auto f = filas();
    ASSERT_EQ(tipos(f), (QStringList{"", "M", "IN", "XX", "IN", "IN", "IN", "XX", "ZZ", "M", "IN", "IN"}));
    EXPECT_EQ(CAMPO(f[0], "IMPORTEENLETRAS"), " quinientos DOLARES ESTADOUNIDENSES con 00/100");

    // the raw lot of a dispatch: the lot in the lot column and one dispatch row for both lines
    EXPECT_EQ(CAMPO(f[2], "COLUMNA8"), QStringLiteral("LOTE-IMP-1").leftJustified(50).toStdString());
    EXPECT_EQ(CAMPO(f[3], "SECCION"), "LOTE-IMP-1 - ADUANA BUENOS AIRES Orig.DESPACHO 24001IC04000123 - ORIGEN CHINA");
    EXPECT_EQ(CAMPO(f[4], "COLUMNA1"), "ART-012");
    // a counted lot of a dispatch carries the dispatch data in its lot column
    EXPECT_EQ(CAMPO(f[5], "COLUMNA8"),
              QStringLiteral("LOTE-IMP-2/Orig.DESPACHO 24001IC04000999").leftJustified(50).toStdString());
    // a dispatch without customs office
    EXPECT_EQ(CAMPO(f[7], "SECCION"), "LOTE-IMP-2 -  Orig.DESPACHO 24001IC04000999");
    EXPECT_EQ(CAMPO(f[8], "SECCION"), "LOTE-IMP-2");

    // pending lines of the origin order note: both lines of the pending article, none of the other
    EXPECT_EQ(CAMPO(f[9], "SECCION"), "Insumos - Materiales Utilizados - Productos (Sin Preparación)");
    const Fila& p = f[10];
    EXPECT_EQ(CAMPO(p, "COLUMNA1"), "ART-011");
    EXPECT_EQ(CAMPO(p, "IDARTICULO"), "ART-011");
    EXPECT_EQ(CAMPO(p, "COLUMNA2"), "Codo dacero");
    EXPECT_EQ(CAMPO(p, "COLUMNA3"), "UN  ");
    EXPECT_EQ(CAMPO(p, "COLUMNA4"), "0");
    EXPECT_EQ(CAMPO(p, "COLUMNA5"), "5,50");
    EXPECT_EQ(CAMPO(p, "COLUMNA6"), "16,50");
    EXPECT_EQ(CAMPO(p, "COLUMNA7"), "4,55");
    EXPECT_EQ(CAMPO(p, "COLUMNA8"), "L-9L-10");
    EXPECT_EQ(CAMPO(p, "COLUMNA9"), " S1S2 ");
    EXPECT_EQ(CAMPO(p, "COLUMNA13"), "3");
    EXPECT_EQ(CAMPO(p, "COLUMNA16"), "<NULL>");
    EXPECT_DOUBLE_EQ(p.value("CANTIDAD_ORIGEN").toDouble(), 3);
    EXPECT_DOUBLE_EQ(f[11].value("CANTIDAD_ORIGEN").toDouble(), 2.5);

    // without the business setting the section is left out
    cfg(QStringLiteral("RETAIL"), QStringLiteral("NO"));
    ASSERT_TRUE(imprime(QStringLiteral("RM"), QStringLiteral("000900000007R")).completo());
    EXPECT_EQ(tipos(filas()).size(), 9);
}

TEST_F(DatosImpresionTest, NotaDePedidoConLotesSinCantidades) {
    creaNotaYRemito();
    ASSERT_TRUE(imprime(QStringLiteral("NP"), QStringLiteral("000900000005X"), 1).completo());
    const auto f = filas();
    // no lot counted on any line: no lot summary; the pending section belongs to delivery notes only
    ASSERT_EQ(tipos(f), (QStringList{"", "M", "IN", "IN", "IN"}));
    EXPECT_EQ(CAMPO(f[1], "SECCION"), "Insumos - Materiales Utilizados - Productos");
    const Fila& codo = f[3];
    EXPECT_EQ(CAMPO(codo, "COLUMNA1"), "ART-011");
    EXPECT_EQ(CAMPO(codo, "COLUMNA2"), "Codo dacero");
    EXPECT_EQ(CAMPO(codo, "COLUMNA4"), "3");
    EXPECT_EQ(CAMPO(codo, "COLUMNA5"), "5,50");
    EXPECT_EQ(CAMPO(codo, "COLUMNA6"), "16,50");
    EXPECT_EQ(CAMPO(codo, "COLUMNA7"), "4,55");
    // the raw lot list, without the end mark of the voucher entry
    EXPECT_EQ(CAMPO(codo, "COLUMNA8"), QStringLiteral("|L-9|L-10|").leftJustified(50).toStdString());
    EXPECT_EQ(CAMPO(codo, "COLUMNA9"), " S1S2 ");
    EXPECT_EQ(CAMPO(codo, "COLUMNA14"), "UN  ");
    EXPECT_EQ(CAMPO(codo, "COLUMNA15"), "1");
    EXPECT_EQ(CAMPO(codo, "COLUMNA16"), QStringLiteral("Codo dacero").leftJustified(50).toStdString());
    EXPECT_EQ(CAMPO(codo, "COLUMNA17"), "21");
    EXPECT_EQ(CAMPO(codo, "PIEDEPAGINA"), "");
    EXPECT_EQ(CAMPO(f[0], "IMPORTEENLETRAS"), " novecientos Pesos con 00/100");
}

TEST_F(DatosImpresionTest, DosEstacionesConservanSusFilas) {
    creaOrdenDeTrabajo();
    creaFacturas();
    ASSERT_TRUE(imprime(QStringLiteral("OT"), QStringLiteral("000900000001X")).completo());
    estacion(QStringLiteral("PC-DEPOSITO"), QStringLiteral("luis"));
    ASSERT_TRUE(imprime(QStringLiteral("OT"), QStringLiteral("000900000001X")).completo());
    const int deposito = int(filas(QStringLiteral("PC-DEPOSITO|luis")).size());
    EXPECT_EQ(deposito, 6);

    // the first workstation prints another voucher: its own rows are replaced, the other's stay
    estacion(QStringLiteral("PC-CAJA"), QStringLiteral("ana"));
    ASSERT_TRUE(imprime(QStringLiteral("FC"), QStringLiteral("000900000001A")).completo());
    for (const Fila& x : filas()) EXPECT_EQ(CAMPO(x, "TC"), "FC  ");
    const auto otra = filas(QStringLiteral("PC-DEPOSITO|luis"));
    EXPECT_EQ(otra.size(), deposito);
    for (const Fila& x : otra) EXPECT_EQ(CAMPO(x, "TC"), "OT  ");
}

TEST_F(DatosImpresionTest, SeleccionPorListasRangoYTodo) {
    creaOrdenDeTrabajo();
    creaFacturas();
    ASSERT_TRUE(imprime(QStringLiteral("OT"), QStringLiteral("000900000001X")).completo());
    const int antes = int(filas().size());

    // ids that are not whole numbers are refused and nothing changes
    for (const QString& lista :
         {QStringLiteral("1,2; DELETE FROM AUX_MV_CPTE"), QStringLiteral("1,,2"), QStringLiteral("1) OR (1=1")}) {
        QString tc = QStringLiteral("FC");
        const auto r = GeneraAuxiliarComprobantes(tc, {}, {}, {}, {}, 0, {}, {}, {}, {}, lista);
        EXPECT_EQ(r.estado, ResultadoGeneracion::Rechazado) << lista.toStdString();
        EXPECT_FALSE(r.mensaje.isEmpty());
    }
    EXPECT_EQ(filas().size(), antes);

    // a voucher key is a value, never SQL
    {
        QString tc = QStringLiteral("FC");
        const auto r = GeneraAuxiliarComprobantes(tc, {}, {}, {}, {}, 0, {}, {}, {}, {}, {},
                                                  QStringLiteral("'000900000001A'' OR ''1''=''1'"));
        EXPECT_TRUE(r.completo());
        EXPECT_EQ(r.comprobantes, 0);
        EXPECT_TRUE(filas().isEmpty()); // the workstation's rows are cleared all the same
    }

    // "Todo" with an id prints that voucher with its own type
    const qint64 id = dbs->scalar(dbs->company(), QStringLiteral("SELECT ID FROM V_MV_CPTE WHERE TC = 'OT' AND "
                                                                 "IDCOMPROBANTE = '000900000001X'"))
                          .toLongLong();
    {
        QString tc = QStringLiteral("Todo");
        const auto r = GeneraAuxiliarComprobantes(tc, {}, {}, {}, {}, 0, {}, {}, {}, {}, QString::number(id));
        ASSERT_TRUE(r.completo());
        EXPECT_EQ(tc, QStringLiteral("OT  "));
        EXPECT_EQ(filas().size(), antes);
    }

    // a range of two invoices, and NoBorrar keeping the rows already there
    {
        QString tc = QStringLiteral("FC");
        const auto r = GeneraAuxiliarComprobantes(
            tc, QStringLiteral("0009"), QStringLiteral("00000001"), QStringLiteral("A"), QStringLiteral("0"), 0,
            QStringLiteral("0009"), QStringLiteral("00000001"), QStringLiteral("B"), QStringLiteral("0"), {}, {}, {}, true);
        ASSERT_TRUE(r.completo());
        EXPECT_EQ(r.comprobantes, 2);
        EXPECT_EQ(filas().size(), antes + 2 * 8);
    }
    // nothing matches: the rows are cleared and nothing is written
    EXPECT_EQ(imprime(QStringLiteral("FC"), QStringLiteral("000999999999A")).comprobantes, 0);
    EXPECT_TRUE(filas().isEmpty());
}

TEST_F(DatosImpresionTest, ConsultaDeComprobantesFallidaTerminaConEstado) {
    creaOrdenDeTrabajo();
    ASSERT_TRUE(imprime(QStringLiteral("OT"), QStringLiteral("000900000001X")).completo());
    sql(QStringLiteral("ALTER TABLE V_MV_CPTE RENAME TO V_MV_CPTE_GUARDADA"));
    const auto r = imprime(QStringLiteral("OT"), QStringLiteral("000900000001X"));
    EXPECT_EQ(r.estado, ResultadoGeneracion::Fallido);
    EXPECT_FALSE(r.imprimible());
    EXPECT_FALSE(r.mensaje.isEmpty());
    EXPECT_TRUE(filas().isEmpty()); // no earlier print can be taken for this one
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(DatosImpresionTest, SentenciaFallidaDejaDatosIncompletos) {
    creaOrdenDeTrabajo();
    // the database refuses the payment terms: that update fails, every other row is written
    sql(QStringLiteral("CREATE TRIGGER sin_forma BEFORE UPDATE OF FORMADEPAGO ON AUX_MV_CPTE "
                       "BEGIN SELECT RAISE(ABORT, 'forma de pago rechazada'); END"));
    const auto r = imprime(QStringLiteral("OT"), QStringLiteral("000900000001X"));
    EXPECT_EQ(r.estado, ResultadoGeneracion::Incompleto);
    EXPECT_TRUE(r.imprimible());
    EXPECT_EQ(r.errores, 1);
    const auto f = filas();
    ASSERT_EQ(f.size(), 6);
    for (const Fila& x : f) {
        EXPECT_EQ(CAMPO(x, "FORMADEPAGO"), "<NULL>");
        EXPECT_EQ(CAMPO(x, "ENCABEZADO"), "Equipo de O'Brien");
    }
}

} // namespace
} // namespace impresiontest

namespace impresiontest {
namespace {

// What every section of a voucher shares, as the QR step receives it.
TEST_F(DatosImpresionTest, ValoresDelComprobanteParaElQR) {
    creaFacturas();
    creaOrdenDeTrabajo();
    QList<impresion::ComprobanteImpreso> vistos;
    impresion::setGeneradorQR([&](const impresion::ComprobanteImpreso& c) { vistos << c; });
    struct Reset {
        ~Reset() { impresion::setGeneradorQR(nullptr); }
    } reset;

    ASSERT_TRUE(imprime(QStringLiteral("fc"), QStringLiteral("000900000001B")).completo());
    ASSERT_EQ(vistos.size(), 1);
    EXPECT_EQ(vistos[0].CAE, QStringLiteral("7412345678901B"));
    EXPECT_TRUE(vistos[0].EsFCE); // agency code 206
    EXPECT_EQ(vistos[0].ModoLogo, QStringLiteral("CE")); // "PrintLogo_FC_NC_ND" SI, no left-logo key
    EXPECT_EQ(vistos[0].Moneda, QStringLiteral("   1"));
    EXPECT_EQ(vistos[0].Estacion, QStringLiteral("PC-CAJA|ana"));
    EXPECT_EQ(vistos[0].Campos.value(QStringLiteral("CODCPTEAFIP")).toString(), QStringLiteral("206"));

    cfg(QStringLiteral("FORMULARIOS_LOGO_IZQUIERDA"), QStringLiteral(" si "));
    cfg(QStringLiteral("PrintLogo_Otros"), QStringLiteral("SI"));
    ASSERT_TRUE(imprime(QStringLiteral("OT"), QStringLiteral("000900000001X")).completo());
    EXPECT_EQ(vistos.last().ModoLogo, QStringLiteral("IZ"));
    EXPECT_TRUE(vistos.last().CAE.isEmpty()); // only invoices and notes carry an authorisation code
    EXPECT_FALSE(vistos.last().EsFCE);
    cfg(QStringLiteral("PrintLogo_Otros"), QStringLiteral("NO"));
    ASSERT_TRUE(imprime(QStringLiteral("OT"), QStringLiteral("000900000001X")).completo());
    EXPECT_EQ(vistos.last().ModoLogo, QStringLiteral("NO"));
}

} // namespace
} // namespace impresiontest

namespace impresiontest {
namespace {

TEST_F(DatosImpresionTest, LineaDeArticuloRechazadaSeAvisaYSigue) {
    creaFacturas();
    sql(QStringLiteral("CREATE TRIGGER sin_articulos BEFORE INSERT ON AUX_MV_CPTE WHEN NEW.TIPO = 'IN' "
                       "BEGIN SELECT RAISE(ABORT, 'linea rechazada'); END"));
    QString tc = QStringLiteral("FC");
    const auto r = GeneraAuxiliarComprobantes(tc, QStringLiteral("0009"), QStringLiteral("00000001"), QStringLiteral("A"),
                                              QStringLiteral("0"), 0);
    EXPECT_EQ(r.estado, ResultadoGeneracion::Incompleto);
    EXPECT_EQ(r.errores, 3);
    // each refused article line is shown to the operator; the other sections are written
    ASSERT_EQ(dlg->questions().size(), 3);
    EXPECT_TRUE(dlg->questions().first().prompt.contains(QStringLiteral("linea rechazada")));
    const auto f = filas();
    EXPECT_EQ(tipos(f), (QStringList{"", "M", "M", "OC", "OC"}));
}

} // namespace
} // namespace impresiontest

namespace impresiontest {
namespace {

// A voucher of one article line; answers its "IN" row and the lot summary ("" when none).
class LineaArticuloTest : public DatosImpresionTest {
protected:
    Fila imprimeLinea(const QString& tc, const QString& letra, const QString& condicionIva, double importe, double sinIva,
                      const QVariant& lotes = QVariant(), const QVariant& series = QVariant(), QString* resumen = nullptr) {
        const QString id = QStringLiteral("000900000091") + letra;
        sql(QStringLiteral("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {id});
        sql(QStringLiteral("DELETE FROM V_MV_CPTEINSUMOS WHERE IDCOMPROBANTE = ?"), {id});
        sql(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, IMPORTE, "
                           "MONEDA, CONDICIONIVA) VALUES (?, ?, 0, '0009', '00000091', ?, 10, '   1', ?)"),
            {tc, id, letra, condicionIva});
        sql(QStringLiteral("INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, "
                           "CANTIDAD, IMPORTE, TOTAL, IMPORTE_S_IVA, ALICIVA, NRO_LOTE, NRO_SERIE, UD_PR, IMPORTE_UD) "
                           "VALUES (?, ?, 0, 'ART-001', 'Tabla de pino', 1, ?, ?, ?, 21, ?, ?, 'P2', 1234.5)"),
            {tc, id, importe, importe, sinIva, lotes, series});
        const auto r = imprime(tc, id);
        EXPECT_TRUE(r.completo()) << r.mensaje.toStdString();
        Fila in;
        if (resumen) resumen->clear();
        for (const Fila& x : filas()) {
            if (texto(x, "TIPO") == QLatin1String("IN")) in = x;
            if (resumen && texto(x, "TIPO") == QLatin1String("ZZ")) *resumen = texto(x, "SECCION");
        }
        return in;
    }
};

TEST_F(LineaArticuloTest, IvaDeProformasYNotasDeCredito) {
    struct Caso {
        const char* tc;
        const char* letra;
        const char* condicion;
        bool robaIva;
        const char* precio;
    } casos[] = {
        {"NC", "B", "1", false, "121,00"}, // credit note B, net price: with VAT
        {"ND", "B", "1", false, "100,00"}, // debit notes are not grossed up
        {"FP", "X", "1", true, "121,00"}, // proforma of a registered customer, when asked
        {"FP", "X", "3", true, "100,00"}, // another VAT condition
        {"NCFP", "X", "1", false, "100,00"}, // not asked
    };
    for (const Caso& c : casos) {
        cfg(QStringLiteral("RobaIvaProforma"), c.robaIva ? QStringLiteral("SI") : QStringLiteral("NO"));
        const Fila in = imprimeLinea(QString::fromLatin1(c.tc), QString::fromLatin1(c.letra),
                                     QString::fromLatin1(c.condicion), 100, 100);
        EXPECT_EQ(CAMPO(in, "COLUMNA5"), c.precio) << c.tc << " " << c.condicion;
        EXPECT_EQ(CAMPO(in, "COLUMNA7"), "100,00") << c.tc;
    }
}

TEST_F(LineaArticuloTest, LotesContadosResumenYNotaDeCredito) {
    QString resumen;
    // lots with a quantity each: the counted ones print and make the summary
    Fila in =
        imprimeLinea(QStringLiteral("FC"), QStringLiteral("A"), QStringLiteral("1"), 100, 100,
                     QStringLiteral("|L1") + QChar(0xFF) + QStringLiteral("|L2|L3|"), QStringLiteral("|1|0|2|"), &resumen);
    EXPECT_EQ(CAMPO(in, "COLUMNA8"), QStringLiteral("L1 L3").leftJustified(50).toStdString());
    EXPECT_EQ(CAMPO(in, "COLUMNA9"), "102");
    EXPECT_EQ(resumen, QStringLiteral("L1 L3"));
    // a credit note sums up the stored lots run together
    in = imprimeLinea(QStringLiteral("NC"), QStringLiteral("A"), QStringLiteral("1"), 100, 100, QStringLiteral("|L1|L2|"),
                      QStringLiteral("|1|1|"), &resumen);
    EXPECT_EQ(CAMPO(in, "COLUMNA8"), QStringLiteral("L1 L2").leftJustified(50).toStdString());
    EXPECT_EQ(resumen, QStringLiteral("L1L2"));
    // a lone bar is no lot
    in = imprimeLinea(QStringLiteral("FC"), QStringLiteral("A"), QStringLiteral("1"), 100, 100, QStringLiteral("|"),
                      QVariant(), &resumen);
    EXPECT_EQ(CAMPO(in, "COLUMNA8"), QStringLiteral("|").leftJustified(50).toStdString());
    EXPECT_TRUE(resumen.isEmpty());
}

TEST_F(LineaArticuloTest, ColumnasDeMaderera) {
    data::configuracion().gMaderera = true;
    const Fila in = imprimeLinea(QStringLiteral("FC"), QStringLiteral("A"), QStringLiteral("1"), 100, 100);
    data::configuracion().gMaderera = false;
    EXPECT_EQ(CAMPO(in, "COLUMNA16"), "P2"); // the unit of price, a unit code
    EXPECT_EQ(CAMPO(in, "COLUMNA17"), "1234.5");
    EXPECT_EQ(CAMPO(in, "PIEDEPAGINA"), "<NULL>");
}

} // namespace
} // namespace impresiontest
