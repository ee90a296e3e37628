#include "workorders/FrmStatusChange.h"
#include "data/Configuracion.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmVerHistorialEstados.h"
#include "workorders/Ordenes.h"

#include "base/Dialogs.h"
#include "data/DB_Dll.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/AccionVentana.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>

namespace {
inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }
// Places in twips, as the window was drawn (15 twips to a pixel).
QRect tw(int l, int t, int w, int h) { return QRect(l / 15, t / 15, w / 15, h / 15); }
} // namespace

FrmStatusChange::FrmStatusChange(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Cambio de Estado"));
    setObjectName(QStringLiteral("FrmStatusChange"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(543, 270); // 8145 x 4200 twips less the frame

    lblTitulo = new QLabel(this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setGeometry(tw(0, 0, 4290, 1410));
    lblTitulo->setFrameShape(QFrame::Box);
    lblTitulo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTitulo->setMargin(4);
    lblTitulo->setWordWrap(true);
    lblTitulo->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold;"));

    auto boton = [this](const char* nombre, const QString& texto, QStyle::StandardPixmap icono, QRect r) {
        auto* b = new QPushButton(style()->standardIcon(icono), texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setGeometry(r);
        return b;
    };
    CmdHistorial =
        boton("CmdHistorial", QStringLiteral("Historial"), QStyle::SP_FileDialogDetailedView, tw(4440, 0, 1080, 720));
    cmdGuardar = boton("cmdGuardar", QStringLiteral("Guardar"), QStyle::SP_DialogSaveButton, tw(5760, 0, 1080, 720));
    cmdSalir = boton("cmdSalir", QStringLiteral("Salir"), QStyle::SP_DialogCloseButton, tw(6960, 0, 1050, 720));

    auto franja = [this](const char* nombre, const QString& texto, QRect r) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setGeometry(r);
        l->setStyleSheet(QStringLiteral("background: #0000C0; color: white; font-weight: bold;"));
        return l;
    };
    Label2 = franja("Label2", QStringLiteral("   Estado"), tw(4425, 840, 3675, 240));
    Label1 = franja("Label1", QStringLiteral("   Detalle / Observaciones"), tw(0, 1560, 4380, 240));

    txtIdStatus = new QLineEdit(this);
    txtIdStatus->setObjectName(QStringLiteral("txtIdStatus"));
    txtIdStatus->setGeometry(tw(4440, 1080, 735, 285));
    txtIdStatus->installEventFilter(this);
    txtDesc = new QLineEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setGeometry(tw(5160, 1080, 2880, 285));
    txtDesc->setReadOnly(true);
    txtDesc->setFocusPolicy(Qt::NoFocus);

    MSFlexGrid1 = new QTableWidget(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setGeometry(tw(4440, 1440, 3660, 2655));
    MSFlexGrid1->setColumnCount(1);
    MSFlexGrid1->horizontalHeader()->hide();
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->horizontalHeader()->setStretchLastSection(true);
    MSFlexGrid1->verticalHeader()->setDefaultSectionSize(18);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->installEventFilter(this);
    QFont negrita = MSFlexGrid1->font();
    negrita.setBold(true);
    MSFlexGrid1->setFont(negrita);
    // The selected row keeps its state's colour, a shade darker.
    connect(MSFlexGrid1, &QTableWidget::currentCellChanged, this, [this](int fila) {
        QPalette p = MSFlexGrid1->palette();
        const auto* item = MSFlexGrid1->item(fila, 0);
        const QColor c = item ? item->background().color() : QColor(Qt::lightGray);
        p.setColor(QPalette::Highlight, c.isValid() ? c.darker(125) : QColor(Qt::lightGray));
        p.setColor(QPalette::HighlightedText, Qt::black);
        MSFlexGrid1->setPalette(p);
    });

    txtDetalle = new QPlainTextEdit(this);
    txtDetalle->setObjectName(QStringLiteral("txtDetalle"));
    txtDetalle->setGeometry(tw(0, 1800, 4395, 2220));
    txtDetalle->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtDetalle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDetalle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    setTabOrder(txtIdStatus, MSFlexGrid1);
    setTabOrder(MSFlexGrid1, txtDetalle);
    setTabOrder(txtDetalle, cmdGuardar);
    setTabOrder(cmdGuardar, CmdHistorial);
    setTabOrder(CmdHistorial, cmdSalir);

    connect(cmdGuardar, &QPushButton::clicked, this, &FrmStatusChange::cmdGuardar_Click);
    connect(CmdHistorial, &QPushButton::clicked, this, &FrmStatusChange::CmdHistorial_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &FrmStatusChange::cmdSalir_Click);
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this, [this] { MSFlexGrid1_Click(); });
}

void FrmStatusChange::showEvent(QShowEvent* e) {
    if (!m_cargado) {
        Form_Load();
        if (auto* pantalla = screen()) move(pantalla->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(e);
}

void FrmStatusChange::Form_Load() {
    m_cargado = true;
    auto& db = data::gBaseDatos();
    pCuenta = u().ValorCampo(
        db.DatosTabla(QStringLiteral("V_MV_CPTE"), QStringLiteral("OT"), QStringLiteral("CUENTA"), QStringLiteral("TC"), 8,
                      QStringLiteral("TC IN ('OT', '  OT') AND IDCOMPROBANTE=") + data::LiteralTexto(pOT.left(13)), true, false));
    const QString desc =
        u().ValorCampo(db.DatosTabla(QStringLiteral("V_ta_tareas"), u().CodigoFijo(pTarea, 4), QStringLiteral("descripcion"),
                                     QStringLiteral("idtarea"), 8, QString(), true, false));
    lblTitulo->setText(QStringLiteral("OT: ") + pOT + QLatin1Char('\n') + QStringLiteral("Tarea: ") + pTarea.trimmed() +
                       QStringLiteral(" - ") + desc + QLatin1Char('\n') + pCuenta);
    LlenaLista();
}

void FrmStatusChange::LlenaLista() {
    MSFlexGrid1->clearContents();
    MSFlexGrid1->setRowCount(0);
    try {
        auto rs = ordenes::Lee(QStringLiteral("SELECT * FROM V_TA_STATUS ORDER BY DESCRIPCION"));
        for (int fila = 0; rs && !rs->Eof(); rs->MoveNext(), ++fila) {
            MSFlexGrid1->insertRow(fila);
            auto* item = new QTableWidgetItem(
                u().CodigoFijo(u().ValorCampo(rs->Fields().Item(QStringLiteral("CODIGOESTADO")).Value()), 4) +
                QStringLiteral(" - ") + u().ValorCampo(rs->Fields().Item(QStringLiteral("Descripcion")).Value()));
            const QVariant color = rs->Fields().Item(QStringLiteral("Color")).Value();
            if (!color.isNull()) item->setBackground(data::ColorWindows(color.toLongLong()));
            item->setForeground(Qt::black);
            MSFlexGrid1->setItem(fila, 0, item);
        }
    } catch (const ordenes::FalloSql& e) {
        qCWarning(lcOrdenes) << "lista de estados incompleta:" << e.descripcion;
    }
}

void FrmStatusChange::MSFlexGrid1_Click() {
    const auto* item = MSFlexGrid1->item(MSFlexGrid1->currentRow(), 0);
    if (!item) return;
    const QString t = item->text();
    const qsizetype p = t.indexOf(QStringLiteral(" - "));
    if (p < 0) return;
    txtIdStatus->setText(t.left(p).trimmed());
    txtDesc->setText(t.mid(p + 3).trimmed());
}

void FrmStatusChange::txtIdStatus_Validate() {
    const QString codigo = txtIdStatus->text();
    if (codigo.trimmed().isEmpty()) return;
    std::shared_ptr<ado::Recordset> rs;
    auto& db = data::gBaseDatos();
    if (db.ExisteEnTabla(QStringLiteral("v_ta_status"), codigo, QStringLiteral("codigoestado"), &rs, 8)) {
        txtDesc->setText(u().ValorCampo(rs->Fields().Item(QStringLiteral("Descripcion")).Value()));
        db.CierraRecordset(rs);
    } else {
        txtDesc->clear();
        base::MsgBox(QStringLiteral("El estado informado es inexistente!!!"), base::vb::Information,
                     QStringLiteral("Aviso al Usuario"));
    }
}

bool FrmStatusChange::eventFilter(QObject* o, QEvent* e) {
    if (o == txtIdStatus) {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto razon = static_cast<QFocusEvent*>(e)->reason();
            // A pop-up or another window taking the focus is no leaving of the box.
            if (razon != Qt::PopupFocusReason && razon != Qt::ActiveWindowFocusReason) txtIdStatus_Validate();
        }
    } else if (o == MSFlexGrid1 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            MSFlexGrid1_Click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void FrmStatusChange::cmdGuardar_Click() {
    // One save at a time, and none for a dialog already closed (a second click queued behind the
    // first one).
    ui::AccionVentana accion(this);
    if (!accion) return;
    // The rule is judged inside the movement's transaction, against the state current then: a
    // change saved meanwhile from another workstation counts.
    QString rechazo;
    // Confirmed only when the movement was stored (a blank code or a refusal stores nothing).
    if (GrabarEstado(&rechazo)) {
        Grabado = true;
        base::MsgBox(QStringLiteral("Estado grabado con éxito!!!"), base::vb::Information,
                     QStringLiteral("Aviso al Usuario"));
    } else if (!rechazo.isEmpty()) base::MsgBox(rechazo, base::vb::Information, QStringLiteral("Atención"));
}

bool FrmStatusChange::GrabarEstado(QString* Rechazo) {
    const QString obs = txtDetalle->toPlainText();
    const QString codigo = u().CodigoFijo(txtIdStatus->text(), 4);
    QString fechaMovimiento; // the time the movement was stored with, which the finishing takes too
    // The order and the row the dialog shows are read again inside the movement's write: another
    // workstation may have deleted them, or moved the order to another customer, since the dialog
    // opened; the movement names the customer the order has then.
    ABM_Varios::LineaMovimiento linea;
    linea.IdLinea = pIdLinea.trimmed().toLongLong();
    linea.Diario = pLineaDiario;
    auto movimiento = [&](QString* rechazo, ABM_Varios::FallaMovimiento* falla) {
        double nro = 0;
        QString observaciones = obs;
        fechaMovimiento.clear();
        return ABM_Varios::GrabarMovimientoEstado(nro, pOT, pTarea, codigo, pCuenta, observaciones, QStringLiteral("OT"),
                                                  pSecuencia, fechaMovimiento, rechazo, falla, nullptr, false, &linea,
                                                  true);
    };
    // The state's kind, from the catalogue, before anything is written: a finishing state ("F",
    // or "T" for a cancellation) finishes the order in the movement's own transaction.
    QString tipo;
    if (!codigo.trimmed().isEmpty()) {
        try {
            auto rs = ordenes::Lee(QStringLiteral("SELECT * FROM V_TA_STATUS WHERE CODIGOESTADO=?"), {codigo});
            if (rs && !rs->Eof()) tipo = u().ValorCampo(rs->Fields().Item(QStringLiteral("Tipo")).Value()).trimmed();
        } catch (const ordenes::FalloSql& e) {
            qCWarning(lcOrdenes) << "tipo de estado no leído:" << e.descripcion;
        }
    }
    const bool cancela = tipo.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
    if (!cancela && tipo.compare(QLatin1String("F"), Qt::CaseInsensitive) != 0) return movimiento(Rechazo, nullptr);

    // The movement and the finishing it causes are one transaction: a failure of either (another
    // workstation holding the tables past the time-out, a lost link) stores neither, and the
    // operator is told so once.
    QString falla, mensaje;
    bool rehusada = false;
    try {
        ado::Transaction tx(data::gBaseDatos().Conexion());
        ABM_Varios::FallaMovimiento fm;
        if (!movimiento(Rechazo, &fm)) {
            if (fm.texto.isEmpty()) return false; // refused by the rule (told by the caller) or a blank code
            falla = fm.texto;
        } else {
            // A "T" state closes the order too, but records no work and leaves the chosen state current.
            QString tc = QStringLiteral("OT"), ot = pOT, comp = QStringLiteral("0"), tarea, id, fin = fechaMovimiento;
            bool fallo = false;
            QStringList avisos;
            if (ABM_Varios::OtFinalizaTareas(tc, ot, comp, mensaje, tarea, id, fin, false, nullptr,
                                             cancela ? codigo : QString(), &fallo, &avisos)) {
                tx.commit();
                // The lines found finished already are told as the finishing meets them: before
                // the confirmation of the save.
                if (!avisos.isEmpty()) base::MsgBox(avisos.join(QStringLiteral("\r\n")));
                return true;
            }
            if (fallo) falla = mensaje;
            else rehusada = true;
        }
    } catch (const base::VbError& e) {
        const auto errores = data::gBaseDatos().ErroresConexion();
        falla = errores.isEmpty() ? e.Description() : errores.first().Description;
    } catch (const ordenes::FalloSql& e) {
        falla = e.descripcion;
    }
    if (rehusada) {
        // The order's condition refused the finishing (annulled, already finished, a task's data
        // missing): the state is still recorded, by itself, as the operator chose it.
        base::MsgBox(mensaje + QLatin1Char('\n') + QStringLiteral("Imposible finalizar!!!"), base::vb::Critical,
                     QStringLiteral("Atención"));
        return movimiento(Rechazo, nullptr);
    }
    base::MsgBox(QStringLiteral("No se grabó el estado ni se finalizó la orden.") + QStringLiteral("\r\n\r\n") + falla,
                 base::vb::Exclamation, QStringLiteral("Atención"));
    return false;
}

void FrmStatusChange::CmdHistorial_Click() {
    FrmVerHistorialEstados h(this);
    h.pOT = pOT;
    h.pTarea = pTarea;
    h.exec();
}

void FrmStatusChange::cmdSalir_Click() {
    hide();
    done(QDialog::Accepted);
}
