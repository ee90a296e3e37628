// The Oracle dialect on this object's connection.
#include "data/DB_Dll.h"
#include "data/OracleDialect.h"
#include "platform/ado/Transaction.h"

#include <memory>
#include <vector>

namespace data {

bool DB_Dll::esConexionOracle() const { return gConnString.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive); }

QString DB_Dll::ORACLE_Dicc(const QString& Valor) const {
    if (!esConexionOracle()) return Valor;
    return oracle::Traduce(Valor);
}

QString DB_Dll::DepurarSentenciaOracle(QString& Sentencia) const { return oracle::DepurarSentencia(Sentencia); }

QString DB_Dll::EjecutarScriptOracle(QString& Texto, long& RecordsAffected) {
    // The script's own transaction words: a transaction the script begins is a scope, so a
    // statement that fails before the script ends it undoes it instead of leaving it open with its
    // locks. A transaction the script leaves open is handed on (a later call commits it), and a
    // commit or rollback with none of the script's own open ends the caller's.
    const auto pasos = oracle::DivideScript(Texto);
    Texto.clear();
    std::vector<std::unique_ptr<ado::Transaction>> propias;
    for (const oracle::PasoScript& paso : pasos) {
        switch (paso.tipo) {
        case oracle::PasoScript::Comenzar: propias.push_back(std::make_unique<ado::Transaction>(*gCnn)); break;
        case oracle::PasoScript::Confirmar:
            if (propias.empty()) gCnn->CommitTrans();
            else {
                propias.back()->commit();
                propias.pop_back();
            }
            break;
        case oracle::PasoScript::Deshacer:
            if (propias.empty()) gCnn->RollbackTrans();
            else {
                propias.back()->rollback();
                propias.pop_back();
            }
            break;
        case oracle::PasoScript::Ejecutar: {
            QString sentencia = ORACLE_Dicc(paso.texto);
            DepurarSentenciaOracle(sentencia);
            if (sentencia.trimmed().isEmpty()) break;
            long filas = 0;
            gCnn->Execute(sentencia, &filas, -1);
            if (filas > 0) RecordsAffected += filas;
            break;
        }
        }
    }
    for (auto& t : propias) t->release();
    auto& errores = gCnn->Errors();
    if (errores.Count() == 1 && errores.Item(0).Number == ado::errnum::ProviderWarning) errores.Clear();
    return QString();
}

} // namespace data
