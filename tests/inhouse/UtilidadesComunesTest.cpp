/*
 * Fixes the results of the text, amount, date, path and error notice helpers reached through
 * gUtil(), mostly with tables of inputs and wanted outputs. Texts follow the regional form:
 * decimal comma and day before month. The coding key and the date picker are set for the whole
 * class, so a test that changes one sets it again before it ends. The error notice tests share a
 * fixture that scripts the dialog answers and moves the data folder to a temporary one, so each
 * starts without a QZERR.LOG and can read back what was logged.
 */
#include "base/Clock.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "support/FallasArchivo.h"
#include "support/TestSupport.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace inhouse;

TEST(UtilidadesComunes, CodigoFijoAlignsDigitsRightAndOtherCodesLeft) {
    struct Case {
        QVariant code;
        int width;
        const char* want;
    };
    // Blanks around the code are dropped first: " 12 " becomes "12" and then "  12". A code of
    // digits alone goes to the right, one with a letter in it to the left. A code longer than the
    // width stays whole, and null gives just the blanks.
    const Case cases[] = {
        {QString("1"), 4, "   1"},
        {1, 4, "   1"},
        {QString(" 12 "), 4, "  12"},
        {QString("OT"), 4, "OT  "},
        {QString("A1"), 4, "A1  "},
        {QString("1A"), 4, "1A  "},
        {QString(""), 4, "    "},
        {QString("12345"), 4, "12345"},
        {QString("PLAN-01"), 25, "PLAN-01                  "},
        {QString("7"), 0, "7"},
        {base::Null(), 4, "    "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gUtil().CodigoFijo(c.code, c.width), QString(c.want)) << c.code.toString().toStdString();
    EXPECT_EQ(gUtil().CodigoFijo(QString("5")), "   5"); // the default width is that of the stored 4-character codes
}

TEST(UtilidadesComunes, AlignmentsFillAndCut) {
    struct Case {
        const char* text;
        int width;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {"OT", 4, "OT  ", "  OT"},
        {"ABCDEF", 4, "ABCD", "ABCDEF"}, // a long amount is never cut on the right alignment
        {"", 3, "   ", "   "},
        {"X", 0, "", "X"},
        {"ñandú", 6, "ñandú ", " ñandú"},
    };
    for (const auto& c : cases) {
        // The texts are decoded from UTF-8 first because the width counts letters, not bytes:
        // "ñandú" is five letters and gets one blank to reach 6.
        EXPECT_EQ(gUtil().AlineaIzquierda(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.left)) << c.text;
        EXPECT_EQ(gUtil().AlineaDerecha(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.right)) << c.text;
    }
    // The number is turned into regional text before it is aligned: "1234,5" has six characters,
    // so two blanks go in front.
    EXPECT_EQ(gUtil().AlineaDerecha(1234.5, 8), "  1234,5");
    // The explicit length 8 brings both NUL characters into the string; TextoFijo has to drop them
    // together with the blanks.
    EXPECT_EQ(gUtil().TextoFijo(QString::fromLatin1("  abc \0\0", 8)), "abc");
}

TEST(UtilidadesComunes, ValorMonedaReadsRegionalAndPointForms) {
    struct Case {
        const char* text;
        double want;
    };
    // With both separators present the last one is the decimal one: "1.234,56" and "1,234.56" are
    // the same amount. A lone point before exactly three digits groups thousands, so "1.234" is
    // 1234, but "0.125" stays a fraction. Parentheses make the amount negative, and a text that is
    // no amount gives 0.
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"00000012", 12},
        {"1.234,56", 1234.56},
        {"1234,56", 1234.56},
        {"1234.56", 1234.56},
        {"0.125", 0.125},
        {"1.234", 1234},
        {"1.234.567", 1234567},
        {"1,234.56", 1234.56},
        {"$ -1.234,56", -1234.56},
        {"-5", -5},
        {"12,345678", 12.3457},
        {"abc", 0},
        {"01:30", 0}, // an amount, never a time
        {"2", 2},
        {"1,5", 1.5},
        {"12.5", 12.5},
        {"(1.000,00)", -1000},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(gUtil().ValorMoneda(QString(c.text)), c.want) << c.text;
    // What FmtMoneda-style texts write reads back to the same amount.
    for (double v : {0.0, 1.5, -1234.5678, 987654321.25, 0.0001}) {
        EXPECT_DOUBLE_EQ(gUtil().ValorMoneda(base::Format(v, "###,###,###,###0.0000")), v) << v;
        EXPECT_DOUBLE_EQ(gUtil().ValorMoneda(base::Format(v, "############0.0000")), v) << v;
    }
    // Amounts are rounded to four decimals. 2.00005 lies halfway between 2.0000 and 2.0001 and
    // must give 2.0, while ValorDoble keeps the fifth decimal.
    EXPECT_DOUBLE_EQ(gUtil().ValorMoneda(2.00005), 2.0);
    EXPECT_DOUBLE_EQ(gUtil().ValorDoble(QString("2,00005")), 2.00005);
}

