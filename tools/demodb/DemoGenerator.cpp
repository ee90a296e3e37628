#include "tools/demodb/DemoGenerator.h"
#include "tools/demodb/DemoAreas.h"
#include "tools/demodb/DemoCommon.h"
#include "tools/demodb/DemoNames.h"

#include "schema/Cuit.h"
#include "schema/Installer.h"
#include "schema/Procedures.h"
#include "schema/Seed.h"
#include "schema/SqliteUtil.h"

#include "base/VbError.h"

#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <algorithm>
#include <memory>
#include <random>
#include <sqlite3.h>

namespace demodb {

namespace {

using schema::sqlite::Statement;

QString upperAscii(const QString& s)
{
    // Names are kept in capitals without accents (but with Ñ), as the suite's masters hold them.
    QString out;
    for (const QChar c : s) {
        if (c == QChar(0x00F1) || c == QChar(0x00D1)) {
            out += QChar(0x00D1);
            continue;
        }
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        out += d.isEmpty() ? c : d.at(0).toUpper();
    }
    return out.toUpper();
}

struct Unit {
    QString code;
    QString plate;
    QString model;
};

struct Customer {
    QString code;
    QString name;
    QString address;
    QString locality;
    QString phone;
    QString vat;
    QString cuit;
    QString seller;
    QList<Unit> units;
};

struct Supplier {
    QString code;
    QString name;
    QString cuit;
};

struct TaskType {
    QString id;
    QString description;
    int minutes;
    double rate;
};

const QList<TaskType>& taskTypes()
{
    static const QList<TaskType> v = {
        {code4(1), "MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT", 90, 18000},
        {code4(2), "REPARACION DE EQUIPO DE REFRIGERACION COMERCIAL", 120, 24000},
        {code4(3), "CARGA DE GAS REFRIGERANTE R410A", 60, 15000},
        {code4(4), "INSTALACION DE EQUIPO SPLIT HASTA 6000 FRIGORIAS", 240, 38000},
        {code4(5), "LIMPIEZA DE FILTROS Y SERPENTINAS", 45, 10000},
        {code4(6), "DIAGNOSTICO Y PRESUPUESTO", 60, 12000},
        {code4(7), "SERVICE DE CAMARA FRIGORIFICA", 180, 30000},
        {code4(8), "CAMBIO DE COMPRESOR", 300, 45000},
        {code4(9), "VISITA TECNICA DE EMERGENCIA", 90, 28000},
        {code4(10), "CONTROL DE PERDIDAS CON DETECTOR ELECTRONICO", 60, 14000},
        {code4(11), "MANTENIMIENTO DE CALDERA", 120, 20000},
    };
    return v;
}

struct Article {
    const char* id;
    const char* description;
    const char* unit;
    double cost;
    double price;
};

const QList<Article>& articles()
{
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

class Generator {
public:
    Generator(const Options& o, sqlite3* company)
        : m_opt(o), m_db(company), m_rng(o.seed), m_today(o.today), m_ctx{company, m_rng, o.today, o.tasks}, m_stock(m_ctx)
    {
    }

    Result run()
    {
        QElapsedTimer timer;
        timer.start();
        const bool timing = qEnvironmentVariableIsSet("AGENDA_DEMODB_TIMING");
        auto phase = [&](const char* name) {
            if (timing)
                fprintf(stderr, "%-28s %6lld ms\n", name, static_cast<long long>(timer.restart()));
        };
        schema::sqlite::exec(m_db, "BEGIN");
        // Secondary indexes are built once at the end, which is much faster than keeping them up
        // to date row by row; keys and unique indexes stay, so duplicates are still refused.
        const QVariantList indexes = schema::sqlite::column(
            m_db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND sql NOT LIKE 'CREATE UNIQUE%'");
        const QVariantList indexNames = schema::sqlite::column(
            m_db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND sql NOT LIKE 'CREATE UNIQUE%'");
        for (const QVariant& n : indexNames)
            schema::sqlite::exec(m_db, "DROP INDEX \"" + n.toString().toUtf8() + "\"");
        schema::SeedReferenceData(m_db, m_opt.name, QDate(m_today.year() - 1, 1, 1), QDate(m_today.year() + 1, 12, 31));
        phase("datos de referencia");
        makeArticles();
        m_stock.writeMasters();
        makeCustomers();
        makeSuppliers();
        phase("cuentas");
        makeOrdersAndTasks();
        phase("ordenes y tareas");
        makeInvoicesAndReceipts();
        makePurchasesAndPayments();
        makeOrderNotesAndBudgets();
        NumberTrips(m_ctx);
        WritePreparations(m_ctx);
        m_stock.finish(m_suppliers.at(1).code, m_suppliers.at(1).name, m_suppliers.at(0).code, m_suppliers.at(0).name);
        phase("comprobantes");
        QList<QString> suppliers;
        for (const Supplier& s : m_suppliers)
            suppliers << s.code;
        WriteVoucherSideTables(m_ctx, suppliers);
        WriteMaintenancePlans(m_ctx);
        WriteCostCentreEntries(m_ctx);
        WriteSettings(m_ctx);
        phase("tablas complementarias");
        makeNews();
        makeCalendar();
        m_res.events += WriteRecurringEvents(m_ctx);
        makeDayAgenda();
        makeMisc();
        closeBooks();
        phase("novedades y agenda");
        for (const QVariant& sql : indexes)
            schema::sqlite::exec(m_db, sql.toString().toUtf8());
        phase("indices");
        schema::sqlite::exec(m_db, "COMMIT");
        phase("commit");

        return m_res;
    }

    // The statistics database is shared by every company database of a server: this company's
    // rows are replaced, the others' stay.
    void runStatistics(sqlite3* stats)
    {
        m_st = stats;
        schema::sqlite::inTransaction(m_st, [&] {
            schema::sqlite::exec(m_st, "DELETE FROM MA_NOTIFICACIONES_AGENDA WHERE DBNAME = ?", {m_opt.name});
            schema::sqlite::exec(m_st, "DELETE FROM MA_NOVEDADES_AGENDA WHERE DBNAME = ?", {m_opt.name});
            schema::SeedStatisticsData(m_st);
            makeNotifications();
        });
    }

private:
    // ----- helpers ------------------------------------------------------------------------
    QString newCuit(bool company)
    {
        static const char* companyPrefixes[] = {"30", "33"};
        static const char* personPrefixes[] = {"20", "27", "23"};
        for (;;) {
            QString ten = QString::fromLatin1(company ? companyPrefixes[m_rng.weighted({9, 1})]
                                                      : personPrefixes[m_rng.weighted({5, 4, 1})]);
            ten += QString::number(m_rng.between(company ? 50000000 : 10000000, company ? 71999999 : 45999999));
            const int check = schema::CuitCheckDigit(ten);
            if (check >= 0)
                return ten + QString::number(check);
        }
    }

    QString phone(const QString& area)
    {
        if (area == QLatin1String("011"))
            return QStringLiteral("11 %1-%2").arg(m_rng.between(4000, 6999)).arg(m_rng.between(1000, 9999));
        return QStringLiteral("%1 %2-%3").arg(area.mid(1)).arg(m_rng.between(400, 499)).arg(m_rng.between(1000, 9999));
    }

    QString personName()
    {
        return upperAscii(QString::fromUtf8(m_rng.pick(surnames())) + QStringLiteral(", ") +
                          QString::fromUtf8(m_rng.pick(firstNames())));
    }

    QString user()
    {
        static const QList<QString> users = {QStringLiteral("ADMIN"), QStringLiteral("MGOMEZ"), QStringLiteral("JPEREZ")};
        return m_rng.pick(users);
    }

    QDateTime workTime(const QDate& d)
    {
        return dt(d, QTime(m_rng.between(8, 16), m_rng.chance(50) ? 0 : 30));
    }

    void ledger(const QString& tc, const QString& suc, const QString& num, const QString& letter, int entry,
                const QDate& date, const QString& account, const QString& detail, double amount, bool debit,
                const QString& unit, const QVariant& seller = QVariant(), const QVariant& due = QVariant())
    {
        if (!m_insLedger)
            m_insLedger = std::make_unique<Statement>(
                m_db, "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO, "
                      "SECUENCIA, FECHA, CUENTA, DETALLE, IMPORTE, [DEBE-HABER], UNEGOCIO, IdVendedor, VENCIMIENTO, "
                      "FechaHora_Grabacion, USUARIO_LOGEADO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        m_insLedger->run({tc, suc, num, letter, entry, date.month(), date.year(), ++m_ledgerSequence, isoDay(date),
                          account, detail.left(100), round2(amount), debit ? "D" : "H", unit, seller, due,
                          iso(dt(date, QTime(18, 0))), QStringLiteral("ADMIN")});
    }

    void application(const QString& tc, const QString& id, const QString& account, const QDate& date,
                     const QString& originTc, const QString& originId, double amount)
    {
        if (!m_insApplication)
            m_insApplication = std::make_unique<Statement>(
                m_db, "INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, CUENTA, FECHA, TCO_ORIGEN, "
                      "IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE) "
                      "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        m_insApplication->run({tc, id, id.left(4), id.mid(4, 8), id.right(1), account, isoDay(date), originTc, originId,
                               originId.left(4), originId.mid(4, 8), originId.right(1), round2(amount)});
    }

    void controlNumber(const QString& tc, const QString& id)
    {
        if (!m_insControl)
            m_insControl = std::make_unique<Statement>(
                m_db, "INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA) VALUES (?,?,?,?)");
        m_insControl->run({tc, id.left(4), id.mid(4, 8), id.right(1)});
    }

    // ----- masters -------------------------------------------------------------------------
    void makeArticles()
    {
        Statement art(m_db, "INSERT INTO V_MA_ARTICULOS (IDARTICULO, Descripcion, Descripabrev, IDUNIDAD, idTipo, IDRUBRO, "
                            "IdFamilia, Costo, PRECIO, TasaIVA, CuentaContable, cuentacontableC, CuentaProveedor, "
                            "procedencia) VALUES (?,?,?,?,?,?,?,?,?,21,'4110100002','1140100001','2110100001','NACIONAL')");
        Statement price(m_db, "INSERT INTO V_MA_PRECIOS (IDARTICULO, IDARTICULOPROVEEDOR, idunidad, IDLISTA, TIPOLISTA, "
                              "PRECIO, CONIVA) VALUES (?,'',?,?,?,?,0)");
        for (const Article& a : articles()) {
            const QString id = QString::fromUtf8(a.id);
            const QString family = id.startsWith(QLatin1String("GAS")) ? code4(3)
                                   : id.startsWith(QLatin1String("SPLIT")) ? code4(1)
                                                                           : code4(2);
            const QString rubro = id.startsWith(QLatin1String("GAS")) ? code4(4) : code4(1);
            art.run({id, QString::fromUtf8(a.description), QString::fromUtf8(a.description).left(50),
                     QString::fromLatin1(a.unit), code4(1), rubro, family, a.cost, a.price});
            price.run({id, QString::fromLatin1(a.unit), code4(1), "V", a.price});
            price.run({id, QString::fromLatin1(a.unit), code4(2), "V", round2(a.price * 0.9)});
            price.run({id, QString::fromLatin1(a.unit), code4(3), "C", a.cost});
        }
        Statement pos(m_db, "INSERT INTO ma_posiciones (iddeposito, idposicion, ordeningreso, Descripcion) VALUES (?,?,?,?)");
        for (int i = 1; i <= 6; ++i)
            pos.run({code4(1), QStringLiteral("EST-%1").arg(i, 2, 10, QLatin1Char('0')), i,
                     QStringLiteral("ESTANTERIA %1").arg(i)});
    }

    void makeCustomers()
    {
        const int count = std::clamp(m_opt.tasks / 25, 40, 3000);
        const QList<Locality>& locs = localities();
        Statement unit(m_db, "INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, CUENTA, DESCRIPCION, MATRICULA, SERIE, MODELO, "
                             "IDMantenimiento, HsActuales, HsMantenimiento, HsSemanales, FhUltimoMantenimiento, "
                             "FhProximoMantenimiento, Aceite, Clasificacion, Localidad) VALUES (?,?,?,?,?,?,?,?,500,?,?,?,?,?,?)");
        Statement contact(m_db, "INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, CARGO, CELULAR, EMAIL, CUENTAREL, MAILPGCB, "
                                "MAILOT, MAILOC, DOMICILIO, LOCALIDAD, TELEFONO) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        Statement link(m_db, "INSERT INTO MA_CONTACTOS_CUENTAS (IDCONTACTO, CUENTA) VALUES (?,?)");
        static const QList<QString> roles = {QStringLiteral("ADMINISTRADOR"), QStringLiteral("ENCARGADO DE MANTENIMIENTO"),
                                             QStringLiteral("COMPRAS"), QStringLiteral("GERENTE"), QStringLiteral("PROPIETARIO")};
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
                const QString word = pattern.startsWith(QLatin1String("CONSORCIO")) || pattern.startsWith(QLatin1String("OFICINAS"))
                                         ? street
                                         : upperAscii(QString::fromUtf8(m_rng.pick(surnames())));
                name = pattern.contains(QLatin1String("%2")) ? pattern.arg(word).arg(number) : pattern.arg(word);
            }
            Customer c;
            c.code = schema::Company::customerTitle() + QString::number(i).rightJustified(5, QLatin1Char('0'));
            c.name = name.left(100);
            c.address = QStringLiteral("%1 %2").arg(street).arg(number);
            c.locality = QString::fromLatin1(loc.name);
            c.phone = phone(QString::fromLatin1(loc.phoneArea));
            c.vat = person ? (m_rng.chance(60) ? QStringLiteral("5") : QStringLiteral("3"))
                           : (name.startsWith(QLatin1String("COLEGIO")) ? QStringLiteral("4") : QStringLiteral("1"));
            c.cuit = newCuit(!person);
            c.seller = code4(m_rng.between(1, 3));

            schema::Account a;
            a.code = c.code;
            a.name = c.name;
            a.kind = QStringLiteral("CL");
            a.cuit = c.cuit;
            a.street = street.left(50);
            a.number = QString::number(number);
            a.postalCode = QStringLiteral("%1%2").arg(QString::fromLatin1(loc.postalCode)).arg(QStringLiteral("AAA"));
            a.locality = c.locality;
            a.province = QString::fromLatin1(loc.province);
            a.phone = c.phone;
            a.contact = personName();
            a.mail = QStringLiteral("contacto%1@%2.com.ar").arg(i).arg(person ? QStringLiteral("gmail") : QStringLiteral("empresa%1").arg(i));
            a.vatCondition = c.vat;
            a.seller = c.seller;
            a.confidential = i % 97 == 0;
            schema::InsertAccount(m_db, a);

            const int units = m_rng.weighted({30, 40, 20, 10});
            for (int u = 0; u < units; ++u) {
                Unit un;
                un.code = QStringLiteral("EQ%1").arg(++unitNo, 6, 10, QLatin1Char('0'));
                un.model = QString::fromLatin1(m_rng.pick(unitModels()));
                un.plate = QStringLiteral("%1-%2").arg(un.model.left(2)).arg(m_rng.between(10000, 99999));
                const QDate last = m_today.addDays(-m_rng.between(10, 200));
                unit.run({un.code, c.code, QStringLiteral("%1 - %2").arg(un.model, u == 0 ? QStringLiteral("PLANTA BAJA") : QStringLiteral("PISO %1").arg(u)),
                          un.plate, QStringLiteral("SN%1").arg(m_rng.between(1000000, 9999999)), un.model, un.code,
                          m_rng.between(200, 9000), m_rng.between(20, 60), isoDay(last), isoDay(last.addDays(180)),
                          m_rng.chance(20) ? "1" : "", "B", c.locality});
                c.units << un;
            }

            const int contacts = m_rng.chance(40) ? 2 : 1;
            for (int k = 0; k < contacts; ++k) {
                const QString who = upperAscii(QString::fromUtf8(m_rng.pick(firstNames())) + QLatin1Char(' ') +
                                               QString::fromUtf8(m_rng.pick(surnames())));
                contact.run({who, m_rng.pick(roles), phone(QStringLiteral("011")),
                             QStringLiteral("%1.%2@correo.com.ar").arg(who.section(QLatin1Char(' '), 0, 0).toLower()).arg(i),
                             c.code, k == 0 ? 1 : 0, 1, 0, c.address, c.locality, c.phone});
                link.run({contact.lastInsertId(), c.code});
            }
            m_customers << c;
        }
        m_res.customers = m_customers.size();
    }

    void makeSuppliers()
    {
        int i = 0;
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
            contact.run({a.contact, QStringLiteral("VENDEDOR"), phone(QStringLiteral("011")), a.mail, a.code, a.phone});
            m_suppliers << Supplier{a.code, a.name, a.cuit};
        }
    }

