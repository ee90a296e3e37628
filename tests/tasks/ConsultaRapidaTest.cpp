// [F5] on each entry field of the panel, and the quick-entry pick grids.
#include "TareasFixture.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTextDocument>

using namespace tareastest;

namespace {

class Consulta : public TareasFixture {};

TEST_F(Consulta, F5OpensTheLookUpItsTagNamesAndFillsTheFieldAndItsDescription) {
    struct Caso {
        const char* campo;
        const char* clave; // the row the operator picks
        std::function<void(tasks::PanelTareas&)> comprueba;
    };
    sqlite(QStringLiteral(
        "INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, MATRICULA, CUENTA) VALUES ('M1', 'AB123CD', '1120100001')"));
    const std::vector<Caso> casos = {
        {"CUENTA", "1120100002",
         [](auto& p) {
             EXPECT_EQ(p.texto("CUENTA"), "1120100002");
             EXPECT_EQ(p.texto("RAZON_SOCIAL"), "SUPERMERCADO LA ESQUINA S.A.");
         }},
        {"IDTecnico", "3",
         [](auto& p) {
             EXPECT_EQ(p.texto("IDTecnico"), "3");
             EXPECT_EQ(p.lblTecnico, "LUCAS FERNANDEZ");
         }},
        {"IdTarea", "8",
         [](auto& p) {
             EXPECT_EQ(p.texto("IdTarea"), "8");
             EXPECT_EQ(p.texto("Descripcion"), "CAMBIO DE COMPRESOR");
             EXPECT_EQ(p.texto("TiempoEstimado"), "05:00");
         }},
        {"CodigoEstado", "4",
         [](auto& p) {
             EXPECT_EQ(p.texto("CodigoEstado"), "4");
             EXPECT_EQ(p.lblEstado, "ESPERANDO REPUESTOS");
         }},
        {"MATRICULA", "AB123CD", [](auto& p) { EXPECT_EQ(p.texto("MATRICULA"), "AB123CD"); }},
        {"TareaS", "12", [](auto& p) { EXPECT_EQ(p.texto("TareaS"), "12"); }},
        {"Clienteot", "2110100001", [](auto& p) { EXPECT_EQ(p.texto("Clienteot"), "2110100001"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        tasks::PanelTareas panel;
        panel.CampoActivo = QString::fromLatin1(c.campo);
        eligeEnLista(QString::fromLatin1(c.clave));
        dlg->clear();
        tasks::ConsultarCampo(panel);
        EXPECT_FALSE(panel.HayError) << mensajes().join(QLatin1Char('\n')).toStdString();
        c.comprueba(panel);
    }

    // A list closed without a choice leaves the field as it was, unchecked; so does the order look-up.
    p->CampoActivo = QStringLiteral("IdTarea");
    p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("1"));
    p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("escrita a mano"));
    eligeEnLista(QStringLiteral("no-existe"));
    dlg->clear();
    tasks::ConsultarCampo(*p);
    EXPECT_EQ(p->texto(QStringLiteral("IdTarea")), "1");
    EXPECT_EQ(p->texto(QStringLiteral("Descripcion")), "escrita a mano");
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    tasks::setConsultaOrdenes([](const QString&, const QString&) { return std::optional<std::pair<QString, QString>>(); });
    p->setTexto(QStringLiteral("NUMERO"), QStringLiteral("00000001"));
    p->CampoActivo = QStringLiteral("LETRA");
    tasks::ConsultarCampo(*p);
    EXPECT_EQ(p->texto(QStringLiteral("NUMERO")), "00000001");
    EXPECT_EQ(p->texto(QStringLiteral("IdTarea")), "1");
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Consulta, DatesOrdersAndFieldsWithoutALookUp) {
    inhouse::UtilidadesComunes::setSelectorFecha([](const QDate&) { return std::optional<QDate>(QDate(2026, 4, 2)); });
    p->CampoActivo = QStringLiteral("FhEntrega");
    tasks::ConsultarCampo(*p);
    EXPECT_EQ(p->texto(QStringLiteral("FhEntrega")), "02/04/2026");

    // The work-order look-up fills the four order fields whichever of them had the focus.
    QStringList pedidos;
    tasks::setConsultaOrdenes([&](const QString& tc, const QString& filtro) -> std::optional<std::pair<QString, QString>> {
        pedidos << tc + QLatin1Char('|') + filtro;
        return std::make_pair(QStringLiteral("000100000001X"), QStringLiteral("0"));
    });
    p->CampoActivo = QStringLiteral("NUMERO");
    tasks::ConsultarCampo(*p);
    EXPECT_EQ(pedidos, QStringList{"OT| (FINALIZADA = 0)"});
    EXPECT_EQ(p->texto(QStringLiteral("SUCURSAL")) + p->texto(QStringLiteral("NUMERO")) + p->texto(QStringLiteral("LETRA")),
              "000100000001X");
    EXPECT_EQ(p->texto(QStringLiteral("IDCOMPLEMENTO")), "0");

    // No field had the focus yet: "Consultar" is disabled and nothing opens.
    tasks::PanelTareas vacio;
    tasks::ConsultarCampo(vacio);
    EXPECT_FALSE(vacio.ConsultarHabilitado);
    // A field without a tag: nothing happens, not even the check.
    bool movido = false;
    tasks::setSiguienteCampo([&](tasks::PanelTareas&) { movido = true; });
    p->CampoActivo = QStringLiteral("Descripcion");
    tasks::ConsultarCampo(*p);
    EXPECT_FALSE(movido);
    // A tag with no list ("FMTHORA"): the field is checked and the focus moves on.
    p->CampoActivo = QStringLiteral("HoraInicio");
    tasks::ConsultarCampo(*p);
    EXPECT_TRUE(movido);
}

class Rapida : public TareasFixture {};

QString codigo(const tasks::ItemRapido& r, int n) { return r.Texto.right(n).trimmed(); }
QString nombre(const tasks::ItemRapido& r) { return r.Texto.left(r.Texto.indexOf(QStringLiteral("   "))); }

TEST_F(Rapida, GridsListRecentCustomersMostUsedTasksHoursMinutesAndStates) {
    // Two recent orders of the supermarket (the sample order of the consortium is 2026-03-02, in
    // the window too), and a dozen task rows on them; both stored right-aligned ("  OT"), as other
    // programs of the suite store them.
    for (int i = 2; i <= 3; ++i) {
        const QString id = QStringLiteral("00010000000%1X").arg(i);
        sqlite(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE) "
                              "VALUES ('  OT', ?, 0, '2026-03-05 00:00:00', '1120100002', 'SUPERMERCADO LA ESQUINA S.A.')"),
               {id});
        for (int t = 1; t <= 12; ++t)
            sqlite(QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA) "
                                  "VALUES ('  OT', ?, 0, ?, ?)"),
                   {id, t, QStringLiteral("%1").arg(t, 4)});
    }
    tasks::CargaRapida(*p);

    const auto& clientes = p->LstCli[4];
    ASSERT_GE(clientes.size(), 4);
    EXPECT_EQ(codigo(clientes.at(0), 15), "1120100002");
    EXPECT_EQ(nombre(clientes.at(0)), "SUPERMERCADO LA ESQUINA S.A.");
    EXPECT_EQ(clientes.at(0).Texto.mid(nombre(clientes.at(0)).size(), 100), QString(100, QLatin1Char(' ')));
    EXPECT_EQ(codigo(clientes.at(1), 15), "1120100001");
    EXPECT_TRUE(clientes.last().Texto.isEmpty()); // the grid ends with its empty row

    // At most eleven most-used tasks, then the whole catalogue by description.
    const auto& tareas = p->LstCli[1];
    EXPECT_EQ(tareas.size(), 11 + 12 + 1);
    EXPECT_EQ(nombre(tareas.at(11)), "CAMBIO DE COMPRESOR");

    EXPECT_EQ(p->LstCli[2].size(), 26);
    EXPECT_EQ(p->LstCli[3].at(5).Texto, "50");
    ASSERT_EQ(p->MsgCli.size(), 7); // no empty row
    EXPECT_EQ(p->MsgCli.at(0).Texto, "ASIGNADA -        2");
    EXPECT_EQ(p->MsgCli.at(0).Fondo, QColor(0x80, 0xD0, 0xFF));

    // A click fills the panel through the field's own check (the account is open, as on the
    // placeholder order).
    p->setHabilitado(QStringLiteral("CUENTA"), true);
    tasks::LstCli_Click(*p, 4, 0);
    EXPECT_EQ(p->texto(QStringLiteral("CUENTA")), "1120100002");
    EXPECT_EQ(p->texto(QStringLiteral("RAZON_SOCIAL")), "SUPERMERCADO LA ESQUINA S.A.");
    EXPECT_EQ(p->texto(QStringLiteral("IDTecnico")), "   6"); // the user's technician, as the field was empty
    tasks::LstCli_Click(*p, 1, 11);
    EXPECT_EQ(p->texto(QStringLiteral("IdTarea")), "8");
    EXPECT_EQ(p->texto(QStringLiteral("Descripcion")), "CAMBIO DE COMPRESOR");
    tasks::LstCli_Click(*p, 2, 3);
    EXPECT_EQ(p->texto(QStringLiteral("TiempoEstimado")), "03:50"); // with the minute grid's current row
    tasks::LstCli_Click(*p, 3, 3);
    EXPECT_EQ(p->texto(QStringLiteral("TiempoEstimado")), "03:30");
    tasks::LstCli_Click(*p, 3, 0);
    EXPECT_EQ(p->texto(QStringLiteral("TiempoEstimado")), "03:00"); // never "3:0"
    tasks::MsgCli_Click(*p, 2);
    EXPECT_EQ(p->texto(QStringLiteral("CodigoEstado")), "3");
    EXPECT_EQ(p->lblEstado, "EN CURSO");
    EXPECT_TRUE(p->Timer1);

    // Type-ahead: the next row beginning with the letter, wrapping, one position for all grids.
    const int primera = tasks::LstCli_KeyDown(*p, 1, 'C');
    ASSERT_GT(primera, 0);
    EXPECT_TRUE(p->LstCli[1].at(primera).Texto.startsWith(QLatin1Char('C')));
    const int segunda = tasks::LstCli_KeyDown(*p, 1, 'C');
    EXPECT_GT(segunda, primera);
    int vuelta = segunda;
    for (int i = 0; i < 10 && vuelta > primera; ++i) vuelta = tasks::LstCli_KeyDown(*p, 1, 'C');
    EXPECT_LE(vuelta, primera);

    // The up/down control writes minutes as hours and never goes below zero.
    tasks::QzArribaAbajo_Change(*p, 90);
    EXPECT_EQ(p->texto(QStringLiteral("TiempoEstimado")), "01:30");
    tasks::QzArribaAbajo_Change(*p, -10);
    EXPECT_EQ(p->texto(QStringLiteral("TiempoEstimado")), "00:00");

    // The quick box's text becomes the observations.
    p->RichTextBox1()->setPlainText(QStringLiteral("Cliente llama por goteo"));
    EXPECT_EQ(p->rtxtFields()->toPlainText(), "Cliente llama por goteo");
}

