// An order's stored amounts are the sum of its lines after every change of its lines: a line
// deleted from the panel ("Borrar") takes its amount out of the order in the same transaction, a
// line another workstation added meanwhile counts, and a delete whose amounts cannot be stored
// deletes nothing; on the embedded engine and on SQL Server (the TDS test peer).
#include "TareasFixture.h"

#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "support/Instantanea.h"
#include "support/OtroPuesto.h"
#include "support/TdsEmpresa.h"
#include "support/TestSupport.h"
#include "tasks/Grabacion.h"

#include <QAction>

using namespace tareastest;
using tasks::TipoFila;
using testsupport::Instantanea;

namespace {

const QString kOrden = QStringLiteral("000100000001X");

class ImportesOrden : public TareasFixture {
protected:
    void SetUp() override {
        TareasFixture::SetUp();
        // The order of the walk: line 1 at 10.000 and line 2 at 15.000 without VAT, 21 %,
        // its amounts as a save of those lines left them.
        sqlite(QStringLiteral("UPDATE V_MV_CPTETAREAS SET VALORHORA_S_IVA = CASE SECUENCIA WHEN 1 THEN 10000 ELSE 15000 END "
                              "WHERE IDCOMPROBANTE = ?"),
               {kOrden});
        sqlite(QStringLiteral("UPDATE V_MV_CPTE SET ALICIVA = 21, IMPORTEINSUMOS = 0, IMPORTEOTROSCONCEPTOS = 0, "
                              "COMENTARIOS = 'No enfria', IMPORTESERVICIOS = 25000, IMPORTE_S_IVA = 25000, "
                              "NETOGRAVADO = 25000, IMPORTEIVA = 5250, IMPORTE = 30250 WHERE IDCOMPROBANTE = ?"),
               {kOrden});
        w = abreVentana();
        f = panel(*w);
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override {
        w.reset();
        TareasFixture::TearDown();
    }
    QString importes() {
        return valor(QStringLiteral("SELECT IMPORTESERVICIOS || '|' || IMPORTE_S_IVA || '|' || NETOGRAVADO || '|' || "
                                    "IMPORTEIVA || '|' || IMPORTE || '|' || COMENTARIOS FROM V_MV_CPTE WHERE "
                                    "IDCOMPROBANTE = ?"),
                     {kOrden})
            .toString();
    }
    qint64 idLinea(int secuencia) {
        return valor(QStringLiteral("SELECT ID FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ? AND SECUENCIA = ?"),
                     {kOrden, secuencia})
            .toLongLong();
    }
    // The line picked in the list (the panel loads it) and "Borrar" answered "Sí".
    void borra(qint64 id) {
        ASSERT_TRUE(tasks::CargaFilaLista(f->Modelo(), QString::number(id), TipoFila::Tarea));
        dlg->clear();
        dlg->queueAnswer(base::vb::Yes);
        QAction* borrar = f->Boton(QStringLiteral("Borrar"));
        ASSERT_TRUE(borrar->isEnabled());
        borrar->trigger();
    }
    Instantanea foto() {
        return Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS"),
                                                  QStringLiteral("V_MV_DIARIOS"), QStringLiteral("V_MV_STATUS")});
    }

    std::unique_ptr<app::frmMain> w;
    tasks::FrmCargaTareas* f = nullptr;
};

TEST_F(ImportesOrden, DeletingALineTakesItsAmountOutOfTheOrder) {
    ASSERT_EQ(importes(), "25000|25000|25000|5250|30250|No enfria");
    const qint64 linea1 = idLinea(1), linea2 = idLinea(2);
    auto antes = foto();
    ASSERT_NO_FATAL_FAILURE(borra(linea2));
    EXPECT_EQ(mensajes(), QStringList{"Atención|¿Está seguro de querer eliminar la tarea actual?"});
    // The line is gone and the order holds the one line it has left; nothing else moved.
    EXPECT_EQ(importes(), "10000|10000|10000|2100|12100|No enfria");
    auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), (QStringList{"V_MV_CPTE", "V_MV_CPTETAREAS"})) << d.texto().toStdString();
    EXPECT_EQ(d.borradas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTE")), 1) << d.texto().toStdString();

    // The last line deleted: the order has no service amount left, and keeps its own text.
    ASSERT_NO_FATAL_FAILURE(borra(linea1));
    EXPECT_EQ(importes(), "0|0|0|0|0|No enfria");
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("IDCOMPROBANTE = '%1'").arg(kOrden)), 0);
}

