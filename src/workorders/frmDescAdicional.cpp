/*
 * Lets the operator edit the long text of one stored row, saves it and prints it. The row is named
 * by Tabla and ID, which both saving and printing read, so they have to be set before a button is
 * used; the constructor leaves the editor empty. Accepting updates the row, publishes the change
 * and hides the window, while a failed save leaves it open with the text. Printing reads the
 * heading data from the stored row but the text from the editor, so unsaved changes are printed
 * too.
 */
#include "workorders/frmDescAdicional.h"
#include "workorders/ABM_Varios.h"
#include "workorders/Ordenes.h"

#include "app/Aspecto.h"
#include "base/Avisos.h"
#include "base/Dialogs.h"
#include "data/Cambios.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/AccionVentana.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>

namespace {
inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }
// Divides measures in twips into pixels, in whole numbers: 7950 / 15 = 530 wide, and 4785 / 15 -
// 30 = 289 high.
constexpr int kTwip = 15;
bool esDiarios(const QString& tabla) {
    return tabla.trimmed().compare(QLatin1String("V_MV_DIARIOS"), Qt::CaseInsensitive) == 0;
}
// The table name is placed in the statement: only a plain name is taken.
bool nombreValido(const QString& tabla) {
    // Letters, digits and underscores only, not starting with a digit: spaces, quotes, brackets
    // and a schema prefix with its dot are refused. The check is made on the trimmed name, so the
    // statements have to use the trimmed name too.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(tabla.trimmed()).hasMatch();
}
} // namespace

frmDescAdicional::frmDescAdicional(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edición de Tarea Original"));
    setObjectName(QStringLiteral("frmDescAdicional"));
    // A hidden widget receives its resize event before it is first shown, not here, so resizeEvent
    // finds the editor and buttons created below.
    resize(7950 / kTwip, 4785 / kTwip - 30);
    txtAdic = new QPlainTextEdit(this);
    txtAdic->setObjectName(QStringLiteral("txtAdic"));
    txtAdic->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    CmdImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    CmdImprimir->setObjectName(QStringLiteral("CmdImprimir"));
    int x = 6;
    // Only the horizontal places, 6, 112 and 218, last: resizeEvent keeps each x and moves the
    // buttons below the editor.
    for (QPushButton* b : {cmdAceptar, cmdCancelar, CmdImprimir}) {
        b->setGeometry(x, 0, 100, 28);
        b->setAutoDefault(false);
        x += 106;
    }
    connect(cmdAceptar, &QPushButton::clicked, this, &frmDescAdicional::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmDescAdicional::cmdCancelar_Click);
    connect(CmdImprimir, &QPushButton::clicked, this, &frmDescAdicional::CmdImprimir_Click);
}

void frmDescAdicional::showEvent(QShowEvent* e) {
    // The look is applied on the first showing only; hiding and showing the window again does not
    // repeat it.
    if (!m_cargado) {
        m_cargado = true;
        app::AspectoFormulario(this);
    }
    QDialog::showEvent(e);
}

void frmDescAdicional::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The divisions drop the remainder: at a height of 289 the editor gets 289 - 66 + 20 = 243,
    // and the buttons start at 243 + 13 = 256, ending at 284, inside the window.
    txtAdic->setGeometry(0, 0, width() - 100 / kTwip, height() - 1000 / kTwip + 20);
    for (QPushButton* b : {cmdAceptar, cmdCancelar, CmdImprimir}) b->move(b->x(), txtAdic->height() + 200 / kTwip);
}

void frmDescAdicional::cmdAceptar_Click() {
    ui::AccionVentana accion(this);
    if (!accion) return;
    if (!nombreValido(Tabla)) {
        base::MsgBox(QStringLiteral("La tabla informada no es válida: ") + Tabla);
        return;
    }
    // The text is stored exactly as typed: it travels as a value, so apostrophes and line breaks
    // are kept.
    const QString columna = esDiarios(Tabla) ? QStringLiteral("observaciones") : QStringLiteral("DESCRIPCIONADICIONAL");
    // An ID that is not a number is bound as NULL, which equals no row, so the update touches
    // nothing and the operator gets the message for a task that no longer exists.
    bool okId = false;
    const qint64 id = ID.trimmed().toLongLong(&okId);
    try {
        const long n = ordenes::Ejecuta(QStringLiteral("UPDATE ") + Tabla.trimmed() + QStringLiteral(" SET ") + columna +
                                            QStringLiteral(" = ? WHERE ID = ?"),
                                        {txtAdic->toPlainText(), okId ? QVariant(id) : QVariant()});
        if (n == 0) {
            // Deleted elsewhere since it was opened: the text stays in the window, where the
            // operator can still copy it.
            base::MsgBox(QStringLiteral("La tarea ya no existe (fue eliminada desde otro puesto): la descripción no se "
                                        "guardó."),
                         base::vb::Exclamation, QStringLiteral("Aviso al Usuario"));
            return;
        }
    } catch (const ordenes::FalloSql& e) {
        // Not stored: the window stays open with the text, and nobody is told of a change.
        base::MsgBox(e.descripcion);
        return;
    }
    // The panel holding the line and the lists that show it read it again.
    base::Avisos::Publica(esDiarios(Tabla) ? data::cambio::Diario : data::cambio::Tarea, ID.trimmed());
    hide();
    // A modal window also needs the result that exec answers. One that is not modal is only
    // hidden, so its opener can still read its fields.
    if (isModal()) done(QDialog::Accepted);
}

void frmDescAdicional::cmdCancelar_Click() {
    Cancelado = true;
    hide();
    if (isModal()) done(QDialog::Rejected);
}

