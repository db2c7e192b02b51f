/*
 * Keeps a text box large enough for its plain text: each text change measures the content and
 * enlarges the widget where it is too small.
 */
#include "editor/graphics_text_edit.h"

#include <QFontMetrics>

GraphicsTextEdit::GraphicsTextEdit(QWidget* parent) : QTextEdit(parent) {}

void GraphicsTextEdit::setTextColour(const QColor& colour) {
    textColour_ = colour;
    setTextColor(colour);
}

void GraphicsTextEdit::on_textChanged() {
    const QFontMetrics metrics(font());
    const QString text = toPlainText();
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    int w = width();
    int h = height();
    // With a widest line of 100 pixels the box becomes at least 120 wide; a larger width stays.
    if (w < widest + 20) w = widest + 20;
    const int wantedHeight = document()->lineCount() * metrics.lineSpacing() + 40;
    if (h < wantedHeight) h = wantedHeight;
    if (w != width() || h != height()) resize(w, h);
    // After everything was deleted the cursor's format falls back to the default colour.
    if (text.isEmpty()) setTextColor(textColour_);
}
