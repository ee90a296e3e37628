// Numbering of vouchers: the choice of book, the proposal checked against stored vouchers, the book
// check, the storing of the number used and the claim inside the saving transaction.
#include "NumerosEnUso.h"
#include "VouchersFixture.h"

#include "base/Clock.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "support/SentenciasMotor.h"
#include "vouchers/ModNumeracion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vouchers;
using namespace voucherstest;

namespace {

class Numeracion : public VouchersFixture {
protected:
    struct Propuesta {
        QString suc, num, letra, hasta;
        bool modifica = false;
    };
    Propuesta elige(const QString& tc, const QString& suc = QString(), const QString& letra = QString(),
                    const QString& fecha = QString(), const QString& unegocio = QString()) {
        Propuesta p{suc, QString(), letra, QString()};
        Obtener_Nro_Comprobante_Contable(tc, p.suc, p.num, p.letra, p.modifica, fecha, unegocio, p.hasta);
        return p;
    }
    // The statements the company's engine ran during `f` whose text holds `marca` (each of them).
    static QStringList sentenciasDurante(const QStringList& marcas, const std::function<void()>& f) {
        auto* motor = dynamic_cast<ado::sqlite::SqliteBackend*>(data::gBaseDatos().gCnn->backend());
        if (!motor) return {QStringLiteral("(not the embedded engine)")};
        struct Traza {
            QStringList marcas, leidas;
        } traza{marcas, {}};
        sqlite3_trace_v2(
            motor->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* p, void*) {
                char* t = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
                const QString sql = QString::fromUtf8(t ? t : "");
                sqlite3_free(t);
                auto* tr = static_cast<Traza*>(ctx);
                if (std::all_of(tr->marcas.begin(), tr->marcas.end(), [&](const QString& m) { return sql.contains(m); }))
                    tr->leidas.append(sql);
                return 0;
            },
            &traza);
        f();
        sqlite3_trace_v2(motor->handle(), 0, nullptr, nullptr);
        return traza.leidas;
    }
    Propuesta propone(QString tc, bool controla = true, const QString& unegocio = QString()) {
        Propuesta p;
        Obtener_Nro_Comprobante(tc, p.suc, p.num, p.letra, p.modifica, controla, unegocio);
        return p;
    }
};

} // namespace

TEST_F(Numeracion, BookChoiceCases) {
    // No book: branch 1, number 1, letter X, silently; the last book chosen stays.
    gTalonario() = 7;
    sqlite("DELETE FROM V_TA_CPTE WHERE CODIGO = 'GF'");
    Propuesta p = elige("GF");
    EXPECT_EQ(p.suc, "1");
    EXPECT_EQ(p.num, "1");
    EXPECT_EQ(p.letra, "X");
    EXPECT_EQ(gTalonario(), 7);

    // First book used up, second with numbers left: the second, no message.
    libro({.codigo = "PR", .talonario = 1, .hasta = 100, .ultimo = 101});
    agregaLibro({.codigo = "PR", .talonario = 2, .desde = 101, .hasta = 200, .ultimo = 150, .modifica = 1});
    p = elige("PR");
    EXPECT_EQ(p.num, "00000150");
    EXPECT_EQ(p.hasta, "00000200");
    EXPECT_EQ(gTalonario(), 2);
    EXPECT_TRUE(p.modifica);

    // The last number of a range is handed out: next equal to last (500) is still free.
    libro({.codigo = "PR", .desde = 1, .hasta = 500, .ultimo = 500});
    p = elige("PR");
    EXPECT_EQ(p.num, "00000500");
    EXPECT_EQ(p.suc, "0001");

    // A stored next number of 0 gives the first number; an empty flag reads as false.
    libro({.codigo = "PR", .ultimo = 0});
    p = elige("PR");
    EXPECT_EQ(p.num, "00000001");
    EXPECT_FALSE(p.modifica);
    EXPECT_TRUE(preguntas().isEmpty());

    // Every book used up: one message naming the type twice; nothing proposed.
    libro({.codigo = "PR", .hasta = 500, .ultimo = 501});
    p = elige("PR");
    EXPECT_TRUE(p.num.isEmpty());
    EXPECT_TRUE(p.suc.isEmpty());
    ASSERT_EQ(preguntas().size(), 1);
    EXPECT_EQ(preguntas()[0], "Todos los talonarios del comprobante PR se encuentran utilizados, debe dar de alta un nuevo "
                              "talonario para el comprobante PR");

    // An expired book (a date given) is passed over without the used-up message.
    dlg->clear();
    libro({.codigo = "PR", .ultimo = 10, .vence = "2026-01-31 00:00:00"});
    p = elige("PR", QString(), QString(), "15/02/2026");
    EXPECT_TRUE(p.num.isEmpty());
    EXPECT_TRUE(preguntas().isEmpty());
    EXPECT_EQ(elige("PR", QString(), QString(), "31/01/2026").num, "00000010");

    // Letter X on a book serving "AB": an invoice takes A, a work order keeps X.
    libro({.codigo = "FC", .letras = "AB", .letra = "A", .ultimo = 33});
    p = elige("FC");
    EXPECT_EQ(p.letra, "A");
    EXPECT_EQ(p.num, "00000033");
    libro({.codigo = "OT", .letras = "AB", .letra = "X", .ultimo = 8});
    EXPECT_EQ(elige("OT").letra, "X");
}

