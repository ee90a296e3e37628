/*
 * Turns a table name into a pick list and hands the chosen row back through the same arguments
 * that carried the column names in. The map first fills description, key and further column, the
 * names are checked, a select is composed from them, and the shared list object shows it. Whether
 * the definitions file exists decides how the list is called: with the table name plus the
 * statement, or with the statement alone. Because Clave and Extra change meaning from column name
 * to chosen value, the statement has to be built before the answer is read.
 */
#include "ui/ConsultarTabla.h"

#include "base/Paths.h"
#include "base/VbError.h"
#include "platform/inhouse/ConsultaCodigos.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ui {

namespace {

bool igual(const QString& a, const char* b) { return a.compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0; }
bool empieza(const QString& a, const char* b) { return a.startsWith(QString::fromUtf8(b), Qt::CaseInsensitive); }

// What follows the first occurrence of the prefix (found without regard to case).
QString tras(const QString& nombre, const char* prefijo) {
    // A name without the prefix comes back whole. "V_MA_ARTICULOS" with "V_MA_" gives "ARTICULOS".
    const qsizetype i = nombre.indexOf(QString::fromUtf8(prefijo), 0, Qt::CaseInsensitive);
    return i < 0 ? nombre : nombre.mid(i + qsizetype(qstrlen(prefijo)));
}
// Drops one final S at most, in either case: "Bancos" gives "Banco", while "Unidad" stays as it
// is.
QString sinS(const QString& s) { return s.endsWith(u'S', Qt::CaseInsensitive) ? s.chopped(1) : s; }

// The families whose key is derived from the name, in their own spelling.
const char* const kFamiliaA[] = {"V_TA_Cajas",       "V_TA_Bancos",   "V_TA_MotivoVta", "V_TA_MotivoCpra",   "V_TA_Deposito",
                                 "V_TA_Tecnicos",    "V_TA_Tareas",   "V_TA_Unidad",    "V_TA_TipoArticulo", "V_TA_Rubros",
                                 "V_TA_MotivoStock", "V_TA_CPRA_VTA", "V_TA_CATEGORIA", "V_TA_DESTINO",      "V_TA_ORIGEN"};
// Each prefix here is five characters long (P_TA_ or P_MA_), which the map relies on when it cuts
// the name with mid(5).
const char* const kFamiliaB[] = {"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion",   "P_TA_CentroMedico",
                                 "P_TA_FormasDePago", "P_MA_Empresas",      "P_TA_ZONARESIDENCIA",   "P_TA_ObraSocial",
                                 "P_TA_MotivoEgreso", "P_TA_Grupos",        "P_TA_EstadoBusqueda",   "P_TA_Areas",
                                 "P_TA_IDIOMAS",      "P_TA_TITULOs",       "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco",
                                 "P_TA_EstadoCivil"};
const char* const kFamiliaC[] = {"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_TipoArticulo", "TA_Rubros"};

template <size_t N>
const char* enFamilia(const QString& t, const char* const (&familia)[N]) {
    // Answers the list's spelling, not the caller's, so "v_ta_bancos" still derives the key
    // "IDBanco". Null means the table is in no entry of this family and lets the map's else-if
    // chain go on.
    for (const char* n : familia)
        if (igual(t, n)) return n;
    return nullptr;
}

// Overwrites all three outputs, so an empty extra also erases whatever the caller had passed in
// Extra.
void fija(QString& d, QString& c, QString& e, const QString& desc, const QString& clave, const QString& extra) {
    d = desc;
    c = clave;
    e = extra;
}

// Names that may go into the statement: identifiers (optionally owner-qualified; blanks only inside
// brackets, so that no further words can follow the name), or a list of column identifiers, or "*".
bool nombreTablaValido(const QString& s) {
    // At most one owner part is taken: "dbo.MA_CHOFERES" and "[MA CAJAS]" match, "MA_CHOFERES x"
    // and "a.b.c" do not.
    static const QRegularExpression re(QStringLiteral("^(?:(?:\\[[A-Za-z0-9_ ]+\\]|[A-Za-z_][A-Za-z0-9_]*)\\.)?"
                                                      "(?:\\[[A-Za-z_@#][A-Za-z0-9_ ]*\\]|[A-Za-z_@#][A-Za-z0-9_]*)$"));
    return re.match(s.trimmed()).hasMatch();
}
bool columnasValidas(const QString& s) {
    // "*" is admitted only as the first item; each comma must be followed by a column name.
    // "PATENTE,MODELO" and " * " match; an empty text, an alias or an expression does not.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\*|\\[?[A-Za-z_][A-Za-z0-9_]*\\]?)(\\s*,\\s*(\\[?[A-Za-z_][A-Za-z0-9_]*\\]?))*\\s*$"));
    return re.match(s).hasMatch();
}

// An empty description or key fails here too, so a table the map does not know needs columns
// supplied by the caller.
void compruebaNombres(const QString& tabla, const QString& desc, const QString& clave) {
    if (!nombreTablaValido(tabla))
        throw base::VbError(5, QStringLiteral("La consulta no admite la tabla \"%1\"").arg(tabla),
                            QStringLiteral("ConsultarTabla"));
    if (!columnasValidas(desc) || !columnasValidas(clave))
        throw base::VbError(
            5, QStringLiteral("La consulta de \"%1\" no admite las columnas \"%2\", \"%3\"").arg(tabla, desc, clave),
            QStringLiteral("ConsultarTabla"));
}

} // namespace

