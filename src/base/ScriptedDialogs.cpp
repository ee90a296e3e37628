/*
 * Logs each dialog as a question, then answers it from a queue. All dialogs share that one queue:
 * a call takes the front answer only if its type fits, otherwise it leaves the queue untouched and
 * falls back to the default button or to cancelled. Answers must therefore be queued in the order
 * the dialogs open.
 */
#include "base/ScriptedDialogs.h"

namespace base {

// The low three bits pick the row, bits 8 and 9 the column: flags 260 gives row 4, column 1, so
// vb::No.
int ScriptedDialogs::defaultAnswer(int flags) {
    const int buttons = flags & 7;
    const int def = (flags & 768) >> 8; // 0 first, 1 second, 2 third
    static const int table[6][3] = {
        {vb::OK, vb::OK, vb::OK},      {vb::OK, vb::Cancel, vb::Cancel}, {vb::Abort, vb::Retry, vb::Ignore},
        {vb::Yes, vb::No, vb::Cancel}, {vb::Yes, vb::No, vb::No},        {vb::Retry, vb::Cancel, vb::Cancel},
    };
    // Button sets 6 and 7 have no row in the table.
    if (buttons > 5) return vb::OK;
    return table[buttons][def];
}

int ScriptedDialogs::MsgBox(const QString& prompt, int flags, const QString& title) {
    m_questions.append({QStringLiteral("MsgBox"), title.isEmpty() ? appTitle() : title, prompt, flags});
    if (!m_answers.empty() && std::holds_alternative<int>(m_answers.front())) {
        int a = std::get<int>(m_answers.front());
        m_answers.pop_front();
        return a;
    }
    return defaultAnswer(flags);
}

std::optional<QString> ScriptedDialogs::InputBox(const QString& prompt, const QString& title, const QString& def) {
    m_questions.append({QStringLiteral("InputBox"), title, prompt, 0});
    if (!m_answers.empty()) {
        // A queued nullopt matches too: it is a scripted cancel and is consumed like a text.
        if (auto* a = std::get_if<std::optional<QString>>(&m_answers.front())) {
            std::optional<QString> answer = *a;
            m_answers.pop_front();
            return answer;
        }
    }
    Q_UNUSED(def);
    return std::nullopt;
}

// An int or an InputBox text at the front stays queued, and the caller gets a null path.
QString ScriptedDialogs::takePath() {
    if (!m_answers.empty() && std::holds_alternative<QString>(m_answers.front())) {
        QString p = std::get<QString>(m_answers.front());
        m_answers.pop_front();
        return p;
    }
    return QString();
}

QString ScriptedDialogs::GetOpenFileName(const QString& title, const QString& filter, const QString&) {
    m_questions.append({QStringLiteral("Open"), title, filter, 0});
    return takePath();
}

QString ScriptedDialogs::GetSaveFileName(const QString& title, const QString& filter, const QString&, const QString&) {
    m_questions.append({QStringLiteral("Save"), title, filter, 0});
    return takePath();
}

QString ScriptedDialogs::BrowseForFolder(const QString& title, const QString&) {
    m_questions.append({QStringLiteral("Folder"), title, QString(), 0});
    return takePath();
}

} // namespace base
