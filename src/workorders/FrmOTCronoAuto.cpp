/*
 * Lists the work orders that have a principal schedule and generates the orders pending on each up
 * to a chosen date. Form_Load has to run before the dialog is used: it proposes the date and has
 * CargarOT fill the grid's model, which the constructor leaves empty. Accepting takes the order
 * numbers back from that model, generates them one by one and adds the results into Generadas and
 * Fallidas. The caller reads these and Aceptar after the window hides.
 */
#include "workorders/FrmOTCronoAuto.h"
#include "workorders/EditorGrilla.h"
#include "workorders/ModCronogramasOT.h"
#include "workorders/Ordenes.h"
#include "workorders/Registro.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/ModFechas.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/AccionVentana.h"
#include "ui/ModExportarExcel.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace workorders {

namespace {
inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }
// A date-time at midnight is shown as a date alone: 12 May 2024 00:00 gives "12/05/2024", while
// 08:30 on that day gives "12/05/2024 08:30:00". Values of other types go through ValorCampo.
QString texto(ado::Recordset& rs, const char* c) {
    const QVariant v = rs.Fields().Item(QString::fromLatin1(c)).Value();
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return base::Format(d,
                            d.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    }
    return u().ValorCampo(v);
}
} // namespace

FrmOTCronoAuto::FrmOTCronoAuto(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Generar Ordenes de Trabajo segun cronogramas"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont negrita = font();
    negrita.setBold(true);
    LblFecha = new QLabel(QStringLiteral("Generar OT hasta la fecha"), this);
    LblFecha->setFont(negrita);
    auto* f = new QLineEdit(this);
    f->setObjectName(QStringLiteral("txtfields"));
    f->setProperty("index", 0);
    f->setProperty("DataField", QStringLiteral("FECHA"));
    f->setProperty("Tag", QStringLiteral("FECHA"));
    f->setMaxLength(10);
    f->setFont(negrita);
    f->installEventFilter(this);
    txtfields << f;
    CmdAceptar = new QPushButton(QStringLiteral("F2 &Aceptar"), this);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdExcel = new QPushButton(QStringLiteral("Exportar a &Excel"), this);
    // With auto-default left on, Enter in the dialog could press one of these buttons; eventFilter
    // uses Enter to leave the date field.
    for (auto* b : {CmdAceptar, CmdCancelar, CmdExcel}) b->setAutoDefault(false);
    lblArticulo = new QLabel(QStringLiteral("Ordenes de Trabajo con Cronogramas "), this);
    lblArticulo->setAlignment(Qt::AlignCenter);
    lblArticulo->setFont(negrita);
    lblArticulo->setAutoFillBackground(true);
    lblArticulo->setStyleSheet(QStringLiteral("background-color: #c0ffc0;"));
    MSFlexGrid1 = new QTableView(this);
    m_modelo = new QStandardItemModel(this);
    MSFlexGrid1->setModel(m_modelo);
    MSFlexGrid1->verticalHeader()->hide();
    // The grid's editor is given the same check that eventFilter applies on Enter, so a rule added
    // to CampoValida reaches both.
    Editor = new EditorGrilla(MSFlexGrid1, m_modelo, CmdAceptar, [this](QLineEdit* c) { return CampoValida(c); });
    LblGenerando = new QLabel(QStringLiteral("..."), this);
    LblGenerando->setAlignment(Qt::AlignCenter);

    auto* v = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(LblFecha);
    arriba->addWidget(f);
    arriba->addStretch();
    arriba->addWidget(CmdAceptar);
    arriba->addWidget(CmdCancelar);
    arriba->addWidget(CmdExcel);
    v->addLayout(arriba);
    v->addWidget(lblArticulo);
    v->addWidget(MSFlexGrid1);
    v->addWidget(LblGenerando);
    resize(1000, 420);
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmOTCronoAuto::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmOTCronoAuto::CmdCancelar_Click);
    connect(CmdExcel, &QPushButton::clicked, this, &FrmOTCronoAuto::CmdExcel_Click);
}

// The date is only a proposal: CmdAceptar_Click reads the field again, so what the operator types
// there counts. The list does not depend on it, since CargarOT takes every principal schedule.
void FrmOTCronoAuto::Form_Load() {
    txtfields[0]->setText(base::Format(ModCronogramasOT::HorizonteGeneracion(QString()), QStringLiteral("dd/mm/yyyy")));
    Aceptar = false;
    CargarOT();
}

