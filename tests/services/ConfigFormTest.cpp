// Per-user window settings and the column layouts of lists.
#include "ServiciosFixture.h"
#include "GrillasPrueba.h"
#include "data/ColumnasLista.h"
#include "data/ConfigForm.h"
#include "data/Sesion.h"
#include "data/Twips.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace ModGlobal;

namespace servicios {
namespace {

// A window with one control of each kind, as the pages build them.
struct Ventana {
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QLineEdit* TxtNombre;
    QLineEdit* Txtfields0; // element 0 of the array, bound to the account
    QLineEdit* Txtfields1;
    QCheckBox* ChkActivo;
    QRadioButton* OptTipo0;
    QRadioButton* OptTipo1;
    QComboBox* CboEstado;
    QComboBox* CboPlantilla;
    QTreeWidget* LvwLista;
    QSplitter* SplPanel;

    Ventana() {
        w->setObjectName(QStringLiteral("FrmPrueba"));
        auto* l = new QVBoxLayout(w.get());
        auto agrega = [&](auto* c, const char* nombre) {
            c->setObjectName(QString::fromLatin1(nombre));
            l->addWidget(c);
            return c;
        };
        TxtNombre = agrega(new QLineEdit, "TxtNombre");
        TxtNombre->setProperty("DataField", QStringLiteral("Nombre"));
        Txtfields0 = agrega(new QLineEdit, "Txtfields");
        Txtfields0->setProperty("index", 0);
        Txtfields0->setProperty("DataField", QStringLiteral("Cuenta"));
        Txtfields1 = agrega(new QLineEdit, "Txtfields");
        Txtfields1->setProperty("index", 1);
        Txtfields1->setProperty("DataField", QStringLiteral("Observaciones"));
        ChkActivo = agrega(new QCheckBox, "ChkActivo");
        ChkActivo->setTristate(true);
        OptTipo0 = agrega(new QRadioButton, "OptTipo");
        OptTipo0->setProperty("index", 0);
        OptTipo1 = agrega(new QRadioButton, "OptTipo");
        OptTipo1->setProperty("index", 1);
        OptTipo1->setAutoExclusive(false);
        OptTipo0->setAutoExclusive(false);
        CboEstado = agrega(new QComboBox, "CboEstado");
        CboEstado->addItems({QStringLiteral("Pendiente"), QStringLiteral("En curso"), QStringLiteral("Terminada")});
        CboEstado->setEditable(true); // its inner line edit is no control of the window
        CboPlantilla = agrega(new QComboBox, "CboPlantilla");
        CboPlantilla->addItems({QStringLiteral("A"), QStringLiteral("B")});
        LvwLista = agrega(new QTreeWidget, "LvwLista");
        LvwLista->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Importe")});
        LvwLista->header()->setStretchLastSection(false);
        SplPanel = agrega(new QSplitter, "SplPanel");
        SplPanel->addWidget(new QWidget);
        SplPanel->addWidget(new QWidget);
        w->resize(600, 400);
        w->move(30, 40);
    }
    void cambia() {
        TxtNombre->setText(QStringLiteral("  D'Angelo  "));
        Txtfields0->setText(QStringLiteral("1120100001"));
        Txtfields1->setText(QStringLiteral("nota"));
        ChkActivo->setCheckState(Qt::PartiallyChecked);
        OptTipo1->setChecked(true);
        CboEstado->setCurrentIndex(2);
        CboPlantilla->setCurrentIndex(1);
        LvwLista->header()->resizeSection(1, 250);
        LvwLista->header()->moveSection(2, 0);
    }
};

class ConfigFormTest : public ServiciosFixture {
protected:
    void SetUp() override {
        ServiciosFixture::SetUp();
        abre(QStringLiteral("MGOMEZ"));
    }
    qint64 filas(const QString& where = QString()) const { return cuenta(QStringLiteral("TA_CONFIG_FORM"), where); }
};

TEST_F(ConfigFormTest, LosValoresVuelvenParaElMismoUsuarioYNoParaOtro) {
    {
        Ventana v;
        v.cambia();
        ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    }
    EXPECT_EQ(filas(QStringLiteral("USUARIO <> 'MGOMEZ'")), 0);
    EXPECT_EQ(filas(QStringLiteral("DATAFIELD = 'Cuenta'")), 0) << "the record's key is never stored";
    EXPECT_EQ(filas(QStringLiteral("NOMBRE = 'FrmPrueba' AND TIPOOBJETO = 'FrmPrueba'")), 4);
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'FrmPrueba' AND PROPIEDAD = 'Width'"))
                  .toString(),
              QStringLiteral("9000"));

