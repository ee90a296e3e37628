#pragma once
// Dialogs that answer from a script and record every question: used by tests and by code that
// runs without a window.
#include "base/Dialogs.h"
#include <QList>
#include <deque>
#include <variant>

namespace base {

class ScriptedDialogs : public Dialogs {
public:
    struct Question {
        QString kind; // "MsgBox", "InputBox", "Open", "Save", "Folder"
        QString title;
        QString prompt;
        int flags = 0;
    };

    // Answers are taken in order; when none is queued, a message box answers its default button
    // (OK for OKOnly/OKCancel, Abort for AbortRetryIgnore, Yes for YesNo/YesNoCancel, Retry for
    // RetryCancel, honouring DefaultButton2/3) and the other dialogs answer "cancelled".
    void queueAnswer(int msgBoxAnswer) { m_answers.push_back(msgBoxAnswer); }
    void queueText(const std::optional<QString>& text) { m_answers.push_back(text); }
    void queuePath(const QString& path) { m_answers.push_back(path); }

    const QList<Question>& questions() const { return m_questions; }
    void clear() {
        m_questions.clear();
        m_answers.clear();
    }

    int MsgBox(const QString& prompt, int flags, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& def) override;
    QString GetOpenFileName(const QString& title, const QString& filter, const QString& initialDir) override;
    QString GetSaveFileName(const QString& title, const QString& filter, const QString& initialDir,
                            const QString& suggestedName) override;
    QString BrowseForFolder(const QString& title, const QString& initialDir) override;

    static int defaultAnswer(int flags);

private:
    using Answer = std::variant<int, std::optional<QString>, QString>;
    std::deque<Answer> m_answers;
    QList<Question> m_questions;
    QString takePath();
};

} // namespace base
