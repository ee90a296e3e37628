// "Cambiar Cronograma" from the work-order page's menu: the schedule window opens showing the
// order's stored schedule, its save keeps what the operator did not change and stores what they
// did, a save that would leave a schedule with no step is refused, and the orders the save
// generates show on the work-order page at once and on the "Tareas" page when the operator goes
// there.
#include "ProgramaFixture.h"

#include "base/Clock.h"
#include "support/Instantanea.h"
#include "support/OtroPuesto.h"
#include "support/TextosModelo.h"
#include "workorders/FrmOTCronograma.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

constexpr auto kOrden = "000100000001X";

class CambiarCronograma : public programatest::ProgramaFixture {
protected:
    void SetUp() override {
        ProgramaFixture::SetUp();
        base::Clock::setServerNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
        // The work-order book the generated orders take their numbers from.
        sql("DELETE FROM V_TA_CPTE WHERE CODIGO = 'OT'");
        sql("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, LETRAS, X_SUC_DEFAULT, X_NRO_DESDE, "
            "X_NRO_HASTA, X_ULTIMO_NRO) VALUES ('OT', 1, 'ORDEN DE TRABAJO', 'PRODUCCIÓN', 'X', '0001', 1, 99999999, 40)");
    }
    void sql(const char* s, const QVariantList& p = {}) { dbs->exec(dbs->company(), QString::fromUtf8(s), p); }
    QString valor(const char* s, const QVariantList& p = {}) {
        return dbs->scalar(dbs->company(), QString::fromUtf8(s), p).toString();
    }
    // The work-order page listing every order, with `ot` selected.
    static workorders::PaginaOrdenesTrabajo& eligeOrden(app::frmMain& w, const QString& ot) {
        w.Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
        workorders::PaginaOrdenesTrabajo& p = *workorders::PaginaOrdenesDe(w);
        p.OptOrdenes[2]->setChecked(true);
        p.CargarListV();
        for (int f = 0; f < p.Modelo()->rowCount(); ++f)
            if (!p.Modelo()->Fila(f).cabecera && p.Modelo()->Clave(f).mid(4, 13) == ot) p.lvwDB->selectRow(f);
        return p;
    }
    // "Cambiar Cronograma" from the page's menu; `haz` gets the window once it shows.
    static bool cambiarCronograma(workorders::PaginaOrdenesTrabajo& p,
                                  const std::function<void(workorders::FrmOTCronograma&)>& haz) {
        bool visto = false;
        QTimer reloj;
        reloj.setInterval(0);
        QObject::connect(&reloj, &QTimer::timeout, [&] {
            auto* d = qobject_cast<workorders::FrmOTCronograma*>(QApplication::activeModalWidget());
            if (!d || visto) return;
            visto = true;
            haz(*d);
            if (d->isVisible()) d->CmdCancelar_Click();
        });
        reloj.start();
        p.EjecutaAccion(QStringLiteral("CambiarCronograma"));
        reloj.stop();
        return visto;
    }
    QStringList ordenesListadas(workorders::PaginaOrdenesTrabajo& p) {
        QStringList r;
        for (int f = 0; f < p.Modelo()->rowCount(); ++f)
            if (!p.Modelo()->Fila(f).cabecera) r << p.Modelo()->Clave(f).mid(4, 13);
        return r;
    }
};

