#pragma once
// The LIKE search of the look-up list: turns a table name and what the operator typed into one
// query of that table (its columns from the look-up definitions file, its own conditions, the row
// limit "TopConsArt"), shows the list and hands back the chosen row's key.
//
// The typed text is a bound value with its wildcards ("%", "_", "[") escaped, never SQL text; the
// caller's condition comes from code; a definition's condition comes from the definitions file,
// which is the installation's configuration, and is refused when it carries ";" or "--".
#include "platform/ado/Like.h"
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ModGlobal {

// What one look-up will run: the statement (with "?" marks), its values, the key column, the
// further columns, and the warning to show first (with its message-box flags), if any.
struct ConsultaLike {
    bool Mostrar = false; // a list is shown
    QString Sentencia;
    QVariantList Parametros;
    QString CampoClave;
    QStringList CamposAdicionales;
    QString Aviso; // shown before the list, or instead of it when Mostrar is false
    int AvisoFlags = 0;
    QString Titulo; // the list's title
    // The statement carries the definitions file's condition: it is read as outside text.
    bool TextoExterno = false;
    enum class Rama {
        Clientes,
        Proveedores,
        Articulos,
        Contactos,
        Cuentas,
        Calles,
        Localidades,
        Destinatarios,
        EventosMail,
        Tropas,
        Tecnicos,
        Otra
    } Rama = Rama::Otra;
    bool LeeElegido = true; // the chosen code is handed back
};

// Builds the look-up (no window): reads the settings and the definitions file as the search does.
// camposAdicionales: the caller's further columns (articles, recipients and troops use them).
ConsultaLike ArmaConsultaLike(const QString& Tabla, const QString& Texto, bool ExcluirSuspendidos, const QString& Condicion,
                              const QStringList& camposAdicionales = {});

// The text with the LIKE wildcards escaped for ESCAPE '\' (the one routine of the data layer).
using ado::EscapaComodines;

// The search: shows the list and sets Codigo to the chosen row's key, trimmed ("" after a cancel;
// left as it was when no list is shown). Troops: Dato1 = the chosen troop's id. Recipients: Codigo,
// Dato1 (branch), Dato2 ("") and Dato3 (customer) cut from the chosen Id. Errors go to AvisoError
// ("SubConsultaLike").
void SubConsultaLike(const QString& Tabla, const QString& Texto, QString& Codigo, int = 0, qint16 ExcluirSuspendidos = 0,
                     const QString& Condicion = QString(), QString* Dato1 = nullptr, QString* Dato2 = nullptr,
                     QString* Dato3 = nullptr, const QStringList& CamposAdicionales = {});

} // namespace ModGlobal
