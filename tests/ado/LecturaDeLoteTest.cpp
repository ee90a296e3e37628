// A batch reads most of its statements against the shape of the one before (the fast reading)
// instead of reading their words again (the full reading). Whatever way a statement goes (read
// fast or in full, alone or in a batch, bound or written out as text), it must store the same rows
// and answer the same errors.
#include "AdoFixture.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include "platform/ado/sqlite/Translator.h"
#include <QFile>
#include <charconv>
#include <random>
#include <sqlite3.h>

using namespace adotest;

namespace {

const QString kPua = QString(QChar(char16_t(0xE073))); // the class of a text placeholder

struct Lectura {
    bool ok = false;
    QString shape;
    QVariantList values;
    int caller = 0;
};

Lectura leeEntera(const QString& sql) {
    Lectura r;
    r.ok = ado::sqlite::parameterize(sql, {}, r.shape, r.values, r.caller);
    return r;
}

// What the fast reading of `segunda` against the shape of `primera` says, set against the full
// reading of `segunda`: empty when they agree (the fast one refuses, or gives the full one's very
// shape and values, of the same types).
std::string diferencia(const QString& primera, const QString& segunda) {
    const Lectura a = leeEntera(primera);
    if (!a.ok || a.caller != 0) return {};
    const Lectura b = leeEntera(segunda);
    QVariantList valores;
    const bool rapida = ado::sqlite::parameterizeLike(segunda, ado::sqlite::KnownShape(a.shape, a.values.size()), valores);
    const bool igual = b.ok && b.shape == a.shape;
    if (rapida != igual)
        return rapida ? "the fast reading takes the shape the full reading does not give"
                      : "the fast reading refuses a statement of the same shape";
    if (!rapida) return {};
    if (valores.size() != b.values.size()) return "a different number of values";
    for (qsizetype k = 0; k < valores.size(); ++k)
        if (valores[k].typeId() != b.values[k].typeId() || valores[k] != b.values[k])
            return "value " + std::to_string(k) + ": " + valores[k].toString().toStdString() + " against " +
                   b.values[k].toString().toStdString();
    return {};
}

double desdeTexto(const std::string& t) {
    double d = 0;
    std::from_chars(t.data(), t.data() + t.size(), d);
    return d;
}

class LecturaDeLote : public AdoFixture {
protected:
    static ado::sqlite::SqliteBackend& motor(const ado::ConnectionPtr& c) {
        return *dynamic_cast<ado::sqlite::SqliteBackend*>(c->backend());
    }

