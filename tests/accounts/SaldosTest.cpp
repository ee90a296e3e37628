// The balances page on the test company: the filters against the known ledger (rows, amounts in
// the Argentine money form, totals), the rights check of every load path, marks, sorting, the
// picture view, the workbook the export writes and the grid's wheel while the page is selected.
#include "SaldosFixture.h"

#include "accounts/Saldos.h"
#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "platform/office/Desktop.h"
#include "platform/ado/sqlite/Translator.h"
#include "support/LocaleScope.h"
#include "support/OtroPuesto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QApplication>
#include <QHeaderView>
#include "ui/Dll_Display.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <QWheelEvent>
#include <qpa/qwindowsysteminterface.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace accountstest;
using accounts::ModeloSaldos;

namespace {

const QString kRechazo =
    QStringLiteral("Opcion no habilitada, debe tener autorizada la opcion Reportes de Ventas y/o Compras");

class SaldosTest : public SaldosFixture {
protected:
    // The rows as "code|debe|haber|saldo".
    QStringList filas(app::frmMain& w) {
        QStringList r;
        const ModeloSaldos* m = pagina(w).Modelo();
        for (int i = 0; i < m->rowCount(); ++i)
            r << QStringList{m->Texto(i, ModeloSaldos::Codigo), m->Texto(i, ModeloSaldos::Debe),
                             m->Texto(i, ModeloSaldos::Haber), m->Texto(i, ModeloSaldos::Saldo)}
                     .join(QLatin1Char('|'));
        return r;
    }
    QStringList totales(app::frmMain& w) {
        auto& p = pagina(w);
        return {p.lblCasosPositivos->text(), p.lblTotalPositivos->text(), p.lblCasosNegativos->text(),
                p.lblTotalNegativos->text(), p.lblTotalCasos->text(),     p.LabelTotalSld->text()};
    }
    // Selects the business unit by its code ("" for "Todas").
    void unidad(app::frmMain& w, const QString& codigo) {
        QComboBox* c = w.Saldos().cmbUnegocio;
        for (int i = 0; i < c->count(); ++i)
            if (accounts::UnidadDeItem(c->itemText(i)) == codigo) c->setCurrentIndex(i);
    }
};

struct CasoFiltro {
    const char* nombre;
    bool proveedores;
    const char* cuenta;
    const char* texto;
    const char* minimo;
    const char* unidad;
    QStringList filas;
    QStringList totales; // +cases, +sum, -cases, -sum, cases, total
};

TEST_F(SaldosTest, FiltersListExactlyTheirAccountsWithMoneyTextsAndTotals) {
    const QList<CasoFiltro> casos = {
        {"todas las unidades",
         false,
         "",
         "",
         "",
         "",
         {"1120100001|2.500,50|200,00|2.300,50", "1120100002|100,00|150,00|-50,00", "1120100003|300,00|300,00|0,00"},
         {"2", "$ 2.300,50", "1", "$ 50,00", "3", "$2.250,50"}},
        {"una cuenta",
         false,
         "1120100002",
         "",
         "",
         "",
         {"1120100002|100,00|150,00|-50,00"},
         {"0", "$ 0,00", "1", "$ 50,00", "1", "$-50,00"}},
        {"parte del nombre", false, "", "esquina", "", "", {"1120100002|100,00|150,00|-50,00"}, {}},
        {"minimo con coma se lee 1500", false, "", "", "1500,50", "", {"1120100001|2.500,50|200,00|2.300,50"}, {}},
        {"minimo 0.5 oculta los saldos cero",
         false,
         "",
         "",
         "0.5",
         "",
         {"1120100001|2.500,50|200,00|2.300,50", "1120100002|100,00|150,00|-50,00"},
         {}},
        {"minimo negativo no excluye",
         false,
         "",
         "",
         "-100",
         "",
         {"1120100001|2.500,50|200,00|2.300,50", "1120100002|100,00|150,00|-50,00", "1120100003|300,00|300,00|0,00"},
         {}},
        {"letras no filtran",
         false,
         "",
         "",
         "abc",
         "",
         {"1120100001|2.500,50|200,00|2.300,50", "1120100002|100,00|150,00|-50,00", "1120100003|300,00|300,00|0,00"},
         {}},
        {"una unidad de negocio",
         false,
         "",
         "",
         "",
         "2",
         {"1120100001|1.000,00|200,00|800,00"},
         {"1", "$ 800,00", "0", "$ 0,00", "1", "$800,00"}},
        {"proveedores",
         true,
         "",
         "",
         "",
         "",
         {"2110100001|0,00|5.000,00|-5.000,00", "2110100002|10,00|20,00|-10,00"},
         {"0", "$ 0,00", "2", "$ 5.010,00", "2", "$-5.010,00"}},
        {"proveedores de una unidad", true, "", "", "", "1", {"2110100001|0,00|5.000,00|-5.000,00"}, {}},
        {"comodines y comillas se buscan tal cual",
         false,
         "",
         "D'Angelo %_",
         "",
         "",
         {},
         {"0", "$ 0,00", "0", "$ 0,00", "0", "$0,00"}},
    };
    auto w = abre();
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    for (const CasoFiltro& c : casos) {
        SCOPED_TRACE(c.nombre);
        w->Saldos().OptClientes[c.proveedores ? 1 : 0]->setChecked(true);
        p.TxtFields[26]->setText(QString::fromUtf8(c.cuenta));
        p.TxtFields[25]->setText(QString::fromUtf8(c.texto));
        p.TxtFields[24]->setText(QString::fromUtf8(c.minimo));
        unidad(*w, QString::fromUtf8(c.unidad));
        p.CmdBuscaSaldos_Click();
        EXPECT_EQ(filas(*w), c.filas);
        if (!c.totales.isEmpty()) EXPECT_EQ(totales(*w), c.totales);
    }
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('|')).toStdString();
}

