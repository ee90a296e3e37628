/*
 * Builds the search over clients, suppliers, technicians and contacts, and shows its result as a
 * plain table or with a picture column in front. ArmaSentenciaContactos writes the SQL and its
 * values from the kTipos table; the recordset opened with them goes to ModeloContactos::Carga. The
 * model copies no rows but reads cells from that recordset when asked, and keeps the pictures it
 * has loaded. The remaining functions give the column widths and turn an entry's category and key
 * into the program call that edits it.
 */
#include "accounts/Contactos.h"

#include "base/Paths.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <cmath>

namespace accounts {

namespace {

// The pieces are joined as select, fuente, "where (", nombre, " LIKE ?" and cierre, so cierre must
// begin with the closing parenthesis and may add further conditions.
struct Tipo {
    const char* select;
    const char* fuente;
    const char* nombre;
    const char* cierre;
};

// Indexed like OpcionesContactos::Tipos. Each SELECT must give the same eight columns in the same
// order, because UNION matches them by position and the model reads the key at 0 and the category
// at 6. The contact's ID is converted to text to share a column with the codes of the other kinds.
const Tipo kTipos[4] = {
    {" SELECT Vt_Clientes.Codigo as Cuenta, Vt_Clientes.RAZON_SOCIAL AS NOMBRE, ISNULL(Vt_Clientes.CALLE,'') + ' ' + "
     "ISNULL(Vt_Clientes.NUMERO,'') AS DOMICILIO, VT_CLIENTES.LOCALIDAD, ISNULL(Vt_Clientes.FAX, '') as CELULAR, "
     "VT_CLIENTES.TELEFONO,'CLIENTES' AS CATEGORIA, CONTACTO ",
     "FROM VT_CLIENTES ", "vt_clientes.Razon_Social", ") AND vt_clientes.DADA_DE_BAJA = 0 "},
    {"SELECT Vt_Proveedores.Codigo as Cuenta,Vt_PROVEEDORES.RAZON_SOCIAL AS NOMBRE, ISNULL(VT_PROVEEDORES.CALLE,'') + ' "
     "' + ISNULL(VT_PROVEEDORES.NUMERO,'') AS DOMICILIO,VT_PROVEEDORES.LOCALIDAD, ISNULL(VT_PROVEEDORES.FAX, '') as "
     "CELULAR, VT_PROVEEDORES.TELEFONO,'PROVEEDORES' AS CATEGORIA, CONTACTO ",
     "FROM Vt_PROVEEDORES ", "vt_Proveedores.Razon_Social", ") AND VT_PROVEEDORES.DADA_DE_BAJA = 0 "},
    {"SELECT V_ta_tecnicos.idtecnico as Cuenta, V_TA_TECNICOS.NOMBRE AS NOMBRE, V_TA_TECNICOS.DOMICILIO AS DOMICILIO, "
     "V_TA_TECNICOS.LOCALIDAD,'' as CELULAR, V_TA_TECNICOS.TELEFONO,'TECNICOS' AS CATEGORIA,'' AS CONTACTO ",
     "From V_TA_TECNICOS ", "V_TA_TECNICOS.NOMBRE", ")"},
    {"SELECT CONVERT(NVARCHAR,MA_CONTACTOS.ID) AS CUENTA, MA_CONTACTOS.NOMBRE_Y_APELLIDO AS NOMBRE, "
     "MA_CONTACTOS.DOMICILIO, MA_CONTACTOS.LOCALIDAD, ISNULL(MA_CONTACTOS.Fax, '') as CELULAR , MA_CONTACTOS.TELEFONO,"
     "'CONTACTOS' AS CATEGORIA, '' AS CONTACTO ",
     "FROM MA_CONTACTOS ", "MA_CONTACTOS.NOMBRE_Y_APELLIDO", ")"},
};

constexpr int kCategoria = 6;

} // namespace

// With two kinds chosen and " sur " typed, the statement has two marks and both values are
// "%sur%". Blank text becomes "%" and matches any name that is not null. With no kind chosen the
// SQL stays empty, so the caller must check before opening it.
SentenciaContactos ArmaSentenciaContactos(const OpcionesContactos& o) {
    SentenciaContactos s;
    const QString buscar = o.Buscar.trimmed();
    // The typed text is a value of the pattern: its "%" and "_" stay wildcards, its quotes are data.
    const QString patron = buscar.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + buscar + QLatin1Char('%');
    QStringList partes;
    for (int i = 0; i < 4; ++i) {
        if (!o.Tipos[size_t(i)]) continue;
        const Tipo& t = kTipos[i];
        partes << QLatin1String(t.select) + QLatin1String(t.fuente) + QStringLiteral("where (") + QLatin1String(t.nombre) +
                      QStringLiteral(" LIKE ?") + QLatin1String(t.cierre);
        s.valores << patron;
    }
    // The ORDER BY stands once at the end and sorts the whole union by the shared alias NOMBRE.
    // UNION also merges rows that are equal in every column.
    if (!partes.isEmpty()) s.sql = partes.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY NOMBRE");
    return s;
}

void ModeloContactos::Carga(const std::shared_ptr<ado::Recordset>& rs, VistaContactos vista,
                            const QString& carpetaImagenes) {
    beginResetModel();
    m_rs = rs;
    m_vista = vista;
    m_carpeta = carpetaImagenes;
    m_vacias = 0;
    // Pictures are remembered by row number, which means another entry once the recordset changes.
    m_imagenes.clear();
    m_iconos.clear();
    endResetModel();
}

void ModeloContactos::Limpia(int columnas) {
    beginResetModel();
    m_rs.reset();
    m_vista = VistaContactos::Lista;
    // Without a recordset the model shows one blank row of this many columns, or no row when it is
    // 0.
    m_vacias = columnas;
    m_imagenes.clear();
    endResetModel();
}

int ModeloContactos::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (!m_rs) return m_vacias > 0 ? 1 : 0;
    // ADO answers -1 when the number of records is not known; the model then shows no rows.
    return int(std::max(0L, m_rs->RecordCount()));
}

