#include "tools/demodb/DemoGeneratorInternal.h"
#include "tools/demodb/DemoNames.h"

#include "schema/Cuit.h"
#include "schema/Installer.h"
#include "schema/Seed.h"

#include "base/VbError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace demodb::detail {

QString upperAscii(const QString& s) {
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

Result Generator::run() {
    QElapsedTimer timer;
    timer.start();
    const bool timing = qEnvironmentVariableIsSet("AGENDA_DEMODB_TIMING");
    auto phase = [&](const char* name) {
        if (timing) fprintf(stderr, "%-28s %6lld ms\n", name, static_cast<long long>(timer.restart()));
    };
    schema::sqlite::exec(m_db, "BEGIN");
    // Secondary indexes are built once at the end, which is much faster than keeping them up
    // to date row by row; keys and unique indexes stay, so duplicates are still refused. So do
    // the indexes the generator's own row-by-row look-ups go through: without them each look-up
    // reads its whole table and the run grows with the square of the company.
    static const char* const kDroppable =
        "type = 'index' AND sql IS NOT NULL AND sql NOT LIKE 'CREATE UNIQUE%' "
        "AND name NOT IN ('IX_V_MV_CPTEINSUMOS_CPTE')";
    const QVariantList indexes =
        schema::sqlite::column(m_db, QByteArray("SELECT sql FROM sqlite_master WHERE ") + kDroppable);
    const QVariantList indexNames =
        schema::sqlite::column(m_db, QByteArray("SELECT name FROM sqlite_master WHERE ") + kDroppable);
    for (const QVariant& n : indexNames) schema::sqlite::exec(m_db, "DROP INDEX \"" + n.toString().toUtf8() + "\"");
    // The same for the task summary's counts and the accounts' balances: counted once at the end, not
    // row by row.
    schema::SetTaskSummaryAside(m_db);
    schema::SetAccountBalancesAside(m_db);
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
    flushVoucherBooks(); // the side tables and the daily totals read them
    NumberTrips(m_ctx);
    WritePreparations(m_ctx);
    m_stock.finish(m_suppliers.at(1).code, m_suppliers.at(1).name, m_suppliers.at(0).code, m_suppliers.at(0).name);
    phase("comprobantes");
    QList<QString> suppliers;
    for (const Supplier& s : m_suppliers) suppliers << s.code;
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
    readNoticeStates();
    phase("novedades y agenda");
    for (const QVariant& sql : indexes) schema::sqlite::exec(m_db, sql.toString().toUtf8());
    phase("indices");
    schema::RecountTaskSummary(m_db);
    schema::RecountAccountBalances(m_db);
    phase("resumen de tareas");
    schema::sqlite::exec(m_db, "COMMIT");
    phase("commit");

    return m_res;
}

// The statistics database is shared by every company database of a server: this company's
// rows are replaced, the others' stay.
void Generator::runStatistics(sqlite3* stats) {
    m_st = stats;
    schema::sqlite::inTransaction(m_st, [&] {
        schema::sqlite::exec(m_st, "DELETE FROM MA_NOTIFICACIONES_AGENDA WHERE DBNAME = ?", {m_opt.name});
        schema::sqlite::exec(m_st, "DELETE FROM MA_NOVEDADES_AGENDA WHERE DBNAME = ?", {m_opt.name});
        schema::SeedStatisticsData(m_st);
        makeNotifications();
    });
}

QString Generator::newCuit(bool company) {
    static const char* companyPrefixes[] = {"30", "33"};
    static const char* personPrefixes[] = {"20", "27", "23"};
    for (;;) {
        QString ten = QString::fromLatin1(company ? companyPrefixes[m_rng.weighted({9, 1})]
                                                  : personPrefixes[m_rng.weighted({5, 4, 1})]);
        ten += QString::number(m_rng.between(company ? 50000000 : 10000000, company ? 71999999 : 45999999));
        const int check = schema::CuitCheckDigit(ten);
        if (check >= 0) return ten + QString::number(check);
    }
}

QString Generator::phone(const QString& area) {
    if (area == QLatin1String("011"))
        return QStringLiteral("11 %1-%2").arg(m_rng.between(4000, 6999)).arg(m_rng.between(1000, 9999));
    return QStringLiteral("%1 %2-%3").arg(area.mid(1)).arg(m_rng.between(400, 499)).arg(m_rng.between(1000, 9999));
}

QString Generator::personName() {
    return upperAscii(QString::fromUtf8(m_rng.pick(surnames())) + QStringLiteral(", ") +
                      QString::fromUtf8(m_rng.pick(firstNames())));
}

QString Generator::user() {
    static const QList<QString> users = {QStringLiteral("ADMIN"), QStringLiteral("MGOMEZ"), QStringLiteral("JPEREZ")};
    return m_rng.pick(users);
}

QDateTime Generator::workTime(const QDate& d) { return dt(d, QTime(m_rng.between(8, 16), m_rng.chance(50) ? 0 : 30)); }

void Generator::ledger(const QString& tc, const QString& suc, const QString& num, const QString& letter, int entry,
                       const QDate& date, const QString& account, const QString& detail, double amount, bool debit,
                       const QString& unit, const QVariant& seller, const QVariant& due) {
    if (!m_insLedger)
        m_insLedger = std::make_unique<BatchInsert>(
            m_db, "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO, "
                  "SECUENCIA, FECHA, CUENTA, DETALLE, IMPORTE, [DEBE-HABER], UNEGOCIO, IdVendedor, VENCIMIENTO, "
                  "FechaHora_Grabacion, USUARIO_LOGEADO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    m_insLedger->add({tc, suc, num, letter, entry, date.month(), date.year(), ++m_ledgerSequence, isoDay(date), account,
                      detail.left(100), round2(amount), debit ? "D" : "H", unit, seller, due, iso(dt(date, QTime(18, 0))),
                      QStringLiteral("ADMIN")});
}

