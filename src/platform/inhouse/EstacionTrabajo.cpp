/*
 * Identifies the machine and user, fits windows to their screen and hands files or addresses to
 * the desktop. Replacement names and a replacement opener live in function-local statics, so
 * setting one affects the whole process until it is cleared. EjecutaArchivo turns its text into a
 * URL through DireccionDe and opens nothing when that comes back empty. Standard exceptions raised
 * while fitting or opening are logged and do not reach the caller.
 */
#include "platform/inhouse/EstacionTrabajo.h"
#include "base/Unica.h"
#include "platform/inhouse/Registro.h"

#include "base/Paths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QWidget>
#include <pwd.h>
#include <unistd.h>

namespace inhouse {

namespace {
std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> o;
    return o;
}
QString& equipoDePrueba() {
    static QString e;
    return e;
}
QString& usuarioDePrueba() {
    static QString u;
    return u;
}
} // namespace

void EstacionTrabajo::setNombresParaPruebas(const QString& equipo, const QString& usuario) {
    equipoDePrueba() = equipo;
    usuarioDePrueba() = usuario;
}

EstacionTrabajo& gEstacion() { return base::Unica<EstacionTrabajo>::Obtener(); }

QString EstacionTrabajo::NombreEquipo() const {
    if (!equipoDePrueba().isEmpty()) return equipoDePrueba();
    QString name = QSysInfo::machineHostName();
    if (name.isEmpty()) name = qEnvironmentVariable("HOSTNAME");
    return name;
}

QString EstacionTrabajo::UsuarioWindows() const {
    if (!usuarioDePrueba().isEmpty()) return usuarioDePrueba();
    // The account entry of the real user id comes before the environment variables, which may be
    // unset or changed by whoever started the program.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    for (const char* var : {"USER", "LOGNAME", "USERNAME"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty()) return v;
    }
    return QString();
}

QString EstacionTrabajo::CarpetaTemporal() const {
    QString dir = base::tempDir();
    // Adds the slash only when it is missing, so a caller can append a file name directly.
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

void EstacionTrabajo::AjustaFormulario(QWidget* ventana) const {
    if (!ventana) return;
    try {
        QScreen* screen = ventana->screen();
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect avail = screen->availableGeometry();
        if (avail.isEmpty()) return;
        QRect frame = ventana->frameGeometry();
        // resize() takes the size without the frame, so the frame's share is subtracted from the
        // room: with 760 pixels available and 40 of frame, the height is limited to 720.
        const QSize extra = frame.size() - ventana->size(); // title bar and borders
        QSize size = ventana->size();
        size.setWidth(std::min(size.width(), avail.width() - extra.width()));
        size.setHeight(std::min(size.height(), avail.height() - extra.height()));
        // The window's own limits are applied after the screen's, so a window whose minimum
        // exceeds the screen stays larger than it.
        size = size.expandedTo(ventana->minimumSize()).boundedTo(ventana->maximumSize());
        if (size != ventana->size()) ventana->resize(size);
        frame = ventana->frameGeometry();
        QPoint pos = frame.topLeft();
        // QRect::right() is left + width - 1, hence the + 1: with right edge 1919 and a frame 800
        // wide, x becomes 1120 and the frame ends exactly at 1919.
        if (frame.right() > avail.right()) pos.setX(avail.right() - frame.width() + 1);
        if (frame.bottom() > avail.bottom()) pos.setY(avail.bottom() - frame.height() + 1);
        // The left and top edges are corrected last, so a window too big for the screen overflows
        // to the right and below and keeps its title bar in view.
        pos.setX(std::max(pos.x(), avail.left()));
        pos.setY(std::max(pos.y(), avail.top()));
        if (pos != frame.topLeft()) ventana->move(pos);
    } catch (const std::exception& e) {
        qCWarning(lcInhouse) << "no se pudo ajustar la ventana a la pantalla:" << e.what();
        // Fitting is a courtesy: whatever fails is passed over.
    }
}

QUrl EstacionTrabajo::DireccionDe(const QString& archivo) {
    const QString a = archivo.trimmed();
    if (a.isEmpty()) return QUrl();
    static const char* const schemes[] = {"http://", "https://", "mailto:", "ftp://", "file://"};
    for (const char* s : schemes)
        if (a.startsWith(QLatin1String(s), Qt::CaseInsensitive)) {
            const QUrl url(a, QUrl::TolerantMode);
            return url.isValid() ? url : QUrl();
        }
    if (a.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("https://") + a, QUrl::TolerantMode);
    // Anything else counts as a path: it must exist, and a relative one is resolved against the
    // current directory.
    QString path = a;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    if (!info.exists()) return QUrl();
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

void EstacionTrabajo::setAbridor(std::function<bool(const QUrl&)> abridor) { opener() = std::move(abridor); }

bool EstacionTrabajo::EjecutaArchivo(long, const QString&, const QString& archivo, const QString&, const QString&,
                                     int) const {
    try {
        const QUrl url = DireccionDe(archivo);
        if (!url.isValid() || url.isEmpty()) return false;
        if (opener()) return opener()(url);
        return QDesktopServices::openUrl(url);
    } catch (const std::exception& e) {
        qCWarning(lcInhouse) << "no se pudo abrir el archivo con el programa del escritorio:" << e.what();
        return false;
    }
}

} // namespace inhouse
