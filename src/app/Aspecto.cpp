/*
 * Dresses the program's windows: icon and toolbar style for one window, the texts of the main
 * window's status bar, and a style sheet picked by a number from an INI file. All of it reads the
 * shared session and database objects, and two functions also write to the session: filling the
 * bar settles the cash box in use, and applying the skin stores its number. The skin's path runs
 * from the INI text to a number, from the number to a name, and from the name to a sheet file or a
 * built-in sheet.
 */
#include "app/Aspecto.h"
#include "base/Cede.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/inhouse/ArchivoIni.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QWidget>

namespace app {

// Makes one label per key. The keys are in capitals because Panel() upper-cases what it is asked
// for, and their order must match Proporciones() and the list in aplicaAnchos.
BarraEstado::BarraEstado(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("sbStatusBar"));
    setSizeGripEnabled(true);
    const QStringList claves = {QStringLiteral("VERSION"), QStringLiteral("SERVER"), QStringLiteral("BASEDEDATOS"),
                                QStringLiteral("USUARIO"), QStringLiteral("CAJA"),   QStringLiteral("MENSAJE")};
    for (const QString& c : claves) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Panel") + c);
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        // Stretch 0 leaves the sizing to the minimum widths that aplicaAnchos sets later.
        addPermanentWidget(l, 0);
        m_paneles.insert(c, l);
    }
}

void BarraEstado::aplicaAnchos(int anchoTotal) {
    const QStringList claves = {QStringLiteral("VERSION"), QStringLiteral("SERVER"), QStringLiteral("BASEDEDATOS"),
                                QStringLiteral("USUARIO"), QStringLiteral("CAJA"),   QStringLiteral("MENSAJE")};
    const QList<int> p = Proporciones();
    for (int i = 0; i < claves.size(); ++i) {
        QLabel* l = m_paneles.value(claves.at(i));
        // Whole-number percentages: a bar 1000 wide gives 50, 150, 150, 150, 100 and 100, which is
        // 70 % of it. These are minimums, so a longer text can still widen its panel.
        if (l) l->setMinimumWidth(anchoTotal * p.at(i) / 100);
    }
}

QString TextoVersion() {
    QString v = QCoreApplication::applicationVersion();
    if (v.isEmpty()) v = QStringLiteral("1.0.0");
    QStringList partes = v.split(QLatin1Char('.'));
    while (partes.size() < 3) partes << QStringLiteral("0");
    return QStringLiteral("V.") + partes.at(0) + QLatin1Char('.') + partes.at(1) + QLatin1Char('.') + partes.at(2);
}

void AspectoFormulario(QWidget* ventana) {
    if (!ventana) return;
    // Qt answers with the icon of a parent or of the application when the window has none, so the
    // file is looked for only when none of them has one.
    if (ventana->windowIcon().isNull()) {
        const QIcon icono(base::findFileNoCase(base::programDir(), QStringLiteral("quorvel.ico")));
        if (!icono.isNull()) ventana->setWindowIcon(icono);
    }
    inhouse::gEstacion().AjustaFormulario(ventana);
    if (auto* barra = ventana->findChild<QWidget*>(QStringLiteral("TbarAcciones")))
        barra->setProperty("StyleBar", data::sesion().gEstiloBarras);
    // Painted in its new look; the operator's keys and clicks wait for the action that opened it.
    base::CedeAlSistema();
}

void ArmaBarraEstado(BarraEstado* barra, const QString& mensaje) {
    if (!barra) return;
    auto& s = data::sesion();
    data::DB_Dll& db = data::gBaseDatos();
    const int ancho = barra->width();
    if (QLabel* m = barra->Panel(QStringLiteral("MENSAJE"))) m->setText(mensaje);
    QLabel* srv = barra->Panel(QStringLiteral("SERVER"));
    // The server's text doubles as the "already filled" mark. It always begins with "Srv: " once
    // set, so it is not empty even when the server's name is, and later calls stop here before any
    // query.
    if (!srv || !srv->text().isEmpty()) return;
    barra->aplicaAnchos(ancho);
    srv->setText(QStringLiteral("Srv: ") + db.gServidor);
    const QString usuario = s.gUsuarioSistema.isEmpty() ? db.gUsuario : s.gUsuarioSistema;
    // From here on the panels are used without a null test, which relies on the constructor having
    // made all six keys.
    barra->Panel(QStringLiteral("USUARIO"))->setText(QStringLiteral("Uid: ") + usuario);
    QLabel* base = barra->Panel(QStringLiteral("BASEDEDATOS"));
    base->setText(QStringLiteral("Db: ") + db.gDBName);
    base->setToolTip(base->text());

    // The default is written to the session, so the rest of the program sees cash box "1" too and
    // not only this bar.
    if (s.gCaja.trimmed().isEmpty()) s.gCaja = QStringLiteral("1");
    auto& util = inhouse::gUtil();
    // Reads the description of the cash box in use, with its code brought to four characters as in
    // the insert below. Without a connection it answers an empty text, and the panel then shows
    // the number alone.
    auto descripcion = [&](const QString& tabla) {
        if (!db.Conectada()) return QString();
        return base::ToText(db.DatosTabla(tabla, util.CodigoFijo(s.gCaja.trimmed(), 4), QStringLiteral("Descripcion"),
                                          QStringLiteral("IdCajas"), 8, QString(), true, true))
            .trimmed();
    };
    QString desc = descripcion(QStringLiteral("@Admin_V_TA_Cajas"));
    if (desc.isEmpty()) {
        // Only a cash-box number of at most four digits becomes a row; any other text handed over on
        // the command line is not a cash box and leaves no trace in the table.
        bool esNumero = false;
        const int numero = s.gCaja.trimmed().toInt(&esNumero);
        if (esNumero && numero > 0 && numero <= 9999 && db.Conectada()) {
            // Going through the number drops leading zeros from the caption: "0007" gives "CAJA
            // 7", while the key is again the four-character code.
            const QString caja = QString::number(numero);
            db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES(?, ?)"),
                                  {util.CodigoFijo(caja, 4), QStringLiteral("CAJA ") + caja});
        }
        // Read again after the insert, so the panel shows what the table holds: for a new cash box
        // "1" that is "1 CAJA 1".
        desc = descripcion(QStringLiteral("V_TA_Cajas"));
    }
    QLabel* caja = barra->Panel(QStringLiteral("CAJA"));
    caja->setText(s.gCaja + QLatin1Char(' ') + desc);
    barra->Panel(QStringLiteral("VERSION"))->setText(TextoVersion());
    srv->setToolTip(srv->text());
    barra->Panel(QStringLiteral("USUARIO"))->setToolTip(barra->Panel(QStringLiteral("USUARIO"))->text());
    caja->setToolTip(caja->text());
}

