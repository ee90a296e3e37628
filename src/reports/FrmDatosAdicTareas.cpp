/*
 * A dialog that edits a task's rich-text notes, two estimated dates and the technician in charge,
 * plus a spelling loop that can run on any text document. The caller fills the dialog's public
 * members, and the first show copies them into the widgets. Accepting checks the fields and copies
 * them back to the same members for the caller to read. Toolbar clicks reach one handler that
 * picks the action by key. The line edits share an event filter that remembers the last one used,
 * which the lookup then fills. CampoValida reports through lHayError, so callers must read that
 * flag straight after the call.
 */
#include "reports/FrmDatosAdicTareas.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/office/Rtf.h"
#include "platform/office/SpellCheck.h"
#include "ui/ConsultarTabla.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace reports {

namespace {
const QString kTitulo = QStringLiteral("Aviso al operador...");

// Gives the day only, dropping any time, so that comparisons between fields go by whole days. Text
// that fails IsDate and text that makes CDate throw both come back as nullopt, so callers have a
// single failure to test.
std::optional<QDate> fecha(const QString& t) {
    if (!base::IsDate(t.trimmed())) return std::nullopt;
    try {
        return base::CDate(t.trimmed()).date();
    } catch (const base::VbError&) {
        return std::nullopt;
    }
}
} // namespace

// Walks the document from start to end, asking about one misspelled word at a time, and returns
// how many were replaced. An answer of nullopt stops the walk; replacements already made stay in
// the document and in the count.
int CorrigeOrtografia(QTextDocument* doc, office::SpellChecker& corrector, const PreguntaOrtografia& pregunta) {
    int cambios = 0;
    int desde = 0;
    for (;;) {
        // The text is read and checked again on every pass, because a replacement shifts the
        // positions of all the words after it and an ignored word may no longer be reported.
        const QString texto = doc->toPlainText();
        const QVector<office::WordRange> malas = corrector.misspelled(texto);
        const office::WordRange* siguiente = nullptr;
        // Takes the first range that starts at or after desde, which is the next word only if the
        // checker lists its ranges in text order. The pointer refers into malas, so it must not
        // outlive this pass.
        for (const office::WordRange& w : malas)
            if (w.start >= desde) {
                siguiente = &w;
                break;
            }
        if (!siguiente) return cambios;
        const std::optional<QString> r = pregunta(siguiente->word, corrector.suggest(siguiente->word));
        if (!r) return cambios;
        // The same word or an empty answer means "leave it": the document is untouched, the
        // checker is told to ignore the word and the walk goes on after it.
        if (*r == siguiente->word || r->isEmpty()) {
            corrector.ignore(siguiente->word);
            desde = siguiente->start + siguiente->length;
            continue;
        }
        office::ReplaceWord(doc, siguiente->start, siguiente->length, *r);
        // Continues after the new text, not the old. A 4-letter word at 10 replaced by one of 6
        // letters gives 16. The replacement is therefore not asked about again, even if the
        // checker does not know it, and the loop always moves forward.
        desde = siguiente->start + int(r->size());
        ++cambios;
    }
}

