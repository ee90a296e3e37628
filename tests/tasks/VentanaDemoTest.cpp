// A person at the "Tareas" page of the demo company: a new task for a new work order typed into the
// panel and saved with F2; F3 starts a new entry; Esc is "Cancelar" (clears, and from the normal
// view enters the full-page view). Pictures when AGENDA_CAPTURAS names a folder.
#include "TareasFixture.h"

#include "support/Instantanea.h"
#include "tasks/Grabacion.h"
#include "tools/demodb/DemoGenerator.h"
#include "ui/CajaTextoRico.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>

using namespace tareastest;

namespace {

class VentanaDemo : public TareasFixture {
protected:
    std::unique_ptr<app::frmMain> abreDemo() { return TareasFixture::abreDemo(60, QSize(1280, 860), false); }
    static void tecla(QWidget* destino, int key, Qt::KeyboardModifiers mod = Qt::NoModifier,
                      const QString& texto = QString()) {
        QKeyEvent pulsa(QEvent::KeyPress, key, mod, texto);
        QApplication::sendEvent(destino, &pulsa);
        QKeyEvent suelta(QEvent::KeyRelease, key, mod, texto);
        QApplication::sendEvent(destino, &suelta);
    }
    // Types the text into the field and presses Enter in it.
    static void teclea(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        tecla(e, Qt::Key_Delete);
        for (QChar c : texto)
            tecla(e, c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()), Qt::NoModifier, QString(c));
        tecla(e, Qt::Key_Return);
    }
    void foto(QWidget& w, const QString& nombre) {
        const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QApplication::processEvents();
        w.grab().save(QDir(dir).filePath(nombre));
    }
    QVariant demo(const QString& sql, const QVariantList& valores = {}) {
        auto rs = data::gBaseDatos().AbreRecordset(sql, valores);
        return rs && !rs->Eof() ? rs->Fields().Item(0).Value() : QVariant();
    }
};

