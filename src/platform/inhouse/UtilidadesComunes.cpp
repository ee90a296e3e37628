/*
 * Gathers the small conversions the program shares: fixed-width codes, regional numbers, SQL text,
 * paths, date picking, error notices and encoded passwords. Values arriving as QVariant mostly
 * pass through textOf, which makes null and empty the same empty text. An error notice builds its
 * message, waits for the operator's answer and then logs both through LineaLog and AnexaLinea. The
 * key override and the date selector are process-wide statics reached through accessor functions,
 * and the methods themselves keep no state in the object.
 */
#include "platform/inhouse/UtilidadesComunes.h"
#include "base/Unica.h"
#include "platform/inhouse/Registro.h"

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/Runtime.h"

#include <QPushButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

namespace inhouse {

namespace {

QString textOf(const QVariant& v) { return base::IsNullOrEmpty(v) ? QString() : base::CStr(v); }

// Accepts only the characters 0 to 9, not other Unicode digits, and answers false for empty text.
bool onlyDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9') return false;
    return true;
}

// The characters that can continue an SQL name. ReemplazaCampoLista uses them to find where a
// column name begins and ends.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$');
}

QString& keyOverride() {
    static QString k;
    return k;
}
std::function<std::optional<QDate>(const QDate&)>& dateSelector() {
    static std::function<std::optional<QDate>(const QDate&)> s;
    return s;
}

// The default encoding key of stored passwords; a setting overrides it.
const char* const kDefaultKey = "QZ-Agenda-UtilidadesComunes";

} // namespace

UtilidadesComunes& gUtil() { return base::Unica<UtilidadesComunes>::Obtener(); }

// ------------------------------------------------------------------ alignment

QString UtilidadesComunes::AlineaDerecha(const QVariant& texto, int ancho) const {
    const QString t = textOf(texto);
    // Text that is too long is returned whole here, while AlineaIzquierda cuts it: at width 3,
    // "12345" stays "12345" on the right and becomes "123" on the left.
    if (ancho <= 0 || t.size() >= ancho) return t;
    return QString(ancho - t.size(), QLatin1Char(' ')) + t;
}

QString UtilidadesComunes::AlineaIzquierda(const QVariant& texto, int ancho) const {
    if (ancho <= 0) return QString(QLatin1String(""));
    const QString t = textOf(texto);
    if (t.size() >= ancho) return t.left(ancho);
    return t + QString(ancho - t.size(), QLatin1Char(' '));
}

QString UtilidadesComunes::CodigoFijo(const QVariant& codigo, int ancho) const {
    const QString c = textOf(codigo).trimmed();
    if (ancho <= 0 || c.size() >= ancho) return c;
    const QString fill(ancho - c.size(), QLatin1Char(' '));
    // Codes made of digits go to the right and the others to the left: at width 4, "12" gives "
    // 12" and "A1" gives "A1  ".
    return onlyDigits(c) ? fill + c : c + fill;
}

// Gives the code in both alignments, the one CodigoFijo chooses first, so a search can match
// either: "12" at width 4 gives "  12" and "12  ". The result has two elements even when the code
// fills the width and both are equal.
QVariantList FormasCodigo(const QVariant& codigo, int ancho) {
    const QString t = textOf(codigo).trimmed();
    const QString fijo = gUtil().CodigoFijo(t, ancho);
    if (t.size() >= ancho) return {fijo, fijo};
    return {fijo, fijo.startsWith(QLatin1Char(' ')) ? t.leftJustified(ancho) : t.rightJustified(ancho)};
}

// Strips blanks and NUL characters from both ends, as fixed-length fields may be padded with
// either; those inside the text stay.
QString UtilidadesComunes::TextoFijo(const QString& texto) const {
    int a = 0, b = int(texto.size());
    auto pad = [](QChar c) { return c == QLatin1Char(' ') || c.unicode() == 0; };
    while (a < b && pad(texto[a])) ++a;
    while (b > a && pad(texto[b - 1])) --b;
    return texto.mid(a, b - a);
}

// ------------------------------------------------------------------ numbers

