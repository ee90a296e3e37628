// F5 in each filter field of the main window's pages, pressed as the operator presses it, as ADMIN
// and as MGOMEZ: the list the field's tag names opens (customer and supplier accounts, the tasks
// enabled for the news, plates, states, dates), the chosen value is written into the field and the
// field is then taken as Enter takes it (the focus moves on; a news filter shows its name).
#include "ProgramaFixture.h"

#include "news/PaginaNovedades.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "tasks/PaginaTareasLista.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// What a list showed, and the row the operator picks in it.
struct Lista {
    int veces = 0;
    QString titulo;
    QStringList columnas;
    QStringList filas; // each row's columns "col=value|..." for the checks
    std::function<long(const ado::Recordset&)> elige;
};

class ConsultaDelCampo : public programatest::ProgramaFixture {
protected:
    void SetUp() override {
        ProgramaFixture::SetUp();
        // A confidential customer: the rights that hide it hide it from the look-up too.
        dbs->exec(dbs->company(), QStringLiteral("UPDATE MA_CUENTAS SET Confidencial = 1 WHERE CODIGO = '1120100003'"));
        dbs->exec(dbs->company(), QStringLiteral("INSERT OR REPLACE INTO V_MA_MANTENIMIENTOS (CODIGO, CUENTA, DESCRIPCION, "
                                                 "MATRICULA) VALUES ('SPLIT-0099', '1120100002', 'Split del hall', 'AB 123 CD')"));
        inhouse::ConsultaCodigos::setSelector([this](const ado::Recordset& filas, const QString& titulo) -> long {
            auto& rs = const_cast<ado::Recordset&>(filas);
            ++lista.veces;
            lista.titulo = titulo;
            lista.columnas.clear();
            for (int c = 0; c < rs.Fields().Count(); ++c) lista.columnas << rs.Fields().Item(c).Name().toUpper();
            lista.filas.clear();
            for (long r = 0; r < filas.data().rowCount(); ++r) {
                QStringList f;
                for (int c = 0; c < lista.columnas.size(); ++c)
                    f << lista.columnas.at(c) + QLatin1Char('=') + filas.value(r, c).toString().trimmed();
                lista.filas << QLatin1Char('|') + f.join(QLatin1Char('|')) + QLatin1Char('|');
            }
            return lista.elige ? lista.elige(filas) : -1;
        });
        inhouse::UtilidadesComunes::setSelectorFecha([](const QDate&) { return std::optional<QDate>(QDate(2026, 3, 2)); });
    }
    void TearDown() override {
        inhouse::ConsultaCodigos::setSelector(nullptr);
        inhouse::UtilidadesComunes::setSelectorFecha(nullptr);
        ProgramaFixture::TearDown();
    }

    std::unique_ptr<app::frmMain> abre(const QString& usuario, const QString& clave, int pagina) {
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=%1;@Password=%2;").arg(usuario, clave));
        auto w = abreVentanaPrincipal(pagina);
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    // The operator clicks into the field and presses F5 there.
    static void f5En(QLineEdit* campo) {
        // The click into the field brings its window forward.
        campo->window()->activateWindow();
        QApplication::setActiveWindow(campo->window());
        campo->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo)
            << campo->property("DataField").toString().toStdString() << " visible " << campo->isVisible() << " active "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : std::string("none"));
        QKeyEvent pulsa(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &pulsa);
        QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &suelta);
        QApplication::processEvents();
    }
    // The row whose column holds the value (trimmed).
    static std::function<long(const ado::Recordset&)> fila(const QString& columna, const QString& valor) {
        return [columna, valor](const ado::Recordset& filas) -> long {
            auto& rs = const_cast<ado::Recordset&>(filas);
            const int c = rs.Fields().indexOf(columna);
            for (long r = 0; c >= 0 && r < filas.data().rowCount(); ++r)
                if (filas.value(r, c).toString().trimmed() == valor) return r;
            return -1;
        };
    }
    // The checks every account list passes: customers and suppliers only, by their code, the
    // confidential one only for whom the rights show it.
    void esListaDeCuentas(bool veConfidencial) {
        EXPECT_TRUE(lista.columnas.contains(QStringLiteral("CODIGO"))) << lista.columnas.join(',').toStdString();
        ASSERT_FALSE(lista.filas.isEmpty());
        bool proveedor = false, confidencial = false;
        for (const QString& f : lista.filas) {
            EXPECT_TRUE(f.contains(QLatin1String("|TIPOVISTA=CL|")) || f.contains(QLatin1String("|TIPOVISTA=PR|")))
                << f.toStdString();
            proveedor = proveedor || f.contains(QLatin1String("|TIPOVISTA=PR|"));
            confidencial = confidencial || f.contains(QLatin1String("|CODIGO=1120100003|"));
        }
        EXPECT_TRUE(proveedor);
        EXPECT_EQ(confidencial, veConfidencial);
    }

    QStringList mensajes() const {
        QStringList r;
        for (const auto& q : dlg->questions()) r << q.title + QLatin1Char('|') + q.prompt;
        return r;
    }

    Lista lista;
};

struct Usuario {
    const char* nombre;
    const char* clave;
    bool veConfidencial;
};
const Usuario kUsuarios[] = {{"ADMIN", "ADMIN", true}, {"MGOMEZ", "maria", false}};

