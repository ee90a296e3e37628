#pragma once
// Rich text as the suite stores it: task descriptions, observations and typical texts are kept in
// the database as RTF, and the rich-text boxes of the windows read and write it.
//
// One reader and one writer:
//  - RtfToDocument() reads RTF (the classic word processors' output: WordPad, Word, the rich-edit
//    boxes of the suite) into a QTextDocument: paragraphs, fonts, sizes, bold, italic, underline,
//    strike, colours, highlight, alignment, indents, spacing, tabs, bullets and numbered lists,
//    line breaks, Unicode and Windows-1252 escapes, PNG/JPEG pictures. A text that is not RTF
//    (no "{\rtf" at its start) is read as plain text.
//  - DocumentToRtf() writes classic RTF (\rtf1\ansi\ansicpg1252\deff0, font and colour tables,
//    \'xx for the Windows-1252 letters, \uN? for the rest, \pn bullets) that those word processors
//    read, and that RtfToDocument() reads back with the same text and formatting.
//  - RtfToPlainText() gives the text alone (for lists and exports) without building a document.
// Malformed input (unbalanced braces, truncated text, bad escapes) never fails: what can be read is
// read.
#include <QByteArray>
#include <QString>

class QMimeData;
class QTextCursor;
class QTextDocument;
class QTextDocumentFragment;

namespace office {

// True when the text starts (after blanks) with "{\rtf".
bool IsRtf(const QString& text);

// Replaces the document's content by the RTF text (or by the plain text when it is not RTF).
void RtfToDocument(const QString& rtf, QTextDocument* doc);

// The whole document as RTF.
QString DocumentToRtf(const QTextDocument* doc);

// The selection of the cursor as a complete RTF text (for the clipboard's rich-text format).
QString SelectionToRtf(const QTextCursor& cursor);

// Clipboard: the selection as "text/plain" plus "text/rtf" and "application/rtf" (what word
// processors paste with its formatting). The caller owns the result.
QMimeData* SelectionToMimeData(const QTextCursor& cursor);
// An RTF (or plain) text as a fragment to insert at a cursor with its formatting.
QTextDocumentFragment RtfToFragment(const QString& rtf);

// The text of an RTF text: paragraphs separated by "\n", tabs kept, list bullets and hidden text
// left out. A text that is not RTF is returned unchanged.
QString RtfToPlainText(const QString& rtf);

// An RTF file's bytes as text: RTF is 7-bit, and stray 8-bit bytes are Windows-1252.
QString RtfFromBytes(const QByteArray& bytes);
// The RTF text as the bytes of a file (every character of DocumentToRtf's output is ASCII).
QByteArray RtfToBytes(const QString& rtf);

// Windows-1252: the Unicode character of a byte, and the byte of a character (-1 when it has none).
QChar FromCp1252(unsigned char byte);
int ToCp1252(QChar c);

} // namespace office
