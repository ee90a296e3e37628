#pragma once
// A preview of pages a caller has drawn: one canvas per page, shown one at a time at a chosen
// zoom with a tab per page, and printed on request. The view is the report layer's preview; this
// window adds the page canvases, the zoom steps and the copies.
#include <QDialog>
#include <QImage>
#include <memory>
#include <vector>

class QComboBox;
class QPrinter;
class QPushButton;
class QTabBar;

namespace inhouse::report {
class PreviewWindow;
}

namespace extras {

class frmPreview : public QDialog {
    Q_OBJECT
public:
    explicit frmPreview(QWidget* parent = nullptr);
    ~frmPreview() override;

    // Page size in twips for every page canvas.
    void SizePreview(int lWidth, int lHeight);
    // Adds the canvas and tab of page PageNumber (2 or more, one above the last).
    void AddPage(int PageNumber);
    // The canvas of page i + 1, for the caller to draw into.
    QImage& picPreview(int i) { return m_paginas.at(size_t(i)); }
    int Paginas() const { return int(m_paginas.size()); }
    void PictureShow();

    int Zoom() const { return m_zoom; }
    void ZoomIn();
    void ZoomOut();
    void cboPercent_Click();
    void tabPreview_Click(int indice);
    // Shows page 1 again from the canvases as drawn now (as every return to the window does).
    void Activar();

    // The printer's copy count (1 unless the caller sets another).
    int Copias = 1;
    // Prints every page once per copy, each copy one job; then the window closes. A copy count
    // of 0 or less prints nothing and tells the operator.
    void PrintPages(QPrinter& impresora);

    QComboBox* cboPercent = nullptr;
    QPushButton* btnPreview[3] = {};
    QPushButton* cmdClose = nullptr;
    QTabBar* tabPreview = nullptr;
    inhouse::report::PreviewWindow* Vista() const { return m_vista; }

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void FillZoomList();
    QWidget* m_zona = nullptr;
    inhouse::report::PreviewWindow* m_vista = nullptr;
    std::vector<QImage> m_paginas;
    QSize m_twips{11906, 16838};
    int m_zoom = 100;
    bool m_cargando = false;
};

} // namespace extras
