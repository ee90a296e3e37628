/*
 * Turns the start-up parameter string into a filled ParametrosInicio, and cuts a server text into
 * its name and its port. LeeParametrosInicio works through the pairs once and applies its defaults
 * at the end. The two server functions cut at the same places, after the first "/" and then at the
 * first ":", so a change to one cut has to be made in both.
 */
#include "app/ParametrosInicio.h"
#include <QStringList>

namespace app {

ParametrosInicio LeeParametrosInicio(const QString& linea) {
    ParametrosInicio p;
    bool visto[8] = {};
    // claves and destinos run in parallel, and the test for index 6 below means "@Password";
    // reordering the keys has to change all three together.
    static const char* const claves[8] = {"@ParametroAdicional", "@Menu",     "@Server", "@DbName", "@Usuario",
                                          "@UsuarioLogeado",     "@Password", "@Caja"};
    QString* destinos[8] = {&p.ParametroAdicional, &p.Menu,     &p.Server, &p.DbName, &p.Usuario,
                            &p.UsuarioLogeado,     &p.Password, &p.Caja};
    const QStringList pares = linea.split(QLatin1Char(';'));
    for (const QString& par : pares) {
        QString clave, valor;
        const int igual = par.indexOf(QLatin1Char('='));
        if (igual >= 0) {
            clave = par.left(igual).trimmed();
            valor = par.mid(igual + 1).trimmed();
        } else {
            // "An optional =": the key, blanks, then the value.
            const QString t = par.trimmed();
            const int blanco = t.indexOf(QLatin1Char(' '));
            clave = blanco < 0 ? t : t.left(blanco);
            // For "@Caja 3" the key is "@Caja" and the value "3"; a key alone gives an empty
            // value.
            valor = blanco < 0 ? QString() : t.mid(blanco + 1).trimmed();
        }
        if (clave.isEmpty()) continue;
        for (int i = 0; i < 8; ++i) {
            // A repeated key is skipped at its own entry and matches no other, so the first pair
            // stands even when its value was empty.
            if (visto[i] || clave.compare(QLatin1String(claves[i]), Qt::CaseInsensitive) != 0) continue;
            visto[i] = true;
            *destinos[i] = valor;
            if (i == 6) p.HayPassword = true;
            break;
        }
    }
    // Runs after the loop because "@Usuario" may come later in the string than "@UsuarioLogeado".
    if (p.UsuarioLogeado.trimmed().isEmpty()) p.UsuarioLogeado = p.Usuario;
    if (p.Caja.trimmed().isEmpty()) p.Caja = QStringLiteral("1");
    return p;
}

QString NombreServidor(const QString& servidor) {
    QString s = servidor;
    const int barra = s.indexOf(QLatin1Char('/'));
    if (barra >= 0) s = s.mid(barra + 1);
    const int dosPuntos = s.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) s = s.left(dosPuntos);
    return s;
}

QString PuertoServidor(const QString& servidor) {
    QString s = servidor;
    const int barra = s.indexOf(QLatin1Char('/'));
    if (barra >= 0) s = s.mid(barra + 1);
    const int dosPuntos = s.indexOf(QLatin1Char(':'));
    if (dosPuntos < 0) return QString();
    bool ok = false;
    const int puerto = s.mid(dosPuntos + 1).trimmed().toInt(&ok);
    // "SRV/PC1:1500" gives "1500"; "0", "70000" or text after the digits gives an empty string.
    return ok && puerto > 0 && puerto <= 65535 ? QString::number(puerto) : QString();
}

} // namespace app