// Builds the widgets and connections only. The task's data are not read here, since the caller
// sets the members after construction; Form_Load copies them in on the first show.
FrmDatosAdicTareas::FrmDatosAdicTareas(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmDatosAdicTareas"));
    setWindowTitle(QStringLiteral("Datos Adicionales de Tareas"));
    resize(780, 460);
    auto* v = new QVBoxLayout(this);
    lblTarea = new QLabel(this);
    QFont negrita = lblTarea->font();
    negrita.setBold(true);
    lblTarea->setFont(negrita);
    v->addWidget(lblTarea);

    tbToolBar = new QToolBar(this);
    struct Boton {
        const char* clave;
        const char* texto;
        const char* tip;
    };
    // The first text of each entry is the key that tbToolBar_ButtonClick compares, ignoring case.
    // A key changed here must change there too, because a key without a branch of its own opens
    // the font dialog, as "Font" does.
    static const Boton botones[] = {
        {"Cut", "Cortar", "Cortar"},
        {"Copy", "Copiar", "Copiar"},
        {"Paste", "Pegar", "Pegar"},
        {"Bold", "N", ""},
        {"Italic", "K", ""},
        {"Underline", "S", ""},
        {"Align Left", "Izq.", "Alinear Izquierda"},
        {"Center", "Centro", "Centrar"},
        {"Align Right", "Der.", "Alinear Derecha"},
        {"Bullets", "Viñetas", "Insertar Viñetas"},
        {"Font Color", "Color", "Color"},
        {"Font", "Fuente", "Fuente"},
        {"Spell Check", "Ortografía", "Corrector ortografico"},
    };
    for (const Boton& b : botones) {
        QAction* a = tbToolBar->addAction(QString::fromUtf8(b.texto));
        a->setObjectName(QString::fromLatin1(b.clave));
        a->setToolTip(QString::fromUtf8(b.tip));
        // The lambda keeps its own copy of the key, as b is gone once the loop ends.
        const QString clave = QString::fromLatin1(b.clave);
        connect(a, &QAction::triggered, this, [this, clave] { tbToolBar_ButtonClick(clave); });
    }
    v->addWidget(tbToolBar);
    txtRtf = new QTextEdit(this);
    txtRtf->setObjectName(QStringLiteral("txtRtf"));
    txtRtf->setAcceptRichText(true);
    v->addWidget(txtRtf, 1);

    auto* g = new QGridLayout();
    // The position in these arrays is the field's index throughout the class: 0 is the end date, 1
    // the start date and 2 the technician, so the end comes before the start. The last two have no
    // name or tag and stay hidden.
    static const char* const campos[] = {"FechaEstFin", "FechaEstInicio", "IdTecnico", "", ""};
    static const char* const tags[] = {"FECHA", "FECHA", "v_ta_tecnicos", "", ""};
    for (int i = 0; i < 5; ++i) {
        txtFields[size_t(i)] = new QLineEdit(this);
        QLineEdit* c = txtFields[size_t(i)];
        c->setObjectName(QStringLiteral("txtFields"));
        c->setProperty("index", i);
        // DataField selects the check in CampoValida; tag selects the lookup in
        // CmdConsultar_Click, either the date picker or the name of a table.
        c->setProperty("DataField", QString::fromLatin1(campos[i]));
        c->setProperty("tag", QString::fromLatin1(tags[i]));
        // Ten characters hold a full date such as 31/12/2024.
        if (i < 3) c->setMaxLength(10);
        c->installEventFilter(this);
        if (i >= 3) c->setVisible(false);
    }
    g->addWidget(new QLabel(QStringLiteral("Fecha Est. Inicio"), this), 0, 0);
    g->addWidget(txtFields[1], 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha Est. Fin"), this), 0, 2);
    g->addWidget(txtFields[0], 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Responsable"), this), 1, 0);
    g->addWidget(txtFields[2], 1, 1);
    LblResponsable = new QLabel(QStringLiteral("..."), this);
    g->addWidget(LblResponsable, 1, 2, 1, 2);
    static const char* const prioridades[] = {"Alta", "Intermedia", "Baja", "En Curso"};
    auto* prio = new QHBoxLayout();
    for (int i = 0; i < 4; ++i) {
        ChkPrioridad[size_t(i)] = new QCheckBox(QString::fromLatin1(prioridades[i]), this);
        prio->addWidget(ChkPrioridad[size_t(i)]);
    }
    g->addLayout(prio, 2, 0, 1, 4);
    v->addLayout(g);
    auto* botonesLayout = new QHBoxLayout();
    botonesLayout->addStretch(1);
    CmdConsultar = new QPushButton(QStringLiteral("&Consultar"), this);
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter could then press
    // it. Here Enter in a field is meant to check it and move on.
    CmdAceptar->setAutoDefault(false);
    CmdConsultar->setAutoDefault(false);
    botonesLayout->addWidget(CmdConsultar);
    botonesLayout->addWidget(CmdAceptar);
    v->addLayout(botonesLayout);
    connect(CmdAceptar, &QPushButton::clicked, this, &FrmDatosAdicTareas::CmdAceptar_Click);
    connect(CmdConsultar, &QPushButton::clicked, this, &FrmDatosAdicTareas::CmdConsultar_Click);
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, &FrmDatosAdicTareas::CmdAceptar_Click);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &FrmDatosAdicTareas::CmdConsultar_Click);

    // The question is a replaceable member, so the spelling loop itself needs no window. The box
    // opens with the first suggestion, and confirming it unchanged replaces the word. Without
    // suggestions it opens with the word itself, and confirming that skips it. At most six
    // suggestions are listed.
    preguntaOrtografia = [](const QString& palabra, const QStringList& sugerencias) -> std::optional<QString> {
        QString prompt = QStringLiteral("La palabra \"%1\" no figura en el diccionario.").arg(palabra);
        if (!sugerencias.isEmpty())
            prompt += QStringLiteral("\nSugerencias: ") + sugerencias.mid(0, 6).join(QStringLiteral(", "));
        prompt += QStringLiteral("\nEscriba la corrección (o deje la palabra para omitirla):");
        return base::InputBox(prompt, QStringLiteral("Corrector ortografico"),
                              sugerencias.isEmpty() ? palabra : sugerencias.first());
    };
}

