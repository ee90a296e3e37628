// The news page on a list longer than a screen: a load reads its first rows only and the rest a page
// at a time as the operator scrolls down, each page starting where the last one ended (records of
// one date and time across the end of a page included); a sort reads the rest first. A notice of
// what changed reads again only the records it names, through the list's own statement, and the
// list then shows what a reload shows up to the rows it has read. Counted on the rows the engine
// gives the list's statement, and checked against the whole list read at once.
#include "NovedadesFixture.h"
#include "support/TextosModelo.h"
#include "support/SentenciasMotor.h"
#include "support/TrazaMotor.h"

#include "base/Avisos.h"
#include "base/Clock.h"
#include "news/FrmNovedades.h"
#include "news/Novedades.h"
#include "news/PaginaNovedades.h"
#include "platform/ado/sqlite/ExtensionsInternal.h"

#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>

using namespace newstest;
using news::FrmNovedades;

namespace {

constexpr int kPagina = news::kFilasPorLectura;

class ListaPorPaginas : public NovedadesFixture {
protected:
    // Rows the engine gives the list's statement (the news table joined with its names) while
    // `contando` is set, and those statements.
    testsupport::TrazaMotor traza{SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, [this](unsigned tipo, sqlite3_stmt* st) {
                                      if (!contando) return;
                                      const QString sql = QString::fromUtf8(sqlite3_sql(st));
                                      if (!sql.contains(QLatin1String("MV_AGENDANOVEDADES N"), Qt::CaseInsensitive)) return;
                                      if (tipo == SQLITE_TRACE_ROW) {
                                          ++filasLeidas;
                                          if (sql.contains(QLatin1String("CLAVE0"))) ++filasOrdenadas;
                                      } else {
                                          sentencias << sql;
                                      }
                                  }};
    bool contando = false;
    int filasLeidas = 0;
    int filasOrdenadas = 0; // of them, the rows of a sorted page (the other statements: a value's count, the next value)
    QStringList sentencias;

    void SetUp() override {
        NovedadesFixture::SetUp();
        data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ");
        news::PaginaNovedades::setAbreEditor(nullptr);
    }

    // `n` records MGOMEZ sees, one an hour from 01/01/2026 08:00, except that the records around the
    // end of the first page share one date and time; and records of others between them.
    void registros(int n) {
        sqlite(QStringLiteral("BEGIN"));
        for (int k = 0; k < n; ++k) {
            const int hora = (k >= kPagina - 5 && k <= kPagina + 5) ? kPagina - 5 : k;
            const QString fecha =
                QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(3600LL * hora).toString("yyyy-MM-dd HH:mm:ss");
            novedad(k + 1, fecha, QStringLiteral("ADMIN"), k % 3 ? QStringLiteral("MGOMEZ") : QStringLiteral(""), 1 + k % 4,
                    QStringLiteral("registro %1").arg(k + 1));
            if (k % 7 == 0)
                novedad(10000 + k, fecha, QStringLiteral("ADMIN"), QStringLiteral("JPEREZ"), 2, QStringLiteral("ajeno"));
        }
        sqlite(QStringLiteral("COMMIT"));
    }

    // The page shown and loaded, as its first visit does.
    static void abre(news::PaginaNovedades& p) {
        p.resize(1000, 600);
        p.show();
        p.InicializaNovedades();
        QApplication::processEvents();
    }
    // The page's filter as the first visit left it.
    static news::FiltroNovedades filtroDe(const news::PaginaNovedades& p) {
        news::FiltroNovedades f;
        f.FechaDesde = p.Campo(QStringLiteral("FechaDesde"))->text();
        f.FechaHasta = p.Campo(QStringLiteral("FechaHasta"))->text();
        f.Usuario = data::sesion().gUsuarioSistema;
        f.Hoy = base::Clock::workstationNow().date();
        return f;
    }
    // That filter read whole at once: what a reload shows.
    static QStringList todo(const news::PaginaNovedades& p) {
        const news::FiltroNovedades f = filtroDe(p);
        QStringList r;
        for (const news::FilaNovedad& x : news::ConsultaNovedades(f)) r << x.Textos().join(QLatin1Char('|'));
        return r;
    }
    // The list shows the first rows of a reload, as many as it has read.
    static void comoUnaRecarga(const news::PaginaNovedades& p) {
        const QStringList filas = testsupport::TextosDeModelo(*p.Modelo);
        EXPECT_EQ(filas, todo(p).mid(0, filas.size()));
    }
    void cuenta(const std::function<void()>& f) {
        filasLeidas = 0;
        filasOrdenadas = 0;
        sentencias.clear();
        contando = true;
        f();
        contando = false;
    }
    static void entregaAvisos() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    static void alFinal(news::PaginaNovedades& p) {
        p.LvwNovedad->scrollToBottom();
        QApplication::processEvents();
    }
    // The editor opened from the list on the record of a row, as "Editar Novedad" opens it.
    static FrmNovedades* editor(news::PaginaNovedades& p, int fila) {
        p.LvwNovedad->setCurrentIndex(p.Modelo->index(fila, 0));
        p.Toolbar3_ButtonClick(QStringLiteral("Edit"));
        FrmNovedades* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<FrmNovedades*>(t); e && e->isVisible() && e->ID == p.Modelo->texto(fila, 9)) w = e;
        return w;
    }
    static void f2(FrmNovedades* w) { tecla(w, Qt::Key_F2); }
    // After a click: an order an index gives shows the first page of it, read by one statement, and
    // the next pages as the operator scrolls; any other order reads every row at the click. Either
    // way the rows end as the list's own sort of every row put them (ordenadaComoAntes).
    void compruebaOrden(news::PaginaNovedades& p, const QList<news::FilaNovedad>& todas,
                        const QList<news::OrdenColumna>& clics);
};