int ModeloContactos::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (!m_rs) return m_vacias;
    return m_rs->Fields().Count() + (m_vista == VistaContactos::Iconos ? 1 : 0);
}

QString ModeloContactos::Texto(int fila, int campo) const {
    if (!m_rs || fila < 0 || fila >= rowCount()) return QString();
    return inhouse::gUtil().ValorCampo(m_rs->value(fila, campo));
}

// Tries the entry's own thumbnail first, then the icon of its category. Client 1001 looks for
// CLIENTES/thumbs1/1001.bmp and then CLIENTES.gif; contacts borrow the clients' icon. Empty when
// neither exists. m_carpeta must end in a separator, as the category is appended directly.
QString ModeloContactos::RutaImagen(int fila) const {
    const QString categoria = Texto(fila, kCategoria).trimmed();
    if (!m_carpeta.isEmpty()) {
        const QString miniatura =
            m_carpeta + categoria + QStringLiteral("/thumbs1/") + Texto(fila, 0).trimmed() + QStringLiteral(".bmp");
        if (QFileInfo::exists(miniatura)) return miniatura;
    }
    const QString palabra =
        categoria.compare(QLatin1String("CONTACTOS"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Clientes") : categoria;
    const QString icono =
        base::findFileNoCase(base::programDir() + QStringLiteral("/Imagenes/ImagenesWeb"), palabra + QStringLiteral(".gif"));
    return QFileInfo::exists(icono) ? icono : QString();
}

QVariant ModeloContactos::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_rs) return {};
    const bool iconos = m_vista == VistaContactos::Iconos;
    // The picture column shifts the fields by one: in the icon view column 0 becomes -1, which
    // stands for the picture, and column 1 is field 0.
    const int campo = index.column() - (iconos ? 1 : 0);
    switch (role) {
    case Qt::DisplayRole: return campo >= 0 ? QVariant(Texto(index.row(), campo)) : QVariant();
    case Qt::DecorationRole: {
        if (campo >= 0) return {};
        auto it = m_imagenes.constFind(index.row());
        if (it != m_imagenes.constEnd()) return *it;
        const QString ruta = RutaImagen(index.row());
        QPixmap p;
        if (!ruta.isEmpty()) {
            // A kind's icon is read once for every entry without a thumbnail.
            if (ruta.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) {
                if (!m_iconos.contains(ruta)) m_iconos.insert(ruta, QPixmap(ruta).scaledToHeight(58));
                p = m_iconos.value(ruta);
            } else {
                p = QPixmap(ruta).scaledToHeight(58, Qt::SmoothTransformation);
            }
        }
        // An empty picture is stored as well, so an entry without one is not searched for on disk
        // at each repaint.
        m_imagenes.insert(index.row(), p);
        return p;
    }
    case Qt::BackgroundRole:
        if (!iconos || campo < 0) return {};
        return QBrush(index.row() % 2 == 0 ? QColor(192, 192, 192) : QColor(Qt::white));
    case Qt::TextAlignmentRole: return iconos ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter)) : QVariant();
    default: return {};
    }
}