    // Three more copies of the test's database: one for the statements as a batch, one for them
    // sent one by one as text (no literal taken out), one for them as a batch as text.
    void SetUp() override {
        AdoFixture::SetUp();
        sqlite3_wal_checkpoint_v2(motor(cn).handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        for (const char* n : {"lote.db", "texto.db", "lote-texto.db"})
            ASSERT_TRUE(QFile::copy(file, dir.filePath(QString::fromLatin1(n))));
        enLote = open(dir.filePath(QStringLiteral("lote.db")));
        escrita = open(dir.filePath(QStringLiteral("texto.db")));
        loteEscrito = open(dir.filePath(QStringLiteral("lote-texto.db")));
        motor(escrita).setParameterizeLiterals(false);
        motor(loteEscrito).setParameterizeLiterals(false);
    }
    void TearDown() override {
        enLote.reset();
        escrita.reset();
        loteEscrito.reset();
        AdoFixture::TearDown();
    }

    // Every row of every table as stored (the engine's own type and text of each value), and the
    // errors the statements gave.
    static QString estado(const ado::ConnectionPtr& c, const QStringList& errores) {
        QStringList out = errores;
        sqlite3* db = motor(c).handle();
        for (const char* tabla : {"MA_CUENTAS", "MV_DIARIO", "AUX_TMP"}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, (QByteArray("SELECT * FROM ") + tabla + " ORDER BY rowid").constData(), -1, &st, nullptr);
            while (st && sqlite3_step(st) == SQLITE_ROW) {
                QStringList fila;
                for (int k = 0; k < sqlite3_column_count(st); ++k) {
                    const int tipo = sqlite3_column_type(st, k);
                    fila << QString::number(tipo) + u':' +
                                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, k)));
                }
                out << QString::fromLatin1(tabla) + u' ' + fila.join(u'|');
            }
            sqlite3_finalize(st);
        }
        return out.join(u'\n');
    }
    static QStringList nativos(const ado::Errors& e) {
        QStringList l;
        for (const ado::Error& x : e.all()) l << QString::number(x.NativeError);
        return l;
    }
    static QStringList unaPorUna(const ado::ConnectionPtr& c, const QStringList& sentencias) {
        QStringList errores;
        for (const QString& s : sentencias) {
            try {
                c->Execute(s);
            } catch (const base::VbError&) {
                errores << nativos(c->Errors());
            }
        }
        return errores;
    }
    static QStringList comoLote(const ado::ConnectionPtr& c, const QStringList& sentencias) {
        c->Errors().Clear();
        try {
            motor(c).executeBatch(sentencias, 30, c->Errors());
        } catch (const base::VbError&) {
        }
        return nativos(c->Errors());
    }

    // The lines where two outcomes part ("-" the first one's, "+" the other's), in order.
    static std::string aparte(const QString& a, const QString& b) {
        const QStringList x = a.split(u'\n'), y = b.split(u'\n');
        std::string out;
        for (qsizetype k = 0; k < std::max(x.size(), y.size()); ++k)
            if (x.value(k) != y.value(k))
                out += "  -" + x.value(k).toStdString() + "\n  +" + y.value(k).toStdString() + "\n";
        return out;
    }

    // Runs the statements the four ways and expects one outcome; answers it.
    QString corre(const QStringList& sentencias) {
        const QString solas = estado(cn, unaPorUna(cn, sentencias));
        const QString lote = estado(enLote, comoLote(enLote, sentencias));
        const QString texto = estado(escrita, unaPorUna(escrita, sentencias));
        const QString loteTexto = estado(loteEscrito, comoLote(loteEscrito, sentencias));
        const std::string donde = sentencias.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_EQ(aparte(solas, lote), "") << "as a batch:\n  " << donde;
        EXPECT_EQ(aparte(solas, texto), "") << "as text:\n  " << donde;
        EXPECT_EQ(aparte(solas, loteTexto), "") << "as a batch of text:\n  " << donde;
        return solas;
    }

    ado::ConnectionPtr enLote, escrita, loteEscrito;
};

} // namespace

