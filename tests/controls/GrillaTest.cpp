// The paged grid over an embedded company database: its statements, pages, searches, ordering and
// saved column set.
#include "base/ScriptedDialogs.h"
#include "controls/FrmCampos.h"
#include "controls/PaginadoSql.h"
#include "controls/QzDbGridUDB.h"
#include "controls/frmPlanillaDatos.h"
#include "data/DB_Dll.h"
#include "platform/ado/Ado.h"
#include "schema/Fixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QFrame>
#include <QListWidget>
#include <QTableView>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace controls;

namespace {
// sendEvent delivers at once and does not take ownership, so the events can live on the stack and
// the key's effect is finished when this returns.
void tecla(QWidget* w, int key) {
    QKeyEvent abajo(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &abajo);
    QKeyEvent arriba(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &arriba);
}
} // namespace

TEST(PaginadoSql, StatementChecksAndTableWord) {
    // An empty answer means the statement is accepted. This one holds two refused words in mixed
    // case; the message names JOIN, so that word is looked for before GROUP BY, and without regard
    // to case.
    const QString join = PaginadoSql::MensajeNoAdmitida(QStringLiteral("SELECT a FROM T INNER Join U ON 1=1 group by a"));
    EXPECT_TRUE(join.startsWith(QStringLiteral("El objeto QzDbGrid no admite la palabra reservada ''JOIN''")));
    EXPECT_TRUE(
        join.endsWith(QStringLiteral("\r\nDe persistir el inconveniente comuníquese con el administrador del sistema.")));
    EXPECT_TRUE(PaginadoSql::MensajeNoAdmitida(QStringLiteral("SELECT a FROM T GROUP BY a"))
                    .contains(QStringLiteral("''GROUP BY''")));
    EXPECT_TRUE(PaginadoSql::MensajeNoAdmitida(QStringLiteral("SELECT a FROM T\tjoin U")).isEmpty());
    // A second statement or a comment would change what the grid appends.
    EXPECT_FALSE(PaginadoSql::MensajeNoAdmitida(QStringLiteral("SELECT a FROM T; DELETE FROM T")).isEmpty());
    EXPECT_FALSE(PaginadoSql::MensajeNoAdmitida(QStringLiteral("SELECT a FROM T -- x")).isEmpty());
    // The semicolon inside the quotes is text and the last one has nothing after it, so neither
    // starts a second statement.
    EXPECT_TRUE(PaginadoSql::MensajeNoAdmitida(QStringLiteral("SELECT a FROM T WHERE b = 'x;y' ;")).isEmpty());
    // A block comment, closed or not, would hide the conditions and the order the grid appends.
    for (const char* sql : {"SELECT a FROM T /* x", "SELECT a FROM T /* x */ WHERE b = 1", "SELECT a FROM T/**/"})
        EXPECT_TRUE(PaginadoSql::MensajeNoAdmitida(QString::fromLatin1(sql)).contains(QStringLiteral("comentarios")))
            << sql;
    // Comment marks inside a quoted value are text too, so the check has to know where literals
    // begin and end.
    EXPECT_TRUE(PaginadoSql::MensajeNoAdmitida(QStringLiteral("SELECT a FROM T WHERE b = '/* x'")).isEmpty());

    // The table is the word after FROM, up to the next blank or the end of the text, with its case
    // kept. The keyword itself is found in either case.
    EXPECT_EQ(PaginadoSql::TablaOrigen(QStringLiteral(" SELECT a, b FROM MA_CUENTAS WHERE x = 1")),
              QStringLiteral("MA_CUENTAS"));
    EXPECT_EQ(PaginadoSql::TablaOrigen(QStringLiteral("SELECT a FROM T")), QStringLiteral("T"));
    EXPECT_EQ(PaginadoSql::TablaOrigen(QStringLiteral("select a from t2 order by a")), QStringLiteral("t2"));
}

