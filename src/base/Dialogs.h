#pragma once
// The operator-dialogs interface. Every message box, input box, file or folder picker goes through
// it: the program installs the Qt implementation at start, tests install a scripted one.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace base {

// Message box flags (buttons, icon, default button) and answers, with their classic values.
namespace vb {
constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
constexpr int ApplicationModal = 0, SystemModal = 4096;
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
} // namespace vb

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Answers one of the vb:: answer constants. An empty title means the program's default title.
    virtual int MsgBox(const QString& prompt, int flags = vb::OKOnly, const QString& title = QString()) = 0;

    // Answers the typed text, or nullopt when the operator cancelled.
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                            const QString& defaultText = QString()) = 0;

    // filter in the classic "Description|*.ext|Other|*.a;*.b" form. Empty result: cancelled.
    virtual QString GetOpenFileName(const QString& title, const QString& filter, const QString& initialDir = QString()) = 0;
    virtual QString GetSaveFileName(const QString& title, const QString& filter, const QString& initialDir = QString(),
                                    const QString& suggestedName = QString()) = 0;
    virtual QString BrowseForFolder(const QString& title, const QString& initialDir = QString()) = 0;
};

// The installed implementation. Before any is installed, a scripted one that answers the default
// button is used, so code running without a window never blocks.
Dialogs& dialogs();
// Installs an implementation and answers the previous one.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> d);

// The program's default message box title.
QString appTitle();
void setAppTitle(const QString& title);

// Shorthands.
inline int MsgBox(const QString& prompt, int flags = vb::OKOnly, const QString& title = QString()) {
    return dialogs().MsgBox(prompt, flags, title);
}
inline std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                       const QString& defaultText = QString()) {
    return dialogs().InputBox(prompt, title, defaultText);
}

// Converts a classic filter ("Excel|*.xls;*.xlsx|Todos|*.*") to Qt's form ("Excel (*.xls *.xlsx);;Todos (*.*)").
QString QtFilterFromClassic(const QString& classic);

} // namespace base
