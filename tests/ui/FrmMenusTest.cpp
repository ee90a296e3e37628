// The pop-up menu holder: the items of the menus the program pops up and the words they store,
// dismissed menus, arrays filled at run time, marks, and the real modal pop-up.
#include "ui/FrmMenus.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <vector>

namespace {

class FrmMenusTest : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        ui::resetFrmMenus();
    }
    void TearDown() override {
        ui::FrmMenus::setEjecutorMenu(nullptr);
        ui::resetFrmMenus();
        ScriptedDialogsFixture::TearDown();
    }
    // Pops the menu up and "clicks" the named item (nullptr: dismissed).
    static QString elige(const QString& menu, const QString& item) {
        ui::FrmMenus::setEjecutorMenu(
            [item](QMenu*, const QPoint&) -> QAction* { return item.isEmpty() ? nullptr : ui::gFrmMenus().Item(item); });
        return ui::gFrmMenus().MostrarMenu(menu);
    }
    // The visible captions of a menu, separators as "-".
    static QStringList captions(QMenu* m) {
        QStringList l;
        for (QAction* a : m->actions())
            if (a->isVisible()) l << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return l;
    }
};

TEST_F(FrmMenusTest, HolderHasItsThirtySevenMenusAndStartsEmpty) {
    ui::FrmMenus& m = ui::gFrmMenus();
    EXPECT_EQ(m.NombresMenus().size(), 37);
    EXPECT_TRUE(m.PRespuesta.isEmpty());
    EXPECT_FALSE(m.isVisible());
    for (const QString& n : m.NombresMenus()) EXPECT_NE(m.Menu(n), nullptr) << n.toStdString();
}

TEST_F(FrmMenusTest, MenusThePagesPopUpShowTheirItemsInOrder) {
    ui::FrmMenus& m = ui::gFrmMenus();
    EXPECT_EQ(captions(m.Menu("MNU_EmergenteXII")),
              (QStringList{"Editar Orden", "Finalizar Orden", "-", "Nueva Orden", "Cargar Tarea", "-",
                           "Cambiar Fechas  Cronograma", "Cambiar Cronograma ", "Cambiar Comprobante Origen", "-",
                           "Cambiar Estado", "Ver Historial Estados", "-", "Eliminar Ordenes Seleccionadas ", "-",
                           "Seleccionar Todas", "-", "Cancelar"}));
    EXPECT_EQ(
        captions(m.Menu("mnu_emergenteXXXIII")),
        (QStringList{"&Finalizar Tarea (Completada)", "&Insertar Tarea", "&Editar Tarea Original", "Cambiar &Técnico",
                     "&Imprimir Tarea", "-", "Cargar &Tarea", "-", " Cambiar Estado", "Ver Historial", "-", "&Cancelar"}));
    EXPECT_EQ(captions(m.Menu("MNU_CRM")), (QStringList{"Reimprimir Comprobante por Pantalla", "Cancelar"}));
    EXPECT_EQ(captions(m.Menu("MNU_Emergente_XV")), (QStringList{"Ver Detalle", "-", "Cancelar"}));
    EXPECT_EQ(captions(m.Menu("mnu_emergentexxxii")).size(), 4); // names are found without regard to case
}