TEST_F(Numeracion, BookChoiceByBranchUnitAndUser) {
    // An invoice asked for branch 2 when the books serve branch 1: no message, the fallback
    // branch and number of the last such book, no book chosen.
    gTalonario() = 9;
    libro({.codigo = "FC", .letras = "A", .letra = "A", .sucursal = "0001", .ultimo = 5});
    Propuesta p = elige("FC", "0002", "A");
    EXPECT_EQ(p.suc, "0001");
    EXPECT_EQ(p.num, "00000005");
    EXPECT_TRUE(p.hasta.isEmpty());
    EXPECT_EQ(gTalonario(), 9);
    EXPECT_TRUE(preguntas().isEmpty());

    // A unit with its own book and a book for every unit: its own book first; a unit with neither
    // falls back to all books of the type.
    libro({.codigo = "NP", .talonario = 1, .ultimo = 40});
    agregaLibro({.codigo = "NP", .talonario = 2, .ultimo = 70, .unegocio = "   2"});
    EXPECT_EQ(elige("NP", QString(), QString(), QString(), "2").num, "00000070");
    EXPECT_EQ(elige("NP", QString(), QString(), QString(), "1").num, "00000040");
    libro({.codigo = "NP", .talonario = 3, .ultimo = 90, .unegocio = "   2"});
    EXPECT_EQ(elige("NP", QString(), QString(), QString(), "5").num, "00000090");

    // The user's own branch for work orders: the books of branch 3 when there are some.
    sqlite("UPDATE TA_USUARIOS SET sucot = '0003', letot = 'X' WHERE NOMBRE = 'ADMIN'");
    libro({.codigo = "OT", .talonario = 1, .sucursal = "0001", .ultimo = 12});
    agregaLibro({.codigo = "OT", .talonario = 2, .sucursal = "0003", .ultimo = 300});
    sqlite("UPDATE V_TA_CPTE SET A_SUC_DEFAULT = '0003' WHERE CODIGO = 'OT' AND TALONARIO = 2");
    p = elige("OT");
    EXPECT_EQ(p.suc, "0003");
    EXPECT_EQ(p.num, "00000300");
    EXPECT_EQ(gTalonario(), 2);
}

TEST_F(Numeracion, LettersOutsideTheSevenAreRefused) {
    // A letter asked for with "*" that no book can serve is refused before any column is named.
    libro({.codigo = "FC", .letras = "A", .letra = "A", .ultimo = 5});
    Propuesta p = elige("FC", "0001", "*A_SUC_DEFAULT=A_SUC_DEFAULT--");
    EXPECT_TRUE(p.num.isEmpty());
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_TRUE(dlg->questions().last().prompt.contains("no es válida")) << dlg->questions().last().prompt.toStdString();

    // A book whose letters start with something else than a voucher letter is refused too.
    dlg->clear();
    libro({.codigo = "FC", .letras = "Q", .letra = "A", .ultimo = 5});
    EXPECT_TRUE(elige("FC", "0001", "A").num.isEmpty());
    EXPECT_FALSE(dlg->questions().isEmpty());
}

