// Schema inspection and changes: whether a table or a column exists (from the provider's schema
// rowsets), and adding a missing column.
#include "base/ErrorProtocol.h"
#include "data/DB_Dll.h"

namespace data {

namespace {

// Walks a schema rowset looking for a row whose column `columna`, trimmed, equals `nombre`
// (ignoring case).
bool buscaEnEsquema(ado::Recordset& rs, const QString& columna, const QString& nombre) {
    // An empty rowset stands at Bof from the start, so it answers false before any field is read.
    if (rs.Bof()) return false;
    const QString buscado = nombre.trimmed();
    while (!rs.Eof()) {
        // Both sides are trimmed, so "ZONA " in the rowset matches "zona". A Null value reads as
        // an empty string and can only match a blank name.
        if (rs.Fields()(columna).Value().toString().trimmed().compare(buscado, Qt::CaseInsensitive) == 0) return true;
        rs.MoveNext();
    }
    return false;
}

} // namespace

// The rowset is opened without restrictions and searched row by row. The result starts as false,
// so a lookup that fails before finding a match also reads as "not there".
bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
    bool resultado = false;
    std::shared_ptr<ado::Recordset> rs;
    base::RunSteps({[&] { rs = gCnn->OpenSchema(ado::adSchemaTables); },
                    [&] { resultado = buscaEnEsquema(*rs, QStringLiteral("TABLE_NAME"), Tabla); }},
                   [&](const base::VbError& e, int) {
                       return base::FromAnswer(gBaseDatos().TratamientoErrores(e, {}, QStringLiteral("VerificaCampos")));
                   });
    return resultado;
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
    // On Oracle the column is reported as present without looking, which keeps VerCampoDB from
    // ever reaching AddField there.
    if (gBaseDatos().gProveedor.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive)) return true;
    bool resultado = false;
    std::shared_ptr<ado::Recordset> rs;
    base::RunSteps({[&] {
                        // The restrictions go by position: catalog, schema, table, column. The
                        // empty ones leave schema and column open; the column is compared in
                        // buscaEnEsquema instead, which ignores case and outer blanks.
                        rs = gCnn->OpenSchema(ado::adSchemaColumns, {gDBName, QVariant(), Tabla, QVariant()});
                    },
                    [&] { resultado = buscaEnEsquema(*rs, QStringLiteral("COLUMN_NAME"), Campo); }},
                   [&](const base::VbError& e, int) {
                       return base::FromAnswer(gBaseDatos().TratamientoErrores(e, {}, QStringLiteral("VerificaCampos")));
                   });
    return resultado;
}

QString DB_Dll::SentenciaAddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                                  const QVariant& ValorDefault) {
    const QString nulos = PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
    QString porDefecto;
    // An invalid QVariant means no default clause. For table CLIENTES, column ZONA and value 0
    // this gives "CONSTRAINT DF_CLIENTES_ZONA DEFAULT (0)". The value is inserted as bare text, so
    // a string default must bring its own SQL quotes.
    if (ValorDefault.isValid())
        porDefecto = QStringLiteral(" CONSTRAINT DF_") + Tabla.trimmed() + QLatin1Char('_') + Campo.trimmed() +
                     QStringLiteral(" DEFAULT (") + ValorDefault.toString() + QLatin1Char(')');
    return QStringLiteral("ALTER TABLE dbo.") + Tabla + QStringLiteral(" ADD ") + Campo + QLatin1Char(' ') + Tipo + nulos +
           porDefecto;
}

void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                      const QVariant& ValorDefault) {
    // Declared outside the steps because the first fills it and the second passes it to
    // EjecutaConsultaSQL, which takes it by reference and may rewrite it.
    QString sql;
    base::RunSteps({[&] { sql = SentenciaAddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault); },
                    [&] {
                        long filas = 0;
                        EjecutaConsultaSQL(sql, filas);
                    }},
                   [&](const base::VbError& e, int) {
                       return base::FromAnswer(gBaseDatos().TratamientoErrores(e, {}, QStringLiteral("errAddField")));
                   });
}

bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo, bool PermiteNulos,
                        const QVariant& ValorDefault) {
    // A missing table ends the check here, since ALTER TABLE needs an existing one.
    if (!ExisteTablaDB(Tabla)) return true;
    if (!ExisteCampoDB(Tabla, Campo) && Agregar) AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return true;
}

} // namespace data