void FrmOTCronoAuto::InicializaGrid() {
    // Clearing the model drops its headers and columns along with the rows, which is why captions
    // and widths are set again on each load.
    m_modelo->clear();
    // The captions, the widths below and the texts of each row in CargarOT go by position and must
    // keep the same order and number. OrdenesListadas also counts on the order number being column
    // 1.
    const QStringList cab = {"ID",     "ORD. TRABAJO", "FECHA INICIO", "REPETICIONES", "PERIODICIDAD",
                             "CUENTA", "SUC",          "NOMBRE",       "DOMICILIO"};
    const int anchos[] = {0, 15, 12, 10, 10, 18, 8, 50, 50};
    m_modelo->setHorizontalHeaderLabels(cab);
    const QFontMetrics fm(font());
    for (int c = 0; c < cab.size(); ++c) {
        // A width of 0 marks a hidden column, here ID: it stays in the model and keeps its
        // position. The other widths are counted in letters X of the dialog's font, so SUC gets
        // the room of eight.
        MSFlexGrid1->setColumnHidden(c, anchos[c] == 0);
        // Never narrower than the header's own caption.
        if (anchos[c])
            MSFlexGrid1->setColumnWidth(
                c, std::max(fm.horizontalAdvance(QString(anchos[c], QLatin1Char('X'))), fm.horizontalAdvance(cab[c]) + 16));
    }
}

// Reads the principal schedules first and then looks up the order of each one with a query of its
// own. A schedule whose order is not found gets no row, so it is not generated either.
void FrmOTCronoAuto::CargarOT() {
    InicializaGrid();
    std::shared_ptr<ado::Recordset> rs;
    for (;;) {
        try {
            rs = ordenes::Lee(
                QStringLiteral("select * from v_mv_cronograma where principal = 1 order by cuenta, idcomprobante"));
            break;
        } catch (const ordenes::FalloSql& f) {
            // Retry reads the masters again; going on leaves nothing to list.
            if (u().AvisoErrorComun(base::VbError(f.numero ? f.numero : -1, f.descripcion)) != 4) return;
        }
    }
    while (rs && !rs->Eof()) {
        try {
            // The type is matched both bare and padded to four characters, as either form may be
            // stored.
            auto ot = ordenes::Lee(QStringLiteral("Select * from v_mv_cpte where  tc IN ('OT', '  OT') and idcomprobante = ?"),
                                   {texto(*rs, "IdComprobante")});
            // Only the first order found is used, so a schedule never gives more than one row.
            if (ot && !ot->Eof()) {
                QList<QStandardItem*> fila;
                for (const QString& t : {texto(*rs, "ID"), texto(*rs, "IdComprobante"), texto(*rs, "Fecha_Inicio"),
                                         texto(*rs, "Repeticiones"), texto(*rs, "Frecuencia"), texto(*ot, "Cuenta"),
                                         texto(*ot, "SucursalCuenta"), texto(*ot, "Nombre"), texto(*ot, "Domicilio")})
                    fila << new QStandardItem(t);
                m_modelo->appendRow(fila);
            }
        } catch (const ordenes::FalloSql& f) {
            // An error number of 0 is replaced by -1, so the failure is never reported as number
            // 0.
            const int r = u().AvisoErrorComun(base::VbError(f.numero ? f.numero : -1, f.descripcion));
            // 4 is Retry: continue skips MoveNext, so the same schedule is looked up again. 5 is
            // Ignore and goes on to the next schedule. Other answers end the load and keep the
            // rows added so far.
            if (r == 4) continue;
            if (r != 5) return;
        }
        rs->MoveNext();
    }
}

QStringList FrmOTCronoAuto::OrdenesListadas() const {
    QStringList r;
    // The item is there for every row because CargarOT appends rows with all nine cells filled.
    for (int i = 0; i < m_modelo->rowCount(); ++i) r << m_modelo->item(i, 1)->text();
    return r;
}

// Refuses only a blank FECHA field. Text that is not a date passes here and is caught in
// CmdAceptar_Click before anything is generated.
bool FrmOTCronoAuto::CampoValida(QLineEdit* campo) {
    if (campo->property("DataField").toString().trimmed().compare(QStringLiteral("FECHA"), Qt::CaseInsensitive) == 0 &&
        campo->text().trimmed().isEmpty()) {
        base::MsgBox(QStringLiteral("fecha: Se requiere un valor"), base::vb::Information,
                     QStringLiteral("Aviso al Operador"));
        return false;
    }
    return true;
}

