#pragma once
// The workstation object: the machine and user names that make up the workstation key, the
// temporary folder, fitting a window to the screen and opening a document with its program.
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace inhouse {

class EstacionTrabajo {
public:
    QString NombreEquipo() const; // the machine's host name
    QString UsuarioWindows() const; // the login name of the user running the program
    // The private temporary folder (created, owner-only), with its trailing "/".
    QString CarpetaTemporal() const;
    // Fits the window inside the available geometry of its screen; errors are passed over.
    void AjustaFormulario(QWidget* ventana) const;
    // Opens a file or an address (http, https, mailto, ftp, file) with the program the desktop
    // associates with it; never through a shell. The handle, operation, parameters, folder and
    // window mode of the classic call are accepted and not used. Answers false when the file does
    // not exist or nothing could open it.
    bool EjecutaArchivo(long ventana, const QString& operacion, const QString& archivo,
                        const QString& parametros = QString(), const QString& carpeta = QString(), int modo = 0) const;
    // The address EjecutaArchivo opens for a path or address (empty when it would open nothing).
    static QUrl DireccionDe(const QString& archivo);
    // Tests replace the desktop's opener.
    static void setAbridor(std::function<bool(const QUrl&)> abridor);
    // Tests play another workstation: the machine and user names given here replace the real ones
    // (an empty text puts the real one back).
    static void setNombresParaPruebas(const QString& equipo, const QString& usuario);
};

// The global instance, created on first use.
EstacionTrabajo& gEstacion();

} // namespace inhouse