// A monthly schedule of three on order 1, as the start-up left it (three pending occurrences).
// The window shows it; the operator makes it every two months and presses F2: the order stays the
// schedule's origin with the new step and the occurrences follow it. Opened again it shows that
// step; made every three days, the two occurrences due within the week become orders with the
// template's lines, listed on the page at once and on the "Tareas" page when the operator goes
// there.
TEST_F(CambiarCronograma, MuestraElCronogramaYSuGuardadoSigueSiendoElOrigen) {
    sql("INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, Frecuencia, CADA, Fecha_Inicio, Repeticiones, "
        "Total_Repeticiones, Principal) SELECT CUENTA, '', IDCOMPROBANTE, 'M', 1, '2026-01-05 00:00:00', 3, 0, 1 FROM "
        "V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?",
        {kOrden});
    auto w = abreVentanaPrincipal(app::pagina::Tareas);
    ASSERT_EQ(valor("SELECT COUNT(*) FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ? AND IdComprobante = '0'", {kOrden}),
              "3");
    w->Tareas().FhOcx1->CargarPeriodo(QString(), QStringLiteral("01/01/1980"), QStringLiteral("31/12/2220"));
    w->Tareas().CargarListTareas();
    const int tareasAntes = w->Tareas().LvwDiario->model()->rowCount();
    const QStringList tablas = {"V_MV_CRONOGRAMA", "V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_DIARIOS", "V_MV_STATUS"};
    const char* const ocurrencias = "SELECT group_concat(f, ';') FROM (SELECT strftime('%Y-%m-%d', Fecha_Inicio) || ' ' "
                                    "|| (IdComprobante <> '0') AS f FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ? "
                                    "ORDER BY Total_Repeticiones)";
    const char* const serie = "SELECT Principal || '|' || Frecuencia || '|' || CADA || '|' || Repeticiones FROM "
                              "V_MV_CRONOGRAMA WHERE IdComprobante = ?";

    struct Mostrado {
        QString ot, crono, repeticiones, unidad;
        bool origen = false;
        int filas = -1;
    };
    auto abreYGuarda = [&](workorders::PaginaOrdenesTrabajo& p, const QString& cada, int unidad) {
        Mostrado m;
        EXPECT_TRUE(cambiarCronograma(p, [&](workorders::FrmOTCronograma& d) {
            m = {d.LblOT->text(),          d.TxtFields[0]->text(), d.TxtFields[1]->text(), d.CmbFrecuencia->currentText(),
                 d.ChkOrigen->isChecked(), d.Grilla()->rowCount()};
            d.TxtFields[0]->setText(cada);
            if (unidad >= 0) d.CmbFrecuencia->setCurrentIndex(unidad);
            d.CmdAceptar_Click();
        }));
        EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().value(0).prompt.toStdString();
        return m;
    };

    // Every two months.
    workorders::PaginaOrdenesTrabajo& p = eligeOrden(*w, QLatin1String(kOrden));
    const QStringList listadasAntes = ordenesListadas(p);
    auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    Mostrado m = abreYGuarda(p, QStringLiteral("2"), -1);
    EXPECT_TRUE(m.ot.startsWith(QStringLiteral("OT 000100000001X Fecha "))) << m.ot.toStdString();
    EXPECT_EQ(m.crono, "1");
    EXPECT_EQ(m.repeticiones, "3");
    EXPECT_EQ(m.unidad, "Mes/es");
    EXPECT_TRUE(m.origen);
    EXPECT_EQ(m.filas, 3);
    EXPECT_EQ(valor(serie, {kOrden}), "1|M|2|3");
    // The series starts at the order's planned start (05/03/2026 10:00).
    EXPECT_EQ(valor(ocurrencias, {kOrden}), "2026-05-05 0;2026-07-05 0;2026-09-05 0");
    auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.tablas(), QStringList{"V_MV_CRONOGRAMA"}) << d.texto().toStdString();
    EXPECT_EQ(ordenesListadas(p), listadasAntes);

    // Every three days: 08/03 and 11/03 are within the week ahead.
    eligeOrden(*w, QLatin1String(kOrden));
    antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    m = abreYGuarda(p, QStringLiteral("3"), 1);
    EXPECT_EQ(m.crono, "2");
    EXPECT_EQ(m.unidad, "Mes/es");
    EXPECT_TRUE(m.origen);
    EXPECT_EQ(valor(serie, {kOrden}), "1|D|3|3");
    EXPECT_EQ(valor(ocurrencias, {kOrden}), "2026-03-08 1;2026-03-11 1;2026-03-14 0");
    const QStringList nuevas =
        valor("SELECT group_concat(IdComprobante, ';') FROM (SELECT IdComprobante FROM V_MV_CRONOGRAMA WHERE "
              "IdComprobanteOrigen = ? AND IdComprobante <> '0' ORDER BY Total_Repeticiones)",
              {kOrden})
            .split(QLatin1Char(';'));
    d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.tablas(), (QStringList{"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_CRONOGRAMA"})) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("V_MV_CPTE"), 2);
    EXPECT_EQ(d.cambiadas("V_MV_CPTE") + d.borradas("V_MV_CPTE"), 0) << d.texto().toStdString();
    const qint64 lineas =
        dbs->count(dbs->company(), QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("IDCOMPROBANTE = '%1'").arg(kOrden));
    EXPECT_EQ(d.insertadas("V_MV_CPTETAREAS"), 2 * lineas);
    EXPECT_EQ(d.cambiadas("V_MV_CPTETAREAS") + d.borradas("V_MV_CPTETAREAS"), 0) << d.texto().toStdString();

    // Once the command is over (the notice of what it stored is delivered on the program's next
    // turns), the page lists the new orders, as a reload of it does.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    for (const QString& n : nuevas) EXPECT_TRUE(ordenesListadas(p).contains(n)) << n.toStdString();
    EXPECT_EQ(ordenesListadas(p).size(), listadasAntes.size() + 2);
    const QStringList enPantalla = testsupport::TextosDeModelo(*p.Modelo());
    p.CargarListV();
    EXPECT_EQ(enPantalla, testsupport::TextosDeModelo(*p.Modelo()));
    // The "Tareas" page shows their lines when the operator goes there.
    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    QApplication::processEvents();
    const QStringList tareas = testsupport::TextosDeModelo(*w->Tareas().LvwDiario->model());
    EXPECT_EQ(w->Tareas().LvwDiario->model()->rowCount(), tareasAntes + 2 * lineas);
    w->Tareas().CargarListTareas();
    EXPECT_EQ(tareas, testsupport::TextosDeModelo(*w->Tareas().LvwDiario->model()));
}

