// Where a program's main window opens: as large as it asks for and its contents need, within the
// available room of its screen with its frame, centred there. The maintenance tool shares it.
#ifndef QARN_APP_SHELL_WINDOW_PLACEMENT_H
#define QARN_APP_SHELL_WINDOW_PLACEMENT_H

#include <QSize>

class QWidget;

namespace qarn::app {

// Resizes the top-level window to `preferred` grown to its size hint, bounded by the available
// geometry of its screen less its frame (measured once shown, else the style's title bar), and
// centres it in that room.
void fitToScreen(QWidget& window, QSize preferred);

}  // namespace qarn::app

#endif
