// The RTF reader and writer: a file's bytes read as plain text and into a document, the document
// written back as RTF and read again.
#include "FuzzInput.h"
#include "platform/office/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString rtf = office::RtfFromBytes(fuzz::bytes(data, size));
    (void)office::RtfToPlainText(rtf);
    QTextDocument doc;
    office::RtfToDocument(rtf, &doc);
    const QString otra = office::DocumentToRtf(&doc);
    (void)office::RtfToBytes(otra);
    (void)office::RtfToPlainText(otra);
    return 0;
}
