#pragma once
// The generator of the demo company and what its parts share: the accounts, customers and
// suppliers it makes first, and the class that writes every area inside one transaction. Its
// members are defined by area: DemoGenerator.cpp (the run and its helpers), DemoAccounts.cpp,
// DemoTasks.cpp, DemoSalesPurchases.cpp and DemoNewsAgenda.cpp.
#include "tools/demodb/DemoGenerator.h"
#include "tools/demodb/DemoAreas.h"
#include "tools/demodb/DemoCommon.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace demodb::detail {

// Names are kept in capitals without accents (but with Ñ), as the suite's masters hold them.
QString upperAscii(const QString& s);

// A fresh database file opened for the bulk load (see DemoGenerator.cpp).
sqlite3* OpenForBuild(const QString& path);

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

struct Article {
    const char* id;
    const char* description;
    const char* unit;
    double cost;
    double price;
};

const QList<Article>& articles();

class Generator {
public:
    Generator(const Options& o, sqlite3* company)
        : m_opt(o), m_db(company), m_rng(o.seed), m_today(o.today), m_ctx{company, m_rng, o.today, o.tasks}, m_stock(m_ctx) {
    }

    Result run();

    // The statistics database is shared by every company database of a server: this company's
    // rows are replaced, the others' stay.
    void runStatistics(sqlite3* stats);

private:
    // ----- helpers ------------------------------------------------------------------------
    QString newCuit(bool company);
    QString phone(const QString& area);
    QString personName();
    QString user();
    QDateTime workTime(const QDate& d);
    void ledger(const QString& tc, const QString& suc, const QString& num, const QString& letter, int entry,
                const QDate& date, const QString& account, const QString& detail, double amount, bool debit,
                const QString& unit, const QVariant& seller = QVariant(), const QVariant& due = QVariant());
    void application(const QString& tc, const QString& id, const QString& account, const QDate& date,
                     const QString& originTc, const QString& originId, double amount);
    void controlNumber(const QString& tc, const QString& id);
    // Writes the ledger, application and voucher-number rows still waiting.
    void flushVoucherBooks();

    // ----- masters -------------------------------------------------------------------------
    void makeArticles();
    void makeCustomers();
    void makeSuppliers();

    // ----- work orders, tasks, worked hours, state movements -------------------------------
    int stateFor(const QDate& start, int index);
    void makeOrdersAndTasks();

    // ----- sales: invoices, receipts, cheques received -------------------------------------
    // A supply the order used, billed again on its invoice.
    struct SupplyLine {
        const Article* article;
        double quantity;
    };
    struct PendingInvoice {
        QString customer, order;
        QDate done;
        double net;
        QString unit, seller, vat, name, cuit;
        QList<SupplyLine> supplies;
    };
    struct CalendarOrder {
        QString id, customer, name, unit;
        QDateTime when;
        QString fault;
        // The order's current state as its movements leave it (description and the technician
        // of the latest movement), read once the movements are written; empty without one.
        QString state, stateTechnician;
    };

    void makeInvoicesAndReceipts();

    // ----- purchases, payments, cheques issued ---------------------------------------------
    void makePurchasesAndPayments();
    void makeOrderNotesAndBudgets();

    // ----- news, calendar, day agenda ------------------------------------------------------
    void makeNews();
    void makeNewsRows();
    void makeCalendar();
    void makeDayAgenda();
    void makeMisc();
    void closeBooks();

    // ----- statistics: pending notifications ----------------------------------------------
    void readNoticeStates();
    void makeNotifications();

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
    // Written several rows to a statement: nothing reads these tables before flushVoucherBooks.
    std::unique_ptr<BatchInsert> m_insLedger, m_insApplication, m_insControl;
    int m_ledgerSequence = 0;
    Context m_ctx;
    StockBook m_stock;
    int m_lastOt = 0, m_lastFcA = 0, m_lastFcB = 0, m_lastCb = 0, m_lastPg = 0, m_lastNp = 0, m_lastPr = 0, m_lastRm = 0,
        m_lastCheque = 40000;
};

} // namespace demodb::detail
