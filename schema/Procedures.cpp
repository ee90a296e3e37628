/*
 * Carries out named stored procedures in C++ on the embedded SQLite database and registers them
 * with the data layer, so that callers can run them by name. Each handler takes a positional
 * argument list, brings the values to the form the tables hold, then either writes rows and
 * reports how many, or runs a query and returns its result. ProcedureDate reads the date
 * arguments, and dates go to the database as fixed-width "yyyy-MM-dd HH:mm:ss" text, so comparing
 * the texts compares the moments. The only state kept between calls is in the database.
 * RegisterProcedures has to run before a procedure is called by name.
 */
#include "schema/Procedures.h"
#include "schema/SqliteUtil.h"

#include "base/Clock.h"
#include "base/VbError.h"

#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <sqlite3.h>

#include "platform/ado/Procedures.h"

namespace schema {

namespace {

// Throws in every case, so the checks that call it need no return or else branch after them.
[[noreturn]] void badArguments(const QString& procedure, const QString& detail) {
    // 201: the server's "procedure expects parameter" family; callers read the description.
    throw base::VbError(base::err::Unspecified,
                        QStringLiteral("Parámetros incorrectos para el procedimiento %1: %2").arg(procedure, detail),
                        procedure);
}

// A missing trailing argument and a null one both read as an empty string, so an optional position
// can be asked for without checking the size first.
QString text(const QVariantList& args, int i) {
    if (i >= args.size() || args.at(i).isNull()) return QString();
    return args.at(i).toString();
}

QString isoNow() { return base::Clock::serverNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// A value that does not parse as hours and minutes, an empty one included, gives the fallback
// instead of an error: "8:30" is taken, "8:30:00" is not.
QTime settingTime(sqlite3* db, const char* key, const QTime& fallback) {
    const QString v = sqlite::scalar(db, "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = ?", {QString::fromLatin1(key)})
                          .toString()
                          .trimmed();
    const QTime t = QTime::fromString(v, QStringLiteral("H:mm"));
    return t.isValid() ? t : fallback;
}

} // namespace

// Date and date-time values pass straight through, a plain date at midnight. Text is tried day
// first and then as ISO, so "03/04/2024" is 3 April. Anything else gives an invalid QDateTime,
// never an exception; each caller decides whether that is an error or a default.
QDateTime ProcedureDate(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    // The time is optional as a group, and the seconds within it. A group that did not take part
    // is captured as empty text, which toInt turns into 0, so a date alone comes out at midnight.
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    // Fractions of a second are accepted but not captured: "2024-03-05T10:20:30.123" gives
    // 10:20:30.
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
    if (auto mm = dayFirst.match(s); mm.hasMatch()) {
        d = mm.captured(1).toInt();
        m = mm.captured(2).toInt();
        y = mm.captured(3).toInt();
        // Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950.
        if (mm.captured(3).size() == 2) y += y < 50 ? 2000 : 1900;
        hh = mm.captured(4).toInt();
        mi = mm.captured(5).toInt();
        ss = mm.captured(6).toInt();
    } else if (auto mi2 = iso.match(s); mi2.hasMatch()) {
        y = mi2.captured(1).toInt();
        m = mi2.captured(2).toInt();
        d = mi2.captured(3).toInt();
        hh = mi2.captured(4).toInt();
        mi = mi2.captured(5).toInt();
        ss = mi2.captured(6).toInt();
    } else {
        return QDateTime();
    }
    const QDate date(y, m, d);
    const QTime time(hh, mi, ss);
    // The patterns only count digits. "31/02/2024" or an hour of 25 matches them and is turned
    // away here.
    if (!date.isValid() || !time.isValid()) return QDateTime();
    return QDateTime(date, time);
}

// Fills one day of an agenda with empty slots and returns how many it added. Only the day of the
// date argument counts. Times that already have a slot are skipped, so repeating the call with the
// same settings adds nothing.
int CrearAgenda(sqlite3* db, const QVariantList& args) {
    const QString proc = QStringLiteral("QZ_CREARAGENDA");
    if (args.isEmpty()) badArguments(proc, QStringLiteral("falta la fecha"));
    const QDateTime when = ProcedureDate(args.at(0));
    if (!when.isValid()) badArguments(proc, QStringLiteral("la fecha \"%1\" no es válida").arg(args.at(0).toString()));
    int minutes = 30;
    // A null or blank interval keeps the 30 minutes, while text that is not a whole number is an
    // error. Zero and negative values also become 30, because the loop below needs a step that
    // moves forward: with 0 it would stop after the first slot.
    if (args.size() > 1 && !args.at(1).isNull() && !args.at(1).toString().trimmed().isEmpty()) {
        bool ok = false;
        minutes = args.at(1).toString().trimmed().toInt(&ok);
        if (!ok) badArguments(proc, QStringLiteral("los minutos \"%1\" no son un número").arg(args.at(1).toString()));
        if (minutes <= 0) minutes = 30;
    }
    QString agenda = text(args, 2).trimmed();
    if (agenda.isEmpty()) agenda = QStringLiteral("QUORVEL");

    const QTime from = settingTime(db, "HORARIOATENCIONDESDE", QTime(8, 0));
    QTime to = settingTime(db, "HORARIOATENCIONHASTA", QTime(20, 0));
    // Only the closing time is replaced when the hours are equal or reversed. If the opening time
    // is itself 20:00 or later at this point, the loop has no turn and the result is 0.
    if (to <= from) to = QTime(20, 0);

    const QDate day = when.date();
    const QString dayStart = day.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    const QString dayEnd = day.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    // The slots already there are read inside the write's own immediate transaction: read before it,
    // another workstation opening the same day between the read and the lock would have its slots
    // stored a second time. A day such a race already doubled keeps its rows as they are (their
    // texts are kept); only the missing times are added.
    int created = 0;
    sqlite::inTransaction(db, [&] {
        // Rows with NOTASDELDIA filled are not slots, so a day note stored at 08:00 does not keep
        // the 08:00 slot from being created. Cutting the stored text to 19 characters drops any
        // fraction of a second, so that it can equal the stamp built below.
        QSet<QString> existing;
        for (const QVariant& v :
             sqlite::column(db,
                            "SELECT FECHA FROM MV_AGENDA WHERE NOMBREAGENDA = ? AND FECHA >= ? AND FECHA <= ? "
                            "AND NOTASDELDIA IS NULL",
                            {agenda, dayStart, dayEnd}))
            existing.insert(v.toString().left(19));
        sqlite::Statement ins(db, "INSERT INTO MV_AGENDA (FECHA, MENSAJE, NOMBREAGENDA) VALUES (?, '', ?)");
        // The closing time is exclusive: 08:00 to 20:00 every 30 minutes gives 24 slots, the last
        // at 19:30.
        for (QTime t = from; t.isValid() && t < to;) {
            const QString stamp = QDateTime(day, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!existing.contains(stamp)) {
                ins.run({stamp, agenda});
                ++created;
            }
            // QTime wraps around at midnight: 23:30 plus 30 minutes is 00:00, which is still below
            // the closing time. Without the check that follows, the loop would start the same day
            // again.
            const QTime next = t.addSecs(minutes * 60);
            if (next <= t) break; // passed midnight
            t = next;
        }
    });
    return created;
}

// Stores one memo stamped with the current time. Sender and addressee are trimmed and cut to 50
// characters and the subject is cut to 255, while the body goes in whole. Arguments beyond the
// fourth are ignored.
int EnviarMemoAdmin(sqlite3* db, const QVariantList& args) {
    if (args.size() < 4)
        badArguments(QStringLiteral("QZ_ENVIAR_MEMO_ADMIN"),
                     QStringLiteral("se esperan remitente, destinatario, asunto y texto"));
    sqlite::exec(db, "INSERT INTO MV_AGENDAMEMO (fecha, De, Para, Asunto, Mensaje) VALUES (?, ?, ?, ?, ?)",
                 {isoNow(), text(args, 0).trimmed().left(50), text(args, 1).trimmed().left(50), text(args, 2).left(255),
                  text(args, 3)});
    return 1;
}

// Records an event in the history and keeps the pending notifications in step. Kinds A and V
// follow the same path and add a notification when there is an addressee; B removes one. The
// result counts the rows touched: 2 for an A with an addressee, 1 without, and for a B 1 plus the
// notification deleted, if there was one.
int InsertaNovedad(sqlite3* db, const QVariantList& args) {
    const QString proc = QStringLiteral("sp_InsertaNovedad");
    if (args.size() < 12) badArguments(proc, QStringLiteral("se esperan 12 parámetros y llegaron %1").arg(args.size()));
    const QString kind = text(args, 0).trimmed().toUpper();
    if (kind != QLatin1String("A") && kind != QLatin1String("V") && kind != QLatin1String("B"))
        badArguments(proc, QStringLiteral("tipo de novedad \"%1\" desconocido").arg(kind));
    bool ok = true;
    const QString complementText = text(args, 7).trimmed();
    // A blank complement counts as 0, the same value the delete below gives to a stored NULL, so
    // the two match each other.
    const qint64 complement = complementText.isEmpty() ? 0 : complementText.toLongLong(&ok);
    if (!ok) badArguments(proc, QStringLiteral("el complemento \"%1\" no es un número").arg(complementText));
    // Ids are kept in the fixed four-character form; the addressee may come trimmed.
    auto id4 = [](const QString& s) {
        const QString t = s.trimmed();
        // A blank id stays empty instead of becoming four spaces; the addressee test further down
        // relies on that. "12" becomes two spaces and 12, and an id longer than four characters is
        // left as it is.
        return t.isEmpty() ? QString() : t.rightJustified(4, QLatin1Char(' '));
    };
    const QString idTec = id4(text(args, 1)), tec = text(args, 2).trimmed();
    const QString idTec2 = id4(text(args, 3)), tec2 = text(args, 4).trimmed();
    const QString tc = text(args, 5).trimmed(), voucher = text(args, 6).trimmed();
    const QString state = text(args, 8).trimmed(), account = text(args, 9).trimmed();
    const QString dbName = text(args, 10).trimmed(), addressee = id4(text(args, 11));

    int written = 0;
    // The history row and the change to the notifications go in one transaction, so a failure in
    // the second does not leave the first behind alone.
    sqlite::inTransaction(db, [&] {
        sqlite::exec(db,
                     "INSERT INTO MA_NOVEDADES_AGENDA (FECHAHORA, Tipo, DBNAME, TecnicoDestino, idTECNICO, Tecnico, "
                     "idTECNICO1, Tecnico1, TC, NroComprobante, IdComplemento, Estado, Cliente) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {isoNow(), kind, dbName, addressee, idTec, tec, idTec2, tec2, tc, voucher, complement, state, account});
        written = 1;
        if (kind == QLatin1String("B")) {
            // Only the notification that was shown goes: the earliest pending one with every value
            // the call names (the poll shows the earliest first). Another notification of the same
            // order for the same technician, recorded meanwhile by another workstation, stays
            // pending for the next poll.
            sqlite::exec(db,
                         "DELETE FROM MA_NOTIFICACIONES_AGENDA WHERE ID = (SELECT ID FROM MA_NOTIFICACIONES_AGENDA "
                         "WHERE DBNAME = ? AND trim(TecnicoDestino) = trim(?) AND NroComprobante = ? AND "
                         "ifnull(IdComplemento, 0) = ? AND trim(ifnull(idTECNICO, '')) = trim(?) AND "
                         "trim(ifnull(Tecnico, '')) = ? AND trim(ifnull(idTECNICO1, '')) = trim(?) AND "
                         "trim(ifnull(Tecnico1, '')) = ? AND trim(ifnull(Estado, '')) = ? AND "
                         "trim(ifnull(Cliente, '')) = ? ORDER BY ID LIMIT 1)",
                         {dbName, addressee, voucher, complement, idTec, tec, idTec2, tec2, state, account});
            // sqlite3_changes reports the latest write on this connection, so no other write may
            // come between the delete and this line. When nothing matched it adds 0 and the
            // history row still stays.
            written += sqlite3_changes(db);
        } else if (!addressee.isEmpty()) {
            sqlite::exec(db,
                         "INSERT INTO MA_NOTIFICACIONES_AGENDA (FECHAHORA, DBNAME, TecnicoDestino, idTECNICO, Tecnico, "
                         "idTECNICO1, Tecnico1, TC, NroComprobante, IdComplemento, Estado, Cliente) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {isoNow(), dbName, addressee, idTec, tec, idTec2, tec2, tc, voucher, complement, state, account});
            ++written;
        }
    });
    return written;
}

namespace {

// A text argument that a caller wrapped in its own single quotes ("'01/01/1980'") loses them.
QString unquoted(const QVariant& v) {
    // Spaces are trimmed before looking for the quotes, not after. Just one pair is removed, and
    // the length test keeps a lone quote from being taken as both ends.
    QString s = v.isNull() ? QString() : v.toString().trimmed();
    if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\''))) s = s.mid(1, s.size() - 2);
    return s;
}

// Turns a report argument into a range limit. An empty or unreadable date leaves that side open
// through the fallback instead of failing. An upper limit at midnight is stretched to the end of
// its day, so "31/03/2024" becomes "2024-03-31 23:59:59" and that day's vouchers are included; any
// other time is kept.
QString isoBound(const QVariant& v, const QString& fallback, bool endOfDay) {
    const QDateTime d = ProcedureDate(unquoted(v));
    if (!d.isValid()) return fallback;
    if (endOfDay && d.time() == QTime(0, 0)) return d.date().toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

sqlite3* handleOf(ado::ProcedureContext& ctx, const QString& procedure) {
    if (sqlite3* db = ctx.nativeHandle()) return db;
    throw base::VbError(base::err::Unspecified,
                        QStringLiteral("El procedimiento %1 sólo existe en la base embebida.").arg(procedure), procedure);
}

ado::StatementResult affected(int rows) {
    ado::StatementResult r;
    r.recordsAffected = rows;
    return r;
}

// The open items of customers' and suppliers' current accounts. Amounts carry their effect on the
// account's balance (debit positive): a credit's amount and open part come negative, so the open
// parts of an account add up to its balance.
ado::StatementResult analiticoCtaCte(ado::ProcedureContext& ctx, const QVariantList& args) {
    const QString accountFrom = unquoted(args.value(0));
    QString accountTo = unquoted(args.value(1));
    // An empty lower limit sorts before every text, and this value stands in for a missing upper
    // one, so leaving both blank asks for the whole range. The seller limits work the same way,
    // but keep their spaces, which take part in the comparison.
    if (accountTo.isEmpty()) accountTo = QStringLiteral("ZZZZZZZZZZZZZZZ");
    const QString from = isoBound(args.value(2), QStringLiteral("1900-01-01 00:00:00"), false);
    const QString to = isoBound(args.value(3), QStringLiteral("9999-12-31 23:59:59"), true);
    const QString sellerFrom = args.value(4).isNull() ? QString() : args.value(4).toString();
    QString sellerTo = args.value(5).isNull() ? QString() : args.value(5).toString();
    if (sellerTo.trimmed().isEmpty()) sellerTo = QStringLiteral("ZZZZ");
    // The branches of the UNION share this column list, so their columns cannot drift apart. The
    // markers are the side (%1), seller (%2), due date (%3), amount (%4) and open part (%5).
    const QString cols =
        QStringLiteral("V.CUENTA AS Cuenta, V.FECHA AS fecha, V.TC AS TC, V.SUCURSAL AS Sucursal, V.NUMERO AS Numero, "
                       "V.LETRA AS Letra, '%1' AS [debe-haber], %4 AS Importe, %5 AS Saldo, %2 AS IdVendedor, "
                       "%3 AS vencimiento, T.DESCRIPCION AS Detalle, V.UNEGOCIO AS UNegocio ");
    // One account (each mailed statement asks for one) is sought as that account: with a range the
    // engine reads the vouchers type by type of the books, every voucher of the company of each type.
    const bool unaCuenta = accountFrom == accountTo;
    // An open part of half a cent or less counts as settled, which keeps rounding remainders out.
    // The test is on the stored, positive figure; the sign is turned only in the selected columns.
    const QString where = unaCuenta
                              ? QStringLiteral("WHERE V.CUENTA = ? AND V.FECHA >= ? AND V.FECHA <= ? AND V.SALDO > 0.005 ")
                              : QStringLiteral("WHERE V.CUENTA >= ? AND V.CUENTA <= ? AND V.FECHA >= ? AND V.FECHA <= ? "
                                               "AND V.SALDO > 0.005 ");
    // A voucher without a seller compares as an empty string, so it appears only when the lower
    // seller limit is empty.
    const QString sellerCond = QStringLiteral("AND COALESCE(V.IDVENDEDOR, '') >= ? AND COALESCE(V.IDVENDEDOR, '') <= ? ");
    // The TALONARIO condition belongs to the join and not to the WHERE, so a voucher whose type
    // has no such row is still listed, with an empty Detalle.
    const QString join = QStringLiteral("LEFT JOIN V_TA_CPTE T ON T.CODIGO = V.TC AND T.TALONARIO = 1 ");
    // The branches are customers' debits, customers' pending credits and suppliers' vouchers.
    // Credits have no due date and show their open part as the amount too. Suppliers have no
    // seller, so the seller limits do not apply to them. A customer with 400 open on an invoice
    // and a pending credit of 150 gets rows of 400 and -150, which add up to 250. The order is by
    // account, date, type and number.
    const QString sql =
        QStringLiteral("SELECT ") +
        cols.arg(QStringLiteral("D"), QStringLiteral("V.IDVENDEDOR"), QStringLiteral("V.Vencimiento"),
                 QStringLiteral("V.IMPORTE"), QStringLiteral("V.SALDO")) +
        QStringLiteral("FROM VE_CPTES_SALDOS_UNEG V ") + join + where + sellerCond + QStringLiteral("UNION ALL SELECT ") +
        cols.arg(QStringLiteral("H"), QStringLiteral("V.IDVENDEDOR"), QStringLiteral("NULL"), QStringLiteral("-V.SALDO"),
                 QStringLiteral("-V.SALDO")) +
        QStringLiteral("FROM VE_CPTES_CREDITOS_PENDIENTES V ") + join + where + sellerCond +
        QStringLiteral("UNION ALL SELECT ") +
        cols.arg(QStringLiteral("H"), QStringLiteral("NULL"), QStringLiteral("V.Vencimiento"), QStringLiteral("-V.IMPORTE"),
                 QStringLiteral("-V.SALDO")) +
        QStringLiteral("FROM CO_CPTES_SALDOS_UNEG V ") + join + where + QStringLiteral("ORDER BY 1, 2, 3, 5");
    const QVariantList range =
        unaCuenta ? QVariantList{accountFrom, from, to} : QVariantList{accountFrom, accountTo, from, to};
    // The values follow the placeholders branch by branch, the last one without sellers: 5 + 5 + 3
    // for a single account, 6 + 6 + 4 for a range. Changing a condition in one branch means
    // changing its part of this list.
    return ctx.execute(sql, range + QVariantList{sellerFrom, sellerTo} + range + QVariantList{sellerFrom, sellerTo} + range);
}

// Delivery notes not yet invoiced of the workstation's accounts (AUX_TMP), as statement rows.
ado::StatementResult insertaRemitos(ado::ProcedureContext& ctx, const QVariantList& args) {
    const QString from = isoBound(args.value(0), QStringLiteral("1900-01-01 00:00:00"), false);
    const QString to = isoBound(args.value(1), QStringLiteral("9999-12-31 23:59:59"), true);
    // The key serves twice: it picks the accounts listed in AUX_TMP and marks the rows written to
    // AUX_MAYORES. Rows already there under the same key are not cleared here.
    const QString key = unquoted(args.value(2));
    const bool purchases = args.value(3).toInt() == 1;
    const QString view = purchases ? QStringLiteral("C_RemitosPendientes") : QStringLiteral("V_REMITOSPENDIENTES2");
    sqlite3* db = handleOf(ctx, QStringLiteral("QZInsertaRemitosSF"));
    // The voucher id is split by position, 4 characters of branch, 8 of number and 1 of letter:
    // "000100000042A" gives 0001, 00000042 and A. Sales go to the debit column with a positive
    // partial balance, purchases to the credit column with a negative one. Only fixed fragments
    // are put into the text; the caller's values are bound.
    sqlite::exec(
        db,
        QStringLiteral("INSERT INTO AUX_MAYORES (USUARIO, Cuenta, Fecha, TC, Sucursal, Numero, Letra, [IMPORTE-DEBE], "
                       "[IMPORTE-HABER], SALDO_PARCIAL, Detalle, idcomprobante) "
                       "SELECT ?, R.Cuenta, R.Fecha, R.TC, substr(R.IdComprobante, 1, 4), substr(R.IdComprobante, 5, 8), "
                       "substr(R.IdComprobante, 13, 1), %1, %2, %3, 'REMITO PENDIENTE DE FACTURAR', R.IdComprobante "
                       "FROM %4 R WHERE R.Fecha >= ? AND R.Fecha <= ? "
                       "AND R.Cuenta IN (SELECT Cuenta FROM AUX_TMP WHERE USUARIO = ?)")
            .arg(purchases ? QStringLiteral("0") : QStringLiteral("R.Importe"),
                 purchases ? QStringLiteral("R.Importe") : QStringLiteral("0"),
                 purchases ? QStringLiteral("-R.Importe") : QStringLiteral("R.Importe"), view)
            .toUtf8(),
        {key, from, to, key});
    return affected(sqlite3_changes(db));
}

} // namespace

// The work sits in the initializer of a local static, so it runs once however often this is
// called, and the language guarantees that also between threads.
void RegisterProcedures() {
    static const bool done = [] {
        ado::registerProcedure(QStringLiteral("QZ_CREARAGENDA"), [](ado::ProcedureContext& ctx, const QVariantList& args) {
            QVariantList a = {ctx.argument(args, QStringLiteral("fecha"), 0),
                              ctx.argument(args, QStringLiteral("minutos"), 1),
                              ctx.argument(args, QStringLiteral("agenda"), 2)};
            return affected(CrearAgenda(handleOf(ctx, QStringLiteral("QZ_CREARAGENDA")), a));
        });
        ado::registerProcedure(
            QStringLiteral("QZ_ENVIAR_MEMO_ADMIN"), [](ado::ProcedureContext& ctx, const QVariantList& args) {
                // The list is handed on as it arrives, so the caller's order must be sender,
                // addressee, subject and body.
                return affected(EnviarMemoAdmin(handleOf(ctx, QStringLiteral("QZ_ENVIAR_MEMO_ADMIN")), args));
            });
        ado::registerProcedure(QStringLiteral("sp_InsertaNovedad"),
                               [](ado::ProcedureContext& ctx, const QVariantList& args) {
                                   return affected(InsertaNovedad(handleOf(ctx, QStringLiteral("sp_InsertaNovedad")), args));
                               });
        ado::registerProcedure(QStringLiteral("QZ_RP_ANALITICOCTACTE"), analiticoCtaCte);
        ado::registerProcedure(QStringLiteral("QZInsertaRemitosSF"), insertaRemitos);
        // The article and collection detail of a statement add optional rows whose layout belongs
        // to the suite's reports; here the statement goes out without them.
        ado::registerProcedure(QStringLiteral("QZInsertaDetalleArticulos"),
                               [](ado::ProcedureContext&, const QVariantList&) { return affected(0); });
        ado::registerProcedure(QStringLiteral("QZInsertaDetalleCobranzas"),
                               [](ado::ProcedureContext&, const QVariantList&) { return affected(0); });
        // FN_SOLO_FECHA(date-time): the date part, at midnight.
        ado::registerFunction(
            QStringLiteral("FN_SOLO_FECHA"), 1,
            [](const QVariantList& args) -> QVariant {
                const QVariant& v = args.value(0);
                // Null in gives null out, as SQL functions usually do. An empty string is not
                // null: it reaches the conversion and raises the error.
                if (!v.isValid() || v.isNull()) return QVariant();
                const QDateTime d = ProcedureDate(v);
                if (!d.isValid())
                    throw base::VbError(
                        241, QStringLiteral("Conversion failed when converting date and/or time from character string."));
                return QDateTime(d.date(), QTime(0, 0));
            },
            true);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace schema