TEST(UtilidadesComunes, ValorCampoGivesTextWithNullEmpty) {
    EXPECT_EQ(gUtil().ValorCampo(base::Null()), "");
    EXPECT_EQ(gUtil().ValorCampo(QVariant()), "");
    // The text of a field is not trimmed, so stored blanks survive.
    EXPECT_EQ(gUtil().ValorCampo(QString(" a ")), " a ");
    EXPECT_EQ(gUtil().ValorCampo(1234.5), "1234,5");
    EXPECT_EQ(gUtil().ValorCampo(qint64(7)), "7");
    // A date at midnight is written without its time; the next one, at 9:30, keeps it down to the
    // seconds.
    EXPECT_EQ(gUtil().ValorCampo(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "05/03/2024");
    EXPECT_EQ(gUtil().ValorCampo(QDateTime(QDate(2024, 3, 5), QTime(9, 30))), "05/03/2024 09:30:00");
}

TEST(UtilidadesComunes, TextHelpers) {
    const auto& u = gUtil();
    EXPECT_EQ(u.CuentaPalabras("  uno dos\ttres\r\ncuatro "), 4);
    EXPECT_EQ(u.CuentaPalabras(""), 0);
    // Each argument after the first is a text to remove, here both "&" and ":".
    EXPECT_EQ(u.QuitaTextos("&Archivo: &Nuevo", "&", ":"), "Archivo Nuevo");
    EXPECT_EQ(u.QuitaTextos("abc", ""), "abc");
    EXPECT_EQ(u.ReemplazaTexto("a-b-c", "-", "+"), "a+b+c");
    // An empty search text leaves the input as it is.
    EXPECT_EQ(u.ReemplazaTexto("abc", "", "x"), "abc");
    EXPECT_EQ(u.TextoSQL("D'Angelo"), "D''Angelo");
    EXPECT_EQ(u.ObtieneSeparador(), ",");
    EXPECT_TRUE(u.EnLista(QString("OT"), QStringList{"FC", "OT"}));
    EXPECT_FALSE(u.EnLista(QString("ot"), QStringList{"FC", "OT"}));
    // Numbers compare by value across types, so the integer 3 matches 3.0. Texts compare with
    // case, and null matches nothing, not even another null.
    EXPECT_TRUE(u.EnLista(3, QVariantList{1, 3.0}));
    EXPECT_FALSE(u.EnLista(base::Null(), QVariantList{base::Null()}));
}

TEST(UtilidadesComunes, ReemplazaCampoListaReplacesWholeColumnsOnly) {
    const auto& u = gUtil();
    struct Case {
        const char* list;
        const char* column;
        const char* value;
        const char* want;
    };
    // Commas and blanks around the column text only mark its limits. In the first case ",SUCURSAL
    // ," is replaced by '0001' and the list keeps its own separators; delimiters around the value
    // are not doubled either. A column at the start or end of the list is found even though the
    // comma asked for is not there. Longer names such as IDSUCURSAL, SucursalCuenta and
    // FechaEstInicio must stay whole.
    const Case cases[] = {
        {"TC,SUCURSAL ,NUMERO", ",SUCURSAL ,", "'0001'", "TC,'0001' ,NUMERO"},
        {"IDSUCURSAL,SUCURSAL", "sucursal", "X", "IDSUCURSAL,X"},
        {"A,B", "", "X", "A,B"},
        // The schedule's header list: delimited column texts with delimited values.
        {"A,SUCURSAL ,B", ",SUCURSAL ,", ",'1' ,", "A,'1' ,B"},
        {"TC ,SUCURSAL ,SucursalCuenta ,NUMERO ,LETRA ,Fecha ,FechaEstInicio", ",SUCURSAL ,", ",'0002' ,",
         "TC ,'0002' ,SucursalCuenta ,NUMERO ,LETRA ,Fecha ,FechaEstInicio"},
        {"TC ,NUMERO ,LETRA", ",NUMERO", ",'00000042'", "TC ,'00000042' ,LETRA"},
        {"TC ,LETRA", ",letra", ",'X'", "TC ,'X'"},
        {"TC ,Fecha ,FechaEstInicio", "Fecha ,", "'05/03/2025' ,", "TC ,'05/03/2025' ,FechaEstInicio"},
        {"Fecha ,TC", "Fecha ,", "'05/03/2025' ,", "'05/03/2025' ,TC"},
        {"SUCURSAL ,TC", ",SUCURSAL ,", ",'0002' ,", "'0002' ,TC"},
        {"TC ,FINALIZADA ,X", "FINALIZADA", "0", "TC ,0 ,X"},
        // A field word inside a condition text.
        {"SUCURSAL = 1 AND NOMBRE = 'SUCURSAL'", "SUCURSAL", "S.SUCURSAL", "S.SUCURSAL = 1 AND NOMBRE = 'SUCURSAL'"},
        {">= '0001' AND cuenta <= '0009' AND MA.CUENTA <> '0005'", "cuenta", "codigo",
         ">= '0001' AND codigo <= '0009' AND MA.codigo <> '0005'"},
    };
    // In the condition texts a name after a dot is replaced, as in MA.CUENTA, but the same word
    // inside quotes is a value and stays.
    for (const auto& c : cases) EXPECT_EQ(u.ReemplazaCampoLista(c.list, c.column, c.value), QString(c.want)) << c.list;
}

TEST(UtilidadesComunes, FechaSQLWritesDayFirstLiteralsAndRefusesNonDates) {
    // Read day first, 5 March, and padded to two digits.
    EXPECT_EQ(gUtil().FechaSQL(QString("5/3/2024")), "'05/03/2024'");
    EXPECT_EQ(gUtil().FechaSQL(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))), "'05/03/2024 23:59:59'");
    try {
        gUtil().FechaSQL(QString("1'; DROP TABLE X --"));
        FAIL() << "a text that is no date must not become SQL";
    } catch (const base::VbError& e) {
        // Error 13 is the type mismatch of Visual Basic; it is raised instead of returning any
        // literal, so the text never gets into a statement.
        EXPECT_EQ(e.Number(), 13);
    }
}

