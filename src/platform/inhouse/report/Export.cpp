/*
 * Turns a laid-out ReportDocument into a file on disk or a job on a printer. PDF and printer
 * output replay the finished pages through doc.paint, while text, CSV, HTML, RTF and the workbook
 * are rebuilt from the rows in doc.flow, each by a function that returns the complete content in
 * memory. writeFile picks the builder by type code and passes the bytes to writeBytes, so the disk
 * is touched only after the content exists. PDF output is drawn into a base::ArchivoSeguro
 * instead, and takes its place on disk through confirma(). Failures travel back as false plus a
 * Spanish reason in the optional error string.
 */
#include "platform/inhouse/report/Export.h"
#include "base/ArchivoSeguro.h"
#include "platform/inhouse/report/Expression.h"
#include "platform/inhouse/report/ReportEngine.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <functional>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace inhouse::report {

namespace {

// The result is false in every case, so a caller can store the reason and leave in one statement:
// return setError(...). A null error pointer just drops the message.
bool setError(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

// Makes the folder that will hold the file, with any missing parents: for "salida/mes/a.csv" that
// is "salida/mes". A bare file name has "." as its folder, which already exists, so nothing is
// created.
bool makeFolder(const QString& path, QString* error) {
    const QFileInfo fi(path);
    if (!fi.dir().exists() && !QDir().mkpath(fi.path()))
        return setError(error, QStringLiteral("No se pudo crear la carpeta %1").arg(fi.path()));
    return true;
}

// The && stops at a folder that can't be made, so no write is tried and the folder's own message
// stays in error.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    return makeFolder(path, error) && base::GrabaArchivo(path, bytes, error);
}

// ExactMatch keeps an unusual paper size as it is; the fuzzy policy could swap it for a standard
// size that is merely close, and the page would no longer agree with the layout.
QPageSize pageSizeOf(const ReportDocument& doc) {
    return QPageSize(doc.pageSizeMm, QPageSize::Millimeter, doc.paperName, QPageSize::ExactMatch);
}

void paintAll(QPainter& p, const ReportDocument& doc, const QRectF& target, const std::function<bool()>& newPage) {
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0) newPage();
        doc.paint(p, i, target);
    }
}

// ---- flowing formats ---------------------------------------------------------------------------

