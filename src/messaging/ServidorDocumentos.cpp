/*
 * Loads and stores the document server's settings, splitting them between the user's settings file
 * and the secret store, which holds only the password. Reading and writing use the same group and
 * key names, so a key changed in one function must change in the other. Text values are trimmed in
 * both directions.
 */
#include "messaging/ServidorDocumentos.h"

#include "platform/net/AlmacenSecretos.h"

#include <QSettings>

namespace mensajeria {

namespace {
const QString kGrupo = QStringLiteral("ServidorDocumentos");
const QString kSecreto = QStringLiteral("ServidorDocumentos/Password");

// Declares a local QSettings named a in the function that uses it, so both functions open the same
// per-user store.
#define AJUSTES                                                                                                             \
    QSettings a(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"), QStringLiteral("agenda"))
} // namespace

// Removes every trailing slash, because uploadAdjuntoWeb appends "/Clientes/" directly to the
// result.
QString ServidorDocumentos::baseWeb() const {
    QString b = DireccionWeb.trimmed();
    if (b.isEmpty()) b = QStringLiteral("https://") + Servidor.trimmed();
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    return b;
}

ServidorDocumentos LeeServidorDocumentos() {
    AJUSTES;
    a.beginGroup(kGrupo);
    ServidorDocumentos s;
    s.Servidor = a.value(QStringLiteral("Servidor")).toString().trimmed();
    s.Puerto = a.value(QStringLiteral("Puerto"), 21).toInt();
    // A port that is not a number reads as 0 and, like 70000, falls back to 21. Saving does not
    // check the range, so this is where it is enforced.
    if (s.Puerto < 1 || s.Puerto > 65535) s.Puerto = 21;
    s.Usuario = a.value(QStringLiteral("Usuario")).toString().trimmed();
    s.RequiereTls = a.value(QStringLiteral("RequiereTls"), false).toBool();
    s.ArchivoCA = a.value(QStringLiteral("ArchivoCA")).toString().trimmed();
    s.ServidorAlternativo = a.value(QStringLiteral("ServidorAlternativo")).toString().trimmed();
    s.DireccionWeb = a.value(QStringLiteral("DireccionWeb")).toString().trimmed();
    // A secret that cannot be read becomes an empty password, and configurado() does not look at
    // the password.
    s.Password = net::LeeSecreto(kSecreto).value_or(QString());
    return s;
}

bool GrabaServidorDocumentos(const ServidorDocumentos& s) {
    AJUSTES;
    a.beginGroup(kGrupo);
    a.setValue(QStringLiteral("Servidor"), s.Servidor.trimmed());
    a.setValue(QStringLiteral("Puerto"), s.Puerto);
    a.setValue(QStringLiteral("Usuario"), s.Usuario.trimmed());
    a.setValue(QStringLiteral("RequiereTls"), s.RequiereTls);
    a.setValue(QStringLiteral("ArchivoCA"), s.ArchivoCA.trimmed());
    a.setValue(QStringLiteral("ServidorAlternativo"), s.ServidorAlternativo.trimmed());
    a.setValue(QStringLiteral("DireccionWeb"), s.DireccionWeb.trimmed());
    a.remove(QStringLiteral("Password")); // never in the settings file
    a.endGroup();
    // sync() writes the pending values now, so that status() below reflects this save.
    a.sync();
    // The secret is stored only if the settings were written without error.
    return a.status() == QSettings::NoError && net::GuardaSecreto(kSecreto, s.Password);
}

} // namespace mensajeria
