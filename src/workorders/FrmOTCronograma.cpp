/*
 * Runs the schedule dialog of one order, from reading its stored row to rebuilding and editing its
 * occurrences. CargarOT fills the labels, fields and grid for nroOt, which has to be set before
 * the window is shown, and a snapshot of the shown values is kept in m_mostrado.
 * ActualizaCronograma compares the fields with that snapshot and each grid row with the text it
 * was loaded with, so that only real edits replace stored values. It writes the schedule row, the
 * rebuild and the grid edits in one transaction, and generates the due orders after the commit.
 * Cargar saves and stays open with a fresh grid, while F2 saves and hides the window.
 */
#include "workorders/FrmOTCronograma.h"
#include "workorders/EditorGrilla.h"
#include "workorders/ModCronogramasOT.h"
#include "workorders/Ordenes.h"
#include "workorders/Registro.h"

#include "base/Avisos.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/Cambios.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/LectorFilas.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/AccionVentana.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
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
QVariant valor(ado::Recordset& rs, const char* c) { return rs.Fields().Item(QString::fromLatin1(c)).Value(); }
// Gives a column as display text. A date at midnight loses its time: 5 March 2024 00:00 becomes
// 05/03/2024, and 14:30 on that day becomes 05/03/2024 14:30:00. The date cells of the grid are
// filled with this text, and the save later reads them back through IsDate and CDate.
QString texto(ado::Recordset& rs, const char* c) {
    const QVariant v = valor(rs, c);
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return base::Format(d,
                            d.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    }
    return u().ValorCampo(v);
}
// The number at the start of the text (blanks ignored, period as decimal mark); 0 for none.
double numeroInicial(const QString& t) {
    const QString s = QString(t).remove(QLatin1Char(' '));
    int i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) ++i;
    bool punto = false;
    while (i < s.size() && (s[i].isDigit() || (!punto && s[i] == QLatin1Char('.')))) {
        punto = punto || s[i] == QLatin1Char('.');
        ++i;
    }
    return s.left(i).toDouble();
}
// The repetition number as loaded. It shows whether the cell was edited, and it is also the key
// that finds a pending occurrence again after the rebuild, when the cell may already hold another
// number.
constexpr int kRepeticionOriginal = Qt::UserRole + 1;
// The date cell as loaded: a row the operator did not touch is not written back.
constexpr int kFechaOriginal = Qt::UserRole + 2;
} // namespace

