/*
 * Writes a table model into a workbook with libxlsxwriter: titles, a caption row and the data on
 * the first sheet. ExportToXlsx() settles the columns, checks the limits, opens a temporary file,
 * fills the sheet from top to bottom and closes it; the result replaces the target only if closing
 * succeeds and the export was not cancelled. Writer::cell() picks the cell type from the variant's
 * type and the column's CellKind, using the same parsers that ParseAmount() and
 * ParseDayFirstDate() expose. The library runs in constant-memory mode, so rows have to be written
 * in ascending order.
 */
#include "platform/office/XlsxExport.h"
#include "base/ArchivoSeguro.h"

#include "base/Clock.h"
#include "base/NumerosC.h"
#include "base/Paths.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>

namespace office {

namespace {

// The sheet format's own limits: rows, columns and characters in one cell.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr int kMaxText = 32767;

// UTF-16 to UTF-8 into a buffer that is reused from cell to cell.
void toUtf8(QStringView s, std::string& out) {
    // clear() keeps the capacity, so after the first long text further cells rarely allocate.
    out.clear();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t u = s[i].unicode();
        // A surrogate pair is one character: D83D DE00 joins into U+1F600 and comes out as F0 9F
        // 98 80. The extra ++i steps over the low half.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            u = QChar::surrogateToUcs4(char16_t(u), s[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            // Half a pair has no valid UTF-8 form, so the replacement character stands in for it.
            u = 0xFFFD;
        }
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            // Two bytes: "ñ" is U+00F1 and gives C3 B1.
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            // Three bytes: "€" is U+20AC and gives E2 82 AC.
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (u >> 18)));
            out.push_back(char(0x80 | ((u >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
}

// The result points into the caller's string, which must outlive it.
QStringView trimmedView(QStringView s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].isSpace()) ++a;
    while (b > a && s[b - 1].isSpace()) --b;
    return s.mid(a, b - a);
}

// Excel keeps dates from 1900 on; earlier ones go as text.
bool toExcelDate(QDate d, QTime t, lxw_datetime& out) {
    // On false nothing has been written to out, and the caller chooses another form for the value.
    if (!d.isValid() || d.year() < 1900 || d.year() > 9999) return false;
    if (!t.isValid()) t = QTime(0, 0);
    out.year = d.year();
    out.month = d.month();
    out.day = d.day();
    out.hour = t.hour();
    out.min = t.minute();
    // Seconds carry the milliseconds as a fraction: 30 s and 500 ms give 30.5.
    out.sec = t.second() + t.msec() / 1000.0;
    return true;
}

// Makes a name the sheet format accepts: "Ventas 1/2" becomes "Ventas 1_2", one apostrophe is
// taken off at either end, an empty result becomes "Hoja1", and the length is cut to 31.
QString sheetNameFor(const QString& wanted) {
    QString s = wanted;
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    s.replace(bad, QStringLiteral("_"));
    s = s.trimmed();
    if (s.startsWith(u'\'')) s.remove(0, 1);
    if (s.endsWith(u'\'')) s.chop(1);
    if (s.isEmpty()) s = QStringLiteral("Hoja1");
    return s.left(31);
}

// Gives the bare reason; fail() in ExportToXlsx() puts the common opening before it.
QString reasonFor(lxw_error e, const QString& path) {
    switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral(
                   "no se pudo crear el archivo \"%1\" (carpeta inexistente, sin permiso de escritura o archivo abierto por otro programa)")
            .arg(path);
    case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("no se pudo crear un archivo temporal");
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("memoria insuficiente");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
        return QStringLiteral("error al escribir el archivo \"%1\" (¿disco lleno?)").arg(path);
    default: return QString::fromUtf8(lxw_strerror(e));
    }
}

// ASCII digits only, because QChar::isDigit() would also accept the digits of other scripts.
bool soloDigitos(QStringView t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    return true;
}

