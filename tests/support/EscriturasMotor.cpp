/*
 * Records which parts of the program write to which tables during each test, and leaves a text
 * file per test beside the executable. instala hooks connections as they open; alEscribir then
 * stores, for a changed row, the raw call stack, table, operation and trigger depth under the
 * running test. escuchaPruebas adds the listener that notes finished tests, without which guarda
 * has nothing to save. Addresses become names in guarda, which is to run after the tests. The
 * hook, the listener and the saving share estado() under its mutex.
 */
#include "support/EscriturasMotor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <backtrace.h>
#include <cxxabi.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

// The engine's pre-update hook: built into the system's library, declared by its header only under
// a macro that the precompiled header has already passed.
extern "C" {
void* sqlite3_preupdate_hook(sqlite3*,
                             void (*)(void*, sqlite3*, int, const char*, const char*, sqlite3_int64, sqlite3_int64),
                             void*);
int sqlite3_preupdate_depth(sqlite3*);
}

namespace testsupport::escrituras {
namespace {

// Deeper stacks lose their outermost frames.
constexpr int kMarcos = 64;

// One distinct write. A set of these keeps a loop of 1000 inserts from one place as a single
// entry, since stack, table, operation and depth are all equal.
struct Escritura {
    int pila;
    std::string tabla;
    char tipo;
    int profundidad;
    bool operator<(const Escritura& o) const {
        return std::tie(pila, tabla, tipo, profundidad) < std::tie(o.pila, o.tabla, o.tipo, o.profundidad);
    }
};

// A stack's number in pilas is its index in marcos, so the two grow together and nothing is erased
// from either. corridas also holds tests that wrote nothing.
struct Estado {
    std::mutex m;
    std::unordered_map<std::string, int> pilas; // raw stack bytes -> its number
    std::vector<std::vector<void*>> marcos; // by number
    std::map<std::string, std::set<Escritura>> porPrueba;
    std::set<std::string> corridas;
};

Estado& estado() {
    static Estado* e = new Estado; // lives until the process ends: connections may close after main
    return *e;
}

std::string pruebaActual() {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!t) return std::string();
    return std::string(t->test_suite_name()) + '.' + t->name();
}

void alEscribir(void*, sqlite3* db, int op, const char* base, const char* tabla, sqlite3_int64, sqlite3_int64) {
    if (!tabla || std::strncmp(tabla, "sqlite_", 7) == 0) return;
    (void)base;
    const std::string prueba = pruebaActual();
    // Writes outside a running test have no name to be filed under.
    if (prueba.empty()) return;
    void* pcs[kMarcos];
    const int n = backtrace(pcs, kMarcos);
    const char tipo = op == SQLITE_INSERT ? 'I' : op == SQLITE_DELETE ? 'D' : 'U';
    std::string t(tabla);
    for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
    Estado& e = estado();
    const std::lock_guard<std::mutex> bloqueo(e.m);
    // The bytes of the n addresses are the key, so equal call paths share one number.
    const std::string clave(reinterpret_cast<const char*>(pcs), sizeof(void*) * size_t(n));
    auto it = e.pilas.find(clave);
    if (it == e.pilas.end()) {
        it = e.pilas.emplace(clave, int(e.marcos.size())).first;
        e.marcos.emplace_back(pcs, pcs + n);
    }
    // Depth is 0 for a direct statement, 1 for a write made by a trigger it fired, 2 for a trigger
    // fired by that one.
    e.porPrueba[prueba].insert(Escritura{it->second, std::move(t), tipo, sqlite3_preupdate_depth(db)});
}

int engancha(sqlite3* db, char**, const sqlite3_api_routines*) {
    // A connection has a single pre-update hook: another call to set one would replace this.
    sqlite3_preupdate_hook(db, &alEscribir, nullptr);
    return SQLITE_OK;
}

class Oyente : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& t) override {
        Estado& e = estado();
        const std::lock_guard<std::mutex> bloqueo(e.m);
        e.corridas.insert(std::string(t.test_suite_name()) + '.' + t.name());
    }
};

