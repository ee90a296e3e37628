// The Oracle dialect on this object's connection.
#include "data/DB_Dll.h"
#include "data/OracleDialect.h"

namespace data {

bool DB_Dll::esConexionOracle() const { return gConnString.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive); }

QString DB_Dll::ORACLE_Dicc(const QString& Valor) const {
    if (!esConexionOracle()) return Valor;
    return oracle::Traduce(Valor);
}

QString DB_Dll::DepurarSentenciaOracle(QString& Sentencia) const { return oracle::DepurarSentencia(Sentencia); }

QString DB_Dll::EjecutarScriptOracle(QString& Texto, long& RecordsAffected) {
    // The script's own transaction words map onto the connection's calls one by one: a script may
    // begin a transaction that a later call commits, so no scope can own it here. A start that
    // fails raises at once, and nothing after it in the script runs.
    const auto pasos = oracle::DivideScript(Texto);
    Texto.clear();
    for (const oracle::PasoScript& paso : pasos) {
        switch (paso.tipo) {
        case oracle::PasoScript::Comenzar: gCnn->BeginTrans(); break;
        case oracle::PasoScript::Confirmar: gCnn->CommitTrans(); break;
        case oracle::PasoScript::Deshacer: gCnn->RollbackTrans(); break;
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
    auto& errores = gCnn->Errors();
    if (errores.Count() == 1 && errores.Item(0).Number == ado::errnum::ProviderWarning) errores.Clear();
    return QString();
}

} // namespace data
