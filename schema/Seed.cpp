/*
 * Fills a fresh company database, and a small statistics one, with the fixed rows the suite needs:
 * settings, users, menus, catalogues, numbering books, ledger accounts, a placeholder work order
 * and a calendar of working days. SeedReferenceData() runs the private seeders one after another,
 * and all but the calendar write their tables through insertRows(), which skips rows that clash
 * with a key already there. The seeders never read each other's rows; tables are linked only
 * because the same literal codes, mostly built by code4(), are repeated in each. InsertAccount()
 * stands apart: it adds one customer or supplier with a plain INSERT and relies on codes seeded
 * here.
 */
#include "schema/Seed.h"
#include "schema/Cuit.h"
#include "schema/SqliteUtil.h"

#include "platform/inhouse/UtilidadesComunes.h"

#include <QSet>
#include <sqlite3.h>

namespace schema {

// Kept in one place because the name goes into the settings, the e-mail sender and header, and
// both business units; a change here reaches only databases seeded afterwards.
QString Company::name() { return QStringLiteral("Frío Austral Servicios S.R.L."); }
// Digits only; the seeders pass it through FormatCuit() before storing it. The last digit is the
// usual modulo 11 check: the first ten digits weighted 5,4,3,2,7,6,5,4,3,2 add up to 165, which is
// 15 x 11, so the check digit is 0. Changing another digit means working it out again.
QString Company::cuit() { return QStringLiteral("30714582360"); }
// Five-digit prefix of the customer accounts. seedSettings() appends "00000" to get 1120100000,
// which must stay equal to the final consumer account that seedLedger() writes as a literal.
QString Company::customerTitle() { return QStringLiteral("11201"); }
// The supplier counterpart: with "00000" appended it gives 2110100000, the sundry suppliers
// account in seedLedger(). Changing the prefix here means changing that literal too.
QString Company::supplierTitle() { return QStringLiteral("21101"); }

// The result goes straight into TA_USUARIOS.Password, so code that creates or changes a user has
// to go through here as well, or the login check would decode something that was never encoded.
QString PasswordStoredForm(const QString& plain) {
    // The suite's stored form, which the login check decodes with the same utility object.
    return inhouse::gUtil().CodificaClave(plain);
}

namespace {

using Row = QVariantList;

// Inserts the rows in order through one prepared statement. OR IGNORE drops a row that breaks a
// uniqueness or NOT NULL constraint without an error, so existing rows keep their values and a
// mistake in a seed row can go unnoticed. It prevents duplicates only where the table has a key
// that covers them. Table and column names are pasted into the SQL, since SQLite cannot bind
// identifiers, so pass only literals.
void insertRows(sqlite3* db, const char* table, const char* columns, const QList<Row>& rows) {
    // The column count is taken from the first row, and first() must not be called on an empty
    // list.
    if (rows.isEmpty()) return;
    // Every row needs as many values as the first one, and that number must match the names in
    // `columns`; nothing here checks it.
    const int n = static_cast<int>(rows.first().size());
    QByteArray marks;
    // The comma goes before every mark but the first: n = 3 gives "?,?,?".
    for (int i = 0; i < n; ++i) marks += i ? ",?" : "?";
    sqlite::Statement st(db, QByteArray("INSERT OR IGNORE INTO ") + table + " (" + columns + ") VALUES (" + marks + ")");
    for (const Row& r : rows) st.run(r);
}

// The suite's four-character code, padded on the left with spaces: 1 gives "   1", 12 gives "  12"
// and 285 gives " 285". Numbers of five digits or more come back whole, not cut. The padding is
// part of the key, so "1" or "0001" would not match a code written this way.
QString code4(int n) { return QString::number(n).rightJustified(4, QLatin1Char(' ')); }

// Fixed national holidays (day, month) and a few movable ones of the calendar's years.
bool isHoliday(const QDate& d) {
    // Each date is packed as month * 100 + day, so 25 December is 1225 and 1 January is 101. These
    // apply to every year.
    static const QSet<int> fixed = {101, 324, 402, 501, 525, 620, 709, 1208, 1225};
    if (fixed.contains(d.month() * 100 + d.day())) return true;
    // Whole dates, because these fall on a different day each year. The list covers 2024 to 2027;
    // for another year only the fixed holidays count, so extend it before seeding a calendar
    // beyond that range.
    static const QSet<QDate> movable = {QDate(2024, 2, 12),  QDate(2024, 2, 13),  QDate(2024, 3, 29),  QDate(2024, 6, 17),
                                        QDate(2024, 8, 17),  QDate(2024, 10, 12), QDate(2024, 11, 18), QDate(2025, 3, 3),
                                        QDate(2025, 3, 4),   QDate(2025, 4, 18),  QDate(2025, 6, 16),  QDate(2025, 8, 15),
                                        QDate(2025, 10, 12), QDate(2025, 11, 24), QDate(2026, 2, 16),  QDate(2026, 2, 17),
                                        QDate(2026, 4, 3),   QDate(2026, 6, 15),  QDate(2026, 8, 17),  QDate(2026, 10, 12),
                                        QDate(2026, 11, 23), QDate(2027, 2, 8),   QDate(2027, 2, 9),   QDate(2027, 3, 26),
                                        QDate(2027, 6, 21),  QDate(2027, 8, 16),  QDate(2027, 10, 11), QDate(2027, 11, 22)};
    return movable.contains(d);
}

// Writes the company's settings as rows of group DATOS. Every value is text, numbers and SI/NO
// flags included. A setting that is already stored keeps its value, given a key on the group and
// name, so running this again does not undo a user's changes.
void seedSettings(sqlite3* db, const QString& databaseName) {
    const QString cuit = Company::cuit();
    // Some entries depend on others. The four digit counts from Digitos_Capitulo to
    // Digitos_SubRubro add up to 1 + 1 + 1 + 2 = 5, the length of the two title prefixes, and
    // Digitos_Cuenta adds 5 more, giving the ten digits of the codes in seedLedger(). Defaults
    // such as DepositoDefault hold "   1" with its spaces because they name codes made by code4().
    // The two spellings of the final consumer account are separate keys and must carry the same
    // value.
    const QList<QPair<QString, QString>> settings = {
        {"NOMBRE", Company::name()},
        {"CUIT", FormatCuit(cuit)},
        {"CONDIVAEMPRESA", "1"},
        {"CONDIVA", "1"},
        {"INICIOACTIVIDADES", "01/03/2009"},
        {"NROINGRESOSBRUTOS", "901-458236-0"},
        {"CALLE", "Av. San Juan"},
        {"NUMERO", "2650"},
        {"PISO", ""},
        {"Departamento", ""},
        {"LOCALIDAD", "Ciudad Autónoma de Buenos Aires"},
        {"CPOSTAL", "C1232AAO"},
        {"TELEFONO", "(011) 4941-2288"},
        {"TituloClientes", Company::customerTitle()},
        {"TituloProveedores", Company::supplierTitle()},
        {"Digitos_Capitulo", "1"},
        {"Digitos_SubCapitulo", "1"},
        {"Digitos_Rubro", "1"},
        {"Digitos_SubRubro", "2"},
        {"Digitos_Cuenta", "5"},
        {"Digitos_SubCuenta", "0"},
        {"CUENTACONSUMIDORFINAL", Company::customerTitle() + "00000"},
        {"CuentaConsunmidorFinal", Company::customerTitle() + "00000"},
        {"CUENTAPROVEEDORESVARIOS", Company::supplierTitle() + "00000"},
        {"ModuloOrdenDeTrabajo", "SI"},
        {"OTAgendar", "SI"},
        {"OTNoFinalizarConTarea", "NO"},
        {"OTDiasAnticipados", "7"},
        {"CodigoTareaDefault", "6"},
        {"CantidadDecimales", "2"},
        {"CantidadDecimalesVentas", "2"},
        {"SeparadorHora", ":"},
        {"SimboloDecimal", ","},
        {"MinutosAgenda", "30"},
        {"HorarioAtencionDesde", "08:00"},
        {"HorarioAtencionHasta", "18:00"},
        {"SS_CONFIDENCIALIDAD", "SI"},
        {"SS_BloqueoActivo", "NO"},
        {"MostrarStockenConsultas", "SI"},
        {"EXIGECLAVECONSULTALIKEARTICULOS", "NO"},
        {"UsaConsultaLike", "SI"},
        {"UsaMultilesMonedas", "NO"},
        {"UsaFacturaProforma", "NO"},
        {"USACCOSTO", "NO"},
        {"USA_STK_STOCK_UDKG", "NO"},
        {"UNIDADDEMEDIDA_KG", "KG"},
        {"UNIDADDEMEDIDA_M3", "M3"},
        {"UNIDADDEMEDIDA_BL", ""},
        {"PERIODO", "2026"},
        {"RazonSocialPorUneg", "NO"},
        {"VALIDACODIGOBARRA", "NO"},
        {"CFondo", "16776960"},
        {"CLetra", "0"},
        {"MADERERA", "NO"},
        {"MaxDto", "15"},
        {"MaxDtoProforma", "10"},
        {"PideClave_StockNeg", "NO"},
        {"PideClave_MarkUpBase", "NO"},
        {"PideClave_LimiteCredito", "NO"},
        {"UTILIZARFECHADIA", "NO"},
        {"AsignacionAutomaticaDeLoteING", "NO"},
        {"AsignacionAutomaticaDeLoteINGOP", "NO"},
        {"Top_Default", "1000"},
        {"THEME", "1"},
        {"Alias_Matricula", "Equipo"},
        {"NUM_OT", "SI"},
        {"NoMostrarImportesEnOT", "NO"},
        {"RETAIL", "NO"},
        {"PIVA", "21"},
        {"VigenciaPresupuestos", "15"},
        {"NPSinAprobar", "NO"},
        {"UsaRemitoContado", "NO"},
        {"EntregaParcialRemito", "SI"},
        {"FacturaNPPreparadas", "NO"},
        {"DepositoDefault", "   1"},
        {"MotivoStockDefault", "   1"},
        {"ClaseDePrecioDefault", "1"},
        {"CondicionVentaDefault", "   1"},
        {"MotivoVentasDefault", "   1"},
        {"CondicionCompraDefault", "   1"},
        {"MotivoComprasDefault", "   1"},
        {"AltaClientesSoloEventuales", "NO"},
        {"RutaImagenes", ""},
        {"email_de", "servicio@frioaustral.com.ar"},
        {"email_Asunto", "Resumen de cuenta"},
        {"email_Mensaje", "Adjuntamos el resumen de su cuenta corriente. Muchas gracias."},
        {"email_server", "Otro"},
        {"eMail_OtroServer", "smtp.frioaustral.com.ar"},
        {"email_puerto", "587"},
        {"email_usuario", "servicio@frioaustral.com.ar"},
        {"email_autenticacion", "SI"},
        {"email_nombre", Company::name()},
        {"eMail_formatoadjunto", "PDF"},
        {"CobranzasCopiasPorPagina", "2"},
        {"CobranzasItems", "15"},
        {"IncluirCuitLibrador", "SI"},
        {"PrintLogo_FC_NC_ND", "SI"},
        {"PrintLogo_Proforma", "NO"},
        {"PrintLogo_Otros", "SI"},
        {"copias_efactura", "1"},
        {"FechaInicioeFacQR", "01/03/2021"},
        {"gColorHorariosLaborales", "16777215"},
        {"gColorHorariosNoLaborales", "14737632"},
        {"INICIO_ACTIVIDADES_UN_1", "01/03/2009"},
        {"INGRESOS_BRUTOS_UN_1", "901-458236-0"},
        {"CONDICIONIVA_UN_1", "1"},
        {"DOMICILIO_UN_1", "Av. San Juan 2650 - C1232AAO - CABA"},
        {"INICIO_ACTIVIDADES_UN_2", "01/08/2015"},
        {"INGRESOS_BRUTOS_UN_2", "901-458236-0"},
        {"CONDICIONIVA_UN_2", "1"},
        {"DOMICILIO_UN_2", "Av. Maipú 1850 - B1602ABR - Vicente López"},
    };
    QList<Row> rows;
    // Keys are stored in upper case whatever their spelling in the list, so "MaxDto" becomes
    // "MAXDTO". Two entries that differ only in case would become the same key.
    for (const auto& s : settings) rows << Row{QStringLiteral("DATOS"), s.first.toUpper(), s.second, 0};
    // This row carries its text in ValorAux rather than Valor, so it is added apart from the list,
    // and it has to exist before the UPDATE below can find it.
    rows << Row{QStringLiteral("DATOS"), QStringLiteral("EMAIL_ENCABEZADO"), QString(), 0};
    insertRows(db, "TA_CONFIGURACION", "Grupo, Clave, Valor, PoliticaNegocio", rows);
    // Fills the HTML header only while ValorAux is still NULL, so a header that was edited later
    // survives another run. The company name replaces %1.
    sqlite::exec(db, "UPDATE TA_CONFIGURACION SET ValorAux = ? WHERE Clave = 'EMAIL_ENCABEZADO' AND ValorAux IS NULL",
                 {QStringLiteral("<p><b>%1</b><br>Av. San Juan 2650 - CABA - (011) 4941-2288</p>").arg(Company::name())});
    Q_UNUSED(databaseName);
}

// Creates the logins, the menu and the entries each login may run. The three personal users get an
// encoded password; TECNICOS is a group (ESGRUPO = 1) and has no password, branch or e-mail. The
// unit "   1" is written by hand here but must equal code4(1), the code seedUnits() uses.
void seedUsers(sqlite3* db) {
    insertRows(db, "TA_USUARIOS",
               "NOMBRE, SISTEMA, ESGRUPO, Password, IdCaja, Administrador, UNegocio, verproforma, "
               "MuestraImporteOT, VerChequesEnAgenda, ONLINE, sucot, letot, EMAIL_DE, Email_Nombre",
               {
                   {"ADMIN", "KV000LM", 0, PasswordStoredForm("ADMIN"), 1, 1, "   1", 1, "SI", "SI", 0, "0001", "X",
                    "administracion@frioaustral.com.ar", "Administración"},
                   {"MGOMEZ", "KV000LM", 0, PasswordStoredForm("maria"), 1, 0, "   1", 0, "SI", "NO", 0, "0001", "X",
                    "mgomez@frioaustral.com.ar", "María Gómez"},
                   {"JPEREZ", "KV000LM", 0, PasswordStoredForm("juan"), 2, 0, "   2", 0, "NO", "NO", 0, "0002", "X",
                    "jperez@frioaustral.com.ar", "Juan Pérez"},
                   {"TECNICOS", "KV000LM", 1, QVariant(), 1, 0, "   1", 0, "NO", "NO", 0, QVariant(), QVariant(), QVariant(),
                    QVariant()},
               });
    // Menu of the suite and the entries each user may run.
    insertRows(db, "TA_MENU", "MENU, Clave, Proceso, Nombre",
               {
                   {"ZORVI", "AGE01", "agenda", "Agenda y Servicios"},
                   {"ZORVI", "VEN10", "kv000vt", "Reporte de Ventas"},
                   {"ZORVI", "COM10", "kv000cp", "Reporte de Compras"},
                   {"ZORVI", "CTA01", "kv000cc", "Cuentas Corrientes"},
                   {"ZORVI", "COB01", "kv000cb", "Cobranzas"},
               });
    // TAREA holds a Clave of TA_MENU, one row for each entry granted. ADMIN gets all five, while
    // the group TECNICOS gets none. A new menu entry needs a row here for every user who should
    // have it.
    insertRows(db, "TA_TAREAS", "USUARIO, SISTEMA, TAREA",
               {
                   {"ADMIN", "KV000LM", "AGE01"},
                   {"ADMIN", "KV000LM", "VEN10"},
                   {"ADMIN", "KV000LM", "COM10"},
                   {"ADMIN", "KV000LM", "CTA01"},
                   {"ADMIN", "KV000LM", "COB01"},
                   {"MGOMEZ", "KV000LM", "AGE01"},
                   {"MGOMEZ", "KV000LM", "VEN10"},
                   {"MGOMEZ", "KV000LM", "CTA01"},
                   {"JPEREZ", "KV000LM", "AGE01"},
               });
    // Both columns hold user names from TA_USUARIOS above; rename a user there and these pairs
    // must follow.
    insertRows(db, "MV_AGENDASCOMPARTIDAS", "USUARIO, USUARIOCOMPARTIDO", {{"MGOMEZ", "ADMIN"}, {"JPEREZ", "MGOMEZ"}});
}

// Writes the two business units and the cash desks, warehouses and product families. Two kinds of
// padding meet here: unit codes use spaces, as in "   1", while the point of sale PDV uses zeros,
// as in "0001". They are not interchangeable.
void seedUnits(sqlite3* db) {
    const QString cuit = FormatCuit(Company::cuit());
    insertRows(db, "V_TA_UNIDADNEGOCIO", "Codigo, Descripcion, razon_social, Cuit, PDV, USAEFC, Domicilio",
               {
                   {code4(1), "CASA CENTRAL", Company::name(), cuit, "0001", 1, "Av. San Juan 2650, CABA"},
                   {code4(2), "SUCURSAL ZONA NORTE", Company::name(), cuit, "0002", 1, "Av. Maipú 1850, Vicente López"},
               });
    // UNEGOCIO repeats the unit codes inserted above. In this table and the next two, code 9 is
    // the one row marked Confidencial = 1, so each list has an entry to exercise that flag.
    insertRows(db, "V_TA_CAJAS", "IdCajas, Descripcion, UNEGOCIO, Confidencial",
               {{code4(1), "CAJA CENTRAL", code4(1), 0},
                {code4(2), "CAJA SUCURSAL NORTE", code4(2), 0},
                {code4(9), "CAJA GERENCIA", code4(1), 1}});
    insertRows(db, "V_TA_DEPOSITO", "IdDeposito, Descripcion, UNEGOCIO, Confidencial",
               {{code4(1), "DEPOSITO CENTRAL", code4(1), 0},
                {code4(2), "DEPOSITO ZONA NORTE", code4(2), 0},
                {code4(9), "DEPOSITO EN CONSIGNACION", code4(1), 1}});
    insertRows(db, "V_TA_FAMILIAS", "IdFamilia, Descripcion, Confidencial",
               {{code4(1), "EQUIPOS", 0},
                {code4(2), "REPUESTOS", 0},
                {code4(3), "GASES REFRIGERANTES", 0},
                {code4(4), "HERRAMIENTAS", 0},
                {code4(9), "IMPORTACION DIRECTA", 1}});
}

// Writes technicians and sellers. USUARIOASOCIADO links a technician to a login of seedUsers() by
// name and stays empty for those who have none; only codes 1 and 6 have one.
void seedPeople(sqlite3* db) {
    insertRows(
        db, "V_TA_TECNICOS", "IdTecnico, Nombre, USUARIOASOCIADO, OcultarCliente, DOMICILIO, LOCALIDAD, TELEFONO, EMAIL",
        {
            {code4(1), "JUAN PEREZ", "JPEREZ", 0, "Av. Rivadavia 6120", "Caballito", "11 5823-4410",
             "jperez@frioaustral.com.ar"},
            {code4(2), "CARLOS RODRIGUEZ", QVariant(), 0, "Gral. Paz 1450", "San Martín", "11 6241-0932",
             "crodriguez@frioaustral.com.ar"},
            {code4(3), "LUCAS FERNANDEZ", QVariant(), 1, "Belgrano 820", "Quilmes", "11 4478-3321",
             "lfernandez@frioaustral.com.ar"},
            {code4(4), "MATIAS GONZALEZ", QVariant(), 0, "Av. Libertador 15400", "Acassuso", "11 3355-7788",
             "mgonzalez@frioaustral.com.ar"},
            {code4(5), "DIEGO LOPEZ", QVariant(), 0, "Mitre 455", "Avellaneda", "11 2299-1144", "dlopez@frioaustral.com.ar"},
            {code4(6), "SERGIO MARTINEZ", "ADMIN", 0, "Av. San Juan 2650", "San Cristóbal", "11 4941-2288",
             "smartinez@frioaustral.com.ar"},
        });
    // Code 1 must remain, because InsertAccount() assigns it to a customer that comes without a
    // seller.
    insertRows(db, "V_TA_VENDEDORES", "IdVendedor, Nombre, TELEFONO, EMAIL, Comision",
               {{code4(1), "MARIA GOMEZ", "11 4941-2288", "mgomez@frioaustral.com.ar", 3},
                {code4(2), "PABLO SANCHEZ", "11 4941-2289", "psanchez@frioaustral.com.ar", 4},
                {code4(3), "LAURA DIAZ", "11 4941-2290", "ldiaz@frioaustral.com.ar", 3}});
}

// Writes the work order states and the kinds of task. In a colour the high byte is blue and the
// low byte red: 0x80FFFF has blue 80, green FF and red FF, a light yellow. PosiblesEstadoPrevio
// lists state numbers without padding, each closed by "|", so "3|4|" on state 5 stands for states
// 3 and 4, whose own codes are "   3" and "   4". A reader has to allow for that difference.
void seedStatesAndTasks(sqlite3* db) {
    // Colours are BGR numbers.
    insertRows(db, "V_TA_STATUS", "CODIGOESTADO, Descripcion, Color, Tipo, PosiblesEstadoPrevio",
               {
                   {code4(1), "PENDIENTE", 0x80FFFF, "P", ""},
                   {code4(2), "ASIGNADA", 0xFFD080, "P", "1|"},
                   {code4(3), "EN CURSO", 0x80FF80, "E", "1|2|4|"},
                   {code4(4), "ESPERANDO REPUESTOS", 0x80C0FF, "E", "2|3|"},
                   {code4(5), "FINALIZADA", 0xC0C0C0, "F", "3|4|"},
                   {code4(6), "CANCELADA", 0x8080FF, "T", "1|2|4|"},
                   {code4(7), "FACTURADA", 0xFFC0FF, "F", "5|"},
               });
    // HABILITARPARA is a set of letters, not one code: "TN" carries both T and N, and the
    // follow-up call carries N alone. That call is also the only task whose cost and prices are
    // all zero.
    insertRows(db, "V_TA_TAREAS",
               "IDTAREA, DESCRIPCION, HorasEstimadas, HABILITARPARA, VALORCosto, ValorHora, ValorHora2, PideKM",
               {
                   {code4(1), "MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT", 90, "TN", 9000, 18000, 16000, 0},
                   {code4(2), "REPARACION DE EQUIPO DE REFRIGERACION COMERCIAL", 120, "T", 12000, 24000, 21000, 0},
                   {code4(3), "CARGA DE GAS REFRIGERANTE R410A", 60, "T", 8000, 15000, 13500, 0},
                   {code4(4), "INSTALACION DE EQUIPO SPLIT HASTA 6000 FRIGORIAS", 240, "T", 20000, 38000, 34000, 1},
                   {code4(5), "LIMPIEZA DE FILTROS Y SERPENTINAS", 45, "TN", 5000, 10000, 9000, 0},
                   {code4(6), "DIAGNOSTICO Y PRESUPUESTO", 60, "TN", 6000, 12000, 12000, 1},
                   {code4(7), "SERVICE DE CAMARA FRIGORIFICA", 180, "T", 15000, 30000, 27000, 1},
                   {code4(8), "CAMBIO DE COMPRESOR", 300, "T", 25000, 45000, 40000, 0},
                   {code4(9), "VISITA TECNICA DE EMERGENCIA", 90, "TN", 14000, 28000, 25000, 1},
                   {code4(10), "CONTROL DE PERDIDAS CON DETECTOR ELECTRONICO", 60, "T", 7000, 14000, 12500, 0},
                   {code4(11), "MANTENIMIENTO DE CALDERA", 120, "T", 10000, 20000, 18000, 0},
                   {code4(12), "LLAMADO DE SEGUIMIENTO AL CLIENTE", 15, "N", 0, 0, 0, 0},
               });
    // CAMPO holds RTF, so the doubled backslashes reach the table as single ones. The texts are
    // kept in plain ASCII; an accented letter would need an RTF escape.
    insertRows(db, "TA_TIPICOS", "CODIGO, DESCRIPCION, CAMPO",
               {
                   {1, "Equipo sin falla", "{\\rtf1\\ansi Se verifico el equipo. Funciona correctamente.}"},
                   {2, "Falta de gas", "{\\rtf1\\ansi Se detecto perdida de gas. Se reparo y se cargo.}"},
                   {3, "Repuesto pendiente", "{\\rtf1\\ansi Queda pendiente el repuesto. Se coordina nueva visita.}"},
               });
}

// Writes the lookup lists. Some use code4() codes and others bare text such as "1" or "UN", so
// check which form a list uses before pointing to it from another table.
void seedCatalogues(sqlite3* db) {
    // Codes are unpadded text and skip 15, so a code is not a position in the list.
    // TA_CODIGOSPOSTALES below refers to them: Rosario has "12", Santa Fe.
    insertRows(db, "TA_ESTADOS", "Codigo, Descripcion",
               {{"0", "CIUDAD AUTONOMA DE BUENOS AIRES"},
                {"1", "BUENOS AIRES"},
                {"2", "CATAMARCA"},
                {"3", "CORDOBA"},
                {"4", "CORRIENTES"},
                {"5", "ENTRE RIOS"},
                {"6", "JUJUY"},
                {"7", "MENDOZA"},
                {"8", "LA RIOJA"},
                {"9", "SALTA"},
                {"10", "SAN JUAN"},
                {"11", "SAN LUIS"},
                {"12", "SANTA FE"},
                {"13", "SANTIAGO DEL ESTERO"},
                {"14", "TUCUMAN"},
                {"16", "CHACO"},
                {"17", "CHUBUT"},
                {"18", "FORMOSA"},
                {"19", "MISIONES"},
                {"20", "NEUQUEN"},
                {"21", "LA PAMPA"},
                {"22", "RIO NEGRO"},
                {"23", "SANTA CRUZ"},
                {"24", "TIERRA DEL FUEGO"}});
    // InsertAccount() copies an account's vatCondition as it stands, so callers should pass one of
    // these bare codes, not a padded one. The company itself has "1" in CONDIVA.
    insertRows(db, "TA_CONDIVA", "Codigo, Descripcion",
               {{"1", "RESPONSABLE INSCRIPTO"},
                {"2", "RESPONSABLE NO INSCRIPTO"},
                {"3", "CONSUMIDOR FINAL"},
                {"4", "EXENTO"},
                {"5", "RESPONSABLE MONOTRIBUTO"}});
    // InsertAccount() gives every account document type '1', the C.U.I.T. of this list, and stores
    // the account's cuit as the number.
    insertRows(db, "TA_TIPODOCUMENTO", "Codigo, Descripcion",
               {{"1", "C.U.I.T."}, {"2", "C.U.I.L."}, {"3", "D.N.I."}, {"4", "L.E."}, {"5", "L.C."}, {"6", "PASAPORTE"}});
    insertRows(db, "ta_monedas", "Codigo, Descripcion, CodigoAfip",
               {{code4(1), "PESOS", "PES"}, {code4(2), "DOLARES ESTADOUNIDENSES", "DOL"}, {code4(3), "EUROS", "060"}});
    // The number is the bank's own code, not a running count, padded like the others: 7 becomes "
    // 7" and 285 becomes " 285".
    insertRows(db, "V_TA_BANCOS", "IdBanco, Descripcion",
               {{code4(7), "BANCO DE GALICIA Y BUENOS AIRES"},
                {code4(11), "BANCO DE LA NACION ARGENTINA"},
                {code4(14), "BANCO DE LA PROVINCIA DE BUENOS AIRES"},
                {code4(17), "BBVA ARGENTINA"},
                {code4(29), "BANCO DE LA CIUDAD DE BUENOS AIRES"},
                {code4(72), "BANCO SANTANDER ARGENTINA"},
                {code4(285), "BANCO MACRO"}});
    // InsertAccount() puts every new account in class 'B', so that letter has to stay. The colours
    // are BGR, as in V_TA_STATUS.
    insertRows(db, "ta_clasificaciones", "CODIGO, DESCRIPCION, COLOR",
               {{"A", "CLIENTE PREFERENCIAL", 0x80FF80},
                {"B", "CLIENTE HABITUAL", 0xFFFFFF},
                {"C", "CLIENTE CON DEUDA", 0x8080FF}});
    // Code 2 is the category InsertAccount() gives to each new customer.
    insertRows(db, "V_TA_Categoria", "IdCategoria, Descripcion",
               {{code4(1), "CONSORCIOS"}, {code4(2), "COMERCIOS"}, {code4(3), "INDUSTRIAS"}, {code4(4), "PARTICULARES"}});
    insertRows(db, "TA_CODIGOSPOSTALES", "cp, Localidad, idProvincia",
               {{"1002", "CIUDAD AUTONOMA DE BUENOS AIRES", "0"},
                {"1406", "CABALLITO", "0"},
                {"1428", "BELGRANO", "0"},
                {"1414", "PALERMO", "0"},
                {"1870", "AVELLANEDA", "1"},
                {"1878", "QUILMES", "1"},
                {"1638", "VICENTE LOPEZ", "1"},
                {"1642", "SAN ISIDRO", "1"},
                {"1650", "SAN MARTIN", "1"},
                {"1704", "RAMOS MEJIA", "1"},
                {"1832", "LOMAS DE ZAMORA", "1"},
                {"1900", "LA PLATA", "1"},
                {"1708", "MORON", "1"},
                {"1629", "PILAR", "1"},
                {"5000", "CORDOBA", "3"},
                {"2000", "ROSARIO", "12"},
                {"5500", "MENDOZA", "7"},
                {"7600", "MAR DEL PLATA", "1"}});
    // KG and M3 are also the values of UNIDADDEMEDIDA_KG and UNIDADDEMEDIDA_M3 in seedSettings();
    // keep both sides equal.
    insertRows(
        db, "V_TA_UNIDAD", "IdUnidad, Descripcion",
        {{"UN", "UNIDAD"}, {"KG", "KILOGRAMO"}, {"MT", "METRO"}, {"M3", "METRO CUBICO"}, {"LT", "LITRO"}, {"HS", "HORA"}});
    insertRows(db, "V_TA_TipoArticulo", "IdTipo, Descripcion",
               {{code4(1), "PRODUCTO"}, {code4(2), "SERVICIO"}, {code4(3), "INSUMO"}});
    insertRows(db, "V_ta_Rubros", "IdRubro, Descripcion",
               {{code4(1), "AIRE ACONDICIONADO"},
                {code4(2), "REFRIGERACION COMERCIAL"},
                {code4(3), "CALEFACCION"},
                {code4(4), "GASES"},
                {code4(5), "REPUESTOS ELECTRICOS"}});
    // CUENTACONTABLE must be an account of seedLedger(): 1140100001 is the merchandise account,
    // and 5110100001 and 5110100002 are the cost and consumption accounts.
    insertRows(db, "V_TA_MOTIVOSTOCK", "IDMOTIVOSTOCK, CUENTACONTABLE, Descripcion, ES",
               {{code4(1), "5110100001", "VENTAS", "S"},
                {code4(2), "1140100001", "COMPRAS", "E"},
                {code4(3), "1140100001", "TRANSFERENCIA ENTRE DEPOSITOS", "S"},
                {code4(4), "5110100002", "CONSUMO EN ORDENES DE TRABAJO", "S"}});
    // Code 1 is both MotivoVentasDefault in the settings and the sales reason InsertAccount()
    // gives to customers.
    insertRows(db, "V_TA_MotivoVta", "IdMotivoVta, Descripcion",
               {{code4(1), "VENTA DE SERVICIOS"}, {code4(2), "VENTA DE EQUIPOS Y REPUESTOS"}});
    insertRows(db, "V_TA_PERCEPCION", "IDPERCEPCION, DESCRIPCION", {{code4(1), "PERCEPCION IIBB CABA"}});
    insertRows(db, "V_TA_RETENCIONES", "IDRETENCION, DESCRIPCION",
               {{code4(1), "RETENCION GANANCIAS"}, {code4(2), "RETENCION IVA"}, {code4(3), "RETENCION IIBB"}});
    insertRows(db, "V_ta_PoliticaPrecios", "codigo, Descripcion",
               {{code4(1), "LISTA GENERAL"}, {code4(2), "LISTA CONSORCIOS"}});
    insertRows(db, "MA_SUBDIARIOS", "CODIGO, DESCRIPCION",
               {{code4(1), "VENTAS"}, {code4(2), "COMPRAS"}, {code4(3), "CAJA"}});
    insertRows(db, "TA_REPORTES", "NOMBRE, ARCHIVO",
               {{"OT", "OrdenDeTrabajo.rpt"},
                {"FC", "Factura.rpt"},
                {"CB", "Recibo.rpt"},
                {"PG", "OrdenDePago.rpt"},
                {"SALDOS", "Saldos.rpt"},
                {"TAREAS", "Tareas.rpt"}});
    insertRows(db, "MA_MODELOS", "NOMBRE",
               {{"SPLIT 2250 FG"},
                {"SPLIT 3000 FG"},
                {"SPLIT 4500 FG"},
                {"SPLIT 6000 FG"},
                {"ROOF TOP 15 TR"},
                {"CAMARA 20 M3"},
                {"HELADERA EXHIBIDORA"},
                {"CALDERA DUAL"}});
    // CODIGOACTIVADOR is a comma-separated list of book codes from seedBooks(), each right-aligned
    // to four characters: "  FC,  NC,  ND". Keep the two spaces in front of each code, since a
    // search for the padded form depends on them.
    insertRows(db, "V_MA_EMAIL", "EVENTO, DE, PARA, ASUNTO, MENSAJE, BAJA, SINCONFIRMACION, CODIGOACTIVADOR",
               {{"FACTURACION", "facturacion@frioaustral.com.ar", "", "Su factura",
                 "Adjuntamos su comprobante. Muchas gracias.", 0, 1, "  FC,  NC,  ND"},
                {"ORDEN DE TRABAJO", "servicio@frioaustral.com.ar", "", "Orden de trabajo",
                 "Le enviamos la orden de trabajo realizada.", 0, 1, "  OT"}});
}

// Numbering books. The books of sales debit the customer ('D'); receipts and credit notes credit it.
void seedBooks(sqlite3* db) {
    // One line of the table below. The pointers refer to string literals, so nothing has to be
    // freed. `sign` and `dh` are separate facts: sales and purchase invoices both have sign 1, yet
    // the sale is 'D' and the purchase 'H'. Books with sign 0 leave `dh` empty. `letters` holds
    // one character for each letter of the book, as in "ABE".
    struct Book {
        const char* code;
        const char* descr;
        const char* system;
        const char* es;
        int sign;
        const char* dh;
        const char* letters;
        const char* afip;
    };
    // Purchases mirror sales: FC is 1/'D' and NC is -1/'H', while FCC is 1/'H' and NCC is -1/'D'.
    // A payment order (PG) is -1/'D', against -1/'H' for a receipt (CB). Only the three sales
    // documents FC, ND and NC carry a CODCPTEAFIP.
    const Book books[] = {
        {"OT", "ORDEN DE TRABAJO", "VENTAS", "S", 0, "", "X", ""},
        {"NP", "NOTA DE PEDIDO", "VENTAS", "S", 0, "", "X", ""},
        {"PR", "PRESUPUESTO", "VENTAS", "S", 0, "", "X", ""},
        {"FC", "FACTURA", "VENTAS", "S", 1, "D", "ABE", "001"},
        {"ND", "NOTA DE DEBITO", "VENTAS", "S", 1, "D", "AB", "002"},
        {"NC", "NOTA DE CREDITO", "VENTAS", "E", -1, "H", "AB", "003"},
        {"RM", "REMITO", "VENTAS", "S", 0, "", "R", ""},
        {"CB", "RECIBO DE COBRANZA", "VENTAS", "E", -1, "H", "X", ""},
        {"FCC", "FACTURA DE COMPRA", "COMPRAS", "E", 1, "H", "ABCM", ""},
        {"NCC", "NOTA DE CREDITO DE COMPRA", "COMPRAS", "S", -1, "D", "ABC", ""},
        {"PG", "ORDEN DE PAGO", "COMPRAS", "S", -1, "D", "X", ""},
        {"AS", "ASIENTO MANUAL", "CONTABLE", "", 0, "", "X", ""},
    };
    QList<Row> rows;
    // The 19 values follow the column list of the INSERT below by position. Every book gets number
    // 1 as its TALONARIO, belongs to unit "   1", and takes "0001" as default branch for all seven
    // letters A, B, C, E, R, X and M.
    for (const Book& b : books)
        rows << Row{QString::fromLatin1(b.code),
                    1,
                    QString::fromLatin1(b.descr),
                    QString::fromLatin1(b.system),
                    QString::fromLatin1(b.es),
                    b.sign,
                    QString::fromLatin1(b.dh),
                    0,
                    0,
                    code4(1),
                    QString::fromLatin1(b.letters),
                    QString::fromLatin1(b.afip),
                    "0001",
                    "0001",
                    "0001",
                    "0001",
                    "0001",
                    "0001",
                    "0001"};
    insertRows(db, "V_TA_CPTE",
               "CODIGO, TALONARIO, DESCRIPCION, SISTEMA, ES, Signo, DebeHaber, EXTERNO, Modificanumeracion, UNEGOCIO, "
               "LETRAS, CODCPTEAFIP, A_SUC_DEFAULT, B_SUC_DEFAULT, C_SUC_DEFAULT, E_SUC_DEFAULT, R_SUC_DEFAULT, "
               "X_SUC_DEFAULT, M_SUC_DEFAULT",
               rows);
    // Assigns books to the journals of MA_SUBDIARIOS: 1 for sales, 2 for purchases, 3 for cash.
    // OT, NP, PR, RM and AS get no row; they are the books with sign 0.
    insertRows(db, "MA_SUBDIARIOSCOMPROBANTES", "TC, Subdiario",
               {{"FC", code4(1)},
                {"NC", code4(1)},
                {"ND", code4(1)},
                {"FCC", code4(2)},
                {"NCC", code4(2)},
                {"CB", code4(3)},
                {"PG", code4(3)}});
}

// Ledger accounts of the chart the balances and cheques read (titles, cash, banks, portfolio).
void seedLedger(sqlite3* db) {
    // TITULO = 1 marks the two heading accounts, 1120000000 and 2110000000; the others are
    // ordinary accounts. The kinds "CL" and "PR" in TIPOVISTA are the ones InsertAccount() tests
    // for. CAJAYBANCO is 1 on the cash, cheque portfolio and bank accounts alone. Other seeders
    // repeat several of these codes as literals, so renumbering one means searching for it.
    insertRows(db, "MA_CUENTAS", "CODIGO, DESCRIPCION, TITULO, TIPOVISTA, MEDIODEPAGO, CAJAYBANCO, Confidencial",
               {
                   {"1110100001", "CAJA CENTRAL", 0, "CB", "EF", 1, 0},
                   {"1110100002", "CAJA SUCURSAL NORTE", 0, "CB", "EF", 1, 0},
                   {"1110900001", "CAJA GERENCIA", 0, "CB", "EF", 1, 1},
                   {"1110200001", "VALORES EN CARTERA", 0, "CB", "CH", 1, 0},
                   {"1110300001", "BANCO GALICIA CTA. CTE. 4012-3", 0, "BC", "CH", 1, 0},
                   {"1110300002", "BANCO NACION CTA. CTE. 2233-1", 0, "BC", "CH", 1, 0},
                   {"1110300003", "BANCO GALICIA CHEQUES DIFERIDOS", 0, "BC", "DC", 1, 0},
                   {"1120100000", "CONSUMIDOR FINAL", 0, "CL", "", 0, 0},
                   {"1120000000", "DEUDORES POR VENTAS", 1, "CL", "", 0, 0},
                   {"1140100001", "MERCADERIAS", 0, "MU", "", 0, 0},
                   {"1150100001", "RETENCIONES SUFRIDAS IVA", 0, "MU", "RI", 0, 0},
                   {"1150100002", "RETENCIONES SUFRIDAS GANANCIAS", 0, "MU", "RG", 0, 0},
                   {"1150100003", "RETENCIONES SUFRIDAS IIBB", 0, "MU", "RB", 0, 0},
                   {"1150200001", "IVA CREDITO FISCAL", 0, "MU", "", 0, 0},
                   {"2110000000", "PROVEEDORES", 1, "PR", "", 0, 0},
                   {"2110100000", "PROVEEDORES VARIOS", 0, "PR", "", 0, 0},
                   {"2130100001", "IVA DEBITO FISCAL", 0, "MU", "", 0, 0},
                   {"2130100002", "RETENCIONES A DEPOSITAR", 0, "MU", "RO", 0, 0},
                   {"4110100001", "VENTAS DE SERVICIOS", 0, "MU", "", 0, 0},
                   {"4110100002", "VENTAS DE EQUIPOS Y REPUESTOS", 0, "MU", "", 0, 0},
                   {"4120100001", "DESCUENTOS OBTENIDOS", 0, "MU", "", 0, 0},
                   {"5110100001", "COSTO DE MERCADERIAS VENDIDAS", 0, "MU", "", 0, 0},
                   {"5110100002", "CONSUMO DE REPUESTOS", 0, "MU", "", 0, 0},
                   {"5210100001", "DESCUENTOS OTORGADOS", 0, "MU", "", 0, 0},
               });
    // A single row that names the account for each withholding and discount; every value is a code
    // from the list above. Receipts (CB_) use a separate account for each tax, while payments
    // (PG_) post all three withholdings to 2130100002.
    insertRows(db, "TA_CUENTASIVA",
               "CB_RETIVA, CFI_RETPERC, CB_RETGAN, CFI_RETIGAN, CB_RETIB, CFI_RETIBTOS, CB_DESCUENTO, PG_RETIVA, "
               "PG_RETGAN, PG_RETIB, PG_DESCUENTO",
               {{"1150100001", "1150100001", "1150100002", "1150100002", "1150100003", "1150100003", "5210100001",
                 "2130100002", "2130100002", "2130100002", "4120100001"}});
    // UltimoNro starts at 40000, one below NroDesde, so no cheque of the book counts as used and
    // the first one is 40001. The range up to 40500 holds 500 cheques. Deferred cheques have their
    // own account, 1110300003.
    insertRows(db, "v_ta_ctrl_chequeras", "CuentaBanco, CuentaBancoDiferido, NroDesde, NroHasta, UltimoNro",
               {{"1110300001", "1110300003", 40001, 40500, 40000}});
    // One fiscal year per calendar year. The setting PERIODO (2026) must name one of them, and a
    // calendar seeded past 2027 needs more rows here. The brackets are needed because the column
    // names contain a space.
    insertRows(db, "MV_EJERCICIOS", "PERIODO, DESCRIPCION, [FECHA DESDE], [FECHA HASTA]",
               {{2024, "EJERCICIO 2024", "2024-01-01 00:00:00", "2024-12-31 00:00:00"},
                {2025, "EJERCICIO 2025", "2025-01-01 00:00:00", "2025-12-31 00:00:00"},
                {2026, "EJERCICIO 2026", "2026-01-01 00:00:00", "2026-12-31 00:00:00"},
                {2027, "EJERCICIO 2027", "2027-01-01 00:00:00", "2027-12-31 00:00:00"}});
}

// The placeholder work order of tasks that have no order yet.
void seedPlaceholderOrder(sqlite3* db) {
    // IDCOMPROBANTE is the branch, the number and the letter joined: "9990" + "00000000" + "X".
    // Changing one part means changing the joined key too. Branch 9990 keeps it apart from orders
    // numbered under the default branch "0001".
    insertRows(db, "V_MV_CPTE",
               "TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, NOMBRE, UNEGOCIO, USUARIO, "
               "FechaHora_Grabacion",
               {{"OT", "999000000000X", 0, "9990", "00000000", "X", "2024-01-01 00:00:00", "ORDEN PROVISORIA", code4(1),
                 "ADMIN", "2024-01-01 00:00:00"}});
}

// Writes one row for every day from `from` to `to`, both included, working days as well as days
// off. Nothing is written when `from` is invalid or later than `to`.
void seedCalendar(sqlite3* db, const QDate& from, const QDate& to) {
    // Prepared once and run for each day. Given a key on FECHA, a day already in the calendar
    // keeps its NOLABORABLE, so a correction made by hand is not overwritten when the range is
    // seeded again.
    sqlite::Statement st(db, "INSERT OR IGNORE INTO MA_CALENDARIO (FECHA, NOLABORABLE) VALUES (?, ?)");
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so 6 and above is the weekend.
        // Monday 15 June 2026 is off because it is in the movable list; Tuesday 16 June is a
        // working day.
        const bool off = d.dayOfWeek() >= 6 || isHoliday(d);
        // Dates are stored as text with a midnight time, the same form as the fiscal years, so
        // that they compare and sort correctly as strings.
        st.run({d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")), off ? 1 : 0});
    }
}

} // namespace

// Adds one account as a row in MA_CUENTAS and its details in MA_CUENTASADIC under the same code.
// Unlike the seeders it uses a plain INSERT, so a code that is already taken is an error instead
// of being skipped. It opens no transaction of its own; a caller that needs both rows or neither
// has to provide one.
void InsertAccount(sqlite3* db, const Account& a) {
    // The account is never a heading (TITULO is 0). Its kind decides the VAT book: "CL" sets
    // LIBRO_IVA_VENTAS, "PR" sets LIBRO_IVA_COMPRAS, and any other kind sets neither.
    sqlite::exec(db,
                 "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, TIPOVISTA, CondicionIva, Confidencial, "
                 "LIBRO_IVA_VENTAS, LIBRO_IVA_COMPRAS) VALUES (?, ?, 0, ?, ?, ?, ?, ?)",
                 {a.code, a.name, a.kind, a.vatCondition, a.confidential ? 1 : 0, a.kind == QLatin1String("CL") ? 1 : 0,
                  a.kind == QLatin1String("PR") ? 1 : 0});
    // The 22 columns take 16 bound values; the rest are fixed codes, with the spaces written out
    // where the code is padded. The phone is passed twice, for TELEFONO and FAX. Sales reason,
    // seller and category are filled only for "CL", the purchase reason only for "PR". An empty
    // seller becomes "   1", but a given one is stored as it is, so it must already be padded to
    // four characters.
    sqlite::exec(db,
                 "INSERT INTO MA_CUENTASADIC (CODIGO, CONTACTO, TELEFONO, FAX, MAIL, CALLE, ALTURA, CPOSTAL, LOCALIDAD, "
                 "PROVINCIA, PAIS, DOCUMENTO_TIPO, NUMERO_DOCUMENTO, IVA, IDCOND_CPRA_VTA, IdLISTA, CLASE, IDMOTIVOVTA, "
                 "IdMotivoCpra, IdVendedor, CLASIFICACION, IDCategoria) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '   1', '1', ?, ?, '   1', '   1', '1', ?, ?, ?, 'B', ?)",
                 {a.code, a.contact, a.phone, a.phone, a.mail, a.street, a.number, a.postalCode, a.locality, a.province,
                  a.cuit, a.vatCondition, a.kind == QLatin1String("CL") ? QVariant(code4(1)) : QVariant(),
                  a.kind == QLatin1String("PR") ? QVariant(code4(1)) : QVariant(),
                  a.kind == QLatin1String("CL") ? QVariant(a.seller.isEmpty() ? code4(1) : a.seller) : QVariant(),
                  a.kind == QLatin1String("CL") ? QVariant(code4(2)) : QVariant()});
}

// Entry point for a company database whose tables already exist. `from` and `to` affect only the
// calendar; everything else is the same on each run. A new seeder that reads or updates rows of
// another one has to be called after it.
void SeedReferenceData(sqlite3* db, const QString& databaseName, const QDate& from, const QDate& to) {
    seedSettings(db, databaseName);
    seedUsers(db);
    seedUnits(db);
    seedPeople(db);
    seedStatesAndTasks(db);
    seedCatalogues(db);
    seedBooks(db);
    seedLedger(db);
    seedPlaceholderOrder(db);
    seedCalendar(db, from, to);
}

// The statistics database has its own TA_CONFIGURACION, so these rows do not mix with the
// company's settings. The keys are not converted here as in seedSettings(), so write them in upper
// case.
void SeedStatisticsData(sqlite3* db) {
    insertRows(db, "TA_CONFIGURACION", "Grupo, Clave, Valor, PoliticaNegocio",
               {{"BaseDeDatos", "TIMEOUT", "90", 0},
                {"DATOS", "CUITSISTEMAS", FormatCuit(Company::cuit()), 0},
                {"DATOS", "FTP_CODIGOCTA", "FRIOAUSTRAL", 0}});
}

} // namespace schema
