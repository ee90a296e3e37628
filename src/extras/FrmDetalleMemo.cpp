/*
 * Writes memos as HTML pages in a temporary folder and shows them in a text browser whose link
 * clicks come back as commands. Form_Load fixes the folder and the path of the list page; Mostrar
 * then writes the style sheet, runs the caller's statement to write the list and opens it, so the
 * statement must be set before Form_Load. A link carries the memo's ID in its file name:
 * wbExplorer_BeforeNavigate2 takes it out and either writes a detail page or stamps the memo as
 * read and rebuilds the list. Generar fills m_listados, and the links can read or update only the
 * IDs held there.
 */
#include "extras/FrmDetalleMemo.h"
#include "base/ArchivoSeguro.h"

#include "base/Clock.h"
#include "base/Paths.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "platform/ado/Ado.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextBrowser>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcMemos, "agenda.extras.memos")

namespace extras {

namespace {

// Text as it goes into a page: escaped, and characters outside Latin-1 as numeric references, so
// the page keeps the Latin-1 encoding its head declares.
QString html(const QString& texto) {
    QString r;
    // Escaping comes first, so the ampersands of the numeric references added in this loop are not
    // escaped again. The euro sign, code 8364, becomes a reference, while ñ, code 241, passes
    // through unchanged.
    for (const QChar c : texto.toHtmlEscaped()) {
        if (c.unicode() > 255) r += QStringLiteral("&#%1;").arg(c.unicode());
        else r += c;
    }
    // toHtmlEscaped leaves apostrophes alone, but the image and background paths stand in
    // single-quoted attributes, where an apostrophe in a folder name would end the value early.
    r.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return r;
}

// Joins the lines with CRLF and saves them as Latin-1, which cannot hold other characters, so row
// text must pass through html() first. A failed save becomes VbError 75, which Mostrar catches for
// the style sheet and the two page writers catch for themselves.
void escribe(const QString& ruta, const QStringList& lineas) {
    // The page replaces the earlier one only once written whole.
    const QByteArray bytes = (lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
    if (!base::GrabaArchivo(ruta, bytes))
        throw base::VbError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + QDir::toNativeSeparators(ruta),
                            QStringLiteral("FrmDetalleMemo"));
}

// Opens an outer table for the coloured frame, a detail table nested in its only cell, and that
// table's first row. Appending this list to lineas adds its three lines in order.
const QStringList kApertura = {
    QStringLiteral("<TABLE Border=0 CellPadding=3 CellSpacing=0 WIDTH=100%><TR CLASS=TableTitulo><td ALIGN=left >"),
    QStringLiteral("<TABLE CLASS=TableDetalles WIDTH=100%>"), QStringLiteral("<TR> ")};

// Closes what kApertura opened, innermost first: row, detail table, cell, outer row, outer table.
// Each kApertura needs one kCierre, or the blocks that follow would nest inside the open one.
const QString kCierre = QStringLiteral("</TR></TABLE></td></TR></TABLE>");

// Ends in a slash because cabecera puts the file name straight after it.
QString carpetaPrograma() { return QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/'); }

// The picture of a link when the installation provides it, else its word (links are white on the
// captions' colour, so the word is written in that colour on the white rows).
QString iconoOTexto(const QString& archivo, const QString& texto) {
    // The installed file may differ in letter case from the name asked for. The path found is
    // escaped for its single-quoted attribute; texto goes in as it is, so callers pass fixed words
    // only.
    const QString ruta = base::findFileNoCase(carpetaPrograma(), archivo);
    if (QFileInfo::exists(ruta)) return QStringLiteral("<img src='") + html(ruta) + QStringLiteral("'>");
    return QStringLiteral("<font color=#000066>") + texto + QStringLiteral("</font>");
}

} // namespace

FrmDetalleMemo::FrmDetalleMemo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mensajes Recibidos"));
    resize(556, 257);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    wbExplorer = new QTextBrowser(this);
    // The links name pages that mostly do not exist on disk, such as DetalleMemosVer_12.htm. With
    // automatic opening off, the browser only emits anchorClicked, and the slot decides what to
    // write and show.
    wbExplorer->setOpenLinks(false);
    wbExplorer->setOpenExternalLinks(false);
    v->addWidget(wbExplorer);
    connect(wbExplorer, &QTextBrowser::anchorClicked, this, &FrmDetalleMemo::wbExplorer_BeforeNavigate2);
}

void FrmDetalleMemo::Form_Load() {
    RutaTemporal = base::tempDir();
    // File names are appended directly to RutaTemporal here and in the page writers, so it must
    // end in a slash.
    if (!RutaTemporal.endsWith(QLatin1Char('/'))) RutaTemporal += QLatin1Char('/');
    ArchivoMemos = RutaTemporal + QStringLiteral("DetalleMemo.htm");
    Mostrar();
}

// Without the style sheet nothing more is done. Generar reports its own errors and returns
// normally, so Navegar runs whatever its outcome.
void FrmDetalleMemo::Mostrar() {
    try {
        GenerarEstilo();
    } catch (const base::VbError& e) {
        inhouse::gUtil().AvisoErrorComun(e, QVariant(), QStringLiteral("GenerarEstilo"));
        return;
    }
    Generar();
    Navegar(ArchivoMemos);
}

// The file name must match the relative HREF that cabecera writes, and the sheet must lie beside
// the pages, in the folder Navegar gives the browser as its search path.
void FrmDetalleMemo::GenerarEstilo() {
    escribe(
        RutaTemporal + QStringLiteral("StyleMemos.css"),
        {QStringLiteral("/* Documentador HTML style sheet */"),
         QStringLiteral("/* Define colores, fuentes y atributos de estilo  */"),
         QStringLiteral("/* Background de página */"),
         QStringLiteral("body { background-color: white }"),
         QStringLiteral("/* Colores de los enlaces */"),
         QStringLiteral("A:active { COLOR: white; text-decoration: none}"),
         QStringLiteral("A:link { COLOR: white; text-decoration: none }"),
         QStringLiteral("A:visited { COLOR: white; text-decoration: none }"),
         QStringLiteral("A {COLOR: white; text-decoration: none }"),
         QStringLiteral("/* Colores generales */"),
         QStringLiteral(".Header { background: #EEEEEE; font-size: 17; FONT-WEIGHT: bolder; color: black;}"),
         QStringLiteral(
             ".SubroutineHeader { COLOR: white; FONT-SIZE: 15; FONT-WEIGHT: bolder; Text-Decoration: Underline;}"),
         QStringLiteral("/* Colores de tabla */"),
         QStringLiteral(
             ".TableTitulo{ background: #000066; font-size: 11; FONT-FAMILY: Verdana; Text-Decoration: Bold; color: #FFFFFF; }"),
         QStringLiteral(".TableCaption { background: #000066; font-size: 10; FONT-FAMILY: Verdana; color: #FFFFFF;}"),
         QStringLiteral(".TableSubcaption { background: #EEEEEE; font-size: 12; FONT-WEIGHT: bolder; color: #AA00AA;}"),
         QStringLiteral(".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}"),
         QStringLiteral(".TableRow{ background: white; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
         QStringLiteral(".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
         QStringLiteral(".TableRowColor { background: #FFFFFF; }"),
         QStringLiteral(".RowHeader { background: #EEEEFF;}"),
         QStringLiteral(".TableCABDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}"),
         QStringLiteral(
             ".TableRowDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Italic;}"),
         QStringLiteral(
             ".TableCabeceraCaption{ font-size: 11; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}"),
         QStringLiteral(
             ".TableCabeceraValor{ font-size: 10; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}"),
         QStringLiteral(".TableCABpIE{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}"),
         QStringLiteral("/* Barra de navegación */"),
         QStringLiteral(".BotonEnabled {background-color:#EEEEFF; color:#0000FF;}"),
         QStringLiteral(".BotonDisabled {background-color:#CCCCFF; color:#000000;}")});
}

// Returns the page head as one string with the body tag left open, so each page writer must add
// the closing body and html tags. The folder is escaped but fondo is not, so it has to be a fixed
// file name.
QString FrmDetalleMemo::cabecera(const QString& fondo) const {
    const QString producto = QCoreApplication::applicationName();
    return QStringList{
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<META NAME=\"\"; GENERATOR; \"\"; CONTENT = \"\"") + html(producto) + QStringLiteral("\"\" > "),
        QStringLiteral(
            "<META HTTP-EQUIV=\"\"Content-Type\"\"; CONTENT = \"\"; Text / html; Charset = iso - 8859 - 1; \"\" > "),
        QStringLiteral("<!-- Generado por Documentador HTML - ") +
            base::Clock::workstationNow().date().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("-->"),
        QStringLiteral("<TITLE>MEMOS RECIBIDOS </TITLE>"),
        QStringLiteral("<LINK REL =\"stylesheet\" TYPE=\"text/css\" HREF=\"StyleMemos.css\" TITLE=\"Style\">"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<body link = white vlink = white background = '") + html(carpetaPrograma()) + fondo +
            QStringLiteral("'>")}
        .join(QStringLiteral("\r\n"));
}

void FrmDetalleMemo::Generar() {
    auto& util = inhouse::gUtil();
    // Declared outside the try so that the closing step after the catch can reach it on success
    // and on error alike.
    std::shared_ptr<ado::Recordset> rs;
    try {
        data::gBaseDatos().AbrirRecordset(m_sqlMemos, rs);
        // A statement that yields no open recordset is turned into an error here, so it reaches
        // the same handler as a failed query instead of being read as an empty list.
        if (!rs || rs->State() != ado::adStateOpen)
            throw base::VbError(3704, QStringLiteral("La operación no está permitida si el objeto está cerrado."),
                                QStringLiteral("Generar"));
        QStringList lineas{cabecera(QStringLiteral("memosFondo.jpg"))};
        // Emptied only once the recordset is open: after a failed query the set still matches the
        // list page written before, which is also left in place.
        m_listados.clear();
        // With no memos the dialog hides itself, yet the page is still written with just its head
        // and end, so an old list does not stay on disk. This can happen after a tick, when the
        // caller's statement leaves out memos already read.
        if (rs->data().rowCount() == 0) {
            hide();
        } else {
            const QString ver = iconoOTexto(QStringLiteral("eye.ico"), QStringLiteral("Ver"));
            const QString tildar = iconoOTexto(QStringLiteral("todo.ico"), QStringLiteral("Tildar"));
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                // The id is a number: it goes into the links as one, never as text from the row.
                bool ok = false;
                const qint64 id = rs->Fields().Item(QStringLiteral("ID")).Value().toLongLong(&ok);
                // A row without a numeric ID is left out, since no link could address it. The loop
                // header still moves to the next row.
                if (!ok) continue;
                m_listados.insert(id);
                lineas << kApertura;
                lineas << QStringLiteral("<TD CLASS=TableCaption> Ver </TD>")
                       << QStringLiteral("<TD CLASS=TableCaption> Tildar </TD>")
                       << QStringLiteral("<TD CLASS=TableCaption> De </TD>")
                       << QStringLiteral("<TD CLASS=TableCaption> Asunto </TD>") << QStringLiteral("</TR><TR>");
                lineas << QStringLiteral("<TD CLASS=TableRow><A HREF =DetalleMemosVer_%1.htm>%2</A></TD>").arg(id).arg(ver);
                // Replacing %1 fills both places, so ID 12 gives DetalleMemosTildar_12.htm?12. The
                // slot reads only the path of the address, so the part after the question mark
                // plays no role there.
                lineas << QStringLiteral(
                              "<TD CLASS=TableRow><A HREF =DetalleMemosTildar_%1.htm?%1>&nbsp&nbsp&nbsp%2</A></TD>")
                              .arg(id)
                              .arg(tildar);
                lineas << QStringLiteral("<TD CLASS=TableRow><font color=#000000>") +
                              html(util.ValorCampo(rs->Fields().Item(QStringLiteral("De")).Value()).trimmed()) +
                              QStringLiteral("</font></TD>");
                lineas << QStringLiteral("<TD CLASS=TableRow><font color=#000000>") +
                              html(util.ValorCampo(rs->Fields().Item(QStringLiteral("Asunto")).Value())) +
                              QStringLiteral("</font></TD>");
                lineas << kCierre;
            }
        }
        lineas << QStringLiteral("</body></html>");
        escribe(ArchivoMemos, lineas);
    } catch (const base::VbError& e) {
        util.AvisoErrorComun(e, QVariant(), QStringLiteral("Generar"));
    }
    // Runs after the catch, so a recordset opened before an error is closed too.
    if (rs) data::gBaseDatos().CierraRecordset(rs);
}

// Takes the ID as text from the link and checks it here. A blank one returns before anything is
// written; one that is not a number counts as not listed.
void FrmDetalleMemo::GenerarDetalle(const QString& id) {
    if (id.trimmed().isEmpty()) return;
    bool ok = false;
    const qint64 numero = id.trimmed().toLongLong(&ok);
    // A memo this viewer does not list is not read; its page is written all the same, with only
    // its head and end, so the page of the memo seen before never shows in its place.
    const bool listado = ok && m_listados.contains(numero);
    auto& util = inhouse::gUtil();
    std::shared_ptr<ado::Recordset> rs;
    try {
        QStringList lineas{cabecera(QStringLiteral("MemosFondo.jpg"))};
        if (listado)
            data::gBaseDatos().AbrirRecordset(QStringLiteral("SELECT * FROM MV_AGENDAMEMO WHERE ID = ?"), {numero}, rs);
        // rs stays null for a memo that is not listed, and the row may have gone since the list
        // was made. In both cases the loop is skipped without an error and the page has no tables.
        if (rs && rs->State() == ado::adStateOpen && rs->data().rowCount() > 0) {
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                const QVariant fecha = rs->Fields().Item(QStringLiteral("fecha")).Value();
                lineas << kApertura;
                lineas << QStringLiteral("<TD CLASS=TableCaption> Fecha </TD>")
                       << QStringLiteral("<TD CLASS=TableCaption> De </TD>")
                       << QStringLiteral("<TD CLASS=TableCaption> Asunto </TD>") << QStringLiteral("</TR><TR>");
                // A NULL date gives an empty cell. Without an am/pm marker in the format, the
                // hours run from 00 to 23.
                lineas << QStringLiteral("<TD CLASS=TableRow><font color=#000000>") +
                              html(fecha.isNull() ? QString()
                                                  : fecha.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))) +
                              QStringLiteral("</font></TD>");
                lineas << QStringLiteral("<TD CLASS=TableRow><font color=#000000>") +
                              html(util.ValorCampo(rs->Fields().Item(QStringLiteral("De")).Value()).trimmed()) +
                              QStringLiteral("</font></TD>");
                lineas << QStringLiteral("<TD CLASS=TableRow><font color=#000000>") +
                              html(util.ValorCampo(rs->Fields().Item(QStringLiteral("Asunto")).Value())) +
                              QStringLiteral("</font></TD>");
                // The page stacks three separate blocks for the memo: its date, sender and
                // subject, then the message, then the way back.
                lineas << kCierre << kApertura;
                lineas << QStringLiteral("<TD CLASS=TableCaption> Mensaje </TD>") << QStringLiteral("</TR><TR>");
                lineas << QStringLiteral("<TD CLASS=TableRow><font color=#000000>") +
                              html(util.ValorCampo(rs->Fields().Item(QStringLiteral("Mensaje")).Value()).trimmed()) +
                              QStringLiteral("</font></TD>");
                lineas << kCierre << kApertura;
                // This name differs in letter case from the file on disk. That does no harm,
                // because the slot compares it without regard to case and then opens ArchivoMemos
                // itself.
                lineas << QStringLiteral("<TD CLASS=TableCaption><A HREF =DetalleMemo.HTM> Volver </A></TD>") << kCierre;
            }
        }
        lineas << QStringLiteral("</body></html>");
        // Every memo's details go to this one file, so the slot must open exactly this name, and
        // Navegar has to make the browser read it again.
        escribe(RutaTemporal + QStringLiteral("DETALLEMEMOSVER.HTM"), lineas);
    } catch (const base::VbError& e) {
        util.AvisoErrorComun(e);
    }
    if (rs) data::gBaseDatos().CierraRecordset(rs);
}

