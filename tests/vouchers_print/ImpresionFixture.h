#pragma once
// A company database on the embedded engine with a handful of vouchers of each kind, gBaseDatos
// open on it and the workstation named "PC-CAJA|ana".
#include "data/DB_Dll.h"
#include "schema/Fixtures.h"
#include "support/TestSupport.h"

#include <QHash>
#include <QList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace impresiontest {

using Fila = QHash<QString, QVariant>; // by upper-case column name

class ImpresionFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Direct statement on the test database (SQLite dialect).
    void sql(const QString& s, const QVariantList& p = {}) const { dbs->exec(dbs->company(), s, p); }
    void cfg(const QString& clave, const QString& valor, const QString& aux = QString()) const;
    void estacion(const QString& equipo, const QString& usuario) const;
    // The work rows of a workstation text, in ID order.
    QList<Fila> filas(const QString& usuario = QStringLiteral("PC-CAJA|ana")) const;
    static QString texto(const Fila& f, const char* columna);

    // Vouchers of the fixture.
    void creaOrdenDeTrabajo() const; // OT 0009 00000001 X
    void creaFacturas() const; // FC 0009 00000001 A and FC 0009 00000001 B
    void creaNotaYRemito() const; // NP 0009 00000005 X and RM 0009 00000007 R made from it

    std::unique_ptr<schema::TestDatabases> dbs;
    QTemporaryDir datos;
    QString datosAnterior;
};

} // namespace impresiontest
