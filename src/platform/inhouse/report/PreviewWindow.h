#pragma once
// The report preview: the pages of a report on screen, with page navigation, zoom, printing and
// export to a file.
#include "platform/inhouse/report/ReportDocument.h"
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace inhouse::report {

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(std::shared_ptr<const ReportDocument> doc, QWidget* parent = nullptr);

    int currentPage() const { return m_page; } // 0-based
    double zoom() const { return m_zoom; } // 1.0 = actual size
    const ReportDocument& document() const { return *m_doc; }
    // A window that carries its own commands (page tabs, zoom list, print) hides this bar.
    void setCommandBarVisible(bool visible);

public slots:
    void showPage(int page);
    void firstPage() { showPage(0); }
    void previousPage() { showPage(m_page - 1); }
    void nextPage() { showPage(m_page + 1); }
    void lastPage() { showPage(m_doc->pageCount() - 1); }
    void setZoom(double zoom); // > 0: a factor; 0: page width; -1: whole page
    void printReport(); // asks for the printer, then prints
    void exportReport(); // asks for the file, then writes it in the type of its extension
    // Writes the report without asking (the export command's work); answers false and tells the
    // operator when it fails.
    bool exportTo(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void zoomChosen(int index);

    std::shared_ptr<const ReportDocument> m_doc;
    int m_page = 0;
    double m_zoom = 0; // page width
    bool m_rendering = false;
    QWidget* m_bar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_canvas = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
};

} // namespace inhouse::report