    // ----- work orders, tasks, worked hours, state movements -------------------------------
    int stateFor(const QDate& start, int index)
    {
        if (index < 7)
            return index + 1; // every state appears, whatever the size
        const qint64 age = start.daysTo(m_today);
        if (age > 14)
            return QList<int>{5, 7, 6, 4, 3}.at(m_rng.weighted({65, 18, 9, 5, 3}));
        if (age > 0)
            return QList<int>{3, 5, 4, 2, 1}.at(m_rng.weighted({35, 35, 12, 12, 6}));
        return QList<int>{1, 2, 3}.at(m_rng.weighted({50, 45, 5}));
    }

    void makeOrdersAndTasks()
    {
        Statement order(m_db,
                        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                        "NOMBRE, COMENTARIOS, DOMICILIO, LOCALIDAD, CODIGOMANT, MATRICULA, MODELO, IMPORTE, IDTECNICO, "
                        "IDVENDEDOR, FECHAESTINICIO, FECHAESTFIN, FECHAFINALIZACION, ANULADA, FINALIZADA, USUARIO, "
                        "TELEFONO, CONDICIONIVA, ImporteServicios, ImporteInsumos, Importe_S_IVA, AlicIva, ImporteIVA, NetoGravado, "
                        "UNEGOCIO, APROBADO, DOCUMENTOTIPO, DOCUMENTONUMERO, FechaHora_Grabacion, FechaHora_Modificacion) "
                        "VALUES ('OT',?,0,?,?,'X',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,21,?,?,?,1,'1',?,?,?)");
        Statement task(m_db,
                       "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, DESCRIPCION, "
                       "DESCRIPCIONADICIONAL, HORAS, VALORHORA, VALORHORA_S_IVA, TOTAL, IDTECNICO, IDTECNICO2, USUARIO, "
                       "PRIORIDAD, FECHAESTINICIO, FECHAESTFIN, FECHAREALINICIO, FECHAREALFIN, IDESTADO) "
                       "VALUES ('OT',?,0,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        Statement diary(m_db,
                        "INSERT INTO V_MV_DIARIOS (IDDIARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, MATRICULA, "
                        "IDTECNICO, IDTECNICO2, IDTAREA, DESCRIPCION, OBSERVACIONES, FECHAINICIO, FECHAFIN, MINUTOS, "
                        "USUARIO, PRIORIDAD) VALUES (?,'OT',?,0,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        Statement status(m_db,
                         "INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, "
                         "USUARIO, CUENTA, OBSERVACIONES, SECUENCIA, IdTecnico) VALUES (?,?,'OT',?,?,?,?,?,?,?,?,?)");
        Statement supply(m_db,
                         "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDARTICULO, DESCRIPCION, "
                         "IDUNIDAD, IDUNIDADBASE, CANTIDAD, CANTIDADUD, IMPORTE, IMPORTE_S_IVA, TOTAL, ALICIVA, IDLISTA, "
                         "IDDEPOSITO) VALUES ('OT',?,0,?,?,?,?,?,?,?,?,?,?,21,'   1','   1')");
        Statement stock(m_db,
                        "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, IDARTICULO, "
                        "Descripcion, IdUnidad, CANTIDAD, CantidadUD, IdUnidadBase, IdMotivoStock, PrecioVenta, Costo, "
                        "IdTecnico, UNEGOCIO, NroLote, ControladoPor, IdOrigen) VALUES (?,?,0,?,?,'   1',?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        Statement schedule(m_db,
                           "INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, IdComprobanteOrigen, Frecuencia, "
                           "CADA, Fecha_Inicio, Repeticiones, Total_Repeticiones, Principal, usuarios_si_fin, Medidas, "
                           "solodiaslaborables, finalizado, actualizado) VALUES (?,?,?,NULL,'M',?,?,?,0,1,'',?,1,0,0)");

        static const QList<int> prio = {1, 2, 3, 4};
        const QList<TaskType>& types = taskTypes();
        const int placeholderTasks = std::max(3, m_opt.tasks / 50);
        int taskIndex = 0;
        int diaryNo = 0;
        int schedules = 0;

        // Tasks that still hang on the placeholder order (new, not yet saved with an order).
        for (int i = 0; i < placeholderTasks && taskIndex < m_opt.tasks; ++i, ++taskIndex) {
            const TaskType& t = m_rng.pick(types);
            const QDateTime start = workTime(m_today.addDays(m_rng.between(0, 10)));
            task.run({QStringLiteral("999000000000X"), i + 1, t.id, t.description, QVariant(), t.minutes, t.rate,
                      round2(t.rate / 1.21), round2(t.rate * t.minutes / 60.0), code4(m_rng.between(1, 6)), QVariant(),
                      user(), prio.at(m_rng.weighted({15, 35, 40, 10})), iso(start), iso(start.addSecs(t.minutes * 60)),
                      QVariant(), QVariant(), code4(1)});
            ++m_res.tasks;
        }

        while (taskIndex < m_opt.tasks) {
            Customer& c = m_customers[m_rng.below(static_cast<int>(m_customers.size()))];
            const Unit* unitPtr = c.units.isEmpty() ? nullptr : &c.units.at(m_rng.below(static_cast<int>(c.units.size())));
            const int number = ++m_lastOt;
            const QString id = QStringLiteral("0001") + num8(number) + QLatin1Char('X');
            // Most orders are recent; some are planned ahead.
            const int offset = m_rng.weighted({45, 30, 15, 10}) == 0   ? -m_rng.between(15, 180)
                               : m_rng.weighted({1, 1}) == 0            ? -m_rng.between(0, 14)
                                                                        : m_rng.between(0, 30);
            const QDate orderDate = m_today.addDays(std::min(offset, 0) - m_rng.between(0, 3));
            const QDate firstStart = m_today.addDays(offset);
            const QString unitCode = m_rng.chance(85) ? code4(1) : code4(2);
            const int nTasks = std::min(1 + m_rng.weighted({35, 30, 20, 10, 5}), m_opt.tasks - taskIndex);
            const QString tech = code4(m_rng.between(1, 6));
            const QString fault = QString::fromUtf8(m_rng.pick(faultNotes()));

            double net = 0;
            bool allFinal = true, anyCancelled = false;
            QDateTime lastEnd;
            QDate day = firstStart;
            for (int s = 1; s <= nTasks; ++s, ++taskIndex) {
                const TaskType& t = m_rng.pick(types);
                const QDateTime start = workTime(day);
                const int minutes = t.minutes * (m_rng.chance(20) ? 2 : 1);
                const int state = stateFor(day, taskIndex);
                const int priority = taskIndex < 11 ? (taskIndex % 4) + 1 : prio.at(m_rng.weighted({15, 35, 40, 10}));
                const bool started = state == 3 || state == 4 || state == 5 || state == 7;
                const bool final = state == 5 || state == 6 || state == 7;
                const int worked = minutes + m_rng.between(-15, 45);
                const QDateTime realEnd = start.addSecs(std::max(15, worked) * 60);
                const QString tech2 = m_rng.chance(20) ? code4(m_rng.between(1, 6)) : QString();
                const QString taskTech = s == 1 ? tech : code4(m_rng.between(1, 6));
                const double total = round2(t.rate * minutes / 60.0);
                net += total;
                allFinal = allFinal && final;
                anyCancelled = anyCancelled || state == 6;
                if (final && (!lastEnd.isValid() || realEnd > lastEnd))
                    lastEnd = realEnd;
                const QString note = m_rng.chance(30)
                                         ? QStringLiteral("{\\rtf1\\ansi\\deff0 %1\\par Equipo: %2\\par}").arg(fault, unitPtr ? unitPtr->model : QStringLiteral("-"))
                                         : QString();
                task.run({id, s, t.id, t.description, note.isEmpty() ? QVariant() : QVariant(note), minutes, t.rate,
                          round2(t.rate / 1.21), total, taskTech, tech2.isEmpty() ? QVariant() : QVariant(tech2), user(),
                          priority, iso(start), iso(start.addSecs(minutes * 60)), started ? QVariant(iso(start)) : QVariant(),
                          final ? QVariant(iso(realEnd)) : QVariant(), code4(state)});
                ++m_res.tasks;

                // state movements along the allowed transitions, from pending to the task's state
                static const QList<QList<int>> paths = {{}, {1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 5}, {1, 6},
                                                        {1, 2, 3, 5, 7}};
                const QList<int>& path = paths.at(state);
                for (int k = 0; k < path.size(); ++k) {
                    const int st = path.at(k);
                    QDateTime when = st == 1   ? dt(orderDate, QTime(9, 0))
                                     : st == 2 ? dt(orderDate, QTime(9, 30))
                                     : st == 3 ? start
                                               : (final ? realEnd : start.addSecs(minutes * 30));
                    if (st == 7)
                        when = realEnd.addDays(2);
                    status.run({++m_movement[unitCode], unitCode, id, t.id, code4(st), iso(when), user(), c.code,
                                st == 1 ? QVariant(QStringLiteral("Alta de la tarea")) : QVariant(), s, taskTech});
                }

                // worked hours of tasks that were worked on
                if (started && start.date() <= m_today) {
                    const int parts = m_rng.chance(25) ? 2 : 1;
                    for (int p = 0; p < parts; ++p) {
                        const int mins = std::max(15, worked / parts);
                        const QDateTime from = start.addSecs(p * mins * 60);
                        diary.run({++diaryNo, id, isoDay(from.date()), c.code, unitPtr ? QVariant(unitPtr->plate) : QVariant(),
                                   taskTech, tech2.isEmpty() ? QVariant() : QVariant(tech2), t.id, t.description,
                                   p == 0 ? QVariant(QStringLiteral("{\\rtf1\\ansi %1}").arg(fault)) : QVariant(), iso(from),
                                   iso(from.addSecs(mins * 60)), mins, user(), priority});
                        ++m_res.workedHours;
                    }
                }
                day = day.addDays(m_rng.between(0, 2));
            }

            // supplies used on some orders, with their stock movements
            double supplies = 0;
            if (m_rng.chance(30)) {
                const int lines = m_rng.between(1, 3);
                for (int l = 1; l <= lines; ++l) {
                    const Article& a = m_rng.pick(articles());
                    const double qty = QString::fromLatin1(a.unit) == QLatin1String("UN") ? 1 : m_rng.between(1, 4);
                    const double amount = round2(a.price * qty);
                    supplies += amount;
                    supply.run({id, l, QString::fromUtf8(a.id), QString::fromUtf8(a.description), QString::fromLatin1(a.unit),
                                QString::fromLatin1(a.unit), qty, qty, round2(amount * 1.21), amount, round2(amount * 1.21)});
                    const QDate used = firstStart <= m_today ? firstStart : m_today;
                    const Lot lot = m_stock.take(QString::fromUtf8(a.id), qty, used);
                    stock.run({QStringLiteral("OT"), id, l, isoDay(used), QString::fromUtf8(a.id),
                               QString::fromUtf8(a.description), QString::fromLatin1(a.unit), -qty, -qty,
                               QString::fromLatin1(a.unit), code4(4), a.price, a.cost, tech, unitCode, lot.number,
                               lot.controlledBy.isEmpty() ? QVariant() : QVariant(lot.controlledBy),
                               lot.origin.isEmpty() ? QVariant() : QVariant(lot.origin)});
                }
            }
            net += supplies;
            const bool cancelled = anyCancelled && allFinal && m_rng.chance(50);
            const bool finished = allFinal && !cancelled;
            order.run({id, QStringLiteral("0001"), num8(number), isoDay(orderDate), c.code, c.name, fault, c.address,
                       c.locality, unitPtr ? QVariant(unitPtr->code) : QVariant(), unitPtr ? QVariant(unitPtr->plate) : QVariant(),
                       unitPtr ? QVariant(unitPtr->model) : QVariant(), round2(net * 1.21), tech, c.seller,
                       iso(dt(firstStart, QTime(8, 0))), iso(dt(day, QTime(18, 0))),
                       finished && lastEnd.isValid() ? QVariant(iso(lastEnd)) : QVariant(), cancelled ? 1 : 0,
                       finished ? 1 : 0, user(), c.phone, c.vat, round2(net - supplies), round2(supplies), round2(net), round2(net * 0.21),
                       round2(net), unitCode, c.cuit, iso(dt(orderDate, QTime(9, 0))),
                       iso(dt(orderDate, QTime(9, 0)))});
            controlNumber(QStringLiteral("OT"), id);
            ++m_res.orders;

            if (finished && lastEnd.isValid() && m_rng.chance(60))
                m_toInvoice << PendingInvoice{c.code, id, lastEnd.date(), net, unitCode, c.seller, c.vat, c.name, c.cuit};
            if (unitPtr && schedules < 12 && m_rng.chance(5)) {
                ++schedules;
                schedule.run({c.code, unitPtr->code, id, m_rng.chance(50) ? 3 : 6, isoDay(orderDate), 4, "H"});
            }
            if (firstStart >= m_today.addDays(-14) && firstStart <= m_today.addDays(30))
                m_calendarOrders << CalendarOrder{id, c.code, c.name, unitPtr ? unitPtr->code : QString(),
                                                  dt(firstStart, QTime(10, 0)), fault};
        }
    }

