// The icons of the main window's actions: which action shows which picture of the program's
// resources (drawn at build time, under :/images/image_rsc/).
#ifndef QARN_APP_SHELL_ACTION_ICONS_H
#define QARN_APP_SHELL_ACTION_ICONS_H

#include <cstddef>

class QObject;

namespace qarn::app {

struct ActionIcon {
    const char* name;      // object name of the action
    const char* resource;  // resource path of its picture
};

extern const ActionIcon kActionIcons[];
extern const std::size_t kActionIconCount;

// Gives every action of the table found among the window's children its icon.
void applyActionIcons(QObject& window);

}  // namespace qarn::app

#endif