TEST(UtilidadesComunes, AgregaBarraAndDescomponeRuta) {
    struct Case {
        const char* path;
        const char* want;
    };
    // Backslashes become slashes and several closing slashes become one. The empty path stays
    // empty, since adding a slash would turn it into the root folder.
    const Case cases[] = {
        {"/tmp/x", "/tmp/x/"},
        {"/tmp/x/", "/tmp/x/"},
        {"/tmp/x//", "/tmp/x/"},
        {"C:\\Datos\\", "C:/Datos/"},
        {"Fotos\\2024", "Fotos/2024/"},
        {"", ""},
        {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(gUtil().AgregaBarra(c.path), QString(c.want)) << c.path;

    QString drive, folder, name, ext;
    // The name is split at its last point, so "casa.de.campo" keeps the others. The folder keeps
    // its slashes at both ends, and the extension comes without its point.
    gUtil().DescomponeRuta("C:\\Fotos\\casa.de.campo.JPG", drive, folder, name, ext);
    EXPECT_EQ(drive, "C:");
    EXPECT_EQ(folder, "/Fotos/");
    EXPECT_EQ(name, "casa.de.campo");
    EXPECT_EQ(ext, "JPG");
    // A point at the start of the name does not begin an extension. The variables still hold the
    // parts of the previous path, so "ext" has to be emptied, not just left alone.
    gUtil().DescomponeRuta("/home/u/.bashrc", drive, folder, name, ext);
    EXPECT_EQ(folder, "/home/u/");
    EXPECT_EQ(name, ".bashrc");
    EXPECT_EQ(ext, "");
}

TEST(UtilidadesComunes, CodificaClaveRoundTripsWithTheConfiguredKey) {
    auto& u = gUtil();
    for (const char* plain : {"", "secreto", "Ñandú 2024!", "con'apóstrofo", "1234"}) {
        const QString p = QString::fromUtf8(plain);
        const QString enc = u.CodificaClave(p);
        // An empty text is only asked to survive the round trip; any other must also look
        // different once encoded.
        if (!p.isEmpty()) EXPECT_NE(enc, p);
        // Without a single quote the encoded text cannot close a SQL literal it is placed in.
        EXPECT_FALSE(enc.contains(QLatin1Char('\'')));
        EXPECT_EQ(u.DecodificaClave(enc), p) << plain;
    }
    // Taken before the key changes, to show that the same text encodes differently under another
    // key.
    const QString withDefault = u.CodificaClave("secreto");
    UtilidadesComunes::setClaveCodificacion("otra clave");
    EXPECT_NE(u.CodificaClave("secreto"), withDefault);
    EXPECT_EQ(u.DecodificaClave(u.CodificaClave("secreto")), "secreto");
    // The key belongs to the class, not to this test; the one set above would otherwise remain for
    // the tests that follow.
    UtilidadesComunes::setClaveCodificacion(QString());
    // A text that is not in the encoded form comes back unchanged instead of raising an error.
    EXPECT_EQ(u.DecodificaClave("no es hex"), "no es hex");
}

TEST(UtilidadesComunes, EsMatrizDeControlesLooksForTheIndexProperty) {
    QLineEdit single, element;
    element.setObjectName("txtFields");
    element.setProperty("index", 2);
    EXPECT_FALSE(gUtil().EsMatrizDeControles(&single));
    EXPECT_TRUE(gUtil().EsMatrizDeControles(&element));
    EXPECT_FALSE(gUtil().EsMatrizDeControles(nullptr));
}

TEST(UtilidadesComunes, ConfiguraFormularioPutsSpanishCaptions) {
    QWidget w;
    // The button box is a child of the window, and ConfiguraFormulario is given only the window,
    // so it has to find the buttons inside it.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &w);
    gUtil().ConfiguraFormulario(&w, false);
    gUtil().ConfiguraFormulario(nullptr);
    EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), "Aceptar");
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), "Cancelar");
    EXPECT_EQ(w.locale().decimalPoint(), ",");
}