// The first matching branch wins, so whole names must stay ahead of the TA_ and MA_ prefix
// branches. Placed after them, TA_USUARIOS would get the key CODIGO instead of NOMBRE.
void MapaColumnasConsulta(QString& t, QString& d, QString& c, QString& e) {
    const QString seis = t.left(6);
    if (igual(t, "vt_proveedores") || igual(t, "vt_clientes")) {
        fija(d, c, e, "Razon_Social", "Codigo", "");
    } else if (igual(t, "TA_COMPROBANTES") || igual(t, "V_TA_Cpte")) {
        // The caller's table name itself changes here, and the statement is later built on the
        // view.
        t = QStringLiteral("VT_TA_Cpte");
        fija(d, c, e, "Descripcion", "Codigo", "");
    } else if (igual(t, "V_TA_PERCEPCION")) {
        fija(d, c, e, "DESCRIPCION", "IDPERCEPCION", "");
    } else if (igual(t, "V_TA_RETENCIONES")) {
        fija(d, c, e, "DESCRIPCION", "IDRETENCION", "");
    } else if (igual(t, "V_TA_UNIDADNEGOCIO")) {
        fija(d, c, e, "DESCRIPCION", "CODIGO", "");
    } else if (igual(t, "V_ta_PoliticaPrecios")) {
        fija(d, c, e, "Descripcion", "codigo", "");
    } else if (igual(t, "V_TA_CATEGORIAARTICULO")) {
        fija(d, c, e, "DESCRIPCION", "idcategoria", "");
    } else if (const char* a = enFamilia(t, kFamiliaA)) {
        const QString n = QString::fromUtf8(a);
        // For example "V_TA_Rubros" loses its prefix and final S and gives "IDRubro". The names
        // below do not follow that pattern and replace the derived key.
        QString clave = QStringLiteral("ID") + sinS(tras(n, "V_TA_"));
        if (igual(n, "V_TA_Cajas")) clave = QStringLiteral("IDCajas");
        else if (igual(n, "V_TA_TipoArticulo")) clave = QStringLiteral("IDTIPO");
        else if (igual(n, "V_TA_CPRA_VTA")) clave = QStringLiteral("IDCOND_CPRA_VTA");
        fija(d, c, e, igual(n, "V_TA_Tecnicos") ? QStringLiteral("NOMBRE") : QStringLiteral("DESCRIPCION"), clave, "");
    } else if (const char* b = enFamilia(t, kFamiliaB)) {
        const QString n = QString::fromUtf8(b);
        const QString parte = n.mid(5);
        // "P_TA_Grupos" gives "IDGrupo", but "P_TA_Areas" keeps its S and gives "IDAreas".
        const QString clave = QStringLiteral("ID") + (igual(n, "P_TA_Areas") ? parte : sinS(parte));
        fija(d, c, e, igual(n, "P_MA_Empresas") ? QStringLiteral("NombreEmpresa") : QStringLiteral("Descripcion"), clave,
             "");
    } else if (igual(t, "P_SINDICATOS")) {
        fija(d, c, e, "Descripcion", "IdSindicato", "");
    } else if (igual(t, "P_TA_Funciones")) {
        // The final S stays here, giving "IDFunciones"; passing it through sinS would name another
        // column.
        fija(d, c, e, "DESCRIPCION", QStringLiteral("ID") + QStringLiteral("P_TA_Funciones").mid(5), "");
    } else if (const char* cc = enFamilia(t, kFamiliaC)) {
        const QString n = QString::fromUtf8(cc);
        const QString clave =
            igual(n, "TA_TipoArticulo") ? QStringLiteral("IDTIPO") : QStringLiteral("ID") + sinS(tras(n, "TA_"));
        fija(d, c, e, "DESCRIPCION", clave, "");
    } else if (igual(t, "P_MA_Clientes")) {
        fija(d, c, e, "RAZON_SOCIAL", "IDCLIENTE", "");
    } else if (igual(t, "TA_Cpte")) {
        fija(d, c, e, "DESCRIPCION", "CODIGO", "DESCRIPCION");
    } else if (igual(t, "V_TA_VENDEDORES")) {
        fija(d, c, e, "NOMBRE", "idvendedor", "NOMBRE");
    } else if (igual(t, "V_MA_ARTICULOS")) {
        fija(d, c, e, "DESCRIPCION", QStringLiteral("ID") + sinS(tras(QStringLiteral("V_MA_ARTICULOS"), "V_MA_")),
             "DESCRIPCION");
    } else if (igual(t, "V_MV_COTIZAR")) {
        fija(d, c, e, "COT_OBSERVACIONES", "IDARTICULO", "COT_OBSERVACIONES");
    } else if (igual(t, "MA_ARTICULOS")) {
        fija(d, c, e, "DESCRIPCION", QStringLiteral("ID") + sinS(tras(QStringLiteral("MA_ARTICULOS"), "MA_")),
             "DESCRIPCION");
    } else if (igual(t, "MA_MODELOS")) {
        fija(d, c, e, "NOMBRE", "NOMBRE", "NOMBRE");
    } else if (igual(t, "MA_CHOFERES")) {
        fija(d, c, e, "APELLIDO", "CODIGO", "NOMBRES");
    } else if (igual(t, "MA_DESTINATARIOS")) {
        fija(d, c, e, "NOMBRE", "CODIGO", "NOMBRE");
    } else if (igual(t, "MA_VEHICULOS")) {
        // The description may be a list of columns, which is why columnasValidas accepts commas.
        fija(d, c, e, "PATENTE,TIPO_VEHICULO,MODELO,TIPO", "PATENTE", "MODELO");
    } else if (igual(t, "MV_EJERCICIOS")) {
        fija(d, c, e, "DESCRIPCION", "PERIODO", "DESCRIPCION");
    } else if (igual(t, "TA_USUARIOS")) {
        fija(d, c, e, "NOMBRE", "NOMBRE", "");
    } else if (empieza(t, "TA_")) {
        // Catches the TA_ tables that no earlier branch named.
        fija(d, c, e, "DESCRIPCION", "CODIGO", "DESCRIPCION");
    } else if (empieza(t, "MA_")) {
        // Only the first six characters count, so every table starting with MA_PRO shares these
        // columns. MA_CLI differs in its further column, the branch code.
        if (igual(seis, "MA_PRO") || igual(seis, "MA_VEN") || igual(seis, "MA_TRA") || igual(seis, "MA_CON") ||
            igual(seis, "MA_AGE"))
            fija(d, c, e, "Razon_Social", "Codigo", "Razon_Social");
        else if (igual(seis, "MA_CLI")) fija(d, c, e, "Razon_Social", "Codigo", "Codigo_sucursal");
        else fija(d, c, e, "Descripcion", "Codigo", "Descripcion");
    } else if (empieza(t, "[MA") && igual(seis, "[MA_CA")) {
        fija(d, c, e, "nombre", "Codigo", "nombre");
    } else if (empieza(t, "MV_") && igual(seis, "MV_PRO")) {
        fija(d, c, e, "ASUNTO", "ID", "ASUNTO");
    }
    // Stands outside the chain because this table also starts with TA_: the prefix branch has
    // already set DESCRIPCION and CODIGO, and this replaces them.
    if (igual(t, "ta_codigospostales")) fija(d, c, e, "LOCALIDAD", "cp", "LOCALIDAD");
}

