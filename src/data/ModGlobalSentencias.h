#pragma once
// SQL statement builders of the shared module: a row is added column by column to the field list,
// each value already turned into its SQL literal, and one call turns the list into an INSERT or an
// UPDATE. Values keep every character: an apostrophe is doubled in the literal, never dropped.
#include "platform/ado/Ado.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace ModGlobal {

struct CampoSQL {
    QString NombreCampo; // the column, as the caller passed it
    QString ValorSQL; // its literal, or the bare word "Null"
};

// A field list: not allocated, one empty entry (started or cleared), or entries 0..n.
struct CamposSQL {
    bool Asignada = false;
    QList<CampoSQL> Items;
    void Reinicia() {
        Asignada = true;
        Items = {CampoSQL{}};
    }
    void Libera() {
        Asignada = false;
        Items.clear();
    }
};

// The program-wide field list (one statement is built at a time).
CamposSQL& gCamposSQL();

// Adds one column with its value in a quote mode ("'" text, "@" number, anything else bare). The
// text "NULL" in any case gives the bare Null. NuevaLista true starts the list; false on a list
// that is not allocated raises error 9.
void AgregaCampoValor(const QString& NombreCampo, QString& Valor, const QString& Tipo, bool NuevaLista);
// Adds one column whose quote mode follows the column's type in an open recordset of the table.
void AgregaCampoSQL(const std::shared_ptr<ado::Recordset>& Rs, QString& NombreCampo, QString& Valor, bool NuevaLista);
// Turns the list into an UPDATE (with the row condition, " WHERE " put in front when it has none)
// or an INSERT, appended to the statement list followed by an empty entry. Mantener keeps the list.
void ArmaSentenciaSQL(CamposSQL& Campos, QStringList& Sentencias, const QString& Tabla, bool Actualiza, QString& Condicion,
                      bool Mantener = false);
void ArmaSentenciaSQL(CamposSQL& Campos, QStringList& Sentencias, const QString& Tabla);
// Appends "(columns) VALUES (values)" to the head the caller passes ("INSERT INTO T ").
void GeneraSentenciaInsert(QString& Sentencia, CamposSQL& Campos, bool Limpiar);

} // namespace ModGlobal
