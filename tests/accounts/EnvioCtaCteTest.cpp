// The mailing of account statements on the small company: the run folder and its files per
// attachment format, the statement letter as the PDF prints it, the mails handed to the sender,
// accounts skipped and reported, automatic sending with its one question, and no ticked account.
#include "EstadoCuentaFixture.h"
#include "support/EsperaDePrueba.h"
#include "support/Impresion.h"

#include "accounts/EnvioCtaCte.h"
#include "accounts/EstadoCuenta.h"
#include "base/Paths.h"
#include "messaging/CorreoComprobante.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "vouchers/receipts/Recibos.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace accountstest;

namespace {

QString pdfTexto(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class EnvioCtaCteTest : public EstadoCuentaFixture {
protected:
    void SetUp() override {
        EstadoCuentaFixture::SetUp();
        testsupport::preparaImpresion();
        base::Clock::setWorkstationNow(QDateTime(kHoyCtaCte, QTime(18, 5, 9)));
        config(QStringLiteral("EMAIL_ASUNTO"), QStringLiteral("  Estado de cuenta  "));
        config(QStringLiteral("email_de"), QStringLiteral(" cobranzas@quorvel.com.ar "));
        config(QStringLiteral("EMAIL_ENCABEZADO"), QStringLiteral("x"),
               QStringLiteral("Estimado cliente:\r\nle enviamos su estado de cuenta."));
        accounts::setModoEnvioMail(0);
        accounts::setEnviaCorreoCtaCte([this](const accounts::CorreoCtaCte& c, accounts::ModoEnvio m) {
            correos.push_back(c);
            modos.push_back(m);
            accounts::ResultadoCorreo r;
            r.enviado = true;
            r.Mensaje = QStringLiteral("Saludos cordiales");
            r.ModoEnvioMail = m == accounts::ModoEnvio::Automatico ? 1 : 0;
            return r;
        });
    }
    void TearDown() override {
        accounts::setEnviaCorreoCtaCte(nullptr);
        accounts::setModoEnvioMail(0);
        inhouse::impresionReportes().reset();
        EstadoCuentaFixture::TearDown();
    }
    void config(const QString& clave, const QString& valor, const QString& aux = QString()) {
        sqlite(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = ?"), {clave});
        sqlite(QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux, Grupo) VALUES (?, ?, ?, 'DATOS')"),
               {clave, valor, aux});
    }
    QList<accounts::CuentaEnvio> tres() {
        return {
            {QStringLiteral("1120100001"), QStringLiteral("Consorcio Av. Rivadavia 5400"),
             QStringLiteral("admin@consorcio.com.ar")},
            {QStringLiteral("1120100003"), QStringLiteral("Laboratorios Delta S.A."), QStringLiteral("pagos@delta.com.ar")},
            {QStringLiteral("1120100002"), QStringLiteral("Supermercado La Esquina S.A."),
             QStringLiteral("compras@esquina.com.ar")},
            {QStringLiteral("2110100001"), QStringLiteral("Distribuidora Frigorífica del Plata S.A."),
             QStringLiteral("ventas@frigo.com.ar")}};
    }
    static QStringList nombres(const QString& carpeta) {
        QStringList l = QDir(carpeta).entryList(QDir::Files);
        l.sort();
        return l;
    }

    std::vector<accounts::CorreoCtaCte> correos;
    std::vector<accounts::ModoEnvio> modos;
};

TEST_F(EnvioCtaCteTest, ThreeAccountsMailedOneFailingSkipped) {
    // The statement of 1120100003 cannot be built (the database refuses its rows).
    sqlite(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON AUX_MAYORES WHEN NEW.Cuenta = '1120100003' BEGIN "
                          "SELECT RAISE(ABORT, 'cuenta bloqueada'); END"));
    const accounts::ResultadoEnvioCtaCte r = accounts::EnviaCtaCte(tres(), QString());

    // One run folder in the private temporary area, owner-only.
    EXPECT_TRUE(r.Carpeta.startsWith(base::tempDir())) << r.Carpeta.toStdString();
    EXPECT_TRUE(r.Carpeta.endsWith(QStringLiteral("/E-MAILS/ENVIOS/15-06-2026/18.05.09")));
    EXPECT_EQ(QFileInfo(r.Carpeta).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    EXPECT_EQ(nombres(r.Carpeta), (QStringList{QStringLiteral("1120100001.htm"), QStringLiteral("11201000011.PDF"),
                                               QStringLiteral("11201000011.RPT"), QStringLiteral("1120100002.htm"),
                                               QStringLiteral("11201000021.PDF"), QStringLiteral("11201000021.RPT"),
                                               QStringLiteral("2110100001.htm"), QStringLiteral("21101000011.PDF"),
                                               QStringLiteral("21101000011.RPT")}));

    ASSERT_EQ(correos.size(), 3u);
    EXPECT_EQ(r.Enviados, 3);
    const accounts::CorreoCtaCte& m = correos[0];
    EXPECT_EQ(m.De, QStringLiteral("cobranzas@quorvel.com.ar"));
    EXPECT_EQ(m.Para, QStringLiteral("admin@consorcio.com.ar"));
    EXPECT_EQ(m.Asunto, QStringLiteral("Estado de cuenta"));
    EXPECT_EQ(m.Cuenta, QStringLiteral("1120100001"));
    EXPECT_EQ(m.Titulo, QStringLiteral("Consorcio Av. Rivadavia 5400"));
    EXPECT_EQ(QFileInfo(m.Adjunto).fileName(), QStringLiteral("11201000011.PDF"));
    EXPECT_EQ(QFileInfo(m.ArchivoWeb).fileName(), QStringLiteral("1120100001.htm"));
    EXPECT_EQ(modos[0], accounts::ModoEnvio::Revision);
    EXPECT_EQ(correos[1].Cuenta, QStringLiteral("1120100002"));
    EXPECT_EQ(correos[2].Cuenta, QStringLiteral("2110100001"));

    // The failing account is told to the operator once, at the end.
    ASSERT_EQ(r.Omitidas.size(), 1);
    EXPECT_TRUE(r.Omitidas[0].startsWith(QStringLiteral("1120100003: no se pudo generar el estado de cuenta")));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("1120100003")));

