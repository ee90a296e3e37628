/*
 * Shows the progress of a running transfer in a small tool window with three centred labels and a
 * bar. Textos sets the wording and logs it to the shared FTP history, while Progreso moves the bar
 * independently of the texts.
 */
#include "messaging/FrmNotificacionRecepcioon.h"

#include "messaging/TransferenciaFtp.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace mensajeria {

FrmNotificacionRecepcioon::FrmNotificacionRecepcioon(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Recepcionando..."));
    // Closing only hides the window, so its owner can show the same object again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* l = new QVBoxLayout(this);
    LblTitulo = new QLabel(QStringLiteral("Recepcionando información de Puntos de Venta"), this);
    LblInfo = new QLabel(QStringLiteral("..."), this);
    LblProgreso = new QLabel(QStringLiteral("."), this);
    for (QLabel* x : {LblTitulo, LblInfo, LblProgreso}) {
        x->setAlignment(Qt::AlignCenter);
        l->addWidget(x);
    }
    LblTitulo->setStyleSheet(QStringLiteral("font-weight: bold"));
    LblInfo->setWordWrap(true);
    LblInfo->setMinimumHeight(2 * fontMetrics().height());
    pb = new QProgressBar(this);
    pb->setTextVisible(false);
    l->addWidget(pb);
}

void FrmNotificacionRecepcioon::Textos(const QString& caption, const QString& titulo, const QString& info) {
    setWindowTitle(caption);
    LblTitulo->setText(titulo);
    // repaint() draws immediately instead of waiting for the event loop, which a busy batch may
    // not reach for a while.
    LblTitulo->repaint();
    LblInfo->setText(info);
    LblInfo->repaint();
    HistorialNotificacionFtp() << caption + QLatin1Char('|') + titulo + QLatin1Char('|') + info;
}

void FrmNotificacionRecepcioon::Progreso(qint64 actual, qint64 total) {
    // The bar counts in kilobytes so that files beyond 2 GiB fit its range.
    pb->setRange(0, int(qMin<qint64>(total / 1024, INT_MAX)));
    // 3 GiB becomes 3145728 of range. A total under 1024 bytes gives the range 0 to 0, which Qt
    // draws as a busy indicator.
    pb->setValue(int(qMin<qint64>(actual / 1024, INT_MAX)));
}

} // namespace mensajeria