TEST_F(FrmMenusTest, EveryItemOfTheMenusThePagesPopUpStoresItsWord) {
    // The seven menus the program pops up, item by item in their order: caption, then the word a
    // click stores ("-" marks a separator; nullptr an item without click handling, which leaves
    // PRespuesta as it was).
    struct Item {
        const char* caption;
        const char* palabra;
    };
    const Item S{"-", nullptr};
    const std::vector<std::pair<const char*, std::vector<Item>>> menus = {
        {"MNU_EmergenteXII",
         {{"Editar Orden", "EditarOrden"},
          {"Finalizar Orden", "FinalizarOrden"},
          S,
          {"Nueva Orden", "NuevaOrden"},
          {"Cargar Tarea", "CargarTareasDiarias"},
          S,
          {"Cambiar Fechas  Cronograma", "CambiarFechas"},
          {"Cambiar Cronograma ", "CambiarCronograma"},
          {"Cambiar Comprobante Origen", "CambiarOrigen"},
          S,
          {"Cambiar Estado", "CambiarEstado"},
          {"Ver Historial Estados", "HistorialEstados"},
          S,
          {"Eliminar Ordenes Seleccionadas ", "EliminarOrdenes"},
          S,
          {"Seleccionar Todas", "SeleccionarTodas"},
          S,
          {"Cancelar", ""}}},
        {"mnu_emergenteXXXII",
         {{"&Finalizar Nota de Pedido", "NP_Finalizar"},
          {"&Nueva Nota de Pedido", "NP_Nueva"},
          S,
          {"&Cancelar", "NP_Cancelar"}}},
        {"mnu_emergenteXXXIII",
         {{"&Finalizar Tarea (Completada)", "FinalizarTarea"},
          {"&Insertar Tarea", "Insertar"},
          {"&Editar Tarea Original", "Editar"},
          {"Cambiar &Técnico", "CambiaTecnico"},
          {"&Imprimir Tarea", "Imprimir"},
          S,
          {"Cargar &Tarea", "CargarTareasDiarias"},
          S,
          {" Cambiar Estado", "CambiarEstado"},
          {"Ver Historial", "HistorialEstados"},
          S,
          {"&Cancelar", nullptr}}},
        {"MNU_EmergenteXXVI", {{"Editar", "Editar"}, S, {"Cancelar", "Cancelar"}}},
        {"MENU_EMERGENTE_CONSULTA_SALDOS",
         {{"Detalle de Comprobantes Pendientes", "ACCESO_A_COMPROBANTES"},
          {"Reporte Cuenta Corriente", "MENU_EMERGENTE_CONSULTA_CTACTE"},
          {"Reporte Cuenta Corriente Resumido", "MENU_EMERGENTE_CONSULTA_CTACTERES"},
          {"Consulta Cheques en Cartera", "ACCESO_A_CHEQUES_EN_CARTERA"},
          S,
          {"Ingresar Cobranzas", "ACCESO_A_PAGOS_COBRANZAS"},
          S,
          {"Ingreso a Cuenta", "ACCESO_A_CUENTA"},
          {"Ingreso a CRM del Cliente", "ACCESO_A_CRM"},
          S,
          {"Enviar e-Mail", "MENU_EMERGENTE_CONSULTA_SALDOS_EMAIL"},
          S,
          {"Cancelar", ""}}},
        {"MNU_CRM", {{"Reimprimir Comprobante por Pantalla", "Reimpresion"}, {"Cancelar", ""}}},
        {"mnu_EmergenteXXXIIV",
         {{"&Nueva Novedad", "Nuevo"},
          {"&Editar Novedad", "Edit"},
          S,
          {"&Convertir en Tarea", "ConvertirTarea"},
          S,
          {"&Cancelar", ""}}},
    };
    ui::FrmMenus& m = ui::gFrmMenus();
    for (const auto& [nombre, items] : menus) {
        QMenu* menu = m.Menu(QString::fromUtf8(nombre));
        ASSERT_NE(menu, nullptr) << nombre;
        const QList<QAction*> acciones = menu->actions();
        ASSERT_EQ(acciones.size(), qsizetype(items.size())) << nombre;
        for (size_t i = 0; i < items.size(); ++i) {
            QAction* a = acciones[qsizetype(i)];
            const Item& it = items[i];
            const std::string donde = std::string(nombre) + " / " + it.caption;
            if (QString::fromUtf8(it.caption) == "-") {
                EXPECT_TRUE(a->isSeparator()) << donde;
                continue;
            }
            EXPECT_EQ(a->text(), QString::fromUtf8(it.caption)) << donde;
            EXPECT_TRUE(a->isVisible()) << donde;
            // The page clears the word, pops the menu up and the operator clicks this item.
            ui::FrmMenus::setEjecutorMenu([a](QMenu*, const QPoint&) { return a; });
            m.PRespuesta.clear();
            const QString palabra = m.MostrarMenu(QString::fromUtf8(nombre));
            const QString esperada = it.palabra ? QString::fromUtf8(it.palabra) : QString();
            EXPECT_EQ(palabra, esperada) << donde;
            EXPECT_EQ(m.PRespuesta, esperada) << donde;
        }
    }
}

