// Every schema script the program carries is the text that landed: its checksum is pinned in
// scripts-publicados.txt. A script edited in place (files already upgraded recorded it as applied,
// and never see the change) fails here, and so does a new script whose line is missing.
#include "schema/Installer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

QMap<QString, QByteArray> publicados() {
    QMap<QString, QByteArray> r;
    QFile f(QStringLiteral(AGENDA_SOURCE_DIR "/tests/schema/scripts-publicados.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    for (const QByteArray& linea : f.readAll().split('\n')) {
        const QList<QByteArray> p = linea.simplified().split(' ');
        if (p.size() != 2 || linea.startsWith('#')) continue;
        r.insert(QString::fromUtf8(p[1]), p[0]);
    }
    return r;
}

} // namespace

TEST(ScriptsPublicados, NingunScriptCambiaDespuesDePublicarse) {
    const QMap<QString, QByteArray> fijados = publicados();
    QStringList llevados = schema::Scripts(schema::Database::Company) + schema::Scripts(schema::Database::Statistics);
    ASSERT_GT(llevados.size(), 20);
    for (const QString& s : llevados) {
        QFile f(QStringLiteral(":/schema/") + s);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s.toStdString();
        const QByteArray huella = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        if (!fijados.contains(s)) {
            ADD_FAILURE() << "The script " << s.toStdString()
                          << " is not in tests/schema/scripts-publicados.txt: add its line with\n  cd schema && "
                             "sha256sum "
                          << s.toStdString() << " >> ../tests/schema/scripts-publicados.txt";
            continue;
        }
        EXPECT_EQ(huella, fijados.value(s))
            << "The script " << s.toStdString()
            << " changed after it landed: files already upgraded recorded it as applied and never see the change. "
               "Put the change in a new script and leave this one as it was.";
    }
    for (const QString& s : fijados.keys())
        EXPECT_TRUE(llevados.contains(s)) << "The landed script " << s.toStdString()
                                          << " is gone: files that recorded it would be taken for a newer version's.";
}
