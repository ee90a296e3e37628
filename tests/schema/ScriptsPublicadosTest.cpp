// Every schema script the program carries is the text that landed, under the name it landed with:
// its checksum is pinned in scripts-publicados.txt, a list that only grows at its end (each line
// carries a link that sums up the lines before it, so a line changed in place or taken out breaks
// every link after it), and its newest line is anchored in scripts-publicados.ancla, which only
// scripts/fija-script moves. A script edited in place (files already upgraded recorded it as applied,
// and never see the change), renamed or removed (files that recorded its name would be taken for a
// newer version's) fails here, the newest one taken out and pinned again too, and so does a new
// script whose line is missing, a name listed twice (in any letter case: the program compares names
// without regard to it) and a "-- completa:" marker that the program would not read as written or
// that names no script. The list's and the anchor's history in the repository holds too: every line
// ever pinned is still in the list (but the two taken out before this was read, in
// scripts-retirados.txt), and every anchor ever written names a line still there, so that a
// `git revert` of a landed script, a line taken out or an anchor moved back, deleted or emptied
// fails here.
#include "schema/Installer.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <QSet>
#include <QTemporaryDir>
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

// A line as a reader sees it: without its spaces of any kind and invisible marks, in small letters.
QString comoSeVe(const QString& linea) {
    QString r;
    for (const QChar c : linea)
        if (!c.isSpace() && c.category() != QChar::Other_Format) r += c.toLower();
    return r;
}

// What is wrong with the list `lista` (the text of scripts-publicados.txt) and its anchor `ancla` for
// the scripts `llevados` (name -> text) the program carries, one complaint a line; empty when
// nothing is.
// What the repository's history pinned: each "<sum>  <name>" the list ever had, and each name the
// anchor ever named (a merge may have linked a line again; its name stays).
struct Historia {
    QSet<QByteArray> fijadas, anclas;
};

// The history of the list and its anchor in the repository at `raiz` (empty where there is none:
// a copy of the sources without it).
Historia historiaDe(const QString& raiz) {
    Historia h;
    QProcess git;
    git.setWorkingDirectory(raiz);
    git.start(QStringLiteral("git"), {QStringLiteral("log"), QStringLiteral("--format="), QStringLiteral("-p"),
                                      QStringLiteral("--no-renames"), QStringLiteral("--"),
                                      QStringLiteral("tests/schema/scripts-publicados.txt"),
                                      QStringLiteral("tests/schema/scripts-publicados.ancla")});
    if (!git.waitForFinished(60000) || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0) return h;
    static const QRegularExpression suma(QStringLiteral("^[0-9a-f]{64}$")), eslabon(QStringLiteral("^[0-9a-f]{16}$"));
    for (const QByteArray& linea : git.readAllStandardOutput().split('\n')) {
        if (!linea.startsWith('+') || linea.startsWith("+++")) continue;
        const QList<QByteArray> p = linea.mid(1).simplified().split(' ');
        if (p.size() < 2) continue;
        if (suma.match(QString::fromLatin1(p[0])).hasMatch()) h.fijadas.insert(p[0] + "  " + p[1]);
        else if (p.size() == 2 && eslabon.match(QString::fromLatin1(p[0])).hasMatch()) h.anclas.insert(p[1]);
    }
    return h;
}

