#pragma once
// A label used as a link: underlined text with the pointing hand that reports a click.
#include <QLabel>
#include <QMouseEvent>

namespace ui {

class Enlace : public QLabel {
    Q_OBJECT
public:
    explicit Enlace(const QString& texto, QWidget* parent = nullptr) : QLabel(texto, parent) {
        setCursor(Qt::PointingHandCursor);
    }
signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
        QLabel::mouseReleaseEvent(e);
    }
};

} // namespace ui
