// Per-user window settings and the column layouts of lists.
#include "ServiciosFixture.h"
#include "GrillasPrueba.h"
#include "data/ColumnasLista.h"
#include "data/ConfigForm.h"
#include "data/Sesion.h"
#include "data/Twips.h"
#include <QApplication>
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
#include <cmath>
#include <memory>

using namespace ModGlobal;

namespace servicios {
namespace {

// A window with one control of each kind, as the pages build them.
struct Ventana {
    // Owns the whole window. The layout makes each control a child of it, so the plain pointers
    // below are valid just as long as this object lives.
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
        // Names the control and hands it to the layout, which gives it the window as parent. It
        // returns the pointer with its own type, so the members need no cast.
        auto agrega = [&](auto* c, const char* nombre) {
            c->setObjectName(QString::fromLatin1(nombre));
            l->addWidget(c);
            return c;
        };
        TxtNombre = agrega(new QLineEdit, "TxtNombre");
        // The property's text is what the saved row carries in its DATAFIELD column, and the tests
        // look rows up by it.
        TxtNombre->setProperty("DataField", QStringLiteral("Nombre"));
        Txtfields0 = agrega(new QLineEdit, "Txtfields");
        // Both line edits have the object name "Txtfields"; the index property is what tells the
        // elements of the array apart, so a restore depends on it.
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
        // With automatic exclusion, checking one sibling button would uncheck the other by itself.
        // Turned off, the state of each button after a load comes from its own stored value.
        OptTipo1->setAutoExclusive(false);
        OptTipo0->setAutoExclusive(false);
        CboEstado = agrega(new QComboBox, "CboEstado");
        CboEstado->addItems({QStringLiteral("Pendiente"), QStringLiteral("En curso"), QStringLiteral("Terminada")});
        CboEstado->setEditable(true); // its inner line edit is no control of the window
        CboPlantilla = agrega(new QComboBox, "CboPlantilla");
        CboPlantilla->addItems({QStringLiteral("A"), QStringLiteral("B")});
        LvwLista = agrega(new QTreeWidget, "LvwLista");
        LvwLista->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Importe")});
        // A stretched last section takes whatever room is left, so the width set for it would not
        // hold and could not be compared.
        LvwLista->header()->setStretchLastSection(false);
        SplPanel = agrega(new QSplitter, "SplPanel");
        SplPanel->addWidget(new QWidget);
        SplPanel->addWidget(new QWidget);
        // At 96 DPI a pixel is 15 twips, so the size is stored as 9000 by 6000 and the place set
        // below as 450 and 600.
        w->resize(600, 400);
        w->move(30, 40);
    }
    // Gives the controls values different from those of a new window, so that a restored value
    // cannot be mistaken for an initial one.
    void cambia() {
        // The outer blanks are saved as typed but are gone after a load, and the apostrophe has to
        // survive the SQL text.
        TxtNombre->setText(QStringLiteral("  D'Angelo  "));
        Txtfields0->setText(QStringLiteral("1120100001"));
        Txtfields1->setText(QStringLiteral("nota"));
        ChkActivo->setCheckState(Qt::PartiallyChecked);
        OptTipo1->setChecked(true);
        CboEstado->setCurrentIndex(2);
        CboPlantilla->setCurrentIndex(1);
        // Column 1 is "Cliente"; 250 pixels are 3750 twips at 96 DPI and 2500 at 144.
        LvwLista->header()->resizeSection(1, 250);
        // Moves the third column to the front: the visible order becomes Importe, Código, Cliente,
        // while the logical numbers used for resizeSection stay 0, 1 and 2 for Código, Cliente and
        // Importe.
        LvwLista->header()->moveSection(2, 0);
    }
};

// Opens the connection as MGOMEZ before each test, because settings are stored per user. The tests
// save one Ventana, change the table or the session, and load into the same or another Ventana to
// see what comes back.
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
        // The inner block destroys the saved window before the next one is built, so whatever the
        // second window shows can come just from the table.
        Ventana v;
        v.cambia();
        ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    }
    EXPECT_EQ(filas(QStringLiteral("USUARIO <> 'MGOMEZ'")), 0);
    EXPECT_EQ(filas(QStringLiteral("DATAFIELD = 'Cuenta'")), 0) << "the record's key is never stored";
    // The window's own rows use its name both as control name and as type, four of them; Left, Top
    // and Width are queried in these tests.
    EXPECT_EQ(filas(QStringLiteral("NOMBRE = 'FrmPrueba' AND TIPOOBJETO = 'FrmPrueba'")), 4);
    // 600 pixels times 15 twips.
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'FrmPrueba' AND PROPIEDAD = 'Width'"))
                  .toString(),
              QStringLiteral("9000"));

    // The next start: a new connection and a new window.
    data::resetBasesDeDatos();
    abre(QStringLiteral("MGOMEZ"));
    Ventana v;
    // Place and size are set away from the saved ones first, otherwise the checks on them would
    // pass even if nothing were restored.
    v.w->move(0, 0);
    v.w->resize(300, 300);
    LeeConfigForm(v.w.get());
    // The stored text still has its outer blanks, as the interrupted save test shows; they are
    // dropped on the way back into the control.
    EXPECT_EQ(v.TxtNombre->text(), QStringLiteral("D'Angelo"));
    // The account was filled in before the save, but it has no row, so the new window's field
    // stays empty. Restoring it would put another record's key into the form.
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
    // The place differs from the saved (30, 40), so a row of MGOMEZ applied by mistake would show
    // in the position. The size is the saved one and proves nothing here.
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
    // The count taken after the good save is what the failed one must leave behind.
    const qint64 antes = filas();
    // The server refuses one row of the next save halfway through.
    sql(QStringLiteral("CREATE TRIGGER T_FALLA BEFORE INSERT ON TA_CONFIG_FORM WHEN NEW.VALOR = 'FALLA' "
                       "BEGIN SELECT RAISE(ABORT, 'sin espacio'); END"));
    // This change is valid by itself. It must still not reach the table, because the other field's
    // row is refused in the same save.
    v.TxtNombre->setText(QStringLiteral("otro"));
    v.Txtfields1->setText(QStringLiteral("FALLA"));
    EXPECT_FALSE(GrabaConfigForm(v.w.get()));
    // A save replaces rows, so a failure in the middle could leave the old ones deleted. Equal
    // counts and the old text below show that the whole save is undone.
    EXPECT_EQ(filas(), antes);
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'TxtNombre'")).toString(),
              QStringLiteral("  D'Angelo  "));
    EXPECT_EQ(mensajes(), 0) << "the window settings show nothing";
}