QVariant ModeloContactos::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_rs) return {};
    const bool iconos = m_vista == VistaContactos::Iconos;
    if (iconos && section == 0) return QStringLiteral("Imagen     ");
    const int campo = section - (iconos ? 1 : 0);
    if (campo < 0 || campo >= m_rs->Fields().Count()) return {};
    return m_rs->Fields().Item(campo).Name();
}

QList<int> AnchosAjustados(const QList<int>& anchos, int objetivo) {
    double total = 0;
    for (int a : anchos) total += a;
    QList<int> r;
    for (int a : anchos) {
        // nearbyint rounds to the nearest, halves to even, in the default rounding mode.
        const double parte = total > 0 ? std::nearbyint(a * 100.0 / total) : 0;
        r << int(std::nearbyint(parte * objetivo / 100.0));
    }
    return r;
}

// Eight widths for the eight columns of kTipos; the two icon lists have a ninth in front for the
// picture.
QList<int> AnchosListaContactos() { return {1500, 3600, 3000, 3600, 1200, 1200, 1200, 3600}; }
QList<int> AnchosIconosCarga() { return {1200, 1200, 3600, 2500, 3600, 1200, 1200, 1200, 3600}; }
QList<int> AnchosIconosAjuste() { return {1200, 1500, 3600, 3000, 3600, 1200, 1200, 1200, 3600}; }

// Clients and suppliers open the same program, told apart by the digit placed right before the
// key: client 1001 is passed as 11001. The category is compared without regard to case or outer
// blanks, and an unknown one gives an empty result.
EdicionContacto EdicionDe(const QString& categoria, const QString& clave) {
    const QString k = categoria.trimmed().toUpper();
    const QString maestroCuentas = QStringLiteral("shell:kv000cl");
    if (k == QLatin1String("CLIENTES"))
        return {maestroCuentas, {QStringLiteral("@PARAMETROADICIONAL=1") + clave + QStringLiteral("; ")}};
    if (k == QLatin1String("PROVEEDORES"))
        return {maestroCuentas, {QStringLiteral("@PARAMETROADICIONAL=0") + clave + QStringLiteral(";")}};
    if (k == QLatin1String("TECNICOS"))
        return {QStringLiteral("shell:kv000te"), {QStringLiteral("@PARAMETROADICIONAL=") + clave + QStringLiteral(";")}};
    if (k == QLatin1String("CONTACTOS"))
        return {QStringLiteral("shell:kv000co"), {QStringLiteral("@PARAMETROADICIONAL=") + clave + QStringLiteral(";")}};
    return {};
}

} // namespace accounts