void Generator::application(const QString& tc, const QString& id, const QString& account, const QDate& date,
                            const QString& originTc, const QString& originId, double amount) {
    if (!m_insApplication)
        m_insApplication = std::make_unique<BatchInsert>(
            m_db, "INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, CUENTA, FECHA, TCO_ORIGEN, "
                  "IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    m_insApplication->add({tc, id, id.left(4), id.mid(4, 8), id.right(1), account, isoDay(date), originTc, originId,
                           originId.left(4), originId.mid(4, 8), originId.right(1), round2(amount)});
}

void Generator::controlNumber(const QString& tc, const QString& id) {
    if (!m_insControl)
        m_insControl =
            std::make_unique<BatchInsert>(m_db, "INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA) VALUES (?,?,?,?)");
    m_insControl->add({tc, id.left(4), id.mid(4, 8), id.right(1)});
}

void Generator::flushVoucherBooks() {
    for (BatchInsert* b : {m_insLedger.get(), m_insApplication.get(), m_insControl.get()})
        if (b) b->flush();
}

void removeDatabaseFiles(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
}

// Opens a fresh file for building, fast (no journal: the file is renamed into place only when
// complete). A big company spills far fewer pages to the file with a page cache of 256 MB than
// with 64 MB (a tenth of the run at a million tasks); a small one never fills it. The pages it
// does spill are read back (to build the indexes, to read the orders again) through a memory map
// of the file rather than a system call and a copy per page. The map only serves reads, and
// nobody else opens the file while it is built.
sqlite3* OpenForBuild(const QString& path) {
    removeDatabaseFiles(path);
    sqlite3* db = schema::sqlite::open(path, true, true);
    schema::sqlite::exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144; "
                             "PRAGMA mmap_size = 17179869184; PRAGMA ignore_check_constraints = ON");
    return db;
}

} // namespace demodb::detail

namespace demodb {

using detail::Generator;
using detail::removeDatabaseFiles;

namespace {

[[noreturn]] void fail(const QString& text) {
    throw base::VbError(base::err::Unspecified, text, QStringLiteral("agenda-demodb"));
}

void finish(sqlite3* db) {
    QElapsedTimer t;
    t.start();
    schema::sqlite::exec(db, "ANALYZE");
    schema::sqlite::exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    schema::sqlite::close(db);
    if (qEnvironmentVariableIsSet("AGENDA_DEMODB_TIMING"))
        fprintf(stderr, "%-28s %6lld ms\n", "cierre", static_cast<long long>(t.elapsed()));
}

} // namespace

Result Generate(const Options& o) {
    if (o.outDir.trimmed().isEmpty()) fail(QStringLiteral("Falta la carpeta de destino (--out)."));
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,63}$"));
    if (!validName.match(o.name).hasMatch() || o.name.contains(QLatin1String("..")))
        fail(QStringLiteral("El nombre de la base \"%1\" no es válido: use letras, números, \"_\", \"-\" o \".\".")
                 .arg(o.name));
    if (o.tasks < 1 || o.tasks > 5000000) fail(QStringLiteral("La cantidad de tareas debe estar entre 1 y 5.000.000."));
    if (!o.today.isValid()) fail(QStringLiteral("La fecha de referencia no es válida."));
    if (o.name.compare(QLatin1String("QZ_ESTADISTICAS"), Qt::CaseInsensitive) == 0)
        fail(QStringLiteral("\"QZ_ESTADISTICAS\" es el nombre de la base de estadísticas; elija otro nombre."));

    QDir dir(o.outDir);
    if (!dir.exists() && !QDir().mkpath(o.outDir)) fail(QStringLiteral("No se pudo crear la carpeta %1.").arg(o.outDir));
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
        company = detail::OpenForBuild(companyTmp);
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
            stats = detail::OpenForBuild(statsTmp);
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
    if (!statisticsExist) moves.append({statsTmp, r.statisticsFile});
    for (const auto& [tmp, final] : moves) {
        removeDatabaseFiles(final);
        QFile::remove(tmp + QStringLiteral("-wal"));
        QFile::remove(tmp + QStringLiteral("-shm"));
        if (!QFile::rename(tmp, final)) fail(QStringLiteral("No se pudo escribir %1.").arg(final));
    }
    counts.companyFile = r.companyFile;
    counts.statisticsFile = r.statisticsFile;
    return counts;
}

} // namespace demodb
