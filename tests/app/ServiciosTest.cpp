// The sibling launcher, the registered connections and the regional-settings check.
#include "AppFixture.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "app/ConfigRegional.h"
#include "app/MenuExes.h"
#include "app/ModBases.h"
#include "app/frmAcceso.h"
#include "base/Clock.h"
#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <sys/stat.h>
#include <QFileInfo>
#include <QTcpServer>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <array>
#include <gtest/gtest.h>

using namespace apptest;

namespace {
QByteArray leeArchivo(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST_F(AppFixture, LauncherNeverPassesThePasswordInTheClear) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("MGOMEZ"), QStringLiteral("maria"))), 0);
    QString programa;
    QStringList argumentos;
    app::setIniciadorProcesos([&](const QString& p, const QStringList& a) {
        programa = p;
        argumentos = a;
        return qint64(4242);
    });
    QString adicional = QStringLiteral(" ;@Cliente=1120100001");
    EXPECT_EQ(app::MenuExes(QStringLiteral("SHELL:kv000cl @PARAMETROADICIONAL=1"), adicional), 4242);
    EXPECT_EQ(adicional, QStringLiteral(";@Cliente=1120100001"));
    EXPECT_EQ(programa, QDir(base::programDir()).filePath(QStringLiteral("kv000cl")));
    ASSERT_EQ(argumentos.size(), 2);
    EXPECT_EQ(argumentos.at(0), QStringLiteral("@PARAMETROADICIONAL=1"));
    const QString cadena = argumentos.at(1);
    EXPECT_FALSE(cadena.contains(QStringLiteral("maria"), Qt::CaseInsensitive));
    EXPECT_TRUE(cadena.contains(QStringLiteral("; @Password=EMPRESA;")));
    EXPECT_TRUE(cadena.startsWith(QStringLiteral(" ; @server=sqlite; @dbname=EMPRESA; @usuario=MGOMEZ;")));
    EXPECT_TRUE(cadena.endsWith(QStringLiteral(" ; @UsuarioLogeado = MGOMEZ; @Caja=1;")));
    // The string reads back as the same login: the hand-off form of the database name.
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(AppFixture, LauncherResolvesProgramTexts) {
    const QString carpeta = base::programDir();
    EXPECT_EQ(app::ComandoDe(QStringLiteral("shell:kv000vt")).programa, QDir(carpeta).filePath(QStringLiteral("kv000vt")));
    EXPECT_EQ(app::ComandoDe(QStringLiteral("kv000vt")).programa, QDir(carpeta).filePath(QStringLiteral("kv000vt")));
    // A path keeps every character (only a "SHELL:" prefix is dropped).
    EXPECT_EQ(app::ComandoDe(QStringLiteral("/opt/suite/kv000vt")).programa, QStringLiteral("/opt/suite/kv000vt"));
    EXPECT_EQ(app::ComandoDe(QStringLiteral("SHELL:/opt/suite/kv000vt")).programa, QStringLiteral("/opt/suite/kv000vt"));
}

