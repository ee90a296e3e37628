/*
 * Turns the balance filters into a parameterised SQL statement, shows the opened result as a table
 * with marks, sorting and pictures, and adds up the balances listed. The model keeps the recordset
 * handed to Carga and reads its cells on demand rather than copying them. Grid rows reach
 * recordset rows through m_orden, so a sort only permutes that vector, while marks and cached
 * pictures stay keyed by recordset row. Amounts pass through one rounding to cents, which display,
 * sorting and totals share, so the three agree.
 */
#include "accounts/Saldos.h"

#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "platform/ado/Like.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/Iconos.h"
#include "ui/ModImagenes.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace accounts {

namespace {

// These two texts are both what the mark column yields as its cell text and what MarcarDesmarcar
// accepts as its argument, so the two uses must change together.
const QString kMarcada = QStringLiteral("\u00FE"); // "þ"
const QString kVacia = QStringLiteral("q");

// The heads of the statement: per business unit, or every unit summed per account.
const QString kCabezaUnidad = QStringLiteral(
    "select cuenta as CODIGO, DESCRIPCION AS RAZON_SOCIAL, TOTALDEBE AS DEBIDOS, TOTALHABER AS CREDITO, SALDO , "
    "b.TELEFONO, B.FAX as CELULAR , b.CONTACTO, B.MAIL from (SELECT CUENTA,DESCRIPCION,TOTALDEBE,TOTALHABER,SALDO,"
    "UNEGOCIO, TIPOVISTA FROM VE_SALDOSCTA_UNEG WITH(NOLOCK) ) A  INNER JOIN MA_CUENTASADIC AS B ON A.CUENTA = b.CODIGO ");
// TIPOVISTA stays in the inner GROUP BY because the outer WHERE filters on it. UNEGOCIO is summed
// away here, so a condition on the unit can only go with kCabezaUnidad.
const QString kCabezaTodas = QStringLiteral(
    "select cuenta as CODIGO, DESCRIPCION AS RAZON_SOCIAL, TOTALDEBE AS DEBIDOS,TOTALHABER AS CREDITO, SALDO  , "
    "b.TELEFONO, B.FAX as CELULAR , b.CONTACTO, B.MAIL  FROM (SELECT CUENTA,DESCRIPCION,SUM(TOTALDEBE) AS TOTALDEBE,"
    "SUM(TOTALHABER) AS TOTALHABER,SUM(SALDO) AS SALDO, TIPOVISTA FROM VE_SALDOSCTA_UNEG WITH(NOLOCK) GROUP BY "
    "CUENTA,DESCRIPCION, TIPOVISTA ) AS A INNER JOIN MA_CUENTASADIC AS B ON A.CUENTA = b.CODIGO ");

// The name searched anywhere, its own wildcards taken as the characters they are.
QString patronNombre(const QString& nombre) { return QLatin1Char('%') + ado::EscapaComodines(nombre) + QLatin1Char('%'); }

bool esImporte(int columna) {
    return columna == ModeloSaldos::Debe || columna == ModeloSaldos::Haber || columna == ModeloSaldos::Saldo;
}

bool alineadaDerecha(int columna) {
    switch (columna) {
    case ModeloSaldos::Codigo:
    case ModeloSaldos::Debe:
    case ModeloSaldos::Haber:
    case ModeloSaldos::Saldo:
    case ModeloSaldos::Telefono:
    case ModeloSaldos::Celular: return true;
    default: return false;
    }
}

// An amount of the result rounded to cents as its money text shows it (halves to even).
double aCentavos(const QVariant& v) {
    // Null and empty count as 0. A value that Qt cannot convert to a number, such as formatted
    // money text, goes through ValorMoneda instead.
    if (base::IsNullOrEmpty(v)) return 0;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok) d = inhouse::gUtil().ValorMoneda(v);
    return base::RoundHalfEven(d, 2);
}

} // namespace

// The unit is read from the last ten characters of the combo item, so an item ending in "
// 1" gives "1". "Todas" in any case becomes the empty string, which ArmaSentenciaSaldos takes as
// no unit filter.
QString UnidadDeItem(const QString& item) {
    const QString u = item.right(10).trimmed();
    if (u.compare(QLatin1String("Todas"), Qt::CaseInsensitive) == 0) return QString();
    return u;
}

