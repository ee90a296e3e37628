// The checks of the task-entry fields by data field, over the panel model without a window.
#include "TareasFixture.h"

#include "platform/office/Rtf.h"

#include <QTextDocument>
#include <functional>

using namespace tareastest;
using tasks::Campo_Valida;
using tasks::Matriz;

namespace {

// Fills a panel model with texts, runs one check on it and reads back what the check left behind.
// Most tests go through Campo_Valida, which takes a data field name and either completes the
// related texts, labels and flags or sets HayError and shows a message. ValidarTarea,
// LimpiarTarea, ValorHoraT and FormatoDosDigitos are called directly. Messages are read with
// mensajes() as "title|text", so a test empties dlg first wherever it compares them. Database rows
// are altered with sqlite() just before the check that depends on them.
class Validacion : public TareasFixture {};

// One row of the table: prepara fills the panel, campo is the one field checked afterwards, and
// comprueba reads the result. comprueba may be null when HayError and the message are enough.
struct Caso {
    const char* nombre;
    std::function<void(tasks::PanelTareas&)> prepara;
    const char* campo;
    const char* mensaje; // "" when accepted
    std::function<void(tasks::PanelTareas&)> comprueba;
};

QString t(tasks::PanelTareas& p, const char* df) { return p.texto(QString::fromLatin1(df)); }
// The value is decoded as UTF-8 so a row may hold accented text, while field names are plain
// ASCII. With no matrix given, the text goes to the panel fields, not to the Novedades filters.
void pon(tasks::PanelTareas& p, const char* df, const char* v) { p.setTexto(QString::fromLatin1(df), QString::fromUtf8(v)); }

// Runs every row against a panel of its own, so no text or flag passes from one row to the next.
// The rows share the database of this one test, so a row should not change data that another
// reads.
TEST_F(Validacion, EachPanelFieldCompletesOrRefusesByItsDataField) {
    const QString orden = QStringLiteral("La Orden de Trabajo informada no existe!!!");
    // Some rows spell the field differently from the panel on purpose: "numero" has to reach
    // NUMERO and "IDTECNICO2" has to reach IDTecnico2, so the lookup must ignore case.
    const std::vector<Caso> casos = {
        {"sucursal con ceros", [](auto& p) { pon(p, "SUCURSAL", "1"); }, "SUCURSAL", "",
         [](auto& p) { EXPECT_EQ(t(p, "SUCURSAL"), "0001"); }},
        {"numero con ceros", [](auto& p) { pon(p, "NUMERO", "123"); }, "numero", "",
         [](auto& p) { EXPECT_EQ(t(p, "NUMERO"), "00000123"); }},
        {"complemento vacio", [](auto&) {}, "IDCOMPLEMENTO", "", [](auto& p) { EXPECT_EQ(t(p, "IDCOMPLEMENTO"), "0"); }},
        {"fecha vacia es hoy", [](auto&) {}, "FECHA", "", [](auto& p) { EXPECT_EQ(t(p, "FECHA"), "10/03/2026"); }},
        {"fecha imposible", [](auto& p) { pon(p, "FECHA", "31/02/2024"); }, "FECHA",
         "El formato de fecha informado es incorrecto!!!", [](auto& p) { EXPECT_EQ(t(p, "FECHA"), "31/02/2024"); }},
        {"entrega vacia", [](auto&) {}, "FhEntrega", "", [](auto& p) { EXPECT_EQ(t(p, "FhEntrega"), ""); }},
        {"emision mala", [](auto& p) { pon(p, "FhEmision", "ayer"); }, "FhEmision",
         "El valor informado para la fecha de emisión es incorrecto!!!", nullptr},
        {"presentacion mala", [](auto& p) { pon(p, "FhPresentacion", "32/01/2026"); }, "FhPresentacion",
         "El valor informado para la fecha de presentación es incorrecto!!!", nullptr},
        {"entrega mala", [](auto& p) { pon(p, "FhEntrega", "1/13/2026"); }, "FhEntrega",
         "El valor informado para la fecha de entrega es incorrecto!!!", nullptr},
        {"tiempo", [](auto& p) { pon(p, "TiempoEstimado", "1:5"); }, "TiempoEstimado", "",
         [](auto& p) { EXPECT_EQ(t(p, "TiempoEstimado"), "01:05"); }},
        {"estado en curso", [](auto& p) { pon(p, "CodigoEstado", "3"); }, "CodigoEstado", "",
         [](auto& p) {
             // The state drives three things at once: the label, its background and Timer1. The
             // next row starts with Timer1 on and expects state 1 to switch it off, so the flag
             // has to be written in both directions.
             EXPECT_EQ(p.lblEstado, "EN CURSO");
             EXPECT_EQ(p.lblEstadoFondo, QColor(0x80, 0xFF, 0x80));
             EXPECT_TRUE(p.Timer1);
         }},
        {"estado pendiente apaga el aviso", [](auto& p) { p.Timer1 = true, pon(p, "CodigoEstado", "1"); }, "CodigoEstado",
         "", [](auto& p) { EXPECT_FALSE(p.Timer1); }},
        {"estado inexistente", [](auto& p) { pon(p, "CodigoEstado", "99"); }, "CodigoEstado",
         "El codigo de estado ingresado no existe!", nullptr},
        {"orden existente", [](auto& p) { pon(p, "SUCURSAL", "1"), pon(p, "NUMERO", "1"), pon(p, "LETRA", "X"); }, "LETRA",
         "",
         [](auto& p) {
             // The order is typed as 1, 1 and X, and only LETRA is checked. The lookup must
             // therefore cope with unpadded parts and still reach the order 0001 00000001 X, then
             // bring in its customer, plate and technician.
             EXPECT_EQ(t(p, "CUENTA"), "1120100001");
             EXPECT_EQ(t(p, "MATRICULA"), "SPLIT-0001");
             EXPECT_EQ(p.lblCliente, "CONSORCIO AV. RIVADAVIA 5400");
             EXPECT_EQ(t(p, "IDTecnico"), "6");
             EXPECT_EQ(p.lblTecnico, "SERGIO MARTINEZ");
         }},
        {"orden inexistente",
         [](auto& p) {
             // A valid account is put in first so that its removal can be seen; with an empty
             // CUENTA the assertion below would prove nothing.
             pon(p, "SUCURSAL", "7"), pon(p, "NUMERO", "7"), pon(p, "LETRA", "X"), pon(p, "CUENTA", "1120100002");
         },
         "LETRA", "La Orden de Trabajo informada no existe!!!",
         [](auto& p) {
             // A refused order also drops the customer that was on the panel, and the label goes
             // back to its "..." placeholder.
             EXPECT_EQ(t(p, "CUENTA"), "");
             EXPECT_EQ(p.lblCliente, "...");
         }},
        {"cliente", [](auto& p) { pon(p, "CUENTA", "1120100002"); }, "CUENTA", "",
         [](auto& p) {
             EXPECT_EQ(t(p, "RAZON_SOCIAL"), "SUPERMERCADO LA ESQUINA S.A.");
             EXPECT_EQ(t(p, "Solicitante"), "compras@laesquina.com.ar");
         }},
        {"cliente inexistente", [](auto& p) { pon(p, "CUENTA", "999"); }, "CUENTA", "El cliente informado es inexistente!!!",
         [](auto& p) { EXPECT_EQ(p.lblCliente, "..."); }},
        {"dos tecnicos", [](auto& p) { pon(p, "IDTecnico", "1"), pon(p, "IDTecnico2", "2"); }, "IDTECNICO2", "",
         [](auto& p) { EXPECT_EQ(p.lblTecnico, "JUAN PEREZ y CARLOS RODRIGUEZ"); }},
        {"solo el segundo", [](auto& p) { pon(p, "IDTecnico2", "2"); }, "IDTecnico", "",
         [](auto& p) { EXPECT_EQ(p.lblTecnico, "CARLOS RODRIGUEZ"); }},
        {"tecnico inexistente", [](auto& p) { pon(p, "IDTecnico", "77"), pon(p, "IDTecnico2", "2"); }, "IDTecnico",
         "El técnico informado es inexistente!!!", [](auto& p) { EXPECT_EQ(p.lblTecnico, "..."); }},
        {"tarea vacia", [](auto& p) { pon(p, "Descripcion", "x"); }, "IdTarea", "Debe informar un código de tarea!!!",
         [](auto& p) { EXPECT_EQ(t(p, "Descripcion"), ""); }},
        {"tarea inexistente", [](auto& p) { pon(p, "IdTarea", "99"); }, "IdTarea",
         "El código de tarea informado es inexistente!!!", nullptr},
        {"tarea", [](auto& p) { pon(p, "IdTarea", "1"); }, "IdTarea", "",
         [](auto& p) {
             // One task code fills description, time and rate together. This panel has no account,
             // so the rate is the general 18000, written with a decimal comma and two decimals.
             EXPECT_EQ(t(p, "Descripcion"), "MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT");
             EXPECT_EQ(t(p, "TiempoEstimado"), "01:30");
             EXPECT_EQ(t(p, "VALORHORA_S_IVA"), "18000,00");
         }},
        {"matricula sin regla", [](auto& p) { pon(p, "MATRICULA", "  ab "); }, "MATRICULA", "",
         [](auto& p) { EXPECT_EQ(t(p, "MATRICULA"), "  ab "); }},
        {"filtro de otra pagina", [](auto& p) { pon(p, "Clienteot", "zz"); }, "Clienteot", "", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        tasks::PanelTareas panel;
        // The code is right-aligned with spaces to four characters, the same form as the '   1'
        // keys used in the queries below.
        panel.TecnicoUsuario = QStringLiteral("   6");
        c.prepara(panel);
        // Emptied after prepara and right before the check, so only messages raised by
        // Campo_Valida are counted.
        dlg->clear();
        Campo_Valida(panel, QString::fromLatin1(c.campo));
        const QString esperado = QString::fromUtf8(c.mensaje);
        // The flag and the message must agree: an accepted field leaves HayError false and shows
        // nothing, and a refused one sets it and shows text.
        EXPECT_EQ(panel.HayError, !esperado.isEmpty());
        if (esperado.isEmpty()) EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
        else EXPECT_EQ(mensajes(), QStringList{QStringLiteral("Aviso al operador!!!|") + esperado});
        // Calling an empty std::function throws, so rows with nullptr must be skipped here.
        if (c.comprueba) c.comprueba(panel);
    }
}

// The same data field names exist in the txtFieldsNov matrix with rules of their own, so the
// matrix has to be passed both when setting a text and when checking it.
TEST_F(Validacion, NovedadesFiltersHaveTheirOwnRules) {
    using M = Matriz;
    p->setTexto(QStringLiteral("FechaDesde"), QStringLiteral("10/03/2026"), M::txtFieldsNov);
    // An end date one day before the start is refused. The same day at both ends, tried next, is
    // accepted, so the range includes its limits.
    p->setTexto(QStringLiteral("FechaHasta"), QStringLiteral("09/03/2026"), M::txtFieldsNov);
    Campo_Valida(*p, QStringLiteral("FechaHasta"), M::txtFieldsNov);
    EXPECT_TRUE(p->HayError);
    p->setTexto(QStringLiteral("FechaHasta"), QStringLiteral("10/03/2026"), M::txtFieldsNov);
    Campo_Valida(*p, QStringLiteral("FechaHasta"), M::txtFieldsNov);
    EXPECT_FALSE(p->HayError);

    // A task without the letter N in HABILITARPARA is refused here and accepted in the panel.
    p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("2"), M::txtFieldsNov);
    Campo_Valida(*p, QStringLiteral("IdTarea"), M::txtFieldsNov);
    EXPECT_TRUE(p->HayError);
    EXPECT_EQ(p->lbltarea, "...");
    // Without the matrix argument this writes the panel's own IdTarea, so the same code 2 is now
    // judged by the panel rule.
    p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("2"));
    Campo_Valida(*p, QStringLiteral("IdTarea"));
    EXPECT_FALSE(p->HayError);

