// A change of user on the main window: the leaving user's window settings are kept under that
// user, the arriving user sees their own, and nothing saved afterwards (the task list leaving the
// focus, a refreshed work-order page, the shutdown) writes one user's layout under the other's name.
#include "TareasFixture.h"

#include "data/Sesion.h"
#include "tasks/PaginaTareasLista.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>

using namespace tareastest;

namespace {

class CambioUsuario : public TareasFixture {
protected:
    std::unique_ptr<app::frmMain> abreComo(const QString& usuario, const QString& clave) {
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        app::setConstructorListaTareas(&tasks::PaginaTareasLista::Construye);
        app::setConstructorPaginaOrdenes(&workorders::ConstruyePaginaOrdenes);
        app::setConstructorPanelTareas(&tasks::FrmCargaTareas::Construye);
        app::setDialogoAcceso([](data::DatosDialogoAcceso& d) { d.Aceptar = false; });
        app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=%1;@Password=%2;").arg(usuario, clave));
        auto w = std::make_unique<app::frmMain>();
        w->Form_Load();
        w->resize(1280, 800);
        w->show();
        QApplication::processEvents();
        return w;
    }
    void TearDown() override {
        app::setConstructorListaTareas(nullptr);
        app::setConstructorPaginaOrdenes(nullptr);
        TareasFixture::TearDown();
    }
    // The user's rows of the main window, without its position and size (the window manager has
    // the last word on those).
    QStringList filas(const QString& usuario) {
        QStringList r;
        auto rs = data::gBaseDatos().AbreRecordset(
            QStringLiteral("SELECT TIPOOBJETO, NOMBRE, DATAFIELD, PROPIEDAD, VALOR FROM TA_CONFIG_FORM WHERE FORMULARIO = "
                           "'frmMain' AND USUARIO = ? AND NOT (NOMBRE = 'frmMain' AND PROPIEDAD IN ('Top', 'Left', "
                           "'Width', 'Height'))"),
            {usuario});
        while (rs && !rs->Eof()) {
            QStringList campos;
            for (int i = 0; i < 5; ++i) campos << rs->Fields().Item(i).Value().toString().trimmed();
            r << campos.join(QLatin1Char('|'));
            rs->MoveNext();
        }
        r.sort();
        return r;
    }
    // The row of the control named so (the list limit is element 0 of "txtFields", field "TOP").
    static QString fila(const QStringList& filas, const QString& nombre) {
        for (const QString& f : filas) {
            const bool limite = nombre == QLatin1String("TxtTop") &&
                                f.section(QLatin1Char('|'), 1, 1).compare(QLatin1String("txtFields"), Qt::CaseInsensitive) == 0 &&
                                f.section(QLatin1Char('|'), 2, 2) == QLatin1String("TOP");
            if (limite || f.section(QLatin1Char('|'), 1, 1) == nombre) return f;
        }
        return QString();
    }
};

} // namespace

TEST_F(CambioUsuario, EachUserKeepsTheirOwnWindowSettings) {
    // MGOMEZ left the list limit at 250 last time and never saved the "see all" box.
    {
        auto w = abreComo(QStringLiteral("MGOMEZ"), QStringLiteral("maria"));
        w->Ordenes().TxtTop->setText(QStringLiteral("250"));
        ASSERT_TRUE(w->Form_Unload());
    }
    sqlite(QStringLiteral("DELETE FROM TA_CONFIG_FORM WHERE USUARIO = 'MGOMEZ' AND NOMBRE = 'ChkVerTodas'"));
    const QStringList deMgomez = filas(QStringLiteral("MGOMEZ"));
    ASSERT_TRUE(fila(deMgomez, QStringLiteral("TxtTop")).endsWith(QStringLiteral("|250")));

    auto w = abreComo(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    const bool verTodasAlEmpezar = w->Ordenes().ChkVerTodas->isChecked();
    w->Ordenes().TxtTop->setText(QStringLiteral("900"));
    w->Ordenes().ChkVerTodas->setChecked(!verTodasAlEmpezar);

    // "Cambiar Usuario": the dialog has made MGOMEZ the application user.
    data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ");
    w->AsignaUsuario(QStringLiteral("MGOMEZ"));

    // ADMIN's change is kept for ADMIN...
    const QStringList deAdmin = filas(QStringLiteral("ADMIN"));
    EXPECT_TRUE(fila(deAdmin, QStringLiteral("TxtTop")).endsWith(QStringLiteral("|900"))) << deAdmin.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fila(deAdmin, QStringLiteral("ChkVerTodas"))
                    .endsWith(verTodasAlEmpezar ? QStringLiteral("|0") : QStringLiteral("|1")));
    // ...and MGOMEZ sees their own value, and the start-up value where they saved none.
    EXPECT_EQ(w->Ordenes().TxtTop->text(), QStringLiteral("250"));
    EXPECT_EQ(w->Ordenes().ChkVerTodas->isChecked(), verTodasAlEmpezar);

    // What MGOMEZ's session saves from now on is MGOMEZ's own layout.
    auto* lista = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(lista, nullptr);
    QFocusEvent sale(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(lista->LvwDiario, &sale);
    auto* ordenes = workorders::PaginaOrdenesDe(*w);
    ASSERT_NE(ordenes, nullptr);
    ordenes->cmdRefresh_Click();
    ASSERT_TRUE(w->Form_Unload());

    EXPECT_EQ(filas(QStringLiteral("ADMIN")), deAdmin);
    QStringList esperadas = deMgomez;
    QString verTodas = fila(deAdmin, QStringLiteral("ChkVerTodas"));
    verTodas.replace(QRegularExpression(QStringLiteral("\\|[01]$")),
                     verTodasAlEmpezar ? QStringLiteral("|1") : QStringLiteral("|0"));
    esperadas << verTodas;
    esperadas.sort();
    EXPECT_EQ(filas(QStringLiteral("MGOMEZ")), esperadas);
}
