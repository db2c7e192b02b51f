// The four exports the TWAIN data source binds by name: initialise the layer (settings library
// and driver), ask whether a scanner is attached, open one behind ISaneInvoker, shut down.
#include <mutex>

#include "QarnSaneInvoker.h"
#include "QarnSaneXY.h"
#include "common/layer_log.h"
#include "common/texts.h"
#include "invoker/device_match.h"
#include "invoker/scanner.h"
#include "invoker/ui_binding.h"
#include "qarn_dialogkit/dialogkit.h"

using namespace qarn::sane;

namespace {

constexpr std::int32_t status_invalid_parameter = 256;

// The data sources of one process that started the layer. Each product's source is a module of
// its own, and all of them load this one library: the first initialize starts the layer and the
// last uninitialize ends it, so a second source neither starts it again under the first (whose
// open scanner would lose its handle) nor has it ended under it when the first closes. Recursive,
// so that exit work run on a thread inside one of the two (a signal handler's exit) does not wait
// for itself.
struct layer_users {
    std::recursive_mutex mutex;
    int count = 0;
};
layer_users& users() {
    static layer_users u;
    return u;
}

void tell_no_scanner() {
    const std::string caption = from_default("错误");
    const std::string text = from_default("没有找到扫描仪！");
    QS_LOG(ErrorLog, "%s: %s", caption.c_str(), text.c_str());
    // The open answers NoDS at once: the box is one nobody waits for, also with the settings
    // library (whose boxes hold their caller until answered).
    qarn::dialogkit::notice_box(static_cast<qarn::winmsg::window_handle>(find_main_wnd()), text,
                                caption, qarn::dialogkit::box_icon::error, from_default("确定"));
}

}  // namespace

QARN_SANE_DS_API std::int32_t initialize(void* parameter_block) {
    std::lock_guard<std::recursive_mutex> lock(users().mutex);
    if (users().count > 0) {
        ++users().count;
        return 0;
    }
    bind_ui_library();
    SANE_Int version = 0;
    const auto status =
        std::int32_t(sane_qarnsane_init_ex(&version, sane_device_event_callback, parameter_block));
    if (status == 0) users().count = 1;
    return status;
}

QARN_SANE_DS_API std::int32_t is_scanner_online(std::uint32_t device_id) {
    return enumerate_matching_devices(device_id).empty() ? 0 : 1;
}

QARN_SANE_DS_API std::int32_t open_scanner(std::uint32_t device_id, ISaneInvoker** invoker,
                                           bool show_message) {
    if (!invoker) return status_invalid_parameter;
    scanner* s = new scanner(device_id);
    const std::int32_t error = s->last_error();
    if (error == 0) {
        *invoker = s;
        return 0;
    }
    s->release();
    *invoker = nullptr;
    if (show_message) tell_no_scanner();
    return error;
}

QARN_SANE_DS_API std::int32_t uninitialize(void*) {
    std::lock_guard<std::recursive_mutex> lock(users().mutex);
    if (users().count > 1) {
        --users().count;
        return 0;
    }
    users().count = 0;
    sane_qarnsane_exit();
    if (ui_lib().close_ui) ui_lib().close_ui(-1);
    unbind_ui_library();
    return 0;
}
