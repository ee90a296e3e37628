// The task list's column widths across a restart: stored in twips for this user and window only,
// shown again at the size the operator left them, and the saved width wider than the list measured
// against the list's real width once the page is shown. The list keeps several rows under the panel.
#include "TareasFixture.h"
#include "support/Instantanea.h"
#include "support/LocaleScope.h"

#include "data/Twips.h"
#include "tasks/ListaTareas.h"
#include "tasks/PaginaTareasLista.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <tuple>

namespace tareastest {
namespace {

class AnchosColumnasTest : public TareasFixture {
protected:
    void SetUp() override {
        TareasFixture::SetUp();
        app::setConstructorListaTareas(&tasks::PaginaTareasLista::Construye);
    }
    void TearDown() override {
        app::setConstructorListaTareas(nullptr);
        TareasFixture::TearDown();
    }
    static QTableView* lista(app::frmMain& w) {
        auto* l = tasks::PaginaTareasLista::De(w);
        return l ? l->LvwDiario : nullptr;
    }
    // A width saved in the table: (window, user, column caption, twips).
    void guardaAnchos(std::initializer_list<std::tuple<const char*, const char*, const char*, int>> anchos) {
        for (const auto& [formulario, usuario, columna, twips] : anchos)
            sqlite(QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO, USUARIO, TIPOOBJETO, NOMBRE, PROPIEDAD, "
                                  "DATAFIELD, VALOR) VALUES (?, ?, 'ListView', 'LvwDiario', 'ColWidth', ?, ?)"),
                   {QString::fromLatin1(formulario), QString::fromLatin1(usuario), QString::fromLatin1(columna),
                    QString::number(twips)});
    }
    // The main window started as the operator starts it, and its task list once the page is laid out.
    QTableView* abreLista(std::unique_ptr<app::frmMain>& w) {
        w = abreVentana();
        QApplication::processEvents();
        return lista(*w);
    }
    static QList<int> anchos(QTableView* v) {
        QList<int> r;
        for (int i = 0; i < v->horizontalHeader()->count(); ++i) r << v->horizontalHeader()->sectionSize(i);
        return r;
    }
    static QList<int> orden(QTableView* v) {
        QList<int> r;
        for (int i = 0; i < v->horizontalHeader()->count(); ++i) r << v->horizontalHeader()->visualIndex(i);
        return r;
    }
    // The stored layout of the list, row by row.
    QString disposicionGuardada() {
        return valor(QStringLiteral("SELECT group_concat(FORMULARIO || '|' || USUARIO || '|' || DATAFIELD || '|' || "
                                    "PROPIEDAD || '=' || VALOR, ';') FROM (SELECT * FROM TA_CONFIG_FORM WHERE "
                                    "NOMBRE = 'LvwDiario' ORDER BY FORMULARIO, USUARIO, DATAFIELD, PROPIEDAD, ID)"))
            .toString();
    }
    QString ancho(const QString& titulo) {
        return valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE FORMULARIO = 'frmMain' AND USUARIO = 'ADMIN' "
                                    "AND NOMBRE = 'LvwDiario' AND DATAFIELD = ? AND PROPIEDAD = 'ColWidth'"),
                     {titulo})
            .toString();
    }
};

} // namespace

TEST_F(AnchosColumnasTest, LosAnchosQueDejoElOperadorVuelvenTrasReiniciar) {
    // Rows of another user and of another window that the restart must not touch.
    guardaAnchos({{"frmMain", "MGOMEZ", "Cliente", 4000}, {"FrmOtra", "ADMIN", "Cliente", 4000}});
    std::unique_ptr<app::frmMain> w;
    QTableView* v = abreLista(w);
    ASSERT_NE(v, nullptr);
    QHeaderView* h = v->horizontalHeader();
    h->resizeSection(tasks::CT_Orden, 150);
    h->resizeSection(tasks::CT_Adicional, 260);
    h->resizeSection(tasks::CT_Cliente, 140);
    const QList<int> dejados = anchos(v);

    const auto antes = testsupport::Instantanea::toma(dbs->company(), {QStringLiteral("TA_CONFIG_FORM")});
    ASSERT_TRUE(w->Form_Unload());
    w.reset();
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), antes.tablas()));
    // Only this user's rows of this window are replaced.
    const auto& t = d.porTabla.value(QStringLiteral("TA_CONFIG_FORM"));
    ASSERT_FALSE(t.insertadas.isEmpty());
    for (const QStringList* filas : {&t.insertadas, &t.borradas})
        for (const QString& f : *filas)
            EXPECT_TRUE(f.contains(QStringLiteral("|FORMULARIO=frmMain|")) && f.contains(QStringLiteral("|USUARIO=ADMIN|")))
                << f.toStdString();
    for (const auto& c : t.cambiadas) ADD_FAILURE() << c.first.toStdString() << " -> " << c.second.toStdString();
    // In twips, at the screen's resolution.
    EXPECT_EQ(ancho(QStringLiteral("Orden Trabajo")), QString::number(data::PixelesATwips(150)));
    EXPECT_EQ(ancho(QStringLiteral("Adicional")), QString::number(data::PixelesATwips(260)));

    // The restart: the window is built again and shown on the "Tareas" page.
    std::unique_ptr<app::frmMain> w2;
    QTableView* v2 = abreLista(w2);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(anchos(v2), dejados);
    // The list shows several rows under the docked panel at 1280 x 800.
    const int fila = v2->verticalHeader()->defaultSectionSize();
    EXPECT_GE(v2->viewport()->height() / fila, 3) << v2->viewport()->height();
}