QString NombreSkin(int estilo) {
    switch (estilo) {
    case 1: return QStringLiteral("Vista");
    case 2: return QStringLiteral("WinXP.Luna");
    case 3: return QStringLiteral("WinXP.Royale");
    case 4: return QStringLiteral("iTunes");
    default: return QStringLiteral("Office2007");
    }
}

QString HojaEstiloSkin(int estilo) {
    const QString archivo =
        base::findFileNoCase(base::programDir() + QStringLiteral("/Styles"), NombreSkin(estilo) + QStringLiteral(".qss"));
    QFile f(archivo);
    // A file that opens replaces the built-in sheet whole; nothing is merged, so even an empty
    // file wins and leaves the window unstyled.
    if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll());
    // Built-in sheets: a window colour, a panel colour and the tab and status bar accents.
    struct Colores {
        const char* fondo;
        const char* panel;
        const char* acento;
        const char* texto;
    };
    Colores c;
    switch (estilo) {
    case 1: c = {"#eef3f8", "#ffffff", "#3c7fb1", "#1e1e1e"}; break;
    case 2: c = {"#ece9d8", "#ffffff", "#0a246a", "#000000"}; break;
    case 3: c = {"#ebe9ed", "#ffffff", "#335ea8", "#000000"}; break;
    case 4: c = {"#e3e3e3", "#f7f7f7", "#6d6d6d", "#202020"}; break;
    default: c = {"#dfe8f6", "#ffffff", "#15428b", "#15428b"}; break;
    }
    // The markers stand for the window colour (%1), the panel colour (%2), the accent (%3) and the
    // text (%4), and the arguments below must keep that order.
    return QStringLiteral("QMainWindow, QDialog { background: %1; }\n"
                          "QTabWidget::pane { border: 1px solid %3; background: %2; }\n"
                          "QTabBar::tab { background: %1; border: 1px solid %3; padding: 4px 10px; color: %4; }\n"
                          "QTabBar::tab:selected { background: %2; font-weight: bold; }\n"
                          "QStatusBar { background: %1; color: %4; }\n"
                          "QStatusBar QLabel { color: %4; }\n"
                          "QGroupBox { border: 1px solid %3; margin-top: 10px; }\n"
                          "QGroupBox::title { subcontrol-origin: margin; left: 6px; color: %3; }\n")
        .arg(QLatin1String(c.fondo), QLatin1String(c.panel), QLatin1String(c.acento), QLatin1String(c.texto));
}

void AplicaSkin(QWidget* ventana) {
    auto& s = data::sesion();
    // User "ana" on database "ventas" reads section "ANA_VENTASStyles", so each pair keeps its own
    // skin.
    const QString seccion = inhouse::gEstacion().UsuarioWindows().toUpper() + QLatin1Char('_') +
                            data::gBaseDatos().gDBName.toUpper() + QStringLiteral("Styles");
    const QString valor =
        inhouse::gIni().LeeIni(QStringLiteral("kv000lm.ini"), seccion, QStringLiteral("Styles"), QString::number(kSkinPorDefecto));
    const double n = base::RoundHalfEven(base::Val(valor), 0);
    // The session holds 16 bits, so a number outside that range, such as 40000, becomes 0 and ends
    // as the Office2007 skin. The session is set even when there is no window to style.
    s.gEstilo = (n >= -32768 && n <= 32767) ? qint16(n) : qint16(0);
    if (!ventana) return;
    // Setting a sheet restyles every control of the window; the same sheet again changes nothing.
    const QString hoja = HojaEstiloSkin(s.gEstilo);
    if (ventana->styleSheet() != hoja) ventana->setStyleSheet(hoja);
    ventana->setProperty("skin", NombreSkin(s.gEstilo));
}

} // namespace app
