// Image handles travel in the page widgets' signals as plain handle values; Qt needs the handle
// type declared to connect such signals (the record behind it stays opaque).
#pragma once

#include <QMetaType>

#include "QarnBase.h"

Q_DECLARE_OPAQUE_POINTER(LumoImage)
Q_DECLARE_METATYPE(LumoImage)
