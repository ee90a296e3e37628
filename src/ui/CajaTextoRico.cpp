/*
 * Both RTF accessors work on the editor's own live document through the office converters, so no
 * second copy of the text is held here.
 */
#include "ui/CajaTextoRico.h"

#include "platform/office/Rtf.h"

namespace ui {

CajaTextoRico::CajaTextoRico(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(true); }

QString CajaTextoRico::TextRTF() const { return office::DocumentToRtf(document()); }

void CajaTextoRico::setTextRTF(const QString& rtf) { office::RtfToDocument(rtf, document()); }

} // namespace ui
