// The look-up definitions file and the column widths file.
#include "LookupsFixture.h"
#include "base/Paths.h"
#include "data/Configuracion.h"
#include "lookups/ModGlobalConsultas.h"
#include "platform/inhouse/ConsultaCodigos.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace lookupstest {
namespace {

// Checks the look-up definitions file byte by byte and then through the functions that read it,
// and does likewise for the column widths file. campo pads a text to its field width, so records
// built with it can be compared with the raw bytes from leeArchivo. A test either lets
// InicializaConsultas create the definitions file or puts one in place with escribeArchivo first.
// In both cases InicializaConsultas runs before definitions are read or appended, because it
// settles the path in ArchivoConsultas.
QByteArray campo(const QByteArray& texto, int largo, char relleno = ' ') {
    QByteArray b = texto;
    b.append(QByteArray(largo - b.size(), relleno));
    return b;
}

// A file that can't be opened reads as empty, so a missing file shows up as a failed size or
// content check.
QByteArray leeArchivo(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it. A failed open leaves just this helper and the test
// goes on. The bytes are flushed when f goes out of scope, before the caller reads the file.
void escribeArchivo(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

class ConsultasTest : public LookupsFixture {
protected:
    QString ruta() const { return QDir(datos.path()).filePath("consultas.qzt"); }
};

TEST_F(ConsultasTest, StartUpWritesTheElevenDefaultRecordsOnce) {
    ModGlobal::InicializaConsultas();
    EXPECT_EQ(inhouse::gConsultaCodigos().ArchivoConsultas, ruta());
    const QByteArray b = leeArchivo(ruta());
    // A record is 100 bytes of name, 100 of table, 500 of columns, 500 of condition and 2 of line
    // end: 1202. The size is asserted first so that the slices below are whole records.
    ASSERT_EQ(b.size(), 11 * 1202);
    const QList<QList<QByteArray>> esperado = {
        {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
        {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
        {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
        {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
        {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
        {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
        {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"},
        {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
        {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
    };
    // Record i starts at i * 1202: the third at 2404, the last at 12020, ending at 13222.
    for (int i = 0; i < esperado.size(); ++i) {
        const QByteArray registro =
            campo(esperado[i][0], 100) + campo(esperado[i][1], 100) + campo(esperado[i][2], 500) + campo("", 500) + "\r\n";
        EXPECT_EQ(b.mid(i * 1202, 1202), registro) << "registro " << i + 1;
    }
    // A second start finds the file and adds nothing.
    ModGlobal::InicializaConsultas();
    EXPECT_EQ(leeArchivo(ruta()).size(), 11 * 1202);
}

// The first name is split after \xD1 because the E that follows is a hex digit and would be read
// as part of the escape.
TEST_F(ConsultasTest, FileWrittenByTheSuiteReadsBack) {
    // Fields filled with Chr(0) and Chr(255), a lower-case table name, a Latin letter in the name,
    // and a trailing partial record.
    const QByteArray r1 = campo("CA\xD1"
                                "ERIAS",
                                100, '\0') +
                          campo("vt_clientes", 100, '\xFF') + campo("|RAZON_SOCIAL|CODIGO|", 500, '\0') +
                          campo("Dada_De_Baja = 0", 500, '\0') + "\r\n";
    const QByteArray r2 =
        campo("CLIENTES2", 100) + campo("VT_CLIENTES", 100) + campo("|CODIGO|", 500) + campo("", 500) + "\r\n";
    const QByteArray r3 =
        campo("UNA", 100) + campo("MA_CUENTAS", 100) + campo("|DESCRIPCION|", 500) + campo("", 500) + "\r\n";
    // The upper-case file name must be picked up as it stands, not replaced by the default
    // lower-case one. The file holds 3 * 1202 + 500 = 4106 bytes, and the 500 spare ones still
    // count as a fourth definition when read.
    escribeArchivo(QDir(datos.path()).filePath("CONSULTAS.QZT"), r1 + r2 + r3 + QByteArray(500, 'x'));
    ModGlobal::InicializaConsultas();
    EXPECT_EQ(QFileInfo(inhouse::gConsultaCodigos().ArchivoConsultas).fileName(), QStringLiteral("CONSULTAS.QZT"));

    const auto defs = ModGlobal::LeeDefinicionesConsulta();
    ASSERT_EQ(defs.size(), 4);
    EXPECT_EQ(ModGlobal::DefinicionConsulta::Limpio(defs[0].NombreConsulta), QStringLiteral("CAÑERIAS"));
    EXPECT_EQ(ModGlobal::DefinicionConsulta::Limpio(defs[0].Condicion), QStringLiteral("Dada_De_Baja = 0"));

    QString campos, busqueda;
    // Both r1 and r2 match, since the table name is compared without regard to case; r2 would have
    // given CODIGO alone. The search column is the first of the list.
    ModGlobal::ObtieneCamposConsulta("VT_CLIENTES", campos, busqueda, 4); // the first record wins
    EXPECT_EQ(campos, QStringLiteral("RAZON_SOCIAL,CODIGO"));
    EXPECT_EQ(busqueda, QStringLiteral("RAZON_SOCIAL"));
    campos.clear();
    ModGlobal::ObtieneCamposConsulta("ma_cuentas", campos, busqueda, 4); // one column: searched on it
    EXPECT_EQ(campos, QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(busqueda, QStringLiteral("DESCRIPCION"));
    campos.clear();
    // A table with no record gives all columns and no search column. busqueda still holds
    // DESCRIPCION here, so the call has to empty it.
    ModGlobal::ObtieneCamposConsulta("V_TA_NADA", campos, busqueda, 4);
    EXPECT_EQ(campos, QStringLiteral("*"));
    EXPECT_EQ(busqueda, QString());

    // The next record goes over the partial one.
    ModGlobal::AgregaDefinicionConsulta({QStringLiteral("CAÑOS"), "V_TA_NUEVA", "|A|B|", ""});
    // Writing over the partial record takes the file from 4106 to 4808 bytes; a plain append would
    // give 5308 and put the new record off the 1202 grid.
    const QByteArray b = leeArchivo(inhouse::gConsultaCodigos().ArchivoConsultas);
    EXPECT_EQ(b.size(), 4 * 1202);
    EXPECT_EQ(b.left(3 * 1202), r1 + r2 + r3);
    // One byte per letter in the Windows Latin code page, as the suite writes it.
    EXPECT_EQ(b.mid(3 * 1202, 100), campo("CA\xD1OS", 100));
    EXPECT_EQ(b.mid(3 * 1202 + 1200, 2), QByteArray("\r\n"));
}

TEST_F(ConsultasTest, ArticlesColumnsCarryTheTablePrefix) {
    ModGlobal::InicializaConsultas();
    QString campos, busqueda;
    ModGlobal::ObtieneCamposConsulta("V_MA_ARTICULOS", campos, busqueda, 4);
    EXPECT_EQ(campos, QStringLiteral("V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO"));
    EXPECT_EQ(busqueda, QStringLiteral("V_MA_ARTICULOS.DESCRIPCION"));
    campos.clear();
    // This table has no record yet and borrows the columns of V_MA_ARTICULOS, prefixed with the
    // name asked for, then gains the three stock columns without a prefix.
    ModGlobal::ObtieneCamposConsulta("STK_MA_ARTICULOS", campos, busqueda, 4);
    EXPECT_EQ(campos, QStringLiteral("STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,Deposito,Stock,PuntoPedido"));
    EXPECT_EQ(busqueda, QStringLiteral("STK_MA_ARTICULOS.DESCRIPCION"));
    // A record of its own, later in the file, is not reached: the articles' record comes first.
    ModGlobal::AgregaDefinicionConsulta({"STK", "STK_MA_ARTICULOS", "|IDARTICULO|", ""});
    campos.clear();
    configura("MostrarStockenConsultas", "NO");
    data::CargaConfiguracion();
    // With the setting at NO, Stock and PuntoPedido go but Deposito stays. Had the appended record
    // been used, DESCRIPCION would be missing.
    ModGlobal::ObtieneCamposConsulta("STK_MA_ARTICULOS", campos, busqueda, 4);
    EXPECT_EQ(campos, QStringLiteral("STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,Deposito"));
}

TEST_F(ConsultasTest, TroopDefinitionsAndWidthsLines) {
    ModGlobal::InicializaConsultas();
    ModGlobal::GrabaAnchosConsulta("UNO", "1|");
    ModGlobal::GrabaAnchosConsulta("DOS", "2|");
    ModGlobal::GrabaAnchosConsulta("TRES", "3|");
    // Matches UNO in spite of the case: the old line goes and the new one is added at the end,
    // with the name as typed now.
    ModGlobal::GrabaAnchosConsulta("uno", "1.5|");
    const QString anchos = QDir(datos.path()).filePath("CONSULTASLEN.QZT");
    EXPECT_EQ(leeArchivo(anchos), QByteArray("\"DOS\",\"2|\"\r\n\"TRES\",\"3|\"\r\n\"uno\",\"1.5|\"\r\n"));

    ModGlobal::GeneraConsultaTropa("v_mv_tropa");
    ModGlobal::GeneraConsultaTropa("v_mv_tropa");
    ModGlobal::GeneraConsultaTropa("OTRA_TABLA");
    const auto defs = ModGlobal::LeeDefinicionesConsulta();
    // Three calls leave two more definitions (11 + 2) and one more widths line (3 + 1), so
    // repeating a table doesn't pile up widths. The last entry of both files names v_mv_tropa, not
    // OTRA_TABLA.
    ASSERT_EQ(defs.size(), 13);
    EXPECT_EQ(ModGlobal::DefinicionConsulta::Limpio(defs[11].NombreConsulta), QStringLiteral("TROPA"));
    EXPECT_EQ(ModGlobal::DefinicionConsulta::Limpio(defs[12].Tabla), QStringLiteral("v_mv_tropa"));
    const auto lineas = ModGlobal::LeeAnchosConsulta();
    ASSERT_EQ(lineas.size(), 4);
    EXPECT_EQ(lineas.last().first, QStringLiteral("v_mv_tropa"));
    EXPECT_EQ(lineas.last().second, QStringLiteral("1529.188|1575.081|1139.384|1304.258|3058.377|2908.234|1933.724|"));
    // The auxiliary file must not be left behind once the widths are rewritten.
    EXPECT_FALSE(QFile::exists(QDir(datos.path()).filePath("CONSULTASLEN.AUX")));
}

} // namespace
} // namespace lookupstest
