/*
 * Hosts a paged grid in a dialog: the caller fills in Sql, PrimaryKey and optionally ConnString,
 * then Form_Load flattens the statement to one line and hands everything to the grid.
 */
#include "controls/frmPlanillaDatos.h"

#include "controls/QzDbGridUDB.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QVBoxLayout>

namespace controls {

// Order matters for the result: in "a\r\nb" each break character becomes its own space, and the
// first two-space pass then joins them into "a b".
QString LimpiaSentencia(const QString& sql) {
    auto& u = inhouse::gUtil();
    QString s = u.ReemplazaTexto(sql, QStringLiteral("\n"), QStringLiteral(" "));
    s = u.ReemplazaTexto(s, QStringLiteral("\r\n"), QStringLiteral(" "));
    s = u.ReemplazaTexto(s, QStringLiteral("\r"), QStringLiteral(" "));
    s.replace(QStringLiteral("  "), QStringLiteral(" "));
    s.replace(QStringLiteral("   "), QStringLiteral(" "));
    s.replace(QStringLiteral("    "), QStringLiteral(" "));
    return s;
}

frmPlanillaDatos::frmPlanillaDatos(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Planilla de Datos"));
    resize(704, 409);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(3, 3, 3, 3);
    // Owned by the dialog through Qt parenting, so it needs no delete.
    QzDbGridUDB1 = new QzDbGridUDB(this);
    QzDbGridUDB1->setObjectName(QStringLiteral("QzDbGridUDB1"));
    v->addWidget(QzDbGridUDB1);
}

void frmPlanillaDatos::Form_Load() {
    QzDbGridUDB1->pColorIntercalado = true;
    QzDbGridUDB1->setColumnas(true);
    QzDbGridUDB1->setPrimaryKey(PrimaryKey);
    QzDbGridUDB1->setPageSize(2000);
    QzDbGridUDB1->setSql(LimpiaSentencia(Sql));
    // An empty ConnString falls back to the application's shared connection string.
    QzDbGridUDB1->pConnString = ConnString.isEmpty() ? data::gBaseDatos().gConnString : ConnString;
    // Must come last, since the setters above only store values.
    QzDbGridUDB1->LoadQzDBGrid();
}

} // namespace controls
