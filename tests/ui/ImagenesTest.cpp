// Paths of pictures, the fit rule, reduced copies under the data folder (names that would leave it
// refused), the viewer, and one-line wheel scrolling of grids.
#include "ui/FrmImgNew.h"
#include "ui/ModImagenes.h"
#include "ui/clsMW.h"

#include "base/Paths.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

class ImagenesTest : public testsupport::ScriptedDialogsFixture {
protected:
    static QString datos() { return QDir(base::dataDir()).absolutePath() + u'/'; }
    static QString foto(const QString& ruta, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(30, 120, 200));
        img.save(ruta, "JPG");
        return ruta;
    }
};

TEST_F(ImagenesTest, AbsolutePaths) {
    EXPECT_EQ(ui::CarpetaAbsoluta("IMAGENES"), datos() + "IMAGENES/");
    EXPECT_EQ(ui::CarpetaAbsoluta("C:\\FOTOS"), "C:\\FOTOS\\");
    EXPECT_EQ(ui::CarpetaAbsoluta("\\\\server\\fotos\\a.jpg"), "\\\\server\\fotos\\a.jpg");
    EXPECT_EQ(ui::CarpetaAbsoluta("FOTOS\\A.JPG"), datos() + "FOTOS/A.JPG");
    EXPECT_EQ(ui::CarpetaAbsoluta("/srv/fotos"), "/srv/fotos/");
    EXPECT_EQ(ui::CarpetaAbsoluta("ab"), "");
    EXPECT_EQ(ui::CarpetaAbsoluta(".fotos"), datos() + ".fotos/"); // a leading dot is a folder
}

TEST_F(ImagenesTest, FitRule) {
    struct Caso {
        double w, h, ew, eh;
    } casos[] = {{4000, 1000, 1100, 275},
                 {2000, 3000, 633.33, 950},
                 {3000, 2900, 982.76, 950},
                 {1000, 1000, 950, 950},
                 {800, 600, 800, 600}};
    for (const Caso& c : casos) {
        const QSizeF t = ui::AjustaTamano(c.w, c.h, 1100, 950);
        EXPECT_NEAR(t.width(), c.ew, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(t.height(), c.eh, 0.01) << c.w << "x" << c.h;
    }
}

TEST_F(ImagenesTest, ReducedCopyAndItsBitmap) {
    QTemporaryDir fuera;
    const QString origen = foto(fuera.filePath("camion.jpg"), 2000, 3000);
    QString copia;
    ASSERT_TRUE(ui::GenerarMiniatura("IMAGENES\\", origen, "  OT123 ", 0, copia, 1100, 950));
    EXPECT_EQ(copia, "IMAGENES/OT123.jpg");
    EXPECT_TRUE(QFileInfo::exists(datos() + "IMAGENES/OT123.jpg"));
    const QString bmp = datos() + "IMAGENES/thumbs5/  OT123 .bmp"; // the bitmap keeps the blanks
    QImage reducida(bmp, "BMP");
    ASSERT_FALSE(reducida.isNull());
    EXPECT_EQ(reducida.size(), QSize(633, 950));

    // A second call writes the bitmap again; a suffix number names the copy.
    QFile::remove(bmp);
    ASSERT_TRUE(ui::GenerarMiniatura("IMAGENES\\", origen, "  OT123 ", 5, copia, 1100, 950));
    EXPECT_EQ(copia, "IMAGENES/OT123_ 5.jpg");
    EXPECT_TRUE(QFileInfo::exists(bmp));
    EXPECT_TRUE(dlg->questions().isEmpty());

    // A source that cannot be copied is reported.
    EXPECT_FALSE(ui::GenerarMiniatura("IMAGENES\\", fuera.filePath("no-existe.jpg"), "X", 0, copia, 1100, 950));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith("No se pudo cargar la imagen "));
    EXPECT_TRUE(dlg->questions()[0].prompt.contains("\r\nen IMAGENES/X.jpg"));

    // Identifiers or folders that would lead out of the data folder write nothing.
    dlg->clear();
    for (const auto& [carpeta, id] :
         {std::pair{"IMAGENES\\", "..\\..\\salida"}, std::pair{"..\\", "x"}, std::pair{"IMAGENES\\", "a/b"}}) {
        EXPECT_FALSE(ui::GenerarMiniatura(carpeta, origen, id, 0, copia, 1100, 950)) << id;
    }
    EXPECT_EQ(dlg->questions().size(), 3);
    EXPECT_FALSE(QFileInfo::exists(QDir(datos()).absoluteFilePath("../salida.jpg")));
}

TEST_F(ImagenesTest, ViewerFitsAndCentresThePicture) {
    QTemporaryDir dir;
    ui::FrmImgNew v;
    v.pImagen = foto(dir.filePath("grande.jpg"), 1200, 600);
    v.resize(400, 400);
    v.show();
    EXPECT_EQ(v.windowTitle(), v.pImagen);
    EXPECT_EQ(v.Picture1->size(), v.size());
    const QRect r = v.Picture1->RectanguloImagen();
    EXPECT_EQ(r.width(), 400);
    EXPECT_EQ(r.height(), 200);
    EXPECT_EQ(r.top(), 100);

    ui::FrmImgNew chica;
    chica.pImagen = foto(dir.filePath("chica.jpg"), 100, 50);
    chica.resize(400, 400);
    chica.show();
    EXPECT_EQ(chica.Picture1->RectanguloImagen(), QRect(150, 175, 100, 50)); // natural size, centred

    // A missing file goes to the error dialog of the loading ("Load"); the window opens empty.
    dlg->queueAnswer(3);
    ui::FrmImgNew falta;
    falta.pImagen = dir.filePath("no-existe.jpg");
    falta.show();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].title.contains("Load")) << dlg->questions()[0].title.toStdString();
    EXPECT_TRUE(falta.Picture1->Imagen().isNull());
}

TEST_F(ImagenesTest, WheelScrollsHookedGridsOneLine) {
    QStandardItemModel m(200, 3);
    QTableView grilla;
    grilla.setModel(&m);
    grilla.resize(300, 200);
    grilla.show();
    QScrollBar* barra = grilla.verticalScrollBar();
    auto rueda = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), grilla.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grilla.viewport(), &e);
    };
    {
        ui::clsMW mw;
        EXPECT_EQ(mw.InitMouseWheel(&grilla), 0);
        const int antes = barra->value();
        rueda(-240); // two notches towards the operator: still one line down
        EXPECT_EQ(barra->value(), antes + barra->singleStep());
        rueda(120);
        EXPECT_EQ(barra->value(), antes);

        // Hooking twice is refused with the class's message.
        mw.InitMouseWheel(&grilla);
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_EQ(dlg->questions()[0].title, "Error in clsMW.ssc_Subclass");
        EXPECT_EQ(dlg->questions()[0].prompt, "Window handle is already subclassed.");
        mw.InitMouseWheel(nullptr);
        EXPECT_EQ(dlg->questions()[1].prompt, "Invalid window handle.");
    }
    // Released: the grid's own wheel handling is back (more than one line per two notches).
    barra->setValue(0);
    rueda(-240);
    EXPECT_GT(barra->value(), barra->singleStep());
}

} // namespace