    // An account typed as its optional code comes back as its main code.
    sqlite(QStringLiteral("UPDATE MA_CUENTAS SET CodigoOpcional = 'ESQUINA' WHERE CODIGO = '1120100002'"));
    dlg->clear();
    // Typed in lower case against a stored 'ESQUINA', so the match on the optional code must
    // ignore case.
    p->setTexto(QStringLiteral("Cuenta"), QStringLiteral("esquina"), M::txtFieldsNov);
    Campo_Valida(*p, QStringLiteral("Cuenta"), M::txtFieldsNov);
    EXPECT_FALSE(p->HayError);
    EXPECT_EQ(p->texto(QStringLiteral("Cuenta"), M::txtFieldsNov), "1120100002");
    EXPECT_EQ(p->CuentaActual, "1120100002");
    EXPECT_EQ(p->lblCuenta, "SUPERMERCADO LA ESQUINA S.A.");
}

// ValorHoraT receives only the task row and an account, so it has to look up the account's CLASE
// itself and choose the rate from it.
TEST_F(Validacion, HourlyRateFollowsThePriceClass) {
    // Gives class 3 a rate that no other class has here, so 14500 can only come from ValorHora3.
    sqlite(QStringLiteral("UPDATE V_TA_TAREAS SET ValorHora3 = 14500 WHERE IDTAREA = '   1'"));
    // Classes 0, 2 and 3 have rates of their own. A class outside the list (12), an empty one, a
    // letter and a Null all fall back to 18000. The class is a QVariant so that a real Null can be
    // bound to the update.
    struct {
        QVariant clase;
        double tarifa;
    } const casos[] = {
        {QStringLiteral("3"), 14500},  {QStringLiteral("0"), 9000}, {QStringLiteral("2"), 16000},
        {QStringLiteral("12"), 18000}, {QStringLiteral(""), 18000}, {QStringLiteral("X"), 18000},
        {QVariant(), 18000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clase.toString().toStdString());
        sqlite(QStringLiteral("UPDATE MA_CUENTASADIC SET CLASE = ? WHERE CODIGO = '1120100001'"), {c.clase});
        auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT * FROM V_TA_TAREAS WHERE IDTAREA = '   1'"));
        EXPECT_DOUBLE_EQ(tasks::ValorHoraT(*rs, QStringLiteral("1120100001")), c.tarifa);
    }
    // An account with no additional data must get the general rate too, rather than zero or an
    // error.
    auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT * FROM V_TA_TAREAS WHERE IDTAREA = '   1'"));
    EXPECT_DOUBLE_EQ(tasks::ValorHoraT(*rs, QStringLiteral("SIN-FILA")), 18000);
}

