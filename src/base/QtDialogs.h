#pragma once
#include "base/Dialogs.h"

namespace base {

// The real dialogs, on Qt widgets. Installed by the program at start.
class QtDialogs : public Dialogs {
public:
    int MsgBox(const QString& prompt, int flags, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& def) override;
    QString GetOpenFileName(const QString& title, const QString& filter, const QString& initialDir) override;
    QString GetSaveFileName(const QString& title, const QString& filter, const QString& initialDir,
                            const QString& suggestedName) override;
    QString BrowseForFolder(const QString& title, const QString& initialDir) override;
};

} // namespace base
