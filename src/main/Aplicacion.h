#pragma once
// The program's application object. Every handler deals with its own errors; one that still lets
// an error out of an event (a fault of ours) is told to the operator and written to the error log
// here, and the program goes on, instead of the run time ending the program and losing the
// operator's work. main() runs on it; the whole program's tests run on it too.
#include "base/Dialogs.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModGlobalErrores.h"

#include <QApplication>
#include <exception>

namespace agenda_main {

class Aplicacion : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receptor, QEvent* evento) override {
        try {
            return QApplication::notify(receptor, evento);
        } catch (const base::VbError& e) {
            avisa(base::VbError(e.Number(), data::OcultaClaves(e.Description()), e.Source()));
        } catch (const std::exception& e) {
            avisa(base::VbError(440, data::OcultaClaves(QString::fromUtf8(e.what()))));
        } catch (...) {
            avisa(base::VbError(440, QStringLiteral("Error desconocido")));
        }
        return false;
    }

private:
    void avisa(const base::VbError& e) {
        // An error inside the message itself is not told again.
        static bool avisando = false;
        if (avisando) return;
        avisando = true;
        try {
            ModGlobal::AvisoError(e, base::vb::OKOnly | base::vb::Critical, QStringLiteral("agenda"));
        } catch (...) {
        }
        avisando = false;
    }
};

} // namespace agenda_main