TEST_F(ConsultaDelCampo, LosFiltrosDeOrdenesDeTrabajo) {
    for (const Usuario& u : kUsuarios) {
        SCOPED_TRACE(u.nombre);
        auto w = abre(QString::fromLatin1(u.nombre), QString::fromLatin1(u.clave), app::pagina::OrdenesDeTrabajo);
        workorders::PaginaOrdenesTrabajo* p = workorders::PaginaOrdenesDe(*w);
        ASSERT_NE(p, nullptr);
        for (QLineEdit* campo : {p->Clienteot, p->Contenidoot}) {
            SCOPED_TRACE(campo->property("DataField").toString().toStdString());
            lista = Lista{};
            lista.elige = fila(QStringLiteral("CODIGO"), QStringLiteral("1120100002"));
            f5En(campo);
            EXPECT_EQ(lista.veces, 1);
            esListaDeCuentas(u.veConfidencial);
            EXPECT_EQ(campo->text(), QStringLiteral("1120100002"));
            EXPECT_NE(QApplication::focusWidget(), campo); // taken as Enter takes it
        }
        // The dates open the date picker; the state box the list of states by description.
        lista = Lista{};
        f5En(p->FechaDesdeot);
        EXPECT_EQ(p->FechaDesdeot->text(), QStringLiteral("02/03/2026"));
        EXPECT_EQ(lista.veces, 0);
        lista.elige = fila(QStringLiteral("CODIGOESTADO"), QStringLiteral("2"));
        f5En(p->TXTSTATUS);
        EXPECT_EQ(lista.veces, 1);
        EXPECT_EQ(p->TXTSTATUS->text(), QStringLiteral("2"));
        EXPECT_NE(p->LBLCodStatus->text(), QStringLiteral("........................"));
        // Closed without a choice: the customer filter gets the empty answer.
        lista = Lista{};
        p->Clienteot->setText(QStringLiteral("1120100002"));
        f5En(p->Clienteot);
        EXPECT_EQ(lista.veces, 1);
        EXPECT_EQ(p->Clienteot->text(), QString());
        EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join('\n').toStdString();
    }
}

TEST_F(ConsultaDelCampo, LosFiltrosDeNovedadesYDeTareas) {
    for (const Usuario& u : kUsuarios) {
        SCOPED_TRACE(u.nombre);
        auto w = abre(QString::fromLatin1(u.nombre), QString::fromLatin1(u.clave), app::pagina::Novedades);
        news::PaginaNovedades* n = news::PaginaDeNovedades(*w);
        ASSERT_NE(n, nullptr);
        QLineEdit* cuenta = n->txtFieldsNov[2];
        lista = Lista{};
        lista.elige = fila(QStringLiteral("CODIGO"), QStringLiteral("1120100002"));
        f5En(cuenta);
        EXPECT_EQ(lista.veces, 1);
        esListaDeCuentas(u.veConfidencial);
        EXPECT_EQ(cuenta->text(), QStringLiteral("1120100002"));
        EXPECT_NE(n->lblCuenta->text(), QStringLiteral("..."));
        EXPECT_NE(QApplication::focusWidget(), cuenta);
        QLineEdit* tarea = n->txtFieldsNov[3];
        lista = Lista{};
        lista.elige = [](const ado::Recordset&) { return 0L; };
        f5En(tarea);
        ASSERT_EQ(lista.veces, 1);
        EXPECT_FALSE(tarea->text().isEmpty());
        EXPECT_NE(n->lbltarea->text(), QStringLiteral("..."));

        // The task list's filters on the "Tareas" page: customer, task and plate.
        w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
        QApplication::processEvents();
        tasks::PaginaTareasLista* t = tasks::PaginaTareasLista::De(*w);
        ASSERT_NE(t, nullptr);
        struct Caso {
            QLineEdit* campo;
            const char* columna;
            const char* condicion; // a column every listed row has, and a letter its value holds
            QChar letra;
        };
        for (const Caso& c : {Caso{t->TxtCliente, "CODIGO", "TIPOVISTA", QLatin1Char(' ')},
                              Caso{t->TxtTareaS, "IDTAREA", "HABILITARPARA", QLatin1Char('N')},
                              Caso{t->TxtMatri, "MATRICULA", "MATRICULA", QLatin1Char(' ')}}) {
            SCOPED_TRACE(c.columna);
            lista = Lista{};
            QString elegido;
            lista.elige = [&](const ado::Recordset& filas) -> long {
                auto& rs = const_cast<ado::Recordset&>(filas);
                const int col = rs.Fields().indexOf(QString::fromLatin1(c.columna));
                for (long r = 0; col >= 0 && r < filas.data().rowCount(); ++r)
                    if (!filas.value(r, col).toString().trimmed().isEmpty()) {
                        elegido = filas.value(r, col).toString();
                        return r;
                    }
                return -1;
            };
            f5En(c.campo);
            EXPECT_EQ(lista.veces, 1);
            ASSERT_FALSE(elegido.isEmpty());
            for (const QString& f : lista.filas) {
                const QString marca = QLatin1Char('|') + QLatin1String(c.condicion) + QLatin1Char('=');
                const int i = int(f.indexOf(marca));
                ASSERT_GE(i, 0) << f.toStdString();
                const QString v = f.mid(i + marca.size()).section(QLatin1Char('|'), 0, 0);
                if (c.letra != QLatin1Char(' ')) EXPECT_TRUE(v.contains(c.letra, Qt::CaseInsensitive)) << f.toStdString();
            }
            if (c.campo == t->TxtCliente) esListaDeCuentas(u.veConfidencial);
            EXPECT_EQ(c.campo->text().trimmed(), elegido.trimmed());
            EXPECT_NE(QApplication::focusWidget(), c.campo);
        }
        EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join('\n').toStdString();
    }
}

} // namespace
