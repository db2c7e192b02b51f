// The interface font the page widgets draw their texts with. Its family name is the one the
// forms were designed with; on this platform a font substitution maps it to an installed CJK
// font, so that the captions keep their look and Chinese file names their glyphs.
#ifndef QARN_PAGES_INTERFACE_FONT_H
#define QARN_PAGES_INTERFACE_FONT_H

#include <QFont>

// The family name the forms use ("微软雅黑").
QString interfaceFontFamily();

// The interface font at the point size and weight (QFont weights, 75 = bold).
QFont interfaceFont(int pointSize, int weight);

#endif
