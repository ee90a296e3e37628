#pragma once
// The document server of this installation: where uploaded documents go by FTP and the web address
// under which it publishes them. Nothing of it is built into the program: host, port, user and the
// security switches are settings of the installation (group "ServidorDocumentos" of the program's
// settings), the password is a secret of the user (keyring, net::LeeSecreto).
//
//   Servidor, Puerto (21), Usuario, RequiereTls (false: TLS when the server offers it),
//   ArchivoCA (certification authority of the server's certificate; empty: the system's store),
//   ServidorAlternativo (tried when Servidor cannot be reached; empty: none),
//   DireccionWeb (the web address of the published folder "/Clientes/"; default "https://" + host).
#include <QString>

namespace mensajeria {

struct ServidorDocumentos {
    QString Servidor;
    int Puerto = 21;
    QString Usuario;
    QString Password;
    bool RequiereTls = false;
    QString ArchivoCA;
    QString ServidorAlternativo;
    QString DireccionWeb;

    bool configurado() const { return !Servidor.trimmed().isEmpty() && !Usuario.trimmed().isEmpty(); }
    // The web base of public links, without a trailing "/".
    QString baseWeb() const;
};

ServidorDocumentos LeeServidorDocumentos();
// Stores the settings and puts the password in the secret store; answers whether all was kept.
bool GrabaServidorDocumentos(const ServidorDocumentos& s);

} // namespace mensajeria
