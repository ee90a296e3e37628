// The origin-order dialog: the checks of its accept and its one write.
#include "OrdenesFixture.h"

#include "workorders/AccionesOrdenes.h"
#include "workorders/FrmOTOrigen.h"
#include "workorders/ModCronogramasOT.h"

#include "lookups/ModGlobalConsultas.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "support/OtroPuesto.h"
#include "support/SaleConTab.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <optional>

namespace ordenestest {
namespace {

class OrigenTest : public OrdenesFixture {
protected:
    void cronograma(const QString& ot, int principal, const QVariant& origen = QVariant()) {
        sqlite("INSERT INTO V_MV_CRONOGRAMA (Cuenta, IdComprobante, IdComprobanteOrigen, Frecuencia, CADA, "
               "Repeticiones, Total_Repeticiones, Principal) VALUES ('1120100001', ?, ?, 'M', 1, 3, 0, ?)",
               {ot, origen, principal});
    }
};

TEST_F(OrigenTest, AceptaSoloUnaOrdenConCronogramaPropioDeLaCuenta) {
    orden("000100000080X");
    cronograma("000100000080X", 0);
    orden("000100000081X", false, false, "1120100002");
    cronograma("000100000081X", 1);
    orden("000100000082X"); // no schedule
    orden("000100000083X");
    cronograma("000100000083X", 0, "000100000080X"); // an occurrence of 080

    struct Caso {
        const char* cuenta;
        const char* origen;
        const char* mensaje;
    };
    const Caso rechazos[] = {
        {"1120100001", "0001123X", "EL COMPROBANTE INFORMADO ES INEXISTENTE!"},
        {"1120100001", "000100000081X", "LA CUENTA NO CORRESPONDE AL COMPROBANTE INFORMADO!"},
        {"", "000100000080X", "LA CUENTA NO CORRESPONDE AL COMPROBANTE INFORMADO!"},
        {"1120100001", "000100000082X", "EL COMPROBANTE INFORMADO NO TIENE CRONOGRAMA"},
        {"1120100001", "000100000083X",
         "EL COMPROBANTE INFORMADO ES UNA REPETICION DEL CRONOGRAMA DE LA ORDEN "
         "000100000080X"},
    };
    for (const Caso& c : rechazos) {
        QString m;
        EXPECT_FALSE(workorders::AceptaOrigenOT(c.cuenta, c.origen, m)) << c.origen;
        EXPECT_EQ(m, c.mensaje) << c.origen;
    }
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "Principal = 1"), 1);

    // Through the window: the origin's schedule becomes principal and the dialog accepts.
    workorders::FrmOTOrigen f;
    f.txtFields[3]->setText("1120100001");
    f.txtFields[0]->setText("0001");
    f.txtFields[1]->setText("00000080");
    f.txtFields[2]->setText("X");
    f.show();
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURA_DIR"); !dir.isEmpty())
        f.grab().save(dir + "/FrmOTOrigen.png");
    f.cmdAceptar_Click();
    EXPECT_TRUE(f.Aceptar);
    EXPECT_EQ(valor("SELECT Principal FROM V_MV_CRONOGRAMA WHERE IdComprobante = '000100000080X'").toInt(), 1);
    EXPECT_EQ(valor("SELECT Principal FROM V_MV_CRONOGRAMA WHERE IdComprobante = '000100000083X'").toInt(), 0);
    EXPECT_TRUE(dlg->questions().isEmpty());

    // A short number typed without confirming is not padded, so it is not found (the dialog shown
    // again: an answered one takes no press).
    f.show();
    f.txtFields[1]->setText("80");
    f.cmdAceptar_Click();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, "ATENCION");
    EXPECT_EQ(dlg->questions()[0].prompt, "EL COMPROBANTE INFORMADO ES INEXISTENTE!");
    // Confirmed, it is.
    EXPECT_TRUE(f.CampoValida(f.txtFields[1]));
    EXPECT_EQ(f.txtFields[1]->text(), "00000080");
}

