// The whole conversion of a news record into a task, through the task-entry panel and its real
// save, joined as the program joins them: the task row on a numbered work order, and the news
// record gone; a refused preparation saves nothing and keeps the record; a refused conversion
// leaves the panel as typed; two workstations converting one record on one company file make one
// task; a record another workstation edits while it is converted is not deleted under that edit.
#include "support/AbreEmbebida.h"
#include "support/BaseEmpresa.h"
#include "support/ChildProcesses.h"
#include "support/Instantanea.h"
#include "support/ProgramaEnCarpeta.h"

#include "base/Clock.h"
#include "main/ConversionNovedades.h"
#include "news/FrmNovedades.h"
#include "news/Novedades.h"
#include "tasks/PanelTareas.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <optional>
#include <gtest/gtest.h>

namespace {

class ConversionConTareas : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        dbs = testsupport::iniciaProgramaEnCarpeta(datos);
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
        const QDateTime ahora(QDate(2026, 3, 10), QTime(9, 0));
        base::Clock::setWorkstationNow(ahora);
        base::Clock::setServerNow(ahora);
        panel = std::make_unique<tasks::PanelTareas>();
        panel->TecnicoUsuario = QStringLiteral("   6");
        news::setEnlaceTareas(programa::EnlaceConversionNovedades([this] { return panel.get(); }));
        dbs->exec(dbs->company(), "INSERT INTO V_TA_TECNICOS (IdTecnico, Nombre) VALUES ('   8', 'MGOMEZ')");
        dbs->exec(dbs->company(),
                  "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
                  "PRIORIDAD, TIEMPO) VALUES (1, '   1', '2026-03-05 16:45:00', 'ADMIN', 'MGOMEZ', '1120100002', '   5', "
                  "'Limpiar filtros de la cámara', 1, '00:40:00')");
        id = dbs->scalar(dbs->company(), "SELECT MAX(ID) FROM MV_AGENDANOVEDADES").toString();
    }
    void TearDown() override {
        news::setEnlaceTareas({});
        panel.reset();
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        dbs.reset();
        base::setDataDirForTests(QString());
        base::Clock::reset();
        ScriptedDialogsFixture::TearDown();
    }
    QVariant valor(const QString& sql) { return dbs->scalar(dbs->company(), sql); }
    // Every table of the company file, for before/after comparisons that let no row change unseen.
    QStringList tablas() {
        QStringList t;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(dbs->company(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) t << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return t;
    }
    testsupport::Instantanea foto() { return testsupport::Instantanea::toma(dbs->company(), tablas()); }
    QStringList campos() {
        QStringList c;
        for (const char* f : {"FECHA", "CUENTA", "IDTAREA", "DESCRIPCION", "IDTECNICO", "TiempoEstimado", "NUMERO"})
            c << panel->texto(QString::fromLatin1(f));
        c << panel->rtxtFields()->toPlainText();
        return c;
    }

    QTemporaryDir datos;
    std::unique_ptr<schema::TestDatabases> dbs;
    std::unique_ptr<tasks::PanelTareas> panel;
    QString id;
};

TEST_F(ConversionConTareas, TheTaskIsSavedAndTheNewsRemoved) {
    const qint64 tareas = valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS").toLongLong();
    QStringList vistos;
    ASSERT_EQ(news::ConvertirEnTarea(id), news::Conversion::Convertida) << [&] {
        for (const auto& q : dlg->questions()) vistos << q.prompt;
        return vistos.join('\n').toStdString();
    }();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ID = " + id).toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS").toLongLong(), tareas + 1);
    const QString fila = valor("SELECT IDTAREA || '|' || IDTECNICO || '|' || PRIORIDAD || '|' || IDCOMPROBANTE FROM "
                               "V_MV_CPTETAREAS ORDER BY ID DESC LIMIT 1")
                             .toString();
    const QStringList partes = fila.split('|');
    ASSERT_EQ(partes.size(), 4);
    EXPECT_EQ(partes.at(0), "   5");
    EXPECT_EQ(partes.at(1), "   8");
    EXPECT_EQ(partes.at(2), "1");
    EXPECT_NE(partes.at(3), tasks::OrdenProvisoria()); // the order got its number
    EXPECT_EQ(valor("SELECT CUENTA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = '" + partes.at(3) + "'").toString(),
              "1120100002");
}