// On an Argentine desktop (decimal comma in the C library) the page shows the same balances and
// totals as under C, and they are the ledger's, not zeros.
TEST_F(SaldosTest, BalancesAndTotalsAreTheSameUnderAnArgentineDesktop) {
    auto w = abre();
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    auto carga = [&](const char* locale, QStringList& vistos) {
        testsupport::LocaleScope scope(locale);
        ASSERT_TRUE(scope.ok()) << scope.motivo().toStdString();
        p.TxtFields[24]->setText(QString());
        p.CmdBuscaSaldos_Click();
        vistos = filas(*w) + totales(*w);
    };
    QStringList enC, enArgentina;
    carga("C.UTF-8", enC);
    carga(testsupport::kLocaleArgentina, enArgentina);
    EXPECT_EQ(enArgentina, enC);
    EXPECT_EQ(enC, QStringList({"1120100001|2.500,50|200,00|2.300,50", "1120100002|100,00|150,00|-50,00",
                                "1120100003|300,00|300,00|0,00", "2", "$ 2.300,50", "1", "$ 50,00", "3", "$2.250,50"}));
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('|')).toStdString();
}

TEST_F(SaldosTest, StatementBindsEveryTypedValue) {
    accounts::FiltroSaldos f;
    f.Cuenta = QStringLiteral(" 00012' OR 1=1 --");
    f.Nombre = QStringLiteral("50%_");
    f.Minimo = QStringLiteral("1500,50");
    f.Unidad = QStringLiteral("1");
    const accounts::SentenciaSaldos s = accounts::ArmaSentenciaSaldos(f);
    EXPECT_FALSE(s.sql.contains(QStringLiteral("OR 1=1")));
    EXPECT_TRUE(s.sql.contains(QStringLiteral(" WHERE  TIPOVISTA = 'CL' AND  CUENTA = ? ")));
    EXPECT_TRUE(s.sql.contains(QStringLiteral("FROM VE_SALDOSCTA_UNEG WITH(NOLOCK) ) A ")));
    EXPECT_TRUE(s.sql.endsWith(QStringLiteral(" AND UNEGOCIO=? ORDER BY CUENTA")));
    EXPECT_EQ(s.valores, (QVariantList{QStringLiteral("00012' OR 1=1 --"), QStringLiteral("%50\\%\\_%"), qint64(1500),
                                       QStringLiteral("   1")}));
    EXPECT_EQ(accounts::UnidadDeItem(QStringLiteral("Todas")), QString());
    EXPECT_EQ(accounts::UnidadDeItem(QStringLiteral("2 - SUCURSAL") + QString(500, QLatin1Char(' ')) + QStringLiteral("2")),
              QStringLiteral("2"));
}

