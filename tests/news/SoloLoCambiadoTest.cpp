// The news editor opened from the news page, and another editor or another workstation saving the
// same record (or its maintained unit) before this one's F2: the save writes only what the operator
// changed in this editor, compared by value with what it loaded; everything else stays as stored.
#include "NovedadesFixture.h"
#include "support/Instantanea.h"

#include "news/FrmNovedades.h"
#include "news/PaginaNovedades.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace newstest;
using news::FrmNovedades;

namespace {

class SoloLoCambiado : public NovedadesFixture {
protected:
    void SetUp() override {
        NovedadesFixture::SetUp();
        sqlite("INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, CUENTA, DESCRIPCION, HsMantenimiento, HsSemanales, HsActuales, "
               "FhUltimoMantenimiento, FhProximoMantenimiento) VALUES ('EQ-1', '1120100001', 'Split living', 250, 40, "
               "1200, '2026-02-05 00:00:00', '2026-03-20 00:00:00')");
        news::PaginaNovedades::setAbreEditor(nullptr);
    }
    void TearDown() override {
        // Deleting one editor may take others with it: hold them by guarded pointers.
        QList<QPointer<QWidget>> editores;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (qobject_cast<FrmNovedades*>(t)) editores << t;
        for (const QPointer<QWidget>& e : editores) delete e.data();
        NovedadesFixture::TearDown();
    }
    static void entrega() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    // The page's "Edit" on the record's row: the editor it opens.
    FrmNovedades* editaDesdeLaPagina(news::PaginaNovedades& p, qint64 id) {
        QSet<QWidget*> antes;
        for (QWidget* t : QApplication::topLevelWidgets()) antes.insert(t);
        for (int f = 0; f < p.Modelo->rowCount(); ++f)
            if (p.Modelo->texto(f, p.Modelo->columnCount() - 1) == QString::number(id))
                p.LvwNovedad->setCurrentIndex(p.Modelo->index(f, 0));
        p.Toolbar3_ButtonClick(QStringLiteral("Edit"));
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<FrmNovedades*>(t); e && !antes.contains(t)) return e;
        return nullptr;
    }
    testsupport::Instantanea foto() {
        return testsupport::Instantanea::toma(dbs->company(), {"MV_AGENDANOVEDADES", "V_MA_MANTENIMIENTOS"});
    }
    QString fila(qint64 id, const char* columnas) {
        return valor(QStringLiteral("SELECT %1 FROM MV_AGENDANOVEDADES WHERE ID = ?").arg(QLatin1String(columnas)), {id})
            .toString();
    }
};

// Editor A of a record; the operator uses only the stopwatch, or types the detail and types it back,
// or changes the priority. Before A's F2 the detail and the assignee change elsewhere: through
// editor B (whose save A hears of) or through another workstation (which A never hears of). A's F2
// stores the stopwatch or the priority and leaves the detail and the assignee as stored.
TEST_F(SoloLoCambiado, TheNewsEditorWritesOnlyWhatTheOperatorChanged) {
    struct Caso {
        const char* nombre;
        std::function<void(FrmNovedades&)> tipea; // what the operator does in A
        const char* columna; // what A's save stores
        const char* esperado;
        bool otroPuesto; // the other change comes from another workstation, not from editor B
    };
    const Caso casos[] = {
        {"stopwatch, editor B",
         [](FrmNovedades& a) {
             a.TbarTimer_ButtonClick(QStringLiteral("Play"));
             a.TbarTimer_ButtonClick(QStringLiteral("Stop"));
         },
         "INICIO IS NOT NULL AND FIN IS NOT NULL", "1", false},
        {"stopwatch, other workstation",
         [](FrmNovedades& a) {
             a.TbarTimer_ButtonClick(QStringLiteral("Play"));
             a.TbarTimer_ButtonClick(QStringLiteral("Stop"));
         },
         "INICIO IS NOT NULL AND FIN IS NOT NULL", "1", true},
        {"detail typed and typed back, priority changed, other workstation",
         [](FrmNovedades& a) {
             a.PonTexto(QStringLiteral("Detalle"), QStringLiteral("Cambiar compresor"));
             a.PonTexto(QStringLiteral("Detalle"), QStringLiteral("Revisar compresor"));
             a.optPri1->setChecked(true);
         },
         "PRIORIDAD", "1", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sqlite("DELETE FROM MV_AGENDANOVEDADES");
        const qint64 id = novedad(5, "2026-03-09 10:00:00", "ADMIN", QStringLiteral("ADMIN"), 2, "Revisar compresor");
        news::PaginaNovedades p;
        p.InicializaNovedades();
        FrmNovedades* a = editaDesdeLaPagina(p, id);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->Texto(QStringLiteral("Detalle")), "Revisar compresor");
        c.tipea(*a);
        if (c.otroPuesto) {
            sqlite("UPDATE MV_AGENDANOVEDADES SET DETALLE = 'Revisar compresor y presiones', PARA = 'JPEREZ' WHERE ID = ?",
                   {id});
        } else {
            FrmNovedades* b = editaDesdeLaPagina(p, id);
            ASSERT_NE(b, nullptr);
            b->PonTexto(QStringLiteral("Detalle"), QStringLiteral("Revisar compresor y presiones"));
            b->cboUsuarios->setCurrentIndex(b->cboUsuarios->findText(QStringLiteral("JPEREZ")));
            ASSERT_TRUE(b->GrabaNovedad()) << mensajes().join('\n').toStdString();
            entrega();
            // A follows the values its operator left alone.
            EXPECT_EQ(a->Texto(QStringLiteral("Detalle")), "Revisar compresor y presiones");
        }
        const auto antes = foto();
        dlg->clear();
        tecla(a->Campo(QStringLiteral("Detalle")), Qt::Key_F2);
        ASSERT_EQ(mensajes(), QStringList());
        const auto d = antes.cambiosHasta(foto());
        EXPECT_EQ(d.tablas(), QStringList{"MV_AGENDANOVEDADES"}) << d.texto().toStdString();
        EXPECT_EQ(fila(id, "DETALLE || '|' || PARA"), "Revisar compresor y presiones|JPEREZ");
        EXPECT_EQ(fila(id, c.columna), QString::fromLatin1(c.esperado));
        delete a;
    }
}