TEST_F(ListaPorPaginas, TheRowsAreReadAsTheOperatorScrollsDown) {
    registros(3 * kPagina + 50);
    news::PaginaNovedades p;
    p.resize(1000, 600);
    p.show();
    cuenta([&] {
        p.InicializaNovedades();
        QApplication::processEvents();
    });
    const QStringList entera = todo(p);
    ASSERT_EQ(entera.size(), 3 * kPagina + 50);
    // The first page only, read once.
    EXPECT_EQ(p.Modelo->rowCount(), kPagina);
    EXPECT_EQ(filasLeidas, kPagina);
    EXPECT_EQ(sentencias.size(), 1);
    EXPECT_EQ(testsupport::TextosDeModelo(*p.Modelo), entera.mid(0, kPagina));

    // Down to the end of what was read: the next page, each one starting where the last one ended
    // (the first amid records of one time), until the last.
    int vueltas = 0;
    while (p.Modelo->hayMas() && ++vueltas < 10) {
        const int antes = p.Modelo->rowCount();
        cuenta([&] { alFinal(p); });
        EXPECT_GT(p.Modelo->rowCount(), antes);
        EXPECT_EQ(filasLeidas, p.Modelo->rowCount() - antes);
        EXPECT_EQ(filasLeidas, std::min(kPagina, int(entera.size()) - antes));
    }
    EXPECT_EQ(testsupport::TextosDeModelo(*p.Modelo), entera);
    EXPECT_FALSE(p.Modelo->hayMas());
    // At the end there is nothing more to read.
    cuenta([&] { alFinal(p); });
    EXPECT_EQ(filasLeidas, 0);

    // A sort orders the whole list, of which it reads the first page.
    p.cmdEjecutarNov->click();
    QApplication::processEvents();
    ASSERT_EQ(p.Modelo->rowCount(), kPagina);
    p.LvwNovedad_ColumnClick(7); // "Numero", by its text: descending
    ASSERT_EQ(p.Modelo->rowCount(), kPagina);
    EXPECT_EQ(p.Modelo->texto(0, 7), "99");
    EXPECT_TRUE(p.Modelo->hayMas());
}

// The list as it sorted itself once it had read every row: from the statement's order, each click in
// turn a stable sort by its column (the date by its value, the others by their text without regard to
// case), descending or ascending.
QStringList ordenadaComoAntes(QList<news::FilaNovedad> filas, const QList<news::OrdenColumna>& clics) {
    struct F {
        news::FilaNovedad d;
        QStringList t;
    };
    std::vector<F> v;
    for (news::FilaNovedad& x : filas) v.push_back({x, x.Textos()});
    for (const news::OrdenColumna& o : clics)
        std::stable_sort(v.begin(), v.end(), [&](const F& a, const F& b) {
            const int c = o.Columna;
            const bool menor = c == 1 ? a.d.FechaHora < b.d.FechaHora
                                      : a.t.value(c).compare(b.t.value(c), Qt::CaseInsensitive) < 0;
            const bool mayor = c == 1 ? b.d.FechaHora < a.d.FechaHora
                                      : b.t.value(c).compare(a.t.value(c), Qt::CaseInsensitive) < 0;
            return o.Descendente ? mayor : menor;
        });
    QStringList r;
    for (const F& x : v) r << x.t.join(QLatin1Char('|'));
    return r;
}

void ListaPorPaginas::compruebaOrden(news::PaginaNovedades& p, const QList<news::FilaNovedad>& todas,
                                     const QList<news::OrdenColumna>& clics) {
    const QStringList esperada = ordenadaComoAntes(todas, clics);
    const QList<news::OrdenColumna> orden = p.Modelo->orden();
    if (news::OrdenPorIndice(orden)) {
        // A few-valued first column over another column's order is read value by value (each
        // combination of the values of several such leading columns): for each value, its next value
        // and how many rows hold it (a row each), and its rows of the page, no more.
        const bool porValores = orden.size() > 1 && orden[1].Columna != 1 && QList<int>{0, 2, 4, 6, 8}.contains(orden[0].Columna);
        if (porValores) {
            EXPECT_EQ(filasOrdenadas, kPagina) << sentencias.join('\n').toStdString();
            for (const QString& q : sentencias)
                if (!q.contains(QLatin1String("CLAVE0"))) EXPECT_TRUE(q.contains(QLatin1String("INDEXED BY"))
                                                                      || q.contains(QLatin1String("COUNT(*)"))
                                                                      || q.contains(QLatin1String("MAX(ID)"))) << q.toStdString();
        } else {
            ASSERT_EQ(sentencias.size(), 1) << sentencias.join('\n').toStdString();
            EXPECT_EQ(filasLeidas, kPagina);
        }
        ASSERT_EQ(p.Modelo->rowCount(), kPagina);
        EXPECT_EQ(testsupport::TextosDeModelo(*p.Modelo), esperada.mid(0, kPagina));
        while (p.Modelo->hayMas()) alFinal(p);
    } else {
        EXPECT_EQ(p.Modelo->rowCount(), todas.size());
        EXPECT_FALSE(p.Modelo->hayMas());
        // Read in the statement's own order, by date, each page from where the last one ended: a
        // page after the last row of a sorted order would walk its index from the top again.
        for (const QString& q : sentencias) EXPECT_FALSE(q.contains(QLatin1String("CLAVE0"))) << q.toStdString();
    }
    EXPECT_EQ(testsupport::TextosDeModelo(*p.Modelo), esperada);
}

