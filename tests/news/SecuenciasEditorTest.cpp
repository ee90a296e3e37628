// The news editor driven as the operator works it, one record after another in the same window,
// with a second connection changing the rows meanwhile; the tables it may touch are compared
// before and after each sequence, so a row written that should not be fails the test.
#include "NovedadesFixture.h"
#include "support/Instantanea.h"
#include "support/TeclaEnCola.h"

#include "base/VbError.h"
#include "news/FrmNovedades.h"
#include "news/Novedades.h"
#include "platform/ado/Transaction.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace newstest;
using news::FrmNovedades;

namespace {

class SecuenciasEditor : public NovedadesFixture {
protected:
    void SetUp() override {
        NovedadesFixture::SetUp();
        sqlite("INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, CUENTA, DESCRIPCION, HsMantenimiento, HsSemanales, HsActuales, "
               "FhUltimoMantenimiento) VALUES ('EQ-1', '1120100001', 'Split living', 250, 40, 1200, '2024-03-01 00:00:00'), "
               "('EQ-2', '1120100001', 'Split oficina', 100, 20, 300, '2025-01-10 00:00:00')");
    }
    std::unique_ptr<FrmNovedades> abre(const QString& id = QStringLiteral("0")) {
        auto w = std::make_unique<FrmNovedades>();
        w->ID = id;
        w->Form_Load();
        w->show();
        return w;
    }
    testsupport::Instantanea foto() {
        return testsupport::Instantanea::toma(
            dbs->company(), {"MV_AGENDANOVEDADES", "V_MA_MANTENIMIENTOS", "MV_AGENDAMEMO", "CalendarEvents"});
    }
    QString fila(qint64 id, const char* columnas) {
        return valor(QStringLiteral("SELECT %1 FROM MV_AGENDANOVEDADES WHERE ID = ?").arg(QLatin1String(columnas)), {id})
            .toString();
    }
};

// Load a record of EQ-1 (priority "Finalizado"), move it to EQ-2 in the unit field, type a visit
// date and save; then type a record of another account and save it while the stopwatch runs.
TEST_F(SecuenciasEditor, UnitFromTheFieldAndNothingCarriedIntoTheNextRecord) {
    const qint64 a = novedad(3, "2026-03-02 09:00:00", "ADMIN", QStringLiteral(""), 4, "revisar equipo");
    sqlite("UPDATE MV_AGENDANOVEDADES SET CodigoMant = 'EQ-1' WHERE ID = ?", {a});
    const auto antes = foto();
    auto w = abre(QString::number(a));
    ASSERT_EQ(w->Texto("CodigoMant"), "EQ-1");
    ASSERT_TRUE(w->optPri4->isChecked());

    w->PonTexto("CodigoMant", "EQ-2");
    tecla(w->Campo("CodigoMant"), Qt::Key_Return);
    EXPECT_EQ(mensajes(), QStringList());
    // The block now shows EQ-2's own counters, not EQ-1's.
    EXPECT_EQ(w->Texto("HsMantenimiento"), "100");
    EXPECT_EQ(w->Texto("HsActuales"), "300");
    w->PonTexto("FhUltimoMantenimiento", "05/03/2026");
    tecla(w->Campo("Detalle"), Qt::Key_F2);
    ASSERT_EQ(mensajes(), QStringList());

    auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), (QStringList{"MV_AGENDANOVEDADES", "V_MA_MANTENIMIENTOS"})) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas("MV_AGENDANOVEDADES"), 1);
    ASSERT_EQ(d.cambiadas("V_MA_MANTENIMIENTOS"), 1) << d.texto().toStdString();
    EXPECT_TRUE(d.porTabla["V_MA_MANTENIMIENTOS"].cambiadas[0].second.startsWith("CODIGO=EQ-2"));
    EXPECT_TRUE(d.porTabla["V_MA_MANTENIMIENTOS"].cambiadas[0].second.contains("FhUltimoMantenimiento=2026-03-05"));
    EXPECT_EQ(fila(a, "TRIM(CodigoMant)"), "EQ-2");
    EXPECT_EQ(fila(a, "PRIORIDAD"), "4"); // kept: the operator chose nothing else

    // Cleared: no unit, no block, the default priority, the stopwatch ready.
    EXPECT_EQ(w->ID, "0");
    EXPECT_EQ(w->CodigoMant, "");
    EXPECT_EQ(w->Texto("CodigoMant"), "");
    EXPECT_FALSE(w->FrmMantenimiento->isVisible());
    EXPECT_TRUE(w->optPri2->isChecked());

    const auto medio = foto();
    w->PonTexto("Cuenta", "1120100002");
    w->PonTexto("Detalle", "Pedido de presupuesto");
    w->TbarTimer_ButtonClick("Play");
    ASSERT_FALSE(w->Boton(w->TBar, "Guardar")->isEnabled());
    tecla(w->Campo("Detalle"), Qt::Key_F2);
    ASSERT_EQ(mensajes(), QStringList());
    d = medio.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), QStringList{"MV_AGENDANOVEDADES"}) << d.texto().toStdString();
    ASSERT_EQ(d.insertadas("MV_AGENDANOVEDADES"), 1);
    const qint64 b = valor("SELECT MAX(ID) FROM MV_AGENDANOVEDADES").toLongLong();
    EXPECT_EQ(fila(b, "CUENTA"), "1120100002");
    EXPECT_EQ(fila(b, "TRIM(IFNULL(CodigoMant, ''))"), "");
    EXPECT_EQ(fila(b, "PRIORIDAD"), "2");
    // A save made while the stopwatch ran gives "Play" and "Guardar" back for the next record.
    EXPECT_TRUE(w->Boton(w->TBar, "Guardar")->isEnabled());
    EXPECT_TRUE(w->Boton(w->TbarTimer, "Play")->isEnabled());
    EXPECT_FALSE(w->Boton(w->TbarTimer, "Stop")->isEnabled());
}