// Another workstation makes the schedule four repetitions while the window shows three; the
// operator changes only the step: the save stores the step and keeps the other workstation's
// repetitions (a value the window only loaded is not written back).
TEST_F(CambiarCronograma, ElGuardadoNoDevuelveLoQueSoloCargo) {
    sql("INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, Frecuencia, CADA, Fecha_Inicio, Repeticiones, "
        "Total_Repeticiones, Principal) SELECT CUENTA, '', IDCOMPROBANTE, 'M', 1, '2026-01-05 00:00:00', 3, 0, 1 FROM "
        "V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?",
        {kOrden});
    auto w = abreVentanaPrincipal(app::pagina::OrdenesDeTrabajo);
    workorders::PaginaOrdenesTrabajo& p = eligeOrden(*w, QLatin1String(kOrden));
    QString mostradas;
    ASSERT_TRUE(cambiarCronograma(p, [&](workorders::FrmOTCronograma& d) {
        mostradas = d.TxtFields[1]->text();
        sql("UPDATE V_MV_CRONOGRAMA SET Repeticiones = 4 WHERE IdComprobante = ?", {kOrden});
        d.TxtFields[0]->setText(QStringLiteral("2"));
        d.CmdAceptar_Click();
    }));
    EXPECT_EQ(mostradas, "3");
    EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().value(0).prompt.toStdString();
    EXPECT_EQ(valor("SELECT Principal || '|' || Frecuencia || '|' || CADA || '|' || Repeticiones FROM V_MV_CRONOGRAMA "
                    "WHERE IdComprobante = ?",
                    {kOrden}),
              "1|M|2|4");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ?", {kOrden}), "4");
}

