#pragma once
// "Editor de Etiquetas": labels typed into a two-column list (description and colour text). The
// first row is the add row, edited in place; Enter (without Shift, Ctrl or Alt) on it takes the
// label unless the description still reads the prompt. Each label taken is also added to the
// calendar's event labels for this run (next free id, the colour text read as a colour name or
// "#rrggbb", else a colour of a fixed set), so the events that carry it are painted with it.
// Nothing is stored; closing the window empties its list.
#include <QColor>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace calendarcontrol {
class CalendarControl;
}

namespace calendar {

class FrmEtiquetas : public QWidget {
    Q_OBJECT
public:
    static const QString kPrompt; // "Click aqui para agregar una etiqueta"
    explicit FrmEtiquetas(calendarcontrol::CalendarControl* calendario = nullptr, QWidget* parent = nullptr);

    // Appends a label row; answers the id the calendar's label got (0 without a calendar).
    int AddTask(const QString& descripcion, const QString& color);
    void SetAddRowText(bool mostrarPrompt);
    void CommitAddRow();
    // The list's key event and its edit notification.
    void KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void EditNotification(QTreeWidgetItem* item);

    // The colour a colour text stands for (`indice` picks from the fixed set when it names none).
    static QColor ColorDeTexto(const QString& texto, int indice);

    QTreeWidget* wndReportControl;
    QTreeWidgetItem* FilaAgregar() const;
    bool FlagEnter() const { return m_enter; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    calendarcontrol::CalendarControl* m_cal;
    bool m_enter = false;
};

} // namespace calendar
