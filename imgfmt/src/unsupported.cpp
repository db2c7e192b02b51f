// The formats this build cannot read or write yet. They recognise no file (9 when it is missing;
// the JPEG 2000 probe, the last one of detection, answers 1 for an existing file as its decoder
// does for a file it cannot read) and save nothing (1).
#include "common.h"
#include "file_io.h"
#include "format.h"

namespace qarn::imgfmt {
namespace {

class unsupported_format : public image_format {
public:
    unsupported_format(LumoUInt type, bool multiPage, LumoUInt unreadable)
        : type_(type), multiPage_(multiPage), unreadable_(unreadable) {}
    LumoUInt type() const override { return type_; }
    bool multi_page() const override { return multiPage_; }
    LumoUInt check(const char* path, LumoUInt* found) const override {
        if (!path || !found) return LUMO_ERR_INVALID_ARG;
        return not_readable(path);
    }
    LumoUInt load(const char* path, LumoImgFmtLoadInfo*, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) const override {
        if (!path || !load_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
        return not_readable(path);
    }
    LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo*, const char* path) const override {
        if (!image || !path) return LUMO_ERR_INVALID_ARG;
        return LUMO_ERR_FAIL;
    }
    LumoUInt open_reader(const char* path, std::unique_ptr<page_reader>*) const override {
        return not_readable(path);
    }
    LumoUInt open_writer(const char*, std::unique_ptr<page_writer>*) const override {
        return LUMO_ERR_FAIL;
    }

private:
    LumoUInt not_readable(const char* path) const {
        return file_exists(native_path(path)) ? unreadable_ : LumoUInt(LUMO_ERR_NOT_FOUND);
    }

    LumoUInt type_;
    bool multiPage_;
    LumoUInt unreadable_;
};

}  // namespace

#define QARN_UNSUPPORTED_FORMAT(name, code, multi, unreadable)           \
    const image_format& name() {                                         \
        static const unsupported_format format(code, multi, unreadable); \
        return format;                                                   \
    }
QARN_UNSUPPORTED_FORMAT(ofd_format, LUMO_IMGFMT_OFD, true, LUMO_ERR_NOT_THIS_FORMAT)
#undef QARN_UNSUPPORTED_FORMAT

}  // namespace qarn::imgfmt
