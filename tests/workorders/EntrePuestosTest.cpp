// Two workstations on one company file: this one deletes orders, changes their dates or adds a task
// line while the other finishes, invoices, annuls or deletes the same order at the last moment.
// Every check is made inside the write it guards, so the other workstation's change is either seen
// (and the operator told) or comes after; the tables are compared before and after, and only the
// rows the other workstation wrote and the ones this one should write may have changed.
#include "OrdenesFixture.h"

#include "base/ScriptedDialogs.h"
#include "data/ModConfiguracion.h"
#include "support/OtroPuesto.h"
#include "workorders/AccionesOrdenes.h"
#include "workorders/BarraAcciones.h"
#include "workorders/frmTareaAdd.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace ordenestest {
namespace entrepuestos {

using testsupport::OtroPuesto;

class EntrePuestos : public OrdenesFixture {
protected:
    void SetUp() override {
        enArchivos = true;
        OrdenesFixture::SetUp();
    }
    static QString clave(const QString& ot) { return QStringLiteral("  OT") + ot + QStringLiteral(" 0"); }

public:
    // What the other workstation writes, on its own connection (named by the cases' tables).
    void finaliza(const QString& ot) {
        sqlite("UPDATE V_MV_CPTE SET FINALIZADA = 1, FECHAFINALIZACION = '2026-12-14 10:29:00' WHERE IDCOMPROBANTE = ?",
               {ot});
        sqlite("UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-12-14 10:29:00', IDESTADO = '   5' WHERE IDCOMPROBANTE = ?",
               {ot});
        sqlite("INSERT INTO V_MV_DIARIOS (IDDIARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, IDTAREA, MINUTOS, USUARIO) "
               "VALUES (900, 'OT', ?, 0, '2026-12-14 10:29:00', '   1', 60, 'OTRO')",
               {ot});
        movimiento(900, ot, QString(), "   5", "2026-12-14 10:29:00", "FINALIZADA");
    }
    void factura(const QString& ot) {
        sqlite("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN) VALUES ('FC', "
               "'000100000077A', 'OT', ?)",
               {ot});
    }
    void anula(const QString& ot) { sqlite("UPDATE V_MV_CPTE SET ANULADA = 1 WHERE IDCOMPROBANTE = ?", {ot}); }
    void elimina(const QString& ot) {
        sqlite("DELETE FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?", {ot});
        sqlite("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {ot});
    }
protected:
    QStringList mensajes() const {
        QStringList r;
        for (const auto& q : dlg->questions()) r << q.prompt;
        return r;
    }
};

// "Eliminar Ordenes Seleccionadas " with two ticked orders: the other workstation changes the first
// one just as this one starts deleting it. The first is kept as the other left it, and told; the
// second is deleted with its lines and schedule.
TEST_F(EntrePuestos, EliminarOrdenesJuzgaLaOrdenDentroDelBorrado) {
    struct Caso {
        const char* nombre;
        void (EntrePuestos::*otro)(const QString&);
        const char* mensaje;
        // The first order afterwards: its row, its lines (its schedule always stays).
        int filaOrden, lineas;
        // Every table with a change: the second order's delete and the other workstation's writes.
        QStringList tablas;
    } const casos[] = {
        {"finished", &EntrePuestos::finaliza, " esta finalizada, no se puede eliminar!", 1, 1,
         {"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_CRONOGRAMA", "V_MV_DIARIOS", "V_MV_STATUS"}},
        {"invoiced", &EntrePuestos::factura, " esta facturada, no se puede eliminar!", 1, 1,
         {"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_CRONOGRAMA"}},
        {"deleted", &EntrePuestos::elimina, " ya no existe: otro puesto lo eliminó.", 0, 0,
         {"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_CRONOGRAMA"}},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString a = QStringLiteral("00020000%1X").arg(100 + 2 * n, 4, 10, QLatin1Char('0'));
        const QString b = QStringLiteral("00020000%1X").arg(101 + 2 * n, 4, 10, QLatin1Char('0'));
        ++n;
        for (const QString& ot : {a, b}) {
            orden(ot);
            tarea(ot, "   1");
            sqlite("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, Frecuencia, Repeticiones) VALUES (?, 'M', 2)", {ot});
        }
        const auto antes = foto();
        dlg->clear();
        workorders::ResultadoMasivo r;
        {
            OtroPuesto otro(QStringLiteral("BEGIN"), [&] { (this->*c.otro)(a); });
            r = workorders::EliminarOrdenes({clave(a), clave(b)});
            EXPECT_TRUE(otro.actuo());
        }
        EXPECT_EQ(r.procesadas, 1);
        EXPECT_EQ(r.fallidas, 1);
        EXPECT_EQ(mensajes(), QStringList{QStringLiteral("El comprobante OT ") + clave(a) + QString::fromUtf8(c.mensaje)});
        const auto d = cambiosDesde(antes);
        EXPECT_EQ(d.tablas(), c.tablas) << d.texto().toStdString();
        for (const char* t : {"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_CRONOGRAMA"})
            EXPECT_EQ(cuenta(t, "IDCOMPROBANTE = '" + b + "'"), 0) << t;
        EXPECT_EQ(cuenta("V_MV_CPTE", "IDCOMPROBANTE = '" + a + "'"), c.filaOrden);
        EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + a + "'"), c.lineas);
        EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IDCOMPROBANTE = '" + a + "'"), 1);
        // Nothing of this workstation's delete touched the first order's rows that are left.
        EXPECT_EQ(d.borradas("V_MV_CPTE"), 2 - c.filaOrden) << d.texto().toStdString();
        EXPECT_EQ(d.borradas("V_MV_CRONOGRAMA"), 1) << d.texto().toStdString();
    }
}

