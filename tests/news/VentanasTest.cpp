// The news editor and the news page as the operator uses them: defaults of a new record, the field
// checks, a save refused by the database that keeps what was typed, a save that clears the window
// for the next record, the stopwatch buttons; the page's filters, its row actions and the main
// window's page on the demo company (with pictures when AGENDA_CAPTURAS names a folder).
#include "NovedadesFixture.h"

#include "app/Inicio.h"
#include "app/frmMain.h"
#include "base/Paths.h"
#include "data/Sesion.h"
#include "news/FrmNovedades.h"
#include "news/Novedades.h"
#include "news/PaginaNovedades.h"
#include "tools/demodb/DemoGenerator.h"
#include "support/SaleConTab.h"
#include "support/TrazaMotor.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <gtest/gtest.h>

using namespace newstest;
using news::FrmNovedades;

namespace {

class EditorNovedades : public NovedadesFixture {
protected:
    std::unique_ptr<FrmNovedades> abre(const QString& id = QStringLiteral("0")) {
        auto w = std::make_unique<FrmNovedades>();
        w->ID = id;
        w->Form_Load();
        return w;
    }
    static void escribe(FrmNovedades& w, const QString& campo, const QString& texto) { w.PonTexto(campo, texto); }
    static void enter(FrmNovedades& w, const QString& campo) { tecla(w.Campo(campo), Qt::Key_Return); }
};

TEST_F(EditorNovedades, NewRecordDefaults) {
    novedad(4, "2026-03-01 08:00:00", "ADMIN", QStringLiteral(""), 2);
    auto w = abre();
    EXPECT_EQ(w->windowTitle(), "Novedades");
    EXPECT_EQ(w->Texto("Numero"), "5");
    EXPECT_EQ(w->Texto("Fecha"), "10/03/2026");
    EXPECT_EQ(w->Texto("Hora"), "11:30:00");
    EXPECT_EQ(w->lblTimer->text(), "00:00:00");
    EXPECT_EQ(w->lblInicio->text(), "00:00:00");
    EXPECT_EQ(w->lblFin->text(), "00:00:00");
    EXPECT_EQ(w->LblCuenta->text(), "...");
    EXPECT_EQ(w->lblTarea->text(), "...");
    EXPECT_EQ(w->lblEstado->text(), "...");
    EXPECT_TRUE(w->optPri2->isChecked());
    EXPECT_FALSE(w->optPri4->isVisibleTo(w.get()));
    EXPECT_EQ(w->cboUsuarios->currentText(), "");
    EXPECT_EQ(w->cboUsuarios->findText("TECNICOS"), -1); // groups are not listed
    EXPECT_GE(w->cboUsuarios->findText("MGOMEZ"), 1);
    EXPECT_FALSE(w->FrmMantenimiento->isVisibleTo(w.get())); // a new record has no unit
    EXPECT_EQ(w->MSFlexGrid1->item(0, 0)->text(), "   2 - ASIGNADA"); // states by description
    w->MSFlexGrid1_Click(5);
    EXPECT_EQ(w->Texto("CodigoEstado"), "5");
    EXPECT_EQ(w->lblEstado->text(), "FINALIZADA");
}

// The editor reaches a field by the data field it was built with, in any case and with blanks,
// without asking every field for its bound name again at each reach (a save reaches them dozens of
// times): a name bound after the window was built is not looked at.
TEST_F(EditorNovedades, FieldsAreReachedByTheNamesTheyWereBuiltWith) {
    auto w = abre();
    for (QWidget* f : w->txtFields) {
        const QString campo = f->property("DataField").toString();
        EXPECT_EQ(w->Campo(campo), f) << campo.toStdString();
        EXPECT_EQ(w->Campo(QStringLiteral(" ") + campo.toLower() + QStringLiteral(" ")), f) << campo.toStdString();
    }
    EXPECT_EQ(w->Campo(QStringLiteral("NoEsUnCampo")), nullptr);
    QWidget* detalle = w->Campo(QStringLiteral("Detalle"));
    detalle->setProperty("DataField", QStringLiteral("OtroNombre"));
    EXPECT_EQ(w->Campo(QStringLiteral("Detalle")), detalle);
    EXPECT_EQ(w->Campo(QStringLiteral("OtroNombre")), nullptr);
}

TEST_F(EditorNovedades, FieldChecksOnEnter) {
    sqlite("INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, CUENTA, DESCRIPCION) VALUES ('EQ-9', '1120100002', 'Camara')");
    auto w = abre();
    w->show();
    struct Caso {
        const char* campo;
        QString texto;
        QString mensaje; // "" accepted
    };
    const QList<Caso> casos = {
        {"Fecha", "", "Debe ingresar una fecha!!!"},
        {"Fecha", "30/02/2026", "Debe ingresar un formato de fecha válido!!!"},
        {"Cuenta", "999", "La cuenta ingresada es inexistente."},
        {"Cuenta", "1120100001", ""},
        {"IdTarea", "2", "La tarea ingresada es inexistente."}, // exists, but not for news
        {"IdTarea", "12", ""},
        {"CodigoEstado", "9", "El codigo de estado ingresado es inexistente."},
        {"CodigoEstado", "3", ""},
        {"CodigoMant", "NOEXISTE", "El codigo de mantenimiento ingresado es inexistente."},
        {"CodigoMant", "EQ-9",
         "El codigo de cliente asociado (1120100002) al mantenimiento es distinto al codigo de cliente ingresado!"},
    };
    for (const Caso& c : casos) {
        dlg->clear();
        escribe(*w, c.campo, c.texto);
        enter(*w, c.campo);
        QStringList esperado;
        if (!c.mensaje.isEmpty()) esperado << c.mensaje;
        EXPECT_EQ(mensajes(), esperado) << c.campo << " " << c.texto.toStdString();
        EXPECT_EQ(w->HuboError, !c.mensaje.isEmpty()) << c.campo;
    }
    EXPECT_EQ(w->LblCuenta->text(), "CONSORCIO AV. RIVADAVIA 5400");
    EXPECT_EQ(w->windowTitle(), "CONSORCIO AV. RIVADAVIA 5400 (Novedades)");
    EXPECT_EQ(w->lblTarea->text(), "LLAMADO DE SEGUIMIENTO AL CLIENTE");
    EXPECT_EQ(w->lblEstado->text(), "EN CURSO");
    EXPECT_EQ(dlg->questions().last().title, "Atención");
}

// A code left with Tab (or a click elsewhere): the name beside it is the name of the code in the
// box, "..." for an unknown one; leaving checks nothing and says nothing. The same on the page's
// filters.
TEST_F(EditorNovedades, TheNameBesideACodeFollowsItWhenTheFieldIsLeft) {
    auto w = abre();
    w->show();
    news::PaginaNovedades p;
    p.InicializaNovedades();
    struct Caso {
        QWidget* campo;
        QString texto;
        QLabel* etiqueta;
        QString nombre;
    };
    const QList<Caso> casos = {
        {w->Campo("IdTarea"), "12", w->lblTarea, "LLAMADO DE SEGUIMIENTO AL CLIENTE"},
        {w->Campo("IdTarea"), "99", w->lblTarea, "..."},
        {w->Campo("CodigoEstado"), "3", w->lblEstado, "EN CURSO"},
        {w->Campo("CodigoEstado"), "", w->lblEstado, "..."},
        {p.Campo("Cuenta"), "1120100001", p.lblCuenta, "CONSORCIO AV. RIVADAVIA 5400"},
        {p.Campo("Cuenta"), "123", p.lblCuenta, "..."},
        {p.Campo("IdTarea"), "5", p.lbltarea, "LIMPIEZA DE FILTROS Y SERPENTINAS"},
        {p.Campo("IdTarea"), "3", p.lbltarea, "..."}, // a task not for news
    };
    dlg->clear();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        auto* e = qobject_cast<QLineEdit*>(c.campo);
        ASSERT_NE(e, nullptr);
        e->setText(c.texto);
        testsupport::SaleConTab(e);
        EXPECT_EQ(c.etiqueta->text(), c.nombre);
        EXPECT_EQ(e->text(), c.texto);
    }
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditorNovedades, RefusedSaveKeepsTheInputAndASavedOneClearsTheWindow) {
    auto w = abre();
    w->show();
    escribe(*w, "Cuenta", "1120100001");
    escribe(*w, "IdTarea", "12");
    escribe(*w, "Detalle", "Llamar a D'Angelo por el presupuesto");
    escribe(*w, "ConceptoNuevo", "Volver a llamar");
    escribe(*w, "FechaNueva", "12/03/2026");
    escribe(*w, "HoraNueva", "10:00");
    w->cboUsuarios->setCurrentIndex(w->cboUsuarios->findText("MGOMEZ"));
    w->optPri3->setChecked(true);

    sqlite("CREATE TRIGGER rechaza BEFORE INSERT ON CalendarEvents BEGIN SELECT RAISE(ABORT, 'agenda rechazada'); END");
    tecla(w->Campo("Detalle"), Qt::Key_F2);
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES"), 0);
    EXPECT_EQ(cuenta("MV_AGENDAMEMO"), 0);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions().at(0).prompt.contains("agenda rechazada"));
    EXPECT_EQ(w->Texto("Detalle"), "Llamar a D'Angelo por el presupuesto");
    EXPECT_EQ(w->Texto("ConceptoNuevo"), "Volver a llamar");
    EXPECT_EQ(w->cboUsuarios->currentText(), "MGOMEZ");
    EXPECT_EQ(w->ID, "0");

    sqlite("DROP TRIGGER rechaza");
    dlg->clear();
    tecla(w->Campo("Detalle"), Qt::Key_F2);
    EXPECT_TRUE(dlg->questions().isEmpty());
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES"), 2);
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES", "Numero = 1 AND PRIORIDAD = 3 AND PARA = 'MGOMEZ' AND "
                                           "DETALLE = 'Llamar a DAngelo por el presupuesto'"),
              1);
    EXPECT_EQ(cuenta("CalendarEvents", "TC = 'NVDD' AND IdComprobante = '2'"), 1);
    // Cleared for the next record, with a fresh number; F2 again finds no detail.
    EXPECT_EQ(w->Texto("Detalle"), "");
    EXPECT_EQ(w->Texto("Numero"), "3");
    EXPECT_EQ(w->ID, "0");
    tecla(w->Campo("Fecha"), Qt::Key_F2);
    EXPECT_EQ(mensajes(), QStringList{"Debe completar el Detalle."});
    EXPECT_TRUE(w->isVisible());
}

