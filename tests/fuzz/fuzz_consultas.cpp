// The look-up definitions file: records read from any bytes and each condition checked. An
// accepted condition joins a look-up statement, which goes through the row-security rewrite (the
// word scanner with the protected tables) and then through the embedded engine's translator; the
// statement the engine would run must not name a protected table in any form the engine reads as
// a table (a bare or quoted name, or a literal where a table goes).
#include "FuzzInput.h"
#include "data/SqlTexto.h"
#include "lookups/ModGlobalConsultas.h"
#include "platform/ado/sqlite/Translator.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

using ModGlobal::DefinicionConsulta;

namespace {

const QStringList& protegidas() {
    static const QStringList p = {"MA_CUENTAS",       "V_TA_DEPOSITO",          "MV_ASIENTOS", "V_TA_FAMILIAS", "V_TA_CAJAS",
                                  "AC_CUENTASDIARIO", "AC_CUENTASDIARIO_CCOSTO"};
    return p;
}

// What the rewrite does for a user who is not an administrator, with confidentiality on.
QString reescribe(const QString& sql) {
    return data::sqltexto::ReemplazaPalabras(sql, [](const QString& w) {
        const QString u = w.trimmed().toUpper();
        return protegidas().contains(u) ? QStringLiteral("SS_") + u : w;
    });
}

QString visible(QString s) { return s.replace(QChar(0), QStringLiteral("\\0")); }

[[noreturn]] void falla(const QString& condicion, const QString& sqlite, const QString& nombre) {
    fprintf(stderr, "tabla protegida %s alcanzada\ncondicion: %s\nreescrita: %s\nsqlite: %s\n", qPrintable(nombre),
            qPrintable(visible(condicion)), qPrintable(visible(reescribe(condicion))), qPrintable(visible(sqlite)));
    std::abort();
}

// Scans the SQLite text the translator produced. A quoted text is read as a table name only where
// the engine would read it so: right after FROM, JOIN or a schema dot, after a comma of a FROM list,
// or opening a parenthesised join; a comma between a function's arguments or an IN list is a value.
void compruebaSqlite(const QString& condicion, const QString& s) {
    struct Nivel {
        bool enFrom = false;
    };
    QList<Nivel> niveles{Nivel{}};
    QString ultimo;
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto palabraDeFrom = [](const QString& w) { return w == QLatin1String("FROM") || w == QLatin1String("JOIN"); };
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            qsizetype j = i + 1;
            QString dentro;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        dentro += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                dentro += s[j++];
            }
            const bool enFrom = niveles.last().enFrom;
            const bool tabla = c != QLatin1Char('\'') || palabraDeFrom(ultimo) || ultimo == QLatin1String(".") ||
                               (enFrom && (ultimo == QLatin1String(",") || ultimo == QLatin1String("(")));
            if (tabla && protegidas().contains(dentro.toUpper())) falla(condicion, s, dentro);
            ultimo = QString(c);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n') && s[i] != QLatin1Char('\r')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const qsizetype f = s.indexOf(QLatin1String("*/"), i + 2);
            i = f < 0 ? n : f + 2;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#') ||
                   c == QLatin1Char('@')) {
            qsizetype j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('$') ||
                             s[j] == QLatin1Char('#') || s[j] == QLatin1Char('@')))
                ++j;
            const QString w = s.mid(i, j - i).toUpper();
            if (protegidas().contains(w)) falla(condicion, s, w);
            if (palabraDeFrom(w)) niveles.last().enFrom = true;
            else if (w == QLatin1String("WHERE") || w == QLatin1String("ON") || w == QLatin1String("USING") ||
                     w == QLatin1String("GROUP") || w == QLatin1String("ORDER") || w == QLatin1String("HAVING") ||
                     w == QLatin1String("LIMIT") || w == QLatin1String("SELECT") || w == QLatin1String("UNION") ||
                     w == QLatin1String("EXCEPT") || w == QLatin1String("INTERSECT") || w == QLatin1String("WINDOW"))
                niveles.last().enFrom = false;
            if (!(w == QLatin1String("N") && j < n && s[j] == QLatin1Char('\''))) ultimo = w;
            i = j;
        } else {
            if (c == QLatin1Char('(')) {
                // A parenthesis opening a FROM item may hold a join of tables; any other holds values.
                const bool abreFrom = niveles.last().enFrom && (palabraDeFrom(ultimo) || ultimo == QLatin1String(","));
                niveles.append(Nivel{abreFrom});
            } else if (c == QLatin1Char(')')) {
                if (niveles.size() > 1) niveles.removeLast();
            }
            if (!c.isSpace()) ultimo = QString(c);
            ++i;
        }
    }
}

void pruebaCondicion(const QString& c) {
    if (!data::sqltexto::MotivoCondicionInvalida(c).isEmpty()) return;
    const QString sql = reescribe(QStringLiteral("SELECT top 1000 Descripcion FROM V_TA_TECNICOS with(nolock) WHERE (") + c +
                                  QStringLiteral(")"));
    const auto programa = ado::sqlite::translate(sql, false);
    if (programa) compruebaSqlite(c, ado::sqlite::describe(*programa));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray archivo = fuzz::bytes(data, size);
    for (qsizetype i = 0; i < archivo.size(); i += ModGlobal::kLargoDefinicionConsulta) {
        const DefinicionConsulta d = DefinicionConsulta::DeRegistro(archivo.mid(i, ModGlobal::kLargoDefinicionConsulta));
        (void)DefinicionConsulta::Limpio(d.Tabla);
        (void)DefinicionConsulta::Limpio(d.Campos);
        (void)d.Registro();
        pruebaCondicion(DefinicionConsulta::Limpio(d.Condicion));
    }
    // The whole input as one condition too, so short inputs reach the checks.
    pruebaCondicion(fuzz::text(data, size));
    return 0;
}
