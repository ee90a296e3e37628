#pragma once
#include "base/Dialogs.h"
#include <QPointer>
#include <QWidget>

namespace ui {

// The real operator dialogs, on Qt widgets. Installed by the program at start; it lives at the
// widget level so that base/ and the data layers need only QtCore.
class QtDialogs : public base::Dialogs {
public:
    int MsgBox(const QString& prompt, int flags, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& def) override;
    QString GetOpenFileName(const QString& title, const QString& filter, const QString& initialDir) override;
    QString GetSaveFileName(const QString& title, const QString& filter, const QString& initialDir,
                            const QString& suggestedName) override;
    QString BrowseForFolder(const QString& title, const QString& initialDir) override;
};

// While it lives, the boxes the operator dialogs show stand over this window instead of the active
// one: a question about a window is asked over that window (a hidden or deleted one is passed over).
class CajasSobre {
public:
    explicit CajasSobre(QWidget* ventana);
    ~CajasSobre();
    CajasSobre(const CajasSobre&) = delete;
    CajasSobre& operator=(const CajasSobre&) = delete;

private:
    QPointer<QWidget> m_anterior;
};

// The folder a file or folder picker starts in: the one asked for (a file name counts by its folder)
// when it exists, else the last one the operator chose, else the user's documents, else home;
// never the program's working folder.
QString CarpetaInicialDialogo(const QString& pedida, const QString& ultima);

} // namespace ui