TEST_F(ConversionConTareas, ARefusedPreparationKeepsTheNews) {
    dbs->exec(dbs->company(), "DELETE FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = '999000000000X'");
    dbs->exec(dbs->company(), "UPDATE TA_CONFIGURACION SET VALOR = '' WHERE CLAVE = 'CuentaConsunmidorFinal'");
    const qint64 tareas = valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS").toLongLong();
    EXPECT_EQ(news::ConvertirEnTarea(id), news::Conversion::NoPreparada);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ID = " + id).toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS").toLongLong(), tareas);
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_TRUE(dlg->questions().at(0).prompt.startsWith("Debe informar la Cuenta de Consumidor Final"));
}

// A record assigned to JPEREZ becomes a task of JUAN PEREZ, the technician related to that user,
// even where another technician is named after the user; a name is looked at only for a user no
// technician is related to (MGOMEZ, the record of the other tests).
TEST_F(ConversionConTareas, TheTechnicianIsTheOneRelatedToTheUser) {
    ASSERT_EQ(valor("SELECT NOMBRE FROM V_TA_TECNICOS WHERE USUARIOASOCIADO = 'JPEREZ'").toString(), "JUAN PEREZ");
    dbs->exec(dbs->company(), "INSERT INTO V_TA_TECNICOS (IdTecnico, Nombre) VALUES ('   9', 'JPEREZ')");
    dbs->exec(dbs->company(), "UPDATE MV_AGENDANOVEDADES SET PARA = 'JPEREZ' WHERE ID = " + id);
    const auto antes = foto();
    ASSERT_EQ(news::ConvertirEnTarea(id), news::Conversion::Convertida)
        << (dlg->questions().isEmpty() ? std::string() : dlg->questions().at(0).prompt.toStdString());
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.borradas("MV_AGENDANOVEDADES"), 1) << d.texto().toStdString();
    ASSERT_EQ(d.insertadas("V_MV_CPTETAREAS"), 1) << d.texto().toStdString();
    EXPECT_EQ(valor("SELECT IDTECNICO FROM V_MV_CPTETAREAS ORDER BY ID DESC LIMIT 1").toString(), "   1");
}

// Refusals come before the panel is touched: what the operator typed stays. One that passes the
// checks clears the panel for the converted task.
TEST_F(ConversionConTareas, ARefusedConversionLeavesThePanelAsTyped) {
    dbs->exec(dbs->company(),
              "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
              "PRIORIDAD) VALUES (2, '   1', '2026-03-06 10:00:00', 'ADMIN', '', '1120100001', '   5', 'sin usuario', 2), "
              "(3, '   1', '2026-03-06 11:00:00', 'ADMIN', 'PGARCIA', '1120100001', '   5', 'sin tecnico', 2)");
    const QString nadie = valor("SELECT ID FROM MV_AGENDANOVEDADES WHERE Numero = 2").toString();
    const QString sinTecnico = valor("SELECT ID FROM MV_AGENDANOVEDADES WHERE Numero = 3").toString();
    panel->setTexto(QStringLiteral("CUENTA"), QStringLiteral("1120100001"));
    panel->setTexto(QStringLiteral("IDTAREA"), QStringLiteral("12"));
    panel->setTexto(QStringLiteral("DESCRIPCION"), QStringLiteral("Lo que el operador escribía"));
    panel->rtxtFields()->setPlainText(QStringLiteral("observaciones a medio escribir"));
    const QStringList tipeado = campos();
    const auto antes = foto();

    // Another workstation deletes the listed record before this one converts it.
    dbs->exec(dbs->company(), "DELETE FROM MV_AGENDANOVEDADES WHERE ID = " + id);
    const auto trasBorrado = foto();
    struct Caso {
        QString id;
        news::Conversion esperada;
        QString mensaje;
    };
    const Caso casos[] = {
        {nadie, news::Conversion::SinUsuario, "Para convertir una novedad en tarea deberá asignarle un usuario"},
        {sinTecnico, news::Conversion::SinTecnico, "No hay un tecnico u operador asociado al usuario PGARCIA"},
        {id, news::Conversion::NoEncontrada, "La novedad ya no existe: fue convertida en tarea o borrada desde otro puesto."},
    };
    for (const Caso& c : casos) {
        dlg->clear();
        EXPECT_EQ(news::ConvertirEnTarea(c.id), c.esperada) << c.mensaje.toStdString();
        ASSERT_EQ(dlg->questions().size(), 1) << c.mensaje.toStdString();
        EXPECT_TRUE(dlg->questions().at(0).prompt.startsWith(c.mensaje)) << dlg->questions().at(0).prompt.toStdString();
        EXPECT_EQ(campos(), tipeado) << c.mensaje.toStdString();
        const auto d = trasBorrado.cambiosHasta(foto());
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    }
    EXPECT_EQ(antes.cambiosHasta(trasBorrado).borradas("MV_AGENDANOVEDADES"), 1);

    // A record that passes the checks: the panel is cleared and filled from it, and the task saved.
    // It replaces what the operator typed only once he says so.
    dbs->exec(dbs->company(), "UPDATE MV_AGENDANOVEDADES SET PARA = 'MGOMEZ' WHERE ID = " + nadie);
    dlg->clear();
    dlg->queueAnswer(base::vb::Yes);
    EXPECT_EQ(news::ConvertirEnTarea(nadie), news::Conversion::Convertida);
    EXPECT_EQ(panel->texto(QStringLiteral("DESCRIPCION")), valor("SELECT DESCRIPCION FROM V_TA_TAREAS WHERE IDTAREA = '   5'").toString());
    EXPECT_EQ(panel->rtxtFields()->toPlainText(), "sin usuario");
    const auto d = trasBorrado.cambiosHasta(foto());
    EXPECT_EQ(d.borradas("MV_AGENDANOVEDADES"), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("V_MV_CPTETAREAS"), 1) << d.texto().toStdString();
}

