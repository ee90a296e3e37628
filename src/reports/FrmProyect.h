#pragma once
// "Proyect": how much of a work order's planned hours its technicians have worked, as a stacked bar
// with one segment per technician, a legend with each one's share, the total share, the share by
// which the plan is exceeded and the days left to the order's estimated end. Read only.
#include <QColor>
#include <QDate>
#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;

namespace reports {

struct AvanceTecnico {
    QString idTecnico;
    QString nombre;
    qint64 minutos = 0;
    double porcentaje = 0; // minutes × 100 / planned
    QColor color;
    QString texto; // "50% - JUAN PEREZ"
};

struct AvanceOrden {
    qint64 planificado = 0; // minutes of the order's task rows
    std::vector<AvanceTecnico> tecnicos;
    double total = 0;
    QString textoPorcentaje = QStringLiteral("0 % Realizado");
    QString textoDias;
    bool excedido = false;
    QString textoExceso; // "50 %"
};

// The order's figures (voucher type "OT", number `idComprobante`), with `hoy` for the days left.
AvanceOrden CalculaAvance(const QString& idComprobante, const QDate& hoy);

class FrmProyect : public QDialog {
    Q_OBJECT
public:
    explicit FrmProyect(QWidget* parent = nullptr);

    QString SucNroLetra;
    const AvanceOrden& avance() const { return m_avance; }

    // Reads the order and draws everything (the window's load runs it).
    void CargarProyect();

    QWidget* picTotal = nullptr;
    QWidget* picStatus = nullptr;
    QWidget* PicExedido = nullptr;
    QLabel* lblPorcentaje = nullptr;
    QLabel* lblDias = nullptr;
    QWidget* Leyenda = nullptr;
    QPushButton* CmdAceptar = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    AvanceOrden m_avance;
    bool m_cargado = false;
};

} // namespace reports