    // The letter of the first account: its open items, the balance and the cheques not yet due.
    const QString t = pdfTexto(m.Adjunto);
    EXPECT_TRUE(t.contains(QStringLiteral("Estado de Cuenta Corriente"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Estimado cliente:le enviamos su estado de cuenta.")));
    for (const char* linea : {"FC 0001-00000010 A", "FC 0001-00000011 A", "NC 0001-00000003 A", "10/01/2026", "10/02/2026"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(linea))) << linea;
    auto fila = [&](const QString& inicio) {
        for (const QString& l : t.split(QLatin1Char('\n')))
            if (l.contains(inicio)) return l.simplified();
        return QString();
    };
    EXPECT_TRUE(fila(QStringLiteral("FC 0001-00000010")).endsWith(QStringLiteral("1.000,00 400,00 600,00")));
    EXPECT_TRUE(fila(QStringLiteral("NC 0001-00000003")).endsWith(QStringLiteral("0,00 100,00 -100,00")));
    EXPECT_TRUE(fila(QStringLiteral("Total de comprobantes pendientes")).endsWith(QStringLiteral("1.000,00")));
    EXPECT_TRUE(fila(QStringLiteral("Saldo de la cuenta a la fecha")).endsWith(QStringLiteral("1.000,00")));
    EXPECT_TRUE(fila(QStringLiteral("Cheques en cartera a vencer")).endsWith(QStringLiteral("250,00")));
    // The last build stays in the work table, with the workstation's key.
    EXPECT_GT(cuenta(QStringLiteral("AUX_MAYORES"), QStringLiteral("USUARIO = 'PC1|ADMIN' AND Cuenta = '2110100001'")), 0);
    EXPECT_EQ(inhouse::impresionReportes().DestinoImpresion(), inhouse::impresionReportes().DestinoPantalla());
}

// Another workstation holds the company file's lock past the time-out: the first account's
// statement meets it and the run ends there. One wait, no mail, and one message that names the
// cause and every account left unsent (the ones after it untried, not each failing on its own).
class EnvioCtaCteBloqueo : public EnvioCtaCteTest {
protected:
    void SetUp() override {
        enArchivos = true;
        EnvioCtaCteTest::SetUp();
    }
    void TearDown() override {
        if (!sqlite3_get_autocommit(dbs->company())) sqlite(QStringLiteral("ROLLBACK"));
        EnvioCtaCteTest::TearDown();
    }
};

TEST_F(EnvioCtaCteBloqueo, ElPrimerTiempoAgotadoTerminaElEnvio) {
    accounts::ResultadoEnvioCtaCte r;
    {
        testsupport::EsperaDePrueba espera;
        sqlite(QStringLiteral("BEGIN IMMEDIATE"));
        r = accounts::EnviaCtaCte(tres(), QString());
        EXPECT_EQ(espera.esperas, 1);
    }
    sqlite(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(correos.empty());
    EXPECT_EQ(r.Enviados, 0);
    ASSERT_EQ(dlg->questions().size(), 1);
    const QString m = dlg->questions()[0].prompt;
    EXPECT_TRUE(m.startsWith(QStringLiteral("Se interrumpió el envío: la base de datos está ocupada por otro puesto.")))
        << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("Se canceló"))) << m.toStdString();
    ASSERT_EQ(r.Omitidas.size(), 4) << r.Omitidas.join('\n').toStdString();
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(r.Omitidas[i].endsWith(QStringLiteral(": no se intentó"))) << i;
}

TEST_F(EnvioCtaCteTest, AttachmentFormats) {
    struct Caso {
        const char* formato;
        QStringList archivos;
        const char* adjunto;
    };
    const std::vector<Caso> casos = {
        {"RPT", {"1120100001.htm", "11201000011.RPT"}, "11201000011.RPT"},
        {"HTML", {"1120100001.htm", "11201000011.HTML"}, "11201000011.HTML"},
        {"xls", {"1120100001.htm", "11201000011.xls"}, "11201000011.xls"},
    };
    int segundo = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formato);
        base::Clock::setWorkstationNow(QDateTime(kHoyCtaCte, QTime(18, 6, ++segundo)));
        config(QStringLiteral("eMail_formatoadjunto"), QString::fromLatin1(c.formato));
        correos.clear();
        const auto r = accounts::EnviaCtaCte({tres()[0]}, QString());
        EXPECT_EQ(nombres(r.Carpeta), c.archivos);
        ASSERT_EQ(correos.size(), 1u);
        EXPECT_EQ(QFileInfo(correos[0].Adjunto).fileName(), QString::fromLatin1(c.adjunto));
    }
    // A format the reports cannot write: the account is skipped and said so.
    config(QStringLiteral("eMail_formatoadjunto"), QStringLiteral("DOC"));
    correos.clear();
    const auto r = accounts::EnviaCtaCte({tres()[0]}, QString());
    EXPECT_TRUE(correos.empty());
    ASSERT_EQ(r.Omitidas.size(), 1);
    EXPECT_TRUE(r.Omitidas[0].contains(QStringLiteral("\"DOC\" no es admitido")));
}

