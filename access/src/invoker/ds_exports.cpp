// The four exports the TWAIN data source binds by name: initialise the layer (settings library
// and driver), ask whether a scanner is attached, open one behind ISaneInvoker, shut down.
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
    bind_ui_library();
    SANE_Int version = 0;
    return std::int32_t(
        sane_qarnsane_init_ex(&version, sane_device_event_callback, parameter_block));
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
    sane_qarnsane_exit();
    if (ui_lib().close_ui) ui_lib().close_ui(-1);
    unbind_ui_library();
    return 0;
}