// Builds the widgets and connects them, but reads no data: nroOt is not known yet, so loading
// waits for showEvent.
FrmOTCronograma::FrmOTCronograma(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Cronograma"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont negrita = font();
    negrita.setBold(true);
    LblOT = new QLabel(QStringLiteral(".."), this);
    LblOT->setAlignment(Qt::AlignCenter);
    LblOT->setFont(negrita);
    LblOT->setStyleSheet(QStringLiteral("color: white; background-color: #0000c0; padding: 3px;"));
    LblCli = new QLabel(QStringLiteral("..."), this);
    auto* Frame1 = new QGroupBox(this);
    Label2 = new QLabel(QStringLiteral("Frecuencia,  Cada"), Frame1);
    Label6 = new QLabel(QStringLiteral("Repeticiones"), Frame1);
    for (int i = 0; i < 2; ++i) {
        auto* t = new QLineEdit(Frame1);
        t->setObjectName(QStringLiteral("TxtFields"));
        t->setProperty("index", i);
        // CampoValida recognises the repetitions field by this property, not by its position in
        // TxtFields, so renaming it here would switch off the check for negative values.
        t->setProperty("DataField", i == 0 ? QStringLiteral("Crono") : QStringLiteral("Repeticiones"));
        t->installEventFilter(this);
        t->setFixedWidth(60);
        TxtFields << t;
    }
    CmbFrecuencia = new QComboBox(Frame1);
    CmbFrecuencia->setEditable(true);
    ChkOrigen = new QCheckBox(QStringLiteral("Orden de Trabajo ORIGEN"), Frame1);
    CmdCargar = new QPushButton(QStringLiteral("Cargar >>>"), Frame1);
    auto* fg = new QGridLayout(Frame1);
    fg->addWidget(Label2, 0, 0);
    fg->addWidget(TxtFields[0], 0, 1);
    fg->addWidget(CmbFrecuencia, 0, 2);
    fg->addWidget(Label6, 1, 0);
    fg->addWidget(TxtFields[1], 1, 1);
    fg->addWidget(ChkOrigen, 1, 2);
    fg->addWidget(CmdCargar, 2, 2);
    CmdAceptar = new QPushButton(QStringLiteral("F2 &Aceptar"), this);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    // Buttons in a QDialog are auto-default in Qt, so Enter could press one of them. With that
    // turned off, Enter stays free for moving between fields and cannot trigger a save by
    // accident.
    for (auto* b : {CmdCargar, CmdAceptar, CmdCancelar}) b->setAutoDefault(false);
    lblArticulo = new QLabel(QStringLiteral("Cronograma de Servicios"), this);
    lblArticulo->setAlignment(Qt::AlignCenter);
    lblArticulo->setFont(negrita);
    lblArticulo->setStyleSheet(QStringLiteral("background-color: #c0ffc0;"));
    MSFlexGrid1 = new QTableView(this);
    m_modelo = new QStandardItemModel(this);
    MSFlexGrid1->setModel(m_modelo);
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->installEventFilter(this);

    auto* v = new QVBoxLayout(this);
    v->addWidget(LblOT);
    v->addWidget(LblCli);
    auto* medio = new QHBoxLayout;
    medio->addWidget(Frame1);
    auto* botones = new QVBoxLayout;
    botones->addWidget(CmdAceptar);
    botones->addWidget(CmdCancelar);
    botones->addStretch();
    medio->addLayout(botones);
    v->addLayout(medio);
    v->addWidget(lblArticulo);
    v->addWidget(MSFlexGrid1);
    resize(560, 520);
    connect(CmdCargar, &QPushButton::clicked, this, &FrmOTCronograma::CmdCargar_Click);
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmOTCronograma::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmOTCronograma::CmdCancelar_Click);
    Editor = new EditorGrilla(MSFlexGrid1, m_modelo, CmdAceptar, [this](QLineEdit* c) { return CampoValida(c); });
}

void FrmOTCronograma::InicializaGrid() {
    // clear() also drops the columns, and with them the view's hidden flag and widths. The headers
    // must therefore come next, to create the four columns again, before the ID column is hidden
    // and the others are sized. Widths are counted in letters X of the dialog font, 15 for the
    // order number.
    m_modelo->clear();
    m_modelo->setHorizontalHeaderLabels({"ID", "ORD. TRABAJO", "FECHA INICIO", "REPETICION"});
    const QFontMetrics fm(font());
    MSFlexGrid1->setColumnHidden(0, true);
    const int anchos[] = {0, 15, 18, 12};
    for (int c = 1; c < 4; ++c) MSFlexGrid1->setColumnWidth(c, fm.horizontalAdvance(QString(anchos[c], QLatin1Char('X'))));
}

// Takes what the fields show now as the starting point for detecting edits. It leaves the
// cronograma flag alone, because that one records whether the row was found in the database, which
// the widgets cannot tell.
void FrmOTCronograma::recuerdaMostrado() {
    m_mostrado.cargado = true;
    m_mostrado.origen = ChkOrigen->isChecked();
    m_mostrado.crono = TxtFields[0]->text();
    m_mostrado.repeticiones = TxtFields[1]->text();
    m_mostrado.unidad = CmbFrecuencia->currentText();
}

void FrmOTCronograma::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Loads once only: showing the hidden window again keeps its contents, and a caller that
    // already ran CargarOT does not cause a second read.
    if (!m_mostrado.cargado) CargarOT();
}