void FrmDetalleMemo::Navegar(const QString& ruta) {
    // A fresh document every time: the browser would otherwise keep the page it read before.
    wbExplorer->clearHistory();
    wbExplorer->setSource(QUrl());
    // Lets the browser resolve relative names, such as the style sheet's, against the temporary
    // folder.
    wbExplorer->setSearchPaths({RutaTemporal});
    wbExplorer->setSource(QUrl::fromLocalFile(ruta));
    // The same page name written anew (the detail page of another memo) is read again.
    wbExplorer->reload();
}

// Takes the number between the underscore and the next dot, or gives -1 when either is missing or
// the text is not a number of zero or more. In DetalleMemosTildar_12.htm the underscore is at 18
// and the dot at 21, so two characters are read from 19, giving 12.
qint64 FrmDetalleMemo::idDeDireccion(const QString& nombre) {
    const int guion = int(nombre.indexOf(QLatin1Char('_')));
    const int punto = int(nombre.indexOf(QLatin1Char('.'), guion));
    if (guion < 0 || punto < 0) return -1;
    bool ok = false;
    const qint64 id = nombre.mid(guion + 1, punto - guion - 1).toLongLong(&ok);
    return ok && id >= 0 ? id : -1;
}

void FrmDetalleMemo::wbExplorer_BeforeNavigate2(const QUrl& direccion) {
    // Only the file name counts: the temporary folder may hold "_" in its path.
    const QString nombre = QFileInfo(direccion.path()).fileName();
    // Compared without regard to case, since the links are written in mixed case and the constant
    // here is in capitals. An address that fits none of the three branches is ignored.
    if (nombre.contains(QStringLiteral("DETALLEMEMOSVER"), Qt::CaseInsensitive)) {
        const int guion = int(nombre.indexOf(QLatin1Char('_')));
        const int punto = int(nombre.indexOf(QLatin1Char('.'), guion));
        if (guion < 0) return;
        // Without a dot the length is -1, which takes the rest of the name. The text goes on
        // unparsed, as GenerarDetalle does the number check and the look-up in m_listados.
        const QString id = nombre.mid(guion + 1, punto < 0 ? -1 : punto - guion - 1);
        if (id.trimmed().isEmpty()) return;
        GenerarDetalle(id);
        Navegar(RutaTemporal + QStringLiteral("DETALLEMEMOSVER.HTM"));
    } else if (nombre.contains(QStringLiteral("DETALLEMEMOSTILDAR"), Qt::CaseInsensitive)) {
        const qint64 id = idDeDireccion(nombre);
        // Only a memo this viewer lists is marked read.
        if (id < 0 || !m_listados.contains(id)) return;
        // The moment of reading comes from the workstation's clock, and both values are bound as
        // parameters.
        data::gBaseDatos().EjecutaConsultaSQL(QStringLiteral("UPDATE MV_AGENDAMEMO SET FECHALEIDO = ? WHERE ID = ?"),
                                              {base::Clock::workstationNow(), id});
        // The list is queried again so that the page and m_listados both reflect the change before
        // the page is shown.
        Generar();
        Navegar(ArchivoMemos);
    } else if (nombre.compare(QStringLiteral("DetalleMemo.HTM"), Qt::CaseInsensitive) == 0) {
        Navegar(ArchivoMemos);
    }
}

} // namespace extras
