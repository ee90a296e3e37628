#pragma once
#include <QApplication>
#include <QKeyEvent>
// The test company (in memory) opened as gBaseDatos for ADMIN of business unit "   1", with the
// workstation's clock fixed on 10/03/2026 11:30, and helpers to put news rows in and read them
// back straight from the engine.
#include "base/Clock.h"
#include "data/Configuracion.h"
#include "support/BaseEmpresa.h"

#include <QDateTime>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace newstest {

// A key pressed in a window as the operator presses it.
inline void tecla(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class NovedadesFixture : public testsupport::BaseEmpresaFixture {
protected:
    void SetUp() override {
        BaseEmpresaFixture::SetUp();
        dbs = std::make_unique<schema::TestDatabases>();
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
        data::configuracion().gUNegocio = QStringLiteral("   1");
        data::gBaseDatos().gUsuario = QStringLiteral("EMPRESA"); // the login is the database's name
        base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 10), QTime(11, 30)));
    }

    // A news row; `fecha` "yyyy-MM-dd HH:mm:ss"; para as given (a null QVariant stores Null).
    qint64 novedad(int numero, const QString& fecha, const QString& usuario, const QVariant& para, int prioridad,
                   const QString& detalle = QStringLiteral("detalle"), const QString& cuenta = QStringLiteral("1120100001"),
                   const QString& tarea = QStringLiteral("   1"), const QString& unidad = QStringLiteral("   1")) {
        sqlite(QStringLiteral("INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, "
                              "DETALLE, PRIORIDAD, CodigoEstado) VALUES (?,?,?,?,?,?,?,?,?,'   1')"),
               {numero, unidad, fecha, usuario, para, cuenta, tarea, detalle, prioridad});
        return valor(QStringLiteral("SELECT MAX(ID) FROM MV_AGENDANOVEDADES")).toLongLong();
    }
    QStringList mensajes() const {
        QStringList r;
        for (const auto& q : dlg->questions()) r << q.prompt;
        return r;
    }
};

} // namespace newstest
