// bench-deps: agenda_app agenda_tasks agenda_accounts agenda_workorders agenda_news agenda_vouchers agenda_calendar agenda_reports agenda_messaging agenda_ui agenda_schema agenda_base agenda_demodb
// What the balances ("Saldos"), cheques and contacts pages cost on a big company: the main window
// started as the program starts it (start-up loads the cheques when the user may see them), each
// page shown as the operator shows it, and each load timed from its command until the event loop is
// idle (its rows on screen and the page taking input). Medians of ten.
//
//   - "Saldos": the first visit (choosing the page runs "&Ejecutar"), then "&Ejecutar" itself, in
//     the view the page opens with (pictures) and in the list view; the statement alone, stepped
//     through by the engine, beside it;
//   - "Cheques": the first visit (the lists start-up loaded stay), then "&Actualizar" (both lists);
//   - "Contactos": the first visit (the directory's load), then the window's "Buscar" with an empty
//     box (the same load);
//   - the one command of these pages that writes to the company, "Enviar Mensaje Cta.Cte" on one
//     ticked account (the statement built into AUX_MAYORES, once before each of its two report runs,
//     the attachment turned into PDF, the mail handed to a sender that takes it at once, the
//     message kept as a setting), from the click until the event loop is idle, against its write
//     routine GeneraAuxiliarCtaCte called bare twice with the same arguments; the two take turns at
//     going first. The account is the listed customer with the most ledger lines.
//
// Before each timed step the engine's log is folded back into the company file, so that no step
// pays for the writes of the steps before it.
//
//   AGENDA_BENCH_TAREAS=1000000 AGENDA_BENCH_CARPETA=/tmp/co1m taskset -c 5 build/bench/bench_acciones_cuentas
//
// AGENDA_BENCH_CARPETA keeps the generated company (DEMO.db) between runs; a folder that holds one
// is used as it is. AGENDA_BENCH_PERFIL=1 also prints the statements the engine spent the bare
// write's time on.
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "ProgramaBench.h"
#include "main/Instalacion.h"

#include "accounts/Contactos.h"
#include "accounts/EnvioCtaCte.h"
#include "accounts/EstadoCuenta.h"
#include "accounts/PaginaChequesCuentas.h"
#include "accounts/PaginaContactosCuentas.h"
#include "accounts/PaginaSaldosCuentas.h"
#include "accounts/Saldos.h"
#include "app/PaginasMain.h"
#include "app/frmMain.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include "platform/inhouse/report/ImpresionReportes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

namespace {

void hastaOcioso() { bench::hastaOcioso(3); }

using bench::ms;

using bench::motor;

using bench::registroVacio;

// Ten timed runs of `f`, each after the log is folded back; answers the median.
double mediana10(const std::function<void()>& f) {
    std::vector<double> t;
    for (int k = 0; k < 10; ++k) {
        registroVacio();
        t.push_back(ms(f));
    }
    return bench::median(t);
}

void fila(const char* que, double v, const QString& nota = QString()) {
    std::printf("%-60s %10.1f   %s\n", que, v, qPrintable(nota));
}

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    int tareas = 0;
    base::ScriptedDialogs* dlg = nullptr;
    const QString carpeta = bench::preparaEmpresaGrande(dir.path(), &tareas, &dlg);
    agenda_main::InstalaPrograma();
    auto w = bench::ventanaPrincipal();
    QElapsedTimer inicio;
    inicio.start();
    w->Form_Load();
    w->setGeometry(0, 0, 1280, 800);
    w->show();
    hastaOcioso();
    const double arranque = double(inicio.nsecsElapsed()) / 1e6;
    // The layouts the program ships, where a build inside the source tree finds them (the program
    // itself keeps them beside it once installed).
    const QString informes = QDir(base::programDir()).filePath(QStringLiteral("../../reports"));
    if (QFileInfo::exists(informes + QStringLiteral("/RP_CARTACTACTE.rpd")))
        inhouse::impresionReportes().setPathSistema(QDir::cleanPath(informes));
    accounts::PaginaSaldosCuentas* saldos = accounts::PaginaDe(*w);
    accounts::PaginaChequesCuentas* cheques = accounts::PaginaDeCheques(*w);
    accounts::PaginaContactosCuentas* contactos = accounts::PaginaDeContactos(*w);
    if (!saldos || !cheques || !contactos) {
        std::printf("a page of the accounts is missing\n");
        return 1;
    }
    std::printf("company of %d tasks in %s; start-up to the idle main window %.0f ms\n", tareas, qPrintable(carpeta),
                arranque);
    bench::imprimeCosteDeFallo();
    std::printf("%-60s %10s\n", "action", "ms");

