// Deliveries of order notes and the van trips that carry them, warehouse preparations, and the
// side tables of vouchers: notes and other concepts, documents, work sent to others, sellers'
// commissions, the audit trail and the budget files sent to customers.
#include "tools/demodb/DemoAreas.h"

#include <QSet>

namespace demodb {

namespace {

// WriteVoucherSideTables leaves the order with this number out of its rows. The audit trail's SQL
// there repeats the value as a literal, so both have to change together.
const QString kPlaceholder = QStringLiteral("999000000000X");

// The company's vans (Mercosur plates).
const QList<QString>& vans() {
    static const QList<QString> v = {QStringLiteral("AD345KM"), QStringLiteral("AE112PZ"), QStringLiteral("AF908LC")};
    return v;
}

// The trip of the day's deliveries: (ID, number) of the trip, opened with the first delivery.
std::pair<qint64, QString> tripOf(Context& ctx, const QDate& date) {
    // One trip serves a whole day: the second delivery of a date finds the trip opened by the
    // first. The match is on the text isoDay gives, so FECHA must be stored in that same form.
    const QList<QVariantList> found =
        rows(ctx.db, "SELECT ID, IDCOMPROBANTE FROM MV_VIAJES WHERE TC = 'VJ' AND FECHA = ?", {isoDay(date)});
    if (!found.isEmpty()) return {found.first().at(0).toLongLong(), numberOf(found.first().at(1).toString())};
    // The number is provisional, the count of trips so far plus one; deliveries may come in any
    // date order and NumberTrips renumbers at the end.
    const int number = schema::sqlite::scalar(ctx.db, "SELECT COUNT(*) FROM MV_VIAJES WHERE TC = 'VJ'").toInt() + 1;
    const QString id = QStringLiteral("0001") + num8(number) + QLatin1Char('X');
    schema::sqlite::exec(ctx.db, "INSERT INTO MV_VIAJES (TC, IDCOMPROBANTE, FECHA, PATENTE) VALUES ('VJ', ?, ?, ?)",
                         {id, isoDay(date), ctx.rng.pick(vans())});
    // The last number used equals the count of trips. Renumbering keeps this true, since with one
    // trip a day the numbers still run from 1 to that count.
    schema::sqlite::exec(ctx.db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'VJ' AND TALONARIO = 1", {number});
    // An UPDATE leaves SQLite's last row ID alone, so this is still the trip inserted above.
    // Another INSERT placed in between would return the wrong ID.
    return {schema::sqlite::scalar(ctx.db, "SELECT last_insert_rowid()").toLongLong(), numberOf(id)};
}

} // namespace

// Copies the lines of an order note (NP) to a delivery note (RM), takes each from stock and adds
// the freight. The header of the delivery note must already be in V_MV_CPTE: the last UPDATE adds
// to its amounts and changes nothing if the row is absent. A second call for the same pair would
// write lines and freight twice.
void DeliverOrderNote(Context& ctx, StockBook& stock, const QString& note, const QString& deliveryNote, const QDate& date,
                      const QString& customer) {
    sqlite3* db = ctx.db;
    // The trip comes first because each stock movement stores its ID, while the freight line
    // stores its number.
    const auto [tripId, tripNumber] = tripOf(ctx, date);
    Statement line(db, "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDARTICULO, DESCRIPCION, "
                       "IDUNIDAD, IDUNIDADBASE, CANTIDAD, CANTIDADUD, IMPORTE, IMPORTE_S_IVA, TOTAL, ALICIVA, IDLISTA, "
                       "IDDEPOSITO, COSTO, NRO_LOTE, CONTROLADOPOR, IDORIGEN) "
                       "VALUES ('RM',?,0,?,?,?,?,?,?,?,?,?,?,21,'   1','   1',?,?,?,?)");
    Statement move(db,
                   "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, IDARTICULO, "
                   "Descripcion, NroLote, ControladoPor, IdOrigen, IdUnidad, CANTIDAD, CantidadUD, IdUnidadBase, "
                   "CUENTAPROVEEDOR, IdMotivoStock, PrecioVenta, Costo, TC_ORIGEN, IDCOMPROBANTE_ORIGEN, UNEGOCIO, IDVIAJE) "
                   "VALUES ('RM',?,0,?,?,'   1',?,?,?,?,?,?,?,?,?,?,'   1',?,?,'NP',?,'   1',?)");
    // The LEFT JOIN keeps lines whose article is not in V_MA_ARTICULOS; their cost is then NULL.
    // The list is read whole before the loop inserts into the same table.
    const QList<QVariantList> lines =
        rows(db,
             "SELECT I.SECUENCIA, I.IDARTICULO, I.DESCRIPCION, I.IDUNIDAD, I.CANTIDAD, I.IMPORTE, I.IMPORTE_S_IVA, "
             "I.TOTAL, A.Costo FROM V_MV_CPTEINSUMOS I LEFT JOIN V_MA_ARTICULOS A ON A.IDARTICULO = I.IDARTICULO "
             "WHERE I.TC = 'NP' AND I.IDCOMPROBANTE = ? ORDER BY I.SECUENCIA",
             {note});
    for (const QVariantList& l : lines) {
        const QString article = l.at(1).toString();
        const double qty = l.at(4).toDouble();
        // The whole quantity of a line is booked to the single lot returned here; a line is not
        // split between lots. Called once per line, since the line and its movement must name the
        // same lot.
        const Lot lot = stock.take(article, qty, date);
        // An empty text is stored as NULL, both in the line and in its movement.
        const QVariant controlled = lot.controlledBy.isEmpty() ? QVariant() : QVariant(lot.controlledBy);
        const QVariant origin = lot.origin.isEmpty() ? QVariant() : QVariant(lot.origin);
        // Unit and base unit are the same here, so the quantity goes unchanged into both CANTIDAD
        // and CANTIDADUD.
        line.run({deliveryNote, l.at(0), article, l.at(2), l.at(3), l.at(3), qty, qty, l.at(5), l.at(6), l.at(7), l.at(8),
                  lot.number, controlled, origin});
        // Goods leaving are negative: delivering 3 units writes -3 in both quantities. The
        // customer's account goes in CUENTAPROVEEDOR, the price is the one without tax, and the
        // origin columns point back to the order note.
        move.run({deliveryNote, l.at(0), isoDay(date), article, l.at(2), lot.number, controlled, origin, l.at(3), -qty, -qty,
                  l.at(3), customer, l.at(6), l.at(8), note, tripId});
    }
    // The freight of the delivery, an other-concept line with its trip, adds to the delivery note.
    const double freight = 500.0 * ctx.rng.between(12, 40);
    // IMPORTE carries the tax and IMPORTE_S_IVA does not: a freight of 10,000 is stored as 12,100
    // and 10,000. The trip number may still change; FECHAVJ is what lets NumberTrips find this
    // line again.
    schema::sqlite::exec(db,
                         "INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION, IMPORTE, "
                         "IMPORTE_S_IVA, FECHAVJ, NROVIAJE) VALUES ('RM', ?, 0, 'OC', ?, ?, ?, ?, ?)",
                         {deliveryNote, QStringLiteral("FLETE Y ENTREGA EN OBRA"), round2(freight * 1.21), freight,
                          isoDay(date), tripNumber});
    // A freight of 10,000 adds 10,000 to the net, 2,100 to the tax and 12,100 to the total. Being
    // a multiple of 500, its 21% is a whole number, so net plus tax matches the total without
    // rounding differences.
    schema::sqlite::exec(db,
                         "UPDATE V_MV_CPTE SET ImporteOtrosConceptos = ?, Importe_S_IVA = Importe_S_IVA + ?, "
                         "ImporteIVA = ImporteIVA + ?, IMPORTE = IMPORTE + ? WHERE TC = 'RM' AND IDCOMPROBANTE = ?",
                         {freight, freight, round2(freight * 0.21), round2(freight * 1.21), deliveryNote});
}

// Call it once all deliveries are written: a trip opened afterwards would again get a number by
// order of writing. The second UPDATE copies numbers set by the first, so their order matters.
void NumberTrips(Context& ctx) {
    // Trips were opened in the order the deliveries were written; their numbers follow their days.
    schema::sqlite::exec(ctx.db,
                         "UPDATE MV_VIAJES SET IDCOMPROBANTE = '0001' || printf('%08d', (SELECT COUNT(*) FROM MV_VIAJES T "
                         "WHERE T.TC = 'VJ' AND T.FECHA < MV_VIAJES.FECHA) + 1) || 'X' WHERE TC = 'VJ'");
    // Skips the four characters of the branch and takes the eight digits: 000100000007X gives
    // 00000007. The TC filter leaves out the travel expenses of work orders, which are also 'OC'
    // lines.
    schema::sqlite::exec(ctx.db,
                         "UPDATE V_MV_CPTE_OBSERV SET NROVIAJE = (SELECT substr(T.IDCOMPROBANTE, 5, 8) FROM MV_VIAJES T "
                         "WHERE T.TC = 'VJ' AND T.FECHA = V_MV_CPTE_OBSERV.FECHAVJ) WHERE TC = 'RM' AND TIPO_OBS = 'OC'");
}

// Walks the sorted lines in runs, one run per preparation, and marks the notes in it.
// CANTIDADPREPARADA must already be filled in, since lines with zero are not read.
void WritePreparations(Context& ctx) {
    sqlite3* db = ctx.db;
    // The prepared lines of order notes, oldest note first. A preparation gathers up to three
    // notes of one day, the day after; the preparations of today are still under way.
    const QList<QVariantList> lines = rows(
        db, "SELECT I.IDCOMPROBANTE, I.IDARTICULO, I.CANTIDADPREPARADA, C.FECHA FROM V_MV_CPTEINSUMOS I "
            "JOIN V_MV_CPTE C ON C.TC = I.TC AND C.IDCOMPROBANTE = I.IDCOMPROBANTE AND C.IDCOMPLEMENTO = I.IDCOMPLEMENTO "
            "WHERE I.TC = 'NP' AND I.CANTIDADPREPARADA > 0 ORDER BY C.FECHA, I.IDCOMPROBANTE, I.SECUENCIA");
    Statement head(db, "INSERT INTO mv_preparacion (fecha, fecha_finalizacion, USUARIO) VALUES (?,?,?)");
    Statement detail(db, "INSERT INTO mv_preparacion_detalles (idpreparacion, tc, idcomprobante, IdArticulo, cantidad) "
                         "VALUES (?,'NP',?,?,?)");
    // Acts on the whole note, so running it once per note is enough.
    Statement ready(
        db, "UPDATE V_MV_CPTEINSUMOS SET CANTIDADAFACTURAR = CANTIDADPREPARADA WHERE TC = 'NP' AND IDCOMPROBANTE = ?");
    Statement noteDate(db, "UPDATE V_MV_CPTE SET FechaPreparacion = ? WHERE TC = 'NP' AND IDCOMPROBANTE = ?");
    static const QList<QString> pickers = {QStringLiteral("JPEREZ"), QStringLiteral("MGOMEZ")};
    int i = 0;
    // Each pass takes at least one line, as the first note of a run is always accepted, so the
    // loop ends.
    while (i < lines.size()) {
        // the notes of this preparation
        QList<int> members;
        QString lastNote;
        const QVariant noteDay = lines.at(i).at(3);
        int notes = 0;
        int j = i;
        for (; j < lines.size() && lines.at(j).at(3) == noteDay; ++j) {
            const QString n = lines.at(j).at(0).toString();
            if (n != lastNote) {
                // The fourth note stops the run with j on its first line, which then opens the
                // next preparation. Five notes in one day give one preparation of three and
                // another of two.
                if (++notes > 3) break;
                lastNote = n;
            }
            members << j;
        }
        // Capped at today, so notes of yesterday and of today both fall on today and stay
        // unfinished; a note from two days ago was prepared yesterday and is finished.
        const QDate day = std::min(dateOf(noteDay).addDays(1), ctx.today);
        const bool finished = day < ctx.today;
        // Starts at 8:30, 9:30 or 10:30; with one to four hours of work it ends by 14:30 on the
        // same day.
        const QDateTime start = dt(day, QTime(8 + ctx.rng.below(3), 30));
        // An unfinished preparation has a NULL end and draws no duration. Values in braces are
        // evaluated left to right, so the duration is drawn before the picker, which keeps the
        // random sequence stable.
        head.run({iso(start), finished ? QVariant(iso(start.addSecs(3600 * ctx.rng.between(1, 4)))) : QVariant(),
                  ctx.rng.pick(pickers)});
        // Read before the detail rows go in, because SQLite keeps one last row ID per connection.
        const qint64 id = head.lastInsertId();
        QString previous;
        for (int k : members) {
            const QVariantList& l = lines.at(k);
            detail.run({id, l.at(0), l.at(1), l.at(2)});
            // The sort keeps a note's lines together, so comparing with the previous one updates
            // each note once. Quantities to invoice are released only when the preparation is
            // finished.
            if (l.at(0).toString() != previous) {
                previous = l.at(0).toString();
                noteDate.run({iso(start), previous});
                if (finished) ready.run({previous});
            }
        }
        i = j;
    }
}

// Run it after vouchers and their applications are written, as it derives its rows from them. The
// order of the random draws is part of the result: adding or moving one changes the data that
// follows for the same seed.
void WriteVoucherSideTables(Context& ctx, const QList<QString>& suppliers) {
    sqlite3* db = ctx.db;
    Rng& rng = ctx.rng;
    // Orders already applied to another voucher get no travel expenses below, since raising their
    // amount would leave it at odds with what was invoiced.
    QSet<QString> invoiced;
    for (const QVariant& v :
         schema::sqlite::column(db, "SELECT IDCOMPROBANTE_ORIGEN FROM MV_APLICACION WHERE TCO_ORIGEN = 'OT'"))
        invoiced.insert(v.toString());

    BatchInsert observ(db, "INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION, IMPORTE, "
                         "IMPORTE_S_IVA, FECHAVJ, NROVIAJE) VALUES (?,?,0,?,?,?,?,?,?)");
    Statement other(db, "UPDATE V_MV_CPTE SET ImporteOtrosConceptos = ?, Importe_S_IVA = Importe_S_IVA + ?, "
                        "NetoGravado = NetoGravado + ?, ImporteIVA = ImporteIVA + ?, IMPORTE = IMPORTE + ? "
                        "WHERE TC = 'OT' AND IDCOMPROBANTE = ?");
    BatchInsert doc(
        db, "INSERT INTO V_MV_CPTEDOC (TC, IDCOMPROBANTE, IDCOMPLEMENTO, DOCUMENTO, OBSERVACION) VALUES ('OT',?,0,?,?)");
    BatchInsert others(db, "INSERT INTO V_MV_CPTETERCEROS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, fecha, PROVEEDOR, DESCRIPCION, "
                         "FECHAENVIADO, FECHARECIBIDO) VALUES ('OT',?,0,?,?,?,?,?)");
    BatchInsert commission(db, "INSERT INTO V_MV_CPTEENCOMISION (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDVENDEDOR, PORCENTAJE, "
                             "IMPORTE) VALUES (?,?,0,?,?,?)");

    static const QList<QString> headerNotes = {
        QStringLiteral("Ingresar por la cochera; pedir la llave al encargado."),
        QStringLiteral("Coordinar la visita con la administración del consorcio."),
        QStringLiteral("Equipo en la terraza: llevar escalera larga y arnés."),
        QStringLiteral("El cliente pide factura A a nombre de la empresa."),
        QStringLiteral("Local comercial: trabajar fuera del horario de atención."),
    };
    static const QList<std::pair<QString, QString>> documents = {
        {QStringLiteral("foto-placa-equipo.jpg"), QStringLiteral("Foto de la placa de datos del equipo")},
        {QStringLiteral("plano-instalacion.pdf"), QStringLiteral("Plano de la instalación")},
        {QStringLiteral("conformidad-cliente.pdf"), QStringLiteral("Conformidad firmada por el cliente")},
        {QStringLiteral("medicion-presiones.xlsx"), QStringLiteral("Planilla de presiones y temperaturas")},
    };
    static const QList<QString> outsideWork = {
        QStringLiteral("Rebobinado de motor de ventilador"),
        QStringLiteral("Reparación de placa electrónica"),
        QStringLiteral("Prueba de compresor en banco"),
        QStringLiteral("Recarga y prueba hidráulica de garrafa"),
    };
    // sellers' commission rates
    static const QHash<QString, int> rates = {{code4(1), 5}, {code4(2), 4}, {code4(3), 3}};
    // work sent to others goes to the compressor, electrical and parts suppliers
    QList<QString> workshops;
    // These are positions in the suppliers list, so its order matters. A list of six gives only
    // positions 5 and 3; with three or fewer there are no workshops and no work is sent out.
    for (int k : {6, 5, 3})
        if (k < suppliers.size()) workshops << suppliers.at(k);

    // Read in full before the loop, so Importe_S_IVA here is the amount before any travel expenses
    // are added.
    const QList<QVariantList> orders =
        rows(db,
             "SELECT IDCOMPROBANTE, FECHA, FECHAESTINICIO, IDVENDEDOR, Importe_S_IVA, FINALIZADA, ANULADA FROM V_MV_CPTE "
             "WHERE TC = 'OT' AND IDCOMPROBANTE <> ? ORDER BY ID",
             {kPlaceholder});
    int n = 0;
    for (const QVariantList& o : orders) {
        const QString id = o.at(0).toString();
        const QDate date = dateOf(o.at(1));
        // An order without an estimated start uses its own date.
        const QDate start = o.at(2).isNull() ? date : dateOf(o.at(2));
        const bool finished = o.at(5).toInt() != 0, cancelled = o.at(6).toInt() != 0;
        // The first three orders skip the chance draws, but the conditions on their state still
        // apply: a cancelled one gets no expenses or commission.
        const bool first = n++ < 3; // every kind of row, whatever the size
        if (first || rng.chance(20))
            observ.add({QStringLiteral("OT"), id, QStringLiteral("EN"), rng.pick(headerNotes), QVariant(), QVariant(),
                        QVariant(), QVariant()});
        // travel expenses of orders not yet invoiced, part of the order's amount
        double otherConcepts = 0;
        if (!cancelled && !invoiced.contains(id) && (first || rng.chance(12))) {
            const double amount = 500.0 * rng.between(12, 40);
            otherConcepts = amount;
            observ.add({QStringLiteral("OT"), id, QStringLiteral("OC"), QStringLiteral("TRASLADO Y VIATICOS DEL TECNICO"),
                        round2(amount * 1.21), amount, isoDay(start), QVariant()});
            // Expenses of 8,000 add 8,000 to both net amounts, 1,680 to the tax and 9,680 to the
            // total.
            other.run({amount, amount, amount, round2(amount * 0.21), round2(amount * 1.21), id});
        }
        if (first || rng.chance(15)) {
            const auto& [file, what] = rng.pick(documents);
            doc.add({id, QStringLiteral("OT-%1-%2-%3").arg(branchOf(id), numberOf(id), file), what});
        }
        if (!workshops.isEmpty() && (first || rng.chance(6))) {
            const QDate sent = start.addDays(1);
            const QDate back = sent.addDays(rng.between(4, 12));
            // Work goes out the day after the start and returns 4 to 12 days later; a return after
            // today is left NULL, still at the workshop.
            others.add({id, isoDay(start), rng.pick(workshops), rng.pick(outsideWork), isoDay(sent),
                        back <= ctx.today ? QVariant(isoDay(back)) : QVariant()});
        }
        // Sellers without a rate in the table earn no commission row.
        if (finished && !cancelled && rates.contains(o.at(3).toString())) {
            const int rate = rates.value(o.at(3).toString());
            // The order was read before its expenses were added, so they are summed here: 100,000
            // plus 10,000 at 5% gives 5,500.
            commission.add(
                {QStringLiteral("OT"), id, o.at(3), rate, round2((o.at(4).toDouble() + otherConcepts) * rate / 100.0)});
        }
    }

    // Invoices: the bank details at the foot of some (the seller's commission is the order's).
    const QList<QVariantList> invoices = rows(db, "SELECT IDCOMPROBANTE, CUENTA FROM V_MV_CPTE WHERE TC = 'FC' ORDER BY ID");
    BatchInsert file(db, "INSERT INTO MA_CUENTAS_ARCHIVOS_RELACIONADOS (CUENTA, RUTA_ARCHIVO, OBSERVACIONES, ESPRESUPUESTO, "
                       "NROPRESUPUESTO) VALUES (?,?,?,?,?)");
    n = 0;
    for (const QVariantList& f : invoices) {
        const QString id = f.at(0).toString();
        const bool first = n++ < 2;
        if (first || rng.chance(30))
            observ.add({QStringLiteral("FC"), id, QStringLiteral("PP"),
                        QStringLiteral("Transferencias: Banco de Galicia, CBU 0070999020000040123456."), QVariant(),
                        QVariant(), QVariant(), QVariant()});
        // The file is named after the voucher, and the 0 marks it as not being a budget; the loop
        // below writes 1.
        if (first || rng.chance(10)) // the invoice sent by mail as a PDF
            file.add({f.at(1), id + QStringLiteral(".PDF"), id + QStringLiteral(".PDF"), 0, id});
    }
    // Budgets sent to the customer with the link to sign them.
    n = 0;
    // The count restarts so that the first two budgets always have a file, however few there are.
    for (const QVariantList& p : rows(db, "SELECT IDCOMPROBANTE, CUENTA FROM V_MV_CPTE WHERE TC = 'PR' ORDER BY ID")) {
        if (n++ < 2 || rng.chance(60))
            file.add({p.at(1), p.at(0).toString() + QStringLiteral(".PDF"), p.at(0).toString() + QStringLiteral(".PDF"), 1,
                      p.at(0)});
    }

    // The audit trail: who entered each voucher, from which workstation; orders finished later
    // were modified when they were closed.
    static const char* workstation = "CASE IFNULL(USUARIO, 'ADMIN') WHEN 'MGOMEZ' THEN 'ADMINISTRACION-01' "
                                     "WHEN 'JPEREZ' THEN 'TALLER-01' ELSE 'GERENCIA-01' END";
    // The type is padded to four characters, so 'OT' is stored as 'OT  '. A voucher without a user
    // counts as ADMIN, whose workstation is GERENCIA-01 through the ELSE of the CASE.
    schema::sqlite::exec(
        db,
        QByteArray(
            "INSERT INTO V_MV_CPTEACCIONES (TC, IdComprobante, IdComplemento, Tipo_accion, FECHAHORA, Usuario, PC, "
            "SYSTEMUSER, Proceso, ProcesoLote, Cuenta) "
            "SELECT printf('%-4s', TC), IDCOMPROBANTE, IDCOMPLEMENTO, 'A', FechaHora_Grabacion, IFNULL(USUARIO, 'ADMIN'), ") +
            workstation + ", '', 'agenda', '', CUENTA FROM V_MV_CPTE WHERE IDCOMPROBANTE <> '999000000000X' ORDER BY ID");
    // A second row, type 'M', is added to the 'A' row of a finished order, dated at its closing.
    // Orders with no closing date are skipped. The type is written already padded, to match the
    // rows above.
    schema::sqlite::exec(
        db,
        QByteArray("INSERT INTO V_MV_CPTEACCIONES (TC, IdComprobante, IdComplemento, Tipo_accion, FECHAHORA, Usuario, PC, "
                   "SYSTEMUSER, Proceso, ProcesoLote, Cuenta) "
                   "SELECT 'OT  ', IDCOMPROBANTE, IDCOMPLEMENTO, 'M', FECHAFINALIZACION, IFNULL(USUARIO, 'ADMIN'), ") +
            workstation +
            ", 'Finalización de la orden', 'agenda', '', CUENTA FROM V_MV_CPTE "
            "WHERE TC = 'OT' AND FINALIZADA = 1 AND FECHAFINALIZACION IS NOT NULL ORDER BY ID");
    // Vouchers of C_MV_CPTE are all entered as ADMIN from ADMINISTRACION-01, without the CASE used
    // above.
    schema::sqlite::exec(
        db,
        "INSERT INTO V_MV_CPTEACCIONES (TC, IdComprobante, IdComplemento, Tipo_accion, FECHAHORA, Usuario, PC, SYSTEMUSER, "
        "Proceso, ProcesoLote, Cuenta) "
        "SELECT printf('%-4s', TC), IDCOMPROBANTE, IDCOMPLEMENTO, 'A', FechaHora_Grabacion, 'ADMIN', 'ADMINISTRACION-01', "
        "'', 'agenda', '', CUENTA FROM C_MV_CPTE ORDER BY ID");
}

} // namespace demodb
