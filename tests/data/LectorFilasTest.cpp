// Reading a result by column name and running a select over many keys in chunks of bound values:
// every key reaches the server exactly once whatever the chunk it falls in, and a chunk whose
// result could not be opened is passed over instead of read.
#include "BaseFixture.h"
#include "data/LectorFilas.h"
#include <QSet>
#include <gtest/gtest.h>

using datatest::BaseFixture;

namespace {

class LectorFilas : public BaseFixture {};

} // namespace

TEST(Marcas, UnaMarcaPorValor) {
    EXPECT_EQ(data::Marcas(0), QString());
    EXPECT_EQ(data::Marcas(1), QStringLiteral("?"));
    EXPECT_EQ(data::Marcas(3), QStringLiteral("?,?,?"));
}

TEST_F(LectorFilas, CadaClaveLlegaUnaVezAunqueCaigaEnOtroTramo) {
    abre();
    for (int i = 0; i < 3; ++i)
        ejecuta(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('LF%1', 'S%1')").arg(i));
    // 801 keys: chunks of 400, 400 and 1; the stored names sit at the head, the middle and the
    // last chunk's only place.
    QStringList claves;
    for (int i = 0; i < 801; ++i) claves << QStringLiteral("NO%1").arg(i);
    claves[0] = QStringLiteral("LF0");
    claves[400] = QStringLiteral("LF1");
    claves[800] = QStringLiteral("LF2");

    QList<qsizetype> tamanos;
    const auto abre = [&](const QString& sql, const QVariantList& valores) {
        tamanos << valores.size();
        EXPECT_EQ(sql.count(QLatin1Char('?')), valores.size());
        return db().AbreRecordset(sql, valores, ado::adOpenStatic);
    };
    QSet<QString> leidos;
    data::PorTramos<data::LectorFilas>(QStringLiteral("SELECT NOMBRE, SISTEMA FROM TA_USUARIOS WHERE NOMBRE IN ("),
                                       QStringLiteral(")"), claves, abre, [&](const data::LectorFilas& l) {
                                           const int cn = l.col("nombre"), cs = l.col("SISTEMA");
                                           EXPECT_EQ(l.col("NO_EXISTE"), -1);
                                           for (long f = 0; f < l.filas(); ++f) {
                                               EXPECT_TRUE(l.v(f, l.col("NO_EXISTE")).isNull());
                                               leidos << l.v(f, cn).toString() + QLatin1Char('=') + l.v(f, cs).toString();
                                           }
                                       });
    EXPECT_EQ(tamanos, (QList<qsizetype>{400, 400, 1}));
    EXPECT_EQ(leidos, (QSet<QString>{QStringLiteral("LF0=S0"), QStringLiteral("LF1=S1"), QStringLiteral("LF2=S2")}));
}

TEST(PorTramos, UnTramoSinResultadoNoSeLee) {
    int leidos = 0;
    data::PorTramos<data::LectorFilas>(
        QStringLiteral("SELECT 1 WHERE 1 IN ("), QStringLiteral(")"), QStringList{QStringLiteral("A")},
        [](const QString&, const QVariantList&) { return std::shared_ptr<ado::Recordset>(); },
        [&](const data::LectorFilas&) { ++leidos; });
    EXPECT_EQ(leidos, 0);
}

// The typed reads a long list makes straight from the rows answer what the same cell's value
// answers: the day of a date (with or without its time, or written as text), a number of any
// kind, and Null; a column the result lacks reads as Null.
TEST_F(LectorFilas, LasLecturasDirectasDicenLoQueDiceElValor) {
    abre();
    ejecuta(QStringLiteral("CREATE TABLE T_LECTURAS (ID INT, F DATETIME, N FLOAT, T VARCHAR(30))"));
    const char* const filas[] = {
        "1, '2026-03-10 00:00:00', 12.5, 'texto'",
        "2, '2026-03-10 23:59:59', 7, '48'",
        "3, NULL, NULL, NULL",
        "4, '1999-12-31 10:00:00', -3.25, ''",
        "5, '2026-02-29 00:00:00', 1e9, '2026-04-01'",
    };
    for (const char* f : filas) ejecuta(QStringLiteral("INSERT INTO T_LECTURAS VALUES (%1)").arg(QLatin1String(f)));
    auto rs = db().AbreRecordset(QStringLiteral("SELECT ID, F, N, T, 1 = 1 AS B FROM T_LECTURAS ORDER BY ID"));
    ASSERT_TRUE(rs);
    const data::LectorFilas l(rs);
    ASSERT_EQ(l.filas(), 5);
    for (long f = 0; f < l.filas(); ++f)
        for (int c : {l.col("F"), l.col("N"), l.col("T"), l.col("B"), l.col("ID"), l.col("NO_EXISTE")}) {
            const QVariant v = l.v(f, c);
            SCOPED_TRACE(QStringLiteral("fila %1 columna %2: %3").arg(f).arg(c).arg(v.toString()).toStdString());
            EXPECT_EQ(l.fecha(f, c), data::DiaDe(v));
            EXPECT_EQ(l.numero(f, c), v.toDouble());
            EXPECT_EQ(l.nulo(f, c), base::IsNullOrEmpty(v));
        }
    EXPECT_EQ(l.fecha(1, l.col("F")), QDate(2026, 3, 10));
    EXPECT_FALSE(l.fecha(2, l.col("F")).isValid());
    EXPECT_EQ(l.numero(3, l.col("N")), -3.25);
}
