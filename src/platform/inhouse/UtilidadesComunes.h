#pragma once
// The suite's utility object: text, number, code and path helpers every subsystem calls through
// the one global instance gUtil() (DB_Dll keeps a private one; the object holds no state that
// matters between calls apart from the encoding key).
//
// Control arrays. A window's control array ("txtFields", "lblLabels") is a set of widgets that
// share one objectName and carry their element number in the dynamic property "index"
// (widget->setProperty("index", 3)). The data field an entry box is bound to is the dynamic
// property "DataField", its key filter the property "Tag".
#include "base/Secretos.h"
#include "base/VbError.h"
#include "platform/ado/Ado.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

namespace inhouse {

class UtilidadesComunes {
public:
    UtilidadesComunes() = default;

    // --- alignment and fixed-width codes ---
    // The text right-aligned with blanks in `ancho` characters; a longer text is returned whole
    // (cutting an amount's leading digits would show a wrong number).
    QString AlineaDerecha(const QVariant& texto, int ancho) const;
    // The text left-aligned with blanks and cut to exactly `ancho` characters.
    QString AlineaIzquierda(const QVariant& texto, int ancho) const;
    // The stored fixed-width form of a code (the code is trimmed first): only digits -> right-aligned
    // with blanks ("   1" for 1 at 4); any other character -> left-aligned with trailing blanks
    // ("OT  "), which the database compares equal to 'OT'. A code longer than the width is
    // returned trimmed, not cut, so it never matches another code's row.
    QString CodigoFijo(const QVariant& codigo, int ancho = 4) const;
    // The text of a fixed-width record field without the blanks and NUL characters that pad it.
    QString TextoFijo(const QString& texto) const;

    // --- numbers ---
    // A money amount, fixed point with four decimals (halves to even). Empty or blank text gives 0;
    // a text that is no amount gives 0. Accepts the regional form ("1.234,56", "$ -1.234,56") and
    // the point form ("1234.56", "0.125"); when both marks appear the last one is the decimal mark;
    // a lone point followed by exactly three digits after 1 to 3 leading digits ("1.234") is taken
    // as the thousands mark, as the regional money texts write it. An "H:MM" time text gives its
    // minutes ("01:30" -> 90), so a task time typed as hours and minutes stores minutes.
    double ValorMoneda(const QVariant& texto) const;
    // The same reading without the rounding to four decimals.
    double ValorDoble(const QVariant& texto) const;
    // Whether a typed text is an amount as these read it: digits with at most one decimal mark
    // ("1500", "1500,50", "1500.50", ",5"), optionally grouped in thousands with the other mark
    // ("1.500,50", "1,500.50"), and a leading sign when `negativo` admits one. Blank text, letters,
    // times, currency signs and two decimal marks are no amount.
    bool EsImporte(const QString& texto, bool negativo = true) const;
    // The decimal separator in force (",").
    QString ObtieneSeparador() const;

    // --- field values ---
    // A field's value as text: Null (and Empty) -> ""; numbers and dates in the regional forms
    // (CStr); nothing is trimmed.
    QString ValorCampo(const QVariant& valor) const;
    QString ValorCampo(ado::Field& campo) const { return ValorCampo(campo.Value()); }

    // --- texts ---
    int CuentaPalabras(const QString& texto) const;
    // The text without any occurrence of the given texts (empty ones are ignored).
    QString QuitaTextos(const QString& texto, const QString& quitar1, const QString& quitar2 = QString(),
                        const QString& quitar3 = QString()) const;
    QString ReemplazaTexto(const QString& texto, const QString& buscar, const QString& reemplazo) const;
    // The text with every whole-word occurrence of `campo` (compared without regard to case, outside
    // quoted SQL texts) replaced by `valor`. `campo` may carry list delimiters (",SUCURSAL ,"): the
    // commas and blanks around it are not part of the word, and the list's separators are kept.
    QString ReemplazaCampoLista(const QString& lista, const QString& campo, const QString& valor) const;
    // True when the value equals one of the list's elements (numbers compare as numbers, other
    // values as exact texts).
    bool EnLista(const QVariant& valor, const QVariantList& lista) const;
    bool EnLista(const QVariant& valor, const QStringList& lista) const;