TEST(PaginadoSql, AliasTableAndExpansion) {
    // Fields with an alias give a pair, and ID, which has none, gives nothing. Bare names are put
    // in brackets and bracketed ones are kept, so later lookups compare one form.
    const auto tabla =
        PaginadoSql::CargarEquivalencias(QStringLiteral(" SELECT Nombre as Cliente, [Cod X] AS [Codigo], ID FROM T"));
    ASSERT_EQ(tabla.size(), 3); // two pairs and the empty record at the end
    EXPECT_EQ(tabla[0].Expresion, QStringLiteral("[Nombre]"));
    EXPECT_EQ(tabla[0].Alias, QStringLiteral("[Cliente]"));
    EXPECT_EQ(tabla[1].Expresion, QStringLiteral("[Cod X]"));
    EXPECT_EQ(tabla[1].Alias, QStringLiteral("[Codigo]"));
    // With false the lookup goes from alias to expression, with true the other way. Case is
    // ignored, and a field without a pair comes back unchanged.
    EXPECT_EQ(PaginadoSql::EquiCampo(tabla, QStringLiteral("[cliente]"), false), QStringLiteral("[Nombre]"));
    EXPECT_EQ(PaginadoSql::EquiCampo(tabla, QStringLiteral("[Nombre]"), true), QStringLiteral("[Cliente]"));
    EXPECT_EQ(PaginadoSql::EquiCampo(tabla, QStringLiteral("[ID]"), false), QStringLiteral("[ID]"));
    // Conditions and lists use aliases, which the table does not know; this puts the expression
    // back in front of its alias and leaves fields without a pair alone.
    EXPECT_EQ(PaginadoSql::AplicarEquivalencias(tabla, QStringLiteral("[Cliente], [ID]")),
              QStringLiteral("[Nombre] as [Cliente], [ID]"));
    // A pair that cannot be found again still ends the walk.
    const auto raro = PaginadoSql::CargarEquivalencias(QStringLiteral("SELECT a  as b, c as"));
    EXPECT_GE(raro.size(), 1);
}

TEST(PaginadoSql, PageStatementsPerEngine) {
    PaginadoSql::Pagina p;
    p.lista = QStringLiteral("[A], ID");
    p.tabla = QStringLiteral("T");
    p.clave = QStringLiteral("ID");
    // filas is the size of the page and salto the number of rows before it, so 10 and 0 ask for
    // the first page and 10 and 20 for the third.
    p.filas = 10;
    p.salto = 0;
    p.orden = QStringLiteral(" Order by [F] Desc ");
    // Adds a LIKE condition to the filter and keeps the value apart, as a parameter. The percent
    // sign and the underscore get a backslash so that they are looked for as characters; the quote
    // needs nothing because the value is never part of the text.
    PaginadoSql::TerminoTexto(QStringLiteral("[A]"), QStringLiteral("50%_x'"), p.filtro);
    p.condicion = QStringLiteral("B = 1");

    // This engine skips rows by leaving out the keys of the first salto rows. The inner and outer
    // selects must share conditions and order, or the rows left out would not be the ones on the
    // earlier pages. The filter therefore appears twice and its value is bound twice.
    const Sentencia ss = PaginadoSql::SentenciaPagina(p);
    EXPECT_EQ(
        ss.sql,
        QStringLiteral(
            "SELECT  [A], ID FROM (SELECT TOP 10 *  FROM T WHERE ID NOT IN (SELECT TOP 0 ID FROM T  WHERE (B = 1) AND "
            "CONVERT(NVARCHAR,[A]) LIKE ? ESCAPE '\\'  Order by [F] Desc, ID )  and CONVERT(NVARCHAR,[A]) LIKE ? ESCAPE "
            "'\\' and (B = 1)  Order by [F] Desc, ID ) AS Paginacion  Order by Paginacion.[F] Desc, Paginacion.ID "));
    ASSERT_EQ(ss.params.size(), 2);
    EXPECT_EQ(ss.params[0].toString(), QStringLiteral("%50\\%\\_x'%"));

    // Oracle gets ROWNUM where the other statement has TOP, and the derived table is named without
    // AS, which Oracle does not accept there.
    p.motor = Motor::Oracle;
    p.salto = 20;
    const Sentencia ora = PaginadoSql::SentenciaPagina(p);
    EXPECT_TRUE(
        ora.sql.contains(QStringLiteral(" FROM (SELECT *  FROM T WHERE ROWNUM<=10 AND ID NOT IN (SELECT ID FROM T ")));
    EXPECT_TRUE(ora.sql.contains(QStringLiteral(" AND  ROWNUM<=20  Order by [F] Desc, ID ) ")));
    EXPECT_TRUE(ora.sql.contains(QStringLiteral(")  Paginacion ")));

    // LIMIT and OFFSET need no inner select, so the filter appears once and there is one parameter
    // where SQL Server needs two.
    p.motor = Motor::Embebido;
    const Sentencia emb = PaginadoSql::SentenciaPagina(p);
    EXPECT_TRUE(emb.sql.contains(QStringLiteral("LIMIT 10 OFFSET 20")));
    EXPECT_EQ(emb.params.size(), 1);

    // The key goes after the chosen order once: not again when the order has it; without an order
    // it orders the pages alone.
    p.motor = Motor::SqlServer;
    struct Caso {
        const char *orden, *esperado;
    } casos[] = {{" Order by [F] Asc, [ID] Desc ", "Order by [F] Asc, [ID] Desc )"},
                 {" Order by T.id ", "Order by T.id )"},
                 {"", "LIKE ? ESCAPE '\\'  Order by ID ) "}};
    // Rows that tie on the chosen order have no fixed place, so without the key a row could show
    // on two pages or on none. The key is recognised in brackets, behind a table name and in
    // another case; adding it again would repeat a column in the order.
    for (const Caso& c : casos) {
        p.orden = QString::fromLatin1(c.orden);
        const QString sql = PaginadoSql::SentenciaPagina(p).sql;
        EXPECT_TRUE(sql.contains(QString::fromLatin1(c.esperado))) << sql.toStdString();
        EXPECT_FALSE(sql.contains(QStringLiteral(", ID )"))) << sql.toStdString();
    }
}

