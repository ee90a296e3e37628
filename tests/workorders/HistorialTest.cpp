// The state history page: newest movement first, every text escaped, written in the private
// temporary folder and shown without running anything.
#include "Captura.h"
#include "OrdenesFixture.h"

#include "base/Paths.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmVerHistorialEstados.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace ordenestest {
namespace historial {

// Checks the state history window from the database rows to the HTML file and the text shown in
// its browser. The tests insert orders and movements through the fixture, set the order and task
// on the window, and rely on show() to build the page. They then read the file at RutaPagina() and
// compare it with what the browser displays. The last test skips the window and asks
// clsVerHistorialEstados for the page text directly.
const QString OT = QStringLiteral("000200000030X");

class Historial : public OrdenesFixture {
protected:
    // Opened without the Text flag, so the CR LF pairs that the checks look for are kept. A file
    // that can't be opened records a failure but doesn't stop the test, and the caller goes on
    // with an empty text.
    QString lee(const QString& ruta) {
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll());
    }
};

TEST_F(Historial, PaginaDeLaOrdenConSusMovimientosEnOrden) {
    orden(OT);
    movimiento(100, OT, "", "   1", "2026-12-01 08:00:00", "Alta de la orden");
    movimiento(101, OT, "", "   2", "2026-12-02 09:15:00", "Asignada a <b>Juan</b> & \"equipo\"");
    movimiento(102, OT, "", "   3", "2026-12-03 14:40:00");
    movimiento(103, OT, "   1", "   5", "2026-12-04 10:00:00", "de una tarea: no va en la página de la orden");
    sqlite("UPDATE V_MV_STATUS SET IdTecnico = '   1' WHERE NROMOV = 101");
    // No name is expected for code 77, so its cell must still show the code and the dash, "  77-",
    // while code 1 gives "   1-JUAN PEREZ".
    sqlite("UPDATE V_MV_STATUS SET IdTecnico = '  77' WHERE NROMOV = 102");

    FrmVerHistorialEstados w;
    w.pOT = OT;
    w.show();
    const QString ruta = w.RutaPagina();
    EXPECT_TRUE(ruta.startsWith(base::tempDir())) << ruta.toStdString();
    EXPECT_TRUE(QFileInfo(ruta).fileName().startsWith("HistorialEstados")) << ruta.toStdString();
    const QString pagina = lee(ruta);
    // indexOf gives -1 for a missing text, so the chain 0 < p3 < p2 < p1 proves both that the
    // three states are present and that the newest comes first.
    const qsizetype p3 = pagina.indexOf("   3 - EN CURSO"), p2 = pagina.indexOf("   2 - ASIGNADA"),
                    p1 = pagina.indexOf("   1 - PENDIENTE");
    ASSERT_GT(p3, 0);
    EXPECT_LT(p3, p2);
    EXPECT_LT(p2, p1);
    EXPECT_FALSE(pagina.contains("de una tarea"));
    EXPECT_TRUE(pagina.contains("Asignada a &lt;b&gt;Juan&lt;/b&gt; &amp; &quot;equipo&quot;"));
    EXPECT_FALSE(pagina.contains("<b>Juan"));
    EXPECT_TRUE(pagina.contains("<TD CLASS=TableRow2>   1-JUAN PEREZ</TD>"));
    EXPECT_TRUE(pagina.contains("<TD CLASS=TableRow2>  77-</TD>"));
    EXPECT_TRUE(pagina.contains("Historial de Estados de: \r\n OT: " + OT + "\r\nTarea:  - "));
    EXPECT_TRUE(pagina.endsWith("</TABLE>\r\n"));
    // 32 pieces from split mean 31 line breaks in the style sheet, written beside the page.
    EXPECT_EQ(lee(base::tempDir() + "/Style_VeveDARU.css").split("\r\n").size(), 32);
    EXPECT_TRUE(w.wbExplorer->toPlainText().contains("EN CURSO"));
    w.resize(820, 330);
    Captura(&w, "historial_estados");

    // Shown again for a task: the same window shows the task's page.
    w.hide();
    // The task is given as "1" though its movement is stored as "   1"; the page must find it all
    // the same. The path read earlier is reused, so the file has to be rewritten in place.
    w.pTarea = "1";
    w.show();
    const QString tarea = lee(ruta);
    EXPECT_TRUE(tarea.contains("de una tarea"));
    EXPECT_FALSE(tarea.contains("Alta de la orden"));
    EXPECT_TRUE(tarea.contains("Tarea: 1 - MANTENIMIENTO PREVENTIVO"));
}

// Two histories open at once, as the work-order list opens them (modeless): each shows its own
// order in its own page, and a window shown again after a change of state shows the new movement.
TEST_F(Historial, DosVentanasAbiertasYUnCambioEntreDosMuestras) {
    const QString otra = QStringLiteral("000200000031X");
    orden(OT);
    orden(otra);
    movimiento(100, OT, "", "   1", "2026-12-01 08:00:00", "Alta de A");
    movimiento(101, otra, "", "   1", "2026-12-01 09:00:00", "Alta de B");
    QString rutaA;
    {
        FrmVerHistorialEstados a, b;
        a.pOT = OT;
        b.pOT = otra;
        a.show();
        b.show();
        rutaA = a.RutaPagina();
        EXPECT_NE(rutaA, b.RutaPagina());
        EXPECT_TRUE(a.wbExplorer->toPlainText().contains("Alta de A"));
        EXPECT_FALSE(a.wbExplorer->toPlainText().contains("Alta de B"));
        // Read after b has been shown, so a file shared by the two windows would already hold B's
        // movement here.
        EXPECT_TRUE(lee(rutaA).contains("Alta de A"));
        EXPECT_TRUE(lee(b.RutaPagina()).contains("Alta de B"));
        EXPECT_FALSE(lee(b.RutaPagina()).contains("Alta de A"));

        double nro = 0;
        QString obs = "Tecnico en camino", fecha;
        ABM_Varios::GrabarMovimientoEstado(nro, OT, "", "   3", "", obs, "OT", 1, fecha);
        // show() does nothing on a window already visible, so it must be hidden first for the page
        // to be built again.
        a.hide();
        a.show();
        EXPECT_TRUE(a.wbExplorer->toPlainText().contains("Tecnico en camino"));
        EXPECT_TRUE(a.wbExplorer->toPlainText().contains("Alta de A"));
        b.hide();
        b.show();
        EXPECT_FALSE(b.wbExplorer->toPlainText().contains("Tecnico en camino"));
    }
    // The path was copied out of the block because both windows are destroyed at its closing
    // brace.
    EXPECT_FALSE(QFile::exists(rutaA)); // the page goes with its window
}

TEST_F(Historial, SinMovimientosSoloLaCabecera) {
    clsVerHistorialEstados h;
    const QString pagina = h.ArmaPagina("T", "OT", OT, "");
    // With no movements inserted, the text stops right after the heading row.
    EXPECT_TRUE(pagina.endsWith("<TD CLASS=TableCaption> Tecnico </TD>\r\n</TR>\r\n"));
    EXPECT_TRUE(pagina.startsWith("<HTML><HEAD><META NAME=\"\"; GENERATOR; \"\"; CONTENT = \"\""));
}

} // namespace historial
} // namespace ordenestest