// The customer's name the save shows beside the account, however long, leaves the window as wide as
// it was.
TEST_F(EditorNovedades, ALongCustomerNameDoesNotWidenTheWindowOnSave) {
    // Nearly as long as an account's name may be (100 characters).
    sqlite("UPDATE MA_CUENTAS SET DESCRIPCION = 'CONSORCIO DE PROPIETARIOS DEL EDIFICIO DE AVENIDA RIVADAVIA 5400 "
           "ESQUINA ACOYTE Y JOSE MARIA MORENO' WHERE CODIGO = '1120100001'");
    auto w = abre();
    w->show();
    QApplication::processEvents();
    const int ancho = w->width();
    escribe(*w, "Cuenta", "1120100001");
    escribe(*w, "IdTarea", "12");
    escribe(*w, "Detalle", "Revisar la bomba del tanque");
    tecla(w->Campo("Detalle"), Qt::Key_F2);
    EXPECT_TRUE(dlg->questions().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES"), 1);
    QApplication::processEvents();
    EXPECT_EQ(w->width(), ancho);
    // The name typed again shows beside the account within the same width.
    escribe(*w, "Cuenta", "1120100001");
    enter(*w, "Cuenta");
    QApplication::processEvents();
    EXPECT_TRUE(w->LblCuenta->text().startsWith(QStringLiteral("CONSORCIO DE PROPIETARIOS")));
    EXPECT_EQ(w->width(), ancho);
}

TEST_F(EditorNovedades, LoadedRecordShowsItsFieldsAndUnit) {
    sqlite("INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, CUENTA, DESCRIPCION, HsMantenimiento, HsSemanales, "
           "FhUltimoMantenimiento) VALUES ('EQ-1', '1120100001', 'Split', 250, 40, '2024-03-01 00:00:00')");
    const qint64 id = novedad(9, "2026-03-02 14:05:09", "ADMIN", QStringLiteral("mgomez"), 4, "revisar");
    sqlite("UPDATE MV_AGENDANOVEDADES SET CodigoMant = 'EQ-1', INICIO = '2026-03-02 14:00:00', FIN = '...', "
           "TIEMPO = '00:12:34', "
           "CodigoEstado = '   3' WHERE ID = ?",
           {id});
    auto w = abre(QString::number(id));
    EXPECT_EQ(w->Texto("Fecha"), "02/03/2026");
    EXPECT_EQ(w->Texto("Hora"), "14:05:09");
    EXPECT_EQ(w->Texto("Numero"), "9");
    EXPECT_EQ(w->Texto("IdTarea"), "1");
    EXPECT_EQ(w->lblEstado->text(), "EN CURSO");
    EXPECT_EQ(w->windowTitle(), "CONSORCIO AV. RIVADAVIA 5400 (Novedades)");
    EXPECT_EQ(w->cboUsuarios->currentText(), "MGOMEZ");
    EXPECT_TRUE(w->optPri4->isChecked());
    EXPECT_EQ(w->lblInicio->text(), "14:00:00");
    EXPECT_EQ(w->lblFin->text(), "...");
    EXPECT_EQ(w->lblTimer->text(), "00:12:34");
    EXPECT_TRUE(w->FrmMantenimiento->isVisibleTo(w.get()));
    EXPECT_EQ(w->Texto("HsMantenimiento"), "250");
    // The calculator reads the block as it stands.
    w->CmdCalcularVisita->click();
    EXPECT_EQ(w->Texto("FhProximoMantenimiento"), "14/04/2024");
    // Play restarts the count and holds "Guardar" back until Stop.
    w->TbarTimer_ButtonClick("Play");
    EXPECT_EQ(w->lblTimer->text(), "00:00:00");
    EXPECT_FALSE(w->Boton(w->TBar, "Guardar")->isEnabled());
    EXPECT_FALSE(w->Boton(w->TbarTimer, "Play")->isEnabled());
    EXPECT_TRUE(w->Boton(w->TbarTimer, "Pausa")->isEnabled());
    w->TbarTimer_ButtonClick("Stop");
    EXPECT_TRUE(w->Boton(w->TBar, "Guardar")->isEnabled());
    EXPECT_FALSE(w->Boton(w->TbarTimer, "Stop")->isEnabled());
    EXPECT_EQ(w->lblFin->text(), "11:30:00");
}

// F2 on a record of a maintained unit: the window, cleared for the next record, folds the block
// away and the detail reaches down over its room. Nothing else in the window moves or changes
// size (laying every control out again and painting the window whole was most of the editor's
// own work after the save), and the next record keeps the window as it is.
TEST_F(EditorNovedades, TheFoldAfterASaveMovesTheDetailAlone) {
    sqlite("INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, CUENTA, DESCRIPCION, HsMantenimiento, HsSemanales) VALUES "
           "('EQ-1', '1120100001', 'Split', 250, 40)");
    const qint64 id = novedad(9, "2026-03-02 14:05:09", "ADMIN", QStringLiteral("MGOMEZ"), 2, "revisar");
    sqlite("UPDATE MV_AGENDANOVEDADES SET CodigoMant = 'EQ-1' WHERE ID = ?", {id});
    auto w = abre(QString::number(id));
    w->show();
    QApplication::processEvents();
    ASSERT_TRUE(w->FrmMantenimiento->isVisible());
    QWidget* detalle = w->Campo("Detalle");
    const QRect bloque = w->FrmMantenimiento->geometry();
    const QRect antes = detalle->geometry();
    const QSize ventana = w->size();
    struct Movidos : QObject {
        QWidget* ventana = nullptr;
        QWidget* detalle = nullptr;
        QSet<QString> nombres;
        bool eventFilter(QObject* o, QEvent* e) override {
            auto* w = o->isWidgetType() ? static_cast<QWidget*>(o) : nullptr;
            if (w && (e->type() == QEvent::Move || e->type() == QEvent::Resize) && ventana->isAncestorOf(w) &&
                (w == detalle || !detalle->isAncestorOf(w)))
                nombres << QStringLiteral("%1 %2").arg(
                    QString::fromLatin1(w->metaObject()->className()),
                    w->property("DataField").toString().isEmpty() ? w->objectName() : w->property("DataField").toString());
            return false;
        }
    } movidos;
    movidos.ventana = w.get();
    movidos.detalle = detalle;
    qApp->installEventFilter(&movidos);
    // The clear writes the date, the time and the fresh number once each, without emptying them first.
    int escrituras = 0;
    for (const char* c : {"Fecha", "Hora", "Numero"})
        QObject::connect(static_cast<QLineEdit*>(w->Campo(c)), &QLineEdit::textChanged, w.get(), [&] { ++escrituras; });
    escribe(*w, "Detalle", "Cambiado el filtro");
    tecla(detalle, Qt::Key_F2);
    QApplication::processEvents();
    qApp->removeEventFilter(&movidos);
    EXPECT_TRUE(dlg->questions().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES", "DETALLE = 'Cambiado el filtro'"), 1);
    EXPECT_FALSE(w->FrmMantenimiento->isVisible());
    EXPECT_EQ(w->Texto("Numero"), "10");
    EXPECT_EQ(w->Texto("Fecha"), "10/03/2026");
    EXPECT_EQ(w->Texto("Hora"), "11:30:00");
    EXPECT_EQ(escrituras, 3);
    EXPECT_EQ(w->Texto("Detalle"), "");
    EXPECT_EQ(movidos.nombres, QSet<QString>{QStringLiteral("QPlainTextEdit Detalle")});
    EXPECT_EQ(detalle->geometry(), antes.united(bloque));
    EXPECT_EQ(w->size(), ventana);
    // The next record, saved without a unit, leaves the window as the fold left it.
    escribe(*w, "Detalle", "Otra novedad");
    tecla(detalle, Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_TRUE(dlg->questions().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES", "DETALLE = 'Otra novedad' AND (CodigoMant IS NULL OR CodigoMant = '')"), 1);
    EXPECT_EQ(detalle->geometry(), antes.united(bloque));
    EXPECT_FALSE(w->FrmMantenimiento->isVisible());
}

// The editor's F2 looks for the record's account once: it finds it to show its name and store
// its code as kept, and the save does not look for it again.
class EditorNovedadesCuenta : public EditorNovedades {
protected:
    testsupport::TrazaMotor traza{
        SQLITE_TRACE_STMT, [this](unsigned, sqlite3_stmt* st) {
            if (contando && QString::fromUtf8(sqlite3_sql(st)).contains(QLatin1String("MA_CUENTAS"), Qt::CaseInsensitive))
                ++busquedas;
        }};
    bool contando = false;
    int busquedas = 0;
};

TEST_F(EditorNovedadesCuenta, TheF2LooksForTheAccountOnce) {
    const qint64 id = novedad(9, "2026-03-02 14:05:09", "ADMIN", QStringLiteral("MGOMEZ"), 2, "revisar");
    auto w = abre(QString::number(id));
    w->show();
    QApplication::processEvents();
    escribe(*w, "Detalle", "Cambiado el filtro");
    contando = true;
    tecla(w->Campo("Detalle"), Qt::Key_F2);
    QApplication::processEvents();
    contando = false;
    EXPECT_TRUE(dlg->questions().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES", "DETALLE = 'Cambiado el filtro' AND CUENTA = '1120100001'"), 1);
    EXPECT_EQ(busquedas, 1);
}

class PaginaNovedadesTest : public NovedadesFixture {
protected:
    void SetUp() override {
        NovedadesFixture::SetUp();
        news::PaginaNovedades::setAbreEditor([this](const QString& id) { abiertos << id; });
    }
    void TearDown() override {
        news::PaginaNovedades::setAbreEditor(nullptr);
        NovedadesFixture::TearDown();
    }
    QStringList abiertos;
};

// The page's first visit on a news table that cannot be read: the operator is asked once whether to
// retry, go on or leave (not first told the engine's text in a box of its own); gone on, the
// dates are today's and the list is empty.
TEST_F(PaginaNovedadesTest, AnUnreadableNewsTableAsksOneQuestionOnTheFirstVisit) {
    sqlite(QStringLiteral("DROP TABLE MV_AGENDANOVEDADES"));
    news::PaginaNovedades p;
    dlg->queueAnswer(base::vb::Ignore);
    p.InicializaNovedades();
    ASSERT_EQ(dlg->questions().size(), 1u) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dlg->questions().front().flags & 0xF, base::vb::AbortRetryIgnore);
    EXPECT_EQ(p.Campo("FechaDesde")->text(), "10/03/2026");
    EXPECT_EQ(p.Campo("FechaHasta")->text(), "10/03/2026");
    EXPECT_EQ(p.Modelo->rowCount(), 0);
}

TEST_F(PaginaNovedadesTest, FiltersRowActionsAndChecks) {
    data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ");
    novedad(1, "2026-01-09 10:00:00", "ADMIN", QStringLiteral("MGOMEZ"), 1, "primera");
    const qint64 segunda = novedad(2, "2026-02-09 10:00:00", "MGOMEZ", QStringLiteral(""), 3, "segunda");
    novedad(3, "2025-12-01 10:00:00", "ADMIN", QStringLiteral("JPEREZ"), 2, "ajena");
    news::PaginaNovedades p;
    p.InicializaNovedades();
    EXPECT_EQ(p.Campo("FechaDesde")->text(), "01/12/2025"); // the oldest open record
    EXPECT_EQ(p.Campo("FechaHasta")->text(), "10/03/2026");
    ASSERT_EQ(p.Modelo->rowCount(), 2);
    EXPECT_EQ(p.Modelo->texto(0, 5), "primera");
    EXPECT_EQ(p.Modelo->columnCount(), 10);
    EXPECT_TRUE(p.LvwNovedad->isColumnHidden(9));

    p.chkPri3->setChecked(true);
    p.cmdEjecutarNov->click();
    ASSERT_EQ(p.Modelo->rowCount(), 1);
    // "Edit" and Enter open the selected row's hidden ID, whatever the order of the columns.
    p.LvwNovedad->header()->moveSection(9, 0);
    p.LvwNovedad->setCurrentIndex(p.Modelo->index(0, 0));
    p.Toolbar3_ButtonClick("edit");
    p.Toolbar3_ButtonClick("Nuevo");
    tecla(p.LvwNovedad, Qt::Key_Return);
    EXPECT_EQ(abiertos, (QStringList{QString::number(segunda), "0", QString::number(segunda)}));

    // Sorting alternates the order on every click.
    p.chkPri3->setChecked(false);
    p.cmdEjecutarNov->click();
    p.LvwNovedad_ColumnClick(1);
    EXPECT_EQ(p.Modelo->texto(0, 5), "segunda");
    p.LvwNovedad_ColumnClick(1);
    EXPECT_EQ(p.Modelo->texto(0, 5), "primera");

    // The filter fields' checks.
    struct Caso {
        const char* campo;
        QString texto, mensaje, queda;
    };
    const QList<Caso> casos = {
        {"FechaDesde", "", "", "10/03/2026"},
        {"FechaDesde", "99/99", "Debe Ingresar un formato de fecha válido", "99/99"},
        {"FechaDesde", "05/03/2026", "", "05/03/2026"},
        {"FechaHasta", "01/03/2026", "La fecha hasta no puede ser anterior a la fecha desde", "01/03/2026"},
        {"Cuenta", "2110100002", "", "2110100002"},
        {"Cuenta", "123", "La cuenta ingresada es inexistente.", "123"},
        {"IdTarea", "3", "La tarea ingresada es inexistente.", "3"},
        {"IdTarea", "5", "", "5"},
    };
    for (const Caso& c : casos) {
        dlg->clear();
        p.Campo(c.campo)->setText(c.texto);
        p.Campo_Valida(p.Campo(c.campo));
        EXPECT_EQ(mensajes(), c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje}) << c.campo;
        EXPECT_EQ(p.Campo(c.campo)->text(), c.queda) << c.campo;
        if (!c.mensaje.isEmpty()) EXPECT_EQ(dlg->questions().at(0).title, "Aviso al operador!!!");
    }
    EXPECT_EQ(p.lbltarea->text(), "LIMPIEZA DE FILTROS Y SERPENTINAS");
    EXPECT_EQ(p.lblCuenta->text(), "...");
}

// A record corrected in the editor opened from the list shows in the list as stored, without
// "&Ejecutar"; the editor stays open for the next record.
TEST_F(PaginaNovedadesTest, ARecordSavedInTheEditorShowsInTheListAsStored) {
    const qint64 id = novedad(1, "2026-03-09 10:00:00", "ADMIN", QStringLiteral("ADMIN"), 2, "primera");
    news::PaginaNovedades::setAbreEditor(nullptr);
    news::PaginaNovedades p;
    p.InicializaNovedades();
    ASSERT_EQ(p.Modelo->rowCount(), 1);
    p.LvwNovedad->setCurrentIndex(p.Modelo->index(0, 0));
    p.Toolbar3_ButtonClick("Edit");
    FrmNovedades* w = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<FrmNovedades*>(t); e && e->isVisible()) w = e;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Texto("Detalle"), "primera");
    w->PonTexto("Detalle", "primera, con el presupuesto enviado");
    ASSERT_TRUE(w->GrabaNovedad()) << mensajes().join('\n').toStdString();
    const QString guardado = valor(QStringLiteral("SELECT DETALLE FROM MV_AGENDANOVEDADES WHERE ID = ?"), {id}).toString();
    EXPECT_EQ(guardado, "primera, con el presupuesto enviado");
    // The save is told on the program's next turn.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_EQ(p.Modelo->rowCount(), 1);
    EXPECT_EQ(p.Modelo->texto(0, 5), guardado);
    w->close();
}

// The main window's page 6 on the demo company, handed over as the program does.
class PaginaNovedadesDemo : public testsupport::ScriptedDialogsFixture {
protected:
    // A demo company of `tareas` tasks on 10/03/2026, in a data folder of the test's own, and the
    // program's start parameters for its administrator.
    demodb::Options demo(int tareas) {
        base::setDataDirForTests(datos.path());
        data::resetSesion();
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 10), QTime(11, 30)));
        demodb::Options o;
        o.outDir = base::dataDir();
        o.name = QStringLiteral("DEMO");
        o.tasks = tareas;
        o.today = QDate(2026, 3, 10);
        o.force = true;
        demodb::Generate(o);
        app::setConstructorPaginaNovedades(&news::ConstruyePaginaNovedades);
        app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=DEMO;@Usuario=ADMIN;@Password=ADMIN;"));
        return o;
    }
    void TearDown() override {
        app::setConstructorPaginaNovedades(nullptr);
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        base::setDataDirForTests(QString());
        base::Clock::reset();
        ScriptedDialogsFixture::TearDown();
    }
    QTemporaryDir datos;
};

