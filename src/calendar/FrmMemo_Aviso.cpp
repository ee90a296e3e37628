/*
 * Collects one reminder's text with an optional alarm date and hour, and in stand-alone mode
 * stores it as a row of MV_AGENDA. The caller sets the mode flags and initial values between
 * construction and showing the window, because the constructor only builds the controls and wires
 * them. An event filter on the two alarm fields proposes values, colours the field in use and
 * turns Enter into a move to the next control. The button and F2 share one accept slot, which
 * closes at once in check-list mode and otherwise closes only after GrabaRecordatorio succeeds.
 * Aceptar carries the outcome back to the caller.
 */
#include "calendar/FrmMemo_Aviso.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/NotasDia.h"

#include "base/Dialogs.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/ModFechas.h"
#include "data/Sesion.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/AccionVentana.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QToolButton>

namespace calendar {

namespace {
// Twips of the design to pixels (15 twips a pixel at 96 dots an inch).
QRect tw(int x, int y, int w, int h) { return QRect(x / 15, y / 15, w / 15, h / 15); }
// Counted in QString units, and applied by the textChanged handler because QPlainTextEdit has no
// maximum length of its own.
constexpr int kMaxTexto = 255;
} // namespace

FrmMemo_Aviso::FrmMemo_Aviso(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmMemo_Aviso"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // 5550 by 2055 twips come to 370 by 137 pixels.
    setFixedSize(5550 / 15, 2055 / 15);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 255));
    setPalette(pal);

    TxtAvisos = new QPlainTextEdit(this);
    TxtAvisos->setObjectName(QStringLiteral("TxtAvisos"));
    TxtAvisos->setGeometry(tw(120, 120, 5355, 1020));
    TxtAvisos->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the date field; without this it would put a tab character into the note.
    TxtAvisos->setTabChangesFocus(true);
    connect(TxtAvisos, &QPlainTextEdit::textChanged, this, [this] {
        // At most 255 characters, as the column's users expect.
        const QString t = TxtAvisos->toPlainText();
        if (t.size() <= kMaxTexto) return;
        // setPlainText would emit textChanged again from inside this handler, so the signals are
        // held back during the replacement.
        const QSignalBlocker b(TxtAvisos);
        TxtAvisos->setPlainText(t.left(kMaxTexto));
        // Replacing the text sends the caret to the start; it goes back to the end so that typing
        // or pasting can go on from there.
        TxtAvisos->moveCursor(QTextCursor::End);
    });

    Label1 = new QLabel(QStringLiteral("AVISO"), this);
    Label1->setGeometry(tw(135, 1200, 2730, 195));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: white; background: rgb(0,0,192); font-weight: bold;"));
    LblFecha = new QLabel(QStringLiteral("Fecha:"), this);
    LblFecha->setGeometry(tw(120, 1440, 720, 285));
    LblFecha->setStyleSheet(QStringLiteral("font-weight: bold;"));
    LblHora = new QLabel(QStringLiteral("Hora:"), this);
    LblHora->setGeometry(tw(120, 1740, 720, 285));
    LblHora->setStyleSheet(QStringLiteral("font-weight: bold;"));

    txtFields[0] = new QLineEdit(this);
    txtFields[0]->setGeometry(tw(840, 1440, 1215, 285));
    // Ten characters are just enough for "dd/mm/yyyy". The validator only limits which characters
    // go in, so "99/99/9999" can be typed and is left for the date check on accepting.
    txtFields[0]->setMaxLength(10);
    txtFields[0]->setProperty("tag", QStringLiteral("FECHA"));
    txtFields[0]->setProperty("DataField", QStringLiteral("FECHAALARMA"));
    txtFields[0]->setStyleSheet(QStringLiteral("font-weight: bold;"));
    txtFields[0]->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]{0,10}")), txtFields[0]));
    txtFields[1] = new QLineEdit(this);
    txtFields[1]->setGeometry(tw(840, 1740, 825, 285));
    txtFields[1]->setMaxLength(5);
    txtFields[1]->setProperty("tag", QStringLiteral("FMTHORA"));
    txtFields[1]->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:]{0,5}")), txtFields[1]));
    // Both fields share one object name, so the "index" property is what tells them apart. The
    // event filter is what gives them their proposals, colours and Enter handling.
    for (int i = 0; i < 2; ++i) {
        txtFields[i]->setObjectName(QStringLiteral("txtFields"));
        txtFields[i]->setProperty("index", i);
        txtFields[i]->installEventFilter(this);
    }

    ImgConsulta = new QToolButton(this);
    ImgConsulta->setObjectName(QStringLiteral("ImgConsulta"));
    ImgConsulta->setGeometry(tw(2160, 1440, 600, 600));
    ImgConsulta->setIcon(QIcon::fromTheme(QStringLiteral("x-office-calendar")));
    ImgConsulta->setText(QStringLiteral("..."));
    ImgConsulta->setToolTip(QStringLiteral("Consultar Fecha"));
    // The button takes no focus when clicked and stays out of the Tab chain.
    ImgConsulta->setFocusPolicy(Qt::NoFocus);
    connect(ImgConsulta, &QToolButton::clicked, this, &FrmMemo_Aviso::ImgConsulta_Click);

    const QString estiloBoton = QStringLiteral("font-weight: bold; background: rgb(128,128,255);");
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setGeometry(tw(3240, 1200, 990, 810));
    CmdAceptar->setStyleSheet(estiloBoton);
    // With autoDefault off on both buttons, Enter does not press one of them while the operator is
    // still moving through the fields.
    CmdAceptar->setAutoDefault(false);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdCancelar->setGeometry(tw(4320, 1200, 990, 810));
    CmdCancelar->setStyleSheet(estiloBoton);
    CmdCancelar->setAutoDefault(false);
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmMemo_Aviso::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &FrmMemo_Aviso::CmdCancelar_Click);

    // F2 accepts from whichever control of the window has the focus, through the same slot as the
    // button.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    f2->setContext(Qt::WindowShortcut);
    connect(f2, &QShortcut::activated, this, &FrmMemo_Aviso::CmdAceptar_Click);

    setTabOrder(TxtAvisos, txtFields[0]);
    setTabOrder(txtFields[0], txtFields[1]);
    setTabOrder(txtFields[1], CmdAceptar);
    setTabOrder(CmdAceptar, CmdCancelar);
    // Starting in the text also keeps the alarm empty: focus on an empty date field would fill in
    // today's date and so ask for an alarm.
    TxtAvisos->setFocus();

    // Form_Load: the user's name as caption, nothing accepted yet.
    setWindowTitle(data::sesion().gUsuarioSistema);
    Aceptar = false;
}