// The amount parser behind ParseAmount, without allocations (it runs once per cell).
std::optional<double> amountFrom(QStringView text) {
    // Holds the text without its blanks, 63 characters at most; a longer text is no amount. num
    // below can be the same size because a kept character adds at most one to it.
    char buf[64];
    int n = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Blanks are dropped wherever they stand, so "$ 1 234" is read as "$1234".
        if (u == ' ' || u == 0xA0 || u == '\t') continue;
        if (u > 127 || n >= 63) return std::nullopt;
        buf[n++] = char(u);
    }
    int a = 0, b = n;
    bool neg = false;
    // Accounting style: (150,00) is -150. Each sign found flips neg, so "(-5)" is 5.
    if (b - a >= 2 && buf[a] == '(' && buf[b - 1] == ')') {
        neg = true;
        ++a;
        --b;
    }
    if (a < b && buf[a] == '-') {
        neg = !neg;
        ++a;
    }
    if (a < b && buf[a] == '$') ++a;
    // The minus may stand on either side of the currency sign: "-$5" and "$-5" are both -5.
    if (a < b && buf[a] == '-') {
        neg = !neg;
        ++a;
    }
    if (a < b && buf[b - 1] == '-') {
        neg = !neg;
        --b;
    }
    // Nothing but signs was given, as in "-" or "$".
    if (a >= b) return std::nullopt;

    // Whole part: digits, or groups of three after a first group of one to three, split by dots.
    char num[64];
    int m = 0, inGroup = 0, i = a;
    bool dots = false;
    for (; i < b && buf[i] != ','; ++i) {
        const char ch = buf[i];
        if (ch >= '0' && ch <= '9') {
            num[m++] = ch;
            ++inGroup;
        } else if (ch == '.') {
            // The first group may have one to three digits and later ones exactly three:
            // "1.234.567" passes, while "1234.567" and "1.23.456" stop here.
            if (inGroup == 0 || (!dots && inGroup > 3) || (dots && inGroup != 3)) return std::nullopt;
            dots = true;
            inGroup = 0;
        } else {
            return std::nullopt;
        }
    }
    // The last group has no dot after it and is tested here: "12.34" fails, and so does ",50",
    // which has no whole part.
    if (inGroup == 0 || (dots && inGroup != 3)) return std::nullopt;
    if (i < b) { // the decimal comma
        // A comma needs at least one digit after it, so "5," is refused.
        if (++i >= b) return std::nullopt;
        // from_chars reads a decimal point whatever the locale: "1.234,56" reaches it as
        // "1234.56".
        num[m++] = '.';
        for (; i < b; ++i) {
            if (buf[i] < '0' || buf[i] > '9') return std::nullopt;
            num[m++] = buf[i];
        }
    }
    double v = 0;
    const auto r = std::from_chars(num, num + m, v);
    // The number counts only when the whole buffer was consumed.
    if (r.ec != std::errc() || r.ptr != num + m) return std::nullopt;
    return neg ? -v : v;
}

// One exported column. Its place in the vector is the sheet column, while section is the model's
// column; a width of -1 means none was given.
struct Column {
    int section;
    QString caption;
    double widthPx;
    double widthChars;
    CellKind kind;
};

// A day-first date with an optional time, as day and wall-clock time: a cell needs no local
// date-time made for it.
bool dayFirstParts(const QString& text, QDate& day, QTime& time) {
    // Static, so the pattern is compiled once and not for each cell.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return false;
    int year = m.captured(3).toInt();
    // Two-digit years turn at 30: 29 is 2029 and 30 is 1930.
    if (m.captured(3).size() == 2) year += year < 30 ? 2000 : 1900;
    day = QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    // The pattern checks the shape alone; QDate refuses days such as 31/02.
    if (!day.isValid()) return false;
    time = QTime(0, 0);
    // Without a time the result is midnight, but an impossible one such as 25:00 rejects the whole
    // text, date included.
    if (m.hasCaptured(4)) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0);
        if (!time.isValid()) return false;
    }
    return true;
}

// Writes single cells. The formats belong to the workbook, so a Writer must not be used once
// workbook_close() has run, and buf_ is overwritten by each text.
class Writer {
public:
    Writer(lxw_workbook* wb, lxw_worksheet* ws) : wb_(wb), ws_(ws) {
        amount_ = workbook_add_format(wb);
        format_set_num_format(amount_, "#,##0.00");
        date_ = workbook_add_format(wb);
        format_set_num_format(date_, "dd/mm/yyyy");
        dateTime_ = workbook_add_format(wb);
        format_set_num_format(dateTime_, "dd/mm/yyyy hh:mm");
    }