// A click on a column header sorts the whole list by the statement and reads the first page of the
// new order only, the rest as the operator scrolls; each row where the list's own sort of every row
// put it. Every column, both ways, each sort on top of the ones before (equal rows keep the order they
// had), on texts an engine would order its own way: letter case, accents, blanks and a tab at the end,
// line breaks, numbers as text, a missing priority, account, task or state, letters beyond the common
// plane, rows of one time across the end of a page. A notice then puts a record where a reload of
// that order would show it, or leaves it for a later page.
TEST_F(ListaPorPaginas, ASortIsTheStatementsAndReadsItsFirstPage) {
    const QStringList detalles = {"b", "B", "á", "Á", "a", "a ", "a\t", "µ", "μ", "ß", "ss", "línea\r\notra",
                                  "línea otra", "\U00010400x", "\U00010428", "Ａ", "z", "10", "9", ""};
    const QStringList autores = {"ADMIN", "admin", "Ádmin", "zeta", "ADMIN\t", "Zeta "};
    const QStringList paras = {"MGOMEZ", "", "mgomez", "MGOMEZ "};
    // Accounts and tasks named alike but for letter case, accents and blanks, or without a name; codes
    // with blanks around them, in other letter case, naming no row, or none.
    sqlite(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, TIPOVISTA) VALUES "
                          "('A1', 'Ácme', 0, 'CL'), ('A2', 'acme', 0, 'CL'), ('A3', 'ACME ', 0, 'CL'), "
                          "('A4', NULL, 0, 'CL'), ('A5', 'Zapata', 0, 'CL')"));
    sqlite(QStringLiteral("INSERT INTO V_TA_TAREAS (IDTAREA, DESCRIPCION, HABILITARPARA) VALUES "
                          "('  AB', 'mantenimiento preventivo de aire acondicionado split', 'N'), ('  CD', NULL, 'N')"));
    const QStringList cuentas = {"1120100001", "1120100002", "",   "9999999999", " a1 ",      "A2",
                                 "A3",         "A4",         "a5", "A5 ",        " 1120100001"};
    const QStringList tareas = {"   1", "   2", "", "  99", "  AB", "1", "ab", "  CD", " 2 "};
    const int n = 2 * kPagina + 30;
    sqlite(QStringLiteral("BEGIN"));
    for (int k = 0; k < n; ++k) {
        const QString fecha =
            QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(3600LL * (k / 3)).toString("yyyy-MM-dd HH:mm:ss");
        novedad(k + 1, fecha, autores.at(k % autores.size()), paras.at(k % paras.size()), 1 + k % 4,
                detalles.at((k * 7) % detalles.size()), cuentas.at(k % cuentas.size()), tareas.at((k / 2) % tareas.size()));
    }
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET PRIORIDAD = NULL WHERE ID % 11 = 0"));
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET PRIORIDAD = 10 WHERE ID % 13 = 0"));
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET CODIGOESTADO = NULL WHERE ID % 5 = 0"));
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET CODIGOESTADO = '  XX' WHERE ID % 7 = 0"));
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET CODIGOESTADO = '   2' WHERE ID % 3 = 0"));
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET CODIGOESTADO = '2 ' WHERE ID % 17 = 0"));
    // An author and an addressee that few rows hold.
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET USUARIO = 'Único', PARA = '' WHERE ID % 61 = 0"));
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET PARA = 'Rara', USUARIO = 'MGOMEZ' WHERE ID % 67 = 5"));
    sqlite(QStringLiteral("COMMIT"));

    news::PaginaNovedades p;
    abre(p);
    const news::FiltroNovedades f = filtroDe(p);
    const QList<news::FilaNovedad> todas = news::ConsultaNovedades(f);
    ASSERT_GT(todas.size(), 2 * kPagina);

    QList<news::OrdenColumna> clics;
    QList<bool> porIndice;
    bool descendente = false;
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (int c = 0; c <= 8; ++c) {
            descendente = !descendente; // every click reverses the last one's way
            clics.append({c, descendente});
            SCOPED_TRACE(QStringLiteral("column %1 %2, click %3").arg(c).arg(descendente ? "down" : "up").arg(clics.size())
                             .toStdString());
            cuenta([&] { p.LvwNovedad_ColumnClick(c); });
            compruebaOrden(p, todas, clics);
            porIndice << news::OrdenPorIndice(p.Modelo->orden());
        }
    // The clicks read a page of an index (the first by a kept key, the date, the detail, the number,
    // or a key followed by the date), and the others every row.
    // The priority over the state over the number: the state itself read value by value, the two
    // a combination of their values at a time.
    EXPECT_EQ(porIndice, (QList<bool>{true, true, true, true, true, true, true, true, true, //
                                      true, true, true, true, true, true, true, true, true}));

    // The priority over the task over the detail, each clicked while only the first page of the one
    // before was read: a page of each combination of a priority and a task in turn, through the
    // detail's index.
    {
        p.cmdEjecutarNov->click();
        QApplication::processEvents();
        const bool porDetalle = (descendente = !descendente);
        p.LvwNovedad_ColumnClick(5);
        ASSERT_TRUE(p.Modelo->hayMas());
        const bool porTarea = (descendente = !descendente);
        p.LvwNovedad_ColumnClick(4);
        ASSERT_TRUE(p.Modelo->hayMas());
        const bool porPrioridad = (descendente = !descendente);
        SCOPED_TRACE("the priority after the first page by the task over the detail");
        cuenta([&] { p.LvwNovedad_ColumnClick(0); });
        ASSERT_TRUE(news::OrdenPorIndice(p.Modelo->orden()));
        compruebaOrden(p, todas, {{5, porDetalle}, {4, porTarea}, {0, porPrioridad}});
    }

    // On a list just loaded, each column of a kept key clicked twice: down, then up.
    for (const int c : {0, 2, 3, 4, 5, 6, 7, 8}) {
        p.cmdEjecutarNov->click();
        QApplication::processEvents();
        for (int vez = 0; vez < 2; ++vez) {
            descendente = !descendente;
            SCOPED_TRACE(QStringLiteral("column %1 %2 on a list just loaded").arg(c).arg(descendente ? "down" : "up").toStdString());
            cuenta([&] { p.LvwNovedad_ColumnClick(c); });
            ASSERT_EQ(p.Modelo->orden(), (QList<news::OrdenColumna>{{c, descendente}}));
            ASSERT_TRUE(news::OrdenPorIndice(p.Modelo->orden()));
            compruebaOrden(p, todas, {{c, descendente}});
        }
    }

    // Sorted by the detail going up, its first page read: a record not read yet whose detail now
    // comes first shows at the top; a record read whose detail now goes past the rows read leaves
    // them. Another workstation changes them, and the notices name them.
    p.cmdEjecutarNov->click();
    QApplication::processEvents();
    if (!descendente) p.LvwNovedad_ColumnClick(8); // then the next click goes up
    p.LvwNovedad_ColumnClick(5);
    ASSERT_EQ(p.Modelo->orden().value(0), (news::OrdenColumna{5, false}));
    clics = p.Modelo->orden();
    std::reverse(clics.begin(), clics.end());
    ASSERT_EQ(p.Modelo->rowCount(), kPagina);
    const QString ultimaLeida = p.Modelo->texto(kPagina - 1, 9);
    const QString primeraLeida = p.Modelo->texto(0, 9);
    QString sinLeer;
    for (const news::FilaNovedad& x : todas)
        if (p.Modelo->filaDe(x.ID) < 0) sinLeer = x.ID;
    ASSERT_FALSE(sinLeer.isEmpty());
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET DETALLE = '!' WHERE ID = ?"), {sinLeer});
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET DETALLE = ? WHERE ID = ?"), {QStringLiteral("\uFFEE"), primeraLeida});
    cuenta([&] { p.Modelo->relee({sinLeer, primeraLeida}); });
    EXPECT_EQ(sentencias.size(), 1);
    EXPECT_GE(p.Modelo->filaDe(sinLeer), 0);
    EXPECT_EQ(p.Modelo->filaDe(primeraLeida), -1);
    EXPECT_GE(p.Modelo->filaDe(ultimaLeida), 0);
    const QStringList esperada = ordenadaComoAntes(news::ConsultaNovedades(f), clics);
    EXPECT_EQ(testsupport::TextosDeModelo(*p.Modelo), esperada.mid(0, p.Modelo->rowCount()));
    while (p.Modelo->hayMas()) alFinal(p);
    EXPECT_EQ(testsupport::TextosDeModelo(*p.Modelo), esperada);
}

