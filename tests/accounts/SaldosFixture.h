#pragma once
// The test company in the private data folder with a ledger of known balances, the scripted
// operator dialogs, and the main window started on it with the balances page of this library.
//
// Balances (debits / credits per business unit):
//   customers 1120100001 "Consorcio Av. Rivadavia 5400": unit 1 1.500,50 / 0; unit 2 1.000 / 200
//             1120100002 "Supermercado La Esquina S.A.": unit 1 100 / 150
//             1120100003 "Laboratorios Delta S.A.":      unit 1 300 / 300
//   suppliers 2110100001 "Distribuidora Frigorífica del Plata S.A.": unit 1 0 / 5.000
//             2110100002 "Gases Industriales Sur S.R.L.":            unit 2 10 / 20
#include "accounts/PaginaSaldosCuentas.h"
#include "app/frmMain.h"
#include "schema/Fixtures.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace accountstest {

class SaldosFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the main window for the user (the balances page of this library in it).
    std::unique_ptr<app::frmMain> abre(const QString& usuario = QStringLiteral("ADMIN"),
                                       const QString& clave = QStringLiteral("ADMIN"),
                                       const QString& base = QStringLiteral("EMPRESA"));
    // The main window shown at 1280 x 800 on a freshly generated demo company, as ADMIN: for the
    // pictures a person looks at.
    std::unique_ptr<app::frmMain> abreSobreDemo();
    // The page of the window, its grid's model.
    accounts::PaginaSaldosCuentas& pagina(app::frmMain& w);
    // Shows the "Saldos" page (which runs Ejecutar).
    void muestraSaldos(app::frmMain& w);
    // The codes the grid shows, top to bottom.
    QStringList codigos(app::frmMain& w);

    void sqlite(const QString& sql, const QVariantList& params = {}) { dbs->exec(dbs->company(), sql, params); }
    QVariant valor(const QString& sql, const QVariantList& params = {}) { return dbs->scalar(dbs->company(), sql, params); }
    QStringList mensajes() const;
    // A ledger line: "D" or "H", amount, unit code ("   1").
    void asiento(const QString& cuenta, const QString& dh, double importe, const QString& unidad);

    QTemporaryDir datos;
    std::unique_ptr<schema::TestDatabases> dbs;
};

} // namespace accountstest
