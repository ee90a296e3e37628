// A pass of the window system inside an operation paints and runs nothing else: a timer that comes
// due meanwhile (the notification poll, a list refresh) fires after the operation, not inside it,
// and only if the program still has it running then.
#include "base/Cede.h"
#include "base/Operacion.h"
#include "base/Reloj.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QThread>
#include <QTimerEvent>
#include <QVariantAnimation>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Runs the event loop (gate open) until `listo` or for `ms` at most.
void bombea(int ms, const std::function<bool()>& listo = [] { return false; }) {
    QElapsedTimer limite;
    limite.start();
    while (!listo() && limite.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(Cede, ATimerDueDuringThePassFiresOnlyAfterIt) {
    int disparos = 0;
    base::Reloj reloj;
    reloj.setSingleShot(true);
    QObject::connect(&reloj, &QTimer::timeout, [&] { ++disparos; });
    reloj.start(100);
    QThread::msleep(120);
    for (int i = 0; i < 5; ++i) base::CedeAlSistema();
    EXPECT_EQ(disparos, 0) << "a timer ran inside the operation";
    // Held, not lost: it fires once the operation has ended.
    bombea(5000, [&] { return disparos > 0; });
    EXPECT_EQ(disparos, 1);
}

// A timer an object started for itself: not the program's way (it is Qt's, and runs).
struct RelojPropio : QObject {
    int id = 0;
    std::function<void()> alVencer;
    void timerEvent(QTimerEvent* e) override {
        if (e->timerId() == id && alVencer) alVencer();
    }
};

// Every kind of program timer, with the kinds and intervals the program's timers have, come due
// inside an operation that waits longer than its interval, then left running, stopped, restarted
// or deleted by the program before the operation ends.
enum class Clase { Repetido, DeUnDisparo, LlamadaDiferida };
enum class Luego { Nada, Parado, Reiniciado, Borrado };

struct Reloj {
    virtual ~Reloj() = default;
    virtual void inicia(int ms, Qt::TimerType tipo) = 0;
    virtual void para() = 0;
    virtual void reinicia(int ms, Qt::TimerType tipo) = 0;
    virtual void borra() = 0;
    std::function<void()> alVencer;
};

struct RelojQTimer : Reloj {
    explicit RelojQTimer(bool unDisparo) {
        t = new base::Reloj;
        t->setSingleShot(unDisparo);
        QObject::connect(t, &base::Reloj::timeout, [this] { alVencer(); });
    }
    ~RelojQTimer() override { delete t.data(); }
    void inicia(int ms, Qt::TimerType tipo) override {
        t->setTimerType(tipo);
        t->start(ms);
    }
    void para() override { t->stop(); }
    void reinicia(int, Qt::TimerType) override { t->start(); }
    void borra() override { delete t.data(); }
    QPointer<base::Reloj> t;
};

struct RelojLlamada : Reloj {
    RelojLlamada() : contexto(new QObject) {}
    ~RelojLlamada() override { delete contexto.data(); }
    void inicia(int ms, Qt::TimerType tipo) override {
        base::Reloj::UnaVez(ms, tipo, contexto.data(), [this] { alVencer(); });
    }
    void para() override {}
    void reinicia(int, Qt::TimerType) override {}
    void borra() override { delete contexto.data(); }
    QPointer<QObject> contexto;
};

const char* nombre(Qt::TimerType t) {
    return t == Qt::PreciseTimer ? "precise" : t == Qt::CoarseTimer ? "coarse" : "very coarse";
}

struct Caso {
    Clase clase;
    Qt::TimerType tipo;
    int ms;
    Luego luego;
    std::unique_ptr<Reloj> reloj;
    std::vector<qint64> disparos; // when it fired, from the start of the operation
    // Just before and just after the program's restart: a loaded machine may take the process off
    // the processor between the restart and the clock's reading.
    qint64 reiniciadoAntes = -1;
    qint64 reiniciado = -1;

    std::string texto() const {
        static const char* clases[] = {"timer", "single-shot timer", "delayed single-shot call"};
        static const char* luegos[] = {"left running", "stopped", "restarted", "deleted"};
        return std::string(clases[int(clase)]) + ", " + nombre(tipo) + " " + std::to_string(ms) + " ms, " +
               luegos[int(luego)];
    }
    bool repite() const { return clase == Clase::Repetido; }
    // The interval it keeps: a very coarse timer keeps whole seconds (half a second up).
    qint64 intervalo() const { return tipo == Qt::VeryCoarseTimer ? (ms + 500) / 1000 * 1000 : ms; }
    // How early and how late it may fire: its kind's accuracy, and a loaded machine's delay.
    qint64 temprano() const {
        switch (tipo) {
        case Qt::PreciseTimer: return 1;
        case Qt::CoarseTimer: return ms / 20 + 1;
        case Qt::VeryCoarseTimer: return 500;
        }
        return 0;
    }
    qint64 tarde() const { return temprano() + 300; }
};

// Each program timer held by an operation fires once after it, and then keeps its own interval
// and kind: precise, coarse and very coarse, from the shortest the program could use to the longest
// a wait lasts, whatever Qt makes of the kind and the interval. One the program stopped, restarted or
// deleted meanwhile follows what the program did. The cases run side by side in one operation.
TEST(Cede, AHeldTimerFiresOnceAfterTheOperationAndThenKeepsItsIntervalAndKind) {
    std::vector<Caso> casos;
    for (const Clase clase : {Clase::Repetido, Clase::DeUnDisparo, Clase::LlamadaDiferida})
        for (const Qt::TimerType tipo : {Qt::PreciseTimer, Qt::CoarseTimer, Qt::VeryCoarseTimer})
            for (const int ms : {5, 100, 1000, 2500}) {
                if (tipo == Qt::VeryCoarseTimer && ms < 1000) continue; // kept in whole seconds
                for (const Luego luego : {Luego::Nada, Luego::Parado, Luego::Reiniciado, Luego::Borrado}) {
                    if (clase == Clase::LlamadaDiferida && (luego == Luego::Parado || luego == Luego::Reiniciado))
                        continue; // the program has no handle on it
                    casos.push_back(Caso{clase, tipo, ms, luego, nullptr, {}, -1});
                }
            }
    QElapsedTimer cronometro;
    cronometro.start();
    for (Caso& c : casos) {
        switch (c.clase) {
        case Clase::Repetido: c.reloj = std::make_unique<RelojQTimer>(false); break;
        case Clase::DeUnDisparo: c.reloj = std::make_unique<RelojQTimer>(true); break;
        case Clase::LlamadaDiferida: c.reloj = std::make_unique<RelojLlamada>(); break;
        }
        c.reloj->alVencer = [&c, &cronometro] { c.disparos.push_back(cronometro.elapsed()); };
    }
    qint64 fin = 0;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        for (Caso& c : casos) c.reloj->inicia(c.ms, c.tipo);
        // Longer than every interval: a very coarse 2.5 s timer comes due within 3.5 s.
        base::Compuerta::Atiende(3700, false);
        for (Caso& c : casos) {
            switch (c.luego) {
            case Luego::Nada: break;
            case Luego::Parado: c.reloj->para(); break;
            case Luego::Reiniciado:
                c.reiniciadoAntes = cronometro.elapsed();
                c.reloj->reinicia(c.ms, c.tipo);
                c.reiniciado = cronometro.elapsed();
                break;
            case Luego::Borrado: c.reloj->borra(); break;
            }
        }
        // The short ones restarted come due again inside the operation; the long ones after it.
        base::Compuerta::Atiende(300, false);
        fin = cronometro.elapsed();
    }
    const auto completo = [](const Caso& c) { return c.disparos.size() >= 2; };
    bombea(8000, [&] {
        return std::all_of(casos.begin(), casos.end(), [&](const Caso& c) {
            return completo(c) || !c.repite() || c.luego == Luego::Parado || c.luego == Luego::Borrado;
        });
    });
    bombea(200);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto());
        EXPECT_TRUE(c.disparos.empty() || c.disparos.front() >= fin) << "it ran inside the operation";
        if (c.luego == Luego::Parado || c.luego == Luego::Borrado) {
            EXPECT_TRUE(c.disparos.empty()) << "a timer the program stopped or deleted ran";
            continue;
        }
        if (c.disparos.empty()) {
            ADD_FAILURE() << "the held timer never ran again";
            continue;
        }
        // Once: as the operation ends, or when the program's restart made it due.
        const bool reiniciado = c.luego == Luego::Reiniciado;
        const qint64 debidoDesde = reiniciado ? std::max(fin, c.reiniciadoAntes + c.intervalo()) : fin;
        const qint64 debido = reiniciado ? std::max(fin, c.reiniciado + c.intervalo()) : fin;
        EXPECT_GE(c.disparos.front(), debidoDesde - c.temprano());
        EXPECT_LE(c.disparos.front(), debido + c.tarde());
        if (!c.repite()) {
            EXPECT_EQ(c.disparos.size(), 1u) << "a single shot ran again";
            continue;
        }
        // Then on its own interval.
        if (c.disparos.size() < 2) {
            ADD_FAILURE() << "it did not run on its interval";
            continue;
        }
        // A repeating timer keeps its phase: a first run a loaded machine made late is followed by
        // the next one on schedule, that much sooner.
        const qint64 paso = c.disparos[1] - c.disparos[0];
        const qint64 retraso = std::max<qint64>(0, c.disparos[0] - debidoDesde);
        // Qt sets the next run from when the first one came due, not from when a loaded machine ran
        // it: a coarse first run due early by its kind's allowance and run late looks on time, and
        // the next may come due early by the allowance again.
        EXPECT_GE(paso, c.intervalo() - 2 * c.temprano() - retraso);
        EXPECT_LE(paso, c.intervalo() + c.tarde());
    }
}