// Several few-valued columns clicked one over the other (the priority, "Asignado a", "Tarea", "De",
// "CodigoEstado") are read a combination of their values at a time, each through the index of the
// first column after them: the rows are those of the list's own sort of every row, page after page.
// The first page ends exactly at the last row of the first priority (the next page starts after a row
// that is the last of its value); a value that few rows hold (an author, a task) is read through its
// own key's index; ties, empty names and rows of one time across the pages.
TEST_F(ListaPorPaginas, NestedFewValuedOrdersReadACombinationAtATime) {
    sqlite(QStringLiteral("INSERT INTO V_TA_TAREAS (IDTAREA, DESCRIPCION, HABILITARPARA) VALUES ('  AB', 'Ábaco', 'N')"));
    const QStringList autores = {"ADMIN", "admin", "zeta", "MGOMEZ"};
    const QStringList paras = {"MGOMEZ", "", "MGOMEZ"};
    const QStringList detalles = {"b", "B", "a", "", "a"};
    const QStringList tareas = {"   1", "   2", ""};
    const QStringList estados = {"   1", "   2", "   3"};
    const int n = 2 * kPagina + 40;
    sqlite(QStringLiteral("BEGIN"));
    for (int k = 0; k < n; ++k) {
        const QString fecha =
            QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(3600LL * (k / 4)).toString("yyyy-MM-dd HH:mm:ss");
        // The first page's rows (the priority's first value going up) are the first priority's.
        const int prioridad = k < kPagina ? 1 : 2 + k % 2;
        const qint64 id = novedad(k + 1, fecha, autores.at(k % autores.size()), paras.at((k / 3) % paras.size()), prioridad,
                                  detalles.at((k / 2) % detalles.size()), QStringLiteral("1120100001"),
                                  tareas.at((k / 5) % tareas.size()));
        sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET CODIGOESTADO = ? WHERE ID = ?"), {estados.at((k / 7) % 3), id});
        if (k % 9 == 0)
            novedad(5000 + k, fecha, QStringLiteral("ADMIN"), QStringLiteral("JPEREZ"), 1, QStringLiteral("ajeno"));
    }
    // An author and a task that few rows hold, among the rows of every priority.
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET USUARIO = 'Único' WHERE NUMERO % 97 = 3"));
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET IDTAREA = '  AB' WHERE NUMERO % 89 = 7"));
    sqlite(QStringLiteral("COMMIT"));

    news::PaginaNovedades p;
    abre(p);
    const QList<news::FilaNovedad> todas = news::ConsultaNovedades(filtroDe(p));
    ASSERT_GT(todas.size(), 2 * kPagina);

    // The clicks in turn, the last one first in the order.
    const QList<QList<int>> casos = {
        {7, 8, 0},       // the priority over the state over the number
        {5, 4, 0},       // the priority over the task over the detail
        {5, 4, 6},       // the author (one rare) over the task (one rare) over the detail
        {3, 0, 8},       // the state over the priority over the account
        {7, 4, 6, 2},    // "Asignado a" over the author over the task over the number
        {1, 2, 6, 0, 8}, // four few-valued columns over the date
    };
    bool descendente = false; // the page's first click goes down
    for (const QList<int>& clics : casos)
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            p.cmdEjecutarNov->click();
            QApplication::processEvents();
            QList<news::OrdenColumna> orden;
            for (int i = 0; i < clics.size(); ++i) {
                descendente = !descendente;
                orden.append({clics[i], descendente});
                if (i + 1 < clics.size()) p.LvwNovedad_ColumnClick(clics[i]);
            }
            QString nombre;
            for (const int c : clics) nombre += QString::number(c) + ' ';
            SCOPED_TRACE(QStringLiteral("clicks %1the last %2").arg(nombre, descendente ? "down" : "up").toStdString());
            cuenta([&] { p.LvwNovedad_ColumnClick(clics.back()); });
            ASSERT_EQ(p.Modelo->orden().size(), clics.size());
            ASSERT_TRUE(news::OrdenPorIndice(p.Modelo->orden()));
            compruebaOrden(p, todas, orden);
        }
}

