#pragma once
// Printing of rich text: the contents of a rich-text box page by page inside set margins, with three
// centred header lines, a rule under them, a centred footer and the page number ("Página n") on
// every page. Margins are in twips from the edge of the paper.
//
//   ui::PrintRichText p;
//   p.setHeader("OT 0001-00000001X Fecha: 10/12/2025"); p.setHeader1("Cliente: ...");
//   p.setHeader2(" Tarea: 1 ..."); p.setFooter("Tecnico Asignado: ...");
//   p.setMarginTop(1000); ...
//   p.Imprimir(RtbDescripcion);            // the current printer; raises a VbError when it fails
//   p.Imprimir(*doc, &pdfPrinter);          // any printer (a PDF file, a preview)
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPrinter;
class QTextDocument;
class QTextEdit;

namespace ui {

// The page geometry of a print, in twips of the printable area.
struct GeometriaPagina {
    double d = 0; // the header band: MarginTop - top offset
    QRectF texto; // where the text goes
    QSizeF imprimible; // the printable area
};
GeometriaPagina CalculaGeometria(const QSizeF& imprimibleTwips, double offsetIzq, double offsetSup, long MarginTop,
                                 long MarginLeft, long MarginRight, long MarginBottom);

class PrintRichText {
public:
    long MarginTop() const { return m_top; }
    void setMarginTop(long v) { m_top = v; }
    long MarginLeft() const { return m_left; }
    void setMarginLeft(long v) { m_left = v; }
    long MarginRight() const { return m_right; }
    void setMarginRight(long v) { m_right = v; }
    long MarginBottom() const { return m_bottom; }
    void setMarginBottom(long v) { m_bottom = v; }
    QString Header() const { return m_header; }
    void setHeader(const QString& v) { m_header = v; }
    QString Footer() const { return m_footer; }
    void setFooter(const QString& v) { m_footer = v; }
    QString Header1() const { return m_header1; }
    void setHeader1(const QString& v) { m_header1 = v; }
    QString Header2() const { return m_header2; }
    void setHeader2(const QString& v) { m_header2 = v; }

    // Prints the box's text on the current printer as one job. Raises a VbError (482) when there
    // is no printer or the job cannot start.
    void Imprimir(QTextEdit* UnRichText);
    // Prints the document on the given printer; answers the number of pages.
    int Imprimir(const QTextDocument& documento, QPrinter* printer);

private:
    long m_top = 0, m_left = 0, m_right = 0, m_bottom = 0;
    QString m_header, m_footer, m_header1, m_header2;
};

// The message for a printer that is missing or cannot start: it names the printer (none: the default
// one) and where printers are set up.
QString FaltaImpresora(const QString& nombre);
// The current printer: the system's default printer, unless a program set another one.
QPrinter* ImpresoraActual();
void setImpresoraActual(QPrinter* printer); // nullptr restores the system's default

} // namespace ui
