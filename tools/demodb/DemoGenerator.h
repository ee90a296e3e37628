#pragma once
// Demo databases of a refrigeration and air-conditioning service company of Buenos Aires: the
// company database <name>.db and the statistics database QZ_ESTADISTICAS.db, with customers and
// suppliers (valid CUITs), contacts, units under maintenance, work orders and tasks in every state
// and priority, worked hours, state movements, schedules, news, calendar events, the day agenda,
// invoices, receipts, purchases, payments, cheques, ledger entries (hence balances) and their
// cost-centre split, articles, prices, unit equivalences, kits, stock by lots with their customs
// dispatches, order notes with their preparations and deliveries by the vans' trips, the side
// tables of vouchers (notes, other concepts, documents, work by others, commissions, audit trail),
// maintenance plans, recurring appointments, print and window settings and exchange quotes. The
// size follows `tasks`. The same seed and date give the same databases.
#include <QDate>
#include <QString>

namespace demodb {

struct Options {
    QString outDir;
    QString name = QStringLiteral("DEMO");
    int tasks = 400; // planned tasks (work orders are about a third of them)
    quint32 seed = 20260305;
    QDate today = QDate::currentDate(); // the demo's "today": dates spread around it
    bool force = false; // replace existing files
};

struct Result {
    QString companyFile;
    QString statisticsFile;
    qint64 customers = 0;
    qint64 orders = 0;
    qint64 tasks = 0;
    qint64 workedHours = 0;
    qint64 invoices = 0;
    qint64 cheques = 0;
    qint64 news = 0;
    qint64 events = 0;
};

// Writes both databases. The company database is built under a temporary name and renamed when
// complete, so a failure leaves no half-written database; an existing one is replaced only with
// `force`. The statistics database serves every company database of the server: when it exists,
// it is completed and this company's rows in it are replaced in one transaction. Raises
// base::VbError with a Spanish description (an existing company database without `force`, a
// folder that cannot be written, a database error).
Result Generate(const Options& options);

} // namespace demodb
