#include "ui/Iconos.h"
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Resources of a static library are registered by hand, once.
static void registraIconos() {
    static const bool hecho = [] {
        Q_INIT_RESOURCE(iconos);
        return true;
    }();
    (void)hecho;
}

namespace ui {

namespace {
QString rutaPropia(const QString& nombre) { return QStringLiteral(":/iconos/") + nombre + QStringLiteral(".svg"); }
} // namespace

bool HayIconoPropio(const QString& nombre) {
    registraIconos();
    return QFile::exists(rutaPropia(nombre));
}

QIcon Icono(const QString& nombre) {
    registraIconos();
    const QString propio = rutaPropia(nombre);
    const QIcon respaldo = QFile::exists(propio) ? QIcon(propio) : QIcon();
    return QIcon::fromTheme(nombre, respaldo);
}

QIcon IconoPrograma() {
    registraIconos();
    return QIcon(rutaPropia(QStringLiteral("agenda")));
}

bool CargaTraduccionesQt() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    const QLocale es(QLocale::Spanish, QLocale::Argentina);
    const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool alguna = false;
    // qtbase holds the widgets' own texts; qt_es adds the other modules' where installed.
    for (const QString& nombre : {QStringLiteral("qtbase"), QStringLiteral("qtserialport")}) {
        auto* t = new QTranslator(app);
        if (t->load(es, nombre, QStringLiteral("_"), carpeta)) {
            QCoreApplication::installTranslator(t);
            alguna = true;
        } else {
            delete t;
        }
    }
    return alguna;
}

} // namespace ui