// The tables a statement reads, as the engine prepares it (through the views it names).
QStringList tablasLeidas(sqlite3* db, const QString& sql) {
    QStringList tablas;
    const auto anota = [](void* p, int accion, const char* tabla, const char*, const char*, const char*) {
        if (accion == SQLITE_READ && tabla) {
            auto* t = static_cast<QStringList*>(p);
            const QString n = QString::fromUtf8(tabla).toUpper();
            if (!t->contains(n)) *t << n;
        }
        return SQLITE_OK;
    };
    sqlite3_set_authorizer(db, anota, &tablas);
    const auto p = ado::sqlite::translate(sql);
    for (const ado::sqlite::Statement* s : ado::sqlite::statementsOf(*p)) {
        sqlite3_stmt* st = nullptr;
        const QByteArray u = s->sql.toUtf8();
        if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK)
            tablas << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    tablas.sort();
    return tablas;
}

// The balances are read from the sums the company file keeps by account and unit, never summed
// from the ledger's lines on a load: the page's load does not grow with the ledger.
TEST_F(SaldosTest, TheStatementReadsTheKeptBalancesNotTheLedger) {
    accounts::FiltroSaldos todas;
    accounts::FiltroSaldos unidad;
    unidad.Proveedores = true;
    unidad.Nombre = QStringLiteral("Sur");
    unidad.Minimo = QStringLiteral("5");
    unidad.Unidad = QStringLiteral("2");
    for (const accounts::FiltroSaldos& f : {todas, unidad}) {
        const QStringList t = tablasLeidas(dbs->company(), accounts::ArmaSentenciaSaldos(f).sql);
        SCOPED_TRACE(t.join(QLatin1Char(',')).toStdString());
        EXPECT_TRUE(t.contains(QStringLiteral("TA_SALDOS_CUENTAS")));
        EXPECT_FALSE(t.contains(QStringLiteral("MV_ASIENTOS")));
    }
}

// Another workstation posts and removes ledger lines while the page is open, just before the
// page's "&Ejecutar" reads: the page shows the balances as the ledger then stands, and the kept
// sums changed for those accounts alone.
TEST_F(SaldosTest, AnotherWorkstationsLedgerShowsAtTheNextEjecutar) {
    auto w = abre();
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    const auto guardados = [&] {
        QStringList r;
        auto rs = data::gBaseDatos().AbreRecordset(
            QStringLiteral("SELECT CUENTA, UNEGOCIO, LINEAS, DEBE, HABER FROM TA_SALDOS_CUENTAS ORDER BY CUENTA, UNEGOCIO"));
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList c;
            for (int i = 0; i < 5; ++i) c << rs->Fields().Item(i).Value().toString();
            r << c.join(QLatin1Char('|'));
        }
        return r;
    };
    const QStringList antes = guardados();
    testsupport::OtroPuesto otro(QStringLiteral("VE_SALDOSCTA_UNEG"), [&] {
        asiento(QStringLiteral("1120100002"), QStringLiteral("D"), 99.5, QStringLiteral("   1"));
        sqlite(QStringLiteral("DELETE FROM MV_ASIENTOS WHERE CUENTA = '1120100003'"));
    });
    p.CmdBuscaSaldos_Click();
    EXPECT_TRUE(otro.actuo());
    EXPECT_EQ(filas(*w), (QStringList{"1120100001|2.500,50|200,00|2.300,50", "1120100002|199,50|150,00|49,50"}));
    EXPECT_EQ(totales(*w), (QStringList{"2", "$ 2.350,00", "0", "$ 0,00", "2", "$2.350,00"}));
    QStringList cambiados;
    const QStringList despues = guardados();
    for (const QString& f : antes + despues)
        if (antes.contains(f) != despues.contains(f)) cambiados << f;
    EXPECT_EQ(cambiados, (QStringList{"1120100002|   1|2|1000000|1500000", "1120100003|   1|2|3000000|3000000",
                                      "1120100002|   1|3|1995000|1500000"}));
}