    // ----- sales: invoices, receipts, cheques received -------------------------------------
    struct PendingInvoice {
        QString customer, order;
        QDate done;
        double net;
        QString unit, seller, vat, name, cuit;
    };
    struct CalendarOrder {
        QString id, customer, name, unit;
        QDateTime when;
        QString fault;
    };

    void makeInvoicesAndReceipts()
    {
        Statement invoice(m_db,
                          "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                          "NOMBRE, IMPORTE, NetoGravado, ImporteServicios, Importe_S_IVA, AlicIva, ImporteIVA, CONDICIONIVA, "
                          "UNEGOCIO, IDVENDEDOR, VENCIMIENTO, TCORIGEN, COMPROBANTEORIGEN, DOCUMENTOTIPO, DOCUMENTONUMERO, "
                          "CODCPTEAFIP, USUARIO, FINALIZADA, FechaHora_Grabacion) "
                          "VALUES (?,?,0,'0001',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'1',?,?,?,?,?)");
        Statement cae(m_db, "INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, CAE, FECHA_CPTE, VTO_CAE) VALUES (?,?,?,?,?)");
        Statement cheque(m_db,
                         "INSERT INTO MV_CHEQUES (Tipo, Cuenta, CuentaOrigen, fecha, vencimiento, IdBanco, "
                         "NROCOMPROBANTEBANCARIO, Importe, Detalle, Clearing, TC, Sucursal, Numero, Letra, UNEGOCIO, Estado, "
                         "FechaConc, fechapresentacion) VALUES (?,?,?,?,?,?,?,?,?,48,?,?,?,?,?,?,?,?)");
        static const QList<QString> banks = {code4(7), code4(11), code4(14), code4(17), code4(29), code4(72), code4(285)};
        int entry = 0;
        for (const PendingInvoice& p : m_toInvoice) {
            const QDate date = p.done.addDays(m_rng.between(1, 5));
            if (date > m_today)
                continue;
            const QString letter = p.vat == QLatin1String("1") ? QStringLiteral("A") : QStringLiteral("B");
            int& last = letter == QLatin1String("A") ? m_lastFcA : m_lastFcB;
            const QString id = QStringLiteral("0001") + num8(++last) + letter;
            const double total = round2(p.net * 1.21);
            const QDate due = date.addDays(30);
            invoice.run({QStringLiteral("FC"), id, num8(last), letter, isoDay(date), p.customer, p.name, total, round2(p.net),
                         round2(p.net), round2(p.net), 21, round2(p.net * 0.21), p.vat, p.unit, p.seller, isoDay(due),
                         QStringLiteral("OT"), p.order, p.cuit, letter == QLatin1String("A") ? "001" : "006", user(), 1,
                         iso(dt(date, QTime(17, 0)))});
            cae.run({QStringLiteral("FC"), id, QString::number(7400000000000LL + m_rng.between(0, 99999999)), isoDay(date),
                     isoDay(date.addDays(10))});
            controlNumber(QStringLiteral("FC"), id);
            application(QStringLiteral("FC"), id, p.customer, date, QStringLiteral("OT"), p.order, 0);
            ++entry;
            const QString detail = QStringLiteral("FACTURA %1 %2-%3").arg(letter, id.left(4), id.mid(4, 8));
            ledger("FC", id.left(4), id.mid(4, 8), letter, entry, date, p.customer, detail, total, true, p.unit, p.seller,
                   isoDay(due));
            ledger("FC", id.left(4), id.mid(4, 8), letter, entry, date, "4110100001", detail, p.net, false, p.unit);
            ledger("FC", id.left(4), id.mid(4, 8), letter, entry, date, "2130100001", detail, p.net * 0.21, false, p.unit);
            ++m_res.invoices;

            // collection
            const QDate paid = date.addDays(m_rng.between(5, 45));
            if (paid > m_today || !m_rng.chance(75))
                continue;
            const double amount = m_rng.chance(15) ? round2(total / 2) : total;
            const QString rid = QStringLiteral("0001") + num8(++m_lastCb) + QLatin1Char('X');
            invoice.run({QStringLiteral("CB"), rid, num8(m_lastCb), "X", isoDay(paid), p.customer, p.name, amount, 0, 0, 0, 0,
                         0, p.vat, p.unit, p.seller, QVariant(), QVariant(), QVariant(), p.cuit, QVariant(), user(), 1,
                         iso(dt(paid, QTime(12, 0)))});
            controlNumber(QStringLiteral("CB"), rid);
            application(QStringLiteral("CB"), rid, p.customer, paid, QStringLiteral("FC"), id, amount);
            ++entry;
            const QString rdetail = QStringLiteral("RECIBO %1-%2").arg(rid.left(4), rid.mid(4, 8));
            const bool byCheque = m_rng.chance(50);
            ledger("CB", rid.left(4), rid.mid(4, 8), "X", entry, paid, byCheque ? "1110200001" : "1110100001", rdetail,
                   amount, true, p.unit);
            ledger("CB", rid.left(4), rid.mid(4, 8), "X", entry, paid, p.customer, rdetail, amount, false, p.unit, p.seller);
            if (byCheque) {
                const QDate due2 = paid.addDays(m_rng.between(10, 90)); // deferred cheques
                const bool inPortfolio = due2 >= m_today.addDays(-2);
                cheque.run({"R", "1110200001", p.customer, isoDay(paid), isoDay(due2), m_rng.pick(banks),
                            QString::number(m_rng.between(10000000, 99999999)), amount, rdetail, "CB", rid.left(4),
                            rid.mid(4, 8), "X", p.unit, inPortfolio ? "C" : "D", QVariant(),
                            inPortfolio ? QVariant() : QVariant(isoDay(due2))});
                ++m_res.cheques;
            }
        }

        // A few payments on account received this week, in deferred cheques still in portfolio.
        for (int i = 0; i < 3 && !m_customers.isEmpty(); ++i) {
            const Customer& c = m_customers.at(m_rng.below(static_cast<int>(m_customers.size())));
            const QDate paid = m_today.addDays(-m_rng.between(0, 6));
            const double amount = 1000.0 * m_rng.between(50, 400);
            const QString rid = QStringLiteral("0001") + num8(++m_lastCb) + QLatin1Char('X');
            invoice.run({QStringLiteral("CB"), rid, num8(m_lastCb), "X", isoDay(paid), c.code, c.name, amount, 0, 0, 0, 0, 0,
                         c.vat, code4(1), c.seller, QVariant(), QVariant(), QVariant(), c.cuit, QVariant(), user(), 1,
                         iso(dt(paid, QTime(12, 0)))});
            controlNumber(QStringLiteral("CB"), rid);
            ++entry;
            const QString rdetail = QStringLiteral("RECIBO A CUENTA %1-%2").arg(rid.left(4), rid.mid(4, 8));
            ledger("CB", rid.left(4), rid.mid(4, 8), "X", entry, paid, "1110200001", rdetail, amount, true, code4(1));
            ledger("CB", rid.left(4), rid.mid(4, 8), "X", entry, paid, c.code, rdetail, amount, false, code4(1), c.seller);
            cheque.run({"R", "1110200001", c.code, isoDay(paid), isoDay(paid.addDays(m_rng.between(20, 60))), m_rng.pick(banks),
                        QString::number(m_rng.between(10000000, 99999999)), amount, rdetail, "CB", rid.left(4), rid.mid(4, 8),
                        "X", code4(1), "C", QVariant(), QVariant()});
            ++m_res.cheques;
        }
    }

