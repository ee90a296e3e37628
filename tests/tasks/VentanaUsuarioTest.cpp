// The panel in the main window across start-up, a change of user and a restart: it works for the
// technician of the user at the keyboard and shows only what a save would write.
#include "TareasFixture.h"

#include "data/ConfigForm.h"
#include "tasks/Grabacion.h"

#include <QApplication>
#include <QLineEdit>

using namespace tareastest;

namespace {

class VentanaUsuario : public TareasFixture {
protected:
    // "Nuevo", task 3, save: the technician of the new task row.
    QString tecnicoDeUnaTareaNueva(tasks::PanelTareas& m) {
        nuevaTareaDeLaOrden1(m);
        dlg->clear();
        EXPECT_TRUE(tasks::ValidarTarea(m)) << mensajes().join(QLatin1Char('\n')).toStdString();
        bool fallo = true;
        const tasks::ResultadoGrabacion r = tasks::GrabaTarea(m, true, fallo);
        EXPECT_TRUE(r.grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
        return valor(QStringLiteral("SELECT IDTECNICO FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ? ORDER BY ID DESC LIMIT 1"),
                     {r.orden})
            .toString();
    }
};

TEST_F(VentanaUsuario, TasksTakeTheTechnicianOfTheUserAtTheKeyboard) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(tecnicoDeUnaTareaNueva(f->Modelo()), "   6"); // ADMIN's
    w->AsignaUsuario(QStringLiteral("JPEREZ"));
    EXPECT_EQ(tecnicoDeUnaTareaNueva(f->Modelo()), "   1"); // JPEREZ's
}

TEST_F(VentanaUsuario, AfterARestartThePanelShowsNoTaskItDoesNotHold) {
    {
        auto w = abreVentana();
        tasks::FrmCargaTareas* f = panel(*w);
        ASSERT_TRUE(tasks::CargaFilaLista(f->Modelo(), QStringLiteral("2"), tasks::TipoFila::Tarea));
        QApplication::processEvents();
        ASSERT_EQ(f->txtFields(QStringLiteral("NUMERO"))->text(), "00000001");
        // What closing the window stores for the user.
        ASSERT_TRUE(ModGlobal::GrabaConfigForm(w.get()));
    }
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    QApplication::processEvents();
    for (const char* df : {"SUCURSAL", "NUMERO", "LETRA", "IdTarea", "Descripcion", "CUENTA"}) {
        SCOPED_TRACE(df);
        const QString campo = QString::fromLatin1(df);
        EXPECT_EQ(f->txtFields(campo)->text(), f->Modelo().texto(campo));
    }
    EXPECT_EQ(f->txtFields(QStringLiteral("Descripcion"))->text(), "");
}

} // namespace