    // The next start: a new connection and a new window.
    data::resetBasesDeDatos();
    abre(QStringLiteral("MGOMEZ"));
    Ventana v;
    v.w->move(0, 0);
    v.w->resize(300, 300);
    LeeConfigForm(v.w.get());
    EXPECT_EQ(v.TxtNombre->text(), QStringLiteral("D'Angelo"));
    EXPECT_EQ(v.Txtfields0->text(), QString());
    EXPECT_EQ(v.Txtfields1->text(), QStringLiteral("nota"));
    EXPECT_EQ(v.ChkActivo->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(v.OptTipo1->isChecked());
    EXPECT_FALSE(v.OptTipo0->isChecked());
    EXPECT_EQ(v.CboEstado->currentIndex(), 2);
    EXPECT_EQ(v.CboPlantilla->currentIndex(), 0) << "the template chooser is never restored";
    EXPECT_EQ(v.LvwLista->header()->sectionSize(1), 250);
    EXPECT_EQ(v.w->pos(), QPoint(30, 40));
    EXPECT_EQ(v.w->size(), QSize(600, 400));

    // Another user gets nothing of it.
    data::sesion().gUsuarioSistema = QStringLiteral("JPEREZ");
    Ventana otro;
    otro.w->move(0, 0);
    otro.w->resize(600, 400);
    LeeConfigForm(otro.w.get());
    EXPECT_EQ(otro.TxtNombre->text(), QString());
    EXPECT_EQ(otro.CboEstado->currentIndex(), 0);
    EXPECT_EQ(otro.ChkActivo->checkState(), Qt::Unchecked);
    EXPECT_FALSE(otro.OptTipo1->isChecked());
    EXPECT_EQ(otro.w->pos(), QPoint(0, 0)) << "nor the window's place";
    EXPECT_EQ(mensajes(), 0);
}

TEST_F(ConfigFormTest, UnGuardadoInterrumpidoNoPierdeLoGuardado) {
    Ventana v;
    v.cambia();
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    const qint64 antes = filas();
    // The server refuses one row of the next save halfway through.
    sql(QStringLiteral("CREATE TRIGGER T_FALLA BEFORE INSERT ON TA_CONFIG_FORM WHEN NEW.VALOR = 'FALLA' "
                       "BEGIN SELECT RAISE(ABORT, 'sin espacio'); END"));
    v.TxtNombre->setText(QStringLiteral("otro"));
    v.Txtfields1->setText(QStringLiteral("FALLA"));
    EXPECT_FALSE(GrabaConfigForm(v.w.get()));
    EXPECT_EQ(filas(), antes);
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'TxtNombre'")).toString(),
              QStringLiteral("  D'Angelo  "));
    EXPECT_EQ(mensajes(), 0) << "the window settings show nothing";
}

TEST_F(ConfigFormTest, SufijoCompartidoYUnSoloControl) {
    Ventana v;
    v.cambia();
    ASSERT_TRUE(GrabaConfigForm(v.w.get(), QStringLiteral("@Comun")));
    EXPECT_EQ(filas(QStringLiteral("FORMULARIO = 'FrmPrueba@Comun' AND USUARIO = ''")), filas());
    EXPECT_EQ(filas(QStringLiteral("PROPIEDAD = 'Top'")), 0) << "no window rows under a suffix";
    data::sesion().gUsuarioSistema = QStringLiteral("JPEREZ");
    Ventana otro;
    LeeConfigForm(otro.w.get(), QStringLiteral("@Comun"));
    EXPECT_EQ(otro.CboEstado->currentIndex(), 2);

    // One control: only its rows are replaced.
    sql(QStringLiteral("DELETE FROM TA_CONFIG_FORM"));
    data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ");
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    const qint64 todas = filas();
    v.CboEstado->setCurrentIndex(1);
    v.TxtNombre->setText(QStringLiteral("no se guarda"));
    ASSERT_TRUE(GrabaConfigForm(v.w.get(), QString(), QStringLiteral("cboestado")));
    EXPECT_EQ(filas(), todas);
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'CboEstado'")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'TxtNombre'")).toString(),
              QStringLiteral("  D'Angelo  "));
    // By a type name: every control of that kind, each row once.
    v.LvwLista->header()->resizeSection(1, 120);
    ASSERT_TRUE(GrabaConfigForm(v.w.get(), QString(), QStringLiteral("ListView")));
    EXPECT_EQ(filas(), todas);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE DATAFIELD = 'Cliente' AND PROPIEDAD = 'ColWidth'"))
            .toString(),
        QStringLiteral("1800"));
    // By the window's name: only the window's own rows.
    v.w->move(90, 90);
    ASSERT_TRUE(GrabaConfigForm(v.w.get(), QString(), QStringLiteral("FrmPrueba")));
    EXPECT_EQ(filas(), todas);
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE PROPIEDAD = 'Left'")).toString(),
              QStringLiteral("1350"));
}

