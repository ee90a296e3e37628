#pragma once
// The demo company generated into a private data folder (a fixed "today": 5 March 2026), with
// gBaseDatos opened on it as ADMIN and the scripted operator dialogs; the main window with the
// work-order and order-note pages of this library can be started on it.
#include "app/frmMain.h"
#include "support/TestSupport.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QTemporaryDir>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace listastest {

class ListasFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window started for the user on the demo company (the pages of this library in it).
    std::unique_ptr<app::frmMain> abre(const QString& usuario = QStringLiteral("ADMIN"),
                                       const QString& clave = QStringLiteral("ADMIN"));
    workorders::PaginaOrdenesTrabajo& ordenes(app::frmMain& w);
    workorders::PaginaNotasPedidoLista& notas(app::frmMain& w);

    // The first column of a select through the data layer, as texts.
    QStringList columna(const QString& sql, const QVariantList& valores = {});
    QVariant valor(const QString& sql, const QVariantList& valores = {});
    void ejecuta(const QString& sql, const QVariantList& valores = {});
    // The IdComprobante of every order row of a load (group headers left out), sorted.
    static QStringList idsDe(const std::vector<workorders::FilaLista>& filas);
    // The message boxes shown so far.
    QStringList mensajes() const;
    // The key of the listed order.
    static QString clave(const QString& id, const QString& tc = QStringLiteral("OT")) {
        return QString(4 - tc.size(), QLatin1Char(' ')) + tc + id + QStringLiteral(" 0");
    }

    QTemporaryDir datos;
};

} // namespace listastest
