// Pictures of the shared windows for a person to look at: written only when AGENDA_CAPTURAS names
// a folder (otherwise the test is skipped).
#include "ui/Dll_Display.h"
#include "ui/FhOcx.h"
#include "ui/FrmBuscar.h"
#include "ui/FrmImgNew.h"
#include "ui/FrmMsgBox.h"
#include "ui/FrmNotificacionAgenda.h"
#include "ui/ModNotificacion.h"

#include "base/Clock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// Opens the shared windows one after another with sample texts and saves each as a PNG. Nothing is
// compared, so the test tells only that the windows can be filled and drawn; judging the pictures
// is left to the person who opens them. Each window is closed or goes out of scope once its
// picture is taken.
class CapturasTest : public testsupport::ScriptedDialogsFixture {};

TEST_F(CapturasTest, SharedWindows) {
    const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (dir.isEmpty()) GTEST_SKIP() << "AGENDA_CAPTURAS not set";
    QDir().mkpath(dir);
    // grab() renders the widget itself rather than the screen, so other windows in front do not
    // spoil the picture; save() picks the format from the name's suffix.
    auto guarda = [&](QWidget* w, const char* nombre) { w->grab().save(QDir(dir).filePath(QString::fromLatin1(nombre))); };

    ui::Dll_Display& c = ui::gCartel();
    c.CartelInicio("Exportando a Excel", true);
    bool cancelado = false;
    c.CartelMostrar(cancelado, "Exportando a Excel", "Espere Por Favor", "1500 de 100000");
    guarda(c.Ventana(), "cartel.png");
    c.CartelCerrar();

    ui::FrmMsgBox m;
    m.Mensaje = "Mensaje Enviado correctamente";
    m.Titulo = "Aviso del mail";
    m.show();
    guarda(&m, "msgbox.png");

    // The agenda notice as the main window's poll fills and shows it.
    auto* n = new ui::FrmNotificacionAgenda();
    n->LblTitulo->setText("Consorcio Av. Rivadavia 5400");
    n->LblSubtitulo->setText("000100000001X");
    n->LblDesc->setText("Juan Pérez ha actualizado el estado a En curso, esperando repuestos del proveedor");
    ui::MostrarNotificacion(n, 0, 220, 5, 4275, 2205);
    guarda(n, "notificacion.png");
    n->close();

    // The period loaded below depends on today, so both clocks are fixed to keep the picture the
    // same on each run.
    base::Clock::setServerNow(QDateTime(QDate(2025, 12, 10), QTime(9, 0)));
    base::Clock::setWorkstationNow(QDateTime(QDate(2025, 12, 10), QTime(9, 0))); // no company connection here
    ui::FhOcx f;
    qint32 amarillo = 0xC0FFFF;
    f.DefineColorFondo(amarillo);
    f.CargarPeriodo("Semana Actual", "", "");
    f.show();
    guarda(&f, "fhocx.png");

    QStandardItemModel modelo;
    modelo.setHorizontalHeaderLabels({"", "Orden Trabajo", "Cliente"});
    modelo.appendRow({new QStandardItem("1"), new QStandardItem("OT 1"), new QStandardItem("Ferretería Güemes")});
    QTreeView lista;
    lista.setModel(&modelo);
    // The search window works on this list, so it is closed before lista and modelo go out of
    // scope.
    ui::FrmBuscar* b = ui::FrmBuscar::Mostrar(&lista);
    b->txtBuscar()->setText("güemes");
    b->CmdBuscar_Click();
    guarda(b, "buscar.png");
    b->close();
}

} // namespace
