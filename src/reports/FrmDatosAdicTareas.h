#pragma once
// "Datos Adicionales de Tareas": the additional data of one task of a voucher: a formatted free
// text (RTF), the estimated start and end dates and the responsible technician. The caller fills
// the public members, shows the window and reads them back after it hides itself; nothing is
// written to the database. OK checks every field first and stays open on the first wrong one.
// The spell check works on the text inside the document, so its formatting is kept.
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextDocument;
class QTextEdit;
class QToolBar;

namespace office {
class SpellChecker;
}

namespace reports {

// Asks what to do with a misspelt word: the replacement, the word itself to leave it, or nothing
// to stop the check.
using PreguntaOrtografia = std::function<std::optional<QString>(const QString& palabra, const QStringList& sugerencias)>;
// Checks the document's words and replaces each one the operator corrects, keeping the format of
// the word it replaces. Answers the number of words replaced.
int CorrigeOrtografia(QTextDocument* doc, office::SpellChecker& corrector, const PreguntaOrtografia& pregunta);

class FrmDatosAdicTareas : public QDialog {
    Q_OBJECT
public:
    explicit FrmDatosAdicTareas(QWidget* parent = nullptr);

    QString CodigoTarea;
    QString Descripcion;
    QString IdTecnico;
    QString DatosAdicionales; // RTF
    QString FechaEstInicio;
    QString FechaEstFin;
    QString FechaInicioComprobante;
    bool lHayError = false;
    bool PideHs = false, PideKm = false, PideDescripcionAdic = false;

    // The window's load: the caller's values into the controls.
    void Form_Load();
    // The check of one entry field (by its data field); sets lHayError and shows the message.
    void CampoValida(QLineEdit* campo);
    // The name of the technician of that code; none when there is no such technician.
    static std::optional<QString> nombreTecnico(const QString& codigo);

    std::array<QLineEdit*, 5> txtFields{}; // 0 FechaEstFin, 1 FechaEstInicio, 2 IdTecnico
    QTextEdit* txtRtf = nullptr;
    QToolBar* tbToolBar = nullptr;
    QLabel* lblTarea = nullptr;
    QLabel* LblResponsable = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdConsultar = nullptr;
    std::array<QCheckBox*, 4> ChkPrioridad{};

    // The spell check's question; the default asks through the operator dialogs.
    PreguntaOrtografia preguntaOrtografia;

public slots:
    void CmdAceptar_Click();
    void CmdConsultar_Click();
    void tbToolBar_ButtonClick(const QString& clave);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* m_campoActivo = nullptr;
    bool m_cargado = false;
};

} // namespace reports