void FrmOTCronoAuto::CmdAceptar_Click() {
    // One generation at a time, and none once the dialog has closed (a second F2 queued behind
    // the first).
    ui::AccionVentana accion(this);
    if (!accion) return;
    // A horizon that is not a date would make every generation fail: told once, before the loop.
    const QString hasta = txtfields[0]->text();
    // The parsed date serves only for this check; each generation receives the text itself. On
    // refusal the window stays open and Aceptar is unchanged, so the operator can correct the
    // date.
    if (!ModCronogramasOT::HorizonteGeneracion(hasta).isValid()) {
        base::MsgBox(QStringLiteral("La fecha hasta la que se generan las órdenes no es válida: %1").arg(hasta),
                     base::vb::Information, QStringLiteral("Aviso al Operador"));
        return;
    }
    Generadas = Fallidas = 0;
    // A failure in one order is logged and counted, and the run goes on with the next. If three
    // orders make 2, 0 and 1 and the second one throws, Generadas ends at 3 and Fallidas at 1.
    for (const QString& ot : OrdenesListadas()) {
        LblGenerando->setText(QStringLiteral("Generando cronograma ot ") + ot);
        // The loop holds the interface thread, so an ordinary update would not be drawn until the
        // end; repaint draws the label at once.
        LblGenerando->repaint();
        int g = 0, f = 0;
        try {
            ModCronogramasOT::GenerarOTsPendientes(ot, hasta, &g, &f);
        } catch (const std::exception& e) {
            qCWarning(lcOrdenes) << "generación del cronograma" << ot << ":" << e.what();
            ++f;
        } catch (const ordenes::FalloSql& e) {
            qCWarning(lcOrdenes) << "generación del cronograma" << ot << ":" << e.descripcion;
            ++f;
        }
        // Added after the handlers, so whatever g and f held when an order threw is still counted.
        Generadas += g;
        Fallidas += f;
    }
    const QString fin = Fallidas
                            ? QStringLiteral("PROCESO FINALIZADO: %1 órdenes no se pudieron procesar").arg(Fallidas)
                            : QStringLiteral("PROCESO FINALIZADO");
    LblGenerando->setText(fin);
    LblGenerando->repaint();
    // The window hides at once after the run: the end is told while it still shows, so the
    // operator sees it and how many orders were made.
    base::MsgBox(fin + QStringLiteral("\r\nÓrdenes de trabajo generadas: %1").arg(Generadas), base::vb::Information,
                 QStringLiteral("Aviso al Operador"));
    // Set even when some orders failed: it says that the run reached its end, and Fallidas says
    // how well it went.
    Aceptar = true;
    hide();
}

void FrmOTCronoAuto::CmdCancelar_Click() {
    Aceptar = false;
    hide();
}

void FrmOTCronoAuto::CmdExcel_Click() {
    ui::ModExportarExcel::ExportarFlexGrid(MSFlexGrid1, true, QString(), QString(), -1, -1, -1);
}

void FrmOTCronoAuto::keyPressEvent(QKeyEvent* e) {
    // Serves F2 when the focus is outside the date field, for instance on a button; inside the
    // field eventFilter takes the key first.
    if (e->key() == Qt::Key_F2) return CmdAceptar_Click();
    // Esc is the window's cancel button, which exports.
    if (e->key() == Qt::Key_Escape) return CmdExcel_Click();
    QDialog::keyPressEvent(e);
}

bool FrmOTCronoAuto::eventFilter(QObject* o, QEvent* e) {
    auto* l = qobject_cast<QLineEdit*>(o);
    // For objects other than line edits the cast gives null, which the list does not contain, so
    // their events pass on untouched.
    if (!txtfields.contains(l)) return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::FocusOut) {
        QPalette p = l->palette();
        p.setColor(QPalette::Base, Qt::white);
        l->setPalette(p);
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F2) {
            CmdAceptar_Click();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // On a blank date CampoValida shows its message and the focus stays where it is. Enter
            // is consumed in both cases and goes no further.
            if (CampoValida(l)) inhouse::gCampos().SiguienteCampo(13);
            return true;
        }
        if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
            int c = k->text().at(0).unicode();
            inhouse::gCampos().FiltraTecla(l, c);
            // A c set to 0 by FiltraTecla refuses the character, and consuming the event keeps it
            // from being typed. Accepted characters fall through to the field's own handling.
            if (c == 0) return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace workorders