    // --- SQL pieces ---
    // The text made safe inside a quoted SQL literal: apostrophes doubled.
    QString TextoSQL(const QString& texto) const;
    // A quoted day-first date literal ("'05/03/2024'", with " hh:mm:ss" when the value has a time),
    // the form every statement of the program writes and the embedded engine converts. A value that
    // is no date raises 13.
    QString FechaSQL(const QVariant& fecha) const;

    // --- paths ---
    // The path with exactly one trailing "/" (stored "\" separators become "/"). An empty path stays
    // empty, so it never turns into the root folder.
    QString AgregaBarra(const QString& ruta) const;
    // The parts of a file path: drive ("C:" of a stored Windows path, else empty), folder with its
    // trailing "/", file name without extension, and extension without its dot.
    void DescomponeRuta(const QString& ruta, QString& unidad, QString& carpeta, QString& nombre, QString& extension) const;

    // --- windows ---
    // True when the widget is an element of a control array (it carries the "index" property).
    bool EsMatrizDeControles(const QWidget* control) const;
    // The common set-up of a window at its load: the regional settings and Spanish captions on the
    // standard buttons. Safe with a null window.
    void ConfiguraFormulario(QWidget* ventana, bool flag = false) const;
    // 0: the normal pointer (every waiting pointer removed); 11: the waiting pointer.
    void PunteroMouse(int puntero) const;
    // The date picker: shows a calendar and leaves the chosen date in the argument ("dd/mm/yyyy"
    // for the text form). Answers false and leaves the argument as it was when the operator closes
    // it without choosing.
    bool PideFecha(QString& fecha) const;
    bool PideFecha(QDate& fecha) const;
    // Tests and windowless runs replace the picker (it receives the proposed date).
    static void setSelectorFecha(std::function<std::optional<QDate>(const QDate&)> selector);

    // --- errors ---
    // The operator's error dialog: Abort, Retry and Ignore with the critical icon, the message
    // "Ha ocurrido el Siguiente Error (<number>) <description>" (and the datum when given), the
    // title "<source> <routine> - Aviso al operador!!!" (each part only when there is one). Answers 3, 4 (retry the failing
    // step) or 5 (go on with the next); 0 without any dialog for error number 0. The answer is logged to "QZERR.LOG" in the
    // data folder in the common log layout. Passwords in connection-string form
    // ("Pwd=...", "Password=...") are masked in what is shown and logged.
    int AvisoErrorComun(const base::VbError& error, const QVariant& dato = QVariant(),
                        const QString& rutina = QString()) const;
    int AvisoErrorComun(const std::exception& error, const QVariant& dato = QVariant(),
                        const QString& rutina = QString()) const;

    // --- stored passwords ---
    // A reversible encoding of a password (hexadecimal text of the UTF-8 bytes mixed with the key).
    // The key is a setting: the environment variable AGENDA_CLAVE_CODIFICACION, else the value set
    // with setClaveCodificacion, else the default key. This only keeps a password from being read
    // at a glance; it is no protection against someone who holds the key.
    QString CodificaClave(const QString& clave) const;
    // The plain text; a text that is not in the encoded form is returned as it is (older rows).
    QString DecodificaClave(const QString& codificada) const;
    static void setClaveCodificacion(const QString& clave);

private:
    static QString claveCodificacion();
};

// The global instance, created on first use.
UtilidadesComunes& gUtil();

// A code in the two alignments a fixed-width column may hold it in: first the form this program
// writes (CodigoFijo: "OT  ", "   1"), then the other one ("  OT", "1   "), which other programs
// of the suite and older rows use. A look-up compares with both ("TC IN (?, ?)", both bound), so
// an index on the code still serves; what the program writes keeps its own form. A code as long
// as the width or longer comes back trimmed, twice.
QVariantList FormasCodigo(const QVariant& codigo, int ancho = 4);

// Masks passwords in a text meant for a person or a log (the program's one routine for it).
using base::OcultaClaves;

// The error log "QZERR.LOG" the error dialogs write, one line per answer:
// "mm-dd-yyyy hh:mm:ss Rutina: <r> Mensaje <m> Respondió : <word>" ended by CR LF, the message on
// one line.
QString PalabraRespuesta(int respuesta);
QString LineaLog(const QDateTime& momento, const QString& rutina, const QString& mensaje, int respuesta);
// Appends a line to a log, created readable by the user alone and never through a symbolic link.
// Answers false when it could not be written; the caller goes on.
bool AnexaLinea(const QString& ruta, const QString& linea);

} // namespace inhouse