    void text(lxw_row_t r, lxw_col_t c, QStringView s, lxw_format* f = nullptr) {
        // The library refuses longer strings, so the text is cut first. The cut counts UTF-16
        // units; if it splits a pair, toUtf8() turns the remaining half into U+FFFD.
        if (s.size() > kMaxText) s = s.left(kMaxText);
        toUtf8(s, buf_);
        worksheet_write_string(ws_, r, c, buf_.c_str(), f);
    }

    void cell(lxw_row_t r, lxw_col_t c, const QVariant& v, CellKind kind, bool trim) {
        // Returning without a write leaves the cell empty, which is how null and blank values come
        // out.
        if (!v.isValid()) return;
        const int type = v.typeId();
        switch (type) {
        case QMetaType::Nullptr: return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Double:
        case QMetaType::Float:
            // break leaves the switch for the string path below, so a number in a Text column is
            // stored as its text. The boolean and date cases do the same.
            if (kind == CellKind::Text) break;
            worksheet_write_number(ws_, r, c, v.toDouble(),
                                   kind == CellKind::Amount || kind == CellKind::Guess ? amountFor(v) : nullptr);
            return;
        case QMetaType::Bool:
            if (kind == CellKind::Text) break;
            worksheet_write_boolean(ws_, r, c, v.toBool(), nullptr);
            return;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            if (kind == CellKind::Text) break;
            // A plain date needs no time-zone work; a date-time is taken as the wall-clock time it shows.
            const QDateTime dt = type == QMetaType::QDate ? QDateTime() : v.toDateTime();
            const QDate day = type == QMetaType::QDate ? v.toDate() : dt.date();
            const QTime time = type == QMetaType::QDate ? QTime(0, 0) : dt.time();
            // dateCell() refuses years before 1900; a valid day such as 31/12/1899 is then written
            // as text, and an invalid one leaves the cell empty.
            if (dateCell(r, c, day, time, kind)) return;
            if (day.isValid()) {
                text(r, c,
                     time == QTime(0, 0) ? day.toString(QStringLiteral("dd/MM/yyyy"))
                                         : QDateTime(day, time).toString(QStringLiteral("dd/MM/yyyy hh:mm")));
            }
            return;
        }
        default: break;
        }

        const QString owned = type == QMetaType::QString ? QString() : v.toString();
        // A QString is read in place to avoid a copy per cell. The views below point into v or
        // owned, so both must live until the final text().
        const QString& str = type == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : owned;
        const QStringView t = trimmedView(str);
        if (t.isEmpty()) return;
        // Blankness and parsing use the trimmed text; trim decides only what is written when the
        // value stays a text.
        const QStringView out = trim ? t : QStringView(str);

        switch (kind) {
        case CellKind::Number:
        case CellKind::Amount:
            // This tests whether a value was parsed, not whether it is nonzero, so "0" is written
            // as a number. A text such as "s/d" falls through and stays as it is.
            if (const auto n = amountFrom(t)) {
                worksheet_write_number(ws_, r, c, *n, kind == CellKind::Amount ? amount_ : nullptr);
                return;
            }
            break;
        case CellKind::Date:
        case CellKind::DateTime: {
            QDate day;
            QTime time;
            if (dayFirstParts(t.toString(), day, time) && dateCell(r, c, day, time, kind)) return;
            break;
        }
        case CellKind::Guess: {
            // Bare digits are a code or a count (an account, a task, an order's number), not an
            // amount: a plain whole number, or a text where a number would drop its leading zeros
            // or its last digits.
            if (soloDigitos(t)) {
                // "007" and numbers of 16 digits or more go as text, since a sheet number keeps 15
                // significant digits; "0" alone is a number.
                if ((t.size() > 1 && t.front() == u'0') || t.size() > 15) text(r, c, t);
                else worksheet_write_number(ws_, r, c, double(t.toLongLong()), nullptr);
                return;
            }
            // Dots and commas mark an amount here: "1.234" becomes 1234 and "12,5" becomes 12.5,
            // both shown with two decimals.
            if (const auto n = amountFrom(t)) {
                worksheet_write_number(ws_, r, c, *n, amount_);
                return;
            }
            // As the lists have always done it: a date needs its first "/" after the second
            // character (so "1/2/2024" stays a text).
            const qsizetype slash = t.indexOf(u'/');
            if (slash >= 2) {
                QDate day;
                QTime time;
                if (dayFirstParts(t.toString(), day, time) && dateCell(r, c, day, time, CellKind::Auto)) return;
            }
            break;
        }
        default: break;
        }
        // Common end for texts and for values that did not parse as their column's kind.
        text(r, c, out);
    }

