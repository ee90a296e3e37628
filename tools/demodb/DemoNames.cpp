/*
 * Supplies the fixed vocabulary of the demo data: people's names, streets, localities, business
 * and supplier names, unit models and fault notes. Each function holds one constant list, built on
 * its first call and handed out by const reference afterwards, so the functions share no state and
 * can be called in any order. No randomness lives here; choosing and combining entries is left to
 * the caller. A pick by index depends on both the order and the length of a list, so adding,
 * removing or moving an entry changes what a given seed produces.
 */
#include "tools/demodb/DemoNames.h"

namespace demodb {

// Fifty given names, with men's and women's alternating: even indexes are men's, odd ones women's,
// so a uniform pick gives either half of the time. Names are accented and in mixed case; text that
// must be in plain capitals has to be converted after the pick.
const QList<const char*>& firstNames() {
    // The elements are pointers to string literals, which live as long as the program, so nobody
    // frees them. Accented letters take two bytes in UTF-8, so the entries need QString::fromUtf8;
    // fromLatin1 would turn the one í of "Martín" into two characters.
    static const QList<const char*> v = {
        "Juan",    "María",    "Carlos",    "Ana",       "Jorge",    "Laura",   "Roberto", "Silvia",   "Martín",  "Gabriela",
        "Diego",   "Claudia",  "Alejandro", "Patricia",  "Fernando", "Mónica",  "Pablo",   "Verónica", "Sergio",  "Andrea",
        "Gustavo", "Lucía",    "Ricardo",   "Florencia", "Hernán",   "Valeria", "Marcelo", "Cecilia",  "Javier",  "Natalia",
        "Eduardo", "Romina",   "Luis",      "Carolina",  "Miguel",   "Soledad", "Ignacio", "Mariana",  "Facundo", "Agustina",
        "Raúl",    "Graciela", "Héctor",    "Norma",     "Ezequiel", "Julieta", "Nicolás", "Paula",    "Tomás",   "Belén"};
    // The reference stays valid after the return because the list is static. Being const, it can
    // be walked with a range for without the list detaching into a copy.
    return v;
}

// Fifty-seven surnames, which with the fifty given names allow 50 x 57 = 2850 different pairs.
// Independent picks can still repeat a pair long before that number, so a full name is no unique
// key; records need a code of their own.
const QList<const char*>& surnames() {
    static const QList<const char*> v = {
        "González", "Rodríguez", "Gómez",   "Fernández", "López",   "Díaz",    "Martínez",  "Pérez",   "García",
        "Sánchez",  "Romero",    "Sosa",    "Álvarez",   "Torres",  "Ruiz",    "Ramírez",   "Flores",  "Acosta",
        "Benítez",  "Medina",    "Suárez",  "Herrera",   "Aguirre", "Pereyra", "Gutiérrez", "Giménez", "Molina",
        "Silva",    "Castro",    "Rojas",   "Ortiz",     "Núñez",   "Luna",    "Juárez",    "Cabrera", "Ríos",
        "Ferreyra", "Godoy",     "Morales", "Domínguez", "Moreno",  "Peralta", "Vega",      "Carrizo", "Quiroga",
        "Castillo", "Ledesma",   "Muñoz",   "Ojeda",     "Ponce",   "Vera",    "Rossi",     "Russo",   "Bianchi",
        "Ferrari",  "Colombo",   "Romano"};
    return v;
}

// Sixty streets without a house number, the first twenty of them avenues, so a uniform pick gives
// an avenue one time in three. Nothing ties a street to an entry of localities(): independent
// picks can place a Buenos Aires avenue in Mendoza. Two entries begin with a number, so "25 de
// Mayo 1200" cannot be split into street and house number at its first digit.
const QList<const char*>& streets() {
    static const QList<const char*> v = {"Av. Rivadavia",
                                         "Av. Corrientes",
                                         "Av. Santa Fe",
                                         "Av. Cabildo",
                                         "Av. San Martín",
                                         "Av. Belgrano",
                                         "Av. Independencia",
                                         "Av. Callao",
                                         "Av. Pueyrredón",
                                         "Av. Córdoba",
                                         "Av. Entre Ríos",
                                         "Av. La Plata",
                                         "Av. Juan B. Justo",
                                         "Av. Scalabrini Ortiz",
                                         "Av. Libertador",
                                         "Av. Maipú",
                                         "Av. Mitre",
                                         "Av. Hipólito Yrigoyen",
                                         "Av. Calchaquí",
                                         "Av. Eva Perón",
                                         "Sarmiento",
                                         "Moreno",
                                         "Alsina",
                                         "Lavalle",
                                         "Tucumán",
                                         "Viamonte",
                                         "Paraguay",
                                         "Uruguay",
                                         "Talcahuano",
                                         "Libertad",
                                         "Esmeralda",
                                         "Suipacha",
                                         "Bolívar",
                                         "Defensa",
                                         "Chacabuco",
                                         "Piedras",
                                         "Tacuarí",
                                         "Perú",
                                         "Florida",
                                         "Reconquista",
                                         "25 de Mayo",
                                         "9 de Julio",
                                         "Colón",
                                         "Brown",
                                         "Alem",
                                         "Dorrego",
                                         "Laprida",
                                         "Güemes",
                                         "French",
                                         "Beruti",
                                         "Arenales",
                                         "Ayacucho",
                                         "Junín",
                                         "Azcuénaga",
                                         "Billinghurst",
                                         "Gallo",
                                         "Mario Bravo",
                                         "Medrano",
                                         "Salguero",
                                         "Gascón"};
    return v;
}

// Thirty-two places whose four values belong together, so a caller should take them all from one
// entry instead of picking each separately. The second value does not identify a place: CABALLITO
// and FLORES both carry C1406.
const QList<Locality>& localities() {
    // The braces fill Locality by position, in the order its fields are declared. All four values
    // are written as strings, so two swapped ones could compile unnoticed. Text also keeps the
    // leading zero of values such as "011", which a number would lose.
    static const QList<Locality> v = {{"CABALLITO", "C1406", "0", "011"},      {"PALERMO", "C1425", "0", "011"},
                                      {"BELGRANO", "C1428", "0", "011"},       {"RECOLETA", "C1113", "0", "011"},
                                      {"SAN NICOLAS", "C1035", "0", "011"},    {"ALMAGRO", "C1179", "0", "011"},
                                      {"VILLA URQUIZA", "C1431", "0", "011"},  {"FLORES", "C1406", "0", "011"},
                                      {"BOEDO", "C1218", "0", "011"},          {"SAN CRISTOBAL", "C1232", "0", "011"},
                                      {"BARRACAS", "C1270", "0", "011"},       {"VILLA DEVOTO", "C1419", "0", "011"},
                                      {"AVELLANEDA", "B1870", "1", "011"},     {"QUILMES", "B1878", "1", "011"},
                                      {"LANUS", "B1824", "1", "011"},          {"LOMAS DE ZAMORA", "B1832", "1", "011"},
                                      {"VICENTE LOPEZ", "B1638", "1", "011"},  {"OLIVOS", "B1636", "1", "011"},
                                      {"SAN ISIDRO", "B1642", "1", "011"},     {"MARTINEZ", "B1640", "1", "011"},
                                      {"SAN MARTIN", "B1650", "1", "011"},     {"MORON", "B1708", "1", "011"},
                                      {"RAMOS MEJIA", "B1704", "1", "011"},    {"SAN JUSTO", "B1754", "1", "011"},
                                      {"TIGRE", "B1648", "1", "011"},          {"PILAR", "B1629", "1", "0230"},
                                      {"LA PLATA", "B1900", "1", "0221"},      {"BERAZATEGUI", "B1884", "1", "011"},
                                      {"MAR DEL PLATA", "B7600", "1", "0223"}, {"ROSARIO", "S2000", "12", "0341"},
                                      {"CORDOBA", "X5000", "3", "0351"},       {"MENDOZA", "M5500", "7", "0261"}};
    return v;
}

// Templates in the style of QString::arg, in capitals and without accents. Eighteen take one value
// and two take a second: "CONSORCIO %1 %2" with ROSSI and 1200 becomes "CONSORCIO ROSSI 1200". A
// caller must look for %2 first, since a missing value leaves the marker in the name, and an extra
// arg() call changes nothing but prints a warning.
const QList<const char*>& businessPatterns() {
    static const QList<const char*> v = {"CONSORCIO %1 %2",
                                         "SUPERMERCADO %1 S.A.",
                                         "PANADERIA %1",
                                         "CLINICA %1 S.A.",
                                         "HOTEL %1",
                                         "RESTAURANTE %1",
                                         "FARMACIA %1",
                                         "%1 E HIJOS S.R.L.",
                                         "%1 HERMANOS S.A.",
                                         "COLEGIO %1",
                                         "HELADERIA %1",
                                         "CARNICERIA %1",
                                         "ESTUDIO %1 Y ASOC.",
                                         "GIMNASIO %1",
                                         "AUTOSERVICIO %1",
                                         "FRIGORIFICO %1 S.A.",
                                         "BAR %1",
                                         "LABORATORIO %1 S.R.L.",
                                         "DISTRIBUIDORA %1 S.A.",
                                         "OFICINAS %1 %2"};
    return v;
}

// Fifteen complete names, with no markers to fill, unlike businessPatterns(). Valid indexes run
// from 0 to 14, so more suppliers than that would need repeated or altered names. The Ñ in one
// entry makes the UTF-8 conversion necessary here too, although the rest is plain ASCII.
const QList<const char*>& supplierNames() {
    static const QList<const char*> v = {"DISTRIBUIDORA FRIGORIFICA DEL PLATA S.A.",
                                         "GASES INDUSTRIALES SUR S.R.L.",
                                         "CLIMATIZACION ARGENTINA S.A.",
                                         "REPUESTOS DE REFRIGERACION ONCE S.R.L.",
                                         "COBRES Y CAÑOS DEL OESTE S.A.",
                                         "ELECTRICIDAD INDUSTRIAL NORTE S.R.L.",
                                         "COMPRESORES DEL LITORAL S.A.",
                                         "AISLANTES TERMICOS PAMPA S.R.L.",
                                         "HERRAMIENTAS PROFESIONALES S.A.",
                                         "TRANSPORTES RAPIDO SUR S.R.L.",
                                         "FERRETERIA INDUSTRIAL BOEDO S.A.",
                                         "TERMOSTATOS Y CONTROLES S.R.L.",
                                         "LUBRICANTES DEL SUR S.A.",
                                         "EQUIPOS COMERCIALES DE FRIO S.A.",
                                         "SEGURIDAD E HIGIENE LABORAL S.R.L."};
    return v;
}

// The first word matters: WriteMaintenancePlans chooses a plan by how MODELO begins. "SPLIT 3000
// FG" matches SPLIT% and gets PLAN SPLIT, while "CALDERA DUAL" matches no pattern and gets PLAN
// CALDERA through the ELSE. A model of a new kind, or "CÁMARA" written with its accent, would
// silently land on the boiler plan too, so a new kind needs its own WHEN there.
const QList<const char*>& unitModels() {
    static const QList<const char*> v = {"SPLIT 2250 FG",  "SPLIT 3000 FG", "SPLIT 4500 FG",       "SPLIT 6000 FG",
                                         "ROOF TOP 15 TR", "CAMARA 20 M3",  "HELADERA EXHIBIDORA", "CALDERA DUAL"};
    return v;
}

// Twelve ready sentences, accented and closed with a period, so they need no further wording. Two
// describe no breakdown: scheduled maintenance and a request for an installation quote. The notes
// carry no link to unitModels(), so an independent pick can put the cold-room note on a split
// unit; matching them is up to the caller.
const QList<const char*>& faultNotes() {
    static const QList<const char*> v = {"El equipo no enfría.",
                                         "Gotea agua la unidad interior.",
                                         "Hace ruido el ventilador de la unidad exterior.",
                                         "Corta por alta presión.",
                                         "No enciende; posible falla de placa.",
                                         "Mantenimiento programado.",
                                         "La cámara no llega a temperatura.",
                                         "Pierde gas; revisar soldaduras.",
                                         "Olor a quemado en el tablero.",
                                         "El termostato no responde.",
                                         "Control remoto sin respuesta.",
                                         "Cliente solicita presupuesto de instalación."};
    return v;
}

} // namespace demodb
