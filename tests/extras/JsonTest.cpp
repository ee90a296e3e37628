// The JSON reader and the command scripts, as tables of cases: each input with the tree it gives
// (written back compactly) and the error text.
#include "base/ScriptedDialogs.h"
#include "extras/JSON.h"
#include "extras/cJSONScript.h"

#include <gtest/gtest.h>

using namespace extras;

namespace {

// A compact writing of a tree: objects {k=v,...}, lists [v,...], texts "..", numbers as they
// read, true/false, null, and ~ for the empty value.
QString dump(const JsonValue& v) {
    if (v.isEmpty()) return QStringLiteral("~");
    if (v.isNull()) return QStringLiteral("null");
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNumber()) return v.toNumber().texto(QLatin1Char('.'));
    if (v.isText()) return QLatin1Char('"') + v.toText() + QLatin1Char('"');
    QStringList partes;
    if (v.isList()) {
        for (const auto& i : v.list()) partes << dump(i);
        return QLatin1Char('[') + partes.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    for (const auto& p : v.dict().Items()) partes << p.first + QLatin1Char('=') + dump(p.second);
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

struct CasoJson {
    const char* entrada;
    const char* arbol;
    const char* errores;
};

} // namespace

TEST(JsonReader, TableOfDocuments) {
    const CasoJson casos[] = {
        // valid and lenient documents
        {"{}", "{}", ""},
        {"[]", "[]", ""},
        {"{} trailing text", "{}", ""},
        {"{a:1, 'b':'x', \"c\" : true}", "{a=1,b=\"x\",c=true}", ""},
        {"{'first name':'Ana'}", "{firstname=\"Ana\"}", ""},
        {"{'a':1 'b':2}", "{a=1,b=2}", ""},
        {"[1 2]", "[1,2]", ""},
        {"[,1]", "[1]", ""},
        {"[1.5, -2e3, .5, 0.10, 1E+2]", "[1.5,-2000,0.5,0.1,100]", ""},
        {"['\\u0041\\t\\'\\q', \"it's\"]", "[\"A\t'q\",\"it's\"]", ""},
        {"// line / comment\n/* block * comment */ ([1])", "[1]", ""},
        {"[null, false, {'k':[]}]", "[null,false,{k=[]}]", ""},
        {"{'x:y':1}", "{x:y=1}", ""},
        // not a document at the top level
        {"", "~", "Invalid JSON"},
        {"   ", "~", "Invalid JSON"},
        {"12", "~", "Invalid JSON"},
        {"'text'", "~", "Invalid JSON"},
        {"true", "~", "Invalid JSON"},
        // malformed documents: what was read survives with one line per problem
        {"[1,,2]", "[1]", "No coinciden los tipos: ,2]\r\n"},
        {"[1,]", "[1]", "No coinciden los tipos: ]\r\n"},
        {"{'a':1,'a':2}", "{a=1}", "Esta clave ya está asociada a un elemento de esta colección: a\r\n"},
        {"{'a':1", "{a=1}", "Missing '}': {'a':1\r\n"},
        {"[1", "[1]", "Missing ']': [1\r\n"},
        {"[1, 2, 3, 4, 5, 6, 7, 8, 9", "[1,2,3,4,5,6,7,8,9]", "Missing ']':  3, 4, 5, 6, 7, 8, 9\r\n"},
        {"{'a':tru}", "{a=false,tru}=~}", "Invalid Boolean at position 6 : tru}\r\nMissing '}': {'a':tru}\r\n"},
        {"{'a':nul}", "{a=~,nul}=~}", "Invalid null value at position 6 : nul}\r\nMissing '}': {'a':nul}\r\n"},
        {"{'a' 1}", "{a=1}", "Invalid Key at position 6 : a\r\n"},
        {"[1e99999]", "[]", "Desbordamiento: ]\r\n"},
        {"[79228162514264337593543950336]", "[]", "Desbordamiento: ]\r\n"},
        {"[79228162514264337593543950335]", "[79228162514264337593543950335]", ""},
        // a failed literal inside an array ends the array (it would read the same characters
        // again without end)
        {"[tru, 1]", "[false]", "Invalid Boolean at position 2 : tru, 1]\r\n"},
        {"[[nul], 2]", "[[~],~]",
         "Invalid null value at position 3 : nul], 2]\r\nInvalid null value at position 3 : nul], 2]\r\n"},
        // "\u" with fewer than four digits adds nothing and stops at the end of the text
        {"['a\\u41']", "[\"a\"]", "Missing ']': ['a\\u41']\r\n"},
        {"['\\u", "[\"\"]", "Missing ']': ['\\u\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        const JsonValue v = JSON::ParseJson(QString::fromUtf8(c.entrada));
        EXPECT_EQ(dump(v), QString::fromUtf8(c.arbol));
        EXPECT_EQ(JSON::ParserErrors(), QString::fromUtf8(c.errores));
    }
}

TEST(JsonReader, DeepNestingEndsWithAMessage) {
    const int hondo = 100000;
    const QString texto = QString(hondo, QLatin1Char('[')) + QString(hondo, QLatin1Char(']'));
    const JsonValue v = JSON::ParseJson(texto);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_TRUE(JSON::ParserErrors().startsWith(QStringLiteral("Nesting deeper than 256 levels")))
        << JSON::ParserErrors().toStdString();

    const QString permitido =
        QString(JSON::kProfundidadMaxima, QLatin1Char('[')) + QString(JSON::kProfundidadMaxima, QLatin1Char(']'));
    EXPECT_TRUE(JSON::ParseJson(permitido).isList());
    EXPECT_EQ(JSON::ParserErrors(), QString());
}

namespace {
struct CasoScript {
    const char* script;
    const char* salida;
};
} // namespace

class JsonScript : public ::testing::Test {
protected:
    void SetUp() override {
        auto d = std::make_unique<base::ScriptedDialogs>();
        dlg = d.get();
        previo = base::setDialogs(std::move(d));
    }
    void TearDown() override { base::setDialogs(std::move(previo)); }
    base::ScriptedDialogs* dlg = nullptr;
    std::unique_ptr<base::Dialogs> previo;
};

TEST_F(JsonScript, TableOfScripts) {
    const CasoScript casos[] = {
        {"[]", ""},
        {"['a', null, 'b']", "anullb"},
        {"[{'set':{'name':'x','value':'1'}}, {'get':{'name':'x','default':'d'}}]", "1"},
        {"[{'get':{'name':'nunca','default':'d'}}]", "d"},
        {"[{'set':{'name':'y','value':'1'}}, {'set':{'name':'y','value':'2'}}, {'get':{'name':'y'}}]", "2"},
        {"[{'set':{'name':'z','value':''}}, {'get':{'name':'z','default':'d'}}]", "d"},
        {"[{'if':{'value1':'abc','value2':'ABC','type':'eq','true':'yes','false':'no'}}]", "yes"},
        {"[{'if':{'value1':'10','value2':'9','type':'gt','true':'yes','false':'no'}}]", "no"},
        {"[{'if':{'value1':'b','value2':'a','type':'GT','true':'yes','false':'no'}}]", "yes"},
        {"[{'if':{'value1':'a','value2':'a','type':'gte','true':'yes','false':'no'}}]", "yes"},
        {"[{'if':{'value1':'A','value2':'a','type':'lte','true':'yes','false':'no'}}]", "yes"},
        {"[{'if':{'value1':'a','value2':'a','true':'yes','false':'no'}}]", "no"},
        {"[{'if':{'value1':'a','value2':'a','type':'ne','true':'yes','false':'no'}}]", "no"},
        {"[{'switch':{'case':'B','default':'dflt','items':[{'case':'a','return':'1'},{'case':'b','return':'2'}]}}]", "2"},
        {"[{'switch':{'case':'c','default':'dflt','items':[{'case':'a','return':'1'}]}}]", "dflt"},
        {"[{'switch':{'case':'x','default':'d'}}]", "d"},
        {"[{'price':{'a':'1','b':'2'}}]", "<%PRICE(1,2)%>"},
        {"[{'price':'x'}]", "<%PRICE(x)%>"},
        {"[{'price':[]}]", "<%PRICE()%>"},
        {"[{'price':{'n':1.5}}]", "<%PRICE(1,5)%>"},
        {"[{'Return':'x', 'RETURN2':'y'}]", "x<%RETURN2(y)%>"},
        {"[[1.5, true, null, 'z']]", "1.5truenullz"},
        {"[{'return':{'if':1}}]", ""},
        {"{'return':'raiz objeto'}", "raiz objeto"},
        {"[{'set':{'name':'n','value':{'get':{'name':'x'}}}}, {'get':{'name':'n'}}]", "1"},
    };
    cJSONScript s; // one instance: variables live across Eval calls
    for (const auto& c : casos) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(s.Eval(QString::fromUtf8(c.script)), QString::fromUtf8(c.salida));
        EXPECT_EQ(s.Profundidad(), 0);
    }
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(JsonScript, DialogsAndParserErrors) {
    cJSONScript s;
    dlg->queueText(QStringLiteral("Juan"));
    EXPECT_EQ(s.Eval(QStringLiteral("[{'alert':{'message':'Hola','title':'T'}},"
                                    "{'input':{'prompt':'Nombre?','title':'Alta','default':'x'}}]")),
              QStringLiteral("Juan"));
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_EQ(dlg->questions()[0].prompt, QStringLiteral("Hola"));
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("T"));
    EXPECT_EQ(dlg->questions()[0].flags, base::vb::Information);
    EXPECT_EQ(dlg->questions()[1].kind, QStringLiteral("InputBox"));
    dlg->clear();
    dlg->queueText(std::nullopt);
    EXPECT_EQ(s.Eval(QStringLiteral("[{'input':{'prompt':'p'}}]")), QString());

    // The switch's default runs first, even when an item matches.
    dlg->clear();
    EXPECT_EQ(s.Eval(QStringLiteral("[{'switch':{'default':{'alert':{'message':'d'}},'case':'a',"
                                    "'items':[{'case':'a','return':'A'}]}}]")),
              QStringLiteral("A"));
    EXPECT_EQ(dlg->questions().size(), 1);

    dlg->clear();
    EXPECT_EQ(s.Eval(QStringLiteral("[1")), QString());
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Parser Error"));
    EXPECT_EQ(dlg->questions()[0].prompt, QStringLiteral("Missing ']': [1\r\n"));
    EXPECT_EQ(dlg->questions()[0].flags, base::vb::Exclamation);
}

TEST_F(JsonScript, NestingLimit) {
    cJSONScript s;
    auto anidado = [](int n) {
        return QLatin1Char('[') + QString(n, QLatin1Char('[')) + QStringLiteral("'t'") + QString(n, QLatin1Char(']')) +
               QLatin1Char(']');
    };
    EXPECT_EQ(s.Eval(anidado(40)), QStringLiteral("t"));
    EXPECT_EQ(s.Eval(anidado(41)), QStringLiteral("ERROR: Nesting level exceeded."));
    EXPECT_EQ(s.Profundidad(), 0);
}

// A few lines that double a variable again and again, or loop through many values, stop at the
// limits with one message and no result; the nesting limit stays as it was.
TEST_F(JsonScript, ScriptsThatGrowWithoutBoundStop) {
    QString duplica = QStringLiteral("[{'set':{'name':'x','value':'0123456789abcdef'}}");
    for (int i = 0; i < 40; ++i)
        duplica += QStringLiteral(",{'set':{'name':'x','value':[{'get':{'name':'x'}},{'get':{'name':'x'}}]}}");
    duplica += QStringLiteral(",{'get':{'name':'x'}}]");
    QString muchos = QStringLiteral("[[");
    for (int i = 0; i < cJSONScript::kPasosMaximos + 10; ++i) muchos += QStringLiteral("null,");
    muchos += QStringLiteral("'fin']]");
    // One value of the largest size, copied into many variables: each is within its limit, all of
    // them together are not.
    QString copias = QStringLiteral("[{'set':{'name':'x','value':'0123456789abcdef'}}");
    for (int i = 0; i < 16; ++i)
        copias += QStringLiteral(",{'set':{'name':'x','value':[{'get':{'name':'x'}},{'get':{'name':'x'}}]}}");
    for (int i = 0; i < 40; ++i)
        copias += QStringLiteral(",{'set':{'name':'v%1','value':{'get':{'name':'x'}}}}").arg(i);
    copias += QStringLiteral(",'fin']");
    const struct {
        QString script;
        const char* motivo;
    } casos[] = {{duplica, "caracteres"}, {muchos, "pasos"}, {copias, "en total"}};
    for (const auto& c : casos) {
        cJSONScript s;
        dlg->clear();
        EXPECT_EQ(s.Eval(c.script), QString());
        ASSERT_EQ(dlg->questions().size(), 1) << c.motivo;
        EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Error en el script"));
        EXPECT_TRUE(dlg->questions()[0].prompt.contains(QLatin1String(c.motivo))) << dlg->questions()[0].prompt.toStdString();
        EXPECT_EQ(s.Profundidad(), 0);
        EXPECT_LE(s.TotalVariables(), cJSONScript::kTotalMaximo);
        // The same instance runs a script within the limits afterwards.
        EXPECT_EQ(s.Eval(QStringLiteral("['ok']")), QStringLiteral("ok"));
    }
    // Up to the limit a value is whole.
    cJSONScript s;
    const QString grande(cJSONScript::kLargoMaximo, QLatin1Char('a'));
    EXPECT_EQ(s.Eval(QStringLiteral("['") + grande + QStringLiteral("']")).size(), cJSONScript::kLargoMaximo);
}