// The refusals that come after the panel was filled from the record (another workstation changed
// the record, or converted it, in between) put the panel back as the operator left it: no task of
// the record stays there for F2 to store, nor a second one once the record is converted again.
TEST_F(ConversionConTareas, ARefusalAfterThePanelWasFilledPutsThePanelBack) {
    const news::EnlaceTareas real = programa::EnlaceConversionNovedades([this] { return panel.get(); });
    panel->setTexto(QStringLiteral("CUENTA"), QStringLiteral("1120100001"));
    panel->setTexto(QStringLiteral("IDTAREA"), QStringLiteral("12"));
    panel->setTexto(QStringLiteral("DESCRIPCION"), QStringLiteral("Lo que el operador escribía"));
    panel->rtxtFields()->setPlainText(QStringLiteral("observaciones a medio escribir"));
    panel->Prioridad = 3;
    const QStringList tipeado = campos();
    struct Caso {
        const char* nombre;
        const char* otro; // what another workstation does to the record after A's panel is filled
        news::Conversion esperada;
    } const casos[] = {
        {"changed", "UPDATE MV_AGENDANOVEDADES SET DETALLE = 'Otro detalle' WHERE ID = ?", news::Conversion::Cambiada},
        {"converted", "DELETE FROM MV_AGENDANOVEDADES WHERE ID = ?", news::Conversion::YaConvertida},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        dbs->exec(dbs->company(),
                  "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
                  "PRIORIDAD, TIEMPO) VALUES (7, '   1', '2026-03-05 16:45:00', 'ADMIN', 'MGOMEZ', '1120100002', '   5', "
                  "'Limpiar filtros de la cámara', 1, '00:40:00')");
        const QString x = valor("SELECT MAX(ID) FROM MV_AGENDANOVEDADES").toString();
        news::setEnlaceTareas({[&] {
                                   const bool ok = real.Preparar();
                                   dbs->exec(dbs->company(), QString::fromUtf8(c.otro), {x.toLongLong()});
                                   return ok;
                               },
                               real.Grabar});
        const auto antes = foto();
        dlg->clear();
        dlg->queueAnswer(base::vb::Yes); // the typing may be replaced
        EXPECT_EQ(news::ConvertirEnTarea(x), c.esperada);
        EXPECT_EQ(campos(), tipeado);
        EXPECT_EQ(panel->Prioridad, 3);
        EXPECT_TRUE(panel->IdTareaCargada.isEmpty());
        const auto d = antes.cambiosHasta(foto());
        EXPECT_EQ(d.insertadas("V_MV_CPTETAREAS"), 0) << d.texto().toStdString();
        EXPECT_EQ(d.insertadas("V_MV_CPTE"), 0) << d.texto().toStdString();
        dbs->exec(dbs->company(), "DELETE FROM MV_AGENDANOVEDADES WHERE ID = " + x);
    }
    news::setEnlaceTareas(real);
}