TEST_F(Validacion, NullColourAndEstimateReadAsWhiteAndZero) {
    sqlite(QStringLiteral("UPDATE V_TA_STATUS SET Color = NULL WHERE CODIGOESTADO = '   2'"));
    sqlite(QStringLiteral("UPDATE V_TA_TAREAS SET HorasEstimadas = NULL WHERE IDTAREA = '   3'"));
    // Typed as a bare 2, while the row changed above is keyed '   2'; the check has to bridge the
    // padding to reach the Null colour.
    p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("2"));
    Campo_Valida(*p, QStringLiteral("CodigoEstado"));
    EXPECT_FALSE(p->HayError);
    EXPECT_EQ(p->lblEstadoFondo, QColor(255, 255, 255));
    p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("3"));
    Campo_Valida(*p, QStringLiteral("IdTarea"));
    EXPECT_FALSE(p->HayError);
    // A Null estimate counts as zero minutes and is still written in full as 00:00, not left
    // blank.
    EXPECT_EQ(p->texto(QStringLiteral("TiempoEstimado")), "00:00");
}

// The task row decides the notes and, through its flags, how each extra field appears. A flag of 1
// shows and enables the field, 0 shows it disabled with its text kept, and a field that is not
// shown loses its text.
TEST_F(Validacion, TaskCodeFillsTheObservationsAndTheExtraDates) {
    sqlite(QStringLiteral("UPDATE V_TA_TAREAS SET descripcionadicional = ?, pidefhpresentacion = 1, pidenroexp = 0 "
                          "WHERE IDTAREA = '   5'"),
           {QStringLiteral("{\\rtf1\\ansi Limpiar con {\\b cuidado}.}")});
    // FhEntrega and NroExp are filled beforehand so that the clearing of one and the keeping of
    // the other can be told apart below.
    p->setTexto(QStringLiteral("FhEntrega"), QStringLiteral("01/01/2026"));
    p->setTexto(QStringLiteral("NroExp"), QStringLiteral("EXP-1"));
    p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("5"));
    Campo_Valida(*p, QStringLiteral("IdTarea"));
    // The stored text is RTF, so the control words and the bold group must be interpreted; only
    // the readable words and the final full stop remain.
    EXPECT_EQ(p->rtxtFields()->toPlainText(), "Limpiar con cuidado.");
    EXPECT_TRUE(p->frmDatosAdic);
    EXPECT_TRUE(p->campo(QStringLiteral("FhPresentacion"))->Visible);
    EXPECT_TRUE(p->campo(QStringLiteral("FhPresentacion"))->Habilitado);
    EXPECT_TRUE(p->campo(QStringLiteral("NroExp"))->Visible);
    EXPECT_FALSE(p->campo(QStringLiteral("NroExp"))->Habilitado);
    EXPECT_EQ(p->texto(QStringLiteral("NroExp")), "EXP-1");
    EXPECT_FALSE(p->campo(QStringLiteral("FhEntrega"))->Visible);
    EXPECT_EQ(p->texto(QStringLiteral("FhEntrega")), "");

    // A code with all four flags Null hides the frame.
    p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("6"));
    Campo_Valida(*p, QStringLiteral("IdTarea"));
    EXPECT_FALSE(p->frmDatosAdic);
}