TEST_F(Numeracion, ProposalMovesPastStoredVouchersAndEntries) {
    // Empty type: nothing changes.
    QString tc, suc = "s", num = "n", letra = "l";
    bool modifica = true;
    Obtener_Nro_Comprobante(tc, suc, num, letra, modifica, true);
    EXPECT_EQ(suc + num + letra, "snl");

    // A type without books: branch 1, number 1, letter X, also after the check.
    sqlite("DELETE FROM V_TA_CPTE WHERE CODIGO = 'GF'");
    const Propuesta g = propone("GF");
    EXPECT_EQ(g.suc + "|" + g.num + "|" + g.letra, "1|1|X");

    // Without the check the book's proposal stands, even on a number already stored.
    libro({.codigo = "OT", .ultimo = 1});
    EXPECT_EQ(propone("OT", false).num, "00000001");
    // With it, a lagging book skips the numbers stored vouchers use.
    comprobante("OT", "000100000002X");
    comprobante("OT", "000100000004X");
    EXPECT_EQ(propone("OT").num, "00000003");
    EXPECT_EQ(cuenta("V_MV_CTROL_CPTE"), 1) << "the proposal writes nothing";

    // "NUM_OT" names another type: its books propose, the checks use "OT", TC comes back "OT".
    libro({.codigo = "OTX", .ultimo = 4});
    configura("NUM_OT", "OTX");
    QString ot = "OT";
    Propuesta p;
    Obtener_Nro_Comprobante(ot, p.suc, p.num, p.letra, p.modifica, true);
    EXPECT_EQ(ot, "OT");
    EXPECT_EQ(p.num, "00000005");
    // A key naming a type without books (a yes/no word, a mistyped code) leaves the type's own.
    configura("NUM_OT", "SI");
    EXPECT_EQ(propone("OT").num, "00000003");
    configura("NUM_OT", " ");

    // An invoice with an entry for the proposal: past the highest entry number of type, branch
    // and letter.
    libro({.codigo = "FC", .letras = "A", .letra = "A", .ultimo = 7});
    asiento("FC", "0001", "00000007", "A", 1, 3);
    asiento("FC", "0001", "00000020", "A", 2, 3);
    EXPECT_EQ(propone("FC").num, "00000021");

    // Receipts of payment means also look at the stored receipts.
    for (const auto& c : std::vector<std::pair<const char*, const char*>>{
             {"000100000021X", "00000022"}, {"000100000030X", "00000031"}, {"000100000015X", "00000021"}}) {
        sqlite("DELETE FROM V_MV_CPTE WHERE TC = 'CBFP'");
        libro({.codigo = "CBFP", .ultimo = 7});
        sqlite("DELETE FROM MV_ASIENTOS WHERE TC = 'CBFP'");
        asiento("CBFP", "0001", "00000007", "X", 1, 3);
        asiento("CBFP", "0001", "00000020", "X", 2, 3);
        comprobante("CBFP", c.first);
        EXPECT_EQ(propone("CBFP").num, c.second) << c.first;
    }

    // Purchase orders: below 99999999 only.
    libro({.codigo = "OC", .ultimo = 50});
    sqlite("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, SUCURSAL, NUMERO, LETRA) VALUES "
           "('OC', '000100000050X', '2110100001', '0001', '00000050', 'X'), "
           "('OC', '000100000099X', '2110100001', '0001', '00000099', 'X'), "
           "('OC', '000199999999X', '2110100001', '0001', '99999999', 'X')");
    EXPECT_EQ(propone("OC").num, "00000100");

    // Trips: past the highest stored key of the branch and letter.
    libro({.codigo = "VJ", .ultimo = 5});
    sqlite("INSERT INTO MV_VIAJES (TC, IDCOMPROBANTE) VALUES ('VJ', '000100000005X'), ('VJ', '000100000009X')");
    EXPECT_EQ(propone("VJ").num, "00000010");
}