TEST_F(PaginaNovedadesDemo, MainWindowPageAndEditorOnTheDemoCompany) {
    const demodb::Options o = demo(200);
    {
        auto w = std::make_unique<app::frmMain>();
        w->Form_Load();
        w->resize(1280, 800);
        w->show();
        news::PaginaNovedades* p = news::PaginaDeNovedades(*w);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Modelo->rowCount(), 0); // columns only, until the page is shown
        w->Pestanas()->setCurrentIndex(app::pagina::Novedades);
        QApplication::processEvents();
        news::FiltroNovedades f;
        f.FechaDesde = news::FechaDesdePrimeraVisita(o.today).toString("dd/MM/yyyy");
        f.FechaHasta = o.today.toString("dd/MM/yyyy");
        f.Usuario = QStringLiteral("ADMIN");
        f.Hoy = o.today;
        EXPECT_EQ(p->Modelo->rowCount(), news::ConsultaNovedades(f).size());
        EXPECT_GT(p->Modelo->rowCount(), 0);

        const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            w->grab().save(QDir(dir).filePath(QStringLiteral("novedades.png")));
            auto* e = new FrmNovedades;
            e->ID = p->Modelo->texto(0, 9);
            e->Form_Load();
            e->show();
            QApplication::processEvents();
            e->grab().save(QDir(dir).filePath(QStringLiteral("novedades-editor.png")));
            delete e;
            // A record of a maintained unit, with the block open.
            auto* m = new FrmNovedades;
            m->CodigoMant = data::gBaseDatos()
                                .AbreRecordset(QStringLiteral("SELECT TOP 1 CODIGO FROM V_MA_MANTENIMIENTOS"))
                                ->
                                operator()(QStringLiteral("CODIGO"))
                                .toString();
            m->Form_Load();
            m->PonTexto(QStringLiteral("Detalle"), QStringLiteral("Se revisó el equipo; próxima visita a calcular."));
            m->TbarTimer_ButtonClick(QStringLiteral("Play"));
            m->show();
            m->CmdCalcularVisita->click();
            QApplication::processEvents();
            m->grab().save(QDir(dir).filePath(QStringLiteral("novedades-mantenimiento.png")));
            delete m;
        }
    }
}

