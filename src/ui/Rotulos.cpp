/*
 * Turns the names of database tables, views and columns into Spanish labels that a person can
 * read. A name is first cleaned of brackets and qualifiers, and one that already reads like a
 * label is handed back untouched. The rest is looked up whole in a table of fixed labels, then
 * again without its family prefixes. If both lookups miss, the name is cut into words,
 * abbreviations are expanded, accents are restored and the first letter is capitalised. The lookup
 * tables are constant and built on first use, so calls leave nothing behind that affects later
 * ones.
 */
#include "ui/Rotulos.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace ui {

namespace {

// The tables, views and columns the program shows, by their names in capitals.
const QHash<QString, QString>& conocidos() {
    // Keys must be in capitals, without brackets or schema, because the lookups use the cleaned
    // name in capitals. An entry is needed where the word rules cannot find the label: RAZONSOCIAL
    // has no visible word boundary and would come out as "Razonsocial", and TA_ESTADOS would
    // become "Estados" instead of "Provincias". A key that starts with a family prefix can be
    // matched only by the first lookup, since the second one runs after such prefixes are gone.
    static const QHash<QString, QString> t = {
        // tables and views
        {QStringLiteral("VT_CLIENTES"), QStringLiteral("Clientes")},
        {QStringLiteral("VT_CLIENTESVS"), QStringLiteral("Clientes")},
        {QStringLiteral("VT_PROVEEDORES"), QStringLiteral("Proveedores")},
        {QStringLiteral("MA_CUENTAS"), QStringLiteral("Cuentas")},
        {QStringLiteral("SS_MA_CUENTAS"), QStringLiteral("Cuentas")},
        {QStringLiteral("MA_CUENTASADIC"), QStringLiteral("Datos adicionales de cuentas")},
        {QStringLiteral("MA_CONTACTOS"), QStringLiteral("Contactos")},
        {QStringLiteral("VT_MA_CUENTAS_CONTACTOS"), QStringLiteral("Contactos de cuentas")},
        {QStringLiteral("VT_E_MAIL"), QStringLiteral("Direcciones de e-mail")},
        {QStringLiteral("V_MA_EMAIL"), QStringLiteral("Eventos de e-mail")},
        {QStringLiteral("V_TA_TECNICOS"), QStringLiteral("Técnicos")},
        {QStringLiteral("V_TA_TAREAS"), QStringLiteral("Tareas")},
        {QStringLiteral("V_TA_STATUS"), QStringLiteral("Estados")},
        {QStringLiteral("V_MA_MANTENIMIENTOS"), QStringLiteral("Mantenimientos")},
        {QStringLiteral("VT_MANTENIMIENTOS_PRO"), QStringLiteral("Mantenimientos")},
        {QStringLiteral("V_TA_VENDEDORES"), QStringLiteral("Vendedores")},
        {QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("Artículos")},
        {QStringLiteral("MA_ARTICULOS"), QStringLiteral("Artículos")},
        {QStringLiteral("STK_MA_ARTICULOS"), QStringLiteral("Artículos con stock")},
        {QStringLiteral("V_TA_UNIDADNEGOCIO"), QStringLiteral("Unidades de negocio")},
        {QStringLiteral("UNIDADNEGOCIO"), QStringLiteral("Unidades de negocio")},
        {QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("Depósitos")},
        {QStringLiteral("SS_V_TA_DEPOSITO"), QStringLiteral("Depósitos")},
        {QStringLiteral("V_TA_CAJAS"), QStringLiteral("Cajas")},
        {QStringLiteral("V_TA_CPTE"), QStringLiteral("Comprobantes")},
        {QStringLiteral("VT_TA_CPTE"), QStringLiteral("Comprobantes")},
        {QStringLiteral("TA_CPTE"), QStringLiteral("Comprobantes")},
        {QStringLiteral("V_MV_CPTE"), QStringLiteral("Comprobantes")},
        {QStringLiteral("V_OT_PENDIENTES"), QStringLiteral("Órdenes de trabajo pendientes")},
        {QStringLiteral("V_TA_PERCEPCION"), QStringLiteral("Percepciones")},
        {QStringLiteral("V_TA_RETENCIONES"), QStringLiteral("Retenciones")},
        {QStringLiteral("V_TA_CATEGORIAARTICULO"), QStringLiteral("Categorías de artículos")},
        {QStringLiteral("V_TA_POLITICAPRECIOS"), QStringLiteral("Políticas de precios")},
        {QStringLiteral("MA_DESTINATARIOS"), QStringLiteral("Destinatarios")},
        {QStringLiteral("TA_CODIGOSPOSTALES"), QStringLiteral("Códigos postales")},
        {QStringLiteral("TA_ESTADOS"), QStringLiteral("Provincias")},
        {QStringLiteral("TA_CONDIVA"), QStringLiteral("Condiciones de IVA")},
        {QStringLiteral("TA_TIPODOCUMENTO"), QStringLiteral("Tipos de documento")},
        {QStringLiteral("TA_USUARIOS"), QStringLiteral("Usuarios")},
        {QStringLiteral("TA_TIPICOS"), QStringLiteral("Textos típicos")},
        {QStringLiteral("MV_EJERCICIOS"), QStringLiteral("Ejercicios")},
        {QStringLiteral("MA_CHOFERES"), QStringLiteral("Choferes")},
        {QStringLiteral("MA_VEHICULOS"), QStringLiteral("Vehículos")},
        {QStringLiteral("MA_MODELOS"), QStringLiteral("Modelos")},
        {QStringLiteral("P_MA_CLIENTES"), QStringLiteral("Clientes")},
        {QStringLiteral("VT_MAPINFO_CALLES"), QStringLiteral("Calles")},
        {QStringLiteral("MAPINFO_LOCALIDADES"), QStringLiteral("Localidades")},
        {QStringLiteral("V_MV_TROPA"), QStringLiteral("Tropas")},
        {QStringLiteral("V_MV_TROPA_STOCK"), QStringLiteral("Stock de tropas")},
        {QStringLiteral("MV_AGENDANOVEDADES"), QStringLiteral("Novedades")},
        // columns
        {QStringLiteral("CODIGO"), QStringLiteral("Código")},
        {QStringLiteral("RAZON_SOCIAL"), QStringLiteral("Razón social")},
        {QStringLiteral("RAZONSOCIAL"), QStringLiteral("Razón social")},
        {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Número de documento")},
        {QStringLiteral("DOCUMENTO_TIPO"), QStringLiteral("Tipo de documento")},
        {QStringLiteral("DOCUMENTONUMERO"), QStringLiteral("Número de documento")},
        {QStringLiteral("DOCUMENTOTIPO"), QStringLiteral("Tipo de documento")},
        {QStringLiteral("DADA_DE_BAJA"), QStringLiteral("Dada de baja")},
        {QStringLiteral("CPOSTAL"), QStringLiteral("Código postal")},
        {QStringLiteral("CODIGOPOSTAL"), QStringLiteral("Código postal")},
        {QStringLiteral("CP"), QStringLiteral("Código postal")},
        {QStringLiteral("MAIL"), QStringLiteral("E-mail")},
        {QStringLiteral("EMAIL"), QStringLiteral("E-mail")},
        {QStringLiteral("E_MAIL"), QStringLiteral("E-mail")},
        {QStringLiteral("CONDICIONIVA"), QStringLiteral("Condición de IVA")},
        {QStringLiteral("CODIGOOPCIONAL"), QStringLiteral("Código opcional")},
        {QStringLiteral("IDLISTA"), QStringLiteral("Lista de precios")},
        {QStringLiteral("TIPOVISTA"), QStringLiteral("Tipo de cuenta")},
        {QStringLiteral("MEDIODEPAGO"), QStringLiteral("Medio de pago")},
        {QStringLiteral("CAJAYBANCO"), QStringLiteral("Caja y banco")},
        {QStringLiteral("HORASESTIMADAS"), QStringLiteral("Horas estimadas")},
        {QStringLiteral("DESCRIPCIONADICIONAL"), QStringLiteral("Descripción adicional")},
        {QStringLiteral("HABILITARPARA"), QStringLiteral("Habilitada para")},
        {QStringLiteral("VALORCOSTO"), QStringLiteral("Valor de costo")},
        {QStringLiteral("VALORHORA"), QStringLiteral("Valor hora")},
        {QStringLiteral("VALORHORA_S_IVA"), QStringLiteral("Valor hora sin IVA")},
        {QStringLiteral("PIDEKM"), QStringLiteral("Pide km")},
        {QStringLiteral("PIDEFHPRESENTACION"), QStringLiteral("Pide fecha de presentación")},
        {QStringLiteral("PIDEFHEMISION"), QStringLiteral("Pide fecha de emisión")},
        {QStringLiteral("PIDENROEXP"), QStringLiteral("Pide número de expediente")},
        {QStringLiteral("PIDEFHENTREGA"), QStringLiteral("Pide fecha de entrega")},
        {QStringLiteral("CODIGOESTADO"), QStringLiteral("Código de estado")},
        {QStringLiteral("POSIBLESESTADOPREVIO"), QStringLiteral("Estados previos posibles")},
        {QStringLiteral("USUARIOASOCIADO"), QStringLiteral("Usuario asociado")},
        {QStringLiteral("OCULTARCLIENTE"), QStringLiteral("Ocultar cliente")},
        {QStringLiteral("NOMBRE_Y_APELLIDO"), QStringLiteral("Nombre y apellido")},
        {QStringLiteral("CUENTAREL"), QStringLiteral("Cuenta relacionada")},
        {QStringLiteral("MAILPGCB"), QStringLiteral("E-mail de pagos y cobros")},
        {QStringLiteral("MAILOT"), QStringLiteral("E-mail de órdenes de trabajo")},
        {QStringLiteral("MAILOC"), QStringLiteral("E-mail de órdenes de compra")},
        {QStringLiteral("UNEGOCIO"), QStringLiteral("Unidad de negocio")},
        {QStringLiteral("PDV"), QStringLiteral("Punto de venta")},
        {QStringLiteral("USAEFC"), QStringLiteral("Usa factura electrónica")},
        {QStringLiteral("RUTA_REPORTE"), QStringLiteral("Ruta del reporte")},
        {QStringLiteral("HSACTUALES"), QStringLiteral("Horas actuales")},
        {QStringLiteral("HSMANTENIMIENTO"), QStringLiteral("Horas de mantenimiento")},
        {QStringLiteral("HSSEMANALES"), QStringLiteral("Horas semanales")},
        {QStringLiteral("HSMANTENIMIENTOESP"), QStringLiteral("Horas de mantenimiento completo")},
        {QStringLiteral("FHULTIMOMANTENIMIENTO"), QStringLiteral("Último mantenimiento")},
        {QStringLiteral("FHPROXIMOMANTENIMIENTO"), QStringLiteral("Próximo mantenimiento")},
        {QStringLiteral("FHULTIMOMANTENIMIENTOESP"), QStringLiteral("Último mantenimiento completo")},
        {QStringLiteral("FHPROXIMOMANTENIMIENTOESP"), QStringLiteral("Próximo mantenimiento completo")},
        {QStringLiteral("IDMANTENIMIENTO"), QStringLiteral("Tipo de mantenimiento")},
        {QStringLiteral("CODIGOMANT"), QStringLiteral("Código de mantenimiento")},
        {QStringLiteral("TULTMANTENIMIENTO"), QStringLiteral("Tipo del último mantenimiento")},
        {QStringLiteral("ULTIMASECUENCIA"), QStringLiteral("Última secuencia")},
        {QStringLiteral("IDARTICULO"), QStringLiteral("Código de artículo")},
        {QStringLiteral("DESCRIPABREV"), QStringLiteral("Descripción abreviada")},
        {QStringLiteral("IDUNIDAD"), QStringLiteral("Unidad")},
        {QStringLiteral("CODIGOBARRA"), QStringLiteral("Código de barras")},
        {QStringLiteral("PUNTOPEDIDO"), QStringLiteral("Punto de pedido")},
        {QStringLiteral("TC"), QStringLiteral("Tipo de comprobante")},
        {QStringLiteral("IDCOMPROBANTE"), QStringLiteral("Comprobante")},
        {QStringLiteral("IDCOMPLEMENTO"), QStringLiteral("Complemento")},
        {QStringLiteral("FECHAHORA"), QStringLiteral("Fecha y hora")},
        {QStringLiteral("FECHAESTINICIO"), QStringLiteral("Inicio estimado")},
        {QStringLiteral("FECHAESTFIN"), QStringLiteral("Fin estimado")},
        {QStringLiteral("FECHAREALFIN"), QStringLiteral("Fin real")},
        {QStringLiteral("FECHAINICIO"), QStringLiteral("Fecha de inicio")},
        {QStringLiteral("FECHAFIN"), QStringLiteral("Fecha de fin")},
        {QStringLiteral("NROEXP"), QStringLiteral("Número de expediente")},
        {QStringLiteral("NOMBRECUENTA"), QStringLiteral("Nombre de la cuenta")},
        {QStringLiteral("FECHADTE"), QStringLiteral("Fecha del DTE")},
        {QStringLiteral("NROGUIA"), QStringLiteral("Número de guía")},
        {QStringLiteral("CUITVENDEDOR"), QStringLiteral("CUIT del vendedor")},
        {QStringLiteral("STREET"), QStringLiteral("Calle")},
        {QStringLiteral("NOMBREEMPRESA"), QStringLiteral("Nombre de la empresa")},
        {QStringLiteral("TIPO_VEHICULO"), QStringLiteral("Tipo de vehículo")},
        {QStringLiteral("COT_OBSERVACIONES"), QStringLiteral("Observaciones de la cotización")},
        {QStringLiteral("ID"), QStringLiteral("ID")},
    };
    return t;
}

// Usual words of the database's names, with their accents.
const QHash<QString, QString>& acentos() {
    // Keys are single words in capitals and values are in lower case, because the finished label
    // gets its capital at the end. A few entries expand abbreviations instead of adding accents,
    // such as HS to "horas". A word that is not listed is simply put in lower case, so a missing
    // entry costs an accent but does not break the label.
    static const QHash<QString, QString> t = {
        {QStringLiteral("CODIGO"), QStringLiteral("código")},
        {QStringLiteral("CODIGOS"), QStringLiteral("códigos")},
        {QStringLiteral("DESCRIPCION"), QStringLiteral("descripción")},
        {QStringLiteral("NUMERO"), QStringLiteral("número")},
        {QStringLiteral("NUMEROS"), QStringLiteral("números")},
        {QStringLiteral("TELEFONO"), QStringLiteral("teléfono")},
        {QStringLiteral("TELEFONOS"), QStringLiteral("teléfonos")},
        {QStringLiteral("RAZON"), QStringLiteral("razón")},
        {QStringLiteral("DIRECCION"), QStringLiteral("dirección")},
        {QStringLiteral("ULTIMO"), QStringLiteral("último")},
        {QStringLiteral("ULTIMA"), QStringLiteral("última")},
        {QStringLiteral("PROXIMO"), QStringLiteral("próximo")},
        {QStringLiteral("PROXIMA"), QStringLiteral("próxima")},
        {QStringLiteral("MATRICULA"), QStringLiteral("matrícula")},
        {QStringLiteral("TECNICO"), QStringLiteral("técnico")},
        {QStringLiteral("TECNICOS"), QStringLiteral("técnicos")},
        {QStringLiteral("ARTICULO"), QStringLiteral("artículo")},
        {QStringLiteral("ARTICULOS"), QStringLiteral("artículos")},
        {QStringLiteral("DEPOSITO"), QStringLiteral("depósito")},
        {QStringLiteral("DEPOSITOS"), QStringLiteral("depósitos")},
        {QStringLiteral("COMISION"), QStringLiteral("comisión")},
        {QStringLiteral("CATEGORIA"), QStringLiteral("categoría")},
        {QStringLiteral("CATEGORIAS"), QStringLiteral("categorías")},
        {QStringLiteral("CLASIFICACION"), QStringLiteral("clasificación")},
        {QStringLiteral("CONDICION"), QStringLiteral("condición")},
        {QStringLiteral("OBSERVACION"), QStringLiteral("observación")},
        {QStringLiteral("EMISION"), QStringLiteral("emisión")},
        {QStringLiteral("PRESENTACION"), QStringLiteral("presentación")},
        {QStringLiteral("VEHICULO"), QStringLiteral("vehículo")},
        {QStringLiteral("VEHICULOS"), QStringLiteral("vehículos")},
        {QStringLiteral("DIA"), QStringLiteral("día")},
        {QStringLiteral("DIAS"), QStringLiteral("días")},
        {QStringLiteral("PAIS"), QStringLiteral("país")},
        {QStringLiteral("PERIODO"), QStringLiteral("período")},
        {QStringLiteral("AREA"), QStringLiteral("área")},
        {QStringLiteral("AREAS"), QStringLiteral("áreas")},
        {QStringLiteral("FUNCION"), QStringLiteral("función")},
        {QStringLiteral("PERCEPCION"), QStringLiteral("percepción")},
        {QStringLiteral("RETENCION"), QStringLiteral("retención")},
        {QStringLiteral("SECCION"), QStringLiteral("sección")},
        {QStringLiteral("POSICION"), QStringLiteral("posición")},
        {QStringLiteral("REGION"), QStringLiteral("región")},
        {QStringLiteral("MAXIMO"), QStringLiteral("máximo")},
        {QStringLiteral("MINIMO"), QStringLiteral("mínimo")},
        {QStringLiteral("ELECTRONICO"), QStringLiteral("electrónico")},
        {QStringLiteral("ELECTRONICA"), QStringLiteral("electrónica")},
        {QStringLiteral("GRABACION"), QStringLiteral("grabación")},
        {QStringLiteral("MODIFICACION"), QStringLiteral("modificación")},
        {QStringLiteral("FINALIZACION"), QStringLiteral("finalización")},
        {QStringLiteral("APLICACION"), QStringLiteral("aplicación")},
        {QStringLiteral("COTIZACION"), QStringLiteral("cotización")},
        {QStringLiteral("UBICACION"), QStringLiteral("ubicación")},
        {QStringLiteral("ACCION"), QStringLiteral("acción")},
        {QStringLiteral("CALCULO"), QStringLiteral("cálculo")},
        {QStringLiteral("PAGINA"), QStringLiteral("página")},
        {QStringLiteral("BUSQUEDA"), QStringLiteral("búsqueda")},
        {QStringLiteral("DEBITO"), QStringLiteral("débito")},
        {QStringLiteral("CREDITO"), QStringLiteral("crédito")},
        {QStringLiteral("INDICE"), QStringLiteral("índice")},
        {QStringLiteral("TITULO"), QStringLiteral("título")},
        {QStringLiteral("LIMITE"), QStringLiteral("límite")},
        {QStringLiteral("TIPICO"), QStringLiteral("típico")},
        {QStringLiteral("TIPICOS"), QStringLiteral("típicos")},
        {QStringLiteral("UNICO"), QStringLiteral("único")},
        {QStringLiteral("CAMION"), QStringLiteral("camión")},
        {QStringLiteral("ORDENES"), QStringLiteral("órdenes")},
        {QStringLiteral("ALICUOTA"), QStringLiteral("alícuota")},
        {QStringLiteral("GUIA"), QStringLiteral("guía")},
        {QStringLiteral("CONSUMICION"), QStringLiteral("consumición")},
        {QStringLiteral("PROX"), QStringLiteral("próximo")},
        {QStringLiteral("ULT"), QStringLiteral("último")},
        {QStringLiteral("HS"), QStringLiteral("horas")},
    };
    return t;
}

// Words that stay in capitals.
bool esSigla(const QString& palabra) {
    // The comparison ignores case, so "Km" in KmActual is recognised too and the label becomes "KM
    // actual".
    static const QStringList siglas = {"IVA", "CUIT", "CUIL", "DNI", "OT", "NP", "KM", "ID", "AFIP", "PDV", "QR", "PC", "DTE"};
    return siglas.contains(palabra.toUpper());
}

// "IdTarea" -> "Id", "Tarea"; "ValorHora2" -> "Valor", "Hora", "2"; "IDTarea" -> "ID", "Tarea";
// a word all in capitals stays whole.
QStringList partes(const QString& segmento) {
    // Walks the segment once, gathering characters in actual and closing the word whenever the
    // previous and current characters mark a boundary. Characters other than letters and digits
    // make no boundary and stay in their word.
    QStringList r;
    QString actual;
    const auto n = segmento.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = segmento[i];
        // Also keeps the look back at i - 1 in range, because actual is empty at the first
        // character.
        if (!actual.isEmpty()) {
            const QChar p = segmento[i - 1];
            // The look ahead decides where a run of capitals ends. In IDTarea the D is followed by
            // T, so it stays with the I; the T is followed by a lower-case a, so the cut falls
            // before it and gives "ID" and "Tarea". On the last character there is nothing ahead
            // and the answer is false.
            const bool siguienteMinuscula = i + 1 < n && segmento[i + 1].isLower();
            const bool corte = (p.isLower() && c.isUpper()) || (p.isLetter() && c.isDigit()) ||
                               (p.isDigit() && c.isLetter()) || (p.isUpper() && c.isUpper() && siguienteMinuscula);
            if (corte) {
                r << actual;
                actual.clear();
            }
        }
        actual += c;
    }
    // The last word has no boundary after it, so it is added here; an empty segment gives an empty
    // list.
    if (!actual.isEmpty()) r << actual;
    return r;
}

// Tells text already written for people from a database name. The underscore test must come first:
// a name with an underscore is treated as a database name even if it also holds a space or an
// accent. After that, a space or a letter outside ASCII is enough, so "Descripción" counts as a
// label while "Descripcion" goes on to be converted.
bool pareceRotulo(const QString& t) {
    if (t.contains(QLatin1Char('_'))) return false;
    if (t.contains(QLatin1Char(' '))) return true;
    for (QChar c : t)
        if (c.isLetter() && c.unicode() > 127) return true;
    return false;
}

// Reduces a qualified name to its last part: "dbo.VT_CLIENTES" gives "VT_CLIENTES", and "[Codigo]"
// gives "Codigo". Text with a space keeps its dots, as they may be punctuation. A name that ends
// in a dot, such as "Tel.", comes out empty, which the caller has to handle.
QString limpio(QString t) {
    t = t.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) t = t.mid(1, t.size() - 2).trimmed();
    const qsizetype punto = t.lastIndexOf(QLatin1Char('.'));
    if (punto >= 0 && !t.contains(QLatin1Char(' '))) t = t.mid(punto + 1);
    return t;
}

} // namespace