TEST_F(Numeracion, BookCheck) {
    libro({.codigo = "FC", .letras = "A", .letra = "A", .desde = 1, .hasta = 100, .ultimo = 12});
    QString letra = "Q", mensaje;
    gTalonario() = 5;
    EXPECT_FALSE(ValidaNumeracionTalonario("FC", "0001", "00000012", letra, mensaje));
    EXPECT_EQ(mensaje, " La letra Informada no es Valida, la misma debe ser A,B,C,E,R,X,M");
    EXPECT_EQ(gTalonario(), 5);

    letra = "A";
    mensaje.clear();
    EXPECT_TRUE(ValidaNumeracionTalonario("FC", "0001", "00000012", letra, mensaje));
    EXPECT_EQ(gTalonario(), 1);
    EXPECT_TRUE(mensaje.isEmpty());

    mensaje.clear();
    EXPECT_FALSE(ValidaNumeracionTalonario("FC", "0001", "00000000", letra, mensaje));
    EXPECT_EQ(mensaje, "\r\rVerifique los datos desde la TABLA DE COMPROBANTES y vuelta a Intentarlo");

    mensaje.clear();
    EXPECT_FALSE(ValidaNumeracionTalonario("FC", "0001", "00000150", letra, mensaje));
    EXPECT_EQ(mensaje, "\rEl Número de comprobante (150) no respeta el parametro NRO HASTA del comprobante (100) , Nro de "
                       "Control: 1\r\rVerifique los datos desde la TABLA DE COMPROBANTES y vuelta a Intentarlo");

    sqlite("UPDATE V_TA_CPTE SET VenceA = '2026-01-31 00:00:00' WHERE CODIGO = 'FC'");
    mensaje.clear();
    EXPECT_FALSE(ValidaNumeracionTalonario("FC", "0001", "00000012", letra, mensaje, "01/02/2026"));
    EXPECT_TRUE(mensaje.startsWith("El rango de numeracion del comprobante FC Control nro: 1 se encuenta vencida"));

    QString vacia;
    mensaje.clear();
    libro({.codigo = "OT", .ultimo = 3});
    EXPECT_TRUE(ValidaNumeracionTalonario("OT", "1", "00000003", vacia, mensaje));
    EXPECT_EQ(vacia, "X");
}

TEST_F(Numeracion, StoringTheNumberUsed) {
    libro({.codigo = "FC", .letras = "A", .letra = "A", .ultimo = 12, .sistema = "Contable"});
    auto guarda = [&](const QString& numero, bool soloSql, bool forzar = false, bool noActualizar = false,
                      const QString& suc = "0001", QString letra = "A") {
        QString tc = "FC", sql = "PREVIO";
        ActualizaNumeracionComprobante(tc, "PRODUCCIÓN", suc, numero, letra, soloSql, sql, forzar, noActualizar);
        EXPECT_EQ(tc, "FC");
        return sql;
    };
    const QString control =
        "\r\n INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA) VALUES ('FC  ','0001','00000012','A')\r\n";
    EXPECT_EQ(guarda("13", true), " UPDATE V_TA_CPTE SET A_ULTIMO_NRO = 13 WHERE CODIGO IN ('FC  ','  FC') AND TALONARIO=1" +
                                      control);
    EXPECT_EQ(guarda("13", true, false, true), "PREVIO" + control);
    EXPECT_EQ(guarda("13", true, false, false, "0002"), "PREVIO");
    sqlite("UPDATE V_TA_CPTE SET A_ULTIMO_NRO = 15, SISTEMA = 'PRODUCCIÓN' WHERE CODIGO = 'FC'");
    EXPECT_EQ(guarda("13", true), "PREVIO");
    EXPECT_EQ(guarda("13", true, true), "PREVIO" + control);

    // Record mode: the book moves at once with the workstation's time stamp.
    base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 10), QTime(9, 41, 27)));
    guarda("21", false);
    EXPECT_EQ(valor("SELECT A_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'FC'").toInt(), 21);
    EXPECT_EQ(valor("SELECT FechaHora_Modificacion FROM V_TA_CPTE WHERE CODIGO = 'FC'").toString(), "2026-03-10 09:41:00");
    guarda("19", false);
    EXPECT_EQ(valor("SELECT A_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'FC'").toInt(), 21);

    // An empty letter is X in the statements and for the caller.
    libro({.codigo = "FC", .letras = "X", .letra = "X", .ultimo = 3, .sistema = "Contable"});
    QString tc = "FC", sql, letra;
    ActualizaNumeracionComprobante(tc, "PRODUCCIÓN", "1", "4", letra, true, sql);
    EXPECT_EQ(letra, "X");
    EXPECT_TRUE(sql.startsWith(" UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 4 ")) << sql.toStdString();
    EXPECT_TRUE(sql.contains("'00000003','X')"));

    // Any other letter builds no statement.
    dlg->clear();
    tc = "FC";
    sql = "PREVIO";
    letra = "A_ULTIMO_NRO = 0; DROP TABLE V_TA_CPTE; --";
    ActualizaNumeracionComprobante(tc, "PRODUCCIÓN", "1", "4", letra, true, sql);
    EXPECT_EQ(sql, "PREVIO");
    EXPECT_EQ(cuenta("V_TA_CPTE", "CODIGO = 'FC'"), 1);
}