TEST_F(ConfigFormTest, ValoresQueNoCorrespondenYVentanaChica) {
    Ventana v;
    auto fila = [&](const char* tipo, const char* nombre, const char* dato, const char* prop, const char* val) {
        sql(QStringLiteral(
                "INSERT INTO TA_CONFIG_FORM (FORMULARIO, USUARIO, TIPOOBJETO, NOMBRE, DATAFIELD, PROPIEDAD, VALOR) "
                "VALUES ('FrmPrueba', 'MGOMEZ', ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(tipo), QString::fromLatin1(nombre), QString::fromLatin1(dato), QString::fromLatin1(prop),
             QString::fromLatin1(val)});
    };
    fila("ComboBox", "CboEstado", "", "ListIndex", "0");
    fila("CheckBox", "ChkActivo", "", "Value", "no es un numero");
    fila("TextBox", "TxtNombre", "Nombre", "Text", "vuelve");
    v.CboEstado->setCurrentIndex(1);
    v.w->resize(100, 100);
    LeeConfigForm(v.w.get());
    EXPECT_EQ(v.CboEstado->currentIndex(), 1) << "a stored index 0 keeps the loaded selection";
    EXPECT_EQ(v.ChkActivo->checkState(), Qt::Unchecked);
    EXPECT_EQ(v.TxtNombre->text(), QStringLiteral("vuelve")) << "a failing control does not stop the others";
    EXPECT_EQ(v.w->width(), data::TwipsAPixeles(3500));
    EXPECT_EQ(v.w->height(), data::TwipsAPixeles(3500));
}

TEST_F(ConfigFormTest, VentanaDeBordeFijoRecuperaSoloSuLugar) {
    {
        Ventana v; // at (30, 40), 600 by 400
        ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    }
    Ventana v;
    v.w->setProperty("BorderStyle", 3); // fixed dialog
    v.w->move(0, 0);
    v.w->resize(320, 300);
    LeeConfigForm(v.w.get());
    EXPECT_EQ(v.w->pos(), QPoint(30, 40));
    EXPECT_EQ(v.w->size(), QSize(320, 300));
}