// Another workstation deletes the schedule the window shows; the operator changes its step and saves,
// by "Cargar >>>" or by F2 (there the deletion comes after the F2's own look at the schedule, just
// before the save's transaction): the save says the schedule is gone and brings nothing back.
TEST_F(CambiarCronograma, UnCronogramaBorradoEnOtroPuestoNoVuelve) {
    auto w = abreVentanaPrincipal(app::pagina::OrdenesDeTrabajo);
    const QStringList tablas = {"V_MV_CRONOGRAMA", "V_MV_CPTE", "V_MV_CPTETAREAS"};
    const QString borrar = QStringLiteral("DELETE FROM V_MV_CRONOGRAMA WHERE IdComprobante = ? OR IdComprobanteOrigen = ?");
    for (const bool acepta : {false, true}) {
        SCOPED_TRACE(acepta ? "F2" : "Cargar");
        dlg->clear();
        dbs->exec(dbs->company(), borrar, {kOrden, kOrden});
        sql("INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, Frecuencia, CADA, Fecha_Inicio, "
            "Repeticiones, Total_Repeticiones, Principal) SELECT CUENTA, '', IDCOMPROBANTE, 'M', 1, "
            "'2026-01-05 00:00:00', 3, 0, 1 FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?",
            {kOrden});
        workorders::PaginaOrdenesTrabajo& p = eligeOrden(*w, QLatin1String(kOrden));
        QString mostrado;
        bool grabado = true;
        std::optional<testsupport::Instantanea> antes;
        ASSERT_TRUE(cambiarCronograma(p, [&](workorders::FrmOTCronograma& d) {
            mostrado = d.TxtFields[0]->text();
            d.TxtFields[0]->setText(QStringLiteral("2"));
            if (acepta) {
                testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] {
                    dbs->exec(dbs->company(), borrar, {kOrden, kOrden});
                    antes = testsupport::Instantanea::toma(dbs->company(), tablas);
                });
                d.CmdAceptar_Click();
                EXPECT_TRUE(otro.actuo());
            } else {
                dbs->exec(dbs->company(), borrar, {kOrden, kOrden});
                antes = testsupport::Instantanea::toma(dbs->company(), tablas);
                d.CmdCargar_Click();
            }
            grabado = d.Grabado;
        }));
        EXPECT_EQ(mostrado, "1");
        EXPECT_FALSE(grabado);
        QStringList mensajes;
        for (const auto& q : dlg->questions()) mensajes << q.prompt;
        EXPECT_EQ(mensajes.size(), 1) << mensajes.join('\n').toStdString();
        EXPECT_TRUE(mensajes.value(0).startsWith(QStringLiteral("El cronograma de esta orden fue eliminado")))
            << mensajes.value(0).toStdString();
        ASSERT_TRUE(antes);
        const auto d = antes->cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    }
}

// Saves that would store a schedule nothing can be generated from are refused and write nothing;
// the operator's step typed on an order that is not its schedule's origin is said not stored.
TEST_F(CambiarCronograma, UnCronogramaSinPasoNoSeGuarda) {
    auto w = abreVentanaPrincipal(app::pagina::OrdenesDeTrabajo);
    workorders::PaginaOrdenesTrabajo& p = eligeOrden(*w, QLatin1String(kOrden));
    const QStringList tablas = {"V_MV_CRONOGRAMA", "V_MV_CPTE", "V_MV_CPTETAREAS"};

    struct Paso {
        const char* nombre;
        const char* cada;
        int unidad; // index in the unit combo
        bool origen;
        bool acepta; // F2, else "Cargar >>>"
        const char* mensaje; // the start of the one message; null: none
        const char* guardado; // the order's schedule row afterwards: Principal|Frecuencia|CADA|Repeticiones
    };
    const Paso pasos[] = {
        {"sin cronograma, F2", "1", 3, true, true, "EL COMPROBANTE INFORMADO NO TIENE CRONOGRAMA", ""},
        {"sin origen", "1", 3, false, false, "La orden no tiene cronograma", ""},
        {"sin unidad", "1", 0, true, false, "Indique cada cuánto", ""},
        {"cada negativo", "-1", 3, true, false, "Indique cada cuánto", ""},
        {"origen mensual", "1", 3, true, false, nullptr, "1|M|1|2"},
        {"deja de ser origen", "4", 1, false, false, "El cronograma se grabó, pero", "0|M|1|2"},
    };
    for (const Paso& paso : pasos) {
        SCOPED_TRACE(paso.nombre);
        dlg->clear();
        eligeOrden(*w, QLatin1String(kOrden));
        const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
        bool grabado = false;
        ASSERT_TRUE(cambiarCronograma(p, [&](workorders::FrmOTCronograma& d) {
            d.TxtFields[0]->setText(QString::fromUtf8(paso.cada));
            d.TxtFields[1]->setText(QStringLiteral("2"));
            d.CmbFrecuencia->setCurrentIndex(paso.unidad);
            d.ChkOrigen->setChecked(paso.origen);
            if (paso.acepta) d.CmdAceptar_Click();
            else d.CmdCargar_Click();
            grabado = d.Grabado;
        }));
        QStringList mensajes;
        for (const auto& q : dlg->questions()) mensajes << q.prompt;
        if (paso.mensaje) {
            ASSERT_EQ(mensajes.size(), 1) << mensajes.join('\n').toStdString();
            EXPECT_TRUE(mensajes.first().startsWith(QString::fromUtf8(paso.mensaje))) << mensajes.first().toStdString();
        } else {
            EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
        }
        EXPECT_EQ(valor("SELECT Principal || '|' || Frecuencia || '|' || CADA || '|' || Repeticiones FROM "
                        "V_MV_CRONOGRAMA WHERE IdComprobante = ?",
                        {kOrden}),
                  QString::fromUtf8(paso.guardado));
        const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
        EXPECT_EQ(grabado, !d.ninguno()) << d.texto().toStdString();
        if (!QString::fromUtf8(paso.guardado).isEmpty()) EXPECT_EQ(d.tablas(), QStringList{"V_MV_CRONOGRAMA"});
    }
}