TEST_F(Numeracion, ClaimInsideTheSavingTransaction) {
    libro({.codigo = "OT", .desde = 1, .hasta = 6, .ultimo = 1});
    QString suc, num, letra, mensaje;
    // Outside a transaction nothing is claimed.
    EXPECT_FALSE(ReclamaNroComprobante("OT", suc, num, letra, mensaje));
    EXPECT_FALSE(mensaje.isEmpty());

    auto reclama = [&](bool confirma) {
        QString s, n, l, m;
        ado::Transaction tx(db().gCnn);
        const bool ok = ReclamaNroComprobante("OT", s, n, l, m);
        if (confirma) tx.commit(); // else the scope rolls it back, as a failed save does
        return ok ? s + "-" + n + l : m;
    };
    // The stored order 00000001 of the sample rows and a later one are skipped.
    comprobante("OT", "000100000003X");
    EXPECT_EQ(reclama(true), "0001-00000002X");
    EXPECT_EQ(valor("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT'").toInt(), 3);
    // A save that fails gives the number back.
    EXPECT_EQ(reclama(false), "0001-00000004X");
    EXPECT_EQ(valor("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT'").toInt(), 3);
    EXPECT_EQ(reclama(true), "0001-00000004X");
    EXPECT_EQ(reclama(true), "0001-00000005X");
    // The last number of the range is issued; the book is used up only after it.
    EXPECT_EQ(reclama(true), "0001-00000006X");
    EXPECT_EQ(reclama(true), "Todos los talonarios del comprobante OT se encuentran utilizados, debe dar de alta un nuevo "
                             "talonario para el comprobante OT");
    EXPECT_EQ(valor("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT'").toInt(), 7);

    // A letter no book can serve is refused with its reason.
    {
        ado::Transaction tx(db().gCnn);
        QString s = "0001", n, l = "*Z", m;
        EXPECT_FALSE(ReclamaNroComprobante("OT", s, n, l, m));
        EXPECT_TRUE(m.contains("no es válida")) << m.toStdString();
    }

    // An accounting book records the number used as a control row; a stale row is replaced.
    libro({.codigo = "AS", .ultimo = 9, .sistema = "Contable"});
    sqlite("INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA) VALUES ('AS  ', '0001', '00000009', 'X')");
    {
        ado::Transaction tx(db().gCnn);
        ASSERT_TRUE(ReclamaNroComprobante("AS", suc, num, letra, mensaje)) << mensaje.toStdString();
        tx.commit();
    }
    EXPECT_EQ(num, "00000009");
    EXPECT_EQ(cuenta("V_MV_CTROL_CPTE", "TC = 'AS' AND NUMERO = '00000009'"), 1);
}