// Sees the events of the two alarm fields before the fields do. The focus events are passed on
// after the extra work, while Enter is consumed.
bool FrmMemo_Aviso::eventFilter(QObject* o, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(o);
    if (!campo) return QDialog::eventFilter(o, e);
    const bool esFecha = campo == txtFields[0];
    if (e->type() == QEvent::FocusIn) {
        // Entering an empty field proposes the server's date or time.
        if (campo->text().trimmed().isEmpty()) {
            const QDateTime ahora = ModGlobal::FechaServidor();
            campo->setText(ahora.toString(esFecha ? QStringLiteral("dd/MM/yy") : QStringLiteral("HH:mm")));
        }
        // The content is selected so that the first key typed replaces the proposed or earlier
        // value.
        campo->setSelection(0, int(campo->text().trimmed().size()));
        // The colour is packed with red in the lowest byte, then green, then blue: 0xC0FFFF gives
        // rgb(255,255,192).
        const qint32 c = data::configuracion().gColorFondo;
        campo->setStyleSheet(
            campo->styleSheet() +
            QStringLiteral("background: rgb(%1,%2,%3);").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
    } else if (e->type() == QEvent::FocusOut) {
        // The whole style is replaced instead of extended, which drops the background added on
        // entry, so the sheet does not grow with each visit. The date has to get its bold back
        // here.
        campo->setStyleSheet(esFecha ? QStringLiteral("font-weight: bold; background: white;")
                                     : QStringLiteral("background: white;"));
    } else if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Returning true stops Enter at the field, so the dialog does not handle it as well.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void FrmMemo_Aviso::ImgConsulta_Click() {
    QString fecha = txtFields[0]->text();
    // The picker works on a copy, and the field changes only when it answers true.
    if (inhouse::gUtil().PideFecha(fecha)) txtFields[0]->setText(fecha);
}

// Checks the alarm, looks for a reminder already at that moment and only then inserts. Nothing is
// shown from here: each false comes with its reason in `error`, which CmdAceptar_Click displays.
bool FrmMemo_Aviso::GrabaRecordatorio(QString& error) {
    const QString fecha = txtFields[0]->text().trimmed();
    if (fecha.isEmpty()) return true; // no alarm: nothing to store
    // An hour left empty leaves only a trailing blank, which FechaAlarmaDeTexto trims, so the date
    // alone is read.
    const QString texto = fecha + QStringLiteral(" ") + txtFields[1]->text().trimmed();
    const QDateTime alarma = FechaAlarmaDeTexto(texto);
    if (!alarma.isValid()) {
        error = QStringLiteral("La fecha de aviso \"%1\" no es una fecha válida (dd/mm/aaaa hh:mm).").arg(texto.trimmed());
        return false;
    }
    // A column name cannot be a bound value, so it is joined into the SQL; it can only be one of
    // these two literals.
    const QString columna = EsAgenda ? QStringLiteral("MENSAJE") : QStringLiteral("NOTASDELDIA");
    data::DB_Dll& b = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    if (!b.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM MV_AGENDA WHERE FECHAALARMA = ? AND NOMBREAGENDA = ? AND ") +
                              columna + QStringLiteral(" <> ''"),
                          {alarma, gNombreAgenda()}, rs)) {
        error = QStringLiteral("No se pudo consultar la agenda.");
        return false;
    }
    const bool existe = !rs->Eof() && rs->Fields().Item(0).Value().toLongLong() > 0;
    b.CierraRecordset(rs);
    // An existing reminder counts as success, so accepting the same alarm twice closes the window
    // without a second row.
    if (existe) return true;
    // The alarm moment goes into both fecha and FechaAlarma. The check list selects its notes by a
    // marker date in that first column, so it does not pick up a reminder dated this way.
    const bool ok = b.EjecutaConsultaSQL(QStringLiteral("INSERT INTO MV_AGENDA (") + columna +
                                             QStringLiteral(", fecha, FechaAlarma, FechaAviso, NombreAgenda) "
                                                            "VALUES (?, ?, ?, NULL, ?)"),
                                         {TxtAvisos->toPlainText().trimmed(), alarma, alarma, gNombreAgenda()});
    // The statement also counts as failed when it answered true but the connection holds errors.
    if (!ok || (b.Conectada() && b.Errores().Count() > 0)) {
        error = b.Conectada() && b.Errores().Count() > 0 ? b.Errores().Item(0).Description
                                                         : QStringLiteral("No se pudo grabar el recordatorio.");
        return false;
    }
    return true;
}

void FrmMemo_Aviso::CmdAceptar_Click() {
    // One reminder per press: a second click queued behind the first finds the dialog answered.
    ui::AccionVentana accion(this);
    if (!accion) return;
    if (!DesdeAgenda) {
        QString error;
        if (!GrabaRecordatorio(error)) {
            Aceptar = false;
            base::MsgBox(error, base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
            return;
        }
    }
    // Set before accept(), so code that runs as the dialog finishes already reads the right
    // answer.
    Aceptar = true;
    accept();
}

// Escape and the title bar's close button do not pass through here, yet they leave Aceptar false
// too, since only a successful accept sets it.
void FrmMemo_Aviso::CmdCancelar_Click() {
    Aceptar = false;
    reject();
}

} // namespace calendar