// The fast reading looks at what stands before a literal and at what the shape keeps written, as
// the full reading does: each pair is a statement whose shape is known and the next one, read
// against it.
TEST(LecturaRapida, DaLoQueDaLaLecturaEntera) {
    const struct {
        const char* caso;
        QString primera, segunda;
    } pares[] = {
        {"a digit goes on with the word before it", "UPDATE T SET F = CASE WHEN ID = 10 THEN.5 ELSE.25 END WHERE ID = 10",
         "UPDATE T SET F = CASE WHEN ID = 11 THEN1.5 ELSE2.25 END WHERE ID = 11"},
        {"BETWEEN and AND", "SELECT A FROM T WHERE F BETWEEN.5 AND.75", "SELECT A FROM T WHERE F BETWEEN1.5 AND2.75"},
        {"a number kept written before N'...'", "UPDATE T SET A = 1.N'x' WHERE ID = 1",
         "UPDATE T SET A = 1.'x' WHERE ID = 1"},
        {"the other way", "UPDATE T SET A = 1.'x' WHERE ID = 1", "UPDATE T SET A = 1.N'x' WHERE ID = 1"},
        {"a point before a digit", "SELECT A FROM T WHERE F = ..5 AND ID = 1", "SELECT A FROM T WHERE F = .5.5 AND ID = 1"},
        {"a digit after a name in brackets", "SELECT A FROM T WHERE [F].5 = 1", "SELECT A FROM T WHERE [F]1.5 = 1"},
        {"a temporary table's #", "SELECT A FROM T WHERE F = #.5 AND ID = 1", "SELECT A FROM T WHERE F = #1.5 AND ID = 1"},
        {"a placeholder's look in a comment", "UPDATE T SET A = 'v' /* ?" + kPua + " */ WHERE ID = 40",
         "UPDATE T SET A = 'w' /* 'zz' */ WHERE ID = 41"},
        {"in a line comment", "UPDATE T SET A = 'v' -- ?" + kPua + "\nWHERE ID = 40",
         "UPDATE T SET A = 'w' -- 'zz'\nWHERE ID = 41"},
        {"in a name in brackets", "UPDATE T SET [a?" + kPua + "] = 'v' WHERE ID = 40",
         "UPDATE T SET [a'zz'] = 'w' WHERE ID = 41"},
        {"in a quoted name", "UPDATE T SET \"a?" + kPua + "\" = 'v' WHERE ID = 40",
         "UPDATE T SET \"a'zz'\" = 'w' WHERE ID = 41"},
        {"in a literal that stays", "SELECT 'a?" + kPua + "' AS X FROM T WHERE ID = 40",
         "SELECT 'a'' + ''zz' AS X FROM T WHERE ID = 41"},
        {"in a type's length", "SELECT CAST(A AS CHAR(?" + kPua + ")) FROM T WHERE ID = 40",
         "SELECT CAST(A AS CHAR('zz')) FROM T WHERE ID = 41"},
        {"a word outside ASCII after AS", QString::fromUtf8("SELECT A FROM T WHERE B = C AS가 'abcdefghij' AND ID = 1"),
         QString::fromUtf8("SELECT A FROM T WHERE B = C AS가 'a' AND ID = 2")},
        {"the same, short", QString::fromUtf8("SELECT A FROM T WHERE B = C AS가 'a' AND ID = 2"),
         QString::fromUtf8("SELECT A FROM T WHERE B = C AS가 'abcdefghij' AND ID = 1")},
    };
    for (const auto& p : pares) EXPECT_EQ(diferencia(p.primera, p.segunda), "") << p.caso;

    // A word with a character from U+8000 up is no keyword, however much text follows it: the text
    // after "AS가" is a value, not a column's name.
    for (const char* cola : {"'a'", "'abcdefghijkl'"}) {
        const Lectura l = leeEntera(QString::fromUtf8("SELECT A FROM T WHERE B = C AS가 ") + QString::fromUtf8(cola));
        EXPECT_EQ(l.values.size(), 1) << cola;
    }
}

// A number's value is read from its whole text; one past a double's range is refused as the server
// refuses it, never stored as 0.
TEST(LecturaRapida, LosNumerosValenLoQueDiceSuTextoEntero) {
    const std::string muchos = std::string(69, '7') + ".5";
    const std::string chico = "0." + std::string(69, '0') + "12";
    const std::string conExponente = "1234567890123456789012345678901234567890123456789012345678901234e-60";
    const struct {
        std::string texto;
        bool tomado;
        double valor;
    } casos[] = {
        {muchos, true, desdeTexto(muchos)},
        {chico, true, 1.2e-70},
        {conExponente, true, desdeTexto(conExponente)},
        {"1e309", false, 0},
        {"1e999", false, 0},
        {"1.7976931348623159e308", false, 0},
        {"1e-400", true, 0},
        {"2.5", true, 2.5},
    };
    EXPECT_NEAR(desdeTexto(conExponente), 1234.5678901234567, 1e-9);
    for (const auto& c : casos) {
        const QString sql = QStringLiteral("UPDATE T SET F = -%1 WHERE ID = 7").arg(QString::fromStdString(c.texto));
        const Lectura l = leeEntera(sql);
        EXPECT_EQ(l.ok, c.tomado) << c.texto;
        if (c.tomado) {
            ASSERT_EQ(l.values.size(), 2) << c.texto;
            EXPECT_EQ(l.values[0].typeId(), QMetaType::Double);
            EXPECT_EQ(l.values[0].toDouble(), c.valor) << c.texto;
        }
        // read against the shape of its twin, the same
        EXPECT_EQ(diferencia(QStringLiteral("UPDATE T SET F = -2.5 WHERE ID = 7"), sql), "") << c.texto;
    }
}