QStringList quejas(const QByteArray& lista, const QByteArray& ancla, const QMap<QString, QByteArray>& llevados,
                   const Historia& historia = {}, const QByteArray& retirados = {}) {
    QStringList q;
    QMap<QString, QByteArray> fijados;
    QSet<QByteArray> lineas; // "<link>  <name>" of each line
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
        for (auto f = fijados.cbegin(); f != fijados.cend(); ++f)
            if (f.key() != nombre && f.key().compare(nombre, Qt::CaseInsensitive) == 0)
                q << QStringLiteral("The script %1 differs from the landed %2 only in letter case: the program compares "
                                    "names without regard to it, and a file that applied one would never run the other. "
                                    "Give the new script a name of its own.")
                         .arg(nombre, f.key());
        fijados.insert(nombre, p[0]);
        anterior = eslabon(anterior, p[0], p[1]);
        lineas.insert(p[2] + "  " + p[1]);
        if (!rota && anterior != p[2]) {
            rota = true;
            q << QStringLiteral("The list was changed in place at the line of %1 (or a line before it was taken out): "
                                "it only grows at its end. A landed script is never edited, renamed or removed: files "
                                "that recorded its name would be refused as a newer version's.")
                     .arg(nombre);
        }
    }
    // The newest line as scripts/fija-script anchored it: taken out (to pin an edited text again
    // under its name), the chain alone would not tell.
    int anclas = 0;
    for (const QByteArray& linea : ancla.split('\n')) {
        if (linea.trimmed().isEmpty() || linea.startsWith('#')) continue;
        ++anclas;
        const QList<QByteArray> p = linea.simplified().split(' ');
        if (p.size() != 2 || !lineas.contains(p[0] + "  " + p[1]))
            q << QStringLiteral("The list no longer holds the line its anchor names (%1): the newest landed script was "
                                "taken out or pinned again. A landed script is never edited: put the change in a new "
                                "script and leave the list and tests/schema/scripts-publicados.ancla as they were.")
                     .arg(QString::fromUtf8(linea.simplified()));
    }
    if (anclas != 1)
        q << QStringLiteral("tests/schema/scripts-publicados.ancla must name one line: scripts/fija-script writes it.");
    // And that line is the newest: an anchor moved back to an older line holds nothing in place.
    QByteArray ultima;
    for (const QByteArray& linea : lista.split('\n')) {
        const QList<QByteArray> p = linea.simplified().split(' ');
        if (p.size() == 3 && !linea.startsWith('#')) ultima = p[2] + "  " + p[1];
    }
    for (const QByteArray& linea : ancla.split('\n')) {
        const QList<QByteArray> p = linea.simplified().split(' ');
        if (linea.trimmed().isEmpty() || linea.startsWith('#') || p.size() != 2) continue;
        if (p[0] + "  " + p[1] != ultima)
            q << QStringLiteral("tests/schema/scripts-publicados.ancla names %1, not the list's newest line (%2): the "
                                "anchor was moved. Only scripts/fija-script moves it, to the line it adds.")
                     .arg(QString::fromUtf8(p[0] + "  " + p[1]), QString::fromUtf8(ultima));
    }
    // What the history pinned, still pinned: a revert of a landed script takes its line out and
    // moves the anchor back, and the list and its anchor then agree with each other.
    QSet<QByteArray> hoy, fuera;
    for (const QByteArray& linea : lista.split('\n')) {
        const QList<QByteArray> p = linea.simplified().split(' ');
        if (p.size() == 3 && !linea.startsWith('#')) hoy.insert(p[0] + "  " + p[1]);
    }
    for (const QByteArray& linea : retirados.split('\n')) {
        const QList<QByteArray> p = linea.simplified().split(' ');
        if (p.size() == 2 && !linea.startsWith('#')) fuera.insert(p[0] + "  " + p[1]);
    }
    QStringList perdidas;
    for (const QByteArray& f : historia.fijadas)
        if (!hoy.contains(f) && !fuera.contains(f)) perdidas << QString::fromUtf8(f);
    perdidas.sort();
    for (const QString& f : perdidas)
        q << QStringLiteral("The line \"%1\" was pinned in the repository's history and is no longer in the list: a "
                            "landed script was reverted, removed, edited or its line taken out. Files upgraded with it "
                            "recorded it; put it back as it landed, and any change in a new script.")
                 .arg(f);
    QStringList anclasPerdidas;
    for (const QByteArray& a : historia.anclas)
        if (!fijados.contains(QString::fromUtf8(a))) anclasPerdidas << QString::fromUtf8(a);
    anclasPerdidas.sort();
    for (const QString& a : anclasPerdidas)
        q << QStringLiteral("The anchor once named \"%1\", which the list no longer holds: the list lost its newest "
                            "lines. A landed script is never taken out.")
                 .arg(a);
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
        // The marker as the program reads it, and only so: whatever spaces (a non-breaking one, a
        // tab), invisible marks or letter case a reader would not see, on whatever line.
        const QString completa = schema::CompletedScript(it.value());
        const QStringList textoLineas = QString::fromUtf8(it.value()).split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < textoLineas.size(); ++n) {
            if (n == 0 && !completa.isEmpty()) continue;
            if (comoSeVe(textoLineas[n]).contains(QLatin1String("--completa:")))
                q << QStringLiteral("The script %1 has a \"completa:\" marker that the program does not read (line "
                                    "%2): it must be its first line, exactly \"-- completa: NNN_name.sql\".")
                         .arg(s)
                         .arg(n + 1);
        }
        if (!completa.isEmpty()) {
            const QString nombrado = s.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/') + completa;
            if (!llevados.contains(nombrado))
                q << QStringLiteral("The script %1 completes %2, which names no script of its folder.").arg(s, completa);
            else if (nombrado >= s)
                q << QStringLiteral("The script %1 completes %2, which comes after it.").arg(s, completa);
        }
    }
    for (auto a = llevados.cbegin(); a != llevados.cend(); ++a)
        for (auto b = std::next(a); b != llevados.cend(); ++b)
            if (a.key().compare(b.key(), Qt::CaseInsensitive) == 0)
                q << QStringLiteral("The scripts %1 and %2 differ only in letter case: the program takes them for one.")
                         .arg(a.key(), b.key());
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