TEST_F(AppFixture, SiblingThatIsNotInstalledGetsTheMessage) {
    QString adicional;
    EXPECT_EQ(app::MenuExes(QStringLiteral("shell:no_instalado"), adicional), 0);
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_EQ(mensajes().at(0), QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"));
}

TEST_F(AppFixture, RegisteredConnectionsFile) {
    EXPECT_TRUE(app::LeeBases().isEmpty());
    ASSERT_TRUE(app::AgregarBaseRegistrada(QStringLiteral("EMPRESA / SQLITE"), QStringLiteral("EMPRESA"),
                                           QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA"), QStringLiteral("sqlite"),
                                           false));
    // A file whose last line lacks its line break: the next record follows a lone CR.
    QFile f(app::RutaBases());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("OTRA / SRV,OTRA,OTRA,,SRV:1500");
    f.close();
    ASSERT_TRUE(app::AgregarBaseRegistrada(QStringLiteral("TERCERA / SRV"), QStringLiteral("TERCERA"),
                                           QStringLiteral("TERCERA"), QStringLiteral("TERCERA"), QStringLiteral("SRV"),
                                           true));
    const QByteArray texto = leeArchivo(app::RutaBases());
    // No password is in the file.
    EXPECT_EQ(texto, QByteArray("EMPRESA / SQLITE,EMPRESA,EMPRESA,,sqlite\r\nOTRA / SRV,OTRA,OTRA,,SRV:1500\r"
                                "TERCERA / SRV,TERCERA,TERCERA,,#SRV\r\n"));
    const auto bases = app::LeeBases();
    ASSERT_EQ(bases.size(), 3);
    EXPECT_EQ(bases.at(1).Servidor, QStringLiteral("SRV:1500"));
    // The passwords are in the secrets store.
    EXPECT_EQ(app::DatosBase(QStringLiteral("EMPRESA / SQLITE"))->Clave, QStringLiteral("EMPRESA"));
    EXPECT_EQ(app::DatosBase(QStringLiteral("TERCERA / SRV"))->Clave, QStringLiteral("TERCERA"));
    ASSERT_TRUE(app::DatosBase(QStringLiteral(" OTRA / SRV ")).has_value());
    EXPECT_FALSE(app::DatosBase(QStringLiteral("otra / srv")).has_value());
    // A comma or a line break in a field would split the record: refused, the file untouched.
    for (const QString& malo : {QStringLiteral("A,B"), QStringLiteral("A\r\nB")}) {
        EXPECT_FALSE(
            app::AgregarBaseRegistrada(malo + QStringLiteral(" / SRV"), malo, malo, malo, QStringLiteral("SRV"), false));
        EXPECT_FALSE(app::AgregarBaseRegistrada(QStringLiteral("X / SRV"), QStringLiteral("X"), QStringLiteral("X"),
                                                QStringLiteral("X"), malo, false));
    }
    EXPECT_EQ(leeArchivo(app::RutaBases()), texto);

    // The file holds passwords: only its owner reads it, in a folder only its owner enters; one
    // left open by an earlier version is closed when it is next read or written.
    EXPECT_EQ(QFileInfo(app::RutaBases()).absolutePath(), base::dataDir());
    auto modo = [](const QString& ruta) {
        struct stat st {};
        ::stat(QFile::encodeName(ruta).constData(), &st);
        return st.st_mode & 0777;
    };
    EXPECT_EQ(modo(app::RutaBases()), 0600u);
    EXPECT_EQ(modo(base::dataDir()), 0700u);
    ::chmod(QFile::encodeName(app::RutaBases()).constData(), 0644);
    app::LeeBases();
    EXPECT_EQ(modo(app::RutaBases()), 0600u);
}

// A file registered by an older version keeps each connection's password encoded in it: the first
// read moves every password to the secrets store and leaves the file with none, records otherwise
// as they were.
TEST_F(AppFixture, OlderRegisteredConnectionsGiveUpTheirPasswords) {
    const QString vieja = inhouse::gUtil().CodificaClave(QStringLiteral("EMPRESA"));
    const QString otra = inhouse::gUtil().CodificaClave(QStringLiteral("s3creto"));
    ASSERT_TRUE(base::writePrivateFile(base::dataDir() + QStringLiteral("/BASES.TXT"),
                                       (QStringLiteral("EMPRESA / SRV,EMPRESA,EMPRESA,") + vieja +
                                        QStringLiteral(",SRV:1500\r\n,,,,\r\nOTRA / ORA,OTRA,OTRA,") + otra +
                                        QStringLiteral(",#ORA"))
                                           .toUtf8()));
    const auto bases = app::LeeBases();
    ASSERT_EQ(bases.size(), 3);
    EXPECT_EQ(leeArchivo(app::RutaBases()),
              QByteArray("EMPRESA / SRV,EMPRESA,EMPRESA,,SRV:1500\r\n,,,,\r\nOTRA / ORA,OTRA,OTRA,,#ORA\r\n"));
    EXPECT_EQ(app::DatosBase(QStringLiteral("EMPRESA / SRV"))->Clave, QStringLiteral("EMPRESA"));
    EXPECT_EQ(app::DatosBase(QStringLiteral("OTRA / ORA"))->Clave, QStringLiteral("s3creto"));
    EXPECT_EQ(app::DatosBase(QStringLiteral("OTRA / ORA"))->Servidor, QStringLiteral("#ORA"));
    // Nothing of either password is left in the data folder outside the secrets file.
    QDirIterator archivos(base::dataDir(), QDir::Files, QDirIterator::Subdirectories);
    while (archivos.hasNext()) {
        const QString ruta = archivos.next();
        if (ruta.endsWith(QLatin1String("secretos.json")) || ruta.endsWith(QLatin1String(".db"))) continue;
        const QByteArray contenido = leeArchivo(ruta);
        EXPECT_FALSE(contenido.contains(vieja.toUtf8()) || contenido.contains(otra.toUtf8()) ||
                     contenido.contains("s3creto"))
            << ruta.toStdString();
    }
}

TEST_F(AppFixture, ConnectionTestLeavesTheOpenConnectionAlone) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    EXPECT_TRUE(app::ExisteBaseDeDatos(QStringLiteral("sqlite"), QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA"),
                                       QStringLiteral("EMPRESA"), QStringLiteral("SQLOLEDB")));
    EXPECT_FALSE(app::ExisteBaseDeDatos(QStringLiteral("sqlite"), QStringLiteral("NOEXISTE"), QString(), QString(),
                                        QStringLiteral("SQLOLEDB")));
    EXPECT_EQ(data::gBaseDatos().gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(data::gBaseDatos().gDBName, QStringLiteral("EMPRESA"));
}

TEST_F(AppFixture, DesktopLauncherFile) {
    const QString ruta = app::CreaAccesoDirecto(datos.filePath(QStringLiteral("Escritorio")));
    ASSERT_FALSE(ruta.isEmpty());
    const QByteArray texto = leeArchivo(ruta);
    EXPECT_TRUE(texto.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(texto.contains("Exec=\""));
    // The launcher shows the program's own picture, kept in the data folder.
    EXPECT_TRUE(texto.contains("Icon=" + (base::dataDir() + QStringLiteral("/agenda.svg")).toUtf8() + "\n"));
    EXPECT_TRUE(leeArchivo(base::dataDir() + QStringLiteral("/agenda.svg")).contains("<svg"));
}

TEST_F(AppFixture, RegionalCheckWithMatchingSettingsSaysNothing) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    app::RestableceRegional();
    app::ControlConfigRegional();
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(app::gFormatoFecha(), QStringLiteral("dd/MM/yyyy"));
}

TEST_F(AppFixture, RegionalCheckCorrectsTheProgramsOwnSettings) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    app::RestableceRegional();
    ejecuta(QStringLiteral(
        "INSERT OR REPLACE INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'SIMBOLODECIMAL', '.')"));
    app::AplicaRegional(app::regional::DigitosMoneda, QStringLiteral("0"));
    // A month-first pattern the server refuses for a day above 12.
    app::AplicaRegional(app::regional::FechaCorta, QStringLiteral("MM/dd/yyyy"));
    base::Clock::setWorkstationNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    dlg->queueAnswer(base::vb::OK); // decimal symbol: information
    dlg->queueAnswer(base::vb::Yes); // digits
    app::ControlConfigRegional();
    const QStringList m = mensajes();
    ASSERT_EQ(m.size(), 2) << m.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m.at(0).startsWith(QStringLiteral("La puntuacion decimal configurada")));
    EXPECT_TRUE(m.at(1).startsWith(QStringLiteral("La cantidad de Dígitos decimales")));
    EXPECT_EQ(app::LeeRegional(app::regional::SeparadorDecimal), QStringLiteral("."));
    EXPECT_EQ(app::LeeRegional(app::regional::MilesMoneda), QStringLiteral(","));
    EXPECT_EQ(app::LeeRegional(app::regional::DigitosMoneda), QStringLiteral("2"));
    EXPECT_EQ(app::gFormatoFecha(), QStringLiteral("dd/MM/yy"));
}