// Two records of unit EQ-1 in two editors. B stores the unit's next visit (from its editor, or
// another workstation does); A types a detail and saves: the unit keeps B's next visit, and A's
// block shows it once B's save is told. A visit A calculates is stored.
TEST_F(SoloLoCambiado, TheUnitIsWrittenOnlyWithWhatTheOperatorChangedInIt) {
    for (const bool otroPuesto : {false, true}) {
        SCOPED_TRACE(otroPuesto ? "other workstation" : "editor B");
        const qint64 x = novedad(1, "2026-03-02 09:00:00", "ADMIN", QStringLiteral(""), 2, "visita uno");
        const qint64 y = novedad(2, "2026-03-03 09:00:00", "ADMIN", QStringLiteral(""), 2, "visita dos");
        sqlite("UPDATE MV_AGENDANOVEDADES SET CodigoMant = 'EQ-1' WHERE ID IN (?, ?)", {x, y});
        sqlite("UPDATE V_MA_MANTENIMIENTOS SET FhProximoMantenimiento = '2026-03-20 00:00:00' WHERE CODIGO = 'EQ-1'");
        news::PaginaNovedades p;
        p.InicializaNovedades();
        FrmNovedades* a = editaDesdeLaPagina(p, x);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->Texto(QStringLiteral("FhProximoMantenimiento")), "20/03/2026");
        if (otroPuesto) {
            sqlite("UPDATE V_MA_MANTENIMIENTOS SET FhProximoMantenimiento = '2026-04-15 00:00:00' WHERE CODIGO = 'EQ-1'");
        } else {
            FrmNovedades* b = editaDesdeLaPagina(p, y);
            ASSERT_NE(b, nullptr);
            b->PonTexto(QStringLiteral("FhProximoMantenimiento"), QStringLiteral("15/04/2026"));
            ASSERT_TRUE(b->GrabaNovedad()) << mensajes().join('\n').toStdString();
            entrega();
            EXPECT_EQ(a->Texto(QStringLiteral("FhProximoMantenimiento")), "15/04/2026");
            delete b;
        }
        a->PonTexto(QStringLiteral("Detalle"), QStringLiteral("visita uno, filtros cambiados"));
        dlg->clear();
        tecla(a->Campo(QStringLiteral("Detalle")), Qt::Key_F2);
        ASSERT_EQ(mensajes(), QStringList());
        EXPECT_EQ(valor("SELECT FhProximoMantenimiento FROM V_MA_MANTENIMIENTOS WHERE CODIGO = 'EQ-1'").toString().left(10),
                  "2026-04-15");
        EXPECT_EQ(fila(x, "DETALLE"), "visita uno, filtros cambiados");
        delete a;

        // What the operator calculates in the block is his change: it is stored.
        a = editaDesdeLaPagina(p, y);
        ASSERT_NE(a, nullptr);
        a->PonTexto(QStringLiteral("FhUltimoMantenimiento"), QStringLiteral("01/03/2026"));
        a->CmdCalcularVisita_Click();
        ASSERT_TRUE(a->GrabaNovedad()) << mensajes().join('\n').toStdString();
        EXPECT_EQ(valor("SELECT FhProximoMantenimiento FROM V_MA_MANTENIMIENTOS WHERE CODIGO = 'EQ-1'").toString().left(10),
                  "2026-04-14");
        delete a;
        sqlite("DELETE FROM MV_AGENDANOVEDADES");
    }
}

} // namespace
