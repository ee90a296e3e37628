#include "app/ModBases.h"
#include "base/ArchivoSeguro.h"
#include "app/ConexionEspera.h"
#include "app/Registro.h"
#include "base/Paths.h"
#include "platform/ado/Ado.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/net/AlmacenSecretos.h"
#include "ui/Iconos.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

QString RutaBases() { return base::dataFile(QStringLiteral("BASES.TXT")); }

namespace {

// The keyring entry of a registered connection's password.
QString secretoDe(const QString& nombre) { return QStringLiteral("BASES/") + nombre.trimmed(); }

QString lineaDe(const BaseRegistrada& b) {
    return b.Nombre + QLatin1Char(',') + b.Base + QLatin1Char(',') + b.Usuario + QLatin1Char(',') + QLatin1Char(',') +
           b.Servidor + QStringLiteral("\r\n");
}

} // namespace

QList<BaseRegistrada> LeeBases() {
    QList<BaseRegistrada> r;
    base::closePrivateFile(RutaBases());
    QFile f(RutaBases());
    if (!f.open(QIODevice::ReadOnly)) return r;
    QString texto = QString::fromUtf8(f.readAll());
    f.close();
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    bool conClaves = false;
    for (const QString& l : lineas) {
        if (l.trimmed().isEmpty()) continue;
        const QStringList c = l.split(QLatin1Char(','));
        BaseRegistrada b;
        b.Nombre = c.value(0).trimmed();
        b.Base = c.value(1).trimmed();
        b.Usuario = c.value(2).trimmed();
        const QString codificada = c.value(3).trimmed();
        if (!codificada.isEmpty()) {
            // Registered by an older version, with the password in the file: it moves to the keyring.
            b.Clave = inhouse::gUtil().DecodificaClave(codificada);
            conClaves = true;
        }
        b.Servidor = c.value(4).trimmed();
        r.append(b);
    }
    if (conClaves) {
        bool guardadas = true;
        for (const BaseRegistrada& b : r)
            if (!b.Clave.isEmpty() && !b.Nombre.isEmpty()) guardadas = net::GuardaSecreto(secretoDe(b.Nombre), b.Clave) && guardadas;
        if (guardadas) {
            QString limpio;
            for (const BaseRegistrada& b : r) limpio += lineaDe(b);
            // Written to the data folder, where it takes the place of a shipped file.
            const QString ruta = base::findFileNoCase(base::dataDir(), QStringLiteral("BASES.TXT"));
            if (!base::writePrivateFile(ruta, limpio.toUtf8()))
                qCWarning(lcApp) << "no se pudieron quitar las claves del archivo de conexiones registradas";
        }
    }
    return r;
}

std::optional<BaseRegistrada> DatosBase(const QString& nombre) {
    for (BaseRegistrada& b : LeeBases())
        if (b.Nombre.trimmed() == nombre.trimmed()) {
            if (b.Clave.isEmpty()) b.Clave = net::LeeSecreto(secretoDe(b.Nombre)).value_or(QString());
            return b;
        }
    return std::nullopt;
}

bool AgregarBaseRegistrada(const QString& nombre, const QString& base, const QString& login, const QString& clave,
                           const QString& servidor, bool oracle) {
    // A comma or a line break inside a field would split the record and spoil the file for every
    // program that reads it.
    for (const QString& campo : {nombre, base, login, servidor})
        if (campo.contains(QLatin1Char(',')) || campo.contains(QLatin1Char('\r')) || campo.contains(QLatin1Char('\n')))
            return false;
    // The password goes to the keyring store, never into the file.
    if (!clave.isEmpty() && !net::GuardaSecreto(secretoDe(nombre), clave)) return false;
    // Written to the data folder; a shipped file in the program folder is its starting content.
    const QString ruta = base::findFileNoCase(base::dataDir(), QStringLiteral("BASES.TXT"));
    LeeBases(); // a file of an older version gives up its passwords first
    QByteArray actual;
    {
        QFile f(RutaBases());
        if (f.open(QIODevice::ReadOnly)) actual = f.readAll();
    }
    const QStringList piezas = QString::fromUtf8(actual).split(QStringLiteral("\r\n"));
    const QString ultimo = piezas.isEmpty() ? QString() : piezas.last();
    QString linea = nombre.trimmed() + QLatin1Char(',') + base.trimmed() + QLatin1Char(',') + login.trimmed() +
                    QStringLiteral(",,") + (oracle ? QStringLiteral("#") : QString()) + servidor.trimmed() +
                    QStringLiteral("\r\n");
    if (!ultimo.trimmed().isEmpty()) linea.prepend(QLatin1Char('\r'));
    // The whole list is written again and put in place of the old one at once: a full disk leaves
    // the registered connections as they were, never a cut last line.
    return base::writePrivateFile(ruta, actual + linea.toUtf8());
}

bool ExisteBaseDeDatos(const QString& servidor, const QString& base, const QString& login, const QString& clave,
                       const QString& proveedor, const QString& puerto, QList<ado::Error>* errores) {
    auto cn = std::make_shared<ado::Connection>();
    cn->setConnectionTimeout(TiempoConexion());
    try {
        cn->Open(ado::Connection::BuildConnectionString(proveedor, servidor, base, login, clave,
                                                        puerto.trimmed() == QLatin1String("1433") ? QString() : puerto));
        cn->Close();
        return true;
    } catch (const base::VbError&) {
        if (errores) *errores = cn->Errors().all();
        return false;
    }
}

QString CreaAccesoDirecto(const QString& carpetaEscritorio) {
    QString carpeta = carpetaEscritorio;
    if (carpeta.isEmpty()) carpeta = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (carpeta.isEmpty() || !QDir().mkpath(carpeta)) return QString();
    const QString programa = QCoreApplication::applicationFilePath();
    const QString nombre = QFileInfo(programa).completeBaseName().trimmed();
    const QString ruta = QDir(carpeta).filePath(nombre + QStringLiteral(".desktop"));
    // Put in place of an earlier launcher only once written whole.
    auto comillas = [](QString s) {
        s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    };
    // The program's own picture, copied from its resources beside the data so the launcher shows it.
    ui::IconoPrograma(); // registers the resources
    const QString icono = base::dataDir() + QStringLiteral("/agenda.svg");
    if (!QFileInfo::exists(icono)) {
        QFile recurso(QStringLiteral(":/iconos/agenda.svg"));
        if (recurso.open(QIODevice::ReadOnly)) base::GrabaArchivo(icono, recurso.readAll());
    }
    QString texto = QStringLiteral("[Desktop Entry]\nType=Application\nName=Agenda\nComment=Agenda y servicios\n") +
                    QStringLiteral("Exec=") + comillas(programa) + QLatin1Char('\n') +
                    (QFileInfo::exists(icono) ? QStringLiteral("Icon=") + icono + QLatin1Char('\n') : QString()) +
                    QStringLiteral("Terminal=false\nCategories=Office;\n");
    const QByteArray bytes = texto.toUtf8();
    if (!base::GrabaArchivo(ruta, bytes)) return QString();
    QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::ExeOwner);
    return ruta;
}

} // namespace app
