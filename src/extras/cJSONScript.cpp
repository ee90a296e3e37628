/*
 * Turns a parsed script into text by recursion: ExecCommand evaluates a value and hands each
 * object key to comando, which evaluates fields through campo and so comes back to ExecCommand.
 * Output is gathered through agrega, which refuses more text once a limit is passed. The reason is
 * kept in m_excedido, and while it is set ExecCommand returns empty text, so the recursion unwinds
 * until the outermost call reports it through termina. Variables stay between evaluations,
 * including those set before a stop.
 */
#include "extras/cJSONScript.h"

#include "base/Dialogs.h"
#include "extras/cStringBuilder.h"

#include <QLocale>

namespace extras {

namespace {

// The locale is fixed, so the mark does not follow the machine's own settings.
QChar separadorDecimal() { return QLocale(QLocale::Spanish, QLocale::Argentina).decimalPoint().at(0); }

// The value in its plain text form; numbers with the workstation's decimal mark. Values with no
// plain text form (null, empty, objects and lists) give the empty text.
QString textoPlano(const JsonValue& v) {
    if (v.isText()) return v.toText();
    if (v.isNumber()) return v.toNumber().texto(separadorDecimal());
    if (v.isBool()) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return QString();
}

const JsonDict& vacio() {
    static const JsonDict d;
    return d;
}

// Lets commands read fields from any value: one that is not an object reads as an empty
// dictionary. The result refers into v or to the shared empty one, so v must outlive it.
const JsonDict& comoDict(const JsonValue& v) { return v.isDict() ? v.dict() : vacio(); }

} // namespace

JsonDict& cJSONScript::variables() {
    if (!m_variables) m_variables = std::make_unique<JsonDict>();
    return *m_variables;
}

void cJSONScript::excede(const QString& motivo) {
    // The first reason wins, so the message names the limit that actually stopped the script.
    if (m_excedido.isEmpty()) m_excedido = motivo;
}

bool cJSONScript::agrega(cStringBuilder& sb, const QString& texto) {
    if (!m_excedido.isEmpty()) return false;
    // Tested before appending, so the builder never passes the limit; a value of exactly 1048576
    // characters still fits.
    if (qint64(sb.Length()) + texto.size() > kLargoMaximo) {
        excede(QStringLiteral("un valor supera los %1 caracteres").arg(kLargoMaximo));
        return false;
    }
    sb.Append(texto);
    return true;
}

QString cJSONScript::termina(const QString& salida) {
    if (m_excedido.isEmpty()) return salida;
    // Copied and cleared before the message, so no stop reason is left behind once the evaluation
    // has ended.
    const QString motivo = m_excedido;
    m_excedido.clear();
    base::MsgBox(QStringLiteral("El script se detuvo: ") + motivo + QLatin1Char('.'),
                 base::vb::OKOnly | base::vb::Exclamation, QStringLiteral("Error en el script"));
    return QString();
}

QString cJSONScript::Eval(const QString& sJSON) {
    const JsonValue raiz = JSON::ParseJson(sJSON);
    const QString errores = JSON::ParserErrors();
    if (!errores.isEmpty() || raiz.isEmpty()) {
        base::MsgBox(errores, base::vb::OKOnly | base::vb::Exclamation, QStringLiteral("Parser Error"));
        return QString();
    }
    // A root that is not a list makes ExecCommand the outermost call, which resets the counters
    // and reports a stop itself.
    if (!raiz.isList()) return ExecCommand(raiz);
    m_pasos = 0;
    m_excedido.clear();
    // The calls below reach ExecCommand at depth 0. This flag keeps them from starting a new
    // evaluation, so the step count and any stop reason carry over from item to item.
    m_evaluando = true;
    cStringBuilder sb;
    const JsonList& items = raiz.list();
    const int cuantos = int(items.size());
    for (int i = 0; i < cuantos; ++i) {
        const JsonValue& item = items[i];
        bool sigue;
        // Nulls and texts are copied here without calling ExecCommand, so they use up no steps.
        if (item.isNull()) sigue = agrega(sb, QStringLiteral("null"));
        else if (item.isText()) sigue = agrega(sb, item.toText());
        else sigue = agrega(sb, ExecCommand(item));
        if (!sigue) break;
    }
    m_evaluando = false;
    return termina(sb.toString());
}

QString cJSONScript::ExecCommand(const JsonValue& valor) {
    const bool inicio = m_profundidad == 0 && !m_evaluando;
    if (inicio) {
        m_pasos = 0;
        m_excedido.clear();
    }
    if (!m_excedido.isEmpty()) return QString();
    // Depths 0 to 40 are evaluated. A deeper value writes this text into the output and the script
    // goes on, unlike the other limits, which stop it. This return and its neighbours come before
    // the depth is raised, so the count stays balanced.
    if (m_profundidad > kNivelMaximo) return QStringLiteral("ERROR: Nesting level exceeded.");
    if (++m_pasos > kPasosMaximos) {
        excede(QStringLiteral("pasó los %1 pasos").arg(kPasosMaximos));
        return QString();
    }
    ++m_profundidad;
    cStringBuilder sb;
    if (valor.isNull()) {
        agrega(sb, QStringLiteral("null"));
    } else if (valor.isText()) {
        agrega(sb, valor.toText());
    } else if (valor.isBool()) {
        agrega(sb, valor.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    } else if (valor.isNumber()) {
        // Evaluated numbers are written with a point, while textoPlano keeps the comma: 2.5 is
        // "2.5" here and "2,5" there.
        agrega(sb, valor.toNumber().texto(separadorDecimal()).replace(QLatin1Char(','), QLatin1Char('.')));
    } else if (valor.isList()) {
        for (const JsonValue& item : valor.list())
            if (!agrega(sb, ExecCommand(item))) break;
    } else if (valor.isDict()) {
        for (const auto& [clave, v] : valor.dict().Items())
            if (!agrega(sb, comando(clave, v))) break;
    }
    --m_profundidad;
    // Inner calls leave m_excedido set for their callers to see; only the call that began the
    // evaluation shows the message and clears it.
    if (!m_excedido.isEmpty()) return inicio ? termina(QString()) : QString();
    return sb.toString();
}

QString cJSONScript::campo(const JsonValue& valor, const QString& nombre) {
    return ExecCommand(comoDict(valor).Item(nombre));
}

// Fields read through campo are evaluated and may hold commands; those read through textoPlano are
// taken literally, so an object or list there counts as empty text. The caller checks the length
// of what is returned.
QString cJSONScript::comando(const QString& clave, const JsonValue& valor) {
    const QString k = clave.toLower();
    const JsonDict& d = comoDict(valor);
    if (k == QLatin1String("alert")) {
        const QString mensaje = campo(valor, QStringLiteral("message"));
        const QString titulo = campo(valor, QStringLiteral("title"));
        base::MsgBox(mensaje, base::vb::OKOnly | base::vb::Information, titulo);
        return QString();
    }
    if (k == QLatin1String("input")) {
        const QString prompt = campo(valor, QStringLiteral("prompt"));
        const QString titulo = campo(valor, QStringLiteral("title"));
        const QString defecto = campo(valor, QStringLiteral("default"));
        return base::InputBox(prompt, titulo, defecto).value_or(QString());
    }
    if (k == QLatin1String("switch")) {
        // The default is evaluated before the cases are compared, so commands inside it run even
        // when a case matches.
        const QString defecto = campo(valor, QStringLiteral("default"));
        const QString caso = campo(valor, QStringLiteral("case")).toLower();
        const JsonValue items = d.Item(QStringLiteral("items"));
        if (items.isList()) {
            for (const JsonValue& item : items.list()) {
                const JsonDict& it = comoDict(item);
                // Both sides are lowered, so an evaluated "true" matches a literal true, whose
                // plain text is "True". The first match wins, and only its "return" is evaluated.
                if (textoPlano(it.Item(QStringLiteral("case"))).toLower() == caso)
                    return ExecCommand(it.Item(QStringLiteral("return")));
            }
        }
        return defecto;
    }
    if (k == QLatin1String("set")) {
        const QString nombre = textoPlano(d.Item(QStringLiteral("name")));
        const QString v = campo(valor, QStringLiteral("value"));
        // A stop while evaluating the value leaves v empty; returning here keeps the variable's
        // earlier text.
        if (!m_excedido.isEmpty()) return QString();
        // Read only after the value is evaluated, because a nested "set" may have changed this
        // variable and the total.
        const JsonValue anterior = variables().Item(nombre);
        // Replacing a text frees its old size first: with a total of 10, a variable going from 4
        // to 7 characters gives 13.
        const qint64 total = m_totalVariables - (anterior.isText() ? anterior.toText().size() : 0) + v.size();
        if (total > kTotalMaximo) {
            excede(QStringLiteral("las variables superan en total los %1 caracteres").arg(kTotalMaximo));
            return QString();
        }
        variables().Set(nombre, JsonValue{v});
        m_totalVariables = total;
        return QString();
    }
    if (k == QLatin1String("get")) {
        const QString nombre = textoPlano(d.Item(QStringLiteral("name")));
        const JsonValue guardado = variables().Item(nombre);
        const QString texto = guardado.isText() ? guardado.toText() : QString();
        // A variable holding empty text counts as unset and yields the default, which is evaluated
        // only in that case.
        return texto.isEmpty() ? campo(valor, QStringLiteral("default")) : texto;
    }
    if (k == QLatin1String("if")) {
        const QString v1 = campo(valor, QStringLiteral("value1"));
        const QString v2 = campo(valor, QStringLiteral("value2"));
        const QString tipo = textoPlano(d.Item(QStringLiteral("type"))).toLower();
        // Order is by text, not by number: "10" against "9" is negative, so "lt" holds. Only "eq"
        // ignores case, and an unknown type leaves the condition false.
        const int cmp = QString::compare(v1, v2, Qt::CaseSensitive); // UTF-16 code order
        bool cumple = false;
        if (tipo == QLatin1String("eq")) cumple = v1.toLower() == v2.toLower();
        else if (tipo == QLatin1String("gt")) cumple = cmp > 0;
        else if (tipo == QLatin1String("lt")) cumple = cmp < 0;
        else if (tipo == QLatin1String("gte")) cumple = cmp >= 0;
        else if (tipo == QLatin1String("lte")) cumple = cmp <= 0;
        // Only the chosen branch is evaluated, so commands in the other one have no effect.
        return campo(valor, cumple ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (k == QLatin1String("return")) return textoPlano(valor);
    // Placeholder for a command this evaluator does not run.
    QString argumentos;
    // Arguments are plain texts, not evaluated: {"page": "x"} gives "<%PAGE(x)%>", and a list
    // gives empty parentheses.
    if (valor.isDict()) {
        QStringList partes;
        for (const auto& p : valor.dict().Items()) partes << textoPlano(p.second);
        argumentos = partes.join(QLatin1Char(','));
    } else if (!valor.isList()) {
        argumentos = textoPlano(valor);
    }
    return QStringLiteral("<%") + clave.toUpper() + QLatin1Char('(') + argumentos + QStringLiteral(")%>");
}

} // namespace extras