// Workstation B converts the record completely while A is converting it (after A's checks, before
// A's task save): A is told the record was already converted, and nothing of A's is stored.
TEST_F(ConversionConTareas, TwoWorkstationsConvertingOneRecordMakeOneTask) {
    const news::EnlaceTareas real = programa::EnlaceConversionNovedades([this] { return panel.get(); });
    std::optional<testsupport::Instantanea> trasB;
    news::setEnlaceTareas({[&] {
                               const bool ok = real.Preparar();
                               // B, on its own connection to the same file: its task and the news row gone.
                               dbs->exec(dbs->company(), "BEGIN IMMEDIATE");
                               dbs->exec(dbs->company(),
                                         "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, "
                                         "DESCRIPCION, IDTECNICO) VALUES ('OT', '000100000777X', 0, '   5', 'de B', '   8')");
                               dbs->exec(dbs->company(), "DELETE FROM MV_AGENDANOVEDADES WHERE ID = " + id);
                               dbs->exec(dbs->company(), "COMMIT");
                               trasB = foto();
                               return ok;
                           },
                           real.Grabar});
    const auto antes = foto();
    EXPECT_EQ(news::ConvertirEnTarea(id), news::Conversion::YaConvertida);
    ASSERT_TRUE(trasB);
    // Only B's conversion is stored: one task, the news row gone once.
    const auto deB = antes.cambiosHasta(*trasB);
    EXPECT_EQ(deB.borradas("MV_AGENDANOVEDADES"), 1) << deB.texto().toStdString();
    const auto deA = trasB->cambiosHasta(foto());
    EXPECT_TRUE(deA.ninguno()) << deA.texto().toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS WHERE IDTAREA = '   5' AND IDTECNICO = '   8'").toInt(), 1);
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_TRUE(dlg->questions().last().prompt.contains("ya fue convertida en tarea")) << dlg->questions().last().prompt.toStdString();
    EXPECT_FALSE(data::gBaseDatos().EnTransaccion());
}

// The account and the task code are checked as the panel checks them when typed: a record of an
// account that is no customer, or of a task code no task has, is refused with the panel's own
// message; nothing is stored, the record stays and the panel is as it was.
TEST_F(ConversionConTareas, ARecordThePanelWouldRefuseStoresNothing) {
    struct Caso {
        const char* cuenta;
        const char* tarea;
        const char* mensaje;
    } const casos[] = {
        {"2110100001", "   5", "El cliente informado es inexistente!!!"},
        {"1120100002", "  77", "El código de tarea informado es inexistente!!!"},
    };
    const QStringList antesPanel = campos();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje);
        dbs->exec(dbs->company(), "UPDATE MV_AGENDANOVEDADES SET CUENTA = ?, IDTAREA = ? WHERE ID = " + id,
                  {QString::fromLatin1(c.cuenta), QString::fromLatin1(c.tarea)});
        const auto antes = foto();
        dlg->clear();
        EXPECT_EQ(news::ConvertirEnTarea(id), news::Conversion::NoGrabada);
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_EQ(dlg->questions().at(0).prompt, QString::fromUtf8(c.mensaje));
        const auto d = antes.cambiosHasta(foto());
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
        EXPECT_EQ(campos(), antesPanel);
    }
}