// Whether there is a condition is decided before the decimals are cut. "100.75" gives 100 with a
// condition; "0.5" gives 0 and still a condition, so zero balances drop out; "0" or blank text
// gives none.
qint64 MinimoSaldo(const QString& texto, bool* hayCondicion) {
    const double v = base::Val(texto);
    if (hayCondicion) *hayCondicion = v != 0;
    return static_cast<qint64>(base::Fix(v));
}

// Each value is appended right after the text holding its "?", because the placeholders are
// matched by position. A new condition must keep both in the same order. The kind is the one
// condition always present, so the later ones can all start with AND.
SentenciaSaldos ArmaSentenciaSaldos(const FiltroSaldos& f) {
    SentenciaSaldos s;
    QString condicion = f.Proveedores ? QStringLiteral(" TIPOVISTA = 'PR'") : QStringLiteral(" TIPOVISTA = 'CL'");
    const QString cuenta = f.Cuenta.trimmed();
    if (!cuenta.isEmpty()) {
        condicion += QStringLiteral(" AND  CUENTA = ? ");
        s.valores << cuenta;
    }
    const QString nombre = f.Nombre.trimmed();
    if (!nombre.isEmpty()) {
        // The ESCAPE character has to be the one EscapaComodines puts before the wildcards;
        // otherwise a name containing "%" or "_" would match more than its own text.
        condicion += QStringLiteral(" AND  DESCRIPCION LIKE ? ESCAPE '\\' ");
        s.valores << patronNombre(nombre);
    }
    bool hayMinimo = false;
    const qint64 minimo = MinimoSaldo(f.Minimo, &hayMinimo);
    if (hayMinimo) {
        condicion += QStringLiteral(" AND abs( SALDO) >  ?");
        s.valores << minimo;
    }
    condicion = QStringLiteral(" WHERE ") + condicion;
    const QString unidad = f.Unidad.trimmed();
    if (!unidad.isEmpty()) {
        // Units are stored right-aligned in four characters ("   1").
        condicion += QStringLiteral(" AND UNEGOCIO=?");
        s.valores << inhouse::gUtil().CodigoFijo(unidad, 4);
    }
    // The head is chosen by the same test that adds the UNEGOCIO condition, since only the
    // per-unit head exposes that column.
    s.sql = (unidad.isEmpty() ? kCabezaTodas : kCabezaUnidad) + condicion + QStringLiteral(" ORDER BY CUENTA");
    return s;
}

// ---------------------------------------------------------------------------------------------

ModeloSaldos::ModeloSaldos(QObject* parent) : ui::ModeloTabla(parent) {}

// Starts again from the recordset's own order with nothing marked. Both picture caches and their
// "already tried" flags are cleared too, because the kind and the folder may differ from the
// previous load.
void ModeloSaldos::Carga(const std::shared_ptr<ado::Recordset>& rs, VistaSaldos vista, const QString& tipo,
                         const QString& carpetaImagenes) {
    beginResetModel();
    m_rs = rs;
    m_vista = vista;
    m_tipo = tipo;
    m_carpeta = carpetaImagenes;
    // A missing or closed recordset shows as an empty grid, and a negative RecordCount is raised
    // to 0 below before it sizes the vectors.
    const long n = rs && rs->State() == ado::adStateOpen ? rs->RecordCount() : 0;
    m_orden.resize(size_t(std::max(0L, n)));
    for (size_t i = 0; i < m_orden.size(); ++i) m_orden[i] = int(i);
    m_marcas.assign(m_orden.size(), 0);
    m_imagenes.clear();
    m_imagenTipo = QPixmap();
    m_imagenTipoLeida = false;
    m_rutaTipo.clear();
    m_rutaTipoBuscada = false;
    endResetModel();
}

void ModeloSaldos::Limpia() {
    beginResetModel();
    m_rs.reset();
    m_orden.clear();
    m_marcas.clear();
    m_imagenes.clear();
    endResetModel();
}

int ModeloSaldos::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_orden.size()); }

int ModeloSaldos::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columnas; }