// Loads on the first show only, so hiding and showing the window again keeps what the operator
// typed. Members set after that first show do not reach the widgets.
void FrmDatosAdicTareas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_cargado) Form_Load();
}

void FrmDatosAdicTareas::Form_Load() {
    m_cargado = true;
    inhouse::gUtil().ConfiguraFormulario(this, false);
    lblTarea->setText(CodigoTarea + QStringLiteral(" - ") + Descripcion);
    // The stored text loads whole: its apostrophes are part of the rich text's own escapes
    // ("\\'f3" is "ó"), and the save binds its value, so nothing needs removing.
    const QString& rtf = DatosAdicionales;
    // Text that is not RTF goes in as plain characters, so nothing in it is taken for markup.
    if (office::IsRtf(rtf)) office::RtfToDocument(rtf, txtRtf->document());
    else txtRtf->setPlainText(rtf);
    // Loading must not count as an edit: CmdAceptar_Click converts the document back to RTF only
    // when this flag is set, and otherwise leaves the stored text alone.
    txtRtf->document()->setModified(false);
    txtRtf->moveCursor(QTextCursor::End);
    txtFields[1]->setText(FechaEstInicio);
    txtFields[0]->setText(FechaEstFin);
    txtFields[2]->setText(IdTecnico);
}

// Looks up a technician's name by code. The column is left-trimmed and the parameter trimmed, so a
// code stored as "   12" is found by "12". A failed query and a code with no row both give
// nullopt.
std::optional<QString> FrmDatosAdicTareas::nombreTecnico(const QString& codigo) {
    std::shared_ptr<ado::Recordset> rs;
    data::DB_Dll& b = data::gBaseDatos();
    // Eof is read only if the opening succeeded. After a failed opening rs may still be null,
    // hence the test before closing it.
    if (!b.AbrirRecordset(QStringLiteral("SELECT NOMBRE FROM V_TA_TECNICOS WHERE LTRIM(IDTECNICO) = ?"), {codigo.trimmed()},
                          rs) ||
        rs->Eof()) {
        if (rs) b.CierraRecordset(rs);
        return std::nullopt;
    }
    // The name is copied out before the recordset is closed.
    const QString nombre = base::ToText(rs->Fields().Item(0).Value()).trimmed();
    b.CierraRecordset(rs);
    return nombre;
}