// Workstation A saves a new detail, or assigns the record to another user, on its own connection
// after B read the record for the conversion and before B's task transaction. B's conversion is
// refused and told: no task from the old copy, and A's edit stays. B's next conversion takes it.
TEST_F(ConversionConTareas, ARecordEditedElsewhereWhileItIsConvertedKeepsTheEdit) {
    dbs->exec(dbs->company(), "INSERT INTO V_TA_TECNICOS (IdTecnico, Nombre) VALUES ('   9', 'LDIAZ')");
    struct Caso {
        const char* nombre;
        const char* edicion; // A's save
        const char* detalle; // what B's task then carries
        const char* tecnico;
    } const casos[] = {
        {"new detail", "UPDATE MV_AGENDANOVEDADES SET DETALLE = 'Cambiar también el presostato', USUARIO = 'JPEREZ' WHERE ID = ?",
         "Cambiar también el presostato", "   8"},
        {"new assignee", "UPDATE MV_AGENDANOVEDADES SET PARA = 'LDIAZ', USUARIO = 'JPEREZ' WHERE ID = ?",
         "Limpiar filtros de la cámara", "   9"},
    };
    const news::EnlaceTareas real = programa::EnlaceConversionNovedades([this] { return panel.get(); });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        dbs->exec(dbs->company(),
                  "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
                  "PRIORIDAD, TIEMPO) VALUES (5, '   1', '2026-03-05 16:45:00', 'ADMIN', 'MGOMEZ', '1120100002', '   5', "
                  "'Limpiar filtros de la cámara', 1, '00:40:00')");
        const QString x = valor("SELECT MAX(ID) FROM MV_AGENDANOVEDADES").toString();
        std::optional<testsupport::Instantanea> trasA;
        news::setEnlaceTareas({[&] {
                                   const bool ok = real.Preparar();
                                   dbs->exec(dbs->company(), QString::fromUtf8(c.edicion), {x.toLongLong()});
                                   trasA = foto();
                                   return ok;
                               },
                               real.Grabar});
        dlg->clear();
        EXPECT_EQ(news::ConvertirEnTarea(x), news::Conversion::Cambiada);
        ASSERT_TRUE(trasA);
        const auto deB = trasA->cambiosHasta(foto());
        EXPECT_TRUE(deB.ninguno()) << deB.texto().toStdString();
        ASSERT_FALSE(dlg->questions().isEmpty());
        EXPECT_TRUE(dlg->questions().last().prompt.contains("Otro puesto cambió la novedad"))
            << dlg->questions().last().prompt.toStdString();
        EXPECT_FALSE(data::gBaseDatos().EnTransaccion());

        // Converted again, the task is built from the record as A left it.
        news::setEnlaceTareas(real);
        dlg->clear();
        ASSERT_EQ(news::ConvertirEnTarea(x), news::Conversion::Convertida);
        const auto d = trasA->cambiosHasta(foto());
        EXPECT_EQ(d.borradas("MV_AGENDANOVEDADES"), 1) << d.texto().toStdString();
        ASSERT_EQ(d.insertadas("V_MV_CPTETAREAS"), 1) << d.texto().toStdString();
        EXPECT_EQ(valor("SELECT IDTECNICO FROM V_MV_CPTETAREAS ORDER BY ID DESC LIMIT 1").toString(), c.tecnico);
        EXPECT_EQ(panel->rtxtFields()->toPlainText(), QString::fromUtf8(c.detalle));
        EXPECT_TRUE(valor("SELECT DESCRIPCIONADICIONAL FROM V_MV_CPTETAREAS ORDER BY ID DESC LIMIT 1")
                        .toString()
                        .contains(QString::fromUtf8(c.detalle).left(12)));
    }
}

// Two workstations as two processes on one company file: A saves one new detail after another on
// the record while B converts it. Whatever the interleaving, B's task carries the last detail A
// was told was saved, and every later save of A is refused because the record is gone.
TEST_F(ConversionConTareas, ConvertingWhileAnotherProcessSavesTheRecordLosesNoSavedDetail) {
    const qint64 tareas = valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS").toLongLong();
    const QString archivo = datos.filePath(QStringLiteral("ultima.txt"));
    // Each process opens the company file itself, as a workstation does.
    data::resetBasesDeDatos();
    data::resetConfiguracion();
    const auto codigos = testsupport::runInChildren(
        2,
        [&](int i) -> int {
            if (!testsupport::abreEmbebida(dbs->companyDatabase(), QStringLiteral("ADMIN"), false)) return 100;
            if (i == 0) {
                news::Novedad n;
                if (!news::CargarNovedad(id, n)) return 101;
                int ultima = 0;
                for (int k = 1; k <= 300; ++k) {
                    n.Detalle = QStringLiteral("detalle-%1-fin").arg(k, 3, 10, QLatin1Char('0'));
                    const auto r = news::GrabaNovedad(n);
                    if (r.Grabada) ultima = k;
                    else if (r.Mensaje.startsWith(QStringLiteral("La novedad ya no existe"))) break;
                }
                QFile f(archivo);
                if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(ultima)) <= 0) return 102;
                f.close();
                return 0;
            }
            // B converts once A's saves are under way.
            for (int k = 0; k < 1000000; ++k) {
                auto rs = data::gBaseDatos().AbreRecordset(
                    QStringLiteral("SELECT DETALLE FROM MV_AGENDANOVEDADES WHERE ID = ?"), {id.toLongLong()});
                if (!rs || rs->Eof()) return 103;
                if ((*rs)("DETALLE").toString().startsWith(QStringLiteral("detalle-"))) break;
            }
            for (int k = 0; k < 300; ++k) {
                const news::Conversion r = news::ConvertirEnTarea(id);
                if (r == news::Conversion::Convertida) return 0;
                if (r != news::Conversion::Cambiada) return 110 + int(r);
            }
            return 104;
        },
        60000);
    ASSERT_EQ(codigos, (std::vector<int>{0, 0}));
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const int ultima = f.readAll().toInt();
    ASSERT_GT(ultima, 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ID = " + id).toInt(), 0);
    ASSERT_EQ(valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS").toLongLong(), tareas + 1);
    const QString obs = valor("SELECT DESCRIPCIONADICIONAL FROM V_MV_CPTETAREAS ORDER BY ID DESC LIMIT 1").toString();
    EXPECT_TRUE(obs.contains(QStringLiteral("detalle-%1-fin").arg(ultima, 3, 10, QLatin1Char('0'))))
        << "last saved " << ultima << ", task has " << obs.toStdString();
}

} // namespace