// Another program of the suite may store a voucher-type code right-aligned: the book, its stale
// control row and an accounting entry are found in either form, and stored codes keep their form.
TEST_F(Numeracion, CodesStoredInEitherAlignment) {
    for (const char* forma : {"ZZ  ", "  ZZ"}) {
        SCOPED_TRACE(forma);
        sqlite("DELETE FROM V_TA_CPTE WHERE trim(CODIGO) = 'ZZ'");
        sqlite("DELETE FROM V_MV_CTROL_CPTE");
        sqlite("DELETE FROM MV_ASIENTOS");
        libro({.codigo = forma, .ultimo = 30, .sistema = "Contable"}); // the next number is 30
        sqlite("INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA) VALUES (?, '0001', '00000030', 'X')", {forma});
        QString suc, num, letra, mensaje;
        {
            ado::Transaction tx(db().gCnn);
            ASSERT_TRUE(ReclamaNroComprobante("ZZ", suc, num, letra, mensaje)) << mensaje.toStdString();
            tx.commit();
        }
        EXPECT_EQ(suc + "-" + num + letra, "0001-00000030X");
        EXPECT_EQ(valor("SELECT CODIGO || '/' || X_ULTIMO_NRO FROM V_TA_CPTE WHERE trim(CODIGO) = 'ZZ'").toString(),
                  QString(forma) + "/31");
        // The stale row is gone; the number's control row is written in the program's own form.
        EXPECT_EQ(valor("SELECT group_concat(TC || '/' || NUMERO) FROM V_MV_CTROL_CPTE").toString(), "ZZ  /00000030");

        QString asiento;
        EXPECT_FALSE(ExisteAsientoComprobante("ZZ", "0001", "00000030", "X", asiento));
        sqlite("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO, SECUENCIA, "
               "FECHA, CUENTA, IMPORTE, [DEBE-HABER]) VALUES (?, '0001', '00000030', 'X', 7, 3, 2026, 1, '2026-03-10 00:00:00', "
               "'1110100001', 10, 'D')",
               {forma});
        EXPECT_TRUE(ExisteAsientoComprobante("ZZ", "0001", "00000030", "X", asiento));
        EXPECT_EQ(asiento, "03 - 000007");
    }
}

// One book stored twice, once in each alignment of its code: numbering says what is wrong instead of
// asking for a retry that cannot help, and takes no number.
TEST_F(Numeracion, ABookStoredInBothAlignmentsIsNamed) {
    libro({.codigo = "ZZ  ", .ultimo = 30, .sistema = "Contable"});
    agregaLibro({.codigo = "  ZZ", .ultimo = 30, .sistema = "Contable"});
    QString suc, num, letra, mensaje;
    {
        ado::Transaction tx(db().gCnn);
        EXPECT_FALSE(ReclamaNroComprobante("ZZ", suc, num, letra, mensaje));
    }
    EXPECT_TRUE(mensaje.contains(QStringLiteral("grabado dos veces"))) << mensaje.toStdString();
    EXPECT_FALSE(mensaje.contains(QStringLiteral("vuelva a intentarlo"))) << mensaje.toStdString();
    EXPECT_EQ(cuenta("V_TA_CPTE", "trim(CODIGO) = 'ZZ' AND X_ULTIMO_NRO = 30"), 2);
}

