// The task-entry panel in the main window as a new user meets it: the F5 list of customers reads
// in captions and still hands back the customer's code, and the rate box ("Importe sin IVA")
// takes only an amount, from the keyboard and on save.
#include "TareasFixture.h"
#include "support/Instantanea.h"

#include "platform/inhouse/ConsultaCodigos.h"
#include "tasks/Grabacion.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <utility>

using namespace tareastest;
using testsupport::Instantanea;

namespace {

class ConsultaEImporte : public TareasFixture {
protected:
    static void pulsa(QWidget* w, int key, const QString& texto = QString()) {
        QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &p);
        QKeyEvent r(QEvent::KeyRelease, key, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &r);
    }
    static void escribe(QWidget* w, const QString& texto) {
        for (QChar c : texto) pulsa(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
    }
    // Runs `en` on the look-up list once it is open (it is modal: the call that opens it returns
    // when `en` has closed it). The list opens inside the operator's action, whose gate holds the
    // program's timers: `en` is called from the list's own showing, on the list's next turn.
    static void alAbrirLista(std::function<void(inhouse::FrmConsultaCodigos&)> en) {
        struct AlMostrarse : QObject {
            std::function<void(inhouse::FrmConsultaCodigos&)> en;
            bool eventFilter(QObject* o, QEvent* e) override {
                auto* d = qobject_cast<inhouse::FrmConsultaCodigos*>(o);
                if (!d || e->type() != QEvent::Show || !en) return false;
                QMetaObject::invokeMethod(
                    d, [d, en = std::exchange(en, nullptr)] { en(*d); }, Qt::QueuedConnection);
                deleteLater();
                return false;
            }
        };
        auto* vigia = new AlMostrarse;
        vigia->en = std::move(en);
        qApp->installEventFilter(vigia);
    }
    Instantanea tareas() {
        return Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_DIARIOS"),
                                                  QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_STATUS")});
    }
};

TEST_F(ConsultaEImporte, TheCustomerListReadsInCaptionsAndHandsBackTheCode) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    tasks::PanelTareas& m = f->Modelo();
    inhouse::ConsultaCodigos::setSelector(nullptr); // the real list
    // A task of the placeholder order: its account is typed or looked up.
    tasks::NuevaEntrada(m);
    m.setTexto(QStringLiteral("SUCURSAL"), QStringLiteral("9990"));
    m.setTexto(QStringLiteral("NUMERO"), QStringLiteral("00000000"));
    m.setTexto(QStringLiteral("LETRA"), QStringLiteral("X"));
    QApplication::processEvents();
    QLineEdit* cuenta = f->txtFields(QStringLiteral("CUENTA"));
    ASSERT_TRUE(cuenta->isEnabled());
    w->activateWindow();
    cuenta->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(m.CampoActivo, "CUENTA");

    QString titulo;
    QStringList cabeceras, columnas;
    alAbrirLista([&](inhouse::FrmConsultaCodigos& d) {
        titulo = d.windowTitle();
        const QAbstractItemModel* mo = d.LvwConsulta()->model();
        for (int c = 0; c < mo->columnCount(); ++c) {
            cabeceras << mo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            columnas << mo->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
        }
        // A picture for a person to look at, when AGENDA_CAPTURAS names a folder.
        if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS"); !dir.isEmpty()) {
            d.grab().save(dir + QStringLiteral("/consulta-clientes.png"));
        }
        d.TxtBuscar()->setText(QStringLiteral("esquina"));
        pulsa(d.TxtBuscar(), Qt::Key_Return);
    });
    pulsa(cuenta, Qt::Key_F5);

    EXPECT_EQ(titulo, "Clientes");
    ASSERT_GE(cabeceras.size(), 4);
    EXPECT_EQ(cabeceras.mid(0, 4), (QStringList{"Código", "Razón social", "Contacto", "Número de documento"}));
    EXPECT_EQ(columnas.mid(0, 4), (QStringList{"CODIGO", "RAZON_SOCIAL", "CONTACTO", "NUMERO_DOCUMENTO"}));
    for (int c = 0; c < cabeceras.size(); ++c) {
        EXPECT_NE(cabeceras[c], columnas[c]) << columnas[c].toStdString();
        EXPECT_FALSE(cabeceras[c].contains(QLatin1Char('_'))) << cabeceras[c].toStdString();
    }
    // The chosen customer's code, as before; its name beside it.
    EXPECT_EQ(m.texto(QStringLiteral("CUENTA")), "1120100002");
    EXPECT_EQ(cuenta->text(), "1120100002");
    EXPECT_EQ(m.lblCliente, "SUPERMERCADO LA ESQUINA S.A.");
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join('\n').toStdString();
}

TEST_F(ConsultaEImporte, TheRateBoxTakesOnlyAnAmount) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    tasks::PanelTareas& m = f->Modelo();
    // A new task of order 0001-00000001-X, task 3 (its rate fills the box).
    nuevaTareaDeLaOrden1(m);
    ASSERT_TRUE(m.TxtImporteVisible);
    QApplication::processEvents();
    QLineEdit* importe = f->txtFields(QStringLiteral("VALORHORA_S_IVA"));
    ASSERT_TRUE(importe->isVisible());
    EXPECT_TRUE(importe->hasAcceptableInput()) << importe->text().toStdString(); // the task's own rate

    // Letters and a sign are refused at the keyboard.
    w->activateWindow();
    importe->setFocus();
    importe->clear();
    m.setTexto(QStringLiteral("VALORHORA_S_IVA"), QString());
    escribe(importe, QStringLiteral("abc"));
    EXPECT_EQ(importe->text(), "");
    escribe(importe, QStringLiteral("-1250,5x"));
    EXPECT_EQ(importe->text(), "1250,5");
    EXPECT_EQ(m.texto(QStringLiteral("VALORHORA_S_IVA")), "1250,5");

    // A text that is no amount reaching the box another way (a paste, a load) is refused on save
    // with its message, and nothing is written.
    dlg->clear();
    const Instantanea antes = tareas();
    m.setTexto(QStringLiteral("VALORHORA_S_IVA"), QStringLiteral("12abc"));
    QApplication::processEvents();
    EXPECT_EQ(importe->text(), "12abc");
    pulsa(importe, Qt::Key_F2);
    EXPECT_EQ(mensajes(),
              QStringList{"Aviso al operador!!!|El importe sin IVA informado (12abc) no es un importe válido!!!"});
    const auto nada = antes.cambiosHasta(tareas());
    EXPECT_TRUE(nada.ninguno()) << nada.texto().toStdString();
    EXPECT_EQ(m.texto(QStringLiteral("VALORHORA_S_IVA")), "12abc");
    // The save's own guard, for a caller that saves without the checks.
    bool fallo = false;
    EXPECT_FALSE(tasks::GrabaTarea(m, false, fallo).grabada);
    EXPECT_TRUE(fallo);
    EXPECT_TRUE(antes.cambiosHasta(tareas()).ninguno());

    // An amount in the regional form is saved as that amount.
    dlg->clear();
    m.setTexto(QStringLiteral("VALORHORA_S_IVA"), QStringLiteral("1.250,50"));
    pulsa(importe, Qt::Key_F2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join('\n').toStdString();
    const auto d = antes.cambiosHasta(tareas());
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("SELECT VALORHORA_S_IVA FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = '000100000001X' "
                             "ORDER BY ID DESC LIMIT 1"))
            .toDouble(),
        1250.5);
}

} // namespace
