// A person typing into the task-entry panel of the main window at 1280 x 800 and moving on with
// Tab, as offices do: a task code changed and left with Tab, and the number of an existing order
// typed to add a task to it. The task rows are compared before and after each save.
#include "TareasFixture.h"
#include "support/Instantanea.h"

#include "tasks/Grabacion.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QWindow>

using namespace tareastest;
using testsupport::Instantanea;

namespace {

class TipeoPanel : public TareasFixture {
protected:
    void SetUp() override {
        TareasFixture::SetUp();
        w = abreVentana();
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        f = panel(*w);
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override {
        w.reset();
        TareasFixture::TearDown();
    }

    QLineEdit* campo(const char* df) const { return f->txtFields(QString::fromLatin1(df)); }
    QString texto(const char* df) const { return campo(df)->text(); }

    // A key pressed and released where the keyboard's focus is.
    static void tecla(int key, const QString& t = QString()) {
        QWidget* destino = QApplication::focusWidget();
        ASSERT_NE(destino, nullptr);
        QKeyEvent pulsa(QEvent::KeyPress, key, Qt::NoModifier, t);
        QApplication::sendEvent(destino, &pulsa);
        QKeyEvent suelta(QEvent::KeyRelease, key, Qt::NoModifier, t);
        QApplication::sendEvent(destino, &suelta);
        QApplication::processEvents();
    }
    static void escribe(const QString& t) {
        for (QChar c : t) tecla(c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()), QString(c));
    }
    // A click on the field through its window, as the mouse gives it: the window decides where the
    // focus goes (a field closed to the click takes none).
    static void clic(QWidget* e) {
        const QPointF centro(e->rect().center());
        const QPointF enVentana(e->mapTo(e->window(), centro.toPoint()));
        QWindow* ventana = e->window()->windowHandle();
        ASSERT_NE(ventana, nullptr);
        QMouseEvent pulsa(QEvent::MouseButtonPress, enVentana, e->mapToGlobal(centro), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(ventana, &pulsa);
        QMouseEvent suelta(QEvent::MouseButtonRelease, enVentana, e->mapToGlobal(centro), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
        QApplication::sendEvent(ventana, &suelta);
        QApplication::processEvents();
    }
    // Clicks into the field, selects what it holds and types over it.
    void tipea(const char* df, const QString& t) {
        clic(campo(df));
        ASSERT_EQ(QApplication::focusWidget(), campo(df)) << df;
        campo(df)->selectAll();
        escribe(t);
    }
    // An order typed as the operator types it: branch, Tab, number, Tab, Tab over the letter and
    // the complement.
    void tipeaOrden(const QString& sucursal, const QString& numero) {
        tipea("SUCURSAL", sucursal);
        tecla(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), campo("NUMERO"));
        campo("NUMERO")->selectAll();
        escribe(numero);
        tecla(Qt::Key_Tab);
        tecla(Qt::Key_Tab);
        tecla(Qt::Key_Tab);
    }
    // A picture for a person to look at when AGENDA_CAPTURAS names a folder.
    void foto(const QString& nombre) {
        const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        w->grab().save(QDir(dir).filePath(nombre));
    }
    Instantanea tareas() { return Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTETAREAS")}); }
    QStringList filaNueva(const Instantanea& antes) {
        const auto d = antes.cambiosHasta(tareas());
        EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
        EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")) + d.borradas(QStringLiteral("V_MV_CPTETAREAS")), 0)
            << d.texto().toStdString();
        auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral(
            "SELECT IDCOMPROBANTE, IDTAREA, DESCRIPCION, HORAS, VALORHORA_S_IVA FROM V_MV_CPTETAREAS ORDER BY ID DESC"));
        QStringList r;
        if (!rs || rs->Eof()) return r;
        for (int i = 0; i < 5; ++i) r << rs->Fields().Item(i).Value().toString().trimmed();
        return r;
    }

    std::unique_ptr<app::frmMain> w;
    tasks::FrmCargaTareas* f = nullptr;
};

// Order 1 of the test company, task 6 checked with Enter, then another code typed over it.
TEST_F(TipeoPanel, ACodeLeftWithTabBringsItsOwnDescriptionTimeAndRate) {
    tecla(Qt::Key_F3);
    tipeaOrden(QStringLiteral("1"), QStringLiteral("1"));
    tipea("IdTarea", QStringLiteral("6"));
    tecla(Qt::Key_Return);
    ASSERT_EQ(texto("Descripcion"), "DIAGNOSTICO Y PRESUPUESTO");

    // Typed and left with Tab: the box shows the new code's data at once.
    tipea("IdTarea", QStringLiteral("1"));
    tecla(Qt::Key_Tab);
    EXPECT_EQ(texto("Descripcion"), "MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT");
    EXPECT_EQ(texto("TiempoEstimado"), "01:30");
    // A description the operator then types himself is the one saved.
    ASSERT_EQ(QApplication::focusWidget(), campo("Descripcion"));
    campo("Descripcion")->selectAll();
    escribe(QStringLiteral("MANTENIMIENTO DEL SPLIT DEL LOCAL"));
    tecla(Qt::Key_Tab);

    const Instantanea antes = tareas();
    dlg->clear();
    tecla(Qt::Key_F2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filaNueva(antes), (QStringList{QStringLiteral("000100000001X"), QStringLiteral("1"),
                                             QStringLiteral("MANTENIMIENTO DEL SPLIT DEL LOCAL"), QStringLiteral("90"),
                                             QStringLiteral("18000")}));
}

// F2 pressed while the typed code still has the focus: nothing is saved with the code before's
// data; the panel shows the new code's, says so, and the next F2 saves them.
TEST_F(TipeoPanel, F2InTheCodeBoxFillsTheNewCodeAndSavesNothingYet) {
    tecla(Qt::Key_F3);
    tipeaOrden(QStringLiteral("1"), QStringLiteral("1"));
    tipea("IdTarea", QStringLiteral("6"));
    tecla(Qt::Key_Return);
    tipea("IdTarea", QStringLiteral("1"));

    const Instantanea antes = tareas();
    dlg->clear();
    tecla(Qt::Key_F2);
    const auto d = antes.cambiosHasta(tareas());
    EXPECT_TRUE(d.porTabla.value(QStringLiteral("V_MV_CPTETAREAS")).insertadas.isEmpty()) << d.texto().toStdString();
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes().at(0).startsWith(QStringLiteral("Atención|Se completaron la descripción, el tiempo y el "
                                                           "importe de la tarea 1")))
        << mensajes().at(0).toStdString();
    EXPECT_EQ(texto("Descripcion"), "MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT");

