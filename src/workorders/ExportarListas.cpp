/*
 * Turns a list model into an HTML page and saves it as Windows-1252 bytes. PaginaHtmlLista builds
 * the whole page in memory, escaping titles and cells, and EscribePaginaHtml encodes it and hands
 * it to base::GrabaArchivo. Escaping has to come before encoding, because cp1252 adds character
 * references whose "&" must stay as it is.
 */
#include "workorders/ExportarListas.h"
#include "base/ArchivoSeguro.h"

#include "base/Paths.h"

#include <QAbstractItemModel>
#include <QDir>

namespace workorders {

namespace {
const QString kFin = QStringLiteral("\r\n");

// Windows-1252 for the characters it has; anything else as a numeric character reference.
QByteArray cp1252(const QString& s) {
    // Position i holds the character of byte 0x80 + i, and 0 marks a byte without one: U+2019 is
    // at 18, so it becomes 0x92.
    static const ushort altos[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                     0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                     0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray r;
    r.reserve(s.size());
    for (const QChar ch : s) {
        const ushort c = ch.unicode();
        // In these two ranges the Unicode value and the byte are the same.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            r.append(char(c));
            continue;
        }
        // Stays -1 when the table lacks the character; U+0416 is then written as "&#1046;".
        int k = -1;
        for (int i = 0; i < 32; ++i)
            if (altos[i] == c) k = i;
        if (k >= 0) r.append(char(0x80 + k));
        else r.append("&#" + QByteArray::number(c) + ';');
    }
    return r;
}
} // namespace

QString CeldaHtml(int n) { return QStringLiteral("&nbsp;").repeated(std::max(0, n)); }

// Every "&" is dropped from the text, so "&Todas" gives "Ordenes de Trabajo (Todas)".
QString TituloOrdenesHtml(const QString& c) {
    return QStringLiteral("Ordenes de Trabajo (") + QString(c).remove(QLatin1Char('&')) + QLatin1Char(')');
}

QString TituloNotasPedidoHtml(const QString& c) {
    return QStringLiteral("Notas de Pedido(") + QString(c).remove(QLatin1Char('&')) + QLatin1Char(')');
}

QString CompletaNombreExportacion(const QString& nombre, const QString& extension) {
    // Compares the last four characters without regard to case: "lista.XLS" is kept, while "lista"
    // with ".htm" becomes "lista.htm". The extension must bring its own dot.
    const QString fin = nombre.right(4);
    if (fin.compare(QLatin1String(".htm"), Qt::CaseInsensitive) == 0 ||
        fin.compare(QLatin1String(".xls"), Qt::CaseInsensitive) == 0)
        return nombre;
    return nombre + extension;
}

// `columnas` holds model column numbers and sets both which columns appear and their order, the
// same for headers and rows. The title is escaped here, so it is passed as plain text.
QString PaginaHtmlLista(const QString& titulo, const QAbstractItemModel& modelo, const QList<int>& columnas) {
    QString p;
    auto linea = [&](const QString& l) { p += l + kFin; };
    const QString fondo = QDir(base::programDir()).filePath(QStringLiteral("stone.jpg"));
    linea(QStringLiteral("<html>"));
    linea(QString());
    linea(QStringLiteral("</head>"));
    linea(QString());
    linea(QStringLiteral("<body background=\"") + fondo.toHtmlEscaped() + QStringLiteral("\" text=\"navy\">"));
    linea(QStringLiteral("<br>"));
    linea(QStringLiteral("<H1 ALIGN = CENTER>") + titulo.toHtmlEscaped() + QStringLiteral("</H1>"));
    linea(QStringLiteral("<HR>"));
    linea(QStringLiteral("<br>"));
    linea(QStringLiteral("<br>"));
    linea(QStringLiteral("<TABLE Border=2 ALIGN = CENTER>"));
    linea(QStringLiteral("<TR>"));
    for (int c : columnas)
        linea(QStringLiteral("<TH bgcolor = \"yellow\">") + CeldaHtml(8) +
              modelo.headerData(c, Qt::Horizontal).toString().trimmed().toHtmlEscaped() + CeldaHtml(8));
    for (int f = 0; f < modelo.rowCount(); ++f) {
        QString fila = QStringLiteral("<TR> ");
        for (int c : columnas) {
            const QString t = modelo.index(f, c).data().toString().trimmed();
            // A blank cell gets a non-breaking space so that it is not empty in the bordered
            // table; it is added unescaped, unlike the data.
            fila += QStringLiteral("<TD>") + (t.isEmpty() ? QStringLiteral("&nbsp") : t.toHtmlEscaped());
        }
        linea(fila);
    }
    linea(QStringLiteral("</TABLE>"));
    linea(QStringLiteral("</BODY>"));
    linea(QStringLiteral("</HTML>"));
    return p;
}

bool EscribePaginaHtml(const QString& archivo, const QString& pagina, QString* error) {
    return base::GrabaArchivo(archivo, cp1252(pagina), error);
}

} // namespace workorders