// Checks one field, chosen by its DataField, and leaves the outcome in lHayError, which is reset
// on entry. Empty fields pass, and so do fields with no DataField. For the technician it also
// updates the name label.
void FrmDatosAdicTareas::CampoValida(QLineEdit* campo) {
    lHayError = false;
    const QString dato = campo->property("DataField").toString().toUpper();
    const QString t = campo->text().trimmed();
    // Raises the flag, shows the message and returns the focus to the wrong field. It returns
    // nothing, so "return error(...)" reports and leaves in one step.
    auto error = [&](const QString& mensaje) {
        lHayError = true;
        base::MsgBox(mensaje, base::vb::Critical, kTitulo);
        campo->setFocus();
    };
    if (dato == QLatin1String("IDTECNICO")) {
        if (t.isEmpty()) {
            LblResponsable->setText(QStringLiteral("..."));
            return;
        }
        const std::optional<QString> nombre = nombreTecnico(t);
        if (!nombre) return error(QStringLiteral("El Técnico informado no Existe!!!"));
        LblResponsable->setText(*nombre);
    } else if (dato == QLatin1String("FECHAESTINICIO")) {
        if (t.isEmpty()) return;
        const auto f = fecha(t);
        if (!f) return error(QStringLiteral("La Fecha Ingresada no es válida!!!"));
        // The limit applies only when the movement's date can be read. The same day passes: with a
        // movement of 10/03/2024, a start on 10/03/2024 is accepted and one on 09/03/2024 refused.
        const auto mov = fecha(FechaInicioComprobante);
        if (mov && *f < *mov) error(QStringLiteral("La fecha estimada de Inicio no puede ser menor a la del movimiento"));
    } else if (dato == QLatin1String("FECHAESTFIN")) {
        if (t.isEmpty()) return;
        const auto f = fecha(t);
        if (!f) return error(QStringLiteral("La Fecha Ingresada no es válida!!!"));
        // Compares with what the start box holds now, not with the FechaEstInicio member, which
        // changes only on accepting. An empty or unreadable start leaves the end date without a
        // lower limit.
        const auto inicio = fecha(txtFields[1]->text());
        if (inicio && *f < *inicio) error(QStringLiteral("La fecha estimada de fin no puede ser menor a la del inicio"));
    }
}

void FrmDatosAdicTareas::CmdAceptar_Click() {
    // Every field is checked before anything is handed back; the first wrong one keeps the window.
    for (int i : {1, 0, 2}) {
        // The start date (1) goes before the end date (0), because the end is measured against the
        // start box.
        CampoValida(txtFields[size_t(i)]);
        if (lHayError) return;
    }
    // An empty date box leaves its member with the value it came in with, while the technician's
    // code is copied even when empty.
    if (!txtFields[1]->text().trimmed().isEmpty()) FechaEstInicio = txtFields[1]->text();
    if (!txtFields[0]->text().isEmpty()) FechaEstFin = txtFields[0]->text();
    IdTecnico = txtFields[2]->text();
    // An unedited text goes back exactly as it was stored.
    if (txtRtf->document()->isModified()) DatosAdicionales = office::DocumentToRtf(txtRtf->document());
    accept(); // hides the window; the caller reads the members
}

// Works on the last field used, not the focused one, since clicking the button can take the focus
// away. Fields with a blank tag have no lookup.
void FrmDatosAdicTareas::CmdConsultar_Click() {
    QLineEdit* campo = m_campoActivo;
    if (!campo) return;
    const QString tag = campo->property("tag").toString();
    if (tag.trimmed().isEmpty()) return;
    QString resultado;
    if (tag.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0) {
        if (!inhouse::gUtil().PideFecha(resultado)) return;
    } else {
        // The tag is the table to browse, and the chosen row's key comes back in clave.
        QString tabla = tag, desc, clave, extra;
        ui::ConsultarTabla(tabla, desc, clave, extra, true, QString());
        resultado = clave;
    }
    // A lookup that brings nothing back leaves the field as it was.
    if (resultado.trimmed().isEmpty()) return;
    if (tag.compare(QLatin1String("COMPROBANTES"), Qt::CaseInsensitive) == 0) return;
    campo->setText(tag.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0 ? resultado : resultado.trimmed());
    // A looked-up value passes the same check as a typed one, and the focus moves on only if it is
    // accepted.
    CampoValida(campo);
    if (!lHayError) focusNextChild();
}