TEST_F(EnvioCtaCteTest, AutomaticSendingAsksOnceAndSkipsAccountsWithoutRecipient) {
    accounts::setModoEnvioMail(1);
    auto cuentas = tres();
    cuentas.removeAt(1);
    cuentas[1].Mail = QStringLiteral("   ");
    dlg->queueAnswer(base::vb::Yes);
    const auto r = accounts::EnviaCtaCte(cuentas, QString());
    ASSERT_EQ(correos.size(), 2u);
    EXPECT_EQ(modos[0], accounts::ModoEnvio::Automatico);
    EXPECT_EQ(modos[1], accounts::ModoEnvio::Automatico);
    EXPECT_EQ(r.Omitidas, QStringList{QStringLiteral("1120100002: no tiene e-mail informado")});
    ASSERT_EQ(dlg->questions().size(), 2); // the one question, then the report
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(QStringLiteral("Se enviarán 3 estados de cuenta")));

    // "No" reviews each mail this time; an account without recipient goes to the form.
    correos.clear();
    modos.clear();
    accounts::setModoEnvioMail(1);
    dlg->queueAnswer(base::vb::No);
    accounts::EnviaCtaCte(cuentas, QString());
    ASSERT_EQ(correos.size(), 3u);
    EXPECT_EQ(modos[1], accounts::ModoEnvio::Revision);
    // "Cancelar" sends nothing.
    correos.clear();
    accounts::setModoEnvioMail(1);
    dlg->queueAnswer(base::vb::Cancel);
    EXPECT_TRUE(accounts::EnviaCtaCte(cuentas, QString()).Cancelado);
    EXPECT_TRUE(correos.empty());
}

