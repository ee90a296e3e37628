#include "ui/FechaServidor.h"

#include "base/Clock.h"
#include "data/DB_Dll.h"

namespace ui {

QDateTime AhoraServidor() {
    data::DB_Dll& db = data::gBaseDatos();
    if (db.gCnn && db.gCnn->State() == ado::adStateOpen) {
        try {
            std::shared_ptr<ado::Recordset> rs = db.gCnn->Execute(QStringLiteral("select  getDate() as fecha"));
            if (rs && rs->State() == ado::adStateOpen && !rs->Eof()) {
                const QVariant v = rs->Fields().Item(0).Value();
                if (v.canConvert<QDateTime>() && v.toDateTime().isValid()) return v.toDateTime();
            }
        } catch (const std::exception&) {
            // The server's clock could not be read: the program's own server clock answers.
        }
    }
    return base::Clock::serverNow();
}

} // namespace ui
