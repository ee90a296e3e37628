/*
 * Loads one picture the first time the window is shown and hands it to a box that works out the
 * fitted rectangle at each paint. Form_Load reads the file into Image1 and Escalar_Imagen passes
 * it to Picture1; a resize stretches the box over the window and passes the picture again. pImagen
 * has to be set before the first show, since later shows do not read it.
 */
#include "ui/FrmImgNew.h"
#include "ui/ModImagenes.h"
#include "ui/Geometria.h"

#include "base/ErrorProtocol.h"
#include "base/VbError.h"
#include "data/ModGlobalErrores.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace ui {

CajaImagen::CajaImagen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture1"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void CajaImagen::setImagen(const QPixmap& pm) {
    m_imagen = pm;
    update();
}

QRect CajaImagen::RectanguloImagen() const {
    if (m_imagen.isNull()) return QRect();
    const QSizeF natural = m_imagen.deviceIndependentSize();
    const QSizeF t = AjustaTamano(natural.width(), natural.height(), width(), height());
    // Half of the space left over goes before the picture: a fitted size of 400 by 300 in a box of
    // 500 by 500 is drawn from 50, 100.
    return QRect(qRound((width() - t.width()) / 2), qRound((height() - t.height()) / 2), qRound(t.width()),
                 qRound(t.height()));
}

void CajaImagen::paintEvent(QPaintEvent*) {
    if (m_imagen.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(RectanguloImagen(), m_imagen);
}

FrmImgNew::FrmImgNew(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmImgNew"));
    setWindowTitle(QStringLiteral("Ver imagen"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    resize(twipsAPixeles(QSize(7590, 7215)));
    Picture1 = new CajaImagen(this);
    Picture1->setGeometry(rect());
}

void FrmImgNew::Escalar_Imagen(const QPixmap& imagen, CajaImagen* caja) {
    if (!caja || imagen.isNull()) return;
    caja->setImagen(imagen);
}

void FrmImgNew::Form_Load() {
    setWindowTitle(pImagen);
    const QString ruta = CarpetaAbsoluta(pImagen);
    // The loading under the error protocol: Retry repeats the step, Ignore goes on, else leave.
    base::RunSteps(
        {[&] {
             QImageReader lector(ruta);
             // Turns the picture as the orientation stored in the file says.
             lector.setAutoTransform(true);
             const QImage img = lector.read();
             if (img.isNull()) {
                 // Looked at only after a failed read, to tell a missing file (53) from one that
                 // cannot be decoded (481).
                 if (!QFileInfo::exists(ruta))
                     throw base::VbError(53, QStringLiteral("No se encontró el archivo \"%1\"").arg(pImagen),
                                         QStringLiteral("FrmImgNew"));
                 throw base::VbError(481, QStringLiteral("Imagen no válida: \"%1\" (%2)").arg(pImagen, lector.errorString()),
                                     QStringLiteral("FrmImgNew"));
             }
             // If a failed read is ignored, Image1 stays null and the next step does nothing.
             Image1 = QPixmap::fromImage(img);
         },
         [&] { Escalar_Imagen(Image1, Picture1); }},
        [](const base::VbError& e, int) { return base::FromAnswer(ModGlobal::AvisoError(e, {}, QStringLiteral("Load"))); });
}

void FrmImgNew::showEvent(QShowEvent* e) {
    if (!m_cargado) {
        m_cargado = true;
        Form_Load();
    }
    QDialog::showEvent(e);
}

void FrmImgNew::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Picture1->setGeometry(rect());
    // Before the first load Image1 is null and this changes nothing.
    Escalar_Imagen(Image1, Picture1);
}

} // namespace ui