QByteArray delProyecto(const char* archivo) {
    QFile f(QStringLiteral(AGENDA_SOURCE_DIR "/tests/schema/") + QLatin1String(archivo));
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

// Its anchor: the newest line's link and name.
QByteArray anclaDe(const QByteArray& lista) {
    const QList<QByteArray> p = lista.trimmed().split('\n').last().simplified().split(' ');
    return "# anchor\n" + p.value(2) + "  " + p.value(1) + '\n';
}

} // namespace

TEST(ScriptsPublicados, NingunScriptCambiaDespuesDePublicarse) {
    const QMap<QString, QByteArray> llevados = scriptsDelPrograma();
    ASSERT_GT(llevados.size(), 20);
    const Historia historia = historiaDe(QStringLiteral(AGENDA_SOURCE_DIR));
    if (historia.fijadas.isEmpty()) std::fprintf(stderr, "no repository history here: the list is checked without it\n");
    const QStringList q = quejas(delProyecto("scripts-publicados.txt"), delProyecto("scripts-publicados.ancla"), llevados,
                                 historia, delProyecto("scripts-retirados.txt"));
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
    ASSERT_EQ(quejas(lista, anclaDe(lista), hoy), QStringList());

    const QByteArray bEditado = "CREATE TABLE B (X INT, Y INT);\n";
    QByteArray renombrada = lista;
    renombrada.replace("company/020_b.sql  ", "company/020_bb.sql  ");
    renombrada.replace(sha256(b), sha256(bEditado));
    QByteArray sinLinea = lista;
    sinLinea.remove(sinLinea.indexOf(sha256(b)),
                    sinLinea.indexOf('\n', sinLinea.indexOf(sha256(b))) - sinLinea.indexOf(sha256(b)) + 1);
    const QByteArray cEditado = "-- completa: 010_a.sql\nALTER TABLE A ADD COLUMN Z INT;\n";
    const QByteArray nbsp = "--\xc2\xa0" "completa: 010_a.sql\nSELECT 1;\n";
    const QByteArray d = "CREATE TABLE D (X INT);\n";
    const struct {
        const char* caso;
        QByteArray lista;
        QMap<QString, QByteArray> llevados;
        const char* queja; // a part of the complaint expected
        QByteArray ancla;  // the anchor when it is not the tampered list's own
    } casos[] = {
        // The newest script edited, its line taken out and written again as scripts/fija-script
        // writes it: every link holds, the anchor does not.
        {"the newest landed script edited and pinned again",
         listaDe({{"company/010_a.sql", a}, {"company/020_b.sql", b}, {"company/030_c.sql", cEditado}}),
         {{"company/010_a.sql", a}, {"company/020_b.sql", b}, {"company/030_c.sql", cEditado}},
         "no longer holds the line its anchor names",
         anclaDe(lista)},
        {"a marker after a non-breaking space",
         listaDe({{"company/010_a.sql", a}, {"company/020_b.sql", nbsp}}),
         {{"company/010_a.sql", a}, {"company/020_b.sql", nbsp}},
         "does not read"},
        {"a second marker below the one the program reads",
         listaDe({{"company/010_a.sql", a}, {"company/020_b.sql", c + "-- completa: 010_a.sql\n"}}),
         {{"company/010_a.sql", a}, {"company/020_b.sql", c + "-- completa: 010_a.sql\n"}},
         "line 3"},
        {"a new script named as a landed one but for letter case",
         listaDe({{"company/010_a.sql", a}, {"company/020_b.sql", b}, {"company/030_c.sql", c}, {"company/030_C.sql", d}}),
         {{"company/010_a.sql", a}, {"company/020_b.sql", b}, {"company/030_c.sql", c}, {"company/030_C.sql", d}},
         "only in letter case"},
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
        const QStringList q =
            quejas(caso.lista, caso.ancla.isEmpty() ? anclaDe(caso.lista) : caso.ancla, caso.llevados);
        EXPECT_TRUE(q.join(QLatin1Char('\n')).contains(QLatin1String(caso.queja)))
            << q.join(QLatin1Char('\n')).toStdString();
    }
}