// A monthly master of three with its pending occurrences: a step typed as 0, or as a letter alone
// (read as 0), and "Cargar >>>" clear the plan the operator no longer wants: the order stays the
// schedule's origin, its pending occurrences go and the grid shows none. A step typed again brings
// the series back.
TEST_F(CambiarCronograma, UnPasoCeroVaciaElPlanYLoDejaComoOrigen) {
    sql("INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, Frecuencia, CADA, Fecha_Inicio, Repeticiones, "
        "Total_Repeticiones, Principal) SELECT CUENTA, '', IDCOMPROBANTE, 'M', 1, '2026-01-05 00:00:00', 3, 0, 1 FROM "
        "V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?",
        {kOrden});
    auto w = abreVentanaPrincipal(app::pagina::OrdenesDeTrabajo);
    const char* const pendientes = "SELECT COUNT(*) FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ? AND IdComprobante = '0'";
    ASSERT_EQ(valor(pendientes, {kOrden}), "3");
    const QStringList tablas = {"V_MV_CRONOGRAMA", "V_MV_CPTE", "V_MV_CPTETAREAS"};
    struct Paso {
        const char* cada;
        const char* serie; // Principal|Frecuencia|CADA|Repeticiones afterwards
        int ocurrencias; // pending rows afterwards, and the grid's rows
    } const pasos[] = {{"0", "1|M|0|3", 0}, {"1", "1|M|1|3", 3}, {"x", "1|M|0|3", 0}};
    for (const Paso& paso : pasos) {
        SCOPED_TRACE(paso.cada);
        dlg->clear();
        workorders::PaginaOrdenesTrabajo& p = eligeOrden(*w, QLatin1String(kOrden));
        const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
        int filas = -1;
        ASSERT_TRUE(cambiarCronograma(p, [&](workorders::FrmOTCronograma& d) {
            d.TxtFields[0]->setText(QString::fromLatin1(paso.cada));
            d.CmdCargar_Click();
            filas = d.Grilla()->rowCount();
        }));
        EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().value(0).prompt.toStdString();
        EXPECT_EQ(valor("SELECT Principal || '|' || Frecuencia || '|' || CADA || '|' || Repeticiones FROM "
                        "V_MV_CRONOGRAMA WHERE IdComprobante = ?",
                        {kOrden}),
                  paso.serie);
        EXPECT_EQ(valor(pendientes, {kOrden}), QString::number(paso.ocurrencias));
        EXPECT_EQ(filas, paso.ocurrencias);
        const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
        EXPECT_EQ(d.tablas(), QStringList{"V_MV_CRONOGRAMA"}) << d.texto().toStdString();
        EXPECT_EQ(d.insertadas("V_MV_CPTE"), 0) << d.texto().toStdString();
    }
}

} // namespace
