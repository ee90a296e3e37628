#include "schema/Procedures.h"
#include "schema/SqliteUtil.h"

#include "base/Clock.h"
#include "base/VbError.h"

#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <sqlite3.h>

#if __has_include("platform/ado/Procedures.h")
#include "platform/ado/Procedures.h"
#define SCHEMA_HAVE_PROCEDURE_REGISTRY 1
#else
#define SCHEMA_HAVE_PROCEDURE_REGISTRY 0
#endif

namespace schema {

namespace {

[[noreturn]] void badArguments(const QString& procedure, const QString& detail)
{
    // 201: the server's "procedure expects parameter" family; callers read the description.
    throw base::VbError(base::err::ProviderError,
                        QStringLiteral("Parámetros incorrectos para el procedimiento %1: %2").arg(procedure, detail),
                        procedure);
}

QString text(const QVariantList& args, int i)
{
    if (i >= args.size() || args.at(i).isNull())
        return QString();
    return args.at(i).toString();
}

QString isoNow() { return base::Clock::serverNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QTime settingTime(sqlite3* db, const char* key, const QTime& fallback)
{
    const QString v = sqlite::scalar(db, "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = ?", {QString::fromLatin1(key)})
                          .toString()
                          .trimmed();
    const QTime t = QTime::fromString(v, QStringLiteral("H:mm"));
    return t.isValid() ? t : fallback;
}

} // namespace

QDateTime ProcedureDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
    if (auto mm = dayFirst.match(s); mm.hasMatch()) {
        d = mm.captured(1).toInt();
        m = mm.captured(2).toInt();
        y = mm.captured(3).toInt();
        if (mm.captured(3).size() == 2)
            y += y < 50 ? 2000 : 1900;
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
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

int CrearAgenda(sqlite3* db, const QVariantList& args)
{
    const QString proc = QStringLiteral("QZ_CREARAGENDA");
    if (args.isEmpty())
        badArguments(proc, QStringLiteral("falta la fecha"));
    const QDateTime when = ProcedureDate(args.at(0));
    if (!when.isValid())
        badArguments(proc, QStringLiteral("la fecha \"%1\" no es válida").arg(args.at(0).toString()));
    int minutes = 30;
    if (args.size() > 1 && !args.at(1).isNull() && !args.at(1).toString().trimmed().isEmpty()) {
        bool ok = false;
        minutes = args.at(1).toString().trimmed().toInt(&ok);
        if (!ok)
            badArguments(proc, QStringLiteral("los minutos \"%1\" no son un número").arg(args.at(1).toString()));
        if (minutes <= 0)
            minutes = 30;
    }
    QString agenda = text(args, 2).trimmed();
    if (agenda.isEmpty())
        agenda = QStringLiteral("QUORVEL");

    const QTime from = settingTime(db, "HORARIOATENCIONDESDE", QTime(8, 0));
    QTime to = settingTime(db, "HORARIOATENCIONHASTA", QTime(20, 0));
    if (to <= from)
        to = QTime(20, 0);

    const QDate day = when.date();
    const QString dayStart = day.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    const QString dayEnd = day.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    // Slots already there (their texts are kept).
    QSet<QString> existing;
    for (const QVariant& v : sqlite::column(db,
                                            "SELECT FECHA FROM MV_AGENDA WHERE NOMBREAGENDA = ? AND FECHA >= ? AND FECHA <= ? "
                                            "AND NOTASDELDIA IS NULL",
                                            {agenda, dayStart, dayEnd}))
        existing.insert(v.toString().left(19));

    const bool ownTransaction = sqlite3_get_autocommit(db) != 0;
    if (ownTransaction)
        sqlite::exec(db, "BEGIN IMMEDIATE");
    int created = 0;
    try {
        sqlite::Statement ins(db, "INSERT INTO MV_AGENDA (FECHA, MENSAJE, NOMBREAGENDA) VALUES (?, '', ?)");
        for (QTime t = from; t.isValid() && t < to;) {
            const QString stamp = QDateTime(day, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!existing.contains(stamp)) {
                ins.run({stamp, agenda});
                ++created;
            }
            const QTime next = t.addSecs(minutes * 60);
            if (next <= t)
                break; // passed midnight
            t = next;
        }
        if (ownTransaction)
            sqlite::exec(db, "COMMIT");
    } catch (...) {
        if (ownTransaction)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return created;
}

int EnviarMemoAdmin(sqlite3* db, const QVariantList& args)
{
    if (args.size() < 4)
        badArguments(QStringLiteral("QZ_ENVIAR_MEMO_ADMIN"), QStringLiteral("se esperan remitente, destinatario, asunto y texto"));
    sqlite::exec(db, "INSERT INTO MV_AGENDAMEMO (fecha, De, Para, Asunto, Mensaje) VALUES (?, ?, ?, ?, ?)",
                 {isoNow(), text(args, 0).trimmed().left(50), text(args, 1).trimmed().left(50),
                  text(args, 2).left(255), text(args, 3)});
    return 1;
}

int InsertaNovedad(sqlite3* db, const QVariantList& args)
{
    const QString proc = QStringLiteral("sp_InsertaNovedad");
    if (args.size() < 12)
        badArguments(proc, QStringLiteral("se esperan 12 parámetros y llegaron %1").arg(args.size()));
    const QString kind = text(args, 0).trimmed().toUpper();
    if (kind != QLatin1String("A") && kind != QLatin1String("V") && kind != QLatin1String("B"))
        badArguments(proc, QStringLiteral("tipo de novedad \"%1\" desconocido").arg(kind));
    bool ok = true;
    const QString complementText = text(args, 7).trimmed();
    const qint64 complement = complementText.isEmpty() ? 0 : complementText.toLongLong(&ok);
    if (!ok)
        badArguments(proc, QStringLiteral("el complemento \"%1\" no es un número").arg(complementText));
    // Ids are kept in the fixed four-character form; the addressee may come trimmed.
    auto id4 = [](const QString& s) {
        const QString t = s.trimmed();
        return t.isEmpty() ? QString() : t.rightJustified(4, QLatin1Char(' '));
    };
    const QString idTec = id4(text(args, 1)), tec = text(args, 2).trimmed();
    const QString idTec2 = id4(text(args, 3)), tec2 = text(args, 4).trimmed();
    const QString tc = text(args, 5).trimmed(), voucher = text(args, 6).trimmed();
    const QString state = text(args, 8).trimmed(), account = text(args, 9).trimmed();
    const QString dbName = text(args, 10).trimmed(), addressee = id4(text(args, 11));

    const bool ownTransaction = sqlite3_get_autocommit(db) != 0;
    if (ownTransaction)
        sqlite::exec(db, "BEGIN IMMEDIATE");
    int written = 0;
    try {
        sqlite::exec(db,
                     "INSERT INTO MA_NOVEDADES_AGENDA (FECHAHORA, Tipo, DBNAME, TecnicoDestino, idTECNICO, Tecnico, "
                     "idTECNICO1, Tecnico1, TC, NroComprobante, IdComplemento, Estado, Cliente) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {isoNow(), kind, dbName, addressee, idTec, tec, idTec2, tec2, tc, voucher, complement, state,
                      account});
        written = 1;
        if (kind == QLatin1String("B")) {
            sqlite::exec(db,
                         "DELETE FROM MA_NOTIFICACIONES_AGENDA WHERE DBNAME = ? AND trim(TecnicoDestino) = trim(?) "
                         "AND NroComprobante = ? AND IdComplemento = ?",
                         {dbName, addressee, voucher, complement});
            written += sqlite3_changes(db);
        } else if (!addressee.isEmpty()) {
            sqlite::exec(db,
                         "INSERT INTO MA_NOTIFICACIONES_AGENDA (FECHAHORA, DBNAME, TecnicoDestino, idTECNICO, Tecnico, "
                         "idTECNICO1, Tecnico1, TC, NroComprobante, IdComplemento, Estado, Cliente) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {isoNow(), dbName, addressee, idTec, tec, idTec2, tec2, tc, voucher, complement, state,
                          account});
            ++written;
        }
        if (ownTransaction)
            sqlite::exec(db, "COMMIT");
    } catch (...) {
        if (ownTransaction)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return written;
}

void RegisterProcedures()
{
#if SCHEMA_HAVE_PROCEDURE_REGISTRY
    static const bool done = [] {
        // Registered in ProceduresAdapter.cpp once the registry's interface is known.
        return true;
    }();
    Q_UNUSED(done);
#endif
}

} // namespace schema
