#include "base/Dialogs.h"
#include "base/QtDialogs.h"
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("agenda"));
    base::setDialogs(std::make_unique<base::QtDialogs>());
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Agenda"));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
