// A pass of the window system inside an operation paints and runs nothing else: a timer that comes
// due meanwhile (the notification poll, a list refresh) fires after the operation, not inside it,
// and only if the program still has it running then.
#include "base/Cede.h"
#include "base/Operacion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <QVariantAnimation>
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
    reloj.start(0);
    for (int i = 0; i < 5; ++i) base::CedeAlSistema();
    EXPECT_EQ(disparos, 0) << "a timer ran inside the operation";
    // Held, not lost: it fires once the operation has ended.
    bombea(5000, [&] { return disparos > 0; });
    EXPECT_EQ(disparos, 1);
}

// A timer a program object started for itself.
struct RelojPropio : QObject {
    int id = 0;
    int disparos = 0;
    void timerEvent(QTimerEvent* e) override {
        if (e->timerId() == id) ++disparos;
    }
};

// Every kind of program timer, come due inside an operation, then left running, stopped,
// restarted or deleted by the program before the operation ends.
enum class Clase { Repetido, DeUnDisparo, LlamadaDiferida, DelObjeto };
enum class Luego { SigueActivo, Parado, Reiniciado, Borrado };

struct Reloj {
    virtual ~Reloj() = default;
    virtual void inicia(int ms) = 0;
    virtual void para() = 0;
    virtual void borra() = 0;
    int disparos = 0;
};

struct RelojQTimer : Reloj {
    explicit RelojQTimer(bool unDisparo) {
        t = new QTimer;
        t->setSingleShot(unDisparo);
        QObject::connect(t, &QTimer::timeout, [this] { ++disparos; });
    }
    ~RelojQTimer() override { delete t.data(); }
    void inicia(int ms) override { t->start(ms); }
    void para() override { t->stop(); }
    void borra() override { delete t.data(); }
    QPointer<QTimer> t;
};

struct RelojLlamada : Reloj {
    RelojLlamada() : contexto(new QObject) {}
    ~RelojLlamada() override { delete contexto.data(); }
    void inicia(int ms) override { QTimer::singleShot(ms, contexto.data(), [this] { ++disparos; }); }
    void para() override {}
    void borra() override { delete contexto.data(); }
    QPointer<QObject> contexto;
};

struct RelojDelObjeto : Reloj {
    RelojDelObjeto() : o(new RelojPropio) {}
    ~RelojDelObjeto() override { delete o; }
    void inicia(int ms) override { o->id = o->startTimer(ms); }
    void para() override { o->killTimer(o->id); }
    void borra() override {
        delete o;
        o = nullptr;
    }
    int cuenta() const { return o ? o->disparos : disparos; }
    RelojPropio* o;
};

TEST(Cede, AHeldTimerFiresOnceAfterTheOperationOnlyIfTheProgramLeftItRunning) {
    for (const Clase clase : {Clase::Repetido, Clase::DeUnDisparo, Clase::LlamadaDiferida, Clase::DelObjeto}) {
        for (const Luego luego : {Luego::SigueActivo, Luego::Parado, Luego::Reiniciado, Luego::Borrado}) {
            if (clase == Clase::LlamadaDiferida && (luego == Luego::Parado || luego == Luego::Reiniciado)) continue;
            SCOPED_TRACE("clase " + std::to_string(int(clase)) + ", luego " + std::to_string(int(luego)));
            std::unique_ptr<Reloj> r;
            switch (clase) {
            case Clase::Repetido: r = std::make_unique<RelojQTimer>(false); break;
            case Clase::DeUnDisparo: r = std::make_unique<RelojQTimer>(true); break;
            case Clase::LlamadaDiferida: r = std::make_unique<RelojLlamada>(); break;
            case Clase::DelObjeto: r = std::make_unique<RelojDelObjeto>(); break;
            }
            const auto disparos = [&] {
                if (clase == Clase::DelObjeto) return static_cast<RelojDelObjeto*>(r.get())->cuenta();
                return r->disparos;
            };
            {
                base::Operacion operacion;
                ASSERT_TRUE(operacion);
                r->inicia(5);
                base::Compuerta::Atiende(40, true);
                EXPECT_EQ(disparos(), 0) << "a timer ran inside the operation";
                switch (luego) {
                case Luego::SigueActivo: break;
                case Luego::Parado: r->para(); break;
                case Luego::Reiniciado:
                    r->para();
                    r->inicia(60000);
                    break;
                case Luego::Borrado: r->borra(); break;
                }
                base::Compuerta::Atiende(20, true);
                EXPECT_EQ(disparos(), 0) << "a timer ran inside the operation";
            }
            bombea(150);
            const int esperados = luego == Luego::SigueActivo ? 1 : 0;
            const bool repite = clase == Clase::Repetido || clase == Clase::DelObjeto;
            if (repite && luego == Luego::SigueActivo)
                EXPECT_GE(disparos(), 1) << "a running timer was lost";
            else
                EXPECT_EQ(disparos(), esperados);
            if (clase == Clase::Repetido && luego == Luego::Parado) {
                auto* t = static_cast<RelojQTimer*>(r.get())->t.data();
                EXPECT_FALSE(t->isActive()) << "a timer the program stopped was started again";
            }
        }
    }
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

} // namespace