// A save of what the table holds already writes nothing (the main window's, near a thousand rows,
// runs with every refresh of the order page); any difference, a value or a row the window no longer
// has, writes the window's rows again.
TEST_F(ConfigFormTest, UnGuardadoSinCambiosNoEscribe) {
    Ventana v;
    v.cambia();
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    // The highest ID reveals a rewrite that the row count would hide: rows deleted and inserted
    // again get new, higher numbers, while the count stays the same.
    const auto ultima = [this] { return valor(QStringLiteral("SELECT MAX(ID) FROM TA_CONFIG_FORM")).toLongLong(); };
    const qint64 filasAntes = filas(), idAntes = ultima();
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    EXPECT_EQ(ultima(), idAntes) << "nothing was written again";
    EXPECT_EQ(filas(), filasAntes);

    // One blank at the end is the whole difference, so the comparison with the stored rows must
    // not trim.
    v.Txtfields1->setText(QStringLiteral("nota "));
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    EXPECT_GT(ultima(), idAntes);
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE DATAFIELD = 'Observaciones'")).toString(),
              QStringLiteral("nota "));

    // A row for a control that the window does not have. The window's own values are unchanged, so
    // it is this extra row that makes the next save write and so remove it.
    sql(QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO, USUARIO, TIPOOBJETO, NOMBRE, PROPIEDAD, DATAFIELD, VALOR) "
                       "VALUES ('FrmPrueba', 'MGOMEZ', 'TextBox', 'TxtViejo', 'Text', '', 'x')"));
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    EXPECT_EQ(filas(QStringLiteral("NOMBRE = 'TxtViejo'")), 0);
    EXPECT_EQ(filas(), filasAntes);
}