    dlg->clear();
    tecla(Qt::Key_F2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filaNueva(antes),
              (QStringList{QStringLiteral("000100000001X"), QStringLiteral("1"),
                           QStringLiteral("MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT"), QStringLiteral("90"),
                           QStringLiteral("18000")}));
}

// Adding a task to an existing order: the order's customer shows as soon as the number is left,
// the closed account box takes the click and the digits typed into it land nowhere else.
TEST_F(TipeoPanel, AnOrderNumberLeftWithTabShowsItsCustomerAndTypingGoesNowhereElse) {
    tecla(Qt::Key_F3);
    const QString fecha = texto("FECHA");
    tipeaOrden(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), campo("FECHA"));
    EXPECT_EQ(texto("CUENTA"), "1120100001");
    EXPECT_EQ(texto("RAZON_SOCIAL"), "CONSORCIO AV. RIVADAVIA 5400");
    EXPECT_EQ(texto("MATRICULA"), "SPLIT-0001");
    foto(QStringLiteral("tareas-orden-existente.png"));

    dlg->clear();
    clic(campo("CUENTA"));
    EXPECT_EQ(QApplication::focusWidget(), campo("CUENTA"));
    escribe(QStringLiteral("1120100002"));
    // Neither typing nor the look-up (F5) changes the order's customer.
    eligeEnLista(QStringLiteral("1120100002"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(texto("CUENTA"), "1120100001");
    EXPECT_EQ(texto("FECHA"), fecha);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();

    tipea("IdTarea", QStringLiteral("3"));
    tecla(Qt::Key_Tab);
    const Instantanea antes = tareas();
    const Instantanea orden = Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTE")});
    dlg->clear();
    tecla(Qt::Key_F2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filaNueva(antes).value(0), "000100000001X");
    // The order keeps its customer.
    EXPECT_EQ(valor(QStringLiteral("SELECT CUENTA || '|' || NOMBRE FROM V_MV_CPTE WHERE IDCOMPROBANTE = '000100000001X'"))
                  .toString(),
              "1120100001|CONSORCIO AV. RIVADAVIA 5400");
    const auto d = orden.cambiosHasta(Instantanea::toma(dbs->company(), orden.tablas()));
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTE")) + d.borradas(QStringLiteral("V_MV_CPTE")), 0) << d.texto().toStdString();
}

// A new line on an order another workstation changed after the panel showed it: the order keeps the
// other workstation's customer, name and technician, and the line's state movement stores that
// customer (the order's as stored), not the panel's copy; a technician the operator then changes in
// the panel is written to the order, and the customer still is not.
TEST_F(TipeoPanel, ANewLineWritesOfTheOrderOnlyWhatTheOperatorChanged) {
    const auto cabecera = [this] {
        return valor(QStringLiteral("SELECT CUENTA || '|' || NOMBRE || '|' || IDTECNICO FROM V_MV_CPTE WHERE "
                                    "IDCOMPROBANTE = '000100000001X'"))
            .toString();
    };
    tecla(Qt::Key_F3);
    tipeaOrden(QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_EQ(texto("CUENTA"), "1120100001");
    ASSERT_EQ(texto("IDTecnico"), "6");
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET CUENTA = '1120100002', NOMBRE = 'SUPERMERCADO LA ESQUINA S.A.', "
                          "IDTECNICO = '   2' WHERE IDCOMPROBANTE = '000100000001X'"));
    tipea("IdTarea", QStringLiteral("3"));
    tecla(Qt::Key_Tab);
    tipea("CodigoEstado", QStringLiteral("2"));
    tecla(Qt::Key_Tab);
    const qint64 movimientos = cuenta(QStringLiteral("V_MV_STATUS"));
    Instantanea antes = tareas();
    dlg->clear();
    tecla(Qt::Key_F2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filaNueva(antes).value(0), "000100000001X");
    EXPECT_EQ(cabecera(), "1120100002|SUPERMERCADO LA ESQUINA S.A.|   2");
    ASSERT_EQ(cuenta(QStringLiteral("V_MV_STATUS")), movimientos + 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT IDTAREA || '|' || IDESTADO || '|' || CUENTA FROM V_MV_STATUS ORDER BY NROMOV "
                                   "DESC LIMIT 1"))
                  .toString(),
              "   3|   2|1120100002");

    // The next line, with the technician the operator types.
    tipea("IDTecnico", QStringLiteral("1"));
    tecla(Qt::Key_Tab);
    tipea("IdTarea", QStringLiteral("6"));
    tecla(Qt::Key_Tab);
    antes = tareas();
    dlg->clear();
    tecla(Qt::Key_F2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filaNueva(antes).value(0), "000100000001X");
    EXPECT_EQ(cabecera(), "1120100002|SUPERMERCADO LA ESQUINA S.A.|   1");
}

