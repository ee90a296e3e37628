// A pass of the window system inside an operation paints and runs nothing else: a timer that comes
// due meanwhile (the notification poll, a list refresh) fires after the operation, not inside it,
// and only if the program still has it running then.
#include "base/Cede.h"
#include "base/Operacion.h"

#include <QAbstractEventDispatcher>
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

namespace {

// Runs the event loop (gate open) until `listo` or for `ms` at most.
void bombea(int ms, const std::function<bool()>& listo = [] { return false; }) {
    QElapsedTimer limite;
    limite.start();
    while (!listo() && limite.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(Cede, ATimerDueDuringThePassFiresOnlyAfterIt) {
    int disparos = 0;
    QTimer reloj;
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

// A timer a program object started for itself.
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
enum class Clase { Repetido, DeUnDisparo, LlamadaDiferida, DelObjeto };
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
        t = new QTimer;
        t->setSingleShot(unDisparo);
        QObject::connect(t, &QTimer::timeout, [this] { alVencer(); });
    }
    ~RelojQTimer() override { delete t.data(); }
    void inicia(int ms, Qt::TimerType tipo) override {
        t->setTimerType(tipo);
        t->start(ms);
    }
    void para() override { t->stop(); }
    void reinicia(int, Qt::TimerType) override { t->start(); }
    void borra() override { delete t.data(); }
    QPointer<QTimer> t;
};

struct RelojLlamada : Reloj {
    RelojLlamada() : contexto(new QObject) {}
    ~RelojLlamada() override { delete contexto.data(); }
    void inicia(int ms, Qt::TimerType tipo) override {
        QTimer::singleShot(ms, tipo, contexto.data(), [this] { alVencer(); });
    }
    void para() override {}
    void reinicia(int, Qt::TimerType) override {}
    void borra() override { delete contexto.data(); }
    QPointer<QObject> contexto;
};

struct RelojDelObjeto : Reloj {
    RelojDelObjeto() : o(new RelojPropio) { o->alVencer = [this] { alVencer(); }; }
    ~RelojDelObjeto() override { delete o.data(); }
    void inicia(int ms, Qt::TimerType tipo) override { o->id = o->startTimer(ms, tipo); }
    void para() override { o->killTimer(o->id); }
    void reinicia(int ms, Qt::TimerType tipo) override {
        para();
        inicia(ms, tipo);
    }
    void borra() override { delete o.data(); }
    QPointer<RelojPropio> o;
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
        static const char* clases[] = {"QTimer", "single-shot QTimer", "delayed single-shot call", "object's own timer"};
        static const char* luegos[] = {"left running", "stopped", "restarted", "deleted"};
        return std::string(clases[int(clase)]) + ", " + nombre(tipo) + " " + std::to_string(ms) + " ms, " +
               luegos[int(luego)];
    }
    bool repite() const { return clase == Clase::Repetido || clase == Clase::DelObjeto; }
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
    for (const Clase clase : {Clase::Repetido, Clase::DeUnDisparo, Clase::LlamadaDiferida, Clase::DelObjeto})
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
        case Clase::DelObjeto: c.reloj = std::make_unique<RelojDelObjeto>(); break;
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
// screen capture's wait is one, and any other the program may start) is told from Qt's own timers
// by the name of Qt's class for it: held too, at every one of those intervals, it runs once after
// the operation and leaves nothing on the event dispatcher to run again.
TEST(Cede, EveryIntervalOfTheProgramComesBackAsQtRanIt) {
    for (const Qt::TimerType tipo : {Qt::PreciseTimer, Qt::CoarseTimer, Qt::VeryCoarseTimer})
        for (const int ms : {100, 400, 1000, 5000, 15000, 20000, 30000, 60000}) {
            if (tipo == Qt::VeryCoarseTimer && ms < 1000) continue; // kept in whole seconds
            SCOPED_TRACE(std::string(nombre(tipo)) + " " + std::to_string(ms) + " ms");
            QTimer temporizador;
            temporizador.setTimerType(tipo);
            int deTemporizador = 0, delObjeto = 0;
            QObject::connect(&temporizador, &QTimer::timeout, [&] { ++deTemporizador; });
            RelojPropio objeto;
            objeto.alVencer = [&] { ++delObjeto; };
            temporizador.start(ms);
            objeto.id = objeto.startTimer(ms, tipo);
            // The delayed call's own object, found as it appears on the event dispatcher.
            int deLlamada = 0;
            QObject contexto;
            QAbstractEventDispatcher* despachador = QAbstractEventDispatcher::instance();
            const QObjectList previos = despachador->children();
            QTimer::singleShot(ms, tipo, &contexto, [&] { ++deLlamada; });
            QPointer<QObject> llamada;
            for (QObject* c : despachador->children())
                if (!previos.contains(c)) llamada = c;
            ASSERT_TRUE(llamada) << "the delayed call's object is not where Qt kept it";
            const QList<QAbstractEventDispatcher::TimerInfo> deLaLlamada = despachador->registeredTimers(llamada);
            ASSERT_EQ(deLaLlamada.size(), 1);
            const int idLlamada = deLaLlamada.front().timerId;
            const QByteArray claseLlamada = llamada->metaObject()->className();
            const auto antesTemporizador = comoCorre(&temporizador, temporizador.timerId());
            const auto antesObjeto = comoCorre(&objeto, objeto.id);
            {
                base::Operacion operacion;
                ASSERT_TRUE(operacion);
                QTimerEvent t1(temporizador.timerId()), t2(objeto.id), t3(idLlamada);
                QCoreApplication::sendEvent(&temporizador, &t1);
                QCoreApplication::sendEvent(&objeto, &t2);
                QCoreApplication::sendEvent(llamada, &t3);
                EXPECT_EQ(deTemporizador + delObjeto, 0) << "it ran inside the operation";
                EXPECT_EQ(deLlamada, 0) << "the delayed call ran inside the operation (" << claseLlamada.constData()
                                        << ": not the class the gate knows it by)";
            }
            bombea(1000, [&] { return deTemporizador > 0 && delObjeto > 0 && deLlamada > 0; });
            EXPECT_EQ(deTemporizador, 1);
            EXPECT_EQ(delObjeto, 1);
            EXPECT_EQ(deLlamada, 1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(llamada) << "the delayed call is still there to run again";
            EXPECT_TRUE(temporizador.isActive());
            EXPECT_EQ(temporizador.interval(), ms);
            EXPECT_EQ(temporizador.timerType(), tipo);
            EXPECT_EQ(comoCorre(&temporizador, temporizador.timerId()), antesTemporizador);
            EXPECT_EQ(comoCorre(&objeto, objeto.id), antesObjeto);
            EXPECT_NEAR(temporizador.remainingTime(), ms, holgura(tipo, ms));
            EXPECT_NEAR(QAbstractEventDispatcher::instance()->remainingTime(objeto.id), ms, holgura(tipo, ms));
            objeto.killTimer(objeto.id);
        }
}

// The notification poll's own interval, really come due: a 20 s timer of the default kind (which
// Qt runs as a very coarse one) that comes due while an operation runs fires once after it and is
// next due 20 s later; so does an object's own timer of 20 s.
TEST(Cede, TheTwentySecondPollComingDueInsideAnOperationRunsAgainAfterIt) {
    QTimer sondeo;
    sondeo.setInterval(20000);
    int deSondeo = 0, delObjeto = 0;
    QObject::connect(&sondeo, &QTimer::timeout, [&] { ++deSondeo; });
    RelojPropio objeto;
    objeto.alVencer = [&] { ++delObjeto; };
    QElapsedTimer cronometro;
    cronometro.start();
    sondeo.start();
    objeto.id = objeto.startTimer(20000);
    bombea(18500);
    ASSERT_EQ(deSondeo + delObjeto, 0);
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        // Whole seconds: due at 20 s, at most a second either side.
        base::Compuerta::Atiende(int(std::max<qint64>(0, 21800 - cronometro.elapsed())), false);
        EXPECT_EQ(deSondeo + delObjeto, 0) << "it ran inside the operation";
    }
    bombea(1000, [&] { return deSondeo > 0 && delObjeto > 0; });
    EXPECT_EQ(deSondeo, 1) << "the poll did not run again after the operation";
    EXPECT_EQ(delObjeto, 1);
    EXPECT_TRUE(sondeo.isActive());
    EXPECT_NEAR(sondeo.remainingTime(), 20000, holgura(Qt::VeryCoarseTimer, 20000));
    EXPECT_NEAR(QAbstractEventDispatcher::instance()->remainingTime(objeto.id), 20000,
                holgura(Qt::VeryCoarseTimer, 20000));
    objeto.killTimer(objeto.id);
}

// Qt's own timers (an animation, a blinking cursor, a layout) go on inside an operation: they
// paint, and a wait's own steps may need them.
TEST(Cede, QtsOwnTimersRunInsideAnOperation) {
    QVariantAnimation animacion;
    animacion.setStartValue(0);
    animacion.setEndValue(1000);
    animacion.setDuration(10000);
    int pasos = 0;
    QObject::connect(&animacion, &QVariantAnimation::valueChanged, [&] { ++pasos; });
    base::Operacion operacion;
    animacion.start();
    const int alEmpezar = pasos;
    for (int i = 0; i < 50 && pasos == alEmpezar; ++i) base::Compuerta::Atiende(20, false);
    EXPECT_GT(pasos, alEmpezar);
}

// What the gate cannot judge by the code it runs, the program's sources do not do: a timer a
// window or a model starts on itself (startTimer, timerEvent, QBasicTimer) shares its object with
// the timers Qt keeps there, and Qt says nothing of which one a timer event is; a queued call by
// name to a slot Qt declares runs Qt's code, and nothing tells who queued it. The program's timers
// are QTimer objects and delayed calls, its deferred work goes through Operacion::AlTerminar.
TEST(Cede, ElProgramaNoUsaRelojesQueLaCompuertaNoPuedeJuzgar) {
    struct Prohibido {
        QRegularExpression patron;
        const char* porque;
    };
    const Prohibido prohibidos[] = {
        {QRegularExpression(QStringLiteral(R"(\bstartTimer\s*\(|\btimerEvent\s*\(|\bQBasicTimer\b)")),
         "a timer of an object's own: use a QTimer or a delayed call"},
        {QRegularExpression(QStringLiteral(R"(\binvokeMethod\s*\([^;]*")")),
         "a call by name: use base::Operacion::AlTerminar"},
    };
    QStringList hallados;
    QDirIterator it(QStringLiteral(AGENDA_SOURCE_DIR "/src"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
        int numero = 0;
        for (const QByteArray& crudo : f.readAll().split('\n')) {
            ++numero;
            QString linea = QString::fromUtf8(crudo);
            if (const qsizetype c = linea.indexOf(QLatin1String("//")); c >= 0) linea.truncate(c);
            for (const Prohibido& p : prohibidos)
                if (p.patron.match(linea).hasMatch())
                    hallados << QStringLiteral("%1:%2: %3").arg(ruta.mid(ruta.indexOf(QLatin1String("/src/")) + 1)).arg(numero).arg(QLatin1String(p.porque));
        }
    }
    EXPECT_TRUE(hallados.isEmpty()) << hallados.join(QLatin1Char('\n')).toStdString();
}

} // namespace