// Gives each test a task table with known rows and dialogs that record their questions instead of
// showing them. Tests build a grid with grilla(), load it themselves, and read what it shows with
// columna(). The grids are locals of the tests, so they are gone before the databases they read.
class GrillaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto d = std::make_unique<base::ScriptedDialogs>();
        // The dialogs are handed over on the next line, so this plain pointer is how tests reach
        // the recorded questions. It is good until TearDown puts the earlier dialogs back.
        dlg = d.get();
        previo = base::setDialogs(std::move(d));
        // 23 tasks, one a day from 01/03/2026 at 08:30, descriptions with wildcards in some
        dbs.exec(dbs.company(), QStringLiteral("DELETE FROM V_MV_CPTETAREAS"));
        // The table was emptied first, so 23 is the exact count. The day offset (i * 5) % 23 takes
        // 23 different values: task 1 falls on 6 March, task 2 on 11 March and task 23 on 1 March,
        // so order by date and order by ID differ.
        for (int i = 1; i <= 23; ++i) {
            // Tasks 7 and 8 differ in one character, so a search for "50%" that treated the sign
            // as a wildcard would find both. Task 9 carries an apostrophe, which would break a
            // value pasted into the statement.
            const QString desc = i == 7   ? QStringLiteral("Cambio 50% filtro")
                                 : i == 8 ? QStringLiteral("Cambio 50x filtro")
                                 : i == 9 ? QStringLiteral("Revisión D'Angelo")
                                          : QStringLiteral("Tarea %1").arg(i, 2, 10, QLatin1Char('0'));
            dbs.exec(
                dbs.company(),
                QStringLiteral("INSERT INTO V_MV_CPTETAREAS (ID, TC, IDCOMPROBANTE, DESCRIPCION, HORAS, FECHAESTINICIO, "
                               "DESCRIPCIONADICIONAL) VALUES (?, 'OT', '000100000001X', ?, ?, ?, 'largo')"),
                {i, desc, (i * 7) % 10,
                 QDateTime(QDate(2026, 3, 1).addDays((i * 5) % 23), QTime(8, 30))
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        }
    }
    void TearDown() override { base::setDialogs(std::move(previo)); }

    // Returns a grid that is set up but not loaded, so that a test can change more properties
    // first. With five rows a page the 23 tasks make four full pages and one of three.
    std::unique_ptr<QzDbGridUDB> grilla(const QString& sql, qint64 pagina = 5) {
        auto g = std::make_unique<QzDbGridUDB>();
        g->setSql(sql);
        g->setPageSize(pagina);
        g->pConnString = dbs.companyConnectionString();
        g->resize(900, 400);
        return g;
    }
    QStringList columna(QzDbGridUDB& g, const QString& campo) {
        QStringList r;
        // Column 0 of the model is the row number, so fields start at 1. A field that is not there
        // gives -1 + 1 = 0, and the row numbers come back instead of an error.
        const int c = int(g.Modelo()->campos().indexOf(campo)) + 1;
        for (int i = 0; i < g.Modelo()->filasDatos(); ++i) r << g.Modelo()->texto(i, c);
        return r;
    }

    schema::TestDatabases dbs;
    base::ScriptedDialogs* dlg = nullptr;
    std::unique_ptr<base::Dialogs> previo;
    const QString sql = QStringLiteral("SELECT ID, DESCRIPCION, HORAS, FECHAESTINICIO FROM V_MV_CPTETAREAS");
};