// A priority chosen for the loaded line: another workstation's change of the line stays, and a line
// another workstation deleted is said to be gone, with nothing written.
TEST_F(TipeoPanel, APriorityForALineChangedOrDeletedElsewhere) {
    ASSERT_TRUE(tasks::CargaFilaLista(f->Modelo(), QStringLiteral("2"), tasks::TipoFila::Tarea));
    sqlite(QStringLiteral("UPDATE V_MV_CPTETAREAS SET DESCRIPCION = 'REVISADO EN OTRO PUESTO' WHERE ID = 2"));
    dlg->clear();
    f->OptPrioridad[0]->click();
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION || '|' || PRIORIDAD FROM V_MV_CPTETAREAS WHERE ID = 2")).toString(),
              "REVISADO EN OTRO PUESTO|1");

    sqlite(QStringLiteral("DELETE FROM V_MV_CPTETAREAS WHERE ID = 2"));
    const Instantanea antes =
        Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_DIARIOS")});
    dlg->clear();
    f->OptPrioridad[2]->click();
    EXPECT_EQ(mensajes(),
              QStringList{QStringLiteral(
                  "Aviso al Usuario|La tarea ya no existe: otro puesto la eliminó. No se cambió la prioridad.")});
    const auto d = antes.cambiosHasta(Instantanea::toma(dbs->company(), antes.tablas()));
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
}

// A number no order has, left with Tab: refused once, and the focus goes back to the number.
TEST_F(TipeoPanel, AnUnknownOrderLeftWithTabIsRefusedOnceAndTheFocusGoesBack) {
    tecla(Qt::Key_F3);
    dlg->clear();
    tipeaOrden(QStringLiteral("1"), QStringLiteral("77"));
    EXPECT_EQ(mensajes(), QStringList{QStringLiteral("Aviso al operador!!!|La Orden de Trabajo informada no existe!!!")});
    EXPECT_EQ(QApplication::focusWidget(), campo("NUMERO"));
    EXPECT_EQ(texto("CUENTA"), "");
    // Only the number looks active: the box that was being entered keeps no colour, selection or
    // cursor of its own.
    QStringList activos;
    for (QLineEdit* e : f->findChildren<QLineEdit*>(QStringLiteral("txtFields"))) {
        const bool coloreado = e->palette().color(QPalette::Base) == QColor(0, 255, 255);
        if (coloreado || e->hasSelectedText()) activos << e->property("DataField").toString();
    }
    EXPECT_EQ(activos, QStringList{QStringLiteral("NUMERO")});
    foto(QStringLiteral("tareas-orden-rechazada.png"));
}