TEST_F(Validacion, OrderNumberStartsANewTaskOnThatOrder) {
    // Puts a loaded task, its description and its notes on the panel, so the order check below has
    // something to clear.
    p->IdTareaCargada = QStringLiteral("1");
    p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("6"));
    p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("algo"));
    p->rtxtFields()->setPlainText(QStringLiteral("notas"));
    p->setTexto(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
    p->setTexto(QStringLiteral("NUMERO"), QStringLiteral("00000001"));
    p->setTexto(QStringLiteral("LETRA"), QStringLiteral("X"));
    Campo_Valida(*p, QStringLiteral("LETRA"));
    EXPECT_FALSE(p->HayError);
    // With the loaded id emptied along with the task texts, the panel no longer points at task 1
    // and holds only the order.
    EXPECT_EQ(p->IdTareaCargada, "");
    EXPECT_EQ(p->texto(QStringLiteral("IdTarea")), "");
    EXPECT_EQ(p->texto(QStringLiteral("Descripcion")), "");
    EXPECT_TRUE(p->rtxtFields()->isEmpty());

    // An annulled order is refused and changes nothing; a finished one is accepted with a notice,
    // which the e-mail command keeps silent.
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET ANULADA = 1 WHERE IDCOMPROBANTE = '000100000001X'"));
    // Order 1 carries the plate SPLIT-0001, so an accepted check would overwrite this marker. Its
    // survival shows that the refusal comes before any field is filled.
    p->setTexto(QStringLiteral("MATRICULA"), QStringLiteral("OTRA"));
    dlg->clear();
    Campo_Valida(*p, QStringLiteral("LETRA"));
    EXPECT_TRUE(p->HayError);
    EXPECT_EQ(mensajes(), QStringList{"Aviso al operador!!!|La Orden de Trabajo informada fue anulada previamente!!!"});
    EXPECT_EQ(p->texto(QStringLiteral("MATRICULA")), "OTRA");
    // The annulment has to be lifted in the same update, or the order would be refused before the
    // finished notice could appear.
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET ANULADA = 0, FINALIZADA = 1 WHERE IDCOMPROBANTE = '000100000001X'"));
    dlg->clear();
    Campo_Valida(*p, QStringLiteral("LETRA"));
    EXPECT_FALSE(p->HayError);
    EXPECT_EQ(mensajes(), QStringList{"Aviso al operador|La Orden de trabajo se encuentra finalizada.."});
    dlg->clear();
    p->SinAvisos = true;
    Campo_Valida(*p, QStringLiteral("LETRA"));
    EXPECT_TRUE(mensajes().isEmpty());
}

