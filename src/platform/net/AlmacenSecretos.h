#pragma once
// The secrets of this user on this machine (the passwords of FTP and mail accounts): kept in the
// desktop keyring through QtKeychain under the service "agenda"; where no keyring answers (a session
// without a desktop), in a file of the data folder readable only by the user. Never in a settings
// file in the clear, never logged.
//
// The environment variable AGENDA_SECRETOS=archivo uses the private file alone (tests, servers).
#include <QString>
#include <optional>

namespace net {

// Answers whether the secret was stored.
bool GuardaSecreto(const QString& clave, const QString& valor);
// The stored secret, or nothing when there is none.
std::optional<QString> LeeSecreto(const QString& clave);
void BorraSecreto(const QString& clave);

} // namespace net