// Codes left with Tab: the name beside a technician or a state is the name of the code in its box,
// and leaving checks nothing and says nothing (an unknown code shows no name; Enter refuses it).
TEST_F(TipeoPanel, TheNameBesideACodeLeftWithTabIsThatCodesName) {
    tecla(Qt::Key_F3);
    ASSERT_EQ(f->lblTecnico->text(), "SERGIO MARTINEZ");
    dlg->clear();
    struct Caso {
        const char* campo;
        const char* codigo;
        const char* tecnico; // lblTecnico afterwards
        const char* estado; // lblEstado afterwards
    } const casos[] = {
        {"IDTecnico", "2", "CARLOS RODRIGUEZ", ""},
        {"IDTecnico2", "4", "CARLOS RODRIGUEZ y MATIAS GONZALEZ", ""},
        {"IDTecnico", "99", "MATIAS GONZALEZ", ""},
        {"CodigoEstado", "3", "MATIAS GONZALEZ", "EN CURSO"},
        {"CodigoEstado", "2", "MATIAS GONZALEZ", "ASIGNADA"},
        {"CodigoEstado", "77", "MATIAS GONZALEZ", ""},
        {"CodigoEstado", "3", "MATIAS GONZALEZ", "EN CURSO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.codigo);
        tipea(c.campo, QString::fromLatin1(c.codigo));
        tecla(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), campo(c.campo));
        EXPECT_EQ(f->lblTecnico->text(), QString::fromUtf8(c.tecnico));
        EXPECT_EQ(f->lblEstado->text(), QString::fromUtf8(c.estado));
    }
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    foto(QStringLiteral("tareas-nombres-al-salir.png"));
    // Enter still checks: the unknown state is refused there.
    tipea("CodigoEstado", QStringLiteral("77"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(mensajes(), QStringList{QStringLiteral("Aviso al operador!!!|El codigo de estado ingresado no existe!")});
}

// Order 1 holds a whole-order movement to EN CURSO. A new line typed in state ASIGNADA (allowed only
// from PENDIENTE) is judged by the movements of its own task code: task 5 has none and is stored
// with its state; task 1, whose line is EN CURSO, is refused by the panel and nothing is stored.
TEST_F(TipeoPanel, ANewLinesStateIsJudgedByItsTaskCodeNotByTheWholeOrder) {
    sqlite(QStringLiteral("INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, "
                          "USUARIO, CUENTA, SECUENCIA) VALUES (3, '   1', 'OT', '000100000001X', '', '   3', "
                          "'2026-03-07 09:00:00', 'ADMIN', '1120100001', 1)"));
    const QStringList tablas = {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_STATUS")};
    struct Caso {
        const char* tarea;
        const char* mensaje; // null: stored with its state
    } const casos[] = {{"5", nullptr}, {"1", "Atención|Los Estados previos que admite el estado: "}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tarea);
        tecla(Qt::Key_F3);
        tipeaOrden(QStringLiteral("1"), QStringLiteral("1"));
        tipea("IdTarea", QString::fromLatin1(c.tarea));
        tecla(Qt::Key_Return);
        tipea("CodigoEstado", QStringLiteral("2"));
        tecla(Qt::Key_Return);
        const Instantanea antes = Instantanea::toma(dbs->company(), tablas);
        dlg->clear();
        tecla(Qt::Key_F2);
        const auto d = antes.cambiosHasta(Instantanea::toma(dbs->company(), tablas));
        if (!c.mensaje) {
            EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
            ASSERT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1) << d.texto().toStdString();
            EXPECT_EQ(valor(QStringLiteral("SELECT IDTAREA || '|' || IDESTADO FROM V_MV_STATUS ORDER BY NROMOV DESC LIMIT 1"))
                          .toString(),
                      "   5|   2");
        } else {
            ASSERT_EQ(mensajes().size(), 1);
            EXPECT_TRUE(mensajes().at(0).startsWith(QString::fromUtf8(c.mensaje))) << mensajes().at(0).toStdString();
            EXPECT_TRUE(mensajes().at(0).contains(QStringLiteral("El estado actual es:    3 EN CURSO")))
                << mensajes().at(0).toStdString();
            EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
        }
    }
}

} // namespace