TEST_F(FrmMenusTest, DismissedMenuAndItemsWithoutWord) {
    ui::FrmMenus& m = ui::gFrmMenus();
    // Dismissed after clearing: "".
    m.PRespuesta.clear();
    EXPECT_EQ(elige("MNU_EmergenteXII", QString()), "");
    EXPECT_EQ(m.PRespuesta, "");

    // A caller that does not clear first still gets "" from MostrarMenu, though PRespuesta keeps
    // the previous choice (the pending-items lists pop MNU_CRM up that way).
    elige("MNU_CRM", "MNU_CRM_Reimpresion");
    EXPECT_EQ(elige("MNU_CRM", QString()), "");
    EXPECT_EQ(m.PRespuesta, "Reimpresion");

    // "&Cancelar" of the task list has no click handling: the word stays "".
    m.PRespuesta.clear();
    EXPECT_EQ(elige("mnu_emergenteXXXIII", "mnu_emergenteXXXIII_Cancelar"), "");
    EXPECT_EQ(m.PRespuesta, "");

    // A cancel item that stores "" empties a previous word.
    m.PRespuesta = QStringLiteral("EditarOrden");
    EXPECT_EQ(elige("MNU_EmergenteXII", "EmergenteXII_Cancelar"), "");
    EXPECT_EQ(m.PRespuesta, "");
}

TEST_F(FrmMenusTest, MarkedItemsKeepTheirMarkAndHiddenItemsStartHidden) {
    ui::FrmMenus& m = ui::gFrmMenus();
    QAction* aprobar = m.Item("MNU_EmergenteVIAprobar");
    ASSERT_NE(aprobar, nullptr);
    EXPECT_TRUE(aprobar->isChecked());
    EXPECT_EQ(elige("MNU_EmergenteVI", "MNU_EmergenteVIAprobar"), "Aprobar");
    EXPECT_TRUE(aprobar->isChecked());
    EXPECT_EQ(elige("MNU_EmergenteVII", "MNU_EmergenteVII_Contratar"), "Contratar");
    EXPECT_TRUE(m.Item("MNU_EmergenteVII_Contratar")->isChecked());
    EXPECT_FALSE(m.Item("MNU_Emergente_XV_VerAsiento")->isVisible());
    // A caller may change an item before popping the menu up.
    m.Item("MENU_EMERGENTE_CONSULTA_SALDOS_CRM")->setVisible(false);
    EXPECT_FALSE(captions(m.Menu("MENU_EMERGENTE_CONSULTA_SALDOS")).contains("Ingreso a CRM del Cliente"));
}

TEST_F(FrmMenusTest, ArraysFilledAtRunTimeStoreCaptionOrTag) {
    ui::FrmMenus& m = ui::gFrmMenus();
    QAction* t1 = m.AgregarElemento("MNU_EmergenteIII_Tecnicos", "  Juan Pérez  ");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->property("index").toInt(), 1);
    // The new element sits with the array, above the separator and "Cancelar".
    EXPECT_EQ(captions(m.Menu("MNU_EmergenteIII")), (QStringList{"(Tecnico)", "  Juan Pérez  ", "-", "Cancelar"}));
    m.show();
    ui::FrmMenus::setEjecutorMenu([t1](QMenu*, const QPoint&) { return t1; });
    EXPECT_EQ(m.MostrarMenu("MNU_EmergenteIII"), "Juan Pérez");
    EXPECT_FALSE(m.isVisible()); // the technicians' array hides the holder

    QAction* campo = m.AgregarElemento("Mnu_Campo", "Fecha", "FECHA_ALTA");
    ui::FrmMenus::setEjecutorMenu([campo](QMenu*, const QPoint&) { return campo; });
    EXPECT_EQ(m.MostrarMenu("MNU_EmergenteXIII"), "FECHA_ALTA");
    EXPECT_EQ(m.Elementos("Mnu_Campo").size(), 2);
    m.QuitarElementos("Mnu_Campo");
    EXPECT_EQ(m.Elementos("Mnu_Campo").size(), 1);
    EXPECT_EQ(m.AgregarElemento("NoExiste", "x"), nullptr);
}

TEST_F(FrmMenusTest, RealPopUpIsModalAndTheClickRunsBeforeItReturns) {
    ui::FrmMenus& m = ui::gFrmMenus();
    // Esc on the open menu: nothing runs.
    QTimer::singleShot(50, [] {
        if (QWidget* p = QApplication::activePopupWidget()) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(p, &esc);
        }
    });
    m.PRespuesta.clear();
    EXPECT_EQ(m.MostrarMenu("MNU_EmergenteXXVI", QPoint(100, 100)), "");
    EXPECT_EQ(m.PRespuesta, "");

    // Down then Enter chooses the first item ("Editar").
    QTimer::singleShot(50, [] {
        if (QWidget* p = QApplication::activePopupWidget()) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(p, &down);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(p, &enter);
        }
    });
    EXPECT_EQ(m.MostrarMenu("MNU_EmergenteXXVI", QPoint(100, 100)), "Editar");
    EXPECT_EQ(m.PRespuesta, "Editar");
}

} // namespace