// Another workstation adds a line of 7.000 to the order after this one loaded line 2 and just
// before its delete takes the write lock: the order's amounts count that line.
TEST_F(ImportesOrden, ALineAnotherWorkstationAddedCountsAfterTheDelete) {
    const qint64 linea2 = idLinea(2);
    ASSERT_TRUE(tasks::CargaFilaLista(f->Modelo(), QString::number(linea2), TipoFila::Tarea));
    testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] {
        sqlite(QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, "
                              "DESCRIPCION, VALORHORA_S_IVA) VALUES ('OT', ?, 0, 3, '   5', 'OTRO PUESTO', 7000)"),
               {kOrden});
    });
    dlg->clear();
    dlg->queueAnswer(base::vb::Yes);
    f->Boton(QStringLiteral("Borrar"))->trigger();
    EXPECT_TRUE(otro.actuo());
    EXPECT_EQ(importes(), "17000|17000|17000|3570|20570|No enfria");
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("IDCOMPROBANTE = '%1'").arg(kOrden)), 2);
}

// The order's amounts cannot be written (the engine refuses the row): the line is not deleted
// either, the operator is told, and the panel keeps the line to try again.
TEST_F(ImportesOrden, ADeleteWhoseAmountsCannotBeStoredDeletesNothing) {
    const qint64 linea2 = idLinea(2);
    sqlite(QStringLiteral("CREATE TRIGGER importes_rechazados BEFORE UPDATE OF IMPORTESERVICIOS ON V_MV_CPTE BEGIN "
                          "SELECT RAISE(ABORT, 'importes rechazados'); END"));
    const auto antes = foto();
    ASSERT_NO_FATAL_FAILURE(borra(linea2));
    const auto d = antes.cambiosHasta(foto());
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    ASSERT_EQ(dlg->questions().size(), 2) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dlg->questions().at(1).prompt.contains(QStringLiteral("importes rechazados")))
        << dlg->questions().at(1).prompt.toStdString();
    EXPECT_EQ(f->Modelo().IdTareaCargada, QString::number(linea2));

    sqlite(QStringLiteral("DROP TRIGGER importes_rechazados"));
    ASSERT_NO_FATAL_FAILURE(borra(linea2));
    EXPECT_EQ(importes(), "10000|10000|10000|2100|12100|No enfria");
}

// A save of a line is one transaction with its order's amounts too: amounts the engine refuses
// leave the line as it was stored, and the operator is told that nothing was saved.
TEST_F(ImportesOrden, ASaveWhoseAmountsCannotBeStoredStoresNoLine) {
    const qint64 linea2 = idLinea(2);
    ASSERT_TRUE(tasks::CargaFilaLista(f->Modelo(), QString::number(linea2), TipoFila::Tarea));
    f->Modelo().setTexto(QStringLiteral("Descripcion"), QStringLiteral("MANTENIMIENTO - revisar drenaje"));
    sqlite(QStringLiteral("CREATE TRIGGER importes_rechazados BEFORE UPDATE OF IMPORTESERVICIOS ON V_MV_CPTE BEGIN "
                          "SELECT RAISE(ABORT, 'importes rechazados'); END"));
    const auto antes = foto();
    dlg->clear();
    f->Boton(QStringLiteral("Guardar"))->trigger();
    const auto d = antes.cambiosHasta(foto());
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    const QStringList vistos = mensajes();
    EXPECT_TRUE(vistos.join(QLatin1Char('\n')).contains(QStringLiteral("No se pudo grabar la tarea")))
        << vistos.join(QLatin1Char('\n')).toStdString();

    sqlite(QStringLiteral("DROP TRIGGER importes_rechazados"));
    dlg->clear();
    f->Boton(QStringLiteral("Guardar"))->trigger();
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_MV_CPTETAREAS WHERE ID = ?"), {linea2}).toString(),
              "MANTENIMIENTO - revisar drenaje")
        << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(importes(), "25000|25000|25000|5250|30250|No enfria");
}

} // namespace

// ---- on SQL Server ----