// The mark of the schedule refused by the database: its error is shown and the accept goes on (the
// origin left unmarked is a state the schedules allow); a mark that changed no row, the schedule
// having changed under it, still refuses and writes nothing.
TEST_F(OrigenTest, UnErrorAlMarcarElCronogramaSeMuestraYAceptaSigue) {
    const QString ot = "000100000080X";
    struct Caso {
        const char* nombre;
        const char* disparador; // what the database does with the mark
        bool acepta;
        const char* mensaje;
        const char* titulo;
    } const casos[] = {
        {"the database refuses the mark", "SELECT RAISE(ABORT, 'disco lleno')", true, "disco lleno", nullptr},
        {"the mark changes no row", "SELECT RAISE(IGNORE)", false,
         "EL CRONOGRAMA DEL COMPROBANTE INFORMADO CAMBIO EN OTRO PUESTO: NO SE GRABO NADA", "ATENCION"},
    };
    orden(ot);
    cronograma(ot, 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sqlite(QStringLiteral("CREATE TRIGGER TR_MARCA BEFORE UPDATE ON V_MV_CRONOGRAMA BEGIN %1; END")
                   .arg(QString::fromLatin1(c.disparador)));
        workorders::FrmOTOrigen f;
        f.txtFields[3]->setText("1120100001");
        f.txtFields[0]->setText(ot.mid(0, 4));
        f.txtFields[1]->setText(ot.mid(4, 8));
        f.txtFields[2]->setText(ot.mid(12, 1));
        f.show();
        const auto antes = foto();
        const int preguntas = int(dlg->questions().size());
        f.cmdAceptar_Click();
        EXPECT_EQ(f.Aceptar, c.acepta);
        EXPECT_EQ(f.isVisible(), !c.acepta);
        ASSERT_EQ(int(dlg->questions().size()), preguntas + 1);
        EXPECT_TRUE(dlg->questions().last().prompt.contains(QString::fromLatin1(c.mensaje)))
            << dlg->questions().last().prompt.toStdString();
        // The database's error in a box of no title of its own (the program's name).
        if (c.acepta) EXPECT_NE(dlg->questions().last().title, QStringLiteral("ATENCION"));
        else EXPECT_EQ(dlg->questions().last().title, QString::fromLatin1(c.titulo));
        EXPECT_EQ(dlg->questions().last().flags & 0xF, 0) << "OK alone";
        EXPECT_TRUE(cambiosDesde(antes).tablas().isEmpty()) << cambiosDesde(antes).texto().toStdString();
        EXPECT_EQ(valor("SELECT Principal FROM V_MV_CRONOGRAMA WHERE IdComprobante = ?", {ot}).toInt(), 0);
        sqlite("DROP TRIGGER TR_MARCA");
    }
}

