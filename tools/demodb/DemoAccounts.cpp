/*
 * Fills the demo database with articles and their price lists, customers with their units and
 * contacts, and suppliers. Rows go in through statements prepared once per method and run in
 * loops, while accounts go through schema::InsertAccount. Customers and suppliers are also kept in
 * m_customers and m_suppliers as they are written, so the lists match the tables. Random values
 * are drawn from the shared m_rng, so adding, removing or reordering a draw can change the data
 * generated after it.
 */
#include "tools/demodb/DemoGeneratorInternal.h"
#include "tools/demodb/DemoNames.h"

#include "schema/Seed.h"

#include <algorithm>

namespace demodb::detail {

// ----- articles, customers and suppliers -----------------------------------------------

const QList<Article>& articles() {
    // Built on the first call and shared by later ones, so callers can hold the reference. Some
    // ids and descriptions contain "Ñ", which is why they are read as UTF-8, while the units are
    // read as Latin-1.
    static const QList<Article> v = {
        {"GAS-R410A", "GAS REFRIGERANTE R410A X KG", "KG", 9500, 16000},
        {"GAS-R22", "GAS REFRIGERANTE R22 X KG", "KG", 14000, 23000},
        {"GAS-R404A", "GAS REFRIGERANTE R404A X KG", "KG", 12000, 20000},
        {"CAP-35UF", "CAPACITOR DE MARCHA 35 UF", "UN", 3500, 7200},
        {"CAP-45UF", "CAPACITOR DE MARCHA 45 UF", "UN", 4100, 8300},
        {"FIL-SECA", "FILTRO SECADOR 1/4 SOLDAR", "UN", 2800, 5600},
        {"CAÑO-1/4", "CAÑO DE COBRE 1/4 X METRO", "MT", 2600, 4900},
        {"CAÑO-3/8", "CAÑO DE COBRE 3/8 X METRO", "MT", 3900, 7100},
        {"AISL-3/8", "AISLACION ELASTOMERICA 3/8 X METRO", "MT", 900, 1800},
        {"TERM-DIG", "TERMOSTATO DIGITAL PARA CAMARA", "UN", 21000, 38500},
        {"VENT-EXT", "MOTOR VENTILADOR UNIDAD EXTERIOR", "UN", 48000, 82000},
        {"PLACA-SPL", "PLACA ELECTRONICA SPLIT UNIVERSAL", "UN", 39000, 69000},
        {"COMP-12K", "COMPRESOR ROTATIVO 12000 BTU", "UN", 185000, 290000},
        {"CONTROL-U", "CONTROL REMOTO UNIVERSAL AIRE ACONDICIONADO", "UN", 6500, 12500},
        {"SPLIT-3000", "EQUIPO SPLIT FRIO/CALOR 3000 FRIGORIAS", "UN", 520000, 760000},
        {"SPLIT-4500", "EQUIPO SPLIT FRIO/CALOR 4500 FRIGORIAS", "UN", 690000, 1010000},
        {"SOP-EXT", "SOPORTE PARA UNIDAD EXTERIOR", "UN", 8500, 15500},
        {"LIMP-SERP", "LIMPIADOR DE SERPENTINAS X LITRO", "LT", 4200, 7900},
    };
    return v;
}

void Generator::makeArticles() {
    // Nine values are bound per article; the tax rate of 21, the three ledger accounts and the
    // origin are the same for all and stay in the statement.
    Statement art(m_db, "INSERT INTO V_MA_ARTICULOS (IDARTICULO, Descripcion, Descripabrev, IDUNIDAD, idTipo, IDRUBRO, "
                        "IdFamilia, Costo, PRECIO, TasaIVA, CuentaContable, cuentacontableC, CuentaProveedor, "
                        "procedencia) VALUES (?,?,?,?,?,?,?,?,?,21,'4110100002','1140100001','2110100001','NACIONAL')");
    Statement price(m_db, "INSERT INTO V_MA_PRECIOS (IDARTICULO, IDARTICULOPROVEEDOR, idunidad, IDLISTA, TIPOLISTA, "
                          "PRECIO, CONIVA) VALUES (?,'',?,?,?,?,0)");
    for (const Article& a : articles()) {
        const QString id = QString::fromUtf8(a.id);
        // The family depends on how the id begins: GAS gives 3, SPLIT gives 1 and the rest 2.
        // "PLACA-SPL" does not begin with SPLIT, so it falls in 2. A new article takes its family
        // from its prefix.
        const QString family = id.startsWith(QLatin1String("GAS"))     ? code4(3)
                               : id.startsWith(QLatin1String("SPLIT")) ? code4(1)
                                                                       : code4(2);
        const QString rubro = id.startsWith(QLatin1String("GAS")) ? code4(4) : code4(1);
        art.run({id, QString::fromUtf8(a.description), QString::fromUtf8(a.description).left(50),
                 QString::fromLatin1(a.unit), code4(1), rubro, family, a.cost, a.price});
        price.run({id, QString::fromLatin1(a.unit), code4(1), "V", a.price});
        // Each article gets three prices: list 1 at the full price, list 2 at 90 % of it (16000
        // becomes 14400), and list 3, of type "C", at cost.
        price.run({id, QString::fromLatin1(a.unit), code4(2), "V", round2(a.price * 0.9)});
        price.run({id, QString::fromLatin1(a.unit), code4(3), "C", a.cost});
    }
    Statement pos(m_db, "INSERT INTO ma_posiciones (iddeposito, idposicion, ordeningreso, Descripcion) VALUES (?,?,?,?)");
    // Six shelves in the first warehouse, EST-01 to EST-06, with the same number used for their
    // order.
    for (int i = 1; i <= 6; ++i)
        pos.run(
            {code4(1), QStringLiteral("EST-%1").arg(i, 2, 10, QLatin1Char('0')), i, QStringLiteral("ESTANTERIA %1").arg(i)});
}

void Generator::makeCustomers() {
    // One customer for every 25 tasks, within 40 and 3000: 500 tasks would give 20 and are raised
    // to 40, 10000 give 400, and 100000 would give 4000 and are cut to 3000.
    const int count = std::clamp(m_opt.tasks / 25, 40, 3000);
    const QList<Locality>& locs = localities();
    Statement unit(m_db,
                   "INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, CUENTA, DESCRIPCION, MATRICULA, SERIE, MODELO, "
                   "IDMantenimiento, HsActuales, HsMantenimiento, HsSemanales, FhUltimoMantenimiento, "
                   "FhProximoMantenimiento, Aceite, Clasificacion, Localidad) VALUES (?,?,?,?,?,?,?,?,500,?,?,?,?,?,?)");
    Statement contact(m_db, "INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, CARGO, CELULAR, EMAIL, CUENTAREL, MAILPGCB, "
                            "MAILOT, MAILOC, DOMICILIO, LOCALIDAD, TELEFONO) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    Statement link(m_db, "INSERT INTO MA_CONTACTOS_CUENTAS (IDCONTACTO, CUENTA) VALUES (?,?)");
    static const QList<QString> roles = {QStringLiteral("ADMINISTRADOR"), QStringLiteral("ENCARGADO DE MANTENIMIENTO"),
                                         QStringLiteral("COMPRAS"), QStringLiteral("GERENTE"),
                                         QStringLiteral("PROPIETARIO")};
    // Declared outside the customer loop so that unit codes run on from one customer to the next
    // and never repeat.
    int unitNo = 0;
    for (int i = 1; i <= count; ++i) {
        const Locality& loc = m_rng.pick(locs);
        const QString street = upperAscii(QString::fromUtf8(m_rng.pick(streets())));
        const int number = m_rng.between(100, 9800);
        const bool person = m_rng.chance(15);
        QString name;
        if (person) {
            name = personName();
        } else {
            QString pattern = QString::fromLatin1(m_rng.pick(businessPatterns()));
            // Names beginning with CONSORCIO or OFICINAS take the street of the customer's own
            // address; the other businesses take a surname.
            const QString word =
                pattern.startsWith(QLatin1String("CONSORCIO")) || pattern.startsWith(QLatin1String("OFICINAS"))
                    ? street
                    : upperAscii(QString::fromUtf8(m_rng.pick(surnames())));
            // The street number is passed only if the pattern has a %2, because QString::arg warns
            // when no marker is left to replace.
            name = pattern.contains(QLatin1String("%2")) ? pattern.arg(word).arg(number) : pattern.arg(word);
        }
        Customer c;
        // The number is padded to five digits after the title, so customer 7 ends in 00007; the
        // limit of 3000 customers fits.
        c.code = schema::Company::customerTitle() + QString::number(i).rightJustified(5, QLatin1Char('0'));
        c.name = name.left(100);
        c.address = QStringLiteral("%1 %2").arg(street).arg(number);
        c.locality = QString::fromLatin1(loc.name);
        c.phone = phone(QString::fromLatin1(loc.phoneArea));
        // A person gets condition 5 or 3, a name beginning with COLEGIO gets 4, and any other
        // business gets 1.
        c.vat = person ? (m_rng.chance(60) ? QStringLiteral("5") : QStringLiteral("3"))
                       : (name.startsWith(QLatin1String("COLEGIO")) ? QStringLiteral("4") : QStringLiteral("1"));
        c.cuit = newCuit(!person);
        c.seller = code4(m_rng.between(1, 3));

        schema::Account a;
        a.code = c.code;
        a.name = c.name;
        a.kind = QStringLiteral("CL");
        a.cuit = c.cuit;
        // Only the street of the account is cut to 50 characters; c.address keeps it whole,
        // together with the number.
        a.street = street.left(50);
        a.number = QString::number(number);
        a.postalCode = QStringLiteral("%1%2").arg(QString::fromLatin1(loc.postalCode)).arg(QStringLiteral("AAA"));
        a.locality = c.locality;
        a.province = QString::fromLatin1(loc.province);
        a.phone = c.phone;
        a.contact = personName();
        a.mail = QStringLiteral("contacto%1@%2.com.ar")
                     .arg(i)
                     .arg(person ? QStringLiteral("gmail") : QStringLiteral("empresa%1").arg(i));
        a.vatCondition = c.vat;
        a.seller = c.seller;
        // True for customers 97, 194 and so on, so a small database of 40 customers has no
        // confidential account.
        a.confidential = i % 97 == 0;
        schema::InsertAccount(m_db, a);

        // The index drawn is used as the number of units, from 0 to 3 with weights 30, 40, 20 and
        // 10, so some customers have none.
        const int units = m_rng.weighted({30, 40, 20, 10});
        for (int u = 0; u < units; ++u) {
            Unit un;
            un.code = QStringLiteral("EQ%1").arg(++unitNo, 6, 10, QLatin1Char('0'));
            un.model = QString::fromLatin1(m_rng.pick(unitModels()));
            un.plate = QStringLiteral("%1-%2").arg(un.model.left(2)).arg(m_rng.between(10000, 99999));
            // The last service was 10 to 200 days ago and the next falls 180 days after it, so it
            // lies between 170 days ahead and 20 days overdue.
            const QDate last = m_today.addDays(-m_rng.between(10, 200));
            // The unit's code goes in twice, as CODIGO and as IDMantenimiento. The first unit of a
            // customer is on the ground floor and the following ones on floors 1 and 2, taken from
            // the loop index.
            unit.run({un.code, c.code,
                      QStringLiteral("%1 - %2").arg(un.model, u == 0 ? QStringLiteral("PLANTA BAJA")
                                                                     : QStringLiteral("PISO %1").arg(u)),
                      un.plate, QStringLiteral("SN%1").arg(m_rng.between(1000000, 9999999)), un.model, un.code,
                      m_rng.between(200, 9000), m_rng.between(20, 60), isoDay(last), isoDay(last.addDays(180)),
                      m_rng.chance(20) ? "1" : "", "B", c.locality});
            c.units << un;
        }

        const int contacts = m_rng.chance(40) ? 2 : 1;
        for (int k = 0; k < contacts; ++k) {
            const QString who = upperAscii(QString::fromUtf8(m_rng.pick(firstNames())) + QLatin1Char(' ') +
                                           QString::fromUtf8(m_rng.pick(surnames())));
            // The three flags fill MAILPGCB, MAILOT and MAILOC: the first contact alone gets
            // MAILPGCB, both get MAILOT and neither gets MAILOC.
            contact.run({who, m_rng.pick(roles), phone(QStringLiteral("011")),
                         QStringLiteral("%1.%2@correo.com.ar").arg(who.section(QLatin1Char(' '), 0, 0).toLower()).arg(i),
                         c.code, k == 0 ? 1 : 0, 1, 0, c.address, c.locality, c.phone});
            // The link needs the id of the contact just inserted, so it has to be read before the
            // statement runs again.
            link.run({contact.lastInsertId(), c.code});
        }
        // Added only after the units were collected in c.units; a unit appended to c later would
        // not reach the list.
        m_customers << c;
    }
    m_res.customers = m_customers.size();
}

// Writes one supplier for each entry of supplierNames(), with its account, one contact and an
// entry in m_suppliers. The number in the account code is the position in that list, starting at
// 1, so inserting a name in the middle renumbers those after it.
void Generator::makeSuppliers() {
    int i = 0;
    // MAILOC is fixed at 1 for supplier contacts, the opposite of customer contacts, which get 0.
    Statement contact(m_db, "INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, CARGO, CELULAR, EMAIL, CUENTAREL, MAILOC, "
                            "TELEFONO) VALUES (?,?,?,?,?,1,?)");
    for (const char* n : supplierNames()) {
        ++i;
        const Locality& loc = m_rng.pick(localities());
        schema::Account a;
        a.code = schema::Company::supplierTitle() + QString::number(i).rightJustified(5, QLatin1Char('0'));
        a.name = QString::fromUtf8(n);
        a.kind = QStringLiteral("PR");
        a.cuit = newCuit(true);
        a.street = upperAscii(QString::fromUtf8(m_rng.pick(streets())));
        a.number = QString::number(m_rng.between(100, 5000));
        a.postalCode = QString::fromLatin1(loc.postalCode) + QStringLiteral("AAA");
        a.locality = QString::fromLatin1(loc.name);
        a.province = QString::fromLatin1(loc.province);
        a.phone = phone(QString::fromLatin1(loc.phoneArea));
        a.contact = personName();
        a.mail = QStringLiteral("ventas@proveedor%1.com.ar").arg(i);
        schema::InsertAccount(m_db, a);
        // The contact repeats the name and mail of the account, while those of a customer are
        // drawn separately.
        contact.run({a.contact, QStringLiteral("VENDEDOR"), phone(QStringLiteral("011")), a.mail, a.code, a.phone});
        m_suppliers << Supplier{a.code, a.name, a.cuit};
    }
}

} // namespace demodb::detail