TEST_F(AnchosColumnasTest, UnAnchoGuardadoMasAnchoQueLaListaSeMideConElAnchoRealDeLaLista) {
    // A width saved on a wider screen than this one, and one within this list.
    guardaAnchos({{"frmMain", "ADMIN", "Adicional", 60000}, {"frmMain", "ADMIN", "Cliente", 4000}});
    std::unique_ptr<app::frmMain> w;
    QTableView* v = abreLista(w);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->isVisible());
    const qint64 real = data::PixelesATwips(v->width());
    ASSERT_GT(real, 4000 * 3);
    EXPECT_EQ(v->horizontalHeader()->sectionSize(tasks::CT_Adicional),
              data::TwipsAPixeles(double(std::lround(double(real) / 3.0))));
    EXPECT_EQ(v->horizontalHeader()->sectionSize(tasks::CT_Cliente), data::TwipsAPixeles(4000));
}

// What a start on an Argentine desktop left when the program misread its stored numbers: every
// width but one at one narrow width and the columns in reverse order. Such widths are no layout an
// operator makes: the list shows its design layout at once; the order (which an operator could
// choose) comes back to the design one with one click on "Restablecer anchos de columna", which
// also replaces the stored rows.
TEST_F(AnchosColumnasTest, UnaDisposicionDaniadaNoSeAplicaYSeRestableceConUnClic) {
    std::unique_ptr<app::frmMain> w;
    QTableView* v = abreLista(w);
    ASSERT_NE(v, nullptr);
    const QList<int> disenio = anchos(v), ordenDisenio = orden(v);
    ASSERT_TRUE(w->Form_Unload());
    w.reset();
    const QString guardadaDisenio = disposicionGuardada();
    ASSERT_TRUE(guardadaDisenio.contains(QStringLiteral("ColPosition")));

    sqlite(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '390' WHERE NOMBRE = 'LvwDiario' AND PROPIEDAD = 'ColWidth'"));
    sqlite(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '1080' WHERE NOMBRE = 'LvwDiario' AND PROPIEDAD = 'ColWidth' "
                          "AND DATAFIELD = 'Orden Trabajo'"));
    sqlite(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = CAST(%1 - CAST(VALOR AS INTEGER) AS TEXT) "
                          "WHERE NOMBRE = 'LvwDiario' AND PROPIEDAD = 'ColPosition'")
               .arg(tasks::CT_Columnas + 1));
    v = abreLista(w);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(anchos(v), disenio);
    EXPECT_EQ(orden(v), ordenDisenio);
    ASSERT_TRUE(w->Form_Unload());
    w.reset();
    EXPECT_EQ(disposicionGuardada(), guardadaDisenio);

    // Only the order reversed: that is the operator's to choose, and the menu takes it back.
    sqlite(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = CAST(%1 - CAST(VALOR AS INTEGER) AS TEXT) "
                          "WHERE NOMBRE = 'LvwDiario' AND PROPIEDAD = 'ColPosition'")
               .arg(tasks::CT_Columnas + 1));
    v = abreLista(w);
    ASSERT_NE(v, nullptr);
    EXPECT_NE(orden(v), ordenDisenio);
    auto* restablece = v->horizontalHeader()->findChild<QAction*>(QStringLiteral("RestableceAnchosColumna"));
    ASSERT_NE(restablece, nullptr);
    EXPECT_EQ(restablece->text(), QStringLiteral("Restablecer anchos de columna"));
    EXPECT_TRUE(v->horizontalHeader()->actions().contains(restablece));
    restablece->trigger();
    EXPECT_EQ(orden(v), ordenDisenio);
    EXPECT_EQ(anchos(v), disenio);
    // Stored at once: a start that ends abruptly now still finds the design layout.
    EXPECT_EQ(disposicionGuardada(), guardadaDisenio);
    ASSERT_TRUE(w->Form_Unload());
    w.reset();

    // The task's description at width 0, the rest as the operator left them: no operator hides it.
    sqlite(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '0' WHERE NOMBRE = 'LvwDiario' AND PROPIEDAD = 'ColWidth' "
                          "AND DATAFIELD = 'Descripcion'"));
    v = abreLista(w);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(anchos(v), disenio);
}

// The layout an operator leaves on an Argentine desktop is stored and read back as under C.
TEST_F(AnchosColumnasTest, LaDisposicionGuardadaEsLaMismaBajoElEscritorioArgentino) {
    auto dejaYReabre = [&](const char* locale, QString& guardada, QList<int>& reabierta) {
        testsupport::LocaleScope scope(locale);
        ASSERT_TRUE(scope.ok()) << scope.motivo().toStdString();
        sqlite(QStringLiteral("DELETE FROM TA_CONFIG_FORM"));
        std::unique_ptr<app::frmMain> w;
        QTableView* v = abreLista(w);
        ASSERT_NE(v, nullptr);
        QHeaderView* h = v->horizontalHeader();
        h->resizeSection(tasks::CT_Orden, 151);
        h->resizeSection(tasks::CT_Cliente, 243);
        h->moveSection(h->visualIndex(tasks::CT_Cliente), 0);
        ASSERT_TRUE(w->Form_Unload());
        w.reset();
        guardada = disposicionGuardada();
        v = abreLista(w);
        ASSERT_NE(v, nullptr);
        reabierta = anchos(v) + orden(v);
        EXPECT_EQ(v->horizontalHeader()->sectionSize(tasks::CT_Orden), 151);
        ASSERT_TRUE(w->Form_Unload());
    };
    QString enC, enArgentina;
    QList<int> vistaC, vistaArgentina;
    dejaYReabre("C.UTF-8", enC, vistaC);
    dejaYReabre(testsupport::kLocaleArgentina, enArgentina, vistaArgentina);
    EXPECT_EQ(enArgentina, enC);
    EXPECT_EQ(vistaArgentina, vistaC);
}

} // namespace tareastest
