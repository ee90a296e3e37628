// Stock by lots and units: refrigerant gas is imported, comes in cylinders and is kept by customs
// dispatch; copper pipe comes in rolls, capacitors in boxes; installation and service kits are
// made of components.
#include "tools/demodb/DemoAreas.h"

#include "schema/Seed.h"

#include <cmath>

namespace demodb {

namespace {

// One conversion row, read from two sides: writeMasters() stores it in S_TA_EQUIV as a
// multiplication, and purchaseUnit() takes unit and coefficient from it to tell how the article is
// bought.
struct Equivalence {
    const char* article;
    const char* unit; // 1 unit ...
    const char* equiv; // ... = coefficient equiv
    double coefficient;
};

// The article's own unit is the second unit of the purchase equivalences (1 GA = 11.3 KG): stock
// is kept in kilograms and bought in cylinders. The weight of a compressor or a split equipment
// gives the kilogram equivalence of an article counted in units.
const Equivalence kEquivalences[] = {
    {"GAS-R410A", "GA", "KG", 11.3}, {"GAS-R22", "GA", "KG", 13.6},  {"GAS-R404A", "GA", "KG", 10.9},
    {"CAÑO-1/4", "RO", "MT", 15},    {"CAÑO-3/8", "RO", "MT", 15},   {"CAP-35UF", "CJ", "UN", 10},
    {"CAP-45UF", "CJ", "UN", 10},    {"COMP-12K", "UN", "KG", 28.5}, {"SPLIT-3000", "UN", "KG", 38},
    {"SPLIT-4500", "UN", "KG", 47},  {"LIMP-SERP", "BI", "LT", 5},
};

// Articles whose stock is followed lot by lot. take() sizes a lot from the article's row in
// kEquivalences, so a code added here needs a row there too, or its capacity is worked out from a
// default PurchaseUnit.
const char* const kLotArticles[] = {"GAS-R410A", "GAS-R22", "GAS-R404A"};

struct Component {
    const char* kit;
    const char* component;
    const char* unit;
    double quantity;
};

// Quantities are per kit and in the smaller unit, not the purchase one: 2 KG of gas, 3 MT of pipe.
// Kit codes are read as Latin-1 and component codes as UTF-8, so a letter such as Ñ works only in
// the latter.
const Component kKits[] = {
    {"KIT-INST-SPLIT", "CAÑO-1/4", "MT", 3},   {"KIT-INST-SPLIT", "CAÑO-3/8", "MT", 3},
    {"KIT-INST-SPLIT", "AISL-3/8", "MT", 6},   {"KIT-INST-SPLIT", "SOP-EXT", "UN", 1},
    {"KIT-SERV-CAMARA", "FIL-SECA", "UN", 1},  {"KIT-SERV-CAMARA", "GAS-R404A", "KG", 2},
    {"KIT-SERV-CAMARA", "LIMP-SERP", "LT", 1},
};

// Cylinders per lot the importer delivers.
constexpr int kCylindersPerLot = 10;

} // namespace

// The gas articles must already be in V_MA_ARTICULOS when this runs: their lot flag is set by an
// UPDATE, which changes nothing and reports nothing when the row is absent.
void StockBook::writeMasters() {
    sqlite3* db = m_ctx.db;
    schema::sqlite::exec(db, "INSERT OR IGNORE INTO V_TA_UNIDAD (IdUnidad, Descripcion) VALUES "
                             "('GA', 'GARRAFA'), ('RO', 'ROLLO'), ('CJ', 'CAJA'), ('BI', 'BIDON')");
    Statement eq(
        db, "INSERT INTO S_TA_EQUIV (IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Operador, Coeficiente) VALUES (?,?,?,'*',?)");
    for (const Equivalence& e : kEquivalences)
        eq.run({QString::fromUtf8(e.article), QString::fromLatin1(e.unit), QString::fromLatin1(e.equiv), e.coefficient});
    for (const char* a : kLotArticles)
        schema::sqlite::exec(db, "UPDATE V_MA_ARTICULOS SET UsaLote = 1, procedencia = 'IMPORTADO' WHERE IDARTICULO = ?",
                             {QString::fromUtf8(a)});

    // The kits: sold as one article, their components leave stock with them.
    schema::sqlite::exec(
        db,
        "INSERT INTO V_MA_ARTICULOS (IDARTICULO, Descripcion, Descripabrev, IDUNIDAD, idTipo, IDRUBRO, IdFamilia, Costo, "
        "PRECIO, TasaIVA, CuentaContable, cuentacontableC, CuentaProveedor, procedencia) VALUES "
        "('KIT-INST-SPLIT', 'KIT DE INSTALACION SPLIT HASTA 4500 FRIGORIAS', 'KIT INSTALACION SPLIT', 'UN', '   1', "
        "'   1', '   2', 41800, 76500, 21, '4110100002', '1140100001', '2110100001', 'NACIONAL'), "
        "('KIT-SERV-CAMARA', 'KIT DE SERVICE DE CAMARA FRIGORIFICA', 'KIT SERVICE CAMARA', 'UN', '   1', '   2', "
        "'   2', 31000, 56000, 21, '4110100002', '1140100001', '2110100001', 'NACIONAL')");
    // Prices are copied from the article rows, so this has to follow the INSERT of the kits. The
    // LIKE takes in any article whose code starts with KIT-, not just the two above.
    schema::sqlite::exec(
        db, "INSERT INTO V_MA_PRECIOS (IDARTICULO, IDARTICULOPROVEEDOR, idunidad, IDLISTA, TIPOLISTA, PRECIO, CONIVA) "
            "SELECT IDARTICULO, '', IDUNIDAD, '   1', 'V', PRECIO, 0 FROM V_MA_ARTICULOS WHERE IDARTICULO LIKE 'KIT-%'");
    Statement comp(db, "INSERT INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) VALUES (?,?,?,?)");
    for (const Component& c : kKits)
        comp.run({QString::fromLatin1(c.kit), QString::fromUtf8(c.component), QString::fromLatin1(c.unit), c.quantity});

    // The cost-of-goods accounts of the sale motives.
    schema::sqlite::exec(db, "INSERT OR IGNORE INTO V_TA_Input_Ventas (IdMotivoVta, COSTO_MERCADERIA) VALUES "
                             "('   1', '5110100002'), ('   2', '5110100001')");

    // Books of the importer's delivery notes and of the van trips.
    schema::sqlite::exec(db,
                         "INSERT OR IGNORE INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, ES, Signo, DebeHaber, "
                         "EXTERNO, Modificanumeracion, UNEGOCIO, LETRAS, CODCPTEAFIP, R_SUC_DEFAULT, X_SUC_DEFAULT) VALUES "
                         "('RMC', 1, 'REMITO DE COMPRA', 'COMPRAS', 'E', 0, '', 1, 1, '   1', 'R', '', '0001', '0001'), "
                         "('VJ', 1, 'VIAJE', 'VENTAS', 'S', 0, '', 0, 0, '   1', 'X', '', '0001', '0001')");
}

bool StockBook::usesLots(const QString& article) const {
    for (const char* a : kLotArticles)
        if (article == QString::fromUtf8(a)) return true;
    return false;
}

// Rows whose unit is UN are skipped because they give a weight, not a way of buying: COMP-12K must
// not be bought in steps of 28.5. GAS-R22 gives GA and 13.6. An article with no usable row gets a
// default PurchaseUnit, and finish() falls back to the article's own unit when the unit is empty.
PurchaseUnit StockBook::purchaseUnit(const QString& article) const {
    for (const Equivalence& e : kEquivalences)
        if (article == QString::fromUtf8(e.article) && QLatin1String(e.unit) != QLatin1String("UN"))
            return {QString::fromLatin1(e.unit), e.coefficient};
    return {};
}

// Lot numbers don't repeat within a run, because the running part moves in steps of 37 while the
// random part stays below 30: dispatch 1 falls in 100037 to 100066, dispatch 2 in 100074 to
// 100103.
Lot StockBook::newLot(const QDate& date) {
    // An import dispatch: year, customs office 001, "IC04", a running number and a check letter.
    ++m_dispatchNo;
    // These codes are also the keys of the countries table in finish(); a code added here without
    // a name there leaves the origin blank in the dispatch description.
    static const QList<QString> origins = {QStringLiteral("CHN"), QStringLiteral("USA"), QStringLiteral("MEX")};
    Lot lot;
    lot.number = QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0')) + QStringLiteral("001IC04") +
                 QString::number(100000 + m_dispatchNo * 37 + m_ctx.rng.below(30)) +
                 QChar(QLatin1Char('A' + m_ctx.rng.below(26)));
    lot.controlledBy = QStringLiteral("ADUANA BUENOS AIRES"); // the column holds 20 characters
    lot.origin = m_ctx.rng.pick(origins);
    return lot;
}

// Books an issue of stock and returns the lot it comes from, or an empty Lot for an article
// without lots. Nothing is written to the database here; finish() later creates the receipts that
// cover what was taken.
Lot StockBook::take(const QString& article, double quantity, const QDate& date) {
    if (!usesLots(article)) {
        // Without lots, only the running total and the earliest date matter, since finish() covers
        // the article with a single receipt.
        auto u = m_untracked.find(article);
        if (u == m_untracked.end()) m_untracked.insert(article, {quantity, date});
        else *u = {u->first + quantity, std::min(u->second, date)};
        return {};
    }
    // An issue is never split between lots. With 110 of 113 KG used, a request for 4 opens a new
    // lot and the last 3 KG stay in the old one. m_current holds an index rather than a pointer,
    // because appending to m_opening may move its elements.
    auto it = m_current.find(article);
    if (it == m_current.end() || m_opening.at(*it).capacity - m_opening.at(*it).used < quantity) {
        OpenLot open;
        open.article = article;
        // The lot number takes its year from a week before the use, so a first use on 3 January
        // 2025 gives a number starting with 24.
        open.lot = newLot(date.addDays(-7));
        const PurchaseUnit pu = purchaseUnit(article);
        // Normally ten purchase units, such as 10 * 11.3 = 113 KG of R410A. A single larger
        // request raises the capacity to its own size, so a lot is never drawn below zero.
        open.capacity = std::max(kCylindersPerLot * pu.factor, quantity);
        open.firstUse = date;
        m_opening << open;
        it = m_current.insert(article, static_cast<int>(m_opening.size() - 1));
    }
    OpenLot& l = m_opening[*it];
    l.used += quantity;
    // Calls needn't come in date order. Keeping the earliest date lets finish() place the receipt
    // before every issue from the lot.
    if (date < l.firstUse) l.firstUse = date;
    return l.lot;
}

// The lot goes into m_purchased rather than m_opening, so finish() writes its import dispatch but
// no delivery note for it.
Lot StockBook::receive(const QString& article, double quantity, const QDate& date) {
    Q_UNUSED(quantity);
    if (!usesLots(article)) return {};
    const Lot lot = newLot(date);
    m_purchased << std::make_pair(lot, date);
    return lot;
}

// Call this after the last take(), as quantities and first dates are final only then. Lots are
// received from the importer and the other articles from the distributor, a week before their
// first use.
void StockBook::finish(const QString& importer, const QString& importerName, const QString& distributor,
                       const QString& distributorName) {
    sqlite3* db = m_ctx.db;
    Statement head(db, "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, "
                       "FechaRecepcion, NOMBRE, IMPORTE, Importe_S_IVA, ImporteIVA, CondicionIva, UNEGOCIO, APROBADO, "
                       "COMENTARIOS, FechaHora_Grabacion) VALUES ('RMC',?,?,0,?,?,'R',?,?,?,?,?,?,'1','   1',1,?,?)");
    Statement line(
        db, "INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, SECUENCIA, IDARTICULO, DESCRIPCION, IDUNIDAD, "
            "IDUNIDADBASE, CANTIDAD, CANTIDADUD, IMPORTE, IMPORTE_S_IVA, TOTAL, ALICIVA, IDDEPOSITO, COSTO, NRO_LOTE, "
            "CONTROLADOPOR, IDORIGEN) VALUES ('RMC',?,?,1,?,?,?,?,?,?,?,?,?,21,'   1',?,?,?,?)");
    Statement stock(db, "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, SECUENCIA, FECHA, IDDEPOSITO, IDARTICULO, Descripcion, "
                        "NroLote, ControladoPor, IdOrigen, IdUnidad, CANTIDAD, CantidadUD, IdUnidadBase, EQUIV_UDBASE, "
                        "CUENTAPROVEEDOR, IdMotivoStock, Costo, UNEGOCIO) "
                        "VALUES ('RMC',?,1,?,'   1',?,?,?,?,?,?,?,?,?,?,?,'   2',?,'   1')");
    Statement dispatch(db, "INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion, IdOrigen) VALUES (?,?,?,?)");
    struct ArticleInfo {
        QString description, unit;
        double cost = 0;
    };
    QHash<QString, ArticleInfo> info;
    for (const QVariantList& r : rows(db, "SELECT IDARTICULO, Descripcion, IDUNIDAD, Costo FROM V_MA_ARTICULOS"))
        info.insert(r.at(0).toString(), {r.at(1).toString(), r.at(2).toString(), r.at(3).toDouble()});

    static const QHash<QString, QString> countries = {{QStringLiteral("CHN"), QStringLiteral("CHINA")},
                                                      {QStringLiteral("USA"), QStringLiteral("ESTADOS UNIDOS")},
                                                      {QStringLiteral("MEX"), QStringLiteral("MEXICO")}};
    int number = 0;
    // One delivery note of one line: `need` (own unit) rounded up to whole purchase units.
    auto receipt = [&](const QString& supplier, const QString& supplierName, const QString& article, double need,
                       const QDate& date, const Lot& lot) {
        const PurchaseUnit pu = purchaseUnit(article);
        const ArticleInfo& a = info[article];
        const QString unit = pu.unit.isEmpty() ? a.unit : pu.unit;
        // The small subtraction absorbs floating-point noise, so a quotient of 10.000000000000002
        // stays 10 cylinders and doesn't become 11. A need of 35 MT of pipe is 2.33 rolls, hence 3
        // rolls and a base of 45 MT.
        const double count = std::ceil(need / pu.factor - 1e-9);
        const double base = round2(count * pu.factor);
        const double net = round2(base * a.cost);
        const QString id = QStringLiteral("0003") + num8(++number + 20000) + QLatin1Char('R');
        // Articles without lots store NULL here, not an empty text.
        const QVariant controlled = lot.controlledBy.isEmpty() ? QVariant() : QVariant(lot.controlledBy);
        const QVariant origin = lot.origin.isEmpty() ? QVariant() : QVariant(lot.origin);
        head.run({id, supplier, branchOf(id), numberOf(id), isoDay(date), isoDay(date), supplierName, round2(net * 1.21),
                  net, round2(net * 0.21), lot.number.isEmpty() ? QString() : QStringLiteral("Despacho %1").arg(lot.number),
                  iso(dt(date, QTime(10, 0)))});
        // CANTIDAD counts purchase units and CANTIDADUD the same goods in the article's own unit,
        // for example 3 RO and 45 MT.
        line.run({id, supplier, article, a.description, unit, a.unit, count, base, round2(net * 1.21), net,
                  round2(net * 1.21), a.cost, lot.number, controlled, origin});
        // Positive quantities bring goods in; the work orders write theirs as negative.
        stock.run({id, isoDay(date), article, a.description, lot.number, controlled, origin, unit, count, base, a.unit,
                   pu.factor, supplier, a.cost});
    };
    auto writeDispatch = [&](const Lot& lot) {
        dispatch.run({lot.number, lot.controlledBy,
                      QStringLiteral("DESPACHO DE IMPORTACION %1 - ORIGEN %2").arg(lot.number, countries.value(lot.origin)),
                      lot.origin});
    };
    // The whole capacity is received, not just the part used, so the remainder shows as stock on
    // hand.
    for (const OpenLot& l : m_opening) {
        receipt(importer, importerName, l.article, l.capacity, l.firstUse.addDays(-7), l.lot);
        writeDispatch(l.lot);
    }
    // in the order of the article codes: the same seed gives the same rows
    QStringList untracked = m_untracked.keys();
    untracked.sort();
    // Each pass draws a random surplus, so the order of the articles decides which one gets which
    // draw.
    for (const QString& article : untracked) {
        const auto& [used, first] = m_untracked.value(article);
        // The extra 2 to 10 units keep the balance above zero after all recorded issues.
        receipt(distributor, distributorName, article, used + m_ctx.rng.between(2, 10), first.addDays(-7), Lot());
    }
    for (const auto& [lot, date] : m_purchased) writeDispatch(lot);
}

} // namespace demodb