// Takes a recordset row, not a grid row. Grid column 0 is the mark and has no field behind it, so
// column 1 reads field 0; the mark column or one beyond the fields gives an invalid QVariant.
QVariant ModeloSaldos::valor(int fuenteFila, int columna) const {
    if (!m_rs || columna < 1 || columna > m_rs->Fields().Count()) return QVariant();
    return m_rs->value(long(fuenteFila), columna - 1);
}

QString ModeloSaldos::textoFuente(int fuenteFila, int columna) const {
    if (columna == Marca) return m_marcas[size_t(fuenteFila)] ? kMarcada : kVacia;
    const QVariant v = valor(fuenteFila, columna);
    if (esImporte(columna)) {
        // The money text of the amount (a Null reads as 0, as an empty cell does).
        const double d = aCentavos(v);
        return ModGlobal::FmtMoneda(QString::number(d, 'f', 4), 2, true);
    }
    return inhouse::gUtil().ValorCampo(v);
}

QString ModeloSaldos::Texto(int fila, int columna) const {
    if (fila < 0 || fila >= rowCount()) return QString();
    return textoFuente(fuente(fila), columna);
}

double ModeloSaldos::SaldoFila(int fila) const {
    if (fila < 0 || fila >= rowCount()) return 0;
    return aCentavos(valor(fuente(fila), Saldo));
}

QVariant ModeloSaldos::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    const int fila = index.row();
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return textoFuente(fuente(fila), col);
    case Qt::CheckStateRole:
        if (col == Marca) return m_marcas[size_t(fuente(fila))] ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (col == Marca) return int(Qt::AlignLeft | Qt::AlignTop);
        return int((alineadaDerecha(col) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // The stripe follows the grid row, not the account, so the colours keep alternating after a
    // sort.
    case Qt::BackgroundRole:
        // The picture view stripes the accounts: silver, white, silver...
        if (m_vista == VistaSaldos::Iconos && col != Marca)
            return fila % 2 == 0 ? QColor(192, 192, 192) : QColor(255, 255, 255);
        return QVariant();
    case Qt::DecorationRole:
        if (m_vista == VistaSaldos::Iconos && col == Marca) {
            const QPixmap p = imagen(fila);
            return p.isNull() ? QVariant() : QVariant(p);
        }
        return QVariant();
    // Gives the amount as a number already rounded to cents, so a caller need not parse the money
    // text back.
    case RolImporte:
        if (esImporte(col)) return aCentavos(valor(fuente(fila), col));
        return QVariant();
    default: return QVariant();
    }
}

QVariant ModeloSaldos::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return QVariant();
    static const QStringList nombres = {QString(),
                                        QStringLiteral("CODIGO"),
                                        QStringLiteral("RAZON_SOCIAL"),
                                        QStringLiteral("DEBE"),
                                        QStringLiteral("HABER"),
                                        QStringLiteral("SALDO"),
                                        QStringLiteral("TELEFONO"),
                                        QStringLiteral("CELULAR"),
                                        QStringLiteral("CONTACTO"),
                                        QStringLiteral("MAIL")};
    if (section == Marca) return m_vista == VistaSaldos::Iconos ? QStringLiteral("Imagen     ") : QString();
    return nombres.value(section);
}

Qt::ItemFlags ModeloSaldos::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The mark changes by the page's own click, double click and space bar rules, not by the view.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// An empty string means there is no such row, which differs from the text of an unmarked one.
QString ModeloSaldos::MarcaFila(int fila) const {
    if (fila < 0 || fila >= rowCount()) return QString();
    return m_marcas[size_t(fuente(fila))] ? kMarcada : kVacia;
}

// The mark is stored under the recordset row, so it stays with its account when the grid is
// sorted.
void ModeloSaldos::AlternaMarca(int fila) {
    if (fila < 0 || fila >= rowCount()) return;
    char& m = m_marcas[size_t(fuente(fila))];
    m = m ? 0 : 1;
    const QModelIndex ix = index(fila, Marca);
    emit dataChanged(ix, ix, {Qt::DisplayRole, Qt::CheckStateRole});
}

