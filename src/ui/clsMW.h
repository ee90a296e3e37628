#pragma once
// Mouse-wheel support for grids: every wheel notification on a hooked grid scrolls it exactly one
// line, up when the wheel turns away from the operator and down when it turns towards them,
// whatever the size of the turn. Releasing the object (or deleting the grid) removes the hook, and
// the grid handles the wheel as before.
//
//   std::unique_ptr<ui::clsMW> mw = std::make_unique<ui::clsMW>();
//   mw->InitMouseWheel(MSFGSaldo);          // while the balances tab is shown
//   mw.reset();                             // when another tab is selected
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

class clsMW : public QObject {
    Q_OBJECT
public:
    explicit clsMW(QObject* parent = nullptr);
    ~clsMW() override;

    // Hooks the grid (a scroll area such as a table or tree view, or a scroll bar). Answers 0.
    // Refusals are shown to the operator and logged: not a window, a window of another thread,
    // or one already hooked by this object.
    long InitMouseWheel(QWidget* lhWnd);
    bool Enganchado(QWidget* w) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void falla(const QString& rutina, const QString& mensaje);
    QList<QPointer<QWidget>> m_ventanas;
};

} // namespace ui