void FrmOTCronograma::CargarOT() {
    Aceptar = false;
    m_mostrado.cronograma = false;
    // Whatever happens below, what the fields show is what the operator starts from.
    struct AlSalir {
        // The destructor runs on the early returns and after the catch block too, so m_mostrado
        // matches the fields even when the order is missing or a read fails. Without it, values
        // filled in by a partial load would count as operator edits.
        FrmOTCronograma* f;
        ~AlSalir() { f->recuerdaMostrado(); }
    } alSalir{this};
    CmbFrecuencia->clear();
    CmbFrecuencia->setEditText(QString());
    // The order of these items is tied to the D, S, M, A list below, shifted by one for the blank
    // entry: M is at position 2 there and selects item 3, "Mes/es". The save takes the first
    // letter of the text as the stored unit, so the initials matter as well.
    CmbFrecuencia->addItems({QString(), "Dia/s", "Semana/s", "Mes/es", "Año/s"});
    try {
        auto ot = ordenes::Lee(QStringLiteral("Select * from v_mv_cpte where  tc IN ('OT', '  OT') and idcomprobante = ?"), {nroOt});
        if (!ot || ot->Eof()) {
            base::MsgBox(QStringLiteral("OT Inexistente"), base::vb::OKOnly);
            return;
        }
        LblOT->setText(QStringLiteral("OT ") + nroOt + QStringLiteral(" Fecha ") + texto(*ot, "fecha"));
        LblCli->setText(texto(*ot, "Cuenta") + QStringLiteral(" / ") + texto(*ot, "SucursalCuenta") +
                        QStringLiteral("\r\n") + texto(*ot, "Nombre"));
        auto cr = ordenes::Lee(QStringLiteral("select * from v_mv_cronograma where idcomprobante = ?"), {nroOt});
        if (!cr || cr->Eof()) return;
        m_mostrado.cronograma = true;
        TxtFields[0]->setText(texto(*cr, "CADA"));
        TxtFields[1]->setText(QString::number(numeroInicial(texto(*cr, "repeticiones"))));
        const QString f = texto(*cr, "Frecuencia").trimmed().toUpper();
        const int i = QStringList{"D", "S", "M", "A"}.indexOf(f);
        if (i >= 0) CmbFrecuencia->setCurrentIndex(i + 1);
        else CmbFrecuencia->setEditText(QString());
        const QString origen = texto(*cr, "IdComprobanteOrigen").trimmed();
        // An empty Principal is tested before it is converted. The order counts as origin only
        // when both conditions hold: it names no origin order of its own, and its Principal mark
        // is not zero.
        const bool principal = !base::IsNullOrEmpty(valor(*cr, "Principal")) && u().ValorDoble(valor(*cr, "Principal")) != 0;
        ChkOrigen->setChecked(origen.isEmpty() && principal);
        if (origen.isEmpty()) ChkOrigen->setToolTip(principal ? QStringLiteral("Orden de Trabajo Origen") : origen);
        CargarGrid();
    } catch (const ordenes::FalloSql& f) {
        u().AvisoErrorComun(base::VbError(f.numero ? f.numero : -1, f.descripcion));
    }
}

// Lists the rows that name this order as their origin, by date and then by repetition number. The
// texts are stored a second time under the two private roles, and the save compares against them
// to find the edited rows.
void FrmOTCronograma::CargarGrid() {
    InicializaGrid();
    auto rs = ordenes::Lee(QStringLiteral("select * from v_mv_cronograma where idcomprobanteorigen = ? order by "
                                          "FECHA_INICIO, Total_Repeticiones "),
                           {nroOt});
    while (rs && !rs->Eof()) {
        QList<QStandardItem*> fila;
        for (const char* c : {"ID", "IdComprobante", "Fecha_Inicio", "Total_Repeticiones"})
            fila << new QStandardItem(texto(*rs, c));
        fila[0]->setEditable(false);
        fila[1]->setEditable(false);
        // An IdComprobante of 0 marks an occurrence with no order generated yet. Only then can its
        // date be edited in the grid; the repetition number stays editable in either case.
        fila[2]->setEditable(fila[1]->text().trimmed() == QLatin1String("0"));
        fila[2]->setData(fila[2]->text(), kFechaOriginal);
        fila[3]->setData(fila[3]->text(), kRepeticionOriginal);
        m_modelo->appendRow(fila);
        rs->MoveNext();
    }
}

bool FrmOTCronograma::CampoValida(QLineEdit* campo) {
    if (campo->property("DataField").toString().trimmed().compare(QStringLiteral("Repeticiones"), Qt::CaseInsensitive) ==
            0 &&
        u().ValorDoble(campo->text().trimmed()) < 0) {
        base::MsgBox(QStringLiteral("La repeticion no puede ser Menor a Cero"), base::vb::Information,
                     QStringLiteral("Aviso al Operador"));
        return false;
    }
    return true;
}