// A function's name as the list of writers gives it: qualified, without namespaces it cannot know
// (an unnamed one), parameters, or the lambda it ran in.
QString nombreDe(const char* crudo) {
    QString n;
    if (crudo[0] == '_' && crudo[1] == 'Z') {
        int st = 0;
        char* d = abi::__cxa_demangle(crudo, nullptr, nullptr, &st);
        n = QString::fromUtf8(st == 0 && d ? d : crudo);
        // The demangler allocates its answer with malloc; free accepts the null of a failure.
        std::free(d);
    } else {
        n = QString::fromUtf8(crudo);
    }
    // Leaves a::f(int) from a::f(int)::{lambda()#1}::operator()() const, which the scan then cuts
    // to a::f.
    const qsizetype lambda = n.indexOf(QLatin1String("::{lambda"));
    if (lambda >= 0) n.truncate(lambda);
    // Must go before the scan below, which would stop at its opening parenthesis and leave an
    // empty name.
    n.remove(QStringLiteral("(anonymous namespace)::"));
    // The name runs from the last space outside angle brackets to the first parenthesis outside
    // them: int a::b<c, d>::e(int) gives a::b<c, d>::e. A space or parenthesis that belongs to an
    // operator's name does not count.
    int profundidad = 0;
    qsizetype corte = n.size(), espacio = -1;
    for (qsizetype i = 0; i < n.size(); ++i) {
        const QChar c = n.at(i);
        if (c == u'<') ++profundidad;
        else if (c == u'>') --profundidad;
        else if (profundidad == 0 && c == u' ' && !n.mid(i + 1).startsWith(QLatin1String("operator")) &&
                 !n.left(i).endsWith(QLatin1String("operator")))
            espacio = i;
        else if (profundidad == 0 && c == u'(' && !n.left(i).endsWith(QLatin1String("operator"))) {
            corte = i;
            break;
        }
    }
    n.truncate(corte);
    if (espacio >= 0 && espacio < corte) n = n.mid(espacio + 1);
    return n;
}

struct Simbolos {
    QString raiz = QStringLiteral(AGENDA_SOURCE_DIR "/src/");
    QStringList marcos;
};

// Called for one address, once per function inlined there and innermost first; returning 0 asks
// for the next.
int alSimbolo(void* datos, uintptr_t, const char* archivo, int, const char* funcion) {
    auto* s = static_cast<Simbolos*>(datos);
    if (!archivo || !funcion) return 0;
    // The compiler names a source by its path from the build folder ("../src/...") or in full.
    // A frame of the tests themselves is marked as such: a write it makes while the program waits
    // further out (another workstation acting at a moment of the program's) is the test's.
    QString ruta = QDir::cleanPath(QString::fromUtf8(archivo));
    if (ruta.startsWith(s->raiz)) {
        ruta = ruta.mid(s->raiz.size());
    } else if (ruta.startsWith(QLatin1String(AGENDA_SOURCE_DIR "/tests/"))) {
        s->marcos << QStringLiteral("tests|");
        return 0;
    } else if (ruta.startsWith(QLatin1String("../"))) {
        while (ruta.startsWith(QLatin1String("../"))) ruta = ruta.mid(3);
        if (ruta.startsWith(QLatin1String("tests/"))) {
            s->marcos << QStringLiteral("tests|");
            return 0;
        }
        if (!ruta.startsWith(QLatin1String("src/"))) return 0;
        // ../src/data/x.cpp has become src/data/x.cpp and ends as data/x.cpp, the same as a full
        // path gives.
        ruta = ruta.mid(4);
    } else {
        return 0;
    }
    s->marcos << ruta + QLatin1Char('|') + nombreDe(funcion);
    return 0;
}

void sinSimbolo(void*, const char*, int) {}

} // namespace

// Takes effect for connections opened after this call.
void instala() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&engancha)); }

