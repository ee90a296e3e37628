/*
 * Turns a work order's planned and worked minutes into percentages and draws them as bars, a
 * legend and captions. CalculaAvance runs the three queries and builds both the figures and their
 * finished texts, and touches no widget. FrmProyect keeps that result in m_avance and copies it
 * into the controls. SucNroLetra has to be set before the window is first shown, because the first
 * show event triggers the read; later shows keep what was loaded unless CargarProyect is called
 * directly.
 */
#include "reports/FrmProyect.h"

#include "base/Clock.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

namespace {

data::DB_Dll& db() { return data::gBaseDatos(); }

// A share as the legend writes it: up to two decimals, halves to the even digit.
QString numero(double v, int decimales) {
    // The Argentine locale writes a decimal comma and dots between thousands, which the steps
    // below rely on: 12.5 with two decimals becomes "12,50" and ends as "12,5".
    QString s = QLocale(QLocale::Spanish, QLocale::Argentina).toString(base::RoundHalfEven(v, decimales), 'f', decimales);
    // Zeros are trimmed only behind a decimal comma; without this test "100" with no decimals
    // would shrink to "1".
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char(','))) s.chop(1);
    }
    // Drops the thousands dots, so 1234.5 reads "1234,5".
    return s.remove(QLatin1Char('.'));
}

// A bar that paints its segments: (share in percent, colour) from the left, over a background.
class Barra : public QWidget {
public:
    Barra(QColor fondo, QWidget* parent) : QWidget(parent), m_fondo(fondo) { setMinimumHeight(24); }
    std::vector<std::pair<double, QColor>> segmentos;
    QString texto;

protected:
    // Segments are laid end to end in fractional pixels, so rounding does not build up between
    // them. Shares adding up to more than 100 run past the right edge and are clipped there.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_fondo);
        double x = 0;
        for (const auto& [parte, color] : segmentos) {
            const double largo = width() * parte / 100.0;
            p.fillRect(QRectF(x, 0, largo, height()), color);
            x += largo;
        }
        if (!texto.isEmpty()) p.drawText(rect(), Qt::AlignCenter, texto);
    }

private:
    QColor m_fondo;
};

// Steps the hue by 67 degrees per position: 20, 87, 154, and so on, wrapping at 360 (position 6
// gives 422, so 62). 67 and 360 share no factor, so no hue repeats within 360 technicians.
QColor colorTecnico(int i) { return QColor::fromHsv((i * 67 + 20) % 360, 170, 220); }

} // namespace