TEST_F(EnvioCtaCteTest, NoTickedAccount) {
    const auto r = accounts::EnviaCtaCte({}, QString());
    EXPECT_TRUE(QFileInfo(r.Carpeta).isDir());
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, QStringLiteral("No hay cuentas seleccionadas, recuerde seleccionar las cuentas"));
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Aviso al operador!"));
}

} // namespace

// The paths that write files named from data, walked with a hostile account code: the statement
// mailing, the mail of a voucher and a receipt's attachment. Nothing is written outside each run's
// own folder, and an ordinary code keeps its file names exactly.
TEST_F(EnvioCtaCteTest, HostileCodesNeverLeaveTheRunFolder) {
    const QString hostil = QStringLiteral("../../../../../");
    // A run folder of its own (the folder is named by the clock's second).
    base::Clock::setWorkstationNow(QDateTime(kHoyCtaCte, QTime(18, 7, 41)));
    auto archivos = [] {
        QSet<QString> r;
        for (const QString& raiz : {base::tempDir(), base::dataDir()}) {
            QDirIterator it(raiz, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) r.insert(QFileInfo(it.next()).absoluteFilePath());
        }
        // The folders a name climbing out of the run folder would reach.
        for (const QString& fuera : {QDir::tempPath(), QFileInfo(base::tempDir()).absolutePath(), QDir::rootPath()})
            for (const QFileInfo& f : QDir(fuera).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
                r.insert(f.absoluteFilePath());
        return r;
    };
    const QSet<QString> antes = archivos();

    const accounts::ResultadoEnvioCtaCte r = accounts::EnviaCtaCte(
        {{hostil, QStringLiteral("Hostil"), QStringLiteral("h@x.com")},
         {QStringLiteral("1120100001"), QStringLiteral("Consorcio Av. Rivadavia 5400"), QStringLiteral("a@b.com")}},
        QString());
    ASSERT_FALSE(r.Carpeta.isEmpty());
    QString cuenta = hostil;
    const mensajeria::ArchivosCorreo correo =
        mensajeria::PreparaArchivosCorreo(cuenta, QStringLiteral("FC"), QStringLiteral("000100000010A"), false);
    ASSERT_FALSE(correo.carpeta.isEmpty());
    const QString recibo = recibos::ArchivoTemporal(hostil + QStringLiteral("x"), QStringLiteral("PDF"));

    const QStringList carpetas{QFileInfo(r.Carpeta).absoluteFilePath() + QLatin1Char('/'),
                               QFileInfo(correo.carpeta).absoluteFilePath() + QLatin1Char('/')};
    const QSet<QString> nuevos = archivos() - antes;
    for (const QString& f : nuevos)
        EXPECT_TRUE(f.startsWith(carpetas[0]) || f.startsWith(carpetas[1])) << f.toStdString();
    EXPECT_TRUE(QDir::cleanPath(recibo).startsWith(QFileInfo(inhouse::gEstacion().CarpetaTemporal()).absoluteFilePath()))
        << recibo.toStdString();
    EXPECT_EQ(QFileInfo(recibo).fileName(), QStringLiteral("x.PDF"));
    // The hostile code's files are in the run folder under the safe name; the ordinary code's
    // names are exactly the code.
    const QStringList enCarpeta = nombres(r.Carpeta);
    EXPECT_TRUE(enCarpeta.contains(QStringLiteral("1120100001.htm"))) << enCarpeta.join(' ').toStdString();
    EXPECT_TRUE(enCarpeta.contains(QStringLiteral("11201000011.PDF")));
    for (const QString& n : enCarpeta + nombres(correo.carpeta))
        EXPECT_TRUE(n.startsWith(QStringLiteral("1120100001")) || n.startsWith(QStringLiteral("__________"))) << n.toStdString();
}