TEST_F(VentanaDemo, APersonTypesANewTaskForANewWorkOrderAndSavesWithF2) {
    auto w = abreDemo();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    tasks::PanelTareas& m = f->Modelo();

    // F3: a new entry on the placeholder order.
    QLineEdit* descripcion = f->txtFields(QStringLiteral("Descripcion"));
    tecla(descripcion, Qt::Key_F3);
    EXPECT_EQ(f->txtFields(QStringLiteral("SUCURSAL"))->text() + f->txtFields(QStringLiteral("NUMERO"))->text() +
                  f->txtFields(QStringLiteral("LETRA"))->text(),
              tasks::OrdenProvisoria());
    EXPECT_TRUE(f->txtFields(QStringLiteral("CUENTA"))->isEnabled());

    // The customer picked in the quick-entry grid (filled as it is opened), the task and the rest typed.
    f->ChkRapida->setChecked(true);
    EXPECT_GT(f->LstCli[4]->count(), 5);
    EXPECT_EQ(f->LstCli[2]->count(), 26);
    EXPECT_GT(f->MsgCli->count(), 3);
    const QString cuentaDemo =
        demo(QStringLiteral("SELECT TOP 1 CODIGO FROM VT_CLIENTES WHERE CODIGO <> ? ORDER BY CODIGO"), {m.CuentaActual})
            .toString();
    int fila = -1;
    for (int i = 0; i < f->LstCli[4]->count() && fila < 0; ++i)
        if (f->LstCli[4]->item(i)->data(Qt::UserRole).toString().endsWith(cuentaDemo)) fila = i;
    ASSERT_GE(fila, 0);
    emit f->LstCli[4]->itemClicked(f->LstCli[4]->item(fila));
    EXPECT_EQ(f->txtFields(QStringLiteral("CUENTA"))->text(), cuentaDemo);
    const QString nombre = f->txtFields(QStringLiteral("RAZON_SOCIAL"))->text();
    EXPECT_FALSE(nombre.isEmpty());
    teclea(f->txtFields(QStringLiteral("IdTarea")), QStringLiteral("3"));
    EXPECT_EQ(descripcion->text(), "CARGA DE GAS REFRIGERANTE R410A");
    teclea(f->txtFields(QStringLiteral("IDTecnico2")), QStringLiteral("1"));
    teclea(f->txtFields(QStringLiteral("CodigoEstado")), QStringLiteral("2"));
    teclea(f->txtFields(QStringLiteral("HoraInicio")), QStringLiteral("15:00"));
    f->rtxtFields->setPlainText(QStringLiteral("Pedido por teléfono"));
    f->OptPrioridad[0]->setChecked(true);
    foto(*w, QStringLiteral("tareas-nueva.png"));

    const QString libro =
        demo(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT' ORDER BY TALONARIO")).toString();
    dlg->clear();
    tecla(descripcion, Qt::Key_F2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    const QString ot = demo(QStringLiteral("SELECT TOP 1 IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'OT' AND CUENTA = ? AND "
                                           "IDCOMPROBANTE <> '999000000000X' ORDER BY ID DESC"),
                            {cuentaDemo})
                           .toString();
    ASSERT_EQ(ot.size(), 13);
    // The book moved past the number the order took.
    EXPECT_GE(ot.mid(4, 8).toLongLong(), libro.toLongLong());
    EXPECT_EQ(demo(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT' ORDER BY TALONARIO")).toLongLong(),
              ot.mid(4, 8).toLongLong() + 1);
    EXPECT_EQ(demo(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ? AND IDTAREA = '   3'"), {ot})
                  .toInt(),
              1);
    EXPECT_EQ(
        demo(QStringLiteral("SELECT COUNT(*) FROM V_MV_STATUS WHERE IDCOMPROBANTE = ? AND IDESTADO = '   2'"), {ot}).toInt(),
        1);
    EXPECT_EQ(demo(QStringLiteral("SELECT NOMBRE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {ot}).toString(), nombre);
    EXPECT_GT(demo(QStringLiteral("SELECT IMPORTE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {ot}).toDouble(),
              demo(QStringLiteral("SELECT IMPORTE_S_IVA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {ot}).toDouble());
    EXPECT_EQ(demo(QStringLiteral("SELECT NombreAgenda FROM CalendarEvents WHERE IDCOMPROBANTE = ?"), {ot}).toString(),
              "QUORVEL");
    // The notice went to the statistics database beside the demo company.
    EXPECT_TRUE(data::gBaseEstadisticas().Conectada());
    auto nov = data::gBaseEstadisticas().AbreRecordset(
        QStringLiteral("SELECT COUNT(*) FROM MA_NOVEDADES_AGENDA WHERE NroComprobante = ? AND DBNAME = 'DEMO' AND "
                       "TecnicoDestino = '   1' AND Tipo = 'A'"),
        {ot});
    EXPECT_GE(nov->Fields().Item(0).Value().toInt(), 1);
    // Back on the placeholder for the next task.
    EXPECT_EQ(f->txtFields(QStringLiteral("NUMERO"))->text(), "00000000");

    // Esc is "Cancelar": the panel is cleared and, from the normal view, goes full page.
    f->txtFields(QStringLiteral("IdTarea"))->setFocus();
    tecla(f->txtFields(QStringLiteral("IdTarea")), Qt::Key_Escape);
    EXPECT_EQ(f->txtFields(QStringLiteral("NUMERO"))->text(), "");
    EXPECT_EQ(f->CmdPantComp->text(), "Pant. normal");
    EXPECT_FALSE(f->ZonaLista->isVisible());
    EXPECT_TRUE(f->FrmCargaRapida->isVisible());
    tecla(f->txtFields(QStringLiteral("IdTarea")), Qt::Key_F3);
    EXPECT_EQ(f->txtFields(QStringLiteral("NUMERO"))->text(), "00000000");
    // A new order: the customer and task grids show.
    EXPECT_TRUE(f->LstCli[4]->isVisible());
    foto(*w, QStringLiteral("tareas-pantalla-completa.png"));
    // In the full-page view Esc only clears.
    tecla(f->txtFields(QStringLiteral("IdTarea")), Qt::Key_Escape);
    EXPECT_EQ(f->CmdPantComp->text(), "Pant. normal");
    f->CmdPantComp->click();
    EXPECT_EQ(f->CmdPantComp->text(), "Pant. completa");
    EXPECT_TRUE(f->ZonaLista->isVisible());
    EXPECT_FALSE(f->ChkRapida->isChecked());
    EXPECT_EQ(w->LadoAcople, "Abajo");

    // Function keys act only on the "Tareas" page.
    w->Pestanas()->setCurrentIndex(app::pagina::Saldos);
    tecla(w->Pestanas(), Qt::Key_F3);
    EXPECT_EQ(f->txtFields(QStringLiteral("NUMERO"))->text(), "");
}

// A customer without orders (so without equipment on record) gets a first task: F3, the customer
// typed, the default task left as it comes, F2. The demo's default task is one such a customer can
// be given, so the save goes through: one order with that one task, nothing else changed.
TEST_F(VentanaDemo, ANewCustomersFirstTaskWithTheDefaultCodeIsSaved) {
    auto w = abreDemo();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    const QString cuenta =
        demo(QStringLiteral("SELECT TOP 1 CODIGO FROM VT_CLIENTES WHERE CODIGO NOT IN (SELECT CUENTA FROM V_MV_CPTE WHERE "
                            "CUENTA IS NOT NULL) AND CODIGO <> ? ORDER BY CODIGO"),
             {f->Modelo().CuentaActual})
            .toString();
    ASSERT_FALSE(cuenta.isEmpty());
    const QString archivo = QDir(base::dataDir()).filePath(QStringLiteral("DEMO.db"));
    const QStringList tablas = {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_STATUS"),
                                QStringLiteral("MA_CUENTAS"), QStringLiteral("V_TA_TAREAS")};
    const auto antes = testsupport::Instantanea::tomaArchivo(archivo, tablas);

    QLineEdit* descripcion = f->txtFields(QStringLiteral("Descripcion"));
    tecla(descripcion, Qt::Key_F3);
    const QString codigo = f->txtFields(QStringLiteral("IdTarea"))->text().trimmed();
    EXPECT_FALSE(codigo.isEmpty());
    teclea(f->txtFields(QStringLiteral("CUENTA")), cuenta);
    EXPECT_TRUE(f->txtFields(QStringLiteral("MATRICULA"))->text().trimmed().isEmpty());
    dlg->clear();
    tecla(descripcion, Qt::Key_F2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();

    const auto d = antes.cambiosHasta(testsupport::Instantanea::tomaArchivo(archivo, tablas));
    // The placeholder order may be written too; the customer's order is the one new order.
    EXPECT_EQ(d.tablas(), (QStringList{QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS")}))
        << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    const QString ot = demo(QStringLiteral("SELECT TOP 1 IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'OT' AND CUENTA = ?"), {cuenta})
                           .toString();
    ASSERT_EQ(ot.size(), 13);
    EXPECT_EQ(demo(QStringLiteral("SELECT LTRIM(IDTAREA) FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?"), {ot}).toString(),
              codigo);
}

TEST_F(VentanaDemo, EmailSavesFirstThenMailsTheNumberedOrder) {
    auto w = abreDemo();
    tasks::FrmCargaTareas* f = panel(*w);
    QStringList enviados;
    tasks::setEnvioMailOrden(
        [&](const QString& cuenta, const QString& tc, const QString& id, const QString& de, const QString& para) {
            enviados << QStringList{cuenta, tc, id, de, para}.join(QLatin1Char('|'));
            return true;
        });
    f->TBarTareas_ButtonClick(QStringLiteral("Nuevo"));
    tasks::PanelTareas& m = f->Modelo();
    const QString cuenta =
        demo(QStringLiteral("SELECT TOP 1 CODIGO FROM VT_CLIENTES WHERE MAIL <> '' ORDER BY CODIGO")).toString();
    m.setTexto(QStringLiteral("CUENTA"), cuenta);
    tasks::Campo_Valida(m, QStringLiteral("CUENTA"));
    m.setTexto(QStringLiteral("IdTarea"), QStringLiteral("5"));
    tasks::Campo_Valida(m, QStringLiteral("IdTarea"));
    dlg->clear();
    f->TBarTareas_ButtonClick(QStringLiteral("Email"));
    ASSERT_EQ(enviados.size(), 1) << mensajes().join(QLatin1Char('\n')).toStdString();
    const QStringList partes = enviados.first().split(QLatin1Char('|'));
    EXPECT_EQ(partes.at(0), cuenta);
    EXPECT_EQ(partes.at(1), "OT");
    EXPECT_NE(partes.at(2), tasks::OrdenProvisoria());
    EXPECT_EQ(demo(QStringLiteral("SELECT CUENTA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {partes.at(2)}).toString(),
              cuenta);
    EXPECT_EQ(partes.at(3), "servicio@frioaustral.com.ar");
    EXPECT_FALSE(partes.at(4).isEmpty());
    EXPECT_FALSE(m.SinAvisos);
    tasks::setEnvioMailOrden(nullptr);
}

} // namespace
