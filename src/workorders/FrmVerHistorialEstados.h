#pragma once
// "Historial de Estados": the state movements of one work order, or of one of its tasks, newest
// first, as a page shown in a text browser (no scripts run, no outside address is followed). The
// page and its style sheet are written into the program's private temporary folder.
#include "workorders/clsVerHistorialEstados.h"

#include <QDialog>
#include <memory>

class QTemporaryFile;
class QTextBrowser;
class QStatusBar;

// A dialog so that it can be shown both ways its openers use: modeless (show) from the work-order
// list, modal (exec) from the task list and the state-change dialog.
class FrmVerHistorialEstados : public QDialog {
    Q_OBJECT
public:
    explicit FrmVerHistorialEstados(QWidget* parent = nullptr);
    ~FrmVerHistorialEstados() override;

    QString pOT; // the order's IdComprobante
    QString pTarea; // task code; empty for the order itself

    QTextBrowser* wbExplorer = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The title text of the page.
    QString ArmarTitulo() const;
    // Builds the page for pOT and pTarea and shows it (every time the window is shown).
    void MostrarHistorial();
    // The page's path.
    QString RutaPagina() const { return m_pagina; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    QString m_carpeta;
    QString m_pagina;
    std::unique_ptr<QTemporaryFile> m_archivo; // holds the page's own name while the window lives
    std::unique_ptr<clsVerHistorialEstados> m_historial;
    bool m_cargado = false;
};