TEST_F(LecturaDeLote, UnNumeroFueraDeRangoEsUnErrorDeDesbordeEnCadaForma) {
    for (const char* numero : {"1e309", "1e999", "2.5e400"}) {
        const QString filas = corre({QStringLiteral("UPDATE AUX_TMP SET TEXTO = 'uno' WHERE NUMERO < 1.5"),
                                     QStringLiteral("INSERT INTO AUX_TMP (USUARIO, TEXTO, NUMERO) VALUES ('a', 'b', 3)"),
                                     QStringLiteral("UPDATE MA_CUENTAS SET SALDO = -%1 WHERE CODIGO = 'C1'").arg(numero),
                                     QStringLiteral("UPDATE MA_CUENTAS SET SALDO = 2.5 WHERE CODIGO = 'C2'")});
        EXPECT_TRUE(filas.startsWith(QStringLiteral("8115\n"))) << numero << filas.toStdString();
        EXPECT_TRUE(filas.contains(QStringLiteral("MA_CUENTAS 3:C1|3:ANA|2:100.5|"))) << filas.toStdString();
    }
}

// A date written with stray blanks, or as "yyyymmdd", is read as the server reads it (a date) and
// stored as the same value whether it goes bound or as text, alone, in a batch, or in the text a
// batch joins when a statement stays open (an IF and its statement).
TEST_F(LecturaDeLote, UnaFechaSeGuardaIgualLigadaOEscrita) {
    const struct {
        const char* texto;
        const char* guardada;
    } casos[] = {
        {" 05/03/2026", "2026-03-05 00:00:00"},       {"05/03/2026 ", "2026-03-05 00:00:00"},
        {"05/03/2026  10:30", "2026-03-05 10:30:00"}, {"20260305", "2026-03-05 00:00:00"},
        {"20260305  10:30", "2026-03-05 10:30:00"},   {" 5/3/26 10:30:15 ", "2026-03-05 10:30:15"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString t = QString::fromUtf8(c.texto), guardada = QString::fromUtf8(c.guardada);
        const QString cuenta = QStringLiteral("F%1").arg(n++);
        const QString filas = corre({
            QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, NOMBRE, ALTA) VALUES ('%1', 'x', '%2')").arg(cuenta, t),
            QStringLiteral("UPDATE MA_CUENTAS SET ALTA = '%1' WHERE CODIGO = 'C1'").arg(t),
            QStringLiteral("UPDATE MA_CUENTAS SET LIMITE = 99 WHERE ALTA = '%1' AND CODIGO = '%2'").arg(t, cuenta),
        });
        EXPECT_TRUE(filas.contains(QStringLiteral("MA_CUENTAS 3:C1|3:ANA|2:100.5|3:%1|").arg(guardada)))
            << filas.toStdString();
        EXPECT_TRUE(filas.contains(QStringLiteral("MA_CUENTAS 3:%1|3:x|5:|3:%2|5:|1:99").arg(cuenta, guardada)))
            << filas.toStdString();
        // An IF and its statement on lines of their own: the batch runs the rest as one text.
        const QStringList conIf = {
            QStringLiteral("IF EXISTS (SELECT * FROM MA_CUENTAS WHERE ALTA = '%1' AND CODIGO = '%2')").arg(t, cuenta),
            QStringLiteral("INSERT INTO MV_DIARIO (CUENTA, [FECHA DESDE], DETALLE) VALUES ('%1', '%2', 'y')").arg(cuenta, t),
        };
        const QString fila = QStringLiteral("MV_DIARIO 1:%1|3:%2|3:%3|5:|3:y").arg(n).arg(cuenta, guardada);
        const QString entera = estado(cn, unaPorUna(cn, {conIf.join(QStringLiteral("\r\n"))}));
        EXPECT_TRUE(entera.contains(fila)) << entera.toStdString();
        EXPECT_EQ(estado(escrita, unaPorUna(escrita, {conIf.join(QStringLiteral("\r\n"))})), entera);
        EXPECT_EQ(estado(enLote, comoLote(enLote, conIf)), entera);
        EXPECT_EQ(estado(loteEscrito, comoLote(loteEscrito, conIf)), entera);
    }
}

