// The account of a news record as the operator changes it in the editor: typed over a loaded
// record, saved without Enter, left with Tab. An unknown account is never written and the name
// beside the field is always the name of the account in it.
#include "NovedadesFixture.h"
#include "support/Instantanea.h"

#include "news/FrmNovedades.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace newstest;
using news::FrmNovedades;
using testsupport::Instantanea;

namespace {

class CuentaAlGrabar : public NovedadesFixture {
protected:
    std::unique_ptr<FrmNovedades> abre(const QString& id) {
        auto w = std::make_unique<FrmNovedades>();
        w->ID = id;
        w->Form_Load();
        w->show();
        w->activateWindow();
        QApplication::processEvents();
        return w;
    }
    Instantanea foto() {
        return Instantanea::toma(dbs->company(), {"MV_AGENDANOVEDADES", "MV_AGENDAMEMO", "CalendarEvents"});
    }
    // What the operator types into a field: the field's own editing signal, as the keyboard gives it.
    static void tipea(FrmNovedades& w, const char* campo, const QString& texto) {
        auto* e = static_cast<QLineEdit*>(w.Campo(QString::fromLatin1(campo)));
        e->setFocus();
        e->selectAll();
        e->insert(texto);
    }
};

TEST_F(CuentaAlGrabar, AnUnknownAccountIsRefusedOnSaveAndAnotherCustomerIsSavedWithItsName) {
    const qint64 id = novedad(3, "2026-03-02 09:00:00", "ADMIN", QStringLiteral(""), 2, "revisar equipo");
    auto w = abre(QString::number(id));
    ASSERT_EQ(w->LblCuenta->text(), "CONSORCIO AV. RIVADAVIA 5400");

    // An account that does not exist, saved without Enter: refused, the field keeps it, no name
    // of the customer before stays beside it, and no row of any table changes.
    const Instantanea antes = foto();
    tipea(*w, "Cuenta", QStringLiteral("9999999999"));
    EXPECT_EQ(w->LblCuenta->text(), "...");
    dlg->clear();
    tecla(w->Campo("Cuenta"), Qt::Key_F2);
    EXPECT_EQ(mensajes(), QStringList{"La cuenta ingresada es inexistente."});
    EXPECT_EQ(dlg->questions().value(0).title, "Atención");
    EXPECT_TRUE(w->HuboError);
    EXPECT_EQ(w->Texto("Cuenta"), "9999999999");
    EXPECT_EQ(w->LblCuenta->text(), "...");
    EXPECT_EQ(w->windowTitle(), "Novedades");
    EXPECT_EQ(w->ID, QString::number(id));
    const auto sinCambios = antes.cambiosHasta(foto());
    EXPECT_TRUE(sinCambios.ninguno()) << sinCambios.texto().toStdString();

    // Another customer typed and left with Tab shows that customer's name, once.
    dlg->clear();
    tipea(*w, "Cuenta", QStringLiteral("1120100002"));
    w->Campo("IdTarea")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w->LblCuenta->text(), "SUPERMERCADO LA ESQUINA S.A.");
    EXPECT_EQ(w->windowTitle(), "SUPERMERCADO LA ESQUINA S.A. (Novedades)");
    // A picture for a person to look at, when AGENDA_CAPTURAS names a folder.
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS"); !dir.isEmpty())
        w->grab().save(dir + QStringLiteral("/novedades-cuenta.png"));
    w->Campo("Cuenta")->setFocus(Qt::TabFocusReason);
    w->Campo("IdTarea")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(dlg->questions().isEmpty());

    // Saved: the same row now names the other customer, nothing else is written.
    tecla(w->Campo("Detalle"), Qt::Key_F2);
    EXPECT_TRUE(dlg->questions().isEmpty()) << mensajes().join('\n').toStdString();
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), QStringList{"MV_AGENDANOVEDADES"}) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas("MV_AGENDANOVEDADES"), 1) << d.texto().toStdString();
    EXPECT_EQ(valor("SELECT CUENTA FROM MV_AGENDANOVEDADES WHERE ID = ?", {id}).toString(), "1120100002");
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES"), 1);
}

// Typed and saved straight away (F2 in the field, no Enter, no Tab): the name beside the field
// is the saved account's up to the save, and an unknown account typed and left says so once.
TEST_F(CuentaAlGrabar, TheNameFollowsTheAccountSavedAndAnUnknownOneIsToldOnce) {
    auto w = abre(QStringLiteral("0"));
    tipea(*w, "Cuenta", QStringLiteral("1120100001"));
    tecla(w->Campo("Cuenta"), Qt::Key_Return);
    ASSERT_EQ(w->LblCuenta->text(), "CONSORCIO AV. RIVADAVIA 5400");

    dlg->clear();
    tipea(*w, "Cuenta", QStringLiteral("123"));
    w->Campo("IdTarea")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(mensajes(), QStringList{"La cuenta ingresada es inexistente."});
    // Told once: the check by Tab is not repeated on the way back out.
    w->Campo("IdTarea")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(mensajes().size(), 1);

    // An account of a customer typed over it and saved at once: written with that customer, the
    // name shown on the way through the save being that customer's (the editor then clears).
    dlg->clear();
    tipea(*w, "Cuenta", QStringLiteral("1120100002"));
    w->PonTexto("Detalle", "pedido de visita");
    QString nombreAlGrabar;
    QObject::connect(w.get(), &QWidget::windowTitleChanged, w.get(),
                     [&](const QString& t) { if (t != QLatin1String("Novedades")) nombreAlGrabar = w->LblCuenta->text(); });
    tecla(w->Campo("Cuenta"), Qt::Key_F2);
    EXPECT_TRUE(dlg->questions().isEmpty()) << mensajes().join('\n').toStdString();
    EXPECT_EQ(nombreAlGrabar, "SUPERMERCADO LA ESQUINA S.A.");
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES", "CUENTA = '1120100002' AND DETALLE = 'pedido de visita'"), 1);
    EXPECT_EQ(w->LblCuenta->text(), "...");
}

} // namespace