// The change of origin of a ticked order that the other workstation deletes as this one starts
// writing it: nothing is written for it, its schedule is left alone, and it is not counted as
// changed; the other ticked order takes the origin.
TEST_F(EntrePuestos, CambiarOrigenJuzgaLaOrdenAlGrabar) {
    const QString a = QStringLiteral("000200000300X"), b = QStringLiteral("000200000301X");
    for (const QString& ot : {a, b}) {
        orden(ot);
        sqlite("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, Frecuencia, Repeticiones) VALUES (?, 'M', 2)", {ot});
    }
    const QString origen = QStringLiteral("000299999999X");
    const auto antes = foto();
    workorders::ResultadoMasivo r;
    {
        OtroPuesto otro(QStringLiteral("BEGIN"), [&] { elimina(a); });
        r = workorders::CambiarOrigenOrdenes({clave(a), clave(b)}, origen, QStringLiteral("1120100001"));
        EXPECT_TRUE(otro.actuo());
    }
    EXPECT_EQ(r.procesadas, 1);
    EXPECT_EQ(cuenta("V_MV_CPTE", "IDCOMPROBANTE = '" + a + "'"), 0);
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IDCOMPROBANTE = '" + a + "' AND IDCOMPROBANTEORIGEN IS NULL"), 1);
    EXPECT_EQ(cuenta("V_MV_CPTE", "IDCOMPROBANTE = '" + b + "' AND COMPROBANTEORIGEN = '" + origen + "'"), 1);
    const auto d = cambiosDesde(antes);
    EXPECT_EQ(d.cambiadas("V_MV_CRONOGRAMA"), 1) << d.texto().toStdString();
}