double UtilidadesComunes::ValorDoble(const QVariant& valor) const {
    if (base::IsNullOrEmpty(valor)) return 0.0;
    // Values that are not text need no reading of separators and go straight to CDbl; one it
    // refuses counts as 0.
    if (valor.typeId() != QMetaType::QString) {
        try {
            return base::CDbl(valor);
        } catch (const base::VbError&) {
            return 0.0;
        }
    }
    QString t = valor.toString().trimmed();
    if (t.isEmpty()) return 0.0;

    // Bring the text to the regional form, then read it with the runtime's regional reader.
    t.remove(QLatin1Char(' '));
    const QChar dec = base::DecimalSeparator(), th = base::ThousandsSeparator();
    // The position and number of the marks decide which one is the decimal. The examples below
    // take the comma as the regional decimal and the point as the thousands mark.
    const int lastDec = int(t.lastIndexOf(dec)), lastTh = int(t.lastIndexOf(th));
    const int countDec = int(t.count(dec)), countTh = int(t.count(th));
    QString regional = t;
    auto swapMarks = [&] {
        QString r;
        // Both marks are exchanged in a single pass. Two replacements one after the other would
        // turn them all into the same mark.
        for (QChar c : t) r += c == dec ? th : c == th ? dec : c;
        return r;
    };
    if (countDec > 0 && countTh > 0) {
        if (lastTh > lastDec) regional = swapMarks(); // "1,234.56": the point form
    } else if (countDec > 1) {
        regional = swapMarks(); // "1,234,567": commas group
    } else if (countTh == 1) {
        // A lone point: thousands only in the "1.234" shape, else the decimal point.
        static const QRegularExpression grouped(QStringLiteral("^[-+($]*[1-9]\\d{0,2}\\.\\d{3}[-)]*$"));
        // "1.234" fits the pattern and is read as 1234, while "12.5" and "0.500" do not fit and
        // become "12,5" and "0,500". The pattern is written with a point, so the swap is made only
        // where the point is the thousands mark.
        if (!grouped.match(t).hasMatch() && th == QLatin1Char('.')) regional = swapMarks();
    }
    double d = 0;
    try {
        d = base::CDbl(regional);
    } catch (const base::VbError&) {
        return 0.0;
    }
    // An infinite or NaN result becomes 0, so callers get a finite number.
    return std::isfinite(d) ? d : 0.0;
}

// Keeps four decimals, with ties going to the even digit.
double UtilidadesComunes::ValorMoneda(const QVariant& texto) const { return base::RoundHalfEven(ValorDoble(texto), 4); }

