#pragma once
// The areas of the demo company that stand in files of their own: stock by lots and units,
// deliveries and trips, the side tables of vouchers, maintenance plans, settings and exchange
// quotes, cost-centre entries and recurring calendar events. Each area writes inside the
// generator's one transaction, after the vouchers it completes.
#include "tools/demodb/DemoCommon.h"

#include <QHash>
#include <QList>
#include <QString>

namespace demodb {

// ----- stock (DemoStock.cpp) ----------------------------------------------------------------

// A lot as the stock rows carry it: the customs dispatch of imported refrigerant gas.
struct Lot {
    QString number; // empty for an article without lots
    QString controlledBy; // customs office
    QString origin; // country of origin
};

// How an article is bought when not in its own unit: 1 `unit` = `factor` units of its own.
struct PurchaseUnit {
    QString unit;
    double factor = 1;
};

// Which stock lot each movement of a lot-managed article comes from. Consumption is served from
// goods the suppliers delivered ahead of it (written by `finish`, dated a week before the first
// use): gas by lots, one delivery note of the importer per lot, and every other article in one
// delivery note of its own that covers what was consumed, so no balance falls below zero. Every
// purchase of gas brings a lot of its own.
class StockBook {
public:
    explicit StockBook(Context& ctx) : m_ctx(ctx) {}

    // Units, equivalences, lot flags, kits and their components, the cost accounts of the sale
    // motives and the books of purchase delivery notes and trips.
    void writeMasters();
    bool usesLots(const QString& article) const;
    PurchaseUnit purchaseUnit(const QString& article) const;
    // `quantity` in the article's own unit leaves stock on `date`.
    Lot take(const QString& article, double quantity, const QDate& date);
    // A purchase of `quantity` (own unit) received on `date`.
    Lot receive(const QString& article, double quantity, const QDate& date);
    // The delivery notes of what consumption was served from (gas from the importer, the rest from
    // the distributor), and the dispatch of every lot.
    void finish(const QString& importer, const QString& importerName, const QString& distributor,
                const QString& distributorName);

private:
    struct OpenLot {
        QString article;
        Lot lot;
        double capacity = 0; // own unit
        double used = 0;
        QDate firstUse;
    };
    Lot newLot(const QDate& date);

    Context& m_ctx;
    QList<OpenLot> m_opening; // lots that served consumption
    QHash<QString, int> m_current; // article -> index into m_opening
    QList<std::pair<Lot, QDate>> m_purchased;
    QHash<QString, std::pair<double, QDate>> m_untracked; // article without lots -> used, first use
    int m_dispatchNo = 0;
};

// ----- deliveries, preparations and voucher side tables (DemoVouchers.cpp) ------------------

// Delivers an order note: the delivery note's article lines copied from the note, its stock
// rows (by lot) and the trip of the company's van that carried it, with its freight line.
void DeliverOrderNote(Context& ctx, StockBook& stock, const QString& note, const QString& deliveryNote, const QDate& date,
                      const QString& customer);
// Numbers the trips in the order of their days, once every delivery is written.
void NumberTrips(Context& ctx);
// Preparations of order notes in the warehouse, from the note lines marked as prepared.
void WritePreparations(Context& ctx);
// Notes, other concepts, documents, work by others, commissions, the audit trail of every
// voucher and the budget files sent to customers.
void WriteVoucherSideTables(Context& ctx, const QList<QString>& suppliers);

// ----- masters and settings (DemoMasters.cpp) -----------------------------------------------

// Maintenance plans and the units that follow them.
void WriteMaintenancePlans(Context& ctx);
// Print settings per voucher type, saved window settings, daily exchange quotes.
void WriteSettings(Context& ctx);
// The cost-centre split of the sales entries of the ledger.
void WriteCostCentreEntries(Context& ctx);

// ----- calendar (DemoCalendar.cpp) ------------------------------------------------------------

// Recurring appointments: their master events, patterns and exceptions. Returns the events
// written.
int WriteRecurringEvents(Context& ctx);

} // namespace demodb