// "Cambiar Usuario" with a customer chosen in the page's filter, its name beside it: the emptied
// customer box shows "..." beside it, and the name is left on no label or box of any window.
TEST_F(PaginaNovedadesDemo, AChangeOfUserLeavesNoCustomerNameBesideTheEmptiedBox) {
    demo(50);
    {
        auto w = std::make_unique<app::frmMain>();
        w->Form_Load();
        w->resize(1280, 800);
        w->show();
        w->Pestanas()->setCurrentIndex(app::pagina::Novedades);
        QApplication::processEvents();
        news::PaginaNovedades* p = news::PaginaDeNovedades(*w);
        ASSERT_NE(p, nullptr);
        QLineEdit* cuenta = p->Campo(QStringLiteral("Cuenta"));
        cuenta->setText(QStringLiteral("1120100001"));
        ASSERT_TRUE(p->Campo_Valida(cuenta));
        const QString nombre = p->lblCuenta->text();
        ASSERT_NE(nombre, QStringLiteral("..."));
        p->cmdEjecutarNov_Click();
        // Every label and box of every window, shown or not, that holds the name.
        const auto conNombre = [&] {
            QStringList r;
            for (QWidget* x : QApplication::allWidgets()) {
                QString t;
                if (auto* l = qobject_cast<QLabel*>(x)) t = l->text();
                else if (auto* e = qobject_cast<QLineEdit*>(x)) t = e->text();
                if (t.contains(nombre)) r << x->objectName() + QLatin1Char('=') + t;
            }
            return r;
        };
        ASSERT_FALSE(conNombre().isEmpty());

        data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ");
        w->AsignaUsuario(QStringLiteral("MGOMEZ"));
        QApplication::processEvents();
        EXPECT_TRUE(cuenta->text().trimmed().isEmpty());
        EXPECT_EQ(p->lblCuenta->text(), QStringLiteral("..."));
        EXPECT_EQ(conNombre().join(QLatin1Char('\n')).toStdString(), "");
        if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS"); !dir.isEmpty())
            w->grab().save(QDir(dir).filePath(QStringLiteral("novedades-cambio-usuario.png")));
        // The operator empties the box: the same.
        cuenta->setText(QStringLiteral("1120100001"));
        ASSERT_TRUE(p->Campo_Valida(cuenta));
        ASSERT_EQ(p->lblCuenta->text(), nombre);
        cuenta->clear();
        EXPECT_EQ(p->lblCuenta->text(), QStringLiteral("..."));
    }
}

} // namespace
