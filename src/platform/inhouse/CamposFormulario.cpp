/*
 * Handles form fields through the dynamic properties set on their widgets ("DataField", "index",
 * "Tag"), so one set of methods serves different windows. Key handling rewrites or cancels typed
 * characters and moves the focus; the other methods match a control to its column, clear indexed
 * controls and take text limits from the database's column schema.
 */
#include "platform/inhouse/CamposFormulario.h"
#include "base/Unica.h"

#include "platform/ado/Ado.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace inhouse {

CamposFormulario& gCampos() { return base::Unica<CamposFormulario>::Obtener(); }

bool CamposFormulario::Vinculado(const QWidget* control, const QString& dataField) {
    // A control without the property is unbound, even when dataField is empty; comparing the text
    // alone would make those two match.
    const QVariant bound = control->property("DataField");
    return bound.isValid() && bound.toString().trimmed().compare(dataField.trimmed(), Qt::CaseInsensitive) == 0;
}

int CamposFormulario::IndiceDe(const QWidget* control, int position) {
    bool ok = false;
    // A missing or non-numeric property leaves ok false, and the caller's position is used
    // instead.
    const int index = control->property("index").toInt(&ok);
    return ok ? index : position;
}

bool CamposFormulario::EsTeclaConfirma(int codigoTecla) const {
    // Qt's key codes differ from the character code 13, so either kind may be passed.
    return codigoTecla == 13 || codigoTecla == Qt::Key_Return || codigoTecla == Qt::Key_Enter;
}

void CamposFormulario::SiguienteCampo(int) const {
    QWidget* current = QApplication::focusWidget();
    if (!current) return;
    QWidget* w = current->nextInFocusChain();
    // The focus chain is a ring: coming back to the start means no other widget qualifies, and the
    // focus stays where it is.
    while (w && w != current) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w->window() == current->window()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

void CamposFormulario::FiltraTecla(const QWidget* control, int& codigoTecla) const {
    // Codes below 32 are control characters such as Backspace (8) and pass unchanged. Further
    // down, a code set to 0 marks a refused key.
    if (!control || codigoTecla < 32) return;
    const QString tag = control->property("Tag").toString().trimmed();
    const bool digit = codigoTecla >= '0' && codigoTecla <= '9';
    if (tag.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0) {
        if (codigoTecla == '-' || codigoTecla == '.') codigoTecla = '/';
        else if (!digit && codigoTecla != '/') codigoTecla = 0;
    } else if (tag.compare(QLatin1String("FMTHORA"), Qt::CaseInsensitive) == 0) {
        if (codigoTecla == '.') codigoTecla = ':';
        else if (!digit && codigoTecla != ':') codigoTecla = 0;
        // Tested after "." has become ":", so a second separator is refused whichever of the two
        // was typed.
        if (codigoTecla == ':' && SobraSeparadorHora(control)) codigoTecla = 0;
    }
}

bool CamposFormulario::SobraSeparadorHora(const QWidget* control) {
    const auto* e = qobject_cast<const QLineEdit*>(control);
    if (!e) return false;
    QString resto = e->text();
    // The key will replace the selection, so a colon inside it does not count: with "12:30" fully
    // selected, ":" is accepted.
    if (e->hasSelectedText()) resto.remove(e->selectionStart(), e->selectedText().size());
    return resto.contains(QLatin1Char(':'));
}

void CamposFormulario::LimpiaCampos(QWidget* ventana, const QString& nombreMatriz) const {
    if (!ventana) return;
    const auto children = ventana->findChildren<QWidget*>();
    for (QWidget* w : children) {
        // Only controls carrying an index are cleared; an empty nombreMatriz takes them all,
        // whatever their name.
        if (!w->property("index").isValid()) continue;
        if (!nombreMatriz.isEmpty() && w->objectName().compare(nombreMatriz, Qt::CaseInsensitive) != 0) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->clear();
        else if (auto* t = qobject_cast<QTextEdit*>(w)) t->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->isEditable()) c->clearEditText();
            else c->setCurrentIndex(-1);
        }
    }
}

void CamposFormulario::PreparaCamposDe(const QList<QWidget*>& controles, const QString& tabla,
                                       std::shared_ptr<ado::Connection> conexion, const QString& cadenaConexion) const {
    if (controles.isEmpty() || tabla.trimmed().isEmpty()) return;
    if (!conexion) {
        conexion = std::make_shared<ado::Connection>();
        conexion->setCursorLocation(ado::adUseClient);
        conexion->Open(cadenaConexion);
    }
    // The two empty restrictions leave catalog and schema open; only the table name filters.
    auto rs = conexion->OpenSchema(ado::adSchemaColumns, {QVariant(), QVariant(), tabla.trimmed()});
    QHash<QString, int> lengths;
    while (!rs->Eof()) {
        const QVariant len = rs->Fields().Item(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")).Value();
        bool ok = false;
        const int n = len.toInt(&ok);
        // Columns with no positive length are left out, so their fields keep the limit they had.
        if (ok && n > 0) lengths.insert(rs->Fields().Item(QStringLiteral("COLUMN_NAME")).Value().toString().toUpper(), n);
        rs->MoveNext();
    }
    for (QWidget* w : controles) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit) continue;
        const QString field = w->property("DataField").toString().trimmed().toUpper();
        // Qt cuts text already in the field down to the new limit.
        if (const auto it = lengths.constFind(field); it != lengths.constEnd()) edit->setMaxLength(*it);
    }
}

} // namespace inhouse
