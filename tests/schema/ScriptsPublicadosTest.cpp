// Every schema script the program carries is the text that landed, under the name it landed with:
// its checksum is pinned in scripts-publicados.txt, a list that only grows at its end (each line
// carries a link that sums up the lines before it, so a line changed in place or taken out breaks
// every link after it). A script edited in place (files already upgraded recorded it as applied,
// and never see the change), renamed or removed (files that recorded its name would be taken for a
// newer version's) fails here, and so does a new script whose line is missing, a name listed twice
// and a "-- completa:" marker that the program would not read as written or that names no script.
#include "schema/Installer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QByteArray sha256(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

// The link of a line: the first 16 hex digits of the SHA-256 of the link before it (empty for the
// first line), the line's sum, two blanks and its name.
QByteArray eslabon(const QByteArray& anterior, const QByteArray& suma, const QByteArray& nombre) {
    return sha256(anterior + suma + "  " + nombre).left(16);
}

// What is wrong with the list `lista` (the text of scripts-publicados.txt) for the scripts `llevados`
// (name -> text) the program carries, one complaint a line; empty when nothing is.
QStringList quejas(const QByteArray& lista, const QMap<QString, QByteArray>& llevados) {
    QStringList q;
    QMap<QString, QByteArray> fijados;
    QByteArray anterior;
    bool rota = false;
    for (const QByteArray& linea : lista.split('\n')) {
        if (linea.trimmed().isEmpty() || linea.startsWith('#')) continue;
        const QList<QByteArray> p = linea.simplified().split(' ');
        const QString nombre = p.size() > 1 ? QString::fromUtf8(p[1]) : QString();
        if (fijados.contains(nombre))
            q << QStringLiteral("The script %1 is listed twice: a landed script is never edited; put the change in a "
                                "new script and leave this one as it was.")
                     .arg(nombre);
        if (p.size() != 3) {
            q << QStringLiteral("The line \"%1\" is not \"<sum>  <name>  <link>\": add a script's line with "
                                "scripts/fija-script.")
                     .arg(QString::fromUtf8(linea));
            continue;
        }
        fijados.insert(nombre, p[0]);
        anterior = eslabon(anterior, p[0], p[1]);
        if (!rota && anterior != p[2]) {
            rota = true;
            q << QStringLiteral("The list was changed in place at the line of %1 (or a line before it was taken out): "
                                "it only grows at its end. A landed script is never edited, renamed or removed: files "
                                "that recorded its name would be refused as a newer version's.")
                     .arg(nombre);
        }
    }
    for (auto it = llevados.cbegin(); it != llevados.cend(); ++it) {
        const QString& s = it.key();
        if (!fijados.contains(s)) {
            q << QStringLiteral("The script %1 is not in tests/schema/scripts-publicados.txt: add its line with\n"
                                "  scripts/fija-script schema/%1")
                     .arg(s);
        } else if (sha256(it.value()) != fijados.value(s)) {
            q << QStringLiteral("The script %1 changed after it landed: files already upgraded recorded it as applied "
                                "and never see the change. Put the change in a new script and leave this one as it was.")
                     .arg(s);
        }
        // The marker as the program reads it, and only so.
        static const QRegularExpression suelto(QStringLiteral("^\\s*--\\s*completa\\s*:"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::MultilineOption);
        const QString completa = schema::CompletedScript(it.value());
        if (completa.isEmpty() && suelto.match(QString::fromUtf8(it.value())).hasMatch())
            q << QStringLiteral("The script %1 has a \"completa:\" marker that the program does not read: it must be "
                                "its first line, exactly \"-- completa: NNN_name.sql\".")
                     .arg(s);
        if (!completa.isEmpty()) {
            const QString nombrado = s.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/') + completa;
            if (!llevados.contains(nombrado))
                q << QStringLiteral("The script %1 completes %2, which names no script of its folder.").arg(s, completa);
            else if (nombrado >= s)
                q << QStringLiteral("The script %1 completes %2, which comes after it.").arg(s, completa);
        }
    }
    for (const QString& s : fijados.keys())
        if (!llevados.contains(s))
            q << QStringLiteral("The landed script %1 is gone (removed or renamed): files that recorded it would be "
                                "taken for a newer version's.")
                     .arg(s);
    return q;
}

QMap<QString, QByteArray> scriptsDelPrograma() {
    QMap<QString, QByteArray> r;
    for (const QString& s : schema::Scripts(schema::Database::Company) + schema::Scripts(schema::Database::Statistics)) {
        QFile f(QStringLiteral(":/schema/") + s);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << s.toStdString();
        r.insert(s, f.readAll());
    }
    return r;
}

QByteArray listaDelProyecto() {
    QFile f(QStringLiteral(AGENDA_SOURCE_DIR "/tests/schema/scripts-publicados.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

// A list as scripts/fija-script writes it, for the scripts given in that order.
QByteArray listaDe(const QList<QPair<QString, QByteArray>>& scripts) {
    QByteArray r = "# a list\n", anterior;
    for (const auto& [nombre, texto] : scripts) {
        const QByteArray suma = sha256(texto);
        anterior = eslabon(anterior, suma, nombre.toUtf8());
        r += suma + "  " + nombre.toUtf8() + "  " + anterior + '\n';
    }
    return r;
}

} // namespace

TEST(ScriptsPublicados, NingunScriptCambiaDespuesDePublicarse) {
    const QMap<QString, QByteArray> llevados = scriptsDelPrograma();
    ASSERT_GT(llevados.size(), 20);
    const QStringList q = quejas(listaDelProyecto(), llevados);
    EXPECT_TRUE(q.isEmpty()) << q.join(QLatin1Char('\n')).toStdString();
}

// The pin itself, on a small list: each way a landed script can be changed behind the list's back
// is named.
TEST(ScriptsPublicados, LaListaRechazaLoQueCambiaUnScriptPublicado) {
    const QByteArray a = "CREATE TABLE A (X INT);\n";
    const QByteArray b = "CREATE TABLE B (X INT);\n";
    const QByteArray c = "-- completa: 010_a.sql\nALTER TABLE A ADD COLUMN Y INT;\n";
    const QList<QPair<QString, QByteArray>> publicados = {
        {"company/010_a.sql", a}, {"company/020_b.sql", b}, {"company/030_c.sql", c}};
    const QMap<QString, QByteArray> hoy = {{"company/010_a.sql", a}, {"company/020_b.sql", b}, {"company/030_c.sql", c}};
    const QByteArray lista = listaDe(publicados);
    ASSERT_EQ(quejas(lista, hoy), QStringList());

    const QByteArray bEditado = "CREATE TABLE B (X INT, Y INT);\n";
    QByteArray renombrada = lista;
    renombrada.replace("company/020_b.sql  ", "company/020_bb.sql  ");
    renombrada.replace(sha256(b), sha256(bEditado));
    QByteArray sinLinea = lista;
    sinLinea.remove(sinLinea.indexOf(sha256(b)),
                    sinLinea.indexOf('\n', sinLinea.indexOf(sha256(b))) - sinLinea.indexOf(sha256(b)) + 1);
    const struct {
        const char* caso;
        QByteArray lista;
        QMap<QString, QByteArray> llevados;
        const char* queja; // a part of the complaint expected
    } casos[] = {
        // The README's old way: the edited script's new sum appended under the same name.
        {"a name listed twice",
         lista + sha256(bEditado) + "  company/020_b.sql\n",
         {{"company/010_a.sql", a}, {"company/020_b.sql", bEditado}, {"company/030_c.sql", c}},
         "listed twice"},
        {"a landed script renamed, its number kept and its line changed",
         renombrada,
         {{"company/010_a.sql", a}, {"company/020_bb.sql", bEditado}, {"company/030_c.sql", c}},
         "changed in place"},
        {"a landed script removed with its line",
         sinLinea,
         {{"company/010_a.sql", a}, {"company/030_c.sql", c}},
         "changed in place"},
        {"a marker on the second line",
         listaDe({{"company/010_a.sql", a}, {"company/020_b.sql", "-- b\n-- completa: 010_a.sql\n"}}),
         {{"company/010_a.sql", a}, {"company/020_b.sql", "-- b\n-- completa: 010_a.sql\n"}},
         "first line"},
        {"a marker in another case",
         listaDe({{"company/010_a.sql", a}, {"company/020_b.sql", "-- Completa: 010_a.sql\n"}}),
         {{"company/010_a.sql", a}, {"company/020_b.sql", "-- Completa: 010_a.sql\n"}},
         "first line"},
        {"a marker that names no script",
         listaDe({{"company/010_a.sql", a}, {"company/020_b.sql", "-- completa: 015_x.sql\n"}}),
         {{"company/010_a.sql", a}, {"company/020_b.sql", "-- completa: 015_x.sql\n"}},
         "names no script"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const QStringList q = quejas(caso.lista, caso.llevados);
        EXPECT_TRUE(q.join(QLatin1Char('\n')).contains(QLatin1String(caso.queja)))
            << q.join(QLatin1Char('\n')).toStdString();
    }
}
