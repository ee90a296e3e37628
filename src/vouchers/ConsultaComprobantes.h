#pragma once
// The statements of the voucher look-up: from the caller's voucher type (or mode word) and
// condition and from the two search boxes, the statement that fills the list.
//
// The caller's condition (Filtro) is SQL written by the program. What the operator types in the
// search boxes reaches the statement only as a bound value: "%" and "_" keep working as wildcards,
// a quote is just a character.
#include <QString>
#include <QVariantList>

namespace vouchers {

struct ModoConsulta {
    QString tipo; // the plain voucher type ("OT", "RM", "RMC" ...)
    bool pendientes = false; // a ".../PENDIENTES" mode word
    bool transporte = false; // "RM/TRANSPORTE"
};

// Decodes the caller's TC into the plain type and the flags.
ModoConsulta DecodificaModo(const QString& TC);

// The placeholder texts of the search boxes.
QString TextoBuscarNombre(); // "Buscar por nombre..."
QString TextoBuscarNumero(); // "Buscar por Numero..."

struct SentenciaConsulta {
    QString sql;
    QVariantList parametros;
};

// The statement for the mode. Filtro may lose a leading WHERE (types "OC", "FP" and the transport
// mode); the change is written back, as the dialog keeps it.
SentenciaConsulta ArmaConsultaCptes(const ModoConsulta& modo, QString& Filtro, const QString& TxtNombre,
                                    const QString& TxtNumero);

} // namespace vouchers