TEST_F(AppFixture, RegionalCheckDeclinedShowsTheCriticalMessage) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    app::RestableceRegional();
    app::AplicaRegional(app::regional::MilesMoneda, QStringLiteral(" "));
    app::AplicaRegional(app::regional::FormatoHora, QStringLiteral("H:mm:ss"));
    dlg->queueAnswer(base::vb::No);
    app::ControlConfigRegional();
    const QStringList m = mensajes();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m.at(0).startsWith(QStringLiteral("El separador de miles")));
    EXPECT_EQ(m.at(1), QStringLiteral("No podrá ingresar al sistema hasta no corregir la configuración"));
    // Nothing after the refusal ran: the time pattern is as it was.
    EXPECT_EQ(app::LeeRegional(app::regional::FormatoHora), QStringLiteral("H:mm:ss"));
}

TEST_F(AppFixture, ServerRefusesAnImpossibleDate) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    EXPECT_TRUE(app::FechaAceptadaServidor(QStringLiteral("14/12/2026")));
    EXPECT_FALSE(app::FechaAceptadaServidor(QStringLiteral("12/14/2026")));
    EXPECT_EQ(data::gBaseDatos().gCnn->Errors().Count(), 0);
}

// "Conectar" with no registered connection tests the one typed first; a server that cannot be
// reached is told as such (not as a wrong user or password), nothing is registered, and the dialog
// stays for the operator to correct it.
TEST_F(AppFixture, ConnectionDialogSaysAServerCannotBeReached) {
    QTcpServer cerrado;
    ASSERT_TRUE(cerrado.listen(QHostAddress::LocalHost));
    const quint16 puerto = cerrado.serverPort();
    cerrado.close();
    app::frmAcceso d;
    d.TxtDbName->setText(QStringLiteral("DEMO"));
    d.TxtServidor->setText(QStringLiteral("127.0.0.1"));
    d.TxtPuerto->setText(QString::number(puerto));
    d.bcAceptar_Click();
    EXPECT_FALSE(d.Aceptar);
    ASSERT_EQ(mensajes().size(), 1);
    const QString m = mensajes().at(0);
    EXPECT_TRUE(m.startsWith(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR 127.0.0.1"))) << m.toStdString();
    EXPECT_FALSE(m.contains(QLatin1String("USUARIO"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QLatin1String("No se pudo llegar al servidor"))) << m.toStdString();
    EXPECT_FALSE(QFileInfo::exists(app::RutaBases()));
}

// The connection dialog's keys, as an operator types: Enter in each box moves to the next one and,
// in the server's, to "Conectar" without pressing it (a press would spend one of the start-up's
// three tries with what is half typed); a key in the list of registered connections fills the
// fields with the entry it selects.
TEST_F(AppFixture, ConnectionDialogEnterMovesOnAndAKeyInTheListFillsTheFields) {
    ASSERT_TRUE(app::AgregarBaseRegistrada(QStringLiteral("PRIMERA / SRV1"), QStringLiteral("PRIMERA"),
                                           QStringLiteral("PRIMERA"), QStringLiteral("PRIMERA"), QStringLiteral("SRV1"),
                                           false));
    ASSERT_TRUE(app::AgregarBaseRegistrada(QStringLiteral("SEGUNDA / SRV2"), QStringLiteral("SEGUNDA"),
                                           QStringLiteral("SEGUNDA"), QStringLiteral("SEGUNDA"),
                                           QStringLiteral("SRV2:1500"), false));
    app::frmAcceso d;
    int conectar = 0;
    QObject::connect(d.bcAceptar, &QPushButton::clicked, [&] { ++conectar; });
    d.show();
    d.activateWindow();
    QApplication::processEvents();
    const auto tecla = [](QWidget* w, int k) {
        QKeyEvent pulsa(QEvent::KeyPress, k, Qt::NoModifier, k == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(w, &pulsa);
        QKeyEvent suelta(QEvent::KeyRelease, k, Qt::NoModifier, k == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(w, &suelta);
        QApplication::processEvents();
    };
    ASSERT_EQ(d.lstBases->count(), 2);
    EXPECT_EQ(d.TxtDbName->text(), QStringLiteral("PRIMERA"));

    // Down in the list: the second entry's database, server and port.
    d.lstBases->setFocus();
    tecla(d.lstBases, Qt::Key_Down);
    EXPECT_EQ(d.lstBases->currentRow(), 1);
    EXPECT_EQ(d.TxtDbName->text(), QStringLiteral("SEGUNDA"));
    EXPECT_EQ(d.TxtServidor->text(), QStringLiteral("SRV2"));
    EXPECT_EQ(d.TxtPuerto->text(), QStringLiteral("1500"));
    tecla(d.lstBases, Qt::Key_Up);
    EXPECT_EQ(d.TxtDbName->text(), QStringLiteral("PRIMERA"));
    EXPECT_EQ(d.TxtServidor->text(), QStringLiteral("SRV1"));

    d.TxtUserId->setFocus();
    d.TxtUserId->setText(QStringLiteral("MGOMEZ"));
    const std::array<std::pair<QWidget*, QWidget*>, 4> pasos = {{{d.TxtUserId, d.TxtUserPassword},
                                                                 {d.TxtUserPassword, d.TxtDbName},
                                                                 {d.TxtDbName, d.TxtServidor},
                                                                 {d.TxtServidor, d.bcAceptar}}};
    for (const auto& [desde, hacia] : pasos) {
        SCOPED_TRACE(desde->objectName().toStdString());
        ASSERT_EQ(d.focusWidget(), desde);
        tecla(desde, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), hacia);
        EXPECT_EQ(conectar, 0) << "Conectar pressed";
        EXPECT_FALSE(d.Aceptar);
        EXPECT_TRUE(d.isVisible());
    }
    EXPECT_EQ(d.TxtUserId->text(), QStringLiteral("MGOMEZ"));
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS"); !dir.isEmpty())
        d.grab().save(QDir(dir).filePath(QStringLiteral("frmAcceso.png")));
}
