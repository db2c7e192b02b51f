// Qt's process-wide objects that the application object's constructor makes and uses again
// before it returns, made ahead of it by a library that makes its own application object on a
// thread of its own. Qt destroys such objects at exit newest first, so an exit handler registered
// after this call runs before they go, while one registered before the constructor would run
// after what the constructor made of them.
#ifndef QARN_QTDISPLAY_EARLY_OBJECTS_H
#define QARN_QTDISPLAY_EARLY_OBJECTS_H

#include <functional>

namespace qarn::qtdisplay {

// The plug-in folders, the style factory, palette, pens, brushes, text formats, an image, the
// locale and the conversion of a colour name: each made by a small call. Before the process has
// an application object.
void make_objects_before_the_application();

// Once the application object exists: the font database's own object, its filling, the first
// text laid out in the default font (a Latin and a Chinese one, with the font engines and their
// fallbacks), the icon loader, the pixmap cache: each step followed by `between`, which registers
// the library's exit handler again and answers false once the process has begun to end; false then,
// and the steps stop there.
bool make_first_use_objects(const std::function<bool()>& between);

}  // namespace qarn::qtdisplay

#endif