// "Cambiar Fechas  Cronograma": the dialog is open while the other workstation finishes or deletes
// the order. Accepting writes nothing, calendar included, and says why.
TEST_F(EntrePuestos, CambiarFechasJuzgaLaOrdenAlAceptar) {
    ModGlobal::GrabaDfg("OTAgendar", "SI");
    struct Caso {
        const char* nombre;
        void (EntrePuestos::*otro)(const QString&);
        const char* mensaje;
    } const casos[] = {
        {"finished", &EntrePuestos::finaliza, "Este comprobante se encuentra finalizado, no se puede modificar"},
        {"deleted", &EntrePuestos::elimina,
         "La orden de trabajo ya no existe: otro puesto la eliminó. No se cambiaron sus fechas."},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ot = QStringLiteral("00020000%1X").arg(200 + n++, 4, 10, QLatin1Char('0'));
        orden(ot);
        tarea(ot, "   1");
        sqlite("UPDATE V_MV_CPTE SET FECHAESTINICIO = '2026-12-01 08:00:00' WHERE IDCOMPROBANTE = ?", {ot});
        sqlite("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, Frecuencia, Repeticiones, FECHA_INICIO) VALUES (?, 'M', 2, "
               "'2026-12-01 08:00:00')",
               {ot});
        const auto antes = foto();
        dlg->clear();
        EXPECT_FALSE(workorders::CambiarFechas(clave(ot), [&](QString& F, QString& H) {
            EXPECT_EQ(F, "01/12/26");
            (this->*c.otro)(ot); // while the operator types
            F = QStringLiteral("20/12/26");
            H = QStringLiteral("09:00");
            return true;
        }));
        EXPECT_EQ(mensajes(), QStringList{QString::fromUtf8(c.mensaje)});
        const auto d = cambiosDesde(antes);
        EXPECT_FALSE(d.tablas().contains("V_MV_CRONOGRAMA")) << d.texto().toStdString();
        EXPECT_FALSE(d.tablas().contains("CalendarEvents")) << d.texto().toStdString();
        if (c.otro == &EntrePuestos::finaliza)
            EXPECT_EQ(valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {ot}).toString(),
                      "2026-12-01 08:00:00");
        else
            EXPECT_EQ(cuenta("V_MV_CPTE", "IDCOMPROBANTE = '" + ot + "'"), 0);
    }
}

// "&Insertar Tarea": the window was opened on an open order and the line typed; the other
// workstation finishes, annuls or deletes the order just as Grabar stores the line. Nothing is
// stored, the operator is told, and the window keeps what was typed.
TEST_F(EntrePuestos, InsertarTareaJuzgaLaOrdenAlGrabar) {
    struct Caso {
        const char* nombre;
        void (EntrePuestos::*otro)(const QString&);
        const char* mensaje;
    } const casos[] = {
        {"finished", &EntrePuestos::finaliza, "La Orden de Trabajo informada fue finalizada, no se pueden cargar datos"},
        {"annulled", &EntrePuestos::anula, "La Orden de Trabajo informada fue anulada previamente!!!"},
        {"deleted", &EntrePuestos::elimina, "La Orden de Trabajo informada no existe!!!"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ot = QStringLiteral("00020000%1X").arg(300 + n++, 4, 10, QLatin1Char('0'));
        orden(ot);
        tarea(ot, "   1");
        frmTareaAdd f;
        f.PonTexto("SUCURSAL", ot.left(4));
        f.PonTexto("NUMERO", ot.mid(4, 8));
        f.PonTexto("LETRA", ot.right(1));
        f.PonTexto("IDCOMPLEMENTO", "0");
        f.TxtFields_KeyDown(2, 13, 0);
        f.PonTexto("IDTecnico", "1");
        f.PonTexto("IdTarea", "3");
        f.TxtFields_KeyDown(f.Indice("IdTarea"), 13, 0);
        f.PonTexto("TiempoEstimado", "01:30");
        f.PonTexto("Observaciones", "Llevar escalera");
        f.show();
        ASSERT_TRUE(dlg->questions().isEmpty()) << dlg->questions()[0].prompt.toStdString();
        const auto antes = foto();
        {
            OtroPuesto otro(QStringLiteral("BEGIN"), [&] { (this->*c.otro)(ot); });
            f.TbarAcciones_AccionBarra("GRABAR");
            EXPECT_TRUE(otro.actuo());
        }
        EXPECT_EQ(mensajes(), QStringList{QString::fromUtf8(c.mensaje)});
        EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + ot + "' AND IDTAREA = '   3'"), 0);
        const auto d = cambiosDesde(antes);
        EXPECT_EQ(d.insertadas("V_MV_CPTETAREAS"), 0) << d.texto().toStdString();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Texto("Observaciones"), "Llevar escalera");
        EXPECT_EQ(f.Texto("TiempoEstimado"), "01:30");
        EXPECT_TRUE(f.Campo("IdTarea")->isEnabled());
        dlg->clear();
    }
}