TEST_F(SaldosTest, EveryLoadPathChecksTheUsersRight) {
    // MGOMEZ may see sales reports only, JPEREZ neither.
    {
        auto w = abre(QStringLiteral("JPEREZ"), QStringLiteral("juan"));
        auto& p = pagina(*w);
        muestraSaldos(*w);
        EXPECT_EQ(mensajes(), QStringList{kRechazo});
        // A customers option restored from the saved window values, then the name field and the
        // mark buttons: refused each time, nothing listed.
        w->Saldos().OptClientes[0]->setChecked(true);
        dlg->clear();
        p.TxtFields[25]->setText(QStringLiteral("consorcio"));
        p.NombrePerdioFoco();
        p.CmdMarcarTodos_Click();
        p.CmdBuscaSaldos_Click();
        EXPECT_EQ(mensajes(), (QStringList{kRechazo, kRechazo, kRechazo}));
        EXPECT_EQ(p.Modelo()->rowCount(), 0);
        EXPECT_EQ(p.Cargas, 0);
    }
    dlg->clear();
    auto w = abre(QStringLiteral("MGOMEZ"), QStringLiteral("maria"));
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    // The confidential customer (1120100003) is not among a user's balances who is not an
    // administrator: the balances' view reads the accounts through their restricted view.
    EXPECT_EQ(codigos(*w), (QStringList{"1120100001", "1120100002"}));
    // Suppliers chosen without the purchases right.
    w->Saldos().OptClientes[1]->setChecked(true);
    p.CmdBuscaSaldos_Click();
    EXPECT_EQ(p.Modelo()->rowCount(), 0);
    EXPECT_EQ(mensajes(), QStringList{kRechazo});
}

