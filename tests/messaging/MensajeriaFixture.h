#pragma once
// The company database with gBaseDatos open as ADMIN, the timed confirmation recorded instead of
// shown, and the program-wide marks of the sending window back at their start values.
#include "messaging/Envio.h"
#include "support/BaseEmpresa.h"

#include <QStringList>

namespace mensajeriatest {

class MensajeriaFixture : public testsupport::BaseEmpresaFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The user's mail account on the local server (an own server, "Otro").
    void cuentaLocal(int puerto, const QString& archivoCA, const QString& clave = QStringLiteral("clave-correcta"));
    void cfg(const QString& clave, const QString& valor);
    // The log rows, oldest first, as "column=value" maps of the named columns.
    QList<QVariantMap> registro();

    QStringList avisos; // the timed confirmations: "title|message"
};

// Writes a file with the given bytes and answers its path.
QString escribeArchivo(const QString& carpeta, const QString& nombre, const QByteArray& datos);

} // namespace mensajeriatest