// ValorDoble answers 0 for text it cannot read, so this check is what tells a real zero from a bad
// entry. "1.234,50", "1,234.50" and "1234.5" pass; "1.23,4" fails because its group has two
// digits.
bool UtilidadesComunes::EsImporte(const QString& texto, bool negativo) const {
    // The shapes ValorDoble reads as the amount they show: the regional form (points group,
    // comma decimal), the point form (commas group, point decimal) and plain digits.
    static const QRegularExpression forma(QStringLiteral(
        "^([-+]?)(\\d{1,3}(\\.\\d{3})+(,\\d*)?|\\d{1,3}(,\\d{3})+(\\.\\d*)?|\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const auto m = forma.match(texto.trimmed());
    if (!m.hasMatch()) return false;
    // Only the minus sign depends on negativo; a leading plus is accepted either way.
    if (!negativo && m.captured(1) == QLatin1String("-")) return false;
    return std::isfinite(ValorDoble(texto));
}

QString UtilidadesComunes::ObtieneSeparador() const { return QString(base::DecimalSeparator()); }

QString UtilidadesComunes::ValorCampo(const QVariant& valor) const { return textOf(valor); }

// ------------------------------------------------------------------ texts

int UtilidadesComunes::CuentaPalabras(const QString& texto) const {
    // Splits on runs of white space and drops empty pieces, so "  uno  dos " counts 2 and blank
    // text counts 0.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return int(texto.split(blanks, Qt::SkipEmptyParts).size());
}

QString UtilidadesComunes::QuitaTextos(const QString& texto, const QString& q1, const QString& q2, const QString& q3) const {
    QString r = texto;
    // The texts are removed in order, each from what the previous one left. An empty one is
    // skipped.
    for (const QString* q : {&q1, &q2, &q3})
        if (!q->isEmpty()) r.remove(*q);
    return r;
}

QString UtilidadesComunes::ReemplazaTexto(const QString& texto, const QString& buscar, const QString& reemplazo) const {
    return base::Replace(texto, buscar, reemplazo);
}

// Replaces a column name by a value throughout an SQL list, ignoring case and leaving quoted text
// alone. With the list "A,SUCURSAL ,B", the column ",SUCURSAL ," and the value ",'0002' ,", the
// result is "A,'0002' ,B".
QString UtilidadesComunes::ReemplazaCampoLista(const QString& lista, const QString& campo, const QString& valor) const {
    auto delimitador = [](QChar c) { return c == QLatin1Char(',') || c.isSpace(); };
    QString word = campo;
    while (!word.isEmpty() && delimitador(word.front())) word.remove(0, 1);
    while (!word.isEmpty() && delimitador(word.back())) word.chop(1);
    // Without this exit an empty name could match at a position without moving i forward, and the
    // loop below would not end.
    if (word.isEmpty()) return lista;
    // A column text that carries the list's commas (",SUCURSAL ,") comes with a value that carries
    // them too (",'0002' ,"): the column takes its neighbouring commas along, the value goes in
    // without its own, and the list's separators are put back as they stood, so none is doubled
    // nor lost (also for the first and the last column, which lack one of them).
    const bool comaAntes = campo.left(campo.indexOf(word, 0, Qt::CaseInsensitive)).contains(QLatin1Char(','));
    const bool comaDespues =
        campo.mid(campo.indexOf(word, 0, Qt::CaseInsensitive) + word.size()).contains(QLatin1Char(','));
    // The value loses its commas and blanks only on the sides where the column text had a comma;
    // elsewhere it goes in as given.
    QString nucleo = valor;
    if (comaAntes)
        while (!nucleo.isEmpty() && delimitador(nucleo.front())) nucleo.remove(0, 1);
    if (comaDespues)
        while (!nucleo.isEmpty() && delimitador(nucleo.back())) nucleo.chop(1);
    QString out;
    const int n = int(lista.size()), w = int(word.size());
    for (int i = 0; i < n;) {
        const QChar c = lista[i];
        if (c == QLatin1Char('\'')) {
            // Quoted SQL text is copied untouched (a doubled apostrophe stays inside it).
            int j = i + 1;
            // Looks for the closing apostrophe, stepping over doubled ones. If there is none, j
            // reaches n, the rest of the list is copied and the outer loop ends.
            while (j < n) {
                if (lista[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && lista[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += lista.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        // Both neighbours must be outside a name, so SUC does not match within SUCURSAL. A point
        // is not a name character, so the column in "t.SUCURSAL" does match and its prefix is
        // kept.
        if ((i == 0 || !isWordChar(lista[i - 1])) && i + w <= n &&
            QStringView(lista).mid(i, w).compare(word, Qt::CaseInsensitive) == 0 &&
            (i + w == n || !isWordChar(lista[i + w]))) {
            QString antes, despues;
            if (comaAntes) {
                // The preceding comma has already been copied, so it is looked for at the end of
                // out, behind any blanks, and lifted off together with them.
                qsizetype k = out.size();
                while (k > 0 && out[k - 1].isSpace()) --k;
                if (k > 0 && out[k - 1] == QLatin1Char(',')) {
                    antes = out.mid(k - 1);
                    out.truncate(k - 1);
                }
            }
            i += w;
            if (comaDespues) {
                // The following comma is still unread in the list: it is taken with its blanks and
                // i moves past it, so the loop does not copy it again.
                int k = i;
                while (k < n && lista[k].isSpace()) ++k;
                if (k < n && lista[k] == QLatin1Char(',')) {
                    despues = lista.mid(i, k + 1 - i);
                    i = k + 1;
                }
            }
            out += antes + nucleo + despues;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool UtilidadesComunes::EnLista(const QVariant& valor, const QVariantList& lista) const {
    // Numbers held as text do not count as numbers here, so codes such as "01" and "1" remain
    // different.
    const bool num = valor.typeId() != QMetaType::QString && base::IsNumeric(valor) && !base::IsNullOrEmpty(valor);
    for (const QVariant& e : lista) {
        if (base::IsNull(e) || base::IsNull(valor)) continue;
        const bool enumber = e.typeId() != QMetaType::QString && base::IsNumeric(e) && !base::IsEmpty(e);
        if (num && enumber) {
            if (base::CDbl(valor) == base::CDbl(e)) return true;
            // Two numbers are compared by value alone and not tried again as text. A null on
            // either side matches nothing.
            continue;
        }
        if (textOf(valor) == textOf(e)) return true;
    }
    return false;
}

bool UtilidadesComunes::EnLista(const QVariant& valor, const QStringList& lista) const {
    if (base::IsNull(valor)) return false;
    return lista.contains(textOf(valor));
}

// ------------------------------------------------------------------ SQL pieces

QString UtilidadesComunes::TextoSQL(const QString& texto) const {
    // Doubles the apostrophes, so "D'ORO" becomes "D''ORO". The enclosing quotes are left to the
    // caller, unlike FechaSQL, which adds its own.
    QString r = texto;
    return r.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString UtilidadesComunes::FechaSQL(const QVariant& fecha) const {
    const QDateTime d = base::CDate(fecha);
    // A time of exactly midnight is taken as a date alone and left out; 14:30 is written as
    // 14:30:00 after the date.
    const QString pattern = d.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss");
    return QLatin1Char('\'') + d.toString(pattern) + QLatin1Char('\'');
}

// ------------------------------------------------------------------ paths

QString UtilidadesComunes::AgregaBarra(const QString& ruta) const {
    QString r = ruta;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A blank path stays empty; adding the slash would turn it into the root folder.
    if (r.trimmed().isEmpty()) return QString(QLatin1String(""));
    while (r.size() > 1 && r.endsWith(QLatin1Char('/'))) r.chop(1);
    // The loop above leaves one character at least, so the root remains "/" and does not become
    // "//". Other paths end in exactly one slash: "C:\datos\\" gives "C:/datos/".
    if (r == QLatin1String("/")) return r;
    return r + QLatin1Char('/');
}

// Splits "C:\datos\nota.final.txt" into "C:", "/datos/", "nota.final" and "txt". The folder keeps
// its final slash and the extension goes without its point.
void UtilidadesComunes::DescomponeRuta(const QString& ruta, QString& unidad, QString& carpeta, QString& nombre,
                                       QString& extension) const {
    // The path is copied before any output is written, so a caller may pass the same string as
    // input and output.
    QString r = ruta;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    unidad.clear();
    if (r.size() >= 2 && r[1] == QLatin1Char(':') && r[0].isLetter()) {
        unidad = r.left(2);
        r = r.mid(2);
    }
    const int slash = int(r.lastIndexOf(QLatin1Char('/')));
    carpeta = slash >= 0 ? r.left(slash + 1) : QString(QLatin1String(""));
    const QString file = r.mid(slash + 1);
    const int dot = int(file.lastIndexOf(QLatin1Char('.')));
    // The point must come after the first character, so ".perfil" is a name without an extension.
    if (dot > 0) {
        nombre = file.left(dot);
        extension = file.mid(dot + 1);
    } else {
        nombre = file;
        extension = QString(QLatin1String(""));
    }
}

// ------------------------------------------------------------------ windows

bool UtilidadesComunes::EsMatrizDeControles(const QWidget* control) const {
    // A control belongs to an array when it carries an "index" property, whatever its value.
    return control && control->property("index").isValid();
}

void UtilidadesComunes::ConfiguraFormulario(QWidget* ventana, bool) const {
    if (!ventana) return;
    ventana->setLocale(base::Regional());
    // Spanish captions on the standard buttons, whatever translations Qt has loaded.
    static const std::pair<QDialogButtonBox::StandardButton, const char*> captions[] = {
        {QDialogButtonBox::Ok, "Aceptar"},   {QDialogButtonBox::Cancel, "Cancelar"}, {QDialogButtonBox::Yes, "Sí"},
        {QDialogButtonBox::No, "No"},        {QDialogButtonBox::Close, "Cerrar"},    {QDialogButtonBox::Apply, "Aplicar"},
        {QDialogButtonBox::Save, "Guardar"}, {QDialogButtonBox::Help, "Ayuda"},      {QDialogButtonBox::Retry, "Reintentar"},
        {QDialogButtonBox::Abort, "Anular"}, {QDialogButtonBox::Ignore, "Omitir"},
    };
    // Only button boxes that already exist under the window are found, so this has to run after
    // its controls are built.
    const auto boxes = ventana->findChildren<QDialogButtonBox*>();
    for (QDialogButtonBox* box : boxes)
        for (const auto& [which, text] : captions)
            if (QPushButton* b = box->button(which)) b->setText(QString::fromUtf8(text));
}

void UtilidadesComunes::PunteroMouse(int puntero) const {
    // Cursors need a GUI application; in a console program the call does nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // Each 11 adds an override to Qt's stack, and any other value empties the whole stack. One
    // reset therefore ends several nested waits.
    if (puntero == 11) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

void UtilidadesComunes::setSelectorFecha(std::function<std::optional<QDate>(const QDate&)> selector) {
    dateSelector() = std::move(selector);
}

bool UtilidadesComunes::PideFecha(QDate& fecha) const {
    // An invalid date means the caller has none, and today's date on the workstation is proposed.
    const QDate proposed = fecha.isValid() ? fecha : base::Clock::workstationNow().date();
    std::optional<QDate> chosen;
    if (dateSelector()) {
        chosen = dateSelector()(proposed);
    } else if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
               !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Without a screen the picker becomes a typed date through the operator dialogs.
        const auto typed = base::InputBox(QStringLiteral("Ingrese la fecha (dd/mm/aaaa):"), QStringLiteral("Fecha"),
                                          proposed.toString(QStringLiteral("dd/MM/yyyy")));
        // Text that is not a date leaves chosen empty and counts as a cancellation.
        if (typed && base::IsDate(*typed)) chosen = base::CDate(*typed).date();
    } else {
        QDialog dlg(QApplication::activeWindow());
        dlg.setWindowTitle(QStringLiteral("Fecha"));
        auto* layout = new QVBoxLayout(&dlg);
        auto* cal = new QCalendarWidget(&dlg);
        cal->setLocale(base::Regional());
        cal->setFirstDayOfWeek(Qt::Monday);
        cal->setSelectedDate(proposed);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        layout->addWidget(cal);
        layout->addWidget(buttons);
        ConfiguraFormulario(&dlg);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        // Double-clicking a day or pressing Enter on it accepts the dialog without the button.
        QObject::connect(cal, &QCalendarWidget::activated, &dlg, &QDialog::accept);
        if (dlg.exec() == QDialog::Accepted) chosen = cal->selectedDate();
    }
    // The caller's date is written only after a valid choice; on cancelling it keeps its former
    // value.
    if (!chosen || !chosen->isValid()) return false;
    fecha = *chosen;
    return true;
}

bool UtilidadesComunes::PideFecha(QString& fecha) const {
    QDate d;
    // Text that cannot be read leaves d invalid, which makes the other overload propose today.
    if (base::IsDate(fecha)) d = base::CDate(fecha).date();
    if (!PideFecha(d)) return false;
    fecha = d.toString(QStringLiteral("dd/MM/yyyy"));
    return true;
}

// ------------------------------------------------------------------ errors

int UtilidadesComunes::AvisoErrorComun(const base::VbError& error, const QVariant& dato, const QString& rutina) const {
    try {
        // Number 0 means there is no error: nothing is shown or logged.
        if (error.Number() == 0) return 0;
        // Only a null routine name leaves the part out; an empty one that is not null still adds
        // the dash.
        const QString routinePart = rutina.isNull() ? QString() : rutina + QStringLiteral(" - ");
        QString message = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(error.Number()) +
                          QStringLiteral(") ") + error.Description().trimmed();
        if (!base::IsNullOrEmpty(dato)) message += QStringLiteral("\r\n\r\nDato: ") + textOf(dato);
        // OcultaClaves is applied before the text is shown, and the log receives this same result.
        message = OcultaClaves(message);
        const QString source = error.Source().trimmed();
        const QString title = OcultaClaves((source.isEmpty() ? QString() : source + QLatin1Char(' ')) + routinePart +
                                           QStringLiteral("Aviso al operador!!!"));
        const int answer = base::MsgBox(message, base::vb::AbortRetryIgnore | base::vb::Critical, title);

        // The line is written after the dialog closes because it includes the operator's answer. A
        // failed write leaves only a warning and does not change that answer.
        if (!AnexaLinea(base::findFileNoCase(base::dataDir(), QStringLiteral("QZERR.LOG")),
                        LineaLog(base::Clock::workstationNow(), routinePart, message, answer)))
            qCWarning(lcInhouse) << "el registro de errores no admitió la línea de:" << message;
        return answer;
    } catch (const std::exception& e) {
        qCWarning(lcInhouse) << "el aviso de error no pudo mostrarse o anotarse:" << e.what();
        // The dialog never fails its caller.
        return base::vb::Abort;
    }
}

int UtilidadesComunes::AvisoErrorComun(const std::exception& error, const QVariant& dato, const QString& rutina) const {
    // A VbError caught as a plain exception keeps its own number and source. Others are wrapped
    // with 440, which is not zero, so the notice is still shown.
    if (const auto* vb = dynamic_cast<const base::VbError*>(&error)) return AvisoErrorComun(*vb, dato, rutina);
    return AvisoErrorComun(base::VbError(440, QString::fromUtf8(error.what())), dato, rutina);
}

// ------------------------------------------------------------------ stored passwords

void UtilidadesComunes::setClaveCodificacion(const QString& clave) { keyOverride() = clave; }

// The environment variable wins over the key set in the program, and the built-in one comes last.
// The result is therefore never empty, which the remainder by key.size() in the two methods below
// relies on.
QString UtilidadesComunes::claveCodificacion() {
    const QString env = qEnvironmentVariable("AGENDA_CLAVE_CODIFICACION");
    if (!env.isEmpty()) return env;
    if (!keyOverride().isEmpty()) return keyOverride();
    return QString::fromLatin1(kDefaultKey);
}

// Combines each UTF-8 byte by XOR with a key byte, the key repeating as needed, and with a number
// taken from its position: 7 for the first byte, 38 for the second. XOR undoes itself, so
// DecodificaClave repeats the same loop. Changing the formula on one side only would make stored
// values unreadable.
QString UtilidadesComunes::CodificaClave(const QString& clave) const {
    const QByteArray key = claveCodificacion().toUtf8();
    QByteArray bytes = clave.toUtf8();
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(quint8(bytes[i]) ^ quint8(key[i % key.size()]) ^ quint8((i * 31 + 7) & 0xFF));
    // The upper case matters: DecodificaClave recognises only upper-case hexadecimal digits.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString UtilidadesComunes::DecodificaClave(const QString& codificada) const {
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-F]{2})+$"));
    // Text that is not made of whole pairs of such digits is taken as not encoded and returned
    // unchanged, as is empty text.
    if (!hex.match(codificada).hasMatch()) return codificada;
    const QByteArray key = claveCodificacion().toUtf8();
    QByteArray bytes = QByteArray::fromHex(codificada.toLatin1());
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(quint8(bytes[i]) ^ quint8(key[i % key.size()]) ^ quint8((i * 31 + 7) & 0xFF));
    return QString::fromUtf8(bytes);
}

// ------------------------------------------------------------------ error log

QString PalabraRespuesta(int respuesta) {
    // Turns the number of the button pressed into the word written in the log; a number not listed
    // gives an empty word.
    switch (respuesta) {
    case 2: return QStringLiteral("Cancelar");
    case 3: return QStringLiteral("Abortar");
    case 4: return QStringLiteral("Reintentar");
    case 5: return QStringLiteral("Ignorar");
    case 6: return QStringLiteral("Sí");
    case 7: return QStringLiteral("No");
    default: return QString();
    }
}

QString LineaLog(const QDateTime& momento, const QString& rutina, const QString& mensaje, int respuesta) {
    QString plano = mensaje.trimmed();
    // The pair goes first so that a line end becomes one blank; replacing the single characters
    // first would leave two. Each entry thus stays on one line of the log.
    plano.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    plano.replace(QLatin1Char('\r'), QLatin1Char(' '));
    plano.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return momento.toString(QStringLiteral("MM-dd-yyyy")) + QLatin1Char(' ') + momento.toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral(" Rutina: ") + rutina.trimmed() + QStringLiteral(" Mensaje ") + plano +
           QStringLiteral(" Respondió : ") + PalabraRespuesta(respuesta) + QStringLiteral("\r\n");
}

bool AnexaLinea(const QString& ruta, const QString& linea) {
    // A line is appended whole or not at all; one a crash left without its end (an older copy of
    // the program, a power cut) does not swallow the next: it starts on its own line.
    QByteArray bytes = linea.toUtf8();
    QFile f(ruta);
    // Reads just the last byte. A missing or empty file has size 0 and needs no line end in front,
    // and a file that cannot be read is treated likewise.
    if (f.size() > 0 && f.open(QIODevice::ReadOnly) && f.seek(f.size() - 1) && f.read(1) != "\n")
        bytes.prepend("\r\n");
    f.close();
    return base::writePrivateFile(ruta, bytes, true);
}

} // namespace inhouse