TEST_F(Validacion, WholeTaskCheckStopsAtTheFirstRefusalAndAsksForThePlate) {
    // Clears the panel before filling it, so the second half does not inherit the wrong technician
    // and state set in the first.
    auto prepara = [&] {
        tasks::LimpiarTarea(*p);
        p->setTexto(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
        p->setTexto(QStringLiteral("NUMERO"), QStringLiteral("00000001"));
        p->setTexto(QStringLiteral("LETRA"), QStringLiteral("X"));
        p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("6"));
        p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("Diagnostico del equipo de la terraza"));
    };
    prepara();
    p->setTexto(QStringLiteral("IDTecnico"), QStringLiteral("77"));
    // Two fields are wrong at once, technician 77 and state 99. Only the technician message may
    // appear, which fixes both the order of the checks and the stop at the first refusal.
    p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("99"));
    dlg->clear();
    EXPECT_FALSE(tasks::ValidarTarea(*p));
    EXPECT_EQ(mensajes(), QStringList{"Aviso al operador!!!|El técnico informado es inexistente!!!"});
    // The flag must be down again even when the check ends early on a refusal.
    EXPECT_FALSE(p->ValidandoTarea);
    // The edited description survives the check.
    EXPECT_EQ(p->texto(QStringLiteral("Descripcion")), "Diagnostico del equipo de la terraza");

    // Task 6 asks for the plate.
    prepara();
    // Three spaces count as no plate, so the text has to be trimmed before it is tested.
    p->setTexto(QStringLiteral("MATRICULA"), QStringLiteral("   "));
    dlg->clear();
    EXPECT_FALSE(tasks::ValidarTarea(*p));
    EXPECT_EQ(mensajes(), QStringList{"Atención|Debe informar la matricula para esta tarea"});
    p->setTexto(QStringLiteral("MATRICULA"), QStringLiteral("SPLIT-0001"));
    dlg->clear();
    EXPECT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();

    // A state the task may not move to is refused under "Atención" before the plate is looked at.
    p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("7"));
    // The plate is emptied as well, so both complaints are possible and the assertions below show
    // which comes first.
    p->setTexto(QStringLiteral("MATRICULA"), QString());
    dlg->clear();
    EXPECT_FALSE(tasks::ValidarTarea(*p));
    // Stops the test here if the count is wrong, because at(0) on an empty list would be out of
    // range.
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes().at(0).startsWith(QStringLiteral("Atención|"))) << mensajes().at(0).toStdString();
    // The plate message uses the same "Atención" title, so the title alone would not prove that
    // the state was what got refused.
    EXPECT_FALSE(mensajes().at(0).contains(QStringLiteral("matricula")));
}

