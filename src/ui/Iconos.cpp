#include "ui/Iconos.h"
#include "ui/Dll_Display.h"
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QProxyStyle>
#include <QThread>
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

// Pictures are made and kept on the user-interface thread only; another thread makes its own.
bool enHiloDeLaAplicacion() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The kept pictures go with the application that made them (not at the static destructors, when
// the icon engines' plugins may already be gone).
void vaciaAlCerrarLaAplicacion() {
    static QPointer<QCoreApplication> registrada;
    if (registrada == QCoreApplication::instance()) return;
    registrada = QCoreApplication::instance();
    qAddPostRoutine(&VaciaIconos);
}

// The named icons, made under one icon theme: another theme answers other pictures.
struct IconosNombrados {
    QString tema;
    QHash<QString, QIcon> iconos;
    QHash<QString, bool> propios;

    void alDia() {
        const QString actual = QIcon::themeName();
        if (actual == tema) return;
        iconos.clear();
        tema = actual;
    }
};

IconosNombrados& nombrados() {
    static auto* n = new IconosNombrados; // never destroyed: emptied with the application
    return *n;
}

bool existePropio(const QString& nombre) {
    registraIconos();
    return QFile::exists(rutaPropia(nombre));
}

QIcon haceIcono(const QString& nombre) {
    const QIcon respaldo = HayIconoPropio(nombre) ? QIcon(rutaPropia(nombre)) : QIcon();
    return QIcon::fromTheme(nombre, respaldo);
}

// The application's style with its standard pictures kept. A picture asked with an option is the
// option's (its direction, its state), so only those asked without one are kept, besides the tool
// bars' extension picture; they follow the layout direction and the icon theme, part of the key.
class EstiloIconos : public QProxyStyle {
public:
    explicit EstiloIconos(QStyle* base) : QProxyStyle(base) {
        // The base style's object name stays the application style's (the widgets' style sheets and
        // whoever looks at it see the same style).
        if (base) setObjectName(base->objectName());
        s_instalado = this;
    }
    ~EstiloIconos() override {
        if (s_instalado == this) s_instalado = nullptr;
    }

    QIcon standardIcon(StandardPixmap sp, const QStyleOption* opcion = nullptr,
                       const QWidget* widget = nullptr) const override {
        // Every tool bar asks for its extension button's picture with an option of its own, which
        // decides only the picture's direction: those are kept by that direction.
        const bool extension = sp == SP_ToolBarHorizontalExtensionButton || sp == SP_ToolBarVerticalExtensionButton;
        if ((opcion && !extension) || !enHiloDeLaAplicacion()) return QProxyStyle::standardIcon(sp, opcion, widget);
        const QString tema = QIcon::themeName();
        if (tema != m_tema) {
            m_iconos.clear();
            m_tema = tema;
        }
        const bool derecha = opcion ? opcion->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
        const quint64 clave = (quint64(uint(sp)) << 1) | (derecha ? 1u : 0u);
        const auto it = m_iconos.constFind(clave);
        if (it != m_iconos.cend()) return *it;
        const QIcon icono = QProxyStyle::standardIcon(sp, opcion, widget);
        m_iconos.insert(clave, icono);
        vaciaAlCerrarLaAplicacion();
        return icono;
    }

    void vacia() { m_iconos.clear(); }

    static QPointer<EstiloIconos> s_instalado;

private:
    mutable QString m_tema;
    mutable QHash<quint64, QIcon> m_iconos;
};

QPointer<EstiloIconos> EstiloIconos::s_instalado;

} // namespace

bool HayIconoPropio(const QString& nombre) {
    if (!enHiloDeLaAplicacion()) return existePropio(nombre);
    QHash<QString, bool>& propios = nombrados().propios;
    const auto it = propios.constFind(nombre);
    if (it != propios.cend()) return *it;
    const bool hay = existePropio(nombre);
    propios.insert(nombre, hay);
    vaciaAlCerrarLaAplicacion();
    return hay;
}

QIcon Icono(const QString& nombre) {
    registraIconos();
    if (!enHiloDeLaAplicacion()) return haceIcono(nombre);
    IconosNombrados& n = nombrados();
    n.alDia();
    const auto it = n.iconos.constFind(nombre);
    if (it != n.iconos.cend()) return *it;
    const QIcon icono = haceIcono(nombre);
    n.iconos.insert(nombre, icono);
    vaciaAlCerrarLaAplicacion();
    return icono;
}

QIcon IconoPrograma() {
    registraIconos();
    return QIcon(rutaPropia(QStringLiteral("agenda")));
}

void InstalaEstiloIconos() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QStyle* actual = QApplication::style();
    if (!actual || dynamic_cast<EstiloIconos*>(actual)) return;
    QApplication::setStyle(new EstiloIconos(actual));
}

void VaciaIconos() {
    IconosNombrados& n = nombrados();
    n.iconos.clear();
    n.propios.clear();
    if (EstiloIconos::s_instalado) EstiloIconos::s_instalado->vacia();
    VaciaFramesCartel();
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
