/*
 * Works on lists in four forms: values joined into a SQL condition, captions of a view's columns,
 * arrays of texts, and lot and serial lists separated by "|". Cuenta_Series_Y_Lotes does the
 * splitting, and Cuenta_Series_Lotes uses it on two parallel lists whose entries match by
 * position. DatosDespachoLote is the only routine here that reads the database. The routines share
 * no state of their own, but some change the caller's variables.
 */
#include "data/ModListas.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QAbstractItemView>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <QTreeView>

namespace ModGlobal {

namespace {

QString valorComparado(const QString& valor, const QString& comilla) {
    if (comilla.isEmpty()) {
        // Bare values are numbers: any other text would become part of the statement.
        bool ok = false;
        // Reads with a decimal point whatever the regional settings, so "1.5" passes while "1,5"
        // and a blank text raise.
        valor.trimmed().toDouble(&ok);
        if (!ok)
            throw base::VbError(base::err::TypeMismatch,
                                QStringLiteral("No coinciden los tipos: \"%1\" no es un número").arg(valor));
        return valor.trimmed();
    }
    QString v = valor;
    // With an apostrophe as the quote, O'Brien becomes 'O''Brien', so the value cannot end its own
    // literal early.
    v.replace(comilla, comilla + comilla);
    return comilla + v + comilla;
}

} // namespace

// Values 1, blank and 3 with field "Id", operator " = ", joiner " OR " and SaltaBlancos give "Id =
// 1 OR Id = 3". No parentheses are put around the result, so a caller that combines it with AND
// must add them.
QString ArmaCondicionOr(const QString& Campo, const QString& Operador, const QStringList& Valores, const QString& Juntor,
                        const QString& Comilla, const QVariant& AgregaNulo, bool SaltaBlancos) {
    if (Valores.isEmpty())
        throw base::VbError(base::err::SubscriptOutOfRange,
                            QStringLiteral("Subíndice fuera del intervalo: la lista de valores de la condición está vacía"));
    const bool nulo = base::IsEmpty(AgregaNulo) ? false : base::CBool(AgregaNulo);
    // The first value is never skipped: when blank it compares with an empty literal in quotes,
    // and raises without them.
    QString condicion = Campo + Operador + valorComparado(Valores.first(), Comilla);
    for (qsizetype i = 1; i < Valores.size(); ++i) {
        if (SaltaBlancos && Valores[i].trimmed().isEmpty()) continue;
        condicion += Juntor + Campo + Operador + valorComparado(Valores[i], Comilla);
    }
    if (nulo) condicion += Juntor + Campo + QStringLiteral(" is null ");
    return condicion;
}

int IndColListView(const QString& Titulo, const QWidget* Lista) {
    const auto* vista = qobject_cast<const QAbstractItemView*>(Lista);
    // Same answer as for a view with no columns: a count of 0 plus 1.
    if (!vista || !vista->model()) return 1;
    const QAbstractItemModel* m = vista->model();
    const bool unaColumna = qobject_cast<const QListView*>(Lista) != nullptr;
    const int cuenta = unaColumna ? 1 : m->columnCount();
    const QString buscado = Titulo.trimmed();
    for (int i = 0; i < cuenta; ++i) {
        // Captions come from the model, so the position is the model's column order even when the
        // header's columns have been moved on screen.
        const QString titulo = m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
        if (titulo.compare(buscado, Qt::CaseInsensitive) == 0) return i + 1;
    }
    return cuenta + 1;
}

int BuscaEnArray(const QStringList& Arreglo, const QString& Texto, int Inicio) {
    // A negative start counts as 0, and a start past the end answers -1.
    for (qsizetype i = std::max(Inicio, 0); i < Arreglo.size(); ++i)
        if (Arreglo[i].compare(Texto, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void Cuenta_Series_Y_Lotes(const QString& Lista, QStringList& Arreglo) {
    // The last entry is always the free slot: each item fills it and appends a new one, which
    // leaves the closing empty entry in place.
    Arreglo = QStringList{QString()};
    QString resto = Lista.trimmed();
    if (resto.startsWith(QLatin1Char('|'))) resto.remove(0, 1);
    while (true) {
        const qsizetype p = resto.indexOf(QLatin1Char('|'));
        if (p < 0) {
            if (!resto.trimmed().isEmpty()) {
                Arreglo.last() = resto.trimmed();
                Arreglo.append(QString());
            }
            break;
        }
        // A blank between two marks keeps its place: "|A||B|" gives A, "", B, "". Parallel lists
        // stay aligned only because of this.
        Arreglo.last() = resto.left(p).trimmed();
        Arreglo.append(QString());
        resto = resto.mid(p + 1);
        if (resto.trimmed().isEmpty()) break;
    }
}

QStringList Cuenta_Series_Y_Lotes(const QString& Lista) {
    QStringList a;
    Cuenta_Series_Y_Lotes(Lista, a);
    return a;
}

// Lots "|A|B|C|" with quantities "|2|0|1|" give "A C ".
QString Cuenta_Series_Lotes(QString& Lotes, const QString& Cantidades) {
    Lotes.remove(QChar(0x00FF)); // the end mark, code 255
    QStringList cantidades = Cuenta_Series_Y_Lotes(Cantidades);
    const QStringList lotes = Cuenta_Series_Y_Lotes(Lotes);
    // With no quantities at all, each lot is paired with an empty quantity, so the loop below
    // judges every lot by what ValorMoneda reads from an empty text.
    if (Cantidades.trimmed().isEmpty() && !Lotes.trimmed().isEmpty()) {
        cantidades.clear();
        for (qsizetype i = 0; i < lotes.size(); ++i) cantidades << QString();
    }
    const auto& util = inhouse::gUtil();
    QString resultado;
    // The bounds test leaves out lots beyond the end of a shorter quantity list.
    for (qsizetype i = 0; i < lotes.size(); ++i)
        if (i < cantidades.size() && util.ValorMoneda(cantidades[i]) > 0) resultado += lotes[i] + QLatin1Char(' ');
    return resultado;
}

void DatosDespachoLote(const QString& Lote, QString& ControladoPor, QString& IdOrigen) {
    auto& db = data::gBaseDatos();
    const auto& util = inhouse::gUtil();
    std::shared_ptr<ado::Recordset> rs;
    QString sql = QStringLiteral(" select * from stk_despachos where ltrim(rtrim(NroLote)) = '") +
                  util.TextoSQL(Lote.trimmed()) + QStringLiteral(" '");
    // When the query cannot be opened, both outputs keep the caller's values, just as when no row
    // is found.
    if (!db.AbrirRecordset(sql, rs)) return;
    // Only the row the recordset opens on is read, even if several share the lot number.
    if (!(rs->Eof() && rs->Bof())) {
        const QString controlado = util.ValorCampo(rs->Fields()(QStringLiteral("ControladoPor")).Value()).trimmed();
        if (!controlado.isEmpty()) ControladoPor = controlado;
        // The two outputs are decided apart: IdOrigen depends on Descripcion and not on its own
        // content, so it can be set to an empty text.
        if (!util.ValorCampo(rs->Fields()(QStringLiteral("Descripcion")).Value()).trimmed().isEmpty())
            IdOrigen = util.ValorCampo(rs->Fields()(QStringLiteral("IdOrigen")).Value()).trimmed();
    }
    db.CierraRecordset(rs);
}

} // namespace ModGlobal