// Watches the line edits to remember the active one, refresh the technician's name and handle
// Enter. Events of other objects go straight to the base class.
bool FrmDatosAdicTareas::eventFilter(QObject* o, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(o);
    if (!campo) return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::FocusIn) {
        m_campoActivo = campo;
    } else if (e->type() == QEvent::FocusOut) {
        campo->setStyleSheet(QStringLiteral("background: white; color: black;"));
        // The responsible's name follows the code in its box however it is left; leaving checks
        // nothing and says nothing.
        if (campo->property("DataField").toString().compare(QLatin1String("IdTecnico"), Qt::CaseInsensitive) == 0) {
            const QString codigo = campo->text().trimmed();
            // An empty code skips the query; an empty or unknown one shows "...".
            LblResponsable->setText(
                (codigo.isEmpty() ? std::nullopt : nombreTecnico(codigo)).value_or(QStringLiteral("...")));
        }
    } else if (e->type() == QEvent::KeyPress) {
        m_campoActivo = campo;
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            CampoValida(campo);
            if (!lHayError) focusNextChild();
            // The key press is consumed, so Enter does not travel on to the dialog and press a
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Runs one toolbar action on a copy of the editor's cursor. For character styles, f carries just
// the property being changed, and merging it leaves the rest of the selection's formatting alone.
void FrmDatosAdicTareas::tbToolBar_ButtonClick(const QString& clave) {
    QTextCursor c = txtRtf->textCursor();
    const QString k = clave.toLower();
    QTextCharFormat f;
    if (k == QLatin1String("cut") || k == QLatin1String("copy")) {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setMimeData(office::SelectionToMimeData(c));
        // Cut differs from copy only here, and the text is removed after its copy is on the
        // clipboard.
        if (k == QLatin1String("cut")) c.removeSelectedText();
    } else if (k == QLatin1String("paste")) {
        txtRtf->paste();
    } else if (k == QLatin1String("bold")) {
        // Any weight above normal counts as bold, so a semi-bold text turns normal on the first
        // click.
        f.setFontWeight(c.charFormat().fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        c.mergeCharFormat(f);
    } else if (k == QLatin1String("italic")) {
        f.setFontItalic(!c.charFormat().fontItalic());
        c.mergeCharFormat(f);
    } else if (k == QLatin1String("underline")) {
        f.setFontUnderline(!c.charFormat().fontUnderline());
        c.mergeCharFormat(f);
    } else if (k == QLatin1String("align left")) {
        txtRtf->setAlignment(Qt::AlignLeft);
    } else if (k == QLatin1String("center")) {
        txtRtf->setAlignment(Qt::AlignHCenter);
    } else if (k == QLatin1String("align right")) {
        txtRtf->setAlignment(Qt::AlignRight);
    } else if (k == QLatin1String("spell check")) {
        office::SpellChecker& corrector = office::SpellChecker::shared();
        CorrigeOrtografia(txtRtf->document(), corrector, preguntaOrtografia);
    } else if (k == QLatin1String("font color")) {
        const QColor color = QColorDialog::getColor(c.charFormat().foreground().color(), this);
        // An invalid colour means the dialog was cancelled, so the text keeps its own.
        if (!color.isValid()) return;
        f.setForeground(color);
        c.mergeCharFormat(f);
    } else if (k == QLatin1String("bullets")) {
        if (QTextList* lista = c.currentList()) {
            QTextBlockFormat b = c.blockFormat();
            b.setIndent(0);
            lista->remove(c.block());
            c.setBlockFormat(b);
        } else {
            c.createList(QTextListFormat::ListDisc);
        }
    } else {
        bool ok = false;
        // Reached by every key not handled above. The chosen font is set whole, so the merge
        // applies its family, size and style together.
        const QFont fuente = QFontDialog::getFont(&ok, c.charFormat().font(), this);
        if (!ok) return;
        f.setFont(fuente);
        c.mergeCharFormat(f);
    }
    // The cursor above is a copy: edits reach the document at once, but its position and current
    // format reach the editor only when it is set back.
    txtRtf->setTextCursor(c);
}

} // namespace reports
