// What the whole library shares: its one log handle, open from load to unload.
#ifndef QARN_NETCLIENT_LIBRARY_H
#define QARN_NETCLIENT_LIBRARY_H

#include "QarnCommonLog.h"

namespace qarn::netclient {

LumoLogHandle log_handle();

}  // namespace qarn::netclient

#endif
