#pragma once
// "Buscar en Agenda": the appointments of one agenda, from a first day on, whose subject or body
// contains a text, in start order. The agenda, the day and the text reach SQL as bound values;
// "%" and "_" typed in the text still act as wildcards. A double-click on a row hands its start
// back in FechaDevuelta and hides the window; "Cerrar" and the close box hand nothing back.
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace calendar {

struct CitaEncontrada {
    int eventId = 0;
    QDateTime inicio;
    QString asunto;
    QString mensaje;
};

// The search itself: the appointments of `agenda` on `desde` or later whose Body or Subject is like
// "%texto%", ordered by start: the rows of CalendarEvents starting then (a deleted occurrence is
// none), and each series with an occurrence then, by its first one (under the master's EventID),
// whatever day the series began. Answers false when the query failed (the data layer has
// reported it).
bool BuscaCitas(const QString& agenda, const QDate& desde, const QString& texto, QList<CitaEncontrada>& citas);

class FrmBuscarAg : public QDialog {
    Q_OBJECT
public:
    explicit FrmBuscarAg(QWidget* parent = nullptr);

    QString NombreAgenda;
    QString FechaDesde; // dd/mm/yyyy
    QString FechaDevuelta;

    // Form_Load: clears the columns and writes the caption of the first day.
    void Form_Load();

    QLabel* Label1;
    QLineEdit* txtBuscar;
    QPushButton* cmdBuscar;
    QPushButton* cmdCerrar;
    QLabel* LblDesde;
    QTreeWidget* LvwBusqueda;

public slots:
    void cmdBuscar_Click();
    void cmdCerrar_Click();
    void LvwBusqueda_DblClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace calendar
