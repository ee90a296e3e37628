/*
 * Runs the formatting toolbar of a rich-text box, the spell check of its document and the typical
 * texts that can replace its content. tbToolBar_ButtonClick turns a key into one action on the
 * box's cursor, and the character formats pass through aplica. The colour dialog, the font dialog
 * and the corrector are held in function-level statics, which the set functions replace for the
 * whole program. The spell check does nothing from the toolbar until a corrector has been set.
 * Failures in toolbar commands and in the menu's loading are swallowed, while AplicaPlantilla lets
 * them reach its caller.
 */
#include "tasks/Observaciones.h"

#include "platform/office/Rtf.h"
#include "platform/office/SpellCheck.h"
#include "tasks/Comun.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDialog>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>

namespace tasks {

using namespace detalle;

namespace {

// Answers a reference to the one stored function, so setDialogosFormato can assign through it. The
// static starts with Qt's own dialog, and an invalid colour, which is what that dialog gives on
// cancel, becomes an empty optional.
PideColor& pideColor() {
    static PideColor f = [](const QColor& actual) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(actual, QApplication::activeWindow(), QStringLiteral("Color"));
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    return f;
}

// Qt's font dialog offers no colour, so the default passes back the one it received. A replacement
// may answer a different colour, and the toolbar applies whatever comes back.
PideFuente& pideFuente() {
    static PideFuente f = [](const QFont& actual, const QColor& color) -> std::optional<std::pair<QFont, QColor>> {
        bool ok = false;
        const QFont fuente = QFontDialog::getFont(&ok, actual, QApplication::activeWindow(), QStringLiteral("Fuente"));
        if (!ok) return std::nullopt;
        return std::make_pair(fuente, color);
    };
    return f;
}

Corrector& corrector() {
    static Corrector c;
    return c;
}

// True when every character of the selection has the attribute.
bool todaLaSeleccion(const QTextCursor& cur, const std::function<bool(const QTextCharFormat&)>& tiene) {
    // Without a selection there are no characters to walk through, so the format at the cursor
    // decides.
    if (!cur.hasSelection()) return tiene(cur.charFormat());
    QTextCursor c(cur.document());
    // For a selection from 3 to 6 the loop looks at positions 4, 5 and 6, which are characters 3,
    // 4 and 5. The first one without the attribute ends it.
    for (int pos = cur.selectionStart(); pos < cur.selectionEnd(); ++pos) {
        c.setPosition(pos + 1); // the format of the character before the position
        if (!tiene(c.charFormat())) return false;
    }
    return true;
}

// The format is merged, not set: only the properties f carries change, so making text bold keeps
// its font and colour. Without a selection it serves the text typed next.
void aplica(QTextEdit* box, const QTextCharFormat& f) {
    QTextCursor cur = box->textCursor();
    if (cur.hasSelection()) cur.mergeCharFormat(f);
    box->mergeCurrentCharFormat(f);
}

// A selection that has the attribute throughout loses it, and a mixed one gains it everywhere:
// with "ab" where only "a" is bold, the first click makes both bold and the second makes neither.
// k must come in capitals, and whatever isn't BOLD or ITALIC is taken as underline.
void alterna(QTextEdit* box, const QString& k) {
    const QTextCursor cur = box->textCursor();
    QTextCharFormat f;
    if (k == QLatin1String("BOLD")) {
        const bool todo = todaLaSeleccion(cur, [](const QTextCharFormat& c) { return c.fontWeight() >= QFont::Bold; });
        f.setFontWeight(todo ? QFont::Normal : QFont::Bold);
    } else if (k == QLatin1String("ITALIC")) {
        const bool todo = todaLaSeleccion(cur, [](const QTextCharFormat& c) { return c.fontItalic(); });
        f.setFontItalic(!todo);
    } else {
        const bool todo = todaLaSeleccion(cur, [](const QTextCharFormat& c) { return c.fontUnderline(); });
        f.setFontUnderline(!todo);
    }
    aplica(box, f);
}

// The list at the cursor decides the direction: inside a list the bullets go off, outside one they
// go on.
void vinetas(QTextEdit* box) {
    QTextCursor cur = box->textCursor();
    if (QTextList* lista = cur.currentList()) {
        // Bullets off: the paragraphs leave the list.
        const QTextBlock primero = box->document()->findBlock(cur.selectionStart());
        const QTextBlock ultimo = box->document()->findBlock(cur.selectionEnd());
        for (QTextBlock b = primero; b.isValid(); b = b.next()) {
            if (b.textList() == lista) lista->remove(b);
            QTextCursor bc(b);
            QTextBlockFormat bf = bc.blockFormat();
            // A paragraph taken out of a list keeps the list's indent as its own, so it is set
            // back to the margin.
            bf.setIndent(0);
            bc.setBlockFormat(bf);
            if (b == ultimo) break;
        }
        return;
    }
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    cur.createList(lf);
}

} // namespace

// An empty function leaves the present dialog in place, so one can be replaced without the other.
void setDialogosFormato(PideColor color, PideFuente fuente) {
    if (color) pideColor() = std::move(color);
    if (fuente) pideFuente() = std::move(fuente);
}

// Unlike the dialogs, an empty corrector is accepted, and it turns the toolbar's check off.
void setCorrector(Corrector c) { corrector() = std::move(c); }

void tbToolBar_ButtonClick(QTextEdit* box, const QString& key) {
    if (!box) return;
    // A key that matches none of the names below ends in the font dialog, the last branch.
    const QString k = key.trimmed().toUpper();
    try {
        QTextCursor cur = box->textCursor();
        QClipboard* cb = QApplication::clipboard();
        if (k == QLatin1String("CUT") || k == QLatin1String("COPY")) {
            // The clipboard gets the selection as plain text and as RTF, so word processors paste
            // it with its formatting and plain editors with its text.
            if (!cur.hasSelection()) {
                // CUT and COPY without a selection empty the clipboard, so a later PASTE doesn't
                // bring back older content.
                cb->clear();
                return;
            }
            cb->setMimeData(office::SelectionToMimeData(cur));
            if (k == QLatin1String("CUT")) cur.removeSelectedText();
        } else if (k == QLatin1String("PASTE")) {
            const QMimeData* md = cb->mimeData();
            if (!md) return;
            QString rtf;
            for (const char* tipo : {"text/rtf", "application/rtf"})
                if (md->hasFormat(QLatin1String(tipo))) {
                    rtf = office::RtfFromBytes(md->data(QLatin1String(tipo)));
                    break;
                }
            // RTF is preferred over plain text. If neither RTF type is offered, or its conversion
            // gives nothing, the plain text goes in.
            if (!rtf.isEmpty()) cur.insertFragment(office::RtfToFragment(rtf));
            else cur.insertText(md->text());
        } else if (k == QLatin1String("BOLD") || k == QLatin1String("ITALIC") || k == QLatin1String("UNDERLINE")) {
            alterna(box, k);
        } else if (k == QLatin1String("ALIGN LEFT")) {
            box->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        } else if (k == QLatin1String("CENTER")) {
            box->setAlignment(Qt::AlignHCenter);
        } else if (k == QLatin1String("ALIGN RIGHT")) {
            box->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        } else if (k == QLatin1String("SPELL CHECK")) {
            if (corrector()) RevisaOrtografia(box->document(), corrector());
        } else if (k == QLatin1String("FONT COLOR")) {
            if (auto c = pideColor()(box->textColor())) {
                QTextCharFormat f;
                f.setForeground(*c);
                aplica(box, f);
            }
        } else if (k == QLatin1String("BULLETS")) {
            vinetas(box);
        } else if (k == QLatin1String("PLANTILLA")) {
            // The drop-down menu does the work.
        } else if (auto r = pideFuente()(box->currentFont(), box->textColor())) {
            QTextCharFormat f;
            f.setForeground(r->second);
            f.setFontFamilies({r->first.family()});
            // A font sized in pixels answers -1 here; the text then keeps the size it had.
            if (r->first.pointSizeF() > 0) f.setFontPointSize(r->first.pointSizeF());
            aplica(box, f);
        }
    } catch (...) {
        // Toolbar commands pass over a failing step.
    }
}

// The text is read again after each answer because a replacement shifts what follows. A 4-letter
// word at 10 replaced by 6 letters makes the search go on at 16; left as it is, at 14. Since desde
// moves past the word in both cases, the loop gets to the end of the text.
int RevisaOrtografia(QTextDocument* doc, const Corrector& decide) {
    if (!doc || !decide) return 0;
    office::SpellChecker& sc = office::SpellChecker::shared();
    int cambios = 0;
    int desde = 0;
    for (;;) {
        const QString texto = doc->toPlainText();
        const auto errores = sc.misspelled(texto.mid(desde));
        if (errores.isEmpty()) break;
        const office::WordRange w = errores.first();
        const int pos = desde + w.start;
        PalabraErrada pe{w.word, sc.suggest(w.word), pos};
        const std::optional<QString> r = decide(pe);
        if (r && *r == QLatin1String("\x1b")) break;
        // An empty answer or the same word counts as leaving it, so it isn't added to the number
        // of changes.
        if (r && !r->isEmpty() && *r != w.word) {
            office::ReplaceWord(doc, pos, w.length, *r);
            ++cambios;
            desde = pos + int(r->size());
        } else {
            sc.ignore(w.word);
            desde = pos + w.length;
        }
    }
    return cambios;
}

// Codes 1, 2, 3 give three entries in that order. Codes 1, 3 give one, since 3 is beyond the next
// position, 2. A repeated code goes in at its position and pushes the earlier entry down. A read
// that fails answers the entries gathered until then.
QStringList CargaPlantillas() {
    QStringList menu;
    try {
        auto rs = lee(QStringLiteral("select * from ta_tipicos"));
        for (; HayFila(rs); rs->MoveNext()) {
            const int codigo = int(base::Val(texto(*rs, "CODIGO")));
            // An entry goes in at its code's position; a code beyond the next position ends the menu.
            if (codigo < 1 || codigo > menu.size() + 1) break;
            menu.insert(codigo - 1, texto(*rs, "DESCRIPCION").trimmed());
        }
    } catch (...) {
    }
    return menu;
}

// The position serves directly as CODIGO, which works because CargaPlantillas places entries by
// that code.
bool AplicaPlantilla(QTextDocument* doc, int posicion) {
    auto rs = lee(QStringLiteral("SELECT * FROM TA_TIPICOS WHERE CODIGO = ?"), {posicion});
    if (!HayFila(rs)) return false;
    office::RtfToDocument(texto(*rs, "Campo"), doc);
    return true;
}

} // namespace tasks