// The window's list shows the model's rows as they are, and nothing else: the name (the text up to
// its blanks), the whole text behind it, the row's colour with black bold letters, and the model's
// current row.
void comparaGrilla(const QListWidget& l, const QVector<tasks::ItemRapido>& filas, int actual) {
    ASSERT_EQ(l.count(), filas.size());
    for (int i = 0; i < filas.size(); ++i) {
        SCOPED_TRACE(i);
        const QListWidgetItem* it = l.item(i);
        const QString& texto = filas.at(i).Texto;
        const qsizetype corte = texto.indexOf(QStringLiteral("     "));
        EXPECT_EQ(it->text(), corte < 0 ? texto : texto.left(corte));
        EXPECT_EQ(it->data(Qt::UserRole).toString(), texto);
        EXPECT_EQ(it->background(), QBrush(filas.at(i).Fondo)) << it->background().color().name().toStdString();
        EXPECT_EQ(it->foreground(), QBrush(Qt::black)) << it->foreground().color().name().toStdString();
        EXPECT_TRUE(it->font().bold());
    }
    EXPECT_EQ(l.currentRow(), actual);
}

TEST_F(Rapida, TheWindowsGridsShowEachLoadWholeAndOnlyIt) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    tasks::PanelTareas& m = f->Modelo();
    auto comparaTodas = [&] {
        int filas = 0;
        for (int i = 1; i <= 4; ++i) {
            SCOPED_TRACE(i);
            comparaGrilla(*f->LstCli[size_t(i)], m.LstCli[i], m.FilaActual[i]);
            filas += int(m.LstCli[i].size());
        }
        comparaGrilla(*f->MsgCli, m.MsgCli, -1);
        EXPECT_EQ(f->property("filasRapidas").toInt(), filas + int(m.MsgCli.size()));
    };

    // The first load, as the frame is opened: the recent customer first, the catalogue after it,
    // the empty row last and the current row on the last customer.
    f->ChkRapida->setChecked(true);
    ASSERT_EQ(m.CargasRapidas, 1);
    comparaTodas();
    QListWidget* clientes = f->LstCli[4];
    ASSERT_GE(clientes->count(), 3);
    EXPECT_EQ(clientes->item(0)->text(), "CONSORCIO AV. RIVADAVIA 5400");
    EXPECT_EQ(clientes->item(0)->data(Qt::UserRole).toString(),
              "CONSORCIO AV. RIVADAVIA 5400" + QString(100, QLatin1Char(' ')) + "1120100001");
    EXPECT_EQ(clientes->item(clientes->count() - 1)->text(), "");
    EXPECT_EQ(clientes->currentRow(), clientes->count() - 2);
    EXPECT_EQ(f->LstCli[2]->currentRow(), 24);
    EXPECT_EQ(f->LstCli[3]->currentItem()->text(), "50");
    ASSERT_GE(f->MsgCli->count(), 1);
    EXPECT_EQ(f->MsgCli->item(0)->text(), "ASIGNADA -");
    EXPECT_EQ(f->MsgCli->item(0)->background(), QBrush(QColor(0x80, 0xD0, 0xFF)));

    // The operator moves in two grids (the row taken turns green), then a load with fewer rows
    // (no recent order, a state less) replaces every row and current row.
    clientes->setCurrentRow(0);
    ASSERT_EQ(clientes->item(0)->background(), QBrush(QColor(0, 255, 0)));
    f->MsgCli->setCurrentRow(1);
    const int antes = clientes->count();
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET FECHA = '2025-01-01 00:00:00'"));
    sqlite(QStringLiteral("DELETE FROM V_TA_STATUS WHERE DESCRIPCION = 'ASIGNADA'"));
    tasks::CargaRapida(m);
    EXPECT_EQ(clientes->count(), antes - 1);
    comparaTodas();
    EXPECT_NE(f->MsgCli->item(0)->text(), "ASIGNADA -");

    // A load with as many rows as the one before but another name shows the new name.
    const int filas = clientes->count();
    sqlite(QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = 'AAA RENOMBRADA' WHERE CODIGO = '1120100001'"));
    tasks::CargaRapida(m);
    ASSERT_EQ(clientes->count(), filas);
    comparaTodas();
    EXPECT_EQ(clientes->item(0)->text(), "AAA RENOMBRADA");
}

