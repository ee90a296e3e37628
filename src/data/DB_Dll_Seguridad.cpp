// Row security for users who are not administrators: the protected tables are read through the
// database's "SS_" views. A table written with the marker "@Admin_" in front keeps the table; the
// marker never reaches the server.
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "data/SqlTexto.h"
#include <QSet>

namespace data {

namespace {

const QString kMarca = QStringLiteral("@ADMIN_");

struct Protegida {
    const char* tabla;
    const char* vista;
};

// In the order the rewrite applies them. The view of AC_CUENTASDIARIO_CCOSTO has an underscore between
// "CUENTAS" and "DIARIO" that the table name does not have.
const Protegida kProtegidas[] = {
    {"MA_CUENTAS", "SS_MA_CUENTAS"},
    {"V_TA_DEPOSITO", "SS_V_TA_DEPOSITO"},
    {"MV_ASIENTOS", "SS_MV_ASIENTOS"},
    {"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS"},
    {"V_TA_CAJAS", "SS_V_TA_CAJAS"},
    {"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO"},
    {"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO"},
    // The balances the company file keeps summed from the journal entries, by account and unit.
    {"TA_SALDOS_CUENTAS", "SS_TA_SALDOS_CUENTAS"},
};

bool esMarcada(const QString& palabra) {
    return palabra.size() > kMarca.size() && palabra.startsWith(kMarca, Qt::CaseInsensitive);
}

} // namespace

// Names are recognised as whole words of the statement's code, in every form the server and the
// embedded engine read as a table: plain, bracketed ([MA_CUENTAS]), double-quoted ("MA_CUENTAS"),
// and with an owner, schema or database in front (dbo.MA_CUENTAS, main."MA_CUENTAS",
// Empresa..MA_CUENTAS). A name inside a quoted value, inside a longer name, or a marker typed into a
// value is never touched.
const QHash<QString, QString>& DB_Dll::TablasProtegidas() {
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> h;
        for (const Protegida& p : kProtegidas) h.insert(QString::fromLatin1(p.tabla), QString::fromLatin1(p.vista));
        return h;
    }();
    return t;
}

QString DB_Dll::SS_TSinonimos(const QString& Sql) const { return SS_TSinonimos(Sql, false); }

QString DB_Dll::SS_TSinonimos(const QString& Sql, bool ConTextoExterno) const {
    if (gEsAdmin) return sqltexto::QuitaMarcasAdmin(Sql);

    bool hayMarca = false;
    bool tocaAsientos = false;
    QSet<QString> marcadas;
    sqltexto::RecorrePalabras(Sql, [&](const QString& w) {
        if (esMarcada(w)) {
            hayMarca = true;
            marcadas.insert(w.mid(kMarca.size()).trimmed().toUpper());
        }
        if (w.contains(QLatin1String("MV_ASIENTOS"), Qt::CaseInsensitive)) tocaAsientos = true;
    });

    // Journal entries are confidential only when the business asks for it; otherwise a statement
    // on them is not restricted at all.
    if (tocaAsientos && !sesion().gConfidencialidad && !ConTextoExterno) return sqltexto::QuitaMarcasAdmin(Sql);

    return sqltexto::ReemplazaPalabras(Sql, [&](const QString& w) -> QString {
        if (esMarcada(w)) return w.mid(kMarca.size());
        // A bracketed or double-quoted name may carry blanks around it ("[MA_CUENTAS ]").
        const QString u = w.trimmed().toUpper();
        // One marker anywhere keeps the accounts master unrestricted for the whole statement,
        // including a view name the caller wrote itself.
        if (hayMarca && u == QLatin1String("SS_MA_CUENTAS")) return QStringLiteral("MA_CUENTAS");
        for (const Protegida& p : kProtegidas) {
            if (u != QLatin1String(p.tabla)) continue;
            if (hayMarca && u == QLatin1String("MA_CUENTAS")) return w;
            // A marked table keeps every occurrence of its name, so its qualified columns still
            // name the table of the FROM clause.
            if (marcadas.contains(u)) return w;
            return QString::fromLatin1(p.vista);
        }
        return w;
    });
}

} // namespace data