// The record open in the editor is deleted, or converted into a task, from elsewhere: F2 says so,
// stores nothing, and the window keeps what was typed.
TEST_F(SecuenciasEditor, ARecordGoneMeanwhileIsNotInsertedAgain) {
    sqlite("INSERT INTO V_TA_TECNICOS (IdTecnico, Nombre) VALUES ('   7', 'MGOMEZ')");
    news::setEnlaceTareas({[] { return true; }, [](const news::TareaDesdeNovedad&, const std::function<void()>& reclamo) {
                               try {
                                   ado::Transaction tx(data::gBaseDatos().Conexion());
                                   reclamo();
                                   tx.commit();
                                   return true;
                               } catch (const base::VbError&) {
                                   return false;
                               }
                           }});
    for (const bool convertida : {false, true}) {
        SCOPED_TRACE(convertida ? "convertida" : "borrada");
        const qint64 a = novedad(convertida ? 21 : 20, "2026-03-02 09:00:00", "ADMIN", QStringLiteral("MGOMEZ"), 2);
        auto w = abre(QString::number(a));
        w->PonTexto("Detalle", "lo que escribí");
        if (convertida) {
            ASSERT_EQ(news::ConvertirEnTarea(QString::number(a)), news::Conversion::Convertida);
        } else {
            sqlite("DELETE FROM MV_AGENDANOVEDADES WHERE ID = ?", {a});
        }
        dlg->clear();
        const auto antes = foto();
        tecla(w->Campo("Detalle"), Qt::Key_F2);
        const auto d = antes.cambiosHasta(foto());
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_TRUE(dlg->questions().at(0).prompt.startsWith("La novedad ya no existe")) << mensajes().join('|').toStdString();
        EXPECT_EQ(w->Texto("Detalle"), "lo que escribí");
        EXPECT_EQ(w->ID, QString::number(a));
    }
    news::setEnlaceTareas({});
}

// Records of another business unit, and records assigned to a group or a user no longer listed.
TEST_F(SecuenciasEditor, AnUpdateKeepsTheStoredUnitNumberAndAssignee) {
    novedad(7, "2026-03-01 08:00:00", "ADMIN", QStringLiteral(""), 2, "de la unidad 1");
    struct Caso {
        const char* nombre;
        int numero;
        const char* para;
    };
    const Caso casos[] = {
        {"número que la unidad 1 también tiene", 7, "TECNICOS"},
        {"número libre en la unidad 1", 9, "EXEMPLEADO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const qint64 id = novedad(c.numero, "2026-03-01 09:00:00", "JPEREZ", QString::fromLatin1(c.para), 3, "de la unidad 2",
                                  QStringLiteral("1120100001"), QStringLiteral("   1"), QStringLiteral("   2"));
        const auto antes = foto();
        auto w = abre(QString::number(id));
        EXPECT_EQ(w->cboUsuarios->currentText(), c.para);
        w->PonTexto("Detalle", "corregido");
        dlg->clear();
        tecla(w->Campo("Detalle"), Qt::Key_F2);
        ASSERT_EQ(mensajes(), QStringList());
        const auto d = antes.cambiosHasta(foto());
        EXPECT_EQ(d.cambiadas("MV_AGENDANOVEDADES"), 1) << d.texto().toStdString();
        EXPECT_EQ(d.insertadas("MV_AGENDANOVEDADES") + d.borradas("MV_AGENDANOVEDADES"), 0);
        EXPECT_EQ(fila(id, "Unegocio || '|' || Numero || '|' || PARA || '|' || DETALLE"),
                  QStringLiteral("   2|%1|%2|corregido").arg(c.numero).arg(QString::fromLatin1(c.para)));
        // The entry shown for the stored assignee goes with the record.
        EXPECT_EQ(w->cboUsuarios->findText(c.para), -1);
    }
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES", "Unegocio = '   1' AND Numero = 7 AND DETALLE = 'de la unidad 1'"), 1);
}

// F2 pressed twice at once on a new record: the second press, made while the first one saved and
// delivered once it was over, finds the window cleared for the next record and does nothing (no
// "Debe completar el Detalle."). A press made after the save is a new one and stores the next record.
TEST_F(SecuenciasEditor, UnSegundoF2HechoMientrasGrababaNoHaceNada) {
    auto w = abre();
    w->activateWindow();
    const auto antes = foto();
    w->PonTexto("Cuenta", "1120100002");
    w->PonTexto("Detalle", "Pedido de presupuesto");
    w->Campo("Detalle")->setFocus();
    testsupport::teclaEnCola(w->windowHandle(), Qt::Key_F2, 5000);
    testsupport::teclaEnCola(w->windowHandle(), Qt::Key_F2, 5000);
    QApplication::processEvents();
    EXPECT_EQ(mensajes(), QStringList());
    auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.insertadas("MV_AGENDANOVEDADES"), 1) << d.texto().toStdString();
    EXPECT_EQ(w->Texto("Detalle"), "");

    w->PonTexto("Cuenta", "1120100001");
    w->PonTexto("Detalle", "Otro pedido");
    w->Campo("Detalle")->setFocus();
    testsupport::teclaEnCola(w->windowHandle(), Qt::Key_F2, 5000 + 3600000);
    QApplication::processEvents();
    EXPECT_EQ(mensajes(), QStringList());
    d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.insertadas("MV_AGENDANOVEDADES"), 2) << d.texto().toStdString();
}

} // namespace