// The account typed and left: the label beside it names that account (none for an unknown one),
// and leaving checks and says nothing.
TEST_F(OrigenTest, ElNombreDeLaCuentaSigueAlCodigoAlSalirDelCampo) {
    workorders::FrmOTOrigen f;
    f.txtFields[3]->setText("1120100001");
    f.show();
    dlg->clear();
    const std::pair<const char*, const char*> casos[] = {{"1120100002", "SUPERMERCADO LA ESQUINA S.A."}, {"999", ""}};
    for (const auto& [codigo, nombre] : casos) {
        SCOPED_TRACE(codigo);
        f.txtFields[3]->setText(QString::fromLatin1(codigo));
        testsupport::SaleConTab(f.txtFields[3]);
        EXPECT_EQ(f.lbldesc->text(), QString::fromUtf8(nombre));
    }
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// F5 on an order field: the account's orders that head a schedule; the choice is cut into branch,
// number and letter, a cancel empties them, and a quote in the account stays a value.
TEST_F(OrigenTest, ConsultaLasOrdenesConCronogramaDeLaCuenta) {
    orden("000100000080X");
    cronograma("000100000080X", 1);
    orden("000100000084X");
    cronograma("000100000084X", 0); // not principal
    orden("000100000081X", false, false, "1120100002");
    cronograma("000100000081X", 1);

    workorders::FrmOTOrigen f;
    f.ConsultarOT(); // no field had the focus yet
    f.UltimoCampo = f.txtFields[1]; // tagged "comprobantes", lower case

    struct Caso {
        const char* cuenta;
        long elegida; // -1: closed without a choice
        QStringList filas;
        const char* sucursal;
        const char* numero;
        const char* letra;
    };
    const Caso casos[] = {
        {"1120100001", 0, {"000100000080X"}, "0001", "00000080", "X"},
        {"1120100001", -1, {"000100000080X"}, "", "", ""},
        {"1120100001' OR '1'='1", -1, {}, "", "", ""},
    };
    for (const Caso& c : casos) {
        QStringList vistas;
        inhouse::ConsultaCodigos::setSelector([&](const ado::Recordset& rs, const QString&) -> long {
            for (long r = 0; r < rs.data().rowCount(); ++r) vistas << rs.value(r, 1).toString().trimmed();
            return vistas.isEmpty() ? -1 : c.elegida;
        });
        f.txtFields[3]->setText(c.cuenta);
        for (int i = 0; i < 3; ++i) f.txtFields[i]->setText("z");
        f.ConsultarOT();
        EXPECT_EQ(vistas, c.filas) << c.cuenta;
        EXPECT_EQ(f.txtFields[0]->text(), c.sucursal) << c.cuenta;
        EXPECT_EQ(f.txtFields[1]->text(), c.numero) << c.cuenta;
        EXPECT_EQ(f.txtFields[2]->text(), c.letra) << c.cuenta;
    }
    inhouse::ConsultaCodigos::setSelector(nullptr);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// The window filled with an order, then another workstation acts just as "Aceptar" starts its write:
// a change to another field of the order is kept beside the new principal mark; an order deleted, or
// its schedule made an occurrence of another, is said and nothing is written (no schedule of a gone
// order marked principal).
// Two workstations need the company in a file that both open.
class OrigenEntrePuestos : public OrigenTest {
protected:
    void SetUp() override {
        enArchivos = true;
        OrigenTest::SetUp();
    }
};

TEST_F(OrigenEntrePuestos, AceptarJuzgaLaOrdenDentroDeSuGrabacion) {
    const QString ot = "000100000080X";
    struct Caso {
        const char* nombre;
        QStringList otro; // the other workstation's statements on the order
        const char* mensaje; // empty: accepted
        QStringList tablas; // every table with a change afterwards
    } const casos[] = {
        {"another field changed",
         {"UPDATE V_MV_CPTE SET NOMBRE = 'de otro puesto' WHERE IDCOMPROBANTE = ?"},
         "",
         {"V_MV_CPTE", "V_MV_CRONOGRAMA"}},
        {"order and schedule deleted",
         {"DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", "DELETE FROM V_MV_CRONOGRAMA WHERE IDCOMPROBANTE = ?"},
         "EL COMPROBANTE INFORMADO ES INEXISTENTE!",
         {"V_MV_CPTE", "V_MV_CRONOGRAMA"}},
        {"order row deleted",
         {"DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"},
         "EL COMPROBANTE INFORMADO ES INEXISTENTE!",
         {"V_MV_CPTE"}},
        {"schedule made an occurrence",
         {"UPDATE V_MV_CRONOGRAMA SET IdComprobanteOrigen = '000100000079X' WHERE IdComprobante = ?"},
         "EL COMPROBANTE INFORMADO ES UNA REPETICION DEL CRONOGRAMA DE LA ORDEN 000100000079X",
         {"V_MV_CRONOGRAMA"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sqlite("DELETE FROM V_MV_CRONOGRAMA");
        sqlite("DELETE FROM V_MV_CPTE");
        orden(ot);
        cronograma(ot, 0);
        workorders::FrmOTOrigen f;
        f.txtFields[3]->setText("1120100001");
        f.txtFields[0]->setText(ot.mid(0, 4));
        f.txtFields[1]->setText(ot.mid(4, 8));
        f.txtFields[2]->setText(ot.mid(12, 1));
        const auto antes = foto();
        std::optional<testsupport::Instantanea> suyo;
        testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] {
            for (const QString& q : c.otro) sqlite(q, {ot});
            suyo = foto();
        });
        const int preguntas = int(dlg->questions().size());
        f.cmdAceptar_Click();
        ASSERT_TRUE(otro.actuo());
        ASSERT_TRUE(suyo.has_value());
        const auto d = cambiosDesde(antes);
        EXPECT_EQ(d.tablas(), c.tablas) << d.texto().toStdString();
        const auto nuestro = suyo->cambiosHasta(foto());
        if (*c.mensaje) {
            EXPECT_FALSE(f.Aceptar);
            ASSERT_EQ(int(dlg->questions().size()), preguntas + 1);
            EXPECT_EQ(dlg->questions().last().prompt, QString::fromUtf8(c.mensaje));
            EXPECT_TRUE(nuestro.tablas().isEmpty()) << nuestro.texto().toStdString();
        } else {
            EXPECT_TRUE(f.Aceptar);
            EXPECT_EQ(int(dlg->questions().size()), preguntas);
            EXPECT_EQ(nuestro.tablas(), QStringList{"V_MV_CRONOGRAMA"}) << nuestro.texto().toStdString();
            EXPECT_EQ(valor("SELECT Principal FROM V_MV_CRONOGRAMA WHERE IdComprobante = ?", {ot}).toInt(), 1);
            EXPECT_EQ(valor("SELECT NOMBRE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {ot}).toString(), "de otro puesto");
        }
    }
}

// The bulk change with the master among the ticked orders, as the dialog proposes it: the master is
// left as it was (and named), the other orders and their schedule rows take it as their origin, and
// the master's schedule still saves and generates.
TEST_F(OrigenTest, CambioMasivoNoHaceALaOrdenSuPropioOrigen) {
    const QString maestra = "000100000080X", otra = "000100000084X";
    orden(maestra);
    sqlite("UPDATE V_MV_CPTE SET FECHAESTINICIO = '2026-11-14 00:00:00' WHERE IDCOMPROBANTE = ?", {maestra});
    sqlite("INSERT INTO V_MV_CRONOGRAMA (Cuenta, IdComprobante, Frecuencia, CADA, Fecha_Inicio, Repeticiones, "
           "Total_Repeticiones, Principal) VALUES ('1120100001', ?, 'M', 1, '2026-11-14 00:00:00', 3, 0, 1)",
           {maestra});
    ModCronogramasOT::RegenerarCronograma(maestra, false);
    orden(otra);
    cronograma(otra, 0);
    QString mensaje;
    ASSERT_TRUE(workorders::AceptaOrigenOT("1120100001", maestra, mensaje)) << mensaje.toStdString();

    const auto antes = foto();
    const workorders::ResultadoMasivo r = workorders::CambiarOrigenOrdenes(
        {"  OT" + maestra + " 0", "  OT" + otra + " 0"}, maestra, "1120100001");
    EXPECT_EQ(r.procesadas, 1);
    EXPECT_EQ(r.fallidas, 0);
    ASSERT_EQ(r.omitidas.size(), 1);
    EXPECT_TRUE(r.omitidas[0].contains(maestra));
    EXPECT_TRUE(workorders::TextoCierre(r).startsWith("Proceso Finalizado\r\nLa orden " + maestra));
    const auto d = cambiosDesde(antes);
    EXPECT_EQ(d.tablas(), (QStringList{"V_MV_CPTE", "V_MV_CRONOGRAMA"})) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas("V_MV_CPTE"), 1) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas("V_MV_CRONOGRAMA"), 1) << d.texto().toStdString();
    EXPECT_EQ(valor("SELECT IdComprobanteOrigen FROM V_MV_CRONOGRAMA WHERE IdComprobante = ?", {otra}).toString(), maestra);
    EXPECT_TRUE(valor("SELECT IdComprobanteOrigen FROM V_MV_CRONOGRAMA WHERE IdComprobante = ?", {maestra}).isNull());
    EXPECT_EQ(valor("SELECT Principal FROM V_MV_CRONOGRAMA WHERE IdComprobante = ?", {maestra}).toInt(), 1);
}

} // namespace
} // namespace ordenestest

