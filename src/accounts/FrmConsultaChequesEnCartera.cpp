/*
 * Reads the cheques of one account from V_CHEQUESENCARTERA and shows them in a read-only list of
 * five columns, overdue ones in red. The free function CargarChequesEnCartera does the database
 * work and returns lines of ready-made text, so the model only stores and serves them. The dialog
 * reads pCuenta when it loads, so that field must be set before Form_Load. A failed load still
 * shows the lines it got, with the error text under the list.
 */
#include "accounts/FrmConsultaChequesEnCartera.h"

#include "base/Clock.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/Twips.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/Iconos.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCartera, "agenda.accounts.cartera")

namespace accounts {

namespace {
// The position of a title is its column number, so the order must match the switch in
// ModeloCheques::data and the widths in kAnchosX. The count of five is also written out in
// columnCount and Encolumnar.
const QStringList kTitulos = {QStringLiteral("Fecha"), QStringLiteral("Banco"), QStringLiteral("Numero"),
                              QStringLiteral("Vencimiento"), QStringLiteral("Importe")};
constexpr int kAnchosX[5] = {12, 20, 20, 12, 12}; // widths in capital X letters

// Gives an invalid QDate for null, empty or unreadable values, which the caller tests for. Values
// already typed as dates are taken directly; IsDate and CDate serve the rest, such as text.
QDate comoFecha(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return base::IsDate(v) ? base::CDate(v).date() : QDate();
}
} // namespace

std::vector<LineaCheque> CargarChequesEnCartera(const QString& cuenta, const QDate& hoy, QString* error) {
    std::vector<LineaCheque> lineas;
    data::DB_Dll& db = data::gBaseDatos();
    const inhouse::UtilidadesComunes& u = inhouse::gUtil();
    try {
        std::shared_ptr<ado::Recordset> rs;
        // The account reaches the statement as a bound value.
        if (!db.AbrirRecordset(QStringLiteral("SELECT * FROM V_CHEQUESENCARTERA WITH(NOLOCK) WHERE CUENTAORIGEN = ? "),
                               QVariantList{cuenta}, rs)) {
            // A false answer gets this fixed text and an empty list, whereas an exception reports
            // its own text in the handler below.
            if (error) *error = QStringLiteral("No se pudo leer la cartera de cheques de la cuenta");
            return lineas;
        }
        while (!rs->Eof()) {
            LineaCheque l;
            l.Fecha = u.ValorCampo(rs->Fields().Item(QStringLiteral("fecha")).Value());
            const QVariant vto = rs->Fields().Item(QStringLiteral("vencimiento")).Value();
            const QDate dVto = comoFecha(vto);
            // The day itself does not count as overdue: with hoy at 10 May, a cheque due on 9 May
            // is flagged and one due on 10 May is not. A missing or unreadable due date is never
            // flagged.
            l.Vencido = dVto.isValid() && dVto < hoy;
            const QString banco = u.ValorCampo(rs->Fields().Item(QStringLiteral("IdBanco")).Value()).trimmed();
            // The bank name takes one look-up per cheque. If it throws, the current cheque is left
            // out, because the line joins the list only once it is complete.
            const QString nombreBanco =
                base::ToText(db.DatosTabla(QStringLiteral("V_TA_Bancos"), banco, QStringLiteral("Descripcion"),
                                           QStringLiteral("IdBanco"), 8, QString(), true, false));
            l.Banco = banco + QStringLiteral(" - ") + nombreBanco;
            l.Numero = u.ValorCampo(rs->Fields().Item(QStringLiteral("NROCOMPROBANTEBANCARIO")).Value()).trimmed();
            // The text comes from the raw field, not from dVto, so a due date that could not be
            // converted still shows whatever the field holds.
            l.Vencimiento = u.ValorCampo(vto).trimmed();
            // The amount as every cheque list shows it, thousands marks and two decimals
            // ("1.234,50", never "1234,5").
            const QVariant importe = rs->Fields().Item(QStringLiteral("Importe")).Value();
            // A null or empty amount stays blank, to tell it apart from a real zero.
            l.Importe = base::IsNullOrEmpty(importe) ? QString() : base::FormatGrouped(importe.toDouble(), 2);
            lineas.push_back(l);
            rs->MoveNext();
        }
        db.CierraRecordset(rs);
    } catch (const std::exception& e) {
        // The lines read so far stay; the failure is logged and shown beside the list.
        qCWarning(lcCartera) << "Cheques en cartera de" << cuenta << ":" << e.what();
        if (error) *error = QString::fromUtf8(e.what());
    }
    return lineas;
}

void ModeloCheques::setLineas(std::vector<LineaCheque> lineas) {
    // The swap must sit between the begin and end calls: attached views then drop their old
    // indexes and selection and ask for the row count again.
    beginResetModel();
    m_lineas = std::move(lineas);
    endResetModel();
}

// A valid parent is a cell, and cells of a table have no children; without this test a tree view
// could show the rows again beneath each row.
int ModeloCheques::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_lineas.size()); }
int ModeloCheques::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant ModeloCheques::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    const LineaCheque& l = m_lineas[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return l.Fecha;
        case 1: return l.Banco;
        case 2: return l.Numero;
        case 3: return l.Vencimiento;
        case 4: return l.Importe;
        default: return QVariant();
        }
    }
    // No column is tested here, so the whole line turns red and not just its due date.
    if (role == Qt::ForegroundRole && l.Vencido) return QBrush(QColor(255, 0, 0));
    if (role == Qt::TextAlignmentRole && index.column() == 4) return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant ModeloCheques::headerData(int section, Qt::Orientation orientation, int role) const {
    // QStringList::value answers an empty string for a section outside the list, where indexing
    // with [] would be out of bounds.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return kTitulos.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Only builds the controls; the data and the final column widths come with Form_Load.
FrmConsultaChequesEnCartera::FrmConsultaChequesEnCartera(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConsultaChequesEnCartera"));
    setWindowTitle(QStringLiteral("Consulta de Cheques en Cartera"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(data::TwipsAPixeles(8385), data::TwipsAPixeles(3795));
    auto* v = new QVBoxLayout(this);
    auto* cab = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ui::Icono(QStringLiteral("money")).pixmap(32, 32));
    Image1->setFixedSize(32, 32);
    Label1 = new QLabel(QStringLiteral("Cheques en Cartera de la Cuenta"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setPointSize(12);
    f.setBold(true);
    Label1->setFont(f);
    cab->addWidget(Image1);
    cab->addWidget(Label1, 1);
    v->addLayout(cab);
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_modelo = new ModeloCheques(this);
    ListView1->setModel(m_modelo);
    v->addWidget(ListView1, 1);
    LblAviso = new QLabel(this);
    LblAviso->setObjectName(QStringLiteral("LblAviso"));
    LblAviso->setStyleSheet(QStringLiteral("color: rgb(160,0,0);"));
    LblAviso->setVisible(false);
    v->addWidget(LblAviso);
    auto* pie = new QHBoxLayout;
    pie->addStretch(1);
    CmdCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    CmdCerrar->setObjectName(QStringLiteral("CmdCerrar"));
    pie->addWidget(CmdCerrar);
    v->addLayout(pie);
    connect(CmdCerrar, &QPushButton::clicked, this, &QDialog::close);
}

void FrmConsultaChequesEnCartera::Form_Load() {
    inhouse::gUtil().ConfiguraFormulario(this, false);
    CargarChequesEnCartera();
}

// Empties the list and sizes its columns from the list's current font. This works with no rows
// loaded, because columnCount answers five for an empty model too, so the header sections exist.
void FrmConsultaChequesEnCartera::Encolumnar() {
    m_modelo->setLineas({});
    const QFontMetrics fm(ListView1->font());
    int total = 0;
    for (int c = 0; c < 5; ++c) {
        // If X is 8 pixels wide, the widths 12, 20, 20, 12 and 12 give 96, 160, 160, 96 and 96
        // pixels, 608 in total.
        const int ancho = fm.horizontalAdvance(QString(kAnchosX[c], QLatin1Char('X')));
        ListView1->header()->resizeSection(c, ancho);
        total += ancho;
    }
    // The window was drawn for a smaller font: it widens to show the five columns whole.
    const int necesario =
        total + ListView1->frameWidth() * 2 + layout()->contentsMargins().left() + layout()->contentsMargins().right() + 4;
    // The window only ever grows here; the height set in the constructor stays fixed.
    if (necesario > width()) setFixedWidth(necesario);
}

void FrmConsultaChequesEnCartera::CargarChequesEnCartera() {
    Encolumnar();
    QString error;
    // The red test takes the workstation's date.
    m_modelo->setLineas(accounts::CargarChequesEnCartera(pCuenta, base::Clock::workstationNow().date(), &error));
    LblAviso->setText(error.isEmpty() ? QString() : QStringLiteral("La lista puede estar incompleta: ") + error);
    // Text and visibility are set on every load, so a good load clears the notice left by a failed
    // one.
    LblAviso->setVisible(!error.isEmpty());
}

} // namespace accounts