TEST_F(Rapida, ACustomersLineKeepsEveryLetterOfItsNameAndANamelessCustomerIsLeftOut) {
    const std::vector<std::pair<QString, QVariant>> nuevos = {
        {"1120100010", QStringLiteral("ÑANDÚ CALEFACCIÓN S.R.L.")}, {"1120100011", QVariant()}, {"1120100012", QString("")}};
    for (const auto& [codigo, nombre] : nuevos)
        sqlite(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA, TITULO) VALUES (?, ?, 'CL', 0)"),
               {codigo, nombre});
    tasks::CargaRapida(*p);
    QStringList lineas;
    for (const tasks::ItemRapido& r : p->LstCli[4]) lineas << r.Texto;
    EXPECT_TRUE(lineas.contains(QStringLiteral("ÑANDÚ CALEFACCIÓN S.R.L.") + QString(100, QLatin1Char(' ')) + "1120100010"))
        << lineas.join(QLatin1Char('\n')).toStdString();
    for (const QString& l : lineas) {
        EXPECT_FALSE(l.endsWith(QStringLiteral("1120100011")));
        EXPECT_FALSE(l.endsWith(QStringLiteral("1120100012")));
    }
}

TEST_F(Rapida, WithoutRecentOrdersOnlyTheFullListsShow) {
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET FECHA = '2025-01-01 00:00:00'"));
    sqlite(QStringLiteral("DELETE FROM V_TA_STATUS"));
    tasks::CargaRapida(*p);
    EXPECT_EQ(codigo(p->LstCli[4].at(0), 15), "1120100001"); // alphabetical: CONSORCIO first
    EXPECT_EQ(p->LstCli[1].size(), 12 + 1);
    EXPECT_TRUE(p->MsgCli.isEmpty());
}

} // namespace