    // ----- purchases, payments, cheques issued ---------------------------------------------
    void makePurchasesAndPayments()
    {
        Statement purchase(m_db,
                           "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, "
                           "FechaRecepcion, NOMBRE, IMPORTE, Importe_S_IVA, ImporteIVA, CondicionIva, UNEGOCIO, VENCIMIENTO, "
                           "APROBADO, FechaHora_Grabacion) VALUES (?,?,?,0,?,?,?,?,?,?,?,?,?,'1','   1',?,1,?)");
        Statement line(m_db,
                       "INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, SECUENCIA, IDARTICULO, DESCRIPCION, IDUNIDAD, "
                       "IDUNIDADBASE, CANTIDAD, CANTIDADUD, IMPORTE, IMPORTE_S_IVA, TOTAL, ALICIVA, IDDEPOSITO, COSTO) "
                       "VALUES ('FCC',?,?,?,?,?,?,?,?,?,?,?,?,21,'   1',?)");
        Statement stock(m_db,
                        "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, IDARTICULO, "
                        "Descripcion, IdUnidad, CANTIDAD, CantidadUD, IdUnidadBase, EQUIV_UDBASE, CUENTAPROVEEDOR, IdMotivoStock, "
                        "Costo, UNEGOCIO, NroLote, ControladoPor, IdOrigen) "
                        "VALUES ('FCC',?,0,?,?,'   1',?,?,?,?,?,?,?,?,'   2',?,'   1',?,?,?)");
        Statement cheque(m_db,
                         "INSERT INTO MV_CHEQUES (Tipo, Cuenta, CuentaOrigen, fecha, vencimiento, IdBanco, "
                         "NROCOMPROBANTEBANCARIO, Importe, Detalle, Clearing, TC, Sucursal, Numero, Letra, UNEGOCIO, Estado, "
                         "FechaConc, CuentaBancoDiferido) VALUES ('E','1110300003',?,?,?,'   7',?,?,?,48,'PG',?,?,'X','   1',?,?,"
                         "'1110300003')");
        const int count = std::max<qint64>(20, m_res.orders / 8);
        int entry = 100000;
        int chequeNo = 40000;
        for (int i = 0; i < count; ++i) {
            const Supplier& s = m_suppliers.at(m_rng.below(static_cast<int>(m_suppliers.size())));
            const QDate date = m_today.addDays(-m_rng.between(0, 180));
            const QString id = QStringLiteral("%1%2A").arg(m_rng.between(1, 12), 4, 10, QLatin1Char('0')).arg(num8(m_rng.between(1000, 99999999)));
            // the supplier's own number: a repeat of the same number is unlikely, and skipped
            // before any of its lines is written
            if (schema::sqlite::scalar(m_db, "SELECT COUNT(*) FROM C_MV_CPTE WHERE TC = 'FCC' AND IDCOMPROBANTE = ? AND CUENTA = ?",
                                       {id, s.code}).toLongLong() > 0)
                continue;
            double net = 0;
            const int lines = m_rng.between(1, 4);
            for (int l = 1; l <= lines; ++l) {
                const Article& a = m_rng.pick(articles());
                const QString article = QString::fromUtf8(a.id);
                // gas comes in cylinders, pipe in rolls, capacitors in boxes: the line counts them,
                // stock keeps the article's own unit
                const PurchaseUnit pu = m_stock.purchaseUnit(article);
                const QString unit = pu.unit.isEmpty() ? QString::fromLatin1(a.unit) : pu.unit;
                const double qty = pu.unit.isEmpty() ? m_rng.between(2, 20) : m_rng.between(1, 6);
                const double base = round2(qty * pu.factor);
                const double amount = round2(a.cost * base);
                net += amount;
                const Lot lot = m_stock.receive(article, base, date);
                line.run({id, s.code, l, article, QString::fromUtf8(a.description), unit, QString::fromLatin1(a.unit), qty,
                          base, round2(amount * 1.21), amount, round2(amount * 1.21), a.cost});
                stock.run({id, l, isoDay(date), article, QString::fromUtf8(a.description), unit, qty, base,
                           QString::fromLatin1(a.unit), pu.factor, s.code, a.cost, lot.number,
                           lot.controlledBy.isEmpty() ? QVariant() : QVariant(lot.controlledBy),
                           lot.origin.isEmpty() ? QVariant() : QVariant(lot.origin)});
            }
            const double total = round2(net * 1.21);
            purchase.run({QStringLiteral("FCC"), id, s.code, id.left(4), id.mid(4, 8), "A", isoDay(date), isoDay(date), s.name,
                          total, round2(net), round2(net * 0.21), isoDay(date.addDays(30)), iso(dt(date, QTime(11, 0)))});
            ++entry;
            const QString detail = QStringLiteral("FACTURA COMPRA A %1-%2").arg(id.left(4), id.mid(4, 8));
            ledger("FCC", id.left(4), id.mid(4, 8), "A", entry, date, "1140100001", detail, net, true, code4(1));
            ledger("FCC", id.left(4), id.mid(4, 8), "A", entry, date, "1150200001", detail, net * 0.21, true, code4(1));
            ledger("FCC", id.left(4), id.mid(4, 8), "A", entry, date, s.code, detail, total, false, code4(1), QVariant(),
                   isoDay(date.addDays(30)));

            const QDate paid = date.addDays(m_rng.between(10, 60));
            if (paid > m_today || !m_rng.chance(65))
                continue;
            const QString pid = QStringLiteral("0001") + num8(++m_lastPg) + QLatin1Char('X');
            purchase.run({QStringLiteral("PG"), pid, s.code, pid.left(4), pid.mid(4, 8), "X", isoDay(paid), isoDay(paid), s.name,
                          total, 0, 0, QVariant(), iso(dt(paid, QTime(15, 0)))});
            controlNumber(QStringLiteral("PG"), pid);
            application(QStringLiteral("PG"), pid, s.code, paid, QStringLiteral("FCC"), id, total);
            ++entry;
            const QString pdetail = QStringLiteral("ORDEN DE PAGO %1-%2").arg(pid.left(4), pid.mid(4, 8));
            const bool byCheque = m_rng.chance(70);
            ledger("PG", pid.left(4), pid.mid(4, 8), "X", entry, paid, s.code, pdetail, total, true, code4(1));
            ledger("PG", pid.left(4), pid.mid(4, 8), "X", entry, paid, byCheque ? "1110300003" : "1110300001", pdetail, total,
                   false, code4(1));
            if (byCheque) {
                const QDate due = paid.addDays(m_rng.between(15, 90)); // deferred cheques
                const bool cleared = due < m_today.addDays(-3);
                cheque.run({s.code, isoDay(paid), isoDay(due), QString::number(++chequeNo), total, pdetail, pid.left(4),
                            pid.mid(4, 8), cleared ? "D" : "C", cleared ? QVariant(isoDay(due.addDays(2))) : QVariant()});
                ++m_res.cheques;
            }
        }
        // Two payments on account made this week with deferred cheques not yet cashed.
        for (int i = 0; i < 2 && !m_suppliers.isEmpty(); ++i) {
            const Supplier& s = m_suppliers.at(m_rng.below(static_cast<int>(m_suppliers.size())));
            const QDate paid = m_today.addDays(-m_rng.between(0, 6));
            const double total = 1000.0 * m_rng.between(80, 600);
            const QString pid = QStringLiteral("0001") + num8(++m_lastPg) + QLatin1Char('X');
            purchase.run({QStringLiteral("PG"), pid, s.code, pid.left(4), pid.mid(4, 8), "X", isoDay(paid), isoDay(paid), s.name,
                          total, 0, 0, QVariant(), iso(dt(paid, QTime(15, 0)))});
            controlNumber(QStringLiteral("PG"), pid);
            ++entry;
            const QString pdetail = QStringLiteral("PAGO A CUENTA %1-%2").arg(pid.left(4), pid.mid(4, 8));
            ledger("PG", pid.left(4), pid.mid(4, 8), "X", entry, paid, s.code, pdetail, total, true, code4(1));
            ledger("PG", pid.left(4), pid.mid(4, 8), "X", entry, paid, "1110300003", pdetail, total, false, code4(1));
            cheque.run({s.code, isoDay(paid), isoDay(paid.addDays(m_rng.between(15, 60))), QString::number(++chequeNo), total,
                        pdetail, pid.left(4), pid.mid(4, 8), "C", QVariant()});
            ++m_res.cheques;
        }
        m_lastCheque = chequeNo;
    }