// The news editor holding a record that another command converts into a task, and one that
// another editor saves: untouched, it lets the converted record go (saying so) and shows the saved
// one as stored; with the operator's typing, that stays on screen and is never stored over a record
// that is gone. A save of the emptied editor stores nothing.
TEST_F(ConversionConTareas, TheEditorHoldingTheRecordFollowsWhatIsStored) {
    const auto entrega = [] {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    };
    const auto abre = [&](const QString& clave) {
        auto w = std::make_unique<news::FrmNovedades>();
        w->ID = clave;
        w->Form_Load();
        w->show();
        return w;
    };
    // Saved from another editor: the untouched editor shows the new detail.
    auto primero = abre(id);
    {
        auto otro = abre(id);
        otro->PonTexto(QStringLiteral("Detalle"), QStringLiteral("Limpiar filtros y serpentina"));
        ASSERT_TRUE(otro->GrabaNovedad());
    }
    entrega();
    EXPECT_EQ(primero->Texto(QStringLiteral("Detalle")), "Limpiar filtros y serpentina");
    EXPECT_FALSE(primero->HayCambiosSinGuardar());

    // Saved from another editor while this one holds the operator's typing: the typing stays, the
    // value the operator left alone follows the stored record, and the save keeps both.
    primero->PonTexto(QStringLiteral("Detalle"), QStringLiteral("Limpiar filtros, serpentina y bandeja"));
    {
        auto otro = abre(id);
        otro->optPri3->setChecked(true);
        ASSERT_TRUE(otro->GrabaNovedad());
    }
    entrega();
    EXPECT_EQ(primero->Texto(QStringLiteral("Detalle")), "Limpiar filtros, serpentina y bandeja");
    EXPECT_TRUE(primero->optPri3->isChecked());
    ASSERT_TRUE(primero->GrabaNovedad());
    EXPECT_EQ(valor("SELECT DETALLE || '|' || PRIORIDAD FROM MV_AGENDANOVEDADES WHERE ID = " + id).toString(),
              "Limpiar filtros, serpentina y bandeja|3");
    primero = abre(id);

    // Converted: the untouched editor lets it go and says so; its F2 stores nothing.
    dlg->clear();
    ASSERT_EQ(news::ConvertirEnTarea(id), news::Conversion::Convertida);
    entrega();
    EXPECT_EQ(primero->ID, "0");
    EXPECT_TRUE(primero->Texto(QStringLiteral("Detalle")).isEmpty());
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_TRUE(dlg->questions().last().prompt.contains(QStringLiteral("fue convertida en tarea o eliminada")));
    const auto antes = foto();
    EXPECT_FALSE(primero->GrabaNovedad());
    EXPECT_TRUE(antes.cambiosHasta(foto()).ninguno());

    // With the operator's typing: it stays, and a save makes a new record of it.
    dbs->exec(dbs->company(),
              "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
              "PRIORIDAD, TIEMPO) VALUES (2, '   1', '2026-03-06 10:00:00', 'ADMIN', 'MGOMEZ', '1120100002', '   5', "
              "'Revisar compresor', 1, '00:20:00')");
    const QString segunda = valor("SELECT MAX(ID) FROM MV_AGENDANOVEDADES").toString();
    auto tecleado = abre(segunda);
    tecleado->PonTexto(QStringLiteral("Detalle"), QStringLiteral("Revisar compresor y presiones"));
    ASSERT_EQ(news::ConvertirEnTarea(segunda), news::Conversion::Convertida);
    entrega();
    EXPECT_EQ(tecleado->ID, "0");
    EXPECT_EQ(tecleado->Texto(QStringLiteral("Detalle")), "Revisar compresor y presiones");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ID = " + segunda).toInt(), 0);
}
