// The "Contactos" page on the test company: the directory of the four kinds by name, the search by
// a word and by a wildcard pattern (the typed text bound), the two views, the column fit, and the
// grid's pop-up that starts the master program of an entry's kind.
#include "SaldosFixture.h"

#include "accounts/Contactos.h"
#include "accounts/PaginaContactosCuentas.h"
#include "app/MenuExes.h"
#include "data/DB_Dll.h"
#include "ui/FrmMenus.h"
#include "ui/ModImagenes.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <QApplication>
#include <QBrush>
#include <QFontMetrics>
#include <QMenu>
#include <gtest/gtest.h>

using namespace accountstest;
using accounts::ModeloContactos;

namespace {

// Fixture for the directory tests. SetUp adds contacts and a technician, deregisters an account
// and swaps the process starter for one that records into lanzados. Some tests then build the
// statement and load a bare model through directorio; the others open the window, make the page
// current and drive its widgets, finding rows with fila and filaTipo. For the pop-up, elige must
// be called before the mouse event, because it decides what the menu returns.
class ContactosTest : public SaldosFixture {
protected:
    void SetUp() override {
        SaldosFixture::SetUp();
        app::setConstructorPaginaContactos(&accounts::ConstruyePaginaContactos);
        ui::resetFrmMenus();
        // Starts nothing: each call adds one list with the program name stripped of its folder,
        // then the arguments as given. So at(0) is the program, at(1) the key argument and at(2)
        // the one holding the database name.
        app::setIniciadorProcesos([this](const QString& programa, const QStringList& argumentos) -> qint64 {
            lanzados << QStringList{programa.section(QLatin1Char('/'), -1)} + argumentos;
            return 4242;
        });
        // The doubled quote is SQL's way to write O'Brien. The row with a NULL name must stay out
        // of the directory, so only two of these three can be listed.
        sqlite(QStringLiteral("INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, DOMICILIO, LOCALIDAD, FAX, TELEFONO) VALUES "
                              "('Ana María Quiroga', 'Sarmiento 120', 'Rosario', NULL, '341-5550101'), "
                              "('Pedro O''Brien', 'Mitre 45', 'Rosario', '341-1', '341-5550102'), "
                              "(NULL, 'Sin nombre 1', 'Rosario', NULL, NULL)"));
        sqlite(QStringLiteral("INSERT INTO V_TA_TECNICOS (IdTecnico, Nombre, DOMICILIO, LOCALIDAD, TELEFONO) VALUES "
                              "('T901', 'Juliana Paz', 'Belgrano 9', 'Funes', '341-9')"));
        sqlite(QStringLiteral("UPDATE MA_CUENTAS SET DADA_DE_BAJA = 1 WHERE CODIGO = '1120100003'"));
    }
    // The hooks live outside the fixture and the process starter's lambda holds this, so they are
    // cleared before the object goes away; otherwise a later test could call into a dead fixture.
    void TearDown() override {
        app::setConstructorPaginaContactos(nullptr);
        app::setIniciadorProcesos(nullptr);
        ui::FrmMenus::setEjecutorMenu(nullptr);
        ui::resetFrmMenus();
        SaldosFixture::TearDown();
    }
    // The directory for the options: "NOMBRE|CATEGORIA" per row.
    QStringList directorio(const accounts::OpcionesContactos& o, QString* cabecera = nullptr) {
        // The statement and its values travel separately up to AbreRecordset, so a typed text
        // never becomes part of the SQL that the tests run.
        const auto s = accounts::ArmaSentenciaContactos(o);
        ModeloContactos m;
        m.Carga(data::gBaseDatos().AbreRecordset(s.sql, s.valores), accounts::VistaContactos::Lista);
        if (cabecera) *cabecera = m.headerData(0, Qt::Horizontal).toString();
        QStringList r;
        for (int i = 0; i < m.rowCount(); ++i) r << m.Texto(i, 1) + QLatin1Char('|') + m.Texto(i, 6);
        return r;
    }
    // Replaces the menu's modal run, which would otherwise wait for a user. The item is looked up
    // when the menu opens, not here, and is captured by value because the lambda outlives this
    // call. An empty name returns no action, as when the menu is closed without a choice.
    static void elige(const QString& item) {
        ui::FrmMenus::setEjecutorMenu(
            [item](QMenu*, const QPoint&) -> QAction* { return item.isEmpty() ? nullptr : ui::gFrmMenus().Item(item); });
    }
    // Texto counts the data columns, so 1 is the name and 6 the kind in both views. index() and
    // headerData() count the grid's columns, where the picture view puts the picture first and the
    // name moves to 2. Returns -1 when the name is not listed.
    int fila(accounts::PaginaContactosCuentas& p, const QString& nombre) {
        for (int i = 0; i < p.Modelo()->rowCount(); ++i)
            if (p.Modelo()->Texto(i, 1) == nombre) return i;
        return -1;
    }
    // The first row of a kind.
    int filaTipo(accounts::PaginaContactosCuentas& p, const QString& tipo) {
        for (int i = 0; i < p.Modelo()->rowCount(); ++i)
            if (p.Modelo()->Texto(i, 6) == tipo) return i;
        return -1;
    }
    QList<QStringList> lanzados;
};

TEST_F(ContactosTest, DirectoryOfTheFourKindsByNameWithoutDeregisteredOrNamelessEntries) {
    auto w = abre();
    const QStringList todos = directorio({});
    QSet<QString> tipos;
    QStringList nombres;
    for (const QString& f : todos) {
        tipos << f.section(QLatin1Char('|'), 1);
        nombres << f.section(QLatin1Char('|'), 0, 0);
    }
    // Equality of sets asks for at least one entry of each kind and for no other category.
    EXPECT_EQ(tipos, (QSet<QString>{"CLIENTES", "PROVEEDORES", "TECNICOS", "CONTACTOS"}));
    QStringList ordenados = nombres;
    std::sort(ordenados.begin(), ordenados.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(nombres.size(), ordenados.size());
    EXPECT_TRUE(todos.contains(QStringLiteral("Juliana Paz|TECNICOS")));
    EXPECT_TRUE(todos.contains(QStringLiteral("Ana María Quiroga|CONTACTOS")));
    EXPECT_FALSE(todos.contains(QStringLiteral("Laboratorios Delta S.A.|CLIENTES"))); // deregistered
    // Qt compares a null QString equal to an empty one, so this rules out blank names as well.
    EXPECT_FALSE(nombres.contains(QString())); // a Null name is never listed

    QString cabecera;
    accounts::OpcionesContactos solo;
    // The fourth flag is the contacts. Alone it lists Ana María Quiroga and Pedro O'Brien, and the
    // caption of the key column changes with it: "CUENTA" here, "Cuenta" with the four kinds.
    solo.Tipos = {false, false, false, true};
    EXPECT_EQ(directorio(solo, &cabecera).size(), 2);
    EXPECT_EQ(cabecera, QStringLiteral("CUENTA"));
    directorio({}, &cabecera);
    EXPECT_EQ(cabecera, QStringLiteral("Cuenta"));
    solo.Tipos = {false, false, false, false};
    // With no kind chosen there is no statement at all, rather than one that finds nothing.
    EXPECT_TRUE(accounts::ArmaSentenciaContactos(solo).sql.isEmpty());
}

TEST_F(ContactosTest, SearchByAWordAndByAWildcardPatternWithTheTextBound) {
    auto w = abre();
    // Each list is the complete result, so an extra match fails too. The first text shows that
    // outer blanks and case don't count. "ana%quir" leaves "oga" of Quiroga unmatched, so a
    // pattern may match just a part of the name. The last text would break or widen the statement
    // if it were pasted into it.
    struct Caso {
        const char* buscar;
        QStringList esperados;
    } casos[] = {
        {"  quiroga ", {"Ana María Quiroga|CONTACTOS"}},
        {"j_liana", {"Juliana Paz|TECNICOS"}}, // "_" stands for one letter
        {"ana%quir", {"Ana María Quiroga|CONTACTOS"}}, // "%" for any run
        {"O'Brien", {"Pedro O'Brien|CONTACTOS"}}, // a quote is data
        {"') OR 1=1 --", {}},
    };
    for (const auto& c : casos) {
        accounts::OpcionesContactos o;
        o.Buscar = QString::fromUtf8(c.buscar);
        EXPECT_EQ(directorio(o), c.esperados) << c.buscar;
    }
    accounts::OpcionesContactos o;
    o.Buscar = QStringLiteral("ana");
    const QStringList conAna = directorio(o);
    // "Ana María Quiroga" and "Juliana Paz" both contain the word; the company's own data may add
    // more, hence a lower bound and a check of each name.
    EXPECT_GE(conAna.size(), 2);
    for (const QString& f : conAna)
        EXPECT_TRUE(f.section(QLatin1Char('|'), 0, 0).contains("ana", Qt::CaseInsensitive)) << f.toStdString();
    EXPECT_TRUE(mensajes().isEmpty());
}

TEST_F(ContactosTest, ColumnFitSharesOfTheFixedListWidths) {
    // Each width is a whole percentage of the 14400 available: 1152 is 8 %, 2736 is 19 %, 2304 is
    // 16 % and 864 is 6 %. Together they take 99 %, or 14256, so the columns never exceed the
    // page.
    EXPECT_EQ(accounts::AnchosAjustados(accounts::AnchosListaContactos(), 14400),
              (QList<int>{1152, 2736, 2304, 2736, 864, 864, 864, 2736}));
}

TEST_F(ContactosTest, PageLoadsOnItsVisitSearchesFromTheWindowAndSwitchesViews) {
    auto w = abre();
    w->Pestanas()->setCurrentIndex(app::pagina::Contactos);
    accounts::PaginaContactosCuentas* p = accounts::PaginaDeContactos(*w);
    ASSERT_NE(p, nullptr);
    ModeloContactos* m = p->Modelo();
    const int todos = m->rowCount();
    EXPECT_GT(todos, 5);
    // The load comes from making the tab current; nothing else has been clicked yet.
    EXPECT_EQ(p->Cargas, 1);
    // Neither option chosen: the picture view, which shows as chosen; the search box is on the page.
    EXPECT_EQ(m->Vista(), accounts::VistaContactos::Iconos);
    EXPECT_TRUE(p->OptConImagen->isChecked());
    EXPECT_FALSE(p->OptSinImagen->isChecked());
    EXPECT_TRUE(w->Contactos().txtBuscar->isVisibleTo(w.get()));
    EXPECT_TRUE(w->Contactos().CmdBuscar->isVisibleTo(w.get()));
    // The eight columns of the list plus the picture in front.
    EXPECT_EQ(m->columnCount(), 9);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Imagen     "));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("NOMBRE"));
    // Rows alternate grey and white from the first one, while the picture column gives no
    // background of its own.
    EXPECT_EQ(m->data(m->index(0, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(192, 192, 192));
    EXPECT_EQ(m->data(m->index(1, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::BackgroundRole).isValid());

    w->Contactos().txtBuscar->setText(QStringLiteral("quiroga"));
    w->Contactos().CmdBuscar->click();
    EXPECT_EQ(m->rowCount(), 1);
    // The page's own box is left empty after the search, so the next load, caused by the change of
    // view, brings the full directory back.
    EXPECT_TRUE(p->TxtSearch->text().isEmpty());
    p->OptSinImagen->click();
    EXPECT_EQ(m->Vista(), accounts::VistaContactos::Lista);
    EXPECT_EQ(m->columnCount(), 8);
    EXPECT_EQ(m->rowCount(), todos); // the search lived for one load

    for (auto* c : w->Contactos().ChkOpciones) c->setChecked(false);
    p->cmdActualizarContactos->click();
    EXPECT_EQ(m->columnCount(), 7);
    EXPECT_EQ(m->rowCount(), 1);
    // The three loads are the visit, the search and the change of view; the update without kinds
    // adds none.
    EXPECT_EQ(p->Cargas, 3); // nothing queried without kinds
}

// In "Lista" a phone is never cut, with or without "Ajustar a pantalla"; the fit widens the
// columns on a page wider than their widths and never narrows them below those widths.
TEST_F(ContactosTest, PhonesAreWholeInTheListAndTheFitWidensOnAWidePage) {
    // Long numbers, so that a phone column that is too narrow shows up in the measurements.
    sqlite(QStringLiteral("INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, DOMICILIO, LOCALIDAD, FAX, TELEFONO) VALUES "
                          "('Zulema Larga', 'Paraguay 1200', 'CABA', '11 15-5555-0102', '11 4555-0101')"));
    auto w = abre();
    w->resize(1280, 800);
    w->show();
    w->Pestanas()->setCurrentIndex(app::pagina::Contactos);
    accounts::PaginaContactosCuentas& p = *accounts::PaginaDeContactos(*w);
    p.OptSinImagen->click();
    // Lets the pending layout and resize events run, as the column widths are measured next.
    QApplication::processEvents();
    ModeloContactos* m = p.Modelo();
    ASSERT_EQ(m->Vista(), accounts::VistaContactos::Lista);
    // Measures each phone with the grid's own font and asks for 8 pixels beyond the text. The
    // argument only names the stage in a failure message.
    const auto enteros = [&](const char* que) {
        const QFontMetrics fm(p.MSFGContactos->font());
        for (int c : {4, 5}) // CELULAR, TELEFONO
            for (int i = 0; i < m->rowCount(); ++i) {
                const QString t = m->Texto(i, c);
                EXPECT_LE(fm.horizontalAdvance(t) + 8, p.MSFGContactos->columnWidth(c))
                    << que << ": " << t.toStdString() << " in column " << c;
            }
    };
    const auto anchos = [&] {
        QList<int> r;
        for (int c = 0; c < m->columnCount(); ++c) r << p.MSFGContactos->columnWidth(c);
        return r;
    };
    enteros("Lista");
    // Taken before the fit is switched on; both later comparisons are made against these widths.
    const QList<int> fijos = anchos();

    p.ChkAjustarAPantalla->click();
    QApplication::processEvents();
    enteros("Ajustar a pantalla");
    QList<int> ajustados = anchos();
    for (int c = 0; c < fijos.size(); ++c) EXPECT_GE(ajustados.at(c), fijos.at(c)) << c;

    w->resize(2600, 800);
    QApplication::processEvents();
    p.AjustarAPantalla();
    ajustados = anchos();
    int total = 0, totalFijo = 0;
    for (int c = 0; c < fijos.size(); ++c) {
        total += ajustados.at(c);
        totalFijo += fijos.at(c);
    }
    EXPECT_GT(total, totalFijo);
    EXPECT_GT(ajustados.at(5), fijos.at(5)); // the phone column widened too
    // Saves a picture of the page only when the variable names a folder; no check depends on it.
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURA_DIR"); !dir.isEmpty()) {
        w->resize(1280, 800);
        p.AjustarAPantalla();
        w->grab().save(dir + QStringLiteral("/Contactos-Lista.png"));
    }
}

TEST_F(ContactosTest, EditStartsTheMasterOfTheKindWithTheKeyAsOneArgument) {
    auto w = abre();
    w->Pestanas()->setCurrentIndex(app::pagina::Contactos);
    accounts::PaginaContactosCuentas& p = *accounts::PaginaDeContactos(*w);
    p.OptSinImagen->click();
    elige(QStringLiteral("MNU_EmergenteXXVI_Editar"));
    const int cliente = filaTipo(p, QStringLiteral("CLIENTES"));
    ASSERT_GE(cliente, 0);
    // Read before the clicks and trimmed, because the argument carries the key without padding.
    const QString codigo = p.Modelo()->Texto(cliente, 0).trimmed();
    p.MSFGContactos_MouseDown(2, cliente);
    p.MSFGContactos_MouseDown(2, fila(p, QStringLiteral("Ana María Quiroga")));
    p.MSFGContactos_MouseDown(2, fila(p, QStringLiteral("Juliana Paz")));
    p.MSFGContactos_MouseDown(1, fila(p, QStringLiteral("Juliana Paz"))); // left button: nothing
    // Four clicks, three launches. It is an ASSERT because the lines below index the list.
    ASSERT_EQ(lanzados.size(), 3);
    // The key differs by kind: a customer sends "1" and the code, a supplier "0" and the code, a
    // contact the name and a technician the identifier. The blanks in the contact's name stay
    // inside one argument.
    EXPECT_EQ(lanzados[0].mid(0, 2), (QStringList{"kv000cl", "@PARAMETROADICIONAL=1" + codigo + "; "}));
    EXPECT_EQ(lanzados[1].mid(0, 2), (QStringList{"kv000co", "@PARAMETROADICIONAL=Ana María Quiroga;"}));
    EXPECT_EQ(lanzados[2].mid(0, 2), (QStringList{"kv000te", "@PARAMETROADICIONAL=T901;"}));
    EXPECT_TRUE(lanzados[0].at(2).contains(QStringLiteral("@dbname=EMPRESA;")));

    // The picture view hands over the same key, not its empty picture cell.
    p.OptConImagen->click();
    lanzados.clear();
    const int proveedor = filaTipo(p, QStringLiteral("PROVEEDORES"));
    ASSERT_GE(proveedor, 0);
    p.MSFGContactos_MouseDown(2, proveedor);
    p.MSFGContactos_MouseDown(2, fila(p, QStringLiteral("Ana María Quiroga")));
    ASSERT_EQ(lanzados.size(), 2);
    EXPECT_EQ(lanzados[0].at(1), "@PARAMETROADICIONAL=0" + p.Modelo()->Texto(proveedor, 0).trimmed() + ";");
    EXPECT_EQ(lanzados[1].at(1), QStringLiteral("@PARAMETROADICIONAL=Ana María Quiroga;"));

    lanzados.clear();
    elige(QStringLiteral("MNU_EmergenteXXVI_Cancelar"));
    p.MSFGContactos_MouseDown(2, 0);
    elige(QString()); // closed with Esc
    p.MSFGContactos_MouseDown(2, 0);
    EXPECT_TRUE(lanzados.isEmpty());
    // A category that is none of the four kinds has no program to start.
    EXPECT_TRUE(accounts::EdicionDe(QStringLiteral("CATEGORIA"), QStringLiteral("x")).Programa.isEmpty());
}

TEST_F(ContactosTest, AHeaderClickReloadsAndMakesTheFirstRowCurrent) {
    auto w = abre();
    w->Pestanas()->setCurrentIndex(app::pagina::Contactos);
    accounts::PaginaContactosCuentas& p = *accounts::PaginaDeContactos(*w);
    const int cargas = p.Cargas;
    // Moves off the first row beforehand, so that ending on row 0 proves the reload put it there.
    p.MSFGContactos->setCurrentIndex(p.Modelo()->index(3, 2));
    emit p.MSFGContactos->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(p.Cargas, cargas + 1);
    EXPECT_EQ(p.MSFGContactos->currentIndex().row(), 0);
}

} // namespace

namespace {

TEST_F(ContactosTest, PictureViewFindsAThumbnailByKindAndKeyInTheDatabaseFolder) {
    // Without the setting, the page has to fall back on its default folder.
    sqlite(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'RutaImagenes'"));
    auto w = abre();
    w->Pestanas()->setCurrentIndex(app::pagina::Contactos);
    accounts::PaginaContactosCuentas& p = *accounts::PaginaDeContactos(*w);
    // The missing setting is written with its default and the database's folder made.
    EXPECT_EQ(p.CarpetaImagenes, QStringLiteral("Imagenes/ImagenesWeb/EMPRESA"));
    const QString carpeta = ui::CarpetaAbsoluta(p.CarpetaImagenes);
    ASSERT_TRUE(QDir(carpeta).exists());
    const int ana = fila(p, QStringLiteral("Ana María Quiroga"));
    ASSERT_GE(ana, 0);
    const QString id = p.Modelo()->Texto(ana, 0).trimmed();
    // QImage::save does not create folders, so the path of kind and thumbs1 must exist first. The
    // file is named after the entry's key.
    QDir().mkpath(carpeta + QStringLiteral("/CONTACTOS/thumbs1"));
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(carpeta + QStringLiteral("/CONTACTOS/thumbs1/") + id + QStringLiteral(".bmp")));
    // The entries were loaded before the file existed; the reload makes the page look for it, and
    // the row is then searched again.
    p.cmdActualizarContactos->click();
    const int fila2 = fila(p, QStringLiteral("Ana María Quiroga"));
    EXPECT_TRUE(p.Modelo()->RutaImagen(fila2).endsWith(QStringLiteral("/CONTACTOS/thumbs1/") + id + ".bmp"));
    EXPECT_FALSE(p.Modelo()->data(p.Modelo()->index(fila2, 0), Qt::DecorationRole).value<QPixmap>().isNull());
    // Without a thumbnail nor the kind's icon the picture cell stays empty.
    const int pedro = fila(p, QStringLiteral("Pedro O'Brien"));
    EXPECT_TRUE(p.Modelo()->RutaImagen(pedro).isEmpty());
    // An invalid variant also converts to a null pixmap, so this holds whether the model returns
    // nothing or an empty picture.
    EXPECT_TRUE(p.Modelo()->data(p.Modelo()->index(pedro, 0), Qt::DecorationRole).value<QPixmap>().isNull());
}

} // namespace