    void makeOrderNotesAndBudgets()
    {
        Statement head(m_db,
                       "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
                       "IMPORTE, Importe_S_IVA, AlicIva, ImporteIVA, CONDICIONIVA, UNEGOCIO, IDVENDEDOR, FINALIZADA, APROBADO, "
                       "USUARIO, FECHAESTFIN, COMENTARIOS, FechaHora_Grabacion) VALUES (?,?,0,'0001',?,'X',?,?,?,?,?,21,?,?,"
                       "'   1',?,?,?,?,?,?,?)");
        Statement line(m_db,
                       "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDARTICULO, DESCRIPCION, "
                       "IDUNIDAD, CANTIDAD, CANTIDADPREPARADA, IMPORTE, IMPORTE_S_IVA, TOTAL, ALICIVA, IDLISTA, IDDEPOSITO) "
                       "VALUES (?,?,0,?,?,?,?,?,?,?,?,?,21,'   1','   1')");
        const int count = std::max<qint64>(10, m_res.orders / 15);
        for (int i = 0; i < count; ++i) {
            const bool note = i % 2 == 0;
            const QString tc = note ? QStringLiteral("NP") : QStringLiteral("PR");
            int& last = note ? m_lastNp : m_lastPr;
            const QString id = QStringLiteral("0001") + num8(++last) + QLatin1Char('X');
            const Customer& c = m_customers.at(m_rng.below(static_cast<int>(m_customers.size())));
            // the first note was prepared last week, the second one is being prepared today
            const QDate date = i == 0 ? m_today.addDays(-m_rng.between(5, 15))
                               : i == 2 ? m_today.addDays(-1)
                                        : m_today.addDays(-m_rng.between(0, 90));
            double net = 0;
            const int lines = m_rng.between(1, 3);
            QList<const Article*> chosen; // an article once per note: preparations and deliveries go by article
            for (int l = 1; l <= lines; ++l) {
                const Article* pick = &m_rng.pick(articles());
                while (chosen.contains(pick))
                    pick = &m_rng.pick(articles());
                chosen << pick;
                const Article& a = *pick;
                const double qty = m_rng.between(1, 3);
                const double amount = round2(a.price * qty);
                net += amount;
                line.run({tc, id, l, QString::fromUtf8(a.id), QString::fromUtf8(a.description), QString::fromLatin1(a.unit), qty,
                          note && (i < 4 || m_rng.chance(40)) ? QVariant(qty) : QVariant(0), round2(amount * 1.21), amount,
                          round2(amount * 1.21)});
            }
            const bool done = date < m_today.addDays(-30) && m_rng.chance(60);
            head.run({tc, id, num8(last), isoDay(date), c.code, c.name, round2(net * 1.21), round2(net), round2(net * 0.21),
                      c.vat, c.seller, done ? 1 : 0, m_rng.chance(70) ? 1 : 0, user(), isoDay(date.addDays(15)),
                      note ? QStringLiteral("Entregar en obra") : QStringLiteral("Presupuesto válido por 15 días"),
                      iso(dt(date, QTime(10, 30)))});
            controlNumber(tc, id);

            // some order notes were delivered: a delivery note, not yet invoiced
            // the first notes, prepared, wait to be delivered; a few of the next ones were delivered
            if (note && ((i >= 4 && i < 10) || (i >= 10 && m_rng.chance(40))) && date.addDays(2) <= m_today) {
                const QString rid = QStringLiteral("0001") + num8(++m_lastRm) + QLatin1Char('R');
                head.run({QStringLiteral("RM"), rid, num8(m_lastRm), isoDay(date.addDays(2)), c.code, c.name,
                          round2(net * 1.21), round2(net), round2(net * 0.21), c.vat, c.seller, 0, 1, user(),
                          isoDay(date.addDays(2)), QStringLiteral("Entrega de la nota de pedido %1").arg(id.mid(4, 8)),
                          iso(dt(date.addDays(2), QTime(16, 0)))});
                schema::sqlite::exec(m_db, "UPDATE V_MV_CPTE SET LETRA = 'R', TCORIGEN = 'NP', COMPROBANTEORIGEN = ? WHERE TC = 'RM' AND IDCOMPROBANTE = ?",
                             {id, rid});
                application(QStringLiteral("RM"), rid, c.code, date.addDays(2), tc, id, round2(net * 1.21));
                controlNumber(QStringLiteral("RM"), rid);
                DeliverOrderNote(m_ctx, m_stock, id, rid, date.addDays(2), c.code);
            }
        }
    }