// What the event dispatcher runs for the object's timer `id`: its interval and kind as Qt keeps them
// (Qt makes a coarse timer of 20 s or more a very coarse one, in whole seconds).
std::pair<qint64, Qt::TimerType> comoCorre(QObject* o, int id) {
    for (const QAbstractEventDispatcher::TimerInfo& i : QAbstractEventDispatcher::instance()->registeredTimers(o))
        if (i.timerId == id) return {i.interval, i.timerType};
    return {-1, Qt::PreciseTimer};
}

// How far from its interval the next run of a timer of that kind may be reported.
qint64 holgura(Qt::TimerType tipo, int ms) { return (tipo == Qt::VeryCoarseTimer ? 1000 : ms / 20) + 150; }

// Every interval the program's timers have, from 100 ms (menus, lists) and 400 ms (the panel's
// side) to 60 s (the start-up's wait), in every kind, held when it comes due inside an operation
// (as the event dispatcher delivers it): after the operation it fires once and is back on the event
// dispatcher as Qt ran it before, next due one interval later. A delayed single-shot call (the
// screen capture's wait is one) is held too, at every one of those intervals: it runs once after
// the operation and leaves nothing to run again.
TEST(Cede, EveryIntervalOfTheProgramComesBackAsQtRanIt) {
    for (const Qt::TimerType tipo : {Qt::PreciseTimer, Qt::CoarseTimer, Qt::VeryCoarseTimer})
        for (const int ms : {100, 400, 1000, 5000, 15000, 20000, 30000, 60000}) {
            if (tipo == Qt::VeryCoarseTimer && ms < 1000) continue; // kept in whole seconds
            SCOPED_TRACE(std::string(nombre(tipo)) + " " + std::to_string(ms) + " ms");
            base::Reloj temporizador;
            temporizador.setTimerType(tipo);
            int deTemporizador = 0;
            QObject::connect(&temporizador, &base::Reloj::timeout, [&] { ++deTemporizador; });
            temporizador.start(ms);
            // The delayed call's own timer, the context's child.
            int deLlamada = 0;
            QObject contexto;
            base::Reloj::UnaVez(ms, tipo, &contexto, [&] { ++deLlamada; });
            const QPointer<base::Reloj> llamada = contexto.findChild<base::Reloj*>();
            ASSERT_TRUE(llamada) << "the delayed call has no timer of the program's";
            const auto antesTemporizador = comoCorre(&temporizador, temporizador.timerId());
            {
                base::Operacion operacion;
                ASSERT_TRUE(operacion);
                QTimerEvent t1(temporizador.timerId()), t3(llamada->timerId());
                QCoreApplication::sendEvent(&temporizador, &t1);
                QCoreApplication::sendEvent(llamada, &t3);
                EXPECT_EQ(deTemporizador, 0) << "it ran inside the operation";
                EXPECT_EQ(deLlamada, 0) << "the delayed call ran inside the operation";
            }
            bombea(1000, [&] { return deTemporizador > 0 && deLlamada > 0; });
            EXPECT_EQ(deTemporizador, 1);
            EXPECT_EQ(deLlamada, 1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(llamada) << "the delayed call is still there to run again";
            EXPECT_TRUE(temporizador.isActive());
            EXPECT_EQ(temporizador.interval(), ms);
            EXPECT_EQ(temporizador.timerType(), tipo);
            EXPECT_EQ(comoCorre(&temporizador, temporizador.timerId()), antesTemporizador);
            EXPECT_NEAR(temporizador.remainingTime(), ms, holgura(tipo, ms));
        }
}

// The notification poll's own interval, really come due: a 20 s timer of the default kind (which
// Qt runs as a very coarse one) that comes due while an operation runs fires once after it and is
// next due 20 s later.
TEST(Cede, TheTwentySecondPollComingDueInsideAnOperationRunsAgainAfterIt) {
    base::Reloj sondeo;
    sondeo.setInterval(20000);
    int deSondeo = 0;
    QObject::connect(&sondeo, &base::Reloj::timeout, [&] { ++deSondeo; });
    QElapsedTimer cronometro;
    cronometro.start();
    sondeo.start();
    bombea(18500);
    ASSERT_EQ(deSondeo, 0);
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        // Whole seconds: due at 20 s, at most a second either side.
        base::Compuerta::Atiende(int(std::max<qint64>(0, 21800 - cronometro.elapsed())), false);
        EXPECT_EQ(deSondeo, 0) << "it ran inside the operation";
    }
    bombea(1000, [&] { return deSondeo > 0; });
    EXPECT_EQ(deSondeo, 1) << "the poll did not run again after the operation";
    EXPECT_TRUE(sondeo.isActive());
    EXPECT_NEAR(sondeo.remainingTime(), 20000, holgura(Qt::VeryCoarseTimer, 20000));
}

