/*
 * Lets the user choose one of five calendar stores and turns the choice into a provider type and a
 * connection string. Entries are numbered 1 to 5 and kept in m_entradas; one text field serves all
 * of them, so StoreConnection must save its content before ShowProvider loads another entry. The
 * constructor reads the saved texts and btnOK_Click writes all five back with the passwords left
 * out, while the entries in memory keep them for ConnectionString. The caller's counter is raised
 * on load and lowered once, by whichever of done() and the destructor comes first.
 */
#include "calendar/frmCalendarDataChooser.h"
#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "data/Twips.h"
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <memory>

namespace calendar {

namespace {

// Position i holds the settings key of type i + 1, so the order must match the type numbers and
// the arrays in the constructor. A renamed key would no longer find the text saved under it.
const char* const kClaves[5] = {"Memory", "Access", "MAPI", "SQLServer", "MySQL"};

// Takes left, top, width and height in twips and converts each on its own to pixels.
QRect twips(int l, int t, int w, int h) {
    return QRect(data::TwipsAPixeles(l), data::TwipsAPixeles(t), data::TwipsAPixeles(w), data::TwipsAPixeles(h));
}

// The text as it may be stored: the value of every password key left out.
QString sinClave(const QString& texto) {
    // Group 1 is the key with its equals sign, at the start of the text or after a semicolon;
    // group 2 is the value. The braced form is tried first, so a semicolon inside braces does not
    // end the value.
    static const QRegularExpression clave(QStringLiteral("((?:^|;)\\s*(?:pwd|password)\\s*=)(\\{[^}]*\\}|[^;]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString t = texto;
    // Keeps the key and drops the value: "DSN=X;PWD=abc;UID=u" becomes "DSN=X;PWD=;UID=u".
    t.replace(clave, QStringLiteral("\\1"));
    return t;
}

} // namespace

// With no parent the caller owns the object; both uses here put it in a unique_ptr.
QSettings* RegistroCalendario(QObject* parent) {
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"),
                         QStringLiteral("Agenda Calendario"), parent);
}

// A tipoActivo outside 1 to 5 is accepted: no button is checked and the text field stays disabled
// until the user picks a type.
frmCalendarDataChooser::frmCalendarDataChooser(int tipoActivo, int* contadorModales, QWidget* parent)
    : QDialog(parent), m_contador(contadorModales) {
    setWindowTitle(QStringLiteral("Select data provider and data file"));
    resize(data::TwipsAPixeles(7710), data::TwipsAPixeles(3630));
    auto radio = [&](const char* nombre, const char* texto, QRect r, int tipo, bool propio) {
        auto* b = new QRadioButton(QString::fromUtf8(texto), this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setGeometry(r);
        // Qt refuses to uncheck the checked button of an exclusive group, and ShowProvider must be
        // able to clear all five. The price is that clicking the selected button unchecks it;
        // ShowProvider then checks it again.
        b->setAutoExclusive(false);
        connect(b, &QRadioButton::clicked, this, [this, tipo] { rdDP_Click(tipo); });
        auto* marca = new QLabel(propio ? QStringLiteral("Built-in") : QStringLiteral("Custom"), this);
        // r is already in pixels, so its top goes back to twips before twips() converts it again;
        // the mark thus lines up with its button.
        marca->setGeometry(twips(propio ? 3720 : 3780, int(data::PixelesATwips(r.top())), 1200, 255));
        marca->setStyleSheet(propio ? QStringLiteral("color: blue") : QStringLiteral("color: darkred"));
        return b;
    };
    rdDP_Memory = radio("rdDP_Memory", "Use Memory data provider", twips(120, 180, 3555, 255), 1, true);
    rdDP_Access = radio("rdDP_Access", "Use DataBase data provider (MS Access)", twips(120, 480, 3555, 255), 2, true);
    rdDP_MAPI = radio("rdDP_MAPI", "Use MAPI data provider (Outlook)", twips(120, 840, 3555, 195), 3, true);
    rdDP_SQLServer = radio("rdDP_SQLServer", "Use SQL Server data provider", twips(120, 1380, 3555, 255), 4, false);
    rdDP_MySQL = radio("rdDP_MySQL", "Use MySQL data provider", twips(120, 1680, 3555, 255), 5, false);
    txtLabelTop = new QLabel(this);
    txtLabelTop->setObjectName(QStringLiteral("txtLabelTop"));
    txtLabelTop->setGeometry(twips(420, 2100, 7095, 195));
    txtConnectionStr = new QLineEdit(this);
    txtConnectionStr->setObjectName(QStringLiteral("txtConnectionStr"));
    txtConnectionStr->setGeometry(twips(420, 2400, 7095, 315));
    txtLabelBottom = new QLabel(this);
    txtLabelBottom->setObjectName(QStringLiteral("txtLabelBottom"));
    txtLabelBottom->setGeometry(twips(420, 2760, 7095, 255));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(twips(2588, 3120, 1155, 375));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(twips(3968, 3120, 1155, 375));
    connect(btnOK, &QPushButton::clicked, this, &frmCalendarDataChooser::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmCalendarDataChooser::btnCancel_Click);

    // Form_Load.
    Cancelled = false;
    std::unique_ptr<QSettings> reg(RegistroCalendario());
    reg->beginGroup(QStringLiteral("Provider"));
    const char* arriba[5] = {"XML (binary) data file:", "DataBase file (*.mdb):", "",
                             "Connection string:", "Connection string:"};
    const char* abajo[5] = {"Load/Save events when app Start/Exit.",
                            "Load/Save events on the fly (when we need show or change data).",
                            "Work with events from your Outlook calendar.", "", ""};
    const char* defecto[5] = {"events.xml", "events.mdb", "", "DSN=Calendar_SQLServer", "DSN=Calendar_MySQL"};
    for (int i = 0; i < 5; ++i) {
        m_entradas[i].tipo = i + 1;
        m_entradas[i].arriba = QString::fromLatin1(arriba[i]);
        m_entradas[i].abajo = QString::fromLatin1(abajo[i]);
        const QString clave = QString::fromLatin1(kClaves[i]);
        // The default applies only when the key is absent; a text saved as empty comes back empty.
        m_entradas[i].texto = reg->contains(clave) ? reg->value(clave).toString() : QString::fromLatin1(defecto[i]);
    }
    // Called directly and not through rdDP_Click, as the field holds nothing to store yet.
    ShowProvider(tipoActivo);
    if (m_contador) ++*m_contador;
    m_cargado = true;
}

frmCalendarDataChooser::~frmCalendarDataChooser() { Form_Unload(); }

// m_cargado makes a second call do nothing, so closing the dialog and then destroying it lowers
// the counter once.
void frmCalendarDataChooser::Form_Unload() {
    if (!m_cargado) return;
    m_cargado = false;
    if (m_contador) --*m_contador;
}

// Returns a copy; for an unknown type it is an empty entry with tipo 0, which the callers treat as
// "none chosen".
frmCalendarDataChooser::Entrada frmCalendarDataChooser::FindProvider(int tipo) const {
    for (const Entrada& e : m_entradas)
        if (e.tipo == tipo) return e;
    return Entrada();
}

// Writes to the entry of m_tipo, the type on display, and so has to run before m_tipo changes.
// With no matching type the text is dropped.
void frmCalendarDataChooser::StoreConnection() {
    for (Entrada& e : m_entradas)
        if (e.tipo == m_tipo) {
            e.texto = txtConnectionStr->text();
            return;
        }
}

// Checking the buttons from code emits no clicked signal, so this does not call itself through
// rdDP_Click.
void frmCalendarDataChooser::ShowProvider(int tipo) {
    const Entrada e = FindProvider(tipo);
    QRadioButton* botones[5] = {rdDP_Memory, rdDP_Access, rdDP_MAPI, rdDP_SQLServer, rdDP_MySQL};
    for (int i = 0; i < 5; ++i) botones[i]->setChecked(e.tipo == i + 1);
    const bool activo = e.tipo != 0;
    txtLabelTop->setEnabled(activo);
    txtLabelBottom->setEnabled(activo);
    txtConnectionStr->setEnabled(activo);
    txtLabelTop->setText(e.arriba);
    txtLabelBottom->setText(e.abajo);
    txtConnectionStr->setText(e.texto);
    m_tipo = tipo;
}

void frmCalendarDataChooser::rdDP_Click(int tipo) {
    StoreConnection();
    ShowProvider(tipo);
}

// Saves the text on display first, then all five entries, so texts typed for types not chosen are
// remembered too.
void frmCalendarDataChooser::btnOK_Click() {
    StoreConnection();
    std::unique_ptr<QSettings> reg(RegistroCalendario());
    reg->beginGroup(QStringLiteral("Provider"));
    for (int i = 0; i < 5; ++i) reg->setValue(QString::fromLatin1(kClaves[i]), sinClave(m_entradas[i].texto));
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    reg->setValue(QStringLiteral("Active"), QString::number(m_tipo));
    reg->setValue(QStringLiteral("ActivePath"), sinClave(FindProvider(m_tipo).texto));
    // Forces the write now instead of leaving it to the destructor of reg or the event loop.
    reg->sync();
    Cancelled = false;
    accept();
}

void frmCalendarDataChooser::btnCancel_Click() {
    Cancelled = true;
    reject();
}

// QDialog's own handling of Escape would call reject() directly and leave Cancelled unset.
void frmCalendarDataChooser::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        btnCancel_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// accept() and reject() both end here, so the counter is already down when the dialog's result is
// announced.
void frmCalendarDataChooser::done(int r) {
    Form_Unload();
    QDialog::done(r);
}

int frmCalendarDataChooser::ProviderType() const { return FindProvider(m_tipo).tipo; }

// Uses the entry in memory, password included. Type 1 with "events.xml" gives a Data Source of the
// program's folder, a slash and that name; type 5 with its default gives
// "Provider=Custom;DSN=Calendar_MySQL". Types 4 and 5 share the prefix, so ProviderType() is
// needed to tell them apart. With no type the string is empty.
QString frmCalendarDataChooser::ConnectionString() const {
    const Entrada e = FindProvider(m_tipo);
    // The files of the control's own stores live in the program's folder.
    const QString carpeta = base::programDir();
    switch (e.tipo) {
    case 1:
        return QStringLiteral("Provider=XML;Data Source='") + carpeta + u'/' + e.texto +
               QStringLiteral("';Encoding=iso-8859-1;");
    case 2:
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") + carpeta + u'/' + e.texto +
               QStringLiteral("';");
    case 3: return QStringLiteral("Provider=MAPI;");
    case 4:
    case 5: return QStringLiteral("Provider=Custom;") + e.texto;
    default: return QString();
    }
}

} // namespace calendar
