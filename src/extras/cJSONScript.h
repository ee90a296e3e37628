#pragma once
// Evaluates small scripts written as a JSON array into text: texts are copied, null writes
// "null", lists are evaluated item by item, and the keys of an object are commands ("alert",
// "input", "switch", "set", "get", "if", "return"); any other key writes a placeholder
// "<%KEY(arguments)%>". Variables live as long as the instance.
//
// A script is bounded: no value (a variable, a command's output, the result) may grow past
// kLargoMaximo characters, all its variables together may hold at most kTotalMaximo, and one
// evaluation may take at most kPasosMaximos steps, so a few lines that double a variable again and
// again, or copy a large one into many, cannot take the machine's memory. A script past any limit
// stops there: the operator is told why (title "Error en el script") and the result is "".
#include "extras/JSON.h"

#include <QString>
#include <memory>

namespace extras {

class cStringBuilder;

class cJSONScript {
public:
    static constexpr int kNivelMaximo = 40;
    static constexpr int kLargoMaximo = 1 << 20; // characters of one value
    static constexpr int kPasosMaximos = 100000; // values evaluated by one Eval
    static constexpr qint64 kTotalMaximo = qint64(kLargoMaximo) * 8; // characters of all the variables

    // Characters the variables hold now.
    qint64 TotalVariables() const { return m_totalVariables; }

    QString Eval(const QString& sJSON);
    QString ExecCommand(const JsonValue& valor);

    int Profundidad() const { return m_profundidad; }

private:
    QString comando(const QString& clave, const JsonValue& valor);
    QString campo(const JsonValue& valor, const QString& nombre);
    JsonDict& variables();
    // Appends to the builder unless the result would pass the size limit (then the evaluation stops).
    bool agrega(cStringBuilder& sb, const QString& texto);
    void excede(const QString& motivo);
    QString termina(const QString& salida); // the result of a whole evaluation, or "" past a limit

    std::unique_ptr<JsonDict> m_variables;
    int m_profundidad = 0;
    int m_pasos = 0; // steps of the evaluation under way
    bool m_evaluando = false; // an Eval is walking its items
    QString m_excedido; // why the evaluation under way stopped; empty while it runs
    qint64 m_totalVariables = 0;
};

} // namespace extras
