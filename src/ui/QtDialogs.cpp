#include "ui/QtDialogs.h"
#include "base/Secretos.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWindow>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QGuiApplication>
#include <QPushButton>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOption>

namespace ui {

using namespace base;

namespace {
// The window a question is about, while one is named (CajasSobre).
QPointer<QWidget>& ventanaNombrada() {
    static QPointer<QWidget> v;
    return v;
}

QWidget* parentWindow() {
    if (QWidget* v = ventanaNombrada(); v && v->isVisible()) return v->window();
    return QApplication::activeWindow();
}

// How wide a window must be for its title bar to show the whole title beside the title bar's
// buttons, as the style lays a title bar out (in the bold font title bars use). Qt sizes a message
// box by its text alone: a short text ("Proceso Finalizado") left the title cut.
int anchoParaTitulo(const QWidget& w, const QString& titulo) {
    QFont f = QApplication::font("QMdiSubWindowTitleBar");
    f.setBold(true);
    const int texto = QFontMetrics(f).horizontalAdvance(titulo);
    QStyleOptionTitleBar o;
    o.initFrom(&w);
    o.text = titulo;
    // Every button a window manager may put there (icon, minimise, maximise, close).
    o.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                      Qt::WindowCloseButtonHint;
    o.subControls = QStyle::SC_All;
    constexpr int kPrueba = 1000;
    o.rect = QRect(0, 0, kPrueba, w.style()->pixelMetric(QStyle::PM_TitleBarHeight, &o, &w));
    const QRect rotulo = w.style()->subControlRect(QStyle::CC_TitleBar, &o, QStyle::SC_TitleBarLabel, &w);
    const int resto = rotulo.isValid() ? kPrueba - rotulo.width() : 0;
    // The window manager draws its own title bar, with a font and buttons Qt does not know: room
    // for a title half as wide again and for buttons twice as wide as the style's own.
    return texto + texto / 2 + 2 * resto;
}

// The folder of the last file or folder the operator chose in any of the pickers (this run).
QString& ultimaCarpeta() {
    static QString c;
    return c;
}

// The kinds of the entries a picker lists, in Spanish ("Folder" is not in Qt's own translation).
class ProveedorIconos : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Carpeta");
        if (info.isSymLink()) return QStringLiteral("Acceso directo");
        const QString suffix = info.suffix();
        if (suffix.isEmpty()) return QStringLiteral("Archivo");
        return QStringLiteral("Archivo %1").arg(suffix.toUpper());
    }
};

// A picker with its texts in Spanish, starting in the folder CarpetaInicialDialogo chooses.
QString elige(QFileDialog::FileMode modo, QFileDialog::AcceptMode aceptar, const QString& title, const QString& filter,
              const QString& initialDir, const QString& suggestedName) {
    ProveedorIconos iconos; // outlives the dialog that uses it
    QFileDialog d(parentWindow(), title);
    d.setIconProvider(&iconos);
    d.setFileMode(modo);
    d.setAcceptMode(aceptar);
    if (modo == QFileDialog::Directory) d.setOption(QFileDialog::ShowDirsOnly, true);
    else if (!filter.isEmpty()) d.setNameFilters(QtFilterFromClassic(filter).split(QStringLiteral(";;")));
    d.setDirectory(CarpetaInicialDialogo(initialDir, ultimaCarpeta()));
    if (!suggestedName.isEmpty()) d.selectFile(suggestedName);
    d.setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
    d.setLabelText(QFileDialog::FileName, modo == QFileDialog::Directory ? QStringLiteral("Carpeta:")
                                                                          : QStringLiteral("Nombre:"));
    d.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    d.setLabelText(QFileDialog::Accept, aceptar == QFileDialog::AcceptSave ? QStringLiteral("Guardar")
                                        : modo == QFileDialog::Directory   ? QStringLiteral("Elegir")
                                                                           : QStringLiteral("Abrir"));
    d.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
    const QString elegido = d.selectedFiles().first();
    ultimaCarpeta() = modo == QFileDialog::Directory ? elegido : QFileInfo(elegido).absolutePath();
    return elegido;
}
} // namespace

CajasSobre::CajasSobre(QWidget* ventana) : m_anterior(ventanaNombrada()) { ventanaNombrada() = ventana; }
CajasSobre::~CajasSobre() { ventanaNombrada() = m_anterior; }

QString CarpetaInicialDialogo(const QString& pedida, const QString& ultima) {
    if (!pedida.trimmed().isEmpty()) {
        // A file name given as the start keeps only its folder.
        const QFileInfo f(pedida);
        const QString carpeta = f.isDir() ? f.absoluteFilePath() : f.absolutePath();
        if (QFileInfo(carpeta).isDir()) return carpeta;
    }
    if (!ultima.isEmpty() && QFileInfo(ultima).isDir()) return ultima;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documentos.isEmpty() && QFileInfo(documentos).isDir()) return documentos;
    return QDir::homePath();
}

int QtDialogs::MsgBox(const QString& prompt, int flags, const QString& title) {
    // The box belongs to no window, and stays over the active one: a window that deletes itself on
    // close (closed by something the box's loop runs) would take a box it owned with it, while
    // the box is still waiting for the operator.
    QMessageBox box;
    if (QWidget* sobre = parentWindow()) {
        (void)box.winId();
        if (QWindow* w = box.windowHandle()) w->setTransientParent(sobre->window()->windowHandle());
    }
    // The last guard before a person sees it: no password of a statement or a connection string.
    box.setWindowTitle(title.isEmpty() ? appTitle() : OcultaClaves(title));
    QString text = OcultaClaves(prompt);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The text is shown as written: a value in it that looks like markup (a customer's name, a
    // server's message) is neither interpreted nor hidden.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // A system-modal box stays above every window until it is answered: another program's window
    // (a colleague's start on the same desktop) opened meanwhile does not hide it.
    if (flags & vb::SystemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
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
    if (auto* g = qobject_cast<QGridLayout*>(box.layout())) {
        const QMargins m = g->contentsMargins();
        int ancho = anchoParaTitulo(box, box.windowTitle());
        // Never wider than the screen it opens on.
        if (const QScreen* pantalla = QGuiApplication::primaryScreen())
            ancho = qMin(ancho, pantalla->availableGeometry().width() * 3 / 4);
        ancho -= m.left() + m.right();
        if (ancho > 0) g->addItem(new QSpacerItem(ancho, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), g->rowCount(), 0, 1, g->columnCount());
    }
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
    return elige(QFileDialog::ExistingFile, QFileDialog::AcceptOpen, title, filter, initialDir, QString());
}

QString QtDialogs::GetSaveFileName(const QString& title, const QString& filter, const QString& initialDir,
                                   const QString& suggestedName) {
    return elige(QFileDialog::AnyFile, QFileDialog::AcceptSave, title, filter, initialDir, suggestedName);
}

QString QtDialogs::BrowseForFolder(const QString& title, const QString& initialDir) {
    return elige(QFileDialog::Directory, QFileDialog::AcceptOpen, title, QString(), initialDir, QString());
}

} // namespace ui