private:
    // Integers keep the general format even in an Amount column: an int 5 shows no decimals, a
    // double 5.0 shows two.
    lxw_format* amountFor(const QVariant& v) {
        const int t = v.typeId();
        return (t == QMetaType::Double || t == QMetaType::Float) ? amount_ : nullptr;
    }

    // Returns false with nothing written when the sheet cannot hold the date, so that the caller
    // can fall back to text.
    bool dateCell(lxw_row_t r, lxw_col_t c, QDate day, QTime time, CellKind kind) {
        lxw_datetime x;
        if (!toExcelDate(day, time, x)) return false;
        bool withTime = kind == CellKind::DateTime;
        // Date hides the time and DateTime shows it even at midnight; other kinds show it when it
        // is not midnight. The format affects the display alone, as the cell stores the time
        // either way.
        if (kind != CellKind::Date && kind != CellKind::DateTime) withTime = time.isValid() && time != QTime(0, 0);
        worksheet_write_datetime(ws_, r, c, &x, withTime ? dateTime_ : date_);
        return true;
    }

    lxw_workbook* wb_;
    lxw_worksheet* ws_;
    lxw_format* amount_;
    lxw_format* date_;
    lxw_format* dateTime_;
    std::string buf_;
};

} // namespace

std::optional<double> ParseAmount(const QString& text) { return amountFrom(text); }


// The result is in local time, from the same reading of the text that the cells use.
std::optional<QDateTime> ParseDayFirstDate(const QString& text) {
    QDate d;
    QTime t;
    if (!dayFirstParts(text, d, t)) return std::nullopt;
    return QDateTime(d, t);
}

// Takes columns in their order on screen: with sections dragged to 2, 0, 1 the list is 2, 0, 1.
// Columns already in base are dropped, and its other options are kept.
XlsxExportOptions OptionsFromHeader(const QHeaderView& header, XlsxExportOptions base) {
    base.columns.clear();
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical < 0) continue;
        const bool hidden = header.isSectionHidden(logical);
        // A hidden section is listed with width 0, the mark by which ExportToXlsx() leaves it out
        // when skipHidden is set.
        const int width = hidden ? 0 : header.sectionSize(logical);
        base.widthsPx.insert(logical, width);
        base.columns.append(logical);
    }
    return base;
}