// Cuts the text into printable lines. While more than 120 characters remain, it cuts at the first
// CR among the next 120, or at 120 when there is none: 250 characters without breaks give 120, 120
// and 10.
QStringList frmDescAdicional::PartesImpresion(const QString& textoDado) {
    const QChar CR(QLatin1Char('\r')), LF(QLatin1Char('\n'));
    QStringList partes;
    QString t = textoDado;
    auto sin = [](QString s, QChar a, QChar b = QChar()) {
        s.remove(a);
        if (!b.isNull()) s.remove(b);
        return s;
    };
    while (t.size() > 120) {
        const qsizetype cr = t.left(120).indexOf(CR);
        if (cr < 0) {
            partes << sin(t.left(120), CR, LF);
            t = t.mid(120);
        } else {
            // Cutting at the CR leaves its LF at the start of what remains, so it is removed here
            // from the next piece. Skipping past the CR also keeps the loop moving when the piece
            // is empty.
            partes << sin(t.left(cr), LF);
            t = t.mid(cr + 1);
        }
    }
    // The rest keeps its line feeds, which break the line as the user typed it.
    const QStringList resto = sin(t, CR).split(LF);
    partes << resto;
    return partes;
}

bool frmDescAdicional::Imprimir(QPrinter* dada) {
    auto& db = data::gBaseDatos();
    bool okId = false;
    const qint64 id = ID.trimmed().toLongLong(&okId);
    std::shared_ptr<ado::Recordset> fila;
    try {
        // An unusable table name or ID leaves fila null, and so does a failed read, so all of them
        // end in the same message as a missing row.
        if (nombreValido(Tabla) && okId)
            fila = ordenes::Lee(QStringLiteral("SELECT * FROM ") + Tabla.trimmed() + QStringLiteral(" WHERE ID = ?"), {id});
    } catch (const ordenes::FalloSql& e) {
        qCWarning(lcOrdenes) << "fila no leída para imprimir:" << e.descripcion;
    }
    if (!fila || fila->Eof()) {
        base::MsgBox(QStringLiteral("No se encontró la tarea para imprimir."), base::vb::Information,
                     QStringLiteral("Aviso al Usuario"));
        return false;
    }
    auto campo = [&](const char* n) { return u().ValorCampo(fila->Fields().Item(QString::fromLatin1(n)).Value()); };
    const QString tecnico = campo("IdTecnico"), idTarea = campo("IDTAREA");
    const QString nombre = u().ValorCampo(db.DatosTabla(QStringLiteral("v_ta_tecnicos"), tecnico, QStringLiteral("Nombre"),
                                                        QStringLiteral("idtecnico"), 8, QString(), true, false));
    const QString tarea = u().ValorCampo(db.DatosTabla(Tabla.trimmed(), idTarea, QStringLiteral("descripcion"),
                                                       QStringLiteral("idtarea"), 8, QString(), true, false));

    // Owns the default printer when none is given; a printer received stays the caller's. Declared
    // before the painter, it is destroyed after it.
    std::unique_ptr<QPrinter> propia;
    QPrinter* impresora = dada;
    if (!impresora) {
        if (QPrinterInfo::defaultPrinter().isNull()) {
            base::MsgBox(QStringLiteral("No hay una impresora predeterminada disponible."), base::vb::Information,
                         QStringLiteral("Aviso al Usuario"));
            return false;
        }
        propia = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter());
        impresora = propia.get();
    }
    // Both ways out below set the pointer back to 0; a new return between them has to do the same.
    u().PunteroMouse(11);
    QPainter p;
    if (!p.begin(impresora)) {
        u().PunteroMouse(0);
        base::MsgBox(QStringLiteral("No se pudo imprimir en la impresora."), base::vb::Information,
                     QStringLiteral("Aviso al Usuario"));
        return false;
    }
    // Positions in twips of the printable area.
    const double escala = impresora->resolution() / 1440.0;
    const double limite = impresora->pageLayout().paintRectPixels(impresora->resolution()).height() / escala - 1440;
    double y = 1000;
    auto linea = [&](const QString& texto, const char* fuente, int puntos) {
        QFont f(QString::fromLatin1(fuente), puntos);
        p.setFont(f);
        // Measured for the printer, not the screen, so the line height fits its resolution.
        // drawText places the baseline, hence the ascent added to make y the top of the line.
        const QFontMetricsF m(f, impresora);
        p.drawText(QPointF(100 * escala, y * escala + m.ascent()), texto);
        y += m.height() / escala;
    };
    const QString regla(108, QLatin1Char('_'));
    linea(QStringLiteral("Orden de Trabajo Nro. ") + campo("IdComprobante"), "Arial", 12);
    linea(QStringLiteral("Responsable.. ") + tecnico + QStringLiteral(" - ") + nombre, "Arial", 10);
    linea(QStringLiteral("Tarea........ ") + idTarea + QStringLiteral(" - ") + tarea, "Arial", 10);
    linea(regla, "Arial", 9);
    linea(QString(), "Arial", 9);
    QString texto = txtAdic->toPlainText();
    // The editor separates lines with LF alone, while PartesImpresion looks for CR: without this,
    // a text over 120 characters would be cut by length and its line breaks ignored.
    texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    for (const QString& parte : PartesImpresion(texto)) {
        linea(parte, "Arial", 9);
        // Checked after drawing: limite lies 1440 twips, one inch, above the end of the printable
        // area, which leaves room for a line that starts just before it.
        if (y >= limite) {
            impresora->newPage();
            y = 1000;
        }
    }
    linea(regla, "Arial", 9);
    p.end();
    u().PunteroMouse(0);
    return true;
}

void frmDescAdicional::CmdImprimir_Click() { Imprimir(); }