TEST_F(ConfigFormTest, SufijoCompartidoYUnSoloControl) {
    Ventana v;
    v.cambia();
    // The suffix is joined to the window's name in FORMULARIO and the user is left blank, which
    // makes the rows common to all users.
    ASSERT_TRUE(GrabaConfigForm(v.w.get(), QStringLiteral("@Comun")));
    EXPECT_EQ(filas(QStringLiteral("FORMULARIO = 'FrmPrueba@Comun' AND USUARIO = ''")), filas());
    EXPECT_EQ(filas(QStringLiteral("PROPIEDAD = 'Top'")), 0) << "no window rows under a suffix";
    data::sesion().gUsuarioSistema = QStringLiteral("JPEREZ");
    Ventana otro;
    LeeConfigForm(otro.w.get(), QStringLiteral("@Comun"));
    // JPEREZ saved nothing, yet gets index 2, since the suffix selects the shared rows rather than
    // the user's own.
    EXPECT_EQ(otro.CboEstado->currentIndex(), 2);

    // One control: only its rows are replaced.
    sql(QStringLiteral("DELETE FROM TA_CONFIG_FORM"));
    data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ");
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    const qint64 todas = filas();
    v.CboEstado->setCurrentIndex(1);
    v.TxtNombre->setText(QStringLiteral("no se guarda"));
    // The name is given in lower case on purpose, as control names match in any case. The text
    // changed above belongs to another control, so it must stay out of the table.
    ASSERT_TRUE(GrabaConfigForm(v.w.get(), QString(), QStringLiteral("cboestado")));
    EXPECT_EQ(filas(), todas);
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'CboEstado'")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'TxtNombre'")).toString(),
              QStringLiteral("  D'Angelo  "));
    // By a type name: every control of that kind, each row once.
    v.LvwLista->header()->resizeSection(1, 120);
    // "ListView" is the stored type name for the QTreeWidget. The total must not change, or a row
    // would have been lost or written twice; the width of 120 pixels is stored as 1800 twips.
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
    // 90 pixels times 15 twips.
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE PROPIEDAD = 'Left'")).toString(),
              QStringLiteral("1350"));
}

