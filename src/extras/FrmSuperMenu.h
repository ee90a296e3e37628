#pragma once
// An owner-drawn pop-up beside a control: a table-size grid (columns by rows), a palette of 40
// colours with "Automático" and "Más Colores...", a list of font faces, or a list of text sizes.
// It follows the pointer, highlights the entry under it, hides itself when a choice is made and
// leaves the answer in its public fields. It works with the pop-up menu holder's protocol: the
// owner shows it, waits until it hides (Esperar) and reads the answer.
#include <QColor>
#include <QRect>
#include <QStringList>
#include "base/Reloj.h"
#include <QWidget>
#include <vector>

namespace extras {

class FrmSuperMenu : public QWidget {
    Q_OBJECT
public:
    enum Tipo { Tabla = 0, Color = 1, Fuente = 2, Tamano = 3 };

    explicit FrmSuperMenu(QWidget* parent = nullptr);

    // ---- the answer ----
    qint32 TablaX = 0;
    qint32 TablaY = 0;
    qint32 ResultSize = 0;
    QString ResultFontName;
    bool MoreColor = false;
    qint32 ResultColor = -1; // COLORREF (0x00BBGGRR)
    qint32 ResultSmyle = 0;

    // x, y in twips from the top-left corner of the owner's client area.
    void ShowPopMenu(int sMenuType, QWidget* hwndOwner, int x, int y);
    void SelectIndex(int New_Index);
    void Acept();
    // Waits, in an event loop of its own, until the pop-up hides (or is deleted).
    void Esperar();

    // ---- what tests and the paint read ----
    int Seleccionado() const { return m_sel; }
    int TipoActual() const { return m_tipo; }
    const std::vector<QRect>& Entradas() const { return m_entradas; }
    static QRgb BlendColor(QColor a, QColor b, int peso);
    static qint32 ColorRef(int i);

    // Pointer handlers in client pixels (the window events call them).
    void Presiona(int x, int y, Qt::MouseButton boton);
    void Mueve(int x, int y, bool izquierdo);
    void Suelta(int x, int y, Qt::MouseButton boton);
    // The hover watch: the pointer is (or is not) over the pop-up, at this client position.
    void Vigila(bool encima, const QPoint& cliente);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Each walks the entries as the paint does (with no painter it only updates the state).
    void DrawTableMenu(QPainter* p, int x, int y);
    void DrawColorMenu(QPainter* p, int x, int y);
    void DrawListMenu(QPainter* p, int x, int y);
    void dibuja(QPainter* p, int x, int y);
    bool dentro(int i, int x, int y) const;
    int ultimaEntrada() const;
    void oculta();

    int m_tipo = 0;
    int m_sel = -1;
    QPoint m_puntero;
    QColor m_resaltado;
    std::vector<QRect> m_entradas; // left, top, right (outside), bottom (outside) as QRect(l, t, w, h)
    QStringList m_textos;
    std::vector<int> m_puntos;
    base::Reloj Timer1;
    bool m_espera = false; // the owner's wait runs
};

} // namespace extras