TEST_F(SaldosTest, NameFieldLeavingLoadsAndPickListChoiceFillsTheName) {
    auto w = abre();
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    const int cargas = p.Cargas;
    p.TxtFields[25]->setText(QStringLiteral("   "));
    p.NombrePerdioFoco();
    EXPECT_EQ(p.Cargas, cargas);
    w->Saldos().lstClientes->addItem(QStringLiteral("SUPERMERCADO LA ESQUINA S.A.     -     1120100002"));
    w->Saldos().lstClientes->addItem(QStringLiteral("Sin guion"));
    w->Saldos().lstClientes->setCurrentRow(1);
    p.lstClientes_DblClick();
    EXPECT_EQ(p.TxtFields[25]->text(), QStringLiteral("   "));
    w->Saldos().lstClientes->setCurrentRow(0);
    p.lstClientes_DblClick();
    // The field keeps at most 15 characters; the part is found anywhere in the name.
    EXPECT_EQ(p.TxtFields[25]->text(), QStringLiteral("SUPERMERCADO LA"));
    // Switching to another window is no leaving of the field; tabbing out of it is.
    QFocusEvent otraVentana(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(p.TxtFields[25], &otraVentana);
    EXPECT_EQ(p.Cargas, cargas);
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(p.TxtFields[25], &tab);
    EXPECT_EQ(p.Cargas, cargas + 1);
    EXPECT_FALSE(w->Saldos().lstClientes->isVisible());
    EXPECT_EQ(codigos(*w), QStringList{QStringLiteral("1120100002")});
}

TEST_F(SaldosTest, MarksToggleByClickDoubleClickAndSpaceAndMoveWithSorting) {
    auto w = abre();
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    ModeloSaldos* m = p.Modelo();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->MarcaFila(0), QStringLiteral("q"));
    // A space before any account row is current changes nothing.
    p.MSFGSaldo_KeyPress(32);
    EXPECT_EQ(m->Marcadas(), 0);
    p.MSFGSaldo_Click(1, 0);
    EXPECT_EQ(m->MarcaFila(1), QStringLiteral("\u00FE"));
    EXPECT_EQ(m->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A click elsewhere leaves it; a double click on column 0 comes with its click: back as it was.
    p.MSFGSaldo_Click(1, 2);
    EXPECT_EQ(m->MarcaFila(1), QStringLiteral("\u00FE"));
    p.MSFGSaldo_Click(2, 0);
    p.MSFGSaldo_DblClick(2);
    EXPECT_EQ(m->MarcaFila(2), QStringLiteral("q"));
    p.MSFGSaldo->setCurrentIndex(m->index(2, 3));
    QKeyEvent espacio(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(p.MSFGSaldo, &espacio);
    EXPECT_EQ(m->MarcaFila(2), QStringLiteral("\u00FE"));

    // The first header click sorts ascending, the next descending, whichever the column; the
    // marks travel with their accounts.
    p.CabeceraSaldos_Click(ModeloSaldos::Saldo);
    EXPECT_EQ(codigos(*w), (QStringList{"1120100002", "1120100003", "1120100001"}));
    EXPECT_EQ(w->OrdenSaldos, QStringLiteral("1"));
    p.CabeceraSaldos_Click(ModeloSaldos::Codigo);
    EXPECT_EQ(codigos(*w), (QStringList{"1120100003", "1120100002", "1120100001"}));
    EXPECT_EQ(m->MarcaFila(0), QStringLiteral("\u00FE")); // 1120100003
    EXPECT_EQ(m->MarcaFila(1), QStringLiteral("\u00FE")); // 1120100002
    EXPECT_EQ(m->MarcaFila(2), QStringLiteral("q"));
    p.CabeceraSaldos_Click(ModeloSaldos::RazonSocial);
    EXPECT_EQ(m->Texto(0, ModeloSaldos::RazonSocial), QStringLiteral("CONSORCIO AV. RIVADAVIA 5400"));

    // A reload loses the marks and lists by code again.
    p.CmdBuscaSaldos_Click();
    EXPECT_EQ(m->Marcadas(), 0);
    EXPECT_EQ(codigos(*w), (QStringList{"1120100001", "1120100002", "1120100003"}));
}

TEST_F(SaldosTest, MarkAllReloadsASmallGridFirst) {
    auto w = abre();
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    // Three accounts: ticked as they stand, in their sorted order.
    p.CabeceraSaldos_Click(ModeloSaldos::Codigo); // ascending
    p.CabeceraSaldos_Click(ModeloSaldos::Codigo); // descending
    const int cargas = p.Cargas;
    p.CmdMarcarTodos_Click();
    EXPECT_EQ(p.Cargas, cargas);
    EXPECT_EQ(p.Modelo()->Marcadas(), 3);
    EXPECT_EQ(codigos(*w).first(), QStringLiteral("1120100003"));
    p.CmdDesmarcarTodos_Click();
    EXPECT_EQ(p.Modelo()->Marcadas(), 0);
    p.MarcarDesmarcar(QStringLiteral("x"));
    EXPECT_EQ(p.Modelo()->Marcadas(), 0);
    // Two accounts or fewer: the page loads again with its filters, then ticks.
    p.TxtFields[26]->setText(QStringLiteral("1120100002"));
    p.CmdBuscaSaldos_Click();
    p.CmdMarcarTodos_Click();
    EXPECT_EQ(p.Cargas, cargas + 2);
    EXPECT_EQ(codigos(*w), QStringList{QStringLiteral("1120100002")});
    EXPECT_EQ(p.Modelo()->Marcadas(), 1);
    EXPECT_EQ(p.lblTotalCasos->text(), QStringLiteral("1"));
}

TEST_F(SaldosTest, PictureViewStripesRowsAndPreparesTheFolderOnce) {
    auto w = abre();
    auto& p = pagina(*w);
    // Neither view chosen: the picture view.
    muestraSaldos(*w);
    ModeloSaldos* m = p.Modelo();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->Vista(), accounts::VistaSaldos::Iconos);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Imagen     "));
    EXPECT_EQ(m->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
    EXPECT_EQ(m->index(1, 5).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
    EXPECT_EQ(m->index(2, 9).data(Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
    EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(p.MSFGSaldo->verticalHeader()->defaultSectionSize(), 62);
    // The missing setting was written, and the folder made under the data folder.
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'RutaImagenes'")).toString(),
              QStringLiteral("Imagenes\\ImagenesWeb\\"));
    EXPECT_EQ(p.CarpetaImagenes, QStringLiteral("Imagenes/ImagenesWeb/") + data::gBaseDatos().gDBName);
    const QString carpeta = base::dataDir() + QStringLiteral("/Imagenes/ImagenesWeb/") + data::gBaseDatos().gDBName;
    EXPECT_TRUE(QFileInfo(carpeta).isDir());
    // A thumbnail of an account is its picture; the others fall to the kind's picture.
    QDir().mkpath(carpeta + QStringLiteral("/Clientes/thumbs1"));
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(carpeta + QStringLiteral("/Clientes/thumbs1/1120100002.bmp")));
    p.CmdBuscaSaldos_Click();
    EXPECT_EQ(QFileInfo(m->RutaImagen(1)).fileName(), QStringLiteral("1120100002.bmp"));
    EXPECT_EQ(m->RutaImagen(0), QString());
    EXPECT_TRUE(m->index(0, 0).data(Qt::DecorationRole).isValid());
    // The list view: its narrow check column and no stripes.
    p.OptLista->setChecked(true);
    p.OptLista_Click();
    EXPECT_EQ(m->Vista(), accounts::VistaSaldos::Lista);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QString());
    EXPECT_FALSE(m->index(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(p.MSFGSaldo->horizontalHeader()->sectionSize(0), 27);
}

TEST_F(SaldosTest, ExportWritesMarksLettersAndAmountsAsNumbers) {
    QStringList abiertos;
    office::SetDesktopOpener([&abiertos](const QUrl& u) {
        abiertos << u.toLocalFile();
        return true;
    });
    auto w = abre();
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    p.MSFGSaldo_Click(1, 0);
    p.CmdExportarExcel_Click();
    office::SetDesktopOpener(nullptr);
    ASSERT_EQ(abiertos.size(), 1);
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(AGENDA_SOURCE_DIR "/tests/office/read_xlsx.py"), abiertos.first()});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonArray filas = QJsonDocument::fromJson(py.readAllStandardOutput()).object().value("rows").toArray();
    ASSERT_EQ(filas.size(), 4);
    auto v = [&](int f, int c) { return filas.at(f).toArray().at(c).toObject().value("v"); };
    EXPECT_EQ(v(0, 1).toString(), QStringLiteral("CODIGO"));
    EXPECT_EQ(v(0, 5).toString(), QStringLiteral("SALDO"));
    EXPECT_EQ(v(1, 0).toString(), QStringLiteral("q"));
    EXPECT_EQ(v(2, 0).toString(), QStringLiteral("\u00FE"));
    EXPECT_EQ(v(3, 0).toString(), QStringLiteral("q"));
    EXPECT_DOUBLE_EQ(v(1, 5).toDouble(), 2300.5);
    EXPECT_DOUBLE_EQ(v(2, 5).toDouble(), -50);
    EXPECT_EQ(v(2, 2).toString(), QStringLiteral("SUPERMERCADO LA ESQUINA S.A."));
    EXPECT_EQ(ui::gCartel().Ventana(), nullptr);
}

TEST_F(SaldosTest, TotalsOfAnEmptyGridCountNothing) {
    accounts::ModeloSaldos m;
    const accounts::TotalesSaldos t = accounts::Totalizar(m);
    EXPECT_EQ(t.TotalCasos(), 0);
    EXPECT_EQ(accounts::FormatoTotal(-1234567.5), QStringLiteral("-1.234.567,50"));
    EXPECT_EQ(accounts::FormatoTotal(0), QStringLiteral("0,00"));
    bool hay = true;
    EXPECT_EQ(accounts::MinimoSaldo(QStringLiteral(""), &hay), 0);
    EXPECT_FALSE(hay);
    EXPECT_EQ(accounts::MinimoSaldo(QStringLiteral("-99.9"), &hay), -99);
    EXPECT_TRUE(hay);
}

} // namespace

namespace {

TEST_F(SaldosTest, AFailingLoadStepAsksTheOperatorAndAbortLeavesTheTotals) {
    auto w = abre();
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    ASSERT_EQ(p.lblTotalCasos->text(), QStringLiteral("3"));
    // A picture folder below a plain file cannot be made.
    QFile bloqueo(base::dataDir() + QStringLiteral("/bloqueo"));
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    sqlite(QStringLiteral(
        "INSERT OR REPLACE INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'RutaImagenes', 'bloqueo\\fotos\\')"));
    p.TxtFields[26]->setText(QStringLiteral("1120100002"));
    p.OptIconos->setChecked(true);
    dlg->queueAnswer(3); // Abort
    p.OptIconos_Click();
    ASSERT_EQ(dlg->questions().size(), 1u);
    EXPECT_TRUE(dlg->questions().front().title.contains(QStringLiteral("CargarPlanillas")));
    EXPECT_EQ(p.Modelo()->rowCount(), 0);
    EXPECT_EQ(p.lblTotalCasos->text(), QStringLiteral("3")); // not computed again
    EXPECT_EQ(ui::gCartel().Ventana(), nullptr);
    // Ignore goes on with the next step: the rows are shown without pictures.
    dlg->clear();
    dlg->queueAnswer(5);
    p.OptIconos_Click();
    EXPECT_EQ(codigos(*w), QStringList{QStringLiteral("1120100002")});
    EXPECT_EQ(p.lblTotalCasos->text(), QStringLiteral("1"));
}

// The first visit's load given up: the totals stay as the page started, zero amounts written with
// the decimal comma like every computed total.
TEST_F(SaldosTest, TotalsNeverComputedShowZeroWithTheDecimalComma) {
    auto w = abre();
    auto& p = pagina(*w);
    QFile bloqueo(base::dataDir() + QStringLiteral("/bloqueo"));
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    sqlite(QStringLiteral(
        "INSERT OR REPLACE INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'RutaImagenes', 'bloqueo\\fotos\\')"));
    p.OptIconos->setChecked(true);
    dlg->queueAnswer(3); // Abort
    muestraSaldos(*w);
    ASSERT_EQ(dlg->questions().size(), 1u);
    EXPECT_EQ(totales(*w), (QStringList{QStringLiteral("0"), QStringLiteral("$ 0,00"), QStringLiteral("0"),
                                        QStringLiteral("$ 0,00"), QStringLiteral("0"), QStringLiteral("$ 0,00")}));
}

} // namespace

namespace {

// "Excluir Saldos Menores a" takes an amount: letters typed into it are refused as they are typed.
TEST_F(SaldosTest, TheMinimumBalanceBoxRefusesLetters) {
    auto w = abre();
    QLineEdit* minimo = pagina(*w).TxtFields[24];
    ASSERT_NE(minimo, nullptr);
    minimo->setFocus();
    for (const QChar c : QStringLiteral("abc1500x,5")) {
        QKeyEvent k(QEvent::KeyPress, c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()), Qt::NoModifier,
                    QString(c));
        QApplication::sendEvent(minimo, &k);
    }
    EXPECT_EQ(minimo->text(), QStringLiteral("1500,5"));
}

} // namespace