// Scripted dialogs and a data folder of its own, where the error log is written.
class AvisoErrorComunTest : public testsupport::ScriptedDialogsFixture {
protected:
    // The base fixture goes first, as it provides the scripted dialogs. The current data folder is
    // saved before it is replaced, so that TearDown can put it back.
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        previous = base::dataDir();
        base::setDataDirForTests(dir.path());
    }
    // Undone in the opposite order. The folder setting is restored while "dir" still exists; the
    // temporary folder is deleted later, with the fixture.
    void TearDown() override {
        base::setDataDirForTests(previous);
        ScriptedDialogsFixture::TearDown();
    }
    QTemporaryDir dir;
    QString previous;
};

TEST_F(AvisoErrorComunTest, AsksAbortRetryIgnoreAndLogsTheAnswer) {
    // A fixed clock makes the time in the log line predictable.
    base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    // Answers are used in the order they are queued: Retry for the first notice, Ignore for the
    // second.
    dlg->queueAnswer(base::vb::Retry);
    dlg->queueAnswer(base::vb::Ignore);
    const base::VbError err(3021, "  No hay registro actual.  ", "agenda");
    EXPECT_EQ(gUtil().AvisoErrorComun(err, QVariant(), "CargarLista"), base::vb::Retry);
    EXPECT_EQ(gUtil().AvisoErrorComun(err), base::vb::Ignore);
    // Error number 0 means no error: the result is 0, with no question and no log line, hence the
    // counts of two below.
    EXPECT_EQ(gUtil().AvisoErrorComun(base::VbError(0, "nada")), 0);

    ASSERT_EQ(dlg->questions().size(), 2);
    const auto& q = dlg->questions()[0];
    EXPECT_EQ(q.prompt, "Ha ocurrido el Siguiente Error (3021) No hay registro actual.");
    EXPECT_EQ(q.flags, base::vb::AbortRetryIgnore | base::vb::Critical);
    // The routine name and the dash after it appear only when a routine is given; the second title
    // has neither.
    EXPECT_EQ(q.title, "agenda CargarLista - Aviso al operador!!!");
    EXPECT_EQ(dlg->questions()[1].title, "agenda Aviso al operador!!!");

    QFile log(QDir(base::dataDir()).filePath("QZERR.LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The log writes the month first: 5 March 2026 is "03-05-2026", unlike the day-first dates
    // elsewhere. The blanks around the error text are gone.
    EXPECT_EQ(lines[0],
              QString::fromUtf8("03-05-2026 14:07:09 Rutina: CargarLista - Mensaje Ha ocurrido el Siguiente Error (3021) "
                                "No hay registro actual. Respondió : Reintentar"));
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("Respondió : Ignorar")));
}

