// The INI reader and writer on any file content: keys are read, a key is written and read back.
#include "FuzzInput.h"
#include "base/Paths.h"
#include "platform/inhouse/ArchivoIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir& carpeta() {
    static QTemporaryDir d;
    return d;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::setDataDirForTests(carpeta().path());
    const QString ruta = QDir(carpeta().path()).filePath(QStringLiteral("F.INI"));
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(fuzz::bytes(data, size));
    }
    const auto& ini = inhouse::gIni();
    // Section and key names taken from the content itself, and fixed ones.
    const QStringList lineas = QString::fromLatin1(fuzz::bytes(data, size)).split(QLatin1Char('\n'));
    QString seccion = QStringLiteral("S"), clave = QStringLiteral("K");
    for (const QString& l : lineas) {
        const QString t = l.trimmed();
        if (t.startsWith(QLatin1Char('['))) seccion = t.mid(1, t.indexOf(QLatin1Char(']')) - 1);
        else if (t.contains(QLatin1Char('='))) clave = t.left(t.indexOf(QLatin1Char('=')));
        (void)ini.LeeIni(QStringLiteral("F.INI"), seccion, clave, QStringLiteral("x"));
    }
    const QString valor = lineas.value(0).left(40);
    if (ini.GrabaIni(QStringLiteral("F.INI"), seccion, clave, valor)) {
        // What was written reads back: blanks around it dropped, one enclosing pair of quotes
        // taken as quoting. (Checked for ASCII values, whose bytes are the same in either
        // encoding.)
        QString esperado = QString(valor).replace(QLatin1Char('\r'), QLatin1Char(' ')).trimmed();
        if (esperado.size() >= 2 && (esperado.front() == QLatin1Char('"') || esperado.front() == QLatin1Char('\'')) &&
            esperado.back() == esperado.front())
            esperado = esperado.mid(1, esperado.size() - 2);
        bool ascii = true;
        for (QChar c : valor) ascii = ascii && c.unicode() < 0x80;
        const QString leido = ini.LeeIni(QStringLiteral("F.INI"), seccion, clave, QStringLiteral("\x01"));
        if (ascii && leido != esperado) {
            fprintf(stderr, "INI: [%s] %s escrito '%s', leido '%s'\n", qPrintable(seccion), qPrintable(clave),
                    qPrintable(esperado), qPrintable(leido));
            std::abort();
        }
    }
    QFile::remove(ruta);
    return 0;
}