// scripts/fija-script itself, on a copy of the project's layout: a new script pinned with it passes
// the check; the newest line taken out to pin an edited text again, and a name that differs from a
// landed one only in letter case, are refused and leave the list as it was.
TEST(ScriptsPublicados, FijaScriptAgregaLoNuevoYRechazaLoPublicado) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    QDir(raiz.path()).mkpath(QStringLiteral("scripts"));
    QDir(raiz.path()).mkpath(QStringLiteral("tests/schema"));
    QDir(raiz.path()).mkpath(QStringLiteral("schema/company"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(AGENDA_SOURCE_DIR "/scripts/fija-script"), raiz.filePath("scripts/fija-script")));
    const auto escribe = [&](const QString& ruta, const QByteArray& texto) {
        QFile f(raiz.filePath(ruta));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    };
    const auto lee = [&](const QString& ruta) {
        QFile f(raiz.filePath(ruta));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto fija = [&](const QString& script) {
        QProcess p;
        p.setWorkingDirectory(raiz.path());
        p.start(QStringLiteral("sh"), {QStringLiteral("scripts/fija-script"), script});
        p.waitForFinished(30000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    const QByteArray a = "CREATE TABLE A (X INT);\n", b = "CREATE TABLE B (X INT);\n";
    const QByteArray c = "-- completa: 010_a.sql\nALTER TABLE A ADD COLUMN Y INT;\n";
    const QByteArray lista = listaDe({{"company/010_a.sql", a}, {"company/020_b.sql", b}});
    escribe(QStringLiteral("tests/schema/scripts-publicados.txt"), lista);
    escribe(QStringLiteral("tests/schema/scripts-publicados.ancla"), anclaDe(lista));
    escribe(QStringLiteral("schema/company/030_c.sql"), c);
    QMap<QString, QByteArray> llevados = {{"company/010_a.sql", a}, {"company/020_b.sql", b}, {"company/030_c.sql", c}};

    ASSERT_EQ(fija(QStringLiteral("schema/company/030_c.sql")), 0);
    const QByteArray fijada = lee(QStringLiteral("tests/schema/scripts-publicados.txt"));
    EXPECT_EQ(fijada, listaDe({{"company/010_a.sql", a}, {"company/020_b.sql", b}, {"company/030_c.sql", c}}));
    const QStringList q = quejas(fijada, lee(QStringLiteral("tests/schema/scripts-publicados.ancla")), llevados);
    EXPECT_TRUE(q.isEmpty()) << q.join(QLatin1Char('\n')).toStdString();

    // The newest taken out and its edited text pinned again.
    escribe(QStringLiteral("tests/schema/scripts-publicados.txt"), lista);
    escribe(QStringLiteral("schema/company/030_c.sql"), c + "-- y algo más\n");
    EXPECT_NE(fija(QStringLiteral("schema/company/030_c.sql")), 0);
    EXPECT_EQ(lee(QStringLiteral("tests/schema/scripts-publicados.txt")), lista);

    // A name that differs from a landed one only in letter case.
    escribe(QStringLiteral("tests/schema/scripts-publicados.txt"), fijada);
    escribe(QStringLiteral("schema/company/030_c.sql"), c);
    escribe(QStringLiteral("schema/company/030_C.sql"), "CREATE TABLE D (X INT);\n");
    EXPECT_NE(fija(QStringLiteral("schema/company/030_C.sql")), 0);
    EXPECT_EQ(lee(QStringLiteral("tests/schema/scripts-publicados.txt")), fijada);
}

// The list's history in a repository, as a developer meets it: a landed script pinned and committed,
// then a `git revert` of that commit (the script, its line and the anchor back as they were before
// it), a pin line taken out, and the anchor moved back, deleted or emptied. Each fails the check, and
// scripts/fija-script refuses to pin anything on such a list, leaving it as it was.
TEST(ScriptsPublicados, LaHistoriaDelRepositorioNoDejaRevertirNiQuitarLoPublicado) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    for (const char* d : {"scripts", "tests/schema", "schema/company"}) QDir(raiz.path()).mkpath(QLatin1String(d));
    ASSERT_TRUE(QFile::copy(QStringLiteral(AGENDA_SOURCE_DIR "/scripts/fija-script"), raiz.filePath("scripts/fija-script")));
    const auto escribe = [&](const QString& ruta, const QByteArray& texto) {
        QFile f(raiz.filePath(ruta));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    };
    const auto lee = [&](const QString& ruta) {
        QFile f(raiz.filePath(ruta));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto corre = [&](const QString& programa, const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(raiz.path());
        p.start(programa, args);
        p.waitForFinished(30000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    const auto git = [&](const QStringList& args) {
        return corre(QStringLiteral("git"),
                     QStringList{QStringLiteral("-c"), QStringLiteral("user.name=prueba"), QStringLiteral("-c"),
                                 QStringLiteral("user.email=prueba@ejemplo.com")} +
                         args);
    };
    const auto fija = [&](const QString& script) { return corre(QStringLiteral("sh"), {QStringLiteral("scripts/fija-script"), script}); };
    const QString listaRuta = QStringLiteral("tests/schema/scripts-publicados.txt");
    const QString anclaRuta = QStringLiteral("tests/schema/scripts-publicados.ancla");
    const QByteArray a = "CREATE TABLE A (X INT);\n", b = "CREATE TABLE B (X INT);\n", c = "CREATE TABLE C (X INT);\n";
    const QByteArray lista = listaDe({{"company/010_a.sql", a}, {"company/020_b.sql", b}});
    escribe(listaRuta, lista);
    escribe(anclaRuta, anclaDe(lista));
    escribe(QStringLiteral("schema/company/010_a.sql"), a);
    escribe(QStringLiteral("schema/company/020_b.sql"), b);
    ASSERT_EQ(git({QStringLiteral("init"), QStringLiteral("-q")}), 0);
    ASSERT_EQ(git({QStringLiteral("add"), QStringLiteral(".")}), 0);
    ASSERT_EQ(git({QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("a y b")}), 0);
    escribe(QStringLiteral("schema/company/030_c.sql"), c);
    ASSERT_EQ(fija(QStringLiteral("schema/company/030_c.sql")), 0);
    ASSERT_EQ(git({QStringLiteral("add"), QStringLiteral(".")}), 0);
    ASSERT_EQ(git({QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("c")}), 0);
    const QMap<QString, QByteArray> conC = {{"company/010_a.sql", a}, {"company/020_b.sql", b}, {"company/030_c.sql", c}};
    const QMap<QString, QByteArray> sinC = {{"company/010_a.sql", a}, {"company/020_b.sql", b}};
    const QByteArray fijada = lee(listaRuta), anclada = lee(anclaRuta);
    ASSERT_EQ(quejas(fijada, anclada, conC, historiaDe(raiz.path())), QStringList());

    // The revert: the list and its anchor agree with each other and with the scripts carried.
    ASSERT_EQ(git({QStringLiteral("revert"), QStringLiteral("--no-edit"), QStringLiteral("HEAD")}), 0);
    ASSERT_FALSE(QFile::exists(raiz.filePath(QStringLiteral("schema/company/030_c.sql"))));
    ASSERT_EQ(quejas(lee(listaRuta), lee(anclaRuta), sinC), QStringList()); // what the check saw before
    QString q = quejas(lee(listaRuta), lee(anclaRuta), sinC, historiaDe(raiz.path())).join(QLatin1Char('\n'));
    EXPECT_TRUE(q.contains(QLatin1String("repository's history")) && q.contains(QLatin1String("030_c.sql")))
        << q.toStdString();
    // The edited script landed again and pinned: refused, the list left as it was.
    const QByteArray revertida = lee(listaRuta);
    escribe(QStringLiteral("schema/company/030_c.sql"), c + "-- y algo más\n");
    EXPECT_NE(fija(QStringLiteral("schema/company/030_c.sql")), 0);
    EXPECT_EQ(lee(listaRuta), revertida);
    ASSERT_EQ(git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("HEAD~1")}), 0);
    ASSERT_EQ(lee(listaRuta), fijada);

    // The working tree changed behind the list's back, each way; a new script then pinned.
    const QByteArray d = "CREATE TABLE D (X INT);\n";
    QByteArray sinB = fijada;
    sinB.remove(sinB.indexOf(sha256(b)), sinB.indexOf('\n', sinB.indexOf(sha256(b))) - sinB.indexOf(sha256(b)) + 1);
    const struct {
        const char* caso;
        QByteArray lista, ancla; // the anchor's text; "-": the file deleted
        QMap<QString, QByteArray> llevados;
        const char* queja;
    } casos[] = {
        {"the anchor deleted", fijada, "-", conC, "must name one line"},
        {"the anchor emptied", fijada, "# nothing\n", conC, "must name one line"},
        {"the anchor moved back to the line before", fijada, anclaDe(lista), conC, "anchor was moved"},
        {"a pin line taken out", sinB, anclada, {{"company/010_a.sql", a}, {"company/030_c.sql", c}},
         "repository's history"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        escribe(listaRuta, caso.lista);
        if (caso.ancla == "-") QFile::remove(raiz.filePath(anclaRuta));
        else escribe(anclaRuta, caso.ancla);
        q = quejas(caso.lista, caso.ancla == "-" ? QByteArray() : caso.ancla, caso.llevados, historiaDe(raiz.path()))
                .join(QLatin1Char('\n'));
        EXPECT_TRUE(q.contains(QLatin1String(caso.queja))) << q.toStdString();
        escribe(QStringLiteral("schema/company/040_d.sql"), d);
        EXPECT_NE(fija(QStringLiteral("schema/company/040_d.sql")), 0);
        EXPECT_EQ(lee(listaRuta), caso.lista);
        ASSERT_EQ(git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--"), QStringLiteral(".")}), 0);
    }
    // As it was: the new script is pinned.
    EXPECT_EQ(fija(QStringLiteral("schema/company/040_d.sql")), 0);
}