    // ----- news, calendar, day agenda ------------------------------------------------------
    void makeNews()
    {
        Statement news(m_db,
                       "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
                       "INICIO, FIN, TIEMPO, CodigoEstado, PRIORIDAD, CodigoMant) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        static const QList<QString> newsTasks = {code4(1), code4(5), code4(6), code4(9), code4(12)};
        static const QList<QString> texts = {
            QStringLiteral("Llamó el cliente: %1"), QStringLiteral("Reclamo por garantía. %1"),
            QStringLiteral("Solicita visita técnica. %1"), QStringLiteral("Consulta por mantenimiento programado. %1"),
            QStringLiteral("Se coordinó la visita con el encargado. %1")};
        const int count = std::max(30, m_opt.tasks / 4);
        QHash<QString, int> numbers;
        for (int i = 0; i < count; ++i) {
            const Customer& c = m_customers.at(m_rng.below(static_cast<int>(m_customers.size())));
            const QString unit = m_rng.chance(85) ? code4(1) : code4(2);
            const QDateTime when = dt(m_today.addDays(-m_rng.between(0, 120)), QTime(m_rng.between(8, 18), m_rng.between(0, 59)));
            const bool timed = m_rng.chance(30);
            const int secs = m_rng.between(120, 5400);
            const QString mant = !c.units.isEmpty() && m_rng.chance(40) ? c.units.first().code : QString();
            news.run({++numbers[unit], unit, iso(when), user(), m_rng.chance(50) ? QVariant(user()) : QVariant(QString()),
                      c.code, m_rng.pick(newsTasks), m_rng.pick(texts).arg(QString::fromUtf8(m_rng.pick(faultNotes()))),
                      timed ? QVariant(iso(when)) : QVariant(), timed ? QVariant(iso(when.addSecs(secs))) : QVariant(),
                      timed ? QVariant(QTime(0, 0).addSecs(secs).toString(QStringLiteral("HH:mm:ss"))) : QVariant(),
                      code4(QList<int>{1, 3, 5}.at(m_rng.weighted({40, 20, 40}))), 1 + m_rng.weighted({15, 35, 40, 10}),
                      mant.isEmpty() ? QVariant() : QVariant(mant)});
            ++m_res.news;
        }
    }

    void makeCalendar()
    {
        Statement ev(m_db,
                     "INSERT INTO CalendarEvents (Subject, Location, Body, IsMeeting, IsPrivate, LabelID, BusyStatus, "
                     "ImportanceLevel, StartDateTime, EndDateTime, IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, "
                     "RecurrenceState, RecurrencePatternID, ScheduleID, TC, IdComprobante, Mantenimiento, Cuenta, NombreAgenda) "
                     "VALUES (?,?,?,?,?,?,2,1,?,?,?,?,15,0,0,0,?,?,?,?,?)");
        int n = 0;
        for (const CalendarOrder& o : m_calendarOrders) {
            if (++n > 2000)
                break;
            ev.run({QStringLiteral("OT %1-%2 %3").arg(o.id.left(4), o.id.mid(4, 8), o.name), QString(), o.fault, 0, 0,
                    1 + m_rng.below(5), iso(o.when), iso(o.when.addSecs(3600)), 0, o.when.date() >= m_today ? 1 : 0,
                    QStringLiteral("OT"), o.id, o.unit.isEmpty() ? QVariant() : QVariant(o.unit), o.customer,
                    QStringLiteral("QUORVEL")});
            ++m_res.events;
        }
        static const QList<QString> personal = {QStringLiteral("Reunión con proveedor"), QStringLiteral("Llamar al contador"),
                                                QStringLiteral("Revisión de stock"), QStringLiteral("Visita a cliente"),
                                                QStringLiteral("Capacitación técnica")};
        for (const QString& who : {QStringLiteral("ADMIN"), QStringLiteral("MGOMEZ"), QStringLiteral("JPEREZ")}) {
            for (int i = 0; i < 8; ++i) {
                const QDateTime when = dt(m_today.addDays(m_rng.between(-10, 20)), QTime(m_rng.between(9, 17), 0));
                ev.run({m_rng.pick(personal), QStringLiteral("Oficina"), QString(), 0, m_rng.chance(20) ? 1 : 0, 0,
                        iso(when), iso(when.addSecs(1800 * m_rng.between(1, 4))), 0, when.date() >= m_today ? 1 : 0,
                        QVariant(), QVariant(), QVariant(), QVariant(), who});
                ++m_res.events;
            }
        }
        // a national holiday as an all-day event of the group agenda
        const QDate holiday(m_today.year(), 7, 9);
        ev.run({QStringLiteral("Feriado: Día de la Independencia"), QString(), QString(), 0, 0, 0,
                iso(dt(holiday, QTime(0, 0))), iso(dt(holiday.addDays(1), QTime(0, 0))), 1, 0, QVariant(),
                QVariant(), QVariant(), QVariant(), QStringLiteral("QUORVEL")});
        ++m_res.events;
    }

    void makeDayAgenda()
    {
        schema::CrearAgenda(m_db, {m_today.toString(QStringLiteral("dd/MM/yyyy")), 30});
        schema::CrearAgenda(m_db, {m_today.toString(QStringLiteral("dd/MM/yyyy")), 30, QStringLiteral("ADMIN")});
        schema::sqlite::exec(m_db, "UPDATE MV_AGENDA SET MENSAJE = ? WHERE NOMBREAGENDA = 'QUORVEL' AND FECHA = ?",
                             {QStringLiteral("Entrega de equipos del proveedor"), iso(dt(m_today, QTime(9, 0)))});
        schema::sqlite::exec(m_db, "UPDATE MV_AGENDA SET MENSAJE = ? WHERE NOMBREAGENDA = 'QUORVEL' AND FECHA = ?",
                             {QStringLiteral("Reunión de coordinación de técnicos"), iso(dt(m_today, QTime(14, 0)))});
        Statement note(m_db, "INSERT INTO MV_AGENDA (FECHA, MENSAJE, NOTASDELDIA, NOMBREAGENDA, FECHAALARMA) VALUES (?,?,?,?,?)");
        const QString stamp = dt(m_today, QTime(8, 30)).toString(QStringLiteral("dd/MM/yy HH:mm"));
        note.run({"1949-01-01 00:00:00", stamp, QStringLiteral("Renovar seguro de la camioneta"), QStringLiteral("QUORVEL"),
                  iso(dt(m_today.addDays(3), QTime(9, 0)))});
        note.run({"1949-01-01 00:00:00", stamp, QStringLiteral("Pedir cotización de gas R410A"), QStringLiteral("QUORVEL"), QVariant()});
        note.run({"1949-01-02 00:00:00", stamp, QStringLiteral("Pagar alquiler del depósito"), QStringLiteral("QUORVEL"), QVariant()});
        note.run({"1949-01-01 00:00:00", stamp, QStringLiteral("Preparar liquidación de comisiones"), QStringLiteral("ADMIN"), QVariant()});
    }

    void makeMisc()
    {
        Statement memo(m_db, "INSERT INTO MV_AGENDAMEMO (fecha, De, Para, Asunto, Mensaje, FECHALEIDO) VALUES (?,?,?,?,?,?)");
        memo.run({iso(dt(m_today.addDays(-2), QTime(10, 0))), "MGOMEZ", "ADMIN", QStringLiteral("Cobranza pendiente"),
                  QStringLiteral("Recordar llamar a los clientes con facturas vencidas."), QVariant()});
        memo.run({iso(dt(m_today.addDays(-1), QTime(16, 20))), "ADMIN", "JPEREZ", QStringLiteral("Herramientas"),
                  QStringLiteral("Pasar a retirar el detector de pérdidas nuevo."), iso(dt(m_today, QTime(8, 5)))});
        memo.run({iso(dt(m_today, QTime(8, 45))), "JPEREZ", "MGOMEZ", QStringLiteral("Nueva Novedad (Prioridad: Alta)"),
                  QStringLiteral("Cliente sin servicio en la cámara frigorífica."), QVariant()});

        Statement alert(m_db, "INSERT INTO MV_ALERTA (CUENTA, ACTIVO, Mensaje) VALUES (?,?,?)");
        for (int i = 0; i < std::min<int>(5, m_customers.size()); ++i)
            alert.run({m_customers.at(i * 7 % m_customers.size()).code, i < 4 ? 1 : 0,
                       QStringLiteral("Cliente con deuda vencida: solicitar el pago antes de nuevos trabajos.")});

        Statement street(m_db, "INSERT OR IGNORE INTO MAPINFO_CALLES (STREET, LOCALIDAD) VALUES (?, ?)");
        Statement town(m_db, "INSERT OR IGNORE INTO MAPINFO_LOCALIDADES (LOCALIDAD, PARTIDO, Cod_postal) VALUES (?, ?, ?)");
        for (const Locality& l : localities()) {
            town.run({QString::fromLatin1(l.name), QString::fromLatin1(l.province) == QLatin1String("0") ? "CABA" : QString::fromLatin1(l.name),
                      QString::fromLatin1(l.postalCode)});
            for (const char* st : streets())
                if (m_rng.chance(30))
                    street.run({upperAscii(QString::fromUtf8(st)), QString::fromLatin1(l.name)});
        }

        Statement mail(m_db, "INSERT INTO V_MA_EMAILMOV (DE, PARA, ASUNTO, MENSAJE, CODIGOACTIVADOR, FECHAHORA, USUARIO, TC, "
                             "IDCOMPROBANTE, STATUS, CUENTA, TIPO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
        // Account statements: every month, to a third of the customers in turn.
        for (int i = 0; i < m_customers.size(); ++i) {
            const Customer& c = m_customers.at(i);
            for (int month = i % 3; month < 6; month += 3) {
                const QDate sent = m_today.addDays(-30 * month - i % 28);
                mail.run({"servicio@frioaustral.com.ar", QStringLiteral("contacto%1@correo.com.ar").arg(i + 1),
                          QStringLiteral("Resumen de cuenta"), QStringLiteral("Adjuntamos el resumen de su cuenta corriente."),
                          "", iso(dt(sent, QTime(11, 0))), "ADMIN", QVariant(), QVariant(), QStringLiteral("ENVIADO"), c.code,
                          QStringLiteral("SALDO")});
            }
        }
    }

    void closeBooks()
    {
        schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'OT' AND TALONARIO = 1", {m_lastOt});
        schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET A_ULTIMO_NRO = ?, B_ULTIMO_NRO = ? WHERE CODIGO = 'FC' AND TALONARIO = 1",
                             {m_lastFcA, m_lastFcB});
        schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'CB' AND TALONARIO = 1", {m_lastCb});
        schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'PG' AND TALONARIO = 1", {m_lastPg});
        schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'NP' AND TALONARIO = 1", {m_lastNp});
        schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'PR' AND TALONARIO = 1", {m_lastPr});
        schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET R_ULTIMO_NRO = ? WHERE CODIGO = 'RM' AND TALONARIO = 1", {m_lastRm});
        schema::sqlite::exec(m_db, "UPDATE v_ta_ctrl_chequeras SET UltimoNro = ? WHERE CuentaBanco = '1110300001'",
                             {m_lastCheque});
        // Daily account totals, from the ledger.
        schema::sqlite::exec(m_db,
                             "INSERT INTO AC_CUENTASDIARIO (CUENTA, FECHA, UNEGOCIO, DEBE, HABER, SALDO) "
                             "SELECT CUENTA, FECHA, UNEGOCIO, "
                             "SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE 0 END), "
                             "SUM(CASE WHEN [DEBE-HABER] = 'H' THEN IMPORTE ELSE 0 END), "
                             "SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END) "
                             "FROM MV_ASIENTOS GROUP BY CUENTA, FECHA, UNEGOCIO");
    }

    // ----- statistics: pending notifications ----------------------------------------------
    void makeNotifications()
    {
        static const QStringList names = {"JUAN PEREZ", "CARLOS RODRIGUEZ", "LUCAS FERNANDEZ", "MATIAS GONZALEZ",
                                          "DIEGO LOPEZ", "SERGIO MARTINEZ"};
        Statement n(m_st, "INSERT INTO MA_NOTIFICACIONES_AGENDA (FECHAHORA, DBNAME, TecnicoDestino, idTECNICO, Tecnico, "
                          "idTECNICO1, Tecnico1, TC, NroComprobante, IdComplemento, Estado, Cliente) "
                          "VALUES (?,?,?,?,?,?,?,'OT',?,0,?,?)");
        static const QList<QString> states = {QStringLiteral("EN CURSO"), QStringLiteral("FINALIZADA"),
                                              QStringLiteral("ESPERANDO REPUESTOS")};
        for (int i = 0; i < 6 && i < m_calendarOrders.size(); ++i) {
            const CalendarOrder& o = m_calendarOrders.at(i);
            // addressed to the technicians of the demo's users: "   6" (ADMIN) and "   1" (JPEREZ)
            const int to = i % 2 == 0 ? 6 : 1;
            const int from = 2 + (i % 4);
            n.run({iso(dt(m_today, QTime(8 + i, 15))), m_opt.name, code4(to), code4(from), names.at(from - 1),
                   code4(to), names.at(to - 1), o.id, m_rng.pick(states), o.customer});
        }
    }

    Options m_opt;
    sqlite3* m_db;
    sqlite3* m_st = nullptr;
    Rng m_rng;
    QDate m_today;
    Result m_res;
    QList<Customer> m_customers;
    QList<Supplier> m_suppliers;
    QList<PendingInvoice> m_toInvoice;
    QList<CalendarOrder> m_calendarOrders;
    QHash<QString, int> m_movement;
    std::unique_ptr<Statement> m_insLedger, m_insApplication, m_insControl;
    int m_ledgerSequence = 0;
    Context m_ctx;
    StockBook m_stock;
    int m_lastOt = 0, m_lastFcA = 0, m_lastFcB = 0, m_lastCb = 0, m_lastPg = 0, m_lastNp = 0, m_lastPr = 0, m_lastRm = 0,
        m_lastCheque = 40000;
};

[[noreturn]] void fail(const QString& text)
{
    throw base::VbError(base::err::Unspecified, text, QStringLiteral("agenda-demodb"));
}

void removeDatabaseFiles(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
}

// Opens a fresh file for building, fast (no journal: the file is renamed into place only when
// complete).
sqlite3* openForBuild(const QString& path)
{
    removeDatabaseFiles(path);
    sqlite3* db = schema::sqlite::open(path);
    schema::sqlite::exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536; PRAGMA ignore_check_constraints = ON");
    return db;
}

void finish(sqlite3* db)
{
    QElapsedTimer t;
    t.start();
    schema::sqlite::exec(db, "ANALYZE");
    schema::sqlite::exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    schema::sqlite::close(db);
    if (qEnvironmentVariableIsSet("AGENDA_DEMODB_TIMING"))
        fprintf(stderr, "%-28s %6lld ms\n", "cierre", static_cast<long long>(t.elapsed()));
}

} // namespace

Result Generate(const Options& o)
{
    if (o.outDir.trimmed().isEmpty())
        fail(QStringLiteral("Falta la carpeta de destino (--out)."));
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,63}$"));
    if (!validName.match(o.name).hasMatch() || o.name.contains(QLatin1String("..")))
        fail(QStringLiteral("El nombre de la base \"%1\" no es válido: use letras, números, \"_\", \"-\" o \".\".").arg(o.name));
    if (o.tasks < 1 || o.tasks > 5000000)
        fail(QStringLiteral("La cantidad de tareas debe estar entre 1 y 5.000.000."));
    if (!o.today.isValid())
        fail(QStringLiteral("La fecha de referencia no es válida."));
    if (o.name.compare(QLatin1String("QZ_ESTADISTICAS"), Qt::CaseInsensitive) == 0)
        fail(QStringLiteral("\"QZ_ESTADISTICAS\" es el nombre de la base de estadísticas; elija otro nombre."));

