#include "base/Secretos.h"

#include <QList>
#include <QPair>

namespace base {

namespace {

bool letraDeNombre(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// How a key is used where it was found.
enum class Uso {
    Columna, // a column of an INSERT list
    Par, // "key = value" with an unquoted or double-quoted value
    ParSql, // "key = 'value'": an SQL comparison or assignment
    Mensaje, // "key: value"
};

// Whether the word is one of the password keys, alone or at the end of a longer key
// ("email_password", "UserPassword", "AGENDA_ESTADISTICAS_CLAVE"). "Clave" alone is also the key
// column of the settings tables, which is no secret: it names a password in a message ("Clave:
// ...") and in a key and value pair ("clave=..."), not in SQL ("CLAVE = 'LOTE1'", a column list).
bool esClave(const QString& palabra, Uso uso) {
    static const char* const kClaves[] = {"pwd", "password", "passwd", "contrasena", "clave"};
    QString p = palabra.toLower();
    p.replace(QChar(0x00F1), QLatin1Char('n'));
    for (const char* k : kClaves) {
        const QLatin1String clave(k);
        const bool sola = p == clave;
        if (sola && clave == QLatin1String("clave")) return uso == Uso::Par || uso == Uso::Mensaje;
        if (sola || p.endsWith(QLatin1Char('_') + QString(clave))) return true;
        // A longer key that ends in a word of its own ("UserPassword"), never a longer word that
        // only begins like one ("PasswordHash" is no password).
        if (clave != QLatin1String("pwd") && clave != QLatin1String("clave") && p.endsWith(clave)) return true;
    }
    return false;
}

// The end (exclusive) of a run quoted by s[i] (' " or {), with the closing character doubled for
// itself inside; an unclosed run takes the rest of the text.
qsizetype finCitado(const QString& s, qsizetype i) {
    const QChar cierre = s[i] == QLatin1Char('{') ? QLatin1Char('}') : s[i];
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s[j] == cierre) {
            if (j + 1 < s.size() && s[j + 1] == cierre) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

bool esComilla(QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('{'); }

// A masked value: quotes kept around the mask, braces dropped with the value.
QString valorOculto(const QString& s, qsizetype inicio, const QString& mascara) {
    const QChar c = s[inicio];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) return c + mascara + c;
    return mascara;
}

// Pass 1: "key = value" and "key: value".
QString ocultaPares(const QString& s, const QString& mascara) {
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        if (!letraDeNombre(s[i])) {
            out += s[i++];
            continue;
        }
        qsizetype fin = i;
        while (fin < n && letraDeNombre(s[fin])) ++fin;
        out += s.mid(i, fin - i);
        const QString palabra = s.mid(i, fin - i);
        i = fin;
        qsizetype j = i;
        while (j < n && (s[j] == QLatin1Char(' ') || s[j] == QLatin1Char('\t'))) ++j;
        if (j >= n || (s[j] != QLatin1Char('=') && s[j] != QLatin1Char(':'))) continue;
        const bool mensaje = s[j] == QLatin1Char(':');
        qsizetype v = j + 1;
        while (v < n && (s[v] == QLatin1Char(' ') || s[v] == QLatin1Char('\t'))) ++v;
        const bool literalSql = v < n && (s[v] == QLatin1Char('\'') || ((s[v] == QLatin1Char('N') || s[v] == QLatin1Char('n')) &&
                                                                        v + 1 < n && s[v + 1] == QLatin1Char('\'')));
        if (!esClave(palabra, mensaje ? Uso::Mensaje : literalSql ? Uso::ParSql : Uso::Par)) continue;
        j = v;
        out += s.mid(i, j - i);
        // A Unicode literal of SQL ("N'...'") keeps its prefix.
        if (j + 1 < n && (s[j] == QLatin1Char('N') || s[j] == QLatin1Char('n')) && s[j + 1] == QLatin1Char('\'')) {
            out += s[j];
            ++j;
        }
        qsizetype finValor;
        if (j < n && esComilla(s[j])) {
            finValor = finCitado(s, j);
            out += valorOculto(s, j, mascara);
        } else {
            finValor = j;
            while (finValor < n && s[finValor] != QLatin1Char(';') && s[finValor] != QLatin1Char('\r') &&
                   s[finValor] != QLatin1Char('\n'))
                ++finValor;
            // Trailing blanks before the separator stay.
            qsizetype finTexto = finValor;
            while (finTexto > j && s[finTexto - 1] == QLatin1Char(' ')) --finTexto;
            if (finTexto > j) out += mascara;
            out += s.mid(finTexto, finValor - finTexto);
        }
        i = finValor;
    }
    return out;
}

// The top-level items of a parenthesised list starting at s[i] == '(': their [start, end) ranges;
// answers the index after the closing parenthesis, or -1 when it does not close.
qsizetype itemsDeLista(const QString& s, qsizetype i, QList<QPair<qsizetype, qsizetype>>& items) {
    items.clear();
    int nivel = 0;
    qsizetype inicio = i + 1;
    qsizetype j = i + 1;
    while (j < s.size()) {
        const QChar c = s[j];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            if (c == QLatin1Char('[')) {
                const qsizetype f = s.indexOf(QLatin1Char(']'), j + 1);
                j = f < 0 ? s.size() : f + 1;
            } else {
                j = finCitado(s, j);
            }
            continue;
        }
        if (c == QLatin1Char('(')) ++nivel;
        else if (c == QLatin1Char(')')) {
            if (nivel == 0) {
                items.append({inicio, j});
                return j + 1;
            }
            --nivel;
        } else if (c == QLatin1Char(',') && nivel == 0) {
            items.append({inicio, j});
            inicio = j + 1;
        }
        ++j;
    }
    return -1;
}

QString nombreColumna(QString c) {
    c = c.trimmed();
    if (c.size() >= 2 && ((c.front() == QLatin1Char('[') && c.back() == QLatin1Char(']')) ||
                          (c.front() == QLatin1Char('"') && c.back() == QLatin1Char('"'))))
        c = c.mid(1, c.size() - 2).trimmed();
    const qsizetype punto = c.lastIndexOf(QLatin1Char('.'));
    return punto < 0 ? c : c.mid(punto + 1);
}

qsizetype saltaBlancos(const QString& s, qsizetype i) {
    while (i < s.size() && s[i].isSpace()) ++i;
    return i;
}

bool palabraEn(const QString& s, qsizetype i, const char* palabra) {
    const QLatin1String p(palabra);
    if (s.mid(i, p.size()).compare(p, Qt::CaseInsensitive) != 0) return false;
    if (i > 0 && letraDeNombre(s[i - 1])) return false;
    return i + p.size() >= s.size() || !letraDeNombre(s[i + p.size()]);
}

// Pass 2: the values an INSERT puts into a password column.
QString ocultaInserciones(const QString& s, const QString& mascara) {
    QString out = s;
    qsizetype desde = 0;
    while (true) {
        const qsizetype insert = out.indexOf(QLatin1String("INSERT"), desde, Qt::CaseInsensitive);
        if (insert < 0) break;
        desde = insert + 6;
        if (!palabraEn(out, insert, "INSERT")) continue;
        const qsizetype abre = out.indexOf(QLatin1Char('('), desde);
        if (abre < 0) break;
        QList<QPair<qsizetype, qsizetype>> columnas;
        const qsizetype trasColumnas = itemsDeLista(out, abre, columnas);
        if (trasColumnas < 0) break;
        QList<int> secretas;
        for (int k = 0; k < columnas.size(); ++k)
            if (esClave(nombreColumna(out.mid(columnas[k].first, columnas[k].second - columnas[k].first)), Uso::Columna))
                secretas << k;
        desde = trasColumnas;
        qsizetype j = saltaBlancos(out, trasColumnas);
        if (secretas.isEmpty() || !palabraEn(out, j, "VALUES")) continue;
        j = saltaBlancos(out, j + 6);
        // Every row of the list, replaced from its last value backwards so the ranges hold.
        while (j < out.size() && out[j] == QLatin1Char('(')) {
            QList<QPair<qsizetype, qsizetype>> valores;
            const qsizetype trasFila = itemsDeLista(out, j, valores);
            if (trasFila < 0) return out;
            qsizetype corrimiento = 0;
            for (int idx = int(secretas.size()) - 1; idx >= 0; --idx) {
                const int k = secretas[idx];
                if (k >= valores.size()) continue;
                const qsizetype a = saltaBlancos(out, valores[k].first);
                qsizetype b = valores[k].second;
                while (b > a && out[b - 1].isSpace()) --b;
                if (b <= a) continue;
                qsizetype v = a;
                QString nuevo;
                if ((out[v] == QLatin1Char('N') || out[v] == QLatin1Char('n')) && v + 1 < b &&
                    out[v + 1] == QLatin1Char('\'')) {
                    nuevo = out[v];
                    ++v;
                }
                nuevo += esComilla(out[v]) ? valorOculto(out, v, mascara) : mascara;
                out.replace(a, b - a, nuevo);
                corrimiento += nuevo.size() - (b - a);
            }
            j = saltaBlancos(out, trasFila + corrimiento);
            if (j < out.size() && out[j] == QLatin1Char(',')) j = saltaBlancos(out, j + 1);
            else break;
        }
        desde = j;
    }
    return out;
}

} // namespace

QString OcultaClaves(const QString& texto, const QString& mascara) {
    if (texto.isEmpty()) return texto;
    return ocultaPares(ocultaInserciones(texto, mascara), mascara);
}

} // namespace base