TEST_F(ConfigFormTest, ValoresQueNoCorrespondenYVentanaChica) {
    Ventana v;
    // Puts a stored row in place by hand, with values a save would not produce. The five texts are
    // bound to the question marks in the order type, name, data field, property, value.
    auto fila = [&](const char* tipo, const char* nombre, const char* dato, const char* prop, const char* val) {
        sql(QStringLiteral(
                "INSERT INTO TA_CONFIG_FORM (FORMULARIO, USUARIO, TIPOOBJETO, NOMBRE, DATAFIELD, PROPIEDAD, VALOR) "
                "VALUES ('FrmPrueba', 'MGOMEZ', ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(tipo), QString::fromLatin1(nombre), QString::fromLatin1(dato), QString::fromLatin1(prop),
             QString::fromLatin1(val)});
    };
    fila("ComboBox", "CboEstado", "", "ListIndex", "0");
    // A text where a number is expected. The check box stays unchecked, and the row after it is
    // still applied.
    fila("CheckBox", "ChkActivo", "", "Value", "no es un numero");
    fila("TextBox", "TxtNombre", "Nombre", "Text", "vuelve");
    v.CboEstado->setCurrentIndex(1);
    // No row for the window's size exists here, so the growth to 3500 twips a side, 233 pixels at
    // 96 DPI, comes from the minimum that a load applies.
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
    // Another size than the saved 600 by 400. With a fixed border the load must leave it alone and
    // move the window only, because the layout of such a dialog is made for its own size.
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
    // The saved 3750 twips are below the list's 6000, so they are returned as they are. The 1000
    // is the answer for a column with no saved width.
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("lvwlista"), QStringLiteral("Cliente"), 1000), 3750);
    // Positions are stored counting from 1: after the move Importe is 1 and Código 2. The last
    // argument is the position to use when no row is found.
    EXPECT_EQ(LeePosicionColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Importe"), 3), 1);
    EXPECT_EQ(LeePosicionColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Código"), 1), 2);
    // With no saved row the default is returned untouched, even though 99999 is far wider than the
    // list; the limit applies to saved widths. The same holds below for a list name that does not
    // exist.
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Otra"), 99999), 99999);
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("LvwNoEsta"), QStringLiteral("Cliente"), 77), 77);

    // 9000 is wider than the list's 6000 twips, so the answer is a third of the list, 2000.
    sql(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '9000' WHERE DATAFIELD = 'Cliente' AND PROPIEDAD = 'ColWidth'"));
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Cliente"), 1000), 2000);
    // A list without width would give a third of nothing; the result is held at 10 so that the
    // column can still be seen.
    v.LvwLista->resize(0, 200);
    EXPECT_EQ(LeeAnchoColumnas(w, QStringLiteral("LvwLista"), QStringLiteral("Cliente"), 1000), 10);
    // With no filter on PROPIEDAD, this spoils the column's width and its position alike. An
    // unreadable width gives 0 and not the default, whereas an unreadable position gives back the
    // default, 2.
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
    // Both windows carry this mark, at the save and at the load. The 250 pixels set for column 1
    // then do not come back: the second window keeps the width it had before loading.
    v.LvwLista->setProperty("Checkboxes", true);
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    Ventana otra;
    otra.LvwLista->setProperty("Checkboxes", true);
    const int antes = otra.LvwLista->header()->sectionSize(1);
    LeeConfigForm(otra.w.get());
    EXPECT_EQ(otra.LvwLista->header()->sectionSize(1), antes);
    EXPECT_EQ(filas(QStringLiteral("TIPOOBJETO = 'ListBox'")), 0);

    // Added straight to the window, outside the layout. Being its child is enough for the save to
    // find it.
    auto* lista = new QListWidget(v.w.get());
    lista->setObjectName(QStringLiteral("LstTecnicos"));
    lista->addItems({QStringLiteral("Juan"), QStringLiteral("María")});
    lista->setSelectionMode(QAbstractItemView::MultiSelection);
    lista->item(1)->setSelected(true);
    // The last argument asks for list boxes to be saved too. Two items give four rows, and the
    // newest one holds the selection of the second item, stored as the word "Verdadero".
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
    // Widths of 40, 50 and 60 pixels, all different, so that a value restored to the wrong column
    // would be noticed.
    for (int i = 0; i < 3; ++i) grilla->MsFlexGrid->setColumnWidth(i, 40 + 10 * i);
    auto* udb = new QzDbGridUDB(v.w.get());
    udb->setObjectName(QStringLiteral("QzGrilla"));
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    // The inner grid is part of the paged grid and gets no rows under its own name; its three
    // widths are stored under GrdDatos instead. The user control gets none.
    EXPECT_EQ(filas(QStringLiteral("NOMBRE = 'QzGrilla' OR NOMBRE = 'MsFlexGrid'")), 0);
    EXPECT_EQ(filas(QStringLiteral("NOMBRE = 'GrdDatos' AND TIPOOBJETO = 'QzDbGrid' AND PROPIEDAD = 'ColWidth'")), 3);

    Ventana otra;
    auto* g2 = new QzDbGrid(otra.w.get());
    g2->setObjectName(QStringLiteral("GrdDatos"));
    // Page size, chosen fields and the first two widths return as saved. The third column was 60
    // pixels wide and still ends at 0, so a test that adds a column must expect the zero to move
    // to the new last one.
    LeeConfigForm(otra.w.get());
    EXPECT_EQ(g2->PageSize, 200);
    EXPECT_EQ(g2->CamposSel, QStringLiteral("Codigo,Descripcion"));
    EXPECT_EQ(g2->MsFlexGrid->columnWidth(0), 40);
    EXPECT_EQ(g2->MsFlexGrid->columnWidth(1), 50);
    EXPECT_EQ(g2->MsFlexGrid->columnWidth(2), 0) << "the last column that took a width is closed";
}

} // namespace
} // namespace servicios

