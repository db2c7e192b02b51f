/* The base library's public interface: every LumoBase_* export, by area. */
#ifndef QARNBASE_H
#define QARNBASE_H

#include "qarnbase/types.h"
#include "qarnbase/image.h"
#include "qarnbase/image_ops.h"
#include "qarnbase/image_exchange.h"
#include "qarnbase/thread.h"
#include "qarnbase/pump.h"
#include "qarnbase/profile.h"
#include "qarnbase/path.h"
#include "qarnbase/code_page.h"
#include "qarnbase/buffer.h"

#endif