// The result falls back to the name exactly as it was passed, outer spaces and brackets included,
// when there is nothing to convert. Otherwise it is a table label or one built from words, and
// case in the input matters only for finding word boundaries.
QString RotuloLegible(const QString& nombre) {
    const QString t = limpio(nombre);
    // The label test looks at the name as given, not at the cleaned one. The empty case covers
    // blank input and names that end in a dot.
    if (t.isEmpty() || pareceRotulo(nombre.trimmed())) return nombre;
    const auto& tabla = conocidos();
    // The full name is tried before any prefix is removed, so that a specific entry wins:
    // V_OT_PENDIENTES gives "Órdenes de trabajo pendientes", where the word rules would only reach
    // "OT pendientes".
    auto it = tabla.constFind(t.toUpper());
    if (it != tabla.constEnd()) return *it;

    // Prefixes of the database's object families.
    QString resto = t;
    // No prefix here is the beginning of another, so at most one matches at a time and their order
    // does not matter.
    static const QStringList prefijos = {"VT_", "VE_", "V_", "MA_", "TA_", "MV_", "STK_", "SS_", "P_", "AUX_", "AC_", "CO_"};
    // Prefixes can be stacked, so the list is scanned again after each removal: V_TA_ZONAS becomes
    // TA_ZONAS and then ZONAS. The loop ends with the first scan that removes nothing.
    for (bool quito = true; quito;) {
        quito = false;
        for (const QString& p : prefijos) {
            // The size test keeps a name that is only a prefix from being emptied: "TA_" stays as
            // it is and ends up as "Ta".
            if (resto.size() > p.size() && resto.startsWith(p, Qt::CaseInsensitive)) {
                resto = resto.mid(p.size());
                quito = true;
                break;
            }
        }
    }
    // Catches columns and tables listed without a prefix: AUX_RAZONSOCIAL is not in the table, but
    // RAZONSOCIAL is, and gives "Razón social".
    it = tabla.constFind(resto.toUpper());
    if (it != tabla.constEnd()) return *it;

    // Gathers the words in order, still in their original case. Underscores and spaces separate
    // segments, with repeated ones counting as one, and partes then cuts each segment by case and
    // digits.
    QStringList palabras;
    for (const QString& s : resto.split(QRegularExpression(QStringLiteral("[_\\s]+")), Qt::SkipEmptyParts)) {
        for (const QString& p : partes(s)) {
            // A word in capitals that begins with a code, date, number or hours prefix.
            const bool capitales = p == p.toUpper() && !p.contains(QRegularExpression(QStringLiteral("[0-9]")));
            // Splits a known abbreviation off the front of a word in capitals, where partes sees
            // no boundary. It adds both pieces to palabras itself and returns true, or adds
            // nothing and returns false. The minimum length protects short words that merely start
            // with the same letters: with "ID" and 6, IDZONA is split into ID and ZONA, but IDEA
            // stays whole.
            const auto corta = [&](const char* prefijo, int minimo) {
                const QString pre = QString::fromLatin1(prefijo);
                if (!capitales || p.size() < minimo || !p.startsWith(pre)) return false;
                palabras << pre << p.mid(pre.size());
                return true;
            };
            // The tests stop at the first one that succeeds, so a word is split and added at most
            // once. ID is split only from the first word of the name, and words that start with
            // IDENT, such as IDENTIFICADOR, are kept whole. The other prefixes count in any
            // position: CLIENTE_FHALTA gives CLIENTE, FH and ALTA, which reads "Cliente fecha de
            // alta".
            if ((palabras.isEmpty() && !p.startsWith(QLatin1String("IDENT")) && corta("ID", 6)) || corta("FH", 4) ||
                corta("NRO", 5) || corta("HS", 4))
                continue;
            // Reached only when no abbreviation was split off, since the branch above has already
            // added its pieces.
            palabras << p;
        }
    }
    // A name made of separators alone, such as "___", yields no words. Returning here also
    // guarantees that the label below has a first character to capitalise.
    if (palabras.isEmpty()) return nombre;

    QStringList salida;
    for (int i = 0; i < palabras.size(); ++i) {
        const QString w = palabras[i].toUpper();
        // The expansions that end in "de" need a word to follow, so they are skipped on the last
        // word to avoid a label that breaks off after "de".
        const bool hayMas = i + 1 < palabras.size();
        // A leading code, date or number prefix names what follows.
        if (i == 0 && hayMas && w == QLatin1String("ID")) {
            // Only a leading ID is read this way: IdTarea gives "Código de tarea". Anywhere else
            // it falls through to the acronyms, so ClienteId gives "Cliente ID".
            salida << QStringLiteral("código") << QStringLiteral("de");
            continue;
        }
        if (hayMas && w == QLatin1String("FH")) {
            // Unlike ID, this applies in any position but the last: FHALTA, split earlier into FH
            // and ALTA, gives "fecha de alta".
            salida << QStringLiteral("fecha") << QStringLiteral("de");
            continue;
        }
        if (hayMas && w == QLatin1String("NRO")) {
            // Works for both spellings, as w is in capitals: NROSERIE and NroSerie each give
            // "número de serie".
            salida << QStringLiteral("número") << QStringLiteral("de");
            continue;
        }
        // Acronyms are checked before the accent table and stay in capitals. The other words are
        // looked up in capitals and fall back to their own lower-case form, so HSTOTALES, split
        // into HS and TOTALES, becomes "horas totales".
        if (esSigla(w)) salida << w;
        else salida << acentos().value(w, palabras[i].toLower());
    }
    QString r = salida.join(QLatin1Char(' '));
    // Only the first letter is changed, which leaves acronyms further along the label intact:
    // ValorIva becomes "Valor IVA".
    r[0] = r[0].toUpper();
    return r;
}

} // namespace ui