bool FrmOTCronograma::ActualizaCronograma() {
    // An empty step means there is nothing to save. The result is still true, so F2 closes the
    // dialog as accepted and Cargar just reads the grid again, with grid edits left unwritten.
    if (TxtFields[0]->text().trimmed().isEmpty()) return true;

    // The rows the operator changed, checked before anything is written: occurrence numbers are
    // whole numbers, dates are dates. A row left as it was loaded is not written back: the save
    // rebuilds the pending dates from the step and unit, and writing the loaded dates over them
    // would undo a change of frequency. The order's own row (a master wrongly listed as an
    // occurrence of itself) is never written from the grid either.
    struct Fila {
        QString id, ot, fecha;
        int repeticion = 0, original = 0;
        QDateTime momento;
    };
    QList<Fila> filas;
    for (int r = 0; r < m_modelo->rowCount(); ++r) {
        Fila f;
        f.id = m_modelo->item(r, 0) ? m_modelo->item(r, 0)->text().trimmed() : QString();
        if (f.id.isEmpty()) continue; // a row inserted in the grid has no occurrence behind it
        f.ot = m_modelo->item(r, 1)->text().trimmed();
        f.fecha = m_modelo->item(r, 2)->text().trimmed();
        const bool tocada = m_modelo->item(r, 2)->text() != m_modelo->item(r, 2)->data(kFechaOriginal).toString() ||
                            m_modelo->item(r, 3)->text() != m_modelo->item(r, 3)->data(kRepeticionOriginal).toString();
        if (!tocada || f.ot.compare(nroOt.trimmed(), Qt::CaseInsensitive) == 0) continue;
        // Only edited rows get this far, so an odd value already stored in an untouched row does
        // not block the save. The number must be whole and from 1 to 999: "12" passes, while "0",
        // "1000", "2.5" and an empty cell stop the save before the transaction opens.
        bool ok = false;
        f.repeticion = m_modelo->item(r, 3)->text().trimmed().toInt(&ok);
        f.original = m_modelo->item(r, 3)->data(kRepeticionOriginal).toInt();
        if (!ok || f.repeticion <= 0 || f.repeticion > 999) {
            base::MsgBox(QStringLiteral("La repetición de la fila %1 no es un número válido: %2")
                             .arg(r + 1)
                             .arg(m_modelo->item(r, 3)->text()),
                         base::vb::Information, QStringLiteral("Aviso al Operador"));
            return false;
        }
        if (!base::IsDate(f.fecha)) {
            base::MsgBox(QStringLiteral("La fecha de la fila %1 no es válida: %2").arg(r + 1).arg(f.fecha),
                         base::vb::Information, QStringLiteral("Aviso al Operador"));
            return false;
        }
        f.momento = base::CDate(f.fecha);
        filas << f;
    }

    // The master, its rebuilt occurrences and the grid's edits are one transaction: the first
    // failure (another workstation holding the schedules past the time-out) stores none of them,
    // is told once, and the dialog stays open with what was typed. A save the schedule cannot take
    // is refused before anything is written, and said once the transaction is over.
    const bool origenCambiado = ChkOrigen->isChecked() != m_mostrado.origen;
    // The comparison is on the text as shown, so retyping 2 as 02 counts as a change even though
    // the number is the same.
    const bool cronoCambiado = TxtFields[0]->text() != m_mostrado.crono;
    const bool repeticionesCambiadas = TxtFields[1]->text() != m_mostrado.repeticiones;
    const bool unidadCambiada = CmbFrecuencia->currentText() != m_mostrado.unidad;
    QString falla, rechazo;
    bool pasoSinGrabar = false;
    // Thrown to leave the try block before commit from any depth of the checks. The reason travels
    // in rechazo and is shown after the block, so no message box waits for the operator while the
    // transaction is open.
    struct Rechazado {};
    try {
        ado::Transaction tx(data::gBaseDatos().Conexion());
        auto ot = ordenes::Lee(QStringLiteral("Select * from v_mv_cpte where  tc IN ('OT', '  OT') and idcomprobante = ?"), {nroOt});
        if (!ot || ot->Eof()) {
            rechazo = QStringLiteral("OT Inexistente");
            throw Rechazado{};
        }
        auto cr = ordenes::Lee(QStringLiteral("select * from v_mv_cronograma where idcomprobante = ?"), {nroOt});
        const bool existe = cr && !cr->Eof();
        if (!existe && m_mostrado.cronograma) {
            // Deleted by another workstation since the window read it: storing the window's copy
            // would bring back a schedule someone else removed.
            rechazo = QStringLiteral("El cronograma de esta orden fue eliminado desde otro puesto después de abrir esta "
                                     "ventana. No se grabó nada: cierre la ventana y vuelva a abrirla.");
            throw Rechazado{};
        }
        // The origin mark, step, unit and repetitions the operator left as loaded keep what the
        // row holds now: a value only loaded is not written back over another workstation's.
        const bool principalGuardado = existe && texto(*cr, "IdComprobanteOrigen").trimmed().isEmpty() &&
                                       !base::IsNullOrEmpty(valor(*cr, "Principal")) &&
                                       u().ValorDoble(valor(*cr, "Principal")) != 0;
        // A changed value comes from the window, an unchanged one from the row just read. If the
        // window loaded a step of 2, another workstation stored 3 and the operator edited only the
        // repetitions, the step written is 3. With no row stored yet, everything comes from the
        // window.
        const bool principal = origenCambiado || !existe ? ChkOrigen->isChecked() : principalGuardado;
        // The combo is editable, so the text may be typed by hand: "Semana/s" gives S and "mes"
        // gives m. The check further down compares in upper case, and the letter is stored as it
        // was typed.
        const QString frecuencia =
            unidadCambiada || !existe ? CmbFrecuencia->currentText().trimmed().left(1) : texto(*cr, "Frecuencia").trimmed();
        const double cada =
            cronoCambiado || !existe ? numeroInicial(TxtFields[0]->text()) : u().ValorDoble(valor(*cr, "CADA"));
        const double repeticiones = repeticionesCambiadas || !existe ? numeroInicial(TxtFields[1]->text())
                                                                     : u().ValorDoble(valor(*cr, "Repeticiones"));
        if (!existe && !principal) {
            // A row neither master nor occurrence of one, with no step and no unit: nothing would
            // ever be generated from it.
            rechazo = QStringLiteral("La orden no tiene cronograma. Para crearlo marque \"Orden de Trabajo ORIGEN\" "
                                     "e indique cada cuánto se repite.");
        } else if (principal && (!QStringList{"D", "S", "M", "A"}.contains(frecuencia.toUpper()) || cada < 0)) {
            // Rebuilt with no unit, the series would lose its pending occurrences and get none in
            // their place. A step of 0 is the operator's way to clear the plan: the master stays,
            // with no occurrences.
            rechazo = QStringLiteral("Indique cada cuánto se repite el cronograma: un número mayor que cero de "
                                     "Dia/s, Semana/s, Mes/es o Año/s.");
        }
        if (!rechazo.isEmpty()) throw Rechazado{}; // nothing written: the transaction is given up
        // Notes edits to the step, unit or repetitions on an order that is not an origin. Those
        // columns are left out of the write below, so the operator has to be told once the rest is
        // stored.
        pasoSinGrabar = !principal && (cronoCambiado || repeticionesCambiadas || unidadCambiada);
        QStringList cols = {"Cuenta",       "CodigoMant", "IdComprobante",      "Medidas",
                            "Fecha_Inicio", "km_inicial", "solodiaslaborables", "Principal"};
        // The values pair with cols by position, so a column added to one list needs its value at
        // the same place in the other. The start date is taken from the order's own
        // FechaEstInicio.
        QVariantList vals = {
            texto(*ot, "Cuenta"), texto(*ot, "CodigoMant"), nroOt, QStringLiteral("F"), valor(*ot, "FechaEstInicio"), 0, 0,
            principal ? 1 : 0};
        // These columns are written for an origin only. For an occurrence, IdComprobanteOrigen
        // stays out of the statement, so the row keeps its link to its master along with its own
        // repetition number.
        if (principal) {
            cols << "IdComprobanteOrigen"
                 << "Total_Repeticiones"
                 << "total_kilometros"
                 << "finalizado"
                 << "actualizado"
                 << "Frecuencia"
                 << "CADA"
                 << "Repeticiones";
            vals << QVariant() << 0 << QVariant() << 0 << QVariant() << frecuencia << cada << repeticiones;
        }
        if (existe) {
            // Each column becomes "name = ?", and the order number is appended as the last value
            // to fill the WHERE mark.
            QStringList pares;
            for (const QString& c : cols) pares << c + QStringLiteral(" = ?");
            ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_CRONOGRAMA SET ") + pares.join(QLatin1Char(',')) +
                                 QStringLiteral(" WHERE IdComprobante = ?"),
                             vals + QVariantList{nroOt});
        } else {
            ordenes::Ejecuta(QStringLiteral("INSERT INTO V_MV_CRONOGRAMA (") + cols.join(QLatin1Char(',')) +
                                 QStringLiteral(") VALUES (") + data::Marcas(cols.size()) + QStringLiteral(")"),
                             vals);
        }

        // The call receives the order number and not the step, so the schedule row must be written
        // before it. The grid edits must follow it, or the rebuild would replace them.
        ModCronogramasOT::RegenerarCronograma(nroOt, false);
        // The rebuild wrote the pending occurrences anew: the grid's edits go to the rows by their
        // occurrence number, before the due orders are generated from them.
        for (const Fila& f : filas) {
            // A pending row is looked up by origin and loaded number, since the rebuild has
            // written it anew: changing 3 to 4 updates the row that holds 3. The condition on
            // IdComprobante keeps the edit off an occurrence that has received its order since the
            // grid was loaded. Rows that already had an order are found by their ID.
            if (f.ot == QLatin1String("0"))
                ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_CRONOGRAMA SET TOTAL_REPETICIONES = ?, FECHA_INICIO = ?, "
                                                "principal = 0 WHERE IdComprobanteOrigen = ? AND Total_Repeticiones = ? "
                                                "AND IdComprobante = '0'"),
                                 {f.repeticion, f.momento, nroOt, f.original});
            else
                ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_CRONOGRAMA SET TOTAL_REPETICIONES = ?, FECHA_INICIO = ?, "
                                                "principal = 0 WHERE ID = ?"),
                                 {f.repeticion, f.momento, f.id.toLongLong()});
        }
        tx.commit();
    } catch (const Rechazado&) {
    } catch (const ordenes::FalloSql& f) {
        falla = f.descripcion;
    } catch (const base::VbError& e) {
        // The first error reported by the connection, when there is one, is preferred to the text
        // of the exception itself.
        const auto errores = data::gBaseDatos().ErroresConexion();
        falla = errores.isEmpty() ? e.Description() : errores.first().Description;
    }
    if (!rechazo.isEmpty()) {
        base::MsgBox(rechazo, base::vb::Information, QStringLiteral("Aviso al Operador"));
        return false;
    }
    if (!falla.isEmpty()) {
        qCWarning(lcOrdenes) << "cronograma no grabado:" << nroOt << falla;
        base::MsgBox(QStringLiteral("El cronograma no se grabó.") + QStringLiteral("\r\n\r\n") + falla,
                     base::vb::Exclamation, QStringLiteral("Atención"));
        return false;
    }
    // Reached only after the commit. CmdCancelar_Click does not reset it: after Cargar and then
    // Cancelar, Aceptar is false but Grabado stays true, because the stored schedule remains.
    Grabado = true;
    // The row exists from here on, so if another workstation deletes it, the next save from this
    // window is refused instead of inserting it again.
    m_mostrado.cronograma = true;
    base::Avisos::Publica(data::cambio::Cronograma, nroOt);
    // Each due order is generated in a transaction of its own, once the schedule is stored.
    ModCronogramasOT::GenerarOTsPendientes(nroOt, QString());
    if (pasoSinGrabar) {
        // Only the origin of a schedule carries its step: the operator's edits were not stored.
        base::MsgBox(QStringLiteral("El cronograma se grabó, pero esta orden no es la Orden de Trabajo ORIGEN: "
                                    "la frecuencia y las repeticiones escritas no se guardaron."),
                     base::vb::Information, QStringLiteral("Aviso al Operador"));
    }
    // The values now on screen become the new starting point, so a second save in the same window
    // counts only later edits as changes.
    recuerdaMostrado();
    return true;
}

