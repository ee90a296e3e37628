// The operator error dialogs and the error log "QZERR.LOG".
#include "base/Clock.h"
#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "data/ModGlobalErrores.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened reads as an empty string, the same as an empty file, so tests that
// care about the difference check QFile::exists themselves.
QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Gives each test its own empty data folder and a fixed clock, so the log starts out absent and
// its lines can be compared as whole strings. The previous data folder is kept in anterior and put
// back in TearDown, because the setting outlives the fixture object.
class ErroresFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        anterior = base::dataDir();
        base::setDataDirForTests(carpeta.path());
        // 5 March 2024, 9:07:03, appears in the log as "03-05-2024 09:07:03": month first, with
        // single digits padded to two.
        base::Clock::setWorkstationNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        base::setDataDirForTests(anterior);
        ScriptedDialogsFixture::TearDown();
    }
    QString logDatos() const { return carpeta.filePath(QStringLiteral("QZERR.LOG")); }
    QTemporaryDir carpeta;
    QString anterior;
};

} // namespace

// Runs one error through every answer and compares the complete log. The message's outer blanks
// are trimmed and the value after Pwd= becomes ****, while the rest of the connection text stays.
TEST_F(ErroresFixture, UnaLineaPorRespuestaSinClaves) {
    data::DB_Dll db;
    const base::VbError error(-2147467259, QStringLiteral("  No se pudo abrir: Server=srv;Pwd=s3creto;  "),
                              QStringLiteral("Proveedor"));
    // Every answer the dialog can give, with the word the log writes for it.
    const struct {
        int respuesta;
        // Answer 1 has no word, so its line ends right after "Respondió : ".
        const char* palabra;
    } casos[] = {{3, "Abortar"}, {4, "Reintentar"}, {5, "Ignorar"}, {1, ""}, {2, "Cancelar"}, {6, "Sí"}, {7, "No"}};
    for (const auto& c : casos) {
        dlg->queueAnswer(c.respuesta);
        EXPECT_EQ(db.TratamientoErrores(error, {}, QStringLiteral("GrabaDfg")), c.respuesta);
    }
    const QString esperadaSinRespuesta =
        QStringLiteral("03-05-2024 09:07:03 Rutina: GrabaDfg - Mensaje Ha ocurrido el Siguiente Error (-2147467259) "
                       "No se pudo abrir: Server=srv;Pwd=****; Respondió : ");
    QString esperado;
    // The log is appended to, not rewritten: seven calls leave seven lines in the order of casos,
    // each ended by CR LF.
    for (const auto& c : casos) esperado += esperadaSinRespuesta + QString::fromUtf8(c.palabra) + QStringLiteral("\r\n");
    EXPECT_EQ(leeArchivo(logDatos()), esperado);
    ASSERT_EQ(dlg->questions().size(), std::size(casos));
    // With no buttons passed, the flags are 18 = 16 (critical icon) + 2 (Abort, Retry, Ignore), in
    // the values of VB's MsgBox.
    EXPECT_EQ(dlg->questions()[0].flags, 18);
    // The error's source and the routine name are joined with nothing between them: "Proveedor" +
    // "GrabaDfg".
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("ProveedorGrabaDfg -  Aviso al operador!!! - 5 "));
    EXPECT_FALSE(dlg->questions()[0].prompt.contains(QLatin1String("s3creto")));
    EXPECT_EQ(QFileInfo(logDatos()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(ErroresFixture, ErrorCeroNoPreguntaNiEscribe) {
    data::DB_Dll db;
    EXPECT_EQ(db.TratamientoErrores(base::VbError(0, QString())), 0);
    EXPECT_TRUE(dlg->questions().isEmpty());
    EXPECT_FALSE(QFile::exists(logDatos()));
}

// With a routine the line reads "Rutina: GrabaDfg - Mensaje"; without one the name and its " - "
// both drop out, leaving two blanks before "Mensaje".
TEST_F(ErroresFixture, ArchivoErroresReemplazaElLogYSinRutinaQuedanDosBlancos) {
    data::DB_Dll db;
    const QString propio = carpeta.filePath(QStringLiteral("otro.log"));
    db.setArchivoErrores(propio);
    EXPECT_EQ(db.ArchivoErrores().toString(), propio);
    dlg->queueAnswer(1);
    db.TratamientoErrores(base::VbError(5, QStringLiteral("x")), base::vb::OKOnly);
    EXPECT_EQ(leeArchivo(propio),
              QStringLiteral("03-05-2024 09:07:03 Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) x Respondió : \r\n"));
    EXPECT_FALSE(QFile::exists(logDatos()));
}

TEST_F(ErroresFixture, AvisoErrorEscribeEnLaCarpetaDeDatos) {
    const QString ruta = base::findFileNoCase(base::dataDir(), QStringLiteral("QZERR.LOG"));
    const QString temporal = base::findFileNoCase(base::tempDir(), QStringLiteral("QZERR.LOG"));
    const qint64 antesTemporal = QFileInfo(temporal).size();
    // QFileInfo gives size 0 for a missing file, so the later comparison also holds when the log
    // doesn't exist yet.
    const qint64 antes = QFileInfo(ruta).size();
    EXPECT_EQ(ModGlobal::AvisoError(base::VbError(0, QString())), 0);
    // Unlike TratamientoErrores, which leaves no file for error 0, AvisoError is expected to leave
    // the log in place without adding a byte to it.
    EXPECT_TRUE(QFile::exists(ruta));
    EXPECT_EQ(QFileInfo(ruta).size(), antes);
    dlg->queueAnswer(4);
    EXPECT_EQ(
        ModGlobal::AvisoError(base::VbError(13, QStringLiteral("No coinciden los tipos")), {}, QStringLiteral("FmtMoneda")),
        4);
    EXPECT_EQ(dlg->questions().last().title, QStringLiteral("FmtMoneda -  Aviso al operador!!! - 2 "));
    EXPECT_TRUE(leeArchivo(ruta).endsWith(
        QStringLiteral("Rutina: FmtMoneda - Mensaje Ha ocurrido el Siguiente Error (13) No coinciden los tipos "
                       "Respondió : Reintentar\r\n")));
    // Nothing goes to the temporary folder shared by every run of the program.
    EXPECT_EQ(QFileInfo(temporal).size(), antesTemporal);
}

// All calls after the first pass the same errorAdo, so only the native number in the connection's
// Errors collection can change the outcome. The steps share that collection, and their order
// matters: each one relies on the previous one having emptied it.
TEST_F(ErroresFixture, MensajeErrorGrabacionSegunElErrorNativo) {
    auto& errores = data::gBaseDatos().gCnn->Errors();
    const base::VbError errorAdo(-2147217873, QStringLiteral("Violation"));

    // The collection has no entry added here yet, so 3421 is recognised from the error's own
    // number. The result is 0 although a dialog was shown.
    EXPECT_EQ(ModGlobal::MensajeErrorGrabacion(base::VbError(3421, QStringLiteral("conv")), QStringLiteral("FECHA")), 0);
    EXPECT_EQ(dlg->questions().last().title, QStringLiteral("Error en conversion de datos"));
    EXPECT_TRUE(dlg->questions().last().prompt.endsWith(QLatin1String("En el campo: FECHA")));

    // 2627 is SQL Server's number for a duplicate key. Once reported, the entry is removed, which
    // lets the next case start from an empty collection.
    errores.Add(ado::Error{-2147217873, QStringLiteral("Clave duplicada en PK_X"), QStringLiteral("23000"), 2627, {}});
    EXPECT_EQ(ModGlobal::MensajeErrorGrabacion(errorAdo), 0);
    EXPECT_EQ(dlg->questions().last().title, QStringLiteral("Clave Duplicada"));
    EXPECT_TRUE(
        dlg->questions().last().prompt.startsWith(QLatin1String("Descripcion del Error: 2627 - Clave duplicada en PK_X")));
    EXPECT_EQ(errores.Count(), 0);

    errores.Add(ado::Error{-2147217873, QStringLiteral("NULL"), QStringLiteral("23000"), 515, {}});
    EXPECT_EQ(ModGlobal::MensajeErrorGrabacion(errorAdo), 0);
    EXPECT_EQ(dlg->questions().last().title, QStringLiteral("Error en conversion de datos - NULOS NO PERMITIDO"));

    // Any other native error: the answer of the common dialog, and the entries stay.
    errores.Add(ado::Error{-2147217873, QStringLiteral("Conflicto"), QStringLiteral("23000"), 547, {}});
    dlg->queueAnswer(4);
    EXPECT_EQ(ModGlobal::MensajeErrorGrabacion(errorAdo), 4);
    // A count of 1 also shows that the 515 entry was cleared by its own call; only 547 is left.
    EXPECT_EQ(errores.Count(), 1);
}