// Qt's own timers (an animation, a blinking cursor, a layout) go on inside an operation: they
// paint, and a wait's own steps may need them. So does every timer and delayed call that is not a
// Reloj (code linked into the program but not of it, such as a benchmark answering a dialog).
TEST(Cede, QtsOwnTimersRunInsideAnOperation) {
    QVariantAnimation animacion;
    animacion.setStartValue(0);
    animacion.setEndValue(1000);
    animacion.setDuration(10000);
    int pasos = 0;
    QObject::connect(&animacion, &QVariantAnimation::valueChanged, [&] { ++pasos; });
    int crudo = 0, llamada = 0, delObjeto = 0;
    QTimer ajeno;
    QObject::connect(&ajeno, &QTimer::timeout, [&] { ++crudo; });
    RelojPropio objeto;
    objeto.alVencer = [&] { ++delObjeto; };
    base::Operacion operacion;
    animacion.start();
    ajeno.start(10);
    objeto.id = objeto.startTimer(10);
    QTimer::singleShot(0, [&] { ++llamada; });
    const int alEmpezar = pasos;
    for (int i = 0; i < 50 && (pasos == alEmpezar || !crudo || !llamada || !delObjeto); ++i)
        base::Compuerta::Atiende(20, false);
    EXPECT_GT(pasos, alEmpezar);
    EXPECT_GT(crudo, 0) << "a timer not of the program's was held";
    EXPECT_GT(delObjeto, 0) << "an object's own timer was held";
    EXPECT_EQ(llamada, 1) << "a zero-time call not of the program's was held";
    objeto.killTimer(objeto.id);
}

