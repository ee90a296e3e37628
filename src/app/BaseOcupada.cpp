#include "app/BaseOcupada.h"

#include "base/Cede.h"
#include "base/Operacion.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <utility>

namespace app {

namespace {

bool hayVentanas() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

EsperaBaseOcupada::EsperaBaseOcupada() : m_contexto(std::make_unique<QObject>()) {}

EsperaBaseOcupada::~EsperaBaseOcupada() { cierraAviso(); }

bool EsperaBaseOcupada::waiting(qint64 esperadoMs, qint64 limiteMs) {
    // A connection of another thread (or a program without windows) waits as by default.
    if (!hayVentanas()) return true;
    if (m_enPaso || (m_rendida && !m_enCurso)) {
        // Another connection waits while this wait runs the window's events (one message at a
        // time), or the operation already gave a wait up: this one gives up at once.
        ++m_anidadas;
        return false;
    }
    if (!m_enCurso) {
        m_enCurso = true;
        m_cancelado = false;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (m_cancelado) return false;
    if (esperadoMs >= kDemoraAviso) {
        if (!m_aviso) muestraAviso(esperadoMs, limiteMs);
        else if (m_detalle)
            m_detalle->setText(textoDetalle(esperadoMs, limiteMs) +
                               (base::Compuerta::CierresPedidos() == 0 ? QString() : QLatin1Char('\n') + TextoCierre()));
    }
    return true;
}

void EsperaBaseOcupada::ended(bool obtenido) {
    if (!hayVentanas()) return;
    if (m_anidadas > 0) {
        --m_anidadas;
        return;
    }
    if (!m_enCurso) return;
    m_enCurso = false;
    if (!obtenido) rendida();
    cierraAviso();
    QGuiApplication::restoreOverrideCursor();
    // The windows the operator closed during the wait close once the operation is over: the gate
    // keeps their closes.
}

void EsperaBaseOcupada::lockTimedOut() {
    if (hayVentanas()) rendida();
}

void EsperaBaseOcupada::rendida() {
    m_rendida = true;
    // The first time-out ends the whole operation: its later statements give up at once, also
    // after a message box it shows has run the window's events. Cleared once the operation is
    // over (or, for work outside any operation, once the window's events run).
    base::Operacion::AlTerminar([this] { m_rendida = false; }, m_contexto.get());
}

void EsperaBaseOcupada::pause(int ms) {
    if (!hayVentanas()) {
        ado::BusyWatcher::pause(ms);
        return;
    }
    m_enPaso = true;
    {
        // The step runs under the gate even for work outside an operation: no timer or deferred
        // work of the program's runs inside the wait.
        const base::Compuerta::Cierre cierre;
        atiendeEventos(ms);
    }
    m_enPaso = false;
}

void EsperaBaseOcupada::atiendeEventos(int ms) {
    // The operator's input only once the message shows, and then for the message alone.
    base::Compuerta::Atiende(ms, m_aviso && m_aviso->isVisible());
    // A window the operator closed meanwhile closes at the end: the message says so.
    if (m_detalle && base::Compuerta::CierresPedidos() > 0 && !m_detalle->text().contains(TextoCierre()))
        m_detalle->setText(m_detalle->text() + QLatin1Char('\n') + TextoCierre());
}

QString EsperaBaseOcupada::textoDetalle(qint64 esperadoMs, qint64 limiteMs) {
    const QString cancelar = QStringLiteral("\"Cancelar\" deja la operación sin grabar nada.");
    if (limiteMs <= 0) return cancelar;
    return QStringLiteral("Se espera hasta %1 segundos (van %2).\n").arg(limiteMs / 1000).arg(esperadoMs / 1000) + cancelar;
}

void EsperaBaseOcupada::muestraAviso(qint64 esperadoMs, qint64 limiteMs) {
    auto* d = new QDialog(QApplication::activeWindow());
    d->setObjectName(QStringLiteral("EsperaBaseOcupada"));
    d->setWindowTitle(QStringLiteral("Base de datos ocupada"));
    // Not modal: a modal message would make the window system's close of the main window vanish
    // without a word. The filter below gives the message alone the operator's input instead.
    d->setWindowModality(Qt::NonModal);
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    // The title bar's close is "Cancelar" too.
    d->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* v = new QVBoxLayout(d);
    auto* texto = new QLabel(TextoAviso(), d);
    texto->setObjectName(QStringLiteral("Texto"));
    QFont f = texto->font();
    f.setBold(true);
    texto->setFont(f);
    v->addWidget(texto);
    auto* detalle = new QLabel(textoDetalle(esperadoMs, limiteMs), d);
    detalle->setObjectName(QStringLiteral("Detalle"));
    v->addWidget(detalle);
    auto* botones = new QDialogButtonBox(d);
    QPushButton* cancelar = botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("Cancelar"));
    v->addWidget(botones);
    QObject::connect(botones, &QDialogButtonBox::rejected, d, &QDialog::reject);
    QObject::connect(d, &QDialog::rejected, d, [this] { m_cancelado = true; });
    d->setMinimumWidth(460);
    m_aviso = d;
    m_detalle = detalle;
    // The message alone takes the operator's input; the gate keeps every other window's.
    m_admitido = std::make_unique<base::Compuerta::Admite>(d);
    // The arrow shows over the message so "Cancelar" can be aimed at.
    QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
    d->show();
    d->raise();
    d->activateWindow();
}

void EsperaBaseOcupada::cierraAviso() {
    m_admitido.reset();
    if (!m_aviso) return;
    QDialog* d = m_aviso;
    m_aviso = nullptr;
    d->hide();
    d->deleteLater();
}

} // namespace app
