#pragma once
// "Editor de Etiquetas": labels typed into a two-column list (description and colour text). The
// first row is the add row, edited in place; Enter (without Shift, Ctrl or Alt) on it takes the
// label unless the description still reads the prompt. The colour text is shown as a swatch (a
// colour name or "#rrggbb", else a colour of a fixed set). The labels live in this list only: they
// are not the calendar's event labels (whose ids are stored in the appointments, so a label that
// lasted only while the program runs would lend its id to another after a restart). Nothing is
// stored; closing the window empties its list.
#include <QColor>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace calendar {

class FrmEtiquetas : public QWidget {
    Q_OBJECT
public:
    static const QString kPrompt; // "Click aqui para agregar una etiqueta"
    explicit FrmEtiquetas(QWidget* parent = nullptr);

    // Appends a label row.
    void AddTask(const QString& descripcion, const QString& color);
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
    bool m_enter = false;
};

} // namespace calendar