// "Borrar" of "Insertar Tareas", both questions answered yes: every line of the order goes, the one
// another workstation added just before the delete included (the window deletes the order's lines,
// not the ones it showed), and the order's amounts follow in the same transaction; another order's
// lines stay. An order the other workstation invoiced at that moment keeps its lines, and the
// operator is told.
TEST_F(EntrePuestos, BorrarTareasBorraTodasLasLineasDeLaOrdenDentroDeSuTransaccion) {
    struct Caso {
        const char* nombre;
        bool factura; // the other workstation invoices the order, else adds a line to it
        const char* mensaje; // nullptr: deleted
    } const casos[] = {
        {"a line added elsewhere", false, nullptr},
        {"invoiced elsewhere", true, "La Orden de Trabajo informada fue facturada, no se pueden borrar sus tareas"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ot = QStringLiteral("00020000%1X").arg(400 + n++, 4, 10, QLatin1Char('0'));
        const QString otra = QStringLiteral("00020000%1X").arg(500 + n, 4, 10, QLatin1Char('0'));
        orden(ot);
        tarea(ot, "   1");
        orden(otra);
        tarea(otra, "   1");
        frmTareaAdd f;
        f.PonTexto("SUCURSAL", ot.left(4));
        f.PonTexto("NUMERO", ot.mid(4, 8));
        f.PonTexto("LETRA", ot.right(1));
        f.PonTexto("IDCOMPLEMENTO", "0");
        f.TxtFields_KeyDown(2, 13, 0);
        f.show();
        ASSERT_TRUE(dlg->questions().isEmpty()) << dlg->questions()[0].prompt.toStdString();
        const auto antes = foto();
        dlg->queueAnswer(base::vb::Yes);
        dlg->queueAnswer(base::vb::Yes);
        {
            OtroPuesto otro(QStringLiteral("BEGIN"), [&] {
                if (c.factura) factura(ot);
                else tarea(ot, "   4");
            });
            f.TbarAcciones_AccionBarra("BORRAR");
            EXPECT_TRUE(otro.actuo());
        }
        const QStringList preguntas = mensajes();
        ASSERT_GE(preguntas.size(), 2);
        EXPECT_EQ(preguntas.at(0), "Confirma la baja de la totalidad de los registros?");
        EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + otra + "'"), 1);
        const auto d = cambiosDesde(antes);
        if (!c.mensaje) {
            EXPECT_EQ(preguntas.size(), 2) << preguntas.join('\n').toStdString();
            EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + ot + "'"), 0);
            EXPECT_EQ(d.borradas("V_MV_CPTETAREAS"), 1) << d.texto().toStdString(); // the line this one saw
            EXPECT_EQ(d.insertadas("V_MV_CPTETAREAS"), 0) << d.texto().toStdString(); // the other's, gone with it
        } else {
            ASSERT_EQ(preguntas.size(), 3);
            EXPECT_EQ(preguntas.at(2), QString::fromUtf8(c.mensaje));
            EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + ot + "'"), 1);
            EXPECT_EQ(d.borradas("V_MV_CPTETAREAS"), 0) << d.texto().toStdString();
        }
        dlg->clear();
    }
}

} // namespace entrepuestos
} // namespace ordenestest
