#pragma once
// The picture viewer: one picture file shown fitted into the window and centred; it follows the
// window's size. The caller sets pImagen (absolute, or relative to the data folder) and shows the
// window modally.
#include <QDialog>
#include <QPixmap>
#include <QWidget>

namespace ui {

// The box the picture is drawn into (fitted with the fit rule, centred, never enlarged).
class CajaImagen : public QWidget {
    Q_OBJECT
public:
    explicit CajaImagen(QWidget* parent = nullptr);
    void setImagen(const QPixmap& pm);
    const QPixmap& Imagen() const { return m_imagen; }
    // Where the picture is drawn, in the box's pixels.
    QRect RectanguloImagen() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap m_imagen;
};

class FrmImgNew : public QDialog {
    Q_OBJECT
public:
    explicit FrmImgNew(QWidget* parent = nullptr);

    QString pImagen;
    CajaImagen* Picture1 = nullptr;
    QPixmap Image1; // the loaded picture

    // Draws the picture fitted and centred into the box (a null picture changes nothing).
    static void Escalar_Imagen(const QPixmap& imagen, CajaImagen* caja);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Form_Load();
    bool m_cargado = false;
};

} // namespace ui
