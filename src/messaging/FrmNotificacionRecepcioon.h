#pragma once
// The notice of the FTP batch beside the taskbar: caption, title, the file in hand, the megabyte
// counter and a progress bar. The batch sets its texts and shows and closes it.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace mensajeria {

class FrmNotificacionRecepcioon : public QWidget {
    Q_OBJECT
public:
    explicit FrmNotificacionRecepcioon(QWidget* parent = nullptr);

    QLabel* LblTitulo = nullptr;
    QLabel* LblInfo = nullptr;
    QLabel* LblProgreso = nullptr;
    QProgressBar* pb = nullptr;

    // Caption, title and info at once, each repainted at once (and recorded for the tests).
    void Textos(const QString& caption, const QString& titulo, const QString& info);

public slots:
    void Progreso(qint64 actual, qint64 total);
};

} // namespace mensajeria
