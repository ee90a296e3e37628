#pragma once
// A rich-text box as the windows use it: its text travels to and from the database as RTF
// (TextRTF), as the suite's other programs write it; Text is the plain text.
#include <QTextEdit>

namespace ui {

class CajaTextoRico : public QTextEdit {
    Q_OBJECT
public:
    explicit CajaTextoRico(QWidget* parent = nullptr);

    // The whole text as RTF; setting it replaces the content (a text that is not RTF is plain).
    QString TextRTF() const;
    void setTextRTF(const QString& rtf);
    QString Text() const { return toPlainText(); }
    void setText(const QString& t) { setPlainText(t); }
};

} // namespace ui