TEST_F(Validacion, ClearingKeepsTheTaskPageFilters) {
    // Every field gets the same text, so whatever the clearing misses shows up as a 7 in the loop
    // below.
    for (tasks::Campo& c : p->campos()) p->setTexto(c.DataField, QStringLiteral("7"));
    p->IdTareaCargada = QStringLiteral("5");
    p->CuentaActual = QStringLiteral("1120100001");
    p->lblTecnico = QStringLiteral("JUAN PEREZ");
    tasks::LimpiarTarea(*p);
    for (const tasks::Campo& c : p->campos()) {
        // These three are the filters that must keep their value; all other fields in the list
        // have to end empty.
        const bool queda = c.DataField == "FechaDesde" || c.DataField == "FechaHasta" || c.DataField == "Cliente";
        EXPECT_EQ(c.Texto, queda ? QStringLiteral("7") : QString()) << c.DataField.toStdString();
    }
    EXPECT_EQ(p->IdTareaCargada, "");
    EXPECT_EQ(p->CuentaActual, "");
    EXPECT_EQ(p->lblTecnico, "...");
}

// With true, minutes become hours and minutes: 125 is 2 x 60 + 5, so 02:05. With false the
// conversion runs back to minutes. Empty input gives the zero of each form.
TEST_F(Validacion, TimeFieldConversion) {
    EXPECT_EQ(tasks::FormatoDosDigitos(QStringLiteral("125"), true), "02:05");
    // Two digits are a minimum, not a limit: 6000 / 60 gives 100 hours, which must not be cut.
    EXPECT_EQ(tasks::FormatoDosDigitos(QStringLiteral("6000"), true), "100:00");
    EXPECT_EQ(tasks::FormatoDosDigitos(QString(), true), "00:00");
    EXPECT_EQ(tasks::FormatoDosDigitos(QStringLiteral("02:05"), false), "125");
    // A number without a colon is taken as hours, so 2 gives 120 minutes.
    EXPECT_EQ(tasks::FormatoDosDigitos(QStringLiteral("2"), false), "120");
    // Minutes above 59 are accepted and simply added: 60 + 75 = 135.
    EXPECT_EQ(tasks::FormatoDosDigitos(QStringLiteral("1:75"), false), "135");
    EXPECT_EQ(tasks::FormatoDosDigitos(QString(), false), "0");
}

} // namespace
