#pragma once
// Evaluates small scripts written as a JSON array into text: texts are copied, null writes
// "null", lists are evaluated item by item, and the keys of an object are commands ("alert",
// "input", "switch", "set", "get", "if", "return"); any other key writes a placeholder
// "<%KEY(arguments)%>". Variables live as long as the instance.
#include "extras/JSON.h"

#include <QString>
#include <memory>

namespace extras {

class cJSONScript {
public:
    static constexpr int kNivelMaximo = 40;

    QString Eval(const QString& sJSON);
    QString ExecCommand(const JsonValue& valor);

    int Profundidad() const { return m_profundidad; }

private:
    QString comando(const QString& clave, const JsonValue& valor);
    QString campo(const JsonValue& valor, const QString& nombre);
    JsonDict& variables();

    std::unique_ptr<JsonDict> m_variables;
    int m_profundidad = 0;
};

} // namespace extras
