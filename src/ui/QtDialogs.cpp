#include "ui/QtDialogs.h"
#include "base/Secretos.h"
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

using namespace base;

namespace {
QWidget* parentWindow() { return QApplication::activeWindow(); }
} // namespace

int QtDialogs::MsgBox(const QString& prompt, int flags, const QString& title) {
    QMessageBox box(parentWindow());
    // The last guard before a person sees it: no password of a statement or a connection string.
    box.setWindowTitle(title.isEmpty() ? appTitle() : OcultaClaves(title));
    QString text = OcultaClaves(prompt);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The text is shown as written: a value in it that looks like markup (a customer's name, a
    // server's message) is neither interpreted nor hidden.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (flags & 0x70) {
    case vb::Critical: box.setIcon(QMessageBox::Critical); break;
    case vb::Question: box.setIcon(QMessageBox::Question); break;
    case vb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case vb::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B {
        QString text;
        int answer;
        QMessageBox::ButtonRole role;
    };
    QList<B> buttons;
    switch (flags & 7) {
    case vb::OKCancel:
        buttons = {{"Aceptar", vb::OK, QMessageBox::AcceptRole}, {"Cancelar", vb::Cancel, QMessageBox::RejectRole}};
        break;
    case vb::AbortRetryIgnore:
        buttons = {{"Anular", vb::Abort, QMessageBox::RejectRole},
                   {"Reintentar", vb::Retry, QMessageBox::AcceptRole},
                   {"Omitir", vb::Ignore, QMessageBox::ActionRole}};
        break;
    case vb::YesNoCancel:
        buttons = {{"Sí", vb::Yes, QMessageBox::YesRole},
                   {"No", vb::No, QMessageBox::NoRole},
                   {"Cancelar", vb::Cancel, QMessageBox::RejectRole}};
        break;
    case vb::YesNo: buttons = {{"Sí", vb::Yes, QMessageBox::YesRole}, {"No", vb::No, QMessageBox::NoRole}}; break;
    case vb::RetryCancel:
        buttons = {{"Reintentar", vb::Retry, QMessageBox::AcceptRole}, {"Cancelar", vb::Cancel, QMessageBox::RejectRole}};
        break;
    default: buttons = {{"Aceptar", vb::OK, QMessageBox::AcceptRole}}; break;
    }
    QList<QPushButton*> made;
    for (const B& b : buttons) made << box.addButton(b.text, b.role);
    const int def = (flags & 768) >> 8;
    if (def < made.size()) box.setDefaultButton(made[def]);
    box.exec();
    for (int i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return buttons[i].answer;
    // Closed with Esc or the window button: the cancelling answer.
    for (const B& b : buttons)
        if (b.answer == vb::Cancel || b.answer == vb::No || b.answer == vb::Abort) return b.answer;
    return buttons.first().answer;
}

std::optional<QString> QtDialogs::InputBox(const QString& prompt, const QString& title, const QString& def) {
    bool ok = false;
    QString text =
        QInputDialog::getText(parentWindow(), title.isEmpty() ? appTitle() : title, prompt, QLineEdit::Normal, def, &ok);
    if (!ok) return std::nullopt;
    return text;
}

QString QtDialogs::GetOpenFileName(const QString& title, const QString& filter, const QString& initialDir) {
    return QFileDialog::getOpenFileName(parentWindow(), title, initialDir, QtFilterFromClassic(filter));
}

QString QtDialogs::GetSaveFileName(const QString& title, const QString& filter, const QString& initialDir,
                                   const QString& suggestedName) {
    QString start = initialDir;
    if (!suggestedName.isEmpty()) start = initialDir.isEmpty() ? suggestedName : initialDir + "/" + suggestedName;
    return QFileDialog::getSaveFileName(parentWindow(), title, start, QtFilterFromClassic(filter));
}

QString QtDialogs::BrowseForFolder(const QString& title, const QString& initialDir) {
    return QFileDialog::getExistingDirectory(parentWindow(), title, initialDir);
}

} // namespace ui