// A line of the error log is written whole or not at all: on a disk with room for only part of it
// nothing is written, and once there is room again the next line is a line of its own; so is one
// written after a line a crash left without its end.
TEST_F(AvisoErrorComunTest, ALogLineIsWholeOrNotThere) {
    // The long message makes each log line exceed the 60 bytes allowed further down, so the limit
    // falls in the middle of a line.
    const base::VbError err(3021, "No hay registro actual para la linea del registro Respondido.", "agenda");
    const QString ruta = QDir(base::dataDir()).filePath("QZERR.LOG");
    const auto lee = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    gUtil().AvisoErrorComun(err, QVariant(), "Primera");
    const QByteArray primera = lee();
    ASSERT_TRUE(primera.endsWith("\r\n"));
    {
        // The block ends the life of the size limit before the next line is written.
        testsupport::TopeArchivos tope;
        tope.pone(rlim_t(primera.size()) + 60); // room for part of a line only
        ASSERT_TRUE(tope.puesto);
        gUtil().AvisoErrorComun(err, QVariant(), "Cortada");
    }
    EXPECT_EQ(lee(), primera) << "a torn line was left in the log";
    gUtil().AvisoErrorComun(err, QVariant(), "Segunda");
    {
        // The block closes the file, and so flushes the half line, before the next notice appends
        // to the log.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("05-03-2026 14:07:09 Rutina: Cortada - Mensaje Ha ocurrido"); // a crash's half line
    }
    gUtil().AvisoErrorComun(err, QVariant(), "Tercera");
    const QStringList lineas = QString::fromUtf8(lee()).split("\r\n", Qt::SkipEmptyParts);
    // The four are Primera, Segunda, the half line and Tercera; the notice given under the size
    // limit left nothing.
    ASSERT_EQ(lineas.size(), 4);
    EXPECT_TRUE(lineas[0].contains("Rutina: Primera - Mensaje"));
    EXPECT_TRUE(lineas[1].contains("Rutina: Segunda - Mensaje"));
    // The first 11 characters are the date and the blank after it. Finding them at the start shows
    // that Tercera was not joined to the half line.
    EXPECT_TRUE(lineas[3].startsWith(QString::fromUtf8(primera.left(11))) && lineas[3].contains("Rutina: Tercera - "))
        << lineas[3].toStdString();
}

TEST_F(AvisoErrorComunTest, PasswordsNeverReachTheDialogOrTheLog) {
    // One password is in the error text as "Pwd=" and the other in the extra datum as "Password =
    // ", with blanks around the sign. Both values must be hidden, while the key stays visible, as
    // in "Pwd=****".
    const base::VbError err(-2147467259, "Login failed: PROVIDER=SQLOLEDB;Server=srv;UId=sa;Pwd=S3cr3t;", "ADO");
    gUtil().AvisoErrorComun(err, QString("Password = otra;"), "Conectar");
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_FALSE(dlg->questions()[0].prompt.contains("S3cr3t"));
    EXPECT_FALSE(dlg->questions()[0].prompt.contains("otra"));
    EXPECT_TRUE(dlg->questions()[0].prompt.contains("Pwd=****"));
    QFile log(QDir(base::dataDir()).filePath("QZERR.LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_FALSE(text.contains("S3cr3t"));
    EXPECT_FALSE(text.contains("otra"));
    EXPECT_EQ(text.count("\n"), 1); // one line per answer, the datum included
}

TEST_F(AvisoErrorComunTest, PideFechaLeavesTheArgumentWhenNothingIsChosen) {
    QString fecha = "05/03/2024";
    // No value stands for a dialog closed without a choice: the result is false and the argument
    // keeps its date.
    dlg->queueText(std::nullopt);
    EXPECT_FALSE(gUtil().PideFecha(fecha));
    EXPECT_EQ(fecha, "05/03/2024");
    // The typed date is read day first and written back in full, with two digits for day and month
    // and four for the year.
    dlg->queueText(QString("7/4/24"));
    EXPECT_TRUE(gUtil().PideFecha(fecha));
    EXPECT_EQ(fecha, "07/04/2024");

    // The picker takes the place of the dialog and receives the date held by the argument. One day
    // after 28 February 2024 is the 29th, as it is a leap year.
    UtilidadesComunes::setSelectorFecha([](const QDate& proposed) { return std::optional<QDate>(proposed.addDays(1)); });
    QDate d(2024, 2, 28);
    EXPECT_TRUE(gUtil().PideFecha(d));
    EXPECT_EQ(d, QDate(2024, 2, 29));
    // The picker is also set for the whole class, so it is taken out for the tests that follow.
    UtilidadesComunes::setSelectorFecha(nullptr);
}
