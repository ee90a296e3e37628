// agenda-demodb as scripts/run calls it: wrong arguments end with a Spanish message and exit code 2,
// and nothing is written.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DemoProgram, WrongArgumentsAreExplainedAndWriteNothing) {
    const QString program = QStringLiteral(AGENDA_BINARY_DIR "/tools/demodb/agenda-demodb");
    QTemporaryDir out;
    // 31/02/2024 has the right form but is no day of the calendar, so it must be refused and not
    // moved on to March.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--out", out.path(), "--name"}, "Falta el valor de --name"},
        {{"--out", out.path(), "--tasks", "muchas"}, "Valor no válido para --tasks: muchas"},
        {{"--out", out.path(), "--fecha", "31/02/2024"}, "Valor no válido para --fecha: 31/02/2024"},
        {{"--out", out.path(), "--base", "X"}, "Opción desconocida: --base"},
        {{"--name", "DEMO"}, "Uso: agenda-demodb --out CARPETA"},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.start(program, c.args);
        // This is false also when the program could not be started, hence its path in the message.
        ASSERT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 2) << c.message;
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QString::fromUtf8(c.message))) << c.message;
    }
    // The cases that name a folder share this one, so a single look after the loop finds whatever
    // any of those runs left behind.
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}
