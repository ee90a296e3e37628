#include "platform/inhouse/ConsultaCodigos.h"
#include "base/Unica.h"

#include "base/Variant.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace inhouse {

namespace {
ConsultaCodigos::Selector& selector() {
    static ConsultaCodigos::Selector s;
    return s;
}

int columna(const ado::Recordset& rs, const QString& nombre) {
    const auto& cols = rs.data().columns;
    for (int i = 0; i < static_cast<int>(cols.size()); ++i)
        if (cols[static_cast<size_t>(i)].name.compare(nombre.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}
} // namespace

// A read-only table model over the rows of a recordset (model/view: no widget per cell).
class ModeloConsulta : public QAbstractTableModel {
public:
    explicit ModeloConsulta(const ado::Recordset& rs, QObject* parent = nullptr) : QAbstractTableModel(parent), m_rs(rs) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rs.data().rowCount());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rs.data().columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return QVariant();
        return gUtil().ValorCampo(m_rs.value(index.row(), index.column())).trimmed();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return QVariant();
        if (orientation == Qt::Horizontal) return m_rs.data().columns[static_cast<size_t>(section)].name;
        return section + 1;
    }

private:
    const ado::Recordset& m_rs;
};

ConsultaCodigos& gConsultaCodigos() { return base::Unica<ConsultaCodigos>::Obtener(); }

void ConsultaCodigos::setSelector(Selector s) { selector() = std::move(s); }

std::shared_ptr<ado::Recordset> ConsultaCodigos::abre(const Pedido& pedido) const {
    if (!m_conexion && m_lector) return m_lector(pedido.Sentencia, pedido.Parametros);
    if (!m_conexion || m_conexion->State() != ado::adStateOpen)
        throw base::VbError(3709, QStringLiteral("No hay una conexión abierta con la base de datos para la consulta"),
                            QStringLiteral("ConsultaCodigos"));
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(pedido.Sentencia, pedido.Parametros, m_conexion, ado::adOpenStatic, ado::adLockReadOnly);
    return rs;
}

bool ConsultaCodigos::MuestraConsulta(const QString& consultaOSentencia, const QStringList& camposAdicionales,
                                      const QString&, const QString&, const QString&, const QString& sentencia, int,
                                      const QString&) {
    Pedido p;
    if (!sentencia.trimmed().isEmpty()) {
        p.Sentencia = sentencia;
        p.Consulta = consultaOSentencia;
    } else {
        p.Sentencia = consultaOSentencia;
    }
    for (const QString& c : camposAdicionales)
        if (!CamposAdicionales.contains(c, Qt::CaseInsensitive)) CamposAdicionales << c;
    return MuestraConsulta(p);
}

bool ConsultaCodigos::MuestraConsulta(const Pedido& pedido) {
    // The further columns belong to this showing only.
    const QStringList adicionales = CamposAdicionales;
    CamposAdicionales.clear();
    m_codigo.clear();
    m_seleccionados.clear();

    const std::shared_ptr<ado::Recordset> filas = abre(pedido);
    const ado::Recordset& rs = *filas;

    const QString titulo = pedido.Consulta.trimmed().isEmpty() ? QStringLiteral("Consulta") : pedido.Consulta.trimmed();
    long fila = -1;
    if (selector()) {
        fila = selector()(rs, titulo);
    } else {
        FrmConsultaCodigos frm(rs, titulo);
        frm.exec();
        fila = frm.FilaElegida();
    }
    if (fila < 0 || fila >= rs.data().rowCount()) return false;

    int clave = columna(rs, CampoClave);
    if (clave < 0) clave = 0;
    m_codigo = gUtil().ValorCampo(rs.value(fila, clave));
    for (const QString& nombre : adicionales) {
        const int c = columna(rs, nombre);
        if (c >= 0) m_seleccionados << gUtil().ValorCampo(rs.value(fila, c));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
FrmConsultaCodigos::FrmConsultaCodigos(const ado::Recordset& filas, const QString& titulo, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConsultaCodigos"));
    setWindowTitle(titulo);
    setModal(true);
    resize(640, 420);

    m_TxtBuscar = new QLineEdit(this);
    m_TxtBuscar->setObjectName(QStringLiteral("TxtBuscar"));
    m_TxtBuscar->setPlaceholderText(QStringLiteral("Buscar..."));
    m_LvwConsulta = new QTableView(this);
    m_LvwConsulta->setObjectName(QStringLiteral("LvwConsulta"));
    m_LblCantidad = new QLabel(this);
    m_CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    m_CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));

    m_modelo = new ModeloConsulta(filas, this);
    m_filtro = new QSortFilterProxyModel(this);
    m_filtro->setSourceModel(m_modelo);
    m_filtro->setFilterKeyColumn(-1);
    m_filtro->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_LvwConsulta->setModel(m_filtro);
    m_LvwConsulta->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_LvwConsulta->setSelectionMode(QAbstractItemView::SingleSelection);
    m_LvwConsulta->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_LvwConsulta->setSortingEnabled(true);
    m_LvwConsulta->verticalHeader()->setVisible(false);
    m_LvwConsulta->horizontalHeader()->setStretchLastSection(true);
    if (m_filtro->rowCount() > 0) m_LvwConsulta->selectRow(0);

    auto* botones = new QHBoxLayout;
    botones->addWidget(m_LblCantidad, 1);
    botones->addWidget(m_CmdAceptar);
    botones->addWidget(m_CmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_TxtBuscar);
    layout->addWidget(m_LvwConsulta, 1);
    layout->addLayout(botones);

    connect(m_CmdAceptar, &QPushButton::clicked, this, &FrmConsultaCodigos::CmdAceptar_Click);
    connect(m_CmdCancelar, &QPushButton::clicked, this, &FrmConsultaCodigos::CmdCancelar_Click);
    connect(m_TxtBuscar, &QLineEdit::textChanged, this, &FrmConsultaCodigos::TxtBuscar_Change);
    connect(m_LvwConsulta, &QTableView::doubleClicked, this, [this] { CmdAceptar_Click(); });
    m_TxtBuscar->installEventFilter(this);
    m_LvwConsulta->installEventFilter(this);
    TxtBuscar_Change(QString());
    m_TxtBuscar->setFocus();
}

FrmConsultaCodigos::~FrmConsultaCodigos() = default;

void FrmConsultaCodigos::TxtBuscar_Change(const QString& texto) {
    m_filtro->setFilterFixedString(texto.trimmed());
    if (m_filtro->rowCount() > 0 && !m_LvwConsulta->currentIndex().isValid()) m_LvwConsulta->selectRow(0);
    m_LblCantidad->setText(QStringLiteral("%1 registros").arg(m_filtro->rowCount()));
}

void FrmConsultaCodigos::CmdAceptar_Click() {
    QModelIndex actual = m_LvwConsulta->currentIndex();
    if (!actual.isValid() && m_filtro->rowCount() > 0) actual = m_filtro->index(0, 0);
    if (!actual.isValid()) return;
    m_fila = m_filtro->mapToSource(actual).row();
    accept();
}

void FrmConsultaCodigos::CmdCancelar_Click() {
    m_fila = -1;
    reject();
}

bool FrmConsultaCodigos::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            CmdAceptar_Click();
            return true;
        }
        if (watched == m_TxtBuscar && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            m_LvwConsulta->setFocus();
            QCoreApplication::sendEvent(m_LvwConsulta, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace inhouse
