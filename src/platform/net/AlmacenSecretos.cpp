#include "platform/net/AlmacenSecretos.h"

#include "base/Cede.h"
#include "base/Paths.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#if __has_include(<qt6keychain/keychain.h>)
#include <qt6keychain/keychain.h>
#define AGENDA_CON_LLAVERO 1
#endif

namespace net {

namespace {

const QString kServicio = QStringLiteral("agenda");

bool soloArchivo() {
    return qEnvironmentVariable("AGENDA_SECRETOS").compare(QLatin1String("archivo"), Qt::CaseInsensitive) == 0;
}

QString rutaArchivo() { return QDir(base::dataDir()).filePath(QStringLiteral("secretos.json")); }

QJsonObject leeArchivo() {
    QFile f(rutaArchivo());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

bool grabaArchivo(const QJsonObject& o) {
    return base::writePrivateFile(rutaArchivo(), QJsonDocument(o).toJson(QJsonDocument::Compact));
}

#ifdef AGENDA_CON_LLAVERO
// Runs a keychain job to its end (bounded): answers its error code.
QKeychain::Error corre(QKeychain::Job& job) {
    // The wait goes through the program's one gate (the job and what it owns run; the operator's
    // input and the program's timers wait) and ends on the job's answer or after 10 seconds.
    job.setAutoDelete(false);
    bool terminado = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&] { terminado = true; });
    const base::Compuerta::Admite trabajo(&job);
    const QDeadlineTimer limite(10000);
    job.start();
    while (!terminado && !limite.hasExpired()) base::Compuerta::Atiende(10, false);
    if (!terminado) return QKeychain::OtherError;
    return job.error();
}
#endif

} // namespace

bool GuardaSecreto(const QString& clave, const QString& valor) {
#ifdef AGENDA_CON_LLAVERO
    if (!soloArchivo()) {
        QKeychain::WritePasswordJob job(kServicio);
        job.setKey(clave);
        job.setTextData(valor);
        if (corre(job) == QKeychain::NoError) {
            // A copy left in the file by a session without keyring goes away.
            QJsonObject o = leeArchivo();
            if (o.contains(clave)) {
                o.remove(clave);
                grabaArchivo(o);
            }
            return true;
        }
    }
#endif
    QJsonObject o = leeArchivo();
    o.insert(clave, QString::fromLatin1(valor.toUtf8().toBase64()));
    return grabaArchivo(o);
}

std::optional<QString> LeeSecreto(const QString& clave) {
#ifdef AGENDA_CON_LLAVERO
    if (!soloArchivo()) {
        QKeychain::ReadPasswordJob job(kServicio);
        job.setKey(clave);
        if (corre(job) == QKeychain::NoError) return job.textData();
    }
#endif
    const QJsonObject o = leeArchivo();
    if (!o.contains(clave)) return std::nullopt;
    return QString::fromUtf8(QByteArray::fromBase64(o.value(clave).toString().toLatin1()));
}

void BorraSecreto(const QString& clave) {
#ifdef AGENDA_CON_LLAVERO
    if (!soloArchivo()) {
        QKeychain::DeletePasswordJob job(kServicio);
        job.setKey(clave);
        corre(job);
    }
#endif
    QJsonObject o = leeArchivo();
    if (o.contains(clave)) {
        o.remove(clave);
        grabaArchivo(o);
    }
}

} // namespace net