namespace {

// While "Saldos" is the selected page, each wheel notification on the balances grid scrolls it one
// row, whatever the size of its delta: one notch down, a notification of two notches, one notch up
// leave rows 1, 2 and 1 at the top. Another page releases the grid (its own wheel scrolls several
// rows a notch); back on "Saldos" it scrolls a row a notch again, with nothing to tell.
TEST_F(SaldosTest, TheBalancesGridScrollsOneRowANotchWhileItsPageIsSelected) {
    for (int i = 0; i < 40; ++i) {
        const QString codigo = QStringLiteral("11201002%1").arg(i, 2, 10, QLatin1Char('0'));
        sqlite(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DV, DESCRIPCION, TITULO, TIPOVISTA) VALUES (?, 0, ?, 0, "
                              "'CL')"),
               {codigo, QStringLiteral("Cliente %1").arg(i)});
        sqlite(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO) VALUES (?)"), {codigo});
        asiento(codigo, QStringLiteral("D"), 100 + i, QStringLiteral("   1"));
    }
    auto w = abre();
    w->resize(1000, 600);
    w->show();
    auto& p = pagina(*w);
    p.OptLista->setChecked(true);
    muestraSaldos(*w);
    QApplication::processEvents();
    ASSERT_EQ(p.Modelo()->rowCount(), 43);
    QTableView* grilla = p.MSFGSaldo;
    ASSERT_EQ(grilla->rowAt(0), 0);
    ASSERT_GT(grilla->verticalScrollBar()->maximum(), 9) << "the grid shows every account at once";
    // A wheel turned over the grid, as the window system hands it to the window.
    const auto rueda = [&](int delta) {
        const QPoint enVentana = grilla->viewport()->mapTo(w.get(), QPoint(30, 30));
        QWindowSystemInterface::handleWheelEvent(w->windowHandle(), QPointF(enVentana), QPointF(w->mapToGlobal(enVentana)),
                                                 QPoint(), QPoint(0, delta));
        QApplication::processEvents();
    };
    rueda(-120);
    EXPECT_EQ(grilla->rowAt(0), 1);
    rueda(-240);
    EXPECT_EQ(grilla->rowAt(0), 2);
    rueda(120);
    EXPECT_EQ(grilla->rowAt(0), 1);

    // Another page: the grid's own wheel, several rows a notch.
    w->Pestanas()->setCurrentIndex(app::pagina::Contactos);
    QApplication::processEvents();
    QWheelEvent notch(QPointF(30, 30), grilla->viewport()->mapToGlobal(QPointF(30, 30)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grilla->viewport(), &notch);
    EXPECT_GT(grilla->verticalScrollBar()->value(), 2);

    grilla->verticalScrollBar()->setValue(0);
    muestraSaldos(*w);
    QApplication::processEvents();
    const int arriba = grilla->rowAt(0);
    rueda(-240);
    EXPECT_EQ(grilla->rowAt(0), arriba + 1);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
}

} // namespace
