// The image editor's pictures, from the page widgets' tests and the main window's: a letter page
// and the same annotations drawn over it with the editor's tools, as a user's mouse would.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

class Dialog_ImageEditor;

namespace pages_test {

// A letter page with lines of "text", so that the annotations stand out.
QImage letterPage();

// With a 5 pixel pen: a rectangle, an arrow, a stroke and a mask over the letter page, then a
// click with the text tool at textAt; the text goes into the box that click opened. Whether a
// box opened.
bool annotateLetterPage(Dialog_ImageEditor& dialog, QPointF textAt, const QString& text);

}  // namespace pages_test