// Any text other than the two mark texts leaves all the marks as they were.
void ModeloSaldos::MarcarDesmarcar(const QString& marca) {
    char v;
    if (marca.compare(kMarcada, Qt::CaseInsensitive) == 0) v = 1;
    else if (marca.compare(kVacia, Qt::CaseInsensitive) == 0) v = 0;
    else return;
    std::fill(m_marcas.begin(), m_marcas.end(), v);
    if (!m_orden.empty())
        emit dataChanged(index(0, Marca), index(rowCount() - 1, Marca), {Qt::DisplayRole, Qt::CheckStateRole});
}

int ModeloSaldos::Marcadas() const { return int(std::count(m_marcas.begin(), m_marcas.end(), char(1))); }

// Sort keys are built once per recordset row, so the comparison can index them directly with the
// values held in m_orden. Amounts compare as rounded numbers, never as money text.
void ModeloSaldos::Ordena(int columna, bool descendente) {
    if (columna < 0 || columna >= Columnas || m_orden.empty()) return;
    struct Clave {
        bool numero = false;
        double n = 0;
        QString t;
    };
    std::vector<Clave> claves(m_orden.size());
    for (size_t i = 0; i < claves.size(); ++i) {
        Clave& c = claves[i];
        if (esImporte(columna)) {
            c.numero = true;
            c.n = aCentavos(valor(int(i), columna));
            continue;
        }
        c.t = textoFuente(int(i), columna);
        // Text that reads as a number sorts by value, so "9" comes before "10". Blank cells stay
        // text.
        if (!c.t.trimmed().isEmpty() && base::IsNumeric(c.t)) {
            c.numero = true;
            c.n = base::CDbl(c.t);
        }
    }
    auto menor = [&claves](int a, int b) {
        const Clave& x = claves[size_t(a)];
        const Clave& y = claves[size_t(b)];
        // Numbers go before texts in ascending order. Without this rule a column mixing both would
        // have no consistent ordering, which std::stable_sort requires.
        if (x.numero != y.numero) return x.numero;
        if (x.numero) return x.n < y.n;
        return x.t.compare(y.t, Qt::CaseInsensitive) < 0;
    };
    // Must be emitted before m_orden changes, so that views can save their persistent indexes
    // while the old order still holds.
    emit layoutAboutToBeChanged();
    const std::vector<int> antes = m_orden;
    // Descending swaps the arguments instead of reversing the result, so equal keys keep their
    // current relative order in both directions.
    if (descendente) std::stable_sort(m_orden.begin(), m_orden.end(), [&](int a, int b) { return menor(b, a); });
    else std::stable_sort(m_orden.begin(), m_orden.end(), menor);
    // The current row and the selection follow their accounts.
    std::vector<int> nueva(m_orden.size());
    // Inverts the new order, then maps old grid rows to new ones. With antes {0,1,2} and m_orden
    // {2,0,1}, nueva is {1,2,0}, so old row 0 moves to row 1 and old row 2 to row 0.
    for (size_t i = 0; i < m_orden.size(); ++i) nueva[size_t(m_orden[i])] = int(i);
    std::vector<int> nuevaFila(antes.size());
    for (size_t r = 0; r < antes.size(); ++r) nuevaFila[r] = nueva[size_t(antes[r])];
    MuevePersistentes(nuevaFila);
    emit layoutChanged();
}

// Prefers the account's own thumbnail, named by its trimmed code, and falls back to the picture of
// the kind. The result is empty when neither file exists or no kind is set.
QString ModeloSaldos::RutaImagen(int fila) const {
    if (fila < 0 || fila >= rowCount() || m_tipo.isEmpty()) return QString();
    const QString codigo = inhouse::gUtil().ValorCampo(valor(fuente(fila), Codigo)).trimmed();
    if (!m_carpeta.isEmpty()) {
        const QString miniatura = m_carpeta + m_tipo + QStringLiteral("/thumbs1/") + codigo + QStringLiteral(".bmp");
        if (QFileInfo::exists(miniatura)) return miniatura;
    }
    // The kind's picture is looked up once per load.
    if (!m_rutaTipoBuscada) {
        // Set before the search, so a missing file is remembered too and the folder is not
        // searched again for every row.
        m_rutaTipoBuscada = true;
        const QString tipo = base::findFileNoCase(base::programDir() + QStringLiteral("/Imagenes/ImagenesWeb"),
                                                  m_tipo + QStringLiteral(".gif"));
        m_rutaTipo = QFileInfo::exists(tipo) ? tipo : QString();
    }
    return m_rutaTipo;
}