// Generated statements: each pair read both ways (fast against the first one's shape, and in
// full) gives one shape and one set of values; and each run of them stores the same rows alone, as
// a batch and as text.
TEST_F(LecturaDeLote, LasSentenciasGeneradasDanLoMismoDeCadaForma) {
    std::mt19937 azar(20260305);
    auto uno = [&](const std::vector<QString>& de) { return de[azar() % de.size()]; };
    const std::vector<QString> numeros = {"5",
                                          "12",
                                          "1.5",
                                          ".5",
                                          "1.",
                                          "2.25",
                                          "1e3",
                                          "1.5E-2",
                                          "0",
                                          "007",
                                          "123456789012345678",
                                          "12345678901234567890",
                                          "1e309",
                                          "0x1F",
                                          "3.0"};
    const std::vector<QString> textos = {"'x'",     "N'x'",    "''",  "'D''Angelo'",     "'12'",    "' 7 '", "'1.5'",
                                         "'-- no'", "'/* no'", "'?'", "'?" + kPua + "'", "N'ÑANDÚ'"};
    const std::vector<QString> fechas = {
        "'05/03/2026'", "' 05/03/2026'", "'05/03/2026 '", "'05/03/2026  10:30'",   "'20260305'",
        "'5/3/26'",     "'31/02/2026'",  "'ayer'",        "'2026-03-05T10:00:00'", "'20260305 10:30'"};
    // what may stand just before a literal, and what is kept written between
    const std::vector<QString> antes = {" ", "", " ", "  "};
    const std::vector<QString> notas = {"", "", " /* ?" + kPua + " */", " -- ?" + kPua + "\n", " /* 'c' */"};
    // {n}: a number, {t}: a text, {f}: a date, {a}: what stands before a literal, {c}: a comment
    const QStringList plantillas = {
        "UPDATE MA_CUENTAS SET SALDO ={a}{n}, NOMBRE ={a}{t}, ALTA ={a}{f}{c} WHERE CODIGO = 'C1'",
        "INSERT INTO AUX_TMP (USUARIO, TEXTO, NUMERO) VALUES ({t},{a}{t},{a}{n}){c}",
        "UPDATE MA_CUENTAS SET LIMITE = CASE WHEN SALDO > 1 THEN{a}{n} ELSE{a}{n} END{c} WHERE CODIGO = 'C2'",
        "INSERT INTO MV_DIARIO (CUENTA, [FECHA DESDE], [IMPORTE-DEBE], DETALLE) VALUES ('C3',{a}{f},{a}{n},{a}{t}{c})",
        "UPDATE AUX_TMP SET TEXTO ={a}{t}{c} WHERE NUMERO BETWEEN{a}{n} AND{a}{n}",
    };
    auto genera = [&](const QString& plantilla) {
        QString s = plantilla;
        for (;;) {
            const qsizetype k = s.indexOf(u'{');
            if (k < 0) break;
            const QChar que = s.at(k + 1);
            const QString pieza = que == u'n'   ? uno(numeros)
                                  : que == u't' ? uno(textos)
                                  : que == u'f' ? uno(fechas)
                                  : que == u'a' ? uno(antes)
                                                : uno(notas);
            s.replace(k, 3, pieza);
        }
        return s;
    };
    int leidas = 0;
    for (const QString& plantilla : plantillas) {
        QStringList sentencias;
        for (int k = 0; k < 30; ++k) sentencias << genera(plantilla);
        // twins of a few of them, so that the fast reading has shapes to take
        for (int k = 0; k < 10; ++k) sentencias.insert(int(azar() % sentencias.size()), sentencias[int(azar() % 30)]);
        for (const QString& a : sentencias)
            for (const QString& b : sentencias) {
                const std::string d = diferencia(a, b);
                EXPECT_EQ(d, "") << a.toStdString() << "\n  <-  " << b.toStdString();
                ++leidas;
            }
        corre(sentencias);
    }
    EXPECT_EQ(leidas, 5 * 40 * 40);
}