    QDir dir(o.outDir);
    if (!dir.exists() && !QDir().mkpath(o.outDir))
        fail(QStringLiteral("No se pudo crear la carpeta %1.").arg(o.outDir));
    Result r;
    r.companyFile = dir.absoluteFilePath(o.name + QStringLiteral(".db"));
    r.statisticsFile = dir.absoluteFilePath(QStringLiteral("QZ_ESTADISTICAS.db"));
    if (!o.force && QFileInfo::exists(r.companyFile))
        fail(QStringLiteral("Ya existe %1. Use --force para reemplazarla.").arg(r.companyFile));
    const bool statisticsExist = QFileInfo::exists(r.statisticsFile);

    const QString companyTmp = r.companyFile + QStringLiteral(".tmp");
    const QString statsTmp = r.statisticsFile + QStringLiteral(".tmp");
    sqlite3* company = nullptr;
    sqlite3* stats = nullptr;
    Result counts;
    try {
        company = openForBuild(companyTmp);
        schema::InstallCompany(company);
        Generator g(o, company);
        counts = g.run();
        finish(company);
        company = nullptr;
        if (statisticsExist) {
            stats = schema::sqlite::open(r.statisticsFile, false);
            schema::InstallStatistics(stats);
            g.runStatistics(stats);
            schema::sqlite::close(stats);
        } else {
            stats = openForBuild(statsTmp);
            schema::InstallStatistics(stats);
            g.runStatistics(stats);
            finish(stats);
        }
        stats = nullptr;
    } catch (const base::VbError& e) {
        schema::sqlite::close(company);
        schema::sqlite::close(stats);
        removeDatabaseFiles(companyTmp);
        removeDatabaseFiles(statsTmp);
        fail(QStringLiteral("No se pudo generar la base de demostración: %1").arg(e.Description()));
    } catch (...) {
        schema::sqlite::close(company);
        schema::sqlite::close(stats);
        removeDatabaseFiles(companyTmp);
        removeDatabaseFiles(statsTmp);
        throw;
    }
    QList<std::pair<QString, QString>> moves = {{companyTmp, r.companyFile}};
    if (!statisticsExist)
        moves.append({statsTmp, r.statisticsFile});
    for (const auto& [tmp, final] : moves) {
        removeDatabaseFiles(final);
        QFile::remove(tmp + QStringLiteral("-wal"));
        QFile::remove(tmp + QStringLiteral("-shm"));
        if (!QFile::rename(tmp, final))
            fail(QStringLiteral("No se pudo escribir %1.").arg(final));
    }
    counts.companyFile = r.companyFile;
    counts.statisticsFile = r.statisticsFile;
    return counts;
}

} // namespace demodb