QByteArray textFile(const ReportDocument& doc) {
    // Horizontal scale of the text grid: two millimetres of paper to one character, so a cell at x
    // = 50 starts at column 25.
    constexpr double mmPerChar = 2.0;
    QString out;
    int lastPage = 0;
    for (const FlowRow& row : doc.flow) {
        // A change of page shows up only as one empty line; the text has no form feeds or page
        // headings of its own.
        if (row.page != lastPage) {
            out += QLatin1Char('\n');
            lastPage = row.page;
        }
        QString line;
        for (const FlowCell& c : row.cells) {
            // Line breaks inside a cell become spaces, because one flow row must stay one line of
            // text.
            const QString text = QString(c.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
            int col = static_cast<int>(std::lround(c.x / mmPerChar));
            // A right-aligned cell is placed by its right edge, less the length of the text. With
            // x = 100, w = 30 and "1.234" the edge is column 65 and the text starts at 60. Text
            // too long for its box would start left of it, so std::max holds it at the box's own
            // left column, here 50.
            if (c.align & Qt::AlignRight)
                col = std::max(col, static_cast<int>(std::lround((c.x + c.w) / mmPerChar)) - static_cast<int>(text.size()));
            // Pads up to the wanted column. When earlier text already reaches that far, nothing is
            // cut: the cell follows after a single space and the rest of the line drifts to the
            // right.
            if (line.size() < col) line += QString(col - line.size(), QLatin1Char(' '));
            else if (!line.isEmpty()) line += QLatin1Char(' ');
            line += text;
        }
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        out += line + QLatin1Char('\n');
    }
    return out.toUtf8();
}

// Quotes a field only when it holds a separator, a quote or a line break, and doubles the quotes
// inside: a;"b" becomes "a;""b""". A line break stays in the quoted field, so one record may span
// several lines of the file.
QString csvField(const QString& s) {
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')))
        return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return s;
}

// Each flow row becomes one record with its cells in stored order. Positions are ignored, so bands
// with different cells give records with different numbers of fields.
QByteArray csvFile(const ReportDocument& doc) {
    QString out;
    for (const FlowRow& row : doc.flow) {
        QStringList fields;
        for (const FlowCell& c : row.cells) fields << csvField(c.text);
        out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding; without it
    // accented letters are often read in the local code page.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// Every row is a table of its own, so that the column widths of one band do not push those of the
// next. Widths are percentages of the page width less 20 mm: on a 210 mm page the base is 190, and
// a cell 38 mm wide gets 20%.
QByteArray htmlFile(const ReportDocument& doc) {
    const double width = doc.pageSizeMm.width() - 20.0;
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                 "<style>body{font-family:'DejaVu Sans',Arial,sans-serif;font-size:10pt;}"
                                 "table{border-collapse:collapse;width:100%;}td{padding:1px 3px;vertical-align:top;}"
                                 "tr.detalle td{border-bottom:1px solid #e0e0e0;}</style>\n</head>\n<body>\n")
                      .arg(doc.title.toHtmlEscaped());
    for (const FlowRow& row : doc.flow) {
        out += row.kind == FlowRow::Detail ? QStringLiteral("<table><tr class=\"detalle\">") : QStringLiteral("<table><tr>");
        double cursor = 0;
        for (const FlowCell& c : row.cells) {
            // A gap of more than half a millimetre before the cell becomes an empty spacer cell.
            // With the cursor at 0 and the cell at x = 19 on a 190 mm base, the spacer is 10%
            // wide. std::max keeps narrow gaps from rounding to 0%.
            if (c.x > cursor + 0.5)
                out += QStringLiteral("<td width=\"%1%\"></td>")
                           .arg(std::max(1, static_cast<int>(std::lround((c.x - cursor) * 100 / width))));
            const QString align = (c.align & Qt::AlignRight)     ? QStringLiteral("right")
                                  : (c.align & Qt::AlignHCenter) ? QStringLiteral("center")
                                                                 : QStringLiteral("left");
            // Escaping has to come before the <br> and <b> tags are put in, or the tags themselves
            // would be escaped and show as text.
            QString text = c.text.toHtmlEscaped();
            text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            if (c.bold) text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
            out += QStringLiteral("<td width=\"%1%\" align=\"%2\">%3</td>")
                       .arg(std::max(1, static_cast<int>(std::lround(c.w * 100 / width))))
                       .arg(align, text);
            // std::max keeps the cursor at the furthest right edge so far; a short cell lying over
            // a wide one must not move it back and cause a false gap.
            cursor = std::max(cursor, c.x + c.w);
        }
        out += QStringLiteral("</tr></table>\n");
    }
    out += QStringLiteral("</body>\n</html>\n");
    return out.toUtf8();
}

QString rtfText(const QString& s) {
    QString out;
    for (const QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\line ");
        else if (c.unicode() < 128) out += c;
        else out += QStringLiteral("\\u%1?").arg(static_cast<short>(c.unicode()));
    }
    return out;
}

// Each flow row becomes one paragraph whose cells are placed with tab stops. Tab positions count
// from the left margin, and cell x values are used for them directly.
QByteArray rtfFile(const ReportDocument& doc) {
    // A twip is 1/1440 inch, so 210 mm becomes 210 * 1440 / 25.4 = 11906 after rounding. The
    // margins of 567 in the header are 10 mm in the same unit.
    auto twips = [](double mm) { return static_cast<int>(std::lround(mm * 1440.0 / 25.4)); };
    QString out =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}"
                       "{\\info{\\title %1}}\\paperw%2\\paperh%3\\margl567\\margr567\\margt567\\margb567\\f0\\fs18\n")
            .arg(rtfText(doc.title), QString::number(twips(doc.pageSizeMm.width())),
                 QString::number(twips(doc.pageSizeMm.height())));
    int lastPage = 0;
    for (const FlowRow& row : doc.flow) {
        if (row.page != lastPage) {
            out += QStringLiteral("\\page\n");
            lastPage = row.page;
        }
        // The stops are gathered apart from the text because RTF wants them in the paragraph
        // settings, ahead of the text that tabs to them.
        QString tabs, body;
        bool first = true;
        for (const FlowCell& c : row.cells) {
            const bool right = c.align & Qt::AlignRight;
            const bool center = c.align & Qt::AlignHCenter;
            // A plain left-aligned first cell at the margin needs no tab. Any other cell gets one
            // stop and one \tab, and the two must stay paired, or all later cells of the row land
            // on the wrong stop.
            if (!(first && c.x < 0.5 && !right && !center)) {
                // \tqr and \tqc set the kind of the \tx stop that follows them. A right-aligned
                // cell with x = 50 and w = 30 gets its stop at 80 mm, 4535 twips, and its text
                // ends there.
                if (right) tabs += QStringLiteral("\\tqr\\tx%1").arg(twips(c.x + c.w));
                else if (center) tabs += QStringLiteral("\\tqc\\tx%1").arg(twips(c.x + c.w / 2));
                else tabs += QStringLiteral("\\tx%1").arg(twips(c.x));
                body += QStringLiteral("\\tab ");
            }
            const QString text = rtfText(QString(c.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            // The braces limit \b to this cell; the next one starts without bold again.
            body += c.bold ? QStringLiteral("{\\b %1}").arg(text) : text;
            first = false;
        }
        // \pard clears the tab stops of the previous paragraph, which would otherwise carry over
        // and mix with those of this row.
        out += QStringLiteral("\\pard") + tabs + QLatin1Char(' ') + body + QStringLiteral("\\par\n");
    }
    out += QStringLiteral("}\n");
    return out.toLatin1();
}

// ---- workbook (Office Open XML in a stored ZIP) ------------------------------------------------

quint32 crc32(const QByteArray& data) {
    static quint32 table[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            // Eight steps of the bit-reversed polynomial, one per bit. For i = 128 seven shifts
            // leave 1, and the eighth step yields 0xEDB88320 itself.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) crc = table[(crc ^ static_cast<quint8>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Builds a ZIP archive in memory with uncompressed entries. add() appends a header and its data
// and remembers where they began; finish() then writes the central directory from those notes.
// Call finish() once and last: it appends to the same buffer, so an entry added afterwards would
// follow the directory.
class ZipWriter {
public:
    void add(const QString& name, const QByteArray& data) {
        Entry e;
        e.name = name.toUtf8();
        e.crc = crc32(data);
        e.size = static_cast<quint32>(data.size());
        // Must be read before the header is written, as the directory points at the header's first
        // byte. An entry named "a" with 3 bytes takes 30 + 1 + 3 = 34 bytes, so the next one has
        // offset 34.
        e.offset = static_cast<quint32>(m_out.size());
        le32(0x04034b50);
        le16(20);
        le16(0x0800); // names in UTF-8
        le16(0); // stored
        le16(0);
        le16(0x21); // 1980-01-01
        le32(e.crc);
        // Compressed and uncompressed size, in that order; they are equal because the data is
        // stored as it is.
        le32(e.size);
        le32(e.size);
        le16(static_cast<quint16>(e.name.size()));
        le16(0);
        m_out += e.name;
        m_out += data;
        m_entries.push_back(e);
    }
    // Writes one directory record per entry, repeating the CRC, sizes and name of its local
    // header, and then the closing record. Readers start from that closing record at the end, so
    // the field order and widths here are fixed by the format.
    QByteArray finish() {
        const quint32 start = static_cast<quint32>(m_out.size());
        for (const Entry& e : m_entries) {
            le32(0x02014b50);
            le16(20);
            le16(20);
            le16(0x0800);
            le16(0);
            le16(0);
            le16(0x21);
            le32(e.crc);
            le32(e.size);
            le32(e.size);
            le16(static_cast<quint16>(e.name.size()));
            le16(0);
            le16(0);
            le16(0);
            le16(0);
            le32(0);
            le32(e.offset);
            m_out += e.name;
        }
        // The directory's length is measured before the closing record is appended, which must not
        // count as part of it.
        const quint32 size = static_cast<quint32>(m_out.size()) - start;
        le32(0x06054b50);
        le16(0);
        le16(0);
        // The number of entries on this disk and in total; the archive has a single disk, so they
        // are the same.
        le16(static_cast<quint16>(m_entries.size()));
        le16(static_cast<quint16>(m_entries.size()));
        le32(size);
        le32(start);
        le16(0);
        return m_out;
    }

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0, size = 0, offset = 0;
    };
    // ZIP stores numbers low byte first whatever the machine's own order: 0x0800 goes out as 00
    // 08. le32 relies on this and sends its low half first.
    void le16(quint16 v) {
        m_out.append(static_cast<char>(v & 0xFF));
        m_out.append(static_cast<char>(v >> 8));
    }
    void le32(quint32 v) {
        le16(static_cast<quint16>(v & 0xFFFF));
        le16(static_cast<quint16>(v >> 16));
    }
    QByteArray m_out;
    std::vector<Entry> m_entries;
};

// Makes text fit for both element content and quoted attributes: toHtmlEscaped covers &, <, > and
// the double quote, and the sheet name relies on the last one.
QString xmlText(const QString& s) {
    QString out = s.toHtmlEscaped();
    // Control characters are not allowed in XML 1.0.
    out.removeIf([](QChar c) { return c.unicode() < 32 && c != QLatin1Char('\n') && c != QLatin1Char('\t'); });
    return out;
}

// Spreadsheet letters for a zero-based index: 0 is A, 25 is Z, 26 is AA. The letters have no zero
// digit, so the index is raised by one and one is taken off again at each step. For 27: 28 gives
// remainder 1, B, and leaves 1; that gives remainder 0, A, and leaves 0, hence "AB".
QString columnName(int index) {
    QString name;
    ++index;
    while (index > 0) {
        const int rem = (index - 1) % 26;
        name.prepend(QChar('A' + rem));
        index = (index - 1) / 26;
    }
    return name;
}

QByteArray workbookFile(const ReportDocument& doc) {
    // One column per distinct left edge of the detail cells (whole millimetres); other rows put
    // each cell in the column whose edge is nearest at or before it.
    std::set<int> edges;
    // The std::set drops repeated edges and keeps them sorted, and columnOf depends on that order.
    for (const FlowRow& row : doc.flow)
        if (row.kind == FlowRow::Detail)
            for (const FlowCell& c : row.cells) edges.insert(static_cast<int>(std::lround(c.x)));
    // A report without detail rows takes its columns from the cells of all rows instead.
    if (edges.empty())
        for (const FlowRow& row : doc.flow)
            for (const FlowCell& c : row.cells) edges.insert(static_cast<int>(std::lround(c.x)));
    const std::vector<int> cols(edges.begin(), edges.end());
    // With edges 0, 40 and 120 a cell at x = 60 falls in column 1. A cell left of the first edge
    // goes to column 0.
    auto columnOf = [&cols](double x) {
        const int xi = static_cast<int>(std::lround(x));
        int best = 0;
        for (int i = 0; i < static_cast<int>(cols.size()); ++i)
            if (cols[static_cast<size_t>(i)] <= xi) best = i;
        return best;
    };

    QString sheet =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    int r = 0;
    for (const FlowRow& row : doc.flow) {
        ++r;
        // The map puts the cells in column order whatever their order in the row, as the sheet
        // format expects ascending references within a row. It holds pointers into doc.flow, which
        // does not change here.
        std::map<int, const FlowCell*> byColumn;
        for (const FlowCell& c : row.cells) {
            // Two cells may fall in the same column, for instance two header texts between the
            // same edges. The later one moves right to the next free column, past the last edge if
            // need be, so no cell is overwritten.
            int col = columnOf(c.x);
            while (byColumn.count(col)) ++col;
            byColumn[col] = &c;
        }
        sheet += QStringLiteral("<row r=\"%1\">").arg(r);
        for (const auto& [col, cell] : byColumn) {
            const QString ref = columnName(col) + QString::number(r);
            const QString style = cell->bold ? QStringLiteral(" s=\"1\"") : QString();
            // A numeric raw value is stored as a number so that the spreadsheet can calculate with
            // it. Other values, and infinities or NaN, which have no form in a <v> element, go in
            // as the printed text.
            const QVariant n = isNumberValue(cell->raw) ? cell->raw : QVariant();
            if (n.isValid() && std::isfinite(n.toDouble())) {
                // Fifteen significant digits match a spreadsheet's precision and hide binary
                // noise: 0.30000000000000004 is written as 0.3. QString::number always uses a
                // decimal point, which the XML requires.
                sheet +=
                    QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(ref, style, QString::number(n.toDouble(), 'g', 15));
            } else {
                sheet += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"%2><is><t xml:space=\"preserve\">%3</t></is></c>")
                             .arg(ref, style, xmlText(cell->text));
            }
        }
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");

    QString title = doc.title.isEmpty() ? QStringLiteral("Reporte") : doc.title;
    // Spreadsheet programs refuse these characters in a sheet name, and names over 31 characters.
    // Removing comes before cutting, so the limit applies to what remains.
    title.remove(QRegularExpression(QStringLiteral("[\\\\/?*\\[\\]:]")));
    title = title.left(31);

    ZipWriter zip;
    // The parts refer to each other by path and id: the package relations lead to the workbook,
    // and its rId1 leads to sheet1.xml through workbook.xml.rels. Renaming or moving a part means
    // changing its content type, its relation and its entry name together.
    zip.add(
        QStringLiteral("[Content_Types].xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>");
    zip.add(
        QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>");
    zip.add(QStringLiteral("xl/workbook.xml"),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                           "<sheets><sheet name=\"%1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
                .arg(xmlText(title))
                .toUtf8());
    zip.add(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "</Relationships>");
    // The order of the cellXfs is what cells refer to: index 0 is the plain style and index 1,
    // used as s="1" above, has the bold font. A new style belongs after these two.
    zip.add(
        QStringLiteral("xl/styles.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font><font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>");
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8());
    return zip.finish();
}

// Accepts Spanish and English tray words in any case, ignoring outer blanks. Auto is returned both
// for "auto" and for an unknown word, so the caller has to look at known, which must not be null.
QPrinter::PaperSource paperSourceOf(const QString& tray, bool* known) {
    const QString t = tray.trimmed().toLower();
    *known = true;
    if (t == QLatin1String("superior") || t == QLatin1String("upper") || t == QLatin1String("onlyone"))
        return QPrinter::Upper;
    if (t == QLatin1String("inferior") || t == QLatin1String("lower")) return QPrinter::Lower;
    if (t == QLatin1String("medio") || t == QLatin1String("middle")) return QPrinter::Middle;
    if (t == QLatin1String("manual")) return QPrinter::Manual;
    if (t == QLatin1String("sobre") || t == QLatin1String("envelope")) return QPrinter::Envelope;
    if (t == QLatin1String("automatica") || t == QLatin1String("automática") || t == QLatin1String("auto"))
        return QPrinter::Auto;
    *known = false;
    return QPrinter::Auto;
}

} // namespace

// A new type has to be added here, in fileTypeExtension, in fileTypeFromName and in the switch of
// writeFile.
bool isKnownFileType(int type) {
    return type == filetype::Csv || type == filetype::Rpt || type == filetype::Text || type == filetype::Rtf ||
           type == filetype::Html || type == filetype::Xls || type == filetype::Pdf;
}

QString fileTypeExtension(int type) {
    switch (type) {
    case filetype::Csv: return QStringLiteral("CSV");
    case filetype::Rpt: return QStringLiteral("RPT");
    case filetype::Text: return QStringLiteral("TXT");
    case filetype::Rtf: return QStringLiteral("RTF");
    case filetype::Html: return QStringLiteral("HTML");
    case filetype::Xls: return QStringLiteral("XLS");
    case filetype::Pdf: return QStringLiteral("PDF");
    default: return QString();
    }
}

// Only what follows the last dot counts, so "ventas.norte.xlsx" is read as "XLSX"; a word without
// a dot is taken whole. Every extension given by fileTypeExtension is recognised here and leads
// back to the same type.
int fileTypeFromName(const QString& name) {
    QString n = name.trimmed().toUpper();
    if (n.contains(QLatin1Char('.'))) n = n.section(QLatin1Char('.'), -1);
    if (n == QLatin1String("PDF")) return filetype::Pdf;
    if (n == QLatin1String("HTML") || n == QLatin1String("HTM")) return filetype::Html;
    if (n == QLatin1String("RTF")) return filetype::Rtf;
    if (n == QLatin1String("XLS") || n == QLatin1String("XLSX")) return filetype::Xls;
    if (n == QLatin1String("RPT")) return filetype::Rpt;
    if (n == QLatin1String("CSV")) return filetype::Csv;
    if (n == QLatin1String("TXT") || n == QLatin1String("TEXT")) return filetype::Text;
    return 0;
}

namespace {

// The document as a PDF file, `copies` times (page by page when not collated). The file takes the
// place of an earlier one only once written whole: a full disk or a kill leaves the earlier one.
bool writePdfCopies(const ReportDocument& doc, const QString& path, int copies, bool collate, QString* error) {
    if (doc.pageCount() == 0) return setError(error, QStringLiteral("El reporte no tiene páginas"));
    if (!makeFolder(path, error)) return false;
    base::ArchivoSeguro file(path);
    if (!file.abre()) return setError(error, file.error());
    {
        // The inner block makes the painter and the PDF writer go away before confirma() below, so
        // the PDF's closing data is already in the file when it is confirmed. The early return on
        // a failed begin() never reaches confirma().
        QPdfWriter pdf(file.dispositivo());
        pdf.setResolution(720);
        pdf.setTitle(doc.title);
        pdf.setCreator(QStringLiteral("agenda"));
        // Portrait takes width and height just as doc.pageSizeMm gives them, so a wide page stays
        // wide. Without margins the target rectangle below covers the full sheet; at 720 dots per
        // inch 210 mm come to about 5953 units.
        pdf.setPageLayout(QPageLayout(pageSizeOf(doc), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p;
        if (!p.begin(&pdf)) return setError(error, QStringLiteral("No se pudo generar el PDF %1").arg(path));
        const QRectF target(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));
        bool first = true;
        auto page = [&](int i) {
            // begin() already opens the first page, so newPage() is called before each page except
            // the first; calling it after each would leave a blank sheet at the end.
            if (!first) pdf.newPage();
            doc.paint(p, i, target);
            first = false;
        };
        // Two pages in two copies come out as 1, 2, 1, 2 when collated and as 1, 1, 2, 2
        // otherwise. With one copy both orders are the same.
        if (collate || copies == 1) {
            for (int c = 0; c < copies; ++c)
                for (int i = 0; i < doc.pageCount(); ++i) page(i);
        } else {
            for (int i = 0; i < doc.pageCount(); ++i)
                for (int c = 0; c < copies; ++c) page(i);
        }
        p.end();
    }
    if (!file.confirma()) return setError(error, file.error());
    return true;
}

} // namespace

bool writePdf(const ReportDocument& doc, const QString& path, QString* error) {
    return writePdfCopies(doc, path, 1, true, error);
}

// The type code alone decides the format; the extension of path is not looked at. A blank path is
// refused before any folder is made.
bool writeFile(const ReportDocument& doc, const QString& path, int fileType, QString* error) {
    if (path.trimmed().isEmpty()) return setError(error, QStringLiteral("No se indicó el archivo de salida del reporte"));
    switch (fileType) {
    case filetype::Pdf: return writePdf(doc, path, error);
    case filetype::Rpt: return writeBytes(path, QJsonDocument(savedDataJson(doc)).toJson(QJsonDocument::Compact), error);
    case filetype::Text: return writeBytes(path, textFile(doc), error);
    case filetype::Csv: return writeBytes(path, csvFile(doc), error);
    case filetype::Html: return writeBytes(path, htmlFile(doc), error);
    case filetype::Rtf: return writeBytes(path, rtfFile(doc), error);
    case filetype::Xls: return writeBytes(path, workbookFile(doc), error);
    default: return setError(error, QStringLiteral("Tipo de archivo de salida desconocido: %1").arg(fileType));
    }
}

// Sends the pages to a printer, or to a PDF when outputFile is set. The order matters: first the
// printer is chosen, then layout, tray and copies are set, and only then does painting begin.
bool printDocument(const ReportDocument& doc, const PrinterSettings& settings, QString* error) {
    if (doc.pageCount() == 0) return setError(error, QStringLiteral("El reporte no tiene páginas"));
    const int copies = std::max(1, settings.copies);
    // To a file: the PDF goes through the program's writer, never written in place.
    if (!settings.outputFile.isEmpty()) return writePdfCopies(doc, settings.outputFile, copies, settings.collate, error);
    QPrinter printer(QPrinter::HighResolution);
    {
        QPrinterInfo info;
        if (!settings.printerName.trimmed().isEmpty()) info = QPrinterInfo::printerInfo(settings.printerName.trimmed());
        // Reached with a null info both when no name was given and when the named printer was not
        // found. The message below tells the two cases apart.
        if (info.isNull()) info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return setError(error,
                            settings.printerName.trimmed().isEmpty()
                                ? QStringLiteral("No hay ninguna impresora instalada")
                                : QStringLiteral("No se encuentra la impresora %1 ni hay una impresora predeterminada")
                                      .arg(settings.printerName.trimmed()));
        printer.setPrinterName(info.printerName());
        printer.setOutputFormat(QPrinter::NativeFormat);
    }
    printer.setDocName(doc.title.isEmpty() ? QStringLiteral("Reporte") : doc.title);
    // Full page puts the origin at the corner of the paper instead of the printable area, in line
    // with the zero margins and with the target taken from paperRect.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(pageSizeOf(doc), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    if (!settings.tray.trimmed().isEmpty()) {
        bool known = false;
        const QPrinter::PaperSource source = paperSourceOf(settings.tray, &known);
        // An unknown tray name is not an error: the printer keeps its own paper source.
        if (known) printer.setPaperSource(source);
    }
    // Where the device makes the copies itself it is told how many; otherwise the pages are sent
    // once per copy.
    printer.setCopyCount(copies);
    printer.setCollateCopies(settings.collate);
    // The count is read back because a device may not accept the number it was given; only an
    // exact match lets it make the copies.
    const bool deviceCopies = printer.supportsMultipleCopies() && printer.copyCount() == copies;
    const int passes = deviceCopies ? 1 : copies;
    // The copies now come from the loops below, so the device must print each page once: three
    // passes with a copy count of three would give nine copies.
    if (!deviceCopies) printer.setCopyCount(1);

    QPainter p;
    if (!p.begin(&printer))
        return setError(error, QStringLiteral("No se pudo iniciar la impresión en %1")
                                   .arg(settings.outputFile.isEmpty() ? printer.printerName() : settings.outputFile));
    const QRectF target(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size());
    bool first = true;
    auto nextPage = [&printer] { return printer.newPage(); };
    // Covers collated output and the single pass where the device makes the copies. In the
    // remaining case, uncollated with several passes, this loop paints nothing and the block after
    // it repeats each page in turn.
    for (int c = 0; c < passes; ++c) {
        if (settings.collate || passes == 1) {
            for (int i = 0; i < doc.pageCount(); ++i) {
                if (!first) nextPage();
                doc.paint(p, i, target);
                first = false;
            }
        }
    }
    if (!settings.collate && passes > 1) {
        for (int i = 0; i < doc.pageCount(); ++i)
            for (int c = 0; c < passes; ++c) {
                if (!first) nextPage();
                doc.paint(p, i, target);
                first = false;
            }
    }
    // end() can fail although begin() worked, so success is reported only after it.
    if (!p.end()) return setError(error, QStringLiteral("La impresora rechazó el trabajo"));
    return true;
}

} // namespace inhouse::report