    // ---- "Saldos"
    const double visitaSaldos = ms([&] {
        w->Pestanas()->setCurrentIndex(app::pagina::Saldos);
        hastaOcioso();
    });
    accounts::ModeloSaldos& ms0 = *saldos->Modelo();
    fila("\"Saldos\": first visit (its \"&Ejecutar\")", visitaSaldos,
         QStringLiteral("%1 accounts, %2 view").arg(ms0.rowCount()).arg(saldos->OptLista->isChecked() ? "list" : "picture"));
    const int cargas0 = saldos->Cargas;
    const double ejecutar = mediana10([&] {
        saldos->Controles().CmdBuscaSaldos->click();
        hastaOcioso();
    });
    fila("\"Saldos\": \"&Ejecutar\", picture view", ejecutar,
         QStringLiteral("%1 accounts, %2 loads").arg(ms0.rowCount()).arg(saldos->Cargas - cargas0));
    saldos->OptLista->click();
    hastaOcioso();
    const double ejecutarLista = mediana10([&] {
        saldos->Controles().CmdBuscaSaldos->click();
        hastaOcioso();
    });
    fila("\"Saldos\": \"&Ejecutar\", list view", ejecutarLista, QStringLiteral("%1 accounts").arg(ms0.rowCount()));
    {
        accounts::FiltroSaldos f;
        const accounts::SentenciaSaldos s = accounts::ArmaSentenciaSaldos(f);
        double solo = -1;
        if (sqlite3* db = motor()) {
            const QByteArray sql = bench::traducida(s.sql);
            solo = bench::medianOf5([&] { bench::pasoSimple(db, sql, s.valores); });
        }
        fila("\"Saldos\": its statement alone on the engine (customers, every unit)", solo);
    }

    // ---- "Cheques"
    const double visitaCheques = ms([&] {
        w->Pestanas()->setCurrentIndex(app::pagina::Cheques);
        hastaOcioso();
    });
    fila("\"Cheques\": first visit (the lists start-up loaded)", visitaCheques,
         QStringLiteral("%1 + %2 lines").arg(cheques->Emitidos()->rowCount()).arg(cheques->Cartera()->rowCount()));
    const double actualizar = mediana10([&] {
        cheques->CmdActualizarCh->click();
        hastaOcioso();
    });
    fila("\"Cheques\": \"&Actualizar\" (both lists)", actualizar,
         QStringLiteral("%1 + %2 lines").arg(cheques->Emitidos()->rowCount()).arg(cheques->Cartera()->rowCount()));

    // ---- "Contactos"
    const double visitaContactos = ms([&] {
        w->Pestanas()->setCurrentIndex(app::pagina::Contactos);
        hastaOcioso();
    });
    fila("\"Contactos\": first visit (the directory's load)", visitaContactos,
         QStringLiteral("%1 rows").arg(contactos->Modelo()->rowCount()));
    const int cargasC0 = contactos->Cargas;
    const double buscar = mediana10([&] {
        contactos->CmdBuscar_Click();
        hastaOcioso();
    });
    fila("\"Contactos\": \"Buscar\" with an empty box", buscar,
         QStringLiteral("%1 rows, %2 loads").arg(contactos->Modelo()->rowCount()).arg(contactos->Cargas - cargasC0));