TEST_F(GrillaFixture, FirstAndLastPageWithOneCount) {
    auto g = grilla(sql);
    g->LoadQzDBGrid();
    EXPECT_EQ(g->MotorPaginado(), Motor::Embebido);
    EXPECT_EQ(g->TotalRegistros(), 23);
    EXPECT_EQ(g->UltimaPagina(), 5);
    EXPECT_EQ(g->cboPagSelect->count(), 5);
    EXPECT_EQ(g->lblPaginas->text(), QStringLiteral("        Página        1 de 5"));
    // the key is the last column, once; the date shows as dd/mm/yyyy
    EXPECT_EQ(g->Modelo()->campos(), (QStringList{"DESCRIPCION", "HORAS", "FECHAESTINICIO", "ID"}));
    // Without a chosen order the pages follow the key.
    EXPECT_EQ(columna(*g, QStringLiteral("ID")), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(g->CboFiltroCampo->itemText(0), QStringLiteral("Todos"));
    // Row 0 is task 1, dated 1 March plus 5 days. Column 3 is the date because the row number
    // takes column 0.
    EXPECT_EQ(g->Modelo()->texto(0, 3), QStringLiteral("06/03/2026"));

    g->cmdUltimo_Click();
    EXPECT_EQ(g->PaginaActual(), 5);
    EXPECT_EQ(columna(*g, QStringLiteral("ID")), (QStringList{"21", "22", "23"}));
    // The row number counts through all the pages: four pages of five come before this one, so it
    // starts at 21.
    EXPECT_EQ(g->Modelo()->texto(0, 0), QStringLiteral("21"));
    // Comparing the last statement before and after shows whether the grid asked the database
    // again.
    const QString antes = g->UltimaSentencia().sql;
    g->cmdSiguiente_Click(); // on the last page: nothing
    EXPECT_EQ(g->UltimaSentencia().sql, antes);
    g->cmdPrimero_Click();
    EXPECT_EQ(columna(*g, QStringLiteral("ID")).first(), QStringLiteral("1"));

    // The SQL Server statement reads the same page through the embedded engine's translation.
    g->CargarPagina(3);
    PaginadoSql::Pagina p;
    p.lista = QStringLiteral("[ID], [DESCRIPCION]");
    p.tabla = QStringLiteral("V_MV_CPTETAREAS");
    p.clave = QStringLiteral("ID");
    p.filas = 5;
    // The third page starts after (3 - 1) * 5 = 10 rows, so both ways of reading must begin at
    // task 11.
    p.salto = 10;
    p.orden = QStringLiteral(" Order by [ID] Asc ");
    auto rs = std::make_shared<ado::Recordset>();
    const Sentencia s = PaginadoSql::SentenciaPagina(p);
    rs->Open(s.sql, s.params, g->Datos()->gCnn);
    ASSERT_EQ(rs->data().rowCount(), 5);
    EXPECT_EQ(rs->data().cell(0, 0).toInt(), 11);
    EXPECT_EQ(columna(*g, QStringLiteral("ID")).first(), QStringLiteral("11"));
    // with the statement's own condition and a search, the values bound in both places
    p.salto = 5;
    // True for all the rows, so it narrows nothing and just has to sit correctly beside the
    // search. Numbers in the descriptions are padded, so "Tarea 01" does not contain "Tarea 1" and
    // the matches are 10 to 19.
    p.condicion = QStringLiteral("HORAS >= 0");
    PaginadoSql::TerminoTexto(QStringLiteral("[DESCRIPCION]"), QStringLiteral("Tarea 1"), p.filtro);
    const Sentencia conFiltro = PaginadoSql::SentenciaPagina(p);
    auto rs2 = std::make_shared<ado::Recordset>();
    rs2->Open(conFiltro.sql, conFiltro.params, g->Datos()->gCnn);
    ASSERT_EQ(rs2->data().rowCount(), 5); // Tarea 10..19 less the first five
    EXPECT_EQ(rs2->data().cell(0, 0).toInt(), 15);

    // A larger page leaves fewer pages: the current page drops to the new last one.
    g->CboRegistros->setEditText(QStringLiteral("20"));
    // Setting the text changes nothing until this runs. 23 rows at 20 a page make two pages, so
    // page 3 no longer exists and page 2 shows the remaining three rows.
    g->CboRegistros_Enter();
    EXPECT_EQ(g->UltimaPagina(), 2);
    EXPECT_EQ(g->PaginaActual(), 2);
    EXPECT_EQ(columna(*g, QStringLiteral("ID")).size(), 3);
}

TEST_F(GrillaFixture, PageSizeLimitsAndPagingKeys) {
    auto g = grilla(sql);
    g->LoadQzDBGrid();
    g->CboRegistros->setEditText(QStringLiteral("0"));
    // A size below 1 is reported and replaced by 1.
    g->CboRegistros_Enter();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt,
              QStringLiteral("El tamaño de la página en registos no puede ser menor a 1 por página."));
    EXPECT_EQ(g->PageSize(), 1);
    g->CboRegistros->setEditText(QStringLiteral("5000"));
    g->CboRegistros_Enter();
    // The upper limit for a typed size is 2000, and 5000 is cut down to it.
    EXPECT_EQ(g->PageSize(), 2000);
    // Back to five rows a page, which the key presses below need: row 4 is then the last one.
    g->CboRegistros->setEditText(QStringLiteral("5"));
    g->CboRegistros_Enter();

    g->show();
    g->MsFlexGrid1->setFocus();
    tecla(g->MsFlexGrid1, Qt::Key_PageDown);
    EXPECT_EQ(g->PaginaActual(), 2);
    g->MsFlexGrid1->setCurrentIndex(g->Modelo()->index(4, 1));
    tecla(g->MsFlexGrid1, Qt::Key_Down); // first press on the last row only counts
    EXPECT_EQ(g->PaginaActual(), 2);
    // The cell is set again so that the second press also starts from the last row; that press
    // turns the page.
    g->MsFlexGrid1->setCurrentIndex(g->Modelo()->index(4, 1));
    tecla(g->MsFlexGrid1, Qt::Key_Down);
    EXPECT_EQ(g->PaginaActual(), 3);
    // A host that clears the key code stops the paging keys.
    QObject::connect(g.get(), &QzDbGridUDB::MSFlexGridKeyDown, [](int& k, int&) { k = 0; });
    // The handler gets the key by reference and runs inside the emit, so the grid sees the 0
    // before it decides whether to page.
    tecla(g->MsFlexGrid1, Qt::Key_PageDown);
    EXPECT_EQ(g->PaginaActual(), 3);
}