TEST_F(Numeracion, TheNumbersInUseAreSoughtFromTheBranchAndNumberOn) {
    // A company whose orders of the book's branch and letter lie below the book's number: the
    // numbers in use are read from the key's range that starts at the branch and number, not from
    // every order of the type, and the proposal is the same as reading them all.
    libro({.codigo = "OT", .ultimo = 100});
    sqlite("DELETE FROM V_MV_CPTE WHERE TC = 'OT'");
    for (int n = 1; n < 100; ++n) comprobante("OT", QStringLiteral("0001%1X").arg(n, 8, 10, QLatin1Char('0')));
    auto* motor = dynamic_cast<ado::sqlite::SqliteBackend*>(data::gBaseDatos().gCnn->backend());
    ASSERT_NE(motor, nullptr);
    sqlite3* db = motor->handle();
    for (const auto& c : numerosenuso::kCasos) {
        SCOPED_TRACE(c.claves);
        sqlite("DELETE FROM V_MV_CPTE WHERE TC = 'OT' AND NOT (IDCOMPROBANTE GLOB '0001000000[0-9][0-9]X' AND "
               "IDCOMPROBANTE < '000100000100X')");
        for (const QString& k : QString::fromLatin1(c.claves).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            comprobante("OT", k);
        QString propuesta;
        const QStringList leidas =
            sentenciasDurante({QStringLiteral("AS NRO FROM V_MV_CPTE")}, [&] { propuesta = propone("OT").num; });
        EXPECT_EQ(propuesta, c.propuesta);
        ASSERT_EQ(leidas.size(), 1);
        const QString plan = testsupport::planMotor(db, {leidas.front(), {}}).join(QLatin1Char('|'));
        EXPECT_TRUE(plan.contains(QLatin1String("IDCOMPROBANTE>")) && plan.contains(QLatin1String("IDCOMPROBANTE<")))
            << plan.toStdString();
    }
}

TEST_F(Numeracion, EveryLookUpOfABranchsHighestKeySeeksTheKeysRange) {
    // The highest key of a branch (of the stock vouchers, of the receipts with an entry, of the
    // orders when a schedule's order is numbered past the branch's highest) is read from the key's
    // range of the branch, not from every voucher of the type: the same number as before, with the
    // other branches and letters stored beside it.
    auto* motor = dynamic_cast<ado::sqlite::SqliteBackend*>(data::gBaseDatos().gCnn->backend());
    ASSERT_NE(motor, nullptr);
    sqlite3* db = motor->handle();
    const struct {
        const char* nombre;
        std::function<void()> prepara;
        std::function<QString()> numera;
        const char* numero;
    } casos[] = {
        {"a stock voucher whose proposed number is taken",
         [&] {
             libro({.codigo = "AJP", .ultimo = 5});
             sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE) VALUES ('AJP', '000100000005X'), ('AJP', "
                    "'000100000009X'), ('AJP', '000200000050X'), ('AJP', '000100000099A'), ('AJN', '000100000070X')");
         },
         [&] { return propone("AJP").num; }, "00000010"},
        {"a receipt whose proposed number has an entry",
         [&] {
             libro({.codigo = "CBFP", .ultimo = 5});
             asiento("CBFP", "0001", "00000005", "X", 1, 3);
             comprobante("CBFP", "000100000020X");
             comprobante("CBFP", "000200000090X");
             comprobante("CBFP", "000100000095A");
         },
         [&] { return propone("CBFP").num; }, "00000021"},
        {"an order claimed past the branch's highest, whatever its letter",
         [&] {
             libro({.codigo = "OT", .ultimo = 5});
             sqlite("DELETE FROM V_MV_CPTE WHERE TC = 'OT'");
             comprobante("OT", "000100000005X");
             comprobante("OT", "000100000030A");
             comprobante("OT", "000200000090X");
         },
         [&] {
             QString s, n, l, m;
             ado::Transaction tx(data::gBaseDatos().gCnn);
             const bool ok = ReclamaNroComprobante("OT", s, n, l, m, QString(), false, true);
             return ok ? n : m;
         },
         "00000031"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.prepara();
        QString numero;
        const QStringList leidas = sentenciasDurante({QStringLiteral("MAX("), QStringLiteral("SUBSTRING(IDCOMPROBANTE")},
                                                     [&] { numero = c.numera(); });
        EXPECT_EQ(numero, c.numero);
        ASSERT_FALSE(leidas.isEmpty());
        for (const QString& sql : leidas) {
            const QString plan = testsupport::planMotor(db, {sql, {}}).join(QLatin1Char('|'));
            EXPECT_TRUE(plan.contains(QLatin1String("IDCOMPROBANTE>")) && plan.contains(QLatin1String("IDCOMPROBANTE<")))
                << sql.toStdString() << "\n" << plan.toStdString();
        }
    }
}