void FrmOTCronograma::CmdCargar_Click() {
    ui::AccionVentana accion(this);
    if (!accion) return;
    // The grid is read again only after a successful save, to show the rebuilt dates and generated
    // orders. After a refusal or failure it keeps what the operator typed.
    if (ActualizaCronograma()) CargarGrid();
}

void FrmOTCronograma::CmdAceptar_Click() {
    // One save at a time, and none for a dialog already accepted (a second F2 queued behind the
    // first one).
    ui::AccionVentana accion(this);
    if (!accion) return;
    try {
        // With no stored row, F2 stops here and the dialog stays open. A new schedule is therefore
        // created with Cargar, which goes to the save without this check.
        auto cr = ordenes::Lee(QStringLiteral("select * from v_mv_cronograma where idcomprobante = ?"), {nroOt});
        if (!cr || cr->Eof()) {
            base::MsgBox(QStringLiteral("EL COMPROBANTE INFORMADO NO TIENE CRONOGRAMA"), base::vb::Information,
                         QStringLiteral("ATENCION"));
            return;
        }
    } catch (const ordenes::FalloSql& f) {
        // A failed read is only logged and the save goes on: it reads the row again inside its
        // transaction and reports its own failure to the operator.
        qCWarning(lcOrdenes) << "cronograma:" << f.descripcion;
    }
    if (!ActualizaCronograma()) return;
    Aceptar = true;
    // hide() sets no dialog result, so the caller has to look at Aceptar, not at the value
    // returned by exec().
    hide();
}