TEST_F(ConfigFormTest, AnchosYPosicionesDeColumnas) {
    Ventana v;
    v.LvwLista->resize(400, 200); // 6,000 twips
    v.cambia();
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    QWidget* w = v.w.get();
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("lvwlista"), QStringLiteral("Cliente"), 1000), 3750);
    EXPECT_EQ(LeePosicionColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Importe"), 3), 1);
    EXPECT_EQ(LeePosicionColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Código"), 1), 2);
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Otra"), 99999), 99999);
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("LvwNoEsta"), QStringLiteral("Cliente"), 77), 77);

    sql(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '9000' WHERE DATAFIELD = 'Cliente' AND PROPIEDAD = 'ColWidth'"));
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Cliente"), 1000), 2000);
    v.LvwLista->resize(0, 200);
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Cliente"), 1000), 10);
    sql(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = 'ancho' WHERE DATAFIELD = 'Cliente'"));
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Cliente"), 1000), 0);
    EXPECT_EQ(LeePosicionColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Cliente"), 2), 2);

    // Rows of the shared user are not read.
    sql(QStringLiteral("UPDATE TA_CONFIG_FORM SET USUARIO = ''"));
    EXPECT_EQ(LeePosicionColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Importe"), 3), 3);
}

TEST_F(ConfigFormTest, ListaConCasillasYListasDeSeleccion) {
    Ventana v;
    v.cambia();
    v.LvwLista->setProperty("Checkboxes", true);
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    Ventana otra;
    otra.LvwLista->setProperty("Checkboxes", true);
    const int antes = otra.LvwLista->header()->sectionSize(1);
    LeeConfigForm(otra.w.get());
    EXPECT_EQ(otra.LvwLista->header()->sectionSize(1), antes);
    EXPECT_EQ(filas(QStringLiteral("TIPOOBJETO = 'ListBox'")), 0);

    auto* lista = new QListWidget(v.w.get());
    lista->setObjectName(QStringLiteral("LstTecnicos"));
    lista->addItems({QStringLiteral("Juan"), QStringLiteral("María")});
    lista->setSelectionMode(QAbstractItemView::MultiSelection);
    lista->item(1)->setSelected(true);
    ASSERT_TRUE(GrabaConfigForm(v.w.get(), QString(), QString(), true));
    EXPECT_EQ(filas(QStringLiteral("TIPOOBJETO = 'ListBox'")), 4);
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE TIPOOBJETO = 'ListBox' ORDER BY id DESC LIMIT 1"))
                  .toString(),
              QStringLiteral("Verdadero"));
}

TEST_F(ConfigFormTest, GrillaPaginadaYControlDeUsuario) {
    Ventana v;
    auto* grilla = new QzDbGrid(v.w.get());
    grilla->setObjectName(QStringLiteral("GrdDatos"));
    grilla->PageSize = 200;
    grilla->CamposSel = QStringLiteral("Codigo,Descripcion");
    for (int i = 0; i < 3; ++i) grilla->MsFlexGrid->setColumnWidth(i, 40 + 10 * i);
    auto* udb = new QzDbGridUDB(v.w.get());
    udb->setObjectName(QStringLiteral("QzGrilla"));
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    EXPECT_EQ(filas(QStringLiteral("NOMBRE = 'QzGrilla' OR NOMBRE = 'MsFlexGrid'")), 0);
    EXPECT_EQ(filas(QStringLiteral("NOMBRE = 'GrdDatos' AND TIPOOBJETO = 'QzDbGrid' AND PROPIEDAD = 'ColWidth'")), 3);

    Ventana otra;
    auto* g2 = new QzDbGrid(otra.w.get());
    g2->setObjectName(QStringLiteral("GrdDatos"));
    LeeConfigForm(otra.w.get());
    EXPECT_EQ(g2->PageSize, 200);
    EXPECT_EQ(g2->CamposSel, QStringLiteral("Codigo,Descripcion"));
    EXPECT_EQ(g2->MsFlexGrid->columnWidth(0), 40);
    EXPECT_EQ(g2->MsFlexGrid->columnWidth(1), 50);
    EXPECT_EQ(g2->MsFlexGrid->columnWidth(2), 0) << "the last column that took a width is closed";
}

} // namespace
} // namespace servicios
