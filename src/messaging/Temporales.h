#pragma once
// The mail files a run leaves in this user's private temporary folder: the run folders of voucher
// mails ("E-MAILS/ENVIOS/<date>/<time>"), report attachments exported for the sending window and
// the working folders of document uploads. Each is removed when the mail or window that used it is
// done; what a run that ended abruptly left behind goes at the next start, once it is a day old.
#include <QDateTime>
#include <QString>

namespace mensajeria {

// Removes a folder this program made under the private temporary folder, with its files. A path
// outside that folder is left alone.
void BorraCarpetaTemporal(const QString& carpeta);

// Removes this user's mail leftovers last changed before `ahora` less one day. Answers how many
// folders and files went.
int LimpiaTemporalesViejos(const QDateTime& ahora);

} // namespace mensajeria
