/* The base library's public interface: every LumoBase_* export, by area. */
#ifndef QARNBASE_H
#define QARNBASE_H

#include "qarnbase/buffer.h"
#include "qarnbase/code_page.h"
#include "qarnbase/crash.h"
#include "qarnbase/image.h"
#include "qarnbase/image_exchange.h"
#include "qarnbase/image_ops.h"
#include "qarnbase/path.h"
#include "qarnbase/pipe.h"
#include "qarnbase/profile.h"
#include "qarnbase/pump.h"
#include "qarnbase/thread.h"
#include "qarnbase/types.h"

#endif
