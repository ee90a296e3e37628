/*
 * Reads and saves a panel's dock side as one configuration row, found both times by the same user
 * key and fixed filter.
 */
#include "tasks/Acople.h"

#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "tasks/Comun.h"

namespace tasks {

using namespace detalle;

namespace {
// Appended after a WHERE on USUARIO, hence the leading AND; its four values must match the INSERT
// below, or saved rows are not found.
const QString kClave = QStringLiteral(" AND FORMULARIO='FrmMain' AND TIPOOBJETO='ToolBarChecks' AND NOMBRE='TbarTareas' "
                                      "AND PROPIEDAD='Acoplar'");
}

bool EsLadoValido(const QString& lado) {
    // Case is ignored but blanks count: "abajo" passes, " Abajo" does not.
    for (const char* l : {"Abajo", "Arriba", "Izquierda", "Derecha"})
        if (lado.compare(QLatin1String(l), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString ClaveEstacionUsuario() {
    const auto& e = inhouse::gEstacion();
    // Gives, say, PC1|ana|7; another order or separator would orphan the rows already stored.
    return e.NombreEquipo() + QLatin1Char('|') + e.UsuarioWindows() + QLatin1Char('|') + data::sesion().gUsuarioSistema;
}

QString LeeLadoPanel() {
    try {
        auto rs = lee(QStringLiteral("SELECT * FROM TA_CONFIG_FORM WHERE USUARIO = ?") + kClave, {ClaveEstacionUsuario()});
        if (HayFila(rs)) return texto(*rs, "Valor");
    } catch (...) {
    }
    // Reached without a row and after any exception, so a failed read also gives the default.
    return QStringLiteral("Abajo");
}

bool GrabaLadoPanel(const QString& lado) {
    if (!db().Conectada()) return false;
    try {
        ado::Transaction tx(db().Conexion());
        const QString clave = ClaveEstacionUsuario();
        // Deleting first avoids a second row for the key; returning before the commit undoes the
        // delete.
        if (!db().EjecutaConsultaSQL(QStringLiteral("DELETE TA_CONFIG_FORM WHERE USUARIO = ?") + kClave, {clave}))
            return false;
        if (!db().EjecutaConsultaSQL(QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO, USUARIO, TIPOOBJETO, NOMBRE, "
                                                    "PROPIEDAD, VALOR) VALUES ('FrmMain', ?, 'ToolBarChecks', 'TbarTareas', "
                                                    "'Acoplar', ?)"),
                                     {clave, lado}))
            return false;
        tx.commit();
        return true;
    } catch (const base::VbError&) {
        return false;
    }
}

} // namespace tasks