AvanceOrden CalculaAvance(const QString& idComprobante, const QDate& hoy) {
    AvanceOrden a;
    std::shared_ptr<ado::Recordset> rs;
    // the order's type in both alignments a stored row may hold it in, and its number
    const QVariantList orden = inhouse::FormasCodigo(QStringLiteral("OT")) + QVariantList{idComprobante};
    if (db().AbrirRecordset(
            QStringLiteral("SELECT SUM(HORAS) AS HORAS FROM V_MV_CPTETAREAS WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
            orden, rs)) {
        if (!rs->Eof()) {
            // SUM without GROUP BY gives one row even when nothing matches, holding null; that
            // counts as 0. A fraction is cut off, not rounded.
            const QVariant v = rs->Fields().Item(0).Value();
            a.planificado = base::IsNullOrEmpty(v) ? 0 : qint64(v.toDouble());
        }
        db().CierraRecordset(rs);
    }
    QDate fin;
    if (db().AbrirRecordset(QStringLiteral("SELECT FECHAESTFIN FROM V_MV_CPTE WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                            orden, rs)) {
        if (!rs->Eof()) {
            const QVariant v = rs->Fields().Item(0).Value();
            if (!base::IsNullOrEmpty(v)) fin = v.toDateTime().date();
        }
        db().CierraRecordset(rs);
    }
    // Guards the division by the planned minutes below. An order without a plan keeps the
    // defaults, "0 % Realizado" and no days text, even if an end date was found.
    if (a.planificado < 1) return a;
    if (!db().AbrirRecordset(QStringLiteral("SELECT D.IDTECNICO, SUM(D.MINUTOS) AS MINUTOS, T.NOMBRE FROM V_MV_DIARIOS D "
                                            "LEFT OUTER JOIN V_TA_TECNICOS T ON D.IDTECNICO = T.IDTECNICO "
                                            "WHERE D.TC IN (?, ?) AND D.IDCOMPROBANTE = ? GROUP BY D.IDTECNICO, T.NOMBRE "
                                            "ORDER BY D.IDTECNICO"),
                             orden, rs))
        return a;
    // One row per technician, in code order, which also fixes the colours. The outer join keeps
    // minutes whose technician has no entry in the technicians' table; the name is then empty.
    while (!rs->Eof()) {
        AvanceTecnico t;
        t.idTecnico = base::ToText(rs->Fields().Item(0).Value()).trimmed();
        const QVariant m = rs->Fields().Item(1).Value();
        t.minutos = base::IsNullOrEmpty(m) ? 0 : m.toLongLong();
        t.nombre = base::ToText(rs->Fields().Item(2).Value()).trimmed();
        // With 480 minutes planned, 240 worked give 50 and the legend text "50% - " plus the name.
        t.porcentaje = double(t.minutos) * 100.0 / double(a.planificado);
        // The size before the push is this technician's position, so the first gets colour 0.
        t.color = colorTecnico(int(a.tecnicos.size()));
        t.texto = numero(t.porcentaje, 2) + QStringLiteral("% - ") + t.nombre;
        a.total += t.porcentaje;
        a.tecnicos.push_back(std::move(t));
        rs->MoveNext();
    }
    db().CierraRecordset(rs);
    if (a.tecnicos.empty()) return a;
    // The count is negative once the end date has passed; without a valid date the text stays
    // empty.
    if (fin.isValid())
        a.textoDias = QString::number(hoy.daysTo(fin)) + QStringLiteral(" dias para la entrega (") +
                      fin.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
    // The caption stops at 100 and the surplus goes to its own text: a total of 150 gives "100 %
    // Realizado" and "50 %".
    a.textoPorcentaje =
        a.total > 100 ? QStringLiteral("100 % Realizado") : numero(a.total, 0) + QStringLiteral(" % Realizado");
    if (a.total > 100) {
        a.excedido = true;
        a.textoExceso = numero(a.total - 100, 0) + QStringLiteral(" %");
    }
    return a;
}

FrmProyect::FrmProyect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmProyect"));
    setWindowTitle(QStringLiteral("Proyect"));
    resize(8400 / 15, 5000 / 15);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Horas Establecidas"), this));
    // This bar gets no segments: its plain background stands for the whole plan, at the same scale
    // as the bar of work done below it.
    picTotal = new Barra(palette().color(QPalette::ToolTipBase), this);
    v->addWidget(picTotal);
    v->addWidget(new QLabel(QStringLiteral("Trabajos Realizados"), this));
    picStatus = new Barra(Qt::white, this);
    v->addWidget(picStatus);
    auto* lblExcedido = new QLabel(QStringLiteral("Excedido a lo establecido"), this);
    v->addWidget(lblExcedido);
    PicExedido = new Barra(Qt::white, this);
    v->addWidget(PicExedido);
    // The caption has no member of its own, so the bar carries a pointer to it, letting
    // CargarProyect show or hide the two together.
    PicExedido->setProperty("etiqueta", QVariant::fromValue<QObject*>(lblExcedido));
    Leyenda = new QWidget(this);
    new QVBoxLayout(Leyenda);
    v->addWidget(Leyenda);
    lblPorcentaje = new QLabel(QStringLiteral("0 % Realizado"), this);
    QFont f = lblPorcentaje->font();
    f.setBold(true);
    lblPorcentaje->setFont(f);
    v->addWidget(lblPorcentaje);
    lblDias = new QLabel(this);
    v->addWidget(lblDias);
    v->addStretch(1);
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    v->addWidget(CmdAceptar, 0, Qt::AlignRight);
    connect(CmdAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

void FrmProyect::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A caller that ran CargarProyect before showing the window does not cause a second read.
    if (!m_cargado) CargarProyect();
}

void FrmProyect::CargarProyect() {
    m_cargado = true;
    m_avance = CalculaAvance(SucNroLetra, base::Clock::workstationNow().date());
    // The cast holds because the constructor creates this widget as a Barra; the header exposes it
    // only as QWidget.
    auto* status = static_cast<Barra*>(picStatus);
    status->segmentos.clear();
    for (const AvanceTecnico& t : m_avance.tecnicos) status->segmentos.emplace_back(t.porcentaje, t.color);
    status->update();
    QLayout* l = Leyenda->layout();
    // Empties the legend so that a repeated load does not add rows twice. takeAt hands over the
    // layout item but deleting it leaves its widget alive, so the widget is deleted first, through
    // the item.
    while (QLayoutItem* it = l->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    for (const AvanceTecnico& t : m_avance.tecnicos) {
        auto* fila = new QWidget(Leyenda);
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        auto* color = new QLabel(fila);
        color->setObjectName(QStringLiteral("lblTecnico"));
        color->setFixedSize(16, 16);
        color->setStyleSheet(QStringLiteral("background: %1;").arg(t.color.name()));
        auto* texto = new QLabel(t.texto, fila);
        texto->setObjectName(QStringLiteral("lblDesTec"));
        texto->setProperty("Tag", t.idTecnico);
        h->addWidget(color);
        h->addWidget(texto, 1);
        l->addWidget(fila);
    }
    lblPorcentaje->setText(m_avance.textoPorcentaje);
    lblDias->setText(m_avance.textoDias);
    auto* exceso = static_cast<Barra*>(PicExedido);
    exceso->segmentos.clear();
    exceso->texto = m_avance.textoExceso;
    // The red bar is full at an excess of 100, while its text keeps the real figure: a total of
    // 250 fills the bar and reads "150 %".
    if (m_avance.excedido) exceso->segmentos.emplace_back(std::min(m_avance.total - 100, 100.0), QColor(255, 0, 0));
    exceso->setVisible(m_avance.excedido);
    if (auto* etiqueta = qobject_cast<QWidget*>(PicExedido->property("etiqueta").value<QObject*>()))
        etiqueta->setVisible(m_avance.excedido);
}

} // namespace reports
