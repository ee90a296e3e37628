#pragma once
// The configuration store: installation-wide and per-user settings kept as key and value rows in
// TA_CONFIGURACION of the company database (and of the statistics database for the few settings of
// the statistics connection). Nearly every subsystem reads its switches through Cfg.
//
// A missing key reads as a single blank " " (callers compare the trimmed result). Keys are stored
// trimmed and in upper case and found without regard to case. Keys and values reach SQL only as
// quoted literals with their apostrophes doubled.
#include <QString>
#include <QVariant>

namespace ModGlobal {

// The company table's name ("ta_configuracion" after the business settings are loaded); Cfg and
// CfgAux set it to "TA_CONFIGURACION" whenever they find it blank.
QString& gTablaConfiguracion();

// The value of a key on gBaseDatos; Aux receives the row's ValorAux ("" when there is no row).
// With the company connection not open: "" at once, Aux untouched. No row: " ". The key "THEME"
// with a blank value gives "1". A failure goes to AvisoError ("Cfg"): 5 goes on, anything else
// answers "".
QString Cfg(const QString& Clave, QString& Aux);
QString Cfg(const QString& Clave);

// The ValorAux of the key (and, when Valor is not empty, of the row holding that Valor); " " when
// there is no such row.
QString CfgAux(const QString& Clave, const QString& Valor = QString());

// Inserts or updates the key (stored trimmed, upper case) with its group, value and policy flag.
// ValorAux is written only when Aux is not empty, so an empty Aux keeps the stored one. Recortar
// trims value and auxiliary value. Borrar removes the key's row (a missing key is left missing).
// Shows nothing; answers whether the row was written.
bool GrabaDfg(const QString& Clave, const QVariant& Valor, const QString& Aux = QString(), bool Politica = false,
              const QString& Grupo = QStringLiteral("DATOS"), bool Recortar = true, bool Borrar = false);

// The twins on the statistics database (gBaseEstadisticas, table "TA_CONFIGURACION"). CfgQZ does not
// test the connection; GrabaCfgQZ always stores a non-empty auxiliary value trimmed.
QString CfgQZ(const QString& Clave, QString& Aux);
QString CfgQZ(const QString& Clave);
bool GrabaCfgQZ(const QString& Clave, const QVariant& Valor, const QString& Aux = QString(), bool Politica = false,
                const QString& Grupo = QStringLiteral("DATOS"), bool Recortar = true);

} // namespace ModGlobal
