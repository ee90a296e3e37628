#include "data/SqlTexto.h"

namespace data::sqltexto {

bool esCaracterPalabra(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$');
}

namespace {

// Copies a quoted run starting at i (the opening character) into out; answers the index after it.
// A doubled closing character stands for itself; an unclosed run takes the rest of the text.
qsizetype copiaCitado(const QString& s, qsizetype i, QChar cierre, QString& out) {
    const qsizetype inicio = i++;
    while (i < s.size()) {
        if (s[i] == cierre) {
            if (i + 1 < s.size() && s[i + 1] == cierre) { i += 2; continue; }
            ++i;
            out += s.mid(inicio, i - inicio);
            return i;
        }
        ++i;
    }
    out += s.mid(inicio);
    return s.size();
}

} // namespace

QString ReemplazaPalabras(const QString& s, const std::function<QString(const QString&)>& reemplazo) {
    QString out;
    out.reserve(s.size() + 16);
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = copiaCitado(s, i, c, out);
        } else if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            qsizetype fin = s.indexOf(QLatin1Char('\n'), i);
            if (fin < 0) fin = s.size();
            out += s.mid(i, fin - i);
            i = fin;
        } else if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
            qsizetype fin = s.indexOf(QStringLiteral("*/"), i + 2);
            fin = fin < 0 ? s.size() : fin + 2;
            out += s.mid(i, fin - i);
            i = fin;
        } else if (c == QLatin1Char('[')) {
            qsizetype fin = s.indexOf(QLatin1Char(']'), i + 1);
            if (fin < 0) { out += s.mid(i); break; }
            const QString nombre = s.mid(i + 1, fin - i - 1);
            out += QLatin1Char('[') + reemplazo(nombre) + QLatin1Char(']');
            i = fin + 1;
        } else if (esCaracterPalabra(c)) {
            qsizetype fin = i;
            while (fin < s.size() && esCaracterPalabra(s[fin])) ++fin;
            out += reemplazo(s.mid(i, fin - i));
            i = fin;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

void RecorrePalabras(const QString& sql, const std::function<void(const QString&)>& visita) {
    ReemplazaPalabras(sql, [&](const QString& w) {
        visita(w);
        return w;
    });
}

} // namespace data::sqltexto

namespace data::sqltexto {

namespace {
const QString kMarcaAdmin = QStringLiteral("@ADMIN_");
bool esMarca(const QString& w) { return w.size() > kMarcaAdmin.size() && w.startsWith(kMarcaAdmin, Qt::CaseInsensitive); }
} // namespace

bool TieneMarcaAdmin(const QString& sql) {
    bool hay = false;
    RecorrePalabras(sql, [&](const QString& w) { hay = hay || esMarca(w); });
    return hay;
}

QString QuitaMarcasAdmin(const QString& sql) {
    return ReemplazaPalabras(sql, [](const QString& w) { return esMarca(w) ? w.mid(kMarcaAdmin.size()) : w; });
}

} // namespace data::sqltexto