XlsxExportResult ExportToXlsx(const QAbstractItemModel& model, const QString& path, const XlsxExportOptions& o) {
    // the list's date-times are read here by the thousand, whoever calls
    base::pinLocalZone();
    XlsxExportResult res;
    auto fail = [&](const QString& reason) {
        res.ok = false;
        res.error = QStringLiteral("No se pudo generar el archivo Excel: ") + reason;
        return res;
    };

    // The columns, in sheet order.
    QVector<int> sections = o.columns;
    // An empty list means the model's columns in their own order.
    if (sections.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c) sections.append(c);
    std::vector<Column> cols;
    for (int s : sections) {
        // Section numbers the model does not have are passed over without an error.
        if (s < 0 || s >= model.columnCount()) continue;
        const double w = o.widthsPx.value(s, -1);
        // A width must have been given and be 0 or less to hide a column; one without a width
        // stays.
        if (o.skipHidden && o.widthsPx.contains(s) && w <= 0) continue;
        CellKind kind = o.defaultKind;
        const QVariant declared = model.headerData(s, Qt::Horizontal, CellKindRole);
        if (declared.isValid()) kind = CellKind(declared.toInt());
        // A kind given in the options wins over the one declared by the model's header, which wins
        // over the default.
        kind = o.kinds.value(s, kind);
        cols.push_back(
            Column{s, model.headerData(s, Qt::Horizontal, Qt::DisplayRole).toString(), w, o.widthsChars.value(s, -1), kind});
    }
    if (cols.size() > size_t(kMaxCols))
        return fail(QStringLiteral("la lista tiene más columnas de las que admite una hoja de Excel"));

    QStringList titles;
    QList<int> titleCols;
    for (int i = 0; i < o.titles.size(); ++i) {
        // A blank title takes up no row. Both lists grow together so that a later title keeps the
        // column given for its original position.
        if (o.titles[i].trimmed().isEmpty()) continue;
        titles << o.titles[i];
        titleCols << qBound(0, o.titleColumns.value(i, 0), kMaxCols - 1);
    }
    const int gap = qMax(0, o.blankRowsAfterHeader);
    const int rowCount = model.rowCount();
    // Summed in 64 bits so that a huge row count cannot overflow; the 1 is the caption row. Rows
    // that includeRow would drop are counted too.
    if (qint64(rowCount) + titles.size() + 1 + gap > kMaxRows)
        return fail(QStringLiteral("la lista tiene más filas de las que admite una hoja de Excel (1.048.576)"));

    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    if (target.fileName().isEmpty()) return fail(QStringLiteral("no se indicó el nombre del archivo"));
    if (!dir.exists()) return fail(QStringLiteral("la carpeta \"%1\" no existe").arg(QDir::toNativeSeparators(dir.path())));
    if (target.isDir()) return fail(QStringLiteral("\"%1\" es una carpeta").arg(path));
    // The workbook is written under a temporary name beside the old one and takes its place only
    // once whole and on the disk.
    base::ArchivoSeguro destino(path);
    // The file object words its own errors, so fail()'s opening is not added.
    auto failWriting = [&] {
        res.ok = false;
        res.error = destino.error();
        return res;
    };
    if (!destino.abre()) return failWriting();
    // The library receives raw pointers into these arrays, so they are named variables and not
    // temporaries.
    const QByteArray tmpName = QFile::encodeName(destino.rutaTemporal());
    QByteArray tmpDir = QFile::encodeName(base::tempDir());

    // The library writes every number (cells, widths, margins) with the C library's printf: under
    // a desktop locale with a decimal comma that would be a workbook Excel cannot read.
    const base::NumerosEnC numerosC;
    lxw_workbook_options wo{};
    // A row is flushed once a later one begins, which keeps memory flat for long lists; nothing
    // may be written to an earlier row afterwards.
    wo.constant_memory = LXW_TRUE;
    wo.tmpdir = tmpDir.data();
    wo.use_zip64 = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(tmpName.constData(), &wo);
    if (!wb) return fail(QStringLiteral("memoria insuficiente"));
    std::string nameBuf;
    toUtf8(sheetNameFor(o.sheetName), nameBuf);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nameBuf.c_str());
    // If the name is refused, a null one lets the library choose its own.
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);

    lxw_format* titleFmt = workbook_add_format(wb);
    format_set_bold(titleFmt);
    format_set_font_size(titleFmt, o.titleFontSize);
    // Zero means no colour was asked for, and the title keeps the default.
    if (o.titleColor != 0) format_set_font_color(titleFmt, o.titleColor);
    lxw_format* headFmt = workbook_add_format(wb);
    if (o.boldHeader) format_set_bold(headFmt);
    if (o.colouredHeader) {
        format_set_bg_color(headFmt, 0x0000FF);
        format_set_font_color(headFmt, LXW_COLOR_WHITE);
        format_set_border(headFmt, LXW_BORDER_THIN);
    }

    Writer w(wb, ws);

    // Column widths: the width on screen, else one that fits the caption.
    for (size_t i = 0; i < cols.size(); ++i) {
        const lxw_col_t c = lxw_col_t(i);
        // A width in characters wins over one in pixels. With neither, the caption decides:
        // "Fecha" would give 7 and is raised to 10, while 20 letters give 22.
        if (cols[i].widthChars > 0) worksheet_set_column(ws, c, c, cols[i].widthChars, nullptr);
        else if (cols[i].widthPx > 0) worksheet_set_column_pixels(ws, c, c, uint32_t(qRound(cols[i].widthPx)), nullptr);
        else worksheet_set_column(ws, c, c, qMax(10, int(cols[i].caption.size()) + 2), nullptr);
    }

    // The next free sheet row, counted from 0; it only moves forward.
    lxw_row_t row = 0;
    for (int t = 0; t < titles.size(); ++t, ++row) {
        w.text(row, lxw_col_t(titleCols[t]), titles[t], titleFmt);
        // The note goes to the last column, unless the title itself sits there.
        if (t == 0 && !o.titleNote.isEmpty() && !cols.empty() && lxw_col_t(cols.size() - 1) != lxw_col_t(titleCols[t]))
            w.text(row, lxw_col_t(cols.size() - 1), o.titleNote, titleFmt);
    }
    // With two titles this is row 2, and with a gap of 1 the data begins at row 4.
    const lxw_row_t headerRow = row;
    for (size_t i = 0; i < cols.size(); ++i) {
        // A blank cell still carries the format, so a coloured caption row has no holes.
        if (cols[i].caption.isEmpty()) worksheet_write_blank(ws, headerRow, lxw_col_t(i), headFmt);
        else w.text(headerRow, lxw_col_t(i), cols[i].caption, headFmt);
    }
    row += 1 + gap;

    // At least 1, since the remainder below would otherwise divide by zero.
    const int every = qMax(1, o.progressEvery);
    bool cancelled = false;
    for (int r = 0; r < rowCount; ++r) {
        // Progress counts model rows, including those includeRow leaves out. A false answer from
        // the callback stops the export.
        if (o.progress && r % every == 0 && r > 0 && !o.progress(r, rowCount)) {
            cancelled = true;
            break;
        }
        if (o.includeRow && !o.includeRow(r)) continue;
        for (size_t i = 0; i < cols.size(); ++i)
            w.cell(row, lxw_col_t(i), model.index(r, cols[i].section).data(o.role), cols[i].kind, o.trimTexts);
        // Advances only for rows that were written, so filtered rows leave no gaps in the sheet.
        ++row;
        ++res.rows;
    }
    // The closing call reports completion and can still cancel.
    if (!cancelled && o.progress && !o.progress(rowCount, rowCount)) cancelled = true;

    if (!cols.empty()) {
        // The filter runs from the captions to the last row used; with no data and no gap that is
        // the caption row alone.
        if (o.autoFilter) worksheet_autofilter(ws, headerRow, 0, qMax(headerRow, row - 1), lxw_col_t(cols.size() - 1));
        // Freezing below the captions keeps the titles above them in view as well.
        if (o.freezeHeader) worksheet_freeze_panes(ws, headerRow + 1, 0);
    }
    // Repeats the captions at the top of each printed page.
    worksheet_repeat_rows(ws, headerRow, headerRow);
    if (o.landscape) worksheet_set_landscape(ws);
    // Adds empty sheets: a sheetCount of 3 gives Hoja2 and Hoja3, and 1 or less adds none.
    for (int n = 2; n <= o.sheetCount; ++n) {
        toUtf8(QStringLiteral("Hoja%1").arg(n), nameBuf);
        // A name taken by the first sheet leaves the choice to the library.
        if (!workbook_add_worksheet(wb, nameBuf.c_str())) workbook_add_worksheet(wb, nullptr);
    }

    // Cleared so that a value found after closing comes from the closing itself.
    errno = 0;
    // Closing assembles the file and frees the workbook with its sheets and formats. It also runs
    // after a cancel, because that is what releases them.
    const lxw_error err = workbook_close(wb);
    if (cancelled) {
        // Discarding the temporary file leaves an existing target as it was. A cancel is reported
        // as such even if closing failed, and res.rows keeps the rows written so far.
        destino.descarta();
        res.cancelled = true;
        return res;
    }
    if (err != LXW_NO_ERROR) {
        // The library leaves the system's reason for a failed write in errno: a full disk is said
        // as such.
        const int sistema = errno;
        destino.descarta();
        // Disk full, quota used up or file too large: the system's reason says more than the
        // library's code.
        if (sistema == ENOSPC || sistema == EDQUOT || sistema == EFBIG) {
            res.ok = false;
            res.error = base::MensajeEscritura(path, sistema);
            return res;
        }
        return fail(reasonFor(err, path));
    }
    // The temporary file takes the target's name here; until this succeeds the old workbook is
    // still in place.
    if (!destino.confirma()) return failWriting();
    res.ok = true;
    return res;
}

} // namespace office
