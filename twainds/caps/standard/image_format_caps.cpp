// The file format of disk-file transfers and the list of extended image information items.
#include "cap_log.h"
#include "entry.h"
#include "loader.h"
#include "reply.h"
#include "standard_caps_a.h"

namespace qarn::twain {

using namespace caps_a;

namespace {

// The formats the file transfer writes (it converts every other one from BMP), with the log
// text of each.
struct file_format_row {
    UInt16 code;
    const char* name;
};
constexpr file_format_row k_file_formats[] = {
    {TWFF_BMP, "Bmp"}, {TWFF_JFIF, "Jfif"}, {TWFF_PNG, "Png"}, {TWFF_TIFF, "Tiff"}};

const file_format_row* written_format(std::int32_t code) {
    for (const file_format_row& row : k_file_formats)
        if (row.code == code) return &row;
    return nullptr;
}

// The formats to offer: those of the scanner's list that the file transfer writes, in the
// scanner's order, then PNG, which the transfer writes by converting, when the scanner leaves it
// out.
std::vector<UInt16> offered_formats(const std::vector<std::int32_t>& reported) {
    std::vector<UInt16> list;
    for (std::int32_t code : reported)
        if (written_format(code)) list.push_back(static_cast<UInt16>(code));
    bool png = false;
    for (UInt16 code : list) png = png || code == TWFF_PNG;
    if (!png) list.push_back(TWFF_PNG);
    return list;
}

Result image_file_format(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(ICAP_IMAGEFILEFORMAT, msg);
    collected_values<std::int32_t> v;
    {
        scanner_hold scanner(ds);
        if (!scanner) return no_scanner();
        v = read_values<std::int32_t>(*scanner.get(), scanner->get_option_id_ex_image_format());
    }
    switch (msg) {
        case MSG_SET: {
            UInt16 asked = request_value<UInt16>(cap, {ConType::OneValue, ConType::Enumeration});
            const file_format_row* row = written_format(asked);
            if (!row) return bad_value();
            ds_log_info("set CapType::IImageFileFormat = %s", row->name);
            ds.set_file_xfer_format(asked);
            return Result::success();
        }
        case MSG_RESET: {
            // A scanner that reports no usable default gets BMP, the transfer's own default.
            const bool usable = (v.reported & value_default) && written_format(v.def);
            const UInt16 def = usable ? static_cast<UInt16>(v.def) : UInt16(TWFF_BMP);
            reply_one<UInt16>(cap, ICAP_IMAGEFILEFORMAT, def);
            ds.set_file_xfer_format(def);
            return Result::success();
        }
        default: {
            const std::vector<UInt16> list = offered_formats(v.list);
            const UInt16 current = static_cast<UInt16>(ds.file_xfer_format.load());
            return reply_list<UInt16>(ICAP_IMAGEFILEFORMAT, msg, cap, list, current,
                                      UInt16(TWFF_BMP), last_position(list, current),
                                      last_position(list, UInt16(TWFF_BMP)));
        }
    }
}

}  // namespace

CapabilityHandler make_image_file_format(veyra_ds& ds) { return bind<image_file_format>(ds); }

// A constant list, the barcode items the source's extended image information answers. Get-only:
// SET and RESET are refused.
CapabilityHandler make_supported_ext_image_info(veyra_ds&) {
    return [](TW_UINT16 msg, TW_CAPABILITY& cap) {
        if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT)
            return bad_operation();
        install_reply(cap, Capability::createArray(
                               static_cast<CapType>(ICAP_SUPPORTEDEXTIMAGEINFO),
                               std::vector<UInt16>{TWEI_BARCODECOUNT, TWEI_BARCODETEXT,
                                                   TWEI_BARCODETYPE, TWEI_BARCODETEXTLENGTH},
                               ds_memory()));
        return Result::success();
    };
}

}  // namespace qarn::twain