namespace {

const char* kTablasServidor =
    "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDCOMPLEMENTO INT, COMENTARIOS NVARCHAR(200), ALICIVA FLOAT, IMPORTESERVICIOS FLOAT, IMPORTEINSUMOS FLOAT, "
    "IMPORTEOTROSCONCEPTOS FLOAT, IMPORTE_S_IVA FLOAT, NETOGRAVADO FLOAT, IMPORTEIVA FLOAT, IMPORTE FLOAT);"
    "CREATE TABLE V_MV_CPTETAREAS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDCOMPLEMENTO INT, SECUENCIA INT, IDTAREA NVARCHAR(4), DESCRIPCION NVARCHAR(100), VALORHORA_S_IVA FLOAT);"
    "INSERT INTO V_MV_CPTE VALUES (1, 'OT', '000100000177X', 0, NULL, 21, 25000, 0, 0, 25000, 25000, 5250, 30250), "
    "(2, 'OT', '000100000178X', 0, 'otra', 21, 999, 0, 0, 999, 999, 0, 999);"
    "INSERT INTO V_MV_CPTETAREAS VALUES (1, 'OT', '000100000177X', 0, 1, '   5', 'LINEA A', 10000), "
    "(2, 'OT', '000100000177X', 0, 2, '   3', 'LINEA B', 15000), (3, 'OT', '000100000178X', 0, 1, '   3', 'OTRA', 500);";

class ImportesOrdenServidor : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        if (const QString no = testsupport::empresaEnPeerDesdeCero(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        ASSERT_TRUE(data::gBaseDatos().gOpenFlag);
        data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        ScriptedDialogsFixture::TearDown();
    }
    QString fila(const QString& orden) {
        auto rs = data::gBaseDatos().Conexion()->Execute(
            QStringLiteral("SELECT IMPORTESERVICIOS, IMPORTE_S_IVA, NETOGRAVADO, IMPORTEIVA, IMPORTE, COMENTARIOS FROM "
                           "V_MV_CPTE WHERE IDCOMPROBANTE = ?"),
            {orden});
        QStringList r;
        if (rs && !rs->Eof())
            for (int i = 0; i < 6; ++i) {
                const QVariant v = rs->Fields()[i].Value();
                r << (v.isNull() ? QStringLiteral("-") : i < 5 ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
        return r.join(QLatin1Char('|'));
    }

    testsupport::TdsPeer peer{testsupport::opcionesEmpresa(QString::fromLatin1(kTablasServidor))};
};

// Line B of order 000100000177X deleted from the panel on SQL Server: the order holds line A's
// amounts, the order's text the last line's description; the other order is untouched. The order
// row was read under an update lock inside the delete's transaction.
TEST_F(ImportesOrdenServidor, DeletingALineRecomputesTheOrderInItsTransaction) {
    tasks::PanelTareas p;
    p.IdTareaCargada = QStringLiteral("2");
    p.CargadaDiario = false;
    dlg->queueAnswer(base::vb::Yes);
    ASSERT_TRUE(tasks::EliminarTarea(p)) << (dlg->questions().size() > 1 ? dlg->questions().at(1).prompt.toStdString()
                                                                          : peer.log().right(3000).toStdString());
    EXPECT_EQ(fila(QStringLiteral("000100000177X")), "10000.00|10000.00|10000.00|2100.00|12100.00|LINEA A");
    EXPECT_EQ(fila(QStringLiteral("000100000178X")), "999.00|999.00|999.00|0.00|999.00|otra");
    const QString log = peer.log();
    EXPECT_TRUE(log.contains(QLatin1String("FROM V_MV_CPTE WITH (UPDLOCK, HOLDLOCK)"), Qt::CaseInsensitive))
        << log.right(3000).toStdString();
    // Deleted and recomputed between one begin and one commit (the driver's transaction requests:
    // 5 begins, 7 commits).
    const qsizetype borrado = log.indexOf(QLatin1String("STATEMENT DELETE FROM V_MV_CPTETAREAS"), 0, Qt::CaseInsensitive);
    const qsizetype importes = log.indexOf(QLatin1String("STATEMENT UPDATE V_MV_CPTE SET IMPORTESERVICIOS"), 0, Qt::CaseInsensitive);
    ASSERT_GE(borrado, 0) << log.right(3000).toStdString();
    ASSERT_GT(importes, borrado) << log.right(3000).toStdString();
    const qsizetype comienzo = log.lastIndexOf(QLatin1String("TM request 5"), borrado);
    const qsizetype confirma = log.indexOf(QLatin1String("TM request 7"), comienzo);
    EXPECT_GE(comienzo, 0) << log.right(3000).toStdString();
    EXPECT_GT(confirma, importes) << log.right(3000).toStdString();
}

} // namespace