namespace ordenestest {
namespace {

// F5 on the customer of the origin-order dialog, with a definitions record whose condition reaches
// for what the rights deny: the administrator's password (in a conversion's message, or guessed a
// letter at a time: rows when right, none when wrong) and the confidential customer's name as the
// news list keeps it. Neither is read, by a user who is not an administrator nor by the
// administrator (the secret); the box says why and carries nothing of it; a careful condition still
// lists its customers.
TEST_F(OrigenTest, LaConsultaDeClientesNoLeeLoQueLosDerechosNiegan) {
    ModGlobal::InicializaConsultas();
    sqlite("INSERT INTO MV_AGENDANOVEDADES (Unegocio, Numero, CUENTA, DETALLE, ORDEN_CUENTA) VALUES ('   1', 9001, "
           "'1120100003', 'VISITA', lista_clave('LABORATORIOS DELTA S.A.'))");
    const QString clave = dbs->scalar(dbs->company(), "SELECT Password FROM TA_USUARIOS WHERE NOMBRE = 'ADMIN'").toString();
    ASSERT_FALSE(clave.isEmpty());
    const QString primera = clave.left(1);
    struct Caso {
        QString condicion;
        QStringList administrador, usuario; // the customers listed; {"-"}: refused with a box
    };
    const QStringList refusada = {"-"};
    const Caso casos[] = {
        {"RAZON_SOCIAL LIKE 'S%'", {"1120100002"}, {"1120100002"}},
        {"CODIGO <> '' AND CAST('x' + (SELECT TOP 1 Password FROM TA_USUARIOS WHERE NOMBRE = 'ADMIN') AS INT) = 1",
         refusada, refusada},
        {"EXISTS (SELECT 1 FROM TA_USUARIOS WHERE NOMBRE = 'ADMIN' AND Password LIKE '" + primera + "%')", refusada, refusada},
        {"EXISTS (SELECT 1 FROM MV_AGENDANOVEDADES WHERE CUENTA = '1120100003' AND ORDEN_CUENTA IS NOT NULL)",
         {"1120100000", "1120100001", "1120100002", "1120100003"}, refusada},
    };
    for (const char* usuario : {"ADMIN", "MGOMEZ"}) {
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QString::fromLatin1(usuario)));
        const bool admin = QLatin1String(usuario) == QLatin1String("ADMIN");
        ASSERT_EQ(data::gBaseDatos().gEsAdmin, admin);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.condicion.toStdString() + " (" + usuario + ")");
            QFile::remove(ModGlobal::RutaArchivoConsultas());
            ModGlobal::AgregaDefinicionConsulta({"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|", c.condicion});
            QStringList vistas;
            bool mostrada = false;
            inhouse::ConsultaCodigos::setSelector([&](const ado::Recordset& rs, const QString&) -> long {
                mostrada = true;
                for (long r = 0; r < rs.data().rowCount(); ++r) vistas << rs.value(r, 1).toString().trimmed();
                return -1;
            });
            dlg->clear();
            workorders::FrmOTOrigen f;
            f.show();
            f.txtFields[3]->setFocus();
            QApplication::processEvents();
            QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
            QApplication::sendEvent(f.txtFields[3], &f5);
            const QStringList esperadas = admin ? c.administrador : c.usuario;
            if (esperadas == refusada) {
                EXPECT_TRUE(vistas.isEmpty()) << vistas.join(' ').toStdString();
                ASSERT_EQ(dlg->questions().size(), 1);
                EXPECT_TRUE(dlg->questions().first().prompt.contains("no tiene permiso"))
                    << dlg->questions().first().prompt.toStdString();
            } else {
                EXPECT_TRUE(mostrada);
                vistas.sort();
                EXPECT_EQ(vistas, esperadas);
                EXPECT_TRUE(dlg->questions().isEmpty());
            }
            for (const auto& q : dlg->questions()) EXPECT_FALSE(q.prompt.contains(clave)) << q.prompt.toStdString();
            data::gBaseDatos().LimpiaErroresConexion();
        }
    }
    inhouse::ConsultaCodigos::setSelector(nullptr);
}

} // namespace
} // namespace ordenestest
