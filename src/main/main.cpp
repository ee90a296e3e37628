// The agenda program: the start parameter string comes from the command line, e.g.
//   agenda "@Server=sqlite;@DbName=DEMO;@Usuario=ADMIN;@Password=ADMIN"
#include "main/Aplicacion.h"
#include "main/Instalacion.h"
#include "app/Inicio.h"
#include "base/ArchivoSeguro.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Memoria.h"
#include "base/NumerosC.h"
#include "messaging/Temporales.h"
#include "ui/AjusteVentanas.h"
#include "ui/Iconos.h"
#include "ui/QtDialogs.h"
#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include "base/Reloj.h"
#include <QTabWidget>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>

int main(int argc, char** argv) {
    base::ConservaMemoriaLiberada();
    agenda_main::Aplicacion app(argc, argv);
    // The application object has just set the C library's locale from the desktop's: the
    // libraries that write numbers through it write them with a point again.
    base::NumerosDeBibliotecasEnC();
    QApplication::setApplicationName(QStringLiteral("agenda"));
    QApplication::setApplicationVersion(QStringLiteral(AGENDA_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ui::IconoPrograma());
    // Qt's own texts (context menus of the text boxes, file dialogs, standard buttons) in Spanish.
    ui::CargaTraduccionesQt();
    base::setDialogs(std::make_unique<ui::QtDialogs>());
    ui::InstalaAjusteVentanas();
    agenda_main::InstalaPrograma();
    // What mail runs that ended abruptly left in this user's temporary folder.
    mensajeria::LimpiaTemporalesViejos(base::Clock::workstationNow());
    // Temporary copies of files whose write a kill cut short (one may hold a secret).
    base::BorraTemporalesAlIniciar();
    app::setLineaComando(QApplication::arguments().mid(1).join(QLatin1Char(' ')));

    app::frmMain w;
    agenda_main::EnlazaVentanaPrincipal(w);
    // AGENDA_CAPTURA=file.png: saves a picture of the screen after AGENDA_CAPTURA_MS milliseconds
    // (3000 by default) and closes the window as the operator would (used by scripts/screenshot).
    // The time counts from the start, so a start-up still connecting or asking is pictured too; the
    // program then ends at once.
    const QString captura = qEnvironmentVariable("AGENDA_CAPTURA");
    if (!captura.isEmpty()) {
        bool ok = false;
        int espera = qEnvironmentVariableIntValue("AGENDA_CAPTURA_MS", &ok);
        if (!ok || espera <= 0) espera = 3000;
        // AGENDA_CAPTURA_PAGINA=n: the page of the tab control shown a second before the picture.
        bool hayPagina = false;
        const int pagina = qEnvironmentVariableIntValue("AGENDA_CAPTURA_PAGINA", &hayPagina);
        if (hayPagina)
            base::Reloj::UnaVez(std::max(0, espera - 1000), &w, [&w, pagina] {
                if (w.Pestanas() && pagina >= 0 && pagina < w.Pestanas()->count()) w.Pestanas()->setCurrentIndex(pagina);
            });
        base::Reloj::UnaVez(espera, &w, [&w, captura] {
            if (QScreen* s = QGuiApplication::primaryScreen()) s->grabWindow(0).save(captura, "PNG");
            if (w.isVisible()) w.close();
            else std::_Exit(0);
        });
    }
    try {
        w.Form_Load();
    } catch (const app::FinPrograma& fin) {
        QTextStream(stderr) << fin.motivo() << "\n";
        return fin.codigo();
    }
    // Without a window manager (a virtual display) the maximised state is not applied by anyone.
    if (QScreen* s = QGuiApplication::primaryScreen()) w.setGeometry(s->availableGeometry());
    w.showMaximized();
    return app.exec();
}
