/*
 * Writes the commercial side of the demo data: invoices with their receipts, purchases with their
 * payments, and order notes, budgets and delivery notes. Each document takes the next number from
 * a shared counter, or a random one for a supplier's invoice, then gets its rows, its links to
 * other documents and, for sales and purchases, its ledger entries. The counters are left in
 * members, from which closeBooks copies them to the database. Orders come first, because
 * m_toInvoice feeds the invoices and m_res.orders sets how many purchases and notes are made.
 */
#include "tools/demodb/DemoGeneratorInternal.h"

#include <algorithm>

namespace demodb::detail {

// ----- sales: invoices, receipts, cheques received -------------------------------------

void Generator::makeInvoicesAndReceipts() {
    BatchInsert invoice(m_db,
                      "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                      "NOMBRE, IMPORTE, NetoGravado, ImporteServicios, Importe_S_IVA, AlicIva, ImporteIVA, CONDICIONIVA, "
                      "UNEGOCIO, IDVENDEDOR, VENCIMIENTO, TCORIGEN, COMPROBANTEORIGEN, DOCUMENTOTIPO, DOCUMENTONUMERO, "
                      "CODCPTEAFIP, USUARIO, FINALIZADA, FechaHora_Grabacion) "
                      "VALUES (?,?,0,'0001',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'1',?,?,?,?,?)");
    BatchInsert cae(m_db,
                  "INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, CAE, FECHA_CPTE, VTO_CAE) VALUES (?,?,?,?,?)");
    // The invoice's lines, net of VAT as the invoice's NetoGravado: the work of the order it bills,
    // then each supply the order used at its unit price. The lines' totals add up to the net.
    BatchInsert item(
        m_db, "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDARTICULO, DESCRIPCION, "
              "IDUNIDAD, IDUNIDADBASE, CANTIDAD, CANTIDADUD, IMPORTE, IMPORTE_S_IVA, TOTAL, ALICIVA, IDLISTA, IDDEPOSITO) "
              "VALUES ('FC',?,0,?,?,?,?,?,?,?,?,?,?,21,'   1','   1')");
    BatchInsert cheque(m_db,
                     "INSERT INTO MV_CHEQUES (Tipo, Cuenta, CuentaOrigen, fecha, vencimiento, IdBanco, "
                     "NROCOMPROBANTEBANCARIO, Importe, Detalle, Clearing, TC, Sucursal, Numero, Letra, UNEGOCIO, Estado, "
                     "FechaConc, fechapresentacion) VALUES (?,?,?,?,?,?,?,?,?,48,?,?,?,?,?,?,?,?)");
    static const QList<QString> banks = {code4(7), code4(11), code4(14), code4(17), code4(29), code4(72), code4(285)};
    int entry = 0;
    // One pass writes an invoice and, further down, perhaps its receipt and cheque. The continue
    // statements end the pass early, so anything that every invoice needs must stand before the
    // collection part.
    for (const PendingInvoice& p : m_toInvoice) {
        const QDate date = p.done.addDays(m_rng.between(1, 5));
        // Work finished too recently stays uninvoiced. The test comes before the counter moves, so
        // skipped orders leave no gap in the numbers.
        if (date > m_today) continue;
        const QString letter = p.vat == QLatin1String("1") ? QStringLiteral("A") : QStringLiteral("B");
        // A reference, so the increment below moves the member itself. Letters A and B are
        // numbered independently: the twelfth A invoice is 000100000012A whatever the B count is.
        int& last = letter == QLatin1String("A") ? m_lastFcA : m_lastFcB;
        const QString id = QStringLiteral("0001") + num8(++last) + letter;
        // VAT is 21%: a net of 1000 gives a total of 1210, with 210 in ImporteIVA.
        const double total = round2(p.net * 1.21);
        const QDate due = date.addDays(30);
        invoice.add({QStringLiteral("FC"),
                     id,
                     num8(last),
                     letter,
                     isoDay(date),
                     p.customer,
                     p.name,
                     total,
                     round2(p.net),
                     round2(p.net),
                     round2(p.net),
                     21,
                     round2(p.net * 0.21),
                     p.vat,
                     p.unit,
                     p.seller,
                     isoDay(due),
                     QStringLiteral("OT"),
                     p.order,
                     p.cuit,
                     letter == QLatin1String("A") ? "001" : "006",
                     user(),
                     1,
                     iso(dt(date, QTime(17, 0)))});
        // Supplies are rounded line by line, exactly as they are written below. Rounding only the
        // sum could leave the lines a cent away from the net.
        double billedSupplies = 0;
        for (const SupplyLine& l : p.supplies) billedSupplies += round2(l.article->price * l.quantity);
        // The work is what remains of the net: with a net of 1000 and two supplies at 150, it is
        // 700.
        const double work = round2(round2(p.net) - billedSupplies);
        int sequence = 0;
        // When the supplies use up the net there is no work line. An invoice without supplies
        // still gets one, even for zero, so that no invoice is left without lines.
        if (work > 0 || p.supplies.isEmpty())
            item.add({id, ++sequence, QStringLiteral(""),
                      QStringLiteral("Servicio técnico según O.T. %1-%2-%3")
                          .arg(p.order.left(4), p.order.mid(4, 8), p.order.mid(12, 1)),
                      QStringLiteral("UN"), QStringLiteral("UN"), 1, 1, work, work, work});
        for (const SupplyLine& l : p.supplies) {
            const Article& a = *l.article;
            const QString unit = QString::fromLatin1(a.unit);
            // Price and total are both net here, unlike the purchase lines further down, whose
            // IMPORTE and TOTAL include VAT.
            item.add({id, ++sequence, QString::fromUtf8(a.id), QString::fromUtf8(a.description), unit, unit, l.quantity,
                      l.quantity, a.price, a.price, round2(a.price * l.quantity)});
        }
        // The CAE is a random number on a fixed base, with an expiry ten days after the invoice
        // date.
        cae.add({QStringLiteral("FC"), id, QString::number(7400000000000LL + m_rng.between(0, 99999999)), isoDay(date),
                 isoDay(date.addDays(10))});
        controlNumber(QStringLiteral("FC"), id);
        // Links the invoice to the order it bills with amount 0; the receipt below is applied with
        // the amount it collects.
        application(QStringLiteral("FC"), id, p.customer, date, QStringLiteral("OT"), p.order, 0);
        ++entry;
        const QString detail = QStringLiteral("FACTURA %1 %2-%3").arg(letter, id.left(4), id.mid(4, 8));
        // The three calls share one entry number and have to balance: the customer's 1210 on one
        // side, 1000 of sales and 210 of VAT on the other. Only the customer's line carries the
        // due date.
        ledger("FC", id.left(4), id.mid(4, 8), letter, entry, date, p.customer, detail, total, true, p.unit, p.seller,
               isoDay(due));
        ledger("FC", id.left(4), id.mid(4, 8), letter, entry, date, "4110100001", detail, p.net, false, p.unit);
        ledger("FC", id.left(4), id.mid(4, 8), letter, entry, date, "2130100001", detail, p.net * 0.21, false, p.unit);
        ++m_res.invoices;

        // collection
        const QDate paid = date.addDays(m_rng.between(5, 45));
        // An invoice stays unpaid when its payment would fall in the future, or in about a quarter
        // of the other cases.
        if (paid > m_today || !m_rng.chance(75)) continue;
        // Some customers pay half, so an invoice of 1210 is left with 605 pending. This amount
        // must be the same in the receipt, the application, the ledger and the cheque.
        const double amount = m_rng.chance(15) ? round2(total / 2) : total;
        const QString rid = QStringLiteral("0001") + num8(++m_lastCb) + QLatin1Char('X');
        // Receipts go into the same table as invoices, with the net and VAT columns at zero and no
        // due date or origin.
        invoice.add({QStringLiteral("CB"),
                     rid,
                     num8(m_lastCb),
                     "X",
                     isoDay(paid),
                     p.customer,
                     p.name,
                     amount,
                     0,
                     0,
                     0,
                     0,
                     0,
                     p.vat,
                     p.unit,
                     p.seller,
                     QVariant(),
                     QVariant(),
                     QVariant(),
                     p.cuit,
                     QVariant(),
                     user(),
                     1,
                     iso(dt(paid, QTime(12, 0)))});
        controlNumber(QStringLiteral("CB"), rid);
        application(QStringLiteral("CB"), rid, p.customer, paid, QStringLiteral("FC"), id, amount);
        ++entry;
        const QString rdetail = QStringLiteral("RECIBO %1-%2").arg(rid.left(4), rid.mid(4, 8));
        const bool byCheque = m_rng.chance(50);
        // Cheques received and other collections go to different accounts. The choice is drawn
        // once and used again below, so a cheque row exists exactly when the ledger shows one.
        ledger("CB", rid.left(4), rid.mid(4, 8), "X", entry, paid, byCheque ? "1110200001" : "1110100001", rdetail, amount,
               true, p.unit);
        ledger("CB", rid.left(4), rid.mid(4, 8), "X", entry, paid, p.customer, rdetail, amount, false, p.unit, p.seller);
        if (byCheque) {
            const QDate due2 = paid.addDays(m_rng.between(10, 90)); // deferred cheques
            // A cheque counts as in portfolio until two days after its due date: one due yesterday
            // is still "C", one due three days ago is "D" and has its due date as presentation
            // date.
            const bool inPortfolio = due2 >= m_today.addDays(-2);
            cheque.add({"R", "1110200001", p.customer, isoDay(paid), isoDay(due2), m_rng.pick(banks),
                        QString::number(m_rng.between(10000000, 99999999)), amount, rdetail, "CB", rid.left(4),
                        rid.mid(4, 8), "X", p.unit, inPortfolio ? "C" : "D", QVariant(),
                        inPortfolio ? QVariant() : QVariant(isoDay(due2))});
            ++m_res.cheques;
        }
    }

    // A few payments on account received this week, in deferred cheques still in portfolio.
    for (int i = 0; i < 3 && !m_customers.isEmpty(); ++i) {
        // These receipts have no application call, so no invoice is tied to them and the amount
        // stays as credit in the customer's account.
        const Customer& c = m_customers.at(m_rng.below(static_cast<int>(m_customers.size())));
        const QDate paid = m_today.addDays(-m_rng.between(0, 6));
        // Whole thousands, so a draw of 50 gives 50,000.
        const double amount = 1000.0 * m_rng.between(50, 400);
        const QString rid = QStringLiteral("0001") + num8(++m_lastCb) + QLatin1Char('X');
        invoice.add({QStringLiteral("CB"),
                     rid,
                     num8(m_lastCb),
                     "X",
                     isoDay(paid),
                     c.code,
                     c.name,
                     amount,
                     0,
                     0,
                     0,
                     0,
                     0,
                     c.vat,
                     code4(1),
                     c.seller,
                     QVariant(),
                     QVariant(),
                     QVariant(),
                     c.cuit,
                     QVariant(),
                     user(),
                     1,
                     iso(dt(paid, QTime(12, 0)))});
        controlNumber(QStringLiteral("CB"), rid);
        ++entry;
        const QString rdetail = QStringLiteral("RECIBO A CUENTA %1-%2").arg(rid.left(4), rid.mid(4, 8));
        ledger("CB", rid.left(4), rid.mid(4, 8), "X", entry, paid, "1110200001", rdetail, amount, true, code4(1));
        ledger("CB", rid.left(4), rid.mid(4, 8), "X", entry, paid, c.code, rdetail, amount, false, code4(1), c.seller);
        // The receipt is at most 6 days old and the cheque falls due at least 20 days after it, so
        // the due date is two weeks or more ahead and state "C" always fits.
        cheque.add({"R", "1110200001", c.code, isoDay(paid), isoDay(paid.addDays(m_rng.between(20, 60))), m_rng.pick(banks),
                    QString::number(m_rng.between(10000000, 99999999)), amount, rdetail, "CB", rid.left(4), rid.mid(4, 8),
                    "X", code4(1), "C", QVariant(), QVariant()});
        ++m_res.cheques;
    }
}

// ----- purchases, payments, cheques issued ---------------------------------------------

void Generator::makePurchasesAndPayments() {
    // Headers are run one at a time while lines, stock and cheques are batched, because the
    // duplicate check in the loop looks in C_MV_CPTE for the headers written before.
    Statement purchase(m_db,
                       "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, "
                       "FechaRecepcion, NOMBRE, IMPORTE, Importe_S_IVA, ImporteIVA, CondicionIva, UNEGOCIO, VENCIMIENTO, "
                       "APROBADO, FechaHora_Grabacion) VALUES (?,?,?,0,?,?,?,?,?,?,?,?,?,'1','   1',?,1,?)");
    BatchInsert line(m_db,
                   "INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, SECUENCIA, IDARTICULO, DESCRIPCION, IDUNIDAD, "
                   "IDUNIDADBASE, CANTIDAD, CANTIDADUD, IMPORTE, IMPORTE_S_IVA, TOTAL, ALICIVA, IDDEPOSITO, COSTO) "
                   "VALUES ('FCC',?,?,?,?,?,?,?,?,?,?,?,?,21,'   1',?)");
    BatchInsert stock(
        m_db, "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, IDARTICULO, "
              "Descripcion, IdUnidad, CANTIDAD, CantidadUD, IdUnidadBase, EQUIV_UDBASE, CUENTAPROVEEDOR, IdMotivoStock, "
              "Costo, UNEGOCIO, NroLote, ControladoPor, IdOrigen) "
              "VALUES ('FCC',?,0,?,?,'   1',?,?,?,?,?,?,?,?,'   2',?,'   1',?,?,?)");
    BatchInsert cheque(
        m_db, "INSERT INTO MV_CHEQUES (Tipo, Cuenta, CuentaOrigen, fecha, vencimiento, IdBanco, "
              "NROCOMPROBANTEBANCARIO, Importe, Detalle, Clearing, TC, Sucursal, Numero, Letra, UNEGOCIO, Estado, "
              "FechaConc, CuentaBancoDiferido) VALUES ('E','1110300003',?,?,?,'   7',?,?,?,48,'PG',?,?,'X','   1',?,?,"
              "'1110300003')");
    // At least 20 purchases are tried, and one for every 8 orders beyond that: 800 orders give
    // 100. The orders must already be counted.
    const int count = std::max<qint64>(20, m_res.orders / 8);
    // Starting at 100000 keeps these entry numbers apart from those of the sales, which start at
    // 1, as long as the sales stay below that figure.
    int entry = 100000;
    int chequeNo = 40000;
    for (int i = 0; i < count; ++i) {
        const Supplier& s = m_suppliers.at(m_rng.below(static_cast<int>(m_suppliers.size())));
        const QDate date = m_today.addDays(-m_rng.between(0, 180));
        // The first arg() pads the branch to four digits, so 3 and 45678 give 000300045678A. Fixed
        // widths matter because the number is later cut by position. The supplier is part of the
        // duplicate check, so two suppliers may share a number.
        const QString id = QStringLiteral("%1%2A")
                               .arg(m_rng.between(1, 12), 4, 10, QLatin1Char('0'))
                               .arg(num8(m_rng.between(1000, 99999999)));
        // the supplier's own number: a repeat of the same number is unlikely, and skipped
        // before any of its lines is written
        if (schema::sqlite::scalar(
                m_db, "SELECT COUNT(*) FROM C_MV_CPTE WHERE TC = 'FCC' AND IDCOMPROBANTE = ? AND CUENTA = ?", {id, s.code})
                .toLongLong() > 0)
            continue;
        double net = 0;
        const int lines = m_rng.between(1, 4);
        for (int l = 1; l <= lines; ++l) {
            const Article& a = m_rng.pick(articles());
            const QString article = QString::fromUtf8(a.id);
            // gas comes in cylinders, pipe in rolls, capacitors in boxes: the line counts them,
            // stock keeps the article's own unit
            const PurchaseUnit pu = m_stock.purchaseUnit(article);
            // An article without a purchase unit is bought in its own unit and in larger counts, 2
            // to 20 instead of 1 to 6.
            const QString unit = pu.unit.isEmpty() ? QString::fromLatin1(a.unit) : pu.unit;
            const double qty = pu.unit.isEmpty() ? m_rng.between(2, 20) : m_rng.between(1, 6);
            // Cost is per stock unit, so the quantity is converted before it is priced. Two rolls
            // with a factor of 50 are 100 units, and at a cost of 3 the line is worth 300 net.
            const double base = round2(qty * pu.factor);
            const double amount = round2(a.cost * base);
            net += amount;
            // Stock is received in the article's own unit, not in cylinders or rolls. The lot that
            // comes back must go on the stock row of this same line.
            const Lot lot = m_stock.receive(article, base, date);
            line.add({id, s.code, l, article, QString::fromUtf8(a.description), unit, QString::fromLatin1(a.unit), qty, base,
                      round2(amount * 1.21), amount, round2(amount * 1.21), a.cost});
            // Both quantities are kept, as bought and as stocked, with the factor between them. An
            // empty controller or origin is stored as null, not as empty text.
            stock.add({id, l, isoDay(date), article, QString::fromUtf8(a.description), unit, qty, base,
                       QString::fromLatin1(a.unit), pu.factor, s.code, a.cost, lot.number,
                       lot.controlledBy.isEmpty() ? QVariant() : QVariant(lot.controlledBy),
                       lot.origin.isEmpty() ? QVariant() : QVariant(lot.origin)});
        }
        const double total = round2(net * 1.21);
        // The header comes after the lines because its amounts are their sum.
        purchase.run({QStringLiteral("FCC"), id, s.code, id.left(4), id.mid(4, 8), "A", isoDay(date), isoDay(date), s.name,
                      total, round2(net), round2(net * 0.21), isoDay(date.addDays(30)), iso(dt(date, QTime(11, 0)))});
        ++entry;
        const QString detail = QStringLiteral("FACTURA COMPRA A %1-%2").arg(id.left(4), id.mid(4, 8));
        // Goods and VAT on one side must match the supplier's total on the other: 1000 and 210
        // against 1210.
        ledger("FCC", id.left(4), id.mid(4, 8), "A", entry, date, "1140100001", detail, net, true, code4(1));
        ledger("FCC", id.left(4), id.mid(4, 8), "A", entry, date, "1150200001", detail, net * 0.21, true, code4(1));
        ledger("FCC", id.left(4), id.mid(4, 8), "A", entry, date, s.code, detail, total, false, code4(1), QVariant(),
               isoDay(date.addDays(30)));

        const QDate paid = date.addDays(m_rng.between(10, 60));
        // A purchase stays owing if its payment would fall after today, or in about a third of the
        // remaining cases. No payment number is used up for it.
        if (paid > m_today || !m_rng.chance(65)) continue;
        const QString pid = QStringLiteral("0001") + num8(++m_lastPg) + QLatin1Char('X');
        // Payment orders share the table with purchase invoices, told apart by TC. They carry the
        // full total, with net and VAT at zero and no due date.
        purchase.run({QStringLiteral("PG"), pid, s.code, pid.left(4), pid.mid(4, 8), "X", isoDay(paid), isoDay(paid), s.name,
                      total, 0, 0, QVariant(), iso(dt(paid, QTime(15, 0)))});
        controlNumber(QStringLiteral("PG"), pid);
        application(QStringLiteral("PG"), pid, s.code, paid, QStringLiteral("FCC"), id, total);
        ++entry;
        const QString pdetail = QStringLiteral("ORDEN DE PAGO %1-%2").arg(pid.left(4), pid.mid(4, 8));
        const bool byCheque = m_rng.chance(70);
        ledger("PG", pid.left(4), pid.mid(4, 8), "X", entry, paid, s.code, pdetail, total, true, code4(1));
        // A deferred cheque is charged to an account of its own instead of the one used for direct
        // payments. The same flag decides whether a cheque row follows.
        ledger("PG", pid.left(4), pid.mid(4, 8), "X", entry, paid, byCheque ? "1110300003" : "1110300001", pdetail, total,
               false, code4(1));
        if (byCheque) {
            const QDate due = paid.addDays(m_rng.between(15, 90)); // deferred cheques
            // A cheque due four days ago is cleared and gets a date two days ago in FechaConc. The
            // margin of three days keeps that date, due plus two, from falling in the future.
            const bool cleared = due < m_today.addDays(-3);
            cheque.add({s.code, isoDay(paid), isoDay(due), QString::number(++chequeNo), total, pdetail, pid.left(4),
                        pid.mid(4, 8), cleared ? "D" : "C", cleared ? QVariant(isoDay(due.addDays(2))) : QVariant()});
            ++m_res.cheques;
        }
    }
    // Two payments on account made this week with deferred cheques not yet cashed.
    for (int i = 0; i < 2 && !m_suppliers.isEmpty(); ++i) {
        // Like the receipts on account, these payments are applied to no invoice. They are at most
        // 6 days old and their cheques run at least 15 days, so the due date is at least 9 days
        // ahead and the state is "C".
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
        cheque.add({s.code, isoDay(paid), isoDay(paid.addDays(m_rng.between(15, 60))), QString::number(++chequeNo), total,
                    pdetail, pid.left(4), pid.mid(4, 8), "C", QVariant()});
        ++m_res.cheques;
    }
    // Set after both loops so that it holds the last number handed out, which closeBooks writes to
    // the chequebook. With no cheques issued it stays at 40000.
    m_lastCheque = chequeNo;
}

// Order notes and budgets take turns through one pair of statements. This method makes no ledger
// calls of its own; the notes that were delivered also get a delivery note.
void Generator::makeOrderNotesAndBudgets() {
    Statement head(
        m_db, "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
              "IMPORTE, Importe_S_IVA, AlicIva, ImporteIVA, CONDICIONIVA, UNEGOCIO, IDVENDEDOR, FINALIZADA, APROBADO, "
              "USUARIO, FECHAESTFIN, COMENTARIOS, FechaHora_Grabacion) VALUES (?,?,0,'0001',?,'X',?,?,?,?,?,21,?,?,"
              "'   1',?,?,?,?,?,?,?)");
    Statement line(m_db,
                   "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDARTICULO, DESCRIPCION, "
                   "IDUNIDAD, CANTIDAD, CANTIDADPREPARADA, IMPORTE, IMPORTE_S_IVA, TOTAL, ALICIVA, IDLISTA, IDDEPOSITO) "
                   "VALUES (?,?,0,?,?,?,?,?,?,?,?,?,21,'   1','   1')");
    // With at least 10 documents, notes 0 and 2 to be delivered and notes 4, 6 and 8 for early
    // deliveries are always reached; 600 orders give 40.
    const int count = std::max<qint64>(10, m_res.orders / 15);
    for (int i = 0; i < count; ++i) {
        const bool note = i % 2 == 0;
        const QString tc = note ? QStringLiteral("NP") : QStringLiteral("PR");
        // Even turns are notes and odd ones budgets, each with its own counter, so both series run
        // without gaps.
        int& last = note ? m_lastNp : m_lastPr;
        const QString id = QStringLiteral("0001") + num8(++last) + QLatin1Char('X');
        const Customer& c = m_customers.at(m_rng.below(static_cast<int>(m_customers.size())));
        // the first note was prepared last week, the second one is being prepared today
        const QDate date = i == 0   ? m_today.addDays(-m_rng.between(5, 15))
                           : i == 2 ? m_today.addDays(-1)
                                    : m_today.addDays(-m_rng.between(0, 90));
        double net = 0;
        const int lines = m_rng.between(1, 3);
        QList<const Article*> chosen; // an article once per note: preparations and deliveries go by article
        for (int l = 1; l <= lines; ++l) {
            // Articles are compared by address, so pick must return a reference into a list that
            // stays in place. The list needs at least as many articles as a note has lines, up to
            // three, or the search for an unused one would never end.
            const Article* pick = &m_rng.pick(articles());
            while (chosen.contains(pick)) pick = &m_rng.pick(articles());
            chosen << pick;
            const Article& a = *pick;
            const double qty = m_rng.between(1, 3);
            const double amount = round2(a.price * qty);
            net += amount;
            // The notes among the first four documents are fully prepared, later ones about 40% of
            // the time. Budgets always have 0 prepared and skip the random draw.
            line.run({tc, id, l, QString::fromUtf8(a.id), QString::fromUtf8(a.description), QString::fromLatin1(a.unit), qty,
                      note && (i < 4 || m_rng.chance(40)) ? QVariant(qty) : QVariant(0), round2(amount * 1.21), amount,
                      round2(amount * 1.21)});
        }
        // Only documents older than 30 days can be finished, so recent ones stay open.
        const bool done = date < m_today.addDays(-30) && m_rng.chance(60);
        head.run({tc, id, num8(last), isoDay(date), c.code, c.name, round2(net * 1.21), round2(net), round2(net * 0.21),
                  c.vat, c.seller, done ? 1 : 0, m_rng.chance(70) ? 1 : 0, user(), isoDay(date.addDays(15)),
                  note ? QStringLiteral("Entregar en obra") : QStringLiteral("Presupuesto válido por 15 días"),
                  iso(dt(date, QTime(10, 30)))});
        controlNumber(tc, id);

        // some order notes were delivered: a delivery note, not yet invoiced
        // the first notes, prepared, wait to be delivered; a few of the next ones were delivered
        if (note && ((i >= 4 && i < 10) || (i >= 10 && m_rng.chance(40))) && date.addDays(2) <= m_today) {
            // The two-day test in the condition keeps a delivery from being dated after today, so
            // a note made yesterday gets none.
            const QString rid = QStringLiteral("0001") + num8(++m_lastRm) + QLatin1Char('R');
            // The delivery note repeats the customer and amounts of the order note and is left
            // unfinished, with FINALIZADA at 0.
            head.run({QStringLiteral("RM"), rid, num8(m_lastRm), isoDay(date.addDays(2)), c.code, c.name, round2(net * 1.21),
                      round2(net), round2(net * 0.21), c.vat, c.seller, 0, 1, user(), isoDay(date.addDays(2)),
                      QStringLiteral("Entrega de la nota de pedido %1").arg(id.mid(4, 8)),
                      iso(dt(date.addDays(2), QTime(16, 0)))});
            // The shared statement always writes letter X and has no origin columns. This update
            // corrects the letter to match the R in the number and records the note as origin, so
            // it has to follow the insert.
            schema::sqlite::exec(
                m_db,
                "UPDATE V_MV_CPTE SET LETRA = 'R', TCORIGEN = 'NP', COMPROBANTEORIGEN = ? WHERE TC = 'RM' AND IDCOMPROBANTE = ?",
                {id, rid});
            application(QStringLiteral("RM"), rid, c.code, date.addDays(2), tc, id, round2(net * 1.21));
            controlNumber(QStringLiteral("RM"), rid);
            // Called last, when the note's lines, the delivery header and the link between them
            // have been written. It gets both numbers, the note's and the delivery's, with the
            // delivery date two days after the note.
            DeliverOrderNote(m_ctx, m_stock, id, rid, date.addDays(2), c.code);
        }
    }
}

} // namespace demodb::detail