// Rows whose sort keys are missing keep their place in every order a kept key gives, both ways,
// page after page: rows written by a program that does not keep the keys (an earlier version, to
// which the key's function is unknown: the table still takes its writes) or changed by it. The
// program then writes their keys, the same ones its function makes.
TEST_F(ListaPorPaginas, RowsWithoutTheirSortKeysKeepTheirPlace) {
    const QStringList detalles = {"b", "B", "á", "Á", "a", "a ", "línea\r\notra", "línea otra", "\U00010400x", "Ａ", "10", ""};
    const QStringList personas = {"ADMIN", "admin", "Ádmin", "zeta", "MGOMEZ", "", "MGOMEZ "};
    const QStringList cuentas = {"1120100001", "1120100002", "9999999999", " 1120100003"};
    const QStringList tareas = {"   1", "   2"};
    const int n = 2 * kPagina + 30;
    sqlite(QStringLiteral("BEGIN"));
    for (int k = 0; k < n; ++k) {
        const QString fecha =
            QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(3600LL * (k / 3)).toString("yyyy-MM-dd HH:mm:ss");
        novedad(k % 50 == 0 ? 7 : k + 1, fecha, personas.at(k % personas.size()), personas.at((k / 2) % personas.size()),
                1 + k % 4, detalles.at((k * 5) % detalles.size()), cuentas.at(k % cuentas.size()), tareas.at((k / 3) % 2),
                // every fiftieth of another business unit, its number shared
                k % 50 == 0 ? QString::number(k / 50 + 2).rightJustified(4) : QStringLiteral("   1"));
    }
    sqlite(QStringLiteral("COMMIT"));
    news::CompletaClavesOrden();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ORDEN_NUMERO IS NULL")).toInt(), 0);
    const QString sinNombres =
        QStringLiteral("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ORDEN_CUENTA IS NULL OR ORDEN_TAREA IS NULL "
                       "OR ORDEN_ESTADO IS NULL");
    ASSERT_EQ(valor(sinNombres).toInt(), 0);

    // The earlier program: the same file, without the keys' function.
    sqlite3* crudo = dbs->company();
    for (const int args : {1, 2})
        sqlite3_create_function_v2(crudo, "lista_clave", args, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(crudo, "lista_clave_renglon", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NO_THROW(sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET PARA = 'zeta' WHERE ID % 3 = 0")));
    EXPECT_NO_THROW(sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET DETALLE = DETALLE || 'x', PRIORIDAD = 2 WHERE ID % 5 = 0")));
    EXPECT_NO_THROW(novedad(5000, QStringLiteral("2026-01-02 09:00:00"), QStringLiteral("Zeta"), QStringLiteral("ádmin"), 3,
                            QStringLiteral("A")));
    // The names: a row's account, task and state changed; an account renamed, one added under a code
    // that named none, a task renamed, a state renamed and one taken away.
    EXPECT_NO_THROW(sqlite(QStringLiteral(
        "UPDATE MV_AGENDANOVEDADES SET CUENTA = '1120100003 ', IDTAREA = '   5', CODIGOESTADO = '   3' WHERE ID % 4 = 0")));
    EXPECT_NO_THROW(sqlite(QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = 'aaa primera' WHERE CODIGO = '1120100002'")));
    EXPECT_NO_THROW(sqlite(QStringLiteral(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, TIPOVISTA) VALUES ('9999999999', 'Nueva', 0, 'CL')")));
    EXPECT_NO_THROW(sqlite(QStringLiteral("UPDATE V_TA_TAREAS SET DESCRIPCION = 'zzz' WHERE IDTAREA = '   2'")));
    EXPECT_NO_THROW(sqlite(QStringLiteral("UPDATE V_TA_STATUS SET Descripcion = 'abierta' WHERE CODIGOESTADO = '   1'")));
    EXPECT_NO_THROW(sqlite(QStringLiteral("DELETE FROM V_TA_STATUS WHERE CODIGOESTADO = '   3'")));
    // The program again.
    namespace x = ado::sqlite::extensions_detail;
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const int args : {1, 2})
        sqlite3_create_function_v2(crudo, "lista_clave", args, det, nullptr, x::fnListaClave, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(crudo, "lista_clave_renglon", 1, det, nullptr, x::fnListaClaveRenglon, nullptr, nullptr, nullptr);
    const int sinClaves = valor(QStringLiteral("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ORDEN_NUMERO IS NULL")).toInt();
    ASSERT_GT(sinClaves, n / 3);
    const int sinClavesDeNombres = valor(sinNombres).toInt();
    ASSERT_GT(sinClavesDeNombres, n / 2);

    news::FiltroNovedades f;
    f.FechaDesde = QStringLiteral("01/01/2026");
    f.FechaHasta = QStringLiteral("31/03/2026");
    f.Usuario = QStringLiteral("MGOMEZ");
    f.Hoy = base::Clock::workstationNow().date();
    const QList<news::FilaNovedad> todas = news::ConsultaNovedades(f);
    ASSERT_GT(todas.size(), kPagina);
    for (const int c : {0, 1, 2, 3, 4, 5, 6, 7, 8})
        for (const bool descendente : {false, true}) {
            SCOPED_TRACE(QStringLiteral("column %1 %2").arg(c).arg(descendente ? "down" : "up").toStdString());
            f.Orden = {{c, descendente}};
            ASSERT_TRUE(news::OrdenPorIndice(f.Orden));
            QList<news::FilaNovedad> leidas;
            for (int pagina = 0; pagina < 10; ++pagina) {
                const QList<news::FilaNovedad> mas = news::ConsultaNovedades(f, kPagina, leidas.isEmpty() ? nullptr : &leidas.last());
                leidas << mas;
                if (mas.size() < kPagina) break;
            }
            QStringList textos;
            for (const news::FilaNovedad& r : leidas) textos << r.Textos().join(QLatin1Char('|'));
            EXPECT_EQ(textos, ordenadaComoAntes(todas, f.Orden));
        }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ORDEN_NUMERO IS NULL")).toInt(), sinClaves);
    EXPECT_EQ(valor(sinNombres).toInt(), sinClavesDeNombres);

    news::CompletaClavesOrden();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ORDEN_NUMERO IS NULL")).toInt(), 0);
    EXPECT_EQ(valor(sinNombres).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT COUNT(*) FROM MV_AGENDANOVEDADES N WHERE ORDEN_CUENTA IS NOT lista_clave((SELECT C.DESCRIPCION "
                  "FROM MA_CUENTAS C WHERE C.CODIGO = LTRIM(RTRIM(N.CUENTA)))) OR ORDEN_TAREA IS NOT lista_clave((SELECT "
                  "T.DESCRIPCION FROM V_TA_TAREAS T WHERE LTRIM(RTRIM(T.IDTAREA)) = LTRIM(RTRIM(N.IDTAREA)))) OR "
                  "ORDEN_ESTADO IS NOT lista_clave(N.CodigoEstado, (SELECT S.DESCRIPCION FROM V_TA_STATUS S WHERE "
                  "LTRIM(RTRIM(S.CODIGOESTADO)) = LTRIM(RTRIM(N.CodigoEstado))))"))
                  .toInt(),
              0);
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ORDEN_PARA IS NOT lista_clave(PARA) "
                  "OR ORDEN_USUARIO IS NOT lista_clave(USUARIO) OR ORDEN_DETALLE IS NOT lista_clave_renglon(DETALLE) "
                  "OR ORDEN_NUMERO IS NOT lista_clave(Numero) "
                  "OR ORDEN_PRIORIDAD IS NOT lista_clave(CASE WHEN PRIORIDAD > 0 THEN PRIORIDAD END)"))
                  .toInt(),
              0);
}

// Sorted by the account's name, the first page read: another workstation renames an account whose
// news come after that page, past another account's. The next pages put its news where the new name
// goes, as a reload would. A session kept from an account (whose news it shows without a name) sorts
// by reading every row: the kept key is of the name an administrator sees.
TEST_F(ListaPorPaginas, AnAccountRenamedElsewhereTakesItsNewsWhereItsNewNameGoes) {
    sqlite(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, TIPOVISTA) VALUES "
                          "('X1', 'zzz primera', 0, 'CL'), ('X2', 'mmm segunda', 0, 'CL'), ('X3', 'kkk tercera', 0, 'CL')"));
    const int n = 3 * kPagina + 10;
    sqlite(QStringLiteral("BEGIN"));
    for (int k = 0; k < n; ++k) {
        const QString fecha =
            QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(3600LL * (k / 2)).toString("yyyy-MM-dd HH:mm:ss");
        // The first page, going down, is the first account's; the two others' fill more than the next
        // page, the confidential account's among them.
        const QString cuenta = k < kPagina + 10 ? QStringLiteral("X1")
                               : k % 3 == 0     ? QStringLiteral("1120100003")
                               : k % 3 == 1     ? QStringLiteral(" X2")
                                                : QStringLiteral("x3");
        novedad(k + 1, fecha, QStringLiteral("ADMIN"), QStringLiteral("MGOMEZ"), 1 + k % 4, QStringLiteral("d"), cuenta);
    }
    sqlite(QStringLiteral("COMMIT"));
    news::PaginaNovedades p;
    abre(p);
    const news::FiltroNovedades f = filtroDe(p);

    p.LvwNovedad_ColumnClick(3);
    ASSERT_EQ(p.Modelo->orden(), (QList<news::OrdenColumna>{{3, true}}));
    ASSERT_TRUE(news::OrdenPorIndice(p.Modelo->orden()));
    ASSERT_EQ(p.Modelo->rowCount(), kPagina);
    EXPECT_EQ(p.Modelo->texto(kPagina - 1, 3), QStringLiteral("zzz primera"));
    sqlite(QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = 'aaa segunda' WHERE CODIGO = 'X2'"));
    while (p.Modelo->hayMas()) alFinal(p);
    const QStringList esperada = ordenadaComoAntes(news::ConsultaNovedades(f), p.Modelo->orden());
    EXPECT_EQ(testsupport::TextosDeModelo(*p.Modelo), esperada);
    EXPECT_EQ(p.Modelo->texto(n - 1, 3), QStringLiteral("aaa segunda"));

    // A user kept from the confidential account.
    data::gBaseDatos().gEsAdmin = false;
    p.cmdEjecutarNov->click();
    QApplication::processEvents();
    const QList<news::FilaNovedad> vistas = news::ConsultaNovedades(f);
    ASSERT_TRUE(std::any_of(vistas.cbegin(), vistas.cend(), [](const news::FilaNovedad& x) { return x.NombreCuenta.isEmpty(); }));
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez ? "clicked again" : "on a list just loaded");
        cuenta([&] { p.LvwNovedad_ColumnClick(3); });
        ASSERT_EQ(p.Modelo->orden().size(), 1);
        ASSERT_EQ(p.Modelo->orden().front().Columna, 3);
        compruebaOrden(p, vistas, p.Modelo->orden());
    }
    data::gBaseDatos().gEsAdmin = true;
}

// Sorted by a kept key or by the date, a page's statement walks that column's index and leaves it
// at the page's last row: the engine's plan of the statement the click runs sorts no reading of the
// index, only the rows without keys and the page itself. The key's index holds the date after it, so
// that a key followed by the date is one walk too, whichever way each goes.
TEST_F(ListaPorPaginas, ASortedPageWalksTheIndexOfItsColumn) {
    registros(kPagina + 20);
    news::PaginaNovedades p;
    abre(p);
    const QStringList nombres = {"PRIORIDAD", "", "PARA", "CUENTA", "TAREA", "DETALLE", "USUARIO", "NUMERO", "ESTADO"};
    const auto compruebaPlan = [&](int c, bool descendente, bool fechaDescendente) {
        ASSERT_EQ(sentencias.size(), 1);
        const QStringList plan = testsupport::planMotor(dbs->company(), {sentencias.front(), {}});
        const QString indice = c == 1 ? QStringLiteral("IX_MV_AGENDANOVEDADES_FECHA")
                                      : QStringLiteral("IX_MV_AGENDANOVEDADES_ORDEN_%1%2")
                                            .arg(nombres.at(c))
                                            .arg(c != 7 && descendente != fechaDescendente ? "_D" : "");
        const qsizetype desde = plan.indexOf(QRegularExpression(QStringLiteral("SEARCH N USING (COVERING )?INDEX %1 .*").arg(indice)));
        ASSERT_GE(desde, 0) << plan.join('\n').toStdString();
        for (qsizetype i = desde + 1;
             i < plan.size() && !plan[i].startsWith(QLatin1String("RIGHT")) && !plan[i].startsWith(QLatin1String("SCAN")); ++i)
            EXPECT_FALSE(plan[i].startsWith(QLatin1String("USE TEMP B-TREE FOR ORDER BY"))) << plan.join('\n').toStdString();
    };
    bool descendente = false;
    for (const int c : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        p.cmdEjecutarNov->click();
        QApplication::processEvents();
        for (int vez = 0; vez < 2; ++vez) {
            descendente = !descendente;
            SCOPED_TRACE(QStringLiteral("column %1 %2").arg(c).arg(descendente ? "down" : "up").toStdString());
            cuenta([&] { p.LvwNovedad_ColumnClick(c); });
            compruebaPlan(c, descendente, false);
        }
        if (c == 1) continue;
        // Then by the date, and by the column again: the date the other way from the column's.
        p.LvwNovedad_ColumnClick(1);
        const bool fecha = !descendente;
        descendente = !fecha;
        SCOPED_TRACE(QStringLiteral("column %1 %2 after the date").arg(c).arg(descendente ? "down" : "up").toStdString());
        cuenta([&] { p.LvwNovedad_ColumnClick(c); });
        ASSERT_EQ(p.Modelo->orden(), (QList<news::OrdenColumna>{{c, descendente}, {1, fecha}}));
        compruebaPlan(c, descendente, fecha);
    }
    // The priority over the detail's order: each priority's rows walk the detail's index, the engine
    // leaving out the other priorities; it sorts no reading of it. So with the task, then the
    // priority, over the detail, and with the priority over the state over the number: each
    // combination of their values walks the index of the column after them.
    const QList<QList<int>> anidados = {{5, 0}, {5, 4, 0}, {7, 8, 0}};
    for (const QList<int>& clics : anidados) {
        SCOPED_TRACE(QStringLiteral("%1 columns, over %2").arg(clics.size()).arg(clics.front()).toStdString());
        p.cmdEjecutarNov->click();
        QApplication::processEvents();
        for (int i = 0; i + 1 < clics.size(); ++i) p.LvwNovedad_ColumnClick(clics[i]);
        cuenta([&] { p.LvwNovedad_ColumnClick(clics.back()); });
        ASSERT_EQ(p.Modelo->orden().size(), clics.size());
        ASSERT_TRUE(news::OrdenPorIndice(p.Modelo->orden()));
        const QString indice = QStringLiteral("IX_MV_AGENDANOVEDADES_ORDEN_") + nombres.at(clics.front());
        int recorridas = 0;
        for (const QString& q : sentencias) {
            // A value's count goes no further than a rare value's rows.
            if (q.contains(QLatin1String("COUNT(*)"))) EXPECT_TRUE(q.contains(QLatin1String("LIMIT"))) << q.toStdString();
            if (!q.contains(QLatin1String("INDEXED BY ") + indice)) continue;
            ++recorridas;
            // The page is chosen among the news alone: the names its keys are made of are kept in the
            // row (read by a subquery for a row without them), none joined for each row walked.
            const QString eleccion = q.mid(q.indexOf(QLatin1String("WHERE N.ID IN (")));
            EXPECT_FALSE(eleccion.contains(QLatin1String(" JOIN "), Qt::CaseInsensitive)) << q.toStdString();
            const QStringList plan = testsupport::planMotor(dbs->company(), {q, {}});
            const qsizetype desde = plan.indexOf(QRegularExpression(QStringLiteral("SEARCH N USING (COVERING )?INDEX %1(_D)? .*").arg(indice)));
            ASSERT_GE(desde, 0) << plan.join('\n').toStdString();
            for (qsizetype i = desde + 1;
                 i < plan.size() && !plan[i].startsWith(QLatin1String("RIGHT")) && !plan[i].startsWith(QLatin1String("SCAN")); ++i)
                EXPECT_FALSE(plan[i].startsWith(QLatin1String("USE TEMP B-TREE FOR ORDER BY"))) << plan.join('\n').toStdString();
        }
        EXPECT_GE(recorridas, 1);
    }
    // The detail over other columns' order, each way: the page reads the whole group of news that share
    // the first detail to sort it by the columns after it. That walk reads the detail's index going up
    // alone (it carries the other kept keys, what their computed fallbacks are made of and the filter's
    // columns), not each row of the group from the table; so with the filter's account, task and
    // priorities set.
    for (const bool filtrada : {false, true})
        for (const bool descendente : {true, false}) {
            SCOPED_TRACE(QStringLiteral("the detail %1 over the others%2")
                             .arg(descendente ? "down" : "up", filtrada ? ", the filter narrowed" : "")
                             .toStdString());
            news::FiltroNovedades f = filtroDe(p);
            if (filtrada) {
                f.Cuenta = QStringLiteral("1120100001");
                f.IdTarea = QStringLiteral("1");
                f.Prioridades = {true, true, false, true};
            }
            f.Orden = {{5, descendente}, {4, false}, {3, true}, {2, false}, {1, true}, {0, false}, {8, true}, {7, false}, {6, true}};
            ASSERT_TRUE(news::OrdenPorIndice(f.Orden));
            cuenta([&] { news::ConsultaNovedades(f, kPagina); });
            ASSERT_EQ(sentencias.size(), 1);
            const QStringList plan = testsupport::planMotor(dbs->company(), {sentencias.front(), {}});
            EXPECT_GE(plan.indexOf(QRegularExpression(
                          QStringLiteral("SEARCH N USING COVERING INDEX IX_MV_AGENDANOVEDADES_ORDEN_DETALLE \\(.*"))),
                      0)
                << plan.join('\n').toStdString();
        }
}

// The editor's saves while the list has read its first page: each notice reads again the one record
// it names through the list's own statement, the operator's row stays chosen, and the list shows
// what a reload shows, a second workstation's change of the record included; a record that belongs
// past the rows read comes once, with its page.
TEST_F(ListaPorPaginas, ANoticeReadsAgainOnlyTheRecordItNames) {
    registros(3 * kPagina + 50);
    news::PaginaNovedades p;
    abre(p);
    const int leidas0 = p.Modelo->rowCount();
    ASSERT_EQ(leidas0, kPagina);
    const QString elegida = p.Modelo->texto(5, 9);
    const auto eligeQuinta = [&] {
        const int f = p.Modelo->filaDe(elegida);
        p.LvwNovedad->setCurrentIndex(p.Modelo->index(f, 0));
        p.LvwNovedad->selectionModel()->select(p.Modelo->index(f, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    const auto unaSola = [&](const char* caso) {
        SCOPED_TRACE(caso);
        ASSERT_EQ(sentencias.size(), 1) << sentencias.join('\n').toStdString();
        EXPECT_TRUE(sentencias.at(0).contains(QLatin1String("N.ID IN"), Qt::CaseInsensitive));
        EXPECT_LE(filasLeidas, 1);
        EXPECT_EQ(p.IdSeleccionado(), elegida);
        comoUnaRecarga(p);
    };

    // The detail of row 10, while a second workstation changes its task: both show.
    FrmNovedades* w = editor(p, 10);
    ASSERT_NE(w, nullptr);
    const QString id10 = w->ID;
    sqlite(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET IDTAREA = '   5' WHERE ID = ?"), {id10});
    w->PonTexto(QStringLiteral("Detalle"), QStringLiteral("con presupuesto"));
    eligeQuinta();
    f2(w);
    cuenta(entregaAvisos);
    unaSola("detail");
    const int f10 = p.Modelo->filaDe(id10);
    ASSERT_GE(f10, 0);
    EXPECT_EQ(p.Modelo->texto(f10, 5), "con presupuesto");
    EXPECT_EQ(p.Modelo->texto(f10, 4), "LIMPIEZA DE FILTROS Y SERPENTINAS");
    EXPECT_EQ(p.Modelo->rowCount(), leidas0);
    w->close();

    // The chosen row's date moved further down among the rows read: it goes there, still chosen.
    w = editor(p, p.Modelo->filaDe(elegida));
    ASSERT_NE(w, nullptr);
    w->PonTexto(QStringLiteral("Fecha"), QStringLiteral("05/01/2026"));
    f2(w);
    cuenta(entregaAvisos);
    unaSola("moved");
    EXPECT_GT(p.Modelo->filaDe(elegida), 5);
    w->close();

    // A record moved out of the filter (before its first date) leaves the list; one moved past the
    // rows read leaves them and comes back with its page.
    eligeQuinta();
    w = editor(p, 20);
    ASSERT_NE(w, nullptr);
    const QString fuera = w->ID;
    w->PonTexto(QStringLiteral("Fecha"), QStringLiteral("01/01/2025"));
    eligeQuinta();
    f2(w);
    cuenta(entregaAvisos);
    unaSola("out of the filter");
    EXPECT_EQ(p.Modelo->filaDe(fuera), -1);
    w->close();
    w = editor(p, 30);
    ASSERT_NE(w, nullptr);
    const QString despues = w->ID;
    w->PonTexto(QStringLiteral("Fecha"), QStringLiteral("09/03/2026"));
    eligeQuinta();
    f2(w);
    cuenta(entregaAvisos);
    unaSola("past the rows read");
    EXPECT_EQ(p.Modelo->filaDe(despues), -1);

    // A new record of today, with a follow-up among the rows read: the record comes with the last
    // page, the follow-up shows at once.
    w->PonTexto(QStringLiteral("Detalle"), QStringLiteral("nueva"));
    w->PonTexto(QStringLiteral("ConceptoNuevo"), QStringLiteral("volver a llamar"));
    w->PonTexto(QStringLiteral("FechaNueva"), QStringLiteral("02/01/2026"));
    w->PonTexto(QStringLiteral("HoraNueva"), QStringLiteral("09:30"));
    f2(w);
    ASSERT_EQ(w->ID, "0") << mensajes().join('\n').toStdString();
    cuenta(entregaAvisos);
    SCOPED_TRACE("new record and its follow-up");
    EXPECT_EQ(sentencias.size(), 1) << sentencias.join('\n').toStdString();
    EXPECT_EQ(p.IdSeleccionado(), elegida);
    comoUnaRecarga(p);
    const QStringList leidas = testsupport::TextosDeModelo(*p.Modelo);
    EXPECT_EQ(leidas.filter(QStringLiteral("|volver a llamar|")).size(), 1);
    EXPECT_TRUE(leidas.filter(QStringLiteral("|nueva|")).isEmpty());
    w->close();

    // Down to the end: every record once, as a reload shows them.
    while (p.Modelo->hayMas()) alFinal(p);
    EXPECT_EQ(testsupport::TextosDeModelo(*p.Modelo), todo(p));
    EXPECT_GE(p.Modelo->filaDe(despues), 0);
}

} // namespace