// The cache key is the recordset row, so sorting does not invalidate it. A thumbnail that fails to
// load is cached as a null pixmap, and data() then gives no decoration for that row.
QPixmap ModeloSaldos::imagen(int fila) const {
    const int f = fuente(fila);
    auto it = m_imagenes.constFind(f);
    if (it != m_imagenes.constEnd()) return *it;
    const QString ruta = RutaImagen(fila);
    QPixmap p;
    // The extension tells the two sources apart: thumbnails are .bmp and the kind's picture is
    // .gif.
    if (!ruta.isEmpty() && !ruta.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)) {
        p.load(ruta);
    } else {
        // The kind's picture is the same for every account without a thumbnail: read it once. The
        // program carries its own when the program folder ships none.
        if (!m_imagenTipoLeida) {
            m_imagenTipoLeida = true;
            if (!ruta.isEmpty()) m_imagenTipo.load(ruta);
            if (m_imagenTipo.isNull()) {
                const QIcon icono =
                    ui::Icono(m_tipo == QLatin1String("Proveedores") ? QStringLiteral("x-office-address-book")
                                                                     : QStringLiteral("system-users"));
                m_imagenTipo = icono.pixmap(48, 48);
            }
        }
        p = m_imagenTipo;
    }
    m_imagenes.insert(f, p);
    return p;
}

// ---------------------------------------------------------------------------------------------

TotalesSaldos Totalizar(const ModeloSaldos& m) {
    // Fixed point with four decimals, as the currency sums are kept.
    qint64 positivos = 0, negativos = 0, total = 0;
    TotalesSaldos t;
    for (int i = 0; i < m.rowCount(); ++i) {
        // Scaling to integers keeps binary fractions from piling up over many rows; 12.34 becomes
        // 123400.
        const qint64 v = std::llround(m.SaldoFila(i) * 10000.0);
        // A zero balance counts as a positive case. Balances 100.50, 0 and -30.25 give two
        // positive cases for 100.50, one negative for 30.25 and a total of 70.25.
        if (v >= 0) {
            ++t.CasosPositivos;
            positivos += v;
        } else {
            ++t.CasosNegativos;
            // The negative side is summed as a magnitude, so Total equals TotalPositivos minus
            // TotalNegativos.
            negativos += -v;
        }
        total += v;
    }
    t.TotalPositivos = double(positivos) / 10000.0;
    t.TotalNegativos = double(negativos) / 10000.0;
    t.Total = double(total) / 10000.0;
    return t;
}

// When the setting is blank, a default is stored and then read back, so the path used is the one
// the configuration returns.
QString PreparaCarpetaImagenes() {
    QString carpeta = ModGlobal::Cfg(QStringLiteral("RutaImagenes")).trimmed();
    if (carpeta.isEmpty()) {
        ModGlobal::GrabaDfg(QStringLiteral("RutaImagenes"), QStringLiteral("Imagenes\\ImagenesWeb\\"), QString(), false,
                            QStringLiteral("DATOS"), true);
        carpeta = ModGlobal::Cfg(QStringLiteral("RutaImagenes")).trimmed();
    }
    carpeta = inhouse::gUtil().AgregaBarra(carpeta) + data::gBaseDatos().gDBName;
    // The folder lives in the writable data folder (the program folder may be read-only), where a
    // fresh installation has none of the folders above it yet.
    const QString absoluta = ui::CarpetaAbsoluta(carpeta);
    // mkpath creates the missing parents as well. A failure raises error 75 instead of returning a
    // folder that does not exist.
    if (!absoluta.isEmpty() && !QDir(absoluta).exists() && !QDir().mkpath(absoluta))
        throw base::VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + absoluta);
    // Returns the path as configured plus the database name, not the absolute form used to create
    // the folder.
    return carpeta;
}

QString FormatoTotal(double v) { return base::Format(v, QStringLiteral("###,###,##0.00")); }

} // namespace accounts