void FrmOTCronograma::CmdCancelar_Click() {
    Aceptar = false;
    hide();
}

// Takes the codes assigned in eventFilter: 46 for Delete, 45 for Insert, 35 for End. Delete and
// Insert change only the grid. A removed row keeps its stored occurrence, because the save looks
// just at the rows still listed, and an inserted one has an empty ID and is skipped. Delete leaves
// the last remaining row in place. With no current row, fila is -1 and Insert adds at the top.
void FrmOTCronograma::MsflexKey(int KeyCode) {
    const int fila = MSFlexGrid1->currentIndex().row();
    if (KeyCode == 46 && m_modelo->rowCount() >= 2 && fila >= 0) m_modelo->removeRow(fila);
    if (KeyCode == 45) {
        QList<QStandardItem*> nueva;
        for (int c = 0; c < 4; ++c) nueva << new QStandardItem();
        m_modelo->insertRow(fila + 1, nueva);
    }
    if (KeyCode == 35) focusNextChild();
}

void FrmOTCronograma::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) return CmdAceptar_Click();
    // Escape goes through the cancel handler and not through QDialog's own handling, so Aceptar is
    // cleared as it is with the button.
    if (e->key() == Qt::Key_Escape) return CmdCancelar_Click();
    QDialog::keyPressEvent(e);
}