// The program's work for the next turn runs in the order it was asked, however it was asked (a
// zero-time call with or without a context, a deferral), outside an action and after one.
TEST(Cede, ElTrabajoDiferidoCorreEnElOrdenPedido) {
    for (const bool enAccion : {false, true}) {
        SCOPED_TRACE(enAccion ? "after an action" : "outside an action");
        QString orden;
        QObject contexto;
        {
            std::optional<base::Operacion> operacion;
            if (enAccion) operacion.emplace();
            base::Reloj::UnaVez(0, &contexto, [&] { orden += QLatin1Char('A'); });
            base::Operacion::AlTerminar([&] { orden += QLatin1Char('B'); });
            base::Reloj::UnaVez(0, nullptr, [&] { orden += QLatin1Char('C'); });
            base::Operacion::AlTerminar([&] { orden += QLatin1Char('D'); }, &contexto);
            base::Operacion::AlTerminar([&] { orden += QLatin1Char('E'); });
            if (enAccion) base::Compuerta::Atiende(50, false);
            if (enAccion) EXPECT_TRUE(orden.isEmpty()) << "it ran inside the action";
        }
        bombea(2000, [&] { return orden.size() == 5; });
        EXPECT_EQ(orden, QStringLiteral("ABCDE"));
    }
}

