#pragma once
// "Edición de Tarea Original": edits the free-text description of one task line of a work order
// (V_MV_CpteTareas) or of one worked-hours row (V_MV_Diarios), saves it and prints it with the
// row's order, technician and task.
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QPrinter;

class frmDescAdicional : public QDialog {
    Q_OBJECT
public:
    explicit frmDescAdicional(QWidget* parent = nullptr);

    QString Tabla; // "V_MV_Diarios" or "V_MV_CpteTareas"
    QString ID; // the row's ID
    bool Cancelado = false; // true only after "&Cancelar"

    QPlainTextEdit* txtAdic = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;
    QPushButton* CmdImprimir = nullptr;

    // The lines the text prints as, 120 characters at most each.
    static QStringList PartesImpresion(const QString& texto);
    // Prints on the printer given (the system's default one when none). Answers whether it printed.
    bool Imprimir(QPrinter* impresora = nullptr);

public slots:
    void cmdAceptar_Click();
    void cmdCancelar_Click();
    void CmdImprimir_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool m_cargado = false;
};
