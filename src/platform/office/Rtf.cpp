// Rich text: what the reader and the writer share (the Windows-1252 code page, the RTF test and
// the file bytes). The reader is in RtfLector.cpp, the document it builds in RtfDocumento.cpp and
// the writer in RtfEscritor.cpp.
#include "platform/office/Rtf.h"

#include <QTextDocument>
#include <QTextDocumentFragment>

namespace office {

// ---------------------------------------------------------------------------------------------
// Windows-1252

namespace {

// 0x80..0x9F; the five bytes the code page leaves undefined map to the same C1 code point, as
// Windows itself converts them.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QChar FromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return QChar(kCp1252High[byte - 0x80]);
    return QChar(char16_t(byte));
}

int ToCp1252(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u) return 0x80 + i;
    return -1;
}

bool IsRtf(const QString& text) {
    int i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    return QStringView(text).mid(i, 5) == u"{\\rtf";
}

QString RtfFromBytes(const QByteArray& bytes) {
    // Latin-1 keeps one character per byte (so \bin data stays intact); the parser reads stray
    // 0x80..0x9F as the Windows-1252 letters they are.
    return QString::fromLatin1(bytes);
}

QByteArray RtfToBytes(const QString& rtf) {
    QByteArray out;
    out.reserve(rtf.size());
    for (QChar c : rtf) {
        const int b = ToCp1252(c);
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QTextDocumentFragment RtfToFragment(const QString& rtf) {
    QTextDocument doc;
    RtfToDocument(rtf, &doc);
    return QTextDocumentFragment(&doc);
}

} // namespace office