bool FrmOTCronograma::eventFilter(QObject* o, QEvent* e) {
    if (o == MSFlexGrid1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int codigo = k->key() == Qt::Key_Delete   ? 46
                           : k->key() == Qt::Key_Insert ? 45
                           : k->key() == Qt::Key_End    ? 35
                                                        : 0;
        // Returning true keeps the key from the table, which would otherwise act on it too, for
        // example moving the current cell on End.
        if (codigo) {
            MsflexKey(codigo);
            return true;
        }
    }
    auto* l = qobject_cast<QLineEdit*>(o);
    if (l && TxtFields.contains(l)) {
        if (e->type() == QEvent::FocusIn) {
            l->setSelection(0, int(l->text().trimmed().size()));
            // A configured colour of 0 counts as not set and gives way to the fixed default.
            const qint32 bgr = data::configuracion().gColorFondo ? data::configuracion().gColorFondo : 16776960;
            QPalette p = l->palette();
            p.setColor(QPalette::Base, data::ColorWindows(bgr));
            l->setPalette(p);
        } else if (e->type() == QEvent::FocusOut) {
            QPalette p = l->palette();
            p.setColor(QPalette::Base, Qt::white);
            l->setPalette(p);
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // The key is consumed here, so the same press does not reach keyPressEvent and start
            // the save a second time.
            if (k->key() == Qt::Key_F2) {
                CmdAceptar_Click();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // The focus moves on only when the value is valid. Enter is consumed in both
                // cases, so a rejected value leaves the operator in the field.
                if (CampoValida(l)) inhouse::gCampos().SiguienteCampo(13);
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace workorders