namespace servicios {
namespace {

// The screen's resolution fixed for one test, and put back after it.
struct PuntosFijos {
    // Use it as a named local. An unnamed temporary would end with its statement and put the
    // resolution back before the test ran. The destructor's 0 ends the fixed value.
    explicit PuntosFijos(double ppp) { base::FijaPuntosPorPulgada(ppp); }
    ~PuntosFijos() { base::FijaPuntosPorPulgada(0); }
};

} // namespace

// There are 1440 twips to the inch, so pixels are twips times DPI over 1440, rounded to the
// nearest: 1800 at 96 DPI is 120.
TEST(Twips, UnaConversionEnAmbosSentidosSegunLaResolucion) {
    struct Caso {
        double ppp, twips;
        int pixeles;
        qint64 deVuelta;
    };
    // The way back is not always exact, as it starts from whole pixels. 1100 twips at 96 DPI are
    // 73.3, rounded to 73, which give 1095; 15 twips at 144 DPI are 1.5, rounded to 2, which give
    // 20; 7 twips at 96 DPI vanish to 0.
    const Caso casos[] = {
        {96, 1800, 120, 1800}, {96, 1100, 73, 1095}, {96, 15, 1, 15},     {96, 7, 0, 0},
        {144, 1800, 180, 1800}, {144, 1100, 110, 1100}, {144, 15, 2, 20}, {120, 1440, 120, 1440},
        {0, 1500, 100, 1500}, // no resolution: 96
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(base::TwipsAPixeles(c.twips, c.ppp), c.pixeles) << c.ppp << " " << c.twips;
        EXPECT_EQ(base::PixelesATwips(c.pixeles, c.ppp), c.deVuelta) << c.ppp << " " << c.twips;
    }
    // The screen's conversion follows the resolution in use.
    PuntosFijos ppp(144);
    EXPECT_EQ(data::TwipsAPixeles(1800), 180);
    EXPECT_EQ(data::PixelesATwips(180), 1800);
    // 1440 over 144.
    EXPECT_DOUBLE_EQ(data::TwipsPorPixel(), 10.0);
}

TEST_F(ConfigFormTest, LosAnchosGuardadosSonTwipsYVuelvenConElMismoTamanoEnOtraResolucion) {
    Ventana v;
    {
        // At 144 DPI a pixel is 10 twips, so 250 pixels are stored as 2500. The block ends the
        // fixed resolution before the value is read in another one.
        PuntosFijos ppp(144);
        v.cambia(); // "Cliente" 250 pixels at 144 DPI
        ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    }
    EXPECT_EQ(base::CStr(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'LvwLista' AND "
                                              "DATAFIELD = 'Cliente' AND PROPIEDAD = 'ColWidth'"))),
              QStringLiteral("2500"));
    // A row the suite wrote in twips comes back at its size on a 96 DPI screen.
    {
        PuntosFijos ppp(96);
        EXPECT_EQ(LeeAnchoColumnas(v.w.get(), QStringLiteral("LvwLista"), QStringLiteral("Cliente"), 1000), 2500);
        // A narrow width first, so that the load has something to change.
        v.LvwLista->header()->resizeSection(1, 10);
        LeeConfigForm(v.w.get());
        // 2500 twips over 15 are 166.7, rounded to 167 pixels: the same size on the screen as 250
        // pixels at 144 DPI.
        EXPECT_EQ(v.LvwLista->header()->sectionSize(1), 167);
    }
}