void ConsultarTabla(QString& Tabla, QString& Descripcion, QString& Clave, QString& Extra, bool Mostrar,
                    const QString& Condicion, bool* ExtraDevuelto) {
    // Cleared before anything can return or throw, so true is seen only after a value was really
    // read from the list.
    if (ExtraDevuelto) *ExtraDevuelto = false;
    MapaColumnasConsulta(Tabla, Descripcion, Clave, Extra);
    const bool hayArchivo = QFileInfo::exists(base::dataFile(QStringLiteral("consultas.qzt")));
    // Nothing is shown on this exit, and the arguments hold the map's column names: Clave is not a
    // chosen key here.
    if (!hayArchivo && !Mostrar) return;

    inhouse::ConsultaCodigos& lista = inhouse::gConsultaCodigos();
    if (hayArchivo) {
        // The map gave "Codigo" for these two; only the letter case changes.
        if (igual(Tabla, "VT_CLIENTES") || igual(Tabla, "VT_PROVEEDORES")) Clave = QStringLiteral("CODIGO");
        compruebaNombres(Tabla, Descripcion, Clave);
        const QString sentencia =
            QStringLiteral("select ") + Descripcion + u',' + Clave + QStringLiteral(" from ") + Tabla + u' ' + Condicion;
        // The list object is shared between look-ups, so its key and further columns are set again
        // before each showing.
        lista.CampoClave = Clave;
        // The further column goes with this showing only.
        QStringList adicionales;
        if (!Extra.isEmpty()) adicionales << Extra;
        lista.CamposAdicionales = adicionales;
        lista.MuestraConsulta(Tabla, adicionales, QString(), QString(), Condicion, sentencia, 0, QString());
        const QString codigo = lista.CodigoSeleccionado();
        if (!codigo.isEmpty()) {
            // From here Clave holds the chosen key and no longer the column's name. If the list
            // returns no further values, Extra keeps the column name and ExtraDevuelto stays
            // false.
            Clave = codigo;
            const QStringList sel = lista.Seleccionados();
            if (!sel.isEmpty()) {
                Extra = sel.first();
                if (ExtraDevuelto) *ExtraDevuelto = true;
            }
        } else {
            // An empty code means nothing was chosen; both are emptied so that a column name is
            // not taken for a value.
            Clave.clear();
            Extra.clear();
        }
        return;
    }
    // No definitions file: the composed statement alone.
    if (Descripcion.trimmed().isEmpty()) Descripcion = QStringLiteral(" * ");
    // Checked after the default is filled in, so a blank description passes as "*", while a blank
    // key is still refused.
    compruebaNombres(Tabla, Descripcion, Clave);
    lista.CampoClave = Clave;
    // Removes the further column an earlier look-up may have left in the shared list.
    lista.CamposAdicionales.clear();
    const QString sentencia =
        QStringLiteral("select ") + Descripcion + u',' + Clave + QStringLiteral(" from ") + Tabla + u' ' + Condicion;
    lista.MuestraConsulta(sentencia, QStringList(), QString(), QString(), QString(), QString(), 0, QString());
    // Extra is not read back on this path: for MA_CHOFERES it still says "NOMBRES", and
    // ExtraDevuelto remains false.
    Clave = lista.CodigoSeleccionado();
}

} // namespace ui
