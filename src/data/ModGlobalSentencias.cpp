/*
 * Builds INSERT and UPDATE text from a list of columns paired with ready SQL literals. A caller
 * starts the list with NuevaLista true, adds the other columns with false, and then calls one of
 * the builders, which join the entries in the order they were added. AgregaCampoSQL only picks the
 * quote mode from the column's type; AgregaCampoValor makes the literal and stores it in the
 * program-wide list. Nothing is sent to the server here.
 */
#include "data/ModGlobalSentencias.h"
#include "base/Unica.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/DB_DllUtil.h"
#include "data/ModFechas.h"

namespace ModGlobal {

namespace {

[[noreturn]] void subindiceFuera() {
    throw base::VbError(base::err::SubscriptOutOfRange, QStringLiteral("Subíndice fuera del intervalo"));
}

// Tests only that the list was started. A list just restarted passes with its single blank entry,
// so at least one column must be added before building.
void exigeAsignada(const CamposSQL& c) {
    if (!c.Asignada) subindiceFuera();
}

QString nombres(const CamposSQL& c) {
    QStringList l;
    for (const auto& e : c.Items) l << e.NombreCampo;
    return l.join(QLatin1Char(','));
}

QString valores(const CamposSQL& c) {
    QStringList l;
    for (const auto& e : c.Items) l << e.ValorSQL;
    return l.join(QLatin1Char(','));
}

} // namespace

CamposSQL& gCamposSQL() { return base::Unica<CamposSQL>::Obtener(); }

void AgregaCampoValor(const QString& NombreCampo, QString& Valor, const QString& Tipo, bool NuevaLista) {
    auto& lista = gCamposSQL();
    if (NuevaLista) {
        // The restarted list already holds one blank entry, so both branches end with a blank last
        // entry for the lines below to fill.
        lista.Reinicia();
    } else {
        exigeAsignada(lista);
        lista.Items.append(CampoSQL{});
    }
    CampoSQL& ultimo = lista.Items.last();
    ultimo.NombreCampo = NombreCampo;
    // Tested before the quote mode is applied, so the word never ends up inside quotes.
    // AgregaCampoSQL relies on this when it passes "Null" together with the quote mode.
    if (Valor.toUpper() == QLatin1String("NULL")) ultimo.ValorSQL = QStringLiteral("Null");
    else ultimo.ValorSQL = data::gBaseDatos().SQLValue(Valor, Tipo).toString();
}

void AgregaCampoSQL(const std::shared_ptr<ado::Recordset>& Rs, QString& NombreCampo, QString& Valor, bool NuevaLista) {
    // The brackets go from the caller's variable too: the field is looked up by its bare name, and
    // that name is what enters the statement.
    NombreCampo.remove(QLatin1Char('['));
    NombreCampo.remove(QLatin1Char(']'));
    const ado::Field& campo = Rs->Fields()(NombreCampo);
    const int tipo = campo.Type();
    const QString comilla = QStringLiteral("'");
    if (data::DB_Dll::ADOText(tipo)) {
        // Blank text is stored as Null, not as an empty string. Defined sizes 1 to 29 go through
        // codigoFijo with that size; from 30 on the text is only trimmed.
        QString v;
        if (Valor.trimmed().isEmpty()) v = QStringLiteral("Null");
        else if (campo.DefinedSize() > 0 && campo.DefinedSize() < 30)
            v = data::util::codigoFijo(Valor, int(campo.DefinedSize()));
        else v = Valor.trimmed();
        AgregaCampoValor(NombreCampo, v, comilla, NuevaLista);
    } else if (data::DB_Dll::ADONumeric(tipo)) {
        AgregaCampoValor(NombreCampo, Valor, QStringLiteral("@"), NuevaLista);
    } else if (data::DB_Dll::ADOBoolean(tipo)) {
        // With default true an unknown word such as "X" gives 1, while an empty text gives 0 and
        // leaves "0" in the caller's Valor.
        QString v = ValorLogico(Valor, true) ? QStringLiteral("1") : QStringLiteral("0");
        AgregaCampoValor(NombreCampo, v, comilla, NuevaLista);
    } else if (data::DB_Dll::ADOCurrency(tipo)) {
        AgregaCampoValor(NombreCampo, Valor, QStringLiteral("@"), NuevaLista);
    } else if (data::DB_Dll::adodate(tipo) && !base::IsDate(Valor)) {
        QString v = QStringLiteral("Null");
        AgregaCampoValor(NombreCampo, v, comilla, NuevaLista);
    } else {
        AgregaCampoValor(NombreCampo, Valor, comilla, NuevaLista);
    }
}

void ArmaSentenciaSQL(CamposSQL& Campos, QStringList& Sentencias, const QString& Tabla, bool Actualiza, QString& Condicion,
                      bool Mantener) {
    exigeAsignada(Campos);
    QString sql;
    if (Actualiza) {
        QStringList asignaciones;
        for (const auto& e : Campos.Items) asignaciones << e.NombreCampo + QStringLiteral(" = ") + e.ValorSQL;
        if (!Condicion.contains(QLatin1String("WHERE"), Qt::CaseInsensitive))
            Condicion = QStringLiteral(" WHERE ") + Condicion;
        sql = QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") + asignaciones.join(QLatin1Char(',')) +
              QLatin1Char(' ') + Condicion;
    } else {
        sql = QStringLiteral("INSERT INTO ") + Tabla + QLatin1Char(' ') + QLatin1Char('(') + nombres(Campos) +
              QLatin1Char(')') + QStringLiteral(" VALUES (") + valores(Campos) + QLatin1Char(')');
    }
    Sentencias.append(sql);
    Sentencias.append(QString());
    // One blank entry remains, so the next list must begin with NuevaLista true; otherwise that
    // blank would stay as its first column.
    if (!Mantener) Campos.Reinicia();
}

void ArmaSentenciaSQL(CamposSQL& Campos, QStringList& Sentencias, const QString& Tabla) {
    QString sinCondicion;
    ArmaSentenciaSQL(Campos, Sentencias, Tabla, false, sinCondicion, false);
}

void GeneraSentenciaInsert(QString& Sentencia, CamposSQL& Campos, bool Limpiar) {
    exigeAsignada(Campos);
    Sentencia += QLatin1Char('(') + nombres(Campos) + QLatin1Char(')');
    Sentencia += QStringLiteral(" VALUES (") + valores(Campos) + QLatin1Char(')');
    // Frees the list instead of restarting it: adding a column with NuevaLista false then raises
    // error 9.
    if (Limpiar) Campos.Libera();
}

} // namespace ModGlobal