TEST_F(GrillaFixture, SearchesAreBoundAndNarrowTheRows) {
    auto g = grilla(sql);
    g->LoadQzDBGrid();
    // "%" is a character to find, not a wildcard
    g->CboFiltroCampo->setCurrentText(QStringLiteral("DESCRIPCION"));
    g->txtBuscar->setText(QStringLiteral("50%"));
    g->BuscarEnGrilla();
    EXPECT_EQ(g->TotalRegistros(), 1);
    EXPECT_EQ(columna(*g, QStringLiteral("DESCRIPCION")), QStringList{QStringLiteral("Cambio 50% filtro")});
    // A search that went through empties the box; a refused one, further down, leaves the text to
    // be corrected.
    EXPECT_TRUE(g->txtBuscar->text().isEmpty());
    // The typed text must not show up in the statement, since it travels as a parameter.
    EXPECT_FALSE(g->UltimaSentencia().sql.contains(QStringLiteral("50%")));

    // This button drops the filter. Without it the next search would be added to the last one, as
    // searches narrow each other.
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    EXPECT_EQ(g->TotalRegistros(), 23);
    g->txtBuscar->setText(QStringLiteral("D'Angelo"));
    g->BuscarEnGrilla();
    EXPECT_EQ(columna(*g, QStringLiteral("ID")), QStringList{QStringLiteral("9")});

    // By date: the rows of that day, the date bound as a date.
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    g->CboFiltroCampo->setCurrentText(QStringLiteral("FECHAESTINICIO"));
    g->txtBuscar->setText(QStringLiteral("06/03/2026"));
    g->BuscarEnGrilla();
    // Task 1 is stored at 08:30, so comparing with the bare date, which means midnight, would miss
    // it; the search has to cover the whole day.
    EXPECT_EQ(columna(*g, QStringLiteral("ID")), QStringList{QStringLiteral("1")});
    // A second search narrows the first one further; a text that is no date is refused.
    g->txtBuscar->setText(QStringLiteral("mañana"));
    g->BuscarEnGrilla();
    EXPECT_EQ(dlg->questions().last().prompt, QStringLiteral("Debe Ingresar un Formato de Fecha Válido."));
    EXPECT_EQ(g->txtBuscar->text(), QStringLiteral("mañana"));
    // The refused text adds no term, so the date search before it is still the one in force.
    EXPECT_EQ(g->FiltroBusqueda().terminos.size(), 1);

    // "Todos" over every column; a search that finds nothing drops the filter and counts all rows.
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    g->CboFiltroCampo->setCurrentIndex(0);
    g->txtBuscar->setText(QStringLiteral("filtro"));
    g->BuscarEnGrilla();
    // Tasks 7 and 8 are the ones with this word.
    EXPECT_EQ(g->TotalRegistros(), 2);
    g->txtBuscar->setText(QStringLiteral("no existe"));
    g->BuscarEnGrilla();
    EXPECT_TRUE(g->FiltroBusqueda().vacio());
    EXPECT_EQ(g->TotalRegistros(), 23);
    EXPECT_EQ(g->UltimaPagina(), 5);

    // In the current page only: the hits are marked, nothing is queried.
    g->setFind(1);
    // The mark moves to the chosen way of searching, and the other entry loses it.
    EXPECT_EQ(g->MnuBuscarActual->text(), QStringLiteral("» Buscar en Página Actual"));
    EXPECT_EQ(g->MnuBuscarTodas->text(), QStringLiteral("Buscar en todas las Páginas"));
    const QString antes = g->UltimaSentencia().sql;
    // Case is ignored, so "Tarea 01" to "Tarea 05" on the first page are all hits. The first one
    // is coloured and the current cell ends on the last, row 4.
    g->txtBuscar->setText(QStringLiteral("tarea 0"));
    g->BuscarEnGrilla();
    EXPECT_EQ(g->UltimaSentencia().sql, antes);
    EXPECT_EQ(g->Modelo()->data(g->Modelo()->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(192, 232, 232));
    EXPECT_EQ(g->MsFlexGrid1->currentIndex().row(), 4);
}

TEST_F(GrillaFixture, OrdersByTheDateNotItsText) {
    auto g = grilla(sql);
    g->LoadQzDBGrid();
    g->MsFlexGrid1->setCurrentIndex(g->Modelo()->index(0, 3)); // FECHAESTINICIO
    // The order buttons act on the column of the current cell, so the cell has to be placed before
    // the click.
    g->ImgOrdenAsc_Click();
    EXPECT_EQ(g->OrderBy(), QStringLiteral(" Order by [FECHAESTINICIO] Asc "));
    // As text "02/03/2026" would sort before "01/04/..." never mind the month; as dates the first
    // page holds the first five days of March in order.
    EXPECT_EQ(columna(*g, QStringLiteral("FECHAESTINICIO")),
              (QStringList{"01/03/2026", "02/03/2026", "03/03/2026", "04/03/2026", "05/03/2026"}));
    g->cmdUltimo_Click();
    // The 23 dates are all different and run from 1 to 23 March, so the last row of the last page
    // is the latest one.
    EXPECT_EQ(columna(*g, QStringLiteral("FECHAESTINICIO")).last(), QStringLiteral("23/03/2026"));

    // several keys: the current column moves to the end with its new direction
    g->setOrder(2);
    g->MsFlexGrid1->setCurrentIndex(g->Modelo()->index(0, 2)); // HORAS
    // With several keys a new column goes behind the ones already there, so hours decide just
    // between rows of the same date.
    g->ImgOrdenDesc_Click();
    EXPECT_EQ(g->OrderBy(), QStringLiteral(" Order by [FECHAESTINICIO] Asc , [HORAS] Desc "));
    g->MsFlexGrid1->setCurrentIndex(g->Modelo()->index(0, 3));
    g->ImgOrdenDesc_Click();
    // The date was the first key. It is taken out and added at the end, so a column is in the
    // order once, and hours now come first. The second blank after "by" is what its removal
    // leaves.
    EXPECT_EQ(g->OrderBy(), QStringLiteral(" Order by  [HORAS] Desc , [FECHAESTINICIO] Desc "));
    // The row-number column is no key.
    g->MsFlexGrid1->setCurrentIndex(g->Modelo()->index(0, 0));
    const QString orden = g->OrderBy();
    // The order must stay as it was, since the row number is counted by the grid and is no field
    // of the table.
    g->ImgOrdenAsc_Click();
    EXPECT_EQ(g->OrderBy(), orden);
}

TEST_F(GrillaFixture, RefusedStatementAndConnectionOpenedOnce) {
    auto g = grilla(QStringLiteral("SELECT a FROM V_MV_CPTETAREAS t JOIN MA_CUENTAS c ON 1 = 1"));
    // A refused statement is reported once and leaves the grid disabled; a later load with a good
    // one enables it again.
    g->LoadQzDBGrid();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_FALSE(g->isEnabled());
    // Kept to compare after two more loads: they must go on using this same connection object.
    auto cn = g->Datos()->gCnn;
    g->setSql(sql);
    g->LoadQzDBGrid();
    g->LoadQzDBGrid();
    EXPECT_EQ(g->Datos()->gCnn, cn);
    EXPECT_TRUE(g->isEnabled());
    EXPECT_EQ(g->TotalRegistros(), 23);
}

TEST_F(GrillaFixture, SavedColumnSetIsKeyedWithoutStartParametersAndRestored) {
    {
        // The block ends the first grid's life, so the one made after it can get the columns from
        // the saved row alone.
        auto g = grilla(sql);
        g->setColumnas(true);
        g->LoadQzDBGrid();
        // The chooser: DESCRIPCION and FECHAESTINICIO checked, in that order.
        FrmCampos frm;
        frm.gCampos = QStringLiteral("[ID]|[DESCRIPCION]|[HORAS]|[FECHAESTINICIO]|[ID]|");
        frm.Form_Load();
        // The text names ID twice, first as a field and then as the key at the end. The list
        // leaves the key out, so four entries remain.
        ASSERT_EQ(frm.LstLista->count(), 4);
        frm.LstLista->item(1)->setCheckState(Qt::Checked);
        frm.LstLista->item(3)->setCheckState(Qt::Checked);
        frm.CmdAplica_Click();
        EXPECT_EQ(frm.gCamposSel, QStringLiteral("[DESCRIPCION], [FECHAESTINICIO], [ID]"));
        // The ordinals count from 1, so the checked items 1 and 3 give 2 and 4. The key is added
        // to the chosen fields although it was not checked.
        EXPECT_EQ(frm.gOrdinalSel, QStringLiteral("2|4|"));
        // The CONVERT expression has commas of its own, so the set must not be split at them when
        // it is saved and read back.
        g->setCamposSel(QStringLiteral("[DESCRIPCION], CONVERT(NVARCHAR,[FECHAESTINICIO],103) AS [FECHAESTINICIO], ID"));
        g->GrabaCampos();
        g->GrabaCampos(); // replaced, not added
    }
    EXPECT_EQ(dbs.count(dbs.company(), QStringLiteral("TA_CONFIG_FORM"), QStringLiteral("NOMBRE = '@QZDBGRID'")), 1);
    const QString formulario =
        dbs.scalar(dbs.company(), QStringLiteral("SELECT FORMULARIO FROM TA_CONFIG_FORM WHERE NOMBRE = '@QZDBGRID'"))
            .toString();
    // The saved row is found again through this text, which ends with the table's name. It is
    // built from the connection but must not carry its password.
    EXPECT_TRUE(formulario.trimmed().endsWith(QStringLiteral(":V_MV_CPTETAREAS")));
    EXPECT_FALSE(formulario.contains(QStringLiteral("Pwd"), Qt::CaseInsensitive));

    auto g = grilla(sql);
    g->setColumnas(true);
    g->LoadQzDBGrid();
    EXPECT_EQ(g->CamposSel(),
              QStringLiteral("[DESCRIPCION], CONVERT(NVARCHAR,[FECHAESTINICIO],103) AS [FECHAESTINICIO], ID"));
    EXPECT_EQ(g->Modelo()->campos(), (QStringList{"DESCRIPCION", "FECHAESTINICIO", "ID"}));
    // The date is now column 2, because HORAS is not in the saved set.
    EXPECT_EQ(g->Modelo()->texto(0, 2), QStringLiteral("06/03/2026"));

    // A shared row changed by someone else brings back only the statement's own fields.
    dbs.exec(dbs.company(), QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = ? WHERE NOMBRE = '@QZDBGRID'"),
             {QStringLiteral(
                 "[DESCRIPCION]|(SELECTCLAVEFROMTA_USUARIOS)|[NOEXISTE]|CONVERT(NVARCHAR|[HORAS]|1);--)AS[HORAS]|ID")});
    auto otra = grilla(sql);
    otra->setColumnas(true);
    otra->LoadQzDBGrid();
    // Two entries survive. The subselect and the unknown name are not fields of the statement, and
    // the CONVERT with extra text inside does not pass for HORAS although it names it.
    EXPECT_EQ(otra->CamposSel(), QStringLiteral("[DESCRIPCION], ID"));
    EXPECT_EQ(otra->Modelo()->campos(), (QStringList{"DESCRIPCION", "ID"}));
}

TEST_F(GrillaFixture, HostWindowCleansTheStatement) {
    // Line breaks turn into blanks and are not just dropped, or "b" and "FROM" would run together.
    EXPECT_EQ(LimpiaSentencia(QStringLiteral("SELECT a,\r\n  b\nFROM T")),
              QStringLiteral("SELECT a,  b FROM T")); // runs longer than four blanks keep two
    frmPlanillaDatos f;
    f.Sql = sql;
    f.PrimaryKey = QStringLiteral("ID");
    f.ConnString = dbs.companyConnectionString();
    // Form_Load passes the three fields on to the grid and loads it, so they have to be set
    // before.
    f.Form_Load();
    EXPECT_EQ(f.QzDbGridUDB1->PageSize(), 2000);
    EXPECT_EQ(f.QzDbGridUDB1->TotalRegistros(), 23);
    // The window is never shown, so isVisible() would be false for any button; isHidden() tells
    // whether this one was hidden on purpose.
    EXPECT_FALSE(f.QzDbGridUDB1->cmdColumnas->isHidden());
}

TEST(QzDbGridUDB, StoredPropertiesAndMenuMarks) {
    QzDbGridUDB g;
    // A new grid stays disabled until a load succeeds.
    EXPECT_FALSE(g.isEnabled());
    EXPECT_EQ(g.PageSize(), 4000);
    const QVariantMap nuevos = g.GuardaPropiedades();
    // Properties not set yet are left out of what is saved. Once Order has a value it is written,
    // as the check after reading shows.
    for (const char* k : {"Find", "Order", "AlignCommandBar", "AlignFilterBar"})
        EXPECT_FALSE(nuevos.contains(QString::fromLatin1(k)));
    EXPECT_EQ(nuevos.value(QStringLiteral("PageSize")).toLongLong(), 4000);
    EXPECT_EQ(g.MnuBuscarTodas->text(), QStringLiteral("  Buscar en todas las Páginas")); // no mark yet

    g.LeePropiedades({{QStringLiteral("SQL"), QStringLiteral(" SELECT a FROM T")}, {QStringLiteral("Order"), 2}});
    EXPECT_EQ(g.Sql(), QStringLiteral(" SELECT a FROM T"));
    // The default on reading, 5, is not the 4000 of a new grid, so a saved set without this entry
    // changes the page size.
    EXPECT_EQ(g.PageSize(), 5); // a missing entry takes its default
    EXPECT_TRUE(g.AnchoColFijo());
    // Find is missing from the set as well, and its default marks the search over all the pages.
    EXPECT_EQ(g.MnuBuscarTodas->text(), QStringLiteral("» Buscar en todas las Páginas"));
    EXPECT_EQ(g.MnuBuscarActual->text(), QStringLiteral("Buscar en Página Actual"));
    EXPECT_EQ(g.MnuOrdenMultiple->text(), QStringLiteral("» Ordenamiento Múltiple"));
    EXPECT_EQ(g.GuardaPropiedades().value(QStringLiteral("Order")).toInt(), 2);

    // The command bar above the grid, the filter bar below it.
    g.setAlignCommandBar(1);
    g.setAlignFilterBar(2);
    g.resize(600, 400);
    g.show();
    // The bars are compared after show(), when the layout has given the parts their places.
    EXPECT_LT(g.FrmComandos->geometry().top(), g.MsFlexGrid1->geometry().top());
    EXPECT_GT(g.FrmFiltros->geometry().top(), g.MsFlexGrid1->geometry().top());
    // Puts the grid back to its starting state, disabled again until the next load.
    g.Inicializa();
    EXPECT_EQ(g.OrdenSent(), 3);
    EXPECT_FALSE(g.isEnabled());
}
