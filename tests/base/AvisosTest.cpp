// The notice of what changed: what an operation announced reaches the listeners once, after the
// operation, all of it together; nothing reaches them inside an operation.
#include "base/Avisos.h"
#include "base/Operacion.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Oyente {
    std::vector<base::Cambios> recibidos;
    QMetaObject::Connection c;
    Oyente() {
        c = QObject::connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron,
                             [this](const base::Cambios& cambios) { recibidos.push_back(cambios); });
    }
    ~Oyente() { QObject::disconnect(c); }
};

void turnos() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

TEST(Avisos, AnOperationsNoticesArriveOnceTogetherAfterItEnds) {
    Oyente o;
    {
        base::Operacion op;
        ASSERT_TRUE(op);
        base::Avisos::Publica("TAREA", "2");
        base::Avisos::Publica("tarea", " 2 ");
        base::Avisos::Publica("ORDEN", "000100000001X");
        turnos();
        EXPECT_TRUE(o.recibidos.empty()) << "delivered inside the operation";
    }
    EXPECT_TRUE(o.recibidos.empty()) << "delivered before the next turn";
    turnos();
    ASSERT_EQ(o.recibidos.size(), 1u);
    const base::Cambios& c = o.recibidos.front();
    EXPECT_TRUE(c.Toca("Tarea", "2"));
    EXPECT_EQ(c.Claves("TAREA").size(), 1);
    EXPECT_TRUE(c.Toca("orden", "000100000001x"));
    EXPECT_FALSE(c.Toca("TAREA", "3"));
    EXPECT_FALSE(c.Toca("DIARIO"));
    EXPECT_FALSE(base::Avisos::HayPendientes());

    // Nothing more is delivered without a new notice; a new one goes out on its own.
    turnos();
    EXPECT_EQ(o.recibidos.size(), 1u);
    base::Avisos::Publica("ORDEN");
    turnos();
    ASSERT_EQ(o.recibidos.size(), 2u);
    // A change in bulk touches every key of its kind.
    EXPECT_TRUE(o.recibidos.back().Toca("ORDEN", "000100000009X"));
    EXPECT_FALSE(o.recibidos.back().Toca("TAREA", "2"));
}

// A page that read its rows after a notice was published (after its commit) already shows it: the
// batch's count tells it so, and a later notice does not pass for an earlier one.
TEST(Avisos, TheCountTellsAReadDoneAfterTheNoticesFromOneBefore) {
    Oyente o;
    base::Avisos::Publica("ORDEN", "1");
    const quint64 leido = base::Avisos::Publicados(); // a page reads here
    turnos();
    ASSERT_EQ(o.recibidos.size(), 1u);
    EXPECT_LE(o.recibidos.back().Hasta(), leido);

    base::Avisos::Publica("ORDEN", "1");
    const quint64 leido2 = base::Avisos::Publicados();
    base::Avisos::Publica("TAREA", "7"); // after the read, in the same batch
    turnos();
    ASSERT_EQ(o.recibidos.size(), 2u);
    EXPECT_GT(o.recibidos.back().Hasta(), leido2);
}
