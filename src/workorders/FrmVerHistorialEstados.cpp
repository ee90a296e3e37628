#include "workorders/FrmVerHistorialEstados.h"

#include "base/Avisos.h"
#include "base/Paths.h"
#include "data/Cambios.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QFile>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

FrmVerHistorialEstados::FrmVerHistorialEstados(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Historial de Estados"));
    setObjectName(QStringLiteral("FrmVerHistorialEstados"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 0, 13, 0);
    lay->setSpacing(0);
    wbExplorer = new QTextBrowser(this);
    wbExplorer->setObjectName(QStringLiteral("wbExplorer"));
    // A local page: its links are never followed out of the window.
    wbExplorer->setOpenLinks(false);
    wbExplorer->setOpenExternalLinks(false);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    lay->addWidget(wbExplorer, 1);
    lay->addWidget(StatusBar1);
    resize(610, 328); // 9150 x 4920 twips
    // Left open (it is modeless from the work-order list) while a state is recorded for its order,
    // or the order is deleted: it shows the movements stored now.
    connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron, this, [this](const base::Cambios& c) {
        if (!isVisible() || pOT.trimmed().isEmpty()) return;
        if (c.Toca(data::cambio::Estado, pOT) || c.Toca(data::cambio::Orden, pOT)) MostrarHistorial();
    });
}

FrmVerHistorialEstados::~FrmVerHistorialEstados() {
    if (!m_archivo && !m_pagina.isEmpty()) QFile::remove(m_pagina);
}

void FrmVerHistorialEstados::Form_Load() {
    // The program's own temporary folder (owner-only), never a shared one where another user could
    // put a link in place of the page.
    m_carpeta = inhouse::gUtil().AgregaBarra(inhouse::gEstacion().CarpetaTemporal());
    // A page of this window's own: with the histories of two orders open at once, one file for
    // both would show one order's movements under the other's title. Removed with the window.
    m_archivo = std::make_unique<QTemporaryFile>(m_carpeta + QStringLiteral("HistorialEstados-XXXXXX.htm"));
    if (m_archivo->open()) {
        m_pagina = m_archivo->fileName();
        m_archivo->close();
    } else {
        m_archivo.reset();
        m_pagina = m_carpeta + QStringLiteral("HistorialEstados-") +
                   QString::number(reinterpret_cast<quintptr>(this), 16) + QStringLiteral(".htm");
    }
    m_cargado = true;
    if (auto* pantalla = screen()) move(pantalla->availableGeometry().center() - rect().center());
}

QString FrmVerHistorialEstados::ArmarTitulo() const {
    const QString desc = inhouse::gUtil().ValorCampo(
        data::gBaseDatos().DatosTabla(QStringLiteral("v_ta_tareas"), inhouse::gUtil().CodigoFijo(pTarea, 4),
                                      QStringLiteral("descripcion"), QStringLiteral("idtarea"), 8, QString(), true, false));
    return QStringLiteral("Historial de Estados de: ") + QStringLiteral("\r\n") + QStringLiteral(" OT: ") + pOT +
           QStringLiteral("\r\n") + QStringLiteral("Tarea: ") + pTarea.trimmed() + QStringLiteral(" - ") + desc;
}

void FrmVerHistorialEstados::MostrarHistorial() {
    if (!m_cargado) Form_Load();
    if (!m_historial) m_historial = std::make_unique<clsVerHistorialEstados>();
    wbExplorer->clear();
    const bool estilo = m_historial->writeStyleCSS(m_carpeta);
    if (!m_historial->writeHTML(m_pagina, ArmarTitulo(), QStringLiteral("OT"), pOT, pTarea)) {
        wbExplorer->setPlainText(QStringLiteral("No se pudo generar el historial de estados."));
        return;
    }
    Q_UNUSED(estilo); // without its sheet the page still shows, only plainer
    wbExplorer->setSearchPaths({m_carpeta});
    // Reloaded whole, also when the same file was shown before with other movements.
    wbExplorer->setSource(QUrl());
    wbExplorer->setSource(QUrl::fromLocalFile(m_pagina), QTextDocument::HtmlResource);
    wbExplorer->reload();
}

void FrmVerHistorialEstados::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Built again at every showing: the order may have changed state since the last one.
    MostrarHistorial();
}