// A Reloj is the program's by its type, wherever it was made: one made on another thread and moved
// to the window thread, connected by name to a slot of Qt's, waits for the action's end.
TEST(Cede, UnRelojHechoEnOtroHiloEsDelPrograma) {
    QLabel campo(QStringLiteral("Pedido de presupuesto"));
    base::Reloj* reloj = nullptr;
    QThread* ventanas = QThread::currentThread();
    std::unique_ptr<QThread> otro(QThread::create([&] {
        reloj = new base::Reloj;
        reloj->moveToThread(ventanas);
    }));
    otro->start();
    ASSERT_TRUE(otro->wait(5000));
    ASSERT_NE(reloj, nullptr);
    const std::unique_ptr<base::Reloj> dueno(reloj);
    reloj->setSingleShot(true);
    QObject::connect(reloj, SIGNAL(timeout()), &campo, SLOT(clear()));
    bool dentro = false;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        reloj->start(20);
        base::Compuerta::Atiende(200, false);
        dentro = campo.text().isEmpty();
    }
    EXPECT_FALSE(dentro) << "the timer ran inside the action";
    bombea(2000, [&] { return campo.text().isEmpty(); });
    EXPECT_TRUE(campo.text().isEmpty()) << "the timer never ran";
}

// The gate knows the program's timers and deferred work because the program says so: every timer
// of the program is a base::Reloj, every delayed call goes through Reloj::UnaVez, every deferral
// through Operacion::AlTerminar. A raw Qt timer, delayed call, queued call or queued connection
// elsewhere in src/ would run the program's code where the gate takes it for Qt's; and the gate
// asks Qt only through its public interface, never its private memory.
TEST(Cede, ElProgramaNoUsaRelojesQueLaCompuertaNoPuedeJuzgar) {
    struct Prohibido {
        QRegularExpression patron;
        const char* porque;
        QStringList salvo; // the type's own files
    };
    const QStringList delTipo{QStringLiteral("src/base/Reloj.h"), QStringLiteral("src/base/Reloj.cpp")};
    const Prohibido prohibidos[] = {
        {QRegularExpression(QStringLiteral(R"(\bstartTimer\s*\(|\btimerEvent\s*\(|\bQBasicTimer\b)")),
         "a timer of an object's own: use a base::Reloj", delTipo},
        {QRegularExpression(QStringLiteral(R"(\bQTimer\b|\bQChronoTimer\b)")), "a raw Qt timer: use a base::Reloj",
         delTipo},
        {QRegularExpression(QStringLiteral(R"(\bsingleShot\s*\()")),
         "a raw delayed call: use base::Reloj::UnaVez or base::Operacion::AlTerminar", delTipo},
        {QRegularExpression(QStringLiteral(R"(\binvokeMethod\b|\bQueuedConnection\b)")),
         "a queued call or connection: use base::Operacion::AlTerminar", delTipo},
        {QRegularExpression(QStringLiteral(R"(#\s*include\s*[<"](private/|qpa/|[^>"]*_p\.h))")),
         "a private Qt header: the gate uses Qt's public interface only", {}},
        {QRegularExpression(QStringLiteral(R"(\bqtHookData\b|\bdladdr\s*\(|\bbacktrace\s*\()")),
         "Qt's object hook or the origin of code found by its address", {}},
    };
    QStringList hallados;
    QDirIterator it(QStringLiteral(AGENDA_SOURCE_DIR "/src"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QString relativa = ruta.mid(ruta.indexOf(QLatin1String("/src/")) + 1);
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
        int numero = 0;
        for (const QByteArray& crudo : f.readAll().split('\n')) {
            ++numero;
            QString linea = QString::fromUtf8(crudo);
            if (const qsizetype c = linea.indexOf(QLatin1String("//")); c >= 0) linea.truncate(c);
            for (const Prohibido& p : prohibidos)
                if (!p.salvo.contains(relativa) && p.patron.match(linea).hasMatch())
                    hallados << QStringLiteral("%1:%2: %3").arg(relativa).arg(numero).arg(QLatin1String(p.porque));
        }
    }
    EXPECT_TRUE(hallados.isEmpty()) << hallados.join(QLatin1Char('\n')).toStdString();
}

} // namespace