// The list's width is the one its window's layout gives it: a saved width wider than that becomes a
// third of it, measured when the list is shown, not against the size it has before.
TEST_F(ConfigFormTest, AnchoGuardadoMasAnchoQueLaListaSeMideConSuAnchoReal) {
    // Keeps 15 twips to the pixel for the whole test, whatever screen it runs on; all the numbers
    // below depend on it.
    PuntosFijos ppp(96);
    Ventana v;
    auto* lista = v.LvwLista;
    lista->header()->resizeSection(0, 50);
    lista->header()->resizeSection(1, 100);
    lista->header()->resizeSection(2, 60);
    ASSERT_TRUE(GrabaConfigForm(v.w.get()));
    // 9000 twips are 600 pixels, as wide as the whole window and so wider than a list inside its
    // margins. The 1200 below are 80 pixels, which do fit.
    sql(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '9000' WHERE DATAFIELD = 'Cliente' AND PROPIEDAD = 'ColWidth'"));
    sql(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '1200' WHERE DATAFIELD = 'Importe' AND PROPIEDAD = 'ColWidth'"));

    // Built before the window is shown: the list has no width of its own yet (100 pixels).
    Ventana otra;
    otra.w->resize(600, 400);
    // The style's own minimum could otherwise raise the small widths checked later, down to 20
    // pixels.
    otra.LvwLista->header()->setMinimumSectionSize(1);
    QWidget* w = otra.w.get();
    // Returns the saved twips and sets the column in pixels, 600 here. The limit is not applied
    // yet; it waits until the window is shown.
    EXPECT_EQ(AplicaAnchoColumna(w, otra.LvwLista, 1, QStringLiteral("Cliente"), 1000), 9000);
    EXPECT_EQ(AplicaAnchoColumna(w, otra.LvwLista, 2, QStringLiteral("Importe"), 1000), 1200);
    EXPECT_EQ(otra.LvwLista->header()->sectionSize(1), 600);
    EXPECT_EQ(otra.LvwLista->header()->sectionSize(2), 80);
    // Nothing saved: the design width, widened for a font wider than the suite's.
    EXPECT_EQ(AplicaAnchoColumna(w, otra.LvwLista, 0, QStringLiteral("Sin guardar"), 1000), 1000);
    // 1000 twips are 66.7 pixels, rounded to 67, then multiplied by the font's factor and rounded
    // again. The factor does not fall below 1, so a small font does not narrow the column.
    EXPECT_EQ(otra.LvwLista->header()->sectionSize(0), int(std::lround(67 * EscalaFuente(otra.LvwLista))));
    EXPECT_GE(EscalaFuente(otra.LvwLista), 1.0);

    w->show();
    // The layout's size and the width still pending are settled by events, so they have to run
    // before anything is measured.
    QApplication::processEvents();
    const int real = otra.LvwLista->width();
    // Above the 100 pixels a list has before the layout; otherwise the next checks could not tell
    // which of the two widths was used.
    ASSERT_GT(real, 100);
    const qint64 anchoLista = data::PixelesATwips(real);
    // For example, a list of 582 pixels is 8730 twips; 9000 is wider, so the column gets a third,
    // 2910 twips or 194 pixels.
    EXPECT_EQ(otra.LvwLista->header()->sectionSize(1), data::TwipsAPixeles(double(AnchoSegunLista(9000, anchoLista))));
    EXPECT_EQ(otra.LvwLista->header()->sectionSize(2), 80); // narrower than the list: as saved

    // Shown already: measured at once; a list that has become narrow in the meantime is measured as it is.
    otra.LvwLista->setFixedWidth(60); // 900 twips
    QApplication::processEvents();
    ASSERT_EQ(otra.LvwLista->width(), 60);
    // The saved 1200 twips are now wider than the list's 900, so a third of it is used: 300 twips,
    // 20 pixels.
    EXPECT_EQ(AplicaAnchoColumna(w, otra.LvwLista, 2, QStringLiteral("Importe"), 1000), 300);
    EXPECT_EQ(otra.LvwLista->header()->sectionSize(2), 20);

    EXPECT_EQ(AnchoSegunLista(9000, 6000), 2000);
    EXPECT_EQ(AnchoSegunLista(9000, 0), 10);
    // A width equal to the list's is not too wide and is kept; the third applies just above it.
    EXPECT_EQ(AnchoSegunLista(6000, 6000), 6000);
}

} // namespace servicios

namespace servicios {
namespace {

// A control asked for by name is found in any case and in the window's own order (each control
// before what it holds), and never as a piece of a composite control or of another window.
TEST(ControlesPorNombre, EnCualquierMayusculaYEnElOrdenDeLaVentana) {
    QWidget ventana;
    auto* marco = new QWidget(&ventana);
    // Sits inside a frame that was created before the second match. Going down into the frame
    // first makes this tree the first result, where a level by level search would put the other
    // one ahead.
    auto* primera = new QTreeWidget(marco);
    primera->setObjectName(QStringLiteral("LvwLista"));
    // Has the same name in capitals but belongs to the tree, so it must be left out as a piece of
    // a composite control.
    auto* dentro = new QLineEdit(primera);
    dentro->setObjectName(QStringLiteral("LVWLISTA")); // below the first one: comes after it
    auto* otra = new QTreeWidget(&ventana);
    otra->setObjectName(QStringLiteral("lvwlista"));
    auto* distinta = new QTreeWidget(&ventana);
    // One letter more than the name asked for, to show that the whole name has to match and not
    // its beginning.
    distinta->setObjectName(QStringLiteral("LvwListas"));
    // A child that is a window of its own. The tree inside it has the right name but belongs to
    // that window, so it is no result for the outer one.
    auto* suelta = new QWidget(&ventana, Qt::Window);
    (new QTreeWidget(suelta))->setObjectName(QStringLiteral("LvwLista"));
    // Rebuilds the expected list with the plain rules: same name in any case, same window, parent
    // not a tree. The order is that of findChildren, which visits each child before what the child
    // holds.
    QList<QWidget*> esperados;
    for (QWidget* w : ventana.findChildren<QWidget*>())
        if (w->objectName().compare(QStringLiteral("lvwLista"), Qt::CaseInsensitive) == 0 && w->window() == &ventana &&
            !qobject_cast<QTreeWidget*>(w->parentWidget()))
            esperados << w;
    // Checks the rebuilt list against the two known trees first, so that the comparison with
    // ControlesDe does not rest on a wrong expectation.
    EXPECT_EQ(esperados, (QList<QWidget*>{primera, otra}));
    EXPECT_EQ(ControlesDe(&ventana, QStringLiteral("lvwLista")), esperados);
    EXPECT_TRUE(ControlesDe(&ventana, QStringLiteral("Nada")).isEmpty());
    (void)dentro;
    (void)distinta;
}

} // namespace
} // namespace servicios