// The test framework takes ownership of the listener and deletes it.
void escuchaPruebas() { ::testing::UnitTest::GetInstance()->listeners().Append(new Oyente); }

void guarda() {
    QElapsedTimer reloj;
    reloj.start();
    struct AlSalir {
        QElapsedTimer& r;
        ~AlSalir() {
            if (qEnvironmentVariableIsSet("AGENDA_ESCRITURAS_TIEMPO"))
                std::fprintf(stderr, "escrituras: %lld ms\n", static_cast<long long>(r.elapsed()));
        }
    } alSalir{reloj};
    Estado& e = estado();
    const std::lock_guard<std::mutex> bloqueo(e.m);
    if (e.corridas.empty()) return;
    backtrace_state* st = backtrace_create_state(nullptr, 0, &sinSimbolo, nullptr);
    // Each stack's program frames, innermost first, each named once.
    std::unordered_map<uintptr_t, QStringList> porDireccion;
    // Sized up front, so the references cadena returns stay valid.
    std::vector<QString> cadenas(e.marcos.size());
    std::vector<bool> hecha(e.marcos.size(), false);
    const auto cadena = [&](int k) -> const QString& {
        if (hecha[size_t(k)]) return cadenas[size_t(k)];
        QStringList todos;
        const std::vector<void*>& pcs = e.marcos[size_t(k)];
        // Frame 0 is alEscribir itself.
        for (size_t i = 1; i < pcs.size(); ++i) {
            const uintptr_t pc = reinterpret_cast<uintptr_t>(pcs[i]) - 1; // the call, not the return
            auto it = porDireccion.find(pc);
            if (it == porDireccion.end()) {
                Simbolos s;
                if (st) backtrace_pcinfo(st, pc, &alSimbolo, &sinSimbolo, &s);
                it = porDireccion.emplace(pc, s.marcos).first;
            }
            for (const QString& m : it->second)
                if (todos.isEmpty() || todos.last() != m) todos << m;
        }
        hecha[size_t(k)] = true;
        cadenas[size_t(k)] = todos.join(QLatin1Char(';'));
        return cadenas[size_t(k)];
    };
    const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/escrituras");
    QDir().mkpath(carpeta);
    // The executable's modification time heads each file, so a rebuilt program writes its files
    // again.
    const QString sello =
        QString::number(QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toMSecsSinceEpoch());
    for (const std::string& prueba : e.corridas) {
        // Parameterised tests have slashes in their names: A/B.C/0 is saved as A_B.C_0.txt.
        const QString archivo = carpeta + QLatin1Char('/') +
                                QString::fromStdString(prueba).replace(QLatin1Char('/'), QLatin1Char('_')) +
                                QStringLiteral(".txt");
        // An account of this build is there already (the same test's run under the other locale):
        // the names are not looked up again.
        if (QFile previa(archivo); previa.open(QIODevice::ReadOnly) && QString::fromUtf8(previa.readLine()).trimmed() == sello)
            continue;
        QStringList lineas;
        const auto it = e.porPrueba.find(prueba);
        // A test without writes still gets a file, with the stamp and an empty line.
        if (it != e.porPrueba.end())
            for (const Escritura& w : it->second) {
                const QString& c = cadena(w.pila);
                if (!c.contains(QLatin1Char('/'))) continue; // no frame of the program

                lineas << QStringLiteral("%1\t%2\t%3\t%4")
                              .arg(QChar::fromLatin1(w.tipo), QString::fromStdString(w.tabla))
                              .arg(w.profundidad)
                              .arg(c);
            }
        // Stacks that differ by address can read alike once named, as with two calls from one
        // function. Sorting makes the order independent of stack numbers.
        lineas.removeDuplicates();
        lineas.sort();
        // Replaces the file in one step at commit, so a reader does not meet half a file.
        QSaveFile f(archivo);
        if (!f.open(QIODevice::WriteOnly)) continue;
        f.write((sello + QLatin1Char('\n') + lineas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        f.commit();
    }
}

} // namespace testsupport::escrituras