    // ---- "Enviar Mensaje Cta.Cte" on one ticked account, against GeneraAuxiliarCtaCte twice.
    w->Pestanas()->setCurrentIndex(app::pagina::Saldos);
    hastaOcioso();
    QString cuenta;
    int lineas = 0;
    {
        auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral(
            "SELECT TOP 1 A.CUENTA, COUNT(*) FROM MV_ASIENTOS A INNER JOIN MA_CUENTAS C ON C.CODIGO = A.CUENTA "
            "WHERE C.TIPOVISTA = 'CL' GROUP BY A.CUENTA ORDER BY COUNT(*) DESC"));
        if (data::HayFila(rs)) {
            cuenta = rs->Fields().Item(0).Value().toString().trimmed();
            lineas = rs->Fields().Item(1).Value().toInt();
        }
    }
    int filaCuenta = -1;
    for (int r = 0; r < ms0.rowCount(); ++r)
        if (ms0.Texto(r, accounts::ModeloSaldos::Codigo).trimmed() == cuenta) filaCuenta = r;
    if (filaCuenta < 0) {
        std::printf("the account %s is not listed\n", qPrintable(cuenta));
        return 1;
    }
    // The mail goes to a sender that takes it at once: the mail server is not this program's.
    int correos = 0;
    accounts::setEnviaCorreoCtaCte([&correos](const accounts::CorreoCtaCte& c, accounts::ModoEnvio) {
        ++correos;
        accounts::ResultadoCorreo r;
        r.enviado = true;
        r.Mensaje = c.Mensaje;
        return r;
    });
    accounts::setModoEnvioMail(0);
    std::vector<double> accion, desnuda;
    int fallidas = 0;
    const auto deLaAccion = [&] {
        if (ms0.MarcaFila(filaCuenta) != QStringLiteral("\u00FE")) ms0.AlternaMarca(filaCuenta);
        hastaOcioso(); // the tick on screen before the click
        dlg->clear();
        registroVacio();
        const int antes = correos;
        accion.push_back(ms([&] {
            saldos->CmdMail->click();
            hastaOcioso();
        }));
        if (correos != antes + 1) ++fallidas;
        for (const auto& q : dlg->questions())
            if (!q.prompt.startsWith(QStringLiteral("Estados de cuenta enviados: 1"))) {
                std::printf("the mailing said: %s\n", qPrintable(q.prompt));
                ++fallidas;
            }
    };
    const auto laDesnuda = [&] {
        registroVacio();
        bool ok = true;
        desnuda.push_back(ms([&] {
            for (int vez = 0; vez < 2; ++vez) {
                accounts::ParametrosCtaCte p;
                p.FechaDesde = QStringLiteral("01/01/1980");
                p.FechaHasta = QStringLiteral("31/12/2050");
                p.CuentaDesde = p.CuentaHasta = cuenta;
                p.Tipo = accounts::CtaCteAnalitico;
                p.Circuito = QStringLiteral("Ventas");
                p.MostrarProgreso = true;
                p.IncluyeProforma = true;
                p.DetalleAplicaciones = true;
                p.AvisaError = false;
                ok = accounts::GeneraAuxiliarCtaCte(p) && ok;
            }
        }));
        if (!ok) ++fallidas;
        hastaOcioso();
    };
    for (int k = 0; k < 10; ++k) {
        bench::enTurnos(k, deLaAccion, laDesnuda);
    }
    int filasAux = 0;
    {
        auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT COUNT(*) FROM AUX_MAYORES WHERE USUARIO = ?"),
                                                   {accounts::ClaveEstacionCtaCte()});
        if (data::HayFila(rs)) filasAux = rs->Fields().Item(0).Value().toInt();
    }
    // The statements the engine spent the bare write's time on (AGENDA_BENCH_PERFIL=1).
    if (qEnvironmentVariableIntValue("AGENDA_BENCH_PERFIL") > 0)
        if (sqlite3* db = motor()) {
            static std::map<std::string, std::pair<double, int>> perfil;
            sqlite3_trace_v2(
                db, SQLITE_TRACE_PROFILE,
                [](unsigned, void*, void* p, void* x) {
                    const char* t = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
                    auto& e = perfil[std::string(t ? t : "?").substr(0, 160)];
                    e.first += double(*static_cast<sqlite3_int64*>(x)) / 1e6;
                    ++e.second;
                    return 0;
                },
                nullptr);
            laDesnuda();
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
            std::vector<std::pair<double, std::string>> orden;
            for (const auto& [sql, v] : perfil) orden.emplace_back(v.first, std::to_string(v.second) + "x " + sql);
            std::sort(orden.rbegin(), orden.rend());
            for (size_t i = 0; i < orden.size() && i < 8; ++i)
                std::printf("  %8.1f ms  %s\n", orden[i].first, orden[i].second.c_str());
        }
    const double a = bench::median(accion), d = bench::median(desnuda);
    fila("\"Enviar Mensaje Cta.Cte\", one ticked account", a,
         QStringLiteral("account %1 (%2 ledger lines, %3 statement rows)%4")
             .arg(cuenta)
             .arg(lineas)
             .arg(filasAux)
             .arg(fallidas ? QStringLiteral("; %1 runs failed").arg(fallidas) : QString()));
    fila("  its write, GeneraAuxiliarCtaCte twice, bare", d,
         QStringLiteral("the command %1x its bare write").arg(d > 0 ? a / d : 0.0, 0, 'f', 2));

    w.reset();
    data::resetBasesDeDatos();
    return 0;
}
