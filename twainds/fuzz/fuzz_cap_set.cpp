// Fuzzes the readers of MSG_SET requests: every option shape, the login record, the log path
// and the registration's own settable capabilities get containers of arbitrary bytes, as a
// hostile or confused application could send them. Nothing may be read outside the container
// or past a missing terminating zero, and every answer is a TWAIN result.
//
// Input: the capability (1 byte, an index into the table below), the container type (1 byte),
// then the container's bytes (at most 4096).
#include <qarn_twain/twain.h>

#include <cstdint>
#include <cstring>

#include "support/caps_host.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

fake_option option(std::int32_t type, std::int32_t flags, fake_value current,
                   std::vector<fake_value> list = {}) {
    fake_option o;
    o.type = type;
    o.flags = flags;
    o.size = type == qarn::sane::option_type_string ? 16 : 4;
    o.current = current;
    o.def = current;
    o.list = std::move(list);
    o.min = o.max = o.step = current;
    return o;
}

const TW_UINT16 k_caps[] = {
    0x8801, 0x8802, 0x8803, 0x8804, 0x8805, 0x8806, 0x8807, 0x8808, 0x8809, 0x9900, 0x9903, 0x8851,
    ICAP_JPEGQUALITY, ICAP_UNITS, CAP_AUTOFEED, ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, ICAP_BITORDER,
    // The negotiated standard and maker capabilities.
    CAP_XFERCOUNT, ICAP_PIXELTYPE, ICAP_PIXELFLAVOR, ICAP_BITDEPTH, ICAP_BRIGHTNESS, ICAP_GAMMA,
    ICAP_FILTER, ICAP_COMPRESSION, ICAP_XFERMECH, CAP_INDICATORS, CAP_DUPLEXENABLED,
    ICAP_XRESOLUTION, ICAP_ROTATION, ICAP_ORIENTATION, ICAP_AUTOSIZE, ICAP_AUTODISCARDBLANKPAGES,
    CAP_DOUBLEFEEDDETECTION, 0x8018, 0x8022, 0x8091, 0x8107, 0x8097,
    // The standard and maker capabilities served by the source itself.
    ICAP_SUPPORTEDSIZES, CAP_FEEDERENABLED, ICAP_AUTOMATICCOLORENABLED, 0x8113, CAP_LANGUAGE,
    ICAP_THRESHOLD, 0x8092, 0x8007, ICAP_IMAGEFILEFORMAT, CAP_CAMERASIDE, ICAP_AUTOMATICROTATE,
    0x8037, 0x8104, 0x887F, 0x8880, 0x8881, 0x9901};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2 || size > 4098) return 0;
    using namespace qarn::sane;
    caps_host host;
    auto& o = host.scanner.options;
    o[0x8801] = option(option_type_bool, 0, true);
    o[0x8802] = option(option_type_int, 0, std::int32_t(1));
    o[0x8803] = option(option_type_int, option_flag_range, std::int32_t(1));
    o[0x8804] = option(option_type_int, option_flag_list, std::int32_t(1), {std::int32_t(1)});
    o[0x8805] = option(option_type_fixed, 0, 1.0f);
    o[0x8806] = option(option_type_fixed, option_flag_range, 1.0f);
    o[0x8807] = option(option_type_fixed, option_flag_list, 1.0f, {1.0f});
    o[0x8808] = option(option_type_string, 0, std::string("a"));
    o[0x8809] = option(option_type_string, option_flag_list, std::string("a"), {std::string("a")});
    if (host.open() != TWRC_SUCCESS) return 0;

    const TW_UINT16 id = k_caps[bytes[0] % (sizeof k_caps / sizeof k_caps[0])];
    const TW_UINT16 con = static_cast<TW_UINT16>(TWON_ARRAY + bytes[1] % 4);
    TW_HANDLE handle = QarnTwain_MemAllocate(static_cast<TW_UINT32>(size - 2));
    if (!handle) return 0;
    std::memcpy(QarnTwain_MemLock(handle), bytes + 2, size - 2);
    QarnTwain_MemUnlock(handle);
    for (TW_UINT16 msg : {MSG_SET, MSG_GETCURRENT}) {
        cap_answer a = host.ask(id, msg, TW_CAPABILITY{id, con, handle});
        if (a.cap.hContainer != handle) caps_host::take(a.cap.hContainer);
    }
    QarnTwain_MemFree(handle);
    return 0;
}
